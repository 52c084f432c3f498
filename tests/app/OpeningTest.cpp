// Opening databases in the running program: a database file, the default database, the
// quick list under "Open" and the back-ends under "New", and the open routine of the database
// window tools with its messages. Real SQLite files in a temporary folder, the program's own
// db.ini, the progress dialog and message boxes driven as a user would.
#include "MariaDbDriverIni.h"
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/ProgressDlg.h"
#include "controls/ConfirmLocation.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramVersion.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbHelpers.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/RibbonElement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace platform::ui;

namespace {

// An absent key reads as "<missing>", while a key stored without a value reads as an empty string.
// The tests rely on that difference to tell a cleared DefaultDB from a deleted one.
QString DbIni(const QString& section, const QString& key) {
    return platform::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), GetDbIniPath());
}

// Works on the file through the sqlite3 command line tool, so the tests can change or read a
// database without going through the program's own database code. The trim removes the line end
// the tool prints, so a query for one number compares directly with "24". If the tool does not
// start, the result is empty.
QString OpeningSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Reads "DefaultDB" while the opening's worker runs: the registered runner wraps the worker.
ProgressWorkerFn g_wrappedWorker = nullptr;
// Gets one entry for each run of the worker, so its length also tells how often the worker ran.
QStringList g_defaultsSeenInWorker;
// A job holds its worker as a plain function pointer, which cannot carry captured state. The real
// worker therefore comes in through g_wrappedWorker, which must be set before this runs. The key
// is read first, so the entry shows db.ini as it stood when the work began.
void ReadingWorker(ProgressJob* job) {
    g_defaultsSeenInWorker.append(DbIni(QStringLiteral("General"), QStringLiteral("DefaultDB")));
    g_wrappedWorker(job);
}

// Answers every message box while it lives, with Cancel where there is one, else with the
// first button, and keeps what they showed.
class OpeningBoxAnswerer {
public:
    // A modal box runs its own event loop inside the call that opened it, so the test code is
    // blocked meanwhile. The timer still fires in that loop and answers the box from there.
    OpeningBoxAnswerer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box that was clicked can still be the active modal widget at the next tick, 10 ms
            // later. Comparing it with m_handled keeps it from being recorded and clicked twice.
            if (!box || box == m_handled || !box->isVisible())
                return;
            m_handled = box;
            // Recorded before the click, because the click ends the box and its owner may then
            // destroy it.
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
                cancel->click();
            else
                box->buttons().front()->click();
        });
        m_poll.start(10);
    }
    // Picks by window title, so that a test can count error boxes apart from questions shown in
    // the same opening.
    std::vector<modaltest::BoxSeen> WithCaption(const QString& caption) const {
        std::vector<modaltest::BoxSeen> found;
        for (const modaltest::BoxSeen& box : boxes)
            if (box.caption == caption)
                found.push_back(box);
        return found;
    }
    std::vector<modaltest::BoxSeen> boxes;

private:
    // The timer is a member, so its connection, which captures this, ends together with the
    // object.
    QTimer m_poll;
    // A QPointer turns null when the box is destroyed. A later box that happens to get the same
    // address is therefore still seen as new.
    QPointer<QWidget> m_handled;
};

// The running program: its application object with the database list of db.ini, a shown
// main frame and the accounts of a fresh data folder (accounts off).
class OpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must exist before anything is written to db.ini. The ini file and the
        // accounts file of an earlier test are removed next, and the accounts are loaded only
        // after that, so that nothing of them carries over.
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        QFile::remove(GetDbIniPath());
        QFile::remove(GetDataFolder() + "/" + CUserAccounts::FileName());
        g_UserAccounts.Load(GetDataFolder());
        RegisterProgressDialogRunner();
        m_app = std::make_unique<CPallixApp>();
    }

    void TearDown() override {
        // The frame has to go before the application object, since CloseFrame still calls m_app.
        CloseFrame();
        m_app.reset();
        // Signal handling belongs to the whole process, so the defaults are put back here rather
        // than left to the next test. The same holds for the progress runner below, which one test
        // replaces with its own.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        SetProgressRunner(nullptr);
        QFile::remove(GetDbIniPath());
    }

    // A database file with the default content, configured in db.ini under its name.
    QString MakeDatabase(const QString& name, const QString& fileTitle = {}) {
        // The name becomes the entry in db.ini and the title becomes the file name. With name
        // "plant" and title "configured0", the section is [plant] and the file is configured0.vxb;
        // without a title both are the same.
        const QString path = m_folder.file((fileTitle.isEmpty() ? name : fileTitle) + ".vxb");
        // The database object is destroyed on return. What stays is the file and its db.ini entry,
        // ready for the program to open.
        std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(name, path));
        EXPECT_TRUE(db) << name.toStdString();
        return path;
    }
    // A database file that db.ini does not name.
    QString MakeUnlistedFile(const QString& title) {
        // The prefix keeps the passing entry apart from a configured database with the same title.
        // For the title "plant", [scratch-plant] is written and deleted again, and an existing
        // [plant] is left alone.
        const QString path = MakeDatabase(QStringLiteral("scratch-") + title, title);
        platform::DeletePrivateProfileSection(QStringLiteral("scratch-") + title, GetDbIniPath());
        return path;
    }

    // Reads the list from db.ini before the frame is built, so databases must be configured before
    // this call. It overwrites m_frame, so a test that starts a second time has to call CloseFrame
    // first.
    CMainFrame& Start() {
        m_app->LoadDatabaseList();
        m_frame = new CMainFrame;
        EXPECT_TRUE(m_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame->resize(1000, 700);
        m_frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        return *m_frame;
    }
    void CloseFrame() {
        // Lets TearDown call this again after a test has already closed its frame.
        if (!m_frame)
            return;
        // Detached first, so that the application does not keep a pointer to a deleted window.
        m_app->SetMainWnd(nullptr);
        delete m_frame;
        m_frame = nullptr;
        QApplication::processEvents();
    }

    CDbList& List() { return *m_app->GetDbList(); }
    // Walks the child windows from the top one down and keeps those that are database windows;
    // other kinds of child are skipped. It needs a frame, so it cannot be called after CloseFrame.
    QList<CDBChild*> DbWindows() const {
        QList<CDBChild*> windows;
        for (CMyChildFrame* child = m_frame->GetTopMdiChild(); child; child = m_frame->GetNextMdiChild(child))
            if (auto* db = dynamic_cast<CDBChild*>(child))
                windows.append(db);
        return windows;
    }
    // Keeps the order of the list, in which a newly opened file appears at the back.
    QStringList ListedNames() {
        QStringList names;
        for (I_Db* db : List().GetAll())
            names.append(db->GetName());
        return names;
    }

    testsupport::TempFolder m_folder;
    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(OpeningTest, ConfiguredFileOpensItsWindowOnceAndASecondOpenActivatesIt) {
    const QString plant = MakeDatabase("plant");
    MakeDatabase("mill");
    CMainFrame& frame = Start();

    // OpenDatabaseFile answers 1 when the database has its window afterwards, whether that window
    // is new or was already there, and 0 when the file is not opened.
    ASSERT_EQ(frame.OpenDatabaseFile(plant), 1);
    QList<CDBChild*> windows = DbWindows();
    ASSERT_EQ(windows.size(), 1);
    CDBChild* window = windows.front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("plant"));
    EXPECT_EQ(window->GetWindowKind(), 1);
    EXPECT_TRUE(window->isMaximized());
    ASSERT_TRUE(window->GetDb());
    EXPECT_TRUE(window->GetDb()->IsReady());
    EXPECT_EQ(frame.MDIGetActive(), window);

    // The other database opens beside it; opening the first again brings its window back.
    I_Db* mill = List().FindByName("mill");
    // The dialog object carries the result of the opening: the window made for the database is
    // read from it with GetCreatedWindow below.
    COpenDbDlg dialog(&frame);
    ASSERT_TRUE(OpenDatabaseWindow(&dialog, mill, true));
    EXPECT_EQ(DbWindows().size(), 2);
    EXPECT_EQ(dialog.GetCreatedWindow(), frame.FindDbChild(mill));
    // Taken out of the maximized state first, so that the check after the second open shows that
    // the opening itself maximizes the window again.
    window->showNormal();
    EXPECT_EQ(frame.OpenDatabaseFile(plant), 1);
    EXPECT_EQ(DbWindows().size(), 2) << "no second window";
    EXPECT_EQ(frame.MDIGetActive(), window);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(ListedNames(), (QStringList{"plant", "mill"})) << "no new entry";
}

TEST_F(OpeningTest, FilesThatAreNotOpened) {
    MakeDatabase("plant");
    // The file is a valid database made as upper.vxb and then renamed, so its extension is the one
    // thing that can keep it from being opened.
    const QString upper = MakeUnlistedFile("upper");
    const QString renamed = m_folder.file("upper.VXB");
    ASSERT_TRUE(QFile::rename(upper, renamed));
    CMainFrame& frame = Start();
    EXPECT_EQ(frame.OpenDatabaseFile(QString()), 0);
    EXPECT_EQ(frame.OpenDatabaseFile(m_folder.file("missing.vxb")), 0);
    EXPECT_EQ(frame.OpenDatabaseFile(renamed), 0) << "the extension is compared with its case";
    EXPECT_TRUE(DbWindows().isEmpty());
    // The refused files have left no entry in the list either.
    EXPECT_EQ(ListedNames(), QStringList{"plant"});
}

TEST_F(OpeningTest, NewFileIsNamedAfterItsTitleWithTheFirstFreeNumber) {
    struct Case {
        QStringList configured;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "plant"},
        {{"plant"}, "plant(2)"},
        // Only the plain title is counted; a number already taken is passed over.
        {{"plant", "plant(2)"}, "plant(3)"},
        {{"plant", "PLANT(2)", "plant(3)"}, "plant(4)"},
        // db.ini compares section names without case: "Plant" is taken by "plant".
        {{"Plant"}, "plant(2)"},
    };
    // Each round starts from an empty db.ini. The configured databases live in configured0.vxb,
    // configured1.vxb and so on, which leaves plant.vxb free for the file being opened. With
    // "plant" and "plant(2)" configured, the count of plain titles is one, so numbering begins at
    // 2, finds it taken and ends at 3.
    for (const Case& c : cases) {
        QFile::remove(GetDbIniPath());
        int n = 0;
        for (const QString& name : c.configured)
            MakeDatabase(name, QStringLiteral("configured%1").arg(n++));
        const QString file = MakeUnlistedFile("plant");
        CMainFrame& frame = Start();
        EXPECT_EQ(frame.OpenDatabaseFile(file), 1) << c.expected;
        const QStringList names = ListedNames();
        ASSERT_EQ(names.size(), c.configured.size() + 1);
        EXPECT_EQ(names.back(), QString::fromUtf8(c.expected)) << c.configured.join(",").toStdString();
        // The new entry is also written to db.ini under the numbered name, with the path of the
        // opened file.
        EXPECT_EQ(DbIni(c.expected, "DbFile"), file);
        ASSERT_EQ(DbWindows().size(), 1);
        EXPECT_EQ(DbWindows().front()->windowTitle(), QString::fromUtf8(c.expected));
        // The window is closed before its file is removed, and the next round creates the same
        // path again.
        CloseFrame();
        QFile::remove(file);
        for (int i = 0; i < n; ++i)
            QFile::remove(m_folder.file(QStringLiteral("configured%1.vxb").arg(i)));
    }
}

TEST_F(OpeningTest, TwoDatabasesNamedPlantGiveAThirdNumber) {
    // Two sections whose databases both carry the name "plant".
    ASSERT_TRUE(testsupport::WriteBytes(GetDbIniPath(), "[General]\r\nVersion=2\r\n"
                                                        "[plantA]\r\nType=SQLite\r\nDbase=plant\r\n"
                                                        "[plant]\r\nType=SQLite\r\nDbase=plant\r\n"));
    // Both read their file from the section of their name.
    const QString first = MakeUnlistedFile("first");
    // One key serves both entries: [plantA] carries the name "plant" and so looks for its file in
    // [plant] too.
    platform::WritePrivateProfileString("plant", "DbFile", first, GetDbIniPath());
    const QString file = MakeUnlistedFile("plant");
    CMainFrame& frame = Start();
    ASSERT_EQ(ListedNames(), (QStringList{"plant", "plant"}));
    EXPECT_EQ(frame.OpenDatabaseFile(file), 1);
    // Two databases are called plainly "plant", so numbering begins at 3. "plant(2)" is passed
    // over although no database has it.
    EXPECT_EQ(ListedNames().back(), QStringLiteral("plant(3)"));
}

TEST_F(OpeningTest, DefaultDatabaseIsClearedWhileItOpensAndStoredAgainAfterwards) {
    const QString plant = MakeDatabase("plant");
    platform::WritePrivateProfileString("General", "DefaultDB", "plant", GetDbIniPath());
    CMainFrame& frame = Start();
    // Runs a copy of the job that differs in its worker alone. The real worker is put into
    // g_wrappedWorker before the dialog starts, because ReadingWorker calls it from there.
    SetProgressRunner([](CProgress& owner, ProgressJob& job) {
        g_wrappedWorker = job.worker;
        ProgressJob wrapped = job;
        wrapped.worker = ReadingWorker;
        RunUnderProgressDialog(owner, wrapped);
    });
    // The list is global and outlives a test, so it is emptied before use.
    g_defaultsSeenInWorker.clear();
    EXPECT_TRUE(frame.OpenDefaultDatabase());
    // One entry, and an empty one: the worker ran once, and at that time the key was present
    // without a value. A deleted key would have read "<missing>".
    EXPECT_EQ(g_defaultsSeenInWorker, QStringList{QString()});
    EXPECT_EQ(DbIni("General", "DefaultDB"), QStringLiteral("plant"));
    ASSERT_EQ(DbWindows().size(), 1);
    CloseFrame();

    // A default that fails to open stays the default.
    ASSERT_TRUE(testsupport::WriteBytes(plant, QByteArray(8192, 'x')));
    // The entry in db.ini is unchanged and still names the file, so the list loads as before and
    // the failure comes with the opening itself.
    CMainFrame& again = Start();
    OpeningBoxAnswerer answerer;
    EXPECT_FALSE(again.OpenDefaultDatabase());
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, g_strDb.FailToConnect);
    EXPECT_EQ(DbIni("General", "DefaultDB"), QStringLiteral("plant"));
    EXPECT_TRUE(DbWindows().isEmpty());
}

TEST_F(OpeningTest, FailuresOfTheOpeningAndTheirMessages) {
    const QString garbage = MakeDatabase("garbage");
    // The overwritten file keeps its name and its entry but no longer begins with an SQLite
    // header.
    ASSERT_TRUE(testsupport::WriteBytes(garbage, QByteArray(4096, '\x17')));
    const QString newer = MakeDatabase("newer");
    // Version 26 is beyond what the program opens, and the stored Orvex_Version goes into the
    // message that names the version to use. Version 24, set further down, is old enough to bring
    // up the conversion question instead.
    OpeningSqlite(newer, "UPDATE Tbl_Info SET Version=26, Orvex_Version=4020003;");
    const QString older = MakeDatabase("older");
    OpeningSqlite(older, "UPDATE Tbl_Info SET Version=24;");
    CMainFrame& frame = Start();

    struct Case {
        const char* name;
        QString text; // empty: no box
    };
    const Case cases[] = {
        {"garbage", g_strDb.FailToConnect},
        {"newer", g_strDb.CantOpenHighVer + " " +
                      FormatString(g_strDb.TryOpenInOrvexVer, FormatVersionNumber(4020003))},
        // The conversion question answered with Cancel: the user declined, nothing more is said.
        {"older", QString()},
    };
    for (const Case& c : cases) {
        // A new answerer for each case, so that its boxes are those of this opening alone.
        OpeningBoxAnswerer answerer;
        COpenDbDlg dialog(&frame);
        EXPECT_FALSE(OpenDatabaseWindow(&dialog, List().FindByName(c.name), true)) << c.name;
        EXPECT_TRUE(DbWindows().isEmpty()) << c.name;
        const std::vector<modaltest::BoxSeen> errors = answerer.WithCaption(g_strCommon.Error);
        const std::vector<modaltest::BoxSeen>& boxes = answerer.boxes;
        // For "older" the one box is the conversion question, and no box carries the error
        // caption. For the other two, exactly one error box must appear.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(errors.empty()) << c.name;
            EXPECT_EQ(boxes.size(), 1u) << "only the question";
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0].text, c.text);
            EXPECT_EQ(errors[0].icon, QMessageBox::Critical);
        }
    }
    EXPECT_EQ(OpeningSqlite(older, "SELECT Version FROM Tbl_Info;"), QStringLiteral("24")) << "not converted";
}

// The close a database posts when its connection was lost: the window waits for the dialog that
// works on the database, then goes without a question; the database opens again.
TEST_F(OpeningTest, AWindowWhoseConnectionWasLostClosesOnceItsDialogEnds) {
    const QString plant = MakeDatabase("plant");
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenDatabaseFile(plant), 1);
    ASSERT_EQ(DbWindows().size(), 1);
    I_Db* db = DbWindows().front()->GetDb();
    // CloseDbWindow is given a database and has to get to its window, which the registered finder
    // makes possible.
    RegisterDbWindowFinder();
    struct FinderReset {
        // TearDown does not take the finder off, so this local does it whenever the test is left.
        ~FinderReset() { SetDbWindowFinder(nullptr); }
    } finderReset;
    OpeningBoxAnswerer answerer;
    QDialog dialog(&frame);
    // Starts at -1, so that the check for one window fails if the timers below did not run.
    int windowsWhileOpen = -1;
    // Fires once dialog.exec() is running its loop, so the close is asked for while the dialog is
    // open. The inner timer then gives a window that closes too early 600 ms to disappear before
    // it is counted.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(CloseDbWindow(db), 1);
        QTimer::singleShot(600, &dialog, [&] {
            windowsWhileOpen = int(DbWindows().size());
            dialog.reject();
        });
    });
    dialog.exec();
    EXPECT_EQ(windowsWhileOpen, 1);
    QElapsedTimer waited;
    waited.start();
    // The window closes some time after the dialog ends, so this waits for up to three seconds.
    // processEvents does not deliver deferred deletions when no event loop is running, hence the
    // explicit sendPostedEvents.
    while (!DbWindows().isEmpty() && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    EXPECT_TRUE(DbWindows().isEmpty());
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(frame.OpenDatabaseFile(plant), 1);
    EXPECT_EQ(DbWindows().size(), 1);
}

// A server database whose server refuses the connection: the user reads the server and the
// driver's reason once, and nothing after it.
TEST_F(OpeningTest, AServerThatRefusesTheConnectionIsToldOnce) {
    const MariaDbDriverIni driver;
    // Without a registered driver the opening would fail for another reason than the refused
    // connection.
    ASSERT_TRUE(driver.registered);
    // A loopback port nobody listens on.
    const int port = [] {
        // Port 0 lets the system choose a free port. The probe is destroyed when the lambda
        // returns, which closes the port again, and its number is then used for the server entry.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return int(probe.serverPort());
    }();
    platform::WritePrivateProfileString("Closed", "Type", "MySQL ODBC 5.3 Unicode Driver", GetDbIniPath());
    platform::WritePrivateProfileString("Closed", "Dbase", "Closed", GetDbIniPath());
    platform::WritePrivateProfileString("Closed", "Server", QStringLiteral("127.0.0.1:%1").arg(port),
                                        GetDbIniPath());
    platform::WritePrivateProfileString("Closed", "SQLDbName", "closed", GetDbIniPath());
    CMainFrame& frame = Start();
    OpeningBoxAnswerer answerer;
    COpenDbDlg dialog(&frame);
    I_Db* db = List().FindByName("Closed");
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(OpenDatabaseWindow(&dialog, db, true));
    EXPECT_TRUE(DbWindows().isEmpty());
    // Counts boxes of every caption, so a second message of another kind would fail the test too.
    // The text of the boxes is put together only when the count is wrong.
    ASSERT_EQ(answerer.boxes.size(), 1u) << [&] {
        std::string all;
        for (const modaltest::BoxSeen& b : answerer.boxes)
            all += "\n  [" + b.text.toStdString() + "]";
        return all;
    }();
    // Compared up to the colon, since what follows is the driver's own wording.
    EXPECT_TRUE(answerer.boxes[0].text.startsWith(
        QStringLiteral("Cannot connect to the server 127.0.0.1:%1:").arg(port)))
        << answerer.boxes[0].text.toStdString();
}

TEST_F(OpeningTest, QuickListFollowsTheDatabaseList) {
    struct Case {
        int databases;
        int items;
    };
    // The cases sit on both sides of each limit: the quick list is filled for 2 and for 16
    // databases and empty for 1 and for 17.
    for (const Case c : {Case{1, 0}, Case{2, 2}, Case{16, 16}, Case{17, 0}}) {
        QFile::remove(GetDbIniPath());
        for (int i = 0; i < c.databases; ++i)
            MakeDatabase(QStringLiteral("db%1").arg(i));
        CMainFrame& frame = Start();
        RibbonElement* open = frame.GetRibbonPointers().openDb;
        ASSERT_NE(open, nullptr);
        ASSERT_EQ(open->GetSubItemCount(), c.items) << c.databases;
        for (int i = 0; i < c.items; ++i) {
            const RibbonElement* item = open->GetSubItem(i);
            // The command ids run on from 57616 in list order, so db0 has 57616 and db15 has
            // 57631.
            EXPECT_EQ(item->GetID(), uint32_t(57616 + i));
            EXPECT_EQ(item->GetText(), QStringLiteral("db%1").arg(i));
            EXPECT_EQ(item->GetImageIndex(false), 1);
        }
        CloseFrame();
        for (int i = 0; i < c.databases; ++i)
            QFile::remove(m_folder.file(QStringLiteral("db%1.vxb").arg(i)));
    }
}

TEST_F(OpeningTest, QuickListCommandOpensTheListedDatabaseAndChecksItsIndex) {
    MakeDatabase("first");
    MakeDatabase("second");
    CMainFrame& frame = Start();
    CmdRouter& router = frame.GetRouter();
    // 57617 minus the first id 57616 gives index 1, the second database of the list.
    ASSERT_TRUE(router.Dispatch(57617));
    ASSERT_EQ(DbWindows().size(), 1);
    EXPECT_EQ(DbWindows().front()->windowTitle(), QStringLiteral("second"));

    // After a removal the index past the list's end opens nothing.
    CloseFrame();
    CMainFrame& again = Start();
    I_Db* second = List().FindByName("second");
    // The entry is removed after the frame was built. The command still stands for index 1, but
    // the list now ends at index 0. Remove leaves the object to the caller, which deletes it.
    List().Remove(second);
    delete second;
    again.GetRouter().Dispatch(57617);
    EXPECT_TRUE(DbWindows().isEmpty());
}

TEST_F(OpeningTest, NewHasNoDropDownWithOneBackEnd) {
    MakeDatabase("plant");
    CMainFrame& frame = Start();
    // Checked first, because the missing drop-down is expected for a single offered back-end. The
    // button itself is still there.
    ASSERT_EQ(List().GetOffered().size(), 1u);
    ASSERT_NE(frame.GetRibbonPointers().newDb, nullptr);
    EXPECT_EQ(frame.GetRibbonPointers().newDb->GetSubItemCount(), 0);
}

TEST(ConfirmLocationTest, OnlyPathsUnderProgramFilesAreAskedAbout) {
    struct Case {
        const char* path;
        bool inside;
    };
    // The program folder here is /opt. Backslashes count as slashes, "/optional" does not match
    // because the folder name must end at a separator, and an "opt" deeper in the path does not
    // count.
    const Case cases[] = {
        {"/opt/x/a.vxb", true},     {"/opt/a.vxb", true},
        {"\\opt\\x\\a.vxb", true},  {"/home/u/opt-data/a.vxb", false},
        {"/optional/a.vxb", false}, {"/home/u/opt/a.vxb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideProgramFiles(c.path), c.inside) << c.path;

    for (const bool yes : {false, true}) {
        modaltest::BoxSeen seen;
        // Prepared before the call below, which blocks until its box is answered.
        modaltest::WhenModal([&seen, yes](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen = {true, box->text(), box->windowTitle(), box->icon()};
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // The answer is passed on as the result: Yes gives true, No gives false.
        EXPECT_EQ(ConfirmLocationOutsideProgramFiles("/opt/x/a.vxb"), yes);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, g_strDb.ProgramFilesWarning);
        EXPECT_EQ(seen.caption, g_strCommon.Warning);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(ConfirmLocationOutsideProgramFiles("/home/u/opt-data/a.vxb")) << "no question";
}

TEST_F(OpeningTest, WithoutTheReadRightTheQuickListDeniesAndAFileIsNotOpened) {
    const QString first = MakeDatabase("first");
    MakeDatabase("second");
    // Started while the accounts are still off, so the right is taken away after the quick list
    // was built. The command has to check it when it runs.
    CMainFrame& frame = Start();
    // Accounts on and nobody logged in: no right is granted.
    g_UserAccounts.SetAccountsOn(true);
    g_UserAccounts.SetLoggedUser(nullptr);
    ASSERT_FALSE(g_UserAccounts.CanReadDatabase());
    {
        OpeningBoxAnswerer answerer;
        frame.GetRouter().Dispatch(57616);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].text, g_strCommon.msgNoPremision);
        EXPECT_EQ(answerer.boxes[0].caption, g_strCommon.Warning);
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
    }
    // Opening a file or the default database without the right is refused through the return
    // value. The answerer has already gone, so no box is expected here.
    EXPECT_EQ(frame.OpenDatabaseFile(first), 0);
    EXPECT_FALSE(frame.OpenDefaultDatabase());
    EXPECT_TRUE(DbWindows().isEmpty());
    // g_UserAccounts is global, so the setting would otherwise outlive this test.
    g_UserAccounts.SetAccountsOn(false);
}
