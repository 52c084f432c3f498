#include "core/TimeTickStepper.h"

#include <gtest/gtest.h>

TEST(TimeTickStepperTest, StartsAtZeroWithAFixedStepOfOneMillisecond) {
    const TimeTickStepper stepper;
    EXPECT_EQ(stepper.currentTick, 0.0);
    EXPECT_EQ(stepper.stepMs, 1.0);
    EXPECT_EQ(stepper.stepKind, 6);
    EXPECT_EQ(stepper.multiple, 1);
    // Neither of the calendar kinds: the start state steps by stepMs.
    EXPECT_NE(stepper.stepKind, TimeTickStepper::kYears);
    EXPECT_NE(stepper.stepKind, TimeTickStepper::kMonths);
}
