// The COM worker against the simulated server: connecting and its failures, browsing, adding
// items, reads and their new-value flags, commands, and the values of the leafs.
#include "OpcDaServerSupport.h"

#include "core/FormatString.h"

#include "support/TestSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <future>
#include <system_error>

using namespace opcdatest;

namespace {

const QString kProgId = QStringLiteral("Test.Sim.1");

// A three-level address space with one item at the top.
void FillPlant(SimulatedOpcDaServer& server) {
    server.SetItem(QStringLiteral("Plant.Pump.Speed"), OpcVariant::Real(VT_R8, 1480));
    server.SetItem(QStringLiteral("Plant.Pump.Temp"), OpcVariant::Real(VT_R4, 61.5));
    server.SetItem(QStringLiteral("Plant.Fan.Speed"), OpcVariant::Int(VT_I4, 900));
    server.SetItem(QStringLiteral("Plant.Level"), OpcVariant::Int(VT_UI2, 7));
    server.SetItem(QStringLiteral("Top"), OpcVariant::Bool(true));
    server.AddBranch(QStringLiteral("Plant.Empty"));
}

struct ConnectFailureCase {
    const char* name;
    void (*arrange)(SimulatedOpcDaServer&);
    QString progId;
    QString computer;
    QString message;
};

// Each failure answers false with its message, keeps no reference on the server and leaves
// a worker that connects as soon as the server behaves.
TEST(OpcDaWorker, ConnectFailuresGiveTheirMessagesAndReleaseWhatWasObtained) {
    const ConnectFailureCase cases[] = {
        // No message given: the text of a server this system does not reach.
        {"unregistered ProgID",
         [](SimulatedOpcDaServer&) {},
         QStringLiteral("No.Such.Server"),
         QString(),
         {}},
        {"empty ProgID", [](SimulatedOpcDaServer&) {}, QString(), QString(), {}},
        {"only the server interface", [](SimulatedOpcDaServer& s) { s.GrantInterfaces(true, false); },
         kProgId, QString(), QStringLiteral("Err CoCreateInstanceEx    80012\r\n")},
        {"only the browser interface", [](SimulatedOpcDaServer& s) { s.GrantInterfaces(false, true); },
         kProgId, QString(), QStringLiteral("Err CoCreateInstanceEx    80012\r\n")},
        {"no interface", [](SimulatedOpcDaServer& s) { s.GrantInterfaces(false, false); }, kProgId, QString(),
         QStringLiteral("Err CoCreateInstanceEx 80004002\r\n")},
        {"another computer", [](SimulatedOpcDaServer&) {}, kProgId, QStringLiteral("plc-far-away"),
         QStringLiteral("Err CoCreateInstanceEx 800706BA\r\n")},
        {"AddGroup refused", [](SimulatedOpcDaServer& s) { s.RefuseAddGroup(E_ACCESSDENIED); }, kProgId,
         QString(), QStringLiteral("Err  m_pServer->AddGroup - 80070005  E_ACCESSDENIED")},
        {"AddGroup failing", [](SimulatedOpcDaServer& s) { s.RefuseAddGroup(E_FAIL); }, kProgId, QString(),
         QStringLiteral("Err  m_pServer->AddGroup - 80004005 ")},
        {"flat browse failing", [](SimulatedOpcDaServer& s) { s.FailBrowse(E_OUTOFMEMORY); }, kProgId,
         QString(), QStringLiteral("Err m_pBrowser->BrowseOPCItemIDs 8007000E\r\n")},
    };
    for (const ConnectFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegisteredServer server(kProgId);
        FillPlant(server);
        c.arrange(server);
        TestComm comm;
        QString text = QStringLiteral("old");
        EXPECT_FALSE(comm.Connect(QStringLiteral("Unit A"), c.computer, c.progId, text));
        EXPECT_EQ(text, c.message.isEmpty() ? UnreachableOpcDaServerText(c.progId) : c.message);
        EXPECT_FALSE(comm.IsConnected());
        EXPECT_EQ(server.LiveReferences(), 0);
        EXPECT_TRUE(server.GetGroupNames().empty());
        EXPECT_FALSE(comm.GetAvailableLeafs(*std::make_unique<std::set<QString>>()));

        // The same worker connects once the server behaves (a disconnect first, as the unit does).
        server.GrantInterfaces(true, true);
        server.RefuseAddGroup(S_OK);
        server.FailBrowse(S_OK);
        EXPECT_TRUE(comm.Disconnect(0));
        ASSERT_TRUE(comm.Connect(QStringLiteral("Unit A"), QString(), kProgId, text)) << text.toStdString();
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(server.GetGroupNames(), std::vector<QString>{QStringLiteral("Unit A")});
        EXPECT_TRUE(comm.Disconnect(0));
        EXPECT_EQ(server.LiveReferences(), 0);
        ExpectCallsFromOneOtherThread(server);
    }
}

// The server that grants one interface gets that one back: the registry's reference and the
// worker's are both released.
TEST(OpcDaWorker, TheOneGrantedInterfaceIsReleased) {
    RegisteredServer server(kProgId);
    server.GrantInterfaces(true, false);
    TestComm comm;
    QString text;
    EXPECT_FALSE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    EXPECT_EQ(server.ServerObjectsCreated(), 1);
    EXPECT_EQ(server.ReleaseCount(), 2);
    EXPECT_EQ(server.LiveReferences(), 0);
}

// Flat and hierarchical browsing find the same item IDs; the hierarchical one also when the
// server refuses to go down by name and must be entered by the branch's item ID.
TEST(OpcDaWorker, FlatAndHierarchicalBrowseFindTheSameItems) {
    RegisteredServer server(kProgId);
    FillPlant(server);
    const std::vector<QString> ids = server.GetItemIds();
    const std::set<QString> expected(ids.begin(), ids.end());
    ASSERT_EQ(expected.size(), 5u);
    for (const int mode : {0, 1, 2}) {
        for (const bool refuseDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " refuse down " << refuseDown);
            server.RefuseBrowseDown(refuseDown);
            TestComm comm;
            comm.browseMode = mode;
            QString text;
            ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QStringLiteral("localhost"), kProgId, text));
            EXPECT_EQ(comm.Available(), expected);
            for (const QString& id : expected)
                EXPECT_TRUE(comm.IsLeafAvailable(id)) << id.toStdString();
            EXPECT_FALSE(comm.IsLeafAvailable(QStringLiteral("Plant.Pump")));
            EXPECT_FALSE(comm.IsLeafAvailable(QStringLiteral("plant.level"))); // case counts
        }
    }
}

// With nothing to browse the hierarchical connect still succeeds; every ID asked for later is
// reported as not found and nothing reaches the group.
TEST(OpcDaWorker, AnEmptyAddressSpaceConnectsAndFindsNothing) {
    RegisteredServer server(kProgId);
    TestComm comm;
    comm.browseMode = 1;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    EXPECT_TRUE(comm.IsConnected());
    EXPECT_TRUE(comm.Available().empty());
    QString added = QStringLiteral("> ");
    EXPECT_TRUE(comm.AddLeafs({QStringLiteral("A.x"), QStringLiteral("B")}, added));
    EXPECT_EQ(added, FormatString(QStringLiteral("> Leaf : %s was not found\r\nLeaf : %s was not found\r\n"),
                                  QStringLiteral("A.x"), QStringLiteral("B")));
    EXPECT_EQ(comm.GetLeafCount(), 0);
    EXPECT_EQ(CountCalls(server, QStringLiteral("AddItems")), 0);
    EXPECT_EQ(comm.AddLeafForName(QStringLiteral("B")), nullptr);
}

// An ID asked for twice in one call is added once; asked for again later it is reported.
// Each leaf keeps its own client handle and the server's handle.
TEST(OpcDaWorker, AnItemIsAddedOnceAndReportedWhenAskedForAgain) {
    RegisteredServer server(kProgId);
    FillPlant(server);
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    const std::set<QString> twice{QStringLiteral("Top"), QStringLiteral("Top"),
                                  QStringLiteral("Plant.Level")};
    EXPECT_TRUE(comm.AddLeafs(twice, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(CountCalls(server, QStringLiteral("AddItems")), 2);
    EXPECT_EQ(comm.GetLeafCount(), 2);
    DALeaf* level = nullptr;
    DALeaf* top = nullptr;
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Plant.Level"), level));
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Top"), top));
    EXPECT_EQ(level->clientHandle, 1); // the set's order
    EXPECT_EQ(top->clientHandle, 2);
    EXPECT_NE(level->serverHandle, top->serverHandle);
    EXPECT_EQ(level->quality, 0);
    EXPECT_EQ(level->value.vt, VT_EMPTY);

    QString again;
    EXPECT_TRUE(comm.AddLeafs({QStringLiteral("Top")}, again));
    EXPECT_EQ(again,
              FormatString(QStringLiteral("Leaf : %s is already in group\r\n"), QStringLiteral("Top")));
    EXPECT_EQ(CountCalls(server, QStringLiteral("AddItems")), 2);
    // The watchdog's way in: an ID in the group, one to be added, one the server lacks.
    EXPECT_EQ(comm.AddLeafForName(QStringLiteral("Top")), top);
    DALeaf* fan = comm.AddLeafForName(QStringLiteral("Plant.Fan.Speed"));
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->clientHandle, 3);
    EXPECT_TRUE(comm.IsLeafInGroup(QStringLiteral("Plant.Fan.Speed")));
    EXPECT_EQ(comm.AddLeafForName(QStringLiteral("Plant.Nothing")), nullptr);
    ExpectCallsFromOneOtherThread(server);
}

// A read takes every new value with its time and quality and sets the new-value flags; a read
// with the same timestamps leaves them cleared; a frozen timestamp hides a changed value.
TEST(OpcDaWorker, ReadsTakeNewValuesOnlyWhenTheirTimestampsMove) {
    RegisteredServer server(kProgId);
    server.StopGenerators();
    FillPlant(server);
    const uint64_t t0 = GetUtcFileTimeTicks() / 10000 * 10000; // on a whole millisecond
    server.SetItem(QStringLiteral("Plant.Pump.Speed"), OpcVariant::Real(VT_R8, 1480), OPC_QUALITY_GOOD, t0);
    server.SetItem(QStringLiteral("Plant.Level"), OpcVariant::Int(VT_UI2, 7), 0x40, t0 + 10000);
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(comm.AddLeafs({QStringLiteral("Plant.Pump.Speed"), QStringLiteral("Plant.Level")}, text));
    DALeaf* speed = nullptr;
    DALeaf* level = nullptr;
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Plant.Pump.Speed"), speed));
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Plant.Level"), level));

    text = QStringLiteral("left over");
    ASSERT_TRUE(comm.ReadLeafs(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(speed->value, OpcVariant::Real(VT_R8, 1480));
    EXPECT_EQ(platform::FileTimeToTicks(speed->timestamp), t0);
    EXPECT_EQ(speed->quality, OPC_QUALITY_GOOD);
    EXPECT_EQ(speed->newValue, 1);
    EXPECT_EQ(level->quality, 0x40);
    EXPECT_EQ(level->newValue, 1);

    comm.ResetNewFlags();
    ASSERT_TRUE(comm.ReadLeafs(text));
    EXPECT_EQ(speed->newValue, 0);
    EXPECT_EQ(level->newValue, 0);

    // Less than a millisecond later counts as the same time.
    server.SetValue(QStringLiteral("Plant.Pump.Speed"), OpcVariant::Real(VT_R8, 1500), t0 + 5000);
    ASSERT_TRUE(comm.ReadLeafs(text));
    EXPECT_EQ(speed->newValue, 0);
    EXPECT_EQ(speed->value, OpcVariant::Real(VT_R8, 1480));
    server.SetValue(QStringLiteral("Plant.Pump.Speed"), OpcVariant::Real(VT_R8, 1510), t0 + 20000);
    ASSERT_TRUE(comm.ReadLeafs(text));
    EXPECT_EQ(speed->newValue, 1);
    EXPECT_EQ(speed->value, OpcVariant::Real(VT_R8, 1510));
    EXPECT_EQ(level->newValue, 0);

    comm.ResetNewFlags();
    server.FreezeTimestamp(QStringLiteral("Plant.Level"));
    server.SetValue(QStringLiteral("Plant.Level"), OpcVariant::Int(VT_UI2, 8));
    ASSERT_TRUE(comm.ReadLeafs(text));
    EXPECT_EQ(level->newValue, 0);
    EXPECT_EQ(level->value, OpcVariant::Int(VT_UI2, 7));
    ExpectCallsFromOneOtherThread(server);
}

// Failed reads leave the leafs as they were; an item gone from the server is named and the
// others are still taken.
TEST(OpcDaWorker, FailedReadsAndGoneItemsKeepTheLeafs) {
    RegisteredServer server(kProgId);
    server.StopGenerators();
    FillPlant(server);
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(comm.AddLeafs({QStringLiteral("Top"), QStringLiteral("Plant.Level")}, text));
    ASSERT_TRUE(comm.ReadLeafs(text));
    DALeaf* top = nullptr;
    DALeaf* level = nullptr;
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Top"), top));
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Plant.Level"), level));

    server.FailNextRead(E_FAIL);
    server.SetValue(QStringLiteral("Top"), OpcVariant::Bool(false), GetUtcFileTimeTicks() + 10000000);
    comm.ResetNewFlags();
    EXPECT_FALSE(comm.ReadLeafs(text));
    EXPECT_EQ(text, QStringLiteral("Err reading leafs ? 80004005 | 0"));
    EXPECT_EQ(top->value, OpcVariant::Bool(true));
    EXPECT_EQ(top->newValue, 0);

    ASSERT_TRUE(server.RemoveItem(QStringLiteral("Plant.Level")));
    EXPECT_TRUE(comm.ReadLeafs(text));
    EXPECT_EQ(text, QStringLiteral("Leaf Plant.Level NOT OK\r\n"));
    EXPECT_EQ(top->value, OpcVariant::Bool(false));
    EXPECT_EQ(top->newValue, 1);
    EXPECT_EQ(level->value, OpcVariant::Int(VT_UI2, 7));
}

// A server numbering its item handles from 1, as many do, after an item it refused: the
// numberings of client and server handles overlap, and each leaf still gets its own value.
TEST(OpcDaWorker, EachLeafGetsItsOwnValueWhenTheHandleNumberingsOverlap) {
    RegisteredServer server(kProgId);
    server.StopGenerators();
    FillPlant(server);
    server.NumberItemHandlesFrom(1);
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(server.RemoveItem(QStringLiteral("Plant.Fan.Speed")));
    // Client handles 1 (refused), 2, 3 and 4; server handles 1, 2 and 3.
    ASSERT_TRUE(comm.AddLeafs({QStringLiteral("Plant.Fan.Speed"), QStringLiteral("Plant.Level"),
                               QStringLiteral("Plant.Pump.Speed"), QStringLiteral("Plant.Pump.Temp")},
                              text));
    ASSERT_EQ(comm.GetLeafCount(), 3);
    ASSERT_TRUE(comm.ReadLeafs(text));
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    const std::pair<const char*, OpcVariant> expected[] = {
        {"Plant.Level", OpcVariant::Int(VT_UI2, 7)},
        {"Plant.Pump.Speed", OpcVariant::Real(VT_R8, 1480)},
        {"Plant.Pump.Temp", OpcVariant::Real(VT_R4, 61.5)},
    };
    for (const auto& [id, value] : expected) {
        DALeaf* leaf = nullptr;
        ASSERT_TRUE(comm.GetLeaf(QString::fromLatin1(id), leaf));
        EXPECT_EQ(leaf->value, value) << id;
        EXPECT_EQ(leaf->newValue, 1) << id;
    }
}

// No command for an empty group; an unknown command answers and the worker goes on.
TEST(OpcDaWorker, EmptyGroupsAndUnknownCommandsRunNothingOnTheServer) {
    RegisteredServer server(kProgId);
    FillPlant(server);
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    text = QStringLiteral("before: ");
    EXPECT_FALSE(comm.ReadLeafs(text));
    EXPECT_EQ(text, QStringLiteral("before: group is empty !!!!"));
    EXPECT_EQ(server.ReadCount(), 0);

    const int callsBefore = int(server.GetCalls().size());
    EXPECT_FALSE(comm.Command(9, text));
    EXPECT_EQ(text, FormatString(QStringLiteral("Unknown command %d"), 9));
    EXPECT_EQ(int(server.GetCalls().size()), callsBefore);
    ASSERT_TRUE(comm.AddLeafs({QStringLiteral("Top")}, text));
    EXPECT_TRUE(comm.ReadLeafs(text));
    EXPECT_TRUE(text.isEmpty()); // each message is the last command's own
    EXPECT_EQ(server.ReadCount(), 1);
}

// With the log on, each add and read writes its debug lines; an item the server refuses is
// logged with its result and stays out of the group.
TEST(OpcDaWorker, TheDebugLinesOfAddsAndReads) {
    RegisteredServer server(kProgId);
    server.StopGenerators();
    FillPlant(server);
    TestComm comm;
    comm.logEnabled = true;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(
        server.RemoveItem(QStringLiteral("Plant.Fan.Speed"))); // known to the worker, gone on the server
    EXPECT_TRUE(comm.AddLeafs({QStringLiteral("Plant.Fan.Speed"), QStringLiteral("Top")}, text));
    EXPECT_FALSE(comm.IsLeafInGroup(QStringLiteral("Plant.Fan.Speed")));
    EXPECT_TRUE(comm.IsLeafAvailable(QStringLiteral("Plant.Fan.Speed")));
    DALeaf* top = nullptr;
    ASSERT_TRUE(comm.GetLeaf(QStringLiteral("Top"), top));
    ASSERT_TRUE(comm.ReadLeafs(text));
    const QStringList expected{
        FormatString(QStringLiteral("Add group: %s - err HR: %x"), QStringLiteral("Plant.Fan.Speed"),
                     S_FALSE),
        FormatString(QStringLiteral("Add group: %s - srvr: %x, client:%x"), QStringLiteral("Top"),
                     top->serverHandle, 2),
        FormatString(QStringLiteral("RQ;%x;"), top->serverHandle),
        FormatString(QStringLiteral("RE;c %x type:0;"), 2),
    };
    EXPECT_EQ(comm.Log(), expected);
    EXPECT_EQ(comm.Log()[0], QStringLiteral("Add group: Plant.Fan.Speed - err HR: 1"));
}

// A hung server blocks the caller of the read, and a second caller waits for the first;
// both go on once the server answers.
TEST(OpcDaWorker, AHungServerBlocksItsCallersUntilItAnswers) {
    RegisteredServer server(kProgId);
    FillPlant(server);
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(comm.AddLeafs({QStringLiteral("Top")}, text));
    server.HoldReads();
    auto first = std::async(std::launch::async, [&] {
        QString t;
        return comm.ReadLeafs(t);
    });
    for (int i = 0; i < 500 && server.HeldReads() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server.HeldReads(), 1);
    auto second = std::async(std::launch::async, [&] {
        QString t;
        return comm.ReadLeafs(t);
    });
    EXPECT_EQ(first.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(server.ReadCount(), 1);
    server.ReleaseReads();
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(server.ReadCount(), 2);
    ExpectCallsFromOneOtherThread(server);
}

// A worker whose thread cannot be made (no address space left for its stack) raises the
// system error; with room again one starts. Exit codes name the step that went wrong.
int MakeWorkerWithoutRoomForAThread() {
    const rlim_t inUse = testsupport::AddressSpaceInUse();
    if (inUse == 0)
        return 2;
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit tight = old;
    tight.rlim_cur = inUse + (2u << 20);
    if (setrlimit(RLIMIT_AS, &tight) != 0)
        return 3;
    int result = 4;
    try {
        TestComm comm;
    } catch (const std::system_error&) {
        result = 0;
    }
    setrlimit(RLIMIT_AS, &old);
    if (result != 0)
        return result;
    TestComm comm;
    return comm.IsConnected() ? 5 : 0;
}

TEST(OpcDaWorker, AWorkerThreadThatCannotBeMadeRaisesTheSystemError) {
    if (testsupport::SanitizerBuild)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(MakeWorkerWithoutRoomForAThread()), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// --- Leaf values, read from the server ---

struct ValueCase {
    const char* item;
    OpcVariant value;
    uint16_t quality;
    bool ok;
    double expected; // the out value; 99: left untouched
    QString text;
    QString formatted; // for the debug lines
};

TEST(OpcDaWorker, LeafValuesAsDoublesOverEveryType) {
    const ValueCase cases[] = {
        {"i2", OpcVariant::Int(VT_I2, -5), 192, true, -5, {}, QStringLiteral("-5")},
        {"bool true", OpcVariant::Bool(true), 192, true, -1, {}, QStringLiteral("-1")},
        {"bool false", OpcVariant::Bool(false), 192, true, 0, {}, QStringLiteral("0")},
        {"i4", OpcVariant::Int(VT_I4, -70000), 192, true, -70000, {}, QStringLiteral("-70000")},
        {"int", OpcVariant::Int(VT_INT, 123456), 192, true, 123456, {}, QStringLiteral("123456")},
        {"r4", OpcVariant::Real(VT_R4, 1.5), 192, true, 1.5, {}, QStringLiteral("1.5")},
        {"r8", OpcVariant::Real(VT_R8, 2.25e10), 192, true, 2.25e10, {}, QStringLiteral("2.25e+10")},
        {"i1", OpcVariant::Int(VT_I1, -3), 192, true, -3, {}, QStringLiteral("-3")},
        {"ui1", OpcVariant::Int(VT_UI1, 250), 192, true, 250, {}, QStringLiteral("250")},
        {"ui2", OpcVariant::Int(VT_UI2, 65000), 192, true, 65000, {}, QStringLiteral("65000")},
        {"ui4", OpcVariant::Int(VT_UI4, 4000000000ll), 192, true, 4000000000.0, {}, QStringLiteral("4e+09")},
        {"uint", OpcVariant::Int(VT_UINT, 7), 192, true, 7, {}, QStringLiteral("7")},
        {"i8", OpcVariant::Int(VT_I8, 5), 192, false, 0, QStringLiteral("Leaf i8 - unknown value type ?  20"),
         QStringLiteral("type:20")},
        {"text", OpcVariant::Text(QStringLiteral("5")), 192, false, 0,
         QStringLiteral("Leaf text - unknown value type ?  8"), QStringLiteral("type:8")},
        {"array", OpcVariant::Array(VT_R8, {1, 2}), 192, false, 0,
         QStringLiteral("Leaf array - unknown value type ?  8197"), QStringLiteral("type:8197")},
        {"bad", OpcVariant::Real(VT_R8, 5), 0, false, 99, QStringLiteral("Leaf bad - has bad quality - 0"),
         QStringLiteral("bad quality")},
        {"uncertain", OpcVariant::Real(VT_R8, 5), 0x40, false, 99,
         QStringLiteral("Leaf uncertain - has bad quality - 64"), QStringLiteral("bad quality")},
    };
    RegisteredServer server(kProgId);
    std::set<QString> ids;
    for (const ValueCase& c : cases) {
        server.SetItem(QString::fromLatin1(c.item), c.value, c.quality);
        ids.insert(QString::fromLatin1(c.item));
    }
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(comm.AddLeafs(ids, text));
    ASSERT_TRUE(comm.ReadLeafs(text));
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.item);
        DALeaf* leaf = nullptr;
        ASSERT_TRUE(comm.GetLeaf(QString::fromLatin1(c.item), leaf));
        double value = 99;
        QString reason = QStringLiteral("old reason");
        EXPECT_EQ(GetLeafDouble(leaf, value, reason), c.ok);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(reason, c.ok ? QStringLiteral("old reason") : c.text);
        float f = 99;
        EXPECT_EQ(GetLeafFloat(leaf, f, reason), c.ok);
        EXPECT_EQ(f, float(c.expected));
        EXPECT_EQ(FormatLeafValue(leaf), c.formatted);
    }
    double untouched = 7;
    QString reason;
    EXPECT_FALSE(GetLeafDouble(nullptr, untouched, reason));
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(reason, QStringLiteral("Leaf = NULL?"));
}

struct ArrayCase {
    const char* item;
    OpcVariant value;
    uint16_t quality;
    bool ok;
    std::vector<double> expected;
};

// Sample arrays of every element type, empty and null arrays, scalars and bad qualities; the
// sample step from element 6 of a float array, whatever its quality.
TEST(OpcDaWorker, LeafArraysAndSampleSteps) {
    const std::vector<double> mixed{-1, 0, 2, 3.5, 100, -7, 9};
    const ArrayCase cases[] = {
        {"i2", OpcVariant::Array(VT_I2, {-2, 0, 3}), 192, true, {-2, 0, 3}},
        {"i4", OpcVariant::Array(VT_I4, {-70000, 5}), 192, true, {-70000, 5}},
        {"r4", OpcVariant::Array(VT_R4, {0.5, -1.25}), 192, true, {0.5, -1.25}},
        {"r8", OpcVariant::Array(VT_R8, mixed), 192, true, mixed},
        {"bool", OpcVariant::Array(VT_BOOL, {1, 0, 1}), 192, true, {-1, 0, -1}},
        {"i1", OpcVariant::Array(VT_I1, {-128, 127}), 192, true, {-128, 127}},
        {"ui1", OpcVariant::Array(VT_UI1, {255, 0}), 192, true, {255, 0}},
        {"ui2", OpcVariant::Array(VT_UI2, {65535}), 192, true, {65535}},
        {"ui4", OpcVariant::Array(VT_UI4, {4294967295.0}), 192, true, {4294967295.0}},
        {"int", OpcVariant::Array(VT_INT, {-9, 9}), 192, true, {-9, 9}},
        {"uint", OpcVariant::Array(VT_UINT, {9}), 192, true, {9}},
        {"empty", OpcVariant::Array(VT_R4, {}), 192, true, {}},
        {"null", OpcVariant::NullArray(VT_R4), 192, false, {42}},
        {"i8", OpcVariant::Array(VT_I8, {1}), 192, false, {42}},
        {"scalar", OpcVariant::Real(VT_R8, 1), 192, false, {42}},
        {"bad", OpcVariant::Array(VT_R4, {1}), 0x18, false, {42}},
    };
    RegisteredServer server(kProgId);
    std::set<QString> ids;
    for (const ArrayCase& c : cases) {
        server.SetItem(QString::fromLatin1(c.item), c.value, c.quality);
        ids.insert(QString::fromLatin1(c.item));
    }
    server.SetItem(QStringLiteral("step10"), OpcVariant::Array(VT_R4, {0, 0, 0, 0, 0, 0, 10}));
    server.SetItem(QStringLiteral("step0"), OpcVariant::Array(VT_R8, {1, 1, 1, 1, 1, 1, 0, 5}), 0);
    server.SetItem(QStringLiteral("six"), OpcVariant::Array(VT_R8, {1, 1, 1, 1, 1, 1}));
    server.SetItem(QStringLiteral("ints"), OpcVariant::Array(VT_I4, {1, 1, 1, 1, 1, 1, 10}));
    for (const char* id : {"step10", "step0", "six", "ints"})
        ids.insert(QString::fromLatin1(id));
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(comm.AddLeafs(ids, text));
    ASSERT_TRUE(comm.ReadLeafs(text));
    auto leafOf = [&](const char* id) {
        DALeaf* leaf = nullptr;
        comm.GetLeaf(QString::fromLatin1(id), leaf);
        return leaf;
    };
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<double> values{42};
        ASSERT_NE(leafOf(c.item), nullptr);
        EXPECT_EQ(GetLeafArray(leafOf(c.item), values), c.ok);
        EXPECT_EQ(values, c.expected);
    }
    std::vector<double> values;
    EXPECT_FALSE(GetLeafArray(nullptr, values));

    struct StepCase {
        const char* item;
        bool ok;
        double step;
    } steps[] = {{"step10", true, 100},
                 {"step0", true, 0.001},
                 {"six", false, -1},
                 {"ints", false, -1},
                 {"r8", true, 1000.0 / 9}};
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.item);
        double step = -1;
        EXPECT_EQ(GetLeafSampleStep(leafOf(c.item), step), c.ok);
        EXPECT_DOUBLE_EQ(step, c.step);
    }
    double step = -1;
    EXPECT_FALSE(GetLeafSampleStep(nullptr, step));
}

// The speed from the Hz item, else from the rpm item; with neither the largest double.
TEST(OpcDaWorker, SpeedFromTheHzOrTheRpmLeaf) {
    RegisteredServer server(kProgId);
    server.SetItem(QStringLiteral("hz"), OpcVariant::Real(VT_R8, 24.5));
    server.SetItem(QStringLiteral("rpm"), OpcVariant::Int(VT_I4, 1500));
    TestComm comm;
    QString text;
    ASSERT_TRUE(comm.Connect(QStringLiteral("U"), QString(), kProgId, text));
    ASSERT_TRUE(comm.AddLeafs({QStringLiteral("hz"), QStringLiteral("rpm")}, text));
    ASSERT_TRUE(comm.ReadLeafs(text));
    DALeaf* hz = comm.AddLeafForName(QStringLiteral("hz"));
    DALeaf* rpm = comm.AddLeafForName(QStringLiteral("rpm"));
    double speed = 0;
    EXPECT_TRUE(GetLeafSpeedHz(hz, rpm, speed));
    EXPECT_EQ(speed, 24.5);
    EXPECT_TRUE(GetLeafSpeedHz(nullptr, rpm, speed));
    EXPECT_EQ(speed, 25);
    EXPECT_FALSE(GetLeafSpeedHz(nullptr, nullptr, speed));
    EXPECT_EQ(speed, DBL_MAX);
}

} // namespace
