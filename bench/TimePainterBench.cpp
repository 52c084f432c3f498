// The time painters against a bare painter, into 1200 x 600 on the offscreen platform:
// (1) CGraphTime with a time line of 100,000 samples and 200 tacho marks over its whole range,
// the painter's DrawContent and RedrawOverlays against QPainter::drawPolyline of the same
// 100,000 samples through the painter's own transforms on an image of the same size;
// (2) CGraphRecordVal with 1,000,000 values, the same way (RecordValBenchCase.h). Medians of
// the runs, in turn; ratio = painter / bare (goal: at most 1.5 each).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "RecordValBenchCase.h"

#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphTime.h"
#include "model/cells/CellXml.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kSamples = 100000;
constexpr int kMarks = 200;
constexpr double kStep = 0.0001;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

// A time signal held in memory: a rotating machine's vibration with a tacho mark a turn.
class MemoryTimeLine : public IProviderTimeLine {
public:
    MemoryTimeLine() : m_Values(size_t(kSamples)) {
        for (int i = 0; i < kSamples; ++i) {
            const double t = i * kStep;
            m_Values[size_t(i)] = float(std::sin(2 * M_PI * 20 * t) + 0.4 * std::sin(2 * M_PI * 730 * t) +
                                        0.2 * std::sin(2 * M_PI * 2900 * t));
        }
        for (int m = 0; m < kMarks; ++m)
            m_Marks.push_back(m * (kSamples / kMarks));
    }
    int GetKind() override { return 1; }
    bool GetValues(std::vector<float>& out) override {
        out = m_Values;
        return true;
    }
    bool GetXSpacing(double& s) override {
        s = kStep;
        return true;
    }
    bool GetXStart(double& s) override {
        s = 0;
        return true;
    }
    bool GetKeyphasorMarks(std::vector<int32_t>& marks) override {
        marks = m_Marks;
        return true;
    }
    QString GetXUnitText() override { return QStringLiteral("s"); }
    QString GetYAxisText() override { return QStringLiteral("mm/s"); }
    const std::vector<float>& Values() const { return m_Values; }

private:
    std::vector<float> m_Values;
    std::vector<int32_t> m_Marks;
};

struct Fixture {
    Fixture() {
        painter = painterbench::CreateOnHost<CGraphTime>(host, &owner, IGraphWnd::kGraphWndTime, 1, kWidth,
                                                         kHeight);
        view.Grid = 4;
        painter->SetProvider(&line);
        painter->SetGraphView(&view);
        painter->SetPainterScales(&x, &y);
        ok = painter->DrawContent() == 1;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ok = ok && painter->GetTransforms(&tx, &ty) == 1;
        if (!ok)
            return;
        points = painterbench::MapPolyline(tx, ty, line.Values(), kStep);
    }
    ~Fixture() { painterbench::Destroy(painter, owner); }

    QWidget host;
    painterbench::BenchOwner* owner = nullptr;
    CGraphTime* painter = nullptr;
    MemoryTimeLine line;
    CScale x{0, (kSamples - 1) * kStep};
    CScale y{-2, 2};
    GraphView view;
    std::vector<QPoint> points;
    bool ok = false;
};

double Painter(Fixture& f) {
    return painterbench::TimeDraw(f.painter);
}

double Bare(Fixture& f) {
    return painterbench::TimeOnWhiteImage(
        kWidth, kHeight, [&](QPainter& p) { p.drawPolyline(f.points.data(), int(f.points.size())); });
}

void BM_TimeAgainstBarePolyline(benchmark::State& state) {
    Fixture f;
    benchtime::MedianRatio(state, f, &Painter, &Bare, "TimePainterBench CGraphTime", 1.5);
}
BENCHMARK(BM_TimeAgainstBarePolyline)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(recordval_bench::BM_RecordValAgainstBarePolyline)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
