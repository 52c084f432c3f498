// WriteRouteScript of an analyser route of 2,000 measurements (20 machines of 10 points of 10
// measurements, each machine with its tree path) into a temporary folder, against the analyser
// library writing the same 2,000 measurement setups into one file, in the same iterations, in
// the thread's CPU time. The ratio of the medians is the counter; the goal is at most 1.5.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "analyser/MeasSetup.h"
#include "core/k220/Stream.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {


constexpr int kMachines = 20;
constexpr int kPoints = 10;
constexpr int kMeasurements = 10;

struct BenchRoute {
    QTemporaryDir dir;
    CZemo4ProInstrument instrument;
    std::unique_ptr<CZemo4InstrumentRoute> route;
    std::vector<k220::MeasSetup> measurements;
    bool ok = false;

    BenchRoute() : route(std::make_unique<CZemo4InstrumentRoute>(&instrument, QStringLiteral("Bench"), false)) {
        route->referenceKind = 1;
        uint32_t id = 0;
        auto record = [&](uint32_t kind, uint32_t parent) {
            k220::MeasSetup setup;
            if (kind == k220::Measurement)
                k220::InitMeasurementNode(setup);
            else
                k220::InitMeasSetup(setup);
            setup.body.kind = kind;
            setup.number = id++;
            setup.parentNumber = parent;
            setup.codePage = 65001;
            return setup;
        };
        auto root = std::make_unique<CZemo4RouteItem>(record(k220::Root, 0), nullptr, route.get(), ZEMO_ITEM_ROOT);
        root->SetName(QStringLiteral("Bench"));
        for (int m = 0; m < kMachines; ++m) {
            auto* machine = new CZemo4RouteItem(record(k220::Machine, 0), root.get(), route.get(), ZEMO_ITEM_MACHINE);
            machine->SetName(QStringLiteral("Machine %1").arg(m));
            machine->ScriptData().paths.insert(QStringLiteral("Plant\\Machine %1").arg(m));
            root->AddChild(machine, true);
            for (int p = 0; p < kPoints; ++p) {
                auto* point = new CZemo4RouteItem(record(k220::MeasPoint, machine->Setup().number), machine,
                                                  route.get(), ZEMO_ITEM_POINT);
                point->SetName(QStringLiteral("Point %1").arg(p));
                machine->AddChild(point, true);
                for (int c = 0; c < kMeasurements; ++c) {
                    auto* item = new CZemo4RouteItem(record(k220::Measurement, point->Setup().number), point,
                                                     route.get(), ZEMO_ITEM_MEASUREMENT);
                    item->SetName(QStringLiteral("Velocity %1").arg(c));
                    point->AddChild(item, true);
                    measurements.push_back(item->Setup());
                }
            }
        }
        route->SetRootItem(std::move(root));
    }
};

// The thread's CPU time: what the writing costs, whatever the shared disk does meanwhile.
double Ours(BenchRoute& f) {
    const double t0 = benchtime::ThreadCpuSeconds();
    const int32_t written = WriteRouteScript(&f.instrument, f.route.get(), f.dir.filePath(QStringLiteral("route")),
                                             nullptr, 0, 100);
    benchmark::DoNotOptimize(written);
    return benchtime::ThreadCpuSeconds() - t0;
}

double Baseline(BenchRoute& f) {
    const double t0 = benchtime::ThreadCpuSeconds();
    k220::StreamFileBuffered file;
    const uint32_t header[2] = {5, 0};
    bool ok = file.OpenWrite(f.dir.filePath(QStringLiteral("setups"))) && file.Write(header, sizeof header);
    for (const k220::MeasSetup& setup : f.measurements)
        ok = k220::WriteMeasSetup(setup, file) && ok;
    ok = file.Close() && ok;
    benchmark::DoNotOptimize(ok);
    return benchtime::ThreadCpuSeconds() - t0;
}

void BM_WriteRouteScript(benchmark::State& state) {
    BenchRoute f;
    f.ok = f.measurements.size() == 2000 && Ours(f) > 0.0 &&
           QFileInfo::exists(f.dir.filePath(QStringLiteral("route/script.orvex")));
    benchtime::MedianRatio(state, f, Ours, Baseline, "WriteRouteScript of 2,000 measurements", 1.5);
}
BENCHMARK(BM_WriteRouteScript)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
