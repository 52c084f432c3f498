// A CTC unit of a real file collecting from the CTC system of the tests on
// loopback: what the system receives in which order, the settings writes, the
// cells of a tree build bound and fed, a dropped connection, and the immediate
// readings with and without a running collection, the values stored by the
// framework's save and read back with the sqlite3 tool after reopening.
#include "database/EvaluationFileSupport.h"
#include "online/ReconnectSupport.h"
#include "online/wireless/CtcPeer.h"
#include "online/wireless/CtcUnitSupport.h"

#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/wireless/CtcUnit.h"
#include "online/wireless/WirelessTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace wirelesstest;

namespace {

const QString kCtcUnitCollectionGuid = QStringLiteral("c7c00000-0000-4000-8000-0000000000c1");

CtcSystemSensor SystemSensor(uint32_t serial, const char* part, int gMode = 16, int connected = 1,
                             bool coupling = false) {
    CtcSystemSensor s;
    s.partNum = part;
    s.serial = serial;
    s.coupling = coupling;
    s.readRate = 1;
    s.gMode = gMode;
    s.freqMode = 25600;
    s.samples = 12800;
    s.connected = connected;
    return s;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The serials of the messages of a type, in the order the system received them.
std::vector<uint32_t> SerialsOf(const std::vector<CtcReceived>& received, const std::string& type) {
    std::vector<uint32_t> serials;
    for (const CtcReceived& r : received)
        if (r.type == type)
            serials.push_back(r.data.isObject() && r.data["Serial"].isUInt() ? r.data["Serial"].asUInt() : 0);
    return serials;
}

class CtcUnitCollectionTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        SetRunningInCollector(true);
    }
    void TearDown() override {
        if (m_Unit)
            m_Unit->StopCollectionThread();
        m_Unit = nullptr;
        SetRunningInCollector(false);
        dbtest::EvaluationFileTest::TearDown();
    }
    CCTC_Unit* AddUnit(std::initializer_list<CTCSensor*> sensors,
                       const QString& guid = kCtcUnitCollectionGuid, bool traffic = false) {
        CTCTypeParams params;
        params.LogComm = traffic ? 1 : 0;
        params.Login = QStringLiteral("user@example.com");
        params.Password = QStringLiteral("secret");
        for (CTCSensor* s : sensors)
            params.Sensors.Add(s);
        COnlineUnitList* list = m_Db->GetOnlineUnitManager();
        EXPECT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("CTC"), OnlineUnitType::Ctc,
                                          m_System.AddressText(), 1, 0, QString(), 0, params.ToText()));
        m_Unit = dynamic_cast<CCTC_Unit*>(list->FindUnit(guid));
        EXPECT_NE(m_Unit, nullptr);
        return m_Unit;
    }
    // Every bound cell has queued a reading.
    bool AllCellsQueued() {
        std::lock_guard lock(m_Unit->UnitLock);
        if (m_Unit->Cells.empty())
            return false;
        for (ODQ_Cell* cell : m_Unit->Cells)
            if (cell->GetQueueLength() == 0)
                return false;
        return true;
    }
    QString Count(const char* table, int32_t cellId) const {
        return Tool(QStringLiteral("SELECT count(*) FROM %1 WHERE CellId = %2;")
                        .arg(QLatin1String(table))
                        .arg(cellId));
    }
    // "POST_UNSUB_CHANGES" sent whole, as the traffic log shows it.
    int UnsubscriptionsSent() const {
        int sent = 0;
        for (const QString& line : m_Sink.Messages())
            if (line.startsWith(QStringLiteral("CTC - S: 0 - ")) &&
                line.contains(QStringLiteral("POST_UNSUB_CHANGES")))
                ++sent;
        return sent;
    }
    std::vector<CDataCell*> CellsBelow(CBranch* point) const {
        std::vector<CDataCell*> cells;
        point->CollectCells(cells);
        return cells;
    }

    TestCtcSystem m_System;
    CCTC_Unit* m_Unit = nullptr; // owned by the database's unit list
};

// Login, "GET_DYN" and the subscription, then per reported serial in ascending
// order: a request for a due reading when the settings match (a difference in
// coupling alone counts as a match), a settings write when they differ and the
// request after its confirmation; nothing for a sensor that is not connected,
// not configured or not reported. Only the skip-old-data flag makes the
// readings due at the start.
TEST_F(CtcUnitCollectionTest, TheSystemReceivesTheSequenceOfACollectionStart) {
    struct Case {
        bool skipOldData;
        std::vector<uint32_t> readings;
    };
    int run = 0;
    for (const Case& c : {Case{true, {10, 30, 20}}, Case{false, {}}}) {
        SCOPED_TRACE(c.skipOldData);
        m_Sink.Clear();
        m_System.ClearReceived();
        m_System.SetSensors({SystemSensor(50, "WS300"), SystemSensor(10, "WS300"),
                             SystemSensor(20, "WS300", 16), SystemSensor(30, "WS200", 16, 1, true),
                             SystemSensor(40, "WS300", 16, 0)});
        CCTC_Unit* unit = AddUnit({MakeCtcSensor(30, "WS200"), MakeCtcSensor(20, "WS300", 25600, 12800, 8),
                                   MakeCtcSensor(10, "WS300"), MakeCtcSensor(40, "WS300", 25600, 12800, 4),
                                   MakeCtcSensor(60, "WS300")},
                                  kCtcUnitCollectionGuid + QString::number(++run));
        ASSERT_NE(unit, nullptr);
        unit->SkipOldDataFlag.store(c.skipOldData ? 1 : 0);
        ASSERT_TRUE(unit->StartCollectionThread());
        ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
        ASSERT_TRUE(m_System.WaitForReceived("POST_DYN_WRITE_UPDATE", 1, 5000));
        if (!c.readings.empty()) {
            ASSERT_TRUE(m_System.WaitForReceived("TAKE_DYN_READING", c.readings.size(), 5000));
        }
        // A sensor that the system reported as not connected stays so for the unit.
        Json::Value connected(Json::objectValue);
        connected["AccessPoint"] = 1;
        connected["Serial"] = 40;
        connected["Connected"] = 1;
        m_System.SendText(TestCtcSystem::Message("NOT_DYN_CONN", connected));
        ASSERT_TRUE(WaitUntil(
            [&] {
                return m_Sink.Messages().contains(
                    QStringLiteral("CTC - NOT_DYN_CONN ap:1 sensor:40 connected:1"));
            },
            5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // nothing more comes
        unit->StopCollectionThread();
        EXPECT_EQ(unit->SkipOldDataFlag.load(), 0);

        const std::vector<CtcReceived> received = m_System.Received();
        ASSERT_GE(received.size(), 4u);
        EXPECT_EQ(received[0].type, "POST_LOGIN");
        EXPECT_EQ(received[1].type, "GET_DYN");
        EXPECT_EQ(received[2].type, "POST_SUB_CHANGES");
        EXPECT_EQ(received[2].sessionId, m_System.SessionId());
        EXPECT_EQ(SerialsOf(received, "TAKE_DYN_READING"), c.readings);
        EXPECT_EQ(SerialsOf(received, "POST_DYN_WRITE_UPDATE"), std::vector<uint32_t>{20});
        const std::vector<CtcReceived> writes = m_System.ReceivedOfType("POST_DYN_WRITE_UPDATE");
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].data["GMode"].asString(), "+/- 8g");
        if (c.skipOldData) {
            // 10 and 30 before the write's confirmation, 20 after it.
            size_t write = 0, take20 = 0;
            for (size_t i = 0; i < received.size(); ++i) {
                if (received[i].type == "POST_DYN_WRITE_UPDATE")
                    write = i;
                if (received[i].type == "TAKE_DYN_READING" && received[i].data["Serial"].asUInt() == 20)
                    take20 = i;
            }
            EXPECT_GT(take20, write);
        }
        const QStringList messages = m_Sink.Messages();
        EXPECT_TRUE(messages.contains(QStringLiteral("CTC - Serial updated")))
            << messages.join('\n').toStdString();
    }
}

// The cells of a tree build are bound, logged and fed by the readings the
// system sends; the values reach the file with the unit's instrument code.
TEST_F(CtcUnitCollectionTest, TheCellsOfATreeBuildCollect) {
    m_System.SetSensors({SystemSensor(202, "WS300"), SystemSensor(101, "WS200")});
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(101, "WS200"), MakeCtcSensor(202, "WS300")});
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    CBranch* other = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("Other unit"));
    other->SetOnlineInstrumentGuid(QStringLiteral("other"));
    ASSERT_TRUE(m_Db->StoreBranch(other));
    unit->SkipOldDataFlag.store(1);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    ASSERT_TRUE(m_System.WaitForReceived("TAKE_DYN_READING", 2, 5000));
    // Battery and temperature come when the system sends them.
    Json::Value batt(Json::objectValue);
    batt["Serial"] = 202;
    batt["Time"] = "2024-3-7 14:5";
    batt["Batt"] = 87;
    Json::Value temps(Json::arrayValue);
    for (uint32_t serial : {101u, 202u}) {
        Json::Value t(Json::objectValue);
        t["Serial"] = serial;
        t["Time"] = "2024-3-7 14:5";
        t["Temp"] = 21;
        temps.append(t);
    }
    Json::Value batt101 = batt;
    batt101["Serial"] = 101;
    m_System.SendText(TestCtcSystem::Message("NOT_DYN_BATT", batt));
    m_System.SendText(TestCtcSystem::Message("NOT_DYN_BATT", batt101));
    m_System.SendText(TestCtcSystem::Message("RTN_DYN_TEMPS", temps));
    EXPECT_TRUE(WaitUntil([&] { return AllCellsQueued(); }, 10000));
    unit->StopCollectionThread();
    EXPECT_EQ(unit->GetCellCount(), 6 + 14);

    const QStringList messages = m_Sink.Messages();
    const QStringList found = messages.filter(QStringLiteral("Found Points"));
    ASSERT_EQ(found.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("CTC - Found Points 20 cells (")));
    EXPECT_TRUE(found[0].endsWith(QStringLiteral(", )")));
    std::vector<CDataCell*> all;
    auto* unitBranch = dynamic_cast<CBranch*>(m_Root->FindChildBranchByName(unit->GetName()));
    ASSERT_NE(unitBranch, nullptr);
    for (const char* name : {"101 WS200", "202 WS300"}) {
        auto* point = dynamic_cast<CBranch*>(unitBranch->FindChildBranchByName(QString::fromLatin1(name)));
        ASSERT_NE(point, nullptr);
        for (CDataCell* cell : CellsBelow(point)) {
            EXPECT_TRUE(found[0].contains(QStringLiteral("%1, ").arg(cell->GetId()))) << cell->GetId();
            all.push_back(cell);
        }
    }

    ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
    std::map<int32_t, std::pair<int, QString>> cells; // id: type, name
    for (CDataCell* cell : all)
        cells[cell->GetId()] = {cell->GetDataType(), cell->GetName()};
    m_Unit = nullptr;
    Reopen();
    for (const auto& [id, cell] : cells) {
        const bool dynamic = cell.first == 7 || cell.first == 9;
        EXPECT_EQ(Count(dynamic ? "Tbl_Cell_Dyns" : "Tbl_Cell_Stats", id), QStringLiteral("1"))
            << cell.second.toStdString();
        if (dynamic) {
            EXPECT_EQ(Tool(QStringLiteral("SELECT Instrument FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(id)),
                      QStringLiteral("17"))
                << cell.second.toStdString();
        }
    }
}

// A dropped connection: logged, connected again, the sensors read and the cells
// bound again.
TEST_F(CtcUnitCollectionTest, ADroppedConnectionReconnectsAndRebinds) {
    m_System.SetSensors({SystemSensor(101, "WS200")});
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(101, "WS200")});
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(m_System.WaitForReceived("POST_SUB_CHANGES", 1, 10000));
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    m_System.CloseConnections();
    ASSERT_TRUE(m_System.WaitForReceived("POST_SUB_CHANGES", 2, 10000));
    ASSERT_TRUE(WaitUntil(
        [&] { return m_Sink.Messages().filter(QStringLiteral("Found Points")).size() == 2; }, 10000));
    unit->StopCollectionThread();
    EXPECT_EQ(m_System.AcceptedCount(), 2);
    EXPECT_EQ(m_System.ReceivedOfType("GET_DYN").size(), 2u);
    const QStringList messages = m_Sink.Messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("CTC - Disconnecting - curl error : CURLE_GOT_NOTHING")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("Found Points 6 cells")).size(), 2);
    EXPECT_EQ(unit->GetCellCount(), 6);
}

// A collection told to end by its stop flag alone, which nobody joins (the collector does so
// for a unit whose task it gave up), closes its link: what the system pushes after would pile
// up unread in the link.
TEST_F(CtcUnitCollectionTest, ACollectionEndedByItsStopFlagClosesItsLink) {
    m_System.SetSensors({SystemSensor(101, "WS200")});
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(101, "WS200")});
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    ASSERT_EQ(m_System.ConnectionCount(), 1);
    unit->StopFlag().store(1);
    EXPECT_TRUE(m_System.WaitForConnections(0, 5000));
    EXPECT_FALSE(unit->IsConnected());
}

// The stop flag ends the collection while the link has read values the unit has not taken yet:
// they reach the cells with the collection's end, for the save or the count of the loss, and are
// not dropped with the link. The unit is held in its first value while the system sends on.
TEST_F(CtcUnitCollectionTest, ValuesTheLinkReadBeforeTheStopFlagReachTheCells) {
    m_System.SetSensors({SystemSensor(101, "WS200")});
    m_System.SetAnswerReadings(false);
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(101, "WS200")});
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    constexpr int kValues = 12;
    {
        // The unit finds the cells of a value under this lock.
        std::lock_guard held(unit->UnitLock);
        for (int n = 0; n < kValues; ++n) {
            Json::Value batt(Json::objectValue);
            batt["Serial"] = 101;
            batt["Time"] = "2024-3-" + std::to_string(n + 1) + " 14:5";
            batt["Batt"] = 40 + n;
            m_System.SendText(TestCtcSystem::Message("NOT_DYN_BATT", batt));
        }
        ASSERT_TRUE(m_System.WaitUntilAllRead(10000));
        unit->StopFlag().store(1);
    }
    unit->StopCollectionThread();
    size_t queued = 0;
    size_t batteries = 0;
    {
        std::lock_guard lock(unit->UnitLock);
        for (ODQ_Cell* cell : unit->Cells)
            if (dynamic_cast<CCTC_DC_Battery*>(cell)) {
                ++batteries;
                queued += cell->GetQueueLength();
            }
    }
    ASSERT_GT(batteries, 0u);
    EXPECT_EQ(queued, batteries * kValues);
}

// The system drops the connection after the readings came: the unit connects again and binds
// its cells anew, and the readings wait for the save; the cells of a point taken from the unit
// meanwhile drop theirs with one error line each.
TEST_F(CtcUnitCollectionTest, ReadingsBeforeADroppedConnectionAreSavedAfterIt) {
    m_System.SetSensors({SystemSensor(202, "WS300"), SystemSensor(101, "WS200")});
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(101, "WS200"), MakeCtcSensor(202, "WS300")});
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    unit->SkipOldDataFlag.store(1);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    ASSERT_TRUE(m_System.WaitForReceived("TAKE_DYN_READING", 2, 5000));
    Json::Value temps(Json::arrayValue);
    for (uint32_t serial : {101u, 202u}) {
        Json::Value batt(Json::objectValue);
        batt["Serial"] = serial;
        batt["Time"] = "2024-3-7 14:5";
        batt["Batt"] = 87;
        m_System.SendText(TestCtcSystem::Message("NOT_DYN_BATT", batt));
        Json::Value t(Json::objectValue);
        t["Serial"] = serial;
        t["Time"] = "2024-3-7 14:5";
        t["Temp"] = 21;
        temps.append(t);
    }
    m_System.SendText(TestCtcSystem::Message("RTN_DYN_TEMPS", temps));
    ASSERT_TRUE(WaitUntil([&] { return AllCellsQueued(); }, 10000));

    auto* unitBranch = dynamic_cast<CBranch*>(m_Root->FindChildBranchByName(unit->GetName()));
    ASSERT_NE(unitBranch, nullptr);
    auto* gone = dynamic_cast<CBranch*>(unitBranch->FindChildBranchByName(QStringLiteral("202 WS300")));
    ASSERT_NE(gone, nullptr);
    std::set<int32_t> removed;
    for (CDataCell* cell : CellsBelow(gone))
        removed.insert(cell->GetId());
    reconnecttest::QueuedTimes before;
    {
        // The unit binds its cells under this lock.
        std::lock_guard lock(unit->UnitLock);
        before = reconnecttest::TakeQueuedTimes(*unit);
        gone->SetOnlineInstrumentGuid(QString());
    }
    m_System.CloseConnections();
    ASSERT_TRUE(WaitUntil(
        [&] { return m_Sink.Messages().filter(QStringLiteral("Found Points")).size() == 2; }, 10000));
    unit->StopCollectionThread();
    QStringList lines;
    for (const QString& m : m_Sink.Messages())
        if (m.startsWith(QStringLiteral("CTC - ")))
            lines << m.mid(6);
    reconnecttest::ExpectDropLines(lines, before, removed);
    ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
    m_Unit = nullptr;
    Reopen();
    reconnecttest::ExpectAllStored(*m_Db, "CTC", before, removed);
}

// Immediate readings without a running collection: ids of no configured sensor
// send nothing after the login; the system's errors are reported until a
// "NOT_ERR" without one ends the wait; the subscription is ended and the link
// closed.
TEST_F(CtcUnitCollectionTest, MeasureNowAsksTheSensorsOfTheCells) {
    m_System.SetSensors({SystemSensor(101, "WS200"), SystemSensor(202, "WS200")});
    CCTC_Unit* unit =
        AddUnit({MakeCtcSensor(101, "WS200"), MakeCtcSensor(202, "WS200")}, kCtcUnitCollectionGuid, true);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    CBranch* unitBranch = dynamic_cast<CBranch*>(m_Root->FindChildBranchByName(unit->GetName()));
    ASSERT_NE(unitBranch, nullptr);
    auto* p202 = dynamic_cast<CBranch*>(unitBranch->FindChildBranchByName(QStringLiteral("202 WS200")));
    ASSERT_NE(p202, nullptr);
    const int32_t cell202 = CellsBelow(p202).front()->GetId();
    CBranch* loose = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("Loose"));
    auto* looseCell = new CDataCellTime(m_Db.get(), loose);
    looseCell->SetName(QStringLiteral("t"));
    loose->InsertChildSorted(looseCell);
    ASSERT_TRUE(m_Db->AddCell(looseCell));

    QString message;
    EXPECT_TRUE(unit->MeasureNow(message, {looseCell->GetId(), 999999}));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(unit->IsConnected()) << "a link opened for nothing stays open";
    EXPECT_TRUE(m_System.ReceivedOfType("POST_SUB_CHANGES").empty());
    EXPECT_TRUE(m_System.ReceivedOfType("TAKE_DYN_READING").empty());

    m_System.SetReplyScript("TAKE_DYN_READING", [](const CtcReceived& r) {
        std::vector<std::string> replies;
        if (r.data["Serial"].asUInt() == 202) {
            Json::Value busy(Json::objectValue);
            busy["Error"] = "sensor 202 is already taking reading";
            replies.push_back(TestCtcSystem::Message("NOT_ERR", busy));
            replies.push_back(TestCtcSystem::ReadingMessage(202, CtcReadingSpec{}));
            replies.push_back(TestCtcSystem::Message("NOT_ERR", Json::Value(Json::objectValue)));
        }
        return replies;
    });
    m_System.ClearReceived();
    message.clear();
    EXPECT_TRUE(unit->MeasureNow(message, {cell202}));
    EXPECT_EQ(message, QStringLiteral("Error: 'sensor 202 is already taking reading'\r\n"));
    EXPECT_FALSE(unit->IsConnected());
    std::vector<std::string> types;
    for (const CtcReceived& r : m_System.Received())
        types.push_back(r.type);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], "POST_SUB_CHANGES");
    EXPECT_EQ(types[1], "TAKE_DYN_READING");
    // The subscription's end goes out before the link closes, and the close lets it arrive.
    EXPECT_EQ(UnsubscriptionsSent(), 1);
    EXPECT_TRUE(m_System.WaitForReceived("POST_UNSUB_CHANGES", 1, 5000));
    EXPECT_EQ(SerialsOf(m_System.Received(), "TAKE_DYN_READING"), std::vector<uint32_t>{202});

    // All configured sensors for no ids, in ascending order; the wait ends on its
    // time-out.
    m_System.SetReplyScript("TAKE_DYN_READING", CtcReplyScript());
    m_System.SetAnswerReadings(false);
    m_System.ClearReceived();
    message.clear();
    EXPECT_TRUE(unit->MeasureNow(message, {}));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(SerialsOf(m_System.Received(), "TAKE_DYN_READING"), (std::vector<uint32_t>{101, 202}));
    EXPECT_EQ(UnsubscriptionsSent(), 2);
    EXPECT_TRUE(m_System.WaitForReceived("POST_UNSUB_CHANGES", 1, 5000));
}

// With the unit's collection running, MeasureNow only asks: the readings reach
// the file through the collection and the link stays open.
TEST_F(CtcUnitCollectionTest, MeasureNowOnACollectingUnitLeavesTheReadingsToTheCollection) {
    m_System.SetSensors({SystemSensor(101, "WS200")});
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(101, "WS200")});
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(BuildCtcTree(unit, unit->GetConfiguredSensors(), unit->GetName(), m_Root, nullptr).ok);
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    EXPECT_TRUE(m_System.ReceivedOfType("TAKE_DYN_READING").empty()) << "no reading was due";
    QString message;
    EXPECT_TRUE(unit->MeasureNow(message, {}));
    EXPECT_TRUE(message.isEmpty());
    ASSERT_TRUE(m_System.WaitForReceived("TAKE_DYN_READING", 1, 5000));
    std::vector<int32_t> dynamicIds;
    {
        std::lock_guard lock(unit->UnitLock);
        for (ODQ_Cell* cell : unit->Cells)
            if (dynamic_cast<CCTC_DC_Spec*>(cell) || dynamic_cast<CCTC_DC_Time*>(cell))
                dynamicIds.push_back(cell->GetDataCell()->GetId());
    }
    ASSERT_EQ(dynamicIds.size(), 3u);
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(unit->UnitLock);
            for (ODQ_Cell* cell : unit->Cells)
                if ((dynamic_cast<CCTC_DC_Spec*>(cell) || dynamic_cast<CCTC_DC_Time*>(cell)) &&
                    cell->GetQueueLength() == 0)
                    return false;
            return true;
        },
        10000));
    EXPECT_TRUE(unit->IsConnected());
    unit->StopCollectionThread();
    EXPECT_EQ(m_System.AcceptedCount(), 1);
    EXPECT_TRUE(m_System.ReceivedOfType("POST_UNSUB_CHANGES").empty());
    EXPECT_EQ(m_System.ReceivedOfType("POST_SUB_CHANGES").size(), 1u);
    ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
    m_Unit = nullptr;
    Reopen();
    for (int32_t id : dynamicIds)
        EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), Instrument FROM "
                                      "Tbl_Cell_Dyns WHERE CellId = %1;")
                           .arg(id)),
                  QStringLiteral("1|17"));
}

// A unit that the list holds already, given a new login, the traffic log and a sensor's new
// range as new type parameters (as a second AddOrUpdateUnit of its guid hands them over):
// its next collection logs in with them, logs its traffic and writes the new range.
TEST_F(CtcUnitCollectionTest, NewTypeParametersOfAnExistingUnitDriveItsNextCollection) {
    m_System.SetCredentials("new@example.com", "new-secret");
    m_System.SetSensors({SystemSensor(20, "WS300", 16)});
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(20, "WS300")});
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->Connect()) << "the old login is refused";
    EXPECT_FALSE(unit->GetTrafficLog());

    CTCTypeParams params;
    params.LogComm = 1;
    params.Login = QStringLiteral("new@example.com");
    params.Password = QStringLiteral("new-secret");
    params.Sensors.Add(MakeCtcSensor(20, "WS300", 25600, 12800, 8));
    ASSERT_TRUE(m_Db->GetOnlineUnitManager()->AddOrUpdateUnit(kCtcUnitCollectionGuid, QStringLiteral("CTC"),
                                                              OnlineUnitType::Ctc, m_System.AddressText(), 1,
                                                              0, QString(), 0, params.ToText()));
    ASSERT_EQ(m_Db->GetOnlineUnitManager()->FindUnit(kCtcUnitCollectionGuid), unit);
    m_System.ClearReceived();
    m_Sink.Clear();
    ASSERT_TRUE(unit->StartCollectionThread());
    ASSERT_TRUE(WaitUntil([&] { return unit->IsPrepared(); }, 10000));
    ASSERT_TRUE(m_System.WaitForReceived("POST_DYN_WRITE_UPDATE", 1, 5000));
    unit->StopCollectionThread();
    const std::vector<CtcReceived> logins = m_System.ReceivedOfType("POST_LOGIN");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].text.find("new@example.com") != std::string::npos) << logins[0].text;
    const std::vector<CtcReceived> writes = m_System.ReceivedOfType("POST_DYN_WRITE_UPDATE");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data["Serial"].asUInt(), 20u);
    EXPECT_EQ(writes[0].data["GMode"].asString(), "+/- 8g");
    const QStringList messages = m_Sink.Messages();
    EXPECT_FALSE(messages.filter(QStringLiteral("CTC - S: 0 - ")).filter(QStringLiteral("GET_DYN")).isEmpty())
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("new-secret")).isEmpty());
}

} // namespace
