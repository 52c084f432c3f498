/*
 * Checks the value helpers and the packed data header against fixed tables of inputs and expected
 * results. Most tests loop over a local Case table and stream the inputs into the assertion, so a
 * failure names its row. Two no-value markers, DBL_MAX and FLT_MAX widened to double, run through
 * the numeric tests. The header tests look at raw bytes as well as fields, because offsets matter
 * there as much as values.
 */
#include "analyser/ValueFunctions.h"
#include "analyser/DataHeader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

using namespace k220;

namespace {
const double Nan = std::numeric_limits<double>::quiet_NaN();
const double FltMax = static_cast<double>(FLT_MAX);
} // namespace

TEST(ValueFunctions, ValueMarkers) {
    struct Case {
        double x;
        bool value;
        bool positive;
    };
    // Zero is a value but not a positive one. The last row pins the edge of the marker: the double
    // just below FLT_MAX still counts as a value.
    const Case cases[] = {{1.0, true, true},
                          {0.0, true, false},
                          {-5.0, true, false},
                          {DBL_MAX, false, false},
                          {FltMax, false, false},
                          {Nan, false, false},
                          {std::nextafter(FltMax, 0.0), true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsValue(c.x), c.value) << c.x;
        EXPECT_EQ(IsPositiveValue(c.x), c.positive) << c.x;
    }
    // Unlike ==, DoublesEqual takes two NaNs as equal.
    EXPECT_TRUE(DoublesEqual(Nan, Nan));
    EXPECT_FALSE(DoublesEqual(Nan, 1.0));
    EXPECT_TRUE(DoublesEqual(-0.0, 0.0));
}

TEST(ValueFunctions, ConvertAmplitudePhaseSteps) {
    struct Case {
        double a, p, x;
        int32_t kind;
        bool inverted;
        bool ok;
        double outA, outP;
    };
    // The kind is the power of x to divide by, and each step turns the phase by 90 degrees. Kind 1
    // gives 10 / 2 = 5 and 30 - 90 = -60, or 30 + 90 = 120 when inverted. Kind -1 gives 10 * 2 =
    // 20 and 100 + 90 = 190, folded to -170. An x of zero or no value fails and sets both outputs
    // to DBL_MAX.
    const Case cases[] = {
        {10, 30, 2, 1, false, true, 5, -60},
        {10, 30, 2, 1, true, true, 5, 120},
        {10, 170, 2, 2, false, true, 2.5, -10},
        {10, -170, 2, -2, false, true, 40, 10},
        {10, 100, 2, -1, false, true, 20, -170},
        {10, 30, 2, 0, false, true, 10, 30},
        {10, 30, 0, 1, false, false, DBL_MAX, DBL_MAX},
        {10, 30, DBL_MAX, 1, false, false, DBL_MAX, DBL_MAX},
        {DBL_MAX, 30, 2, 1, false, true, DBL_MAX, -60}, // a no-value amplitude stays
        {10, 30, 2, 3, false, false, 10, 30},           // unknown kind: phase only folded
    };
    for (const Case& c : cases) {
        // Amplitude and phase are converted in place, so the row's inputs are copied first.
        double a = c.a, p = c.p;
        EXPECT_EQ(ConvertAmplitudePhase(a, p, c.x, c.kind, c.inverted), c.ok) << c.kind << " " << c.x;
        EXPECT_DOUBLE_EQ(a, c.outA) << c.kind;
        EXPECT_DOUBLE_EQ(p, c.outP) << c.kind;
    }
}

TEST(ValueFunctions, PhaseFoldsAndPolarForm) {
    // The folded range excludes -180 and includes 180, so both ends of the circle come out as 180.
    // The markers must pass through unfolded.
    EXPECT_EQ(NormalizePhase(540), 180);
    EXPECT_EQ(NormalizePhase(-180), 180);
    EXPECT_EQ(NormalizePhase(180), 180);
    EXPECT_EQ(NormalizePhase(-190), 170);
    EXPECT_EQ(NormalizePhase(DBL_MAX), DBL_MAX);
    EXPECT_EQ(NormalizePhase(FltMax), FltMax);
    EXPECT_EQ(NormalizeAngle180(-180), 180);

    double x = 0, y = 0;
    PolarToCartesian(2, 90, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    // Either marker as input yields DBL_MAX as output, so FLT_MAX is not carried through.
    PolarToCartesian(2, FltMax, x, y);
    EXPECT_EQ(x, DBL_MAX);
    EXPECT_EQ(y, DBL_MAX);
    PolarToCartesian(DBL_MAX, 0, x, y);
    EXPECT_EQ(x, DBL_MAX);
}

TEST(ValueFunctions, ArraysAndExtremes) {
    EXPECT_TRUE(ArraysEqual({1, 2}, {1, 2}));
    EXPECT_FALSE(ArraysEqual({1, 2}, {1}));
    // Here NaN differs from itself, in contrast to DoublesEqual.
    EXPECT_FALSE(ArraysEqual({Nan}, {Nan}));
    EXPECT_TRUE(DoubleVectorsEqual({}, {}));

    const double values[] = {3, -1, 7, 2};
    double lo = 0, hi = 0;
    EXPECT_EQ(ArrayMinMax(values, 4, lo, hi), -1);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 7);
    // The 7 left in hi must give way to 3: old contents of the outputs take no part in the search.
    EXPECT_EQ(ArrayMinMax(values, 1, lo, hi), 3);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(ArrayMinMax(values, 0, lo, hi), DBL_MAX);
    EXPECT_EQ(hi, DBL_MAX);
}

TEST(ValueFunctions, LimitConditions) {
    struct Case {
        int32_t mode;
        double value;
        bool valueResult;
        uint8_t byte;
        bool byteResult;
    };
    // limits 2 and 5
    const Case cases[] = {
        {0, DBL_MAX, true, 9, true}, {1, 1.5, true, 0, true},   {1, 2.5, false, 1, false},
        {1, FltMax, false, 0, true}, {2, 2.0, true, 3, true},   {2, DBL_MAX, false, 0, false},
        {4, 5.0, true, 5, true},     {4, 5.5, false, 6, false}, {3, 3.0, false, 3, false},
        {-1, 3.0, false, 3, false},
    };
    // Mode 0 accepts even a missing value. Mode 1 wants less than 2, mode 2 at least 2, and mode 4
    // still accepts 5 itself. A missing value fails mode 2 although DBL_MAX is numerically above
    // the limit. Modes 3 and -1 refuse.
    for (const Case& c : cases) {
        const LimitCondition condition{c.mode, 2.0, 5.0};
        EXPECT_EQ(CheckValueCondition(condition, c.value), c.valueResult) << c.mode << " " << c.value;
        EXPECT_EQ(CheckByteCondition(condition, c.byte), c.byteResult) << c.mode << " " << int(c.byte);
    }
}

TEST(ValueFunctions, DataTypePredicates) {
    for (int32_t code = -1; code <= 60; ++code) {
        const bool special = code == 6 || code == 15 || code == 16 || code == 18 || code == 26;
        EXPECT_EQ(UsesStandardUnitItems(code), !special) << code;
        EXPECT_EQ(UsesShortUnitItems(code), code == 15 || code == 16) << code;
        EXPECT_EQ(IsBinaryInputType(code), code == 18) << code;
        EXPECT_EQ(IsDataType26(code), code == 26) << code;
        EXPECT_EQ(IsDataType6(code), code == 6) << code;
    }
}

TEST(DataHeader, InitialBytesAndFieldOffsets) {
    DataHeader h;
    // The 0xAB fill exposes a byte that InitDataHeader leaves unwritten.
    std::memset(static_cast<void*>(&h), 0xAB, sizeof h);
    InitDataHeader(h);
    unsigned char bytes[131];
    std::memcpy(bytes, &h, 131);
    for (int i = 0; i < 131; ++i)
        EXPECT_EQ(bytes[i], i == 127 ? 1 : 0) << i;

    // Each field lands at its offset.
    h.fileNumber = 0x01020304;
    h.speed = 12.5;
    h.sampleCount = 4096;
    h.averageCount = 300;
    h.lineFrequency = 50.0f;
    h.flags = 1;
    h.reserved104[0] = 0x5A; // carried as it stands
    std::memcpy(bytes, &h, 131);
    EXPECT_EQ(bytes[0], 4);
    // Offsets 41, 53 and 91 are unaligned for their types, so the fields are copied out instead of
    // read through a cast pointer.
    double speed = 0;
    std::memcpy(&speed, bytes + 41, 8);
    EXPECT_EQ(speed, 12.5);
    uint32_t samples = 0;
    std::memcpy(&samples, bytes + 53, 4);
    EXPECT_EQ(samples, 4096u);
    float line = 0;
    std::memcpy(&line, bytes + 91, 4);
    EXPECT_EQ(line, 50.0f);
    EXPECT_TRUE(GetPhaseSignFlag(h));

    DataHeader copy;
    CopyRecordHeader(copy, h);
    EXPECT_EQ(std::memcmp(&copy, &h, 131), 0);
    InitRecordHeader(copy);
    // A packed field cannot bind to the reference EXPECT_EQ takes, hence the local copy.
    const int32_t linear = copy.linear;
    EXPECT_EQ(linear, 1);
    EXPECT_FALSE(GetPhaseSignFlag(copy));
}
