// The frequency band tables of 400 spectrum cells of 1,600 lines with 12 columns. Baseline in
// the same iterations: the same last records loaded, the same line ranges summed in a bare
// loop, and as many values formatted as the tables hold. Goal: at most 2 x.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "core/ProgramTime.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellBranches.h"
#include "reports/HTMLReport.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int kCells = 400;
constexpr int kLines = 1600;
// The spacing of the lines; the last one lies at 1599 * 0.625 = 999.375, above the highest band
// end of 970.
constexpr double kDf = 0.625;

// Stores one spectrum in each of kCells cells, each under its own point, and sets up the report on
// them. Any failed step returns early and leaves ok false.
struct Fixture {
    Fixture() {
        benchdb::EnsureCoreApp();
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("bands.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine"));
        std::vector<DynSample> lines(kLines);
        for (int i = 0; i < kLines; ++i)
            lines[size_t(i)] = DynSample{float(0.1 + (i % 13) * 0.01), 0};
        for (int c = 0; c < kCells; ++c) {
            CBranch* point =
                benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point %1").arg(c));
            CDataCell* cell = CreateCellOfType(7, db.get(), point);
            cell->SetName(QStringLiteral("Spectrum"));
            cell->SetUnit(k220::UnitMmPerS);
            // The cell goes into the database before its record is stored.
            if (!cell->InsertIntoDb())
                return;
            point->InsertChildSorted(cell);
            auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
            int32_t id = 0;
            // The cast gives null if the created cell isn't a dynamic one, and the check stops
            // before the pointer is used.
            if (!dynamic || !dynamic->StoreDynRecordValues(id, MsToFileTime(9.0e11 + c), kLines, kDf, 25.0, 5,
                                                           1, lines.data(), 1.0f, 0, 0))
                return;
            cells.push_back(dynamic);
            report.AddCell(cell);
        }
        for (int k = 0; k < 12; ++k) {
            SpecAnalysisColumn column;
            column.name = QStringLiteral("C%1").arg(k);
            column.unitCode = 1;
            // Alternates the two kinds: even columns look at a single value, odd ones at a band.
            // For k = 1 the band runs from 90 to 170.
            column.kind = k % 2;
            column.detection = k % 3;
            column.value = 50.0 + 40 * k;
            column.bandFrom = 10.0 + 80 * k;
            column.bandTo = 90.0 + 80 * k;
            report.m_Setup.columns.push_back(column);
        }
        ok = true;
    }
    // Members are destroyed in reverse order, so the report goes before the database it draws on,
    // and the database before its folder.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    std::vector<CDataCellDynamic*> cells;
    CSpecAnalysisReport report;
    bool ok = false;
};

double Tables(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    f.report.GenerateBandTables();
    benchmark::DoNotOptimize(f.report.m_Text.size());
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

// The baseline does the table's work by hand for each cell and column: load the last record, sum
// the squares of a line range and format one number, 400 * 12 = 4800 in all.
double BareSums(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    QString text;
    for (CDataCellDynamic* cell : f.cells) {
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        cell->GetRecordIndex(entries, count, nullptr, 0, 100);
        DynRecordHeader header;
        std::vector<DynSample> lines;
        // The index is taken as ordered with the newest entry last; in this fixture it is also the
        // only one.
        if (count == 0 || !cell->LoadDynRecord(entries[count - 1].Id, header, lines))
            continue;
        for (const SpecAnalysisColumn& column : f.report.m_Setup.columns) {
            const bool band = column.kind == 1;
            const int first =
                std::max(0, int(std::lround((band ? column.bandFrom : column.value) / kDf)) - (band ? 0 : 1));
            const int last =
                std::min(int(lines.size()) - 1,
                         int(std::lround((band ? column.bandTo : column.value) / kDf)) + (band ? 0 : 1));
            double sum = 0;
            for (int i = first; i <= last; ++i)
                sum += double(lines[size_t(i)].value) * lines[size_t(i)].value;
            text += FormatReportValue(std::sqrt(sum / 3.7693699432470793), 0);
        }
    }
    // Using the text's size keeps the sums and the formatting from being optimised away.
    benchmark::DoNotOptimize(text.size());
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

void BM_BandTables(benchmark::State& state) {
    // Filling 400 cells is costly, so the fixture is built on the first call and kept for later
    // ones, outside the times that Tables and BareSums take.
    static Fixture fixture;
    benchtime::MedianRatio(state, fixture, &Tables, &BareSums, "band tables, 400 spectra x 12 columns", 2.0);
}
BENCHMARK(BM_BandTables)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
