// The transaction scope with its rollback and savepoints, and updates that count their rows.
#include "database/DbTransaction.h"
#include "database/sqlite/DB_SQLite.h"

#include "DbTestSupport.h"
#include "TracedSqliteDb.h"

#include <gtest/gtest.h>

namespace {

class DbTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("t.vxb"));
        ASSERT_TRUE(m_Db.Create(m_Path));
        ASSERT_TRUE(m_Db.Execute(QStringLiteral("CREATE TABLE t(x INTEGER);")));
    }
    void Insert(int x) { ASSERT_TRUE(m_Db.Execute(QStringLiteral("INSERT INTO t VALUES(%1);").arg(x))); }
    // What another connection sees.
    QString Stored() const {
        return dbtest::SqliteTool(m_Path,
                                  QStringLiteral("SELECT ifnull(group_concat(x), '') FROM (SELECT x FROM t "
                                                 "ORDER BY x);"));
    }

    testsupport::TempFolder m_Dir;
    dbtest::RecordingSink m_Sink;
    dbtest::TracedSqliteDb m_Db{&m_Sink};
    QString m_Path;
};

TEST_F(DbTransaction, OwnScopeCommitsAtItsEndOrRollsBack) {
    {
        CDbTransaction scope(&m_Db);
        EXPECT_TRUE(scope.OwnsTransaction());
        EXPECT_TRUE(m_Db.IsInTransaction());
        Insert(1);
        EXPECT_EQ(Stored(), QString());
    }
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_EQ(Stored(), QStringLiteral("1"));
    {
        CDbTransaction scope(&m_Db);
        Insert(2);
        EXPECT_TRUE(scope.Rollback());
        EXPECT_FALSE(m_Db.IsInTransaction());
    }
    EXPECT_EQ(Stored(), QStringLiteral("1"));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(DbTransaction, InsideACallersTransactionOnlyTheScopesOwnWorkIsUndone) {
    ASSERT_TRUE(m_Db.BeginTransaction());
    Insert(1);
    {
        CDbTransaction outer(&m_Db);
        EXPECT_FALSE(outer.OwnsTransaction());
        Insert(2);
        {
            CDbTransaction inner(&m_Db);
            Insert(3);
            EXPECT_TRUE(inner.Rollback());
            Insert(4); // still inside the inner savepoint, kept
        }
        {
            CDbTransaction inner(&m_Db);
            Insert(5);
        }
        EXPECT_TRUE(m_Db.IsInTransaction());
    }
    {
        CDbTransaction undone(&m_Db);
        Insert(6);
        EXPECT_TRUE(undone.Rollback());
    }
    // The caller's transaction is still open and still the caller's to commit.
    EXPECT_TRUE(m_Db.IsInTransaction());
    EXPECT_EQ(Stored(), QString());
    ASSERT_TRUE(m_Db.CommitTransaction());
    EXPECT_EQ(Stored(), QStringLiteral("1,2,4,5"));
    EXPECT_TRUE(m_Sink.Texts().isEmpty()) << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbTransaction, SavepointsWithoutScopeAndTheNeutralObject) {
    EXPECT_FALSE(m_Db.RollbackToSavepoint());
    EXPECT_FALSE(m_Db.ReleaseSavepoint());
    EXPECT_FALSE(m_Db.RollbackTransaction());
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.TakeSavepoint());
    ASSERT_TRUE(m_Db.TakeSavepoint());
    ASSERT_TRUE(m_Db.ReleaseSavepoint());
    ASSERT_TRUE(m_Db.ReleaseSavepoint());
    EXPECT_EQ(m_Db.statements,
              (QStringList{QStringLiteral("SAVEPOINT orvex_sp_1;"), QStringLiteral("SAVEPOINT orvex_sp_2;"),
                           QStringLiteral("RELEASE SAVEPOINT orvex_sp_2;"),
                           QStringLiteral("RELEASE SAVEPOINT orvex_sp_1;")}));

    // Without a back-end the scope holds nothing and changes nothing.
    I_Db plain(QStringLiteral("plain"), nullptr);
    CDbTransaction scope(&plain);
    EXPECT_FALSE(scope.OwnsTransaction());
    EXPECT_FALSE(scope.Rollback());
}

TEST_F(DbTransaction, ExecuteUpdateGivesTheRowsItChanged) {
    Insert(1);
    Insert(1);
    Insert(2);
    int64_t changed = -1;
    int32_t x = 1;
    int32_t to = 9;
    EXPECT_EQ(m_Db.ExecuteUpdate(QStringLiteral("UPDATE t SET x = ? WHERE x = ?;"),
                                 {{&to, 4, COLTYPE_INT}, {&x, 4, COLTYPE_INT}}, changed),
              1);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(m_Db.ExecuteUpdate(QStringLiteral("UPDATE t SET x = ? WHERE x = ?;"),
                                 {{&to, 4, COLTYPE_INT}, {&x, 4, COLTYPE_INT}}, changed),
              1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(m_Db.ExecuteUpdate(QStringLiteral("UPDATE nowhere SET x = 1;"), {}, changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Stored(), QStringLiteral("2,9,9"));
}

// A connection of its own on the fixture's file, as the collector's is: it never waits for a
// lock, so a write that a reader of the fixture's connection held back fails at once.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_Db);
        sqlite3_busy_timeout(m_Db, 0);
    }
    ~OtherConnection() { sqlite3_close(m_Db); }
    bool Insert(int x) {
        return sqlite3_exec(m_Db, QStringLiteral("INSERT INTO t VALUES(%1);").arg(x).toUtf8().constData(),
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // A checkpoint that empties the log completes only when no reader keeps a part of it.
    bool CheckpointCompletes() {
        int log = -1, copied = -1;
        return sqlite3_wal_checkpoint_v2(m_Db, "main", SQLITE_CHECKPOINT_TRUNCATE, &log, &copied) ==
                   SQLITE_OK &&
               log == copied;
    }

private:
    sqlite3* m_Db = nullptr;
};

class DbReadScope : public DbTransaction {
protected:
    // What the fixture's connection reads.
    QString Read() {
        QString text;
        EXPECT_TRUE(m_Db.QueryRow(QStringLiteral("SELECT ifnull(group_concat(x), '') FROM (SELECT x FROM t "
                                                 "ORDER BY x);"),
                                  {{&text, 0, COLTYPE_TEXT}}));
        return text;
    }
};

TEST_F(DbReadScope, OneStateForItsReadsNoWriterHeldBackAndNothingLeftOpen) {
    ASSERT_EQ(m_Db.GetJournalMode(), QStringLiteral("wal"));
    Insert(1);
    OtherConnection other(m_Path);
    {
        CDbReadScope scope(&m_Db);
        ASSERT_TRUE(scope.IsActive());
        EXPECT_TRUE(m_Db.IsInReadScope());
        // No transaction for the writers: they begin their own.
        EXPECT_FALSE(m_Db.IsInTransaction());
        EXPECT_EQ(Read(), QStringLiteral("1"));
        // The other connection writes while the scope reads, without waiting.
        EXPECT_TRUE(other.Insert(2));
        EXPECT_EQ(Read(), QStringLiteral("1"));
    }
    EXPECT_FALSE(m_Db.IsInReadScope());
    EXPECT_FALSE(m_Db.IsInTransaction());
    // The next reads see what was written meanwhile, and no snapshot is kept.
    EXPECT_EQ(Read(), QStringLiteral("1,2"));
    EXPECT_TRUE(other.CheckpointCompletes());
    {
        CDbReadScope scope(&m_Db);
        EXPECT_EQ(Read(), QStringLiteral("1,2"));
        // Not nested: the outer scope ends it.
        CDbReadScope inner(&m_Db);
        EXPECT_FALSE(inner.IsActive());
    }
    EXPECT_FALSE(m_Db.IsInReadScope());
    EXPECT_TRUE(m_Sink.Texts().isEmpty()) << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbReadScope, AWriteEndsTheScopeFirstAndIsCommittedAtOnce) {
    Insert(1);
    OtherConnection other(m_Path);
    CDbReadScope scope(&m_Db);
    ASSERT_TRUE(scope.IsActive());
    EXPECT_EQ(Read(), QStringLiteral("1"));
    // A write of another connection after the scope's snapshot: a write of this one from that
    // snapshot would be refused.
    ASSERT_TRUE(other.Insert(2));
    {
        CDbTransaction transaction(&m_Db);
        EXPECT_TRUE(transaction.OwnsTransaction());
        EXPECT_FALSE(m_Db.IsInReadScope());
        Insert(3);
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(Stored(), QStringLiteral("1,2,3"));
    // A plain statement outside any transaction is its own, committed as it runs.
    ASSERT_TRUE(m_Db.BeginReadScope());
    EXPECT_EQ(Read(), QStringLiteral("1,2,3"));
    Insert(4);
    EXPECT_FALSE(m_Db.IsInReadScope());
    EXPECT_EQ(Stored(), QStringLiteral("1,2,3,4"));
    EXPECT_TRUE(other.CheckpointCompletes());
    EXPECT_TRUE(m_Sink.Texts().isEmpty()) << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbReadScope, NoneInsideATransactionOrWithoutAWriteAheadLog) {
    ASSERT_TRUE(m_Db.BeginTransaction());
    {
        CDbReadScope scope(&m_Db);
        EXPECT_FALSE(scope.IsActive());
        Insert(1);
    }
    // The caller's transaction is left to the caller.
    EXPECT_TRUE(m_Db.IsInTransaction());
    ASSERT_TRUE(m_Db.CommitTransaction());
    // A rollback journal's reader would hold every writer back for as long as it reads.
    ASSERT_TRUE(m_Db.Execute(QStringLiteral("PRAGMA journal_mode=DELETE;")));
    ASSERT_EQ(m_Db.GetJournalMode(), QStringLiteral("delete"));
    CDbReadScope scope(&m_Db);
    EXPECT_FALSE(scope.IsActive());
    OtherConnection other(m_Path);
    EXPECT_EQ(Read(), QStringLiteral("1"));
    EXPECT_TRUE(other.Insert(2));
    // Without a back-end nothing begins.
    I_Db plain(QStringLiteral("plain"), nullptr);
    EXPECT_FALSE(CDbReadScope(&plain).IsActive());
}

} // namespace

namespace {

// A work that finished every item is told as whole only where it has a text for that; any other
// keeps its count, which its caller tells with the reason it stopped.
TEST(LongWorkTally, EveryItemFinishedIsToldWholeOnlyByAWorkWithATextForIt) {
    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    struct Case {
        const char* name;
        QString wholeText;
        bool allFinished;
        QString told;
    };
    const Case cases[] = {
        {"with a text for the whole work", QStringLiteral("Every item was done."), true,
         QStringLiteral("Every item was done.")},
        {"without one", QString(), false, QStringLiteral("Stopped after 2 of 2.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LongWorkBound work(&db, QStringLiteral("Stopped after %d of %d."), 2, QString(), QString(),
                                 c.wholeText);
        LongWorkBound::NoteItemsDone(&db, 1);
        EXPECT_FALSE(LongWorkBound::AllFinished(&db));
        EXPECT_EQ(LongWorkBound::TallyText(&db), QStringLiteral("Stopped after 1 of 2."));
        LongWorkBound::NoteItemsDone(&db, 2);
        EXPECT_EQ(LongWorkBound::AllFinished(&db), c.allFinished);
        EXPECT_EQ(LongWorkBound::TallyText(&db), c.told);
    }
}

} // namespace
