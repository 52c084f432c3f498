// The N-trend windows over one static cell of 100,000 stored values on a real database file,
// from StartGraph to the end of the first worker run (levels 2 to 6), each against a plain read
// of the same values through the database's static-value read and bare polylines of them into
// images of its painters' sizes. Goal <= 3. This file holds the amplitude-phase case (view 1:
// amplitude, phase and speed over time) and the program's main.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/GraphWnd_APS.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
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

// Builds a temporary database with one amplitude-phase cell, then times a trend window over it
// against a bare read and draw of the same values. The fixture does the slow setup once and makes
// a trial window run to record the painters' sizes. APSWindow and APSBare then work on that one
// fixture: the first opens a fresh window per call, the second draws into the recorded sizes, so
// it depends on the trial run. Both return seconds, or 0 when they could not measure.
constexpr int kValues = 100000;
constexpr int kWidth = 1200;
constexpr int kHeight = 900;

struct APSFixture {
    // Declared first so that it is destroyed last: the directory must outlive the database whose
    // file lies in it.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
    QWidget page;
    std::vector<QSize> painterSizes;
    // Stays false on every early return of the constructor and is decided only after the trial
    // run, so true means that the window came up with data.
    bool ok = false;

    APSFixture() {
        // These settings are global to the process, so they are fixed here before the first window
        // opens; otherwise the measured view would depend on whatever values they held.
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        g_UserGlobalSettings.MultiAxeYMaxCount = 3;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        g_UserGlobalSettings.PhaseType = 1;
        g_UserGlobalSettings.APSViewType = 1;
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("aps.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Fan"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellAPS>(db.get(), point, CDataCellAPS::kDataType,
                                                  QStringLiteral("1X"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        // A value a minute: amplitude and phase of a slow run-up, with its speed.
        SYSTEMTIME st{};
        st.wYear = 2020;
        st.wMonth = 1;
        st.wDay = 1;
        const double start = SystemTimeToMs(st);
        std::vector<MeasValue> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            MeasValue& m = values[size_t(i)];
            InitMeasValue(m);
            SetMeasValueType(m, 2);
            SetRecordTimeMs(m, start + i * 60000.0);
            // The amplitude stays between 0.7 and 5.3: a slow wave of 2 around 3 with a fast
            // ripple of 0.3 on top, so neighbouring points differ.
            SetMeasValueMain(m, 3.0 + 2.0 * std::sin(i * 0.001) + 0.3 * std::sin(i * 0.7));
            // The phase climbs 0.05 degrees a value and wraps at 360, which is once every 7,200
            // values or nearly 14 times over the whole cell. Each wrap gives a full-height jump in
            // the line.
            SetMeasValueSecond(m, std::fmod(i * 0.05, 360.0));
            SetMeasValueSpeed(m, 20.0 + 5.0 * std::sin(i * 0.0003));
        }
        if (!db->StoreStaticValues(cell, values))
            return;
        // The page is 20 larger each way than the window that Open places in it, so the window is
        // not clipped.
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();
        // One run to learn the painters' sizes; the read is then as warm as the baseline's.
        GraphWnd_APS* window = Open();
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        // Three painters are expected, one each for amplitude, phase and speed. APSBare indexes
        // the sizes by these channels in that order.
        ok = window->painters.size() == 3 && window->amplitudeSeries.size() == 1 && window->HasData();
        for (CGraphNStatic* painter : window->painters)
            painterSizes.push_back(painter->size());
        Close(window);
    }
    ~APSFixture() {
        // A failed creation leaves db null. Otherwise the worker is stopped before the database it
        // belongs to is closed.
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    // Makes a new window on the fixture's cell without starting the graph, so that callers can
    // keep creation out of their timing. Returns null if the window cannot be created; a window
    // that is returned must go to Close.
    GraphWnd_APS* Open() {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_APS(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        QCoreApplication::processEvents();
        return window;
    }
    static void Close(GraphWnd_APS* window) {
        window->DestroyWindow();
        // Delivers pending deferred deletions now. Plain event processing outside an event loop
        // can leave them waiting, and old windows would then pile up from run to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

double APSWindow(APSFixture& f) {
    GraphWnd_APS* window = f.Open();
    if (!window)
        return 0;
    // Only the start and the wait for the worker are timed; opening and closing the window stay
    // outside. Without the wait the clock would stop before the worker had finished.
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    APSFixture::Close(window);
    return seconds;
}

// The read, then one polyline of amplitude, phase and speed over time each into its painter's size.
double APSBare(APSFixture& f) {
    std::vector<MeasValue> values;
    std::vector<std::vector<QPoint>> lines(3);
    if (f.painterSizes.size() != 3)
        return 0;
    const double read = painterbench::Time([&] {
        f.db->ReadStaticValues(f.cell, values);
        // The limits start reversed, so the first value replaces both ends of each range.
        double t0 = DBL_MAX, t1 = -DBL_MAX;
        double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        const auto part = [](const MeasValue& m, int k) {
            return k == 0 ? m.value1 : k == 1 ? m.value2 : m.speed;
        };
        for (const MeasValue& m : values) {
            const double t = FileTimeToMs(m.time);
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], part(m, k));
                hi[k] = std::max(hi[k], part(m, k));
            }
        }
        for (int k = 0; k < 3; ++k) {
            const QSize size = f.painterSizes[size_t(k)];
            // Maps the time span onto columns 0 to width - 1. With a width of 1001, value 50,000
            // lies 3.0e9 ms into a span of 5.99994e9 ms and lands in column 500. The lower bound
            // of 1 ms avoids a division by zero when all times are equal.
            const double sx = (size.width() - 1) / std::max(1.0, t1 - t0);
            // The same for rows, with a tiny lower bound for a channel that never changes. Rows
            // are counted down from the maximum, because image rows grow downwards.
            const double sy = (size.height() - 1) / std::max(1e-9, hi[k] - lo[k]);
            lines[size_t(k)].reserve(values.size());
            for (const MeasValue& m : values)
                lines[size_t(k)].emplace_back(int(std::lround((FileTimeToMs(m.time) - t0) * sx)),
                                              int(std::lround((hi[k] - part(m, k)) * sy)));
        }
    });
    // Drawing is timed apart from the read and summed over the three images, so the cost of
    // building the points counts only once, in the read.
    double draw = 0;
    for (int k = 0; k < 3; ++k) {
        const QSize size = f.painterSizes[size_t(k)];
        draw += painterbench::TimeOnWhiteImage(size.width(), size.height(), [&](QPainter& p) {
            p.drawPolyline(lines[size_t(k)].data(), int(lines[size_t(k)].size()));
        });
    }
    return read + draw;
}

void BM_AmplitudePhaseWindowAgainstReadAndPolylines(benchmark::State& state) {
    APSFixture f;
    benchtime::MedianRatio(state, f, &APSWindow, &APSBare, "NTrendWindowBench GraphWnd_APS view 1", 3.0);
}
// The iteration count is fixed, so the library does not pick its own number of these long runs.
BENCHMARK(BM_AmplitudePhaseWindowAgainstReadAndPolylines)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// Runs the benchmarks registered in the program, which include those of other source files linked
// into it, since registration happens before main.
int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
