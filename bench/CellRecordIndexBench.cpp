// The record index of a spectrum cell with 100,000 records stored through the cell, on a real
// database file: (a) loaded after the cache was reset, against the plain sqlite3 API running the
// same SELECT of the header columns and reading every column; (b) handed out while the index is
// current, against the same plain read. Both ratios are reported as counters of one run.
#include "BenchTiming.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreeItem.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RecordCount = 100000;
constexpr int32_t CellId = 8;

using benchtime::Seconds;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    DB_SQLite db{QStringLiteral("Bench"), nullptr};
    std::unique_ptr<I_DB_TreeItem> root;
    CDataCellSpec* cell = nullptr;
    bool ok = false;

    Fixture() {
        SetSchemaPauseFunction([](int) {});
        path = dir.filePath(QStringLiteral("plant.vxb"));
        if (!db.Create(path) || !db.CreateOrUpgradeSchema(nullptr, 0, 100))
            return;
        db.SetRouteFormat(1); // the shared record table
        if (db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(8, 'Spec', 7);")) != 1)
            return;
        root = std::make_unique<I_DB_TreeItem>(&db);
        root->SetName(QStringLiteral("Plant"));
        cell = new CDataCellSpec(&db, nullptr);
        cell->SetId(CellId);
        root->InsertChildSorted(cell);
        if (!db.ReadCell(cell))
            return;
        DynSample samples[16];
        for (int k = 0; k < 16; ++k)
            samples[k] = {float(k) * 0.25f, 0};
        // One transaction: the set-up, not the file's sync per record, is not what is measured.
        db.BeginTransaction();
        for (int i = 0; i < RecordCount; ++i) {
            int32_t id = 0;
            const uint64_t time = 130000000000000000ull + uint64_t(i) * 10000000ull;
            if (!cell->StoreDynRecordValues(id, time, 16, 1.0, 25.0, 0, 0, samples, 1.f, 3, 0))
                return;
        }
        db.CommitTransaction();
        ok = true;
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// The plain read: the loader's statement over the same rows, every column read.
int64_t PlainRead(sqlite3* raw) {
    static const char* const sql =
        "SELECT Id, Time, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, "
        "FFTWindow, Speed_Hz, Type, Instrument, MaxSeverityId, XmlParams "
        "FROM Tbl_Cell_Dyns WHERE CellId = 8 ORDER BY Id ASC;";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    int64_t rows = 0;
    double sum = 0;
    size_t text = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += sqlite3_column_int(stmt, 0);
        const unsigned char* t = sqlite3_column_text(stmt, 1);
        text += t ? size_t(sqlite3_column_bytes(stmt, 1)) : 0;
        sum += sqlite3_column_int(stmt, 2);
        sum += sqlite3_column_double(stmt, 3);
        for (int c = 4; c <= 9; ++c)
            sum += sqlite3_column_double(stmt, c);
        sum += sqlite3_column_int(stmt, 10);
        sum += sqlite3_column_int(stmt, 11);
        sum += sqlite3_column_double(stmt, 12);
        for (int c = 13; c <= 15; ++c)
            sum += sqlite3_column_int(stmt, c);
        const unsigned char* x = sqlite3_column_text(stmt, 16);
        text += x ? size_t(sqlite3_column_bytes(stmt, 16)) : 0;
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(text);
    return rows;
}

sqlite3* OpenPlain(const QString& path) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(raw);
        return nullptr;
    }
    return raw;
}

// Times GetRecordIndex against the plain read in the same iterations; with `reset` the cache is
// dropped first so that each call loads the index, without it every call finds it current.
void MeasureIndex(benchmark::State& state, bool reset) {
    Fixture& f = Data();
    sqlite3* raw = f.ok ? OpenPlain(f.path) : nullptr;
    if (!raw) {
        state.SkipWithError("set-up failed");
        return;
    }
    f.cell->ResetDataCache(-1);
    if (!reset) {
        // Loaded once before timing: every timed call finds the index current.
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!f.cell->GetRecordIndex(entries, count, nullptr, 0, 0))
            state.SkipWithError("load failed");
    }
    double ours = 0, plain = 0;
    for (auto _ : state) {
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (reset)
            f.cell->ResetDataCache(-1);
        auto t0 = Clock::now();
        const bool got = f.cell->GetRecordIndex(entries, count, nullptr, 0, 0);
        benchmark::DoNotOptimize(entries.get());
        auto t1 = Clock::now();
        const int64_t rows = PlainRead(raw);
        auto t2 = Clock::now();
        if (!got || count != uint64_t(RecordCount) || rows != RecordCount)
            state.SkipWithError("read failed");
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    sqlite3_close(raw);
    state.counters["ratio_to_plain_select"] = ours / plain;
}

void BM_CellRecordIndexLoad(benchmark::State& state) {
    MeasureIndex(state, true);
}
BENCHMARK(BM_CellRecordIndexLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CellRecordIndexCurrent(benchmark::State& state) {
    MeasureIndex(state, false);
}
BENCHMARK(BM_CellRecordIndexCurrent)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
