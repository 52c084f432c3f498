// Several machines on one server database: the online lock taken in one conditional statement,
// new ids read on the inserting connection, times the server refuses, and a deadlock's victim.
#include "ServerDbSupport.h"

#include "database/DbTransaction.h"
#include "database/schema/SchemaTables.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <QElapsedTimer>

#include <barrier>
#include <thread>

using namespace servertest;

TEST_F(ServerDbTest, ALockHeldUnderAnotherNameRefusesTheTakeUntilItIsCleared) {
    auto db = NewDatabase();
    ASSERT_EQ(db->WriteVersion(25, 1), 1) << Reports();
    // As a collector on another machine leaves it.
    ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'PLANT-PC-7'")}));
    auto other = NewObject();
    ASSERT_TRUE(other->Connect(nullptr, nullptr));
    EXPECT_EQ(other->WriteOnlineLock(QStringLiteral("WORKSHOP")), 0);
    QString lock;
    ASSERT_TRUE(other->ReadOnlineLock(lock));
    EXPECT_EQ(lock, QStringLiteral("PLANT-PC-7"));
    EXPECT_EQ(other->IsOnlineLocked(), 1);
    // The holder takes it again; an empty text clears it at once, whoever writes it.
    EXPECT_EQ(db->WriteOnlineLock(QStringLiteral("PLANT-PC-7")), 1) << Reports();
    EXPECT_EQ(other->WriteOnlineLock(QString()), 1) << Reports();
    EXPECT_EQ(other->IsOnlineLocked(), 0);
    EXPECT_EQ(other->WriteOnlineLock(QStringLiteral("WORKSHOP")), 1) << Reports();
    EXPECT_EQ(Column(QStringLiteral("SELECT OnlineLock FROM Tbl_Info")),
              QStringList{QStringLiteral("WORKSHOP")});
    // A text that would end the statement stays a value.
    EXPECT_EQ(other->WriteOnlineLock(QString()), 1);
    EXPECT_EQ(other->WriteOnlineLock(QStringLiteral("x' OR '1'='1")), 1);
    EXPECT_EQ(db->WriteOnlineLock(QStringLiteral("y' OR '1'='1")), 0);
    EXPECT_EQ(Column(QStringLiteral("SELECT OnlineLock FROM Tbl_Info")),
              QStringList{QStringLiteral("x' OR '1'='1")});
}

TEST_F(ServerDbTest, OfTwoMachinesTakingTheLockAtOnceExactlyOneWins) {
    auto a = NewDatabase();
    ASSERT_EQ(a->WriteVersion(25, 1), 1) << Reports();
    auto b = NewObject();
    ASSERT_TRUE(b->Connect(nullptr, nullptr)) << Reports();
    constexpr int kTries = 200;
    int results[2][kTries] = {};
    std::barrier sync(2, []() noexcept {});
    auto take = [&](DB_MySql* db, const QString& name, int* out) {
        for (int i = 0; i < kTries; ++i) {
            sync.arrive_and_wait();
            out[i] = db->WriteOnlineLock(name);
            sync.arrive_and_wait();
            // One side clears for the next try while the other waits.
            if (db == a.get())
                db->WriteOnlineLock(QString());
            sync.arrive_and_wait();
        }
    };
    std::thread first(take, a.get(), QStringLiteral("PC-A"), results[0]);
    std::thread second(take, b.get(), QStringLiteral("PC-B"), results[1]);
    first.join();
    second.join();
    for (int i = 0; i < kTries; ++i)
        EXPECT_EQ(results[0][i] + results[1][i], 1) << "try " << i << Reports();
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

TEST_F(ServerDbTest, NewIdsAreTheRowsOfTheInsertingConnection) {
    auto a = NewDatabase();
    auto b = NewObject();
    ASSERT_TRUE(b->Connect(nullptr, nullptr));
    // Two workstations adding units in turn: each gets the id of its own row.
    for (int i = 0; i < 20; ++i) {
        int idA = 0, idB = 0;
        ASSERT_TRUE(a->SaveOnlineUnit(idA, QStringLiteral("A%1").arg(i)));
        ASSERT_TRUE(b->SaveOnlineUnit(idB, QStringLiteral("B%1").arg(i)));
        EXPECT_EQ(Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE ID = %1").arg(idA)),
                  QStringList{QStringLiteral("A%1").arg(i)});
        EXPECT_EQ(Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE ID = %1").arg(idB)),
                  QStringList{QStringLiteral("B%1").arg(i)});
    }
    // Threads of one object share its connection: the id is read before another insert runs.
    std::vector<std::thread> threads;
    std::vector<int> ids(8 * 25);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t]() {
            for (int i = 0; i < 25; ++i) {
                int id = 0;
                a->SaveOnlineUnit(id, QStringLiteral("T%1-%2").arg(t).arg(i));
                ids[size_t(t * 25 + i)] = id;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(Column(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE ID = %1")
                                 .arg(ids[size_t(t * 25 + i)])),
                      QStringList{QStringLiteral("T%1-%2").arg(t).arg(i)});
}

TEST_F(ServerDbTest, ATimeTheServerCannotHoldIsAFailedWriteWithTheReason) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    CDataCell* cell = AddPointWithCell(*db, 3);
    ASSERT_NE(cell, nullptr);
    struct Case {
        double days;
        bool stored;
    } cases[] = {{8800, true}, {19800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        std::vector<MeasValue> values(1);
        InitMeasValue(values[0]);
        SetMeasValueType(values[0], 1);
        SetRecordTimeMs(values[0], 86400000.0 * c.days);
        SetMeasValueMain(values[0], 1.5);
        sink.reports.clear();
        EXPECT_EQ(db->AppendStatValues(cell, values), c.stored);
        EXPECT_EQ(sink.reports.empty(), c.stored) << Reports();
        if (!c.stored) {
            ASSERT_FALSE(sink.reports.empty());
            EXPECT_TRUE(sink.reports.front().contains(QStringLiteral("Error<1292>"))) << Reports();
        }
    }
    std::vector<MeasValue> back;
    ASSERT_TRUE(db->ReadAllStatValues(cell, back));
    EXPECT_EQ(back.size(), 1u);
}

// Two workstations update each other's rows at once, and the server rolls back the whole
// transaction of the one under test as the deadlock's victim.
class ServerDeadlockTest : public ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        db = NewDatabase();
        other = NewObject();
        ASSERT_TRUE(other->Connect(nullptr, nullptr)) << Reports();
        watch = NewObject();
        ASSERT_TRUE(watch->Connect(nullptr, nullptr)) << Reports();
        std::vector<QString> id(1);
        ASSERT_EQ(db->QueryArrays(QStringLiteral("SELECT CAST(CONNECTION_ID() AS CHAR)"), 1, nullptr,
                                  QString(), 0, 0, {{id.data(), sizeof(QString), COLTYPE_TEXT}}),
                  1)
            << Reports();
        session = id[0];
    }

    void MakeTables() {
        // Without persistent statistics no background transaction of the server joins in.
        ASSERT_NO_FATAL_FAILURE(Admin(
            {QStringLiteral("DROP TABLE IF EXISTS Pair, Work, Other"),
             QStringLiteral("CREATE TABLE Pair (Id INT PRIMARY KEY, V INT) ENGINE=InnoDB STATS_PERSISTENT=0"),
             QStringLiteral("INSERT INTO Pair VALUES (1, 0), (2, 0)"),
             QStringLiteral("CREATE TABLE Work (Step INT) ENGINE=InnoDB STATS_PERSISTENT=0"),
             QStringLiteral("CREATE TABLE Other (N INT) ENGINE=InnoDB STATS_PERSISTENT=0")}));
    }

    // Whether the session under test waits for a row lock (the server is shared with other tests).
    bool LockWaiting() { return SessionWaitsForRowLock(*watch, session); }

    // Inside the transaction under test, which has updated the first row: the second row's update
    // crosses the other side's, which has written more, so the server picks the work under test.
    void MeetDeadlock() {
        QStringList many;
        for (int i = 1; i <= 40; ++i)
            many << QStringLiteral("(%1)").arg(i);
        ASSERT_TRUE(other->BeginOdbcTransaction());
        ASSERT_EQ(other->SqlExecute(QStringLiteral("INSERT INTO Other VALUES ") + many.join(u',')), 1)
            << Reports();
        ASSERT_EQ(other->SqlExecute(QStringLiteral("UPDATE Pair SET V = 2 WHERE Id = 2")), 1) << Reports();
        int crossed = -1;
        std::thread victim(
            [&] { crossed = db->SqlExecute(QStringLiteral("UPDATE Pair SET V = 1 WHERE Id = 2")); });
        QElapsedTimer waited;
        waited.start();
        bool waiting = false;
        // Read at most every 200 ms: the server fills the table again only after 0.1 s without a
        // read, so quicker reads (this test's or another's on the shared server) never see the wait.
        while (!(waiting = LockWaiting()) && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(other->SqlExecute(QStringLiteral("UPDATE Pair SET V = 2 WHERE Id = 1")), 1) << Reports();
        victim.join();
        ASSERT_TRUE(waiting);
        EXPECT_TRUE(other->EndOdbcTransaction(true)) << Reports();
        EXPECT_EQ(crossed, 0);
        // The server's records are told once.
        EXPECT_NE(Reports().find("<40001> Error<1213>"), std::string::npos) << Reports();
    }

    std::unique_ptr<DB_MySql> db;
    std::unique_ptr<DB_MySql> other;
    std::unique_ptr<DB_MySql> watch;
    QString session;
};

// The victim's transaction stays open until its owner ends it: what the work writes afterwards
// is kept out, nested work fails with it, its end tells that nothing of it was kept, and the
// connection writes again once it has ended.
TEST_F(ServerDeadlockTest, ADeadlocksVictimStoresNothingOfItsWorkAfterTheRollback) {
    struct Case {
        bool commit;
        bool ended;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commit ? "commit" : "rollback");
        sink.reports.clear();
        sink.logged.clear();
        ASSERT_NO_FATAL_FAILURE(MakeTables());
        ASSERT_TRUE(db->BeginTransaction());
        ASSERT_EQ(db->SqlExecute(QStringLiteral("INSERT INTO Work VALUES (1)")), 1) << Reports();
        ASSERT_TRUE(db->TakeSavepoint()) << Reports();
        ASSERT_EQ(db->SqlExecute(QStringLiteral("UPDATE Pair SET V = 1 WHERE Id = 1")), 1) << Reports();
        ASSERT_NO_FATAL_FAILURE(MeetDeadlock());
        EXPECT_TRUE(db->IsInTransaction());
        // Nested work joins the transaction and fails with it; undoing to the savepoint leaves
        // nothing of what came after it, nor of what came before.
        EXPECT_FALSE(db->BeginTransaction());
        EXPECT_FALSE(db->TakeSavepoint());
        EXPECT_TRUE(db->RollbackToSavepoint());
        EXPECT_FALSE(db->ReleaseSavepoint());
        // The rest of the work, through both kinds of statement, goes to the log only.
        int32_t step = 3;
        EXPECT_EQ(db->SqlExecute(QStringLiteral("INSERT INTO Work VALUES (2)")), 0);
        EXPECT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO Work VALUES (?)"), {{&step, 4, COLTYPE_INT}}),
                  0);
        EXPECT_EQ(Reports().find("INSERT INTO Work"), std::string::npos) << Reports();
        EXPECT_TRUE(sink.Logged(QStringLiteral("INSERT INTO Work VALUES (2)"))) << sink.Log();
        EXPECT_TRUE(db->IsInTransaction());
        // The end stores nothing, so it counts as no commit.
        const uint64_t commits = db->GetCommitCount();
        EXPECT_EQ(c.commit ? db->CommitTransaction() : db->RollbackTransaction(), c.ended);
        EXPECT_EQ(db->GetCommitCount(), commits);
        EXPECT_FALSE(db->IsInTransaction());
        EXPECT_EQ(Column(QStringLiteral("SELECT Step FROM Work")), QStringList());
        EXPECT_EQ(Column(QStringLiteral("SELECT V FROM Pair ORDER BY Id")),
                  (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
        // The next work writes again, in a transaction and outside one.
        ASSERT_TRUE(db->BeginTransaction());
        EXPECT_EQ(db->SqlPutData(QStringLiteral("INSERT INTO Work VALUES (?)"), {{&step, 4, COLTYPE_INT}}), 1)
            << Reports();
        EXPECT_TRUE(db->CommitTransaction());
        EXPECT_EQ(db->GetCommitCount(), commits + 1);
        EXPECT_EQ(db->SqlExecute(QStringLiteral("INSERT INTO Work VALUES (4)")), 1) << Reports();
        EXPECT_EQ(Column(QStringLiteral("SELECT Step FROM Work ORDER BY Step")),
                  (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    }
}

// Work that ends its transaction only while one is open, as the program's callers do: the
// victim's work learns at its commit that nothing was kept, and the writes that follow outside
// any transaction are stored.
TEST_F(ServerDeadlockTest, WorkThatCommitsWhileInATransactionLearnsItsDeadlockAndLeavesLaterWritesStored) {
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    ASSERT_TRUE(db->BeginTransaction());
    {
        CDbTransaction item(db.get());
        ASSERT_EQ(db->SqlExecute(QStringLiteral("INSERT INTO Work VALUES (1)")), 1) << Reports();
        ASSERT_EQ(db->SqlExecute(QStringLiteral("UPDATE Pair SET V = 1 WHERE Id = 1")), 1) << Reports();
        ASSERT_NO_FATAL_FAILURE(MeetDeadlock());
        EXPECT_TRUE(item.Rollback());
    }
    bool stored = true;
    if (db->IsInTransaction())
        stored = db->CommitTransaction();
    EXPECT_FALSE(stored);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(db->SqlExecute(QStringLiteral("INSERT INTO Work VALUES (2)")), 1) << Reports();
    EXPECT_EQ(Column(QStringLiteral("SELECT Step FROM Work")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Column(QStringLiteral("SELECT V FROM Pair ORDER BY Id")),
              (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
}
