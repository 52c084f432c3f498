/*
 * Checks the series behind a trend: how it loads a cell's stored values, orders and converts them,
 * answers cursor queries and keeps its labels. A series loads when its points or ranges are first
 * needed and again after a release, taking display mode and view unit from the window it belongs
 * to. Labels are held as movable objects while shown and written back into the cell's database
 * row, where amplitude and phase labels lie together, so a save has to leave the other kind alone.
 * Which series is current is kept by the buffer, not by the series.
 */
#include "TrendCellsSupport.h"

#include "controls/GraphStyleSet.h"
#include "core/PhysicalUnitUtils.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/BandQueries.h"
#include "model/tree/TreePaths.h"

using namespace trendtest;

namespace {

class StaticTrendProviderTest : public TrendCellsTest {};

TEST_F(StaticTrendProviderTest, PointsSortedByTimeWithTheirRanges) {
    // Stored out of time order. The middle entry also carries severity 2, with DBL_MAX standing
    // for no phase.
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{36000, 2}, {32400, 5, DBL_MAX, 2}, {39600, 1}});
    MakeTrendBuffer(std::vector<CDataCell*>{cell});
    IProviderTrend* series = Amplitude(0);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(series->GetPoints(points));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].z, At(32400));
    EXPECT_EQ(points[1].z, At(36000));
    EXPECT_EQ(points[2].z, At(39600));
    // The values move with their times: 5 was stored second but is the earliest.
    EXPECT_EQ(Ys(series), (std::vector<double>{5, 2, 1}));
    CScale time, value;
    ASSERT_TRUE(series->GetTimeRange(time));
    ASSERT_TRUE(series->GetValueRange(value));
    EXPECT_EQ(time.from, At(32400));
    EXPECT_EQ(time.to, At(39600));
    EXPECT_EQ(value.from, 1);
    EXPECT_EQ(value.to, 5);
    // The severity's colour from the database, the background colour without one.
    int32_t colour = 0;
    ASSERT_TRUE(m_Db->GetSeverityColor(2, colour));
    EXPECT_EQ(points[0].severity, 2);
    EXPECT_EQ(points[0].colour, COLORREF(colour));
    // A value stored without a severity is marked -1.
    EXPECT_EQ(points[1].severity, -1);
    EXPECT_EQ(points[1].colour, g_GraphStyleSet.clrBackground);
}

TEST_F(StaticTrendProviderTest, ValuesConvertedIntoTheViewUnit) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 0.002}, {10, 0.004}}, nullptr, k220::UnitMPerS);
    MakeTrendBuffer(std::vector<CDataCell*>{cell});
    // Set before the first load, because the points are converted while loading. Changed later, it
    // would take effect only with the next load.
    m_Params.ViewParams->ViewUnit = k220::UnitMmPerS;
    IProviderTrend* series = Amplitude(0);
    const std::vector<double> ys = Ys(series);
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_NEAR(ys[0], 2, 1e-12);
    EXPECT_NEAR(ys[1], 4, 1e-12);
    k220::PhysicalUnit stored;
    // After loading, this is the unit the points are held in, mm/s, while GetUnit still gives the
    // cell's own m/s.
    EXPECT_TRUE(k220::UnitsEqual(series->GetStoredUnit(stored), k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(series->GetUnit(), k220::UnitMPerS));
    QString text;
    EXPECT_EQ(series->GetUnitText(text), UnitToText(k220::UnitMmPerS));
    // The axis says the detection the values are given in.
    EXPECT_EQ(series->GetYCaption(), UnitWithDetectionText(k220::UnitMmPerS, cell->GetOverallDetectType()));
}

TEST_F(StaticTrendProviderTest, CursorFindsTheNearerPointAndTheEarlierOnATie) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 1}, {10, 2}, {20, 3}});
    MakeTrendBuffer(std::vector<CDataCell*>{cell});
    IProviderTrend* series = Amplitude(0);
    struct Case {
        double seconds;
        double value;
    };
    // The points lie at 0, 10 and 20 seconds with values 1, 2 and 3. At 5 and 15 seconds two of
    // them are equally near and the earlier wins, giving 1 and 2. A cursor far outside takes the
    // end point on its side.
    const Case cases[] = {{4, 1}, {6, 2}, {5, 1}, {15, 2}, {-100, 1}, {100, 3}};
    CCursorStatic cursor;
    for (const Case& c : cases) {
        cursor.SetPosition(At(c.seconds), false);
        double value = -1, time = -1;
        EXPECT_TRUE(series->GetValueAtCursor(&cursor, value));
        EXPECT_EQ(value, c.value) << c.seconds;
        EXPECT_TRUE(series->GetPairAtCursor(&cursor, time, value));
        // Works the time out from the value: value v lies at 10 * (v - 1) seconds, so 3 belongs to
        // 20.
        EXPECT_EQ(time, At(10 * (c.value - 1))) << c.seconds;
    }
    // This family sets no event marks.
    uint8_t mark = 9;
    // The 9 beforehand shows that the 0 was really written.
    EXPECT_TRUE(series->GetEventMarkAtCursor(&cursor, mark));
    EXPECT_EQ(mark, 0);
    double value = -1;
    EXPECT_FALSE(series->GetValueAtCursor(nullptr, value));
    // A failed query still writes its result: the -1 has become 0, so callers must go by the
    // return value and not by the number.
    EXPECT_EQ(value, 0);

    double time = 0;
    // A position beyond either end gives the end point: 50 the last, -3 the first. The time
    // pointer may be null if only the value is wanted.
    EXPECT_TRUE(series->GetValuesAt(50, &time, &value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(time, At(20));
    EXPECT_TRUE(series->GetValuesAt(-3, nullptr, &value));
    EXPECT_EQ(value, 1);

    CDataCell* empty = AddVelocity(QStringLiteral("Empty"));
    MakeTrendBuffer(std::vector<CDataCell*>{empty});
    // With no points there is no end point to fall back on, so the query fails.
    EXPECT_FALSE(Amplitude(0)->GetValuesAt(50, &time, &value));
    EXPECT_FALSE(Amplitude(0)->GetValueAtCursor(&cursor, value));
}

TEST_F(StaticTrendProviderTest, HiddenLabelsStayThroughASave) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 1}});
    StoreLabels(cell, {{QStringLiteral("a1"), 1, 1}, {QStringLiteral("p1"), 2, 1}});
    // Display mode 0 hides the labels and 1 shows them; the stored result has to be the same for
    // both.
    struct Case {
        int display;
        std::vector<QString> shown;
        std::vector<QString> afterAdd; // stored amplitude and phase labels once one is added
    };
    // A save puts the amplitude labels behind those of the other kind, which is why p1 comes first
    // although a1 was stored first. In the hidden case a1 must survive a save that is made while
    // the series lists no labels.
    const Case cases[] = {
        {0, {}, {QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("new")}},
        {1, {QStringLiteral("a1")}, {QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("new")}},
    };
    for (const Case& c : cases) {
        // Stored anew in each pass, since the pass before ends with a1 deleted.
        StoreLabels(cell, {{QStringLiteral("a1"), 1, 1}, {QStringLiteral("p1"), 2, 1}});
        MakeTrendBuffer(std::vector<CDataCell*>{cell});
        // The mode has to be set before loading, which is when the label list is built.
        m_Buffer->SetDisplayMode(c.display);
        IProviderTrend* series = Amplitude(0);
        ASSERT_TRUE(series->LoadData());
        std::vector<QString> shown;
        for (const CMovableLabel* l : *series->GetLabelList())
            shown.push_back(l->m_Identity);
        EXPECT_EQ(shown, c.shown) << c.display;
        ASSERT_TRUE(series->AddLabel(QStringLiteral("note"), At(0), 1.5, 1, At(0), 1));
        std::vector<QString> stored = Guids(Row(cell->GetId()));
        ASSERT_EQ(stored.size(), 3u);
        // The identity of an added label is not known in advance, so a fixed word takes its place.
        // The size check above keeps the index valid.
        stored[2] = QStringLiteral("new");
        EXPECT_EQ(stored, c.afterAdd) << c.display;
        // The new label is stored in the cell's unit: 1.5 mm/s.
        EXPECT_NEAR(Row(cell->GetId())[2].textY, 1.5, 1e-12);
        // Deleting the one added removes just it, shown or not.
        const QString added = series->GetLabelList()->back()->m_Identity;
        EXPECT_TRUE(series->DeleteLabel(added));
        EXPECT_EQ(Guids(Row(cell->GetId())),
                  (std::vector<QString>{QStringLiteral("p1"), QStringLiteral("a1")}));
        EXPECT_FALSE(series->DeleteLabel(QStringLiteral("unknown")));
        // Deleting all empties this kind only.
        EXPECT_TRUE(series->DeleteAllLabels());
        // The phase label remains, as it belongs to the other kind.
        EXPECT_EQ(Guids(Row(cell->GetId())), std::vector<QString>{QStringLiteral("p1")});
    }
}

TEST_F(StaticTrendProviderTest, ReloadBuildsTheLabelsOnlyWhileShown) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 1}});
    StoreLabels(cell, {{QStringLiteral("a1"), 1, 1}, {QStringLiteral("a2"), 1, 1}});
    MakeTrendBuffer(std::vector<CDataCell*>{cell});
    IProviderTrend* series = Amplitude(0);
    ASSERT_TRUE(series->LoadData());
    // Hiding empties only the list in memory. The third round gets both labels back from the
    // database.
    for (int display : {1, 0, 1}) {
        m_Buffer->SetDisplayMode(display);
        EXPECT_TRUE(series->ReloadLabels());
        EXPECT_EQ(series->GetLabelList()->size(), display ? 2u : 0u);
    }
    // Stored in m/s, shown in the series' mm/s.
    EXPECT_NEAR(series->GetLabelList()->front()->m_TextY, 2, 1e-12);
    // A series that belongs to no trend has no cell to read from or write to. It refuses both and
    // leaves the time it is given untouched.
    IProviderTrend bare;
    EXPECT_FALSE(bare.ReloadLabels());
    EXPECT_FALSE(bare.SaveLabels());
    double ms = 5;
    EXPECT_EQ(bare.GetConfirmTime(ms), 0);
    EXPECT_EQ(ms, 5);
}

TEST_F(StaticTrendProviderTest, LabelOfAnotherAxisKindStaysWhileItsMovableExists) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 1}});
    // The stored label x2 has axis kind 2 and the window has 1, so loading never makes a movable
    // for it. The first pass adds one by hand, the second goes without.
    for (bool movableExists : {true, false}) {
        StoreLabels(cell, {{QStringLiteral("x2"), 1, 2}, {QStringLiteral("x1"), 1, 1}});
        MakeTrendBuffer(std::vector<CDataCell*>{cell});
        m_Buffer->SetDisplayMode(1);
        IProviderTrend* series = Amplitude(0);
        ASSERT_TRUE(series->LoadData());
        ASSERT_EQ(series->GetLabelList()->size(), 1u); // x1 only
        if (movableExists) {
            auto* other = new CMovableLabelStat(series);
            // Text, time and value all differ from the stored label, so a save that wrote this
            // movable back would show.
            other->Setup(QStringLiteral("x2"), QStringLiteral("moved"), At(5), 9, At(5), 9, 1, 1, 1);
            series->GetLabelList()->push_back(other);
        }
        ASSERT_TRUE(series->SaveLabels());
        const std::vector<RowLabel> row = Row(cell->GetId());
        if (movableExists) {
            ASSERT_EQ(Guids(row), (std::vector<QString>{QStringLiteral("x2"), QStringLiteral("x1")}));
            // Unchanged: its axis kind differs from the window's.
            EXPECT_EQ(row[0].axeXUnit, 2);
            // The stored 0.002 has not been replaced by the 9 of the movable.
            EXPECT_NEAR(row[0].textY, 0.002, 1e-12);
        } else {
            // With no movable of that identity in the list, the save takes x2 out of the row.
            EXPECT_EQ(Guids(row), std::vector<QString>{QStringLiteral("x1")});
        }
    }
}

TEST_F(StaticTrendProviderTest, PhaseSeriesKeepsItsRangeAndUnit) {
    // The later value comes first, and the third number is the phase: 270 at 10 seconds, 90 at 0.
    CDataCell* cell = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMmPerS,
                                {{10, 1, 270}, {0, 2, 90}});
    MakeTrendBuffer(std::vector<CDataCell*>{cell});
    CAPTrend* trend = nullptr;
    ASSERT_TRUE(m_Buffer->GetTrend(0, trend));
    IProviderTrend* phase = trend->GetPhaseProvider();
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->IsPhase(), 1);
    EXPECT_EQ(Ys(phase), (std::vector<double>{90, 270}));
    CScale range;
    ASSERT_TRUE(phase->GetValueRange(range));
    // The value range is not fitted to the phases 90 and 270 but stays 0 to 1.
    EXPECT_EQ(range.from, 0);
    EXPECT_EQ(range.to, 1);
    k220::PhysicalUnit unit;
    // The cell's mm/s applies to its amplitude only; the phase series reports no unit.
    EXPECT_TRUE(k220::IsUnitUndefined(phase->GetStoredUnit(unit)));
}

TEST_F(StaticTrendProviderTest, ReleasedPointsLoadAgainOnTheNextUse) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 1}, {10, 2}});
    MakeTrendBuffer(std::vector<CDataCell*>{cell});
    IProviderTrend* series = Amplitude(0);
    // Making the series reads nothing yet. Asking the buffer for points is what loads it.
    EXPECT_FALSE(series->IsLoaded());
    EXPECT_TRUE(m_Buffer->HasAnyPoints());
    EXPECT_TRUE(series->IsLoaded());
    EXPECT_TRUE(series->Release());
    EXPECT_FALSE(series->IsLoaded());
    EXPECT_EQ(Ys(series), (std::vector<double>{1, 2}));
    EXPECT_TRUE(series->IsLoaded());
    // The ranges load the block too while they fit themselves.
    series->Release();
    // The released series needs its points again to work out a fitted range.
    CScale range;
    EXPECT_TRUE(series->GetValueRange(range));
    EXPECT_TRUE(series->IsLoaded());
}

TEST_F(StaticTrendProviderTest, CurrentSeriesFollowsTheBuffer) {
    CDataCell* a = AddVelocity(QStringLiteral("A"), {{0, 1}});
    CDataCell* b = AddVelocity(QStringLiteral("B"), {{0, 1}});
    MakeTrendBuffer(std::vector<CDataCell*>{a, b});
    IProviderTrend* first = Amplitude(0);
    IProviderTrend* second = Amplitude(1);
    EXPECT_TRUE(first->IsCurrent()); // -1 clamps to 0
    // The index now reads 0, where a buffer with no trend chosen reads -1.
    EXPECT_EQ(m_Buffer->GetCurrentIndex(), 0);
    // The series passes the choice on to the buffer, so the index, both series and the current
    // cell change together.
    second->SetActive();
    EXPECT_EQ(m_Buffer->GetCurrentIndex(), 1);
    EXPECT_EQ(second->IsActive(), 1);
    EXPECT_EQ(first->IsActive(), 0);
    EXPECT_EQ(m_Buffer->GetCurrentCell(), b);
    // The cell path shows in the stacked view only.
    QString path;
    EXPECT_TRUE(first->GetCellPathText(path).isEmpty());
    m_Buffer->SetViewType(3);
    // The source text is the full tree path and needs the stacked view set above.
    EXPECT_EQ(first->GetSourceText(), GetTreeItemPath(a, true));
}

} // namespace
