// The centre-line case of NTrendWindowBench: the centre-line window over one centre-line cell of
// 100,000 stored values on a real database file, in its centre-path view, from StartGraph to the
// end of its first worker run (the values read, both channels and the path built, the scales
// fitted, the path drawn with its overlays), against a plain read of the same values through the
// database's static-value read and one bare polyline of the path into an image of the polar
// painter's size. Goal <= 3.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "core/ProgramTime.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/GraphWnd_CenterLine.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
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

constexpr int kValues = 100000;
constexpr int kWidth = 900;
constexpr int kHeight = 700;

struct CentreLineFixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
    QWidget page;
    QSize painterSize;
    bool ok = false;

    CentreLineFixture() {
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.Displacement = k220::UnitMillimetre;
        g_UserGlobalSettings.CentlnViewType = 1;
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("centreline.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Turbine"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Bearing 1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellCL>(db.get(), point, CDataCellCL::kDataType,
                                                 QStringLiteral("Shaft"));
        if (!cell)
            return;
        // The two probes of the point at positions 1 and 2, 45 and 135 degrees, as a configured
        // bearing has them.
        cell->SetUnit(k220::UnitMillimetre);
        cell->SetInput(1, 0);
        cell->SetInput(2, 1);
        if (!cell->InsertIntoDb())
            return;
        ChannelSensorRec sensors[kChannelSensorCount];
        ResetChannelSensors6(sensors);
        sensors[0].SensorId = 5;
        sensors[0].Angle = 45;
        sensors[1].SensorId = 6;
        sensors[1].Angle = 135;
        if (!point->SetChannelSensors(sensors, false))
            return;
        // A value a minute: the shaft centre rising in the bearing on a slow spiral.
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
            const double r = 0.05 + 0.2 * i / kValues;
            SetMeasValueMain(m, 0.3 + r * std::cos(i * 0.002));
            SetMeasValueSecond(m, 0.3 + r * std::sin(i * 0.002));
        }
        if (!db->StoreStaticValues(cell, values))
            return;
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();
        // One run to learn the painter's size; the read is then as warm as the baseline's.
        GraphWnd_CenterLine* window = Open();
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        ok = window->polarPainter && window->polarProvider && window->HasData();
        if (ok)
            painterSize = window->polarPainter->size();
        Close(window);
    }
    ~CentreLineFixture() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    GraphWnd_CenterLine* Open() {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_CenterLine(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        QCoreApplication::processEvents();
        return window;
    }
    static void Close(GraphWnd_CenterLine* window) {
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

double CentreLineWindow(CentreLineFixture& f) {
    GraphWnd_CenterLine* window = f.Open();
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    CentreLineFixture::Close(window);
    return seconds;
}

// The read, the path's ranges and one polyline of the pairs (A, B) over a square plot.
double CentreLineBare(CentreLineFixture& f) {
    std::vector<MeasValue> values;
    std::vector<QPoint> points;
    const double read = painterbench::Time([&] {
        f.db->ReadStaticValues(f.cell, values);
        double a0 = DBL_MAX, a1 = -DBL_MAX, b0 = DBL_MAX, b1 = -DBL_MAX;
        for (const MeasValue& m : values) {
            a0 = std::min(a0, m.value1);
            a1 = std::max(a1, m.value1);
            b0 = std::min(b0, m.value2);
            b1 = std::max(b1, m.value2);
        }
        const int side = std::min(f.painterSize.width(), f.painterSize.height()) - 1;
        const double s = side / std::max(1e-9, std::max(a1 - a0, b1 - b0));
        points.reserve(values.size());
        for (const MeasValue& m : values)
            points.emplace_back(int(std::lround((m.value1 - a0) * s)), int(std::lround((b1 - m.value2) * s)));
    });
    return read +
           painterbench::TimeOnWhiteImage(f.painterSize.width(), f.painterSize.height(), [&](QPainter& p) {
               p.drawPolyline(points.data(), int(points.size()));
           });
}

void BM_CentreLineWindowAgainstReadAndPolyline(benchmark::State& state) {
    CentreLineFixture f;
    benchtime::MedianRatio(state, f, &CentreLineWindow, &CentreLineBare,
                           "NTrendWindowBench GraphWnd_CenterLine", 3.0);
}
BENCHMARK(BM_CentreLineWindowAgainstReadAndPolyline)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
