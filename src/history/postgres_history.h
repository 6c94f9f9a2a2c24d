#pragma once
// A district's reception history in PostgreSQL: the same table as "Verlauf.sqlite", so
// the central monitor that takes the sites over MQTT keeps every site's receptions where
// several people can search them. The full text is `to_tsvector('simple', text)`: words
// as they were sent, no German stemming, so both stores find the same.

#include <mutex>
#include <string>

#include "history/history_store.h"

struct pg_conn;

namespace kub {

class PostgresHistory final : public HistoryStore {
public:
    // "postgresql://USER[:PASS]@HOST[:PORT]/DB"
    explicit PostgresHistory(std::string url);
    ~PostgresHistory() override;
    PostgresHistory(const PostgresHistory&) = delete;
    PostgresHistory& operator=(const PostgresHistory&) = delete;

    // Connects and makes the table when missing. Empty when connected, otherwise why not.
    std::string open() override;
    void close() override;

    std::string write(const std::vector<ReceptionRecord>& records) override;
    std::string removeBefore(double seconds) override;
    std::string find(const HistoryQuery& query, std::vector<ReceptionRecord>& out) override;
    std::string name() const override { return shown_; }

private:
    const std::string url_;
    const std::string shown_;  // without the password

    std::mutex writeMutex_;
    pg_conn* writer_ = nullptr;

    std::mutex readMutex_;
    pg_conn* reader_ = nullptr;
};

// "postgresql://…" or "postgres://…" with a host and a database; the German reason when
// it is not.
std::string postgresUrlProblem(const std::string& url);

}  // namespace kub
