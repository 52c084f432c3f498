// The static trend window over one static cell of 1,000,000 stored values on a real database
// file, from StartGraph to the end of its first worker run (levels 2 to 6: the values read,
// the scales fitted, the trend drawn with its overlays), against a plain read of the same
// values through the database's static-value read and a bare polyline of them into an image
// of the painter's size. Goal <= 3.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/windows/GraphWnd_Static.h"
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

constexpr int kValues = 1000000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
    QWidget page;
    QSize painterSize;
    bool ok = false;

    Fixture() {
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        g_UserGlobalSettings.MultiAxeYMaxCount = 3;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        // As the record benchmarks make their file, without a second application object.
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("static.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellWideband>(db.get(), point, CDataCellWideband::kDataType,
                                                       QStringLiteral("Velocity"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        // A value a minute, a slow wave with some noise in it.
        SYSTEMTIME st{};
        st.wYear = 2020;
        st.wMonth = 1;
        st.wDay = 1;
        const double start = SystemTimeToMs(st);
        std::vector<MeasValue> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            MeasValue& m = values[size_t(i)];
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, start + i * 60000.0);
            SetMeasValueMain(m, 3.0 + 2.0 * std::sin(i * 0.001) + 0.3 * std::sin(i * 0.7));
        }
        if (!db->StoreStaticValues(cell, values))
            return;
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();
        // One run to learn the painter's size; the read is then as warm as the baseline's.
        GraphWnd_Static* window = Open();
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        ok = window->painters.size() == 1 && window->providers.size() == 1 && window->HasData();
        if (ok)
            painterSize = window->painters.front()->size();
        Close(window);
    }
    ~Fixture() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    // The window made as the factory makes it, not started.
    GraphWnd_Static* Open() {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 1;
        params->ViewParams->LimitViewType = 2;
        params->ViewParams->DisplayUserLabel = 0;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_Static(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        QCoreApplication::processEvents();
        return window;
    }
    static void Close(GraphWnd_Static* window) {
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

double Window(Fixture& f) {
    GraphWnd_Static* window = f.Open();
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    Fixture::Close(window);
    return seconds;
}

double Bare(Fixture& f) {
    std::vector<MeasValue> values;
    std::vector<QPoint> points;
    const double read = painterbench::Time([&] {
        f.db->ReadStaticValues(f.cell, values);
        double t0 = DBL_MAX, t1 = -DBL_MAX, v0 = DBL_MAX, v1 = -DBL_MAX;
        for (const MeasValue& m : values) {
            const double t = FileTimeToMs(m.time);
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
            v0 = std::min(v0, m.value1);
            v1 = std::max(v1, m.value1);
        }
        const double sx = (f.painterSize.width() - 1) / std::max(1.0, t1 - t0);
        const double sy = (f.painterSize.height() - 1) / std::max(1e-9, v1 - v0);
        points.reserve(values.size());
        for (const MeasValue& m : values)
            points.emplace_back(int(std::lround((FileTimeToMs(m.time) - t0) * sx)),
                                int(std::lround((v1 - m.value1) * sy)));
    });
    return read +
           painterbench::TimeOnWhiteImage(f.painterSize.width(), f.painterSize.height(), [&](QPainter& p) {
               p.drawPolyline(points.data(), int(points.size()));
           });
}

void BM_StaticTrendWindowAgainstReadAndPolyline(benchmark::State& state) {
    Fixture f;
    benchtime::MedianRatio(state, f, &Window, &Bare, "StaticTrendWindowBench GraphWnd_Static", 3.0);
}
BENCHMARK(BM_StaticTrendWindowAgainstReadAndPolyline)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
