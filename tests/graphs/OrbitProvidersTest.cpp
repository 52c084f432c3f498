// The orbit record's providers on a real SQLite file: values at times, points and marks of
// time ranges, nearest points.
#include "tests/graphs/OrbitRecordSupport.h"

#include "app/controls/AxisTransform.h"
#include "graphs/data/Cursor.h"

#include <cmath>

using orbittest::OrbitRecordTest;
using orbittest::OrbitShape;

namespace {
class OrbitProviders : public OrbitRecordTest {
protected:
    // One record of n samples (a = i, b = 2 i) at 1 ms, marks where the function says; the
    // active record after reopening, view offset off.
    CRecOrbit* Record(int n, uint8_t (*flag)(int) = nullptr) {
        CDataCellOrbit* orbit = AddOrbit();
        const int32_t id = orbit->GetId();
        StoreOrbit(orbit, At(0), Ramp(n, flag), OrbitShape{1.0, 50.f, 50.f});
        Reopen();
        m_Params.ViewParams->ViewOffset = 1;
        m_Buffer = MakeOrbitBuffer({id});
        return m_Buffer->GetActiveRecord();
    }
    std::unique_ptr<CBuffer_Orbit> m_Buffer;
};
} // namespace

TEST_F(OrbitProviders, ValueAtTimes) {
    CRecOrbit* r = Record(20);
    ASSERT_NE(r, nullptr);
    struct Case {
        double x, value;
    };
    // Line A holds i at i ms.
    for (const Case& c : {Case{10.03, 10}, Case{10.97, 11}, Case{10.5, 10.5}, Case{-0.5, 0}, Case{DBL_MAX, 0},
                          Case{-DBL_MAX, 0}, Case{NAN, 0}})
        EXPECT_DOUBLE_EQ(r->GetLineA()->GetValueAt(c.x), c.value) << c.x;
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetValueAt(10.5), 21);

    // Samples 2 and 3 of A from 1.97 to 3.03 ms; past the last sample the band is cut.
    double rms = 0;
    ASSERT_TRUE(r->GetLineA()->GetRangeRms(1.97, 3.03, rms));
    EXPECT_NEAR(rms, std::sqrt((4.0 + 9.0) / 2), 1e-5);
    ASSERT_TRUE(r->GetLineA()->GetRangeRms(18.5, 1000, rms));
    EXPECT_NEAR(rms, 19, 1e-5);

    // A mode-9 cursor at 2 ms with 3 ms spacing takes samples 2 to 5 (B = 2 i).
    CCursorDynamic cursor;
    cursor.SetMode(9);
    cursor.SetPosition(2.0, false);
    cursor.SetSidebandSpacing(3.0, false);
    std::vector<float> list;
    ASSERT_TRUE(r->GetLineB()->GetRangeMinMax(&cursor, list));
    EXPECT_EQ(list, (std::vector<float>{4, 10}));
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetMarkerValue(&cursor), 6); // 10 - 4
    cursor.SetMode(8);
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetMarkerValue(&cursor), 10);
    cursor.SetMode(4);
    EXPECT_NEAR(r->GetLineB()->GetMarkerValue(&cursor), std::sqrt((16.0 + 36 + 64 + 100) / 4), 1e-5);
    EXPECT_FALSE(r->GetLineB()->GetRangeMinMax(&cursor, list));
    EXPECT_TRUE(list.empty());
    cursor.SetMode(1);
    cursor.SetPosition(10.5, false);
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetMarkerValue(&cursor), 21);
    cursor.SetMode(3);
    EXPECT_EQ(r->GetLineB()->GetMarkerValue(&cursor), 0);

    struct Name {
        COrbitTimeLine* line;
        const char* text;
    };
    for (const Name& n : {Name{r->GetLineA(), "Time A"}, Name{r->GetLineB(), "Time B"},
                          Name{r->GetLineX(), "Time X"}, Name{r->GetLineY(), "Time Y"}})
        EXPECT_EQ(n.line->GetTimeText(), QString::fromLatin1(n.text));
}

TEST_F(OrbitProviders, PointsAndMarksOfTimeRanges) {
    CRecOrbit* r = Record(100, [](int i) -> uint8_t { return i == 3 || i == 30 || i == 60 ? 1 : 0; });
    ASSERT_NE(r, nullptr);
    CProviderCellOrbit* orbit = r->GetOrbitProvider();
    struct Case {
        double from, to;
        size_t count;
        double firstZ; // X = -B = -2 i of the first point
    };
    const Case cases[] = {
        {5, 9, 5, -10},  {0, 1000, 100, 0}, {-DBL_MAX, DBL_MAX, 100, 0}, // unbounded: clamped, not undefined
        {NAN, 9, 10, 0}, {50, 20, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<NTrendPoint> points;
        ASSERT_TRUE(orbit->GetPolarPoints(points, &c.from, &c.to)) << c.from;
        ASSERT_EQ(points.size(), c.count) << c.from;
        if (c.count) {
            EXPECT_EQ(points[0].z, c.firstZ) << c.from;
        }
    }
    std::vector<int32_t> marks;
    const double from = 20, to = 99;
    ASSERT_TRUE(orbit->GetMarkIndexes(marks, &from, &to));
    EXPECT_EQ(marks, (std::vector<int32_t>{-17, 10, 40}));
    ASSERT_TRUE(orbit->GetMarkIndexes(marks, nullptr, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{3, 30, 60}));
}

TEST_F(OrbitProviders, NearestPointByValue) {
    // Samples 2 and 4 lie at the same place: the earlier wins.
    CDataCellOrbit* cell = AddOrbit();
    const int32_t id = cell->GetId();
    StoreOrbit(cell, At(0), {{0, 0, 0}, {1, 1, 0}, {5, 5, 0}, {2, 2, 0}, {5, 5, 0}}, OrbitShape{2.0});
    Reopen();
    m_Params.ViewParams->ViewOffset = 1;
    auto buffer = MakeOrbitBuffer({id});
    CProviderCellOrbit* orbit = buffer->GetActiveRecord()->GetOrbitProvider();
    // With the default angles the point of (a, b) is (-b, -a).
    struct Case {
        double from, to, x, y;
        bool found;
        double t;
    };
    const Case cases[] = {
        {0, 8, -5, -5, true, 4},    {0, 8, -1.9, -1.9, true, 6},
        {8, 8, -5, -5, true, 8},    {-DBL_MAX, DBL_MAX, -1, -1, true, 2},
        {100, 200, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        double t = -1;
        EXPECT_EQ(orbit->FindNearestByValue(c.from, c.to, c.x, c.y, t), c.found) << c.x << " " << c.from;
        EXPECT_EQ(t, c.t) << c.x << " " << c.from;
    }
    // On a screen that doubles x and y: (-10, -10) is the point (-5, -5), again the earlier one.
    CLinearTransform twice(0, 1, 0, 2);
    double t = -1;
    ASSERT_TRUE(orbit->FindNearestOnScreen(0, 8, &twice, &twice, -10, -10, t));
    EXPECT_EQ(t, 4);
    ASSERT_TRUE(orbit->FindNearestOnScreen(0, 8, &twice, &twice, -4, -4, t));
    EXPECT_EQ(t, 6);
    EXPECT_FALSE(orbit->FindNearestOnScreen(0, 8, nullptr, &twice, 0, 0, t));
}

TEST_F(OrbitProviders, BearingRectangleReadWhenShown) {
    ASSERT_TRUE(m_Point->SetBrgRect(1, k220::UnitMillimetre, 0.001, 0.002, 0.03, 0.04));
    ASSERT_TRUE(m_Db->StoreBranch(m_Point));
    CRecOrbit* r = Record(4);
    ASSERT_NE(r, nullptr);
    std::vector<CProviderCellOrbit*> shown;
    ASSERT_TRUE(m_Buffer->GetShownOrbitProviders(shown));
    int32_t enable = 0;
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(shown[0]->GetBearingRect(enable, x, y, w, h));
    // In the record's unit, µm.
    EXPECT_EQ(enable, 1);
    EXPECT_NEAR(x, 1, 1e-9);
    EXPECT_NEAR(y, 2, 1e-9);
    EXPECT_NEAR(w, 30, 1e-9);
    EXPECT_NEAR(h, 40, 1e-9);
}
