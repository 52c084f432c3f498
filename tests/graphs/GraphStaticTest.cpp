// The static trend painter: y axes per unit group, point marks, the overlays (confirmation
// marker, corner pixel, active-series frame) and the mouse's label clicks and drag zooms,
// driven through a test owner with series of their own points.
#include "PainterTestSupport.h"

#include "core/ProgramTime.h"

#include "core/k220/PhysicalUnit.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/painters/UnitGroups.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

using namespace painter_test;
using platform::ui::RECT;

namespace {

// 1 March 2024 as program time (ms).
const double kT0 = SystemTimeToMs(SYSTEMTIME{2024, 3, 5, 1, 8, 0, 0, 0});
// One minute in milliseconds, so the point with index 2 lies at kT0 + 120000. The tests address
// points and ranges by such multiples.
constexpr double kStep = 60000;

// A series of its own points, unit and texts; "current" answers whether it is the active one.
class FakeSeries : public IProviderTrend {
public:
    FakeSeries(k220::PhysicalUnit unit, std::vector<double> ys, QString caption)
        : m_Unit(unit), m_Caption(std::move(caption)) {
        // The points are evenly spaced and ascending in time, starting at kT0. An empty ys leaves
        // a series without points, which is a valid case and has its own test.
        for (size_t i = 0; i < ys.size(); ++i) {
            NTrendPoint p{};
            p.x = p.z = kT0 + double(i) * kStep;
            p.SetY(ys[i]);
            p.severity = -1;
            p.colour = kBackground;
            m_Points.push_back(p);
        }
    }
    // Succeeds even when there are no points: the caller's vector is then replaced by an empty
    // one, so old contents do not survive.
    int GetPoints(std::vector<NTrendPoint>& points) override {
        points = m_Points;
        return 1;
    }
    k220::PhysicalUnit GetUnit() override { return m_Unit; }
    QString GetUnitText(QString& text) override { return text = m_Caption; }
    QString GetLegendText(QString& text) override { return text = QStringLiteral("Fan ") + m_Caption; }
    QString GetCellPathText(QString& text) override { return text = QString(); }
    // The return value tells whether there is a confirmation. Zero or a negative time means none,
    // but ms is written in either case.
    int GetConfirmTime(double& ms) override {
        ms = confirmation;
        return confirmation > 0 ? 1 : 0;
    }
    bool IsCurrent() override { return current; }
    // Sets only this series' own flag; no other series loses its own. A test that moves the active
    // role must clear the old flag itself.
    void MakeCurrent() override { current = true; }

    bool current = false;
    double confirmation = 0;

private:
    std::vector<NTrendPoint> m_Points;
    k220::PhysicalUnit m_Unit;
    QString m_Caption;
};

// A movable of the label type with a fixed hit box, recording what the painter did to it.
class RecordingLabel : public IMovable {
public:
    explicit RecordingLabel(QRect box) : m_Box(box) {}
    int GetType() const override { return kMovableLabel; }
    // Ignores the transforms and the plot rectangle: the box is in the same pixels as the mouse
    // point and stays put even after a drag.
    int HitTest(const ITransform*, const ITransform*, const RECT*, POINT p) override {
        return m_Box.contains(p.x, p.y) ? 1 : 0;
    }
    // Clears the pressed state as well as counting. Release does the same, so that after either
    // call the label no longer counts as held.
    void CancelPress(Owner*) override {
        ++cancels;
        m_pressed = 0;
    }
    void Release(Owner*) override {
        ++releases;
        m_pressed = 0;
    }
    // Reports success without moving anything; the counter is the only trace of the drag.
    int DragTo(const ITransform*, const ITransform*, const RECT*, POINT) override {
        ++drags;
        return 1;
    }
    int cancels = 0;
    int releases = 0;
    int drags = 0;

private:
    QRect m_Box;
};

// The owner as a static trend window grouping its series by unit.
class StaticOwner : public PainterTestOwner, public IUnitGroups {
public:
    // Appends to the list and leaves what is already in it. The pointers are borrowed, so a test
    // must keep its labels alive or empty movables before they go out of scope.
    int GetMovablesForPainter(IDataProvider*, std::vector<IMovable*>& list) override {
        list.insert(list.end(), movables.begin(), movables.end());
        return movables.empty() ? 0 : 1;
    }
    bool IsPainterPerSeries() override { return perSeries; }

    int GetGroupOf(int series) const override {
        for (size_t g = 0; g < groups.size(); ++g)
            for (int s : groups[g])
                if (s == series)
                    return int(g);
        return -1;
    }
    // Answers -1 for a group out of range. The call of front() relies on groups not being empty,
    // which holds because Make adds a series to each group right after creating it.
    int GetFirstSeriesOf(int group) const override {
        return group >= 0 && group < int(groups.size()) ? groups[size_t(group)].front() : -1;
    }
    // The group's first series lends its scale to the whole group. Before Make there are no
    // groups, so the -1 also keeps yScales from being used while it is still null.
    CScale* GetGroupScale(int group) override {
        const int first = GetFirstSeriesOf(group);
        return first >= 0 ? (*yScales)[size_t(first)] : nullptr;
    }
    int GetGroupCount() const override { return int(groups.size()); }
    // Every series has a CScale of its own, so a new range is written to all members of the group;
    // otherwise series sharing one axis would be drawn against different ranges.
    void UpdateGroupRange(int group, const CScale& range) override {
        if (group >= 0 && group < int(groups.size()))
            for (int s : groups[size_t(group)])
                (*yScales)[size_t(s)]->SetRange(range.from, range.to);
    }

    std::vector<IMovable*> movables;
    // The outer index is the group, the inner values are series indexes. With mm/s, mm/s and rpm
    // added in that order this is {0, 1}, {2}.
    std::vector<std::vector<int>> groups;
    // Borrowed from the fixture and indexed like the series; null until Make sets it.
    std::vector<CScale*>* yScales = nullptr;
    bool perSeries = false;
};

// A test first adds all its series and then calls Make, which fixes the lists and the groups.
// Flags such as current or confirmation may still be changed afterwards and show at the next
// Render.
class GraphStaticTest : public PainterFixtureT<StaticOwner> {
protected:
    void SetUp() override {
        PainterFixtureT<StaticOwner>::SetUp();
        // These settings are global and some tests change them, so they are set again before each
        // test to keep one test's values out of the next.
        g_UserGlobalSettings.MultiAxeYMaxCount = 3;
        g_UserGlobalSettings.DisplayUnitX = 1;
        g_UserGlobalSettings.AxeYIniStr = QStringLiteral("0.0000000000");
        m_View.Grid = 1;
        m_View.LimitViewType = 3;
        m_View.SpecAxeTypeY = 1;
    }
    void TearDown() override {
        // The base goes first, while the series still exist, because the painter works with plain
        // pointers to them.
        PainterFixtureT<StaticOwner>::TearDown();
        m_Series.clear();
    }

    // Adds a series with its own y range.
    FakeSeries* Add(k220::PhysicalUnit unit, std::vector<double> ys, const QString& caption, double from,
                    double to) {
        m_Series.push_back(std::make_unique<FakeSeries>(unit, std::move(ys), caption));
        // Series and scales are pushed in pairs, so one index serves both vectors.
        m_Scales.push_back(std::make_unique<CScale>(from, to));
        // The pointer stays valid when more series are added: the vector moves its unique_ptrs,
        // not the objects they own.
        return m_Series.back().get();
    }
    // The painter over all series, the groups by unit in the order of first appearance.
    CGraphStatic* Make(int width = kPainterWidth, int height = kPainterHeight) {
        m_List.clear();
        m_ScaleList.clear();
        for (auto& s : m_Series)
            m_List.push_back(s.get());
        for (auto& s : m_Scales)
            m_ScaleList.push_back(s.get());
        CGraphStatic* painter = MakePainter<CGraphStatic>(width, height);
        StaticOwner* owner = GetOwner();
        owner->kind = IGraphWnd::kGraphWndStatic;
        owner->yScales = &m_ScaleList;
        owner->groups.clear();
        std::vector<k220::PhysicalUnit> units;
        // A linear search finds the first known unit equal to this one. If g reaches units.size(),
        // the unit is new, and units and groups grow together so that g is valid in both.
        for (size_t i = 0; i < m_Series.size(); ++i) {
            const k220::PhysicalUnit unit = m_Series[i]->GetUnit();
            size_t g = 0;
            while (g < units.size() && !k220::UnitsEqual(units[g], unit))
                ++g;
            if (g == units.size()) {
                units.push_back(unit);
                owner->groups.emplace_back();
            }
            owner->groups[g].push_back(int(i));
        }
        // The painter gets addresses of the fixture's members. Tests rely on this: changing m_Time
        // or clearing m_List later reaches the painter without another Make.
        painter->SetProviders(&m_List);
        painter->SetScales(&m_Time, &m_ScaleList);
        painter->SetUnitGroups(owner);
        painter->SetGraphView(&m_View);
        painter->SetCursor(&m_Cursor);
        return painter;
    }
    void Render(CGraphStatic* painter) {
        // The content has to be drawn before the overlays, which lie on top of it. Tests that
        // check only the plot call Draw directly.
        painter->DrawContent();
        painter->RedrawOverlays();
    }
    // The ink of the tick texts in the axis column (counted from the plot).
    static QRect ColumnInk(CGraphStatic* painter, const QImage& image, int column) {
        const QRect r = painter->GetArea().GetAxisRect(column, false);
        // One pixel on the left and three on the right are cut off, so that anything drawn at the
        // column's edges does not add to the measured text width.
        return InkBox(image, r.adjusted(1, 0, -3, 0));
    }

    std::vector<std::unique_ptr<FakeSeries>> m_Series;
    std::vector<std::unique_ptr<CScale>> m_Scales;
    // Plain pointers into m_Series and m_Scales, which own the objects. Make refills both lists
    // from scratch.
    std::vector<IProviderTrend*> m_List;
    std::vector<CScale*> m_ScaleList;
    // Starts one step before the first point and ends ten steps after it, so the points 0 to 10
    // are in view and the first one does not touch the left edge.
    CScale m_Time{kT0 - kStep, kT0 + 10 * kStep};
    GraphView m_View;
    CCursorStatic m_Cursor;
};

TEST_F(GraphStaticTest, MixedUnitsShowOneAxisPerGroupTheActiveFirst) {
    Add(k220::UnitMmPerS, {1.2, 2.1, 3.4, 2.8, 1.9, 2.2, 2.6, 3.1, 2.4}, QStringLiteral("mm/s"), 0, 5);
    Add(k220::UnitMmPerS, {2.2, 3.0, 4.1, 3.6, 3.2, 3.5, 3.9, 4.2, 3.7}, QStringLiteral("mm/s"), 0, 5);
    FakeSeries* speed =
        Add(k220::UnitRpm, {1480, 1495, 1490, 1470, 1485, 1500, 1492}, QStringLiteral("rpm"), 0, 2000);
    speed->current = true;
    CGraphStatic* painter = Make();
    // Two groups are within the maximum of 3 set in SetUp.
    EXPECT_EQ(painter->HasMixedUnits(), 1);
    Render(painter);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "static-trend-painter");
    ASSERT_EQ(painter->GetArea().GetAxisColumns().size(), 2u);
    // The speed's texts ("2,000") are wider than the velocity's ("5.0"): they stand next to the
    // plot.
    const QRect near = ColumnInk(painter, image, 0);
    const QRect far = ColumnInk(painter, image, 1);
    ASSERT_FALSE(near.isEmpty());
    ASSERT_FALSE(far.isEmpty());
    EXPECT_GT(near.width(), far.width() + 10);

    // With the velocity active its axis comes first.
    speed->current = false;
    m_Series[0]->current = true;
    Render(painter);
    const QImage second = DisplayImage(*painter);
    EXPECT_LT(ColumnInk(painter, second, 0).width() + 10, ColumnInk(painter, second, 1).width());
}

TEST_F(GraphStaticTest, MoreGroupsThanTheMaximumShowOnlyTheActiveAxis) {
    Add(k220::UnitMmPerS, {1, 2}, QStringLiteral("mm/s"), 0, 5)->current = true;
    Add(k220::UnitCelsius, {40, 45}, QStringLiteral("°C"), 0, 50);
    Add(k220::UnitVolt, {1, 2}, QStringLiteral("V"), 0, 5);
    Add(k220::UnitAmpere, {1, 2}, QStringLiteral("A"), 0, 5);
    CGraphStatic* painter = Make();
    EXPECT_EQ(painter->HasMixedUnits(), 0);
    // Four groups against a maximum of 4 do mix, so the limit itself is still allowed. The setting
    // is read at the call; the painter needs no rebuild.
    g_UserGlobalSettings.MultiAxeYMaxCount = 4;
    EXPECT_EQ(painter->HasMixedUnits(), 1);
    g_UserGlobalSettings.MultiAxeYMaxCount = 3;
    Render(painter);
    EXPECT_EQ(painter->GetArea().GetAxisColumns().size(), 1u);
    // A chosen series (one painter per series) never mixes.
    g_UserGlobalSettings.MultiAxeYMaxCount = 4;
    painter->SetActiveProvider(1);
    EXPECT_EQ(painter->HasMixedUnits(), 0);
}

TEST_F(GraphStaticTest, PointMarksNeedFivePixelsPerStepOfTheVisibleRange) {
    // The first drawing tells the layout's margins; the second one has a plot of 100 pixels.
    std::vector<double> flat(60, 2.0);
    // The value 2 in a range of 0 to 4 gives a level line at mid-height, so ink a few pixels above
    // it can only come from a marker.
    Add(k220::UnitMmPerS, flat, QStringLiteral("mm/s"), 0, 4)->current = true;
    // A sample wide enough that the 100-pixel plot leaves the client above the smallest graph width.
    g_UserGlobalSettings.AxeYIniStr = QStringLiteral("0.000000000000");
    CGraphStatic* painter = Make();
    Render(painter);
    const int margin = painter->GetArea().GetRect().width() - painter->GetArea().GetGraphRect().width();
    const RECT client{0, 0, 100 + margin, 300};
    // The range from point 0 to point k gives first = 0 and last = k + 1.
    struct Case {
        int lastIndex;
        bool marks;
    };
    // With lastIndex 19 the range counts 20 steps and 100 / 20 is exactly 5 pixels, enough for
    // marks. With 20 it counts 21 steps, 100 / 21 is about 4.8, and the marks disappear.
    const Case cases[] = {{19, true}, {20, false}};
    for (const Case& c : cases) {
        m_Time.SetRange(kT0, kT0 + c.lastIndex * kStep);
        platform::ui::Dc* base = painter->GetBaseImage().GetDC();
        ASSERT_EQ(painter->Draw(base, &client), 1);
        // The pixel arithmetic of the cases holds only for a plot exactly 100 pixels wide, so a
        // changed margin must stop the test here.
        ASSERT_EQ(painter->GetArea().GetGraphRect().width(), 100);
        const QImage image = BaseImage(*painter);
        const QPoint p = PixelOf(*painter, kT0 + 5 * kStep, 2.0);
        // A marker is a circle of radius 5 about the point: its top lies 5 pixels above the line.
        EXPECT_EQ(CountInColumn(image, p.x(), p.y() - 7, p.y() - 3, ToQColor(kSignal)) > 0, c.marks)
            << c.lastIndex;
    }
    // Hidden marks stay hidden.
    painter->SetHidePointMarks(1);
    // Six steps on 100 pixels leave more than 16 pixels each, so by width alone the marks would
    // appear; only the hide flag can suppress them.
    m_Time.SetRange(kT0, kT0 + 5 * kStep);
    ASSERT_EQ(painter->Draw(painter->GetBaseImage().GetDC(), &client), 1);
    const QPoint p = PixelOf(*painter, kT0 + 2 * kStep, 2.0);
    EXPECT_EQ(CountInColumn(BaseImage(*painter), p.x(), p.y() - 7, p.y() - 3, ToQColor(kSignal)), 0);
}

TEST_F(GraphStaticTest, SeriesWithoutPointsDrawsNothingAndSucceeds) {
    Add(k220::UnitMmPerS, {}, QStringLiteral("mm/s"), 0, 4)->current = true;
    CGraphStatic* painter = Make();
    RECT client;
    painter->GetPlotClientRect(&client);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
    const QImage image = BaseImage(*painter);
    EXPECT_FALSE(
        AnyColorIn(image, painter->GetArea().GetGraphRect().adjusted(2, 2, -2, -2), ToQColor(kSignal)));
    // No series at all: the no-data text, and still a success.
    m_List.clear();
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
}

TEST_F(GraphStaticTest, ConfirmationMarkerAndCornerPixel) {
    FakeSeries* series = Add(k220::UnitMmPerS, {1, 2, 3, 2, 1, 2, 3}, QStringLiteral("mm/s"), 0, 4);
    series->current = true;
    series->confirmation = kT0 + 3 * kStep;
    CGraphStatic* painter = Make();
    Render(painter);
    const QImage image = DisplayImage(*painter);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QPoint p = PixelOf(*painter, series->confirmation, 0);
    const QColor red = ToQColor(g_GraphStyleSet.clrReference);
    // Only the lower half of the plot is counted, away from the text at the top, so the pixels
    // belong to the marker's line.
    EXPECT_GT(CountInColumn(image, p.x(), plot.top() + plot.height() / 2, plot.bottom() - 2, red), 20);
    // The text "Confirmation" in the marker's colour above the line's start, wider than the line.
    const QRect text = ColorBox(image, QRect(p.x() - 80, plot.top(), 160, 22), red);
    EXPECT_GT(text.width(), 30);
    // The red corner pixel of the overlay pass.
    EXPECT_TRUE(IsColorAt(image, image.width() - 1, image.height() - 1, QColor(255, 0, 0), 0));
    // Without a confirmation time no marker.
    series->confirmation = 0;
    Render(painter);
    // The position from the first drawing can be reused, since neither the size nor the time range
    // has changed.
    EXPECT_EQ(
        CountInColumn(DisplayImage(*painter), p.x(), plot.top() + plot.height() / 2, plot.bottom() - 2, red),
        0);
}

TEST_F(GraphStaticTest, ActiveSeriesFrameWithOnePainterPerSeries) {
    FakeSeries* series = Add(k220::UnitMmPerS, {1, 2, 3}, QStringLiteral("mm/s"), 0, 4);
    Add(k220::UnitMmPerS, {3, 2, 1}, QStringLiteral("mm/s"), 0, 4);
    CGraphStatic* painter = Make();
    GetOwner()->perSeries = true;
    painter->SetActiveProvider(0);
    const QColor frame = ToQColor(g_GraphStyleSet.clrGraphHighlight);
    for (bool active : {true, false}) {
        series->current = active;
        Render(painter);
        const QImage image = DisplayImage(*painter);
        const QRect all = painter->GetArea().GetRect();
        const int y = all.top() + all.height() / 2;
        EXPECT_EQ(IsColorAt(image, all.left(), y, frame, 10), active);
        // Ten pixels are left out at both ends, and more than 100 matches are required, so a stray
        // pixel of a similar colour does not pass for a frame.
        EXPECT_EQ(CountInRow(image, all.top(), all.left() + 10, all.right() - 10, frame, 10) > 100, active);
    }
}

TEST_F(GraphStaticTest, ShortClickOnALabelCancelsItsPress) {
    Add(k220::UnitMmPerS, {1, 2, 3}, QStringLiteral("mm/s"), 0, 4)->current = true;
    CGraphStatic* painter = Make();
    Render(painter);
    const QRect plot = painter->GetArea().GetGraphRect();
    const QPoint at = plot.center();
    // A box of 40 by 20 pixels centred on the click position.
    RecordingLabel label(QRect(at - QPoint(20, 10), QSize(40, 20)));
    GetOwner()->movables = {&label};
    // Hover marks it hit, then a click of 50 ms.
    Move(painter, at, Qt::NoButton);
    ASSERT_EQ(label.GetHitState(), 1);
    GetOwner()->ClearRecords();
    Press(painter, at);
    EXPECT_EQ(label.IsPressed(), 1);
    Release(painter, at, 50);
    EXPECT_EQ(label.cancels, 1);
    EXPECT_EQ(label.releases, 0);
    // The levels tell the outcomes apart: 5 here, as for a drag too short to zoom or a cursor
    // press, 2 for a label that was moved, and 4 for a zoom.
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    // A long drag moves it and lets it go: the stored data may change.
    GetOwner()->ClearRecords();
    // The mouse ends 30 pixels to the right, outside the box, which reaches only 19. The release
    // must therefore go to the pressed label, not to whatever lies under the mouse.
    Drag(painter, at, at + QPoint(30, 0), 500);
    EXPECT_GT(label.drags, 0);
    EXPECT_EQ(label.releases, 1);
    EXPECT_EQ(GetOwner()->LastLevel(), 2);
    // The label is a local variable while the owner outlives the test body, so its pointer must
    // not stay in the list.
    GetOwner()->movables.clear();
}

TEST_F(GraphStaticTest, DragZoomsOnlyBeyondFourteenPixels) {
    Add(k220::UnitMmPerS, {1, 2, 3, 2, 1}, QStringLiteral("mm/s"), 0, 4)->current = true;
    CGraphStatic* painter = Make();
    Render(painter);
    const QPoint from = painter->GetArea().GetGraphRect().center() - QPoint(100, 60);
    // A copy, because the painter zooms by changing m_Time itself.
    const CScale before = m_Time;
    GetOwner()->ClearRecords();
    Drag(painter, from, from + QPoint(10, 10));
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    EXPECT_EQ(m_Time.from, before.from);
    EXPECT_EQ(m_Time.to, before.to);

    // The rectangle starts up and left of the plot's centre and ends beyond it, inside the plot on
    // all sides. Both ends of the time range therefore move inwards, and the top of the y range
    // falls below 4.
    Drag(painter, from, from + QPoint(120, 80));
    EXPECT_EQ(GetOwner()->LastLevel(), 4);
    EXPECT_GT(m_Time.from, before.from);
    EXPECT_LT(m_Time.to, before.to);
    EXPECT_LT(m_Scales[0]->to, 4);
}

TEST_F(GraphStaticTest, CursorFollowsTheSeriesPointUnderTheMouse) {
    Add(k220::UnitMmPerS, {1, 2, 3, 2, 1}, QStringLiteral("mm/s"), 0, 4)->current = true;
    CGraphStatic* painter = Make();
    m_Cursor.SetMode(kCursorSingle);
    // Starts at a different point than the expected one, so the check after the press cannot pass
    // without a move.
    m_Cursor.SetPosition(kT0, false);
    Render(painter);
    // The time 2.2 steps is nearest to point 2, and the height belongs to the value 1 while that
    // point has 3. The cursor must take the point's time, not the mouse's.
    const QPoint near = PixelOf(*painter, kT0 + 2.2 * kStep, 1);
    GetOwner()->ClearRecords();
    Press(painter, near);
    EXPECT_EQ(m_Cursor.GetPosition(), kT0 + 2 * kStep);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, near);
    EXPECT_EQ(GetOwner()->cursorReleases.load(), 1);
    Render(painter);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "static-trend-painter-cursor");
    const QPoint point = PixelOf(*painter, kT0 + 2 * kStep, 3);
    EXPECT_TRUE(IsColorAt(image, point.x(), painter->GetArea().GetGraphRect().top() + 5, ToQColor(kCursor)));
    // The horizontal line lies at the point's value 3, not at the mouse's height. Near the left
    // edge the series has not begun yet, so its curve cannot disturb the check.
    EXPECT_TRUE(IsColorAt(image, painter->GetArea().GetGraphRect().left() + 5, point.y(), ToQColor(kCursor)));
}

} // namespace
