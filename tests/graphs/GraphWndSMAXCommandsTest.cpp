// The Smax window's user side on a test page over complex Smax cells of a real file: its context
// menus, the command table, the keys, the double click, user labels and marks at the cursor read
// back from the file, the trend legend, the zoom pages and the automatic scaling.
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/windows/GraphWnd_SMAX.h"
#include "tests/graphs/NTrendWindowTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMessageBox>

using namespace ntrendwnd_test;
using namespace platform::ui;
using controlstest::AnswerBox;
using controlstest::BoxSeen;

namespace {

// The tests share one path: Cell stores a cell and returns its id, MakeViewWindow opens a window
// over ids in a given view, a command, key or click acts on it, and CloseWindow ends it before the
// next one. The view's settings are checked through View(), the rest in the window's own members.
// Steps that open a menu or dialog need their answer set up beforehand, since the call returns
// after the menu or dialog has closed.
class GraphWndSMAXCommandsTest : public NTrendWndFixture<RecordingWnd<GraphWnd_SMAX>> {
protected:
    void SetUp() override {
        NTrendWndFixture::SetUp();
        // A fixed setting keeps the tests independent of the user's settings; it is the view taken
        // when a cell has no valid one of its own.
        g_UserGlobalSettings.SMAXViewType = 5;
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetLabelFont(0, font);
    }
    int32_t Cell(const QString& name, double scale = 1, const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        // Four measurements a minute apart, from At(0) to At(180), each with amplitude, phase in
        // degrees and speed. The scale changes the amplitudes alone: with 2 they are 2, 4, 8 and
        // 6, while phases and speeds stay the same.
        return AddCellWithValues(
                   CDataCellSMAX_Complex::kDataType, name, unit,
                   Minutes({{1 * scale, 10}, {2 * scale, 40}, {4 * scale, 80}, {3 * scale, 120}},
                           {20, 25, 35, 30}))
            ->GetId();
    }
    std::vector<CMovableLabel*>* LabelsOf(INTrendProvider* series) {
        // Hands out the series' own list, not a copy, so the pointer is good until a reload makes
        // the series again. A missing series gives null.
        return series ? series->GetLabelList(0, 0) : nullptr;
    }
    size_t LabelCount() {
        // Counts through the active series of each trend painter; labels of a series that is not
        // active in its painter are not counted.
        size_t n = 0;
        for (CGraphNStatic* painter : m_Window->painters)
            if (auto* labels = LabelsOf(painter ? painter->GetActiveProvider() : nullptr))
                n += labels->size();
        return n;
    }
    // The enabled state of the menu item with the text, from a right click on empty space.
    bool Enabled(const QString& text) {
        // Stays false for a missing item as well as for a disabled one, so a true result also
        // proves that the item is there. Submenus are not searched.
        bool enabled = false;
        // The timer must be set up before the right click, because the call below does not come
        // back until the menu is closed.
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* shown) {
            for (QAction* action : shown->actions())
                if (action->text() == text)
                    enabled = action->isEnabled();
            // Without this the menu would stay open and the test would hang.
            shown->close();
        });
        m_Window->OnPainterContextMenu(0, {100, 100}, Painter(), nullptr);
        // Removes the timer if no menu came up, so that it cannot catch the menu of a later call.
        // The QPointer is null if the timer is already gone.
        delete poll.data();
        return enabled;
    }
    // The tab texts of the zoom dialog the command opens (cancelled); empty when none came up.
    QStringList ZoomPages() {
        QStringList pages;
        bool shown = false;
        // Prepared before the command is sent, since the dialog is modal and holds the call until
        // it is closed.
        controlstest::ModalSequence sequence({[&](QWidget* modal) {
            shown = true;
            for (int i = 0;; ++i) {
                // The pages are named zoomPage0, zoomPage1 and so on without gaps; the first
                // missing number ends the list.
                auto* page = modal->findChild<IZoomScale*>(QStringLiteral("zoomPage%1").arg(i));
                if (!page)
                    break;
                pages << page->GetTitle();
            }
            modal->close();
        }});
        m_Window->SendMessage(WM_COMMAND, GraphWnd_SMAX::ID_ZOOM, 0);
        Idle();
        // A marker entry keeps "no dialog" apart from "a dialog without pages", which gives an
        // empty list.
        if (!shown)
            pages << QStringLiteral("(none)");
        return pages;
    }
};

TEST_F(GraphWndSMAXCommandsTest, MenusWithoutDataOnEmptySpaceAndPerView) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    const int32_t empty =
        AddCellWithValues(CDataCellSMAX_Complex::kDataType, QStringLiteral("E"), k220::UnitMmPerS, {})
            ->GetId();
    // A cell without values leaves just two entries, whatever view is asked for.
    MakeViewWindow({empty}, 1);
    EXPECT_EQ(Texts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
    CloseWindow();

    // Two cells in view 1: the legend exists once the amplitude painter drew it.
    MakeViewWindow({a, b}, 1);
    ASSERT_NE(m_Window->trendLegend, nullptr);
    const std::vector<ntrendwnd_test::MenuEntry> full = ContextMenu();
    EXPECT_EQ(Texts(full), (QStringList{g_strCommon.NextDC,
                                        g_strCommon.PrevDC,
                                        "-",
                                        g_strCommon.GraphType,
                                        g_strCommon.Cursor,
                                        "-",
                                        g_strCommon.AxisXType,
                                        g_strCommon.AmplitudeUnit,
                                        g_strCommon.PhaseType,
                                        g_strCommon.SpeedUnit,
                                        "-",
                                        g_strCommon.AutoScale,
                                        g_strCommon.Zoom,
                                        "-",
                                        g_strCommon.Labels,
                                        g_strCommon.Grid,
                                        "-",
                                        g_strCommon.ExportPrint,
                                        g_strCommon.LegendPos,
                                        "-",
                                        g_strPageItems.Position,
                                        g_strCommon.Close}));
    const ntrendwnd_test::MenuEntry* views = Find(full, g_strCommon.GraphType);
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->sub.size(), 6u);
    // The window was opened in view 1, so the first of the six entries carries the check mark.
    EXPECT_TRUE(views->sub[0].checked);
    const ntrendwnd_test::MenuEntry* phase = Find(full, g_strCommon.PhaseType);
    ASSERT_NE(phase, nullptr);
    std::vector<uint32_t> ids;
    for (const ntrendwnd_test::MenuEntry& e : phase->sub)
        ids.push_back(e.id);
    // In the command table below these ids set PhaseType 2, 1 and 3, so the menu order differs
    // from the order of the stored values. The middle one is checked, as a new view starts with
    // PhaseType 1.
    EXPECT_EQ(ids, (std::vector<uint32_t>{33744, 33745, 33970}));
    EXPECT_TRUE(phase->sub[1].checked);
    // On a label only Edit and Delete, on the legend only its positions.
    ASSERT_TRUE(m_Window->amplitudeSeries[0]->AddLabel(QStringLiteral("Mark"), At(60), 2, 1, At(60), 2));
    Idle();
    EXPECT_EQ(Texts(ContextMenu(LabelsOf(m_Window->amplitudeSeries[0])->front())),
              (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    // Five entries, matching the positions 1 to 5 that the command table sets.
    EXPECT_EQ(ContextMenu(m_Window->trendLegend).size(), 5u);
    CloseWindow();

    // One cell: no cell stepping and no legend; "Speed Unit" only in views 1, 3 and 4.
    for (int view : {1, 2, 3, 4, 5, 6}) {
        MakeViewWindow({a}, view);
        const std::vector<ntrendwnd_test::MenuEntry> menu = ContextMenu();
        EXPECT_EQ(Find(menu, g_strCommon.NextDC), nullptr);
        EXPECT_EQ(Find(menu, g_strCommon.LegendPos), nullptr);
        EXPECT_EQ(Enabled(g_strCommon.SpeedUnit), view == 1 || view == 3 || view == 4) << view;
        // The amplitude unit is left unchecked for view 6, the polar view.
        if (view != 6) {
            EXPECT_TRUE(Enabled(g_strCommon.AmplitudeUnit)) << view;
        }
        CloseWindow();
    }
}

TEST_F(GraphWndSMAXCommandsTest, TheCommandTableStoredAndReadBack) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    MakeViewWindow({a, b}, 1);
    // The conditions below read this one object during the whole run, so they show that the
    // commands change the settings of the open view. Painters, cursor and buffer are looked up
    // again through the window each time.
    GraphView* view = View();
    struct Case {
        uint32_t id;
        std::function<bool()> done;
    };
    // The order matters, because one window runs all the rows and each starts from the state the
    // last one left. The starting values, such as view 1 and phase type 1, come after other
    // values, so that their commands have something to change. The last three rows step through
    // two cells: index 1, round to 0 again, and then backwards from 0 to 1.
    const std::vector<Case> cases = {
        {33595, [&] { return view->AxeXUnit == 3; }},
        {34046, [&] { return view->AxeXUnit == 1; }},
        {33744, [&] { return view->PhaseType == 2; }},
        {33970, [&] { return view->PhaseType == 3; }},
        {33745, [&] { return view->PhaseType == 1; }},
        {33789, [&] { return view->LegendPos == 3; }},
        {33790, [&] { return view->LegendPos == 4; }},
        {33791, [&] { return view->LegendPos == 5; }},
        {33792, [&] { return view->LegendPos == 1; }},
        {33809, [&] { return view->LegendPos == 2; }},
        {33816, [&] { return view->ViewType == 2 && m_Window->painters.size() == 2; }},
        {33819, [&] { return view->ViewType == 3 && Painter(0)->GetPainterCode() == 5; }},
        {33818, [&] { return view->ViewType == 4 && m_Window->painters.size() == 1; }},
        {33734, [&] { return view->ViewType == 5 && Painter(0)->GetPainterCode() == 1; }},
        {33821, [&] { return view->ViewType == 6 && m_Window->polarPainters.size() == 1; }},
        {33812, [&] { return view->ViewType == 1 && m_Window->painters.size() == 3; }},
        {33556, [&] { return m_Window->cursor.GetMode() == 1 && Bar() != nullptr; }},
        {33555, [&] { return m_Window->cursor.GetMode() == 0 && m_Window->cursorBar == nullptr; }},
        {33641, [&] { return view->DisplayUserLabel == 0; }},
        {34007, [&] { return m_Window->buffer->GetCurrentIndex() == 1; }},
        {34007, [&] { return m_Window->buffer->GetCurrentIndex() == 0; }},
        {34008, [&] { return m_Window->buffer->GetCurrentIndex() == 1; }},
    };
    for (const Case& c : cases) {
        Command(c.id);
        EXPECT_TRUE(c.done()) << c.id;
    }
    // The current view and phase type change nothing; the x axis commands always reload.
    m_Window->TakeLevels();
    Command(GraphWnd_SMAX::ID_VIEW_AMP_PHASE_SPEED_TIME);
    Command(GraphWnd_SMAX::ID_PHASE_360);
    EXPECT_TRUE(m_Window->TakeLevels().empty());
    Command(GraphWnd_SMAX::ID_AXIS_DATE_TIME);
    const std::vector<int> levels = m_Window->TakeLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), 2);
    CloseWindow();
    // The view settings of one cell are stored with it.
    MakeViewWindow({a}, 1);
    // Each command moves a setting away from the value the window starts with, so the values read
    // back cannot be mere defaults.
    for (uint32_t id :
         {GraphWnd_SMAX::ID_PHASE_180, GraphWnd_SMAX::ID_AXIS_ORDER, GraphWnd_SMAX::ID_VIEW_AMP_PHASE_SPEED,
          IGraphWnd::ID_LEGEND_LEFT_TOP, GraphWnd_SMAX::ID_DISPLAY_USER_LABELS})
        Command(id);
    CloseWindow();
    // The cell is looked up again after the reopening, so the settings come from the file and not
    // from the closed window.
    Reopen();
    const GraphView* stored = m_Db->FindCell(a)->GetGraphView();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->PhaseType, 2);
    EXPECT_EQ(stored->AxeXUnit, 3);
    EXPECT_EQ(stored->ViewType, 3);
    EXPECT_EQ(stored->LegendPos, 2);
    EXPECT_EQ(stored->DisplayUserLabel, 0);
}

TEST_F(GraphWndSMAXCommandsTest, KeysStepTheCursorAndTheCellsAndCopy) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    MakeViewWindow({a, b}, 1);
    // Sets the cursor on the second measurement; in this way it is also switched on. The
    // measurements lie at 0, 60, 120 and 180 seconds, so Right goes to 120 and two times Left goes
    // back to 0.
    m_Window->SetCursorValue(At(60));
    Idle();
    QTest::keyPress(Painter(), Qt::Key_Right);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    QTest::keyPress(Painter(), Qt::Key_Left);
    QTest::keyPress(Painter(), Qt::Key_Left);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(0));
    // Shift+Down on the last cell selects the first.
    QTest::keyPress(Painter(), Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
    QTest::keyPress(Painter(), Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    // Up from the first cell wraps to the last one, the counterpart of the step before.
    QTest::keyPress(Painter(), Qt::Key_Up, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
    // Ctrl+C copies as the command does (two cells: the plain client area).
    QGuiApplication::clipboard()->clear();
    QTest::keyPress(Painter(), Qt::Key_C, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), m_Window->GetClientRect().ToQRect().size());
}

TEST_F(GraphWndSMAXCommandsTest, DoubleClicksAskWhileLabelsAreHiddenThenAddEditAndDelete) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 5, [](GraphView* v) { v->DisplayUserLabel = 0; });
    INTrendProvider* amplitude = m_Window->amplitudeSeries.at(0);
    const auto pointAt = [&](double x, double y) {
        // The transforms are fetched at each call, since showing the labels may lay out the plot
        // anew between two clicks. The result is in the painter's own pixels, cut to whole
        // numbers.
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        Painter(0)->GetTransforms(&tx, &ty);
        return POINT{int(tx->Transform(x)), int(ty->Transform(y))};
    };
    BoxSeen asked;
    // Cancel must leave both things alone: the labels stay hidden and none is added.
    Driven({AnswerBox(asked, QMessageBox::Cancel)},
           [&] { m_Window->OnPainterDoubleClick(0, pointAt(At(60), 2), Painter(0), nullptr); });
    EXPECT_EQ(asked.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    EXPECT_TRUE(LabelsOf(amplitude)->empty());
    // OK shows the labels and proposes one at the point.
    QString proposed;
    BoxSeen again;
    // The answers are listed in the order in which the dialogs appear, first the question, then
    // the label dialog with the proposed text.
    Driven({AnswerBox(again, QMessageBox::Ok), LabelDialog(&proposed, QStringLiteral("two"))},
           [&] { m_Window->OnPainterDoubleClick(0, pointAt(At(60), 2), Painter(0), nullptr); });
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    // The proposal is the time and the value at the clicked point; the cell has amplitude 2 after
    // one minute.
    EXPECT_EQ(proposed, FormatFileTimeMs(MsToFileTime(At(60))) + QStringLiteral("; \r\n") +
                            FormatValueText(2, 3) + QStringLiteral(" mm/s"));
    ASSERT_EQ(LabelsOf(amplitude)->size(), 1u);
    // A double click on the user label edits it.
    Driven({LabelDialog(nullptr, QStringLiteral("edited"))}, [&] {
        // The point is deliberately not the label's place: the overlay handed over decides that
        // the label is edited, not the position.
        m_Window->OnPainterDoubleClick(0, {5, 5}, Painter(0), LabelsOf(amplitude)->front());
    });
    EXPECT_EQ(LabelsOf(amplitude)->front()->m_Text, QStringLiteral("edited"));
    Picture(QStringLiteral("graphs-smax-labels.png"));
    CloseWindow();
    MakeViewWindow({a}, 5);
    // The old pointer belonged to the closed window, so the series must be fetched again from the
    // new one. The edited text found there was stored by the first window.
    amplitude = m_Window->amplitudeSeries.at(0);
    ASSERT_EQ(LabelsOf(amplitude)->size(), 1u);
    EXPECT_EQ(LabelsOf(amplitude)->front()->m_Text, QStringLiteral("edited"));
    // The delete command works on the painter and overlay of the last hit. They are set by hand
    // here, as a right click on the label would leave them.
    m_Window->activePainter = Painter(0);
    m_Window->hitOverlay.Set(m_Window->activePainter, LabelsOf(amplitude)->front());
    BoxSeen sure;
    Driven({AnswerBox(sure, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_SMAX::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(sure.text, g_strCommon.msgReallyDelete);
    CloseWindow();
    // One more window shows that the deletion was stored too and not just made on the screen.
    MakeViewWindow({a}, 5);
    EXPECT_TRUE(LabelsOf(m_Window->amplitudeSeries.at(0))->empty());
}

// A refresh on new values between the click and the command (the menu, the dialog) makes the
// series and painters again and frees the clicked label.
TEST_F(GraphWndSMAXCommandsTest, ALabelFreedByAReloadBeforeItsCommandIsLeftAlone) {
    MakeViewWindow({Cell(QStringLiteral("A"))}, 5);
    // Painter and series are passed as functions, so that they are looked up again after the
    // reload; pointers taken now would be left dangling by it.
    CheckLabelCommandsOverAReload(
        [&] { return Painter(0); },
        [&] { return m_Window->amplitudeSeries.empty() ? nullptr : m_Window->amplitudeSeries[0]; },
        GraphWnd_SMAX::ID_EDIT_LABEL, GraphWnd_SMAX::ID_DELETE_LABEL);
}

TEST_F(GraphWndSMAXCommandsTest, MarksAtTheCursorOverTimeOnlyAndNoneOverOrder) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    m_Window->SetCursorValue(At(60));
    Idle();
    m_Window->AddLabelsAtCursor();
    Idle();
    // One label each in the amplitude, phase and speed plots of view 1.
    EXPECT_EQ(LabelCount(), 3u);
    CMovableLabel* label = LabelsOf(m_Window->amplitudeSeries[0])->front();
    EXPECT_EQ(label->m_Text, FormatFileTimeMs(MsToFileTime(At(60))) + QStringLiteral("; \r\n") +
                                 FormatValueText(2, 3) + QStringLiteral(" mm/s"));
    CScale ys;
    Painter(0)->GetYScale(&ys);
    // The text is placed at the middle of the value axis, not at the height of the measured value.
    EXPECT_DOUBLE_EQ(label->m_TextY, ys.GetCenter());
    // The command is given through the amplitude painter, yet the labels of all three plots go.
    m_Window->activePainter = Painter(0);
    BoxSeen all;
    Driven({AnswerBox(all, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_SMAX::ID_DELETE_ALL_LABELS, 0); });
    EXPECT_EQ(all.text, g_strLabel.Msg_ReallyDelUsrLbl);
    EXPECT_EQ(LabelCount(), 0u);
    CloseWindow();
    // Over order the first series is no time series: nothing is added and nothing redrawn.
    MakeViewWindow({a}, 1, [](GraphView* v) { v->AxeXUnit = 3; });
    // The axis counts measurements here, so a time such as At(60) would not fit it; the middle of
    // the axis does for any range.
    m_Window->SetCursorValue(m_Window->timeScale.GetCenter());
    Idle();
    m_Window->TakeLevels();
    m_Window->AddLabelsAtCursor();
    Idle();
    EXPECT_EQ(LabelCount(), 0u);
    EXPECT_TRUE(m_Window->TakeLevels().empty());
}

TEST_F(GraphWndSMAXCommandsTest, TheLegendTakesTheEntriesOfTheViewItWasFirstNeededIn) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    MakeViewWindow({a}, 1);
    EXPECT_EQ(m_Window->trendLegend, nullptr);
    CloseWindow();
    MakeViewWindow({a, b}, 1);
    ASSERT_NE(m_Window->trendLegend, nullptr);
    // One entry for each of the two cells.
    EXPECT_EQ(m_Window->trendLegend->GetEntryCount(), 2);
    std::vector<IMovable*> phase;
    m_Window->GetPainterMovables(m_Window->phaseSeries[0], phase);
    // The phase plot does not offer the legend among its movable items, although the window has
    // one.
    EXPECT_TRUE(std::find(phase.begin(), phase.end(), m_Window->trendLegend) == phase.end());
    Picture(QStringLiteral("graphs-smax-legend.png"));
    CloseWindow();
    // First needed over speed: no entries, also after a switch to a view over time.
    MakeViewWindow({a, b}, 4);
    ASSERT_NE(m_Window->trendLegend, nullptr);
    EXPECT_EQ(m_Window->trendLegend->GetEntryCount(), 0);
    Command(GraphWnd_SMAX::ID_VIEW_AMPLITUDE);
    EXPECT_EQ(m_Window->trendLegend->GetEntryCount(), 0);
}

TEST_F(GraphWndSMAXCommandsTest, TheZoomPagesPerViewAndWhenTheyAreNotShown) {
    const int32_t a = Cell(QStringLiteral("A"));
    const QString amplitude = g_strGraphViewType.Amplitude;
    const QString phase = g_strGraphViewType.Phase;
    const QString speed = g_strDataType.Speed;
    const QString time = g_strCommon.TrendTimeInt;
    struct Case {
        int view;
        QStringList pages;
    };
    // Views 1 to 5 list the value axes of their plots and then the time; view 6 puts the time
    // before the page for the polar plot.
    for (const Case& c : {Case{1, {amplitude, phase, speed, time}}, Case{2, {amplitude, phase, time}},
                          Case{3, {amplitude, phase, speed, time}}, Case{4, {amplitude, speed, time}},
                          Case{5, {amplitude, time}}, Case{6, {time, g_strCommon.XYShort}}}) {
        MakeViewWindow({a}, c.view);
        EXPECT_EQ(ZoomPages(), c.pages) << c.view;
        CloseWindow();
    }
    // Two amplitude units in view 1: no dialog.
    const int32_t acc = Cell(QStringLiteral("Acc"), 10, k220::UnitMPerS2);
    // The empty view unit lets the cells keep mm/s and m/s², so the amplitude axis has no single
    // unit to zoom.
    MakeViewWindow({a, acc}, 1, [](GraphView* v) { v->ViewUnit = k220::PhysicalUnit{}; });
    EXPECT_EQ(ZoomPages(), QStringList{QStringLiteral("(none)")});
}

TEST_F(GraphWndSMAXCommandsTest, TheUnitDialogsReplaceTheDisplayUnitsAndDropTheOldScales) {
    // Picks the unit in the dialog's list (after its first, empty entry) and confirms.
    const auto pick = [](const k220::PhysicalUnit& wanted) {
        return [wanted](QWidget* modal) {
            auto* dialog = dynamic_cast<CChangeUnitDlg*>(modal);
            auto* list = modal->findChild<QComboBox*>();
            // Stays -1 if the unit is not offered or the dialog is of another type.
            int index = -1;
            // The list starts with an empty entry, so candidate 0 is row 1, candidate 1 is row 2
            // and so on.
            for (size_t i = 0; dialog && i < dialog->GetCandidates().size(); ++i)
                if (k220::UnitsEqual(dialog->GetCandidates()[i], wanted))
                    index = int(i) + 1;
            if (!list || index < 0) {
                // Reports the failure and closes the dialog; left open, it would block the test
                // for good.
                ADD_FAILURE() << "unit not offered";
                modal->close();
                return;
            }
            list->setCurrentIndex(index);
            controlstest::ClickButton(modal, 1459);
        };
    };
    // Setting, cell and view all use g, so the window starts with a scale for g that the change to
    // m/s² can be seen to drop.
    g_UserGlobalSettings.Acceleration = k220::UnitG;
    const int32_t a = Cell(QStringLiteral("A"), 1, k220::UnitG);
    MakeViewWindow({a}, 1, [](GraphView* v) { v->ViewUnit = k220::UnitG; });
    ASSERT_NE(m_Window->amplitudeScales.FindScale(k220::UnitG), nullptr);
    Driven({pick(k220::UnitMPerS2)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_SMAX::ID_AMPLITUDE_UNIT, 0); });
    EXPECT_EQ(m_Window->amplitudeScales.FindScale(k220::UnitG), nullptr);
    EXPECT_NE(m_Window->amplitudeScales.FindScale(k220::UnitMPerS2), nullptr);
    EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, k220::UnitMPerS2));
    // The speed unit: Hz to rpm, the speed scale of Hz dropped and the axis refitted (35 Hz is
    // 2100 rpm).
    ASSERT_NE(m_Window->speedScales.FindScale(k220::UnitHz), nullptr);
    Driven({pick(k220::UnitRpm)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_SMAX::ID_SPEED_UNIT, 0); });
    EXPECT_EQ(m_Window->speedScales.FindScale(k220::UnitHz), nullptr);
    CScale speed;
    ASSERT_TRUE(m_Window->speedScales.GetScaleForUnit(k220::UnitRpm, speed));
    EXPECT_GE(speed.to, 2100);
}

TEST_F(GraphWndSMAXCommandsTest, AutoScaleSetsTheScalesOfEachView) {
    const int32_t a = Cell(QStringLiteral("A"));
    struct Case {
        int view;
        bool amplitude, phase, speed, speedAxis, polar;
    };
    // The flags follow the code's rule for each view, not the visible plots: view 2 sets the speed
    // scales without a speed plot, and view 5 sets the speed axis while it shows the amplitude
    // over time.
    for (const Case& c : {Case{1, 1, 1, 1, 0, 0}, Case{2, 1, 1, 1, 0, 0}, Case{3, 1, 1, 0, 1, 0},
                          Case{4, 1, 0, 0, 1, 0}, Case{5, 1, 0, 0, 1, 0}, Case{6, 0, 0, 0, 0, 1}}) {
        MakeViewWindow({a}, c.view);
        // An update still running could change the scales after the flags were cleared below.
        m_Window->FinishPendingUpdate();
        // Every set gets an entry so that a set flag shows.
        for (CNUnitScales* set :
             {&m_Window->amplitudeScales, &m_Window->phaseScales, &m_Window->speedScales}) {
            set->SetScaleForUnit(k220::UnitRpm, CScale(0, 1), false);
            set->SetAutoFitAll(0);
        }
        for (CScale* s : {&m_Window->timeScale, &m_Window->speedAxisScale, &m_Window->polarXScale,
                          &m_Window->polarYScale})
            s->SetAutoFit(0);
        // With updates off the new flags stay set; a refit would clear them before they are read.
        m_Window->updatesEnabled = false;
        m_Window->TakeLevels();
        m_Window->AutoScale();
        EXPECT_EQ(m_Window->amplitudeScales.HasAutoFitValue(1), c.amplitude) << c.view;
        // View 5 marks the phase scales as well, though it has no phase plot. The exception is
        // written here and not in the table.
        EXPECT_EQ(m_Window->phaseScales.HasAutoFitValue(1), c.phase || c.view == 5) << c.view;
        EXPECT_EQ(m_Window->speedScales.HasAutoFitValue(1), c.speed) << c.view;
        EXPECT_EQ(m_Window->speedAxisScale.IsAutoFit() != 0, c.speedAxis) << c.view;
        // Both polar axes must be marked together, as is the case in view 6 alone.
        EXPECT_EQ(m_Window->polarXScale.IsAutoFit() != 0 && m_Window->polarYScale.IsAutoFit() != 0, c.polar);
        EXPECT_TRUE(m_Window->timeScale.IsAutoFit()) << c.view;
        // Exactly one update is asked for, at level 3, whatever the view.
        EXPECT_EQ(m_Window->TakeLevels(), std::vector<int>{3}) << c.view;
        m_Window->updatesEnabled = true;
        CloseWindow();
    }
}

} // namespace
