// The time-signal window over time cells of a real file: its seven views with their panes and
// axes, image output, the stored view, and its cursors with their readouts.
#include "tests/graphs/GraphWndTimeSupport.h"

#include "controls/AxisTransform.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphTimeWaterfall.h"
#include "model/cells/DataCell.h"
#include "platform/ui/Dc.h"

#include <QPainter>
#include <QTest>

#include <cfloat>
#include <cmath>

using namespace timewnd_test;
using platform::ui::RECT;

namespace {

// Runs the window against stored records and reads the outcome from its painters, scales, cursor
// and bar. A test stores cells first and keeps only their ids, because MakeWindow reopens the file
// whenever no window is open and looks the cells up again. Loops close their windows at the end of
// a pass, so the next pass reads the file afresh. The helpers turn the cursor bar and the painted
// image into values that can be compared.
class GraphWndTimeTest : public TimeWndTest {
protected:
    // The labels and units of the bar's value items, in their order.
    std::vector<std::pair<QString, QString>> BarItems(GraphWnd_Time* w = nullptr) {
        std::vector<std::pair<QString, QString>> out;
        // A window whose bar is missing, or is there but switched off, gives an empty list. An
        // empty result therefore means that no readouts are shown.
        CCursorbar* bar = Bar(w);
        if (!bar || !bar->Exists())
            return out;
        // Bar items that are not edit items are skipped, so an index into the result counts value
        // items and not positions on the bar.
        for (ICurbarItem* item : bar->GetItems())
            if (auto* edit = dynamic_cast<CCurbarEditItemOD*>(item))
                out.emplace_back(edit->label, edit->unitText);
        return out;
    }
    // Drops the units, so that a whole bar can be compared with one row of expected labels.
    static QStringList Labels(const std::vector<std::pair<QString, QString>>& items) {
        QStringList out;
        for (const auto& [label, unit] : items)
            out << label;
        return out;
    }
    // The pane's x pixel of a time, through its own transform, in window coordinates.
    int PixelOfTime(IGraph* painter, double t) {
        // Both transforms are fetched because the call hands them out together; only x is used.
        // The result is -1, a column no image has, when the painter has no time transform.
        const ITransform* x = nullptr;
        const ITransform* y = nullptr;
        if (!painter->GetTransforms(&x, &y) || !x)
            return -1;
        // The transform counts from the pane's left edge, so that edge is added to get a column of
        // the grabbed image. With the edge at 40 and a transformed value of 12.6, the column is 40
        // + 13 = 53.
        return InWindow(painter).left() + int(std::lround(x->Transform(t)));
    }
};

// The colour that fills most of a column's middle half: a cursor line or the background.
QRgb ColumnColour(const QImage& image, int x, const QRect& pane) {
    // The colour is found by majority, so a curve crossing the column in a few pixels does not
    // change the answer. A pane of height 400 with its top at 0 is read from row 100 to row 298.
    // The alpha byte is masked off before counting.
    std::map<QRgb, int> counts;
    for (int y = pane.top() + pane.height() / 4; y < pane.bottom() - pane.height() / 4; ++y)
        ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int most = -1;
    // The map is walked in ascending colour order and only a larger count replaces the best, so a
    // tie goes to the lower colour value. Without any row to read the result stays 0.
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return best;
}

// ======== Views ========

TEST_F(GraphWndTimeTest, EachViewMakesItsPanesAndDrawsTheWaveform) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 3);
    // The painters field counts only the window's list. The waterfall and trend painters are held
    // in pointers of their own, so view 4 expects an empty list with a waterfall, and view 6 one
    // waveform pane with a trend beside it.
    struct Case {
        int view;
        size_t painters;
        bool waterfall;
        bool trend;
    };
    // The three stacked panes of view 3 come from the three stored records, which SetUp's
    // StackedGraphCnt of 3 just lets through.
    const Case cases[] = {{1, 1, false, false}, {2, 2, false, false}, {3, 3, false, false},
                          {4, 0, true, false},  {5, 1, false, false}, {6, 1, false, true},
                          {7, 2, false, false}};
    const QRgb signal = platform::ui::ColorFromRef(painter_test::kSignal).rgb();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // The callback runs after MakeWindow has preset view 1 and before the window is made, so
        // the window starts in the view under test and never has to switch to it.
        MakeWindow({cell}, [&](GraphView* v) { v->ViewType = c.view; });
        EXPECT_EQ(m_Window->GetView(), c.view);
        ASSERT_EQ(m_Window->painters.size(), c.painters);
        EXPECT_EQ(m_Window->waterfallPainter != nullptr, c.waterfall);
        EXPECT_EQ(m_Window->trendPainter != nullptr, c.trend);
        const QImage image = Grab();
        graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-time-view-%1.png").arg(c.view));
        // Every waveform pane draws its curve in the signal colour; the others are not blank.
        for (IGraph* painter : m_Window->painters) {
            const QRect pane = InWindow(painter);
            if (dynamic_cast<CGraphTime*>(painter)) {
                EXPECT_GT(CountColour(image, pane, signal), 50);
            }
            EXPECT_FALSE(painter->IsNoData());
        }
        // The spectrum of the waveform: its 25 Hz line inside the frequency axis.
        if (c.view == 2) {
            // The default period of 40 ms gives 1000 / 40 = 25 Hz, so the frequency axis has to
            // reach beyond that. The smallest stored amplitude is 4.
            EXPECT_NE(dynamic_cast<CGraphSpec*>(m_Window->painters[1]), nullptr);
            EXPECT_GT(m_Window->frequencyScale.GetMax(), 25.0);
            EXPECT_GT(m_Window->spectrumAmplitudeScale.GetMax(), 1.0);
        }
        // The circular pane shows the whole record: 200 ms.
        if (c.view == 5 || c.view == 7) {
            // The circular pane is the last in the list: the only one in view 5, the second in
            // view 7. The span is 200 samples times 1 ms, one step more than the time of the last
            // sample, 199 ms.
            EXPECT_NE(dynamic_cast<CGraphPolar*>(m_Window->painters.back()), nullptr);
            EXPECT_DOUBLE_EQ(m_Window->timeScale.GetMax() - m_Window->timeScale.GetFrom(), 200.0);
        }
        // Stacked: one pane per record, top to bottom.
        if (c.view == 3) {
            EXPECT_LT(InWindow(m_Window->painters[0]).top(), InWindow(m_Window->painters[2]).top());
        }
        if (c.view == 6) {
            EXPECT_GT(InWindow(m_Window->trendPainter).top(), InWindow(m_Window->painters[0]).top());
        }
        CloseWindows();
    }
}

TEST_F(GraphWndTimeTest, StoredViewOutsideTheRangeShowsTheDefault) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 2);
    // Set to 2, unlike the 1 from SetUp, so that falling back to this setting can be told from
    // falling back to the first view.
    g_UserGlobalSettings.TimedViewType = 2;
    // The views run from 1 to 7, so these are the nearest values below and above the range.
    for (int stored : {0, 8}) {
        SCOPED_TRACE(stored);
        MakeWindow({cell}, [&](GraphView* v) { v->ViewType = stored; });
        EXPECT_EQ(m_Window->GetView(), 2);
        EXPECT_EQ(m_Window->painters.size(), 2u);
        CloseWindows();
    }
}

TEST_F(GraphWndTimeTest, CellWithoutDataShowsTheFirstViewEmpty) {
    const int32_t cell = AddTimeCell(QStringLiteral("Empty"));
    // View 3 is requested so that the view 1 found afterwards has to be the window's own choice.
    // The one pane it makes reports that it has no data.
    MakeWindow({cell}, [](GraphView* v) { v->ViewType = 3; });
    EXPECT_EQ(m_Window->GetView(), 1);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    EXPECT_TRUE(Painter()->IsNoData());
    EXPECT_FALSE(m_Window->HasData());
}

TEST_F(GraphWndTimeTest, StackedViewWithoutARecordWindowMakesNoPane) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 3);
    // Both counts are cleared so that neither can supply a number of panes. The three stored
    // records show that the empty list is due to the settings and not to a lack of data.
    g_UserGlobalSettings.StackedGraphCnt = 0;
    g_UserGlobalSettings.StackedGraphCntOverride = 0;
    MakeWindow({cell}, [](GraphView* v) { v->ViewType = 3; });
    EXPECT_TRUE(m_Window->painters.empty());
}

TEST_F(GraphWndTimeTest, ValueAxisFollowsTheSamples) {
    struct Case {
        const char* name;
        Wave wave;
        int cor;
        double from, to; // NAN: checked by the rule below
    };
    // With no amplitude each sample is exactly 2.0, so lowest and highest value coincide and the
    // axis has to get its height from a rule of its own.
    Wave constant;
    constant.amplitude = 0.0;
    constant.offset = 2.0;
    // An offset of 1 and an amplitude of 4 give samples from -3 to 5. An axis symmetric about zero
    // must follow the larger side, so it reaches at least from -5 to 5.
    Wave straddling;
    straddling.offset = 1.0;
    // Both autocorrelation rows use the straddling wave again. Only Cor differs from the row
    // before them, so the fixed range of -1 to 1 is due to the mode and not to the samples.
    const Case cases[] = {{"constant", constant, 0, NAN, NAN},
                          {"straddling", straddling, 0, NAN, NAN},
                          {"autocorrelation 4", straddling, 4, -1.0, 1.0},
                          {"autocorrelation 5", straddling, 5, -1.0, 1.0}};
    std::vector<int32_t> cells;
    for (const Case& c : cases)
        cells.push_back(AddWaveCell(QString::fromLatin1(c.name), 1, c.wave));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int32_t cell = cells[i];
        MakeWindow({cell}, [&](GraphView* v) { v->Cor = c.cor; });
        // The reference points into the window, so everything that reads it has to come before
        // CloseWindows.
        const CScale& y = m_Window->amplitudeScale;
        // NAN is unequal to everything, itself included, so the rows without fixed bounds have to
        // be picked out with isnan.
        if (!std::isnan(c.from)) {
            EXPECT_DOUBLE_EQ(y.GetFrom(), c.from);
            EXPECT_DOUBLE_EQ(y.GetMax(), c.to);
        } else if (c.wave.amplitude == 0.0) {
            // One unit above the constant, widened only by the margin to round bounds.
            EXPECT_LE(y.GetFrom(), 2.0);
            EXPECT_GE(y.GetMax(), 3.0);
            EXPECT_LT(y.GetMax() - y.GetFrom(), 2.0);
        } else {
            EXPECT_DOUBLE_EQ(y.GetFrom(), -y.GetMax());
            EXPECT_GE(y.GetMax(), 5.0);
        }
        CloseWindows();
    }
    // The program's fixed range of velocities, for values shown in their own unit.
    g_UserGlobalSettings.FixScaleYEnable = 1;
    g_UserGlobalSettings.FixScaleYVel = 10.0f;
    // This is the straddling wave, whose samples reach only 5, so bounds of exactly -10 and 10
    // show the fixed range at work.
    MakeWindow({cells[1]});
    EXPECT_DOUBLE_EQ(m_Window->amplitudeScale.GetFrom(), -10.0);
    EXPECT_DOUBLE_EQ(m_Window->amplitudeScale.GetMax(), 10.0);
    CloseWindows();
    // The cell holds velocities but is shown here as acceleration. The fixed velocity range must
    // not be applied to values converted to another unit.
    MakeWindow({cells[1]}, [](GraphView* v) { v->ViewUnit = k220::UnitMPerS2; });
    EXPECT_NE(m_Window->amplitudeScale.GetMax(), 10.0);
}

TEST_F(GraphWndTimeTest, NewRecordInTheFileIsShownAfterTheCheck) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 2);
    MakeWindow({cell}, [](GraphView* v) { v->ViewType = 3; });
    EXPECT_EQ(m_Window->painters.size(), 2u);
    // Nothing has been stored since the window was loaded, so the check has to report no change.
    // Without this the positive result further down would prove little.
    EXPECT_FALSE(m_Window->CheckForNewData(1));
    std::vector<int> before;
    ASSERT_TRUE(m_Window->GetCurrentRecords(before));
    // A record stored later moves the cell's modification time on.
    StoreWave(cell, At(600.0), Samples(Wave{}));
    EXPECT_TRUE(m_Window->CheckForNewData(1));
    // The records and panes are read only once the window is idle again, when the reload set off
    // by the check has finished.
    Idle();
    std::vector<int> after;
    ASSERT_TRUE(m_Window->GetCurrentRecords(after));
    EXPECT_EQ(after.size(), before.size() + 1);
    // The new record is the third, still within the StackedGraphCnt of 3, so it gets a pane of its
    // own instead of pushing out an older one.
    EXPECT_EQ(m_Window->painters.size(), 3u);
}

TEST_F(GraphWndTimeTest, ImageOutputOfTheTrendViewHoldsOnlyTheTrend) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 4);
    MakeWindow({cell}, [](GraphView* v) { v->ViewType = 6; });
    const QRgb signal = platform::ui::ColorFromRef(painter_test::kSignal).rgb();
    const QImage screen = Grab();
    // Makes sure that the waveform pane really is drawn on the screen; otherwise its absence from
    // the image output would mean nothing.
    ASSERT_GT(CountColour(screen, InWindow(Painter()), signal), 50);
    QImage target(m_Window->width(), m_Window->height(), QImage::Format_RGB32);
    // Both images have the same size, format and fill, so pixels that neither drawing touches
    // still compare equal.
    target.fill(Qt::black);
    {
        // The inner block ends the painter before the image is saved and compared.
        QPainter p(&target);
        platform::ui::Dc dc(p);
        QString caption;
        const RECT all{0, 0, target.width(), target.height()};
        EXPECT_TRUE(m_Window->PaintTo(&dc, all, all, caption, 0));
        EXPECT_FALSE(caption.isEmpty());
    }
    graphwnd_test::SaveArtefact(target, QStringLiteral("graphs-time-view-6-image.png"));
    // The picture is the trend pane alone drawn over the whole area: no waveform pane above it.
    QImage trend(target.size(), QImage::Format_RGB32);
    trend.fill(Qt::black);
    {
        QPainter p(&trend);
        platform::ui::Dc dc(p);
        const RECT all{0, 0, trend.width(), trend.height()};
        ASSERT_TRUE(m_Window->trendPainter->RenderToDC(&dc, &all));
    }
    EXPECT_EQ(target, trend);
}

TEST_F(GraphWndTimeTest, ViewIsWrittenToTheCellOnlyWithOneCell) {
    const int32_t a = AddWaveCell(QStringLiteral("A"), 2);
    const int32_t b = AddWaveCell(QStringLiteral("B"), 2);
    MakeWindow({a, b});
    // The view is changed in the parameters alone, without a command, because only the writing is
    // tested. With two cells the call has to refuse.
    m_Window->params->ViewParams->ViewType = 4;
    EXPECT_FALSE(m_Window->WriteGraphParams());
    CloseWindows();
    MakeWindow({a});
    m_Window->params->ViewParams->ViewType = 5;
    EXPECT_TRUE(m_Window->WriteGraphParams());
    CloseWindows();
    // Reopening makes the check read what reached the file and not what the cells still hold in
    // memory.
    Reopen();
    // The -1 marks the cell for which no particular view is expected. Cell B must merely not have
    // received the 4 that was refused, while cell A must hold the 5.
    for (auto [id, expected] : {std::pair{a, 5}, std::pair{b, -1}}) {
        CDataCell* cell = m_Db->FindCell(id);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->GetGraphView(), nullptr);
        if (expected > 0) {
            EXPECT_EQ(cell->GetGraphView()->ViewType, expected);
        } else
            EXPECT_NE(cell->GetGraphView()->ViewType, 4);
    }
}

TEST_F(GraphWndTimeTest, EachPaneGetsTheOverlaysOfItsOwnLine) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 3);
    MakeWindow({cell}, [](GraphView* v) {
        v->ViewType = 3;
        // MakeWindow switches user labels off by default, so they are switched on here for the
        // label to be offered as an overlay.
        v->DisplayUserLabel = 1;
    });
    ASSERT_EQ(m_Window->providers.size(), 3u);
    auto* second = dynamic_cast<IProviderTimeLine*>(m_Window->providers[1]);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->AddLabel(QStringLiteral("mark"), 0, 0, 1, 50.0, 1.0));
    std::vector<IMovable*> list;
    // The first pane may answer false or hand out an empty list; both count as having no overlay.
    // The label added to the second line must not turn up here.
    EXPECT_FALSE(m_Window->GetMovablesForPainter(m_Window->providers[0], list) && !list.empty());
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(m_Window->GetMovablesForPainter(m_Window->providers[1], list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(static_cast<CMovableLabel*>(list[0])->m_Text, QStringLiteral("mark"));
    m_Window->TryRequestUpdate(5);
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-time-view-3-label.png"));
    CloseWindows();
    // The trend pane's overlay is the record cursor alone.
    MakeWindow({cell}, [](GraphView* v) { v->ViewType = 6; });
    ASSERT_NE(m_Window->trendProvider, nullptr);
    // The list still holds the label pointer of the closed window, so the comparison below also
    // shows that the call replaces the old content. The pointer is only compared, not followed. A
    // false result does not mean an empty list: the trend cursor is in it.
    EXPECT_FALSE(
        m_Window->GetMovablesForPainter(dynamic_cast<IDataProvider*>(m_Window->trendProvider), list));
    EXPECT_EQ(list, (std::vector<IMovable*>{&m_Window->trendCursor}));
    double time = 0;
    ASSERT_TRUE(m_Window->GetCursorValue(&time));
    EXPECT_EQ(m_Window->trendCursor.GetPosition(), time);
}

TEST_F(GraphWndTimeTest, ViewListIsInItsOrder) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 1);
    MakeWindow({cell});
    std::vector<GraphViewTypeItem> items;
    m_Window->GetViewTypeItems(items);
    std::vector<int> views;
    for (const GraphViewTypeItem& item : items) {
        views.push_back(item.view);
        EXPECT_EQ(item.image, 29);
    }
    // The menu order differs from the numbering of the views. The third entry is view 2, which is
    // why items[2] carries the command of the amplitude spectrum.
    EXPECT_EQ(views, (std::vector<int>{1, 3, 2, 6, 4, 5, 7}));
    EXPECT_EQ(items[0].text, g_strGraphViewType.Amplitude);
    EXPECT_EQ(items[2].command, GraphWnd_Time::ID_VIEW_AMPLITUDE_SPECTRUM);
    // A view chosen by its command id.
    Command(GraphWnd_Time::ID_VIEW_WATERFALL);
    EXPECT_EQ(m_Window->GetView(), 4);
    EXPECT_NE(m_Window->waterfallPainter, nullptr);
    EXPECT_TRUE(m_Window->painters.empty());
}

// ======== Cursors ========

TEST_F(GraphWndTimeTest, ChoosingTheCurrentModeAgainSwitchesTheCursorOff) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 2);
    MakeWindow({cell});
    // Taken before the bar exists. The bar later pushes the pane down by exactly its own height,
    // and switching the cursor off has to give that space back.
    const int fullTop = InWindow(Painter()).top();
    Command(GraphWnd_Time::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->timeCursor.GetMode(), 1);
    ASSERT_TRUE(Bar()->Exists());
    EXPECT_EQ(InWindow(Painter()).top(), fullTop + Bar()->GetHeight());
    // The cursor line is drawn at its position.
    const QImage image = Grab();
    const int x = PixelOfTime(Painter(), m_Window->timeCursor.GetPosition());
    const QRect pane = InWindow(Painter());
    // Beside it the plot's background (the grid lines lie 25 ms apart).
    EXPECT_NE(ColumnColour(image, x, pane), ColumnColour(image, x + 6, pane));
    // Equal colours on both sides show that the differing column between them is a thin line and
    // not the edge of a larger area.
    EXPECT_EQ(ColumnColour(image, x - 6, pane), ColumnColour(image, x + 6, pane));
    Command(GraphWnd_Time::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->timeCursor.GetMode(), 0);
    EXPECT_FALSE(Bar()->Exists());
    EXPECT_EQ(InWindow(Painter()).top(), fullTop);
}

TEST_F(GraphWndTimeTest, CursorOnTheAxisBoundMovesToATenth) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 1);
    MakeWindow({cell});
    const CScale& t = m_Window->timeScale;
    // The lower bound is where a cursor line would coincide with the axis. Switching the cursor on
    // has to move it inside.
    m_Window->timeCursor.SetPosition(t.GetFrom(), false);
    Command(GraphWnd_Time::ID_CURSOR_SINGLE);
    const double step = 1.0;
    // A tenth of the axis, cut down to a whole sample step. On an axis from 0 to 200 ms that is
    // trunc(20 / 1) * 1 = 20.
    EXPECT_DOUBLE_EQ(m_Window->timeCursor.GetPosition(),
                     std::trunc((t.GetFrom() + 0.1 * (t.GetMax() - t.GetFrom())) / step) * step);
    EXPECT_GT(m_Window->timeCursor.GetPosition(), t.GetFrom());
}

TEST_F(GraphWndTimeTest, PeriodicCursorTakesTheSpeedsPeriod) {
    struct Case {
        double speedHz;
        double periodMs;
    };
    // 50 Hz gives 1000 / 50 = 20 ms. 2000 Hz would give 0.5 ms, less than the 1 ms between
    // samples, so the spacing is held at one step. The first line stands one period from zero.
    for (const Case& c : {Case{50.0, 20.0}, Case{2000.0, 1.0}}) {
        SCOPED_TRACE(c.speedHz);
        Wave wave;
        wave.speedHz = c.speedHz;
        const int32_t cell = AddWaveCell(QStringLiteral("S%1").arg(c.speedHz), 1, wave);
        MakeWindow({cell});
        Command(GraphWnd_Time::ID_CURSOR_PERIODIC);
        EXPECT_EQ(m_Window->timeCursor.GetMode(), 7);
        EXPECT_DOUBLE_EQ(m_Window->timeCursor.GetSpacing(), c.periodMs);
        EXPECT_DOUBLE_EQ(m_Window->timeCursor.GetPosition(), c.periodMs);
        CloseWindows();
    }
}

TEST_F(GraphWndTimeTest, ReadoutsPerModeAndView) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 3);
    const QString t = g_strCommon.TimeShort + ":";
    const QString f = g_strCommon.FreqShort + ":";
    const QString d = g_strCommon.DeltaShort + ":";
    const QString v = g_strCommon.Value + ":";
    const QString o = g_strCommon.Order + ":";
    struct Case {
        int view;
        uint32_t command;
        QStringList labels;
    };
    // In the stacked view only the first record's value has a label; the empty strings belong to
    // the other two of the three records. The spectrum view adds a frequency and a value of its
    // own.
    const Case cases[] = {
        {1, GraphWnd_Time::ID_CURSOR_SINGLE, {t, v}},
        {2, GraphWnd_Time::ID_CURSOR_SINGLE, {t, v, f, v}},
        {3, GraphWnd_Time::ID_CURSOR_SINGLE, {t, v, "", ""}},
        {4, GraphWnd_Time::ID_CURSOR_SINGLE, {t, v}},
        {5, GraphWnd_Time::ID_CURSOR_SINGLE, {t, " ∠"}},
        {1, GraphWnd_Time::ID_CURSOR_DELTA_RMS, {t, d, v, f, o}},
        {6, GraphWnd_Time::ID_CURSOR_DELTA_PP, {t, d, v, f, o}},
        {4, GraphWnd_Time::ID_CURSOR_DELTA_0P, {t, d, v, f, o}},
        // The stacked view has no order item.
        {3, GraphWnd_Time::ID_CURSOR_PERIODIC, {t, d, v, "", "", f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("view %1 command %2").arg(c.view).arg(c.command).toStdString());
        MakeWindow({cell}, [&](GraphView* view) { view->ViewType = c.view; });
        Command(c.command);
        const auto items = BarItems();
        EXPECT_EQ(Labels(items), c.labels);
        if (c.view == 1 && !items.empty()) {
            EXPECT_EQ(items[0].second, QStringLiteral("ms"));
            // Picks the last item that has a physical unit. For the delta cursor the order item
            // comes last, so the frequency before it is read and must be in Hz. For the single
            // cursor the last item is the value, in mm/s.
            EXPECT_EQ(items.back().first == o ? items[items.size() - 2].second : items.back().second,
                      c.labels.size() > 2 ? QStringLiteral("Hz") : QStringLiteral("mm/s"));
        }
        if (c.view == 5) {
            EXPECT_EQ(items[1].second, QStringLiteral("°"));
        }
        if (c.view == 1 && c.command == GraphWnd_Time::ID_CURSOR_DELTA_RMS) {
            QImage image = Grab();
            graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-time-cursor-delta.png"));
        }
        CloseWindows();
    }
}

TEST_F(GraphWndTimeTest, PositionFromAnotherWindowSwitchesTheCursorOn) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 1);
    MakeWindow({cell});
    EXPECT_TRUE(m_Window->SetDynamicCursorPosition(30.0, nullptr));
    EXPECT_EQ(m_Window->timeCursor.GetMode(), 1);
    EXPECT_EQ(m_Window->timeCursor.GetPosition(), 30.0);
    EXPECT_TRUE(Bar()->Exists());
    // Discards the levels requested while the cursor was being switched on, so that the later call
    // returns only what the second move asked for.
    m_Window->TakeLevels();
    EXPECT_TRUE(m_Window->SetDynamicCursorPosition(40.0, nullptr));
    EXPECT_EQ(m_Window->timeCursor.GetPosition(), 40.0);
    EXPECT_EQ(m_Window->TakeLevels(), std::vector<int>{5});
    // A view switch keeps the bar of a cursor that is on.
    Command(GraphWnd_Time::ID_VIEW_AMPLITUDE_SPECTRUM);
    EXPECT_TRUE(Bar()->Exists());
    EXPECT_EQ(Labels(BarItems()), (QStringList{g_strCommon.TimeShort + ":", g_strCommon.Value + ":",
                                               g_strCommon.FreqShort + ":", g_strCommon.Value + ":"}));
}

TEST_F(GraphWndTimeTest, MovedCursorRecomputesTheSpectrumOnlyInItsView) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 1);
    // In view 2 the move must request level 2 and nothing else, while in view 1, which has no
    // spectrum, it must request no level at all.
    for (auto [view, levels] : {std::pair{2, std::vector<int>{2}}, std::pair{1, std::vector<int>{}}}) {
        SCOPED_TRACE(view);
        // A structured binding cannot be captured by name before C++20, so its value is copied
        // into a capture of its own.
        MakeWindow({cell}, [v = view](GraphView* g) { g->ViewType = v; });
        // With the cursor still off the edit is not handled and the result is 0. Once a mode is
        // chosen the same call returns 1.
        EXPECT_EQ(m_Window->OnCursorBarEdited(0), 0);
        Command(GraphWnd_Time::ID_CURSOR_DELTA_RMS);
        m_Window->TakeLevels();
        EXPECT_EQ(m_Window->OnCursorBarEdited(0), 1);
        EXPECT_EQ(m_Window->TakeLevels(), levels);
        CloseWindows();
    }
}

TEST_F(GraphWndTimeTest, CircularViewOffersOnlyNoneAndSingle) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 1);
    MakeWindow({cell}, [](GraphView* v) { v->ViewType = 5; });
    std::vector<GraphCursorMode> modes;
    m_Window->GetCursorModes(modes);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].mode, 0);
    EXPECT_EQ(modes[1].mode, 1);
    EXPECT_EQ(modes[1].text, g_strCursors.Simple);
    // A mode not in the list is refused.
    Command(GraphWnd_Time::ID_CURSOR_DELTA_RMS);
    EXPECT_EQ(m_Window->timeCursor.GetMode(), 0);
    Command(GraphWnd_Time::ID_VIEW_AMPLITUDE);
    m_Window->GetCursorModes(modes);
    EXPECT_EQ(modes.size(), 6u);
}

TEST_F(GraphWndTimeTest, ArrowKeysStepTheCursorBySamples) {
    const int32_t cell = AddWaveCell(QStringLiteral("T1"), 1);
    MakeWindow({cell});
    Command(GraphWnd_Time::ID_CURSOR_SINGLE);
    CCursorDynamic& cursor = m_Window->timeCursor;
    cursor.SetPosition(20.0, false);
    // The keys are sent to the pane itself, which therefore needs the focus.
    QWidget* pane = Painter();
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Right);
    Idle();
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), 21.0);
    // With Control the step is a tenth of a sample. The sum is not exact in floating point, hence
    // the tolerance.
    QTest::keyClick(pane, Qt::Key_Right, Qt::ControlModifier);
    Idle();
    EXPECT_NEAR(cursor.GetPosition(), 21.1, 1e-9);
    // From 21.1 a plain step back would end at 20.1. The expected 20.0 shows that whole steps land
    // on a sample again.
    QTest::keyClick(pane, Qt::Key_Left);
    Idle();
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), 20.0);
    // A step off the axis is not taken.
    const double end = m_Window->timeScale.GetMax();
    cursor.SetPosition(end, false);
    QTest::keyClick(pane, Qt::Key_Right);
    Idle();
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), end);
}

TEST_F(GraphWndTimeTest, CursorSharedWithAWindowInAnotherTimeUnitKeepsTheMoment) {
    // Three seconds of samples give the other window an axis in seconds.
    Wave longWave;
    longWave.count = 3000;
    const int32_t longCell = AddWaveCell(QStringLiteral("Long"), 1, longWave);
    const int32_t shortCell = AddWaveCell(QStringLiteral("Short"), 1);
    g_UserGlobalSettings.LockCursor = 1;
    GraphWnd_Time* seconds = MakeWindow({longCell}, {}, QRect(10, 10, 500, 300));
    // The first window is still open, so MakeWindow does not reopen the file and both windows work
    // on the same database.
    GraphWnd_Time* millis = MakeWindow({shortCell}, {}, QRect(10, 320, 500, 300));
    ASSERT_EQ(Bar(seconds)->Exists(), false);
    // A position inside the axis is kept when the cursor is switched on, so 50 ms is the moment
    // that the other window has to take over, as 0.05 s.
    millis->timeCursor.SetPosition(50.0, false);
    Command(GraphWnd_Time::ID_CURSOR_SINGLE);
    EXPECT_EQ(millis->timeCursor.GetPosition(), 50.0);
    Idle(seconds);
    EXPECT_EQ(seconds->timeCursor.GetMode(), 1);
    EXPECT_NEAR(seconds->timeCursor.GetPosition(), 0.05, 1e-12);
    EXPECT_TRUE(Bar(seconds)->Exists());
    EXPECT_EQ(BarItems(seconds).front().second, QStringLiteral("s"));
    // A mode the circular view does not list is refused.
    seconds->params->ViewParams->ViewType = 5;
    CCursorDynamic delta;
    delta.SetMode(4);
    EXPECT_FALSE(seconds->AdoptCursor(&delta, millis));
    EXPECT_EQ(seconds->timeCursor.GetMode(), 1);
}

} // namespace
