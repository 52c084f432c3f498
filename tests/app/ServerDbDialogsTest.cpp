// Server databases reached from the frame: a new MySQL database through the New Database
// command and its dialog, made on a private MariaDB server, and the tree's time-stamp precision
// command on such a database; a server that cannot be reached, added through the Open dialog.
#include "ModalDriver.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/AppDbDialogs.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/OpenDbDlgParts.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/tree/DBTree.h"
#include "controls/NewDbMySqlDlg.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/server/DB_MySql.h"
#include "odbc/OdbcTestSupport.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/CmdRouter.h"
#include "support/TestSupport.h"
#include "support/FreshProgramLog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <csignal>

namespace {

using modaltest::BoxSeen;
using modaltest::Item;

// Text goes in as key events, so the edit control's own input handling runs as it would for a
// user. The ASSERT leaves only this helper: with a missing control the test is marked failed, but
// the caller goes on to its next step.
void ServerDbDialogsTypeInto(QWidget* window, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(window, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    // Deleting the selection first means that an empty text leaves the field empty, since
    // keyClicks then sends nothing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The window's picture in the artefact folder; the count of dark pixels inside the child's
// rectangle (its text), read from that picture.
int ServerDbDialogsSavePicture(QWidget* window, QWidget* child, const QString& name) {
    const QString folder = QStringLiteral(ORVEX_ARTEFACT_DIR);
    QDir().mkpath(folder);
    const QImage picture = window->grab().toImage();
    EXPECT_TRUE(picture.save(folder + u'/' + name));
    // Without a child only the file is wanted, and the 0 says nothing about the picture.
    if (!child)
        return 0;
    // The child's corner is mapped into the window's coordinates because the picture was taken of
    // the whole window.
    const QRect area(child->mapTo(window, QPoint(0, 0)), child->size());
    int dark = 0;
    // The inset of two pixels keeps a dark frame line from being counted as text. QRect::bottom()
    // is top + height - 1, so a child 20 high at top 0 is read in rows 2 to 16.
    for (int y = area.top() + 2; y < area.bottom() - 2; ++y)
        for (int x = area.left() + 2; x < area.right() - 2; ++x)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// Each test gets its own database name on a server shared by the tests, an application object and,
// once Start() has run, a shown frame. Column() looks at the server past the program, so a test
// can compare what the window claims with what was stored.
class ServerDbDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server first: its ini folder must be the driver manager's first.
        QString error;
        server = odbctest::SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        // Process number and counter together keep names apart on the shared server: process 4711
        // uses dlg_4711_0, then dlg_4711_1. The counter is static because gtest makes a new
        // fixture object for each test.
        static std::atomic<int> counter{0};
        dbName = QStringLiteral("dlg_%1_%2").arg(::getpid()).arg(counter++);
        ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
        // The ini file and the accounts file are removed before anything reads them, so databases
        // or accounts left by an earlier test do not turn up in this one.
        QFile::remove(GetDbIniPath());
        QFile::remove(GetDataFolder() + "/" + CUserAccounts::FileName());
        g_UserAccounts.Load(GetDataFolder());
        RegisterProgressDialogRunner();
        m_app = std::make_unique<CPallixApp>();
    }
    // gtest calls this after a skipped or failed SetUp too, so frame, application and server may
    // each still be null here.
    void TearDown() override {
        if (m_frame) {
            // The application's pointer to the main window is cleared before the frame is deleted,
            // so it does not point at a dead window while the frame's destructor and the pending
            // events run.
            m_app->SetMainWnd(nullptr);
            delete m_frame;
            QApplication::processEvents();
        }
        // The registered dialogs object is a local of the test body, so the registration must not
        // be carried into the next test.
        SetDbDialogs(nullptr);
        m_app.reset();
        // A handler put in place during the test would otherwise stay for the rest of the process,
        // after the application object is gone.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        SetProgressRunner(nullptr);
        QFile::remove(GetDbIniPath());
        // IF EXISTS, because a test may have ended before it made its database.
        if (server)
            server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(dbName)});
    }
    // The list is loaded before the frame is made. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value; after a failure the test therefore still runs on
    // with the frame.
    CMainFrame& Start() {
        m_app->LoadDatabaseList();
        m_frame = new CMainFrame;
        EXPECT_TRUE(m_frame->LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame->resize(1000, 700);
        m_frame->show();
        // The tests grab pictures and send input, so the window has to be on screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        return *m_frame;
    }
    CDbList& List() { return *m_app->GetDbList(); }
    QString ServerText() const { return QStringLiteral("127.0.0.1:%1").arg(server->Port()); }
    // Reads the first column of a query over a connection of its own, so the result is what the
    // server holds for any client and not what the program's database object remembers.
    QStringList Column(const QString& sql) {
        DB_MySql reader(QStringLiteral("reader"), nullptr);
        reader.SetServer(ServerText());
        reader.SetServerDatabase(dbName);
        reader.SetUser(QStringLiteral("root"));
        reader.SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
        EXPECT_TRUE(reader.Connect(nullptr, nullptr));
        std::vector<QString> values(1000);
        // The array's size is also the row limit, so a query yields at most 1000 values. The
        // stride of sizeof(QString) puts each row's value into the next element.
        const int rows = reader.QueryArrays(sql, int(values.size()), nullptr, QString(), 0, 0,
                                            {{values.data(), sizeof(QString), COLTYPE_TEXT}});
        // A negative row count becomes an empty list, so a failed query shows up as a mismatch in
        // the caller's comparison.
        return QStringList(values.begin(), values.begin() + std::max(rows, 0));
    }

    // Not owned: the server is shared and outlives the fixture, which drops only its own database.
    odbctest::MariaDbServer* server = nullptr;
    QString dbName;
    std::unique_ptr<CPallixApp> m_app;
    // Owned by the fixture through a plain pointer and deleted in TearDown, before the application
    // object goes.
    CMainFrame* m_frame = nullptr;
};

TEST_F(ServerDbDialogsTest, NewMySqlDatabaseFromTheFrameIsMadeOnTheServerAndOpened) {
    CMainFrame& frame = Start();
    CAppDbDialogs dialogs([this] { return &List(); });
    SetDbDialogs(&dialogs);
    ASSERT_NE(List().FindPrototypeById(DB_MySql::kTypeId), nullptr);
    QString caption, dbNameLabel;
    std::vector<BoxSeen> boxes;
    // The steps are set up before the command because Dispatch() does not return while the dialog
    // is open. The second step is for a message box that should not come: it notes the text and
    // presses a button, so the test fails with that text instead of hanging.
    modaltest::ModalSteps steps(
        {[&](QWidget* modal) {
             caption = modal->windowTitle();
             dbNameLabel = Item<QLabel>(modal, 1845)->text();
             ServerDbDialogsTypeInto(modal, 1609, QStringLiteral("Served plant"));
             ServerDbDialogsTypeInto(modal, 1844, dbName);
             ServerDbDialogsTypeInto(modal, 1023, ServerText());
             ServerDbDialogsTypeInto(modal, 1621, QStringLiteral("root"));
             ServerDbDialogsTypeInto(modal, 1578, QString::fromLatin1(odbctest::MariaDbServer::kPassword));
             // The typed name and the masked password show.
             EXPECT_GT(ServerDbDialogsSavePicture(modal, Item<QLineEdit>(modal, 1609), QStringLiteral("ServerDbNewMySqlDlg.png")), 20);
             EXPECT_GT(ServerDbDialogsSavePicture(modal, Item<QLineEdit>(modal, 1578), QStringLiteral("ServerDbNewMySqlDlgPwd.png")),
                       20);
             QTest::mouseClick(Item<QPushButton>(modal, platform::ui::IDOK), Qt::LeftButton);
         },
         [&](QWidget* modal) {
             if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                 boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                 box->buttons().front()->click();
             }
         }});
    // The type id doubles as the command number of the new-database command, and the caption and
    // label captured by the steps are filled in once this returns.
    frame.GetRouter().Dispatch(uint32_t(DB_MySql::kTypeId));
    EXPECT_EQ(caption, QStringLiteral("New Database (MySQL Server)"));
    EXPECT_EQ(dbNameLabel, QStringLiteral("Database Name (MySQL Server):"));
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty vector.
    ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    I_Db* made = List().FindByName(QStringLiteral("Served plant"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeId(), DB_MySql::kTypeId);
    ASSERT_NE(frame.FindDbChild(made), nullptr);
    CDBChild* shown = frame.FindDbChild(made);
    QCoreApplication::processEvents();
    // The window shows the new database's root in its tree.
    EXPECT_GT(ServerDbDialogsSavePicture(&frame, shown->GetTree(), QStringLiteral("ServerDbFrame.png")), 20);
    // The ini section carries the name typed for the list, while SQLDbName holds the separate name
    // on the server; the two differ here so that a mix-up would show.
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Served plant"), QStringLiteral("Type"),
                                                QString(), GetDbIniPath()),
              QStringLiteral("MySQL ODBC 5.3 Unicode Driver"));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Served plant"), QStringLiteral("SQLDbName"),
                                                QString(), GetDbIniPath()),
              dbName);
    // The new database holds its root, named after the list name, and its default content.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Tbl_Tree")),
              QStringList{QStringLiteral("Served plant")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_SubTypes")), QStringList{QStringLiteral("15")});
    // The character set is read from the server's own catalogue, as it belongs to the database and
    // not to a table.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE "
                              "SCHEMA_NAME = '%1'")
                   .arg(dbName)),
        QStringList{QStringLiteral("utf8mb4")});
}

// Open > Add to List > "MySQL Server" with a server where nothing listens: one message after the
// attempt, naming the server and the driver's reason without log stamps; the log has the details.
TEST_F(ServerDbDialogsTest, AServerThatCannotBeReachedGivesOneMessageNamingIt) {
    CMainFrame& frame = Start();
    CAppDbDialogs dialogs([this] { return &List(); });
    SetDbDialogs(&dialogs);
    const std::vector<I_Db*>& offered = List().GetOffered();
    const auto mySql = std::find_if(offered.begin(), offered.end(),
                                    [](I_Db* db) { return db->GetTypeId() == DB_MySql::kTypeId; });
    ASSERT_NE(mySql, offered.end());
    // A loopback port that nobody listens on makes the connection be refused at once, where an
    // unreachable address could run into a long timeout.
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(odbctest::FreeLoopbackPort());
    testsupport::FreshProgramLog();

    QElapsedTimer clock;
    // Used as a flag: -1 until OK is pressed in the MySQL dialog, then 0. Elapsed times come from
    // the clock.
    qint64 okAt = -1;
    std::vector<BoxSeen> boxes;
    std::vector<qint64> boxTimes;
    // Chooses the action by the window's type. The expected course is Open dialog, MySQL dialog,
    // message box, and then the Open dialog again.
    const auto drive = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            // The value -1 marks a box that came before OK was pressed, when the clock had not
            // been started.
            boxTimes.push_back(clock.isValid() ? clock.elapsed() : -1);
            ServerDbDialogsSavePicture(box, nullptr,
                                       QStringLiteral("ServerDbUnreachedBox%1.png").arg(boxes.size()));
            box->buttons().front()->click();
        } else if (auto* open = dynamic_cast<COpenDbDlg*>(modal)) {
            // With the attempt already made, Cancel ends the Open dialog and lets DoModal()
            // return. Without this branch the database would be added again and again.
            if (okAt >= 0) {
                QTest::mouseClick(Item<QPushButton>(open, platform::ui::IDCANCEL), Qt::LeftButton);
                return;
            }
            // The first Down highlights the first menu entry, so an entry at index 2 needs three
            // Downs before Return.
            std::vector<Qt::Key> keys(size_t(mySql - offered.begin()) + 1, Qt::Key_Down);
            keys.push_back(Qt::Key_Return);
            modaltest::AnswerMenuWith(keys);
            QTest::mouseClick(Item<QPushButton>(open, opendbdlg::IDC_ADD), Qt::LeftButton);
        } else if (dynamic_cast<CNewDbMySqlDlg*>(modal)) {
            ServerDbDialogsTypeInto(modal, 1609, QStringLiteral("Unreached plant"));
            ServerDbDialogsTypeInto(modal, 1844, dbName);
            ServerDbDialogsTypeInto(modal, 1023, closed);
            ServerDbDialogsTypeInto(modal, 1621, QStringLiteral("root"));
            ServerDbDialogsTypeInto(modal, 1578, QStringLiteral("x"));
            EXPECT_GT(ServerDbDialogsSavePicture(modal, Item<QLineEdit>(modal, 1023),
                                                 QStringLiteral("ServerDbUnreachedMySqlDlg.png")),
                      20);
            // Started just before the click, so that a box's time covers the whole connection
            // attempt.
            clock.start();
            okAt = 0;
            QTest::mouseClick(Item<QPushButton>(modal, platform::ui::IDOK), Qt::LeftButton);
        }
    };
    // Every modal window once, a progress window left to itself.
    QPointer<QWidget> handled;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled || !modal->isVisible() || dynamic_cast<CProgressDlg*>(modal))
            return;
        // Noted before the window is driven, so a further poll does not drive the same window
        // twice. Only the latest window is remembered, which is why the Open dialog gets its
        // second turn after the others.
        handled = modal;
        drive(modal);
    });
    poll.start(5);
    COpenDbDlg open(&frame);
    open.DoModal();
    poll.stop();

    ASSERT_GE(okAt, 0) << "the MySQL dialog did not show";
    QStringList texts;
    for (size_t i = 0; i < boxes.size(); ++i)
        texts << QStringLiteral("after %1 ms: %2").arg(boxTimes[i]).arg(boxes[i].text);
    ASSERT_EQ(boxes.size(), 1u) << texts.join(QStringLiteral("\n---\n")).toStdString();
    const QString text = boxes[0].text;
    // The address with its port must come from the program's part of the message, since the
    // driver's reason checked next quotes the host alone.
    EXPECT_TRUE(text.contains(closed)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Can't connect to server on '127.0.0.1'")))
        << text.toStdString();
    for (const char* noise : {"Msg stmt", "[ma-", "Status :", "DBase"})
        EXPECT_FALSE(text.contains(QLatin1String(noise))) << noise << ": " << text.toStdString();
    // Matches a log stamp of the form 1234/56/78-12:34:56.
    static const QRegularExpression stamp(QStringLiteral("\\d{4}/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d"));
    EXPECT_FALSE(stamp.match(text).hasMatch()) << text.toStdString();
    // A refused connection is not waited for.
    EXPECT_LT(boxTimes[0], 5000);
    // A failed attempt must leave no entry in the list.
    EXPECT_EQ(List().FindByName(QStringLiteral("Unreached plant")), nullptr);
    const QString log = testsupport::ReadUtf16LeText(GetLogFilePath());
    // The driver's raw prefix, kept out of the message above, has to be found in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("Msg stmt 1 Status : <HY000> Error<2002> | [ma-")))
        << log.toStdString();
}

TEST_F(ServerDbDialogsTest, TimestampPrecisionCommandKeepsUnknownTimesUnknown) {
    // An older database: plain TIMESTAMP columns of whole seconds, one time unknown.
    auto db = std::make_unique<DB_MySql>(QStringLiteral("Older"), nullptr);
    db->SetServer(ServerText());
    db->SetServerDatabase(dbName);
    db->SetUser(QStringLiteral("root"));
    db->SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
    ASSERT_TRUE(db->CreateOnServer());
    ASSERT_TRUE(db->CreateNewSchema(nullptr));
    ASSERT_TRUE(db->InitNewDatabase());
    QString error;
    // The tables are named without their database, so USE comes first. Both columns are rebuilt to
    // allow NULL, without which the UPDATE could not store an unknown time.
    ASSERT_TRUE(server->Admin(
        {QStringLiteral("USE %1").arg(dbName),
         QStringLiteral("ALTER TABLE Tbl_Tree MODIFY Modified TIMESTAMP NULL DEFAULT NULL"),
         QStringLiteral("ALTER TABLE Tbl_TreeNotes MODIFY ConfirmTime TIMESTAMP NULL DEFAULT NULL"),
         QStringLiteral("UPDATE Tbl_Tree SET Modified = NULL")},
        &error))
        << error.toStdString();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr));
    CMainFrame& frame = Start();
    // The window works on the database object through a plain pointer, so db has to outlive it.
    auto* child = new CDBChild(db.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(child));
    CDBTree* tree = child->GetTree();
    ASSERT_NE(tree, nullptr);
    BoxSeen seen;
    // Set up before the command, because the box holds up OnCommand() until it is answered.
    modaltest::AnswerNextBox(seen, nullptr);
    tree->OnCommand(34377, 0);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Changing TIMESTAMP precision was successful"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    // DISTINCT folds equal types into one row, so a single timestamp(3) proves that no timestamp
    // column of the database was left at the old precision.
    EXPECT_EQ(Column(QStringLiteral(
                         "SELECT DISTINCT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                         "'%1' AND DATA_TYPE = 'timestamp'")
                         .arg(dbName)),
              QStringList{QStringLiteral("timestamp(3)")});
    // The root's row is the one set to NULL above; a conversion that filled in a time would bring
    // this count to 0.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Modified IS NULL")),
              QStringList{QStringLiteral("1")});
    child->close();
    // Runs the window's deferred deletion now, as no event loop follows in the test. The window
    // must be gone before its database is closed and freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    db->CloseDatabase();
}

} // namespace
