#include "core/SignalFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct FreeDeleter {
    void operator()(kiss_fft_cpx* p) const { std::free(p); }
};
using ComplexBlock = std::unique_ptr<kiss_fft_cpx, FreeDeleter>;

double Abs(const kiss_fft_cpx& c) {
    return std::hypot(double(c.r), double(c.i));
}

// Direct lag sums in double: Σ (x[j] - mean)(x[j+k] - mean) over the overlap.
double LagSum(const std::vector<float>& x, size_t k, double mean = 0) {
    double sum = 0;
    for (size_t j = 0; j + k < x.size(); ++j)
        sum += (x[j] - mean) * (x[j + k] - mean);
    return sum;
}

double Mean(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x)
        sum += v;
    return sum / double(x.size());
}

// The directly computed autocorrelation of each type.
double Direct(const std::vector<float>& x, uint32_t type, size_t k) {
    const double n = double(x.size());
    switch (type) {
    case 1:
        return LagSum(x, k);
    case 2:
        return LagSum(x, k) / n;
    case 3:
        return LagSum(x, k) / (n - double(k));
    case 4: {
        const double m = Mean(x);
        double a = 0, b = 0;
        for (size_t j = 0; j + k < x.size(); ++j) {
            a += (x[j + k] - m) * (x[j + k] - m);
            b += (x[j] - m) * (x[j] - m);
        }
        return a * b == 0 ? 0 : LagSum(x, k, m) / std::sqrt(a * b);
    }
    default: {
        const double m = Mean(x);
        return (LagSum(x, k, m) / (n - double(k))) / (LagSum(x, 0, m) / n);
    }
    }
}

} // namespace

TEST(SignalFunctions, SpectrumStepsShowTheAmplitudeOfASineInItsLine) {
    // 3.5 units at line 37 of a 1024-point spectrum sampled at 2048 Hz (2 Hz per line).
    const int n = 1024;
    const double rate = 2048, df = rate / n, amplitude = 3.5;
    const int line = 37;
    std::vector<float> samples(n);
    for (int i = 0; i < n; ++i)
        samples[size_t(i)] = float(amplitude * std::sin(kTwoPi * line * df * i / rate) + 0.25);

    ComplexBlock values(RealToComplexArray(samples.data(), n));
    ASSERT_TRUE(values);
    ApplyHanningWindow(values.get(), n);
    kiss_fft_cpx* raw = nullptr;
    ASSERT_TRUE(ComputeComplexFft(values.get(), n, raw));
    ComplexBlock spectrum(raw);
    ScaleComplexArray(spectrum.get(), n, 1.0 / n);
    int count = n;
    ComplexBlock velocity(static_cast<kiss_fft_cpx*>(std::malloc(n * sizeof(kiss_fft_cpx))));
    std::copy(spectrum.get(), spectrum.get() + n, velocity.get());
    MakeSingleSidedSpectrum(spectrum.get(), count);
    ASSERT_EQ(count, n / 2 + 1);

    EXPECT_NEAR(Abs(spectrum.get()[line]), amplitude, 1e-4);
    // The window spreads the line over its two neighbours (half each) and no further.
    EXPECT_NEAR(Abs(spectrum.get()[line - 1]), amplitude / 2, 1e-4);
    EXPECT_NEAR(Abs(spectrum.get()[line + 1]), amplitude / 2, 1e-4);
    EXPECT_LT(Abs(spectrum.get()[line + 5]), 1e-4);
    EXPECT_NEAR(Abs(spectrum.get()[0]), 0.25, 1e-5); // the offset: not doubled

    // Integrated once (acceleration to velocity): divided by 2π f at the line.
    IntegrateSpectrum(velocity.get(), n, df);
    count = n;
    MakeSingleSidedSpectrum(velocity.get(), count);
    EXPECT_NEAR(Abs(velocity.get()[line]), amplitude / (kTwoPi * line * df), 1e-6);
}

TEST(SignalFunctions, EachAutocorrelationTypeAgainstADirectComputation) {
    const std::vector<float> x = {1.5f, -0.5f, 2.0f, 3.0f, -1.0f, 0.25f, 4.0f};
    for (uint32_t type = 1; type <= 5; ++type) {
        SCOPED_TRACE(type);
        const std::vector<float> r = ComputeAutocorrelation(x, type);
        ASSERT_EQ(r.size(), x.size());
        for (size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(r[k], Direct(x, type, k), 1e-4 * std::max(1.0, std::fabs(Direct(x, type, k)))) << k;
    }
    EXPECT_FLOAT_EQ(ComputeAutocorrelation(x, 5)[0], 1);
    EXPECT_FLOAT_EQ(ComputeAutocorrelation(x, 4)[0], 1);
}

TEST(SignalFunctions, PeriodicSignalPeaksAtItsPeriod) {
    const int period = 16;
    std::vector<float> x(128);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(kTwoPi * double(i) / period) + 0.5 * std::sin(kTwoPi * 3 * double(i) / period));
    for (uint32_t type = 1; type <= 5; ++type) {
        SCOPED_TRACE(type);
        const std::vector<float> r = ComputeAutocorrelation(x, type);
        EXPECT_GT(r[period], r[period - 1]);
        EXPECT_GT(r[period], r[period + 1]);
        EXPECT_GT(r[period], 0);
    }
}

TEST(SignalFunctions, EdgeResultsOfTheAutocorrelation) {
    // Zero samples: empty for every type, and the FFT library is never asked.
    for (uint32_t type = 0; type <= 6; ++type)
        EXPECT_TRUE(ComputeAutocorrelation({}, type).empty()) << type;

    const std::vector<float> x = {1, 2, 3};
    for (uint32_t type : {0u, 6u, 100u})
        EXPECT_EQ(ComputeAutocorrelation(x, type), x) << type;

    EXPECT_EQ(ComputeAutocorrelation(std::vector<float>(9, 2.5f), 5), std::vector<float>(9, 0.0f));
    EXPECT_EQ(ComputeAutocorrelation({7.0f}, 5), std::vector<float>{0.0f});
    // Lag N-1 of type 4 uses one pair; a zero denominator gives 0.
    const std::vector<float> r = ComputeAutocorrelation({1, 5, 1}, 4);
    EXPECT_FLOAT_EQ(r[2], 1); // (1 - m)(1 - m) / √((1 - m)²(1 - m)²)
    EXPECT_EQ(ComputeAutocorrelation({2, 2, 2}, 4), std::vector<float>(3, 0.0f));
    // Odd and short lengths through the FFT.
    const std::vector<float> odd = {3, -1, 4, 1, -5};
    const std::vector<float> r5 = ComputeAutocorrelation(odd, 5);
    for (size_t k = 0; k < odd.size(); ++k)
        EXPECT_NEAR(r5[k], Direct(odd, 5, k), 1e-5) << k;
}

TEST(SignalFunctions, ArrayStepsAndTheirCounts) {
    EXPECT_EQ(RealToComplexArray(nullptr, 0), nullptr);
    const float four[] = {1, 1, 1, 1};
    EXPECT_EQ(RealToComplexArray(four, 0), nullptr);
    kiss_fft_cpx* out = reinterpret_cast<kiss_fft_cpx*>(1);
    EXPECT_TRUE(ComputeComplexFft(nullptr, 0, out));
    EXPECT_EQ(out, nullptr);

    ComplexBlock w(RealToComplexArray(four, 4));
    for (int i = 0; i < 4; ++i)
        w.get()[i].i = 5;
    ApplyHanningWindow(w.get(), 4);
    const float window[] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(w.get()[i].r, window[i], 1e-7) << i;
        EXPECT_EQ(w.get()[i].i, 5) << i; // imaginary parts untouched
    }
    ApplyHanningWindow(w.get(), 0);

    // An odd-length transform against the DFT sum.
    const float samples[] = {1, 2, 0, -1, 3};
    ComplexBlock c(RealToComplexArray(samples, 5));
    ASSERT_TRUE(ComputeComplexFft(c.get(), 5, out));
    ComplexBlock f(out);
    for (int k = 0; k < 5; ++k) {
        double re = 0, im = 0;
        for (int j = 0; j < 5; ++j) {
            re += samples[j] * std::cos(kTwoPi * j * k / 5);
            im -= samples[j] * std::sin(kTwoPi * j * k / 5);
        }
        EXPECT_NEAR(f.get()[k].r, re, 1e-5) << k;
        EXPECT_NEAR(f.get()[k].i, im, 1e-5) << k;
    }

    // Single-sided: 1024 keeps 513 and leaves 0 and 512; 1023 keeps 512 and leaves 0 and 511.
    for (const auto& [n, kept] :
         {std::pair{1024, 513}, std::pair{1023, 512}, std::pair{1, 1}, std::pair{0, 0}}) {
        SCOPED_TRACE(n);
        std::vector<kiss_fft_cpx> s(size_t(std::max(n, 1)), kiss_fft_cpx{1, -1});
        int count = n;
        MakeSingleSidedSpectrum(s.data(), count);
        EXPECT_EQ(count, kept);
        for (int i = 0; i < count; ++i) {
            const float expected = (i == 0 || i == n / 2) ? 1 : 2;
            ASSERT_EQ(s[size_t(i)].r, expected) << i;
            ASSERT_EQ(s[size_t(i)].i, -expected) << i;
        }
    }

    // Integration, once and twice, of spectra with an offset: value 0 becomes 0, the positive and
    // negative frequencies are divided by jω (or (jω)² = -ω²).
    struct IntegrationCase {
        std::vector<kiss_fft_cpx> values;
        double df;
    };
    const IntegrationCase integrations[] = {
        {{{3, 4}, {1, 0}, {0, 2}, {1, 0}}, 0.5},
        {{{0.25, 0}, {0, -1}, {2, 0}, {0.5, 0.5}, {0, 1}}, 2.0},
        {{{-7, 0}, {1.5, -2}}, 1.0},
        {{{-7, 0}}, 1.0},
    };
    for (const IntegrationCase& c : integrations) {
        const int n = int(c.values.size());
        for (int times : {1, 2}) {
            SCOPED_TRACE(testing::Message() << n << " values, " << times << " times");
            std::vector<kiss_fft_cpx> s = c.values;
            for (int k = 0; k < times; ++k)
                IntegrateSpectrum(s.data(), n, c.df);
            EXPECT_EQ(s[0].r, 0);
            EXPECT_EQ(s[0].i, 0);
            for (int i = 1; i < n; ++i) {
                const double w = kTwoPi * c.df * (i <= n / 2 ? i : i - n);
                const kiss_fft_cpx v = c.values[size_t(i)];
                const double re = times == 1 ? v.i / w : -v.r / (w * w);
                const double im = times == 1 ? -v.r / w : -v.i / (w * w);
                EXPECT_FLOAT_EQ(s[size_t(i)].r, float(re)) << i;
                EXPECT_FLOAT_EQ(s[size_t(i)].i, float(im)) << i;
            }
        }
    }

    // Scaling goes through the safe narrowing: magnitudes below the smallest float become 0.
    std::vector<kiss_fft_cpx> tiny = {{1e-20f, 2}};
    ScaleComplexArray(tiny.data(), 1, 1e-20);
    EXPECT_EQ(tiny[0].r, 0);
    EXPECT_FLOAT_EQ(tiny[0].i, 2e-20f);
}

namespace {

// Amplitude spectra of time blocks.

template <typename T> struct FreeArray {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using Lines = std::unique_ptr<T, FreeArray<T>>;

std::vector<float> Cosine(int count, double amplitude, int line) {
    std::vector<float> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[size_t(i)] = float(amplitude * std::cos(kTwoPi * line * i / count));
    return x;
}

TEST(AmplitudeSpectrum, TheLinesBelowFsOver256AreDoubledButTheEnds) {
    // An impulse has the same value on every output, so the one-sided reduction shows alone.
    std::vector<float> impulse(1024, 0.0f);
    impulse[0] = 1.0f;
    float* raw = nullptr;
    int count = -1;
    double df = -1;
    ASSERT_TRUE(ComputeAmplitudeSpectrum(impulse.data(), 1024, 1024.0, false, 2, raw, count, df));
    Lines<float> lines(raw);
    ASSERT_EQ(count, 401); // L0 = 102400 / 128 + 1 = 801
    EXPECT_DOUBLE_EQ(df, 1.0);
    EXPECT_FLOAT_EQ(lines.get()[0], 1.0f / 1024);
    EXPECT_FLOAT_EQ(lines.get()[400], 1.0f / 1024);
    for (int i = 1; i < 400; ++i)
        ASSERT_FLOAT_EQ(lines.get()[i], 2.0f / 1024) << i;
}

TEST(AmplitudeSpectrum, ACosineOnALineGivesItsAmplitudeOfEachKind) {
    constexpr double a = 3.0;
    const struct {
        int kind;
        bool window;
        double atLine;
        double besideLine; // the Hann window's mean is 1, and its neighbours get half
    } cases[] = {
        {2, false, a, 0},
        {1, false, a / std::sqrt(2.0), 0},
        {3, false, 2 * a, 0},
        {2, true, a, a / 2},
    };
    const std::vector<float> x = Cosine(2048, a, 100);
    for (const auto& c : cases) {
        float* raw = nullptr;
        int count = 0;
        double df = 0;
        ASSERT_TRUE(ComputeAmplitudeSpectrum(x.data(), 2048, 25600.0, c.window, c.kind, raw, count, df))
            << c.kind;
        Lines<float> lines(raw);
        EXPECT_EQ(count, 801);
        EXPECT_DOUBLE_EQ(df, 12.5);
        EXPECT_NEAR(lines.get()[100], c.atLine, 1e-5) << c.kind << c.window;
        EXPECT_NEAR(lines.get()[99], c.besideLine, 1e-5) << c.kind << c.window;
        EXPECT_NEAR(lines.get()[101], c.besideLine, 1e-5) << c.kind << c.window;
        EXPECT_NEAR(lines.get()[300], 0, 1e-5) << c.kind << c.window;
    }
}

TEST(AmplitudeSpectrum, RefusedInputsLeaveNoArray) {
    const std::vector<float> x = Cosine(64, 1, 4);
    const struct {
        const float* samples;
        int count;
        int kind;
    } cases[] = {{x.data(), 64, 0}, {x.data(), 64, 4}, {x.data(), 0, 2}, {x.data(), -1, 2}, {nullptr, 64, 2}};
    for (const auto& c : cases) {
        float* lines = reinterpret_cast<float*>(&lines);
        int count = 7;
        double df = 7;
        EXPECT_FALSE(ComputeAmplitudeSpectrum(c.samples, c.count, 100.0, true, c.kind, lines, count, df))
            << c.count << " " << c.kind;
        EXPECT_EQ(lines, nullptr);
        EXPECT_EQ(count, 0);
        SpectrumLineRecord* records = reinterpret_cast<SpectrumLineRecord*>(&count);
        EXPECT_FALSE(
            ComputeAmplitudeSpectrumRecords(c.samples, c.count, 100.0, true, c.kind, records, count, df));
        EXPECT_EQ(records, nullptr);
        double* doubles = reinterpret_cast<double*>(&df);
        const std::vector<double> d(x.begin(), x.end());
        EXPECT_FALSE(ComputeAmplitudeSpectrumDouble(c.samples ? d.data() : nullptr, c.count, 100.0, true,
                                                    c.kind, doubles, count, df));
        EXPECT_EQ(doubles, nullptr);
    }
    // One sample is a spectrum of one line.
    float one = 2.0f;
    float* raw = nullptr;
    int count = 0;
    double df = 0;
    ASSERT_TRUE(ComputeAmplitudeSpectrum(&one, 1, 10.0, false, 2, raw, count, df));
    Lines<float> lines(raw);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(lines.get()[0], 2.0f);
    EXPECT_DOUBLE_EQ(df, 10.0);
}

TEST(AmplitudeSpectrum, RecordsAndDoublesCarryTheSameLines) {
    std::vector<float> x = Cosine(1000, 1.5, 37);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += float(0.25 * std::sin(0.37 * double(i))); // lines off the grid too
    float* rawFloats = nullptr;
    SpectrumLineRecord* rawRecords = nullptr;
    double* rawDoubles = nullptr;
    int floatCount = 0, recordCount = 0, doubleCount = 0;
    double floatDf = 0, recordDf = 0, doubleDf = 0;
    ASSERT_TRUE(ComputeAmplitudeSpectrum(x.data(), 1000, 5000.0, true, 1, rawFloats, floatCount, floatDf));
    ASSERT_TRUE(
        ComputeAmplitudeSpectrumRecords(x.data(), 1000, 5000.0, true, 1, rawRecords, recordCount, recordDf));
    const std::vector<double> d(x.begin(), x.end());
    ASSERT_TRUE(
        ComputeAmplitudeSpectrumDouble(d.data(), 1000, 5000.0, true, 1, rawDoubles, doubleCount, doubleDf));
    Lines<float> floats(rawFloats);
    Lines<SpectrumLineRecord> records(rawRecords);
    Lines<double> doubles(rawDoubles);
    ASSERT_EQ(floatCount, 392); // L0 = 100000 / 128 + 1 = 782
    EXPECT_EQ(recordCount, floatCount);
    EXPECT_EQ(doubleCount, floatCount);
    EXPECT_DOUBLE_EQ(recordDf, 5.0);
    EXPECT_DOUBLE_EQ(doubleDf, 5.0);
    // The records lie 5 bytes apart: amplitude, then a zero byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(records.get());
    for (int i = 0; i < floatCount; ++i) {
        float amplitude = 0;
        std::memcpy(&amplitude, bytes + 5 * i, sizeof amplitude);
        ASSERT_EQ(amplitude, floats.get()[i]) << i;
        ASSERT_EQ(bytes[5 * i + 4], 0) << i;
        ASSERT_EQ(doubles.get()[i], double(floats.get()[i])) << i;
    }
    EXPECT_NEAR(floats.get()[37], 1.5 / std::sqrt(2.0), 1e-3);
}

} // namespace

// Every length gives the discrete Fourier transform: lengths of small factors, primes and
// lengths with a large prime factor against the direct sum in double precision.
TEST(SignalFunctions, TheComplexFftOfAnyLengthIsTheDirectSum) {
    for (const int n : {1, 2, 3, 7, 16, 31, 37, 97, 100, 101, 127, 128, 211, 2 * 251, 1009, 1024, 3 * 1031}) {
        SCOPED_TRACE(n);
        std::vector<kiss_fft_cpx> x(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
            x[size_t(j)] = {float(std::sin(0.37 * j) + 0.25 * ((j * 7919) % 13)), float(std::cos(1.3 * j))};
        kiss_fft_cpx* raw = nullptr;
        ASSERT_TRUE(ComputeComplexFft(x.data(), n, raw));
        ComplexBlock out(raw);
        double largest = 0;
        std::vector<std::complex<double>> direct(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            for (int j = 0; j < n; ++j)
                direct[size_t(k)] += std::complex<double>(x[size_t(j)].r, x[size_t(j)].i) *
                                     std::polar(1.0, -kTwoPi * double(int64_t(j) * k % n) / n);
            largest = std::max(largest, std::abs(direct[size_t(k)]));
        }
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(out.get()[k].r, direct[size_t(k)].real(), 1e-5 * largest + 1e-6) << k;
            EXPECT_NEAR(out.get()[k].i, direct[size_t(k)].imag(), 1e-5 * largest + 1e-6) << k;
        }
    }
}
