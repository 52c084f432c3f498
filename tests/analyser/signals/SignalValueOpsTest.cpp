/*
 * Checks numeric helpers for signal values against closed formulas, small tables and brute-force
 * searches. One group works on vectors: decibels, reciprocals, scaling, polar and Cartesian form,
 * and integration over frequency. The other deals with counts: line codes, block and FFT sizes,
 * and lists of multipliers. Input without a meaningful result raises no error but gives a fixed
 * substitute or a limit, and the tests pin these down because callers have to recognise them.
 */
#include "analyser/signals/SignalValueOps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

using namespace k220;

namespace {

const double SignalValueOpsNan = std::numeric_limits<double>::quiet_NaN();
const double SignalValueOpsPi = 3.14159265358979323846;

// Compares bytes because == would call -0 and 0 equal and a NaN different from itself. The sizes
// are compared first, as memcmp reads the length of a from both vectors.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST(SignalValueOps, DecibelsAndReciprocal) {
    // 1e-19 is treated like 0, and so is a negative value: none of them gets a logarithm, and all
    // become DBL_MAX.
    std::vector<double> db{1.0, 0.0, 10.0, 1e-19, -3.0, 2.0};
    ToDecibelsInPlace(db);
    EXPECT_EQ(db[0], 0.0);
    EXPECT_EQ(db[1], DBL_MAX);
    EXPECT_DOUBLE_EQ(db[2], 20.0);
    EXPECT_EQ(db[3], DBL_MAX);
    EXPECT_EQ(db[4], DBL_MAX);
    EXPECT_DOUBLE_EQ(db[5], 20.0 * std::log(2.0) / std::log(10.0));

    // Here the substitute is 0. Without a lower limit 1e-19 would turn into 1e19, and the negative
    // -2 is not inverted either.
    std::vector<double> r{0.5, 0.0, 1e-19, -2.0, 4.0};
    ReciprocalInPlace(r);
    EXPECT_EQ(r, (std::vector<double>{2.0, 0.0, 0.0, 0.0, 0.25}));
}

TEST(SignalValueOps, ScaleAndOffset) {
    // Values whose bits a multiplication by 1 or an addition of 0 could change: -0 and a NaN payload.
    uint64_t payloadBits = 0x7ff8000000000123ull;
    double payload;
    // memcpy carries the bit pattern over unchanged, without the undefined behaviour of reading it
    // through a cast pointer.
    std::memcpy(&payload, &payloadBits, sizeof payload);
    const std::vector<double> input{-0.0, 1.5, payload, 1e-310, -7.25};

    // Starts with one old element, so the function has to resize its output and overwrite what was
    // there.
    std::vector<double> copy{9.0};
    // Factor 1 with offset 0 has to be a plain copy: computing -0.0 + 0.0 would give +0.0 and lose
    // the sign bit.
    ScaleOffsetValues(input, 1.0, 0.0, copy);
    EXPECT_TRUE(SameBits(copy, input));

    struct Case {
        double factor;
        double offset;
    };
    const std::vector<double> plain{2.0, -3.0, 0.5};
    // The cases need scaling alone, an offset alone, and both. The NaN cases make sure that a
    // shortcut for factor 1 or offset 0 does not swallow a NaN, which has to reach each result.
    for (const Case& c : {Case{2.0, 0.0}, Case{1.0, 3.0}, Case{-2.0, 0.5}, Case{SignalValueOpsNan, 0.0}, Case{1.0, SignalValueOpsNan}}) {
        std::vector<double> out;
        ScaleOffsetValues(plain, c.factor, c.offset, out);
        ASSERT_EQ(out.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            const double expected = plain[i] * c.factor + c.offset;
            // A NaN never compares equal, so it needs a check of its own.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out[i])) << c.factor << " " << c.offset;
            else
                EXPECT_EQ(out[i], expected) << c.factor << " " << c.offset;
        }
    }

    // The output may be the input itself.
    std::vector<double> same{1.0, 2.0};
    // Clearing the output before reading would destroy the input here. 1 · 3 + 1 = 4 and 2 · 3 + 1
    // = 7.
    ScaleOffsetValues(same, 3.0, 1.0, same);
    EXPECT_EQ(same, (std::vector<double>{4.0, 7.0}));
    ScaleOffsetValues(same, 1.0, 0.0, same);
    EXPECT_EQ(same, (std::vector<double>{4.0, 7.0}));

    // Longer than the input on purpose: the output has to shrink to three values.
    std::vector<double> scaled{5.0, 5.0, 5.0, 5.0};
    ScaleValues(plain, -4.0, scaled);
    EXPECT_EQ(scaled, (std::vector<double>{-8.0, 12.0, -2.0}));
    ScaleValuesInPlace(0.5, scaled);
    EXPECT_EQ(scaled, (std::vector<double>{-4.0, 6.0, -1.0}));
}

TEST(SignalValueOps, MagnitudePhaseAndCartesian) {
    const std::vector<double> re{3.0, -1.0, 0.0, -2.0, 0.0};
    const std::vector<double> im{4.0, 0.0, -5.0, -2.0, 0.0};
    std::vector<double> mag;
    std::vector<double> phase;
    Magnitude(re, im, mag);
    PhaseDegrees(re, im, phase);
    ASSERT_EQ(mag.size(), re.size());
    ASSERT_EQ(phase.size(), re.size());
    // The first angle lies in the first quadrant, where atan is enough; the others lie on an axis
    // or a diagonal and are known by hand. The origin has phase 0.
    const double expectedPhase[] = {std::atan(4.0 / 3.0) * 180.0 / SignalValueOpsPi, 180.0, -90.0, -135.0, 0.0};
    const double expectedMag[] = {5.0, 1.0, 5.0, std::sqrt(8.0), 0.0};
    for (size_t i = 0; i < re.size(); ++i) {
        EXPECT_NEAR(mag[i], expectedMag[i], 1e-15) << i;
        EXPECT_NEAR(phase[i], expectedPhase[i], 1e-12) << i;
    }

    // PhaseDegrees gives degrees but PolarToCartesian expects radians.
    std::vector<double> radians(phase.size());
    for (size_t i = 0; i < phase.size(); ++i)
        radians[i] = phase[i] * SignalValueOpsPi / 180.0;
    std::vector<double> re2;
    std::vector<double> im2;
    PolarToCartesian(mag, radians, re2, im2);
    for (size_t i = 0; i < re.size(); ++i) {
        EXPECT_NEAR(re2[i], re[i], 1e-14) << i;
        EXPECT_NEAR(im2[i], im[i], 1e-14) << i;
    }

    // Inputs of different lengths are read only over their common length.
    std::vector<double> shorter;
    Magnitude(re, std::vector<double>{1.0, 1.0}, shorter);
    EXPECT_EQ(shorter.size(), 2u);
}

TEST(SignalValueOps, IntegrateSpectrumByOmega) {
    struct Axis {
        double start;
        double step;
    };
    for (const Axis axis : {Axis{0.0, 0.125}, Axis{-2.0, 0.5}, Axis{10.0, 2.5}}) {
        const SignalAbscissa abscissa(axis.start, axis.step);
        std::vector<double> input(12);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 1.0 + 0.5 * static_cast<double>(i);
        // Only orders 1, 2, -1 and -2 change anything; 3 and -3 leave the values as they are, just
        // like 0.
        for (const int order : {-3, -2, -1, 0, 1, 2, 3}) {
            // IntegrateSpectrum works in place, so each order needs a fresh copy.
            std::vector<double> v = input;
            IntegrateSpectrum(v, abscissa, order);
            for (size_t i = 0; i < v.size(); ++i) {
                const double f = axis.start + static_cast<double>(i) * axis.step;
                const double w = 2.0 * SignalValueOpsPi * f;
                double expected = input[i];
                // Odd orders use |ω|, so that values at negative frequencies keep their sign: at
                // -2 Hz an input of 1 becomes 1 / (4π), about 0.0796.
                if (order == 1)
                    expected = f != 0.0 ? input[i] / std::fabs(w) : 0.0;
                else if (order == 2)
                    expected = f != 0.0 ? input[i] / (w * w) : 0.0;
                else if (order == -1)
                    expected = input[i] * std::fabs(w);
                else if (order == -2)
                    expected = input[i] * w * w;
                // The tolerance is relative and hence 0 where 0 is expected, so the 0 Hz lines
                // have to match exactly.
                EXPECT_NEAR(v[i], expected, std::fabs(expected) * 1e-14)
                    << "start " << axis.start << " order " << order << " line " << i;
            }
            // The line at 0 Hz has no finite integral and no derivative.
            if (axis.start == 0.0 && order != 0 && order >= -2 && order <= 2) {
                EXPECT_EQ(v[0], 0.0);
            }
        }
    }
}

TEST(SignalValueOps, LineCodesAndBlockSizes) {
    // The code is the exponent of the largest power of two not above the count, less 2, and at
    // least 0. 400 lies between 256 and 512, so it gives 8 - 2 = 6.
    const struct {
        uint32_t count;
        int32_t code;
    } codes[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {400, 6}, {4095, 9}, {4096, 10}, {UINT32_MAX, 29}};
    for (const auto& c : codes)
        EXPECT_EQ(LineCode(c.count), c.code) << c.count;
    // The inverse is 4 · 2^code. Going through a code rounds a count down to a power of two: 400
    // gives code 6, which gives 256.
    for (int32_t code = 0; code <= 29; ++code)
        EXPECT_EQ(CountFromLineCode(code), static_cast<uint32_t>(std::ldexp(4.0, code))) << code;
    EXPECT_EQ(CountFromLineCode(1), 8u);
    EXPECT_EQ(CountFromLineCode(10), 4096u);
    // Code 30 would need 2^32, one more than uint32_t can hold, so it gives 0, as a negative code
    // does.
    EXPECT_EQ(CountFromLineCode(30), 0u);
    EXPECT_EQ(CountFromLineCode(-1), 0u);

    // The size is the largest power of two not above samples / rate: 1000 / 10 = 100 gives 64, and
    // 7.99 gives 4. A rate of 0 ends at 4096 and a NaN at 4.
    const struct {
        double samples;
        double rate;
        uint32_t size;
    } blocks[] = {{5.0, 1.0, 4},      {5000.0, 1.0, 4096}, {8.0, 1.0, 8}, {7.99, 1.0, 4},
                  {1000.0, 10.0, 64}, {1.0, 0.0, 4096},    {SignalValueOpsNan, 1.0, 4}, {2048.0, 1.0, 2048}};
    for (const auto& b : blocks)
        EXPECT_EQ(BlockSizeFor(b.samples, b.rate), b.size) << b.samples << "/" << b.rate;

    // 0 passes as a power of two, so a caller that needs a real size has to exclude it separately.
    for (uint64_t n : {0ull, 1ull, 2ull, 4ull, 1024ull, 1ull << 63})
        EXPECT_TRUE(IsPowerOfTwo(n)) << n;
    // As a double, 2^63 + 1 would round to 2^63 and pass; the test has to work on the integer
    // bits.
    for (uint64_t n : {3ull, 6ull, 1000ull, (1ull << 63) + 1})
        EXPECT_FALSE(IsPowerOfTwo(n)) << n;

    // Both ends belong to the range. Near 360 neighbouring floats are about 0.00003 apart, so an
    // excess of 0.001 is still noticed.
    EXPECT_TRUE(IsAngleInRange(360.0));
    EXPECT_TRUE(IsAngleInRange(-360.0));
    EXPECT_TRUE(IsAngleInRange(360.00000001)); // the same float as 360
    EXPECT_FALSE(IsAngleInRange(360.001));
    EXPECT_FALSE(IsAngleInRange(SignalValueOpsNan));
}

TEST(SignalValueOps, SampleCountForFrequency) {
    // The argument is a line count (callers pass the value count less the 0 Hz line): 400 lines fit
    // 1024 samples, 401 lines need the next size.
    EXPECT_EQ(SampleCountForFrequency(400.0), 1024u);
    EXPECT_EQ(SampleCountForFrequency(401.0), 2048u);
    EXPECT_EQ(SampleCountForFrequency(25.0), 64u);
    EXPECT_EQ(SampleCountForFrequency(0.0), 64u);
    // Beyond the last limit the largest count is returned, although it does not cover the request.
    EXPECT_EQ(SampleCountForFrequency(5000000.0), 8388608u);
    // Every limit and the line just above it, from the tables written out.
    double limit = 25.0;
    uint32_t count = 64;
    for (int k = 0; k < 18; ++k, limit *= 2.0, count *= 2) {
        uint32_t samples = 0;
        uint32_t found = 0;
        // This form also reports the limit that was found, and its result tells whether the
        // request fits the table.
        EXPECT_TRUE(SampleCountForFrequency(limit, samples, found));
        EXPECT_EQ(samples, count);
        EXPECT_EQ(found, static_cast<uint32_t>(limit));
        uint32_t lines = 0;
        // Half a line below the limit is rounded up to it. Mind the outputs: the line count comes
        // first here, the sample count first in the call above.
        EXPECT_TRUE(LinesAndFftSizeFor(limit - 0.5, lines, samples));
        EXPECT_EQ(lines, static_cast<uint32_t>(limit));
        EXPECT_EQ(samples, count);
        // The last entry has no larger size to move on to.
        if (k < 17) {
            EXPECT_EQ(SampleCountForFrequency(limit + 1.0), count * 2);
        }
    }
    uint32_t samples = 0;
    uint32_t found = 0;
    // One line too many: the call returns false but still fills both outputs with the last entry,
    // so a caller that ignores the result gets the largest size.
    EXPECT_FALSE(SampleCountForFrequency(3276801.0, samples, found));
    EXPECT_EQ(samples, 8388608u);
    EXPECT_EQ(found, 3276800u);
    // A NaN fits no limit and is handled like a request that is too large.
    EXPECT_FALSE(SampleCountForFrequency(SignalValueOpsNan, samples, found));
    EXPECT_EQ(samples, 8388608u);
}

TEST(SignalValueOps, ConventionsAndRounding) {
    EXPECT_EQ(WindowNoiseBandwidth(0), 1.5);
    EXPECT_EQ(WindowNoiseBandwidth(4), 3.7693699432470793);
    // Codes without a bandwidth of their own give 1, and so does a negative code.
    for (int code : {-1, 1, 2, 3, 5, 6})
        EXPECT_EQ(WindowNoiseBandwidth(code), 1.0) << code;

    EXPECT_EQ(SumOfUnitVectors({}), std::make_pair(0.0, 0.0));
    const std::vector<double> angles{0.0, 90.0, 225.0, -30.0};
    // The result is the plain sum, not divided by the number of angles: x is about 1.159 and y
    // about -0.207.
    const auto [x, y] = SumOfUnitVectors(angles);
    double ex = 0.0;
    double ey = 0.0;
    for (double a : angles) {
        ex += std::cos(a * SignalValueOpsPi / 180.0);
        ey += std::sin(a * SignalValueOpsPi / 180.0);
    }
    EXPECT_NEAR(x, ex, 1e-15);
    EXPECT_NEAR(y, ey, 1e-15);

    // Halves are rounded up: 1.5 gives 2 and 2.5 gives 3, where rounding to even would give 2.
    EXPECT_EQ(RoundProduct(3, 0.5), 2u);
    EXPECT_EQ(RoundProduct(5, 0.5), 3u);
    EXPECT_EQ(RoundProduct(10, 0.24), 2u);
    // Results outside the range are clamped, since converting such a double to an unsigned integer
    // is undefined in C++. Negative products and NaN give 0, too large ones UINT32_MAX.
    EXPECT_EQ(RoundProduct(10, -1.0), 0u);
    EXPECT_EQ(RoundProduct(10, SignalValueOpsNan), 0u);
    EXPECT_EQ(RoundProduct(UINT32_MAX, 2.0), UINT32_MAX);
}

TEST(SignalValueOps, UnionOfCodeLists) {
    // Codes repeat both within a list and across lists; the result holds each once, in ascending
    // order.
    EXPECT_EQ(UnionOfCodeLists({5, 1, 5}, {}, {3, 1}, {-2}, {9, 3}), (std::vector<int32_t>{-2, 1, 3, 5, 9}));
    EXPECT_TRUE(UnionOfCodeLists({}, {}, {}, {}, {}).empty());

    // The fixed seed repeats the same lists on each run. The small range of codes makes duplicates
    // likely.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> code(-20, 40);
    for (int round = 0; round < 50; ++round) {
        std::vector<int32_t> lists[5];
        // A std::set sorts and drops duplicates by itself and so serves as an independent model.
        std::set<int32_t> all;
        for (auto& list : lists) {
            // Lengths run from 0 to 11, so empty lists can occur too.
            list.resize(random() % 12);
            for (int32_t& c : list) {
                c = code(random);
                all.insert(c);
            }
        }
        EXPECT_EQ(UnionOfCodeLists(lists[0], lists[1], lists[2], lists[3], lists[4]),
                  std::vector<int32_t>(all.begin(), all.end()));
    }
}

TEST(SignalValueOps, MultiplierListAgainstSearch) {
    const AnalyserLimits& limits = GetAnalyserLimits();
    // The search below has both limits written in as numbers, so there is no point in going on if
    // they differ.
    ASSERT_EQ(limits.lowestMultiplier, 4);
    ASSERT_EQ(limits.highestMultiplier, 100000);
    // Brute force over every multiplier, then the list built from the two patterns.
    auto expectedList = [](float ratio) {
        // Stays at the highest multiplier when the loop finds none.
        int64_t m = 100000;
        for (int64_t i = 4; i <= 100000; ++i) {
            const double a = static_cast<double>(i) * static_cast<double>(ratio);
            const double b = a < 0 ? -std::floor(-a + 0.5) : std::floor(a + 0.5);
            // Takes the smallest multiplier whose product is within 0.00001 of a whole number of
            // at least 4. For 0.3, 10 gives 3, which is too small, and 20 gives 6.
            if (b >= 4.0 && std::fabs(a - b) <= 1e-5) {
                m = i;
                break;
            }
        }
        std::vector<int32_t> list;
        // A power of two is followed by its doublings, another number by its multiples by 1, 2, 5,
        // 10 and 100. Both stop at 100000.
        if ((m & (m - 1)) == 0) {
            for (int64_t v = m; v <= 100000; v *= 2)
                list.push_back(static_cast<int32_t>(v));
        } else {
            for (int64_t k : {1, 2, 5, 10, 100})
                if (m * k <= 100000)
                    list.push_back(static_cast<int32_t>(m * k));
                else
                    break;
        }
        return list;
    };
    // 1e-6 reaches only 0.1 at the highest multiplier and -1 gives negative products, so both end
    // in the fallback.
    for (const float ratio :
         {1.0f, 0.5f, 0.25f, 2.56f, 1.0f / 3.0f, 0.3f, 0.001f, 1e-6f, 0.1234567f, 3.0f, -1.0f}) {
        EXPECT_EQ(MultiplierList(ratio), expectedList(ratio)) << ratio;
    }
    // 4 is the first product that is large enough, and after 65536 the next doubling would exceed
    // 100000.
    EXPECT_EQ(MultiplierList(1.0f), (std::vector<int32_t>{4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                                          8192, 16384, 32768, 65536}));
    EXPECT_EQ(SmallestIntegralMultiplier(0.3f), 20);
    EXPECT_EQ(MultiplierList(0.3f), (std::vector<int32_t>{20, 40, 100, 200, 2000}));
    // No multiplier qualifies: the highest, whose list is the highest alone.
    EXPECT_EQ(SmallestIntegralMultiplier(1e-6f), 100000);
    EXPECT_EQ(MultiplierList(1e-6f), (std::vector<int32_t>{100000}));
}
