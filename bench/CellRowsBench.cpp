// Building cells of mixed types from their stored rows, as a database open does (block, five
// XML texts and the ignored-bands text each), against reading the same texts into bare XML
// nodes with the serialiser, in the same iterations.
#include "BenchTiming.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/tree/TreeXml.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchtime::Seconds;

// Rows as a stored tree holds them: the texts a cell writes, with a label, a band and a pack.
std::vector<CellRec> MakeRows(I_Db& db, int count) {
    std::vector<CellRec> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int32_t type = 1 + i % 50;
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(type, &db, nullptr));
        cell->GetLabels()->vLabels.Add(new Label);
        auto* band = new BandXml;
        band->guid = QStringLiteral("{band-%1}").arg(i);
        cell->GetCellBands()->BandVect.Add(band);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::make_unique<LimitsPack>());
        packs[0]->limits.Add(new SDS_DOUBLE(2.0));
        packs[0]->alarmId.Add(new SDS_INT(1));
        packs[0]->alarmId.Add(new SDS_INT(2));
        cell->AdoptLimitPacks(packs);
        cell->GetGraphView()->jSetup["zoom"] = i;
        CellRec row;
        cell->FillDbRow(row);
        row.ID = i + 1;
        row.IgnrInhBands = QStringLiteral("{band-x}");
        rows.push_back(std::move(row));
    }
    return rows;
}

void ReadBare(const CellRec& row) {
    GraphView view;
    view.FromText(row.GraphView);
    Labels labels;
    labels.FromText(row.Labels);
    BandsXml bands;
    bands.FromText(row.Bands);
    LimPackVect limits;
    limits.FromText(row.Limits);
    XmlCellParams params;
    params.FromText(row.XmlParams);
    benchmark::DoNotOptimize(params.StatExport);
}

void BM_CellsFromRows(benchmark::State& state) {
    static I_Db db{QStringLiteral("Bench"), nullptr};
    static const std::vector<CellRec> rows = MakeRows(db, 10000);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const CellRec& row : rows) {
            std::unique_ptr<CDataCell> cell(CreateDataCellFromRow(&db, row));
            benchmark::DoNotOptimize(cell.get());
        }
        auto t1 = Clock::now();
        for (const CellRec& row : rows)
            ReadBare(row);
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_bare_xml_read"] = ours / plain;
}
BENCHMARK(BM_CellsFromRows)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
