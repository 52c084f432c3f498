// The trend point: the missing value, the pair readers, the flag bits and the rated-point
// search.
#include "controls/TrendPoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// DBL_MAX is the value that SetY turns into a missing one: y becomes 0 and yMissing 1, so only
// yMissing tells it from a real zero. The next ordinary value resets the flag.
TEST(TrendPointTest, SetYMarksDblMaxMissingAndALaterValueClearsIt) {
    NTrendPoint point{};
    point.SetY(DBL_MAX);
    EXPECT_EQ(point.y, 0);
    EXPECT_EQ(point.yMissing, 1);
    point.SetY(5);
    EXPECT_EQ(point.y, 5);
    EXPECT_EQ(point.yMissing, 0);
    // NaN is stored as it is and does not count as missing. The check needs std::isnan because NaN
    // compares unequal even to itself.
    point.SetY(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(point.y));
    EXPECT_EQ(point.yMissing, 0);
    point.SetY(DBL_MAX);
    point.SetYPair(1, 2); // the missing flag stays
    EXPECT_EQ(point.yMissing, 1);
}

// With the pair 2 and 6, part 1 reads the first component, part 3 the second and part 2 the
// midpoint, (2 + 6) / 2 = 4. Parts 0 and 7 read the midpoint as well.
TEST(TrendPointTest, PartReadersOfAPairAndOfAPlainPoint) {
    NTrendPoint pair{};
    pair.SetPair(true);
    pair.SetXPair(2, 6);
    pair.SetYPair(2, 6);
    pair.SetZPair(2, 6);
    // The copy still holds 6 as its second components. Only its pair bit is cleared, so every part
    // must read the first component, 2.
    NTrendPoint plain = pair;
    plain.SetPair(false);
    struct Case {
        int part;
        double pairValue;
    } const cases[] = {{1, 2}, {2, 4}, {3, 6}, {0, 4}, {7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(pair.GetXPart(c.part), c.pairValue);
        EXPECT_EQ(pair.GetYPart(c.part), c.pairValue);
        EXPECT_EQ(pair.GetZPart(c.part), c.pairValue);
        EXPECT_EQ(plain.GetXPart(c.part), 2);
        EXPECT_EQ(plain.GetYPart(c.part), 2);
        EXPECT_EQ(plain.GetZPart(c.part), 2);
    }
    EXPECT_EQ(pair.GetYSecond(), 6);
    pair.SetX(9); // the first component only
    EXPECT_EQ(pair.GetXPart(3), 6);
    EXPECT_EQ(pair.GetX(), 9);
}

TEST(TrendPointTest, FlagBitsSevenNineAndEleven) {
    NTrendPoint point{};
    point.SetPair(true);
    EXPECT_EQ(point.flags, 0x80);
    EXPECT_EQ(point.IsPair(), 1);
    point.SetMark9(true);
    EXPECT_EQ(point.flags, 0x280);
    EXPECT_EQ(point.GetMark9(), 1);
    point.SetMark11(true);
    EXPECT_EQ(point.flags, 0xA80);
    EXPECT_EQ(point.GetMark11(), 1);
    // One set bit out of those asked for is enough: 0x800 is set here, 0x100 not yet.
    EXPECT_TRUE(point.HasFlags(0x100 | 0x800));
    EXPECT_FALSE(point.HasFlags(0x100));
    point.SetFlags(0x100, true);
    EXPECT_TRUE(point.HasFlags(0x100));
    point.SetMark9(false);
    point.SetPair(false);
    // 0xA80 with 0x100 added is 0xB80; taking away 0x200 and 0x80 leaves 0x900.
    EXPECT_EQ(point.flags, 0x900);
    EXPECT_EQ(point.GetMark9(), 0);
    EXPECT_EQ(point.IsPair(), 0);
}

std::vector<NTrendPoint> WithSeverities(std::initializer_list<int> severities) {
    std::vector<NTrendPoint> points;
    for (int severity : severities) {
        NTrendPoint point{};
        point.severity = severity;
        points.push_back(point);
    }
    return points;
}

TEST(TrendPointTest, FindFirstRatedPoint) {
    struct Case {
        std::vector<NTrendPoint> points;
        int count;
        bool found;
        int out;
    } const cases[] = {
        {WithSeverities({-5}), 1, true, -5},            // one point: looked at by no search
        {WithSeverities({-3, -2, -1, 4}), 4, true, -1}, // the first at -1 or more
        {WithSeverities({-3, -2, 2, 3}), 4, true, 2},
        {WithSeverities({-3, -3, -3, -9}), 4, true, -9}, // none among the first three: the last
        {WithSeverities({0, 1, 2}), 3, true, 0},
        {WithSeverities({-2}), 0, false, 77},
    };
    for (const Case& c : cases) {
        // 77 shows whether out was written. It must survive a count of 0, even though that array
        // holds a point, and a null array with a count of 3.
        int out = 77;
        EXPECT_EQ(FindFirstRatedPoint(c.points.data(), c.count, &out), c.found);
        EXPECT_EQ(out, c.out);
    }
    int out = 77;
    EXPECT_FALSE(FindFirstRatedPoint(nullptr, 3, &out));
    EXPECT_EQ(out, 77);
}

} // namespace
