// The octave-spectrum painter: bars at the band numbers with the band frequencies as x texts,
// the level lines, the logarithmic floor, the no-data flag, the cursor, drags and keys.
#include "PainterTestSupport.h"

#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderOctSpec.h"
#include "graphs/painters/GraphOctSpec.h"
#include "model/cells/CellXml.h"
#include "platform/ui/VirtualKeys.h"

using namespace painter_test;
using platform::ui::RECT;

namespace {

class FakeOctave : public IProviderOctSpec {
public:
    FakeOctave() {
        const double frequencies[] = {31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250};
        const double levels[] = {2, 3.5, 5, 4, 7, 9, 6, 8, 3, 1};
        // Every level lies inside the fixture's 0 to 10 value range, so no bar is cut off at the
        // top.
        for (int i = 0; i < 10; ++i)
            bands.push_back({levels[i], frequencies[i], 0});
    }
    int GetBands(std::vector<OctaveBand>& out) override {
        out = bands;
        // An empty band list is reported as failure, after the caller's list has been emptied as
        // well.
        return bands.empty() ? 0 : 1;
    }
    void GetLevelLines(std::vector<OctaveLevelLine>& out) override { out = lines; }
    int GetUnitReferenceValue(double* out) override {
        // Without a reference the caller's variable stays untouched, so only the return value
        // tells whether it was filled.
        if (!hasReference)
            return 0;
        *out = reference;
        return 1;
    }
    QString GetXUnitText() override { return QStringLiteral("Hz"); }
    QString GetYAxisText() override { return QStringLiteral("mm/s"); }
    QString GetTimeText() override { return QStringLiteral("12.03.2026 10:15:00"); }

    std::vector<OctaveBand> bands;
    std::vector<OctaveLevelLine> lines;
    double reference = 1.0;
    bool hasReference = true;
};

// A COLORREF keeps red in the lowest byte, so 0x0000FF is pure red and 0x00B000 a green of 176.
constexpr COLORREF kGraphOctSpecRed = 0x0000FF;
constexpr COLORREF kGraphOctSpecGreen = 0x00B000;

class GraphOctSpecTest : public PainterFixture {
protected:
    // The painter gets the addresses of the fixture's provider, view and scales. Tests can
    // therefore change these members after this call and draw again, and the painter can write
    // back into the scales.
    CGraphOctSpec* Make() {
        painter = MakePainter<CGraphOctSpec>();
        painter->SetProvider(&provider);
        painter->SetGraphView(&view);
        painter->SetPainterScales(&xs, &ys);
        return painter;
    }
    // Content comes first and the overlays go on top, so the image returned holds both. The
    // expectations are not fatal: the image comes back even if a step fails.
    QImage DrawAll() {
        EXPECT_EQ(painter->DrawContent(), 1);
        EXPECT_EQ(painter->RedrawOverlays(), 1);
        return DisplayImage(*painter);
    }
    const ITransform* X() {
        const ITransform* tx = nullptr;
        painter->GetTransforms(&tx, nullptr);
        return tx;
    }
    const ITransform* Y() {
        const ITransform* ty = nullptr;
        painter->GetTransforms(nullptr, &ty);
        return ty;
    }

    FakeOctave provider;
    GraphView view;
    // Half a unit is left on either side of band numbers 1 to 10, so the first and last bars have
    // room.
    CScale xs{0.5, 10.5};
    CScale ys{0, 10};
    CGraphOctSpec* painter = nullptr;
};

} // namespace

TEST_F(GraphOctSpecTest, BarsStandAtTheBandNumbersWithTheFrequenciesBelowAndTheLevelLinesOver) {
    view.Grid = 2;
    view.SpecAxeTypeY = 1;
    provider.lines = {{4.5, kGraphOctSpecRed}, {8.5, kGraphOctSpecGreen}};
    Make();
    const QImage image = DrawAll();
    const ITransform* tx = X();
    const ITransform* ty = Y();
    ASSERT_TRUE(tx && ty);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QColor signal = ToQColor(kSignal);
    const int zero = PixelOf(ty, 0.0);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Bars sit at the one-based band number, not at the frequency: index 0, 31.5 Hz, stands at
        // x = 1.
        const int px = PixelOf(tx, i + 1.0);
        const int top = PixelOf(ty, provider.bands[size_t(i)].level);
        // Filled from the baseline to the level, and nothing above it.
        EXPECT_TRUE(IsColorAt(image, px, (top + zero) / 2, signal, 30));
        // Pixel rows grow downwards, so the area above a bar runs from the plot's top to the bar's
        // top. Two rows are spared at both ends to keep edge pixels out. The level lines cross
        // this area for low bars, hence the search for the signal colour and not for any ink.
        EXPECT_FALSE(AnyColorIn(image, QRect(px - 2, plot.top() + 2, 5, top - plot.top() - 4), signal, 30));
        // The band's frequency under its bar.
        EXPECT_FALSE(InkBox(image, QRect(px - 12, plot.y() + plot.height() + 4, 25, 14)).isEmpty());
        // Between two bars the background.
        const int gap = PixelOf(tx, i + 1.5);
        // At half the plot's height, value 5 on this axis, only the taller bars, such as 7 and 9,
        // could spill into the gap. For the last band the gap lies at 10.5, the right end of the
        // axis.
        EXPECT_FALSE(AnyColorIn(image, QRect(gap - 1, (zero + plot.top()) / 2, 3, 3), signal, 30));
    }
    // The level lines across the plot at their values' pixels, in their colours.
    for (const OctaveLevelLine& line : provider.lines) {
        SCOPED_TRACE(line.value);
        const int py = PixelOf(ty, line.value);
        EXPECT_GT(CountInRow(image, py, plot.left(), plot.right(), ToQColor(line.color), 40),
                  plot.width() * 9 / 10);
        // Three rows higher the colour must be gone, which keeps the line thin.
        EXPECT_EQ(CountInRow(image, py - 3, plot.left(), plot.right(), ToQColor(line.color), 40), 0);
    }
    SavePicture(image, "octave");
}

TEST_F(GraphOctSpecTest, LogarithmicAxisFromZeroStartsAtTheFloorOrASmallerReference) {
    view.SpecAxeTypeY = 2;
    struct Case {
        bool hasReference;
        double reference;
        double from;
    } cases[] = {{true, 1.0, 0.000001}, {true, 1e-8, 1e-8}, {false, 0, 0.000001}};
    // Zero has no logarithm, so the lower bound must be replaced. The smaller of 0.000001 and the
    // reference wins: 1.0 is above the floor and changes nothing, 1e-8 lowers it, and without a
    // reference the floor stands alone.
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        provider.hasReference = c.hasReference;
        provider.reference = c.reference;
        // The draw writes the replaced bound into this scale. Without the reset the second case
        // would start from the first one's 0.000001, which is positive and would be kept.
        ys = CScale(0, 10);
        DrawAll();
        EXPECT_EQ(painter->GetYAxisType(), 2);
        EXPECT_DOUBLE_EQ(ys.from, c.from);
        const QRect plot = painter->GetArea().GetGraphRect();
        // The lower bound maps to one row below QRect::bottom(), which is y + height - 1.
        EXPECT_EQ(PixelOf(Y(), c.from), plot.y() + plot.height());
        EXPECT_EQ(PixelOf(Y(), 10.0), plot.top());
    }
    // A positive lower bound stays.
    ys = CScale(0.01, 10);
    DrawAll();
    EXPECT_DOUBLE_EQ(ys.from, 0.01);
}

TEST_F(GraphOctSpecTest, NoDataFlagLeavesTheDisplayAsDrawContentWroteIt) {
    Make();
    DrawAll();
    painter->SetNoData(true);
    ASSERT_EQ(painter->DrawContent(), 1);
    // Taken between the two passes, so the comparison below shows that the overlay pass alone
    // changes no pixel.
    const QImage before = DisplayImage(*painter);
    EXPECT_EQ(painter->RedrawOverlays(), 1);
    EXPECT_EQ(DisplayImage(*painter), before);
    EXPECT_FALSE(AnyColorIn(before, before.rect(), ToQColor(kSignal), 30));
    EXPECT_FALSE(InkBox(before, before.rect()).isEmpty());
}

TEST_F(GraphOctSpecTest, WithoutProviderNoDataAndWithoutRangesTheErrorText) {
    Make();
    painter->SetProvider(nullptr);
    QImage image = DrawAll();
    RECT client;
    painter->GetPlotClientRect(&client);
    QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    // The text is the only ink in the image, so the centre of the ink box is the centre of the
    // text.
    EXPECT_NEAR(ink.center().x(), client.Width() / 2, 3);
    const int noDataWidth = ink.width();

    painter->SetProvider(&provider);
    // A range of zero width cannot be mapped to pixels. Draw reports this with 0, while
    // DrawContent still returns 1 because the error text is its picture.
    CScale flat(3, 3);
    painter->SetPainterScales(&flat, &ys);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 0);
    image = DrawAll();
    ink = InkBox(image, image.rect());
    // "Error: Unknown" is wider than "No Data".
    EXPECT_GT(ink.width(), noDataWidth);
    EXPECT_FALSE(AnyColorIn(image, image.rect(), ToQColor(kSignal), 30));
}

TEST_F(GraphOctSpecTest, DragsUnder15PixelsOnlyRedrawTheOverlays) {
    Make();
    DrawAll();
    const QPoint c = painter->GetArea().GetGraphRect().center();
    struct Case {
        QPoint to;
        int level;
        bool zoomed;
    } cases[] = {
        {c + QPoint(10, 10), 5, false}, {c + QPoint(14, 3), 5, false}, {c + QPoint(120, 80), 4, true}};
    // Both short drags stay below 15 pixels along each axis and diagonally, about 14.1 and 14.3.
    // The long one, about 144, changes the scales and asks the owner for level 4 instead of 5.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to.x() - c.x());
        // A zoom changes the fixture's scales through the painter's pointers, so each case starts
        // from the full range.
        xs = CScale(0.5, 10.5);
        ys = CScale(0, 10);
        DrawAll();
        m_Owner->ClearRecords();
        Drag(painter, c, k.to);
        EXPECT_EQ(m_Owner->LastLevel(), k.level);
        EXPECT_EQ(!xs.IsEqual(CScale(0.5, 10.5)), k.zoomed);
        EXPECT_FALSE(IsDragRectangleSet(&painter->GetDragRect()));
    }
}

TEST_F(GraphOctSpecTest, ThePressedCursorFollowsTheMouseAndIsReleasedToTheOwner) {
    CCursorDynamic cursor;
    cursor.SetMode(1);
    Make();
    painter->SetCursor(&cursor);
    DrawAll();
    const QPoint at(PixelOf(X(), 6.0), painter->GetArea().GetGraphRect().center().y());
    m_Owner->ClearRecords();
    Press(painter, at);
    // The mouse position is a whole pixel, so the cursor lands only near 6.0. The check after the
    // move compares with that pixel's own inverse and can be far stricter.
    EXPECT_NEAR(cursor.GetPosition(), 6.0, 0.05);
    EXPECT_EQ(m_Owner->LastLevel(), 5);
    Move(painter, at + QPoint(70, 0));
    EXPECT_NEAR(cursor.GetPosition(), X()->InverseTransform(at.x() + 70), 1e-9);
    Release(painter, at + QPoint(70, 0));
    EXPECT_EQ(m_Owner->cursorReleases, 1);
    EXPECT_EQ(cursor.GetHitState(), 0);
    // With Ctrl a drag rectangle starts instead.
    const double kept = cursor.GetPosition();
    // The cursor now stands 70 pixels to the right of this point. Had the press moved it, the
    // position would fall back to about 6 and differ from the kept one.
    Press(painter, at, Qt::ControlModifier);
    EXPECT_TRUE(IsDragRectangleSet(&painter->GetDragRect()));
    Release(painter, at, 50, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), kept);
    // The cursor is drawn in the overlay pass.
    const QImage image = DrawAll();
    const QRect plot = painter->GetArea().GetGraphRect();
    EXPECT_GT(CountInColumn(image, PixelOf(X(), kept), plot.top(), plot.bottom(), ToQColor(kCursor), 60),
              plot.height() / 3);
}

TEST_F(GraphOctSpecTest, EscapeAndHomeGoToTheOwner) {
    Make();
    DrawAll();
    painter->setFocus();
    QTest::keyClick(painter, Qt::Key_Escape);
    QTest::keyClick(painter, Qt::Key_Home);
    EXPECT_EQ(m_Owner->Keys(), (std::vector<uint32_t>{platform::ui::VK_ESCAPE, platform::ui::VK_HOME}));
    // No redraw level is requested for either key, so the reaction is left entirely to the owner.
    EXPECT_TRUE(m_Owner->Levels().empty());
}
