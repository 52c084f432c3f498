// The polar painter in a test owner of 800 x 500: equal scaling of both axes, the ring grid and
// its first ring, the limit box as a circle or a lens, the wheel over an axis band keeping
// circles round, the start marker with its direction arrow, the sensor legend's place, the
// movables by the owner's kind and the mouse's requested levels.
#include "PainterTestSupport.h"

#include "controls/DrawPrimitivesText.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphPolar.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace painter_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr double kGraphPolarPi = 3.14159265358979323846;

NTrendPoint MakePoint(double parameter, double x, double y) {
    NTrendPoint p{};
    p.x = parameter;
    p.z = x;
    p.y = y;
    return p;
}

// A polar provider whose answers the test sets.
class FakePolar : public IProviderPolar {
public:
    bool GetPolarPoints(std::vector<NTrendPoint>& out, const CScale* range) override {
        out.clear();
        for (const NTrendPoint& p : points)
            if (!range || range->Contains(p.x))
                out.push_back(p);
        return hasPoints;
    }
    bool FindPointAtTime(double time, NTrendPoint& point) override {
        for (const NTrendPoint& p : points)
            if (p.x == time) {
                point = p;
                return true;
            }
        return false;
    }
    bool GetBearingRect(double& x, double& y, double& w, double& h) override {
        if (!hasBox)
            return false;
        x = box[0], y = box[1], w = box[2], h = box[3];
        return true;
    }
    bool GetOrderLimit(double& x, double& y, std::vector<OrderLimitLevel>& levels) override {
        x = 0, y = 0;
        levels = rings;
        return !rings.empty();
    }
    bool GetSensorAngles(double& a, double& b) override {
        a = 0, b = 90;
        return sensors;
    }
    bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale*) override {
        marks = tacho;
        return !tacho.empty();
    }
    bool FindNearestOnScreen(const CScale* range, ITransform* tx, ITransform* ty, int px, int py,
                             double& time) override {
        double best = -1;
        for (const NTrendPoint& p : points) {
            if (range && !range->Contains(p.x))
                continue;
            const double d = std::hypot(tx->Transform(p.z) - px, ty->Transform(p.y) - py);
            if (best < 0 || d < best) {
                best = d;
                time = p.x;
            }
        }
        return best >= 0;
    }
    QString GetCaptionText() override { return QStringLiteral("um"); }
    QString GetInfoText() override { return QStringLiteral("Speed 25 Hz"); }

    std::vector<NTrendPoint> points;
    bool hasPoints = true;
    bool hasBox = false;
    double box[4] = {0, 0, 0, 0};
    std::vector<OrderLimitLevel> rings;
    bool sensors = false;
    std::vector<int32_t> tacho;
};

// The same provider seen as a series too, as the amplitude/phase windows hand it out.
class FakePolarSeries : public INTrendProvider, public FakePolar {
public:
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override { return unit = k220::PhysicalUnit{}; }
    using FakePolar::FindPointAtTime;
    using FakePolar::GetCentre;
    using FakePolar::GetPolarPoints;
};

// The owner that answers the movables of a series and records what it was asked for.
class PolarOwner : public PainterTestOwner {
public:
    int GetSeriesMovables(IDataProvider* series, std::vector<IMovable*>& list) override {
        ++asked;
        askedFor = series;
        list.clear();
        list.insert(list.end(), own.begin(), own.end());
        return 1;
    }
    // The N-trend windows are asked through the N-trend form, as the trend painter asks them.
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override {
        return GetSeriesMovables(static_cast<IDataProvider*>(series), list);
    }
    int asked = 0;
    IDataProvider* askedFor = nullptr;
    std::vector<IMovable*> own;
};

class PolarPainter : public PainterFixtureT<PolarOwner> {
protected:
    void SetUp() override {
        PainterFixtureT<PolarOwner>::SetUp();
        g_UserGlobalSettings.DispTachoMarks = 0;
        view.Grid = 4;
        painter = MakePainter<CGraphPolar>([](PolarOwner* o) { return new CGraphPolar(o, 1); });
        painter->SetScales(&x, &y, &parameter);
        painter->SetGraphView(&view);
        painter->SetProvider(&provider);
    }
    int DrawNow() { return DrawWithOverlays(*painter); }
    RECT Plot() { return RECT::FromQRect(painter->GetArea().GetGraphRect()); }
    // A closed orbit: an ellipse about the origin, one point a degree.
    void MakeOrbit(double a, double b) {
        provider.points.clear();
        for (int i = 0; i <= 360; ++i)
            provider.points.push_back(
                MakePoint(i, a * std::cos(i * kGraphPolarPi / 180), b * std::sin(i * kGraphPolarPi / 180)));
    }

    GraphView view;
    CScale x{-10, 10};
    CScale y{-10, 10};
    CScale parameter{0, 360};
    FakePolar provider;
    CGraphPolar* painter = nullptr;
};

TEST(PolarAspect, OneDataUnitCoversAsManyPixelsAcrossAsUp) {
    const RECT wide{0, 0, 400, 200};
    const RECT tall{0, 0, 200, 400};
    struct Case {
        const char* what;
        RECT plot;
        CScale x, y;
        CScale wantX, wantY;
    };
    const Case cases[] = {
        {"equal spans on 400 x 200: x doubled", wide, {0, 10}, {0, 10}, {-5, 15}, {0, 10}},
        {"x twice y on 400 x 200: unchanged", wide, {0, 20}, {0, 10}, {0, 20}, {0, 10}},
        {"x four times y on 400 x 200: y doubled", wide, {0, 40}, {0, 10}, {0, 40}, {-5, 15}},
        {"equal spans on 200 x 400: y doubled", tall, {0, 10}, {0, 10}, {0, 10}, {-5, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScale xs = c.x, ys = c.y;
        CScale::FitAspect(&xs, &ys, &c.plot);
        EXPECT_DOUBLE_EQ(xs.from, c.wantX.from);
        EXPECT_DOUBLE_EQ(xs.to, c.wantX.to);
        EXPECT_DOUBLE_EQ(ys.from, c.wantY.from);
        EXPECT_DOUBLE_EQ(ys.to, c.wantY.to);
    }
    // Nothing for an empty plot or a missing range.
    CScale xs{0, 10}, ys{0, 10};
    const RECT empty{0, 0, 0, 200};
    CScale::FitAspect(&xs, &ys, &empty);
    CScale::FitAspect(&xs, nullptr, &wide);
    EXPECT_DOUBLE_EQ(xs.GetSpan(), 10);
    EXPECT_DOUBLE_EQ(ys.GetSpan(), 10);
}

TEST(PolarRings, FirstRingIsOneAroundTheOriginElseTheRingBelowTheNearestPoint) {
    struct Case {
        const char* what;
        CScale x, y;
        double step;
        int first, end;
    };
    const Case cases[] = {
        // Farthest: the corners at 10 * sqrt(2) = 14.1 -> int(7.07) + 1.
        {"origin inside", {-10, 10}, {-10, 10}, 2, 1, 8},
        // Nearest: the corner (10, 10) at 14.14; farthest (20, 20) at 28.28.
        {"origin outside", {10, 20}, {10, 20}, 2, 6, 15},
        // Nearest: (10, 0) at 10; farthest (20, 10) at 22.36.
        {"origin on the y range only", {10, 20}, {0, 10}, 2, 4, 12},
        {"never below ring 0", {1, 3}, {1, 3}, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int first = -1, end = -1;
        CGraphPolar::GetRingRange(c.x, c.y, c.step, first, end);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(PolarPainter, DrawWidensTheNarrowRangeSoThatCirclesStayRound) {
    MakeOrbit(5, 5);
    ASSERT_EQ(DrawNow(), 1);
    const RECT plot = Plot();
    EXPECT_NEAR(x.GetSpan() / y.GetSpan(), double(plot.Width()) / plot.Height(), 1e-9);
    EXPECT_DOUBLE_EQ(y.GetSpan(), 20);
    // A circle of radius 5 is as wide as it is high in pixels.
    const QPoint centre = PixelOf(*painter, 0, 0);
    const QPoint right = PixelOf(*painter, 5, 0);
    const QPoint top = PixelOf(*painter, 0, 5);
    EXPECT_NEAR(right.x() - centre.x(), centre.y() - top.y(), 1);
}

TEST_F(PolarPainter, RingsOnlyInGridModeFour) {
    provider.points = {MakePoint(1, 30, 30)};
    for (int grid : {1, 2, 3, 4}) {
        SCOPED_TRACE(grid);
        view.Grid = grid;
        ASSERT_EQ(DrawNow(), 1);
        const QImage image = DisplayImage(*painter);
        const RECT plot = Plot();
        // Grid pixels inside the plot: the rings and their texts, and nothing else in grey.
        int grey = 0;
        // (between the captions at the plot's top and bottom)
        for (int yy = plot.top + 40; yy < plot.bottom - 40; yy += 2)
            grey += CountInRow(image, yy, plot.left + 3, plot.right - 3, ToQColor(kGrid), 12);
        if (grid == 4)
            EXPECT_GT(grey, 200);
        else
            EXPECT_EQ(grey, 0);
    }
}

TEST_F(PolarPainter, ASquareLimitBoxIsACircleAndAWideOneTwoArcsMeetingAtTheMiddles) {
    provider.points = {MakePoint(1, 9, 9)};
    provider.hasBox = true;
    struct Probe {
        double x, y;
        bool drawn;
    };
    struct Case {
        const char* what;
        double box[4];
        std::vector<Probe> probes;
    };
    const double d = 4 / std::sqrt(2.0);
    const Case cases[] = {
        {"square 8 x 8 about (1, 1)",
         {1, 1, 8, 8},
         {{5, 1, true}, {-3, 1, true}, {1, 5, true}, {1, -3, true}, {1 + d, 1 + d, true}, {5, 5, false}}},
        // 4 wide, 2 high: the arcs meet at (-2, 0) and (2, 0) and cross x = 0 at the top and
        // bottom; the box corners stay empty.
        {"wide 4 x 2 about the origin",
         {0, 0, 4, 2},
         {{-2, 0, true}, {2, 0, true}, {0, 1, true}, {0, -1, true}, {2, 1, false}, {-2, -1, false}}},
        {"tall 2 x 4 about the origin",
         {0, 0, 2, 4},
         {{0, -2, true}, {0, 2, true}, {1, 0, true}, {-1, 0, true}, {1, 2, false}, {-1, -2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.box), std::end(c.box), provider.box);
        x = CScale(-8, 8);
        y = CScale(-8, 8);
        ASSERT_EQ(DrawNow(), 1);
        const QImage image = DisplayImage(*painter);
        if (c.box[2] == 4)
            SavePicture(image, "polar-limit-lens");
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            const QPoint at = PixelOf(*painter, p.x, p.y);
            EXPECT_EQ(AnyColorIn(image, QRect(at.x() - 2, at.y() - 2, 5, 5), Qt::black, 90), p.drawn);
        }
    }
}

TEST_F(PolarPainter, AWheelNotchOverTheXBandZoomsXAndResizesY) {
    MakeOrbit(5, 5);
    ASSERT_EQ(DrawNow(), 1);
    const RECT plot = Plot();
    const double xSpan = x.GetSpan();
    const double yCentre = y.GetCenter();
    const QRect band = painter->GetArea().GetAxisXRect();
    GetOwner()->ClearRecords();
    Wheel(painter, QPoint((plot.left + plot.right) / 2, band.center().y()), 120);
    EXPECT_NEAR(x.GetSpan(), xSpan * 0.9, 1e-9);
    EXPECT_NEAR(y.GetSpan(), x.GetSpan() * plot.Height() / plot.Width(), 1e-9);
    EXPECT_NEAR(y.GetCenter(), yCentre, 1e-9);
    EXPECT_EQ(GetOwner()->Levels(), std::vector<int>{4});
    // The y band the other way round; elsewhere (the corner) nothing.
    const QRect yBand = painter->GetArea().GetAxisYRect();
    Wheel(painter, QPoint(yBand.center().x(), (plot.top + plot.bottom) / 2), -240);
    EXPECT_NEAR(x.GetSpan(), y.GetSpan() * plot.Width() / plot.Height(), 1e-9);
    const CScale before = x;
    Wheel(painter, QPoint(2, painter->height() - 2), 120);
    EXPECT_DOUBLE_EQ(x.from, before.from);
    EXPECT_EQ(GetOwner()->Levels(), (std::vector<int>{4, 4}));
}

TEST_F(PolarPainter, TheStartMarkerPointsAlongTheMotion) {
    MakeOrbit(6, 6);
    CCursorStatPolar cursor;
    cursor.SetMode(0);
    struct Case {
        const char* what;
        bool withCursor;
        bool arrow;
    };
    const Case cases[] = {{"cursor in mode 0: arrow", true, true}, {"no cursor: marker only", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        painter->SetCursor(c.withCursor ? &cursor : nullptr);
        ASSERT_EQ(DrawNow(), 1);
        const QImage image = DisplayImage(*painter);
        if (c.arrow)
            SavePicture(image, "polar-start-marker");
        // The yellow marker at the point of parameter 0, (6, 0).
        const QPoint p = PixelOf(*painter, 6, 0);
        EXPECT_TRUE(AnyColorIn(image, QRect(p.x() - 2, p.y() - 2, 5, 5), QColor(255, 255, 0), 30));
        // The motion runs counter-clockwise: up from (6, 0), the arrow 30 pixels long.
        EXPECT_EQ(AnyColorIn(image, QRect(p.x() - 4, p.y() - 24, 9, 12), ToQColor(kCursor), 60), c.arrow);
    }
    // Without 0 in the parameter range no marker at all.
    parameter = CScale(10, 360);
    ASSERT_EQ(DrawNow(), 1);
    const QPoint p = PixelOf(*painter, 6, 0);
    EXPECT_FALSE(
        AnyColorIn(DisplayImage(*painter), QRect(p.x() - 2, p.y() - 2, 5, 5), QColor(255, 255, 0), 30));
}

TEST_F(PolarPainter, TheSensorLegendSitsTwoLetterHeightsBelowThePlotsTopRight) {
    MakeOrbit(5, 3);
    provider.sensors = true;
    ASSERT_EQ(DrawNow(), 1);
    ASSERT_NE(painter->GetSensorLegend(), nullptr);
    const QImage image = DisplayImage(*painter);
    const RECT plot = Plot();
    RECT letter;
    ASSERT_TRUE(MeasureTextRect(painter->GetDisplayImage().GetDC(), &g_GraphStyleSet.fntAxis,
                                QStringLiteral("H"), &letter));
    const int shift = 2 * letter.Height();
    // Sensor A at 0 degrees: the top of the legend's circle, 75 - 37 pixels below its box's top.
    const QRect blue = ColorBox(image, QRect(plot.right - 150, plot.top, 150, 200),
                                ToQColor(g_GraphStyleSet.clrSensorX), 30);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_NEAR(blue.center().y(), plot.top + shift + 38, 2);
    EXPECT_NEAR(blue.center().x(), plot.right - 75, 2);
}

// The legend's place is looked for once per plot and path: a data draw of the same path keeps
// it; a changed path and a plot of another size are looked at again, and the first plot's place
// is known when the path comes back to it.
TEST_F(PolarPainter, TheSensorLegendsPlaceIsLookedForOncePerPlotAndPath) {
    provider.sensors = true;
    const auto drawOn = [this](int shrink) {
        RECT r;
        painter->GetPlotClientRect(&r);
        r.right -= shrink;
        r.bottom -= shrink;
        const int result = painter->Draw(painter->GetDisplayImage().GetDC(), &r);
        painter->RedrawOverlays();
        return result;
    };
    // The orbit over the top right corner, so that the place is not the first one tried.
    const auto orbit = [this](double a) {
        provider.points.clear();
        for (int i = 0; i <= 360; ++i)
            provider.points.push_back(MakePoint(i, 12 + a * std::cos(i * kGraphPolarPi / 180),
                                                6 + a * std::sin(i * kGraphPolarPi / 180)));
    };
    struct Step {
        const char* what;
        double radius;
        int shrink;
        int searches;
    };
    const Step steps[] = {
        {"the first draw", 4, 0, 1},         {"the same path again", 4, 0, 1},
        {"another path", 3.5, 0, 2},         {"the same path again", 3.5, 0, 2},
        {"a smaller plot", 3.5, 120, 3},     {"the smaller plot again", 3.5, 120, 3},
        {"the first plot again", 3.5, 0, 3},
    };
    // The first plot's place for the second path, which every later draw of it keeps.
    std::optional<QRect> placed;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        orbit(step.radius);
        // The ranges as the window gives them before each draw, which fits them to the plot.
        x = CScale(-10, 10);
        y = CScale(-10, 10);
        ASSERT_EQ(drawOn(step.shrink), 1);
        EXPECT_EQ(painter->GetSensorLegendSearches(), step.searches);
        const QRect extent = painter->GetSensorLegendExtent().ToQRect();
        ASSERT_FALSE(extent.isEmpty());
        if (step.shrink == 0 && step.radius == 3.5) {
            if (!placed)
                placed = extent;
            EXPECT_EQ(extent, *placed);
        }
    }
    SavePicture(DisplayImage(*painter), "polar-sensor-legend-kept");
}

TEST_F(PolarPainter, NoProviderShowsNoDataAndANonPositiveSpanFails) {
    painter->SetProvider(nullptr);
    EXPECT_EQ(DrawNow(), 1);
    painter->SetProvider(&provider);
    MakeOrbit(5, 5);
    x = CScale(3, 3);
    EXPECT_EQ(DrawNow(), 0);
    x = CScale(-10, 10);
    provider.hasPoints = false;
    EXPECT_EQ(DrawNow(), 0);
}

TEST_F(PolarPainter, MovablesAreAskedOfTheWindowByItsKind) {
    FakePolarSeries series;
    painter->SetProvider(&series);
    struct Case {
        int kind;
        bool asked;
        IDataProvider* expected;
    };
    const Case cases[] = {
        {IGraphWnd::kGraphWndOrbit, true, static_cast<FakePolar*>(&series)},
        {IGraphWnd::kGraphWndAPS, true, static_cast<INTrendProvider*>(&series)},
        {IGraphWnd::kGraphWndCenterLine, true, static_cast<INTrendProvider*>(&series)},
        {IGraphWnd::kGraphWndOrderAnalysis, true, static_cast<INTrendProvider*>(&series)},
        {IGraphWnd::kGraphWndSpectrum, false, nullptr},
        {IGraphWnd::kGraphWndOther, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GetOwner()->kind = c.kind;
        GetOwner()->asked = 0;
        GetOwner()->askedFor = nullptr;
        std::vector<IMovable*> list;
        EXPECT_EQ(painter->GetMovables(list), c.asked ? 1 : 0);
        EXPECT_EQ(GetOwner()->asked, c.asked ? 1 : 0);
        EXPECT_EQ(GetOwner()->askedFor, c.expected);
    }
}

TEST_F(PolarPainter, LabelsAreDrawnOnlyWithAUserLabelAndTheHoveredOneLast) {
    provider.points = {MakePoint(1, 30, 30)};
    GetOwner()->kind = IGraphWnd::kGraphWndOrbit;
    CMovableLabel user;
    user.Setup(QStringLiteral("u"), QStringLiteral("User"), -6, 6, -6, 3, CMovableLabel::kShowAll,
               CMovableLabel::kUserLabel, 0);
    CMovableLabel automatic;
    automatic.Setup(QStringLiteral("a"), QStringLiteral("Auto"), 4, -3, 4, -6, CMovableLabel::kShowAll, 2, 0);
    struct Case {
        const char* what;
        std::vector<IMovable*> list;
        bool hovered;
        bool userDrawn, autoDrawn;
    };
    const Case cases[] = {
        {"an automatic label alone", {&automatic}, false, false, false},
        {"with a user label", {&automatic, &user}, false, true, false},
        {"the automatic one hovered", {&automatic, &user}, true, true, true},
        {"a hovered one without user label", {&automatic}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetOwner()->own = c.list;
        automatic.SetHitState(c.hovered ? 1 : 0);
        ASSERT_EQ(DrawNow(), 1);
        const QImage image = DisplayImage(*painter);
        const auto inkNear = [&](double vx, double vy) {
            const QPoint p = PixelOf(*painter, vx, vy);
            return !InkBox(image, QRect(p.x() - 10, p.y() - 10, 70, 40)).isEmpty();
        };
        EXPECT_EQ(inkNear(-6, 6), c.userDrawn);
        EXPECT_EQ(inkNear(4, -3), c.autoDrawn);
    }
    automatic.SetHitState(0);
}

TEST_F(PolarPainter, MouseSequencesRequestTheirLevels) {
    MakeOrbit(5, 5);
    CCursorStatPolar cursor;
    painter->SetCursor(&cursor);
    ASSERT_EQ(DrawNow(), 1);
    const RECT plot = Plot();
    const QPoint middle((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    // With the cursor on, a press picks the nearest point (5) and the release tells the owner.
    cursor.SetMode(1);
    const QPoint pick = PixelOf(*painter, 0, 5);
    Press(painter, pick);
    EXPECT_EQ(GetOwner()->Levels(), std::vector<int>{5});
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), 90);
    Release(painter, pick, 20);
    EXPECT_EQ(GetOwner()->cursorReleases.load(), 1);
    EXPECT_EQ(GetOwner()->Levels(), std::vector<int>{5});
    // With the cursor off, a drag towards the lower right zooms (4), a click does not (5), and
    // Ctrl+press starts a drag rectangle even with the cursor on.
    cursor.SetMode(0);
    GetOwner()->ClearRecords();
    Drag(painter, middle - QPoint(60, 60), middle + QPoint(60, 60));
    EXPECT_EQ(GetOwner()->Levels(), (std::vector<int>{5, 5, 5, 5, 4}));
    EXPECT_LT(x.GetSpan(), 20);
    GetOwner()->ClearRecords();
    Press(painter, middle + QPoint(7, 3));
    Release(painter, middle + QPoint(7, 3), 20);
    EXPECT_EQ(GetOwner()->Levels(), std::vector<int>{5});
    // A middle-button drag pans both ranges (4).
    ASSERT_EQ(DrawNow(), 1);
    GetOwner()->ClearRecords();
    const CScale before = x;
    Press(painter, middle, {}, Qt::MiddleButton);
    Move(painter, middle + QPoint(40, 0), Qt::MiddleButton);
    Release(painter, middle + QPoint(40, 0), 200, {}, Qt::MiddleButton);
    EXPECT_EQ(GetOwner()->Levels(), std::vector<int>{4});
    EXPECT_LT(x.from, before.from);
}

TEST_F(PolarPainter, AnOrbitWithItsLimitRingsTachoTicksAndLegend) {
    g_UserGlobalSettings.DispTachoMarks = 1;
    MakeOrbit(7, 4);
    for (NTrendPoint& p : provider.points) {
        // A slightly wobbling orbit with a small offset.
        const double a = p.x * kGraphPolarPi / 180;
        p.z += 0.6 * std::cos(3 * a) + 0.5;
        p.y += 0.4 * std::sin(2 * a) - 0.3;
    }
    provider.tacho = {0, 90, 180, 270};
    provider.hasBox = true;
    provider.box[0] = 0, provider.box[1] = 0, provider.box[2] = 18, provider.box[3] = 12;
    provider.rings = {{0x00C000, 9.0}, {0x0000FF, 11.5}};
    provider.sensors = true;
    CCursorStatPolar cursor;
    cursor.SetMode(0);
    painter->SetCursor(&cursor);
    x = CScale(-14, 14);
    y = CScale(-14, 14);
    ASSERT_EQ(DrawNow(), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "polar-orbit");
    // The orbit's leftmost point (-7.1, -0.3) in the signal colour, a ring in its colour.
    const QPoint left = PixelOf(*painter, -7.1, -0.3);
    EXPECT_TRUE(AnyColorIn(image, QRect(left.x() - 3, left.y() - 3, 7, 7), ToQColor(kSignal), 60));
    const QPoint ring = PixelOf(*painter, 0, -11.5);
    bool red = false;
    for (int yy = ring.y() - 3; yy <= ring.y() + 3; ++yy)
        for (int xx = ring.x() + 5; xx <= ring.x() + 15; ++xx) {
            const QColor c = image.pixelColor(xx, yy);
            red = red || (c.red() > 200 && c.red() - c.green() > 60 && c.red() - c.blue() > 60);
        }
    EXPECT_TRUE(red);
}

} // namespace
