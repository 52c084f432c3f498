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
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingOrbitWnd> {};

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
    g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
    auto* cell =
        dynamic_cast<CDataCellOrbit*>(Item({"Air handling", "Compressor C1", "Journal DE", "Orbit"}));
    ASSERT_NE(cell, nullptr);
    GraphParams* params = sampleplant_test::OneCellParams(*cell, 4, k220::UnitMicrometre);
    params->ViewParams->ViewOffset = 2; // the DC part shown, as a first start has it
    RecordingOrbitWnd* w = ShowWindow(params, m_Db.get(), QRect(10, 10, 640, 520));
    ASSERT_NE(w->orbitPainter, nullptr);
    ASSERT_NE(w->orbitProvider, nullptr);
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

} // namespace
