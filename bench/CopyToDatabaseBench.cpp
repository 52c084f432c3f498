// Copying a whole database file that holds 100,000 dynamic records into a second file with data,
// as the database copy does it (every table dropped, created and filled row by row through the
// back-ends' table operations, one transaction per table), against raw SQLite doing the same
// rows: each row read by its id with one prepared SELECT and inserted with one prepared INSERT
// into a second file, one transaction per table. Both in the same iterations, alternating which
// goes first; reports the median of the per-iteration time ratios.
#include "BenchTiming.h"
#include "database/I_Db.h"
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
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// With 50 cells each cell gets 2,000 of the records.
constexpr int kRecords = 100000;
constexpr int kCells = 50;
constexpr int kBlobBytes = 512;

using benchtime::Median;

// Gives access to the inherited SQLite handle, so the plain copy can read the source through the
// very connection that the measured copy uses.
class BenchDb : public DB_SQLite {
public:
    explicit BenchDb(const QString& name) : DB_SQLite(name, nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

// A file with the default content in the shared layout, connected.
std::unique_ptr<BenchDb> MakeFile(const QString& name, const QString& path) {
    // CreateDatabaseAt yields a DB_SQLite, not a BenchDb, so it is used only to make the file. It
    // is destroyed before the same path is connected again through the derived class.
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, path));
    made.reset();
    auto db = std::make_unique<BenchDb>(name);
    db->SetDatabaseFile(path);
    int code = 0;
    db->Connect(&code, nullptr);
    return db;
}

void FillDynamicRecords(BenchDb& db) {
    std::mt19937 random(11);
    std::vector<uint8_t> blob(kBlobBytes);
    const QString xml = QStringLiteral("<DynParamXml><redval>-1</redval></DynParamXml>");
    QString labels = QStringLiteral("lab");
    // The bindings below hold the addresses of these variables, so assigning to them in the loop
    // changes the next inserted row without rebuilding the list. They must outlive the list.
    int32_t cellId = 0, size = kBlobBytes, length = 128, type = 2;
    double time = 0, step = 0.25, speed = 24.75;
    uint32_t f = 0x3F800000u;
    // The order is that of the 22 columns in the INSERT. Some variables are bound several times: f
    // fills the seven columns from Min1 to Avg, type fills five integer columns, and labels fills
    // both Labels and Families.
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
                                  {&f, 4, COLTYPE_FLOAT},
                                  {&type, 4, COLTYPE_INT},
                                  {&speed, 8, COLTYPE_DOUBLE},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&type, 4, COLTYPE_INT},
                                  {&labels, 0, COLTYPE_TEXT},
                                  {&labels, 0, COLTYPE_TEXT},
                                  {const_cast<QString*>(&xml), 0, COLTYPE_TEXT}};
    db.BeginTransaction();
    for (int i = 0; i < kRecords; ++i) {
        // The blob is refilled in place for each record; its address and size stay the same, as
        // the binding requires.
        for (auto& b : blob)
            b = uint8_t(random());
        // Records go round the cells: i = 0 gives cell 1, i = 49 gives cell 50 and i = 50 gives
        // cell 1 again. The rows of one cell are therefore spread over the whole table.
        cellId = 1 + i % kCells;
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

// The result code is dropped, so a failing statement goes unnoticed here.
void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Every table of the list: its rows read by id from the source and inserted into the target.
void CopyPlain(sqlite3* source, sqlite3* target, const std::vector<t_TblDef>& tables) {
    for (const t_TblDef& table : tables) {
        QStringList names, marks;
        // Names and placeholders grow together, so the INSERT has one mark per column, in the
        // order in which the SELECT returns them.
        for (const t_ColDef& c : table.cols) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        const QString columns = names.join(QStringLiteral(", "));
        QString key;
        GetKeyFieldName(table, key);
        // The key column differs from table to table, so it is looked up in the table definition.
        // It drives both the list of ids and the WHERE clause of the row query.
        const QByteArray ids = QStringLiteral("SELECT %1 FROM %2;").arg(key, table.name).toUtf8();
        const QByteArray select =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?;").arg(columns, table.name, key).toUtf8();
        const QByteArray insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3);")
                                      .arg(table.name, columns, marks.join(QStringLiteral(", ")))
                                      .toUtf8();
        const QByteArray clear = QStringLiteral("DELETE FROM %1;").arg(table.name).toUtf8();
        // The delete and the inserts share one transaction. The delete is needed because the same
        // target is filled again in every iteration, and the old rows would clash with the
        // incoming ids.
        Exec(target, "BEGIN");
        Exec(target, clear.constData());
        sqlite3_stmt* list = nullptr;
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(source, ids.constData(), -1, &list, nullptr);
        sqlite3_prepare_v2(source, select.constData(), -1, &read, nullptr);
        sqlite3_prepare_v2(target, insert.constData(), -1, &write, nullptr);
        // All ids are collected before the first row is copied, so the listing query has run to
        // its end by then. For the dynamic records this vector holds 100,000 entries.
        std::vector<int> keys;
        while (sqlite3_step(list) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int(list, 0));
        const int n = int(table.cols.size());
        for (int key : keys) {
            sqlite3_bind_int(read, 1, key);
            // An id whose row is not found is passed over without an insert.
            if (sqlite3_step(read) == SQLITE_ROW) {
                for (int k = 0; k < n; ++k)
                    sqlite3_bind_value(write, k + 1, sqlite3_column_value(read, k));
                benchmark::DoNotOptimize(sqlite3_step(write));
                sqlite3_reset(write);
            }
            // The row's values belong to the read statement, so it is reset only after the insert
            // has run. The reset is also what allows the next id to be bound.
            sqlite3_reset(read);
        }
        sqlite3_finalize(list);
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        Exec(target, "COMMIT");
    }
}

void BM_CopyToDatabase(benchmark::State& state) {
    // An empty function takes the place of the pause, so that waits in the schema code do not add
    // to the measured time.
    SetSchemaPauseFunction([](int) {});
    // Declared before the databases, the directory is removed only after their objects have been
    // destroyed.
    QTemporaryDir dir;
    auto source = MakeFile(QStringLiteral("source"), dir.filePath(QStringLiteral("source.vxb")));
    auto ours = MakeFile(QStringLiteral("ours"), dir.filePath(QStringLiteral("ours.vxb")));
    auto plainFile = MakeFile(QStringLiteral("plain"), dir.filePath(QStringLiteral("plain.vxb")));
    // The plain target is written through the raw handle opened below, so the database object lets
    // go of the file first and no second connection competes for its lock.
    plainFile->Disconnect();
    FillDynamicRecords(*source);
    sqlite3* plain = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("plain.vxb")).toUtf8().constData(), &plain);
    // The setting belongs to this connection and is not stored in the file, so it has to be made
    // after each open.
    Exec(plain, "PRAGMA synchronous=NORMAL");
    std::vector<t_TblDef> tables;
    CollectSchemaTables(*source, tables);

    std::vector<double> ratios;
    bool plainFirst = false;
    bool done = true;
    for (auto _ : state) {
        double oursSeconds = 0, plainSeconds = 0;
        for (int side = 0; side < 2; ++side) {
            // With plainFirst false, side 0 compares true with false and runs the measured copy,
            // and side 1 compares false with false and runs the plain one. With plainFirst true
            // the order is swapped.
            const bool runPlain = (side == 0) == plainFirst;
            const auto t0 = Clock::now();
            if (runPlain) {
                CopyPlain(source->Raw(), plain, tables);
            } else {
                // A new context for each copy means that done tells about this copy alone. It is
                // read straight after Run, so the worker must have finished when Run returns.
                I_Db::CopyContext context{ours.get(), false, true};
                source->Run(&I_Db::CopyTablesWorker, source.get(), QStringLiteral("Backup"), &context, false);
                done = done && context.done;
            }
            (runPlain ? plainSeconds : oursSeconds) =
                std::chrono::duration<double>(Clock::now() - t0).count();
        }
        // Swapping the order shares out the advantage of going second, when the source pages may
        // already be cached.
        plainFirst = !plainFirst;
        // The ratio is taken per iteration and not from the sums, so one disturbed iteration has
        // little effect on the median.
        ratios.push_back(oursSeconds / plainSeconds);
        state.SetIterationTime(oursSeconds);
    }
    if (!done)
        state.SkipWithError("the copy did not finish");
    state.counters["ratio_to_raw_copy"] = Median(ratios);
    // Only the dynamic records count as items, although the rows of the other tables are copied
    // within the same time.
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
    // The raw handle has no owner object, so it is closed by hand, before the directory is removed
    // at the end of the function.
    sqlite3_close(plain);
    SetSchemaPauseFunction(nullptr);
}
BENCHMARK(BM_CopyToDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
