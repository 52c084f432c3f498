// Blob cells streamed to and from files and VACUUM with its progress dots, on real files.

#include "DbTestSupport.h"

#include "database/sqlite/SqliteDb.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using dbtest::RecordingInfoWnd;
using dbtest::RecordingSink;

// Moves blobs between table cells and files with ReadBlobToFile and WriteBlobFromFile, and runs
// Vacuum with a window that records its progress texts. The fixture fills table B with a few small
// rows; a test stores bytes in one of them, moves them and compares the result with repeatable
// bytes from Pattern or with a hash. Errors are expected in m_Sink as exact messages, while a
// missing row or input file gives only false. For Vacuum a counting clock replaces the tick
// source, so the number of reads tells both how often a text was due and whether the progress
// handler is still installed.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

class SqliteTransferTest : public dbtest::SqliteFileTest {
protected:
    void SetUp() override {
        SqliteFileTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // statements below would run on a database that may not be open.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_Db.Execute(QStringLiteral("CREATE TABLE B(ID INTEGER PRIMARY KEY ASC, Data BLOB)")), 1);
        // Row 1 holds NULL, row 2 a blob of zero length and row 3 NULL again; the tests rely on
        // these ids and on the difference between NULL and empty.
        ASSERT_EQ(
            m_Db.Execute(QStringLiteral("INSERT INTO B(ID, Data) VALUES(1, NULL), (2, x''), (3, NULL)")), 1);
    }

    // A failed ASSERT in here returns from the helper only and the calling test goes on, so the
    // callers' later comparisons still matter.
    void StoreBlob(int32_t id, const QByteArray& bytes) {
        ASSERT_EQ(
            m_Db.ExecuteBound(QStringLiteral("UPDATE B SET Data = ? WHERE ID = %1").arg(id),
                              {{const_cast<char*>(bytes.data()), uint64_t(bytes.size()), COLTYPE_BLOB}}),
            1);
    }

    QString File(const QString& name) const { return m_Dir.file(name); }
};

TEST_F(SqliteTransferTest, ABlobIsReadIntoAFileInChunks) {
    // 2500000 is 2 * 1048576 + 402848, so the last chunk is shorter than the others.
    const QByteArray bytes = Pattern(2500000); // two whole chunks and a part
    StoreBlob(3, bytes);
    const QString out = File(QStringLiteral("out.bin"));
    // The target already exists and is 500000 bytes longer than the blob. If it were not cut, a
    // tail of 'z' would remain behind the data.
    ASSERT_TRUE(testsupport::WriteBytes(out, QByteArray(3000000, 'z')));
    ASSERT_TRUE(
        m_Db.ReadBlobToFile(QStringLiteral("B"), QStringLiteral("Data"), QStringLiteral("ID = 3"), out));
    EXPECT_EQ(testsupport::ReadBytes(out), bytes);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTransferTest, NullOrEmptyBlobGivesAnEmptyFileAndNoRowGivesFalse) {
    for (const char* where : {"ID = 1", "ID = 2"}) {
        const QString out = File(QStringLiteral("empty.bin"));
        ASSERT_TRUE(testsupport::WriteBytes(out, "old contents"));
        EXPECT_TRUE(m_Db.ReadBlobToFile("B", "Data", where, out)) << where;
        EXPECT_TRUE(QFile::exists(out));
        EXPECT_EQ(QFile(out).size(), 0);
    }
    const QString none = File(QStringLiteral("none.bin"));
    EXPECT_FALSE(m_Db.ReadBlobToFile("B", "Data", "ID = 99", none));
    EXPECT_FALSE(m_Db.WriteBlobFromFile("B", "Data", "ID = 99", File("none.bin"), nullptr, 0, 100));
    // Asking for a row that does not exist must not leave an empty file behind, which would look
    // like the result for an empty blob.
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTransferTest, ARowIdBeyond32BitsNamesItsOwnRow) {
    // 4294967297 cut to 32 bits is 1: row 1's blob must be neither read nor overwritten.
    ASSERT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO B(ID, Data) VALUES(4294967297, x'0a0b0c')")), 1);
    StoreBlob(1, "row one");
    const QString out = File(QStringLiteral("out.bin"));
    ASSERT_TRUE(m_Db.ReadBlobToFile("B", "Data", "ID = 4294967297", out));
    EXPECT_EQ(testsupport::ReadBytes(out), QByteArray("\x0a\x0b\x0c"));

    const QString in = File(QStringLiteral("in.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(in, "new"));
    ASSERT_TRUE(m_Db.WriteBlobFromFile("B", "Data", "ID = 4294967297", in, nullptr, 0, 100));
    ASSERT_TRUE(m_Db.ReadBlobToFile("B", "Data", "ID = 4294967297", out));
    EXPECT_EQ(testsupport::ReadBytes(out), QByteArray("new"));
    ASSERT_TRUE(m_Db.ReadBlobToFile("B", "Data", "ID = 1", out));
    EXPECT_EQ(testsupport::ReadBytes(out), QByteArray("row one"));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTransferTest, AFileIsWrittenIntoABlobWithProgressBeforeEachChunk) {
    // Row 1 starts as NULL, and SQLite's incremental blob handle cannot change a value's size. The
    // cell therefore has to get a blob of the file's length before the chunks can go in.
    const QByteArray bytes = Pattern(3 * 1048576);
    const QString in = File(QStringLiteral("in.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(in, bytes));
    RecordingInfoWnd wnd;
    ASSERT_TRUE(m_Db.WriteBlobFromFile("B", "Data", "ID = 1", in, &wnd, 0, 100));
    // Each text shows the share done before its chunk: 0 of 3, 1 of 3, 2 of 3. The end of the
    // range is never reported, so a caller that wants to show 100 has to do it itself.
    EXPECT_EQ(wnd.texts, (QStringList{"0.0", "33.3", "66.7"}));
    EXPECT_EQ(wnd.values,
              (QList<double>{0, 1048576.0 / (3 * 1048576) * 100, 2097152.0 / (3 * 1048576) * 100}));

    // The buffer is larger than the blob, so a value that came back too long would show in the
    // length instead of being cut to the expected size.
    QByteArray back(bytes.size() + 10, '\0');
    int32_t length = 0;
    ASSERT_TRUE(
        m_Db.QueryRow("SELECT length(Data), Data FROM B WHERE ID = 1",
                      {{&length, 4, COLTYPE_INT}, {back.data(), uint64_t(back.size()), COLTYPE_BLOB}}));
    EXPECT_EQ(length, bytes.size());
    EXPECT_EQ(back.left(length), bytes);

    // An empty file stores an empty blob (not NULL), without progress.
    const QString empty = File(QStringLiteral("empty.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(empty, QByteArray()));
    RecordingInfoWnd quiet;
    ASSERT_TRUE(m_Db.WriteBlobFromFile("B", "Data", "ID = 3", empty, &quiet, 0, 100));
    EXPECT_TRUE(quiet.texts.isEmpty());
    QString type;
    // For NULL, length() is NULL and so is the whole concatenation; "blob0" can only come from a
    // real blob of zero length.
    ASSERT_TRUE(
        m_Db.QueryRow("SELECT typeof(Data) || length(Data) FROM B WHERE ID = 3", {{&type, 0, COLTYPE_TEXT}}));
    EXPECT_EQ(type, QStringLiteral("blob0"));

    EXPECT_FALSE(m_Db.WriteBlobFromFile("B", "Data", "ID = 3", File("missing.bin"), nullptr, 0, 100));
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTransferTest, ABlobThatCannotBeOpenedIsReportedWithSqliteMessage) {
    const QString in = File(QStringLiteral("in.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(in, "abc"));
    ASSERT_EQ(m_Db.Execute("CREATE TABLE V(ID INTEGER PRIMARY KEY, Data BLOB); CREATE INDEX iv ON V(Data)"),
              1);
    // This succeeds only because the call above ran just the first statement of its text. Had the
    // part after the semicolon run as well, the index iv would already exist.
    ASSERT_EQ(m_Db.Execute("CREATE INDEX iv ON V(Data)"), 1);
    ASSERT_EQ(m_Db.Execute("INSERT INTO V VALUES(1, x'00')"), 1);
    // An indexed column cannot be opened for writing through the incremental blob interface.
    EXPECT_FALSE(m_Db.WriteBlobFromFile("V", "Data", "ID = 1", in, nullptr, 0, 100));
    // The report has the form code, SQL, message, separated by blank lines. Opening a blob
    // involves no SQL text, so the middle part is empty.
    EXPECT_EQ(m_Sink.Messages(), QStringList{"ErrCode : 1\n\n\n\ncannot open indexed column for writing"});
}

TEST_F(SqliteTransferTest, A64MiBFileMovesWithSmallPeakMemory) {
    constexpr qsizetype kSize = 64 * 1048576;
    const QString in = File(QStringLiteral("big.bin"));
    QCryptographicHash written(QCryptographicHash::Sha256);
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Seven bytes more than 1 MiB keeps the repeats of this piece from lining up with 1 MiB
        // borders. 63 whole pieces and one of 1048135 bytes make up the file.
        const QByteArray chunk = Pattern(1048576 + 7);
        for (qsizetype done = 0; done < kSize;) {
            const qsizetype n = std::min(kSize - done, chunk.size());
            ASSERT_EQ(f.write(chunk.constData(), n), n);
            written.addData(QByteArrayView(chunk.constData(), n));
            done += n;
        }
    }
    // The page cache the connection is opened with may hold 40 MB by itself.
    ASSERT_EQ(m_Db.Execute(QStringLiteral("PRAGMA cache_size = -2000")), 1);
    // The argument 1 sets the peak back to the current use, so memory taken earlier does not
    // count. The reading after the two transfers passes 0 and leaves the mark alone.
    sqlite3_memory_highwater(1);
    ASSERT_TRUE(m_Db.WriteBlobFromFile("B", "Data", "ID = 1", in, nullptr, 0, 100));
    const QString out = File(QStringLiteral("big.out"));
    ASSERT_TRUE(m_Db.ReadBlobToFile("B", "Data", "ID = 1", out));
    // SQLite's own allocations stay far below the blob: it moves through the page cache.
    EXPECT_LT(sqlite3_memory_highwater(0), 8 * 1048576);

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), kSize);
    QCryptographicHash read(QCryptographicHash::Sha256);
    ASSERT_TRUE(read.addData(&f));
    EXPECT_EQ(read.result(), written.result());
}

// Ticks that advance by a fixed step each time they are read.
struct SteppedClock {
    // The step is added before the value is returned, so with a step of 100 the first read gives
    // 1100. With the default step of 0 time stands still and only the reads are counted.
    uint32_t now = 1000;
    uint32_t step = 0;
    int reads = 0;
    uint32_t operator()() {
        ++reads;
        return now += step;
    }
};

TEST_F(SqliteTransferTest, VacuumShowsDotsAtMostEvery500Ticks) {
    ASSERT_EQ(m_Db.Execute("CREATE TABLE F(x)"), 1);
    // 3000 rows of 100 random bytes give VACUUM enough work for the handler to run often enough
    // for the four texts required below.
    ASSERT_EQ(m_Db.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                           "INSERT INTO F SELECT randomblob(100) FROM c"),
              1);
    auto clock = std::make_shared<SteppedClock>();
    clock->step = 100;
    // The lambda holds its own share of the clock because m_Db belongs to the fixture and outlives
    // the test body.
    m_Db.SetTickSource([clock] { return (*clock)(); });

    RecordingInfoWnd wnd;
    ASSERT_TRUE(m_Db.Vacuum(&wnd));
    // One text every fifth tick: ".", "..", "...", ".", ...
    ASSERT_GE(wnd.texts.size(), 4);
    // The first read sets the starting time and shows nothing. Starting at 1100, the sixth read
    // gives 1600 and the first text, the eleventh 2100 and the second, so 21 reads make (21 - 1) /
    // 5 = 4 texts.
    EXPECT_EQ(wnd.texts.size(), (clock->reads - 1) / 5);
    for (qsizetype i = 0; i < wnd.texts.size(); ++i)
        EXPECT_EQ(wnd.texts[i], QString(int(i % 3) + 1, QLatin1Char('.')));

    // The handler is gone afterwards, and a vacuum without a window installs none.
    const int reads = clock->reads;
    ASSERT_EQ(m_Db.Execute("DELETE FROM F"), 1);
    ASSERT_TRUE(m_Db.Vacuum(nullptr));
    EXPECT_EQ(clock->reads, reads);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}

TEST_F(SqliteTransferTest, AFailedVacuumIsReportedAndRemovesItsHandler) {
    auto clock = std::make_shared<SteppedClock>();
    m_Db.SetTickSource([clock] { return (*clock)(); });
    // SQLite refuses VACUUM inside a transaction, which makes the call fail without damaging the
    // file.
    ASSERT_TRUE(m_Db.BeginTransaction());
    RecordingInfoWnd wnd;
    EXPECT_FALSE(m_Db.Vacuum(&wnd));
    EXPECT_EQ(m_Sink.Messages(),
              QStringList{"ErrCode : 1\n\nVACUUM;\n\ncannot VACUUM from within a transaction"});
    // Counted after the failure, since the refused call may itself have read the clock. What
    // matters is that the later statements add no more reads.
    const int reads = clock->reads;
    ASSERT_TRUE(m_Db.Commit());
    ASSERT_EQ(m_Db.Execute("INSERT INTO B(ID) VALUES(10)"), 1);
    EXPECT_EQ(clock->reads, reads);
}

} // namespace
