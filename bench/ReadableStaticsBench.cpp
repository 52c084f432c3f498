// The readable static export of 100 static cells with 10,000 stored values each through the
// dialog's export, against one plain SQLite statement prepared once that inserts the same rows
// into the same table in one transaction, on the same file in the same iterations. The counter
// is the median of the per-iteration time ratios to that baseline.
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/dbtools/ReadableStaticsDlg.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <clocale>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCells = 100;
constexpr int kValues = 10000;
constexpr double kDayMs = 86400000.0;

// A static cell set to be exported, with its values at hand.
class ExportedCell : public CDataCell, public IReportStaticDataIf {
public:
    ExportedCell(I_Db* db, I_TreeItem* parent, int32_t id) : CDataCell(db, parent) {
        SetId(id);
        SetName(QStringLiteral("cell %1").arg(id));
        m_Values.resize(kValues);
        for (int i = 0; i < kValues; ++i) {
            MeasValue& v = m_Values[size_t(i)];
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            SetRecordTimeMs(v, 45000.0 * kDayMs + i * 60000.0);
            SetMeasValueMain(v, id + i * 0.25);
        }
    }
    bool IsStatic() const override { return true; }
    int32_t GetStatExport() const override { return 2; }
    bool GetReportValues(std::vector<MeasValue>& values) override {
        values = m_Values;
        return true;
    }
    bool GetReportUnit(k220::PhysicalUnit& unit) override {
        unit = {};
        return true;
    }
    const std::vector<MeasValue>& Values() const { return m_Values; }

private:
    std::vector<MeasValue> m_Values;
};

// The same rows by one plain statement on a connection of its own, reset and rebound per row.
void InsertPlain(sqlite3* raw, const std::vector<ExportedCell*>& cells) {
    sqlite3_exec(raw, "BEGIN TRANSACTION; DELETE FROM Tbl_StaticData_Readable;", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        raw,
        "INSERT INTO Tbl_StaticData_Readable(CellId, Time, Time_UTC, Unit, Value1, Value2, Speed, "
        "Severity) VALUES(?, ?, NULL, ?, ?, ?, ?, ?)",
        -1, &stmt, nullptr);
    for (ExportedCell* cell : cells) {
        std::vector<MeasValue> values;
        cell->GetStaticValues(values, 0);
        for (const MeasValue& v : values) {
            double value1 = 0;
            GetMeasValueComponent(v, 0, value1);
            sqlite3_bind_int(stmt, 1, cell->GetId());
            sqlite3_bind_double(stmt, 2, GetRecordTimeMs(v));
            sqlite3_bind_text(stmt, 3, "", 0, SQLITE_STATIC);
            sqlite3_bind_double(stmt, 4, value1);
            sqlite3_bind_double(stmt, 5, 0.0);
            sqlite3_bind_double(stmt, 6, 0.0);
            sqlite3_bind_int(stmt, 7, v.severity);
            benchmark::DoNotOptimize(sqlite3_step(stmt));
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_ExportAllStatics(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statics.vxb"));
    DB_SQLite prototype(QString(), nullptr);
    std::unique_ptr<DB_SQLite> db(prototype.CreateAndOpenDatabase(path, QStringLiteral("statics")));
    if (!db || !db->GetTreeRoot()) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<ExportedCell*> cells;
    I_DB_TreeItem* root = db->GetTreeRoot();
    for (int i = 0; i < kCells; ++i) {
        auto* cell = new ExportedCell(db.get(), root, 1000 + i);
        root->InsertChildSorted(cell);
        cells.push_back(cell);
    }
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 10000);
    CReadableStaticsDlg dialog(db.get());
    std::vector<double> ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        // Alternating the order keeps file growth and cache warmth from favouring one side.
        double ours = 0, plain = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runPlain = (side == 0) == plainFirst;
            const auto t0 = Clock::now();
            if (runPlain)
                InsertPlain(raw, cells);
            else
                dialog.ExportAllStatics();
            (runPlain ? plain : ours) = benchtime::Seconds(t0, Clock::now());
        }
        plainFirst = !plainFirst;
        ratios.push_back(ours / plain);
        state.SetIterationTime(ours);
    }
    sqlite3_close(raw);
    int rows = 0;
    db->CountReadableValues(rows);
    state.counters["rows"] = rows;
    state.counters["ratio_to_plain_statement"] = benchtime::Median(ratios);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells * kValues);
}
BENCHMARK(BM_ExportAllStatics)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
