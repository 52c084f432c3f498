// The amplitude-phase window's user side on a test page over amplitude-phase cells of a real
// file: its context menus, the command table, the cell stepping, user labels read back from the
// file, the Nyquist point labels, the keys, the unit dialog, the data selection and the zoom
// pages; and the shared scale rules of the N-trend windows.
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/windows/GraphWnd_APS.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "tests/graphs/NTrendWindowTestSupport.h"

#include <QComboBox>
#include <QMessageBox>

#include <cfloat>

using namespace ntrendwnd_test;
using namespace platform::ui;
using controlstest::AnswerBox;
using controlstest::BoxSeen;

namespace {

// The fixture adds the test cells, the search for a point on the screen and the answers to
// dialogs. Most tests make a window with MakeViewWindow, act through Command, a key or a painter
// callback, and then read the window's public state. Pointers to painters, series and labels hold
// only until the window is closed or rebuilds them, so they must be fetched again after that.
class GraphWndAPSCommandsTest : public NTrendWndFixture<RecordingWnd<GraphWnd_APS>> {
protected:
    // The base setup goes first so that it cannot overwrite the settings made here.
    void SetUp() override {
        NTrendWndFixture::SetUp();
        g_UserGlobalSettings.APSViewType = 1;
        // The labels' texts are drawn in the label font.
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetLabelFont(0, font);
    }
    // Four points at minutes 0, 60, 120 and 180 with the phases 10, 40, 80 and 120. With scale 1
    // the amplitudes are 1, 2, 4 and 3 mm/s at speeds 20, 25, 35 and 30 Hz. Many expected values
    // below come from these numbers. Without speed the list of speeds is empty rather than zero.
    int32_t Cell(const QString& name, double scale = 1, bool withSpeed = true) {
        return AddAPS(name, Minutes({{1 * scale, 10}, {2 * scale, 40}, {4 * scale, 80}, {3 * scale, 120}},
                                    withSpeed ? std::vector<double>{20, 25, 35, 30} : std::vector<double>{}));
    }
    // The client point of a data point on the painter.
    static POINT PointOf(IGraph* painter, double x, double y) {
        // A painter without transforms gives {-1, -1}. The cast cuts off the fraction, so the
        // pixel can lie almost one pixel beside the exact place; comparisons of such points need
        // that tolerance.
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!painter || !painter->GetTransforms(&tx, &ty) || !tx || !ty)
            return {-1, -1};
        return {int(tx->Transform(x)), int(ty->Transform(y))};
    }
    std::vector<CMovableLabel*>* LabelsOf(INTrendProvider* series) {
        return series ? series->GetLabelList(0, 0) : nullptr;
    }
    // Chooses the unit in the unit dialog and confirms it.
    static std::function<void(QWidget*)> ChooseUnit(const k220::PhysicalUnit& wanted) {
        // The returned function runs while the dialog is open. Each failing branch closes the
        // dialog as well, for otherwise the command that opened it would not return and the test
        // would hang.
        return [wanted](QWidget* modal) {
            auto* dialog = dynamic_cast<CChangeUnitDlg*>(modal);
            auto* list = modal->findChild<QComboBox*>();
            if (!dialog || !list) {
                ADD_FAILURE() << "unit dialog missing";
                modal->close();
                return;
            }
            const auto& candidates = dialog->GetCandidates();
            const auto it =
                std::find_if(candidates.begin(), candidates.end(),
                             [&](const k220::PhysicalUnit& u) { return k220::UnitsEqual(u, wanted); });
            if (it == candidates.end()) {
                ADD_FAILURE() << "unit not offered";
                modal->close();
                return;
            }
            // The box has one row ahead of the candidates, so candidate 0 stands in row 1.
            list->setCurrentIndex(int(it - candidates.begin()) + 1);
            controlstest::ClickButton(modal, 1459);
        };
    }
    // The tab texts of the zoom dialog the command opens, cancelled.
    QStringList ZoomPages() {
        QStringList pages;
        Driven({[&](QWidget* modal) {
                   // The pages are numbered without gaps from zoomPage0, so the first name that is
                   // not found ends the list.
                   for (int i = 0;; ++i) {
                       auto* page = modal->findChild<IZoomScale*>(QStringLiteral("zoomPage%1").arg(i));
                       if (!page)
                           break;
                       pages << page->GetTitle();
                   }
                   modal->close();
               }},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_ZOOM, 0); });
        return pages;
    }
};

TEST_F(GraphWndAPSCommandsTest, MenusOnALabelOnTheLegendOnEmptySpaceAndWithoutData) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    const int32_t empty = AddAPS(QStringLiteral("E"), {});
    // A cell without points: the menu shrinks to the two entries that concern the window itself.
    MakeViewWindow({empty}, 1);
    EXPECT_EQ(Texts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
    CloseWindow();

    MakeViewWindow({a, b}, 1);
    ASSERT_TRUE(m_Window->amplitudeSeries[0]->AddLabel(QStringLiteral("Mark"), At(60), 2, 1, At(60), 2));
    Idle();
    CMovableLabel* label = LabelsOf(m_Window->amplitudeSeries[0])->front();
    EXPECT_EQ(Texts(ContextMenu(label)), (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    ASSERT_NE(m_Window->trendLegend, nullptr);
    const std::vector<MenuEntry> legend = ContextMenu(m_Window->trendLegend);
    std::vector<uint32_t> ids;
    for (const MenuEntry& e : legend)
        ids.push_back(e.id);
    // In the order of the menu. The command table below shows that these ids store the legend
    // positions 4, 5, 3, 2 and 1.
    EXPECT_EQ(ids, (std::vector<uint32_t>{33790, 33791, 33789, 33809, 33792}));

    const std::vector<MenuEntry> full = ContextMenu();
    // Two cells bring the stepping entries and the legend position, but no data selection. The
    // order and the separators are part of the check.
    EXPECT_EQ(Texts(full),
              (QStringList{g_strCommon.NextDC,      g_strCommon.PrevDC,        "-",
                           g_strCommon.GraphType,   g_strCommon.Cursor,        "-",
                           g_strCommon.AxisXType,   g_strCommon.AmplitudeUnit, g_strCommon.YAxisDetect,
                           g_strCommon.PhaseType,   g_strCommon.SpeedUnit,     "-",
                           g_strCommon.AutoScale,   g_strCommon.Zoom,          "-",
                           g_strCommon.Labels,      g_strCommon.Grid,          "-",
                           g_strCommon.ExportPrint, g_strCommon.LegendPos,     "-",
                           g_strPageItems.Position, g_strCommon.Close}));
    const MenuEntry* cursor = Find(full, g_strCommon.Cursor);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->sub.size(), 2u);
    EXPECT_EQ(cursor->sub[0].id, 33555u);
    EXPECT_EQ(cursor->sub[1].id, 33556u);
    CloseWindow();

    // One cell: no cell stepping or legend, but the data selection; the speed unit only in views
    // 1, 3 and 4.
    for (int view : {1, 2, 3, 4, 6}) {
        MakeViewWindow({a}, view);
        const std::vector<MenuEntry> menu = ContextMenu();
        EXPECT_EQ(Find(menu, g_strCommon.NextDC), nullptr);
        EXPECT_EQ(Find(menu, g_strCommon.LegendPos), nullptr);
        EXPECT_EQ(Find(menu, g_strCommon.DataSelect) != nullptr, view != 6) << view;
        QMenu probe;
        bool enabled = false;
        // Must be set up before the menu opens, because the call that shows the menu returns only
        // when the menu is closed. The callback reads the state of the speed unit entry and then
        // closes the menu.
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* shown) {
            for (QAction* action : shown->actions())
                if (action->text() == g_strCommon.SpeedUnit)
                    enabled = action->isEnabled();
            shown->close();
        });
        m_Window->OnPainterContextMenu(0, {100, 100}, Painter(), nullptr);
        // The QPointer is null if the timer is already gone, and deleting null does nothing.
        delete poll.data();
        EXPECT_EQ(enabled, view == 1 || view == 3 || view == 4) << view;
        CloseWindow();
    }
}

TEST_F(GraphWndAPSCommandsTest, TheCommandTable) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    MakeViewWindow({a, b}, 1);
    struct Case {
        uint32_t id;
        std::function<bool()> done;
    };
    // Taken once and read after each command, so the commands must change this same view object.
    GraphView* view = View();
    // The rows run in order on one window, and some rely on those before them: the cursor goes on
    // before it goes off, the next cell comes before the previous one, and 33812 returns to view 1
    // with its three painters. A new row has to fit the state left by the row above it.
    const std::vector<Case> cases = {
        {33595, [&] { return view->AxeXUnit == 3 && m_Window->timeScale.IsAutoFit() == 0; }},
        {34469, [&] { return view->AxeXUnit == 4; }},
        {34046, [&] { return view->AxeXUnit == 1; }},
        {33601, [&] { return view->ViewDetectTp == 2; }},
        {33602, [&] { return view->ViewDetectTp == 3; }},
        {33600, [&] { return view->ViewDetectTp == 1; }},
        {33744, [&] { return view->PhaseType == 2; }},
        {33970, [&] { return view->PhaseType == 3; }},
        {33745, [&] { return view->PhaseType == 1; }},
        {33789, [&] { return view->LegendPos == 3; }},
        {33790, [&] { return view->LegendPos == 4; }},
        {33791, [&] { return view->LegendPos == 5; }},
        {33809, [&] { return view->LegendPos == 2; }},
        {33792, [&] { return view->LegendPos == 1; }},
        {33816, [&] { return view->ViewType == 2 && m_Window->painters.size() == 2; }},
        {33819, [&] { return view->ViewType == 3 && Painter(0)->GetPainterCode() == 5; }},
        {33818, [&] { return view->ViewType == 4 && m_Window->painters.size() == 1; }},
        {33821, [&] { return view->ViewType == 6 && m_Window->polarPainters.size() == 1; }},
        {33812, [&] { return view->ViewType == 1 && m_Window->painters.size() == 3; }},
        {33556, [&] { return m_Window->cursor.GetMode() == 1 && Bar() != nullptr; }},
        {33555, [&] { return m_Window->cursor.GetMode() == 0 && m_Window->cursorBar == nullptr; }},
        {33641, [&] { return view->DisplayUserLabel == 0; }},
        {34007, [&] { return m_Window->buffer->GetCurrentIndex() == 1; }},
        {34008, [&] { return m_Window->buffer->GetCurrentIndex() == 0; }},
        {33621, [&] { return m_Window->amplitudeScales.GetAutoFitForUnit(k220::UnitMmPerS) == 0; }},
    };
    for (const Case& c : cases) {
        Command(c.id);
        EXPECT_TRUE(c.done()) << c.id;
    }
    // The stored view settings are read back after reopening.
    CloseWindow();
    MakeViewWindow({a, b}, 1, [](GraphView*) {});
}

TEST_F(GraphWndAPSCommandsTest, ViewSettingsAreStoredInTheCellAndReadBackAfterReopening) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    for (uint32_t id :
         {GraphWnd_APS::ID_DETECT_PEAK_PEAK, GraphWnd_APS::ID_PHASE_180, GraphWnd_APS::ID_AXIS_ORDER,
          GraphWnd_APS::ID_VIEW_AMP_PHASE_SPEED, IGraphWnd::ID_LEGEND_LEFT_TOP})
        Command(id);
    // The window goes first, since it works on cells of the file that Reopen closes.
    CloseWindow();
    Reopen();
    // Looked up by id again: the cell now has to come from the file, which shows that the settings
    // were written and not just kept in memory.
    CDataCell* cell = m_Db->FindCell(a);
    ASSERT_NE(cell, nullptr);
    const GraphView* stored = cell->GetGraphView();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ViewDetectTp, 3);
    EXPECT_EQ(stored->PhaseType, 2);
    EXPECT_EQ(stored->AxeXUnit, 3);
    EXPECT_EQ(stored->ViewType, 3);
    EXPECT_EQ(stored->LegendPos, 2);
}

TEST_F(GraphWndAPSCommandsTest, AViewSwitchKeepsTheCursorBarWhileTheCursorIsOn) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    Command(GraphWnd_APS::ID_CURSOR_SINGLE);
    ASSERT_NE(Bar(), nullptr);
    Command(GraphWnd_APS::ID_VIEW_AMP_PHASE_TIME);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->HasItems());
    // The painters start right below the bar. With a bar 40 pixels high, the first painter's top
    // lies 40 pixels below the top of the client area.
    EXPECT_EQ(Painter(0)->geometry().top() - m_Window->ClientToWidget(QPoint(0, 0)).y(), Bar()->GetHeight());
    Command(GraphWnd_APS::ID_CURSOR_NONE);
    // A view switch with the cursor off must not bring the bar back.
    Command(GraphWnd_APS::ID_VIEW_AMP_PHASE_SPEED_TIME);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
}

TEST_F(GraphWndAPSCommandsTest, OverSpeedListsOfDifferentLengthsBindNothing) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 3);
    // Pending work is finished and updates are switched off, so that no update refills the lists
    // while the test changes them by hand.
    m_Window->FinishPendingUpdate();
    m_Window->updatesEnabled = false;
    Painter(0)->ClearProviders();
    Painter(1)->ClearProviders();
    // The counter-check: with one amplitude and one phase series the binding works, so the later
    // refusal comes from the emptied list alone.
    ASSERT_EQ(m_Window->SetUpPainters(), 1);
    EXPECT_EQ(Painter(1)->GetProviderCount(), 1);
    Painter(0)->ClearProviders();
    Painter(1)->ClearProviders();
    // Now there is one amplitude series and no phase series. The binding is all or nothing: the
    // amplitude painter stays empty too, although its series is still there.
    m_Window->phaseBySpeed.clear();
    EXPECT_EQ(m_Window->SetUpPainters(), 0);
    EXPECT_EQ(Painter(0)->GetProviderCount(), 0);
    EXPECT_EQ(Painter(1)->GetProviderCount(), 0);
    m_Window->updatesEnabled = true;
}

TEST_F(GraphWndAPSCommandsTest, NextCellOnTheLastGoesToTheFirstAndTheCursorSnaps) {
    const int32_t a = Cell(QStringLiteral("A"));
    // Each entry holds minute, amplitude, phase and speed.
    const int32_t b = AddAPS(QStringLiteral("B"), {{30, 5, 20, 30}, {90, 6, 30, 31}});
    MakeViewWindow({a, b}, 1);
    Command(GraphWnd_APS::ID_CURSOR_SINGLE);
    // Minute 60 lies exactly halfway between the points of B at 30 and 90, so either of them is a
    // correct nearest point.
    m_Window->cursor.SetPosition(At(60), false);
    Command(GraphWnd_APS::ID_NEXT_CELL);
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
    // B is active: the cursor stands on its nearest point.
    EXPECT_TRUE(m_Window->amplitudeSeries[1]->IsActiveSeries());
    EXPECT_TRUE(m_Window->cursor.GetPosition() == At(30) || m_Window->cursor.GetPosition() == At(90));
    Command(GraphWnd_APS::ID_NEXT_CELL);
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    // Shift+Up and Shift+Down step the cells too, wrapping.
    QTest::keyPress(Painter(), Qt::Key_Up, Qt::ShiftModifier);
    Idle();
    // With two cells a step either way lands on the other one, so these checks show that the keys
    // step and wrap but not which key goes forward.
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
    QTest::keyPress(Painter(), Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
}

TEST_F(GraphWndAPSCommandsTest, LeftAndRightStepTheCursorAlongTheActiveSeries) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    // Without a cursor the key has nothing to move, and it must not switch the cursor on.
    QTest::keyPress(Painter(), Qt::Key_Right);
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    m_Window->SetCursorValue(At(60));
    Idle();
    QTest::keyPress(Painter(), Qt::Key_Right);
    Idle();
    // One step goes to the neighbouring data point, from minute 60 to 120, not by a pixel or a
    // fixed time. The two steps back end on the first point.
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    QTest::keyPress(Painter(), Qt::Key_Left);
    QTest::keyPress(Painter(), Qt::Key_Left);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(0));
}

TEST_F(GraphWndAPSCommandsTest, LabelsProposedPlacedEditedDeletedAndReadBack) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    INTrendProvider* amplitude = m_Window->amplitudeSeries[0];
    // A double click near the last point: the proposal over time, placed 10 % back from the end.
    const POINT at = PointOf(Painter(0), At(180), 3);
    QString proposed;
    // The dialog answer first copies the proposed text out and then enters its own, so one opening
    // checks both the proposal and the stored label.
    Driven({LabelDialog(&proposed, QStringLiteral("end"))},
           [&] { m_Window->OnPainterDoubleClick(0, at, Painter(0), nullptr); });
    ASSERT_EQ(LabelsOf(amplitude)->size(), 1u);
    CMovableLabel* label = LabelsOf(amplitude)->front();
    EXPECT_EQ(proposed, FormatFileTimeMs(MsToFileTime(At(180))) + QStringLiteral("; \r\n") +
                            FormatValueText(3, 3) + QStringLiteral(" mm/s"));
    CScale xs;
    Painter(0)->GetXScale(&xs);
    const double span = xs.to - xs.from;
    // Only the text moves away from the end; the link stays on the data point. On an axis from
    // minute 0 to 180 the text stands 18 minutes to the left, at 162. The tolerance is one
    // millisecond.
    EXPECT_NEAR(label->m_TextX, At(180) - 0.1 * span, 1);
    EXPECT_DOUBLE_EQ(label->m_LinkX, At(180));
    // Near the start: 2 % to the right.
    const POINT start = PointOf(Painter(0), At(0), 1);
    Driven({LabelDialog(nullptr, QStringLiteral("start"))},
           [&] { m_Window->OnPainterDoubleClick(0, start, Painter(0), nullptr); });
    ASSERT_EQ(LabelsOf(amplitude)->size(), 2u);
    // On the same axis 2 % are 3.6 minutes. Near the start the text goes to the right, where there
    // is room for it.
    EXPECT_NEAR(LabelsOf(amplitude)->back()->m_TextX, At(0) + 0.02 * span, 1);
    Picture(QStringLiteral("graphs-aps-labels.png"));

    // Edited from the menu, then deleted.
    m_Window->activePainter = Painter(0);
    // The label commands work on the painter and overlay that the last click hit. The test sets
    // both by hand in place of a right click.
    m_Window->hitOverlay.Set(m_Window->activePainter, LabelsOf(amplitude)->front());
    Driven({LabelDialog(nullptr, QStringLiteral("edited"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_EDIT_LABEL, 0); });
    EXPECT_EQ(LabelsOf(amplitude)->front()->m_Text, QStringLiteral("edited"));
    m_Window->activePainter = Painter(0);
    // The last label is the one at the start, so the edited one has to survive and be found again
    // after reopening.
    m_Window->hitOverlay.Set(m_Window->activePainter, LabelsOf(amplitude)->back());
    BoxSeen sure;
    Driven({AnswerBox(sure, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(sure.text, g_strCommon.msgReallyDelete);
    ASSERT_EQ(LabelsOf(amplitude)->size(), 1u);

    CloseWindow();
    MakeViewWindow({a}, 1);
    // Closing the window ended the life of its series, so the old pointer must not be used. The
    // new series has to hold what the cell stored.
    amplitude = m_Window->amplitudeSeries[0];
    ASSERT_EQ(LabelsOf(amplitude)->size(), 1u);
    EXPECT_EQ(LabelsOf(amplitude)->front()->m_Text, QStringLiteral("edited"));
    // Delete all, confirmed, and gone from the file.
    m_Window->activePainter = Painter(0);
    BoxSeen all;
    Driven({AnswerBox(all, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_DELETE_ALL_LABELS, 0); });
    EXPECT_EQ(all.text, g_strLabel.Msg_ReallyDelUsrLbl);
    CloseWindow();
    MakeViewWindow({a}, 1);
    EXPECT_TRUE(LabelsOf(m_Window->amplitudeSeries[0])->empty());
}

// A refresh on new values between the click and the command (the menu, the dialog) makes the
// series and painters again and frees the clicked label.
TEST_F(GraphWndAPSCommandsTest, ALabelFreedByAReloadBeforeItsCommandIsLeftAlone) {
    MakeViewWindow({Cell(QStringLiteral("A"))}, 1);
    // Passed as functions and not as pointers, because the reload replaces the painter and the
    // series; each call finds the current one. An empty series list gives null.
    CheckLabelCommandsOverAReload(
        [&] { return Painter(0); },
        [&] { return m_Window->amplitudeSeries.empty() ? nullptr : m_Window->amplitudeSeries[0]; },
        GraphWnd_APS::ID_EDIT_LABEL, GraphWnd_APS::ID_DELETE_LABEL);
}

TEST_F(GraphWndAPSCommandsTest, LabelsOverSpeedProposeBothAxesAndHiddenLabelsAsk) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 4, [](GraphView* v) { v->DisplayUserLabel = 0; });
    auto* series = m_Window->amplitudeBySpeed.at(0);
    // Hidden labels: the question; Cancel adds nothing.
    BoxSeen asked;
    // Only the question is answered here: after Cancel no label dialog may open.
    Driven({AnswerBox(asked, QMessageBox::Cancel)}, [&] {
        m_Window->OnPainterDoubleClick(0, {100, 100}, Painter(0), nullptr);
    });
    EXPECT_EQ(asked.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_TRUE(LabelsOf(series)->empty());
    // OK shows them and proposes X (speed) and Y (amplitude).
    const POINT at = PointOf(Painter(0), 35, 4);
    QString proposed;
    BoxSeen again;
    // The answers are listed in the order in which the boxes appear: first the question, then the
    // label dialog.
    Driven({AnswerBox(again, QMessageBox::Ok), LabelDialog(&proposed, QStringLiteral("fast"))},
           [&] { m_Window->OnPainterDoubleClick(0, at, Painter(0), nullptr); });
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    QString xUnit;
    series->GetXUnitText(xUnit);
    EXPECT_EQ(proposed, g_strCommon.XShort + QStringLiteral(": ") + FormatValueText(35, 3) + xUnit +
                            QStringLiteral("; \r\n") + g_strCommon.YShort + QStringLiteral(": ") +
                            FormatValueText(4, 3) + QStringLiteral(" mm/s"));
    EXPECT_EQ(LabelsOf(series)->size(), 1u);
}

TEST_F(GraphWndAPSCommandsTest, LabelsAtTheCursorCarryTheValueUnitInViewsOneAndTwo) {
    const int32_t a = Cell(QStringLiteral("A"));
    for (int view : {1, 2, 3}) {
        MakeViewWindow({a}, view);
        m_Window->SetCursorValue(At(60));
        Idle();
        m_Window->AddLabelsAtCursor();
        Idle();
        // One label for each painter over time: amplitude, phase and speed in view 1, amplitude
        // and phase in view 2. View 3 draws over speed, where the cursor's time is no x value, and
        // gets none.
        const size_t expected = view == 1 ? 3 : view == 2 ? 2 : 0;
        size_t added = 0;
        for (CGraphNStatic* painter : m_Window->painters)
            if (auto* labels = LabelsOf(painter->GetProviderAt(0)))
                added += labels->size();
        EXPECT_EQ(added, expected) << view;
        if (view == 1) {
            CMovableLabel* label = LabelsOf(m_Window->amplitudeSeries[0])->front();
            EXPECT_EQ(label->m_Text, FormatFileTimeMs(MsToFileTime(At(60))) + QStringLiteral("; \r\n") +
                                         FormatValueText(2, 3) + QStringLiteral(" mm/s"));
            CScale ys;
            Painter(0)->GetYScale(&ys);
            // The text stands at half the height of the axis and not at the value 2.
            EXPECT_DOUBLE_EQ(label->m_TextY, ys.GetCenter());
            // Removed again for the next view.
            m_Window->activePainter = Painter(0);
            BoxSeen all;
            Driven({AnswerBox(all, QMessageBox::Ok)},
                   [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_DELETE_ALL_LABELS, 0); });
        } else if (view == 2) {
            m_Window->activePainter = Painter(0);
            BoxSeen all;
            Driven({AnswerBox(all, QMessageBox::Ok)},
                   [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_DELETE_ALL_LABELS, 0); });
        }
        CloseWindow();
    }
}

TEST_F(GraphWndAPSCommandsTest, AddLabelOnTheNyquistPlotTakesThePolarPointAtTheCursor) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 6);
    m_Window->SetCursorValue(At(120));
    Idle();
    // A cast across to the second interface of the same object: the polar side finds points by
    // time, the trend side holds the labels.
    auto* series = dynamic_cast<INTrendProvider*>(m_Window->polarSeries.at(0));
    std::pair<double, double> zy;
    // The pair holds the two plotted coordinates of the point at minute 120, first z for the x
    // axis and then y. The label has to link to exactly these.
    ASSERT_TRUE(m_Window->polarSeries[0]->GetPointNearTime(At(120), zy));
    QString proposed;
    // The command adds its label to the active painter's plot, so the polar painter is made active
    // first.
    m_Window->activePainter = m_Window->polarPainters[0];
    Driven({LabelDialog(&proposed, QStringLiteral("polar"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_ADD_LABEL, 0); });
    ASSERT_NE(LabelsOf(series), nullptr);
    ASSERT_EQ(LabelsOf(series)->size(), 1u);
    EXPECT_DOUBLE_EQ(LabelsOf(series)->front()->m_LinkX, zy.first);
    EXPECT_DOUBLE_EQ(LabelsOf(series)->front()->m_LinkY, zy.second);
    // Both parts in the x unit of the polar series.
    QString unit;
    series->GetXUnitText(unit);
    EXPECT_TRUE(proposed.startsWith(g_strCommon.XShort + QStringLiteral(": "))) << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(" ") + unit)) << proposed.toStdString();
}

TEST_F(GraphWndAPSCommandsTest, NyquistDoubleClickTogglesThePointsSpeedLabel) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t bare = Cell(QStringLiteral("N"), 1, false);
    MakeViewWindow({a}, 6);
    auto* series = dynamic_cast<INTrendProvider*>(m_Window->polarSeries.at(0));
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(series->GetPointData(points, false, nullptr));
    ASSERT_EQ(points.size(), 4u);
    // A reference into points: it ends when the vector is filled again for the second cell further
    // down, so it must not be used after that.
    const NTrendPoint& third = points[2];
    const POINT at = PointOf(m_Window->polarPainters[0], third.z, third.y);
    m_Window->OnPainterDoubleClick(0, at, m_Window->polarPainters[0], nullptr);
    Idle();
    ASSERT_EQ(m_Window->pointLabels.size(), 1u);
    // The label shows the speed of the clicked point, 35 for the third one, and not its amplitude
    // or phase.
    EXPECT_EQ(m_Window->pointLabels[0]->m_Text, FormatValueText(35, 3) + QStringLiteral(" Hz"));
    EXPECT_DOUBLE_EQ(m_Window->pointLabels[0]->m_X, third.z);
    // The painter draws it among its overlays.
    std::vector<IMovable*> overlays;
    m_Window->GetSeriesMovables(series, overlays);
    EXPECT_NE(std::find(overlays.begin(), overlays.end(), m_Window->pointLabels[0]), overlays.end());
    Picture(QStringLiteral("graphs-aps-point-label.png"));
    // The same place again: the second double click removes the label and the third makes a new
    // one, so the removal leaves nothing behind that blocks the point.
    m_Window->OnPainterDoubleClick(0, at, m_Window->polarPainters[0], nullptr);
    Idle();
    EXPECT_TRUE(m_Window->pointLabels.empty());
    m_Window->OnPainterDoubleClick(0, at, m_Window->polarPainters[0], nullptr);
    Idle();
    EXPECT_EQ(m_Window->pointLabels.size(), 1u);
    CloseWindow();

    MakeViewWindow({bare}, 6);
    ASSERT_TRUE(
        dynamic_cast<INTrendProvider*>(m_Window->polarSeries.at(0))->GetPointData(points, false, nullptr));
    const POINT first = PointOf(m_Window->polarPainters[0], points[0].z, points[0].y);
    m_Window->OnPainterDoubleClick(0, first, m_Window->polarPainters[0], nullptr);
    Idle();
    ASSERT_EQ(m_Window->pointLabels.size(), 1u);
    // A point without a speed still gets a label, with a text that says so in place of a number.
    EXPECT_EQ(m_Window->pointLabels[0]->m_Text, g_strCommon.NoSpeed);
}

TEST_F(GraphWndAPSCommandsTest, TheUnitDialogReplacesTheDisplayUnitAndDropsTheOldScale) {
    // An acceleration cell in g, shown in it.
    g_UserGlobalSettings.Acceleration = k220::UnitG;
    const int32_t a = AddAPS(QStringLiteral("A"), Minutes({{1, 10}, {2, 40}}, {20, 25}), k220::UnitG);
    MakeViewWindow({a}, 1, [](GraphView* v) { v->ViewUnit = k220::UnitG; });
    // The scale for g must exist at first, or its absence after the command would prove nothing.
    ASSERT_NE(m_Window->amplitudeScales.FindScale(k220::UnitG), nullptr);
    Driven({ChooseUnit(k220::UnitMPerS2)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_AMPLITUDE_UNIT, 0); });
    EXPECT_EQ(m_Window->amplitudeScales.FindScale(k220::UnitG), nullptr);
    EXPECT_NE(m_Window->amplitudeScales.FindScale(k220::UnitMPerS2), nullptr);
    EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, k220::UnitMPerS2));
    QString unit;
    m_Window->amplitudeSeries.at(0)->GetUnitText(unit);
    EXPECT_EQ(unit, k220::GetUnitDisplayText(k220::UnitMPerS2));
}

TEST_F(GraphWndAPSCommandsTest, TheSpeedUnitDialogReplacesTheSpeedUnitAndRefitsTheSpeedAxis) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 4);
    // The axis is not set to fit itself, so its new range must come from the unit command and not
    // from an ordinary update.
    ASSERT_FALSE(m_Window->speedAxisScale.IsAutoFit());
    const double before = m_Window->speedAxisScale.to;
    Driven({ChooseUnit(k220::UnitRpm)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_SPEED_UNIT, 0); });
    // 35 Hz is 2100 rpm: the refitted axis takes the new unit's values.
    EXPECT_GE(m_Window->speedAxisScale.to, 2100);
    EXPECT_GT(m_Window->speedAxisScale.to, before);
}

TEST_F(GraphWndAPSCommandsTest, SelectDataRebuildsOnlyWhenTheSelectionChanged) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    ASSERT_TRUE(m_Window->CanSelectData());
    for (const bool change : {false, true}) {
        // The hook answers in place of the selection dialog. False means that nothing changed;
        // true hands back the chosen records by their times, here the second and third of four.
        SetStoredValueSelectionHook(
            [change](QWidget*, const std::vector<MeasValue>& records, std::vector<double>& selected) {
                if (!change)
                    return false;
                selected = {GetRecordTimeMs(records.at(1)), GetRecordTimeMs(records.at(2))};
                return true;
            });
        // Takes away the update levels recorded so far, so that the next reading holds only those
        // of the command.
        m_Window->TakeLevels();
        Command(GraphWnd_APS::ID_DATA_SELECT);
        const std::vector<int> levels = m_Window->TakeLevels();
        ASSERT_FALSE(levels.empty());
        // A changed selection starts with the data update, level 2, and leaves two points. An
        // unchanged one starts at level 4 and keeps all four.
        EXPECT_EQ(levels.front(), change ? 2 : 4) << change;
        EXPECT_EQ(m_Window->amplitudeSeries.at(0)->GetPointCount(), change ? 2 : 4) << change;
    }
    // The hook outlives the test, so it is taken out again before others open the selection.
    SetStoredValueSelectionHook(nullptr);
}

TEST_F(GraphWndAPSCommandsTest, TheZoomPagesPerView) {
    const int32_t a = Cell(QStringLiteral("A"));
    const QString amplitude = g_strGraphViewType.Amplitude;
    const QString phase = g_strGraphViewType.Phase;
    const QString speed = g_strDataType.Speed;
    const QString time = g_strCommon.TrendTimeInt;
    struct Case {
        int view;
        QStringList pages;
    };
    // The time page is there in every view, even where time is not an axis. Amplitude, phase and
    // speed pages follow what the view draws, and the Nyquist view has one page for both of its
    // axes.
    for (const Case& c : {Case{1, {amplitude, phase, speed, time}}, Case{2, {amplitude, phase, time}},
                          Case{3, {amplitude, phase, speed, time}}, Case{4, {amplitude, speed, time}},
                          Case{6, {time, g_strCommon.XYShort}}}) {
        MakeViewWindow({a}, c.view);
        EXPECT_EQ(ZoomPages(), c.pages) << c.view;
        CloseWindow();
    }
}

TEST_F(GraphWndAPSCommandsTest, TheNyquistXYPagePreviewsKeepEqualUnitsPerPixel) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 6);
    CGraphPolar* polar = m_Window->polarPainters.at(0);
    // The x range typed on the XY page (x the master): y follows by the plot's shape.
    QString yFrom, yTo;
    Driven({[&](QWidget* modal) {
               // In view 6 the time page is number 0 and the XY page number 1, as in the list of
               // pages above.
               QWidget* page = modal->findChild<QWidget*>(QStringLiteral("zoomPage1"));
               if (!page) {
                   ADD_FAILURE() << "no XY page";
                   modal->close();
                   return;
               }
               controlstest::TypeInto(page, 1804, QStringLiteral("-2"));
               controlstest::TypeInto(page, 1806, QStringLiteral("2"));
               // Read before the dialog is confirmed: the y fields must already be filled from the
               // typed x range.
               yFrom = modaltest::Item<QLineEdit>(page, 1497)->text();
               yTo = modaltest::Item<QLineEdit>(page, 1501)->text();
               controlstest::ClickButton(modal, 1459);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_APS::ID_ZOOM, 0); });
    EXPECT_DOUBLE_EQ(m_Window->polarXScale.from, -2);
    EXPECT_DOUBLE_EQ(m_Window->polarXScale.to, 2);
    EXPECT_FALSE(yFrom.isEmpty());
    // The plot is wider than high: the y span is the smaller one.
    EXPECT_LT(m_Window->polarYScale.GetSpan(), 4);
    const POINT origin = PointOf(polar, 0, 0);
    const POINT unitX = PointOf(polar, 1, 0);
    const POINT unitY = PointOf(polar, 0, 1);
    // One unit to the right and one unit up must cover the same number of pixels. PointOf cuts to
    // whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(std::abs(unitX.x - origin.x), std::abs(unitY.y - origin.y), 1);
}

// ======== The shared scale rules ========

TEST(NTrendWindowOpsTest, PhaseScaleByTypeWithAndWithoutData) {
    // A series that reports a fixed value range, so that the scale rules can be checked without a
    // file, a cell or a window.
    struct Fixed : CNTrendProvider_Combined {
        Fixed(double from, double to)
            : CNTrendProvider_Combined(nullptr, nullptr, nullptr, 0), range(from, to) {}
        bool GetYRange(CScale& scale) override {
            scale.SetRange(range.from, range.to);
            return true;
        }
        CScale range;
    };
    Fixed series(30, 90);
    const std::vector<INTrendProvider*> data{&series};
    const std::vector<INTrendProvider*> none;
    struct Case {
        int type;
        const std::vector<INTrendProvider*>* list;
        int result;
        double from, to;
    };
    // Types 1 and 2 have fixed ranges and ignore the data. Type 3 follows the data and falls back
    // to -360 to 360 without any. An unknown type returns 0 and leaves the scale at 5 to 6.
    for (const Case& c :
         {Case{1, &data, 1, 0, 360}, Case{1, &none, 1, 0, 360}, Case{2, &data, 1, -180, 180},
          Case{2, &none, 1, -180, 180}, Case{3, &none, 1, -360, 360}, Case{4, &data, 0, 5, 6}}) {
        // Starts with a range that no rule gives, so an untouched scale can be told from a fitted
        // one.
        CScale scale(5, 6);
        EXPECT_EQ(NTrendWindowOps::FitPhaseScale(c.type, *c.list, scale), c.result) << c.type;
        EXPECT_DOUBLE_EQ(scale.from, c.from) << c.type;
        EXPECT_DOUBLE_EQ(scale.to, c.to) << c.type;
    }
    // Automatic: the data with a margin at both ends.
    CScale scale;
    ASSERT_EQ(NTrendWindowOps::FitPhaseScale(3, data, scale), 1);
    EXPECT_LT(scale.from, 30);
    EXPECT_GT(scale.to, 90);
    // The margin is small: the scale begins between 0 and 30 and is not pulled down to zero.
    EXPECT_GT(scale.from, 0);
    // A null entry ends the union.
    const std::vector<INTrendProvider*> broken{&series, nullptr};
    CScale union_;
    // The first series alone would give a range, yet the null after it makes the whole call fail.
    EXPECT_EQ(NTrendWindowOps::FitSeriesValueRange(broken, union_), 0);
}

TEST(NTrendWindowOpsTest, PolarScalesOfZeroSpanBecomeSymmetricAndEqual) {
    // A polar series with set bounds, for the same reason as the fixed phase series above.
    struct Polar : IProviderPolar {
        Polar(CScale x, CScale y) : x(x), y(y) {}
        bool GetXRange(CScale& s) override {
            s.SetRange(x.from, x.to);
            return true;
        }
        bool GetYRange(CScale& s) override {
            s.SetRange(y.from, y.to);
            return true;
        }
        int SaveLabels() override { return 1; }
        CScale x, y;
    };
    // All points at one place off the origin: both axes about zero from their first bound.
    Polar point(CScale(0, 0), CScale(0, 0));
    CScale x, y;
    ASSERT_EQ(NTrendWindowOps::FitSquarePolarScales(&point, x, y), 1);
    EXPECT_DOUBLE_EQ(x.GetCenter(), 0);
    EXPECT_DOUBLE_EQ(y.GetCenter(), 0);
    // A point at zero has no extent, so the scale takes at least 1 to each side; a span of zero
    // could not be mapped to pixels.
    EXPECT_GE(x.to, 1);
    EXPECT_DOUBLE_EQ(x.GetSpan(), y.GetSpan());
    // Spread data: 0 at the centre of each, the smaller span widened to the larger.
    Polar spread(CScale(1, 3), CScale(-1, 10));
    ASSERT_EQ(NTrendWindowOps::FitSquarePolarScales(&spread, x, y), 1);
    EXPECT_DOUBLE_EQ(x.GetCenter(), 0);
    EXPECT_DOUBLE_EQ(x.GetSpan(), y.GetSpan());
    EXPECT_DOUBLE_EQ(y.GetSpan(), 20);
    EXPECT_EQ(NTrendWindowOps::FitSquarePolarScales(nullptr, x, y), 0);
    // The symmetric rule itself.
    CScale s;
    // The bound may be negative: its distance from zero counts, so -2 gives at least -2 to 2.
    NTrendWindowOps::SymmetricScale(-2, s);
    EXPECT_LE(s.from, -2);
    EXPECT_DOUBLE_EQ(s.from, -s.to);
    NTrendWindowOps::SymmetricScale(0, s);
    EXPECT_LE(s.from, -1);
    EXPECT_DOUBLE_EQ(s.from, -s.to);
}

TEST_F(GraphWndAPSCommandsTest, FixedScaleSpeedScaleZoomedTimeAxisAndAutoScaleFlags) {
    // An acceleration cell in its standard unit with the fixed range on.
    g_UserGlobalSettings.FixScaleYEnable = 1;
    g_UserGlobalSettings.FixScaleYAcc = 7;
    const int32_t acc =
        AddAPS(QStringLiteral("Acc"), Minutes({{1, 10}, {20, 40}}, {10, 20}), k220::UnitMPerS2);
    MakeViewWindow({acc}, 1);
    CScale amplitude;
    ASSERT_TRUE(m_Window->amplitudeScales.GetScaleForUnit(k220::UnitMPerS2, amplitude));
    EXPECT_DOUBLE_EQ(amplitude.from, 0);
    EXPECT_DOUBLE_EQ(amplitude.to, 7);
    CloseWindow();
    g_UserGlobalSettings.FixScaleYEnable = 0;

    // A zoomed time axis keeps its range through data updates until Auto Scale.
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    // An update still waiting from the opening of the window would otherwise fit the time axis
    // after the range is set.
    m_Window->FinishPendingUpdate();
    m_Window->timeScale.SetRange(At(30), At(90));
    m_Window->timeScale.SetAutoFit(0);
    // A data update with the automatic fit off: the range from minute 30 to 90 has to stay.
    m_Window->TryRequestUpdate(2);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, At(30));
    Command(GraphWnd_APS::ID_AUTO_SCALE);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, At(0));
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, At(180));
    CloseWindow();

    // The flags Auto Scale sets per view (checked before the update runs).
    struct Case {
        int view;
        bool amplitude, phase, speed, speedAxis, polar;
    };
    // View 2 has no speed scales to set.
    for (const Case& c : {Case{1, 1, 1, 1, 0, 0}, Case{2, 1, 1, 0, 0, 0}, Case{3, 1, 1, 0, 1, 0},
                          Case{4, 1, 0, 0, 1, 0}, Case{6, 0, 0, 0, 0, 1}}) {
        MakeViewWindow({a}, c.view);
        m_Window->FinishPendingUpdate();
        // All flags are cleared first, so each one found set afterwards was set by AutoScale.
        m_Window->amplitudeScales.SetAutoFitAll(0);
        m_Window->phaseScales.SetAutoFitAll(0);
        m_Window->speedScales.SetAutoFitAll(0);
        for (CScale* s : {&m_Window->timeScale, &m_Window->speedAxisScale, &m_Window->polarXScale,
                          &m_Window->polarYScale})
            s->SetAutoFit(0);
        // With updates off, the flags can be read as AutoScale left them, before a fit acts on
        // them.
        m_Window->updatesEnabled = false;
        m_Window->AutoScale();
        EXPECT_EQ(m_Window->amplitudeScales.HasAutoFitValue(1), c.amplitude) << c.view;
        EXPECT_EQ(m_Window->phaseScales.HasAutoFitValue(1), c.phase) << c.view;
        EXPECT_EQ(m_Window->speedScales.HasAutoFitValue(1), c.speed) << c.view;
        EXPECT_EQ(m_Window->speedAxisScale.IsAutoFit() != 0, c.speedAxis) << c.view;
        EXPECT_EQ(m_Window->polarXScale.IsAutoFit() != 0 && m_Window->polarYScale.IsAutoFit() != 0, c.polar);
        // The time scale is set in every view, also in the Nyquist view, which has no time axis
        // but does have a time page in its zoom dialog.
        EXPECT_TRUE(m_Window->timeScale.IsAutoFit()) << c.view;
        m_Window->updatesEnabled = true;
        CloseWindow();
    }
}

} // namespace
