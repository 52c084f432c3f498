// The SQLite connection wrapper on real files: opening and creating, statements with bound
// parameters of every column type, row queries, transactions, error reports and a second
// writer on the same file.

#include "DbTestSupport.h"

#include "core/JsonUtils.h"
#include "core/ProgramTime.h"
#include "core/XmlNode.h"
#include "database/sqlite/SqliteDb.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using dbtest::RawDb;
using dbtest::RecordingSink;

// A wrapper on a fresh file with one table of every column type.
class SqliteDbTest : public dbtest::SqliteFileTest {
protected:
    // Builds on the base fixture, which supplies m_Db, m_Path, m_Dir and m_Sink, and leaves an
    // empty table T behind it.
    void SetUp() override {
        SqliteFileTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base SetUp()
        // still comes back here. Without this check the CREATE TABLE would run on a connection
        // that was not set up.
        if (HasFatalFailure())
            return;
        // Execute() gives 1 for success and 0 for failure, not a number of rows: a CREATE TABLE
        // touches no row and still gives 1.
        ASSERT_EQ(
            m_Db.Execute(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY ASC, Txt TEXT, Num INTEGER, "
                                        "Dbl REAL, Flt REAL, Tm DATETIME, Bin BLOB)")),
            1);
        // The tests compare the whole message list, often with an empty one, so anything reported
        // during the set-up has to go first.
        m_Sink.Clear();
    }

    // The start value -1 stays when the query fails, so a failed count can't pass for an empty
    // table. The table name goes into the SQL as it stands, without quoting.
    int Count(const QString& table = QStringLiteral("T")) {
        int32_t n = -1;
        m_Db.QueryRow(QStringLiteral("SELECT COUNT(*) FROM ") + table, {{&n, 4, COLTYPE_INT}});
        return n;
    }
};

TEST_F(SqliteDbTest, OpenAndCreateRefuseWhatIsNotThere) {
    // A second wrapper on the same sink: the fixture's own connection stays open, and the messages
    // of both would land in one list.
    CSqliteDb db(&m_Sink);
    EXPECT_FALSE(db.Open(m_Dir.file(QStringLiteral("missing.vxb")), -1));
    EXPECT_FALSE(db.IsConnected());
    // The fixture has made this file already; Create() must refuse it rather than overwrite it or
    // open it.
    EXPECT_FALSE(db.Create(m_Path));
    EXPECT_FALSE(db.Create(m_Dir.path())); // a folder
    EXPECT_FALSE(db.Create(m_Dir.file(QStringLiteral("no/such/folder.vxb"))));
    // One message for each refusal, in the order of the calls. A folder gives "Can't create file"
    // and not "File exists already", in line with FileExists(), which is false for a folder.
    EXPECT_EQ(m_Sink.Messages(), (QStringList{"File does not exist", "File exists already",
                                              "Can't create file", "Can't create file"}));
    EXPECT_FALSE(CSqliteDb::FileExists(m_Dir.path()));
    EXPECT_TRUE(CSqliteDb::FileExists(m_Path));
}

TEST_F(SqliteDbTest, APathIsTakenAsItStandsNotAsAPattern) {
    // "test.vxb" exists; "tes?.vxb" is a name of its own that does not.
    const QString other = m_Dir.file(QStringLiteral("tes?.vxb"));
    // Read as a wildcard, the question mark would stand for the "t" of the existing "test.vxb",
    // and both calls below would find a file.
    CSqliteDb db(&m_Sink);
    EXPECT_FALSE(CSqliteDb::FileExists(other));
    EXPECT_FALSE(db.Open(other, -1));
    EXPECT_FALSE(db.IsConnected());
    // SQLite can create a missing file when it opens one, so a false result alone would not show
    // that the folder was left as it was.
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(m_Sink.Messages(), QStringList{"File does not exist"});
}

TEST_F(SqliteDbTest, EveryPragmaOfTheOpeningButOnlyTheFirstStatementOfAnExecuteRuns) {
    // The new file runs the write-ahead log with synchronous NORMAL, as a local file must.
    const std::pair<const char*, int32_t> pragmas[] = {{"PRAGMA synchronous", 1},
                                                       {"PRAGMA temp_store", 2},
                                                       {"PRAGMA cache_size", 10000},
                                                       {"PRAGMA busy_timeout", 10000}};
    // By SQLite's own numbering, synchronous 1 is NORMAL and temp_store 2 is MEMORY; busy_timeout
    // is in milliseconds. These settings belong to the connection, not to the file, so they can
    // only be read through m_Db itself.
    for (const auto& [pragma, expected] : pragmas) {
        int32_t value = -1;
        ASSERT_TRUE(m_Db.QueryRow(QString::fromLatin1(pragma), {{&value, 4, COLTYPE_INT}}));
        EXPECT_EQ(value, expected) << pragma;
    }
    EXPECT_EQ(m_Db.GetJournalMode(), QStringLiteral("wal"));
    EXPECT_EQ(dbtest::SqliteTool(m_Path, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));

    // The text after the first semicolon is dropped without an error and the result is still 1. A
    // caller with several statements must therefore make several calls.
    EXPECT_EQ(m_Db.Execute(QStringLiteral("CREATE TABLE A(x);CREATE TABLE B(x);")), 1);
    EXPECT_TRUE(m_Db.TableExists(QStringLiteral("A")));
    EXPECT_FALSE(m_Db.TableExists(QStringLiteral("B")));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteDbTest, EveryColumnTypeRoundTripsThroughAReopenedFile) {
    // Program time is zone-free calendar arithmetic: a wall-clock time inside the spring-forward
    // gap of the machine's zone is stored and read back unchanged.
    testsupport::ScopedEnv tz("TZ", "Europe/Berlin");
    // One row of T as the program holds it. The fraction of the time is in nanoseconds, so
    // 250000000 stands for 250 ms; the cases keep to whole milliseconds, which is the precision of
    // the stored value.
    struct Case {
        QString text;
        int32_t number;
        double real;
        float packed;
        SQL_TIMESTAMP_STRUCT time;
        QByteArray blob;
    };
    // The values sit at the edges of their types: characters outside ASCII, quotes and percent
    // signs that would damage SQL or a format string, the integer limits, the smallest and largest
    // doubles, a negative zero and a NaN.
    const Case cases[] = {
        {QStringLiteral("Grüße – ñ ✓ 日本 𝄞"),
         -7,
         0.1,
         1.5f,
         {2021, 3, 28, 2, 30, 15, 250000000},
         "\x00\x01\xff"},
        {QString(), INT32_MAX, -DBL_MAX, -0.0f, {2000, 1, 1, 0, 0, 0, 0}, QByteArray(5000, 'x')},
        {QStringLiteral("'; DROP TABLE T; --"),
         INT32_MIN,
         DBL_MAX,
         std::numeric_limits<float>::quiet_NaN(),
         {1999, 12, 31, 23, 59, 59, 999000000},
         QByteArray()},
        {QStringLiteral("%s %d %%"),
         0,
         5e-324,
         FLT_MAX,
         {2100, 2, 28, 12, 0, 0, 1000000},
         QByteArray(1, '\0')},
    };
    for (const Case& c : cases) {
        // The bindings take plain non-const addresses, so a const case has to be copied before its
        // members can be bound.
        Case in = c;
        // A binding is an address, a size in bytes and a column type. The text entry passes size
        // 0, since the address is that of a QString that knows its own length.
        ASSERT_EQ(m_Db.ExecuteBound(
                      QStringLiteral("INSERT INTO T(Txt, Num, Dbl, Flt, Tm, Bin) VALUES(?,?,?,?,?,?)"),
                      {{&in.text, 0, COLTYPE_TEXT},
                       {&in.number, 4, COLTYPE_INT},
                       {&in.real, 8, COLTYPE_DOUBLE},
                       {&in.packed, 4, COLTYPE_FLOAT},
                       {&in.time, 16, COLTYPE_DATETIME},
                       {in.blob.data(), uint64_t(in.blob.size()), COLTYPE_BLOB}}),
                  1);
    }
    // Closing first makes sure that the values compared below come from the file and not from the
    // state of the connection that wrote them.
    ASSERT_TRUE(m_Db.Close());

    CSqliteDb db(&m_Sink);
    ASSERT_TRUE(db.Open(m_Path, 1000));
    const RawDb raw(m_Path);
    // SQLite numbers the rows of a fresh table from 1, so the row with a given id holds cases[id -
    // 1].
    for (int32_t id = 1; id <= int32_t(std::size(cases)); ++id) {
        const Case& c = cases[id - 1];
        SCOPED_TRACE(id);
        // A start text that no case contains: if the NULL or empty text were skipped on reading,
        // "untouched" would remain and the comparison would fail.
        QString text = QStringLiteral("untouched");
        int32_t key = 0;
        int32_t number = 0;
        double real = 0;
        // The float is read into an integer of the same size so that its bits can be compared. As
        // floats, a NaN would not equal itself, and -0.0 would equal 0.0 even if its sign were
        // lost.
        uint32_t packedBits = 0;
        SQL_TIMESTAMP_STRUCT time{};
        // Larger than the largest blob of 5000 bytes and filled with a pattern, so that bytes
        // written past the end of the data can be seen.
        QByteArray blob(6000, '\x55');
        int32_t blobLength = -1;
        ASSERT_TRUE(db.QueryRow(
            QStringLiteral("SELECT Txt, Num, Dbl, Flt, Tm, Bin, length(Bin), ID FROM T WHERE ID = %1")
                .arg(id),
            {{&text, 0, COLTYPE_TEXT},
             {&number, 4, COLTYPE_INT},
             {&real, 8, COLTYPE_DOUBLE},
             {&packedBits, 4, COLTYPE_FLOAT},
             {&time, 16, COLTYPE_DATETIME},
             {blob.data(), uint64_t(blob.size()), COLTYPE_BLOB},
             {&blobLength, 4, COLTYPE_INT},
             {&key, 4, COLTYPE_IDENTITY}}));
        EXPECT_EQ(key, id);
        EXPECT_EQ(text, c.text); // a NULL text reads as an empty one
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(std::bit_cast<uint64_t>(real), std::bit_cast<uint64_t>(c.real));
        EXPECT_EQ(packedBits, std::bit_cast<uint32_t>(c.packed));
        // The structure is six 16-bit fields and one of 32 bits, 16 bytes with no padding, so a
        // byte comparison is exact.
        EXPECT_EQ(memcmp(&time, &c.time, sizeof time), 0);
        EXPECT_EQ(blobLength, c.blob.size());
        EXPECT_EQ(blob.left(c.blob.size()), c.blob);
        // For the 5000-byte case the last 1000 bytes must still hold the pattern: a read copies
        // the length of the stored blob, not the size of the buffer.
        EXPECT_EQ(blob.mid(c.blob.size()), QByteArray(6000 - c.blob.size(), '\x55'));

        // As stored: the float's 32 bits in the low half of a REAL, the time as program time.
        sqlite3_stmt* stmt = nullptr;
        // A plain SQLite connection reads the row without the wrapper's conversions, so an error
        // made alike in writing and reading can't cancel itself out.
        ASSERT_EQ(sqlite3_prepare_v2(raw.get(), "SELECT typeof(Flt), Flt, 0, Tm FROM T WHERE ID = ?", -1,
                                     &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int(stmt, 1, id);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "real");
        // The bits of 1.5f are 0x3FC00000, and the REAL holds 0x000000003FC00000, which as a
        // double is a tiny number and not 1.5. SQL that calculates with such a column would not
        // see the float's value.
        EXPECT_EQ(std::bit_cast<uint64_t>(sqlite3_column_double(stmt, 1)),
                  uint64_t(std::bit_cast<uint32_t>(c.packed)));
        // DATETIME has numeric affinity: a whole number of milliseconds may be kept as an integer.
        const double days = double(platform::DaysFromCivil(c.time.year, c.time.month, c.time.day) -
                                   platform::DaysFromCivil(2000, 1, 1));
        // Milliseconds since the start of 2000, negative before it. For 1999-12-31 23:59:59.999
        // days is -1, the hours and minutes bring it to -1 minute or -60000 ms, and 59000 + 999
        // leaves -1.
        const double ms = ((days * 24 + c.time.hour) * 60 + c.time.minute) * 60000.0 +
                          c.time.second * 1000.0 + c.time.fraction / 1000000;
        // Reading as a double works for both storage forms, because SQLite converts an integer on
        // request.
        EXPECT_EQ(sqlite3_column_double(stmt, 3), ms);
        // An unfinalized statement would keep the raw connection from closing.
        sqlite3_finalize(stmt);
    }
    EXPECT_TRUE(m_Sink.Texts().isEmpty()) << m_Sink.Texts().join('\n').toStdString();
}

TEST_F(SqliteDbTest, ANullAddressBindsSqlNull) {
    // A NULL given for an INTEGER PRIMARY KEY makes SQLite choose the id itself, which is why this
    // row turns up as 1 and not as a row without a key.
    ASSERT_EQ(m_Db.ExecuteBound(QStringLiteral("INSERT INTO T(ID, Txt, Num, Dbl, Flt, Tm, Bin) "
                                               "VALUES(?,?,?,?,?,?,?)"),
                                {{nullptr, 0, COLTYPE_IDENTITY},
                                 {nullptr, 0, COLTYPE_TEXT},
                                 {nullptr, 0, COLTYPE_INT},
                                 {nullptr, 0, COLTYPE_DOUBLE},
                                 {nullptr, 0, COLTYPE_FLOAT},
                                 {nullptr, 0, COLTYPE_DATETIME},
                                 {nullptr, 0, COLTYPE_BLOB}}),
              1);
    // With an address, the identity type binds its value like any integer, so the second row gets
    // id 9. It covers the XML and JSON types, which the first insert doesn't use.
    int32_t key = 9;
    ASSERT_EQ(m_Db.ExecuteBound(
                  QStringLiteral("INSERT INTO T(ID, Txt, Bin) VALUES(?,?,?)"),
                  {{&key, 4, COLTYPE_IDENTITY}, {nullptr, 0, COLTYPE_XML}, {nullptr, 0, COLTYPE_JSON}}),
              1);
    // typeof() tells a real NULL from an empty text or an empty blob. In row 9 only Txt and Bin
    // say something about the bindings; the other columns are NULL because the insert leaves them
    // out.
    EXPECT_EQ(
        RawDb(m_Path).Rows(QStringLiteral("SELECT ID, typeof(Txt), typeof(Num), typeof(Dbl), typeof(Flt), "
                                          "typeof(Tm), typeof(Bin) FROM T ORDER BY ID")),
        (QStringList{"1|null|null|null|null|null|null", "9|null|null|null|null|null|null"}));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteDbTest, AValueTooBigToBindFailsTheWrite) {
    // A size beyond 32 bits must neither be cut to its low half (3 bytes here) and stored as if
    // done, nor leave NULL in the blob's place.
    QByteArray bytes(8, 'b');
    // The buffer has just 8 bytes, so the size must be turned down before anything is copied from
    // the address.
    EXPECT_EQ(m_Db.ExecuteBound(QStringLiteral("INSERT INTO T(Bin) VALUES(?)"),
                                {{bytes.data(), (uint64_t(1) << 32) + 3, COLTYPE_BLOB}}),
              0);
    EXPECT_EQ(Count(), 0);
    // 18 is SQLite's code for a value that is too big. "Err put data" stands where other reports
    // carry the SQL text, as for a failed step of a bound statement.
    EXPECT_EQ(m_Sink.Messages(), QStringList{"ErrCode : 18\n\nErr put data\n\nstring or blob too big"});
}

// The size in a binding limits what is written at its address. DBL_MAX serves as the no-value
// marker for doubles and FLT_MAX for floats.
TEST_F(SqliteDbTest, ReadsKeepToTheSizesTheCallerGives) {
    QByteArray hundred(100, '\x01');
    double max = DBL_MAX;
    ASSERT_EQ(
        m_Db.ExecuteBound(
            QStringLiteral("INSERT INTO T(Num, Dbl, Bin) VALUES(?,?,?)"),
            {{&max, 8, COLTYPE_DOUBLE}, {&max, 8, COLTYPE_DOUBLE}, {hundred.data(), 100, COLTYPE_BLOB}}),
        1);
    // A double read into 4 bytes becomes a float that keeps the no-value marker.
    float asFloat = 0;
    double asDouble = 0;
    QByteArray dest(40, '\x77');
    // The same column is read twice, once for each size. A plain conversion of DBL_MAX to float
    // would go out of range, so the 4-byte read has to map it to FLT_MAX on purpose.
    ASSERT_TRUE(m_Db.QueryRow(
        QStringLiteral("SELECT Dbl, Dbl, Bin FROM T"),
        {{&asFloat, 4, COLTYPE_DOUBLE}, {&asDouble, 8, COLTYPE_DOUBLE}, {dest.data(), 36, COLTYPE_BLOB}}));
    EXPECT_EQ(asFloat, FLT_MAX);
    EXPECT_EQ(asDouble, DBL_MAX);
    // Of the 100 stored bytes 36 fit the given size; the last 4 bytes of the buffer lie beyond it
    // and keep their 0x77.
    EXPECT_EQ(dest, QByteArray(36, '\x01') + QByteArray(4, '\x77'));

    // A 32-bit column bound and read with size 8 touches only 32 bits.
    int64_t wide = 0x1111111122222222;
    // Only the low half, 0x22222222, goes into the column, on a machine that stores the low bytes
    // first.
    ASSERT_EQ(m_Db.ExecuteBound(QStringLiteral("UPDATE T SET Num = ?"), {{&wide, 8, COLTYPE_INT}}), 1);
    int64_t back = 0x7777777777777777;
    ASSERT_TRUE(m_Db.QueryRow(QStringLiteral("SELECT Num FROM T"), {{&back, 8, COLTYPE_INT}}));
    // The read fills the low 32 bits and leaves the upper 0x77777777 alone. A caller who reads
    // into a 64-bit variable must therefore clear it beforehand.
    EXPECT_EQ(back, 0x7777777722222222);
}

TEST_F(SqliteDbTest, QueryRowReportsErrorsButNotEmptyResults) {
    int32_t n = 5;
    // No row gives false as well, and the target keeps its value. The return value alone doesn't
    // tell an empty result from an error; the difference is the message in the sink.
    EXPECT_FALSE(m_Db.QueryRow(QStringLiteral("SELECT Num FROM T"), {{&n, 4, COLTYPE_INT}}));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());

    // The "%d" in the SQL must reach the message unchanged: taken as part of a format, it would be
    // replaced or would ask for an argument that isn't there.
    EXPECT_FALSE(
        m_Db.QueryRow(QStringLiteral("SELECT Nope FROM T WHERE x LIKE '%d'"), {{&n, 4, COLTYPE_INT}}));
    EXPECT_EQ(m_Sink.Messages(),
              QStringList{"ErrCode : 1\n\nSELECT Nope FROM T WHERE x LIKE '%d'\n\nno such column: Nope"});
}

TEST_F(SqliteDbTest, StatementFailuresAreReportedWithSqliteMessage) {
    // The three failures arise at different points: a text that can't be parsed, a constraint
    // broken while the statement runs, and a table that is missing when the statement is prepared.
    EXPECT_EQ(m_Db.Execute(QStringLiteral("SELEC 1")), 0);
    int32_t id = 1;
    EXPECT_EQ(m_Db.ExecuteBound(QStringLiteral("INSERT INTO T(ID) VALUES(?)"), {{&id, 4, COLTYPE_INT}}), 1);
    EXPECT_EQ(m_Db.ExecuteBound(QStringLiteral("INSERT INTO T(ID) VALUES(?)"), {{&id, 4, COLTYPE_INT}}), 0);
    EXPECT_EQ(m_Db.ExecuteBound(QStringLiteral("INSERT INTO Nowhere VALUES(?)"), {{&id, 4, COLTYPE_INT}}), 0);
    // A statement that can't be prepared is reported with its SQL, one that fails while it runs
    // with "Err put data". The numbers are SQLite's result codes, 1 for a general error and 19 for
    // a constraint.
    EXPECT_EQ(m_Sink.Messages(),
              (QStringList{"ErrCode : 1\n\nSELEC 1\n\nnear \"SELEC\": syntax error",
                           "ErrCode : 19\n\nErr put data\n\nUNIQUE constraint failed: T.ID",
                           "ErrCode : 1\n\nINSERT INTO Nowhere VALUES(?)\n\nno such table: Nowhere"}));
    // The connection stays usable.
    EXPECT_EQ(Count(), 1);
}

TEST_F(SqliteDbTest, QueryRowsFillsRecordsUpToTheRowCount) {
    // Into an empty table the ids come out as 1 to 45, the same as Num, and the text is "r" with
    // the number, so the content of a record follows from its index.
    for (int32_t i = 1; i <= 45; ++i)
        m_Db.ExecuteBound(QStringLiteral("INSERT INTO T(Num, Txt) VALUES(?, 'r' || ?)"),
                          {{&i, 4, COLTYPE_INT}, {&i, 4, COLTYPE_INT}});
    struct Rec {
        int32_t id = -1;
        QString text;
        int32_t num = -1;
    };
    // The addresses are those of the first record. QueryRows() moves them on by the record size
    // for each row, so the vector must have its full length before the call and must not grow
    // during it.
    const auto bindings = [](std::vector<Rec>& recs) {
        return SqlBindingList{
            {&recs[0].id, 4, COLTYPE_INT}, {&recs[0].text, 0, COLTYPE_TEXT}, {&recs[0].num, 4, COLTYPE_INT}};
    };
    // The count goes in as the room available and comes out as the rows read: requested is the
    // first, expected the second.
    struct Case {
        const char* where;
        uint64_t requested;
        uint64_t expected;
    };
    // Fewer rows than room lowers the count from 5 to 3, more rows stop at 5, and room for none
    // reads none. A query without a match is still a success, with count 0, unlike in QueryRow().
    for (const Case& c :
         {Case{"Num <= 3", 5, 3}, Case{"Num <= 8", 5, 5}, Case{"Num <= 8", 0, 0}, Case{"Num > 100", 4, 0}}) {
        SCOPED_TRACE(c.where);
        // Nine records, more than any case asks for, so that a row written past the requested
        // count shows up as a changed record.
        std::vector<Rec> recs(9);
        uint64_t count = c.requested;
        ASSERT_TRUE(
            m_Db.QueryRows(QStringLiteral("SELECT ID, Txt, Num FROM T WHERE %1 ORDER BY ID").arg(c.where),
                           &count, sizeof(Rec), nullptr, QString(), 0, 1, bindings(recs)));
        EXPECT_EQ(count, c.expected);
        for (uint64_t i = 0; i < recs.size(); ++i) {
            const bool read = i < c.expected;
            EXPECT_EQ(recs[i].num, read ? int32_t(i + 1) : -1);
            EXPECT_EQ(recs[i].text, read ? QStringLiteral("r%1").arg(i + 1) : QString());
        }
    }

    // Progress: the text first, then a value every 20 rows inside the given range.
    dbtest::RecordingInfoWnd wnd;
    std::vector<Rec> recs(45);
    uint64_t count = 45;
    ASSERT_TRUE(m_Db.QueryRows(QStringLiteral("SELECT ID, Txt, Num FROM T"), &count, sizeof(Rec), &wnd,
                               QStringLiteral("reading"), 10, 20, bindings(recs)));
    EXPECT_EQ(count, 45u);
    EXPECT_EQ(wnd.texts, QStringList{"reading"});
    // Rows 0, 20 and 40 of 45 report, each as its share of the range from 10 to 20: 10, about 14.4
    // and about 18.9. The end value 20 itself is not sent.
    EXPECT_EQ(wnd.values, (QList<double>{10, 10 + 20.0 / 45 * 10, 10 + 40.0 / 45 * 10}));

    count = 3;
    EXPECT_FALSE(m_Db.QueryRows(QStringLiteral("SELECT * FROM Nowhere"), &count, sizeof(Rec), nullptr,
                                QString(), 0, 1, bindings(recs)));
    // On failure the count keeps what the caller put in, so it says nothing about rows read unless
    // the call returned true.
    EXPECT_EQ(count, 3u);
}

TEST_F(SqliteDbTest, TransactionsNeitherNestNorCommitNothing) {
    EXPECT_FALSE(m_Db.IsInTransaction());
    // A commit without a transaction is refused by its result alone; the empty sink at the end
    // shows that neither this nor the second begin is reported.
    EXPECT_FALSE(m_Db.Commit());
    ASSERT_TRUE(m_Db.BeginTransaction());
    // The refused second begin leaves the first transaction open, and the one commit below ends
    // it. Code that begins inside a running transaction must not commit on its own.
    EXPECT_FALSE(m_Db.BeginTransaction());
    EXPECT_TRUE(m_Db.IsInTransaction());
    m_Db.Execute(QStringLiteral("INSERT INTO T(Num) VALUES(1)"));
    EXPECT_TRUE(m_Db.Commit());
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteDbTest, WithoutAConnectionEveryOperationFailsQuietly) {
    // From here on the object has no connection. The calls must return their failure value without
    // a message, and must leave the caller's variables and the progress window alone.
    ASSERT_TRUE(m_Db.Close());
    int32_t n = 3;
    uint64_t count = 2;
    dbtest::RecordingInfoWnd wnd;
    EXPECT_EQ(m_Db.Execute(QStringLiteral("SELECT 1")), 0);
    EXPECT_EQ(m_Db.ExecuteBound(QStringLiteral("SELECT ?"), {{&n, 4, COLTYPE_INT}}), 0);
    EXPECT_FALSE(m_Db.QueryRow(QStringLiteral("SELECT 1"), {{&n, 4, COLTYPE_INT}}));
    EXPECT_FALSE(m_Db.QueryRows(QStringLiteral("SELECT 1"), &count, 4, &wnd, QStringLiteral("x"), 0, 1,
                                {{&n, 4, COLTYPE_INT}}));
    std::vector<QString> names;
    EXPECT_FALSE(m_Db.ReadColumnNames(QStringLiteral("T"), names));
    EXPECT_FALSE(m_Db.TableExists(QStringLiteral("T")));
    EXPECT_FALSE(m_Db.BeginTransaction());
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_FALSE(m_Db.Vacuum(&wnd));
    EXPECT_FALSE(m_Db.ReadBlobToFile("T", "Bin", "ID = 1", m_Dir.file("out")));
    // The start values 3 and 2 would show a target or a row count that was written in spite of the
    // failure.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(wnd.texts.isEmpty());
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteDbTest, ExecuteInsertGivesTheIdOfItsOwnRow) {
    // Another writer's row with a greater id must not be taken for the new row.
    {
        // The braces close this connection before the wrapper inserts, so the two don't compete
        // for the file.
        const RawDb other(m_Path, false);
        ASSERT_TRUE(other.Exec(QStringLiteral("INSERT INTO T(ID, Txt) VALUES(100, 'other')")));
    }
    int32_t newId = 0;
    int32_t explicitId = 50;
    const QString mine = QStringLiteral("mine");
    // The explicit id 50 is smaller than the other writer's 100. Finding the new id by the
    // greatest one in the table would give 100 here.
    ASSERT_EQ(m_Db.ExecuteInsert(
                  QStringLiteral("INSERT INTO T(ID, Txt) VALUES(?, ?)"),
                  {{&explicitId, 4, COLTYPE_INT}, {const_cast<QString*>(&mine), 0, COLTYPE_TEXT}}, newId),
              1);
    EXPECT_EQ(newId, 50);
    ASSERT_EQ(m_Db.ExecuteInsert(QStringLiteral("insert into T(Txt) VALUES('next')"), {}, newId), 1);
    // Without an id SQLite takes the greatest one plus 1, hence 101. The lower-case text shows
    // that the check for an INSERT doesn't depend on case.
    EXPECT_EQ(newId, 101);

    // Valid only after an INSERT that made a row, and only for an id of 32 bits.
    newId = -5;
    EXPECT_EQ(m_Db.ExecuteInsert(QStringLiteral("UPDATE T SET Num = 1"), {}, newId), 0);
    // Row 50 exists, so nothing is inserted, yet SQLite's last row id would still be that of the
    // earlier insert. The result 0 keeps this stale id from the caller.
    EXPECT_EQ(m_Db.ExecuteInsert(QStringLiteral("INSERT OR IGNORE INTO T(ID) VALUES(50)"), {}, newId), 0);
    // 2147483648 is one more than the largest int32_t; cut to 32 bits it would come out as a
    // negative id.
    EXPECT_EQ(m_Db.ExecuteInsert(QStringLiteral("INSERT INTO T(ID) VALUES(2147483648)"), {}, newId), 0);
    EXPECT_EQ(newId, -5);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteDbTest, ThreadsSharingTheObjectEachGetTheirOwnRow) {
    // The lock spans the insert and the reading of its id: no other thread's row comes between.
    ASSERT_EQ(m_Db.Execute(QStringLiteral("PRAGMA synchronous=OFF")), 1); // no sync per row
    constexpr int kThreads = 4;
    constexpr int kRows = 25;
    // The threads only count their failures here, and the test checks the sum once they have
    // ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run.
        threads.emplace_back([this, t, &wrong] {
            for (int i = 0; i < kRows; ++i) {
                QString text = QStringLiteral("%1-%2").arg(t).arg(i);
                int32_t id = 0;
                QString back;
                // Each text, such as "2-17", occurs once, so a row read back by the returned id
                // proves that the id belongs to this thread's insert. With another thread's id the
                // text would differ.
                if (m_Db.ExecuteInsert(QStringLiteral("INSERT INTO T(Txt) VALUES(?)"),
                                       {{&text, 0, COLTYPE_TEXT}}, id) != 1 ||
                    !m_Db.QueryRow(QStringLiteral("SELECT Txt FROM T WHERE ID = %1").arg(id),
                                   {{&back, 0, COLTYPE_TEXT}}) ||
                    back != text)
                    ++wrong;
            }
        });
    }
    // The joins must come before the checks: the threads use wrong, m_Db and the sink.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Count(), kThreads * kRows);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteDbTest, AReadOnlyFailureIsReportedOncePerObject) {
    // query_only makes SQLite refuse writes with code 8, its read-only error, without touching the
    // permissions of the file.
    ASSERT_EQ(m_Db.Execute(QStringLiteral("PRAGMA query_only=1")), 1);
    EXPECT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO T(Num) VALUES(1)")), 0);
    EXPECT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO T(Num) VALUES(2)")), 0);
    // Two writes failed but one message arrived, with the SQL of the first. Later failures of this
    // kind show only in the result 0.
    EXPECT_EQ(m_Sink.Messages(),
              QStringList{"ErrCode : 8\n\nINSERT INTO T(Num) VALUES(1)\n\nattempt to write a readonly "
                          "database\r\n\r\n" +
                          m_Path + "\r\n\r\n!! File is readonly or user does not have write permission !!"});
}

TEST_F(SqliteDbTest, ColumnTypesOfTheCodes) {
    const QStringList expected{
        "", "INTEGER PRIMARY KEY ASC", "TEXT", "INTEGER", "REAL", "REAL", "DATETIME", "BLOB", "TEXT", "TEXT"};
    // The code is the index into the list, so the order of the list is part of what is tested.
    // Code 0 gives an empty type and, as the empty sink shows, counts as known.
    for (int32_t code = 0; code <= 9; ++code)
        EXPECT_EQ(m_Db.GetColumnSqlType(code), expected[code]) << code;
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
    // Outside 0 to 9 the result is an empty string too, but this time with a message.
    EXPECT_EQ(m_Db.GetColumnSqlType(10), QString());
    EXPECT_EQ(m_Db.GetColumnSqlType(-1), QString());
    // Formats go to the sink with their arguments.
    m_Db.ReportMessage(QStringLiteral("Table %s does not have Identity column"), QStringLiteral("Tbl_X"));
    EXPECT_EQ(m_Sink.Messages(),
              (QStringList{"Error -> sqlite - unknown ColType : 10", "Error -> sqlite - unknown ColType : -1",
                           "Table Tbl_X does not have Identity column"}));
}

TEST_F(SqliteDbTest, TableAndColumnNames) {
    EXPECT_TRUE(m_Db.TableExists(QStringLiteral("T")));
    EXPECT_FALSE(m_Db.TableExists(QStringLiteral("U")));
    // The names are appended in the order of the columns and what is in the vector stays, so a
    // caller who reuses a vector has to clear it.
    std::vector<QString> names{"kept"};
    ASSERT_TRUE(m_Db.ReadColumnNames(QStringLiteral("T"), names));
    EXPECT_EQ(names, (std::vector<QString>{"kept", "ID", "Txt", "Num", "Dbl", "Flt", "Tm", "Bin"}));
}

TEST_F(SqliteDbTest, DeleteDatabaseFileRemovesTheOwnFileWhenOpen) {
    const QString other = m_Dir.file(QStringLiteral("other.vxb"));
    ASSERT_TRUE(testsupport::WriteBytes(other, "x"));
    // While the object is connected, the file to go is its own, and the connection is closed on
    // the way.
    EXPECT_TRUE(m_Db.DeleteDatabaseFile(other)); // open: the argument is not used
    EXPECT_FALSE(m_Db.IsConnected());
    EXPECT_FALSE(QFile::exists(m_Path));
    EXPECT_TRUE(QFile::exists(other));
    // Now that the object is closed, the same call does use its argument. The third call finds no
    // file any more and gives false.
    EXPECT_TRUE(m_Db.DeleteDatabaseFile(other));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(m_Db.DeleteDatabaseFile(other));
}

TEST_F(SqliteDbTest, ASecondWriterIsWaitedFor) {
    // The other connection holds the write lock for a while; the statement retries until it can
    // write (no busy time-out set, so the wrapper's own retry does the waiting).
    RawDb other(m_Path, false);
    // BEGIN IMMEDIATE takes the write lock at once. RawDb::Exec() runs the whole text, unlike
    // CSqliteDb::Execute(), so the insert is pending inside the open transaction.
    ASSERT_TRUE(other.Exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO T(Num) VALUES(1);")));
    // The lock is let go by a second thread, since this one will be waiting inside ExecuteBound().
    // Until the join the connection "other" is left to that thread.
    std::thread holder([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        other.Exec(QStringLiteral("COMMIT"));
    });
    const auto start = std::chrono::steady_clock::now();
    int32_t two = 2;
    const int result =
        m_Db.ExecuteBound(QStringLiteral("INSERT INTO T(Num) VALUES(?)"), {{&two, 4, COLTYPE_INT}});
    const auto waited = std::chrono::steady_clock::now() - start;
    holder.join();
    EXPECT_EQ(result, 1);
    // The bound is below the 700 ms of the sleep because the holder may have begun to sleep before
    // the clock was read.
    EXPECT_GE(waited, std::chrono::milliseconds(600));
    // Both rows are there: the wait ended with the commit of the other connection and not by
    // pushing its row aside.
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

// A small parameter node: a number, a text and a byte block.
class TestParams : public XML_Node {
public:
    // The members already have their start values when the constructor body runs, so their
    // addresses can be registered here. A virtual call inside a constructor reaches this class's
    // version and not one of a class derived from it.
    TestParams() : XML_Node(QStringLiteral("TestParams")) { DeclareItems(); }
    // An item ties a tag name to the address and size of a member and to two functions, one that
    // writes it as text and one that reads it back.
    void DeclareItems() override {
        AddItem(QStringLiteral("n"), &n, 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("s"), &s, 0, XmlStringToText, XmlTextToString);
        AddItem(QStringLiteral("b"), b, sizeof b, XmlBinaryToText, XmlTextToBinary);
    }
    int32_t n = 1;
    QString s = QStringLiteral("default");
    uint8_t b[2] = {0, 0};
};

TEST_F(SqliteDbTest, XmlObjectsTravelAsTheirText) {
    TestParams in;
    in.n = 42;
    // Angle brackets, an ampersand and umlauts: without escaping they would break the XML or come
    // back changed.
    in.s = QStringLiteral("<ä & ö>");
    in.b[0] = 0xAB;
    ASSERT_EQ(m_Db.ExecuteBound("INSERT INTO T(ID, Txt) VALUES(1, ?)", {{&in, 0, COLTYPE_XML}}), 1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO T(ID, Txt) VALUES(2, NULL)"), 1);
    // This row has no <s>, and its <b> text doesn't match the two bytes of b; it is used for the
    // damaged case at the end.
    ASSERT_EQ(m_Db.Execute("INSERT INTO T(ID, Txt) VALUES(3, '<TestParams><n>5</n><b>12</b></TestParams>')"),
              1);

    QString stored;
    ASSERT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 1", {{&stored, 0, COLTYPE_TEXT}}));
    // The column holds exactly the text of the node, with nothing added, so other code can read it
    // as a plain text column.
    EXPECT_EQ(stored, in.ToText());

    TestParams out;
    ASSERT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 1", {{&out, 0, COLTYPE_XML}}));
    EXPECT_EQ(out.n, 42);
    EXPECT_EQ(out.s, in.s);
    EXPECT_EQ(out.b[0], 0xAB);

    // NULL reads as an empty text: the node keeps its values.
    TestParams fromNull;
    ASSERT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 2", {{&fromNull, 0, COLTYPE_XML}}));
    EXPECT_EQ(fromNull.n, 1);
    EXPECT_EQ(fromNull.s, QStringLiteral("default"));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());

    // A damaged item is reported, and the connection goes on.
    TestParams damaged;
    // The query still succeeds. A caller learns of the damaged item from the sink and not from the
    // result.
    EXPECT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 3", {{&damaged, 0, COLTYPE_XML}}));
    EXPECT_EQ(m_Sink.Messages(), QStringList{"Bin Size ERR"});
    EXPECT_EQ(Count(), 3);
}

TEST_F(SqliteDbTest, JsonValuesTravelAsCompactText) {
    Json::Value in(Json::objectValue);
    in["direction"] = "x+";
    in["wlid"] = 17;
    in["name"] = "Lüfter ✓";
    ASSERT_EQ(m_Db.ExecuteBound("INSERT INTO T(ID, Txt) VALUES(1, ?)", {{&in, 0, COLTYPE_JSON}}), 1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO T(ID, Txt) VALUES(2, NULL)"), 1);

    QString stored;
    ASSERT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 1", {{&stored, 0, COLTYPE_TEXT}}));
    QString compact;
    // The expected text comes from the same helper the rest of the program can call, so the test
    // fixes no order of members and no spelling of the umlauts.
    ASSERT_TRUE(JsonValueToText(in, compact, false));
    EXPECT_EQ(stored, compact);
    EXPECT_FALSE(stored.contains(QLatin1Char('\n')));

    // The old member must be gone after the read: a value from the database replaces the target
    // and is not merged into it.
    Json::Value out(Json::objectValue);
    out["old"] = 1;
    ASSERT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 1", {{&out, 0, COLTYPE_JSON}}));
    EXPECT_EQ(out, in);
    ASSERT_TRUE(m_Db.QueryRow("SELECT Txt FROM T WHERE ID = 2", {{&out, 0, COLTYPE_JSON}}));
    // A NULL makes the JSON value null, where an XML node keeps what it had. Code that reads
    // optional columns has to allow for this difference.
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

// The statements the wrapper keeps, seen on its own connection.
class StatementProbe : public CSqliteDb {
public:
    using CSqliteDb::CSqliteDb;
    // The statements of the connection by their text (Count counts a text held twice twice).
    std::map<QString, sqlite3_stmt*> Statements() const {
        // The text is the key, so two statements with the same text take one entry. A result of
        // Count() greater than the size of this map therefore means that a text is held twice.
        std::map<QString, sqlite3_stmt*> all;
        // SQLite lists all statements of the connection that are not finalized, whether or not the
        // wrapper still knows them, so a forgotten one is seen too. The connection must be open.
        for (sqlite3_stmt* s = sqlite3_next_stmt(m_pDb, nullptr); s; s = sqlite3_next_stmt(m_pDb, s))
            all[QString::fromUtf8(sqlite3_sql(s))] = s;
        return all;
    }
    int Count() const {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(m_pDb, nullptr); s; s = sqlite3_next_stmt(m_pDb, s))
            ++n;
        return n;
    }
    // The comparison is by the exact text: a different space or letter case makes another
    // statement.
    bool IsKept(const QString& sql) const { return Statements().count(sql) != 0; }
};

// A progress window that runs something of the caller's each time it is shown a value.
class CallbackInfoWnd : public I_InfoWnd {
public:
    explicit CallbackInfoWnd(std::function<void()> onValue) : m_OnValue(std::move(onValue)) {}
    // QueryRows() calls this in the middle of its reading loop, so the callback meets the wrapper
    // with a statement half read.
    int SetInfoValue(double) override {
        m_OnValue();
        return 0;
    }

private:
    std::function<void()> m_OnValue;
};

// This fixture stands on its own because its connection has to be a StatementProbe. Create() makes
// the file, so a test starts with an empty table U and an empty sink.
class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("cache.vxb"));
        ASSERT_TRUE(m_Db.Create(m_Path));
        ASSERT_EQ(m_Db.Execute(QStringLiteral("CREATE TABLE U(A INTEGER, B TEXT)")), 1);
    }

    // Takes the connection as a parameter so that the tests with a database of their own can use
    // it too. The new id is dropped; what counts is that one row was made.
    bool Insert(CSqliteDb& db, int32_t a, const QString& b) {
        int32_t id = 0;
        return db.ExecuteInsert(kInsert, {{&a, 4, COLTYPE_INT}, {const_cast<QString*>(&b), 0, COLTYPE_TEXT}},
                                id) == 1;
    }

    // Statements are kept by text, so the tests share these strings to be sure of meeting the same
    // one again.
    const QString kInsert = QStringLiteral("INSERT INTO U(A, B) VALUES(?, ?)");
    const QString kSelect = QStringLiteral("SELECT B FROM U WHERE A = 1");
    // Members are destroyed in reverse order: m_Db closes before the sink it points to is gone and
    // before the folder with its file is removed.
    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
    StatementProbe m_Db{&m_Sink};
    QString m_Path;
};

TEST_F(StatementCacheTest, AKeptStatementFollowsATableMadeAgain) {
    // The table is dropped and made again, with its columns in another order, by this
    // connection or by another one; the kept statements read and write the new table.
    for (const bool byOther : {false, true}) {
        SCOPED_TRACE(byOther ? "another connection" : "this connection");
        // On the second pass this removes the row of the first one. The table then has its new
        // column order already, which the insert doesn't mind, as it names its columns.
        ASSERT_EQ(m_Db.Execute(QStringLiteral("DELETE FROM U")), 1);
        ASSERT_TRUE(Insert(m_Db, 1, QStringLiteral("old")));
        QString b;
        ASSERT_TRUE(m_Db.QueryRow(kSelect, {{&b, 0, COLTYPE_TEXT}}));
        EXPECT_EQ(b, QStringLiteral("old"));
        // The handles are remembered to show further down that the wrapper did not simply throw
        // its statements away and prepare new ones.
        const auto kept = m_Db.Statements();
        ASSERT_EQ(kept.count(kInsert), 1u);
        ASSERT_EQ(kept.count(kSelect), 1u);

        const QString remake = QStringLiteral("DROP TABLE U; CREATE TABLE U(C REAL, B TEXT, A INTEGER);");
        if (byOther) {
            const RawDb other(m_Path, false);
            ASSERT_TRUE(other.Exec(remake + QStringLiteral("INSERT INTO U(A, B) VALUES(2, 'other');")));
        } else {
            // Two calls, since Execute() runs the first statement of a text only. SQLite refuses
            // to drop a table while a SELECT on this connection is still active, so the drop also
            // shows that kept statements are reset after use.
            ASSERT_EQ(m_Db.Execute(QStringLiteral("DROP TABLE U")), 1);
            ASSERT_EQ(m_Db.Execute(QStringLiteral("CREATE TABLE U(C REAL, B TEXT, A INTEGER)")), 1);
        }

        // The old row is gone with its table.
        b = QStringLiteral("untouched");
        EXPECT_FALSE(m_Db.QueryRow(kSelect, {{&b, 0, COLTYPE_TEXT}}));
        EXPECT_EQ(b, QStringLiteral("untouched"));
        int32_t id = 0;
        int32_t a = 1;
        QString text = QStringLiteral("new");
        ASSERT_EQ(m_Db.ExecuteInsert(kInsert, {{&a, 4, COLTYPE_INT}, {&text, 0, COLTYPE_TEXT}}, id), 1);
        // The new table counts from 1 again. The other connection has already put a row into it,
        // so this one gets 2 in that pass and 1 in the first.
        EXPECT_EQ(id, byOther ? 2 : 1);
        ASSERT_TRUE(m_Db.QueryRow(kSelect, {{&b, 0, COLTYPE_TEXT}}));
        EXPECT_EQ(b, QStringLiteral("new"));
        // Still the same statements, prepared again by SQLite itself.
        EXPECT_EQ(m_Db.Statements().at(kInsert), kept.at(kInsert));
        EXPECT_EQ(m_Db.Statements().at(kSelect), kept.at(kSelect));
        EXPECT_TRUE(m_Sink.Texts().isEmpty());

        const RawDb check(m_Path);
        // The text must be in B and the number in A although both columns have moved; C, which the
        // insert doesn't name, is NULL and prints as nothing before the first bar.
        EXPECT_EQ(check.Rows(QStringLiteral("SELECT C, B, A FROM U ORDER BY A")),
                  byOther ? QStringList({"|new|1", "|other|2"}) : QStringList{"|new|1"});
    }
}

TEST_F(StatementCacheTest, TheLeastRecentlyUsedStatementGoesFirst) {
    // A hot text used between every other one stays; of the others the newest are kept.
    const QString hot = QStringLiteral("SELECT 0");
    // Twenty more than the cache holds, so that statements certainly have to make room.
    constexpr int kOthers = CSqliteDb::kStatementCacheSize + 20;
    for (int i = 1; i <= kOthers; ++i) {
        int32_t n = -1;
        ASSERT_TRUE(m_Db.QueryRow(QStringLiteral("SELECT %1").arg(i), {{&n, 4, COLTYPE_INT}}));
        EXPECT_EQ(n, i);
        // The hot statement is the second oldest by its first use. Eviction by age would drop it,
        // while eviction by last use keeps it.
        ASSERT_TRUE(m_Db.QueryRow(hot, {{&n, 4, COLTYPE_INT}}));
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(m_Db.Count(), CSqliteDb::kStatementCacheSize);
    EXPECT_TRUE(m_Db.IsKept(hot));
    // One place belongs to the hot text, the rest to the newest others. With a size of 10 there
    // would be 30 texts, and those above 30 - 9 = 21 would be kept: 22 to 30, nine of them.
    for (int i = 1; i <= kOthers; ++i)
        EXPECT_EQ(m_Db.IsKept(QStringLiteral("SELECT %1").arg(i)),
                  i > kOthers - (CSqliteDb::kStatementCacheSize - 1))
            << i;
}

TEST_F(StatementCacheTest, AFailedStatementIsNotKept) {
    const QString missing = QStringLiteral("INSERT INTO V(A) VALUES(?)");
    int32_t a = 7;
    // Table V doesn't exist yet, so the statement can't even be prepared and there is nothing to
    // keep.
    EXPECT_EQ(m_Db.ExecuteBound(missing, {{&a, 4, COLTYPE_INT}}), 0);
    EXPECT_FALSE(m_Db.IsKept(missing));
    ASSERT_EQ(m_Db.Execute(QStringLiteral("CREATE TABLE V(A INTEGER UNIQUE)")), 1);
    // The same text works once the table is there: an earlier failure is not remembered against
    // it.
    EXPECT_EQ(m_Db.ExecuteBound(missing, {{&a, 4, COLTYPE_INT}}), 1);
    EXPECT_TRUE(m_Db.IsKept(missing));
    // A failed step drops it; the next run prepares it afresh and works.
    EXPECT_EQ(m_Db.ExecuteBound(missing, {{&a, 4, COLTYPE_INT}}), 0);
    EXPECT_FALSE(m_Db.IsKept(missing));
    a = 8;
    EXPECT_EQ(m_Db.ExecuteBound(missing, {{&a, 4, COLTYPE_INT}}), 1);
    const QString bad = QStringLiteral("SELECT Nope FROM U");
    int32_t n = 0;
    EXPECT_FALSE(m_Db.QueryRow(bad, {{&n, 4, COLTYPE_INT}}));
    EXPECT_FALSE(m_Db.IsKept(bad));
    EXPECT_EQ(m_Sink.Messages(), (QStringList{"ErrCode : 1\n\nINSERT INTO V(A) VALUES(?)\n\nno such table: V",
                                              "ErrCode : 19\n\nErr put data\n\nUNIQUE constraint failed: V.A",
                                              "ErrCode : 1\n\nSELECT Nope FROM U\n\nno such column: Nope"}));
    // The refused second 7 left no row, and the 8 went in through the statement prepared after the
    // failure.
    EXPECT_EQ(dbtest::RawDb(m_Path).Column(QStringLiteral("SELECT A FROM V ORDER BY A")),
              (QStringList{"7", "8"}));
}

TEST_F(StatementCacheTest, ANestedRunOfTheSameTextGetsItsOwnStatement) {
    // A progress window runs the very query that is being read, and a bound insert: the outer
    // read must go on where it was, and the nested statement must not stay behind.
    for (int32_t i = 1; i <= 45; ++i)
        ASSERT_TRUE(Insert(m_Db, i, QStringLiteral("r%1").arg(i)));
    const QString query = QStringLiteral("SELECT A, B FROM U ORDER BY A");
    int nested = 0;
    // Were the kept statement shared between the outer and the inner run, the inner one would
    // reset it, and the outer read would start again at the first row or end early.
    CallbackInfoWnd wnd([&] {
        int32_t first = 0;
        QString text;
        EXPECT_TRUE(m_Db.QueryRow(query, {{&first, 4, COLTYPE_INT}, {&text, 0, COLTYPE_TEXT}}));
        EXPECT_EQ(first, 1);
        uint64_t two = 2;
        std::vector<int32_t> pair(2, 0);
        // The nested call passes no window, so it doesn't call back in turn. It binds one target
        // for a query of two columns; the second column is simply not read.
        EXPECT_TRUE(m_Db.QueryRows(query, &two, sizeof(int32_t), nullptr, QString(), 0, 1,
                                   {{pair.data(), 4, COLTYPE_INT}}));
        EXPECT_EQ(pair, (std::vector<int32_t>{1, 2}));
        ++nested;
    });
    struct Rec {
        int32_t a = 0;
        QString b;
    };
    std::vector<Rec> recs(45);
    uint64_t count = 45;
    ASSERT_TRUE(m_Db.QueryRows(query, &count, sizeof(Rec), &wnd, QString(), 0, 1,
                               {{&recs[0].a, 4, COLTYPE_INT}, {&recs[0].b, 0, COLTYPE_TEXT}}));
    // With 45 rows the window is shown a value at rows 0, 20 and 40.
    EXPECT_EQ(nested, 3);
    ASSERT_EQ(count, 45u);
    // A gap, a repeat or a restart of the outer read would show as a record that doesn't fit its
    // index.
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(recs[size_t(i)].a, i + 1);
        EXPECT_EQ(recs[size_t(i)].b, QStringLiteral("r%1").arg(i + 1));
    }
    // One statement of the query, no other left unfinalized.
    EXPECT_TRUE(m_Db.IsKept(query));
    // Equal numbers mean that no text is held twice, so the extra statements of the nested runs
    // have been finalized.
    EXPECT_EQ(m_Db.Count(), int(m_Db.Statements().size()));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(StatementCacheTest, EveryWayOfClosingReleasesTheConnection) {
    // In WAL mode the last connection to close removes the "-wal" file: a close that failed
    // busy on a kept statement would leave it, and the file open.
    struct Case {
        const char* what;
        // The pointer is passed by reference so that a case can also destroy the object, which
        // leaves it null for the code after it.
        std::function<void(std::unique_ptr<StatementProbe>&, const QString&)> close;
    };
    const Case cases[] = {
        {"Close", [](auto& db, const QString&) { EXPECT_TRUE(db->Close()); }},
        {"Open again", [](auto& db, const QString& path) { EXPECT_TRUE(db->Open(path, -1)); }},
        {"DeleteDatabaseFile",
         [](auto& db, const QString&) { EXPECT_TRUE(db->DeleteDatabaseFile(QString())); }},
        {"destructor", [](auto& db, const QString&) { db.reset(); }},
        {"Close from a progress window during a query",
         [](auto& db, const QString&) {
             // The window closes the connection at the first row, under the running query.
             // QueryRows() must notice this, stop, and return false with the count unchanged.
             CallbackInfoWnd wnd([&] { db->Close(); });
             uint64_t count = 10;
             std::vector<int32_t> a(10, 0);
             EXPECT_FALSE(db->QueryRows(QStringLiteral("SELECT A FROM U ORDER BY A"), &count, sizeof(int32_t),
                                        &wnd, QString(), 0, 1, {{a.data(), 4, COLTYPE_INT}}));
             EXPECT_EQ(count, 10u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in the array gives each case a file of its own, from "0.vxb" on, so a file
        // left open by one case can't disturb the next.
        const QString path = m_Dir.file(QStringLiteral("%1.vxb").arg(&c - cases));
        RecordingSink sink;
        auto db = std::make_unique<StatementProbe>(&sink);
        ASSERT_TRUE(db->Create(path));
        ASSERT_EQ(db->Execute(QStringLiteral("PRAGMA journal_mode=WAL")), 1);
        ASSERT_EQ(db->Execute(QStringLiteral("CREATE TABLE U(A INTEGER, B TEXT)")), 1);
        for (int32_t i = 1; i <= 30; ++i)
            ASSERT_TRUE(Insert(*db, i, QStringLiteral("x")));
        // Kept statements of every kind, one of them left after reading only part of its rows.
        uint64_t one = 1;
        int32_t a = 0;
        ASSERT_TRUE(db->QueryRows(QStringLiteral("SELECT A FROM U"), &one, 4, nullptr, QString(), 0, 1,
                                  {{&a, 4, COLTYPE_INT}}));
        ASSERT_TRUE(db->QueryRow(QStringLiteral("SELECT COUNT(*) FROM U"), {{&a, 4, COLTYPE_INT}}));
        std::vector<QString> names;
        ASSERT_TRUE(db->ReadColumnNames(QStringLiteral("U"), names));
        // At least the insert, the two SELECTs and the query for the column names are held now, so
        // the close has something to release.
        ASSERT_GE(db->Count(), 4);
        // Without this check the test for the missing "-wal" file below would also pass if there
        // had never been one.
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));

        c.close(db, path);
        // The pointer is null after the destructor case, so it is tested first. Opening again is
        // the case that leaves a connection behind.
        if (db && db->IsConnected()) {
            EXPECT_TRUE(db->Close()); // reopened: close it to see the file released
        }
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_TRUE(sink.Texts().isEmpty());
        // The file is gone after DeleteDatabaseFile(), and there is nothing to open again.
        if (QFile::exists(path)) {
            // Reopened, nothing is lost and the kept statements work on the new connection.
            CSqliteDb again(&sink);
            ASSERT_TRUE(again.Open(path, -1));
            ASSERT_TRUE(again.QueryRow(QStringLiteral("SELECT COUNT(*) FROM U"), {{&a, 4, COLTYPE_INT}}));
            // All 30 rows must be found although the "-wal" file is gone: closing has to carry its
            // content into the main file first.
            EXPECT_EQ(a, 30);
        }
    }
}

TEST_F(StatementCacheTest, KeptPragmaQueriesReadTheValueOfTheMoment) {
    // Pragmas and the column list are worked out when a statement is prepared; a kept one must
    // still give what holds now.
    int32_t sync = -1;
    // This first run makes the statement a kept one; the second run below uses the same text and
    // so meets it again.
    ASSERT_TRUE(m_Db.QueryRow(QStringLiteral("PRAGMA synchronous"), {{&sync, 4, COLTYPE_INT}}));
    EXPECT_EQ(sync, 1);
    ASSERT_EQ(m_Db.Execute(QStringLiteral("PRAGMA synchronous=FULL")), 1);
    ASSERT_TRUE(m_Db.QueryRow(QStringLiteral("PRAGMA synchronous"), {{&sync, 4, COLTYPE_INT}}));
    // FULL is 2 in SQLite's numbering. A 1 here would be the value from the time the statement was
    // prepared.
    EXPECT_EQ(sync, 2);

    std::vector<QString> names;
    ASSERT_TRUE(m_Db.ReadColumnNames(QStringLiteral("U"), names));
    ASSERT_EQ(m_Db.Execute(QStringLiteral("ALTER TABLE U ADD COLUMN C INTEGER")), 1);
    ASSERT_TRUE(m_Db.ReadColumnNames(QStringLiteral("U"), names));
    // The second call appends to the names of the first, so the list shows both readings: A and B
    // before the change, then A, B and the new C.
    EXPECT_EQ(names, (std::vector<QString>{"A", "B", "A", "B", "C"}));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

} // namespace
