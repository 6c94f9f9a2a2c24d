// What people type at `kubmon verlauf` as dates, and the day log rows the import reads:
// a date the calendar does not have is refused, a row that is no row of its kind too.

#include <gtest/gtest.h>

#include "history/day_log_import.h"
#include "history/history_dates.h"
#include "history/history_lines.h"
#include "history/history_settings.h"
#include "support/run_process.h"

namespace {

TEST(HistoryDates, FormsAndTheEndOfWhatTheyName) {
    struct Case {
        const char* text;
        bool end;
        double expected;
    };
    const double dec8 = kubtest::localEpoch(2026, 12, 8, 0, 0);
    const Case cases[] = {
        {"08.12.2026", false, dec8},
        {"08.12.2026", true, kubtest::localEpoch(2026, 12, 9, 0, 0)},
        {"2026-12-08", false, dec8},
        {"08.12.2026 14:30", false, kubtest::localEpoch(2026, 12, 8, 14, 30)},
        {"08.12.2026 14:30", true, kubtest::localEpoch(2026, 12, 8, 14, 31)},
        {"2026-12-08T14:30", false, kubtest::localEpoch(2026, 12, 8, 14, 30)},
        {"2026-12-08 14:30:15", true, kubtest::localEpoch(2026, 12, 8, 14, 30, 16)},
        {"29.02.2028", false, kubtest::localEpoch(2028, 2, 29, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = kub::parseSearchDate(c.text, c.end);
        ASSERT_TRUE(d.seconds) << d.error;
        EXPECT_EQ(*d.seconds, c.expected);
    }
}

TEST(HistoryDates, WhatIsNoDateIsSaid) {
    for (const char* text : {"31.02.2026", "29.02.2027", "00.12.2026", "08.13.2026", "08.12.2026 24:00",
                             "2026-12-08T14", "8.12.2026", "gestern", "", "08.12.2026 14:30 Uhr", "2026-12-08X14:30"}) {
        SCOPED_TRACE(text);
        const auto d = kub::parseSearchDate(text, false);
        EXPECT_FALSE(d.seconds);
        EXPECT_FALSE(d.error.empty());
    }
    EXPECT_NE(kub::parseSearchDate("31.02.2026", false).error.find("gibt es nicht"), std::string::npos);
}

TEST(DayLogRows, EachKindReadBack) {
    const double t = kubtest::localEpoch(2026, 12, 8, 14, 30, 5);
    const auto fms = kub::recordOfLogRow(kub::LogKind::Fms, "Florian 40/1\tHLF 20\t62341110\t3\t0\tFzg->Lst\t08.12.2026 14:30:05\tText");
    ASSERT_TRUE(fms);
    EXPECT_EQ(fms->kennung, "62341110");
    EXPECT_EQ(fms->status, 3);
    EXPECT_EQ(fms->direction, 0);
    EXPECT_EQ(fms->vehicle, "Florian 40/1");
    EXPECT_EQ(fms->text, "Text");
    EXPECT_EQ(fms->seconds, t);
    EXPECT_EQ(fms->line, "##FMS#62341110#3#00#+");
    const auto order = kub::recordOfLogRow(kub::LogKind::Fms, "?\tFeuerwehr BW\t62341110\tC\t2\tLst->Fzg\t08.12.2026 14:30:05\t");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->status, 3);
    EXPECT_EQ(order->direction, 1);
    EXPECT_EQ(order->vehicle, "");
    const auto zvei = kub::recordOfLogRow(kub::LogKind::Zvei, "25431\tFF Musterstadt\t08.12.2026 14:30:05");
    ASSERT_TRUE(zvei);
    EXPECT_EQ(zvei->code, "25431");
    EXPECT_EQ(zvei->name, "FF Musterstadt");
    const auto poc = kub::recordOfLogRow(kub::LogKind::Pocsag, "1234567\t3\tWache 1\t08.12.2026 14:30:05\tB3, Brand");
    ASSERT_TRUE(poc);
    EXPECT_EQ(poc->ric, "1234567");
    EXPECT_EQ(poc->function, 3);
    EXPECT_EQ(poc->text, "B3, Brand");
    const auto incident =
        kub::recordOfLogRow(kub::LogKind::Einsatz, "08.12.2026 14:30:05\tB3\t1234567 Wache 1\t[Probealarm] B3 Brand");
    ASSERT_TRUE(incident);
    EXPECT_TRUE(incident->probealarm);
    EXPECT_EQ(incident->text, "B3 Brand");
}

TEST(DayLogRows, WhatIsNoRowIsSkipped) {
    const struct {
        kub::LogKind kind;
        const char* row;
    } cases[] = {
        {kub::LogKind::Fms, "?\tx\t6234111\t3\t0\tFzg->Lst\t08.12.2026 14:30:05\t"},
        {kub::LogKind::Fms, "?\tx\t62341110\t16\t0\tFzg->Lst\t08.12.2026 14:30:05\t"},
        {kub::LogKind::Fms, "?\tx\t62341110\t3\t0\tsonstwo\t08.12.2026 14:30:05\t"},
        {kub::LogKind::Zvei, "25431\tFF\t31.02.2026 14:30:05"},
        {kub::LogKind::Pocsag, "12345678\t3\t\t08.12.2026 14:30:05\tx"},
        {kub::LogKind::Pocsag, "1234567\t4\t\t08.12.2026 14:30:05\tx"},
        {kub::LogKind::Einsatz, "kein Einsatz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_FALSE(kub::recordOfLogRow(c.kind, c.row));
    }
}

TEST(DayLogRows, FileNamesOfTheFourKinds) {
    EXPECT_EQ(kub::dayLogKind("FMS-2026-3-7.txt"), kub::LogKind::Fms);
    EXPECT_EQ(kub::dayLogKind("zvei-2026-12-31.txt"), kub::LogKind::Zvei);
    EXPECT_EQ(kub::dayLogKind("poc-2026-1-1.txt"), kub::LogKind::Pocsag);
    EXPECT_EQ(kub::dayLogKind("Einsatz-2026-03-07.txt"), kub::LogKind::Einsatz);
    for (const char* other : {"FMS-2026-3-7.txt.bak", "fms-2026-3-7.txt", "Einsatz-2026-3-7.txt", "poc-26-1-1.txt"})
        EXPECT_FALSE(kub::dayLogKind(other)) << other;
}

TEST(HistoryLines, CsvKeepsFormulasAsText) {
    kub::ReceptionRecord r;
    r.protocol = kub::RecordProtocol::Pocsag;
    r.seconds = kubtest::localEpoch(2026, 12, 8, 14, 30, 5);
    r.ric = "1234567";
    r.function = 3;
    r.text = "=HYPERLINK(\"x\")";
    EXPECT_EQ(kub::historyCsvLine(r), "08.12.2026 14:30:05;POCSAG;;;;;;;;;1234567;3;;;\"'=HYPERLINK(\"\"x\"\")\"\r\n");
}

// What the window writes back into "Verlauf.toml" reads as it was set, and leaves the
// operator's comments and other lines where they were.
TEST(HistorySettingsFile, WrittenBackKeepsEverythingElse) {
    struct Case {
        std::string before;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"", {}},
        {"# Verlauf der Wache\r\naufbewahrung_tage = 30 # ein Monat\r\nneu = 1\r\n", {"# Verlauf der Wache", "neu = 1"}},
        {"postgresql = \"\"\n[anderes]\naufbewahrung_tage = 5", {"[anderes]", "aufbewahrung_tage = 5"}},
    };
    kub::HistorySettings wanted;
    wanted.retentionDays = 365;
    wanted.postgresUrl = "postgresql://kub:geheim@127.0.0.1:5432/verlauf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string after = kub::withHistorySettings(c.before, wanted);
        std::vector<std::string> messages;
        const kub::HistorySettings read = kub::parseHistorySettings(after, messages);
        EXPECT_EQ(read.retentionDays, 365);
        EXPECT_EQ(read.postgresUrl, wanted.postgresUrl);
        for (const auto& line : c.kept) EXPECT_NE(after.find(line), std::string::npos) << after;
        EXPECT_EQ(kub::withHistorySettings(after, wanted), after) << "a second save changes nothing";
    }
}

}  // namespace
