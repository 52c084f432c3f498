// The spectrum tools against bare forms, the overlay case:
// (b) the label layout and the drawing of 40 family overlays (PlaceLabels and DrawFamilies,
//     each through a CFamPlace of its own as the painter runs them) on a 1200 x 600 image,
//     against a bare QPainter drawing 40 filled boxes, their texts and two-segment lines at the
//     places the layout found (goal: at most 3).
#include "BenchRatio.h"
#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/families/FamilyOverlays.h"
#include "graphs/painters/GraphSpec.h"
#include "platform/ui/Dc.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Measures what the family label layout and drawing cost beyond the plain painter calls that give
// the same boxes, texts and leaders. The fixture constructor builds the spectrum and families and
// paints once; the places this layout finds are copied into three parallel lists, which the bare
// side then draws. Both sides clear and draw on the fixture's one image, so they must run one
// after the other. The fixture has to exist in full before either timed function is called.
constexpr int kOverlayWidth = 1200, kOverlayHeight = 600;
constexpr int kFamilies = 40;
constexpr int kSpectrumLines = 3200;
constexpr double kLineHz = 0.5;

// A spectrum line that answers from its own values.
class FixedLine : public IProviderSpecLine {
public:
    std::vector<float> values;
    bool GetValues(std::vector<float>& out) override {
        out = values;
        return true;
    }
    bool GetXSpacing(double& spacing) override {
        spacing = kLineHz;
        return true;
    }
    bool GetXRange(CScale& scale) override {
        // The size becomes a double before 1 is subtracted, so an empty line cannot wrap around as
        // an unsigned number. 3,200 values end at 3,199 * 0.5 = 1599.5 Hz.
        scale.SetRange(0, kLineHz * (double(values.size()) - 1));
        return true;
    }
    double GetValueAt(double x) override {
        const long i = std::lround(x / kLineHz);
        return i >= 0 && size_t(i) < values.size() ? values[size_t(i)] : 0.0;
    }
    QString GetXUnitText() override { return QStringLiteral("Hz"); }
};

struct OverlayFixture {
    bool ok = false;
    QTemporaryDir dir;
    QImage image{kOverlayWidth, kOverlayHeight, QImage::Format_ARGB32_Premultiplied};
    FixedLine line;
    CLinearTransform x{0, kLineHz*(kSpectrumLines - 1), 40, kOverlayWidth - 40};
    // The pixel range runs backwards because image rows count downwards: 0 lands on row 560 and 10
    // on row 20, the bottom and top of plot.
    CLinearTransform y{0, 10, kOverlayHeight - 40, 20};
    CScale xScale{0, kLineHz*(kSpectrumLines - 1)};
    CScale yScale{0, 10};
    platform::ui::RECT plot{40, 20, kOverlayWidth - 40, kOverlayHeight - 40};
    std::vector<std::unique_ptr<CFreqFamily>> families;
    std::vector<IMovable*> list;
    std::unique_ptr<CGraphSpec> painter;
    // What the bare form draws: the boxes, texts and leaders the layout found.
    std::vector<QRect> boxes;
    std::vector<QString> texts;
    std::vector<std::array<QPoint, 3>> leaders;

    OverlayFixture() {
        // These variables must be set before Load, so that folders looked up through them lead to
        // the temporary directory and not to the user's own settings.
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        g_GraphStyleSet.Load();
        // The fixed seed gives the same spectrum on each run, so layouts stay comparable.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> noise(0.2f, 0.6f);
        line.values.resize(kSpectrumLines);
        for (float& v : line.values)
            v = noise(random);
        // 40 families, some close enough to crowd, each with a few harmonics.
        for (int i = 0; i < kFamilies; ++i) {
            const int at = 40 + i * 75 + (i % 3) * 6;
            // Peaks of 2 to 8 stand clear of the noise, which stays below about 0.6, and fit the 0
            // to 10 axis.
            line.values[size_t(at)] = 2.0f + float(i % 7);
            auto f = std::make_unique<CFreqFamily>();
            f->m_Number = i + 1;
            f->m_Name = QStringLiteral("F%1").arg(i + 1);
            f->m_Frequency = at * kLineHz;
            f->m_Colour = int32_t(0x204080 + i * 0x030507);
            for (int k = 2; k <= 4; ++k)
                f->m_Lines.push_back({QStringLiteral("x%1").arg(k), f->m_Frequency * k});
            f->m_Highlighted = i == 7 ? 1 : 0;
            // The list borrows the pointer while families owns the object. It has to be taken
            // before the move, which leaves f null.
            list.push_back(f.get());
            families.push_back(std::move(f));
        }
        painter = std::make_unique<CGraphSpec>(nullptr, 0);
        // Boxes, label texts and anchors are read from the families below, so a layout must have
        // run first.
        Paint();
        for (const auto& f : families) {
            // Skipping a family here skips it in all three lists, which keeps their indexes
            // matched for BareBoxes.
            if (!f->HasBox())
                continue;
            const platform::ui::RECT r = f->GrownBox(f->m_InnerMargin);
            boxes.push_back(r.ToQRect());
            texts.push_back(f->m_LabelText);
            // The leader goes straight up or down from the anchor, then slants to its end. Anchor
            // (100, 400), end (130, 200) and height 16 give (100, 400), (100, 216), (130, 200).
            leaders.push_back({QPoint(f->m_Anchor.x, f->m_Anchor.y),
                               QPoint(f->m_Anchor.x, f->m_LeaderEnd.y + r.Height()),
                               QPoint(f->m_LeaderEnd.x, f->m_LeaderEnd.y)});
        }
        ok = !boxes.empty();
        if (const QByteArray keep = qgetenv("ORVEX_BENCH_PICTURE"); !keep.isEmpty())
            image.save(QString::fromLocal8Bit(keep));
    }

    void Paint() {
        image.fill(Qt::white);
        QPainter qp(&image);
        platform::ui::Dc dc(qp);
        {
            // This object is gone before the drawing one is made, so the layout reaches
            // DrawFamilies through the families and the other shared arguments.
            CFamPlace place;
            place.PlaceLabels(list, &line, nullptr, &x, &y, &xScale, &yScale, &dc, &plot);
        }
        CFamPlace place;
        place.DrawFamilies(list, &dc, &x, &y, &xScale, &line, painter.get(), &plot);
    }
};

template <class F> double TimedRun(F f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

double LayoutAndDraw(OverlayFixture& f) {
    return TimedRun([&] { f.Paint(); });
}

double BareBoxes(OverlayFixture& f) {
    return TimedRun([&] {
        // Paint clears the image as well, so the fill counts on both sides.
        f.image.fill(Qt::white);
        QPainter qp(&f.image);
        qp.setFont(g_GraphStyleSet.fntLabel.GetQFont());
        const QPen pen(QColor(0, 0, 0), 1);
        for (size_t i = 0; i < f.boxes.size(); ++i) {
            qp.fillRect(f.boxes[i], QColor(255, 255, 255, 220));
            qp.setPen(pen);
            qp.drawRect(f.boxes[i]);
            qp.drawText(f.boxes[i], Qt::AlignHCenter | Qt::AlignVCenter, f.texts[i]);
            qp.drawPolyline(f.leaders[i].data(), 3);
        }
    });
}

void BM_FamilyOverlaysAgainstBareBoxes(benchmark::State& state) {
    static OverlayFixture f;
    // One untimed run of each side comes first, so that first-use costs such as font loading stay
    // out of the ratios.
    LayoutAndDraw(f);
    BareBoxes(f);
    benchtime::MedianRatio(state, f, &LayoutAndDraw, &BareBoxes, "family overlays layout and drawing", 3.0);
}
BENCHMARK(BM_FamilyOverlaysAgainstBareBoxes)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
