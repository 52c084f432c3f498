/*
 * Checks the index arithmetic of SampleWindow, which holds an allowed range, a visible range, a
 * cursor and a width over an axis of samples. SetLimits bounds the allowed range by the axis and
 * then pulls the visible range and cursor into it, as Clamp does alone. SetAxis converts cursor
 * and width to the new step before clamping, so they keep their place in axis units.
 */
#include "analyser/signals/SampleWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using k220::SampleWindow;

TEST(SampleWindow, NewWindowIsZeroButWidth) {
    const SampleWindow w;
    EXPECT_EQ(w.firstVisible, 0);
    EXPECT_EQ(w.lastVisible, 0);
    EXPECT_EQ(w.rangeFirst, 0);
    EXPECT_EQ(w.rangeLast, 0);
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(w.step, 0.0);
    EXPECT_EQ(w.start, 0.0);
    EXPECT_EQ(w.cursor, 0);
    EXPECT_EQ(w.width, -1);
    EXPECT_EQ(w.spare, 0);
}

TEST(SampleWindow, SetLimitsKeepsTheRangeInsideTheAxis) {
    SampleWindow w;
    w.count = 10;
    // With the limits reversed, the last index is raised to the first, leaving a range of one
    // sample.
    w.SetLimits(5, 2);
    EXPECT_EQ(w.rangeFirst, 5);
    EXPECT_EQ(w.rangeLast, 5);
    w.SetLimits(-3, 20);
    EXPECT_EQ(w.rangeFirst, 0);
    EXPECT_EQ(w.rangeLast, 9);
    // The forwarder does the same.
    k220::SetIndexRange(w, 3, 7);
    EXPECT_EQ(w.rangeFirst, 3);
    EXPECT_EQ(w.rangeLast, 7);
}

TEST(SampleWindow, ClampMovesTheVisibleRangeAndCursorInside) {
    SampleWindow w;
    w.count = 100;
    w.rangeFirst = 0;
    w.rangeLast = 99;
    w.firstVisible = 80;
    w.lastVisible = 90;
    w.cursor = 85;
    w.SetLimits(10, 50);
    EXPECT_EQ(w.lastVisible, 50);
    EXPECT_EQ(w.firstVisible, 40); // keeps its width of 10
    EXPECT_EQ(w.cursor, 50);

    w.firstVisible = 0;
    w.lastVisible = 5;
    w.cursor = 2;
    // Clamp returns the corrected cursor: 2 lies below the range and moves up to 10, while the
    // visible range shifts from 0..5 to 10..15.
    EXPECT_EQ(w.Clamp(), 10);
    EXPECT_EQ(w.firstVisible, 10);
    EXPECT_EQ(w.lastVisible, 15);

    // Wider than the allowed range: limited on both sides.
    w.firstVisible = 0;
    w.lastVisible = 99;
    w.Clamp();
    EXPECT_EQ(w.firstVisible, 10);
    EXPECT_EQ(w.lastVisible, 50);

    // Already inside: nothing changes.
    w.firstVisible = 20;
    w.lastVisible = 30;
    w.cursor = 25;
    EXPECT_EQ(w.Clamp(), 25);
    EXPECT_EQ(w.firstVisible, 20);
    EXPECT_EQ(w.lastVisible, 30);
}

TEST(SampleWindow, SetAxisKeepsTheCursorAbscissaAndSpan) {
    SampleWindow w;
    w.SetAxis(1000, 0.5, 0.0);
    w.cursor = 100; // at 50
    w.width = 40;   // 20 wide
    w.lastVisible = 999;
    EXPECT_EQ(w.SetAxis(1000, 0.25, 10.0), 160); // (100 x 0.5 + 0 - 10) / 0.25 + 0.5 -> 160
    // The width is converted without the start: 40 x 0.5 / 0.25 = 80.
    EXPECT_EQ(w.width, 80);
    EXPECT_EQ(w.rangeFirst, 0);
    EXPECT_EQ(w.rangeLast, 999);
    EXPECT_EQ(w.step, 0.25);
    EXPECT_EQ(w.start, 10.0);
    // A shorter axis clamps the cursor.
    EXPECT_EQ(w.SetAxis(100, 0.25, 10.0), 99);
    EXPECT_EQ(w.lastVisible, 99);
}

TEST(SampleWindow, StepOfZeroOrNotFiniteLeavesCursorAndWidth) {
    for (double bad :
         {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SampleWindow w;
        w.SetAxis(1000, 0.5, 0.0);
        w.cursor = 100;
        w.width = 40;
        // Dividing by such a step has no usable result, so the old indices are kept.
        EXPECT_EQ(w.SetAxis(1000, bad, 3.0), 100);
        EXPECT_EQ(w.width, 40);
    }
    // Huge quotients saturate instead of overflowing.
    SampleWindow w;
    w.SetAxis(INT_MAX, 1.0, 0.0);
    w.cursor = INT_MAX - 1;
    w.width = INT_MAX;
    w.SetAxis(INT_MAX, 1e-300, 0.0);
    EXPECT_EQ(w.width, INT_MAX);
    // The cursor saturates as well and is then clamped to the last index, one below the count.
    EXPECT_EQ(w.cursor, INT_MAX - 1);
}
