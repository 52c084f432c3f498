// A Nimbet unit of a real file collecting from the gateway of the tests: the binding of the
// cells of a three-axis point, the sensor set-up, one polling round of the real 10 s pause, and
// the readings stored by the framework's save, read back with the sqlite3 tool.
#include "online/QueueUnitSupport.h"
#include "online/ReconnectSupport.h"
#include "online/wireless/StoredValues.h"
#include "online/wireless/TestGateway.h"

#include "core/ProgramKind.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/wireless/NimbetCells.h"
#include "online/wireless/NimbetUnit.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

using namespace wirelesstest;

namespace {

constexpr double kNimbetCollectionPi = 3.14159265358979323846;

// Writes the raw integers of a sine as a JSON array. The amplitude is divided by the calibration:
// 1 g at 1e-4 gives a peak of 10000. Rounding to whole numbers costs at most 0.00005 g, far below
// the tolerances of the tests.
std::string SineArray(int count, int rate, double hz, double amp, double calibration) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += std::to_string(
            std::lround(amp * std::sin(2 * kNimbetCollectionPi * hz * i / rate) / calibration));
    }
    return out + "]";
}

// A cached reading of 25600 Hz and 32768 samples: 1 g at 200 Hz on X, 0.5 g on Y, 0.25 g on Z.
std::string CachedReading() {
    // These two must agree with the "rate" and "trace" written as text below. The reading lasts
    // 32768 / 25600 = 1.28 s and holds 256 whole periods of 200 Hz, 128 samples each.
    const int rate = 25600, count = 32768;
    return "{\"time\": \"2024-03-01T10:00:00Z\", \"battery\": 3.5, \"temperature\": 21.5, \"rate\": 25600, "
           "\"trace\": 32768, \"calibration\": 1e-4, \"calibration_y\": 1e-4, \"calibration_z\": 1e-4, "
           "\"value\": " +
           SineArray(count, rate, 200, 1.0, 1e-4) +
           ", \"value_y\": " + SineArray(count, rate, 200, 0.5, 1e-4) +
           ", \"value_z\": " + SineArray(count, rate, 200, 0.25, 1e-4) + "}";
}

class NimbetCollectionTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        // The base class goes first, so the file is open before the mode changes; TearDown undoes
        // the two in reverse order.
        SetRunningInCollector(true);
    }
    void TearDown() override {
        SetRunningInCollector(false);
        dbtest::EvaluationFileTest::TearDown();
    }

    // Makes a cell, names and sets it, and only then puts it into the tree and the file, so both
    // receive the finished cell. A failed AddCell marks the test as failed but does not end it,
    // and the cell is returned all the same.
    template <class Cell>
    Cell* AddSetCell(CBranch* point, const QString& name, const std::function<void(Cell*)>& set) {
        auto* cell = new Cell(m_Db.get(), point);
        cell->SetName(name);
        set(cell);
        point->InsertChildSorted(cell);
        if (!m_Db->AddCell(cell))
            ADD_FAILURE() << "AddCell " << name.toStdString();
        return cell;
    }

    TestGateway m_Gateway;
};

// Takes one reading the whole way: the definition and the bound points, the start of the thread,
// the requests at the gateway, the messages, the save, and the values read from the reopened file.
// The replies and bindings have to be in place before the start, as the unit reads them then.
TEST_F(NimbetCollectionTest, ReadingsOfABoundSensorReachTheFile) {
    const QString guid = QStringLiteral("5a1d6c7e-0000-4000-8000-000000000009");
    const std::string uuid = "sensor-1";
    // Each sensor takes another way through the set-up: sensor-1 matches the gateway's settings,
    // "gone" is missing from the gateway's list, and sensor-2 differs in rate and length.
    const QString params = QStringLiteral(
        R"({"sensors": [{"uuid": "sensor-1", "name": "S1", "fs": 25600, "cnt": 32768, "wks": 60},
        {"uuid": "gone", "name": "Gone", "fs": 25600, "cnt": 32768, "wks": 60},
        {"uuid": "sensor-2", "name": "S2", "fs": 12800, "cnt": 16384, "wks": 300}]})");
    COnlineUnitList* list = m_Db->GetOnlineUnitManager();
    ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet,
                                      m_Gateway.BaseUrlText(), 1, 0, QString(), 0, params));
    auto* unit = dynamic_cast<Nimbet_Unit*>(list->FindUnit(guid));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->Sensors.size(), 3u);

    CBranch* point = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("Tri"));
    ASSERT_NE(point, nullptr);
    // A point is bound by two things: the GUID of the unit and, for its axes, the CRC-32 of the
    // sensor's uuid, the same key the unit uses for its Sensors.
    point->SetOnlineInstrumentGuid(guid);
    point->SetWirelessIdOfAll(Crc32OfText(uuid));
    ASSERT_TRUE(m_Db->StoreBranch(point));
    CBranch* other = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("Unknown sensor"));
    other->SetOnlineInstrumentGuid(guid);
    // The unit is right but none of its sensors has this key. The point is still counted among
    // those found, and is marked in the message.
    other->SetWirelessIdOfAll(Crc32OfText("not configured"));
    ASSERT_TRUE(m_Db->StoreBranch(other));
    // These points get no cells; they only make their sensors part of the set-up.
    for (const char* sensor : {"gone", "sensor-2"}) {
        CBranch* p = AddBranch(m_Machine, BRANCH_POINT_3D, QString::fromLatin1(sensor));
        p->SetOnlineInstrumentGuid(guid);
        p->SetWirelessIdOfAll(Crc32OfText(sensor));
        ASSERT_TRUE(m_Db->StoreBranch(p));
    }
    // Only sensor-2 is prepared for a settings write, as it is the only one the set-up should
    // write to.
    m_Gateway.AcceptConfiguration("sensor-2");

    // This cell and the next are of one class and differ in name and unit. The values checked
    // after the save show that 3.5 reaches the volt cell and 21.5 the Celsius cell.
    auto* battery = AddSetCell<CDataCellDC>(point, QStringLiteral("Battery"),
                                            [](CDataCellDC* c) { c->SetUnit(k220::UnitVolt); });
    auto* temperature = AddSetCell<CDataCellDC>(point, QStringLiteral("Temperature"),
                                                [](CDataCellDC* c) { c->SetUnit(k220::UnitCelsius); });
    auto* spec = AddSetCell<CDataCellSpec>(point, QStringLiteral("Spectrum Y"), [](CDataCellSpec* c) {
        c->SetUnit(k220::UnitG);
        c->SetBandRange(1000);
        c->SetLines(800);
        c->SetInput(5, 0);
    });
    // Half a second at 25600 Hz takes 12800 of the 32768 samples.
    auto* time = AddSetCell<CDataCellTime>(point, QStringLiteral("Time Z"), [](CDataCellTime* c) {
        c->SetUnit(k220::UnitG);
        c->SetFreqMax(10000);
        c->SetDuration(0.5f);
        c->SetInput(6, 0);
    });
    // The band from 10 to 1000 Hz contains the 200 Hz signal, and one second fits into the 1.28 s
    // of the reading. With this detector the 1 g peak is stored as 1 / sqrt(2) = 0.7071.
    auto* wideband =
        AddSetCell<CDataCellWideband>(point, QStringLiteral("Overall X"), [](CDataCellWideband* c) {
            c->SetUnit(k220::UnitG);
            c->SetFreqMin(10);
            c->SetFreqMax(1000);
            c->SetDuration(1.0f);
            c->SetDetectType(1);
            c->SetInput(4, 0);
        });
    ASSERT_TRUE(battery && temperature && spec && time && wideband);

    m_Gateway.SetReply(
        "/device/all/header",
        GatewayReply{200,
                     R"({"headers": [{"uuid": "sensor-1", "blename": "S1", "sample_rate": 25600,
                                        "trace_len": 32768, "wakeup_interval": 60},
                                        {"uuid": "sensor-2", "blename": "S2", "sample_rate": 25600,
                                        "trace_len": 32768, "wakeup_interval": 300}]})",
                     0,
                     false,
                     {}});
    // This reply has a time but no samples. The time is what tells the unit that a new reading
    // waits in the cache, which it then fetches with a request of its own.
    m_Gateway.SetSensorReply(uuid, "measurement/latest",
                             GatewayReply{200, R"({"time": "2024-03-01T10:00:00Z"})", 0, false, {}});
    m_Gateway.SetSensorReply(uuid, "cache/latest", GatewayReply{200, CachedReading(), 0, false, {}});

    ASSERT_TRUE(unit->StartCollectionThread());
    const auto start = std::chrono::steady_clock::now();
    // Ends with the first fetch of the cache. The limit of 20 s is twice the real pause, so one
    // round fits in; if none comes, the checks below fail instead of the test hanging.
    while (m_Gateway.RequestsTo("/device/sensor-1/cache/latest").empty() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The request seen at the gateway does not tell how far the unit is with the answer. Half a
    // second is also far shorter than the pause, so no second round starts before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the decoding of the reading
    unit->StopCollectionThread();

    const QStringList messages = m_Sink.Messages();
    const QStringList found = messages.filter(QStringLiteral("Found 4 points"));
    // The four are Tri, the point of the unknown sensor, and those of "gone" and sensor-2.
    ASSERT_EQ(found.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Gateway - Found 4 points : (")));
    EXPECT_TRUE(found[0].contains(QStringLiteral("%1, ").arg(point->GetId())));
    // The marks stand in front of the id of the point whose sensor the unit does not know.
    EXPECT_TRUE(found[0].contains(QStringLiteral("!! %1, ").arg(other->GetId())));
    // The separator follows the last id too, so the list ends with a comma and a blank before the
    // bracket.
    EXPECT_TRUE(found[0].endsWith(QStringLiteral(", )")));
    // The messages name a sensor by its configured name, "Gone", and not by its uuid.
    EXPECT_TRUE(messages.contains(QStringLiteral("Gateway - Sensor Gone is not available")));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Gateway - Setting up sensor S2 (12800 Hz, 16384 samples, 300 wakeup[s]) - Ok")));
    const auto puts = m_Gateway.RequestsTo("/device/sensor-2/configure");
    ASSERT_EQ(puts.size(), 1u);
    // The numbers are those of the definition; the gateway had reported 25600 Hz and 32768
    // samples. The equal wake-up interval is sent along, as the settings are written as a whole.
    EXPECT_EQ(puts[0].query, "&mode=2&sample_rate=12800&trace_len=16384&wakeup_interval=300");
    EXPECT_TRUE(messages.contains(QStringLiteral("Gateway - MeasLoop started")));
    EXPECT_TRUE(m_Gateway.RequestsTo("/device/sensor-1/cache/all").empty()) << "the settings matched";
    EXPECT_TRUE(m_Gateway.RequestsTo("/device/sensor-1/configure").empty());
    EXPECT_EQ(m_Gateway.RequestsTo("/device/sensor-1/cache/latest").size(), 1u);
    // All five belong to Tri; the other three points have no cells.
    EXPECT_EQ(unit->GetCellCount(), 5);

    ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
    // The ids are taken before Reopen, as the cells belong to the file that is closed there.
    // Afterwards they are looked up again by id.
    const QString batteryId = QString::number(battery->GetId());
    const QString temperatureId = QString::number(temperature->GetId());
    const QString specId = QString::number(spec->GetId());
    const QString timeId = QString::number(time->GetId());
    const QString widebandId = QString::number(wideband->GetId());
    Reopen();
    // One block of one value per static cell, each value the reading's at its measurement time
    // (10:00 UTC, stored as local time): battery and temperature as sent, X's 1 g as its RMS.
    const uint64_t local = LocalTicksOfUtc(2024, 3, 1, 10, 0);
    // The sent values come back almost exactly, hence 1e-6; the overall value is computed from the
    // samples and gets the wider 2e-3.
    struct StaticExpected {
        QString cellId;
        double value, tolerance;
    };
    for (const StaticExpected& e :
         {StaticExpected{batteryId, 3.5, 1e-6}, StaticExpected{temperatureId, 21.5, 1e-6},
          StaticExpected{widebandId, 0.70710677, 2e-3}}) {
        // One row whose Count adds up to 1: the reading was neither stored twice nor split.
        EXPECT_EQ(
            Tool(QStringLiteral("SELECT count(*) || '|' || sum(Count) FROM Tbl_Cell_Stats WHERE CellId = %1;")
                     .arg(e.cellId)),
            QStringLiteral("1|1"))
            << e.cellId.toStdString();
        const std::vector<MeasValue> values = StoredStaticValues(Cell(e.cellId.toInt()));
        ASSERT_EQ(values.size(), 1u) << e.cellId.toStdString();
        EXPECT_NEAR(values[0].value1, e.value, e.tolerance) << e.cellId.toStdString();
        EXPECT_EQ(values[0].instrType, 18) << e.cellId.toStdString();
        EXPECT_EQ(values[0].time, local) << e.cellId.toStdString();
    }
    // The spectrum cell's default window is the Hanning window.
    EXPECT_EQ(Tool(QStringLiteral("SELECT Instrument, DataLength, printf('%.4f', DataStep), FFTWindow, "
                                  "MaxSeverityId FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                       .arg(specId)),
              QStringLiteral("18|801|1.2500|2|-1"));
    // The step is in milliseconds here: 1000 / 25600 = 0.0390625, printed with five places. A time
    // signal has no window, hence the 0.
    EXPECT_EQ(Tool(QStringLiteral(
                       "SELECT Instrument, DataLength, printf('%.5f', DataStep), FFTWindow, MaxSeverityId "
                       "FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                       .arg(timeId)),
              QStringLiteral("18|12800|0.03906|0|-1"));

    // The program's reader: Y (0.5 g) at 200 Hz is the largest line, Z (0.25 g) the waveform.
    struct Expected {
        QString cellId;
        float min1, max1, tolerance;
    };
    // The spectrum holds RMS values: 0.5 / sqrt(2) = 0.35355, undivided because the signal falls
    // on a line. The time signal keeps its peaks of 0.25; with 128 samples per period one sample
    // falls exactly on each peak.
    for (const Expected& e :
         {Expected{specId, 0.0f, 0.35355f, 2e-3f}, Expected{timeId, -0.25f, 0.25f, 2e-3f}}) {
        CDataCell* cell = Cell(e.cellId.toInt());
        ASSERT_NE(cell, nullptr);
        // Text that is no number gives 0, so a missing record shows up as a failed header read
        // below.
        const int recordId =
            Tool(QStringLiteral("SELECT ID FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(e.cellId)).toInt();
        DynRecordHeader hdr;
        ASSERT_TRUE(cell->AsDynamic()->ReadDynRecordHeader(recordId, hdr)) << e.cellId.toStdString();
        EXPECT_NEAR(float{hdr.Min1}, e.min1, e.tolerance) << e.cellId.toStdString();
        EXPECT_NEAR(float{hdr.Max1}, e.max1, e.tolerance) << e.cellId.toStdString();
    }
}

// Over two rounds of the real pause: an unchanged time fetches the cache once, an earlier one
// again, and a response without a usable time counts as new only the first time.
// The gateway polled every 1.5 s instead of 10 s (ReadingsOfABoundSensorReachTheFile keeps the
// real pause).
struct ShortPoll {
    // Read before the constructor's body sets the short interval, as member initializers run
    // first. The interval is static and would stay short for the units of later tests; the
    // destructor puts it back even when an ASSERT leaves the test early.
    const int old = Nimbet_Unit::GetPollIntervalMs();
    ShortPoll() { Nimbet_Unit::SetPollIntervalMs(1500); }
    ~ShortPoll() { Nimbet_Unit::SetPollIntervalMs(old); }
};

// Steers the rounds from outside: it waits until the gateway has seen a request, changes the reply
// for the next round, and counts the fetches of the cache at the end.
TEST_F(NimbetCollectionTest, OnlyNewMeasurementsFetchTheCache) {
    const ShortPoll shortPoll;
    const QString guid = QStringLiteral("5a1d6c7e-0000-4000-8000-00000000000a");
    const QString params =
        QStringLiteral(R"({"sensors": [{"uuid": "a", "name": "A", "fs": 25600, "cnt": 32768, "wks": 60},
        {"uuid": "b", "name": "B", "fs": 25600, "cnt": 32768, "wks": 60}]})");
    COnlineUnitList* list = m_Db->GetOnlineUnitManager();
    ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet,
                                      m_Gateway.BaseUrlText(), 1, 0, QString(), 0, params));
    auto* unit = dynamic_cast<Nimbet_Unit*>(list->FindUnit(guid));
    ASSERT_NE(unit, nullptr);
    for (const char* sensor : {"a", "b"}) {
        CBranch* p = AddBranch(m_Machine, BRANCH_POINT_3D, QString::fromLatin1(sensor));
        p->SetOnlineInstrumentGuid(guid);
        p->SetWirelessIdOfAll(Crc32OfText(sensor));
        ASSERT_TRUE(m_Db->StoreBranch(p));
        // No cells are added, so an empty reading will do: only the requests are counted here.
        m_Gateway.SetSensorReply(sensor, "cache/latest", GatewayReply{200, "{}", 0, false, {}});
    }
    // The list names neither a nor b. Both are polled all the same, so a sensor missing from the
    // list is not left out of the rounds.
    m_Gateway.SetReply("/device/all/header", GatewayReply{200, "{}", 0, false, {}});
    m_Gateway.SetSensorReply("a", "measurement/latest",
                             GatewayReply{200, R"({"time": "2024-03-01T10:00:00Z"})", 0, false, {}});
    m_Gateway.SetSensorReply("b", "measurement/latest",
                             GatewayReply{200, R"({"time": "not a time"})", 0, false, {}});

    // Waits until the path was asked for count times. It returns without a word when the 25 s are
    // over; the counts checked at the end then fail.
    auto waitFor = [this](const std::string& path, size_t count) {
        const auto start = std::chrono::steady_clock::now();
        while (m_Gateway.RequestsTo(path).size() < count &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(25))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    ASSERT_TRUE(unit->StartCollectionThread());
    // The new reply for a has to be in place before round 2 asks; the pause of 1.5 s leaves time
    // for that.
    waitFor("/device/a/measurement/latest", 1);
    // Round 2 sees an earlier time for a, and b still without a time.
    m_Gateway.SetSensorReply("a", "measurement/latest",
                             GatewayReply{200, R"({"time": "2024-02-01T10:00:00Z"})", 0, false, {}});
    // The time goes back by a month and the cache is fetched again. So a time counts as new when
    // it differs from the last one, not only when it is later, and a sensor whose clock was set
    // back is not ignored.
    waitFor("/device/a/measurement/latest", 2);
    waitFor("/device/a/cache/latest", 2);
    // Round 3 sees the same time for a.
    waitFor("/device/a/measurement/latest", 3);
    // Leaves time for a wrong fetch in round 3 to show up, but ends well before a fourth round, so
    // the count of 3 below holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    unit->StopCollectionThread();
    EXPECT_EQ(m_Gateway.RequestsTo("/device/a/measurement/latest").size(), 3u);
    // For a these are rounds 1 and 2. For b it is round 1 alone, although its reply is without a
    // usable time in each round.
    EXPECT_EQ(m_Gateway.RequestsTo("/device/a/cache/latest").size(), 2u);
    EXPECT_EQ(m_Gateway.RequestsTo("/device/b/cache/latest").size(), 1u);
}

// Each start of the collection binds the cells anew: the readings of the run before wait for the
// save through that rebuild; a point taken from the unit meanwhile drops its values with one
// error line.
TEST_F(NimbetCollectionTest, ReadingsWaitThroughTheRebuildOfTheNextStart) {
    // Only the pause between rounds is shortened; the samples are still decoded in full.
    const ShortPoll shortPoll;
    const QString guid = QStringLiteral("5a1d6c7e-0000-4000-8000-00000000000b");
    const QString params =
        QStringLiteral(R"({"sensors": [{"uuid": "a", "name": "A", "fs": 25600, "cnt": 32768, "wks": 60},
        {"uuid": "b", "name": "B", "fs": 25600, "cnt": 32768, "wks": 60}]})");
    COnlineUnitList* list = m_Db->GetOnlineUnitManager();
    ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet,
                                      m_Gateway.BaseUrlText(), 1, 0, QString(), 0, params));
    auto* unit = dynamic_cast<Nimbet_Unit*>(list->FindUnit(guid));
    ASSERT_NE(unit, nullptr);
    // Keeps the points at hand, as that of b is taken from the unit between the two runs.
    std::map<std::string, CBranch*> points;
    for (const char* sensor : {"a", "b"}) {
        CBranch* p = AddBranch(m_Machine, BRANCH_POINT_3D, QString::fromLatin1(sensor));
        p->SetOnlineInstrumentGuid(guid);
        p->SetWirelessIdOfAll(Crc32OfText(sensor));
        ASSERT_TRUE(m_Db->StoreBranch(p));
        points[sensor] = p;
        // The time stays the same over both runs, so the second start has nothing new to fetch.
        // The values saved at the end can only come from the first run.
        m_Gateway.SetSensorReply(sensor, "measurement/latest",
                                 GatewayReply{200, R"({"time": "2024-03-01T10:00:00Z"})", 0, false, {}});
        m_Gateway.SetSensorReply(sensor, "cache/latest", GatewayReply{200, CachedReading(), 0, false, {}});
    }
    m_Gateway.SetReply("/device/all/header", GatewayReply{200, "{}", 0, false, {}});
    auto* battery = AddSetCell<CDataCellDC>(points["a"], QStringLiteral("Battery"),
                                            [](CDataCellDC* c) { c->SetUnit(k220::UnitVolt); });
    auto* temperature = AddSetCell<CDataCellDC>(points["a"], QStringLiteral("Temperature"),
                                                [](CDataCellDC* c) { c->SetUnit(k220::UnitCelsius); });
    auto* removed = AddSetCell<CDataCellDC>(points["b"], QStringLiteral("Battery b"),
                                            [](CDataCellDC* c) { c->SetUnit(k220::UnitVolt); });
    ASSERT_TRUE(battery && temperature && removed);
    // Taken now, as the cell cannot be used after Reopen.
    const int32_t removedId = removed->GetId();
    // Each start reports its points once, so the number of these lines tells how often the cells
    // were bound.
    const auto rounds = [&] { return m_Sink.Messages().filter(QStringLiteral("Gateway - Found ")).size(); };

    ASSERT_TRUE(unit->StartCollectionThread());
    // The three entries are the battery and temperature of a and the battery of b. This is asked
    // again and again while the unit collects, so looking at the queue must leave its values for
    // the save.
    ASSERT_TRUE(
        reconnecttest::WaitUntil(20000, [&] { return reconnecttest::TakeQueuedTimes(*unit).size() == 3; }));
    unit->StopCollectionThread();
    // Taken only after the stop, when no round can add to the queue any more. It is the list the
    // stored values are compared with.
    const reconnecttest::QueuedTimes before = reconnecttest::TakeQueuedTimes(*unit);
    // An empty GUID unbinds the point, so the next start no longer finds the cell of b, while its
    // value from the first run is still queued.
    points["b"]->SetOnlineInstrumentGuid(QString());
    // The collection starts again, as after a lost gateway, and binds the cells anew.
    ASSERT_TRUE(unit->StartCollectionThread());
    // The first start gave one line; the second shows that the cells were bound anew. No reading
    // has to be waited for.
    ASSERT_TRUE(reconnecttest::WaitUntil(10000, [&] { return rounds() >= 2; }));
    unit->StopCollectionThread();
    // Still one after two starts: the time of the last measurement is kept through a stop.
    EXPECT_EQ(m_Gateway.RequestsTo("/device/a/cache/latest").size(), 1u);
    QStringList lines;
    // Only the unit's own lines are compared; mid(10) cuts off "Gateway - ", which is ten
    // characters long.
    for (const QString& m : m_Sink.Messages())
        if (m.startsWith(QStringLiteral("Gateway - ")))
            lines << m.mid(10);
    reconnecttest::ExpectDropLines(lines, before, {removedId});
    ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
    Reopen();
    // The values of a must be in the file and that of b must not, although all three were queued.
    reconnecttest::ExpectAllStored(*m_Db, "Nimbet", before, {removedId});
}

} // namespace

// The set-up of the sensors against a gateway that answered its header list and then went: the
// first sensor waits the request time-out, the others are not asked and are named in the log.
// A stop during the set-up ends it before the next sensor.
TEST_F(NimbetCollectionTest, TheSetUpAsksAGatewayThatDidNotAnswerNoMoreAndEndsOnTheStopFlag) {
    const QString guid = QStringLiteral("5a1d6c7e-0000-4000-8000-00000000000c");
    constexpr int kSensors = 8;
    QStringList sensors;
    QStringList headers;
    // The definition and the gateway's list differ in all three settings for each sensor, so the
    // set-up has to write to all eight. None could pass as already set.
    for (int n = 1; n <= kSensors; ++n) {
        sensors << QStringLiteral(R"({"uuid": "s%1", "name": "S%1", "fs": 12800, "cnt": 16384, "wks": 300})")
                       .arg(n);
        headers << QStringLiteral(R"({"uuid": "s%1", "blename": "S%1", "sample_rate": 25600, )"
                                  R"("trace_len": 32768, "wakeup_interval": 60})")
                       .arg(n);
    }
    COnlineUnitList* list = m_Db->GetOnlineUnitManager();
    ASSERT_TRUE(list->AddOrUpdateUnit(
        guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet, m_Gateway.BaseUrlText(), 1, 0, QString(), 0,
        QStringLiteral(R"({"sensors": [%1]})").arg(sensors.join(QStringLiteral(", ")))));
    auto* unit = dynamic_cast<Nimbet_Unit*>(list->FindUnit(guid));
    ASSERT_NE(unit, nullptr);
    for (int n = 1; n <= kSensors; ++n) {
        const std::string uuid = "s" + std::to_string(n);
        CBranch* p = AddBranch(m_Machine, BRANCH_POINT_3D, QString::fromStdString(uuid));
        p->SetOnlineInstrumentGuid(guid);
        p->SetWirelessIdOfAll(Crc32OfText(uuid));
        ASSERT_TRUE(m_Db->StoreBranch(p));
    }
    m_Gateway.SetReply(
        "/device/all/header",
        GatewayReply{
            200, "{\"headers\": [" + headers.join(QStringLiteral(", ")).toStdString() + "]}", 0, false, {}});
    // Changes the answer to the DELETE, the first request for a sensor. That one answer decides
    // whether the gateway seems silent or refusing, so no reply for the PUT is needed.
    const auto setTo = [this](const GatewayReply& reply) {
        for (int n = 1; n <= kSensors; ++n)
            m_Gateway.SetReply("/device/s" + std::to_string(n) + "/cache/all", reply);
    };
    // Each sensor tried costs one DELETE, so this counts the sensors the set-up has reached.
    const auto deletes = [this] {
        size_t count = 0;
        for (const GatewayRequest& r : m_Gateway.Requests())
            count += r.method == "DELETE" ? 1 : 0;
        return count;
    };
    // Compares whole lines, not parts of them. The last look after the loop decides, so a line
    // that comes just at the end of the time still counts.
    const auto waitForLine = [this](const QString& line, int seconds) {
        const auto start = std::chrono::steady_clock::now();
        while (!m_Sink.Messages().contains(line) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_Sink.Messages().contains(line);
    };

    // Gone after the header list: one time-out, not one per sensor.
    setTo(GatewayReply{0, "", 0, true, {}});
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(unit->StartCollectionThread());
    // The line comes at the end of the set-up even when sensors failed. The result is kept and
    // only checked after the stop, so a failed check does not leave the test with the thread
    // running.
    const bool setUp = waitForLine(QStringLiteral("Gateway - Sensors set..."), 60);
    const double setUpMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    unit->StopCollectionThread();
    ASSERT_TRUE(setUp) << m_Sink.Messages().join('\n').toStdString();
    EXPECT_EQ(deletes(), 1u);
    // The bound is 8 s. Eight sensors waiting 2 s each would take 16 s, so it tells one time-out
    // from one per sensor with room for a slow machine.
    EXPECT_LT(setUpMs, 4 * 2000.0) << "one request time-out is 2 s";
    // The sensors are set up in the order of their keys.
    std::map<uint32_t, QString> byKey;
    // The map sorts by the CRC-32 as the unit's own table does, so the test works out which sensor
    // is asked first instead of naming it.
    for (int n = 1; n <= kSensors; ++n)
        byKey[Crc32OfText("s" + std::to_string(n))] = QStringLiteral("S%1").arg(n);
    QStringList names;
    for (const auto& [key, name] : byKey)
        names << name;
    // Takes the first name out of the list; the seven left are those the message below has to
    // name, in the same order.
    const QString first = names.takeFirst();
    // The configured names are the uuids in capitals, so "S3" in small letters is the path part
    // "s3" again.
    EXPECT_TRUE(m_Gateway.RequestsTo("/device/" + first.toLower().toStdString() + "/cache/all").size() == 1u);
    const QStringList messages = m_Sink.Messages();
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Gateway - Setting up sensor %1 (12800 Hz, 16384 samples, 300 wakeup[s]) - Failed")
            .arg(first)));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("Gateway - The gateway did not answer; sensors not set up: ") +
                          names.join(QStringLiteral(", "))))
        << messages.join('\n').toStdString();

    // A gateway that refuses each sensor slowly: every sensor is asked, until the stop.
    m_Sink.Clear();
    // Both logs are emptied, or the DELETE and the lines of the first run would count for the
    // second.
    m_Gateway.ClearRequests();
    // A refusal is an answer, so the set-up goes on to the next sensor, one second each. All eight
    // would take about 8 s, long enough to stop it midway.
    setTo(GatewayReply{500, "", 1000, false, {}});
    ASSERT_TRUE(unit->StartCollectionThread());
    start = std::chrono::steady_clock::now();
    // The second DELETE shows that the first refusal did not end the set-up.
    while (deletes() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(deletes(), 2u);
    start = std::chrono::steady_clock::now();
    unit->StopCollectionThread();
    const double stopMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A third request may go out between the last count and the stop, but no more: the flag is
    // looked at before each sensor.
    EXPECT_LE(deletes(), 3u);
    // At most the request under way has to be waited for. Going on through the six sensors left
    // would take about 6 s and break this bound of 4 s.
    EXPECT_LT(stopMs, 2 * 2000.0);
    // Ended early, the unit is still prepared: the stop's save takes what its cells hold.
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Gateway - Unit is prepared")))
        << m_Sink.Messages().join('\n').toStdString();
}
