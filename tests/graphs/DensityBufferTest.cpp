/*
 * Drives CBuffer_Density, its record vectors and the class providers against records stored in a
 * test database. The usual path is to write histograms into a cell, keep the cell's id, call
 * Reopen(), set View() or g_UserGlobalSettings, and hand the id to MakeDensity(), whose vectors,
 * display list, trend or caption are then compared with hand-worked values. Settings written
 * straight into View() are set before MakeDensity() or followed by an explicit resort. The cursor
 * (m_Cursor) and the stop flag (m_Stop) are shared with the fixture, so a test that raises the
 * flag lowers it again before it ends.
 */
#include "DensityTestSupport.h"

#include "app/ModalDriver.h"
#include "core/DateTimeText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/RecordList.h"
#include "model/tree/MeasValue.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cfloat>

using namespace graphtest;

namespace {

// Seconds, the unit that At() is given throughout these tests.
constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;

// Reads component 0 of a value. The check is non-fatal, so a failed read is reported and the
// comparison in the caller still runs with whatever out holds, 0 if it was left untouched.
double Main(const MeasValue& v) {
    double out = 0;
    EXPECT_TRUE(GetMeasValueComponent(v, 0, out));
    return out;
}

} // namespace

// Each row: records at the given seconds before the last one; the display window keeps the
// listed ones (both ends of a time window included).
TEST_F(DensityTest, DisplayWindowKeepsTheRecordsOfItsModeAndSize) {
    // One window setting together with the ages of the records it is applied to.
    struct Row {
        int mode;
        int size;
        std::vector<double> before; // seconds before the last record, the last one first
        size_t kept;
    };
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(i * 10.0);
    // Mode 5 counts records, where size 0 means no limit and a size above the stock gives the
    // whole stock. The other modes measure time: 7 in minutes, 6 in hours, 1 in days, 2 in weeks,
    // 3 in 30-day months and 4 in 365-day years. Time rows hold one record exactly on the limit
    // and one a second beyond it: mode 7 with size 30 keeps ages 0, 10 and 30 minutes but not 30
    // minutes and 1 second.
    const Row rows[] = {
        {5, 3, ten, 3},
        {5, 0, ten, 10},
        {5, 12, ten, 10},
        {7, 30, {0, 10 * kMinute, 30 * kMinute, 30 * kMinute + 1, kHour}, 3},
        {6, 2, {0, kHour, 2 * kHour, 2 * kHour + 1}, 3},
        {2, 1, {0, 7 * kDay, 7 * kDay + 1}, 2},
        {3, 1, {0, 30 * kDay, 30 * kDay + 1}, 2},
        {4, 1, {0, 365 * kDay, 365 * kDay + 1}, 2},
        {1, 2, {0, 2 * kDay, 2 * kDay + 1}, 2},
    };
    std::vector<int32_t> cells;
    for (size_t r = 0; r < std::size(rows); ++r) {
        // A cell of its own per row keeps the records of one row out of the window of another.
        CDataCellDensity* cell = AddDensity(QStringLiteral("D%1").arg(r));
        std::vector<double> times = rows[r].before;
        // Sorting through the reverse iterators puts the greatest age first, so records are
        // written oldest to newest. The offset of 400 days exceeds the greatest age, 365 days and
        // 1 second, which keeps the argument of At() positive.
        std::sort(times.rbegin(), times.rend());
        for (double b : times)
            Write(cell, At(400 * kDay - b), Histogram({{0, 1}}));
        cells.push_back(cell->GetId());
    }
    Reopen();
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        // The window settings must be in place before MakeDensity(), because the count is checked
        // on the vectors it returns without any further reload.
        g_UserGlobalSettings.DispTimeIntType = rows[r].mode;
        g_UserGlobalSettings.DispTimeIntSize = rows[r].size;
        CBuffer_Density& b = MakeDensity({cells[r]});
        ASSERT_EQ(b.GetVectorCount(), 1u);
        int64_t count = 0;
        ASSERT_TRUE(b.GetVectors().front()->GetCount(count));
        EXPECT_EQ(size_t(count), rows[r].kept);
        // The last records of the index are the ones kept.
        CRecDensity* latest = nullptr;
        // The order is written directly into the view, so ResortRecords() has to follow for the
        // index to take it up. With rising order the newest record sits at count - 1, which shows
        // that the window cut off the old end and not the new one.
        View().OrderType = 1;
        b.ResortRecords();
        ASSERT_TRUE(b.GetVectors().front()->GetRecordAt(count - 1, latest));
        EXPECT_DOUBLE_EQ(latest->GetTime(), At(400 * kDay));
    }
}

// Z axis 2 sorts by id, 1 by time and 3 by speed; order 1 rises and 2 falls. Each step changes one
// setting, so a wrong sequence points to the key or to the direction.
TEST_F(DensityTest, RecordOrderFollowsDepthKindAndDirection) {
    CDataCellDensity* cell = AddDensity();
    // Written out of time order, so that time and id orders differ.
    const int32_t a = Write(cell, At(30), Histogram({{0, 1}}));
    const int32_t b = Write(cell, At(10), Histogram({{0, 1}}));
    const int32_t c = Write(cell, At(20), Histogram({{0, 1}}));
    const int32_t cellId = cell->GetId();
    Reopen();
    View().WaterfallAxeZ = 2;
    View().OrderType = 2;
    CBuffer_Density& buffer = MakeDensity({cellId});
    CDensityRecVector& v = *buffer.GetVectors().front();
    int64_t count = 0;
    ASSERT_TRUE(v.GetCount(count));
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{c, b, a}));
    // The order is still falling here, so times 30, 20, 10 give a, c, b. After the switch to
    // rising order the same key gives b, c, a.
    buffer.SetWaterfallAxeZ(1);
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{a, c, b}));
    buffer.SetOrderType(1);
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{b, c, a}));

    // Speeds stored through the records: a 5 Hz, b 30 Hz, c 10 Hz.
    const std::map<int32_t, double> speeds = {{a, 5.0}, {b, 30.0}, {c, 10.0}};
    for (int64_t i = 0; i < 3; ++i) {
        CRecDensity* r = nullptr;
        ASSERT_TRUE(v.GetRecordAt(i, r));
        // Each speed is looked up by record id, so the position of a record in the index has no
        // influence on which speed it gets.
        ASSERT_TRUE(r->UpdateSpeed(speeds.at(r->GetId())));
    }
    buffer.SetWaterfallAxeZ(3);
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{a, c, b}));
    // Read again, the headers carry the speeds.
    buffer.Clear();
    buffer.CreateRecordVectors();
    // The vectors have been created anew, so the reference is fetched again; the earlier one must
    // not be used after Clear().
    CDensityRecVector& reread = *buffer.GetVectors().front();
    ASSERT_TRUE(reread.GetCount(count));
    EXPECT_EQ(Ids(reread), (std::vector<int32_t>{a, c, b}));
    double z = 0;
    // Index 2 is the last of three in rising order, so it holds b, and its depth value is the
    // speed read back from storage, 30 Hz.
    ASSERT_TRUE(reread.GetZValueAt(2, z));
    EXPECT_DOUBLE_EQ(z, 30.0);
}

// Supplies one cell of 1000 evenly spaced records and a waterfall limit of 512, so that thinning
// has to take place. Taking every second record would give 500, not 512, so the expected size also
// tells a spread over the depth from a plain stride.
class DensityWaterfallTest : public DensityTest {
protected:
    void SetUp() override {
        DensityTest::SetUp();
        CDataCellDensity* cell = AddDensity();
        WriteSeries(cell, 1000);
        m_CellId = cell->GetId();
        Reopen();
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        View().ViewType = 3;
    }
    int32_t m_CellId = 0;
};

TEST_F(DensityWaterfallTest, ThinsToTheLimitKeepingBothEndsWithRisingAndFallingDepth) {
    for (int order : {1, 2}) {
        SCOPED_TRACE(order);
        View().OrderType = order;
        // The buffer is made after the order is set, so its index already runs in the direction
        // under test.
        CBuffer_Density& b = MakeDensity({m_CellId});
        ASSERT_TRUE(b.RebuildDisplayedRecords());
        const std::vector<CRecDensity*>& shown = b.GetDisplayList();
        EXPECT_EQ(b.GetThinned(), 1);
        // Evenly spaced records give exactly the limit.
        EXPECT_EQ(shown.size(), 512u);
        CDensityRecVector& v = *b.GetVectors().front();
        CRecDensity* first = nullptr;
        CRecDensity* last = nullptr;
        ASSERT_TRUE(v.GetRecordAt(0, first));
        ASSERT_TRUE(v.GetRecordAt(999, last));
        EXPECT_EQ(shown.front(), first);
        EXPECT_EQ(shown.back(), last);
        // The depth values keep their direction.
        for (size_t i = 1; i < shown.size(); ++i) {
            // The strict comparison also rules out that one record is shown twice.
            if (order == 1)
                ASSERT_GT(shown[i]->GetZValue(), shown[i - 1]->GetZValue());
            else
                ASSERT_LT(shown[i]->GetZValue(), shown[i - 1]->GetZValue());
        }
    }
}

// A record the thinning drops cannot stay current, as the display would then have no curve for it.
// The test makes such a record current, rebuilds, and checks that the replacement is shown and
// that no shown record lies nearer in depth.
TEST_F(DensityWaterfallTest, MovesTheCurrentRecordToTheNearestShownOne) {
    View().OrderType = 1;
    CBuffer_Density& b = MakeDensity({m_CellId});
    ASSERT_TRUE(b.RebuildDisplayedRecords());
    // Taken as a copy, because the display list is rebuilt further down while this state is still
    // needed to find a skipped record.
    std::vector<CRecDensity*> shown = b.GetDisplayList();
    CDensityRecVector& v = *b.GetVectors().front();
    // The first entry the thinning skipped.
    int64_t skipped = -1;
    for (int64_t i = 0; i < 1000 && skipped < 0; ++i) {
        CRecDensity* r = nullptr;
        ASSERT_TRUE(v.GetRecordAt(i, r));
        if (std::find(shown.begin(), shown.end(), r) == shown.end())
            skipped = i;
    }
    // Greater than 0 covers two cases at once: -1 would mean that nothing was skipped, and 0 that
    // the first record, which thinning has to keep, was dropped.
    ASSERT_GT(skipped, 0);
    ASSERT_TRUE(v.SetCurrentIndex(skipped));
    CRecDensity* before = b.GetActiveRecord();
    ASSERT_TRUE(b.RebuildDisplayedRecords());
    CRecDensity* now = b.GetActiveRecord();
    ASSERT_NE(now, before);
    shown = b.GetDisplayList();
    ASSERT_NE(std::find(shown.begin(), shown.end(), now), shown.end());
    const double target = before->GetZValue();
    // Less-or-equal leaves ties open: if records 0 and 2 are shown and 1 was current, both lie
    // equally near and either one passes.
    for (CRecDensity* r : shown)
        EXPECT_LE(std::fabs(now->GetZValue() - target), std::fabs(r->GetZValue() - target));
}

// The histogram has one count in positive class 0, two at zero and one in negative class 0. The
// total of 4 gives 25, 50 and 25 percent.
TEST_F(DensityTest, DistributionBecomesClassesInOrderWithPercentAndTotal) {
    CDataCellDensity* cell = AddDensity();
    Write(cell, At(0), Histogram({{0, 1}}, 2, {{0, 1}}));
    const int32_t cellId = cell->GetId();
    Reopen();
    CBuffer_Density& b = MakeDensity({cellId});
    CRecDensity* record = b.GetActiveRecord();
    ASSERT_NE(record, nullptr);
    std::vector<DensityClass> classes;
    ASSERT_TRUE(record->GetProvider()->GetClasses(classes));
    ASSERT_EQ(classes.size(), 3u);
    // Negative classes come first, then the zero class, whose two edges are both 0, then the
    // positive ones. A negative class is the mirror image of the positive class with the same
    // number, so its lower edge is the one farther from zero.
    const double lower[] = {-Edge(1), 0, 1};
    const double upper[] = {-1, 0, Edge(1)};
    const double percent[] = {25, 50, 25};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(classes[i].Lower, lower[i], 1e-12);
        EXPECT_NEAR(classes[i].Upper, upper[i], 1e-12);
        EXPECT_DOUBLE_EQ(classes[i].Percent, percent[i]);
        EXPECT_EQ(classes[i].Index, 0);
    }
    // Checks the edge against a plain number as well, independent of the Edge() helper: 2^(1/5) is
    // about 1.1487.
    EXPECT_NEAR(classes[0].Lower, -1.1487, 1e-4);
    EXPECT_EQ(record->GetTotalCount(), 4);
    EXPECT_EQ(record->GetClassBase(), 2);
    EXPECT_EQ(record->GetClassesPerBase(), 5);
}

// Each record's class edges are 10^(k x step) of its own scheme, exactly, whatever was read
// before it: another scheme, classes below or above the earlier ones, or classes too far
// apart to share one table of edges.
TEST_F(DensityTest, ClassEdgesFollowEachRecordsSchemeWhateverWasReadBefore) {
    struct Row {
        int32_t base;
        int32_t perBase;
        std::map<int32_t, uint32_t> positive;
        std::map<int32_t, uint32_t> negative;
    };
    // The rows are read in this sequence from one cell. The scheme changes from 2/5 to 10/3 and
    // back, then the class range widens on both sides, then two classes lie 6000 apart, with edges
    // near 10^-181 and 10^181 that a double still holds.
    const Row rows[] = {
        {2, 5, {{0, 1}, {1, 2}, {2, 3}}, {{0, 1}, {3, 1}}},
        {10, 3, {{-2, 1}, {4, 1}}, {}},
        {2, 5, {{-7, 1}, {5, 1}}, {{1, 2}}},
        {2, 5, {{-9, 1}, {7, 1}}, {{-4, 1}, {2, 1}}},
        {2, 5, {{-3000, 1}, {3000, 1}}, {}},
        {2, 5, {{1, 4}}, {}},
        // No interval is taken as 2, no classes per interval as 1.
        {0, 0, {{0, 1}, {2, 1}}, {}},
    };
    CDataCellDensity* cell = AddDensity();
    for (size_t r = 0; r < std::size(rows); ++r) {
        k220::DensityHistogram h = Histogram(rows[r].positive, 0, rows[r].negative);
        h.interval = rows[r].base;
        h.bandsPerInterval = rows[r].perBase;
        Write(cell, At(double(r)), h);
    }
    const int32_t cellId = cell->GetId();
    Reopen();
    // Rising order makes index r the record written at At(r), which ties each record to its row.
    View().OrderType = 1;
    CBuffer_Density& b = MakeDensity({cellId});
    CDensityRecVector& v = *b.GetVectors().front();
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        CRecDensity* record = nullptr;
        ASSERT_TRUE(v.GetRecordAt(int64_t(r), record));
        std::vector<DensityClass> classes;
        ASSERT_TRUE(record->GetProvider()->GetClasses(classes));
        // For base 2 with 5 classes the step is log10(2) / 5, about 0.0602. In the last row the
        // fallbacks give log10(2), so class 2 runs from 4 to 8.
        const double step = std::log10(double(rows[r].base == 0 ? 2 : rows[r].base)) /
                            double(rows[r].perBase <= 0 ? 1 : rows[r].perBase);
        const auto edge = [step](int64_t k) { return std::pow(10.0, double(k) * step); };
        std::vector<std::pair<double, double>> expected;
        // The map is walked by rising class number, so among the negative classes the one nearest
        // zero comes first. In the first row that is -edge(1) to -edge(0), followed by -edge(4) to
        // -edge(3).
        for (const auto& [k, n] : rows[r].negative)
            expected.emplace_back(-edge(k + 1), -edge(k));
        for (const auto& [k, n] : rows[r].positive)
            expected.emplace_back(edge(k), edge(k + 1));
        ASSERT_EQ(classes.size(), expected.size());
        for (size_t i = 0; i < classes.size(); ++i) {
            // Compared without tolerance: an edge must come out bit for bit as pow(10, k * step).
            // An equivalent formula that rounds differently can fail here.
            EXPECT_EQ(classes[i].Lower, expected[i].first) << i;
            EXPECT_EQ(classes[i].Upper, expected[i].second) << i;
        }
    }
}

// Count x 100 in 32 bits wraps above 42,949,672 and turns negative above 21,474,836.
TEST_F(DensityTest, PercentOfLargeCountsIsRightAndAllZeroCountsGiveZero) {
    CDataCellDensity* cell = AddDensity();
    Write(cell, At(0), Histogram({{0, 60000000}, {1, 20000000}}));
    // Both classes exist but the total is 0, so a percent computed by plain division would be 0/0.
    // The classes are still expected, each with 0 percent.
    Write(cell, At(1), Histogram({{0, 0}, {1, 0}}));
    const int32_t cellId = cell->GetId();
    Reopen();
    View().OrderType = 1;
    CBuffer_Density& b = MakeDensity({cellId});
    CDensityRecVector& v = *b.GetVectors().front();
    CRecDensity* big = nullptr;
    CRecDensity* empty = nullptr;
    ASSERT_TRUE(v.GetRecordAt(0, big));
    ASSERT_TRUE(v.GetRecordAt(1, empty));
    std::vector<DensityClass> classes;
    ASSERT_TRUE(big->GetProvider()->GetClasses(classes));
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_DOUBLE_EQ(classes[0].Percent, 75.0);
    EXPECT_DOUBLE_EQ(classes[1].Percent, 25.0);
    EXPECT_EQ(big->GetTotalCount(), 80000000);
    ASSERT_TRUE(empty->GetProvider()->GetClasses(classes));
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].Percent, 0.0);
    EXPECT_EQ(classes[1].Percent, 0.0);
}

// The buffer gets the id of a spectrum cell, which yields no density vector. Calls for a single
// thing then fail or answer null, while calls that fill a list succeed with an empty list, in all
// three view types.
TEST_F(DensityTest, WithoutDensityCellsEveryOperationAnswersNothing) {
    CDataCellSpecType* spectrum = AddSpectrumCell();
    Store(spectrum, At(0));
    const int32_t id = spectrum->GetId();
    Reopen();
    for (int viewType : {1, 2, 3}) {
        SCOPED_TRACE(viewType);
        View().ViewType = viewType;
        CBuffer_Density& b = MakeDensity({id}, id);
        EXPECT_EQ(b.GetVectorCount(), 0u);
        EXPECT_EQ(b.GetActiveVector(), nullptr);
        EXPECT_EQ(b.GetActiveRecord(), nullptr);
        EXPECT_FALSE(b.HasSeveralRecords());
        // A non-null marker that is never dereferenced; it shows that the call sets the pointer to
        // null even when it returns false.
        CProviderDensityAmplitude* provider = reinterpret_cast<CProviderDensityAmplitude*>(1);
        EXPECT_FALSE(b.GetActiveProvider(provider));
        EXPECT_EQ(provider, nullptr);
        std::vector<CProviderDensityAmplitude*> providers;
        EXPECT_TRUE(b.GetDisplayedProviders(providers));
        EXPECT_TRUE(providers.empty());
        EXPECT_FALSE(b.ActiveHasNonPositiveClasses());
        CScale range;
        EXPECT_FALSE(b.GetValueRange(range));
        EXPECT_TRUE(b.GetCaption().isEmpty());
        // Both strings start with text, so the checks below prove that the call empties them.
        QString path = QStringLiteral("x"), time = QStringLiteral("y");
        b.GetCaptionParts(path, time);
        EXPECT_TRUE(path.isEmpty());
        EXPECT_TRUE(time.isEmpty());
        std::vector<MeasValue> points;
        m_Cursor.SetMode(1);
        EXPECT_TRUE(b.ReadTrendValues(0, points, 0));
        EXPECT_TRUE(points.empty());
        EXPECT_TRUE(b.GetTrendName().isEmpty());
        EXPECT_TRUE(k220::IsUnitUndefined(b.GetRecordValueUnit()));
    }
}

// Supplies three records, ten seconds apart, whose medians and class percentages all differ, so a
// point taken from the wrong record is noticed.
class DensityTrendTest : public DensityTest {
protected:
    void SetUp() override {
        DensityTest::SetUp();
        CDataCellDensity* cell = AddDensity();
        // Medians: the centre of class 2, of class 0 and of class 1 (the upper of a tie).
        Write(cell, At(0), Histogram({{0, 1}, {1, 1}, {2, 2}}));
        Write(cell, At(10), Histogram({{0, 3}, {1, 1}}));
        Write(cell, At(20), Histogram({{0, 1}, {1, 1}}));
        m_CellId = cell->GetId();
        Reopen();
        View().ViewType = 2;
        View().OrderType = 1;
    }
    // Arithmetic middle of class k, for example (1 + 1.1487) / 2, about 1.0744, for class 0.
    static double Centre(int k) { return (Edge(k) + Edge(k + 1)) / 2; }
    int32_t m_CellId = 0;
};

TEST_F(DensityTrendTest, PointsOverTheDisplayedRecordsByCursorMode) {
    CBuffer_Density& b = MakeDensity({m_CellId});
    ASSERT_TRUE(b.RebuildDisplayedRecords());
    ASSERT_EQ(b.GetDisplayList().size(), 3u);
    struct Row {
        int mode;
        double position;
        double band;
        std::vector<double> values;
    };
    // In mode 10 the band starts at the cursor and reaches upward by the spacing, here to Edge(3).
    // If it also reached down by the same width it would start near 0.95 and take in class 0, and
    // the second record would give Centre(0) instead of Centre(1).
    const Row rows[] = {
        // The percent of the class under the cursor.
        {1, (1 + Edge(1)) / 2, 0, {25, 75, 50}},
        // The median of the whole distribution.
        {0, 0, 0, {Centre(2), Centre(0), Centre(1)}},
        // The median of the band from class 1 up: the classes 1 and 2 alone.
        {10, Centre(1), Edge(3) - Centre(1), {Centre(2), Centre(1), Centre(1)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        m_Cursor.SetMode(row.mode);
        m_Cursor.SetPosition(row.position, false);
        m_Cursor.SetSidebandSpacing(row.band, false);
        EXPECT_EQ(b.GetTrendCount(), 1);
        std::vector<MeasValue> points;
        ASSERT_TRUE(b.ReadTrendValues(0, points, 0));
        ASSERT_EQ(points.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(Main(points[i]), row.values[i], 1e-9) << i;
            EXPECT_DOUBLE_EQ(GetRecordTimeMs(points[i]), At(double(i) * 10));
        }
        // The flag: no points, at once.
        ASSERT_TRUE(b.ReadTrendValues(0, points, 1));
        EXPECT_TRUE(points.empty());
    }
    // Mode 4 offers no trend, so asking for one anyway is a failure and not an empty success.
    m_Cursor.SetMode(4);
    EXPECT_EQ(b.GetTrendCount(), 0);
    std::vector<MeasValue> points;
    EXPECT_FALSE(b.ReadTrendValues(0, points, 0));
}

TEST_F(DensityTrendTest, StopDuringTheLoopGivesNoPoints) {
    CBuffer_Density& b = MakeDensity({m_CellId});
    ASSERT_TRUE(b.RebuildDisplayedRecords());
    m_Cursor.SetMode(0);
    // Raised only after the display list was built, so that the trend has records to loop over.
    // The two preset points show that a stopped call discards what the list held before.
    m_Stop = 1;
    std::vector<MeasValue> points(2);
    EXPECT_FALSE(b.ReadTrendValues(0, points, 0));
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(b.RebuildDisplayedRecords());
    m_Stop = 0;
}

// Medians lie on the value axis and so carry the record value unit, while the share of a class is
// a percent, held as a free-text unit. Mode 10 has a unit but no name, and mode 4 has neither.
TEST_F(DensityTrendTest, TrendNameAndUnitFollowTheCursorMode) {
    View().ViewUnit = k220::UnitG;
    CBuffer_Density& b = MakeDensity({m_CellId});
    ASSERT_TRUE(b.RebuildDisplayedRecords());
    const k220::PhysicalUnit valueUnit = b.GetRecordValueUnit();
    ASSERT_FALSE(k220::IsUnitUndefined(valueUnit));
    const QString name = g_strCommon.FreqShort + QStringLiteral(": 1") + g_strUnits.xOrd;
    struct Row {
        int mode;
        bool named;
        int unit; // 0 undefined, 1 "%", 2 the record value unit
    };
    for (const Row& row : {Row{0, true, 2}, Row{1, true, 1}, Row{10, false, 2}, Row{4, false, 0}}) {
        SCOPED_TRACE(row.mode);
        m_Cursor.SetMode(row.mode);
        EXPECT_EQ(b.GetTrendName(), row.named ? name : QString());
        k220::PhysicalUnit unit;
        b.GetTrendUnit(unit, nullptr);
        if (row.unit == 0)
            EXPECT_TRUE(k220::IsUnitUndefined(unit));
        else if (row.unit == 1)
            EXPECT_TRUE(k220::IsFreeTextUnit(unit));
        else
            EXPECT_TRUE(k220::UnitsEqual(unit, valueUnit));
    }
    // Without a cursor: the record value unit and no trend.
    CBuffer_Density plain(m_Db.get(), &m_Params, &m_Stop, nullptr);
    k220::PhysicalUnit unit;
    plain.GetTrendUnit(unit, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(unit, valueUnit));
    EXPECT_EQ(plain.GetTrendCount(), 0);
}

// The highest class is in the middle record, so looking only at the first and last would miss it.
// The range runs from the lower edge of class 0, which is 1, to the upper edge of class 3,
// Edge(4), about 1.741.
TEST_F(DensityTest, ValueRangeSpansTheSmallestMinAndTheLargestMax) {
    CDataCellDensity* cell = AddDensity();
    Write(cell, At(0), Histogram({{0, 1}}));
    Write(cell, At(1), Histogram({{3, 1}}));
    Write(cell, At(2), Histogram({{1, 1}}));
    const int32_t cellId = cell->GetId();
    Reopen();
    CBuffer_Density& b = MakeDensity({cellId});
    CScale range;
    ASSERT_TRUE(b.GetValueRange(range));
    EXPECT_NEAR(range.GetFrom(), 1.0, 1e-6);
    EXPECT_NEAR(range.GetMax(), Edge(4), 1e-6);
    m_Stop = 1;
    EXPECT_FALSE(b.GetValueRange(range));
    m_Stop = 0;
}

TEST_F(DensityTest, LoadRecordsAtTimesKeepsExactlyThoseTimes) {
    CDataCellDensity* cell = AddDensity();
    const std::vector<int32_t> ids = WriteSeries(cell, 5);
    const int32_t cellId = cell->GetId();
    Reopen();
    View().OrderType = 1;
    CBuffer_Density& b = MakeDensity({cellId});
    CDensityRecVector& v = *b.GetVectors().front();
    // The series has one record per second. No record lies at 3.5, and that time is dropped
    // without a fallback to a neighbour such as 3 or 4.
    ASSERT_TRUE(v.LoadRecordsAtTimes({At(1), At(3), At(3.5)}));
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{ids[1], ids[3]}));
    EXPECT_EQ(v.GetCurrentIndex(), 0);
}

// The full caption and its two parts are checked separately, since GetCaptionParts() must return
// them without the blanks in between.
TEST_F(DensityTest, CaptionIsThePathFiveBlanksAndTheTime) {
    CDataCellDensity* cell = AddDensity();
    Write(cell, At(0), Histogram({{0, 1}}));
    const int32_t cellId = cell->GetId();
    Reopen();
    CBuffer_Density& b = MakeDensity({cellId});
    CRecDensity* record = b.GetActiveRecord();
    ASSERT_NE(record, nullptr);
    const QString path = GetTreeItemPath(record->GetDataCell(), true);
    EXPECT_TRUE(path.endsWith(QStringLiteral("Pump\\P1\\Density")));
    EXPECT_EQ(b.GetCaption(),
              path + QStringLiteral("     ") + FormatFileTimeMs(record->GetHeader().Header.Time));
    QString p, t;
    b.GetCaptionParts(p, t);
    EXPECT_EQ(p, path);
    EXPECT_EQ(t, FormatFileTimeMs(record->GetHeader().Header.Time));
}

// A setter ignores a value outside its range and keeps the previous one. A getter replaces an
// invalid value already stored in the view with a default, as with view type 9, which is answered
// as 1.
TEST_F(DensityTest, ViewSettersKeepTheirRanges) {
    CDataCellDensity* cell = AddDensity();
    const int32_t cellId = cell->GetId();
    CBuffer_Density& b = MakeDensity({cellId});
    b.SetViewType(2);
    b.SetViewType(4);
    EXPECT_EQ(b.GetViewType(), 2);
    View().ViewType = 9;
    EXPECT_EQ(b.GetViewType(), 1);
    b.SetAxisTypeX(3);
    b.SetAxisTypeX(5);
    EXPECT_EQ(b.GetAxisTypeX(), 3);
    // With both the view's and the user's setting at 0 the getter still has to name an axis type:
    // 2 for Y here, 4 for X below.
    View().SpecAxeTypeY = 0;
    g_UserGlobalSettings.DensityAxeTypeY = 0;
    EXPECT_EQ(b.GetAxisTypeY(), 2);
    b.SetAxisTypeY(4);
    EXPECT_EQ(b.GetAxisTypeY(), 4);
    View().SpecAxeTypeX = 0;
    g_UserGlobalSettings.DensityAxeTypeX = 0;
    EXPECT_EQ(b.GetAxisTypeX(), 4);
    b.SetDisplayUserLabel(0);
    EXPECT_EQ(b.GetDisplayUserLabel(), 0);
    View().WaterfallAxeZ = 7;
    EXPECT_EQ(b.GetWaterfallAxeZ(), 1);
}

TEST_F(DensityTest, SelectingRecordsByDialogKeepsTheMarkedOnesOrNothingChanges) {
    CDataCellDensity* cell = AddDensity();
    const std::vector<int32_t> ids = WriteSeries(cell, 5);
    const int32_t cellId = cell->GetId();
    Reopen();
    View().OrderType = 1;
    CBuffer_Density& b = MakeDensity({cellId});
    CDensityRecVector& v = *b.GetVectors().front();
    int64_t count = 0;
    ASSERT_TRUE(v.GetCount(count));
    const std::vector<int32_t> before = Ids(v);
    // SelectRecordsByDialog() does not return until its dialog is closed, so the handler that
    // closes it must be armed before the call.
    QPointer<QTimer> cancel = modaltest::WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(v.SelectRecordsByDialog());
    // Removes the timer so that it cannot reach the next dialog. If it is already gone, the
    // QPointer is null and the delete does nothing.
    delete cancel.data();
    EXPECT_EQ(Ids(v), before);

    QPointer<QTimer> ok = modaltest::WhenModal([](QWidget* w) {
        auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
        ASSERT_NE(list, nullptr);
        // Clears whatever the dialog preselected, so that exactly rows 1 and 3 are marked. With
        // rising order the row numbers match the positions in ids.
        list->DeselectAll();
        list->SelectItems({1, 3});
        qobject_cast<QDialog*>(w)->accept();
    });
    ASSERT_TRUE(v.SelectRecordsByDialog());
    delete ok.data();
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{ids[1], ids[3]}));
    // The last one current.
    EXPECT_EQ(v.GetCurrentIndex(), 1);
    ASSERT_NE(b.GetActiveRecord(), nullptr);
    EXPECT_EQ(b.GetActiveRecord()->GetId(), ids[3]);
}
