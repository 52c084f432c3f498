// The machine description of the condition advisor on a real file: a machine with bearings,
// notes, measuring points of one to three axes and cells below them, stored, closed and opened
// again by a fresh database object, then exported and compared with the JSON written out here.
#include "JsonTestSupport.h"
#include "TreeFileSupport.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/ProgramVersion.h"
#include "model/cells/CellAdvisorJson.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/BranchJson.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using dbtest::TracedSqliteDb;

Json::Value Parse(const char* text) {
    return dbtest::ParseJson(text);
}

using dbtest::ExpectSameJson;

using dbtest::LocalTicks;

// Fills a file through m_Db, closes it and opens it again through m_Fresh, so the tests see only
// what really reached the file. Objects made while seeding belong to the old tree; what a test
// needs later is kept as an id and looked up again in m_Fresh.
class AdvisorFile : public dbtest::TreeFileTest {
protected:
    void SetUp() override {
        TreeFileTest::SetUp();
        // Leaves a single row in Tbl_Info that carries the running program's version number. Its
        // Route_Format of 1 has to agree with the format set on m_Db below, because the second
        // database object learns about the file only from the file.
        Sql(QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, Orvex_Version, Route_Format) "
                           "VALUES(25, %1, 1);")
                .arg(GetProgramVersionNumber()));
        // A current file keeps the data of all cells in the shared tables.
        m_Db.SetRouteFormat(1);
        Seed();
        // The first connection is closed before the second object opens the same path.
        m_Db.Disconnect();
        m_Fresh = std::make_unique<TracedSqliteDb>(&m_Sink);
        ASSERT_TRUE(m_Fresh->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Fresh->OpenAndCheck(&code, nullptr, nullptr));
        ASSERT_NE(m_Fresh->GetTreeRoot(), nullptr);
        // The lookup gives a general tree item. The cast yields null both when the id is not found
        // and when the item is no branch, and the check below catches either.
        m_Machine = dynamic_cast<CBranch*>(m_Fresh->FindTreeItem(m_MachineId));
        ASSERT_NE(m_Machine, nullptr);
    }

    // Stores one machine with three points whose values are picked so that the optional parts of
    // the JSON occur both present and absent. The order of the calls matters: the expected export
    // lists bearings, notes, points and cells in the order in which they are added here.
    void Seed() {
        // The database object owns the root it stored.
        m_Seeded = AddBranch(nullptr, BRANCH_GENERAL, QStringLiteral("Plant"));
        ASSERT_NE(m_Seeded, nullptr);
        CBranch* machine = AddBranch(m_Seeded, BRANCH_MACHINE, QStringLiteral("Pump ½"));
        ASSERT_NE(machine, nullptr);
        m_MachineId = machine->GetId();
        BearingRec a;
        a.Name = QStringLiteral("6205");
        a.FTF = 0.5;
        a.BSF = 2.25;
        a.BPFO = 3.5;
        a.BPFI = 5.5;
        // The second bearing starts as a copy, so only its name and FTF differ; the 2.25, 3.5 and
        // 5.5 appear twice in the expected JSON.
        BearingRec b = a;
        b.Name = QStringLiteral("NU 206");
        b.FTF = 0.25;
        ASSERT_TRUE(machine->SetBearings({a, b}));
        TreeNoteRec failure;
        failure.time = LocalTicks(2024, 2, 10, 12, 30);
        failure.text = QStringLiteral("Bearing noise");
        failure.failureType = 3;
        failure.failureUserText = QStringLiteral("outer race");
        failure.failureSeverity = 75;
        failure.failureSolved = 1;
        TreeNoteRec plain;
        plain.time = LocalTicks(2024, 2, 11, 8, 0);
        plain.text = QStringLiteral("Oil changed");
        // Copied from the note without a failure, so only the type sets it apart: the untouched
        // type is exported as "none", while 9 has no name and gives an empty text.
        TreeNoteRec unknown = plain;
        unknown.time = LocalTicks(2024, 2, 12, 9, 15);
        unknown.text = QStringLiteral("Code 9");
        unknown.failureType = 9;
        for (TreeNoteRec* note : {&failure, &plain, &unknown})
            ASSERT_TRUE(m_Db.SaveTreeNote(machine, *note));

        CBranch* p1 = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        CBranch* p2 = AddBranch(machine, BRANCH_POINT_2D, QStringLiteral("P2"));
        CBranch* p3 = AddBranch(machine, BRANCH_POINT_3D, QStringLiteral("P3"));
        ASSERT_TRUE(p1 && p2 && p3);
        // P1: a type-1 sensor without "ss"; P2: a sensor id of -1 and one of 7; P3: ids 3, 0, 4.
        SetSensor(p1, 1, 5, 1, 50.0, DBL_MAX, DBL_MAX, u"radial");
        // Id -1 still counts as a sensor and gives a full channel entry. On the next line the
        // offset is DBL_MAX, the marker for no value, which is exported as 0.0.
        SetSensor(p2, 2, -1, 2, 10.0, 0.25, 45.0, u"x");
        SetSensor(p2, 3, 7, 2, 20.0, DBL_MAX, 135.0, u"y");
        SetSensor(p3, 4, 3, 2, 30.0, 1.5, 0.0, u"h");
        // Id 0 means that no sensor is assigned. The export puts null in this place instead of
        // dropping it, so the third channel stays at array index 2; the 40.0 and 1.5 given here
        // must not show up.
        SetSensor(p3, 5, 0, 2, 40.0, 1.5, 90.0, u"v");
        SetSensor(p3, 6, 4, 2, 60.0, 2.5, 180.0, u"a");

        CDataCell* spectrum = AddCell(p1, 7, QStringLiteral("Spectrum"));
        spectrum->SetFreqMin(2.0f);
        spectrum->SetBandRange(1000.0f);
        spectrum->SetLines(800);
        spectrum->SetWindowType(1, 0);
        // Comes after the setters so that the settings are in the file; the export is made from
        // the reopened file and not from this object.
        ASSERT_TRUE(spectrum->InsertIntoDb());
        m_SpectrumId = spectrum->GetId();
        // The three records differ in their speed: a real one, the marker DBL_MAX and a negative
        // one. Only the first may produce "speed_hz". Their order fixes the indexes 0 to 2 of
        // m_RecordIds that the tests use.
        SaveSpectrum(spectrum, LocalTicks(2024, 3, 1, 8, 0), 24.75, 1.25, {0.5f, 1.0f, 2.0f});
        SaveSpectrum(spectrum, LocalTicks(2024, 3, 2, 8, 0), DBL_MAX, 2.5, {0.25f, 0.75f});
        SaveSpectrum(spectrum, LocalTicks(2024, 3, 3, 8, 0), -1.0, 0.5, {1.5f});

        CDataCell* overall = AddCell(p1, 1, QStringLiteral("Overall"));
        overall->SetFreqMin(10.0f);
        overall->SetFreqMax(1000.0f);
        overall->SetDuration(1.0f);
        overall->SetDetectType(1);
        ASSERT_TRUE(overall->InsertIntoDb());
        // The export is limited to the newest 20 values. The counts 25, 21 and 3 used in this
        // method lie well above, just above and below that limit.
        AppendValues(overall, 25);

        CDataCell* envelope = AddCell(p2, 8, QStringLiteral("Envelope"));
        envelope->SetEnvFreqMin(500.0f);
        envelope->SetEnvFreqMax(10000.0f);
        envelope->SetBandRange(200.0f);
        envelope->SetLines(400);
        envelope->SetWindowType(1, 0);
        ASSERT_TRUE(envelope->InsertIntoDb());
        // Orbit, Order, Envelope and Time get no records, so their data is exported as an empty
        // amplitude list.
        AddCell(p3, 12, QStringLiteral("Orbit"));
        AddCell(p3, 13, QStringLiteral("Order"));
        CDataCell* time = AddCell(p3, 9, QStringLiteral("Time"));
        time->SetFreqMin(0.0f);
        time->SetFreqMax(5000.0f);
        time->SetDuration(0.5f);
        ASSERT_TRUE(time->InsertIntoDb());
        CDataCell* manual = AddCell(p3, 3, QStringLiteral("Manual"));
        AppendValues(manual, 21);
        m_ManualId = manual->GetId();
        CDataCell* dc = AddCell(p3, 4, QStringLiteral("DC"));
        AppendValues(dc, 3);
        m_DcId = dc->GetId();
    }

    // Changes one slot of the point's sensor block. The position counts through the slots of all
    // point kinds: 1 is for the 1D point, 2 and 3 for the 2D point, 4 to 6 for the 3D point. The
    // export counts from 0 within the point, so position 6 becomes channel 2.
    void SetSensor(CBranch* point, int32_t position, int32_t sensorId, int32_t type, double k, double q,
                   double angle, const char16_t* pos) {
        ChannelSensorRec block[kChannelSensorCount];
        // The whole block is read, changed in one slot and written back. Starting from an empty
        // block would wipe the slots set by earlier calls, for example position 2 when position 3
        // is set.
        ASSERT_TRUE(point->GetChannelSensors(block, false));
        ChannelSensorRec* slot = GetChannelSensorSlot(block, uint32_t(position));
        ASSERT_NE(slot, nullptr);
        slot->SensorId = sensorId;
        slot->Sensor.Type = type;
        slot->Sensor.K = k;
        slot->Sensor.Q = q;
        slot->Sensor.Unit = k220::UnitMmPerS;
        slot->Angle = angle;
        slot->Pos = QString::fromUtf16(pos);
        ASSERT_TRUE(point->SetChannelSensors(block, false));
    }

    // Stores one spectrum record and appends its new id to m_RecordIds, so the index of an id
    // there is the number of earlier calls.
    void SaveSpectrum(CDataCell* cell, uint64_t time, double speed, double step,
                      const std::vector<float>& lines) {
        DynRecordHeader hdr;
        hdr.Time = time;
        hdr.Speed = speed;
        hdr.DataStep = step;
        // The samples are passed below as a bare pointer, so this count is the only statement of
        // their number and must match the vector.
        hdr.ItemCount = int32_t(lines.size());
        std::vector<DynSample> items;
        for (float f : lines)
            items.push_back({f, 0});
        // Goes in as 0 and comes back as the id of the stored record.
        int id = 0;
        ASSERT_TRUE(m_Db.SaveSpectrumRecordKind0(cell, id, hdr, items.data()));
        m_RecordIds.push_back(id);
    }

    // Values an hour apart from 2024-03-01 00:00: value i is i + 0.5, with 25 Hz on the even ones.
    void AppendValues(CDataCell* cell, int count) {
        std::vector<MeasValue> values;
        for (int i = 0; i < count; ++i) {
            MeasValue v{};
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            // An hour is 36,000,000,000 ticks, that is ten million a second. Value 24 therefore
            // falls on 2024-03-02 00:00, which ValueObjects has to reproduce.
            v.time = LocalTicks(2024, 3, 1, 0, 0) + uint64_t(i) * 36000000000ull;
            SetMeasValueMain(v, i + 0.5);
            // DBL_MAX marks a value without a speed; for the odd values the export leaves the
            // "speed_hz" key out.
            SetMeasValueSpeed(v, i % 2 ? DBL_MAX : 25.0);
            values.push_back(v);
        }
        ASSERT_TRUE(m_Db.AppendStatValues(cell, values));
    }

    // Looks in the reopened database. The selection map is keyed by cell pointer, so its keys must
    // come from here and not from the objects made in Seed.
    CDataCell* Cell(int32_t id) const { return m_Fresh->FindCell(id); }

    // Record and note times are formatted as local times: UTC keeps them as stored.
    testsupport::ScopedEnv m_Tz{"TZ", "UTC"};
    CBranch* m_Seeded = nullptr;
    std::unique_ptr<TracedSqliteDb> m_Fresh;
    // Points into the tree of m_Fresh and is valid only as long as that object lives.
    CBranch* m_Machine = nullptr;
    int32_t m_MachineId = 0;
    int32_t m_SpectrumId = 0;
    int32_t m_ManualId = 0;
    int32_t m_DcId = 0;
    std::vector<int> m_RecordIds;
};

// The static values i to count - 1 as the advisor gets them.
Json::Value ValueObjects(int from, int count) {
    Json::Value values(Json::arrayValue);
    for (int i = from; i < count; ++i) {
        Json::Value v(Json::objectValue);
        char time[32];
        // Mirrors the times of AppendValues: i = 5 gives 2024/03/01T05:00:00Z and i = 24 gives
        // 2024/03/02T00:00:00Z. The day is not carried into the next month, so i has to stay below
        // 744.
        std::snprintf(time, sizeof time, "2024/03/%02dT%02d:00:00Z", 1 + i / 24, i % 24);
        v["date_time"] = time;
        v["amplitude"] = i + 0.5;
        if (i % 2 == 0)
            v["speed_hz"] = 25.0;
        values.append(v);
    }
    return values;
}

TEST_F(AdvisorFile, TheMachineExportsItsWholeSubtree) {
    AdvisorRecordSelection selection;
    selection.mode = AdvisorRecordSelection::kUseMap;
    // Picks the middle record, stored with DBL_MAX as its speed, so the expected spectrum data has
    // no "speed_hz". Without this entry the export would take the last record.
    selection.records[Cell(m_SpectrumId)] = m_RecordIds[1];
    const Json::Value got = m_Machine->ExportTreeJson(selection);
    // The texts "values", "manual" and "dc" only hold the place of the long value lists, which are
    // put in below. P1 has sensitivity 1.0 although its K is 50, because a type-1 sensor without
    // "ss" counts as 1.
    Json::Value expected = Parse(R"({
      "name": "Pump ½", "tree_item_type": "machine", "gear_ratio": 1.0,
      "bearings": [
        {"name": "6205", "ftf": 0.5, "bsf": 2.25, "bpfo": 3.5, "bpfi": 5.5},
        {"name": "NU 206", "ftf": 0.25, "bsf": 2.25, "bpfo": 3.5, "bpfi": 5.5}],
      "notes": [
        {"date_time": "2024/02/10T12:30:00Z", "text": "Bearing noise", "failure_type": "unbalance",
         "failure_user_text": "outer race", "failure_severity": 75, "failure_solved": 1},
        {"date_time": "2024/02/11T08:00:00Z", "text": "Oil changed", "failure_type": "none",
         "failure_user_text": "", "failure_severity": 0, "failure_solved": 0},
        {"date_time": "2024/02/12T09:15:00Z", "text": "Code 9", "failure_type": "",
         "failure_user_text": "", "failure_severity": 0, "failure_solved": 0}],
      "children": [
        {"name": "P1", "tree_item_type": "measuring_point", "gear_ratio": 1.0,
         "sensor": {"dimension": "1D", "channels": [
           {"channel": 0, "angle": 0.0, "unit": "mm/s", "sensitivity": 1.0, "offset": 0.0, "direction": "radial"}]},
         "bearings": [], "notes": [],
         "children": [
           {"name": "Spectrum", "tree_item_type": "measurement",
            "params": {"measurement_type": "Spectrum", "unit": "mm/s", "band_min": 2.0, "band_range": 1000.0,
                       "band_unit": "Hz", "lines": 800, "window_type": "Rectangular"},
            "data": {"date_time": "2024/03/02T08:00:00Z", "linestep_hz": 2.5, "lines": [0.25, 0.75]}},
           {"name": "Overall", "tree_item_type": "measurement",
            "params": {"measurement_type": "Overall", "unit": "mm/s", "band_min": 10.0, "band_max": 1000.0,
                       "band_unit": "Hz", "length": 1.0, "detect_type": "RMS"},
            "data": "values"}]},
        {"name": "P2", "tree_item_type": "measuring_point", "gear_ratio": 1.0,
         "sensor": {"dimension": "2D", "channels": [
           {"channel": 0, "angle": 45.0, "unit": "mm/s", "sensitivity": 10.0, "offset": 0.25, "direction": "x"},
           {"channel": 1, "angle": 135.0, "unit": "mm/s", "sensitivity": 20.0, "offset": 0.0, "direction": "y"}]},
         "bearings": [], "notes": [],
         "children": [
           {"name": "Envelope", "tree_item_type": "measurement",
            "params": {"measurement_type": "Demod-Spectrum", "unit": "g", "freq_min": 500.0,
                       "freq_max": 10000.0, "freq_unit": "Hz", "band_range": 200.0, "band_range_unit": "Hz",
                       "lines": 400, "window_type": "Rectangular"},
            "data": {"amplitude": []}}]},
        {"name": "P3", "tree_item_type": "measuring_point", "gear_ratio": 1.0,
         "sensor": {"dimension": "3D", "channels": [
           {"channel": 0, "angle": 0.0, "unit": "mm/s", "sensitivity": 30.0, "offset": 1.5, "direction": "h"},
           null,
           {"channel": 2, "angle": 180.0, "unit": "mm/s", "sensitivity": 60.0, "offset": 2.5, "direction": "a"}]},
         "bearings": [], "notes": [],
         "children": [
           {"name": "Orbit", "tree_item_type": "measurement",
            "params": {"measurement_type": "Orbit", "unit": "µm"}, "data": {"amplitude": []}},
           {"name": "Order", "tree_item_type": "measurement",
            "params": {"measurement_type": "Orders", "unit": "mm/s"}, "data": {"amplitude": []}},
           {"name": "Time", "tree_item_type": "measurement",
            "params": {"measurement_type": "Time", "unit": "g", "band_min": 0.0, "band_max": 5000.0,
                       "band_unit": "Hz", "length": 0.5, "detect_type": "Undefined"},
            "data": {"amplitude": []}},
           {"name": "Manual", "tree_item_type": "measurement",
            "params": {"measurement_type": "Manual", "unit": "°C"}, "data": "manual"},
           {"name": "DC", "tree_item_type": "measurement",
            "params": {"measurement_type": "DC", "unit": "V"}, "data": "dc"}]}]
    })");
    // 25 values give the newest 20; 21 give 20 from the second oldest; 3 give 3.
    expected["children"][0]["children"][1]["data"] = ValueObjects(5, 25);
    // The indexes follow the order of the children: the third point is P3, and Manual and DC are
    // its fourth and fifth cells. Adding a cell before them in Seed shifts these paths.
    expected["children"][2]["children"][3]["data"] = ValueObjects(1, 21);
    expected["children"][2]["children"][4]["data"] = ValueObjects(0, 3);
    ExpectSameJson(got, expected);
    // The forwarder gives the same, and nothing was written to the file.
    EXPECT_EQ(m_Machine->ToAdvisorJson(selection), got);
}

TEST_F(AdvisorFile, TheSelectionChoosesTheSpectrumRecord) {
    CDataCell* spectrum = Cell(m_SpectrumId);
    ASSERT_NE(spectrum, nullptr);
    // The base form is what a dynamic cell exports when no record is chosen or readable.
    const Json::Value base = Parse(R"({"amplitude": []})");
    struct Case {
        const char* what;
        int32_t mode;
        int recordIndex; // -1: not in the map
        const char* expected;
    } cases[] = {
        {"from the map, with its speed", 1, 0,
         R"({"date_time": "2024/03/01T08:00:00Z", "speed_hz": 24.75, "linestep_hz": 1.25,
             "lines": [0.5, 1.0, 2.0]})"},
        {"from the map, the no-speed marker", 1, 1,
         R"({"date_time": "2024/03/02T08:00:00Z", "linestep_hz": 2.5, "lines": [0.25, 0.75]})"},
        {"missing from the map: the last record, a negative speed", 1, -1,
         R"({"date_time": "2024/03/03T08:00:00Z", "linestep_hz": 0.5, "lines": [1.5]})"},
        {"another mode asks for no record", 2, 0, R"({"amplitude": []})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvisorRecordSelection selection;
        selection.mode = c.mode;
        // With -1 the map stays empty while the mode still asks for a record, which leads to the
        // last one, of 3 March. In the case with mode 2 the map does have an entry, and it is
        // ignored.
        if (c.recordIndex >= 0)
            selection.records[spectrum] = m_RecordIds[size_t(c.recordIndex)];
        Json::Value got;
        EXPECT_TRUE(spectrum->GetRecordJson(got, selection));
        ExpectSameJson(got, Parse(c.expected));
    }
    // A record id that cannot be read gives the base form.
    AdvisorRecordSelection gone;
    gone.mode = 1;
    // No stored record has this id. An entry that leads nowhere gives the base form; it does not
    // fall back to the last record as a missing entry does.
    gone.records[spectrum] = 999;
    Json::Value got;
    spectrum->GetRecordJson(got, gone);
    ExpectSameJson(got, base);
    // A spectrum without records gives the base form, whatever the selection.
    CDataCell* empty = CreateNewDataCell(7, m_Fresh.get(), m_Machine);
    ASSERT_NE(empty, nullptr);
    empty->SetName(QStringLiteral("Empty"));
    m_Machine->InsertChildSorted(empty);
    ASSERT_TRUE(m_Fresh->AddCell(empty));
    AdvisorRecordSelection any;
    // The map has no entry for this cell, so its last record is asked for, and there is none.
    any.mode = 1;
    empty->GetRecordJson(got, any);
    ExpectSameJson(got, base);
}

// Stored times are local wall-clock times: the texts show them as stored, in winter and in
// summer time alike, whatever the zone.
TEST_F(AdvisorFile, TimesShowTheStoredLocalTimeInAZoneWithSummerTime) {
    // Replaces the UTC of the fixture for this test. Berlin is one hour ahead of UTC in January
    // and two in July, so a conversion would show: 23:30 would turn into 22:30 or 00:30, and
    // 12:00:05 into 10:00:05 or 14:00:05. The Z in the texts belongs to the format and does not
    // mean that the time was converted.
    const testsupport::ScopedEnv berlin("TZ", "Europe/Berlin");
    CDataCell* spectrum = Cell(m_SpectrumId);
    CDataCell* dc = Cell(m_DcId);
    ASSERT_TRUE(spectrum && dc);
    const struct Case {
        const char* text;
        uint64_t time;
    } cases[] = {
        {"2024/01/15T23:30:00Z", LocalTicks(2024, 1, 15, 23, 30)},
        {"2024/07/01T12:00:05Z", LocalTicks(2024, 7, 1, 12, 0, 5)},
    };
    // Searches the whole list, because the notes and values stored by Seed stand in it beside the
    // new ones.
    const auto has = [](const Json::Value& list, const char* text) {
        for (const Json::Value& entry : list)
            if (entry["date_time"].asString() == text)
                return true;
        return false;
    };
    std::vector<int> recordIds;
    for (const Case& c : cases) {
        TreeNoteRec note;
        note.time = c.time;
        note.text = QString::fromLatin1(c.text);
        ASSERT_TRUE(m_Fresh->SaveTreeNote(m_Machine, note));
        DynRecordHeader hdr;
        hdr.Time = c.time;
        hdr.DataStep = 1.0;
        hdr.ItemCount = 1;
        DynSample line{1.0f, 0};
        // emplace_back adds a 0 and returns a reference to it, which the call fills with the new
        // record's id. The ids thus line up with the cases by index.
        ASSERT_TRUE(m_Fresh->SaveSpectrumRecordKind0(spectrum, recordIds.emplace_back(), hdr, &line));
        MeasValue value{};
        InitMeasValue(value);
        SetMeasValueType(value, 1);
        value.time = c.time;
        SetMeasValueMain(value, 1.0);
        std::vector<MeasValue> values{value};
        ASSERT_TRUE(m_Fresh->AppendStatValues(dc, values));
    }
    AdvisorRecordSelection selection;
    selection.mode = AdvisorRecordSelection::kUseMap;
    const Json::Value notes = m_Machine->ExportTreeJson(selection)["notes"];
    Json::Value stored;
    // The DC cell now has five values, three from Seed and two from here. That is below the limit
    // of 20, so both new ones must be in the list although they were not stored in order of time.
    dc->GetRecordJson(stored, selection);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_TRUE(has(notes, cases[i].text));
        EXPECT_TRUE(has(stored, cases[i].text));
        // Replaces the entry of the round before, so each record is read by its own id.
        selection.records[spectrum] = recordIds[i];
        Json::Value record;
        ASSERT_TRUE(spectrum->GetRecordJson(record, selection));
        EXPECT_EQ(record["date_time"].asString(), cases[i].text);
    }
}

TEST_F(AdvisorFile, AdvisorCsvOffGivesTheBaseFormEvenWithRecords) {
    // The setting is read once a process: a process of its own starts from the file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CDataCell* spectrum = Cell(m_SpectrumId);
    ASSERT_NE(spectrum, nullptr);
    // The child process runs the test program again up to this statement, SetUp included, so the
    // cell and the record ids it uses are its own. The setting has to be written before the first
    // GetRecordJson, which would otherwise read the old one. The comparison is made in the child
    // and reaches the parent only as exit code 0 or 1.
    EXPECT_EXIT(
        {
            QDir().mkpath(GetDataFolder());
            platform::WritePrivateProfileString(QStringLiteral("Other_v2"), QStringLiteral("AdvisorCSV"),
                                                QStringLiteral("0"), GetCfgIniPath());
            AdvisorRecordSelection selection;
            selection.mode = 1;
            selection.records[spectrum] = m_RecordIds[0];
            Json::Value got;
            spectrum->GetRecordJson(got, selection);
            std::exit(got == Parse(R"({"amplitude": []})") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AdvisorFile, ACellOfAnUnknownTypeGivesTheBaseInfoWithAnEmptyName) {
    // Has no parent and is never put into the tree, so it can live on the stack.
    CDataCell unknown(m_Fresh.get(), nullptr);
    unknown.SetName(QStringLiteral("?"));
    Json::Value node;
    unknown.ToAdvisorJson(node, AdvisorRecordSelection{});
    // The names come back sorted, and the list is compared as a whole: a band, length or window
    // entry for an unknown type would fail here.
    EXPECT_EQ(node["params"].getMemberNames(), (std::vector<std::string>{"measurement_type", "unit"}));
    EXPECT_EQ(node["params"]["measurement_type"], "");
    ExpectSameJson(node["data"], Parse(R"({"amplitude": []})"));
    EXPECT_EQ(node["tree_item_type"], "measurement");
}

TEST_F(AdvisorFile, BranchesOfOtherTypesAndWithoutContentKeepTheirArrays) {
    // The first pair is spelled out so that the element type of the list can be deduced; the
    // second is converted to it. Type 7 is exported as "unknown".
    for (const auto& [type, text] :
         {std::pair<int32_t, const char*>{BRANCH_GENERAL, "general"}, {7, "unknown"}}) {
        auto* branch = new CBranch(m_Fresh.get(), m_Machine, type);
        branch->SetName(QStringLiteral("Empty"));
        ASSERT_TRUE(m_Fresh->StoreBranch(branch));
        m_Machine->InsertChildSorted(branch);
        // Bearings, notes and children must be present as empty arrays; a missing key or a null
        // would not compare equal.
        ExpectSameJson(branch->ExportTreeJson(AdvisorRecordSelection{}),
                       Parse((std::string(R"({"name": "Empty", "tree_item_type": ")") + text +
                              R"(", "gear_ratio": 1.0, "bearings": [], "notes": [], "children": []})")
                                 .c_str()));
    }
}

// Needs no file: one sensor record is built by hand and converted directly. The sensitivities 10,
// 20 and 30 and the offsets 1, 2 and DBL_MAX differ by axis, so the numbers in the result tell
// which axis was taken.
TEST(AdvisorChannel, SensitivityAndOffsetFollowTheSensorDimension) {
    struct Case {
        const char* what;
        // The cases stand on both sides of each bound: -1 and 2147483646 are accepted, while -2, 0
        // and 2147483647 give null.
        int32_t sensorId;
        int32_t type;
        int32_t dimension;
        bool ss;
        // The channel takes the axis of the same index if the sensor's dimension reaches that far,
        // and axis 0 otherwise. With dimension 1, index 1 gives 20.0 and index 2 falls back to
        // 10.0; with dimension 2, index 2 gives 30.0. A dimension of 3 is out of range and gives
        // axis 0 even for index 1.
        int32_t channelIndex;
        double sensitivity; // -1: JSON null
        double offset;
    } cases[] = {
        {"2D point, dimension 1: channel 1 takes axis 1", 5, 2, 1, false, 1, 20.0, 2.0},
        {"3D point, dimension 1: channel 2 takes axis 0", 5, 2, 1, false, 2, 10.0, 1.0},
        {"dimension 2: channel 2 takes axis 2", 5, 2, 2, false, 2, 30.0, 0.0},
        {"dimension out of range: axis 0", 5, 2, 3, false, 1, 10.0, 1.0},
        {"type 1 is two-dimensional, its sensitivity 1 without ss", 5, 1, 0, false, 2, 1.0, 0.0},
        {"type 1 with ss keeps its sensitivity", 5, 1, 0, true, 1, 20.0, 2.0},
        {"sensor id -1 is a sensor", -1, 2, 0, false, 0, 10.0, 1.0},
        {"sensor id 2147483646 is a sensor", INT_MAX - 1, 2, 0, false, 0, 10.0, 1.0},
        {"sensor id 0 is null", 0, 2, 0, false, 0, -1, -1},
        {"sensor id -2 is null", -2, 2, 0, false, 0, -1, -1},
        {"sensor id 2147483647 is null", INT_MAX, 2, 0, false, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelSensorRec r;
        // Differs from every channelIndex in the cases, so the "channel" of the result is shown to
        // come from the record and not from the index passed in.
        r.Channel = 3;
        r.SensorId = c.sensorId;
        r.Sensor.Type = c.type;
        r.Sensor.Dimension = c.dimension;
        r.Sensor.K = 10.0;
        r.Sensor.K2 = 20.0;
        r.Sensor.K3 = 30.0;
        r.Sensor.Q = 1.0;
        r.Sensor.Q2 = 2.0;
        // Marks the third axis as having no offset, so the cases that take axis 2 expect 0.0.
        r.Sensor.Q3 = DBL_MAX;
        if (c.ss)
            SetSensorSsFlag(r.Sensor);
        r.Angle = 30.0;
        r.Pos = QStringLiteral("axial");
        const Json::Value entry = ChannelSensorToJson(r, c.channelIndex);
        // A null entry has no members to compare, so the case ends here.
        if (c.sensitivity < 0) {
            EXPECT_TRUE(entry.isNull());
            continue;
        }
        ASSERT_TRUE(entry.isObject());
        EXPECT_EQ(entry["channel"], 3);
        EXPECT_EQ(entry["angle"], 30.0);
        EXPECT_EQ(entry["sensitivity"], c.sensitivity);
        EXPECT_EQ(entry["offset"], c.offset);
        EXPECT_EQ(entry["direction"], "axial");
    }
}

} // namespace
