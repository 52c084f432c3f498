// The octave buffer over a real file: records stored through the octave cell, the file
// reopened, then the bars, texts, record order and limit lines read through the buffer.
#include "graphs/data/BufferOctSpec.h"
#include "graphs/data/Cursor.h"
#include "model/cells/CellIsoLimits.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/graphs/OctSpecTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using octspec_test::OctSpecBufferTest;
using octspec_test::StoredBand;

// Pairs of level and centre frequency in Hz. The highest level, 8, is the fourth band and not the
// last, so a maximum can't be confused with the final value.
const std::vector<StoredBand> kFive = {{1, 31.5}, {2, 63}, {4, 125}, {8, 250}, {5, 500}};

// With no bands the X range still succeeds with a small default span, while the Y range reports
// failure. The cursor queries answer with -DBL_MAX and an empty text.
TEST_F(OctSpecBufferTest, NoBandsGiveTheEmptyAnswers) {
    StoreOctave(1, {});
    MakeBuffer();
    CProviderOctSpec* p = Shown();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetKind(), 13);
    CScale x, y;
    ASSERT_TRUE(p->GetXRange(x));
    EXPECT_DOUBLE_EQ(x.from, 0.001);
    EXPECT_DOUBLE_EQ(x.to, 1.0);
    EXPECT_FALSE(p->GetYRange(y));
    CCursorStatic cursor;
    cursor.SetPosition(1.0, false);
    EXPECT_EQ(p->GetValueAtCursor(&cursor), -DBL_MAX);
    EXPECT_TRUE(p->GetXTextAtCursor(&cursor).isEmpty());
    // With no bar to snap to, the position must come back unchanged.
    double snap = 2.7;
    p->SnapX(x, snap);
    EXPECT_DOUBLE_EQ(snap, 2.7);
}

TEST_F(OctSpecBufferTest, BandsRangesAndTheCursorHalfWay) {
    StoreOctave(1, kFive);
    MakeBuffer();
    CProviderOctSpec* p = Shown();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Levels(p), (std::vector<double>{1, 2, 4, 8, 5}));
    CScale x, y;
    ASSERT_TRUE(p->GetXRange(x));
    // Bars stand at 1 to 5, and the axis ends one step past the last: 5 + 1 = 6.
    EXPECT_DOUBLE_EQ(x.to, 6.0);
    ASSERT_TRUE(p->GetYRange(y));
    EXPECT_DOUBLE_EQ(y.from, 0.0);
    EXPECT_DOUBLE_EQ(y.to, 8.0);
    CCursorStatic cursor;
    // Half way between bars 3 and 4 the lower one wins. The snap gives 3, and the value and text
    // come from that same bar: level 4 at 125 Hz.
    cursor.SetPosition(3.5, false);
    double snap = 3.5;
    p->SnapX(x, snap);
    EXPECT_DOUBLE_EQ(snap, 3.0);
    EXPECT_DOUBLE_EQ(p->GetValueAtCursor(&cursor), 4.0);
    EXPECT_EQ(p->GetXTextAtCursor(&cursor), QStringLiteral("125"));
    EXPECT_EQ(p->GetXUnitText(), QStringLiteral("Hz"));
    // The painter's names answer the same.
    std::vector<OctaveBand> bands;
    // The returned 1 is not the number of bands; those are counted in the vector.
    EXPECT_EQ(p->GetBands(bands), 1);
    EXPECT_EQ(bands.size(), 5u);
}

// Records hold RMS values, so each expected number is the stored one times the detection factor
// and the unit factor. For P-P the fourth band becomes 8 * 2.828 = 22.63. Both totals scale alike,
// while frequencies stay as stored.
TEST_F(OctSpecBufferTest, DetectionAndUnitScaleTheBandsAndTotals) {
    const double r2 = std::sqrt(2.0);
    struct Case {
        const char* what;
        k220::PhysicalUnit view;
        int detection;
        double factor;
    } cases[] = {
        {"equal units, RMS: untouched", k220::UnitMPerS2, 1, 1.0},
        {"equal units, P-P: 2 sqrt 2", k220::UnitMPerS2, 3, 2 * r2},
        {"equal units, 0-P: sqrt 2", k220::UnitMPerS2, 2, r2},
        {"g, RMS", k220::UnitG, 1, 0.10197162129779283},
    };
    // The last three arguments are the linear total 4, the weighted total 3 and the weighting 1,
    // as the checks below read them back.
    StoreOctave(1, kFive, 4.0, 3.0, 1);
    MakeBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Params.ViewParams->ViewUnit = c.view;
        m_Buffer->SetDetection(c.detection);
        // Fetched only after the unit and detection are set, so the bands read below reflect this
        // case.
        CProviderOctSpec* p = Shown();
        ASSERT_NE(p, nullptr);
        std::vector<OctaveBand> bands;
        int n = 0, weighting = 0;
        double weighted = 0, linear = 0;
        ASSERT_TRUE(p->GetBands(bands, n, weighted, weighting, linear));
        EXPECT_EQ(n, 5);
        EXPECT_EQ(weighting, 1);
        EXPECT_NEAR(bands[3].level, 8 * c.factor, 1e-12);
        EXPECT_NEAR(linear, 4 * c.factor, 1e-12);
        EXPECT_NEAR(weighted, 3 * c.factor, 1e-12);
        EXPECT_EQ(bands[3].frequency, 250.0);
        EXPECT_EQ(p->GetBlockDetection(), c.detection);
    }
}

// A level is 20 * log10(level / reference): 1e-3 over 1e-6 gives 60 dB, and 1 over 1e-6 gives 120
// dB. Zero has no logarithm and is kept at 0, so it reads the same as a level equal to the
// reference.
TEST_F(OctSpecBufferTest, DecibelsLeaveZeroLevelsAtZero) {
    StoreOctave(1, {{0, 31.5}, {1e-3, 63}, {1, 125}}, 0.0, 1e-6, 2);
    MakeBuffer();
    m_Buffer->SetYAxisType(3);
    CProviderOctSpec* p = Shown();
    ASSERT_NE(p, nullptr);
    // m/s² refers to 1 µm/s².
    const std::vector<double> levels = Levels(p);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], 0.0);
    EXPECT_NEAR(levels[1], 60.0, 1e-9);
    EXPECT_NEAR(levels[2], 120.0, 1e-9);
    double reference = 0;
    EXPECT_TRUE(p->GetDbReference(reference));
    EXPECT_DOUBLE_EQ(reference, 1e-6);
    EXPECT_EQ(p->GetUnitText(), QStringLiteral("dB/1e-06m/s\u00B2"));
    // The linear total 0 stays 0, the weighted one 1 µm/s² is 0 dB.
    EXPECT_EQ(p->GetLegendText(false), QStringLiteral("L:0.0, B:0.0 dB/1e-06m/s\u00B2"));
    // Back to a linear axis the block is rebuilt.
    m_Buffer->SetYAxisType(1);
    // The provider obtained before the axis change is still used here, and its third level is the
    // stored 1 again instead of 120.
    EXPECT_DOUBLE_EQ(Levels(p)[2], 1.0);
}

// Weightings 1 to 4 add the total lettered A to D; 0 and 5 leave it out. Detection 2 scales both
// totals, 4 * 1.414 = 5.66 and 3 * 1.414 = 4.24, and detection 4 shows the plain value without a
// suffix.
TEST_F(OctSpecBufferTest, LegendByWeightingAndTheLinearUnitTexts) {
    struct Case {
        int32_t weighting;
        int detection;
        const char* legend;
    } cases[] = {
        {0, 1, "L:4 m/s\u00B2 (RMS)"},
        {5, 1, "L:4 m/s\u00B2 (RMS)"},
        {1, 1, "L:4, A:3 m/s\u00B2 (RMS)"},
        {2, 1, "L:4, B:3 m/s\u00B2 (RMS)"},
        {3, 1, "L:4, C:3 m/s\u00B2 (RMS)"},
        {4, 1, "L:4, D:3 m/s\u00B2 (RMS)"},
        {1, 2, "L:5.66, A:4.24 m/s\u00B2 (0-P)"},
        {0, 4, "L:4 m/s\u00B2"},
    };
    // One record is stored per case, in case order, so both times and ids rise with the index.
    for (size_t i = 0; i < std::size(cases); ++i)
        StoreOctave(double(i + 1), kFive, 4.0, 3.0, cases[i].weighting);
    MakeBuffer();
    // Sorting by id in ascending order makes record i belong to case i. Another order would
    // compare legends with the wrong records.
    m_Params.ViewParams->WaterfallAxeZ = 2;
    m_Buffer->SetOrderType(1);
    COctSpecRecVector* v = m_Buffer->GetActiveVector();
    ASSERT_NE(v, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].legend);
        m_Buffer->SetDetection(cases[i].detection);
        // Selecting the record is what makes Shown() return its provider in the next step.
        ASSERT_TRUE(v->SetCurrentIndex(int64_t(i)));
        CProviderOctSpec* p = Shown();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetLegendText(false), QString::fromUtf8(cases[i].legend));
    }
}

// Key 1 sorts by time and key 2 by id; order type 1 is ascending and 2 descending. Insertion order
// late, early, middle gives a different sequence for each combination tested, so a mixed-up key or
// direction shows.
TEST_F(OctSpecBufferTest, SortKeyAndDirection) {
    // Stored so that time and id orders differ: the later record has the smaller id.
    const int32_t late = StoreOctave(30, kFive);
    const int32_t early = StoreOctave(10, kFive);
    const int32_t middle = StoreOctave(20, kFive);
    MakeBuffer();
    ASSERT_NE(m_Buffer->GetActiveVector(), nullptr);
    m_Buffer->SetSortKey(1);
    m_Buffer->SetOrderType(1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{early, middle, late}));
    m_Buffer->SetSortKey(2);
    EXPECT_EQ(Order(), (std::vector<int32_t>{late, early, middle}));
    m_Buffer->SetOrderType(2);
    EXPECT_EQ(Order(), (std::vector<int32_t>{middle, early, late}));
    EXPECT_EQ(m_Buffer->GetSortKey(), 2);
    EXPECT_EQ(m_Buffer->GetOrderType(), 2);
    // Out of range the settings decide.
    m_Params.ViewParams->WaterfallAxeZ = 7;
    // The fallback is 3, which differs from the key 2 set earlier, so a leftover value would fail
    // the check.
    g_UserGlobalSettings.SortMeasBy = 3;
    EXPECT_EQ(m_Buffer->GetSortKey(), 3);
}

// Bounds lie between neighbouring bands, so three bands give two lines and a single band gives
// none.
TEST_F(OctSpecBufferTest, LimitLinesFromTheSeverityBands) {
    const std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
    // The case table indexes the first three levels, so fewer must stop the test here.
    ASSERT_GE(levels.size(), 3u);
    struct Case {
        const char* what;
        std::vector<double> limits;
        std::vector<int32_t> ids;
        int32_t detectTp;
        size_t lines;
    } cases[] = {
        {"three bands, P-P limits", {2.0, 4.0}, {levels[0].Id, levels[1].Id, levels[2].Id}, 3, 2},
        {"one band", {}, {levels[0].Id}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<LimitsPack> pack;
        ASSERT_TRUE(BuildLimitsPack(pack, QStringLiteral("Zones"), QString(), QString(), k220::UnitMPerS2,
                                    c.detectTp, c.limits, c.ids, 0));
        // Must come before the move below, which leaves this pointer null.
        pack->type = LIMIT_PACK_THRESHOLD;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(pack));
        m_Cell->AdoptLimitPacks(packs);
        ASSERT_TRUE(m_Cell->InsertIntoDb());
        StoreOctave(1, kFive);
        MakeBuffer();
        std::vector<LimitLine> lines;
        m_Buffer->GetLimitLines(lines);
        // Asserted before any element is read; the one-band case then ends at the continue.
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines != 2)
            continue;
        const double r2 = std::sqrt(2.0);
        // RMS bounds in RMS display detection; the more severe upper band gives its colour.
        EXPECT_NEAR(lines[0].value, 2.0 / (2 * r2), 1e-12);
        EXPECT_NEAR(lines[1].value, 4.0 / (2 * r2), 1e-12);
        EXPECT_EQ(lines[0].color, COLORREF(levels[1].Color));
        EXPECT_EQ(lines[1].color, COLORREF(levels[2].Color));
        // Cached until the detection changes.
        m_Buffer->SetDetection(3);
        CProviderOctSpec* p = Shown();
        ASSERT_NE(p, nullptr);
        p->GetLimitLines(lines);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].value, 2.0, 1e-12);
        // An invalid detection keeps the cache.
        m_Buffer->SetDetection(12);
        // The view detection reads 1 after the rejected 12, yet the line stays at the P-P value
        // 2.0.
        EXPECT_EQ(m_Params.ViewParams->ViewDetectTp, 1);
        m_Buffer->GetLimitLines(lines);
        EXPECT_NEAR(lines[0].value, 2.0, 1e-12);
    }
}

// Activating a record through its provider must change what the whole buffer shows, and the
// provider must remain the same object.
TEST_F(OctSpecBufferTest, ActiveRecordAndCellQueries) {
    const int32_t first = StoreOctave(1, kFive);
    StoreOctave(2, kFive);
    MakeBuffer();
    COctSpecRecVector* v = m_Buffer->GetActiveVector();
    ASSERT_NE(v, nullptr);
    CRecOctSpec* other = nullptr;
    int64_t count = 0;
    ASSERT_TRUE(v->GetCount(count));
    ASSERT_EQ(count, 2);
    // Index 1 holds the record stored first, as the id check below confirms: here the later record
    // comes first and starts out active.
    ASSERT_TRUE(v->GetRecord(1, other));
    CProviderOctSpec* p = other->GetProvider();
    EXPECT_FALSE(p->IsActiveRecord());
    ASSERT_TRUE(p->MakeActive());
    EXPECT_TRUE(p->IsActiveRecord());
    EXPECT_EQ(Shown(), p);
    EXPECT_EQ(other->GetId(), first);
    EXPECT_EQ(p->GetOctaveCell(), m_Cell);
    EXPECT_DOUBLE_EQ(p->GetRecordTime(), At(1));
    EXPECT_EQ(m_Buffer->GetViewKind(), 1);
    // Only the end of the path is compared, which leaves the test independent of the cell's
    // parents.
    EXPECT_TRUE(p->GetCellPathText().endsWith(QStringLiteral("Octave")));
    double confirm = 0;
    // The record was never confirmed, so the time query fails and the text is empty.
    EXPECT_FALSE(p->GetConfirmTime(confirm));
    EXPECT_TRUE(p->GetConfirmText().isEmpty());
}

} // namespace
