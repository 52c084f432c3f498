/*
 * Checks unit conversion, unit compatibility and the texts of built-in and custom units. Each way
 * of converting reports failure differently: ConvertUnitValue returns false and leaves the value
 * alone, ConvertedUnitValue returns DBL_MAX, and GetUnitConversionFactor returns false with a
 * factor of 1. Compatibility is wider than conversion, since it can also accept units related by
 * integration.
 */
#include "core/PhysicalUnitUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace k220;

TEST(PhysicalUnitUtils, EqualUnitsAlwaysConvert) {
    const PhysicalUnit custom = MakeCustomUnit(QStringLiteral("strokes"));
    double value = 7.5;
    EXPECT_TRUE(ConvertUnitValue(value, custom, custom));
    EXPECT_EQ(value, 7.5);
    EXPECT_TRUE(ConvertUnitValue(value, UnitNone, UnitNone));
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(ConvertedUnitValue(7.5, UnitNone, UnitNone), 7.5);
    double factor = 0;
    EXPECT_TRUE(GetUnitConversionFactor(UnitNone, UnitNone, factor));
    EXPECT_EQ(factor, 1.0);
    EXPECT_TRUE(UnitsCompatible(UnitNone, UnitNone, false));
    // Undefined units are equal but have no conversion.
    EXPECT_FALSE(CanConvertUnits(UnitNone, UnitNone));
    EXPECT_TRUE(CanConvertUnits(custom, custom));
}

TEST(PhysicalUnitUtils, ConversionsAndFailures) {
    double value = 100;
    EXPECT_TRUE(ConvertUnitValue(value, UnitCelsius, UnitFahrenheit));
    EXPECT_DOUBLE_EQ(value, 212);
    EXPECT_DOUBLE_EQ(ConvertedUnitValue(1, UnitInch, UnitMillimetre), 25.4);
    double factor = 0;
    // The factor is the slope alone. The offset of 32 is not part of it, so multiplying by 1.8
    // does not turn Celsius into Fahrenheit.
    EXPECT_TRUE(GetUnitConversionFactor(UnitCelsius, UnitFahrenheit, factor));
    EXPECT_DOUBLE_EQ(factor, 1.8);
    EXPECT_TRUE(CanConvertUnits(UnitMetre, UnitInch));

    // Different quantities.
    value = 3;
    EXPECT_FALSE(ConvertUnitValue(value, UnitMetre, UnitHz));
    EXPECT_EQ(value, 3);
    // Negative zero compares equal to zero, so the sign bit is what shows that a failed call did
    // not rewrite the value.
    value = -0.0;
    EXPECT_FALSE(ConvertUnitValue(value, UnitMetre, UnitHz));
    EXPECT_TRUE(std::signbit(value));
    EXPECT_EQ(ConvertedUnitValue(3, UnitMetre, UnitHz), DBL_MAX);
    // The factor still holds 1.8 from the successful call, so the 1.0 below proves a reset.
    EXPECT_FALSE(GetUnitConversionFactor(UnitMetre, UnitHz, factor));
    EXPECT_EQ(factor, 1.0);
    EXPECT_FALSE(CanConvertUnits(UnitMetre, UnitHz));
    // Integration is not a conversion of values.
    EXPECT_FALSE(CanConvertUnits(UnitIps, UnitMil));
}

TEST(PhysicalUnitUtils, CompatibilityAndLists) {
    // The last argument admits units linked by integration, even two steps apart as with mil and
    // g. Inch and mil measure the same quantity and need no such permission.
    EXPECT_TRUE(UnitsCompatible(UnitIps, UnitMil, true));
    EXPECT_TRUE(UnitsCompatible(UnitMil, UnitG, true));
    EXPECT_FALSE(UnitsCompatible(UnitIps, UnitMil, false));
    EXPECT_TRUE(UnitsCompatible(UnitInch, UnitMil, false));
    EXPECT_FALSE(UnitsCompatible(UnitInch, UnitHz, true));

    EXPECT_FALSE(UnitListContains({}, UnitHz));
    const std::vector<PhysicalUnit> units{UnitRpm, UnitMmPerS, MakeCustomUnit(QStringLiteral("x"))};
    EXPECT_TRUE(UnitListContains(units, UnitMmPerS));
    EXPECT_FALSE(UnitListContains(units, UnitMPerS));
    // Custom units match by content: this one is built anew with the same text.
    EXPECT_TRUE(UnitListContains(units, MakeCustomUnit(QStringLiteral("x"))));
}

TEST(PhysicalUnitUtils, CustomUnitsAndTexts) {
    // The name has 20 characters and 19 are kept, so the final "r" is lost in both text forms.
    const PhysicalUnit u = MakeCustomUnit(QStringLiteral("Revolutions_per_hour"));
    EXPECT_EQ(u.recordSize, 36);
    EXPECT_EQ(u.unit, 1);
    EXPECT_EQ(u.prefix, 4);
    EXPECT_EQ(u.codePage, 0);
    EXPECT_EQ(UnitToText(u), QStringLiteral("Revolutions_per_hou"));
    EXPECT_EQ(UnitToNarrowText(u), "Revolutions_per_hou");

    // The narrow form of a free text ends at its NUL.
    const PhysicalUnit shortText = MakeCustomUnit(QStringLiteral("\u00B0Bx"));
    // The literal is split because "B" is a hex digit and would otherwise be read as part of the
    // escape. The degree sign is one byte here, not the two of UTF-8.
    EXPECT_EQ(UnitToNarrowText(shortText), "\xB0"
                                           "Bx");
    EXPECT_EQ(UnitToText(shortText), QStringLiteral("\u00B0Bx"));

    EXPECT_EQ(UnitToText(UnitMicrometre), QStringLiteral("\u00B5m"));
    EXPECT_EQ(UnitToNarrowText(UnitMicrometre), "\xB5m");
    EXPECT_EQ(UnitToText(UnitMPerS2), QStringLiteral("m/s\u00B2"));
}
