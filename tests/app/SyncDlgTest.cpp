// Tree synchronisation between two real database files with the same machine tree: the
// comparison's rows, the copy of data, notes, cells and branches into the destination with
// their rows in its tree window, the messages, and the frame's "Synchronize" command.
#include "app/dbtools/SyncDlg.h"
#include "BoxAnswerer.h"
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ProgressDlg.h"
#include "controls/DialogDriving.h"
#include "controls/GraphStyleSet.h"
#include "controls/MyTree.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeNote.h"
#include "platform/WinTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace platform::ui;
using namespace controlstest;

namespace {

// A database window that counts the refresh the synchronisation posts.
class RefreshCountingChild : public CDBChild {
    DECLARE_MESSAGE_MAP()
public:
    using CDBChild::CDBChild;
    // Only counts and doesn't hand the message on to CDBChild, so the number stands for messages
    // that arrived.
    intptr_t OnSyncRefresh(uintptr_t, intptr_t) {
        ++refreshes;
        return 0;
    }
    int refreshes = 0;
};

BEGIN_MESSAGE_MAP(RefreshCountingChild, CDBChild)
ON_MESSAGE(CSyncDlg::WM_SYNC_REFRESH, OnSyncRefresh)
END_MESSAGE_MAP()

double NoonMs(double plusMs) {
    // A fixed moment, 1 March 2024 at 12:00, so records stored in two databases with the same
    // offset have equal times: NoonMs(60000) is 12:01 in both.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    st.wHour = 12;
    return SystemTimeToMs(st) + plusMs;
}

// The name is set before the branch is stored and sorted in, as both steps work with the finished
// branch. The result is already part of the tree.
CBranch* AddBranch(I_Db* db, I_DB_TreeItem* parent, int32_t type, const QString& name) {
    auto* b = new CBranch(db, parent, type);
    b->SetName(name);
    EXPECT_TRUE(db->StoreBranch(b));
    parent->InsertChildSorted(b);
    return b;
}

CDataCell* AddCell(I_Db* db, I_DB_TreeItem* parent, int32_t type, const QString& name,
                   k220::PhysicalUnit unit = k220::UnitMmPerS) {
    CDataCell* cell = CreateNewDataCell(type, db, parent);
    cell->SetName(name);
    // Types without a unit skip this. The unit is set before AddCell, so the cell reaches the
    // database with it.
    if (cell->HasUnit())
        cell->SetUnit(unit);
    parent->InsertChildSorted(cell);
    EXPECT_TRUE(db->AddCell(cell));
    return cell;
}

// Spectrum records of three lines at noon plus i minutes, for each i.
void StoreSpectra(CDataCell* cell, std::initializer_list<int> minutes) {
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    // Ends only this helper when the cell is null or of another kind; the calling test goes on.
    ASSERT_NE(dynamic, nullptr);
    for (int m : minutes) {
        int32_t id = 0;
        DynSample lines[3] = {{1.f, 0}, {2.f, 1}, {3.f, 0}};
        // Minutes become milliseconds: {0, 1, 2} gives records at 12:00, 12:01 and 12:02. The
        // values are the same each time, so records differ by time alone.
        EXPECT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(NoonMs(m * 60000.0)), 3, 1.25, 25.0, 1, 1,
                                                  lines, 0.f, 0, 0));
    }
}

uint64_t DataCount(CDataCell* cell) {
    uint64_t count = 0;
    // A null cell fails the check and counts as 0, so the result of FindCell can be passed in
    // directly.
    EXPECT_TRUE(cell && cell->GetDataCount(count));
    return count;
}

CDataCell* FindCell(I_DB_TreeItem* parent, const QString& name) {
    if (!parent)
        return nullptr;
    // Looks at direct children only and compares names with case: Spec doesn't find SPEC.
    for (uint64_t i = 0; i < parent->GetChildCount(); ++i)
        if (auto* cell = dynamic_cast<CDataCell*>(parent->GetDbChild(i)); cell && cell->GetName() == name)
            return cell;
    return nullptr;
}

// Turns each row into one text of path, count and check mark, such as Pump\P1\Spec|1|x, so a whole
// list compares at once. Without the marks the last part is left out.
QStringList Rows(QWidget* dialog, bool withChecks = true) {
    QStringList rows;
    auto* list = modaltest::Item<QTreeWidget>(dialog, CSyncDlg::IDC_LIST);
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        QString text = row->text(1) + '|' + row->text(2);
        if (withChecks)
            text += row->checkState(0) == Qt::Checked ? "|x" : "|-";
        rows << text;
    }
    return rows;
}

// Null when no row has the path, so a caller that uses the result directly relies on the row being
// there.
QTreeWidgetItem* RowOf(QWidget* dialog, const QString& path) {
    auto* list = modaltest::Item<QTreeWidget>(dialog, CSyncDlg::IDC_LIST);
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == path)
            return list->topLevelItem(i);
    return nullptr;
}

QString SelectionText(QWidget* dialog) {
    auto* label = modaltest::Item<QLabel>(dialog, CSyncDlg::IDC_SELECTED);
    return label ? label->text() : QString();
}

void SyncDlgChoose(QWidget* dialog, int comboId, const QString& name) {
    auto* combo = modaltest::Item<QComboBox>(dialog, comboId);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // sent by hand to act like a real choice.
    emit combo->activated(index);
}

class SyncDlgTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
        // Removed before and after each test, so no entry in it passes from one test to the next.
        QFile::remove(GetDbIniPath());
        g_UserAccounts = CUserAccounts();
        // The accounts are global, so they start as a new object loaded from the test's own
        // folder. TearDown replaces them again, which also undoes a login or changed rights.
        g_UserAccounts.Load(m_Folder.path());
        RegisterProgressDialogRunner();
        g_FixedGdiSet.Init();
        m_app = std::make_unique<CPallixApp>();
        m_app->LoadDatabaseList();
    }
    void TearDown() override {
        if (m_frame) {
            // The app lets go of the frame before it is deleted, and events still waiting are
            // handled while the app exists. Only then is the app destroyed.
            m_app->SetMainWnd(nullptr);
            delete m_frame;
            QApplication::processEvents();
        }
        m_app.reset();
        SetProgressRunner(nullptr);
        g_UserAccounts = CUserAccounts();
        QFile::remove(GetDbIniPath());
    }
    CDbList& List() { return *m_app->GetDbList(); }
    // A new configured file with root - Pump - P1, connected.
    DB_SQLite* AddDatabase(const QString& name) {
        // Only the file is wanted here: the object that created it is deleted at once, and a new
        // one opens the file the way a configured database is opened.
        delete DB_SQLite::CreateDatabaseAt(name, m_Folder.file(name + ".vxb"));
        auto* db = new DB_SQLite(name, nullptr);
        EXPECT_TRUE(db->SetDatabaseFile(m_Folder.file(name + ".vxb")));
        int code = 1;
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        List().Add(db);
        I_DB_TreeItem* root = db->GetTreeRoot();
        EXPECT_NE(root, nullptr);
        // The same names in each database are what makes the machine trees match, so cells in them
        // can be paired.
        CBranch* pump = AddBranch(db, root, BRANCH_MACHINE, "Pump");
        AddBranch(db, pump, BRANCH_POINT_1D, "P1");
        return db;
    }
    // Null when the machine or the point is missing, as for P2 in B before the synchronisation.
    static I_DB_TreeItem* Point(I_Db* db, const QString& name) {
        I_DB_TreeItem* pump = db->GetTreeRoot()->FindChildBranchByName("Pump");
        return pump ? pump->FindChildBranchByName(name) : nullptr;
    }
    // Source "A" and destination "B": SPEC in both (B as "SPEC", lacking one record), FULL in
    // both with the same data, OTHER of another type and ING of another unit in B, EXTRA only
    // in A (with a note) and NEW only in A under a point that B lacks.
    void MakePlant() {
        m_A = AddDatabase("A");
        m_B = AddDatabase("B");
        I_DB_TreeItem* a1 = Point(m_A, "P1");
        I_DB_TreeItem* b1 = Point(m_B, "P1");
        // The names differ in case only and must still pair. B has 12:00 and 12:01, so just the
        // record of 12:02 is missing: one record to copy.
        StoreSpectra(AddCell(m_A, a1, 7, "Spec"), {0, 1, 2});
        StoreSpectra(AddCell(m_B, b1, 7, "SPEC"), {0, 1});
        StoreSpectra(AddCell(m_A, a1, 7, "Full"), {0, 1});
        StoreSpectra(AddCell(m_B, b1, 7, "Full"), {0, 1});
        StoreSpectra(AddCell(m_A, a1, 7, "Other"), {0});
        // Minute 5 occurs in no cell of A. If this cell or InG were paired by mistake, records
        // would be added and their count of 1 would change.
        StoreSpectra(AddCell(m_B, b1, 9, "Other"), {5});
        StoreSpectra(AddCell(m_A, a1, 7, "InG"), {0, 1});
        StoreSpectra(AddCell(m_B, b1, 7, "InG", k220::UnitG), {5});
        CDataCell* extra = AddCell(m_A, a1, 7, "Extra");
        StoreSpectra(extra, {0, 3});
        // The note carries the time of Extra's first record, 12:00, so a copy of the cell has to
        // bring it along with the data.
        ASSERT_TRUE(
            m_A->SaveCellNote(extra, 0, FileTimeToSqlTimestamp(MsToFileTime(NoonMs(0))), "bearing noise"));
        CBranch* a2 =
            AddBranch(m_A, m_A->GetTreeRoot()->FindChildBranchByName("Pump"), BRANCH_POINT_1D, "P2");
        // Synchronising this cell first needs the point P2 in B, which covers the creation of
        // missing branches.
        StoreSpectra(AddCell(m_A, a2, 7, "New"), {1, 2, 4});
    }
    CMainFrame& StartFrame() {
        m_frame = new CMainFrame;
        EXPECT_TRUE(m_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame->resize(1000, 700);
        m_frame->show();
        // The window must really be on screen before rows are looked up or pictures are taken. The
        // frame stays in m_frame, and TearDown deletes it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        return *m_frame;
    }

    // Declared before the app and so destroyed after it: the database files still exist while the
    // app goes.
    testsupport::TempFolder m_Folder;
    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
    DB_SQLite* m_A = nullptr;
    DB_SQLite* m_B = nullptr;
};

TEST_F(SyncDlgTest, CompareListsWhatTheDestinationLacksAndSynchronizeCopiesTheCheckedRows) {
    MakePlant();
    CMainFrame& frame = StartFrame();
    auto* child = new RefreshCountingChild(m_B);
    frame.AddDatabaseWindow(child);
    CMyTree* tree = child->GetTreeWindow();
    ASSERT_NE(tree, nullptr);
    // P1 is open before the synchronisation, so a cell added below it has to get its row at once.
    tree->ExpandItemFully(m_B->GetTreeRoot());

    modaltest::BoxAnswerer boxes;
    QStringList compared, afterChecks, afterSync;
    QString selectedAtStart, selectedAfterChecks, selectedAfterSync;
    // Starts with the value that fails the check, so the test can't pass if the driving code never
    // runs.
    bool compareWithSelf = true;
    std::vector<QColor> stripes;
    CSyncDlg dialog(m_B, &frame, &frame);
    // The driving code runs while the dialog is open and mainly collects; the collected values are
    // compared after it has closed.
    RunDriven(dialog, [&](QWidget* modal) {
        // The source is the first by name, the destination the given database.
        EXPECT_EQ(modaltest::Item<QComboBox>(modal, CSyncDlg::IDC_SOURCE)->currentText(), "A");
        EXPECT_EQ(modaltest::Item<QComboBox>(modal, CSyncDlg::IDC_DESTINATION)->currentText(), "B");
        SyncDlgChoose(modal, CSyncDlg::IDC_SOURCE, "B");
        // With B as source and destination there is nothing to compare, so the button must be off.
        // Choosing A again restores the pair for the steps below.
        compareWithSelf = modaltest::Item<QPushButton>(modal, CSyncDlg::IDC_COMPARE)->isEnabled();
        SyncDlgChoose(modal, CSyncDlg::IDC_SOURCE, "A");
        ClickButton(modal, CSyncDlg::IDC_COMPARE);
        compared = Rows(modal);
        selectedAtStart = SelectionText(modal);
        controlstest::SaveArtefact(modal, "sync-dialog-compared");
        // The first row is striped, the second is not.
        auto* list = modaltest::Item<QTreeWidget>(modal, CSyncDlg::IDC_LIST);
        const QImage picture = list->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QRect r = list->visualItemRect(list->topLevelItem(row));
            // Taken near the right edge at half the row's height, where the stripe's colour shows
            // and not the path at the left.
            stripes.push_back(picture.pixelColor(r.right() - 20, r.center().y()));
        }
        RowOf(modal, "Pump\\P1\\Extra")->setCheckState(0, Qt::Checked);
        RowOf(modal, "Pump\\P2\\New")->setCheckState(0, Qt::Checked);
        // Reverses all three marks: the two cells that B lacks are now to be copied, and the one
        // it has in part is not.
        RowOf(modal, "Pump\\P1\\Spec")->setCheckState(0, Qt::Unchecked);
        afterChecks = Rows(modal);
        selectedAfterChecks = SelectionText(modal);
        ClickButton(modal, IDOK);
        // The dialog stays open after the copying, so the remaining list can still be read.
        afterSync = Rows(modal);
        selectedAfterSync = SelectionText(modal);
    });
    EXPECT_FALSE(compareWithSelf);
    ASSERT_EQ(stripes.size(), 2u);
    EXPECT_EQ(stripes[0], QColor(g_FixedGdiSet.clrLightYellow));
    EXPECT_EQ(stripes[1], QColor(g_FixedGdiSet.clrWhite));
    // Sorted by key; OTHER (another type), ING (another unit) and FULL (nothing to add) are not
    // listed.
    EXPECT_EQ(compared, (QStringList{"Pump\\P1\\Extra|2|-", "Pump\\P1\\Spec|1|x", "Pump\\P2\\New|3|-"}));
    // Marked rows, then all rows. At the start only Spec is marked: a cell that B already has is
    // proposed, new cells wait for the user's choice.
    EXPECT_EQ(selectedAtStart, "Selected - 1/3");
    EXPECT_EQ(selectedAfterChecks, "Selected - 2/3");
    // Copied rows leave the list; Spec was not marked and stays with its one record.
    EXPECT_EQ(afterSync, (QStringList{"Pump\\P1\\Spec|1|-"}));
    EXPECT_EQ(selectedAfterSync, "Selected - 0/1");
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(" / ").toStdString();
    EXPECT_EQ(boxes.boxes[0].text, "2 data cells were synchronized.");
    EXPECT_EQ(boxes.boxes[0].caption, "Info");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    // The refresh is posted, not called, so the event loop has to run before it can be counted.
    // Two copied cells must still give a single one.
    QTest::qWait(50);
    EXPECT_EQ(child->refreshes, 1);

    // The new point and the new cell in the expanded point have rows in the tree window.
    I_DB_TreeItem* b2 = Point(m_B, "P2");
    ASSERT_NE(b2, nullptr);
    // The point was created during the synchronisation, and a row number of 0 or more means that
    // the open tree window shows it.
    EXPECT_GE(tree->RowOfItem(b2), 0);
    EXPECT_GE(tree->RowOfItem(FindCell(Point(m_B, "P1"), "Extra")), 0);

    // What the file holds, read by a fresh object.
    DB_SQLite reread("B", nullptr);
    ASSERT_TRUE(reread.SetDatabaseFile(m_Folder.file("B.vxb")));
    int code = 1;
    ASSERT_TRUE(reread.OpenAndCheck(&code, nullptr, nullptr));
    I_DB_TreeItem* p1 = Point(&reread, "P1");
    I_DB_TreeItem* p2 = Point(&reread, "P2");
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(DataCount(FindCell(p2, "New")), 3u);
    CDataCell* extra = FindCell(p1, "Extra");
    // Extra was stored at minutes 0 and 3, and both records must have arrived with the new cell.
    EXPECT_EQ(DataCount(extra), 2u);
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(reread.ReadCellNotes(extra, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "bearing noise");
    // Unchecked and foreign cells are untouched.
    EXPECT_EQ(DataCount(FindCell(p1, "SPEC")), 2u);
    // One record as before: neither a cell of another type nor one of another unit takes data from
    // its namesake.
    EXPECT_EQ(DataCount(FindCell(p1, "Other")), 1u);
    EXPECT_EQ(DataCount(FindCell(p1, "InG")), 1u);
}

TEST_F(SyncDlgTest, SelectingARowChecksIt) {
    MakePlant();
    modaltest::BoxAnswerer boxes;
    QString selected;
    CSyncDlg dialog(m_B, nullptr);
    RunDriven(dialog, [&](QWidget* modal) {
        ClickButton(modal, CSyncDlg::IDC_COMPARE);
        auto* list = modaltest::Item<QTreeWidget>(modal, CSyncDlg::IDC_LIST);
        // Only makes the row current and doesn't touch its box. New starts without a mark, so the
        // count rising from 1 to 2 shows that selecting sets it.
        list->setCurrentItem(RowOf(modal, "Pump\\P2\\New"));
        selected = SelectionText(modal);
    });
    EXPECT_EQ(selected, "Selected - 2/3");
}

TEST_F(SyncDlgTest, SynchronizeWithoutCompareComparesFirstAndADestinationWithAllDataGivesNoRow) {
    MakePlant();
    modaltest::BoxAnswerer boxes;
    QStringList rows, again;
    CSyncDlg dialog(m_B, nullptr);
    RunDriven(dialog, [&](QWidget* modal) {
        // Synchronize compares first: only the checked row (SPEC) is copied.
        ClickButton(modal, IDOK);
        rows = Rows(modal);
        // After the copy B has the record of 12:02 as well, so a new comparison no longer lists
        // Spec.
        ClickButton(modal, CSyncDlg::IDC_COMPARE);
        again = Rows(modal, false);
    });
    EXPECT_EQ(rows, (QStringList{"Pump\\P1\\Extra|2|-", "Pump\\P2\\New|3|-"}));
    EXPECT_EQ(again, (QStringList{"Pump\\P1\\Extra|2", "Pump\\P2\\New|3"}));
    // The text for one cell has its own wording, singular in noun and verb.
    EXPECT_EQ(boxes.Texts(), QStringList{"1 data cell was synchronized."});
}

TEST_F(SyncDlgTest, FailuresShowTheirMessages) {
    struct Case {
        const char* name;
        // The databases can only be made once SetUp has run for the case, so each case carries a
        // function that is called later with the fixture.
        std::function<void(SyncDlgTest&)> make;
        QString message;
        QString caption;
    };
    const Case cases[] = {
        {"nothing to do",
         [](SyncDlgTest& t) {
             t.m_A = t.AddDatabase("A");
             // Both trees have a machine and a point but no cells, so the comparison finds nothing
             // to offer.
             t.m_B = t.AddDatabase("B");
         },
         "No data to synchronization found!", "Info"},
        {"a file that can't be opened",
         [](SyncDlgTest& t) {
             t.m_B = t.AddDatabase("B");
             auto* broken = new DB_SQLite("A", nullptr);
             // The folder missing is never made, so the file can't be opened. The database still
             // stands in the list under its name, which the message repeats.
             broken->SetDatabaseFile(t.m_Folder.file("missing/none.vxb"));
             t.List().Add(broken);
         },
         "Can't open tree A", QString()},
        {"a database connected without its tree",
         [](SyncDlgTest& t) {
             t.m_B = t.AddDatabase("B");
             DB_SQLite* bare = DB_SQLite::CreateDatabaseAt("A", t.m_Folder.file("bare.vxb"));
             ASSERT_NE(bare, nullptr);
             int code = 0;
             // Only Connect is called, not OpenAndCheck, so the connection exists while the root
             // stays null. The check below makes sure of it, as the case would otherwise test
             // something else.
             ASSERT_TRUE(bare->Connect(&code, nullptr));
             ASSERT_EQ(bare->GetTreeRoot(), nullptr);
             t.List().Add(bare);
         },
         "!root ?", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an app with an empty database list, since all of them use the names A
        // and B. GoogleTest has already called SetUp and calls TearDown after the last case; no
        // frame is started here, so that part of TearDown is skipped.
        TearDown();
        SetUp();
        c.make(*this);
        modaltest::BoxAnswerer boxes;
        CSyncDlg dialog(m_B, nullptr);
        RunDriven(dialog, [&](QWidget* modal) { ClickButton(modal, CSyncDlg::IDC_COMPARE); });
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        // An empty caption in the table means that the title is not checked.
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(boxes.boxes[0].caption, c.caption);
        }
    }
}

TEST_F(SyncDlgTest, TheFrameCommandNeedsTwoDatabasesAndTheDataRight) {
    m_A = AddDatabase("A");
    CMainFrame& frame = StartFrame();
    frame.GetRouter().UpdateCmdUI();
    EXPECT_FALSE(frame.GetRouter().IsCommandEnabled(CMainFrame::ID_SYNCHRONIZE));
    m_B = AddDatabase("B");
    // The second database enables the command with no UpdateCmdUI call in between.
    EXPECT_TRUE(frame.GetRouter().IsCommandEnabled(CMainFrame::ID_SYNCHRONIZE));

    // The active window's database is the destination.
    auto* child = new CDBChild(m_B);
    frame.AddDatabaseWindow(child);
    modaltest::BoxAnswerer boxes;
    QString destination;
    // Takes the dialog that is not a message box, notes its choice and closes it, as Dispatch
    // waits until it is gone.
    boxes.onOther = [&](QWidget* modal) {
        if (auto* combo = modaltest::Item<QComboBox>(modal, CSyncDlg::IDC_DESTINATION))
            destination = combo->currentText();
        modal->close();
    };
    frame.GetRouter().Dispatch(CMainFrame::ID_SYNCHRONIZE);
    EXPECT_EQ(destination, "B");
    EXPECT_TRUE(boxes.boxes.empty());

    // Logged in as a viewer who may change the tree but not the data: the denial.
    UserAccount* viewer = g_UserAccounts.FindAccount("view");
    ASSERT_NE(viewer, nullptr);
    // The viewer gets the admin's level for the tree, so the command stays enabled and the missing
    // right to change data is the only thing left to refuse it.
    viewer->m_Rights.SetLevel(kRightTree, g_UserAccounts.FindAccount("admin")->m_Rights.GetLevel(kRightTree));
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(viewer);
    // Both conditions are checked first: with the right present, or with the command disabled, the
    // denial below would prove nothing.
    ASSERT_FALSE(g_UserAccounts.CanEditData());
    ASSERT_TRUE(frame.GetRouter().IsCommandEnabled(CMainFrame::ID_SYNCHRONIZE));
    destination.clear();
    boxes.onOther = [&](QWidget* modal) {
        // The variable now serves as a flag: it stays empty only if the dialog never opened.
        destination = "shown";
        modal->close();
    };
    frame.GetRouter().Dispatch(CMainFrame::ID_SYNCHRONIZE);
    EXPECT_TRUE(destination.isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, g_strCommon.msgNoPremision);
    EXPECT_EQ(boxes.boxes[0].caption, "Warning");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
}

TEST_F(SyncDlgTest, KeysFoldOnlyAsciiLettersAndACellBelowTheRootIsItsName) {
    m_A = AddDatabase("A");
    // The name holds U+00E4 and U+00DF on purpose. A full Unicode upper case would change the
    // first and turn the second into SS; the key raises only m and e.
    CDataCell* deep = AddCell(m_A, Point(m_A, "P1"), 7, QString::fromUtf8("m\u00e4\u00dfe"));
    CDataCell* top = AddCell(m_A, m_A->GetTreeRoot(), 7, "top");
    // The path names the branches below the root, joined by backslashes; the root itself is left
    // out, so the cell top has no prefix at all.
    EXPECT_EQ(SyncCellPath(deep), QString::fromUtf8("Pump\\P1\\m\u00e4\u00dfe"));
    EXPECT_EQ(SyncCellKey(deep), QString::fromUtf8("PUMP\\P1\\M\u00e4\u00dfE"));
    EXPECT_EQ(SyncCellPath(top), "top");
    EXPECT_EQ(SyncCellKey(top), "TOP");
}

} // namespace
