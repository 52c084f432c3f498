// How driver diagnostics are reported, and what a lost connection does.
#include "odbc/OdbcTestSupport.h"

#include <chrono>
#include <thread>

using namespace odbctest;

TEST_F(OdbcServerTest, AStatementFailureIsOneLineWithSiteAndCallerText) {
    const QString sql = QStringLiteral("SELECT * FROM Missing_Table");
    EXPECT_EQ(db->SqlExecute(sql), 0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    const QString& r = sink.reports[0];
    EXPECT_TRUE(r.startsWith(QStringLiteral("Msg stmt 1 Status : <42S02> Error<1146> | "))) << Reports();
    EXPECT_TRUE(
        r.contains(QStringLiteral("Missing_Table' doesn't exist | Ln: 656 | MyMsg: DBase : error while "
                                  "executing SQL '") +
                   sql + QStringLiteral("'; Error: ODBC error: ")))
        << Reports();
    EXPECT_TRUE(r.endsWith(QStringLiteral("(SQLSTATE: 42S02)\n"))) << Reports();
    EXPECT_FALSE(r.contains(u"\r\n"));
    EXPECT_EQ(db->IsConnected(), 1);
}

TEST_F(OdbcServerTest, PercentSignsInDriverMessagesAreShownNotFormatted) {
    EXPECT_EQ(
        db->SqlExecute(QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'load above 100%d %s'")),
        0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_TRUE(sink.reports[0].contains(QStringLiteral("load above 100(PCT)d (PCT)s"))) << Reports();
    EXPECT_FALSE(sink.reports[0].contains(u'%')) << Reports();
    EXPECT_FALSE(sink.reports[0].contains(QString::fromLatin1(kFormatFieldMarker))) << Reports();
}

TEST_F(OdbcServerTest, AGeneralErrorKeepsTheConnection) {
    EXPECT_EQ(db->SqlExecute(QStringLiteral("SIGNAL SQLSTATE 'HY000' SET MESSAGE_TEXT = 'plain failure'")),
              0);
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_TRUE(sink.reports[0].startsWith(QStringLiteral("Msg stmt 1 Status : <HY000> "))) << Reports();
    EXPECT_TRUE(sink.reports[0].contains(QStringLiteral("plain failure"))) << Reports();
    EXPECT_EQ(db->IsConnected(), 1);
    EXPECT_EQ(db->lostCalls, 0);
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT 3")), 3);
}

TEST(OdbcErrorText, AHandleWithoutRecordsGivesAnEmptyText) {
    SQLHENV env = SQL_NULL_HENV;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    EXPECT_TRUE(GetOdbcErrorText(env, SQL_HANDLE_ENV).isEmpty());
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

TEST_F(OdbcServerTest, AServerKilledDuringAStatementDropsTheConnectionOnce) {
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT 1")), 1);
    // Killed while the driver waits for the answer: the link is seen gone at once.
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server->Kill();
    });
    EXPECT_EQ(db->SqlExecute(QStringLiteral("SELECT SLEEP(20)")), 0);
    killer.join();
    // One plain report: the server and the driver's reason; the records go to the log.
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0], QStringLiteral("Database lost connection to the server 127.0.0.1:%1:\n\n"
                                              "Lost connection to server during query")
                                   .arg(server->Port()))
        << Reports();
    ASSERT_EQ(sink.logged.size(), 1u) << sink.Log();
    EXPECT_TRUE(
        sink.logged[0].startsWith(QStringLiteral("Database lost connection\r\nMsg stmt 1 Status : <08S01> ")))
        << sink.Log();
    EXPECT_TRUE(sink.logged[0].contains(
        QStringLiteral(" | Ln: 656 | MyMsg: DBase : error while executing SQL 'SELECT "
                       "SLEEP(20)'")))
        << sink.Log();
    EXPECT_EQ(db->lostCalls, 1);
    EXPECT_EQ(db->IsConnected(), 0);

    // Without a connection no statement can be had, and there is nothing to report.
    int32_t i = 0;
    EXPECT_EQ(db->SqlExecute(QStringLiteral("SELECT 3")), 0);
    EXPECT_EQ(db->QueryRow(QStringLiteral("SELECT 4"), {{&i, 4, COLTYPE_INT}}), 0);
    EXPECT_EQ(db->SqlPutData(QStringLiteral("SELECT ?"), {{&i, 4, COLTYPE_INT}}), 0);
    EXPECT_EQ(db->SqlGetTables(), 0);
    EXPECT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(db->lostCalls, 1);
}

TEST_F(OdbcServerTest, AServerKilledBetweenStatementsIsDroppedByTheNextCallAtTheLatest) {
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT 1")), 1);
    server->Kill();
    // The first write to the dead link may come back as the driver's general write error
    // (HY000), which is no sign of a lost link by itself; the call after it then finds the
    // connection closed (08003).
    EXPECT_EQ(db->SqlExecute(QStringLiteral("SELECT 2")), 0);
    if (db->IsConnected()) {
        EXPECT_EQ(db->SqlExecute(QStringLiteral("SELECT 3")), 0);
    }
    EXPECT_EQ(db->lostCalls, 1) << Reports();
    EXPECT_EQ(db->IsConnected(), 0);
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_TRUE(sink.reports.back().startsWith(
        QStringLiteral("Database lost connection to the server 127.0.0.1:%1:\n\n").arg(server->Port())))
        << Reports();
    EXPECT_TRUE(sink.Logged(QStringLiteral("Database lost connection\r\nMsg stmt 1 Status : <08")))
        << sink.Log();
}
