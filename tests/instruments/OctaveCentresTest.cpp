// The nominal band centres of octave measurements and their rounding to preferred numbers.
#include "instruments/analysers/octave/OctaveCentres.h"

#include <gtest/gtest.h>

namespace {

k220::MeasDefinition Octave(int32_t resolution, int32_t range) {
    k220::MeasDefinition d;
    d.SetDataType(19);
    d.Set<int32_t>(24, resolution);
    d.Set<int32_t>(28, range);
    return d;
}

TEST(OctaveCentres, BandsByResolutionAndRange) {
    struct Case {
        const char* what;
        int32_t resolution;
        int32_t range;
        int32_t bands;
        std::vector<double> centres; // empty: only the size and the first ones checked below
    };
    const Case cases[] = {
        {"octaves of range code 1", 0, 1, 4, {125, 250, 500, 1000}},
        {"an unknown resolution counts as octaves", 9, 1, 2, {500, 1000}},
        {"third octaves of the full range", 1, 0, 3, {12500, 16000, 20000}},
        // The second pass writes two bands and stops at the first element.
        {"twelfth octaves over more than one octave", 2, 0, 14, {}},
        {"no bands", 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> out{1, 2, 3};
        NominalOctaveCentres(Octave(c.resolution, c.range), c.bands, out);
        ASSERT_EQ(out.size(), size_t(c.bands));
        if (!c.centres.empty()) {
            EXPECT_EQ(out, c.centres);
        }
    }
    // Twelfth octaves to three digits, a text beginning with 5 to 9 to two.
    std::vector<double> twelfth;
    NominalOctaveCentres(Octave(2, 0), 14, twelfth);
    EXPECT_EQ(twelfth[13], 22000);
    EXPECT_EQ(twelfth[2], 11600);
    EXPECT_EQ(twelfth[1], 11000);
    EXPECT_EQ(twelfth[0], 10400);
    NominalOctaveCentres(Octave(2, 1), 12, twelfth);
    EXPECT_EQ(twelfth[11], 1370);
    EXPECT_EQ(twelfth[0], 730); // 727.825 gives 728, then 730
}

TEST(OctaveCentres, PreferredNumbers) {
    struct Case {
        double x;
        int32_t bands;
        double snapped;
    };
    const Case cases[] = {
        {1.125, 3, 1.25}, // a tie goes up
        {9.2, 3, 10},     // above the last candidate, nearer to 10
        {8.9, 3, 8},      //
        {20158.7, 3, 20000}, {12699.2, 3, 12500}, {1000, 1, 1000}, {1.07, 24, 1.06}, {9.9, 24, 10},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SnapToPreferredNumber(c.x, c.bands), c.snapped) << c.x << " " << c.bands;
}

} // namespace
