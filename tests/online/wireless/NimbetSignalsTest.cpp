// The traces and spectra of cached Nimbet readings: sample rates, axes, amplitudes of known
// sines, and readings whose numbers would size buffers or divide by zero.
#include "online/wireless/NimbetSignals.h"

#include "core/ProgramLog.h"
#include "core/SignalFunctions.h"
#include "support/TestSupport.h"
#include "support/ThreadSanitizerBuild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

namespace {

constexpr double kNimbetSignalsPi = 3.14159265358979323846;

// A reading whose axes hold sines of the amplitudes (in g) at the frequency; calibration 1e-4
// g per raw step.
Json::Value SineReading(int rate, int count, double hz, double ampX, double ampY = 0, double ampZ = 0) {
    Json::Value r(Json::objectValue);
    r["time"] = "2024-03-01T10:00:00Z";
    r["rate"] = rate;
    r["trace"] = count;
    const char* names[] = {"value", "value_y", "value_z"};
    const char* calibrations[] = {"calibration", "calibration_y", "calibration_z"};
    const double amps[] = {ampX, ampY, ampZ};
    for (int axis = 0; axis < 3; ++axis) {
        Json::Value values(Json::arrayValue);
        for (int i = 0; i < count; ++i)
            values.append(int(std::lround(amps[axis] * std::sin(2 * kNimbetSignalsPi * hz * i / rate) / 1e-4)));
        r[names[axis]] = values;
        r[calibrations[axis]] = 1e-4;
    }
    return r;
}

// The RMS amplitude of each line, as a spectrum cell shows it.
std::vector<double> Lines(std::vector<kiss_fft_cpx> spectrum) {
    int count = int(spectrum.size());
    MakeSingleSidedSpectrum(spectrum.data(), count);
    std::vector<double> lines(static_cast<size_t>(count), 0.0);
    for (int i = 0; i < count; ++i)
        lines[size_t(i)] = std::hypot(spectrum[size_t(i)].r, spectrum[size_t(i)].i) * 0.70710677;
    return lines;
}

TEST(NimbetSignalsTest, SampleRatesAreTheFirstGatewayRateAbove256PerCentOfTheFrequency) {
    struct Case {
        double hz;
        bool ok;
        int rate;
    };
    const Case cases[] = {{1000, true, 2560}, {100, true, 256},    {10000, true, 25600}, {10001, false, 0},
                          {0, true, 256},     {5000, true, 12800}, {1000.9, true, 2560}, {4000, true, 12800}};
    for (const Case& c : cases) {
        int32_t rate = 0;
        EXPECT_EQ(PickSampleRate(c.hz, rate), c.ok) << c.hz;
        if (c.ok) {
            EXPECT_EQ(rate, c.rate) << c.hz;
        }
    }
}

TEST(NimbetSignalsTest, ASineOfOneGShowsItsRmsAtItsLine) {
    const Json::Value reading = SineReading(25600, 25600, 200, 1.0, 0.5, 0.25);
    for (const bool window : {false, true}) {
        std::vector<kiss_fft_cpx> spectrum;
        int32_t n = 0;
        double df = 0;
        ASSERT_TRUE(ComputeNimbetSpectrum(reading, 1, k220::UnitG, window, 1.0, spectrum, n, df));
        EXPECT_EQ(n, 25600);
        EXPECT_DOUBLE_EQ(df, 1.0);
        const std::vector<double> lines = Lines(spectrum);
        EXPECT_NEAR(lines[200], 0.70710677, 2e-4) << window;
        if (window) {
            EXPECT_NEAR(lines[199], 0.70710677 / 2, 2e-4);
            EXPECT_NEAR(lines[201], 0.70710677 / 2, 2e-4);
        } else {
            EXPECT_LT(lines[199], 1e-3);
        }
    }
    // The second and third axes come from their own members.
    for (const auto& [channel, amp] : {std::pair{2, 0.5}, std::pair{3, 0.25}}) {
        std::vector<kiss_fft_cpx> spectrum;
        int32_t n = 0;
        double df = 0;
        ASSERT_TRUE(ComputeNimbetSpectrum(reading, channel, k220::UnitG, false, 1.0, spectrum, n, df));
        EXPECT_NEAR(Lines(spectrum)[200], amp * 0.70710677, 2e-4) << channel;
    }
    // In mm/s the line holds the velocity of the sine: 1 g / (2 pi f), once integrated.
    std::vector<kiss_fft_cpx> spectrum;
    int32_t n = 0;
    double df = 0;
    ASSERT_TRUE(ComputeNimbetSpectrum(reading, 1, k220::UnitMmPerS, false, 1.0, spectrum, n, df));
    EXPECT_NEAR(Lines(spectrum)[200], 9806.65 / (2 * kNimbetSignalsPi * 200) * 0.70710678, 0.01);
}

TEST(NimbetSignalsTest, TheTransformTakesTheSamplesOfTheRequestedResolution) {
    // A cell of 1000 Hz and 800 lines asks for 2560 Hz and 2048 samples: df 1.25 Hz.
    const Json::Value reading = SineReading(25600, 32768, 125, 1.0);
    std::vector<kiss_fft_cpx> spectrum;
    int32_t n = 0;
    double df = 0;
    ASSERT_TRUE(ComputeNimbetSpectrum(reading, 1, k220::UnitG, false, 2560.0 / 2048, spectrum, n, df));
    EXPECT_EQ(n, 20480);
    EXPECT_EQ(spectrum.size(), 20480u);
    EXPECT_DOUBLE_EQ(df, 1.25);
    EXPECT_NEAR(Lines(spectrum)[100], 0.70710677, 2e-4);
}

TEST(NimbetSignalsTest, TracesAreReadByTheirCountWithTheMeanRemoved) {
    Json::Value r(Json::objectValue);
    r["trace"] = 4;
    r["value"] = Json::Value(Json::arrayValue);
    r["value"].append(10);
    r["value"].append(30);
    r["calibration"] = 0.5;
    std::vector<kiss_fft_cpx> samples;
    ASSERT_TRUE(ReadNimbetTrace(r, 1, samples));
    ASSERT_EQ(samples.size(), 4u);
    // 5, 15, 0, 0 less their mean 5; the missing elements read as 0.
    const float expected[] = {0, 10, -5, -5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(samples[size_t(i)].r, expected[i]) << i;
        EXPECT_FLOAT_EQ(samples[size_t(i)].i, 0);
    }
    for (const int channel : {0, 4, -1})
        EXPECT_FALSE(ReadNimbetTrace(r, channel, samples)) << channel;
    EXPECT_FALSE(ReadNimbetTrace(r, 2, samples)); // no "value_y"
    EXPECT_EQ(GetTraceLength(r), 4);
    EXPECT_EQ(GetTraceRate(r), -1);
    EXPECT_EQ(GetTraceLength(Json::Value("text")), -1);
}

// Numbers of a reading that would divide by zero, transform nothing or size a buffer without
// bound give false.
TEST(NimbetSignalsTest, HostileReadingsAreRefused) {
    struct Case {
        const char* what;
        const char* member;
        Json::Value value;
        double dfIn = 1.0;
    };
    const Case cases[] = {
        {"no rate", "rate", Json::Value(), 1.0},
        {"rate 0", "rate", Json::Value(0), 1.0},
        {"negative rate", "rate", Json::Value(-25600), 1.0},
        {"trace 0", "trace", Json::Value(0), 1.0},
        {"negative trace", "trace", Json::Value(-1), 1.0},
        {"trace beyond the gateway's", "trace", Json::Value(kNimbetMaxTraceLength + 1), 1.0},
        {"trace as text", "trace", Json::Value("256"), 1.0},
        {"calibration as text", "calibration", Json::Value("1"), 1.0},
        {"values not an array", "value", Json::Value(Json::objectValue), 1.0},
        {"resolution 0", "", Json::Value(), 0.0},
        {"resolution above the rate", "", Json::Value(), 1e9},
    };
    for (const Case& c : cases) {
        Json::Value reading = SineReading(256, 256, 10, 1.0);
        if (*c.member) {
            if (c.value.isNull())
                reading.removeMember(c.member);
            else
                reading[c.member] = c.value;
        }
        std::vector<kiss_fft_cpx> spectrum;
        int32_t n = -7;
        double df = 0;
        EXPECT_FALSE(ComputeNimbetSpectrum(reading, 1, k220::UnitG, true, c.dfIn, spectrum, n, df)) << c.what;
    }
    for (const Json::Value& notObject : {Json::Value(), Json::Value(3), Json::Value(Json::arrayValue)}) {
        std::vector<kiss_fft_cpx> samples;
        EXPECT_FALSE(ReadNimbetTrace(notObject, 1, samples));
    }
}

// A trace longer than a gateway sends is refused with a line in the log.
TEST(NimbetSignalsTest, ATraceBeyondTheGatewaysIsLogged) {
    InitLog();
    Json::Value reading = SineReading(256, 16, 10, 1.0);
    reading["trace"] = kNimbetMaxTraceLength + 1;
    std::vector<kiss_fft_cpx> samples;
    EXPECT_FALSE(ReadNimbetTrace(reading, 1, samples));
    EXPECT_TRUE(testsupport::ReadUtf16LeText(GetLogFilePath())
                    .contains(QStringLiteral("a trace of %1 samples").arg(kNimbetMaxTraceLength + 1)));
}

// A prime length just below the largest trace is transformed in bounded time, and its lines are
// those of the direct sum.
TEST(NimbetSignalsTest, APrimeLengthNearTheLargestIsTransformedInBoundedTime) {
    constexpr int kPrime = 2097143;
    static_assert(kPrime <= kNimbetMaxTraceLength);
    const Json::Value reading = SineReading(25600, kPrime, 125, 1.0);
    std::vector<kiss_fft_cpx> spectrum;
    int32_t n = 0;
    double df = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ComputeNimbetSpectrum(reading, 1, k220::UnitG, true, 0.001, spectrum, n, df));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(testsupport::SanitizerBuild || testsupport::ThreadSanitizerBuild ? 120 : 30));
    ASSERT_EQ(n, kPrime);
    ASSERT_EQ(spectrum.size(), size_t(kPrime));

    std::vector<kiss_fft_cpx> samples;
    ASSERT_TRUE(ReadNimbetTrace(reading, 1, samples));
    ApplyHanningWindow(samples.data(), kPrime);
    double total = 0;
    for (const kiss_fft_cpx& x : samples)
        total += std::abs(double(x.r));
    // The sine's line (125 Hz at df = 25600 / n) and some others, against the direct sum / n.
    for (const int64_t k : {int64_t(0), int64_t(1), int64_t(std::llround(125 / df)), int64_t(kPrime / 2), int64_t(kPrime - 1)}) {
        SCOPED_TRACE(k);
        std::complex<double> sum = 0;
        for (int64_t j = 0; j < kPrime; ++j)
            sum += double(samples[size_t(j)].r) *
                   std::polar(1.0, -2 * kNimbetSignalsPi * double(j * k % kPrime) / double(kPrime));
        sum /= double(kPrime);
        EXPECT_NEAR(spectrum[size_t(k)].r, sum.real(), 1e-6 * total / kPrime);
        EXPECT_NEAR(spectrum[size_t(k)].i, sum.imag(), 1e-6 * total / kPrime);
    }
    // The largest line is the sine's.
    size_t peak = 1;
    for (size_t k = 1; k < size_t(kPrime / 2); ++k)
        if (std::hypot(spectrum[k].r, spectrum[k].i) > std::hypot(spectrum[peak].r, spectrum[peak].i))
            peak = k;
    EXPECT_NEAR(double(peak) * df, 125.0, df);
}

// The largest integer member as a count is refused before anything is allocated: under an
// address-space limit far below the 16 GiB it would ask for, the call returns.
TEST(NimbetSignalsDeathTest, TheLargestTraceIsRefusedBeforeAllocating) {
    if (testsupport::SanitizerBuild)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    EXPECT_EXIT(
        {
            Json::Value reading = SineReading(256, 16, 10, 1.0);
            reading["trace"] = 2147483647;
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(4) << 30; // far below 16 GiB
            setrlimit(RLIMIT_AS, &limit);
            std::vector<kiss_fft_cpx> samples;
            std::exit(ReadNimbetTrace(reading, 1, samples) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
