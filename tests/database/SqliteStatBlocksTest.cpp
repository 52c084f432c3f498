// The static value blocks of cells on real files: appends, rewrites and reads through the
// shared operations over the SQLite back-end, looked at with the sqlite3 tool.
#include "DbTestSupport.h"
#include "StatCellSupport.h"
#include "TracedSqliteDb.h"
#include "core/CompressedBlock.h"
#include "core/Crc32.h"
#include "core/PhysicalUnitUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace dbtest;

namespace {

// The layout of one cell's own table: the cell's ID stands in the table name and there is no
// CellId column. The tests make the table themselves, before the first append to cell 7.
const char* const kPerCellTable =
    "CREATE TABLE Tbl_Cell_Stat_7(ID INTEGER PRIMARY KEY ASC, TimeFrom REAL, "
    "TimeTo REAL, Data BLOB, Size INTEGER, Count INTEGER, CRC INTEGER, Flags INTEGER);";

// Compares whole records bit for bit, which is stricter than comparing fields: a time off by one
// tick or a differing flag fails it. The sizes are compared first because memcmp gets only a's
// length and would otherwise read past the end of a shorter b.
bool SameBytes(const std::vector<MeasValue>& a, const std::vector<MeasValue>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(MeasValue)) == 0;
}

// The fixture for every test here that works on a file. m_Db is the object under test and stays
// open for the whole test, while Tool, RawDb and Reopen look at the same file from outside it. A
// result is thus checked against what was really stored, not against what m_Db still holds in
// memory.
class StatBlocks : public SchemaFileTest {
protected:
    // Route format 1 sends every cell's blocks to the one table Tbl_Cell_Stats, told apart by
    // CellId; format 0 uses a table per cell. The rows of cells 5 and 6 must exist before a test
    // stores values for them, and the count of 2 proves that both inserts ran.
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        ASSERT_EQ(
            Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID) VALUES(5); INSERT INTO Tbl_Cell(ID) VALUES(6);"
                                "SELECT count(*) FROM Tbl_Cell;")),
            QStringLiteral("2"));
        m_pCell = m_Tree.AddCell(5, QStringLiteral("Bearing"));
    }
    // A fresh object on the file, as the next start of the program opens it.
    std::unique_ptr<TracedSqliteDb> Reopen(int routeFormat = 1) {
        // The new object shares only the sink and the path with m_Db, so it has to find everything
        // in the file. The route format is set on each object after opening, so a test of the
        // per-cell layout must pass 0 or the read goes to the shared table.
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        EXPECT_TRUE(static_cast<CSqliteDb&>(*db).Open(m_Path, -1));
        db->SetRouteFormat(routeFormat);
        return db;
    }
    // A failed read is recorded but does not stop the test: the caller gets whatever was read.
    // Tests that index into the result therefore assert its size first.
    std::vector<MeasValue> ReadBack(I_Db& db, CDataCell* cell) {
        std::vector<MeasValue> values;
        EXPECT_TRUE(db.ReadAllStatValues(cell, values));
        return values;
    }
    // One line per block in time order, as Id|Count: 10002 values in a new file give "1|10000", a
    // line break and "2|2". The ids are part of the text, so a test also sees whether a block was
    // updated in place or replaced by a new row. A cell without blocks gives an empty string.
    QString Blocks(int cellId = 5) {
        return Tool(QStringLiteral("SELECT Id, Count FROM Tbl_Cell_Stats WHERE CellId = %1 ORDER BY TimeTo;")
                        .arg(cellId));
    }

    // Each stored block of cell 5, read with the sqlite3 library and zlib's own uncompress: the
    // given counts of the original values, their signed CRC and whole-millisecond bounds.
    void ExpectBlocksHold(const std::vector<MeasValue>& original, const std::vector<size_t>& counts) {
        // Walks the blocks by TimeTo while first counts the values already matched, so block b
        // must hold original[first] up to original[first + counts[b] - 1]. Neither the program's
        // reader nor its decompression is used, so an error made alike in writing and reading
        // cannot hide here.
        RawDb raw(m_Path);
        const QStringList rows = raw.Rows(QStringLiteral("SELECT Id, CRC, TimeFrom, TimeTo FROM Tbl_Cell_Stats "
                                                         "WHERE CellId = 5 ORDER BY TimeTo;"));
        ASSERT_EQ(size_t(rows.size()), counts.size());
        size_t first = 0;
        for (size_t b = 0; b < counts.size(); ++b) {
            SCOPED_TRACE(b);
            const QStringList f = rows[qsizetype(b)].split(QLatin1Char('|'));
            sqlite3_stmt* stmt = nullptr;
            // Data starts with 68 bytes that are not zlib's: a four-byte length and 64 zero bytes.
            // SQLite's substr counts from 1, so the compressed stream begins at 69.
            ASSERT_EQ(sqlite3_prepare_v2(raw.get(), "SELECT substr(Data, 69) FROM Tbl_Cell_Stats WHERE Id = ?",
                                         -1, &stmt, nullptr),
                      SQLITE_OK);
            sqlite3_bind_int(stmt, 1, f[0].toInt());
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            const size_t count = counts[b];
            std::vector<uint8_t> plain(count * sizeof(MeasValue));
            // uncompress takes the room in the buffer through plainLen and gives back the bytes
            // written. The buffer fits exactly the expected count, so a block with more values
            // fails with an error code and one with fewer fails the comparison of plainLen below.
            uLongf plainLen = uLongf(plain.size());
            ASSERT_EQ(uncompress(plain.data(), &plainLen, static_cast<const Bytef*>(sqlite3_column_blob(stmt, 0)),
                                 uLong(sqlite3_column_bytes(stmt, 0))),
                      Z_OK);
            sqlite3_finalize(stmt);
            ASSERT_EQ(plainLen, plain.size());
            ASSERT_LE(first + count, original.size());
            EXPECT_EQ(std::memcmp(plain.data(), &original[first], plain.size()), 0);
            // The CRC covers the plain values, not the compressed bytes, and is stored as a signed
            // number. A sum with its top bit set therefore reads as negative, which is why toInt
            // and the sign-extended form are compared.
            EXPECT_EQ(f[1].toInt(), Crc32SignExtended(plain.data(), uint32_t(plain.size())));
            EXPECT_EQ(f[2].toDouble(), FileTimeToMs(original[first].time));
            EXPECT_EQ(f[3].toDouble(), FileTimeToMs(original[first + count - 1].time));
            EXPECT_EQ(std::fmod(f[2].toDouble(), 1.0), 0.0);
            first += count;
        }
    }

    StatTree m_Tree{&m_Db};
    TestStatCell* m_pCell = nullptr;
};

// 25000 values make blocks of 10000, 10000 and 5000. The first four bytes of Data are the plain
// length, lowest byte first: 10000 values of 64 bytes are 640000 = 0x09C400, shown as 00C40900,
// and 5000 values are 320000 = 0x04E200, shown as 00E20400. Size must equal the whole length of
// Data, leading bytes included.
TEST_F(StatBlocks, AppendToAnEmptyCellWritesCompressedCheckedBlocksOfTenThousand) {
    const double base = TestBaseMs();
    std::vector<MeasValue> values = MakeValues(25000, base + 0.5, 1000.25);
    // A sub-millisecond part of the time stays in the value but not in the block bounds.
    for (MeasValue& v : values)
        v.time += 3;
    // Copied before the append, which gets the list itself, so the comparison holds whatever the
    // call does to its argument.
    const std::vector<MeasValue> original = values;
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, values));

    EXPECT_EQ(Tool(QStringLiteral("SELECT Count, Flags, length(Data) = Size, hex(substr(Data, 1, 4)), "
                                  "substr(Data, 5, 64) = zeroblob(64) FROM Tbl_Cell_Stats WHERE CellId = 5 "
                                  "ORDER BY TimeTo;")),
              QStringLiteral("10000|1|1|00C40900|1\n10000|1|1|00C40900|1\n5000|1|1|00E20400|1"));

    ExpectBlocksHold(original, {10000, 10000, 5000});
    // The row is saved once, with the has-data flag and the time together.
    EXPECT_EQ(m_pCell->rowSaves, 1);
    // Bit 1 of the cell's flags says that it has stored values. An append sets it and an empty
    // rewrite clears it again.
    EXPECT_EQ(m_pCell->GetDbFlags() & 1, 1);

    // Read through a new object, so the values and the total come from the file and not from
    // anything m_Db kept while writing.
    auto db = Reopen();
    EXPECT_TRUE(SameBytes(ReadBack(*db, m_pCell), original));
    int total = 0;
    EXPECT_TRUE(db->GetStatBlockTotal(m_pCell, total));
    EXPECT_EQ(total, 25000);
}

// The same append as in the shared layout, split at 10000 in the same way, but written to
// Tbl_Cell_Stat_7. The shared table must stay empty: a row there would mean that the format was
// not followed for this cell.
TEST_F(StatBlocks, PerCellLayoutWritesItsOwnTableWithoutCellId) {
    ASSERT_EQ(
        Tool(QString::fromLatin1(kPerCellTable) + QStringLiteral("INSERT INTO Tbl_Cell(ID) VALUES(7);")),
        QString());
    m_Db.SetRouteFormat(0);
    TestStatCell* cell = m_Tree.AddCell(7, QStringLiteral("Motor"));
    std::vector<MeasValue> values = MakeValues(12000, TestBaseMs(), 500);
    const std::vector<MeasValue> original = values;
    ASSERT_TRUE(m_Db.AppendStatValues(cell, values));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Count FROM Tbl_Cell_Stat_7 ORDER BY TimeTo;")),
              QStringLiteral("10000\n2000"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats;")), QStringLiteral("0"));
    auto db = Reopen(0);
    EXPECT_TRUE(SameBytes(ReadBack(*db, cell), original));
}

// Goes through the ways an append can meet stored data: extending the last block, overflowing it,
// repeating the last time and landing among older values. After each step every block but the last
// must hold exactly 10000 values and no time may occur twice.
TEST_F(StatBlocks, AppendsKeepBlocksFullOrderedAndUnique) {
    const double base = TestBaseMs();
    std::vector<MeasValue> first = MakeValues(9999, base, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, first));
    EXPECT_EQ(Blocks(), QStringLiteral("1|9999"));

    // Three later values fill the block (same id) and start a block of two.
    std::vector<MeasValue> later = MakeValues(3, base + 9999 * 1000.0, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, later));
    EXPECT_EQ(Blocks(), QStringLiteral("1|10000\n2|2"));

    // A value at the time of the last stored one: the stored one stays.
    const double lastMs = base + 10001 * 1000.0;
    // The stored values now lie at base + 0 to base + 10001 seconds. The last one is the third of
    // the later list, with main value 2, so reading 2 and not -7 shows that the new value was
    // dropped.
    std::vector<MeasValue> same{MakeValue(lastMs, -7.0)};
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, same));
    std::vector<MeasValue> all = ReadBack(m_Db, m_pCell);
    ASSERT_EQ(all.size(), 10002u);
    EXPECT_EQ(all.back().value1, 2.0);

    // An earlier value rewrites the cell in time order.
    std::vector<MeasValue> earlier{MakeValue(base + 500, 42.0)};
    // The new time lies half a second after the first value, so the value belongs at index 1 and
    // everything behind it moves up by one. One value passes from block 1 to block 2, giving 10000
    // and 3 under the same two ids.
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, earlier));
    all = ReadBack(*Reopen(), m_pCell);
    ASSERT_EQ(all.size(), 10003u);
    EXPECT_EQ(all[1].value1, 42.0);
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].time, all[i].time) << i;
    EXPECT_EQ(Blocks(), QStringLiteral("1|10000\n2|3"));
}

// In a list of several values the one from 1989 is left out and the call still succeeds. The same
// old time is stored when it is the only value of a rewrite. That rewrite replaces the two values
// stored before, so the last read finds one value.
TEST_F(StatBlocks, ValuesBefore1990AreDroppedUnlessWrittenAlone) {
    SYSTEMTIME st{};
    st.wYear = 1989;
    st.wMonth = 12;
    st.wDay = 31;
    const double old = SystemTimeToMs(st);
    std::vector<MeasValue> several{MakeValue(old, 1), MakeValue(TestBaseMs(), 2),
                                   MakeValue(TestBaseMs() + 1, 3)};
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, several));
    std::vector<MeasValue> read = ReadBack(m_Db, m_pCell);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].value1, 2.0);

    std::vector<MeasValue> alone{MakeValue(old, 9)};
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, alone));
    read = ReadBack(m_Db, m_pCell);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].value1, 9.0);
}

TEST_F(StatBlocks, UnchangedRewriteWritesNothingAndAnEmptyOneDeletesEveryBlock) {
    std::vector<MeasValue> values = MakeValues(25000, TestBaseMs(), 1000);
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    const QString before = Blocks();
    // The trace covers only the second, identical rewrite. It must succeed without any INSERT,
    // UPDATE or DELETE, so saving unchanged values leaves the blocks' rows alone.
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    m_Db.StopTrace();
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("INSERT")).isEmpty());
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("UPDATE")).isEmpty());
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("DELETE")).isEmpty());
    EXPECT_EQ(Blocks(), before);

    // A changed middle block is the only one written.
    values[15000].value1 = -1;
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    m_Db.StopTrace();
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("UPDATE")).size(), 1);
    EXPECT_EQ(Blocks(), before);

    // An empty list is a valid rewrite, not an error: it removes the blocks and clears the
    // has-data bit, so the flag and the table keep agreeing.
    std::vector<MeasValue> none;
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, none));
    EXPECT_EQ(Blocks(), QString());
    EXPECT_EQ(m_pCell->GetDbFlags() & 1, 0);
    // Not a static cell: refused.
    m_pCell->isStatic = false;
    EXPECT_FALSE(m_Db.WriteAllStatValues(m_pCell, values));
}

// The last two numbers of the call are the part of the progress bar it may use. With three blocks
// the rewrite moves (40 - 10) / 3 = 10 per block and ends on 40. Both calls must end exactly on
// the upper bound so that a caller can chain several of them on one bar.
TEST_F(StatBlocks, RewriteAndReadShowTheirProgressAndReadsStopOnCancel) {
    std::vector<MeasValue> values = MakeValues(25000, TestBaseMs(), 1000);
    RecordingInfoWnd wnd;
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values, &wnd, 10, 40));
    EXPECT_EQ(wnd.values, (QList<double>{10, 10, 20, 30, 40}));
    RecordingInfoWnd readWnd;
    std::vector<MeasValue> read;
    ASSERT_TRUE(m_Db.ReadAllStatValues(m_pCell, read, &readWnd, 10, 40));
    EXPECT_EQ(readWnd.values, (QList<double>{10, 20, 20, 20, 40}));
    EXPECT_EQ(read.size(), 25000u);
    // The flag is already set when the read starts, so it must return false with no values at all,
    // not with the first block.
    std::atomic<int> cancel{1};
    read.clear();
    EXPECT_FALSE(m_Db.ReadAllStatValues(m_pCell, read, nullptr, 0, 100, &cancel));
    EXPECT_EQ(read.size(), 0u);
    TestStatCell unstored(&m_Db);
    EXPECT_FALSE(m_Db.ReadAllStatValues(&unstored, read));
}

// Two blocks of 10000 and 5000 values, with the row of block 1 changed from outside in one way
// after another. The test fixes which mismatches between Size, Count, Flags and Data are tolerated
// and which make the whole read fail.
TEST_F(StatBlocks, DamagedOrForeignBlocksDoNotRead) {
    std::vector<MeasValue> values = MakeValues(15000, TestBaseMs(), 1000);
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    std::vector<MeasValue> read;

    // A Size above the stored bytes still reads: only the stored bytes go to zlib.
    Tool(QStringLiteral("UPDATE Tbl_Cell_Stats SET Size = Size + 5000 WHERE Id = 1;"));
    EXPECT_TRUE(SameBytes(ReadBack(*Reopen(), m_pCell), values));
    // A blob longer than Size is cut to Size.
    const int stored = Tool(QStringLiteral("SELECT length(Data) FROM Tbl_Cell_Stats WHERE Id = 1;")).toInt();
    Tool(QStringLiteral("UPDATE Tbl_Cell_Stats SET Size = length(Data) - 4 WHERE Id = 1;"));
    StatBlockHeader hdr;
    hdr.Id = 1;
    uint8_t* data = nullptr;
    ASSERT_TRUE(m_Db.ReadStatBlock(m_pCell, hdr, data));
    // ReadStatBlock hands out an array that the caller must free with delete[]. It is taken over
    // at once because the later call for block 99 sets data to null, and the pointer to this
    // buffer would be lost.
    const std::unique_ptr<uint8_t[]> owned(data);
    EXPECT_EQ(hdr.Size, stored - 4);
    EXPECT_EQ(
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), hdr.Size).toHex().toUpper()),
        Tool(QStringLiteral(
            "SELECT hex(substr(Data, 1, length(Data) - 4)) FROM Tbl_Cell_Stats WHERE Id = 1;")));
    Tool(QStringLiteral("UPDATE Tbl_Cell_Stats SET Size = length(Data) WHERE Id = 1;"));
    EXPECT_TRUE(SameBytes(ReadBack(m_Db, m_pCell), values));
    // A block that is not there.
    hdr.Id = 99;
    // On failure both outputs are reset: data to null and Size to 0. Neither still shows the
    // earlier block, although both held its values going in.
    EXPECT_FALSE(m_Db.ReadStatBlock(m_pCell, hdr, data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(hdr.Size, 0);

    // A count its data cannot hold.
    Tool(QStringLiteral("UPDATE Tbl_Cell_Stats SET Count = 10001 WHERE Id = 1;"));
    read.clear();
    EXPECT_FALSE(m_Db.ReadAllStatValues(m_pCell, read));
    // The count is right again here, so only the value 2 in Flags can make the read fail. The
    // forms that do read in this test are 1, compressed, and 0, raw.
    Tool(QStringLiteral("UPDATE Tbl_Cell_Stats SET Count = 10000, Flags = 2 WHERE Id = 1;"));
    read.clear();
    EXPECT_FALSE(m_Db.ReadAllStatValues(m_pCell, read));
    // The raw form (flags 0) is read, but not with a count beyond its bytes.
    Tool(
        QStringLiteral(
            "UPDATE Tbl_Cell_Stats SET Flags = 0, Count = 2, Data = x'%1', Size = 128 WHERE Id = 1;")
            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(values.data()), 128).toHex())));
    read.clear();
    ASSERT_TRUE(m_Db.ReadAllStatValues(m_pCell, read));
    EXPECT_EQ(read.size(), 5002u);
    Tool(QStringLiteral("UPDATE Tbl_Cell_Stats SET Count = 3 WHERE Id = 1;"));
    read.clear();
    EXPECT_FALSE(m_Db.ReadAllStatValues(m_pCell, read));
}

// The header's Id chooses the statement: any other id updates that row, 0 inserts a new one. An
// update that finds no row changes nothing in SQLite without an error, so the call has to notice
// that itself. It returns false and reports the id and the size, here 12/4.
TEST_F(StatBlocks, UpdateOfAMissingBlockIsFalse) {
    std::vector<MeasValue> values = MakeValues(10, TestBaseMs(), 1000);
    StatBlockHeader hdr;
    hdr.Id = 12;
    hdr.Size = 4;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(m_Db.WriteStatBlock(m_pCell, hdr, bytes));
    EXPECT_EQ(m_Sink.Messages().last(), QStringLiteral("Error stat: storing data (12/4)"));
    hdr.Id = 0;
    EXPECT_TRUE(m_Db.WriteStatBlock(m_pCell, hdr, bytes));
    EXPECT_EQ(Tool(QStringLiteral("SELECT CellId, hex(Data), Size FROM Tbl_Cell_Stats;")),
              QStringLiteral("5|01020304|4"));
}

// Adding 1 to every value changes both blocks, but the trigger refuses only block 2. A change
// already made to block 1 must therefore be undone with it, or the cell would hold new values in
// one half and old ones in the other.
TEST_F(StatBlocks, AFailingRewriteLeavesTheStoredBlocksAsTheyWere) {
    std::vector<MeasValue> values = MakeValues(20000, TestBaseMs(), 1000);
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Cell_Stats WHEN OLD.Id = 2 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Taken with the trigger already in place, so the two dumps can differ only by what the
    // rewrite did.
    const QString dump = Tool(QStringLiteral(".dump Tbl_Cell_Stats"));
    for (MeasValue& v : values)
        v.value1 += 1;
    EXPECT_FALSE(m_Db.WriteAllStatValues(m_pCell, values));
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Error stat: storing comp data (1/2)")));
    EXPECT_EQ(Tool(QStringLiteral(".dump Tbl_Cell_Stats")), dump);
    EXPECT_FALSE(m_Db.IsInTransaction());
}

// A commit refused at its end (a deferred constraint broken by the write) is no success: the
// file keeps no block and the connection no transaction.
TEST_F(StatBlocks, ARewriteWhoseCommitFailsIsAFailure) {
    // Every new block makes the trigger insert a Child row for parent 7, which does not exist. As
    // the constraint is deferred, each INSERT succeeds and only COMMIT fails. SQLite then leaves
    // the transaction open, so the write must roll it back itself before it reports the failure.
    Tool(QStringLiteral("CREATE TABLE Parent(Id INTEGER PRIMARY KEY);"
                        "CREATE TABLE Child(P INTEGER REFERENCES Parent(Id) DEFERRABLE INITIALLY DEFERRED);"
                        "CREATE TRIGGER dangling AFTER INSERT ON Tbl_Cell_Stats "
                        "BEGIN INSERT INTO Child VALUES(7); END;"));
    ASSERT_EQ(m_Db.Execute(QStringLiteral("PRAGMA foreign_keys = ON;")), 1);
    std::vector<MeasValue> values = MakeValues(20000, TestBaseMs(), 1000);
    EXPECT_FALSE(m_Db.WriteAllStatValues(m_pCell, values));
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_FALSE(m_pCell->HasData());
    EXPECT_EQ(Blocks(), QString());
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Error stat: storing comp data (commit 2/0)")));
    // Without the broken constraint the same write stores.
    Tool(QStringLiteral("DROP TRIGGER dangling;"));
    EXPECT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    EXPECT_EQ(ReadBack(*Reopen(), m_pCell).size(), values.size());
}

// 9999 stored values and 3 new ones need two statements: an UPDATE that fills block 1 and an
// INSERT for the remaining two values. The trigger refuses only the INSERT, so the UPDATE that
// went through has to be taken back too, along with any readable rows.
TEST_F(StatBlocks, AFailingAppendStoresNothingAndKeepsTheCounter) {
    ASSERT_EQ(m_Db.SetReadableStaticsEnabled(1), 1);
    m_pCell->statExport = 2;
    std::vector<MeasValue> values = MakeValues(9999, TestBaseMs(), 1000);
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Cell_Stats "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString lastBlock =
        Tool(QStringLiteral("SELECT hex(Data), Count FROM Tbl_Cell_Stats WHERE Id = 1;"));
    std::vector<MeasValue> more = MakeValues(3, TestBaseMs() + 9999 * 1000.0, 1000);
    // The counter starts at a value other than 0 so that both a reset and a partial count would
    // show. It stays 17 after the failure and becomes 17 + 3 = 20 after the successful append,
    // which shows that the call adds to it.
    int counter = 17;
    EXPECT_FALSE(m_Db.AppendStatValues(m_pCell, more, &counter));
    EXPECT_EQ(counter, 17);
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Error stat append: storing comp data (1)")));
    EXPECT_EQ(Tool(QStringLiteral("SELECT hex(Data), Count FROM Tbl_Cell_Stats WHERE Id = 1;")), lastBlock);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_StaticData_Readable;")), QStringLiteral("0"));
    EXPECT_FALSE(m_Db.IsInTransaction());

    // Once the trigger is gone the same append stores each value once.
    Tool(QStringLiteral("DROP TRIGGER refuse;"));
    more = MakeValues(3, TestBaseMs() + 9999 * 1000.0, 1000);
    EXPECT_TRUE(m_Db.AppendStatValues(m_pCell, more, &counter));
    EXPECT_EQ(counter, 20);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_StaticData_Readable;")), QStringLiteral("3"));
    EXPECT_EQ(Blocks(), QStringLiteral("1|10000\n2|2"));
}

// Each case breaks the stored blocks so that the append fails at a different stage, and expects
// the text of that stage. The new time picks the path: base + 20000 seconds lies after the last
// value at 14999 and extends block 2, while base + 10 ms falls between the first two values and
// forces a rewrite of the whole cell.
TEST_F(StatBlocks, AppendFailureTextsReachTheSink) {
    const double base = TestBaseMs();
    std::vector<MeasValue> values = MakeValues(15000, base, 1000);
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));

    struct Case {
        const char* damage;
        double firstNewMs;
        const char* text;
    };
    const Case cases[] = {
        {"UPDATE Tbl_Cell_Stats SET Data = x'00' WHERE Id = 2;", base + 20000 * 1000.0,
         "Error stat append: reading data id:2 l:2"},
        {"UPDATE Tbl_Cell_Stats SET Flags = 2 WHERE Id = 1;", base + 10.0,
         "Error stat append: reading complete data"},
        {"CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Cell_Stats BEGIN SELECT RAISE(ABORT, 'no'); END;",
         base + 10.0, "Error stat append: put complete data"},
        {"CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Cell_Stats BEGIN SELECT RAISE(ABORT, 'no'); END;",
         base + 20000 * 1000.0, "Error stat append: storing comp data (2)"},
    };
    const QString dump = Tool(QStringLiteral(".dump Tbl_Cell_Stats"));
    for (const Case& c : cases) {
        Tool(QString::fromLatin1(c.damage));
        // Messages add up in the sink, so it is emptied for each case; otherwise the text of an
        // earlier case could satisfy a later one.
        m_Sink.Clear();
        std::vector<MeasValue> add{MakeValue(c.firstNewMs, 1)};
        EXPECT_FALSE(m_Db.AppendStatValues(m_pCell, add)) << c.text;
        EXPECT_TRUE(m_Sink.Messages().contains(QString::fromLatin1(c.text)))
            << c.text << " got " << m_Sink.Messages().join(u'/').toStdString();
        // Undo the damage for the next case.
        Tool(QStringLiteral("DROP TRIGGER IF EXISTS refuse; DELETE FROM Tbl_Cell_Stats;"));
        // The dump must match the first one exactly, ids included, because the next case names its
        // blocks by Id = 1 and Id = 2.
        ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
        EXPECT_EQ(Tool(QStringLiteral(".dump Tbl_Cell_Stats")), dump);
    }
}

// The cell's row (its flag and last-measured time) refused after the values were written fails
// the store as a refused block does: the file keeps neither, the cell in memory its flag and
// time of before, and the same store once the row takes it holds each value once.
TEST_F(StatBlocks, ARefusedRowAfterTheValuesStoresNoneOfThem) {
    // The cell has to write its real row to the file in this test: the trigger below works on
    // UPDATEs of Tbl_Cell and would otherwise have nothing to refuse.
    m_pCell->writeRow = true;
    const double base = TestBaseMs();
    struct Case {
        const char* name;
        size_t stored;
        double firstNewMs;
        bool rewrite;
    };
    // stored is the count of values before the attempt and firstNewMs the time of the first of
    // three new ones. Times from base + 15000 seconds follow directly on the last stored value,
    // while those from base + 500 ms fall between stored values. The four cases thus cover the
    // first append, the extension, the rewrite caused by an append and the direct rewrite.
    const Case cases[] = {
        {"append to an empty cell", 0, base, false},
        {"append after the stored values", 15000, base + 15000 * 1000.0, false},
        {"append among the stored values", 15000, base + 500.0, false},
        {"rewrite of every value", 15000, base + 15000 * 1000.0, true},
    };
    const QString rowQuery = QStringLiteral("SELECT DbFlags, LastMeasured FROM Tbl_Cell WHERE ID = 5;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state in the file and in memory: no blocks, flags 0 and
        // the last-measured time back at 0. InsertIntoDb then brings the stored row in line with
        // the cell.
        Tool(QStringLiteral("DROP TRIGGER IF EXISTS refuse; DELETE FROM Tbl_Cell_Stats;"));
        m_pCell->SetDbFlags(0);
        m_pCell->SetLastMeasured(MsToSystemTime(0));
        ASSERT_TRUE(m_pCell->InsertIntoDb());
        std::vector<MeasValue> values = MakeValues(c.stored, base, 1000);
        if (c.stored)
            ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
        const std::vector<MeasValue> added = MakeValues(3, c.firstNewMs, 1000);
        // Runs twice, once refused and once accepted, so it builds its list anew from the
        // untouched added and values each time. The second attempt must not depend on what the
        // first did to its argument.
        const auto store = [&] {
            std::vector<MeasValue> work = added;
            if (!c.rewrite)
                return m_Db.AppendStatValues(m_pCell, work);
            work.insert(work.begin(), values.begin(), values.end());
            return m_Db.WriteAllStatValues(m_pCell, work);
        };
        const QString blocks = Tool(QStringLiteral(".dump Tbl_Cell_Stats"));
        const QString row = Tool(rowQuery);
        // The flags and time in memory are noted apart from the row in the file. A rollback
        // restores only the file, so the cell object has to be put back separately, and both are
        // compared afterwards.
        const int32_t flags = m_pCell->GetDbFlags();
        const double lastMs = SystemTimeToMs(m_pCell->GetLastMeasured());
        Tool(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Cell WHEN NEW.ID = 5 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));

        EXPECT_FALSE(store());
        EXPECT_FALSE(m_Db.IsInTransaction());
        EXPECT_EQ(Tool(QStringLiteral(".dump Tbl_Cell_Stats")), blocks);
        EXPECT_EQ(Tool(rowQuery), row);
        EXPECT_EQ(m_pCell->GetDbFlags(), flags);
        EXPECT_EQ(SystemTimeToMs(m_pCell->GetLastMeasured()), lastMs);

        Tool(QStringLiteral("DROP TRIGGER refuse;"));
        ASSERT_TRUE(store());
        // The new values are simply put at the end here, which is out of time order for the case
        // among the stored ones. Normalising sorts them into the order in which the file must hold
        // them.
        std::vector<MeasValue> expected = values;
        expected.insert(expected.end(), added.begin(), added.end());
        NormaliseStatValues(expected);
        EXPECT_TRUE(SameBytes(ReadBack(*Reopen(), m_pCell), expected));
        EXPECT_EQ(Tool(rowQuery).section(QLatin1Char('|'), 0, 0), QStringLiteral("1"));
        EXPECT_EQ(SystemTimeToMs(m_pCell->GetLastMeasured()), FileTimeToMs(expected.back().time));
    }
}

// The times count 100-nanosecond ticks, so 36000000000 is one hour and 600000000 one minute. The
// first value must come back without its UTC flag and with secondTime 0, while the second keeps
// secondTime as the end of its range. Clearing that field for every value would lose the ranges.
TEST_F(StatBlocks, AppendedValuesLoseTheirUtcFlagAndRangesKeepTheirEnd) {
    MeasValue utc = MakeValue(TestBaseMs(), 1);
    SetMeasValueHasUtcTime(utc, true);
    SetMeasValueUtcTime(utc, utc.time - 36000000000ull);
    MeasValue range = MakeValue(TestBaseMs() + 1000, 2);
    range.secondTime = range.time + 600000000ull;
    ASSERT_TRUE(HasMeasValueRange(range));
    std::vector<MeasValue> values{utc, range};
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, values));
    const std::vector<MeasValue> read = ReadBack(*Reopen(), m_pCell);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(MeasValueHasUtcTime(read[0]));
    EXPECT_EQ(read[0].secondTime, 0u);
    EXPECT_TRUE(HasMeasValueRange(read[1]));
    EXPECT_EQ(read[1].secondTime, range.secondTime);
}

// The outputs start with values that cannot be right (-1 and a made-up address), so a result of 0
// must really have been written. The made-up pointer is only compared, never followed: with no
// blocks the call must leave it as it is, and a caller may not take it for an allocated array.
TEST_F(StatBlocks, AnEmptyCellHasNoBlocksNoTotalAndAZeroRange) {
    StatBlockHeader* headers = reinterpret_cast<StatBlockHeader*>(this);
    int count = -1;
    EXPECT_TRUE(m_Db.ReadStatBlockHeaders(m_pCell, headers, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(headers, reinterpret_cast<StatBlockHeader*>(this)); // not touched
    int total = -1;
    EXPECT_TRUE(m_Db.GetStatBlockTotal(m_pCell, total));
    EXPECT_EQ(total, 0);
    double first = -1;
    double last = -1;
    EXPECT_TRUE(m_Db.GetStatTimeRange(m_pCell, first, last));
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 0.0);
    std::vector<MeasValue> values = MakeValues(3, TestBaseMs(), 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, values));
    // Three values one second apart start at the base and end 2000 ms later, so the range runs
    // from the first to the last value's own time.
    EXPECT_TRUE(m_Db.GetStatTimeRange(m_pCell, first, last));
    EXPECT_EQ(first, TestBaseMs());
    EXPECT_EQ(last, TestBaseMs() + 2000);
    TestStatCell unstored(&m_Db);
    EXPECT_FALSE(m_Db.GetStatTimeRange(&unstored, first, last));
}

// --- Readable values ---

class ReadableValues : public StatBlocks {};

// Four values are appended but only three rows are expected, since a value of type 0 shows
// nothing. The counter therefore counts readable rows, not stored values.
TEST_F(ReadableValues, AppendWritesOneRowPerShownValue) {
    ASSERT_EQ(m_Db.SetReadableStaticsEnabled(1), 1);
    m_pCell->statExport = 2;
    m_pCell->unit = k220::PhysicalUnit{36, 8, 4, {}, 0};
    const double base = TestBaseMs();
    std::vector<MeasValue> values;
    MeasValue single = MakeValue(base, 1.5);
    single.speed = 25;
    values.push_back(single);
    MeasValue pair = MakeValue(base + 1000, 2.5);
    // Type 2 shows components 0 and 1, here 2.5 and 90. Its negative speed is written as 0, while
    // the 25 of the first value is kept.
    SetMeasValueType(pair, 2);
    SetMeasValueComponent(pair, 0, 2.5);
    SetMeasValueComponent(pair, 1, 90);
    pair.speed = -3;
    // The UTC time, one hour before the local one, must reach the Time_UTC column even though the
    // block itself is stored without it. Values without the flag get NULL there, not 0.
    SetMeasValueHasUtcTime(pair, true);
    SetMeasValueUtcTime(pair, pair.time - 36000000000ull);
    values.push_back(pair);
    MeasValue three = MakeValue(base + 2000, 0);
    // Type 4 has three components but the row has two value columns: the second and third go in,
    // so 1, 2, 3 is written as 2 and 3.
    SetMeasValueType(three, 4);
    SetMeasValueComponent(three, 0, 1);
    SetMeasValueComponent(three, 1, 2);
    SetMeasValueComponent(three, 2, 3);
    values.push_back(three);
    MeasValue none = MakeValue(base + 3000, 4);
    none.valueType = 0;
    values.push_back(none);
    int counter = 0;
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, values, &counter));
    EXPECT_EQ(counter, 3);
    const QString unit = UnitToText(m_pCell->unit);
    const QString utcMs = QString::number(FileTimeToMs(pair.time - 36000000000ull), 'f', 1);
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT CellId, printf('%.1f', Time), "
                            "CASE WHEN Time_UTC IS NULL THEN 'NULL' ELSE printf('%.1f', Time_UTC) END, Unit, "
                            "Value1, Value2, Speed, Severity "
                            "FROM Tbl_StaticData_Readable ORDER BY Time;")),
        QStringLiteral("5|%1|NULL|%2|1.5|0.0|25.0|3\n5|%3|%4|%2|2.5|90.0|0.0|3\n5|%5|NULL|%2|2.0|3.0|0.0|3")
            .arg(QString::number(base, 'f', 1), unit, QString::number(base + 1000, 'f', 1), utcMs,
                 QString::number(base + 2000, 'f', 1)));
    int count = 0;
    ASSERT_TRUE(m_Db.CountReadableValues(count));
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(m_Db.ClearReadableValues());
    ASSERT_TRUE(m_Db.CountReadableValues(count));
    EXPECT_EQ(count, 0);

    // Without the export switch of the cell nothing is written.
    m_pCell->statExport = 1;
    std::vector<MeasValue> later = MakeValues(2, base + 10000, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, later, &counter));
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_StaticData_Readable;")), QStringLiteral("0"));
}

// With 25 values a text appears at 0, 10 and 20, each with the cell's path, and there is no
// closing one at 25. A null cell is answered with false.
TEST_F(ReadableValues, ProgressShowsThePathEveryTenValues) {
    std::vector<MeasValue> values = MakeValues(25, TestBaseMs(), 1000);
    RecordingInfoWnd wnd;
    int counter = 0;
    ASSERT_TRUE(m_Db.AppendReadableValues(m_pCell, values, &wnd, 0, 100, &counter));
    EXPECT_EQ(counter, 25);
    EXPECT_EQ(wnd.texts, (QStringList{QStringLiteral("Pump 1\\Bearing - 0/25"),
                                      QStringLiteral("Pump 1\\Bearing - 10/25"),
                                      QStringLiteral("Pump 1\\Bearing - 20/25")}));
    EXPECT_FALSE(m_Db.AppendReadableValues(nullptr, values, &wnd, 0, 100, &counter));
}

} // namespace

// Lookups of block headers on a file that did not change are answered from one pass over the
// table; whatever changes the file in between, the next lookup sees it.
TEST_F(StatBlocks, HeaderLookupsSeeEveryChangeOfTheFileMadeMeanwhile) {
    // A second cell is needed because one pass over the table answers for every cell: a change to
    // one of them must not leave an outdated answer for the other.
    TestStatCell* other = m_Tree.AddCell(6, QStringLiteral("Shaft"));
    const auto values = [](int n, double firstS) {
        std::vector<MeasValue> out;
        for (int i = 0; i < n; ++i)
            out.push_back(MakeValue(TestBaseMs() + (firstS + i) * 1000.0, 1.0 + i));
        return out;
    };
    const auto total = [](I_Db& db, CDataCell* cell) {
        int n = -1;
        EXPECT_TRUE(db.GetStatBlockTotal(cell, n));
        return n;
    };
    std::vector<MeasValue> first = values(3, 0);
    std::vector<MeasValue> second = values(2, 0);
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, first));
    ASSERT_TRUE(m_Db.WriteAllStatValues(other, second));

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // The changes run in this order and build on each other. The first cell goes from 3 to 3 + 4 =
    // 7 values and is back at 7 after the rollback; the second goes from 2 to 0 by the delete and
    // then to 5. The checks at the end rely on that order.
    const Change changes[] = {
        {"another connection writes",
         [&] {
             auto db = Reopen();
             std::vector<MeasValue> v = values(4, 10);
             ASSERT_TRUE(db->AppendStatValues(m_pCell, v));
         }},
        {"another process deletes",
         [&] { Tool(QStringLiteral("DELETE FROM Tbl_Cell_Stats WHERE CellId = 6;")); }},
        {"this connection writes",
         [&] {
             std::vector<MeasValue> v = values(5, 100);
             ASSERT_TRUE(m_Db.WriteAllStatValues(other, v));
         }},
        {"this connection rolls a write back",
         [&] {
             ASSERT_TRUE(m_Db.BeginTransaction());
             std::vector<MeasValue> v = values(9, 200);
             ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, v));
             // Looked up several times so that an answer of 9 could be kept while the transaction
             // is open. After the rollback that number was never true for the file and must not be
             // given again.
             for (int k = 0; k < 3; ++k)
                 EXPECT_EQ(total(m_Db, m_pCell), 9);
             ASSERT_TRUE(m_Db.RollbackTransaction());
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The repeated lookups lead the object to read the table once as a whole. The traced
        // lookup after them must then run no header query, and the prefix it is checked against
        // fits both the query for one cell and the one for the whole table.
        for (int k = 0; k < 3; ++k) {
            total(m_Db, m_pCell);
            total(m_Db, other);
        }
        // The unchanged file is not asked cell by cell any more.
        m_Db.StartTrace();
        total(m_Db, m_pCell);
        m_Db.StopTrace();
        EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("SELECT Id, TimeFrom")).isEmpty());

        change.make();
        auto fresh = Reopen();
        // An object opened after the change has nothing kept, so its totals are those of the file
        // and m_Db has to give the same.
        EXPECT_EQ(total(m_Db, m_pCell), total(*fresh, m_pCell));
        EXPECT_EQ(total(m_Db, other), total(*fresh, other));
    }
    EXPECT_EQ(total(m_Db, m_pCell), 7);
    EXPECT_EQ(total(m_Db, other), 5);
}

// A table of more blocks than are kept is looked up cell by cell, through its index, and not read
// whole again at every lookup only to be given up.
TEST_F(StatBlocks, ATableOfMoreBlocksThanAreKeptIsNotReadWholeAgain) {
    // The three values make one block, and the recursive query adds 200001 empty rows for other
    // cells. Six lookups follow: at most one may read the whole table to find that it is too big,
    // and each must still give the right total of 3. The query with CellId among its columns is
    // the one for the whole table.
    std::vector<MeasValue> values;
    for (int i = 0; i < 3; ++i)
        values.push_back(MakeValue(TestBaseMs() + i * 1000.0, 1.0 + i));
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    ASSERT_EQ(Tool(QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200001) "
                  "INSERT INTO Tbl_Cell_Stats(CellId, Count) SELECT 100000 + i, 0 FROM n; "
                  "SELECT 'ok';")),
              QStringLiteral("ok"));
    m_Db.StartTrace();
    for (int k = 0; k < 6; ++k) {
        int n = -1;
        EXPECT_TRUE(m_Db.GetStatBlockTotal(m_pCell, n));
        EXPECT_EQ(n, 3);
    }
    m_Db.StopTrace();
    EXPECT_LE(
        m_Db.StatementsStartingWith(QStringLiteral("SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags, "
                                                   "CellId FROM"))
            .size(),
        1);
}

// A transaction's lookups, as a transfer makes them before its first write, go to the cell's
// rows: a pass over the whole table would be undone by that write.
TEST_F(StatBlocks, LookupsInsideATransactionReadOnlyTheCellsRows) {
    std::vector<MeasValue> values;
    for (int i = 0; i < 3; ++i)
        values.push_back(MakeValue(TestBaseMs() + i * 1000.0, 1.0 + i));
    ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, values));
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.BeginTransaction());
    for (int k = 0; k < 3; ++k) {
        int n = -1;
        EXPECT_TRUE(m_Db.GetStatBlockTotal(m_pCell, n));
        EXPECT_EQ(n, 3);
    }
    ASSERT_TRUE(m_Db.CommitTransaction());
    m_Db.StopTrace();
    EXPECT_TRUE(
        m_Db.StatementsStartingWith(QStringLiteral("SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags, "
                                                   "CellId FROM"))
            .isEmpty());
}

// Saves of a few values at a time, as the collector makes them, extend the last block at their
// own cost: the blocks still hold every value once, in order, read by anyone, and take about
// the room of a block written whole.
TEST_F(StatBlocks, SmallAppendsExtendTheLastBlockAndReadBackWhole) {
    const double base = TestBaseMs();
    std::vector<MeasValue> all;
    // Each call continues one second after the last value so far, so every append extends the end
    // and none causes a rewrite. The expected values are added to all before the call, which gets
    // the list itself. The sine gives main values that change from one to the next, like a
    // measured curve.
    const auto append = [&](size_t n) {
        std::vector<MeasValue> values = MakeValues(n, base + double(all.size()) * 1000.0, 1000);
        for (size_t i = 0; i < n; ++i)
            values[i].value1 = std::sin(double(all.size() + i) * 0.01) * 3 + 4;
        all.insert(all.end(), values.begin(), values.end());
        ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, values));
    };
    // The sums: 1 + 234 * 1 + 466 * 7 = 3497 values from the small saves, 12497 after the 9000,
    // 24497 after the 12000 and 24647 at the end. The 9000 cross the end of the first block, the
    // 12000 fill the second and begin the third, which ends with 4647 values.
    append(1);
    for (int i = 0; i < 700; ++i)
        append(i % 3 == 0 ? 1 : 7);
    // Across the end of a block, and one block and more at once.
    append(9000);
    append(12000);
    for (int i = 0; i < 50; ++i)
        append(3);
    const size_t third = all.size() - 20000;
    ExpectBlocksHold(all, {10000, 10000, third});
    EXPECT_TRUE(SameBytes(ReadBack(*Reopen(), m_pCell), all));

    // No bigger than twice the block written whole.
    const std::vector<MeasValue> firstBlock(all.begin(), all.begin() + 10000);
    // wholeSize goes in as the room in the buffer and comes back as the size used. It stands for
    // the first 10000 values compressed in one go, the measure for what many small extensions may
    // cost in space.
    std::vector<uint8_t> whole(CompressBlockBound(10000 * sizeof(MeasValue)));
    uint32_t wholeSize = uint32_t(whole.size());
    ASSERT_TRUE(CompressBlock(firstBlock.data(), 10000 * sizeof(MeasValue), whole.data(), wholeSize));
    EXPECT_LE(Tool(QStringLiteral("SELECT max(Size) FROM Tbl_Cell_Stats WHERE CellId = 5;")).toLongLong(),
              2 * int64_t(wholeSize));
}

// The kept end of the last block is used only while the stored block is the one written: a
// rewrite by another object, or a save rolled back, is seen by the next append.
TEST_F(StatBlocks, AppendsSeeTheLastBlockAsStoredAfterOthersChangedIt) {
    const double base = TestBaseMs();
    std::vector<MeasValue> first = MakeValues(10, base, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, first));
    std::vector<MeasValue> second = MakeValues(5, base + 10000, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, second));

    // Another program rewrites the cell with other values at the same times.
    std::vector<MeasValue> rewritten = MakeValues(15, base, 1000);
    for (MeasValue& v : rewritten)
        v.value1 += 100;
    {
        auto other = Reopen();
        std::vector<MeasValue> copy = rewritten;
        ASSERT_TRUE(other->WriteAllStatValues(m_pCell, copy));
    }
    std::vector<MeasValue> third = MakeValues(2, base + 15000, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, third));
    std::vector<MeasValue> expected = rewritten;
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_TRUE(SameBytes(ReadBack(*Reopen(), m_pCell), expected));

    // A save rolled back leaves nothing for the next one to build on.
    ASSERT_TRUE(m_Db.BeginTransaction());
    // These three values extend the last block only within the transaction. After the rollback the
    // file ends at base + 16 seconds again, and building on the kept end would bring the lost
    // values back. The result is one block of 15 + 2 + 4 = 21 values.
    std::vector<MeasValue> lost = MakeValues(3, base + 17000, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, lost));
    ASSERT_TRUE(m_Db.RollbackTransaction());
    std::vector<MeasValue> fourth = MakeValues(4, base + 20000, 1000);
    ASSERT_TRUE(m_Db.AppendStatValues(m_pCell, fourth));
    expected.insert(expected.end(), fourth.begin(), fourth.end());
    EXPECT_TRUE(SameBytes(ReadBack(*Reopen(), m_pCell), expected));
    ExpectBlocksHold(expected, {expected.size()});
}

// The storage rule at its edges, for values that arrive in order (the quick check) and out of it:
// the valid years by whole milliseconds, the first value of each millisecond, stable order.
TEST(StatNormalising, TheValidYearsTimeOrderAndOneValuePerMillisecond) {
    const auto yearStart = [](uint16_t year) {
        SYSTEMTIME st{};
        st.wYear = year;
        st.wMonth = 1;
        st.wDay = 1;
        return SystemTimeToMs(st);
    };
    const double base = TestBaseMs();
    // A value tagged by its main value, at a time in ms and extra ticks.
    struct At {
        double ms;
        int64_t ticks;
        double tag;
    };
    struct Case {
        const char* name;
        std::vector<At> values;
        std::vector<double> kept;
    };
    // Both limits are the first millisecond of a year and both are inclusive: the start of 2100 is
    // still valid through its last tick, and one millisecond later is not.
    const double from = yearStart(1990);
    const double to = yearStart(2100);
    // Times count from the start of 2000 and are cut toward zero. So -1 ms plus 5000 ticks is -0.5
    // and falls into millisecond 0, together with 0 ms plus 3000 ticks. Millisecond 0 thus spans
    // almost two milliseconds, while before 2000 a fraction moves a time up: one tick short of
    // 1990 already counts as 1990. Of two values in one millisecond the first in the list stays,
    // even if its ticks are later.
    const std::vector<Case> cases = {
        {"in order", {{base, 0, 1}, {base + 1, 0, 2}, {base + 2, 0, 3}}, {1, 2, 3}},
        {"the first valid millisecond", {{from, 0, 1}, {base, 0, 2}}, {1, 2}},
        {"just before it", {{from - 1, 0, 1}, {base, 0, 2}}, {2}},
        // Before 2000 the ticks of a fraction count toward zero, into the next millisecond.
        {"a fraction before it", {{from - 1, 9999, 1}, {base, 0, 2}}, {1, 2}},
        {"the last valid millisecond", {{base, 0, 1}, {to, 9999, 2}}, {1, 2}},
        {"just after it", {{base, 0, 1}, {to + 1, 0, 2}}, {1}},
        {"one millisecond in order", {{base, 3, 1}, {base, 9000, 2}, {base + 1, 0, 3}}, {1, 3}},
        {"one millisecond against tick order", {{base, 9000, 1}, {base, 3, 2}}, {1}},
        {"descending", {{base + 2, 0, 1}, {base + 1, 0, 2}, {base, 0, 3}}, {3, 2, 1}},
        // Whole milliseconds are cut toward zero: half a millisecond either side of 2000 is one.
        {"around the program epoch", {{-1, 5000, 1}, {0, 3000, 2}, {1, 0, 3}}, {1, 3}},
        {"the widest millisecond, at the epoch", {{-1, 1, 1}, {0, 9999, 2}}, {1}},
        {"two milliseconds across the epoch", {{-1, 0, 1}, {1, 0, 2}}, {1, 2}},
        {"a tick apart across a millisecond", {{base, 9999, 1}, {base + 1, 0, 2}}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MeasValue> values;
        for (const At& at : c.values) {
            values.push_back(MakeValue(at.ms, at.tag));
            values.back().time += uint64_t(at.ticks);
        }
        // The value by value test passes exactly the lists that normalising leaves as they are.
        StatValueOrder order;
        bool passed = true;
        std::vector<double> tags;
        for (const MeasValue& v : values) {
            // Next stands before passed so that it runs for every value, even after one has
            // failed: it compares with the times it was given before. The tags are collected here
            // as well, because NormaliseStatValues changes the list in place.
            passed = order.Next(v.time) && passed;
            tags.push_back(v.value1);
        }
        ASSERT_TRUE(NormaliseStatValues(values));
        std::vector<double> kept;
        for (const MeasValue& v : values)
            kept.push_back(v.value1);
        EXPECT_EQ(kept, c.kept);
        // Ties the two checks together in both directions: the quick test must pass when nothing
        // would be dropped or moved, and must fail when normalising would change the list. If it
        // passed too often, unsorted or repeated values would count as being in order.
        EXPECT_EQ(passed, c.kept == tags);
    }
}
