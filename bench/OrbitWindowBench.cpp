// The orbit window over one orbit record of 1,048,576 sample pairs on a real database file, in
// the view "Orbit A B", from StartGraph to the end of its first worker run (both time lines and
// the orbit computed, the three painters drawn with their overlays), against a plain read of the
// record's stored data with its two channels decoded and three bare polylines (A over time, B
// over time, the X/Y orbit) into images of the three painters' sizes. The record cache is emptied
// before every run. Goal <= 2.5.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/windows/GraphWnd_Orbit.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/cells/PackedSamples.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The pair count and the step fix the length of the record: the last sample lies at 1,048,575 *
// 0.05 = 52,428.75 ms. The fixture stores the record with these two constants and Bare rebuilds
// its time axis from kStepMs, so both must keep using the same values.
constexpr int kSamples = 1048576;
constexpr double kStepMs = 0.05;
constexpr int kWidth = 1200;
constexpr int kHeight = 700;

// Holds the database, the orbit cell and the painter sizes that both timed sides use. ok turns
// true only at the end of a complete setup, so an early return in the constructor leaves it false
// and the benchmark is skipped. dir is declared before db, so it is destroyed after it and the
// folder outlives the database object.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellOrbit* cell = nullptr;
    int32_t recordId = 0;
    QWidget page;
    QSize timeSize, orbitSize;
    bool ok = false;

    Fixture() {
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.AlignTime = 0;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        // As the record benchmarks make their file, without a second application object.
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("orbit.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellOrbit>(db.get(), point, CDataCellOrbit::kDataType,
                                                    QStringLiteral("Orbit"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMicrometre);
        cell->SetInput(1, 0);
        cell->SetInput(2, 1);
        if (!cell->InsertIntoDb())
            return;
        // Both channels turn at 0.002 rad per sample, so one turn takes about 3,142 samples and
        // the record holds about 334 turns of an ellipse with half axes 40 and 30. Sample 0 is {0,
        // 30, 1}; the third field is 1 again at samples 3000, 6000 and so on.
        std::vector<OrbitSample> pairs(kSamples);
        for (int i = 0; i < kSamples; ++i)
            pairs[size_t(i)] = {float(std::sin(i * 0.002) * 40.0), float(std::cos(i * 0.002) * 30.0),
                                uint8_t(i % 3000 == 0 ? 1 : 0)};
        if (!cell->StoreOrbitRecordValues(0, 130000000000000000ull, kSamples, kStepMs, 25.0, 1, pairs.data(),
                                          1.f, 2.f, 5.f, -3.f, 3, 0, 0))
            return;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        // Bare loads the record by the id taken here from the first entry, so the index must hold
        // exactly the one record just stored.
        if (!cell->GetRecordIndex(index, n, nullptr, 0, 0) || n != 1)
            return;
        recordId = index[0].Id;
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();
        // One run to learn the painters' sizes.
        GraphWnd_Orbit* window = Open();
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        // The sizes have to be read before Close destroys the window and its painters. The size of
        // painter A also serves for the time line of B.
        ok = window->timePainterA && window->timePainterB && window->orbitPainter && window->orbitProvider;
        if (ok) {
            timeSize = window->timePainterA->size();
            orbitSize = window->orbitPainter->size();
        }
        Close(window);
    }
    // Runs before the members are destroyed, so the database is closed before QTemporaryDir
    // removes its folder. db is null if the file could not be created.
    ~Fixture() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    // Builds the window but does not start it, which keeps its creation out of the time taken in
    // Window. The cell must already be in the database, as the parameters refer to it by id. Gives
    // null if Create fails.
    GraphWnd_Orbit* Open() {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 5;
        params->ViewParams->ViewUnit = k220::UnitMicrometre;
        params->ViewParams->ViewOffset = 2;
        params->ViewParams->ViewBS = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_Orbit(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        QCoreApplication::processEvents();
        return window;
    }
    // Qt's processEvents leaves deleteLater requests pending, so they are carried out here.
    // Otherwise objects of one run could live on into the next.
    static void Close(GraphWnd_Orbit* window) {
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The cache is emptied and the window opened before the clock starts; the time covers StartGraph
// up to the idle state. A window that can't be opened counts as 0 seconds.
double Window(Fixture& f) {
    f.db->FreeRecordCache();
    GraphWnd_Orbit* window = f.Open();
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    Fixture::Close(window);
    return seconds;
}

// The polyline of values over the image: x over [x0, x1], y over [y0, y1].
std::vector<QPoint> Polyline(const std::vector<float>& xs, double x0, double x1, const std::vector<float>& ys,
                             double y0, double y1, QSize size) {
    // Using size - 1 puts the upper limit on the last pixel. With a height of 201 and values from
    // -30 to 30, sy is 200 / 60: 30 goes to row 0, 0 to row 100 and -30 to row 200. The lower
    // bound of 1e-9 avoids a division by zero when all values are equal.
    const double sx = (size.width() - 1) / std::max(1e-9, x1 - x0);
    const double sy = (size.height() - 1) / std::max(1e-9, y1 - y0);
    std::vector<QPoint> points(ys.size());
    for (size_t i = 0; i < ys.size(); ++i)
        points[i] = QPoint(int(std::lround((xs[i] - x0) * sx)), int(std::lround((y1 - ys[i]) * sy)));
    return points;
}

// Times reading, decoding and scaling as one part, then adds the three drawings, each timed on its
// own image. The polylines are declared outside the first lambda because they are drawn after it;
// if the record fails to load they stay empty.
double Bare(Fixture& f) {
    f.db->FreeRecordCache();
    std::vector<QPoint> lineA, lineB, orbit;
    const double read = painterbench::Time([&] {
        DynRecordHeader header{};
        std::vector<OrbitSample> pairs;
        if (!f.cell->LoadOrbitRecord(f.recordId, header, pairs))
            return;
        const size_t n = pairs.size();
        std::vector<float> t(n), a(n), b(n);
        float a0 = FLT_MAX, a1 = -FLT_MAX, b0 = FLT_MAX, b1 = -FLT_MAX;
        for (size_t i = 0; i < n; ++i) {
            t[i] = float(double(i) * kStepMs);
            // The record header carries one offset per channel, which is added back to every
            // sample. The limits are taken from the sums, so they fit the values that are drawn.
            a[i] = pairs[i].x + header.DC_A;
            b[i] = pairs[i].y + header.DC_B;
            a0 = std::min(a0, a[i]), a1 = std::max(a1, a[i]);
            b0 = std::min(b0, b[i]), b1 = std::max(b1, b[i]);
        }
        const double t1 = double(n - 1) * kStepMs;
        lineA = Polyline(t, 0, t1, a, a0, a1, f.timeSize);
        lineB = Polyline(t, 0, t1, b, b0, b1, f.timeSize);
        // Here B runs along the horizontal axis and A along the vertical one, with the limits
        // already found for the time lines.
        orbit = Polyline(b, b0, b1, a, a0, a1, f.orbitSize);
    });
    const auto draw = [](QSize size, const std::vector<QPoint>& points) {
        return painterbench::TimeOnWhiteImage(size.width(), size.height(), [&](QPainter& p) {
            p.drawPolyline(points.data(), int(points.size()));
        });
    };
    return read + draw(f.timeSize, lineA) + draw(f.timeSize, lineB) + draw(f.orbitSize, orbit);
}

void BM_OrbitWindowAgainstReadAndPolylines(benchmark::State& state) {
    // A local fixture: the database is built anew for each call of this function and is gone when
    // it returns.
    Fixture f;
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    benchtime::MedianRatio(state, f, &Window, &Bare, "OrbitWindowBench GraphWnd_Orbit", 2.5);
}
BENCHMARK(BM_OrbitWindowAgainstReadAndPolylines)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
