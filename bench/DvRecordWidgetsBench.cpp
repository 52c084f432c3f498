// The Data Viewer's record widgets on a real file: a time-signal widget of type 2 on a record of
// 65,536 samples, a spectrum widget on 25,600 lines and an orbit widget on 8,192 samples, each
// read again (UpdateData forced) and painted once into an 800 x 600 image, offscreen.
// Baseline, in the same run: a plain SQLite read of the same three record blobs, the FFT steps
// on the same samples, and bare QPainter::drawPolyline calls through the same points, already in
// pixels, into images of the same size. Each is the median of 9 runs in turn after one warm-up,
// in the thread's CPU time. Counters: widgets_ms, bare_ms and ratio = widgets / bare (goal: at
// most 3).
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"

#include "controls/DrawPrimitivesFonts.h"
#include "core/SignalFunctions.h"
#include "database/DbRecords.h"
#include "dataviewer/layout/DVObject.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvElementFactory.h"
#include "dataviewer/polar/DvOrbit.h"
#include "dataviewer/records/DvGraphSpec.h"
#include "dataviewer/records/DvGraphTime.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/Wnd.h"

#include <benchmark/benchmark.h>
#include <json/json.h>
#include <sqlite3.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSignal = 65536;
constexpr int kLines = 25600;
constexpr int kOrbit = 8192;
constexpr int kRuns = 9;
constexpr double kGoal = 3.0;

// A page that holds one widget over its whole area and finds the bench's cells by id.
class BenchPage : public platform::ui::Wnd<QWidget>, public DVObject, public DVICellGetter {
public:
    BenchPage() : DVObject(nullptr, DvPlacement{}) {
        Create(nullptr, platform::ui::RECT{0, 0, kWidth, kHeight}, 0x10000000, 0);
        resize(kWidth, kHeight);
    }
    ~BenchPage() override { root.reset(); }
    int GetChildCount() const override { return 1; }
    DVObject* GetChild(int) const override { return root.get(); }
    bool GetChildRect(DVObject*, platform::ui::RECT& rect) override {
        rect = {0, 0, kWidth, kHeight};
        return true;
    }
    // As the tab, the chain ends with a default font.
    const CFont* GetFont() const override {
        if (const CFont* own = DVObject::GetFont())
            return own;
        if (!font)
            CreateFontFromSpec(font, FontSpec{QStringLiteral("Arial"), 12, QStringLiteral("normal")});
        return font.get();
    }
    CDataCell* GetCellById(int32_t id) override {
        for (CDataCell* cell : cells)
            if (cell->GetId() == id)
                return cell;
        return nullptr;
    }
    DVIGraph* Build(const std::string& json) {
        Json::Value v;
        Json::Reader().parse(json, v);
        root.reset(CreateDvLayoutElement(v, this));
        if (!root || !root->ReadJson(v))
            return nullptr;
        return dynamic_cast<DVIGraph*>(root.get());
    }
    std::unique_ptr<DVObject> root;
    std::vector<CDataCell*> cells;
    mutable std::unique_ptr<CFont> font;
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* spec = nullptr;
    CDataCell* time = nullptr;
    CDataCell* orbit = nullptr;
    std::vector<int> ids;
    std::vector<double> signal;
    BenchPage pages[3];
    DVIGraph* widgets[3] = {};
    // The curves in pixels: the signal and its spectrum halves, the spectrum, the orbit.
    std::vector<QPolygonF> curves;
    bool ok = false;

    Fixture() {
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("bench.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point"));
        spec = AddCell(point, CDataCellSpec::kDataType, k220::UnitMmPerS);
        time = AddCell(point, CDataCellTime::kDataType, k220::UnitG);
        orbit = AddCell(point, CDataCellOrbit::kDataType, k220::UnitMicrometre);
        if (!spec || !time || !orbit)
            return;
        const double now = GetLocalTimeMs() - 60000;
        // A spectrum of 25,600 lines 0.25 Hz apart with a few peaks.
        std::vector<DynSample> lines(kLines);
        for (int i = 0; i < kLines; ++i)
            lines[size_t(i)] =
                DynSample{float(0.02 + (i % 997 == 0 ? 3.0 : 0.0) + 0.01 * std::sin(i * 0.01)), 0};
        DynRecordHeader h = Header(now, kLines, 0.25);
        int32_t id = 0;
        if (!dynamic_cast<CDataCellDynamic*>(spec)->StoreDynRecord(id, h, lines.data()))
            return;
        ids.push_back(id);
        // 65,536 samples 0.0390625 ms apart: two tones and a little noise.
        std::vector<DynSample> samples(kSignal);
        signal.resize(kSignal);
        float lo = 0, hi = 0;
        for (int i = 0; i < kSignal; ++i) {
            const double t = i * 0.0390625e-3;
            const double v = 2 * std::sin(2 * std::numbers::pi * 150 * t) +
                             0.5 * std::sin(2 * std::numbers::pi * 3100 * t) + 0.05 * std::sin(i * 1.7);
            samples[size_t(i)] = DynSample{float(v), 0};
            signal[size_t(i)] = double(float(v));
            lo = std::min(lo, float(v));
            hi = std::max(hi, float(v));
        }
        h = Header(now, kSignal, 0.0390625);
        h.Min1 = lo;
        h.Max1 = hi;
        id = 0;
        if (!db->StoreTimeRecord(time, id, h, samples.data()))
            return;
        ids.push_back(id);
        // An orbit of 8,192 samples, eight turns of an ellipse.
        std::vector<OrbitSample> path(kOrbit);
        for (int i = 0; i < kOrbit; ++i) {
            const double w = 2 * std::numbers::pi * 8 * i / kOrbit;
            path[size_t(i)] = OrbitSample{float(40 * std::cos(w)), float(25 * std::sin(w + 0.3)), 0};
        }
        h = Header(now, kOrbit, 0.125);
        if (!dynamic_cast<CDataCellDynamic*>(orbit)->StoreOrbitRecord(0, h, path.data()) ||
            !orbit->GetLastRecordId(id))
            return;
        ids.push_back(id);

        const std::string layouts[3] = {
            R"({"class": "graph_time", "disp_graph_type": "amplitude_spectrum", "spectrum": {}, "cell_id": )" +
                std::to_string(time->GetId()) + "}",
            R"({"class": "graph_spec", "scale": {"min": 0, "max": 4}, "cell_id": )" +
                std::to_string(spec->GetId()) + "}",
            R"({"class": "graph_orbit", "graph_prop": {"scale_mode": "auto"}, "cell_id": )" +
                std::to_string(orbit->GetId()) + "}"};
        for (int i = 0; i < 3; ++i) {
            pages[i].cells = {spec, time, orbit};
            widgets[i] = pages[i].Build(layouts[i]);
            if (!widgets[i])
                return;
            widgets[i]->UpdateData(true);
            pages[i].show();
        }
        // Only widgets that show their records are timed.
        auto* t = dynamic_cast<DVGraphTime*>(widgets[0]);
        auto* sp = dynamic_cast<DVGraphSpec*>(widgets[1]);
        auto* o = dynamic_cast<DVGraphOrbit*>(widgets[2]);
        if (!t || t->GetData().spectrum.state != DV_STATE_OK || !sp ||
            sp->GetLines().size() != size_t(kLines) || !o || o->GetValues().size() != size_t(kOrbit))
            return;
        MakeCurves(lines, path);
        ok = true;
    }
    CDataCell* AddCell(CBranch* point, int32_t type, const k220::PhysicalUnit& unit) {
        CDataCell* cell = CreateNewDataCell(type, db.get(), point);
        cell->SetUnit(unit);
        cell->SetInput(1, 0);
        cell->SetInput(2, 1);
        point->InsertChildSorted(cell);
        return db->AddCell(cell) ? cell : nullptr;
    }
    static DynRecordHeader Header(double ms, int count, double step) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = count;
        h.DataStep = step;
        return h;
    }
    // Every point of each curve scaled into the image.
    void MakeCurves(const std::vector<DynSample>& lines, const std::vector<OrbitSample>& path) {
        auto scaled = [](size_t n, auto x, auto y, double top, double height) {
            QPolygonF p;
            p.reserve(qsizetype(n));
            for (size_t i = 0; i < n; ++i)
                p << QPointF(x(i) * (kWidth - 1), top + (1 - y(i)) * (height - 1));
            return p;
        };
        const size_t ns = signal.size();
        curves.push_back(scaled(
            ns, [&](size_t i) { return double(i) / double(ns - 1); },
            [&](size_t i) { return (signal[i] + 3) / 6; }, 0, kHeight / 2.0));
        curves.push_back(scaled(
            ns / 2, [&](size_t i) { return double(i) / double(ns / 2 - 1); },
            [&](size_t i) { return std::fabs(signal[i]) / 3; }, kHeight / 2.0, kHeight / 2.0));
        curves.push_back(scaled(
            lines.size(), [&](size_t i) { return double(i) / double(lines.size() - 1); },
            [&](size_t i) { return lines[i].value / 4.0; }, 0, kHeight));
        curves.push_back(scaled(
            path.size(), [&](size_t i) { return (path[i].x + 50) / 100.0; },
            [&](size_t i) { return (path[i].y + 50) / 100.0; }, 0, kHeight));
    }
};

// Each widget read again from the file and painted once.
double Widgets(Fixture& f) {
    const double start = benchtime::ThreadCpuSeconds();
    for (DVIGraph* w : f.widgets) {
        w->UpdateData(true);
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        w->render(&image);
    }
    return (benchtime::ThreadCpuSeconds() - start) * 1000;
}

// The blobs read with SQLite's own calls, the FFT steps on the samples, the points drawn bare.
double Bare(Fixture& f) {
    const double start = benchtime::ThreadCpuSeconds();
    sqlite3* db = nullptr;
    const QByteArray path = f.dir.filePath(QStringLiteral("bench.vxb")).toUtf8();
    size_t bytes = 0;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Data FROM Tbl_Cell_Dyns WHERE ID = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            for (int id : f.ids) {
                sqlite3_bind_int(st, 1, id);
                if (sqlite3_step(st) == SQLITE_ROW)
                    bytes += size_t(sqlite3_column_bytes(st, 0)) + (sqlite3_column_blob(st, 0) ? 1 : 0);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    double* lines = nullptr;
    int count = 0;
    double spacing = 0;
    ComputeAmplitudeSpectrumDouble(f.signal.data(), int(f.signal.size()), 1000.0 / 0.0390625, true, 1, lines,
                                   count, spacing);
    std::free(lines); // the spectrum comes from malloc
    for (size_t i = 0; i < 3; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 1));
        if (i == 0) {
            painter.drawPolyline(f.curves[0]);
            painter.drawPolyline(f.curves[1]);
        } else {
            painter.drawPolyline(f.curves[i + 1]);
        }
    }
    benchmark::DoNotOptimize(bytes);
    return (benchtime::ThreadCpuSeconds() - start) * 1000;
}

void BM_DvRecordWidgetsAgainstBareReadsAndPolylines(benchmark::State& state) {
    Fixture f;
    if (!f.ok) {
        state.SkipWithError("the database or the widgets could not be made");
        return;
    }
    Widgets(f);
    Bare(f);
    for (auto _ : state) {
        std::vector<double> widgetMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            widgetMs.push_back(Widgets(f));
            bareMs.push_back(Bare(f));
        }
        const double widgets = benchtime::Median(widgetMs);
        const double bare = benchtime::Median(bareMs);
        state.SetIterationTime(widgets / 1000);
        state.counters["widgets_ms"] = widgets;
        state.counters["bare_ms"] = bare;
        state.counters["ratio"] = widgets / bare;
        std::printf("DvRecordWidgets: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms\n", widgets / bare,
                    kGoal, widgets, bare);
        benchtime::HoldsGoal(state, "DvRecordWidgets", widgets / bare, kGoal);
    }
}
BENCHMARK(BM_DvRecordWidgetsAgainstBareReadsAndPolylines)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
