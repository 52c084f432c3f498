// Opening a database of 10,000 cells (a root, 10 machines of 100 points each, 10 cells of mixed
// types per point, made by the program's own operations): (a) the back-end's ReadTree and
// ReadCells, (b) a fresh object's Connect and CheckAndLoad, each against a plain SQLite read of
// the same two SELECTs into the same field types, in the same iterations. Each reports the
// median of its per-iteration ratios and the number of hardware threads.
#include "BenchTiming.h"
#include "core/ProgramTime.h"
#include "core/ProgramVersion.h"
#include "database/DbTransaction.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Measures how much slower the program opens a large database than plain SQLite reads the same
// rows. File() builds the database on first use; RunAgainstPlain then times a callable and
// PlainRead on it in each iteration and collects the ratios. The callable is either OursReadRows
// on a connection that is already open, or a complete Connect and CheckAndLoad on a new object.
// PlainRead fills the same record types as the back-end, so both sides pay for the same strings
// and conversions.
const char16_t kTreeSelect[] =
    u"SELECT \t\t\t\t  \t\tID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, "
    u"IcoId, \t\t\t\t\t\tLabels, Bands, IgnrInhBands, Groups, XmlParams, Modified  \t\t\t\t   FROM Tbl_Tree "
    u"ORDER BY ID, SortId, Parent ASC";
// PlainRead takes the columns by position, so this order and its indexes 0 to 20 must change
// together.
const char16_t kCellSelect[] =
    u"SELECT \t\t\t\t\tID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, "
    u"LastMeasured, IntervalType, \t\t\t\t  \tInterval, ToRoute, RouteEntry, MaxSeverityId, GraphView, "
    u"Labels, "
    u"Bands, Limits, IgnrInhBands, XmlParams \t\t\t\t   FROM Tbl_Cell ORDER BY Parent, SortId, ID ASC";

using benchtime::Seconds;

using benchtime::Median;

QString Text(sqlite3_stmt* s, int c) {
    // The text is fetched before its length: this call converts the column to UTF-16, and the byte
    // count below then refers to that form. Ten bytes are five code units. A NULL column gives a
    // null QString.
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(s, c));
    return p ? QString::fromUtf16(p, sqlite3_column_bytes16(s, c) / 2) : QString();
}

SQL_TIMESTAMP_STRUCT Time(sqlite3_stmt* s, int c) {
    // The column holds milliseconds as a double, and a fraction is cut off, not rounded. SQLite
    // returns 0.0 for a NULL column.
    return MsToSqlTimestamp(std::trunc(sqlite3_column_double(s, c)));
}

// The file, made once per process.
struct BenchFile {
    // Lives as long as the static BenchFile, so the database stays on disk for every benchmark of
    // the process.
    QTemporaryDir dir;
    QString path;

    BenchFile() {
        path = dir.filePath(QStringLiteral("bench.vxb"));
        DB_SQLite db(QStringLiteral("Bench"), nullptr);
        db.Create(path);
        db.CreateOrUpgradeSchema(nullptr, 0, 100);
        db.WriteVersion(25, GetProgramVersionNumber());
        db.ConvertToSharedTables(nullptr);
        // Begun after the schema work, it covers the inserts that follow. It is declared after db
        // and therefore ends before the database object is destroyed.
        CDbTransaction transaction(&db);
        auto* root = new CBranch(&db, nullptr, BRANCH_GENERAL);
        root->SetName(QStringLiteral("Plant"));
        // Parents are stored before their children are made, here and at the two levels below.
        db.StoreBranch(root);
        int n = 0;
        for (int m = 0; m < 10; ++m) {
            auto* machine = new CBranch(&db, root, BRANCH_MACHINE);
            machine->SetName(QStringLiteral("Machine %1").arg(m));
            db.StoreBranch(machine);
            root->InsertChildSorted(machine);
            for (int p = 0; p < 100; ++p) {
                auto* point = new CBranch(&db, machine, BRANCH_POINT_1D);
                point->SetName(QStringLiteral("Point %1").arg(p));
                db.StoreBranch(point);
                machine->InsertChildSorted(point);
                // The counter n runs on across points and machines, so names are unique and the
                // types continue from one point to the next. It ends at 10 * 100 * 10 = 10,000.
                for (int c = 0; c < 10; ++c, ++n) {
                    // The type cycles through 1 to 50: n = 49 gives 50 and n = 50 starts again at
                    // 1. Each type occurs 200 times.
                    CDataCell* cell = CreateNewDataCell(1 + n % 50, &db, point);
                    cell->SetName(QStringLiteral("Cell %1").arg(n));
                    point->InsertChildSorted(cell);
                    db.AddCell(cell);
                }
            }
        }
    }
};

BenchFile& File() {
    // Built on the first call and shared by both benchmarks. Callers ask for it before their timed
    // loops, so the construction is never measured.
    static BenchFile file;
    return file;
}

// The two SELECTs read by plain SQLite into the records the back-end fills.
void PlainRead(const QString& path) {
    // Opens and closes a connection of its own on each call, and this is part of the plain time.
    // OursReadRows works on a connection that stays open.
    sqlite3* raw = nullptr;
    sqlite3_open16(path.utf16(), &raw);
    std::vector<TreeItemRec> tree;
    std::vector<CellRec> cells;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare16_v2(raw, kTreeSelect, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        // The reference is valid until the next emplace_back, which may move the records.
        TreeItemRec& r = tree.emplace_back();
        r.ID = sqlite3_column_int(s, 0);
        r.Name = Text(s, 1);
        r.Parent = sqlite3_column_int(s, 2);
        r.SortId = sqlite3_column_int(s, 3);
        r.Type = sqlite3_column_int(s, 4);
        r.Speed_Hz = sqlite3_column_double(s, 5);
        r.Speed_Factor = sqlite3_column_double(s, 6);
        r.Tacho_Factor = sqlite3_column_double(s, 7);
        r.Stopped = sqlite3_column_int(s, 8);
        r.IcoId = sqlite3_column_int(s, 9);
        r.Labels = Text(s, 10);
        r.Bands = Text(s, 11);
        r.IgnrInhBands = Text(s, 12);
        r.Groups = Text(s, 13);
        r.XmlParams = Text(s, 14);
        r.Modified = Time(s, 15);
    }
    sqlite3_finalize(s);
    sqlite3_prepare16_v2(raw, kCellSelect, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        CellRec& r = cells.emplace_back();
        r.ID = sqlite3_column_int(s, 0);
        r.Name = Text(s, 1);
        r.Parent = sqlite3_column_int(s, 2);
        r.DataType = sqlite3_column_int(s, 3);
        r.SortId = sqlite3_column_int(s, 4);
        r.SubType = sqlite3_column_int(s, 5);
        const void* blob = sqlite3_column_blob(s, 6);
        // The record has a fixed-size buffer, so a longer blob is cut to fit; a shorter one leaves
        // the rest of the buffer as the record initialized it.
        const size_t bytes = std::min<size_t>(size_t(sqlite3_column_bytes(s, 6)), r.MeasConditions.size());
        if (blob)
            std::memcpy(r.MeasConditions.data(), blob, bytes);
        r.Modified = Time(s, 7);
        r.DbFlags = sqlite3_column_int(s, 8);
        r.LastMeasured = Time(s, 9);
        r.IntervalType = sqlite3_column_int(s, 10);
        r.Interval = sqlite3_column_int(s, 11);
        r.ToRoute = sqlite3_column_int(s, 12);
        r.RouteEntry = sqlite3_column_int(s, 13);
        r.MaxSeverityId = sqlite3_column_int(s, 14);
        r.GraphView = Text(s, 15);
        r.Labels = Text(s, 16);
        r.Bands = Text(s, 17);
        r.Limits = Text(s, 18);
        r.IgnrInhBands = Text(s, 19);
        r.XmlParams = Text(s, 20);
    }
    // Both statements are finalized before the close, because sqlite3_close refuses a connection
    // that still has open statements.
    sqlite3_finalize(s);
    sqlite3_close(raw);
    // Keeps the compiler from dropping reads whose results are not used otherwise.
    benchmark::DoNotOptimize(tree.data());
    benchmark::DoNotOptimize(cells.data());
}

void OursReadRows(DB_SQLite& db) {
    TreeItemRec* tree = nullptr;
    CellRec* cells = nullptr;
    uint64_t treeCount = 0;
    uint64_t cellCount = 0;
    // The call allocates the array and passes it to the caller, who frees it with delete[]. The
    // pointers start as null, which delete[] accepts.
    db.ReadTree(tree, treeCount, nullptr, 10, 20);
    db.ReadCells(cells, cellCount, nullptr, 40, 60);
    benchmark::DoNotOptimize(tree);
    benchmark::DoNotOptimize(cells);
    // Freeing counts as measured time, just as PlainRead destroys its vectors before its clock
    // stops.
    delete[] tree;
    delete[] cells;
}

// Ours is timed by the callable; the plain read in the same iteration, order alternating.
template <typename Ours> void RunAgainstPlain(benchmark::State& state, Ours&& ours) {
    // Fetching the path builds the file if it does not exist yet, before the first iteration
    // starts.
    const QString path = File().path;
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        double oursS = 0;
        double plainS = 0;
        for (int side = 0; side < 2; ++side) {
            // With plainFirst false, side 0 runs ours and side 1 the plain read; with true it is
            // the other way round. Either way both run once.
            if ((side == 0) == plainFirst) {
                const auto t0 = Clock::now();
                PlainRead(path);
                plainS = Seconds(t0, Clock::now());
            } else {
                oursS = ours(path);
            }
        }
        // Swapping the order spreads the advantage of a file cache warmed by the first reader over
        // both sides.
        plainFirst = !plainFirst;
        ratios.push_back(oursS / plainS);
        // The reported time is ours alone; the plain read appears only in the ratio.
        state.SetIterationTime(oursS);
    }
    state.counters["ratio_to_plain_read"] = Median(ratios);
    state.counters["hardware_threads"] = double(std::thread::hardware_concurrency());
}

void BM_ReadTreeAndCells(benchmark::State& state) {
    DB_SQLite db(QStringLiteral("Bench"), nullptr);
    db.SetDatabaseFile(File().path);
    int code = 1;
    // Connected once outside the loop, so this benchmark measures reading rows and not opening the
    // file.
    db.Connect(&code, nullptr);
    RunAgainstPlain(state, [&db](const QString&) {
        const auto t0 = Clock::now();
        OursReadRows(db);
        return Seconds(t0, Clock::now());
    });
}
BENCHMARK(BM_ReadTreeAndCells)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ConnectAndCheckAndLoad(benchmark::State& state) {
    RunAgainstPlain(state, [&state](const QString& path) {
        // A new object for each iteration, since a loaded one would already hold the tree and the
        // cells. Making it comes before the clock starts, and destroying it after the time is
        // taken.
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->SetDatabaseFile(path);
        int code = 1;
        const auto t0 = Clock::now();
        db->Connect(&code, nullptr);
        const bool loaded = db->CheckAndLoad(&code, nullptr);
        const double s = Seconds(t0, Clock::now());
        // The size is checked against the 10,000 cells that BenchFile wrote, so a partial load is
        // not reported as a fast one.
        if (!loaded || db->GetCellMap().size() != 10000)
            state.SkipWithError("the database did not load");
        return s;
    });
}
// The iteration count is not fixed: the library repeats until at least two seconds of manual time
// have been collected.
BENCHMARK(BM_ConnectAndCheckAndLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
