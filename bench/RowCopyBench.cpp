// Copying 2,000 rows of the shared dynamic table (16 KB blobs, XmlParams text) into a second
// file row by row through the back-end's row copy (identity values, one row read into a field
// list, one row inserted from it) in one transaction, against one prepared SELECT of the same
// columns and one prepared INSERT bound by sqlite3_bind_value, also in one transaction, in the
// same iterations. Reports the median of the per-iteration time ratios.
#include "BenchTiming.h"
#include "database/SchemaUpgrade.h"
#include "database/schema/FieldList.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// FillSource inserts this many rows, and the same number per iteration goes into the items figure
// that Google Benchmark turns into rows per second.
constexpr int kRows = 2000;
constexpr int kBlobBytes = 16 * 1024;

using benchtime::Seconds;

using benchtime::Median;

// Raw lends the open sqlite3 handle to CopyPlain, so both copies work through connections that the
// back-end opened. The plain side finalizes its own statements and leaves the handle open.
class BenchDb : public DB_SQLite {
public:
    BenchDb() : DB_SQLite(QStringLiteral("bench"), nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

// The names come from the schema table. CopyPlain puts this one string into both its SELECT and
// its INSERT, so column k of the row read belongs to parameter k + 1 of the row written.
QString ColumnList() {
    QStringList names;
    for (const t_ColDef& c : Tbl_Cell_Dyns.cols)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

// A file with the whole schema.
void MakeSchemaFile(BenchDb& db, const QString& path) {
    // The database file has to be there before a schema can be built in it, so Create comes first.
    db.Create(path);
    db.CreateOrUpgradeSchema(nullptr, 0, 100);
}

void FillSource(BenchDb& db) {
    // The fixed seed gives the same blobs on every run.
    std::mt19937 random(7);
    std::vector<uint8_t> blob(kBlobBytes);
    const QString xml =
        QStringLiteral("<DynParamXml><zoom>1.5</zoom><redval>-1</redval><flags>3</flags></DynParamXml>");
    QString labels = QStringLiteral("lab");
    int32_t cellId = 0, size = kBlobBytes, length = 4096, type = 2;
    double time = 0, step = 0.000390625, speed = 24.75;
    uint32_t f = 0x3F800000u;
    // The list holds addresses, so it is built once and the loop changes blob, cellId and time in
    // place. Its 22 entries must stay in the order of the column names in the INSERT. The blob is
    // not resized afterwards, which keeps its data pointer valid.
    const SqlBindingList bindings{{&cellId, 4, COLTYPE_INT},
                                  {&time, 8, COLTYPE_DOUBLE},
                                  {blob.data(), blob.size(), COLTYPE_BLOB},
                                  {&size, 4, COLTYPE_INT},
                                  {&length, 4, COLTYPE_INT},
                                  {&step, 8, COLTYPE_DOUBLE},
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&speed, 8, COLTYPE_DOUBLE},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&labels, 0, COLTYPE_TEXT},
                                  {&labels, 0, COLTYPE_TEXT},
                                  {const_cast<QString*>(&xml), 0, COLTYPE_TEXT}};
    // Without a surrounding transaction SQLite would commit each of the 2,000 inserts by itself,
    // which would make the setup much slower.
    db.BeginTransaction();
    for (int i = 0; i < kRows; ++i) {
        for (auto& b : blob)
            b = uint8_t(random());
        // The rows are spread over cells 0 to 39, 50 rows each: cell 3 gets rows 3, 43, 83 and so
        // on.
        cellId = i % 40;
        time = 8.1e11 + i * 1000.0;
        db.ExecuteBound(
            QStringLiteral("INSERT INTO Tbl_Cell_Dyns(CellId, Time, Data, Size, DataLength, DataStep, "
                           "Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Type, Flags, "
                           "Instrument, MaxSeverityId, Labels, Families, XmlParams) VALUES(?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            bindings);
    }
    db.CommitTransaction();
}

// The identity values are read in full before the first insert; each id then costs one read from
// the source and one insert into the target.
void CopyThroughBackend(BenchDb& source, BenchDb& target) {
    std::vector<int32_t> ids;
    source.ReadIdentityValues(Tbl_Cell_Dyns, ids);
    target.BeginTransaction();
    std::vector<t_ColDef> row;
    for (int32_t id : ids) {
        // A row that cannot be read is passed over and nothing is inserted for it.
        if (source.ReadColumnValue(Tbl_Cell_Dyns, &id, row))
            benchmark::DoNotOptimize(target.InsertRow(Tbl_Cell_Dyns.name, row));
        // The clearing comes after the insert, which still needs the values, and also follows a
        // failed read, so the list can be used again for the next id.
        ClearFieldValueList(row);
    }
    target.CommitTransaction();
}

void CopyPlain(sqlite3* source, sqlite3* target) {
    const QString columns = ColumnList();
    // One mark is made for each column, so three columns would give VALUES(?, ?, ?).
    QStringList marks;
    for (size_t i = 0; i < Tbl_Cell_Dyns.cols.size(); ++i)
        marks << QStringLiteral("?");
    const QByteArray select = QStringLiteral("SELECT %1 FROM Tbl_Cell_Dyns;").arg(columns).toUtf8();
    const QByteArray insert = QStringLiteral("INSERT INTO Tbl_Cell_Dyns(%1) VALUES(%2);")
                                  .arg(columns, marks.join(QStringLiteral(", ")))
                                  .toUtf8();
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(source, select.constData(), -1, &read, nullptr);
    sqlite3_prepare_v2(target, insert.constData(), -1, &write, nullptr);
    sqlite3_exec(target, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    // The number of columns is known once the statement is prepared, before the first step.
    const int n = sqlite3_column_count(read);
    while (sqlite3_step(read) == SQLITE_ROW) {
        // Result columns count from 0 and parameters from 1. Binding the value as a whole carries
        // its type along, so no choice by column type is needed.
        for (int k = 0; k < n; ++k)
            sqlite3_bind_value(write, k + 1, sqlite3_column_value(read, k));
        benchmark::DoNotOptimize(sqlite3_step(write));
        // A statement that has run must be reset before it can be stepped again. The old bindings
        // survive the reset, and the next row overwrites each of them.
        sqlite3_reset(write);
    }
    sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr);
    // SQLite will not fully close a connection that still has statements, so both are finalized
    // here.
    sqlite3_finalize(read);
    sqlite3_finalize(write);
}

void BM_RowCopy(benchmark::State& state) {
    SetSchemaPauseFunction([](int) {});
    // Declared before the databases, so it is destroyed after them and the directory is removed
    // last.
    QTemporaryDir dir;
    BenchDb source, ours, plain;
    MakeSchemaFile(source, dir.filePath(QStringLiteral("source.vxb")));
    MakeSchemaFile(ours, dir.filePath(QStringLiteral("ours.vxb")));
    MakeSchemaFile(plain, dir.filePath(QStringLiteral("plain.vxb")));
    FillSource(source);
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        // Both targets are emptied before the clock starts, so the deletes are not timed and both
        // sides insert into an empty table.
        ours.Execute(QStringLiteral("DELETE FROM Tbl_Cell_Dyns;"));
        plain.Execute(QStringLiteral("DELETE FROM Tbl_Cell_Dyns;"));
        // Alternating the order keeps cache warmth from favouring one side.
        double oursSeconds = 0, plainSeconds = 0;
        for (int side = 0; side < 2; ++side) {
            // While plainFirst is false, side 0 gives (true == false), so the back-end runs first
            // and the plain copy second. Once it is true, the order is reversed.
            const bool runPlain = (side == 0) == plainFirst;
            const auto t0 = Clock::now();
            if (runPlain)
                CopyPlain(source.Raw(), plain.Raw());
            else
                CopyThroughBackend(source, ours);
            (runPlain ? plainSeconds : oursSeconds) = Seconds(t0, Clock::now());
        }
        plainFirst = !plainFirst;
        // Both times come from the same iteration, so a slow spell of the machine tends to hit
        // both. A ratio above 1 means that the back-end took longer.
        ratios.push_back(oursSeconds / plainSeconds);
        // With UseManualTime this is the time that counts towards MinTime, so the plain copy and
        // the deletes make the run longer without being counted.
        state.SetIterationTime(oursSeconds);
    }
    state.counters["ratio_to_raw_copy"] = Median(ratios);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
    // Takes back the empty pause function set at the start, so it does not outlast this benchmark.
    SetSchemaPauseFunction(nullptr);
}
BENCHMARK(BM_RowCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
