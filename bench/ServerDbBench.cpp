// The MySQL back-end on a private MariaDB server against raw unixODBC loops doing the same work
// on the same server in the same iterations:
// (a) 100,000 static values appended in one call to an empty cell, against compress2 (level 1)
//     of each 10,000-value chunk behind a 68-byte header and one prepared INSERT a chunk, in one
//     transaction;
// (b) 100,000 readable values (AppendReadableValues), against one prepared INSERT of the same
//     rows with array binding;
// (c) a database of 10,000 cells: ReadTree plus ReadCells against the same two SELECTs read into
//     the same field types, and Connect plus CheckAndLoad against that read.
// (d) 500 spectra of 1,600 lines read by id (ReadDynDataByIds), against one SELECT of the same
//     rows and columns fetched row by row with SQLGetData.
// Each reports the median of the per-iteration time ratios. Skipped when no server can be
// started.
#include "BenchMariaDb.h"
#include "BenchTiming.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MySql.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

// A time in milliseconds. Values places its samples one second apart from here, and MakeSpectra
// its records one minute apart.
constexpr double kBaseMs = 7.6e11;
// The raw side writes one block for this many values. 100,000 values therefore give the ten blocks
// that the benchmark also expects of the back-end.
constexpr int kChunk = 10000;
constexpr int kCells = 10000;

// The back-end with its connection handed to the raw loops.
class BenchDb : public DB_MySql {
public:
    using DB_MySql::DB_MySql;
    // This is the back-end's own connection, not a second one. A raw loop that changes one of its
    // attributes has to put it back before the back-end runs again.
    SQLHDBC Raw() const { return m_hDbc; }
};

// A cell that exists in memory, with the id it is given. It reports itself as static, and
// InsertIntoDb returns success without storing anything, so the append benchmarks need no tree
// around it.
class BenchCell : public CDataCell {
public:
    BenchCell(I_Db* db, int32_t id) : CDataCell(db, nullptr) { SetId(id); }
    bool IsStatic() const override { return true; }
    bool InsertIntoDb() override { return true; }
};

// The times rise with the index, which lets the raw side take the first and last value of a chunk
// as its time range. The main value cycles through 1.00 to 1.96: index 96 gives 1.96 and index 97
// gives 1.00 again.
std::vector<MeasValue> Values(size_t n) {
    std::vector<MeasValue> values(n);
    for (size_t i = 0; i < n; ++i) {
        MeasValue& v = values[i];
        // Runs before the setters, which fill in just some of the fields.
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, kBaseMs + double(i) * 1000.0);
        SetMeasValueMain(v, 1.0 + double(i % 97) * 0.01);
        v.speed = 24.5;
    }
    return values;
}

using benchdb::Server;

// Null means that there is no server or that the database could not be made or reached; the
// callers then skip. With create the named database is dropped and made anew, without it an
// existing one is opened as it is.
std::unique_ptr<BenchDb> OpenDb(const QString& name, bool create) {
    odbctest::MariaDbServer* server = Server();
    if (!server)
        return nullptr;
    auto db = std::make_unique<BenchDb>(QStringLiteral("bench"), nullptr);
    db->SetServer(QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    db->SetServerDatabase(name);
    db->SetUser(QStringLiteral("root"));
    db->SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
    if (create) {
        // Removes what an earlier call may have left under this name, so that creation starts from
        // nothing.
        server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name)});
        // The schema is tried only if the database itself could be created.
        if (!db->CreateOnServer() || !db->CreateNewSchema(nullptr))
            return nullptr;
        db->SetRouteFormat(1);
    } else if (!db->Connect(nullptr, nullptr)) {
        return nullptr;
    }
    return db;
}

// Lends the text's own UTF-16 buffer, cast because ODBC takes non-const pointers. The pointer is
// valid only while the string lives: a temporary inside the call's argument list lasts until the
// call returns, but the result must not be kept longer.
SQLWCHAR* W(const QString& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(text.utf16()));
}

// (a) the raw side: compress each chunk, one prepared INSERT a chunk, one transaction.
void RawAppendAll(SQLHDBC dbc, const std::vector<MeasValue>& values) {
    // With autocommit off the inserts below form one transaction, as on the back-end's side, where
    // the caller opens it.
    SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    // The raw rows go under CellId 6 and the back-end's under 5, so the check after the loop can
    // count the back-end's blocks alone.
    SQLPrepareW(st,
                W(QStringLiteral(
                    "INSERT INTO Tbl_Cell_Stats (CellId, TimeFrom, TimeTo, `Data`, `Size`, `Count`, CRC, "
                    "Flags) VALUES (6, ?, ?, ?, ?, ?, 0, 1)")),
                SQL_NTS);
    std::vector<uint8_t> blob;
    SQL_TIMESTAMP_STRUCT from{}, to{};
    SQLINTEGER size = 0, count = 0;
    SQLLEN blobLen = 0, fixed = 0;
    // The last chunk takes what is left: 25,000 values would give chunks of 10,000, 10,000 and
    // 5,000.
    for (size_t first = 0; first < values.size(); first += kChunk) {
        const size_t n = std::min<size_t>(kChunk, values.size() - first);
        const size_t bytes = n * sizeof(MeasValue);
        // compressBound gives the largest size the compressed data can reach, so compress2 has
        // room enough. The 68 bytes in front stay zero and take the place of a header.
        blob.assign(68 + compressBound(uLong(bytes)), 0);
        // Goes in as the room behind the header and comes back as the compressed length, to which
        // the blob is then cut.
        uLongf out = uLongf(blob.size() - 68);
        compress2(blob.data() + 68, &out, reinterpret_cast<const Bytef*>(values.data() + first), uLong(bytes),
                  1);
        blob.resize(68 + out);
        from = MsToSqlTimestamp(FileTimeToMs(values[first].time));
        to = MsToSqlTimestamp(FileTimeToMs(values[first + n - 1].time));
        size = SQLINTEGER(blob.size());
        count = SQLINTEGER(n);
        blobLen = SQLLEN(blob.size());
        fixed = 0;
        // ODBC keeps the addresses and reads them at SQLExecute. The blob may move and changes its
        // length with each chunk, so the parameters are bound again every time. The variables live
        // outside the loop and keep their addresses.
        SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3, &from, 0, &fixed);
        SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3, &to, 0, &fixed);
        SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, blob.size(), 0, blob.data(),
                         blobLen, &blobLen);
        SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 4, 0, &size, 0, &fixed);
        SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 4, 0, &count, 0, &fixed);
        SQLExecute(st);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    // The commit lies inside the timed call, just as the back-end's CommitTransaction does.
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    // The back-end uses the same connection next and must find it in autocommit mode again.
    SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void BM_AppendStatValues(benchmark::State& state) {
    auto db = OpenDb(QStringLiteral("bench_stat"), true);
    if (!db) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    BenchCell cell(db.get(), 5);
    const std::vector<MeasValue> values = Values(100000);
    std::vector<double> ratios;
    bool rawFirst = false;
    for (auto _ : state) {
        // Removes the rows of both sides before the clock starts, so the table does not grow from
        // one iteration to the next.
        db->Exec(QStringLiteral("DELETE FROM Tbl_Cell_Stats;"));
        double ours = 0, raw = 0;
        for (int side = 0; side < 2; ++side) {
            // With rawFirst false, side 0 gives (true == false) and the back-end goes first; with
            // rawFirst true the raw loop does. The flag flips after each iteration.
            const bool runRaw = (side == 0) == rawFirst;
            // Each side gets its own copy, made before the clock starts, so nothing done to the
            // vector can reach the other side or the next iteration.
            std::vector<MeasValue> copy = values;
            const auto t0 = Clock::now();
            if (runRaw) {
                RawAppendAll(db->Raw(), copy);
            } else {
                db->BeginTransaction();
                benchmark::DoNotOptimize(db->AppendStatValues(&cell, copy));
                db->CommitTransaction();
            }
            (runRaw ? raw : ours) = Seconds(t0, Clock::now());
        }
        rawFirst = !rawFirst;
        ratios.push_back(ours / raw);
    }
    // The table is emptied in every iteration, so this counts the blocks of the last one: 100,000
    // values at 10,000 a block make 10. Any other number would mean that the two sides did not do
    // the same work.
    int32_t blocks = 0;
    db->CountOf(QStringLiteral("Tbl_Cell_Stats WHERE CellId = 5"), blocks);
    if (blocks != 10)
        state.SkipWithError("the append did not store ten blocks");
    state.counters["ratio_to_raw"] = Median(ratios);
}
// With an even number of iterations each side goes first equally often, here four times.
BENCHMARK(BM_AppendStatValues)->Unit(benchmark::kMillisecond)->Iterations(8);

// (b) the raw side: one prepared INSERT of every row with array binding, in one call.
void RawReadable(SQLHDBC dbc, const std::vector<MeasValue>& values, const QString& unit) {
    const size_t n = values.size();
    std::vector<SQL_TIMESTAMP_STRUCT> times(n);
    // One indicator per row: Time_UTC is NULL in each row, so the contents of utc do not matter.
    // The unit's length counts bytes, two per UTF-16 unit, so a text of four letters gives 8. The
    // fixed-size columns need no length.
    std::vector<SQLLEN> nullUtc(n, SQL_NULL_DATA), unitLen(n, SQLLEN(unit.size() * 2)), fixed(n, 0);
    std::vector<SQL_TIMESTAMP_STRUCT> utc(n);
    // Each row has a slot of 64 UTF-16 units, and row i starts at i * 64. The unit text must fit
    // into one slot.
    std::vector<char16_t> units(n * 64, 0);
    std::vector<double> v1(n), v2(n, 0.0), speed(n);
    std::vector<SQLINTEGER> severity(n);
    for (size_t i = 0; i < n; ++i) {
        times[i] = FileTimeToSqlTimestamp(values[i].time);
        std::memcpy(units.data() + i * 64, unit.utf16(), size_t(unit.size()) * 2);
        // Component 0 becomes Value1; Value2 keeps the 0.0 it was created with.
        GetMeasValueComponent(values[i], 0, v1[i]);
        speed[i] = values[i].speed;
        severity[i] = values[i].severity;
    }
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    // Column-wise binding and a parameter set size of n let a single execution insert n rows. Both
    // must be set before the statement runs.
    SQLSetStmtAttrW(st, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttrW(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(n)), 0);
    SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3, times.data(), 16,
                     fixed.data());
    SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3, utc.data(), 16,
                     nullUtc.data());
    // For character data the buffer length is also the step from one row to the next: 128 bytes
    // are the 64 units of a slot.
    SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 64, 0, units.data(), 128,
                     unitLen.data());
    SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 8, 0, v1.data(), 8, fixed.data());
    SQLBindParameter(st, 5, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 8, 0, v2.data(), 8, fixed.data());
    SQLBindParameter(st, 6, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 8, 0, speed.data(), 8, fixed.data());
    SQLBindParameter(st, 7, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 4, 0, severity.data(), 4, fixed.data());
    // The bound arrays are read during this call, so they must live and stay in place until it
    // returns.
    SQLExecDirectW(st,
                   W(QStringLiteral(
                       "INSERT INTO Tbl_StaticData_Readable (CellId, `Time`, Time_UTC, Unit, Value1, Value2, "
                       "Speed, Severity) VALUES (6, ?, ?, ?, ?, ?, ?, ?)")),
                   SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

void BM_AppendReadableValues(benchmark::State& state) {
    auto db = OpenDb(QStringLiteral("bench_readable"), true);
    if (!db) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    BenchCell cell(db.get(), 5);
    const std::vector<MeasValue> values = Values(100000);
    // The raw side gets the unit of the same cell as text, worked out once before any timing.
    const QString unit = UnitToText(cell.GetUnit());
    std::vector<double> ratios;
    bool rawFirst = false;
    int stored = 0;
    for (auto _ : state) {
        // Clears the rows of both sides, so each iteration begins with an empty table.
        db->ClearReadableValues();
        double ours = 0, raw = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runRaw = (side == 0) == rawFirst;
            const auto t0 = Clock::now();
            if (runRaw)
                RawReadable(db->Raw(), values, unit);
            else
                db->AppendReadableValues(&cell, values, nullptr, 0, 0, &stored);
            (runRaw ? raw : ours) = Seconds(t0, Clock::now());
        }
        rawFirst = !rawFirst;
        ratios.push_back(ours / raw);
    }
    int count = 0;
    db->CountReadableValues(count);
    // 100,000 rows from each side in the last iteration. Fewer would mean that one side failed and
    // its time says nothing.
    if (count != 200000)
        state.SkipWithError("the two sides did not store every row");
    state.counters["ratio_to_raw"] = Median(ratios);
}
BENCHMARK(BM_AppendReadableValues)->Unit(benchmark::kMillisecond)->Iterations(8);

// (c) A database of one root, 100 machines and 10,000 cells, made once.
// The new database's default content, loaded; its root, or null.
CBranch* LoadNewDatabase(BenchDb& db) {
    int code = 1;
    // The default content must be written before it can be loaded. If writing fails, loading is
    // not tried.
    if (!db.InitNewDatabase() || !db.CheckAndLoad(&code, nullptr))
        return nullptr;
    return dynamic_cast<CBranch*>(db.GetTreeRoot());
}

// Builds the tree in memory and in the database together, in one transaction. False stops the
// build before the commit, and the caller then skips the benchmark.
bool MakeTree(BenchDb& db) {
    auto* root = LoadNewDatabase(db);
    if (!root)
        return false;
    db.BeginTransaction();
    for (int m = 0; m < 100; ++m) {
        auto* machine = new CBranch(&db, root, BRANCH_MACHINE);
        machine->SetName(QStringLiteral("Machine %1").arg(m));
        // The machine is stored before its cells, whose rows refer to it in their Parent column.
        if (!db.StoreBranch(machine))
            return false;
        root->InsertChildSorted(machine);
        for (int c = 0; c < kCells / 100; ++c) {
            CDataCell* cell = new CDataCell(&db, machine);
            cell->SetName(QStringLiteral("Cell %1").arg(c));
            machine->InsertChildSorted(cell);
            if (!db.InsertCell(cell))
                return false;
        }
    }
    db.CommitTransaction();
    // The benchmark opens the finished database again through an object of its own.
    db.CloseDatabase();
    return true;
}

// Entry j receives column j + 1 of the tree SELECT in RawReadTree, so the two lists must change
// together. The entries point into the record passed in and are good only while it stays where it
// is.
SqlBindingList TreeFields(TreeItemRec& r) {
    return {{&r.ID, 4, COLTYPE_INT},
            {&r.Name, 0, COLTYPE_TEXT},
            {&r.Parent, 4, COLTYPE_INT},
            {&r.SortId, 4, COLTYPE_INT},
            {&r.Type, 4, COLTYPE_INT},
            {&r.Speed_Hz, 8, COLTYPE_DOUBLE},
            {&r.Speed_Factor, 8, COLTYPE_DOUBLE},
            {&r.Tacho_Factor, 8, COLTYPE_DOUBLE},
            {&r.Stopped, 4, COLTYPE_INT},
            {&r.IcoId, 4, COLTYPE_INT},
            {&r.Labels, 0, COLTYPE_TEXT},
            {&r.Bands, 0, COLTYPE_TEXT},
            {&r.IgnrInhBands, 0, COLTYPE_TEXT},
            {&r.Groups, 0, COLTYPE_TEXT},
            {&r.XmlParams, 0, COLTYPE_TEXT},
            {&r.Modified, 16, COLTYPE_DATETIME}};
}

// Follows the column order of the cell SELECT in the same way. MeasConditions is read straight
// into its block, with the block's size as the limit.
SqlBindingList CellFields(CellRec& r) {
    return {{&r.ID, 4, COLTYPE_INT},
            {&r.Name, 0, COLTYPE_TEXT},
            {&r.Parent, 4, COLTYPE_INT},
            {&r.DataType, 4, COLTYPE_INT},
            {&r.SortId, 4, COLTYPE_INT},
            {&r.SubType, 4, COLTYPE_INT},
            {&r.MeasConditions, sizeof(MeasParamBlock), COLTYPE_BLOB},
            {&r.Modified, 16, COLTYPE_DATETIME},
            {&r.DbFlags, 4, COLTYPE_INT},
            {&r.LastMeasured, 16, COLTYPE_DATETIME},
            {&r.IntervalType, 4, COLTYPE_INT},
            {&r.Interval, 4, COLTYPE_INT},
            {&r.ToRoute, 4, COLTYPE_INT},
            {&r.RouteEntry, 4, COLTYPE_INT},
            {&r.MaxSeverityId, 4, COLTYPE_INT},
            {&r.GraphView, 0, COLTYPE_TEXT},
            {&r.Labels, 0, COLTYPE_TEXT},
            {&r.Bands, 0, COLTYPE_TEXT},
            {&r.Limits, 0, COLTYPE_TEXT},
            {&r.IgnrInhBands, 0, COLTYPE_TEXT},
            {&r.XmlParams, 0, COLTYPE_TEXT}};
}

// One SELECT fetched row by row, each column with SQLGetData into the field of a new record.
template <typename Rec>
uint64_t RawRead(SQLHDBC dbc, const QString& sql, SqlBindingList (*fields)(Rec&), std::vector<Rec>& out) {
    out.clear();
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirectW(st, W(sql), SQL_NTS);
    // The reads below offer 1,024 bytes, which is 512 UTF-16 units with the terminator, so a piece
    // carries up to 511 units of text.
    std::array<SQLWCHAR, 513> piece{};
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        // The record is added first and its bindings are made afterwards for each row, because a
        // growing vector moves its records and would leave older addresses behind.
        out.emplace_back();
        const SqlBindingList b = fields(out.back());
        // The list has a fixed capacity; the first entry of type COLTYPE_NONE marks the end of the
        // ones in use. Columns are fetched from left to right, the order that ODBC drivers in
        // general can rely on for SQLGetData.
        for (int j = 0; j < SqlBindingList::Count() && b[j].type != COLTYPE_NONE; ++j) {
            const SQLUSMALLINT c = SQLUSMALLINT(j + 1);
            SQLLEN ind = 0;
            switch (b[j].type) {
            case COLTYPE_INT:
                // For a NULL column ODBC sets the indicator and leaves the buffer alone, so the
                // field keeps the value the new record had.
                SQLGetData(st, c, SQL_C_LONG, b[j].address, 4, &ind);
                break;
            case COLTYPE_DOUBLE:
                SQLGetData(st, c, SQL_C_DOUBLE, b[j].address, 8, &ind);
                break;
            case COLTYPE_DATETIME:
                SQLGetData(st, c, SQL_C_TIMESTAMP, b[j].address, 16, &ind);
                break;
            case COLTYPE_BLOB:
                SQLGetData(st, c, SQL_C_BINARY, b[j].address, SQLLEN(b[j].size), &ind);
                break;
            default: {
                QString& text = *static_cast<QString*>(b[j].address);
                // Long text arrives in pieces: SQL_SUCCESS_WITH_INFO means that more follows,
                // SQL_SUCCESS that this was the last. A text of 1,200 units comes as 511, 511 and
                // 178. NULL adds nothing and ends the loop.
                for (;;) {
                    const SQLRETURN rc = SQLGetData(st, c, SQL_C_WCHAR, piece.data(), 1024, &ind);
                    if (!SQL_SUCCEEDED(rc) || ind == SQL_NULL_DATA)
                        break;
                    text += QString::fromUtf16(reinterpret_cast<const char16_t*>(piece.data()));
                    if (rc == SQL_SUCCESS)
                        break;
                }
            }
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out.size();
}

// Returns the rows of both tables added together, which the benchmark compares with the back-end's
// counts. The records themselves are dropped on return.
uint64_t RawReadTree(SQLHDBC dbc) {
    std::vector<TreeItemRec> tree;
    std::vector<CellRec> cells;
    return RawRead<TreeItemRec>(
               dbc,
               QStringLiteral("SELECT ID, Name, Parent, SortId, `Type`, Speed_Hz, Speed_Factor, "
                              "Tacho_Factor, Stopped, IcoId, Labels, Bands, IgnrInhBands, `Groups`, "
                              "XmlParams, Modified FROM Tbl_Tree ORDER BY ID, SortId, Parent ASC;"),
               &TreeFields, tree) +
           RawRead<CellRec>(
               dbc,
               QStringLiteral("SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, "
                              "Modified, DbFlags, LastMeasured, IntervalType, `Interval`, ToRoute, "
                              "RouteEntry, MaxSeverityId, GraphView, Labels, Bands, Limits, IgnrInhBands, "
                              "XmlParams FROM Tbl_Cell ORDER BY Parent, SortId, ID ASC;"),
               &CellFields, cells);
}

void BM_ReadTreeAndOpen(benchmark::State& state) {
    // The library may call this function more than once. The flag keeps the large database from
    // being built again and is set only after the build has succeeded.
    static bool made = false;
    if (!made) {
        auto maker = OpenDb(QStringLiteral("bench_tree"), true);
        if (!maker || !MakeTree(*maker)) {
            state.SkipWithError("no MariaDB server or the tree could not be made");
            return;
        }
        made = true;
    }
    auto db = OpenDb(QStringLiteral("bench_tree"), false);
    if (!db) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<double> readRatios, openRatios;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const uint64_t rawRows = RawReadTree(db->Raw());
        const double raw = Seconds(t0, Clock::now());
        TreeItemRec* tree = nullptr;
        CellRec* cells = nullptr;
        uint64_t treeCount = 0, cellCount = 0;
        t0 = Clock::now();
        db->ReadTree(tree, treeCount, nullptr, 0, 0);
        db->ReadCells(cells, cellCount, nullptr, 0, 0);
        const double ours = Seconds(t0, Clock::now());
        // The arrays come from the back-end and are released by the caller, here after the time
        // has been taken.
        delete[] tree;
        delete[] cells;
        // The sum must match the raw row count, and the cells must number exactly 10,000. Tree
        // rows have no fixed number here, since a new database brings content of its own.
        if (treeCount + cellCount != rawRows || cellCount != uint64_t(kCells))
            state.SkipWithError("the reads differ");
        readRatios.push_back(ours / raw);
        // A fresh object, so that nothing loaded in an earlier iteration shortens the opening. Its
        // settings repeat those of OpenDb, which would have connected before the clock could
        // start.
        auto fresh = std::make_unique<BenchDb>(QStringLiteral("bench"), nullptr);
        fresh->SetServer(QStringLiteral("127.0.0.1:%1").arg(Server()->Port()));
        fresh->SetServerDatabase(QStringLiteral("bench_tree"));
        fresh->SetUser(QStringLiteral("root"));
        fresh->SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
        // Restarted after the settings, so the time covers just Connect and CheckAndLoad.
        t0 = Clock::now();
        int code = 1;
        fresh->Connect(&code, nullptr);
        fresh->CheckAndLoad(&code, nullptr);
        const double open = Seconds(t0, Clock::now());
        // The opening is measured against the same raw read as the two back-end reads above.
        openRatios.push_back(open / raw);
    }
    state.counters["read_ratio_to_raw"] = Median(readRatios);
    state.counters["open_ratio_to_raw"] = Median(openRatios);
}
BENCHMARK(BM_ReadTreeAndOpen)->Unit(benchmark::kMillisecond)->Iterations(8);

// (d) A spectrum cell of 500 records of 1,600 lines, made once; its record ids.
constexpr int kSpectra = 500;
constexpr int kLines = 1600;

// Puts a point under the root and the spectrum cell under the point, then fills ids in the order
// of the records. The outputs are of use only when it returns true.
bool MakeSpectra(BenchDb& db, CDataCell*& cell, std::vector<int>& ids) {
    auto* root = LoadNewDatabase(db);
    if (!root)
        return false;
    auto* point = new CBranch(&db, root, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("Point"));
    if (!db.StoreBranch(point))
        return false;
    root->InsertChildSorted(point);
    cell = CreateNewDataCell(7, &db, point);
    cell->SetName(QStringLiteral("Spectrum"));
    point->InsertChildSorted(cell);
    if (!db.AddCell(cell))
        return false;
    db.BeginTransaction();
    // One buffer serves all records; each pass rewrites every line before saving.
    std::vector<DynSample> items(kLines);
    for (int r = 0; r < kSpectra; ++r) {
        DynRecordHeader hdr;
        hdr.Time = MsToFileTime(kBaseMs + 60000.0 * r);
        hdr.Speed = 24.5;
        hdr.DataStep = 0.25;
        hdr.ItemCount = kLines;
        for (int i = 0; i < kLines; ++i)
            items[size_t(i)] = {float((i * 7 + r) % 101) * 0.01f, 0};
        // Passed as 0 and read after the save, which gives back the id of the new record.
        int id = 0;
        if (!db.SaveSpectrumRecordKind0(cell, id, hdr, items.data()))
            return false;
        ids.push_back(id);
    }
    db.CommitTransaction();
    return true;
}

// The raw side: one SELECT of the records' header columns and data, each column with
// SQLGetData, the data into a buffer of its own a record.
uint64_t RawReadSpectra(SQLHDBC dbc, const QString& table, const std::vector<int>& ids) {
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    const QString sql =
        QStringLiteral("SELECT Id, `Time`, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, "
                       "DC_B, Avg, FFTWindow, Speed_Hz, `Type`, Instrument, MaxSeverityId, "
                       "XmlParams, `Size`, Flags, `Data` FROM %1 WHERE ID IN(%2)")
            .arg(table, list.join(u','));
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirectW(st, W(sql), SQL_NTS);
    std::array<SQLWCHAR, 513> piece{};
    // Reused for each row. It sets the limit of 1 MiB for the data of one record.
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t bytes = 0;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        SQLINTEGER ints[8] = {};
        double doubles[2] = {};
        float floats[6] = {};
        SQL_TIMESTAMP_STRUCT time{};
        SQLLEN ind = 0;
        SQLGetData(st, 1, SQL_C_LONG, &ints[0], 4, &ind);
        SQLGetData(st, 2, SQL_C_TIMESTAMP, &time, sizeof time, &ind);
        SQLGetData(st, 3, SQL_C_LONG, &ints[1], 4, &ind);
        SQLGetData(st, 4, SQL_C_DOUBLE, &doubles[0], 8, &ind);
        // Columns 5 to 10 go to floats[0] to floats[5]. Further down, columns 14 to 16 go to
        // ints[4] to ints[6] by the same kind of shift.
        for (SQLUSMALLINT c = 5; c <= 10; ++c)
            SQLGetData(st, c, SQL_C_FLOAT, &floats[c - 5], 4, &ind);
        SQLGetData(st, 11, SQL_C_LONG, &ints[2], 4, &ind);
        SQLGetData(st, 12, SQL_C_LONG, &ints[3], 4, &ind);
        SQLGetData(st, 13, SQL_C_DOUBLE, &doubles[1], 8, &ind);
        for (SQLUSMALLINT c = 14; c <= 16; ++c)
            SQLGetData(st, c, SQL_C_LONG, &ints[c - 10], 4, &ind);
        QString xml;
        // The text is read to its end before column 18 is asked for, because the columns are taken
        // strictly from left to right.
        for (;;) {
            const SQLRETURN rc = SQLGetData(st, 17, SQL_C_WCHAR, piece.data(), 1024, &ind);
            if (!SQL_SUCCEEDED(rc) || ind == SQL_NULL_DATA)
                break;
            xml += QString::fromUtf16(reinterpret_cast<const char16_t*>(piece.data()));
            if (rc == SQL_SUCCESS)
                break;
        }
        SQLINTEGER size = 0, flags = 0;
        SQLGetData(st, 18, SQL_C_LONG, &size, 4, &ind);
        SQLGetData(st, 19, SQL_C_LONG, &flags, 4, &ind);
        SQLLEN length = 0;
        SQLGetData(st, 20, SQL_C_BINARY, buffer.data(), SQLLEN(buffer.size()), &length);
        // A NULL column gives a negative length, which counts as no data.
        const size_t n = length > 0 ? size_t(length) : 0;
        // Each record gets a buffer of its own in the exact size, and at least one byte when there
        // is no data.
        std::unique_ptr<uint8_t[]> data(new uint8_t[n ? n : 1]);
        std::memcpy(data.get(), buffer.data(), n);
        // Makes the copy count as used, so the compiler cannot drop it from the timed work.
        benchmark::DoNotOptimize(data.get());
        bytes += n;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return bytes;
}

void BM_ReadSpectraByIds(benchmark::State& state) {
    auto db = OpenDb(QStringLiteral("bench_spectra"), true);
    CDataCell* cell = nullptr;
    std::vector<int> ids;
    if (!db || !MakeSpectra(*db, cell, ids)) {
        state.SkipWithError("no MariaDB server or the spectra could not be made");
        return;
    }
    // The raw SELECT must read the table in which the back-end keeps this cell's records, so the
    // name is asked from the back-end.
    const QString table = db->GetDynTableName(cell);
    std::vector<double> ratios;
    bool rawFirst = false;
    for (auto _ : state) {
        double ours = 0, raw = 0;
        uint64_t ourBytes = 0, rawBytes = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runRaw = (side == 0) == rawFirst;
            const auto t0 = Clock::now();
            if (runRaw) {
                rawBytes = RawReadSpectra(db->Raw(), table, ids);
            } else {
                // The keys say which records are wanted. Indexing with an id adds an empty entry
                // for it, and the read then fills the entries in.
                std::map<int, DynRecordInfo> batch;
                for (int id : ids)
                    batch[id];
                benchmark::DoNotOptimize(db->ReadDynDataByIds(cell, batch));
                for (const auto& [id, info] : batch)
                    ourBytes += info.DataLength;
            }
            (runRaw ? raw : ours) = Seconds(t0, Clock::now());
        }
        rawFirst = !rawFirst;
        // Equal totals show that both sides read the same amount of data. The test for zero
        // catches the case where both read nothing and would still agree.
        if (ourBytes != rawBytes || ourBytes == 0)
            state.SkipWithError("the reads differ");
        ratios.push_back(ours / raw);
    }
    state.counters["ratio_to_raw"] = Median(ratios);
}
BENCHMARK(BM_ReadSpectraByIds)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
