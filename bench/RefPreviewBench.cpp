// The reference page's preview against its bare form, as the median ratio of the same
// iterations: the preview of a reference of 25,600 lines with a horizontal tolerance of 50
// lines (the tolerance band and both curves) painted into a 600 x 300 image, against a bare
// QPainter::drawPolyline of the same 25,600 points on the same image (goal: at most 3).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "dialogs/cell/CellSpecRefDlg.h"
#include "model/cells/RefSpec.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace {

constexpr int kLines = 25600;
constexpr int kWidth = 600, kHeight = 300;

struct PreviewFixture {
    bool ok = true;
    RefSpec ref;
    QPolygon points;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    PreviewFixture() {
        std::mt19937 random(11);
        std::exponential_distribution<float> noise(4.f);
        ref.StepHz = 0.25;
        ref.Tol_Hor_Hz = 50 * ref.StepHz;
        ref.SpeedHz = 24.75;
        std::vector<float> lines(kLines);
        for (int i = 0; i < kLines; ++i) {
            lines[size_t(i)] = noise(random) + (i % 1000 == 0 ? 5.f : 0.f);
            ref.lines.Add(new SDS_FLOAT(lines[size_t(i)]));
        }
        const float top = *std::max_element(lines.begin(), lines.end());
        points.resize(kLines);
        for (int i = 0; i < kLines; ++i)
            points.setPoint(i, int(int64_t(i) * kWidth / kLines),
                            kHeight - 1 - int(lines[size_t(i)] / top * (kHeight - 1)));
    }
};

template <class F> double Timed(F f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

double PaintPreview(PreviewFixture& f) {
    return Timed([&] {
        QPainter painter(&f.image);
        PaintRefPreview(painter, f.image.rect(), &f.ref, k220::UnitMmPerS, k220::UnitRpm);
    });
}

double PaintBare(PreviewFixture& f) {
    return Timed([&] {
        QPainter painter(&f.image);
        painter.setPen(QPen(QColor(0, 0, 153), 1));
        painter.drawPolyline(f.points);
    });
}

void BM_PreviewAgainstBarePolyline(benchmark::State& state) {
    static PreviewFixture f;
    PaintPreview(f);
    PaintBare(f);
    benchtime::MedianRatio(state, f, &PaintPreview, &PaintBare, "reference preview", 3.0);
}

} // namespace

BENCHMARK(BM_PreviewAgainstBarePolyline)->Iterations(25)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
