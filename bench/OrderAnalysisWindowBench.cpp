// The order-analysis window over one order cell of 5,000 records of 20 orders on a real
// database file, in the amplitude + phase trend view with the cursor on an order, from
// StartGraph to the end of its first worker run (levels 2 to 6: the current record's lines,
// the trend of that order over every record, both painters drawn with their overlays), against
// the cell's own collection of that order's trend and bare polylines of its amplitudes and
// phases into images of the painters' size. Goal <= 3.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "controls/GraphStyleSet.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/windows/GraphWnd_OrdA.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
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

constexpr int kRecords = 5000;
constexpr int kOrders = 20;
constexpr double kCursorOrder = 3.0;
constexpr int kWidth = 1200;
constexpr int kHeight = 700;

// Holds the database with the order cell, and the trend painter's size, which Bare needs for its
// images. ok stays false when any step of the setup returns early. As dir is declared first, it is
// destroyed last, after the database object.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellOrder* cell = nullptr;
    QWidget page;
    QSize trendSize;
    bool ok = false;

    // The settings are global to the process and are set before any window exists, so the run that
    // learns the size and the timed runs work under the same ones.
    Fixture() {
        g_UserGlobalSettings.StaticV2 = 1;
        g_UserGlobalSettings.SwitchStaticV2 = 0;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.DisplayDataList = 0;
        g_UserGlobalSettings.AlignTime = 0;
        // As the record benchmarks make their file, without a second application object.
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("orders.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellOrder>(db.get(), point, CDataCellOrder::kDataType,
                                                    QStringLiteral("Run-up"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        std::vector<OrderLineSample> orders(kOrders);
        // One transaction spans all 5,000 records; without it SQLite would commit each insert on
        // its own, which makes filling the file far slower.
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            // Amplitudes lie between 1 and 5, phases are whole degrees from 0 to 359. For the
            // cursor's order (k = 5) record 0 gets 1 + |sin 1.5| * 4 = 4.99 and 185 degrees; the
            // phase then grows by one degree per record and wraps to 0 at record 175.
            for (int k = 0; k < kOrders; ++k)
                orders[size_t(k)] = {float(1.0 + std::fabs(std::sin(k * 0.3 + r * 0.01)) * 4.0),
                                     float((k * 37 + r) % 360),
                                     0.f,
                                     0.f,
                                     float(k + 1) * 0.5f,
                                     0};
            int32_t id = 0;
            // Record times count in units of 100 ns, so 600,000,000 sets the records one minute
            // apart and the trend spans 4,999 minutes.
            const uint64_t time = 130000000000000000ull + uint64_t(r) * 600000000ull;
            if (!cell->StoreOrderRecordValues(id, time, kOrders, 10.0 + r * 0.01, 1, orders.data(), 3, 0, 0,
                                              0))
                return;
        }
        db->CommitTransaction();
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();
        // One run to learn the trend painter's size and warm the record cache as the baseline's.
        GraphWnd_OrdA* window = Open();
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        // Checked once the worker is idle and before Close, while the painters still exist. An
        // empty provider list means that no trend was made, and then there is nothing to compare.
        ok = window->nTrendPainter && window->amplitudePainter && !window->nTrendProviders.empty();
        if (ok)
            trendSize = window->nTrendPainter->size();
        Close(window);
    }
    // Closes the database while the temporary folder still exists, since members are destroyed
    // only after this body has run.
    ~Fixture() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    // The window made as the factory makes it, with the cursor on the order, not started.
    GraphWnd_OrdA* Open() {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 10;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        params->ViewParams->ViewDetectTp = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_OrdA(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        // The cursor is placed between Create and StartGraph, so the first worker run already
        // finds it on the order and computes that order's trend.
        window->xCursor.SetMode(1);
        window->xCursor.SetPosition(kCursorOrder, false);
        QCoreApplication::processEvents();
        return window;
    }
    // Also carries out pending deleteLater requests, which processEvents in the next Open would
    // leave waiting.
    static void Close(GraphWnd_OrdA* window) {
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Unlike the orbit benchmark, this does not empty the record cache: the fixture's own run has
// already filled it. Only the span from StartGraph to idle is timed; a failed Open gives 0.
double Window(Fixture& f) {
    GraphWnd_OrdA* window = f.Open();
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    Fixture::Close(window);
    return seconds;
}

// Collects the trend through the cell, scales it in two passes and draws it. The first pass has to
// finish before the second, because every pixel position depends on the full range of times and
// amplitudes.
double Bare(Fixture& f) {
    std::vector<MeasValue> values;
    std::vector<QPoint> amplitude;
    std::vector<QPoint> phase;
    const double read = painterbench::Time([&] {
        f.cell->CollectOrderTrend(kCursorOrder, values, f.cell->GetUnit(), f.cell->GetDisplayDetectType());
        // The limits start inverted, so the first value sets both ends. With no values they stay
        // inverted, the bounds in the scale factors still give positive divisors, and both
        // polylines remain empty.
        double t0 = DBL_MAX, t1 = -DBL_MAX, v0 = DBL_MAX, v1 = -DBL_MAX;
        for (const MeasValue& m : values) {
            const double t = FileTimeToMs(m.time);
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
            v0 = std::min(v0, m.value1);
            v1 = std::max(v1, m.value1);
        }
        // At least 1 ms and 1e-9 are assumed as ranges, so a single record or a constant amplitude
        // does not divide by zero; such points land in column 0 or row 0.
        const double sx = (f.trendSize.width() - 1) / std::max(1.0, t1 - t0);
        const double sy = (f.trendSize.height() - 1) / std::max(1e-9, v1 - v0);
        // The phase has a fixed scale of 360 degrees instead of the range of the data. With a
        // height of 361 one degree is one row: 360 would be row 0, 90 is row 270 and 0 is row 360.
        const double sp = (f.trendSize.height() - 1) / 360.0;
        amplitude.reserve(values.size());
        phase.reserve(values.size());
        for (const MeasValue& m : values) {
            const int x = int(std::lround((FileTimeToMs(m.time) - t0) * sx));
            amplitude.emplace_back(x, int(std::lround((v1 - m.value1) * sy)));
            phase.emplace_back(x, int(std::lround((360.0 - m.value2) * sp)));
        }
    });
    const int w = f.trendSize.width();
    const int h = f.trendSize.height();
    // Amplitude and phase are drawn on separate images, both of the trend painter's size, and
    // their times are added to the time for collecting and scaling.
    return read +
           painterbench::TimeOnWhiteImage(
               w, h, [&](QPainter& p) { p.drawPolyline(amplitude.data(), int(amplitude.size())); }) +
           painterbench::TimeOnWhiteImage(
               w, h, [&](QPainter& p) { p.drawPolyline(phase.data(), int(phase.size())); });
}

void BM_OrderAnalysisWindowAgainstTrendAndPolylines(benchmark::State& state) {
    Fixture f;
    if (!f.ok) {
        // Returning here keeps Window and Bare from running on a fixture without a cell or with an
        // empty trendSize.
        state.SkipWithError("fixture");
        return;
    }
    benchtime::MedianRatio(state, f, &Window, &Bare, "OrderAnalysisWindowBench GraphWnd_OrdA", 3.0);
}
BENCHMARK(BM_OrderAnalysisWindowAgainstTrendAndPolylines)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
