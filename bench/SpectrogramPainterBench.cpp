// The spectrogram painter against a plain pixel loop, into 1200 x 800 on the offscreen
// platform: 300 records of 8,192 lines each, (a) CGraphSpectrgrph's DrawContent and
// RedrawOverlays, (b) a loop that takes the same column maxima of the same values through the
// painter's own transforms, gives them the colours of the same colour transform and writes
// them into the plot's pixels through QImage::scanLine, a record's band row by row. Medians of
// the runs, in turn; ratio = painter / loop (goal: at most 3).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"

#include "controls/AxisTransform.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 300;
constexpr int kLines = 8192;
constexpr double kStep = 0.25;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr double kRange = 80;

// One record's spectrum in memory: a run-up's orders over a noise floor.
class MemoryLine : public IProviderSpecLine {
public:
    // The speed rises by 0.2 a record, from 10 to 69.8, and peak number n lies at n times the
    // speed with height 5 / n. The sixth peak of the last record is at 418.8, well inside the
    // axis, which ends at 8192 * 0.25 = 2048.
    MemoryLine(int record) : m_Values(size_t(kLines)), m_Z(record) {
        const double speed = 10 + record * 0.2;
        for (int i = 0; i < kLines; ++i) {
            const double f = i * kStep;
            double v = 0.01 + 0.005 * std::abs(std::sin(i * 0.37 + record));
            for (int order = 1; order <= 6; ++order)
                v += 5.0 / order * std::exp(-std::pow((f - order * speed) / 1.5, 2));
            m_Values[size_t(i)] = float(v);
        }
    }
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
    bool GetZValue(double& z) override {
        z = m_Z;
        return true;
    }
    QString GetXUnitText() override { return QStringLiteral("Hz"); }
    QString GetYAxisText() override { return QStringLiteral("mm/s"); }
    const std::vector<float>& Values() const { return m_Values; }

private:
    std::vector<float> m_Values;
    double m_Z;
};

struct Fixture {
    Fixture() {
        // Set before the painter is created and passed to the loop's colour transform below, so
        // both sides work from one palette.
        g_UserGlobalSettings.GradZClrs = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000};
        painter = painterbench::CreateOnHost<CGraphSpectrgrph>(host, &owner, IGraphWnd::kGraphWndSpectrum, 5,
                                                               kWidth, kHeight);
        view.WaterfallAxeZ = 2;
        view.SpecYdBRange = int(kRange);
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        // Each line is allocated on its own, so the plain pointers handed to the painter stay
        // valid however the vector grows.
        for (int r = 0; r < kRecords; ++r)
            lines.push_back(std::make_unique<MemoryLine>(r));
        std::vector<IProviderSpecLine*> pointers;
        for (auto& line : lines)
            pointers.push_back(line.get());
        painter->SetScales(&x, &y, &colour);
        painter->SetLineProviders(pointers);
        painter->SetGraphView(&view);
        // The steps run in this order and stop at the first failure, which leaves ok false. tx and
        // ty are borrowed from the painter, not owned here.
        ok = painter->DrawContent() == 1 && painter->GetTransforms(&tx, &ty) == 1 &&
             colours.SetPalette(g_UserGlobalSettings.GradZClrs, 0, -kRange);
        plot = painter->GetArea().GetGraphRect();
    }
    // The body runs before the members are destroyed, so the painter goes while the lines, scales
    // and view it was given still exist.
    ~Fixture() { painterbench::Destroy(painter, owner); }

    QWidget host;
    painterbench::BenchOwner* owner = nullptr;
    CGraphSpectrgrph* painter = nullptr;
    std::vector<std::unique_ptr<MemoryLine>> lines;
    CScale x{0, kLines* kStep};
    // One unit per record, 0 to 299, so a record's index is also its position on this axis.
    CScale y{0, kRecords - 1};
    CScale colour{0, 5};
    GraphView view;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CColorTransform colours;
    QRect plot;
    bool ok = false;
};

double Painter(Fixture& f) {
    return painterbench::TimeDraw(f.painter);
}

double Loop(Fixture& f) {
    // Each drawing makes the painter's transforms anew.
    f.painter->GetTransforms(&f.tx, &f.ty);
    // The image is allocated and filled before the clock starts; only the maxima, colours and
    // pixel writes are timed.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto start = std::chrono::steady_clock::now();
    const int left = f.plot.left();
    // QRect::width counts both edge pixels, so this is one column more than the rectangle holds;
    // the copy below is clipped to the image for that reason.
    const int n = f.plot.width() + 1;
    const double reference = f.colour.to;
    std::vector<float> maxima(static_cast<size_t>(n));
    std::vector<QRgb> row(static_cast<size_t>(n));
    std::vector<float> values;
    // Neighbouring bands share a row, and going down from the last record lets the lower record
    // overwrite it.
    for (int r = kRecords - 1; r >= 0; --r) {
        // A column that no line reaches keeps this value, which counts as not above zero below and
        // gets the bottom of the range, -80 dB.
        std::fill(maxima.begin(), maxima.end(), -FLT_MAX);
        f.lines[size_t(r)]->GetValues(values);
        int x1 = int(std::lround(f.tx->Transform(0))) - left;
        // A line covers the pixels from its own position up to the one before the next line's.
        // From 10 to 13 it fills columns 10 to 12; when both round to 10 it still counts in column
        // 10, so no narrow peak is lost. Carrying x2 over as the next x1 saves a transform per
        // line.
        for (int i = 0; i < kLines; ++i) {
            const int x2 = int(std::lround(f.tx->Transform((i + 1) * kStep))) - left;
            if (x1 >= 0 && x1 < n) {
                const int end = x2 == x1 ? x1 : std::min(x2 - 1, n - 1);
                for (int c = x1; c <= end; ++c)
                    maxima[size_t(c)] = std::max(maxima[size_t(c)], values[size_t(i)]);
            }
            x1 = x2;
        }
        for (int c = 0; c < n; ++c) {
            const double u = maxima[size_t(c)] / reference;
            // Decibels relative to the colour scale's upper end, 5: a value of 0.5 gives -20 dB
            // and the noise floor of 0.01 about -54 dB. Larger values are held at 0, and values
            // without a logarithm go to the bottom.
            const double db = u > 1 ? 0 : (u <= 0 ? -kRange : 20 * std::log10(u));
            const COLORREF ref = f.colours.GetColor(db);
            // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are
            // taken apart and repacked.
            row[size_t(c)] = qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
        }
        const int y1 = int(std::lround(f.ty->Transform(r)));
        // The band reaches to the position of the record below; record 0 has none and gets a
        // single row.
        const int y2 = r > 0 ? int(std::lround(f.ty->Transform(r - 1))) : y1;
        const int width = std::min(n, kWidth - left);
        // The transforms may run up or down the screen, so the two ends are ordered first and then
        // limited to the image's rows, since scanLine needs a valid one.
        for (int y = std::max(std::min(y1, y2), 0); y <= std::min(std::max(y1, y2), kHeight - 1); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(y)) + left, row.data(),
                        size_t(width) * sizeof(QRgb));
    }
    const double seconds = benchtime::Seconds(start, std::chrono::steady_clock::now());
    benchmark::DoNotOptimize(image.constBits());
    return seconds;
}

void BM_SpectrogramAgainstPixelLoop(benchmark::State& state) {
    // A QWidget can be built only once the application object exists, so the fixture is made here
    // and not as a global.
    Fixture f;
    benchtime::MedianRatio(state, f, &Painter, &Loop, "SpectrogramPainterBench CGraphSpectrgrph", 3.0);
}
BENCHMARK(BM_SpectrogramAgainstPixelLoop)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
