// The order-analysis window over the compressor's run-up in the build's sample database: its
// waterfall sorted by speed labels the depth axis with the records' speeds.
#include "tests/graphs/GraphWndOrdATestSupport.h"
#include "tests/graphs/SamplePlantDbSupport.h"

#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "graphs/painters/GraphOrdAWaterfall.h"

#include <QPainter>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingOrdAWnd = timefamily_test::RecordingWnd<GraphWnd_OrdA>;

class SamplePlantOrdAWndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingOrdAWnd> {
protected:
    RecordingOrdAWnd* MakeWindow(CDataCell* cell, int viewType) {
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        GraphView* v = params->ViewParams;
        v->ViewType = viewType;
        v->DisplayUserLabel = 0;
        v->ViewDetectTp = 1;
        v->OrderType = 1;
        v->WaterfallAxeZ = 1;
        return ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 500));
    }
};

// With "Always Display Z Info." the waterfall of the 17 run-up records, sorted by speed, gives
// each record a label of its speed in RPM, and the backmost one at the plot's right is drawn
// whole inside the graph.
TEST_F(SamplePlantOrdAWndTest, TheRunUpWaterfallBySpeedLabelsItsDepthAxisWithSpeeds) {
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    g_UserGlobalSettings.WfAlwDispZDesc = 1;
    auto* cell = dynamic_cast<CDataCell*>(
        Item({"Air handling", "Compressor C1", "Journal DE", "Run-up order analysis"}));
    ASSERT_NE(cell, nullptr);
    RecordingOrdAWnd* w = MakeWindow(cell, 4);
    ASSERT_EQ(w->GetView(), 4);
    Command(GraphWnd_OrdA::ID_SORT_SPEED);
    ASSERT_EQ(w->GetRecordAxis(), 3);
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-order-sample-plant-waterfall-by-speed.png"));
    CGraphOrdAWaterfall* painter = w->waterfallPainter;
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->HasDepthBand(), 1);
    const std::vector<CZAxeInfo*>& labels = painter->GetDepthLabels();
    ASSERT_EQ(labels.size(), 17u);
    ASSERT_EQ(w->lineList.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const QString text = labels[i]->m_pRecord->GetLongNoteText();
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(text.endsWith(QStringLiteral(" RPM")));
        double hz = 0;
        ASSERT_TRUE(w->lineList[i]->GetZValue(hz));
        const double rpm = text.chopped(4).remove(u',').toDouble();
        EXPECT_NEAR(rpm, 60 * hz, 0.005 * 60 * hz);
    }
    // The back label as it draws itself: a box of its text right of a short tick at its anchor.
    const QImage picture = painter->grab().toImage();
    const CZAxeInfo* back = labels.back();
    QImage probe(8, 8, QImage::Format_RGB32);
    QPainter probePainter(&probe);
    platform::ui::Dc dc(probePainter);
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize extent;
    MeasureTextExtent(&dc, &font, back->m_pRecord->GetLongNoteText(), extent);
    const int h = extent.height();
    const int left = back->GetAnchor().x + int(h * 0.5) + h / 3;
    const int right = left + extent.width() - 1;
    const int row = back->GetAnchor().y;
    EXPECT_LT(right, picture.width() - 1);
    // Its box ends where its text does, short of the graph's edge.
    const QRgb background = picture.pixel(picture.width() - 2, row);
    int inkEnd = -1;
    for (int x = left; x < picture.width(); ++x)
        if (picture.pixel(x, row) != background)
            inkEnd = x;
    EXPECT_NEAR(inkEnd, right, 2);
}

} // namespace
