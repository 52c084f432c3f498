// The arithmetic of the time-signal line on sample arrays: index bounds, values at a
// position and over bands, snapping, the analysis band and the bearing peak hold.
#include "graphs/data/TimeLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

TEST(TimeLineMath, IndexBoundsAndValueAtPosition) {
    const std::vector<float> s{1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(TimeLowerIndex(c.t, n), c.lower);
        EXPECT_EQ(TimeUpperIndex(c.t, n), c.upper);
        EXPECT_DOUBLE_EQ(TimeSampleAt(s.data(), n, c.t), c.value);
    }
    EXPECT_EQ(TimeSampleAt(s.data(), n, std::nan("")), 0.0);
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
        double value = -1;
        EXPECT_EQ(TimeBandValue(s.data(), n, c.a, c.b, c.measure, value), c.ok);
        EXPECT_NEAR(value, c.value, 1e-6);
    }
}

TEST(TimeLineMath, AnalysisBandNeedsMoreThanFourSamples) {
    std::vector<float> s(200);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(i);
    std::vector<float> band;
    EXPECT_FALSE(CutAnalysisBand(s, 10.0, 3.0, band));
    EXPECT_TRUE(band.empty());
    ASSERT_TRUE(CutAnalysisBand(s, 10.4, 100.0, band));
    ASSERT_EQ(band.size(), 100u);
    EXPECT_EQ(band.front(), 10.0f);
    EXPECT_EQ(band.back(), 109.0f);
    // The end is cut to the last sample, which is not included.
    ASSERT_TRUE(CutAnalysisBand(s, 150.0, 1e9, band));
    EXPECT_EQ(band.size(), 49u);
    EXPECT_FALSE(CutAnalysisBand(s, DBL_MAX, 100.0, band));
    EXPECT_FALSE(CutAnalysisBand({}, 0.0, 100.0, band));
}

TEST(TimeLineMath, DecayingPeakHold) {
    // A sample above the decayed hold is taken as it is.
    std::vector<float> s{1.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    ApplyDecayingPeakHold(s, 4.7);
    const double e1 = std::exp(-1.0);
    const double expected[] = {1.0, e1, e1 * e1, 0.5, 2.0};
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i], expected[i], 1e-6) << i;
}

TEST(TimeLineMath, XUnitCodes) {
    k220::PhysicalUnit ms{36, 19, 5, {}, 0}, s{36, 19, 4, {}, 0}, us{36, 19, 6, {}, 0};
    EXPECT_EQ(TimeXUnitCode(ms), 1);
    EXPECT_EQ(TimeXUnitCode(s), 2);
    EXPECT_EQ(TimeXUnitCode(us), 0);
    EXPECT_EQ(TimeXUnitCode(k220::UnitHz), 0);
}

} // namespace

// --- The line of a stored time record ---------------------------------------------------

#include "SpecRecordTestSupport.h"

#include "database/I_Db.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"

namespace spectest {
namespace {

class TimeRecLineTest : public SpecRecordTest {
protected:
    // Stores one record of the samples at stepMs with the DC offset, then reopens the file.
    void StoreRecord(const std::vector<float>& values, double stepMs, float dcA) {
        auto* cell = AddSpec<CDataCellTime>(QStringLiteral("T1"), k220::UnitMPerS2);
        ASSERT_NE(cell, nullptr);
        std::vector<DynSample> samples;
        for (float v : values)
            samples.push_back({v, 0});
        int32_t id = 0;
        ASSERT_TRUE(cell->StoreTimeRecordValues(id, MsToFileTime(At(60)), int32_t(samples.size()), stepMs,
                                                DBL_MAX, 1, samples.data(), dcA, 0, 0.0, 0, 0));
        m_CellId = cell->GetId();
        m_RecordId = id;
        Reopen();
    }
    CTimeRecLine* OpenLine(ICCursor* cursor = nullptr) {
        auto* cell = m_Db->FindCell(m_CellId);
        if (!cell)
            return nullptr;
        m_Params.Cells.RemoveAll();
        m_Params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        m_Params.ActiveCell = 0;
        View().ViewUnit = k220::UnitMPerS2;
        m_Buffer = std::make_unique<CBuffer_Time>(m_Db.get(), &m_Params, &m_Stop, cursor);
        TimeRecordProviderFactories f;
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
    std::unique_ptr<CBuffer_Time> m_Buffer;
};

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
    EXPECT_NEAR(range.to, 2.0, 1e-9);
    EXPECT_EQ(line->GetSampleCount(), 2000);
    EXPECT_EQ(line->GetKind(), 1);
    EXPECT_NEAR(line->GetValueAt(0.0025), -1.0, 1e-6); // halfway between 1 and -3
    EXPECT_NEAR(line->GetValueAt(0.00303), -3.0, 1e-6);
    EXPECT_EQ(line->GetValueAt(DBL_MAX), 0.0);
    double x = 0.0125;
    ASSERT_TRUE(line->SnapX(range, x));
    EXPECT_NEAR(x, 0.013, 1e-12);

    CCursorDynamic marker;
    marker.SetPosition(0.002, false);
    marker.SetSidebandSpacing(0.002, false);
    const struct {
        int mode;
        double value;
    } modes[] = {{9, 5.0}, {8, -3.0}, {4, std::sqrt(14.0 / 3.0)}, {1, 1.0}, {2, 0.0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        marker.SetMode(m.mode);
        EXPECT_NEAR(line->GetMarkerValue(&marker), m.value, 1e-6);
    }
    double rms = 0;
    ASSERT_TRUE(line->GetRangeRms(0.002, 50.0, rms));
    EXPECT_NEAR(rms, std::sqrt(14.0 / 1998.0), 1e-6);
    ASSERT_TRUE(line->GetOverallRms(rms));
    EXPECT_NEAR(rms, std::sqrt(14.0 / 2000.0), 1e-6);

    // The spectrum is made once and kept.
    IProviderSpecLine* first = nullptr;
    IProviderSpecLine* again = nullptr;
    ASSERT_TRUE(line->GetSpectrumProvider(first));
    ASSERT_TRUE(line->GetSpectrumProvider(again));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, again);

    EXPECT_TRUE(line->MakeActiveRecord());
    EXPECT_TRUE(line->IsActiveRecord());
}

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
    cursor.SetMode(4);
    cursor.SetPosition(10.0, false); // milliseconds: the record lasts 200 ms
    cursor.SetSidebandSpacing(3.0, false);
    EXPECT_FALSE(line->GetAnalysisSamples(s, spacing));
    cursor.SetSidebandSpacing(100.0, false);
    ASSERT_TRUE(line->GetAnalysisSamples(s, spacing));
    EXPECT_EQ(s.size(), 100u);
    EXPECT_DOUBLE_EQ(spacing, 1.0);
    cursor.SetMode(1);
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
    EXPECT_TRUE(line->RebuildLabels());
    ASSERT_TRUE(line->AddLabel(QStringLiteral("knock"), 0, 0, 1, 1.5, 0.25));
    EXPECT_TRUE(line->HasUserLabels());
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
    line->SaveLabels();
    // A label added and deleted while hidden leaves no stored copy behind.
    ASSERT_TRUE(line->AddLabel(QStringLiteral("brief"), 0, 0, 1, 0.5, 0.25));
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

} // namespace
} // namespace spectest
