// The circular display of a time record: angles and radii of the turn modes, the band modes
// with their fallback, the time filter with its mark indexes and the nearest-point searches.
#include "graphs/data/TimeCircular.h"
#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecCalc.h"
#include "model/cells/DataCellTypes.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// The points carry z as the horizontal and y as the vertical coordinate, so the top of the circle
// is 90 degrees. The result lies in -180 to 180 and jumps there, so compare angles only through
// AngleDiff.
double AngleOf(const NTrendPoint& p) {
    double a = std::atan2(p.y, p.z) * 180.0 / M_PI;
    return a;
}
// The distance from the centre. The tests expect (value - minimum) / (maximum - minimum) * 2/3 +
// 1/3, so the smallest value lies at 1/3 and the largest at 1.
double RadiusOf(const NTrendPoint& p) {
    return std::hypot(p.z, p.y);
}
// The difference of two angles folded into (-180, 180].
double AngleDiff(double a, double b) {
    // fmod keeps the sign of the difference and leaves it within one turn of zero, so a single
    // correction by 360 is enough. For -170 and 179 the difference is -349, which folds to 11.
    double d = std::fmod(a - b, 360.0);
    if (d <= -180)
        d += 360;
    if (d > 180)
        d -= 360;
    return d;
}

// Each sample's value is its own index, so a radius tells which sample a point came from. The
// source points into the vector beside it: the signal must outlive every use of the source, and
// values must not be resized afterwards.
struct TimeCircularSignal {
    std::vector<float> values;
    CircularSource source;
    TimeCircularSignal(int n, double stepMs = 1.0, bool constant = false) {
        for (int i = 0; i < n; ++i)
            values.push_back(constant ? 2.5f : float(i));
        source.values = values.data();
        // With constant set, minimum and maximum are equal, which gives a value span of zero.
        source.count = n;
        source.minimum = constant ? 2.5 : 0;
        source.maximum = constant ? 2.5 : n - 1;
        source.dataStepMs = stepMs;
    }
};

int CountMarks(const std::vector<NTrendPoint>& points) {
    int marks = 0;
    for (const NTrendPoint& p : points)
        marks += p.HasFlags(NTrendPoint::kMark8) ? 1 : 0;
    return marks;
}

TEST(TimeCircular, OneTurnPerRecordWithRadiiFromAThirdToOne) {
    TimeCircularSignal s(360);
    const auto points = BuildCircularPoints(s.source);
    ASSERT_EQ(points.size(), 360u);
    // 360 samples in one turn are 1 degree each, clockwise from the top. Sample 359 stands at 90 -
    // 359 = -269, the same direction as 91, which AngleDiff treats as equal.
    for (int i : {0, 1, 90, 180, 359}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(AngleDiff(AngleOf(points[i]), 90.0 - i), 0.0, 1e-9);
        EXPECT_DOUBLE_EQ(points[i].x, i * 1.0);
    }
    EXPECT_NEAR(RadiusOf(points[0]), 1.0 / 3, 1e-12);
    EXPECT_NEAR(RadiusOf(points[359]), 1.0, 1e-12);
    EXPECT_EQ(CountMarks(points), 0);

    // A zero value span must not end in a division by zero: the points of a constant signal all
    // lie on the inner radius.
    TimeCircularSignal c(50, 1.0, true);
    for (const NTrendPoint& p : BuildCircularPoints(c.source))
        EXPECT_NEAR(RadiusOf(p), 1.0 / 3, 1e-12);
}

TEST(TimeCircular, KeyphasorMarksStartEachTurnAtTheTop) {
    TimeCircularSignal s(200);
    // The marks are 100 samples apart, so a turn has 100 samples of 3.6 degrees, whatever the
    // record's length of 200.
    s.source.marks = {10, 110};
    const auto points = BuildCircularPoints(s.source);
    ASSERT_EQ(points.size(), 200u);
    EXPECT_EQ(CountMarks(points), 2);
    EXPECT_TRUE(points[10].HasFlags(NTrendPoint::kMark8));
    EXPECT_TRUE(points[110].HasFlags(NTrendPoint::kMark8));
    // Before the first mark the turn runs backwards, after the last it goes on with its step.
    const struct {
        int sample;
        double angle;
    } cases[] = {{0, 126.0}, {10, 90.0}, {60, -90.0}, {110, 90.0}, {150, -54.0}, {199, 90 - 89 * 3.6}};
    // Sample 0 lies 10 steps before the first mark, 90 + 10 * 3.6 = 126. Sample 60 is half a turn
    // after it, 90 - 180 = -90, and sample 150 is 40 steps after the second, 90 - 144 = -54.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_NEAR(AngleDiff(AngleOf(points[c.sample]), c.angle), 0.0, 1e-9);
    }

    TimeCircularSignal one(360);
    // A single mark has no second one to measure a turn against, but it still sets which sample
    // stands at the top.
    one.source.marks = {90};
    const auto shifted = BuildCircularPoints(one.source);
    EXPECT_NEAR(AngleDiff(AngleOf(shifted[90]), 90.0), 0.0, 1e-9);
    EXPECT_TRUE(shifted[90].HasFlags(NTrendPoint::kMark8));
    EXPECT_EQ(CountMarks(shifted), 1);
}

TEST(TimeCircular, SpeedGivesOneTurnPerRevolution) {
    TimeCircularSignal s(200);
    // 25 revolutions per second take 40 ms each, which is 40 samples at 1 ms and 360 / 40 = 9
    // degrees per sample.
    s.source.speedHz = 25.0;
    CCursorDynamic cursor;
    cursor.SetMode(1);
    // Without a cursor the speed is not applied: the 200 samples share one turn, 1.8 degrees each.
    const auto noCursor = BuildCircularPoints(s.source);
    EXPECT_NEAR(AngleDiff(AngleOf(noCursor[1]), AngleOf(noCursor[0])), -360.0 / 200, 1e-9);
    s.source.cursor = &cursor;
    const auto points = BuildCircularPoints(s.source);
    ASSERT_EQ(points.size(), 200u);
    // The step from 39 to 40 closes the first revolution, so it shows that the angle runs on
    // evenly across the turn's end.
    for (int i : {0, 1, 39, 100})
        EXPECT_NEAR(AngleDiff(AngleOf(points[i + 1]), AngleOf(points[i])), -9.0, 1e-9) << i;
    EXPECT_NEAR(AngleDiff(AngleOf(points[40]), 90.0), 0.0, 1e-9);
    // The same in a seconds axis.
    s.source.timeUnit = k220::UnitSecond;
    const auto seconds = BuildCircularPoints(s.source);
    EXPECT_NEAR(AngleDiff(AngleOf(seconds[1]), AngleOf(seconds[0])), -9.0, 1e-9);
}

TEST(TimeCircular, BandModesShowTheBandsSamplesFirstWithTheirOwnTimes) {
    TimeCircularSignal s(1000);
    CCursorDynamic cursor;
    // The band runs from 100 to 150 ms with both ends included, hence 51 samples. Mode 7 starts at
    // the same place but goes on to the record's end, 1000 - 100 = 900 samples.
    cursor.SetPosition(100.0, false);
    cursor.SetSidebandSpacing(50.0, false);
    s.source.cursor = &cursor;
    s.source.marks = {120};
    const struct {
        int mode;
        size_t count;
    } cases[] = {{4, 51}, {5, 51}, {8, 51}, {9, 51}, {7, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        cursor.SetMode(c.mode);
        const auto points = BuildCircularPoints(s.source);
        ASSERT_EQ(points.size(), c.count);
        EXPECT_DOUBLE_EQ(points.front().x, 100.0);
        EXPECT_DOUBLE_EQ(points.back().x, 100.0 + c.count - 1);
        // The spacing of 50 ms is one turn in each of these modes: 360 / 50 = 7.2 degrees per
        // sample.
        EXPECT_NEAR(AngleDiff(AngleOf(points[1]), AngleOf(points[0])), -7.2, 1e-9);
        // The radius is scaled by the minimum and maximum of the whole record, 0 and 999, not by
        // those of the band, so a sample keeps its radius whichever band is shown.
        EXPECT_NEAR(RadiusOf(points[0]), 100.0 / 999 * 2 / 3 + 1.0 / 3, 1e-12);
        // The one mark keeps its flag on its own sample.
        EXPECT_EQ(CountMarks(points), 1);
        // Sample 120 of the record is point 20 of the output, since the output starts at sample
        // 100.
        EXPECT_TRUE(points[20].HasFlags(NTrendPoint::kMark8));
    }
}

TEST(TimeCircular, BandsWithoutAFiniteTurnFallBackToOneTurnPerRecord) {
    // A cursor whose spacing is still 0, a band under one sample, a record step of 0 and
    // unbounded positions: never an infinite step or an undefined index.
    const struct {
        double position, width, stepMs;
        size_t count;
        double step;
    } cases[] = {{100, 0, 1, 1000, -0.36}, {100, 0.5, 1, 1000, -0.36},    {100, 50, 0, 1000, -0.36},
                 {DBL_MAX, 50, 1, 0, 0},   {-DBL_MAX, 50, 1, 1000, -7.2}, {NAN, 50, 1, 1000, -7.2},
                 {100, DBL_MAX, 1, 1, 0}};
    // The first three rows give no usable turn and show the whole record at 360 / 1000 = 0.36
    // degrees. A start beyond the record yields no points. A start far before it, or NAN, shows
    // all samples at the 50 ms turn, and an unbounded width leaves one point.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        SCOPED_TRACE(c.width);
        TimeCircularSignal s(1000, c.stepMs);
        CCursorDynamic cursor;
        cursor.SetMode(7);
        cursor.SetPosition(c.position, false);
        cursor.SetSidebandSpacing(c.width, false);
        s.source.cursor = &cursor;
        const auto points = BuildCircularPoints(s.source);
        ASSERT_EQ(points.size(), c.count);
        // With fewer than two points there is no step to measure, and points[1] would be out of
        // range.
        if (c.count > 1) {
            EXPECT_NEAR(AngleDiff(AngleOf(points[1]), AngleOf(points[0])), c.step, 1e-9);
        }
    }
}

// Holds a display without a database. The source copy is what the reloader builds from, so changes
// a test makes to its signal's source take effect only after another Load.
class CircularDisplay : public ::testing::Test {
protected:
    // The copied source still points at the signal's values, so the signal must live as long as
    // the display may reload. The first points are set directly, which leaves m_Loads counting
    // only the rebuilds made through the reloader.
    void Load(TimeCircularSignal& s) {
        m_Source = s.source;
        m_Circular.SetReloader([this] {
            ++m_Loads;
            m_Circular.SetPoints(BuildCircularPoints(m_Source), m_Source);
            return true;
        });
        m_Circular.SetPoints(BuildCircularPoints(s.source), s.source);
    }
    CTimeRecCircular m_Circular{nullptr};
    CircularSource m_Source;
    int m_Loads = 0;
};

// Load is not called, so there are neither points nor a reloader to make them, and each request
// must fail instead of reading an empty block. The kind is answered without data.
TEST_F(CircularDisplay, NothingLoadedAnswersFalse) {
    std::vector<NTrendPoint> points;
    std::pair<double, double> zy;
    double time = 0;
    CLinearTransform t;
    EXPECT_FALSE(m_Circular.GetPolarPoints(points, nullptr));
    EXPECT_FALSE(m_Circular.GetPointAtTime(0, zy));
    EXPECT_FALSE(m_Circular.FindNearestOnScreen(nullptr, &t, &t, 0, 0, time));
    EXPECT_FALSE(m_Circular.FindNearestByValue(nullptr, 0, 0, time));
    EXPECT_EQ(m_Circular.GetKind(), 12);
}

TEST_F(CircularDisplay, TimeRangeFiltersAndMarkIndexesCountInTheOutput) {
    TimeCircularSignal s(200);
    s.source.marks = {5, 8, 120};
    Load(s);
    std::vector<NTrendPoint> points;
    CScale range;
    // Both limits belong to the range: 0 to 10 ms at 1 ms per sample is 11 points.
    range.SetRange(0.0, 10.0);
    ASSERT_TRUE(m_Circular.GetPolarPoints(points, &range));
    ASSERT_EQ(points.size(), 11u);
    EXPECT_DOUBLE_EQ(points.back().x, 10.0);
    std::vector<int32_t> marks;
    // The indexes follow the preceding GetPolarPoints call: mark 120 lies outside its range and is
    // left out. The same request after an unfiltered call below returns all three marks.
    ASSERT_TRUE(m_Circular.GetMarkIndexes(marks, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{5, 8}));
    // In a seconds axis the range is in seconds.
    s.source.timeUnit = k220::UnitSecond;
    Load(s);
    range.SetRange(0.0, 0.010);
    ASSERT_TRUE(m_Circular.GetPolarPoints(points, &range));
    EXPECT_EQ(points.size(), 11u);
    ASSERT_TRUE(m_Circular.GetPolarPoints(points, nullptr));
    EXPECT_EQ(points.size(), 200u);
    ASSERT_TRUE(m_Circular.GetMarkIndexes(marks, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{5, 8, 120}));
    CScale t;
    ASSERT_TRUE(m_Circular.GetTimeRange(t));
    // The range ends at the record's length, 200 samples * 1 ms, not at the last sample's time of
    // 199. It is expected in milliseconds even though this source uses the seconds axis.
    EXPECT_DOUBLE_EQ(t.GetMax(), 200.0);
}

TEST_F(CircularDisplay, SearchesTakeTheEarlierPointOnATie) {
    // Three points, the first two equally far from the origin on screen and in value.
    std::vector<NTrendPoint> points(3, NTrendPoint{});
    const double coords[3][3] = {{0.0, -1.0, 0.0}, {5.0, 1.0, 0.0}, {10.0, 0.0, 3.0}}; // x, z, y
    for (int i = 0; i < 3; ++i) {
        points[i].x = coords[i][0];
        points[i].z = coords[i][1];
        points[i].y = coords[i][2];
    }
    // The points are handed over ready-made, so the source needs no values, only the count.
    CircularSource facts;
    facts.count = 3;
    m_Circular.SetPoints(points, facts);
    CLinearTransform screen(-1, 1, 0, 200); // z -1..1 onto 0..200 pixels
    CLinearTransform vertical(0, 1, 0, 1000);
    double time = -1;
    // z = 0 falls on pixel 100, with the first two points at pixels 0 and 200, both 100 away, so
    // the earlier time 0 wins. At pixel 150 the distances are 150 and 50, and the second point is
    // taken.
    ASSERT_TRUE(m_Circular.FindNearestOnScreen(nullptr, &screen, &vertical, 100, 0, time));
    EXPECT_DOUBLE_EQ(time, 0.0);
    ASSERT_TRUE(m_Circular.FindNearestOnScreen(nullptr, &screen, &vertical, 150, 0, time));
    EXPECT_DOUBLE_EQ(time, 5.0);
    ASSERT_TRUE(m_Circular.FindNearestByValue(nullptr, 0.0, 0.0, time));
    EXPECT_DOUBLE_EQ(time, 0.0);
    // The arguments are z, then y: the third point at y = 3 is only 0.5 away, the others about
    // 2.7.
    ASSERT_TRUE(m_Circular.FindNearestByValue(nullptr, 0.0, 2.5, time));
    EXPECT_DOUBLE_EQ(time, 10.0);
    std::pair<double, double> zy;
    // Time 2.5 is midway between the points at 0 and 5, and the tie again goes to the earlier one.
    // A time beyond the record takes the last point.
    ASSERT_TRUE(m_Circular.GetPointAtTime(2.5, zy));
    EXPECT_EQ(zy, std::make_pair(-1.0, 0.0));
    ASSERT_TRUE(m_Circular.GetPointAtTime(1e6, zy));
    EXPECT_EQ(zy, std::make_pair(0.0, 3.0));
}

TEST_F(CircularDisplay, AFreedBlockIsRebuiltOnTheNextRequest) {
    TimeCircularSignal s(100);
    Load(s);
    // Release drops the points but not the reloader, so the following request can build them
    // again, exactly once.
    ASSERT_TRUE(m_Circular.Release());
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(m_Circular.GetPolarPoints(points, nullptr));
    EXPECT_EQ(points.size(), 100u);
    EXPECT_EQ(m_Loads, 1);
}

// A record stored through the data layer and made by the time buffer from the reopened file:
// its circular display takes the record's step and the stored keyphasor marks.
// The view shows the program's display unit of the cell's quantity, which a settings load
// sets; the test process has loaded none, so the metric units are set here.
class StoredCircularTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The units are global to the process, so they are saved before SetMetricUnits overwrites
        // them. TearDown relies on this order of the three entries.
        m_Kept = {g_UserGlobalSettings.Acceleration, g_UserGlobalSettings.Velocity,
                  g_UserGlobalSettings.Displacement};
        g_UserGlobalSettings.SetMetricUnits();
    }
    void TearDown() override {
        g_UserGlobalSettings.Acceleration = m_Kept[0];
        g_UserGlobalSettings.Velocity = m_Kept[1];
        g_UserGlobalSettings.Displacement = m_Kept[2];
        GraphDbTest::TearDown();
    }
    std::array<k220::PhysicalUnit, 3> m_Kept{};
};

TEST_F(StoredCircularTest, TheBufferBuildsTheDisplayFromTheStoredRecord) {
    auto* cell = AddCell<CDataCellTimeType>(CDataCellTime::kDataType, QStringLiteral("Time"));
    ASSERT_NE(cell, nullptr);
    cell->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(cell->InsertIntoDb());
    std::vector<DynSample> stored(200);
    // The values repeat 0 to 6, so sample 6 is a maximum at radius 1 and sample 7 a minimum at
    // radius 1/3. The flags put the marks 100 samples apart.
    for (int i = 0; i < 200; ++i)
        stored[i] = {float(i % 7), uint8_t(i == 10 || i == 110 ? 1 : 0)};
    int32_t id = 0;
    ASSERT_TRUE(
        cell->StoreDynRecordValues(id, MsToFileTime(At(0)), 200, 1.0, 25.0, 0, 0, stored.data(), 0.f, 3, 0));
    // The cell's identity is copied out before the database closes, so the steps after the
    // reopening work from plain values and not from the cell object.
    const int32_t cellId = cell->GetId();
    const QString name = cell->GetName();
    const int32_t type = cell->GetDataType();
    m_Db->CloseDatabase();
    Open();
    m_Params.Cells.RemoveAll();
    m_Params.AddCell(cellId, name, type);
    m_Params.ActiveCell = 0;
    CBuffer_Time buffer(m_Db.get(), &m_Params, &m_Stop, nullptr);
    TimeRecordProviderFactories factories;
    factories.NewCircular = NewTimeRecCircular;
    factories.SetCircularSamples = SetTimeCircularSamples;
    factories.ResetSpectrum = ResetTimeLineSpectrum;
    // The factories must be in place before CreateTimeRecordVectors, so that the records it makes
    // get their circular displays from them.
    buffer.SetProviderFactories(factories);
    buffer.CreateTimeRecordVectors();
    CTimeRecVector* vector = buffer.GetActiveVector();
    ASSERT_NE(vector, nullptr);
    CRecTime* record = nullptr;
    ASSERT_TRUE(vector->GetRecord(0, record));
    auto* circular = dynamic_cast<CTimeRecCircular*>(record->GetCircular());
    ASSERT_NE(circular, nullptr);
    // The record's load hands the stored values and flag-1 marks on; the display makes its
    // points only when first asked.
    ASSERT_TRUE(record->LoadSamples());
    EXPECT_FALSE(circular->IsLoaded());
    // A missing display is answered with false, not dereferenced.
    EXPECT_FALSE(SetTimeCircularSamples(nullptr, TimeRecordSamples{}));
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(circular->GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 200u);
    EXPECT_DOUBLE_EQ(points[199].x, 199.0); // the record's 1 ms step
    std::vector<int32_t> marks;
    ASSERT_TRUE(circular->GetMarkIndexes(marks, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{10, 110}));
    EXPECT_NEAR(AngleDiff(AngleOf(points[10]), 90.0), 0.0, 1e-9);
    // The turn comes from the stored marks: 360 / 100 = 3.6 degrees per sample.
    EXPECT_NEAR(AngleDiff(AngleOf(points[11]), AngleOf(points[10])), -3.6, 1e-9);
    EXPECT_NEAR(RadiusOf(points[6]), 1.0, 1e-6);
    EXPECT_NEAR(RadiusOf(points[7]), 1.0 / 3, 1e-6);
    CScale range;
    ASSERT_TRUE(circular->GetTimeRange(range));
    EXPECT_DOUBLE_EQ(range.GetMax(), 200.0);
    EXPECT_TRUE(circular->IsLoaded());

    // With the buffer's own providers the display takes the time line's samples; a display
    // being shown follows the next load at once.
    CBuffer_Time shown(m_Db.get(), &m_Params, &m_Stop, nullptr);
    CRecTime* again = nullptr;
    ASSERT_TRUE(shown.GetActiveVector() && shown.GetActiveVector()->GetRecord(0, again));
    ASSERT_TRUE(again->LoadSamples());
    auto* display = dynamic_cast<CTimeRecCircular*>(again->GetCircular());
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->IsLoaded());
    std::vector<NTrendPoint> fromLine;
    ASSERT_TRUE(display->GetPolarPoints(fromLine, nullptr));
    ASSERT_EQ(fromLine.size(), points.size());
    // Equal z and y mean equal angle and radius, so both ways of supplying samples must give the
    // same picture. Every 37th point is compared, which covers samples before, between and after
    // the marks.
    for (size_t i = 0; i < points.size(); i += 37) {
        EXPECT_DOUBLE_EQ(fromLine[i].z, points[i].z) << i;
        EXPECT_DOUBLE_EQ(fromLine[i].y, points[i].y) << i;
    }
    ASSERT_TRUE(display->GetMarkIndexes(marks, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{10, 110}));
    // The display has already built its points, so loading again must leave it loaded without a
    // request, unlike the first load above. The changed view unit makes this a load under
    // different display settings.
    m_Params.ViewParams->ViewUnit = k220::UnitIps;
    ASSERT_TRUE(again->LoadSamples());
    EXPECT_TRUE(display->IsLoaded());
}

} // namespace
