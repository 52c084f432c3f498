// The order-analysis painter in a test owner of 800 x 500: bars and their min/max boxes at the
// pixels of their values, the zero line, the wheel that keeps a range's start at 0, the
// movables by the owner's kind, and the click that makes the line active.
#include "OrdALineFake.h"
#include "PainterTestSupport.h"

#include "controls/DragDrop.h"
#include "graphs/data/Cursor.h"
#include "graphs/painters/GraphOrdA.h"
#include "model/cells/CellXml.h"

#include <gtest/gtest.h>

using namespace painter_test;
using ord_test::FakeOrdALine;
using ord_test::OrdPoint;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The owner with the multi-record view switch and a movable list of its own.
class OrdOwner : public PainterTestOwner {
public:
    bool IsMultiRecordView() override { return multiRecord; }
    // Replaces the list with the test's own movables and answers 1 only if there are some. The
    // painter puts its cursor in front of these, as the movables test expects.
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override {
        asked = provider;
        list.clear();
        for (IMovable* m : own)
            list.push_back(m);
        return list.empty() ? 0 : 1;
    }
    bool multiRecord = false;
    std::vector<IMovable*> own;
    // Stays null until a painter asks, then holds the last provider it passed.
    IDataProvider* asked = nullptr;
};

// The translucent min/max fill over the background.
const QColor kRangeFill(229, 229, 229);

// Fixture with one order painter wired to members the tests can change. The painter works on these
// objects by address, so a new range or new points take effect at the next draw.
class OrdAPainter : public PainterFixtureT<OrdOwner> {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, because the painter is created for its owner.
        PainterFixtureT<OrdOwner>::SetUp();
        view.Grid = 4;
        painter = MakePainter<CGraphOrdA>([](OrdOwner* o) { return new CGraphOrdA(o, 1); });
        // The owner's kind decides whether the painter hands out movables, so it starts as the
        // order window.
        GetOwner()->kind = IGraphWnd::kGraphWndOrderAnalysis;
        // The ranges are shared in both directions: tests assign them before a draw, and the wheel
        // and drags write the zoomed range back into them.
        painter->SetPainterScales(&x, &y);
        painter->SetGraphView(&view);
        painter->SetCursor(&cursor);
        painter->SetLine(&line);
    }
    // Draws once into the display image and returns Draw's result. The overlays are redrawn only
    // after a successful draw, so a 0 means that nothing further was painted.
    int DrawNow() {
        RECT r;
        painter->GetPlotClientRect(&r);
        const int result = painter->Draw(painter->GetDisplayImage().GetDC(), &r);
        if (result)
            painter->RedrawOverlays();
        return result;
    }

    GraphView view;
    CScale x{0, 6};
    CScale y{0, 10};
    CCursorDynamic cursor;
    // Each point is order, value, low, high. Orders 1 and 4 have a real range; order 2 has a
    // negative low, order 3 a negative high, and order 5 equal bounds, so these three must draw no
    // box.
    FakeOrdALine line{{{1, 6, 2, 8}, {2, 5, -1, 7}, {3, 4, 1, -2}, {4, 7, 3, 9}, {5, 3, 0, 0}}};
    CGraphOrdA* painter = nullptr;
};

TEST_F(OrdAPainter, DrawsEachBarAndItsRangeOnlyWhenBothBoundsAreNotNegative) {
    ASSERT_EQ(DrawNow(), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "order");
    const RECT plot = RECT::FromQRect(painter->GetArea().GetGraphRect());
    for (const OrdPoint& p : line.points) {
        SCOPED_TRACE(p.x);
        const QPoint top = PixelOf(*painter, p.x, p.value);
        // The outline's top edge at the value's pixel, the bar filled with the background.
        EXPECT_GT(CountInRow(image, top.y(), top.x() - 5, top.x() + 5, ToQColor(kSignal)), 5);
        const QPoint inside = PixelOf(*painter, p.x, p.value / 2);
        // Equal bounds count as no range here, since a box of zero height shows no fill: order 5
        // with 0 and 0 fails the last condition.
        const bool range = p.low >= 0 && p.high >= 0 && p.high > p.low;
        // The scan runs four pixels beside the bar's centre over the full plot height, so a fill
        // is found wherever the box lies.
        const int fill = CountInColumn(image, top.x() + 4, plot.top, plot.bottom, kRangeFill, 12);
        EXPECT_EQ(fill > 0, range) << "range " << p.low << " .. " << p.high;
        if (!range) {
            EXPECT_TRUE(IsColorAt(image, inside.x() + 4, inside.y(), Qt::white, 5));
        }
    }
}

TEST_F(OrdAPainter, TheZeroLineNeedsValues) {
    // A range from -5 to 5 puts zero in the middle of the plot, away from its edges, where the
    // line can't be mistaken for an axis.
    y = CScale(-5, 5);
    struct Case {
        const char* what;
        std::vector<OrdPoint> points;
        bool zeroLine;
    };
    const Case cases[] = {
        {"values", line.points, true},
        {"no values", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The painter keeps its pointer to the line, so swapping the points is enough. Without
        // points GetData returns false, yet the draw still has to succeed.
        line.points = c.points;
        ASSERT_EQ(DrawNow(), 1);
        const QImage image = DisplayImage(*painter);
        const RECT plot = RECT::FromQRect(painter->GetArea().GetGraphRect());
        const int zero = PixelOf(*painter, 0, 0).y();
        // Between the bars, the zero row in the axis colour across the plot.
        const int dark = CountInRow(image, zero, plot.left + 2, plot.right - 2, Qt::black, 30);
        // Nine tenths of the width leaves room for bars that interrupt the row.
        if (c.zeroLine)
            EXPECT_GT(dark, (plot.right - plot.left) * 9 / 10);
        else
            EXPECT_LT(dark, 10);
        // The axes are there in both cases: the y axis's tick texts left of the plot.
        EXPECT_FALSE(InkBox(image, QRect(0, plot.top, plot.left - 2, plot.bottom - plot.top)).isEmpty());
    }
}

TEST_F(OrdAPainter, WithoutLineShowsNoDataAndWithoutViewFails) {
    // A missing line is a valid state: the draw succeeds and shows a text. Its ink must be centred
    // within 4 pixels and end just above the middle, at rows 243 to 250 of a height of 500.
    painter->SetLine(nullptr);
    EXPECT_EQ(DrawNow(), 1);
    const QImage image = DisplayImage(*painter);
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), kPainterWidth / 2, 4);
    EXPECT_LE(ink.bottom(), kPainterHeight / 2) << "the text's bottom at the middle";
    EXPECT_GT(ink.bottom(), kPainterHeight / 2 - 8);

    painter->SetLine(&line);
    // A missing view, in contrast, makes the draw fail with 0.
    painter->SetGraphView(nullptr);
    EXPECT_EQ(DrawNow(), 0);
    // The view is set again before the next draw, so the zero span from 3 to 3 is the only reason
    // left for it to fail.
    x = CScale(3, 3);
    painter->SetGraphView(&view);
    EXPECT_EQ(DrawNow(), 0) << "a zero span";
}

TEST_F(OrdAPainter, TheWheelKeepsAStartAtZeroAndElseZoomsAboutTheMouse) {
    struct Case {
        double from, to;
        bool keepsFrom;
    };
    const Case cases[] = {{0, 10, true}, {-5, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        y = CScale(c.from, c.to);
        x = CScale(0, 6);
        ASSERT_EQ(DrawNow(), 1);
        const QRect plot = painter->GetArea().GetGraphRect();
        // The mouse is a quarter down from the top, at about 7.5 in the range 0 to 10 and 2.5 in
        // -5 to 5. Away from the centre, a zoom about the middle would be noticed.
        const QPoint at(plot.center().x(), plot.top() + plot.height() / 4);
        double vx = 0, vy = 0;
        const POINT p{at.x(), at.y()};
        // The value under the mouse is read before the wheel turns, because the wheel changes the
        // ranges it is computed from.
        ASSERT_EQ(painter->PixelToValue(&p, &vx, &vy), 1);
        GetOwner()->ClearRecords();
        Wheel(painter, at, 240);
        EXPECT_EQ(GetOwner()->LastLevel(), 4);
        EXPECT_EQ(x.from, 0) << "the x range starts at 0 too";
        EXPECT_LT(x.to, 6);
        EXPECT_LT(y.to, c.to);
        if (c.keepsFrom) {
            EXPECT_EQ(y.from, c.from);
        } else {
            EXPECT_GT(y.from, c.from);
            // The value under the mouse must keep its relative height: 2.5 in -5 to 5 sits at 0.75
            // of the range, and has to do so in the zoomed range as well.
            EXPECT_NEAR((vy - y.from) / (y.to - y.from), (vy - c.from) / (c.to - c.from), 1e-9);
        }
    }
}

TEST_F(OrdAPainter, MovablesOnlyUnderTheOrderWindow) {
    IMovable own;
    GetOwner()->own = {&own};
    struct Case {
        int kind;
        int result;
        std::vector<IMovable*> list;
    };
    // Under the order window the cursor comes first and the owner's movables follow. Under another
    // kind the result is 0 and the list stays empty, cursor included.
    const Case cases[] = {
        {IGraphWnd::kGraphWndOrderAnalysis, 1, {&cursor, &own}},
        {IGraphWnd::kGraphWndFilteredOrbit, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GetOwner()->kind = c.kind;
        std::vector<IMovable*> list;
        EXPECT_EQ(painter->GetMovables(list), c.result);
        EXPECT_EQ(list, c.list);
    }
    // The painter identifies itself to the owner by its line, seen as a data provider.
    EXPECT_EQ(GetOwner()->asked, static_cast<IDataProvider*>(&line));
}

TEST_F(OrdAPainter, APressInTheMultiRecordViewMakesTheLineActive) {
    GetOwner()->multiRecord = true;
    ASSERT_EQ(DrawNow(), 1);
    const QRect plot = painter->GetArea().GetGraphRect();
    // Clearing after the draw makes sure that the level checked below comes from the press.
    GetOwner()->ClearRecords();
    Press(painter, plot.center());
    // The press alone activates the line, before the button is released, and does so once.
    EXPECT_EQ(line.activations, 1);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, plot.center(), 50);
    ASSERT_EQ(DrawNow(), 1);
    // The active line of the multi-record view is framed.
    const QImage image = DisplayImage(*painter);
    // The frame runs around the painter's whole area and not the plot, so the pixel is taken from
    // the area's top edge.
    const QRect all = painter->GetArea().GetRect();
    EXPECT_TRUE(
        IsColorAt(image, all.center().x(), all.top(), ToQColor(g_GraphStyleSet.clrGraphHighlight), 10));
}

TEST_F(OrdAPainter, DragsZoomOrFitAndAShortOneOnlyRedrawsTheOverlays) {
    struct Case {
        const char* what;
        QPoint from, to;
        int level;
        bool zoomed;
    };
    // Direction decides: down-right zooms into the dragged box, up-left fits the full range. The
    // third drag moves 8 by 6 pixels, a distance of 10, which is under the limit of 15 and leaves
    // the ranges alone.
    const Case cases[] = {
        {"down-right", {200, 100}, {400, 300}, 4, true},
        {"up-left", {400, 300}, {200, 100}, 3, false},
        {"under 15 pixels", {300, 200}, {308, 206}, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ranges are reset for each row; otherwise the zoom of the first row would still be
        // there when the later rows compare the span with 6.
        x = CScale(0, 6);
        y = CScale(0, 10);
        ASSERT_EQ(DrawNow(), 1);
        GetOwner()->ClearRecords();
        Drag(painter, c.from, c.to);
        EXPECT_EQ(GetOwner()->LastLevel(), c.level);
        EXPECT_EQ(x.GetSpan() < 6, c.zoomed);
        EXPECT_EQ(cursor.GetMode(), 0) << "a click never switches the cursor on";
    }
}

} // namespace
