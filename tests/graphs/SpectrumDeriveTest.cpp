// Spectra made from stored data: the amplitude spectrum of a time record and the reduction of
// a spectrum to fewer lines by the largest amplitude around each new line.
#include "graphs/data/SpectrumDerive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

std::vector<DynSample> SpectrumDeriveSine(int n, double amplitude, double cyclesPerRecord) {
    std::vector<DynSample> samples(size_t(n), DynSample{0.f, 0});
    for (int i = 0; i < n; ++i)
        samples[size_t(i)].value =
            float(amplitude * std::sin(2 * std::numbers::pi * cyclesPerRecord * i / double(n)));
    return samples;
}

TEST(SpectrumDeriveTest, TimeRecordGivesTheRmsSpectrumWithItsLineCountAndHeader) {
    struct Case {
        int samples;
        int lines;
    };
    for (const Case c : {Case{1000, 392}, Case{1024, 401}}) {
        SCOPED_TRACE(c.samples);
        DynRecordHeader timeHdr{};
        timeHdr.Time = 123456789;
        timeHdr.Speed = 24.5;
        timeHdr.DataStep = 0.5; // 2000 Hz
        timeHdr.Instrument = 7;
        timeHdr.DataKind = 3;
        std::vector<DynSample> lines;
        DynRecordHeader hdr{};
        ASSERT_TRUE(TimeRecordToSpectrum(SpectrumDeriveSine(c.samples, 2.0, 100), timeHdr, lines, hdr));
        ASSERT_EQ(int(lines.size()), c.lines);
        EXPECT_EQ(int32_t(hdr.ItemCount), c.lines);
        EXPECT_DOUBLE_EQ(hdr.DataStep, 2000.0 / c.samples);
        EXPECT_EQ(uint64_t(hdr.Time), uint64_t(timeHdr.Time));
        EXPECT_EQ(double(hdr.Speed), 24.5);
        EXPECT_EQ(int32_t(hdr.Avg), 1);
        EXPECT_EQ(int32_t(hdr.FFTWindow), 2);
        EXPECT_EQ(int32_t(hdr.Instrument), 0);
        EXPECT_EQ(int32_t(hdr.DataKind), 0);
        // 100 cycles a record lie on line 100: the RMS of an amplitude of 2.
        const auto peak =
            std::max_element(lines.begin(), lines.end(),
                             [](const DynSample& a, const DynSample& b) { return a.value < b.value; });
        EXPECT_EQ(peak - lines.begin(), 100);
        EXPECT_NEAR(peak->value, 2.0 / std::sqrt(2.0), 0.01);
        EXPECT_FLOAT_EQ(hdr.Max1, peak->value);
        EXPECT_FLOAT_EQ(hdr.Min1, std::min_element(lines.begin(), lines.end(), [](auto& a, auto& b) {
                                      return a.value < b.value;
                                  })->value);
    }
    DynRecordHeader timeHdr{};
    std::vector<DynSample> lines;
    DynRecordHeader hdr{};
    timeHdr.DataStep = 1;
    EXPECT_FALSE(TimeRecordToSpectrum({}, timeHdr, lines, hdr));
    timeHdr.DataStep = 0;
    EXPECT_FALSE(TimeRecordToSpectrum(SpectrumDeriveSine(64, 1, 1), timeHdr, lines, hdr));
}

TEST(SpectrumDeriveTest, DecimationTakesTheLargestLineAroundEachNewLine) {
    // 401 lines of 2 Hz: e = 400 x 2 / 50 = 16 Hz, 8 old lines a new one, half-width 4.
    DynRecordHeader source{};
    source.DataStep = 2.0;
    source.Time = 99;
    source.Speed = 12.5;
    source.FFTWindow = 3;
    source.Instrument = 15;
    std::vector<DynSample> samples(401, DynSample{1.f, 0});
    samples[0].value = 50.f; // line 0 becomes 0 whatever it held
    samples[84].value = 9.f; // c = 80 for line 10: lines 76..83 do not reach it
    samples[83].value = 7.f;
    samples[400].value = 30.f;
    std::vector<DynSample> lines;
    DynRecordHeader hdr{};
    ASSERT_TRUE(DecimateSpectrumLinesByMax(source, samples, 50, lines, hdr));
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[0].value, 0.f);
    EXPECT_EQ(float(lines[10].value), 7.f);
    EXPECT_EQ(float(lines[11].value), 9.f); // c = 88: lines 84..91
    EXPECT_EQ(float(lines[49].value), 1.f); // c = 392: lines 388..395
    EXPECT_EQ(int32_t(hdr.ItemCount), 50);
    EXPECT_DOUBLE_EQ(hdr.DataStep, 16.0);
    EXPECT_DOUBLE_EQ(50 * hdr.DataStep, 400 * source.DataStep);
    EXPECT_EQ(float(hdr.Max1), 9.f);
    EXPECT_EQ(uint64_t(hdr.Time), 99u);
    EXPECT_EQ(double(hdr.Speed), 12.5);
    EXPECT_EQ(int32_t(hdr.FFTWindow), 3);
    EXPECT_EQ(int32_t(hdr.Avg), 1);
    EXPECT_EQ(int32_t(hdr.Instrument), 0);
    EXPECT_EQ(float(hdr.Min1), 0.f);

    // Fewer old lines than new ones: half-width 0 takes old line c itself.
    std::vector<DynSample> few{{0.f, 0}, {3.f, 0}, {5.f, 0}, {4.f, 0}};
    ASSERT_TRUE(DecimateSpectrumLinesByMax(source, few, 6, lines, hdr));
    std::vector<float> values;
    for (const DynSample& s : lines)
        values.push_back(float(s.value));
    EXPECT_EQ(values, (std::vector<float>{0, 0, 3, 3, 5, 5}));
    EXPECT_FALSE(DecimateSpectrumLinesByMax(source, few, 0, lines, hdr));
    EXPECT_FALSE(DecimateSpectrumByMax(nullptr, 1, 50, lines, hdr));
}

} // namespace
