// The database window's machine generation of 100 machines with 10 points each (1,100 branches
// and 5,000 cells) into a fresh database file, with the window and its tree shown and the new
// machines given their rows. Against a plain baseline in the same iterations: the same branch
// and cell rows stored through I_Db::StoreBranch and I_Db::AddCell in one transaction, with no
// window. Each side gets a fresh file of its own; only the generation and the inserts are
// timed. Reports the ratio of the medians (goal: at most 2).
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "controls/GraphStyleSet.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/ui/WinTypes.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMachines = 100;
constexpr int kPoints = 10;
constexpr int32_t kCellTypes[] = {7, 7, 8, 1, 1};

struct Fixture {
    QTemporaryDir dir;
    CMainFrame frame;
    int files = 0;
    bool ok = false;

    Fixture() {
        g_FixedGdiSet.Init();
        g_UserGlobalSettings.SQLiteVacuumByClose = 2;
        ok = dir.isValid() && frame.LoadFrame(WS_OVERLAPPEDWINDOW);
        frame.resize(1000, 800);
        frame.show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<DB_SQLite> NewFile() {
        const QString path = dir.filePath(QStringLiteral("gen%1.vxb").arg(++files));
        std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), path));
        int code = 0;
        if (!db || !db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr) || !db->GetTreeRoot())
            return nullptr;
        return db;
    }
};

double Generate(Fixture& f) {
    std::unique_ptr<DB_SQLite> db = f.NewFile();
    if (!db)
        return 0;
    auto* window = new CDBChild(db.get());
    f.frame.AddDatabaseWindow(window);
    QCoreApplication::processEvents();
    const auto t0 = Clock::now();
    window->GenerateMachines(kMachines, kPoints);
    QCoreApplication::processEvents();
    const auto t1 = Clock::now();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return benchtime::Seconds(t0, t1);
}

CBranch* StoreBranch(I_Db* db, CBranch* parent, int32_t type, const QString& name) {
    auto* branch = new CBranch(db, parent, type);
    branch->SetName(name);
    parent->InsertChildSorted(branch);
    db->StoreBranch(branch);
    return branch;
}

double PlainInserts(Fixture& f) {
    std::unique_ptr<DB_SQLite> db = f.NewFile();
    if (!db)
        return 0;
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    const auto t0 = Clock::now();
    db->BeginTransaction();
    for (int i = 1; i <= kMachines; ++i) {
        CBranch* machine = StoreBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("M%1").arg(i));
        for (int j = 1; j <= kPoints; ++j) {
            CBranch* point = StoreBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(j));
            for (int32_t type : kCellTypes) {
                CDataCell* cell = CreateNewDataCell(type, db.get(), point);
                cell->SetName(QStringLiteral("C%1").arg(type));
                point->InsertChildSorted(cell);
                db->AddCell(cell);
            }
        }
    }
    db->CommitTransaction();
    return benchtime::Seconds(t0, Clock::now());
}

void BM_MachineGeneration(benchmark::State& state) {
    Fixture& fixture = OffscreenFixture<Fixture>();
    benchtime::MedianRatio(state, fixture, &Generate, &PlainInserts,
                           "machine generation 100 x 10 shown against plain inserts", 2.0);
}
BENCHMARK(BM_MachineGeneration)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
