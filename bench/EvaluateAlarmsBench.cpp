// The alarm evaluation of a spectrum cell on a real database file: 2000 records of 1600 lines,
// four bands with two threshold packs each, every record pending. Against plain sqlite3 and zlib
// doing the same work: one query over the same Data blobs, uncompress, the band sums in a plain
// loop and the MaxSeverityId updates in one transaction. The ratio is a counter of the run.
#include "BenchTiming.h"
#include "core/CompressedBlock.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// BM_EvaluateAlarmsSpectrum also checks the row count of PlainEvaluate against this number.
constexpr int RecordCount = 2000;
constexpr int LineCount = 1600;
// The SQL texts in this benchmark write the id as a plain 8, so a change here has to be made there
// too.
constexpr int32_t CellId = 8;

// Ends on the axis of the spectrum; PlainEvaluate divides them by the DataStep of the record to
// get line numbers.
struct BandDef {
    double low, high;
};
constexpr BandDef kBands[4] = {{10, 100}, {100, 400}, {400, 1000}, {1000, 1599}};
// Two packs per band, thresholds in mm/s r.m.s. with the level ids 1 to 4.
struct PackDef {
    // Two rising limits split the values into three ranges, and ids holds the state for each range
    // from low to high. A value of 1.3 gives state 2 in the first pack (0.8 reached, 1.6 not) and
    // state 3 in the second (1.2 reached, 2.4 not).
    double limits[2];
    int32_t ids[3];
};
constexpr PackDef kPacks[2] = {{{0.8, 1.6}, {1, 2, 3}}, {{1.2, 2.4}, {1, 3, 4}}};
// Indexed by state id; has to match the Severity column inserted into Tbl_Severity by the Fixture.
constexpr int32_t kSeverityOfId[5] = {0, 1, 2, 3, 4};

using benchtime::Seconds;

// Builds the database, the cell and its records once for the whole run. Members are destroyed in
// reverse order, so the tree goes before the database it points to, and the database before the
// directory that holds its file.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    DB_SQLite db{QStringLiteral("Bench"), nullptr};
    std::unique_ptr<CBranch> root;
    CDataCellSpec* cell = nullptr;
    // Turns true only at the end of the constructor, so an early return leaves it false and the
    // benchmark stops with an error.
    bool ok = false;

    Fixture() {
        SetSchemaPauseFunction([](int) {});
        path = dir.filePath(QStringLiteral("plant.vxb"));
        if (!db.Create(path) || !db.CreateOrUpgradeSchema(nullptr, 0, 100))
            return;
        db.SetRouteFormat(1); // the shared record table
        if (db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                                      "(1, 'Good', 0, 1), (2, 'Warning', 0, 2), (3, 'Alarm', 0, 3), "
                                      "(4, 'Danger', 0, 4);")) != 1 ||
            db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(8, 'Spec', 7);")) != 1)
            return;
        root = std::make_unique<CBranch>(&db, nullptr, BRANCH_MACHINE);
        root->SetName(QStringLiteral("Fan"));
        cell = new CDataCellSpec(&db, root.get());
        // The id has to be set before ReadCell, as it ties the object to the row 8 inserted above.
        cell->SetId(CellId);
        root->InsertChildSorted(cell);
        if (!db.ReadCell(cell))
            return;
        cell->SetUnit(k220::UnitMmPerS);
        std::vector<std::unique_ptr<BandXml>> bands;
        LimPackVect packs;
        for (int b = 0; b < 4; ++b) {
            auto band = std::make_unique<BandXml>();
            band->guid = QStringLiteral("band-%1").arg(b);
            band->min = kBands[b].low;
            band->max = kBands[b].high;
            band->unit = 1;
            band->detectTp = 1;
            for (const PackDef& p : kPacks) {
                auto pack = std::make_unique<LimitsPack>();
                pack->type = LIMIT_PACK_THRESHOLD;
                pack->unit = k220::UnitMmPerS;
                pack->detectTp = 1;
                // The guid ties a pack to its band; four bands with two packs each give eight
                // packs in one list.
                pack->bandGuid = band->guid;
                for (double t : p.limits)
                    pack->limits.Add(new SDS_DOUBLE(t));
                for (int32_t id : p.ids)
                    pack->alarmId.Add(new SDS_INT(id));
                packs.limVect.Add(pack.release());
            }
            // Moved only now because the packs above still read band->guid.
            bands.push_back(std::move(band));
        }
        cell->SetBands(bands);
        cell->SetLimitPacks(packs);
        if (!cell->InsertIntoDb())
            return;
        std::vector<DynSample> lines(LineCount);
        // A fixed start value and unsigned arithmetic, which wraps by definition, give the same
        // records in every run.
        uint32_t seed = 12345;
        db.BeginTransaction();
        for (int i = 0; i < RecordCount; ++i) {
            for (int k = 0; k < LineCount; ++k) {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits fit a float exactly and give a value from 0 up to but not
                // including 1. It is scaled to below 0.1 for the weakest records and below 0.7 for
                // the strongest, so that the band values fall on different sides of the
                // thresholds.
                lines[size_t(k)] = {float(seed >> 8) / float(1u << 24) * 0.1f * float(1 + i % 7), 0};
            }
            int32_t id = 0;
            const uint64_t time = 130000000000000000ull + uint64_t(i) * 10000000ull;
            if (!cell->StoreDynRecordValues(id, time, LineCount, 1.0, 25.0, 0, 1, lines.data(), 1.f, 0, 0))
                return;
        }
        db.CommitTransaction();
        ok = true;
    }
    // Every record pending again, nothing cached.
    bool Reset() {
        // Zero in MaxSeverityId marks a record as pending; the query of PlainEvaluate selects on
        // it. The result tells only whether this update worked.
        const bool cleared =
            db.Execute(QStringLiteral("UPDATE Tbl_Cell_Dyns SET MaxSeverityId = 0 WHERE CellId = 8;")) == 1;
        db.FreeRecordCache();
        cell->ResetDataCache(-1);
        return cleared;
    }
};

// Built on the first call, so the set-up runs when the benchmark starts and not at program load.
Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// The plain evaluation: one query, uncompress, band sums, updates in one transaction.
int64_t PlainEvaluate(sqlite3* raw) {
    // Returns the number of records evaluated, or -1 if a statement cannot be prepared. An
    // unreadable block ends the loop early, and the caller notices this by the lower count.
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(
            raw,
            "SELECT Id, Data, DataStep FROM Tbl_Cell_Dyns WHERE CellId = 8 AND MaxSeverityId = 0 "
            "ORDER BY Id;",
            -1, &select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(raw, "UPDATE Tbl_Cell_Dyns SET MaxSeverityId = ? WHERE Id = ?;", -1, &update,
                           nullptr) != SQLITE_OK) {
        // The second statement is not prepared if the first fails; both pointers start as null,
        // which sqlite3_finalize accepts.
        sqlite3_finalize(select);
        sqlite3_finalize(update);
        return -1;
    }
    std::vector<uint8_t> buffer;
    // States are collected first and written after the query is finalized, so the updates do not
    // change MaxSeverityId under a query that filters on it.
    std::vector<std::pair<int, int>> states;
    int64_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const int id = sqlite3_column_int(select, 0);
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select, 1));
        const int size = sqlite3_column_bytes(select, 1);
        const double df = sqlite3_column_double(select, 2);
        if (!blob || size < int(kBlockHeaderSize))
            break;
        // The first four bytes of the block hold the uncompressed length. Bit 0 of the byte after
        // them marks data stored as it is, which is copied instead of unpacked.
        uint32_t length;
        std::memcpy(&length, blob, sizeof length);
        buffer.resize(length);
        uLongf produced = length;
        if (blob[4] & 1)
            std::memcpy(buffer.data(), blob + kBlockHeaderSize, length);
        else if (uncompress(buffer.data(), &produced, blob + kBlockHeaderSize,
                            uLong(size) - kBlockHeaderSize) != Z_OK)
            break;
        // A line takes 5 bytes, a float and one more byte, so 8,000 bytes give 1,600 lines.
        const int n = int(length / 5);
        // Starts below every severity, so the first pack sets a state in any case. Later packs
        // replace it only with a higher severity; on a tie the earlier one stays.
        int worstId = -1;
        int worstSeverity = -1;
        for (const BandDef& band : kBands) {
            const int first = int(band.low / df);
            const int last = std::min(int(band.high / df), n - 1);
            double sum = 0;
            for (int k = first; k <= last; ++k) {
                float a;
                // Copied because a float at a multiple of 5 bytes is not aligned.
                std::memcpy(&a, buffer.data() + size_t(k) * 5, sizeof a);
                sum += double(a) * double(a);
            }
            const double value = std::sqrt(sum);
            for (const PackDef& p : kPacks) {
                // A value equal to a limit has reached it. This id is the state and hides the
                // record id of the outer scope, which is used again after the band loop.
                const int id = value >= p.limits[1] ? p.ids[2] : value >= p.limits[0] ? p.ids[1] : p.ids[0];
                if (kSeverityOfId[id] > worstSeverity) {
                    worstSeverity = kSeverityOfId[id];
                    worstId = id;
                }
            }
        }
        states.emplace_back(id, worstId);
        ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_exec(raw, "BEGIN;", nullptr, nullptr, nullptr);
    for (const auto& [id, state] : states) {
        sqlite3_bind_int(update, 1, state);
        sqlite3_bind_int(update, 2, id);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_exec(raw, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(update);
    return rows;
}

// How many records hold each state, as one text.
std::string StateCounts(sqlite3* raw) {
    // Gives a text such as "3:280 4:1720 ", ordered by state so that two texts can be compared
    // directly. It is empty if the query cannot be prepared or finds no rows.
    sqlite3_stmt* stmt = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(raw,
                           "SELECT MaxSeverityId, COUNT(*) FROM Tbl_Cell_Dyns WHERE CellId = 8 "
                           "GROUP BY MaxSeverityId ORDER BY MaxSeverityId;",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            text += std::to_string(sqlite3_column_int(stmt, 0)) + ":" +
                    std::to_string(sqlite3_column_int(stmt, 1)) + " ";
    }
    sqlite3_finalize(stmt);
    return text;
}

void BM_EvaluateAlarmsSpectrum(benchmark::State& state) {
    Fixture& f = Data();
    sqlite3* raw = nullptr;
    // A second connection to the same file, for the baseline and the counts; the fixture keeps its
    // own open.
    if (!f.ok || sqlite3_open_v2(QFile::encodeName(f.path).constData(), &raw, SQLITE_OPEN_READWRITE,
                                 nullptr) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, and it has to be closed; a null
        // handle is accepted too.
        sqlite3_close(raw);
        state.SkipWithError("set-up failed");
        return;
    }
    double ours = 0, plain = 0;
    for (auto _ : state) {
        if (!f.Reset())
            state.SkipWithError("reset failed");
        auto t0 = Clock::now();
        const bool evaluated = f.cell->EvaluateAlarms(nullptr, 0, 100) != 0;
        auto t1 = Clock::now();
        // Has to be read before the next Reset, which sets the states back to 0. It lies outside
        // the two timed spans.
        const std::string oursStates = StateCounts(raw);
        if (!f.Reset())
            state.SkipWithError("reset failed");
        auto t2 = Clock::now();
        const int64_t rows = PlainEvaluate(raw);
        auto t3 = Clock::now();
        if (!evaluated || rows != RecordCount)
            state.SkipWithError("evaluation failed");
        // Both give every record the same state.
        if (oursStates.empty() || oursStates != StateCounts(raw))
            state.SkipWithError("the states differ");
        // Times are summed over the run, so the counter is the ratio of the totals and not a
        // median of single ratios.
        ours += Seconds(t0, t1);
        plain += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    sqlite3_close(raw);
    state.counters["ratio_to_plain_sqlite_zlib"] = ours / plain;
}
BENCHMARK(BM_EvaluateAlarmsSpectrum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
