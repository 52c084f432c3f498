// The Data Viewer trend's refresh: 4 static cells of 20,000 stored values each over a year,
// (a) a forced UpdateData and one paint of the trend into a 1200 x 600 image, against (b) the
// blocks of the same values read with a plain SQLite query of the static-value table and the
// same points, already in pixels, drawn as bare QPainter::drawPolyline calls into an image of
// the same size. Medians of the runs in turn, in wall time; goal: at most 3.
// The second case: an order trend of 2,000 records of two orders (amplitude and phase plots)
// against a plain query of the same record blobs and the same four polylines.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"

#include "core/ProgramTime.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/trends/DvGraphOrdTrend.h"
#include "dataviewer/trends/DvGraphTrend.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 4;
constexpr int kValues = 20000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kRecords = 2000;

// The tab's stand-in: a window that finds the cells by id and gives its one child its size.
class Page : public platform::ui::Wnd<QWidget>, public DVObject, public DVICellGetter {
public:
    Page() : DVObject(nullptr, DvPlacement{}) {
        Create(nullptr, platform::ui::RECT{0, 0, kWidth, kHeight}, 0x10000000, 0);
        resize(kWidth, kHeight);
    }
    ~Page() override { child.reset(); }
    int GetChildCount() const override { return 1; }
    DVObject* GetChild(int) const override { return child.get(); }
    bool GetChildRect(DVObject*, platform::ui::RECT& rect) override {
        rect = {0, 0, kWidth, kHeight};
        return true;
    }
    CDataCell* GetCellById(int32_t id) override { return cells.count(id) ? cells[id] : nullptr; }
    std::map<int32_t, CDataCell*> cells;
    std::unique_ptr<DVObject> child;
};

struct Fixture {
    Fixture() {
        path = dir.filePath(QStringLiteral("bench.vxb"));
        db = benchdb::CreateAndReopen(path);
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* point = benchdb::AddBranch(db.get(), root, BRANCH_POINT_1D, QStringLiteral("P"));
        const double end = GetLocalTimeMs();
        const double start = end - 365 * 86400000.0;
        for (int c = 0; c < kCells; ++c) {
            auto* cell = new CDataCellWideband(db.get(), point);
            point->InsertChildSorted(cell);
            if (!db->AddCell(cell))
                return;
            cell->SetUnit(k220::UnitMmPerS);
            std::vector<MeasValue> values(kValues);
            for (int i = 0; i < kValues; ++i) {
                InitMeasValue(values[size_t(i)]);
                SetMeasValueType(values[size_t(i)], 1);
                SetRecordTimeMs(values[size_t(i)], start + (end - start) * i / (kValues - 1));
                SetMeasValueMain(values[size_t(i)], 2 + c + std::sin(i * 0.01));
            }
            if (!cell->StoreStaticValues(values, nullptr, 0, 100))
                return;
            page.cells[c + 1] = cell;
            ids.push_back(cell->GetId());
        }
        auto* w = new DVGraphTrend(&page, DvPlacement{});
        page.child.reset(w);
        Json::Value element;
        Json::Reader().parse(
            R"J({"class": "graph_trend", "cell_id": [1, 2, 3, 4], "cell_name": ["A", "B", "C", "D"],
            "graph_prop": {"color_palette": ["RGB(255,0,0)", "RGB(0,255,0)", "RGB(0,0,255)", "RGB(0,0,0)"]}})J",
            element);
        if (!w->ReadJson(element))
            return;
        trend = w;
        w->UpdateData(true);
        for (const DVTrendSeries& series : w->GetSeries())
            if (series.values.size() != size_t(kValues))
                return;
        if (!MakeOrderTrend(point, start, end))
            return;
        // The baseline's own connection, opened once as the database's is.
        if (sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        // The baseline's points, in pixels once.
        for (int c = 0; c < kCells; ++c) {
            QPolygon line(kValues);
            for (int i = 0; i < kValues; ++i)
                line[i] = QPoint(60 + (kWidth - 80) * i / kValues,
                                 kHeight - 40 - int((2 + c + std::sin(i * 0.01)) * 60));
            polylines.push_back(line);
        }
        ok = true;
    }
    bool MakeOrderTrend(CBranch* point, double start, double end) {
        auto* cell = new CDataCellOrder(db.get(), point);
        point->InsertChildSorted(cell);
        if (!db->AddCell(cell))
            return false;
        cell->SetUnit(k220::UnitMmPerS);
        for (int r = 0; r < kRecords; ++r) {
            const double x = double(r) / kRecords;
            const OrderLineSample items[2] = {{float(1 + std::sin(x * 20)), float(360 * x), 0, 0, 1.0f, 0},
                                              {float(0.5 + x), float(180 * x), 0, 0, 2.0f, 0}};
            int32_t id = 0;
            if (!cell->StoreOrderRecordValues(id, MsToFileTime(start + (end - start) * x), 2, 25.0, 1, items,
                                              0, 0, 0, 0))
                return false;
        }
        orderPage.cells[1] = cell;
        orderCellId = cell->GetId();
        auto* w = new DVGraphOrdTrend(&orderPage, DvPlacement{});
        orderPage.child.reset(w);
        Json::Value element;
        Json::Reader().parse(R"J({"class": "graph_ord_trend", "cell_id": [1], "disp_ord": ["1", "2"],
            "legend_name": ["1x", "2x"]})J",
                             element);
        if (!w->ReadJson(element))
            return false;
        w->UpdateData(true);
        if (w->GetSeries().size() != 1 || w->GetSeries()[0].values.size() != 2 ||
            w->GetSeries()[0].values[0].size() != size_t(kRecords))
            return false;
        orderTrend = w;
        for (int k = 0; k < 4; ++k) {
            QPolygon line(kRecords);
            for (int r = 0; r < kRecords; ++r) {
                // The records' own phases (upper half) and amplitudes (lower half).
                const double x = double(r) / kRecords;
                const double v = k == 0   ? 360 * x / 360
                                 : k == 1 ? 180 * x / 360
                                 : k == 2 ? (1 + std::sin(x * 20)) / 2
                                          : (0.5 + x) / 2;
                line[r] = QPoint(60 + (kWidth - 80) * r / kRecords, (k < 2 ? 280 : 560) - int(v * 240));
            }
            orderPolylines.push_back(line);
        }
        return true;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    Page page;
    DVGraphTrend* trend = nullptr;
    std::vector<int32_t> ids;
    std::vector<QPolygon> polylines;
    Page orderPage;
    DVGraphOrdTrend* orderTrend = nullptr;
    int32_t orderCellId = 0;
    std::vector<QPolygon> orderPolylines;
    sqlite3* plain = nullptr;
    bool ok = false;
    ~Fixture() { sqlite3_close(plain); }
};

// A forced read and one paint of the widget into an image of the bench's size.
double ReadAndPaint(DVIGraph* widget) {
    const auto t0 = std::chrono::steady_clock::now();
    widget->UpdateData(true);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        platform::ui::Dc dc(painter);
        const platform::ui::RECT area{0, 0, kWidth, kHeight};
        widget->DrawContent(&dc, &area);
    }
    return benchtime::Seconds(t0, std::chrono::steady_clock::now());
}

// The rows of the query for each id on the baseline's connection, every column's bytes touched, then the bare
// polylines.
double QueryAndDraw(const Fixture& f, const char* sql, const std::vector<int32_t>& ids,
                    const std::vector<QPolygon>& polylines) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* handle = f.plain;
    int64_t bytes = 0;
    if (handle) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
        for (int32_t id : ids) {
            sqlite3_bind_int(stmt, 1, id);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0));
                const int n = sqlite3_column_bytes(stmt, 0);
                bytes += n + (n > 0 ? data[n - 1] : 0) + sqlite3_column_int(stmt, 1);
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        image.fill(Qt::white);
        for (const QPolygon& line : polylines)
            painter.drawPolyline(line);
    }
    benchmark::DoNotOptimize(bytes);
    return benchtime::Seconds(t0, std::chrono::steady_clock::now());
}

double Trend(Fixture& f) {
    return ReadAndPaint(f.trend);
}
double Plain(Fixture& f) {
    return QueryAndDraw(f, "SELECT Data, Count FROM Tbl_Cell_Stats WHERE CellId = ? ORDER BY TimeFrom;",
                        f.ids, f.polylines);
}
double OrderTrend(Fixture& f) {
    return ReadAndPaint(f.orderTrend);
}
double OrderPlain(Fixture& f) {
    return QueryAndDraw(f, "SELECT Data, DataLength FROM Tbl_Cell_Dyns WHERE CellId = ? ORDER BY Id;",
                        {f.orderCellId}, f.orderPolylines);
}

Fixture& TheFixture() {
    return OffscreenFixture<Fixture>();
}

void BM_DvTrendRefresh(benchmark::State& state) {
    benchtime::MedianRatio(state, TheFixture(), &Trend, &Plain, "trend refresh, 4 x 20,000 values", 3.0);
}
BENCHMARK(BM_DvTrendRefresh)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_DvOrderTrendRefresh(benchmark::State& state) {
    benchtime::MedianRatio(state, TheFixture(), &OrderTrend, &OrderPlain,
                           "order trend refresh, 2,000 records", 3.0);
}
BENCHMARK(BM_DvOrderTrendRefresh)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
