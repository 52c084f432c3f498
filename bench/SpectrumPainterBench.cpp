// The spectrum painter with one amplitude line of 100,000 lines (a real amplitude line over a
// record of a real file, its lines already loaded): DrawContent and RedrawOverlays into an
// image of 1200 x 600, against a bare QPainter::drawPolyline of the same 100,000 values mapped
// onto the same plot through the painter's own transforms, into an image of the same size.
// Goal <= 1.5.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "PainterBenchSupport.h"
#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "database/SchemaUpgrade.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/painters/GraphSpec.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr double kStepHz = 0.05;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

// Everything both timed functions need, built once so that database work stays outside the
// timings. The painter is handed the addresses of x, y and the view, and the buffer that of
// params, so the fixture has to stay where it was built. Members are destroyed in reverse order:
// the buffer goes before the database it was made from, and the temporary folder goes last.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    GraphParams params;
    std::unique_ptr<CBuffer_Spec> buffer;
    CProviderSpecAmplitude* line = nullptr;
    std::unique_ptr<QWidget> host;
    CGraphSpec* painter = nullptr;
    CScale x{0, kStepHz*(kLines - 1)};
    CScale y{0, 250};
    std::vector<float> values;
    // Set only after the first drawing, so each early return in the constructor leaves it false.
    bool ok = false;

    Fixture() {
        // The style set with its defaults (fonts, dotted grid), from a settings folder of our own.
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        g_GraphStyleSet.Load();
        // A pause requested through this hook returns at once.
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("spectrum.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        auto* cell =
            dynamic_cast<CDataCellSpecType*>(CreateNewDataCell(CDataCellSpec::kDataType, db.get(), point));
        cell->SetName(QStringLiteral("Spec"));
        point->InsertChildSorted(cell);
        if (!db->AddCell(cell))
            return;
        cell->SetUnit(k220::UnitMmPerS);
        if (!cell->InsertIntoDb())
            return;
        // A noisy falling spectrum with peaks, so that every pixel column holds a spread.
        std::mt19937 random(7);
        // The fixed seed gives the same spectrum in each run of the program, which keeps the
        // ratios comparable.
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<DynSample> lines(kLines);
        for (int i = 0; i < kLines; ++i) {
            // f is the pixel column of line i, 0 to just under 1,200, so about 83 lines share a
            // column. The envelope falls from 200 to about 74 at column 300, and the cosine
            // touches zero about every 126 columns.
            const double f = double(i) / kLines * kWidth;
            lines[size_t(i)] = {float(200.0 * std::exp(-f / 300.0) * std::abs(std::cos(f / 40.0)) +
                                      30.0 * std::abs(noise(random))),
                                0};
        }
        int32_t id = 0;
        if (!cell->StoreDynRecordValues(id, 130000000000000000ull, kLines, kStepHz, 25.0, 1, 0, lines.data(),
                                        0.f, 3, 0))
            return;
        params.ViewParams = new GraphView;
        // The buffer reaches this same view through params and the painter through SetGraphView,
        // so a change here is seen by both.
        GraphView& view = *params.ViewParams;
        view.ViewUnit = k220::UnitMmPerS;
        view.AxeXUnit = 1;
        view.SpecAxeTypeX = 1;
        view.SpecAxeTypeY = 1;
        view.ViewDetectTp = 1;
        view.ViewType = 1;
        view.Grid = 4;
        view.DisplayLabel = 1;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        g_UserGlobalSettings.DrawHidePeak = 0;
        buffer = std::make_unique<CBuffer_Spec>(db.get(), &params, nullptr, nullptr, nullptr, 1);
        CRecSpec* record = buffer->GetActiveRecord();
        // The order matters: the record is tested before use, and GetAmplitudeProvider fills line
        // before GetValues is called on it. Reading the values here also keeps the first load out
        // of the timings, and the size test ensures that the baseline draws all 100,000 points.
        if (!record || !record->GetAmplitudeProvider(line) || !line->GetValues(values) ||
            values.size() != size_t(kLines))
            return;
        host = std::make_unique<QWidget>();
        host->resize(kWidth, kHeight);
        painter = new CGraphSpec(nullptr, 0);
        painter->Create(host.get(), {0, 0, kWidth, kHeight},
                        platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
        painter->SetPainterScales(&x, &y);
        painter->SetGraphView(&view);
        painter->SetLineProvider(line);
        // A first drawing lays the area out and makes the transforms the baseline uses.
        ok = painter->DrawContent() == 1 && painter->GetErrorKind() == 0 && painter->GetXTransform() &&
             painter->GetYTransform();
        painter->RedrawOverlays();
        // Naming a file in this variable keeps the picture for a look by eye; unset or empty,
        // nothing is saved. Qt picks the format from the file's suffix.
        if (const QByteArray keep = qgetenv("ORVEX_BENCH_PICTURE"); !keep.isEmpty())
            painter->GetDisplayImage().GetBitmap().save(QString::fromLocal8Bit(keep));
    }
};

// Built on the first call, from inside the benchmark, and not during static initialisation,
// because a QWidget needs the application object to exist already.
Fixture& TheFixture() {
    static Fixture f;
    return f;
}

double TimePainter(Fixture& f) {
    return painterbench::TimeDraw(f.painter);
}

// Uses the transforms left by the painter's drawing without a null test; the fixture sets ok only
// when both exist.
double TimeBarePolyline(Fixture& f) {
    const ITransform* tx = f.painter->GetXTransform();
    const ITransform* ty = f.painter->GetYTransform();
    // The clock starts before the image is allocated and filled, so the baseline also pays for its
    // surface and for mapping the points.
    const auto start = std::chrono::steady_clock::now();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        std::vector<QPointF> points(f.values.size());
        for (size_t i = 0; i < f.values.size(); ++i)
            points[i] = QPointF(tx->Transform(double(i) * kStepHz), ty->Transform(f.values[i]));
        // The painter ends with this block, so drawing is finished before the image bits are read
        // below.
        QPainter painter(&image);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        painter.setPen(QPen(QColor(0, 0, 153), 0));
        painter.drawPolyline(points.data(), int(points.size()));
    }
    benchmark::DoNotOptimize(image.constBits());
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

void BM_SpectrumPainterAgainstBarePolyline(benchmark::State& state) {
    Fixture& f = TheFixture();
    benchtime::MedianRatio(state, f, &TimePainter, &TimeBarePolyline, "spectrum painter", 1.5);
}
// A fixed count stops the library from choosing its own number of iterations.
BENCHMARK(BM_SpectrumPainterAgainstBarePolyline)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
