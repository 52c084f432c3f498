// The units of a database as the real collector collects them: gateway units of the file whose
// gateway is a small HTTP peer of the test on a fixed loopback port, stopped and brought back,
// with their states read through "INFO" and the lines of the database log.
#include "collector/CollectorHarness.h"
#include "collector/GatewayPeer.h"
#include "database/DbTestSupport.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/NimbetUnit.h"
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

using collectortest::CollectorRoot;
using collectortest::FakeService;
using collectortest::HttpPeer;
using collectortest::kSensorParams;

namespace {

class UnitsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnlineUnitTypes();
        m_root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
        m_vxb = m_data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), m_vxb));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb}});
        // Units: Line A collects from the peer; Line B is disabled; Line C has no cells.
        DB_SQLite db(QStringLiteral("Plant"), nullptr);
        int code = 1;
        ASSERT_TRUE(db.SetDatabaseFile(m_vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
        COnlineUnitList* list = db.GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
        auto* machine = new CBranch(&db, root, BRANCH_MACHINE);
        machine->SetName(QStringLiteral("Pump"));
        ASSERT_TRUE(db.StoreBranch(machine));
        root->InsertChildSorted(machine);
        const struct {
            const char* name;
            int enabled;
            bool cell;
            int rdpPort;
        } units[] = {{"Line A", 1, true, 0}, {"Line B", 0, true, 3390}, {"Line C", 1, false, 0}};
        int n = 0;
        for (const auto& u : units) {
            const QString guid = QStringLiteral("3e0b5c6d-0000-4000-8000-00000000000%1").arg(++n);
            ASSERT_TRUE(list->AddOrUpdateUnit(guid, QString::fromLatin1(u.name), OnlineUnitType::Nimbet,
                                              m_peer.Url(), u.enabled, 0, QString(), u.rdpPort,
                                              kSensorParams));
            if (!u.cell)
                continue;
            auto* point = new CBranch(&db, machine, BRANCH_POINT_3D);
            point->SetName(QString::fromLatin1(u.name));
            point->SetOnlineInstrumentGuid(guid);
            // The point's sensors exist once it is stored; then they get the sensor's id.
            ASSERT_TRUE(db.StoreBranch(point));
            point->SetWirelessIdOfAll(Crc32OfText("sensor-1"));
            ASSERT_TRUE(point->SaveChannelSensors());
            machine->InsertChildSorted(point);
            auto* cell = new CDataCellDC(&db, point);
            cell->SetName(QStringLiteral("Battery"));
            cell->SetUnit(k220::UnitVolt);
            point->InsertChildSorted(cell);
            ASSERT_TRUE(db.AddCell(cell));
            if (n == 1)
                m_cell = cell->GetId();
        }
        ASSERT_TRUE(list->SaveAll());
        ASSERT_TRUE(db.CloseDatabase());
    }
    QString DbLogText() const { return collectortest::LogText(m_data.file(QStringLiteral("Plant.log"))); }
    bool WaitForDbLog(const QString& text, int count, int ms) const {
        return collectortest::WaitUntil([&] { return DbLogText().count(text) >= count; }, ms);
    }
    // The unit's member of "devices" in the collector's "INFO" reply.
    QString DeviceState(FakeService& service, const QString& unit, const char* member = "state") {
        const ServiceMessage reply = service.Ask(QStringLiteral("INFO"));
        const Json::Value root = collectortest::ParseJson(reply.GetResultInfoUtf8());
        for (const Json::Value& device : root["devices"]) {
            if (device["name"].asString() == unit.toStdString())
                return QString::fromStdString(device[member].asString());
        }
        return QStringLiteral("(not listed)");
    }

    CollectorRoot m_root;
    testsupport::TempFolder m_data;
    QString m_vxb;
    int32_t m_cell = 0; // Line A's battery
    HttpPeer m_peer{testsupport::ReserveLoopbackPort()};
};

TEST_F(UnitsProgram, StoppedPeerThenBackWithDroppedUnitsAtEveryTransfer) {
    struct Case {
        const char* mode;
        const char* startLine; // what the first successful start writes
    } cases[] = {{"start", "DbThread : Unit 'Line A' - skip old data"},
                 {"continue", "Unit 'Line A' - downloading remaining data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QFile::remove(m_data.file(QStringLiteral("Plant.log")));
        FakeService service(m_root.port());
        ASSERT_TRUE(service.Listen());
        auto process =
            m_root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:%1").arg(c.mode)});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init, 5000));
        // The peer is not there: every start attempt fails.
        ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Unit 'Line A' - Connecting failed"), 2, 15000));
        EXPECT_EQ(DeviceState(service, QStringLiteral("Line A")), QStringLiteral("no_response"));
        EXPECT_EQ(DeviceState(service, QStringLiteral("Line B")), QStringLiteral("disabled"));
        EXPECT_EQ(DeviceState(service, QStringLiteral("Line C")), QStringLiteral("disabled"));
        // The remote desktop port of each unit, its own or the default one.
        EXPECT_EQ(DeviceState(service, QStringLiteral("Line A"), "rdp_port"), QStringLiteral("3389"));
        EXPECT_EQ(DeviceState(service, QStringLiteral("Line B"), "rdp_port"), QStringLiteral("3390"));
        // The peer comes back on its address: the unit starts and runs.
        ASSERT_TRUE(m_peer.Start());
        ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Unit 'Line A' - Connected"), 1, 15000));
        const int saves = DbLogText().count(QStringLiteral("DbThread : Save loop end"));
        ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Save loop end"), saves + 2, 15000));
        EXPECT_EQ(DeviceState(service, QStringLiteral("Line A")), QStringLiteral("running"));
        EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
        ASSERT_TRUE(process->waitForFinished(15000));
        m_peer.Stop();
        const QString log = DbLogText();
        EXPECT_EQ(log.count(QString::fromLatin1(c.startLine)), 1) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("DbThread : Unit 'Line A' - Connected")), 1);
        // The dropped units are logged at every transfer.
        const int transfers = log.count(QStringLiteral("DbThread : Saving data"));
        EXPECT_GE(transfers, 4);
        EXPECT_EQ(log.count(QStringLiteral("Unit : Line B NetId :%1 is not enabled").arg(m_peer.Url())),
                  transfers);
        EXPECT_EQ(
            log.count(QStringLiteral("Unit : Line C NetId :%1 not assigned data cells").arg(m_peer.Url())),
            transfers);
    }
}

// The units' remote desktop ports edited in the file during collection, as the units dialog
// stores them: the status the tray reads gives the new ports from the next transfer on.
TEST_F(UnitsProgram, TheStatusGivesTheRdpPortStoredDuringCollection) {
    FakeService service(m_root.port());
    ASSERT_TRUE(service.Listen());
    auto process = m_root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init, 5000));
    const struct Edit {
        const char* unit;
        int port;           // stored
        const char* before; // in the status at the start
        const char* after;  // in the status after the edit
    } edits[] = {{"Line A", 3401, "3389", "3401"}, {"Line B", 0, "3390", "3389"}};
    for (const Edit& e : edits)
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] {
                return DeviceState(service, QString::fromLatin1(e.unit), "rdp_port") ==
                       QLatin1String(e.before);
            },
            10000))
            << e.unit << ": " << DeviceState(service, QString::fromLatin1(e.unit), "rdp_port").toStdString();
    {
        DB_SQLite db(QStringLiteral("Plant"), nullptr);
        int code = 1;
        ASSERT_TRUE(db.SetDatabaseFile(m_vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
        COnlineUnitList* list = db.GetOnlineUnitManager();
        ASSERT_NE(list, nullptr);
        for (const Edit& e : edits) {
            IOnlineUnit* unit = nullptr;
            for (IOnlineUnit* u : list->GetAllUnits())
                if (u && u->GetName() == QLatin1String(e.unit))
                    unit = u;
            ASSERT_NE(unit, nullptr) << e.unit;
            ASSERT_TRUE(list->AddOrUpdateUnit(unit->GetGuid(), unit->GetName(), unit->GetUnitType(),
                                              m_peer.Url(), unit->IsEnabled(), 0, QString(), e.port,
                                              kSensorParams));
        }
        ASSERT_TRUE(list->SaveAll());
        ASSERT_TRUE(db.CloseDatabase());
    }
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.unit);
        EXPECT_TRUE(collectortest::WaitUntil(
            [&] {
                return DeviceState(service, QString::fromLatin1(e.unit), "rdp_port") ==
                       QLatin1String(e.after);
            },
            10000))
            << DeviceState(service, QString::fromLatin1(e.unit), "rdp_port").toStdString();
    }
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
}

TEST_F(UnitsProgram, UnitStoresIsNotConnectedWhileItsGatewayIsAwayAndSavesAgainOnceBack) {
    const auto stored = [this] {
        return dbtest::SqliteTool(m_vxb, QStringLiteral("SELECT coalesce(sum(Count), 0) FROM Tbl_Cell_Stats "
                                                        "WHERE CellId = %1;")
                                             .arg(m_cell))
            .trimmed()
            .toInt();
    };
    ASSERT_TRUE(m_peer.Start());
    FakeService service(m_root.port());
    ASSERT_TRUE(service.Listen());
    auto process = m_root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init, 5000));
    // The gateway's reading of the first round reaches the file at a transfer.
    ASSERT_TRUE(collectortest::WaitUntil([&] { return stored() == 1; }, 30000)) << DbLogText().toStdString();
    // The gateway goes away: the unit's next round fails and the transfers find it not connected.
    m_peer.Stop();
    ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Unit 'Line A' is not connected..."), 1, 30000));
    EXPECT_EQ(DeviceState(service, QStringLiteral("Line A")), QStringLiteral("no_response"));
    // Back with a newer measurement, whose first fetch of the cached reading is refused: the
    // unit's own thread reconnects, fetches it again at its next round, and a transfer saves it.
    const int saves = DbLogText().count(QStringLiteral("Line A - Stats :"));
    m_peer.SetReading("2024-03-01T10:05:00Z", "3.1");
    m_peer.FailCacheRequests(1);
    ASSERT_TRUE(m_peer.Start());
    EXPECT_TRUE(collectortest::WaitUntil(
        [&] { return DeviceState(service, QStringLiteral("Line A")) == QLatin1String("running"); }, 30000));
    EXPECT_TRUE(collectortest::WaitUntil([&] { return stored() == 2; }, 40000)) << DbLogText().toStdString();
    EXPECT_EQ(m_peer.CacheFailuresLeft(), 0);
    EXPECT_TRUE(WaitForDbLog(QStringLiteral("Line A - Stats :"), saves + 2, 10000));
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    m_peer.Stop();
    EXPECT_EQ(DbLogText().count(QStringLiteral("DbThread : Unit 'Line A' - Connected")), 1);
    // Both readings, in their order, as the file gives them back.
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    int code = 1;
    ASSERT_TRUE(db.SetDatabaseFile(m_vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
    std::vector<MeasValue> values;
    ASSERT_TRUE(db.ReadStatValueSelection(db.FindCell(m_cell), values, 5, 10, 0));
    ASSERT_EQ(values.size(), 2u);
    double first = 0, second = 0;
    EXPECT_TRUE(GetMeasValueComponent(values[0], 0, first) && GetMeasValueComponent(values[1], 0, second));
    EXPECT_DOUBLE_EQ(first, 3.5);
    EXPECT_DOUBLE_EQ(second, 3.1);
    db.CloseDatabase();
}

// A unit made before its gateway's sensors were known is given them by an update of its
// type parameters: the file keeps them (and the other members), and a reopening reads them back.
TEST(GatewayUnitParams, SensorsGivenToAnExistingUnitAreStoredAndReadBack) {
    RegisterOnlineUnitTypes();
    testsupport::TempFolder data;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
    const QString guid = QStringLiteral("3e0b5c6d-0000-4000-8000-0000000000aa");
    const QString url = QStringLiteral("http://127.0.0.1:1");
    int code = 1;
    {
        DB_SQLite db(QStringLiteral("Plant"), nullptr);
        ASSERT_TRUE(db.SetDatabaseFile(vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
        COnlineUnitList* list = db.GetOnlineUnitManager();
        ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet, url, 1, 0,
                                          QString(), 0, QString()));
        ASSERT_TRUE(list->SaveAll());
        QString params = kSensorParams;
        params.replace(QStringLiteral("{\"sensors\""), QStringLiteral("{\"site\": \"north\", \"sensors\""));
        ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet, url, 1, 0,
                                          QString(), 0, params));
        ASSERT_TRUE(list->SaveAll());
        ASSERT_TRUE(db.CloseDatabase());
    }
    const QString row = dbtest::SqliteTool(vxb, QStringLiteral("SELECT Params FROM Tbl_OnlineUnits;"));
    EXPECT_TRUE(row.contains(QStringLiteral("\"uuid\" : \"sensor-1\""))) << row.toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("\"site\" : \"north\""))) << row.toStdString();
    EXPECT_FALSE(row.contains(QStringLiteral("null"))) << row.toStdString();

    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    ASSERT_TRUE(db.SetDatabaseFile(vxb) && db.OpenAndCheck(&code, nullptr, nullptr));
    auto* unit = dynamic_cast<Nimbet_Unit*>(db.GetOnlineUnitManager()->FindUnit(guid));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->Sensors.size(), 1u);
    const NimbetSensorConfig& sensor = unit->Sensors.begin()->second;
    EXPECT_EQ(unit->Sensors.begin()->first, Crc32OfText("sensor-1"));
    EXPECT_EQ(sensor.Name, "S1");
    EXPECT_EQ(sensor.SampleRate, 25600);
    EXPECT_EQ(sensor.TraceLen, 1024);
    EXPECT_EQ(sensor.WakeupInterval, 60);
    EXPECT_TRUE(db.CloseDatabase());
}

} // namespace
