// The multi-cell trend window over overall values of the build's sample database on a speed or a
// measurement-number axis: the axis holds every record and each record is drawn where its speed
// (or its number) lies, in one cell and in several.
#include "tests/graphs/SamplePlantDbSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include "core/texts/StrCommon.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <cmath>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingStatic2Wnd = timefamily_test::RecordingWnd<GraphWnd_Static2>;

const std::initializer_list<QString> kF1{"Air handling", "Fan F1", "Fan DE H", "Overall velocity"};
const std::initializer_list<QString> kC1{"Air handling", "Compressor C1", "Casing DE H", "Overall velocity"};

class SamplePlantStatic2WndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingStatic2Wnd> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.HideMeasSign = 0;
        g_UserGlobalSettings.DefScaleTyp = 0;
        g_UserGlobalSettings.DefScaleSize = 0;
    }
    CDataCellStatic* Cell(std::initializer_list<QString> path) {
        return dynamic_cast<CDataCellStatic*>(Item(path));
    }
    // The window over the cells, its horizontal axis of the kind as the view stored it.
    RecordingStatic2Wnd* MakeWindow(const std::vector<CDataCellStatic*>& cells, int axis) {
        auto* params = new GraphParams;
        for (CDataCellStatic* cell : cells)
            params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cells.front()->GetId();
        GraphView* v = params->ViewParams;
        v->ViewType = 1;
        v->ViewUnit = cells.front()->GetUnit();
        v->LimitViewType = 2;
        v->DisplayUserLabel = 0;
        v->AxeXUnit = axis;
        return ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 450));
    }
};

struct AxisCase {
    const char* picture;
    std::vector<std::initializer_list<QString>> cells;
    int axis;         // 3 the measurement number, 4 the speed
    bool fromTheMenu; // chosen in the context menu of a window on the time axis
};

// Every record of every cell lies inside the horizontal axis at its speed in rpm (or at its
// number, on an axis that fits the numbers), and the picture shows ink where the point is drawn.
TEST_F(SamplePlantStatic2WndTest, RecordsStandAtTheirSpeedsAndNumbers) {
    const AxisCase cases[] = {
        {"graphs-ntrend-sample-f1-speed.png", {kF1}, 4, true},
        {"graphs-ntrend-sample-c1-speed.png", {kC1}, 4, false},
        {"graphs-ntrend-sample-f1-c1-speed.png", {kF1, kC1}, 4, true},
        {"graphs-ntrend-sample-f1-order.png", {kF1}, 3, true},
        {"graphs-ntrend-sample-f1-c1-order.png", {kF1, kC1}, 3, false},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.picture);
        std::vector<CDataCellStatic*> cells;
        for (const auto& path : c.cells) {
            cells.push_back(Cell(path));
            ASSERT_NE(cells.back(), nullptr);
        }
        MakeWindow(cells, c.fromTheMenu ? 1 : c.axis);
        if (c.fromTheMenu)
            Command(c.axis == 4 ? GraphWnd_Static2::ID_AXIS_SPEED : GraphWnd_Static2::ID_AXIS_ORDER);
        ASSERT_EQ(m_Window->buffer->GetXAxisKind(), c.axis);
        const QImage picture = Grab();
        graphwnd_test::SaveArtefact(picture, QString::fromLatin1(c.picture));

        CGraphNStatic* painter = m_Window->painters.empty() ? nullptr : m_Window->painters.front();
        ASSERT_NE(painter, nullptr);
        const QImage plotPicture = painter->grab().toImage();
        const QRect plot = painter->GetArea().GetGraphRect();
        // Both cells are in mm/s: one value axis, the active series' one.
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(painter->GetTransforms(&tx, &ty));
        ASSERT_TRUE(tx && ty);
        const CScale axis = m_Window->xScale;
        const QColor background = plotPicture.pixelColor(plot.left() + 1, plot.top() + 1);
        ASSERT_EQ(m_Window->series.size(), cells.size());
        size_t longest = 0;
        for (size_t s = 0; s < cells.size(); ++s) {
            std::vector<MeasValue> records;
            ASSERT_TRUE(cells[s]->GetReportValues(records));
            ASSERT_FALSE(records.empty());
            INTrendProvider* series = m_Window->series[s];
            std::vector<NTrendPoint> points;
            ASSERT_TRUE(series && series->GetPointData(points, false, nullptr));
            ASSERT_EQ(points.size(), records.size());
            int held = 0;
            int inked = 0;
            for (size_t i = 0; i < records.size(); ++i) {
                const double at = c.axis == 4 ? records[i].speed * 60 : double(i + 1);
                EXPECT_NEAR(points[i].z, at, 1e-6 * at) << i;
                held += axis.from <= at && at <= axis.to ? 1 : 0;
                const QPoint pixel(int(std::lround(tx->Transform(at))),
                                   int(std::lround(ty->Transform(points[i].y))));
                // The series legend is a box the user places over the plot: a point under it
                // is hidden by it.
                const platform::ui::RECT* legend =
                    m_Window->trendLegend && cells.size() > 1 ? &m_Window->trendLegend->m_Rect : nullptr;
                const bool underLegend = legend && pixel.x() >= legend->left && pixel.x() <= legend->right &&
                                         pixel.y() >= legend->top && pixel.y() <= legend->bottom;
                inked += plot.contains(pixel) && (underLegend || plotPicture.pixelColor(pixel) != background)
                             ? 1
                             : 0;
            }
            EXPECT_EQ(held, int(records.size())) << "series " << s << " on " << axis.from << ".." << axis.to;
            EXPECT_EQ(inked, int(records.size())) << "series " << s;
            longest = std::max(longest, records.size());
        }
        // The numbers 1..N fill their axis, half a number beside the ends.
        if (c.axis == 3) {
            EXPECT_DOUBLE_EQ(axis.from, 0.5);
            EXPECT_DOUBLE_EQ(axis.to, double(longest) + 0.5);
        }
        CloseWindows();
    }
}

} // namespace
namespace {

const std::initializer_list<QString> kP2{"Pump station", "Pump P2", "Pump DE H", "Overall velocity"};

// With the cursor on, each strip's speed at the cursor joins its path on the row above the plot:
// every point of the strips shows, the last ones at the top right too; the Relation view's (i)
// button is not covered by it.
TEST_F(SamplePlantStatic2WndTest, TheSpeedAtTheCursorCoversNoPointAndNoButton) {
    for (int view : {3, 4}) {
        SCOPED_TRACE(view);
        auto* params = new GraphParams;
        for (const auto& path : {kP2, kF1}) {
            CDataCellStatic* cell = Cell(path);
            ASSERT_NE(cell, nullptr);
            params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        }
        params->ActiveCell = Cell(kP2)->GetId();
        params->ViewParams->ViewType = view;
        params->ViewParams->DisplayUserLabel = 0;
        ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 450));
        Command(GraphWnd_Static2::ID_CURSOR_SINGLE);
        graphwnd_test::SaveArtefact(
            Grab(), QStringLiteral("graphs-ntrend-sample-speed-at-cursor-view%1.png").arg(view));
        ASSERT_FALSE(m_Window->painters.empty());
        for (CGraphNStatic* painter : m_Window->painters) {
            ASSERT_NE(painter, nullptr);
            const QImage picture = painter->grab().toImage();
            const QRect plot = painter->GetArea().GetGraphRect();
            if (view == 4) {
                const CHidingLegend* legend = painter->GetColourLegend();
                ASSERT_NE(legend, nullptr);
                const platform::ui::RECT& b = legend->m_Button;
                // The button's top, a few pixels below the plot's top edge and beside its letter,
                // in its own colour.
                const QColor top = picture.pixelColor((b.left + b.right) / 2 - 4, plot.top() + 6);
                EXPECT_EQ(top, QColor(0x6B, 0x87, 0xD7)) << top.name().toStdString();
                continue;
            }
            ASSERT_EQ(painter->GetProviderCount(), 1);
            INTrendProvider* series = painter->GetProviderAt(0);
            ASSERT_NE(series, nullptr);
            const ITransform* tx = nullptr;
            const ITransform* ty = nullptr;
            ASSERT_TRUE(painter->GetTransforms(&tx, &ty));
            std::vector<NTrendPoint> points;
            ASSERT_TRUE(series->GetPointData(points, false, nullptr));
            ASSERT_FALSE(points.empty());
            const QColor background = picture.pixelColor(plot.left() + 1, plot.bottom() - 1);
            int inked = 0;
            for (const NTrendPoint& point : points) {
                const QPoint pixel(int(std::lround(tx->Transform(point.z))),
                                   int(std::lround(ty->Transform(point.y))));
                inked += picture.pixelColor(pixel) != background ? 1 : 0;
            }
            EXPECT_EQ(inked, int(points.size()));
        }
        CloseWindows();
    }
}

} // namespace
