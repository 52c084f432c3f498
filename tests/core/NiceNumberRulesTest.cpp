// The nice values of the graph axes, one table over their rules: the steps of value axes, the
// values above and below that the scale margins widen to, the 1-2-5 walks of logarithmic axes,
// the label decimals and the engineering exponent. NextNiceStep, NiceValueAbove and
// NiceValueBelow answer the value they write; the ceiling and floor they stand on answer a
// decade instead and keep that for their callers.
#include "core/NiceNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An input and the value expected for it, shared by the step, margin and rounding tables below.
struct ValueCase {
    double x;
    double expected;
};

} // namespace

TEST(NiceNumberRules, NextNiceStepTakesOneTwoFiveOfTheDecade) {
    // The steps here are 1, 2.5 and 5 times a power of ten, and the answer lies strictly above the
    // input: 2.5 gives 5 and 10 gives 25. Negative values move towards zero, -7 to -5, and -1 ends
    // at negative zero.
    const ValueCase cases[] = {
        {1, 2.5},   {2.5, 5},    {7, 10},    {5.67, 10},  {100 * 17 / 300.0, 10},    {0, 1},   {0.3, 0.5},
        {10, 25},   {25, 50},    {50, 100},  {0.1, 0.25}, {2.5e8 * 17 / 300, 2.5e7}, {-7, -5}, {-2.5, -1},
        {-1, -0.0}, {-10, -0.0}, {9.99, 10},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.x);
        // No case expects -99, so an output left unwritten would show.
        double out = -99;
        EXPECT_EQ(NextNiceStep(c.x, out), c.expected);
        EXPECT_EQ(out, c.expected);
        // -0.0 equals 0.0 in a comparison, so the sign needs its own check.
        EXPECT_EQ(std::signbit(out), std::signbit(c.expected));
        // The coarse ceiling must write the same step; only its return value differs.
        double landed = -99;
        CeilToCoarseNiceStep(c.x, landed);
        EXPECT_EQ(landed, c.expected);
    }
    // The landed ceiling answers the decade of the step, not the step.
    double out = 0;
    // 7 lands on 10, whose decade is 10. 3 lands on 5, so the answer is the decade 1 while out
    // holds 5.
    EXPECT_EQ(CeilToCoarseNiceStep(7, out), 10);
    EXPECT_EQ(CeilToCoarseNiceStep(3, out), 1);
    EXPECT_EQ(out, 5);
}

TEST(NiceNumberRules, NiceValuesAboveAndBelowStayInTheirDecade) {
    // The steps are finer than in the test above: 3 goes to 3.25 where NextNiceStep would go to 5.
    // A value already on a step still moves up, as 1 to 1.25 and 7.5 to 8.
    const ValueCase above[] = {
        {3, 3.25},    {9.5, 10},  {110, 125}, {0, 1},     {-10, -0.0},   {-12, -10},
        {12.1, 12.5}, {11, 12.5}, {54, 75},   {1, 1.25},  {9, 10},       {0.3, 0.325},
        {7.5, 8},     {-1, -0.0}, {-3, -2.5}, {110, 125}, {-0.9, -0.85},
    };
    for (const ValueCase& c : above) {
        SCOPED_TRACE(c.x);
        double out = -99;
        EXPECT_EQ(NiceValueAbove(c.x, out), c.expected);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(std::signbit(out), std::signbit(c.expected));
        double landed = -99;
        CeilToStandardNiceStep(c.x, landed);
        EXPECT_EQ(landed, c.expected);
    }
    // A positive power of ten steps down to 0, not into the decade below: 1 and 10 both give 0,
    // while 20 gives 15. Negative values move away from zero, -10 to -12.5.
    const ValueCase below[] = {
        {0, -1}, {-10, -12.5}, {-9.5, -10}, {9, 8.5},    {1, 0},   {-109, -125}, {20, 15},
        {10, 0}, {3.25, 3},    {0.3, 0.25}, {-1, -1.25}, {99, 90}, {-3, -3.25},
    };
    for (const ValueCase& c : below) {
        SCOPED_TRACE(c.x);
        double out = -99;
        EXPECT_EQ(NiceValueBelow(c.x, out), c.expected);
        EXPECT_EQ(out, c.expected);
        double landed = -99;
        FloorToStandardNiceStep(c.x, landed);
        EXPECT_EQ(landed, c.expected);
    }
    double out = 0;
    // The returned decades belong to the steps written: 9.5 lands on 10, 110 on 125 and 9 on 8.5,
    // which gives 10, 100 and 1.
    EXPECT_EQ(CeilToStandardNiceStep(9.5, out), 10);
    EXPECT_EQ(CeilToStandardNiceStep(110, out), 100);
    EXPECT_EQ(FloorToStandardNiceStep(9, out), 1);
}

TEST(NiceNumberRules, OneTwoFiveWalks) {
    // count is how many values of 1, 2, 5 each decade uses, and jump how many decades the walk
    // moves on after the last of them. With count 1 and jump 2 the walk from 1 goes to 100, then
    // 10000.
    struct WalkCase {
        double start;
        int count;
        int jump;
        std::vector<double> values;
    } const walks[] = {
        {1, 3, 1, {2, 5, 10, 20, 50, 100, 200, 500, 1000}},
        {1, 2, 1, {2, 10, 20, 100, 200, 1000}},
        {1, 1, 1, {10, 100, 1000}},
        {1, 1, 2, {100, 10000}},
        {3, 3, 1, {5, 10}},
        {4, 3, 1, {10}},
        {7, 3, 1, {10}},
        {0.002, 3, 1, {0.005, 0.01}},
        {-3, 3, 1, {-1}},
        {-7, 3, 1, {-2}},
        {-5, 3, 1, {-5}},
    };
    for (const WalkCase& w : walks) {
        SCOPED_TRACE(w.start);
        double v = w.start;
        // Each result is the start of the next step, so a wrong value would also spoil the ones
        // after it.
        for (double expected : w.values) {
            ASSERT_TRUE(NextStep125(v, w.count, w.jump));
            // Compared with a tolerance of a few units in the last place, as rounding may build up
            // along the walk.
            EXPECT_DOUBLE_EQ(v, expected);
        }
    }
    // Zero has no decade to start from, and a count or jump of 0 gives no next value. The refused
    // calls leave the 5 as it was.
    double v = 0;
    EXPECT_FALSE(NextStep125(v, 3, 1));
    v = 5;
    EXPECT_FALSE(NextStep125(v, 0, 1));
    EXPECT_FALSE(NextStep125(v, 3, 0));
    EXPECT_EQ(v, 5);

    // Mode 0: an exact 1, 2 or 5 stays, otherwise the entry before the nearest one.
    const ValueCase rounded[] = {
        {1, 1}, {2, 2}, {5, 5}, {3, 1}, {4, 2}, {6, 2}, {9, 2}, {1.5, 1}, {30, 10}, {0.4, 0.2}, {-3, -5},
    };
    // 4 is nearest to 5, so it gives 2; 30 is nearest to 20 and gives 10. -3 goes away from zero,
    // to -5.
    for (const ValueCase& c : rounded) {
        SCOPED_TRACE(c.x);
        double x = c.x;
        ASSERT_TRUE(RoundToStep125(x, false));
        EXPECT_DOUBLE_EQ(x, c.expected);
    }
    double zero = 0;
    EXPECT_FALSE(RoundToStep125(zero, false));
}

TEST(NiceNumberRules, LabelDecimalsAndExponent) {
    struct PairCase {
        double a, b;
        int expected;
    };
    // The value that needs more decimals decides: 1234.5 needs one and 0.25 needs two, so the pair
    // gets 2.
    const PairCase decimals[] = {
        {-10, 10, 0}, {0, 2.5, 1},   {-0.5, 0.5, 1}, {0, 0, 0},      {1234.5, 0.25, 2},
        {-25, 25, 0}, {0, 0.125, 3}, {100, 1000, 0}, {0, 1e-11, 11}, {12.5, 2.5, 1},
    };
    for (const PairCase& c : decimals)
        EXPECT_EQ(LabelDecimalsForPair(c.a, c.b), c.expected) << c.a << " " << c.b;
    // The larger magnitude decides, in multiples of three: 1e8 with 1e-9 gives 6. Values from
    // 0.001 up to just below 1e8 keep exponent 0, so 99999999 is still written out.
    const PairCase exponents[] = {
        {0, 2.5e8, 6}, {0, 2.5e7, 0},  {0, 1e9, 9},   {-1e-4, 0, -3}, {1e-7, 0, -6},
        {0, 0, 0},     {1e8, 1e-9, 6}, {-5e10, 1, 9}, {0, 1e-3, 0},   {0, 99999999, 0},
    };
    for (const PairCase& c : exponents)
        EXPECT_EQ(EngineeringExponentForPair(c.a, c.b), c.expected) << c.a << " " << c.b;
}
