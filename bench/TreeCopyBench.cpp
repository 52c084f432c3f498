// The copy of one machine with its data into a new database file by the tree's copy task (no
// windows): 50 points of 20 cells, half static cells of 100 values, half spectrum cells of 10
// records of 1,600 lines, notes on some. Against raw SQLite copying the same tree, cell, static
// block, record and note rows between the two files, one prepared SELECT and INSERT per table,
// in one transaction. Both in the same iterations, alternating which goes first; reports the
// median of the per-iteration time ratios.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;

// These counts give 1 machine + 50 points + 50 * 20 cells = 1,051 tree items. With half the cells
// of either kind that makes 500 * 100 = 50,000 static values and 500 * 10 = 5,000 spectrum
// records.
constexpr int kPoints = 50;
constexpr int kCellsPerPoint = 20;
constexpr int kValues = 100;
constexpr int kRecords = 10;
constexpr int kLines = 1600;

// Hands out the sqlite3 connection held by the database class, so that the plain copy runs on
// connections opened the same way as those of the tree's copy task. Code here uses the pointer
// between OpenFile and CloseDatabase and does not close it itself.
class BenchDb : public DB_SQLite {
public:
    explicit BenchDb(const QString& name) : DB_SQLite(name, nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

// The object from CreateDatabaseAt is destroyed at once, leaving just the file, which is then
// reopened as a BenchDb because Raw() is needed. Returns null when the path is refused, the open
// or check fails, or no tree root was loaded.
std::unique_ptr<BenchDb> OpenFile(const QString& path) {
    std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), path)).reset();
    auto db = std::make_unique<BenchDb>(QStringLiteral("bench"));
    int code = 1;
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr) || !db->GetTreeRoot())
        return nullptr;
    return db;
}

// Milliseconds of 1 March 2024, 00:00, plus an offset in seconds. Time(3600) is 01:00, 3,600,000
// ms later.
double Time(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return SystemTimeToMs(st) + seconds * 1000.0;
}

// Fills the source inside one transaction and returns the machine as an item of that database's
// tree, so the pointer is for use while the source stays open.
CBranch* BuildMachine(BenchDb& db) {
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    db.BeginTransaction();
    CBranch* machine = benchdb::AddBranch(&db, root, BRANCH_MACHINE, QStringLiteral("Machine"));
    std::vector<DynSample> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        lines[size_t(i)] = {float(i % 97) * 0.01f, 0};
    for (int p = 0; p < kPoints; ++p) {
        CBranch* point = benchdb::AddBranch(&db, machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(p));
        for (int c = 0; c < kCellsPerPoint; ++c) {
            // Odd cells are spectra, ten of the twenty in a point. The type number must agree with
            // the casts below: 7 is used as a CDataCellDynamic, 1 as a CDataCellStatic.
            const bool spectrum = c % 2 == 1;
            CDataCell* cell = CreateNewDataCell(spectrum ? 7 : 1, &db, point);
            cell->SetName(QStringLiteral("C%1").arg(c));
            point->InsertChildSorted(cell);
            db.AddCell(cell);
            if (spectrum) {
                auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
                for (int r = 0; r < kRecords; ++r) {
                    // Set back to 0 for every record, so the id of the previous record is not
                    // passed in again.
                    int32_t id = 0;
                    dynamic->StoreDynRecordValues(id, MsToFileTime(Time(r * 3600.0)), kLines, 1.0, DBL_MAX, 0,
                                                  0, lines.data(), 1.f, 0, 0);
                }
            } else {
                std::vector<MeasValue> values;
                // One value a minute: v = 0 is 1.0 at 00:00 and v = 99 is 100.0 at 01:39.
                for (int v = 0; v < kValues; ++v) {
                    MeasValue m{};
                    InitMeasValue(m);
                    SetMeasValueType(m, 1);
                    SetRecordTimeMs(m, Time(v * 60.0));
                    SetMeasValueMain(m, 1.0 + v);
                    values.push_back(m);
                }
                dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100);
            }
            // Picks cells 0, 5, 10 and 15, so both static (0, 10) and spectrum cells (5, 15) carry
            // notes, 200 in the whole machine.
            if (c % 5 == 0)
                cell->SaveNote(0, SYSTEMTIME{2024, 3, 1, 1, 8, 0, 0, 0}, QStringLiteral("note %1").arg(c));
        }
        // Points 0, 5 up to 45 get a note of their own, ten in total.
        if (p % 5 == 0) {
            TreeNoteRec note;
            note.text = QStringLiteral("point note");
            db.SaveTreeNoteCached(point, note);
        }
    }
    db.CommitTransaction();
    return machine;
}

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The rows of the copied tables, the root's tree row left out; the new rows get their own ids.
void CopyRaw(sqlite3* source, sqlite3* target, int32_t rootId) {
    static const char* const kTables[] = {"Tbl_Tree",      "Tbl_Cell",      "Tbl_Cell_Stats",
                                          "Tbl_Cell_Dyns", "Tbl_CellNotes", "Tbl_TreeNotes"};
    // Without an open transaction SQLite would commit after every INSERT, and the plain side would
    // mostly measure commits.
    Exec(target, "BEGIN");
    for (const char* table : kTables) {
        sqlite3_stmt* columns = nullptr;
        // The statement is prepared but not stepped: the column names are known after preparing.
        // Taking them from the source keeps the copy independent of the exact table layout.
        sqlite3_prepare_v2(source,
                           QStringLiteral("SELECT * FROM %1 LIMIT 0;").arg(table).toUtf8().constData(), -1,
                           &columns, nullptr);
        QStringList names, marks;
        for (int k = 0; k < sqlite3_column_count(columns); ++k) {
            const QString name = QString::fromUtf8(sqlite3_column_name(columns, k));
            // ID is left out of both statements, since a copied id could collide with a row the
            // target already holds. The other columns go over unchanged, so no value that refers
            // to another row is rewritten to a new id.
            if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
                continue;
            names << name;
            marks << QStringLiteral("?");
        }
        sqlite3_finalize(columns);
        const QString list = names.join(QStringLiteral(", "));
        // For a table t with columns ID, A and B and root id 1 the pair becomes SELECT A, B FROM t
        // WHERE ID <> 1; and INSERT INTO t(A, B) VALUES(?, ?);
        const QByteArray select = QStringLiteral("SELECT %1 FROM %2 WHERE ID <> %3;")
                                      .arg(list, QString::fromUtf8(table))
                                      .arg(rootId)
                                      .toUtf8();
        const QByteArray insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3);")
                                      .arg(QString::fromUtf8(table), list, marks.join(QStringLiteral(", ")))
                                      .toUtf8();
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(source, select.constData(), -1, &read, nullptr);
        sqlite3_prepare_v2(target, insert.constData(), -1, &write, nullptr);
        const int n = int(names.size());
        while (sqlite3_step(read) == SQLITE_ROW) {
            // Both statements list the columns in the same order, so result column k belongs to
            // parameter k + 1: SQLite counts columns from 0 and parameters from 1. Binding the
            // value object keeps its type, including NULL and blobs.
            for (int k = 0; k < n; ++k)
                sqlite3_bind_value(write, k + 1, sqlite3_column_value(read, k));
            benchmark::DoNotOptimize(sqlite3_step(write));
            // A stepped statement must be reset before it can be bound and run again. The old
            // bindings survive the reset, but the loop above replaces them all for the next row.
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    }
    Exec(target, "COMMIT");
}

void BM_TreeCopyToNewFile(benchmark::State& state) {
    // Declared before the databases and so destroyed after them, when their files are no longer in
    // use.
    QTemporaryDir dir;
    auto source = OpenFile(dir.filePath(QStringLiteral("source.vxb")));
    if (!source) {
        state.SkipWithError("no source file");
        return;
    }
    // Built once, outside the clock, and copied again in every iteration.
    CBranch* machine = BuildMachine(*source);
    const int32_t rootId = source->GetTreeRoot()->GetId();
    std::vector<double> ratios;
    bool plainFirst = false;
    bool copied = true;
    int run = 0;
    for (auto _ : state) {
        // The number gives both sides a new file per iteration, so neither copies into a database
        // filled by an earlier run. Creating and opening them is not timed.
        ++run;
        auto ours = OpenFile(dir.filePath(QStringLiteral("ours%1.vxb").arg(run)));
        auto plain = OpenFile(dir.filePath(QStringLiteral("plain%1.vxb").arg(run)));
        if (!ours || !plain) {
            state.SkipWithError("no target file");
            return;
        }
        double oursSeconds = 0, plainSeconds = 0;
        for (int side = 0; side < 2; ++side) {
            // With plainFirst false, side 0 gives true == false, so the copy task runs first and
            // side 1 runs the plain copy. With plainFirst true the order is reversed.
            const bool runPlain = (side == 0) == plainFirst;
            const auto t0 = Clock::now();
            if (runPlain) {
                CopyRaw(source->Raw(), plain->Raw(), rootId);
            } else {
                // As its callers run it: inside one transaction of the new file.
                TreeCopyJob job;
                // The machine goes below the root of the new file; copyData asks for its measured
                // data as well as the tree items.
                job.pairs = {{machine, ours->GetTreeRoot()}};
                job.copyData = true;
                ours->BeginTransaction();
                CDBTree::RunCopyToDatabaseTask(nullptr, job);
                ours->CommitTransaction();
                // A result of 1 counts as success. One failed run keeps the flag false until the
                // check after the loop.
                copied = copied && job.result == 1;
            }
            (runPlain ? plainSeconds : oursSeconds) =
                std::chrono::duration<double>(Clock::now() - t0).count();
        }
        plainFirst = !plainFirst;
        // Dividing two times of the same iteration lets slow changes in disk or machine load act
        // on both and largely cancel.
        ratios.push_back(oursSeconds / plainSeconds);
        state.SetIterationTime(oursSeconds);
        ours->CloseDatabase();
        plain->CloseDatabase();
    }
    if (!copied)
        state.SkipWithError("the copy failed");
    state.counters["ratio_to_raw_copy"] = Median(ratios);
    // The 1 is the machine, then 50 points with 20 cells: 1,051 items per iteration, 3,153 for
    // three.
    state.SetItemsProcessed(int64_t(state.iterations()) * (1 + kPoints * (1 + kCellsPerPoint)));
    source->CloseDatabase();
}
// Manual time makes the reported time that of the copy task alone; the plain copy shows up in the
// ratio counter.
BENCHMARK(BM_TreeCopyToNewFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
