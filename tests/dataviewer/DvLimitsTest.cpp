// The data-state texts and the limit zones of cells of a real database file: the zones of a
// threshold pack and of the machine's group, their evaluation, conversion and limit lines.
#include "dataviewer/widgets/DvDataState.h"
#include "dataviewer/widgets/DvLimits.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Checks how a cell's limit packs become zones, how a value is matched to a zone, and how limits
// turn into lines to draw. The fixture builds a small tree over a new database file whose severity
// table supplies each zone's name, colour and rank. A test gives the cell its packs, loads a
// DVLimits from the cell and then evaluates, converts or builds lines from it. Other tests fill
// DVLimits by hand, without a database, and the last two check the mapping of state codes to texts
// and of online codes to states.
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);
// COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0x00FFFF, red with green, is
// yellow.
constexpr COLORREF kDvLimitsGreen = 0x00C000;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kDvLimitsRed = 0x0000FF;
constexpr COLORREF kDvLimitsPurple = 0x800080;

// plant -> machine -> point -> overall velocity cell over a file with four severity levels:
// 1 "Good" (0), 2 "Warning" (1), 3 "Alarm" (2), 4 "Danger" (3).
class DvLimitsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The pause function is set outside this object, so an empty one is installed before the
        // schema is created and TearDown takes it out again.
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        const struct {
            int id;
            const char* name;
            COLORREF color;
            int severity;
        } levels[] = {{1, "Good", kDvLimitsGreen, 0}, {2, "Warning", kYellow, 1}, {3, "Alarm", kDvLimitsRed, 2},
                      {4, "Danger", kDvLimitsPurple, 3}};
        for (const auto& l : levels)
            ASSERT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                                  "VALUES(%1, '%2', %3, %4);")
                                       .arg(l.id)
                                       .arg(QLatin1StringView(l.name))
                                       .arg(l.color)
                                       .arg(l.severity)),
                      1);
        // The branches are handed to their parents in the tree; the fixture keeps plain pointers
        // and does not delete them.
        m_Machine = new CBranch(nullptr, m_Root.get(), BRANCH_MACHINE);
        m_Root->InsertChildSorted(m_Machine);
        m_Point = new CBranch(nullptr, m_Machine, BRANCH_POINT_1D);
        m_Machine->InsertChildSorted(m_Point);
        m_Cell = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        m_Cell->SetUnit(k220::UnitMmPerS);
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // Ownership leaves the unique pointers here: each pack is released as it is added to the
    // vector handed to the cell.
    void SetPacks(std::vector<std::unique_ptr<LimitsPack>> packs) {
        LimPackVect vect;
        for (auto& pack : packs)
            vect.limVect.Add(pack.release());
        m_Cell->SetLimitPacks(vect);
    }
    // The ids are rows of the severity table, from the lowest zone up. N limits separate N + 1
    // zones, so a valid pack has one id more than limits: {4.5, 7.1} goes with {1, 2, 3}.
    void SetThresholdPack(const std::vector<double>& limits, const std::vector<int32_t>& ids,
                          k220::PhysicalUnit unit = k220::UnitMmPerS) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, ids, unit));
        SetPacks(std::move(packs));
    }

    // Members are destroyed in reverse order, so the cell and the tree go before the database they
    // were built over, and the database before its sink and the folder that holds its file.
    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    std::unique_ptr<CDataCellWideband> m_Cell;
};

// The tolerance has an absolute and a relative part, about 5.5e-12 for 4.5, so limits that went
// through a unit conversion still match. A size mismatch returns before anything is indexed.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12 + std::fabs(want[i]) * 1e-12) << i;
}

TEST_F(DvLimitsFile, AThresholdPackGivesZonesThatValuesFallIn) {
    SetThresholdPack({4.5, 7.1}, {1, 2, 3});
    DVLimits limits;
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));
    EXPECT_EQ(limits.database, &m_Db);
    EXPECT_TRUE(k220::UnitsEqual(limits.unit, k220::UnitMmPerS));
    ExpectNear(limits.limits, {4.5, 7.1});
    ASSERT_EQ(limits.zones.size(), 3u);
    EXPECT_EQ(limits.zones[1].Name, QStringLiteral("Warning"));

    struct Case {
        double x;
        double limit;
        COLORREF color;
        int severity;
    };
    // The limit handed back is the one by which the value's zone is entered: 5 and 4.5 both lie in
    // Warning, entered at 4.5. Below the first limit there is none, which is given as DBL_MAX.
    const Case cases[] = {
        {3, DBL_MAX, kDvLimitsGreen, 0}, // the good zone is entered at no limit
        {4.5, 4.5, kYellow, 1},  // a tie goes to the more severe side
        {5, 4.5, kYellow, 1},
        {7.1, 7.1, kDvLimitsRed, 2},
        {9, 7.1, kDvLimitsRed, 2},
        {-1e300, DBL_MAX, kDvLimitsGreen, 0},
    };
    for (const Case& c : cases) {
        double limit = 0;
        COLORREF color = 0;
        // A value that no case expects, so a severity left unwritten would be noticed.
        int severity = -5;
        EXPECT_TRUE(limits.EvaluateValue(c.x, limit, color, severity)) << c.x;
        EXPECT_EQ(limit, c.limit) << c.x;
        EXPECT_EQ(color, c.color) << c.x;
        EXPECT_EQ(severity, c.severity) << c.x;
    }
    // Values that lie in no zone keep the start values.
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        // On failure the caller's 0, 0 and 5 are still overwritten, with DBL_MAX, no colour and
        // severity 0. The return value has to be checked, because 0 is also the severity of the
        // good zone.
        double limit = 0;
        COLORREF color = 0;
        int severity = 5;
        EXPECT_FALSE(limits.EvaluateValue(x, limit, color, severity)) << x;
        EXPECT_EQ(limit, DBL_MAX);
        EXPECT_EQ(color, kNoColor);
        EXPECT_EQ(severity, 0);
    }
}

TEST_F(DvLimitsFile, PacksThatGiveNoZones) {
    // One object is used for all the loads below, so the checks after a failed load also show that
    // no usable zones remain from an earlier one.
    DVLimits limits;
    double limit = 0;
    COLORREF color = 0;
    int severity = 0;

    // No pack: loaded, but nothing to evaluate against.
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));
    EXPECT_TRUE(limits.limits.empty());
    EXPECT_TRUE(limits.zones.empty());
    EXPECT_FALSE(limits.EvaluateValue(1, limit, color, severity));
    std::vector<DVLimitLine> lines;
    EXPECT_FALSE(limits.BuildLimitLines(lines));

    // Two packs.
    std::vector<std::unique_ptr<LimitsPack>> two;
    two.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1.0}, {1, 2}));
    two.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0}, {1, 3}));
    SetPacks(std::move(two));
    // Each of the two packs would be valid by itself; the load refuses more than one.
    EXPECT_FALSE(limits.LoadFromCell(m_Cell.get()));

    // A pack of a kind that has no zones.
    std::vector<std::unique_ptr<LimitsPack>> factor;
    factor.push_back(celltest::MakeLimitsPack(LIMIT_PACK_LEVEL_FACTOR, {1.0}, {1, 2}));
    SetPacks(std::move(factor));
    EXPECT_FALSE(limits.LoadFromCell(m_Cell.get()));

    // A damaged pack with a zone too many: neither evaluated nor drawn.
    SetThresholdPack({4.5}, {1, 2, 3});
    EXPECT_FALSE(limits.LoadFromCell(m_Cell.get()));
    EXPECT_FALSE(limits.EvaluateValue(1, limit, color, severity));
    EXPECT_FALSE(limits.BuildLimitLines(lines));
    EXPECT_TRUE(lines.empty());

    // No cell, and a cell outside any database.
    EXPECT_FALSE(limits.LoadFromCell(nullptr));
    CDataCellWideband loose(nullptr, m_Point);
    EXPECT_FALSE(limits.LoadFromCell(&loose));
    // The pointer is null after the failed load, although this object was loaded from the
    // fixture's database before.
    EXPECT_EQ(limits.database, nullptr);
}

TEST_F(DvLimitsFile, AnUnknownSeverityIsTheDefaultZone) {
    // The severity table has no row 9. The load still succeeds and fills that zone with a default
    // record of -1 values and an empty name.
    SetThresholdPack({4.5}, {1, 9});
    DVLimits limits;
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));
    ASSERT_EQ(limits.zones.size(), 2u);
    EXPECT_EQ(limits.zones[1].Id, -1);
    EXPECT_EQ(limits.zones[1].Color, -1);
    EXPECT_EQ(limits.zones[1].Severity, -1);
    EXPECT_TRUE(limits.zones[1].Name.isEmpty());
    double limit = 0;
    COLORREF color = 0;
    int severity = 0;
    ASSERT_TRUE(limits.EvaluateValue(6, limit, color, severity));
    // The colour -1 becomes the same value as "no colour", yet the evaluation returned true. The
    // colour alone therefore does not tell a failed evaluation from a zone of unknown severity.
    EXPECT_EQ(color, kNoColor);
    EXPECT_EQ(severity, -1);
    // On the limit the good zone is the more severe one.
    ASSERT_TRUE(limits.EvaluateValue(4.5, limit, color, severity));
    EXPECT_EQ(color, kDvLimitsGreen);
}

TEST_F(DvLimitsFile, ThePackUnitIsConvertedIntoTheCellUnit) {
    // The cell's unit is mm/s, so 0.0045 m/s loads as 4.5.
    SetThresholdPack({0.0045, 0.0071}, {1, 2, 3}, k220::UnitMPerS);
    DVLimits limits;
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));
    ExpectNear(limits.limits, {4.5, 7.1});
}

TEST_F(DvLimitsFile, TheMachineGroupGivesTheZones) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // This pack carries no limits or ids of its own; they come from the parameters of the machine
    // above the cell's point.
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_MACHINE_GROUP, {}, {}));
    SetPacks(std::move(packs));
    DVLimits limits;
    // Without a group the machine gives no limits.
    EXPECT_FALSE(limits.LoadFromCell(m_Cell.get()));

    m_Machine->GetParams()->IsoGroup = 4;
    m_Machine->GetParams()->IsoFoundation = 3;
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));
    ExpectNear(limits.limits, {1.4, 2.8, 4.5});
    ASSERT_EQ(limits.zones.size(), 4u);
    EXPECT_EQ(limits.zones[3].Name, QStringLiteral("Danger"));
    double limit = 0;
    COLORREF color = 0;
    int severity = 0;
    // 3.0 lies between 2.8 and 4.5, in the third zone, and that zone is entered from below at 2.8.
    ASSERT_TRUE(limits.EvaluateValue(3.0, limit, color, severity));
    EXPECT_EQ(color, kDvLimitsRed);
    EXPECT_NEAR(limit, 2.8, 1e-12);
}

TEST_F(DvLimitsFile, ConversionsOfTheLimits) {
    SetThresholdPack({4.5, 7.1}, {1, 2, 3});
    DVLimits limits;
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));

    EXPECT_TRUE(limits.ConvertToUnit(k220::UnitMmPerS));
    ExpectNear(limits.limits, {4.5, 7.1});
    // Into a unit of another quantity: nothing changes.
    EXPECT_FALSE(limits.ConvertToUnit(k220::UnitG));
    ExpectNear(limits.limits, {4.5, 7.1});
    EXPECT_TRUE(k220::UnitsEqual(limits.unit, k220::UnitMmPerS));

    EXPECT_TRUE(limits.ConvertToUnit(k220::UnitMPerS));
    ExpectNear(limits.limits, {0.0045, 0.0071});
    EXPECT_TRUE(k220::UnitsEqual(limits.unit, k220::UnitMPerS));

    DVLimits forUnit;
    // Loads and converts in one call. It fails if either step does, as with a unit of another
    // quantity or a null cell.
    ASSERT_TRUE(forUnit.LoadForUnit(m_Cell.get(), k220::UnitMPerS));
    ExpectNear(forUnit.limits, {0.0045, 0.0071});
    EXPECT_FALSE(forUnit.LoadForUnit(m_Cell.get(), k220::UnitG));
    EXPECT_FALSE(forUnit.LoadForUnit(nullptr, k220::UnitMPerS));
}

TEST_F(DvLimitsFile, LimitLinesTakeTheMoreSevereNeighbour) {
    // The ids are deliberately out of order and give the severities 0, 2, 1, 3 from the bottom up.
    // The line at 4.5 has Alarm below and Warning above and takes Alarm's red, so the upper zone
    // does not simply win.
    SetThresholdPack({2.8, 4.5, 7.1}, {1, 3, 2, 4});
    DVLimits limits;
    ASSERT_TRUE(limits.LoadFromCell(m_Cell.get()));

    std::vector<DVLimitLine> lines(1); // appended after what is there
    ASSERT_TRUE(limits.BuildLimitLines(lines));
    ASSERT_EQ(lines.size(), 4u);
    const struct {
        double value;
        COLORREF color;
        int severity;
    } want[] = {{2.8, kDvLimitsRed, 2}, {4.5, kDvLimitsRed, 2}, {7.1, kDvLimitsPurple, 3}};
    // The element that was in the vector before the call keeps index 0, so the new lines start at
    // index 1.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i + 1].value, want[i].value) << i;
        EXPECT_EQ(lines[i + 1].color, want[i].color) << i;
        EXPECT_EQ(lines[i + 1].severity, want[i].severity) << i;
        EXPECT_TRUE(lines[i + 1].text.isEmpty());
    }

    std::vector<DVLimitLine> texts;
    // The 3 is the same argument that FormatValueText gets below, and the flag decides whether the
    // unit follows the number.
    ASSERT_TRUE(limits.BuildLimitLinesWithText(texts, 3, true));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, FormatValueText(4.5, 3) + QStringLiteral(" mm/s"));
    EXPECT_TRUE(texts[1].text.endsWith(QStringLiteral(" mm/s")));
    std::vector<DVLimitLine> bare;
    ASSERT_TRUE(limits.BuildLimitLinesWithText(bare, 3, false));
    EXPECT_EQ(bare[2].text, FormatValueText(7.1, 3));

    // Equally severe neighbours: the upper one.
    DVLimits equal;
    equal.limits = {1.0};
    equal.zones.resize(2);
    equal.zones[0].Color = int32_t(kDvLimitsGreen);
    equal.zones[1].Color = int32_t(kDvLimitsRed);
    std::vector<DVLimitLine> tie;
    ASSERT_TRUE(equal.BuildLimitLines(tie));
    EXPECT_EQ(tie[0].color, kDvLimitsRed);
}

TEST(DvLimits, TiesAndTheLimitAZoneIsEnteredBy) {
    // Zones by (id, severity): a middle zone less severe than the one below it.
    DVLimits limits;
    limits.limits = {1, 2, 3};
    const std::pair<int, int> zones[] = {{2, 2}, {3, 0}, {4, 1}, {5, 3}};
    for (auto [id, severity] : zones) {
        // Id and colour are the same number, so the colour that comes back names the zone that was
        // chosen.
        SeverityRec z;
        z.Id = id;
        z.Color = id;
        z.Severity = severity;
        limits.zones.push_back(z);
    }
    struct Case {
        double x;
        double limit;
        int color;
    };
    // The severities from the bottom up are 2, 0, 1, 3. At 1.5 the zone has 2 below and 1 above,
    // so it counts as entered from below zero's side, coming down through limit 2. At 2.5 the
    // neighbours are 0 and 3, so the zone is entered upwards, also at 2. Here the lowest zone is
    // more severe than the next and is entered at 1, unlike the good zone of the threshold test.
    const Case cases[] = {
        {0.5, 1, 2}, // zone 0 is entered at limit 0
        {1, 1, 2},   // the tie stays with the more severe zone below
        {1.5, 2, 3}, // the lower neighbour is the more severe one: limit i
        {2, 2, 4},
        {2.5, 2, 4}, // the upper neighbour is the more severe one: limit i-1
        {3, 3, 5},
        {8, 3, 5},
    };
    for (const Case& c : cases) {
        double limit = 0;
        COLORREF color = 0;
        int severity = 0;
        ASSERT_TRUE(limits.EvaluateValue(c.x, limit, color, severity)) << c.x;
        EXPECT_EQ(limit, c.limit) << c.x;
        EXPECT_EQ(color, COLORREF(c.color)) << c.x;
    }
    // One zone: its colour for every value, entered at no limit.
    DVLimits single;
    // One zone without limits still fits the rule of one zone more than limits, so the evaluation
    // succeeds, while an object with no zones at all returns false.
    SeverityRec only;
    only.Id = 2;
    only.Color = 7;
    only.Severity = 1;
    single.zones = {only};
    double limit = 0;
    COLORREF color = 0;
    int severity = 0;
    ASSERT_TRUE(single.EvaluateValue(-3, limit, color, severity));
    EXPECT_EQ(limit, DBL_MAX);
    EXPECT_EQ(color, 7u);
    EXPECT_EQ(severity, 1);
}

TEST(DvDataState, TextsOfEveryCode) {
    // Codes without a text of their own, negative ones included, fall back to "UNKNOWN ERROR.."
    // with two dots. Code 25 does so although 24 and 26 have texts, and code 1 has its own text
    // without the dots.
    const std::pair<int, const char*> cases[] = {
        {0, "UNDEFINED STATE"},
        {1, "UNKNOWN ERROR"},
        {2, "OK"},
        {3, "EMPTY SOURCE"},
        {4, "SOURCE ERROR"},
        {5, "NO DATA"},
        {6, "DATA ARE UNAVAILABLE"},
        {7, "ALL DATA IS BEFORE GAP REF."},
        {8, "WRONG UNIT"},
        {9, "WRONG DETECT"},
        {10, "WRONG ORD"},
        {11, "TWO OR MORE SETTINGS ARE INCONSISTENT"},
        {12, "NO RESPONSE"},
        {13, "ICP ERROR"},
        {14, "NO SPEED"},
        {15, "INITIALIZATION"},
        {16, "READING FROM UNIT FAILED"},
        {17, "SCRIPT ERROR"},
        {18, "SENSOR POS. ERROR"},
        {19, "WAITING FOR REAL-TIME DATA"},
        {20, "INVALID VALUE"},
        {21, "VALUE EXPIRED"},
        {22, "DB ERROR"},
        {23, "NO REQUESTED"},
        {24, "INVALID"},
        {25, "UNKNOWN ERROR.."},
        {26, "LOW SPEED"},
        {27, "UNKNOWN ERROR.."},
        {-1, "UNKNOWN ERROR.."},
        {1000, "UNKNOWN ERROR.."},
    };
    for (auto [code, text] : cases)
        EXPECT_EQ(GetDataStateText(code), QLatin1StringView(text)) << code;
}

TEST(DvDataState, OnlineCodes) {
    // Online codes are numbered differently from data states and have to be converted before a
    // text is looked up: online 5 becomes state 2, "OK", while online 2 becomes 24, "INVALID".
    // Codes 8, 10 and -1 become state 1, "UNKNOWN ERROR".
    const std::pair<int, int> cases[] = {{0, 15}, {1, 12}, {2, 24}, {3, 13}, {4, 14}, {5, 2}, {6, 23},
                                         {7, 6},  {8, 1},  {9, 26}, {10, 1}, {-1, 1}};
    for (auto [code, state] : cases)
        EXPECT_EQ(OnlineCodeToDataState(code), state) << code;
}

} // namespace
