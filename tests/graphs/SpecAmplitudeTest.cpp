// The amplitude line of a spectrum: values at positions and over ranges (with unbounded and
// undefined positions), decibels, the y range by detection, speed harmonics, the texts and the
// rewrites of the stored record, on records stored in a real file.
#include "SpecRecordTestSupport.h"

#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecLineMath.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>
#include <limits>

namespace spectest {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// LineValueAt takes the lines, their count, a position, the axis origin and the step. With origin
// 0 and step 1 the position is a fractional index, so each case reads directly as an offset into
// v.
TEST(SpecLineMath, ValueAtFractionsAndOutsidePositions) {
    const float v[] = {1.f, 3.f, 5.f, 7.f};
    struct Case {
        double x;
        double value;
    };
    const Case cases[] = {
        {0.05, 1.1},  // exactly 0.05 interpolates
        {0.95, 2.9},  // exactly 0.95 interpolates
        {0.04, 1.0},  // below: the line
        {0.96, 3.0},  // above: the next line
        {2.5, 6.0},   // between
        {3.0, 7.0},   // the last line
        {3.5, 0.0},   // past the last line: no next line to interpolate with
        {3.96, 0.0},  // snaps to a line that does not exist
        {-0.04, 1.0}, // just before the first line snaps onto it
        {-0.5, 0.0},  // before the first line
        {DBL_MAX, 0.0}, {-DBL_MAX, 0.0}, {HUGE_VAL, 0.0}, {kNaN, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LineValueAt(v, 4, c.x, 0.0, 1.0), c.value, 1e-12) << c.x;
    // A zero step, an undefined origin and an empty array have no line for the position, so each
    // yields 0 instead of an infinity, a NaN or a read past the array.
    EXPECT_EQ(LineValueAt(v, 4, 1.0, 0.0, 0.0), 0.0);
    EXPECT_EQ(LineValueAt(v, 4, 1.0, kNaN, 1.0), 0.0);
    EXPECT_EQ(LineValueAt(v, 0, 0.0, 0.0, 1.0), 0.0);
}

// Bounds and sums are tested together because the range may reach past the lines at either end,
// and the functions that consume it treat such a range differently.
TEST(SpecLineMath, RangeBoundsAndDecibelRms) {
    struct Case {
        double x1, x2;
        bool ok;
        int32_t lo, hi;
    };
    const Case cases[] = {
        {0.06, 2.96, true, 1, 3},   {0.05, 2.5, true, 0, 2},      {2.5, 0.05, true, 0, 2},
        {0.0, DBL_MAX, true, 0, 5}, {-DBL_MAX, 1.0, true, -2, 1}, {kNaN, 1.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t lo = 0, hi = 0;
        ASSERT_EQ(LineRangeBetween(c.x1, c.x2, 0.0, 1.0, 4, lo, hi), c.ok) << c.x1;
        // The bounds are compared for accepted ranges only; an undefined end has to be refused,
        // and what lo and hi then hold is left open.
        if (c.ok) {
            EXPECT_EQ(lo, c.lo) << c.x1;
            EXPECT_EQ(hi, c.hi) << c.x1;
        }
    }
    const float v[] = {3.f, 4.f};
    double maximum = 0;
    // The maximum refuses a range that starts before the first line but cuts off one that ends
    // past the last. The RMS below cuts off both ends and fails only when no line is left, as with
    // 2 to 5 over two lines.
    EXPECT_FALSE(MaximumOfLines(v, 2, -2, 1, maximum));
    EXPECT_TRUE(MaximumOfLines(v, 2, 0, 5, maximum));
    EXPECT_EQ(maximum, 4.0);
    double rms = 0;
    ASSERT_TRUE(RmsOfLines(v, 2, -2, 5, 1.0, false, 1.0, rms));
    EXPECT_DOUBLE_EQ(rms, 5.0);
    EXPECT_FALSE(RmsOfLines(v, 2, 2, 5, 1.0, false, 1.0, rms));
    // Decibels of 1e-6: summed linear and back; a zero reference keeps them as they are.
    const float db[] = {float(20 * std::log10(3.0 / 1e-6)), float(20 * std::log10(4.0 / 1e-6))};
    // The inputs are about 129.54 and 132.04 dB. Taken back to 3 and 4 they sum to 5, which is
    // about 133.98 dB. Summed as plain numbers, as with the zero reference further down, they give
    // about 184.98.
    ASSERT_TRUE(RmsOfLines(db, 2, 0, 1, 1.0, true, 1e-6, rms));
    EXPECT_NEAR(rms, 20 * std::log10(5.0 / 1e-6), 1e-4);
    ASSERT_TRUE(RmsOfLines(db, 2, 0, 1, 1.0, true, 0.0, rms));
    EXPECT_NEAR(rms, std::sqrt(double(db[0]) * db[0] + double(db[1]) * db[1]), 1e-9);
}

class SpecAmplitudeTest : public SpecRecordTest {
protected:
    KeptAmplitudeSettings m_KeptSettings;
    // One cell in mm/s with a record of 16 lines 1..16 at 1.25 Hz, Hanning window.
    CDataCellSpec* RampCell(int type = 0) {
        CDataCellSpec* cell = AddSpec(QStringLiteral("Ramp%1").arg(type));
        SpecShape shape;
        // Window 2 has the noise bandwidth 1.5, the divisor the tests pass to RampRms.
        shape.window = 2;
        m_RecordId = StoreSpectrum(cell, type, At(0), RampLines(16), shape);
        return cell;
    }
    // Expected RMS over the first n ramp lines: the root of the sum of squares divided by the
    // bandwidth. For 16 lines and 1.5 that is sqrt(1496 / 1.5), about 31.58.
    static double RampRms(int n, double bandwidth) {
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += double(i) * i;
        return std::sqrt(sum / bandwidth);
    }
    int32_t m_RecordId = 0;
};

// Repeats the rules of the line arithmetic through the provider, where positions are in Hz and one
// line is 1.25 Hz wide.
TEST_F(SpecAmplitudeTest, ValueQueriesOnARecordWithUnboundedPositions) {
    PlainView();
    auto buffer = MakeSpecBuffer({RampCell()});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->GetWindowNoiseBandwidth(), 1.5);
    // A twentieth of a step is the smallest offset that interpolates; the ramp rises by 1 per
    // line, hence 1.05. The next position lies half a step past the last line, index 15, and
    // yields 0.
    EXPECT_NEAR(line->GetValueAt(0.05 * 1.25), 1.05, 1e-6);
    EXPECT_EQ(line->GetValueAt(15.5 * 1.25), 0.0);
    EXPECT_EQ(line->GetValueAt(DBL_MAX), 0.0);
    EXPECT_EQ(line->GetValueAt(kNaN), 0.0);
    EXPECT_FALSE(line->IsPeakAt(DBL_MAX));
    EXPECT_FALSE(line->IsPeakAt(kNaN));

    double value = 0;
    EXPECT_FALSE(line->GetMaximumBetween(kNaN, 3.0, value));
    // An unbounded lower end fails for the maximum, although the RMS further down accepts the same
    // end and covers all lines.
    EXPECT_FALSE(line->GetMaximumBetween(-DBL_MAX, 3.0, value));
    ASSERT_TRUE(line->GetMaximumBetween(0.0, DBL_MAX, value));
    EXPECT_EQ(value, 16.0);
    ASSERT_TRUE(line->GetRmsBetween(-DBL_MAX, DBL_MAX, value));
    EXPECT_NEAR(value, RampRms(16, 1.5), 1e-9);

    // Markers: points, an RMS band and a maximum band over everything to the right.
    CCursorDynamic marker;
    struct Case {
        int mode;
        double x, width, value;
    };
    const Case cases[] = {
        {1, 2.5, 0, 3.0},    {3, 2.5, 0, 3.0},    {4, 0, DBL_MAX, RampRms(16, 1.5)},
        {5, 0, DBL_MAX, 16}, {5, 2.6, 1.25, 4.0}, {1, kNaN, 0, 0.0},
        {4, kNaN, 1, 0.0},   {7, 2.5, 0, 0.0},    {6, 2.5, 0, 0.0},
    };
    for (const Case& c : cases) {
        marker.SetMode(c.mode);
        marker.SetPosition(c.x, false);
        // The band modes take their width from the sideband spacing; the point modes give the same
        // value without one.
        marker.SetSidebandSpacing(c.width, false);
        EXPECT_NEAR(line->GetMarkerValue(&marker), c.value, 1e-9) << c.mode << " " << c.x;
    }
    EXPECT_EQ(line->GetMarkerValue(nullptr), 0.0);
}

TEST_F(SpecAmplitudeTest, ConvertedAgainAfterAViewChangeOrARewrite) {
    PlainView();
    auto buffer = MakeSpecBuffer({RampCell()});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetValueAt(0.0), 1.0);
    EXPECT_TRUE(line->IsDisplayDataCurrent());
    // The view is changed without telling the line, so the next read has to notice it by itself.
    // Detection 3 scales by 2 * sqrt(2), which turns the first line from 1 into 2.83.
    View().ViewDetectTp = 3;
    EXPECT_NEAR(line->GetValueAt(0.0), 2.8284271247461903, 1e-6);
    EXPECT_TRUE(line->IsDisplayDataCurrent());
    View().ViewDetectTp = 1;
    // A rewrite of the stored lines is shown on the next read, and converted only once.
    std::vector<float> doubled;
    for (int i = 1; i <= 16; ++i)
        doubled.push_back(2.f * float(i));
    // The step stays 1.25 and only the amplitudes change, so a first line of 2 can come only from
    // the rewritten record and not from values converted earlier.
    ASSERT_TRUE(line->ReplaceLines(doubled, 1.25));
    EXPECT_EQ(line->GetValueAt(0.0), 2.0);
    EXPECT_TRUE(line->IsDisplayDataCurrent());
}

// The return value and the clearing are separate: view type 3 succeeds and empties the series, 5
// fails and leaves it, and 1 succeeds yet leaves the points in place.
TEST_F(SpecAmplitudeTest, TrendSeriesClearedByTheViewType) {
    PlainView();
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(2.5, false);
    CDataCellSpec* cell = RampCell();
    StoreSeries(cell, 0, 3);
    struct Case {
        int viewType;
        bool result, cleared;
    };
    const Case cases[] = {{3, true, true}, {5, false, false}, {1, true, false}};
    for (const Case& c : cases) {
        View().ViewType = c.viewType;
        // Each view type gets a new buffer, since the first case empties the series of its own.
        auto buffer = MakeSpecBuffer({cell}, 0, &cursor);
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(buffer->GetNTrendData()->Rebuild());
        std::vector<INTrendProvider*> series;
        ASSERT_TRUE(buffer->GetNTrendData()->CollectAmplitudeProviders(series));
        ASSERT_FALSE(series.empty());
        // The series must hold points before the call, otherwise an empty one afterwards would
        // prove nothing.
        ASSERT_GT(series.front()->GetPointCount(), 0) << c.viewType;
        EXPECT_EQ(line->ClearBufferTrendSeries(buffer.get()), c.result) << c.viewType;
        // Starting at -1 keeps a count that was not written from being taken for a cleared series.
        int count = -1;
        series.front()->LendPoints(count);
        EXPECT_EQ(count == 0, c.cleared) << c.viewType;
    }
    // The temporary buffer lives until the end of the full expression, so the line taken from it
    // is still valid during the call.
    EXPECT_FALSE(Amplitude(*MakeSpecBuffer({cell}))->ClearBufferTrendSeries(nullptr));
}

TEST_F(SpecAmplitudeTest, DecibelRmsConvertsBackToDecibels) {
    PlainView(1, 3);
    auto buffer = MakeSpecBuffer({RampCell()});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    std::vector<float> v;
    ASSERT_TRUE(line->GetValues(v));
    ASSERT_EQ(v.size(), 16u);
    EXPECT_NEAR(v[0], 120.0, 1e-4); // 1 mm/s against 1e-6 mm/s
    double rms = 0;
    // The 16 values are summed as amplitudes and the result is turned back: 31.58 mm/s is about
    // 149.99 dB. Summing the decibel numbers themselves would give more than 440.
    ASSERT_TRUE(line->GetRmsBetween(0.0, DBL_MAX, rms));
    EXPECT_NEAR(rms, 20 * std::log10(RampRms(16, 1.5) / 1e-6), 1e-3);
}

TEST_F(SpecAmplitudeTest, YRangeByDetectionAndDecibels) {
    CDataCellSpec* cell = RampCell();
    const double db = 20 * std::log10(1e6); // of 1 mm/s
    struct Case {
        int yAxis, detection;
        double factor;    // of the stored range before the first load
        double low, high; // of the converted data
    };
    // A factor of 0 marks the decibel rows, whose range must come from the converted data from the
    // start. There, detection 3 adds 20 * log10(2.83), about 9.03 dB, so the range runs from
    // 129.03 to about 153.11.
    const Case cases[] = {
        {1, 1, 1.0, 1.0, 16.0},
        {1, 2, 1.4142135623730951, 1.4142135623730951, 16 * 1.4142135623730951},
        {1, 3, 2.8284271247461903, 2.8284271247461903, 16 * 2.8284271247461903},
        // Decibels: the converted data at once, no detection factor on a stored range.
        {3, 3, 0.0, db + 20 * std::log10(2.8284271247461903), db + 20 * std::log10(16 * 2.8284271247461903)},
        {3, 1, 0.0, db, db + 20 * std::log10(16.0)},
    };
    for (const Case& c : cases) {
        PlainView(1, c.yAxis, c.detection);
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        ASSERT_NE(line, nullptr);
        CScale scale;
        // This call has to come before GetValues, which converts the data. Until then a linear
        // axis gets the stored minimum and maximum times the detection factor, and afterwards the
        // range is that of the converted lines.
        ASSERT_TRUE(line->GetYRange(scale));
        const double low = c.factor ? line->GetRecord()->GetMin1() * c.factor : c.low;
        const double high = c.factor ? line->GetRecord()->GetMax1() * c.factor : c.high;
        EXPECT_NEAR(scale.GetFrom(), low, 1e-4) << c.yAxis << " " << c.detection;
        EXPECT_NEAR(scale.GetMax(), high, 1e-4) << c.yAxis << " " << c.detection;
        // Once converted the range is the converted data's.
        std::vector<float> v;
        ASSERT_TRUE(line->GetValues(v));
        ASSERT_TRUE(line->GetYRange(scale));
        EXPECT_NEAR(scale.GetFrom(), c.low, 1e-4) << c.yAxis << " " << c.detection;
        EXPECT_NEAR(scale.GetMax(), c.high, 1e-4) << c.yAxis << " " << c.detection;
    }
}

// The cursor's mode decides how far the sum reaches: mode 2 takes the harmonics of its position,
// mode 1 the line at the position alone.
TEST_F(SpecAmplitudeTest, SpeedHarmonicsAndTheAutoCount) {
    PlainView();
    CDataCellSpec* cell = AddSpec(QStringLiteral("Harm"));
    SpecShape shape;
    shape.window = 2;
    // Peaks of 9 with shoulders of 4.5 at 10, 20 and 30 Hz on a floor of 1.
    StoreSpectrum(cell, 0, At(0), PeakLines(80, {{8, 9.f}, {16, 9.f}, {24, 9.f}}), shape);
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    // Each peak counts two lines to either side, so the outermost two are floor: 123.5 in all. The
    // whole spectrum sums to 435.5, and taking off three peaks leaves 65, which is the 71 floor
    // lines less the six already counted within the peaks.
    const double peak = 1 + 20.25 + 81 + 20.25 + 1; // half width 2
    const double all = 3 * (81 + 2 * 20.25) + 71;   // 71 lines of the floor
    CCursorDynamic sum;
    sum.SetMode(2);
    sum.SetPosition(10.0, false);
    CCursorDynamic single;
    single.SetMode(1);
    single.SetPosition(10.0, false);

    // More harmonics are allowed than there are peaks. The higher orders fall on the floor and add
    // nothing, so the total stays at three peaks, sqrt(370.5 / 1.5) or about 15.72.
    g_UserGlobalSettings.HarmonicCount = 8;
    EXPECT_NEAR(line->GetHarmonicValue(&sum), std::sqrt(peak / 1.5), 1e-6);
    EXPECT_NEAR(line->GetHarmonicsTotal(&sum), std::sqrt(3 * peak / 1.5), 1e-6);
    EXPECT_NEAR(line->GetHigherHarmonicsTotal(&sum), std::sqrt(2 * peak / 1.5), 1e-6);
    EXPECT_NEAR(line->GetNonHarmonicResidue(&sum), std::sqrt((all - 3 * peak) / 1.5), 1e-6);
    EXPECT_NEAR(line->GetHarmonicsTotal(&single), std::sqrt(peak / 1.5), 1e-6);
    // No peak on the floor.
    single.SetPosition(40.0, false);
    EXPECT_EQ(line->GetHarmonicValue(&single), 0.0);
    g_UserGlobalSettings.HarmonicCount = -1; // Auto
    // The same cursor gave 15.72 with a count of 8; with -1 the total is 0.
    EXPECT_EQ(line->GetHarmonicsTotal(&sum), 0.0);
}

TEST_F(SpecAmplitudeTest, AxisAndInfoTexts) {
    CDataCellSpec* cell = RampCell();
    const QString mms = UnitToText(k220::UnitMmPerS);
    struct Case {
        int yAxis, detection, viewType;
        QString axis;
    };
    // Detections 1 to 3 each add their own suffix and 4 adds none. Decibels name the reference in
    // place of the detection. View type 7 replaces the amplitude text altogether.
    const Case cases[] = {
        {1, 1, 1, mms + QStringLiteral(" (RMS)")},
        {1, 2, 1, mms + QStringLiteral(" (0-P)")},
        {1, 3, 1, mms + QStringLiteral(" (P-P)")},
        {1, 4, 1, mms},
        // The reference is no 0.0 of the fixed form.
        {3, 1, 1, QStringLiteral("dB/1e-06") + mms},
        {1, 1, 7, QStringLiteral("[Date/Time]")},
    };
    for (const Case& c : cases) {
        PlainView(1, c.yAxis, c.detection);
        View().ViewType = c.viewType;
        View().WaterfallAxeZ = 1;
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        ASSERT_NE(line, nullptr);
        std::vector<float> v;
        ASSERT_TRUE(line->GetValues(v));
        EXPECT_EQ(line->GetYAxisText(), c.axis) << c.yAxis << " " << c.detection;
    }

    PlainView();
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetAmplitudeUnitText(), mms + QStringLiteral(" (RMS)"));
    // The qualified call bypasses the override and gives the base class's text, which the
    // amplitude line puts after its own totals.
    const QString base = line->CProvideSpecLine::GetInfoText();
    const QString total = QStringLiteral("TOT ") + FormatValueText(RampRms(16, 1.5), 4) + QLatin1Char(' ') +
                          mms + QStringLiteral(" (RMS)");
    EXPECT_EQ(line->GetInfoText(), total + QStringLiteral("; ") + base);
    CScale full;
    // A zoom equal to the full range counts as no zoom, so the text gets no ZOOM part.
    ASSERT_TRUE(line->GetXRange(full));
    EXPECT_EQ(line->GetInfoText(&full), total + QStringLiteral("; ") + base);
    // Zoomed onto the first two lines.
    const CScale zoom(0.0, 1.25);
    EXPECT_EQ(line->GetInfoText(&zoom), QStringLiteral("ZOOM TOT ") + FormatValueText(RampRms(2, 1.5), 4) +
                                            QLatin1Char(' ') + mms + QStringLiteral(" (RMS); ") + total +
                                            QStringLiteral("; ") + base);

    CDataCellCepstrum* cepstrum = AddCepstrum();
    StoreSpectrum(cepstrum, 0, At(0), RampLines(8));
    auto cepstrumBuffer = MakeSpecBuffer({cepstrum});
    CProviderSpecAmplitude* cepstrumLine = Amplitude(*cepstrumBuffer);
    ASSERT_NE(cepstrumLine, nullptr);
    EXPECT_EQ(cepstrumLine->GetYAxisText(), QStringLiteral("dB"));
    EXPECT_EQ(cepstrumLine->GetInfoText(), QString());
}

TEST_F(SpecAmplitudeTest, ReplacedAndSmoothedLinesReadBack) {
    PlainView();
    CDataCellSpec* cell = AddSpec(QStringLiteral("Rewrite"));
    SpecLines spiked = RampLines(8);
    // The spike takes the place of the 4, so the lines are 1, 2, 3, 50, 5, 6, 7, 8.
    spiked.a[3] = 50.f;
    const int32_t smoothId = StoreSpectrum(cell, 0, At(0), spiked);
    const int32_t replaceId = StoreSpectrum(cell, 0, At(60), RampLines(8));
    // The id is kept because the records are looked up by it after the file has been reopened.
    const int32_t cellId = cell->GetId();
    {
        // The inner block ends the buffer, and with it the lines pointing into it, before the file
        // is reopened.
        auto buffer = MakeSpecBuffer({cell});
        CSpecRecVector* vector = buffer->GetActiveVector();
        ASSERT_NE(vector, nullptr);
        CProviderSpecAmplitude* smooth = nullptr;
        CProviderSpecAmplitude* replace = nullptr;
        // Both lines are matched by record id, so the test does not depend on the order in which
        // the buffer holds them.
        for (int64_t i = 0; i < 2; ++i) {
            CProviderSpecAmplitude* line = Amplitude(*buffer, i);
            ASSERT_NE(line, nullptr);
            (line->GetRecord()->GetId() == smoothId ? smooth : replace) = line;
        }
        ASSERT_TRUE(smooth && replace);

        std::vector<DynSample> items;
        DynRecordHeader info{};
        // The last argument is the half width of the median window: 0 is refused and 1 takes three
        // lines.
        EXPECT_FALSE(smooth->GetSmoothedLines(items, info, 0));
        ASSERT_TRUE(smooth->GetSmoothedLines(items, info, 1));
        // Medians of three: the ends have no full window.
        const float expected[] = {0, 2, 3, 5, 6, 6, 7, 0};
        ASSERT_EQ(items.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(float(items[i].value), expected[i]) << i;
        EXPECT_EQ(info.Min1, 0.f);
        EXPECT_EQ(info.Max1, 7.f);
        EXPECT_EQ(info.ItemCount, 8);
        EXPECT_FALSE(smooth->GetSmoothedLines(items, info, 1)); // the output must be empty

        // Three lines at 2.5 Hz replace eight, so the count and the step in the stored header must
        // change along with the values.
        ASSERT_TRUE(replace->ReplaceLines({5.f, 1.f, 9.f}, 2.5));
    }
    Reopen();
    DynRecordHeader header{};
    const std::vector<DynSample> items = StoredItems(cellId, replaceId, &header);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].value, 5.f);
    EXPECT_EQ(float(items[2].value), 9.f);
    for (const DynSample& item : items)
        EXPECT_EQ(item.flag, 0);
    EXPECT_EQ(int32_t(header.ItemCount), 3);
    EXPECT_EQ(double(header.DataStep), 2.5);
    // The other record is untouched.
    EXPECT_EQ(float(StoredItems(cellId, smoothId)[3].value), 50.f);
}

TEST_F(SpecAmplitudeTest, BandMarkerByOverlayNameAndBandLabels) {
    PlainView();
    View().BandViewType = 2;
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g-1"), QStringLiteral("Low"), 2.5, 10.0));
    CDataCellSpec* cell = AddSpec(QStringLiteral("Banded"), k220::UnitMmPerS, std::move(bands));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    const double band = line->GetBandValueByGuid(QStringLiteral("g-1"));
    // Rules out DBL_MAX first, so that the marker comparison below cannot succeed on two equal
    // failure values.
    ASSERT_NE(band, DBL_MAX);
    CCursorDynamic marker;
    marker.SetMode(6);
    // Position 0 lies outside the band, which runs from 2.5 to 10 Hz, so the value can be found by
    // the name alone. An unknown name yields 0.
    marker.SetLabelAndPosition(0.0, QStringLiteral("Low"), false);
    EXPECT_EQ(line->GetMarkerValue(&marker), band);
    marker.SetLabelAndPosition(0.0, QStringLiteral("None"), false);
    EXPECT_EQ(line->GetMarkerValue(&marker), 0.0);

    const auto labels = line->GetBandLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].first, 2.5);
    EXPECT_EQ(labels[0].second, QStringLiteral("Low"));
    double position = 0, value = 0;
    ASSERT_TRUE(line->GetBandLabel(QStringLiteral("Low"), position, value));
    EXPECT_EQ(position, 2.5);
    EXPECT_NEAR(value, 3.0, 1e-9);
    EXPECT_FALSE(line->GetBandLabel(QStringLiteral("None"), position, value));
}

} // namespace
} // namespace spectest
