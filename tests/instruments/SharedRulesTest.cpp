// The numeric conversions and the rules the builders share.
#include "instruments/analysers/mapping/MappingRules.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "tests/instruments/MappingPlant.h"

#include <gtest/gtest.h>

using namespace mappingtest;

// Snapping usually goes up to the next step, as 1000 to 1600, but a value above the end of its
// scale comes down: 95000 gives 90000, and 102401 on the frequency grid gives 65536.
TEST(SharedRules, FrequencyGridRangeAndSamples) {
    EXPECT_EQ(mapping::SnapRange(30000.0f), 25600.0f);
    EXPECT_EQ(mapping::SnapRange(95000.0f), 90000.0f);
    EXPECT_EQ(mapping::SnapRange(1000.0f), 1600.0f);
    EXPECT_EQ(mapping::SnapRange(20.0f), 25.0f);
    EXPECT_EQ(SnapToFrequencyGrid(102400.0), 102400.0);
    EXPECT_EQ(SnapToFrequencyGrid(102401.0), 65536.0);
    EXPECT_EQ(SnapToFrequencyGrid(25.0), 25.0);

    struct Case {
        float fmax, duration;
        double rate;
        int32_t samples;
    };
    // The expected counts are powers of two. A rate of 10000 for one second needs 10000 samples
    // and gets 16384. A million seconds would exceed a 32-bit count and ends at 8388608.
    const Case cases[] = {
        {1000.0f, 1.0f, 0.0, 4096},      {1000.0f, 0.0f, 0.0, 2048},      {1000.0f, 2.0f, 0.0, 8192},
        {102400.0f, 1.0f, 0.0, 262144},  {102401.0f, 1.0f, 0.0, 65536},   {10.0f, 0.01f, 0.0, 64},
        {1000.0f, 1.0f, 10000.0, 16384}, {1000.0f, 1.0e6f, 0.0, 8388608},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplesForDuration(c.fmax, c.duration, c.rate), c.samples) << c.fmax << " " << c.duration;
}

// Overlap is rounded down to a step, so 74 gives 50 and not the nearer 75.
TEST(SharedRules, OverlapWindowsOrdersAndDetectCodes) {
    EXPECT_EQ(QuantiseOverlap(24.0f), 0);
    EXPECT_EQ(QuantiseOverlap(25.0f), 25);
    EXPECT_EQ(QuantiseOverlap(74.0f), 50);
    EXPECT_EQ(QuantiseOverlap(75.0f), 75);

    // Indexed by the cell's window number; 0 and 2 share code 0.
    const int32_t windowCodes[] = {0, 1, 0, 2, 3, 4};
    for (int32_t w = 0; w <= 5; ++w) {
        const k220::WindowDefinition window = MakeWindowDefinition(w);
        EXPECT_EQ(window.size, 20);
        EXPECT_EQ(window.code, windowCodes[w]) << w;
        EXPECT_EQ(window.a, 0.0f);
        EXPECT_EQ(window.b, 0.0f);
        EXPECT_EQ(window.c, 100.0f);
    }
    EXPECT_EQ(SnapMaxOrder(5), 6.25f);
    EXPECT_EQ(SnapMaxOrder(20), 25.0f);
    EXPECT_EQ(SnapMaxOrder(7000), 6400.0f);

    // Element 0 is a filler, since the loop starts at 1. The -1 marks 7, which has no code: the
    // call must return false and leave the output at 99.
    const int32_t detectCodes[] = {0, 0, 1, 2, 3, 4, 5, -1, 6, 7};
    for (int32_t d = 1; d <= 9; ++d) {
        int32_t code = 99;
        EXPECT_EQ(MapCellDetectCode(d, code), detectCodes[d] >= 0) << d;
        EXPECT_EQ(code, detectCodes[d] >= 0 ? detectCodes[d] : 99) << d;
    }
}

// A count between steps goes up, as 1000 to 1600, while anything above 3276800 comes down to it.
TEST(SharedRules, LinesStopDoublingAtTheCap) {
    EXPECT_EQ(mapping::SnapLines(25600), 25600);
    EXPECT_EQ(mapping::SnapLines(1600), 1600);
    EXPECT_EQ(mapping::SnapLines(1000), 1600);
    EXPECT_EQ(mapping::SnapLines(3276800), 3276800);
    EXPECT_EQ(mapping::SnapLines(3276801), 3276800);
    // Doubling past 2^31 would never end.
    EXPECT_EQ(mapping::SnapLines(2147483647), 3276800);
}

TEST(SharedRules, AveragesIntoIntAndByte) {
    Plant& plant = Plant::Get();
    CDataCell* cell = plant.Cell(QStringLiteral("T7"));
    ASSERT_NE(cell, nullptr);
    // The plant is shared with other tests, so the cell's count is put back at the end. The checks
    // in the loop are non-fatal, so a failed one cannot skip that.
    const int32_t saved = cell->GetAveragesCount();
    struct Case {
        int32_t n, count, byte;
    };
    // Zero averages count as one. 300 fits the integer but is capped at 255 in the byte, where
    // plain truncation would leave 44.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{300, 300, 255}}) {
        cell->SetAveragesCount(c.n);
        // A new zeroed definition each time keeps one case's values from passing for the next
        // one's.
        k220::MeasDefinition def{};
        mapping::ApplyAverages(cell, def, 132, 36);
        EXPECT_EQ(def.Get<int32_t>(132), c.count) << c.n;
        EXPECT_EQ(def.Get<uint8_t>(36), c.byte) << c.n;
    }
    cell->SetAveragesCount(saved);
}
