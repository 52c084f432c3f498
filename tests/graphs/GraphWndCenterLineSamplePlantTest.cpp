// The centre-line window over the compressor's journal probes in the build's sample database: the
// path is drawn from where the journal rests in its bearing, the probes' gaps at rest.
#include "tests/graphs/SamplePlantDbSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include "graphs/data/ProviderPolar.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/GraphWnd_CenterLine.h"

#include <algorithm>
#include <cmath>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingCentreLineWnd = timefamily_test::RecordingWnd<GraphWnd_CenterLine>;

class SamplePlantCentreLineWndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingCentreLineWnd> {};

// The journal's bearing has a diametral clearance of 180 µm: running, the oil film lifts the
// journal off the bottom, where it rests, but not past the bearing's centre, and carries it to the
// side. Every point of the drawn path lies there, in the painter and in the picture, where the
// rest position is below the whole curve.
TEST_F(SamplePlantCentreLineWndTest, TheJournalsPathRisesFromWhereItRestsInItsBearing) {
    constexpr double kRadialClearanceUm = 90;
    g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
    g_UserGlobalSettings.CentlnViewType = 1;
    auto* cell = dynamic_cast<CDataCellCL*>(
        Item({"Air handling", "Compressor C1", "Journal DE", "Shaft centre line"}));
    ASSERT_NE(cell, nullptr);
    RecordingCentreLineWnd* w = ShowWindow(sampleplant_test::OneCellParams(*cell, 1, k220::UnitMicrometre),
                                           m_Db.get(), QRect(10, 10, 640, 520));
    ASSERT_NE(w->polarPainter, nullptr);
    ASSERT_NE(w->polarProvider, nullptr);

    std::vector<NTrendPoint> points;
    ASSERT_TRUE(w->polarProvider->GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 52u);
    double meanX = 0, meanY = 0;
    for (const NTrendPoint& p : points) {
        SCOPED_TRACE(testing::Message() << p.z << ", " << p.y);
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.y, kRadialClearanceUm);
        EXPECT_GT(p.z, 0);
        EXPECT_LT(std::hypot(p.z, p.y - kRadialClearanceUm), kRadialClearanceUm);
        meanX += p.z / double(points.size());
        meanY += p.y / double(points.size());
    }

    // The curve's ink about the mean point, within the few µm the seasons move it; the rest
    // position's row below all of it.
    const QRect ink = sampleplant_test::SignalInkAbout(
        *w->polarPainter, QStringLiteral("graphs-centre-line-sample-plant-c1.png"), meanX, meanY, 5);
    EXPECT_GT(painter_test::PixelOf(*w->polarPainter, meanX, 0).y(), ink.bottom());
}

} // namespace
