// The order-analysis buffer on a real SQLite file: its vectors, the records each view type
// shows (thinned waterfalls, stacked pages, the polar plot and the filtered orbit), the view
// settings and the trend of one order over the records with its read-ahead.
#include "tests/graphs/OrdARecordSupport.h"

#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/RecordList.h"
#include "model/tree/MeasValue.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>

namespace ordatest {
namespace {

// The older static-trend data as the buffer sees it: fixed lists, calls recorded.
class FakeOlderTrends : public IOrdAOlderTrendData {
public:
    bool CollectAmplitudeProviders(std::vector<IProviderTrend*>& providers) override {
        // Assigning replaces whatever the caller's list held, so a list reused over several calls
        // holds one entry after this and never grows.
        providers = {amplitude};
        return true;
    }
    bool CollectPhaseProviders(std::vector<IProviderTrend*>& providers) override {
        // The same pointer goes in twice on purpose: a list of two tells the phase call from the
        // amplitude call, which gives one. The view type cases below compare only these sizes.
        providers = {phase, phase};
        return true;
    }
    bool SetCurrent(int series) override {
        current = series;
        return true;
    }
    bool ReleaseData() override {
        ++releases;
        return true;
    }
    // Made-up addresses that differ from null and from each other. Nothing is behind them, so they
    // may be stored, counted and compared but never dereferenced.
    IProviderTrend* amplitude = reinterpret_cast<IProviderTrend*>(0x10);
    IProviderTrend* phase = reinterpret_cast<IProviderTrend*>(0x20);
    // Starts at -1 so that a recorded 0 proves SetCurrent was called for series 0.
    int current = -1;
    int releases = 0;
};

// Component 0 (main) or 1 (second) of a value.
double Component(int code, const MeasValue& v) {
    // The check is an EXPECT because an ASSERT can't be used in a function that returns a value.
    // After a failure the caller goes on with the value left in out, 0 if nothing was written.
    double out = 0;
    EXPECT_TRUE(GetMeasValueComponent(v, code, out));
    return out;
}

// Both helpers store through the data layer and then reopen the file, so the buffers under test
// read records back from SQLite. Cells are named by id from then on; the cell pointers used for
// storing are not touched after Reopen. GoogleTest makes a new fixture for each test, so the
// cursor's mode and position last only within one test.
class OrdABufferTest : public OrdATest {
protected:
    // One order cell with count records (orders 1..3), reopened; its id.
    int32_t OneCell(int count, int orders = 3) {
        CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
        // The tests below count on what this run stores: record i lies at At(i) with speed 10.0 +
        // 0.1 i, and its amplitude at order 1 is i + 1. Changing the run means changing their
        // expected numbers.
        StoreRun(cell, count, orders);
        const int32_t id = cell->GetId();
        Reopen();
        return id;
    }
    // n order cells of one record each plus a spectrum cell, reopened; the order cells' ids.
    std::vector<int32_t> Cells(int n) {
        std::vector<int32_t> ids;
        for (int i = 0; i < n; ++i) {
            CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord%1").arg(i));
            StoreOrder(cell, At(i), {{1.f, float(i + 1)}});
            ids.push_back(cell->GetId());
        }
        CDataCellSpecType* spec = AddSpectrumCell();
        Store(spec, At(0));
        // The spectrum cell's id goes last, so Cells(2) returns three ids. A test passes the whole
        // list to see that cell skipped, or picks the first n for order cells alone.
        ids.push_back(spec->GetId());
        Reopen();
        return ids;
    }
    CCursorDynamic m_Cursor;
};

TEST_F(OrdABufferTest, VectorsForOrderCellsOnlyWithTheActiveCellFound) {
    const std::vector<int32_t> ids = Cells(2);
    // Three ids go in, two order cells and the spectrum cell, and only two vectors come out.
    CBuffer_OrdA& second = MakeOrdABuffer(ids, ids[1]);
    ASSERT_EQ(second.GetVectorCount(), 2u);
    EXPECT_EQ(second.GetActiveVector(), second.GetVectors()[1]);
    EXPECT_EQ(m_Params.ActiveCell, ids[1]);
    EXPECT_EQ(second.GetVectors()[1]->GetCellPosition(), 1);

    // An active id that is not in the list falls back to the first vector, and the buffer writes
    // that cell's id back into the parameters.
    CBuffer_OrdA& neither = MakeOrdABuffer(ids, 999999);
    EXPECT_EQ(neither.GetActiveVector(), neither.GetVectors()[0]);
    EXPECT_EQ(m_Params.ActiveCell, ids[0]);
    EXPECT_TRUE(neither.CanShowRecordSeries());
    // Each order cell of Cells holds a single record, so there are not several to step through,
    // while the two order vectors are just what the filtered orbit takes.
    EXPECT_FALSE(neither.HasSeveralRecords());
    EXPECT_TRUE(neither.CanShowFilteredOrbit());
    k220::PhysicalUnit unit;
    EXPECT_TRUE(k220::UnitsEqual(neither.GetCellUnit(unit), k220::UnitMmPerS));
}

TEST_F(OrdABufferTest, ViewSettingsFallBackAndTheSettersKeepTheirRanges) {
    CBuffer_OrdA& b = MakeOrdABuffer({OneCell(2)});
    GraphView& v = *m_Params.ViewParams;
    g_UserGlobalSettings.OrdaViewType = 4;
    // 0 and 11 lie just outside the view types 1 to 10 that these tests use. The fallback belongs
    // to the getter: the setter stores the odd value unchanged, and reading gives the program
    // setting 4.
    for (int stored : {0, 11}) {
        v.ViewType = stored;
        EXPECT_EQ(b.GetViewType(), 4) << stored;
        b.SetViewType(stored);
        EXPECT_EQ(v.ViewType, stored);
    }
    b.SetViewType(9);
    EXPECT_EQ(b.GetViewType(), 9);

    // Each row sets a value through a member pointer and reads it straight back, so the rows don't
    // depend on each other. Out-of-range values read back as a fallback: detection 10 and phase 4
    // give 1, label 1 gives 0, order kind 0 gives 1.
    const struct {
        const char* name;
        void (CBuffer_OrdA::*set)(int);
        int (CBuffer_OrdA::*get)();
        int given, read;
    } cases[] = {
        {"detection", &CBuffer_OrdA::SetDetectType, &CBuffer_OrdA::GetDetectType, 10, 1},
        {"detection kept", &CBuffer_OrdA::SetDetectType, &CBuffer_OrdA::GetDetectType, 3, 3},
        {"phase", &CBuffer_OrdA::SetPhaseType, &CBuffer_OrdA::GetPhaseType, 4, 1},
        {"phase kept", &CBuffer_OrdA::SetPhaseType, &CBuffer_OrdA::GetPhaseType, 3, 3},
        {"label one", &CBuffer_OrdA::SetDisplayLabel, &CBuffer_OrdA::GetDisplayLabel, 1, 0},
        {"label", &CBuffer_OrdA::SetDisplayLabel, &CBuffer_OrdA::GetDisplayLabel, 10, 10},
        {"user labels", &CBuffer_OrdA::SetDisplayUserLabel, &CBuffer_OrdA::GetDisplayUserLabel, 7, 7},
        {"order kind", &CBuffer_OrdA::SetRecordOrderKind, &CBuffer_OrdA::GetRecordOrderKind, 0, 1},
        {"order direction", &CBuffer_OrdA::SetRecordOrderDirection, &CBuffer_OrdA::GetRecordOrderDirection, 1,
         1},
    };
    for (const auto& c : cases) {
        (b.*c.set)(c.given);
        EXPECT_EQ((b.*c.get)(), c.read) << c.name;
    }
    // Unset items take the program settings.
    g_UserGlobalSettings.PhaseType = 3;
    g_UserGlobalSettings.DisplayUserLabel = 1;
    g_UserGlobalSettings.OrderType = 1;
    v.PhaseType = 0;
    // Here -1 stands for unset, whereas the phase and order types use 0.
    v.DisplayUserLabel = -1;
    v.OrderType = 0;
    // The phase type does not follow the program setting: with 0 in the view and 3 in the settings
    // it reads 1. The two items after it do take theirs.
    EXPECT_EQ(b.GetPhaseType(), 1);
    EXPECT_EQ(b.GetDisplayUserLabel(), 1);
    EXPECT_EQ(b.GetRecordOrderDirection(), 1);
}

TEST_F(OrdABufferTest, LargeWaterfallIsThinnedEvenlyAlongTheSpeed) {
    const int32_t id = OneCell(1000, 1);
    m_Params.ViewParams->ViewType = 4;
    // Axis 3 is the speed, 2 the position and 0 the time, as the axis test further down shows.
    // Thinning works on the values of this axis, not on the record count.
    m_Params.ViewParams->WaterfallAxeZ = 3;
    m_Params.ViewParams->OrderType = 1;
    CBuffer_OrdA& b = MakeOrdABuffer({id});
    ASSERT_TRUE(b.CollectShownRecords());
    EXPECT_TRUE(b.IsShownListDecimated());
    const std::vector<CRecOrdA*>& shown = b.GetDisplayList();
    ASSERT_GE(shown.size(), 500u);
    ASSERT_LE(shown.size(), 513u);
    EXPECT_DOUBLE_EQ(shown.front()->GetSpeed(), 10.0);
    EXPECT_DOUBLE_EQ(shown.back()->GetSpeed(), 10.0 + 0.1 * 999);
    // Every shown record is the first past the next whole step from the first speed.
    const double step = 99.9 / 511;
    // The first and last records are left out because they are shown as the ends of the range,
    // whether or not they fall on a step. For k = 1 the threshold is about 10.1955: the record at
    // 10.2 is taken, and the one before it, at 10.1, is still below. Writing k + 1 < size avoids
    // subtracting from an unsigned size.
    for (size_t k = 1; k + 1 < shown.size(); ++k) {
        const double threshold = 10.0 + double(k) * step;
        // The small tolerance absorbs rounding in the computed threshold and the stored speed.
        EXPECT_GE(shown[k]->GetSpeed(), threshold - 1e-9) << k;
        EXPECT_LT(shown[k]->GetSpeed() - 0.1, threshold) << k;
    }
}

TEST_F(OrdABufferTest, ThinningWithEqualValuesShowsAllAndALimitOfOneTheEnds) {
    // In the first case all eight speeds are 25.0, so the axis has no extent to divide and all
    // eight records stay despite the limit of 4. In the second the positions run from 0 to 7, and
    // a limit of 1 still leaves both ends, hence two. Both lists count as decimated.
    const struct {
        const char* name;
        int records;
        int limit;
        int axis;
        size_t shown;
    } cases[] = {
        {"equal order values", 8, 4, 3, 8},
        {"limit one", 8, 1, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own cell to the same file, and the buffer is made over that id alone,
        // so the first case's records don't reach the second.
        CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
        for (int i = 0; i < c.records; ++i)
            StoreOrder(cell, At(i), {{1.f, 1.f}}, 25.0);
        const int32_t id = cell->GetId();
        Reopen();
        g_UserGlobalSettings.WaterfallMaxGraphCnt = c.limit;
        m_Params.ViewParams->ViewType = 5;
        m_Params.ViewParams->WaterfallAxeZ = c.axis;
        CBuffer_OrdA& b = MakeOrdABuffer({id});
        ASSERT_TRUE(b.CollectShownRecords());
        EXPECT_TRUE(b.IsShownListDecimated());
        EXPECT_EQ(b.GetDisplayList().size(), c.shown);
    }
}

TEST_F(OrdABufferTest, FilteredOrbitNeedsExactlyTwoCellsWithActiveRecords) {
    m_Params.ViewParams->ViewType = 7;
    const std::vector<int32_t> ids = Cells(3);
    CBuffer_OrdA& three = MakeOrdABuffer({ids[0], ids[1], ids[2]});
    // With three order cells the collection itself already fails, and asking for the provider
    // fails as well.
    EXPECT_FALSE(three.CollectShownRecords());
    IProviderPolar* orbit = nullptr;
    EXPECT_FALSE(three.GetFilteredOrbitProvider(orbit));

    CBuffer_OrdA& two = MakeOrdABuffer({ids[0], ids[1]});
    ASSERT_TRUE(two.CollectShownRecords());
    // Success with an empty list is right for this view: the orbit is built from the active
    // records of the two vectors, not from the display list.
    EXPECT_TRUE(two.GetDisplayList().empty());
    ASSERT_TRUE(two.GetFilteredOrbitProvider(orbit));
    auto* made = static_cast<FakeFilteredOrbit*>(orbit);
    EXPECT_EQ(made->a, two.GetVectors()[0]->GetActiveRecord());
    EXPECT_EQ(made->b, two.GetVectors()[1]->GetActiveRecord());
    // Each collection makes it anew.
    IProviderPolar* again = nullptr;
    // The second call may replace the object behind made, so that pointer is not read again after
    // this.
    ASSERT_TRUE(two.GetFilteredOrbitProvider(again));
    EXPECT_NE(static_cast<FakeFilteredOrbit*>(again)->a, nullptr);
}

TEST_F(OrdABufferTest, PolarViewsRefillTheOnePolarPlot) {
    const int32_t id = OneCell(4);
    for (int type : {8, 9}) {
        SCOPED_TRACE(type);
        m_Params.ViewParams->ViewType = type;
        CBuffer_OrdA& b = MakeOrdABuffer({id});
        IProviderPolar* polar = nullptr;
        ASSERT_TRUE(b.GetPolarByOrderProvider(polar));
        auto* plot = static_cast<FakePolarPlot*>(polar);
        EXPECT_EQ(plot->m_Records.size(), 4u);
        // The first request fills the plot while making it, which doesn't count as a refill. Each
        // view type gets a new buffer, so the count starts from 0 both times.
        EXPECT_EQ(plot->m_Refills, 0);
        // The plot is spoiled by hand, its records dropped and its rescale flag cleared, so the
        // checks below pass only if the second request really fills it again.
        plot->m_Rescale = false;
        plot->m_Records.clear();
        IProviderPolar* again = nullptr;
        ASSERT_TRUE(b.GetPolarByOrderProvider(again));
        // The same object must come back, refilled in place, so that a holder of the pointer keeps
        // a valid plot.
        EXPECT_EQ(again, polar);
        EXPECT_EQ(plot->m_Refills, 1);
        EXPECT_TRUE(plot->m_Rescale);
        EXPECT_EQ(plot->m_Records, b.GetDisplayList());
        // The phase line is offered in both polar views.
        IProviderOrdALine* phase = nullptr;
        EXPECT_TRUE(b.GetPhaseProvider(phase));
    }
}

TEST_F(OrdABufferTest, StackedViewPagesRecordsOrCells) {
    m_Params.ViewParams->ViewType = 6;
    m_Params.ViewParams->OrderType = 1;
    g_UserGlobalSettings.StackedGraphCnt = 4;
    CBuffer_OrdA& one = MakeOrdABuffer({OneCell(10)});
    EXPECT_TRUE(one.IsStackedView());
    // With pages of four and record 6 current, the page covers positions 3 to 6: the first shown
    // is 6 - 4 + 1 = 3.
    one.GetActiveVector()->SetActiveIndex(6);
    ASSERT_TRUE(one.CollectShownRecords());
    ASSERT_EQ(one.GetDisplayList().size(), 4u);
    // The page scrolls just far enough to show the current record.
    EXPECT_EQ(one.GetDisplayList().back(), one.GetActiveRecord());
    EXPECT_EQ(one.GetFirstShownPosition(), 3);

    const std::vector<int32_t> ids = Cells(3);
    // With several cells the page holds one record per cell, its active one, in the order of the
    // cell list. Making the last cell active doesn't move it to the front.
    CBuffer_OrdA& several = MakeOrdABuffer({ids[0], ids[1], ids[2]}, ids[2]);
    ASSERT_TRUE(several.CollectShownRecords());
    ASSERT_EQ(several.GetDisplayList().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(several.GetDisplayList()[i], several.GetVectors()[i]->GetActiveRecord());
}

TEST_F(OrdABufferTest, RecordAxisValueByKindAndPositionsOfAFilteredSelection) {
    const int32_t id = OneCell(5);
    m_Params.ViewParams->OrderType = 1;
    const struct {
        int axis;
        double first, last;
    } cases[] = {{2, 0, 4}, {0, At(0), At(4)}, {3, 10.0, 10.4}};
    for (const auto& c : cases) {
        m_Params.ViewParams->WaterfallAxeZ = c.axis;
        CBuffer_OrdA& b = MakeOrdABuffer({id});
        double x = -1;
        ASSERT_TRUE(b.GetActiveVector()->GetRecordX(0, x));
        EXPECT_DOUBLE_EQ(x, c.first) << c.axis;
        // An index past the end is held to the last record, so 99 reads the value of index 4.
        ASSERT_TRUE(b.GetActiveVector()->GetRecordX(99, x));
        EXPECT_DOUBLE_EQ(x, c.last) << c.axis;
    }
    m_Params.ViewParams->WaterfallAxeZ = 2;
    CBuffer_OrdA& b = MakeOrdABuffer({id});
    COrdARecVector* v = b.GetActiveVector();
    // The pair with 2 comes last on purpose: it leaves record 2 current for the filtering that
    // follows.
    for (const auto& [given, current] : {std::pair{-5, 0}, std::pair{99, 4}, std::pair{2, 2}}) {
        v->SetActiveIndex(given);
        EXPECT_EQ(v->GetCurrentIndex(), current) << given;
    }
    // The filter drops records 0 and 2, the latter being the current one. The three that stay are
    // numbered anew from 0, so a position is a place in the present selection and not in the file.
    ASSERT_TRUE(v->FilterRecordsByTimes({At(1), At(3), At(4)}));
    const std::vector<RecordIndexEntry> kept = v->CopyEntries();
    ASSERT_EQ(kept.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(kept[i].Position, int64_t(i));
    ASSERT_TRUE(v->LoadAllRecords());
    // The record current before the filter was dropped by it; with all five back, the last one is
    // current.
    EXPECT_EQ(v->GetCurrentIndex(), 4);

    // Three rows ticked in the selection dialog.
    QTimer poll;
    // SelectRecordsByDialog blocks until its dialog closes, so the answer has to come from a timer
    // that runs in the dialog's own event loop. It must be started before the call. Ticks that
    // find no visible dialog with the list do nothing and wait for the next.
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        QWidget* w = QApplication::activeModalWidget();
        auto* list = w ? w->findChild<CRecordList*>(QStringLiteral("1037")) : nullptr;
        if (!list || !w->isVisible())
            return;
        // Stopped before the dialog is accepted, so no later tick can act on it a second time.
        poll.stop();
        // The kept records come preselected.
        list->DeselectAll();
        list->SelectItems({0, 2, 4});
        qobject_cast<QDialog*>(w)->accept();
    });
    poll.start(10);
    ASSERT_TRUE(v->SelectRecordsByDialog());
    const std::vector<RecordIndexEntry> ticked = v->CopyEntries();
    ASSERT_EQ(ticked.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ticked[i].Position, int64_t(i));
    // The last ticked row becomes current. Its index is 2 in the new selection although it was row
    // 4 in the dialog.
    EXPECT_EQ(v->GetCurrentIndex(), 2);
    EXPECT_EQ(b.GetActiveRecord()->GetId(), ticked[2].Header.Id);
}

TEST_F(OrdABufferTest, ProvidersByViewType) {
    const int32_t id = OneCell(3);
    m_Params.ViewParams->OrderType = 1;
    const struct {
        int type;
        size_t shown;
        bool phase;
    } cases[] = {{1, 1, false}, {2, 1, true}, {3, 3, false}, {4, 3, false}, {10, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        m_Params.ViewParams->ViewType = c.type;
        CBuffer_OrdA& b = MakeOrdABuffer({id});
        std::vector<IProviderOrdALine*> lines;
        ASSERT_TRUE(b.GetAmplitudeProviders(lines));
        EXPECT_EQ(lines.size(), c.shown);
        IProviderOrdALine* line = nullptr;
        // Index 2 is asked for even where a single line is shown. That must not fail, because such
        // views ignore the index and give the active record.
        ASSERT_TRUE(b.GetAmplitudeProvider(2, line));
        // Waterfalls give the shown record of the index, the others the active record.
        CRecOrdA* expected = c.type == 4 ? b.GetDisplayList()[2] : b.GetActiveRecord();
        EXPECT_EQ(line, expected->GetAmplitudeProvider());
        IProviderOrdALine* phase = nullptr;
        EXPECT_EQ(b.GetPhaseProvider(phase), c.phase);
    }
}

TEST_F(OrdABufferTest, CancelStopsCollectionKeepingWhatItHas) {
    m_Params.ViewParams->ViewType = 3;
    CBuffer_OrdA& b = MakeOrdABuffer({OneCell(5)});
    m_Stop = 1;
    EXPECT_FALSE(b.CollectShownRecords());
    // The stop flag is up before the collection begins, yet one record is in the list: the call
    // reports failure but does not empty what it had gathered.
    EXPECT_EQ(b.GetDisplayList().size(), 1u);
}

// --- Trends -----------------------------------------------------------------------------

TEST_F(OrdABufferTest, TrendReadsAheadInBlocksOfFifty) {
    m_Params.ViewParams->ViewType = 3;
    m_Params.ViewParams->OrderType = 1;
    m_Cursor.SetMode(0);
    const int32_t id = OneCell(120);
    CBuffer_OrdA& b = MakeOrdABuffer({id}, 0, &m_Cursor);
    ASSERT_TRUE(b.CollectShownRecords());
    // Cleared after the collection so that only the batches loaded by the trend itself are
    // counted.
    m_pCounting->batchSizes.clear();
    std::vector<MeasValue> values;
    ASSERT_TRUE(b.ReadTrendValues(0, values, 0));
    // The 120 records come as 50 + 50 + 20, followed by one more load of a single record.
    EXPECT_EQ(m_pCounting->batchSizes, (std::vector<int>{50, 50, 20, 1}));
    ASSERT_EQ(values.size(), 120u);
    for (int i : {0, 77, 119}) {
        EXPECT_EQ(GetMeasValueType(values[size_t(i)]), 1);
        EXPECT_DOUBLE_EQ(Component(0, values[size_t(i)]), double(i + 1)) << i;
        EXPECT_DOUBLE_EQ(GetRecordTimeMs(values[size_t(i)]), At(i));
    }
    // At the cursor's order, and the phase.
    m_Cursor.SetMode(1);
    m_Cursor.SetPosition(2.0, false);
    ASSERT_TRUE(b.ReadTrendValues(0, values, 0));
    // Order 2 of record 10 has amplitude 12, while order 1 would give 11, so this shows that the
    // cursor's position was used.
    EXPECT_DOUBLE_EQ(Component(0, values[10]), 12.0);
    ASSERT_TRUE(b.ReadTrendValues(0, values, 1));
    // A phase value is of type 2 and carries the phase in component 1; the amplitudes above are of
    // type 1. As values is reused, this also shows that a read replaces the old contents and
    // doesn't append.
    EXPECT_EQ(GetMeasValueType(values[10]), 2);
    EXPECT_DOUBLE_EQ(Component(1, values[10]), 20.0);
    // Amplitude and phase together: one pass over the records, the values of the two reads.
    std::vector<MeasValue> amplitude, phase, single;
    m_pCounting->batchSizes.clear();
    ASSERT_TRUE(b.ReadTrendValuePair(0, amplitude, phase));
    // The same four batches as for one kind alone: reading amplitude and phase separately would
    // load each record twice.
    EXPECT_EQ(m_pCounting->batchSizes, (std::vector<int>{50, 50, 20, 1}));
    for (int kind : {0, 1}) {
        ASSERT_TRUE(b.ReadTrendValues(0, single, kind));
        const std::vector<MeasValue>& pair = kind == 0 ? amplitude : phase;
        ASSERT_EQ(pair.size(), single.size());
        for (size_t i = 0; i < single.size(); ++i) {
            EXPECT_EQ(GetMeasValueType(pair[i]), GetMeasValueType(single[i])) << kind << " " << i;
            EXPECT_DOUBLE_EQ(Component(kind, pair[i]), Component(kind, single[i])) << kind << " " << i;
            EXPECT_DOUBLE_EQ(GetRecordTimeMs(pair[i]), GetRecordTimeMs(single[i])) << kind << " " << i;
        }
    }
}

TEST_F(OrdABufferTest, TrendRefusalsAndCancel) {
    m_Params.ViewParams->ViewType = 3;
    const int32_t id = OneCell(3);
    CCursorStatic still;
    const struct {
        const char* name;
        ICCursor* cursor;
        int mode, kind;
        int count;
        bool ok;
        size_t left; // values left of the two given
    } cases[] = {
        {"kind 3", &m_Cursor, 0, 3, 1, false, 2},        {"no cursor", nullptr, 0, 0, 0, false, 0},
        {"mode 2", &m_Cursor, 2, 0, 0, false, 0},        {"static cursor", &still, 0, 0, 1, false, 0},
        {"dynamic mode 1", &m_Cursor, 1, 0, 1, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cursor)
            c.cursor->SetMode(c.mode);
        CBuffer_OrdA& b = MakeOrdABuffer({id}, 0, c.cursor);
        b.CollectShownRecords();
        EXPECT_EQ(b.GetTrendCount(), c.count);
        std::vector<MeasValue> values(2);
        EXPECT_EQ(b.ReadTrendValues(0, values, c.kind), c.ok);
        EXPECT_EQ(values.size(), c.left);
    }
    m_Cursor.SetMode(0);
    CBuffer_OrdA& b = MakeOrdABuffer({id}, 0, &m_Cursor);
    b.CollectShownRecords();
    m_Stop = 1;
    std::vector<MeasValue> values;
    EXPECT_FALSE(b.ReadTrendValues(0, values, 0));
    // Unlike the cancelled collection, a cancelled trend read leaves nothing behind.
    EXPECT_TRUE(values.empty());
}

TEST_F(OrdABufferTest, TrendTitleAndSeriesOfBothFamilies) {
    const int32_t id = OneCell(2);
    // The buffer becomes the owner through the factory's unique_ptr; this raw pointer only watches
    // the calls and is valid as long as the buffer lives.
    auto* older = new FakeOlderTrends;
    // The program's factory is put back for the buffers of later tests.
    const OrdAOlderTrendFactory kept = OrdAOlderTrendFactoryDefault();
    OrdAOlderTrendFactoryDefault() = [older](ITrendGenerator*) {
        return std::unique_ptr<IOrdAOlderTrendData>(older);
    };
    m_Params.ViewParams->ViewType = 3;
    m_Cursor.SetMode(0);
    CBuffer_OrdA& b = MakeOrdABuffer({id}, 0, &m_Cursor);
    // Put back as soon as the buffer is made. The replaced factory wraps the same object each
    // time, so a second call would give it two owners and delete it twice.
    OrdAOlderTrendFactoryDefault() = kept;
    ASSERT_EQ(b.GetOlderTrendData(), older);

    QString title;
    EXPECT_TRUE(b.GetTrendInfoText(title).isEmpty()); // nothing shown yet
    b.CollectShownRecords();
    for (int mode : {0, 1}) {
        m_Cursor.SetMode(mode);
        EXPECT_EQ(b.GetTrendInfoText(title), QStringLiteral("f: 1x Speed")) << mode;
    }
    m_Cursor.SetMode(2);
    EXPECT_TRUE(b.GetTrendInfoText(title).isEmpty());
    m_Cursor.SetMode(0);
    std::vector<MeasValue> values;
    ASSERT_TRUE(b.ReadTrendValues(0, values, 0));
    // Reading a series makes it current in the older data and in the new trend data alike, which
    // keeps the two families in step.
    EXPECT_EQ(older->current, 0);
    EXPECT_EQ(b.GetNTrendData()->GetCurrentIndex(), 0);

    std::vector<IProviderTrend*> olderList;
    std::vector<INTrendProvider*> series;
    const struct {
        int type;
        bool offered;
        size_t older;
        int mainKind;
    } cases[] = {{3, true, 1, 0}, {10, true, 2, 1}, {4, false, 0, 0}};
    // One buffer serves all cases and only the view type changes, so the type has to be looked up
    // on each call. Type 4 runs last, with two entries still in olderList from type 10, and so
    // also checks that a refusal empties the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        m_Params.ViewParams->ViewType = c.type;
        EXPECT_EQ(b.GetTrendProviders(series), c.offered);
        EXPECT_EQ(b.GetOlderTrendProviders(olderList), c.offered);
        EXPECT_EQ(olderList.size(), c.older);
        EXPECT_EQ(b.RefreshTrendProviders(), c.offered);
        EXPECT_EQ(b.ReleaseOlderTrendData(), c.offered);
        // Kind 1 is the phase, as in ReadTrendValues: type 10 leads with it, the other two with
        // the amplitude.
        EXPECT_EQ(b.GetTrendMainKind(), c.mainKind);
    }
    // Only the two views that offer trends pass the release on; the refused call for type 4 never
    // reaches the older data.
    EXPECT_EQ(older->releases, 2);
    EXPECT_EQ(b.GetTrendXAxisKind(), 1);
    EXPECT_EQ(b.GetTrendDatabase(), nullptr);
}

} // namespace
} // namespace ordatest
