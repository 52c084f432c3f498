/*
 * Checks the lookups between a maximum frequency and its range code, and the choice of units and
 * characteristic, against tables of inputs and expected results. The lookups round up to the next
 * row of FrequencyRangeTable, and the failing calls have to leave their outputs alone.
 */
#include "analyser/project/FrequencyRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace k220;

TEST(FrequencyRanges, RangeCodeForFmax) {
    // A value between two rows takes the higher one: 12.6 lies above 12.5 and gets 64, while -5
    // falls to the first row. Zero and NaN give 0, and values past the last row keep its code
    // 196608.
    const struct {
        float fmax;
        int32_t code;
    } cases[] = {{0.0f, 0},          {12.5f, 32},       {12.6f, 64},        {30.0f, 128},
                 {-5.0f, 32},        {25600.0f, 65536}, {25600.5f, 196608}, {100000.0f, 196608},
                 {std::nanf(""), 0}, {3200.0f, 8192}};
    for (const auto& c : cases)
        EXPECT_EQ(RangeCodeForFmax(c.fmax), c.code) << c.fmax;
    // Rows 0 to 11 follow code = 2.56 x fmax.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(FrequencyRangeTable[i].code, std::lround(FrequencyRangeTable[i].fmax * 2.56));
}

TEST(FrequencyRanges, NormalizeFmaxAndFmaxForRangeCode) {
    float fmax = -1.0f;
    int32_t code = -1;
    const float thousand = 1000.0f, zero = 0.0f, high = 30000.0f, nan = std::nanf("");
    ASSERT_TRUE(NormalizeFmax(&thousand, &fmax, &code));
    EXPECT_EQ(fmax, 1600.0f);
    EXPECT_EQ(code, 4096);
    ASSERT_TRUE(NormalizeFmax(&zero, &fmax, &code));
    EXPECT_EQ(fmax, 0.0f);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(NormalizeFmax(&high, nullptr, &code)); // outputs only where given
    EXPECT_EQ(code, 196608);
    // Reset to -1 so that a write by the failing calls would show.
    fmax = -1.0f, code = -1;
    EXPECT_FALSE(NormalizeFmax(&nan, &fmax, &code));
    EXPECT_EQ(fmax, -1.0f);
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(NormalizeFmax(nullptr, &fmax, &code));

    // 300 lies above 256 and takes the row of 512, as 512 / 2.56 = 200. 196609 is past the last
    // row and fails, where RangeCodeForFmax stays on that row for a frequency that is too high.
    const struct {
        int32_t in;
        bool ok;
        float fmax;
        int32_t code;
    } cases[] = {{300, true, 200.0f, 512}, // the row of code 512 is 200 Hz
                 {196608, true, 90000.0f, 196608},
                 {196609, false, -1.0f, -1},
                 {-5, true, 12.5f, 32},
                 {32, true, 12.5f, 32}};
    for (const auto& c : cases) {
        fmax = -1.0f, code = -1;
        EXPECT_EQ(FmaxForRangeCode(&c.in, &fmax, &code), c.ok) << c.in;
        EXPECT_EQ(fmax, c.fmax) << c.in;
        EXPECT_EQ(code, c.code) << c.in;
    }
    EXPECT_FALSE(FmaxForRangeCode(nullptr, &fmax, &code));
}

namespace {

// Each channel reports a different unit, so a result tells which getter supplied it.
class FourUnits : public ChannelUnitProvider {
public:
    PhysicalUnit GetChannel1Unit() const override { return UnitG; }
    PhysicalUnit GetChannel2Unit() const override { return UnitNewton; }
    PhysicalUnit GetChannel3Unit() const override { return UnitVolt; }
    PhysicalUnit GetChannel4Unit() const override { return UnitPascal; }
};

} // namespace

TEST(FrequencyRanges, FrequencyResponseUnitsAndCharacteristic) {
    const FourUnits units;
    // Codes 1 to 3 pair channel 1 with channel 2, 3 and 4; codes 4 to 6 give the same pairs in
    // reverse. The other codes tried return the two units passed in.
    const struct {
        int32_t code;
        PhysicalUnit first, second;
    } cases[] = {{1, UnitG, UnitNewton},  {2, UnitG, UnitVolt},    {3, UnitG, UnitPascal},
                 {4, UnitNewton, UnitG},  {5, UnitVolt, UnitG},    {6, UnitPascal, UnitG},
                 {0, UnitMmPerS, UnitHz}, {7, UnitMmPerS, UnitHz}, {-1, UnitMmPerS, UnitHz}};
    for (const auto& c : cases) {
        const auto [first, second] = SelectFrequencyResponseUnits(c.code, UnitMmPerS, UnitHz, units);
        EXPECT_TRUE(UnitsEqual(first, c.first)) << c.code;
        EXPECT_TRUE(UnitsEqual(second, c.second)) << c.code;
    }
    // The first non-zero argument wins, and two zeros give 3.
    EXPECT_EQ(ChooseCharacteristic(0, 0), 3u);
    EXPECT_EQ(ChooseCharacteristic(0, 2), 2u);
    EXPECT_EQ(ChooseCharacteristic(1, 2), 1u);
}
