// The order-analysis window's context menu, commands, labels and exports on a test page over
// order cells of a real file: the menus by view and by what was clicked, the commands' effects,
// the machine-label toggle, user and speed labels, and the two exports of one order checked in
// the written file and in the new cell after reopening.
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphPolar.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/ModalDriver.h"
#include "support/NoFileOpener.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"
#include "tests/graphs/GraphWndOrdATestSupport.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <cfloat>

using namespace ordawnd_test;

namespace {

// Gives null when the menu has no such entry, so tests use it both to show that an item is absent
// and to guard the pointer before its sub menu is read. The result points into the menu passed in;
// a caller that fills the vector anew looks the entry up again.
const MenuEntry* Sub(const std::vector<MenuEntry>& menu, const QString& text) {
    return Find(menu, text);
}

// Answers the save dialog with the name in the folder and keeps the proposed name.
void AnswerSave(const QString& folder, const QString& name, QString* proposed) {
    // Arms the answer before the dialog opens, so this is called ahead of the export. The lambda
    // runs after this function has returned, hence the capture by value; the string behind
    // proposed must live until the dialog is closed.
    modaltest::WhenModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        // The line edit is found by the object name it has inside Qt's own file dialog. Its text
        // is read before setText below replaces it, otherwise proposed would hold the test's name.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (proposed)
            *proposed = edit->text();
        // The folder comes before the name, so that accept() resolves the bare name in that
        // folder.
        dialog->setDirectory(folder);
        edit->setText(name);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual and still runs the file dialog's own accept, which checks the name and takes it
        // over.
        static_cast<QDialog*>(dialog)->accept();
    });
}

} // namespace

// One row a view: the phase type item belongs to views 2 and 10, the two exports of an order to
// views 3 and 10. View 7 over two cells has neither, and its first detection item is greyed.
TEST_F(OrdAWndTest, MenuItemsByViewType) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    const int32_t b = AddRunCell(QStringLiteral("b"), 3);
    const auto& s = g_strCommon;
    struct Case {
        int view;
        std::vector<int32_t> cells;
        bool phaseType, exports, detectEnabled;
    } cases[] = {{1, {a}, false, false, true},
                 {2, {a}, true, false, true},
                 {3, {a}, false, true, true},
                 {10, {a}, true, true, true},
                 {7, {a, b}, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        RecordingOrdAWnd* w = MakeWindow(c.cells, c.view);
        // A view without an amplitude painter is asked for its menu on the orbit painter. The cast
        // gives both branches of the conditional the common type IGraph*.
        IGraph* painter = w->amplitudePainter ? static_cast<IGraph*>(w->amplitudePainter) : w->orbitPainter;
        const std::vector<MenuEntry> menu = ContextMenu(painter);
        EXPECT_EQ(Sub(menu, s.PhaseType) != nullptr, c.phaseType);
        // The output entry itself is expected in all five cases; the view decides just whether the
        // two exports are among its sub items.
        const MenuEntry* output = Sub(menu, s.ExportPrint);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(Find(output->sub, s.Export) != nullptr, c.exports);
        EXPECT_EQ(Find(output->sub, s.ExportToAP) != nullptr, c.exports);
        const MenuEntry* detect = Sub(menu, s.YAxisDetect);
        ASSERT_NE(detect, nullptr);
        // The size is asserted before the index below reads the first entry; an EXPECT would go on
        // into an empty vector.
        ASSERT_EQ(detect->sub.size(), 3u);
        EXPECT_EQ(detect->sub[0].enabled, c.detectEnabled);
        const MenuEntry* type = Sub(menu, s.GraphType);
        ASSERT_NE(type, nullptr);
        ASSERT_FALSE(type->sub.empty());
        CloseWindows();
    }
}

TEST_F(OrdAWndTest, LabelsMenuAndTheLabelOverlayMenus) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    // User labels are switched on in the stored view through the callback, so the "Display User"
    // part of the menu is tested with labels shown, not hidden.
    RecordingOrdAWnd* w = MakeWindow({a}, 1, [](GraphView* v) { v->DisplayUserLabel = 1; });
    const auto& l = g_strLabel;
    std::vector<MenuEntry> menu = ContextMenu(w->amplitudePainter);
    const MenuEntry* labels = Sub(menu, g_strCommon.Labels);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(Texts(labels->sub), (QStringList{l.AddLabel, l.DeleteAllLbl, "-", l.DisplayUser, "-",
                                               l.DisplayGeneral, l.DisplayGear, l.DisplayBlade}));
    // "Add Label" waits for the cursor; with it on "Add to Cursor" comes in.
    EXPECT_FALSE(labels->sub[0].enabled);
    // A fetched menu is a snapshot. After the cursor command it is fetched again, and labels is
    // looked up again because the old pointer went into the replaced vector.
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    menu = ContextMenu(w->amplitudePainter);
    labels = Sub(menu, g_strCommon.Labels);
    ASSERT_NE(labels, nullptr);
    // The new item takes index 1, directly after "Add Label", and pushes "Delete All" down by one.
    EXPECT_EQ(labels->sub[1].text, l.AddLabelToCur);
    EXPECT_TRUE(labels->sub[0].enabled);
    // A user label gives Edit and Delete, another label "Save as User".
    CMovableLabel user;
    // The label is a plain local that the window doesn't own; it is handed to the menu as the
    // thing that was clicked, and its type alone picks the items.
    user.m_LabelType = CMovableLabel::kUserLabel;
    EXPECT_EQ(Texts(ContextMenu(w->amplitudePainter, &user)),
              (QStringList{g_strCommon.Edit, g_strCommon.Delete}));
    CMovableLabel machine;
    machine.m_LabelType = 4;
    EXPECT_EQ(Texts(ContextMenu(w->amplitudePainter, &machine)), QStringList{l.SaveAsUser});
    // Without data only Close and Position.
    CloseWindows();
    // A cell with zero records still makes a window and a painter to ask for the menu, but the
    // window has nothing to show.
    const int32_t empty = AddRunCell(QStringLiteral("empty"), 0);
    w = MakeWindow({empty});
    EXPECT_EQ(Texts(ContextMenu(w->amplitudePainter)),
              (QStringList{g_strCommon.Close, g_strPageItems.Position}));
}

// The rows run in order on one window, so the state one command leaves is where the next one
// starts. The gear label command stands twice for that reason: the first run sets DisplayLabel to
// 4, the second takes it back to 0. Moving or removing one of the two rows changes what the other
// has to expect.
TEST_F(OrdAWndTest, CommandsAndTheirEffects) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    // The window starts in view 2, so that the last row's switch to view 1 is a real change.
    RecordingOrdAWnd* w = MakeWindow({a}, 2);
    struct Case {
        uint32_t id;
        std::function<bool()> check;
        int level;
    } cases[] = {
        {GraphWnd_OrdA::ID_DETECT_PP, [&] { return View()->ViewDetectTp == 3; }, 2},
        {GraphWnd_OrdA::ID_DETECT_RMS, [&] { return View()->ViewDetectTp == 1; }, 2},
        {GraphWnd_OrdA::ID_ORDER_DESCENDING, [&] { return View()->OrderType == 2; }, 2},
        {GraphWnd_OrdA::ID_SORT_SPEED, [&] { return View()->WaterfallAxeZ == 3; }, 2},
        {GraphWnd_OrdA::ID_SORT_ORDER, [&] { return View()->WaterfallAxeZ == 2; }, 2},
        {GraphWnd_OrdA::ID_SORT_TIME, [&] { return View()->WaterfallAxeZ == 1; }, 2},
        {GraphWnd_OrdA::ID_SCALE_FIXED, [&] { return View()->ScaleType == 2; }, 0},
        {GraphWnd_OrdA::ID_SCALE_AUTO, [&] { return View()->ScaleType == 1; }, 0},
        {GraphWnd_OrdA::ID_PHASE_180, [&] { return View()->PhaseType == 2; }, 2},
        {GraphWnd_OrdA::ID_LABEL_TOGGLE_DISPLAY, [&] { return View()->DisplayUserLabel == 1; }, 2},
        {GraphWnd_OrdA::ID_LABEL_GEAR, [&] { return View()->DisplayLabel == 4; }, 2},
        {GraphWnd_OrdA::ID_LABEL_GEAR, [&] { return View()->DisplayLabel == 0; }, 2},
        {GraphWnd_OrdA::ID_LABEL_VANES, [&] { return View()->DisplayLabel == 5; }, 2},
        {GraphWnd_OrdA::ID_LABEL_GENERAL, [&] { return View()->DisplayLabel == 3; }, 2},
        {GraphWnd_OrdA::ID_CURSOR_SINGLE, [&] { return w->xCursor.GetMode() == 1; }, 4},
        {GraphWnd_OrdA::ID_CURSOR_NONE, [&] { return w->xCursor.GetMode() == 0; }, 4},
        {GraphWnd_OrdA::ID_VIEW_AMPLITUDE, [&] { return w->GetView() == 1; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Empties the levels recorded so far, so that Asked below is answered by this command and
        // not by an earlier row that asked for the same level.
        w->TakeLevels();
        Command(c.id);
        EXPECT_TRUE(c.check());
        // Level 0 marks a row that makes no claim about the update level, as the two scale type
        // commands do.
        if (c.level) {
            EXPECT_TRUE(w->Asked(c.level));
        }
    }
}

// Auto scale acts on the painter whose context menu was opened last. The phase scale is fitted
// first while the amplitude scale must keep its set range, then the menu moves to the amplitude
// painter and the same command fits that one.
TEST_F(OrdAWndTest, AutoScaleOfTheActivePainter) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 2);
    // Both scales get ranges that a fit to the data would not give. A maximum still at 100 or 1000
    // therefore means untouched, and another value means fitted.
    w->amplitudeScale.SetRange(0, 100);
    w->phaseScale.SetRange(0, 1000);
    // The returned menu is not needed; the call is here for its effect of making the phase painter
    // the active one.
    ContextMenu(w->phasePainter);
    Command(GraphWnd_OrdA::ID_AUTO_SCALE);
    EXPECT_DOUBLE_EQ(w->amplitudeScale.GetMax(), 100.0);
    EXPECT_NE(w->phaseScale.GetMax(), 1000.0);
    EXPECT_TRUE(w->Asked(3));
    ContextMenu(w->amplitudePainter);
    Command(GraphWnd_OrdA::ID_AUTO_SCALE);
    EXPECT_NE(w->amplitudeScale.GetMax(), 100.0);
}

// The view starts with user labels hidden. Cancel must leave DisplayUserLabel at 0; OK sets it to
// 1 and goes straight on to the label's text dialog, with no second double click.
TEST_F(OrdAWndTest, DoubleClickWithHiddenLabelsAsksFirst) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a});
    modaltest::BoxSeen seen;
    {
        // The sequence must be in place before the double click opens the box. The inner scope
        // ends it before the next sequence is set up.
        controlstest::ModalSequence sequence({controlstest::AnswerBox(seen, QMessageBox::Cancel)});
        w->OnPainterDoubleClick(0, {200, 200}, w->amplitudePainter, nullptr);
        Idle();
    }
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, g_strLabel.Msg_AddUSerLabelQ);
    EXPECT_EQ(seen.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    // OK: shown, and the label of the nearest point is added with the dialog's text.
    QString proposed;
    modaltest::BoxSeen again;
    {
        // Two dialogs come one after the other: first the question, then the label dialog, which
        // records the proposed text and answers "peak".
        controlstest::ModalSequence sequence({controlstest::AnswerBox(again, QMessageBox::Ok),
                                              statwnd_test::LabelDialog(&proposed, QStringLiteral("peak"))});
        // The click lands two pixels right of the position for order 2, so the label has to snap
        // to the nearest point: its m_LinkX is expected to be exactly 2.0, not the order under the
        // mouse.
        const QPoint at = PixelOf(*w->amplitudePainter, 2.0, 1.0);
        w->OnPainterDoubleClick(0, {at.x() + 2, at.y()}, w->amplitudePainter, nullptr);
        Idle();
    }
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    // The proposed text begins with the order of the point that was found, followed by a blank.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("2 ")));
    std::vector<IMovable*> labels;
    w->GetLineLabels(w->amplitudeLine, labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(static_cast<CMovableLabel*>(labels[0])->m_Text, QStringLiteral("peak"));
    EXPECT_DOUBLE_EQ(static_cast<CMovableLabel*>(labels[0])->m_LinkX, 2.0);
}

// The three records have speeds 20, 21 and DBL_MAX. The last one stands for a record without a
// speed, whose label must say so and not print the huge number.
TEST_F(OrdAWndTest, PolarDoubleClickAddsAndRemovesTheSpeedLabel) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("a"));
    for (int r = 0; r < 3; ++r)
        StoreOrder(cell, At(60.0 * r), Points(r), r == 2 ? DBL_MAX : 20.0 + r);
    const int32_t id = cell->GetId();
    RecordingOrdAWnd* w = MakeWindow({id}, 8);
    ASSERT_NE(w->polarPainter, nullptr);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(w->polarProvider->GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 3u);
    // The same point is clicked in both passes: the first adds its speed label, the second takes
    // it away again, so the list goes from 0 to 1 and back to 0.
    for (int pass = 0; pass < 2; ++pass) {
        const QPoint at = PixelOf(*w->polarPainter, points[0].z, points[0].y);
        w->OnPainterDoubleClick(0, {at.x(), at.y()}, w->polarPainter, nullptr);
        Idle();
        ASSERT_EQ(w->speedLabels.size(), pass == 0 ? 1u : 0u);
        if (pass == 0) {
            EXPECT_EQ(w->speedLabels[0]->m_Text, QStringLiteral("20 Hz"));
        }
    }
    // Point 2 comes from record 2, the one stored with DBL_MAX. The count of 1 below relies on the
    // first point's label having been removed by the second pass.
    const NTrendPoint& last = points[2];
    const QPoint at = PixelOf(*w->polarPainter, last.z, last.y);
    w->OnPainterDoubleClick(0, {at.x(), at.y()}, w->polarPainter, nullptr);
    Idle();
    ASSERT_EQ(w->speedLabels.size(), 1u);
    EXPECT_EQ(w->speedLabels[0]->m_Text, g_strCommon.NoSpeed);
    SaveArtefact(Grab(), QStringLiteral("graphs-order-speed-label.png"));
}

// Blank and hyphen both become underscores, so "Pump 1-A" turns into "Pump_1_A", and the order
// follows in brackets: 2.0 without decimals, as "[2]".
TEST_F(OrdAWndTest, ProposedCsvNames) {
    EXPECT_EQ(GraphWnd_OrdA::ProposeOrderFileName(QStringLiteral("Pump 1-A"), 2.0),
              QStringLiteral("Pump_1_A_ORD[2]"));
    // The decimal sign of 0.5 depends on the locale, so the expected name is built with the same
    // formatter instead of a fixed "0.5".
    EXPECT_EQ(GraphWnd_OrdA::ProposeOrderFileName(QStringLiteral("Pump 1-A"), 0.5),
              QStringLiteral("Pump_1_A_ORD[") + FormatNumberLocale(0.5, 1, true, false) +
                  QStringLiteral("]"));
}

// Without a cursor the export takes the first order, 0.5; with the cursor at 2.0 it takes order 2.
// The written file must match, byte for byte, what the cell exports for that order.
TEST_F(OrdAWndTest, CsvExportOfTheCursorOrderOrTheFirstOne) {
    const int32_t a = AddRunCell(QStringLiteral("Pump 1-A"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 3);
    testsupport::TempFolder dir;
    // The pass without the cursor has to come first: both passes share one window, and nothing
    // switches the cursor off again.
    for (bool cursor : {false, true}) {
        SCOPED_TRACE(cursor);
        if (cursor) {
            Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
            w->xCursor.SetPosition(2.0, false);
        }
        QString proposed;
        const QString name = cursor ? QStringLiteral("two") : QStringLiteral("first");
        AnswerSave(dir.path(), name, &proposed);
        // A new recorder for each pass keeps the first pass's launch out of the calls checked at
        // the end.
        testsupport::RecordingShellLauncher shell;
        ASSERT_TRUE(w->ExportOrderCsv());
        const double order = cursor ? 2.0 : 0.5;
        EXPECT_EQ(proposed, GraphWnd_OrdA::ProposeOrderFileName(QStringLiteral("Pump 1-A"), order));
        // The cell's own export of that order, one row a record.
        const QString path = dir.file(name + QStringLiteral(".csv"));
        // The reference gets its own name next to the export, so that writing it can't replace the
        // file under test.
        const QString reference = dir.file(name + QStringLiteral("-ref.csv"));
        auto* cell = dynamic_cast<CDataCellOrder*>(m_Db->FindCell(a));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->ExportOrderCsv(reference, float(order)));
        QFile written(path), expected(reference);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        // readAll moves to the end of the file, so the bytes are kept for both the comparison and
        // the row count.
        const QByteArray bytes = written.readAll();
        EXPECT_EQ(bytes, expected.readAll());
        EXPECT_GE(bytes.count('\n'), 3);
        // back() on an empty list is undefined, hence the ASSERT before it.
        ASSERT_FALSE(shell.calls.empty());
        EXPECT_TRUE(shell.calls.back().arguments.join(' ').contains(name + QStringLiteral(".csv")));
    }
}

// The export menu's command on a computer where no program opens the file: it tells where it is.
TEST_F(OrdAWndTest, TheCsvExportThatNothingOpensTellsWhereTheFileIs) {
    const int32_t a = AddRunCell(QStringLiteral("Pump 1-A"), 3);
    MakeWindow({a}, 3);
    testsupport::TempFolder dir;
    testsupport::NoFileOpener noOpener;
    QString told;
    // Two modal windows are expected in this order: the save dialog, then the box that names the
    // file. A failed ASSERT in the first step leaves that lambda and not the test, so steps.done
    // is checked afterwards.
    modaltest::ModalSteps steps(
        {[&](QWidget* modal) {
             auto* dialog = qobject_cast<QFileDialog*>(modal);
             ASSERT_NE(dialog, nullptr);
             dialog->setDirectory(dir.path());
             dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("first"));
             static_cast<QDialog*>(dialog)->accept();
         },
         testsupport::NoFileOpener::ReadBox(told)});
    Command(GraphWnd_OrdA::ID_EXPORT_CSV);
    const QString path = dir.file(QStringLiteral("first.csv"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(steps.done, 2u);
    EXPECT_TRUE(testsupport::NoFileOpener::TellsWhere(told, path)) << told.toStdString();
}

// Runs the export twice on one window: cancelled, it returns 0 and adds no child; confirmed, it
// returns 1. The new cell is then read from the reopened database, which shows that it reached the
// file and not just the tree in memory.
TEST_F(OrdAWndTest, ApsExportMakesACellReadBackAfterReopening) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 3);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    w->xCursor.SetPosition(2.0, false);
    // The id is kept, not the pointer, because the tree is loaded again by Reopen and parent has
    // to be looked up anew.
    const int32_t point = m_Point->GetId();
    I_TreeItem* parent = m_Db->FindTreeItem(point);
    const uint64_t before = parent->GetChildCount();
    // Cancel makes nothing and ends the command.
    modaltest::WhenModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_EQ(w->ExportOrderToApsCell(), 0);
    EXPECT_EQ(parent->GetChildCount(), before);
    QString proposed;
    // Capturing by reference works here because the dialog runs inside ExportOrderToApsCell below,
    // while proposed is still in scope.
    modaltest::WhenModal([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        proposed = edit->text();
        edit->setText(QStringLiteral("order two"));
        controlstest::ClickButton(modal, platform::ui::IDOK);
    });
    EXPECT_EQ(w->ExportOrderToApsCell(), 1);
    EXPECT_EQ(proposed, QStringLiteral("aps_ord_2"));
    EXPECT_EQ(m_Log->Count("AddCellsToMatchingRoutes"), 1u);
    EXPECT_GE(m_Log->Count("InvalidateTree"), 1u);
    // Windows over the old database are closed before it is reopened, so that none of them keeps
    // using its cells.
    CloseWindows();
    Reopen();
    parent = m_Db->FindTreeItem(point);
    CDataCellAPS* aps = nullptr;
    // Searches by type and name, since the source cell "a" hangs under the same point as the new
    // one.
    for (uint64_t i = 0; i < parent->GetChildCount(); ++i)
        if (auto* c = dynamic_cast<CDataCellAPS*>(parent->GetChild(i));
            c && c->GetName() == QStringLiteral("order two"))
            aps = c;
    ASSERT_NE(aps, nullptr);
    EXPECT_EQ(aps->GetToRoute(), 2);
    EXPECT_TRUE(k220::UnitsEqual(aps->GetUnit(), k220::UnitMmPerS));
    std::vector<MeasValue> values;
    ASSERT_TRUE(aps->GetStaticValues(values, 0));
    ASSERT_EQ(values.size(), 3u);
    // Value r must be the amplitude and phase that record r has at order 2, so this checks the
    // sequence of the records as well as the numbers.
    for (size_t r = 0; r < values.size(); ++r) {
        EXPECT_NEAR(values[r].value1, Amplitude(2.0, int(r)), 1e-4) << r;
        EXPECT_NEAR(values[r].value2, Phase(2.0, int(r)), 1e-4) << r;
    }
}

// A file that refuses the values: the export says it failed, and its cell stays in the tree,
// empty.
TEST_F(OrdAWndTest, ApsExportWhoseValuesAreRefusedIsToldAsFailed) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 3);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    w->xCursor.SetPosition(2.0, false);
    const int32_t point = m_Point->GetId();
    // The refusal starts after the source records are stored and the window is built, so that it
    // meets the export's values. It is lifted again before the file is reopened.
    ASSERT_TRUE(RefuseStoredValues());
    // The proposed name is accepted unchanged, which is why the cell is looked for as "aps_ord_2"
    // at the end.
    modaltest::WhenModal([](QWidget* modal) { controlstest::ClickButton(modal, platform::ui::IDOK); });
    // The result is 0, as after a cancel, but here the cell has already been made: the routes and
    // the tree are told about it all the same.
    EXPECT_EQ(w->ExportOrderToApsCell(), 0);
    EXPECT_EQ(m_Log->Count("AddCellsToMatchingRoutes"), 1u);
    EXPECT_GE(m_Log->Count("InvalidateTree"), 1u);
    CloseWindows();
    AllowStoredValues();
    Reopen();
    EXPECT_EQ(EmptyCellsUnder<CDataCellAPS>(m_Db->FindTreeItem(point)),
              std::vector<std::string>{"aps_ord_2"});
}

// The values are stored but the new cell's row is refused when it is written again after them
// (the store's own write of its has-data flag goes in): the export says it failed as a refused
// store does, the database has said why, and the cell keeps its values in the file.
TEST_F(OrdAWndTest, ApsExportWhoseRowIsRefusedAfterTheValuesIsToldAsFailed) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    RecordingOrdAWnd* w = MakeWindow({a}, 3);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    w->xCursor.SetPosition(2.0, false);
    const int32_t point = m_Point->GetId();
    // The trigger looks at the row as it was before the update. The write that sets bit 1 of
    // DbFlags still finds it clear in OLD and passes; the next write that includes Name finds (1 &
    // 1) = 1 and is aborted with the text "refused". The name in the condition must equal the
    // proposed one, or the trigger never fires.
    graphtest::SqliteTool(m_Path,
                          QStringLiteral("CREATE TRIGGER refuse_rewrite BEFORE UPDATE OF Name ON Tbl_Cell "
                                         "WHEN NEW.Name = 'aps_ord_2' AND (OLD.DbFlags & 1) = 1 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Emptied so that a "refused" found below was reported during this export.
    m_Sink.texts.clear();
    modaltest::WhenModal([](QWidget* modal) { controlstest::ClickButton(modal, platform::ui::IDOK); });
    EXPECT_EQ(w->ExportOrderToApsCell(), 0);
    EXPECT_TRUE(m_Sink.texts.join(QLatin1Char('\n')).contains(QStringLiteral("refused")))
        << m_Sink.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_Log->Count("AddCellsToMatchingRoutes"), 1u);
    CloseWindows();
    Reopen();
    I_TreeItem* parent = m_Db->FindTreeItem(point);
    CDataCellAPS* aps = nullptr;
    for (uint64_t i = 0; i < parent->GetChildCount(); ++i)
        if (auto* c = dynamic_cast<CDataCellAPS*>(parent->GetChild(i));
            c && c->GetName() == QStringLiteral("aps_ord_2"))
            aps = c;
    ASSERT_NE(aps, nullptr);
    std::vector<MeasValue> values;
    ASSERT_TRUE(aps->GetStaticValues(values, 0));
    // All three values are there although the export returned 0: the abort undoes the refused
    // update, not the values stored before it.
    EXPECT_EQ(values.size(), 3u);
}

// An order without values is not counted as a failure: the export returns 1 after the message,
// unlike the 0 it gives for a cancel or a refused write.
TEST_F(OrdAWndTest, ApsExportOfAnOrderWithoutValuesSaysNoData) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 2);
    RecordingOrdAWnd* w = MakeWindow({a}, 3);
    Command(GraphWnd_OrdA::ID_CURSOR_SINGLE);
    // The cursor is set to an order for which the cell's records have no values.
    w->xCursor.SetPosition(7.0, false);
    modaltest::BoxSeen seen;
    controlstest::ModalSequence sequence({controlstest::AnswerBox(seen)});
    EXPECT_EQ(w->ExportOrderToApsCell(), 1);
    Idle();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, g_strCommon.NoData);
    EXPECT_EQ(seen.caption, g_strCommon.Info);
}

// The zoom dialog's pages follow from the view's scales, and the lists are compared in order, so a
// page that moves fails the test just as a missing one does.
TEST_F(OrdAWndTest, ZoomPagesByViewType) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    struct Case {
        int view;
        QStringList pages;
    } cases[] = {
        {1, {QStringLiteral("Amplitude"), g_strCommon.XShort}},
        {2, {QStringLiteral("Amplitude"), g_strCommon.Phase, g_strCommon.XShort}},
        {3,
         {QStringLiteral("Amplitude"), g_strCommon.XShort, g_strCommon.TrendAmplitude,
          g_strCommon.TrendTimeInt}},
        {8, {g_strCommon.XYShort}},
        {9, {QStringLiteral("Amplitude"), g_strCommon.XShort, g_strCommon.XYShort, g_strCommon.TimeInt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        RecordingOrdAWnd* w = MakeWindow({a}, c.view);
        QStringList titles;
        // The titles are collected while the dialog is open, because its pages can't be asked once
        // it is gone. findChildren goes through the whole widget tree, and the cast to IZoomScale
        // picks out the pages.
        modaltest::WhenModal([&](QWidget* modal) {
            for (QWidget* page : modal->findChildren<QWidget*>())
                if (auto* zoom = dynamic_cast<IZoomScale*>(page))
                    titles << zoom->GetTitle();
            modal->close();
        });
        w->ShowZoomDialog();
        Idle();
        EXPECT_EQ(titles, c.pages);
        CloseWindows();
    }
}

// Sort By checks the key the records are sorted by: time where the view names none, then the
// key chosen.
TEST_F(OrdAWndTest, SortByChecksTheKeyInUse) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    MakeWindow({a}, 10, [](GraphView* v) { v->WaterfallAxeZ = 0; });
    // Fetches a new menu at each call, so the check marks are those after the last command. A
    // missing sort entry gives an empty list, which fails the comparison instead of reading
    // through null.
    const auto checkedSort = [&] {
        const std::vector<MenuEntry> menu = ContextMenu(m_Window->amplitudePainter);
        const MenuEntry* sort = Sub(menu, g_strCommon.SortBy);
        QStringList checked;
        if (sort)
            for (const MenuEntry& e : sort->sub)
                if (e.checked)
                    checked << e.text;
        return checked;
    };
    // Comparing the whole list also shows that no second key is checked beside the one in use.
    EXPECT_EQ(checkedSort(), QStringList{g_strUnits.Time});
    Command(GraphWnd_OrdA::ID_SORT_SPEED);
    EXPECT_EQ(checkedSort(), QStringList{g_strUnits.Speed});
}

// Order Type checks the direction the records are sorted in: the program's where the view names
// none (descending at its default), then the one chosen.
TEST_F(OrdAWndTest, OrderTypeChecksTheDirectionInUse) {
    const int32_t a = AddRunCell(QStringLiteral("a"), 3);
    // The program-wide setting is saved here and put back in the last line, so that other tests
    // don't inherit the changed value. The checks between are EXPECTs, which carry on after a
    // failure and so let the last line run.
    const int32_t kept = g_UserGlobalSettings.OrderType;
    g_UserGlobalSettings.OrderType = 2;
    // An OrderType of 0 in the view names no direction, so the global value 2 set above decides:
    // descending.
    MakeWindow({a}, 10, [](GraphView* v) { v->OrderType = 0; });
    const auto checkedOrder = [&] {
        const std::vector<MenuEntry> menu = ContextMenu(m_Window->amplitudePainter);
        const MenuEntry* order = Sub(menu, g_strCommon.OrderType);
        std::vector<uint32_t> checked;
        if (order)
            for (const MenuEntry& e : order->sub)
                if (e.checked)
                    checked.push_back(e.id);
        return checked;
    };
    EXPECT_EQ(checkedOrder(), std::vector<uint32_t>{GraphWnd_OrdA::ID_ORDER_DESCENDING});
    // The choice made in the menu now stands in the view and wins over the global setting, which
    // is still 2.
    Command(GraphWnd_OrdA::ID_ORDER_ASCENDING);
    EXPECT_EQ(checkedOrder(), std::vector<uint32_t>{GraphWnd_OrdA::ID_ORDER_ASCENDING});
    g_UserGlobalSettings.OrderType = kept;
}
