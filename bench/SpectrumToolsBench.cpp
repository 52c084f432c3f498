// The spectrum tools against bare forms, each the median ratio of the same iterations:
// (a) SetSpectrum then SearchFamilies of a family set on a 25,600-line spectrum with 300 peaks,
//     against a plain pass that sorts a copy of the lines and scans them once with the same
//     five-line local-maximum test (goal: at most 3).
// (c) the trend preview's refresh of 100,000 values (the filter, the points and SetPoints with
//     one repaint of the 400 x 200 preview), against a bare QPainter polyline of the same
//     points (goal: at most 2).
// The overlay case of this program is not built yet.
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "controls/Scale.h"
#include "core/ProgramTime.h"
#include "graphs/data/HarmFamilies.h"
#include "graphs/tools/GenTrendDlg.h"
#include "graphs/tools/PrevGraph.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

template <class F> double Timed(F f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

// ---- (a) the family search ----

constexpr int kSpectrumLines = 25600;
constexpr int kSpectrumPeaks = 300;
constexpr double kLineHz = 0.25;

struct SearchFixture {
    bool ok = true;
    std::vector<float> lines;
    size_t found = 0;
    SearchFixture() : lines(size_t(kSpectrumLines)) {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> noise(0.0f, 0.01f);
        for (float& v : lines)
            v = noise(random);
        // Peaks of the Hanning shape on lines at least 40 apart (the first ones make harmonic
        // families of the later ones now and then, as real spectra do).
        std::uniform_real_distribution<double> amplitude(0.2, 2.0), offset(-0.5, 0.5);
        for (int p = 0; p < kSpectrumPeaks; ++p) {
            const double centre = 40.0 + p * 84.0 + offset(random) + (p % 7) * 3;
            const double a = amplitude(random);
            for (int i = int(centre) - 2; i <= int(centre) + 3; ++i) {
                const double x = i - centre;
                const double pi = 3.14159265358979323846;
                const double k = std::fabs(x) < 1e-9 ? 1.0
                                 : std::fabs(std::fabs(x) - 1.0) < 1e-9
                                     ? 0.5
                                     : std::fabs(std::sin(pi * x) / (pi * x) / (1.0 - x * x));
                lines[size_t(i)] += float(a * k);
            }
        }
    }
};

double SearchFamilies(SearchFixture& f) {
    return Timed([&] {
        Family::CHarmFamilies set;
        set.SetUnitsNoConvert(1, k220::UnitG, 1, 25.0);
        set.SetSpectrum(f.lines.data(), kSpectrumLines, kLineHz, 0.0, 1.5);
        set.SearchFamilies();
        f.found = set.GetCount();
        benchmark::DoNotOptimize(f.found);
    });
}

double SortAndScan(SearchFixture& f) {
    return Timed([&] {
        std::vector<float> sorted = f.lines;
        std::sort(sorted.begin(), sorted.end());
        const float floor = std::max(sorted[sorted.size() / 2] * 10.0f, 0.1f);
        const float* s = f.lines.data();
        size_t peaks = 0;
        for (int i = 2; i < kSpectrumLines - 2; ++i) {
            if (s[i - 2] <= s[i - 1] && s[i - 1] <= s[i] && s[i + 1] <= s[i] && s[i + 2] <= s[i + 1] &&
                s[i] >= floor)
                ++peaks;
        }
        benchmark::DoNotOptimize(peaks);
    });
}

void BM_FamilySearchAgainstSortAndScan(benchmark::State& state) {
    SearchFixture& f = OffscreenFixture<SearchFixture>();
    SearchFamilies(f);
    SortAndScan(f);
    benchtime::MedianRatio(state, f, &SearchFamilies, &SortAndScan, "family search", 3.0);
    std::printf("family search: %zu families\n", f.found);
}
BENCHMARK(BM_FamilySearchAgainstSortAndScan)->Iterations(30)->Unit(benchmark::kMillisecond);

// ---- (c) the trend preview ----

constexpr int kValues = 100000;
constexpr int kWidth = 400, kHeight = 200;

struct PreviewFixture {
    bool ok = true;
    std::vector<MeasValue> values;
    TrendCriteria criteria;
    CPrevGraph* graph = nullptr;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    QPolygon points;
    PreviewFixture() {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.3);
        const double start = 1e12;
        values.resize(kValues);
        for (int i = 0; i < kValues; ++i) {
            MeasValue& v = values[size_t(i)];
            v = MeasValue{};
            SetMeasValueType(v, 1);
            InitMeasValue(v);
            v.value1 = 3.0 + std::sin(i * 0.001) + noise(random);
            v.speed = 25.0 + (i % 100) * 0.01;
            v.time = MsToFileTime(start + i * 60000.0);
        }
        // Every criterion on and open: the filter runs all its tests.
        criteria.amplEnabled = criteria.speedEnabled = criteria.dateEnabled = 1;
        criteria.amplMin = criteria.speedMin = -DBL_MAX;
        criteria.amplMax = criteria.speedMax = DBL_MAX;
        criteria.amplUnit = k220::UnitMmPerS;
        criteria.speedUnit = k220::UnitHz;
        graph = CreatePreviewGraph(nullptr, platform::ui::RECT{0, 0, kWidth, kHeight});
        ok = graph != nullptr;
        // The bare form's points, mapped as the preview maps them.
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (const MeasValue& v : values) {
            lo = std::min(lo, v.value1);
            hi = std::max(hi, v.value1);
        }
        points.resize(kValues);
        for (int i = 0; i < kValues; ++i)
            points.setPoint(i, 30 + int(int64_t(i) * (kWidth - 40) / kValues),
                            kHeight - 10 - int((values[size_t(i)].value1 - lo) / (hi - lo) * (kHeight - 20)));
    }
    ~PreviewFixture() { delete graph; }
};

double RefreshPreview(PreviewFixture& f) {
    return Timed([&] {
        std::vector<MeasValue> accepted;
        FilterTrendValues(f.criteria, f.values, k220::UnitMmPerS, k220::UnitHz, accepted);
        std::vector<std::pair<double, double>> points;
        points.reserve(accepted.size());
        CScale x(DBL_MAX, -DBL_MAX), y(DBL_MAX, -DBL_MAX);
        for (const MeasValue& v : accepted) {
            const double t = FileTimeToMs(v.time);
            points.emplace_back(t, v.value1);
            x.from = std::min(x.from, t);
            x.to = std::max(x.to, t);
            y.from = std::min(y.from, v.value1);
            y.to = std::max(y.to, v.value1);
        }
        f.graph->SetPoints(points, x, y);
        f.graph->render(&f.image);
    });
}

double BarePolyline(PreviewFixture& f) {
    return Timed([&] {
        QPainter painter(&f.image);
        painter.fillRect(f.image.rect(), QColor(240, 240, 240));
        painter.setPen(QPen(QColor(0, 0, 153), 1));
        painter.drawPolyline(f.points);
    });
}

void BM_TrendPreviewAgainstBarePolyline(benchmark::State& state) {
    PreviewFixture& f = OffscreenFixture<PreviewFixture>();
    RefreshPreview(f);
    BarePolyline(f);
    benchtime::MedianRatio(state, f, &RefreshPreview, &BarePolyline, "trend preview refresh", 2.0);
}
BENCHMARK(BM_TrendPreviewAgainstBarePolyline)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
