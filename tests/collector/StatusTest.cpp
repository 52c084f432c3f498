/*
 * Drives the collector's status document from both ends: through the setters that fill it and
 * through the JSON reply a service gets for it. The fixture tests write the process-wide document
 * and parse its text again after changes, one of them over a loopback socket while three threads
 * write. The last two tests run a collector under a service and read its status from outside, so
 * there the worker's own steps make the values. The in-process tests depend on a reset document,
 * and the socket test on its threads being joined before its locals go.
 */
#include "collector/Collector.h"
#include "collector/CollectorHarness.h"
#include "collector/CollectorStatus.h"
#include "collector/ServiceSocketLoop.h"
#include "core/RegionalSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>

#include <atomic>
#include <set>
#include <thread>

namespace {

// Parses a new copy of the text on each call, so a value fetched earlier does not follow later
// changes and has to be fetched again.
Json::Value Document() {
    return collectortest::ParseJson(StatusDocumentText());
}

// The document and the regional settings provider outlive a single test, so both are put back
// afterwards. The reset in SetUp also covers whatever ran earlier in the same process.
class CollectorStatusTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStatusDocument(); }
    void TearDown() override {
        ResetStatusDocument();
        SetRegionalSettingsProvider({});
    }
};

} // namespace

TEST_F(CollectorStatusTest, DevicesListEveryUnitWithTheMembersItHas) {
    SetStatus("state", QStringLiteral("waiting"));
    SetStatus("db_name", QStringLiteral("Anlage Süd"));
    SetStatus("deadline_sec", QStringLiteral("5"));
    SetUnitMember(QStringLiteral("Pump"), "name", QStringLiteral("Pump"));
    SetUnitMember(QStringLiteral("Pump"), "net_id", QStringLiteral("10.0.0.7"));
    SetUnitState(QStringLiteral("Pump"), QStringLiteral("running"));
    SetUnitMember(QStringLiteral("Pump"), "last_download", QStringLiteral("20261227_080910"));
    SetUnitSavingProgress(QStringLiteral("Pump"), QStringLiteral("stat 50.00%"));
    // Never given a state.
    SetUnitSavingProgress(QStringLiteral("Fan"), QStringLiteral("dyn 1.00%"));

    Json::Value root = Document();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root["state"].asString(), "waiting");
    EXPECT_EQ(root["db_name"].asString(), "Anlage Süd");
    ASSERT_TRUE(root["devices"].isArray());
    ASSERT_EQ(root["devices"].size(), 2u);
    // JSON object members come out sorted by key, not by time of writing: "Fan" precedes "Pump"
    // although it was set last. The same sorting fixes the order of the member names compared
    // below.
    const Json::Value& fan = root["devices"][0];
    // The exact list shows that a unit without a state gets no "state" member at all, not an empty
    // one.
    EXPECT_EQ(fan.getMemberNames(), std::vector<std::string>{"saving_progress"});
    EXPECT_EQ(fan["saving_progress"].asString(), "dyn 1.00%");
    const Json::Value& pump = root["devices"][1];
    EXPECT_EQ(pump.getMemberNames(),
              (std::vector<std::string>{"last_download", "name", "net_id", "saving_progress", "state"}));
    EXPECT_EQ(pump["state"].asString(), "running");

    // Waiting is over: the count-down goes, and a unit table emptied at a worker start empties
    // "devices" at the next reply.
    RemoveStatusKey("deadline_sec");
    // Clears only the units: "state" must still read "waiting" afterwards.
    ClearUnitSnapshot();
    root = Document();
    EXPECT_FALSE(root.isMember("deadline_sec"));
    EXPECT_EQ(root["devices"].size(), 0u);
    EXPECT_EQ(root["state"].asString(), "waiting");
}

TEST_F(CollectorStatusTest, IntervalsAreGroupedByTheUsersSeparator) {
    const struct {
        const char* locale;
        const char* dataInterval;
        const char* setTimeInterval;
    } cases[] = {{"en_US", "3,600", "86,400"}, {"de_DE", "3.600", "86.400"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        // The locale is captured by value because the provider stays installed after this pass,
        // until the next one or TearDown replaces it.
        SetRegionalSettingsProvider([locale] { return LocaleRegionalSettings(locale); });
        SetStatusGrouped("data_interval", 3600);
        SetStatusGrouped("set_time_interval", 86400);
        const Json::Value root = Document();
        EXPECT_EQ(root["data_interval"].asString(), c.dataInterval);
        EXPECT_EQ(root["set_time_interval"].asString(), c.setTimeInterval);
    }
}

// The service asks "INFO" a hundred times a second while the worker's steps change the
// document: every reply is a whole document.
TEST_F(CollectorStatusTest, InfoRepliesStayWholeWhileTheWorkerWrites) {
    const int port = testsupport::ReserveLoopbackPort();
    collectortest::FakeService service(port);
    ASSERT_TRUE(service.Listen());
    g_CollectorMode = QStringLiteral("start");
    // The loop needs its own thread: it keeps serving the connection until LeaveServiceSocketLoop,
    // while this thread plays the service.
    std::thread loop([port] { RunServiceSocketLoop(QStringLiteral("127.0.0.1"), port); });
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init));

    // Set before the first "INFO", because each reply below must hold a string "state".
    SetStatus("state", QStringLiteral("init"));
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([w, &done] {
            for (int i = 0; !done.load(); ++i) {
                // All three writers share the names "Unit 0" to "Unit 6", so they collide on the
                // same entries instead of each filling its own.
                const QString unit = QStringLiteral("Unit %1").arg(i % 7);
                SetStatus("state", i % 2 ? QStringLiteral("storing_data") : QStringLiteral("waiting"));
                SetStatus("deadline_sec", QString::number(i));
                SetUnitState(unit, QStringLiteral("running"));
                SetUnitSavingProgress(unit, QStringLiteral("%1%").arg(i));
                if (i % 50 == 0)
                    ClearUnitSnapshot();
                if (w == 0 && i % 3 == 0)
                    RemoveStatusKey("deadline_sec");
                {
                    // Writing straight into the trees needs the locks for as long as the
                    // references are used. The root lock is taken before the unit table's, and
                    // both are released at the end of the block.
                    StatusRootLock root;
                    SetJsonMember(root.Root(), "last_download", QString::number(i));
                    UnitTableLock units;
                    SetJsonMember(units.Table()[unit.toStdString()], "net_id", QString::number(w));
                }
            }
        });
    int parsed = 0;
    for (int i = 0; i < 200; ++i) {
        ServiceMessage reply = service.Ask(QStringLiteral("INFO"));
        ASSERT_TRUE(service.lastOk());
        const Json::Value root = collectortest::ParseJson(reply.GetResultInfoUtf8());
        EXPECT_TRUE(root.isObject() && root["devices"].isArray() && root["state"].isString())
            << reply.GetResultInfoUtf8();
        parsed += root.isObject() ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The writers hold a reference to this flag, so they must be joined before it goes out of
    // scope.
    done.store(true);
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(parsed, 200);

    // Another thread drops the connection: the loop registers again at once, not after the
    // grace time of a closed peer; asked to leave, it returns at once.
    QElapsedTimer timer;
    timer.start();
    DropServiceConnection();
    // The accept may take up to 3000 ms though only 1000 are allowed, so a late registration fails
    // on its measured time and not as a missing one.
    ASSERT_TRUE(service.Accept(init, 3000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(service.Ask(QStringLiteral("PING")).IsResultOk());
    timer.restart();
    LeaveServiceSocketLoop();
    loop.join();
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(CollectorServiceStatusTest, DbinfoFollowsTheWorkerFromStartToWaiting) {
    collectortest::ServiceWithCollector service;
    ASSERT_TRUE(service.Start({QStringLiteral("[KX]"), QStringLiteral("Transfer=5")}));
    Json::Value first = service.Info();
    EXPECT_TRUE(first["state"].isString());
    EXPECT_EQ(first["db_name"].asString(), "Plant");

    // One waiting period: "deadline_sec" counts 5 down to 1, only while waiting.
    std::vector<int> deadlines;
    Json::Value last;
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            last = service.Info();
            const bool waiting = last["state"].asString() == "waiting";
            // Both members come from one reply, so a state changed apart from its count-down would
            // show here.
            EXPECT_EQ(last.isMember("deadline_sec"), waiting) << last.toStyledString();
            if (waiting) {
                const int left = std::stoi(last["deadline_sec"].asString());
                // Polling sees the same second many times; only changes are kept, so 3, 3, 2, 2, 1
                // becomes 3, 2, 1.
                if (deadlines.empty() || deadlines.back() != left)
                    deadlines.push_back(left);
            }
            return !deadlines.empty() && deadlines.back() == 1;
        },
        15000))
        << last.toStyledString() << service.DbLogText().toStdString();
    // The first value seen may come from a period already begun.
    ASSERT_FALSE(deadlines.empty());
    for (size_t i = 1; i < deadlines.size(); ++i)
        EXPECT_EQ(deadlines[i], deadlines[i - 1] - 1);
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            last = service.Info();
            // Waits for the next period to start at the full "Transfer" value. Outside waiting the
            // member is missing and reads as an empty string, which does not match.
            return last["deadline_sec"].asString() == "5";
        },
        8000))
        << last.toStyledString();
    EXPECT_EQ(last["data_interval"].asString(), "5");
    EXPECT_EQ(last["set_time_interval"].asString(), "3,600");
    EXPECT_EQ(last["log_file"].asString(), service.data.file(QStringLiteral("Plant.log")).toStdString());
    EXPECT_TRUE(last["devices"].isArray());
    // Fifteen characters are a date, an underscore and a time, as in 20261227_080910.
    EXPECT_EQ(last["last_download"].asString().size(), 15u) << last.toStyledString();
}

// The real service asks a hundred times a second while the worker counts down and transfers.
TEST(CollectorServiceStatusTest, DbinfoAHundredTimesASecondAlwaysParses) {
    collectortest::ServiceWithCollector service;
    ASSERT_TRUE(service.Start({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")}));
    std::set<std::string> states;
    for (int i = 0; i < 300; ++i) {
        const Json::Value info = service.Info();
        ASSERT_TRUE(info.isObject() && info["devices"].isArray()) << i;
        states.insert(info["state"].asString());
        // With 300 pauses of 10 ms the polling lasts at least three seconds, long enough to meet
        // waiting periods of one second.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(states.count("waiting")) << states.size();
}
