// What cells and branches send to the cloud workspace, on a real file: the measurement nodes of
// the six cloud types and their neighbours, the limits over the file's severity list, the
// choice of readings, the readings themselves and the tree nodes of branches.
#include "JsonTestSupport.h"
#include "TreeFileSupport.h"

#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "model/cells/CellCloudJson.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/MachParam.h"
#include "model/tree/MeasValue.h"
#include "model/tree/MeasValueJson.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreeXml.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace {

using dbtest::ExpectSameJson;
using dbtest::ParseJson;

using dbtest::LocalTicks;

// Cells and branches are built under a small plant tree in a database file, and the JSON they
// produce is compared with JSON parsed from texts in the test. The fixture's helpers add cells
// below the point, store them, hand them limit packs and read them into new objects. Value makes a
// reading with a local time and a main component, which goes into the file through the database
// object or directly to the functions that write one reading. The plain TEST cases need no
// database. Two orders matter: severity rows written by SQL count only after ReadSeverities, and
// TZ is fixed before a reading's time is turned into UTC.
MeasValue Value(uint64_t time, double v) {
    MeasValue m{};
    InitMeasValue(m);
    SetMeasValueType(m, 1);
    m.time = time;
    SetMeasValueMain(m, v);
    return m;
}

class CloudFile : public dbtest::TreeFileTest {
protected:
    void SetUp() override {
        TreeFileTest::SetUp();
        // The database object owns the root it stored.
        m_Root = AddBranch(nullptr, BRANCH_GENERAL, QStringLiteral("Plant"));
        ASSERT_NE(m_Root, nullptr);
        m_Machine = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("Fan"));
        m_Point = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        ASSERT_NE(m_Point, nullptr);
    }
    // EXPECT is used because GoogleTest's fatal ASSERT macros work only in functions that return
    // void. A null cell is therefore reported and still returned.
    CDataCell* Add(int32_t type, const char* name) {
        CDataCell* cell = AddCell(m_Point, type, QString::fromUtf8(name));
        EXPECT_NE(cell, nullptr);
        return cell;
    }
    // Also called again for a cell that is already stored, after its settings have changed.
    void Save(CDataCell* cell) { ASSERT_TRUE(cell->InsertIntoDb()); }
    // The severity list a to e (ids 11 to 15, in the order of their severities).
    void SeverityList() {
        // The old rows go first, so that a and e are the lowest and highest levels of the whole
        // list.
        Sql(QStringLiteral(
            "DELETE FROM Tbl_Severity; INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
            "(11,'a',1,0),(12,'b',2,1),(13,'c',3,2),(14,'d',4,3),(15,'e',5,4);"));
        // The rows were written by SQL, so the database object has to load its severity list again
        // before cells use it.
        ASSERT_TRUE(m_Db.ReadSeverities());
    }
    // A pack that fits has one id more than limits: n thresholds part n + 1 levels. Nothing is
    // checked here, so that a test can also build packs that break this rule.
    static std::unique_ptr<LimitsPack> Pack(int32_t type, const std::vector<double>& limits,
                                            const std::vector<int32_t>& ids) {
        auto pack = std::make_unique<LimitsPack>();
        pack->type = type;
        pack->unit = k220::UnitMmPerS;
        pack->detectTp = 1;
        for (double t : limits)
            pack->limits.Add(new SDS_DOUBLE(t));
        for (int32_t id : ids)
            pack->alarmId.Add(new SDS_INT(id));
        return pack;
    }
    // A new object of the cell's class read from its stored row.
    std::unique_ptr<CDataCell> Reread(const CDataCell* cell) {
        // The copy starts without content and without a parent; the id set next tells ReadCell
        // which row to load. A failed read is reported, but the object is still returned.
        std::unique_ptr<CDataCell> again(cell->CloneEmpty(&m_Db, nullptr));
        again->SetId(cell->GetId());
        EXPECT_TRUE(m_Db.ReadCell(again.get()));
        return again;
    }
    static void SetPacks(CDataCell* cell, std::vector<std::unique_ptr<LimitsPack>> packs) {
        cell->AdoptLimitPacks(packs);
    }

    // Plain pointers into the tree; the fixture deletes none of them.
    CBranch* m_Root = nullptr;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
};

// Each cell gets settings whose codes and numbers must show up in its parameters, and the expected
// node is put together from the cell's own name, id and sort number. Two cells of other types show
// which keys are then missing.
TEST_F(CloudFile, TheSixCloudTypesDescribeThemselves) {
    CDataCell* overall = Add(1, "Overall");
    overall->SetUnit(k220::UnitMmPerS);
    overall->SetTrigControl(2);
    overall->SetTrigCount(5);
    overall->SetFreqMin(10.0f);
    overall->SetFreqMax(1000.0f);
    overall->SetDuration(1.0f);
    // Code 7 has no detection text, so an empty string is expected, while averaging code 0 does
    // have one, "unknown".
    overall->SetDetectType(7);
    overall->SetValueAverageType(0);
    // A count of 0 is expected as 1 in the JSON.
    overall->SetAveragesCount(0);
    Save(overall);
    CDataCell* envelope = Add(2, "Envelope");
    envelope->SetEnvFreqMin(500.0f);
    envelope->SetEnvFreqMax(10000.0f);
    envelope->SetDuration(0.5f);
    envelope->SetEnvDetectType(2);
    // Component 0 is expected as "both".
    envelope->SetSignalComponent(0);
    envelope->SetValueAverageType(2);
    envelope->SetAveragesCount(1);
    Save(envelope);
    CDataCell* dc = Add(4, "DC");
    dc->SetValueAverageType(1);
    dc->SetAveragesCount(4);
    Save(dc);
    CDataCell* speed = Add(6, "Speed");
    speed->SetValueAverageType(5);
    speed->SetAveragesCount(3);
    Save(speed);
    CDataCell* aps = Add(14, "1x");
    aps->SetTrackFreqMax(200.0f);
    // The sign is kept: the node carries -2.0 together with the frequency type "order".
    aps->SetFrequencyValue(-2.0);
    aps->SetResolutionFactor(4);
    // This type takes its averaging from the spectrum setting, unlike the others here, which use
    // the value setting. Code 6 becomes "timesynchro".
    aps->SetSpecAverageType(6);
    aps->SetAveragesCount(8);
    Save(aps);
    CDataCell* vfd = Add(48, "VFD");
    vfd->SetUnit(k220::UnitMPerS);
    vfd->SetVfdFreqMin(5.0f);
    vfd->SetVfdFreqMax(500.0f);
    vfd->SetValueAverageType(4);
    vfd->SetAveragesCount(2);
    Save(vfd);
    // These two show the neighbours: the manual cell still has a measureKind but no measureType,
    // the spectrum has neither.
    CDataCell* manual = Add(3, "Manual");
    CDataCell* spectrum = Add(7, "Spectrum");

    // A null kind or type leaves its key out altogether instead of writing an empty text. The name
    // goes into the JSON text unescaped, so it must hold no quotes or backslashes.
    const auto node = [](CDataCell* cell, const char* kind, const char* type, const char* parameters) {
        std::string text = std::string(R"({"type": "measurement", "name": ")") +
                           CStringToUtf8(cell->GetName()) + R"(", "sortOrder": )" +
                           std::to_string(cell->GetSortId()) + R"(, "orvexId": )" +
                           std::to_string(cell->GetId()) +
                           R"(, "savingConditions": {}, "limits": {}, "parameters": )" + parameters;
        if (kind)
            text += std::string(R"(, "measureKind": ")") + kind + "\"";
        if (type)
            text += std::string(R"(, "measureType": ")") + type + "\"";
        return ParseJson(text + "}");
    };
    struct Case {
        CDataCell* cell;
        Json::Value expected;
    } cases[] = {
        {overall, node(overall, "static", "overall",
                       R"({"unit": "mm/s", "trigControl": true, "trigCount": 5, "freqMinHz": 10.0,
                           "freqMaxHz": 1000.0, "durationMs": 1.0, "detectType": "",
                           "averageType": "unknown", "averagesCount": 1})")},
        {envelope, node(envelope, "static", "overallDmd",
                        R"({"unit": "g-force", "freqMinHz": 500.0, "freqMaxHz": 10000.0, "durationMs": 0.5,
                            "detectType": "true0P", "signalComponent": "both",
                            "averageType": "peakhold", "averagesCount": 1})")},
        {dc, node(dc, "static", "dc", R"({"unit": "V", "averageType": "linear", "averagesCount": 4})")},
        {speed,
         node(speed, "static", "speed", R"({"unit": "rpm", "averageType": "median", "averagesCount": 3})")},
        {aps,
         node(aps, "static", "amplphase",
              R"({"unit": "g-force", "freqMaxHz": 200.0, "frequencyType": "order", "frequencyValue": -2.0,
                       "resolutionFactor": 4, "averageType": "timesynchro", "averagesCount": 8})")},
        {vfd, node(vfd, "static", "vfdbearing",
                   R"({"unit": "m/s", "freqMinHz": 5.0, "freqMaxHz": 500.0, "averageType": "max",
                       "averagesCount": 2})")},
        {manual, node(manual, "static", nullptr, R"({"unit": "deg C"})")},
        {spectrum, node(spectrum, nullptr, nullptr, R"({"unit": "mm/s"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(c.cell->GetName()));
        Json::Value got;
        EXPECT_TRUE(c.cell->GetMeasurementJson(got));
        ExpectSameJson(got, c.expected);
        Json::Value part;
        c.cell->GetParametersJson(part);
        ExpectSameJson(part, c.expected["parameters"]);
        // The variable still holds the parameters from the call before, so the empty object also
        // shows that GetLimitsJson replaces what it is given.
        c.cell->GetLimitsJson(part);
        ExpectSameJson(part, ParseJson("{}"));
    }
    // The cloud switch: 1 (the default) off, 2 on; never a spectrum.
    EXPECT_FALSE(overall->IsCloudMeasurement());
    overall->SetCloudExport(2);
    EXPECT_TRUE(overall->IsCloudMeasurement());
    spectrum->SetCloudExport(2);
    EXPECT_FALSE(spectrum->IsCloudMeasurement());
    // What was stored comes back the same in a fresh object of the file's row.
    Save(overall);
    Save(aps);
    std::unique_ptr<CDataCell> again = Reread(overall);
    ASSERT_NE(again, nullptr);
    Json::Value a, b;
    again->GetParametersJson(a);
    overall->GetParametersJson(b);
    EXPECT_EQ(a, b);
}

// Each threshold ends one level and begins the next. In the first case id 11 reaches up to 1, ids
// 12, 13 and 14 cover 1 to 2, 2 to 3 and 3 to 4, and id 15 starts at 4. The three in the middle
// are all "warning" and become one item from 1 to 4. In the second case id 15 appears twice, from
// 2 to 3 and from 3 upwards; the joined item keeps the lower bound 2 and takes the missing upper
// bound as null.
TEST_F(CloudFile, LimitItemsMergeNeighboursOfTheSameLevel) {
    SeverityList();
    CDataCell* cell = Add(1, "Overall");
    struct Case {
        const char* what;
        std::vector<double> limits;
        std::vector<int32_t> ids;
        int32_t kind;
        const char* expected;
    } cases[] = {
        {"c and d merge into b",
         {1.0, 2.0, 3.0, 4.0},
         {11, 12, 13, 14, 15},
         LIMIT_PACK_THRESHOLD,
         R"({"items": [{"level": "ok", "max": 1.0}, {"level": "warning", "min": 1.0, "max": 4.0},
                       {"level": "danger", "min": 4.0}]})"},
        {"the last merges into danger and leaves a null max",
         {1.0, 2.0, 3.0},
         {11, 12, 15, 15},
         LIMIT_PACK_THRESHOLD,
         R"({"items": [{"level": "ok", "max": 1.0}, {"level": "warning", "min": 1.0, "max": 2.0},
                       {"level": "danger", "min": 2.0, "max": null}]})"},
        {"a pack of another kind", {1.0, 2.0}, {11, 12, 15}, LIMIT_PACK_LEVEL_FACTOR, "{}"},
        {"no threshold", {}, {11}, LIMIT_PACK_THRESHOLD, "{}"},
        {"ids that do not fit", {1.0, 2.0}, {11, 15}, LIMIT_PACK_THRESHOLD, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(Pack(c.kind, c.limits, c.ids));
        // A second, well-formed pack follows in every case. Its limit 9 appears in no expected
        // text, so only the first pack counts, even when that one gives no items.
        packs.push_back(Pack(LIMIT_PACK_THRESHOLD, {9.0}, {11, 15}));
        // Has to replace the packs of the previous case, or that case's first pack would still
        // decide the result.
        SetPacks(cell, std::move(packs));
        Json::Value got;
        // The answer is true even where the object stays empty, so a caller can't tell from it
        // whether there are items.
        EXPECT_TRUE(cell->GetLimitsJson(got));
        ExpectSameJson(got, ParseJson(c.expected));
    }
    // Stored with the cell, the packs give the same items to the row read back.
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // The same pack as in the first case, hence the three items checked below.
    packs.push_back(Pack(LIMIT_PACK_THRESHOLD, {1.0, 2.0, 3.0, 4.0}, {11, 12, 13, 14, 15}));
    SetPacks(cell, std::move(packs));
    Save(cell);
    std::unique_ptr<CDataCell> again = Reread(cell);
    ASSERT_NE(again, nullptr);
    Json::Value a, b;
    again->GetLimitsJson(a);
    cell->GetLimitsJson(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["items"].size(), 3u);
    // A cell that is not single-valued, and a list of one level, give no items.
    CDataCell* aps = Add(14, "1x");
    // Moving the vector into SetPacks left it empty, so this is the only pack the new cell gets.
    // It is well-formed, which leaves the cell's type as the reason for the empty result.
    packs.push_back(Pack(LIMIT_PACK_THRESHOLD, {1.0}, {11, 15}));
    SetPacks(aps, std::move(packs));
    aps->GetLimitsJson(a);
    ExpectSameJson(a, ParseJson("{}"));
    // Only level a remains. The cell keeps the five-level pack that gave three items before, so
    // the change comes from the severity list alone.
    Sql(QStringLiteral("DELETE FROM Tbl_Severity WHERE ID <> 11;"));
    ASSERT_TRUE(m_Db.ReadSeverities());
    cell->GetLimitsJson(a);
    ExpectSameJson(a, ParseJson("{}"));
}

// Each reading's value is its minute number, so the values that come back tell exactly which
// readings were picked.
TEST_F(CloudFile, ReadingsAreThinnedByTheSavingIntervalOnlyPastTheKeptCount) {
    CDataCell* few = Add(1, "Few");
    CDataCell* many = Add(1, "Many");
    std::vector<MeasValue> values;
    const uint64_t start = LocalTicks(2024, 3, 1, 0, 0);
    // Times count in steps of 100 nanoseconds: 600,000,000 of them make 60 seconds.
    constexpr uint64_t kMinute = 600000000ull;
    for (int i = 0; i < 500; ++i)
        values.push_back(Value(start + uint64_t(i) * kMinute, i));
    ASSERT_TRUE(m_Db.AppendStatValues(few, values));
    values.clear();
    for (int i = 0; i < 5000; ++i)
        values.push_back(Value(start + uint64_t(i) * kMinute, i));
    ASSERT_TRUE(m_Db.AppendStatValues(many, values));

    // Set before the first reading is converted, so that local time and UTC agree and minute 400
    // comes out as 06:40.
    testsupport::ScopedEnv tz("TZ", "UTC");
    Json::Value got;
    // Fewer values than the kept count (1000): every one counts, the last 100 are sent.
    ASSERT_TRUE(few->GetValuesJson(100, got));
    ASSERT_EQ(got.size(), 100u);
    // The last 100 of 500 values are the numbers 400 to 499, in rising order of time.
    EXPECT_EQ(got[0]["data"]["value"], 400.0);
    EXPECT_EQ(got[99]["data"]["value"], 499.0);
    EXPECT_EQ(got[0]["createdAtUtc"], "2024-03-01T06:40:00.000Z");
    // More: one value per six hours (0, 360, ... 4680 minutes), the last 10 of the 14.
    ASSERT_TRUE(many->GetValuesJson(10, got));
    ASSERT_EQ(got.size(), 10u);
    // Thinning comes first and the cut to the last 10 second. Of the 14 kept values the first four
    // drop out, so index 0 is 4 * 360 = 1440 and index 9 is 13 * 360 = 4680.
    for (Json::ArrayIndex i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i]["data"]["value"], double((i + 4) * 360)) << i;
    // The regulator's interval rules: one hour gives one value an hour.
    ASSERT_NE(many->GetParams(), nullptr);
    // The rule changes after the values were stored and still takes effect, so thinning happens
    // when the readings are fetched.
    many->GetParams()->Regulator->saveIntervalSec = 3600;
    // The requested 1000 is more than the interval leaves, so only the interval decides the count.
    ASSERT_TRUE(many->GetValuesJson(1000, got));
    EXPECT_EQ(got.size(), 84u); // 0, 60, ... 4980 minutes
    // A cell without values answers false; a cell of another type leaves the value alone.
    CDataCell* empty = Add(4, "Empty");
    EXPECT_FALSE(empty->GetValuesJson(10, got));
    // The array held 84 entries before the call; a supported cell without values empties it.
    EXPECT_TRUE(got.isArray() && got.empty());
    CDataCell* manual = Add(3, "Manual");
    // The manual cell gets the same 5000 readings, so the refusal below comes from its type and
    // not from a lack of data.
    ASSERT_TRUE(m_Db.AppendStatValues(manual, values));
    // A marker text that would be lost if the call wrote to its output before refusing.
    got = "untouched";
    EXPECT_FALSE(manual->GetValuesJson(10, got));
    EXPECT_EQ(got, "untouched");
}

// Every type gets a new cell with a single reading. Ten are asked for and one comes back, which
// shows that the requested count is an upper bound.
TEST_F(CloudFile, EachCloudTypeSendsItsReadings) {
    testsupport::ScopedEnv tz("TZ", "UTC");
    const std::string time =
        R"("createdAtUtc": "2024-03-01T00:00:00.000Z", "quality": "ok", "qualityReason": "none")";
    for (int32_t type : {1, 2, 4, 6, 14, 48}) {
        SCOPED_TRACE(type);
        CDataCell* cell = Add(type, "Cell");
        MeasValue v = Value(LocalTicks(2024, 3, 1, 0, 0), 2.5);
        // Type 14 sends an amplitude and a phase, so its value needs the two-part type 2 and a
        // second component.
        if (type == 14) {
            SetMeasValueType(v, 2);
            SetMeasValueSecond(v, 90.0);
        }
        std::vector<MeasValue> values{v};
        ASSERT_TRUE(m_Db.AppendStatValues(cell, values));
        Json::Value got;
        ASSERT_TRUE(cell->GetValuesJson(10, got));
        ExpectSameJson(got, ParseJson("[{" + time +
                                      (type == 14 ? R"(, "data": {"amplitude": 2.5, "phase": 90.0}}])"
                                                  : R"(, "data": {"value": 2.5}}])")));
    }
}

// The offset belongs to the date of the reading and not to the day the test runs: 10:00 becomes
// 09:00 in January and 08:00 in July, with the milliseconds kept.
TEST(CloudReading, TimesFollowTheZoneRulesOfTheirOwnDate) {
    // One hour ahead of UTC in winter, two in summer.
    testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* what;
        uint64_t local;
        uint64_t utc; // 0: none stored
        const char* expected;
    } cases[] = {
        {"winter", LocalTicks(2024, 1, 15, 10, 0, 0, 250), 0, "2024-01-15T09:00:00.250Z"},
        {"summer", LocalTicks(2024, 7, 15, 10, 0, 0, 250), 0, "2024-07-15T08:00:00.250Z"},
        {"a stored UTC time is sent as it is", LocalTicks(2024, 7, 15, 10, 0),
         LocalTicks(2024, 7, 15, 3, 4, 5, 6), "2024-07-15T03:04:05.006Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasValue v = Value(c.local, 1.0);
        // The stored time, 03:04:05.006, differs from the 08:00 that conversion would give, so the
        // result shows which one was used. The flag is set along with the time to mark it as
        // present.
        if (c.utc) {
            SetMeasValueHasUtcTime(v, true);
            SetMeasValueUtcTime(v, c.utc);
        }
        Json::Value reading;
        MakeValueReadingJson(reading, v);
        EXPECT_EQ(reading["createdAtUtc"], c.expected);
    }
}

// With both errors present the phase error is the one reported. The invalid mark alone doesn't
// turn a single value bad.
TEST(CloudReading, QualityTakesThePhaseErrorFirst) {
    struct Case {
        const char* what;
        int type;
        bool icp;
        bool invalid;
        bool phaseUnset;
        const char* quality;
        const char* reason;
    } cases[] = {
        {"a plain value", 1, false, false, false, "ok", "none"},
        {"an ICP error", 1, true, false, false, "bad", "icperror"},
        {"a phase unset", 2, false, false, true, "bad", "phaseerror"},
        {"a phase unset and an ICP error", 2, true, false, true, "bad", "phaseerror"},
        {"an invalid single value", 1, false, true, false, "ok", "none"},
        {"an invalid single value with an ICP error", 1, true, true, false, "bad", "icperror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, c.type);
        SetMeasValueMain(v, 3.0);
        // Only the two-part type has a phase. DBL_MAX stands for a phase that was not set, while
        // 45 is an ordinary one.
        if (c.type == 2)
            SetMeasValueSecond(v, c.phaseUnset ? DBL_MAX : 45.0);
        SetMeasValueIcpFlag(v, c.icp);
        if (c.invalid)
            SetMeasValueValid(v, false);
        Json::Value reading;
        // The caller picks the function that fits the value: one writes amplitude and phase, the
        // other a single value.
        if (c.type == 2)
            MakeAmplitudePhaseReadingJson(reading, v);
        else
            MakeValueReadingJson(reading, v);
        EXPECT_EQ(reading["quality"], c.quality);
        EXPECT_EQ(reading["qualityReason"], c.reason);
        // The number is sent even when the quality is bad; a receiver has to look at the quality
        // to know whether to use it.
        EXPECT_EQ(reading["data"][c.type == 2 ? "amplitude" : "value"], 3.0);
    }
    // A value without a main component sends 0.
    MeasValue none{};
    // No main component is set after this, yet the amplitude must still be a number and not null.
    InitMeasValue(none);
    SetMeasValueType(none, 4);
    Json::Value reading;
    MakeAmplitudePhaseReadingJson(reading, none);
    EXPECT_TRUE(reading["data"]["amplitude"].isDouble());
}

// The array index is the stored code. Codes without a text give an empty string: -1 and 7 for
// averaging, and 0, 7 and 10 for detection.
TEST(CloudText, AveragingAndDetectionTexts) {
    const char* averaging[] = {"unknown", "linear", "peakhold", "min", "max", "median", "timesynchro", ""};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(AverageTypeToJsonText(i), averaging[i]) << i;
    EXPECT_EQ(AverageTypeToJsonText(-1), "");
    const char* detection[] = {"",    "rms", "true0P",   "truepp",   "crest", "kurtosis",
                               "avg", "",    "scaled0p", "scaledpp", ""};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(DetectTypeToJsonText(i), detection[i]) << i;
    // The function adds its two keys to an object that the caller has already made.
    Json::Value o(Json::objectValue);
    WriteAveragingJson(3, 5, o);
    ExpectSameJson(o, ParseJson(R"({"averageType": "min", "averagesCount": 5})"));
}

// Three kinds of branch are compared as whole nodes: the machine with its parameters, a point with
// its sensor inputs, and a type that gets only the common keys.
TEST_F(CloudFile, BranchesFillTheirCloudNodes) {
    // The setters work on the machine's own parameters, so what is set here appears in the
    // machine's node below.
    JMachParam data(*m_Machine->GetParams());
    data.SetManufacturer(QStringLiteral("Maker ½"));
    data.SetModel(QStringLiteral("M1"));
    // The expected node has no key for the rated power, while the rated speed is sent as speedRpm.
    data.SetRatedPower(0.0);
    data.SetRatedSpeed(1480.0);
    data.SetDescription(QStringLiteral("Cooling"));
    // Foundation 2 leads to no mountType in the node, unlike 3 and 4 further down.
    ASSERT_TRUE(m_Machine->SetIsoFoundation(2));
    ASSERT_TRUE(m_Db.StoreBranch(m_Machine));
    CBranch* p3 = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("P3"));
    CBranch* other = AddBranch(m_Machine, 7, QStringLiteral("Other"));
    ASSERT_TRUE(p3 && other);

    const std::string ids = R"("orvexId": )";
    // The node is filled in place: a key the branch doesn't write, such as parentId, must survive,
    // while the old name is replaced.
    Json::Value machine = ParseJson(R"({"parentId": "remote-1", "name": "old"})");
    m_Machine->FillCloudJson(machine);
    ExpectSameJson(machine, ParseJson(R"({"parentId": "remote-1", "name": "Fan", "orvexId": )" +
                                      std::to_string(m_Machine->GetId()) + R"(, "sortOrder": )" +
                                      std::to_string(m_Machine->GetSortId()) +
                                      R"(, "description": "Cooling", "type": "machine",
        "parameters": {"manufacturer": "Maker ½", "model": "M1", "serialNumber": "", "speedRpm": 1480.0,
                       "hasVfd": false}})"));
    // The foundations 3 and 4 name the mount; the stored form reads back the same.
    for (const auto& [foundation, mount] : {std::pair{3, "rigid"}, std::pair{4, "flexible"}}) {
        ASSERT_TRUE(m_Machine->SetIsoFoundation(foundation));
        EXPECT_EQ((*m_Machine->ToMachineJson())["parameters"]["mountType"], mount);
    }
    EXPECT_EQ(*m_Machine->GetNodeJson(), *m_Machine->ToMachineJson());

    // Nothing was set on this point, so the sensor values are those a new point starts with.
    ExpectSameJson(*p3->ToMachineJson(),
                   ParseJson(R"({"name": "P3", )" + ids + std::to_string(p3->GetId()) + R"(, "sortOrder": )" +
                             std::to_string(p3->GetSortId()) +
                             R"(, "description": "", "type": "point", "sensorType": "wired",
        "dimension": 1, "devInAcDc1": 0,
        "ac1": {"icp": false, "sensitivity": 100.0, "unit": "g-force", "position": 0},
        "devInDcDc1": 0, "dc1": {"sensitivity": 1.0, "offset": 0.0, "unit": "mV", "position": 0},
        "devInSpdDc1": 0,
        "speed1": {"trigLevelV": 1.0, "trigEdge": "rising", "pulsePerRotation": 1, "minSpeedHz": 0.5}})"));
    // Type 7 gets neither a "type" key nor parameters, only name, id, sort number and description.
    ExpectSameJson(*other->ToMachineJson(),
                   ParseJson(R"({"name": "Other", )" + ids + std::to_string(other->GetId()) +
                             R"(, "sortOrder": )" + std::to_string(other->GetSortId()) +
                             R"(, "description": ""})"));
    Json::Value general;
    m_Root->WriteNodeJson(general);
    EXPECT_EQ(general["type"], "general");
}

} // namespace
