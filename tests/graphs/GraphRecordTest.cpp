// The recording painters: the curve of equally spaced values and the ranges per interval,
// the shared axes and grid, the "No Data" text and the zoom drags, probed in the painters'
// images at the pixels of the values.
#include "PainterTestSupport.h"

#include "graphs/data/ProviderRec.h"
#include "graphs/painters/GraphRecord.h"
#include "model/cells/CellXml.h"

#include <cmath>

using namespace painter_test;
using platform::ui::RECT;

namespace {

// Stands in for a recording of single values. While values is empty every request fails and leaves
// both outputs untouched; otherwise the caller gets a copy, so a test can still index values after
// the drawing.
class FakeRecVal : public IProviderRecVal {
public:
    bool GetValues(std::vector<float>& out, double& spacing) override {
        // Counted before the empty check, so a failed request counts as well.
        ++calls;
        if (values.empty())
            return false;
        out = values;
        spacing = dt;
        return true;
    }
    QString GetYCaption() override { return QStringLiteral("mm/s"); }
    QString GetInfoText() override { return QStringLiteral("Recording A"); }

    std::vector<float> values;
    double dt = 0.5;
    std::atomic<int> calls{0};
};

// Minimum and maximum pairs, one per interval of dt seconds. Unlike FakeRecVal it writes both
// outputs even when it reports failure.
class FakeRecRange : public IProviderRecRange {
public:
    bool GetRanges(std::vector<std::pair<float, float>>& out, double& spacing) override {
        out = ranges;
        spacing = dt;
        return !ranges.empty();
    }
    QString GetYCaption() override { return QStringLiteral("g"); }

    std::vector<std::pair<float, float>> ranges;
    double dt = 1.0;
};

class GraphRecordTest : public PainterFixture {
protected:
    // A painter of the class with the scales and the view set.
    template <class P> P* Make(IProviderRec* provider) {
        P* painter = MakePainter<P>();
        painter->SetProvider(provider);
        // The view and both scales go in by address. A test can therefore change view.Grid or
        // assign xs after Make and see it in the next drawing, and a mouse drag in the painter
        // writes its new range back into xs.
        painter->SetGraphView(&view);
        painter->SetPainterScales(&xs, &ys);
        return painter;
    }
    // The drawing and the overlay pass, as the owner's levels 4 and 5 run them.
    static QImage DrawAll(IGraph* painter) {
        // The content comes first because the overlay pass works on the image it leaves. These are
        // EXPECT checks since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(painter->DrawContent(), 1);
        EXPECT_EQ(painter->RedrawOverlays(), 1);
        return DisplayImage(*painter);
    }

    GraphView view;
    CScale xs{10, 20};
    CScale ys{-1, 1};
};

// A sine of period 4 s sampled every 0.5 s.
std::vector<float> Sine(int n, double dt) {
    std::vector<float> v(size_t(n), 0.f);
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(0.8 * std::sin(2 * M_PI * i * dt / 4.0));
    return v;
}

} // namespace

TEST(RecordIndexRangeTest, TheVisibleValuesAndOneEachSideClippedToTheCount) {
    // The expected indices are from / dt - 1 and to / dt + 1, kept within 0 and n - 1. For 10 to
    // 20 at 0.5 that is 20 - 1 = 19 and 40 + 1 = 41; with only 30 values the end becomes 29. For
    // -3 to 5 the start of -7 becomes 0 and the end is 10 + 1 = 11.
    struct Case {
        int n;
        double dt;
        bool scale;
        double from, to;
        int first, last;
    } cases[] = {
        {100, 0.5, true, 10, 20, 19, 41}, // 20 .. 40 and one each side
        {30, 0.5, true, 10, 20, 19, 29},  // the end clipped to the count
        {100, 0.5, true, -3, 5, 0, 11},   // a range before 0 starts at index 0
        {100, 0.5, false, 0, 0, 0, 99},   // no range: every value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.from << ".." << c.to);
        CScale scale(c.from, c.to);
        // Starting at -1 keeps an output that was never written from passing as index 0.
        int first = -1, last = -1;
        // The case without a scale passes null, so its from and to are not used.
        CGraphRecordVal::VisibleIndexRange(c.n, c.dt, c.scale ? &scale : nullptr, &first, &last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(GraphRecordTest, ValuesAreDrawnAtTheirPixelsWithTheSamplesAskedOncePerDrawing) {
    FakeRecVal provider;
    provider.values = Sine(200, 0.5);
    view.Grid = 4;
    auto* painter = Make<CGraphRecordVal>(&provider);
    const QImage image = DrawAll(painter);
    // The count covers both passes of DrawAll: the overlay pass must manage without asking the
    // provider again.
    EXPECT_EQ(provider.calls, 1);

    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_EQ(painter->GetTransforms(&tx, &ty), 1);
    const QRect plot = painter->GetArea().GetGraphRect();
    // The x range maps onto the plot's width.
    EXPECT_EQ(PixelOf(tx, 10.0), plot.left());
    // The range ends one pixel past QRect::right(), which is x + width - 1, so the 10 seconds span
    // the full width.
    EXPECT_EQ(PixelOf(tx, 20.0), plot.x() + plot.width());
    const QColor signal = ToQColor(kSignal);
    // Index 20 is t = 10 s at the left edge. Index 40 would be t = 20 s, just outside the plot's
    // last column, so the loop stops at 39.
    for (int i = 20; i < 40; ++i) {
        SCOPED_TRACE(i);
        const int px = PixelOf(tx, i * 0.5);
        const int py = PixelOf(ty, provider.values[size_t(i)]);
        EXPECT_TRUE(AnyColorIn(image, QRect(px - 1, py - 1, 3, 3), signal, 60));
    }
    // Nothing of the curve outside the plot.
    EXPECT_FALSE(AnyColorIn(image, QRect(0, 0, plot.left() - 1, image.height()), signal, 30));
    // The y caption and the information text.
    EXPECT_FALSE(InkBox(image, QRect(0, 0, plot.left(), plot.top() + 40)).isEmpty());
    SavePicture(image, "record-val");
}

TEST_F(GraphRecordTest, WithoutProviderOrRangeItShowsNoData) {
    FakeRecVal provider;
    provider.values = Sine(200, 0.5);
    auto* painter = Make<CGraphRecordVal>(&provider);
    // Draws a curve first, so that a stale image would be noticed after the provider is removed.
    DrawAll(painter);
    // The provider goes: the overlay pass must not bring the last graph back.
    painter->SetProvider(nullptr);
    const QImage image = DrawAll(painter);
    EXPECT_FALSE(AnyColorIn(image, image.rect(), ToQColor(kSignal), 30));
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    RECT client;
    painter->GetPlotClientRect(&client);
    // The text is centred across the client area, and its lowest ink ends at most 6 pixels above
    // half the height.
    EXPECT_NEAR(ink.center().x(), client.Width() / 2, 3);
    EXPECT_LE(ink.bottom(), client.Height() / 2);
    EXPECT_GE(ink.bottom(), client.Height() / 2 - 6);

    // A zero span is an error: the base's error text.
    painter->SetProvider(&provider);
    CScale flat(5, 5);
    painter->SetPainterScales(&flat, &ys);
    // Draw reports the failure with 0, while DrawContent returns 1 for the same scales.
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 0);
    EXPECT_EQ(painter->DrawContent(), 1);
}

TEST_F(GraphRecordTest, GridModesDrawTheLinesTheModeAsksForAtTheXTicks) {
    FakeRecVal provider;
    // A constant value near the lower end of the y range keeps the curve to a flat line low in the
    // plot, away from most of the grid.
    provider.values.assign(200, -0.97f);
    struct Case {
        int grid;
        bool vertical, horizontal;
    } cases[] = {{1, false, false}, {2, false, true}, {3, true, false}, {4, true, true}};
    auto* painter = Make<CGraphRecordVal>(&provider);
    const QColor grid = ToQColor(kGrid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        view.Grid = c.grid;
        const QImage image = DrawAll(painter);
        // One pixel is taken off each side so that lines on the plot's border are not counted as
        // grid lines.
        const QRect plot = painter->GetArea().GetGraphRect().adjusted(1, 1, -1, -1);
        // The grid pen is dotted: a line covers about half its pixels.
        std::vector<int> lineColumns;
        // The limit of 30 % lies below the half that a dotted line covers, yet far above the few
        // pixels that crossing horizontal lines add to a column.
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (CountInColumn(image, x, plot.top(), plot.bottom(), grid, 10) > plot.height() * 3 / 10)
                lineColumns.push_back(x);
        bool anyRow = false;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            anyRow =
                anyRow || CountInRow(image, y, plot.left(), plot.right(), grid, 10) > plot.width() * 3 / 10;
        EXPECT_EQ(!lineColumns.empty(), c.vertical);
        EXPECT_EQ(anyRow, c.horizontal);
        // Each vertical line stands on a tick of the x axis, evenly spaced.
        const int axisY = painter->GetArea().GetGraphRect().y() + painter->GetArea().GetGraphRect().height();
        for (size_t i = 0; i < lineColumns.size(); ++i) {
            EXPECT_TRUE(IsColorAt(image, lineColumns[i], axisY + 2, QColor(0, 0, 0), 60)) << lineColumns[i];
            // The first gap is the measure for the later ones, so the comparison starts with the
            // third line; one pixel of rounding is allowed.
            if (i >= 2) {
                EXPECT_NEAR(lineColumns[i] - lineColumns[i - 1], lineColumns[1] - lineColumns[0], 1);
            }
        }
    }
}

TEST_F(GraphRecordTest, RangesAreOneVerticalLinePerIntervalFromMinimumToMaximum) {
    FakeRecRange provider;
    // The pairs repeat as -1 to 0.5, -2 to 1 and -3 to 1.5. Neighbours differ in length, so a line
    // drawn at the wrong interval shows up.
    for (int i = 0; i < 40; ++i)
        provider.ranges.push_back({-float(i % 3 + 1), 0.5f * float(i % 3 + 1)});
    xs = CScale(0, 40);
    // Leaves room beyond the extremes -3 and 1.5 for the probes above and below each line.
    ys = CScale(-4, 4);
    view.Grid = 1;
    auto* painter = Make<CGraphRecordRange>(&provider);
    const QImage image = DrawAll(painter);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_EQ(painter->GetTransforms(&tx, &ty), 1);
    const QColor signal = ToQColor(kSignal);
    // Interval 0 lies on the plot's left edge and is not probed.
    for (int i = 1; i < 40; ++i) {
        SCOPED_TRACE(i);
        const int px = PixelOf(tx, double(i));
        // Pixel rows grow downwards, so the maximum gives the upper end of the line.
        const int top = PixelOf(ty, provider.ranges[size_t(i)].second);
        const int bottom = PixelOf(ty, provider.ranges[size_t(i)].first);
        EXPECT_GE(CountInColumn(image, px, top, bottom, signal, 60), bottom - top - 1);
        // Nothing above the maximum nor below the minimum in the line's column.
        EXPECT_EQ(CountInColumn(image, px, top - 12, top - 2, signal, 60), 0);
        EXPECT_EQ(CountInColumn(image, px, bottom + 2, bottom + 12, signal, 60), 0);
    }
    // Between two lines the background.
    const int mid = (PixelOf(tx, 10.0) + PixelOf(tx, 11.0)) / 2;
    // Intervals 10 and 11 span -2 to 1 and -3 to 1.5. Both cover -0.4 to 0.4, so a filled shape
    // instead of separate lines would put colour here.
    EXPECT_EQ(CountInColumn(image, mid, PixelOf(ty, 0.4), PixelOf(ty, -0.4), signal, 60), 0);
    SavePicture(image, "record-range");
}

TEST_F(GraphRecordTest, DragsZoomFitOrClickByTheirSizeAndDirection) {
    FakeRecVal provider;
    provider.values = Sine(200, 0.5);
    auto* painter = Make<CGraphRecordVal>(&provider);
    DrawAll(painter);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QPoint c = plot.center();
    // The level is the last one requested from the owner: 4 after a zoom, 3 after a fit, 5 after a
    // click.
    struct Case {
        const char* name;
        QPoint from, to;
        int level;
        bool zoomed;
        int autoFit;
    } cases[] = {
        {"down-right zooms", c - QPoint(100, 60), c + QPoint(100, 60), 4, true, 0},
        {"up-left fits", c + QPoint(100, 60), c - QPoint(100, 60), 3, false, 1},
        {"a short drag is a click", c, c + QPoint(10, 8), 5, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous case may have changed the range or set autoFit, so both scales start
        // afresh. The redraw brings the painter's transforms in line with them before the drag,
        // and clearing the records afterwards leaves only the drag's own requests.
        xs = CScale(10, 20);
        ys = CScale(-1, 1);
        DrawAll(painter);
        m_Owner->ClearRecords();
        Drag(painter, k.from, k.to);
        EXPECT_EQ(m_Owner->LastLevel(), k.level);
        // IsEqual gives 0 for different ranges. The fit leaves the range as it is and only sets
        // autoFit.
        EXPECT_EQ(xs.IsEqual(CScale(10, 20)) == 0, k.zoomed);
        EXPECT_EQ(xs.autoFit, k.autoFit);
        if (k.zoomed) {
            // The new start is the value under the left edge of the drag. In a plot 700 pixels
            // wide, a start 250 pixels from its left edge gives 10 + 250 * 10 / 700, about 13.57.
            EXPECT_NEAR(xs.from, 10 + (k.from.x() - plot.left()) * 10.0 / plot.width(), 0.05);
        }
    }
}

TEST_F(GraphRecordTest, TheRightButtonOpensTheOwnersMenuAndMiddleDragsPan) {
    FakeRecVal provider;
    provider.values = Sine(200, 0.5);
    auto* painter = Make<CGraphRecordVal>(&provider);
    DrawAll(painter);
    const QPoint c = painter->GetArea().GetGraphRect().center();
    QTest::mouseClick(painter, Qt::RightButton, {}, c);
    const std::vector<std::string> notes = m_Owner->Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "menu 0 " + std::to_string(c.x()) + " " + std::to_string(c.y()));

    // The middle button pans both ranges by the pixels dragged.
    m_Owner->ClearRecords();
    // The divisor is the span of xs, 20 - 10 seconds.
    const double pixelsPerSecond = painter->GetArea().GetGraphRect().width() / 10.0;
    Press(painter, c, {}, Qt::MiddleButton);
    Move(painter, c + QPoint(int(std::lround(2 * pixelsPerSecond)), 0), Qt::MiddleButton);
    Release(painter, c + QPoint(int(std::lround(2 * pixelsPerSecond)), 0), 500, {}, Qt::MiddleButton);
    // The curve follows the mouse: dragging 2 seconds to the right lowers both ends by 2. Rounding
    // the drag to whole pixels is why the comparison has a tolerance.
    EXPECT_NEAR(xs.from, 8, 0.05);
    EXPECT_NEAR(xs.to, 18, 0.05);
    EXPECT_EQ(m_Owner->LastLevel(), 4);
    // The release must end the pan, or later moves would go on shifting the ranges.
    EXPECT_FALSE(painter->GetPanState().active);
}
