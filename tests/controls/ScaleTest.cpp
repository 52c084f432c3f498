// The axis range: one table of (range, operation, argument) -> (from, to, result), and the
// copies.
#include "controls/Scale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// As a bound it makes a range that contains nothing and is not equal even to a range with the same
// bounds: the table expects IsEqual * 10 + IsDifferent to be 0 * 10 + 1 = 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the table: the range to start from, what is done to it, and the bounds and result
// expected afterwards. Queries state their bounds as well, which shows that asking does not alter
// the range.
struct ScaleCase {
    const char* name;
    CScale range;
    // Flags and counts are cast to double so that a single signature serves every row.
    std::function<double(CScale&)> operation; // answers the operation's result
    double from, to, result;
};

// An operation without a result, answering 0.
std::function<double(CScale&)> Op(std::function<void(CScale&)> operation) {
    // The operation is captured by value because the parameter is gone once Op has returned, while
    // the table calls the wrapper later.
    return [operation](CScale& s) {
        operation(s);
        return 0.0;
    };
}

// Compares with NaN equal to NaN, so that a bound left NaN counts as unchanged.
bool Same(double a, double b) {
    // A NaN against a number fails all three tests and so counts as different. The tolerance
    // absorbs the rounding of steps such as 0.1 * 5.
    return (std::isnan(a) && std::isnan(b)) || a == b || std::fabs(a - b) < 1e-12;
}

TEST(ScaleTest, OperationsGiveTheirBoundsAndResults) {
    // A reversed range, used to pin how direction enters each operation. Its centre is expected at
    // from plus half the positive span, 10 + 5 = 15, so a span of 4 about it gives 13..17. Zooming
    // keeps the direction and answers -1 instead of 1, while Normalize and the unions give
    // ascending bounds.
    const CScale down(10, 0);
    // Zooming moves each bound by the factor times its distance from the fixed point: 0.1 about 5
    // gives 0.5..9.5, and about 0 gives 0..9. Centring keeps the farther bound and mirrors it: 2
    // is 8 away from 10, so from becomes 2 - 8 = -6. ExpandByFactor shares the factor between the
    // ends, so 0.2 on a span of 10 moves each by 1.
    const CScale up(0, 10);
    // A range without span: zooming and centring must leave it at 3..3, yet it still contains its
    // one value.
    const CScale empty(3, 3);
    // SetAscending and SetDescending refuse equal values, and the ascending one is also tried with
    // NaN. A refusal answers 0 and keeps 0..10; otherwise the two values are sorted into the
    // wanted direction and the answer is 1.
    const ScaleCase cases[] = {
        {"default range", CScale(), [](CScale& s) { return double(s.IsAutoFit()); }, DBL_MIN, DBL_MAX, 0},
        {"default is unbounded", CScale(), [](CScale& s) { return double(s.IsUnbounded()); }, DBL_MIN,
         DBL_MAX, 1},
        {"default is not reversed", CScale(), [](CScale& s) { return double(s.IsReversed()); }, DBL_MIN,
         DBL_MAX, 0},
        {"-DBL_MAX from is unbounded", CScale(-DBL_MAX, 5), [](CScale& s) { return double(s.IsUnbounded()); },
         -DBL_MAX, 5, 1},
        {"finite is bounded", up, [](CScale& s) { return double(s.IsUnbounded()); }, 0, 10, 0},
        {"two-argument constructor keeps the order", CScale::CScaleWithRange(10, 0),
         [](CScale& s) { return double(s.IsReversed()); }, 10, 0, 1},
        {"span of reversed", down, [](CScale& s) { return s.GetSpan(); }, 10, 0, 10},
        {"centre of 10..0 lies beyond from", down, [](CScale& s) { return s.GetCenter(); }, 10, 0, 15},
        {"centre of 0..10", up, [](CScale& s) { return s.GetCenter(); }, 0, 10, 5},
        {"span kept about the centre of 10..0", down, [](CScale& s) { return s.SetSpanKeepCenter(4); }, 13,
         17, 13},
        {"zoom in about the middle", up, [](CScale& s) { return double(s.ZoomAt(0.1, 5, 0)); }, 0.5, 9.5, 1},
        {"zoom in about from", up, [](CScale& s) { return double(s.ZoomAt(0.1, 0, 0)); }, 0, 9, 1},
        {"zoom out", up, [](CScale& s) { return double(s.ZoomAt(-0.1, 5, 0)); }, -0.5, 10.5, 1},
        {"zoom in reversed", down, [](CScale& s) { return double(s.ZoomAt(0.1, 5, 0)); }, 9.5, 0.5, -1},
        {"zoom out reversed", down, [](CScale& s) { return double(s.ZoomAt(-0.1, 5, 0)); }, 10.5, -0.5, -1},
        {"zoom keeping from moves only to", up, [](CScale& s) { return double(s.ZoomAt(0.1, 5, 1)); }, 0, 9.5,
         1},
        {"zoom of an empty range", empty, [](CScale& s) { return double(s.ZoomAt(0.1, 3, 0)); }, 3, 3, 1},
        {"centre on 2", up, Op([](CScale& s) { s.CenterOn(2); }), -6, 10, 0},
        {"centre on 2 reversed", down, Op([](CScale& s) { s.CenterOn(2); }), 10, -6, 0},
        {"centre on of an empty range", empty, Op([](CScale& s) { s.CenterOn(2); }), 3, 3, 0},
        {"extend to centre on 2", up, Op([](CScale& s) { s.ExtendToCenterOn(2); }), -6, 10, 0},
        {"extend to centre on 7", up, Op([](CScale& s) { s.ExtendToCenterOn(7); }), 0, 14, 0},
        {"extend to centre on the centre", up, Op([](CScale& s) { s.ExtendToCenterOn(5); }), 0, 10, 0},
        {"ascending of equal values", up, [](CScale& s) { return double(s.SetAscending(3, 3)); }, 0, 10, 0},
        {"ascending of NaN", up, [](CScale& s) { return double(s.SetAscending(kNaN, 3)); }, 0, 10, 0},
        {"ascending sorts", up, [](CScale& s) { return double(s.SetAscending(7, 2)); }, 2, 7, 1},
        {"descending sorts", up, [](CScale& s) { return double(s.SetDescending(1, 2)); }, 2, 1, 1},
        {"descending of equal values", up, [](CScale& s) { return double(s.SetDescending(4, 4)); }, 0, 10, 0},
        {"contains from", up, [](CScale& s) { return double(s.Contains(0)); }, 0, 10, 1},
        {"contains to", up, [](CScale& s) { return double(s.Contains(10)); }, 0, 10, 1},
        {"beyond to", up, [](CScale& s) { return double(s.Contains(10.001)); }, 0, 10, 0},
        {"contains inside reversed", down, [](CScale& s) { return double(s.Contains(5)); }, 10, 0, 1},
        {"contains from reversed", down, [](CScale& s) { return double(s.Contains(10)); }, 10, 0, 1},
        {"contains to reversed", down, [](CScale& s) { return double(s.Contains(0)); }, 10, 0, 1},
        {"below to reversed", down, [](CScale& s) { return double(s.Contains(-1)); }, 10, 0, 0},
        {"contains the empty range's value", empty, [](CScale& s) { return double(s.Contains(3)); }, 3, 3, 1},
        {"union of both orientations", up,
         [](CScale& s) {
             // The target starts outside the expected result, so a union that took in the old
             // bounds would show up as a from of -1.
             CScale out(-1, -1);
             out.SetAutoFit(1);
             const int result = CScale::UnionOf(CScale(0, 10), CScale(20, 5), &out);
             s = out;
             // Two answers are packed into one number: the tens carry the result of UnionOf and
             // the units the flag of the target. The expected 11 means that the union succeeded
             // and kept the flag set above.
             return double(result * 10 + out.IsAutoFit());
         },
         0, 20, 11},
        {"union of two reversed", up,
         Op([](CScale& s) { CScale::UnionOf(CScale(10, 0), CScale(5, 20), &s); }), 0, 20, 0},
        {"expand reversed widens both ends", down, Op([](CScale& s) { s.ExpandByFactor(0.2); }), 11, -1, 0},
        {"negative factor narrows", up, Op([](CScale& s) { s.ExpandByFactor(-0.2); }), 1, 9, 0},
        {"extend to a value below", up, Op([](CScale& s) { s.ExtendTo(-3); }), -3, 10, 0},
        {"clamp above", up,
         [](CScale& s) {
             // Clamp changes the value through the pointer, so the value is returned as the
             // result: 12 becomes 10, and the range itself stays 0..10.
             double x = 12;
             s.Clamp(&x);
             return x;
         },
         0, 10, 10},
        {"clamp below", up,
         [](CScale& s) {
             double x = -2;
             s.Clamp(&x);
             return x;
         },
         0, 10, 0},
        {"union with another", up, Op([](CScale& s) { s.Union(CScale(-5, 4)); }), -5, 10, 0},
        {"normalize reversed", down, Op([](CScale& s) { s.Normalize(); }), 0, 10, 0},
        {"unbounded", up,
         [](CScale& s) {
             // Both bounds move to the ends of the double range, and IsUnbounded must then answer
             // 1.
             s.SetUnbounded();
             return double(s.IsUnbounded());
         },
         -DBL_MAX, DBL_MAX, 1},
        {"NaN bound contains nothing", CScale(kNaN, 10), [](CScale& s) { return double(s.Contains(5)); },
         kNaN, 10, 0},
        {"NaN bound is never equal", CScale(kNaN, 10),
         [](CScale& s) { return double(s.IsEqual(CScale(kNaN, 10)) * 10 + s.IsDifferent(CScale(kNaN, 10))); },
         kNaN, 10, 1},
        {"equal ignores the flag", up,
         [](CScale& s) {
             // Same bounds but a different flag; the expected 1 shows that equality looks at the
             // bounds alone.
             CScale other(0, 10);
             other.SetAutoFit(1);
             return double(s.IsEqual(other));
         },
         0, 10, 1},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the operations change their argument, so each case works on a
        // copy.
        CScale range = c.range;
        const double result = c.operation(range);
        EXPECT_TRUE(Same(range.GetFrom(), c.from)) << range.GetFrom();
        EXPECT_TRUE(Same(range.GetMax(), c.to)) << range.GetMax();
        EXPECT_TRUE(Same(result, c.result)) << result;
    }
}

// CopyRange transfers the two bounds and nothing else, whereas copy construction and assignment
// also carry the auto-fit flag. Code that replaces one by the other would silently change whether
// the target fits itself.
TEST(ScaleTest, CopyRangeKeepsTheTargetsFlagWhileACopyTakesIt) {
    CScale source(1, 2);
    source.SetAutoFit(1);
    CScale target(5, 6);
    target.CopyRange(source);
    EXPECT_EQ(target.GetFrom(), 1);
    EXPECT_EQ(target.GetMax(), 2);
    // The target never had its flag set, so a 1 here could only have come from the source.
    EXPECT_EQ(target.IsAutoFit(), 0);
    CScale copy(source);
    EXPECT_EQ(copy.IsAutoFit(), 1);
    CScale assigned;
    assigned = source;
    EXPECT_EQ(assigned.IsAutoFit(), 1);
    EXPECT_EQ(assigned.GetMax(), 2);
}

} // namespace
