// Tables made and extended from their definitions on real files: the exact creation text,
// missing columns appended, the rebuild for a missing key, and the index over flagged columns.

#include "DbTestSupport.h"

#include "database/sqlite/SqliteDb.h"
#include "database/sqlite/SqliteTables.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using dbtest::RawDb;

// Runs CreateOrAlterTable and CreateTableIndexes against a real database file and compares the
// stored schema and rows with exact expected text. The calls go through the fixture's m_Db, while
// Stored reads the same file through its own RawDb, so the checks see what reached the file and
// not just what the calls returned. Error reports collect in m_Sink: the success cases expect it
// empty, the failure cases check which texts arrive and in what order. Both functions return 1 for
// success, also when there was nothing to do, and CreateOrAlterTable returns 0 for failure.
class SqliteTablesTest : public dbtest::SqliteFileTest {
protected:
    // One string per row, columns joined by '|' and NULL shown as nothing, so "7|x|n|3||" is a row
    // of six columns whose last two are NULL.
    QStringList Stored(const QString& sql) { return RawDb(m_Path).Rows(sql); }
};

// The third member flags a column for the index: ID, A and B carry it, which gives idx_T ON
// T(ID,A,B). Name and C leave it out and stay out of the index.
const t_TblDef kTable{"T",
                      {{"ID", COLTYPE_IDENTITY, 1},
                       {"Name", COLTYPE_TEXT},
                       {"A", COLTYPE_INT, 1},
                       {"B", COLTYPE_DOUBLE, 1},
                       {"C", COLTYPE_BLOB}}};

TEST_F(SqliteTablesTest, ANewTableHasEveryColumnAndOneIndexOverTheFlaggedOnes) {
    ASSERT_EQ(CreateOrAlterTable(m_Db, kTable, 1), 1);
    ASSERT_EQ(CreateTableIndexes(m_Db, kTable), 1);
    // The second call finds idx_T in place and must still return 1; the listing below shows that
    // no second index came of it.
    ASSERT_EQ(CreateTableIndexes(m_Db, kTable), 1);
    EXPECT_EQ(
        Stored("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"),
        (QStringList{
            "table|T|CREATE TABLE 'T'(ID INTEGER PRIMARY KEY ASC, Name TEXT, A INTEGER, B REAL, C BLOB)",
            "index|idx_T|CREATE INDEX idx_T ON T(ID,A,B)"}));

    // With no flagged column there is nothing to index, which counts as success. An INTEGER
    // PRIMARY KEY is the rowid itself, so SQLite lists no index for it either.
    const t_TblDef plain{"P", {{"ID", COLTYPE_IDENTITY}, {"X", COLTYPE_INT}}};
    ASSERT_EQ(CreateOrAlterTable(m_Db, plain, 0), 1);
    EXPECT_EQ(CreateTableIndexes(m_Db, plain), 1);
    EXPECT_TRUE(Stored("PRAGMA index_list(P)").isEmpty());
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTablesTest, MissingColumnsAreAppendedAndStoredOnesKept) {
    // Extra is unknown to kTable and must survive, while B and C are missing. ALTER TABLE can only
    // append, so the stored order ends up different from the order in the definition.
    ASSERT_EQ(m_Db.Execute("CREATE TABLE T(ID INTEGER PRIMARY KEY ASC, Extra TEXT, Name TEXT, A INTEGER)"),
              1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO T VALUES(7, 'x', 'n', 3)"), 1);
    ASSERT_EQ(CreateOrAlterTable(m_Db, kTable, 1), 1);
    EXPECT_EQ(Stored("SELECT name, type FROM pragma_table_info('T') ORDER BY cid"),
              (QStringList{"ID|INTEGER", "Extra|TEXT", "Name|TEXT", "A|INTEGER", "B|REAL", "C|BLOB"}));
    EXPECT_EQ(Stored("SELECT * FROM T"), QStringList{"7|x|n|3||"});
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTablesTest, AMissingKeyRebuildsTheTableKeepingItsRows) {
    // SQLite cannot add a PRIMARY KEY column with ALTER TABLE, so a table without ID has to be
    // built anew and its rows copied over.
    ASSERT_EQ(m_Db.Execute("CREATE TABLE T(Name TEXT, A INTEGER, B REAL, C BLOB)"), 1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO T VALUES('one', 1, 1.5, x'01'), ('two', 2, 2.5, NULL)"), 1);
    ASSERT_EQ(CreateOrAlterTable(m_Db, kTable, 1), 1);
    EXPECT_EQ(Stored("SELECT ID, Name, A, B, hex(C) FROM T ORDER BY ID"),
              (QStringList{"1|one|1|1.5|01", "2|two|2|2.5|"}));
    // Only T may be left: no helper table from the rebuild, and no index, since CreateOrAlterTable
    // does not make them.
    EXPECT_EQ(Stored("SELECT name FROM sqlite_master"), QStringList{"T"});
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTablesTest, AFailedRebuildLeavesTheTableAndNoOpenTransaction) {
    // ID is missing, which forces the rebuild, but B and C are missing too, so copying the rows
    // fails on the first column the old table lacks.
    ASSERT_EQ(m_Db.Execute("CREATE TABLE T(Name TEXT, A INTEGER)"), 1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO T VALUES('one', 1)"), 1);
    EXPECT_EQ(CreateOrAlterTable(m_Db, kTable, 1), 0);
    EXPECT_EQ(m_Sink.Messages().size(), 1);
    EXPECT_TRUE(m_Sink.Messages().value(0).contains("no such column: B"))
        << m_Sink.Messages().value(0).toStdString();
    // ROLLBACK TO keeps the savepoint's transaction open; it must not swallow later writes.
    EXPECT_FALSE(m_Db.IsInTransaction());
    // Were a transaction still open, this row would be lost when the connection closes. Reading
    // the file after Close proves that it was committed.
    ASSERT_EQ(m_Db.Execute("INSERT INTO T VALUES('two', 2)"), 1);
    ASSERT_TRUE(m_Db.Close());
    EXPECT_EQ(Stored("SELECT * FROM T"), (QStringList{"one|1", "two|2"}));
    EXPECT_EQ(Stored("SELECT name, sql FROM sqlite_master"),
              QStringList{"T|CREATE TABLE T(Name TEXT, A INTEGER)"});
}

TEST_F(SqliteTablesTest, FailuresAreReportedAfterTheSqlError) {
    const t_TblDef twice{"D", {{"ID", COLTYPE_IDENTITY}, {"X", COLTYPE_INT}, {"X", COLTYPE_INT}}};
    EXPECT_EQ(CreateOrAlterTable(m_Db, twice, 1), 0);
    EXPECT_EQ(m_Sink.Messages(),
              (QStringList{"ErrCode : 1\n\nCREATE TABLE 'D'(ID INTEGER PRIMARY KEY ASC, X INTEGER, "
                           "X INTEGER)\n\nduplicate column name: X",
                           "Failed to create table!"}));
    m_Sink.Clear();
    ASSERT_EQ(m_Db.Execute("CREATE TABLE E(ID INTEGER PRIMARY KEY ASC)"), 1);
    // The name goes into the statement unquoted, so "Y Z" is parsed as a column Y of type "Z
    // INTEGER", which clashes with the Y added just before.
    const t_TblDef bad{"E", {{"ID", COLTYPE_IDENTITY}, {"Y", COLTYPE_INT}, {"Y Z", COLTYPE_INT}}};
    EXPECT_EQ(CreateOrAlterTable(m_Db, bad, 1), 0);
    const QStringList messages = m_Sink.Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("ErrCode : 1\n\nALTER TABLE E ADD COLUMN Y Z INTEGER\n\n"));
    EXPECT_EQ(messages[1], QStringLiteral("Dbase Err Alter Table"));
    // The columns before the failing one were added.
    EXPECT_EQ(Stored("SELECT name FROM pragma_table_info('E')"), (QStringList{"ID", "Y"}));
}

TEST_F(SqliteTablesTest, AColumnListThatCannotBeReadChangesNothing) {
    const QString made =
        "CREATE TABLE T(ID INTEGER PRIMARY KEY ASC, Extra TEXT, Name TEXT, A INTEGER, B REAL, C BLOB)";
    ASSERT_EQ(m_Db.Execute(made), 1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO T VALUES(7, 'x', 'n', 3, 1.5, NULL)"), 1);
    ASSERT_TRUE(m_Db.Close());
    // The refusal needs the raw SQLite handle, so the test closes m_Db and opens the file again
    // through a wrapper that exposes it.
    dbtest::WithHandle<CSqliteDb> db(&m_Sink);
    ASSERT_TRUE(db.Open(m_Path, -1));
    const dbtest::SqliteRefusal refusal(db.Handle(), SQLITE_PRAGMA, "table_info");
    // A failed read must not pass for a table without columns, which would look like a missing key
    // and start a rebuild. The table already has every column of kTable, so any change to its
    // schema text would come from that mistake.
    EXPECT_EQ(CreateOrAlterTable(db, kTable, 1), 0);
    ASSERT_TRUE(db.Close());
    EXPECT_EQ(Stored("SELECT name, sql FROM sqlite_master"), QStringList{"T|" + made});
    EXPECT_EQ(Stored("SELECT * FROM T"), QStringList{"7|x|n|3|1.5|"});
    EXPECT_TRUE(m_Sink.Messages().value(0).contains("not authorized"))
        << m_Sink.Messages().join('\n').toStdString();
}

} // namespace
