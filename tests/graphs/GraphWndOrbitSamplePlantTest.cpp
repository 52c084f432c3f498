// The orbit window over the compressor's journal probes in the build's sample database: the shaft
// path is drawn about the centre its two probe signals have.
#include "tests/graphs/OrbitWindowTestSupport.h"
#include "tests/graphs/SamplePlantDbSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include "graphs/data/BufferOrbit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingOrbitWnd = timefamily_test::RecordingWnd<GraphWnd_Orbit>;

class SamplePlantOrbitWndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingOrbitWnd> {
protected:
    // C1's journal orbit in µm at 640 x 520, its DC part shown as a first start has it; null
    // when the cell or the window is missing.
    RecordingOrbitWnd* ShowJournalOrbit(CDataCellOrbit*& cell) {
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        cell = dynamic_cast<CDataCellOrbit*>(Item({"Air handling", "Compressor C1", "Journal DE", "Orbit"}));
        if (!cell)
            return nullptr;
        GraphParams* params = sampleplant_test::OneCellParams(*cell, 4, k220::UnitMicrometre);
        params->ViewParams->ViewOffset = 2;
        RecordingOrbitWnd* w = ShowWindow(params, m_Db.get(), QRect(10, 10, 640, 520));
        return w && w->orbitPainter && w->orbitProvider ? w : nullptr;
    }
};

// The mean of the two coordinates that pair gives each item.
template <class Item, class Pair> std::pair<double, double> Mean(const std::vector<Item>& items, Pair pair) {
    double x = 0, y = 0;
    for (const Item& item : items) {
        const auto [a, b] = pair(item);
        x += a;
        y += b;
    }
    const double n = double(std::max<size_t>(items.size(), 1));
    return {x / n, y / n};
}

// The mean of the two stored signals, turned into the screen plane by the probes at 45 and 135
// degrees, is where the drawn orbit has its centre, in the painter's points and in the picture.
TEST_F(SamplePlantOrbitWndTest, TheJournalOrbitIsDrawnAboutTheCentreOfItsSignals) {
    CDataCellOrbit* cell = nullptr;
    RecordingOrbitWnd* w = ShowJournalOrbit(cell);
    ASSERT_NE(w, nullptr);
    CRecOrbit* record = w->GetBuffer()->GetActiveRecord();
    ASSERT_NE(record, nullptr);

    DynRecordHeader header;
    std::vector<OrbitSample> samples;
    ASSERT_TRUE(cell->LoadOrbitRecord(record->GetId(), header, samples));
    ASSERT_GT(samples.size(), 100u);
    const auto [meanA, meanB] = Mean(samples, [](const OrbitSample& s) { return std::pair{s.x, s.y}; });
    double centreX = 0, centreY = 0;
    record->ConvertAbToXy(meanA, meanB, centreX, centreY);

    std::vector<NTrendPoint> points;
    ASSERT_TRUE(w->orbitProvider->GetPoints(points));
    ASSERT_EQ(points.size(), samples.size());
    const auto [drawnX, drawnY] = Mean(points, [](const NTrendPoint& p) { return std::pair{p.z, p.y}; });
    EXPECT_NEAR(drawnX, centreX, 1.0);
    EXPECT_NEAR(drawnY, centreY, 1.0);

    // In the picture: the middle of the drawn curve's ink lies at the signals' centre, within the
    // little the curve's second harmonic moves it (2 µm).
    sampleplant_test::SignalInkAbout(*w->orbitPainter, QStringLiteral("graphs-orbit-sample-plant-c1.png"),
                                     centreX, centreY, 2);
}

// The segments of the drawn path, in the painter's pixels, that touch the rectangle.
int PathSegmentsThrough(IGraph& painter, const std::vector<NTrendPoint>& points, const QRectF& box) {
    int through = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const QLineF segment(painter_test::PixelOf(painter, points[i - 1].z, points[i - 1].y),
                             painter_test::PixelOf(painter, points[i].z, points[i].y));
        bool touches = box.contains(segment.p1()) || box.contains(segment.p2());
        const QLineF edges[] = {{box.topLeft(), box.topRight()},
                                {box.topRight(), box.bottomRight()},
                                {box.bottomRight(), box.bottomLeft()},
                                {box.bottomLeft(), box.topLeft()}};
        for (const QLineF& edge : edges)
            touches = touches || segment.intersects(edge, nullptr) == QLineF::BoundedIntersection;
        through += touches ? 1 : 0;
    }
    return through;
}

// The probe legend with its angle texts ("45°", "135°") stands where the orbit's path does not
// run: no segment of the path passes through its box, and no pixel of the path shows inside it.
TEST_F(SamplePlantOrbitWndTest, TheProbeLegendKeepsClearOfTheOrbit) {
    CDataCellOrbit* cell = nullptr;
    RecordingOrbitWnd* w = ShowJournalOrbit(cell);
    ASSERT_NE(w, nullptr);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(w->orbitProvider->GetPoints(points));
    ASSERT_GT(points.size(), 100u);

    const QImage picture = w->orbitPainter->grab().toImage();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("graphs-orbit-probe-legend.png"));
    const QRect legend = w->orbitPainter->GetSensorLegendExtent().ToQRect();
    ASSERT_FALSE(legend.isEmpty());
    const QRect plot = w->orbitPainter->GetArea().GetGraphRect();
    EXPECT_TRUE(plot.contains(legend)) << "legend " << legend.x() << "," << legend.y();
    // The legend is drawn there: its probe A marker.
    EXPECT_TRUE(
        painter_test::AnyColorIn(picture, legend, platform::ui::ColorFromRef(g_GraphStyleSet.clrSensorX)));
    EXPECT_EQ(PathSegmentsThrough(*w->orbitPainter, points, QRectF(legend)), 0);
    EXPECT_TRUE(painter_test::ColorBox(picture, legend, platform::ui::ColorFromRef(painter_test::kSignal), 0)
                    .isEmpty());
}

// Drawn wider and then at its first size again, the orbit comes back to its first scales and
// picture: widening a range for the plot's shape is redone from the fitted ranges at each size,
// not from the ranges the wider plot left.
TEST_F(SamplePlantOrbitWndTest, TheOrbitsScalesComeBackWithTheWindowsSize) {
    CDataCellOrbit* cell = nullptr;
    RecordingOrbitWnd* w = ShowJournalOrbit(cell);
    ASSERT_NE(w, nullptr);
    const QColor signal = platform::ui::ColorFromRef(painter_test::kSignal);
    const auto drawn = [&](const char* name) {
        const QImage picture = w->orbitPainter->grab().toImage();
        graphwnd_test::SaveArtefact(picture, QString::fromLatin1(name));
        return painter_test::ColorBox(picture, picture.rect(), signal, 0);
    };
    const CScale x = w->orbitXScale;
    const CScale y = w->orbitYScale;
    const QRect first = drawn("graphs-orbit-resized-first.png");
    ASSERT_GT(first.width(), 100);

    m_Page.resize(1400, 700);
    w->setGeometry(QRect(10, 10, 1300, 520));
    Idle();
    const QRect wide = drawn("graphs-orbit-resized-wide.png");
    // Wider, the x range widens and the path keeps its size.
    EXPECT_GT(w->orbitXScale.GetSpan(), x.GetSpan() * 1.5);
    EXPECT_NEAR(wide.width(), first.width(), 2);

    w->setGeometry(QRect(10, 10, 640, 520));
    Idle();
    const QRect again = drawn("graphs-orbit-resized-again.png");
    EXPECT_DOUBLE_EQ(w->orbitXScale.GetFrom(), x.GetFrom());
    EXPECT_DOUBLE_EQ(w->orbitXScale.GetMax(), x.GetMax());
    EXPECT_DOUBLE_EQ(w->orbitYScale.GetFrom(), y.GetFrom());
    EXPECT_DOUBLE_EQ(w->orbitYScale.GetMax(), y.GetMax());
    EXPECT_EQ(again, first);

    // A zoom after the widening starts from what is shown, and stays.
    w->setGeometry(QRect(10, 10, 1300, 520));
    Idle();
    w->orbitXScale.ZoomAt(0.5, w->orbitXScale.GetCenter(), 0);
    w->orbitYScale.ZoomAt(0.5, w->orbitYScale.GetCenter(), 0);
    const CScale zoomedX = w->orbitXScale;
    w->TryRequestUpdate(3);
    Idle();
    EXPECT_DOUBLE_EQ(w->orbitXScale.GetSpan(), zoomedX.GetSpan());
}

} // namespace
