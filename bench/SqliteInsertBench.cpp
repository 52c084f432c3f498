// Inserting 100k rows (an integer, a double and a 64-byte blob) in one transaction through the
// connection wrapper, against one plain SQLite statement prepared once and reset and rebound
// for every row, on the same connection in the same iterations. Each benchmark reports the
// median of its per-iteration time ratios to that baseline.
#include "BenchTiming.h"
#include "database/sqlite/SqliteDb.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;

const QString kInsert = QStringLiteral("INSERT INTO %1(Num, Dbl, Bin) VALUES(?, ?, ?)");

using benchtime::Seconds;

using benchtime::Median;

// The wrapper, with its connection handed to the plain baseline.
class BenchDb : public CSqliteDb {
public:
    BenchDb() : CSqliteDb(nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

struct Fixture {
    QTemporaryDir dir;
    BenchDb db;

    Fixture() { db.Create(dir.filePath(QStringLiteral("bench.vxb"))); }

    void FreshTable(const QString& name) {
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
        db.Execute(
            QStringLiteral("CREATE TABLE %1(ID INTEGER PRIMARY KEY ASC, Num INTEGER, Dbl REAL, Bin BLOB)")
                .arg(name));
    }
};

// Rows through the wrapper: ExecuteInsert (with the new id) or ExecuteBound.
void InsertThroughWrapper(BenchDb& db, bool withId) {
    const QString sql = kInsert.arg(QStringLiteral("Ours"));
    int32_t num = 0;
    double dbl = 0;
    std::array<uint8_t, 64> bin{};
    const SqlBindingList bindings{
        {&num, 4, COLTYPE_INT}, {&dbl, 8, COLTYPE_DOUBLE}, {bin.data(), bin.size(), COLTYPE_BLOB}};
    db.BeginTransaction();
    int32_t id = 0;
    for (int i = 0; i < kRows; ++i) {
        num = i;
        dbl = i * 0.5;
        bin[0] = uint8_t(i);
        if (withId)
            benchmark::DoNotOptimize(db.ExecuteInsert(sql, bindings, id));
        else
            benchmark::DoNotOptimize(db.ExecuteBound(sql, bindings));
    }
    db.Commit();
}

// The same rows by one plain statement, reset and rebound per row.
void InsertPlain(sqlite3* raw, bool withId) {
    const QString sql = kInsert.arg(QStringLiteral("Plain"));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_exec(raw, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_prepare16_v2(raw, sql.utf16(), -1, &stmt, nullptr);
    std::array<uint8_t, 64> bin{};
    for (int i = 0; i < kRows; ++i) {
        bin[0] = uint8_t(i);
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_double(stmt, 2, i * 0.5);
        sqlite3_bind_blob64(stmt, 3, bin.data(), bin.size(), SQLITE_STATIC);
        benchmark::DoNotOptimize(sqlite3_step(stmt));
        if (withId)
            benchmark::DoNotOptimize(sqlite3_last_insert_rowid(raw));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

void RunInsertBench(benchmark::State& state, bool withId) {
    Fixture f;
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        f.FreshTable(QStringLiteral("Ours"));
        f.FreshTable(QStringLiteral("Plain"));
        // Alternating the order keeps file growth and cache warmth from favouring one side.
        double ours = 0, plain = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runPlain = (side == 0) == plainFirst;
            const auto t0 = Clock::now();
            if (runPlain)
                InsertPlain(f.db.Raw(), withId);
            else
                InsertThroughWrapper(f.db, withId);
            (runPlain ? plain : ours) = Seconds(t0, Clock::now());
        }
        plainFirst = !plainFirst;
        ratios.push_back(ours / plain);
        state.SetIterationTime(ours);
    }
    state.counters["ratio_to_plain_statement"] = Median(ratios);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_ExecuteInsert(benchmark::State& state) {
    RunInsertBench(state, true);
}
BENCHMARK(BM_ExecuteInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExecuteBound(benchmark::State& state) {
    RunInsertBench(state, false);
}
BENCHMARK(BM_ExecuteBound)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
