// The OPC UA unit's current-values loop against the server script: the cells' current value
// cache after each pass, the states of failures and of a server that went away, the stop, and
// the loop running beside the collection while the server drops the sessions.
#include "online/opcua/OpcUaUnitRunSupport.h"

#include "core/BlobList.h"
#include "database/DbRecords.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"

#include <cstring>
#include <span>

using namespace uarun;

namespace {

// Folders without a parent id hang directly under the root, so the cells address these nodes as
// root\Ch1\Value or root\Gen\Value. Ch1 holds a true and a false flag beside the same value, which
// lets two cells differ in nothing but the flag they read.
QJsonObject Space() {
    return QJsonObject{{"nodes", QJsonArray{
                                     Folder("ns=2;s=Ch1", "Ch1"),
                                     Var("ns=2;s=Ch1.ChannelOK", "ChannelOK", "Boolean", true, "ns=2;s=Ch1"),
                                     Var("ns=2;s=Ch1.NotOK", "NotOK", "Boolean", false, "ns=2;s=Ch1"),
                                     Var("ns=2;s=Ch1.Value", "Value", "Double", 1.5, "ns=2;s=Ch1"),
                                     Var("ns=2;s=Ch1.Wave", "Wave", "ByteString",
                                         WaveBlock(1000, 1, {1, 2, 3}), "ns=2;s=Ch1"),
                                     Folder("ns=2;s=Gen", "Gen"),
                                     Var("ns=2;s=Gen.Value", "Value", "Double", 2.5, "ns=2;s=Gen"),
                                     Var("ns=2;s=Gen.Text", "Text", "String", "ten", "ns=2;s=Gen"),
                                 }}};
}

// Each entry pairs a number with the path of a variable. In the cells of this test 13 goes with
// the channel flag and 1 with the value or the wave block.
const std::vector<Line> kOverall{{13, "root\\Ch1\\ChannelOK"}, {1, "root\\Ch1\\Value"}};
const std::vector<Line> kGeneric{{1, "root\\Gen\\Value"}};

// The current value of the cell: state, text and, for a value, its MeasValue.
struct Live {
    // Stays -1 when the cell has no current value yet, which differs from the states 1, 2 and 5
    // that the tests expect.
    int32_t state = -1;
    QString text;
    bool hasValue = false;
    MeasValue value{};
    size_t size = 0;
};
// Flattens a cell's current value into plain members, so that a test can compare them after the
// copy has been given back.
Live LiveOf(CDataCell* cell) {
    Live live;
    CellCurrentValue copy;
    if (!cell->GetCurrentValue(copy))
        return live;
    live.state = copy.Status;
    live.text = copy.Text;
    live.size = copy.Data.size();
    // hasValue says only that the data is long enough for a MeasValue, not that it holds one. A
    // wave record could pass too, so a caller has to know the kind of cell before it reads value.
    if (copy.Data.size() >= sizeof(MeasValue)) {
        // The MeasValue is the last part of the data, behind the header, so it is found by
        // counting back from the end. The bytes there need not be aligned for the struct, hence
        // memcpy and not a cast.
        std::memcpy(&live.value, copy.Data.data() + copy.Data.size() - sizeof(MeasValue), sizeof(MeasValue));
        live.hasValue = true;
    }
    // Must come after the last read of copy.Data and be reached by every path on which
    // GetCurrentValue() succeeded.
    CDataCell::ReleaseCurrentValueCopy(copy);
    return live;
}

class OpcUaUnitCurrentValues : public UaRunTest {
protected:
    void SetUp() override {
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        UaRunTest::SetUp();
        // The period is kept because the stop test derives its time limit from it.
        m_RefreshMs = UseShortRefreshPeriod();
    }
    int m_RefreshMs = 0;
};

// RunCurrentValues() is called on the test's own thread, so a loop that did start would hold the
// test here. The empty message list shows that neither unit got as far as logging a connect to its
// port.
TEST_F(OpcUaUnitCurrentValues, ADisabledUnitOrOneWithoutCurrentValuesReturnsAtOnce) {
    COPCUA_Unit* noValues = MakeUnit("no-values", "opc.tcp://127.0.0.1:1/", false, 0);
    COPCUA_Unit* disabled = MakeUnit("disabled", "opc.tcp://127.0.0.1:1/");
    disabled->SetEnabled(0);
    for (COPCUA_Unit* unit : {noValues, disabled}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(unit->RunCurrentValues(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(m_Sink.Messages().isEmpty());
}

// One unit goes through three phases: wait for the good cells, compare every cell with the table,
// then stop the server and wait until the same cells have all changed to state 1.
TEST_F(OpcUaUnitCurrentValues, EachPassSetsValuesAndStatesAndAStoppedServerMarksEveryCell) {
    auto server = StartServer(Space());
    const QString name = "live";
    WriteConfig(name);
    CDataCell* overall = Cell(1, "overall", kOverall);
    CDataCell* generic = Cell(3, "generic", kGeneric);
    // Decode failures: a variable that is not there (1), a channel that is not OK (2), a text (3).
    CDataCell* missing = Cell(3, "missing", {{1, "root\\Gen\\Missing"}});
    // Reads the same value as the overall cell, which gets state 5, so the false flag alone
    // accounts for state 2 here.
    CDataCell* notOk = Cell(1, "not-ok", {{13, "root\\Ch1\\NotOK"}, {1, "root\\Ch1\\Value"}});
    CDataCell* text = Cell(3, "text", {{1, "root\\Gen\\Text"}});
    CDataCell* wave = Cell(9, "wave", {{13, "root\\Ch1\\ChannelOK"}, {1, "root\\Ch1\\Wave"}});
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    ASSERT_TRUE(unit->RestartCurrentValuesThread());
    // The wave and generic cells must both have their data before the sizes below are compared; an
    // unset cell would give size 0.
    ASSERT_TRUE(WaitUntil(
        10000, [&] { return LiveState(overall) == 5 && LiveState(generic) == 5 && LiveState(wave) == 5; }));
    // The record: the header as for a value, then three 5-byte items.
    EXPECT_EQ(LiveOf(wave).size, LiveOf(generic).size - sizeof(MeasValue) + 3 * 5);
    {
        // Its header holds the decoding's local time; the items are the three samples.
        CellCurrentValue copy;
        ASSERT_TRUE(wave->GetCurrentValue(copy));
        std::vector<std::span<const uint8_t>> parts;
        DynRecordHeader h{};
        std::vector<uint8_t> items;
        // The parts are views into copy.Data, not copies. Header and items are therefore copied
        // out before the release, and the sizes are checked first so that the memcpy stays inside
        // the first part.
        const bool parsed = ParseBlobListViews(copy.Data.data(), copy.Data.size(), parts) &&
                            parts.size() == 2 && parts[0].size() == sizeof h;
        if (parsed) {
            std::memcpy(&h, parts[0].data(), sizeof h);
            items.assign(parts[1].begin(), parts[1].end());
        }
        CDataCell::ReleaseCurrentValueCopy(copy);
        // Asserted only after the release, because a failing ASSERT leaves the test at once and
        // would skip it.
        ASSERT_TRUE(parsed);
        SYSTEMTIME now{};
        platform::GetLocalTime(now);
        FILETIME local{};
        ASSERT_TRUE(platform::SystemTimeToFileTime(now, local));
        // Ticks are 100 ns, so dividing by 1e7 gives seconds: 25,000,000 ticks are 2.5 s. The
        // casts make the subtraction signed, so a header slightly later than now gives a small
        // negative number instead of a huge one.
        EXPECT_NEAR(double(int64_t(platform::FileTimeToTicks(local)) - int64_t(h.Time)) / 1e7, 0.0, 10.0);
        EXPECT_EQ(h.ItemCount, 3);
        // Three items of 5 bytes. This has to be an ASSERT, since the loop below reads up to index
        // 14.
        ASSERT_EQ(items.size(), 15u);
        for (int k = 0; k < 3; ++k) {
            float f = 0;
            // The items start at bytes 0, 5 and 10, each a 4-byte float followed by one byte that
            // is 0 here. For k = 1 the float is in bytes 5 to 8 and the extra byte is at 9.
            std::memcpy(&f, items.data() + 5 * k, sizeof f);
            EXPECT_EQ(f, float(k + 1));
            EXPECT_EQ(items[size_t(5 * k + 4)], 0);
        }
    }

    struct Expected {
        CDataCell* cell;
        int32_t state;
        double value;
        // A null text means that the text is not compared. The rows with state 5 and a value take
        // the other branch below, so their empty text is not compared either.
        const char* text;
    };
    const Expected expected[] = {
        {overall, 5, 1.5, ""},
        {generic, 5, 2.5, ""},
        {missing, 2, 0, "value not available"},
        {notOk, 2, 0, nullptr},
        {text, 2, 0, "Err decoding value : "},
        {wave, 5, 0, nullptr},
    };
    // The wait above covered only cells that reach state 5; these two are waited for on their own.
    ASSERT_TRUE(WaitUntil(3000, [&] { return LiveState(text) == 2 && LiveState(missing) == 2; }));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.cell->GetName().toStdString());
        const Live live = LiveOf(e.cell);
        EXPECT_EQ(live.state, e.state);
        if (e.state == 5 && e.cell != wave) {
            ASSERT_TRUE(live.hasValue);
            EXPECT_DOUBLE_EQ(live.value.value1, e.value);
            // The same number that the generic variant returns from InstrumentCode().
            EXPECT_EQ(int(live.value.instrType), 14);
        } else if (e.text) {
            EXPECT_TRUE(live.text.startsWith(e.text)) << live.text.toStdString();
        }
    }
    const QStringList m = Messages(name);
    // The read log is on from the unit's own settings, which its first connect reads.
    for (const char* line : {"OPC UA INIT", "OPC UA SYNC  READ OK"})
        EXPECT_TRUE(m.contains(line)) << line;

    // The server goes away: the session check disconnects (the queue cells are gone), the
    // connect fails, and still every cell shows state 1.
    server->Stop();
    ASSERT_TRUE(WaitUntil(15000, [&] { return Logged(name, "OPC UA Connecting ERROR"); }));
    // The error can be logged before the cells are marked, so the states are polled and not read
    // once. Cells that were in state 2 have to change as well.
    ASSERT_TRUE(WaitUntil(3000, [&] {
        for (const Expected& e : expected)
            if (LiveState(e.cell) != 1)
                return false;
        return true;
    }));
    EXPECT_EQ(unit->GetCellCount(), 0);
}

TEST_F(OpcUaUnitCurrentValues, TheStopEventEndsTheLoopWithinARefreshPeriod) {
    auto server = StartServer(Space());
    const QString name = "stop";
    WriteConfig(name);
    Cell(3, "generic", kGeneric);
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    ASSERT_TRUE(unit->RestartCurrentValuesThread());
    // A logged read proves that the session is open and the loop is under way, so the stop below
    // has a real session to close.
    ASSERT_TRUE(WaitUntil(10000, [&] { return Logged(name, "OPC UA SYNC  READ OK"); }));
    const auto start = std::chrono::steady_clock::now();
    unit->StopCurrentValuesThread();
    // Closing the session takes its round trips.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(m_RefreshMs + 300));
    EXPECT_TRUE(Logged(name, "OPC UA ENDING..."));
    EXPECT_FALSE(unit->IsConnected());
    EXPECT_TRUE(server->WaitFor("sessionClosed", 3000));
}

// Both loops share the session and the cells while the server drops the sessions; destroying
// the unit at the end ends both threads first.
TEST_F(OpcUaUnitCurrentValues, TheCollectionAndTheCurrentValuesRunTogetherThroughForcedReconnects) {
    auto server = StartServer(Space());
    const QString name = "stress";
    WriteConfig(name, "TotalIterateTimeoutMs=1000\nRecvDataToutSec=1\n");
    CDataCell* overall = Cell(1, "overall", kOverall);
    Cell(3, "generic", kGeneric);
    Cell(3, "missing", {{1, "root\\Gen\\Missing"}});
    Cell(9, "wave", {{13, "root\\Ch1\\ChannelOK"}, {1, "root\\Ch1\\Wave"}});
    COPCUA_Unit* unit = MakeUnit(name, server->Url());
    ASSERT_TRUE(unit->Connect());
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(unit->RestartCurrentValuesThread());
    std::atomic<bool> saving{true};
    // A third thread saves every 50 ms while both loops run. Until it is joined nothing here may
    // leave the test early: destroying a std::thread that is still joinable ends the program, so
    // no ASSERT stands in between.
    std::thread saver([&] {
        while (saving.load()) {
            unit->SaveData(nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // Rounds of at least 700 ms within 10 s give at most 15 drops; the check for more than 10
    // leaves room for slow commands.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int drops = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        server->Command(QJsonObject{{"cmd", "closeSessions"}});
        ++drops;
    }
    saving.store(false);
    saver.join();
    EXPECT_GT(drops, 10);
    // The first Connect() can account for one of these lines, so three mean at least two more
    // preparations after drops.
    EXPECT_GE(CountStarting(name, "Nodes prepared..."), 3) << "reconnected";
    EXPECT_TRUE(WaitUntil(10000, [&] { return LiveState(overall) == 5; }));
    // Destroys the unit, so the pointer is dead from here on. The messages are read afterwards
    // because the threads log their last lines while they end.
    m_Units.clear();
    const QStringList m = Messages(name);
    EXPECT_TRUE(m.contains("DC - stopped"));
    EXPECT_TRUE(m.contains("OPC UA ENDING..."));
}

} // namespace
