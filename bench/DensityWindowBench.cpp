// The density window over one density cell of 1,000 records of 60 classes on a real database
// file, from StartGraph to the end of its first worker run:
// - the waterfall (view 3) of at most 512 records against reading the same number of
//   distributions, turning them into class tables and drawing each record's bars as rectangles
//   shifted as the waterfall shifts them (goal <= 3);
// - the amplitude with the median trend (view 2) over all 1,000 records against reading them,
//   computing their medians and one polyline of the medians (goal <= 2).
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordFileBenchSupport.h"
#include "core/ProgramTime.h"
#include "core/k220/DensityHistogram.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/density/GraphWnd_Density.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Timed baselines and window runs share these records; the trend check expects exactly this many
// points.
constexpr int kRecords = 1000;
constexpr int kClasses = 60;
// Serves both as the window's waterfall limit and as the number of records the baseline reads, so
// the two sides stay comparable.
constexpr int kWaterfallRecords = 512;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

// One histogram class: its bounds on the value axis, its raw count and its share of the record's
// total.
struct Class {
    double lower;
    double upper;
    double percent;
    uint32_t count;
};

// Lower bound of class k, five classes to each doubling: Edge(0) is 1, Edge(5) is 2 and Edge(60),
// the upper end of the last class, is 4096. This has to agree with the interval of 2 and the 5
// bands per interval that the fixture writes.
double Edge(int k) {
    return std::pow(2.0, k / 5.0);
}

// The distribution as classes with their percents.
std::vector<Class> ClassTable(const k220::DensityHistogram& h) {
    std::vector<Class> table;
    table.reserve(h.positiveBands.size());
    double total = 0;
    for (const auto& [k, n] : h.positiveBands) {
        table.push_back({Edge(k), Edge(k + 1), 0.0, n});
        total += n;
    }
    // The percents need the complete total, hence a second pass. A total of zero gives 0 percent
    // instead of a division by zero.
    for (Class& c : table)
        c.percent = total > 0 ? 100.0 * c.count / total : 0.0;
    return table;
}

// Midpoint of the first class at which the running count reaches half of the total. The classes
// must be in ascending order. Counts 1, 2, 1 have a total of 4: after the first class 2 * 1 is
// below 4, after the second 2 * 3 is not, so the second class is taken. An empty table gives 0.
double Median(const std::vector<Class>& table) {
    uint64_t total = 0;
    for (const Class& c : table)
        total += c.count;
    uint64_t sum = 0;
    for (const Class& c : table) {
        sum += c.count;
        // Doubling the sum keeps the comparison in integers, so an odd total needs no rounding.
        if (2 * sum >= total)
            return 0.5 * (c.lower + c.upper);
    }
    return 0.0;
}

struct Fixture {
    // Declared before the database, so it is destroyed after it and the folder outlives the open
    // file.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellDensity* cell = nullptr;
    QWidget page;
    std::vector<int32_t> ids;
    // Becomes true only at the end of the constructor, after both views passed their check; each
    // early return leaves it false.
    bool ok = false;

    Fixture() {
        g_UserGlobalSettings.DispTimeIntSize = -1;
        g_UserGlobalSettings.DispTimeIntType = 0;
        g_UserGlobalSettings.StackedGraphCnt = 8;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        // Same limit as the upper bound tested in Check, and it must be set before a window is
        // opened.
        g_UserGlobalSettings.WaterfallMaxGraphCnt = kWaterfallRecords;
        g_UserGlobalSettings.DensityAxeTypeX = 4;
        g_UserGlobalSettings.DensityAxeTypeY = 1;
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("density.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        if (!point)
            return;
        cell = recordbench::AddCell<CDataCellDensity>(db.get(), point, 35, QStringLiteral("Density"));
        if (!cell)
            return;
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 1;
        st.wDay = 1;
        const double start = SystemTimeToMs(st);
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            k220::DensityHistogram h;
            h.interval = 2;
            h.bandsPerInterval = 5;
            // A bell over the classes whose peak wanders with the record.
            const double peak = 20 + 20 * std::sin(r * 0.01);
            // The peak moves between class 0 and class 40. A class at the peak gets 1001, one ten
            // classes away 1 + 1000 * exp(-2), stored as 136. The added 1 keeps every class
            // occupied, so each record has all 60 classes to draw.
            for (int k = 0; k < kClasses; ++k)
                h.positiveBands[k] = uint32_t(1 + 1000 * std::exp(-0.02 * (k - peak) * (k - peak)));
            int32_t id = 0;
            // Records lie one minute apart, so their times rise with their index in ids.
            if (!cell->WriteDensityRecord(id, MsToFileTime(start + r * 60000.0), 2, h, 1))
                return;
            ids.push_back(id);
        }
        db->CommitTransaction();
        page.resize(kWidth + 40, kHeight + 80);
        page.show();
        QCoreApplication::processEvents();
        // The trend is not tried when the waterfall fails.
        ok = Check(3) && Check(2);
    }
    // One warm run of the view, which must have shown what is measured: the thinned waterfall
    // of at most 512 records, or the trend of every record.
    bool Check(int view) {
        GraphWnd_Density* window = Open(view);
        if (!window)
            return false;
        window->StartGraph();
        window->WaitUntilIdle();
        bool shown = false;
        // The lower bound of more than 256 rejects a waterfall that was thinned too far to be a
        // fair match for the baseline.
        if (view == 3)
            shown = window->waterfallProviders.size() > kWaterfallRecords / 2 &&
                    window->waterfallProviders.size() <= size_t(kWaterfallRecords);
        else
            shown = window->trendProviders.size() == 1 &&
                    window->trendProviders.front()->GetPointCount() == kRecords;
        if (!shown)
            std::fprintf(stderr, "view %d did not show its records\n", view);
        Close(window);
        return shown;
    }
    // Runs before the members are destroyed, so the file is closed while its folder still exists.
    // The pointer is null when the database could not be created.
    ~Fixture() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
    }
    GraphWnd_Density* Open(int view) {
        auto* params = new GraphParams;
        params->ViewParams->ViewType = view;
        params->ViewParams->DisplayUserLabel = 0;
        params->ViewParams->WaterfallAxeZ = 1;
        params->ViewParams->OrderType = 1;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        auto* window = new GraphWnd_Density(params, db.get());
        window->DisableSaveOnClose();
        if (!window->Create(&page, {0, 0, kWidth + 20, kHeight + 60},
                            platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000))
            return nullptr;
        // Handles the events pending from the creation here, so that they do not fall into the
        // time RunWindow measures.
        QCoreApplication::processEvents();
        return window;
    }
    // The window pointer must not be used after this call.
    static void Close(GraphWnd_Density* window) {
        window->DestroyWindow();
        // Deferred deletions are not delivered by processEvents, so they are sent explicitly;
        // otherwise such objects could pile up from run to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The distributions of every step-th record, up to count of them.
    std::vector<std::vector<Class>> Read(int count, int step) {
        std::vector<std::vector<Class>> tables;
        tables.reserve(size_t(count));
        DynRecordHeader header{};
        k220::DensityHistogram h;
        // Stops at the end of ids when count * step goes past it. A record that fails to read is
        // left out, so the result can be shorter than count.
        for (int i = 0; i < count && size_t(i * step) < ids.size(); ++i)
            if (cell->ReadDensityRecord(ids[size_t(i * step)], header, h))
                tables.push_back(ClassTable(h));
        return tables;
    }
};

// Opening and closing the window stay outside the timed part. Waiting until idle belongs inside
// it, as the worker's run is what is measured.
double RunWindow(Fixture& f, int view) {
    GraphWnd_Density* window = f.Open(view);
    if (!window)
        return 0;
    const double seconds = painterbench::Time([window] {
        window->StartGraph();
        window->WaitUntilIdle();
    });
    Fixture::Close(window);
    return seconds;
}

double Waterfall(Fixture& f) {
    return RunWindow(f, 3);
}

double Trend(Fixture& f) {
    return RunWindow(f, 2);
}

// Log x over the classes, linear y 0 to 100; each record shifted up and right by its place.
double BareWaterfall(Fixture& f) {
    std::vector<std::vector<Class>> tables;
    // The step is an integer division, 1000 / 512 = 1, so these are the first 512 records.
    const double read =
        painterbench::Time([&] { tables = f.Read(kWaterfallRecords, kRecords / kWaterfallRecords); });
    const int n = int(tables.size());
    const double lx0 = std::log10(Edge(0));
    const double lx1 = std::log10(Edge(kClasses));
    const int w = kWidth / 2;
    const int h = kHeight / 2;
    return read + painterbench::TimeOnWhiteImage(kWidth, kHeight, [&](QPainter& p) {
               p.setBrush(Qt::white);
               // Drawn from the last record to the first, so that the white-filled bars of the
               // less shifted records cover those behind them.
               for (int r = n - 1; r >= 0; --r) {
                   // The last record is shifted by the full 600 pixels, the first by none; with
                   // 512 records, record 255 moves 299 to the right. A single record would divide
                   // by zero, hence the test.
                   const int dx = n > 1 ? (kWidth - w) * r / (n - 1) : 0;
                   const int dy = n > 1 ? (kHeight - h) * r / (n - 1) : 0;
                   for (const Class& c : tables[size_t(r)]) {
                       // The axis spans 60 equal classes over 600 pixels, so each bar is about 10
                       // pixels wide.
                       const int x0 = dx + int(w * (std::log10(c.lower) - lx0) / (lx1 - lx0));
                       const int x1 = dx + int(w * (std::log10(c.upper) - lx0) / (lx1 - lx0));
                       // Image y grows downwards, so the height is subtracted from the shifted
                       // base line: 10 percent is 30 of the 300 pixels.
                       const int top = kHeight - dy - int(h * c.percent / 100.0);
                       p.drawRect(QRect(QPoint(x0, top), QPoint(x1, kHeight - dy)));
                   }
               }
           });
}

double BareTrend(Fixture& f) {
    std::vector<QPoint> points;
    const double read = painterbench::Time([&] {
        const std::vector<std::vector<Class>> tables = f.Read(kRecords, 1);
        std::vector<double> medians;
        medians.reserve(tables.size());
        double low = DBL_MAX;
        double high = -DBL_MAX;
        for (const std::vector<Class>& t : tables) {
            medians.push_back(Median(t));
            low = std::min(low, medians.back());
            high = std::max(high, medians.back());
        }
        // The lower limit avoids a division by zero when all medians are equal.
        const double sy = (kHeight / 2 - 1) / std::max(1e-9, high - low);
        points.reserve(medians.size());
        // The points span the image: index 999 of 1,000 lands on x = 1199, the highest median on y
        // = 0 and the lowest on y = 299. The divisor is at least 1, which covers a single median.
        for (size_t i = 0; i < medians.size(); ++i)
            points.emplace_back(int(i * (kWidth - 1) / std::max<size_t>(1, medians.size() - 1)),
                                int(std::lround((high - medians[i]) * sy)));
    });
    return read + painterbench::TimeOnWhiteImage(kWidth, kHeight / 2, [&](QPainter& p) {
               p.drawPolyline(points.data(), int(points.size()));
           });
}

void BM_DensityWaterfallAgainstReadAndRectangles(benchmark::State& state) {
    // Built once per benchmark and before any timing; the fixed iteration count spares the
    // library's trial runs, which would create the database again.
    Fixture f;
    benchtime::MedianRatio(state, f, &Waterfall, &BareWaterfall, "DensityWindowBench waterfall (view 3)",
                           3.0);
}
BENCHMARK(BM_DensityWaterfallAgainstReadAndRectangles)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DensityTrendAgainstReadAndPolyline(benchmark::State& state) {
    Fixture f;
    benchtime::MedianRatio(state, f, &Trend, &BareTrend, "DensityWindowBench median trend (view 2)", 2.0);
}
BENCHMARK(BM_DensityTrendAgainstReadAndPolyline)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
