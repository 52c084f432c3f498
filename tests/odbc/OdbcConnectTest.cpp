// Connecting and disconnecting against the private server, and the installed-driver check.
#include "odbc/OdbcTestSupport.h"

#include "database/odbc/OdbcEnvironment.h"

#include <QFile>

using namespace odbctest;

// Takes connections through their states against the live server: connecting twice, a refused
// password, a port where nobody listens, disconnecting twice and connecting again. Each step
// checks the return value together with the reports, since some outcomes must be told exactly once
// and others not at all. A failed first connection must also not count as a lost one, which
// lostCalls shows. The last test edits the driver ini that the driver check reads.
TEST_F(OdbcServerTest, ConnectOnAConnectedObjectDisconnectsAndConnectsAnew) {
    ASSERT_EQ(db->Connect(ConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED), 1) << Reports();
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0], QStringLiteral("Dbase :  allready connected -> disconnecting"));
    EXPECT_EQ(db->IsConnected(), 1);
    // A query with a known answer shows that the new connection really works, beyond the state
    // flag.
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT 41 + 1")), 42);
}

TEST_F(OdbcServerTest, WrongPasswordGivesTheServerReasonAndStaysDisconnected) {
    // A second object with its own connection text; it shares the sink, so its report lands in the
    // list checked below.
    TestBackend other(&sink,
                      server->ConnectionString(QString::fromLatin1(kDatabase), QStringLiteral("wrong")));
    EXPECT_FALSE(other.ConnectDefault(nullptr));
    EXPECT_EQ(other.IsConnected(), 0);
    EXPECT_TRUE(other.ConnectFailureReported());
    // One plain report: the server and, as the driver is never asked to prompt, the server's own
    // refusal without the driver's tag.
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_TRUE(sink.reports[0].startsWith(
        QStringLiteral("Cannot connect to the server 127.0.0.1:%1:\n\nAccess denied for user 'root'")
            .arg(server->Port())))
        << Reports();
    // Driver records carry tags in square brackets, so a single bracket would show that one had
    // slipped into the text for the user.
    EXPECT_FALSE(sink.reports[0].contains(u'[')) << Reports();
    EXPECT_EQ(other.lostCalls, 0);
}

TEST_F(OdbcServerTest, ClosedPortIsAPlainFailureNotALostConnection) {
    // The port was bound for a moment to find a free number and then closed again, so the
    // connection is refused instead of reaching the test server.
    const int port = FreeLoopbackPort();
    const QString text =
        QStringLiteral("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=%1;UID=root;PWD=x;").arg(port);
    // The driver's records go to the log as they are.
    struct LoggingSink : RecordingSink {
        // Kept apart from the reports, so the raw driver record and the plain message can be
        // checked separately.
        void LogText(const QString& text) override { logged.push_back(text); }
        std::vector<QString> logged;
    } logging;
    BaseConnection other(&logging);
    EXPECT_EQ(other.Connect(text, nullptr, SQL_TXN_READ_UNCOMMITTED), 0);
    ASSERT_EQ(logging.logged.size(), 1u);
    EXPECT_TRUE(
        logging.logged[0].startsWith(QStringLiteral("Msg stmt 1 Status : <HY000> Error<2002> | [ma-")))
        << logging.logged[0].toStdString();
    // The driver's record and the closing line arrive as one log text, joined by a line break,
    // which is why just one entry is expected.
    EXPECT_TRUE(logging.logged[0].endsWith(QStringLiteral("\r\nDBase : cannot establish the connection")));
    const std::vector<QString>& reports = logging.reports;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              QStringLiteral("Cannot connect to the server 127.0.0.1:%1:\n\nCan't connect to server "
                             "on '127.0.0.1' (115)")
                  .arg(port));
    EXPECT_EQ(other.lostCalls, 0);
    EXPECT_EQ(other.IsConnected(), 0);
}

TEST_F(OdbcServerTest, DisconnectIsAlwaysOneAndSilentWhenNotConnected) {
    EXPECT_EQ(db->Disconnect(), 1);
    EXPECT_EQ(db->IsConnected(), 0);
    // The second call finds nothing to close and still gives 1, so callers may disconnect without
    // asking for the state first.
    EXPECT_EQ(db->Disconnect(), 1);
    EXPECT_TRUE(sink.reports.empty()) << Reports();
    // Not connected: nothing can be asked, and nothing is reported.
    EXPECT_EQ(db->SqlExecute(QStringLiteral("SELECT 1")), 0);
    EXPECT_TRUE(sink.reports.empty()) << Reports();
    // The same object can connect again after Disconnect.
    EXPECT_TRUE(db->ConnectDefault(nullptr)) << Reports();
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT 7")), 7);
}

TEST_F(OdbcServerTest, DriverNamesCompareWholeIgnoringCaseAndAreReadAnew) {
    EXPECT_TRUE(IsOdbcDriverInstalled(QStringLiteral("mariadb unicode")));
    // Part of a name is not enough, although the installed name begins with it.
    EXPECT_FALSE(IsOdbcDriverInstalled(QStringLiteral("MariaDB")));
    EXPECT_FALSE(IsOdbcDriverInstalled(QStringLiteral("Orvex Late Driver")));

    QFile ini(server->OdbcIniFolder() + QStringLiteral("/odbcinst.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Kept to be written back at the end, as the ini folder can be shared by the whole test
    // process.
    const QByteArray before = ini.readAll();
    ini.close();
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // The library does not exist, yet the driver counts as installed below: the check goes by the
    // names in the ini and loads nothing.
    ini.write("\n[Orvex Late Driver]\nDriver=/nonexistent/libnothing.so\n");
    ini.close();
    // The same name was asked for above and not found, so a list remembered from that call would
    // fail here.
    EXPECT_TRUE(IsOdbcDriverInstalled(QStringLiteral("orvex late driver")));
    EXPECT_TRUE(IsOdbcDriverInstalled(QStringLiteral("MariaDB Unicode")));

    // Puts the earlier content back, so that later tests do not see the added driver. The checks
    // above are EXPECTs, so a failing one still lets the test get here.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(before);
}
