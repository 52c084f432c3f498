// The element base of a dashboard without windows: style values read from layout JSON and
// looked up along the chain of page, layouts and widgets, and the tree's walks.
#include "dataviewer/layout/DVObject.h"
#include "dataviewer/layout/DvElementStyle.h"
#include "dataviewer/layout/DvKeys.h"

#include "core/JsonUtils.h"
#include "platform/LogFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A parse failure is recorded with the text but does not stop the test, since a function returning
// a value cannot use the fatal macros.
Json::Value DvObjectStyleParse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(JsonParseUtf8(text, &v)) << text;
    return v;
}

// The top of the chain: it has no parent, so a style lookup or a walk upwards ends here. It
// reports one child even while root is null, so a walk has to cope with a null child.
class PageNode : public DVObject {
public:
    PageNode() : DVObject(nullptr, DvPlacement{}) {}
    int GetChildCount() const override { return 1; }
    DVObject* GetChild(int) const override { return root; }
    // The same 400 by 300 area for whichever child asks, which gives the placement test a known
    // starting rectangle.
    bool GetChildRect(DVObject*, platform::ui::RECT& rect) override {
        rect = {0, 0, 400, 300};
        return true;
    }
    // Not owned: it may point to a layout held by a Chain or to one on the stack, which has to
    // stay alive while the page is walked.
    DVObject* root = nullptr;
};

// The middle of the chain. It owns its children and keeps empty slots: a null child is counted by
// GetChildCount and returned by GetChild, so those who walk the children have to test each one.
class LayoutNode : public DVObject {
public:
    explicit LayoutNode(DVObject* parent) : DVObject(parent, DvPlacement{}) {}
    bool IsLayout() const override { return true; }
    int GetChildCount() const override { return int(children.size()); }
    DVObject* GetChild(int i) const override {
        // An index outside the range gives null, just as an empty slot does, so a caller cannot
        // tell the two apart from the result.
        return i >= 0 && i < GetChildCount() ? children[size_t(i)].get() : nullptr;
    }
    void Refresh() override {
        for (auto& child : children)
            if (child)
                child->Refresh();
    }
    // A fixed rectangle, 100 wide and 50 high, whichever child asks. It does not depend on where
    // the layout itself was moved, which keeps the placement figures easy to follow.
    bool GetChildRect(DVObject*, platform::ui::RECT& rect) override {
        rect = {10, 20, 110, 70};
        return true;
    }
    // Only records the rectangle and reports success, so a test can read where the base class
    // wanted to put the node.
    bool MoveTo(const platform::ui::RECT& rect) override {
        moved = rect;
        return true;
    }
    std::vector<std::unique_ptr<DVObject>> children;
    platform::ui::RECT moved{};
};

// A leaf that stands for a widget: it reports a preset alarm and records refreshes, keys and its
// last rectangle, so that a test can see what reached it through the tree.
class WidgetNode : public DVObject {
public:
    explicit WidgetNode(DVObject* parent) : DVObject(parent, DvPlacement{}) {}
    bool IsGraph() const override { return true; }
    void GetAlarmState(DVAlarmState& out) override { out = alarm; }
    void Refresh() override { ++refreshes; }
    void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { keys.push_back(key); }
    bool MoveTo(const platform::ui::RECT& rect) override {
        moved = rect;
        return true;
    }
    DVAlarmState alarm;
    int refreshes = 0;
    std::vector<uint32_t> keys;
    platform::ui::RECT moved{};
};

// page -> layout -> widget, each node reading its own element.
struct Chain {
    // Members are destroyed in reverse order, so the page, declared first, outlives the layout and
    // its widget, which were constructed with pointers to their parents.
    PageNode page;
    std::unique_ptr<LayoutNode> ownedLayout;
    LayoutNode* layout = nullptr;
    WidgetNode* widget = nullptr;

    Chain(const std::string& pageJson, const std::string& layoutJson, const std::string& widgetJson) {
        ownedLayout = std::make_unique<LayoutNode>(&page);
        layout = ownedLayout.get();
        page.root = layout;
        auto w = std::make_unique<WidgetNode>(layout);
        // The plain pointer is taken before the unique_ptr is moved into the children; afterwards
        // w is null.
        widget = w.get();
        layout->children.push_back(std::move(w));
        // The tree is linked completely before any style is read, and reading goes from the page
        // down, so a node's ancestors already hold their values when its own are read.
        page.ReadStyle(DvObjectStyleParse(pageJson), true);
        layout->ReadStyle(DvObjectStyleParse(layoutJson), true);
        widget->ReadStyle(DvObjectStyleParse(widgetJson), true);
    }
};

TEST(DvObjectStyle, ValuesAsTheWidgetSeesThem) {
    struct Case {
        const char* what;
        std::string widget;
        std::function<bool(const WidgetNode&)> check;
    };
    // Colours are COLORREF values with red in the lowest byte: RGB(255,0,0) is 0x0000FF and
    // RGB(1,2,3) is 0x030201. A missing component counts as 0, while an empty colour is no value
    // and lets the layout's green through. In an interval the letter a sets the last member, and a
    // count of 0 is raised to 1, so "0s" becomes one second.
    const Case cases[] = {
        {"blanks in a colour", R"js({"border_color": "RGB( 255 , 0 , 0 )"})js",
         [](const WidgetNode& w) { return w.GetStyleBorderColor() == 0x0000FF; }},
        {"a missing component", R"js({"border_color": "RGB(255,0)"})js",
         [](const WidgetNode& w) { return w.GetStyleBorderColor() == 0x0000FF; }},
        {"an empty colour inherits", R"js({"border_color": ""})js",
         [](const WidgetNode& w) { return w.GetStyleBorderColor() == 0x00FF00; }},
        {"the palette keeps one colour", R"js({"color_palette": ["RGB(1,2,3)", 5, "red"]})js",
         [](const WidgetNode& w) { return w.GetStyleColorPalette() == std::vector<COLORREF>{0x030201}; }},
        {"12h", R"js({"time_interval": "12h"})js",
         [](const WidgetNode& w) { return w.GetStyleTimeInterval() == DvTimeInterval{DV_INTERVAL_HOURS, 12, false}; }},
        {"7Da", R"js({"time_interval": "7Da"})js",
         [](const WidgetNode& w) { return w.GetStyleTimeInterval() == DvTimeInterval{DV_INTERVAL_DAYS, 7, true}; }},
        {"0s", R"js({"time_interval": "0s"})js",
         [](const WidgetNode& w) { return w.GetStyleTimeInterval() == DvTimeInterval{DV_INTERVAL_SECONDS, 1, false}; }},
        {"1y is the default year", R"js({"time_interval": "1y"})js",
         [](const WidgetNode& w) { return w.GetStyleTimeInterval() == DvTimeInterval{DV_INTERVAL_YEARS, 1, false}; }},
        {"white title on black", R"js({"title_bg_color": "RGB(0,0,0)"})js",
         [](const WidgetNode& w) { return w.GetStyleTitleColor() == 0xFFFFFF && w.GetStyleTitleBgColor() == 0; }},
        {"black title on a light background given", R"js({})js",
         [](const WidgetNode& w) { return w.GetStyleTitleColor(0xF0F0F0) == 0; }},
        {"the own border size wins", R"js({"graph_prop": {"border_size": 3}, "border_size": 1})js",
         [](const WidgetNode& w) { return w.GetStyleBorderSize() == 1 && w.GetNodeBorderSize() == 1; }},
        {"graph_prop alone", R"js({"graph_prop": {"border_size": 3}})js",
         [](const WidgetNode& w) { return w.GetStyleBorderSize() == 3; }},
        {"database", R"js({"data_source": "database"})js", [](const WidgetNode& w) { return w.GetStyleDataSource() == 1; }},
        {"real_time", R"js({"data_source": "real_time"})js",
         [](const WidgetNode& w) { return w.GetStyleDataSource() == 2; }},
        {"another data source inherits", R"js({"data_source": "live"})js",
         [](const WidgetNode& w) { return w.GetStyleDataSource() == 2; }},
        {"view", R"js({"unit_source": "view"})js", [](const WidgetNode& w) { return w.GetStyleUnitSource() == 2; }},
        {"default", R"js({"unit_source": "default"})js",
         [](const WidgetNode& w) { return w.GetStyleUnitSource() == 1; }},
        {"another unit source", R"js({"unit_source": "View"})js",
         [](const WidgetNode& w) { return w.GetStyleUnitSource() == 1; }},
        {"an align outside the list hides the parent's", R"js({"align": "Left"})js",
         [](const WidgetNode& w) { return w.GetStyleAlign() == 0; }},
        {"the parent's align", R"js({})js", [](const WidgetNode& w) { return w.GetStyleAlign() == 3; }},
        {"scale mode unset", R"js({})js", [](const WidgetNode& w) { return w.GetStyleScaleMode() == 2; }},
        {"scale mode auto", R"js({"scale_mode": "auto"})js",
         [](const WidgetNode& w) { return w.GetStyleScaleMode() == 1; }},
        {"keys are case-sensitive", R"js({"Title": "x"})js", [](const WidgetNode& w) { return w.GetStyleTitle().isEmpty(); }},
        {"the plot colour of the page", R"js({})js", [](const WidgetNode& w) { return w.GetStylePlotColor() == 0x0A0B0C; }},
    };
    // The page sets a colour and a real-time source; the layout a border colour and an align.
    const std::string page = R"js({"graph_prop": {"color": "RGB(12,11,10)", "data_source": "real_time"}})js";
    // "right" is read as 3, which a widget without an align of its own inherits. "Left" with a
    // capital is not recognised but still counts as a value, 0, and so hides the 3.
    const std::string layout = R"js({"graph_prop": {"border_color": "RGB(0,255,0)", "align": "right"}})js";
    for (const Case& c : cases) {
        // A new chain for each case, so no value of an earlier widget can remain.
        Chain chain(page, layout, c.widget);
        EXPECT_TRUE(c.check(*chain.widget)) << c.what;
    }
}

TEST(DvObjectStyle, OwnAndInheritedSizesOfALayout) {
    Chain chain(R"js({"layout_prop": {"background_color": "RGB(0,0,64)"}})js",
                R"js({"margin": 7, "spacing": 3, "border_size": 2, "graph_prop": {"margin": 4}})js", R"js({})js");
    // For a layout the bare keys set its own sizes, so the margin is 7; the 4 in its "graph_prop"
    // is meant for the widgets below it.
    EXPECT_EQ(chain.layout->GetLayoutMargin(), 7);
    EXPECT_EQ(chain.layout->GetNodeMargin(), 7);
    EXPECT_EQ(chain.layout->GetNodeSpacing(), 3);
    EXPECT_EQ(chain.layout->GetNodeBorderSize(), 2);
    // The layout's own sizes stay its own; the graph margin reaches the widget.
    EXPECT_EQ(chain.widget->GetLayoutMargin(), 0);
    // The same call means different things by kind of node: a layout answers with its layout
    // margin, 7, a widget with the graph margin it inherits, 4.
    EXPECT_EQ(chain.widget->GetNodeMargin(), 4);
    EXPECT_EQ(chain.widget->GetNodeSpacing(), 0);
    // Colours of the layout group are inherited; the page itself is white by kind.
    EXPECT_EQ(chain.layout->GetNodeBackgroundColor(), 0x400000u);
    // The page answers white although RGB(0,0,64) stands in its own element; that value shows only
    // in the layout below, as 0x400000.
    EXPECT_EQ(chain.page.GetNodeBackgroundColor(), 0xFFFFFFu);
    // The layout group does not reach the widget, so its background is the default white and not
    // the layout's blue.
    EXPECT_EQ(chain.widget->GetNodeBackgroundColor(), 0xFFFFFFu);

    // The early read of border sizes.
    LayoutNode early(&chain.page);
    // Each group fills its own size: 5 is the border for the graphs, 6 that of the layout.
    early.ReadBorderSizes(DvObjectStyleParse(R"js({"graph_prop": {"border_size": 5}, "layout_prop": {"border_size": 6}})js"));
    EXPECT_EQ(early.GetStyleBorderSize(), 5);
    EXPECT_EQ(early.GetLayoutBorderSize(), 6);
    // On a layout a bare key sets the layout's size, replacing the 6 of the earlier read.
    early.ReadBorderSizes(DvObjectStyleParse(R"js({"border_size": 1})js"));
    EXPECT_EQ(early.GetLayoutBorderSize(), 1);
    WidgetNode w(&early);
    // On a widget the bare key goes to the graph size and wins over the 3 in "graph_prop",
    // although it comes later in the text.
    w.ReadBorderSizes(DvObjectStyleParse(R"js({"graph_prop": {"border_size": 3}, "border_size": 1})js"));
    EXPECT_EQ(w.GetStyleBorderSize(), 1);
}

TEST(DvObjectStyle, Fonts) {
    struct Case {
        const char* font;
        const char16_t* face;
        int size;
        int weight;
    };
    // An object without usable keys still makes a font, with the defaults Arial, 12 and weight
    // 400. A size given as a string is ignored, so "9" leaves 12, and the weight names are
    // case-sensitive, so "Bold" leaves 400.
    const Case cases[] = {
        {R"js({"name": "DejaVu Serif", "size": 20, "bold": "bold"})js", u"DejaVu Serif", 20, 700},
        {R"js({})js", u"Arial", 12, 400},
        {R"js({"size": 9, "bold": "light"})js", u"Arial", 9, 300},
        {R"js({"bold": "semibold", "size": "9"})js", u"Arial", 12, 600},
        {R"js({"bold": "Bold"})js", u"Arial", 12, 400},
    };
    for (const Case& c : cases) {
        Chain chain(R"js({})js", R"js({})js", std::string("{\"font\": ") + c.font + "}");
        const CFont* font = chain.widget->GetFont();
        ASSERT_NE(font, nullptr) << c.font;
        LOGFONTW lf{};
        ASSERT_TRUE(font->GetLogFont(lf));
        EXPECT_EQ(QString::fromUtf16(lf.lfFaceName), QString::fromUtf16(c.face)) << c.font;
        // The height is stored as a negative number, which in a LOGFONT means the height of the
        // characters and not of the whole cell.
        EXPECT_EQ(lf.lfHeight, -c.size) << c.font;
        EXPECT_EQ(lf.lfWeight, c.weight) << c.font;
        // Title and plot fonts fall back to the nearest font.
        EXPECT_EQ(chain.widget->GetStylePlotFont(), font);
    }
    // A negative size makes no font; a font that is not an object is no value.
    for (const char* widget : {R"js({"font": {"size": -1}})js", R"js({"font": "Arial"})js", R"js({"font": null})js", "{}"}) {
        Chain chain(R"js({})js", R"js({})js", widget);
        // Page and layout have no font either, so null here means that the lookup went through the
        // whole chain and found nothing.
        EXPECT_EQ(chain.widget->GetFont(), nullptr) << widget;
    }

    // The page's font ends the chain; the small plot font is half the plot font.
    // The page reads its graph values from "graph_prop" only.
    Chain chain(R"js({"graph_prop": {"font": {"size": 14}}, "font": {"size": 30}})js", R"js({})js",
                R"js({"plot_font": {"size": 21}, "title_font": {"size": 8}})js");
    LOGFONTW lf{};
    ASSERT_NE(chain.layout->GetFont(), nullptr);
    ASSERT_TRUE(chain.layout->GetFont()->GetLogFont(lf));
    EXPECT_EQ(lf.lfHeight, -14);
    ASSERT_TRUE(chain.widget->GetStylePlotFont()->GetLogFont(lf));
    EXPECT_EQ(lf.lfHeight, -21);
    ASSERT_TRUE(chain.widget->GetStyleSmallPlotFont()->GetLogFont(lf));
    // Half of 21 in whole numbers is 10; the fraction is dropped.
    EXPECT_EQ(lf.lfHeight, -10);
    ASSERT_TRUE(chain.widget->GetStyleTitleFont()->GetLogFont(lf));
    EXPECT_EQ(lf.lfHeight, -8);
    // Without them: the topmost node's font.
    EXPECT_EQ(chain.layout->GetStyleSmallPlotFont(), chain.page.GetFont());
    EXPECT_EQ(chain.layout->GetStyleTitleFont(), chain.page.GetFont());
}

TEST(DvObjectStyle, KeysOfTheWrongTypeLeaveTheDefaults) {
    // Every key of the table with a value of a type it does not take.
    Json::Value element(Json::objectValue);
    for (const DvStyleRow& row : DvStyleTable()) {
        Json::Value wrong;
        // Each kind gets a value that resembles a valid one but has another JSON type, such as the
        // string "3" for a number or 1 for a flag. The remaining kinds get an empty array.
        switch (row.kind) {
        case DvStyleKind::Int: wrong = "3"; break;
        case DvStyleKind::Double: wrong = true; break;
        case DvStyleKind::Bool: wrong = 1; break;
        case DvStyleKind::Font: wrong = "Arial"; break;
        case DvStyleKind::ColorList: wrong = "RGB(1,2,3)"; break;
        default: wrong = Json::Value(Json::arrayValue); break;
        }
        element[row.key] = wrong;
    }
    // The groups are copies of the element, so each wrong value stands in the bare key, in the
    // graph group and in the layout group. None of the three ways of reading a key may accept it.
    element[dvkey::kGraphProp] = element;
    element[dvkey::kLayoutProp] = element;
    // Set after the copies, so only the bare key holds 2.5; the groups keep the value they got
    // from the loop.
    element[dvkey::kNumberPrecision] = 2.5; // a real with a fraction is no int
    // All three nodes read the same element, so no ancestor can supply a value that would hide a
    // wrongly accepted key.
    Chain chain(element.toStyledString(), element.toStyledString(), element.toStyledString());
    for (const DVObject* node : {static_cast<const DVObject*>(&chain.page), static_cast<const DVObject*>(chain.layout),
                                 static_cast<const DVObject*>(chain.widget)}) {
        // The stored block is checked directly because the getters answer with defaults and could
        // not tell an unset value from one that equals its default.
        const DvStyleBlock& b = node->GetStyleBlock();
        for (const DvStyleRow& row : DvStyleTable())
            std::visit(
                [&](auto member) {
                    using Member = std::decay_t<decltype(b.*member)>;
                    // The table holds pointers to members of different types. A font is a
                    // unique_ptr and has no has_value(), so the branch has to be chosen at compile
                    // time or the visitor would not compile.
                    if constexpr (std::is_same_v<Member, std::unique_ptr<CFont>>)
                        EXPECT_EQ(b.*member, nullptr) << row.key;
                    else
                        EXPECT_FALSE((b.*member).has_value()) << row.key;
                },
                row.member);
    }
    const WidgetNode& w = *chain.widget;
    EXPECT_TRUE(w.GetStyleTitle().isEmpty());
    EXPECT_EQ(w.GetStyleTitleAlign(), 1);
    EXPECT_EQ(w.GetStyleNumberPrecision(), 1);
    EXPECT_EQ(w.GetStyleBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(w.GetStyleHdrBgColor(), 0xFFFFFFu);
    // When neither the widget nor an ancestor has the colour, the caller's own default is returned
    // instead of white.
    EXPECT_EQ(w.GetStyleHdrBgColor(0x123456), 0x123456u);
    EXPECT_EQ(w.GetStyleHdrHeightCoef(), 3.5);
    EXPECT_EQ(w.GetStyleRowHeightCoef(), 2.5);
    EXPECT_EQ(w.GetStylePlotBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(w.GetStylePlotFillColor(), 0xA9A9A9u);
    EXPECT_EQ(w.GetStyleGridClr(), 0xC8C8C8u);
    // Red, green and blue, in that order, as COLORREF values.
    EXPECT_EQ(w.GetStyleColorPalette(), (std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000}));
    EXPECT_TRUE(w.GetStyleDispGrid());
    EXPECT_TRUE(w.GetStyleDispLegend());
    EXPECT_TRUE(w.GetStyleDispAutoSclBtn());
    EXPECT_EQ(w.GetStyleRtRldIntDynSec(), 60);
    EXPECT_EQ(w.GetStyleValign(), 1);
    EXPECT_EQ(w.GetStyleScaleMode(), 2);
    EXPECT_FALSE(w.GetStyleClickable());
    EXPECT_EQ(w.GetFont(), nullptr);
}

TEST(DvObjectStyle, ClearFirstStartsAgain) {
    Chain chain(R"js({})js", R"js({})js", R"js({"title": "Pump", "small_val": true})js");
    EXPECT_EQ(chain.widget->GetStyleTitle(), QStringLiteral("Pump"));
    // Without clearing, the new element is laid over the old values: keys it does not name, such
    // as the title, stay as they were.
    chain.widget->ReadStyle(DvObjectStyleParse(R"js({"number_precision": 4})js"), false);
    EXPECT_EQ(chain.widget->GetStyleTitle(), QStringLiteral("Pump"));
    EXPECT_EQ(chain.widget->GetStyleNumberPrecision(), 4);
    // With clearing, the block is emptied first, so the title and the flag go back to their
    // defaults although the new element does not mention them.
    chain.widget->ReadStyle(DvObjectStyleParse(R"js({"number_precision": 3})js"), true);
    EXPECT_TRUE(chain.widget->GetStyleTitle().isEmpty());
    EXPECT_FALSE(chain.widget->GetStyleSmallVal());
    EXPECT_EQ(chain.widget->GetStyleNumberPrecision(), 3);
}

TEST(DvObjectTree, EmptySlotsAreCountedAndSkipped) {
    PageNode page;
    LayoutNode layout(&page);
    // The page does not own its root, so it can point to a layout on the stack.
    page.root = &layout;
    auto* first = new WidgetNode(&layout);
    auto* second = new WidgetNode(&layout);
    // The layout takes ownership of the new widget; first and second stay valid as long as the
    // slots are not changed.
    layout.children.emplace_back(first);
    layout.children.emplace_back(nullptr);
    layout.children.emplace_back(second);
    EXPECT_EQ(layout.GetChildCount(), 3);
    EXPECT_EQ(layout.GetChild(1), nullptr);
    EXPECT_EQ(layout.GetChild(-1), nullptr);
    EXPECT_EQ(layout.GetChild(3), nullptr);

    std::vector<DVObject*> all;
    page.CollectDescendants(all);
    // A parent comes before its children, the empty slot is left out, and the page that was asked
    // is not in the list itself.
    EXPECT_EQ(all, (std::vector<DVObject*>{&layout, first, second}));
    layout.Refresh();
    EXPECT_EQ(first->refreshes + second->refreshes, 2);
    // The page does nothing with keys of its own; the base class passes the key down through the
    // layout to both widgets, past the empty slot.
    page.OnKeyDown(187, 1, 0);
    EXPECT_EQ(first->keys, std::vector<uint32_t>{187});
    EXPECT_EQ(second->keys, std::vector<uint32_t>{187});

    // Equal ranks: the later child's colour.
    first->alarm = {1, 0x0000FF, QStringLiteral("first"), 2};
    second->alarm = {2, 0x00FF00, QStringLiteral("second"), 2};
    DVAlarmState state;
    page.GetAlarmState(state);
    EXPECT_EQ(state.color, 0x00FF00u);
    EXPECT_EQ(state.text, QStringLiteral("second"));
    // A higher rank wins whatever the position: with 3 against 2 the first child's record is
    // taken, although the later child won while the ranks were equal.
    first->alarm.rank = 3;
    page.GetAlarmState(state);
    EXPECT_EQ(state.text, QStringLiteral("first"));
    // Nothing below: the empty record.
    LayoutNode empty(&page);
    // Set to a rank no child has, to show that the record is reset and that no value of the caller
    // remains.
    state.rank = 9;
    empty.GetAlarmState(state);
    EXPECT_EQ(state.rank, -1);
    EXPECT_EQ(state.color, static_cast<COLORREF>(-1));

    EXPECT_EQ(second->GetRoot(), &page);
    std::vector<DVObject*> up;
    second->CollectAncestors(up);
    // The nearest ancestor comes first and the root last; the node itself is not included.
    EXPECT_EQ(up, (std::vector<DVObject*>{&layout, &page}));
    // None of these nodes has a window, so the search up the chain finds none and ends with null.
    EXPECT_EQ(second->GetParentWnd(), nullptr);
}

TEST(DvObjectTree, PlacementShrinksByTheMargin) {
    Chain chain(R"js({})js", R"js({"margin": 6, "graph_prop": {"margin": 5}})js", R"js({})js");
    // Placing the layout places its widget too. The page's 400 by 300 less 6 on each side gives 6
    // to 394 across. The layout's {10, 20, 110, 70} less the graph margin of 5 gives {15, 25, 105,
    // 65} for the widget; the layout's own 6 plays no part there.
    EXPECT_TRUE(chain.layout->UpdatePlacement());
    // The layout by its own margin within the page's rectangle, the widget by its graph margin.
    EXPECT_EQ(chain.layout->moved.left, 6);
    EXPECT_EQ(chain.layout->moved.right, 394);
    EXPECT_EQ(chain.widget->moved.left, 15);
    EXPECT_EQ(chain.widget->moved.top, 25);
    EXPECT_EQ(chain.widget->moved.right, 105);
    EXPECT_EQ(chain.widget->moved.bottom, 65);
    // The page has no parent to place it.
    EXPECT_FALSE(chain.page.UpdatePlacement());
}

} // namespace

namespace {

TEST(DvObjectStyle, ShortNamesReadTheSameValues) {
    Chain chain(R"js({"graph_prop": {"grid_clr": "RGB(1,1,1)"}})js", R"js({"margin": 4})js",
                R"js({"title": "T", "rt_rld_int_dyn_sec": 5, "hdr_bg_color": "RGB(0,0,7)", "margin": 3})js");
    // A pointer to the base class is enough: the free functions take any node of the tree and
    // follow the same chain as the getters.
    const DVObject* w = chain.widget;
    EXPECT_EQ(GetTitle(w), QStringLiteral("T"));
    // Neither the widget nor the layout sets the grid colour, so it comes from the page, two
    // levels up.
    EXPECT_EQ(GetGridColor(w), 0x010101u);
    EXPECT_EQ(GetRealTimeReloadSec(w), 5);
    EXPECT_EQ(GetContentMargin(w), 3);
    // The bare margin is read by kind of node here as well: 4 is the layout's own margin, 3 the
    // widget's graph margin.
    EXPECT_EQ(GetContentMargin(chain.layout), 4);
    EXPECT_EQ(GetHdrBgColorOr(w, 9), 0x070000u);
    // The second argument is used only when the chain has no colour. The widget's RGB(0,0,7) gives
    // 0x070000 and ignores the 9; the layout cannot see a value set below it, so it returns the 9.
    EXPECT_EQ(GetHdrBgColorOr(chain.layout, 9), 9u);
    EXPECT_EQ(GetElementBackgroundColor(w), 0xFFFFFFu);
}

} // namespace
