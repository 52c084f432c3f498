// The SQL Server import dialog against the private MariaDB server: the driver list from the
// back-end prototypes, the sign-in boxes, the database list read from sys.Databases once,
// its failures, and the seven result fields.
#include "controls/ImportDbDlgSql.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "FileBrowseSupport.h"
#include "SqlServerTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <optional>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::ScopedTestDrivers;
using controlstest::TypeInto;

namespace {

constexpr int IDC_SQL_DRIVER = 1267;
constexpr int IDC_SQL_SERVER = 1017;
constexpr int IDC_SQL_TRUSTED = 1482;
constexpr int IDC_SQL_USER = 1006;
constexpr int IDC_SQL_PASSWORD = 1007;
constexpr int IDC_SQL_DATABASE = 1018;
constexpr int IDC_SQL_SERVICE = 1276;
constexpr int IDC_SQL_SERVICE_BROWSE = 1277;

// Copies the item texts in list order. The result outlives the combo box, so a test can compare it
// after the dialog has closed.
QStringList Entries(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Replaces the content of a box through key clicks, so the dialog sees the signals it would get
// from a user's typing. The control is found by its id as object name. A line edit is used
// directly, an editable combo box through its inner edit.
void Type(QWidget* modal, int id, const QString& text) {
    QWidget* control = modal->findChild<QWidget*>(QString::number(id));
    auto* edit = qobject_cast<QLineEdit*>(control);
    // A combo box that is not editable has no line edit and ends at the assertion, just as a
    // missing control does. The assertion leaves this helper only: the failure is recorded and the
    // calling test runs on.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Opens the list as a click on its arrow does, and closes it again.
void OpenList(QWidget* modal, int id) {
    auto* combo = Item<QComboBox>(modal, id);
    // Callers read the entries after the list is closed again, so the dialog has to fill it within
    // these two calls.
    combo->showPopup();
    combo->hidePopup();
}

// Only the back-ends are registered for every test. A test that needs the server calls StartServer
// itself and then has to check m_Server, which stays null when no server could be had.
class ImportDbDlgSqlTest : public ::testing::Test {
protected:
    void SetUp() override { controlstest::RegisterTestServerBackends(); }

    // The private server with a sys.Databases table of the names (none: no table).
    void StartServer(const std::optional<QStringList>& names) {
        QString error;
        // The skip below returns from this function only, not from the test body. That is why the
        // callers test m_Server and return on null before they use it.
        m_Server = odbctest::SharedServer(error);
        if (!m_Server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        // The server is shared, so a table from an earlier test or case may still be there.
        // Dropping it first gives each call exactly the names it asks for.
        QStringList statements{"CREATE DATABASE IF NOT EXISTS sys", "DROP TABLE IF EXISTS sys.Databases"};
        // No value and an empty list differ: without a value the table stays dropped and reading
        // it fails, while an empty list creates a table with no rows, which reads well and yields
        // nothing.
        if (names) {
            statements << "CREATE TABLE sys.Databases (name VARCHAR(128))";
            // The names go into the SQL literals as they are, so they must not contain an
            // apostrophe.
            for (const QString& name : *names)
                statements << QStringLiteral("INSERT INTO sys.Databases VALUES ('%1')").arg(name);
        }
        ASSERT_TRUE(m_Server->Admin(statements, &error)) << error.toStdString();
    }
    // No port: the typed server is quoted whole, and the client library's default port is the
    // private server's.
    QString ServerText() const { return QStringLiteral("127.0.0.1"); }

    // Chooses the server's driver and types server, user and password.
    void SignIn(QWidget* modal,
                const QString& password = QString::fromLatin1(odbctest::MariaDbServer::kPassword)) {
        // The driver is in the list only while a ScopedTestDrivers object is alive and the
        // prototypes were built under it. Otherwise findText gives -1 and the box is left without
        // a choice.
        auto* drivers = Item<QComboBox>(modal, IDC_SQL_DRIVER);
        drivers->setCurrentIndex(drivers->findText("MariaDB Unicode"));
        Type(modal, IDC_SQL_SERVER, ServerText());
        Type(modal, IDC_SQL_USER, "root");
        Type(modal, IDC_SQL_PASSWORD, password);
    }

    // Passed to every CDbList of the tests. As a fixture member it outlives those lists, which are
    // locals of the test bodies.
    odbctest::RecordingSink m_Sink;
    // Points to the shared server, which the fixture does not delete. Null until StartServer
    // succeeds.
    odbctest::MariaDbServer* m_Server = nullptr;
};

// The server's count of connections, read through a connection kept open meanwhile.
class ConnectionCounter {
public:
    // Connects once, here, so the counter's own connection is already included in the first Read.
    // The difference between two reads is then made up of other connections only.
    explicit ConnectionCounter(odbctest::MariaDbServer& server) : m_Connection(nullptr) {
        m_Connection.Connect(server.ConnectionString(QString()), nullptr, SQL_TXN_READ_UNCOMMITTED);
    }
    int Read() {
        QString name, value;
        // The row holds the variable's name and then its value, so the name is fetched just to
        // reach the second column. The server counts connection attempts since its start and does
        // not count down on a close, so a connection opened and closed between two reads still
        // shows as one more.
        m_Connection.QueryRow("SHOW GLOBAL STATUS LIKE 'Connections'",
                              {{&name, 0, COLTYPE_TEXT}, {&value, 0, COLTYPE_TEXT}});
        return value.toInt();
    }

private:
    odbctest::BaseConnection m_Connection;
};

} // namespace

TEST_F(ImportDbDlgSqlTest, TheDriverListHoldsTheInstalledBackendsDrivers) {
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        // Lets the drivers exist in the second round only. They are removed at the end of that
        // round, while the first round runs without any.
        std::optional<ScopedTestDrivers> drivers;
        if (installed)
            drivers.emplace();
        CDbList list(&m_Sink);
        // The prototypes are built after the drivers are in place and before the dialog gets the
        // list. The other tests keep the same order.
        list.BuildPrototypeList(true);
        ImportDbDlg_SQL dialog(&list);
        QStringList entries;
        int selected = 0;
        QString caption;
        // DoModal does not return until the dialog is closed, so the steps are handed over
        // beforehand and run while it is open. They have to end with a button that closes it. What
        // they find goes into locals captured by reference, which are checked after DoModal.
        WhenModal([&](QWidget* modal) {
            if (installed)
                controlstest::SaveArtefact(modal, "ImportDbDlg_SQL");
            caption = modal->windowTitle();
            entries = Entries(Item<QComboBox>(modal, IDC_SQL_DRIVER));
            selected = Item<QComboBox>(modal, IDC_SQL_DRIVER)->currentIndex();
            ClickButton(modal, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(caption, "Import Orvex2011 SQL");
        EXPECT_EQ(entries, installed ? QStringList({"MariaDB Unicode", "Test Driver 11"}) : QStringList());
        // Nothing is preselected, even when there are drivers to choose from.
        EXPECT_EQ(selected, -1);
    }
}

TEST_F(ImportDbDlgSqlTest, WindowsAuthenticationDisablesTheSignInButKeepsItsTexts) {
    ScopedTestDrivers drivers;
    CDbList list(&m_Sink);
    list.BuildPrototypeList(true);
    ImportDbDlg_SQL dialog(&list);
    // Each flag starts with the opposite of the value expected below, so steps that never ran
    // cannot pass.
    bool userEnabled = true, passwordEnabled = true, enabledAgain = false;
    QString userKept, passwordKept;
    WhenModal([&](QWidget* modal) {
        Type(modal, IDC_SQL_USER, "sa");
        Type(modal, IDC_SQL_PASSWORD, "secret");
        ClickIndicator(Item<QCheckBox>(modal, IDC_SQL_TRUSTED));
        userEnabled = Item<QLineEdit>(modal, IDC_SQL_USER)->isEnabled();
        passwordEnabled = Item<QLineEdit>(modal, IDC_SQL_PASSWORD)->isEnabled();
        userKept = Item<QLineEdit>(modal, IDC_SQL_USER)->text();
        passwordKept = Item<QLineEdit>(modal, IDC_SQL_PASSWORD)->text();
        ClickIndicator(Item<QCheckBox>(modal, IDC_SQL_TRUSTED));
        enabledAgain = Item<QLineEdit>(modal, IDC_SQL_USER)->isEnabled();
        // The third click decides what OK takes: the box is checked after the first, unchecked
        // after the second and checked again after the third, hence m_Trusted is 1.
        ClickIndicator(Item<QCheckBox>(modal, IDC_SQL_TRUSTED));
        Type(modal, IDC_SQL_SERVER, "plant-host");
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(userEnabled);
    EXPECT_FALSE(passwordEnabled);
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(userKept, "sa");
    EXPECT_EQ(passwordKept, "secret");
    EXPECT_EQ(dialog.m_Trusted, 1);
    // The user and password are still in their boxes but stay out of the string, where
    // Trusted_Connection takes the place of Uid and Pwd. The driver is empty because none was
    // chosen.
    EXPECT_EQ(dialog.GetConnectionString(),
              "Driver={};Server=plant-host;Trusted_Connection=Yes;MARS_Connection=Yes;");
}

TEST_F(ImportDbDlgSqlTest, TheDatabaseListIsReadOnceFromTheServer) {
    // The names are inserted against their alphabetical order, so a list shown in table order
    // would fail the check for sorting.
    StartServer(QStringList{"plant_b", "plant_a"});
    if (!m_Server)
        return;
    ScopedTestDrivers drivers;
    CDbList list(&m_Sink);
    list.BuildPrototypeList(true);
    ConnectionCounter counter(*m_Server);
    ImportDbDlg_SQL dialog(&list);
    QStringList first, second;
    int before = 0, afterFirst = 0, afterSecond = 0;
    QString driverTaken;
    WhenModal([&](QWidget* modal) {
        SignIn(modal);
        // Read after the sign-in boxes are filled, so that the difference covers the opening of
        // the list alone. If this gives 7, the first opening must lead to 8 and the second must
        // leave it at 8.
        before = counter.Read();
        OpenList(modal, IDC_SQL_DATABASE);
        afterFirst = counter.Read();
        first = Entries(Item<QComboBox>(modal, IDC_SQL_DATABASE));
        OpenList(modal, IDC_SQL_DATABASE);
        afterSecond = counter.Read();
        second = Entries(Item<QComboBox>(modal, IDC_SQL_DATABASE));
        // Taken while the dialog is still open and before Cancel, so the value can only come from
        // opening the list, not from OK.
        driverTaken = dialog.m_Driver;
        ClickButton(modal, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(first, (QStringList{"plant_a", "plant_b"})) << "sorted";
    EXPECT_EQ(second, first);
    EXPECT_EQ(afterFirst, before + 1);
    EXPECT_EQ(afterSecond, afterFirst) << "no second connection";
    EXPECT_EQ(driverTaken, "MariaDB Unicode") << "the controls are taken before the list is read";
}

TEST_F(ImportDbDlgSqlTest, FailuresOfTheDatabaseListAreShownAndItStaysEmpty) {
    struct Case {
        const char* name;
        std::optional<QStringList> table;
        bool wrongPassword;
        const char* message; // null: none
    };
    // The wrong password is tried against a table that does hold a name, so the empty list there
    // comes from the refused sign-in and not from an empty table. An empty table is no failure and
    // brings up no message.
    const Case cases[] = {
        {"no databases", QStringList{}, false, nullptr},
        {"wrong password", QStringList{"plant_a"}, true, "Can't connect sql server"},
        {"no sys.Databases", std::nullopt, false, "Can't read database names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartServer(c.table);
        if (!m_Server)
            return;
        ScopedTestDrivers drivers;
        CDbList list(&m_Sink);
        list.BuildPrototypeList(true);
        ImportDbDlg_SQL dialog(&list);
        BoxSeen box;
        // Starts at -1, so the expected 0 must have been read from the combo box.
        int count = -1;
        bool stayed = false;
        WhenModal([&](QWidget* modal) {
            SignIn(modal, c.wrongPassword ? QStringLiteral("wrong")
                                          : QString::fromLatin1(odbctest::MariaDbServer::kPassword));
            // Has to be set up before the list is opened, because the message box appears during
            // that call and waits for an answer.
            if (c.message)
                AnswerNextBox(box, modal);
            OpenList(modal, IDC_SQL_DATABASE);
            count = Item<QComboBox>(modal, IDC_SQL_DATABASE)->count();
            // A failed read must not close the dialog: the user can correct the sign-in and try
            // again.
            stayed = modal->isVisible();
            ClickButton(modal, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(box.shown, c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.caption, "Error");
        }
    }
}

TEST_F(ImportDbDlgSqlTest, OkFillsTheSevenFieldsWithTypedNames) {
    ScopedTestDrivers drivers;
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::WriteBytes(folder.file("srv.mdb"), "x"));
    CDbList list(&m_Sink);
    list.BuildPrototypeList(true);
    ImportDbDlg_SQL dialog(&list);
    QString browseTitle, passwordMode;
    WhenModal([&](QWidget* modal) {
        auto* driversList = Item<QComboBox>(modal, IDC_SQL_DRIVER);
        driversList->setCurrentIndex(driversList->findText("Test Driver 11"));
        Type(modal, IDC_SQL_SERVER, "typed-server");
        Type(modal, IDC_SQL_USER, "sa");
        // The semicolon would end the Pwd attribute if the value were written bare, so this
        // password makes the quoting visible in the connection string.
        Type(modal, IDC_SQL_PASSWORD, "p;w");
        Type(modal, IDC_SQL_DATABASE, "typed_db");
        // Turned into a word inside the steps, because the edit can be asked for its echo mode
        // only while the dialog is open.
        passwordMode =
            Item<QLineEdit>(modal, IDC_SQL_PASSWORD)->echoMode() == QLineEdit::Password ? "masked" : "";
        controlstest::BrowseAndAnswer(modal, IDC_SQL_SERVICE_BROWSE, folder.path(), "srv.mdb", &browseTitle);
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_Driver, "Test Driver 11");
    EXPECT_EQ(dialog.m_Server, "typed-server");
    EXPECT_EQ(dialog.m_Database, "typed_db");
    EXPECT_EQ(dialog.m_User, "sa");
    EXPECT_EQ(dialog.m_Password, "p;w");
    EXPECT_EQ(dialog.m_Trusted, 0);
    EXPECT_EQ(dialog.m_ServiceFile, folder.file("srv.mdb"));
    EXPECT_EQ(browseTitle, "Select service file");
    EXPECT_EQ(passwordMode, "masked");
    // Only the password is put in braces, as the server and user need none. The typed database and
    // the service file are kept in their fields but do not enter the string.
    EXPECT_EQ(dialog.GetConnectionString(), "Driver={Test Driver 11};Server=typed-server;Uid=sa;Pwd={p;w};");
}

TEST_F(ImportDbDlgSqlTest, TypedSignInValuesAreQuotedAndTheDatabaseListSignsInWithThem) {
    StartServer(QStringList{"plant_q"});
    if (!m_Server)
        return;
    // Holds both characters that matter to the quoting: the semicolon that separates attributes
    // and the brace that closes a quoted value.
    const QString password = QStringLiteral("a;b}c");
    QString error;
    // The account is dropped first because the shared server may still have it from an earlier
    // run, and CREATE USER would then fail. It may only read the sys schema, which is enough for
    // the database list.
    ASSERT_TRUE(
        m_Server->Admin({"DROP USER IF EXISTS 'quoted'@'127.0.0.1'",
                         QStringLiteral("CREATE USER 'quoted'@'127.0.0.1' IDENTIFIED BY '%1'").arg(password),
                         "GRANT SELECT ON sys.* TO 'quoted'@'127.0.0.1'"},
                        &error))
        << error.toStdString();
    ScopedTestDrivers drivers;
    CDbList list(&m_Sink);
    list.BuildPrototypeList(true);
    ImportDbDlg_SQL dialog(&list);
    QStringList names;
    QString text;
    WhenModal([&](QWidget* modal) {
        auto* driverList = Item<QComboBox>(modal, IDC_SQL_DRIVER);
        driverList->setCurrentIndex(driverList->findText("MariaDB Unicode"));
        Type(modal, IDC_SQL_SERVER, ServerText());
        Type(modal, IDC_SQL_USER, "quoted");
        Type(modal, IDC_SQL_PASSWORD, password);
        OpenList(modal, IDC_SQL_DATABASE);
        names = Entries(Item<QComboBox>(modal, IDC_SQL_DATABASE));
        // Usable before OK because opening the list has already taken the controls into the
        // fields. Calling it ahead of OpenList would not show the typed values.
        text = dialog.GetConnectionString();
        ClickButton(modal, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // In braces with its "}" doubled, as the connectors write it: no attribute of its own.
    EXPECT_EQ(text, "Driver={MariaDB Unicode};Server=127.0.0.1;Uid=quoted;Pwd={a;b}}c};");
    // The name can only arrive if the server accepted the password, so this proves that the
    // doubled brace is turned back into a single one on the way to the sign-in.
    EXPECT_EQ(names, QStringList{"plant_q"}) << "signed in with the password as typed";
}
