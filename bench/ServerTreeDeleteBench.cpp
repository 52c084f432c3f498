// The tree delete of a machine whose four cells have tables of their own with 120,000 records
// each, on a private MariaDB server, in one transaction with its commit: as the back-end does it
// (each table emptied and listed in the transaction and dropped after the commit, so a table a
// refused drop leaves holds nothing a new cell of its id could show) against the statements of
// the earlier delete (each table emptied row by row in the transaction, then dropped after the
// commit), on a fresh plant each iteration. Reports the median of the per-iteration time
// ratios. Skipped when no server can be started.
#include "BenchMariaDb.h"
#include "BenchTiming.h"
#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MySql.h"
#include "database/server/ServerSql.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

constexpr int kCells = 4;
constexpr int kRecords = 120000;

using benchdb::Server;

struct Plant {
    std::unique_ptr<DB_MySql> db;
    CBranch* machine = nullptr;
    std::vector<QString> tables;
};

// A new database with a machine of one point and four spectrum cells of kRecords records each.
bool MakePlant(Plant& plant) {
    odbctest::MariaDbServer* server = Server();
    if (!server)
        return false;
    const QString name = QStringLiteral("bench_tree_delete");
    server->Admin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name)});
    plant.db = std::make_unique<DB_MySql>(QStringLiteral("bench"), nullptr);
    DB_MySql& db = *plant.db;
    db.SetServer(QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    db.SetServerDatabase(name);
    db.SetUser(QStringLiteral("root"));
    db.SetPassword(QString::fromLatin1(odbctest::MariaDbServer::kPassword));
    int code = 1;
    if (!db.CreateOnServer() || !db.CreateNewSchema(nullptr) || !db.InitNewDatabase() ||
        !db.CheckAndLoad(&code, nullptr))
        return false;
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    plant.machine = new CBranch(&db, root, BRANCH_MACHINE);
    plant.machine->SetName(QStringLiteral("M"));
    if (!db.StoreBranch(plant.machine))
        return false;
    root->InsertChildSorted(plant.machine);
    auto* point = new CBranch(&db, plant.machine, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P"));
    if (!db.StoreBranch(point))
        return false;
    plant.machine->InsertChildSorted(point);
    QStringList columns;
    for (const t_ColDef& c : Tbl_Cell_Dyn_Template.cols)
        if (c.name != QLatin1String("ID"))
            columns << ServerIdent(ServerDialect::MySql, c.name);
    const QString list = columns.join(u',');
    plant.tables.clear();
    for (int c = 0; c < kCells; ++c) {
        CDataCell* cell = CreateNewDataCell(7, &db, point);
        point->InsertChildSorted(cell);
        if (!db.AddCell(cell))
            return false;
        const QString table = db.GetDynTableName(cell);
        plant.tables.push_back(table);
        if (c > 0) {
            if (!db.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;")
                             .arg(table, list, plant.tables[0])))
                return false;
            continue;
        }
        int32_t id = 0;
        DynSample s[2] = {{1.f, 0}, {2.f, 1}};
        if (!cell->AsDynamic()->StoreDynRecordValues(id, MsToFileTime(86400000.0 * 9000), 2, 0.5, 25.0, 0, 0,
                                                     s, 1.f, 3, 0))
            return false;
        // Doubled on the server up to the count.
        for (int have = 1; have < kRecords; have *= 2)
            if (!db.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 LIMIT %3;")
                             .arg(table, list)
                             .arg(std::min(have, kRecords - have))))
                return false;
    }
    return true;
}

// One delete of the machine with its commit, in seconds; the earlier one empties each table
// first in the same transaction. Negative on failure.
double TimedDelete(Plant& plant, bool earlier) {
    DB_MySql& db = *plant.db;
    const auto t0 = Clock::now();
    if (!db.BeginTransaction())
        return -1;
    if (earlier)
        for (const QString& table : plant.tables)
            if (!db.Exec(QStringLiteral("DELETE FROM %1;").arg(table)))
                return -1;
    if (!plant.machine->DeleteFromDb(nullptr, 0, 100) || !db.CommitTransaction())
        return -1;
    return Seconds(t0, Clock::now());
}

void BM_TreeDeleteOfOwnTables(benchmark::State& state) {
    std::vector<double> ratios;
    for (auto _ : state) {
        double times[2] = {};
        for (int side = 0; side < 2; ++side) {
            state.PauseTiming();
            Plant plant;
            if (!MakePlant(plant)) {
                state.SkipWithError("no MariaDB server or the plant could not be made");
                return;
            }
            state.ResumeTiming();
            times[side] = TimedDelete(plant, side == 1);
            state.PauseTiming();
            plant.db->CloseDatabase();
            state.ResumeTiming();
            if (times[side] < 0) {
                state.SkipWithError("the delete failed");
                return;
            }
        }
        state.counters["delete_s"] = times[0];
        state.counters["earlier_s"] = times[1];
        ratios.push_back(times[0] / times[1]);
    }
    state.counters["ratio_to_earlier"] = Median(ratios);
}
BENCHMARK(BM_TreeDeleteOfOwnTables)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
