// The family search on spectra made here: the noise floors, the peak test and its interpolation,
// very short spectra, snapping (and keeping the user's frequency), the already-used peaks, the
// sideband rules, the family amplitude and the automatic search.
#include "FamilyTestSupport.h"

#include "core/PhysicalUnitUtils.h"

#include <cfloat>

namespace {

using Family::CHarmFamilies;
using familytest::LoadSpectrum;
using familytest::ScopedFamilySetup;
using familytest::TestSpectrum;

const char* kScheme1 = "[peak]\nschemanmb=1\n";

std::vector<QString> Labels(const FamilyRecord& r) {
    std::vector<QString> out;
    for (const FamilyLine& l : r.lines)
        out.push_back(l.label);
    return out;
}

std::vector<double> LineFrequencies(const FamilyRecord& r) {
    std::vector<double> out;
    for (const FamilyLine& l : r.lines)
        out.push_back(l.frequency);
    return out;
}

TEST(HarmFamiliesSearch, NoiseThresholdByQuantityAndDetection) {
    ScopedFamilySetup setup;
    TestSpectrum quiet(200, 1.0, 0.001);
    // A loud spectrum: its relative floor (1 % of the total RMS) is above the absolute one.
    TestSpectrum loud(200, 1.0, 0.001);
    for (int line = 20; line < 200; line += 20)
        loud.AddPeak(line, 10.0);
    struct Case {
        const TestSpectrum* spectrum;
        k220::PhysicalUnit unit;
        int32_t detection;
        bool ok;
        double threshold; // <0: the relative floor
    } cases[] = {
        {&quiet, k220::UnitG, 1, true, double(0.1f)},
        {&quiet, k220::UnitG, 2, true, double(0.1f) * std::sqrt(2.0)},
        {&quiet, k220::UnitG, 3, true, double(0.1f) * 2 * std::sqrt(2.0)},
        {&quiet, k220::UnitMPerS2, 1, true, double(0.1f) * 9.80665},
        {&quiet, k220::UnitMmPerS, 1, true, double(0.1f)},
        {&quiet, k220::UnitIps, 1, true, double(0.1f) / 25.4},
        {&quiet, k220::UnitMicrometre, 1, true, 10.0},
        {&quiet, k220::UnitMillimetre, 1, true, 0.01},
        {&quiet, k220::UnitVolt, 1, true, 0.01},
        {&quiet, k220::UnitCelsius, 1, false, 0},
        {&quiet, k220::UnitG, 0, false, 0},
        {&loud, k220::UnitG, 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << UnitToText(c.unit).toStdString() << " detection " << c.detection);
        CHarmFamilies set;
        LoadSpectrum(set, *c.spectrum, c.unit, c.detection);
        double threshold = 0;
        ASSERT_EQ(set.GetNoiseThreshold(&threshold), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(set.GetPeaks().empty());
            continue;
        }
        const double expected = c.threshold < 0 ? set.GetTotalRms() / 100.0 : c.threshold;
        EXPECT_NEAR(threshold, expected, expected * 1e-6);
    }
    // Without a spectrum nothing can be computed; a set threshold is kept.
    CHarmFamilies empty;
    empty.SetUnitsNoConvert(1, k220::UnitG, 1, 25.0);
    double threshold = 0;
    EXPECT_FALSE(empty.GetNoiseThreshold(&threshold));
    empty.SetNoiseThreshold(0.4);
    EXPECT_TRUE(empty.GetNoiseThreshold(&threshold));
    EXPECT_EQ(threshold, 0.4);
}

TEST(HarmFamiliesSearch, PeaksAreInterpolatedBetweenTheLines) {
    ScopedFamilySetup setup;
    TestSpectrum s(400, 2.5, 0.001, 3, 10.0);
    s.AddPeak(40.0, 1.0);   // on a line
    s.AddPeak(80.3, 0.8);   // off the lines
    s.AddPeak(120.5, 0.6);  // halfway
    s.AddPeak(160.0, 0.05); // under the floor
    CHarmFamilies set;
    LoadSpectrum(set, s);
    ASSERT_EQ(set.GetPeaks().size(), 3u);
    const double positions[] = {40.0, 80.3, 120.5};
    const double amplitudes[] = {1.0, 0.8, 0.6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR((set.GetPeaks()[size_t(i)].frequency - 10.0) / 2.5, positions[i], 0.15) << i;
        EXPECT_NEAR(set.GetPeaks()[size_t(i)].amplitude, amplitudes[i], amplitudes[i] * 0.15) << i;
    }
    // The peak test: the top, a flank, the low peak and the scheme's edges.
    EXPECT_EQ(set.TestPeak(40), 0);
    EXPECT_EQ(set.TestPeak(41), 1);
    EXPECT_EQ(set.TestPeak(160), 2);
    EXPECT_EQ(set.TestPeak(1), 1);
    EXPECT_EQ(set.TestPeak(398), 1);
    EXPECT_EQ(set.TestPeak(-5), 1);
}

TEST(HarmFamiliesSearch, VeryShortSpectra) {
    struct Case {
        const char* ini;
        std::vector<float> lines;
        size_t peaks;
    } cases[] = {
        {kScheme1, {1.0f}, 0},
        {kScheme1, {0.5f, 1.0f}, 0},
        // Three lines: each line above the floors climbs to the same peak.
        {kScheme1, {0.2f, 1.0f, 0.3f}, 3},
        {"", {0.2f, 1.0f, 0.3f}, 0}, // a scheme of 5 is longer than the spectrum
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines.size() << " lines " << c.ini);
        ScopedFamilySetup setup(c.ini);
        CHarmFamilies set;
        set.SetUnitsNoConvert(1, k220::UnitG, 1, 25.0);
        set.SetSpectrum(c.lines.data(), int32_t(c.lines.size()), 1.0, 0.0, 1.5);
        ASSERT_EQ(set.GetPeaks().size(), c.peaks);
        for (const FamilyPeak& p : set.GetPeaks())
            EXPECT_EQ(p.frequency, set.GetPeaks()[0].frequency);
        int32_t index = 7;
        if (c.peaks == 0) {
            EXPECT_NE(set.AddFamilyAt(1.0, &index), Family::FamErr_OK);
            EXPECT_EQ(index, -1);
        }
        set.SearchFamilies();
        EXPECT_EQ(set.GetCount(), c.peaks ? 1u : 0u);
    }
}

TEST(HarmFamiliesSearch, FlatTopGivesTheHalfLineOncePerLine) {
    ScopedFamilySetup setup(kScheme1);
    TestSpectrum s(50, 2.0, 0.0);
    s.lines[20] = s.lines[21] = 1.0f;
    CHarmFamilies set;
    LoadSpectrum(set, s);
    ASSERT_EQ(set.GetPeaks().size(), 2u);
    for (const FamilyPeak& p : set.GetPeaks()) {
        EXPECT_DOUBLE_EQ(p.frequency, 20.5 * 2.0);
        EXPECT_NEAR(p.amplitude, std::sqrt(2.0 / 1.5), 1e-6);
    }
}

// A fundamental at 100 Hz with harmonics at 200 and 300 and sidebands at 90 and 110, lower than it.
TestSpectrum SidebandedSpectrum() {
    TestSpectrum s(400, 1.0);
    s.AddPeak(100, 1.0);
    s.AddPeak(200, 0.5);
    s.AddPeak(300, 0.4);
    s.AddPeak(90, 0.3);
    s.AddPeak(110, 0.3);
    return s;
}

TEST(HarmFamiliesSearch, AddFamilyAtSnapsOrKeepsTheUsersFrequency) {
    for (const char* ini : {"", "[options]\nSkipPeakJump=1\n"}) {
        SCOPED_TRACE(ini);
        ScopedFamilySetup setup(ini);
        const bool skip = g_FamilySetup.SkipPeakJump != 0;
        CHarmFamilies set;
        LoadSpectrum(set, SidebandedSpectrum());
        EXPECT_EQ(set.CheckFrequency(100.3), Family::FamErr_OK);
        EXPECT_EQ(set.GetCount(), 0u);
        int32_t index = -1;
        ASSERT_EQ(set.AddFamilyAt(100.3, &index), Family::FamErr_OK);
        ASSERT_EQ(index, 0);
        const FamilyRecord& r = set.At(0);
        if (skip)
            EXPECT_DOUBLE_EQ(r.frequency, 100.3);
        else
            EXPECT_NEAR(r.frequency, 100.0, 0.01);
        // Sidebands were found, so the family counts as found.
        EXPECT_EQ(r.kind, FamilyKindFound);
        EXPECT_EQ(r.number, 0);
        EXPECT_EQ(r.visible, 1);
        EXPECT_TRUE(r.name.isEmpty());
        EXPECT_EQ(Labels(r), (std::vector<QString>{QStringLiteral("x2"), QStringLiteral("x3"),
                                                   QStringLiteral("-1"), QStringLiteral("+1")}));
        const std::vector<double> f = LineFrequencies(r);
        EXPECT_NEAR(f[0], 200.0, 0.01);
        EXPECT_NEAR(f[1], 300.0, 0.01);
        EXPECT_NEAR(f[2], 90.0, 0.01);
        EXPECT_NEAR(f[3], 110.0, 0.01);
        // The amplitude: the root of the sum of the five line groups' squares.
        const double expected = std::sqrt(1.0 + 0.25 + 0.16 + 0.09 + 0.09);
        EXPECT_NEAR(r.amplitude, expected, 0.01);
        EXPECT_NEAR(r.share, r.amplitude / set.GetTotalRms() * 100.0, 1e-9);
    }
}

TEST(HarmFamiliesSearch, AddFamilyAtReportsWhyNothingWasAdded) {
    ScopedFamilySetup setup;
    TestSpectrum s = SidebandedSpectrum();
    s.AddPeak(350, 0.02); // a local maximum under the floor
    CHarmFamilies set;
    LoadSpectrum(set, s);
    int32_t index = 5;
    // Two lines beside a peak, where the scheme still sees it rise, and on the low peak.
    EXPECT_EQ(set.AddFamilyAt(102.0, &index), Family::FamErr_NoPeak);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.CheckFrequency(98.0), Family::FamErr_NoPeak);
    EXPECT_EQ(set.AddFamilyAt(350.0, &index), Family::FamErr_UNoisTh);
    EXPECT_EQ(set.GetCount(), 0u);

    // Exactly on a used fundamental or line: already included.
    ASSERT_EQ(set.AddFamilyAt(100.0, &index), Family::FamErr_OK);
    EXPECT_EQ(set.AddFamilyAt(100.4, &index), Family::FamErr_AlrdExs);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.CheckFrequency(199.6), Family::FamErr_AlrdExs);
    EXPECT_EQ(set.AddFamilyAt(109.7, &index), Family::FamErr_AlrdExs);
    EXPECT_EQ(set.GetCount(), 1u);
}

TEST(HarmFamiliesSearch, UsedPeaksWithinALineAreNotOfferedAgain) {
    ScopedFamilySetup setup;
    TestSpectrum s = SidebandedSpectrum();
    s.AddPeak(150, 0.6);
    CHarmFamilies set;
    LoadSpectrum(set, s);
    int32_t index = -1;
    // A family of the user's at 149.5 with a line at 299.6: neither is on a peak.
    ASSERT_EQ(set.AddFamilyAt(150.0, &index), Family::FamErr_OK);
    FamilyRecord& mine = set.At(0);
    mine.frequency = 149.5;
    mine.lines = {{QStringLiteral("x2"), 299.6}};
    // 100 Hz is allowed (not exactly used), but the peak at 300 is taken by the line beside it.
    ASSERT_EQ(set.AddFamilyAt(100.0, &index), Family::FamErr_OK);
    EXPECT_EQ(Labels(set.At(1)),
              (std::vector<QString>{QStringLiteral("x2"), QStringLiteral("-1"), QStringLiteral("+1")}));
    // Within a line of the used fundamental but not on it: allowed, and snapped to the peak.
    set.RemoveAt(1);
    EXPECT_EQ(set.CheckFrequency(150.0), Family::FamErr_OK);
}

// Single-line spikes on a silent spectrum (scheme 1), so that the sideband rules alone decide.
CHarmFamilies SpikeSet(const std::vector<std::pair<int, float>>& spikes) {
    TestSpectrum s(1000, 1.0, 0.0);
    for (const auto& [line, amplitude] : spikes)
        s.lines[size_t(line)] = amplitude;
    CHarmFamilies set;
    LoadSpectrum(set, s);
    return set;
}

TEST(HarmFamiliesSearch, SidebandRules) {
    ScopedFamilySetup setup(kScheme1);
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> spikes;
        std::vector<QString> labels;
        std::vector<double> frequencies;
        int32_t kind;
    } cases[] = {
        {"a pair under 3 lines apart is passed over",
         {{500, 1.0f}, {498, 0.3f}, {502, 0.3f}, {490, 0.3f}, {510, 0.3f}},
         {QStringLiteral("-1"), QStringLiteral("+1")},
         {490, 510},
         FamilyKindFound},
        {"a side higher than the centre is passed over",
         {{500, 1.0f}, {495, 1.2f}, {505, 0.3f}, {490, 0.3f}, {510, 0.3f}},
         {QStringLiteral("-1"), QStringLiteral("+1")},
         {490, 510},
         FamilyKindFound},
        {"a spacing above max_dx_Hz ends the search",
         {{500, 1.0f}, {380, 0.3f}, {620, 0.3f}},
         {},
         {},
         FamilyKindUser},
        {"a lower side without its upper one is passed over",
         {{500, 1.0f}, {480, 0.3f}, {470, 0.3f}, {530, 0.3f}},
         {QStringLiteral("-1"), QStringLiteral("+1")},
         {470, 530},
         FamilyKindFound},
        // Orders 3 and 4 miss one side each (two misses), order 5 is whole again, 6 and 7 end it.
        {"higher orders stop after more than two missed sides",
         {{500, 1.0f},
          {490, 0.3f},
          {510, 0.3f},
          {480, 0.2f},
          {520, 0.2f},
          {470, 0.2f},
          {540, 0.2f},
          {450, 0.15f},
          {550, 0.15f},
          {420, 0.15f},
          {580, 0.15f}},
         {QStringLiteral("-1"), QStringLiteral("+1"), QStringLiteral("-2"), QStringLiteral("2"),
          QStringLiteral("-5"), QStringLiteral("5")},
         {490, 510, 480, 520, 450, 550},
         FamilyKindFound},
        {"three misses in a row end it",
         {{500, 1.0f}, {490, 0.3f}, {510, 0.3f}, {470, 0.2f}, {460, 0.15f}, {540, 0.15f}},
         {QStringLiteral("-1"), QStringLiteral("+1")},
         {490, 510},
         FamilyKindFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHarmFamilies set = SpikeSet(c.spikes);
        int32_t index = -1;
        ASSERT_EQ(set.AddFamilyAt(500.0, &index), Family::FamErr_OK);
        const FamilyRecord& r = set.At(index);
        EXPECT_EQ(Labels(r), c.labels);
        EXPECT_EQ(LineFrequencies(r), c.frequencies);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.frequency, 500.0);
    }
}

TEST(HarmFamiliesSearch, AutomaticSearchNamesFamiliesAndFindsNothingTwice) {
    ScopedFamilySetup setup(kScheme1);
    CHarmFamilies set = SpikeSet({{110, 1.0f}, {150, 0.4f}, {170, 0.3f}, {221, 0.5f}, {340, 0.2f}});
    ASSERT_TRUE(set.SearchFamilies());
    ASSERT_EQ(set.GetCount(), 3u);
    EXPECT_EQ(set.At(0).name, QStringLiteral("Harm 1"));
    EXPECT_DOUBLE_EQ(set.At(0).frequency, 110.0);
    EXPECT_EQ(Labels(set.At(0)), std::vector<QString>{QStringLiteral("x2")});
    EXPECT_EQ(LineFrequencies(set.At(0)), std::vector<double>{221.0});
    EXPECT_EQ(set.At(1).name, QStringLiteral("Peak 1"));
    EXPECT_TRUE(set.At(1).lines.empty());
    EXPECT_EQ(set.At(2).name, QStringLiteral("Harm 2"));
    EXPECT_EQ(LineFrequencies(set.At(2)), std::vector<double>{340.0});
    for (const FamilyRecord& r : set.GetFamilies()) {
        EXPECT_EQ(r.kind, FamilyKindFound);
        EXPECT_EQ(r.number, 0);
        EXPECT_EQ(r.colour, 255);
        EXPECT_EQ(r.visible, 1);
        EXPECT_EQ(r.amplitude, 0.0);
    }
    // Every peak is used: a second search adds nothing.
    EXPECT_TRUE(set.SearchFamilies());
    EXPECT_EQ(set.GetCount(), 3u);
}

TEST(HarmFamiliesSearch, HarmonicsNeverTakeOnePeakForTwoOrders) {
    ScopedFamilySetup setup(kScheme1);
    // 4 Hz with a peak at 22 Hz: orders 5 (20 +- 4) and 6 (24 +- 4) both reach it.
    CHarmFamilies set = SpikeSet({{4, 1.0f}, {22, 0.5f}});
    ASSERT_TRUE(set.SearchFamilies());
    ASSERT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(Labels(set.At(0)), std::vector<QString>{QStringLiteral("x5")});
    EXPECT_EQ(LineFrequencies(set.At(0)), std::vector<double>{22.0});
}

TEST(HarmFamiliesSearch, AFundamentalFarBelowTheLineSpacingStillEnds) {
    ScopedFamilySetup setup("[peak]\nschemanmb=1\n[options]\nSkipPeakJump=1\n");
    // Kept as given, 10^-6 Hz has a multiple beside every peak: each becomes one line.
    CHarmFamilies set = SpikeSet({{110, 1.0f}, {221, 0.5f}, {340, 0.2f}});
    int32_t index = -1;
    ASSERT_EQ(set.AddFamilyAt(1e-6, &index), Family::FamErr_OK);
    EXPECT_EQ(LineFrequencies(set.At(index)), (std::vector<double>{110.0, 221.0, 340.0}));
}

TEST(HarmFamiliesSearch, FamilyAmplitudeInAnyFrequencyUnit) {
    ScopedFamilySetup setup;
    TestSpectrum s(400, 0.5);
    s.AddPeak(100, 2.0);
    s.AddPeak(200, 1.0);
    const double total = 3.0;
    struct Case {
        double perHz;
    } cases[] = {{1.0}, {60.0}, {1.0 / 25.0}};
    for (const Case& c : cases) {
        FamilyRecord r;
        r.frequency = 50.0 * c.perHz;
        r.lines = {{QStringLiteral("x2"), 100.0 * c.perHz}, {QStringLiteral("x9"), 5000.0 * c.perHz}};
        ASSERT_TRUE(ComputeFamilyAmplitude(s.lines.data(), s.Count(), s.df, 1.5f, total, 0.0, r, c.perHz));
        EXPECT_NEAR(r.amplitude, std::sqrt(5.0), 0.01) << c.perHz;
        EXPECT_NEAR(r.share, r.amplitude / total * 100.0, 1e-9);
    }
    // A fundamental outside the spectrum: false, the record untouched.
    FamilyRecord outside;
    outside.frequency = 1000.0;
    outside.amplitude = 7.0;
    EXPECT_FALSE(ComputeFamilyAmplitude(s.lines.data(), s.Count(), s.df, 1.5f, total, 0.0, outside, 1.0));
    EXPECT_EQ(outside.amplitude, 7.0);
}

} // namespace
