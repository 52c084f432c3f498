// The Nimbet gateway client against a gateway of the tests on loopback: requests, headers, the
// gateway's sensor list, the settings write, the parallel fetch and the gateway's time stamps.
#include "online/RegisteredUnitsSupport.h"
#include "online/wireless/TestGateway.h"

#include "core/JsonUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/wireless/NimbetUnit.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace dbtest;
using namespace wirelesstest;

namespace {

// Uses the steady clock, so a change of the system time during a test cannot distort the time
// bounds checked with it.
double NimbetClientMsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The defaults serve tests that care only for the uuid. The name differs from the uuid on purpose
// of comparison: "known" gets the name "name known".
NimbetSensorConfig Sensor(const std::string& uuid, int rate = 25600, int len = 32768, int wakeup = 60) {
    NimbetSensorConfig s;
    s.Uuid = uuid;
    s.Name = "name " + uuid;
    s.SampleRate = rate;
    s.TraceLen = len;
    s.WakeupInterval = wakeup;
    return s;
}

// A unit of the gateway, with a database whose sink captures the unit's messages.
class NimbetClientTest : public ::testing::Test {
protected:
    // The setting is read once a process: written before the first fetch of the process.
    static void SetUpTestSuite() {
        // mkpath also succeeds when the folder is already there, so a repeated run passes this
        // step like a first one.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(GetCfgIniPath()).path()));
        // The 0 holds for the whole suite, not just for the time-out test: the overall wait of a
        // fetch is then about a second, so the 300 ms replies of SensorsAreFetchedInParallel still
        // arrive within it.
        ASSERT_TRUE(
            g_UserGlobalSettings.WriteInt(QStringLiteral("Other_v2"), QStringLiteral("NimbetToutSec"), 0));
    }
    void SetUp() override {
        // Set before the unit is made and cleared only after it is gone, so the unit spends its
        // whole life in collector mode.
        SetRunningInCollector(true);
        m_Unit = MakeUnit(QString());
    }
    void TearDown() override {
        m_Unit.reset();
        SetRunningInCollector(false);
    }
    // Goes through the text form of a definition, so the tests also cover how the unit reads its
    // own type parameters. NetId is the test gateway's address, which sends each request there.
    // The unit gets the address of m_Db and must not outlive the fixture.
    std::unique_ptr<Nimbet_Unit> MakeUnit(const QString& typeParams) {
        OnlineStruct d;
        d.GUID = QStringLiteral("nimbet-1");
        d.Name = QStringLiteral("Gateway");
        d.Type = OnlineUnitType::Nimbet;
        d.Enable = 1;
        d.NetId = m_Gateway.BaseUrlText();
        d.TypeParams = typeParams;
        return std::make_unique<Nimbet_Unit>(d.ToText(), &m_Db);
    }

    // The order of these members matters: the database takes the address of the sink and the unit
    // that of the database. Members are destroyed in reverse order, so each one outlives its user.
    TestGateway m_Gateway;
    RecordingSink m_Sink;
    DB_SQLite m_Db{QStringLiteral("m"), &m_Sink};
    std::unique_ptr<Nimbet_Unit> m_Unit;
};

// Request compares the method by case and falls back to GET for text it does not know. The same
// body "abc" is handed over in each case; only POST and PUT pass it on.
TEST_F(NimbetClientTest, MethodsOtherThanPostPutAndDeleteSendAGet) {
    struct Case {
        const char* method;
        const char* sent;
        const char* body;
    };
    // The columns are the method asked for, the method the gateway sees and the body it sees.
    // "Put" differs from "PUT" only in case, so it arrives as a GET and its "abc" is dropped.
    const Case cases[] = {{"POST", "POST", "abc"}, {"PUT", "PUT", "abc"}, {"DELETE", "DELETE", ""},
                          {"GET", "GET", ""},      {"get", "GET", ""},    {"Put", "GET", ""},
                          {"post", "GET", ""},     {"", "GET", ""}};
    // The reply's fields are the status, the body, a delay in milliseconds, a flag that leaves the
    // request without an answer, and an extra header line.
    m_Gateway.SetReply("/m", GatewayReply{200, "ok", 0, false, {}});
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one below also shows that a request is not sent
        // twice.
        m_Gateway.ClearRequests();
        const HttpResponse r = m_Unit->Request("/m", c.method, "abc", {});
        EXPECT_EQ(r.Status, 200) << c.method;
        EXPECT_EQ(r.Body, "ok");
        const auto requests = m_Gateway.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.method;
        EXPECT_EQ(requests[0].method, c.sent) << c.method;
        EXPECT_EQ(requests[0].body, c.body) << c.method;
    }
}

TEST_F(NimbetClientTest, HeaderLinesAreStoredTrimmedAndUnreachableGatewaysGiveStatusZero) {
    // The blank before the colon and the two after it must not reach the map: a lookup of
    // "Content-Type" would fail if the name kept its blank.
    m_Gateway.SetReply("/h", GatewayReply{200, "{}", 0, false, "Content-Type :  application/json"});
    // The flag starts false, so the true after Get can only come from that request.
    EXPECT_FALSE(m_Unit->LastRequestOk.load());
    const HttpResponse r = m_Unit->Get("/h");
    EXPECT_TRUE(m_Unit->LastRequestOk.load());
    EXPECT_EQ(r.Headers.at("Content-Type"), "application/json");
    // The body "{}" is two bytes long.
    EXPECT_EQ(r.Headers.at("Content-Length"), "2");
    for (const auto& [name, value] : r.Headers)
        EXPECT_EQ(name.find("HTTP/"), std::string::npos) << "the status line is no header";

    // The callback itself: the blanks, tabs, CR and LF around name and value go.
    std::map<std::string, std::string> headers;
    char line[] = "\t X-A \t:\t two words \r\n";
    // sizeof counts the closing zero of the text, which is no part of the line. The callback
    // answers the number of bytes it was given, not the shorter length it kept.
    EXPECT_EQ(HttpHeaderLineCallback(line, 1, sizeof line - 1, &headers), sizeof line - 1);
    EXPECT_EQ(headers.at("X-A"), "two words");

    // Another scheme fails as an unreachable gateway; so does a closed port.
    for (const QString& netId : {QStringLiteral("file:///etc"), QStringLiteral("http://127.0.0.1:1")}) {
        OnlineStruct d;
        d.Type = OnlineUnitType::Nimbet;
        d.NetId = netId;
        // NetId is the only connection setting given here; requests need neither a GUID nor a
        // name.
        Nimbet_Unit other(d.ToText(), &m_Db);
        const HttpResponse failed = other.Get("/passwd");
        EXPECT_EQ(failed.Status, 0) << netId.toStdString();
        EXPECT_TRUE(failed.Body.empty());
        EXPECT_FALSE(other.LastRequestOk.load());
        EXPECT_FALSE(other.Connect());
        EXPECT_FALSE(other.IsConnected());
    }
    EXPECT_TRUE(m_Unit->Connect());
    // Connect tests the gateway with a single request to the root path. The "/h" request above has
    // its own path and does not count.
    EXPECT_EQ(m_Gateway.RequestsTo("/").size(), 1u);
}

// ConfigureSensor sends a DELETE for the sensor's cache and then a PUT with the settings. Only a
// 202 to the DELETE lets the PUT follow, and only both together give true.
TEST_F(NimbetClientTest, ConfigureEmptiesTheCacheFirstAndWritesOnlyAfterA202) {
    struct Case {
        int deleteStatus;
        int putStatus;
        bool result;
        size_t puts;
    };
    // In the third case the DELETE gets a 200, which is a success in HTTP but not the 202 asked
    // for: no PUT is sent and the result is false, although the PUT would have been accepted.
    const Case cases[] = {
        {202, 200, true, 1}, {202, 500, false, 1}, {200, 200, false, 0}, {500, 200, false, 0}};
    for (const Case& c : cases) {
        m_Gateway.ClearRequests();
        m_Gateway.AcceptConfiguration("s1", c.deleteStatus, c.putStatus);
        EXPECT_EQ(m_Unit->ConfigureSensor(Sensor("s1", 12800, 16384, 300)), c.result) << c.deleteStatus;
        const auto requests = m_Gateway.Requests();
        // One DELETE plus the expected PUTs: two requests after a 202, otherwise one.
        ASSERT_EQ(requests.size(), 1 + c.puts);
        EXPECT_EQ(requests[0].method, "DELETE");
        EXPECT_EQ(requests[0].path, "/device/s1/cache/all");
        if (c.puts) {
            EXPECT_EQ(requests[1].method, "PUT");
            EXPECT_EQ(requests[1].path, "/device/s1/configure");
            // The settings travel in the query, not in the body. The text begins with an ampersand
            // and the whole of it is compared, so a change of order or of the leading sign fails
            // here.
            EXPECT_EQ(requests[1].query, "&mode=2&sample_rate=12800&trace_len=16384&wakeup_interval=300");
            EXPECT_TRUE(requests[1].body.empty());
        }
    }
}

// A gateway that did not answer is told from one that refused: its next sensor would wait the
// request time-out again.
TEST_F(NimbetClientTest, ConfigureTellsAGatewayThatDidNotAnswerFromOneThatRefused) {
    // The fourth field makes the gateway leave the request open, so the unit runs into its request
    // time-out instead of getting a status.
    const GatewayReply silent{0, "", 0, true, {}};
    struct Case {
        const char* name;
        GatewayReply emptied;
        GatewayReply written;
        bool result;
        bool noAnswer;
    };
    // The last two columns are the result and the noAnswer flag. The result is false for a 404 and
    // for silence alike; only the flag tells them apart, and it is set whether the DELETE or the
    // PUT stayed unanswered.
    const Case cases[] = {
        {"set", {202, "", 0, false, {}}, {200, "", 0, false, {}}, true, false},
        {"write refused", {202, "", 0, false, {}}, {500, "", 0, false, {}}, false, false},
        {"cache refused", {404, "", 0, false, {}}, {200, "", 0, false, {}}, false, false},
        {"cache silent", silent, {200, "", 0, false, {}}, false, true},
        {"write silent", {202, "", 0, false, {}}, silent, false, true},
    };
    for (const Case& c : cases) {
        m_Gateway.SetReply("/device/s1/cache/all", c.emptied);
        m_Gateway.SetReply("/device/s1/configure", c.written);
        // Starts as the opposite of what is expected, so the check fails if ConfigureSensor leaves
        // the flag untouched. The flag has to be written on success as well.
        bool noAnswer = !c.noAnswer;
        EXPECT_EQ(m_Unit->ConfigureSensor(Sensor("s1", 12800, 16384, 300), &noAnswer), c.result) << c.name;
        EXPECT_EQ(noAnswer, c.noAnswer) << c.name;
    }
}

// ReadGatewaySensors has two effects: the table receives the gateway's own settings, and sensors
// the unit did not know are added to its Sensors.
TEST_F(NimbetClientTest, GatewaySensorsJoinTheUnitAndKnownOnesKeepTheirSettings) {
    // Sensors are keyed by the CRC-32 of their uuid text. All three settings differ from those in
    // the gateway's list, so an overwrite would show.
    m_Unit->Sensors[Crc32OfText("known")] = Sensor("known", 1000, 2048, 600);
    // Only the first two entries are usable: "noname" lacks the blename, "textrate" has its rate
    // as text instead of a number, and the last two are no objects. A bad entry is skipped without
    // losing the good ones.
    m_Gateway.SetReply("/device/all/header", GatewayReply{200,
                                                          R"({"headers": [
                {"uuid": "known", "blename": "K", "sample_rate": 25600, "trace_len": 8192, "wakeup_interval": 60},
                {"uuid": "new", "blename": "N", "sample_rate": 12800, "trace_len": 4096, "wakeup_interval": 30},
                {"uuid": "noname", "sample_rate": 12800, "trace_len": 4096, "wakeup_interval": 30},
                {"uuid": "textrate", "blename": "T", "sample_rate": "12800", "trace_len": 4096, "wakeup_interval": 30},
                "not an object", 7]})",
                                                          0,
                                                          false,
                                                          {}});
    NimbetSensorTable table;
    ASSERT_TRUE(m_Unit->ReadGatewaySensors(table));
    ASSERT_EQ(table.size(), 2u);
    // The table has the gateway's 8192 samples while the unit keeps its 2048 below. Both are
    // needed to tell that a sensor's settings differ from the wanted ones.
    EXPECT_EQ(table.at(Crc32OfText("known")).TraceLen, 8192);
    const NimbetSensorConfig& added = table.at(Crc32OfText("new"));
    EXPECT_EQ(added.Name, "N");
    EXPECT_EQ(added.SampleRate, 12800);
    EXPECT_EQ(added.WakeupInterval, 30);

    ASSERT_EQ(m_Unit->Sensors.size(), 2u);
    EXPECT_EQ(m_Unit->Sensors.at(Crc32OfText("known")).SampleRate, 1000);
    EXPECT_EQ(m_Unit->Sensors.at(Crc32OfText("known")).TraceLen, 2048);
    EXPECT_EQ(m_Unit->Sensors.at(Crc32OfText("new")).TraceLen, 4096);

    // Bodies of other shapes answer true and add nothing; another status answers false.
    for (const char* body : {"<html>busy</html>", "[1, 2]", R"({"headers": {"uuid": "x"}})", "\"text\""}) {
        NimbetSensorTable none;
        m_Gateway.SetReply("/device/all/header", GatewayReply{200, body, 0, false, {}});
        EXPECT_TRUE(m_Unit->ReadGatewaySensors(none)) << body;
        EXPECT_TRUE(none.empty()) << body;
    }
    // The body is valid JSON, so it is the status alone that makes the call fail. The sensors
    // already known stay.
    m_Gateway.SetReply("/device/all/header", GatewayReply{500, "{}", 0, false, {}});
    NimbetSensorTable none;
    EXPECT_FALSE(m_Unit->ReadGatewaySensors(none));
    EXPECT_EQ(m_Unit->Sensors.size(), 2u);
}

// Twenty replies are delayed by 300 ms each. One after another they would take 6 s; the bound of
// 600 ms leaves room for little more than one delay.
TEST_F(NimbetClientTest, SensorsAreFetchedInParallel) {
    NimbetSensorTable sensors;
    for (int i = 0; i < 20; ++i) {
        const std::string uuid = "sensor-" + std::to_string(i);
        sensors[Crc32OfText(uuid)] = Sensor(uuid);
        m_Gateway.SetSensorReply(uuid, "measurement/latest",
                                 GatewayReply{200, "{\"n\": " + std::to_string(i) + "}", 300, false, {}});
    }
    const auto start = std::chrono::steady_clock::now();
    const SensorResponses responses = m_Unit->FetchForSensors("measurement/latest", sensors);
    EXPECT_LT(NimbetClientMsSince(start), 600.0);
    ASSERT_EQ(responses.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        // The responses are keyed by the uuid text, unlike the table, which is keyed by its
        // CRC-32. The number in each body shows that no response was filed under another sensor.
        const HttpResponse& r = responses.at("sensor-" + std::to_string(i));
        EXPECT_EQ(r.Status, 200);
        EXPECT_EQ(r.Body, "{\"n\": " + std::to_string(i) + "}");
    }
    EXPECT_EQ(m_Gateway.Requests().size(), 20u);

    // An empty table sends nothing and does not wait.
    m_Gateway.ClearRequests();
    const auto emptyStart = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_Unit->FetchForSensors("cache/latest", {}).empty());
    // Far below the overall wait of about a second, so a wait without tasks would be noticed.
    EXPECT_LT(NimbetClientMsSince(emptyStart), 50.0);
    EXPECT_TRUE(m_Gateway.Requests().empty());
}

// Reserved characters are percent-encoded: "a/b?c" is sent as "a%2Fb%3Fc". Sent as it stands, its
// slash would split the path and its question mark would start a query. Letters, digits and the
// marks - _ . ~ stay as they are.
TEST_F(NimbetClientTest, UuidsAreSentAsOnePathSegmentAndFailedRequestsKeepStatusZero) {
    NimbetSensorTable sensors;
    for (const char* uuid : {"a/b?c", "../x", "plain-uuid_1.2~3"})
        sensors[Crc32OfText(uuid)] = Sensor(uuid);
    m_Gateway.SetSensorReply("a%2Fb%3Fc", "cache/latest", GatewayReply{200, "encoded", 0, false, {}});
    m_Gateway.SetSensorReply("plain-uuid_1.2~3", "cache/latest", GatewayReply{500, "", 0, false, {}});
    m_Gateway.SetSensorReply("..%2Fx", "cache/latest", GatewayReply{200, "late", 0, true, {}});
    const SensorResponses responses = m_Unit->FetchForSensors("cache/latest", sensors);
    // A failed request keeps its entry, so a caller finds one response per sensor and has to look
    // at its status. The keys are the uuids as configured, not the encoded ones.
    ASSERT_EQ(responses.size(), 3u);
    EXPECT_EQ(responses.at("a/b?c").Status, 200);
    EXPECT_EQ(responses.at("a/b?c").Body, "encoded");
    EXPECT_EQ(responses.at("plain-uuid_1.2~3").Status, 500);
    EXPECT_EQ(responses.at("../x").Status, 0); // no answer within the request time-out
    // An unencoded "?" would show up as a query, and an unencoded "../" could be folded into a
    // path outside "/device/".
    for (const GatewayRequest& r : m_Gateway.Requests()) {
        EXPECT_TRUE(r.query.empty()) << r.path;
        EXPECT_EQ(r.path.rfind("/device/", 0), 0u) << r.path;
    }
    EXPECT_EQ(m_Gateway.RequestsTo("/device/a%2Fb%3Fc/cache/latest").size(), 1u);

    m_Gateway.ClearRequests();
    // The settings write has to encode the uuid in the same way as the fetch. Request 1 is the PUT
    // that follows the DELETE.
    m_Gateway.AcceptConfiguration("a%2Fb%3Fc");
    EXPECT_TRUE(m_Unit->ConfigureSensor(Sensor("a/b?c")));
    ASSERT_EQ(m_Gateway.Requests().size(), 2u);
    EXPECT_EQ(m_Gateway.Requests()[1].path, "/device/a%2Fb%3Fc/configure");
}

// The test's cfg.ini sets "NimbetToutSec" 0: the overall wait ends after
// about a second, and the call still returns every response.
TEST_F(NimbetClientTest, TheOverallTimeOutEndsTheWaitButNotTheRequests) {
    // The setting is kept after its first reading. Had something read it before the suite wrote
    // the 0, the overall wait would be another one and the message below might not come.
    ASSERT_EQ(g_UserGlobalSettings.GetNimbetTimeoutSec(), 0) << "the setting was read before";
    NimbetSensorTable sensors;
    for (const char* uuid : {"slow1", "slow2", "quick"}) {
        sensors[Crc32OfText(uuid)] = Sensor(uuid);
        // The 1500 ms of the slow sensors lie after the overall wait of about a second but within
        // the time-out of a single request, so their answers are late and yet arrive.
        m_Gateway.SetSensorReply(uuid, "measurement/latest",
                                 GatewayReply{200, uuid, std::string(uuid) == "quick" ? 0 : 1500, false, {}});
    }
    const auto start = std::chrono::steady_clock::now();
    const SensorResponses responses = m_Unit->FetchForSensors("measurement/latest", sensors);
    const double ms = NimbetClientMsSince(start);
    // Shows that the call stayed until the slow answers were in; the 50 ms below 1500 allow for
    // inexact timers.
    EXPECT_GE(ms, 1450.0);
    ASSERT_EQ(responses.size(), 3u);
    for (const auto& [uuid, r] : responses) {
        EXPECT_EQ(r.Status, 200) << uuid;
        EXPECT_EQ(r.Body, uuid);
    }
    const QStringList messages = m_Sink.Messages();
    // The 1 in "1/3" is the number of finished tasks, in spite of the wording: "quick" is done
    // while the two slow ones are pending. The message comes once, not once per late sensor.
    ASSERT_EQ(messages.filter(QStringLiteral("TOUT")).size(), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("TOUT"))[0],
              QStringLiteral("Gateway - !! 1/3 of tasks is not ready TOUT"));
}

// The offset is subtracted from the local time, with carries into day and month: 10:15:30+02:00
// becomes 08:15:30.
TEST(NimbetTimeTest, GatewayTimeStampsAreMovedToUtc) {
    struct Case {
        const char* text;
        bool ok;
        int day, hour, minute, second;
        // March unless a row says otherwise; only rows that carry into another month give it.
        int month = 3;
    };
    // 23:30 at -01:00 is 00:30 of the next day, so July 31 becomes August 1. 00:30 at +01:00 on
    // March 1 goes back to 23:30 on February 29, as 2024 is a leap year; the text after the offset
    // is ignored. Refused are a missing zone, fractions of a second, an offset without minutes and
    // a blank in place of the T.
    const Case cases[] = {
        {"2024-03-01T10:15:30Z", true, 1, 10, 15, 30},
        {"2024-03-01T10:15:30+02:00", true, 1, 8, 15, 30},
        {"2024-03-01T10:15:30+0200", true, 1, 8, 15, 30},
        {"2024-03-01T23:30:00-01:00", true, 2, 0, 30, 0},
        {"2024-07-31T23:30:00-01:00", true, 1, 0, 30, 0, 8},
        {"2024-03-01T00:30:00+01:00junk", true, 29, 23, 30, 0, 2},
        {"2024-03-01T10:15:30", false, 0, 0, 0, 0},
        {"2024-03-01T10:15:30.5Z", false, 0, 0, 0, 0},
        {"2024-03-01T10:15:30+02", false, 0, 0, 0, 0},
        {"2024-03-01 10:15:30Z", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st{};
        // A mark: it must survive a refused text and be replaced by an accepted one.
        st.wYear = 1;
        EXPECT_EQ(ParseGatewayTime(c.text, st), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(st.wYear, 1) << c.text;
            continue;
        }
        EXPECT_EQ(st.wYear, 2024) << c.text;
        EXPECT_EQ(st.wMonth, c.month) << c.text;
        EXPECT_EQ(st.wDay, c.day) << c.text;
        EXPECT_EQ(st.wHour, c.hour) << c.text;
        EXPECT_EQ(st.wMinute, c.minute) << c.text;
        EXPECT_EQ(st.wSecond, c.second) << c.text;
        EXPECT_EQ(st.wMilliseconds, 0);
        // The day of the week is not worked out: 2024-03-01 was a Friday, which SYSTEMTIME counts
        // as 5, and the field is still 0.
        EXPECT_EQ(st.wDayOfWeek, 0);
    }
}

// Reads the type parameters into the unit and writes them back. Members the unit does not know,
// such as "other", have to survive, and of two entries with the same uuid the later one wins.
TEST_F(NimbetClientTest, TypeParametersHoldTheConfiguredSensors) {
    auto unit = MakeUnit(QStringLiteral(R"({"other": {"keep": true}, "sensors": [
        {"uuid": "b", "name": "B", "fs": 12800, "cnt": 4096, "wks": 30},
        {"uuid": "a", "name": "A"},
        {"uuid": "b", "name": "B2", "fs": 1000, "cnt": 2048, "wks": 10}]})"));
    ASSERT_EQ(unit->Sensors.size(), 2u);
    EXPECT_EQ(unit->Sensors.at(Crc32OfText("b")).Name, "B2");
    // Numbers missing from the definition are read as 0, not as some usual rate.
    EXPECT_EQ(unit->Sensors.at(Crc32OfText("a")).SampleRate, 0);
    EXPECT_EQ(unit->GetUnitType(), 9);
    // The same code is found beside the stored values in NimbetCollectionTest.
    EXPECT_EQ(unit->InstrumentCode(), 18);
    EXPECT_EQ(unit->GetTypeTag(), QStringLiteral("##NIMBET"));

    Json::Value written;
    ASSERT_TRUE(JsonParseText(unit->BuildTypeParams(), &written));
    EXPECT_TRUE(written["other"]["keep"].asBool());
    ASSERT_EQ(written["sensors"].size(), 2u);
    // The sensors are written in the order of their CRC-32 keys, not of the definition, so the
    // test works out which of the two comes first.
    const bool aFirst = Crc32OfText("a") < Crc32OfText("b");
    EXPECT_EQ(written["sensors"][aFirst ? 0 : 1]["uuid"].asString(), "a");
    EXPECT_EQ(written["sensors"][aFirst ? 1 : 0]["fs"].asInt(), 1000);

    // Without usable text the unit still writes an object, in which "sensors" is null and not an
    // empty array. Whoever reads the parameters has to accept both.
    for (const QString& text : {QString(), QStringLiteral("not json")}) {
        auto empty = MakeUnit(text);
        EXPECT_TRUE(empty->Sensors.empty());
        Json::Value none;
        ASSERT_TRUE(JsonParseText(empty->BuildTypeParams(), &none));
        EXPECT_TRUE(none.isMember("sensors"));
        EXPECT_TRUE(none["sensors"].isNull());
    }
}

using NimbetUnitFileTest = RegisteredUnitsFileTest;

TEST_F(NimbetUnitFileTest, ADefinitionOfType9LoadsAsANimbetUnit) {
    MakeUnitFile({{QStringLiteral("N"), OnlineUnitType::Nimbet}});
    // Looked up by its name through the general interface; the cast then shows which class the
    // file made for the type.
    IOnlineUnit* unit = m_File.db->FindOnlineUnit(QStringLiteral("N"));
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(dynamic_cast<Nimbet_Unit*>(unit), nullptr);
    EXPECT_EQ(unit->InstrumentCode(), 18);
}

} // namespace
