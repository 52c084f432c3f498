// The level and shock-factor trends of one ultrasound cell of 10,000 records on a real
// database file, from a fresh buffer with the record cache emptied (each record's values
// read once), against a plain loop: one prepared SQLite statement reads each record's stored
// data, which is unpacked and its two doubles decoded. Goal <= 2.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "RecordFileBenchSupport.h"
#include "core/CompressedBlock.h"
#include "graphs/trend/BufferUsound.h"
#include "graphs/trend/USNTrendGenerator.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds one database of ultrasound records a single time, then times two ways of adding up the
// same stored values. TheFixture holds the database, cell and graph parameters that both timed
// functions share. TimeTrends and TimeTrendsBaseline each empty the record cache, take thread CPU
// time around their work and leave their sum in a global. BM_UltrasoundTrends passes both to
// MedianRatio and afterwards compares the sums, so a quick reader that returns wrong values is
// noticed.
constexpr int kRecords = 10000;

// Members are destroyed in reverse order, so db goes before dir deletes the folder with the
// database file in it.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    CDataCellUltrasound* cell = nullptr;
    GraphParams params;
    // Set by the constructor's last step alone; each early return leaves it false.
    bool ok = false;

    Fixture() {
        g_UserGlobalSettings.DispTimeIntSize = -1;
        path = dir.filePath(QStringLiteral("ultrasound.vxb"));
        CBranch* point = recordbench::CreatePumpPoint(path, db);
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellUltrasound>(db.get(), point, CDataCellUltrasound::kDataType,
                                                         QStringLiteral("US"));
        if (!cell)
            return;
        const float samples[4] = {0.5f, 0.25f, 0.125f, 0.0625f};
        const uint64_t t0 = 130000000000000000ull;
        // One transaction spans the 10,000 inserts, since SQLite would otherwise commit each one
        // separately. A failed store returns before the commit.
        db->BeginTransaction();
        // Cycles of 4, 17 and 9 have no common factor, so a combination returns only after 612
        // records. Record 10 gets 2, 40.0 and 1.75, with a time 6,000,000,000 above t0.
        for (int r = 0; r < kRecords; ++r) {
            if (!cell->StoreUltrasoundRecordValues(0, t0 + uint64_t(r) * 600000000ull, r % 4, 30.0 + r % 17,
                                                   1.5 + (r % 9) * 0.25, 4, samples, 1.0, 3, 0, 0))
                return;
        }
        db->CommitTransaction();
        params.ViewParams = new GraphView;
        params.ViewParams->ViewType = 1;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        // Reads the index back and accepts the fixture only if it lists exactly the stored number
        // of records.
        ok = cell->GetRecordIndex(index, n, nullptr, 0, 0) && n == uint64_t(kRecords);
    }
};

// A function-local static, so the database is built at the first call and reused by later ones.
Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// The sum of both trends' values on each side, compared after the runs.
double g_Measured = 0;
double g_Baseline = 0;

double TimeTrends(Fixture& f) {
    // Done before the clock starts, so emptying the cache is not part of the time.
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    double sum = 0;
    {
        // The inner block makes the buffer's construction and destruction both fall inside the
        // measured span.
        CBuffer_Usound buffer(f.db.get(), &f.params, nullptr);
        for (CUSNTrendGenerator* g : {buffer.GetLevelGenerator(), buffer.GetShockGenerator()}) {
            std::vector<MeasValue> values;
            g->ReadTrendValues(0, values, 0);
            for (const MeasValue& v : values)
                sum += v.value1;
        }
    }
    const double end = benchtime::ThreadCpuSeconds();
    g_Measured = sum;
    return end - start;
}

double TimeTrendsBaseline(Fixture& f) {
    f.db->FreeRecordCache();
    const double start = benchtime::ThreadCpuSeconds();
    double sum = 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    sqlite3* raw = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // The table name is put in as text because an SQL parameter cannot stand for a table; only the
    // Id is bound.
    const QByteArray sql =
        QStringLiteral("SELECT Data FROM %1 WHERE Id = ?;").arg(f.db->GetDynTableName(f.cell)).toUtf8();
    // The steps run in order and stop at the first failure. The sum then stays 0, which the
    // comparison after the runs shows as a difference.
    if (f.cell->GetRecordIndex(index, n, nullptr, 0, 0) &&
        sqlite3_open_v2(QFile::encodeName(f.path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        // Zero-filled, so a record that cannot be read or unpacked adds 0 to the sum.
        std::vector<double> level(n), shock(n);
        std::vector<uint8_t> data;
        for (uint64_t i = 0; i < n; ++i) {
            sqlite3_bind_int(stmt, 1, index[i].Id);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                // SQLite keeps this pointer valid only until the statement is stepped, reset or
                // finalized, so the unpacking has to come before the reset below.
                const void* blob = sqlite3_column_blob(stmt, 0);
                const uint64_t size = uint64_t(sqlite3_column_bytes(stmt, 0));
                uint32_t length = 0;
                if (GetBlockUncompressedSize(blob, size, length) && length >= 16) {
                    data.resize(length);
                    if (UncompressBlock(blob, size, data.data(), length) && length >= 16) {
                        // Bytes 0 to 7 are the level and 8 to 15 the shock factor, hence the
                        // minimum length of 16.
                        std::memcpy(&level[i], data.data(), 8);
                        std::memcpy(&shock[i], data.data() + 8, 8);
                    }
                }
            }
            // Without the reset, SQLite refuses to bind the next Id to a statement that has been
            // stepped.
            sqlite3_reset(stmt);
        }
        for (uint64_t i = 0; i < n; ++i)
            sum += level[i] + shock[i];
    }
    // Both calls accept null, so failed steps need no branch. The statement goes first because
    // sqlite3_close refuses a connection with open statements.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    const double end = benchtime::ThreadCpuSeconds();
    g_Baseline = sum;
    return end - start;
}

// The sums are compared only if MedianRatio returns true. The tolerance is relative: the stored
// values add up to 404,973, so a difference of about 0.4 passes.
void BM_UltrasoundTrends(benchmark::State& state) {
    if (benchtime::MedianRatio(state, TheFixture(), TimeTrends, TimeTrendsBaseline,
                               "Level and shock-factor trends of 10,000 ultrasound records", 2.0) &&
        std::fabs(g_Measured - g_Baseline) > 1e-6 * std::max(1.0, std::fabs(g_Baseline)))
        std::printf("values differ, %.6f against %.6f\n", g_Measured, g_Baseline);
}

BENCHMARK(BM_UltrasoundTrends)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
