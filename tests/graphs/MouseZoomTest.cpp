// The painters' mouse zoom and pan on a real layout of a 400 x 300 graph: the zoom band probed
// in the picture, the released drag as new ranges, the dragged end kept in its area, the pan
// modes by area and the scales shifted by a pan.
#include "graphs/common/MouseZoom.h"
#include "controls/DrawPrimitivesText.h"
#include "graphs/common/LogarithmTransform.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QDir>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Linear arithmetic under the logarithmic type code.
class ImpostorTransform : public CLinearTransform {
public:
    using CLinearTransform::CLinearTransform;
    // The type code and the class disagree here. The pan test passes this object to
    // PanScalesByDrag and expects X to keep 0..100, whereas a real CLogarithmTransform moves it.
    int GetType() const override { return kTransformLogarithmic; }
};

// GoogleTest builds a new fixture for each test, so tests may change the scales and transforms
// freely. Positions come from the areas of the real layout instead of fixed pixels, so the checks
// survive a change of font metrics.
class MouseZoom : public ::testing::Test {
protected:
    void SetUp() override {
        QImage probe = MakeOffscreenImage(400, 300);
        QPainter painter(&probe);
        // Set before Layout, which is handed this painter together with its font.
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        ASSERT_EQ(
            m_Layout.Layout(QRect(0, 0, 400, 300), painter, QStringLiteral("-0.000"), false, 1, QString()),
            1);
        m_Areas = GetPainterAreas(m_Layout, false);
        const RECT& p = m_Areas.plot;
        // More than 200 x 150 pixels leaves about 100 to each side of the centre and 75 above and
        // below, so a 40 x 30 drag from the centre ends inside the plot. A failed ASSERT in SetUp
        // keeps the test body from running.
        ASSERT_GT(p.right - p.left, 200);
        ASSERT_GT(p.bottom - p.top, 150);
        ASSERT_LT(m_Areas.corner.left, m_Areas.corner.right);
        ASSERT_LT(m_Areas.corner.top, m_Areas.corner.bottom);
        m_X = CScale(0, 100);
        m_Y = CScale(0, 50);
        m_Tx = std::make_unique<CLinearTransform>(0, 100, p.left, p.right);
        // Bottom comes before top because pixels grow downwards: value 0 lies at the plot's bottom
        // and 50 at its top.
        m_Ty = std::make_unique<CLinearTransform>(0, 50, p.bottom, p.top);
    }
    // Integer division can put this half a pixel off the true middle, so tests compare with
    // InverseTransform of the pixel and not with 50 or 25.
    POINT Centre() const {
        return {(m_Areas.plot.left + m_Areas.plot.right) / 2, (m_Areas.plot.top + m_Areas.plot.bottom) / 2};
    }
    static ZoomDragState Drag(POINT s, POINT e) {
        ZoomDragState d;
        d.start = s;
        d.end = e;
        return d;
    }
    // The drag is taken by value, so clearing it leaves the caller's copy alone. The scales are
    // the fixture's own, so a zoom carries over to the next call unless the test resets them.
    int Zoom(ZoomDragState drag, int* autoFit = nullptr, bool polar = false) {
        int fit = -1;
        const int r = polar
                          ? ZoomPolarByDragRect(&drag, m_Tx.get(), m_Ty.get(), &m_Layout, &m_X, &m_Y, &fit)
                          : ZoomByDragRect(&drag, m_Tx.get(), m_Ty.get(), &m_Layout, &m_X, &m_Y, &fit, 0, 0);
        // Checked after every call, including those that return 0: a refused drag must be cleared
        // as well.
        EXPECT_FALSE(IsDragRectangleSet(&drag)) << "the drag is cleared";
        if (autoFit)
            *autoFit = fit;
        return r;
    }

    CAreaGraph m_Layout;
    PainterAreas m_Areas{};
    CScale m_X, m_Y;
    // Built from plain numbers, these don't follow m_X and m_Y. After a zoom they still map the
    // old range, which lets a test compute the expected ends; a test that needs another mapping
    // replaces the transform too.
    std::unique_ptr<ITransform> m_Tx, m_Ty;
};

// A white picture of the layout with the plot framed, to draw bands on.
QImage MouseZoomCanvas(const PainterAreas& a) {
    QImage image = MakeOffscreenImage(400, 300);
    // The probes compare with pure white, so the background must be exactly that; the grey frames
    // count as drawn pixels.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(200, 200, 200));
    // drawRect with a one-pixel pen paints one pixel beyond the width and height, so both are
    // reduced by one.
    p.drawRect(a.plot.ToQRect().adjusted(0, 0, -1, -1));
    p.drawRect(a.corner.ToQRect().adjusted(0, 0, -1, -1));
    return image;
}

int Draw(QImage& image, const ZoomDragState& drag, const CAreaGraph& layout) {
    QPainter painter(&image);
    Dc dc(painter);
    const QBrush brush(QColor(255, 0, 0));
    const QPen pen(QColor(0, 0, 0));
    // Taken once the Dc exists, so the comparison below covers just what DrawZoomBand leaves
    // behind.
    const QPen before = painter.pen();
    const QBrush beforeBrush = painter.brush();
    const int r = DrawZoomBand(&drag, &dc, &brush, &pen, &layout, nullptr);
    EXPECT_EQ(painter.pen(), before) << "the context is left as found";
    EXPECT_EQ(painter.brush(), beforeBrush);
    return r;
}

TEST_F(MouseZoom, TheZoomBandIsDrawnByWhereTheDragStarted) {
    const QColor red(255, 0, 0), white(Qt::white);
    const POINT c = Centre();
    std::vector<QImage> sheet;

    // 14 pixels: nothing changes.
    QImage image = MouseZoomCanvas(m_Areas);
    // QImage shares its pixels until one copy is painted on, so this copy keeps the state from
    // before the calls.
    const QImage untouched = image;
    // Both directions must reach 15 pixels: 14 x 30 fails on the width and 40 x 14 on the height.
    // An end of INT_MIN counts as not set.
    EXPECT_EQ(Draw(image, Drag(c, {c.x + 14, c.y + 30}), m_Layout), 0);
    EXPECT_EQ(Draw(image, Drag(c, {c.x + 40, c.y - 14}), m_Layout), 0);
    EXPECT_EQ(Draw(image, Drag(c, {INT_MIN, INT_MIN}), m_Layout), 0);
    EXPECT_EQ(image, untouched);

    // 15 x 15 to the lower right: the filled rectangle.
    EXPECT_EQ(Draw(image, Drag(c, {c.x + 15, c.y + 15}), m_Layout), 1);
    EXPECT_EQ(image.pixelColor(c.x + 7, c.y + 7), red);
    EXPECT_EQ(image.pixelColor(c.x + 20, c.y + 7), white);
    EXPECT_EQ(image.pixelColor(c.x - 2, c.y - 2), white);
    sheet.push_back(image);

    // 20 x 20 to the upper left: only the outline.
    image = MouseZoomCanvas(m_Areas);
    EXPECT_EQ(Draw(image, Drag(c, {c.x - 20, c.y - 20}), m_Layout), 1);
    EXPECT_EQ(image.pixelColor(c.x - 10, c.y - 10), white) << "no fill";
    int outlined = 0;
    // Looks at the 20 pixels of the upper edge and asks for more than 5 drawn ones, so a broken
    // line passes as well as a solid one.
    for (int x = c.x - 20; x < c.x; ++x)
        outlined += image.pixelColor(x, c.y - 20) != white;
    EXPECT_GT(outlined, 5);
    for (int x = c.x - 20; x < c.x; ++x)
        EXPECT_NE(image.pixelColor(x, c.y - 20), red);
    sheet.push_back(image);

    // From the X-axis strip: a band over the whole graph's height.
    image = MouseZoomCanvas(m_Areas);
    const POINT onX{c.x, (m_Areas.axisX.top + m_Areas.axisX.bottom) / 2};
    // On a strip only the movement along the axis counts: 14 pixels are too few, while 40 to the
    // left with 3 downwards are enough, and a drag to the left is filled here.
    EXPECT_EQ(Draw(image, Drag(onX, {onX.x + 14, onX.y}), m_Layout), 0);
    EXPECT_EQ(Draw(image, Drag(onX, {onX.x - 40, onX.y + 3}), m_Layout), 1);
    EXPECT_EQ(image.pixelColor(onX.x - 20, m_Areas.all.top + 3), red);
    EXPECT_EQ(image.pixelColor(onX.x - 20, m_Areas.all.bottom - 3), red);
    EXPECT_EQ(image.pixelColor(onX.x + 3, m_Areas.all.top + 3), white);
    sheet.push_back(image);

    // From the Y-axis strip: a band over the whole graph's width.
    image = MouseZoomCanvas(m_Areas);
    const POINT onY{(m_Areas.axisY.left + m_Areas.axisY.right) / 2, c.y};
    EXPECT_EQ(Draw(image, Drag(onY, {onY.x, onY.y + 30}), m_Layout), 1);
    EXPECT_EQ(image.pixelColor(m_Areas.all.left + 2, c.y + 15), red);
    EXPECT_EQ(image.pixelColor(m_Areas.all.right - 3, c.y + 15), red);
    EXPECT_EQ(image.pixelColor(m_Areas.all.right - 3, c.y + 35), white);
    sheet.push_back(image);

    // From the corner: along X when the end passes its right edge, along Y when above its top.
    image = MouseZoomCanvas(m_Areas);
    const POINT corner{(m_Areas.corner.left + m_Areas.corner.right) / 2,
                       (m_Areas.corner.top + m_Areas.corner.bottom) / 2};
    EXPECT_EQ(Draw(image, Drag(corner, {m_Areas.corner.right + 30, corner.y}), m_Layout), 1);
    EXPECT_EQ(image.pixelColor(m_Areas.corner.right + 10, m_Areas.all.top + 3), red);
    // Drawn over the band before it. The probe lies near the right edge, far beyond that first
    // band, so its red can only come from this one.
    EXPECT_EQ(Draw(image, Drag(corner, {corner.x, m_Areas.corner.top - 40}), m_Layout), 1);
    EXPECT_EQ(image.pixelColor(m_Areas.all.right - 3, m_Areas.corner.top - 20), red);
    QImage inside = MouseZoomCanvas(m_Areas);
    EXPECT_EQ(Draw(inside, Drag(corner, {corner.x + 1, corner.y + 1}), m_Layout), 0);
    sheet.push_back(image);

    // Five pictures with four gaps of 10 give 5 * 400 + 4 * 10 = 2040 pixels; each picture starts
    // 410 after the last.
    QImage all = MakeOffscreenImage(400 * int(sheet.size()) + 10 * int(sheet.size() - 1), 300);
    all.fill(QColor(80, 80, 80));
    QPainter p(&all);
    for (size_t i = 0; i < sheet.size(); ++i)
        p.drawImage(int(i) * 410, 0, sheet[i]);
    p.end();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    all.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-zoom-band.png"));
}

TEST_F(MouseZoom, ShortDragsChangeNoScale) {
    const POINT c = Centre();
    // Each end is under 15 pixels in at least one direction. The last two go 100 one way and 10
    // the other, so one long side is not enough.
    const POINT ends[] = {{c.x + 14, c.y},       {c.x - 14, c.y},      {c.x, c.y + 14},
                          {c.x, c.y - 14},       {c.x + 10, c.y + 10}, {c.x - 10, c.y - 10},
                          {c.x + 100, c.y + 10}, {c.x + 10, c.y - 100}};
    for (POINT e : ends) {
        EXPECT_EQ(Zoom(Drag(c, e)), 0) << e.x - c.x << "," << e.y - c.y;
        EXPECT_EQ(m_X.from, 0);
        EXPECT_EQ(m_X.to, 100);
        EXPECT_EQ(m_Y.from, 0);
        EXPECT_EQ(m_Y.to, 50);
    }
    EXPECT_EQ(Zoom(Drag({INT_MIN, c.y}, c)), 0);
    // A null drag is refused with 0, and a null fit pointer is accepted along with it.
    EXPECT_EQ(ZoomByDragRect(nullptr, m_Tx.get(), m_Ty.get(), &m_Layout, &m_X, &m_Y, nullptr, 0, 0), 0);
}

TEST_F(MouseZoom, TheRectangleZoomsAndTheDragToTheUpperLeftFitsBoth) {
    const POINT c = Centre();
    int autoFit = -1;
    EXPECT_EQ(Zoom(Drag(c, {c.x - 30, c.y - 20}), &autoFit), 1);
    EXPECT_EQ(autoFit, 1);
    EXPECT_EQ(m_X.IsAutoFit(), 1);
    EXPECT_EQ(m_Y.IsAutoFit(), 1);
    EXPECT_EQ(m_X.to, 100) << "the ranges stay for the fit";

    const POINT e{c.x + 40, c.y + 30};
    EXPECT_EQ(Zoom(Drag(c, e), &autoFit), 1);
    EXPECT_EQ(autoFit, 0);
    // The expected ends come from the transform of the full range. In a plot 200 pixels high, 30
    // pixels are 7.5 units, so Y would become about 17.5..25.
    EXPECT_DOUBLE_EQ(m_X.from, m_Tx->InverseTransform(c.x));
    EXPECT_DOUBLE_EQ(m_X.to, m_Tx->InverseTransform(e.x));
    EXPECT_DOUBLE_EQ(m_Y.from, m_Ty->InverseTransform(e.y)) << "the lower pixel is the lower value";
    EXPECT_DOUBLE_EQ(m_Y.to, m_Ty->InverseTransform(c.y));

    // Past the plot the corner is clamped onto its edge.
    m_X = CScale(0, 100);
    // Only X was reset: the new Y ends come from the pixels and the transform, not from the range
    // the previous zoom left.
    EXPECT_EQ(Zoom(Drag(c, {1000, 1000})), 1);
    EXPECT_DOUBLE_EQ(m_X.to, 100);
    EXPECT_DOUBLE_EQ(m_Y.from, 0);
}

TEST_F(MouseZoom, ADescendingScaleStaysDescending) {
    m_Y = CScale(50, 0);
    // Scale and transform are turned round together. The lower pixel now has the higher value: 30
    // pixels below the centre of a plot 200 high is 32.5, so Y becomes about 32.5..25.
    m_Ty = std::make_unique<CLinearTransform>(50, 0, m_Areas.plot.bottom, m_Areas.plot.top);
    const POINT c = Centre();
    EXPECT_EQ(Zoom(Drag(c, {c.x + 40, c.y + 30})), 1);
    EXPECT_GT(m_Y.from, m_Y.to);
    EXPECT_LT(m_X.from, m_X.to);
}

TEST_F(MouseZoom, AnAxisStripZoomsOneScaleAndThePolarOneSetsTheOthersSpan) {
    const POINT onX{Centre().x, (m_Areas.axisX.top + m_Areas.axisX.bottom) / 2};
    EXPECT_EQ(Zoom(Drag(onX, {onX.x + 50, onX.y + 2})), 1);
    EXPECT_DOUBLE_EQ(m_X.to - m_X.from, m_Tx->InverseTransform(onX.x + 50) - m_Tx->InverseTransform(onX.x));
    EXPECT_EQ(m_Y.from, 0);
    EXPECT_EQ(m_Y.to, 50);

    m_X = CScale(0, 100);
    EXPECT_EQ(Zoom(Drag(onX, {onX.x + 50, onX.y + 2}), nullptr, true), 1);
    // Y gets a tenth of X's new span around its own centre. If 50 pixels give X a span of 16, Y
    // becomes 24.2..25.8.
    EXPECT_NEAR(m_Y.GetSpan(), m_X.GetSpan() / 10, 1e-9);
    EXPECT_DOUBLE_EQ(m_Y.GetCenter(), 25);

    const POINT onY{(m_Areas.axisY.left + m_Areas.axisY.right) / 2, Centre().y};
    m_X = CScale(0, 100);
    m_Y = CScale(0, 50);
    EXPECT_EQ(Zoom(Drag(onY, {onY.x, onY.y + 40})), 1);
    EXPECT_EQ(m_X.to, 100);
    EXPECT_LT(m_Y.GetSpan(), 50);

    // Keeping the drag.
    ZoomDragState drag = Drag(onY, {onY.x, onY.y + 40});
    int fit = 0;
    // The last two arguments are 1 here and 0 in the fixture's Zoom; with them the drag survives
    // the zoom and must be cleared by the caller.
    EXPECT_EQ(ApplyDragZoom(&drag, m_Tx.get(), m_Ty.get(), &m_Layout, &m_X, &m_Y, &fit, 1, 1), 1);
    EXPECT_TRUE(IsDragRectangleSet(&drag));
    ClearDragRectangle(&drag);
    EXPECT_FALSE(IsDragRectangleSet(&drag));
}

TEST_F(MouseZoom, TheDraggedEndStaysInTheAreaTheDragStartedIn) {
    ZoomDragState drag = Drag(Centre(), Centre());
    POINT end{-50, 10000};
    ConstrainDragEnd(&drag, &end, &m_Layout);
    EXPECT_EQ(end, (POINT{m_Areas.plot.left, m_Areas.plot.bottom}));
    // The clamped point is written both to the caller's end and into the drag.
    EXPECT_EQ(drag.end, end);

    drag.start = {(m_Areas.axisX.left + m_Areas.axisX.right) / 2, m_Areas.axisX.top + 2};
    end = {5000, -5000};
    UpdateDragRectangle(&drag, &end, &m_Layout);
    EXPECT_EQ(end, (POINT{m_Areas.axisX.right, m_Areas.axisX.top}));

    drag.start = {m_Areas.corner.left + 1, m_Areas.corner.top + 1};
    // For a start in the corner, the end's side of the plot's left edge picks the strip; the
    // coordinate across is then clamped to that strip.
    end = {m_Areas.plot.left - 1, -100};
    ConstrainDragEnd(&drag, &end, &m_Layout);
    EXPECT_EQ(end, (POINT{m_Areas.plot.left - 1, m_Areas.axisY.top})) << "left of the plot: the Y strip";
    end = {m_Areas.plot.left + 30, 5000};
    ConstrainDragEnd(&drag, &end, &m_Layout);
    EXPECT_EQ(end, (POINT{m_Areas.plot.left + 30, m_Areas.axisX.bottom}));
}

TEST_F(MouseZoom, APanStartsByAreaAndEndsKeepingItsMode) {
    PanDragState pan;
    EXPECT_EQ(pan.start, (POINT{-1, -1}));
    EXPECT_EQ(pan.xStart.to, 0);
    const struct {
        POINT at;
        int mode;
    } cases[] = {{{Centre().x, m_Areas.axisX.top + 2}, 1},
                 {{m_Areas.axisY.left + 2, Centre().y}, 2},
                 {Centre(), 3},
                 {{m_Areas.all.right + 5, 10}, 0}};
    for (const auto& c : cases) {
        // Returns 1 even outside the areas, where the pan is active with mode 0, so success alone
        // doesn't tell that something will move.
        ASSERT_EQ(BeginPanDrag(&pan, &m_X, &m_Y, &c.at, &m_Layout), 1);
        EXPECT_EQ(pan.panMode, c.mode);
        EXPECT_EQ(pan.active, 1);
        EXPECT_EQ(pan.start, c.at);
        EXPECT_EQ(pan.xStart.to, 100);
    }
    // The last case left mode 0 and this point would set 1, so a mode of 0 shows that the refused
    // call wrote nothing.
    EXPECT_EQ(StartPan(&pan, nullptr, &m_Y, &cases[0].at, &m_Layout), 0);
    EXPECT_EQ(pan.panMode, 0) << "untouched";
    ASSERT_EQ(BeginPanDrag(&pan, &m_X, &m_Y, &cases[1].at, &m_Layout), 1);
    EndPan(&pan);
    EXPECT_EQ(pan.panMode, 2);
    EXPECT_EQ(pan.active, 0);
    EXPECT_EQ(pan.start, (POINT{-1, -1}));
    EXPECT_EQ(pan.xStart.from, 0);
    EXPECT_EQ(pan.xStart.to, 0);
}

TEST_F(MouseZoom, APanShiftsTheScalesByThePixelsDragged) {
    PanDragState pan;
    const POINT start = Centre();
    ASSERT_EQ(BeginPanDrag(&pan, &m_X, &m_Y, &start, &m_Layout), 1);
    CScale x = m_X, y = m_Y;
    EXPECT_TRUE(PanScalesByDrag(&pan, {start.x + 10, start.y}, m_Tx.get(), m_Ty.get(), &x, &y));
    // Each end goes to a whole pixel, back by the drag, then to a value. With 300 pixels for
    // 0..100, 10 pixels to the right give about -3.3..96.7.
    EXPECT_DOUBLE_EQ(x.from, m_Tx->InverseTransform(std::round(m_Tx->Transform(0)) - 10));
    EXPECT_DOUBLE_EQ(x.to, m_Tx->InverseTransform(std::round(m_Tx->Transform(100)) - 10));
    EXPECT_LT(x.from, 0);
    EXPECT_EQ(y.from, 0) << "no vertical move";

    pan.panMode = 2;
    x = m_X;
    EXPECT_TRUE(PanRangesByDrag(&pan, {start.x + 10, start.y + 8}, m_Tx.get(), m_Ty.get(), &x, &y));
    EXPECT_EQ(x.from, 0) << "mode 2 keeps X";
    EXPECT_DOUBLE_EQ(y.from, m_Ty->InverseTransform(std::round(m_Ty->Transform(0)) - 8));
    EXPECT_GT(y.from, 0) << "dragged down, the values move up";

    // A type-2 transform that is no logarithmic transform leaves X; a real one moves it.
    pan.panMode = 3;
    const ImpostorTransform impostor(0, 100, m_Areas.plot.left, m_Areas.plot.right);
    x = m_X;
    y = m_Y;
    // Still returns true, because Y moves although X is left alone.
    EXPECT_TRUE(PanScalesByDrag(&pan, {start.x + 10, start.y + 8}, &impostor, m_Ty.get(), &x, &y));
    EXPECT_EQ(x.from, 0);
    EXPECT_EQ(x.to, 100);
    EXPECT_NE(y.from, 0);
    // The pan works from the ranges stored at its start, so the logarithmic range has to go in
    // here; 0..100 would have no logarithm at its lower end.
    pan.xStart = CScale(1, 1000);
    const CLogarithmTransform log(1, 1000, m_Areas.plot.left, m_Areas.plot.right, 1);
    EXPECT_TRUE(PanScalesByDrag(&pan, {start.x + 10, start.y}, &log, m_Ty.get(), &x, &y));
    EXPECT_LT(x.from, 1);

    // Refused.
    EXPECT_FALSE(PanScalesByDrag(&pan, start, nullptr, m_Ty.get(), &x, &y));
    PanDragState idle;
    // A pan that was never begun holds ranges of 0..0, which give nothing to shift.
    EXPECT_FALSE(PanScalesByDrag(&idle, start, m_Tx.get(), m_Ty.get(), &x, &y)) << "spans of 0";
    pan.start = {-1, 5};
    EXPECT_FALSE(PanScalesByDrag(&pan, start, m_Tx.get(), m_Ty.get(), &x, &y));
}

TEST(WidenScaleToNiceSpan, ASpanOfTenAboutFiveBecomesTwelveAndAHalf) {
    CScale s(0, 10);
    WidenScaleToNiceSpan(&s);
    // The span grows by a quarter around the unchanged centre: 5 - 6.25 to 5 + 6.25, thus
    // -1.25..11.25.
    EXPECT_DOUBLE_EQ(s.GetSpan(), 12.5);
    EXPECT_DOUBLE_EQ(s.GetCenter(), 5);
    CScale symmetric(-3, 3);
    WidenScaleToNiceSpan(&symmetric);
    EXPECT_DOUBLE_EQ(symmetric.GetCenter(), 0);
    EXPECT_GT(symmetric.GetSpan(), 6 * 1.21);
}

} // namespace
