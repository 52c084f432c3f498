// The legends on a plot of known place: the choice of thirds, placement by position code and
// the hiding coefficients, dragging and storing the place, entry clicks posted to a real
// window, the hiding legend's button and box, the sensor diagram's forms and the peak table.
#include "graphs/overlays/MovableLegend.h"
#include "OverlayTestSupport.h"
#include "controls/Scale.h"
#include "model/cells/CellXml.h"
#include "model/gui/AreaGraph.h"

#include <QCoreApplication>
#include <QTest>

using namespace overlay_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Fixture with one laid-out plot and one view. LayoutPlain gets x 20, y 20, 360 x 260, so Plot()
// is {20, 20, 380, 280}; the fixed numbers in the tests (32 = 20 + 12, 377 = 380 - 3) depend on
// that rectangle.
class MovableLegendTest : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        m_Area.LayoutPlain(QRect(20, 20, 360, 260), false);
        // Position code 0 leaves the place to LegendAlign in the global settings, so a test that
        // needs a fixed place has to set its own code before it draws.
        m_View.LegendPos = 0;
    }
    RECT Plot() const { return RECT::FromQRect(m_Area.GetGraphRect()); }
    // The colours are COLORREF values with red in the lowest byte: 0x0000FF is red and 0x00FF00
    // green, which is what the sample probes expect as QColor(255, 0, 0) and QColor(0, 255, 0).
    static LegendData TwoSeries() {
        return LegendData{QStringLiteral("t"),
                          {{QStringLiteral("Channel A"), 0x0000FF}, {QStringLiteral("Channel B"), 0x00FF00}}};
    }
    CAreaGraph m_Area;
    // Legends are given a pointer to this view, read their position code from it and write the new
    // code back on release, so a second legend on the same view sees the place the first one
    // stored.
    GraphView m_View;
};

TEST(ChooseLegendAlignment, TakesTheThirdCoveredMostWithTiesToTheLeft) {
    const RECT plot{0, 0, 300, 300};
    struct Case {
        int from, to, expected;
    };
    // The thirds are 0..100, 100..200 and 200..300. 80..130 covers 20 of the first and 30 of the
    // second, giving 2; 70..130 covers 30 of each, and the tie goes left, giving 1. 0..300 ties
    // all three and gives 1 as well. -20..20 reaches outside the plot and still counts as the
    // first third.
    const Case cases[] = {
        {10, 60, 1}, {80, 130, 2}, {70, 130, 1},  {170, 230, 2}, {250, 290, 3},
        {0, 300, 1}, {90, 210, 2}, {100, 200, 2}, {150, 290, 3}, {-20, 20, 1},
    };
    for (const Case& c : cases) {
        // Zero is not a valid third, so an output that was never written fails the checks.
        int h = 0, v = 0;
        // Each span is tried once per axis, with 10..60 on the other axis. That lies wholly in the
        // first third, so the other result stays 1 and swapped axes would show up.
        ChooseLegendAlignment(plot, RECT{c.from, 10, c.to, 60}, h, v);
        EXPECT_EQ(h, c.expected) << c.from << ".." << c.to;
        EXPECT_EQ(v, 1);
        ChooseLegendAlignment(plot, RECT{10, c.from, 60, c.to}, h, v);
        EXPECT_EQ(v, c.expected) << c.from << ".." << c.to;
    }
}

TEST_F(MovableLegendTest, PlacedByThePositionCodeWithTheSettingAsFallback) {
    const RECT p = Plot();
    struct Case {
        int code, setting;
        bool shown;
        int left, top; // INT_MIN: taken from the right or bottom
    };
    // Code 2: 12 from the left and top; 0 with the setting 2 the same; 6: flush right, 12 above
    // the bottom; 10: centred; 1: hidden.
    const Case cases[] = {{2, 4, true, 32, 32},
                          {0, 2, true, 32, 32},
                          {6, 4, true, INT_MIN, INT_MIN},
                          {10, 4, true, 0, 0},
                          {1, 4, false, 0, 0}};
    for (const Case& c : cases) {
        m_View.LegendPos = c.code;
        g_UserGlobalSettings.LegendAlign = c.setting;
        // Built anew for each case, after code and setting are in place, so no rectangle from the
        // case before can carry over.
        CMovableLegend legend(&m_View);
        legend.SetItems(TwoSeries(), nullptr);
        // The canvas reaches 20 pixels past the plot on the right and bottom, so the outline of a
        // box flush with the plot's right edge, at column 380, can still be probed.
        Canvas canvas(400, 300);
        legend.Draw(canvas.dc.get(), &m_Area, nullptr);
        const QImage& image = canvas.Done();
        const RECT& r = legend.m_Rect;
        if (!c.shown) {
            EXPECT_EQ(r, RECT{}) << c.code;
            EXPECT_FALSE(AnyInk(image, 0, 0, 399, 299)) << c.code;
            continue;
        }
        ASSERT_GT(r.Width(), 0) << c.code;
        if (c.code == 6) {
            EXPECT_EQ(r.right, p.right);
            EXPECT_EQ(r.bottom, p.bottom - 12);
        } else if (c.code == 10) {
            // Plot middle and box size are halved separately in whole pixels, and the expectation
            // must round the same way: with a width of 101 the left edge is 200 - 50 = 150.
            EXPECT_EQ(r.left, (p.left + p.right) / 2 - r.Width() / 2);
            EXPECT_EQ(r.top, (p.top + p.bottom) / 2 - r.Height() / 2);
        } else {
            EXPECT_EQ(r.left, c.left) << c.code;
            EXPECT_EQ(r.top, c.top) << c.code;
        }
        // The box: 5 "H" widths plus the widest text by 5 "H" widths high for two rows.
        RECT h{0, 0, 0, 0};
        ASSERT_EQ(MeasureTextRect(&g_GraphStyleSet.fntAxis, QStringLiteral("H"), &h), 1);
        // The width of "H" in the axis font is the unit of the whole layout, so the expectations
        // follow whichever font is installed instead of fixed pixel numbers.
        const int u = h.right;
        EXPECT_EQ(r.Height(), 5 * u);
        // Outline, colour samples and texts of the rows.
        EXPECT_TRUE(AnyOfColor(image, r.left, r.top + 5, r.left, r.top + 5, Qt::black, 10));
        // The right edge is drawn on column r.right itself, one past the columns that Width()
        // counts.
        EXPECT_TRUE(AnyOfColor(image, r.right, r.top + 5, r.right, r.top + 5, Qt::black, 10));
        for (int i = 0; i < 2; ++i) {
            // Rows are two units apart and the first starts at one unit less 3. With a unit of 9
            // the rows start 6 and 24 pixels below the box's top, and the box is 45 high.
            const int y = r.top + u - 3 + 2 * u * i;
            const QColor sample = i == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0);
            // The sample is compared exactly, two units in and at half the text height; the row's
            // text is searched from four units on, so the sample cannot pass for text.
            EXPECT_EQ(image.pixelColor(r.left + 2 * u, y + h.bottom / 2), sample) << i;
            EXPECT_TRUE(AnyOfColor(image, r.left + 4 * u, y, r.right - 4, y + h.bottom, Qt::black, 90)) << i;
        }
    }
}

TEST_F(MovableLegendTest, ABoxTooLargeForThePlotIsNotDrawnAndMeasuredAgain) {
    m_View.LegendPos = 2;
    CMovableLegend legend(&m_View);
    legend.SetItems(LegendData{QString(), {{QStringLiteral("A rather long series name for this plot"), 0}}},
                    nullptr);
    CAreaGraph narrow;
    narrow.LayoutPlain(QRect(0, 0, 200, 200), false);
    Canvas small(200, 200);
    // The box would be more than 180 pixels wide, as the wide plot shows below, and does not fit
    // here. The rectangle has to stay empty, since a leftover one would be taken as a place
    // already found.
    legend.Draw(small.dc.get(), &narrow, nullptr);
    EXPECT_EQ(legend.m_Rect, RECT{});
    EXPECT_FALSE(AnyInk(small.Done(), 0, 0, 199, 199));
    // On a wide plot the same legend is measured again and placed.
    CAreaGraph wide;
    wide.LayoutPlain(QRect(0, 0, 600, 200), false);
    Canvas wideCanvas(600, 200);
    legend.Draw(wideCanvas.dc.get(), &wide, nullptr);
    EXPECT_EQ(legend.m_Rect.left, 12);
    EXPECT_GT(legend.m_Rect.Width(), 180);
    // Without this the rectangle measured for the long name would still be there when the shorter
    // entry arrives.
    legend.ResetPlacement();
    EXPECT_EQ(legend.m_Rect, RECT{});
    // The entry changes before the next drawing: it is measured anew and fits.
    legend.SetItems(LegendData{QString(), {{QStringLiteral("Short"), 0}}}, nullptr);
    Canvas again(200, 200);
    legend.Draw(again.dc.get(), &narrow, nullptr);
    EXPECT_EQ(legend.m_Rect.left, 12);
    EXPECT_LT(legend.m_Rect.Width(), 100);
    EXPECT_TRUE(AnyInk(again.Done(), 12, 12, 60, 30));
}

TEST_F(MovableLegendTest, DraggedToTheBottomRightStoresSixWhichANewLegendTakesUp) {
    m_View.LegendPos = 2;
    const RECT p = Plot();
    CMovableLegend legend(&m_View);
    legend.SetItems(TwoSeries(), nullptr);
    Canvas canvas(400, 300);
    legend.Draw(canvas.dc.get(), &m_Area, nullptr);
    // The box starts at (32, 32), so the grab point is (37, 37), on the frame and clear of the
    // rows.
    const POINT grab{legend.m_Rect.left + 5, legend.m_Rect.top + 5};
    int hit = 0;
    // The transforms may be null because a legend lives in plot pixels and not in axis values. The
    // return value says that the hover changed; the hit itself comes back through the last
    // argument and has to be handed to SetHitState.
    EXPECT_EQ(legend.UpdateHit(nullptr, nullptr, &p, grab, &hit), 1);
    EXPECT_EQ(legend.m_Mode, CMovableLegend::kModeMove);
    legend.SetHitState(hit);
    EXPECT_EQ(legend.GetMouseCursorKind(nullptr, nullptr, &p, grab), kCursorOpenHand);
    // Without an owner a press does nothing, yet the legend drags and stores.
    legend.Press(nullptr, nullptr, &p, grab);
    EXPECT_EQ(legend.IsPressed(), 0);
    // The first move takes the grab offset, the next ones move the box by it.
    EXPECT_EQ(legend.DragTo(nullptr, nullptr, &p, grab), 1);
    EXPECT_EQ(legend.m_Rect.left, 32);
    EXPECT_EQ(legend.DragTo(nullptr, nullptr, &p, POINT{grab.x + 10, grab.y + 20}), 1);
    EXPECT_EQ(legend.m_Rect.left, 42);
    EXPECT_EQ(legend.m_Rect.top, 52);
    // A pointer far outside is clamped so that the box stays 3 pixels inside the plot: its right
    // edge is 380 - 3 = 377 and its bottom 280 - 3 = 277. The alignment is chosen again from the
    // new place, third 3 on both axes.
    legend.DragTo(nullptr, nullptr, &p, POINT{900, 900});
    EXPECT_EQ(legend.m_Rect.right, p.right - 3);
    EXPECT_EQ(legend.m_Rect.bottom, p.bottom - 3);
    EXPECT_EQ(legend.m_AlignH, 3);
    EXPECT_EQ(legend.m_AlignV, 3);
    EXPECT_EQ(legend.m_OffsetH, 3);
    // Release turns the two thirds into one position code, 3 and 3 giving 6, and clears the grab
    // with INT_MAX so that the next drag takes a fresh offset.
    legend.Release(nullptr);
    EXPECT_EQ(m_View.LegendPos, 6);
    EXPECT_EQ(legend.m_GrabX, INT_MAX);

    CMovableLegend reopened(&m_View);
    reopened.SetItems(TwoSeries(), nullptr);
    reopened.Draw(canvas.dc.get(), &m_Area, nullptr);
    // Only the code is stored, not the 3 pixel offsets, so the new legend takes the standard place
    // of code 6: flush right and 12 above the bottom.
    EXPECT_EQ(p.right - reopened.m_Rect.right, 0);
    EXPECT_EQ(p.bottom - reopened.m_Rect.bottom, 12);
    // The placed box follows a plot that grows.
    CAreaGraph wider;
    // The plot grows by 10 both ways, to a right edge of 390 and a bottom of 290. The box keeps
    // its distance to those edges and ends at 390 and 290 - 12 = 278.
    wider.LayoutPlain(QRect(20, 20, 370, 270), false);
    reopened.Draw(canvas.dc.get(), &wider, nullptr);
    EXPECT_EQ(reopened.m_Rect.right, 390);
    EXPECT_EQ(reopened.m_Rect.bottom, 278);
    SaveArtefact(canvas.Done(), "graphs-legends-drag.png");
}

// A window that only records what it is sent, so the tests can check how many clicks arrived and
// with which arguments.
class EntryWnd : public platform::ui::Wnd<QWidget> {
    DECLARE_MESSAGE_MAP()
public:
    intptr_t OnEntry(uintptr_t wp, intptr_t lp) {
        received.emplace_back(wp, lp);
        return 0;
    }
    // One pair per message in order of arrival: first the entry's index, then the second argument,
    // which the legend sends as 0.
    std::vector<std::pair<uintptr_t, intptr_t>> received;
};

BEGIN_MESSAGE_MAP(EntryWnd, platform::ui::Wnd<QWidget>)
ON_MESSAGE(WM_LEGEND_ENTRY_CLICKED, OnEntry)
END_MESSAGE_MAP()

TEST_F(MovableLegendTest, AClickOnAnEntryPostsItsIndexToTheOwnerAndStartsNoDrag) {
    EXPECT_EQ(WM_LEGEND_ENTRY_CLICKED, 1228u);
    EntryWnd window;
    // The click travels as a posted message, so the receiver must be a created window and not just
    // a constructed object.
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 100, 50}, 0, 0));
    m_View.LegendPos = 2;
    const RECT p = Plot();
    CMovableLegend legend(&m_View);
    // Passing a window as the owner is what makes the entries clickable; the tests that pass null
    // can only move the box.
    legend.SetItems(TwoSeries(), &window);
    EXPECT_EQ(legend.m_Clickable, 1);
    EXPECT_EQ(legend.GetEntryCount(), 2);
    Canvas canvas(400, 300);
    legend.Draw(canvas.dc.get(), &m_Area, nullptr);
    RECT h{0, 0, 0, 0};
    MeasureTextRect(&g_GraphStyleSet.fntAxis, QStringLiteral("H"), &h);
    const int u = h.right;
    // Five units in and 2 pixels below the top of row 1, which puts the point on the second
    // entry's text.
    const POINT second{legend.m_Rect.left + 5 * u, legend.m_Rect.top + u - 3 + 2 * u + 2};
    int hit = 0;
    EXPECT_EQ(legend.UpdateHit(nullptr, nullptr, &p, second, &hit), 1);
    EXPECT_EQ(legend.m_Mode, CMovableLegend::kModeEntry);
    EXPECT_EQ(legend.m_HoveredEntry, 1);
    EXPECT_EQ(legend.GetMouseCursorKind(nullptr, nullptr, &p, second), kCursorPointingHand);
    legend.SetHitState(hit);
    // Same place again: nothing changed.
    EXPECT_EQ(legend.UpdateHit(nullptr, nullptr, &p, second, &hit), 0);
    // Drawn now because the press below clears the hover. The row's frame stays on this canvas and
    // is probed at the end.
    legend.Draw(canvas.dc.get(), &m_Area, nullptr);
    // A press on an entry posts the message and drops the hit state without entering the pressed
    // state, so no drag can follow from it.
    legend.Press(nullptr, nullptr, &p, second);
    EXPECT_EQ(legend.GetHitState(), 0);
    EXPECT_EQ(legend.IsPressed(), 0);
    // The message is only queued by the press; without this pass through the event loop nothing
    // would have arrived yet.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0], (std::pair<uintptr_t, intptr_t>(1, 0)));

    // On the box between the rows it moves.
    const POINT corner{legend.m_Rect.left + 1, legend.m_Rect.top + 1};
    EXPECT_EQ(legend.UpdateHit(nullptr, nullptr, &p, corner, &hit), 1);
    EXPECT_EQ(legend.m_Mode, CMovableLegend::kModeMove);
    EXPECT_EQ(legend.m_HoveredEntry, -1);
    // Unlike the legend without an owner, this one does enter the pressed state, while the drag
    // state is still 0 right after the press.
    legend.Press(nullptr, nullptr, &p, corner);
    EXPECT_EQ(legend.IsPressed(), 1);
    EXPECT_EQ(legend.GetDragState(), 0);
    const QImage& image = canvas.Done();
    // The hovered row is framed from 4 pixels inside the box.
    const int y = legend.m_Rect.top + u - 3 + 2 * u;
    EXPECT_TRUE(
        AnyOfColor(image, legend.m_Rect.left + 4, y + 2, legend.m_Rect.left + 4, y + 2, Qt::black, 10));

    // A window gone by the time of the click: nothing lands.
    window.DestroyWindow();
    legend.UpdateHit(nullptr, nullptr, &p, second, &hit);
    legend.Press(nullptr, nullptr, &p, second);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.received.size(), 1u);
}

TEST_F(MovableLegendTest, HidingLegendUnfoldsOnlyWhileHoveredWithAPaletteAndASpan) {
    const RECT p{20, 20, 380, 280};
    const std::vector<COLORREF> palette{0x0000FF, 0xFF0000};
    const CScale day(0, 86400000.0);
    // A span of 0.5 is treated as too small to unfold. The test does not pin the exact limit.
    const CScale flat(5, 5.5);
    struct Case {
        bool hovered;
        const std::vector<COLORREF> palette;
        const CScale* range;
        bool unfolded;
    };
    const Case cases[] = {{false, palette, &day, false},
                          {true, palette, &day, true},
                          {true, {}, &day, false},
                          {true, palette, &flat, false}};
    const QColor button(0x6B, 0x87, 0xD7);
    for (const Case& c : cases) {
        CHidingLegend legend;
        // The hit area is the button rectangle, which is set by Draw, so nothing is hit before the
        // first drawing even where the button will be.
        EXPECT_EQ(legend.HitTest(nullptr, nullptr, &p, POINT{370, 25}), 0);
        legend.SetHitState(c.hovered);
        Canvas canvas(400, 300);
        legend.Draw(canvas.dc.get(), &p, c.range, c.palette);
        const QImage& image = canvas.Done();
        const RECT& b = legend.m_Button;
        ASSERT_EQ(b.right, p.right - 1);
        ASSERT_EQ(b.top, p.top + 2);
        // Distance from the plot's right edge to the button's left one; the box is looked for from
        // this far below the plot's top.
        const int a = p.right - b.left;
        EXPECT_GT(a, 10);
        EXPECT_TRUE(AnyOfColor(image, b.left + 2, (b.top + b.bottom) / 2, b.left + 4, (b.top + b.bottom) / 2,
                               button, 20));
        EXPECT_EQ(legend.HitTest(nullptr, nullptr, &p, POINT{b.left + 2, b.top + 2}), 1);
        // The right edge is exclusive, as in the usual RECT test: b.right itself is already
        // outside.
        EXPECT_EQ(legend.HitTest(nullptr, nullptr, &p, POINT{b.right, b.top + 2}), 0);
        EXPECT_EQ(legend.GetMouseCursorKind(nullptr, nullptr, &p, {}), kCursorArrow);
        EXPECT_EQ(legend.GetType(), kMovableHidingLegend);
        // The box hangs left of the button below its top, its colour bar red to blue.
        EXPECT_EQ(AnyInk(image, p.left, p.top + a, b.left - 1, p.top + a + 40), c.unfolded);
        if (c.unfolded) {
            EXPECT_TRUE(
                AnyOfColor(image, p.left, p.top + a, b.left - 1, p.top + a + 60, QColor(255, 0, 0), 30));
            EXPECT_TRUE(
                AnyOfColor(image, p.left, p.top + a, b.left - 1, p.top + a + 60, QColor(0, 0, 255), 30));
            SaveArtefact(image, "graphs-legends-hiding.png");
        }
    }
    // A plot smaller than three buttons draws nothing and keeps the last button.
    CHidingLegend legend;
    Canvas canvas(400, 300);
    legend.Draw(canvas.dc.get(), &p, &day, palette);
    // A copy and not a reference, or the comparison after the second drawing would compare the
    // button with itself.
    const RECT kept = legend.m_Button;
    // This plot covers pixels 0 to 19, while the plot drawn before starts at 20, so ink found
    // there could only come from the second drawing.
    const RECT tiny{0, 0, 20, 20};
    legend.Draw(canvas.dc.get(), &tiny, &day, palette);
    EXPECT_EQ(legend.m_Button, kept);
    EXPECT_FALSE(AnyInk(canvas.Done(), 0, 0, 19, 19));
}

TEST_F(MovableLegendTest, SensorDiagramFullCompactOrSkipped) {
    // A 600 x 400 plot at the image's origin; the diagram's top-right at the plot's.
    CAreaGraph big;
    big.LayoutPlain(QRect(0, 0, 600, 400), false);
    struct Case {
        double angleA, angleB;
        int rotation;
        bool zeroMark;
    };
    // The zero mark is expected only when neither sensor stands at 0 degrees; the second row has
    // sensor A there and the third sensor B. Rotation 0 draws no arc on either side.
    const Case cases[] = {{30, 300, 2, true}, {0, 300, 3, false}, {30, 0, 0, false}};
    const QColor sensorX(71, 150, 255);
    for (const Case& c : cases) {
        CMovableSensorLegend legend(c.angleA, c.angleB, 1, 1, 200, c.rotation);
        EXPECT_EQ(legend.m_HalfSize, 100);
        Canvas canvas(600, 400);
        legend.Draw(canvas.dc.get(), &big, nullptr);
        const QImage& image = canvas.Done();
        // The half size is 100, so the centre of a diagram in the top-right corner of a 600 wide
        // plot is at (600 - 100, 100).
        const int cx = 500, cy = 100, top = 0;
        // Sensor A on the circle of radius 50 at its angle clockwise from the top.
        const double rad = (90 - c.angleA) * M_PI / 180;
        const int ax = cx + int(std::lround(50 * std::cos(rad))),
                  ay = cy - int(std::lround(50 * std::sin(rad)));
        EXPECT_TRUE(AnyOfColor(image, ax - 3, ay - 3, ax + 3, ay + 3, sensorX, 40)) << c.angleA;
        EXPECT_EQ(AnyInk(image, cx - 3, top, cx + 12, top + 12), c.zeroMark) << c.angleA << " " << c.angleB;
        // The rotation arc 60 pixels out: clockwise at the lower right, counter-clockwise at the lower left.
        EXPECT_EQ(AnyInk(image, cx + 40, cy + 40, cx + 44, cy + 44), c.rotation == 2) << c.rotation;
        EXPECT_EQ(AnyInk(image, cx - 44, cy + 40, cx - 40, cy + 44), c.rotation == 3) << c.rotation;
        if (c.rotation == 2)
            SaveArtefact(image, "graphs-legends-sensors.png");
    }
    // Compact on a smaller plot: a half-size box with "0°" always; skipped when neither fits.
    CAreaGraph small;
    small.LayoutPlain(QRect(0, 0, 200, 150), false);
    CMovableSensorLegend legend(0, 90, 1, 1, 100, 0);
    Canvas compact(200, 150);
    legend.Draw(compact.dc.get(), &small, nullptr);
    const QImage& image = compact.Done();
    // The compact box is 50 pixels wide and high in the plot's top-right corner, columns 150 to
    // 199. Its centre column is 175, and the mark is found just right of it although sensor A
    // stands at 0 here.
    EXPECT_TRUE(AnyInk(image, 150, 0, 199, 49));
    EXPECT_FALSE(AnyInk(image, 0, 51, 199, 149));
    EXPECT_TRUE(AnyInk(image, 176, 0, 186, 10));
    CAreaGraph tiny;
    tiny.LayoutPlain(QRect(0, 0, 80, 40), false);
    Canvas none(80, 40);
    // With a height of 40 the plot cannot hold even the 50 pixel compact box.
    legend.Draw(none.dc.get(), &tiny, nullptr);
    EXPECT_FALSE(AnyInk(none.Done(), 0, 0, 79, 39));
}

TEST_F(MovableLegendTest, PeakTableAtTheLegendPlaceUnlessItTakesTwoThirds) {
    const RECT p{20, 20, 380, 280};
    // Code 4 is the top right: flush with the right edge and 12 below the top.
    m_View.LegendPos = 4;
    const std::vector<std::pair<double, double>> peaks{{12.5, 0.031}, {25, 0.0125}, {50.25, 1.5}};
    Canvas canvas(400, 300);
    DrawPeakTable(canvas.dc.get(), &p, &peaks, QStringLiteral("Hz"), QStringLiteral("mm/s"), &m_View);
    // A null list must be accepted and leave the table already on this canvas as it is.
    DrawPeakTable(canvas.dc.get(), &p, nullptr, QStringLiteral("Hz"), QStringLiteral("mm/s"), &m_View);
    // A series legend at the bottom left beside it, for the picture.
    GraphView bottomLeft;
    bottomLeft.LegendPos = 8;
    CMovableLegend legend(&bottomLeft);
    legend.SetItems(TwoSeries(), nullptr);
    legend.SetHitState(1);
    legend.Draw(canvas.dc.get(), &m_Area, nullptr);
    EXPECT_EQ(legend.m_Rect.left, p.left + 12);
    EXPECT_EQ(legend.m_Rect.bottom, p.bottom - 12);
    const QImage& image = canvas.Done();
    // Flush right, 12 below the top, outlined through its right edge.
    EXPECT_TRUE(AnyOfColor(image, p.right, 40, p.right, 40, Qt::black, 10));
    EXPECT_TRUE(AnyOfColor(image, p.right - 20, p.top + 12, p.right - 20, p.top + 12, Qt::black, 10));
    EXPECT_FALSE(AnyInk(image, p.right - 20, p.top, p.right - 20, p.top + 11));
    // The table is on the right and the legend at the bottom, so the top-left 150 pixels must stay
    // empty; a table that ignored the code would show up here.
    EXPECT_FALSE(AnyInk(image, p.left, p.top, p.left + 150, p.top + 150));
    // A window of 7 x 7 pixels centred on the legend's bottom-left corner at (32, 268).
    EXPECT_TRUE(AnyInk(image, p.left + 9, p.bottom - 15, p.left + 15, p.bottom - 9));
    SaveArtefact(image, "graphs-legends.png");

    std::vector<std::pair<double, double>> many;
    // Fourteen rows instead of three make the table too tall: two thirds of the plot's height of
    // 260 are about 173 pixels. It is then left out entirely and not cut off.
    for (int i = 0; i < 14; ++i)
        many.emplace_back(i, i);
    Canvas tall(400, 300);
    DrawPeakTable(tall.dc.get(), &p, &many, QStringLiteral("Hz"), QStringLiteral("mm/s"), &m_View);
    EXPECT_FALSE(AnyInk(tall.Done(), 0, 0, 399, 299));
    // Code 1 hides the peak table just as it hides the legend. The three peaks are the ones drawn
    // before, so only the code can be the reason for the empty picture.
    m_View.LegendPos = 1;
    Canvas hidden(400, 300);
    DrawPeakTable(hidden.dc.get(), &p, &peaks, QStringLiteral("Hz"), QStringLiteral("mm/s"), &m_View);
    EXPECT_FALSE(AnyInk(hidden.Done(), 0, 0, 399, 299));
}

} // namespace
