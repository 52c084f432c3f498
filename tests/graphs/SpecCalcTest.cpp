// The spectrum computed from a time line's analysis samples: FFT size, spacing, line count and
// values, the frequency unit, the axis texts, failures and the reset.
#include "graphs/data/SpecCalc.h"
#include "controls/Scale.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/TimeCircular.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// A time line that hands out fixed samples; fewer than five are no analysis band.
class SampleLine : public IProviderTimeLine {
public:
    // The read is counted before the size check, so refused requests count too. On failure both
    // output arguments stay as they were.
    bool GetAnalysisSamples(std::vector<float>& samples, double& spacingMs) override {
        ++reads;
        if (values.size() <= 4)
            return false;
        samples = values;
        spacingMs = stepMs;
        return true;
    }
    QString GetYAxisText() override { return yText; }
    QString GetTimeText() override { return QStringLiteral("10:00:00"); }

    std::vector<float> values;
    // Time between two samples in milliseconds; together with the FFT size it fixes the spacing of
    // the spectrum lines.
    double stepMs = 1.0;
    QString yText = QStringLiteral("mm/s");
    int reads = 0;
};

class SpecCalcTest : public ::testing::Test {
protected:
    // The spectrum gives its X values in the globally set frequency unit. Hz is fixed here so that
    // the expected spacings do not depend on the settings, and TearDown restores the old unit.
    void SetUp() override {
        m_Saved = g_UserGlobalSettings.Frequency;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
    }
    void TearDown() override { g_UserGlobalSettings.Frequency = m_Saved; }
    k220::PhysicalUnit m_Saved;
    SampleLine m_Line;
    // Declared after m_Line because it keeps a pointer to it: the line is built first and
    // destroyed last.
    CSpecCalc<SampleLine> m_Spec{&m_Line};
};

TEST(SpecFftSize, PowerOfTwoAtOrBelow) {
    // An exact power stays as it is, other counts go down to the next one, such as 1000 to 512,
    // and zero samples give size 0.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {100, 64}, {512, 512}, {1000, 512}, {4096, 4096}};
    for (const auto& c : cases)
        EXPECT_EQ(SpectrumFftSize(c[0]), c[1]) << c[0];
}

TEST_F(SpecCalcTest, SizesSpacingsAndLineCounts) {
    // For 1000 samples at 1 ms the FFT takes 512, so the spacing is 1000 / (512 * 1) = 1.953125 Hz
    // and the line count 512 / 2.56 + 1 = 201. For 100 samples it takes 64, which gives 64 / 2.56
    // + 1 = 26 lines.
    const struct {
        int samples;
        double stepMs;
        double spacing;
        size_t lines;
    } cases[] = {{1000, 1.0, 1.953125, 201}, {4096, 0.5, 0.48828125, 1601}, {100, 1.0, 1000.0 / 64, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        m_Line.values.assign(c.samples, 0.f);
        m_Line.stepMs = c.stepMs;
        // The spectrum keeps its result, so without the reset the second and third case would
        // still see the lines of the first.
        m_Spec.Reset();
        double spacing = 0;
        ASSERT_TRUE(m_Spec.GetXSpacing(spacing));
        EXPECT_DOUBLE_EQ(spacing, c.spacing);
        std::vector<float> lines;
        ASSERT_TRUE(m_Spec.GetValues(lines));
        EXPECT_EQ(lines.size(), c.lines);
        CScale x;
        ASSERT_TRUE(m_Spec.GetXRange(x));
        EXPECT_DOUBLE_EQ(x.GetFrom(), 0.0);
        EXPECT_DOUBLE_EQ(x.GetMax(), (c.lines - 1) * c.spacing);
    }
    CScale x;
    m_Line.values.assign(1000, 0.f);
    m_Line.stepMs = 1.0;
    m_Spec.Reset();
    ASSERT_TRUE(m_Spec.GetXRange(x));
    // The range ends at the last line and not at half the sampling rate: (201 - 1) * 1.953125 =
    // 390.625 Hz.
    EXPECT_DOUBLE_EQ(x.GetMax(), 390.625);
}

TEST_F(SpecCalcTest, OnlyTheFirstPowerOfTwoSamplesAreUsed) {
    m_Line.values.assign(1000, 0.f);
    // These samples lie behind the 512 that the FFT takes. If a single one were used, the maximum
    // could not be exactly zero.
    for (int i = 512; i < 1000; ++i)
        m_Line.values[i] = 1000.f;
    CScale y;
    ASSERT_TRUE(m_Spec.GetYRange(y));
    EXPECT_DOUBLE_EQ(y.GetMax(), 0.0);
}

TEST_F(SpecCalcTest, SineAndConstantLines) {
    m_Line.values.resize(1024);
    for (int i = 0; i < 1024; ++i)
        m_Line.values[i] = float(std::sin(2 * M_PI * 10 * i / 1024.0));
    EXPECT_NEAR(m_Spec.GetValueAt(10 * 1000.0 / 1024), 0.70711, 1e-4);
    EXPECT_NEAR(m_Spec.GetValueAt(9 * 1000.0 / 1024), 0.35355, 1e-4);
    EXPECT_NEAR(m_Spec.GetValueAt(11 * 1000.0 / 1024), 0.35355, 1e-4);
    CScale y;
    ASSERT_TRUE(m_Spec.GetYRange(y));
    EXPECT_NEAR(y.GetMax(), 0.70711, 1e-4);

    m_Line.values.assign(1024, 3.f);
    m_Spec.Reset();
    std::vector<float> lines;
    ASSERT_TRUE(m_Spec.GetValues(lines));
    EXPECT_NEAR(lines[0], 3 / std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(lines[1], 3 / std::sqrt(2.0), 1e-5);
    for (size_t k = 2; k < lines.size(); ++k)
        ASSERT_NEAR(lines[k], 0.0, 1e-5) << k;
    // Unbounded and undefined positions are no line.
    for (double x : {-1.0, DBL_MAX, -DBL_MAX, double(NAN), 1e300})
        EXPECT_EQ(m_Spec.GetValueAt(x), 0.0) << x;
}

TEST_F(SpecCalcTest, FrequencyUnitAndTexts) {
    m_Line.values.assign(1000, 1.f);
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    double spacing = 0;
    ASSERT_TRUE(m_Spec.GetXSpacing(spacing));
    // CPM is 60 times Hz, so one line is 117.1875 wide; the snapping below relies on this number.
    EXPECT_NEAR(spacing, 1.953125 * 60, 1e-9);
    EXPECT_EQ(m_Spec.GetXUnitText(), UnitToText(k220::UnitCpm));

    EXPECT_EQ(m_Spec.GetYAxisText(), QStringLiteral("mm/s (RMS, Hanning)"));
    EXPECT_EQ(m_Spec.GetValueUnitText(), m_Spec.GetYAxisText());
    // The axis text is put together on each call, so a changed text of the line shows without a
    // reset, unlike changed samples.
    m_Line.yText = QStringLiteral("R");
    EXPECT_EQ(m_Spec.GetYAxisText(), QStringLiteral("R (RMS, Hanning)"));
    EXPECT_EQ(m_Spec.GetTimeText(), QStringLiteral("10:00:00"));
    EXPECT_EQ(m_Spec.GetKind(), 2);
    EXPECT_DOUBLE_EQ(m_Spec.GetWindowNoiseBandwidth(), 1.5);
    // DBL_MAX means that no speed is known for this spectrum.
    EXPECT_EQ(m_Spec.GetSpeedInUnit(k220::UnitHz), DBL_MAX);
    double reference = 0;
    ASSERT_TRUE(m_Spec.GetDbReference(reference));
    EXPECT_EQ(reference, 1.0);
    CScale scale;
    scale.SetRange(0, 1000);
    double x = 100.0;
    ASSERT_TRUE(m_Spec.SnapX(scale, x));
    EXPECT_NEAR(x, 117.1875, 1e-9);
    x = 5000;
    ASSERT_TRUE(m_Spec.SnapX(scale, x));
    EXPECT_EQ(x, 1000.0);
}

TEST_F(SpecCalcTest, NoAnalysisSamplesFailEveryOperation) {
    m_Line.values.assign(4, 1.f); // a band of four samples
    CScale scale;
    double spacing = 0;
    std::vector<float> lines;
    EXPECT_FALSE(m_Spec.GetXRange(scale));
    EXPECT_FALSE(m_Spec.GetYRange(scale));
    EXPECT_FALSE(m_Spec.GetXSpacing(spacing));
    EXPECT_FALSE(m_Spec.GetValues(lines));
    // GetValueAt has no way to report a failure, so its result is 0 when there is no spectrum.
    EXPECT_EQ(m_Spec.GetValueAt(0.0), 0.0);
    EXPECT_TRUE(m_Spec.GetXUnitText().isEmpty());
    EXPECT_FALSE(m_Spec.IsComputed());
}

TEST_F(SpecCalcTest, ComputedOnceUntilReset) {
    m_Line.values.assign(1024, 2.f);
    EXPECT_NEAR(m_Spec.GetValueAt(0.0), 2 / std::sqrt(2.0), 1e-5);
    CScale scale;
    ASSERT_TRUE(m_Spec.GetXRange(scale));
    ASSERT_TRUE(m_Spec.GetYRange(scale));
    // The value and both ranges come from a single computation, so the line was asked for its
    // samples once.
    EXPECT_EQ(m_Line.reads, 1);
    // A reload of the line's samples reaches the spectrum only through Reset.
    m_Line.values.assign(1024, 4.f);
    EXPECT_NEAR(m_Spec.GetValueAt(0.0), 2 / std::sqrt(2.0), 1e-5);
    m_Spec.Reset();
    EXPECT_FALSE(m_Spec.IsComputed());
    EXPECT_NEAR(m_Spec.GetValueAt(0.0), 4 / std::sqrt(2.0), 1e-5);
    EXPECT_EQ(m_Line.reads, 2);
}

// A time waveform stored through the data layer and read back from the reopened file feeds
// both the computed spectrum and the circular display.
class StoredTimeRecordTest : public graphtest::GraphDbTest {};

TEST_F(StoredTimeRecordTest, SpectrumAndCircularFromAStoredRecord) {
    auto* cell = AddCell<CDataCellTimeType>(CDataCellTime::kDataType, QStringLiteral("Time"));
    ASSERT_NE(cell, nullptr);
    std::vector<DynSample> stored(1024);
    for (int i = 0; i < 1024; ++i)
        stored[i] = {float(std::sin(2 * M_PI * 10 * i / 1024.0)), 0};
    int32_t id = 0;
    // The id goes in as 0 for a new record and comes back as the id that the read below uses.
    ASSERT_TRUE(
        cell->StoreDynRecordValues(id, MsToFileTime(At(0)), 1024, 1.0, 25.0, 0, 0, stored.data(), 0.f, 3, 0));
    // Only the id survives the closing of the database, so the cell is looked up again after it
    // has been opened.
    const int32_t cellId = cell->GetId();
    m_Db->CloseDatabase();
    Open();
    auto* reopened = dynamic_cast<CDataCellTimeType*>(m_Db->FindCell(cellId));
    ASSERT_NE(reopened, nullptr);
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    ASSERT_TRUE(reopened->ReadTimeRecord(id, hdr, samples));
    ASSERT_EQ(samples.size(), 1024u);

    // This fixture does not set the frequency unit as SpecCalcTest does, so the test sets Hz for
    // the spectrum itself and restores the unit afterwards.
    const k220::PhysicalUnit saved = g_UserGlobalSettings.Frequency;
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    SampleLine line;
    for (const DynSample& sample : samples)
        line.values.push_back(float(sample.value));
    line.stepMs = hdr.DataStep;
    CSpecCalc<SampleLine> spectrum(&line);
    EXPECT_NEAR(spectrum.GetValueAt(10 * 1000.0 / 1024), 0.70711, 1e-4);
    g_UserGlobalSettings.Frequency = saved;

    // 25 Hz at 1 ms with a cursor in mode 1: one turn per 40 samples.
    CCursorDynamic cursor;
    cursor.SetMode(1);
    CircularSource source;
    // The source only points into the line's samples, so the vector must not change or go away
    // while the source is in use.
    source.values = line.values.data();
    source.count = int32_t(line.values.size());
    source.minimum = -1;
    source.maximum = 1;
    source.dataStepMs = hdr.DataStep;
    source.speedHz = hdr.Speed;
    source.cursor = &cursor;
    CTimeRecCircular circular(nullptr);
    circular.SetPoints(BuildCircularPoints(source), source);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(circular.GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 1024u);
    // At 25 Hz a turn takes 40 ms, which is 40 samples. Samples 0, 40 and 80 therefore lie one
    // full turn apart and share the start angle of 90 degrees.
    for (int i : {0, 40, 80})
        EXPECT_NEAR(std::atan2(points[i].y, points[i].z) * 180 / M_PI, 90.0, 1e-9) << i;
    CScale t;
    ASSERT_TRUE(circular.GetTimeRange(t));
    // The time range covers all the samples: 1024 at 1 ms each.
    EXPECT_DOUBLE_EQ(t.GetMax(), 1024.0);
}

} // namespace
