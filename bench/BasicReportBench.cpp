// The basic report in layout 1 with 8 values a row over 100 machines of 5 points with 10
// overall cells of 40 values each, against a plain read of the same cells' values, their last 8
// formatted as report values and appended as table cells to one text (goal: at most 2).
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "database/DbTransaction.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "reports/HTMLReport.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// Builds one plant database on first use and times two ways of producing text from its stored
// values. Report runs the whole report generator from the tree root, while Plain loops over the
// cell pointers the fixture collected, so both cover the same cells. Each takes its own clock
// readings and returns seconds, and MedianRatio calls them in turn in every iteration and divides
// the medians.
constexpr int kMachines = 100;
constexpr int kPoints = 5;
constexpr int kCells = 10;
constexpr int kValues = 40;
constexpr int kShown = 8;

// Every early return in the constructor leaves ok false, which MedianRatio checks before it times
// anything.
struct Fixture {
    Fixture() {
        g_UserGlobalSettings.OrvexLogLevel = 5;
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("plant.vxb")));
        if (!db)
            return;
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CDbTransaction transaction(db.get());
        const double start = 800000000000.0;
        for (int m = 0; m < kMachines; ++m) {
            CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine %1").arg(m));
            for (int p = 0; p < kPoints; ++p) {
                CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point %1").arg(p));
                for (int c = 0; c < kCells; ++c) {
                    CDataCell* made = CreateNewDataCell(1, db.get(), point);
                    made->SetName(QStringLiteral("Overall %1").arg(c));
                    point->InsertChildSorted(made);
                    auto* cell = dynamic_cast<CDataCellStatic*>(made);
                    if (!db->AddCell(made) || !cell)
                        return;
                    std::vector<MeasValue> values(kValues);
                    for (int i = 0; i < kValues; ++i) {
                        InitMeasValue(values[size_t(i)]);
                        SetMeasValueType(values[size_t(i)], 1);
                        values[size_t(i)].time = MsToFileTime(start + i * 86400000.0);
                        values[size_t(i)].severity = 1 + i % 4;
                        // The remainder keeps values between 1.00 and 1.96: for i = 39 and c = 9,
                        // 282 % 97 is 88, giving 1.88.
                        SetMeasValueMain(values[size_t(i)], 1 + (i * 7 + c) % 97 * 0.01);
                    }
                    if (!cell->StoreStaticValues(values, nullptr, 0, 100))
                        return;
                    cells.push_back(cell);
                }
            }
        }
        // Expects 100 * 5 * 10 = 5000 cells.
        ok = cells.size() == size_t(kMachines * kPoints * kCells);
    }
    // Declared before db, so it is destroyed after it and the directory outlives the open
    // database.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    std::vector<CDataCell*> cells;
    size_t length = 0;
    bool ok = false;
};

double Report(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    CBasicReport report;
    report.m_Settings.format = 1;
    report.m_Settings.readings = kShown;
    report.m_Settings.columnOrder = {0, 1, 2, 3, 6, 7};
    report.SetItems({f.root});
    QString html;
    const bool written = report.GenerateByLayout(html);
    const double s = benchtime::Seconds(start, std::chrono::steady_clock::now());
    f.length = size_t(html.size());
    // A failed report counts as 1e9 seconds, so it cannot pass for a fast run.
    return written ? s : 1e9;
}

double Plain(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    QString html;
    for (CDataCell* cell : f.cells) {
        std::vector<MeasValue> values;
        f.db->ReadAllStatValues(cell, values);
        // Starts at 40 - 8 = 32 for a full cell; the min keeps the unsigned subtraction from
        // wrapping when a cell returns fewer than 8 values.
        for (size_t i = values.size() - std::min(values.size(), size_t(kShown)); i < values.size(); ++i)
            html += QStringLiteral("<td>") + FormatReportValue(values[i].value1, 3) + QStringLiteral("</td>");
    }
    const double s = benchtime::Seconds(start, std::chrono::steady_clock::now());
    return html.isEmpty() ? 1e9 : s;
}

Fixture& Shared() {
    // Built on the first call, which comes before the iteration loop, so the set-up is in neither
    // timing.
    static Fixture f;
    return f;
}

void BM_BasicReportAgainstPlainCells(benchmark::State& state) {
    // MedianRatio only reports the 2.0 goal; a higher ratio does not fail the benchmark, as it
    // would with MedianRatioWithinGoal.
    benchtime::MedianRatio(state, Shared(), &Report, &Plain, "basic report", 2.0);
}
// With five iterations each median is the third of the sorted times.
BENCHMARK(BM_BasicReportAgainstPlainCells)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
