// The static trend window's context menu, commands, keys, user labels, legend and dialogs,
// driven through the menu, the command ids, the painter's key handling and the real dialogs
// and message boxes; the labels are checked in the cell after the file is reopened.
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "model/cells/DataCell.h"
#include "tests/graphs/GraphWndStaticSupport.h"

#include <QComboBox>
#include <QMessageBox>
#include <cmath>

using namespace statwnd_test;
using namespace platform::ui;
using controlstest::AnswerBox;
using controlstest::ModalSequence;
using modaltest::BoxSeen;

namespace {

// Control ids by which the zoom dialog's button and its two edit fields are found. The unit
// dialog's button is clicked by the same number, 1459, further down.
constexpr int IDC_ZOOM_OK = 1459;
constexpr int IDC_ZOOM_FROM = 1494;
constexpr int IDC_ZOOM_TO = 1495;

// Adds shortcuts to the labels on top of the window fixture. The tests share its window, database
// and host, and make and close the window themselves, so one test can open the same cell several
// times and see what was stored.
class GraphWndStaticCommandsTest : public StaticWndTest {
protected:
    // The stored label texts of the cell, read on a connection of its own.
    std::vector<QString> StoredGuids(int32_t cell) { return Guids(Row(cell)); }
    // Returns the provider's live list, not a copy. When the labels are read again the objects in
    // it are replaced, so fetch a label through here each time instead of keeping its pointer
    // across a reload.
    std::vector<CMovableLabel*>& Labels(size_t provider = 0) { return *Provider(provider)->GetLabelList(); }
};

// Takes the menu in three situations: over a graph with data, over a label, and over a graph whose
// cell holds no values. The texts are compared as whole lists, so an added, missing or reordered
// entry fails the test.
TEST_F(GraphWndStaticCommandsTest, ContextMenusFollowTheItemTheDataAndTheCells) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a});
    // Held in a variable because the entries looked up below are used through pointers for the
    // rest of this part.
    const std::vector<MenuEntry> full = ContextMenu();
    EXPECT_EQ(Texts(full),
              (QStringList{g_strCommon.GraphType, g_strCommon.Cursor, g_strCommon.YAxisUnit, g_strCommon.Grid,
                           g_strCommon.AutoScale, g_strCommon.Zoom, g_strCommon.Limits, g_strCommon.Labels,
                           g_strCommon.ExportPrint, g_strPageItems.Position, g_strCommon.Close}));
    // One cell has no legend, so no place for it.
    EXPECT_EQ(m_Window->legend, nullptr);
    EXPECT_EQ(Find(full, g_strCommon.LegendPos), nullptr);
    const MenuEntry* labels = Find(full, g_strCommon.Labels);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(Texts(labels->sub), (QStringList{g_strLabel.AddLabel, g_strLabel.DeleteAllLbl,
                                               QStringLiteral("-"), g_strLabel.DisplayUser}));
    // Index 3 is the "display user" entry, since the separator takes index 2. It is ticked because
    // the labels are shown unless the view says otherwise.
    EXPECT_TRUE(labels->sub[3].checked);
    const MenuEntry* limits = Find(full, g_strCommon.Limits);
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->sub[0].id, GraphWnd_Static::ID_LIMITS_ON);
    // The second entry is the Off command, as the Limits test below checks by id, so this graph
    // starts with its limits off.
    EXPECT_TRUE(limits->sub[1].checked);
    const MenuEntry* output = Find(full, g_strCommon.ExportPrint);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->sub.back().id, GraphWnd_Static::ID_EXPORT);

    // On a label: only its own commands.
    ASSERT_TRUE(Provider(0)->AddLabel(QStringLiteral("Mark"), At(60), 2, 1, At(60), 2));
    // Handing over the label stands for a right-click on it; without an argument the menu is that
    // of the graph.
    const std::vector<MenuEntry> onLabel = ContextMenu(Labels().front());
    EXPECT_EQ(Texts(onLabel), (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    EXPECT_EQ(onLabel[0].id, GraphWnd_Static::ID_EDIT_LABEL);
    EXPECT_EQ(onLabel[1].id, GraphWnd_Static::ID_DELETE_LABEL);
    CloseWindow();

    // A cell without values leaves nothing to zoom, label or export, so two entries remain. Their
    // order is the reverse of the full menu, where Position comes before Close.
    const int32_t empty = Velocity(QStringLiteral("E"), {});
    MakeWindow({empty});
    EXPECT_EQ(Texts(ContextMenu()), (QStringList{g_strCommon.Close, g_strPageItems.Position}));
}

// Uses two cells with different units, which rules out both the label commands and the common unit
// command. The second half follows the legend from its creation to its place in the menu.
TEST_F(GraphWndStaticCommandsTest, SeveralCellsInOneGraphHaveNoLabelsAndTheLegendComesWithTheOverlays) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 50});
    // The labels are hidden from the start so that the command sent below has something to change:
    // if it were carried out, the 0 would turn into 1.
    MakeWindow({a, t}, [](GraphView* view) { view->DisplayUserLabel = 0; });
    std::vector<MenuEntry> menu = ContextMenu();
    EXPECT_EQ(Find(menu, g_strCommon.Labels), nullptr);
    // The units differ: no unit command.
    EXPECT_EQ(Find(menu, g_strCommon.YAxisUnit), nullptr);
    // The command is sent although the menu does not offer it, to show that the window itself
    // ignores it when there are several cells.
    Command(GraphWnd_Static::ID_DISPLAY_USER_LABELS);
    EXPECT_EQ(View()->DisplayUserLabel, 0);

    // The legend is built when the painter first asks for the overlays of a series.
    std::vector<IMovable*> overlays;
    ASSERT_TRUE(m_Window->GetPainterMovables(Provider(0), overlays));
    ASSERT_NE(m_Window->legend, nullptr);
    // The legend must also be handed to the painter as one of its overlays; being created is not
    // enough.
    EXPECT_NE(std::find(overlays.begin(), overlays.end(), m_Window->legend), overlays.end());
    ASSERT_EQ(m_Window->legend->GetEntryCount(), 2);
    QString unit;
    Provider(1)->GetUnitText(unit);
    EXPECT_TRUE(
        m_Window->legend->m_Entries[1].text.endsWith(QStringLiteral(" [") + unit + QStringLiteral("]")));
    // Entry and colour share the index of the series, so the second entry has to carry colour 1.
    EXPECT_EQ(m_Window->legend->m_Entries[1].colour, m_Window->colors.GetColor(1));
    EXPECT_EQ(m_Window->legend->m_Title, QStringLiteral("Trend Legend"));
    // A provider of no window answers nothing.
    EXPECT_FALSE(m_Window->GetPainterMovables(nullptr, overlays));

    // The menu is a snapshot, so it is taken again now that the legend exists.
    menu = ContextMenu();
    const MenuEntry* legend = Find(menu, g_strCommon.LegendPos);
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(Texts(legend->sub),
              (QStringList{g_strCommon.LeftTop, g_strCommon.CenterTop, g_strCommon.RightTop,
                           g_strCommon.RightMiddle, g_strCommon.Off}));
    Command(IGraphWnd::ID_LEGEND_RIGHT_MIDDLE);
    // The stored position is not the place in the submenu: "right middle" is stored as 5 but
    // stands at index 3, which is the entry checked below.
    EXPECT_EQ(View()->LegendPos, 5);
    menu = ContextMenu();
    EXPECT_TRUE(Find(menu, g_strCommon.LegendPos)->sub[3].checked);
}

// The labels read again while the label dialog or the Delete question is open free the one that
// was right-clicked: the command works on the label now at its place.
TEST_F(GraphWndStaticCommandsTest, LabelCommandsTakeTheLabelAtTheClickedPlaceAfterTheLabelsAreReadAgain) {
    // The points lie 60 seconds apart, so the value 2 is at 60 s and the value 4 at 180 s, where
    // the two labels are put.
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4, 5});
    MakeWindow({a});
    m_Window->activePainter = Painter();
    ASSERT_TRUE(Provider(0)->AddLabel(QStringLiteral("one"), At(60), 2, 1, At(60), 2));
    ASSERT_TRUE(Provider(0)->AddLabel(QStringLiteral("two"), At(180), 4, 1, At(180), 4));
    Idle();
    // Copies the texts out of the current list on each call, so no comparison depends on label
    // objects that a reload has freed.
    const auto texts = [&] {
        std::vector<QString> out;
        for (const CMovableLabel* label : Labels())
            out.push_back(label->m_Text);
        return out;
    };
    ASSERT_EQ(texts(), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));
    // Hiding and showing the marks makes the window read its labels anew. The wait is needed
    // because the list may be used only once that reading has finished.
    const auto readAgain = [&] {
        m_Window->SetShowMarks(false);
        m_Window->SetShowMarks(true);
        m_Window->WaitUntilIdle();
    };
    // Only the side effect counts here: the window remembers the clicked label for the command
    // that follows.
    ContextMenu(Labels().front());
    // The reload runs while the dialog is already open and before it is confirmed. The edit is
    // therefore written back after the label object the command started with is gone.
    Driven({[&](QWidget* modal) {
               readAgain();
               LabelDialog(nullptr, QStringLiteral("edited"))(modal);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_EDIT_LABEL, 0); });
    // The second label keeps its text and place, so the edit went to the clicked position and not
    // just to some label of the new list.
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("edited"), QStringLiteral("two")}));
    // The last label is chosen this time, so a deletion that simply took the first one would be
    // noticed.
    ContextMenu(Labels().back());
    BoxSeen seen;
    Driven({[&](QWidget* modal) {
               readAgain();
               AnswerBox(seen, QMessageBox::Ok)(modal);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(seen.text, g_strCommon.msgReallyDelete);
    // One more reload makes the comparison look at labels read anew, not at the list as the Delete
    // command left it.
    readAgain();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("edited")});
}

// A label added at the cursor near the right end, with the text the dialog proposes, is drawn
// whole inside the plot, and so again in the window made anew from the stored label.
TEST_F(GraphWndStaticCommandsTest, ALabelAddedAtTheRightEndIsDrawnInsideThePlot) {
    // Eleven points at 60-second steps put the last one at 600 s, which is where the cursor is
    // set.
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    MakeWindow({a});
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    m_Window->activePainter = Painter();
    m_Window->SetCursorValue(At(600));
    Idle();
    QString proposed;
    Driven({LabelDialog(&proposed, QStringLiteral("Bearing noise at the fan end, seen again"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_ADD_LABEL, 0); });
    ASSERT_EQ(Labels().size(), 1u);
    // Measures the label in the rendered picture instead of trusting its stored sizes. It runs
    // once on the window where the label was added and once on the reopened one.
    const auto probe = [&](const char* picture) {
        // The cursor is switched off first, so that its line is not in the picture and cannot
        // break the white run that is measured.
        Command(GraphWnd_Static::ID_CURSOR_NONE);
        Idle();
        graphwnd_test::SaveArtefact(Grab(), QString::fromLatin1(picture));
        auto* painter = Painter();
        const QImage image = painter->grab().toImage();
        const QRect plot = painter->GetArea().GetGraphRect();
        // Along the row through the middle of the label's box, the longest white run is the box's
        // inside: as long as the box and closed by its outline inside the plot.
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(painter->GetTransforms(&tx, &ty));
        const CMovableLabel* label = Labels().front();
        // The label's value position is turned into a pixel row, and half the box height is added
        // because the box extends downwards from there.
        const int row = int(std::lround(ty->Transform(label->m_TextY))) + label->m_BoxHeight / 2;
        ASSERT_GT(row, plot.top());
        ASSERT_LT(row, plot.bottom());
        int bestStart = 0, bestLength = 0;
        // Finds the longest run of nearly white pixels in the row. After a run, x is moved to the
        // pixel that ended it and the loop steps past that: a run of 5 starting at 10 covers 10 to
        // 14, and the search goes on at 16. Of equally long runs the first is kept.
        for (int x = plot.left(); x <= plot.right(); ++x) {
            int length = 0;
            while (x + length <= plot.right() && qGray(image.pixel(x + length, row)) > 245)
                ++length;
            if (length > bestLength) {
                bestLength = length;
                bestStart = x;
            }
            x += length;
        }
        // The first pixel after the run, which should be the box's outline. A run that reaches the
        // last plot column gives plot.right() + 1 and so fails the edge check.
        const int closing = bestStart + bestLength;
        // Three pixels of slack are allowed, as the white inside is a little narrower than the
        // box.
        EXPECT_GE(bestLength, label->m_BoxWidth - 3) << "the box is cut";
        EXPECT_LE(closing, plot.right()) << "the box passes the plot's right edge";
        // The index is limited to the picture's last column, so the pixel can still be read when
        // the run reaches that far.
        EXPECT_LT(qGray(image.pixel(std::min(closing, image.width() - 1), row)), 128)
            << "no outline closes the box";
    };
    probe("graphs-trend-label-at-right-end.png");
    CloseWindow();
    MakeWindow({a});
    ASSERT_EQ(Labels().size(), 1u);
    probe("graphs-trend-label-at-right-end-reopened.png");
}

// Follows labels through add, delete, edit and delete all, closing the window twice to compare the
// cell's stored list with what the window showed.
TEST_F(GraphWndStaticCommandsTest, LabelsAddedEditedAndDeletedAreStoredInTheCell) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    MakeWindow({a});
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    // The painter is set by hand because no mouse event does it here; menuItem.Set below takes it
    // from this member.
    m_Window->activePainter = Painter();
    const CScale time = m_Window->timeScale;
    // The visible time range is the measure for the sideways shift of new labels, so it must not
    // be empty.
    const double span = time.to - time.from;
    ASSERT_GT(span, 0);

    // At the right end: placed 10 % to the left; at the left end 2 % to the right.
    struct Case {
        double seconds;
        double placed;
    } const cases[] = {{600, At(600) - 0.1 * span}, {0, At(0) + 0.02 * span}};
    // The first label is added at the right end and the second at the left end, so front() and
    // back() below are these two in that order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        m_Window->SetCursorValue(At(c.seconds));
        Idle();
        QString proposed;
        const size_t before = Labels().size();
        Driven({LabelDialog(&proposed, QStringLiteral("Mark"))},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_ADD_LABEL, 0); });
        ASSERT_EQ(Labels().size(), before + 1);
        CMovableLabel* label = Labels().back();
        // Only the text is shifted. The link stays exactly on the cursor's time, so the label
        // still points to its measured value.
        EXPECT_NEAR(label->m_TextX, c.placed, 1);
        EXPECT_DOUBLE_EQ(label->m_LinkX, At(c.seconds));
        EXPECT_EQ(label->m_LabelType, CMovableLabel::kUserLabel);
        EXPECT_TRUE(proposed.contains(QStringLiteral("; \r\n")));
        // The value with its unit and detection, as the value axis names them.
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(" mm/s (RMS)"))) << proposed.toStdString();
    }
    // Two labels with one text: "Delete" takes only the one under the mouse.
    ASSERT_EQ(Labels().size(), 2u);
    // Both labels read "Mark", so only the identity tells them apart. The strings are copied now
    // because the deleted label cannot be asked afterwards.
    const QString kept = Labels().front()->m_Identity;
    const QString gone = Labels().back()->m_Identity;
    // Stands for the right-click: it names the label that the next command works on.
    m_Window->menuItem.Set(m_Window->activePainter, Labels().back());
    BoxSeen seen;
    Driven({AnswerBox(seen, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_DELETE_LABEL, 0); });
    EXPECT_EQ(seen.text, g_strCommon.msgReallyDelete);
    EXPECT_EQ(seen.caption, g_strCommon.Delete);
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels().front()->m_Identity, kept);

    // Edited in the dialog.
    m_Window->menuItem.Set(m_Window->activePainter, Labels().front());
    Driven({LabelDialog(nullptr, QStringLiteral("Edited"))},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_EDIT_LABEL, 0); });
    EXPECT_EQ(Labels().front()->m_Text, QStringLiteral("Edited"));

    CloseWindow();
    // Comparing with the identity noted before the edit shows two things: the deleted label is
    // gone from the cell, and editing changed the text but kept the identity.
    const std::vector<QString> stored = StoredGuids(a);
    EXPECT_EQ(stored, std::vector<QString>{kept});
    (void)gone;
    MakeWindow({a});
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels().front()->m_Text, QStringLiteral("Edited"));

    // "Delete All User" after its question.
    m_Window->activePainter = Painter();
    // Only the painter is set and no label is chosen, as this command works on all user labels of
    // the graph.
    Driven({AnswerBox(seen, QMessageBox::Ok)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_DELETE_ALL_LABELS, 0); });
    EXPECT_EQ(seen.text, g_strLabel.Msg_ReallyDelUsrLbl);
    EXPECT_TRUE(Labels().empty());
    CloseWindow();
    EXPECT_TRUE(StoredGuids(a).empty());
}

// The same double click is made twice, with the question answered by Cancel and then by OK, so the
// two results differ only through the answer.
TEST_F(GraphWndStaticCommandsTest, DoubleClickWithHiddenLabelsAsksAndShowsThemEvenWhenTheDialogIsCancelled) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a}, [](GraphView* view) { view->DisplayUserLabel = 0; });
    BoxSeen seen;
    // Cancel in the question: nothing changes.
    Driven({AnswerBox(seen, QMessageBox::Cancel)}, [&] {
        m_Window->OnPainterDoubleClick(0, {200, 200}, Painter(), nullptr);
    });
    EXPECT_EQ(seen.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(seen.caption, g_strLabel.AddLabel);
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    // OK, then the label dialog cancelled: the labels are shown anyway.
    Driven({AnswerBox(seen, QMessageBox::Ok), LabelDialog(nullptr, QString(), false)}, [&] {
        m_Window->OnPainterDoubleClick(0, {200, 200}, Painter(), nullptr);
    });
    // Showing the labels is decided by the question alone. The cancelled label dialog only means
    // that no label is added, which the empty list confirms.
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    EXPECT_TRUE(Labels().empty());
}

// With three cells the index runs from 0 to 2 and does not wrap: Up at 0 stays at 0, and the third
// Down stays at 2. The last Up shows that stepping still works after hitting the end.
TEST_F(GraphWndStaticCommandsTest, ShiftArrowsStepTheActiveCellAndStopAtTheEnds) {
    std::vector<int32_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(Velocity(QStringLiteral("C%1").arg(i), {1.0 + i, 2.0 + i}));
    MakeWindow(cells);
    struct Step {
        int key;
        int active;
    } const steps[] = {
        {Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.active);
        QTest::keyClick(Painter(), Qt::Key(s.key), Qt::ShiftModifier);
        Idle();
        EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), s.active);
        // The index and the provider's own active flag are separate states and have to move
        // together.
        EXPECT_TRUE(Provider(size_t(s.active))->IsActive());
    }
    // Without Shift the cursor keys do not change the cell.
    QTest::keyClick(Painter(), Qt::Key_Down);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
}

// Two of three cells fit on the page, so it must scroll. It moves only when the active cell would
// leave it: going down to cell 2 shifts the first shown cell to 1, going back to cell 1 leaves it
// there, and cell 0 brings it back to 0.
TEST_F(GraphWndStaticCommandsTest, PageKeysMoveTheStackedPageWithTheActiveCell) {
    // Set before the window is made, so that the window is built with two graphs on the page.
    g_UserGlobalSettings.StackedGraphCnt = 2;
    std::vector<int32_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(Velocity(QStringLiteral("C%1").arg(i), {1.0 + i, 2.0 + i}));
    MakeWindow(cells, [](GraphView* view) { view->ViewType = 3; });
    struct Step {
        Qt::Key key;
        int active;
        int first;
    } const steps[] = {
        {Qt::Key_PageDown, 1, 0}, {Qt::Key_PageDown, 2, 1}, {Qt::Key_PageUp, 1, 1}, {Qt::Key_PageUp, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.active << " " << s.first);
        QTest::keyClick(Painter(), s.key);
        Idle();
        EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), s.active);
        EXPECT_EQ(m_Window->buffer->GetFirstShown(), s.first);
        ASSERT_EQ(m_Window->providers.size(), 2u);
        // Providers exist only for the cells shown, so the cell index is reduced by the first
        // shown one: cell 2 with first cell 1 is provider 1.
        EXPECT_TRUE(Provider(size_t(s.active - s.first))->IsActive());
    }
}

// Three points lie at 0, 60 and 120 s. The cursor starts on the last one, so Right has nowhere to
// go and Left moves to 60 s.
TEST_F(GraphWndStaticCommandsTest, RightAndLeftStepTheCursorAlongThePoints) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a});
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    QTest::keyClick(Painter(), Qt::Key_Right);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    QTest::keyClick(Painter(), Qt::Key_Left);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(60));
    auto* value = dynamic_cast<CCurbarEditItemOD*>(Bar()->GetItems().at(1));
    ASSERT_NE(value, nullptr);
    // The point at 60 s holds the value 2, so the cursor bar must have followed the cursor.
    EXPECT_EQ(value->valueText, FormatValueText(2, 3));

    // With "AlignTime" the other windows of the page follow, with "Show History" the record list.
    g_UserGlobalSettings.AlignTime = 1;
    g_UserGlobalSettings.DisplayDataList = 1;
    // Clearing the log makes the count below cover this one key press and not the earlier ones.
    m_Log->Clear();
    QTest::keyClick(Painter(), Qt::Key_Left);
    Idle();
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(0));
    EXPECT_EQ(m_Log->Count("SetCursorValueInOthers"), 1u);
    EXPECT_DOUBLE_EQ(m_Host.selectedTime, At(0));
}

// Drives three dialogs one after the other in the same window. The unit chosen in the second is
// what the third is expected to receive, so their order matters.
TEST_F(GraphWndStaticCommandsTest, ZoomUnitAndExportDialogsWriteWhatTheyEdit) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {4, 5, 6});
    MakeWindow({a, b});
    // The zoom's value page: the active series' scale and, same unit, the other one.
    Driven({[](QWidget* modal) {
               QWidget* page = modal->findChild<QWidget*>(QStringLiteral("zoomPage0"));
               // A plain failure and a close are used in these steps because the command waits for
               // its dialog; returning with the dialog still open would leave the test hanging.
               if (!page) {
                   ADD_FAILURE() << "page missing";
                   modal->close();
                   return;
               }
               controlstest::TypeInto(page, IDC_ZOOM_FROM, QStringLiteral("1"));
               controlstest::TypeInto(page, IDC_ZOOM_TO, QStringLiteral("7"));
               controlstest::ClickButton(modal, IDC_ZOOM_OK);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_ZOOM, 0); });
    for (const CScale& scale : m_Window->valueScales) {
        EXPECT_EQ(scale.from, 1);
        EXPECT_EQ(scale.to, 7);
    }

    // The unit dialog: the chosen unit becomes "ViewUnit".
    k220::PhysicalUnit chosen{};
    Driven({[&](QWidget* modal) {
               auto* dialog = dynamic_cast<CChangeUnitDlg*>(modal);
               if (!dialog) {
                   ADD_FAILURE() << "dialog missing";
                   modal->close();
                   return;
               }
               auto* list = modal->findChild<QComboBox*>();
               if (!list) {
                   ADD_FAILURE() << "list missing";
                   modal->close();
                   return;
               }
               const auto& candidates = dialog->GetCandidates();
               // Another unit than the cells'.
               const auto it =
                   std::find_if(candidates.begin(), candidates.end(), [](const k220::PhysicalUnit& u) {
                       // Picking the unit already in use would let the checks pass without any
                       // change.
                       return !k220::UnitsEqual(u, k220::UnitMmPerS);
                   });
               if (it == candidates.end()) {
                   ADD_FAILURE() << "no other unit";
                   modal->close();
                   return;
               }
               // The list has one entry ahead of the candidates, so candidate 0 is row 1.
               list->setCurrentIndex(int(it - candidates.begin()) + 1);
               chosen = *it;
               controlstest::ClickButton(modal, 1459);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static::ID_Y_AXIS_UNIT, 0); });
    EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, chosen));
    // The unit must be both stored in the view and used by the window.
    EXPECT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), chosen));

    // The export dialog gets the active cell and its display unit.
    CDataCell* exported = nullptr;
    k220::PhysicalUnit unit{};
    // Takes the place of the real export dialog and just notes what it is given, so no further
    // window opens.
    SetExportDataDialogRunner([&](QWidget* parent, CDataCell* cell, const k220::PhysicalUnit& u) {
        EXPECT_EQ(parent, m_Window);
        exported = cell;
        unit = u;
    });
    Command(GraphWnd_Static::ID_EXPORT);
    // No step has changed the active cell, so it is still the first one.
    EXPECT_EQ(exported, m_Db->FindCell(a));
    EXPECT_TRUE(k220::UnitsEqual(unit, chosen));
}

// The Limits submenu ticks the state the graph is drawn in: bands (1) and lines (3) show the
// limits, so a graph never set takes the program's "Display Limits" (default 3, "Lines").
TEST_F(GraphWndStaticCommandsTest, TheLimitsSubmenuTicksTheStateInUse) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    struct Case {
        int stored;  // the graph's "LimitViewType"
        int setting; // the program's "LimitView"
        bool on;
    };
    // A stored 0 means never set and follows the setting: 3 and 1 give On, 2 gives Off. Any other
    // stored value wins over the setting, so a stored 2 stays Off although the setting is 3.
    const Case cases[] = {{0, 3, true}, {3, 3, true}, {2, 3, false},
                          {1, 3, true}, {0, 1, true}, {0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.setting);
        // Set before the window is made, so that each new window starts out with this setting.
        g_UserGlobalSettings.LimitView = c.setting;
        MakeWindow({a}, [&](GraphView* view) { view->LimitViewType = c.stored; });
        const std::vector<MenuEntry> menu = ContextMenu();
        const MenuEntry* limits = Find(menu, g_strCommon.Limits);
        ASSERT_NE(limits, nullptr);
        ASSERT_EQ(limits->sub.size(), 2u);
        EXPECT_EQ(limits->sub[0].id, GraphWnd_Static::ID_LIMITS_ON);
        EXPECT_EQ(limits->sub[0].checked, c.on);
        EXPECT_EQ(limits->sub[1].id, GraphWnd_Static::ID_LIMITS_OFF);
        // Exactly one of the two entries may be ticked.
        EXPECT_EQ(limits->sub[1].checked, !c.on);
        // Off chosen from the menu leaves the graph Off, ticked so.
        Command(GraphWnd_Static::ID_LIMITS_OFF);
        // The first menu was read before the command and would still show the old ticks.
        const std::vector<MenuEntry> again = ContextMenu();
        const MenuEntry* after = Find(again, g_strCommon.Limits);
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(after->sub[0].checked);
        EXPECT_TRUE(after->sub[1].checked);
        graphwnd_test::SaveArtefact(
            Grab(), QStringLiteral("graphs-static-limits-%1-%2.png").arg(c.stored).arg(c.setting));
        CloseWindow();
    }
}

// Checks that each command reaches both the stored view and the running window, by reading the
// view's key next to the window's mode or its painters.
TEST_F(GraphWndStaticCommandsTest, LimitAndViewCommandsStoreTheirKeys) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {4, 5, 6});
    MakeWindow({a, b});
    // On takes the form of the program's "Display Limits"; lines where that is Off.
    for (const auto& [setting, form] : {std::pair{1, 1}, {3, 3}, {2, 3}}) {
        g_UserGlobalSettings.LimitView = setting;
        // Switches the limits off first, so that On has a change to make in each round and cannot
        // pass on the form left by the round before.
        m_Window->SetLimitViewMode(2);
        Command(GraphWnd_Static::ID_LIMITS_ON);
        EXPECT_EQ(View()->LimitViewType, form) << setting;
        EXPECT_EQ(m_Window->GetLimitViewMode(), form) << setting;
    }
    m_Window->SetLimitViewMode(2);
    EXPECT_EQ(View()->LimitViewType, 2);
    Command(GraphWnd_Static::ID_VIEW_STACKED);
    EXPECT_EQ(View()->ViewType, 3);
    // The stacked view draws each of the two cells in a painter of its own; the amplitude view
    // puts them back into a single one.
    EXPECT_EQ(m_Window->painters.size(), 2u);
    Command(GraphWnd_Static::ID_VIEW_AMPLITUDE);
    EXPECT_EQ(View()->ViewType, 1);
    EXPECT_EQ(m_Window->painters.size(), 1u);
}

} // namespace
