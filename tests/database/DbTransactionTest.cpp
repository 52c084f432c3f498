// The transaction scope with its rollback and savepoints, and updates that count their rows.
#include "database/DbTransaction.h"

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

} // namespace
