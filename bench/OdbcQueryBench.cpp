// Reading 20,000 rows of five columns (two integers, a double, a text and a timestamp) from a
// private MariaDB server through QueryRecords into an array of records, against a plain
// unixODBC loop (SQLExecDirectW, SQLFetch, SQLGetData per column) that fills the same
// records over the same connection in the same iterations. Reports the median of the
// per-iteration time ratios to that loop. Skipped when no server can be started.
#include "BenchTiming.h"
#include "database/odbc/OdbcServer.h"

#include "tests/odbc/MariaDbServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Starts a private server, fills one table and reads it back in two ways over a single connection,
// timing each. ReadThroughLayer and ReadPlain fill separate arrays of the same Row type, so their
// work is alike and their last rows can be compared afterwards. The row count sizes the table,
// both arrays and the final check.
constexpr uint64_t kRows = 20000;
// The column order must match the bindings in ReadThroughLayer and the column numbers in
// ReadPlain. Sorting by id makes the last record predictable.
const QString kQuery = QStringLiteral("SELECT id, a, d, t, ts FROM R ORDER BY id");

struct Row {
    int32_t id = 0;
    int32_t a = 0;
    double d = 0;
    QString t;
    SQL_TIMESTAMP_STRUCT ts{};
};

using benchtime::Seconds;

using benchtime::Median;

// The layer, with its connection handed to the plain loop.
class BenchServer : public ODBC_Server {
public:
    BenchServer() : ODBC_Server(nullptr) {}
    // Lends out the layer's own connection handle, which stays owned by the layer; callers must
    // not free it.
    SQLHDBC Raw() const { return m_hDbc; }
};

void ReadThroughLayer(BenchServer& db, std::vector<Row>& rows) {
    uint64_t count = kRows;
    // The bindings give the field addresses of the first record, and sizeof(Row) is the step to
    // the next one. The array must therefore already hold kRows records.
    Row& r = rows[0];
    benchmark::DoNotOptimize(db.QueryRecords(kQuery, &count, sizeof(Row), nullptr, QString(), 0, 0,
                                             {{&r.id, 4, COLTYPE_INT},
                                              {&r.a, 4, COLTYPE_INT},
                                              {&r.d, 8, COLTYPE_DOUBLE},
                                              {&r.t, 0, COLTYPE_TEXT},
                                              {&r.ts, sizeof(r.ts), COLTYPE_DATETIME}}));
}

void ReadPlain(SQLHDBC dbc, std::vector<Row>& rows) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    SQLExecDirectW(st, odbctest::MariaDbServer::Wide(kQuery), SQL_NTS);
    // The 1024 passed with this buffer is in bytes, or 512 two-byte units with the terminator,
    // which is ample for a VARCHAR(40).
    std::array<SQLWCHAR, 513> text{};
    SQLLEN ind = 0;
    // The bound is tested before the fetch, so no row is fetched without a record to hold it.
    for (size_t n = 0; n < rows.size() && SQL_SUCCEEDED(SQLFetch(st)); ++n) {
        Row& r = rows[n];
        SQLGetData(st, 1, SQL_C_LONG, &r.id, 4, &ind);
        SQLGetData(st, 2, SQL_C_LONG, &r.a, 4, &ind);
        SQLGetData(st, 3, SQL_C_DOUBLE, &r.d, 8, &ind);
        SQLGetData(st, 4, SQL_C_WCHAR, text.data(), 1024, &ind);
        r.t = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()));
        SQLGetData(st, 5, SQL_C_TIMESTAMP, &r.ts, sizeof(r.ts), &ind);
    }
    // Freeing the statement also closes its cursor, leaving the connection free for the next read.
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

void BM_QueryRecords(benchmark::State& state) {
    odbctest::MariaDbServer server;
    QString error;
    if (!server.Start(error)) {
        state.SkipWithError(("MariaDB server could not be started: " + error.toStdString()).c_str());
        return;
    }
    const QString db = QStringLiteral("orvex_bench");
    // The table is created only if the database was. The server computes the rows itself from a
    // MariaDB sequence: row 8 gets a = 56, d = 1, 'point 8 bearing' and a time of 12:00:08.250.
    if (!server.CreateDatabase(db, &error) ||
        !server.Admin(
            {QStringLiteral("USE %1").arg(db),
             QStringLiteral("CREATE TABLE %1.R (id INT PRIMARY KEY, a INT, d DOUBLE, t VARCHAR(40), "
                            "ts DATETIME(3))")
                 .arg(db),
             QStringLiteral("INSERT INTO %1.R SELECT seq, seq * 7, seq / 8, CONCAT('point ', seq, ' "
                            "bearing'), '2024-05-01 12:00:00.250' + INTERVAL seq SECOND "
                            "FROM seq_1_to_%2")
                 .arg(db)
                 .arg(kRows)},
            &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    BenchServer layer;
    if (layer.Connect(server.ConnectionString(db), nullptr, SQL_TXN_READ_UNCOMMITTED) != 1) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<Row> ours(kRows), plain(kRows);
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        double tOurs = 0, tPlain = 0;
        for (int side = 0; side < 2; ++side) {
            // The sides swap order each iteration, so neither always profits from running second.
            // With plainFirst false, side 0 is the layer and side 1 the plain loop.
            const bool runPlain = (side == 0) == plainFirst;
            const auto t0 = Clock::now();
            if (runPlain)
                ReadPlain(layer.Raw(), plain);
            else
                ReadThroughLayer(layer, ours);
            (runPlain ? tPlain : tOurs) = Seconds(t0, Clock::now());
        }
        plainFirst = !plainFirst;
        ratios.push_back(tOurs / tPlain);
    }
    // Compares only the last record, whose id must equal the row count; a read that stopped early
    // would leave it at its defaults.
    if (ours.back().t != plain.back().t || ours.back().id != int32_t(kRows))
        state.SkipWithError("the two reads differ");
    state.counters["ratio_to_plain"] = Median(ratios);
    state.counters["rows"] = double(kRows);
}

} // namespace

// Time is not set by hand here, so the reported time covers both reads and the ratio counter
// carries the result. Ten iterations let each side go first five times.
BENCHMARK(BM_QueryRecords)->Unit(benchmark::kMillisecond)->Iterations(10);
