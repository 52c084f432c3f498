// Saving the data cell dialog: (a) the dialog's save thread over 2,000 stored overall-value
// cells whose parameters page has one edited row (Fmax), under the progress runner; (b) a plain
// loop that sets the same value on each cell and writes its row with InsertIntoDb inside one
// CDbTransaction. Evaluation is off ("DbgSkipEval") in both and the trace is off. Each side is
// the median of 5 runs, run alternately, in wall time (the save runs on a worker thread).
// Counters: save_ms, loop_ms and their ratio (goal: at most 1.5).
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "database/DbTransaction.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/cell/DataCellParams.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 2000;
constexpr int kRuns = 5;

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return benchtime::Seconds(a, b) * 1000;
}

// The dialog over the cells with its pages built and the Fmax row edited as the user types it.
std::unique_ptr<CDataCellDlg> EditedDialog(const std::vector<CDataCell*>& cells, float fmax) {
    auto dlg = std::make_unique<CDataCellDlg>(nullptr, cells, nullptr);
    dlg->Create(nullptr);
    auto* params = dynamic_cast<CDataCellParams*>(dlg->GetPage(CellPageKind::Params));
    if (!params)
        return nullptr;
    params->fmaxValue = QString::number(double(fmax));
    return dlg;
}

double RunSave(const std::vector<CDataCell*>& cells, float fmax) {
    std::unique_ptr<CDataCellDlg> dlg = EditedDialog(cells, fmax);
    if (!dlg)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    dlg->Run([](ProgressJob* job) { static_cast<CDataCellDlg*>(job->arg)->SaveThread(); }, dlg.get(),
             QStringLiteral("Saving"), nullptr, false);
    return Ms(start, std::chrono::steady_clock::now());
}

double RunLoop(I_Db* db, const std::vector<CDataCell*>& cells, float fmax) {
    const auto start = std::chrono::steady_clock::now();
    {
        CDbTransaction transaction(db);
        for (CDataCell* cell : cells) {
            cell->SetFreqMax(fmax);
            cell->InsertIntoDb();
        }
    }
    return Ms(start, std::chrono::steady_clock::now());
}

void BM_SaveThreadAgainstPlainLoop(benchmark::State& state) {
    RegisterCellDlgPage(CellPageKind::Params, CreateDataCellParamsPage);
    g_UserGlobalSettings.DbgSkipEval = 1;
    g_UserGlobalSettings.OrvexLogLevel = 5;
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("save.vxb")));
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine"));
    CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point"));
    std::vector<CDataCell*> cells;
    {
        CDbTransaction transaction(db.get());
        for (int i = 0; i < kCells; ++i) {
            CDataCell* cell = CreateNewDataCell(1, db.get(), point);
            cell->SetName(QStringLiteral("Overall %1").arg(i));
            point->InsertChildSorted(cell);
            db->AddCell(cell);
            cells.push_back(cell);
        }
    }
    // Both sides write a value the cells do not hold yet, so every row changes.
    float next = 1000;
    if (RunSave(cells, next) < 0) {
        state.SkipWithError("no parameters page");
        return;
    }
    if (cells.back()->GetFreqMax() != next) {
        state.SkipWithError("the save did not write the edited row");
        return;
    }
    RunLoop(db.get(), cells, next += 100);
    for (auto _ : state) {
        std::vector<double> saveMs, loopMs;
        for (int i = 0; i < kRuns; ++i) {
            saveMs.push_back(RunSave(cells, next += 100));
            loopMs.push_back(RunLoop(db.get(), cells, next += 100));
        }
        const double a = benchtime::Median(saveMs), b = benchtime::Median(loopMs);
        state.SetIterationTime(a / 1000);
        state.counters["save_ms"] = a;
        state.counters["loop_ms"] = b;
        state.counters["ratio"] = a / b;
    }
}
BENCHMARK(BM_SaveThreadAgainstPlainLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
