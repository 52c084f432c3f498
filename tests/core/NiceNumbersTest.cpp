/*
 * Checks the nice-number functions one by one against tables: the ceilings and floors over the
 * standard, coarse and caller-given steps, the rounding to them, the 1-2-5 sequence, and the
 * decimals and exponents of labels. The ceilings and floors give two answers, the step written to
 * the output and a returned value, and the tables hold both. Outputs start at a value that no case
 * expects, so one left unwritten shows up. Most results are compared exactly, so the functions
 * must hit the same double as the literal.
 */
#include "core/NiceNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kNiceNumbersInf = std::numeric_limits<double>::infinity();

// out is the step written, result the value returned. For a positive step that is its decade, as
// 3.25 with 1; for zero and negative steps it is the step itself, as -2.5 with -2.5.
struct StepCase {
    double x;
    double out;
    double result;
};

} // namespace

TEST(NiceNumbers, StandardCeilingAndFloor) {
    // The step lies strictly above x, and its own decade is returned: 9.5 goes up to 10 and
    // answers 10, while 3 goes to 3.25 and answers 1.
    const StepCase ceilings[] = {
        {1, 1.25, 1},      {9.5, 10, 10}, {3, 3.25, 1},       {-3, -2.5, -2.5}, {0, 1, 1},
        {0.3, 0.325, 0.1}, {9, 10, 10},   {1234, 1250, 1000}, {-1, -0.0, -0.0}, {0.0042, 0.005, 0.001},
    };
    for (const StepCase& c : ceilings) {
        double out = -7;
        EXPECT_EQ(CeilToStandardNiceStep(c.x, out), c.result) << c.x;
        EXPECT_EQ(out, c.out) << c.x;
        // Tells -0.0 from 0.0, which the comparison above treats as equal.
        EXPECT_EQ(std::signbit(out), std::signbit(c.out)) << c.x;
    }
    // 1 and 10 fall to 0, which has no decade, so 0 is returned as well. 0 itself goes on to -1.
    const StepCase floors[] = {
        {1, 0, 0},    {10, 0, 0},       {9.5, 9, 1},        {0, -1, -1},      {-3, -3.25, -3.25},
        {3.25, 3, 1}, {0.3, 0.25, 0.1}, {1234, 1000, 1000}, {-9.5, -10, -10},
    };
    for (const StepCase& c : floors) {
        double out = -7;
        EXPECT_EQ(FloorToStandardNiceStep(c.x, out), c.result) << c.x;
        EXPECT_EQ(out, c.out) << c.x;
    }
}

TEST(NiceNumbers, GivenTablesAndRounding) {
    const double table[] = {1, 2, 5};
    struct Case {
        double x, ceil, floor;
    };
    // Entries of the table are stepped over as well: 2 gives 5 above and 1 below. Past the last
    // entry the next decade begins, so 7 goes up to 10. Values that aren't finite come back as
    // they are.
    for (const Case& c : {Case{1, 2, 0}, Case{2, 5, 1}, Case{7, 10, 5}, Case{0, 1, -1}, Case{-2, -1, -5},
                          Case{0.05, 0.1, 0.02}, Case{kNaN, kNaN, kNaN}, Case{-kNiceNumbersInf, -kNiceNumbersInf, -kNiceNumbersInf}}) {
        double up = -7, down = -7;
        CeilToNiceStep(c.x, table, 3, up);
        FloorToGivenNiceStep(c.x, table, 3, down);
        // NaN is unequal even to itself, so it can't go through the comparisons below.
        if (std::isnan(c.x)) {
            EXPECT_TRUE(std::isnan(up) && std::isnan(down));
            continue;
        }
        EXPECT_EQ(up, c.ceil) << c.x;
        EXPECT_EQ(down, c.floor) << c.x;
    }

    struct Round {
        double x, result;
    };
    // A value already on a step is moved off it: 2 gives 1.5 and 1 gives 1.25. Between steps the
    // nearer one wins, so 2.2 goes to 2 and 2.3 to 2.5.
    for (const Round& r : {Round{2, 1.5}, Round{2.2, 2}, Round{2.3, 2.5}, Round{1, 1.25}, Round{-2, -2.5}})
        EXPECT_EQ(RoundToStandardNiceStep(r.x), r.result) << r.x;
    // A value on a step gets the next one, which leaves room above it.
    EXPECT_EQ(CeilToStandardNiceStepWithMargin(10), 12.5);
    EXPECT_EQ(CeilToStandardNiceStepWithMargin(2), 2.5);

    // The coarse table has fewer steps, so 3 goes straight to 5 and 40 to 50. The second number is
    // again the step and the third the return value.
    const StepCase coarse[] = {{0, 1, 1},   {1, 2.5, 1},      {3, 5, 1},
                               {5, 10, 10}, {-3, -2.5, -2.5}, {40, 50, 10}};
    for (const StepCase& c : coarse) {
        double out = -7;
        EXPECT_EQ(CeilToCoarseNiceStep(c.x, out), c.result) << c.x;
        EXPECT_EQ(out, c.out) << c.x;
    }
}

TEST(NiceNumbers, Sequence125) {
    // Leading digits 1 to 9, in the decade of hundreds.
    const double nearest[] = {100, 200, 200, 500, 500, 500, 500, 500, 500};
    // Digits 1, 2 and 5 stay; the others fall one entry before their nearest: 380 is nearest to
    // 200 and gives 100, 480 is nearest to 500 and gives 200.
    const double below[] = {100, 200, 100, 200, 500, 200, 200, 200, 200};
    for (int digit = 1; digit <= 9; ++digit) {
        SCOPED_TRACE(digit);
        // The leading digit alone decides, so the added 80 must change nothing: 180 gives 100
        // although 200 is closer.
        double x = digit * 100 + 80;
        EXPECT_TRUE(RoundToStep125(x, true));
        EXPECT_EQ(x, nearest[digit - 1]);
        // Set again because the rounding replaces x in place.
        x = digit * 100 + 80;
        EXPECT_TRUE(RoundToStep125(x, false));
        EXPECT_EQ(x, below[digit - 1]);
        x = digit * 100 + 80;
        // Must agree with the nearest mode of RoundToStep125 for positive values.
        EXPECT_TRUE(SnapToNearest125(x));
        EXPECT_EQ(x, nearest[digit - 1]);
    }
    double x = 0;
    // Zero has no leading digit, so it is refused and left alone.
    EXPECT_FALSE(RoundToStep125(x, true));
    EXPECT_EQ(x, 0);
    x = 0.3; // 3 × 0.1, not 2.99999...
    EXPECT_TRUE(RoundToStep125(x, false));
    EXPECT_EQ(x, 0.1);
    x = -380; // negative values step to the next value of the sequence
    EXPECT_TRUE(RoundToStep125(x, true));
    EXPECT_EQ(x, -500);
    x = -1;
    // Unlike RoundToStep125, this one refuses negative values.
    EXPECT_FALSE(SnapToNearest125(x));
    EXPECT_EQ(x, -1);

    struct Next {
        double x;
        int count, decadeStep;
        bool ok;
        double result;
    };
    // After 5 comes the start of a later decade: with a decade step of 2, 5 goes to 100. A count
    // above three works like three here. Negative values move towards zero, -380 to -100. Refused
    // calls must leave the value as it was.
    const Next next[] = {
        {5, 3, 1, true, 10},     {2, 3, 1, true, 5},       {1, 3, 1, true, 2},       {3, 3, 1, true, 5},
        {4, 3, 1, true, 10},     {2, 2, 1, true, 10},      {1, 1, 2, true, 100},     {5, 5, 2, true, 100},
        {0.05, 3, 1, true, 0.1}, {-380, 3, 1, true, -100}, {-700, 3, 1, true, -200}, {0, 3, 1, false, 0},
        {5, 0, 1, false, 5},     {5, 3, 0, false, 5},
    };
    for (const Next& n : next) {
        SCOPED_TRACE(testing::Message() << n.x << " " << n.count << " " << n.decadeStep);
        double v = n.x;
        EXPECT_EQ(NextStep125(v, n.count, n.decadeStep), n.ok);
        EXPECT_EQ(v, n.result);
    }
}

TEST(NiceNumbers, LabelDecimals) {
    struct Case {
        double x;
        int decimals;
    };
    // Smaller values get more decimals, with the change just above 99.5 and again just above 9.5:
    // 99.6 has none, 9.6 one and 9.5 two. The sign doesn't matter, zero has none, and 12 is the
    // most given, even for 1e-15.
    for (const Case& c : {Case{99.5, 1}, Case{99.6, 0}, Case{0, 0}, Case{-99.6, 0}, Case{9.6, 1},
                          Case{9.5, 2}, Case{0.96, 2}, Case{0.5, 3}, Case{0.01, 4}, Case{1e-3, 5},
                          Case{1e-4, 6}, Case{1e-9, 11}, Case{9.5e-10, 12}, Case{1e-15, 12}})
        EXPECT_EQ(DecimalsForMagnitude(c.x), c.decimals) << c.x;

    struct Pair {
        double a, b;
        int decimals;
    };
    // Only decimals that show something count, so 150 and 200 have none. The number is also
    // limited by size: 0.1234 with 0.2 gets 3, not 4.
    for (const Pair& p :
         {Pair{0.5, 0.25, 2}, Pair{1.5, 2.0, 1}, Pair{1.0, 2.0, 0}, Pair{150, 200, 0}, Pair{20, 30, 0},
          Pair{12.5, 10, 1}, Pair{0.125, 0.5, 3}, Pair{0.1234, 0.2, 3}, Pair{-0.5, 0.25, 2}})
        EXPECT_EQ(LabelDecimalsForPair(p.a, p.b), p.decimals) << p.a << " " << p.b;

    // Here the third field holds the exponent, not decimals. 0.0005 is already below 0.001 and
    // gives -3. NaN is passed over in favour of the other value, and infinity doesn't raise the
    // exponent.
    for (const Pair& p : {Pair{1.0e8, 5, 6}, Pair{0.0005, 0.0002, -3}, Pair{1000, 0, 0}, Pair{0, 0, 0},
                          Pair{1e9, 0, 9}, Pair{0, -1e-6, -6}, Pair{1e-4, 1e-5, -3}, Pair{1e7, 1, 0},
                          Pair{0.001, 0, 0}, Pair{kNaN, 1e8, 6}, Pair{kNiceNumbersInf, 0, 0}})
        EXPECT_EQ(EngineeringExponentForPair(p.a, p.b), p.decimals) << p.a << " " << p.b;
}
