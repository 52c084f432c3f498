// Frequency-axis unit codes and their conversion, orders through the rotational frequency.
#include "model/cells/UnitConversion.h"

#include "core/PhysicalUnitUtils.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

// Codes 5 and 6 are accepted by ConvertValueBetweenUnits, as orders and as no unit, but have no
// standard unit. They give the same record as the codes out of range: unit 0 with prefix 4, the
// prefix that plain units such as V and W carry in the sensor list below.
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

// An order is the frequency divided by the rotational frequency in Hz: 100 Hz at 25 Hz is order 4,
// and order 2 at 25 Hz is 50 Hz or 3000 RPM. A failed call ends in one of two ways: a code out of
// range leaves the value as it was, while an unknown rotation, or a division by 0, overwrites it
// with DBL_MAX.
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

// A decibel value becomes reference · 10^(dB / 20), so -40 dB on 2 gives 0.02; a reference of 0 is
// refused and the value stays. On the time axis a source code of 0 reads like 1, but as a target 0
// is refused.
TEST(UnitConversion, TimeAxisAndDecibelValues) {
    const struct {
        bool decibel; // else a time-axis conversion
        double value;
        int32_t from; // the reference of a decibel value
        int32_t to;
        bool ok;
        double expected;
    } cases[] = {
        {false, 2.5, 2, 1, true, 2500},  // seconds to milliseconds
        {false, 2500, 1, 1, true, 2500}, // already in the target
        {false, 2500, 1, 2, true, 2.5},  // milliseconds to seconds
        {false, 2500, 0, 2, true, 2.5},  // any code but 2 is the small unit
        {false, 2.5, 2, 2, true, 2.5},   //
        {false, 7, 1, 3, false, 7},      // other targets
        {false, 7, 2, 0, false, 7},      //
        {true, 20, 1, 0, true, 10},      // 20 dB on 1
        {true, 0, 3, 0, true, 3},        // 0 dB is the reference
        {true, -40, 2, 0, true, 0.02},   //
        {true, 20, 0, 0, false, 20},     // no reference
    };
    for (const auto& c : cases) {
        double v = c.value;
        // Decibel rows pass their reference in the from column; their to column plays no part.
        const bool ok = c.decibel ? DecibelToLinear(&v, c.from) : ConvertTimeAxisValue(&v, c.from, c.to);
        EXPECT_EQ(ok, c.ok) << c.decibel << " " << c.value << " " << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.decibel << " " << c.value << " " << c.from << "->" << c.to;
    }
    EXPECT_FALSE(ConvertTimeAxisValue(nullptr, 1, 2));
    EXPECT_FALSE(DecibelToLinear(nullptr, 1));
}

QStringList UnitConversionTexts(const std::vector<k220::PhysicalUnit>& units) {
    QStringList texts;
    for (const k220::PhysicalUnit& u : units)
        texts << UnitToText(u);
    return texts;
}

// Both fills must replace what the list held: one that appended would leave UnitDay in front and
// give an entry too many.
TEST(UnitConversion, TheStandardAndSensorListsInTheirOrder) {
    std::vector<k220::PhysicalUnit> list{k220::UnitDay};
    FillStandardUnitList(list);
    EXPECT_EQ(UnitConversionTexts(list),
              (QStringList{"CPS", "Hz",  "CPM", "RPM", "g",   "m/s²", "mm/s", "ips", "mm", "µm",
                           "in",  "mil", "V",   "mV",  "A",   "mA",   "MW",   "kW",  "W",  "MPa",
                           "kPa", "Pa",  "bar", "atm", "psi", "N",    "°C",   "K",   "°F", "%"}));
    list = {k220::UnitDay};
    EXPECT_TRUE(FillSensorUnitList(list));
    EXPECT_EQ(UnitConversionTexts(list),
              (QStringList{"g",  "m/s²", "mm/s", "ips", "µm", "mil", "V", "mV", "A",  "mA",  "W",
                           "kW", "MW",   "Pa",   "kPa", "N",  "°C",  "K", "°F", "Hz", "RPM", "%"}));
    // The sensor list by table row and prefix.
    const int32_t rows[] = {8, 7, 5, 6, 2, 4, 12, 12, 23, 23, 22, 22, 22, 20, 20, 21, 10, 11, 27, 13, 14, 32};
    // Prefix 4 is the plain unit and each factor of 1000 moves it by one: W, kW and MW share row
    // 22 with prefixes 4, 3 and 2, while mm/s has 5 and µm 6. Both arrays are read by list
    // position, so a unit inserted into the sensor list needs its row and prefix at that same
    // position.
    const int32_t prefixes[] = {4, 4, 5, 4, 6, 4, 4, 5, 4, 5, 4, 3, 2, 4, 3, 4, 4, 4, 4, 4, 4, 4};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].unit, rows[i]) << i;
        EXPECT_EQ(list[i].prefix, prefixes[i]) << i;
    }
}

// System 2 adds both pairs, the metric one first, and a number outside 0 to 2 adds nothing. Unlike
// the fills above, this call keeps what the list held, so g stays in front.
TEST(UnitConversion, VelocityUnitsOfEachSystemAreAppended) {
    const struct {
        int32_t system;
        QStringList added;
    } cases[] = {
        {0, {"m/min", "m/s"}}, {1, {"fpm", "ips"}}, {2, {"m/min", "m/s", "fpm", "ips"}}, {3, {}}, {-1, {}},
    };
    for (const auto& c : cases) {
        std::vector<k220::PhysicalUnit> list{k220::UnitG};
        AddVelocityUnits(c.system, list);
        EXPECT_EQ(UnitConversionTexts(list), QStringList{"g"} + c.added) << c.system;
    }
}

// Case and length must match, and the unit must be in the standard list: m/s is a unit text
// elsewhere, but that list does not hold it.
TEST(UnitConversion, StandardUnitsAreFoundByTheirExactText) {
    k220::PhysicalUnit found = k220::UnitDay;
    ASSERT_TRUE(FindStandardUnitByText("mm/s", &found));
    EXPECT_TRUE(k220::UnitsEqual(found, k220::UnitMmPerS));
    ASSERT_TRUE(FindStandardUnitByText("°F", &found));
    EXPECT_TRUE(k220::UnitsEqual(found, k220::UnitFahrenheit));
    for (const char* text : {"MM/S", "m/s", "", "mm/s "}) {
        // Reset before each lookup, so that the comparison below shows a failed lookup leaving its
        // output alone.
        found = k220::UnitDay;
        EXPECT_FALSE(FindStandardUnitByText(text, &found)) << text;
        EXPECT_TRUE(k220::UnitsEqual(found, k220::UnitDay)) << text;
    }
}

// Integration opens the way from acceleration to velocity and displacement, differentiation the
// way back, so µm with integration alone keeps only lengths. The system then drops the units of
// the other one, though g stays in both. The result follows the order of the standard list,
// wherever the source unit stands in it.
TEST(UnitConversion, CompatibleUnitsOfTheSystem) {
    const k220::PhysicalUnit freeText = MakeCustomUnit("bananas");
    const struct {
        k220::PhysicalUnit from;
        int32_t system;
        bool integration;
        bool differentiation;
        QStringList kept;
    } cases[] = {
        {k220::UnitG, 2, true, false, {"g", "m/s²", "mm/s", "ips", "mm", "µm", "in", "mil"}},
        {k220::UnitG, 0, true, false, {"g", "m/s²", "mm/s", "mm", "µm"}},
        {k220::UnitG, 1, true, false, {"g", "ips", "in", "mil"}},
        {k220::UnitG, 2, false, false, {"g", "m/s²"}},
        {k220::UnitMicrometre, 2, false, true, {"g", "m/s²", "mm/s", "ips", "mm", "µm", "in", "mil"}},
        {k220::UnitMicrometre, 0, true, false, {"mm", "µm"}},
        {k220::UnitHz, 0, false, false, {"CPS", "Hz", "CPM", "RPM"}},
        {k220::UnitCelsius, 1, false, false, {"°C", "K", "°F"}},
        {k220::UnitNone, 2, true, true, {}},
        {freeText, 2, true, true, {}},
    };
    for (const auto& c : cases) {
        std::vector<k220::PhysicalUnit> list{k220::UnitDay};
        FilterCompatibleUnits(&c.from, c.system, list, c.integration, c.differentiation);
        EXPECT_EQ(UnitConversionTexts(list), c.kept) << UnitToText(c.from).toStdString() << " " << c.system;
    }
    // Without a source unit the list is emptied, not left with its old entry.
    std::vector<k220::PhysicalUnit> list{k220::UnitDay};
    FilterCompatibleUnits(nullptr, 2, list, true, true);
    EXPECT_TRUE(list.empty());
}

} // namespace
