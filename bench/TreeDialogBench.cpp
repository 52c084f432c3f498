// The tree-item dialog opened on 1,000 stored 3-D points of a real file, each with a user
// sensor of its own and axis-2 sensitivities that differ: the dialog built with its 3-D
// sensor page and grabbed once. Against, in the same iterations and alternating order, the
// channel sensors of the same points read from the file and one grab of a bare QTreeView over
// a QStandardItemModel of 16 x 4 texts. Counter: the median of the per-iteration ratios (goal:
// at most 3).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "controls/TreeHost.h"
#include "database/DbRecords.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 1000;

// A host without windows: notifications do nothing and the getters return null. It is enough for a
// dialog that is built, grabbed and destroyed without user input.
class BenchHost : public ITreeHost {
public:
    void UpdateTabSeverityIcons() override {}
    void RepaintPanes() override {}
    IIconTreeWindow* GetIconTreeWindow() override { return nullptr; }
    QWidget* GetHostWidget() override { return nullptr; }
    CMyTree* GetTreeControl() override { return nullptr; }
    void SelectItems(const std::vector<I_DB_TreeItem*>&) override {}
};

// Member order matters: db is destroyed before dir, so the database object is gone when the folder
// is removed. The entries of points are plain pointers that this struct does not delete.
struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    std::vector<CBranch*> points;

    // Builds root, machine and points top down, storing a branch before linking it into its
    // parent. Returns false at the first step that fails.
    bool Make() {
        db.reset(
            DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), dir.filePath(QStringLiteral("points.vxb"))));
        int code = 0;
        if (!db || !db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr) || !db->GetTreeRoot())
            return false;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        auto* machine = new CBranch(db.get(), root, BRANCH_MACHINE);
        machine->SetName(QStringLiteral("Machine"));
        if (!db->StoreBranch(machine))
            return false;
        root->InsertChildSorted(machine);
        // Groups the writes for the 1,000 points into one transaction instead of a commit for
        // every store.
        db->BeginTransaction();
        for (int p = 0; p < kPoints; ++p) {
            auto* point = new CBranch(db.get(), machine, BRANCH_POINT_3D);
            point->SetName(QStringLiteral("Point %1").arg(p));
            if (!db->StoreBranch(point))
                return false;
            machine->InsertChildSorted(point);
            ChannelSensorRec block[kChannelSensorCount];
            // Gives all entries a defined start, because the loop below fills just entries 3 to 5.
            ResetChannelSensors6(block);
            for (int axis = 0; axis < 3; ++axis) {
                ChannelSensorRec& r = block[3 + axis];
                // The sensor is described in the record itself instead of by a stored id. Its name
                // is the same on the three axes of a point and differs from point to point.
                r.SensorId = -1;
                r.Channel = axis + 1;
                r.Sensor.Name = QStringLiteral("User %1").arg(p);
                r.Sensor.Dimension = 1;
                // Point 7 gets 100, 107 and 100. On the middle axis the values run from 100 to
                // 1,099, so the dialog meets a selection whose points disagree there.
                r.Sensor.K = axis == 1 ? 100.0 + p : 100.0;
                r.Angle = 0;
            }
            if (!point->SetChannelSensors(block, false))
                return false;
            points.push_back(point);
        }
        db->CommitTransaction();
        return true;
    }
};

void BM_TreeDialogSensorPage(benchmark::State& state) {
    // Both statics are initialised on the first call, so the file is built once and outside the
    // clock, even if the library calls this function again.
    static Plant plant;
    static const bool made = plant.Make();
    if (!made) {
        state.SkipWithError("no database");
        return;
    }
    BenchHost host;
    // Lives outside the loop because a view does not own its model. The items, in contrast, pass
    // to the model through setItem.
    QStandardItemModel model(16, 4);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("Row %1 column %2").arg(r).arg(c)));

    std::vector<double> ratios;
    bool bareFirst = false;
    for (auto _ : state) {
        double ours = 0, plain = 0;
        bool built = false;
        for (int side = 0; side < 2; ++side) {
            // The dialog goes first in iterations 1, 3 and 5, the bare side in 2 and 4.
            const bool runBare = (side == 0) == bareFirst;
            const auto t0 = Clock::now();
            if (runBare) {
                // The same block is overwritten for every point; what counts is the cost of
                // reading.
                ChannelSensorRec block[kChannelSensorCount];
                for (CBranch* point : plant.points)
                    point->GetChannelSensors(block, true);
                // The view goes out of scope before the clock is read, so its destruction is
                // timed, as is that of the dialog in the other branch.
                QTreeView bare;
                bare.setModel(&model);
                bare.resize(946, 582);
                bare.show();
                const QImage picture = bare.grab().toImage();
                benchmark::DoNotOptimize(picture.constBits());
            } else {
                // The dialog gets its own list, which keeps plant.points as it is for the next
                // baseline.
                std::vector<CBranch*> items = plant.points;
                CTreeDlg dialog(&host, items, 1);
                dialog.Create(nullptr);
                // Records that the 3-D page exists. Without it the ratio would describe a cheaper
                // dialog, so the iteration is reported as an error below.
                built = dialog.GetSensorPage(3) != nullptr;
                const QImage picture = dialog.grab().toImage();
                benchmark::DoNotOptimize(picture.constBits());
                dialog.DestroyWindow();
            }
            (runBare ? plain : ours) = benchtime::Seconds(t0, Clock::now());
        }
        if (!built)
            state.SkipWithError("no 3-D sensor page");
        bareFirst = !bareFirst;
        ratios.push_back(ours / plain);
        // Reports the dialog's time alone; the bare side enters through the ratio.
        state.SetIterationTime(ours);
    }
    state.counters["points"] = kPoints;
    state.counters["ratio_to_sensor_read_and_bare_grab"] = benchtime::Median(ratios);
}
BENCHMARK(BM_TreeDialogSensorPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
