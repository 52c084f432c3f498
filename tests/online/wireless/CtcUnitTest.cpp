// The CTC unit on a real file without a system: its sensor table from the type parameters and
// back, its definition loaded from the file, the binding of the cells of its points, and what
// the messages of a system do to the cells, the stored values and the point notes, read back
// with the sqlite3 tool and the program's readers after reopening.
#include "database/EvaluationFileSupport.h"

#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "online/wireless/CtcUnit.h"
#include "online/wireless/CtcUnitSupport.h"
#include "online/wireless/StoredValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using wirelesstest::MakeCtcSensor;

namespace {

constexpr double kCtcUnitPi = 3.14159265358979323846;
const QString kCtcUnitGuid = QStringLiteral("c7c00000-0000-4000-8000-000000000008");

// A system message of the type with the Data.
Json::Value Message(const char* type, const Json::Value& data) {
    Json::Value m(Json::objectValue);
    m["Type"] = type;
    m["From"] = "SERV";
    m["To"] = "UI";
    m["Data"] = data;
    return m;
}

Json::Value Axis(uint32_t count, int fs, double hz, double amp) {
    Json::Value a(Json::arrayValue);
    for (uint32_t i = 0; i < count; ++i)
        a.append(amp * std::sin(2 * kCtcUnitPi * hz * i / fs));
    return a;
}

// A reading of 1 g on X, 2 g on Y and 3 g on Z at 200 Hz.
Json::Value Reading(const Json::Value& serial, uint32_t samples = 12800, int fs = 25600) {
    Json::Value r(Json::objectValue);
    r["Serial"] = serial;
    r["ReadPeriod"] = 1;
    r["Samples"] = samples;
    r["Fs"] = fs;
    r["Time"] = "2024-3-7 14:5";
    r["X"] = Axis(samples, fs, 200, 1.0);
    r["Y"] = Axis(samples, fs, 200, 2.0);
    r["Z"] = Axis(samples, fs, 200, 3.0);
    return r;
}

class CtcUnitTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        SetRunningInCollector(true);
    }
    void TearDown() override {
        SetRunningInCollector(false);
        dbtest::EvaluationFileTest::TearDown();
    }
    // The unit in the database's list with the sensors as its type parameters.
    CCTC_Unit* AddUnit(std::initializer_list<CTCSensor*> sensors, const QString& netId = QString()) {
        CTCTypeParams params;
        params.Login = QStringLiteral("user@example.com");
        for (CTCSensor* s : sensors)
            params.Sensors.Add(s);
        COnlineUnitList* list = m_Db->GetOnlineUnitManager();
        EXPECT_TRUE(list->AddOrUpdateUnit(kCtcUnitGuid, QStringLiteral("CTC"), OnlineUnitType::Ctc, netId, 1, 0,
                                          QString(), 0, params.ToText()));
        auto* unit = dynamic_cast<CCTC_Unit*>(list->FindUnit(kCtcUnitGuid));
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    CBranch* Point(CBranch* parent, int32_t type, const QString& name, const QString& guid, uint32_t serial) {
        CBranch* p = AddBranch(parent, type, name);
        p->SetOnlineInstrumentGuid(guid);
        p->SetWirelessIdOfAll(serial);
        EXPECT_TRUE(m_Db->StoreBranch(p));
        EXPECT_TRUE(p->SaveChannelSensors());
        return p;
    }
    template <class Cell>
    Cell* Add(CBranch* point, const QString& name, int position, const std::function<void(Cell*)>& set) {
        auto* cell = new Cell(m_Db.get(), point);
        cell->SetName(name);
        cell->SetSensorPosition(position, 0);
        set(cell);
        point->InsertChildSorted(cell);
        if (!m_Db->AddCell(cell))
            ADD_FAILURE() << "AddCell " << name.toStdString();
        return cell;
    }
    CDataCellWideband* Wideband(CBranch* point, const QString& name, int position, k220::PhysicalUnit unit,
                                float fmax = 1000) {
        return Add<CDataCellWideband>(point, name, position, [=](CDataCellWideband* c) {
            c->SetUnit(unit);
            c->SetFreqMin(10);
            c->SetFreqMax(fmax);
            c->SetDetectType(1);
        });
    }
    CDataCellSpec* Spectrum(CBranch* point, const QString& name, int position, float range) {
        return Add<CDataCellSpec>(point, name, position, [=](CDataCellSpec* c) {
            c->SetUnit(k220::UnitG);
            c->SetBandRange(range);
            c->SetLines(1600);
            c->SetFreqMin(0);
        });
    }
    CDataCellTime* Waveform(CBranch* point, const QString& name, int position, k220::PhysicalUnit unit) {
        return Add<CDataCellTime>(point, name, position, [=](CDataCellTime* c) {
            c->SetUnit(unit);
            c->SetFreqMax(10000);
            c->SetDuration(0.5f);
        });
    }
    CDataCellDC* Dc(CBranch* point, const QString& name, k220::PhysicalUnit unit) {
        return Add<CDataCellDC>(point, name, 0, [=](CDataCellDC* c) { c->SetUnit(unit); });
    }
    // Each bound cell as "kind axis" by the data cell's name.
    static std::map<QString, QString> Bound(CCTC_Unit* unit) {
        std::map<QString, QString> out;
        for (ODQ_Cell* cell : unit->Cells) {
            auto* ctc = dynamic_cast<CCTC_DC*>(cell);
            const char* kind = !ctc                                  ? "?"
                               : dynamic_cast<CCTC_DC_Wb*>(ctc)      ? "wb"
                               : dynamic_cast<CCTC_DC_Spec*>(ctc)    ? "spec"
                               : dynamic_cast<CCTC_DC_Time*>(ctc)    ? "time"
                               : dynamic_cast<CCTC_DC_Battery*>(ctc) ? "battery"
                               : dynamic_cast<CCTC_DC_Temp*>(ctc)    ? "temp"
                                                                     : "?";
            out[cell->GetDataCell()->GetName()] =
                QStringLiteral("%1 %2").arg(QString::fromLatin1(kind)).arg(ctc ? ctc->Axis : -1);
        }
        return out;
    }
    // The stored values of a static cell, oldest first, after reopening.
    std::vector<MeasValue> StoredValues(int32_t cellId) {
        return wirelesstest::StoredStaticValues(Cell(cellId));
    }
};

TEST_F(CtcUnitTest, TheSensorTableComesFromTheTypeParametersAndGoesBack) {
    CTCSensor* named = MakeCtcSensor(5, "WS300", 25600, 25600);
    named->NickName = QStringLiteral("Pump DE");
    named->GMode = 8;
    named->Coupling = 1;
    named->ReadInterval = 60;
    CTCSensor* noSerial = new CTCSensor();
    noSerial->PartNum = QStringLiteral("WS200");
    CCTC_Unit* unit = AddUnit({named, noSerial, MakeCtcSensor(5, "WS200", 12800, 6400)});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetUnitType(), 8);
    EXPECT_EQ(unit->GetTypeTag(), QStringLiteral("##CTC"));
    EXPECT_EQ(unit->InstrumentCode(), 17);
    EXPECT_EQ(unit->GetLogLevel(), 1);
    QString message;
    EXPECT_TRUE(unit->CheckUnitLock(message));
    EXPECT_FALSE(unit->IsSameUnit(unit, true));

    // A repeated serial: the later sensor; no "Serial": 4294967295.
    CTCSensorTable configured = unit->GetConfiguredSensors();
    ASSERT_EQ(configured.size(), 2u);
    ASSERT_TRUE(configured.count(5));
    EXPECT_EQ(configured[5].PartNum, QStringLiteral("WS200"));
    EXPECT_EQ(configured[5].FreqMode, 12800);
    EXPECT_EQ(configured[5].Samples, 6400);
    ASSERT_TRUE(configured.count(4294967295u));
    EXPECT_EQ(configured[4294967295u].Serial, 4294967295u);
    for (const auto& [serial, e] : configured) {
        EXPECT_EQ(e.ConnectionState, 0) << serial;
        EXPECT_EQ(e.ReadingState, 0) << serial;
    }
    EXPECT_TRUE(unit->GetReportedSensors().empty());

    // A new entry of a table for a key.
    const CTCSensorEntry fresh(40871);
    EXPECT_EQ(fresh.Coupling, 0);
    EXPECT_EQ(fresh.Serial, 40871u);
    EXPECT_TRUE(fresh.PartNum.isEmpty());
    EXPECT_EQ(fresh.ReadInterval, 1);
    EXPECT_EQ(fresh.GRange, 16);
    EXPECT_EQ(fresh.FreqMode, 25600);
    EXPECT_EQ(fresh.Samples, 12800);
    EXPECT_EQ(fresh.ConnectionState, 0);
    EXPECT_EQ(fresh.ReadingState, 0);

    // Written back in serial order, every NickName empty, and stored with the definition.
    configured[7] = CTCSensorEntry(7);
    configured[7].PartNum = QStringLiteral("WS300");
    configured[7].GRange = 4;
    configured[7].Coupling = 1;
    configured[7].ReadInterval = 30;
    unit->SetConfiguredSensors(configured);
    unit->SaveSensorsToParams();
    CTCTypeParams written;
    written.FromText(unit->BuildTypeParams());
    ASSERT_EQ(written.Sensors.GetCount(), 3);
    EXPECT_EQ(written.Sensors[0]->Serial, 5);
    EXPECT_EQ(written.Sensors[1]->Serial, 7);
    EXPECT_EQ(written.Sensors[2]->Serial, -1);
    EXPECT_EQ(written.Sensors[1]->GMode, 4);
    EXPECT_EQ(written.Sensors[1]->Coupling, 1);
    EXPECT_EQ(written.Sensors[1]->ReadInterval, 30);
    EXPECT_EQ(written.Sensors[1]->PartNum, QStringLiteral("WS300"));
    for (int i = 0; i < written.Sensors.GetCount(); ++i)
        EXPECT_TRUE(written.Sensors[i]->NickName.isEmpty()) << i;
    EXPECT_EQ(written.Login, QStringLiteral("user@example.com"));
    ASSERT_TRUE(m_Db->GetOnlineUnitManager()->SaveAll());
    Reopen();
    auto* loaded = dynamic_cast<CCTC_Unit*>(m_Db->GetOnlineUnitManager()->FindUnit(kCtcUnitGuid));
    ASSERT_NE(loaded, nullptr);
    const CTCSensorTable reloaded = loaded->GetConfiguredSensors();
    ASSERT_EQ(reloaded.size(), 3u);
    EXPECT_EQ(reloaded.at(7).GRange, 4);
    EXPECT_EQ(reloaded.at(7).PartNum, QStringLiteral("WS300"));
}

TEST_F(CtcUnitTest, ADefinitionOfType8PutIntoTheFileLoadsAsTheUnit) {
    CTCTypeParams params;
    params.Sensors.Add(MakeCtcSensor(40871, "WS300"));
    OnlineStruct d;
    d.GUID = QStringLiteral("c7c00000-0000-4000-8000-0000000000aa");
    d.Name = QStringLiteral("From the tool");
    d.Type = OnlineUnitType::Ctc;
    d.TypeParams = params.ToText();
    m_Db.reset();
    QString xml = d.ToText();
    xml.replace(QLatin1Char('\''), QStringLiteral("''"));
    dbtest::SqliteTool(m_Path, QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(xml));
    Reopen();
    auto* unit = dynamic_cast<CCTC_Unit*>(m_Db->GetOnlineUnitManager()->FindUnit(d.GUID));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), QStringLiteral("From the tool"));
    EXPECT_EQ(unit->GetConfiguredSensors().count(40871), 1u);
}

TEST_F(CtcUnitTest, CellsBindByPointSensorTypeUnitAndPosition) {
    CCTC_Unit* unit =
        AddUnit({MakeCtcSensor(300, "WS300"), MakeCtcSensor(200, "WS200"), MakeCtcSensor(999, "WS100")});
    ASSERT_NE(unit, nullptr);
    CBranch* tri = Point(m_Machine, BRANCH_POINT_3D, QStringLiteral("Tri"), kCtcUnitGuid, 300);
    // The channel sensor at position 5 carries wireless axis 0: its cells take X.
    ChannelSensorRec block[kChannelSensorCount];
    ASSERT_TRUE(tri->GetChannelSensors(block, false));
    SetSensorWirelessAxis(GetChannelSensorSlot(block, 5)->Sensor, 1, 0);
    ASSERT_TRUE(tri->SetChannelSensors(block, false));
    Wideband(tri, QStringLiteral("wb mm/s 4"), 4, k220::UnitMmPerS);
    Wideband(tri, QStringLiteral("wb g fmax 12000"), 4, k220::UnitG, 12000);
    Wideband(tri, QStringLiteral("wb g at 2"), 2, k220::UnitG);
    Wideband(tri, QStringLiteral("wb in V"), 4, k220::UnitVolt);
    Spectrum(tri, QStringLiteral("spec 10000 at 6"), 6, 10000);
    Spectrum(tri, QStringLiteral("spec 10001 at 6"), 6, 10001);
    Spectrum(tri, QStringLiteral("spec at 5"), 5, 1000);
    Waveform(tri, QStringLiteral("time at 5"), 5, k220::UnitG);
    Waveform(tri, QStringLiteral("time mm/s"), 6, k220::UnitMmPerS);
    Dc(tri, QStringLiteral("dc %"), k220::UnitPercent);
    Dc(tri, QStringLiteral("dc degC"), k220::UnitCelsius);
    Dc(tri, QStringLiteral("dc V"), k220::UnitVolt);
    CBranch* single = Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("Single"), kCtcUnitGuid, 200);
    Waveform(single, QStringLiteral("ws200 time"), 1, k220::UnitG);
    Spectrum(single, QStringLiteral("ws200 spec"), 1, 1000);
    CBranch* other = Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("Other part"), kCtcUnitGuid, 999);
    Waveform(other, QStringLiteral("ws100 time"), 1, k220::UnitG);
    Spectrum(other, QStringLiteral("ws100 spec"), 1, 1000);
    // Another unit's point is skipped with everything below it; a point without a configured
    // sensor gets nothing, but the points below it are visited.
    CBranch* foreign =
        Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("Foreign"), QStringLiteral("other"), 200);
    Waveform(foreign, QStringLiteral("foreign time"), 1, k220::UnitG);
    CBranch* below = Point(foreign, BRANCH_POINT_1D, QStringLiteral("Below foreign"), kCtcUnitGuid, 200);
    Waveform(below, QStringLiteral("below foreign time"), 1, k220::UnitG);
    CBranch* unknown = Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("Unknown"), kCtcUnitGuid, 12345);
    Waveform(unknown, QStringLiteral("unknown time"), 1, k220::UnitG);
    CBranch* belowUnknown = Point(unknown, BRANCH_POINT_1D, QStringLiteral("Below unknown"), kCtcUnitGuid, 200);
    Waveform(belowUnknown, QStringLiteral("below unknown time"), 1, k220::UnitG);

    ASSERT_TRUE(m_Db->GetOnlineUnitManager()->SaveAll());
    Reopen();
    unit = dynamic_cast<CCTC_Unit*>(m_Db->GetOnlineUnitManager()->FindUnit(kCtcUnitGuid));
    ASSERT_NE(unit, nullptr);
    QString message;
    EXPECT_FALSE(unit->BindCells(nullptr, message));
    EXPECT_EQ(message, QStringLiteral("Err pBranch"));
    ASSERT_TRUE(unit->BindCells(m_Db->GetTreeRoot(), message));
    const std::map<QString, QString> expected = {
        {QStringLiteral("wb mm/s 4"), QStringLiteral("wb 1")},
        {QStringLiteral("spec 10000 at 6"), QStringLiteral("spec 3")},
        {QStringLiteral("spec at 5"), QStringLiteral("spec 1")},
        {QStringLiteral("time at 5"), QStringLiteral("time 1")},
        {QStringLiteral("dc %"), QStringLiteral("battery 0")},
        {QStringLiteral("dc degC"), QStringLiteral("temp 0")},
        {QStringLiteral("ws200 time"), QStringLiteral("time 3")},
        {QStringLiteral("ws200 spec"), QStringLiteral("spec 3")},
        {QStringLiteral("ws100 time"), QStringLiteral("time 0")},
        {QStringLiteral("below unknown time"), QStringLiteral("time 3")},
    };
    EXPECT_EQ(Bound(unit), expected);
    unit->DeleteCells();
}

// Readings, batteries and temperatures of a bound sensor reach the file with the unit's
// instrument code; messages for other serials, without a usable time or with missing members
// change nothing.
TEST_F(CtcUnitTest, MessagesOfTheSystemReachTheFile) {
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(40871, "WS300"), MakeCtcSensor(200, "WS200")});
    ASSERT_NE(unit, nullptr);
    CBranch* tri = Point(m_Machine, BRANCH_POINT_3D, QStringLiteral("Tri"), kCtcUnitGuid, 40871);
    CDataCell* specX = Spectrum(tri, QStringLiteral("spec X"), 4, 1000);
    CDataCell* wbY = Wideband(tri, QStringLiteral("wb Y"), 5, k220::UnitG);
    CDataCell* timeZ = Waveform(tri, QStringLiteral("time Z"), 6, k220::UnitG);
    CDataCell* battery = Dc(tri, QStringLiteral("Battery"), k220::UnitPercent);
    CDataCell* temperature = Dc(tri, QStringLiteral("Temperature"), k220::UnitCelsius);
    CBranch* single = Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("Single"), kCtcUnitGuid, 200);
    CDataCell* wbSingle = Wideband(single, QStringLiteral("wb single"), 1, k220::UnitG);
    QString message;
    ASSERT_TRUE(unit->BindCells(m_Db->GetTreeRoot(), message));
    ASSERT_EQ(unit->GetCellCount(), 6);

    Json::Value shortY = Reading(Json::Value("40871"));
    shortY["Y"] = Axis(12799, 25600, 200, 2.0);
    Json::Value noFs = Reading(40871);
    noFs.removeMember("Fs");
    Json::Value badTime = Reading(40871);
    badTime["Time"] = "2024-03-07T14:05";
    Json::Value batteries(Json::arrayValue);
    for (int batt : {-1, 87}) {
        Json::Value b(Json::objectValue);
        b["Serial"] = 40871;
        b["Time"] = "2024-3-7 14:5";
        b["Batt"] = batt;
        batteries.append(b);
    }
    Json::Value temp(Json::objectValue);
    temp["Serial"] = 40871;
    temp["Time"] = "2024-3-7 14:6";
    temp["Temp"] = 23;
    Json::Value noTime = temp;
    noTime.removeMember("Time");
    Json::Value readings(Json::arrayValue);
    readings.append(Reading(200));
    Json::Value wrapped(Json::objectValue);
    wrapped["Reading"] = shortY;
    Json::Value wrappedNoFs(Json::objectValue);
    wrappedNoFs["Reading"] = noFs;
    Json::Value wrappedBadTime(Json::objectValue);
    wrappedBadTime["Reading"] = badTime;
    Json::Value other(Json::objectValue);
    other["Reading"] = Reading(12345);
    for (const Json::Value& m :
         {Message("NOT_DYN_READING", wrappedNoFs), Message("NOT_DYN_READING", wrappedBadTime),
          Message("NOT_DYN_READING", other), Message("NOT_DYN_TEMP", noTime),
          Message("NOT_DYN_READING", wrapped), Message("RTN_DYN_BATTS", batteries),
          Message("NOT_DYN_TEMP", temp), Message("RTN_DYN_READINGS", readings)})
        unit->DispatchMessage(m);
    ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
    const int32_t specId = specX->GetId(), wbYId = wbY->GetId(), timeId = timeZ->GetId(),
                  batteryId = battery->GetId(), temperatureId = temperature->GetId(),
                  wbSingleId = wbSingle->GetId();
    Reopen();
    // The text serial reached X and Z; Y was short.
    EXPECT_EQ(Tool(QStringLiteral(
                       "SELECT Instrument, DataLength, printf('%.1f', DataStep) FROM Tbl_Cell_Dyns WHERE "
                       "CellId = %1;")
                       .arg(specId)),
              QStringLiteral("17|501|2.0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Instrument, DataLength FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                       .arg(timeId)),
              QStringLiteral("17|12800"));
    EXPECT_TRUE(StoredValues(wbYId).empty());
    // The time of the messages: 14:05 UTC on 7 March 2024, stored as local time.
    const uint64_t local = wirelesstest::LocalTicksOfUtc(2024, 3, 7, 14, 5);
    const std::vector<MeasValue> batt = StoredValues(batteryId);
    ASSERT_EQ(batt.size(), 1u);
    EXPECT_EQ(batt[0].value1, 87.0);
    EXPECT_EQ(batt[0].instrType, 17);
    EXPECT_EQ(batt[0].time, local);
    const std::vector<MeasValue> temps = StoredValues(temperatureId);
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(temps[0].value1, 23.0);
    EXPECT_EQ(temps[0].time, local + 60ull * 10000000);
    const std::vector<MeasValue> wb = StoredValues(wbSingleId);
    ASSERT_EQ(wb.size(), 1u);
    // Z of a WS200: 3 g at 200 Hz as an RMS value.
    EXPECT_NEAR(wb[0].value1, 3 * 0.70710677, 3e-3);
    EXPECT_EQ(wb[0].instrType, 17);
}

// The sensor states of the system go into the state notes of the sensor's points.
TEST_F(CtcUnitTest, SensorStatesGoIntoThePointNotes) {
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(40871, "WS200"), MakeCtcSensor(7, "WS200")});
    ASSERT_NE(unit, nullptr);
    CBranch* point = Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("P"), kCtcUnitGuid, 40871);
    Waveform(point, QStringLiteral("time"), 1, k220::UnitG);
    CBranch* quiet = Point(m_Machine, BRANCH_POINT_1D, QStringLiteral("Q"), kCtcUnitGuid, 7);
    Waveform(quiet, QStringLiteral("time"), 1, k220::UnitG);
    QString message;
    ASSERT_TRUE(unit->BindCells(m_Db->GetTreeRoot(), message));
    Json::Value error(Json::objectValue);
    error["Error"] = "failed to write configuration of sensor 40871";
    unit->DispatchMessage(Message("NOT_ERR", error));
    error["Error"] = "failed to write configuration of the sensor";
    unit->DispatchMessage(Message("NOT_ERR", error));
    Json::Value failed(Json::objectValue);
    failed["Serial"] = 40871;
    unit->DispatchMessage(Message("NOT_DYN_READING_FAILED", failed));
    const int32_t pointId = point->GetId(), quietId = quiet->GetId();
    unit->DeleteCells();
    Reopen();
    const QString notes = Tool(
        QStringLiteral("SELECT group_concat(Text, '|') FROM Tbl_TreeNotes WHERE TreeId = %1;").arg(pointId));
    EXPECT_TRUE(notes.contains(QStringLiteral("Sensor 40871 Err write config"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Sensor 40871 NOT_DYN_READING_FAILED"))) << notes.toStdString();
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_TreeNotes WHERE TreeId = %1;").arg(quietId)),
              QStringLiteral("0"));
}

TEST_F(CtcUnitTest, MeasureNowWithoutASystemAnswersNotConnected) {
    CCTC_Unit* unit = AddUnit({MakeCtcSensor(40871, "WS200")}, QStringLiteral("127.0.0.1:1"));
    ASSERT_NE(unit, nullptr);
    QString message;
    EXPECT_FALSE(unit->MeasureNow(message, {}));
    EXPECT_EQ(message, QStringLiteral("Not connected"));
    EXPECT_FALSE(unit->IsConnected());
    // The collection, failing to connect, runs: MeasureNow leaves the connecting to it.
    ASSERT_TRUE(unit->StartCollectionThread());
    message.clear();
    EXPECT_FALSE(unit->MeasureNow(message, {}));
    EXPECT_EQ(message, QStringLiteral("Not connected"));
    unit->StopCollectionThread();
    EXPECT_TRUE(m_Sink.Messages().filter(QStringLiteral("Connect err")).size() >= 1)
        << m_Sink.Messages().join('\n').toStdString();
}

} // namespace
