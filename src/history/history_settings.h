#pragma once
// "Verlauf.toml" in the program folder: how long the history keeps receptions and,
// for a district, the PostgreSQL server it is kept in instead of "Verlauf.sqlite".
//
//   aufbewahrung_tage = 0        # 0: for ever
//   postgresql = "postgresql://kub:geheim@leitstelle:5432/verlauf"
//
// A file of its own, so "Mon.ini" keeps its bytes. No file is the defaults; a fault is
// said with line and column and the default holds.

#include <string>
#include <string_view>
#include <vector>

namespace kub {

inline constexpr const char* kHistorySettingsFileName = "Verlauf.toml";

struct HistorySettings {
    int retentionDays = 0;
    std::string postgresUrl;
};

HistorySettings parseHistorySettings(std::string_view text, std::vector<std::string>& messages);
HistorySettings loadHistorySettings(const std::string& programFolder, std::vector<std::string>& messages);

// `text` (the file as it is, or empty) with the two settings set to `s`: the lines of the
// two keys are replaced where they are, missing ones go at the top, and every other line
// (comments, keys this program does not know) stays as it was.
std::string withHistorySettings(std::string_view text, const HistorySettings& s);
// The same written to the program folder's file (write, fsync, rename); false when it
// could not be.
bool saveHistorySettings(const std::string& programFolder, const HistorySettings& s);

}  // namespace kub
