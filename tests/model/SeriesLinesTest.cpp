// The series helpers over spectrum lines and over the stored records and values of real cells:
// decimation, resampling, truncation with band levels, peak bridging and widths, quantile
// filters, spectra of time records, band-value trends, statistical limits and the checks of
// reduced spectra.
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/SeriesHelpers.h"
#include "settings/UserGlobalSettings.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSeriesLinesBaseMs = 757382400000.0; // 2024-01-01

std::vector<DynSample> Lines(const std::vector<float>& values) {
    std::vector<DynSample> lines;
    for (float v : values)
        lines.push_back({v, 0});
    return lines;
}

std::vector<float> Values(const std::vector<DynSample>& lines) {
    std::vector<float> values;
    for (const DynSample& s : lines)
        values.push_back(testsupport::Unpacked(s.value));
    return values;
}

DynRecordHeader Info(int count, double step, int window = 1) {
    DynRecordHeader h{};
    h.Time = MsToFileTime(kSeriesLinesBaseMs);
    h.ItemCount = count;
    h.DataStep = step;
    h.FFTWindow = window;
    h.Speed = 24.5;
    return h;
}

// --- lines in memory ---

TEST(SeriesLines, OverallRmsAndTheMedianAroundALine) {
    const std::vector<DynSample> lines = Lines({3, 4, 0, 12});
    float rms = 0;
    ASSERT_TRUE(OverallRms(lines.data(), Info(4, 1), rms));
    EXPECT_FLOAT_EQ(rms, 13.0f);
    ASSERT_TRUE(OverallRms(lines.data(), Info(4, 1, 2), rms)); // Hanning: noise bandwidth 1.5
    EXPECT_FLOAT_EQ(rms, float(std::sqrt(169 / 1.5)));
    EXPECT_FALSE(OverallRms(nullptr, Info(4, 1), rms));
    EXPECT_FALSE(OverallRms(lines.data(), Info(0, 1), rms));

    std::vector<float> work(3);
    float median = -1;
    ASSERT_TRUE(MedianAroundLine(lines.data(), 4, 2, 1, work, median));
    EXPECT_FLOAT_EQ(median, 4);                                          // of 4, 0, 12
    EXPECT_FALSE(MedianAroundLine(lines.data(), 4, 0, 1, work, median)); // beyond the start
    EXPECT_FALSE(MedianAroundLine(lines.data(), 4, 3, 1, work, median)); // beyond the end
    std::vector<float> wrong(4);
    EXPECT_FALSE(MedianAroundLine(lines.data(), 4, 2, 1, wrong, median));
}

TEST(SeriesLines, ResamplingToAFinerSpacingChangesNothingAndACoarserOneKeepsThePower) {
    std::vector<DynSample> lines = Lines({1, 2, 3, 4, 5, 6, 7, 8, 9});
    DynRecordHeader info = Info(9, 1.0, 2);
    ASSERT_TRUE(ResampleToSpacing(lines, info, 1.0));
    ASSERT_TRUE(ResampleToSpacing(lines, info, 0.5));
    EXPECT_EQ(Values(lines), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(info.FFTWindow, 2);

    // Spacing 2: line i covers [2i - 1, 2i + 1), lines 2i - 1 and 2i; the Hanning bandwidth 1.5
    // divides the power, and the window becomes 1.
    ASSERT_TRUE(ResampleToSpacing(lines, info, 2.0));
    ASSERT_EQ(info.ItemCount, 5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(info.FFTWindow, 1);
    EXPECT_DOUBLE_EQ(info.DataStep, 2.0);
    const float expected[] = {float(std::sqrt(1 / 1.5)), float(std::sqrt((4 + 9) / 1.5)),
                              float(std::sqrt((16 + 25) / 1.5)), float(std::sqrt((36 + 49) / 1.5)),
                              float(std::sqrt((64 + 81) / 1.5))};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(testsupport::Unpacked(lines[size_t(i)].value), expected[i]) << i;
    EXPECT_FLOAT_EQ(info.Max1, expected[4]);
    EXPECT_EQ(info.Min1, 0);
}

TEST(SeriesLines, TruncationKeepsTheLinesUpToTheCutAndLevelsTheBandsBeyond) {
    // 1601 lines at 2 Hz reach 3200 Hz; the cut at 1600 Hz keeps lines 0 to 800.
    std::vector<DynSample> lines(1601, DynSample{0, 0});
    for (int i = 0; i < 1601; ++i)
        lines[size_t(i)].value = i < 801 ? 1.0f + float(i % 7) : 0.5f;
    std::vector<DynSample> kept;
    DynRecordHeader keptInfo{};
    std::vector<BandLevel> bands;
    ASSERT_TRUE(TruncateWithBandRms(lines.data(), Info(1601, 2.0), kept, keptInfo, 1600, bands));
    ASSERT_EQ(kept.size(), 801u);
    EXPECT_EQ(keptInfo.ItemCount, 801);
    EXPECT_EQ(keptInfo.Min1, 1.0f);
    EXPECT_EQ(keptInfo.Max1, 7.0f);
    ASSERT_EQ(bands.size(), 4u);
    // The first band takes lines 801 to 1600 (up to 3200 Hz); the others lie beyond the spectrum.
    EXPECT_EQ(bands[0].first, 801);
    EXPECT_EQ(bands[0].last, 1600);
    EXPECT_NEAR(bands[0].level, std::sqrt(800 * 0.25), 1e-3);
    const int lasts[] = {1600, 3200, 6400, 12800};
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(bands[size_t(k)].first, lasts[k - 1] + 1) << k;
        EXPECT_EQ(bands[size_t(k)].last, lasts[k]) << k;
        EXPECT_EQ(bands[size_t(k)].level, 0) << k;
    }
    // A cut beyond the spectrum keeps it whole, without band levels.
    bands.clear();
    ASSERT_TRUE(TruncateWithBandRms(lines.data(), Info(1601, 2.0), kept, keptInfo, 5000, bands));
    EXPECT_EQ(kept.size(), 1601u);
    EXPECT_TRUE(bands.empty());
}

TEST(SeriesLines, BridgingAPlateauDithersItIntoAStrictPeak) {
    // The band of lines 1 to 7 holds one peak whose top is a plateau of three equal lines.
    const std::vector<DynSample> plateau = Lines({9, 0, 2, 5, 5, 5, 2, 0, 9});
    const DynRecordHeader info = Info(9, 1.0);
    std::vector<DynSample> lines = plateau;
    EXPECT_FALSE(BridgePeaks(lines.data(), info, 1, 7, 0.0f)); // no strict peak, the band not crossed
    lines = plateau;
    ASSERT_TRUE(BridgePeaks(lines.data(), info, 1, 7, 0.01f));
    // Outside the band all is 0, and the peak is bridged between its feet at 1 and 7.
    for (int k = 0; k <= 7; ++k)
        EXPECT_EQ(testsupport::Unpacked(lines[size_t(k)].value), 0) << k;
    // Without the dithering the plateau would hold no strict peak.
    std::vector<DynSample> flat = Lines({0, 1, 5, 5, 1, 0});
    int left = 0, peak = 0, right = 0;
    EXPECT_FALSE(FindNextPeak(flat.data(), 6, 1, 0, 5, left, peak, right));
    ASSERT_TRUE(DitherEqualNeighbours(flat.data(), 6, 0.5f, 0, 5));
    EXPECT_EQ(Values(flat), (std::vector<float>{0, 1, 5, 5.5f, 1, 0}));
    ASSERT_TRUE(FindNextPeak(flat.data(), 6, 1, 0, 5, left, peak, right));
    EXPECT_EQ(peak, 3);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 5);

    // Invalid ranges.
    EXPECT_FALSE(BridgePeaks(lines.data(), info, 2, 20, 0.01f));
    EXPECT_FALSE(BridgePeaks(lines.data(), info, 6, 4, 0.01f));
    EXPECT_FALSE(ZeroLineRange(lines.data(), 9, 5, 9));
    EXPECT_FALSE(ZeroLineRange(lines.data(), 9, -1, 3));
    EXPECT_FALSE(DitherEqualNeighbours(lines.data(), 9, 1, 4, 3));
    // The forwarder is the same operation.
    std::vector<DynSample> again = plateau;
    ASSERT_TRUE(RemoveSpectrumPeaks(again.data(), info, 1, 7, 0.01f));
    EXPECT_EQ(Values(again), Values(lines));
}

TEST(SeriesLines, NarrowPeaksAreClearedAndWidthsCounted) {
    // A three-line peak at 2 (one line above 1 on each side) and a five-line one at 7.
    const std::vector<DynSample> a = Lines({0, 2, 5, 2, 0, 2, 3, 6, 3, 2, 0});
    std::vector<DynSample> b = Lines({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    int count = 0;
    ASSERT_TRUE(RemoveNarrowPeaks(a.data(), 11, b.data(), 11, 1.0f, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Values(b), (std::vector<float>{1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(RemoveNarrowPeaks(a.data(), 11, b.data(), 10, 1.0f, count));
    EXPECT_FALSE(RemoveNarrowPeaks(nullptr, 11, b.data(), 11, 1.0f, count));

    std::unordered_map<int, int> histogram;
    ASSERT_TRUE(PeakWidthHistogram(a.data(), Info(11, 1.0), 1.0f, histogram));
    EXPECT_EQ(histogram, (std::unordered_map<int, int>{{1, 1}, {2, 1}}));
    EXPECT_FALSE(PeakWidthHistogram(nullptr, Info(11, 1.0), 1.0f, histogram));
}

TEST(SeriesLines, CopyAndTheSpectrumOfATimeRecord) {
    const std::vector<DynSample> lines = Lines({1, 2, 3});
    std::vector<DynSample> copy;
    DynRecordHeader copyInfo{};
    const DynRecordHeader source = Info(3, 0.5);
    ASSERT_TRUE(CopyRecordLines(lines.data(), source, copy, copyInfo));
    EXPECT_EQ(Values(copy), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::memcmp(&copyInfo, &source, sizeof copyInfo), 0);

    // 1024 samples 0.1 ms apart: 10 kHz, lines 9.765625 Hz apart; a cosine of peak 2 on line 64.
    std::vector<DynSample> samples(1024, DynSample{0, 0});
    for (int i = 0; i < 1024; ++i)
        samples[size_t(i)].value = float(2 * std::cos(kTwoPi * 64 * i / 1024));
    DynRecordHeader time = Info(1024, 0.1);
    time.Speed = 12.5;
    time.FFTWindow = 0;
    std::vector<DynSample> spectrum;
    DynRecordHeader info{};
    ASSERT_TRUE(SpectrumFromTimeRecord(samples.data(), time, spectrum, info));
    ASSERT_EQ(info.ItemCount, 401);
    ASSERT_EQ(spectrum.size(), 401u);
    EXPECT_EQ(info.FFTWindow, 2);
    EXPECT_EQ(info.Avg, 1);
    EXPECT_EQ(info.DataKind, 0);
    EXPECT_DOUBLE_EQ(info.DataStep, 10000.0 / 1024);
    EXPECT_DOUBLE_EQ(info.Speed, 12.5);
    EXPECT_EQ(info.Time, time.Time);
    EXPECT_NEAR(testsupport::Unpacked(spectrum[64].value), 2 / std::sqrt(2.0),
                1e-4); // r.m.s. through the Hann window
    EXPECT_FLOAT_EQ(info.Max1, testsupport::Unpacked(spectrum[64].value));
    for (const DynSample& s : spectrum)
        ASSERT_EQ(s.flag, 0);
    EXPECT_FALSE(SpectrumFromTimeRecord(nullptr, time, spectrum, info));
}

TEST(SeriesLines, HeadersAreFoundByTheirTimestamp) {
    std::vector<DynRecordIndexEntry> headers(5);
    for (int i = 0; i < 5; ++i)
        headers[size_t(i)].Header.Time = MsToFileTime(kSeriesLinesBaseMs + 1000.0 * i);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FindHeaderByTimestamp(headers.data(), 5, MsToSqlTimestamp(kSeriesLinesBaseMs + 1000.0 * i), 0, 4), i);
    EXPECT_EQ(FindHeaderByTimestamp(headers.data(), 5, MsToSqlTimestamp(kSeriesLinesBaseMs + 1500), 0, 4), -1);
    EXPECT_EQ(FindHeaderByTimestamp(headers.data(), 5, MsToSqlTimestamp(kSeriesLinesBaseMs + 3000), 0, 2), -1);
    EXPECT_EQ(FindHeaderByTimestamp(nullptr, 5, MsToSqlTimestamp(kSeriesLinesBaseMs), 0, 4), -1);
}

// --- reduction checks ---

TEST(SeriesLines, ReductionChecksReportTheirFindings) {
    // b has a peak at line 4 that a has too (LA) or not (LC).
    const std::vector<DynSample> flat = Lines({0, 0, 0, 0, 1, 0, 0, 0});
    const std::vector<DynSample> peakA = Lines({0, 0, 0, 0, 5, 0, 0, 0});
    const std::vector<DynSample> peakB = Lines({0, 0, 0, 0, 10, 0, 0, 0});
    const DynRecordHeader info = Info(8, 10.0);
    const struct {
        const std::vector<DynSample>* a;
        const std::vector<DynSample>* b;
        double maxHz;
        bool found;
        const char* code;
    } lineCases[] = {
        {&peakA, &peakB, 1000, true, "LA"},
        {&flat, &peakB, 1000, true, "LC"}, // a's line 4 is not above the threshold 2
        {&peakB, &peakB, 1000, false, ""}, // no difference
        {&peakA, &peakB, 35, false, ""},   // line 4 lies beyond the maximum frequency
        {&peakB, &flat, 1000, false, ""},  // b's peak is below its threshold
    };
    for (const auto& c : lineCases) {
        ReductionCheckResult result;
        EXPECT_EQ(CheckLinePeaks(c.a->data(), info, c.b->data(), info, c.maxHz, 0.5f, 0.1f, 2, false, false,
                                 result),
                  c.found)
            << c.code;
        EXPECT_EQ(result.failed, c.found);
        EXPECT_EQ(result.code, QString::fromLatin1(c.code));
        if (c.found) {
            EXPECT_EQ(result.index, 4);
            EXPECT_FLOAT_EQ(result.position, 40);
            EXPECT_FLOAT_EQ(result.reduced, 10);
            EXPECT_FLOAT_EQ(result.unreduced, testsupport::Unpacked((*c.a)[4].value));
        }
    }
    // The doubled threshold for a turns LA into LC (5 is not above 6).
    ReductionCheckResult doubled;
    ASSERT_TRUE(
        CheckLinePeaks(peakA.data(), info, peakB.data(), info, 1000, 0.5f, 0.1f, 3, true, false, doubled));
    EXPECT_EQ(doubled.code, "LC");

    // The resampled check, with the full-resolution spectra equal to the resampled ones.
    const struct {
        const std::vector<DynSample>* a;
        bool found;
        const char* code;
    } resampledCases[] = {{&peakA, true, "SMA"}, {&flat, true, "SMC"}};
    for (const auto& c : resampledCases) {
        ReductionCheckResult result;
        EXPECT_EQ(CheckResampledPeaks(c.a->data(), info, peakB.data(), info, c.a->data(), info, peakB.data(),
                                      info, 0.5f, 0.1f, 2, 10.0, false, false, result),
                  c.found);
        EXPECT_EQ(result.code, QString::fromLatin1(c.code));
        EXPECT_FLOAT_EQ(result.position, 40);
    }
    ReductionCheckResult missing;
    EXPECT_FALSE(CheckResampledPeaks(peakA.data(), info, nullptr, info, peakA.data(), info, peakB.data(),
                                     info, 0.5f, 0.1f, 2, 10.0, false, false, missing));
    EXPECT_EQ(missing.code, "NULL reference");
    EXPECT_FALSE(missing.failed);
    ReductionCheckResult conflict;
    EXPECT_FALSE(CheckResampledPeaks(peakA.data(), info, peakB.data(), Info(7, 10.0), peakA.data(), info,
                                     peakB.data(), info, 0.5f, 0.1f, 2, 10.0, false, false, conflict));
    EXPECT_EQ(conflict.code, "Length conflict");
    EXPECT_FALSE(conflict.failed);

    // Band levels: band 1 differs, with lines above the threshold in b and (OA) or not (OC) in a.
    const std::vector<BandLevel> levelsA = {{1.0f, 0, 3}, {1.0f, 4, 7}};
    const std::vector<BandLevel> levelsB = {{1.0f, 0, 3}, {3.0f, 4, 7}};
    ReductionCheckResult band;
    ASSERT_TRUE(CheckBandLevels(levelsA, levelsB, peakA.data(), info, peakB.data(), info, 0.5f, 0.1f, 2,
                                false, false, band));
    EXPECT_EQ(band.code, "OA");
    EXPECT_EQ(band.index, 1);
    EXPECT_FLOAT_EQ(band.position, 1);
    EXPECT_FLOAT_EQ(band.reduced, 3);
    EXPECT_FLOAT_EQ(band.unreduced, 1);
    band = {};
    ASSERT_TRUE(CheckBandLevels(levelsA, levelsB, flat.data(), info, peakB.data(), info, 0.5f, 0.1f, 2, false,
                                false, band));
    EXPECT_EQ(band.code, "OC");
    EXPECT_FALSE(
        CheckBandLevels({}, {}, flat.data(), info, peakB.data(), info, 0.5f, 0.1f, 2, false, false, band));

    // A bin wider than the lines looks at the lines it covers.
    EXPECT_TRUE(AnyLineAboveInBin(peakB.data(), info, 2, 2, 20.0));  // lines 3 and 4
    EXPECT_FALSE(AnyLineAboveInBin(peakB.data(), info, 2, 1, 20.0)); // lines 1 and 2
    EXPECT_TRUE(AnyLineAboveInRange(peakB.data(), 8, 4, 4, 2));
    EXPECT_FALSE(AnyLineAboveInRange(peakB.data(), 8, 5, 4, 2));
}

// --- over real cells ---

// A connection that sets the cancel flag once it has read so many records.
class CancellingDb : public DB_SQLite {
public:
    CancellingDb(std::atomic<int>& cancel, int after, IDbError* sink)
        : DB_SQLite(QStringLiteral("Cancelling"), sink), m_Cancel(cancel), m_After(after) {}
    bool ReadDynRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, uint8_t*& data, uint64_t& len,
                       int& packFlags) override {
        if (++m_Reads == m_After)
            m_Cancel = 1;
        return DB_SQLite::ReadDynRecord(cell, recordId, hdr, data, len, packFlags);
    }

private:
    std::atomic<int>& m_Cancel;
    int m_After;
    int m_Reads = 0;
};

// Cells over the shared record tables of new databases.
class SeriesCells : public celltest::SeverityFile {
protected:
    void SetUp() override {
        celltest::SeverityFile::SetUp();
        m_Db.SetRouteFormat(1);
    }
    template <class Cell> std::unique_ptr<Cell> MakeCell(int32_t id, k220::PhysicalUnit unit) {
        auto cell = std::make_unique<Cell>(&m_Db, nullptr);
        cell->SetId(id);
        cell->SetUnit(unit);
        return cell;
    }
    int32_t Store(CDataCellDynamic* cell, const std::vector<DynSample>& lines, DynRecordHeader h) {
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreDynRecord(id, h, lines.data())) << m_Sink.Lines().join('\n').toStdString();
        return id;
    }
};

TEST_F(SeriesCells, DecimationByMaximumOfAStoredRecord) {
    auto cell = MakeCell<CDataCellSpec>(5, k220::UnitMmPerS);
    std::vector<DynSample> lines(1601, DynSample{0, 0});
    for (int i = 0; i < 1601; ++i)
        lines[size_t(i)].value = float((i * 37) % 101);
    DynRecordHeader h = Info(1601, 2.0, 2);
    const int32_t id = Store(cell.get(), lines, h);

    std::vector<DynSample> out;
    DynRecordHeader info{};
    info.RedVal = 7.5; // the fields the decimation does not set stay
    ASSERT_TRUE(DecimateByMaximum(cell.get(), id, 400, out, info));
    ASSERT_EQ(out.size(), 400u);
    EXPECT_EQ(info.ItemCount, 400);
    EXPECT_DOUBLE_EQ(info.DataStep, 8.0); // 4 x the step
    EXPECT_EQ(info.FFTWindow, 2);
    EXPECT_EQ(info.Avg, 1);
    EXPECT_DOUBLE_EQ(info.Speed, 24.5);
    EXPECT_EQ(info.Time, h.Time);
    EXPECT_DOUBLE_EQ(info.RedVal, 7.5);
    EXPECT_EQ(testsupport::Unpacked(out[0].value), 0);
    float largest = 0;
    for (int i = 1; i < 400; ++i) {
        // half width 2: source lines 4i - 2 .. 4i + 1
        float expected = 0;
        for (int j = 4 * i - 2; j <= 4 * i + 1; ++j)
            expected = std::max(expected, testsupport::Unpacked(lines[size_t(j)].value));
        ASSERT_EQ(testsupport::Unpacked(out[size_t(i)].value), expected) << i;
        largest = std::max(largest, expected);
    }
    EXPECT_EQ(info.Max1, largest);
    EXPECT_FALSE(DecimateByMaximum(cell.get(), id, 0, out, info));
    EXPECT_FALSE(DecimateByMaximum(cell.get(), id + 100, 400, out, info));
}

TEST_F(SeriesCells, QuantileFilterWithRepeatedEdges) {
    auto cell = MakeCell<CDataCellSpec>(6, k220::UnitMmPerS);
    const std::vector<DynSample> lines = Lines({5, 9, 1, 7, 3, 8, 2, 6, 4, 0});
    const int32_t id = Store(cell.get(), lines, Info(10, 1.0));
    std::vector<DynSample> out;
    DynRecordHeader info{};
    // fmin 0 zeroes line 0, fmax 9 zeroes line 9: 0, 9, 1, 7, 3, 8, 2, 6, 4, 0.
    ASSERT_TRUE(QuantileFilterLines(cell.get(), id, 1, info, out, 0, 9, true, 0.5));
    // Line 0's window repeats line 0: {0, 0, 9}; the last repeats line 9: {4, 0, 0}.
    EXPECT_EQ(Values(out), (std::vector<float>{0, 1, 7, 3, 7, 3, 6, 4, 4, 0}));
    EXPECT_EQ(info.Min1, 0);
    EXPECT_EQ(info.Max1, 7);
    EXPECT_EQ(info.Min2, 0);
    // Without repeated edges the first window is {0, 9}, and index (2 - 1) x 0.5 = 0 takes 0.
    ASSERT_TRUE(ComputeQuantileSpectrum(cell.get(), id, 1, info, out, 0, 9, false, 0.5));
    EXPECT_EQ(testsupport::Unpacked(out[0].value), 0);
    EXPECT_EQ(testsupport::Unpacked(out[9].value), 0);
    EXPECT_EQ(testsupport::Unpacked(out[1].value), 1);
    EXPECT_FALSE(QuantileFilterLines(cell.get(), id, 1, info, out, 5, 2, true, 0.5));
    EXPECT_FALSE(QuantileFilterLines(cell.get(), id, 1, info, out, 20, 30, true, 0.5));
}

TEST_F(SeriesCells, BandTrendOverAllRecords) {
    auto cell = MakeCell<CDataCellSpec>(7, k220::UnitMmPerS);
    // Lines 1 Hz apart; the band 10..12 Hz holds 3, 4 and 12 in the first record.
    std::vector<int32_t> ids;
    for (int r = 0; r < 3; ++r) {
        std::vector<DynSample> lines(20, DynSample{1, 0});
        lines[10].value = 3.0f * float(r + 1);
        lines[11].value = 4.0f * float(r + 1);
        lines[12].value = 12.0f * float(r + 1);
        DynRecordHeader h = Info(20, 1.0);
        h.Time = MsToFileTime(kSeriesLinesBaseMs + 60000.0 * r);
        h.Speed = 10.0 + r;
        ids.push_back(Store(cell.get(), lines, h));
    }
    std::vector<MeasValue> values;
    ASSERT_TRUE(
        GenerateBandTrend(cell.get(), 10, 2, k220::UnitHz, 1, 1, values, k220::UnitMmPerS, nullptr, true));
    ASSERT_EQ(values.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        double v = 0;
        GetMeasValueComponent(values[size_t(r)], 0, v);
        EXPECT_NEAR(v, 13.0 * (r + 1), 1e-4) << r;
        EXPECT_EQ(values[size_t(r)].time, MsToFileTime(kSeriesLinesBaseMs + 60000.0 * r));
        EXPECT_DOUBLE_EQ(values[size_t(r)].speed, 10.0 + r);
        EXPECT_EQ(values[size_t(r)].severity, ids[size_t(r)]);
        EXPECT_EQ(GetMeasValueType(values[size_t(r)]), 1);
    }
    // Kind 2: the maximum, in m/s, as peak (x sqrt 2); ids not kept.
    values.clear();
    ASSERT_TRUE(
        GenerateBandTrend(cell.get(), 10, 2, k220::UnitHz, 2, 2, values, k220::UnitMPerS, nullptr, false));
    ASSERT_EQ(values.size(), 3u);
    double v = 0;
    GetMeasValueComponent(values[0], 0, v);
    EXPECT_NEAR(v, 12 * 1e-3 * std::sqrt(2.0), 1e-7);
    EXPECT_EQ(values[0].severity, -1);
    // Velocity as displacement: each line divided by 2 pi f; the band given in RPM.
    values.clear();
    ASSERT_TRUE(GenerateBandTrend(cell.get(), 600, 0, k220::UnitRpm, 2, 1, values, k220::UnitMicrometre,
                                  nullptr, false));
    ASSERT_EQ(values.size(), 3u);
    GetMeasValueComponent(values[0], 0, v);
    EXPECT_NEAR(v, 3 * 1000 / (kTwoPi * 10), 1e-3); // line 10 alone, mm/s into µm
    // A cancel after the second record's read ends it with the two values appended so far.
    std::atomic<int> cancel{0};
    CancellingDb db(cancel, 2, &m_Sink);
    ASSERT_TRUE(db.CSqliteDb::Open(m_Dir.file(QStringLiteral("plant.vxb")), 30000));
    db.SetRouteFormat(1);
    auto reader = std::make_unique<CDataCellSpec>(&db, nullptr);
    reader->SetId(7);
    reader->SetUnit(k220::UnitMmPerS);
    values.clear();
    EXPECT_FALSE(
        GenerateBandTrend(reader.get(), 10, 2, k220::UnitHz, 1, 1, values, k220::UnitMmPerS, &cancel, true));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].severity, ids[1]);
    // Refusals: another kind, an undefined band unit, a unit the cell does not convert into.
    EXPECT_FALSE(
        GenerateBandTrend(cell.get(), 10, 2, k220::UnitHz, 3, 1, values, k220::UnitMmPerS, nullptr, false));
    EXPECT_FALSE(
        GenerateBandTrend(cell.get(), 10, 2, k220::UnitNone, 1, 1, values, k220::UnitMmPerS, nullptr, false));
    EXPECT_FALSE(
        GenerateBandTrend(cell.get(), 10, 2, k220::UnitHz, 1, 1, values, k220::UnitVolt, nullptr, false));
}

TEST_F(SeriesCells, StatisticalLimitsOfStaticCells) {
    auto first = MakeCell<CDataCellManual>(11, k220::UnitMmPerS);
    auto second = MakeCell<CDataCellManual>(12, k220::UnitMPerS);
    auto valuesOf = [](std::initializer_list<double> mains) {
        std::vector<MeasValue> values;
        for (double main : mains) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, kSeriesLinesBaseMs + double(values.size()) * 1000);
            SetMeasValueMain(m, main);
            values.push_back(m);
        }
        return values;
    };
    std::vector<MeasValue> a = valuesOf({1.0, 100.0});
    std::vector<MeasValue> b = valuesOf({0.002, 0.003}); // 2 and 3 mm/s
    ASSERT_TRUE(first->StoreStaticValues(a, nullptr, 0, 0));
    ASSERT_TRUE(second->StoreStaticValues(b, nullptr, 0, 0));

    std::vector<MeasValue> collected;
    k220::PhysicalUnit unit = k220::UnitDay;
    CollectStaticValues({first.get(), second.get()}, collected, unit);
    ASSERT_EQ(collected.size(), 4u);
    EXPECT_TRUE(k220::UnitsEqual(unit, k220::UnitMmPerS));
    double v = 0;
    GetMeasValueComponent(collected[3], 0, v);
    EXPECT_NEAR(v, 3.0, 1e-12);

    // [1, 2, 3, 100]: the median 2.5 cuts 100 (above 7.5); the limits come from [1, 2, 3].
    double median = 0, spread = 0, min = 0, max = 0, alarm = 0, danger = 0;
    ASSERT_TRUE(
        ComputeStatisticalLimits({first.get(), second.get()}, median, spread, min, max, alarm, danger, unit));
    EXPECT_DOUBLE_EQ(median, 2);
    EXPECT_NEAR(spread, 2.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(min, 1);
    EXPECT_NEAR(max, 3, 1e-12);
    EXPECT_NEAR(alarm, 2 + 3 * std::sqrt(2.0 / 3), 1e-12);
    EXPECT_NEAR(danger, 1.5 * alarm, 1e-12);

    // A dynamic cell first gives nothing; one later ends the collection.
    auto spectrum = MakeCell<CDataCellSpec>(13, k220::UnitMmPerS);
    collected.clear();
    CollectStaticValues({spectrum.get(), first.get()}, collected, unit);
    EXPECT_TRUE(collected.empty());
    CollectStaticValues({first.get(), spectrum.get(), second.get()}, collected, unit);
    EXPECT_EQ(collected.size(), 2u);
    EXPECT_FALSE(ComputeStatisticalLimits({}, median, spread, min, max, alarm, danger, unit));
}

} // namespace

// The record header is stored packed, so a caller may hand one at any address: the helpers that
// fill its minimum and maximum read and write the fields without binding references to them.
TEST(SeriesLines, HeadersAtAnUnalignedAddressGetTheirMinimumAndMaximum) {
    alignas(8) unsigned char storage[2 * sizeof(DynRecordHeader) + 8] = {};
    auto* out = new (storage + 1) DynRecordHeader{};

    std::vector<DynSample> lines(11, DynSample{0, 0});
    for (int i = 0; i < 11; ++i)
        lines[size_t(i)].value = i < 6 ? 2.0f + float(i) : 0.5f;
    std::vector<DynSample> kept;
    std::vector<BandLevel> bands;
    ASSERT_TRUE(TruncateWithBandRms(lines.data(), Info(11, 2.0), kept, *out, 10, bands));
    EXPECT_EQ(testsupport::Unpacked(out->ItemCount), 6);
    EXPECT_EQ(testsupport::Unpacked(out->Min1), 2.0f);
    EXPECT_EQ(testsupport::Unpacked(out->Max1), 7.0f);

    std::vector<DynSample> samples(256, DynSample{0, 0});
    for (int i = 0; i < 256; ++i)
        samples[size_t(i)].value = float(std::cos(kTwoPi * 16 * i / 256));
    std::vector<DynSample> spectrum;
    ASSERT_TRUE(SpectrumFromTimeRecord(samples.data(), Info(256, 0.1), spectrum, *out));
    float largest = 0;
    for (const DynSample& s : spectrum)
        largest = std::max(largest, testsupport::Unpacked(s.value));
    EXPECT_EQ(testsupport::Unpacked(out->Max1), largest);
    EXPECT_GT(largest, 0.5f);
}
