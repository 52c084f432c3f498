// The time waterfall in a test owner of 800 x 500, on stored time records of a real SQLite file
// and on lines of given samples: the records' greys from the front to the back, negative
// samples at the baseline, the geometry of one line and of angle 0, and the
// profile at the cursor that needs two lines.
#include "PainterTestSupport.h"
#include "TimeRecordsSupport.h"

#include "controls/DragDrop.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphTimeWaterfall.h"
#include "model/cells/CellXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace painter_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The pixels of the column range where the two images differ.
int CountChanged(const QImage& a, const QImage& b, QRect r) {
    // The two images must share a size: the rectangle is clipped to a alone, and b is then read at
    // the same coordinates. Right and bottom of a QRect are inclusive, hence the <= in both loops.
    // An empty intersection gives 0.
    int n = 0;
    r &= a.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// A time line of given samples at 1 ms, at its depth value.
class TimeWaterfallFakeTimeLine : public IProviderTimeLine {
public:
    TimeWaterfallFakeTimeLine(std::vector<float> s, double z) : samples(std::move(s)), depth(z) {}
    bool GetValues(std::vector<float>& out) override {
        out = samples;
        // An empty sample list is reported as a failed read, not as a line of length zero.
        return !samples.empty();
    }
    bool GetXSpacing(double& dx) override {
        dx = 1.0;
        return true;
    }
    bool GetZValue(double& z) override {
        z = depth;
        return true;
    }
    bool GetXRange(CScale& scale) override {
        // The range ends on the last sample, not one past it: 100 samples give 0 .. 99, the same
        // span as the fixture's x scale.
        scale = CScale(0, double(samples.size()) - 1);
        return true;
    }
    double GetValueAt(double x) override {
        // The nearest sample answers, so x = 19.6 reads sample 20. Outside the samples the value
        // is 0.0, which a caller cannot tell from a real zero.
        const int i = int(std::lround(x));
        return i >= 0 && i < int(samples.size()) ? samples[size_t(i)] : 0.0;
    }
    bool IsActiveRecord() override { return active; }
    bool MakeActiveRecord() override {
        // Only this line's own flag is set; the other lines keep theirs. A test that needs a
        // single active line has to clear the rest itself.
        active = true;
        return true;
    }
    QString GetXUnitText() override { return QStringLiteral("ms"); }
    QString GetYAxisText() override { return QStringLiteral("g"); }

    std::vector<float> samples;
    double depth;
    bool active = false;
};

// 0.8 over the first half, -0.5 over the second.
std::vector<float> HalfAndHalf(int n = 100) {
    // With n = 100, samples 0 .. 49 are 0.8 and 50 .. 99 are -0.5. The tests below lean on that
    // split: sample 20 stands for the positive half and sample 75 for the negative one.
    std::vector<float> s(size_t(n), 0.8f);
    std::fill(s.begin() + n / 2, s.end(), -0.5f);
    return s;
}

// Greys have three equal channels and therefore never pass, so the records themselves cannot be
// counted as green. (0, 128, 0) passes, (100, 130, 100) does not, as green leads by 30 only.
bool IsGreenish(QColor c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

// The clip keeps pixelColor inside the image when the rectangle reaches over its edge.
int CountGreenish(const QImage& image, QRect r) {
    int n = 0;
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += IsGreenish(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// A test calls SetLines, then DrawAll, and only then reads rectangles, transforms or pixels: the
// layout entries it looks at describe the last draw. The fixture owns the lines, and the painter
// is handed plain pointers to them.
class TimeWaterfall : public PainterFixture {
protected:
    void SetUp() override {
        PainterFixture::SetUp();
        view.Grid = 4;
        view.WaterfallAngle = 35;
        view.WaterfallOverlap = 60;
        painter = MakePainter<CGraphTimeWaterfall>(
            [](PainterTestOwner* o) { return new CGraphTimeWaterfall(o, 3); });
        // The painter receives addresses, not values. A test may therefore assign x, depth or
        // view.WaterfallAngle after SetUp, and the next Draw works with the new value. In the
        // other direction, dragging the handle writes the new angle and overlap into this same
        // view.
        painter->SetScales(&x, &y, &depth);
        painter->SetGraphView(&view);
        painter->SetCursor(&cursor);
    }
    void SetLines(int n) {
        lines.clear();
        for (int i = 0; i < n; ++i)
            lines.push_back(std::make_unique<TimeWaterfallFakeTimeLine>(HalfAndHalf(), double(i)));
        painter->ClearLines();
        for (auto& line : lines)
            painter->AddLine(line.get());
        // The depth scale reaches from the first line's depth to the last's, so 3 lines give 0 ..
        // 2. One line would give 0 .. 0, a scale without span; the lower bound of 1 turns it into
        // 0 .. 1.
        depth = CScale(0, std::max(n - 1, 1));
    }
    // The three passes run in the order base picture, overlays, final pass. The returned value is
    // that of Draw alone, 1 for a finished picture and 0 for one that was given up.
    int DrawAll() {
        RECT r;
        painter->GetPlotClientRect(&r);
        const int result = painter->Draw(painter->GetDisplayImage().GetDC(), &r);
        painter->RedrawOverlays();
        painter->RedrawFinalPass();
        return result;
    }
    // Entry i belongs to the i-th line added, with 0 at the front. The index is not checked, so a
    // draw with more than i lines must have come first.
    RECT RecordRect(int i) const { return painter->GetRecordLayout().Entries()[size_t(i)].rect; }
    RECT Plot() const { return RECT::FromQRect(painter->GetArea().GetGraphRect()); }
    // The transform stays owned by the layout entry. Ask for it again after another draw rather
    // than keeping the pointer across it.
    const ITransform* Ty(int i) const {
        return painter->GetRecordLayout().Entries()[size_t(i)].transformY.get();
    }
    const ITransform* Tx(int i) const {
        return painter->GetRecordLayout().Entries()[size_t(i)].transformX.get();
    }

    GraphView view;
    CScale x{0, 99};
    CScale y{-1, 1};
    CScale depth{0, 2};
    CCursorDynamic cursor;
    std::vector<std::unique_ptr<TimeWaterfallFakeTimeLine>> lines;
    CGraphTimeWaterfall* painter = nullptr;
};

TEST(TimeWaterfallGrey, FromBlackAtTheFrontToLightGreyAtTheBack) {
    struct Case {
        int index, count, grey;
    };
    // The expected greys follow index * 200 / (count - 1): record 1 of 3 gives 200 / 2 = 100 and
    // record 4 of 5 gives 800 / 4 = 200. A single record would divide by zero in that formula and
    // is expected at the middle value 100.
    const Case cases[] = {{0, 3, 0}, {1, 3, 100}, {2, 3, 200}, {0, 5, 0}, {4, 5, 200}, {0, 1, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(CGraphTimeWaterfall::RecordGrey(c.index, c.count), c.grey) << c.index << " of " << c.count;
}

TEST_F(TimeWaterfall, RecordsInTheirGreysWithNegativeSamplesAtTheBaseline) {
    SetLines(3);
    ASSERT_EQ(DrawAll(), 1);
    const QImage base = BaseImage(*painter);
    const int greys[] = {0, 100, 200};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The top edge of the positive half, at the x of sample 20, in the record's grey.
        const int px = PixelOf(Tx(i), 20);
        // Each record has its own transforms, since it is shifted along the depth axis. The value
        // 0.8 therefore lies on a different row for each i, and the edge may land on the computed
        // row or on the next one.
        const int top = PixelOf(Ty(i), 0.8);
        const QColor grey(greys[i], greys[i], greys[i]);
        EXPECT_TRUE(IsColorAt(base, px, top, grey, 12) || IsColorAt(base, px, top + 1, grey, 12));
    }
    // The front record's negative half lies on the baseline: its edge at y(0), nothing below.
    const int px = PixelOf(Tx(0), 75);
    // Black is the front record's grey, so black in this column belongs to its curve. It has to
    // appear within one row of y(0), and must be absent from three rows below that down to
    // y(-0.5), where the curve would run if the sample were drawn at its own value.
    const int zero = PixelOf(Ty(0), 0);
    EXPECT_GT(CountInColumn(base, px, zero - 1, zero + 1, Qt::black, 30), 0);
    EXPECT_EQ(CountInColumn(base, px, zero + 3, PixelOf(Ty(0), -0.5) + 2, Qt::black, 30), 0);
}

TEST_F(TimeWaterfall, OneLineHasNoOffsetNoProfileAndTheMiddleGrey) {
    SetLines(1);
    // The vertical cursor line depends on an active record, so one is needed before the overlay
    // can be compared.
    lines[0]->active = true;
    cursor.SetMode(1);
    cursor.SetPosition(20, false);
    ASSERT_EQ(DrawAll(), 1);
    const RECT plot = Plot();
    // With a single record there is no depth to spread over: the record's rectangle starts in the
    // plot's lower left corner, and the depth axis has its origin at the same left edge.
    EXPECT_EQ(RecordRect(0).left, plot.left);
    EXPECT_EQ(RecordRect(0).bottom, plot.bottom);
    EXPECT_EQ(painter->GetDepthOrigin(nullptr).x, plot.left);
    // The cursor line alone: the overlay differs from the base image in the cursor's column
    // only (the active record is redrawn in its own colour, so compare above its top).
    const QImage extra = ExtraImage(*painter);
    const QImage base0 = BaseImage(*painter);
    const int cx = PixelOf(Tx(0), 20);
    // Three rows above the curve's top edge, so the recoloured active record stays out of both
    // comparisons. The first covers the three columns around the cursor, the second 40 columns
    // starting 4 pixels to its right, where a profile or a wider mark would show.
    const int above = PixelOf(Ty(0), 0.8) - 3;
    EXPECT_GT(CountChanged(extra, base0, QRect(cx - 1, plot.top, 3, above - plot.top)), 0);
    EXPECT_EQ(CountChanged(extra, base0, QRect(cx + 4, plot.top, 40, above - plot.top)), 0);
    // Without the active state the record is drawn in its own grey again, which for one of one is
    // 100.
    lines[0]->active = false;
    ASSERT_EQ(DrawAll(), 1);
    const QImage base = BaseImage(*painter);
    EXPECT_TRUE(IsColorAt(base, PixelOf(Tx(0), 20), PixelOf(Ty(0), 0.8), QColor(100, 100, 100), 12) ||
                IsColorAt(base, PixelOf(Tx(0), 20), PixelOf(Ty(0), 0.8) + 1, QColor(100, 100, 100), 12));
}

TEST_F(TimeWaterfall, TheProfileNeedsTwoLinesAndACursorInsideX) {
    struct Case {
        int lines;
        double cursorAt;
        bool profile;
    };
    // The x scale is 0 .. 99, so a cursor at 150 lies outside it and gives no profile even with
    // three lines. The last case has a valid cursor but only one line.
    const Case cases[] = {{3, 20, true}, {3, 150, false}, {1, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, cursor at " << c.cursorAt);
        SetLines(c.lines);
        cursor.SetMode(1);
        cursor.SetPosition(c.cursorAt, false);
        ASSERT_EQ(DrawAll(), 1);
        const QImage extra = ExtraImage(*painter);
        // No active line: no cursor line, so green can only come from the profile.
        EXPECT_EQ(CountGreenish(extra, painter->GetArea().GetGraphRect()) > 0, c.profile);
    }
}

TEST_F(TimeWaterfall, AngleZeroKeepsRecordsOnTheLeftEdgeAndLiftsThemByTheOverlap) {
    view.WaterfallAngle = 0;
    view.WaterfallOverlap = 80;
    SetLines(3);
    ASSERT_EQ(DrawAll(), 1);
    const RECT plot = Plot();
    // The rectangle's bottom is its last row, so the height needs the + 1.
    const int h = plot.bottom - plot.top + 1;
    // An overlap of 80 % leaves 20 % of the height as the rise of the last record. For a height of
    // 400 that is 80 pixels, and the three records sit 0, 40 and 80 pixels above the plot's
    // bottom.
    const double rise = h - 0.8 * h;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RecordRect(i).left, plot.left);
        EXPECT_NEAR(RecordRect(i).bottom, plot.bottom - rise * i / 2, 1.0);
    }
}

TEST_F(TimeWaterfall, NoDataAndZeroSpan) {
    RECT r;
    painter->GetPlotClientRect(&r);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &r), 1) << "no lines: the no-data text";
    EXPECT_FALSE(InkBox(DisplayImage(*painter), DisplayImage(*painter).rect()).isEmpty());
    // Lines are present now, so the 0 below comes from the x scale without span. Having no lines
    // is a finished drawing with result 1.
    SetLines(2);
    x = CScale(5, 5);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &r), 0);
}

TEST_F(TimeWaterfall, ARecordOutsideTheDepthScaleKeepsItsPlaceButIsNotDrawn) {
    struct Case {
        CScale depth;
        bool backDrawn;
    };
    const Case cases[] = {{CScale(0, 2), true}, {CScale(0, 1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth.GetMax());
        SetLines(3);
        // This has to follow SetLines, which sets the depth scale to 0 .. 2 itself. With 0 .. 1
        // the third line, at depth 2, falls outside.
        depth = c.depth;
        ASSERT_EQ(DrawAll(), 1);
        // The layout and the labels still count all three records, so the two visible ones keep
        // their places and greys when the scale is narrowed.
        EXPECT_EQ(painter->GetRecordLayout().Count(), 3);
        EXPECT_EQ(painter->GetDepthLabels().size(), 3u);
        // The back record is the only one in (200, 200, 200) inside the plot (the axis texts'
        // smoothing lies outside it).
        const QImage base = BaseImage(*painter);
        const QRect plot = painter->GetArea().GetGraphRect().adjusted(2, 2, -2, -2);
        EXPECT_EQ(AnyColorIn(base, plot, QColor(200, 200, 200), 4), c.backDrawn);
    }
}

TEST_F(TimeWaterfall, AnAbortStopsTheDrawing) {
    SetLines(3);
    GetOwner()->abortRequested = 1;
    RECT r;
    painter->GetPlotClientRect(&r);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &r), 0);
    GetOwner()->abortRequested = 0;
}

TEST_F(TimeWaterfall, TheHandleDraggedToThePlotsTopLeftSetsAngle90AndOverlap0) {
    SetLines(3);
    ASSERT_EQ(DrawAll(), 1);
    // The handle sits at the origin of the depth axis. It is read after the draw because the
    // layout fixes its place.
    const POINT corner = painter->GetDepthOrigin(nullptr);
    const RECT plot = Plot();
    GetOwner()->ClearRecords();
    // No active record: the handle still answers the hover and the drag.
    Move(painter, QPoint(corner.x + 3, corner.y + 3), Qt::NoButton);
    EXPECT_EQ(GetOwner()->LastLevel(), 6) << "the hover lights the handle";
    Drag(painter, QPoint(corner.x + 3, corner.y + 3), QPoint(plot.left, plot.top));
    EXPECT_EQ(GetOwner()->LastLevel(), 4) << "the released handle redraws the waterfall";
    // The plot's top left corner is straight above its lower left one, hence 90 degrees. The rise
    // is then the full plot height, which is what an overlap of 0 means.
    EXPECT_NEAR(view.WaterfallAngle, 90, 1e-9);
    EXPECT_NEAR(view.WaterfallOverlap, 0, 1e-9);
}

TEST_F(TimeWaterfall, AClickOnARecordsDepthLabelMakesItsLineActive) {
    SetLines(3);
    ASSERT_EQ(DrawAll(), 1);
    const RECT back = RecordRect(2);
    // The depth label is anchored at the lower right corner of its record's rectangle.
    const QPoint anchor(back.right, back.bottom);
    Move(painter, anchor, Qt::NoButton);
    // Cleared after the hover, so the level checked below can only come from the press.
    GetOwner()->ClearRecords();
    Press(painter, anchor);
    EXPECT_TRUE(lines[2]->active);
    EXPECT_FALSE(lines[0]->active);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, anchor, 50);
}

TEST_F(TimeWaterfall, TheMouseRunsWhileTheWorkerLaysTheRecordsOutAgain) {
    SetLines(3);
    ASSERT_EQ(DrawAll(), 1);
    // Read before the worker starts, because the entries are replaced while it draws. The mouse
    // loop works from this copy.
    const RECT front = RecordRect(0);
    std::atomic<bool> done{false};
    std::atomic<int> drawn{0};
    std::thread worker([&] {
        // The rectangle is built from the fixture's constants, so the worker does not query the
        // painter for it.
        RECT r{0, 0, kPainterWidth - 1, kPainterHeight - 1};
        for (int i = 0; i < 40; ++i) {
            drawn += painter->Draw(painter->GetDisplayImage().GetDC(), &r);
            painter->RedrawOverlays();
            painter->RedrawFinalPass();
        }
        done = true;
    });
    // Hover, press, drag and release over the records while they are laid out anew.
    const POINT start{front.left + 40, (front.top + front.bottom) / 2};
    int step = 0;
    while (!done) {
        // The point wanders over 50 columns and 30 rows. A press comes at steps 0, 10, 20 and a
        // release at 5, 15, 25, so half of the moves with the button flag belong to a drag and the
        // others arrive without a press before them.
        const POINT p{start.x + (step % 50), start.y - (step % 30)};
        painter->OnMouseMove(0, p);
        if (step % 10 == 0)
            painter->OnLButtonDown(0, p);
        painter->OnMouseMove(MK_LBUTTON, POINT{p.x + 20, p.y + 10});
        if (step % 10 == 5)
            painter->OnLButtonUp(0, p);
        ++step;
    }
    // The join comes before the checks. A sum of 40 means that each of the 40 draws returned 1,
    // undisturbed by the mouse calls.
    worker.join();
    EXPECT_EQ(drawn.load(), 40);
    EXPECT_GT(step, 0);
}

TEST_F(TimeWaterfall, MovablesAreTheCursorAndTheHandle) {
    std::vector<IMovable*> list;
    // The result is a success flag, not a count: it is 1 while two movables are listed. No lines
    // are needed for it.
    EXPECT_EQ(painter->GetMovables(list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], static_cast<IMovable*>(&cursor));
    EXPECT_EQ(list[1]->GetType(), kMovableWfAngleOverlap);
}

// Three stored records of a sine of growing amplitude, drawn through their real lines.
class TimeWaterfallOnRecords : public PainterFixture {
protected:
    void SetUp() override {
        PainterFixture::SetUp();
        m_Records.Start();
    }
    void TearDown() override {
        m_Records.Stop();
        PainterFixture::TearDown();
    }
    time_records::TimeRecords m_Records;
};

TEST_F(TimeWaterfallOnRecords, DrawsTheStoredRecordsBackToFrontAboveTheBaseline) {
    std::vector<std::vector<float>> values(3, std::vector<float>(400));
    // The amplitudes are 0.3, 0.6 and 0.9 with a period of 100 samples, so the first peak is at
    // sample 25 and the first trough at 75.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 400; ++i)
            values[size_t(r)][size_t(i)] = float((r + 1) * 0.3 * std::sin(2 * M_PI * i / 100.0));
    m_Records.Store(values, {}, 1.0);
    std::vector<CTimeRecLine*> lines = m_Records.OpenLines();
    ASSERT_EQ(lines.size(), 3u);
    GraphView& view = m_Records.View();
    view.Grid = 4;
    view.WaterfallAngle = 35;
    view.WaterfallOverlap = 60;
    double z0 = 0, z2 = 0;
    ASSERT_TRUE(lines[0]->GetZValue(z0));
    ASSERT_TRUE(lines[2]->GetZValue(z2));
    // As the time window sets it: from the first line's depth value to the last's.
    CScale depth(z0, z2);
    double dx = 0;
    ASSERT_TRUE(lines[0]->GetXSpacing(dx));
    // 400 samples span 399 steps. The step is taken from the line, so the scale is in the unit the
    // line reports.
    CScale x(0, 399 * dx);
    CScale y(-1, 1);
    auto* painter =
        MakePainter<CGraphTimeWaterfall>([](PainterTestOwner* o) { return new CGraphTimeWaterfall(o, 3); });
    painter->SetScales(&x, &y, &depth);
    painter->SetGraphView(&view);
    for (CTimeRecLine* line : lines)
        painter->AddLine(line);
    RECT r;
    painter->GetPlotClientRect(&r);
    ASSERT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &r), 1);
    painter->RedrawOverlays();
    painter->RedrawFinalPass();
    SavePicture(DisplayImage(*painter), "time-waterfall");
    const QImage base = BaseImage(*painter);
    const auto& entries = painter->GetRecordLayout().Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].rect.left, RECT::FromQRect(painter->GetArea().GetGraphRect()).left);
    EXPECT_GT(entries[2].rect.left, entries[0].rect.left) << "the records spread along the depth axis";
    // The first line in front: each peak (sample 25) in its record's grey, and the front
    // trough (sample 75) drawn on the baseline, nothing below it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ITransform* tx = entries[size_t(i)].transformX.get();
        const ITransform* ty = entries[size_t(i)].transformY.get();
        const int g = CGraphTimeWaterfall::RecordGrey(i, 3);
        const int px = PixelOf(tx, 25 * dx);
        std::vector<float> samples;
        ASSERT_TRUE(lines[size_t(i)]->GetValues(samples));
        // The row comes from the sample read back out of the file, so the stored value and the
        // drawn one are compared.
        const int peak = PixelOf(ty, samples[25]);
        EXPECT_GT(CountInColumn(base, px, peak - 2, peak + 2, QColor(g, g, g), 14), 0);
    }
    const ITransform* tx = entries[0].transformX.get();
    const ITransform* ty = entries[0].transformY.get();
    const int trough = PixelOf(tx, 75 * dx);
    // The front record's trough would be at -0.3, its amplitude. The rows between the baseline and
    // that depth must hold no black.
    EXPECT_EQ(CountInColumn(base, trough, PixelOf(ty, 0) + 3, PixelOf(ty, -0.3) + 2, Qt::black, 30), 0);
}

} // namespace
