// Static value blocks through the shared append against raw SQLite with zlib doing the same
// work (prepared statements, one transaction) in the same iterations:
// (a) 100,000 values appended in one call to an empty cell, against compress2 (level 1) of
//     each 10,000-value chunk behind a 68-byte header and one INSERT a chunk;
// (b) 10,000 appends of 10 values within one caller transaction, against, per append, a SELECT
//     of the last block's Data, uncompress, the new bytes appended, compress2 and an UPDATE.
// (c) the save of one value into a cell whose last block holds 9,999 values from earlier saves (it
//     fills the block), against the same save into an empty cell, each inside a transfer's
//     transaction.
// Each reports the median of the per-iteration time ratios.
#include "BenchTiming.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Each benchmark builds values one second apart from this base time, saves them through
// AppendStatValues and through a counterpart, and reports the median ratio of the two times. In
// the first two cases the counterpart is raw SQL on a second database with the same schema, built
// from Prepare, InsertBlock and Pack; in the third it is the same call on another cell of the same
// file. Files owns both databases, and Clear empties them before each iteration because the value
// times start again from the base.
constexpr double kBaseMs = 7.6e11;
constexpr int kChunk = 10000;

using benchtime::Seconds;

using benchtime::Median;

// Lends out the wrapper's own connection for the raw statements. The wrapper keeps ownership, so
// callers finalize their statements but do not close the handle.
class BenchDb : public DB_SQLite {
public:
    BenchDb() : DB_SQLite(QStringLiteral("bench"), nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

// A cell that exists only in memory: InsertIntoDb reports success without writing a row, and the
// id alone ties the stored blocks to it.
class BenchCell : public CDataCell {
public:
    explicit BenchCell(I_Db* db, int32_t id = 5) : CDataCell(db, nullptr) { SetId(id); }
    bool IsStatic() const override { return true; }
    bool InsertIntoDb() override { return true; }
};

// Time and value depend on first + i, so consecutive calls join without a gap: Values(10, 0) ends
// 9 s after the base and Values(10, 10) starts at 10 s. The main value cycles through 97 steps,
// from 1.00 to 1.96.
std::vector<MeasValue> Values(size_t n, size_t first) {
    std::vector<MeasValue> values(n);
    for (size_t i = 0; i < n; ++i) {
        MeasValue& v = values[i];
        // Initialising comes before the setters, so it cannot undo what they write.
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, kBaseMs + double(first + i) * 1000.0);
        SetMeasValueMain(v, 1.0 + double((first + i) % 97) * 0.01);
        v.speed = 24.5;
    }
    return values;
}

void OpenFile(BenchDb& db, const QString& path) {
    db.Create(path);
    db.CreateOrUpgradeSchema(nullptr, 0, 100);
    db.SetRouteFormat(1);
}

// The compressed block of a value array: 68-byte header, then compress2 at level 1.
std::vector<uint8_t> Pack(const void* bytes, size_t n) {
    // compressBound gives the worst-case size, so compress2 has room even for data that does not
    // shrink.
    std::vector<uint8_t> blob(68 + compressBound(uLong(n)));
    std::memset(blob.data(), 0, 68);
    const uint32_t len = uint32_t(n);
    // The first four header bytes hold the uncompressed length and the other 64 stay zero.
    std::memcpy(blob.data(), &len, 4);
    // Capacity on the way in, compressed size on the way out; the resize below depends on the
    // second meaning.
    uLongf out = uLongf(blob.size() - 68);
    compress2(blob.data() + 68, &out, static_cast<const Bytef*>(bytes), uLong(n), 1);
    blob.resize(68 + out);
    return blob;
}

// The caller finalizes the statement. It is null if the SQL does not compile, for example when the
// table is absent.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return stmt;
}

// Needs at least one value, in time order, because the block's time range is taken from the first
// and last elements.
void InsertBlock(sqlite3_stmt* insert, const MeasValue* values, size_t n) {
    const std::vector<uint8_t> blob = Pack(values, n * sizeof(MeasValue));
    sqlite3_bind_double(insert, 1, FileTimeToMs(values[0].time));
    sqlite3_bind_double(insert, 2, FileTimeToMs(values[n - 1].time));
    // SQLite makes its own copy of the blob, so the binding does not depend on the local vector
    // after this function returns.
    sqlite3_bind_blob(insert, 3, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, int(blob.size()));
    sqlite3_bind_int(insert, 5, int(n));
    sqlite3_step(insert);
    // The reset lets the next block reuse the prepared statement; its five parameters are then
    // bound anew.
    sqlite3_reset(insert);
}

// The cell id, CRC and Flags are constants. Size is the packed length with its header, while Count
// is the number of values.
const char* const kInsert =
    "INSERT INTO Tbl_Cell_Stats(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
    "VALUES(5, ?, ?, ?, ?, ?, 0, 1)";

void PlainAppendAll(sqlite3* db, const std::vector<MeasValue>& values) {
    sqlite3_stmt* insert = Prepare(db, kInsert);
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    // The last block takes what is left: 25,000 values would give blocks of 10,000, 10,000 and
    // 5,000, and 100,000 give ten full ones.
    for (size_t first = 0; first < values.size(); first += kChunk)
        InsertBlock(insert, values.data() + first, std::min<size_t>(kChunk, values.size() - first));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
}

// Each append rewrites the newest block until it is full. With 10 values an append, a block takes
// 1,000 appends, so 10,000 appends leave ten blocks.
void PlainSmallAppends(sqlite3* db, int appends, size_t each) {
    sqlite3_stmt* insert = Prepare(db, kInsert);
    sqlite3_stmt* last = Prepare(
        db, "SELECT Id, Count, Data FROM Tbl_Cell_Stats WHERE CellId = 5 ORDER BY TimeTo DESC LIMIT 1");
    sqlite3_stmt* update = Prepare(
        db, "UPDATE Tbl_Cell_Stats SET TimeFrom = ?, TimeTo = ?, Data = ?, Size = ?, Count = ? WHERE Id = ?");
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    std::vector<MeasValue> work;
    for (int a = 0; a < appends; ++a) {
        const std::vector<MeasValue> add = Values(each, size_t(a) * each);
        // Stays 0 when the cell has no block yet, which sends the first append to InsertBlock.
        int id = 0;
        int count = 0;
        work.clear();
        if (sqlite3_step(last) == SQLITE_ROW) {
            id = sqlite3_column_int(last, 0);
            count = sqlite3_column_int(last, 1);
            const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(last, 2));
            const int size = sqlite3_column_bytes(last, 2);
            // The stored count sizes the buffer that uncompress fills with the raw bytes of the
            // values.
            work.resize(size_t(count));
            uLongf out = uLongf(work.size() * sizeof(MeasValue));
            uncompress(reinterpret_cast<Bytef*>(work.data()), &out, blob + 68, uLong(size - 68));
        }
        // The blob pointer is valid only until this reset, so the data must be unpacked before it.
        // The reset also ends the read before the table is changed.
        sqlite3_reset(last);
        // A block is not split: at 9,990 stored values ten more still fit, but at 10,000 they
        // start a new block.
        if (id == 0 || count + int(each) > kChunk) {
            InsertBlock(insert, add.data(), add.size());
            continue;
        }
        work.insert(work.end(), add.begin(), add.end());
        // The whole block is packed again for each append, so adding 10 values to 9,990 compresses
        // 10,000.
        const std::vector<uint8_t> blob = Pack(work.data(), work.size() * sizeof(MeasValue));
        sqlite3_bind_double(update, 1, FileTimeToMs(work.front().time));
        sqlite3_bind_double(update, 2, FileTimeToMs(work.back().time));
        sqlite3_bind_blob(update, 3, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(update, 4, int(blob.size()));
        sqlite3_bind_int(update, 5, int(work.size()));
        sqlite3_bind_int(update, 6, id);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_finalize(last);
    sqlite3_finalize(update);
}

struct Files {
    Files() {
        // The pause is replaced by an empty function before the files are opened, so schema
        // creation does not wait on it.
        SetSchemaPauseFunction([](int) {});
        OpenFile(ours, dir.filePath(QStringLiteral("ours.vxb")));
        OpenFile(plain, dir.filePath(QStringLiteral("plain.vxb")));
    }
    ~Files() { SetSchemaPauseFunction(nullptr); }
    void Clear() {
        ours.Execute(QStringLiteral("DELETE FROM Tbl_Cell_Stats;"));
        plain.Execute(QStringLiteral("DELETE FROM Tbl_Cell_Stats;"));
    }
    // Declared before the databases and so destroyed after them: they go before their folder is
    // removed.
    QTemporaryDir dir;
    BenchDb ours;
    BenchDb plain;
};

void BM_AppendOneCall(benchmark::State& state) {
    Files files;
    BenchCell cell(&files.ours);
    const std::vector<MeasValue> values = Values(100000, 0);
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        files.Clear();
        double oursSeconds = 0, plainSeconds = 0;
        for (int side = 0; side < 2; ++side) {
            // Swaps the order on each iteration so that neither side gains from running second.
            // With plainFirst false, side 0 runs the shared append and side 1 the raw one.
            const bool runPlain = (side == 0) == plainFirst;
            // Each side gets a fresh copy, made before its clock starts, so copying is not
            // measured.
            std::vector<MeasValue> copy = values;
            const auto t0 = Clock::now();
            if (runPlain)
                PlainAppendAll(files.plain.Raw(), copy);
            else
                benchmark::DoNotOptimize(files.ours.AppendStatValues(&cell, copy));
            (runPlain ? plainSeconds : oursSeconds) = Seconds(t0, Clock::now());
        }
        plainFirst = !plainFirst;
        ratios.push_back(oursSeconds / plainSeconds);
        // The reported time is that of the shared append alone; the raw time shows only in the
        // ratio.
        state.SetIterationTime(oursSeconds);
    }
    state.counters["ratio_to_raw"] = Median(ratios);
}
BENCHMARK(BM_AppendOneCall)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SmallAppends(benchmark::State& state) {
    Files files;
    BenchCell cell(&files.ours);
    constexpr int kAppends = 10000;
    constexpr size_t kEach = 10;
    std::vector<double> ratios;
    for (auto _ : state) {
        files.Clear();
        const auto t0 = Clock::now();
        PlainSmallAppends(files.plain.Raw(), kAppends, kEach);
        const double plainSeconds = Seconds(t0, Clock::now());
        const auto t1 = Clock::now();
        files.ours.BeginTransaction();
        for (int a = 0; a < kAppends; ++a) {
            // The values are built inside the timed span here, as in PlainSmallAppends, so that
            // cost falls on both sides.
            std::vector<MeasValue> add = Values(kEach, size_t(a) * kEach);
            benchmark::DoNotOptimize(files.ours.AppendStatValues(&cell, add));
        }
        // The commit is timed too, matching the raw side, which commits before its clock stops.
        files.ours.CommitTransaction();
        const double oursSeconds = Seconds(t1, Clock::now());
        ratios.push_back(oursSeconds / plainSeconds);
        state.SetIterationTime(oursSeconds);
    }
    state.counters["ratio_to_raw"] = Median(ratios);
}
BENCHMARK(BM_SmallAppends)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SaveIntoAFullBlock(benchmark::State& state) {
    Files files;
    BenchCell full(&files.ours, 5);
    BenchCell empty(&files.ours, 6);
    // 9,998 values here, one more in previous and the timed one make exactly 10,000, so the timed
    // save fills the block without opening a second.
    const std::vector<MeasValue> stored = Values(kChunk - 2, 0);
    std::vector<double> ratios;
    bool emptyFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        files.Clear();
        std::vector<MeasValue> fill = stored;
        files.ours.AppendStatValues(&full, fill);
        // A save as the collector makes them: the block's end is now the one the next save extends.
        std::vector<MeasValue> previous = Values(1, size_t(kChunk - 2));
        files.ours.AppendStatValues(&full, previous);
        state.ResumeTiming();
        double fullSeconds = 0, emptySeconds = 0;
        for (int side = 0; side < 2; ++side) {
            const bool intoEmpty = (side == 0) == emptyFirst;
            // Both cells receive the same value, index 9,999, which directly follows the full
            // cell's last stored one.
            std::vector<MeasValue> one = Values(1, size_t(kChunk - 1));
            // Inside the transfer's transaction, as the collector saves each cell; its commit is
            // shared by all cells of the transfer and not counted.
            files.ours.BeginTransaction();
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(files.ours.AppendStatValues(intoEmpty ? &empty : &full, one));
            (intoEmpty ? emptySeconds : fullSeconds) = Seconds(t0, Clock::now());
            // Each side commits its own transaction, so the second starts with none open.
            files.ours.CommitTransaction();
        }
        emptyFirst = !emptyFirst;
        // Both times come from the same call, so the ratio shows what extending a nearly full
        // block costs over starting a new one.
        ratios.push_back(fullSeconds / emptySeconds);
        state.SetIterationTime(fullSeconds);
    }
    state.counters["ratio_full_to_empty"] = Median(ratios);
}
BENCHMARK(BM_SaveIntoAFullBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
