// The trend of static values on a page over a real database file: its settings, its reading
// from the stored values, its normal and compact pictures probed at computed pixels, the
// legend buttons and the zoom of its time axis.
#include "dataviewer/trends/DvGraphTrend.h"

#include "tests/dataviewer/DvTrendSupport.h"

#include "core/NumericUtils.h"

#include <QMouseEvent>
#include <QTest>

namespace {

using namespace dvtrendtest;
using platform::ui::RECT;

// COLORREF keeps red in the lowest byte, so 0x0000FF is red; Rgb() turns these into the order an
// image uses.
constexpr COLORREF kDvTrendGreen = 0x00C000;
constexpr COLORREF kDvTrendRed = 0x0000FF;
constexpr COLORREF kDvTrendPurple = 0x800080;

// Four wideband cells under one point: two in mm/s with limits, one in Celsius and one without a
// unit. The first two share a value axis, the third needs its own and the last gets none.
class DvTrend : public PlantFixture {
protected:
    void SetUp() override {
        PlantFixture::SetUp();
        const struct {
            int id;
            COLORREF color;
            int severity;
        } levels[] = {{1, kDvTrendGreen, 0}, {3, kDvTrendRed, 2}, {4, kDvTrendPurple, 3}};
        // %1 stands twice in the text and one arg() fills both places, so level 3 gets the ID 3
        // and the name 'L3'. Execute must report exactly one inserted row.
        for (const auto& l : levels)
            ASSERT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                                  "VALUES(%1, 'L%1', %2, %3);")
                                       .arg(l.id)
                                       .arg(l.color)
                                       .arg(l.severity)),
                      1);
        m_Fan = AddCell<CDataCellWideband>(12, k220::UnitMmPerS);
        m_Pump = AddCell<CDataCellWideband>(13, k220::UnitMmPerS);
        m_Temp = AddCell<CDataCellWideband>(14, k220::UnitCelsius);
        m_Bare = AddCell<CDataCellWideband>(15, k220::UnitNone);
        // Two thresholds divide the values into three levels: 1 below 4.0, 3 from there to 6.0,
        // and 4 above. The levels are the rows inserted before. Each cell gets a pack of its own,
        // whose pointer release() hands to the list.
        for (CDataCellWideband* cell : {m_Fan, m_Pump}) {
            LimPackVect packs;
            packs.limVect.Add(
                celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {4.0, 6.0}, {1, 3, 4}, k220::UnitMmPerS)
                    .release());
            cell->SetLimitPacks(packs);
        }
        // The stored span ends at the present. Tests that name no time interval expect the whole
        // 300 days to be read.
        m_End = GetLocalTimeMs();
        m_Start = m_End - 300 * kDay;
    }
    // The pixel of a time and value on the last paint's axis.
    static QPoint PixelOf(const DVGraphTrend* w, int axis, double t, double v) {
        // Repeats the widget's linear mapping from what its last paint left, so Paint must come
        // first. Pixel rows grow downwards: on an axis from 0 to 10 with its top at 20 and bottom
        // at 220, the value 4 lies at 220 + 0.4 * (20 - 220) = 140. A time axis without length has
        // no slope to divide by, so the middle of the plot is taken.
        const auto [left, right] = w->GetLastTimePixels();
        const CScale& time = w->GetTimeAxis();
        const auto& a = w->GetLastAxes().at(size_t(axis));
        const double x = time.to == time.from
                             ? (left + right) / 2.0
                             : left + (t - time.from) / (time.to - time.from) * (right - left);
        const double y = a.bottom + (v - a.range.from) / (a.range.to - a.range.from) * (a.top - a.bottom);
        return QPoint(RoundToInt(x), RoundToInt(y));
    }
    static void Click(QWidget* w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p); }

    CDataCellWideband* m_Fan = nullptr;
    CDataCellWideband* m_Pump = nullptr;
    CDataCellWideband* m_Temp = nullptr;
    CDataCellWideband* m_Bare = nullptr;
    double m_Start = 0;
    double m_End = 0;
};

TEST_F(DvTrend, ReadJsonTakesTheStaticCellsNamesAndSteps) {
    struct Case {
        const char* json;
        size_t series;
        int names;
        DVDataState state;
    };
    // A cell id may be a number or a list. Names are taken when there is one for each cell; a
    // single name for two cells leaves none. The unknown id 99 is skipped, and the state becomes 4
    // when no cell is left.
    for (const Case& c : {Case{R"J("cell_id": 12)J", 1, 0, 0}, Case{R"J("cell_id": [12])J", 1, 0, 0},
                          Case{R"J("cell_id": [12, 13], "cell_name": ["A"])J", 2, 0, 0},
                          Case{R"J("cell_id": [12, 13], "cell_name": ["A", "B"])J", 2, 2, 0},
                          Case{R"J("cell_id": [99, 12])J", 1, 0, 0}, Case{R"J("cell_id": [99])J", 0, 0, 4}}) {
        SCOPED_TRACE(c.json);
        auto* w = Build<DVGraphTrend>(std::string(R"J({"class": "graph_trend", )J") + c.json + "}");
        EXPECT_EQ(w->GetSeries().size(), c.series);
        EXPECT_EQ(w->GetLegendItems().size(), c.series);
        EXPECT_EQ(w->GetNames().size(), c.names);
        EXPECT_EQ(w->GetDataState(), c.state);
        EXPECT_EQ(w->GetKindCode(), 4);
        EXPECT_TRUE(w->GetConfiguredScale().IsUnbounded());
    }
    struct Step {
        const char* scale;
        double step;
    };
    // Without a step in the JSON the widget derives one from the range: 7 gives 1, 20 gives 2 and
    // 30 gives 4. A given step is kept as it is, and any of these scales counts as bounded.
    for (const Step& s : {Step{R"J({"max": 7})J", 1}, Step{R"J({"max": 30})J", 4},
                          Step{R"J({"max": 20})J", 2}, Step{R"J({"min": 1, "max": 5, "step": 0.5})J", 0.5}}) {
        SCOPED_TRACE(s.scale);
        auto* w = Build<DVGraphTrend>(std::string(R"J({"class": "graph_trend", "cell_id": 12, "scale": )J") +
                                      s.scale + "}");
        EXPECT_DOUBLE_EQ(w->GetStep(), s.step);
        EXPECT_FALSE(w->GetConfiguredScale().IsUnbounded());
    }
}

TEST_F(DvTrend, LimitLinesLoadForOneCellWithAlarmColourOrForAnyWithLimitValues) {
    struct Case {
        const char* ids;
        const char* props;
        size_t lines;
    };
    // The alarm colour alone loads the limits when the trend has a single cell, here its two
    // thresholds. Showing limit values loads them for both cells, 2 * 2 = 4 lines.
    for (const Case& c : {Case{"[12]", R"J("disp_limit_value": false, "disp_alarm_color": true)J", 2},
                          Case{"[12, 13]", R"J("disp_limit_value": false, "disp_alarm_color": true)J", 0},
                          Case{"[12, 13]", R"J("disp_limit_value": true, "disp_alarm_color": false)J", 4},
                          Case{"[12]", R"J("disp_limit_value": false, "disp_alarm_color": false)J", 0}}) {
        SCOPED_TRACE(std::string(c.ids) + c.props);
        auto* w = Build<DVGraphTrend>(std::string(R"J({"class": "graph_trend", "cell_id": )J") + c.ids +
                                      R"J(, "graph_prop": {)J" + c.props + "}}");
        ASSERT_EQ(w->GetLimitLines().size(), c.lines);
        if (c.lines) {
            EXPECT_DOUBLE_EQ(w->GetLimitLines()[0].value, 4.0);
        }
    }
}

TEST_F(DvTrend, StoredValuesGiveOneValueAxisPerUnit) {
    StoreRamp(m_Fan, m_Start, m_End, 50, 2, 3);
    // The pump's ramp starts a day later and ends a day earlier than the fan's but has the wider
    // values. The shared mm/s axis must therefore take 1 to 8 from the pump, while the time axis
    // takes its ends from the other cells.
    StoreRamp(m_Pump, m_Start + kDay, m_End - kDay, 50, 1, 8);
    StoreRamp(m_Temp, m_Start, m_End, 50, 40, 60);
    StoreRamp(m_Bare, m_Start, m_End, 10, 1, 2);
    auto* w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12, 13, 14]})J");
    w->UpdateData(true);
    EXPECT_EQ(w->GetReadState(), DVIGraph::kReady);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    ASSERT_EQ(w->GetValueAxes().GetCount(), 2);
    UnitScale mm, deg;
    // The axes follow the order in which the series bring in their units, so mm/s comes first and
    // Celsius second.
    ASSERT_TRUE(w->GetValueAxes().GetAt(0, mm) && w->GetValueAxes().GetAt(1, deg));
    EXPECT_TRUE(k220::UnitsEqual(mm.unit, k220::UnitMmPerS));
    EXPECT_NEAR(mm.scale.from, 1, 1e-6);
    EXPECT_NEAR(mm.scale.to, 8, 1e-6);
    EXPECT_NEAR(deg.scale.from, 40, 1e-6);
    EXPECT_NEAR(w->GetTimeAxis().from, m_Start, 1);
    EXPECT_NEAR(w->GetTimeAxis().to, m_End, 1);
    EXPECT_EQ(w->GetSeries()[1].values.size(), 50u);

    // A unit that is not defined, on a cell that is no binary input: read, but no axis.
    w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [15]})J");
    w->UpdateData(true);
    EXPECT_EQ(w->GetSeries()[0].values.size(), 10u);
    EXPECT_EQ(w->GetValueAxes().GetCount(), 0);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    // Seconds read nothing from the database.
    w = Build<DVGraphTrend>(
        R"J({"class": "graph_trend", "cell_id": [12], "graph_prop": {"time_interval": "30s"}})J");
    w->UpdateData(true);
    // The fan still holds 50 values, so the empty result comes from the interval and not from the
    // cell.
    EXPECT_EQ(w->GetDataState(), DV_STATE_NO_DATA);
    EXPECT_TRUE(w->GetSeries()[0].values.empty());
}

TEST_F(DvTrend, OneSeriesIsDrawnInTheColourOnAnAxisFromZero) {
    StoreRamp(m_Fan, m_Start, m_End, 60, 2.1, 7.3);
    auto* w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12], "cell_name": ["Fan"],
        "graph_prop": {"scale_mode": "auto", "color": "RGB(200,0,0)", "plot_background_color": "RGB(255,255,240)", "disp_legend": false}})J");
    w->UpdateData(true);
    const QImage image = Paint(w);
    ASSERT_EQ(w->GetLastAxes().size(), 1u);
    const CScale& axis = w->GetLastAxes()[0].range;
    EXPECT_EQ(axis.from, 0);
    // The automatic axis starts at 0 and leaves more than a tenth of the largest value free above
    // it: 7.3 + 0.73 = 8.03.
    EXPECT_GT(axis.to, 7.3 + 0.73);
    EXPECT_LE(axis.to, 10);
    const QRgb color = qRgb(200, 0, 0);
    // The stored values lie on a straight line, so the curve passes through any interpolated
    // point, whether a value is stored there or not. For k = 0.5 the value is 4.7.
    for (double k : {0.1, 0.5, 0.9}) {
        const QPoint p = PixelOf(w, 0, m_Start + k * (m_End - m_Start), 2.1 + k * (7.3 - 2.1));
        EXPECT_TRUE(ColorNear(image, p.x(), p.y(), color)) << k;
    }
    // No legend buttons for a single series.
    EXPECT_EQ(w->GetLegendItems()[0].rect.right, 0);
    // Three pixels inside the upper left corner is clear of the frame and of the curve, which
    // starts low on the left and rises.
    const RECT plot = w->GetLastPlotRect();
    EXPECT_EQ(image.pixel(plot.left + 3, plot.top + 3) & 0xFFFFFF, qRgb(255, 255, 240) & 0xFFFFFF);
    dvtest::SaveArtefact(w, QStringLiteral("trend-one"));
}

TEST_F(DvTrend, TwoUnitsTwoColumnsAndAHiddenSeries) {
    StoreRamp(m_Fan, m_Start, m_End, 60, 2, 6);
    StoreRamp(m_Temp, m_Start, m_End, 60, 20, 80);
    auto* w =
        Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12, 14], "cell_name": ["Fan", "Oil"],
        "graph_prop": {"title": "Fan and oil", "legend_disp_btn": "Legend", "grid_clr": "RGB(0,128,255)"}})J");
    w->UpdateData(true);
    QImage image = Paint(w);
    ASSERT_EQ(w->GetLastAxes().size(), 2u);
    // The JSON names no curve colour, so the two series are expected in red and green, in their
    // order.
    const QRgb red = Rgb(0x0000FF), green = Rgb(0x00FF00);
    // Halfway in time each ramp is at its mean: (2 + 6) / 2 = 4 and (20 + 80) / 2 = 50. Each value
    // is placed on its own axis.
    const double t = m_Start + 0.5 * (m_End - m_Start);
    const QPoint fan = PixelOf(w, 0, t, 4);
    const QPoint oil = PixelOf(w, 1, t, 50);
    EXPECT_TRUE(ColorNear(image, fan.x(), fan.y(), red));
    EXPECT_TRUE(ColorNear(image, oil.x(), oil.y(), green));
    // The grid's horizontal lines follow the second axis' ticks (0, 10, ... on the oil axis).
    const int gridRow = PixelOf(w, 1, t, 30).y();
    const RECT p = w->GetLastPlotRect();
    // Grid pixels are counted along the row of the tick at 30 and along a row three pixels lower.
    // A quarter of the width is enough for a line that is broken or drawn over; the few allowed
    // beside it leave room for crossing vertical lines.
    int onRow = 0, beside = 0;
    for (int x = p.left + 1; x < p.right - 1; ++x) {
        onRow += (image.pixel(x, gridRow) & 0xFFFFFF) == (qRgb(0, 128, 255) & 0xFFFFFF);
        beside += (image.pixel(x, gridRow + 3) & 0xFFFFFF) == (qRgb(0, 128, 255) & 0xFFFFFF);
    }
    EXPECT_GT(onRow, (p.right - p.left) / 4);
    EXPECT_LT(beside, 10);
    // The first unit's column at the far left.
    const RECT plot = w->GetLastPlotRect();
    EXPECT_GT(plot.left, 60);
    // Buttons above the plot; the switch after them.
    const RECT b0 = w->GetLegendItems()[0].rect;
    // An empty rectangle would make the clicks below meaningless, so the test stops here in that
    // case.
    ASSERT_GT(b0.right, b0.left);
    EXPECT_LT(b0.bottom, plot.top + 1);
    EXPECT_GT(w->GetLegendSwitchRect().left, w->GetLegendItems()[1].rect.right);
    QStringList names, values;
    std::vector<bool> struck;
    w->LegendRows(names, values, struck);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Fan:"), QStringLiteral("Oil:")}));
    EXPECT_TRUE(values[0].endsWith(QStringLiteral(" mm/s")));
    dvtest::SaveArtefact(w, QStringLiteral("trend-normal"));

    // A click on a legend button switches its series off and a second click brings it back.
    Click(w, QPoint((b0.left + b0.right) / 2, (b0.top + b0.bottom) / 2));
    EXPECT_FALSE(w->GetLegendItems()[0].visible);
    image = Paint(w);
    // The point was computed before the click. It still marks where the curve was because the
    // hidden series keeps its axis and the layout does not move.
    EXPECT_FALSE(ColorNear(image, fan.x(), fan.y(), red));
    EXPECT_EQ(w->GetLastAxes().size(), 2u); // its axis stays
    // The lists are emptied so that the second call is judged on its own rows.
    names.clear(), values.clear(), struck.clear();
    w->LegendRows(names, values, struck);
    EXPECT_EQ(struck, (std::vector<bool>{true, false}));
    dvtest::SaveArtefact(w, QStringLiteral("trend-hidden"));
    // Beside the buttons nothing changes but the focus, which goes to the page; on the button
    // again the series is back.
    m_Page.activateWindow();
    // hasFocus() is true only in the active window, so the page is activated first. Clearing its
    // focus ensures that the click below is what brings the focus back.
    QApplication::setActiveWindow(&m_Page);
    m_Page.clearFocus();
    Click(w, QPoint(b0.left - 3, b0.top));
    EXPECT_FALSE(w->GetLegendItems()[0].visible);
    EXPECT_TRUE(m_Page.hasFocus());
    Click(w, QPoint(b0.left + 2, b0.top + 2));
    EXPECT_TRUE(w->GetLegendItems()[0].visible);
    // The switch hides the legend table.
    const RECT s = w->GetLegendSwitchRect();
    Click(w, QPoint(s.left + 2, s.top + 2));
    EXPECT_FALSE(w->IsLegendTableShown());
}

TEST_F(DvTrend, ASingleValueIsACircleInThePlotsMiddle) {
    std::vector<MeasValue> one{Value(m_End - kDay, 3)};
    ASSERT_TRUE(m_Fan->StoreStaticValues(one, nullptr, 0, 100));
    auto* w = Build<DVGraphTrend>(
        R"J({"class": "graph_trend", "cell_id": 12, "graph_prop": {"scale_mode": "auto", "color": "RGB(0,0,200)"}})J");
    w->UpdateData(true);
    const QImage image = Paint(w);
    // One value makes a time axis without length. PixelOf then ignores the time it is given, which
    // is why 0 can be passed for it.
    EXPECT_EQ(w->GetTimeAxis().GetSpan(), 0);
    const QPoint p = PixelOf(w, 0, 0, 3);
    const auto [left, right] = w->GetLastTimePixels();
    EXPECT_EQ(p.x(), RoundToInt((left + right) / 2.0));
    EXPECT_EQ(image.pixel(p) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
}

TEST_F(DvTrend, StateTextsAndTheLegendOfAnIntervalWithoutLength) {
    // The newest values a minute ahead of now, as a unit whose clock runs ahead stamps them.
    StoreRamp(m_Fan, m_Start, m_End + 60000, 20, 2, 6);
    StoreRamp(m_Pump, m_Start, m_End + 60000, 20, 3, 5);
    // The last n values: every legend value is "-" with its unit.
    auto* w = Build<DVGraphTrend>(
        R"J({"class": "graph_trend", "cell_id": [12, 13], "cell_name": ["A", "B"], "graph_prop": {"time_interval": "10n"}})J");
    w->UpdateData(true);
    QStringList names, values;
    std::vector<bool> struck;
    w->LegendRows(names, values, struck);
    EXPECT_EQ(values, (QStringList{QStringLiteral("- mm/s"), QStringLiteral("- mm/s")}));
    // Normal "NO DATA" is boxed, compact is not; the box's frame is the text colour.
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        w = Build<DVGraphTrend>(
            std::string(R"J({"class": "graph_trend", "cell_id": [15], "graph_prop": {"compact": )J") +
            (compact ? "true" : "false") +
            R"J(, "color": "RGB(0,0,0)", "background_color": "RGB(255,255,255)"}})J");
        // Nothing has been stored for cell 15 in this test, so the read leaves it without data in
        // both modes.
        w->UpdateData(true);
        EXPECT_EQ(w->GetDataState(), DV_STATE_NO_DATA);
        const QImage image = Paint(w);
        // The row 14 pixels above the middle is where the box's upper edge is expected. A count
        // above 40 black pixels means an edge, and fewer mean that the text stands alone.
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += (image.pixel(x, image.height() / 2 - 14) & 0xFFFFFF) == 0 ? 1 : 0;
        // A frame's top edge runs as a long dark line; a bare text has no such row.
        if (compact)
            EXPECT_LT(dark, 40);
        else
            EXPECT_GT(dark, 40);
    }
}

TEST_F(DvTrend, LimitLinesWithTheirTextsAndNoDataWithoutAnAxis) {
    // The ramp from 1 to 9 makes the axis cover both thresholds, so both lines fall inside the
    // plot.
    StoreRamp(m_Fan, m_Start, m_End, 40, 1, 9);
    auto* w =
        Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12], "graph_prop": {"scale_mode": "auto",
        "disp_limit_value": true, "number_precision": 2}})J");
    w->UpdateData(true);
    ASSERT_EQ(w->GetLimitLines().size(), 2u);
    const QImage image = Paint(w);
    dvtest::SaveArtefact(w, QStringLiteral("trend-limits"));
    const RECT plot = w->GetLastPlotRect();
    for (const DVLimitLine& line : w->GetLimitLines()) {
        SCOPED_TRACE(line.value);
        // A limit line has the same height at any time, so the start of the ramp serves as well as
        // another point.
        const int y = PixelOf(w, 0, m_Start, line.value).y();
        const QRgb color = Rgb(line.color);
        // The rectangle is one row high and lies between the plot's side edges. The count must
        // equal its full width, so the line is unbroken and neither the curve nor the grid covers
        // it.
        EXPECT_EQ(dvtest::CountColorIn(image, QRect(plot.left + 1, y, plot.right - plot.left - 1, 1), color),
                  plot.right - plot.left - 1);
        // Its text stands above the line at the left.
        const QRect above(plot.left + 2, y - 18, 40, 16);
        // Counts the pixels that are not white in a patch of 40 by 16; more than 20 of them show
        // that something is written there.
        EXPECT_GT(above.width() * above.height() - dvtest::CountColorIn(image, above, qRgb(255, 255, 255)),
                  20);
        EXPECT_FALSE(line.text.isEmpty());
    }
    // State OK but no axis (a unit that is not defined): the no-data text without a box.
    StoreRamp(m_Bare, m_Start, m_End, 10, 1, 2);
    w = Build<DVGraphTrend>(
        R"J({"class": "graph_trend", "cell_id": [15], "graph_prop": {"color": "RGB(0,0,0)"}})J");
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    const QImage empty = Paint(w);
    // A few words' pixels in the middle, no frame's long edges.
    const QRect middle(0, empty.height() / 2 - 20, empty.width(), 40);
    // The two bounds together describe a short text: more than 30 inked pixels rule out an empty
    // picture, fewer than 600 rule out a filled area. The count of pure black over the whole image
    // then rules out a frame.
    const int inked =
        middle.width() * middle.height() - dvtest::CountColorIn(empty, middle, qRgb(255, 255, 255));
    EXPECT_GT(inked, 30);
    EXPECT_LT(inked, 600);
    EXPECT_LT(dvtest::CountColorOf(empty, qRgb(0, 0, 0)), 40);
}

// A yellow level on the white plot: its line is drawn yellow, its value text in a darker shade
// that reads on white (contrast of at least 4.5 to 1), as the dashboards show limits.
TEST_F(DvTrend, AYellowLimitsTextReadsOnTheWhitePlot) {
    constexpr COLORREF kYellow = 0x00FFFF;
    ASSERT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                          "VALUES(5, 'L5', %1, 1);")
                               .arg(kYellow)),
              1);
    LimPackVect packs;
    // The line takes the colour of the level above its threshold, here level 5. SetLimitPacks
    // replaces the two thresholds from SetUp, so a single line remains.
    packs.limVect.Add(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {5.0}, {1, 5}, k220::UnitMmPerS).release());
    m_Pump->SetLimitPacks(packs);
    StoreRamp(m_Pump, m_Start, m_End, 40, 1, 9);
    auto* w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [13], "graph_prop": {"scale_mode":
        "auto", "disp_limit_value": true, "number_precision": 2}})J");
    w->UpdateData(true);
    ASSERT_EQ(w->GetLimitLines().size(), 1u);
    const DVLimitLine& line = w->GetLimitLines()[0];
    ASSERT_EQ(line.color, kYellow);
    const QImage image = Paint(w);
    dvtest::SaveArtefact(w, QStringLiteral("trend-yellow-limit"));
    const RECT plot = w->GetLastPlotRect();
    const int y = PixelOf(w, 0, m_Start, line.value).y();
    EXPECT_EQ(
        dvtest::CountColorIn(image, QRect(plot.left + 1, y, plot.right - plot.left - 1, 1), Rgb(kYellow)),
        plot.right - plot.left - 1);
    // The darkest pixel of the text above the line at the left.
    auto luminance = [](QRgb p) {
        // This is the relative luminance of the web contrast rules: each sRGB channel is made
        // linear and then weighted by how bright the eye sees it. White gives 1 and black 0.
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
    };
    double darkest = 1;
    // The search ends two rows above the limit line so that the line itself is not taken for text.
    // The curve is near 1 at the left, well below the line at 5.
    for (int py = y - 18; py < y - 1; ++py)
        for (int px = plot.left + 2; px < plot.left + 60; ++px)
            darkest = std::min(darkest, luminance(image.pixel(px, py)));
    // White has the luminance 1, so a ratio of 4.5 needs text of at most 1.05 / 4.5 - 0.05 =
    // 0.183. Plain yellow has about 0.928 and would reach a ratio of just 1.07.
    EXPECT_GE((1.0 + 0.05) / (darkest + 0.05), 4.5) << "the value text of the yellow level";
}

TEST_F(DvTrend, CompactDrawsOneAxisFromTheScaleWithASquareGrid) {
    StoreRamp(m_Fan, m_Start, m_End, 40, 1, 9);
    StoreRamp(m_Temp, m_Start, m_End, 40, 20, 30);
    // Grid, curve and plot area each get a colour of their own, so counting that colour tells
    // whether the part was drawn.
    const std::string props =
        R"J("graph_prop": {"compact": true, "grid_clr": "RGB(0,160,0)", "plot_color": "RGB(0,0,220)",
        "plot_background_color": "RGB(250,250,250)", "disp_limit_value": true})J";
    // Compact mode has room for one value axis. Cells of two units need two, so no plot is drawn
    // and its background colour is all but absent.
    auto* two = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12, 14], )J" + props + "}");
    two->UpdateData(true);
    QImage image = Paint(two);
    EXPECT_LT(dvtest::CountColorOf(image, qRgb(250, 250, 250)), 50); // only the one-axis message

    auto* w = Build<DVGraphTrend>(
        R"J({"class": "graph_trend", "cell_id": [12], "scale": {"min": 0, "max": 10, "step": 2}, )J" + props +
        "}");
    w->UpdateData(true);
    image = Paint(w);
    dvtest::SaveArtefact(w, QStringLiteral("trend-compact"));
    EXPECT_GT(dvtest::CountColorOf(image, qRgb(250, 250, 250)), 1000);
    EXPECT_GT(dvtest::CountColorOf(image, qRgb(0, 0, 220)), 50);
    EXPECT_GT(dvtest::CountColorOf(image, qRgb(0, 160, 0)), 100);
    // Without time labels the plot reaches down to the inset.
    w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12], "disp_axe_x": false,
        "scale": {"min": 0, "max": 10, "step": 2}, )J" +
                            props + "}");
    w->UpdateData(true);
    image = Paint(w);
    EXPECT_FALSE(w->GetShowTimeLabels());
    // Walks down the middle column and keeps the last row that shows the plot's background. In an
    // image 400 rows high that row must lie below row 380.
    int lowest = 0;
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(image.width() / 2, y) & 0xFFFFFF) == (qRgb(250, 250, 250) & 0xFFFFFF))
            lowest = y;
    EXPECT_GT(lowest, image.height() - 20);
}

TEST_F(DvTrend, AConfiguredStepOfTooManyStepsDrawsNoCurve) {
    StoreRamp(m_Fan, m_Start, m_End, 40, 1, 9);
    // Steps of 0.001 from 0 to 10 would make 10000 divisions, which the widget does not draw.
    auto* w = Build<DVGraphTrend>(
        R"J({"class": "graph_trend", "cell_id": [12], "scale": {"min": 0, "max": 10, "step": 0.001},
        "graph_prop": {"scale_mode": "fix", "color": "RGB(0,0,220)"}})J");
    w->UpdateData(true);
    const QImage image = Paint(w);
    const RECT plot = w->GetLastPlotRect();
    // With an empty plot rectangle the count below would be 0 without showing anything.
    ASSERT_GT(plot.right, plot.left);
    EXPECT_EQ(dvtest::CountColorIn(
                  image,
                  QRect(plot.left + 2, plot.top + 2, plot.right - plot.left - 4, plot.bottom - plot.top - 4),
                  qRgb(0, 0, 220)),
              0);
}

TEST_F(DvTrend, ZoomMovesTheStartAndAResetReadsAgain) {
    StoreRamp(m_Fan, m_Start, m_End, 20, 2, 6);
    auto* w = Build<DVGraphTrend>(R"J({"class": "graph_trend", "cell_id": [12]})J");
    IZoomable* zoom = w;
    // The axis is set by hand to make the arithmetic plain. Zooming in moves the start by 5 % of
    // the span, 0 + 0.05 * 1000 = 50, and zooming out moves it back by as much; the end stays
    // where it is.
    w->TimeAxis() = CScale(0, 1000);
    zoom->ZoomIn();
    EXPECT_DOUBLE_EQ(w->GetTimeAxis().from, 50);
    EXPECT_DOUBLE_EQ(w->GetTimeAxis().to, 1000);
    w->TimeAxis() = CScale(0, 1000);
    zoom->ZoomOut();
    EXPECT_DOUBLE_EQ(w->GetTimeAxis().from, -50);
    w->TimeAxis() = CScale(0, 1000);
    zoom->ZoomIn();
    zoom->ZoomOut();
    // The two steps do not cancel, because the second works on the smaller span: 50 - 0.05 * 950 =
    // 2.5, which leaves 1000 - 2.5 = 997.5.
    EXPECT_NEAR(w->GetTimeAxis().GetSpan(), 997.5, 1e-9);
    // 5 % of a span of 0 is 0, so an axis without length stays as it is.
    w->TimeAxis() = CScale(500, 500);
    zoom->ZoomIn();
    zoom->ZoomOut();
    EXPECT_EQ(w->GetTimeAxis().from, 500);
    EXPECT_EQ(w->GetTimeAxis().to, 500);
    // A reset reads again although nothing changed since the last reading.
    w->UpdateData(false);
    zoom->ZoomIn();
    EXPECT_GT(w->GetTimeAxis().from, m_Start + 1);
    // UpdateData(false) reads again just when something has changed; otherwise each refresh would
    // undo the user's zoom.
    w->UpdateData(false);
    EXPECT_GT(w->GetTimeAxis().from, m_Start + 1); // nothing new: the zoom stays
    // No UpdateData follows, so ResetZoom has to read by itself to bring back the full 300 days.
    zoom->ResetZoom();
    EXPECT_NEAR(w->GetTimeAxis().from, m_Start, 1);
    EXPECT_NEAR(w->GetTimeAxis().to, m_End, 1);
}

} // namespace
