// Frequency-axis unit codes and their conversion, orders through the rotational frequency.
#include "model/cells/UnitConversion.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(UnitConversion, StandardUnitsOfTheCodes) {
    EXPECT_TRUE(k220::UnitsEqual(MakeStandardUnit(1), k220::UnitHz));
    EXPECT_TRUE(k220::UnitsEqual(MakeStandardUnit(2), k220::UnitRpm));
    EXPECT_TRUE(k220::UnitsEqual(MakeStandardUnit(3), k220::UnitCps));
    EXPECT_TRUE(k220::UnitsEqual(MakeStandardUnit(4), k220::UnitCpm));
    for (int32_t code : {0, 5, 6, 7, -1}) {
        const k220::PhysicalUnit u = MakeStandardUnit(code);
        EXPECT_EQ(u.recordSize, 36) << code;
        EXPECT_EQ(u.unit, 0) << code;
        EXPECT_EQ(u.prefix, 4) << code;
    }
}

TEST(UnitConversion, ValuesBetweenCodes) {
    const struct {
        double value;
        int32_t from;
        int32_t to;
        double rotation;
        bool ok;
        double expected;
    } cases[] = {
        {50, 1, 2, 0, true, 3000},            // Hz to RPM
        {3000, 4, 1, 0, true, 50},            // CPM to Hz
        {100, 1, 5, 25, true, 4},             // Hz to orders
        {2, 5, 2, 25, true, 3000},            // orders to RPM
        {7, 6, 1, 0, true, 7},                // no unit: unchanged
        {7, 1, 6, 0, true, 7},                //
        {7, 3, 3, 0, true, 7},                // equal codes
        {7, 0, 1, 0, false, 7},               // out of range: unchanged
        {7, 1, 7, 0, false, 7},               //
        {100, 1, 5, DBL_MAX, false, DBL_MAX}, // unknown rotation
        {2, 5, 1, DBL_MAX, false, DBL_MAX},   //
        {100, 1, 5, 0, false, DBL_MAX},       // a rotation of 0 would give infinite orders
        {2, 5, 1, 0, true, 0},                // while 0 orders at 0 Hz are 0 Hz
    };
    for (const auto& c : cases) {
        double v = c.value;
        EXPECT_EQ(ConvertValueBetweenUnits(&v, c.from, c.to, c.rotation), c.ok) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.from << "->" << c.to;
    }
    EXPECT_FALSE(ConvertValueBetweenUnits(nullptr, 1, 2, 0));
}

} // namespace
