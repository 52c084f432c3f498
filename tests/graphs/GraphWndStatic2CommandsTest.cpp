// The multi-cell trend window's context menu and commands, driven through the menu, the command
// ids and the real dialogs and message boxes; what is stored is checked after the file is
// reopened, the regression line in the picture.
#include "controls/GraphHost.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrSmallDlgs.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "tests/graphs/GraphWndStatic2Support.h"

#include <QComboBox>
#include <QMessageBox>

using namespace statwnd2_test;
using namespace platform::ui;
using controlstest::AnswerBox;
using controlstest::ModalSequence;
using modaltest::BoxSeen;

namespace {

// Drives the multi-cell trend window as a user would: it stores cells, makes the window, opens its
// context menu or sends a command, and answers the dialogs that appear. A modal dialog blocks the
// command that opened it, so its answers are handed over before the command runs. Results are read
// from the window, its painter, the global settings or, for stored values, the cell after the file
// is reopened. Rights queries and the export dialog runner are shared hooks that have to be reset
// after each test.
constexpr int GRAPH_WND_STATIC2_COMMANDS_IDC_PROMPT_EDIT = 1023;
constexpr int IDC_CHOICE = 1400;
constexpr int IDC_REFERENCE_VALUE = 1464;

// Closes the modal window without an answer.
void GraphWndStatic2CommandsCancel(QWidget* modal) {
    // The command sees this as a cancelled dialog, because no button was pressed.
    modal->close();
}

// Adds menu lookup helpers to the window fixture and clears the hooks that single tests install.
class GraphWndStatic2CommandsTest : public Static2WndTest {
protected:
    // The hooks go before the base TearDown. The export runner captures locals of its test by
    // reference, and these are gone by now, so it must not stay installed.
    void TearDown() override {
        graph_rights::SetQueries(nullptr, nullptr);
        SetExportDataDialogRunner({});
        Static2WndTest::TearDown();
    }
    const MenuEntry* Sub(const std::vector<MenuEntry>& menu, const QString& text) { return Find(menu, text); }
    // A null entry counts as not having the item, so a missing submenu and a missing item both
    // answer false. Where the difference matters, the submenu has to be asserted on its own.
    static bool Has(const MenuEntry* entry, const QString& text) {
        return entry && Find(entry->sub, text) != nullptr;
    }
};

TEST_F(GraphWndStatic2CommandsTest, WithoutTheDatabaseRightEveryMenuSaysSoAndOffersNoAdd) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    // Gives the cell limits before the window is made, so that the Limits submenu has something to
    // work on.
    trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(a), {{k220::UnitMmPerS, {2}, {1, 2}}});
    MakeWindow({a});
    const MenuEntry* limits = nullptr;
    std::vector<MenuEntry> menu = ContextMenu();
    limits = Sub(menu, g_strCommon.Limits);
    ASSERT_NE(limits, nullptr);
    // The full list with all rights is the baseline: it proves that Add and ChangeByMouse are
    // there before the right is taken away.
    EXPECT_EQ(Texts(limits->sub), (QStringList{g_strCommon.Off, g_strCommon.LimTpLines, g_strCommon.LimTpBars,
                                               "-", g_strCommon.ChangeByMouse, "-", g_strCommon.Add}));

    // Only the second query answers no, and it alone removes the two items and brings up the
    // warning.
    graph_rights::SetQueries([] { return true; }, [] { return false; });
    BoxSeen first, second;
    // Two answers are queued because each ContextMenu call below shows one box; both have to be
    // armed before the first call.
    ModalSequence boxes({AnswerBox(first), AnswerBox(second)});
    menu = ContextMenu();
    // The entry is looked up again because assigning to menu destroyed the entries that limits
    // pointed into.
    limits = Sub(menu, g_strCommon.Limits);
    EXPECT_FALSE(Has(limits, g_strCommon.Add));
    EXPECT_FALSE(Has(limits, g_strCommon.ChangeByMouse));
    // The menu itself is not needed here; the second call shows that the warning comes each time
    // and not just once.
    ContextMenu();
    for (const BoxSeen* box : {&first, &second}) {
        EXPECT_EQ(box->text, g_strCommon.msgNoPremision);
        EXPECT_EQ(box->caption, g_strCommon.Warning);
        EXPECT_EQ(box->icon, QMessageBox::Warning);
    }
}

TEST_F(GraphWndStatic2CommandsTest, MenuItemsFollowTheCellsAndTheServiceSwitch) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4});
    // "Export" only for exactly one listed cell; the deletions only in service mode.
    for (const bool service : {false, true}) {
        // Set before the window and its menu are made, so both are built under the same switch.
        g_UserGlobalSettings.DispHidnFnc = service ? 1 : 0;
        for (const std::vector<int32_t>& cells : {std::vector<int32_t>{a}, std::vector<int32_t>{a, b}}) {
            SCOPED_TRACE(cells.size());
            MakeWindow(cells);
            const std::vector<MenuEntry> menu = ContextMenu();
            // Has takes the null that Sub gives for a missing submenu, so these checks fail
            // cleanly instead of crashing.
            EXPECT_EQ(Has(Sub(menu, g_strCommon.ExportPrint), g_strCommon.Export), cells.size() == 1);
            EXPECT_EQ(Find(menu, g_strCommon.DltLrgThn) != nullptr, service);
            EXPECT_EQ(Find(menu, g_strCommon.DltLssThn) != nullptr, service);
            // Stepping through the cells only with several.
            EXPECT_EQ(Find(menu, g_strCommon.NextDC) != nullptr, cells.size() > 1);
            CloseWindow();
        }
    }
    // The export dialog gets the cell and the series' unit.
    MakeWindow({a});
    CDataCell* exported = nullptr;
    k220::PhysicalUnit unit{};
    // Stands in for the real export dialog and keeps what it was given. The captured locals must
    // outlive the command below, which calls it before returning.
    SetExportDataDialogRunner([&](QWidget*, CDataCell* cell, const k220::PhysicalUnit& u) {
        exported = cell;
        unit = u;
    });
    Command(GraphWnd_Static2::ID_EXPORT);
    EXPECT_EQ(exported, m_Db->FindCell(a));
    EXPECT_TRUE(k220::UnitsEqual(unit, k220::UnitMmPerS));
}

TEST_F(GraphWndStatic2CommandsTest, SetRowsTakesOneToTwentyAndIgnoresTheRest) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a});
    const QString title = FormatString(QStringLiteral("%s ? (1-10)"), g_strGlobalSettings.StackedMaxGrphCnt);
    struct Case {
        QString typed;
        int rows;
    };
    // The order matters: 15 is accepted first, and the three rejected inputs must then leave 15 in
    // place. 0 and 21 lie just outside the accepted range and x is no number. The closing 1 shows
    // that the lower end is taken and that the setting can still change after rejected input.
    for (const Case& c : {Case{"15", 15}, Case{"0", 15}, Case{"21", 15}, Case{"x", 15}, Case{"1", 1}}) {
        SCOPED_TRACE(c.typed.toStdString());
        QString seenTitle, proposed;
        Driven({[&](QWidget* modal) {
                   seenTitle = modal->windowTitle();
                   // Read before TypeInto overwrites it; the check below wants the dialog to open
                   // with a value already filled in.
                   proposed =
                       modaltest::Item<QLineEdit>(modal, GRAPH_WND_STATIC2_COMMANDS_IDC_PROMPT_EDIT)->text();
                   controlstest::TypeInto(modal, GRAPH_WND_STATIC2_COMMANDS_IDC_PROMPT_EDIT, c.typed);
                   controlstest::ClickButton(modal, IDOK);
               }},
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_SET_ROWS, 0); });
        EXPECT_EQ(seenTitle, title);
        EXPECT_EQ(g_UserGlobalSettings.StackedGraphCntOverride, c.rows);
        EXPECT_FALSE(proposed.isEmpty());
    }
}

TEST_F(GraphWndStatic2CommandsTest, TheRelationViewNeedsAChosenXCell) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {3, 5, 7});
    MakeWindow({a, b});
    // Cancelled: the view stays.
    Driven({GraphWndStatic2CommandsCancel},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_VIEW_RELATION, 0); });
    // Type 1 is the view the window started in, so a cancelled choice must not switch first and
    // ask afterwards.
    EXPECT_EQ(View()->ViewType, 1);

    QStringList options;
    QString title;
    Driven({[&](QWidget* modal) {
               title = modal->windowTitle();
               auto* box = modaltest::Item<QComboBox>(modal, IDC_CHOICE);
               for (int i = 0; i < box->count(); ++i)
                   options << box->itemText(i);
               // Picks B and not the entry at the top, so the check on the current cell can tell
               // the user's choice from a fallback to the first cell.
               box->setCurrentIndex(1);
               controlstest::ClickButton(modal, IDOK);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_VIEW_RELATION, 0); });
    const QString unit = k220::GetUnitDisplayText(k220::UnitMmPerS);
    // The user reads the cells' names, not their database ids.
    EXPECT_EQ(options, (QStringList{QStringLiteral("[%1] A").arg(unit), QStringLiteral("[%1] B").arg(unit)}));
    // Titled by its question, not the program's name.
    EXPECT_EQ(title, QStringLiteral("X-axis Unit"));
    // Type 4 is the relation view, the same value that the regression test sets directly.
    EXPECT_EQ(View()->ViewType, 4);
    EXPECT_EQ(m_Window->buffer->GetCurrentCell(), m_Db->FindCell(b));
}

TEST_F(GraphWndStatic2CommandsTest, TheRegressionNeedsExactlyOneCombinedSeries) {
    // The least-squares line of these pairs is y = 1.9 x + 1.4.
    const int32_t a = Velocity(QStringLiteral("A"), {1, 3, 5, 7});
    // With x 1, 3, 5, 7 (mean 4) and y 3, 8, 10, 15 (mean 9) the products of the deviations sum to
    // 38 and the squares of x to 20. That gives the slope 38 / 20 = 1.9 and the intercept 9 - 1.9
    // * 4 = 1.4.
    const int32_t b = Velocity(QStringLiteral("B"), {3, 8, 10, 15});
    const int32_t c = Velocity(QStringLiteral("C"), {2, 2, 3, 3});
    auto relation = [](GraphView* view) { view->ViewType = 4; };
    // The painter draws the line in its time-coloured style: circles from red to green.
    g_UserGlobalSettings.CmbiDrawType = 2;
    g_UserGlobalSettings.CmbiCircSize = 6;
    // Neither end of this gradient contains blue, so a blue pixel found later cannot come from the
    // circles.
    g_UserGlobalSettings.CmbiTimeGrad = {MakeColorRef(255, 0, 0), MakeColorRef(0, 160, 0)};

    MakeWindow({a, b, c}, relation);
    // One cell serves as the x axis, so three cells leave two combined series. With more than one
    // series the command has to leave the line unset.
    ASSERT_EQ(m_Window->relationProviders.size(), 2u);
    Command(GraphWnd_Static2::ID_REGRESSION);
    EXPECT_FALSE(m_Window->regressionLine.IsSet());
    CloseWindow();

    MakeWindow({a, b}, relation);
    ASSERT_EQ(m_Window->relationProviders.size(), 1u);
    EXPECT_TRUE(Find(ContextMenu(), g_strSmallDlgs.LinearRegression));
    // Taken before the command, as the counter-check: the same pixels must not show the line's
    // colour yet.
    const QImage before = Painter()->grab().toImage();
    Command(GraphWnd_Static2::ID_REGRESSION);
    const NTrendRegression& line = m_Window->regressionLine;
    ASSERT_TRUE(line.IsSet());
    EXPECT_NEAR(line.slope, 1.9, 1e-9);
    EXPECT_NEAR(line.intercept, 1.4, 1e-9);
    // The line spans the x values of cell A, from 1 to 7, so its end lies at 1.9 * 7 + 1.4 = 14.7.
    EXPECT_EQ(line.startX, 1);
    EXPECT_EQ(line.endX, 7);
    EXPECT_NEAR(line.endY, 1.9 * 7 + 1.4, 1e-9);
    // The menu text follows the state: the item that offered the regression now offers to hide it.
    EXPECT_TRUE(Find(ContextMenu(), g_strSmallDlgs.HideLinRegres));

    // The line in the signal colour at x = 2 and 6, where the series' own line runs 5 pixels off.
    const QImage window = Grab();
    graphwnd_test::SaveArtefact(window, QStringLiteral("graphs-multi-trend-regression.png"));
    CGraphNStatic* painter = Painter();
    ASSERT_NE(painter, nullptr);
    // Grabbed from the painter and not from the window, because the transforms give pixels in the
    // painter's own coordinates.
    const QImage picture = painter->grab().toImage();
    const ITransform* x = painter->GetXTransform();
    const ITransform* y = painter->GetActiveYTransform();
    ASSERT_TRUE(x && y);
    // At x = 2 the regression is at 5.2 and the series' line at 5.5; at x = 6 they are at 12.8 and
    // 12.5. The middle, x = 4, would not do, since both lines pass through 9 there.
    for (double at : {2.0, 6.0}) {
        const int px = int(std::lround(x->Transform(at)));
        const int py = int(std::lround(y->Transform(1.9 * at + 1.4)));
        auto lineAt = [&](const QImage& image) {
            // One pixel of tolerance up and down covers the rounding of the transformed position.
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = image.pixelColor(px, py + dy);
                if (c.blue() > 150 && c.red() < 80 && c.green() < 80)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(lineAt(picture)) << at;
        EXPECT_FALSE(lineAt(before)) << at;
    }
    // Off again.
    Command(GraphWnd_Static2::ID_REGRESSION);
    EXPECT_FALSE(m_Window->regressionLine.IsSet());
    // The painter holds a regression of its own, so it has to be cleared together with the
    // window's or the line would stay in the picture.
    EXPECT_FALSE(Painter()->m_Regression.IsSet());
}

TEST_F(GraphWndStatic2CommandsTest, DisplayUnitAndReferenceDialogsApply) {
    // An acceleration cell in g, shown in it.
    g_UserGlobalSettings.Acceleration = k220::UnitG;
    // The last argument stores the values in g, so the cell's unit and the unit shown can differ
    // later in the test.
    const int32_t a = AddVelocity(QStringLiteral("A"), Series({1, 2, 3}), nullptr, k220::UnitG)->GetId();
    MakeWindow({a}, [](GraphView* view) { view->ViewUnit = k220::UnitG; });
    ASSERT_NE(m_Window->GetActiveSeries(), nullptr);
    EXPECT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), k220::UnitG));
    // The unit dialog: m/s² becomes the display unit and is saved with the view.
    Driven({[&](QWidget* modal) {
               auto* dialog = dynamic_cast<CChangeUnitDlg*>(modal);
               auto* list = modal->findChild<QComboBox*>();
               if (!dialog || !list) {
                   // The handler closes the dialog itself on failure; leaving it open would keep
                   // the command, and with it the test, waiting.
                   ADD_FAILURE() << "unit dialog missing";
                   modal->close();
                   return;
               }
               const auto& candidates = dialog->GetCandidates();
               const auto it =
                   std::find_if(candidates.begin(), candidates.end(), [](const k220::PhysicalUnit& u) {
                       return k220::UnitsEqual(u, k220::UnitMPerS2);
                   });
               if (it == candidates.end()) {
                   ADD_FAILURE() << "no m/s²";
                   modal->close();
                   return;
               }
               // The list has one row ahead of the candidates, so the candidate at index 0 is row
               // 1.
               list->setCurrentIndex(int(it - candidates.begin()) + 1);
               controlstest::ClickButton(modal, 1459);
           }},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_Y_AXIS_UNIT, 0); });
    EXPECT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), k220::UnitMPerS2));
    EXPECT_TRUE(k220::UnitsEqual(View()->ViewUnit, k220::UnitMPerS2));

    // The reference is proposed from the last value and typed in m/s²; the cell keeps g (9.80665 m/s²).
    QString proposed;
    int result = 0;
    Driven({[&](QWidget* modal) {
               proposed = modaltest::Item<QLineEdit>(modal, IDC_REFERENCE_VALUE)->text();
               controlstest::TypeInto(modal, IDC_REFERENCE_VALUE, QStringLiteral("19.6133"));
               controlstest::ClickButton(modal, IDOK);
           }},
           [&] { result = m_Window->SetAsReference(); });
    EXPECT_EQ(result, 1);
    // The last value, 3 g, is about 29.42 m/s². The tolerance is wide because the proposal is
    // rounded text.
    EXPECT_NEAR(TextToDouble(proposed), 3 * 9.80665, 0.05);

    CloseWindow();
    // Reading from the reopened file shows that the reference was stored and not just kept in
    // memory.
    Reopen();
    std::vector<MeasValue> reference;
    ASSERT_TRUE(m_Db->FindCell(a)->LoadRefValues(reference));
    ASSERT_EQ(reference.size(), 1u);
    double main = 0;
    ASSERT_TRUE(GetMeasValueComponent(reference[0], 0, main));
    // The typed 19.6133 m/s² is divided by 9.80665 on the way in, so the cell keeps 2 in its own
    // unit.
    EXPECT_NEAR(main, 2, 1e-6);
}

TEST_F(GraphWndStatic2CommandsTest, ALabelIsEditedAndDeletedFromItsMenu) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a});
    ASSERT_NE(SeriesAt(0), nullptr);
    ASSERT_TRUE(SeriesAt(0)->AddLabel(QStringLiteral("first"), At(60), 2, 1, At(60), 2));
    Idle();
    std::vector<CMovableLabel*>* labels = LabelsOf(0);
    ASSERT_TRUE(labels && labels->size() == 1u);
    CMovableLabel* label = labels->front();
    // A right click on the label offers only its two commands.
    EXPECT_EQ(Texts(ContextMenu(label)), (QStringList{g_strCommon.Edit, g_strCommon.Delete}));

    // Sets the state that a right click on the label would leave behind, the active painter and
    // the item under the menu, because the command message carries only an id. It is set anew
    // before each command.
    auto onLabel = [&](uint32_t id) {
        m_Window->activePainter = Painter();
        m_Window->menuItem.Set(m_Window->activePainter, label);
        m_Window->SendMessage(WM_COMMAND, id, 0);
    };
    Driven({LabelDialog(nullptr, QStringLiteral("second"))},
           [&] { onLabel(GraphWnd_Static2::ID_EDIT_LABEL); });
    EXPECT_EQ(label->m_Text, QStringLiteral("second"));
    BoxSeen sure;
    // Deletion waits for this confirmation. Once it is given, the label pointer must not be used
    // again, so the check below asks for the list anew.
    Driven({AnswerBox(sure, QMessageBox::Ok)}, [&] { onLabel(GraphWnd_Static2::ID_DELETE_LABEL); });
    EXPECT_EQ(sure.text, g_strCommon.msgReallyDelete);
    EXPECT_TRUE(LabelsOf(0)->empty());

    // Gone from the cell too.
    CloseWindow();
    MakeWindow({a});
    // The list has to exist and be empty; a null here would mean that the series was not shown at
    // all.
    ASSERT_NE(LabelsOf(0), nullptr);
    EXPECT_TRUE(LabelsOf(0)->empty());
}

} // namespace
