// The spectrum waterfall: 300 records of 8,192 lines each into 1200 x 800, (a) the painter's
// three levels (DrawContent, RedrawOverlays, RedrawFinalPass) with its per-record layout, its
// filled record areas back to front and its overlays, (b) QPainter::drawPolyline of each
// record's 8,192 points in its own record rectangle, shifted as the waterfall shifts it, on an
// image of the same size. Medians of the runs, in turn; ratio = painter / bare (goal: at most 3).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"

#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphSpecWaterfall.h"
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

// Compares drawing a waterfall through the painter with drawing the same records as ready-made
// polylines. Fixture makes the spectra, connects them with scales, view and cursor to a painter on
// a host widget, and draws once. From the layout of that drawing it takes each record's transforms
// and maps the baseline's points. Painter and Bare then each draw one complete picture per call,
// and MedianRatio sets them against each other.
constexpr int kRecords = 300;
constexpr int kLines = 8192;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// A record's spectrum held in memory.
class MemoryLine : public IProviderSpecLine {
public:
    // The vector is moved in, so a record's 8,192 floats are not copied here.
    MemoryLine(std::vector<float> v, double z, bool active)
        : m_Values(std::move(v)), m_Z(z), m_Active(active) {}
    // Hands out a copy, so a caller may change its vector without touching the record.
    bool GetValues(std::vector<float>& out) override {
        out = m_Values;
        return true;
    }
    // Spacing 1 and start 0 make x equal to the line index, which is why the x scale runs from 0
    // to 8191.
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
        // The fixed seed gives the same spectra in every run.
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int r = 0; r < kRecords; ++r) {
            std::vector<float> v(static_cast<size_t>(kLines));
            for (int i = 0; i < kLines; ++i) {
                const double f = double(i) / kLines;
                // Ridges under a falling envelope, from 5 at the left to about 0.25 at the right.
                // The term with r shifts them a little from record to record, and the noise only
                // adds height.
                v[size_t(i)] = float(5.0 * std::exp(-f * 3) * std::abs(std::cos(f * 60 + r * 0.05)) +
                                     0.4 * std::abs(noise(random)));
            }
            lines.push_back(std::make_unique<MemoryLine>(std::move(v), double(r), r == 0));
        }
        painter = painterbench::CreateOnHost<CGraphSpecWaterfall>(host, &owner, IGraphWnd::kGraphWndSpectrum,
                                                                  3, kWidth, kHeight);
        // Plain pointers to objects that lines owns; lines has to outlive the painter's use of
        // them.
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
        // The first drawing must come before the loop below, which reads the record layout. Unless
        // it returns 1 with one entry per record, no polylines are made.
        ok = painter->DrawContent() == 1 && painter->GetRecordLayout().Count() == kRecords;
        // The baseline's points: each record's lines through its own record transforms.
        for (int r = 0; r < kRecords && ok; ++r) {
            const auto& entry = painter->GetRecordLayout().Entries()[size_t(r)];
            polylines.push_back(painterbench::MapPolyline(entry.transformX.get(), entry.transformY.get(),
                                                          lines[size_t(r)]->Values(), 1.0));
        }
    }
    // Runs before the members are destroyed, so the painter goes while the lines, scales, view and
    // cursor it was given still exist.
    ~Fixture() { painterbench::Destroy(painter, owner); }

    std::vector<std::unique_ptr<MemoryLine>> lines;
    QWidget host;
    painterbench::BenchOwner* owner = nullptr;
    CGraphSpecWaterfall* painter = nullptr;
    CScale x{0, kLines - 1};
    CScale y{0, 6};
    CScale depth{0, kRecords - 1};
    GraphView view;
    CCursorDynamic cursor;
    // Mapped once in the constructor, so the baseline's time holds no coordinate conversion.
    std::vector<std::vector<QPoint>> polylines;
    bool ok = false;
};

double Painter(Fixture& f) {
    return painterbench::Time([&] {
        f.painter->DrawContent();
        f.painter->RedrawOverlays();
        f.painter->RedrawFinalPass();
    });
}

double Bare(Fixture& f) {
    return painterbench::TimeOnWhiteImage(kWidth, kHeight, [&](QPainter& p) {
        // From the last record down to record 0, so that record 0 is drawn on top. One pass draws
        // 2,457,600 points.
        for (int r = kRecords - 1; r >= 0; --r)
            p.drawPolyline(f.polylines[size_t(r)].data(), int(f.polylines[size_t(r)].size()));
    });
}

void BM_SpecWaterfallAgainstBarePolylines(benchmark::State& state) {
    // Built before the measuring starts; the widget and painter are destroyed when the function
    // returns.
    Fixture f;
    benchtime::MedianRatio(state, f, &Painter, &Bare, "WaterfallPainterBench", 3.0);
}
BENCHMARK(BM_SpecWaterfallAgainstBarePolylines)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
