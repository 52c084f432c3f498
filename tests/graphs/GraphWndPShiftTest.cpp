// The phase-shift window on a test page over phase-shift cells of a real file: its views and
// painters, the axes fitted to the stored values, the cursor and its bar, the picture, the copy,
// the menus and commands, user labels read back after reopening, the keys and the zoom pages.
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "platform/ui/Dc.h"
#include "tests/graphs/NTrendWindowTestSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMessageBox>
#include <QPainter>

using namespace ntrendwnd_test;
using namespace platform::ui;
using controlstest::AnswerBox;
using controlstest::BoxSeen;

namespace {

constexpr COLORREF kGraphWndPShiftCursorColour = 0x0000C800; // green

// Four measurements a minute apart; every value is exact as a float.
const std::vector<ShiftValue> kShift = {
    {0, 30, 0.25, 0.5}, {60, 45, 0.5, 0.75}, {120, 90, 0.75, 0.875}, {180, 60, 0.5, 0.625}};

std::vector<ShiftValue> Shifted(double phase, double ratio) {
    std::vector<ShiftValue> out = kShift;
    for (ShiftValue& v : out) {
        v.phase += phase;
        v.ratio *= ratio;
    }
    return out;
}

const CCurbarEditItemOD* GraphWndPShiftItem(CCursorbar* bar, size_t i) {
    return bar && i < bar->GetItems().size() ? dynamic_cast<const CCurbarEditItemOD*>(bar->GetItems()[i])
                                             : nullptr;
}

class GraphWndPShiftTest : public PShiftWndTest {
protected:
    void SetUp() override {
        PShiftWndTest::SetUp();
        g_GraphStyleSet.SetCursor(kGraphWndPShiftCursorColour);
    }
    std::vector<CMovableLabel*> LabelsOf(INTrendProvider* series) {
        std::vector<CMovableLabel*> out;
        if (std::vector<CMovableLabel*>* list = series ? series->GetLabelList(0, 0) : nullptr)
            out = *list;
        return out;
    }
    // The zoom dialog's page titles, the dialog then closed.
    QStringList ZoomPages() {
        QStringList pages;
        Driven({[&](QWidget* modal) {
                   for (int i = 0;; ++i) {
                       auto* page = modal->findChild<IZoomScale*>(QStringLiteral("zoomPage%1").arg(i));
                       if (!page)
                           break;
                       pages << page->GetTitle();
                   }
                   modal->close();
               }},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_ZOOM, 0); });
        return pages;
    }
    CScale UnitScaleOf(const CNUnitScales& scales, INTrendProvider* series) {
        k220::PhysicalUnit unit{};
        if (series)
            series->GetUnit(unit);
        CScale scale(-1, -1);
        EXPECT_TRUE(scales.GetScaleForUnit(unit, scale));
        return scale;
    }
};

TEST_F(GraphWndPShiftTest, ACellWithoutValuesShowsOneEmptyPainterAndASmallMenu) {
    const int32_t empty = AddPhaseShift(QStringLiteral("Empty"), {});
    MakeViewWindow({empty}, 1);
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_EQ(View()->ViewType, 2);
    EXPECT_EQ(m_Window->GetViewType(), 2);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    EXPECT_EQ(m_Window->painters[0]->geometry(),
              m_Window->ClientToWidget(m_Window->GetClientRect().ToQRect()));
    EXPECT_EQ(m_Window->painters[0]->GetProviderCount(), 0);
    EXPECT_TRUE(m_Window->phaseSeries.empty());
    EXPECT_EQ(Texts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
    // Without data neither the cursor nor the view list.
    Command(GraphWnd_PShift::ID_CURSOR_SINGLE);
    EXPECT_EQ(Bar(), nullptr);
    Picture(QStringLiteral("graphs-phase-shift-empty.png"));

    // Data stored later: the view returns to the three trends.
    CloseWindow();
    const int32_t full = AddPhaseShift(QStringLiteral("Full"), kShift);
    MakeViewWindow({full}, 2);
    EXPECT_EQ(View()->ViewType, 1);
    EXPECT_EQ(m_Window->painters.size(), 3u);
    std::vector<GraphViewTypeItem> items;
    m_Window->GetViewTypeItems(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, g_strGraphViewType.PhsDiffAmplFracCoher);
    EXPECT_EQ(items[0].view, 1);
    EXPECT_EQ(items[0].command, GraphWnd_PShift::ID_VIEW_PHASE_SHIFT);
    EXPECT_EQ(items[0].image, 29);
}

TEST_F(GraphWndPShiftTest, OneCellThreeTrendsCursorBarPictureAndCopy) {
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), kShift);
    MakeViewWindow({a}, 1);
    ASSERT_EQ(m_Window->painters.size(), 3u);
    // Phase above ratio above coherence, the time axis over all measurements.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_Window->painters[i]->GetProviderCount(), 1) << i;
        if (i > 0) {
            EXPECT_LT(m_Window->painters[i - 1]->geometry().bottom(),
                      m_Window->painters[i]->geometry().top());
        }
    }
    EXPECT_EQ(m_Window->painters[0]->GetProviderAt(0), m_Window->phaseSeries[0]);
    EXPECT_EQ(m_Window->painters[1]->GetProviderAt(0), m_Window->ratioSeries[0]);
    EXPECT_EQ(m_Window->painters[2]->GetProviderAt(0), m_Window->coherenceSeries[0]);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, At(0));
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, At(180));
    EXPECT_FALSE(m_Window->timeScale.IsAutoFit());
    // The phase range as the series gives it (phase type 1); the ratio from 0 with its margin;
    // coherence to 1.75.
    const CScale phase = UnitScaleOf(m_Window->phaseScales, m_Window->phaseSeries[0]);
    EXPECT_DOUBLE_EQ(phase.from, 0);
    EXPECT_DOUBLE_EQ(phase.to, 360);
    const CScale ratio = UnitScaleOf(m_Window->ratioScales, m_Window->ratioSeries[0]);
    EXPECT_DOUBLE_EQ(ratio.from, 0);
    EXPECT_GT(ratio.to, 0.75);
    EXPECT_LE(ratio.to, 1.0);
    const CScale coherence = UnitScaleOf(m_Window->coherenceScales, m_Window->coherenceSeries[0]);
    EXPECT_DOUBLE_EQ(coherence.from, 0);
    EXPECT_DOUBLE_EQ(coherence.to, 1.75);

    // Off, the cursor value is the time axis' end; "Single" from outside starts there.
    double value = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_DOUBLE_EQ(value, At(180));
    m_Window->cursor.SetPosition(At(-600), false);
    Command(GraphWnd_PShift::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180));
    ASSERT_NE(Bar(), nullptr);
    const int top = m_Window->ClientToWidget(QPoint(0, 0)).y();
    EXPECT_EQ(m_Window->painters[0]->geometry().top(), top + Bar()->GetHeight());
    m_Window->SetCursorValue(At(120));
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    // Past the data the cursor stops at the end of the current cell's range.
    m_Window->SetCursorValue(At(100000));
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180));
    m_Window->SetCursorValue(At(120));
    Idle();

    // The bar: date and time, then the three values at the cursor, without colour for one cell.
    ASSERT_EQ(Bar()->GetItems().size(), 4u);
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 0)->label, g_strCommon.DateTime);
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 1)->label, QString::fromUtf16(u"\u03A6B-\u03A6A:"));
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 1)->valueText, FormatValueText(90, 3));
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 2)->label, QStringLiteral("B/A:"));
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 2)->valueText, FormatValueText(0.75, 3));
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 3)->label, QStringLiteral("Coh.:"));
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 3)->valueText, FormatValueText(0.875, 3));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(GraphWndPShiftItem(Bar(), i)->hasMark, 0) << i;

    // The picture: each trend's line between its points, and the cursor line across each painter.
    const QImage picture = Picture(QStringLiteral("graphs-phase-shift.png"));
    const QColor signal = ColorFromRef(painter_test::kSignal);
    const QColor line = ColorFromRef(kGraphWndPShiftCursorColour);
    const double values[3][2] = {{60, 45}, {60, 0.5}, {60, 0.75}};
    for (size_t i = 0; i < 3; ++i) {
        CGraphNStatic* painter = m_Window->painters[i];
        // Half way between the first two points the line is drawn in the signal colour.
        const QPoint first = WindowPixel(painter, At(0), i == 0 ? 30 : i == 1 ? 0.25 : 0.5);
        const QPoint second = WindowPixel(painter, At(values[i][0]), values[i][1]);
        EXPECT_TRUE(ColourNear(picture, (first + second) / 2, signal, 2)) << i;
        const QPoint cursorAt = WindowPixel(painter, At(120), 0);
        const QPoint quarter(cursorAt.x(), painter->geometry().top() + painter->height() / 4);
        EXPECT_TRUE(ColourNear(picture, quarter, line, 1, 60)) << i;
        const QPoint beside(WindowPixel(painter, At(30), 0).x(), quarter.y());
        EXPECT_FALSE(ColourNear(picture, beside, line, 1, 60)) << i;
        // Each painter has its value axis: the axis colour at its left end, mid height.
        CScale y;
        painter->GetYScale(&y);
        const QPoint axisAt = WindowPixel(painter, At(0), y.GetCenter());
        EXPECT_TRUE(ColourNear(picture, axisAt, ColorFromRef(g_GraphStyleSet.clrAxis), 1, 60)) << i;
    }

    // One cell copies with its title line below the graph.
    QApplication::clipboard()->clear();
    EXPECT_EQ(m_Window->CopyImageToClipboard(), 1);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_GT(copied.height(), m_Window->GetClientRect().Height());

    // The current mode again: off, the bar gone, the painters back at the top.
    Command(GraphWnd_PShift::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(m_Window->painters[0]->geometry().top(), top);
}

TEST_F(GraphWndPShiftTest, ThreeCellsThreeLinesColouredItemsCellStepsWrapAndPlainCopy) {
    const int32_t a = AddPhaseShift(QStringLiteral("S1"), kShift);
    const int32_t b = AddPhaseShift(QStringLiteral("S2"), Shifted(100, 0.5));
    const int32_t c = AddPhaseShift(QStringLiteral("S3"), Shifted(200, 0.25));
    MakeViewWindow({a, b, c}, 1);
    for (CGraphNStatic* painter : m_Window->painters)
        EXPECT_EQ(painter->GetProviderCount(), 3);
    // The ratio axis covers the three cells.
    const CScale ratio = UnitScaleOf(m_Window->ratioScales, m_Window->ratioSeries[0]);
    EXPECT_DOUBLE_EQ(ratio.from, 0);
    EXPECT_GE(ratio.to, 0.75);
    // Next and previous cell head the menu.
    const std::vector<ntrendwnd_test::MenuEntry> menu = ContextMenu();
    ASSERT_GE(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, g_strCommon.NextDC);
    EXPECT_EQ(menu[1].text, g_strCommon.PrevDC);

    Command(GraphWnd_PShift::ID_CURSOR_SINGLE);
    ASSERT_NE(Bar(), nullptr);
    ASSERT_EQ(Bar()->GetItems().size(), 4u);
    EXPECT_NE(GraphWndPShiftItem(Bar(), 1)->hasMark, 0);
    // Shift+Up from the first goes to the last, Shift+Down back to the first; plain keys nothing.
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    QTest::keyPress(m_Window->painters[0], Qt::Key_Up, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 2);
    QTest::keyPress(m_Window->painters[0], Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    QTest::keyPress(m_Window->painters[0], Qt::Key_Down);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    // "Previous Data Cell" on the first goes to the last; the bar reads that cell's values.
    Command(GraphWnd_PShift::ID_PREVIOUS_CELL);
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 2);
    ASSERT_EQ(Bar()->GetItems().size(), 4u);
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 1)->valueText, FormatValueText(kShift[3].phase + 200, 3));
    Command(GraphWnd_PShift::ID_NEXT_CELL);
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);

    // Several cells copy as the plain client area.
    QApplication::clipboard()->clear();
    EXPECT_EQ(m_Window->CopyImageToClipboard(), 1);
    EXPECT_EQ(QApplication::clipboard()->image().height(), m_Window->GetClientRect().Height());
}

TEST_F(GraphWndPShiftTest, AxesFromTheRatioAndCoherenceRules) {
    // Ratios 0.2 .. 0.8, coherence below 1 everywhere.
    const std::vector<ShiftValue> values = {{0, 10, 0.25, 0.125}, {60, 20, 0.5, 0.25}, {120, 30, 0.75, 0.5}};
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), values);
    MakeViewWindow({a}, 1);
    CScale expected(0, 0.75);
    expected.SetRangeWithMargin(0, DBL_MAX);
    const CScale ratio = UnitScaleOf(m_Window->ratioScales, m_Window->ratioSeries[0]);
    EXPECT_DOUBLE_EQ(ratio.from, 0);
    EXPECT_DOUBLE_EQ(ratio.to, expected.to);
    EXPECT_GT(ratio.to, 0.75 + 0.075 - 1e-12);
    const CScale coherence = UnitScaleOf(m_Window->coherenceScales, m_Window->coherenceSeries[0]);
    EXPECT_DOUBLE_EQ(coherence.from, 0);
    EXPECT_DOUBLE_EQ(coherence.to, 1.75);
    // The painters draw on those ranges.
    CScale y;
    m_Window->painters[2]->GetYScale(&y);
    EXPECT_DOUBLE_EQ(y.to, 1.75);

    // A zoomed range stays through updates until Auto Scale, which asks for level 3.
    m_Window->FinishPendingUpdate();
    m_Window->coherenceScales.GetAt(0)->scale->SetRange(0, 5);
    m_Window->TryRequestUpdate(2);
    Idle();
    EXPECT_DOUBLE_EQ(UnitScaleOf(m_Window->coherenceScales, m_Window->coherenceSeries[0]).to, 5);
    m_Window->TakeLevels();
    Command(GraphWnd_PShift::ID_AUTO_SCALE);
    EXPECT_EQ(m_Window->TakeLevels(), std::vector<int>{3});
    EXPECT_DOUBLE_EQ(UnitScaleOf(m_Window->coherenceScales, m_Window->coherenceSeries[0]).to, 1.75);
}

TEST_F(GraphWndPShiftTest, MenuInItsOrderAndTheViewCommands) {
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), kShift);
    MakeViewWindow({a}, 1, [](GraphView* v) { v->PhaseType = 1; });
    const std::vector<ntrendwnd_test::MenuEntry> menu = ContextMenu();
    EXPECT_EQ(Texts(menu),
              (QStringList{g_strCommon.Cursor, "-", g_strCommon.AxisXType, g_strCommon.PhaseType, "-",
                           g_strCommon.AutoScale, g_strCommon.Zoom, "-", g_strCommon.Labels, g_strCommon.Grid,
                           "-", g_strCommon.ExportPrint, "-", g_strPageItems.Position, g_strCommon.Close}));
    const ntrendwnd_test::MenuEntry* phase = Find(menu, g_strCommon.PhaseType);
    ASSERT_NE(phase, nullptr);
    ASSERT_EQ(phase->sub.size(), 2u);
    EXPECT_EQ(phase->sub[0].id, GraphWnd_PShift::ID_PHASE_180);
    EXPECT_FALSE(phase->sub[0].checked);
    EXPECT_TRUE(phase->sub[1].checked);
    const ntrendwnd_test::MenuEntry* axis = Find(menu, g_strCommon.AxisXType);
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->sub.size(), 2u);
    EXPECT_TRUE(axis->sub[0].checked);
    const ntrendwnd_test::MenuEntry* labels = Find(menu, g_strCommon.Labels);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(Texts(labels->sub),
              (QStringList{g_strLabel.AddLabel, g_strLabel.DeleteAllLbl, "-", g_strLabel.DisplayUser}));

    // Over another overlay (the cursor) no menu comes up.
    bool shown = false;
    QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* popup) {
        shown = true;
        popup->close();
    });
    m_Window->OnPainterContextMenu(0, {100, 100}, Painter(), static_cast<ICCursor*>(&m_Window->cursor));
    QTest::qWait(50);
    delete poll.data();
    EXPECT_FALSE(shown);

    // The stored phase type again: nothing happens.
    m_Window->TakeLevels();
    Command(GraphWnd_PShift::ID_PHASE_360);
    EXPECT_TRUE(m_Window->TakeLevels().empty());
    // The other one reloads and the phase series follow it.
    Command(GraphWnd_PShift::ID_PHASE_180);
    EXPECT_EQ(View()->PhaseType, 2);
    EXPECT_EQ(m_Window->TakeLevels().front(), 2);
    // The legend positions are only stored (the window draws no legend).
    Command(IGraphWnd::ID_LEGEND_LEFT_TOP);
    EXPECT_EQ(View()->LegendPos, 2);
    EXPECT_EQ(m_Window->TakeLevels(), std::vector<int>{5});
    std::vector<IMovable*> movables;
    EXPECT_TRUE(m_Window->GetPainterMovables(m_Window->phaseSeries[0], movables));
    EXPECT_TRUE(movables.empty());
    // "Order" rebuilds the series over the measurement numbers.
    Command(GraphWnd_PShift::ID_AXIS_ORDER);
    EXPECT_EQ(View()->AxeXUnit, 3);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.from, 1);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, 4);
    // The settings go into the cell when the window closes.
    CloseWindow();
    Reopen();
    const GraphView* stored = m_Db->FindCell(a)->GetGraphView();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->PhaseType, 2);
    EXPECT_EQ(stored->AxeXUnit, 3);
    EXPECT_EQ(stored->LegendPos, 2);
}

TEST_F(GraphWndPShiftTest, LabelsProposedPlacedEditedDeletedAndReadBack) {
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), kShift);
    MakeViewWindow({a}, 1);
    CGraphNStatic* phasePainter = m_Window->painters[0];
    INTrendProvider* phase = m_Window->phaseSeries[0];
    // A double click at the last point: the proposal over time, placed 10 % back from the end.
    QString proposed;
    Driven({LabelDialog(&proposed, QStringLiteral("end"))}, [&] {
        m_Window->OnPainterDoubleClick(0, PointOf(phasePainter, At(180), 60), phasePainter, nullptr);
    });
    ASSERT_EQ(LabelsOf(phase).size(), 1u);
    QString unit;
    phase->GetUnitText(unit);
    EXPECT_EQ(proposed, FormatFileTimeMs(MsToFileTime(At(180))) + QStringLiteral("; \r\n") +
                            FormatValueText(60, 3) + QStringLiteral(" ") + unit);
    CScale xs, ys;
    phasePainter->GetXScale(&xs);
    phasePainter->GetYScale(&ys);
    CMovableLabel* label = LabelsOf(phase).front();
    EXPECT_NEAR(label->m_TextX, At(180) - 0.1 * (xs.to - xs.from), 1);
    EXPECT_NEAR(label->m_TextY, ys.to - 0.1 * (ys.to - ys.from), 1e-9);
    EXPECT_DOUBLE_EQ(label->m_LinkX, At(180));
    Picture(QStringLiteral("graphs-phase-shift-labels.png"));

    // From the menu on the label: only Edit and Delete; edited, then read back after reopening.
    EXPECT_EQ(Texts(ContextMenu(label)), (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    m_Window->activePainter = phasePainter;
    m_Window->hitOverlay.Set(m_Window->activePainter, label);
    Driven({LabelDialog(nullptr, QStringLiteral("edited"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_EDIT_LABEL, 0); });
    EXPECT_EQ(LabelsOf(phase).front()->m_Text, QStringLiteral("edited"));
    CloseWindow();
    MakeViewWindow({a}, 1);
    phasePainter = m_Window->painters[0];
    phase = m_Window->phaseSeries[0];
    ASSERT_EQ(LabelsOf(phase).size(), 1u);
    EXPECT_EQ(LabelsOf(phase).front()->m_Text, QStringLiteral("edited"));

    // Deleted after the question.
    m_Window->activePainter = phasePainter;
    m_Window->hitOverlay.Set(m_Window->activePainter, LabelsOf(phase).front());
    BoxSeen sure;
    Driven({AnswerBox(sure, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(sure.text, g_strCommon.msgReallyDelete);
    EXPECT_TRUE(LabelsOf(phase).empty());

    // With the cursor on, "Add to Cursor" labels the point at the cursor; delete all asks first.
    m_Window->SetCursorValue(At(60));
    Idle();
    m_Window->activePainter = phasePainter;
    Driven({LabelDialog(&proposed, QStringLiteral("cursor"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_ADD_LABEL_TO_CURSOR, 0); });
    ASSERT_EQ(LabelsOf(phase).size(), 1u);
    EXPECT_DOUBLE_EQ(LabelsOf(phase).front()->m_LinkX, At(60));
    m_Window->activePainter = phasePainter;
    BoxSeen all;
    Driven({AnswerBox(all, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_DELETE_ALL_LABELS, 0); });
    EXPECT_EQ(all.text, g_strLabel.Msg_ReallyDelUsrLbl);
    CloseWindow();
    MakeViewWindow({a}, 1);
    EXPECT_TRUE(LabelsOf(m_Window->phaseSeries[0]).empty());
}

// A refresh on new values between the click and the command (the menu, the dialog) makes the
// series and painters again and frees the clicked label.
TEST_F(GraphWndPShiftTest, ALabelFreedByAReloadBeforeItsCommandIsLeftAlone) {
    MakeViewWindow({AddPhaseShift(QStringLiteral("Shift"), kShift)}, 1);
    CheckLabelCommandsOverAReload(
        [&] { return m_Window->painters.empty() ? nullptr : m_Window->painters[0]; },
        [&] { return m_Window->phaseSeries.empty() ? nullptr : m_Window->phaseSeries[0]; },
        GraphWnd_PShift::ID_EDIT_LABEL, GraphWnd_PShift::ID_DELETE_LABEL);
}

TEST_F(GraphWndPShiftTest, HiddenLabelsAskAndOrderAddsNone) {
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), kShift);
    MakeViewWindow({a}, 1, [](GraphView* v) { v->DisplayUserLabel = 0; });
    CGraphNStatic* ratioPainter = m_Window->painters[1];
    // Labels hidden: the question; Cancel keeps them hidden and adds nothing.
    BoxSeen asked;
    Driven({AnswerBox(asked, QMessageBox::Cancel)}, [&] {
        m_Window->OnPainterDoubleClick(0, PointOf(ratioPainter, At(60), 0.5), ratioPainter, nullptr);
    });
    EXPECT_EQ(asked.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    EXPECT_TRUE(LabelsOf(m_Window->ratioSeries[0]).empty());

    // Over the measurement numbers no label is proposed: no dialog comes up.
    View()->DisplayUserLabel = 1;
    Command(GraphWnd_PShift::ID_AXIS_ORDER);
    ratioPainter = m_Window->painters[1];
    m_Window->activePainter = ratioPainter;
    m_Window->clickPoint = PointOf(ratioPainter, 2, 0.5);
    bool dialog = false;
    Driven({[&](QWidget* modal) {
               dialog = true;
               modal->close();
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_ADD_LABEL, 0); });
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(LabelsOf(m_Window->ratioSeries[0]).empty());
}

TEST_F(GraphWndPShiftTest, ZoomPagesWrittenOnOk) {
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), kShift);
    MakeViewWindow({a}, 1);
    EXPECT_EQ(ZoomPages(), (QStringList{QString::fromUtf16(u"\u03A6B-\u03A6A"), QStringLiteral("B/A"),
                                        g_strCommon.Coherence, g_strCommon.TrendTimeInt}));
    // Cancel keeps the ranges; OK writes the typed upper bound of the phase axis.
    const auto typeTop = [&](bool ok) {
        Driven({[&](QWidget* modal) {
                   QWidget* page = modal->findChild<QWidget*>(QStringLiteral("zoomPage0"));
                   if (auto* automatic = modaltest::Item<QCheckBox>(page, 1270);
                       automatic && automatic->isChecked())
                       modaltest::ClickIndicator(automatic);
                   controlstest::TypeInto(page, 1495, QStringLiteral("200"));
                   if (ok)
                       controlstest::ClickButton(modal, 1459);
                   else
                       modal->close();
               }},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_PShift::ID_ZOOM, 0); });
    };
    typeTop(false);
    EXPECT_DOUBLE_EQ(UnitScaleOf(m_Window->phaseScales, m_Window->phaseSeries[0]).to, 360);
    const CScale time = m_Window->timeScale;
    typeTop(true);
    EXPECT_DOUBLE_EQ(UnitScaleOf(m_Window->phaseScales, m_Window->phaseSeries[0]).to, 200);
    EXPECT_DOUBLE_EQ(m_Window->timeScale.to, time.to);
    CScale y;
    m_Window->painters[0]->GetYScale(&y);
    EXPECT_DOUBLE_EQ(y.to, 200);
}

TEST_F(GraphWndPShiftTest, FactoryMakesTheWindowForPhaseShiftCells) {
    RegisterGraphWindowClasses();
    auto params = std::make_unique<GraphParams>();
    IGraphWnd* window =
        MakeGraphWindow(GraphWndClassOfType(CDataCellPhaseShift::kDataType), params, m_Db.get());
    EXPECT_NE(dynamic_cast<GraphWnd_PShift*>(window), nullptr);
    EXPECT_EQ(window ? window->GetGraphWndKind() : 0, IGraphWnd::kGraphWndPShift);
    delete window;
}

} // namespace

namespace {

TEST_F(GraphWndPShiftTest, LeftAndRightStepTheCursorAndPrintDrawsTheBarStrip) {
    const int32_t a = AddPhaseShift(QStringLiteral("Shift"), kShift);
    MakeViewWindow({a}, 1);
    // Off, the arrows do nothing.
    QTest::keyPress(m_Window->painters[1], Qt::Key_Left);
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    // A time from another window switches the cursor on there; the arrows step along the points.
    m_Window->SetCursorValue(At(60));
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    QTest::keyPress(m_Window->painters[1], Qt::Key_Right);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    QTest::keyPress(m_Window->painters[2], Qt::Key_Left);
    QTest::keyPress(m_Window->painters[2], Qt::Key_Left);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(0));
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(GraphWndPShiftItem(Bar(), 2)->valueText, FormatValueText(0.25, 3));

    // Printed: the caption is the title (and subtitle), the bar's strip on top, the three
    // painters below it.
    const int width = m_Window->width();
    const int height = m_Window->height();
    QImage printed(width, height, QImage::Format_RGB32);
    printed.fill(Qt::magenta);
    QString caption;
    {
        QPainter p(&printed);
        Dc dc(p);
        EXPECT_TRUE(m_Window->PaintTo(&dc, RECT{0, 0, width, height}, RECT{}, caption, 1));
    }
    SavePicture(printed, QStringLiteral("graphs-phase-shift-print.png"));
    QString title, subtitle;
    m_Window->GetCaptionTexts(&title, &subtitle);
    EXPECT_EQ(caption, subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle);
    const int strip = int(double(Bar()->GetHeight()) * height / m_Window->GetClientRect().Height());
    const QColor signal = ColorFromRef(painter_test::kSignal);
    int magenta = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            magenta += printed.pixel(x, y) == QColor(Qt::magenta).rgb();
    EXPECT_EQ(magenta, 0);
    // Each third of the rest below the strip holds a trend drawn in the signal colour.
    const int third = (height - strip) / 3;
    for (int i = 0; i < 3; ++i) {
        bool found = false;
        for (int y = strip + i * third; y < strip + (i + 1) * third && !found; ++y)
            for (int x = 0; x < width && !found; ++x)
                found = QColor(printed.pixel(x, y)) == signal;
        EXPECT_TRUE(found) << i;
    }
    // With one cell the view is stored in the cell; with two it is not.
    EXPECT_EQ(m_Window->WriteGraphParams(), 1);
    CloseWindow();
    const int32_t b = AddPhaseShift(QStringLiteral("Other"), kShift);
    MakeViewWindow({a, b}, 1);
    EXPECT_EQ(m_Window->WriteGraphParams(), 0);
}

} // namespace

namespace {

// The reload on the worker builds the three lists anew while the GUI thread reads them and
// fills the cursor bar: every read under the window's lock sees whole lists of both cells.
TEST_F(GraphWndPShiftTest, ReloadsOnTheWorkerLeaveTheListsTheGuiReadsWhole) {
    const int32_t a = AddPhaseShift(QStringLiteral("S1"), kShift);
    const int32_t b = AddPhaseShift(QStringLiteral("S2"), Shifted(100, 0.5));
    MakeViewWindow({a, b}, 1);
    Command(GraphWnd_PShift::ID_CURSOR_SINGLE);
    Idle();
    reloadrace_test::ReloadWhileReading(m_Window, m_Window->seriesLock, [&] {
        for (const auto* list :
             {&m_Window->phaseSeries, &m_Window->ratioSeries, &m_Window->coherenceSeries}) {
            ASSERT_EQ(list->size(), 2u);
            for (INTrendProvider* series : *list)
                ASSERT_TRUE(series && series->GetGenerator());
        }
        CScale range;
        EXPECT_TRUE(m_Window->GetTimeDataRange(range));
    });
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), a);
}

} // namespace
