/*
 * Checks the functions that turn a measurement definition into a sampling interval, sample count,
 * FFT size, axis and duration. The tests fill numbered fields of default definitions and compare
 * the results with values worked out by hand. The data type decides which fields are read and how:
 * 24 is a band limit for type 14 but a sampling rate for type 7.
 */
#include "analyser/DefinitionValues.h"

#include <gtest/gtest.h>

using namespace k220;

namespace {

// Other fields keep their defaults, on which some results rest, such as the count of 11 for types
// 9 and 28.
MeasDefinition OfType(int32_t type) {
    MeasDefinition d = DefaultMeasDefinition();
    d.SetDataType(type);
    return d;
}

} // namespace

TEST(DefinitionValues, SampleRateForBand) {
    // A second argument above zero is the rate itself. Otherwise the band is raised to the next
    // step of 25, 50, 100 and so on, then multiplied by 2.56: 1000 becomes 1600 and gives 4096.
    // Past the last step, 102400, the rate is a fixed 65536, lower than that step's own 262144.
    EXPECT_EQ(SampleRateForBand(120000.0, 0.0), 65536.0);
    EXPECT_EQ(SampleRateForBand(0.0, 0.0), 64.0);
    EXPECT_EQ(SampleRateForBand(25.0, 0.0), 64.0);
    EXPECT_DOUBLE_EQ(SampleRateForBand(26.0, 0.0), 128.0);
    EXPECT_DOUBLE_EQ(SampleRateForBand(1000.0, 0.0), 2.56 * 1600.0);
    EXPECT_DOUBLE_EQ(SampleRateForBand(102400.0, 0.0), 2.56 * 102400.0);
    EXPECT_EQ(SampleRateForBand(102401.0, 0.0), 65536.0);
    EXPECT_EQ(SampleRateForBand(1000.0, 5000.0), 5000.0);
    EXPECT_EQ(SampleRateForBand(120000.0, 12.5), 12.5);

    // Type 2 through the maximum at 88, or the given rate at 84; type 14 through float 24.
    MeasDefinition time = OfType(2);
    time.Set(88, 1000.0f);
    EXPECT_DOUBLE_EQ(GetSampleIntervalOf(time), 1.0 / (2.56 * 1600.0));
    // 88 still holds 1000, so the given rate has to win over a maximum that is also set.
    time.Set(84, 2000.0f);
    EXPECT_DOUBLE_EQ(GetSampleIntervalOf(time), 1.0 / 2000.0);
    MeasDefinition slow = OfType(14);
    slow.Set(24, 500.0f);
    EXPECT_DOUBLE_EQ(GetSampleIntervalOf(slow), 1.0 / (2.56 * 800.0));
    // Taken as a band, 4096 would be raised to 6400 and give a rate of 16384.
    MeasDefinition sampled = OfType(7);
    sampled.Set(24, 4096.0f);
    EXPECT_DOUBLE_EQ(GetSampleIntervalOf(sampled), 1.0 / 4096.0);
}

TEST(DefinitionValues, SampleCounts) {
    MeasDefinition spectrum = DefaultSpectrumDefinition();
    spectrum.Set(32, int32_t{400});
    // The copies keep the 400 lines, so the different counts come from the types alone.
    MeasDefinition minmax = spectrum;
    minmax.SetDataType(35);
    minmax.SetInnerType(4);
    MeasDefinition nested = minmax;
    nested.SetInnerType(35);
    MeasDefinition density = spectrum;
    density.SetDataType(34);
    MeasDefinition time = OfType(2);
    time.Set(32, int32_t{2048});
    MeasDefinition damaged = spectrum;
    // Adding one to -1 lines would give 0, the count of type 55; the largest value keeps the two
    // apart.
    damaged.Set(32, int32_t{-1});
    const struct {
        const char* what;
        MeasDefinition d;
        uint32_t count;
    } cases[] = {
        {"spectrum", spectrum, 401},
        {"35 over 4", minmax, 401},
        {"35 over 35", nested, 1},
        {"density", density, 1},
        {"time", time, 2048},
        {"55", OfType(55), 0},
        {"orders", OfType(9), 11},
        {"filtered orbit", OfType(28), 11},
        {"octave", OfType(19), 1},
        {"static", OfType(1), 1},
        {"damaged lines", damaged, UINT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDefinitionSampleCount(c.d), c.count) << c.what;

    // The size is the first power of two that holds 2.56 samples per line, at least 64: 26 lines
    // need 66.56 and get 128. Above 819200 lines it is fixed.
    EXPECT_EQ(GetFftSize(1), 64);
    EXPECT_EQ(GetFftSize(25), 64);
    EXPECT_EQ(GetFftSize(26), 128);
    EXPECT_EQ(GetFftSize(3200), 8192);
    EXPECT_EQ(GetFftSize(819200), 2097152);
    EXPECT_EQ(GetFftSize(819201), 8388608);
}

TEST(DefinitionValues, AxesAndDurations) {
    // A zoom spectrum of 400 lines over 1000 Hz from 200 Hz, 4 averages, 50 % overlap.
    MeasDefinition spectrum = DefaultSpectrumDefinition();
    spectrum.Set(32, int32_t{400});
    spectrum.Set(24, 1000.0f);
    spectrum.Set(20, 200.0f);
    spectrum.Set(132, int32_t{4});
    spectrum.Set(37, uint8_t{50});
    const auto [step, start] = GetAbscissaStepOf(spectrum);
    EXPECT_DOUBLE_EQ(step, 2.5);
    EXPECT_EQ(start, 200.0);
    EXPECT_EQ(GetAbscissaStartOf(spectrum), 200.0);
    // The 1000 Hz span is multiplied by 2.56 directly, without being raised to 1600.
    EXPECT_DOUBLE_EQ(GetSampleIntervalOf(spectrum), 1.0 / 2560.0);
    EXPECT_DOUBLE_EQ(GetMeasurementDurationOf(spectrum).first, 0.4);
    EXPECT_EQ(GetMeasurementDurationOf(spectrum).second, 0.0);
    EXPECT_DOUBLE_EQ(GetAverageStepOf(spectrum, 0), 0.2);
    // Half of each 0.4 s block overlaps, so three further averages add 0.2 s each to one full
    // block: 1.0 s.
    EXPECT_DOUBLE_EQ(GetAcquisitionTimeOf(spectrum, 2), 0.2 * 3 + 0.4);
    // Peak hold and the others take no overlap.
    EXPECT_DOUBLE_EQ(GetAverageStepOf(spectrum, 3), 0.4);
    EXPECT_DOUBLE_EQ(GetAcquisitionTimeOf(spectrum, 3), 1.6);

    // The order spectrum's axis is in orders; 48 and 49 read a sampling rate.
    MeasDefinition orders = OfType(29);
    orders.Set(64, int32_t{800});
    orders.Set(68, 20.0f);
    orders.Set(72, 500.0f);
    EXPECT_DOUBLE_EQ(GetAbscissaStepOf(orders).first, 20.0 / 800.0);
    EXPECT_EQ(GetAbscissaStartOf(orders), 0.0);
    EXPECT_DOUBLE_EQ(GetSampleIntervalOf(orders), 1.0 / 1280.0);
    MeasDefinition sampled = OfType(49);
    sampled.Set(68, int32_t{100});
    sampled.Set(24, 256.0f);
    // 256 / 2.56 is a band of 100, spread over 100 lines. Field 68 is an integer here but a float
    // for type 29.
    EXPECT_DOUBLE_EQ(GetAbscissaStepOf(sampled).first, 1.0);

    // A time signal: samples x interval, no overlap; the averages default to 1.
    MeasDefinition time = OfType(2);
    time.Set(32, int32_t{1024});
    time.Set(84, 2048.0f);
    time.Set(80, int32_t{0});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // pair's type.
    EXPECT_EQ(GetAbscissaStepOf(time), (std::pair<double, double>{1.0 / 2048.0, 0.0}));
    EXPECT_DOUBLE_EQ(GetMeasurementDurationOf(time).first, 0.5);
    EXPECT_DOUBLE_EQ(GetAcquisitionTimeOf(time, 0), 0.5);

    // No axis.
    EXPECT_EQ(GetAbscissaStepOf(OfType(1)), (std::pair<double, double>{1.0, 0.0}));
    EXPECT_EQ(GetSampleIntervalOf(OfType(1)), 1.0);
    EXPECT_EQ(GetMeasurementDurationOf(OfType(1)).first, 0.0);
    // A damaged spectrum without span or lines gives no infinite axis.
    MeasDefinition empty = DefaultSpectrumDefinition();
    empty.Set(24, 0.0f);
    empty.Set(32, int32_t{0});
    EXPECT_EQ(GetSampleIntervalOf(empty), 1.0);
    EXPECT_EQ(GetMeasurementDurationOf(empty).first, 0.0);
}
