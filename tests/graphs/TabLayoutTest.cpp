// Page layout: scroll ranges by format, the end-of-report marks, the arrangements, the z-order,
// the boxes added at a right click, scrolling and the relayout throttle.
#include "TabPageTestSupport.h"

#include "controls/GraphStyleSet.h"
#include "graphs/tabs/TabImage.h"
#include "graphs/tabs/TabText.h"
#include "platform/ui/Wnd.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

using tabpage_test::g_now;
using tabpage_test::TabPageTest;
using tabpage_test::TestBox;

QScrollBar* VerticalBar(CTab* page) {
    for (QScrollBar* bar : page->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (bar->orientation() == Qt::Vertical)
            return bar;
    return nullptr;
}

std::vector<TestBox*> AddBoxes(CTab* page, int count) {
    std::vector<TestBox*> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(new TestBox(page, QRect(10 * i, 10 * i, 100, 60)));
    return boxes;
}

bool TabLayoutIsDark(QRgb pixel) {
    return qGray(pixel) < 128;
}

TEST_F(TabPageTest, ScreenPageScrollsOnlyWhenRowsOfTwoDoNotFit) {
    CTab* page = MakePage(CTab::kFormatGraph, {400, 300});
    AddBoxes(page, 5);
    page->UpdateScreenScroll();
    EXPECT_TRUE(page->GetVertScroll().shown);
    EXPECT_EQ(page->GetVertScroll().maximum, 390);
    EXPECT_EQ(page->GetVertScroll().page, 300);
    EXPECT_TRUE(VerticalBar(page)->isVisible());
    EXPECT_EQ(VerticalBar(page)->maximum(), 90);

    // A new size that still scrolls takes the position back to the top, the windows with it.
    std::vector<ITabWnd*> boxes = page->GetWindows();
    page->OnVScroll(5, 60);
    EXPECT_EQ(RectOf(boxes[4]).top(), 40 - 60);
    Resize(page, {400, 320});
    EXPECT_EQ(page->GetVertScrollPos(), 0);
    EXPECT_EQ(page->GetVertScroll().page, 320);
    // The box keeps its fraction, saved of a content 300 high, of the content now 390 high.
    EXPECT_EQ(RectOf(boxes[4]).top(), 40 * 390 / 300);

    Resize(page, {400, 400});
    EXPECT_FALSE(page->GetVertScroll().shown);
    EXPECT_FALSE(VerticalBar(page)->isVisible());
    platform::ui::RECT content;
    page->GetScrolledClientRect(content);
    EXPECT_EQ(content.Height(), 400);
}

TEST_F(TabPageTest, ReportOfTwoPapersScrollsOverBothAndMarksTheirBoundary) {
    CTab* page = MakePage(CTab::kFormatA4, {1000, 700}, 2);
    new TestBox(page, QRect(100, 100, 300, 200), QColor(70, 130, 200));
    new TestBox(page, QRect(650, 1300, 250, 250), QColor(230, 160, 60));
    EXPECT_EQ(page->width() - platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL), 1000);
    EXPECT_TRUE(page->GetVertScroll().shown);
    EXPECT_FALSE(page->GetHorzScroll().shown);
    EXPECT_EQ(page->GetVertScroll().maximum, 2828);
    EXPECT_EQ(page->GetVertScroll().page, 700);

    // The mark lies 1414 below the content top: scrolled by 1100 it is at 314.
    page->OnVScroll(5, 1100);
    const QImage image = page->grab().toImage();
    graphwnd_test::SaveArtefact(image, QStringLiteral("graph-report-page.png"));
    const int y = 1414 - 1100;
    EXPECT_TRUE(TabLayoutIsDark(image.pixel(20, y)));
    EXPECT_TRUE(TabLayoutIsDark(image.pixel(980, y)));
    EXPECT_FALSE(TabLayoutIsDark(image.pixel(20, y - 3)));

    // The label: its ink lies in the centred box of the text's size around the line.
    const QFontMetrics metrics(g_GraphStyleSet.fntControls.GetQFont());
    const QSize text = metrics.size(Qt::TextSingleLine, QStringLiteral("End of report 1"));
    const QRect box((1000 - text.width()) / 2, y - text.height() / 2, text.width(), text.height());
    QRect ink;
    for (int py = y - 30; py <= y + 30; ++py)
        for (int px = 0; px < 1000; ++px)
            if (py != y && TabLayoutIsDark(image.pixel(px, py)))
                ink |= QRect(px, py, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width();
    EXPECT_NEAR(ink.center().x(), 500, 4);
    EXPECT_GT(ink.width(), text.width() / 2);
    // Inside the label's box the line is broken by its background.
    EXPECT_FALSE(TabLayoutIsDark(image.pixel(box.left() + 1, y)) && TabLayoutIsDark(image.pixel(box.left() + 2, y)) &&
                 TabLayoutIsDark(image.pixel(box.left() + 3, y)));
}

TEST_F(TabPageTest, CascadeAndTileArrangeInTheContentArea) {
    CTab* page = MakePage(CTab::kFormatGraph, {900, 600});
    std::vector<TestBox*> boxes = AddBoxes(page, 3);
    boxes[0]->hide();
    page->ArrangeCascade();
    EXPECT_EQ(RectOf(boxes[0]), QRect(0, 0, 600, 400));
    EXPECT_EQ(RectOf(boxes[1]), QRect(150, 100, 600, 400));
    EXPECT_EQ(RectOf(boxes[2]), QRect(300, 200, 600, 400));
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_EQ(page->childAt(350, 250), boxes[2]);

    page->ArrangeTile();
    EXPECT_EQ(RectOf(boxes[0]), QRect(0, 0, 450, 300));
    EXPECT_EQ(RectOf(boxes[1]), QRect(450, 0, 450, 300));
    EXPECT_EQ(RectOf(boxes[2]), QRect(0, 300, 900, 300));
    // The stored fractions follow the new places.
    EXPECT_DOUBLE_EQ(boxes[2]->relTop, 0.5);
    EXPECT_DOUBLE_EQ(boxes[2]->relWidth, 1.0);

    page->ArrangeColumns();
    EXPECT_EQ(RectOf(boxes[1]), QRect(300, 0, 300, 600));
    page->ArrangeRows();
    EXPECT_EQ(RectOf(boxes[2]), QRect(0, 400, 900, 200));
}

TEST_F(TabPageTest, TileOfMoreRowsThanFitUsesScrolledRowsOf130) {
    CTab* page = MakePage(CTab::kFormatGraph, {600, 300});
    std::vector<TestBox*> boxes = AddBoxes(page, 5);
    page->ArrangeTile();
    EXPECT_EQ(page->GetVertScroll().maximum, 390);
    // The rows share the client without its bar.
    const int w = 600 - platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL);
    EXPECT_EQ(RectOf(boxes[3]), QRect(w / 2, 130, w - w / 2, 130));
    EXPECT_EQ(RectOf(boxes[4]), QRect(0, 260, w, 130));
    // Scrolled to the end, the last row is at the bottom of the client.
    page->OnVScroll(5, 1000);
    EXPECT_EQ(page->GetVertScrollPos(), 90);
    EXPECT_EQ(RectOf(boxes[4]).top(), 170);
}

TEST_F(TabPageTest, EachZOrderModeMovesTheWindowAndTheStacking) {
    struct Case {
        int moved;
        int mode;
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, 0, {0, 2, 3, 1}}, {2, 1, {2, 0, 1, 3}}, {2, 2, {0, 2, 1, 3}}, {0, 2, {0, 1, 2, 3}},
        {1, 3, {0, 2, 1, 3}}, {2, 3, {0, 1, 3, 2}}, {3, 3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        CTab* page = MakePage(CTab::kFormatGraph, {400, 300});
        std::vector<TestBox*> boxes = AddBoxes(page, 4);
        page->MoveWindowInZOrder(static_cast<ITabWnd*>(boxes[c.moved]), c.mode);
        std::vector<ITabWnd*> expected;
        for (int i : c.order)
            expected.push_back(boxes[i]);
        EXPECT_EQ(page->GetWindows(), expected) << "box " << c.moved << " mode " << c.mode;
        // The widgets are stacked as the list is ordered.
        std::vector<ITabWnd*> stacked;
        for (QObject* child : page->children())
            if (auto* box = dynamic_cast<TestBox*>(child))
                stacked.push_back(box);
        EXPECT_EQ(stacked, expected) << "box " << c.moved << " mode " << c.mode;
        CTab* closing = page;
        Ctrl()->ClosePage(closing);
    }
}

TEST_F(TabPageTest, LinePageThumbAndWheelScrollWithinTheRange) {
    CTab* page = MakePage(CTab::kFormatA4, {1000, 700}, 2);
    auto* box = new TestBox(page, QRect(0, 100, 50, 50));
    const int last = 2828 - 700;
    struct Step {
        int code;
        int thumb;
        int expected;
    };
    // Codes: 0 line up, 1 line down, 2 page up, 3 page down, 5 thumb.
    const Step steps[] = {{0, 0, 0},       {1, 0, 8},    {1, 0, 16},   {2, 0, 0},    {3, 0, 700},
                          {3, 0, 1400},    {3, 0, 2100}, {3, 0, last}, {1, 0, last}, {5, 50, 50},
                          {5, 9999, last}, {5, -20, 0},  {3, 0, 700}};
    for (const Step& step : steps) {
        page->OnVScroll(step.code, step.thumb);
        EXPECT_EQ(page->GetVertScrollPos(), step.expected) << "code " << step.code;
        EXPECT_EQ(RectOf(box).top(), 100 - step.expected);
        EXPECT_EQ(VerticalBar(page)->value(), step.expected);
    }
    const auto wheel = [page](int delta) {
        QWheelEvent event(QPointF(300, 300), page->mapToGlobal(QPointF(300, 300)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &event);
    };
    wheel(-120);
    EXPECT_EQ(page->GetVertScrollPos(), 708);
    wheel(120);
    wheel(120);
    EXPECT_EQ(page->GetVertScrollPos(), 692);
    // The bar's own movement scrolls the page.
    VerticalBar(page)->setValue(300);
    EXPECT_EQ(page->GetVertScrollPos(), 300);
    EXPECT_EQ(RectOf(box).top(), -200);
    page->ResetScroll();
    EXPECT_EQ(RectOf(box).top(), 100);
}

TEST_F(TabPageTest, RelayoutOfAnUnchangedClientWaits100Ms) {
    CTab* page = MakePage(CTab::kFormatGraph, {400, 300});
    AddBoxes(page, 5);
    // Laid out just now with no windows: within 100 ms nothing changes.
    g_now += 99;
    page->UpdateLayout();
    EXPECT_FALSE(page->GetVertScroll().shown);
    g_now += 1;
    page->UpdateLayout();
    EXPECT_TRUE(page->GetVertScroll().shown);

    // Back to a size seen the time before, within 100 ms of it: skipped as well.
    g_now += 1000;
    page->setGeometry(0, 0, 400, 500);
    EXPECT_FALSE(page->GetVertScroll().shown);
    AddBoxes(page, 4);
    page->setGeometry(0, 0, 400, 700);
    page->setGeometry(0, 0, 400, 500);
    EXPECT_FALSE(page->GetVertScroll().shown);
    g_now += 100;
    page->UpdateLayout();
    EXPECT_TRUE(page->GetVertScroll().shown);
    EXPECT_EQ(page->GetVertScroll().maximum, 650);
}

// The boxes are built on the frame windows of their own classes; without those the box has no
// window on the page and these tests have nothing to look at.
bool BoxesBuilt(CTab* page) {
    return !page->GetWindows().empty() && page->GetWindows().back()->GetTabWidget()->parentWidget() == page;
}

TEST_F(TabPageTest, TextBoxFromARightClickNearTheCornerStaysInside) {
    CTab* page = MakePage(CTab::kFormatGraph, {600, 400});
    QTest::mouseRelease(page, Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_EQ(page->GetMenuPoint().x, 10);
    page->Dispatch(platform::ui::WM_COMMAND, CTab::ID_ADD_TEXT_BOX, 0);
    ASSERT_EQ(page->GetWindows().size(), 1u);
    EXPECT_EQ(page->GetMenuPoint().x, -1);
    ASSERT_TRUE(BoxesBuilt(page));
    EXPECT_EQ(RectOf(page->GetWindows().back()), QRect(0, 0, 100, 20));
    // Near the far corner the box ends at the client's edge.
    QTest::mouseRelease(page, Qt::RightButton, {}, QPoint(595, 398));
    page->Dispatch(platform::ui::WM_COMMAND, CTab::ID_ADD_TIME_BOX, 0);
    EXPECT_EQ(RectOf(page->GetWindows().back()), QRect(468, 380, 132, 20));
}

int g_chooserCalls = 0;
int CancelChooser(I_Db*, int currentId, QWidget*) {
    ++g_chooserCalls;
    EXPECT_EQ(currentId, -1);
    return -1;
}

TEST_F(TabPageTest, ImageBoxWithoutItemOpensTheChooserAndStaysOnTopWhenCancelled) {
    CTab* page = MakePage(CTab::kFormatGraph, {600, 400});
    new TestBox(page, QRect(0, 0, 300, 300));
    CTabImage::SetImageChooser(&CancelChooser);
    g_chooserCalls = 0;
    EXPECT_TRUE(page->AddImageBox(platform::ui::RECT{20, 20, 220, 120}, nullptr));
    CTabImage::SetImageChooser(nullptr);
    auto* box = dynamic_cast<CTabImage*>(page->GetWindows().back());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetKeepRatio());
    EXPECT_TRUE(box->GetImageName().isEmpty());
    ASSERT_TRUE(BoxesBuilt(page));
    EXPECT_EQ(g_chooserCalls, 1);
    EXPECT_EQ(page->childAt(100, 60), box);
    // "No image" is written in the middle of the box.
    const QImage shot = box->grab().toImage();
    graphwnd_test::SaveArtefact(shot, QStringLiteral("graph-page-image-box.png"));
    bool ink = false;
    for (int y = shot.height() / 2 - 8; y <= shot.height() / 2 + 8; ++y)
        for (int x = shot.width() / 2 - 30; x <= shot.width() / 2 + 30; ++x)
            ink = ink || TabLayoutIsDark(shot.pixel(x, y));
    EXPECT_TRUE(ink);
}

} // namespace
