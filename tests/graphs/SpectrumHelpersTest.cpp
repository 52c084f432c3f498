// The helpers of the spectrum reduction: cutting with octave bands, coarsening, the three
// change checks with their reason codes, and the window factor, each on spectra built here.
#include "graphs/data/SpectrumHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Builds small spectra in memory and runs the reduction helpers on them, with expected values that
// follow from sums of squared lines. Cutting a spectrum at 1600 Hz also gives octave bands for the
// part above, and those bands are what the octave check compares. The three change checks take a
// reference and a current spectrum and fill a ReductionResult, whose reason code ends in A when
// the reference had the content too and in C when it is new. Header and lines have to agree, since
// the helpers get the lines as a bare pointer and the count from the header.
struct Spectrum {
    DynRecordHeader hdr;
    std::vector<DynSample> lines;
    // Only the count, step and window are set in the header here. Min1 and Max1 are not worked out
    // from the lines, so a test that checks them relies on the helper having written them.
    Spectrum(int count, double step, float fill = 0.f, int window = 0) {
        hdr.ItemCount = count;
        hdr.DataStep = step;
        hdr.FFTWindow = window;
        lines.assign(size_t(count), DynSample{fill, 0});
    }
    // Returns the spectrum so that calls can be chained. The index is not checked and must be
    // below the count given to the constructor.
    Spectrum& At(int line, float value) {
        lines[size_t(line)].value = value;
        return *this;
    }
};

TEST(SpectrumHelpers, WindowNoiseBandwidthByType) {
    // The sum of squared lines is divided by this factor before the root is taken, so a type with
    // factor 1.0 leaves the energy as it is.
    const std::pair<int, double> cases[] = {{2, 1.5}, {5, 3.7693699432470793}, {0, 1.0}, {1, 1.0}, {3, 1.0}};
    for (const auto& [type, factor] : cases)
        EXPECT_DOUBLE_EQ(GetWindowNoiseBandwidth(type), factor) << type;
}

TEST(SpectrumHelpers, CutSpectrumAtCountsLinesAndMeasuresFourBands) {
    struct Case {
        int length;
        double step;
        int window;
        int count;
        std::vector<double> bandValues; // empty: no bands
    };
    const Case cases[] = {
        // 6400 Hz at 2 Hz: 801 lines kept; bands 801-1600, 1601-3200, 3201-6400 (none there), 6401-12800.
        {3201, 2.0, 0, 801, {std::sqrt(800.0), 40.0, 0.0, 0.0}},
        {3201, 2.0, 2, 801, {std::sqrt(800.0 / 1.5), std::sqrt(1600.0 / 1.5), 0.0, 0.0}},
        // Exactly 1600 Hz: nothing cut, no bands.
        {801, 2.0, 0, 801, {}},
        // 1600 / 640 = 2.5 rounds away from zero: 3 + 1 lines.
        {10, 640.0, 0, 4, {0, 0, 0, 0}},
        // 1600 / 3 = 533.3: 534 lines.
        {1000, 3.0, 0, 534, {std::sqrt(466.0), 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Spectrum s(c.length, c.step, 1.0f, c.window);
        s.At(5, 3.0f).At(7, 0.5f);
        std::vector<DynSample> cut;
        DynRecordHeader cutHdr;
        std::vector<OctaveBand> bands;
        ASSERT_TRUE(CutSpectrumAt(s.lines.data(), s.hdr, cut, cutHdr, 1600, bands));
        EXPECT_EQ(cutHdr.ItemCount, c.count) << c.length << " at " << c.step;
        EXPECT_EQ(int(cut.size()), c.count);
        // The extremes are those of the kept lines alone. With 4 lines kept, neither mark is among
        // them and both extremes are 1.
        EXPECT_FLOAT_EQ(cutHdr.Max1, c.count > 5 ? 3.0f : 1.0f);
        EXPECT_FLOAT_EQ(cutHdr.Min1, c.count > 7 ? 0.5f : 1.0f);
        // This case has its own checks and then leaves the loop body, so the zeros in its row only
        // stand for four bands and are never compared.
        if (c.length == 10) {
            // Bands above a 640 Hz step: upper lines 5, 10, 20, 40, each after the one before.
            ASSERT_EQ(bands.size(), 4u);
            EXPECT_EQ(bands[0].lower, 4);
            EXPECT_EQ(bands[0].upper, 5);
            EXPECT_FLOAT_EQ(bands[0].value, std::sqrt(10.0f)); // 1 and 3
            EXPECT_EQ(bands[1].lower, 6);
            EXPECT_EQ(bands[1].upper, 10);
            EXPECT_FLOAT_EQ(bands[1].value, std::sqrt(3.25f)); // lines 6 to 9 exist, 7 is 0.5
            continue;
        }
        ASSERT_EQ(bands.size(), c.bandValues.size());
        for (size_t k = 0; k < bands.size(); ++k)
            EXPECT_NEAR(bands[k].value, c.bandValues[k], 1e-3) << k;
        if (c.length == 3201) {
            EXPECT_EQ(bands[0].lower, 801);
            EXPECT_EQ(bands[0].upper, 1600);
            EXPECT_EQ(bands[3].lower, 6401);
            EXPECT_EQ(bands[3].upper, 12800);
        }
    }
}

TEST(SpectrumHelpers, ReduceSpectrumLinesKeepsTheEnergyOfEachNewLine) {
    struct Case {
        int length;
        double step;
        int window;
        std::vector<double> expected; // empty: unchanged
    };
    // The shorter spectrum after the longer ones with the same steps: the new lines of the
    // first must not be taken for it.
    const Case cases[] = {
        {9, 1.0, 0, {std::sqrt(2.0), 2.0, std::sqrt(3.0)}},
        {9, 1.0, 2, {std::sqrt(2.0 / 1.5), std::sqrt(4.0 / 1.5), std::sqrt(3.0 / 1.5)}},
        {5, 1.0, 0, {std::sqrt(2.0), std::sqrt(3.0)}},
        {9, 4.0, 0, {}},
        {9, 5.0, 2, {}},
    };
    for (const Case& c : cases) {
        Spectrum s(c.length, c.step, 1.0f, c.window);
        // The reduction overwrites lines and header in place, so the old header is copied first
        // for the unchanged cases.
        const DynRecordHeader before = s.hdr;
        ASSERT_TRUE(ReduceSpectrumLines(s.lines, s.hdr, 4.0));
        if (c.expected.empty()) {
            EXPECT_EQ(s.hdr.ItemCount, c.length);
            EXPECT_EQ(double(s.hdr.DataStep), double(before.DataStep));
            EXPECT_EQ(s.hdr.FFTWindow, before.FFTWindow);
            continue;
        }
        const size_t n = c.expected.size();
        ASSERT_EQ(s.hdr.ItemCount, int(n));
        ASSERT_EQ(s.lines.size(), n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(s.lines[i].value, c.expected[i], 1e-5) << c.length << " " << i;
        EXPECT_EQ(double(s.hdr.DataStep), 4.0);
        // The window factor has already been divided out of the new lines. Type 1 has factor 1.0,
        // so a later overall value does not divide by it a second time.
        EXPECT_EQ(s.hdr.FFTWindow, 1);
        // Min1 is set to 0 and not to the smallest new line, which is above 1 in each reduced
        // case.
        EXPECT_EQ(s.hdr.Min1, 0.f);
        EXPECT_NEAR(s.hdr.Max1, *std::max_element(c.expected.begin(), c.expected.end()), 1e-5);
    }
}

TEST(SpectrumHelpers, SpectrumOverallNeedsLines) {
    // Four lines of 2 have the energy 16; over the factor 1.5 of window type 2 the root is about
    // 3.27.
    Spectrum s(4, 1.0, 2.0f, 2);
    float overall = -7;
    ASSERT_TRUE(SpectrumOverall(s.lines.data(), s.hdr, overall));
    EXPECT_NEAR(overall, std::sqrt(16.0 / 1.5), 1e-5);
    Spectrum empty(0, 1.0);
    overall = -7;
    EXPECT_FALSE(SpectrumOverall(empty.lines.data(), empty.hdr, overall));
    EXPECT_EQ(overall, -7);
}

// The overall value the cut gives from its band sums is the one of all the lines, whether the
// bands reach the end, stop short of it, or a band is left out for a step too coarse for it.
TEST(SpectrumHelpers, TheCutsOverallIsTheOverallOfAllTheLines) {
    // The 500 lines end at 998 Hz, below the cut. At 700 Hz the last line lies at 27300 Hz, above
    // the 25600 Hz where the fourth band ends, and must still count in the overall value.
    const struct {
        int length;
        double step;
    } cases[] = {{3201, 2.0}, {801, 2.0}, {500, 2.0}, {20000, 1.0}, {1601, 1.0}, {40, 700.0}, {7, 2000.0}, {1, 2.0}};
    for (const auto& c : cases) {
        Spectrum s(c.length, c.step, 0.f, 2);
        // The pattern steps through 13 different values from 0.01 to 4.45, so no line is zero and
        // the energy is spread unevenly.
        for (int j = 0; j < c.length; ++j)
            s.At(j, 0.01f + 0.37f * float((j * 7) % 13));
        float expected = -1, overall = -1;
        ASSERT_TRUE(SpectrumOverall(s.lines.data(), s.hdr, expected));
        std::vector<DynSample> cut;
        DynRecordHeader cutHdr;
        std::vector<OctaveBand> bands;
        ASSERT_TRUE(CutSpectrumAt(s.lines.data(), s.hdr, cut, cutHdr, 1600.0, bands, &overall));
        EXPECT_FLOAT_EQ(overall, expected) << c.length << " lines at " << c.step;
    }
    Spectrum empty(0, 2.0);
    std::vector<DynSample> cut;
    DynRecordHeader cutHdr;
    std::vector<OctaveBand> bands;
    float overall = -7;
    // Unlike SpectrumOverall, the cut succeeds on a spectrum without lines. It then leaves the
    // overall value untouched, so a caller has to set it beforehand.
    ASSERT_TRUE(CutSpectrumAt(empty.lines.data(), empty.hdr, cut, cutHdr, 1600.0, bands, &overall));
    EXPECT_EQ(overall, -7);
}

TEST(SpectrumHelpers, FindLowBandChangeReasons) {
    struct Case {
        const char* what;
        int refLine;
        float refValue;
        int curLine;
        float curValue;
        bool curBig;
        int curLength;
        const char* reason; // null: no finding
    };
    const Case cases[] = {
        {"peak in both", 5, 1.5f, 5, 3.0f, false, 20, "LA"},
        {"new peak", 5, 0.0f, 5, 2.0f, false, 20, "LC"},
        {"change too small", 5, 1.5f, 5, 1.7f, false, 20, nullptr},
        {"above 10 Hz", 12, 1.0f, 12, 3.0f, false, 20, nullptr},
        {"below its own doubled threshold", 5, 0.0f, 5, 1.5f, true, 20, nullptr},
        {"not big", 5, 0.0f, 5, 1.5f, false, 20, "LC"},
        {"lines 0 to 2 are not looked at", 2, 0.0f, 2, 5.0f, false, 20, nullptr},
        {"other length", 5, 1.0f, 5, 2.0f, false, 21, nullptr},
    };
    // The spectra are zero apart from one line each, so that line alone decides the result. Two
    // rows differ only in curBig: the same new peak of 1.5 is a finding without it and none with
    // it.
    for (const Case& c : cases) {
        Spectrum ref(20, 1.0);
        ref.At(c.refLine, c.refValue);
        Spectrum cur(c.curLength, 1.0);
        cur.At(c.curLine, c.curValue);
        ReductionResult r;
        const bool found = FindLowBandChange(ref.lines.data(), ref.hdr, cur.lines.data(), cur.hdr, 10.0, 0.5,
                                             0.5, 1.0, c.curBig, r, false);
        EXPECT_EQ(found, c.reason != nullptr) << c.what;
        // Without a finding only the kept flag is checked; the other fields of the result are read
        // only after a success.
        if (!c.reason) {
            EXPECT_FALSE(r.kept) << c.what;
            continue;
        }
        EXPECT_EQ(r.reason, QString::fromLatin1(c.reason)) << c.what;
        EXPECT_EQ(r.line, c.curLine);
        EXPECT_FLOAT_EQ(r.frequency, float(c.curLine));
        EXPECT_FLOAT_EQ(r.currentAmplitude, c.curValue);
        EXPECT_FLOAT_EQ(r.referenceAmplitude, c.refValue);
    }
}

// A peak in the coarse spectrum counts only if the finer cut spectrum has content around the same
// frequency. If the current peak lacks this there is no finding; if only the reference's peak
// lacks it, the peak counts as new and the code is SMC.
TEST(SpectrumHelpers, FindSpectrumPeakChangeReasonsAndFailures) {
    // Peak-check spectra at 4 Hz over cut spectra at 1 Hz: peak-check line 5 (20 Hz) is confirmed
    // by cut lines 18 to 21.
    struct Case {
        const char* what;
        float refPeak;
        int refCutLine;
        float curPeak;
        int curCutLine;
        const char* reason;
    };
    const Case cases[] = {
        {"confirmed in both", 1.0f, 19, 3.0f, 21, "SMA"},
        {"the reference's peak not confirmed", 1.0f, 22, 3.0f, 18, "SMC"},
        {"the current peak not confirmed", 1.0f, 19, 3.0f, 22, nullptr},
    };
    for (const Case& c : cases) {
        // Both grids end at 44 Hz: 11 x 4 Hz for the peak-check spectra and 44 x 1 Hz for the cut
        // ones.
        Spectrum refPk(12, 4.0), curPk(12, 4.0), refCut(45, 1.0), curCut(45, 1.0);
        refPk.At(5, c.refPeak);
        curPk.At(5, c.curPeak);
        refCut.At(c.refCutLine, 2.0f);
        curCut.At(c.curCutLine, 2.0f);
        ReductionResult r;
        QString error;
        const bool found = FindSpectrumPeakChange(
            refPk.lines.data(), refPk.hdr, curPk.lines.data(), curPk.hdr, refCut.lines.data(), refCut.hdr,
            curCut.lines.data(), curCut.hdr, 0.5, 0.5, 0.5, 4.0, false, r, false, error);
        // A return of false has two meanings. With an empty error nothing changed; with a text in
        // it the spectra could not be compared.
        EXPECT_TRUE(error.isEmpty()) << c.what;
        EXPECT_EQ(found, c.reason != nullptr) << c.what;
        if (c.reason) {
            EXPECT_EQ(r.reason, QString::fromLatin1(c.reason)) << c.what;
            EXPECT_EQ(r.line, 5);
            EXPECT_FLOAT_EQ(r.frequency, 20.0f);
            EXPECT_FLOAT_EQ(r.currentAmplitude, c.curPeak);
            // The reference's amplitude is reported even when its peak was not confirmed: the SMC
            // case still gives 1.0.
            EXPECT_FLOAT_EQ(r.referenceAmplitude, c.refPeak);
        }
    }
    Spectrum a(12, 4.0), b(13, 4.0), cut(45, 1.0);
    ReductionResult r;
    QString error;
    EXPECT_FALSE(FindSpectrumPeakChange(a.lines.data(), a.hdr, b.lines.data(), b.hdr, cut.lines.data(),
                                        cut.hdr, cut.lines.data(), cut.hdr, 0, 0, 0, 4.0, false, r, false,
                                        error));
    EXPECT_EQ(error, QStringLiteral("Length conflict"));
    // Cleared so that the next text can only come from the call with the null pointer.
    error.clear();
    EXPECT_FALSE(FindSpectrumPeakChange(nullptr, a.hdr, a.lines.data(), a.hdr, cut.lines.data(), cut.hdr,
                                        cut.lines.data(), cut.hdr, 0, 0, 0, 4.0, false, r, false, error));
    EXPECT_EQ(error, QStringLiteral("NULL reference"));
}

TEST(SpectrumHelpers, FindOctaveBandChangeReasons) {
    // 6400 Hz at 2 Hz; band 1 is lines 1601 to 3200.
    auto bandsOf = [](Spectrum& s) {
        std::vector<DynSample> cut;
        DynRecordHeader cutHdr;
        std::vector<OctaveBand> bands;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
        // compile in a lambda that returns the bands.
        EXPECT_TRUE(CutSpectrumAt(s.lines.data(), s.hdr, cut, cutHdr, 1600, bands));
        return bands;
    };
    struct Case {
        const char* what;
        float refLine;
        float curLine;
        const char* reason;
    };
    const Case cases[] = {
        {"content in both", 2.0f, 8.0f, "OA"},
        {"new content", 0.2f, 8.0f, "OC"},
        {"no current content", 2.0f, 0.2f, nullptr},
        {"too small a change", 2.0f, 2.1f, nullptr},
    };
    for (const Case& c : cases) {
        Spectrum ref(3201, 2.0), cur(3201, 2.0);
        ref.At(2000, c.refLine);
        cur.At(2000, c.curLine);
        ReductionResult r;
        const bool found = FindOctaveBandChange(bandsOf(ref), bandsOf(cur), 0.5, 0.5, 1.0, ref.lines.data(),
                                                ref.hdr, cur.lines.data(), cur.hdr, r, false, false);
        EXPECT_EQ(found, c.reason != nullptr) << c.what;
        if (c.reason) {
            EXPECT_EQ(r.reason, QString::fromLatin1(c.reason)) << c.what;
            EXPECT_EQ(r.line, 1);
            // For this check both line and frequency hold the index of the band, not a spectrum
            // line or a value in Hz.
            EXPECT_FLOAT_EQ(r.frequency, 1.0f);
            EXPECT_FLOAT_EQ(r.currentAmplitude, c.curLine);
            EXPECT_FLOAT_EQ(r.referenceAmplitude, c.refLine);
        }
    }
    // 801 lines at 2 Hz end exactly at the 1600 Hz cut, so there are no bands. Two empty band
    // lists must give no finding, even with all thresholds at 0.
    Spectrum small(801, 2.0, 5.0f);
    ReductionResult r;
    EXPECT_TRUE(bandsOf(small).empty());
    EXPECT_FALSE(FindOctaveBandChange({}, {}, 0, 0, 0, small.lines.data(), small.hdr, small.lines.data(),
                                      small.hdr, r, false, false));
}

} // namespace
