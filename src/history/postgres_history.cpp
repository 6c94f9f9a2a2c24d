#include "history/postgres_history.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "history/history_sql.h"
#include "history/stored_record.h"

namespace kub {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS verlauf (
  id BIGSERIAL PRIMARY KEY,
  schluessel TEXT NOT NULL,
  sekunden DOUBLE PRECISION NOT NULL,
  protokoll TEXT NOT NULL,
  kanal TEXT NOT NULL,
  standort TEXT NOT NULL,
  ric TEXT NOT NULL,
  kennung TEXT NOT NULL,
  code TEXT NOT NULL,
  status INTEGER NOT NULL,
  text TEXT NOT NULL,
  datensatz TEXT NOT NULL,
  volltext tsvector GENERATED ALWAYS AS (to_tsvector('simple', text)) STORED);
ALTER TABLE verlauf DROP CONSTRAINT IF EXISTS verlauf_schluessel_key;
CREATE UNIQUE INDEX IF NOT EXISTS verlauf_schluessel ON verlauf(schluessel, kanal);
CREATE INDEX IF NOT EXISTS verlauf_sekunden ON verlauf(sekunden);
CREATE INDEX IF NOT EXISTS verlauf_ric ON verlauf(ric, sekunden);
CREATE INDEX IF NOT EXISTS verlauf_kennung ON verlauf(kennung text_pattern_ops, sekunden);
CREATE INDEX IF NOT EXISTS verlauf_code ON verlauf(code, sekunden);
CREATE INDEX IF NOT EXISTS verlauf_volltext ON verlauf USING gin(volltext);
)";

// A table of the first version had one row per key whatever the channel; the two
// statements after CREATE TABLE bring it to one row per key and channel.
//
// A reception already kept is not written again: the same key on the same channel, or a
// row without a channel (read from a day log, which does not name it) against one with,
// either way round.
constexpr const char* kInsert =
    "INSERT INTO verlauf (schluessel, sekunden, protokoll, kanal, standort, ric, kennung, code, status, text, "
    "datensatz) SELECT $1, $2::double precision, $3, $4, $5, $6, $7, $8, $9::integer, $10, $11 WHERE NOT EXISTS "
    "(SELECT 1 FROM verlauf WHERE schluessel = $1 AND ($4 = '' OR kanal = $4 OR kanal = '')) ON CONFLICT DO NOTHING";

struct Result {
    PGresult* r;
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    bool ok() const {
        const auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

// The server takes UTF-8 only and no NUL: radio text is not always that.
std::string serverText(const std::string& s) {
    std::string clean = nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    clean = nlohmann::json::parse(clean).get<std::string>();
    clean.erase(std::remove(clean.begin(), clean.end(), '\0'), clean.end());
    return clean;
}

std::string withoutPassword(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t at = url.rfind('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) return url;
    const std::size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + ":***" + url.substr(at);
}

pg_conn* connect(const std::string& url, std::string& error) {
    const char* keys[] = {"dbname", "connect_timeout", "application_name", "client_encoding", nullptr};
    const char* values[] = {url.c_str(), "5", "kub-monitor", "UTF8", nullptr};
    pg_conn* c = PQconnectdbParams(keys, values, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        std::string why = c ? PQerrorMessage(c) : "kein Speicher";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        if (const std::size_t nl = why.find('\n'); nl != std::string::npos) why = why.substr(0, nl);
        error = why.empty() ? "Server nicht erreichbar" : why;
        PQfinish(c);
        return nullptr;
    }
    // "relation already exists, skipping" and the like are no news for the operator.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
}

std::string serverProblem(pg_conn* c) {
    std::string why = PQerrorMessage(c);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    if (const std::size_t nl = why.find('\n'); nl != std::string::npos) why = why.substr(0, nl);
    return why;
}

}  // namespace

std::string postgresUrlProblem(const std::string& url) {
    const bool scheme = url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
    const std::size_t start = url.find("://");
    const std::size_t slash = scheme ? url.find('/', start + 3) : std::string::npos;
    if (!scheme || slash == std::string::npos || slash + 1 >= url.size() || slash == start + 3)
        return "--verlauf erwartet postgresql://BENUTZER[:PASSWORT]@HOST[:PORT]/DATENBANK";
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    PQconninfoFree(options);
    if (!options) {
        std::string why = error ? error : "";
        PQfreemem(error);
        while (!why.empty() && why.back() == '\n') why.pop_back();
        return "PostgreSQL-Adresse nicht lesbar: " + why;
    }
    return {};
}

PostgresHistory::PostgresHistory(std::string url) : url_(std::move(url)), shown_("PostgreSQL " + withoutPassword(url_)) {}

PostgresHistory::~PostgresHistory() {
    close();
    std::lock_guard lock(readMutex_);
    PQfinish(reader_);
}

std::string PostgresHistory::open() {
    std::lock_guard lock(writeMutex_);
    if (writer_ && PQstatus(writer_) == CONNECTION_OK) return {};
    PQfinish(writer_);
    std::string error;
    writer_ = connect(url_, error);
    if (!writer_) return shown_ + " nicht erreichbar: " + error;
    Result schema(PQexec(writer_, kSchema));
    Result prepared(schema.ok() ? PQprepare(writer_, "einfuegen", kInsert, 11, nullptr) : nullptr);
    if (!schema.ok() || !prepared.ok()) {
        error = serverProblem(writer_);
        PQfinish(writer_);
        writer_ = nullptr;
        return shown_ + ": Tabelle nicht anlegbar: " + error;
    }
    return {};
}

void PostgresHistory::close() {
    std::lock_guard lock(writeMutex_);
    PQfinish(writer_);
    writer_ = nullptr;
}

std::string PostgresHistory::write(const std::vector<ReceptionRecord>& records) {
    std::lock_guard lock(writeMutex_);
    if (!writer_) return shown_ + " nicht verbunden";
    bool ok = Result(PQexec(writer_, "BEGIN")).ok();
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        const RecordColumns c = recordColumns(records[i]);
        SqlParam seconds{SqlParam::Kind::Real, {}, c.seconds, 0};
        const std::string values[] = {serverText(c.key),     seconds.asText(),       c.protocol,
                                      serverText(c.channel), serverText(c.site),     serverText(c.ric),
                                      serverText(c.kennung), serverText(c.code),     std::to_string(c.status),
                                      serverText(c.text),    storedRecordJson(records[i])};
        const char* params[11];
        for (int p = 0; p < 11; ++p) params[p] = values[p].c_str();
        ok = Result(PQexecPrepared(writer_, "einfuegen", 11, params, nullptr, nullptr, 0)).ok();
    }
    if (ok) ok = Result(PQexec(writer_, "COMMIT")).ok();
    if (ok) return {};
    const std::string why = serverProblem(writer_);
    if (PQstatus(writer_) == CONNECTION_OK) Result(PQexec(writer_, "ROLLBACK"));
    return shown_ + ": nicht geschrieben: " + why;
}

std::string PostgresHistory::removeBefore(double seconds) {
    std::lock_guard lock(writeMutex_);
    if (!writer_) return shown_ + " nicht verbunden";
    const std::string value = SqlParam{SqlParam::Kind::Real, {}, seconds, 0}.asText();
    const char* params[] = {value.c_str()};
    Result r(PQexecParams(writer_, "DELETE FROM verlauf WHERE sekunden < $1", 1, nullptr, params, nullptr, nullptr, 0));
    return r.ok() ? std::string() : shown_ + ": alte Einträge nicht gelöscht: " + serverProblem(writer_);
}

std::string PostgresHistory::find(const HistoryQuery& query, std::vector<ReceptionRecord>& out) {
    std::lock_guard lock(readMutex_);
    if (reader_ && PQstatus(reader_) != CONNECTION_OK) {
        PQfinish(reader_);
        reader_ = nullptr;
    }
    if (!reader_) {
        std::string error;
        reader_ = connect(url_, error);
        if (!reader_) return shown_ + " nicht erreichbar: " + error;
    }
    const SqlSearch search = searchSql(query, SqlDialect::Postgres);
    std::vector<std::string> values;
    for (const auto& p : search.params) values.push_back(p.kind == SqlParam::Kind::Text ? serverText(p.text) : p.asText());
    std::vector<const char*> params;
    for (const auto& v : values) params.push_back(v.c_str());
    Result r(PQexecParams(reader_, search.sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                          nullptr, 0));
    if (!r.ok()) return shown_ + ": Suche fehlgeschlagen: " + serverProblem(reader_);
    const int rows = PQntuples(r.r);
    for (int i = 0; i < rows; ++i) {
        const char* text = PQgetvalue(r.r, i, 0);
        if (auto rec = readStoredRecord(std::string_view(text, std::strlen(text)))) out.push_back(std::move(*rec));
    }
    return {};
}

}  // namespace kub
