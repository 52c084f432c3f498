// The tree build of an Ostrel rack system against the server script: the walk over racks and
// slots with its progress texts, percentages and counted pauses, the card dispatch, the branches
// in the reopened file, a second build, a build beside a reconnecting thread and the stores
// that a trigger of the file refuses.
#include "online/opcua/OstrelTestSupport.h"

#include "core/I_InfoWnd.h"
#include "database/OnlineStruct.h"
#include "model/tree/MeasValue.h"
#include "model/tree/ITreeWindowSink.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <thread>

using namespace ostreltest;

namespace {

// Titles, texts, percentages and pauses in the order they came: "T:", "I:", "V:", "P:".
class ProgressLog : public I_InfoWnd {
public:
    int SetTitle(const QString& title) override { return Add("T:" + title); }
    int SetInfoText(const QString& text) override { return Add("I:" + text); }
    int SetInfoValue(double percent) override { return Add("V:" + QString::number(percent)); }
    int Add(const QString& event) {
        std::lock_guard lock(m_Lock);
        events << event;
        return 0;
    }
    std::mutex m_Lock;
    QStringList events;
};

class RecordingWindow : public ITreeWindowSink {
public:
    void AddItemAndRedraw(I_DB_TreeItem* item) override { redrawn.push_back(item); }
    void AddItemTree(I_DB_TreeItem* item) override { added << item->GetName(); }
    void ExpandItem(I_DB_TreeItem* item) override { expanded.push_back(item); }
    void Repaint() override { ++repaints; }
    QStringList added;
    std::vector<I_DB_TreeItem*> expanded, redrawn;
    int repaints = 0;
};

// Rack1 with a card of every kind and the slots that the walk passes over; no Rack2; Rack3
// with only Slot03; Slot15 and Rack4, which the walk never looks at.
OstrelSpace RackSystem() {
    OstrelSpace s;
    const QString r1 = s.Rack(1);
    s.Card(r1, 1, 64, QString("CC"));
    QString slot = s.Card(r1, 2, 66, QString("UM-A"), 0, -1);
    s.Channel(slot, Ch("Channel1", 1, QString("P1"), 1));
    s.Channel(slot, Ch("Channel2", 1, QString("P2"), 1));
    slot = s.Card(r1, 3, 66, QString("UM-B"), 1, 7);
    s.Channel(slot, Ch("Channel1", 7, QString("Brg"), 0));
    s.Channel(slot, Ch("Channel2", 7));
    s.Card(r1, 4, 66, QString("UM-C"), 50, 1);
    slot = s.Card(r1, 5, 67, QString(""));
    s.Channel(slot, Ch("Channel1A", 1, QString("T1")));
    s.Slot(r1, 6);
    s.Folder(s.Slot(r1, 7), "General");
    s.Card(r1, 8, 99, QString("X"));
    slot = s.Card(r1, 9, 66, QString("SPD"), 100);
    s.Channel(slot, Ch("Channel1", 1));
    slot = s.Card(r1, 10, 66, QString("XY"), 101);
    s.Channel(slot, Ch("Channel1", 1));
    s.Channel(slot, Ch("Channel2", 1));
    s.Channel(slot, Ch("ChannelCombined", 2));
    slot = s.Card(r1, 11, 66, QString("DC"), 102);
    s.Channel(slot, Ch("Channel1", 1));
    s.Channel(slot, Ch("Channel2", 1));
    s.Channel(slot, Ch("ChannelCombined", 0));
    s.Card(r1, 15, 67, QString("never"));
    const QString r3 = s.Rack(3);
    slot = s.Card(r3, 3, 67, std::nullopt);
    s.Channel(slot, Ch("Channel4B", 3));
    const QString r4 = s.Rack(4);
    s.Card(r4, 1, 67, QString("never"));
    return s;
}

// What the walk of RackSystem makes below each rack, from the file.
const QStringList kRack1 = {
    "UM-A:1",
    "UM-A/Centerline:4",
    "UM-A/P1_DC:3",
    "UM-A/P2_DC:3",
    "UM-A/FO:4",
    "UM-A/Orbit:4",
    "UM-B:1",
    "UM-B/Brg:3",
    "UM-B/Brg_DC:3",
    "UM-B/Channel2_DC:3",
    "UM-B/Orbit:4",
    "Slot05:1",
    "Slot05/Channel1A:3",
    "SPD:3",
    "XY:4",
    "XY/Channel1_DC:3",
    "XY/Channel2_DC:3",
    "DC:4",
    "DC/Channel1_DC:3",
    "DC/Channel2_DC:3",
};
const QStringList kRack3 = {"Slot03:1", "Slot03/Channel4B:3"};

// The progress of one slot that is not there.
QStringList Missing(int slot) {
    const QString name = QString("Slot%1").arg(slot, 2, 10, QChar('0'));
    return {"T:" + name, "V:" + QString::number(slot * 100 / 15), "I:" + name + " was not found...", "P:300"};
}
QStringList SlotStart(int slot) {
    return {"T:" + QString("Slot%1").arg(slot, 2, 10, QChar('0')), "V:" + QString::number(slot * 100 / 15)};
}

QStringList ExpectedProgress(const QString& rack1, const QString& rack3) {
    QStringList e{"T:Connecting...", "T:Rack1", "I:Creating tree item " + rack1, "P:100"};
    e << SlotStart(1) << "I:Card type CC"
      << "P:500";
    e << SlotStart(2) << "I:Card type UM"
      << "P:100"
      << "I:Card name UM-A"
      << "P:100"
      << "I:UM-A - p1 0"
      << "P:100"
      << "I:UM-A - p2 -1"
      << "P:100";
    e << SlotStart(3) << "I:Card type UM"
      << "P:100"
      << "I:Card name UM-B"
      << "P:100"
      << "I:UM-B - p1 1"
      << "P:100"
      << "I:UM-B - p2 7"
      << "P:100"
      << "I:Unknown ProfileId2 7"
      << "P:1000";
    e << SlotStart(4) << "I:Card type UM"
      << "P:100"
      << "I:Card name UM-C"
      << "P:100";
    e << SlotStart(5) << "I:Card type TP"
      << "P:1000"
      << "I:Card name Slot05"
      << "P:100";
    for (const char* ch : {"Channel1A", "Channel1B", "Channel2A", "Channel2B", "Channel3A", "Channel3B",
                           "Channel4A", "Channel4B"})
        e << QString("I:Slot05 - %1").arg(ch) << "P:100";
    e << SlotStart(6) << "I:Item general was not found"
      << "P:3000";
    e << SlotStart(7) << "I:Item cardTypeId was not found"
      << "P:3000";
    e << SlotStart(8) << "I:Unknown cardTypeId - 99"
      << "P:3000";
    e << SlotStart(9) << "I:Card type UM"
      << "P:100"
      << "I:Card name SPD"
      << "P:100"
      << "I:p1 100"
      << "P:100";
    e << SlotStart(10) << "I:Card type UM"
      << "P:100"
      << "I:Card name XY"
      << "P:100"
      << "I:p1 101"
      << "P:100";
    e << SlotStart(11) << "I:Card type UM"
      << "P:100"
      << "I:Card name DC"
      << "P:100"
      << "I:p1 102"
      << "P:100";
    for (int slot = 12; slot <= 14; ++slot)
        e << Missing(slot);
    e << "T:Rack2"
      << "I:Rack2 not found!!!"
      << "P:2000";
    e << "T:Rack3"
      << "I:Creating tree item " + rack3 << "P:100";
    e << Missing(1) << Missing(2);
    e << SlotStart(3) << "I:Card type TP"
      << "P:1000"
      << "I:Card name Slot03"
      << "P:100";
    for (const char* ch : {"Channel1A", "Channel1B", "Channel2A", "Channel2B", "Channel3A", "Channel3B",
                           "Channel4A", "Channel4B"})
        e << QString("I:Slot03 - %1").arg(ch) << "P:100";
    for (int slot = 4; slot <= 14; ++slot)
        e << Missing(slot);
    return e;
}

class OstrelTree : public OstrelTest {
protected:
    // The rack branches under the root in the file: "name" in sort order.
    QStringList Racks() const {
        return Tool("SELECT Name FROM Tbl_Tree WHERE Parent = " + QString::number(m_Root->GetId()) +
                    " AND Name LIKE 'Rack_%' ORDER BY SortId, ID;")
            .split('\n', Qt::SkipEmptyParts);
    }
    // The same as "ID|name".
    QStringList RackRows() const {
        return Tool("SELECT ID || '|' || Name FROM Tbl_Tree WHERE Parent = " +
                    QString::number(m_Root->GetId()) + " AND Name LIKE 'Rack_%' ORDER BY SortId, ID;")
            .split('\n', Qt::SkipEmptyParts);
    }
    // The pause function's calls go into the progress log, in their place.
    void LogPausesInto(ProgressLog& log) {
        SetOstrelPauseFunction([&log](int ms) { log.Add("P:" + QString::number(ms)); });
    }
};

const QRegularExpression kRackName("^Rack_([13])_(\\d{8})-(\\d{6})$");

} // namespace

TEST_F(OstrelTree, WalkDispatchAndProgress) {
    Serve(RackSystem());
    COPCUA_Unit* unit = MakeUnit();
    ProgressLog log;
    LogPausesInto(log);
    RecordingWindow window;
    EXPECT_EQ(unit->CreateOstrelTree(m_Root, &log, &window), 1);

    const QStringList racks = Racks();
    ASSERT_EQ(racks.size(), 2);
    EXPECT_TRUE(kRackName.match(racks[0]).hasMatch()) << racks[0].toStdString();
    EXPECT_TRUE(racks[0].startsWith("Rack_1_") && racks[1].startsWith("Rack_3_"));
    EXPECT_EQ(log.events, ExpectedProgress(racks[0], racks[1]));
    // Every branch shown, the database root expanded after each rack, no cell shown.
    EXPECT_EQ(window.added.size(), qsizetype(2 + kRack1.size() + kRack3.size()));
    EXPECT_EQ(window.added.front(), racks[0]);
    ASSERT_EQ(window.expanded.size(), 2u);
    EXPECT_EQ(window.expanded[0], m_Db->GetTreeRoot());
    EXPECT_EQ(window.repaints, 2);

    const QString guid = unit->GetGuid();
    m_Unit.reset();
    Reopen();
    const int32_t rack1 = BranchId(racks[0], m_Root->GetId());
    const int32_t rack3 = BranchId(racks[1], m_Root->GetId());
    EXPECT_EQ(Tool(QString("SELECT Type FROM Tbl_Tree WHERE ID IN (%1, %2);").arg(rack1).arg(rack3)), "2\n2");
    EXPECT_EQ(BranchesBelow(rack1), kRack1);
    EXPECT_EQ(BranchesBelow(rack3), kRack3);
    EXPECT_EQ(CellsOf(BranchId("FO", BranchId("UM-A", rack1))).size(), 13);
    EXPECT_EQ(CellsOf(BranchId("XY", rack1)),
              QStringList({"Disp 0P Ch1:1", "Disp 0P Ch2:1", "Disp Ch1:9", "Disp Ch2:9", "Disp RMS:5",
                           "Disp Orbit:12", "Speed_Combined:6", "Centerline:17"}));
    EXPECT_EQ(CellsOf(BranchId("Channel4B", BranchId("Slot03", rack3))),
              QStringList({"Channel4B-Current:4"}));

    // Points carry the unit, the other branches not; every cell has its default regulator.
    std::vector<I_DB_TreeItem*> items;
    m_Db->FindTreeItem(rack1)->CollectSubtree(items);
    int points = 0, cells = 0;
    for (I_DB_TreeItem* item : items) {
        if (auto* branch = dynamic_cast<CBranch*>(item)) {
            EXPECT_EQ(branch->GetOnlineInstrumentGuid(), branch->IsMeasPoint() ? guid : QString())
                << branch->GetName().toStdString();
            points += branch->IsMeasPoint();
        } else if (auto* cell = dynamic_cast<CDataCell*>(item)) {
            ASSERT_NE(cell->GetParams(), nullptr);
            EXPECT_NE(cell->GetParams()->Regulator, nullptr) << cell->GetName().toStdString();
            ++cells;
        }
    }
    EXPECT_EQ(points, 17);
    EXPECT_GT(cells, 40);
}

TEST_F(OstrelTree, SilentWithoutProgressWindowAndTwoBuildsTwoRacks) {
    Serve(RackSystem());
    COPCUA_Unit* unit = MakeUnit();
    EXPECT_EQ(unit->CreateOstrelTree(m_Root, nullptr, nullptr), 1);
    // The stamps are seconds: the second build comes in a later one.
    const QStringList first = Racks();
    ASSERT_EQ(first.size(), 2);
    while (QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") == first.back().mid(7))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(unit->CreateOstrelTree(m_Root, nullptr, nullptr), 1);
    EXPECT_TRUE(m_Pauses.isEmpty()) << "no pauses without a progress window";

    m_Unit.reset();
    Reopen();
    const QStringList racks = Racks();
    ASSERT_EQ(racks.size(), 4);
    QSet<QString> names(racks.begin(), racks.end());
    EXPECT_EQ(names.size(), 4) << "told apart by their time stamps";
    for (const QString& rack : racks) {
        const QStringList want = rack.startsWith("Rack_1_") ? kRack1 : kRack3;
        EXPECT_EQ(BranchesBelow(BranchId(rack, m_Root->GetId())), want) << rack.toStdString();
    }
}

TEST_F(OstrelTree, NoRacksAndNoServer) {
    OstrelSpace empty;
    empty.Folder({}, "Rack01");
    Serve(empty);
    COPCUA_Unit* unit = MakeUnit();
    ProgressLog log;
    LogPausesInto(log);
    EXPECT_EQ(unit->CreateOstrelTree(m_Root, &log, nullptr), 1);
    EXPECT_EQ(log.events,
              QStringList({"T:Connecting...", "T:Rack1", "I:Rack1 not found!!!", "P:2000", "T:Rack2",
                           "I:Rack2 not found!!!", "P:2000", "T:Rack3", "I:Rack3 not found!!!", "P:2000"}));
    EXPECT_TRUE(Racks().isEmpty());

    // Nothing listens on the port any more.
    m_Server.reset();
    log.events.clear();
    EXPECT_EQ(unit->CreateOstrelTree(m_Root, &log, nullptr), 0);
    EXPECT_EQ(log.events, QStringList({"T:Connecting...", "I:Can't connect", "P:3000"}));
    EXPECT_TRUE(Racks().isEmpty());
}

TEST_F(OstrelTree, RefusedStoresLeaveNoRowlessItemsAndNoHalfSets) {
    OstrelSpace s;
    const QString rack1 = s.Rack(1);
    QString slot = s.Card(rack1, 1, 66, QString("UM-A"), 0, -1);
    s.Channel(slot, Ch("Channel1", 1, QString("P1"), 1));
    s.Channel(slot, Ch("Channel2", 1, QString("P2"), 1));
    // A card the file refuses: nothing below it, the walk goes on with the next slot.
    slot = s.Card(rack1, 2, 66, QString("UM-X"), 1, 1);
    s.Channel(slot, Ch("Channel1", 7));
    s.Channel(slot, Ch("Channel2", 7));
    slot = s.Card(rack1, 3, 67, QString("TP"));
    s.Channel(slot, Ch("Channel1A", 1));
    Serve(s);
    // The file refuses a cell, a member of the order set, the "Orbit" branch, a DC point and a
    // card.
    ASSERT_TRUE(Tool("CREATE TRIGGER refuse_cell BEFORE INSERT ON Tbl_Cell WHEN NEW.Name IN ('Centerline', "
                     "'Displ_AP_C1') BEGIN SELECT RAISE(ABORT, 'refused'); END; "
                     "CREATE TRIGGER refuse_branch BEFORE INSERT ON Tbl_Tree WHEN NEW.Name IN ('Orbit', "
                     "'P2_DC', 'UM-X') "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END; SELECT 'ok';") == "ok");
    COPCUA_Unit* unit = MakeUnit();
    EXPECT_EQ(unit->CreateOstrelTree(m_Root, nullptr, nullptr), 1);

    // In memory: every item below the rack has its row.
    const QStringList racks = Racks();
    ASSERT_EQ(racks.size(), 1);
    const int32_t rack = BranchId(racks[0], m_Root->GetId());
    std::vector<I_DB_TreeItem*> items;
    m_Db->FindTreeItem(rack)->CollectSubtree(items);
    for (I_DB_TreeItem* item : items) {
        const char* table = dynamic_cast<CDataCell*>(item) ? "Tbl_Cell" : "Tbl_Tree";
        EXPECT_EQ(Tool(QString("SELECT count(*) FROM %1 WHERE ID = %2;").arg(table).arg(item->GetId())), "1")
            << item->GetName().toStdString();
        EXPECT_NE(item->GetName(), "Orbit");
        if (dynamic_cast<CDataCell*>(item)) {
            EXPECT_NE(item->GetName(), "Centerline");
        }
    }
    m_Unit.reset();
    Reopen();
    EXPECT_EQ(BranchesBelow(rack), QStringList({"UM-A:1", "UM-A/Centerline:4", "UM-A/P1_DC:3", "UM-A/FO:4",
                                                "TP:1", "TP/Channel1A:3"}));
    EXPECT_EQ(
        Tool(
            "SELECT (SELECT count(*) FROM Tbl_Cell WHERE Name LIKE 'Vel_%') + (SELECT count(*) FROM Tbl_Tree "
            "WHERE Name = 'Channel1_DC');"),
        "0")
        << "nothing of the refused card";
    const int32_t card = BranchId("UM-A", rack);
    EXPECT_TRUE(CellsOf(BranchId("Centerline", card)).isEmpty());
    EXPECT_TRUE(CellsOf(BranchId("FO", card)).isEmpty()) << "the stored part of the set went again";
    EXPECT_EQ(CellsOf(BranchId("P1_DC", card)), QStringList({"P1_DC:4"}));
    EXPECT_EQ(Tool("SELECT count(*) FROM Tbl_Cell WHERE Name LIKE 'Displ_%';"), "0");
}

TEST_F(OstrelTree, BuildBesideAReconnectingThread) {
    Serve(RackSystem());
    COPCUA_Unit* unit = MakeUnit();
    ASSERT_TRUE(unit->Connect());
    std::atomic<bool> done{false};
    std::atomic<int> reconnects{0};
    // As a reconnecting current-values loop would.
    std::thread other([&] {
        while (!done.load()) {
            if (unit->Connect())
                reconnects.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int result = 0;
    for (int build = 0; build < 2; ++build)
        result += unit->CreateOstrelTree(m_Root, nullptr, nullptr);
    done.store(true);
    other.join();
    EXPECT_EQ(result, 2);
    EXPECT_GT(reconnects.load(), 0);

    m_Unit.reset();
    Reopen();
    const QStringList racks = RackRows();
    ASSERT_EQ(racks.size(), 4);
    for (const QString& rack : racks) {
        const QStringList want = rack.contains("|Rack_1_") ? kRack1 : kRack3;
        EXPECT_EQ(BranchesBelow(rack.section('|', 0, 0).toInt()), want) << rack.toStdString();
    }
}

TEST_F(OstrelTree, AHalfSetRolledBackBesideTheUnitsLiveLoopEnds) {
    // The file's own unit with its live-values loop running, as the live views start it.
    OstrelSpace s;
    QString slot = s.Card(s.Rack(1), 1, 66, QString("UM-A"), 0, -1);
    s.Channel(slot, Ch("Channel1", 1, QString("P1"), 1));
    s.Channel(slot, Ch("Channel2", 1, QString("P2"), 1));
    Serve(s);
    MakeUnit(); // its settings file
    m_Unit.reset();
    OnlineStruct d;
    d.GUID = QStringLiteral("0A1B2C3D-0000-0000-0000-0000000000B7");
    d.Name = QStringLiteral("ostrel");
    d.NetId = QString::fromUtf8(m_Server->Url());
    d.Type = 2;
    d.Enable = 1;
    d.CurrentValuesAvailable = 1;
    QString text = d.ToText();
    text.replace('\'', "''");
    // A member of the filtered orbit's order set is refused: the stored part of the set goes again.
    ASSERT_EQ(Tool("INSERT INTO Tbl_OnlineUnits(Params) VALUES('" + text +
                   "'); CREATE TRIGGER refuse_cell BEFORE INSERT ON Tbl_Cell WHEN NEW.Name = 'Displ_AP_C1' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END; SELECT 'ok';"),
              "ok");
    Reopen();
    m_Db->ResetLiveBuffersOnce();
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    auto* unit = dynamic_cast<COPCUA_Unit*>(m_Db->FindOnlineUnit(d.GUID));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(m_Server->WaitFor("sessionActivated", 15000)) << "the live loop connects";

    // Deleting the stored part stops the units' live loops, this one's too, which wants the
    // locks that the walk holds to reconnect or to disconnect at its end.
    std::atomic<int> result{-1};
    std::thread build([&] { result.store(unit->CreateOstrelTree(m_Root, nullptr, nullptr)); });
    if (!uaunit::WaitUntil(60000, [&] { return result.load() >= 0; })) {
        ADD_FAILURE() << "the build and the unit's live loop wait for each other";
        std::fflush(nullptr);
        std::_Exit(1); // neither thread can be joined
    }
    build.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(m_Db->AreUnitsStarted()) << "the delete stopped the live loops";

    Reopen();
    const QStringList racks = Racks();
    ASSERT_EQ(racks.size(), 1);
    const int32_t card = BranchId("UM-A", BranchId(racks[0], m_Root->GetId()));
    EXPECT_TRUE(CellsOf(BranchId("FO", card)).isEmpty()) << "the stored part of the set went again";
    EXPECT_EQ(Tool("SELECT count(*) FROM Tbl_Cell WHERE Name LIKE 'Displ_AP%';"), "0");
    EXPECT_EQ(CellsOf(BranchId("Orbit", card)), QStringList({"Displ_Orbit:12"}));
    EXPECT_EQ(CellsOf(BranchId("P1_DC", card)), QStringList({"P1_DC:4"}));
}

TEST_F(OstrelTree, BuildAfterATestCollectionStopsIt) {
    Serve(RackSystem());
    COPCUA_Unit* unit = MakeUnit();
    // The units dialog's test collection runs until it is asked to stop.
    ASSERT_TRUE(unit->StartCollectionThread());
    auto build =
        std::async(std::launch::async, [&] { return unit->CreateOstrelTree(m_Root, nullptr, nullptr); });
    ASSERT_EQ(build.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the build hangs";
    EXPECT_EQ(build.get(), 1);
    EXPECT_FALSE(unit->IsCollectionThreadRunning());
    EXPECT_EQ(unit->StopFlag().load(), 0u) << "a later collection must run";
    EXPECT_EQ(Racks().size(), 2);
    ASSERT_TRUE(unit->StartCollectionThread());
    unit->StopCollectionThread();
}

TEST_F(OstrelTree, TheUnitCollectsFromTheTreeItBuilt) {
    OstrelSpace s;
    const QString rack = s.Rack(1);
    QString slot = s.Card(rack, 1, 66, QString("XY"), 101);
    s.Channel(slot, Ch("Channel1", 1));
    s.Channel(slot, Ch("Channel2", 1));
    s.Channel(slot, Ch("ChannelCombined", 2, QString("Shaft speed")));
    slot = s.Card(rack, 2, 66, QString("UM"), 1, 2);
    s.Channel(slot, Ch("Channel1", 7, QString("Bearing"), 1));
    s.Channel(slot, Ch("Channel2", 16, QString("Gap")));
    slot = s.Card(rack, 3, 67, QString("TP"));
    s.Channel(slot, Ch("Channel1A", 2, QString("T1")));
    Serve(s);
    COPCUA_Unit* unit = MakeUnit();
    ASSERT_EQ(unit->CreateOstrelTree(m_Root, nullptr, nullptr), 1);

    std::vector<CDataCell*> built;
    m_Root->CollectCells(built);
    ASSERT_GT(built.size(), 20u);
    m_Sink.Clear();
    ASSERT_TRUE(unit->Connect());
    const QStringList messages = m_Sink.Messages();
    EXPECT_TRUE(messages.contains(QString("ostrel - Meas count : %1").arg(built.size())))
        << messages.join("\n").toStdString();
    // Every cell finds the variables its lines name and has its reader.
    EXPECT_TRUE(messages.filter("is not available").isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages.filter("not implemented").isEmpty()) << messages.join("\n").toStdString();

    m_Server->ClearEvents();
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(m_Server->WaitForCount("read", 3, 15000));
    const std::map<int32_t, int> queued = uaunit::StopCollectingBetweenDecodes(*unit);
    EXPECT_EQ(queued.size(), built.size());
    EXPECT_TRUE(unit->SaveData(nullptr, nullptr));
    m_Unit.reset();
    Reopen();
    // Every reading queued reached the file: the values through the program's reader, the
    // records one row each.
    for (const auto& [id, n] : queued) {
        CDataCell* cell = m_Db->FindCell(id);
        ASSERT_NE(cell, nullptr) << id;
        std::vector<MeasValue> values;
        if (cell->IsStatic()) {
            EXPECT_TRUE(m_Db->ReadAllStatValues(cell, values));
        }
        const int records =
            Tool(QString("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(id)).toInt();
        EXPECT_EQ(int(values.size()) + records, n) << cell->GetName().toStdString();
    }
    // The single values of the static cells through the program's reader: 1.5 is "Value", 2.5
    // "Value0P", -8.25 "VoltageDC", 25 Hz "RotationFrequency", 1500 RPM "RotationSpeed". Their
    // default regulator keeps the first reading of a value that does not change, and no other
    // in the six hours of its save interval.
    std::vector<CDataCell*> cells;
    m_Db->GetTreeRoot()->CollectCells(cells);
    const std::vector<std::pair<const char*, double>> want = {
        {"Disp 0P Ch1", 2.5},   {"Disp 0P Ch2", 2.5},  {"Disp RMS", 1.5},   {"Shaft speed", 1500.0},
        {"Channel1_DC", -8.25}, {"Bearing_DC", -8.25}, {"Vel_RMS", 1.5},    {"Bearing Speed", 25.0},
        {"Distance", 1.5},      {"Gap Speed", 25.0},   {"T1-Voltage", 1.5},
    };
    for (const auto& [name, value] : want) {
        SCOPED_TRACE(name);
        auto it =
            std::find_if(cells.begin(), cells.end(), [&](CDataCell* c) { return c->GetName() == name; });
        ASSERT_NE(it, cells.end());
        std::vector<MeasValue> values;
        ASSERT_TRUE((*it)->SelectStaticValues(values, 5, 100, 0));
        ASSERT_EQ(values.size(), 1u);
        EXPECT_DOUBLE_EQ(values.front().value1, value);
        EXPECT_EQ(int(values.front().instrType), 9);
    }
    EXPECT_GE(Tool("SELECT count(DISTINCT CellId) FROM Tbl_Cell_Stats;").toInt(), int(want.size()));
    // The order components served as Peak and Phase: a record of the order cell and a value of
    // each component cell, the first reading of each.
    EXPECT_EQ(Tool("SELECT count(*) FROM Tbl_Cell_Dyns d JOIN Tbl_Cell c ON c.ID = d.CellId WHERE c.Name = "
                   "'Vel_Order';"),
              "1");
    EXPECT_EQ(Tool("SELECT count(DISTINCT s.CellId) FROM Tbl_Cell_Stats s JOIN Tbl_Cell c ON c.ID = s.CellId "
                   "WHERE c.Name LIKE 'Vel_AP__';"),
              "5");
}
