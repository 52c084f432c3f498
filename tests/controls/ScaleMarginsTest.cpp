// The margin operations of the axis range: a range centred on a value with a nice half span,
// and nice bounds beyond the given or the current ones.
#include "controls/Scale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

TEST(ScaleMarginsTest, CenterOnWithMargin) {
    struct Case {
        const char* name;
        // c is the value to centre on; DBL_MAX stands for the range's own centre, which is 5 for
        // 0..10 and so gives the same result as passing 5.
        double from, to, c, margin;
        double expectedFrom, expectedTo;
    } const cases[] = {
        {"centre 0 of 0..10", 0, 10, 0, 0.1, -12.5, 12.5},
        {"centre 5 of 0..10", 0, 10, 5, 0.1, -2.5, 12.5},
        {"the range's centre", 0, 10, DBL_MAX, 0.1, -2.5, 12.5},
        {"reversed becomes ascending", 10, 0, 0, 0.1, -12.5, 12.5},
        {"no margin", 0, 10, 0, 0, -12.5, 12.5},
        {"a nice distance moves on", 0, 9, 0, 0, -10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScale scale(c.from, c.to);
        // The flag is set beforehand to show that the operation changes the bounds but leaves the
        // flag alone.
        scale.SetAutoFit(1);
        // The half span reaches from the centre to the farther end and is then raised to a nice
        // value. Centre 5 of 0..10 has a distance of 5 and ends at 7.5, giving -2.5..12.5. A
        // distance of 10 goes on to 12.5 even without a margin, while 9 stops at 10.
        scale.CenterOnWithMargin(c.c, c.margin);
        EXPECT_DOUBLE_EQ(scale.GetFrom(), c.expectedFrom);
        EXPECT_DOUBLE_EQ(scale.GetMax(), c.expectedTo);
        EXPECT_EQ(scale.IsAutoFit(), 1);
    }
}

TEST(ScaleMarginsTest, SetRangeWithMargin) {
    struct Case {
        const char* name;
        // a and b are the wanted bounds, and -DBL_MAX or DBL_MAX means not given. A given bound is
        // taken as it is, so 7 and 3 stay in that order; a missing one is derived from the current
        // range, as when 0..50 with from 10 becomes 10..75.
        double from, to, a, b;
        double expectedFrom, expectedTo;
    } const cases[] = {
        {"neither on 0..100", 0, 100, -DBL_MAX, DBL_MAX, -12.5, 125},
        {"neither on 10..20", 10, 20, -DBL_MAX, DBL_MAX, 8.5, 25},
        {"neither on 1..11: a lower end of 0 becomes -1", 1, 11, -DBL_MAX, DBL_MAX, -1, 12.5},
        {"from given on 0..50", 0, 50, 10, DBL_MAX, 10, 75},
        {"to given on 0..50", 0, 50, -DBL_MAX, 20, -2.5, 20},
        {"neither on -100..-10", -100, -10, -DBL_MAX, DBL_MAX, -125, 0},
        {"both given", 0, 50, 7, 3, 7, 3},
        {"beyond the limits counts as not given", 0, 100, -INFINITY, INFINITY, -12.5, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScale scale(c.from, c.to);
        scale.SetRangeWithMargin(c.a, c.b);
        EXPECT_DOUBLE_EQ(scale.GetFrom(), c.expectedFrom);
        EXPECT_DOUBLE_EQ(scale.GetMax(), c.expectedTo);
    }
}
