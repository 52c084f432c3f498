// The order-table control on a page with two order tables: its buttons and their labels, the
// selection by keypad digit and by click in every table, the highlighted button, differing
// definitions, buttons cut by the right edge, frames and the colour keys.
#include "dataviewer/tables/DvOrderTableCtrl.h"

#include "tests/dataviewer/DvTableSupport.h"

#include <QImage>
#include <QTest>

namespace {

using dvtest::CellPage;
using platform::ui::RECT;

constexpr uint32_t kNumpad2 = 0x62;
constexpr uint32_t kNumpad5 = 0x65;
constexpr QRgb kDvOrderTableCtrlYellow = 0xFFFF00; // "sel_btn_bg_clr"
constexpr QRgb kGrey = 0xC8C8C8;   // "btn_bg_clr"

class DvOrderTableCtrl : public ::testing::Test {
protected:
    // The control above two tables; the second table's orders as given.
    void Open(const std::string& ctrlKeys, const std::string& secondOrders = R"(["1", "2", "all"])",
              int width = 400) {
        m_Page.resize(width, 300);
        const std::string json = R"js({"class": "layout_vertical", "content": [
            {"class": "graph_ord_tbl_ctrl", "height": 40, "sel_btn_bg_clr": "RGB(255,255,0)",
             "btn_bg_clr": "RGB(200,200,200)", "graph_prop": {"border_size": 0, "color": "RGB(0,0,0)"})js" +
                                 ctrlKeys + R"js(},
            {"class": "graph_ord_tbl", "order": ["1", "2", "all"], "order_name": ["One", "Two", "All"]},
            {"class": "graph_ord_tbl", "order": )js" +
                                 secondOrders + R"js(, "order_name": ["One", "Two", "All"]}]})js";
        ASSERT_TRUE(m_Page.Build(json)) << json;
        m_Page.show();
        std::vector<DVObject*> all;
        m_Page.root->CollectDescendants(all);
        for (DVObject* node : all) {
            if (auto* c = dynamic_cast<DVGraphOrdTblCtrl*>(node))
                ctrl = c;
            else if (auto* t = dynamic_cast<DVGraphOrdTbl*>(node))
                tables.push_back(t);
        }
        ASSERT_NE(ctrl, nullptr);
        ASSERT_EQ(tables.size(), 2u);
        m_Page.root->Refresh();
    }
    QImage Picture() { return ctrl->grab().toImage(); }
    // The button whose background is yellow, by its stored rectangle.
    int Highlighted() {
        const QImage image = Picture();
        for (size_t i = 0; i < ctrl->GetButtonRects().size(); ++i) {
            const RECT& b = ctrl->GetButtonRects()[i];
            if (dvtest::Pixel(image, b.left + 3, b.top + 3) == kDvOrderTableCtrlYellow)
                return int(i);
        }
        return -1;
    }

    CellPage m_Page;
    DVGraphOrdTblCtrl* ctrl = nullptr;
    std::vector<DVGraphOrdTbl*> tables;
};

TEST_F(DvOrderTableCtrl, ButtonsKeypadDigitsAndClicksSelectInEveryTable) {
    Open("");
    ASSERT_EQ(ctrl->GetOrders().size(), 3u);
    EXPECT_EQ(ctrl->GetButtonLabel(0), QStringLiteral("[0] One"));
    EXPECT_EQ(ctrl->GetButtonLabel(1), QStringLiteral("[1] Two"));
    EXPECT_EQ(ctrl->GetButtonLabel(2), QStringLiteral("[2] All"));
    EXPECT_FALSE(ctrl->DefinitionsDiffer());
    // After the first refresh both tables have their first order: the first button is lit.
    EXPECT_EQ(ctrl->GetSelectedCode(), 3);
    EXPECT_EQ(Highlighted(), 0);
    ASSERT_EQ(ctrl->GetButtonRects().size(), 3u);
    dvtest::SaveArtefact(ctrl, QStringLiteral("order-table-ctrl"));

    // Keypad 2: "all" in both tables, the third button lit.
    m_Page.root->OnKeyDown(kNumpad2, 1, 0);
    EXPECT_EQ(tables[0]->GetSelectedIndex(), 2);
    EXPECT_EQ(tables[1]->GetSelectedIndex(), 2);
    EXPECT_EQ(ctrl->GetSelectedCode(), 14);
    EXPECT_EQ(Highlighted(), 2);
    // Keypad 5 (no such button) and the main keyboard's 2 do nothing.
    for (uint32_t key : {kNumpad5, uint32_t('2'), uint32_t('0')}) {
        m_Page.root->OnKeyDown(key, 1, 0);
        EXPECT_EQ(tables[0]->GetSelectedIndex(), 2) << key;
        EXPECT_EQ(ctrl->GetSelectedCode(), 14) << key;
    }
    // A click on the second button.
    const RECT& b = ctrl->GetButtonRects()[1];
    QTest::mouseClick(ctrl, Qt::LeftButton, {}, QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    EXPECT_EQ(tables[0]->GetSelectedIndex(), 1);
    EXPECT_EQ(tables[1]->GetSelectedIndex(), 1);
    EXPECT_EQ(Highlighted(), 1);
    // Outside every button: nothing.
    QTest::mouseClick(ctrl, Qt::LeftButton, {}, QPoint(ctrl->width() - 2, ctrl->height() - 2));
    EXPECT_EQ(tables[0]->GetSelectedIndex(), 1);
}

TEST_F(DvOrderTableCtrl, DifferingDefinitions) {
    Open("", R"(["1", "all"])");
    EXPECT_TRUE(ctrl->DefinitionsDiffer());
    EXPECT_EQ(ctrl->GetOrders().size(), 3u);
    const QImage image = Picture();
    dvtest::SaveArtefact(ctrl, QStringLiteral("order-table-ctrl-differ"));
    // The error text beside the buttons, which are drawn all the same.
    ASSERT_EQ(ctrl->GetButtonRects().size(), 3u);
    const QRect text =
        dvtest::DarkIn(image, QRect(ctrl->GetButtonRects()[2].right + 2, 0,
                                    image.width() - ctrl->GetButtonRects()[2].right - 2, image.height()));
    EXPECT_FALSE(text.isEmpty());
    // "Two" (code 4) is not among the second table's orders: it keeps its selection.
    tables[1]->SetSelectedIndex(1);
    const RECT& b = ctrl->GetButtonRects()[1];
    QTest::mouseClick(ctrl, Qt::LeftButton, {}, QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    EXPECT_EQ(tables[0]->GetSelectedIndex(), 1);
    EXPECT_EQ(tables[1]->GetSelectedIndex(), 1);
    EXPECT_EQ(Highlighted(), 1);
    m_Page.root->OnKeyDown(0x60, 1, 0); // code 3: in both
    EXPECT_EQ(tables[1]->GetSelectedIndex(), 0);
}

TEST_F(DvOrderTableCtrl, CutButtonsFramesAndColourKeys) {
    Open(R"js(, "btn_brd_size": 2, "btn_brd_clr": "RGB(0,0,255)", "select_color": "RGB(255,0)")js",
         R"(["1", "2", "all"])", 90);
    const QImage image = Picture();
    dvtest::SaveArtefact(ctrl, QStringLiteral("order-table-ctrl-cut"));
    // The last buttons continue past the right edge and are cut.
    ASSERT_EQ(ctrl->GetButtonRects().size(), 3u);
    EXPECT_GT(ctrl->GetButtonRects()[2].right, image.width());
    // The frames in blue, two pixels wide; the lit button's text red.
    const RECT& first = ctrl->GetButtonRects()[0];
    const QRect lit(first.left, first.top, first.right - first.left, first.bottom - first.top);
    EXPECT_FALSE(dvtest::TintIn(image, lit, qRgb(0, 0, 255)).isEmpty());
    EXPECT_FALSE(dvtest::TintIn(image, lit.adjusted(3, 3, -3, -3), qRgb(255, 0, 0)).isEmpty());
    EXPECT_EQ(dvtest::Pixel(image, (first.left + first.right) / 2, first.top), 0x0000FFu);
    // Without a frame: no blue.
    m_Page.root.reset();
    ctrl = nullptr;
    tables.clear();
    Open("");
    EXPECT_TRUE(dvtest::TintIn(Picture(), Picture().rect(), qRgb(0, 0, 255)).isEmpty());
    EXPECT_EQ(dvtest::Pixel(Picture(), ctrl->GetButtonRects()[1].left + 3, ctrl->GetButtonRects()[1].top + 3),
              kGrey);
}

} // namespace
