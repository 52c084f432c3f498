// The spectrum waterfall painter: the depth geometry of its records, which records it draws,
// where their areas close, the depth labels' thinning, the cursor profile, the images each
// update level redraws, the abort between records and the picture over real records.
#include "PainterHarness.h"
#include "PainterTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "controls/DrawPrimitivesText.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// A spectrum line of fixed values at a depth value; counts the copies of its values.
class FakeLine : public IProviderSpecLine {
public:
    FakeLine(std::vector<float> v, double depth) : values(std::move(v)), z(depth) {}
    bool GetValues(std::vector<float>& out) override {
        // The count tells the tests which records a drawing pass read. The callback runs before
        // the values are copied, so a test can step in during a drawing.
        ++valueCalls;
        if (onValues)
            onValues();
        out = values;
        return true;
    }
    bool GetXSpacing(double& s) override {
        s = spacing;
        return true;
    }
    // With the start at 0, value i lies at x = i × spacing.
    bool GetXStart(double& s) override {
        s = 0;
        return true;
    }
    bool GetZValue(double& value) override {
        value = z;
        return true;
    }
    bool IsActiveRecord() override { return active; }
    // Marks this line and leaves the others alone, so a line that was active before stays marked
    // as well.
    bool MakeActiveRecord() override { return active = true; }
    double GetValueAt(double x) override {
        const int i = std::clamp(int(std::lround(x / spacing)), 0, int(values.size()) - 1);
        return values[size_t(i)];
    }
    QString GetLegendText(bool) override { return QStringLiteral("Rec %1").arg(z); }
    QString GetXUnitText() override { return QStringLiteral("Hz"); }
    QString GetYAxisText() override { return QStringLiteral("mm/s"); }

    std::vector<float> values;
    double z = 0;
    double spacing = 1.0;
    bool active = false;
    int valueCalls = 0;
    std::function<void()> onValues;
};

// The spectrum window's kind, with a depth kind of its waterfall.
class WaterfallOwner : public painter_test::PainterTestOwner {
public:
    // The painter offers its movables for this kind of window; the handle test switches the kind
    // to see them disappear.
    WaterfallOwner() { kind = kGraphWndSpectrum; }
    int GetDepthKind() override { return depthKind; }
    GraphView* GetViewParams() override { return view; }
    int depthKind = 2;
    GraphView* view = nullptr;
};

class ProbedWaterfall : public CGraphSpecWaterfall {
public:
    using CGraphSpecWaterfall::CGraphSpecWaterfall;
    // Makes the painter's timer id readable, so that the abort test can see whether the timer is
    // running.
    uintptr_t TimerId() const { return m_TimerId.load(); }
};

// Draws fake lines through a real painter. Make() builds the lines and the painter, DrawContent()
// lays out and draws the records, RedrawOverlays() renews the extra image and RedrawFinalPass()
// then brings it to the display image. The painter is given pointers to the scales, view, cursor
// and lines held here, so a test can change these between two drawings and just draw again.
class SpecWaterfallTest : public painter_test::PainterFixtureT<WaterfallOwner> {
protected:
    void SetUp() override {
        PainterFixtureT::SetUp();
        // Other tests leave their cursor colour behind.
        g_GraphStyleSet.SetCursor(MakeColorRef(11, 202, 0));
        // Set for each test so that the pictures do not depend on settings changed elsewhere.
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.WaterfallDrawType = 2;
        s.WfAlwDispZDesc = 0;
        s.GradBarDispl = 0;
        s.Grid = 4;
        m_View.WaterfallAngle = 35;
        m_View.WaterfallOverlap = 80;
        m_View.Grid = 1;
        m_View.SpecAxeTypeX = 1;
        m_View.SpecAxeTypeY = 1;
    }

    // n records of 101 lines, the value of record i i + 1 (a hump of 5 at line 50), at depth i.
    ProbedWaterfall* Make(int n, int active = 0) {
        // This destroys the previous lines, so a painter still pointing to them has to be deleted
        // first, as the looping tests do.
        m_Lines.clear();
        for (int i = 0; i < n; ++i) {
            std::vector<float> v(101, float(i + 1));
            v[50] = 5.0f + float(i);
            m_Lines.push_back(std::make_unique<FakeLine>(v, double(i)));
        }
        // An index outside the records, such as -1, leaves no record active.
        if (active >= 0 && active < n)
            m_Lines[size_t(active)]->active = true;
        // The scale ends at the last record's depth. One record gives 0 .. 0, a span of nothing
        // that the painter must cope with.
        m_Depth = CScale(0, std::max(n - 1, 0));
        m_Painter = MakePainter<ProbedWaterfall>();
        GiveLines();
        // Handed over as pointers, so assigning a new range to a member reaches the painter
        // without another call.
        m_Painter->SetScales(&m_X, &m_Y, &m_Depth);
        m_Painter->SetGraphView(&m_View);
        m_Painter->SetCursor(&m_Cursor);
        m_Owner->view = &m_View;
        return m_Painter;
    }
    // Has to be called again whenever m_Lines loses or gains records, since the painter works with
    // the raw pointers collected here.
    void GiveLines() {
        std::vector<IProviderSpecLine*> lines;
        for (auto& line : m_Lines)
            lines.push_back(line.get());
        m_Painter->SetLineProviders(lines);
    }
    RECT Plot() const { return RECT::FromQRect(m_Painter->GetArea().GetGraphRect()); }
    int ValueCalls() const {
        int n = 0;
        for (auto& line : m_Lines)
            n += line->valueCalls;
        return n;
    }

    CScale m_X{0, 100};
    CScale m_Y{0, 20};
    CScale m_Depth{0, 1};
    GraphView m_View;
    CCursorDynamic m_Cursor;
    std::vector<std::unique_ptr<FakeLine>> m_Lines;
    ProbedWaterfall* m_Painter = nullptr;
};

TEST_F(SpecWaterfallTest, DepthCornerFollowsAngleAndOverlapWithinLimits) {
    // A coordinate of 0 in an expected corner means that it is not checked; the two limited cases
    // use this for the side the limit does not decide.
    struct Case {
        const char* name;
        int records;
        bool zeroSpan;
        double angle;
        double overlap;
        // The expected corner from the plot.
        std::function<POINT(const RECT&)> corner;
    } cases[] = {
        {"one record", 1, false, 35, 80,
         [](const RECT& p) {
             return POINT{p.left, p.bottom};
         }},
        {"depth span 0", 3, true, 35, 80,
         [](const RECT& p) {
             return POINT{p.left, p.bottom};
         }},
        {"angle 0 only lifts", 3, false, 0, 80,
         [](const RECT& p) {
             // Overlap 80 leaves 20 percent of the plot height as the rise, and angle 0 adds no
             // sideways shift.
             return POINT{p.left, int(p.bottom - 0.2 * (p.bottom - p.top + 1))};
         }},
        {"overlap 100 stays", 3, false, 45, 100,
         [](const RECT& p) {
             return POINT{p.left, p.bottom};
         }},
        {"small angle limited right", 3, false, 2, 50,
         [](const RECT& p) {
             // Half the height divided by tan 2° (about 0.035) would be a shift of some 14 plot
             // heights, so the corner stops 100 pixels before the right edge.
             return POINT{p.right - 100, 0};
         }},
        {"full rise limited at top", 3, false, 80, 0,
         [](const RECT& p) {
             // Overlap 0 asks for a rise of the full height, which is held 10 pixels below the
             // top.
             return POINT{0, p.top + 10};
         }},
        {"defaults", 3, false, 35, 80,
         [](const RECT& p) {
             const double rise = 0.2 * (p.bottom - p.top + 1);
             // The shift is the rise divided by the tangent of the angle: a rise of 60 pixels at
             // 35° moves the corner about 85 pixels to the right.
             return POINT{int(p.left + rise / std::tan(35 * M_PI / 180)), int(p.bottom - rise)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.records);
        m_View.WaterfallAngle = c.angle;
        m_View.WaterfallOverlap = c.overlap;
        if (c.zeroSpan) {
            // The depths move to 5 together with the scale; at their old values the records would
            // fall outside it.
            m_Depth = CScale(5, 5);
            for (auto& line : m_Lines)
                line->z = 5;
        }
        ASSERT_EQ(m_Painter->DrawContent(), 1);
        const RECT plot = Plot();
        const POINT expected = c.corner(plot);
        const POINT corner = m_Painter->GetDepthOrigin(nullptr);
        if (expected.x) {
            EXPECT_EQ(corner.x, expected.x);
        }
        if (expected.y) {
            EXPECT_EQ(corner.y, expected.y);
        }
        const auto& layout = m_Painter->GetRecordLayout().Entries();
        ASSERT_EQ(int(layout.size()), c.records);
        // The front record sits at the plot's bottom-left, the back one at the corner, every
        // one of the plot's size less the offset.
        EXPECT_EQ(layout.front().rect.left, plot.left);
        EXPECT_EQ(layout.front().rect.bottom, plot.bottom);
        EXPECT_EQ(layout.back().rect.left, corner.x);
        EXPECT_EQ(layout.back().rect.bottom, corner.y);
        EXPECT_EQ(layout.back().rect.right, plot.right);
        EXPECT_EQ(layout.back().rect.top, plot.top);
        // The window goes first, then the owner's list entry, then the painter itself, so nothing
        // refers to it when the next Make() replaces the lines.
        m_Painter->DestroyWindow();
        m_Owner->painters.clear();
        delete m_Painter;
    }
}

TEST_F(SpecWaterfallTest, RecordOutsideDepthScaleKeepsItsEntryButIsNotDrawn) {
    Make(3);
    m_Lines[2]->z = 5; // the depth scale is 0 .. 2
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    EXPECT_EQ(m_Lines[0]->valueCalls, 1);
    EXPECT_EQ(m_Lines[1]->valueCalls, 1);
    // No read of the values means that the record was skipped before any drawing work.
    EXPECT_EQ(m_Lines[2]->valueCalls, 0);
    // The skipped record keeps its layout entry and its label, so an index means the same record
    // in the lines, the layout and the labels.
    EXPECT_EQ(m_Painter->GetRecordLayout().Count(), 3);
    EXPECT_EQ(m_Painter->GetDepthLabels().size(), 3u);
}

TEST_F(SpecWaterfallTest, AreasCloseAtTheDecibelFloorOrAtZero) {
    struct Case {
        int yKind;
        double floor;
        double baseline;
    } cases[] = {{2, DBL_MAX, 1e-6}, {3, DBL_MAX, 0}, {3, -50, -50}, {1, -50, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CGraphSpecWaterfall::GetLineBaseline(nullptr, c.yKind, c.floor), c.baseline) << c.yKind;

    // A decibel axis: one record of -20 everywhere, drawn with and without a floor.
    m_View.SpecAxeTypeY = 3;
    // The range holds both possible closing values, -50 and 0, with the curve at -20 between them.
    m_Y = CScale(-60, 10);
    for (double floor : {-50.0, DBL_MAX}) {
        SCOPED_TRACE(floor);
        Make(1);
        // Overwrites the hump too, so the curve is flat and one column is enough to judge it.
        std::fill(m_Lines[0]->values.begin(), m_Lines[0]->values.end(), -20.0f);
        m_Painter->SetDecibelFloor(floor);
        ASSERT_EQ(m_Painter->DrawContent(), 1);
        const QImage image = painter_test::DisplayImage(*m_Painter);
        const ITransform* ty = m_Painter->GetRecordLayout().Entries()[0].transformY.get();
        const ITransform* tx = m_Painter->GetRecordLayout().Entries()[0].transformX.get();
        // Column 30 lies well inside the area, away from its vertical sides, which would colour
        // the wrong rows too.
        const int x = painter_test::PixelOf(tx, 30);
        const int closing = painter_test::PixelOf(ty, floor < DBL_MAX ? floor : 0.0);
        const int other = painter_test::PixelOf(ty, floor < DBL_MAX ? 0.0 : -50.0);
        const QColor signal = painter_test::ToQColor(painter_test::kSignal);
        EXPECT_GT(painter_test::CountInColumn(image, x, closing - 1, closing + 1, signal), 0);
        // The closing value of the other case must stay empty; otherwise an area closed at both
        // heights would pass.
        EXPECT_EQ(painter_test::CountInColumn(image, x, other - 1, other + 1, signal), 0);
        EXPECT_GT(painter_test::CountInColumn(image, x, painter_test::PixelOf(ty, -20) - 1,
                                              painter_test::PixelOf(ty, -20) + 1, signal),
                  0);
        m_Painter->DestroyWindow();
        m_Owner->painters.clear();
        delete m_Painter;
    }
}

TEST_F(SpecWaterfallTest, DepthLabelsAreThinnedKeepingTheBackmost) {
    g_UserGlobalSettings.WfAlwDispZDesc = 1;
    Make(12);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    ASSERT_EQ(m_Painter->HasDepthBand(), 1);
    const std::vector<int>& shown = m_Painter->GetShownDepthLabels();
    ASSERT_GE(shown.size(), 2u);
    ASSERT_LT(shown.size(), 12u);
    // The list holds record indexes from front to back, so its ends must be records 0 and 11.
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 11);
    QSize box;
    {
        // Measuring a label needs a device context. The inner block ends it and its QPainter
        // before the image they draw on.
        QImage scratch = MakeOffscreenImage(10, 10);
        QPainter qp(&scratch);
        platform::ui::Dc dc(qp);
        ASSERT_TRUE(m_Painter->GetDepthLabels()[0]->GetBoxSize(&dc, &box));
    }
    const auto& layout = m_Painter->GetRecordLayout().Entries();
    // The loop leaves out the last pair: the backmost label is kept in any case, so its distance
    // to the one before is not checked.
    for (size_t k = 1; k + 1 < shown.size(); ++k)
        EXPECT_GE(std::abs(layout[size_t(shown[k])].rect.bottom - layout[size_t(shown[k - 1])].rect.bottom),
                  box.height());
    painter_test::SavePicture(painter_test::DisplayImage(*m_Painter), "spectrum-waterfall-labels");

    // Two records a few pixels apart: one label would be left, so none are drawn.
    m_View.WaterfallOverlap = 99;
    m_Lines.resize(2);
    m_Depth = CScale(0, 1);
    // The resize destroyed ten lines the painter still points to, so the shorter list must be
    // handed over before the next drawing.
    GiveLines();
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    EXPECT_TRUE(m_Painter->GetShownDepthLabels().empty());
}

TEST_F(SpecWaterfallTest, CursorProfileNeedsTwoRecordsAndTheCursorInsideX) {
    struct Case {
        int records;
        double cursor;
        bool profile;
    } cases[] = {{3, 50, true}, {1, 50, false}, {3, 150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, cursor " << c.cursor);
        // A lower overlap lifts the back record by 60 percent of the height, which opens room
        // between the records to probe the profile.
        m_View.WaterfallOverlap = 40;
        Make(c.records);
        m_Cursor.SetMode(1);
        m_Cursor.SetPosition(c.cursor, false);
        ASSERT_EQ(m_Painter->DrawContent(), 1);
        // The profile goes into the extra image, so the overlay pass has to run before that image
        // is read.
        ASSERT_EQ(m_Painter->RedrawOverlays(), 1);
        const QImage extra = painter_test::ExtraImage(*m_Painter);
        // The profile a quarter of the way from the front to the back record at the cursor, clear
        // of the middle record's line.
        const auto& layout = m_Painter->GetRecordLayout().Entries();
        // The cursor at 150 is off the scale, so the probe is held at 100 to stay inside the plot.
        const double x = std::min(c.cursor, 100.0);
        const int fx = painter_test::PixelOf(layout.front().transformX.get(), x);
        const int bx = painter_test::PixelOf(layout.back().transformX.get(), x);
        const int fy = painter_test::PixelOf(layout.front().transformY.get(), 2.5);
        const int by = painter_test::PixelOf(layout.back().transformY.get(), 2.5);
        // The weights 3 and 1 put the probe a quarter of the way back: with fx = 100 and bx = 180
        // it lies at x = 120, plus 1.
        const QColor mid = extra.pixelColor((3 * fx + bx) / 4 + 1, (3 * fy + by) / 4);
        // The fixture's cursor colour is (11, 202, 0). A lead of 30 over red and blue accepts a
        // shade of it instead of asking for the exact colour.
        const bool greenish = mid.green() > mid.red() + 30 && mid.green() > mid.blue() + 30;
        EXPECT_EQ(greenish, c.profile) << mid.name().toStdString();
        if (c.records == 3 && c.profile)
            painter_test::SavePicture(extra, "spectrum-waterfall-profile");
        m_Painter->DestroyWindow();
        m_Owner->painters.clear();
        delete m_Painter;
    }
}

TEST_F(SpecWaterfallTest, LoadingShowsAfterResize) {
    Make(3);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    // The event loop has to run for the resize to take effect. No drawing follows, so the images
    // show what the painter puts up in the meantime.
    m_Painter->resize(600, 400);
    QCoreApplication::processEvents();
    const QImage display = painter_test::DisplayImage(*m_Painter);
    ASSERT_EQ(display.size(), QSize(600, 400));
    EXPECT_EQ(painter_test::ExtraImage(*m_Painter).size(), QSize(600, 400));
    // The text standing on the middle of the image, nothing of the old waterfall left.
    const QRect ink = painter_test::InkBox(display, display.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(std::abs(ink.center().x() - 300), 3);
    EXPECT_LE(std::abs(ink.bottom() - 200), 3);
    // The text is narrow; remains of the old waterfall would stretch the ink box across the plot.
    EXPECT_LT(ink.width(), 100);
}

TEST_F(SpecWaterfallTest, OverlayLevelsRedrawOnlyTheirImage) {
    Make(5, 2);
    m_Cursor.SetMode(1);
    // The cursor stands at 20, far from the hump at 50, so it cannot colour the pixels probed
    // there.
    m_Cursor.SetPosition(20, false);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    EXPECT_EQ(ValueCalls(), 5);
    const QImage displayAfterDraw = painter_test::DisplayImage(*m_Painter);

    // Level 5: only the active record again, into the extra image.
    ASSERT_EQ(m_Painter->RedrawOverlays(), 1);
    // Five reads from the full drawing and one more for the active record; a sixth record read
    // would mean that the overlay pass draws too much.
    EXPECT_EQ(ValueCalls(), 6);
    EXPECT_EQ(m_Lines[2]->valueCalls, 2);
    EXPECT_EQ(painter_test::DisplayImage(*m_Painter), displayAfterDraw);
    const QImage extra = painter_test::ExtraImage(*m_Painter);
    EXPECT_NE(extra, displayAfterDraw);
    // The active record highlighted at its hump.
    const auto& entry = m_Painter->GetRecordLayout().Entries()[2];
    const QPoint hump(painter_test::PixelOf(entry.transformX.get(), 50),
                      painter_test::PixelOf(entry.transformY.get(), 5.0));
    const QColor second = painter_test::ToQColor(painter_test::kSignalSecond);
    const QRect probe(hump.x() - 1, hump.y() - 1, 3, 3);
    EXPECT_TRUE(painter_test::AnyColorIn(extra, probe, second));
    // The full drawing must not show the highlight; otherwise finding it in the extra image would
    // prove nothing.
    EXPECT_FALSE(painter_test::AnyColorIn(displayAfterDraw, probe, second));

    // Level 6: no record at all, the display image from the extra one.
    ASSERT_EQ(m_Painter->RedrawFinalPass(), 1);
    // The count is unchanged, so the final pass worked from the images without reading a record.
    EXPECT_EQ(ValueCalls(), 6);
    const QImage display = painter_test::DisplayImage(*m_Painter);
    EXPECT_TRUE(painter_test::AnyColorIn(display, probe, second));
}

TEST_F(SpecWaterfallTest, AbortBetweenRecordsStopsTheTimer) {
    // Far more records than the ten that are read, so a request that is ignored shows in the
    // count.
    Make(300);
    int drawn = 0;
    bool timerRan = true;
    // The callbacks refer to locals of this test, so the lines must not be read once it has
    // returned.
    for (auto& line : m_Lines)
        line->onValues = [&] {
            timerRan = timerRan && m_Painter->TimerId() != 0;
            // The request comes in the middle of reading the tenth record. That record may be
            // finished, but an eleventh must not be started, hence exactly 10.
            if (++drawn == 10)
                m_Owner->abortRequested = 1;
        };
    RECT client;
    m_Painter->GetPlotClientRect(&client);
    // Draw() is called directly because its result is the point: 0 reports the abort.
    EXPECT_EQ(m_Painter->Draw(m_Painter->GetDisplayImage().GetDC(), &client), 0);
    m_Owner->abortRequested = 0;
    EXPECT_EQ(drawn, 10);
    EXPECT_TRUE(timerRan);
    // The timer has to be stopped on the aborted path too, not just after a complete drawing.
    EXPECT_EQ(m_Painter->TimerId(), 0u);
}

TEST_F(SpecWaterfallTest, HandleAtTheCornerSetsTheView) {
    Make(4, 0);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    std::vector<IMovable*> movables;
    m_Painter->GetMovables(movables);
    ASSERT_NE(m_Painter->GetAngleOverlay(), nullptr);
    ASSERT_FALSE(movables.empty());
    // The order matters here: the cursor comes first and the angle handle last.
    EXPECT_EQ(movables.front(), &m_Cursor);
    EXPECT_EQ(movables.back(), m_Painter->GetAngleOverlay());
    // Not the spectrum window: no movables at all.
    m_Owner->kind = IGraphWnd::kGraphWndTime;
    std::vector<IMovable*> none;
    EXPECT_EQ(m_Painter->GetMovables(none), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(SpecWaterfallTest, DraggingTheHandleSetsAngleAndOverlap) {
    Make(4, 0);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    const POINT corner = m_Painter->GetDepthOrigin(nullptr);
    const RECT plot = Plot();
    QWidget* widget = m_Painter;
    // Forgets the levels requested so far, so that LastLevel() speaks of the mouse actions below.
    m_Owner->ClearRecords();
    // Hovering the corner lights the handle up (the display image only).
    Move(widget, QPoint(corner.x + 3, corner.y - 3), Qt::NoButton);
    ASSERT_NE(m_Painter->GetAngleOverlay(), nullptr);
    EXPECT_EQ(m_Painter->GetAngleOverlay()->GetHitState(), 1);
    EXPECT_EQ(m_Owner->LastLevel(), 6);
    // The hover just requested level 6; the test runs the passes itself before looking at the
    // picture.
    ASSERT_EQ(m_Painter->RedrawOverlays(), 1);
    ASSERT_EQ(m_Painter->RedrawFinalPass(), 1);
    EXPECT_TRUE(painter_test::AnyColorIn(painter_test::DisplayImage(*m_Painter),
                                         QRect(corner.x - 3, corner.y - 3, 7, 7), QColor(255, 244, 79), 10));
    // Pressed and dragged to the plot's top-left: overlap 0 and angle 90; released, level 4.
    Press(widget, QPoint(corner.x + 3, corner.y - 3));
    EXPECT_EQ(m_Painter->GetAngleOverlay()->IsPressed(), 1);
    // The mouse is above the plot's top and straight over its left edge. A rise of at least the
    // full height gives overlap 0, and no sideways shift gives angle 90.
    Move(widget, QPoint(plot.left, plot.top - 30));
    EXPECT_EQ(m_Owner->LastLevel(), 6);
    EXPECT_EQ(m_View.WaterfallOverlap, 0);
    EXPECT_EQ(m_View.WaterfallAngle, 90);
    Release(widget, QPoint(plot.left, plot.top - 30));
    // While dragging, level 6 is enough to move the handle; the release asks for level 4, since
    // the records need a new layout.
    EXPECT_EQ(m_Owner->LastLevel(), 4);
    EXPECT_EQ(m_Painter->GetAngleOverlay()->IsPressed(), 0);
    // The next drawing lifts the back record to the top limit.
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    EXPECT_EQ(m_Painter->GetDepthOrigin(nullptr).y, Plot().top + 10);
}

TEST_F(SpecWaterfallTest, ClickOnAHighlightedDepthLabelActivatesItsRecord) {
    Make(4, 0);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    QWidget* widget = m_Painter;
    const POINT anchor = m_Painter->GetDepthLabels()[2]->GetAnchor();
    m_Owner->ClearRecords();
    // Pointed at: the label lights up alone; the depth band shows the front and back ones.
    ASSERT_EQ(m_Painter->HasDepthBand(), 1);
    // The label of record 2 is not among the shown ones, yet it must still react to the mouse at
    // its anchor.
    EXPECT_EQ(m_Painter->GetShownDepthLabels(), (std::vector<int>{0, 3}));
    Move(widget, QPoint(anchor.x + 2, anchor.y + 1), Qt::NoButton);
    const auto& labels = m_Painter->GetDepthLabels();
    EXPECT_EQ(labels[2]->GetHitState(), 1);
    EXPECT_EQ(labels[0]->GetHitState(), 0);
    EXPECT_EQ(labels[3]->GetHitState(), 0);
    EXPECT_EQ(labels[1]->GetHitState(), 0);
    // Moving away clears them and asks for the display image again.
    Move(widget, QPoint(anchor.x + 200, anchor.y - 200), Qt::NoButton);
    EXPECT_EQ(labels[2]->GetHitState(), 0);
    EXPECT_EQ(m_Owner->LastLevel(), 6);
    // The label is pointed at again before the press, because a click counts on a highlighted
    // label and the move away has cleared it.
    Move(widget, QPoint(anchor.x + 2, anchor.y + 1), Qt::NoButton);
    Press(widget, QPoint(anchor.x + 2, anchor.y + 1));
    EXPECT_TRUE(m_Lines[2]->active);
    // Another active record changes the highlight in the extra image, so level 5 is requested and
    // not a full drawing.
    EXPECT_EQ(m_Owner->LastLevel(), 5);
    Release(widget, QPoint(anchor.x + 2, anchor.y + 1));
}

TEST_F(SpecWaterfallTest, WheelZoomsAboutTheMouseKeepingAZeroStart) {
    Make(3, 0);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    const auto& front = m_Painter->GetRecordLayout().Entries().front();
    const QPoint inFront(painter_test::PixelOf(front.transformX.get(), 50),
                         painter_test::PixelOf(front.transformY.get(), 10));
    // The value under the mouse stays where it is; the from stays at 0.
    const double xv = front.transformX->InverseTransform(inFront.x());
    struct Case {
        int delta;
        double factor;
    } cases[] = {{60, 0}, {120, 0.1}, {-240, -0.2}};
    for (const Case& c : cases) {
        // Both scales start afresh, otherwise the zooms of the cases would add up.
        m_X = CScale(0, 100);
        m_Y = CScale(0, 20);
        m_Owner->ClearRecords();
        Wheel(m_Painter, inFront, c.delta);
        EXPECT_EQ(m_X.GetFrom(), 0) << c.delta;
        // With the mouse at 50, one notch in gives 50 + 50 × 0.9 = 95 and two notches out give 50
        // + 50 × 1.2 = 110.
        EXPECT_NEAR(m_X.GetMax(), xv + (100 - xv) * (1 - c.factor), 1e-9) << c.delta;
        EXPECT_EQ(m_Owner->LastLevel(), 4);
        EXPECT_GE(m_Owner->finishCalls.load(), 1);
    }
}

TEST_F(SpecWaterfallTest, HoverWhileTheWorkerLaysTheRecordsOutAgain) {
    g_UserGlobalSettings.WfAlwDispZDesc = 1;
    Make(40, 0);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    std::vector<QPoint> anchors;
    // The positions are copied before the worker starts, so the loop below does not walk the label
    // list while it is being laid out again.
    for (CZAxeInfo* label : m_Painter->GetDepthLabels())
        anchors.emplace_back(label->GetAnchor().x + 1, label->GetAnchor().y);
    std::atomic<bool> done{false};
    std::atomic<int> drawn{0};
    std::thread worker([&] {
        // Each complete drawing returns 1, so a sum of 30 means that none was broken off by the
        // hovering.
        for (int i = 0; i < 30; ++i)
            drawn += m_Painter->DrawContent();
        done = true;
    });
    QWidget* widget = m_Painter;
    // Mouse events stay on the test's own thread while the worker draws, so hit testing and layout
    // meet at the same time.
    for (size_t k = 0; !done; ++k) {
        Move(widget, anchors[k % anchors.size()], Qt::NoButton);
        QCoreApplication::processEvents();
    }
    worker.join();
    EXPECT_EQ(drawn.load(), 30);
    EXPECT_EQ(m_Painter->GetDepthLabels().size(), 40u);
}

// The picture over real records of a real file: eight spectra a minute apart, their peak
// moving up in frequency.
class SpecWaterfallRecordsTest : public spectest::SpecRecordTest {};

TEST_F(SpecWaterfallRecordsTest, RealRecordsDrawBackToFront) {
    auto* cell = AddSpec(QStringLiteral("Waterfall"));
    ASSERT_NE(cell, nullptr);
    constexpr int kRecords = 8;
    for (int i = 0; i < kRecords; ++i) {
        spectest::SpecLines l = PeakLines(400, {{60 + 20 * i, 8.f}, {250, 4.f + float(i) / 2}});
        // Lifting the whole curve by 2 gives each area some height, which the check of hidden
        // edges at the end needs.
        for (float& v : l.a)
            v += 2.f;
        StoreSpectrum(cell, 0, At(60.0 * i), l);
    }
    PlainView();
    auto buffer = MakeSpecBuffer({cell});
    ASSERT_NE(buffer->GetActiveVector(), nullptr);
    std::vector<IProviderSpecLine*> lines;
    for (int i = 0; i < kRecords; ++i) {
        CProviderSpecAmplitude* line = Amplitude(*buffer, i);
        ASSERT_NE(line, nullptr) << i;
        lines.push_back(line);
    }
    double zFront = 0;
    double zBack = 0;
    ASSERT_TRUE(lines.front()->GetZValue(zFront));
    ASSERT_TRUE(lines.back()->GetZValue(zBack));
    // Equal depths would give the depth scale no span and put the records on top of each other.
    ASSERT_NE(zFront, zBack);

    painter_test::PainterHarness<WaterfallOwner> harness;
    harness.Start();
    auto* painter = harness.Make<CGraphSpecWaterfall>();
    CScale x(0, 500);
    CScale y(0, 12);
    CScale depth(zFront, zBack);
    GraphView view;
    view.WaterfallAngle = 35;
    view.WaterfallOverlap = 60;
    view.Grid = 4;
    view.SpecAxeTypeX = 1;
    view.SpecAxeTypeY = 1;
    painter->SetLineProviders(lines);
    painter->SetScales(&x, &y, &depth);
    painter->SetGraphView(&view);
    // The order counts: the records first, then the overlays on top of them, then the display
    // image that is read below.
    ASSERT_EQ(painter->DrawContent(), 1);
    ASSERT_EQ(painter->RedrawOverlays(), 1);
    ASSERT_EQ(painter->RedrawFinalPass(), 1);
    const QImage image = painter_test::DisplayImage(*painter);
    painter_test::SavePicture(image, "spectrum-waterfall");

    // Each record's peak at its own line, where no nearer record hides it.
    const auto& layout = painter->GetRecordLayout().Entries();
    ASSERT_EQ(int(layout.size()), kRecords);
    const QColor signal = painter_test::ToQColor(painter_test::kSignal);
    for (int i = 1; i < kRecords; ++i) {
        std::vector<float> values;
        ASSERT_TRUE(lines[size_t(i)]->GetValues(values));
        const auto peak = std::max_element(values.begin(), values.end());
        double step = 1;
        ASSERT_TRUE(lines[size_t(i)]->GetXSpacing(step));
        const int px =
            painter_test::PixelOf(layout[size_t(i)].transformX.get(), double(peak - values.begin()) * step);
        // Half a unit below the tip the probe falls on the peak's own stroke and not on the pixel
        // just above it.
        const int py = painter_test::PixelOf(layout[size_t(i)].transformY.get(), *peak - 0.5);
        EXPECT_TRUE(painter_test::AnyColorIn(image, QRect(px - 1, py - 1, 3, 3), signal)) << i;
    }
    // The front record's area hides the lower part of the next record's left edge; above the
    // front curve the edge shows.
    const QImage base = painter_test::BaseImage(*painter);
    const RECT& next = layout[1].rect;
    const int frontTop = painter_test::PixelOf(layout.front().transformY.get(), 3.0);
    const int nextTop = painter_test::PixelOf(layout[1].transformY.get(), 3.0);
    // Without enough overlap between the front curve and the next record's foot, the empty stretch
    // checked next would prove nothing.
    ASSERT_GT(next.bottom, frontTop + 4) << "the next record starts below the front curve";
    EXPECT_EQ(painter_test::CountInColumn(base, next.left, frontTop + 2, next.bottom - 2, signal), 0);
    // The counterpart of the check above: the edge is really drawn, so its absence lower down
    // comes from the front area covering it.
    EXPECT_GT(painter_test::CountInColumn(base, next.left, nextTop + 2, frontTop - 2, signal), 0);
    harness.Stop();
}

} // namespace
