// The widget base's shared routines: the scale switch drawn and clicked (with Ctrl for every
// widget of a tab), the data-state box, the data-source badge, the right press that opens the
// tab's menu, and the cell units and detections by the unit source.
#include "tests/dataviewer/DvTabSupport.h"
#include "tests/dataviewer/DvTestPage.h"

#include "controls/DrawPrimitivesFonts.h"
#include "core/NumericUtils.h"
#include "dataviewer/widgets/DvDataState.h"
#include "platform/ui/Dc.h"
#include "support/WaitFor.h"

#include <QPainter>

using namespace dvtab;

namespace {

// A widget that draws one of the routines into its content: the switch, the badge at the
// alignments of "h" and "v", or the state of "state".
class RoutineGraph : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    // Sets the state to kReady straight away, so the first grab already draws the content and
    // these tests need no Refresh. Missing keys fall back to alignment 1, 1 and state 2, the same
    // values as the members' own defaults.
    bool ReadJson(const Json::Value& element) override {
        if (!BeginReadJson(element))
            return false;
        ReadScaleModeStyle();
        what = element.get("draw", "").asString();
        h = element.get("h", 1).asInt();
        v = element.get("v", 1).asInt();
        state = element.get("state", 2).asInt();
        SetReadState(kReady);
        return true;
    }
    // A "draw" word that matches none of the three leaves the content empty. The switch has no
    // result to keep, so drawn stays false for it.
    int DrawContent(platform::ui::Dc* dc, const RECT* area) override {
        if (what == "switch")
            DrawAutoScaleButton(dc, GetFont(), GetStyleColor(), *area);
        else if (what == "badge")
            drawn = DrawDataSourceBadge(dc, *area, h, v);
        else if (what == "state")
            drawn = DrawStateText(dc, *area, state);
        return 1;
    }
    std::string what;
    int h = 1;
    int v = 1;
    int state = 2;
    // Holds what the badge or state routine returned. True does not mean that pixels were set: a
    // hidden badge and the state DV_STATE_OK both return true and leave the picture blank.
    bool drawn = false;
};

// Measures on a scratch image, because the height is asked for outside the widget's own painting.
// The tests need it to work out the switch's size, which follows the font.
int VisualHeight(const CFont* font) {
    QImage scratch(10, 10, QImage::Format_RGB32);
    QPainter painter(&scratch);
    platform::ui::Dc dc(painter);
    return FontVisualHeight(&dc, font);
}

// The bounds of the pixels that are not the colour.
QRect InkBounds(const QImage& image, QRgb background) {
    // Starts as a null rectangle; uniting it with the first differing pixel yields that pixel, and
    // later ones widen it. A picture in the background colour alone therefore gives a null
    // rectangle, which the tests take as "nothing drawn". The mask leaves alpha out of the
    // comparison.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class DvGraphRoutines : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dvtest::RegisterTestClass<RoutineGraph>("routine_graph"); }
    RoutineGraph* Build(dvtest::TestPage& page, const std::string& json) {
        EXPECT_TRUE(page.Build(json)) << json;
        page.show();
        return dynamic_cast<RoutineGraph*>(page.root.get());
    }
};

TEST_F(DvGraphRoutines, TheSwitchOffAndOnWithItsHitRectangle) {
    // The state is chosen through "scale_mode": "auto" starts the switch on, "fix" starts it off.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        dvtest::TestPage page(240, 120);
        RoutineGraph* graph = Build(page, std::string(R"js({"class": "routine_graph", "draw": "switch",
            "font": {"size": 20}, "scale_mode": ")js") + (on ? "auto" : "fix") + R"js("})js");
        ASSERT_NE(graph, nullptr);
        const QImage image = graph->grab().toImage();
        dvtest::SaveArtefact(graph, on ? QStringLiteral("graph-switch-on") : QStringLiteral("graph-switch-off"));
        const int h = VisualHeight(graph->GetFont());
        // The switch's height, cut down to a whole pixel. With h at 15, c is 16: the hit rectangle
        // runs from 0 to 45 across and from 104 to 120 down, in the lower left corner.
        const int c = TruncToInt(1.1 * h);
        ASSERT_GT(h, 8);
        const RECT hit = graph->GetAutoScaleHitRect();
        EXPECT_EQ(hit.left, 0);
        EXPECT_EQ(hit.right, 3 * h);
        EXPECT_EQ(hit.bottom, 120);
        EXPECT_EQ(hit.top, 120 - c);
        const QRgb color = on ? qRgb(0x34, 0x65, 0xCA) : qRgb(0x8F, 0x8F, 0x8F);
        // For h of 15 the middle row is 111. The knob is probed at column 8 when off and at column
        // 36 when on, half the switch's height in from its end.
        const int middle = 120 - c / 2 - 1;
        // The knob at its end, the track in the middle, both in the colour.
        const int knob = on ? 3 * h - c / 2 - 1 : c / 2;
        EXPECT_EQ(image.pixel(knob, middle) & 0xFFFFFF, color & 0xFFFFFF);
        EXPECT_EQ(image.pixel(3 * h / 2, middle) & 0xFFFFFF, color & 0xFFFFFF);
        // The label above the switch, in black; nothing right of the switch.
        EXPECT_GT(CountColor(image, QRect(0, hit.top - h - 4, 3 * h, h + 4), qRgb(0, 0, 0)), 10);
        EXPECT_EQ(image.pixel(3 * h + 10, middle) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(DvGraphRoutines, AClickInTheSwitchFlipsIt) {
    dvtest::TestPage page(240, 120);
    RoutineGraph* graph = Build(page, R"js({"class": "routine_graph", "draw": "switch", "font": {"size": 20}})js");
    ASSERT_NE(graph, nullptr);
    // The switch is drawn before its rectangle is read and clicked.
    graph->grab();
    const RECT hit = graph->GetAutoScaleHitRect();
    ASSERT_FALSE(graph->IsAutoScaleOn());
    // Five pixels right of the rectangle but level with it: a miss must leave the switch alone.
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(hit.right + 5, hit.bottom - 2));
    EXPECT_FALSE(graph->IsAutoScaleOn());
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(hit.left + 1, hit.top + 1));
    EXPECT_TRUE(graph->IsAutoScaleOn());
    // Right and bottom are the first coordinates outside the rectangle, so one less is the last
    // pixel inside. The second hit turns the switch off again, which shows that a click toggles.
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(hit.right - 1, hit.bottom - 1));
    EXPECT_FALSE(graph->IsAutoScaleOn());
}

TEST_F(DvGraphRoutines, TheDataSourceBadge) {
    // The badge's colour: halfway between the black background and white.
    const COLORREF half = BlendColor(0, 0xFFFFFF, 0.5);
    // A COLORREF holds red in its lowest byte, whereas qRgb takes red first, so the bytes are
    // taken apart and passed in order.
    const QRgb badge = qRgb(int(half & 0xFF), int((half >> 8) & 0xFF), int((half >> 16) & 0xFF));
    ASSERT_NEAR(qRed(badge), 128, 1);
    // Must agree with the font size written in the JSON below, as the height limits are worked out
    // from it.
    const int font = 30;
    struct Case {
        const char* source;
        int h;
        int v;
        bool shown;
    };
    // The alignments count 1, 2, 3 from left to right and from top to bottom. The last case
    // repeats the first with the badge turned off.
    const Case cases[] = {{"database", 1, 1, true}, {"real_time", 3, 3, true}, {"real_time", 2, 2, true},
                          {"database", 1, 1, false}};
    QImage db;
    QImage rt;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.h) + (c.shown ? "" : " hidden"));
        dvtest::TestPage page(200, 100);
        RoutineGraph* graph = Build(page, std::string(R"js({"class": "routine_graph", "draw": "badge",
            "background_color": "RGB(0,0,0)", "font": {"size": 30}, "data_source": ")js") +
                                              c.source + R"js(", "disp_data_source": )js" + (c.shown ? "true" : "false") +
                                              ", \"h\": " + std::to_string(c.h) + ", \"v\": " + std::to_string(c.v) + "}");
        ASSERT_NE(graph, nullptr);
        const QImage image = graph->grab().toImage();
        // Checked before the hidden case is split off, because the routine also returns true when
        // the badge is not to be shown.
        EXPECT_TRUE(graph->drawn);
        const QRect ink = InkBounds(image, 0);
        if (!c.shown) {
            EXPECT_TRUE(ink.isNull());
            continue;
        }
        ASSERT_FALSE(ink.isNull());
        EXPECT_GT(CountColor(image, ink, badge), 10);
        // Capitals of 0.6 of the font's height.
        EXPECT_LE(ink.height(), RoundToInt(0.6 * font));
        EXPECT_GE(ink.height(), RoundToInt(0.6 * font * 0.5));
        if (c.h == 1) {
            EXPECT_NEAR(ink.left(), 3, 3);
            EXPECT_NEAR(ink.top(), 3, 5);
            // Cropped to the ink, so that the comparison at the end is between the badges and not
            // their places in the widget.
            db = image.copy(ink);
            dvtest::SaveArtefact(graph, QStringLiteral("graph-badge-db"));
        } else if (c.h == 3) {
            EXPECT_NEAR(ink.right(), 200 - 4, 3);
            EXPECT_NEAR(ink.bottom(), 100 - 4, 5);
            rt = image.copy(ink);
            dvtest::SaveArtefact(graph, QStringLiteral("graph-badge-rt"));
        } else {
            EXPECT_NEAR(ink.center().x(), 100, 2);
        }
    }
    // The two sources must give different pictures. Both images were filled in the loop, by the
    // cases with alignment 1 and 3.
    EXPECT_NE(db, rt);
}

TEST_F(DvGraphRoutines, TheStateTextBoxOnTheCentre) {
    for (const int state : {DV_STATE_NO_DATA, DV_STATE_OK}) {
        SCOPED_TRACE(state);
        dvtest::TestPage page(240, 100);
        RoutineGraph* graph = Build(page, R"js({"class": "routine_graph", "draw": "state", "color": "RGB(255,0,0)",
            "state": )js" + std::to_string(state) + "}");
        ASSERT_NE(graph, nullptr);
        const QImage image = graph->grab().toImage();
        EXPECT_TRUE(graph->drawn);
        const QRect ink = InkBounds(image, 0xFFFFFF);
        // A good state draws nothing over the content, yet the routine still reports true.
        if (state == DV_STATE_OK) {
            EXPECT_TRUE(ink.isNull());
            continue;
        }
        dvtest::SaveArtefact(graph, QStringLiteral("graph-state-box"));
        ASSERT_FALSE(ink.isNull());
        EXPECT_NEAR(ink.center().x(), 120, 2);
        EXPECT_NEAR(ink.center().y(), 50, 2);
        // The box's outline in the text colour.
        EXPECT_EQ(image.pixel(ink.left(), ink.center().y()) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(image.pixel(ink.center().x(), ink.top()) & 0xFFFFFF, 0xFF0000u);
        EXPECT_GT(ink.width(), ink.height());
    }
    // Without a Dc both routines return false. The widgets here have no parent and were never
    // given any JSON.
    EXPECT_FALSE(RoutineGraph(nullptr, DvPlacement{}).DrawStateText(nullptr, RECT{0, 0, 10, 10}, 5));
    EXPECT_FALSE(RoutineGraph(nullptr, DvPlacement{}).DrawDataSourceBadge(nullptr, RECT{0, 0, 10, 10}, 1, 1));
}

TEST_F(DvGraphRoutines, CellUnitsAndDetectionsByTheUnitSource) {
    // The setting is global and shared with other tests, so it is put back on the last line. The
    // checks in between are all EXPECT for that reason: a failing ASSERT would leave the function
    // early and keep the changed value.
    const int savedVel = g_UserGlobalSettings.DetectType_Vel;
    // The value 3 differs from the 4 and 5 set on the cells and from the plain result 1, so each
    // expected number shows where it came from.
    g_UserGlobalSettings.DetectType_Vel = 3;
    CDataCellWideband wideband(nullptr, nullptr);
    wideband.SetDetectType(4);
    CDataCellEnvWideband envelope(nullptr, nullptr);
    envelope.SetEnvDetectType(5);
    CDataCellAPS aps(nullptr, nullptr);
    aps.SetUnit(k220::UnitMmPerS);
    CDataCellAPS apsAcc(nullptr, nullptr);
    apsAcc.SetUnit(k220::UnitHz); // no quantity with a default detection
    CDataCellManual manual(nullptr, nullptr);
    manual.SetDetectType(4);
    struct Case {
        const char* name;
        const CDataCell* cell;
        int source;
        int expected;
    };
    // Source 1 gives the APS cell 1, and source 2 gives it the global velocity detection, 3,
    // because its unit is mm/s. The cell in Hz stays at 1. Wide-band and envelope cells answer
    // with their own detection under both sources, while the manual cell gives 0 although 4 was
    // set on it.
    const Case cases[] = {
        {"none", nullptr, 1, 0},        {"wide-band", &wideband, 1, 4}, {"wide-band", &wideband, 2, 4},
        {"envelope", &envelope, 1, 5},  {"envelope", &envelope, 2, 5},  {"aps", &aps, 1, 1},
        {"aps", &aps, 2, 3},            {"aps hz", &apsAcc, 2, 1},      {"manual", &manual, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DVIGraph::GetStaticCellDetect(c.cell, c.source), c.expected) << c.name << " " << c.source;

    // The view unit only with the view source, and only when it is defined.
    EXPECT_TRUE(k220::UnitsEqual(DVIGraph::GetCellUnit(&aps, 1), k220::UnitMmPerS));
    // No view unit has been set yet, so source 2 falls back to the cell's own unit. After the next
    // call the same query gives the view unit, and source 1 is unaffected.
    EXPECT_TRUE(k220::UnitsEqual(DVIGraph::GetCellUnit(&aps, 2), k220::UnitMmPerS));
    aps.SetViewUnit(k220::UnitMPerS);
    EXPECT_TRUE(k220::UnitsEqual(DVIGraph::GetCellUnit(&aps, 2), k220::UnitMPerS));
    EXPECT_TRUE(k220::UnitsEqual(DVIGraph::GetCellUnit(&aps, 1), k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(DVIGraph::GetCellUnit(nullptr, 2), k220::UnitNone));
    EXPECT_EQ(DVIGraph::GetCellViewType(nullptr, 2), 0);
    EXPECT_EQ(DVIGraph::GetCellViewType(&aps, 1), 1);
    EXPECT_EQ(DVIGraph::GetCellViewDetect(nullptr, 2), 0);
    // The result is 1 under source 1, not the 4 that was set on the wide-band cell.
    EXPECT_EQ(DVIGraph::GetCellViewDetect(&wideband, 1), 1);
    g_UserGlobalSettings.DetectType_Vel = savedVel;
}

class DvGraphOnTab : public TabFixture {};

TEST_F(DvGraphOnTab, CtrlClickSetsTheSwitchOfEveryWidget) {
    DvLayoutTab* tab = Open(Write(QStringLiteral("switches.json"), R"js({"type": "layout", "version": "0.2",
        "content": [{"class": "layout_horizontal", "content": [
            {"class": "test_counter", "switch": true, "font": {"size": 20}},
            {"class": "test_counter", "switch": true, "font": {"size": 20}},
            {"class": "test_counter", "switch": true, "font": {"size": 20}}]}]})js"));
    ASSERT_NE(tab, nullptr);
    DVObject* row = tab->GetRootElement();
    ASSERT_NE(row, nullptr);
    std::vector<CountingGraph*> graphs;
    for (int i = 0; i < 3; ++i)
        graphs.push_back(Counter(row->GetChild(i)));
    // Each widget is drawn once so that its switch has a place to click, and all must start off
    // for the checks below to mean anything.
    for (CountingGraph* g : graphs) {
        ASSERT_NE(g, nullptr);
        g->grab();
        ASSERT_FALSE(g->IsAutoScaleOn());
    }
    // The middle of the hit rectangle, in the widget's own coordinates, as mouseClick expects
    // them.
    auto inSwitch = [](CountingGraph* g) {
        const RECT hit = g->GetAutoScaleHitRect();
        return QPoint((hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2);
    };
    // A plain click: that widget alone; the tab has the focus afterwards.
    QTest::mouseClick(graphs[0], Qt::LeftButton, {}, inSwitch(graphs[0]));
    // Lets pending events run before the states and the focus are looked at.
    QApplication::processEvents();
    EXPECT_TRUE(graphs[0]->IsAutoScaleOn());
    EXPECT_FALSE(graphs[1]->IsAutoScaleOn());
    EXPECT_FALSE(graphs[2]->IsAutoScaleOn());
    EXPECT_EQ(QApplication::focusWidget(), tab);
    // With Ctrl: every widget takes the new state, once the posted message arrived.
    QTest::mouseClick(graphs[1], Qt::LeftButton, Qt::ControlModifier, inSwitch(graphs[1]));
    // The clicked widget changes at once; the others follow through the message, hence the wait.
    // The first widget was already on and must stay on, which shows that the new state is set
    // everywhere and not toggled.
    EXPECT_TRUE(graphs[1]->IsAutoScaleOn());
    EXPECT_WITHIN_MS(3000, graphs[2]->IsAutoScaleOn());
    EXPECT_TRUE(graphs[0]->IsAutoScaleOn());
    QTest::mouseClick(graphs[2], Qt::LeftButton, Qt::ControlModifier, inSwitch(graphs[2]));
    // The opposite direction: all three are on, so the click turns the third off and the others
    // have to follow.
    EXPECT_WITHIN_MS(3000, !graphs[0]->IsAutoScaleOn() && !graphs[1]->IsAutoScaleOn());
    EXPECT_FALSE(graphs[2]->IsAutoScaleOn());
    dvtest::SaveArtefact(tab, QStringLiteral("tab-switches"));
}

TEST_F(DvGraphOnTab, ARightPressOpensTheTabsMenuAtThePoint) {
    DvLayoutTab* tab = Open(Write(QStringLiteral("right.json"), R"js({"type": "layout", "version": "0.2",
        "content": [{"class": "layout_vertical", "margin": 0, "content": [{"class": "test_counter"},
            {"class": "test_counter", "margin": 7}]}]})js"));
    ASSERT_NE(tab, nullptr);
    CountingGraph* lower = Counter(tab->GetRootElement()->GetChild(1));
    ASSERT_NE(lower, nullptr);
    QPoint menuAt;
    // Set up ahead of the click, since the position can only be read while the menu is open.
    ChooseInMenu(-1, [&] { menuAt = QApplication::activePopupWidget()->pos(); });
    QTest::mouseClick(lower, Qt::RightButton, {}, QPoint(12, 9));
    // The point is carried from the widget to the tab and then to the screen, because a popup's
    // position is in global coordinates.
    EXPECT_EQ(menuAt, tab->mapToGlobal(lower->mapTo(tab, QPoint(12, 9))));
    // A press on a layout between its children opens it too.
    auto* layout = dynamic_cast<QWidget*>(tab->GetRootElement());
    ChooseInMenu(-1, [&] { menuAt = QApplication::activePopupWidget()->pos(); });
    // Subtracting (-2, 3) moves 2 to the right and 3 up from the lower widget's corner: (7, 60)
    // would become (9, 57). The widget's margin of 7 keeps that spot free, so the press lands on
    // the layout itself.
    const QPoint gap = lower->geometry().topLeft() - QPoint(-2, 3);
    QTest::mouseClick(layout, Qt::RightButton, {}, gap);
    EXPECT_EQ(menuAt, tab->mapToGlobal(layout->mapTo(tab, gap)));
}

} // namespace
