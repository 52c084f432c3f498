// The peak climb with its interpolation, the peak lists, the nearest trend point, records in a
// time range of a cell in a real file, and the small list helpers; the trend-line record.
#include "graphs/data/PeakSearch.h"
#include "controls/TrendPoint.h"
#include "graphs/common/TrendLine.h"
#include "model/cells/RefSpec.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Located {
    int result;
    double position;
    double amplitude;
};

Located Locate(const std::vector<float>& v, double start, double dx = 1, double x0 = 0, double e = 1) {
    Located out{0, start, -1};
    out.result = LocateSpectrumPeak(v.data(), int32_t(v.size()), dx, x0, e, out.position, out.amplitude);
    return out;
}

PeakList Peaks(std::initializer_list<double> values) {
    PeakList list;
    for (double v : values)
        list.push_back({v * 10, v});
    return list;
}

std::vector<double> PeakSearchValues(const PeakList& list) {
    std::vector<double> out;
    for (const SpectrumPeak& p : list)
        out.push_back(p.value);
    return out;
}

NTrendPoint Point(double z) {
    NTrendPoint p{};
    p.z = z;
    p.zSecond = z;
    return p;
}

} // namespace

TEST(PeakSearch, ClimbsToTheInterpolatedPeak) {
    // 1, 3, 1: the symmetric case at line 1 with the energy of all three lines.
    for (double e : {1.0, 1.5}) {
        const Located p = Locate({1, 3, 1}, 0.0, 1, 0, e);
        ASSERT_EQ(p.result, 1);
        EXPECT_DOUBLE_EQ(p.position, 1.0);
        EXPECT_NEAR(p.amplitude, std::sqrt(11 / e), 1e-6);
    }
    // 1, 3, 3, 1 from line 1: the peak between the two equal lines.
    Located flatTop = Locate({1, 3, 3, 1}, 1.0);
    ASSERT_EQ(flatTop.result, 1);
    EXPECT_DOUBLE_EQ(flatTop.position, 1.5);
    EXPECT_NEAR(flatTop.amplitude, std::sqrt(19.0), 1e-6);

    // Uneven neighbours: t = (R2 + R - L - L2 + M) / 2M from the two lines each side, on an
    // axis of x0 100 and dx 0.5; from line 3 the climb goes up to line 4.
    const std::vector<float> v{0, 4, 1, 2, 10, 6, 1, 0};
    const Located uneven = Locate(v, 100 + 3 * 0.5, 0.5, 100);
    ASSERT_EQ(uneven.result, 1);
    const float t = (1.0f + 6.0f - 2.0f - 1.0f + 10.0f) / 20.0f; // 0.7: the energy takes L2
    EXPECT_DOUBLE_EQ(uneven.position, 100 + (4 - 0.5 + double(t)) * 0.5);
    EXPECT_NEAR(uneven.amplitude, std::sqrt(100.0 + 4 + 36 + 1), 1e-5);

    // From a valley the climb goes to the higher side: line 2 of 6, 1, 5 goes left.
    const Located valley = Locate({0, 6, 1, 5, 0}, 2.0);
    EXPECT_NEAR(valley.position, 1 - 0.5 + (5 + 1 - 0 - 0 + 6) / 12.0, 1e-6);
    // Between two lines the higher of them starts the climb: 1.4 stays on line 1 (5 above 4),
    // 2.5 goes to line 3 (4.5 above 4) and on to the peak at line 4.
    const std::vector<float> twoHills{0, 5, 4, 4.5f, 6, 0};
    EXPECT_NEAR(Locate(twoHills, 1.4).position, 1 - 0.5 + (4.5 + 4 - 0 - 0 + 5) / 10.0, 1e-6);
    EXPECT_NEAR(Locate(twoHills, 2.5).position, 4 - 0.5 + (0.0 + 0 - 4.5 - 4 + 6) / 12.0, 1e-6);
}

TEST(PeakSearch, NoPeakAtTheEdgesOnFlatsOrWithUnusableInput) {
    EXPECT_EQ(Locate({1, 2, 3, 4, 5}, 1.0).result, 0); // rising to the last line
    EXPECT_EQ(Locate({5, 4, 3, 2, 1}, 3.0).result, 0); // falling to the first
    EXPECT_EQ(Locate({2, 2, 2, 2}, 1.0).result, 0);    // flat
    EXPECT_EQ(Locate({1, NAN, 1}, 1.0).result, 0);     // does not compare
    EXPECT_EQ(Locate({1, 3}, 0.0).result, 0);
    EXPECT_EQ(Locate({1, 3, 1}, 1.0, 1, 0, 0).result, 0);
    const Located untouched = Locate({1, 2, 3}, 7.0);
    EXPECT_EQ(untouched.position, 7.0);
    EXPECT_EQ(untouched.amplitude, -1);

    // A start far beyond the end climbs from line n - 2; one far before from line 1.
    const std::vector<float> v{0, 1, 0, 9, 2, 7, 0};
    EXPECT_NEAR(Locate(v, 1e30).position, 5 + (0 + 0 - 2 - 9 + 7) / 14.0 - 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(Locate(v, -1e30).position, 1.0);
}

TEST(PeakSearch, SortedInsertAndLowestReplace) {
    struct Case {
        double value;
        std::vector<double> expected;
        int result;
    };
    const Case cases[] = {{4, {5, 4, 3}, 1}, {3, {5, 3, 3}, 1}, {0.5, {5, 3, 1}, 0}, {6, {6, 5, 3}, 1}};
    for (const Case& c : cases) {
        PeakList list = Peaks({5, 3, 1});
        const SpectrumPeak peak{c.value * 10, c.value};
        EXPECT_EQ(InsertPeakByAmplitude(&list, &peak), c.result) << c.value;
        EXPECT_EQ(PeakSearchValues(list), c.expected) << c.value;
    }
    // The equal value goes after its equal: the 3 in front stays the old one.
    PeakList list = Peaks({5, 3, 1});
    const SpectrumPeak three{99, 3};
    InsertIntoPeakListSorted(&list, &three);
    EXPECT_EQ(list[1].position, 30);
    EXPECT_EQ(list[2].position, 99);
    PeakList empty;
    EXPECT_EQ(InsertIntoPeakListSorted(&empty, &three), 0);
    EXPECT_EQ(InsertIntoPeakListSorted(nullptr, &three), 0);
    EXPECT_EQ(InsertIntoPeakListSorted(&list, nullptr), 0);

    // The first placeholder goes; the pair comes at the end.
    PeakList unsorted{{1, 4}, {-FLT_MAX, -FLT_MAX}, {2, 2}, {-FLT_MAX, -FLT_MAX}};
    const SpectrumPeak found{7, 0.5};
    ASSERT_EQ(ReplaceSmallestPeak(&unsorted, &found), 1);
    EXPECT_EQ(PeakSearchValues(unsorted), (std::vector<double>{4, 2, -FLT_MAX, 0.5}));
    ASSERT_EQ(ReplaceLowestPeak(&unsorted, &found), 1);
    EXPECT_EQ(PeakSearchValues(unsorted), (std::vector<double>{4, 2, 0.5, 0.5}));
    // Equal to the lowest replaces the first of those; below it does nothing.
    const SpectrumPeak equal{8, 0.5};
    ASSERT_EQ(ReplaceLowestPeak(&unsorted, &equal), 1);
    EXPECT_EQ(unsorted[2].position, 7);
    EXPECT_EQ(unsorted[3].position, 8);
    const SpectrumPeak low{9, 0.1};
    EXPECT_EQ(ReplaceLowestPeak(&unsorted, &low), 0);
    // PeakSearchValues at FLT_MAX do not count.
    PeakList marked{{1, FLT_MAX}, {2, DBL_MAX}};
    EXPECT_EQ(ReplaceLowestPeak(&marked, &found), 0);
    EXPECT_EQ(marked.size(), 2u);
}

TEST(PeakSearch, NearestTrendPointKeepsTheFirstOfEqualOnes) {
    std::vector<NTrendPoint> points{Point(1), Point(4), Point(6), Point(9)};
    double nearest = 77;
    int32_t index = 77;
    ASSERT_EQ(FindNearestPointByPosition(points.data(), 4, 5.0, &nearest, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(nearest, 4);
    ASSERT_EQ(FindNearestTrendPoint(points.data(), 4, 100, &nearest, &index), 1);
    EXPECT_EQ(index, 3);

    // A pair's abscissa is the mean of its two z.
    NTrendPoint pair = Point(0);
    pair.zSecond = 10;
    pair.SetPair(true);
    points.push_back(pair);
    ASSERT_EQ(FindNearestTrendPoint(points.data(), 5, 5.2, &nearest, &index), 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(nearest, 5);

    nearest = 77;
    index = 77;
    EXPECT_EQ(FindNearestTrendPoint(points.data(), 0, 5, &nearest, &index), 0);
    EXPECT_EQ(nearest, 77);
    EXPECT_EQ(index, 77);
}

TEST(PeakSearch, NeighbourhoodUniqueIndexEntryValuesAndTheTrendLine) {
    std::vector<int32_t> lines{40};
    AppendLineNeighbourhood(10, lines);
    EXPECT_EQ(lines, (std::vector<int32_t>{40, 8, 9, 10, 11, 12}));
    AddUniqueIndex(lines, 9);
    AddUniqueIndex(lines, 13);
    AddUniqueIndex(lines, 13);
    EXPECT_EQ(lines, (std::vector<int32_t>{40, 8, 9, 10, 11, 12, 13}));

    RefSpec ref;
    for (float f : {1.5f, FLT_MAX, -2.0f})
        ref.lines.Add(new SDS_FLOAT(f));
    std::vector<float> copy;
    ASSERT_EQ(CopyReferenceLines(&ref.lines, copy), 1);
    EXPECT_EQ(copy, (std::vector<float>{1.5f, FLT_MAX, -2.0f}));
    EXPECT_EQ(CopyEntryValuesToFloatArray(&ref.lines, copy), 0); // not empty on entry
    EXPECT_EQ(copy.size(), 3u);
    std::vector<float> none;
    EXPECT_EQ(CopyEntryValuesToFloatArray(nullptr, none), 0);

    TrendLine line;
    ResetTrendLine(line);
    EXPECT_FALSE(IsTrendLineSet(line));
    line.slope = 2;
    EXPECT_FALSE(IsRegressionSet(line));
    line = {2, 1, 0, 1, 10, 21};
    EXPECT_TRUE(IsTrendLineSet(line));
    line.endY = DBL_MAX;
    EXPECT_FALSE(IsTrendLineSet(line));
    ResetTrendLine(line);
    const double fields[6] = {line.slope, line.offset, line.startX, line.startY, line.endX, line.endY};
    for (double f : fields)
        EXPECT_EQ(f, DBL_MAX);
}

class RecordsInTimeRange : public graphtest::GraphDbTest {};

TEST_F(RecordsInTimeRange, BothEndsBelongToTheRange) {
    CDataCellSpecType* cell = AddSpectrumCell();
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    std::vector<int32_t> ids;
    for (double s : {0.0, 60.0, 120.0, 180.0})
        ids.push_back(Store(cell, At(s)));
    m_Db.reset();
    Open();
    auto* stored = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
    ASSERT_NE(stored, nullptr);

    std::vector<RecordTime> found{{-5, 0}};
    ASSERT_EQ(CollectRecordsInTimeRange(stored, At(60), At(180), found, nullptr, 0, 0), 1);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].id, -5);
    EXPECT_EQ(found[1].id, ids[1]);
    EXPECT_EQ(found[3].id, ids[3]);
    EXPECT_DOUBLE_EQ(found[1].timeMs, At(60));
    EXPECT_DOUBLE_EQ(found[3].timeMs, At(180));

    found.clear();
    ASSERT_EQ(CollectRecordsInTimeRange(stored, At(60.001), At(179.999), found, nullptr, 0, 0), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, ids[2]);
    EXPECT_EQ(CollectRecordsInTimeRange(stored, At(10), At(5), found, nullptr, 0, 0), 0);
    EXPECT_EQ(CollectRecordsInTimeRange(nullptr, At(0), At(5), found, nullptr, 0, 0), 0);
    EXPECT_EQ(found.size(), 1u);
}
