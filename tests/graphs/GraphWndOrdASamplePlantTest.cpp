// The order-analysis window over the compressor's run-up in the build's sample database: its
// waterfall labels and titles the depth axis, with the records' speeds when sorted by speed.
#include "tests/graphs/GraphWndOrdATestSupport.h"
#include "tests/graphs/SamplePlantDbSupport.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "graphs/painters/GraphOrdAWaterfall.h"
#include "model/cells/BandQueries.h"

#include <cmath>

#include <QPainter>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingOrdAWnd = timefamily_test::RecordingWnd<GraphWnd_OrdA>;

class SamplePlantOrdAWndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingOrdAWnd> {
protected:
    CDataCell* RunUpCell() const {
        return dynamic_cast<CDataCell*>(
            Item({"Air handling", "Compressor C1", "Journal DE", "Run-up order analysis"}));
    }
    // The window over the cell in the view type; the rest of the view pinned, or left to the
    // defaults.
    RecordingOrdAWnd* MakeWindow(CDataCell* cell, int viewType, bool viewDefaults = false) {
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        GraphView* v = params->ViewParams;
        v->ViewType = viewType;
        if (!viewDefaults) {
            v->DisplayUserLabel = 0;
            v->ViewDetectTp = 1;
            v->OrderType = 1;
            v->WaterfallAxeZ = 1;
        }
        return ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 500));
    }
};

// With "Always Display Z Info." the waterfall of the 17 run-up records, sorted by speed, gives
// each record a label of its speed in RPM, and the backmost one at the plot's right is drawn
// whole inside the graph.
TEST_F(SamplePlantOrdAWndTest, TheRunUpWaterfallBySpeedLabelsItsDepthAxisWithSpeeds) {
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    g_UserGlobalSettings.WfAlwDispZDesc = 1;
    CDataCell* cell = RunUpCell();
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

// Ink pixels (not the background's colour) inside the polygon; with a line given, only those
// more than two pixels away from it.
int InkInPolygon(const QImage& picture, const QPolygonF& polygon, const QLineF* away = nullptr) {
    const QRgb background = QColorFromColorRef(g_GraphStyleSet.clrBackground).rgb();
    const QRect box = polygon.boundingRect().toAlignedRect() & picture.rect();
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPointF p(x + 0.5, y + 0.5);
            if (away) {
                const QPointF d = away->p2() - away->p1();
                const QPointF r = p - away->p1();
                if (std::fabs(d.x() * r.y() - d.y() * r.x()) / away->length() <= 2)
                    continue;
            }
            if (polygon.containsPoint(p, Qt::OddEvenFill) && (picture.pixel(x, y) | 0xff000000) != background)
                ++ink;
        }
    return ink;
}

// With the program's first-start settings and the view's defaults the run-up waterfall reads
// along its depth axis: the front and back records' times at the axis' ends and the axis title
// between them, each where the picture has their ink.
TEST_F(SamplePlantOrdAWndTest, TheDefaultRunUpWaterfallLabelsAndTitlesItsDepthAxis) {
    g_UserGlobalSettings.WfAlwDispZDesc = 0;
    CDataCell* cell = RunUpCell();
    ASSERT_NE(cell, nullptr);
    RecordingOrdAWnd* w = MakeWindow(cell, 4, true);
    ASSERT_EQ(w->GetView(), 4);
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-order-sample-plant-waterfall-depth-axis.png"));
    CGraphOrdAWaterfall* painter = w->waterfallPainter;
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->HasDepthBand(), 1);
    const std::vector<CZAxeInfo*>& labels = painter->GetDepthLabels();
    ASSERT_EQ(labels.size(), 17u);
    EXPECT_EQ(painter->GetShownDepthLabels(), (std::vector<int>{0, 16}));

    const QImage picture = painter->grab().toImage();
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter scratchPainter(&scratch);
    platform::ui::Dc dc(scratchPainter);
    for (int i : {0, 16}) {
        SCOPED_TRACE(i);
        const QString text = labels[size_t(i)]->m_pRecord->GetLongNoteText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("2026-"))) << text.toStdString();
        const QRect box = labels[size_t(i)]->GetTextRect(&dc);
        EXPECT_GT(InkInPolygon(picture, QPolygonF(QRectF(box))), 20);
    }
    const auto& layout = painter->GetRecordLayout().Entries();
    const platform::ui::POINT front{layout.front().rect.right, layout.front().rect.bottom};
    const platform::ui::POINT back{layout.back().rect.right, layout.back().rect.bottom};
    QPolygonF title;
    ASSERT_TRUE(DrawTextAlongLine(&dc, GetDepthAxisTitle(1), back, front, &painter->GetArea(),
                                  &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis, &title));
    ASSERT_FALSE(title.isEmpty()) << "the title finds room along the axis";
    const QLineF axis(front.x, front.y, back.x, back.y);
    EXPECT_GT(InkInPolygon(picture, title, &axis), 20);
    // No label under the title.
    for (int i : painter->GetShownDepthLabels())
        EXPECT_FALSE(title.intersects(QPolygonF(QRectF(labels[size_t(i)]->GetTextRect(&dc)))));
}

} // namespace
