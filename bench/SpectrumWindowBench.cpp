// The spectrum window over one spectrum cell of 2,000 records of 12,800 lines on a real
// database file, each case in the same run as its baseline:
// - view 1: StartGraph to the end of the first worker run, then 200 Down steps, each to the end
//   of its run; against a plain SQLite read of the same 201 records' stored data with one
//   prepared statement, the landed decode of their lines and a bare polyline of each into an
//   image of the amplitude painter's size. Goal <= 2.
// - view 4 with "WaterfallMaxGraphCnt" 512: StartGraph to the end of the first run; against
//   the same 512 records read and decoded, each drawn as a polyline shifted as the waterfall
//   shifts it. Goal <= 3.
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/cells/PackedSamples.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 2000;
constexpr int kLines = 12800;
constexpr double kStepHz = 0.125;
constexpr int kDownSteps = 200;
constexpr int kWaterfallRecords = 512;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    CDataCellSpecType* cell = nullptr;
    QString table;
    QWidget page;
    QSize painterSize;
    std::vector<int32_t> ids; // in time order
    std::vector<int32_t> view1Ids;
    std::vector<int32_t> waterfallIds;
    bool ok = false;

    Fixture() {
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.KeepViewType = 0;
        g_UserGlobalSettings.KeepCursor = 0;
        g_UserGlobalSettings.SortMeasBy = 1;
        g_UserGlobalSettings.WaterfallMaxGraphCnt = kWaterfallRecords;
        // As the record benchmarks make their file, without a second application object.
        SetSchemaPauseFunction([](int) {});
        path = dir.filePath(QStringLiteral("spectra.vxb"));
        db = benchdb::CreateAndReopen(path);
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellSpecType>(db.get(), point, CDataCellSpec::kDataType,
                                                       QStringLiteral("Spec"));
        if (!cell)
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        std::vector<DynSample> lines(kLines);
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            for (int i = 0; i < kLines; ++i)
                lines[size_t(i)] = {float(std::fabs(std::sin(i * 0.01 + r)) * 5.0 + (i % 13) * 0.1), 0};
            int32_t id = 0;
            const uint64_t time = 130000000000000000ull + uint64_t(r) * 600000000ull;
            if (!cell->StoreDynRecordValues(id, time, kLines, kStepHz, 25.0, 1, 0, lines.data(), 0.f, 3, 0))
                return;
            ids.push_back(id);
        }
        db->CommitTransaction();
        table = db->GetDynTableName(cell);
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();

        // One run of each view: the painter's size, the records the window showed, and a warm
        // file for both sides.
        GraphWnd_Spec* window = Open(1);
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        const bool view1 = window->ampPainter && window->ampProvider;
        if (view1) {
            painterSize = window->ampPainter->size();
            for (int i = 0; i <= kDownSteps; ++i) {
                int id = 0;
                if (window->GetActiveRecordInfo(&id, nullptr, nullptr))
                    view1Ids.push_back(id);
                window->OnKeyDown(platform::ui::VK_DOWN, 1, 0, nullptr);
                window->WaitUntilIdle();
                QCoreApplication::processEvents();
            }
        }
        Close(window);
        window = Open(4);
        if (!window)
            return;
        window->StartGraph();
        window->WaitUntilIdle();
        if (window->waterfallPainter && window->dataBuffer) {
            std::lock_guard<std::recursive_mutex> lock(window->dataBuffer->GetLock());
            for (CRecSpec* record : window->dataBuffer->GetDisplayList())
                waterfallIds.push_back(record->GetId());
        }
        Close(window);
        ok = view1 && view1Ids.size() == size_t(kDownSteps + 1) && !waterfallIds.empty();
        std::printf("SpectrumWindowBench: %zu records stepped, %zu waterfall records\n", view1Ids.size(),
                    waterfallIds.size());
    }
    ~Fixture() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    // The window made as the factory makes it, not started.
    GraphWnd_Spec* Open(int view) {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = view;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        params->ViewParams->ViewDetectTp = 1;
        params->ViewParams->SpecAxeTypeY = 1;
        params->ViewParams->AxeXUnit = 1;
        params->ViewParams->DisplayUserLabel = 0;
        params->ViewParams->DisplayLabel = 2;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_Spec(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        QCoreApplication::processEvents();
        return window;
    }
    static void Close(GraphWnd_Spec* window) {
        window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The stored lines of the records read with one prepared statement and decoded; each
    // record's lines handed to the drawing.
    template <class Draw> bool ReadAndDecode(const std::vector<int32_t>& records, Draw&& draw) {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* select = nullptr;
        const QByteArray sql = QStringLiteral("SELECT Data, Flags FROM %1 WHERE ID = ?").arg(table).toUtf8();
        sqlite3_prepare_v2(raw, sql.constData(), -1, &select, nullptr);
        std::vector<DynSample> items;
        int index = 0;
        for (int32_t id : records) {
            sqlite3_bind_int(select, 1, id);
            if (sqlite3_step(select) == SQLITE_ROW) {
                const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select, 0));
                const int n = sqlite3_column_bytes(select, 0);
                items.clear();
                UnpackDynSamples(blob, size_t(n), sqlite3_column_int(select, 1), items);
                draw(index++, items);
            }
            sqlite3_reset(select);
        }
        sqlite3_finalize(select);
        sqlite3_close(raw);
        return true;
    }
};

// The points of the lines over the width and height, shifted by (dx, dy).
void MapLines(const std::vector<DynSample>& items, int width, int height, double top, double dx, double dy,
              std::vector<QPoint>& points) {
    points.resize(items.size());
    const double sx = double(width - 1) / std::max<size_t>(1, items.size() - 1);
    const double sy = double(height - 1) / top;
    for (size_t i = 0; i < items.size(); ++i)
        points[i] = QPoint(int(std::lround(i * sx + dx)), int(std::lround(height - 1 - items[i].value * sy + dy)));
}

double StepWindow(Fixture& f) {
    // The database's own record cache starts empty, as the baseline's reads do.
    f.db->ClearDynRecordCache();
    GraphWnd_Spec* window = f.Open(1);
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
        for (int i = 0; i < kDownSteps; ++i) {
            window->OnKeyDown(platform::ui::VK_DOWN, 1, 0, nullptr);
            window->WaitUntilIdle();
        }
    });
    Fixture::Close(window);
    return seconds;
}

double StepBare(Fixture& f) {
    const int w = f.painterSize.width();
    const int h = f.painterSize.height();
    QImage image(w, h, QImage::Format_RGB32);
    std::vector<QPoint> points;
    return painterbench::Time([&] {
        f.ReadAndDecode(f.view1Ids, [&](int, const std::vector<DynSample>& items) {
            MapLines(items, w, h, 7.0, 0, 0, points);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(QPen(Qt::blue, 0));
            painter.drawPolyline(points.data(), int(points.size()));
        });
        benchmark::DoNotOptimize(image.constBits());
    });
}

double WaterfallWindow(Fixture& f) {
    f.db->ClearDynRecordCache();
    GraphWnd_Spec* window = f.Open(4);
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    Fixture::Close(window);
    return seconds;
}

double WaterfallBare(Fixture& f) {
    const int w = f.painterSize.width();
    const int h = f.painterSize.height();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<QPoint> points;
    const int n = int(f.waterfallIds.size());
    // Back to front, each record moved up and right by its place along the depth axis.
    return painterbench::Time([&] {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        f.ReadAndDecode(f.waterfallIds, [&](int index, const std::vector<DynSample>& items) {
            const double depth = n > 1 ? double(n - 1 - index) / (n - 1) : 0.0;
            MapLines(items, w * 3 / 4, h * 2 / 3, 7.0, depth * w / 4, -depth * h / 3, points);
            painter.drawPolyline(points.data(), int(points.size()));
        });
        benchmark::DoNotOptimize(image.constBits());
    });
}

// Made once for both cases and let go after the last, while the application still runs.
std::unique_ptr<Fixture>& SharedFixture() {
    static std::unique_ptr<Fixture> fixture;
    if (!fixture)
        fixture = std::make_unique<Fixture>();
    return fixture;
}
Fixture& Shared() {
    return *SharedFixture();
}

void BM_SpectrumWindowView1Steps(benchmark::State& state) {
    benchtime::MedianRatio(state, Shared(), &StepWindow, &StepBare,
                           "SpectrumWindowBench view 1, first run and 200 Down steps", 2.0);
}
BENCHMARK(BM_SpectrumWindowView1Steps)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SpectrumWindowWaterfall(benchmark::State& state) {
    benchtime::MedianRatio(state, Shared(), &WaterfallWindow, &WaterfallBare,
                           "SpectrumWindowBench view 4, first run of 512 records", 3.0);
    SharedFixture().reset();
}
BENCHMARK(BM_SpectrumWindowWaterfall)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
