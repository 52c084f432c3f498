// The arithmetic of the time-signal line on sample arrays: index bounds, values at a
// position and over bands, snapping, the analysis band and the bearing peak hold.
#include "graphs/data/TimeLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The lower index is the first sample at or after the position and the upper the last one at or
// before it, so 2.5 gives lower 3 and upper 2, and the value is the mean of 4 and 8. A position
// close to a sample counts as that sample: 2.03 gives 2 for both bounds and exactly 4.0, not the
// interpolated 4.12.
TEST(TimeLineMath, IndexBoundsAndValueAtPosition) {
    const std::vector<float> s{1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
    // The count also sets where far positions end up: with 5 samples, DBL_MAX gives index 6 and
    // -DBL_MAX gives -2, one step beyond the nearest positions outside the record.
    const auto n = static_cast<int32_t>(s.size());
    const struct {
        double t;
        int32_t lower, upper;
        double value;
    } cases[] = {
        {2.03, 2, 2, 4.0},
        {2.97, 3, 3, 8.0},
        {2.5, 3, 2, 6.0},
        {-0.5, 0, 0, 1.0},
        {-1.5, -1, -1, 0.0},
        {4.0, 4, 4, 16.0},
        {4.5, 5, 4, 0.0},
        {0.96, 1, 1, 2.0},
        // Unbounded positions land outside the samples instead of overflowing the int.
        {DBL_MAX, 6, 6, 0.0},
        {-DBL_MAX, -2, -2, 0.0},
        {1e300, 6, 6, 0.0},
    };
    // A value is formed only when both bounds fall on samples. At 4.5 the lower index is 5, past
    // the last sample 4, so the result is 0 and not a half-weighted 16.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(TimeLowerIndex(c.t, n), c.lower);
        EXPECT_EQ(TimeUpperIndex(c.t, n), c.upper);
        EXPECT_DOUBLE_EQ(TimeSampleAt(s.data(), n, c.t), c.value);
    }
    // NaN compares false with every number, so a range check written the wrong way round would let
    // it through to the index conversion. The expected answer is 0, as for a position outside the
    // samples.
    EXPECT_EQ(TimeSampleAt(s.data(), n, std::nan("")), 0.0);
    // With a count of 0 the data pointer may be null, so it must not be read before the count is
    // checked.
    EXPECT_EQ(TimeSampleAt(nullptr, 0, 1.0), 0.0);
}

TEST(TimeLineMath, SnapRoundsHalvesAwayFromZeroAndClamps) {
    const struct {
        double x, dx, from, to, snapped;
    } cases[] = {
        {0.0125, 0.001, 0.0, 1.0, 0.013}, {-0.0125, 0.001, -1.0, 1.0, -0.013},
        {0.0125, 0.001, 0.0, 0.01, 0.01}, {5.0, 0.001, 0.0, 1.0, 1.0},
        {0.3, 0.0, 0.0, 1.0, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(SnapTimeX(c.x, c.dx, c.from, c.to), c.snapped, 1e-12);
    }
}

// Peak-to-peak is 2 - (-3) = 5. Peak keeps its sign, so it is -3 and not 3, and the bounds may
// come in either order. The RMS divides by the samples really used: 1 + 9 + 4 = 14 over samples 1
// to 3, but 14 over four samples when the end is 40 and the last zero joins in.
TEST(TimeLineMath, BandMeasures) {
    // A band over 1, -3, 2 inside zeros.
    const std::vector<float> s{0.0f, 1.0f, -3.0f, 2.0f, 0.0f};
    const auto n = static_cast<int32_t>(s.size());
    const struct {
        double a, b;
        TimeBandMeasure measure;
        bool ok;
        double value;
    } cases[] = {
        {1.0, 3.0, TimeBandMeasure::PeakToPeak, true, 5.0},
        {3.0, 1.0, TimeBandMeasure::Peak, true, -3.0},
        {1.0, 3.0, TimeBandMeasure::Rms, true, std::sqrt(14.0 / 3.0)},
        // An upper bound past the last sample uses the samples up to the last one.
        {1.0, 40.0, TimeBandMeasure::Rms, true, std::sqrt(14.0 / 4.0)},
        {1.0, DBL_MAX, TimeBandMeasure::Peak, true, -3.0},
        // Wholly past the end: nothing to form.
        {20.0, 40.0, TimeBandMeasure::Rms, false, 0.0},
        {-DBL_MAX, -DBL_MAX, TimeBandMeasure::Peak, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " measure " << int(c.measure));
        // Starts at -1 so that the failing cases prove the function writes 0 to the output as well
        // as returning false.
        double value = -1;
        EXPECT_EQ(TimeBandValue(s.data(), n, c.a, c.b, c.measure, value), c.ok);
        EXPECT_NEAR(value, c.value, 1e-6);
    }
}

// The arguments are the start, the length in samples and the output. A length of 3 is refused and
// leaves the output empty, so a caller can't go on with a band too short to analyse.
TEST(TimeLineMath, AnalysisBandNeedsMoreThanFourSamples) {
    // A ramp whose values equal their indices, so the first and last value of a cut tell which
    // samples it took.
    std::vector<float> s(200);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(i);
    std::vector<float> band;
    EXPECT_FALSE(CutAnalysisBand(s, 10.0, 3.0, band));
    EXPECT_TRUE(band.empty());
    // A start of 10.4 begins at sample 10, and a length of 100 then reaches sample 109.
    ASSERT_TRUE(CutAnalysisBand(s, 10.4, 100.0, band));
    ASSERT_EQ(band.size(), 100u);
    EXPECT_EQ(band.front(), 10.0f);
    EXPECT_EQ(band.back(), 109.0f);
    // The end is cut to the last sample, which is not included.
    ASSERT_TRUE(CutAnalysisBand(s, 150.0, 1e9, band));
    // Samples 150 to 198 are 49 values; sample 199, the last, stays out.
    EXPECT_EQ(band.size(), 49u);
    // A start far past the end must be refused before it is turned into an index, since DBL_MAX
    // does not fit an integer.
    EXPECT_FALSE(CutAnalysisBand(s, DBL_MAX, 100.0, band));
    EXPECT_FALSE(CutAnalysisBand({}, 0.0, 100.0, band));
}

// The hold works in place and falls by the factor e^-1 per sample for the argument used here.
// After 1.0 it runs 0.368 and 0.135; the next step would be 0.050, which 0.5 exceeds, so the hold
// restarts from 0.5, and 2.0 replaces it in the same way.
TEST(TimeLineMath, DecayingPeakHold) {
    // A sample above the decayed hold is taken as it is.
    std::vector<float> s{1.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    ApplyDecayingPeakHold(s, 4.7);
    const double e1 = std::exp(-1.0);
    const double expected[] = {1.0, e1, e1 * e1, 0.5, 2.0};
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i], expected[i], 1e-6) << i;
}

// Milliseconds map to 1, seconds to 2 and other units to 0. The code is stored with the labels of
// a record, so changing the numbers would change the meaning of labels already saved.
TEST(TimeLineMath, XUnitCodes) {
    // The three units differ only in their third number, so the mapping has to look at that field
    // and can't stop at the first two.
    k220::PhysicalUnit ms{36, 19, 5, {}, 0}, s{36, 19, 4, {}, 0}, us{36, 19, 6, {}, 0};
    EXPECT_EQ(TimeXUnitCode(ms), 1);
    EXPECT_EQ(TimeXUnitCode(s), 2);
    EXPECT_EQ(TimeXUnitCode(us), 0);
    EXPECT_EQ(TimeXUnitCode(k220::UnitHz), 0);
}

} // namespace

// --- The line of a stored time record ---------------------------------------------------

#include "SpecRecordTestSupport.h"

#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

namespace spectest {
namespace {

// Fixture for a time line read back from a database file. StoreRecord writes a cell and reopens
// the file, then OpenLine builds a buffer over the chosen cells and returns the line of the first
// record. The tests change View() between calls on the same line, so the line has to follow the
// view settings without being opened again.
class TimeRecLineTest : public SpecRecordTest {
protected:
    // Stores one record of the samples at stepMs with the DC offset, then reopens the file.
    void StoreRecord(const std::vector<float>& values, double stepMs, float dcA, double speedHz = DBL_MAX) {
        // The two ids are kept because pointers to the cell are not carried over the reopening;
        // OpenLine and the label tests find the cell again by its id.
        m_CellId = AddRecordCell(QStringLiteral("T1"), values, stepMs, dcA, speedHz, m_RecordId);
        Reopen();
    }
    // A time cell at the fixture's point with one record; the cell's id.
    int32_t AddRecordCell(const QString& name, const std::vector<float>& values, double stepMs, float dcA,
                          double speedHz, int32_t& recordId) {
        auto* cell = AddSpec<CDataCellTime>(name, k220::UnitMPerS2);
        // EXPECT with an explicit return stands here because the ASSERT macros of GoogleTest work
        // only in functions that return void.
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        std::vector<DynSample> samples;
        for (float v : values)
            samples.push_back({v, 0});
        // Every record gets the same time, At(60), whichever cell it belongs to; the legend test
        // relies on this when it compares the lines of several cells with one time text.
        EXPECT_TRUE(cell->StoreTimeRecordValues(recordId, MsToFileTime(At(60)), int32_t(samples.size()),
                                                stepMs, speedHz, 1, samples.data(), dcA, 0, 0.0, 0, 0));
        return cell->GetId();
    }
    // Returns null when a cell, the active vector, its first record or a line of the expected
    // class is missing, so callers assert on the result. Without a list it opens the cell that
    // StoreRecord saved.
    CTimeRecLine* OpenLine(ICCursor* cursor = nullptr, std::vector<int32_t> cells = {}) {
        if (cells.empty())
            cells.push_back(m_CellId);
        // The parameters outlive a single call; without the clearing, a second OpenLine would add
        // its cells to those of the first.
        m_Params.Cells.RemoveAll();
        for (int32_t id : cells) {
            auto* cell = m_Db->FindCell(id);
            if (!cell)
                return nullptr;
            m_Params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        }
        // The first cell listed is the active one, so OpenLine({t1, t2}) returns the line of t1.
        m_Params.ActiveCell = 0;
        View().ViewUnit = k220::UnitMPerS2;
        // Assigning the new buffer destroys the one before it, so a line from an earlier OpenLine
        // must not be used after this call. The buffer receives the addresses of the parameters
        // and the stop flag, which therefore have to outlive it.
        m_Buffer = std::make_unique<CBuffer_Time>(m_Db.get(), &m_Params, &m_Stop, cursor);
        TimeRecordProviderFactories f;
        // The factory makes the lines as CTimeRecLine, which the cast at the end of this function
        // counts on.
        f.NewTimeLine = [](CRecTime* r) -> IProviderTimeLine* { return new CTimeRecLine(r); };
        m_Buffer->SetProviderFactories(f);
        m_Buffer->BuildDisplayList();
        CRecTime* rec = nullptr;
        CTimeRecVector* vector = m_Buffer->GetActiveVector();
        if (!vector || !vector->GetRecord(0, rec) || !rec)
            return nullptr;
        return dynamic_cast<CTimeRecLine*>(rec->GetTimeLine());
    }
    int32_t m_CellId = 0;
    int32_t m_RecordId = 0;
    // Holds the raw database pointer, so a test that reopens the file after OpenLine has to reset
    // the buffer first.
    std::unique_ptr<CBuffer_Time> m_Buffer;
};

// The record of 2000 samples at 1 ms lasts 2 s and gets an axis in seconds; the info text test
// below has a shorter one that stays in milliseconds.
TEST_F(TimeRecLineTest, AxisInSecondsAndValuesOfAStoredRecord) {
    std::vector<float> values(2000, 0.0f);
    values[2] = 1.0f;
    values[3] = -3.0f;
    values[4] = 2.0f;
    StoreRecord(values, 1.0, 0.0f);
    CTimeRecLine* line = OpenLine();
    ASSERT_NE(line, nullptr);
    double dx = 0;
    ASSERT_TRUE(line->GetXSpacing(dx));
    EXPECT_NEAR(dx, 0.001, 1e-12);
    CScale range;
    ASSERT_TRUE(line->GetXRange(range));
    EXPECT_NEAR(range.from, 0.0, 1e-12);
    // The range ends at 2000 * 0.001 = 2.0, one step after the last sample at 1.999.
    EXPECT_NEAR(range.to, 2.0, 1e-9);
    EXPECT_EQ(line->GetSampleCount(), 2000);
    EXPECT_EQ(line->GetKind(), 1);
    EXPECT_NEAR(line->GetValueAt(0.0025), -1.0, 1e-6); // halfway between 1 and -3
    // Index 3.03 counts as sample 3 and gives its value -3; interpolation towards the 2 at sample
    // 4 would give -2.85.
    EXPECT_NEAR(line->GetValueAt(0.00303), -3.0, 1e-6);
    EXPECT_EQ(line->GetValueAt(DBL_MAX), 0.0);
    double x = 0.0125;
    ASSERT_TRUE(line->SnapX(range, x));
    EXPECT_NEAR(x, 0.013, 1e-12);

    CCursorDynamic marker;
    // The marker starts at 0.002 and is 0.002 wide, so its band covers samples 2 to 4 with the
    // values 1, -3 and 2.
    marker.SetPosition(0.002, false);
    marker.SetSidebandSpacing(0.002, false);
    const struct {
        int mode;
        double value;
    } modes[] = {{9, 5.0}, {8, -3.0}, {4, std::sqrt(14.0 / 3.0)}, {1, 1.0}, {2, 0.0}};
    // Modes 9, 8 and 4 measure the band as peak-to-peak, signed peak and RMS. Mode 1 reads the
    // value at the position, which is 1 at sample 2, and mode 2 yields 0 here.
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        marker.SetMode(m.mode);
        EXPECT_NEAR(line->GetMarkerValue(&marker), m.value, 1e-6);
    }
    double rms = 0;
    // The end at 50 s lies far past the record, so the mean runs over samples 2 to 1999, which are
    // 1998 values.
    ASSERT_TRUE(line->GetRangeRms(0.002, 50.0, rms));
    EXPECT_NEAR(rms, std::sqrt(14.0 / 1998.0), 1e-6);
    ASSERT_TRUE(line->GetOverallRms(rms));
    EXPECT_NEAR(rms, std::sqrt(14.0 / 2000.0), 1e-6);

    // Resetting the spectra makes none; the spectrum is made once and kept.
    m_Buffer->ResetSpectra();
    EXPECT_FALSE(line->HasSpectrum());
    IProviderSpecLine* first = nullptr;
    IProviderSpecLine* again = nullptr;
    // The first request makes the spectrum; the second has to return the same object, because
    // callers hold a raw pointer to it.
    ASSERT_TRUE(line->GetSpectrumProvider(first));
    ASSERT_TRUE(line->GetSpectrumProvider(again));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    // Unlike the reset above, this one finds a spectrum, and it must still be there afterwards.
    m_Buffer->ResetSpectra();
    EXPECT_TRUE(line->HasSpectrum());

    EXPECT_TRUE(line->MakeActiveRecord());
    EXPECT_TRUE(line->IsActiveRecord());
}

// Offset mode 1 shows the samples without the stored DC part, mode 2 adds it: 1.0 + 0.5 = 1.5. The
// line is the same in both halves, so values loaded under mode 1 must not be served again under
// mode 2.
TEST_F(TimeRecLineTest, OffsetModesAndAnalysisBand) {
    std::vector<float> values(200, 1.0f);
    StoreRecord(values, 1.0, 0.5f);
    View().ViewOffset = 1;
    CCursorDynamic cursor;
    CTimeRecLine* line = OpenLine(&cursor);
    ASSERT_NE(line, nullptr);
    double offset = -1;
    ASSERT_TRUE(line->GetOffsetValue(offset));
    EXPECT_NEAR(offset, 0.0, 1e-9);
    std::vector<float> s;
    ASSERT_TRUE(line->GetValues(s));
    ASSERT_EQ(s.size(), 200u);
    EXPECT_NEAR(s[0], 1.0, 1e-6);
    View().ViewOffset = 2;
    ASSERT_TRUE(line->GetOffsetValue(offset));
    EXPECT_NEAR(offset, 0.5, 1e-6);
    ASSERT_TRUE(line->GetValues(s));
    EXPECT_NEAR(s[0], 1.5, 1e-6); // reloaded with the offset

    double spacing = 0;
    // In mode 4 the cursor handed to OpenLine marks the band to analyse; its position is the start
    // and its sideband spacing the length.
    cursor.SetMode(4);
    cursor.SetPosition(10.0, false); // milliseconds: the record lasts 200 ms
    cursor.SetSidebandSpacing(3.0, false);
    // A band of 3 ms holds too few samples at 1 ms each, so the call fails instead of falling back
    // to the whole record.
    EXPECT_FALSE(line->GetAnalysisSamples(s, spacing));
    cursor.SetSidebandSpacing(100.0, false);
    ASSERT_TRUE(line->GetAnalysisSamples(s, spacing));
    EXPECT_EQ(s.size(), 100u);
    // The spacing comes back in the unit of the axis, here 1.0 for one millisecond.
    EXPECT_DOUBLE_EQ(spacing, 1.0);
    cursor.SetMode(1);
    // Mode 1 marks no band, so the whole record of 200 samples is returned.
    ASSERT_TRUE(line->GetAnalysisSamples(s, spacing));
    EXPECT_EQ(s.size(), 200u);
}

TEST_F(TimeRecLineTest, YRangeFollowsOffsetModeAndAutocorrelation) {
    std::vector<float> values(256);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(std::sin(0.3 * double(i)));
    StoreRecord(values, 1.0, 0.5f);
    CTimeRecLine* line = OpenLine();
    ASSERT_NE(line, nullptr);
    CDynRec* rec = line->GetRecord();
    const struct { int offsetMode, cor; } cases[] = {{2, 0}, {1, 0}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offsetMode << " cor " << c.cor);
        View().ViewOffset = c.offsetMode;
        View().Cor = c.cor;
        CScale y;
        // The range is asked for before GetValues, so it has to be right even when nobody has
        // loaded the samples for the new settings yet.
        ASSERT_TRUE(line->GetYRange(y));
        if (c.cor == 0) {
            const double dc = c.offsetMode == 1 ? 0.0 : 0.5;
            EXPECT_NEAR(y.from, rec->GetMin1() + dc, 1e-6);
            EXPECT_NEAR(y.to, rec->GetMax1() + dc, 1e-6);
            EXPECT_NE(line->GetYAxisText(), QStringLiteral("R"));
        } else {
            EXPECT_EQ(line->GetYAxisText(), QStringLiteral("R"));
            // The stored extremes of the autocorrelation as the load found them.
            std::vector<float> s;
            ASSERT_TRUE(line->GetValues(s));
            EXPECT_FLOAT_EQ(float(y.from), *std::min_element(s.begin(), s.end()));
            EXPECT_FLOAT_EQ(float(y.to), *std::max_element(s.begin(), s.end()));
        }
    }
}

TEST_F(TimeRecLineTest, LabelsAreStoredWithTheRecordAndKeptWhileHidden) {
    StoreRecord(std::vector<float>(2000, 0.25f), 1.0, 0.0f);
    View().DisplayUserLabel = 1;
    CTimeRecLine* line = OpenLine();
    ASSERT_NE(line, nullptr);
    // While user labels are shown the rebuild reports success even though none is stored yet; with
    // them hidden it returns false further down.
    EXPECT_TRUE(line->RebuildLabels());
    ASSERT_TRUE(line->AddLabel(QStringLiteral("knock"), 0, 0, 1, 1.5, 0.25));
    EXPECT_TRUE(line->HasUserLabels());
    // The identity is copied now because the label list goes away with the buffer that is reset
    // next.
    const QString id = line->GetLabelList()->front()->m_Identity;

    // Stored in seconds (x unit code 2) with the record; read back after reopening.
    m_Buffer.reset();
    Reopen();
    {
        ::Labels stored;
        ASSERT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), m_RecordId, &stored));
        ASSERT_EQ(stored.vLabels.GetCount(), 1);
        EXPECT_EQ(stored.vLabels[0]->guid, id);
        EXPECT_EQ(stored.vLabels[0]->axeXUnit, 2);
    }
    // Hidden: nothing is shown, and a save of the hidden line keeps the stored label.
    View().DisplayUserLabel = 0;
    line = OpenLine();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->RebuildLabels());
    EXPECT_TRUE(line->GetLabelList()->empty());
    // The list of the hidden line is empty, so a save that simply wrote the list would wipe out
    // the stored label.
    line->SaveLabels();
    // A label added and deleted while hidden leaves no stored copy behind.
    ASSERT_TRUE(line->AddLabel(QStringLiteral("brief"), 0, 0, 1, 0.5, 0.25));
    // The list was empty before the add, so the front is the label just added and not the stored
    // one.
    ASSERT_TRUE(line->DeleteLabel(line->GetLabelList()->front()));
    View().DisplayUserLabel = 1;
    ASSERT_TRUE(line->RebuildLabels());
    ASSERT_EQ(line->GetLabelList()->size(), 1u);
    EXPECT_NEAR(line->GetLabelList()->front()->m_LinkX, 1.5, 1e-9);
    // Deleting it removes the stored copy.
    EXPECT_TRUE(line->DeleteLabel(line->GetLabelList()->front()));
    ::Labels stored;
    ASSERT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), m_RecordId, &stored));
    EXPECT_EQ(stored.vLabels.GetCount(), 0);
}

// The program's speed unit and precision for one test.
class TimeLineTextTest : public TimeRecLineTest {
protected:
    // The expected texts are built with fixed units and digits, so the globals are set here
    // whatever an earlier test left in them.
    void SetUp() override {
        TimeRecLineTest::SetUp();
        m_KeptSpeed = g_UserGlobalSettings.Speed;
        m_KeptPrecision = g_UserGlobalSettings.ValPrec;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.ValPrec = 3;
    }
    // The settings are global to the test program; without restoring them the tests that run later
    // would format their speeds differently.
    void TearDown() override {
        g_UserGlobalSettings.Speed = m_KeptSpeed;
        g_UserGlobalSettings.ValPrec = m_KeptPrecision;
        TimeRecLineTest::TearDown();
    }
    // Builds one item of the info text. Amplitudes are expected with 4 as precision, the speed
    // with 3, the value set as ValPrec.
    static QString Item(const QString& label, double value, const QString& unit) {
        return label + QStringLiteral(" ") + FormatValueText(value, 4) + QStringLiteral(" ") + unit;
    }
    k220::PhysicalUnit m_KeptSpeed{};
    int32_t m_KeptPrecision = 3;
};

TEST_F(TimeLineTextTest, InfoTextItemsByRangeSpeedAndAutocorrelation) {
    // 1000 samples at 1 ms: 2 at sample 100, -4 at sample 700, zeros elsewhere; 25 Hz.
    std::vector<float> values(1000, 0.0f);
    values[100] = 2.0f;
    values[700] = -4.0f;
    StoreRecord(values, 1.0, 0.0f, 25.0);
    CTimeRecLine* line = OpenLine();
    ASSERT_NE(line, nullptr);
    const QString unit = line->GetYAxisText();
    ASSERT_FALSE(unit.isEmpty());
    CScale full;
    ASSERT_TRUE(line->GetXRange(full));
    EXPECT_NEAR(full.to, 1000.0, 1e-9); // milliseconds: the record lasts under 2 s
    const QString speed = g_strUnits.SpeedShort + QStringLiteral(" ") + FormatValueText(25.0, 3) +
                          QStringLiteral(" ") + UnitToText(k220::UnitHz);
    // The whole record gives sqrt((4 + 16) / 1000) = 0.141 and the signed peak -4.
    const QString overall = Item(g_strCommon.TOT, std::sqrt(20.0 / 1000.0), unit) + QStringLiteral("; ") +
                            Item(g_strCommon.TOTZeroP, -4.0, unit);
    // The zoom from 0 to 499 ms holds 500 samples and only the 2 at sample 100, so its RMS is
    // sqrt(4 / 500) = 0.089 and its peak 2.
    const QString zoom = Item(g_strCommon.ZOOMTOT, std::sqrt(4.0 / 500.0), unit) + QStringLiteral("; ") +
                         Item(g_strCommon.ZOOMZeroP, 2.0, unit);
    const CScale zoomed{0.0, 499.0};
    const QString note = g_strCommon.Display_Autocorrelation + QStringLiteral(": Ipp_Normal");
    // The order is fixed: zoom, overall, speed, note. The zoom items appear only if the shown
    // range is smaller than the record, and without a range no amplitudes are given. An
    // autocorrelation number with no name of its own leaves the note bare, and -2 is printed as a
    // number.
    const struct {
        int cor;
        const CScale* shown;
        QString text;
    } cases[] = {
        {0, &full, overall + QStringLiteral("; ") + speed},
        {0, &zoomed, zoom + QStringLiteral("; ") + overall + QStringLiteral("; ") + speed},
        {0, nullptr, speed},
        // Under an autocorrelation the values are not amplitudes: only the speed and the note.
        {1, &full, speed + QStringLiteral("; ") + note},
        {4, nullptr, speed + QStringLiteral("; ") + g_strCommon.Display_Autocorrelation},
        {-2, nullptr,
         speed + QStringLiteral("; ") + g_strCommon.Display_Autocorrelation + QStringLiteral(": ? -2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cor " << c.cor << (c.shown ? " with range" : ""));
        View().Cor = c.cor;
        EXPECT_EQ(line->GetInfoText(c.shown), c.text);
    }

    // A roller diameter on the point adds the linear speed last before the note.
    View().Cor = 0;
    ASSERT_TRUE(m_Point->SetRollerDiameter(100.0));
    QString linear;
    // The expected part is taken from the record itself, so what is tested here is its place at
    // the end of the text.
    ASSERT_TRUE(line->GetRecord()->GetLinearSpeedText(linear));
    EXPECT_EQ(line->GetInfoText(&full),
              overall + QStringLiteral("; ") + speed + QStringLiteral("; ") + linear);
}

// The record is stored without a speed, so the note would be the only item left; it is dropped and
// the text stays empty.
TEST_F(TimeLineTextTest, AutocorrelationNoteAloneGivesNoText) {
    StoreRecord(std::vector<float>(100, 1.0f), 1.0, 0.0f);
    View().Cor = 1;
    CTimeRecLine* line = OpenLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetInfoText(nullptr), QString());
    EXPECT_EQ(line->GetInfoText(), QString());
}

// New cells go under m_Point, so it is moved before each one: T1 and T2 end up under two points of
// one machine, T3 under another machine. The file is reopened once, after the last cell.
TEST_F(TimeLineTextTest, LegendAndTimeTextOfOneCellAndOfSeveral) {
    const std::vector<float> values(100, 1.0f);
    int32_t record = 0;
    const int32_t t1 = AddRecordCell(QStringLiteral("T1"), values, 1.0, 0.0f, 25.0, record);
    m_Point = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("P2"));
    const int32_t t2 = AddRecordCell(QStringLiteral("T2"), values, 1.0, 0.0f, 25.0, record);
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    CBranch* fan = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Fan"));
    m_Point = AddBranch(fan, BRANCH_POINT_1D, QStringLiteral("F1"));
    const int32_t t3 = AddRecordCell(QStringLiteral("T3"), values, 1.0, 0.0f, 25.0, record);
    Reopen();
    const QString time = FormatFileTimeMs(MsToFileTime(At(60)));
    View().ViewType = 3;

    CTimeRecLine* line = OpenLine(nullptr, {t1});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLegendText(false), time);
    EXPECT_EQ(line->GetTimeText(), time);
    // The legend of a single cell follows this setting: 1 gives the time, 2 the number of the
    // record and 3 its speed.
    View().WaterfallAxeZ = 2;
    EXPECT_EQ(line->GetLegendText(false), QStringLiteral("1"));
    View().WaterfallAxeZ = 3;
    EXPECT_EQ(line->GetLegendText(false),
              FormatValueText(25.0, 3) + QStringLiteral(" ") + UnitToText(k220::UnitHz));
    View().WaterfallAxeZ = 1;

    // Two cells of one machine start with the measuring point, of two machines with the machine.
    line = OpenLine(nullptr, {t1, t2});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLegendText(false), QStringLiteral("P1\\T1;   ") + time);
    EXPECT_EQ(line->GetTimeText(), GetTreeItemPath(line->GetDataCell(), true) + QStringLiteral("   ") + time);
    line = OpenLine(nullptr, {t1, t3});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLegendText(false), QStringLiteral("Pump\\P1\\T1;   ") + time);
    // View type 1 has no time text, although the line and its record are the same as before.
    View().ViewType = 1;
    EXPECT_EQ(line->GetTimeText(), QString());
}

} // namespace
} // namespace spectest
