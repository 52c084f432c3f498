// The DIF import dialog and the database window's command steps, driven offscreen: the
// settings it keeps, its pickers, the run under the progress runner, the result dialog and the
// tree window's rows and repaint.
#include "importexport/gui/DifImportCommand.h"
#include "importexport/gui/DifImportDlg.h"
#include "importexport/gui/TreeWindowSink.h"

#include "app/ModalDriver.h"
#include "controls/MyTree.h"
#include "controls/RouteResultDlg.h"
#include "core/ProgramFolders.h"
#include "database/Progress.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/database/DbTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using modaltest::Item;
using modaltest::ModalSteps;
using modaltest::WhenModal;

namespace {

const QString kSection = QStringLiteral("Other_v2");

QString Setting(const QString& key) {
    QString v;
    g_UserGlobalSettings.ReadString(kSection, key, v, QStringLiteral("<none>"));
    return v;
}

class CountingSink : public ITreeWindowSink {
public:
    void AddItemAndRedraw(I_DB_TreeItem*) override { ++added; }
    void ExpandItem(I_DB_TreeItem*) override {}
    void Repaint() override { ++repaints; }
    int added = 0;
    int repaints = 0;
};

class DifImportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetIniPath()).path());
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        // The worker runs on a thread of its own while this thread keeps its events going, as
        // under the program's progress dialog.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            // Counted here so that a test can tell whether a job was started at all, and under
            // which title.
            ++runs;
            titles << job.title;
            // The recording window is attached for the length of the job and taken off after the
            // join, when the worker can no longer report to it.
            owner.SetProgressWindow(&m_Info);
            // Atomic, as the worker sets it while this thread polls it.
            std::atomic<bool> done{false};
            std::thread worker([&] {
                job.worker(&job);
                done = true;
            });
            // Work that the job hands to the GUI thread is done only while this thread handles
            // events. Going straight to join() could leave both threads waiting for each other.
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The worker uses done and job by reference, so it must have ended before this
            // function returns.
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        made.reset();
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        int code = 1;
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void TearDown() override {
        // The runner captures this fixture and is global, so it must not outlive the test.
        SetProgressRunner(nullptr);
        m_Db.reset();
        SetSchemaPauseFunction(nullptr);
    }
    void SetEdits(QWidget* modal, const QString& cfg, const QString& folder) {
        Item<QLineEdit>(modal, CDIFImportDlg::IDC_CONFIG)->setText(cfg);
        Item<QLineEdit>(modal, CDIFImportDlg::IDC_CSV_FOLDER)->setText(folder);
    }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    dbtest::RecordingSink m_Sink;
    dbtest::RecordingInfoWnd m_Info;
    std::unique_ptr<DB_SQLite> m_Db;
    CProgress m_Host;
    int runs = 0;
    QStringList titles;
};

// Changes both edits and then cancels: the stored settings, the run count and the tree must all
// stay as they were.
TEST_F(DifImportCommandTest, CancelKeepsTheSettingsAndRunsNothing) {
    g_UserGlobalSettings.WriteString(kSection, QStringLiteral("DIFCFG"), QStringLiteral("/a/import.cfg"));
    g_UserGlobalSettings.WriteString(kSection, QStringLiteral("DIFCSVFOLDER"), QStringLiteral("/a/csv"));
    CountingSink sink;
    QString shownCfg, shownFolder, caption;
    QStringList texts;
    // The step is set up first and runs once the dialog is open, because RunDifImportCommand
    // returns only after the dialog has closed. What it reads is kept in locals and checked
    // afterwards.
    WhenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        // Every text the dialog shows is English, from the catalogue.
        for (const QLabel* label : modal->findChildren<QLabel*>())
            texts << label->text();
        for (const QPushButton* button : modal->findChildren<QPushButton*>())
            texts << button->text();
        shownCfg = Item<QLineEdit>(modal, CDIFImportDlg::IDC_CONFIG)->text();
        shownFolder = Item<QLineEdit>(modal, CDIFImportDlg::IDC_CSV_FOLDER)->text();
        // The edits are changed before Cancel; otherwise settings saved by mistake would be equal
        // to the old ones and go unseen.
        SetEdits(modal, QStringLiteral("x"), QStringLiteral("y"));
        QTest::mouseClick(Item<QPushButton>(modal, platform::ui::IDCANCEL), Qt::LeftButton);
    });
    RunDifImportCommand(m_Host, m_Db.get(), &sink, nullptr);
    EXPECT_EQ(caption, QStringLiteral("DIF Import"));
    // Sorted because findChildren follows the object tree, not the layout. "CSV folder" comes
    // before "Cancel" since capitals sort before small letters.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"...", "...", "CSV folder", "Cancel", "Configuration", "OK"}));
    EXPECT_EQ(shownCfg, QStringLiteral("/a/import.cfg"));
    EXPECT_EQ(shownFolder, QStringLiteral("/a/csv"));
    EXPECT_EQ(Setting(QStringLiteral("DIFCFG")), QStringLiteral("/a/import.cfg"));
    EXPECT_EQ(Setting(QStringLiteral("DIFCSVFOLDER")), QStringLiteral("/a/csv"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(sink.repaints, 0);
}

// Empty edits do not stop the command: it runs, the load fails, and the failure is shown in the
// result dialog as its one row.
TEST_F(DifImportCommandTest, OkWithEmptyEditsRunsAndShowsTheLoadError) {
    g_UserGlobalSettings.WriteString(kSection, QStringLiteral("DIFCFG"), QStringLiteral("/a/import.cfg"));
    CountingSink sink;
    QStringList shown;
    // Stays at -1 if the second dialog is not a result dialog, which tells that case from an empty
    // list.
    int mode2Rows = -1;
    ModalSteps steps({[&](QWidget* modal) {
                          SetEdits(modal, QString(), QString());
                          modaltest::PressOk(modal);
                      },
                      [&](QWidget* result) {
                          auto* dlg = dynamic_cast<CRouteResultDlg*>(result);
                          if (dlg) {
                              mode2Rows = dlg->GetModel()->rowCount();
                              // All columns of the first row are collected, so the check does not
                              // depend on which one holds the text.
                              for (int c = 0; c < dlg->GetModel()->columnCount(); ++c)
                                  shown << dlg->GetModel()->CellText(0, c);
                          }
                          // Closed whatever kind of dialog it is, or the command would not return
                          // and the test would hang instead of failing.
                          result->close();
                      }});
    RunDifImportCommand(m_Host, m_Db.get(), &sink, nullptr);
    EXPECT_EQ(steps.done, 2u);
    EXPECT_EQ(Setting(QStringLiteral("DIFCFG")), QStringLiteral("<none>")) << "written empty";
    EXPECT_EQ(Setting(QStringLiteral("DIFCSVFOLDER")), QStringLiteral("<none>"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(titles, QStringList{QStringLiteral("DIF Import")});
    EXPECT_EQ(mode2Rows, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("Ini file not found"))) << shown.join('|').toStdString();
    // The tree is repainted after a failed run too.
    EXPECT_EQ(sink.repaints, 1);
}

TEST_F(DifImportCommandTest, PickersAndTheArtefact) {
    const QString typed = m_Dir.file(QStringLiteral("typed"));
    QDir().mkpath(typed);
    QDir().mkpath(m_Dir.file(QStringLiteral("cfgs")));
    for (const char* name : {"a.cfg", "b.cfg"})
        ASSERT_TRUE(testsupport::WriteBytes(m_Dir.file(QStringLiteral("cfgs/") + name), "[A]\n"));
    QString browserStart, afterTwo, afterOne;
    CDIFImportDlg dlg;
    WhenModal([&](QWidget* modal) {
        SetEdits(modal, QStringLiteral("/kept.cfg"), typed);
        // Sets up the step for the file dialog and then clicks the browse button. The click
        // returns when the file dialog has closed, so the edit can be read straight after pick().
        auto pick = [&](const QStringList& names) {
            WhenModal(
                [&, names](QWidget* shown) {
                    auto* files = qobject_cast<QFileDialog*>(shown);
                    if (!files)
                        return;
                    // The names typed below are relative and are looked up in this folder.
                    files->setDirectory(m_Dir.file(QStringLiteral("cfgs")));
                    QStringList quoted;
                    // Qt's file dialog reads several names from one edit as a quoted list, here
                    // "a.cfg" "b.cfg".
                    for (const QString& name : names)
                        quoted.append('"' + name + '"');
                    // "fileNameEdit" is the object name Qt gives the edit in its own file dialog;
                    // a native dialog has no such child.
                    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(' '));
                    // accept() is protected in QFileDialog but public in QDialog; the call through
                    // the base still reaches the override.
                    static_cast<QDialog*>(files)->accept();
                },
                modal);
            QTest::mouseClick(Item<QPushButton>(modal, CDIFImportDlg::IDC_BROWSE_CONFIG), Qt::LeftButton);
        };
        pick({QStringLiteral("a.cfg"), QStringLiteral("b.cfg")});
        afterTwo = Item<QLineEdit>(modal, CDIFImportDlg::IDC_CONFIG)->text();
        pick({QStringLiteral("b.cfg")});
        afterOne = Item<QLineEdit>(modal, CDIFImportDlg::IDC_CONFIG)->text();
        WhenModal(
            [&](QWidget* browser) {
                // Canonical paths are compared, so a temporary folder reached through a symbolic
                // link still matches. Closing the browser without a choice leaves the typed folder
                // in the edit.
                if (auto* files = qobject_cast<QFileDialog*>(browser))
                    browserStart = files->directory().canonicalPath();
                browser->close();
            },
            modal);
        QTest::mouseClick(Item<QPushButton>(modal, CDIFImportDlg::IDC_BROWSE_FOLDER), Qt::LeftButton);
        modal->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/DifImportDlg.png"));
        modaltest::PressOk(modal);
    });
    // Runs before the picture is saved, although it stands below it: the step above waits until
    // DoModal opens the dialog.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    EXPECT_EQ(dlg.DoModal(), platform::ui::IDOK);
    EXPECT_EQ(afterTwo, QStringLiteral("/kept.cfg")) << "two files leave the edit";
    EXPECT_EQ(QFileInfo(afterOne).fileName(), QStringLiteral("b.cfg"));
    EXPECT_EQ(browserStart, QDir(typed).canonicalPath());
    EXPECT_EQ(dlg.GetConfigPath(), afterOne);
    EXPECT_EQ(dlg.GetCsvFolder(), typed);
}

// Takes a real tree widget through a whole run: the import works on the worker thread, and the new
// cell must appear as a row of a tree that belongs to the GUI thread.
TEST_F(DifImportCommandTest, ARunAddsTheNewCellsRowOnTheGuiThreadAndRepaints) {
    const QString csv = m_Dir.file(QStringLiteral("csv"));
    QDir().mkpath(csv);
    ASSERT_TRUE(
        testsupport::WriteBytes(csv + "/t.csv", "2021-03-15;10:00:00;0;1\n2021-03-15;10:00:01;0;2\n"));
    const QString cfg = m_Dir.file(QStringLiteral("import.cfg"));
    ASSERT_TRUE(testsupport::WriteBytes(cfg, "[Wave]\nid=-1\ntype=time\nunit=g\ny=t.csv\n"));
    CMyTree tree;
    tree.resize(300, 200);
    I_DB_TreeItem* root = m_Db->GetTreeRoot();
    // A machine under the root, so that the root has a child to expand to.
    auto* machine = new CBranch(m_Db.get(), root, BRANCH_MACHINE);
    machine->SetName(QStringLiteral("Pump"));
    ASSERT_TRUE(m_Db->StoreBranch(machine));
    root->InsertChildSorted(machine);
    tree.AddItem(root, true);
    tree.ExpandItem(root, false, false);
    // Counted after expanding, so the new cell is the one row that can make the difference.
    const int rowsBefore = tree.GetRowCount();
    CMyTreeSink sink(&tree);
    int paints = 0;
    struct PaintCounter : QObject {
        int* n;
        explicit PaintCounter(int* count) : n(count) {}
        // Returning false lets the event go on to the viewport, which still paints.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } counter(&paints);
    tree.show();
    QCoreApplication::processEvents();
    // Installed after the first showing has been handled, so that paint is not counted. The filter
    // sits on the viewport because a scroll area draws its content there.
    tree.viewport()->installEventFilter(&counter);
    QStringList shown;
    ModalSteps steps({[&](QWidget* modal) {
                          SetEdits(modal, cfg, csv);
                          modaltest::PressOk(modal);
                      },
                      [&](QWidget* result) {
                          if (auto* dlg = dynamic_cast<CRouteResultDlg*>(result))
                              for (int r = 0; r < dlg->GetModel()->rowCount(); ++r)
                                  shown << dlg->GetModel()->CellText(r, dlg->GetModel()->columnCount() - 1);
                          result->close();
                      }});
    RunDifImportCommand(m_Host, m_Db.get(), &sink, nullptr);
    // Qt may put off a repaint until the event loop runs again, so pending events are handled
    // before the paints are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.done, 2u);
    EXPECT_EQ(shown, QStringList{QStringLiteral("[Wave] - time record stored 2021/03/15-10:00:00")});
    EXPECT_EQ(tree.GetRowCount(), rowsBefore + 1);
    bool found = false;
    // Searches all rows, as the place of the new one depends on how the root sorts its children.
    for (int r = 0; r < tree.GetRowCount(); ++r)
        found = found || tree.GetRowItem(r)->GetName() == QStringLiteral("Wave");
    EXPECT_TRUE(found);
    EXPECT_GE(paints, 1);
    // Shows that the worker's progress reached the window set by the runner. value(0) gives an
    // empty string for an empty list, so a missing text fails the check instead of stopping the
    // program.
    EXPECT_EQ(m_Info.texts.value(0), QStringLiteral("Reading the configuration file"));
}

} // namespace
