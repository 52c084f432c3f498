// Dynamic records on real files: the columns a save writes, the cache and batch reads, the
// SQLite operations on the rows and the mended faults, looked at with the sqlite3 tool.
#include "DynRecordTestSupport.h"
#include "core/CompressedBlock.h"
#include "core/k220/DensityHistogram.h"
#include "model/tree/WindowBandwidth.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <memory>
#include <random>

namespace {

using dbtest::DynRecordFileTest;
using dbtest::TestDataCell;

// The generator is seeded, and the output of mt19937 is fixed by the C++ standard, so the same
// size and seed give the same bytes on each call. A test can save one result and call again with
// the same arguments for the expected data. Bytes like these hardly compress, which lets the cache
// tests choose the stored size through n.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    // Each byte is the low 8 bits of one 32-bit draw.
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

// Route format 1 puts the records of all cells in the shared table Tbl_Cell_Dyns, so queries here
// name that table directly. Tests that need one table per cell switch to format 0 themselves and
// add further cells.
class SqliteDynRecords : public DynRecordFileTest {
protected:
    // The base set-up has to run first, since the format and the cell are both applied to the
    // database it prepares. The format comes before the cell, so cell 5 is added under the shared
    // layout.
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Cell = AddCell(5);
    }
    // Counts the SELECT texts traced since the last StartTrace, which begins with an empty list.
    // Zero after a read therefore means the cache answered it.
    int Selects() const { return int(m_Db.StatementsStartingWith(QStringLiteral("SELECT")).size()); }
    // An id of -1 asks for a new record, and the save writes the row's id back through the
    // reference. The header's DataLength is set to the byte count. A failed save is reported by
    // EXPECT_TRUE but does not stop the test, so the caller then goes on with whatever id was
    // left.
    int SaveRaw(TestDataCell* cell, double ms, const std::vector<uint8_t>& bytes) {
        int id = -1;
        DynRecordHeader h = Header(ms, int32_t(bytes.size()));
        EXPECT_TRUE(m_Db.SaveDynRecord(cell, id, h, bytes.data(), bytes.size(), 0));
        return id;
    }
    // A new cell whose record table is there: the shared one, or its own as the format asks.
    TestDataCell* AddCellWithTable(int id) {
        TestDataCell* cell = AddCell(id);
        uint64_t count = 0;
        EXPECT_TRUE(m_Db.CountDynRecords(cell, count)); // makes an own table
        return cell;
    }
    // "id:severity" of the cell's records in the file, by id.
    QString StoredSeverities(TestDataCell* cell, bool shared) {
        // The inner query sorts the rows before group_concat joins them, which gives a text such
        // as "1:0,2:7" that can be compared whole. In the shared table the rows are narrowed to
        // the cell; in a cell's own table each row belongs to it, so the condition is just 1.
        return Tool(
            QStringLiteral("SELECT group_concat(Id || ':' || MaxSeverityId) FROM (SELECT Id, "
                           "MaxSeverityId FROM %1 WHERE %2 ORDER BY Id);")
                .arg(m_Db.GetDynTableName(cell),
                     shared ? QStringLiteral("CellId = %1").arg(cell->GetId()) : QStringLiteral("1")));
    }
    TestDataCell* m_Cell = nullptr;
};

TEST_F(SqliteDynRecords, SpectrumSaveWritesItsColumnsAndReadsBackAfterReopen) {
    const DynSample items[2] = {{3.0f, 1}, {4.0f, 0}};
    // FILETIME ticks are 100 ns long, so the extra 4321 put the time 0.4321 ms past the
    // millisecond. The file keeps whole milliseconds, which the time columns and the modulo check
    // below confirm.
    DynRecordHeader h = Header(1000000.0, 2, 4321); // sub-millisecond ticks
    h.FFTWindow = 2;
    h.Zoom = 2.5f;
    // Setting only index 1 must come out as 2 in the XML, that is, bit 1 of one combined number.
    h.Flags[1] = 1;
    h.Speed = 25.0;
    h.Unstored[0] = 77; // memory only: the file gives 0
    int id = -1;
    ASSERT_TRUE(m_Db.SaveSpectrumRecordKind0(m_Cell, id, h, items));
    EXPECT_GT(id, 0);
    // The reduction value is the sum of squares divided by the noise bandwidth of the window: type
    // 2 has 1.5, so 25 / 1.5 is about 16.67. This kind takes no square root, unlike kind 1 further
    // down.
    EXPECT_FLOAT_EQ(float(h.RedVal), (9.0f + 16.0f) / 1.5f);
    EXPECT_EQ(h.Max1, 4.0f);
    // The comparisons inside the SELECT yield 1 when they hold. Expected are cell 5, type 0, 2
    // items (not bytes), a Size equal to the blob's length, no pack flag, 1000000 ms without a
    // fraction, and the speed.
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT CellId, Type, DataLength, Size = length(Data), Flags, "
                  "CAST(Time AS INTEGER), Time = CAST(Time AS INTEGER), Speed_Hz FROM Tbl_Cell_Dyns;")),
              QStringLiteral("5|0|2|1|0|1000000|1|25.0"));
    const QString xml = Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Cell_Dyns;"));
    EXPECT_TRUE(xml.contains(QStringLiteral("zoom"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<flags>2</flags>"))) << xml.toStdString();

    // A second database object on the same file starts with a cache of its own, so what it reads
    // has to come from the file and not from the memory of m_Db.
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    DynRecordHeader read;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(db->ReadSpectrumRecord(&other, id, read, bytes));
    ASSERT_EQ(bytes.size(), sizeof items);
    EXPECT_EQ(std::memcmp(bytes.data(), items, sizeof items), 0);
    // The cached header of the saving object equals the header the file gives.
    DynRecordHeader cached;
    std::vector<uint8_t> cachedBytes;
    int flags = -1;
    // Tracing starts after the save, so a SELECT here could only come from the read.
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, id, cached, cachedBytes, flags));
    EXPECT_EQ(Selects(), 0);
    // Comparing whole headers byte by byte demands that the cached copy has already lost what the
    // file cannot hold: the 4321 extra ticks and the 77 in Unstored. Otherwise a record would look
    // different depending on whether it came from the cache or from disk.
    EXPECT_EQ(std::memcmp(&cached, &read, sizeof read), 0);
    EXPECT_EQ(read.Time % kFileTimeTicksPerMs, 0u);
    EXPECT_EQ(read.Zoom, 2.5f);
    EXPECT_EQ(read.Flags[1], 1);
}

// Float columns hold the 32 bits of the float in the low half of a double, not the float's numeric
// value. The inputs are those where a numeric conversion or comparison would mislead: negative
// zero equals zero, NaN equals nothing, and SQLite turns a NaN double into NULL.
TEST_F(SqliteDynRecords, PackedFloatColumnsKeepTheirBits) {
    const float values[] = {1.5f, -0.0f, std::numeric_limits<float>::quiet_NaN(), FLT_MAX};
    for (float v : values) {
        DynRecordHeader h = Header(5000.0, 0);
        h.Min1 = h.Min2 = h.Max1 = h.Max2 = h.DC_A = h.DC_B = v;
        int id = -1;
        ASSERT_TRUE(m_Db.SaveDynRecord(m_Cell, id, h, nullptr, 0, 0));
        // With the "!" flag SQLite's printf may print more than 16 significant digits, and 17 are
        // enough to get the exact double back from text. The sqlite3 tool separates columns with
        // "|", hence the split into three.
        const QStringList cols =
            Tool(QStringLiteral("SELECT typeof(Min1), printf('%!.17g', Min1), "
                                "printf('%!.17g', DC_B) FROM Tbl_Cell_Dyns WHERE Id = %1;")
                     .arg(id))
                .split(QLatin1Char('|'));
        ASSERT_EQ(cols.size(), 3);
        EXPECT_EQ(cols[0], QStringLiteral("real"));
        for (int c = 1; c < 3; ++c) {
            // Text becomes a double, the double its 64 bits, and the cast keeps the low 32. For
            // 1.5f these must be 0x3FC00000, and for -0.0f 0x80000000. Copying with memcpy avoids
            // any conversion of the value on the way.
            const double d = cols[c].toDouble();
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            uint32_t fbits;
            std::memcpy(&fbits, &v, 4);
            EXPECT_EQ(uint32_t(bits), fbits) << cols[c].toStdString();
        }
        auto db = Reopen();
        TestDataCell other(db.get(), 5);
        DynRecordHeader read;
        std::vector<uint8_t> data;
        int flags = 0;
        ASSERT_TRUE(db->ReadDynRecordData(&other, id, read, data, flags));
        // memcmp instead of ==, since NaN would fail an equality check even with the right bits,
        // and -0.0f would pass against 0.0f with the wrong ones.
        EXPECT_EQ(std::memcmp(&read.Min1, &v, 4), 0);
        EXPECT_EQ(std::memcmp(&read.DC_B, &v, 4), 0);
    }
}

// Whether a row is packed is decided by the switch at save time and recorded in bit 0 of its
// Flags. The read further down runs after the scope has ended, so it has to go by the row's flag
// and not by the switch.
TEST_F(SqliteDynRecords, PackingSwitchPacksTheItemsAndRestoresItself) {
    std::vector<DynSample> items;
    // A smooth sine with an alternating flag gives the codec 200 items, and both parts of each
    // item can be checked after unpacking.
    for (int i = 0; i < 200; ++i)
        items.push_back({float(std::sin(i * 0.1)), uint8_t(i & 1)});
    DynRecordHeader h = Header(1000.0, int32_t(items.size()));
    int id = -1;
    {
        // The scope object turns packing on for this block and puts the former state back when it
        // is destroyed, which the check after the block confirms.
        DynRecordPackingScope packing(true);
        EXPECT_TRUE(IsDynRecordPackingOn());
        ASSERT_TRUE(m_Db.SaveTimeRecord(m_Cell, id, h, items.data()));
        int plainId = -1;
        DynRecordHeader oh = Header(2000.0, 1);
        const OrderLineSample line{1.f, 0.f, 0.f, 0.f, 1.0f, 0};
        ASSERT_TRUE(m_Db.SaveOrderRecord(m_Cell, plainId, oh, &line)); // orders never pack
        EXPECT_EQ(Tool(QStringLiteral("SELECT Flags FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(plainId)),
                  QStringLiteral("0"));
    }
    EXPECT_FALSE(IsDynRecordPackingOn());
    EXPECT_EQ(Tool(QStringLiteral("SELECT Flags & 1 FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id)),
              QStringLiteral("1"));
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    DynRecordHeader read;
    std::vector<DynSample> samples;
    ASSERT_TRUE(db->ReadTimeRecord(&other, id, read, samples));
    // Packing quantises: the read gives what the codec gives for the items.
    int32_t packFlags = 0;
    // The codec is run directly on the same items, and its result serves as the expectation.
    // Comparing with the original values would fail by the rounding that packing applies; the
    // flags are not rounded, so they are compared with the originals.
    std::vector<uint8_t> packed;
    ASSERT_EQ(PackTimeSamples(items.data(), items.size(), packFlags, packed), Zds0Result::Ok);
    std::vector<DynSample> expected;
    ASSERT_EQ(UnpackTimeSamples(packed.data(), packed.size(), packFlags, expected), Zds0Result::Ok);
    ASSERT_EQ(samples.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(testsupport::Unpacked(samples[i].value), testsupport::Unpacked(expected[i].value));
        EXPECT_EQ(samples[i].flag, items[i].flag);
    }
}

// Each block saves one record type and checks the values that the save derives from the items and
// writes into the caller's header. The argument "id = -1" resets the id and passes the variable
// itself, so each call makes a new record; with the id left by the previous save it would update
// that row instead.
TEST_F(SqliteDynRecords, TypedSavesSetTheirReductionValues) {
    int id = -1;
    {
        const PhaseSample items[2] = {{3.f, 10.f, 0}, {4.f, 20.f, 0}};
        DynRecordHeader h = Header(1.0, 2);
        h.FFTWindow = 2;
        ASSERT_TRUE(m_Db.SaveSpectrumRecordKind1(m_Cell, id = -1, h, items));
        // Here the root is taken: sqrt(25 / 1.5) is about 4.08, where kind 0 would keep 16.67.
        EXPECT_FLOAT_EQ(float(h.RedVal), std::sqrt(25.f / 1.5f));
        EXPECT_EQ(h.DataKind, 1);
    }
    {
        // The reduction value of an order record is the amplitude of the line whose fifth field is
        // 1.0. Lines at 0.5 and 2.0 offer none, so the result is 0.
        const OrderLineSample lines[2] = {{2.f, 0, 0, 0, 0.5f, 0}, {3.f, 0, 0, 0, 2.0f, 0}};
        DynRecordHeader h = Header(2.0, 2);
        ASSERT_TRUE(m_Db.SaveOrderRecord(m_Cell, id = -1, h, lines));
        EXPECT_EQ(testsupport::Unpacked(h.RedVal), 0.0);
        // With two lines at 1.0 the first one wins, so the value is 2 and not 7. Max1 still looks
        // at all lines and gives 7. The header is reused, so the earlier 0 must be replaced.
        const OrderLineSample withOne[2] = {{2.f, 0, 0, 0, 1.0f, 0}, {7.f, 0, 0, 0, 1.0f, 0}};
        ASSERT_TRUE(m_Db.SaveOrderRecord(m_Cell, id = -1, h, withOne));
        EXPECT_EQ(testsupport::Unpacked(h.RedVal), 2.0);
        EXPECT_EQ(h.Max1, 7.f);
    }
    {
        // The squares are all 1, so the reduction value is 1, while the minimum and maximum keep
        // their signs.
        const DynSample samples[4] = {{1.f, 0}, {-1.f, 0}, {1.f, 0}, {-1.f, 0}};
        DynRecordHeader h = Header(3.0, 4);
        ASSERT_TRUE(m_Db.SaveTimeRecord(m_Cell, id = -1, h, samples));
        EXPECT_FLOAT_EQ(float(h.RedVal), 1.f);
        EXPECT_EQ(h.Min1, -1.f);
        EXPECT_EQ(h.Max1, 1.f);
    }
    {
        const OrbitSample points[2] = {{1.f, 2.f, 0}, {-3.f, 0.5f, 0}};
        DynRecordHeader h = Header(4.0, 2);
        ASSERT_TRUE(m_Db.SaveOrbitRecord(m_Cell, id = -1, h, points));
        // Orbit points add the squares of both coordinates, with no division and no root: 1 + 4 +
        // 9 + 0.25 = 14.25. Min1 comes from the first coordinate and Max2 from the second.
        EXPECT_DOUBLE_EQ(h.RedVal, 1 + 4 + 9 + 0.25);
        EXPECT_EQ(h.Min1, -3.f);
        EXPECT_EQ(h.Max2, 2.f);
    }
    {
        OctaveSummary summary{12.5, 3.0, 7};
        // A band takes 17 bytes and begins with a double. The second one starts at offset 17,
        // which is not aligned for a double, so the values are copied in with memcpy and not
        // written through a pointer.
        std::vector<uint8_t> bands(2 * 17, 0);
        const double b0 = 1.25, b1 = 6.5;
        std::memcpy(bands.data(), &b0, 8);
        std::memcpy(bands.data() + 17, &b1, 8);
        DynRecordHeader h = Header(5.0, 2);
        ASSERT_TRUE(m_Db.SaveOctaveRecord(m_Cell, id = -1, h, summary, bands.data()));
        // The reduction value is the first field of the summary, while Max1 is the larger of the
        // two band values, 1.25 and 6.5.
        EXPECT_EQ(testsupport::Unpacked(h.RedVal), 12.5);
        EXPECT_EQ(h.Max1, 6.5f);
        auto db = Reopen();
        TestDataCell other(db.get(), 5);
        OctaveSummary read{};
        std::vector<uint8_t> readBands;
        DynRecordHeader rh;
        ASSERT_TRUE(db->ReadOctaveRecord(&other, id, rh, read, readBands));
        EXPECT_EQ(read.A, 12.5);
        EXPECT_EQ(read.C, 7);
        EXPECT_EQ(readBands, bands);
        // The reduction value has no column in these queries; it travels in the XML parameters, so
        // the text has to contain its element.
        EXPECT_EQ(
            Tool(
                QStringLiteral("SELECT XmlParams LIKE '%redval%' FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id)),
            QStringLiteral("1"));
    }
    {
        DelvanResults res{};
        ResetDelvanValues(res);
        // The save reads the cell's limits and the header's speed to turn these results into
        // percentages, so limitLevel, limitLevelAcc and Speed must be set before it is called.
        SetDelvanValues(res, 2.0, 1.0, 0.5, 0.5, 0.3, 0.2, 0.4, 0.1);
        m_Cell->limitLevel = 2.0;
        m_Cell->limitLevelAcc = 3.0;
        DynRecordHeader h = Header(6.0, 0);
        h.Speed = 25.0;
        ASSERT_TRUE(m_Db.SaveDelvanRecord(m_Cell, id = -1, h, res));
        // The largest of six percentages is kept. The bearing share is measured against
        // limitLevelAcc (3.0), the other five against limitLevel (2.0) and the speed. Calling the
        // same functions with the same inputs makes an exact comparison possible.
        const double expected =
            std::max({GetDelvanBearingPercent(res, 3.0), GetDelvanMachinePercent(res, 2.0, 25.0),
                      GetDelvanLoosenessPercent(res, 2.0, 25.0), GetDelvanMisalignmentPercent(res, 2.0, 25.0),
                      GetDelvanOtherPercent(res, 2.0, 25.0), GetDelvanUnbalancePercent(res, 2.0, 25.0)});
        EXPECT_EQ(testsupport::Unpacked(h.RedVal), expected);
    }
    {
        k220::DensityHistogram d;
        d.zeroCount = 4;
        d.positiveBands = {{-1, 10}, {3, 5}};
        d.negativeBands = {{0, 7}};
        DynRecordHeader h = Header(7.0, 0);
        ASSERT_TRUE(m_Db.SaveDensityRecord(m_Cell, id = -1, h, d));
        // All counts are added up: 4 zeros, 10 and 5 in the positive bands, 7 in the negative one,
        // together 26. The first number of a band is its index, which may be negative, and does
        // not enter the sum.
        EXPECT_EQ(testsupport::Unpacked(h.RedVal), 26.0);
        auto db = Reopen();
        TestDataCell other(db.get(), 5);
        k220::DensityHistogram read;
        DynRecordHeader rh;
        ASSERT_TRUE(db->ReadDensityRecord(&other, id, rh, read));
        EXPECT_EQ(read.zeroCount, 4u);
        EXPECT_EQ(read.positiveBands, d.positiveBands);
        EXPECT_EQ(read.negativeBands, d.negativeBands);
    }
}

// Type 2 is the 1.5 that the spectrum saves divide by. Types without an entry, including negative
// ones and ones past the table such as -7 and 99, fall back to 1.0, which leaves a sum unchanged.
// The float forms must equal the rounded double so that all callers agree.
TEST(WindowNoiseBandwidth, OneTableInBothPrecisions) {
    const struct {
        int32_t type;
        double value;
    } cases[] = {{2, 1.5}, {5, 3.7693699432470793}, {0, 1.0}, {1, 1.0}, {3, 1.0}, {-7, 1.0}, {99, 1.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetWindowNoiseBandwidth(c.type), c.value) << c.type;
        EXPECT_EQ(GetWindowNoiseBandwidthF(c.type), float(c.value)) << c.type;
        EXPECT_EQ(GetWindowEnergyFactor(c.type), float(c.value)) << c.type;
    }
}

TEST_F(SqliteDynRecords, SkipExistingSwitchAndCellTimes) {
    SYSTEMTIME before{};
    // The index is loaded while the table is still empty, so the saves that follow keep it up to
    // date.
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    SaveRaw(m_Cell, 100000.0, {1, 2, 3});
    m_Db.SetSkipExistingRecords(true);
    int id = -1;
    // This time lies 5 ms after the stored record and still counts as the same reading. The save
    // is skipped but reports success; a caller notices only by the id, which stays -1.
    DynRecordHeader h = Header(100005.0, 1);
    const uint8_t byte = 9;
    ASSERT_TRUE(m_Db.SaveDynRecord(m_Cell, id, h, &byte, 1, 0));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns;")), QStringLiteral("1"));
    // The table was empty before the first save, so that row has id 1. A positive id means an
    // update, and the row's time moves from 100000 to 100005.
    id = 1; // an update is stored whatever the switch
    ASSERT_TRUE(m_Db.SaveDynRecord(m_Cell, id, h, &byte, 1, 0));
    EXPECT_EQ(Tool(QStringLiteral("SELECT CAST(Time AS INTEGER) FROM Tbl_Cell_Dyns;")),
              QStringLiteral("100005"));
    m_Db.SetSkipExistingRecords(false);

    const QString lastMeasured = Tool(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = 5;"));
    EXPECT_EQ(lastMeasured.toDouble(), 100005.0);
    // The clock is read before and after the save, so Modified has to fall between the two
    // readings. The lower bound is rounded down so that a stored whole millisecond is not judged
    // too early.
    GetLocalSystemTime(before);
    const double t0 = SystemTimeToMs(before);
    SaveRaw(m_Cell, 5000.0, {4}); // older than the cell's last measurement
    SYSTEMTIME after{};
    GetLocalSystemTime(after);
    // A late arrival with an older time must not move LastMeasured back, though it does count as a
    // modification of the cell.
    EXPECT_EQ(Tool(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = 5;")), lastMeasured);
    const double modified = Tool(QStringLiteral("SELECT Modified FROM Tbl_Cell WHERE ID = 5;")).toDouble();
    EXPECT_GE(modified, std::floor(t0));
    EXPECT_LE(modified, SystemTimeToMs(after));
    EXPECT_TRUE(m_Cell->HasData());
    EXPECT_EQ(m_Cell->insertCalls, 1); // has-data changed once
}

TEST_F(SqliteDynRecords, ReadAfterSaveRunsNoSelectAndTheIndexFollowsOnlyWhenLoaded) {
    TestDataCell* unloaded = AddCell(6);
    ASSERT_TRUE(m_Cell->LoadDataIndex(nullptr, 0, 0));
    const int id = SaveRaw(m_Cell, 1000.0, {1, 2, 3, 4});
    const int other = SaveRaw(unloaded, 1000.0, {5});
    // A save adds the record to an index that is loaded. For a cell whose index is not loaded it
    // adds nothing, since an index holding just the new record could be taken for the full list.
    EXPECT_EQ(m_Cell->GetRecordIndex().count(id), 1u);
    EXPECT_FALSE(unloaded->IsDataIndexLoaded());
    EXPECT_TRUE(unloaded->GetRecordIndex().empty());
    m_Db.StartTrace();
    DynRecordHeader h;
    std::vector<uint8_t> data;
    int flags = 0;
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, id, h, data, flags));
    ASSERT_TRUE(m_Db.ReadDynRecordData(unloaded, other, h, data, flags));
    EXPECT_EQ(Selects(), 0);
    // The same vector received four bytes from the first read, so this also shows that a read
    // replaces the content and does not append to it.
    EXPECT_EQ(data, std::vector<uint8_t>{5});
}

TEST_F(SqliteDynRecords, CacheKeepsSmallRecordsOnlyAndEvictsTheOlderHalf) {
    // 1.5 MiB of random bytes compress to more than 1 MiB: never cached.
    const int big = SaveRaw(m_Cell, 1.0, RandomBytes(1536 * 1024, 1));
    EXPECT_EQ(m_Db.GetDynCacheBytes(), 0u);
    m_Db.StartTrace();
    DynRecordHeader h;
    std::vector<uint8_t> data;
    int flags = 0;
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, big, h, data, flags));
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, big, h, data, flags));
    EXPECT_EQ(data, RandomBytes(1536 * 1024, 1));
    // The second read needs its own SELECT, so reading a record of this size does not put it in
    // the cache either.
    EXPECT_EQ(Selects(), 2); // the row, twice

    // Records of about 1,000,000 stored bytes until the cache passes 50 MiB.
    m_Db.StopTrace();
    // Each record has 999,900 random bytes, and 50 MiB are 52,428,800 bytes. The limit is passed
    // at about the 53rd record, so 55 of them force at least one eviction, with the oldest records
    // going first.
    std::vector<int> ids;
    for (int i = 0; i < 55; ++i)
        ids.push_back(SaveRaw(m_Cell, 10.0 + i, RandomBytes(1000000 - 100, uint32_t(100 + i))));
    EXPECT_LE(m_Db.GetDynCacheBytes(), I_Db::kDynCacheMaxBytes);
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, ids.back(), h, data, flags));
    EXPECT_EQ(Selects(), 0);
    // The first record was evicted and costs one SELECT. Its bytes are made again from seed 100,
    // the one used for i = 0. The size limit must hold after this read as well.
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, ids.front(), h, data, flags));
    EXPECT_EQ(Selects(), 1);
    EXPECT_EQ(data, RandomBytes(1000000 - 100, 100));
    EXPECT_LE(m_Db.GetDynCacheBytes(), I_Db::kDynCacheMaxBytes);
}

// The cache counts stored bytes, so it must also hold buffers of that size. If an entry kept the
// large buffer it was compressed into, the count would stay small while the process grew by 256
// KiB a record.
TEST_F(SqliteDynRecords, CacheOfSavedRecordsHoldsWhatItCounts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's heap keeps no mallinfo2 counts";
#endif
    // 200 readings of 256 KiB that compress to little: all cached, as the cache counts them.
    const std::vector<uint8_t> reading(256 * 1024, 7);
    // One save goes ahead of the measurement, so that memory allocated once, on first use, is
    // already part of the baseline.
    SaveRaw(m_Cell, 1.0, reading);
    // Blocks above the mmap threshold are counted apart.
    const auto heapInUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const size_t heapBefore = heapInUse();
    const uint64_t cachedBefore = m_Db.GetDynCacheBytes();
    for (int i = 0; i < 200; ++i)
        SaveRaw(m_Cell, 2.0 + i, reading);
    const uint64_t cached = m_Db.GetDynCacheBytes() - cachedBefore;
    ASSERT_GT(cached, 0u);
    // Less than 1 MiB for 200 records means under about 5,243 bytes each, far below the 262,144
    // raw ones. This gap is what makes the heap comparison below conclusive.
    ASSERT_LT(cached, 1024u * 1024u);
    // The heap grows by the cached bytes and some, not by 200 buffers of the raw size (50 MiB).
    const size_t grown = heapInUse() - heapBefore;
    // The extra 4 MiB leave room for map nodes, headers and the allocator's own overhead.
    // Full-size buffers would add 50 MiB and clearly miss the bound.
    EXPECT_LT(grown, cached + 4u * 1024u * 1024u) << "cached " << cached;
}

// The keys of the map are the request: batch[id] makes an empty entry, and the read fills it. One
// call takes at most 100 ids, and a larger request is refused before any statement runs.
TEST_F(SqliteDynRecords, BatchReads) {
    std::vector<int> ids;
    for (int i = 0; i < 101; ++i)
        ids.push_back(SaveRaw(m_Cell, 1000.0 + i, {uint8_t(i), 1, 2}));
    std::map<int, DynRecordInfo> batch;
    for (int id : ids)
        batch[id];
    m_Db.StartTrace();
    EXPECT_FALSE(m_Db.ReadDynDataBatch(m_Cell, batch));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    batch.erase(ids.back());
    ASSERT_TRUE(m_Db.ReadDynDataBatch(m_Cell, batch)); // all cached since their save
    EXPECT_TRUE(m_Db.statements.isEmpty());
    // ReadDynDataBatch hands out the uncompressed bytes, so the length is the 3 that were saved.
    // ReadDynDataByIds, tested below, delivers the stored block instead.
    EXPECT_EQ(batch[ids[7]].DataLength, 3u);
    EXPECT_EQ(batch[ids[7]].Data[0], 7);

    // Uncached: one back-end call of one statement, headers from the file.
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    std::map<int, DynRecordInfo> fresh;
    for (int i = 0; i < 100; ++i)
        fresh[ids[size_t(i)]];
    db->StartTrace();
    ASSERT_TRUE(db->ReadDynDataBatch(&other, fresh));
    EXPECT_EQ(db->statements.size(), 1);
    EXPECT_EQ(fresh[ids[9]].Data[0], 9);
    EXPECT_EQ(fresh[ids[9]].Header.Time, MsToFileTime(1009.0));
    // The batch has put its records into the cache of this object, so a single read afterwards
    // runs no statement and gives the same header time.
    db->StartTrace();
    DynRecordHeader h;
    std::vector<uint8_t> data;
    int flags = 0;
    ASSERT_TRUE(db->ReadDynRecordData(&other, ids[9], h, data, flags));
    EXPECT_TRUE(db->statements.isEmpty());
    EXPECT_EQ(h.Time, MsToFileTime(1009.0));
}

// A read of more ids than one statement takes goes in statements of one kept text; the records
// after a missing one stay unread.
TEST_F(SqliteDynRecords, ALongIdListIsReadInStatementsOfOneText) {
    std::vector<int> ids;
    // One transaction around the 250 saves means one commit to disk instead of 250.
    ASSERT_TRUE(m_Db.BeginTransaction());
    for (int i = 0; i < 250; ++i)
        ids.push_back(SaveRaw(m_Cell, 1000.0 + i, {uint8_t(i), uint8_t(i >> 8), 7}));
    ASSERT_TRUE(m_Db.CommitTransaction());
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    std::map<int, DynRecordInfo> batch;
    for (int id : ids)
        batch[id];
    db->StartTrace();
    ASSERT_TRUE(db->ReadDynDataByIds(&other, batch));
    // Three statements serve 250 ids. Since their texts are equal, the last one has as many
    // placeholders as the others although fewer ids are left for it; a shorter list would be a new
    // text to prepare.
    ASSERT_EQ(db->statements.size(), 3);
    EXPECT_EQ(db->statements.filter(db->statements.front(), Qt::CaseSensitive).size(), 3);
    // Each as the stored block of the record alone.
    for (int i = 0; i < 250; ++i) {
        const DynRecordInfo& info = batch[ids[size_t(i)]];
        DynRecordHeader h;
        uint8_t* raw = nullptr;
        uint64_t length = 0;
        int flags = 0;
        ASSERT_TRUE(db->ReadDynRecord(&other, ids[size_t(i)], h, raw, length, flags));
        // ReadDynRecord allocates the buffer with new[] and leaves it to the caller. Taking
        // ownership at once frees it even when an ASSERT below leaves the test early.
        const std::unique_ptr<uint8_t[]> stored(raw);
        ASSERT_EQ(info.DataLength, length) << i;
        ASSERT_GT(length, 0u);
        EXPECT_EQ(std::memcmp(info.Data.get(), stored.get(), size_t(length)), 0) << i;
        EXPECT_EQ(info.PackFlags, flags);
        EXPECT_EQ(info.Header.Time, MsToFileTime(1000.0 + i));
    }

    // Another program removed a record: it and the ones after it are unread.
    ASSERT_EQ(
        Tool(QStringLiteral("DELETE FROM Tbl_Cell_Dyns WHERE ID = %1; SELECT changes();").arg(ids[120])),
        QStringLiteral("1"));
    std::map<int, DynRecordInfo> gap;
    // The map is walked in id order. Records 3 and 4 come before the gap and are filled; 150 and
    // 151 still exist in the file but stay empty, because reading ends at the missing 120. A
    // caller that gets false must look at each entry's Data.
    for (int i : {3, 4, 120, 150, 151})
        gap[ids[size_t(i)]];
    EXPECT_FALSE(db->ReadDynDataByIds(&other, gap));
    EXPECT_EQ(gap[ids[4]].DataLength, batch[ids[4]].DataLength);
    for (int i : {120, 150, 151}) {
        EXPECT_FALSE(gap[ids[size_t(i)]].Data) << i;
        EXPECT_EQ(gap[ids[size_t(i)]].DataLength, 0u) << i;
    }
}

TEST_F(SqliteDynRecords, SeveritiesOfUncachedRecordsChangeOnlyTheFileAndGoInChunks) {
    const int cached = SaveRaw(m_Cell, 1.0, {1});
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    // The severity is written through the second object, which has not read the record. The file
    // changes, but m_Db has its own cached copy from the save and goes on giving 0.
    ASSERT_TRUE(db->UpdateDynSeverities(&other, {{cached, 3}}));
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell_Dyns;")), QStringLiteral("3"));
    DynRecordHeader h;
    std::vector<uint8_t> data;
    int flags = 0;
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, cached, h, data, flags));
    EXPECT_EQ(testsupport::Unpacked(h.MaxSeverityId), 0); // the other object's cache keeps its copy
    // Updating through the object that holds the record changes both the row and the cached
    // header, so the next read gives 4.
    ASSERT_TRUE(m_Db.UpdateDynSeverities(m_Cell, {{cached, 4}}));
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, cached, h, data, flags));
    EXPECT_EQ(testsupport::Unpacked(h.MaxSeverityId), 4);

    // Nearly all of these ids have no row. An UPDATE that matches nothing still succeeds in
    // SQLite, so only the split matters here: 2500 pairs go out as 1000, 1000 and 500.
    std::vector<DynSeverityPair> pairs;
    for (int i = 0; i < 2500; ++i)
        pairs.push_back({i + 1, 2});
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.WriteDynSeverities(m_Cell, pairs));
    const QStringList updates = m_Db.StatementsStartingWith(QStringLiteral("UPDATE"));
    ASSERT_EQ(updates.size(), 3);
    EXPECT_EQ(updates[0].count(QStringLiteral("WHEN ")), 1000);
    EXPECT_EQ(updates[1].count(QStringLiteral("WHEN ")), 1000);
    EXPECT_EQ(updates[2].count(QStringLiteral("WHEN ")), 500);
}

TEST_F(SqliteDynRecords, OneSeverityChangesOnlyItsRecordOfItsCell) {
    // Shared record table, then one table a cell.
    for (const int format : {1, 0}) {
        // The cell ids contain the format (11 and 21, then 10 and 20), so the second round does
        // not meet cells from the first.
        m_Db.SetRouteFormat(format);
        TestDataCell* cell = AddCellWithTable(10 + format);
        TestDataCell* second = AddCellWithTable(20 + format);
        const int first = SaveRaw(cell, 1.0, {1});
        const int next = SaveRaw(cell, 2.0, {2});
        const int other = SaveRaw(second, 1.0, {3});
        ASSERT_TRUE(m_Db.WriteDynSeverities(cell, {{next, 7}})) << format;
        // A negative severity is a value like any other and has to be stored as it is.
        ASSERT_TRUE(m_Db.WriteDynSeverities(second, {{other, -1}})) << format;
        // In the shared table an id is unique across cells, so a write for the wrong cell must
        // match no row and yet succeed. With one table per cell the numbering starts anew in each,
        // and the same id may rightly belong to both cells.
        if (format == 1) { // not a record of that cell
            ASSERT_TRUE(m_Db.WriteDynSeverities(second, {{next, 9}}));
        }
        EXPECT_EQ(StoredSeverities(cell, format == 1), QStringLiteral("%1:0,%2:7").arg(first).arg(next))
            << format;
        EXPECT_EQ(StoredSeverities(second, format == 1), QStringLiteral("%1:-1").arg(other)) << format;
    }
}

TEST_F(SqliteDynRecords, SeveritiesOfAsManyRecordsReuseOneStatementText) {
    // A route evaluates cell after cell with as many new records: the text must not carry the
    // ids or severities, or each cell's update is prepared anew. Shared table, then own tables.
    for (const int format : {1, 0}) {
        m_Db.SetRouteFormat(format);
        TestDataCell* cell = AddCellWithTable(30 + format);
        TestDataCell* second = AddCellWithTable(40 + format);
        std::vector<int> a, b;
        for (int i = 0; i < 3; ++i) {
            a.push_back(SaveRaw(cell, 1.0 + i, {uint8_t(i)}));
            b.push_back(SaveRaw(second, 1.0 + i, {uint8_t(i)}));
        }
        m_Db.StartTrace();
        // The severities differ between the calls and include a negative one, whose minus sign
        // would show up in the text if values were written into it.
        ASSERT_TRUE(m_Db.WriteDynSeverities(cell, {{a[0], 4}, {a[1], -1}, {a[2], 6}})) << format;
        // Shared: the other cell, then the first cell's ids on it, which are not its rows;
        // own tables: the same cell again.
        const bool shared = format == 1;
        const std::vector<int>& ids = shared ? b : a;
        ASSERT_TRUE(m_Db.WriteDynSeverities(shared ? second : cell, {{ids[0], 2}, {ids[1], 3}, {ids[2], 5}}));
        if (shared) {
            // These ids belong to the first cell, so the write on the second must leave both cells
            // as they were. No 9 may appear in the stored values below.
            ASSERT_TRUE(m_Db.WriteDynSeverities(second, {{a[0], 9}, {a[1], 9}, {a[2], 9}}));
        }
        m_Db.StopTrace();
        const QStringList updates = m_Db.StatementsStartingWith(QStringLiteral("UPDATE"));
        // The shared round made three writes, the round with own tables two. There the table name
        // is part of the text, so only writes to the same cell can share it.
        ASSERT_EQ(updates.size(), shared ? 3 : 2) << format;
        for (const QString& update : updates) {
            EXPECT_EQ(update, updates[0]) << format;
            EXPECT_EQ(update.count(QStringLiteral("WHEN ")), 3) << format;
        }
        // Builds the text that StoredSeverities returns, pairing records and severities by
        // position. The record list must be at least as long as the severity list.
        const auto pairs = [](const std::vector<int>& records, std::initializer_list<int> severities) {
            QStringList texts;
            size_t i = 0;
            for (const int severity : severities)
                texts << QStringLiteral("%1:%2").arg(records[i++]).arg(severity);
            return texts.join(u',');
        };
        // In the shared round each cell keeps its own single write. With own tables the first cell
        // was written twice, so 2, 3, 5 replace 4, -1, 6, and the second cell was not written and
        // still has zeros.
        EXPECT_EQ(StoredSeverities(cell, shared), shared ? pairs(a, {4, -1, 6}) : pairs(a, {2, 3, 5}))
            << format;
        EXPECT_EQ(StoredSeverities(second, shared), shared ? pairs(b, {2, 3, 5}) : pairs(b, {0, 0, 0}))
            << format;
    }
}

TEST_F(SqliteDynRecords, DeletesKeepLastMeasuredAndDropCacheEntries) {
    for (int i = 0; i < 8; ++i)
        SaveRaw(m_Cell, 1000.0 * (i + 1), {uint8_t(i)});
    const SYSTEMTIME last = m_Cell->GetLastMeasured();
    // In a list of several ids the -1 is passed over and only record 7 goes. Alone, as in the
    // second call below, -1 stands for all records of the cell. Record 8 is the newest and
    // remains, so the last measurement time does not change.
    const int ids[2] = {7, -1};
    ASSERT_TRUE(m_Db.DeleteDynRecords(m_Cell, ids, 2, nullptr, 0, 0));
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Id) FROM Tbl_Cell_Dyns;")),
              QStringLiteral("1,2,3,4,5,6,8"));
    EXPECT_EQ(m_Cell->GetLastMeasured(), last);
    const int all = -1;
    ASSERT_TRUE(m_Db.DeleteDynRecords(m_Cell, &all, 1, nullptr, 0, 0));
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns;")), QStringLiteral("0"));
    EXPECT_EQ(m_Cell->GetLastMeasured(), last); // MAX(Time) of no rows moves nothing
    EXPECT_EQ(m_Db.GetDynCacheBytes(), 0u);

    // The collector's next row takes a freed id: the read gives that row, not the old one.
    const uint8_t src[2] = {0xAB, 0xCD};
    // CompressBlock takes the room available in blobSize and returns the size used, so the buffer
    // starts at the upper bound and is then cut down. The row then looks as if another program had
    // written it.
    std::vector<uint8_t> blob(CompressBlockBound(2));
    uint32_t blobSize = uint32_t(blob.size());
    ASSERT_TRUE(CompressBlock(src, 2, blob.data(), blobSize));
    blob.resize(blobSize);
    Tool(QStringLiteral("INSERT INTO Tbl_Cell_Dyns(Id, CellId, Time, Data, Size, Flags, Type, DataLength) "
                        "VALUES(8, 5, 1.0, x'%1', %2, 0, 0, 0);")
             .arg(QString::fromLatin1(
                 QByteArray(reinterpret_cast<const char*>(blob.data()), int(blob.size())).toHex()))
             .arg(blob.size()));
    DynRecordHeader h;
    std::vector<uint8_t> data;
    int flags = 0;
    // Id 8 was cached by its save earlier. Had the delete left that entry, this read would give
    // the old single byte 7. DataLength is 0 in the new row, so the two bytes follow from the
    // block itself.
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, 8, h, data, flags));
    EXPECT_EQ(data, (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST_F(SqliteDynRecords, SqliteRowOperations) {
    // Starting at -1 shows that the call really writes its results: a cell without records gives 0
    // for both ends and still succeeds, whereas a cell that is not dynamic is refused.
    double first = -1, last = -1;
    ASSERT_TRUE(m_Db.GetDynTimeRange(m_Cell, first, last));
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 0.0);
    m_Cell->dynamic = false;
    EXPECT_FALSE(m_Db.GetDynTimeRange(m_Cell, first, last));
    m_Cell->dynamic = true;

    const int five = SaveRaw(m_Cell, 5.0, {1, 2});
    std::map<int, DynRecordInfo> batch;
    batch[five];
    // An id without a row makes the whole call return false, yet the record found before it is
    // delivered.
    batch[five + 100];
    EXPECT_FALSE(m_Db.ReadDynDataByIds(m_Cell, batch));
    EXPECT_NE(batch[five].Data, nullptr);
    EXPECT_EQ(batch[five + 100].Data, nullptr);

    m_Db.StartTrace();
    DynRecordHeader h;
    // Ids of 0 or less stand for no stored record, so the update succeeds without touching the
    // database. A positive id without a row is a failure.
    EXPECT_TRUE(m_Db.UpdateDynRecord(m_Cell, 0, h));
    EXPECT_TRUE(m_Db.UpdateDynRecord(m_Cell, -5, h));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_FALSE(m_Db.UpdateDynRecord(m_Cell, 999, h)); // no row: nothing stored is no success
    // Given a positive id, InsertDynRecord does not make a new row under that number; with no row
    // 999 to write to, it fails.
    int missing = 999;
    const uint8_t byte = 1;
    EXPECT_FALSE(m_Db.InsertDynRecord(m_Cell, missing, h, &byte, 1, 0));

    // A blob longer than its Size gives Size bytes; a Size beyond the blob gives the blob.
    Tool(QStringLiteral("UPDATE Tbl_Cell_Dyns SET Size = 3 WHERE Id = %1;").arg(five));
    uint8_t* raw = nullptr;
    uint64_t len = 0;
    int flags = 0;
    // The true blob length is taken while Size is 3, as the upper bound for the read with an
    // oversized Size.
    const uint64_t stored = Tool(QStringLiteral("SELECT length(Data) FROM Tbl_Cell_Dyns;")).toULongLong();
    ASSERT_TRUE(m_Db.ReadDynRecord(m_Cell, five, h, raw, len, flags));
    EXPECT_EQ(len, 3u);
    // Each successful read allocates a new buffer, so the previous one is released before raw is
    // used again.
    delete[] raw;
    Tool(QStringLiteral("UPDATE Tbl_Cell_Dyns SET Size = 100000 WHERE Id = %1;").arg(five));
    ASSERT_TRUE(m_Db.ReadDynRecord(m_Cell, five, h, raw, len, flags));
    EXPECT_EQ(len, stored);
    delete[] raw;

    int lastId = 0;
    ASSERT_TRUE(m_Db.GetLastDynRecordId(m_Cell, lastId));
    EXPECT_EQ(lastId, five);
    ASSERT_TRUE(m_Db.UpdateDynXmlParams(m_Cell, five, 42.0));
    // Read through a new object, the 42 must come from the XML in the file and not from a cached
    // header.
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    ASSERT_TRUE(db->ReadDynRecord(&other, five, h, raw, len, flags));
    delete[] raw;
    EXPECT_EQ(testsupport::Unpacked(h.RedVal), 42.0);
}

// The first row has parameters and the second has NULL. The second must get the defaults, 0 for
// Zoom and -1 for RedVal; a header reused between rows without a reset would carry over the 2 and
// the 7.
TEST_F(SqliteDynRecords, HeadersReadEachRowsOwnParameters) {
    DynRecordHeader h = Header(1.0, 0);
    h.Zoom = 2.f;
    h.RedVal = 7.0;
    int id = -1;
    ASSERT_TRUE(m_Db.SaveDynRecord(m_Cell, id, h, nullptr, 0, 0));
    const int second = SaveRaw(m_Cell, 2.0, {1});
    Tool(QStringLiteral("UPDATE Tbl_Cell_Dyns SET XmlParams = NULL WHERE Id = %1;").arg(second));
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 0;
    dbtest::RecordingInfoWnd wnd;
    ASSERT_TRUE(m_Db.ReadDynRecordHeaders(m_Cell, raw, count, &wnd, 0, 100));
    // The array comes from new[] and belongs to the caller, so it is wrapped right after the call.
    std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0].Header.Zoom, 2.f);
    EXPECT_EQ(entries[1].Id, second);
    EXPECT_EQ(entries[1].Header.Zoom, 0.f);
    EXPECT_EQ(entries[1].Header.RedVal, -1.0);
    ASSERT_FALSE(wnd.texts.isEmpty());
    EXPECT_EQ(wnd.texts.front(), QStringLiteral("Plant\\Pump\\Cell5"));
}

// Adding a cell does not make its own table; the first access does. Reading the headers therefore
// succeeds with a null array and a count of 0, and the 7 set beforehand shows that the count is
// really written.
TEST_F(SqliteDynRecords, PerCellLayoutMakesTheMissingTable) {
    m_Db.SetRouteFormat(0);
    TestDataCell* cell = AddCell(9);
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Dyn_9")));
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 7;
    ASSERT_TRUE(m_Db.ReadDynRecordHeaders(cell, raw, count, nullptr, 0, 0));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Dyn_9")));
    const int id = SaveRaw(cell, 3.0, {7, 7});
    EXPECT_EQ(Tool(QStringLiteral("SELECT Id, DataLength FROM Tbl_Cell_Dyn_9;")),
              QStringLiteral("%1|2").arg(id));
}

TEST_F(SqliteDynRecords, TriggersOfTheCollector) {
    // A second row that a trigger adds must not become the record's id.
    Tool(QStringLiteral("CREATE TRIGGER extra AFTER INSERT ON Tbl_Cell_Dyns WHEN NEW.CellId = 5 BEGIN "
                        "INSERT INTO Tbl_Cell_Dyns(CellId, Time, Size) VALUES(77, 0, 0); END;"));
    // Each insert for cell 5 now adds a row for cell 77 after it. Looking up the highest id would
    // return that extra row, while SQLite's last inserted rowid goes back to the outer insert's
    // value once the trigger ends.
    const int a = SaveRaw(m_Cell, 1.0, {1});
    const int b = SaveRaw(m_Cell, 2.0, {2});
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Id) FROM Tbl_Cell_Dyns WHERE CellId = 5;")),
              QStringLiteral("%1,%2").arg(a).arg(b));
    Tool(QStringLiteral("DROP TRIGGER extra;"));

    // A refused delete leaves the others deleted and the answer false.
    Tool(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Tbl_Cell_Dyns WHEN OLD.Id = %1 BEGIN "
                        "SELECT RAISE(ABORT, 'kept'); END;")
             .arg(a));
    const int c = SaveRaw(m_Cell, 3.0, {3});
    // The protected record stands first in the list, so the test shows that the loop goes on after
    // a failure: b and c are deleted, a remains, and the call returns false.
    const int ids[3] = {a, b, c};
    EXPECT_FALSE(m_Db.DeleteDynRecords(m_Cell, ids, 3, nullptr, 0, 0));
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Id) FROM Tbl_Cell_Dyns WHERE CellId = 5;")),
              QString::number(a));
}

} // namespace

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

using dbtest::DynRecordFileTest;
using dbtest::TestDataCell;

// Same starting point as the fixture above, with the shared table and cell 5, but its save helper
// works only on that cell.
class SqliteDynRecordsMore : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        m_Cell = AddCell(5);
    }
    int SaveRaw(double ms, const std::vector<uint8_t>& bytes) {
        int id = -1;
        DynRecordHeader h = Header(ms, int32_t(bytes.size()));
        EXPECT_TRUE(m_Db.SaveDynRecord(m_Cell, id, h, bytes.data(), bytes.size(), 0));
        return id;
    }
    TestDataCell* m_Cell = nullptr;
};

TEST_F(SqliteDynRecordsMore, ListDeleteReportsAboutOnceASecondAndTheEnd) {
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(SaveRaw(100.0 + i, {uint8_t(i)}));
    uint64_t tick = 0;
    // The clock gives 0, 500, 1000 and so on, moving half a second per call, so the test needs no
    // waiting. Of five records, each worth 20 percent, every second one is due for a report: 20
    // after the first, 60 after the third and 100 at the end.
    m_Db.I_Db::SetTickSource([&tick]() -> uint64_t { return (tick += 500) - 500; });
    dbtest::RecordingInfoWnd wnd;
    ASSERT_TRUE(m_Db.DeleteDynRecords(m_Cell, ids.data(), int(ids.size()), &wnd, 0, 100));
    EXPECT_EQ(wnd.values, (QList<double>{20, 60, 100}));
}

// A header update leaves the data alone but must change the cached header along with the row.
// Otherwise the read below, which runs no statement, would still give the values from the save.
TEST_F(SqliteDynRecordsMore, HeaderUpdateKeepsTheCachedHeaderCurrent) {
    const int id = SaveRaw(100.0, {1, 2});
    DynRecordHeader h = Header(200.0, 2);
    h.Avg = 9;
    h.MaxSeverityId = 4;
    ASSERT_TRUE(m_Db.UpdateDynRecordHeader(m_Cell, id, h));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Avg, MaxSeverityId, CAST(Time AS INTEGER) FROM Tbl_Cell_Dyns;")),
              QStringLiteral("9|4|200"));
    m_Db.StartTrace();
    DynRecordHeader read;
    std::vector<uint8_t> data;
    int flags = 0;
    ASSERT_TRUE(m_Db.ReadDynRecordData(m_Cell, id, read, data, flags));
    EXPECT_TRUE(m_Db.statements.isEmpty());
    EXPECT_EQ(read.Avg, 9);
    // A positive id without a row fails here too, as nothing was stored.
    EXPECT_FALSE(m_Db.UpdateDynRecordHeader(m_Cell, id + 50, h));
}

TEST_F(SqliteDynRecordsMore, FrequencyResponseAndUltrasoundRoundTrip) {
    // The parameter block is a fixed 328 bytes in front of the items. The pattern counts up and
    // wraps after 255, so a shift or a cut in the block would show.
    std::vector<uint8_t> params(328);
    for (size_t i = 0; i < params.size(); ++i)
        params[i] = uint8_t(i);
    const FRespSample items[2] = {{1.f, 2.f, 0.5f, 0}, {3.f, 4.f, 0.25f, 1}};
    DynRecordHeader h = Header(10.0, 2);
    int id = -1;
    ASSERT_TRUE(m_Db.SaveFrequencyResponseRecord(m_Cell, id, h, params.data(), items));
    EXPECT_EQ(h.Max1, 3.f);
    auto db = Reopen();
    TestDataCell other(db.get(), 5);
    std::vector<uint8_t> readParams;
    std::vector<FRespSample> readItems;
    DynRecordHeader rh;
    ASSERT_TRUE(db->ReadFrequencyResponseRecord(&other, id, rh, readParams, readItems));
    EXPECT_EQ(readParams, params);
    ASSERT_EQ(readItems.size(), 2u);
    EXPECT_EQ(std::memcmp(readItems.data(), items, sizeof items), 0);

    const double prefix[2] = {1.5, -2.5};
    const float values[3] = {1, 2, 3};
    DynRecordHeader uh = Header(11.0, 3);
    // The two doubles are stored ahead of the values but not counted, so DataLength is 3. The
    // object opened before this save still finds the row, because both work on the same file.
    ASSERT_TRUE(m_Db.SaveUltrasoundRecord(m_Cell, id = -1, uh, prefix, values));
    EXPECT_EQ(Tool(QStringLiteral("SELECT DataLength FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id)),
              QStringLiteral("3"));
    double readPrefix[2] = {};
    ASSERT_TRUE(db->ReadUltrasoundRecord(&other, id, rh, readPrefix));
    EXPECT_EQ(readPrefix[1], -2.5);
}

#if !defined(__SANITIZE_ADDRESS__)
// The first number in statm is the total virtual size of the process in pages. That is the
// quantity RLIMIT_AS restricts, so it can serve as the base for a limit.
uint64_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

// One record of 16 MiB is read together with 99 tiny ones, exactly the 100 a batch may have. If
// each slot got a buffer as large as the biggest record, that would take 1600 MiB and break the
// 512 MiB allowance; buffers fitted to each record stay far below it.
TEST_F(SqliteDynRecordsMore, BatchWithOneHugeRecordFitsInALimitedAddressSpace) {
    std::vector<int> ids{SaveRaw(1.0, RandomBytes(16 * 1024 * 1024, 3))};
    for (int i = 0; i < 99; ++i)
        ids.push_back(SaveRaw(10.0 + i, {uint8_t(i), 1}));
    // The limit is set in a child process, so the test runner and the tests after this one keep
    // their full address space.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // RLIMIT_AS also counts what is already mapped, so the present size is added to the
        // allowance.
        const rlim_t limit = rlim_t(AddressSpaceBytes() + 512ull * 1024 * 1024);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        // The child opens a connection of its own, because an SQLite connection must not be used
        // across a fork. It also starts with an empty cache, so the batch really comes from the
        // file.
        dbtest::TracedSqliteDb db(nullptr);
        bool ok = db.CSqliteDb::Open(m_Path, 30000);
        db.SetRouteFormat(1);
        TestDataCell cell(&db, 5);
        std::map<int, DynRecordInfo> batch;
        for (int id : ids)
            batch[id];
        ok = ok && db.ReadDynDataBatch(&cell, batch) && batch[ids[0]].DataLength == 16u * 1024 * 1024;
        // _exit ends the child at once, without running exit handlers or the destructors of the
        // copied test objects, which belong to the parent. The result is passed on as the exit
        // code.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An allocation failure that ends in an uncaught exception kills the child by a signal, in
    // which case WIFEXITED is false and there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

} // namespace
