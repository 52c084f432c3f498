// Saving and reading 2,000 kind-0 spectra of 3,200 lines through the database object, against
// raw SQLite with zlib doing the same work (compress2 at level 1 behind a 68-byte header and
// one prepared INSERT of the same 20 columns per record; one prepared SELECT by id and
// uncompress), in one transaction, in the same iterations. Reports the median ratios.
#include "BenchTiming.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Together with kLines this fixes the load: SavePlain and ReadPlain count 5 bytes a line, so a
// record is 16,000 bytes before compression and an iteration moves 32 MB to and from each
// database.
constexpr int kRecords = 2000;
constexpr int kLines = 3200;

using benchtime::Seconds;

using benchtime::Median;

// Opens the connection held by the base class to SavePlain and ReadPlain, so that the raw
// statements run on a file and connection set up exactly like the measured one. The handle stays
// with the database object; users of Raw() must not close it.
class BenchDb : public DB_SQLite {
public:
    BenchDb() : DB_SQLite(QStringLiteral("bench"), nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

// A cell with just enough behaviour for record calls: it carries an id and reports itself dynamic.
// InsertIntoDb does nothing because MakeFile writes the cell's row by SQL.
class BenchCell : public CDataCell {
public:
    BenchCell(I_Db* db, int32_t id) : CDataCell(db, nullptr) { SetId(id); }
    bool IsDynamic() const override { return true; }
    bool InsertIntoDb() override { return true; }
};

std::vector<DynSample> Spectrum(int seed) {
    std::vector<DynSample> items(kLines);
    for (int i = 0; i < kLines; ++i)
        items[size_t(i)] = {float(std::fabs(std::sin(0.01 * i + seed)) * 3.0 + 0.001 * (i % 17)), 0};
    return items;
}

// The schema must exist before the row can be inserted. Id 5 is repeated in the BenchCell that
// BM_DynRecords makes and in the INSERT of SavePlain, so the three change together.
void MakeFile(BenchDb& db, const QString& path) {
    db.Create(path);
    db.CreateOrUpgradeSchema(nullptr, 0, 100);
    db.SetRouteFormat(1);
    db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(5, 'c', 8);"));
}

// Returns the ids in record order; ReadOurs needs them to find the same records again.
std::vector<int> SaveOurs(BenchDb& db, BenchCell& cell, const std::vector<std::vector<DynSample>>& spectra) {
    std::vector<int> ids;
    db.BeginTransaction();
    for (int r = 0; r < kRecords; ++r) {
        DynRecordHeader h;
        h.Time = MsToFileTime(8.1e11 + r * 1000.0);
        h.ItemCount = kLines;
        h.FFTWindow = 2;
        // Handed in as -1 and collected after the call as the id of the saved record.
        int id = -1;
        db.SaveSpectrumRecordKind0(&cell, id, h, spectra[size_t(r)].data());
        ids.push_back(id);
    }
    db.CommitTransaction();
    return ids;
}

void SavePlain(sqlite3* raw, const std::vector<std::vector<DynSample>>& spectra) {
    sqlite3_stmt* insert = nullptr;
    // CellId is fixed in the text, which leaves 19 parameters: 1 is Time, 2 Data, 3 Size, 4
    // DataLength, 5 to 18 the numeric columns from DataStep to Instrument, and 19 XmlParams.
    sqlite3_prepare_v2(
        raw,
        "INSERT INTO Tbl_Cell_Dyns(CellId, Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, "
        "Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags, MaxSeverityId, Type, Instrument, "
        "XmlParams) VALUES(5,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &insert, nullptr);
    sqlite3_exec(raw, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    // compressBound gives the largest size zlib can need for this input, so the one buffer fits
    // any record behind its 68-byte header.
    std::vector<uint8_t> block(68 + compressBound(kLines * 5));
    for (int r = 0; r < kRecords; ++r) {
        const auto& items = spectra[size_t(r)];
        // compress2 reads the room from n and writes the used size back, so n is set anew for each
        // record. Left alone, it would offer the next record only the size of the previous one.
        uLongf n = uLongf(block.size() - 68);
        std::memset(block.data(), 0, 68);
        const uint32_t len = kLines * 5;
        std::memcpy(block.data(), &len, 4);
        compress2(block.data() + 68, &n, reinterpret_cast<const Bytef*>(items.data()), len, 1);
        sqlite3_bind_double(insert, 1, 8.1e11 + r * 1000.0);
        // SQLITE_STATIC makes SQLite keep the pointer without a copy. The block therefore has to
        // stay unchanged until sqlite3_step has run; the next pass rewrites it but binds it again
        // before stepping.
        sqlite3_bind_blob(insert, 2, block.data(), int(68 + n), SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, int(68 + n));
        sqlite3_bind_int(insert, 4, kLines);
        for (int k = 5; k <= 18; ++k)
            sqlite3_bind_double(insert, k, 1.0);
        sqlite3_bind_text(insert, 19,
                          "<DynParamXml><zoom>DX0</zoom><redval>DX0</redval><flags>0</flags></DynParamXml>",
                          -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(sqlite3_step(insert));
        // A statement has to be reset before its parameters can be bound again.
        sqlite3_reset(insert);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
}

// Serves for both the cold and the cached measurement; what differs is whether the caller cleared
// the cache just before.
void ReadOurs(BenchDb& db, BenchCell& cell, const std::vector<int>& ids) {
    DynRecordHeader h;
    std::vector<uint8_t> data;
    int flags = 0;
    for (int id : ids) {
        db.ReadDynRecordData(&cell, id, h, data, flags);
        benchmark::DoNotOptimize(data.data());
    }
}

void ReadPlain(sqlite3* raw, const std::vector<int>& ids) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(
        raw,
        "SELECT Time, Data, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, "
        "Speed_Hz, Flags, MaxSeverityId, Type, Instrument, XmlParams FROM Tbl_Cell_Dyns WHERE ID = ?",
        -1, &select, nullptr);
    std::vector<uint8_t> out(kLines * 5);
    for (int id : ids) {
        sqlite3_bind_int(select, 1, id);
        if (sqlite3_step(select) == SQLITE_ROW) {
            const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select, 1));
            const int n = sqlite3_column_bytes(select, 1);
            // uncompress takes the room from len and overwrites it with the size produced, so it
            // starts from the full 16,000 for each row.
            uLongf len = uLongf(out.size());
            // Fetches DataLength to Instrument, columns 2 to 16, so that the baseline also pays
            // for reading the other fields. XmlParams follows as text.
            for (int k = 2; k < 17; ++k)
                benchmark::DoNotOptimize(sqlite3_column_double(select, k));
            benchmark::DoNotOptimize(sqlite3_column_text(select, 17));
            uncompress(out.data(), &len, blob + 68, uLong(n - 68));
            benchmark::DoNotOptimize(out.data());
        }
        // Comes after uncompress because the blob pointer is valid only until the statement is
        // stepped, reset or finalized.
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
}

void BM_DynRecords(benchmark::State& state) {
    SetSchemaPauseFunction([](int) {});
    QTemporaryDir dir;
    BenchDb ours, plain;
    MakeFile(ours, dir.filePath(QStringLiteral("ours.vxb")));
    MakeFile(plain, dir.filePath(QStringLiteral("plain.vxb")));
    BenchCell cell(&ours, 5);
    std::vector<std::vector<DynSample>> spectra;
    for (int r = 0; r < kRecords; ++r)
        spectra.push_back(Spectrum(r));
    std::vector<double> save, read, cached;
    for (auto _ : state) {
        // Both tables start empty in each iteration, so the files do not grow from one to the
        // next.
        ours.Execute(QStringLiteral("DELETE FROM Tbl_Cell_Dyns;"));
        plain.Execute(QStringLiteral("DELETE FROM Tbl_Cell_Dyns;"));
        ours.ClearDynRecordCache();
        auto t0 = Clock::now();
        const std::vector<int> ids = SaveOurs(ours, cell, spectra);
        auto t1 = Clock::now();
        SavePlain(plain.Raw(), spectra);
        auto t2 = Clock::now();
        // Relies on the emptied table numbering its new rows from 1, so index 0 stands for id 1
        // and index 1,999 for id 2,000.
        std::vector<int> plainIds(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            plainIds[i] = int(i + 1);
        // Saving may have left records in the cache; without this the first read would not be a
        // cold one.
        ours.ClearDynRecordCache();
        auto t3 = Clock::now();
        ReadOurs(ours, cell, ids);
        auto t4 = Clock::now();
        ReadPlain(plain.Raw(), plainIds);
        auto t5 = Clock::now();
        ReadOurs(ours, cell, ids); // now from the cache
        auto t6 = Clock::now();
        // Ratios are taken within one iteration, so a slow spell of the machine tends to hit both
        // sides. 40 ms against 32 ms gives 1.25. The cached read is compared with the same plain
        // read as the cold one.
        save.push_back(Seconds(t0, t1) / Seconds(t1, t2));
        read.push_back(Seconds(t3, t4) / Seconds(t4, t5));
        cached.push_back(Seconds(t5, t6) / Seconds(t4, t5));
        // The reported time is our save plus our cold read; the baseline and the cached read
        // appear only in the ratios.
        state.SetIterationTime(Seconds(t0, t1) + Seconds(t3, t4));
    }
    state.counters["save_ratio"] = Median(save);
    state.counters["read_ratio"] = Median(read);
    state.counters["cached_read_ratio"] = Median(cached);
    SetSchemaPauseFunction(nullptr);
}
BENCHMARK(BM_DynRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
