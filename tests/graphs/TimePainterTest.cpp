// The time-signal painters on an owner window of the test: stored time records of a real
// SQLite file drawn through their real lines, the visible sample range and tacho marks, the
// labels, the cursor a click switches on, the multi-record frame and the movables each
// painter asks of its kind of window.
#include "PainterTestSupport.h"
#include "TimeRecordsSupport.h"

#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/TimeLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace painter_test;
using platform::ui::POINT;
using platform::ui::RECT;
using time_records::TimeRecords;

namespace {

const ITransform* XTransform(IGraph& painter) {
    const ITransform* x = nullptr;
    const ITransform* y = nullptr;
    painter.GetTransforms(&x, &y);
    return x;
}

// COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0x0080FF is orange, not two shades
// of blue.
constexpr COLORREF kMarkRed = 0x0000FF;
constexpr COLORREF kHighlight = 0xFF00FF; // magenta
constexpr COLORREF kCursorOrange = 0x0080FF;

// The owner as a time or orbit window: the movables it hands out, the cursor mode it was told,
// the multi-record view and what the painters asked of it.
class TimeOwner : public PainterTestOwner {
public:
    bool IsMultiRecordView() override { return multiRecord; }
    // Replaces the contents of the list, while GetMovablesForPainter below appends to it; a
    // painter that puts its cursor in first has to allow for both. Each returns 0 when there is
    // nothing to hand out.
    int CollectLineMovables(std::vector<IMovable*>& list) override {
        ++collectCalls;
        list.clear();
        list.insert(list.end(), movables.begin(), movables.end());
        return movables.empty() ? 0 : 1;
    }
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override {
        ++orbitCalls;
        askedFor = provider;
        list.insert(list.end(), movables.begin(), movables.end());
        return movables.empty() ? 0 : 1;
    }
    // The mode is recorded and not passed on to the cursor, so a test can see that the painter
    // itself left the cursor alone.
    void SetCursorMode(int mode) override { cursorModes.push_back(mode); }
    int UpdateCursorBar() override {
        ++cursorBarUpdates;
        return 1;
    }
    bool IsMachineLabelDialogOpen() override { return labelDialog; }

    bool multiRecord = false;
    bool labelDialog = false;
    std::vector<IMovable*> movables;
    int collectCalls = 0;
    int orbitCalls = 0;
    IDataProvider* askedFor = nullptr;
    std::vector<int> cursorModes;
    int cursorBarUpdates = 0;
};

class TimePainterTest : public PainterFixtureT<TimeOwner> {
protected:
    // Sets strong colours that differ from each other, so that marks, frame and cursor can be told
    // apart by pixel colour. The values found in the global style are kept for TearDown.
    void SetUp() override {
        PainterFixtureT<TimeOwner>::SetUp();
        m_KeptMark = g_GraphStyleSet.clrMark;
        m_KeptHighlight = g_GraphStyleSet.clrGraphHighlight;
        g_GraphStyleSet.clrMark = kMarkRed;
        g_GraphStyleSet.clrGraphHighlight = kHighlight;
        m_KeptCursor = g_GraphStyleSet.clrCursor;
        g_GraphStyleSet.SetCursor(kCursorOrange);
        m_Records.Start();
        g_UserGlobalSettings.DispTachoMarks = 1;
        g_UserGlobalSettings.DispInDynConfirmTxt = 0;
    }
    // The base goes first: the painters were given raw pointers to the lines, so the records have
    // to stay until the window side is finished.
    void TearDown() override {
        PainterFixtureT<TimeOwner>::TearDown();
        m_Records.Stop();
        g_GraphStyleSet.clrMark = m_KeptMark;
        g_GraphStyleSet.clrGraphHighlight = m_KeptHighlight;
        g_GraphStyleSet.SetCursor(m_KeptCursor);
    }

    // A sine of period 100 samples at 1 ms, 2000 samples, tacho marks every 100 samples and one
    // more a sample before the fifth; the line of each stored record.
    std::vector<CTimeRecLine*> StoreSines(int records = 1) {
        std::vector<std::vector<float>> values(size_t(records), std::vector<float>(2000));
        // Record r has the amplitude (r + 1) * 0.5, so 0.5 for the first and 1.0 for the second;
        // both fit the y range of -1.2 to 1.2.
        for (int r = 0; r < records; ++r)
            for (int i = 0; i < 2000; ++i)
                values[size_t(r)][size_t(i)] = float((r + 1) * 0.5 * std::sin(2 * M_PI * i / 100.0));
        m_Marks.clear();
        for (int m = 0; m < 2000; m += 100)
            m_Marks.push_back(m);
        // Mark 399 comes after 1900 in the list, so the marks are deliberately not in ascending
        // order.
        m_Marks.push_back(399);
        m_Records.Store(values, m_Marks, 1.0);
        return m_Records.OpenLines(&m_Cursor);
    }
    // The painter gets the addresses of m_X and m_Y, not copies. Setting them changes what the
    // next drawing shows, and a zoom by the mouse can be read back from them.
    template <class Painter = CGraphTime> Painter* MakeTime(IProviderTimeLine* line, int kind = 1) {
        GetOwner()->kind = IGraphWnd::kGraphWndTime;
        auto* painter = MakePainter<Painter>([kind](TimeOwner* o) { return new Painter(o, kind); });
        painter->SetProvider(line);
        painter->SetGraphView(&m_Records.View());
        painter->SetPainterScales(&m_X, &m_Y);
        painter->SetCursor(&m_Cursor);
        return painter;
    }
    // The overlays are drawn over the finished content, so their pass has to come second. The
    // result is that of the content alone.
    static int Draw(IGraph& painter) {
        const int drawn = painter.DrawContent();
        painter.RedrawOverlays();
        return drawn;
    }
    // After the overlay pass the cursor line stands at the value's pixel column.
    static void RedrawAndExpectCursorAt(IGraph& painter, double x) {
        ASSERT_EQ(Draw(painter), 1);
        const QImage image = DisplayImage(painter);
        const QRect plot = Plot(painter);
        const int column = PixelOf(XTransform(painter), x);
        // The line must fill more than half of the plot's height in its own column, while three
        // columns further right almost nothing may have its colour. Together these show a thin
        // upright line at the right place.
        EXPECT_GT(CountInColumn(image, column, plot.top(), plot.bottom(), ToQColor(kCursorOrange), 30),
                  plot.height() / 2);
        EXPECT_LT(CountInColumn(image, column + 3, plot.top(), plot.bottom(), ToQColor(kCursorOrange), 30),
                  3);
    }
    static QRect Plot(IGraph& painter) { return painter.GetArea().GetGraphRect(); }
    // The tick columns in the row a little below the plot's top.
    static int TickColumns(const QImage& image, const QRect& plot) {
        int runs = 0;
        bool inRun = false;
        for (int x = plot.left() + 2; x < plot.right() - 1; ++x) {
            const bool tick = IsColorAt(image, x, plot.top() + 8, ToQColor(kMarkRed), 30);
            runs += tick && !inRun ? 1 : 0;
            inRun = tick;
        }
        return runs;
    }

    TimeRecords m_Records;
    CCursorDynamic m_Cursor;
    // The full extent of a stored record, 2000 samples at 1 ms. Zooms and fits overwrite it, so a
    // test that goes on afterwards sets it again.
    CScale m_X{0.0, 2.0};
    CScale m_Y{-1.2, 1.2};
    std::vector<int> m_Marks;
    COLORREF m_KeptMark = 0;
    COLORREF m_KeptHighlight = 0;
    COLORREF m_KeptCursor = 0;
};

TEST_F(TimePainterTest, StoredRecordIsDrawnOnItsPixelsWithGridAndTachoTicks) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    m_Records.View().Grid = 4;
    auto* painter = MakeTime(lines[0]);
    ASSERT_EQ(Draw(*painter), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "time");

    // The curve at the crests and troughs of the sine and at its zero crossings.
    for (const double t : {0.025, 0.075, 0.5, 1.525, 1.975}) {
        SCOPED_TRACE(t);
        // The period of 100 samples is 0.1 s, so 0.025 and 1.525 are crests, 0.075 and 1.975
        // troughs and 0.5 a zero crossing.
        const double v = 0.5 * std::sin(2 * M_PI * t / 0.1);
        const QPoint p = PixelOf(*painter, t, v);
        // A square of 3 by 3 pixels allows for rounding of one pixel in each direction.
        EXPECT_TRUE(AnyColorIn(image, QRect(p - QPoint(1, 1), QSize(3, 3)), ToQColor(kSignal)));
    }
    // Between the curve's swing and the plot's edge only background and grid.
    const QRect plot = Plot(*painter);
    // The curve reaches 0.5 and the range 1.2, so a strip around 0.9 must be free of it.
    const int above = PixelOf(painter->GetYTransform(), 0.9);
    EXPECT_FALSE(
        AnyColorIn(image, QRect(plot.left() + 2, above - 3, plot.width() - 4, 6), ToQColor(kSignal)));
    EXPECT_TRUE(AnyColorIn(image,
                           QRect(plot.left() + 2, plot.top() + 20, plot.width() - 4, plot.height() - 40),
                           ToQColor(kGrid), 20));
    // Marks 399 and 400 share a pixel column: twenty ticks for twenty-one marks, the one of mark
    // 0 on the y axis.
    ASSERT_EQ(PixelOf(painter->GetXTransform(), 0.399), PixelOf(painter->GetXTransform(), 0.400));
    // Twenty marks from 0 to 1900 and the one at 399 make 21. One pair shares a column and mark 0
    // is on the axis, which TickColumns skips, so 19 remain.
    EXPECT_EQ(TickColumns(image, plot), 19);
    // The rows from 2 to 12 below the top are 11 pixels, all of which the tick of mark 0 has to
    // cover.
    EXPECT_EQ(CountInColumn(image, plot.left(), plot.top() + 2, plot.top() + 12, ToQColor(kMarkRed), 30), 11);
    // The ticks are 15 pixels long.
    const int x400 = PixelOf(painter->GetXTransform(), 0.4);
    EXPECT_EQ(CountInColumn(image, x400, plot.top(), plot.top() + 30, ToQColor(kMarkRed), 30), 15);
}

TEST_F(TimePainterTest, TachoTicksOnlyForMarksOfTheVisibleSamplesAndOnlyWhenSwitchedOn) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    auto* painter = MakeTime(lines[0]);
    // The ticks follow the zoom as well as the setting. Between 0.55 and 0.58 there is no mark at
    // all, and with the setting at 0 even the full range shows none.
    const struct {
        double from, to;
        int setting;
        int ticks;
    } cases[] = {
        // Samples 449 .. 1051 are drawn: marks 500 .. 1000.
        {0.45, 1.05, 1, 6},
        // Samples 349 .. 451: 399 and 400 in columns of their own at this zoom.
        {0.35, 0.45, 1, 2},
        // Samples 389 .. 411 of the range 0.39 .. 0.41, with marks 399 and 400 on the plot.
        {0.39, 0.41, 1, 2},
        {0.0, 2.0, 0, 0},
        {0.55, 0.58, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " setting " << c.setting);
        g_UserGlobalSettings.DispTachoMarks = c.setting;
        // The painter holds the address of this scale, so the assignment alone changes the range
        // for the next drawing.
        m_X = CScale(c.from, c.to);
        ASSERT_EQ(Draw(*painter), 1);
        EXPECT_EQ(TickColumns(DisplayImage(*painter), Plot(*painter)), c.ticks);
    }
}

// The range is turned into sample steps, rounded, widened by one on both sides and cut to the
// samples. For 10 to 20 at a step of 0.5 that is 20 to 40, then 19 to 41; with 30 samples the end
// is cut to 29. The extra samples let the curve run to the plot's edges instead of stopping at the
// last visible point.
TEST(TimePainterRange, VisibleSamplesWithOneMoreOnEachSide) {
    const CScale inside(10.0, 20.0);
    const CScale before(-5.0, -1.5);
    const CScale after(100.5, 120.0);
    const struct {
        int count;
        double x0, dx;
        const CScale* range;
        int first, last;
    } cases[] = {
        {100, 0.0, 0.5, &inside, 19, 41},
        {100, 0.0, 0.5, nullptr, 0, 99},
        {30, 0.0, 0.5, &inside, 19, 29},
        // The upper bound 1.5 steps before sample 0: nothing visible.
        {100, 0.0, 1.0, &before, 0, -1},
        // from count + 0.5 steps after sample 0: first beyond last.
        {100, 0.0, 1.0, &after, 100, 99},
        // Halves round away from zero.
        {100, 0.0, 1.0, &inside, 9, 21},
        {100, 2.5, 1.0, &inside, 7, 19},
    };
    // An empty result is a first index above the last, such as 0 and -1, so a loop from first to
    // last does nothing. With x0 = 2.5 the range starts 7.5 steps in, which rounds to 8 and gives
    // 7 as the first sample.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.x0 << " " << c.dx);
        // Starts at -7, which no case expects, so an output left unwritten shows up.
        int first = -7, last = -7;
        CGraphTimeBase::VisibleIndexRange(c.count, c.x0, c.dx, c.range, &first, &last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// Two outcomes are kept apart: a missing line or range counts as drawn and returns 1 with a "No
// Data" text, while a span of zero returns 0, because no transform can be made from it.
TEST_F(TimePainterTest, NoDataWithoutLineOrRangeAndTheErrorTextForAnEmptySpan) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    auto* painter = MakeTime(lines[0]);
    CScale flat(1.0, 1.0);
    const struct {
        const char* name;
        IProviderTimeLine* line;
        CScale* x;
        CScale* y;
        int result;
    } cases[] = {
        {"no line", nullptr, &m_X, &m_Y, 1},        {"no x range", lines[0], nullptr, &m_Y, 1},
        {"no y range", lines[0], &m_X, nullptr, 1}, {"empty x span", lines[0], &flat, &m_Y, 0},
        {"empty y span", lines[0], &m_X, &flat, 0},
    };
    RECT client;
    painter->GetPlotClientRect(&client);
    // A strip from 40 pixels above the centre to 10 below it, where the text is looked for without
    // picking up titles or axes.
    const QRect middle(0, client.bottom / 2 - 40, client.right, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        painter->SetProvider(c.line);
        painter->SetPainterScales(c.x, c.y);
        // Called directly for its return value; the DrawContent after it makes the picture that is
        // examined.
        EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), c.result);
        painter->DrawContent();
        // The text, "No Data" or the base's error text, sits on the centre line.
        const QRect ink = InkBox(DisplayImage(*painter), middle);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), client.right / 2, 4);
        EXPECT_NEAR(ink.bottom(), client.bottom / 2, 8);
        EXPECT_FALSE(
            AnyColorIn(DisplayImage(*painter), QRect(0, 0, client.right, client.bottom), ToQColor(kSignal)));
    }
    // The last case left an empty y span behind, so this is the error kind of a failed drawing and
    // not of a missing line.
    EXPECT_EQ(IGraph::GetErrorText(painter->GetErrorKind()), QStringLiteral("Unknown"));
}

TEST_F(TimePainterTest, AutomaticLabelsReachingThePlotsFootAreLeftOutUserLabelsAreNot) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    // Forty automatic labels of their own identities stack in rows from the top and run out of
    // the plot; one user label sits at its foot.
    std::vector<std::unique_ptr<CMovableLabel>> labels;
    // The link points lie along the zero line from 0.1 to 1.66, close enough together for the
    // boxes to need many rows.
    for (int i = 0; i < 40; ++i) {
        labels.push_back(std::make_unique<CMovableLabel>());
        labels.back()->Setup(QString::number(i), QStringLiteral("Label %1").arg(i), 0.1 + 0.04 * i, 0.0,
                             0.1 + 0.04 * i, 0.0, CMovableLabel::kShowBox, CMovableLabel::kPlacedLabel, 1);
    }
    labels.push_back(std::make_unique<CMovableLabel>());
    CMovableLabel* user = labels.back().get();
    // At -1.19 in a range that ends at -1.2 the label has no room above the foot of the plot.
    user->Setup(QStringLiteral("u"), QStringLiteral("User"), 1.0, -1.19, 1.0, -1.19, CMovableLabel::kShowBox,
                CMovableLabel::kUserLabel, 1);
    auto* painter = MakeTime(lines[0]);
    for (auto& label : labels)
        m_Owner->movables.push_back(label.get());
    ASSERT_EQ(Draw(*painter), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "time-labels");

    RECT r;
    CalcTextRect(&g_GraphStyleSet.fntLabel, QStringLiteral("O"), &r);
    // Half the height of a text line above the foot of the plot. An automatic label whose box
    // reaches this row is left out.
    const int limit = Plot(*painter).bottom() + 1 - r.Height() / 2;
    int drawn = 0, left = 0;
    for (int i = 0; i < 40; ++i) {
        const CMovableLabel& label = *labels[size_t(i)];
        // The labels were set up at y = 0 and the drawing moves them into their rows, so the
        // position is read only after it.
        const QPoint p = PixelOf(*painter, label.m_TextX, label.m_TextY);
        const bool shown =
            AnyColorIn(image, QRect(p, QSize(label.m_BoxWidth, 3)), ToQColor(overlay_test::kLabelBlue));
        const bool expected = p.y() + label.m_BoxHeight < limit;
        SCOPED_TRACE(i);
        EXPECT_EQ(shown, expected);
        drawn += shown ? 1 : 0;
        left += expected ? 0 : 1;
    }
    // Both groups have to be present; if the labels all fitted, or none did, the comparison above
    // would prove little.
    EXPECT_GT(drawn, 3);
    EXPECT_GT(left, 3);
    const QPoint u = PixelOf(*painter, user->m_TextX, user->m_TextY);
    // The user label crosses the very limit that removes automatic ones, and it must still be
    // visible.
    EXPECT_GE(u.y() + user->m_BoxHeight, limit);
    EXPECT_TRUE(AnyColorIn(image, QRect(u, QSize(user->m_BoxWidth, 3)), ToQColor(overlay_test::kLabelBlue)));
}

// The setting picks the mode the window is told: 1 gives 1, 2 gives 7, 3 gives 4, 4 gives 8, 5
// gives 9 and 6 gives 1 again. With 0 nothing is told, nor in an orbit window whatever the
// setting.
TEST_F(TimePainterTest, ClickThatZoomsNothingSwitchesTheCursorOnByTheSetting) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    auto* painter = MakeTime(lines[0]);
    const struct {
        int ownerKind;
        int setting;
        int mode; // told to the window; 0 for nothing
    } cases[] = {
        {IGraphWnd::kGraphWndTime, 0, 0}, {IGraphWnd::kGraphWndTime, 1, 1},  {IGraphWnd::kGraphWndTime, 2, 7},
        {IGraphWnd::kGraphWndTime, 3, 4}, {IGraphWnd::kGraphWndTime, 4, 8},  {IGraphWnd::kGraphWndTime, 5, 9},
        {IGraphWnd::kGraphWndTime, 6, 1}, {IGraphWnd::kGraphWndOrbit, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.ownerKind << " setting " << c.setting);
        m_Owner->kind = c.ownerKind;
        g_UserGlobalSettings.DefTimeCursor = c.setting;
        // Each case starts with the cursor off and at 0.2, so a click that should do nothing can
        // be seen to leave the position alone.
        m_Cursor.SetMode(0);
        m_Cursor.SetPosition(0.2, false);
        m_Owner->cursorModes.clear();
        m_Owner->ClearRecords();
        ASSERT_EQ(Draw(*painter), 1);
        const QPoint at = PixelOf(*painter, 1.234, 0.0);
        Press(painter, at);
        // Press and release are at the same point, so there is no rectangle to zoom into and the
        // release counts as a click.
        Release(painter, at, 50);
        EXPECT_EQ(m_Owner->LastLevel(), 5);
        // The painter moves the cursor but does not switch it on; the mode goes through the
        // window, which here merely notes it.
        EXPECT_EQ(m_Cursor.GetMode(), 0);
        if (c.mode == 0) {
            EXPECT_TRUE(m_Owner->cursorModes.empty());
            EXPECT_DOUBLE_EQ(m_Cursor.GetPosition(), 0.2);
        } else {
            EXPECT_EQ(m_Owner->cursorModes, std::vector<int>{c.mode});
            // The tolerance covers the way through whole pixels: the click is at the nearest
            // column and not exactly at 1.234.
            EXPECT_NEAR(m_Cursor.GetPosition(), 1.234, 0.004);
        }
    }
}

// The direction of the drag decides: down and right zooms into the rectangle, up and left goes
// back to fitting. With the cursor on, a press on it moves the cursor instead.
TEST_F(TimePainterTest, DragsZoomOrFitAndTheCursorFollowsTheMouseOnTheLine) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    auto* painter = MakeTime(lines[0]);
    ASSERT_EQ(Draw(*painter), 1);
    // Down and to the right: the ranges of the rectangle, level 4.
    Drag(painter, PixelOf(*painter, 0.5, 1.0), PixelOf(*painter, 1.5, -1.0));
    EXPECT_EQ(m_Owner->LastLevel(), 4);
    EXPECT_NEAR(m_X.from, 0.5, 0.01);
    EXPECT_NEAR(m_X.to, 1.5, 0.01);
    // The next drag takes its points from the transforms, which still belong to the old range
    // until the painter has drawn again.
    ASSERT_EQ(Draw(*painter), 1);
    // Up and to the left: both ranges fit, level 3.
    Drag(painter, PixelOf(*painter, 1.4, -0.9), PixelOf(*painter, 0.6, 0.9));
    EXPECT_EQ(m_Owner->LastLevel(), 3);
    EXPECT_TRUE(m_X.IsAutoFit());

    // A cursor that is on is pressed and follows the mouse; its release is the window's.
    m_X = CScale(0.0, 2.0);
    // The fit only marks the range; this owner loads no data that would fill it in, so the full
    // ranges are set by hand before the next drawing.
    m_Y = CScale(-1.2, 1.2);
    m_Cursor.SetMode(1);
    m_Cursor.SetPosition(1.0, false);
    ASSERT_EQ(Draw(*painter), 1);
    m_Owner->ClearRecords();
    // The press is exactly on the cursor line, since a press elsewhere could start a zoom.
    Press(painter, PixelOf(*painter, 1.0, 0.0));
    EXPECT_EQ(m_Owner->LastLevel(), 5);
    Move(painter, PixelOf(*painter, 1.3, 0.0));
    EXPECT_NEAR(m_Cursor.GetPosition(), 1.3, 0.004);
    Release(painter, PixelOf(*painter, 1.3, 0.0));
    EXPECT_EQ(m_Owner->cursorReleases.load(), 1);
    // The release has to clear the hit state, or the next mouse move would go on dragging the
    // cursor.
    EXPECT_EQ(m_Cursor.GetHitState(), 0);
    RedrawAndExpectCursorAt(*painter, 1.3);
}

// A movable hit inside its box; what the painter did with it is counted.
class CountingMovable : public IMovable {
public:
    explicit CountingMovable(QRect box) : m_box(box) {}
    // A type beyond the label's own, so that code looking for labels by type doesn't treat it as
    // one.
    int GetType() const override { return kMovableLabel + 100; }
    // Ignores the transforms: the box is in pixels, so a hit doesn't depend on the current zoom.
    int HitTest(const ITransform*, const ITransform*, const RECT*, POINT p) override {
        return m_box.contains(p.x, p.y) ? 1 : 0;
    }
    void OnPress(const ITransform*, const ITransform*, const RECT*, POINT) override { ++presses; }
    // Returns the new count, which is above 0 from the first drag on and so reports a change.
    int DragTo(const ITransform*, const ITransform*, const RECT*, POINT) override { return ++drags; }
    void Release(Owner*) override {
        ++releases;
        // The pressed state belongs to the movable, so Release and CancelPress both have to clear
        // it; otherwise it would still count as held after the mouse button is up.
        m_pressed = 0;
    }
    void CancelPress(Owner*) override {
        ++cancels;
        m_pressed = 0;
    }
    int presses = 0, drags = 0, releases = 0, cancels = 0;

private:
    QRect m_box;
};

TEST_F(TimePainterTest, AShortClickOnAMovableCancelsItsPressALongOneReleasesIt) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    auto* painter = MakeTime(lines[0]);
    ASSERT_EQ(Draw(*painter), 1);
    const QPoint at = PixelOf(*painter, 1.0, 0.8);
    CountingMovable movable(QRect(at - QPoint(10, 10), QSize(20, 20)));
    m_Owner->movables = {&movable};
    // The time the button was held decides, even though the mouse moved 3 pixels in both cases: 50
    // ms cancels the press and reports level 5, 500 ms completes the move and reports level 2.
    const struct {
        uint64_t heldMs;
        int cancels, releases, level;
    } cases[] = {{50, 1, 0, 5}, {500, 0, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        // Assigning over the object resets its counters while the address stays the same, so the
        // pointer in the owner's list remains good.
        movable = CountingMovable(QRect(at - QPoint(10, 10), QSize(20, 20)));
        m_Owner->ClearRecords();
        // The hover marks it hit, the press takes it, the drag moves it.
        Move(painter, at, Qt::NoButton);
        EXPECT_EQ(m_Owner->LastLevel(), 5);
        // The press relies on the hit found by the hover, which is why the move without a button
        // comes first.
        EXPECT_EQ(movable.GetHitState(), 1);
        Press(painter, at);
        EXPECT_EQ(movable.presses, 1);
        Move(painter, at + QPoint(3, 0));
        EXPECT_EQ(movable.drags, 1);
        Release(painter, at + QPoint(3, 0), c.heldMs);
        EXPECT_EQ(movable.cancels, c.cancels);
        EXPECT_EQ(movable.releases, c.releases);
        EXPECT_EQ(m_Owner->LastLevel(), c.level);
        // Neither zooms: the ranges stay.
        EXPECT_DOUBLE_EQ(m_X.from, 0.0);
        EXPECT_DOUBLE_EQ(m_X.to, 2.0);
    }
}

TEST_F(TimePainterTest, MultiRecordViewPressMakesTheLineActiveAndTheFrameFollows) {
    const std::vector<CTimeRecLine*> lines = StoreSines(2);
    ASSERT_EQ(lines.size(), 2u);
    GetOwner()->multiRecord = true;
    auto* first = MakeTime(lines[0]);
    auto* second = MakeTime(lines[1]);
    // A painter counts as framed if more than half of the top row of its area has the highlight
    // colour; the row is at the edge, where the curve doesn't reach.
    const auto framed = [](IGraph& painter) {
        const QRect area = painter.GetArea().GetRect();
        return CountInRow(DisplayImage(painter), area.top(), area.left(), area.right(), ToQColor(kHighlight),
                          30) > area.width() / 2;
    };
    // The second line is chosen first and then the first one, so being active has to move in both
    // directions.
    for (IGraph* active : {static_cast<IGraph*>(second), static_cast<IGraph*>(first)}) {
        Draw(*first);
        Draw(*second);
        const QPoint p = PixelOf(*active, 1.0, 0.9);
        Press(active, p);
        Release(active, p, 50);
        // Both are drawn again after the click, because the line that was active before must lose
        // its frame as well.
        Draw(*first);
        Draw(*second);
        EXPECT_EQ(lines[0]->IsActiveRecord(), active == first);
        EXPECT_EQ(lines[1]->IsActiveRecord(), active == second);
        EXPECT_EQ(framed(*first), active == first);
        EXPECT_EQ(framed(*second), active == second);
    }
    // One update of the cursor bar for each of the two presses, as the bar shows values of the
    // active record.
    EXPECT_EQ(m_Owner->cursorBarUpdates, 2);
    SavePicture(DisplayImage(*first), "time-multi");
}

// The time painter asks through CollectLineMovables and the orbit painter through
// GetMovablesForPainter, and only under their own kind of window. Under another kind, and for the
// base painter, the result is 0 and the list stays empty, without even the cursor.
TEST_F(TimePainterTest, EachPainterAsksItsOwnKindOfWindowForItsMovables) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    CMovableLabel label;
    label.Setup(QStringLiteral("a"), QStringLiteral("A"), 1.0, 0.5, 1.0, 0.5, CMovableLabel::kShowBox,
                CMovableLabel::kUserLabel, 1);
    GetOwner()->movables = {&label};
    // The three painters share one owner, one line and one cursor, so the differences in the cases
    // come from the painter class and the window kind alone.
    auto* time = MakeTime<CGraphTime>(lines[0]);
    auto* orbit = MakeTime<CGraphOrbitTime>(lines[0], 4);
    auto* base = MakeTime<CGraphTimeBase>(lines[0]);
    const struct {
        IGraph* painter;
        int kind;
        int result, collect, orbit;
    } cases[] = {
        {time, IGraphWnd::kGraphWndTime, 1, 1, 0},   {time, IGraphWnd::kGraphWndOrbit, 0, 0, 0},
        {orbit, IGraphWnd::kGraphWndOrbit, 1, 0, 1}, {orbit, IGraphWnd::kGraphWndTime, 0, 0, 0},
        {orbit, IGraphWnd::kGraphWndOther, 0, 0, 0}, {base, IGraphWnd::kGraphWndTime, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.painter == time    ? "time"
                                            : c.painter == orbit ? "orbit"
                                                                 : "base")
                                        << " kind " << c.kind);
        m_Owner->kind = c.kind;
        m_Owner->collectCalls = 0;
        m_Owner->orbitCalls = 0;
        m_Owner->askedFor = nullptr;
        std::vector<IMovable*> movables;
        EXPECT_EQ(c.painter->GetMovables(movables), c.result);
        EXPECT_EQ(m_Owner->collectCalls, c.collect);
        EXPECT_EQ(m_Owner->orbitCalls, c.orbit);
        if (c.result) {
            // The cursor first, for the hit tests, then the window's label.
            ASSERT_EQ(movables.size(), 2u);
            EXPECT_EQ(movables[0], &m_Cursor);
            EXPECT_EQ(movables[1], &label);
        } else {
            EXPECT_TRUE(movables.empty());
        }
        if (c.orbit) {
            // The orbit window is asked with the provider of the painter, so it can tell which
            // line the movables are wanted for.
            EXPECT_EQ(m_Owner->askedFor, lines[0]);
        }
    }
    // Without movables of its own the base painter still draws the cursor and the captions.
    m_Owner->kind = IGraphWnd::kGraphWndTime;
    m_Cursor.SetMode(1);
    m_Cursor.SetPosition(0.7, false);
    RedrawAndExpectCursorAt(*base, 0.7);
    // The orbit painter under its window shows the window's label and the cursor.
    m_Owner->kind = IGraphWnd::kGraphWndOrbit;
    // The overlay pass draws what GetMovables returns, so the window kind has to be set before it.
    RedrawAndExpectCursorAt(*orbit, 0.7);
    const QImage image = DisplayImage(*orbit);
    const QPoint p = PixelOf(*orbit, label.m_TextX, label.m_TextY);
    EXPECT_TRUE(AnyColorIn(image, QRect(p, QSize(label.m_BoxWidth, 3)), ToQColor(overlay_test::kLabelBlue)));
    SavePicture(image, "orbit-time");
}

} // namespace

namespace {

// A time window with the real update worker: its levels draw the painter on the worker.
class WorkerTimeOwner : public IGraphWnd {
public:
    // Keeps the three pointers without owning them, so the line, the view and the cursor have to
    // outlive the window.
    WorkerTimeOwner(IProviderTimeLine* line, GraphView* view, ICCursor* cursor)
        : IGraphWnd(nullptr, nullptr), m_line(line), m_view(view), m_cursor(cursor) {}
    int GetGraphWndKind() const override { return kGraphWndTime; }
    void CreatePainters() override {
        painter = new CGraphTime(this, 1);
        painter->Create(this, RECT::FromQRect(ClientToWidget(GetClientRect().ToQRect())),
                        platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
        // The painter watches the window's own flag, which lets a running drawing be stopped when
        // a newer request comes in.
        painter->SetAbortFlag(&abortRequested);
        painter->SetProvider(m_line);
        painter->SetGraphView(m_view);
        painter->SetCursor(m_cursor);
        // The ranges live in the owner. A zoom by the mouse writes them through these pointers,
        // and the next drawing reads them.
        painter->SetPainterScales(&x, &y);
    }
    // Counts requests before the base decides what to do with them, so the number includes
    // requests that are later merged into one drawing.
    int TryRequestUpdate(int level) override {
        ++requests;
        return IGraphWnd::TryRequestUpdate(level);
    }
    // The record is already loaded by the fixture, so loading and preparing just report success
    // and the levels go straight on to the drawing.
    int LoadGraphData() override { return 1; }
    int PrepareGraphData() override { return 1; }
    // A range switched to fitting takes the line's extent again.
    int AssignPainterData() override {
        // A fitted range has no usable limits until it is filled in here, so this step has to come
        // before the drawing.
        if (x.IsAutoFit())
            x = CScale(0.0, 2.0);
        if (y.IsAutoFit())
            y = CScale(-1.2, 1.2);
        return 1;
    }
    int DrawPainters() override {
        ++draws;
        // Without a painter the result is 0, which covers calls after DestroyPainters has run.
        return painter ? painter->DrawContent() : 0;
    }
    void DrawPainterOverlays() override {
        if (painter)
            painter->RedrawOverlays();
    }
    void RefreshPainters(bool) override {
        if (painter)
            painter->InvalidateLocked();
    }
    void DestroyPainters() override {
        if (!painter)
            return;
        // The window is destroyed before the object is deleted, and the pointer is then cleared so
        // that the other methods, and a second call of this one, find nothing to do.
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    }

    CGraphTime* painter = nullptr;
    CScale x{0.0, 2.0};
    CScale y{-1.2, 1.2};
    // Atomic because the worker counts up while the test reads on the GUI thread; the request
    // counter is atomic for the same reason.
    std::atomic<int> draws{0};
    std::atomic<int> requests{0};

private:
    IProviderTimeLine* m_line;
    GraphView* m_view;
    ICCursor* m_cursor;
};

// Gestures run on the GUI thread while the worker may be drawing the same painter. Afterwards the
// test needs three things: the worker comes to rest, requests were made and drawn, and the line
// can still be seen in the picture.
TEST_F(TimePainterTest, MouseOnTheGuiThreadWhileTheWorkerDrawsNeitherBlocksNorLosesTheGraph) {
    const std::vector<CTimeRecLine*> lines = StoreSines();
    ASSERT_EQ(lines.size(), 1u);
    g_UserGlobalSettings.DefTimeCursor = 1;
    auto* owner = new WorkerTimeOwner(lines[0], &m_Records.View(), &m_Cursor);
    owner->Create(m_Host.get(), {0, 0, 840, 560}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 2);
    owner->StartGraph();
    // Waits until no update above level 1 is pending. Ranges, transforms and pictures are touched
    // from the test only after this, when the worker isn't using them.
    const auto idle = [owner] { return WaitFor([owner] { return owner->pendingLevel.load() <= 1; }); };
    ASSERT_TRUE(idle());
    CGraphTime* painter = owner->painter;
    ASSERT_NE(painter, nullptr);
    // Presses, drags and releases come while the worker draws what the last one asked for:
    // zooms, fits and clicks that place the cursor. Their points are taken from the first
    // picture, while the worker is idle: it makes the transforms again for each drawing.
    std::vector<QPoint> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(PixelOf(*painter, 0.4 + 0.01 * i, 1.0));
    const QPoint b = PixelOf(*painter, 1.6, -1.0);
    const QPoint c = PixelOf(*painter, 1.0, 0.0);
    for (const QPoint& a : starts) {
        // Each round drags down and right to zoom, back up and left to fit, and then clicks to
        // place the cursor.
        Drag(painter, a, b);
        Drag(painter, b, a);
        Press(painter, c);
        Release(painter, c, 50);
        // Lets posted events run between the rounds, so that paint events and messages from the
        // worker mix with the mouse input.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(idle());
    // Twenty rounds of three gestures make 60 chances for a request. The limit of 40 leaves room
    // for gestures that ask for nothing because the timing changed what they meant.
    EXPECT_GT(owner->requests.load(), 40);
    // Far fewer drawings than requests are fine, as requests that pile up during a drawing can be
    // met by one later drawing.
    EXPECT_GE(owner->draws.load(), 2);
    // Which gestures zoomed depends on the timing; the full ranges drawn again show the line.
    owner->x = CScale(0.0, 2.0);
    // Written directly, which is possible only because the worker is idle; the request after it
    // makes the worker draw with these ranges.
    owner->y = CScale(-1.2, 1.2);
    owner->RequestUpdate(4);
    ASSERT_TRUE(idle());
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "time-worker");
    const QPoint crest = PixelOf(*painter, 0.025, 0.5);
    EXPECT_TRUE(AnyColorIn(image, QRect(crest - QPoint(1, 1), QSize(3, 3)), ToQColor(kSignal)));
    owner->DestroyWindow();
    // Runs a deletion that was posted and not yet carried out, so the window is gone before the
    // fixture stops the records it points to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
