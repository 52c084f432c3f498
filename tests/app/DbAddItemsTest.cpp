// The window's new tree items on the plant file: the machine generation with its progress and a
// store that fails half way, the bump-test point with its three spectra, and "Add" refused or
// cancelled; every result read back from the file.
#include "DbItemsTestSupport.h"
#include "ModalDriver.h"
#include "TreeCopyTestSupport.h"
#include "TreeTestSupport.h"
#include "app/tree/DBTree.h"
#include "core/I_InfoWnd.h"
#include "core/texts/StrCommon.h"
#include "database/Progress.h"
#include "dialogs/CellParamsRowsSupport.h"
#include "dialogs/cell/BumpTestDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"

#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <thread>

namespace {

using itemstest::ChildNamed;
using treetest::TreePlant;

// A progress window that keeps the percentages it is shown.
class ValueRecorder : public I_InfoWnd {
public:
    // Only percentages matter to these tests, so the text is dropped and 0 returned.
    int SetInfoText(const QString&) override { return 0; }
    // The vector has no lock. The tests read it only after GenerateMachines has returned, and by
    // then the runner below has joined its worker thread.
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        return 0;
    }
    std::vector<double> values;
};

// Jobs run on a thread while the GUI thread goes on with its events, so that a message box the
// worker raises is shown and answered.
class PumpingRunner {
public:
    // The runner is set through a free function, so it stays in force until the destructor takes
    // it back. The lambda holds the window by reference: declare the recorder before the runner,
    // so that it is destroyed after it.
    explicit PumpingRunner(ValueRecorder& window) {
        SetProgressRunner([&window](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(&window);
            // Set by the worker as its last act and polled by the GUI thread, hence atomic. It is
            // a local held by reference, so this function must not return before the join.
            std::atomic<bool> done{false};
            std::thread worker([&job, &done] {
                job.worker(&job);
                done = true;
            });
            // Each round handles pending events for at most 10 ms and then looks at the flag
            // again. A plain join here would block the GUI thread, and a box raised by the worker
            // could never be answered.
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // The flag says only that the job is over; the thread itself may still be ending.
            // Destroying a std::thread that has not been joined would terminate the program.
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    // Without this reset a later test would run its jobs through a lambda whose window no longer
    // exists.
    ~PumpingRunner() { SetProgressRunner(nullptr); }
};

// Runs the sqlite3 command line tool as a process of its own, so the statement reaches the file
// without passing through the program's database code. A tool that does not start, takes more than
// 10 seconds or exits with an error gives false.
bool DbAddItemsRunSql(const QString& file, const QString& sql) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
}

class DbAddItemsTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    // The same file opened once more, as the next start of the program reads it.
    std::unique_ptr<DB_SQLite> Reopen() { return TreePlant::Open(plant.path); }
};

TEST_F(DbAddItemsTest, GenerationOfTwoMachinesOfThreePoints) {
    ValueRecorder progress;
    PumpingRunner runner(progress);
    ASSERT_TRUE(child->GenerateMachines(2, 3));

    // Two machines of three points make six steps of 100/6. One 0 comes before any point, as the
    // run without machines below shows; the other six values are k * 100/6 for k = 0 to 5, so the
    // last is 83.3 and 100 is not reported.
    const std::vector<double> expected{0, 0, 100.0 / 6, 200.0 / 6, 50, 400.0 / 6, 500.0 / 6};
    // Must hold before the loop, which indexes both vectors by the expected size.
    ASSERT_EQ(progress.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(progress.values[i], expected[i], 1e-9) << i;

    // The machines have rows; their content shows when one is expanded.
    auto* m1 = dynamic_cast<CBranch*>(ChildNamed(plant.root, QStringLiteral("M1")));
    ASSERT_NE(m1, nullptr);
    EXPECT_GE(tree->RowOfItem(m1), 0);
    EXPECT_GE(tree->RowOfItem(ChildNamed(plant.root, QStringLiteral("M2"))), 0);
    // A negative row means the item exists in the tree but is not listed, here because M1 is still
    // collapsed.
    EXPECT_LT(tree->RowOfItem(ChildNamed(m1, QStringLiteral("P1"))), 0);
    tree->ExpandItem(m1, true, false);
    QCoreApplication::processEvents();
    EXPECT_GE(tree->RowOfItem(ChildNamed(m1, QStringLiteral("P1"))), 0);
    // Its first point opened too, so that the picture shows the five cells.
    tree->ExpandItem(ChildNamed(m1, QStringLiteral("P1")), true, false);
    QCoreApplication::processEvents();
    treetest::SaveArtefact(child, QStringLiteral("generated-machines"));
    // In the window the cells stand in the order they were made.
    I_DB_TreeItem* p1 = ChildNamed(m1, QStringLiteral("P1"));
    // Fatal, because the loop below fetches the children by index.
    ASSERT_EQ(p1->GetChildCount(), 5u);
    QStringList order;
    for (uint64_t k = 0; k < 5; ++k)
        order << p1->GetChild(k)->GetName();
    EXPECT_EQ(order, (QStringList{"ISO SPEC", "OVERALL SPEC", "DEMOD FFT", "ISO RMS", "BEARING RMS"}));

    // A second opening of the file builds its tree from what was stored, so items that exist only
    // in the window's memory cannot satisfy the checks below.
    std::unique_ptr<DB_SQLite> again = Reopen();
    ASSERT_TRUE(again);
    I_TreeItem* root = again->GetTreeRoot();
    const QStringList names{"ISO SPEC", "OVERALL SPEC", "DEMOD FFT", "ISO RMS", "BEARING RMS"};
    // Runs parallel to names: entry k is the data type of the cell called names[k].
    const std::vector<int32_t> types{7, 7, 8, 1, 1};
    int cells = 0;
    for (const QString& machineName : {QStringLiteral("M1"), QStringLiteral("M2")}) {
        auto* machine = dynamic_cast<CBranch*>(ChildNamed(root, machineName));
        ASSERT_NE(machine, nullptr) << machineName.toStdString();
        EXPECT_EQ(machine->GetType(), BRANCH_MACHINE);
        ASSERT_EQ(machine->GetChildCount(), 3u);
        for (int j = 1; j <= 3; ++j) {
            auto* point = dynamic_cast<CBranch*>(ChildNamed(machine, QStringLiteral("P%1").arg(j)));
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(point->GetType(), BRANCH_POINT_1D);
            ASSERT_EQ(point->GetChildCount(), 5u);
            for (int k = 0; k < 5; ++k) {
                // The cast gives null both for a missing child and for an item of another class,
                // so the one assertion below covers both. Cells are looked up by name, so their
                // order in the file is not checked here.
                auto* cell = dynamic_cast<CDataCell*>(ChildNamed(point, names[k]));
                ASSERT_NE(cell, nullptr) << names[k].toStdString();
                EXPECT_EQ(cell->GetDataType(), types[size_t(k)]);
                ++cells;
            }
            // Its results are used without a null check, which is sound only because the loop
            // above has already asserted all five cells of this point.
            auto cell = [&](int k) { return dynamic_cast<CDataCell*>(ChildNamed(point, names[k])); };
            EXPECT_FLOAT_EQ(cell(0)->GetFreqMin(), 10.f);
            EXPECT_FLOAT_EQ(cell(0)->GetBandRange(), 1000.f);
            EXPECT_EQ(cell(0)->GetLines(), 1000);
            EXPECT_TRUE(k220::UnitsEqual(cell(0)->GetUnit(), k220::UnitMmPerS));
            EXPECT_FLOAT_EQ(cell(1)->GetFreqMin(), 0.f);
            EXPECT_FLOAT_EQ(cell(1)->GetBandRange(), 25600.f);
            EXPECT_EQ(cell(1)->GetLines(), 6400);
            EXPECT_TRUE(k220::UnitsEqual(cell(1)->GetUnit(), k220::UnitG));
            EXPECT_TRUE(k220::UnitsEqual(cell(2)->GetUnit(), k220::UnitG));
            // The two RMS cells share detection type and duration; they differ in unit and band,
            // 10 to 1000 against 500 to 25600, checked below.
            for (int k : {3, 4}) {
                EXPECT_EQ(cell(k)->GetDetectType(), 1);
                EXPECT_FLOAT_EQ(cell(k)->GetDuration(), 1.f);
            }
            EXPECT_TRUE(k220::UnitsEqual(cell(3)->GetUnit(), k220::UnitMmPerS));
            EXPECT_FLOAT_EQ(cell(3)->GetFreqMin(), 10.f);
            EXPECT_FLOAT_EQ(cell(3)->GetFreqMax(), 1000.f);
            EXPECT_TRUE(k220::UnitsEqual(cell(4)->GetUnit(), k220::UnitG));
            EXPECT_FLOAT_EQ(cell(4)->GetFreqMin(), 500.f);
            EXPECT_FLOAT_EQ(cell(4)->GetFreqMax(), 25600.f);
        }
    }
    // 2 machines * 3 points * 5 cells.
    EXPECT_EQ(cells, 30);
}

TEST_F(DbAddItemsTest, NoMachinesOrNoPoints) {
    ValueRecorder progress;
    PumpingRunner runner(progress);
    const uint64_t children = plant.root->GetChildCount();
    const int stored = treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree"));
    // With no machines the number of steps is zero. The run still succeeds and reports its single
    // opening 0; a percentage worked out by dividing by that zero would add a value or spoil the
    // comparison.
    EXPECT_TRUE(child->GenerateMachines(0, 3));
    EXPECT_EQ(progress.values, std::vector<double>{0});
    EXPECT_EQ(plant.root->GetChildCount(), children);
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree")), stored);

    // Machines without points are not an empty run: both are stored, each with no children.
    EXPECT_TRUE(child->GenerateMachines(2, 0));
    std::unique_ptr<DB_SQLite> again = Reopen();
    ASSERT_TRUE(again);
    for (const QString& name : {QStringLiteral("M1"), QStringLiteral("M2")}) {
        I_DB_TreeItem* machine = ChildNamed(again->GetTreeRoot(), name);
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(machine->GetChildCount(), 0u);
    }
}

TEST_F(DbAddItemsTest, AStoreFailingAtTheSecondMachineEndsTheRun) {
    // The trigger is part of the file's schema, so it also applies to inserts made through the
    // window's own connection. It matches the name M2 alone, which lets M1 with its points and
    // cells through.
    ASSERT_TRUE(
        DbAddItemsRunSql(plant.path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree WHEN NEW.Name "
                                          "= 'M2' BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    ValueRecorder progress;
    PumpingRunner runner(progress);
    // Answers the error box with OK. The box can appear only because the runner keeps processing
    // events while the worker is busy.
    copytest::BoxAnswerer boxes(QMessageBox::Ok);
    // Of the three machines asked for, the first is stored whole, the second is refused and the
    // third is not created after it.
    EXPECT_FALSE(child->GenerateMachines(3, 2));
    EXPECT_EQ(ChildNamed(plant.root, QStringLiteral("M2")), nullptr);
    EXPECT_EQ(ChildNamed(plant.root, QStringLiteral("M3")), nullptr);
    // A refused machine must not linger as a row in the window either.
    for (int row = 0; row < tree->GetRowCount(); ++row)
        EXPECT_NE(tree->GetRowItem(row)->GetName(), QStringLiteral("M2"));

    std::unique_ptr<DB_SQLite> again = Reopen();
    ASSERT_TRUE(again);
    I_DB_TreeItem* m1 = ChildNamed(again->GetTreeRoot(), QStringLiteral("M1"));
    ASSERT_NE(m1, nullptr);
    ASSERT_EQ(m1->GetChildCount(), 2u);
    // The last of M1's two points has all its cells, so the failure at M2 did not undo or cut
    // short the machine finished before it.
    EXPECT_EQ(m1->GetChild(1)->GetChildCount(), 5u);
    EXPECT_EQ(ChildNamed(again->GetTreeRoot(), QStringLiteral("M2")), nullptr);
    EXPECT_EQ(ChildNamed(again->GetTreeRoot(), QStringLiteral("M3")), nullptr);
}

// The bump-test dialog filled as a user does: the name in the editor it opens, then the rows.
void FillBumpTest(CBumpTestDlg& dlg, const QString& name, const QString& dimension, const QString& range,
                  const QString& hits) {
    paramstest::Settle();
    auto* edit = dynamic_cast<CPropEdit*>(dlg.GetList()->Rows()[0]->editors.front());
    ASSERT_NE(edit, nullptr);
    // A guarded pointer, which turns null if the dialog destroys the editor.
    QPointer<CFloatingEdit> line = edit->Editor();
    ASSERT_TRUE(line);
    // The line edit can take the keyboard focus only in an active window, so activation comes
    // before setFocus.
    dlg.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    line->setFocus();
    line->setText(name);
    // Return ends the editing of the name. The events that follow are settled before other rows
    // are typed into.
    QTest::keyClick(line, Qt::Key_Return);
    paramstest::Settle();
    paramstest::Type(dlg.GetList(), g_strCommon.Dimension, dimension);
    // The row is found by its title, which carries the unit; the caller must have set the
    // frequency unit to Hz before the dialog opens.
    paramstest::Type(dlg.GetList(), QStringLiteral("Range[Hz]"), range);
    paramstest::Type(dlg.GetList(), g_strCommon.Hits, hits);
    // Closes the modal dialog, which lets the command that opened it go on and return.
    modaltest::PressOk(&dlg);
    paramstest::Settle();
}

TEST_F(DbAddItemsTest, BumpTestOfThreeAxes) {
    // The setting is global to the program, so it is put back as soon as the command returns.
    const k220::PhysicalUnit savedFrequency = g_UserGlobalSettings.Frequency;
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.fan));
    // Registered before the command, because RunCmdHandler does not return until the dialog is
    // closed.
    modaltest::WhenModal([](QWidget* modal) {
        if (auto* dlg = dynamic_cast<CBumpTestDlg*>(modal))
            FillBumpTest(*dlg, QStringLiteral("Hammer"), QStringLiteral("3D"), QStringLiteral("400"),
                         QStringLiteral("5"));
    });
    EXPECT_TRUE(child->RunCmdHandler(34608, 0));
    g_UserGlobalSettings.Frequency = savedFrequency;

    auto* shown = dynamic_cast<CBranch*>(ChildNamed(plant.fan, QStringLiteral("Hammer")));
    ASSERT_NE(shown, nullptr);
    // The new point has become the only selected item, in place of the fan.
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{shown});
    std::unique_ptr<DB_SQLite> again = Reopen();
    ASSERT_TRUE(again);
    auto* point = dynamic_cast<CBranch*>(ChildNamed(
        ChildNamed(ChildNamed(again->GetTreeRoot(), QStringLiteral("North")), QStringLiteral("Fan")),
        QStringLiteral("Hammer")));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), BRANCH_POINT_3D);
    // Starts at a value other than the 5 typed, so a call that leaves it untouched fails the
    // comparison.
    int32_t hits = 0;
    bool averaged = true;
    ASSERT_TRUE(point->GetBumpTest(hits, averaged));
    EXPECT_EQ(hits, 5);
    EXPECT_EQ(point->IsBumpTestPoint(), 1);
    ASSERT_EQ(point->GetChildCount(), 3u);
    const QStringList names{"Bump Test_X", "Bump Test_Y", "Bump Test_Z"};
    for (int k = 0; k < 3; ++k) {
        auto* cell = dynamic_cast<CDataCell*>(ChildNamed(point, names[k]));
        ASSERT_NE(cell, nullptr) << names[k].toStdString();
        EXPECT_EQ(cell->GetDataType(), 7);
        // The X, Y and Z cells take positions 4, 5 and 6.
        EXPECT_EQ(cell->GetChannelPosition(0), 4 + k);
        EXPECT_EQ(cell->GetWindowType(0), 4);
        // The hits typed in the dialog become the number of averages of each spectrum.
        EXPECT_EQ(cell->GetAveragesCount(), 5);
        // The dialog offers no 500 Hz: twice the range is shown with 400 Hz.
        EXPECT_FLOAT_EQ(cell->GetBandRange(), 400.f);
        // Twice the 400 typed as range.
        EXPECT_EQ(cell->GetLines(), 800);
    }
}

TEST_F(DbAddItemsTest, BumpTestWithoutBranchAndAddThatAddsNothing) {
    ExpandAll();
    // Counted before both commands, so the final comparison covers the refused bump test as well
    // as the cancelled "Add".
    const int stored = treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree"));
    // A cell, not a branch, which is what makes the command refuse.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    modaltest::BoxSeen seen;
    // Must be armed before the command, since the box blocks it until answered.
    modaltest::AnswerNextBox(seen, nullptr);
    child->RunCmdHandler(34608, 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Branch was not selected!!");
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);

    // "Add" on a cell opens nothing; cancelled on a branch it stores nothing.
    child->RunCmdHandler(32808, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(tree->SelectItem(plant.south));
    const uint64_t children = plant.south->GetChildCount();
    // Shows that the unchanged counts come from a cancelled dialog and not from one that never
    // opened.
    bool dialogSeen = false;
    modaltest::WhenModal([&dialogSeen](QWidget* modal) {
        dialogSeen = dynamic_cast<CTreeDlg*>(modal) != nullptr;
        // Any dialog is rejected, even an unexpected one, so that the test fails on dialogSeen
        // instead of hanging in a modal loop.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    child->RunCmdHandler(32808, 0);
    EXPECT_TRUE(dialogSeen);
    // The tree in memory is compared here, the rows of the file at the end; either could change
    // without the other.
    EXPECT_EQ(plant.south->GetChildCount(), children);
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.south});
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree")), stored);
}

} // namespace
