// The database window's DIF import: the command on a real database file, with the dialog
// answered, the run under the progress runner and the new cell's row in the window's tree.
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "controls/MyTree.h"
#include "controls/RouteResultDlg.h"
#include "core/ProgramFolders.h"
#include "database/Progress.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "importexport/gui/DifImportDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace platform::ui;

namespace {

// Looks through the rows the tree has at present, so an item under a collapsed parent may be
// missing. A row can be without an item, which is tested before its name is read.
bool TreeShows(CMyTree* tree, const QString& name) {
    for (int r = 0; r < tree->GetRowCount(); ++r)
        if (tree->GetRowItem(r) && tree->GetRowItem(r)->GetName() == name)
            return true;
    return false;
}

// The import runs twice: first as the window's command, with its dialog and its result list, then
// as a direct call with the same files. The configuration and the folder reach the dialog through
// the settings, so they are written before the command.
TEST(DbChildDifImportTest, TheCommandImportsIntoTheWindowsDatabaseAndShowsTheNewCell) {
    // Replaces the pause with one that returns at once. It holds for the whole process, so it is
    // taken back at the end.
    SetSchemaPauseFunction([](int) {});
    QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetIniPath()).path());
    QDir().mkpath(QFileInfo(GetDbIniPath()).path());
    QDir().mkpath(GetDataFolder());
    // The worker on a thread of its own while this thread keeps its events going, as under the
    // program's progress dialog.
    QStringList titles;
    // The runner keeps a reference to the local list of titles, so it must be removed before this
    // test ends. The flag is atomic because one thread sets it while the other reads it, and the
    // join ensures that the worker has finished before the runner returns.
    SetProgressRunner([&titles](CProgress&, ProgressJob& job) {
        titles << job.title;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            job.worker(&job);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
    });
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Plant.vxb"));
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), path));
    ASSERT_NE(made, nullptr);
    // The new database is let go before the same file is opened through the normal path with its
    // checks.
    made.reset();
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), nullptr);
    int code = 1;
    ASSERT_TRUE(db->SetDatabaseFile(path));
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    ASSERT_NE(db->GetTreeRoot(), nullptr);
    const QString csv = dir.file(QStringLiteral("csv"));
    QDir().mkpath(csv);
    ASSERT_TRUE(
        testsupport::WriteBytes(csv + "/t.csv", "2021-03-15;10:00:00;0;1\n2021-03-15;10:00:01;0;2\n"));
    const QString cfg = dir.file(QStringLiteral("import.cfg"));
    // Both sections read the same two-line file. The section with id -1 is the one expected to
    // appear as a new cell in the tree.
    ASSERT_TRUE(testsupport::WriteBytes(cfg, "[Wave]\nid=-1\ntype=time\nunit=g\ny=t.csv\n"
                                             "[Second]\nid=0\ntype=time\nunit=g\ny=t.csv\n"));
    g_UserGlobalSettings.WriteString(QStringLiteral("Other_v2"), QStringLiteral("DIFCFG"), cfg);
    g_UserGlobalSettings.WriteString(QStringLiteral("Other_v2"), QStringLiteral("DIFCSVFOLDER"), csv);

    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.resize(1000, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The window works on the database through a plain pointer. The database is declared before
    // the frame and so is destroyed after it.
    auto* child = new CDBChild(db.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(child));
    ASSERT_NE(child->GetTreeWindow(), nullptr);
    // A machine under the root, shown with the root expanded.
    I_DB_TreeItem* root = db->GetTreeRoot();
    auto* machine = new CBranch(db.get(), root, BRANCH_MACHINE);
    machine->SetName(QStringLiteral("Pump"));
    // The machine is stored first, then put under the root, then added to the tree window. The
    // root is expanded last, so that the machine has a row to be found.
    ASSERT_TRUE(db->StoreBranch(machine));
    root->InsertChildSorted(machine);
    child->GetTreeWindow()->AddItem(machine);
    child->GetTreeWindow()->ExpandItem(root, false, false);
    ASSERT_TRUE(TreeShows(child->GetTreeWindow(), QStringLiteral("Pump")))
        << child->GetTreeWindow()->GetRowCount();

    QStringList shown;
    // Two dialogs are expected in this order: the import dialog, accepted as it stands, and the
    // result list, whose last column is collected. Closing the second one lets the command return.
    modaltest::ModalSteps steps({[](QWidget* modal) { modaltest::PressOk(modal); },
                                 [&](QWidget* result) {
                                     if (auto* dlg = dynamic_cast<CRouteResultDlg*>(result)) {
                                         RouteResultModel* model = dlg->GetModel();
                                         for (int r = 0; r < model->rowCount(); ++r)
                                             shown << model->CellText(r, model->columnCount() - 1);
                                     }
                                     result->close();
                                 }});
    EXPECT_TRUE(frame.GetRouter().IsCommandEnabled(34320));
    child->OnDifImport();
    QCoreApplication::processEvents();
    // Both steps must have run; otherwise a dialog that did not come up could go unnoticed.
    EXPECT_EQ(steps.done, 2u);
    EXPECT_EQ(titles, QStringList{QStringLiteral("DIF Import")});
    // The time shown is that of the file's first line, 2021-03-15 at 10:00:00, written with
    // slashes.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("[Wave] - time record stored 2021/03/15-10:00:00"),
                                  QStringLiteral("[Second] - time record stored 2021/03/15-10:00:00")}));
    EXPECT_TRUE(TreeShows(child->GetTreeWindow(), QStringLiteral("Wave")));

    // The member run on the window's database and tree.
    std::vector<RouteResultItem> messages;
    // The second run goes without the dialog and collects its messages in a list, one for each
    // section, with the item that the record was stored for.
    child->ImportDifCsv(nullptr, cfg, csv, messages);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].item->GetName(), QStringLiteral("Wave"));

    child->close();
    // A closed window may be deleted by a posted event. Sending those events here lets it go while
    // the frame and the database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetProgressRunner(nullptr);
    SetSchemaPauseFunction(nullptr);
}

} // namespace
