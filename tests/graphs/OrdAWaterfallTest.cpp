// The order waterfall in a test owner of 800 x 500: two lines spread to the far corner even
// over a depth span of 0, gradient bars with the active record still in plain bars, and a
// single line without profile or cursor.
#include "OrdALineFake.h"
#include "PainterTestSupport.h"

#include "graphs/data/Cursor.h"
#include "graphs/painters/GraphOrdAWaterfall.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

using namespace painter_test;
using ord_test::FakeOrdALine;
using ord_test::OrdPoint;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The painter's owner in these tests. GetMovablesForPainter notes which provider it was asked
// about and adds nothing to the list, so whatever a test finds there was put in by the painter
// itself.
class OrdWaterfallOwner : public PainterTestOwner {
public:
    GraphView* GetViewParams() override { return view; }
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>&) override {
        asked = provider;
        return 1;
    }
    GraphView* view = nullptr;
    IDataProvider* asked = nullptr;
};

// The two colours of the gradient (red and blue as COLORREF).
constexpr COLORREF kGradFirst = 0x0000FF;
constexpr COLORREF kGradSecond = 0xFF0000;

// Tells a blend of red and blue from the other colours of the picture. A midpoint such as (128, 0,
// 128) passes. White and the second signal colour (255, 160, 0) fail on green, black is too dark
// in both channels, and a pure end colour fails because its channels lie 255 apart.
bool IsGradientColour(QColor c) {
    return c.green() < 60 && (c.red() > 60 || c.blue() > 60) && std::abs(c.red() - c.blue()) < 250;
}

class OrdAWaterfall : public PainterFixtureT<OrdWaterfallOwner> {
protected:
    void SetUp() override {
        PainterFixtureT<OrdWaterfallOwner>::SetUp();
        // Taken after the base set-up, so this copy holds the pinned settings, not the program's.
        m_Saved = g_UserGlobalSettings;
        view.Grid = 4;
        view.WaterfallAngle = 35;
        view.WaterfallOverlap = 60;
        // The factory form is needed because the plain MakePainter passes 0 as the second
        // constructor argument. It also creates the owner, which GetOwner then returns below.
        painter = MakePainter<CGraphOrdAWaterfall>(
            [](OrdWaterfallOwner* o) { return new CGraphOrdAWaterfall(o, 3); });
        GetOwner()->kind = IGraphWnd::kGraphWndOrderAnalysis;
        GetOwner()->view = &view;
        painter->SetScales(&x, &y, &depth);
        painter->SetGraphView(&view);
        painter->SetCursor(&cursor);
    }
    // The base tear-down must come last: it puts the program's own settings back, and the pinned
    // copy would overwrite them in the other order. It also destroys the owner while the scales,
    // view, cursor and lines given to the painter still exist.
    void TearDown() override {
        g_UserGlobalSettings = m_Saved;
        PainterFixtureT<OrdWaterfallOwner>::TearDown();
    }
    // Replaces the painter's lines with n fakes that have the same three points and differ in
    // their last argument, 0 to n - 1. The fixture owns the fakes and the painter gets plain
    // pointers, so nothing may be drawn between the clear and the painter's SetLines. Active flags
    // set on earlier fakes are lost.
    void SetLines(int n) {
        lines.clear();
        std::vector<IProviderOrdALine*> list;
        for (int i = 0; i < n; ++i) {
            lines.push_back(std::make_unique<FakeOrdALine>(
                std::vector<OrdPoint>{{1, 6, 2, 8}, {2, 4, -1, 5}, {3, 7, 1, 9}}, double(i)));
            list.push_back(lines.back().get());
        }
        painter->SetLines(list);
    }
    // Runs the three drawing steps in order but returns Draw's answer alone. The shared
    // DrawWithOverlays leaves out the final pass.
    int DrawAll() {
        RECT r;
        painter->GetPlotClientRect(&r);
        const int result = painter->Draw(painter->GetDisplayImage().GetDC(), &r);
        painter->RedrawOverlays();
        painter->RedrawFinalPass();
        return result;
    }
    // The index is not checked here, so it must be below the number of lines last drawn.
    const GraphAreaList::Area& Entry(int i) const { return painter->GetRecordLayout().Entries()[size_t(i)]; }
    RECT Plot() const { return RECT::FromQRect(painter->GetArea().GetGraphRect()); }

    cUserGlobalSettings m_Saved;
    GraphView view;
    CScale x{0, 4};
    CScale y{0, 10};
    CScale depth{0, 1};
    CCursorDynamic cursor;
    std::vector<std::unique_ptr<FakeOrdALine>> lines;
    // Belongs to the owner and goes with it; the fixture must not delete it.
    CGraphOrdAWaterfall* painter = nullptr;
};

TEST_F(OrdAWaterfall, TwoLinesGoToTheFarCornerWhateverTheDepthSpan) {
    struct Case {
        const char* what;
        int lines;
        CScale depth;
        bool farCorner;
    };
    const Case cases[] = {
        {"span 1", 2, CScale(0, 1), true},
        {"span 0", 2, CScale(0, 0), true},
        {"one line", 1, CScale(0, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLines(c.lines);
        // Assigned in place: the painter was given this object's address in SetUp, so the new span
        // needs no second SetScales.
        depth = c.depth;
        ASSERT_EQ(DrawAll(), 1);
        const RECT plot = Plot();
        const POINT corner = painter->GetDepthOrigin(nullptr);
        if (c.farCorner) {
            const POINT offset = IGraphWaterfall::ComputeDepthOffset(plot, &view);
            // The corner is the computed offset held inside the plot, at least 100 pixels from the
            // right and 10 from the top. With a plot right of 780, an offset of 720 would give
            // 680.
            EXPECT_EQ(corner.x, std::min<int>(offset.x, plot.right - 100));
            EXPECT_EQ(corner.y, std::max<int>(offset.y, plot.top + 10));
            // Without this, the checks below could also pass with both records at the plot's left.
            EXPECT_GT(corner.x, plot.left);
            // Over a span of 0 every record sits at the corner; else the front one at the
            // plot's left and the back one at the corner.
            EXPECT_EQ(Entry(1).rect.left, corner.x);
            EXPECT_EQ(Entry(1).rect.bottom, corner.y);
            EXPECT_EQ(Entry(0).rect.left, c.depth.GetSpan() == 0 ? corner.x : plot.left);
        } else {
            EXPECT_EQ(corner.x, plot.left);
            EXPECT_EQ(corner.y, plot.bottom);
            EXPECT_EQ(Entry(0).rect.left, plot.left);
        }
    }
}

TEST_F(OrdAWaterfall, GradientBarsWithTheActiveRecordInPlainBars) {
    g_UserGlobalSettings.WaterfallDrawType = 3;
    g_UserGlobalSettings.GradYClrs = {kGradFirst, kGradSecond};
    g_UserGlobalSettings.GradLogarithm = 0;
    SetLines(2);
    lines[1]->active = true;
    ASSERT_EQ(DrawAll(), 1);
    // The base image must show both records in the gradient; the active one changes in the extra
    // image alone.
    const QImage base = BaseImage(*painter);
    const QImage extra = ExtraImage(*painter);
    SavePicture(DisplayImage(*painter), "order-waterfall");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each record has its own transforms, since its place in depth shifts it, so the same
        // values give another pixel per record.
        const ITransform* tx = Entry(i).transformX.get();
        const ITransform* ty = Entry(i).transformY.get();
        // Inside the bar of order 3 (value 7) below its min/max box, left of its centre line.
        const QPoint inside(PixelOf(tx, 3) - 4, PixelOf(ty, 0.5));
        EXPECT_TRUE(IsGradientColour(base.pixelColor(inside))) << "gradient in the base image";
        if (i == 1)
            EXPECT_TRUE(IsColor(extra.pixelColor(inside), ToQColor(kSignalSecond), 30))
                << "the active record in the second signal colour";
        else
            EXPECT_TRUE(IsGradientColour(extra.pixelColor(inside)));
    }
}

TEST_F(OrdAWaterfall, ASingleLineDrawsNoProfileAndNoCursor) {
    struct Case {
        int lines;
        bool drawn;
    };
    const Case cases[] = {{2, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        SetLines(c.lines);
        lines[0]->active = true;
        cursor.SetMode(1);
        cursor.SetPosition(2.5, false);
        ASSERT_EQ(DrawAll(), 1);
        // A copy, taken before the direct DrawCursorProfile call below paints into the same image,
        // so the count covers DrawAll's output alone.
        const QImage extra = ExtraImage(*painter);
        const RECT plot = Plot();
        const int cursorPixels =
            CountInRow(extra, (plot.top + plot.bottom) / 2, plot.left, plot.right, ToQColor(kCursor), 60);
        EXPECT_EQ(cursorPixels > 0, c.drawn);
        const ITransform* tx = Entry(0).transformX.get();
        const ITransform* ty = Entry(0).transformY.get();
        // Called directly as well, to check that the answer is 0, not just that no pixels appear.
        EXPECT_EQ(painter->DrawCursorProfile(painter->GetExtraImage().GetDC(), &Entry(0).rect, tx, ty),
                  c.drawn ? 1 : 0);
    }
}

TEST_F(OrdAWaterfall, MovablesNeedTheOrderWindowAndAnActiveLine) {
    SetLines(2);
    std::vector<IMovable*> list;
    EXPECT_EQ(painter->GetMovables(list), 0) << "no active line";
    EXPECT_TRUE(list.empty());
    lines[0]->active = true;
    EXPECT_EQ(painter->GetMovables(list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), static_cast<IMovable*>(&cursor));
    EXPECT_EQ(list.back()->GetType(), kMovableWfAngleOverlap);
    // The cast gives the address of the line's IDataProvider base, the type the owner recorded.
    EXPECT_EQ(GetOwner()->asked, static_cast<IDataProvider*>(lines[0].get()));
    list.clear();
    // The line stays active, so the window kind alone accounts for the empty answer.
    GetOwner()->kind = IGraphWnd::kGraphWndFilteredOrbit;
    EXPECT_EQ(painter->GetMovables(list), 0);
    EXPECT_TRUE(list.empty());
}

// The band is reserved whatever "Always Display Z Info." says: without it the axis shows the
// front and back records' labels, with it every label that keeps apart.
TEST_F(OrdAWaterfall, TheDepthLabelSampleReservesABandAtTheRight) {
    SetLines(8);
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        g_UserGlobalSettings.WfAlwDispZDesc = on;
        ASSERT_EQ(DrawAll(), 1);
        EXPECT_EQ(painter->HasDepthBand(), 1);
        EXPECT_LT(Plot().right, painter->width() - 50);
        const std::vector<int>& shown = painter->GetShownDepthLabels();
        // Stops the test here on a short list, as front and back of an empty vector are undefined.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.front(), 0);
        EXPECT_EQ(shown.back(), 7);
        if (on)
            EXPECT_GT(shown.size(), 2u);
        else
            EXPECT_EQ(shown.size(), 2u);
    }
}

// Having no lines counts as a successful draw, while a missing scale does not. Only the x scale is
// taken away, with two lines present, so the 0 can't come from a lack of data.
TEST_F(OrdAWaterfall, MissingScalesFailAndNoLinesShowNoData) {
    RECT r;
    painter->GetPlotClientRect(&r);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &r), 1);
    painter->SetScales(nullptr, &y, &depth);
    SetLines(2);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &r), 0);
}

} // namespace
