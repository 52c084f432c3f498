// The overall-value trend of time records: one point per record in time order, its ranges
// and unit text, read once from the values the generator forms.
#include "NTrendSeriesSupport.h"

#include "graphs/data/TimeOverallTrend.h"

#include <cmath>

namespace ntrendtest {
namespace {

// A generator handing out a cell's stored values read from the database, the way the time
// buffer hands out the overall RMS of its records.
class StoredValuesGen : public INTrendGen {
public:
    // The cell may be null: reading then fails, while the unit can still be asked for.
    explicit StoredValuesGen(CDataCellStatic* cell) : m_pCell(cell) {}
    k220::PhysicalUnit GetAmplitudeUnit(k220::PhysicalUnit& unit, bool, INTrendProvider*) override {
        unit = k220::UnitMmPerS;
        return unit;
    }
    bool ReadValues(int line, std::vector<MeasValue>& values, int) override {
        ++reads;
        return !fail && line == 0 && m_pCell && m_pCell->GetReportValues(values);
    }
    int reads = 0;
    bool fail = false;

private:
    CDataCellStatic* m_pCell;
};

class TimeOverallTrendTest : public NTrendDbTest {
protected:
    // Stores the values, then reads them back from the reopened file.
    CDataCellStatic* StoreAndReopen(const std::vector<Stored>& values) {
        // The cell pointer ends with CloseDatabase, so only the id is carried over and the cell is
        // looked up again.
        auto* cell = AddStatic<CDataCellWideband>(QStringLiteral("Time overall"), values);
        const int32_t id = cell->GetId();
        m_Db->CloseDatabase();
        Open();
        return dynamic_cast<CDataCellStatic*>(m_Db->FindCell(id));
    }
};

// The values are stored in the order 10 h, 9 h, 11 h and have to come out sorted by time. The
// value at 9 h has no speed and keeps DBL_MAX as the mark for that.
TEST_F(TimeOverallTrendTest, PointsInTimeOrderWithRangesAndSpeed) {
    const double h = 3600.0 * 1000.0;
    auto* cell = StoreAndReopen({{10 * h, 2.0, DBL_MAX, 25.0}, {9 * h, 0.5}, {11 * h, 1.25, DBL_MAX, 10.0}});
    ASSERT_NE(cell, nullptr);
    const k220::PhysicalUnit savedSpeed = g_UserGlobalSettings.Speed;
    g_UserGlobalSettings.Speed = k220::UnitHz;
    StoredValuesGen gen(cell);
    CTimeTOTTrendProvider trend(&gen, [] { return 0; });
    EXPECT_FALSE(trend.Validate());
    // Asking for the count is what loads the points; Validate reports false before it and true
    // after it.
    ASSERT_EQ(trend.GetPointCount(), 3);
    EXPECT_TRUE(trend.Validate());

    std::vector<NTrendPoint> points;
    ASSERT_TRUE(trend.GetPointData(points, false, nullptr));
    ASSERT_EQ(points.size(), 3u);
    const struct {
        double time, value, speed;
    } expected[] = {{9 * h, 0.5, DBL_MAX}, {10 * h, 2.0, 25.0}, {11 * h, 1.25, 10.0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(points[i].x, T(expected[i].time));
        EXPECT_DOUBLE_EQ(points[i].z, T(expected[i].time));
        EXPECT_NEAR(points[i].y, expected[i].value, 1e-6);
        EXPECT_EQ(points[i].yMissing, 0);
        EXPECT_NEAR(points[i].speed, expected[i].speed, 1e-9);
        // The severity field carries the index in time order, not the order of storing: the value
        // stored second gets 0.
        EXPECT_EQ(points[i].severity, i);
    }
    CScale x, y, t;
    ASSERT_TRUE(trend.GetXRange(x));
    EXPECT_DOUBLE_EQ(x.from, T(9 * h));
    EXPECT_DOUBLE_EQ(x.to, T(11 * h));
    ASSERT_TRUE(trend.GetYRange(y));
    EXPECT_NEAR(y.from, 0.5, 1e-6);
    EXPECT_NEAR(y.to, 2.0, 1e-6);
    ASSERT_TRUE(trend.GetTimeRange(t));
    EXPECT_DOUBLE_EQ(t.from, T(9 * h));
    EXPECT_DOUBLE_EQ(t.to, T(11 * h));
    // The count, points and ranges asked for so far must have cost a single read, since the
    // generator may have to compute its values.
    EXPECT_EQ(trend.GetXAxisKind(), 1);
    // Read once: later requests are served from the points.
    EXPECT_EQ(gen.reads, 1);
    int lent = 0;
    EXPECT_NE(trend.LendPoints(lent), nullptr);
    EXPECT_EQ(lent, 3);
    g_UserGlobalSettings.Speed = savedSpeed;
}

// A read that succeeds with nothing gives no x range, but the y range still succeeds with from
// above to. Any later value widens such a range correctly through min and max, so callers must not
// take it as a real span.
TEST_F(TimeOverallTrendTest, CellWithoutRecordsHasNoPointsAndAnOpenValueRange) {
    auto* cell = StoreAndReopen({});
    ASSERT_NE(cell, nullptr);
    StoredValuesGen gen(cell);
    CTimeTOTTrendProvider trend(&gen, [] { return 0; });
    EXPECT_EQ(trend.GetPointCount(), 0);
    CScale x, y;
    EXPECT_FALSE(trend.GetXRange(x));
    ASSERT_TRUE(trend.GetYRange(y));
    EXPECT_EQ(y.from, DBL_MAX);
    EXPECT_EQ(y.to, -DBL_MAX);
}

// A failed read is not remembered as an empty result. Both requests under the failure read again
// and the one after it succeeds, which makes 3 reads; Validate adds none.
TEST_F(TimeOverallTrendTest, FailedReadLoadsNothingAndIsTriedAgain) {
    auto* cell = StoreAndReopen({{1000, 0.7}});
    ASSERT_NE(cell, nullptr);
    StoredValuesGen gen(cell);
    gen.fail = true;
    CTimeTOTTrendProvider trend(&gen, [] { return 0; });
    std::vector<NTrendPoint> points;
    EXPECT_FALSE(trend.GetPointData(points, false, nullptr));
    EXPECT_EQ(trend.GetPointCount(), 0);
    EXPECT_FALSE(trend.Validate());
    gen.fail = false;
    EXPECT_EQ(trend.GetPointCount(), 1);
    EXPECT_EQ(gen.reads, 3);
}

TEST_F(TimeOverallTrendTest, UnitTextIsEmptyUnderAutocorrelation) {
    // A null cell is enough because the unit text needs only GetAmplitudeUnit, which doesn't touch
    // the cell.
    StoredValuesGen gen(nullptr);
    const struct {
        int32_t cor;
        bool empty;
    } cases[] = {{0, false}, {2, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cor);
        // The autocorrelation setting is fetched through the function given here. Any value other
        // than 0, negative ones too, makes the overall value lose its unit text.
        CTimeTOTTrendProvider trend(&gen, [&] { return c.cor; });
        QString text;
        trend.GetUnitText(text);
        EXPECT_EQ(text.isEmpty(), c.empty);
        if (!c.empty) {
            EXPECT_EQ(text, UnitToText(k220::UnitMmPerS));
        }
    }
    // Without a generator the unit is undefined: no text.
    CTimeTOTTrendProvider bare(nullptr, [] { return 0; });
    QString text;
    EXPECT_TRUE(bare.GetUnitText(text).isEmpty());
}

} // namespace
} // namespace ntrendtest
