// Reading a walked analyser route back: (a) CZemo4InstrumentRoute::ReadMeasuredRoute of a route
// of 500 spectrum measurements (50 points of 10), each data file holding one entry of 1,600
// lines, into a SQLite file, notices, alarm pass and commits included; (b) the same 500 records
// stored with StoreSpecPhaseRecordValues into cells of the same layout in one transaction. Each
// run writes new data files first (not timed). In the thread's CPU time: the route's commits
// every ten items wait for the shared disk, and its fixed pause before the alarm pass waits too;
// neither works. Median of the runs, alternately; goal: at most 1.5. Beside the ratio: the same
// stores committed as the route commits, then with the data-file loads, the alarm pass and the
// tree read added.
#include "BenchDatabase.h"
#include "BenchRatio.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/buffers/DataBufferWave.h"
#include "database/DbList.h"
#include "database/DbTransaction.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/support/ZemoInfoFile.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <set>

namespace {

constexpr int kPoints = 50;
constexpr int kSpectra = 10;
constexpr int kLines = 1600;

struct Fixture {
    bool ok = false;
    QTemporaryDir dir;
    CDbList list{nullptr};
    I_Db* db = nullptr;
    CZemo4ProInstrument zemo;
    std::unique_ptr<CZemo4InstrumentRoute> built;
    std::vector<k220::MeasSetup> setups;
    std::vector<CDataCell*> baseline;
    // Cells of the same layout for the alarm pass beside the ratio, so the baseline's stay as stored.
    std::vector<CDataCell*> evaluated;
    std::vector<PhaseSample> lines = std::vector<PhaseSample>(kLines, PhaseSample{0.5f, 0.0f, 0});
    QString routeFolder;
    double base = 1.0e12;
    // Wall times of the timed parts, shown beside the CPU times.
    std::vector<double> readWall, plainWall;
    // The same stores committed every ten, as the route commits: the least the route can cost.
    std::vector<double> floorCpu, floorWall, plainCpu;
    // What the route must do beside its stores: load each measurement's data file, and the alarm
    // pass over the stored cells.
    std::vector<double> loadCpu, alarmCpu, treeCpu;

    Fixture() {
        benchdb::EnsureCoreApp();
        std::unique_ptr<DB_SQLite> file = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("zemo.vxb")));
        if (!file)
            return;
        db = file.get();
        list.AddOpened(file.release());
        SetProgramDbList(&list);
        SensorRec sensor;
        sensor.Name = QStringLiteral("Accelerometer");
        db->StoreSensor(sensor);
        QDir().mkpath(dir.filePath(QStringLiteral("drive")));
        zemo.AttachToFolder(dir.filePath(QStringLiteral("drive")));
        built.reset(static_cast<CZemo4InstrumentRoute*>(zemo.CreateRouteProject(QStringLiteral("Bench"))));
        built->referenceKind = 1;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        for (int side = 0; side < 3; ++side) {
            CBranch* machine = benchdb::AddBranch(db, root, BRANCH_MACHINE, QStringLiteral("M%1").arg(side));
            for (int p = 0; p < kPoints; ++p) {
                CBranch* point =
                    benchdb::AddBranch(db, machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(p));
                ChannelSensorRec block[kChannelSensorCount];
                point->GetChannelSensors(block, false);
                block[0].Channel = 0;
                block[0].SensorId = sensor.Id;
                point->SetChannelSensors(block, false);
                for (int s = 0; s < kSpectra; ++s) {
                    CDataCell* spec = CreateNewDataCell(7, db, point);
                    spec->SetName(QStringLiteral("Spec %1").arg(s));
                    spec->SetUnit(k220::UnitMmPerS);
                    spec->SetViewUnit(k220::UnitMmPerS);
                    spec->SetLines(kLines);
                    point->InsertChildSorted(spec);
                    db->AddCell(spec);
                    if (side > 0) {
                        (side == 1 ? baseline : evaluated).push_back(spec);
                        continue;
                    }
                    I_TreeItem* item = nullptr;
                    if (!built->AddCell(spec, item, nullptr) || !item)
                        return;
                    setups.push_back(static_cast<CZemo4RouteItem*>(item)->Setup());
                }
            }
        }
        ok = zemo.TransferRoute(built.get(), nullptr, 0, 100) &&
             zemo.BuildRouteProjectPath(built.get(), routeFolder);
        ok = ok &&
             zemotest::WriteInfoFile(routeFolder + QStringLiteral("/info"), zemotest::FileTimeOf(2024, 3, 5));
    }

    // One new entry a measurement, later than the last ones.
    bool Walk() {
        base += 1.0e6;
        const QString data = routeFolder + QStringLiteral("/Data");
        // The files are emptied, not deleted: the file system would otherwise pay, in every file
        // the timed part creates (each transaction's journal), for the 500 inodes just freed.
        QDir().mkpath(data);
        for (const k220::MeasSetup& setup : setups) {
            std::unique_ptr<k220::DataBuffer> writer(k220::CreateDataBufferForSetup(&setup, nullptr));
            auto* spec = dynamic_cast<k220::DataBufferSpec*>(writer.get());
            if (!spec)
                return false;
            writer->AllocateSamples(kLines);
            for (int i = 0; i < kLines; ++i) {
                spec->amplitudes[i] = 0.5;
                spec->phases[i] = 0.0;
            }
            k220::DataHeader header;
            k220::InitDataHeader(header);
            header.fileNumber = int32_t(setup.number);
            header.sampleCount = kLines;
            header.speed = 25.0;
            const QString name = k220::FormatDataFileName(data, int32_t(setup.number));
            if (QFile::exists(name) && !QFile(name).resize(0))
                return false;
            const uint64_t t = MsToFileTime(base);
            if (!writer->AddRecord(header, true, true) ||
                !writer->SaveToFolder(data, FILETIME{uint32_t(t), uint32_t(t >> 32)}, routeFolder))
                return false;
        }
        return true;
    }
};

double Read(Fixture& f) {
    if (!f.Walk())
        return 0.0;
    CZemo4InstrumentRoute project(&f.zemo, QStringLiteral("Bench"), true);
    std::set<I_Db*> touched;
    const auto w0 = std::chrono::steady_clock::now();
    const double t0 = benchtime::ThreadCpuSeconds();
    const int result = project.ReadMeasuredRoute(nullptr, 0, 100, touched, nullptr);
    benchmark::DoNotOptimize(result);
    const double cpu = benchtime::ThreadCpuSeconds() - t0;
    f.readWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    return cpu;
}

// One spectrum record of the fixture's lines at the run's time.
void StoreOne(Fixture& f, CDataCell* cell) {
    int32_t id = -1;
    cell->AsDynamic()->StoreSpecPhaseRecordValues(id, MsToFileTime(f.base), kLines, 1.0, 25.0, 2, 1,
                                                  f.lines.data(), 0.0f, 2, 0, 0);
}

double Plain(Fixture& f) {
    f.base += 1.0e6;
    const auto w0 = std::chrono::steady_clock::now();
    const double t0 = benchtime::ThreadCpuSeconds();
    {
        CDbTransaction transaction(f.db);
        for (CDataCell* cell : f.baseline)
            StoreOne(f, cell);
    }
    const double cpu = benchtime::ThreadCpuSeconds() - t0;
    f.plainWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    return cpu;
}

// Not timed against the goal: the plain stores with a commit after every tenth, beside the rest.
void PlainWithRouteCommits(Fixture& f) {
    f.base += 1.0e6;
    const auto w0 = std::chrono::steady_clock::now();
    const double t0 = benchtime::ThreadCpuSeconds();
    f.db->BeginTransaction();
    for (size_t i = 0; i < f.baseline.size(); ++i) {
        if (i % 10 == 0) {
            f.db->CommitTransaction();
            f.db->BeginTransaction();
        }
        StoreOne(f, f.baseline[i]);
    }
    f.db->CommitTransaction();
    f.floorCpu.push_back(benchtime::ThreadCpuSeconds() - t0);
    f.floorWall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
}

// Not timed against the goal: the landed loads of the route's 500 data files.
void LoadDataFiles(Fixture& f) {
    const QString data = f.routeFolder + QStringLiteral("/Data");
    size_t records = 0;
    const double t0 = benchtime::ThreadCpuSeconds();
    for (const k220::MeasSetup& setup : f.setups) {
        std::unique_ptr<k220::DataBuffer> buffer(k220::CreateDataBufferForSetup(&setup, nullptr));
        if (buffer && buffer->Open(data, f.routeFolder, true))
            records += buffer->records.entries.size();
    }
    benchmark::DoNotOptimize(records);
    f.loadCpu.push_back(benchtime::ThreadCpuSeconds() - t0);
}

// Not timed against the goal: the alarm pass, as the route runs it, over cells that each got one
// record not yet evaluated (stored first, not timed). Its row saves' commit is left out: a commit
// of its own here would move the file's checkpoints into the timed read.
void EvaluateStoredCells(Fixture& f) {
    CDbTransaction transaction(f.db);
    for (CDataCell* cell : f.evaluated)
        StoreOne(f, cell);
    const double t0 = benchtime::ThreadCpuSeconds();
    for (CDataCell* cell : f.evaluated)
        cell->EvaluateAlarms(nullptr, 0, 100);
    f.alarmCpu.push_back(benchtime::ThreadCpuSeconds() - t0);
}

// Not timed against the goal: the read of the route's tree from the drive, which every read
// begins with.
void ReadRouteTree(Fixture& f) {
    CZemo4InstrumentRoute project(&f.zemo, QStringLiteral("Bench"), true);
    const double t0 = benchtime::ThreadCpuSeconds();
    const bool read = project.ReadTree();
    benchmark::DoNotOptimize(read);
    f.treeCpu.push_back(benchtime::ThreadCpuSeconds() - t0);
}

double PlainThenFloor(Fixture& f) {
    const double cpu = Plain(f);
    f.plainCpu.push_back(cpu);
    PlainWithRouteCommits(f);
    LoadDataFiles(f);
    EvaluateStoredCells(f);
    ReadRouteTree(f);
    return cpu;
}

void BM_ZemoRouteReadAgainstPlainStores(benchmark::State& state) {
    Fixture f;
    if (benchtime::MedianRatio(state, f, Read, PlainThenFloor, "Zemo route read", 1.5)) {
        std::printf("Zemo route read, wall time: ratio %.3f, %.3f ms against %.3f ms\n",
                    benchtime::Median(f.readWall) / benchtime::Median(f.plainWall),
                    benchtime::Median(f.readWall) * 1000, benchtime::Median(f.plainWall) * 1000);
        std::printf("Plain stores committed every ten against one transaction: CPU ratio %.3f (%.3f ms), "
                    "wall ratio %.3f (%.3f ms)\n",
                    benchtime::Median(f.floorCpu) / benchtime::Median(f.plainCpu),
                    benchtime::Median(f.floorCpu) * 1000,
                    benchtime::Median(f.floorWall) / benchtime::Median(f.plainWall),
                    benchtime::Median(f.floorWall) * 1000);
        const double work =
            benchtime::Median(f.floorCpu) + benchtime::Median(f.loadCpu) + benchtime::Median(f.alarmCpu);
        std::printf("With the loads of the data files (%.3f ms) and the alarm pass (%.3f ms): CPU ratio %.3f "
                    "(%.3f ms)\n",
                    benchtime::Median(f.loadCpu) * 1000, benchtime::Median(f.alarmCpu) * 1000,
                    work / benchtime::Median(f.plainCpu), work * 1000);
        const double withTree = work + benchtime::Median(f.treeCpu);
        std::printf("With the read of the route's tree (%.3f ms): CPU ratio %.3f (%.3f ms)\n",
                    benchtime::Median(f.treeCpu) * 1000, withTree / benchtime::Median(f.plainCpu),
                    withTree * 1000);
        benchtime::HoldsGoal(state, "Zemo route read", state.counters["ratio"], 1.5);
    }
    SetProgramDbList(nullptr);
}

} // namespace

BENCHMARK(BM_ZemoRouteReadAgainstPlainStores)->Iterations(3)->Unit(benchmark::kMillisecond);
