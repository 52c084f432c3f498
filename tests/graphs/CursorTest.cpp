// The graph cursors on a stand-in line provider (x range 0 to 1000 Hz, step 1 Hz, two pixels
// a hertz... half a pixel a hertz over a 500-pixel plot): hit tests, presses, drags, owner
// notification and their pictures, probed at computed columns.
#include "GraphWndTestSupport.h"
#include "OverlayTestSupport.h"

#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "graphs/base/CursorOwner.h"
#include "graphs/data/BandLabelSource.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"

#include <cfloat>
#include <cmath>
#include <set>

using namespace overlay_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0x0000FF is pure red and the
// pixel checks look for Qt::red.
constexpr COLORREF kRed = 0x0000FF;
// 500 pixels wide and 180 high. The edges equal the pixel ends of tx and ty below, so 0 Hz falls
// on the left edge and 1000 Hz on the right one.
constexpr RECT kPlot{10, 10, 510, 190};
constexpr int kProbeRow = 100; // below the labels, above the level line

class CursorCountingOwner : public ICursorOwner {
public:
    // Counts calls without looking at the cursor, so a change that notifies twice shows up just as
    // one that does not notify.
    void RefreshCursorBar() override { ++refreshes; }
    int refreshes = 0;
};

// A spectrum over 0 to 1000 Hz with lines every hertz; every value is 1.
class LineStandIn : public IProviderSpecLine {
public:
    // The same 0 to 1000 as the domain of tx; if the two differed, the range the cursor asks for
    // and the pixels it is given would disagree.
    bool GetXRange(CScale& scale) override {
        scale.SetRange(0, 1000);
        return true;
    }
    bool GetXSpacing(double& spacing) override {
        spacing = 1;
        return true;
    }
    // Rounds to a whole hertz without using the scale. Tests of a snapped move therefore expect
    // std::round of the mouse position, while tests of an unsnapped drag compare the plain
    // quotient.
    bool SnapX(const CScale&, double& x) override {
        x = std::round(x);
        return true;
    }
    double GetValueAt(double) override { return 1; }
    double GetMarkerValue(ICCursor*) override { return 1; }
    // Two levels apart from the value 1 that the other getters return, so a picture drawn from the
    // levels cannot be mistaken for one drawn from the value.
    bool GetRangeMinMax(ICCursor*, std::vector<float>& levels) override {
        levels = {2, 8};
        return true;
    }
};

// Labels 200 Hz apart, so 200 Hz lies exactly between the first two and can test a tie. Being a
// spectrum line as well, it goes wherever LineStandIn goes.
class BandStandIn : public LineStandIn, public IBandLabelSource {
public:
    std::vector<std::pair<double, QString>> GetBandLabels() override {
        return {{100, QStringLiteral("low")}, {300, QStringLiteral("mid")}, {500, QStringLiteral("high")}};
    }
    // Looks the text up by exact match and leaves both outputs untouched when it is unknown. The
    // value 4 differs from the line's own 1, so the level drawn tells which of the two was used.
    bool GetBandLabel(const QString& text, double& position, double& value) override {
        for (const auto& label : GetBandLabels())
            if (label.second == text) {
                position = label.first;
                value = 4;
                return true;
            }
        return false;
    }
};

class CursorTest : public OverlayFixture {
protected:
    // The styles and settings are globals shared by the tests, so they are set anew here, after
    // the base set-up, and a test may change them without restoring them.
    void SetUp() override {
        OverlayFixture::SetUp();
        g_GraphStyleSet.SetCursor(kRed);
        g_GraphStyleSet.psCursorSecond = 0; // solid, so a probe row meets every line
        g_GraphStyleSet.SetCursorSecond(kCursorGreen);
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // Eight lines at most per pattern, counted differently: the harmonics include the
        // fundamental (indices 0 to 7), the sidebands stand eight to a side (-8 to 8), and the
        // periodic lines include the position line (0 to 7).
        s.HarmonicCount = 8;
        s.SidebandCount = 8;
        s.PeriodicCount = 8;
        // The pixel checks rely on lines drawn in their own colours;
        // XorDrawnTwiceLeavesTheBackground switches to 7 for itself.
        s.DrawMod = 11;
        s.HarmAltStyle = 0;
        cursor.SetOwner(&owner);
    }

    // 10 + hz / 2, rounded. Odd hertz fall on half a pixel and round up: 231 Hz gives 125.5 and so
    // column 126.
    static int X(double hz) { return int(std::lround(tx.Transform(hz))); }
    static POINT At(double hz) { return {X(hz), 100}; }
    // The way back from a pixel, which need not return the hertz that led to it: 231 Hz is column
    // 126, and column 126 is 232 Hz. Expected drag results are therefore written as M(X(hz)) and
    // not as hz.
    static double M(int px) { return tx.InverseTransform(px); }

    int Hit(POINT p) { return cursor.HitTest(&tx, &ty, &kPlot, p); }
    // The hit state and the press come before BeginDrag, which grabs nothing on a cursor that was
    // given neither, as the idle cursor in PressAndDragOfThePatterns shows. A new Press may follow
    // without EndDrag; it chooses the grabbed line again.
    void Press(POINT p) {
        cursor.SetHitState(1);
        cursor.SetPressed();
        cursor.BeginDrag(&line, &tx, &ty, &kPlot, p);
    }
    // Key 0 drags the grabbed line; key 1 places the fundamental of a harmonic cursor under the
    // mouse instead.
    void Track(POINT p, int key = 0) { cursor.TrackMouse(&line, &tx, &ty, &kPlot, p, key); }

    // The columns of the probe row that carry ink.
    static std::set<int> InkedColumns(const QImage& image) {
        // Collects the whole row, so that a comparison with ColumnsOf fails on a surplus line as
        // well as on a missing one.
        std::set<int> columns;
        for (int x = 0; x < image.width(); ++x)
            if (!IsWhite(image, x, kProbeRow))
                columns.insert(x);
        return columns;
    }
    // A fresh canvas for every call, ten pixels larger than kPlot on each side, so no ink carries
    // over from an earlier drawing. The check is an EXPECT because a fatal ASSERT cannot be used
    // in a function that returns a value.
    QImage DrawnImage() {
        Canvas canvas(520, 200);
        EXPECT_TRUE(cursor.Draw(canvas.dc.get(), &line, &tx, &ty, &kPlot, false));
        return canvas.Done();
    }

    // Half a pixel per hertz: two neighbouring spectrum lines can share a column, and lines to be
    // told apart by column must be at least 2 Hz apart.
    static inline const CLinearTransform tx{0, 1000, 10, 510};
    // The pixel range runs downwards, so larger values lie higher: a value v is on row 190 - 18 *
    // v, for example 8 on row 46.
    static inline const CLinearTransform ty{0, 10, 190, 10};
    LineStandIn line;
    // Declared before the cursor that points to it, so it is destroyed after the cursor.
    CursorCountingOwner owner;
    CCursorDynamic cursor;
};

// Works the columns out as 10 + v / 2 without going through tx, so the expected set does not
// depend on the transform: 300 Hz gives 160.
std::set<int> ColumnsOf(std::initializer_list<double> hz) {
    std::set<int> columns;
    for (double v : hz)
        columns.insert(int(std::lround(10 + v / 2)));
    return columns;
}

// DBL_MAX stands for an end not yet set. The first position replaces it, a later position beyond
// the end pushes it along, and one before the end leaves it.
TEST(CursorStaticTest, RangeEndFollowsOnlyForwardPositions) {
    CCursorStatic c;
    EXPECT_EQ(c.GetRangeEnd(), DBL_MAX);
    // One cursor goes through the rows in order, so each row builds on the last: 5 sets the end to
    // 5, 3 leaves it at 5, 7 moves it to 7.
    for (auto [x, end] : {std::pair{5.0, 5.0}, {3.0, 5.0}, {7.0, 7.0}}) {
        c.SetPosition(x, false);
        EXPECT_EQ(c.GetRangeEnd(), end) << x;
    }
    EXPECT_EQ(c.GetType(), kMovableCursor);
    // The kind does not depend on the transforms or the rectangle, which are null here.
    EXPECT_EQ(c.GetMouseCursorKind(nullptr, nullptr, nullptr, {}), kCursorMoveHorizontal);
}

// Fundamental 100 Hz and a count of 8 give lines up to 800 Hz. 900 Hz still lies on the axis, so
// its missing line, label and hit show the count at work and not the plot's edge.
TEST_F(CursorTest, HarmonicLinesLabelsAndHits) {
    cursor.SetMode(kCursorHarmonic);
    cursor.SetPosition(100, false);
    const QImage image = DrawnImage();
    EXPECT_EQ(InkedColumns(image), ColumnsOf({100, 200, 300, 400, 500, 600, 700, 800}));
    // Each line carries its label ("1x" to "8x") to its right at the top.
    for (double hz : {100, 200, 300, 400, 500, 600, 700, 800})
        EXPECT_TRUE(AnyOfColor(image, X(hz) + 2, kPlot.top, X(hz) + 16, kPlot.top + 16, Qt::black)) << hz;
    EXPECT_FALSE(AnyOfColor(image, X(900) + 2, kPlot.top, X(900) + 16, kPlot.top + 16, Qt::black));
    // The fundamental in the first pen, the harmonics in the second.
    EXPECT_TRUE(AnyOfColor(image, X(100), kProbeRow, X(100), kProbeRow, Qt::red, 30));
    EXPECT_TRUE(AnyOfColor(image, X(300), kProbeRow, X(300), kProbeRow, QColor(0, 192, 0), 30));
    EXPECT_EQ(Hit(At(300)), 1);
    EXPECT_EQ(Hit(At(900)), 0);

    // A count of 0 lets the drawing run on to the end of the axis, ten lines with the last on the
    // right edge. The hit test answers differently: it gives 0 even on the fundamental.
    g_UserGlobalSettings.HarmonicCount = 0;
    EXPECT_EQ(InkedColumns(DrawnImage()), ColumnsOf({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(Hit(At(300)), 0);
    EXPECT_EQ(Hit(At(100)), 0);
    // A third of the plot's width bounds the count: at 4 Hz the 166th line is the last.
    cursor.SetPosition(4, false);
    const QImage narrow = DrawnImage();
    EXPECT_FALSE(IsWhite(narrow, X(4 * 166), kProbeRow));
    EXPECT_TRUE(IsWhite(narrow, X(4 * 167), kProbeRow));
    EXPECT_TRUE(IsWhite(narrow, X(4 * 200), kProbeRow));
}

// On a wide span the harmonics stand closer than their labels are wide: a label that would run
// into one drawn is left out, so that those drawn stay legible with room between them.
TEST_F(CursorTest, HarmonicLabelsThatWouldOverlapAreLeftOut) {
    cursor.SetMode(kCursorHarmonic);
    cursor.SetPosition(10, false); // a line every 5 pixels
    const QImage image = DrawnImage();
    SaveArtefact(image, "cursor-harmonics-close-labels.png");
    // Measured in the label font itself, so the bounds below fit whatever font the machine
    // provides.
    const QFontMetrics metrics(g_GraphStyleSet.fntLabel.GetQFont());
    // The text starts two pixels right of its line, which is at column 15 here.
    const int firstEnd = X(10) + 2 + metrics.horizontalAdvance(QStringLiteral("1x"));
    // One blank's width is the least room required after a label. Cursor lines cross this gap
    // every five pixels, so it is searched for black text and not for ink as such.
    const int nextStart = firstEnd + metrics.horizontalAdvance(QLatin1Char(' '));
    EXPECT_TRUE(AnyOfColor(image, X(10) + 2, kPlot.top, firstEnd, kPlot.top + 16, Qt::black));
    // Between the first label and the room after it no other label's text.
    EXPECT_FALSE(AnyOfColor(image, firstEnd + 1, kPlot.top, nextStart - 1, kPlot.top + 16, Qt::black, 30));
    // Every line is still drawn.
    EXPECT_EQ(InkedColumns(image), ColumnsOf({10, 20, 30, 40, 50, 60, 70, 80}));
}

// A zoom spectrum whose lines run from 40 to 200 Hz, every hertz.
class ZoomStandIn : public LineStandIn {
public:
    // Narrows the range alone; spacing, snapping and values stay those of LineStandIn.
    bool GetXRange(CScale& scale) override {
        scale.SetRange(40, 200);
        return true;
    }
};

// On an axis that does not start at 0 Hz the harmonics stay at n times the fundamental in the
// drawing, the press and the drag: the third line dragged to 180 Hz makes the fundamental 60 Hz.
TEST_F(CursorTest, HarmonicsOfAZoomedSpectrumAreMultiplesOfTheFundamental) {
    // 500 pixels for 160 Hz, or 3.125 a hertz: 50 Hz is column 41 and 150 Hz column 354.
    static const CLinearTransform zx{40, 200, 10, 510};
    ZoomStandIn zoom;
    const auto column = [](double hz) { return int(std::lround(zx.Transform(hz))); };
    cursor.SetMode(kCursorHarmonic);
    cursor.SetPosition(50, false);
    Canvas canvas(520, 200);
    // Drawn by hand because DrawnImage is tied to line and tx.
    ASSERT_TRUE(cursor.Draw(canvas.dc.get(), &zoom, &zx, &ty, &kPlot, false));
    const QImage image = canvas.Done();
    SaveArtefact(image, "cursor-harmonics-zoomed.png");
    // The axis ends the pattern after four lines, before the count of 8 does; the last one falls
    // on the right edge.
    EXPECT_EQ(InkedColumns(image), (std::set<int>{column(50), column(100), column(150), column(200)}));
    // Where lines would appear if the axis start took part in the multiples: the fundamental is 10
    // Hz above 40, so steps of that distance reach 60 and 70, and 40 + 50 is 90.
    for (double hz : {60, 70, 90})
        EXPECT_TRUE(IsWhite(image, column(hz), kProbeRow)) << hz;

    const POINT third{column(150), 100};
    EXPECT_EQ(cursor.HitTest(&zx, &ty, &kPlot, third), 1);
    cursor.SetHitState(1);
    cursor.SetPressed();
    cursor.BeginDrag(&zoom, &zx, &ty, &kPlot, third);
    // The index counts from 0, so the third line is 2 and the drag divides the mouse position by
    // 3.
    EXPECT_EQ(cursor.GetGrabbed(), 2);
    cursor.TrackMouse(&zoom, &zx, &ty, &kPlot, {column(180), 100}, 0);
    // The pixel decides: 180 Hz is column 448, which reads back as 180.16 Hz, so the fundamental
    // becomes 60.05 Hz and is not snapped to a whole hertz. The next check allows for that with
    // its 0.2.
    EXPECT_NEAR(cursor.GetPosition(), zx.InverseTransform(column(180)) / 3, 1e-9);
    EXPECT_NEAR(cursor.GetPosition(), 60, 0.2);
    cursor.EndDrag();
}

TEST_F(CursorTest, MarkerStyleMarksTheValuesInsteadOfLines) {
    g_UserGlobalSettings.HarmAltStyle = 1;
    cursor.SetMode(kCursorHarmonic);
    cursor.SetPosition(100, false);
    const QImage image = DrawnImage();
    SaveArtefact(image, "cursor-marker-style.png");
    // No line crosses the probe row in this style, and the markers stay down at the value.
    EXPECT_TRUE(InkedColumns(image).empty());
    // The value 1 is on row 172 and the markers are looked for 2 to 10 pixels above it, on rows
    // 162 to 170. The ninth harmonic has none, so the count limits markers as it does lines.
    const int valueY = int(std::lround(ty.Transform(1)));
    for (double hz : {100, 400, 800})
        EXPECT_TRUE(AnyInk(image, X(hz) - 2, valueY - 10, X(hz) + 2, valueY - 2)) << hz;
    EXPECT_FALSE(AnyInk(image, X(900) - 2, valueY - 10, X(900) + 2, valueY - 2));
}

TEST_F(CursorTest, SidebandWithoutSpacingDrawsOnlyTheCarrier) {
    cursor.SetMode(kCursorSideband);
    cursor.SetPosition(400, false);
    EXPECT_EQ(InkedColumns(DrawnImage()), ColumnsOf({400}));
    // Eight sidebands on each side of 400 Hz reach from 0 to 800 Hz, 17 lines with the carrier;
    // the lowest one falls on the plot's left edge.
    cursor.SetSidebandSpacing(50, false);
    EXPECT_EQ(InkedColumns(DrawnImage()),
              ColumnsOf({0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800}));
}

TEST_F(CursorTest, DeltaPressRightOfTheMiddleDragsTheWidth) {
    cursor.SetMode(kCursorDeltaRms);
    cursor.SetPosition(200, false);
    cursor.SetSidebandSpacing(100, false);
    // The band runs from 200 to 300 Hz with its middle at 250, so 260 takes the width although it
    // is nearer the middle than the end line.
    Press(At(260));
    EXPECT_EQ(cursor.GetGrabbed(), 1);
    Track(At(350));
    EXPECT_EQ(cursor.GetPosition(), 200);
    // The position stays and the spacing becomes 350 - 200 = 150, taken straight from the mouse
    // without snapping.
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), M(X(350)) - 200);
    cursor.EndDrag();
    // EndDrag clears both the grabbed index and the pressed state; -1 stands for nothing grabbed.
    EXPECT_EQ(cursor.GetGrabbed(), -1);
    EXPECT_EQ(cursor.IsPressed(), 0);
    // Left of the middle the band moves, snapped to the line step.
    Press(At(240));
    EXPECT_EQ(cursor.GetGrabbed(), 0);
    Track(At(231));
    // The position goes to the mouse and does not keep the distance at which the band was grabbed:
    // pressed at 240 and moved to 231, it becomes 232, the hertz of column 126, and not 191.
    EXPECT_EQ(cursor.GetPosition(), std::round(M(X(231))));
}

TEST_F(CursorTest, ShiftTurnsASingleCursorIntoSidebands) {
    cursor.SetMode(kCursorSingle);
    cursor.SetPosition(200, false);
    // What a spectrum painter does on a press with Shift.
    cursor.SetMode(kCursorSideband);
    // Needs no press. The spacing is the distance to the mouse without its sign, 60 Hz here on
    // either side, while the grabbed index carries the side: -1 left, 1 right.
    cursor.SetSpacingFromMouse(&line, &tx, &ty, &kPlot, At(140));
    EXPECT_EQ(cursor.GetGrabbed(), -1);
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), 200 - M(X(140)));
    cursor.SetSpacingFromMouse(&line, &tx, &ty, &kPlot, At(260));
    EXPECT_EQ(cursor.GetGrabbed(), 1);
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), M(X(260)) - 200);
}

// A line is hit up to 10 pixels away and missed at 11, whatever the mode; mode 0 has no line to
// hit.
TEST_F(CursorTest, HitTestOfEveryModeAtAndBesideItsLines) {
    // Position 200 Hz, spacing 50 Hz (25 pixels); the mouse at a line and 11 pixels off it.
    struct Case {
        int mode;
        double lineHz;
        int offset;
        int hit;
    };
    // Mode 2 hits at multiples of the position, mode 3 at spacings on both sides, and mode 7 at
    // spacings to the right alone, so 150 Hz misses there although it is one spacing away.
    const Case cases[] = {
        {0, 200, 0, 0},   {1, 200, 0, 1},  {1, 200, 10, 1},  {1, 200, 11, 0},  {2, 200, 0, 1},
        {2, 400, 0, 1},   {2, 400, 11, 0}, {2, 400, -11, 0}, {3, 200, 0, 1},   {3, 300, 0, 1},
        {3, 100, 0, 1},   {3, 300, 11, 0}, {3, 100, -11, 0}, {7, 200, 0, 1},   {7, 350, 0, 1},
        {7, 350, 11, 0},  {7, 150, 0, 0},  {6, 200, 0, 1},   {6, 200, -11, 0}, {10, 200, 0, 1},
        {10, 200, 11, 0},
    };
    cursor.SetPosition(200, false);
    // 25 pixels must stay more than twice the 10-pixel reach: 11 pixels off a line is still 14
    // from the next, so a miss is not turned into a hit by the neighbour.
    cursor.SetSidebandSpacing(50, false);
    for (const Case& c : cases) {
        cursor.SetMode(c.mode);
        EXPECT_EQ(Hit({X(c.lineHz) + c.offset, 50}), c.hit) << c.mode << " " << c.lineHz << " " << c.offset;
    }
    // Modes with two lines, at 200 and at 250 Hz. The misses are tried on the outer sides, 11
    // pixels beyond either line.
    for (int mode : {4, 5, 8, 9}) {
        cursor.SetMode(mode);
        for (auto [hz, offset, hit] :
             {std::tuple{200.0, 0, 1}, {250.0, 0, 1}, {250.0, 11, 0}, {200.0, -11, 0}})
            EXPECT_EQ(Hit({X(hz) + offset, 50}), hit) << mode << " " << hz << " " << offset;
    }
}

TEST_F(CursorTest, PressAndDragOfThePatterns) {
    cursor.SetMode(kCursorHarmonic);
    cursor.SetPosition(100, false);
    Press(At(300));
    EXPECT_EQ(cursor.GetGrabbed(), 2);
    Track(At(330)); // the third harmonic under the mouse: the fundamental follows
    // 330 / 3 = 110 Hz. A drag by a higher harmonic leaves the fundamental unsnapped.
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), M(X(330)) / 3);
    cursor.SetPosition(100, false);
    Press(At(1000));
    // 1000 / 100 would be index 9, but the index is capped at HarmonicCount - 1.
    EXPECT_EQ(cursor.GetGrabbed(), 7); // beyond HC: the last harmonic
    Track(At(333), 1);                 // key 1 places the fundamental itself
    // 333 Hz is column 177, which reads back as 334 Hz. With the key the grabbed index 7 no longer
    // divides, and the result is snapped.
    EXPECT_EQ(cursor.GetPosition(), std::round(M(X(333))));

    cursor.SetMode(kCursorSideband);
    cursor.SetPosition(500, false);
    cursor.SetSidebandSpacing(50, false);
    Press(At(600));
    // The sideband index is signed and counts from the carrier: (600 - 500) / 50 = 2. Dragging to
    // 640 then makes the spacing 140 / 2 = 70.
    EXPECT_EQ(cursor.GetGrabbed(), 2);
    Track(At(640));
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), (M(X(640)) - 500) / 2);
    cursor.SetSidebandSpacing(50, false);
    Press(At(1000));
    // The quotient is 10 on either side and is capped at SidebandCount, not one less, because the
    // carrier is not counted.
    EXPECT_EQ(cursor.GetGrabbed(), 8);
    Press(At(0));
    EXPECT_EQ(cursor.GetGrabbed(), -8);
    // Without a spacing there is nothing to divide by, so the press takes the outermost sideband
    // on its side and the drag can build a spacing from it.
    cursor.SetSidebandSpacing(0, false);
    Press(At(600));
    EXPECT_EQ(cursor.GetGrabbed(), 8);
    // With spacing and count both 0 there is no outermost sideband either; the press left of the
    // carrier then gives -1.
    g_UserGlobalSettings.SidebandCount = 0;
    Press(At(400));
    EXPECT_EQ(cursor.GetGrabbed(), -1);

    cursor.SetMode(kCursorPeriodic);
    cursor.SetPosition(100, false);
    cursor.SetSidebandSpacing(100, false);
    Press(At(400));
    // (400 - 100) / 100 = 3. Dragging that line to 500 Hz shares the 400 Hz among three spacings,
    // 133.3 each.
    EXPECT_EQ(cursor.GetGrabbed(), 3);
    Track(At(500));
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), (M(X(500)) - 100) / 3);
    cursor.SetSidebandSpacing(100, false);
    Press(At(1000));
    // The quotient 9 is capped at PeriodicCount - 1, as the position line is one of the eight.
    // Without a spacing the same last index is taken.
    EXPECT_EQ(cursor.GetGrabbed(), 7);
    cursor.SetSidebandSpacing(0, false);
    Press(At(400));
    EXPECT_EQ(cursor.GetGrabbed(), 7);
    // PeriodicCount - 1 would be 0 here, the position line itself; the press still grabs 1, a line
    // whose distance gives a spacing.
    g_UserGlobalSettings.PeriodicCount = 1;
    Press(At(400));
    EXPECT_EQ(cursor.GetGrabbed(), 1);

    cursor.SetMode(kCursorDensityDelta);
    cursor.SetPosition(200, false);
    cursor.SetSidebandSpacing(100, false);
    Press(At(300));
    // The press on the end line takes the width, which grows to 200. In the widened band 220 Hz is
    // near the start, so the next press moves the position.
    EXPECT_EQ(cursor.GetGrabbed(), 1);
    Track(At(400));
    EXPECT_DOUBLE_EQ(cursor.GetSpacing(), M(X(400)) - 200);
    Press(At(220));
    EXPECT_EQ(cursor.GetGrabbed(), 0);
    Track(At(231));
    EXPECT_EQ(cursor.GetPosition(), std::round(M(X(231))));

    // Without a press nothing is grabbed.
    CCursorDynamic idle;
    idle.SetMode(kCursorSingle);
    idle.BeginDrag(&line, &tx, &ty, &kPlot, At(300));
    EXPECT_EQ(idle.GetGrabbed(), -1);
}

TEST_F(CursorTest, BandCursorStepsToTheNearestLabel) {
    BandStandIn bands;
    cursor.SetMode(kCursorBand);
    // The band cursor follows the mouse without a press. 360 Hz is 60 from "mid" and 140 from
    // "high".
    cursor.TrackMouse(&bands, &tx, &ty, &kPlot, At(360), 0);
    EXPECT_EQ(cursor.GetLabel(), QStringLiteral("mid"));
    EXPECT_EQ(cursor.GetPosition(), 300);
    cursor.TrackMouse(&bands, &tx, &ty, &kPlot, At(200), 0); // a tie: the first
    EXPECT_EQ(cursor.GetLabel(), QStringLiteral("low"));
    Canvas canvas(520, 200);
    ASSERT_TRUE(cursor.Draw(canvas.dc.get(), &bands, &tx, &ty, &kPlot, false));
    const QImage& image = canvas.Done();
    EXPECT_EQ(InkedColumns(image), ColumnsOf({100}));
    EXPECT_FALSE(IsWhite(image, X(700), int(std::lround(ty.Transform(4)))));
    // A line provider without band labels draws the cursor as a single one.
    cursor.TrackMouse(&line, &tx, &ty, &kPlot, At(700), 0);
    // Tracked to 700 Hz on a provider without labels, the band cursor stays where it was.
    EXPECT_EQ(cursor.GetPosition(), 100);
    EXPECT_EQ(InkedColumns(DrawnImage()), ColumnsOf({100}));
}

TEST_F(CursorTest, OwnerIsToldOfEveryNotifyingChangeOnly) {
    // The number is the running total after the step, so the steps depend on their order and
    // cannot be rearranged without new totals.
    struct Step {
        std::function<void()> act;
        int refreshes;
    };
    // Shares the owner with the dynamic cursor, so its notifications add to the same total. It
    // stays silent when told to take the position or range end it already has.
    CCursorStatic still;
    still.SetOwner(&owner);
    const Step steps[] = {
        {[&] { cursor.SetPosition(10, false); }, 0},
        {[&] { cursor.SetPosition(20, true); }, 1},
        {[&] { cursor.SetSidebandSpacing(5, true); }, 2},
        {[&] { cursor.SetSidebandSpacing(6, false); }, 2},
        {[&] { cursor.SetMode(kCursorSideband); }, 2},
        {[&] { Hit(At(20)); }, 2},
        {[&] { cursor.SetLabelAndPosition(30, QStringLiteral("b"), true); }, 3},
        {[&] { cursor.SetSpacingFromMouse(&line, &tx, &ty, &kPlot, At(100)); }, 4},
        {[&] { cursor.EndDrag(); }, 4},
        {[&] {
             // SetMode does not notify, as an earlier step shows, so the one added refresh comes
             // from DragTo, which like SetSpacingFromMouse takes no notify flag.
             cursor.SetMode(kCursorSingle);
             cursor.DragTo(&tx, &ty, &kPlot, At(500));
         },
         5},
        {[&] { still.SetPosition(3, true); }, 6},
        {[&] { still.SetPosition(3, true); }, 6}, // unchanged
        {[&] { still.SetRangeEnd(9, true); }, 7},
        {[&] { still.SetRangeEnd(9, true); }, 7},
        {[&] { still.SetRangeEnd(1, false); }, 7},
    };
    int i = 0;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(owner.refreshes, step.refreshes) << "step " << i++;
    }
}

TEST_F(CursorTest, SetPositionClearsThePeakJump) {
    cursor.SetMode(kCursorSingle);
    cursor.SetPosition(200, false);
    cursor.SetPeakJump(&line, 8);
    ASSERT_TRUE(cursor.IsPeakJumpValid());
    // The level line is drawn at the jump's value while it holds.
    EXPECT_FALSE(IsWhite(DrawnImage(), 450, int(std::lround(ty.Transform(8)))));
    // The same position as before: setting it ends the jump even when nothing moves. The level
    // line then leaves row 46, which is probed at column 450, well away from the cursor line at
    // 110.
    cursor.SetPosition(200, false);
    EXPECT_FALSE(cursor.IsPeakJumpValid());
    EXPECT_TRUE(IsWhite(DrawnImage(), 450, int(std::lround(ty.Transform(8)))));
}

TEST_F(CursorTest, XorDrawnTwiceLeavesTheBackground) {
    g_UserGlobalSettings.DrawMod = 7;
    QImage image(520, 200, QImage::Format_RGB32);
    // Every channel varies, so a pixel that is not restored exactly shows up, which on a plain
    // background might escape.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    const QImage before = image.copy();
    for (int mode : {kCursorHarmonic, kCursorSideband, kCursorDeltaRms}) {
        cursor.SetMode(mode);
        cursor.SetPosition(150, false);
        cursor.SetSidebandSpacing(60, false);
        QPainter painter(&image);
        platform::ui::Dc dc(painter);
        ASSERT_TRUE(cursor.Draw(&dc, &line, &tx, &ty, &kPlot, false));
        // Draw has to hand the painter back in its normal mode, or whatever is painted next
        // through it would be combined with the picture too.
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
        // Without this check a Draw that did nothing would pass the comparison at the end.
        EXPECT_NE(image.copy(), before) << mode; // something was drawn
        ASSERT_TRUE(cursor.Draw(&dc, &line, &tx, &ty, &kPlot, false));
        // Painting has to be finished before the image itself is compared; while the painter was
        // active a copy was used.
        painter.end();
        EXPECT_EQ(image, before) << mode;
    }
}

TEST_F(CursorTest, DrawNeedsANonEmptyRectangle) {
    cursor.SetMode(kCursorSingle);
    Canvas canvas(520, 200);
    // Left equals right, so the width is 0. All three refused calls share one canvas, whose every
    // pixel is then checked for ink.
    const RECT empty{10, 10, 10, 190};
    EXPECT_FALSE(cursor.Draw(canvas.dc.get(), &line, &tx, &ty, &empty, false));
    EXPECT_FALSE(cursor.Draw(canvas.dc.get(), nullptr, &tx, &ty, &kPlot, false));
    EXPECT_FALSE(cursor.Draw(nullptr, &line, &tx, &ty, &kPlot, false));
    EXPECT_FALSE(AnyInk(canvas.Done(), 0, 0, 519, 199));
}

TEST_F(CursorTest, DeltaAndDensityPatternsAndTheirPicture) {
    // Four panels of 200 rows, one below the other.
    QImage sheet(520, 800, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    platform::ui::Dc dc(painter);
    struct Panel {
        int mode;
        double position, spacing;
    };
    const Panel panels[] = {{kCursorHarmonic, 100, 0},
                            {kCursorSideband, 500, 40},
                            {kCursorDeltaRms, 300, 150},
                            {kCursorDeltaPP, 300, 150}};
    int top = 0;
    for (const Panel& panel : panels) {
        cursor.SetMode(panel.mode);
        cursor.SetPosition(panel.position, false);
        cursor.SetSidebandSpacing(panel.spacing, false);
        // Save and restore undo the shift after each panel, so the offsets do not add up and each
        // Draw can use the same kPlot.
        painter.save();
        painter.translate(0, top);
        ASSERT_TRUE(cursor.Draw(&dc, &line, &tx, &ty, &kPlot, false));
        painter.restore();
        top += 200;
    }
    painter.end();
    SaveArtefact(sheet, "cursors.png");
    // The delta band: both lines and the level line between them, nothing beyond.
    const int y1 = 400 + int(std::lround(ty.Transform(1)));
    // The third panel starts at row 400. Its lines stand at 300 and 300 + 150 = 450 Hz; the level
    // line is probed between them at 375 and must be gone at 500.
    EXPECT_FALSE(IsWhite(sheet, X(300), 400 + kProbeRow));
    EXPECT_FALSE(IsWhite(sheet, X(450), 400 + kProbeRow));
    EXPECT_FALSE(IsWhite(sheet, X(375), y1));
    EXPECT_TRUE(IsWhite(sheet, X(500), y1));
    // Mode 9: the two levels of the band.
    for (double level : {2.0, 8.0}) {
        // The fourth panel starts at row 600, which puts level 2 on row 754 and level 8 on row
        // 646.
        const int yl = 600 + int(std::lround(ty.Transform(level)));
        EXPECT_FALSE(IsWhite(sheet, X(375), yl)) << level;
        EXPECT_TRUE(IsWhite(sheet, X(500), yl)) << level;
    }
}

TEST_F(CursorTest, DensityDeltaMarksTheValueOnTheAxis) {
    cursor.SetMode(kCursorDensityDelta);
    cursor.SetPosition(200, false);
    cursor.SetSidebandSpacing(300, false);
    const QImage image = DrawnImage();
    // The second line stands at 200 + 300. The circle on the bottom edge is too low to touch the
    // probe row.
    EXPECT_EQ(InkedColumns(image), ColumnsOf({200, 500}));
    // The circle at the provider's value (1 Hz) on the bottom edge.
    EXPECT_TRUE(AnyOfColor(image, X(1) - 3, kPlot.bottom - 3, X(1) + 3, kPlot.bottom + 3, Qt::red, 30));
}

TEST_F(CursorTest, ZeroDivisorsAndHugeQuotientsStayDefined) {
    // A harmonic cursor at 0 and a sideband or periodic cursor without spacing: the position
    // line alone hits.
    for (int mode : {kCursorHarmonic, kCursorSideband, kCursorPeriodic}) {
        cursor.SetMode(mode);
        // Mouse position over harmonic position, or distance over spacing, would divide by 0 here.
        // The offsets of 30 pixels are well outside the 10-pixel reach.
        cursor.SetPosition(mode == kCursorHarmonic ? 0 : 400, false);
        cursor.SetSidebandSpacing(0, false);
        const double p = cursor.GetPosition();
        EXPECT_EQ(Hit(At(p)), 1) << mode;
        EXPECT_EQ(Hit({X(p) + 30, 50}), 0) << mode;
        EXPECT_EQ(Hit({X(p) - 30, 50}), 0) << mode;
    }
    // Tiny divisors: the quotients are far beyond any int, and stay checked.
    g_UserGlobalSettings.HarmonicCount = 0;
    g_UserGlobalSettings.SidebandCount = 0;
    g_UserGlobalSettings.PeriodicCount = 0;
    cursor.SetMode(kCursorHarmonic);
    // 1000 / 1e-300 is 1e303. Converting such a double to int is undefined in C++, so it must be
    // limited first; the grabbed index has to stay large and positive and not wrap.
    cursor.SetPosition(1e-300, false);
    EXPECT_EQ(Hit(At(1000)), 0);
    Press(At(1000));
    EXPECT_GT(cursor.GetGrabbed(), 1000000);
    for (int mode : {kCursorSideband, kCursorPeriodic}) {
        cursor.SetMode(mode);
        cursor.SetPosition(400, false);
        cursor.SetSidebandSpacing(1e-300, false);
        EXPECT_EQ(Hit({X(1000), 50}), 0) << mode;
        Press({X(1000), 50});
        EXPECT_GT(cursor.GetGrabbed(), 1000000) << mode;
        Press({X(0), 50});
        // Left of the position the index must not come out positive: at most 0 in both modes.
        EXPECT_LE(cursor.GetGrabbed(), 0) << mode;
        Canvas canvas(520, 200);
        EXPECT_TRUE(cursor.Draw(canvas.dc.get(), &line, &tx, &ty, &kPlot, false)) << mode;
    }
    // A mouse far outside the plot.
    cursor.SetMode(kCursorSideband);
    cursor.SetSidebandSpacing(1, false);
    // Two billion pixels are about four billion hertz, beyond a 32-bit int at a spacing of 1. On
    // the far left the index must stay hugely negative and not change its sign.
    EXPECT_EQ(Hit({2000000000, 50}), 0);
    Press({-2000000000, 50});
    EXPECT_LT(cursor.GetGrabbed(), -1000000);
}

// A cursor bar that counts its refreshes.
class CountingBar : public ICursorBar {
public:
    // The count stays with the test, because the bar itself is handed over to the window and owned
    // there.
    explicit CountingBar(int* updates) : m_pUpdates(updates) {}
    bool Create(QWidget*, const RECT&) override { return true; }
    int Destroy() override { return 0; }
    // Exists and HasItems answer true, so the window finds a bar that is there and has something
    // to update.
    bool Exists() const override { return true; }
    bool HasItems() const override { return true; }
    void RemoveAllItems() override {}
    int UpdateItems() override { return ++*m_pUpdates; }
    void FitToParentWidth() override {}
    int GetHeight() const override { return 20; }
    int PaintBackground(platform::ui::Dc*, const RECT&, int) override { return 0; }

private:
    int* m_pUpdates;
};

TEST_F(CursorTest, AGraphWindowRefreshesItsCursorBar) {
    graphwnd_test::TestGraphWnd window(nullptr, nullptr);
    int updates = 0;
    window.cursorBar = std::make_unique<CountingBar>(&updates);
    cursor.SetOwner(&window);
    cursor.SetMode(kCursorSingle);
    cursor.SetPosition(300, true);
    // Changes the spacing without notifying, so the count stays at the one refresh from
    // SetPosition.
    cursor.SetSidebandSpacing(20, false);
    EXPECT_EQ(updates, 1);
    // The window is local and goes before the fixture's cursor, so the cursor must let go of it
    // here.
    cursor.SetOwner(nullptr);
}

// --- static cursor over a series of records every 10 s from 0 to 100 --------------------

class SeriesStandIn : public INTrendProvider {
public:
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::PhysicalUnit{};
        return unit;
    }
    // Snaps to the nearest ten and clamps to the ends: 23 finds 20, 148 finds 100, and a tie such
    // as 55 goes up to 60. The value is a tenth of the time, which fills the 0 to 10 of ty.
    bool GetNearestValues(double time, double& z, double& y, double& found) override {
        found = std::clamp(std::round(time / 10) * 10, 0.0, 100.0);
        z = found;
        y = found / 10;
        return true;
    }
    bool GetXRange(CScale& scale) override {
        scale.SetRange(0, 100);
        return true;
    }
    // Reads the cursor's position as it stands, without snapping.
    bool GetValuesAtCursor(ICCursor* cursor, double& z, double& y) override {
        z = cursor->GetPosition();
        y = z / 10;
        return true;
    }
};

class CursorStaticMouseTest : public CursorTest {
protected:
    // Five pixels per unit of time, so a whole time lands on a whole pixel and, unlike with tx,
    // comes back unchanged.
    static inline const CLinearTransform tt{0, 100, 10, 510};
    static POINT AtTime(double t) { return {int(std::lround(tt.Transform(t))), 100}; }
    SeriesStandIn series;
    CCursorStatic still;
};

TEST_F(CursorStaticMouseTest, NearestRecordInModesOneAndFour) {
    still.SetMode(kCursorSingle);
    still.TrackMouseNearestRecord(&series, &tt, &ty, AtTime(23), true);
    EXPECT_EQ(still.GetPosition(), 20);

    CCursorStatic range;
    range.SetMode(kCursorDeltaRms);
    // The steps run on one cursor: a press chooses the end to drag, and moves without a press keep
    // that end until the next one.
    struct Step {
        double mouse;
        bool press;
        double position, end;
        int dragged;
    };
    // From 50 to 100, the press at 88 is nearer the end and moves it to record 90. The move to 43
    // would put the end at 40, before the start, and changes nothing. At 55 the start is 5 away
    // and the end 15, so the start goes to 60.
    const Step steps[] = {
        {33, true, 30, 100, 1},                         // an unset end becomes the range's max
        {52, false, 50, 100, 1},                        // the start follows
        {88, true, 50, 90, 2},                          // nearer the end: the end is dragged
        {43, false, 50, 90, 2},                         // not before the start
        {72, false, 50, 70, 2},  {55, true, 60, 70, 1}, // nearer the start
        {85, false, 60, 70, 1},                         // not beyond the end
    };
    for (const Step& s : steps) {
        range.TrackMouseNearestRecord(&series, &tt, &ty, AtTime(s.mouse), s.press);
        EXPECT_EQ(range.GetPosition(), s.position) << s.mouse;
        EXPECT_EQ(range.GetRangeEnd(), s.end) << s.mouse;
        EXPECT_EQ(range.GetDraggedEnd(), s.dragged) << s.mouse;
    }
    // Equal ends: a press beyond them drags the end.
    CCursorStatic equal;
    equal.SetMode(kCursorDeltaRms);
    // Also sets the unset range end to 40, so both ends are equally far from any press and its
    // side decides.
    equal.SetPosition(40, false);
    equal.TrackMouseNearestRecord(&series, &tt, &ty, AtTime(61), true);
    EXPECT_EQ(equal.GetPosition(), 40);
    EXPECT_EQ(equal.GetRangeEnd(), 60);
}

TEST_F(CursorStaticMouseTest, SnappedInModesOneAndFour) {
    still.SetMode(kCursorSingle);
    // The mouse may lie outside the plot; the last record is taken.
    still.TrackMouseSnapped(&series, &tt, &ty, AtTime(148)); // beyond the range
    EXPECT_EQ(still.GetPosition(), 100);
    CCursorStatic range;
    range.SetMode(kCursorDeltaRms);
    // Differs from TrackMouseNearestRecord, where an unset end becomes the range's maximum of 100.
    range.TrackMouseSnapped(&series, &tt, &ty, AtTime(31)); // an unset end follows the start
    EXPECT_EQ(range.GetPosition(), 30);
    EXPECT_EQ(range.GetRangeEnd(), 30);
    range.SetRangeEnd(70, false);
    // 62 is 8 from the end and 32 from the start, so the end moves to 60; 38 is then nearer the
    // start at 30. No press is needed to choose.
    range.TrackMouseSnapped(&series, &tt, &ty, AtTime(62));
    EXPECT_EQ(range.GetRangeEnd(), 60);
    range.TrackMouseSnapped(&series, &tt, &ty, AtTime(38));
    EXPECT_EQ(range.GetPosition(), 40);
    EXPECT_EQ(range.GetRangeEnd(), 60);
    // The same 10-pixel reach as the dynamic cursor. Row 0 is above the plot and still hits, so
    // the column alone decides.
    EXPECT_EQ(range.HitTest(&tt, &ty, &kPlot, {AtTime(40).x + 10, 0}), 1);
    EXPECT_EQ(range.HitTest(&tt, &ty, &kPlot, {AtTime(40).x + 11, 0}), 0);
}

TEST_F(CursorStaticMouseTest, CrosshairThroughThePointAtTheCursor) {
    still.SetMode(kCursorSingle);
    still.SetPosition(40, false);
    Canvas canvas(520, 200);
    ASSERT_TRUE(still.DrawCrosshair(canvas.dc.get(), &series, &tt, &ty, &kPlot));
    const QImage& image = canvas.Done();
    // The vertical line is at column 210. The horizontal one runs through y = 4 on row 118, probed
    // far to the right at column 400, and so does not disturb the probe row.
    EXPECT_EQ(InkedColumns(image), std::set<int>{AtTime(40).x});
    EXPECT_FALSE(IsWhite(image, 400, int(std::lround(ty.Transform(4)))));
    still.SetMode(kCursorNone);
    Canvas off(520, 200);
    // Having nothing to draw counts as success; a missing device context does not.
    EXPECT_TRUE(still.DrawCrosshair(off.dc.get(), &series, &tt, &ty, &kPlot));
    EXPECT_FALSE(AnyInk(off.Done(), 0, 0, 519, 199));
    EXPECT_FALSE(still.DrawCrosshair(nullptr, &series, &tt, &ty, &kPlot));
}

} // namespace
