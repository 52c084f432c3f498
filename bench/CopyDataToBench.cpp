// CopyDataTo of a spectrum cell with 10,000 records into a cell of a second database file,
// against the plain sqlite3 API reading the same rows from the source file and inserting the
// same bytes into a fresh copy of the same destination file in one transaction. Both run in the
// same iterations; the ratio is reported as a counter.
#include "BenchTiming.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreeItem.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cfloat>
#include <chrono>
#include <ctime>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RecordCount = 10000;
constexpr int LineCount = 400;
// The SQL strings in this file spell the same id out as 8, so a change here has to be made there
// too.
constexpr int32_t CellId = 8;

using benchtime::Seconds;

// The processor time of this thread: on a busy machine the wall times of the two copies wait
// for others in different measure.
double ThreadSeconds() {
    // This clock stands still while the thread waits, for instance for the disk, and does not
    // count work done on other threads.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A database file with the schema, the shared record table and the spectrum cell 8.
struct CellFile {
    // Members are destroyed in reverse order, so the tree goes before the database object it was
    // built on.
    DB_SQLite db{QStringLiteral("Bench"), nullptr};
    std::unique_ptr<I_DB_TreeItem> root;
    CDataCellSpec* cell = nullptr;

    bool Create(const QString& path) {
        if (!db.Create(path) || !db.CreateOrUpgradeSchema(nullptr, 0, 100))
            return false;
        // Execute has to report exactly 1 for the single inserted row. The row must exist before
        // Attach, which reads the cell back by its id.
        return db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(8, 'Spec', 7);")) ==
                   1 &&
               Attach();
    }
    // The file is a copy of one that Create has already filled, so neither the schema nor the cell
    // row is made again here.
    bool Open(const QString& path) { return db.CSqliteDb::Open(path, 10000) && Attach(); }
    bool Attach() {
        db.SetRouteFormat(1);
        root = std::make_unique<I_DB_TreeItem>(&db);
        root->SetName(QStringLiteral("Plant"));
        cell = new CDataCellSpec(&db, nullptr);
        // The id is set before ReadCell, which is given nothing but the cell object to tell which
        // row to load.
        cell->SetId(CellId);
        root->InsertChildSorted(cell);
        return db.ReadCell(cell);
    }
};

struct Fixture {
    // The directory is declared first and so destroyed last, after src has closed its database
    // file inside it.
    QTemporaryDir dir;
    QString source;
    QString empty;
    CellFile src;
    // This stays false on every early return of the constructor, and the benchmark then stops with
    // an error instead of measuring a half-filled file.
    bool ok = false;

    Fixture() {
        SetSchemaPauseFunction([](int) {});
        source = dir.filePath(QStringLiteral("source.vxb"));
        empty = dir.filePath(QStringLiteral("empty.vxb"));
        {
            // The inner scope closes this database before FreshTarget copies its file, so the
            // copies are taken from a file nobody has open.
            CellFile target;
            if (!target.Create(empty))
                return;
        }
        if (!src.Create(source))
            return;
        std::vector<DynSample> samples(LineCount);
        // One transaction for all records avoids a sync to disk per row. It has to be committed
        // before the run, because PlainCopy reads the file through a connection of its own and
        // would not see uncommitted rows.
        src.db.BeginTransaction();
        for (int i = 0; i < RecordCount; ++i) {
            // The values repeat every 113 lines and shift with the record, so neighbouring records
            // differ. For i = 5 and k = 20 the sum is 145, the remainder 32 and the sample 0.32.
            for (int k = 0; k < LineCount; ++k)
                samples[size_t(k)] = {float((k * 7 + i) % 113) * 0.01f, 0};
            int32_t id = 0;
            // Times rise by 10,000,000 per record, so no two records share one.
            const uint64_t time = 130000000000000000ull + uint64_t(i) * 10000000ull;
            if (!src.cell->StoreDynRecordValues(id, time, LineCount, 1.0, 25.0, 0, 0, samples.data(), 1.f, 3,
                                                0))
                return;
        }
        src.db.CommitTransaction();
        ok = true;
    }
    // A fresh copy of the empty destination file.
    QString FreshTarget(const char* name) const {
        const QString path = dir.filePath(QLatin1String(name));
        // QFile::copy refuses to overwrite, so the file left by the previous iteration has to go
        // first. An empty string tells the caller that the copy failed.
        QFile::remove(path);
        return QFile::copy(empty, path) ? path : QString();
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// These 20 names serve both the SELECT and the INSERT. Their number must match the 20 placeholders
// and the bind loop in PlainCopy; CellId is left out because the INSERT writes it as a literal.
constexpr const char* Columns =
    "Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, "
    "FFTWindow, Speed_Hz, Flags, MaxSeverityId, Type, Instrument, XmlParams, Labels";

// The plain copy: every source row read and its columns bound into one insert each, in one
// transaction, with the durability settings the database object uses.
int64_t PlainCopy(const QString& source, const QString& target) {
    sqlite3* in = nullptr;
    sqlite3* out = nullptr;
    // The result stays -1 until both statements are prepared, so a failed open or prepare cannot
    // be taken for an empty table. A read that ends early gives a short count, which the caller
    // rejects by comparing with RecordCount.
    int64_t rows = -1;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &in, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_open_v2(QFile::encodeName(target).constData(), &out, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(out, "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE; BEGIN;", nullptr, nullptr,
                     nullptr) == SQLITE_OK) {
        const QByteArray select =
            QByteArray("SELECT ") + Columns + " FROM Tbl_Cell_Dyns WHERE CellId = 8 ORDER BY ID;";
        const QByteArray insert = QByteArray("INSERT INTO Tbl_Cell_Dyns(CellId, ") + Columns +
                                  ") VALUES(8,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        if (sqlite3_prepare_v2(in, select.constData(), -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(out, insert.constData(), -1, &write, nullptr) == SQLITE_OK) {
            rows = 0;
            while (sqlite3_step(read) == SQLITE_ROW) {
                // Result columns count from 0 but parameters from 1, hence the shift. Binding the
                // value as it is keeps its storage type, with no conversion in between.
                for (int c = 0; c < 20; ++c)
                    sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
                if (sqlite3_step(write) != SQLITE_DONE) {
                    rows = -1;
                    break;
                }
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                // The old bindings survive the reset, but the loop overwrites all 20.
                sqlite3_reset(write);
                ++rows;
            }
        }
        // Statements are finalized before the commit and the close, since sqlite3_close does not
        // close a connection that still has some. Finalizing a null statement does nothing, so the
        // failure paths can share this code.
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        if (sqlite3_exec(out, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
            rows = -1;
    }
    sqlite3_close(in);
    sqlite3_close(out);
    return rows;
}

// Counts through a separate read-only connection, so only rows that were really committed to the
// file are seen. Any failure gives -1, which never equals RecordCount.
int64_t CountRows(const QString& path) {
    sqlite3* db = nullptr;
    int64_t n = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = 8;", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

void BM_CopyDataTo(benchmark::State& state) {
    Fixture& f = Data();
    if (!f.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    // The limits span the whole finite range of double, so neither of them cuts off a record; the
    // row count after the copy confirms it.
    CopyDataSelection all;
    all.Mode = 0;
    all.From = -DBL_MAX;
    all.To = DBL_MAX;
    double ours = 0;
    double plain = 0;
    double oursCpu = 0;
    double plainCpu = 0;
    for (auto _ : state) {
        // Every copy starts from an empty destination and a source without cached records.
        f.src.db.ClearDynRecordCache();
        f.src.cell->ResetDataCache(-1);
        const QString ourPath = f.FreshTarget("ours.vxb");
        const QString plainPath = f.FreshTarget("plain.vxb");
        // The target lives on the heap so that it can be closed in the middle of the iteration,
        // before its rows are counted.
        auto target = std::make_unique<CellFile>();
        if (ourPath.isEmpty() || plainPath.isEmpty() || !target->Open(ourPath)) {
            state.SkipWithError("destination failed");
            break;
        }
        // The processor clock is read just outside the wall clock for the first copy, and c1 and
        // t1 serve as the end of one copy and the start of the other.
        const double c0 = ThreadSeconds();
        auto t0 = Clock::now();
        const int copied = f.src.cell->CopyDataTo(target->cell, &all, nullptr, 0, 100);
        auto t1 = Clock::now();
        const double c1 = ThreadSeconds();
        const int64_t rows = PlainCopy(f.source, plainPath);
        auto t2 = Clock::now();
        const double c2 = ThreadSeconds();
        // Closing the target ends its connection before CountRows opens the same file. This lies
        // after t2 and is not timed.
        target.reset();
        if (copied != 1 || rows != RecordCount || CountRows(ourPath) != RecordCount) {
            state.SkipWithError("copy failed");
            break;
        }
        ours += Seconds(t0, t1);
        // This interval covers all of PlainCopy, including opening and closing its two files.
        plain += Seconds(t1, t2);
        oursCpu += c1 - c0;
        plainCpu += c2 - c1;
        state.SetIterationTime(Seconds(t0, t1));
    }
    // If the loop was left before a full iteration, both sums are still 0 and the ratio would have
    // no meaning.
    if (plain > 0)
        state.counters["ratio_to_plain_copy"] = ours / plain;
    if (plainCpu > 0)
        state.counters["cpu_ratio_to_plain_copy"] = oursCpu / plainCpu;
}
BENCHMARK(BM_CopyDataTo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
