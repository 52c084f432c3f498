// A save of the information row while another connection of the server holds the row or the
// table: it gives up within the program's own bound, tells why in plain words, leaves the
// connection's copy as it was, and the next save keeps what another workstation stored since.
#include "ServerDbSupport.h"

#include "database/DbInfoXml.h"

#include <chrono>
#include <functional>

using namespace servertest;

namespace {

int SetPassword(I_Db& db, const char* password) {
    return db.SaveInfoParams(db.GetInfoParams(), {},
                             [&](XmlDbInfoParams& p) { p.Cloud->Pwd = QString::fromLatin1(password); });
}

// The connection's row lock and table lock waits of that scope, as "row table" seconds.
QString LockWaits(DB_MySql& db, const char* scope) {
    std::vector<QString> value(1);
    db.QueryArrays(QStringLiteral("SELECT CONCAT(@@%1.innodb_lock_wait_timeout, ' ', @@%1.lock_wait_timeout)")
                       .arg(QLatin1String(scope)),
                   1, nullptr, QString(), 0, 0, {{value.data(), sizeof(QString), COLTYPE_TEXT}});
    return value[0];
}

} // namespace

class ServerInfoSave : public ServerDbTest {};

// S's failed save and its next one, for each way of holding: the row held by a locking read
// (S's password fails, then its online flag is saved), and the table held by LOCK TABLES (S's
// online flag fails, then its password is saved). T, another workstation, saves its password
// in between.
TEST_F(ServerInfoSave, AFailedSaveChangesNothingAndTheNextSaveKeepsAnotherWorkstations) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        QString hold;       // run on the holder in a transaction; empty: LOCK TABLES
        bool passwordFails; // else the online flag fails
    };
    const Case cases[] = {
        {"row held", QStringLiteral("SELECT XmlInfo FROM Tbl_Info FOR UPDATE"), true},
        {"table held", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        ASSERT_EQ(SetPassword(*made, "pw-1"), 1) << Reports();
        made->CloseDatabase();
        auto s = NewObject();
        auto t = NewObject();
        auto holder = NewObject();
        for (auto* db : {s.get(), t.get(), holder.get()})
            ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
        ASSERT_TRUE(s->GetInfoParams() && s->IsInfoParamsRead());
        ASSERT_EQ(t->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
        if (c.hold.isEmpty()) {
            ASSERT_EQ(holder->SqlExecute(QStringLiteral("LOCK TABLES Tbl_Info WRITE")), 1) << Reports();
        } else {
            ASSERT_TRUE(holder->BeginWriteTransaction()) << Reports();
            std::vector<QString> held(2);
            ASSERT_EQ(holder->QueryArrays(c.hold, 2, nullptr, QString(), 0, 0,
                                          {{held.data(), sizeof(QString), COLTYPE_TEXT}}),
                      1)
                << Reports();
        }
        sink.reports.clear();
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(c.passwordFails ? SetPassword(*s, "pw-2") : s->SetOnlineDatabase(1), 0);
        const auto waitedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_LT(waitedMs, 15000);
        EXPECT_EQ(s->GetInfoParams()->Cloud->Pwd, QStringLiteral("pw-1"));
        EXPECT_EQ(s->IsOnlineDatabase(), 0);
        EXPECT_EQ(s->LastInfoSaveFailure(), I_Db::InfoSaveFailure::Busy);
        EXPECT_EQ(s->InfoNotSavedText(), QStringLiteral("The settings were not saved: another workstation is "
                                                        "saving this database. Try again."));
        // The driver's text went to the log only.
        EXPECT_TRUE(sink.reports.empty()) << Reports();
        // The bound was the save's: the connection waits as outside a save again, for less than it
        // waits for the server.
        const QString own = QString::number(ODBC_Server::ServerReadWaitS() * 4 / 5);
        EXPECT_EQ(LockWaits(*s, "SESSION"), own + u' ' + own);
        if (c.hold.isEmpty())
            EXPECT_EQ(holder->SqlExecute(QStringLiteral("UNLOCK TABLES")), 1) << Reports();
        else
            EXPECT_TRUE(holder->RollbackTransaction()) << Reports();
        ASSERT_EQ(SetPassword(*t, "pw-T"), 1) << Reports();
        ASSERT_EQ(c.passwordFails ? s->SetOnlineDatabase(1) : SetPassword(*s, "pw-3"), 1) << Reports();
        for (auto* db : {s.get(), t.get(), holder.get()})
            db->CloseDatabase();

        auto reader = NewObject();
        ASSERT_TRUE(reader->Connect(nullptr, nullptr)) << Reports();
        const XmlDbInfoParams* read = reader->GetInfoParams();
        EXPECT_EQ(read->Cloud->Pwd, c.passwordFails ? QStringLiteral("pw-T") : QStringLiteral("pw-3"));
        EXPECT_EQ(read->IsOnlineDb, c.passwordFails ? 1 : 0);
        reader->CloseDatabase();
        TearDown();
    }
}
