// The frame's commands on databases as wholes, in the running program on real files and the
// program's db.ini: new and open, backup and restore, the reduction commands reaching the
// database window, their enable rules and the online reduction settings.
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/AppDbDialogs.h"
#include "app/dbtools/NewDbSQLiteDlg.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/dbtools/ReduceDlgs.h"
#include "app/tree/DBTree.h"
#include "controls/DialogDriving.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/tree/Branch.h"
#include "platform/PrivateProfile.h"
#include "platform/WinTime.h"
#include "platform/ui/CmdRouter.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <utility>

using namespace platform::ui;
using namespace controlstest;

namespace {

// Runs the sqlite3 command line tool in its own process, so it sees what is in the file and not
// what the program holds in memory. Error output and exit code are not looked at: a statement that
// fails gives an empty or partial string, which is why the helpers that insert rows count them
// afterwards.
QString FrameDbCommandsSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Answers every message box with the role where it has it (else its first button) and the
// file dialogs with the files (of one folder), keeping what the boxes showed.
class FrameDbCommandsAnswerer {
public:
    // The frame's commands block in the event loop of the dialog they open, so the answers have to
    // come from a timer that fires inside that loop. An answerer must therefore exist before
    // Dispatch is called, and it stops answering when it goes out of scope.
    explicit FrameDbCommandsAnswerer(QMessageBox::StandardButton role = QMessageBox::Yes,
                                     QStringList files = {})
        : m_role(role), m_files(std::move(files)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A modal already dealt with is skipped, so a dialog that takes several ticks to close
            // gets one answer. One that is not visible yet is left unmarked and is picked up on a
            // later tick.
            if (!modal || modal == m_handled || !modal->isVisible())
                return;
            m_handled = modal;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Recorded before the click, because the click ends the box and lets the command
                // run on.
                boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                // The answer is looked up by the text of the box first, then falls back to the
                // common role. button() gives null when the box has no such button, as when Yes
                // meets a box with only OK, and then the first button is clicked.
                QAbstractButton* button = box->button(roles.value(box->text(), m_role));
                (button ? button : box->buttons().front())->click();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // Read before the directory and name are replaced below, so it holds what the
                // program itself suggested; empty when the dialog opened with no file selected.
                proposed = files->selectedFiles().value(0);
                // Without files to give, the dialog is cancelled, so a command that unexpectedly
                // asks for a file ends instead of hanging the test.
                if (m_files.isEmpty()) {
                    files->reject();
                    return;
                }
                // Only the first file decides the folder; the others add just their names, so
                // files from different folders would not be found.
                files->setDirectory(QFileInfo(m_files.front()).absolutePath());
                QStringList names;
                for (const QString& file : m_files)
                    names << QFileInfo(file).fileName();
                // One name is typed as it is; several are each put in quotes, the form Qt's dialog
                // splits into separate files. plant.bkp and second.bkp become "plant.bkp"
                // "second.bkp". The edit is found by the object name it has in Qt's own dialog, so
                // this needs the non-native one.
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(names.size() == 1 ? names.front() : '"' + names.join("\" \"") + '"');
                // Queued: accepting may ask whether to replace the file, and that box must find
                // this poll free to answer it.
                QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
            } else if (onOther) {
                // Called once for a given dialog, as it is already marked as handled. A handler
                // that ignores a dialog leaves it to close by other means.
                onOther(modal);
            }
        });
        m_poll.start(10);
    }
    // The texts in the order the boxes appeared, which the tests rely on when they compare whole
    // lists or look at the first and last.
    QStringList Texts() const {
        QStringList texts;
        for (const modaltest::BoxSeen& b : boxes)
            texts << b.text;
        return texts;
    }
    std::vector<modaltest::BoxSeen> boxes;
    QString proposed;
    std::function<void(QWidget*)> onOther;
    // The answer to a box of that text, where it is not the role of the others.
    QMap<QString, QMessageBox::StandardButton> roles;

private:
    QMessageBox::StandardButton m_role;
    QStringList m_files;
    QTimer m_poll;
    // A guarded pointer: it turns null when the dialog is destroyed, so a later dialog that
    // happens to get the same address is not taken for one already answered.
    QPointer<QWidget> m_handled;
};

// A database window that counts what the frame asks of it.
class CountingChild : public CDBChild {
public:
    // The counters replace the real work of the window, so dispatching a command shows whether the
    // frame passed it on without changing any data.
    explicit CountingChild(I_Db* db) : CDBChild(db) {}
    void OnReduceData() override { ++reduced; }
    void CompressDynamicData() override { ++compressed; }
    void ConvertToRouteFormat() override { ++converted; }
    // The frame's rule for the online reduction command follows this value, so a test turns the
    // command on and off by setting the field.
    bool UpdateOnlineStartUi() override { return onlineStart; }
    int reduced = 0, compressed = 0, converted = 0;
    bool onlineStart = false;
};

class FrameDbCommandsTest : public ::testing::Test {
protected:
    // The ini file and the accounts file of an earlier test are removed before the accounts are
    // loaded and the application is made, so each test starts with no configured databases and no
    // stored accounts. Databases are added after this and before Start().
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
        QFile::remove(GetDbIniPath());
        QFile::remove(GetDataFolder() + "/" + CUserAccounts::FileName());
        g_UserAccounts.Load(GetDataFolder());
        RegisterProgressDialogRunner();
        m_app = std::make_unique<CPallixApp>();
    }
    // The frame goes before the application, which first lets go of its pointer to it. The rest
    // puts back state that belongs to the whole process: dialogs, signal handlers, progress
    // runner, pinned clock, accounts and ini file would otherwise reach the next test in the same
    // run.
    void TearDown() override {
        // Stays null in a test that never calls Start(), such as the one on the proposed backup
        // path.
        if (m_frame) {
            m_app->SetMainWnd(nullptr);
            delete m_frame;
            QApplication::processEvents();
        }
        SetDbDialogs(nullptr);
        m_app.reset();
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        SetProgressRunner(nullptr);
        platform::SetFixedLocalTime(nullptr);
        g_UserAccounts.SetAccountsOn(false);
        QFile::remove(GetDbIniPath());
    }
    // The database object is destroyed on return and only the file remains, free for the sqlite3
    // tool to change. Call it before Start(), which loads the list in which the tests then find
    // the database by name.
    QString MakeDatabase(const QString& name) {
        const QString path = m_Folder.file(name + ".vxb");
        std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(name, path));
        EXPECT_TRUE(db) << name.toStdString();
        return path;
    }
    // The list is loaded before the frame is made, so the frame is built with the configured
    // databases already known. EXPECT is used because the fatal ASSERT macros only work in
    // functions that return void.
    CMainFrame& Start() {
        m_app->LoadDatabaseList();
        m_frame = new CMainFrame;
        EXPECT_TRUE(m_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame->resize(1000, 700);
        m_frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        return *m_frame;
    }
    CDbList& List() { return *m_app->GetDbList(); }
    // The configured database opened in a counting window on top.
    CountingChild* OpenCounting(const QString& name) {
        I_Db* db = List().FindByName(name);
        EXPECT_TRUE(db);
        int code = 0;
        // Opened before the window is made, since the child is constructed on a database that is
        // expected to be connected and loaded.
        EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        auto* child = new CountingChild(db);
        m_frame->AddDatabaseWindow(child);
        return child;
    }
    // Asks the router anew on each call, so a change in the window's state shows without waiting
    // for a refresh of the user interface.
    bool Enabled(uint32_t id) { return m_frame->GetRouter().IsCommandEnabled(id); }

    testsupport::TempFolder m_Folder;
    std::unique_ptr<CPallixApp> m_app;
    // Made by Start() and deleted by TearDown(); it is a plain pointer so that the deletion can be
    // placed between clearing the main window and ending the application.
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrameDbCommandsTest, NewWithOnlySqliteCreatesADatabaseAndItsWindowAtOnce) {
    MakeDatabase("Plant");
    CMainFrame& frame = Start();
    // One database is too few for the quick list of the Open button.
    ASSERT_EQ(frame.GetRibbonPointers().openDb->GetSubItemCount(), 0);
    CAppDbDialogs dialogs([this] { return &List(); });
    SetDbDialogs(&dialogs);
    // With a single back-end offered there is nothing to choose, so New goes straight to its
    // dialog. The test with two back-ends covers the menu.
    ASSERT_EQ(List().GetOffered().size(), 1u);
    FrameDbCommandsAnswerer answerer;
    answerer.onOther = [](QWidget* modal) {
        // Other modal windows that may come up while the database is made are left alone; only the
        // naming dialog is filled in.
        if (!dynamic_cast<CNewDbSQLiteDlg*>(modal))
            return;
        TypeInto(modal, 1043, "Fresh");
        ClickButton(modal, IDOK);
    };
    frame.GetRouter().Dispatch(CMainFrame::ID_NEW_DB);
    I_Db* fresh = List().FindByName("Fresh");
    ASSERT_TRUE(fresh);
    // The one typed word is followed through: "Fresh" names the ini section, the file in the
    // program's database folder, the entry in the list and the title of the window.
    EXPECT_EQ(platform::GetPrivateProfileString("Fresh", "DbFile", "", GetDbIniPath()),
              GetDatabaseFolder() + "/Fresh.vxb");
    ASSERT_TRUE(frame.FindDbChild(fresh));
    EXPECT_EQ(frame.FindDbChild(fresh)->windowTitle(), "Fresh");
    EXPECT_TRUE(answerer.boxes.empty()) << answerer.Texts().join('|').toStdString();
    // The Open button's quick list is rebuilt with the new database.
    const platform::ui::RibbonElement* open = frame.GetRibbonPointers().openDb;
    QStringList listed;
    for (int i = 0; i < open->GetSubItemCount(); ++i)
        listed << open->GetSubItem(i)->GetText();
    EXPECT_EQ(listed, (QStringList{"Plant", "Fresh"}));
    // This file lies in the program's database folder and not in the test's temporary one, so the
    // test has to remove it itself.
    QFile::remove(GetDatabaseFolder() + "/Fresh.vxb");
}

TEST_F(FrameDbCommandsTest, OpenRunsTheDialogAndIsDeniedWithoutTheReadRight) {
    CMainFrame& frame = Start();
    bool dialogShown = false;
    {
        // The inner scope ends this answerer before the second part. Two polls alive at once would
        // both react to the next dialog, and the first would keep recording boxes meant for the
        // second.
        FrameDbCommandsAnswerer answerer;
        answerer.onOther = [&](QWidget* modal) {
            dialogShown = dynamic_cast<COpenDbDlg*>(modal) != nullptr;
            if (dialogShown)
                modal->close();
        };
        frame.GetRouter().Dispatch(CMainFrame::ID_OPEN_DB);
    }
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(Enabled(CMainFrame::ID_OPEN_DB));

    // With accounts on and nobody logged in there is no read right. The command is still
    // dispatched, and has to answer with the message alone and never reach the dialog.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(nullptr);
    FrameDbCommandsAnswerer denied;
    bool shownAgain = false;
    denied.onOther = [&](QWidget* modal) {
        shownAgain = true;
        modal->close();
    };
    frame.GetRouter().Dispatch(CMainFrame::ID_OPEN_DB);
    EXPECT_EQ(denied.Texts(), QStringList{g_strCommon.msgNoPremision});
    EXPECT_FALSE(shownAgain);
}

TEST_F(FrameDbCommandsTest, TheBackupIsProposedInTheDatabaseFolderAtTheLocalTime) {
    // 5 March 2024, 07:09 gives 20240305_0709: month, day, hour and minute are padded to two
    // digits, seconds are left out, and the space in "Plant A" is kept. No frame is needed, as the
    // path is computed by a static function.
    SYSTEMTIME pinned{};
    pinned.wYear = 2024;
    pinned.wMonth = 3;
    pinned.wDay = 5;
    pinned.wHour = 7;
    pinned.wMinute = 9;
    platform::SetFixedLocalTime(&pinned);
    EXPECT_EQ(CMainFrame::ProposedBackupPath("Plant A"), GetDatabaseFolder() + "/Plant A-20240305_0709.bkp");
}

// Three rows of measured data beside the tree of a new database.
void AddMeasuredRows(const QString& path) {
    FrameDbCommandsSqlite(path, "INSERT INTO Tbl_Cell_Stats(CellId, TimeFrom, TimeTo, Size, Count) VALUES"
                                "(1, 45000, 45001, 8, 1), (1, 45001, 45002, 8, 1), (1, 45002, 45003, 8, 1);");
    // The insert reports no failure by itself, so the rows are counted. Without this check a test
    // expecting "0" rows in a backup could pass on a source that never had any.
    ASSERT_EQ(FrameDbCommandsSqlite(path, "SELECT count(*) FROM Tbl_Cell_Stats;"), "3");
}

TEST_F(FrameDbCommandsTest, BackupCopiesTheTreeWithOrWithoutTheMeasuredDataAsAnswered) {
    // The proposed name holds the minute: a pinned clock keeps it from turning mid-test.
    SYSTEMTIME pinned{};
    pinned.wYear = 2024;
    pinned.wMonth = 3;
    pinned.wDay = 5;
    pinned.wHour = 7;
    pinned.wMinute = 9;
    platform::SetFixedLocalTime(&pinned);
    // The rows are written before Start(), while the program does not have the file open.
    AddMeasuredRows(MakeDatabase("Plant"));
    CMainFrame& frame = Start();
    OpenCounting("Plant");
    // The expected number of tree rows is read from the source instead of being written down, so
    // the test does not depend on how many a new database begins with.
    const QString treeRows =
        FrameDbCommandsSqlite(m_Folder.file("Plant.vxb"), "SELECT count(*) FROM Tbl_Tree;");
    const struct {
        QMessageBox::StandardButton answer;
        const char* file;
        QString dataRows; // empty: no backup made
    } cases[] = {
        {QMessageBox::Yes, "with.bkp", "3"},
        {QMessageBox::No, "without.bkp", "0"},
        {QMessageBox::Cancel, "cancelled.bkp", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = m_Folder.file(c.file);
        // The same answer is used for every box of the command. The closing message needs no
        // answer of its own: where it lacks the button asked for, its first button is clicked.
        FrameDbCommandsAnswerer answerer(c.answer, {target});
        frame.GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        // Checked for Cancel as well: the file is chosen before the question about the measured
        // data, so the dialog appears in all three cases.
        EXPECT_EQ(answerer.proposed, CMainFrame::ProposedBackupPath("Plant"));
        ASSERT_FALSE(answerer.boxes.empty());
        EXPECT_EQ(answerer.boxes.front().text, g_strCommon.qryBackupWithData);
        if (c.dataRows.isEmpty()) {
            // Cancel ends the command at the question: no second box, and no file, not even an
            // empty one.
            EXPECT_EQ(answerer.boxes.size(), 1u);
            EXPECT_FALSE(QFile::exists(target));
            continue;
        }
        EXPECT_EQ(answerer.Texts().last(),
                  FormatString(g_strCommon.msgTreeBackuped, QString("Plant"), target));
        // The answer No gives "0" and not an empty string, so the table exists in the backup and
        // only its rows are left out.
        EXPECT_EQ(FrameDbCommandsSqlite(target, "SELECT count(*) FROM Tbl_Cell_Stats;"), c.dataRows);
        EXPECT_EQ(FrameDbCommandsSqlite(target, "SELECT count(*) FROM Tbl_Tree;"), treeRows);
    }
    // After all three runs the source still has its rows; leaving the measured data out must not
    // remove it from the plant.
    EXPECT_EQ(FrameDbCommandsSqlite(m_Folder.file("Plant.vxb"), "SELECT count(*) FROM Tbl_Cell_Stats;"), "3");
}

TEST_F(FrameDbCommandsTest, BackupIntoTheFileOfAnotherConfiguredDatabaseIsRefusedAndLeavesItAlone) {
    MakeDatabase("Plant");
    const QString other = MakeDatabase("Other");
    AddMeasuredRows(other);
    const QString link = m_Folder.file("link.bkp");
    // A link gives the other database's file a second path. Comparing path names alone would let
    // this target through, so the refusal has to recognise the file itself.
    ASSERT_TRUE(QFile::link(other, link));
    // Whole bytes and not row counts are compared, so even a touched header or an added page would
    // show.
    const QByteArray before = testsupport::ReadBytes(other);
    CMainFrame& frame = Start();
    OpenCounting("Plant");
    for (const QString& target : {other, link}) {
        SCOPED_TRACE(target.toStdString());
        FrameDbCommandsAnswerer answerer(QMessageBox::Yes, {target});
        frame.GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        ASSERT_FALSE(answerer.boxes.empty());
        EXPECT_EQ(answerer.Texts().last(),
                  FormatString(g_strCommon.msgTreeBackupFailed, QString("Plant"), target) + u'\n' +
                      g_strDb.BackupNotMade);
        // The refusal comes before the question about the measured data, so the user is not asked
        // about a backup that cannot be made.
        EXPECT_FALSE(answerer.Texts().contains(g_strCommon.qryBackupWithData));
        EXPECT_EQ(testsupport::ReadBytes(other), before);
    }
    EXPECT_EQ(FrameDbCommandsSqlite(other, "SELECT count(*) FROM Tbl_Cell_Stats;"), "3");
}

// Dynamic records of 10 kB of random bytes each for the first cell, beside the tree.
void AddDynamicRecords(const QString& path, int count) {
    // The recursive query counts from 1 to the wanted number and gives each record its own time,
    // 45001 for the first. The size of the file follows from the count: 200 records hold 2,000,000
    // bytes of data, and random bytes cannot be packed smaller. The tests choose their counts
    // against file size limits.
    FrameDbCommandsSqlite(path,
                          QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                         "WHERE x < %1) INSERT INTO Tbl_Cell_Dyns(CellId, Time, Data, Size) "
                                         "SELECT 1, 45000 + x, randomblob(10000), 10000 FROM n;")
                              .arg(count));
    // An ASSERT in a helper only leaves the helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so
    // that the test itself stops too.
    ASSERT_EQ(FrameDbCommandsSqlite(path, "SELECT count(*) FROM Tbl_Cell_Dyns;"), QString::number(count));
}

// user_version is a number in the SQLite file header that is left to the application. It reads 0
// where nothing has set it, which is how an unmarked backup is recognised.
QString BackupMark(const QString& path) {
    return FrameDbCommandsSqlite(path, "PRAGMA user_version;");
}

// An earlier backup at the chosen path stays as it was until a whole new one replaces it: when
// the question is cancelled and when the copy fails on a full disk, nothing is left beside it.
TEST_F(FrameDbCommandsTest, ABackupOntoAnEarlierOneKeepsItUntilAWholeCopyReplacesIt) {
    const QString plant = MakeDatabase("Plant");
    // 200 records make at least 2,000,000 bytes, above the limit of 1500 * 1024 = 1,536,000 used
    // below, so a backup with data cannot fit while one without it does.
    ASSERT_NO_FATAL_FAILURE(AddDynamicRecords(plant, 200));
    CMainFrame& frame = Start();
    OpenCounting("Plant");
    const QString target = m_Folder.file("earlier.bkp");
    const QString failed = FormatString(g_strCommon.msgTreeBackupFailed, QString("Plant"), target) + u'\n' +
                           g_strDb.BackupNotMade;
    {
        // The earlier backup, without the measured data: small beside the new one.
        FrameDbCommandsAnswerer answerer(QMessageBox::No, {target});
        frame.GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        ASSERT_EQ(answerer.Texts().last(),
                  FormatString(g_strCommon.msgTreeBackuped, QString("Plant"), target));
    }
    const QByteArray earlier = testsupport::ReadBytes(target);
    // The earlier backup has to be smaller than the limit; only then does the failure below come
    // from the size of the new copy.
    ASSERT_LT(earlier.size(), 1500 * 1024);
    EXPECT_EQ(BackupMark(target), QString::number(DB_SQLite::kWholeBackupMark));
    const struct {
        const char* name;
        QMessageBox::StandardButton withData;
        rlim_t fileSizeLimit; // 0: none
        QString told;
    } cases[] = {
        {"cancelled at the question", QMessageBox::Cancel, 0, g_strCommon.qryBackupWithData},
        {"on a full disk", QMessageBox::Yes, 1500 * 1024, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDbCommandsAnswerer answerer(QMessageBox::Yes, {target});
        // Only the question about the data gets the answer of the case. Any other box, such as one
        // asking whether to replace the existing file, is answered Yes, so the command gets as far
        // as that question.
        answerer.roles[g_strCommon.qryBackupWithData] = c.withData;
        {
            // Held by pointer so that the limit exists only in the case that asks for one. It ends
            // with the braces, before the files are read and compared.
            std::unique_ptr<testsupport::ScopedFileSizeLimit> full;
            if (c.fileSizeLimit)
                full = std::make_unique<testsupport::ScopedFileSizeLimit>(c.fileSizeLimit);
            frame.GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
        }
        ASSERT_FALSE(answerer.boxes.empty());
        EXPECT_EQ(answerer.Texts().last(), c.told);
        // After the question only the one plain text: no record of the failed statement.
        const QStringList texts = answerer.Texts();
        // Boxes before the question may include the one about replacing the file, so only what
        // follows it is compared: nothing after Cancel, and exactly the failure text on the full
        // disk.
        EXPECT_EQ(texts.mid(texts.indexOf(g_strCommon.qryBackupWithData) + 1),
                  c.fileSizeLimit ? QStringList{failed} : QStringList{})
            << texts.join(u'|').toStdString();
        EXPECT_TRUE(testsupport::ReadBytes(target) == earlier) << "the earlier backup was changed";
        // A leftover journal or partial file would take up room, and a -wal or -journal beside the
        // kept backup could be taken by SQLite as belonging to it.
        for (const QString& beside :
             {target + "-wal", target + "-journal", DB_SQLite::PartialBackupPath(target)})
            EXPECT_FALSE(QFile::exists(beside)) << beside.toStdString();
    }
    // With room, the new backup takes the earlier one's place, whole and marked.
    FrameDbCommandsAnswerer answerer(QMessageBox::Yes, {target});
    frame.GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
    EXPECT_EQ(answerer.Texts().last(), FormatString(g_strCommon.msgTreeBackuped, QString("Plant"), target));
    // The earlier backup was made without the measured data, so 200 records can only come from the
    // new one.
    EXPECT_EQ(FrameDbCommandsSqlite(target, "SELECT count(*) FROM Tbl_Cell_Dyns;"), "200");
    EXPECT_EQ(BackupMark(target), QString::number(DB_SQLite::kWholeBackupMark));
    EXPECT_FALSE(QFile::exists(DB_SQLite::PartialBackupPath(target)));
}

// The variable has two uses: it hands the child process its folder, and its presence tells the
// test that it is being run as that child.
constexpr const char* kBackupChildFolder = "ORVEX_BACKUP_CHILD_FOLDER";

// In a child of the test below, which ends it part way: a backup of a plant with many records.
class FrameBackupEndedChild : public FrameDbCommandsTest {};

// In an ordinary run the variable is not set and the test skips itself. It has no expectations
// after the dispatch, because the parent is meant to end the process while the backup is being
// written.
TEST_F(FrameBackupEndedChild, BacksUpALargePlant) {
    const QString folder = qEnvironmentVariable(kBackupChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by FrameRestoreTest.ABackupEndedPartWayLeavesNothingThatRestoreTakesForWhole";
    const QString plant = folder + "/Big.vxb";
    // Not made with MakeDatabase(), which uses this process's own temporary folder: the files must
    // lie where the parent can watch them grow and find them after the child is gone.
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt("Big", plant));
    ASSERT_TRUE(made);
    // The database is let go of before the sqlite3 process writes its records into the file.
    made.reset();
    // 3000 records are about 30 MB, far more than the 4 MB after which the parent ends the child,
    // so the copy should still be under way at that point.
    ASSERT_NO_FATAL_FAILURE(AddDynamicRecords(plant, 3000));
    CMainFrame& frame = Start();
    OpenCounting("Big");
    FrameDbCommandsAnswerer answerer(QMessageBox::Yes, {folder + "/big.bkp"});
    frame.GetRouter().Dispatch(CMainFrame::ID_DB_BACKUP);
}

// A database window that will not close.
class FrameDbCommandsStubbornChild : public CDBChild {
public:
    using CDBChild::CDBChild;

protected:
    // The frame asks this before closing a window; the refusal leads the restore into the path
    // where the old window has to stay.
    bool CanClose() override { return false; }
};

// "Plant" open in a window on top, and a backup of it whose tree holds one more branch.
class FrameRestoreTest : public FrameDbCommandsTest {
protected:
    // The backup is a plain copy of the plant with one added branch, so "Pump 7" tells the two
    // apart: a count of 1 in the plant's file means the restore took place, 0 that it was left
    // alone. The copy is made and changed before Start(), while nothing has either file open.
    void SetUp() override {
        FrameDbCommandsTest::SetUp();
        m_Plant = MakeDatabase("Plant");
        m_Backup = m_Folder.file("plant.bkp");
        ASSERT_TRUE(QFile::copy(m_Plant, m_Backup));
        FrameDbCommandsSqlite(m_Backup,
                              "INSERT INTO Tbl_Tree(Name, Parent, SortId, Type) VALUES('Pump 7', 1, 9, 2);");
        ASSERT_EQ(FrameDbCommandsSqlite(m_Backup, "SELECT count(*) FROM Tbl_Tree WHERE Name = 'Pump 7';"),
                  "1");
        // As a finished backup of this version is marked.
        FrameDbCommandsSqlite(m_Backup,
                              QStringLiteral("PRAGMA user_version = %1;").arg(DB_SQLite::kWholeBackupMark));
        Start();
        m_Db = List().FindByName("Plant");
        ASSERT_TRUE(m_Db);
    }
    // The window shown on top, the stubborn one when asked.
    CDBChild* OpenWindow(bool stubborn = false) {
        int code = 0;
        EXPECT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        CDBChild* child = stubborn ? new FrameDbCommandsStubbornChild(m_Db) : new CDBChild(m_Db);
        m_frame->AddDatabaseWindow(child);
        return child;
    }
    // Gives back the texts of all boxes in order, so a test compares the whole conversation and an
    // unexpected extra message fails it. Boxes not named in the roles are answered Yes.
    QStringList Restore(const QStringList& files,
                        const QMap<QString, QMessageBox::StandardButton>& roles = {}) {
        FrameDbCommandsAnswerer answerer(QMessageBox::Yes, files);
        answerer.roles = roles;
        m_frame->GetRouter().Dispatch(CMainFrame::ID_DB_RESTORE);
        // Lets the events the command left queued run before a test looks at the windows.
        QApplication::processEvents();
        return answerer.Texts();
    }
    QString Overwrite() const {
        return FormatString(g_strCommon.msgTreeRestoreWillOverwrite, QString("Plant"));
    }
    QString Message(const QString& text, const QString& backup) const {
        return FormatString(text, QString("Plant"), backup);
    }
    // Looks at the tree loaded in memory, while PumpsInFile() looks at the file. A restore has to
    // change both, so the test of the plain case checks both.
    bool TreeHasPump() const {
        for (const auto& [id, branch] : m_Db->GetTreeItemMap())
            if (branch && branch->GetName() == "Pump 7")
                return true;
        return false;
    }
    QString PumpsInFile() const {
        return FrameDbCommandsSqlite(m_Plant, "SELECT count(*) FROM Tbl_Tree WHERE Name = 'Pump 7';");
    }

    QString m_Plant, m_Backup;
    I_Db* m_Db = nullptr;
};

TEST_F(FrameRestoreTest, ReplacesTheTreeAndReopensTheDatabaseInANewWindow) {
    // The guarded pointer becomes null when the old window is destroyed. Comparing addresses would
    // not prove a new window, as the new one may be given the old one's address.
    QPointer<CDBChild> old = OpenWindow();
    EXPECT_EQ(Restore({m_Backup}),
              QStringList({Overwrite(), Message(g_strCommon.msgTreeRestored, m_Backup)}));
    EXPECT_EQ(PumpsInFile(), "1");
    EXPECT_TRUE(old.isNull());
    CDBChild* reopened = m_frame->FindDbChild(m_Db);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(m_Db->IsConnected());
    EXPECT_TRUE(TreeHasPump());
}

TEST_F(FrameRestoreTest, EscapeAtTheOverwriteQuestionAnswersNoAndLeavesTheDatabase) {
    CDBChild* child = OpenWindow();
    // This test has its own poll because it must press a key instead of clicking a button. The
    // three flags tell the possible ways apart: the question came, Esc left it up, or Esc went on
    // to choosing a file.
    bool asked = false, fileDialog = false, stayed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            // The box being there on a later tick means that the key did not close it. It is then
            // closed with No, so that the test fails on its expectation and does not hang.
            if (asked) {
                // Esc did not end it: No ends the command.
                stayed = true;
                box->button(QMessageBox::No)->click();
                return;
            }
            asked = true;
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            fileDialog = true;
            files->reject();
        }
    });
    poll.start(10);
    m_frame->GetRouter().Dispatch(CMainFrame::ID_DB_RESTORE);
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(stayed) << "Esc left the question up";
    EXPECT_FALSE(fileDialog) << "Esc went on to the restore";
    EXPECT_EQ(m_frame->FindDbChild(m_Db), child);
    EXPECT_EQ(PumpsInFile(), "0");
}

TEST_F(FrameRestoreTest, TwoFilesChosenDoNothing) {
    const QString second = m_Folder.file("second.bkp");
    ASSERT_TRUE(QFile::copy(m_Backup, second));
    CDBChild* child = OpenWindow();
    // The overwrite question is the only box: with two files the command ends without restoring
    // either and without a message.
    EXPECT_EQ(Restore({m_Backup, second}), QStringList{Overwrite()});
    EXPECT_EQ(PumpsInFile(), "0");
    EXPECT_EQ(m_frame->FindDbChild(m_Db), child);
}

TEST_F(FrameRestoreTest, AWindowThatRefusesToCloseKeepsItsDatabaseOpen) {
    CDBChild* child = OpenWindow(true);
    // The restore counts as done although the window stayed: the file has the new tree and the
    // usual message is shown. Only the reopening in a new window does not take place.
    EXPECT_EQ(Restore({m_Backup}),
              QStringList({Overwrite(), Message(g_strCommon.msgTreeRestored, m_Backup)}));
    EXPECT_EQ(PumpsInFile(), "1");
    EXPECT_EQ(m_frame->FindDbChild(m_Db), child);
    EXPECT_TRUE(m_Db->IsConnected());
    // The restore freed the loaded tree: the window shows none of its items any more.
    ASSERT_TRUE(child->GetTree());
    EXPECT_EQ(child->GetTree()->GetRowCount(), 0);
    EXPECT_EQ(child->GetTree()->GetRootItem(), nullptr);
    // The tree is empty but still tied to its database, so it is the items that were let go of and
    // not the connection between window and database.
    EXPECT_EQ(child->GetTree()->GetDb(), m_Db);
}

TEST_F(FrameRestoreTest, AFileThatIsNoDatabaseFailsAtItsConnection) {
    const QString junk = m_Folder.file("junk.bkp");
    // 4096 letters have no SQLite header, so the file cannot be opened as a database. The failure
    // shows at the connection, before anything in the plant is replaced.
    ASSERT_TRUE(testsupport::WriteBytes(junk, QByteArray(4096, 'x')));
    CDBChild* child = OpenWindow();
    EXPECT_EQ(Restore({junk}), QStringList({Overwrite(), g_strDb.FailToConnect}));
    EXPECT_EQ(m_frame->FindDbChild(m_Db), child);
    EXPECT_TRUE(m_Db->IsConnected());
    EXPECT_TRUE(m_Db->GetTreeRoot());
}

TEST_F(FrameRestoreTest, ACopyThatFailsLeavesTheActiveDatabaseAndItsWindow) {
    // The database's own file under another name: a restore from itself fails.
    const QString self = m_Folder.file("self.bkp");
    // The linked path differs from the plant's but leads to the same file, so the copy fails after
    // the file has been accepted as a readable database.
    ASSERT_TRUE(QFile::link(m_Plant, self));
    CDBChild* child = OpenWindow();
    const QStringList texts = Restore({self});
    // Only the first and last texts are fixed; the failed copy may add messages of its own between
    // them.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.front(), Overwrite());
    EXPECT_EQ(texts.back(), Message(g_strCommon.msgTreeRestoreFailed, self));
    EXPECT_EQ(m_frame->FindDbChild(m_Db), child);
    EXPECT_TRUE(m_Db->IsConnected());
    EXPECT_TRUE(m_Db->GetTreeRoot());
    // The window shows the tree it let go of for the restore again.
    ASSERT_TRUE(child->GetTree());
    // The same root object as the database's, not just some rows: the window must not go on
    // showing items of a tree that was freed.
    EXPECT_EQ(child->GetTree()->GetRootItem(), m_Db->GetTreeRoot());
    EXPECT_GT(child->GetTree()->GetRowCount(), 0);
}

// Every row of every table of the file, and its schema.
QString FrameDbCommandsDump(const QString& file) {
    // The dump is SQL text, so two dumps are equal when schema and rows are equal, even if the
    // pages in the file are arranged differently. That makes it fit for showing that a failed
    // restore changed nothing.
    return FrameDbCommandsSqlite(file, ".dump");
}

// A restore whose commit meets a full disk is told as failed and leaves every table of the
// database as it was, none of them replaced by the backup's.
TEST_F(FrameRestoreTest, ARestoreThatCannotCommitIsToldAndLeavesTheDatabaseAsItWas) {
    // 300 records bring at least 3,000,000 bytes, nearly three times the limit of 1,048,576 set
    // below, so the restored tables cannot be written.
    ASSERT_NO_FATAL_FAILURE(AddDynamicRecords(m_Backup, 300));
    const QString before = FrameDbCommandsDump(m_Plant);
    // The plant itself must be under the limit, so that it is the growth caused by the restore
    // that meets it.
    ASSERT_LT(QFileInfo(m_Plant).size(), 1024 * 1024);
    CDBChild* child = OpenWindow();
    QStringList texts;
    {
        const testsupport::ScopedFileSizeLimit full(1024 * 1024);
        texts = Restore({m_Backup});
    }
    // The limit is met where the restore's pages are written, at its commit: one plain text, and
    // SQLite's record of the failed commit in the log only.
    EXPECT_EQ(texts, QStringList({Overwrite(), Message(g_strCommon.msgTreeRestoreFailed, m_Backup)}));
    // Compared inside EXPECT_TRUE so that a failure prints one sentence and not two whole dumps.
    EXPECT_TRUE(FrameDbCommandsDump(m_Plant) == before) << "the database's tables changed";
    EXPECT_EQ(m_frame->FindDbChild(m_Db), child);
    EXPECT_TRUE(m_Db->GetTreeRoot());
}

// A backup of an earlier version carries no mark: it restores after the warning that names what
// it lacks, and declined, changes nothing.
TEST_F(FrameRestoreTest, AnUnmarkedBackupRestoresOnlyAfterTheWarning) {
    // Takes back the mark that SetUp() put on the backup.
    FrameDbCommandsSqlite(m_Backup, "PRAGMA user_version = 0;");
    OpenWindow();
    const QString warning = FormatString(g_strDb.RestoreBackupUnmarked, m_Backup);
    // Only the warning is answered No; the overwrite question before it still gets Yes. The second
    // call passes no roles, so there the warning is accepted and the restore goes through.
    EXPECT_EQ(Restore({m_Backup}, {{warning, QMessageBox::No}}), QStringList({Overwrite(), warning}));
    EXPECT_EQ(PumpsInFile(), "0");
    EXPECT_TRUE(m_Db->IsConnected());
    EXPECT_EQ(Restore({m_Backup}),
              QStringList({Overwrite(), warning, Message(g_strCommon.msgTreeRestored, m_Backup)}));
    EXPECT_EQ(PumpsInFile(), "1");
}

// A backup whose pages are damaged is refused, told with what the check of the file found.
TEST_F(FrameRestoreTest, ADamagedBackupIsRefusedWithWhatWasFound) {
    ASSERT_NO_FATAL_FAILURE(AddDynamicRecords(m_Backup, 100));
    // One page among the records' pages overwritten: the tree and the cells still load.
    QFile file(m_Backup);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The integer divisions round the middle of the file down to the start of a page. For
    // 1,110,016 bytes (271 pages) half is 555,008, which lies in page 135 counted from 0, so the
    // write begins at 552,960 and covers exactly that page.
    ASSERT_TRUE(file.seek(file.size() / 2 / 4096 * 4096));
    ASSERT_EQ(file.write(QByteArray(4096, '\xff')), 4096);
    file.close();
    OpenWindow();
    const QString before = FrameDbCommandsDump(m_Plant);
    const QStringList texts = Restore({m_Backup});
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_EQ(texts.front(), Overwrite());
    // The bar stands where the finding will be, as its wording comes from the check and is not
    // known here. The text is then compared in two parts, before and after the bar.
    const QString told = FormatString(g_strDb.RestoreBackupDamaged, m_Backup, QStringLiteral("|"));
    EXPECT_TRUE(texts.back().startsWith(told.section('|', 0, 0))) << texts.back().toStdString();
    EXPECT_TRUE(texts.back().endsWith(told.section('|', 1))) << texts.back().toStdString();
    // The expected text already counts one character for the bar, so being more than 5 longer
    // means that the finding has at least 7 characters and is not left empty.
    EXPECT_GT(texts.back().size(), told.size() + 5) << "the finding is named";
    EXPECT_TRUE(FrameDbCommandsDump(m_Plant) == before) << "the database's tables changed";
    EXPECT_TRUE(m_Db->IsConnected());
}

// The program ended during a backup: nothing at the chosen path, and the file it left part way,
// under a backup's name as an earlier version would have left it, is refused with its reason.
TEST_F(FrameRestoreTest, ABackupEndedPartWayLeavesNothingThatRestoreTakesForWhole) {
    const QString folder = m_Folder.file("child");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/big.bkp";
    const QString partial = DB_SQLite::PartialBackupPath(target);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kBackupChildFolder, folder);
    // The child's own temporary root is not removed when it is ended: it goes with the folder.
    ASSERT_TRUE(QDir().mkpath(folder + "/tmp"));
    env.insert("TMPDIR", folder + "/tmp");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, with the filter set to the one test that does the
    // backup.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FrameBackupEndedChild.BacksUpALargePlant")});
    ASSERT_TRUE(child.waitForStarted());
    // Ended once the copy has written a good part of the records.
    auto written = [&] {
        qint64 bytes = 0;
        // Counts both the final and the partial path and their -wal files, since new pages may go
        // to the -wal first. A file that does not exist adds 0.
        for (const QString& file : {target, target + "-wal", partial, partial + "-wal"})
            bytes += QFileInfo(file).size();
        return bytes;
    };
    QElapsedTimer clock;
    clock.start();
    // Ends when the child has finished, when 4,194,304 bytes are written or after a minute,
    // whichever comes first; the check that follows sorts out the first case.
    while (child.state() == QProcess::Running && written() < 4 * 1024 * 1024 && clock.elapsed() < 60000)
        QThread::msleep(2);
    // Noted before the kill, as afterwards the child is gone in either case. If it had already
    // finished, the rest would be looking at a whole backup and prove nothing.
    const bool running = child.state() == QProcess::Running;
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child does no cleaning up. Waiting for its end makes sure
    // that the files no longer change when they are examined.
    child.waitForFinished(10000);
    ASSERT_TRUE(running) << "the backup ended before it could be ended part way: "
                         << QString::fromLocal8Bit(child.readAll()).toStdString();
    EXPECT_FALSE(QFile::exists(target)) << "a part of the tables at the backup's path";
    // What was left, as an earlier version left it at the path.
    const QString left = QFile::exists(partial) ? partial : target;
    const QString older = m_Folder.file("older.bkp");
    // SQLite finds the -wal and -shm files by the name of the database, so the three must be
    // renamed together or the pages still in the -wal would be lost. A missing one just makes its
    // rename return false.
    for (const char* end : {"", "-wal", "-shm"})
        QFile::rename(left + end, older + end);
    ASSERT_TRUE(QFile::exists(older));
    OpenWindow();
    const QString before = FrameDbCommandsDump(m_Plant);
    const QString warning = FormatString(g_strDb.RestoreBackupUnmarked, older);
    EXPECT_EQ(Restore({older}, {{warning, QMessageBox::No}}), QStringList({Overwrite(), warning}));
    EXPECT_TRUE(FrameDbCommandsDump(m_Plant) == before) << "the database's tables changed";
}

TEST_F(FrameDbCommandsTest, OnlineReductionMovesTheSettingsIntoADatabaseThatHoldsNone) {
    MakeDatabase("Plant");
    CMainFrame& frame = Start();
    CountingChild* child = OpenCounting("Plant");
    child->onlineStart = true;
    I_Db* db = child->GetDb();
    ReductionRuleSet rules;
    SetDefaultReductionRules(rules);
    // Zeros for the switch and the periods stand for a database without settings of its own, so
    // the first pass has to take them from the user's settings.
    db->SetOnlineReductionParams(0, 0, 0, 0, rules);
    // The user setting is process-wide: the old value is kept and put back at the end of the test.
    // The 3 hours set here are what the dialog should show as "3h" on the first pass.
    const double savedHours = std::exchange(g_UserGlobalSettings.Reduce_Frequency_hrs, 3.0);
    InitLog();
    const QString logLine = "Reduction parameters were moved into database USER:" + GetWindowsUserName();
    const auto logLines = [&] { return testsupport::ReadUtf16LeText(GetLogFilePath()).count(logLine); };
    // The log may hold the same line from before, so the count is compared with this starting
    // value.
    const int linesBefore = logLines();

    // Both passes use the same database and the order matters: the first moves the settings into
    // it, the second finds them there.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        QString interval;
        FrameDbCommandsAnswerer answerer(QMessageBox::Yes);
        answerer.onOther = [&](QWidget* modal) {
            if (!dynamic_cast<ReduceDMDlg*>(modal))
                return;
            // Read before the new text is typed, so it shows where the dialog got its value: "3h"
            // from the user's settings on the first pass, "2h" from the database on the second.
            interval = Item<QLineEdit>(modal, 2164)->text();
            TypeInto(modal, 2164, "2h");
            // Queued: OK may ask its question, which the poll must be free to answer.
            QMetaObject::invokeMethod(
                modal, [modal] { ClickButton(modal, IDOK); }, Qt::QueuedConnection);
        };
        frame.GetRouter().Dispatch(CMainFrame::ID_ONLINE_REDUCTION);
        EXPECT_EQ(interval, held ? "2h" : "3h");
        int enabled = 0, shrink = 0;
        double periodS = 0, longestS = 0;
        db->GetOnlineReductionParams(enabled, periodS, longestS, shrink, rules);
        EXPECT_EQ(enabled, 1);
        // The interval is kept in seconds: "2h" is 2 * 3600 = 7200.
        EXPECT_EQ(periodS, 7200.0);
        EXPECT_EQ(answerer.Texts().contains(g_strDataReduceDlg.MovingParamsIntoDB), !held);
        // One line more than at the start after both passes: the first writes it, and the second,
        // with nothing to move, adds none.
        EXPECT_EQ(logLines(), linesBefore + 1);
    }
    CloseLog();
    g_UserGlobalSettings.Reduce_Frequency_hrs = savedHours;
}

TEST_F(FrameDbCommandsTest, TheReductionCommandsReachTheWindowAndFollowItsRules) {
    MakeDatabase("Plant");
    CMainFrame& frame = Start();
    for (uint32_t id :
         {CMainFrame::ID_DB_BACKUP, CMainFrame::ID_DB_RESTORE, CMainFrame::ID_REDUCE_DATA,
          CMainFrame::ID_BIT_COMPRESS, CMainFrame::ID_ROUTE_FORMAT, CMainFrame::ID_ONLINE_REDUCTION})
        EXPECT_FALSE(Enabled(id)) << id << " without a database window";
    for (uint32_t id : {32792u, 32794u, 33511u, 34255u, 34535u, 33858u, 34415u, 34572u, 33826u, 33967u,
                        34136u, CMainFrame::ID_NEW_DB, CMainFrame::ID_OPEN_DB})
        EXPECT_TRUE(Enabled(id)) << id;

    CountingChild* child = OpenCounting("Plant");
    for (uint32_t id : {CMainFrame::ID_DB_BACKUP, CMainFrame::ID_REDUCE_DATA, CMainFrame::ID_BIT_COMPRESS,
                        CMainFrame::ID_ROUTE_FORMAT})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(CMainFrame::ID_ONLINE_REDUCTION));
    // No event or redraw comes between this and the next check; the rule is worked out when it is
    // asked for.
    child->onlineStart = true;
    EXPECT_TRUE(Enabled(CMainFrame::ID_ONLINE_REDUCTION));

    // No answerer is present for these two commands, so they have to reach the window without a
    // question of the frame's own.
    frame.GetRouter().Dispatch(CMainFrame::ID_REDUCE_DATA);
    frame.GetRouter().Dispatch(CMainFrame::ID_ROUTE_FORMAT);
    {
        // Compressing asks first. With No the window must not be called, so the count is still 0
        // below; Yes then brings it to 1.
        FrameDbCommandsAnswerer no(QMessageBox::No);
        frame.GetRouter().Dispatch(CMainFrame::ID_BIT_COMPRESS);
        EXPECT_EQ(no.Texts(), QStringList{g_strCommon.msgBitCompress});
    }
    EXPECT_EQ(child->compressed, 0);
    {
        FrameDbCommandsAnswerer yes(QMessageBox::Yes);
        frame.GetRouter().Dispatch(CMainFrame::ID_BIT_COMPRESS);
    }
    EXPECT_EQ(child->reduced, 1);
    EXPECT_EQ(child->converted, 1);
    EXPECT_EQ(child->compressed, 1);
}

// The second back-end of the New menu: offered while a test says so, under one of the frame's
// back-end numbers. Its databases are SQLite files on a "server" that takes the creating
// session and refuses every connection after it.
bool g_testServerOffered = false;
// Counted so that the test can tell one creation from none or from a choice carried out twice.
int g_testServerCreations = 0;
QString g_testServerFile;

class GoneAfterCreationDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // Works as usual until the creating session has ended, then fails each time with code 1. The
    // database can thus be created completely and still not be opened afterwards.
    bool Connect(int* code, HostWindow* arg) override {
        if (!m_sessionEnded)
            return DB_SQLite::Connect(code, arg);
        if (code)
            *code = 1;
        return false;
    }
    bool Disconnect() override {
        // Looked at before the base class disconnects, as IsConnected() would be false afterwards.
        // A disconnect without a connection does not count, and once set the flag stays set.
        m_sessionEnded = m_sessionEnded || IsConnected();
        return DB_SQLite::Disconnect();
    }

private:
    bool m_sessionEnded = false;
};

class FrameDbCommandsTestServerBackend : public DB_SQLite {
public:
    // The menu's choice is sent on as a command with this number, so it has to be one that the
    // frame handles as a back-end.
    static constexpr int kTypeId = 32794;
    using DB_SQLite::DB_SQLite;
    int GetTypeId() override { return kTypeId; }
    QString GetTypeKey() override { return "Test server"; }
    QString GetServerTypeName() override { return "Test server"; }
    // The prototype stays registered for the rest of the process; this flag keeps it out of what
    // other tests are offered.
    bool IsBackendAvailable() override { return g_testServerOffered; }
    // The caller takes over the object. When the file cannot be created it is deleted here and
    // null is returned.
    I_Db* CreateDatabase(HostWindow*) override {
        ++g_testServerCreations;
        auto* db = new GoneAfterCreationDb("Served", nullptr);
        if (db->Create(g_testServerFile))
            return db;
        delete db;
        return nullptr;
    }
};

class FrameTwoBackendsTest : public FrameDbCommandsTest {
protected:
    // The flag and the file are set before the base SetUp(), because the application made there
    // may already ask which back-ends are available.
    void SetUp() override {
        // Once a process, before the lists that make their prototypes when they are made.
        static const bool registered = [] {
            RegisterDbPrototype(DbPrototypeGroup::WhenAvailable, [](const QString& name, IDbError* sink) {
                return static_cast<I_Db*>(new FrameDbCommandsTestServerBackend(name, sink));
            });
            return true;
        }();
        (void)registered;
        g_testServerOffered = true;
        g_testServerCreations = 0;
        g_testServerFile = m_Folder.file("Served.vxb");
        FrameDbCommandsTest::SetUp();
    }
    // The flag is cleared last, after the frame and the application that used the back-end are
    // gone.
    void TearDown() override {
        FrameDbCommandsTest::TearDown();
        g_testServerOffered = false;
    }
};

TEST_F(FrameTwoBackendsTest, NewOffersBothAndTheChosenBackendsDatabaseThatDoesNotConnectStaysListed) {
    CMainFrame& frame = Start();
    ASSERT_EQ(List().GetOffered().size(), 2u);
    QStringList items;
    QTimer menuPoll;
    // A menu is a popup and not a modal widget, so the answerer does not see it and it needs a
    // poll of its own. Once the items are noted, later ticks do nothing.
    QObject::connect(&menuPoll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !items.isEmpty())
            return;
        for (QAction* a : menu->actions())
            items << a->text();
        // The second entry, index 1, is the test server; Return then picks it as a user would with
        // the keyboard.
        menu->setActiveAction(menu->actions().value(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuPoll.start(10);
    FrameDbCommandsAnswerer answerer;
    frame.GetRouter().Dispatch(CMainFrame::ID_NEW_DB);
    // The choice is posted as the back-end's command.
    EXPECT_EQ_WITHIN_MS(10000, answerer.boxes.size(), size_t(1));
    EXPECT_EQ(items, (QStringList{g_strDb.LocalFile, "Test server"}));
    EXPECT_EQ(g_testServerCreations, 1);
    // Creating succeeded and connecting did not, so there is this one message. The database stays
    // in the list and in db.ini but gets no window.
    EXPECT_EQ(answerer.Texts(), QStringList{"Connecting failed..."});
    I_Db* served = List().FindByName("Served");
    ASSERT_TRUE(served);
    EXPECT_EQ(frame.FindDbChild(served), nullptr);
    EXPECT_FALSE(served->IsConnected());
    EXPECT_EQ(platform::GetPrivateProfileString("Served", "DbFile", "", GetDbIniPath()), g_testServerFile);
    // Shows that the failure lies in the later connection only: the file was filled with its
    // tables before the session ended.
    EXPECT_GT(FrameDbCommandsSqlite(g_testServerFile, "SELECT count(*) FROM sqlite_master WHERE type='table'")
                  .toInt(),
              0)
        << "the file has the new database's content";
}

} // namespace
