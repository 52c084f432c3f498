// The order-analysis window on a test page over order cells of a real file: the view types by
// the cells and records, the painters and their pictures in every view, the scales (fixed,
// filtered orbit, polar), record keys, the trend painter's choice, the view kept in the cell,
// the copy and image output, and the overlays the painters are given.
#include "core/texts/StrGraphViewType.h"
#include "graphs/data/OrdAPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphOrdAWaterfall.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphStatic.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/GraphWndOrdATestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

using namespace ordawnd_test;
using namespace painter_test;
using platform::ui::VK_DOWN;
using platform::ui::VK_UP;

namespace {

// Flattens the window's offered view types to their texts in the order given, so one comparison
// with a case's list checks which types are offered and their sequence.
QStringList ViewTexts(GraphWnd_OrdA* w) {
    std::vector<GraphViewTypeItem> items;
    w->GetViewTypeItems(items);
    QStringList out;
    for (const GraphViewTypeItem& item : items)
        out << item.text;
    return out;
}

// The signal's outline pixels in the row of the bar's top at its value.
int BarTopInk(const QImage& image, GraphWnd_OrdA* w, IGraph* painter, double order, double value) {
    // PixelOf works in the painter's own coordinates while the image shows the whole window, so
    // the point has to be mapped before it is looked up. Without that the search would miss by the
    // painter's offset in the window.
    const QPoint p = PixelOf(*painter, order, value);
    const QPoint at = painter->mapTo(w, p);
    // Only a few pixels to either side of the bar's middle are searched, so a neighbouring bar's
    // top does not count. Callers ask for more than 3 hits, which a single vertical outline
    // crossing the row would not give.
    return CountInRow(image, at.y(), at.x() - 4, at.x() + 4, ToQColor(painter_test::kSignal));
}

} // namespace

// The offered types depend on how many cells there are and how many records they hold. Trends,
// stacked view and waterfall need several records, the polar types appear only for the single
// cell, and the filtered orbit needs two cells that both have records.
TEST_F(OrdAWndTest, ViewTypesFollowTheCellsAndTheirRecords) {
    const int32_t one = AddRunCell(QStringLiteral("one"), 1);
    const int32_t many = AddRunCell(QStringLiteral("many"), 3);
    const int32_t other = AddRunCell(QStringLiteral("other"), 2);
    const int32_t empty = AddRunCell(QStringLiteral("empty"), 0);
    const auto& v = g_strGraphViewType;
    struct Case {
        const char* what;
        std::vector<int32_t> cells;
        QStringList views;
    } cases[] = {
        {"one record", {one}, {v.Amplitude, v.AmplitudePhase}},
        {"several records",
         {many},
         {v.Amplitude, v.AmplitudePhase, v.AmplitudeTrend, v.AmplitudePhaseTrend, v.AmplitudeStacked,
          v.Waterfall, v.Polar, v.Ampl_Polar}},
        {"two cells",
         {many, other},
         {v.Amplitude, v.AmplitudePhase, v.AmplitudeStacked, v.Waterfall, v.FilteredOrbit}},
        {"two cells, one without records",
         {many, empty},
         {v.Amplitude, v.AmplitudePhase, v.AmplitudeStacked, v.Waterfall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ViewTexts(MakeWindow(c.cells)), c.views);
    }
    // A stored waterfall or stacked view of a single record starts as the amplitude.
    for (int stored : {4, 6}) {
        // Types 4 and 6 are not offered for a single record, as the first case shows, so a window
        // opened with one of them has to fall back to type 1 and build that type's painter.
        RecordingOrdAWnd* w = MakeWindow({one}, stored);
        EXPECT_EQ(w->GetView(), 1) << stored;
        EXPECT_NE(w->amplitudePainter, nullptr);
    }
}

TEST_F(OrdAWndTest, EveryViewDrawsItsPainters) {
    const int32_t a = AddRunCell(QStringLiteral("Pump 1-A"), 4);
    const int32_t b = AddRunCell(QStringLiteral("Pump 1-B"), 4);
    // Type 7, the filtered orbit, is paired with two cells because it is not offered for one. The
    // other types run on a single cell with four records, enough for each of them to be offered.
    struct Case {
        int view;
        std::vector<int32_t> cells;
    } cases[] = {{1, {a}},    {2, {a}}, {3, {a}}, {4, {a}}, {6, {a}},
                 {7, {a, b}}, {8, {a}}, {9, {a}}, {10, {a}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        RecordingOrdAWnd* w = MakeWindow(c.cells, c.view);
        // A window may open in another type than the one asked for when the cells do not allow it.
        // Stopping here keeps the checks below from looking at the painters of the wrong view.
        ASSERT_EQ(w->GetView(), c.view);
        const QImage image = Grab();
        SaveArtefact(image, QStringLiteral("graphs-order-view%1.png").arg(c.view));
        // The first five types share the amplitude painter and so its bar check; types 2, 3 and 10
        // then add a check of their own second painter. The remaining types have no amplitude bars
        // to test and are checked by their own painter, provider or scale.
        switch (c.view) {
        case 1:
        case 2:
        case 3:
        case 10:
        case 9: {
            ASSERT_NE(w->amplitudePainter, nullptr);
            // The current record (the first) in the amplitude painter: its bars' tops.
            for (double order : {1.0, 2.0, 3.0})
                EXPECT_GT(BarTopInk(image, w, w->amplitudePainter, order, Amplitude(order, 0)), 3) << order;
            if (c.view == 2) {
                ASSERT_NE(w->phasePainter, nullptr);
                EXPECT_GT(BarTopInk(image, w, w->phasePainter, 3.0, Phase(3.0, 0)), 3);
            }
            if (c.view == 3 || c.view == 10) {
                EXPECT_NE(w->nTrendPainter, nullptr);
            }
            break;
        }
        case 4:
            ASSERT_NE(w->waterfallPainter, nullptr);
            EXPECT_EQ(w->lineList.size(), 4u);
            // The depth axis spans the records' times.
            EXPECT_DOUBLE_EQ(w->waterfallZScale.GetFrom(), At(0));
            // The four records lie 60 apart, at 0, 60, 120 and 180, so the last one ends the axis
            // at 180.
            EXPECT_DOUBLE_EQ(w->waterfallZScale.GetMax(), At(180));
            break;
        case 6:
            // One painter stands for each record, in record order. Painter i is therefore checked
            // against the amplitude of record i, and a swapped order would put the bar tops in
            // other rows.
            ASSERT_EQ(w->stackedPainters.size(), 4u);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_GT(BarTopInk(image, w, w->stackedPainters[i], 3.0, Amplitude(3.0, int(i))), 3) << i;
            break;
        case 7:
            ASSERT_NE(w->orbitPainter, nullptr);
            EXPECT_NE(w->orbitProvider, nullptr);
            break;
        case 8:
            ASSERT_NE(w->polarPainter, nullptr);
            EXPECT_NE(w->polarProvider, nullptr);
            break;
        }
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, StackedViewWithoutCountMakesNoPainters) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    g_UserGlobalSettings.StackedGraphCnt = 0;
    RecordingOrdAWnd* w = MakeWindow({a}, 6);
    EXPECT_TRUE(w->stackedPainters.empty());
    CloseWindows();
    // The override of the spectrum window counts first.
    g_UserGlobalSettings.StackedGraphCntOverride = 2;
    // StackedGraphCnt is still 0 here, so the painters in this window can only come from the
    // override. The setting is changed before the window is made because the painters are built
    // with it.
    w = MakeWindow({a}, 6);
    EXPECT_EQ(GraphWnd_OrdA::GetStackedCount(), 2);
    // The painters are compared with the loaded lines, since each stacked graph needs a line of
    // its own to draw.
    EXPECT_EQ(w->stackedPainters.size(), w->lineList.size());
    EXPECT_FALSE(w->stackedPainters.empty());
}

TEST_F(OrdAWndTest, FixedAmplitudeScaleOnlyInTheMeasuredUnit) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 2);
    g_UserGlobalSettings.FixScaleYEnable = 1;
    RecordingOrdAWnd* w = MakeWindow({a});
    EXPECT_DOUBLE_EQ(w->amplitudeScale.GetFrom(), 0.0);
    EXPECT_DOUBLE_EQ(w->amplitudeScale.GetMax(), 10.0);
    CloseWindows();
    // Shown in another unit: the data range with its margin.
    w = MakeWindow({a}, 1, [](GraphView* v) { v->ViewUnit = k220::UnitIps; });
    // The fixed end of 10 belongs to the measured unit and would mean another amplitude after
    // conversion. The converted range is therefore checked only loosely: it starts at zero, and
    // its end is positive and not 10.
    EXPECT_DOUBLE_EQ(w->amplitudeScale.GetFrom(), 0.0);
    EXPECT_NE(w->amplitudeScale.GetMax(), 10.0);
    EXPECT_GT(w->amplitudeScale.GetMax(), 0.0);
    CloseWindows();
    g_UserGlobalSettings.FixScaleYEnable = 0;
    w = MakeWindow({a});
    // With the fixed scale off the end follows the data, so it is bounded on both sides: high
    // enough for an amplitude of 3, yet below the fixed 10.
    EXPECT_GE(w->amplitudeScale.GetMax(), 3.0);
    EXPECT_LT(w->amplitudeScale.GetMax(), 10.0);
}

TEST_F(OrdAWndTest, RecordKeysGoUpTheOtherWayInTheWaterfall) {
    // Four records leave room for every step. Counted from the first record, the waterfall case
    // presses Up three times, and the last press must still find a later record or the time would
    // not grow.
    const int32_t a = AddRunCell(QStringLiteral("a"), 4);
    for (int view : {1, 4}) {
        SCOPED_TRACE(view);
        RecordingOrdAWnd* w = MakeWindow({a}, view);
        // From the second record Up goes back in time, except in the waterfall.
        Key(view == 4 ? VK_UP : VK_DOWN);
        Key(view == 4 ? VK_UP : VK_DOWN);
        double before = 0;
        ASSERT_TRUE(w->GetCursorValue(&before));
        // Taking the levels empties the list, so the search below sees only what the single Up key
        // asked for and not the requests of the two steps before it.
        w->TakeLevels();
        Key(VK_UP);
        double after = 0;
        ASSERT_TRUE(w->GetCursorValue(&after));
        if (view == 4) {
            EXPECT_GT(after, before);
        } else {
            EXPECT_LT(after, before);
        }
        const std::vector<int> levels = w->TakeLevels();
        // The waterfall answers a record change with level 5, the amplitude view with level 2. The
        // level is searched for in the list, so other requests beside it do not matter.
        EXPECT_NE(std::find(levels.begin(), levels.end(), view == 4 ? 5 : 2), levels.end());
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, ViewCommandForTheShownTypeDoesNothing) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 2);
    // The pointer is kept to show that the command did not rebuild the painters: the same object
    // must still be there afterwards. It must not be used once the waterfall command has run, as
    // the window has given that painter up by then.
    CGraphOrdA* painter = w->amplitudePainter;
    Command(GraphWnd_OrdA::ID_VIEW_AMPLITUDE_PHASE);
    EXPECT_EQ(w->amplitudePainter, painter);
    EXPECT_TRUE(w->TakeLevels().empty());
    Command(GraphWnd_OrdA::ID_VIEW_WATERFALL);
    EXPECT_EQ(w->GetView(), 4);
    EXPECT_NE(w->waterfallPainter, nullptr);
    EXPECT_EQ(w->amplitudePainter, nullptr);
}

// A plot of fixed ranges about a fixed centre.
class RangePlot : public IProviderPolar {
public:
    // The centre defaults to the origin, which is what the polar cases use; the orbit cases pass
    // their own. In the initialiser list the name outside the brackets is the member and the one
    // inside is the parameter.
    RangePlot(CScale x, CScale y, double cx = 0, double cy = 0) : x(x), y(y), cx(cx), cy(cy) {}
    bool GetXRange(CScale& scale) override {
        scale = x;
        return true;
    }
    bool GetYRange(CScale& scale) override {
        scale = y;
        return true;
    }
    // The parameters have names of their own because cx and cy here are the members being read
    // out.
    bool GetCentre(double& outX, double& outY) override {
        outX = cx;
        outY = cy;
        return true;
    }
    CScale x, y;
    double cx, cy;
};

// Each range is taken as a half span about the centre, and the larger half serves both axes. Off
// centre: x from 0 to 4 about 1 reaches 3 at most, giving -2 to 4; y reaches only 1 about 0 and is
// widened to the same 3, giving -3 to 3. Wide x: the half is 10, so y about 2 becomes -8 to 12.
TEST_F(OrdAWndTest, FilteredOrbitSquaresItsRangesAboutTheCentre) {
    struct Case {
        const char* what;
        CScale x, y;
        double cx, cy;
        CScale wantX, wantY;
    } cases[] = {
        // Wide x, narrow y: y gets the same span about the centre's y.
        {"wide x", CScale(-10, 10), CScale(1, 3), 0, 2, CScale(-10, 10), CScale(-8, 12)},
        // A range off the centre is first widened so that the centre is its middle.
        {"off centre", CScale(0, 4), CScale(-1, 1), 1, 0, CScale(-2, 4), CScale(-3, 3)},
        {"wide y", CScale(-1, 1), CScale(-5, 5), 0, 0, CScale(-5, 5), CScale(-5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangePlot plot(c.x, c.y, c.cx, c.cy);
        CScale x, y;
        ASSERT_TRUE(GraphWnd_OrdA::FitOrbitRanges(&plot, x, y));
        EXPECT_DOUBLE_EQ(x.GetFrom(), c.wantX.GetFrom());
        EXPECT_DOUBLE_EQ(x.GetMax(), c.wantX.GetMax());
        EXPECT_DOUBLE_EQ(y.GetFrom(), c.wantY.GetFrom());
        EXPECT_DOUBLE_EQ(y.GetMax(), c.wantY.GetMax());
    }
    // In the window the filtered orbit shows 0-P amplitudes.
    const int32_t a = AddRunCell(QStringLiteral("a"), 2);
    const int32_t b = AddRunCell(QStringLiteral("b"), 2);
    RecordingOrdAWnd* w = MakeWindow({a, b}, 7);
    EXPECT_NE(w->orbitProvider, nullptr);
    // MakeWindow is not told a detection type here, so the 2 is read from the view after the
    // window has opened as a filtered orbit.
    EXPECT_EQ(View()->ViewDetectTp, 2);
}

TEST_F(OrdAWndTest, PolarScalesAreEqualSymmetricAndOnePercentWider) {
    struct Case {
        CScale x, y;
        // The extent is the largest distance from zero among all four range ends, whichever axis
        // or sign it comes from. For x -2 to 6 and y -1 to 1 it is 6, so both scales run from
        // -6.06 to 6.06; in the second case the -8 of y decides, giving 8.08.
        double extent;
    } cases[] = {{CScale(-2, 6), CScale(-1, 1), 6}, {CScale(1, 2), CScale(-8, -3), 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        RangePlot plot(c.x, c.y);
        CScale x, y;
        ASSERT_TRUE(GraphWnd_OrdA::FitPolarRanges(&plot, x, y));
        EXPECT_DOUBLE_EQ(x.GetFrom(), y.GetFrom());
        EXPECT_DOUBLE_EQ(x.GetMax(), y.GetMax());
        EXPECT_DOUBLE_EQ(x.GetFrom(), -x.GetMax());
        EXPECT_DOUBLE_EQ(x.GetMax(), c.extent * 1.01);
    }
    // The window's polar plot draws the current record's point of the order.
    const int32_t a = AddRunCell(QStringLiteral("a"), 4);
    RecordingOrdAWnd* w = MakeWindow({a}, 8);
    ASSERT_NE(w->polarProvider, nullptr);
    // The fitted range must stay as set. A scale that fitted itself to the data again would lose
    // the equal, symmetric axes.
    ASSERT_FALSE(w->polarXScale.IsAutoFit());
}

TEST_F(OrdAWndTest, ViewIsStoredOnlyForOneCell) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 2);
    const int32_t b = AddRunCell(QStringLiteral("b"), 2);
    RecordingOrdAWnd* w = MakeWindow({a}, 2, [](GraphView* v) { v->Grid = 3; });
    EXPECT_EQ(w->WriteGraphParams(), 1);
    CloseWindows();
    // The database is opened anew so that the view is read back from the file and not from the
    // cell still in memory. The window is closed first, and the cell is looked up again by its id,
    // because earlier cell pointers do not outlast this step.
    Reopen();
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(a));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetGraphView(), nullptr);
    EXPECT_EQ(cell->GetGraphView()->ViewType, 2);
    EXPECT_EQ(cell->GetGraphView()->Grid, 3);
    w = MakeWindow({a, b}, 1);
    // With two cells there is no single cell the view would belong to, so nothing is written and
    // the result is 0.
    EXPECT_EQ(w->WriteGraphParams(), 0);
}

TEST_F(OrdAWndTest, TheSwitchTurnsItselfOffAndChoosesTheTrendPainter) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    // The switch works once: from 0 and 1 the window opens with the NTrend painter, leaves
    // StaticV2 at 1 and sets the switch back to 0. A later window then keeps that painter through
    // StaticV2 alone.
    struct Case {
        int staticV2, switchV2;
        bool nTrend;
        int staticAfter, switchAfter;
    } cases[] = {{0, 0, false, 0, 0}, {1, 0, true, 1, 0}, {0, 1, true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staticV2 * 10 + c.switchV2);
        // Both settings have to be in place before MakeWindow, since opening the window reads
        // them, picks the painter and writes them back.
        g_UserGlobalSettings.StaticV2 = c.staticV2;
        g_UserGlobalSettings.SwitchStaticV2 = c.switchV2;
        RecordingOrdAWnd* w = MakeWindow({a}, 3);
        EXPECT_EQ(w->nTrendPainter != nullptr, c.nTrend);
        EXPECT_EQ(w->staticTrendPainter != nullptr, !c.nTrend);
        EXPECT_EQ(g_UserGlobalSettings.StaticV2, c.staticAfter);
        EXPECT_EQ(g_UserGlobalSettings.SwitchStaticV2, c.switchAfter);
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, CursorValueSelectsTheNearestRecord) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 4);
    for (int view : {1, 4}) {
        SCOPED_TRACE(view);
        RecordingOrdAWnd* w = MakeWindow({a}, view);
        // 70 lies 10 after the record at 60 and 50 before the one at 120, so the nearest is the
        // second record.
        w->SetCursorValue(At(70));
        Idle();
        double time = 0;
        ASSERT_TRUE(w->GetCursorValue(&time));
        EXPECT_DOUBLE_EQ(time, At(60));
        int record = 0;
        double speed = 0;
        ASSERT_TRUE(w->GetCursorRecordInfo(&record, &speed, &time));
        // 21 is the speed of the second record, which shows that the record information follows
        // the same selection as the time.
        EXPECT_DOUBLE_EQ(speed, 21.0);
        const std::vector<int> levels = w->TakeLevels();
        EXPECT_NE(std::find(levels.begin(), levels.end(), view == 4 ? 5 : 2), levels.end());
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, CopyCarriesTheLegendByType) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    const int32_t b = AddRunCell(QStringLiteral("b"), 3);
    struct Case {
        int view;
        std::vector<int32_t> cells;
        // The legend goes with the types that show one cell. The stacked view appears twice to
        // show this: with one cell it has a legend, with two it has none.
        bool legend;
    } cases[] = {{1, {a}, true}, {6, {a}, true}, {6, {a, b}, false}, {7, {a, b}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        RecordingOrdAWnd* w = MakeWindow(c.cells, c.view);
        // Emptied for each case, so that a copy that puts nothing on the clipboard cannot pass
        // with the picture of the case before.
        QGuiApplication::clipboard()->clear();
        ASSERT_EQ(w->OnCopyToClipboard(), 1);
        const QImage copied = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(copied.isNull());
        // The legend lines lie below the client area's picture.
        EXPECT_EQ(copied.height() > w->GetClientRect().Height(), c.legend);
        // The stacked view is drawn for the output and back on the screen after it.
        EXPECT_EQ(w->screenOutput, 1);
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, PaintToSplitsTheStackedViewIntoTwoColumnsAboveFour) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 5);
    // Five is the smallest count above four, and the cell has five records, so each of the five
    // painters has a record to draw.
    g_UserGlobalSettings.StackedGraphCnt = 5;
    RecordingOrdAWnd* w = MakeWindow({a}, 6);
    ASSERT_EQ(w->stackedPainters.size(), 5u);
    QImage target(w->size(), QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        // The painter and its device context live in a block of their own, so painting on the
        // image has ended before it is saved and searched below.
        QPainter qp(&target);
        platform::ui::Dc dc(qp);
        QString caption;
        EXPECT_FALSE(w->PaintTo(&dc, platform::ui::RECT{0, 0, target.width(), target.height()},
                                platform::ui::RECT{}, caption, 1));
        // The caption is filled through the reference although the call returns false, so the
        // return value does not tell whether there is a caption.
        EXPECT_FALSE(caption.isEmpty());
    }
    SaveArtefact(target, QStringLiteral("graphs-order-paintto-stacked.png"));
    // Two columns: the right half holds the bars' outline too.
    const QRect right(target.width() / 2 + 5, 0, target.width() / 2 - 10, target.height());
    EXPECT_TRUE(AnyColorIn(target, right, ToQColor(painter_test::kSignal)));
    const QRect left(5, 0, target.width() / 2 - 10, target.height());
    EXPECT_TRUE(AnyColorIn(target, left, ToQColor(painter_test::kSignal)));
}

TEST_F(OrdAWndTest, OrderListDefaultsAndTheOrdersHandedToTheOrbit) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 2);
    const int32_t b = AddRunCell(QStringLiteral("b"), 2);
    RecordingOrdAWnd* w = MakeWindow({a, b}, 1);
    // The list does not depend on what the cells hold: it runs from 0.5 up to 10 in eleven
    // entries, while the run cells only have the orders 0.5, 1, 2 and 3. That is why the orbit
    // further down has just four components.
    ASSERT_EQ(w->orderList.size(), 11u);
    EXPECT_DOUBLE_EQ(w->orderList.front().order, 0.5);
    EXPECT_DOUBLE_EQ(w->orderList.back().order, 10.0);
    for (const GraphWnd_OrdA::OrderEntry& e : w->orderList)
        EXPECT_TRUE(e.present && e.enabled);
    Command(GraphWnd_OrdA::ID_VIEW_FILTERED_ORBIT);
    auto* orbit = dynamic_cast<CProviderOrdFOrbit*>(w->orbitProvider);
    ASSERT_NE(orbit, nullptr);
    std::vector<CProviderOrdFOrbit::Component> components;
    ASSERT_TRUE(orbit->GetComponents(components));
    ASSERT_EQ(components.size(), 4u);
    // Order 2 switched off: the next load gives the orbit every order but 2.
    for (GraphWnd_OrdA::OrderEntry& e : w->orderList)
        if (e.order == 2.0)
            e.enabled = 0;
    // Changing the entries alone does not reach the orbit; they are handed over when the data load
    // again. The request is carried out while the window idles, so Idle has to come before the
    // provider is read.
    w->TryRequestUpdate(2);
    Idle();
    // The provider is fetched again because the load may have replaced it, which would leave the
    // earlier pointer dangling.
    orbit = dynamic_cast<CProviderOrdFOrbit*>(w->orbitProvider);
    ASSERT_NE(orbit, nullptr);
    orbit->GetComponents(components);
    // An order switched off stays in the component list and is only marked as not enabled, so the
    // check goes by the flag and not by a missing entry.
    for (const CProviderOrdFOrbit::Component& c : components)
        EXPECT_EQ(c.enabled != 0, c.order != 2.0) << c.order;
}

TEST_F(OrdAWndTest, LineLabelsAndPolarLabelsByView) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 1, [](GraphView* v) { v->DisplayUserLabel = 1; });
    ASSERT_NE(w->amplitudeLine, nullptr);
    ASSERT_TRUE(w->amplitudeLine->AddLabel(QStringLiteral("mark"), 1, 1, 1, 1, 1));
    std::vector<IMovable*> labels;
    EXPECT_TRUE(w->GetLineLabels(w->amplitudeLine, labels));
    EXPECT_EQ(labels.size(), 1u);
    // A line that is not shown has none.
    EXPECT_FALSE(w->GetLineLabels(w->phaseLine ? w->phaseLine : nullptr, labels));
    Command(GraphWnd_OrdA::ID_VIEW_WATERFALL);
    ASSERT_FALSE(w->lineList.empty());
    // The result tells whether the line belongs to the shown view, not whether it has labels: a
    // waterfall line gives true with an empty list.
    EXPECT_TRUE(w->GetLineLabels(w->lineList.front(), labels));
    EXPECT_TRUE(labels.empty());
    // Other views add no speed labels; the polar ones add all of them.
    w->speedLabels.push_back(new CSimpleLabel(1, 1, QStringLiteral("20 Hz")));
    labels.clear();
    EXPECT_TRUE(w->GetPolarLabels(nullptr, labels));
    EXPECT_TRUE(labels.empty());
    Command(GraphWnd_OrdA::ID_VIEW_POLAR);
    // The added label must survive the change of view, and the polar load must add none of its
    // own, or the count would not be exactly one.
    EXPECT_TRUE(w->GetPolarLabels(nullptr, labels));
    EXPECT_EQ(labels.size(), 1u);
}
