// The zoom control on a page over a real database file: its buttons' places and pictures,
// the pressed colour, the keys and clicks that zoom every trend of the page in tree order.
#include "dataviewer/widgets/DvZoomCtrl.h"
#include "dataviewer/trends/DvGraphTrend.h"

#include "platform/ui/VirtualKeys.h"
#include "tests/dataviewer/DvTrendSupport.h"

#include <QTest>

namespace {

using namespace dvtrendtest;

// A zoomable widget that records each zoom it is given into the log the test shares.
class ZoomProbe : public DVIGraph, public IZoomable {
public:
    using DVIGraph::DVIGraph;
    // The tag is all that tells one probe from another in the log; an element without one gets an
    // empty tag.
    bool ReadJson(const Json::Value& element) override {
        tag = QString::fromStdString(element.get("tag", "").asString());
        return BeginReadJson(element);
    }
    void ZoomIn() override { log->push_back(tag + QStringLiteral(" in")); }
    void ZoomOut() override { log->push_back(tag + QStringLiteral(" out")); }
    void ResetZoom() override { log->push_back(tag + QStringLiteral(" reset")); }
    QString tag;
    // Static because the page makes the probes from JSON, so the test cannot hand each of them a
    // pointer. It must be set before the first zoom and is cleared at the end, as the list is a
    // local of the test.
    static inline QStringList* log = nullptr;
};

// SetUp stores data for cells 12 and 13 over the 200 days up to now. BuildTab then makes one trend
// for each cell and finds the widgets again in the built tree, so a test calls it before using
// trends or ctrl.
class DvZoomCtrl : public PlantFixture {
protected:
    void SetUp() override {
        PlantFixture::SetUp();
        StoreRamp(AddCell<CDataCellWideband>(12, k220::UnitMmPerS), m_Start, m_End, 30, 1, 5);
        StoreRamp(AddCell<CDataCellWideband>(13, k220::UnitMmPerS), m_Start, m_End, 30, 2, 3);
    }
    // Two trends above the control.
    void BuildTab(const std::string& ctrlProps) {
        // The % stands where the cell id goes. It is replaced as plain text, so with("12") yields
        // the JSON number 12 and not a string.
        const std::string trend =
            R"J({"class": "graph_trend", "cell_id": %, "graph_prop": {"scale_mode": "auto"}})J";
        auto with = [&](const char* id) {
            std::string s = trend;
            s.replace(s.find('%'), 1, id);
            return s;
        };
        // The properties land between the braces of graph_prop, so callers pass bare pairs such as
        // "spacing": 2 without braces of their own.
        ASSERT_TRUE(m_Page.Build(
            R"J({"class": "layout_vertical", "content": [)J" + with("12") + ", " + with("13") +
            R"J(, {"class": "graph_zoom_ctrl", "height": 40, "graph_prop": {)J" + ctrlProps + "}}]}"));
        // Trends are appended, so a test that builds a second tab must clear the vector first or
        // the count of two below fails.
        std::vector<DVObject*> nodes;
        m_Page.root->CollectDescendants(nodes);
        for (DVObject* n : nodes) {
            if (auto* t = dynamic_cast<DVGraphTrend*>(n))
                trends.push_back(t);
            if (auto* z = dynamic_cast<DVGraphZoomCtrl*>(n))
                ctrl = z;
        }
        ASSERT_EQ(trends.size(), 2u);
        ASSERT_NE(ctrl, nullptr);
        for (DVGraphTrend* t : trends)
            t->UpdateData(true);
        m_Page.show();
        // Lets the pending layout and paint events run before tests read sizes and grab pictures.
        QApplication::processEvents();
    }
    // The rectangle is in the parent's coordinates, so the buttons can be compared with one
    // another and with the control's width.
    static QRect Geometry(DVButton* b) { return b->geometry(); }

    // Members are initialised in the order of declaration: m_Start is reckoned from m_End and has
    // to stay below it.
    double m_End = GetLocalTimeMs();
    double m_Start = m_End - 200 * kDay;
    std::vector<DVGraphTrend*> trends;
    DVGraphZoomCtrl* ctrl = nullptr;
};

// With spacing 0 neighbours share their border: at border size 2 the next button starts 2 pixels
// before the last one ends, a gap of -2. Spacing 4 leaves 4 pixels free and rounds the corners.
TEST_F(DvZoomCtrl, SpacingDecidesOverlapOrGapAndTheShape) {
    struct Case {
        const char* props;
        int gap; // left of a button less right of the one before
        bool rounded;
        const char* picture;
    };
    for (
        const Case& c :
        {Case{
             R"J("spacing": 0, "border_size": 2, "background_color": "RGB(255,255,255)", "border_color": "RGB(0,0,160)")J",
             -2, false, "zoom-square"},
         Case{
             R"J("spacing": 4, "border_size": 1, "background_color": "RGB(230,230,255)", "border_color": "RGB(0,0,160)")J",
             4, true, "zoom-rounded"}}) {
        SCOPED_TRACE(c.props);
        // The pointers of the round before belong to a tab that BuildTab is about to replace.
        trends.clear();
        BuildTab(c.props);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(ctrl->GetButton(i), nullptr);
            EXPECT_EQ(ctrl->GetButton(i)->GetDlgCtrlID(), i + 1);
            // The label is not the window text, which stays empty; GetText below returns it.
            EXPECT_TRUE(ctrl->GetButton(i)->GetWindowText().isEmpty());
            EXPECT_EQ(ctrl->GetButton(i)->IsRounded(), c.rounded);
        }
        EXPECT_EQ(ctrl->GetButton(0)->GetText(), QStringLiteral("[+] Zoom In"));
        EXPECT_EQ(ctrl->GetButton(1)->GetText(), QStringLiteral("[-] Zoom Out"));
        EXPECT_EQ(ctrl->GetButton(2)->GetText(), QStringLiteral("[*] Rst. Zoom"));
        const QRect b0 = Geometry(ctrl->GetButton(0)), b1 = Geometry(ctrl->GetButton(1)),
                    b2 = Geometry(ctrl->GetButton(2));
        // x plus width is the first column past the button. QRect::right is one less and would put
        // the gap off by one.
        EXPECT_EQ(b1.x() - (b0.x() + b0.width()), c.gap);
        EXPECT_EQ(b2.x() - (b1.x() + b1.width()), c.gap);
        EXPECT_EQ(b2.x() + b2.width(), ctrl->width());
        const QImage image = ctrl->GetButton(1)->grab().toImage();
        const QRgb border = qRgb(0, 0, 160);
        // A square button's corner is its border; a rounded one's corner shows the outer colour.
        EXPECT_EQ((image.pixel(0, 0) & 0xFFFFFF) == (border & 0xFFFFFF), !c.rounded);
        const QRgb top = image.pixel(image.width() / 2, 0);
        // The test is for a bluish pixel, not the exact border colour, so a blended edge passes
        // too. The border (0,0,160) passes, as 160 > 0 + 50; the background (230,230,255) does
        // not, as 255 < 280.
        EXPECT_TRUE(qBlue(top) > qRed(top) + 50 && qRed(top) < 150) << std::hex << top;
        dvtest::SaveArtefact(ctrl, QString::fromLatin1(c.picture));
    }
}

TEST_F(DvZoomCtrl, KeysZoomEveryTrendAndPressTheirButton) {
    BuildTab(R"J("spacing": 0, "border_size": 1, "background_color": "RGB(255,255,255)")J");
    // The properties name no pressed colour, so this is the default.
    EXPECT_EQ(ctrl->GetButton(0)->GetPressedColor(), 0xD9D9D9u);
    // Copies, since the keys below change the axes of the trends themselves.
    const CScale before0 = trends[0]->GetTimeAxis(), before1 = trends[1]->GetTimeAxis();
    // Keypad plus, then the main plus: each zooms both trends in.
    for (uint32_t key : {platform::ui::VK_ADD, platform::ui::VK_OEM_PLUS}) {
        m_Page.root->OnKeyDown(key, 1, 0);
        EXPECT_TRUE(ctrl->GetButton(0)->IsKeyPressed());
        const QImage pressed = ctrl->GetButton(0)->grab().toImage();
        // Row 3 lies below the 1-pixel border, on the button's face.
        EXPECT_EQ(pressed.pixel(pressed.width() / 2, 3) & 0xFFFFFF, Rgb(0xD9D9D9) & 0xFFFFFF);
        m_Page.root->OnKeyUp(key, 1, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(ctrl->GetButton(i)->IsKeyPressed());
    }
    for (auto [t, before] : {std::pair{trends[0], before0}, std::pair{trends[1], before1}}) {
        // Zooming in keeps the right end and leaves 95% of the span. After the two keys 0.9025 of
        // it is left, so 200 days would become 180.5.
        const double span = before.to - before.from;
        EXPECT_DOUBLE_EQ(t->GetTimeAxis().to, before.to);
        EXPECT_NEAR(t->GetTimeAxis().to - t->GetTimeAxis().from, span * 0.95 * 0.95, 1e-3 * span);
    }
    m_Page.root->OnKeyDown(platform::ui::VK_SUBTRACT, 1, 0);
    EXPECT_TRUE(ctrl->GetButton(1)->IsKeyPressed());
    m_Page.root->OnKeyUp(platform::ui::VK_SUBTRACT, 1, 0);
    m_Page.root->OnKeyDown(platform::ui::VK_MULTIPLY, 1, 0);
    EXPECT_TRUE(ctrl->GetButton(2)->IsKeyPressed());
    // One reset leads back to the axis from before all the zooming, not just one step back.
    EXPECT_NEAR(trends[0]->GetTimeAxis().from, before0.from, 1);
    EXPECT_NEAR(trends[1]->GetTimeAxis().from, before1.from, 1);
    // Any key releases all three.
    m_Page.root->OnKeyUp('A', 1, 0);
    EXPECT_FALSE(ctrl->GetButton(2)->IsKeyPressed());
}

TEST_F(DvZoomCtrl, EveryZoomableWidgetIsZoomedInTreeOrder) {
    dvtest::RegisterTestClass<ZoomProbe>("test_zoom_probe");
    QStringList log;
    ZoomProbe::log = &log;
    ASSERT_TRUE(m_Page.Build(R"J({"class": "layout_vertical", "content": [
        {"class": "layout_horizontal", "content": [{"class": "test_zoom_probe", "tag": "A"},
                                                   {"class": "test_zoom_probe", "tag": "B"}]},
        {"class": "test_zoom_probe", "tag": "C"}, {"class": "graph_zoom_ctrl", "height": 30}]})J"));
    // Five of the six keys are bound; 'Z' must add nothing to the log.
    for (uint32_t key : {platform::ui::VK_ADD, platform::ui::VK_OEM_PLUS, platform::ui::VK_SUBTRACT,
                         platform::ui::VK_OEM_MINUS, platform::ui::VK_MULTIPLY, uint32_t('Z')}) {
        m_Page.root->OnKeyDown(key, 1, 0);
        m_Page.root->OnKeyUp(key, 1, 0);
    }
    // A and B sit inside the nested layout and still come before C, so the order is depth first.
    // Five operations on three probes make 15 entries, from "A in" to "C reset".
    const QStringList order{QStringLiteral("A %1"), QStringLiteral("B %1"), QStringLiteral("C %1")};
    QStringList expected;
    for (const char* op : {"in", "in", "out", "out", "reset"})
        for (const QString& o : order)
            expected.append(o.arg(QLatin1String(op)));
    EXPECT_EQ(log, expected);
    ZoomProbe::log = nullptr;
}

TEST_F(DvZoomCtrl, ClicksZoomAndATabWithoutTrendsStaysAsItWas) {
    BuildTab(R"J("spacing": 2)J");
    const CScale before = trends[0]->GetTimeAxis();
    DVButton* in = ctrl->GetButton(0);
    QTest::mouseClick(in, Qt::LeftButton, Qt::NoModifier, in->rect().center());
    // One click keeps 95% of the span, measured back from the unchanged right end.
    EXPECT_NEAR(trends[0]->GetTimeAxis().from, before.to - 0.95 * (before.to - before.from), 1);
    DVButton* reset = ctrl->GetButton(2);
    QTest::mouseClick(reset, Qt::LeftButton, Qt::NoModifier, reset->rect().center());
    EXPECT_NEAR(trends[0]->GetTimeAxis().from, before.from, 1);

    // The new page replaces the tab, so the pointers in trends and ctrl are not used from here on.
    ASSERT_TRUE(m_Page.Build(R"J({"class": "graph_zoom_ctrl", "graph_prop": {"spacing": 2}})J"));
    auto* alone = dynamic_cast<DVGraphZoomCtrl*>(m_Page.root.get());
    ASSERT_NE(alone, nullptr);
    m_Page.show();
    QApplication::processEvents();
    // Taken before the clicks: with nothing to zoom, the control must look the same after them,
    // with no button left pressed.
    const QImage picture = alone->grab().toImage();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(alone->GetButton(i), Qt::LeftButton, Qt::NoModifier,
                          alone->GetButton(i)->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(alone->grab().toImage(), picture);
    // A second reading makes the buttons anew.
    DVButton* old = alone->GetButton(0);
    Json::Value v;
    ASSERT_TRUE(JsonParseUtf8(R"J({"class": "graph_zoom_ctrl"})J", &v));
    ASSERT_TRUE(alone->ReadJson(v));
    EXPECT_NE(alone->GetButton(0), old);
    // At least three and not exactly three, which leaves room for buttons of the first reading
    // that are still children.
    EXPECT_EQ(alone->findChildren<DVButton*>(Qt::FindDirectChildrenOnly).size() >= 3, true);
}

} // namespace
