// The spectrum waterfall: 300 records of 8,192 lines each into 1200 x 800, (a) the painter's
// three levels (DrawContent, RedrawOverlays, RedrawFinalPass) with its per-record layout, its
// filled record areas back to front and its overlays, (b) QPainter::drawPolyline of each
// record's 8,192 points in its own record rectangle, shifted as the waterfall shifts it, on an
// image of the same size. Medians of the runs, in turn; ratio = painter / bare (goal: at most 3).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"

#include "app/controls/GraphStyleSet.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/windows/GraphWnd.h"
#include "model/cells/CellXml.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 300;
constexpr int kLines = 8192;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

class BenchOwner : public IGraphWnd {
public:
    BenchOwner() : IGraphWnd(nullptr, nullptr) {}
    int GetGraphWndKind() const override { return kGraphWndSpectrum; }
    int TryRequestUpdate(int) override { return 1; }
};

// A record's spectrum held in memory.
class MemoryLine : public IProviderSpecLine {
public:
    MemoryLine(std::vector<float> v, double z, bool active) : m_Values(std::move(v)), m_Z(z), m_Active(active) {}
    bool GetValues(std::vector<float>& out) override {
        out = m_Values;
        return true;
    }
    bool GetXSpacing(double& s) override {
        s = 1.0;
        return true;
    }
    bool GetXStart(double& s) override {
        s = 0;
        return true;
    }
    bool GetZValue(double& z) override {
        z = m_Z;
        return true;
    }
    bool IsActiveRecord() override { return m_Active; }
    double GetValueAt(double x) override { return m_Values[size_t(std::clamp(int(x), 0, kLines - 1))]; }
    const std::vector<float>& Values() const { return m_Values; }

private:
    std::vector<float> m_Values;
    double m_Z;
    bool m_Active;
};

struct Fixture {
    Fixture() {
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int r = 0; r < kRecords; ++r) {
            std::vector<float> v(static_cast<size_t>(kLines));
            for (int i = 0; i < kLines; ++i) {
                const double f = double(i) / kLines;
                v[size_t(i)] = float(5.0 * std::exp(-f * 3) * std::abs(std::cos(f * 60 + r * 0.05)) +
                                     0.4 * std::abs(noise(random)));
            }
            lines.push_back(std::make_unique<MemoryLine>(std::move(v), double(r), r == 0));
        }
        host.resize(kWidth + 20, kHeight + 20);
        owner = new BenchOwner();
        owner->Create(&host, {0, 0, kWidth + 10, kHeight + 10}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1);
        painter = new CGraphSpecWaterfall(owner, 3);
        painter->Create(owner, {0, 0, kWidth, kHeight}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
        host.show();
        QCoreApplication::processEvents();
        std::vector<IProviderSpecLine*> given;
        for (auto& line : lines)
            given.push_back(line.get());
        painter->SetLineProviders(given);
        view.WaterfallAngle = 35;
        view.WaterfallOverlap = 40;
        view.Grid = 4;
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        painter->SetScales(&x, &y, &depth);
        painter->SetGraphView(&view);
        cursor.SetMode(1);
        cursor.SetPosition(3000, false);
        painter->SetCursor(&cursor);
        ok = painter->DrawContent() == 1 && painter->GetRecordLayout().Count() == kRecords;
        // The baseline's points: each record's lines through its own record transforms.
        for (int r = 0; r < kRecords && ok; ++r) {
            const auto& entry = painter->GetRecordLayout().Entries()[size_t(r)];
            std::vector<QPoint> points;
            points.reserve(size_t(kLines));
            for (int i = 0; i < kLines; ++i)
                points.emplace_back(int(std::lround(entry.transformX->Transform(i))),
                                    int(std::lround(entry.transformY->Transform(lines[size_t(r)]->Values()[size_t(i)]))));
            polylines.push_back(std::move(points));
        }
    }
    ~Fixture() {
        painter->DestroyWindow();
        delete painter;
        owner->DestroyWindow();
    }

    std::vector<std::unique_ptr<MemoryLine>> lines;
    QWidget host;
    BenchOwner* owner = nullptr;
    CGraphSpecWaterfall* painter = nullptr;
    CScale x{0, kLines - 1};
    CScale y{0, 6};
    CScale depth{0, kRecords - 1};
    GraphView view;
    CCursorDynamic cursor;
    std::vector<std::vector<QPoint>> polylines;
    bool ok = false;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double Painter(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    f.painter->DrawContent();
    f.painter->RedrawOverlays();
    f.painter->RedrawFinalPass();
    const auto end = std::chrono::steady_clock::now();
    return Seconds(start, end);
}

double Bare(Fixture& f) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        for (int r = kRecords - 1; r >= 0; --r)
            painter.drawPolyline(f.polylines[size_t(r)].data(), int(f.polylines[size_t(r)].size()));
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image.constBits());
    return Seconds(start, end);
}

void BM_SpecWaterfallAgainstBarePolylines(benchmark::State& state) {
    Fixture f;
    benchtime::MedianRatio(state, f, &Painter, &Bare, "WaterfallPainterBench", 3.0);
}
BENCHMARK(BM_SpecWaterfallAgainstBarePolylines)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
