// MQTT settings file and address, the payload another site sends, and how other sites'
// receptions enter this monitor. The broker itself: mqtt_broker_test.cpp.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/clock.h"
#include "common/time_text.h"
#include "core/headless_window.h"
#include "core/record_json.h"
#include "core/reception_context.h"
#include "core/remote_payload.h"
#include "core/remote_reception.h"
#include "mqtt/mqtt_settings.h"
#include "storage/day_log.h"
#include "support/run_process.h"

namespace {

using kub::ReceptionRecord;
using kub::RecordProtocol;

TEST(MqttSettings, FileRoundTripsAndOnlyItsOwnerMayReadIt) {
    const std::string dir = kubtest::makeTempDir("kub-mqtt-ini");
    kub::MqttSettings s;
    s.server = "broker.leitstelle";
    s.port = 8883;
    s.user = "wache1";
    s.password = "gehe,im \"x";  // a comma survives; the quote is where the item rule ends
    s.prefix = "kreis/wache1";
    s.tls = true;
    s.caFile = "/etc/ssl/ca.pem";
    s.remotePrefixes = {"kreis/wache2", "kreis/wache3"};
    s.remoteActions = true;
    s.silentChannelMinutes = 30;
    s.watchedNames = {{"1234567", 15}, {"623B1234", 60}};
    ASSERT_TRUE(kub::saveMqttSettings(dir, s));

    struct stat st {};
    ASSERT_EQ(stat((dir + "/MQTT.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string bytes = kubtest::readFileBytes(dir + "/MQTT.ini");
    EXPECT_NE(bytes.find("\"broker.leitstelle\"\r\n 8883 \r\n"), std::string::npos);

    const kub::MqttSettings r = kub::loadMqttSettings(dir);
    EXPECT_EQ(r.server, s.server);
    EXPECT_EQ(r.port, 8883);
    EXPECT_EQ(r.user, "wache1");
    EXPECT_EQ(r.password, "gehe,im ");
    EXPECT_EQ(r.prefix, "kreis/wache1");
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.caFile, s.caFile);
    EXPECT_EQ(r.remotePrefixes, s.remotePrefixes);
    EXPECT_TRUE(r.remoteActions);
    EXPECT_EQ(r.silentChannelMinutes, 30);
    ASSERT_EQ(r.watchedNames.size(), 2u);
    EXPECT_EQ(r.watchedNames[1].name, "623B1234");
    EXPECT_EQ(r.watchedNames[1].minutes, 60);

    // No file: MQTT is off.
    EXPECT_FALSE(kub::loadMqttSettings(dir + "/fehlt").on());
    kubtest::removeTree(dir);
}

TEST(MqttSettings, Addresses) {
    struct Case {
        const char* address;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* prefix;
        bool tls;
    };
    const Case cases[] = {
        {"mqtt://127.0.0.1/kub", "127.0.0.1", 1883, "", "", "kub", false},
        {"mqtt://wache:geheim@broker:1884/kreis/wache1/", "broker", 1884, "wache", "geheim", "kreis/wache1", false},
        {"mqtts://broker/kub", "broker", 8883, "", "", "kub", true},
        {"mqtt://[::1]:1885/kub", "::1", 1885, "", "", "kub", false},
    };
    for (const char* bad : {"http://broker/kub", "mqtt://broker", "mqtt://broker:99999/kub", "mqtt://broker:x/kub",
                            "mqtt://broker/kub/#", "mqtt:///kub"}) {
        kub::MqttSettings s;
        const auto error = kub::applyMqttAddress(bad, s);
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->find("ungültig"), std::string::npos) << bad;
    }
    for (const auto& c : cases) {
        kub::MqttSettings s;
        ASSERT_FALSE(kub::applyMqttAddress(c.address, s)) << c.address;
        EXPECT_EQ(s.server, c.host) << c.address;
        EXPECT_EQ(s.port, c.port) << c.address;
        EXPECT_EQ(s.user, c.user) << c.address;
        EXPECT_EQ(s.password, c.password) << c.address;
        EXPECT_EQ(s.prefix, c.prefix) << c.address;
        EXPECT_EQ(s.tls, c.tls) << c.address;
    }
}

ReceptionRecord record(RecordProtocol p, double seconds) {
    ReceptionRecord r;
    r.seconds = seconds;
    r.time = kub::isoTimeText(seconds);
    r.channel = "right";
    r.protocol = p;
    switch (p) {
        case RecordProtocol::Fms:
            r.line = "##FMS#623B1234#2#00#+";
            r.kennung = "623B1234";
            r.status = 2;
            r.tki = 0;
            r.direction = 0;
            r.vehicle = "Florian 1/44-1";
            break;
        case RecordProtocol::Zvei:
            r.line = "##ZVEI#25431##+";
            r.code = "25431";
            break;
        case RecordProtocol::Pocsag:
            r.line = "##POC#1234567#3#Brand Wohnhaus#+";
            r.ric = "1234567";
            r.function = 3;
            r.text = "Brand Wohnhaus, Hauptstraße 12";
            break;
        case RecordProtocol::Tonruf:
            r.tone = "II";
            break;
        case RecordProtocol::Einsatz:
            break;
    }
    return r;
}

TEST(RemotePayload, WhatASitePublishesReadsBack) {
    const double t = 1796738707;  // whole seconds: the JSON time has no fraction
    for (auto p : {RecordProtocol::Fms, RecordProtocol::Zvei, RecordProtocol::Pocsag, RecordProtocol::Tonruf}) {
        const ReceptionRecord sent = record(p, t);
        const auto parsed = kub::parseRemoteRecord(kub::recordJson(sent), "kreis/wache2");
        ASSERT_TRUE(parsed.record) << kub::protocolName(p) << ": " << parsed.error;
        const ReceptionRecord& r = *parsed.record;
        EXPECT_EQ(r.site, "kreis/wache2");
        EXPECT_DOUBLE_EQ(r.seconds, t);
        // The site's line is never taken: the monitor builds its own.
        ReceptionRecord expected = sent;
        expected.line.clear();
        expected.sites = {"kreis/wache2"};
        EXPECT_EQ(kub::recordJson(r), kub::recordJson(expected));
    }
    EXPECT_DOUBLE_EQ(*kub::parseIsoTime("2026-12-08T13:05:07+01:00"), *kub::parseIsoTime("2026-12-08T12:05:07Z"));
}

TEST(RemotePayload, AnythingElseIsRefusedWithItsReason) {
    const std::string fms = kub::recordJson(record(RecordProtocol::Fms, 1796738707));
    const std::string poc = kub::recordJson(record(RecordProtocol::Pocsag, 1796738707));
    auto with = [&](const std::string& from, const std::string& to, std::string s = {}) {
        if (s.empty()) s = fms;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::pair<std::string, const char*> bad[] = {
        {"", "kein JSON-Objekt"},
        {"[1,2]", "kein JSON-Objekt"},
        {"{\"temperatur\": 21.5}", "\"time\" fehlt"},
        {with("\"status\":2", "\"status\":\"2\""), "\"status\" ist keine ganze Zahl"},
        {with("\"status\":2", "\"status\":16"), "\"status\" außerhalb"},
        {with("\"kennung\":\"623B1234\"", "\"kennung\":\"623B12\""), "keine FMS-Kennung"},
        {with("\"channel\":\"right\"", "\"channel\":\"mitte\""), "left/right"},
        {with("+00:00", ""), "keine Zeit"},
        {with("\"protocol\":\"fms\"", "\"protocol\":\"dme\""), "unbekanntes Protokoll"},
        {with("\"info\":\"\"", "\"info\":\"\",\"extra\":1"), "unbekanntes Feld"},
        {with("\"known\":false", "\"known\":1"), "\"known\" ist nicht true/false"},
        {with("\"text\":\"\"", "\"text\":\"" + std::string(5000, 'x') + "\""), "zu lang"},
        {with("\"kennung\":\"623B1234\"", "\"kennung\":\"623b1234\""), "keine FMS-Kennung"},
        {with(":07+", ":60+"), "keine Zeit"},
        {with("2026-12-08", "2026-02-30"), "keine Zeit"},
        {with("\"ric\":\"1234567\"", "\"ric\":\"2097152\"", poc), "keine RIC"},
    };
    for (const auto& [payload, reason] : bad) {
        const auto parsed = kub::parseRemoteRecord(payload, "x");
        EXPECT_FALSE(parsed.record) << payload.substr(0, 80);
        EXPECT_NE(parsed.error.find(reason), std::string::npos) << parsed.error << " / " << reason;
    }
}

struct RemoteFixture : ::testing::Test {
    kub::ManualClock clock{1796738707};
    kub::HeadlessWindow window;
    kub::ReceptionContext context{clock, window};
    std::string folder = kubtest::makeTempDir("kub-remote");

    void SetUp() override {
        context.programFolder = folder;
        kub::createProgramFolders(folder);
        context.vehicles.vehicleTable[0].kennung = "623B1234";
        context.vehicles.vehicleTable[0].rufname = "Florian 1/44-1";
        context.vehicles.lastNamedSlot = 0;
    }
    void TearDown() override { kubtest::removeTree(folder); }

    ReceptionRecord from(const char* site, RecordProtocol p) {
        ReceptionRecord r = record(p, clock.nowSeconds());
        r.site = site;
        return r;
    }
};

TEST_F(RemoteFixture, AnotherSitesReceptionsEnterTablesLogsAndBoardWithTheirSite) {
    kub::RemoteReception remote(context, false);
    for (auto p : {RecordProtocol::Fms, RecordProtocol::Zvei, RecordProtocol::Pocsag, RecordProtocol::Tonruf})
        EXPECT_TRUE(remote.take(from("kreis/wache2", p)));
    ASSERT_EQ(window.rows(kub::ReceptionTable::Fms).size(), 1u);
    EXPECT_EQ(window.rows(kub::ReceptionTable::Fms)[0].text.rfind("Florian 1/44-1\t", 0), 0u);
    EXPECT_EQ(window.rowSites[static_cast<int>(kub::ReceptionTable::Fms)], std::vector<std::string>{"kreis/wache2"});
    ASSERT_EQ(window.rows(kub::ReceptionTable::Pocsag).size(), 1u);
    EXPECT_EQ(window.rows(kub::ReceptionTable::Pocsag)[0].text.rfind("1234567\t3\t", 0), 0u);
    EXPECT_EQ(window.rows(kub::ReceptionTable::Zvei).size(), 1u);
    EXPECT_EQ(context.vehicles.vehicleTable[0].status, 2);
    EXPECT_EQ(window.boardRedraws, 1);
    EXPECT_NE(window.alerts(kub::AlertList::List1).lines.back().find("Tonruf II (kreis/wache2)"), std::string::npos);
    const std::string log =
        kubtest::readFileBytes(kub::dayLogPath(folder, kub::LogKind::Pocsag, clock.now()));
    EXPECT_NE(log.find("1234567\t3\t"), std::string::npos);
    // No action program and no exports for other sites' receptions unless so set.
    EXPECT_TRUE(window.sentMessages.empty());
}

TEST_F(RemoteFixture, TheSameTransmissionFromTwoSitesOrHereCountsOnce) {
    kub::RemoteReception remote(context, false);
    const auto registered = context.addOutput(remote);
    // Heard here first: another site's report of it 2 s later is the same transmission.
    context.handOn(record(RecordProtocol::Fms, clock.nowSeconds()));
    clock.advance(2);
    EXPECT_FALSE(remote.take(from("kreis/wache2", RecordProtocol::Fms)));
    // Two other sites within 3 s: once. 4 s later it is a new telegram.
    clock.advance(10);
    EXPECT_TRUE(remote.take(from("kreis/wache2", RecordProtocol::Fms)));
    clock.advance(2);
    EXPECT_FALSE(remote.take(from("kreis/wache3", RecordProtocol::Fms)));
    clock.advance(4);
    EXPECT_TRUE(remote.take(from("kreis/wache3", RecordProtocol::Fms)));
    // A RIC keeps its 20-second repeat rule across sites.
    EXPECT_TRUE(remote.take(from("kreis/wache2", RecordProtocol::Pocsag)));
    clock.advance(15);
    EXPECT_FALSE(remote.take(from("kreis/wache3", RecordProtocol::Pocsag)));
    clock.advance(6);
    EXPECT_TRUE(remote.take(from("kreis/wache3", RecordProtocol::Pocsag)));
    // Site first: the page decoded here a few seconds later is the one shown, and its
    // row names both.
    clock.advance(30);
    context.siteReports = &remote;
    EXPECT_TRUE(remote.take(from("kreis/wache2", RecordProtocol::Pocsag)));
    clock.advance(5);
    EXPECT_TRUE(context.reportedBySite(record(RecordProtocol::Pocsag, clock.nowSeconds())));
    EXPECT_EQ(window.lastRowSites, "kreis/wache2, hier");
    // The one heard here and the two other sites' telegrams.
    EXPECT_EQ(window.rows(kub::ReceptionTable::Fms).size(), 3u);
    EXPECT_EQ(window.rows(kub::ReceptionTable::Pocsag).size(), 3u);
}

TEST_F(RemoteFixture, AnOlderStatusOfASiteDoesNotGoOntoTheBoard) {
    kub::RemoteReception remote(context, false);
    ReceptionRecord newer = from("kreis/wache2", RecordProtocol::Fms);
    newer.status = 3;
    ASSERT_TRUE(remote.take(newer));
    ReceptionRecord older = from("kreis/wache3", RecordProtocol::Fms);
    older.seconds -= 5;
    older.time = kub::isoTimeText(older.seconds);
    ASSERT_TRUE(remote.take(older));
    EXPECT_EQ(context.vehicles.vehicleTable[0].status, 3);
    EXPECT_EQ(window.rows(kub::ReceptionTable::Fms).size(), 2u);
}

// The board's minute from before this run, as its status file keeps it, against a site's
// report now: a later minute stays, an earlier or unreadable one gives way.
TEST_F(RemoteFixture, AStatusSetBeforeThisRunIsWeighedByItsStoredMinute) {
    const std::pair<std::string, int> cases[] = {
        {kub::statusTimeText(kub::toLocalTime(clock.nowSeconds() + 120)), 7},
        {kub::statusTimeText(kub::toLocalTime(clock.nowSeconds() - 120)), 3},
        {"kein Datum", 3},
    };
    for (const auto& [stored, shown] : cases) {
        context.vehicles.vehicleTable[0].status = 7;
        context.vehicles.vehicleTable[0].statusTime = stored;
        kub::RemoteReception remote(context, false);
        ReceptionRecord report = from("kreis/wache2", RecordProtocol::Fms);
        report.status = 3;
        remote.take(report);
        EXPECT_EQ(context.vehicles.vehicleTable[0].status, shown) << stored;
        clock.advance(30);
    }
}

TEST_F(RemoteFixture, ActionsAndExportsForOtherSitesOnlyWhenSet) {
    context.tcpExportOn = true;
    kub::RemoteReception quiet(context, false);
    quiet.take(from("kreis/wache2", RecordProtocol::Zvei));
    EXPECT_TRUE(window.sentMessages.empty());
    clock.advance(30);
    kub::RemoteReception loud(context, true);
    loud.take(from("kreis/wache2", RecordProtocol::Zvei));
    EXPECT_EQ(window.sentMessages, std::vector<std::string>{"##ZVEI#25431##+"});
}

}  // namespace
