// The page tab control with child dialog pages: which page shows, the refusal to leave a
// page, selecting past the pages, removing pages, the page's place below the first tab and
// the page's initialisation run again.
#include "ControlsTestSupport.h"

#include "controls/MyTabCtrl.h"
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>

using namespace platform::ui;

namespace {

// The static's id 1500 is also the object name by which the scrolled-tabs test finds the label, so
// the two must change together.
constexpr DialogItem kPageItems[] = {
    {1500, ControlKind::Static, WS_CHILD | WS_VISIBLE, 7, 7, 120, 8, "Settings of this page"},
    {1501, ControlKind::Edit, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 20, 100, 12, ""},
};
// The template leaves out WS_VISIBLE, so a page seen on the screen was shown by the tab control
// and not by its own style.
constexpr DialogTemplate kPage{nullptr, WS_CHILD, 180, 80, "MS Shell Dlg", 8, kPageItems};

class Page : public Dialog {
public:
    Page() : Dialog(&kPage) {}
    // Counts the runs of the initialisation. Create in SetUp accounts for the first, so a page
    // that then becomes current by a click stands at 2.
    int inits = 0;

protected:
    bool OnInitDialog() override {
        ++inits;
        return Dialog::OnInitDialog();
    }
};

// The one kind of page here that can object to being left. Page does not implement IInfoTab, and
// the control treats such a page as free to leave.
class CheckedPage : public Page, public IInfoTab {
public:
    bool allowLeave = true;
    bool CanLeave() override { return allowLeave; }
};

class MyTabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tabs.resize(400, 260);
        // The cast gives the braced list one element type; CheckedPage* beside Page* would not
        // deduce. Each page is created as a child of the control before AddPage sees it.
        for (Page* page : {static_cast<Page*>(&m_first), &m_second, &m_third})
            page->Create(&m_tabs);
        m_tabs.show();
    }
    void AddAll() {
        m_tabs.AddPage("First", &m_first);
        m_tabs.AddPage("Second", &m_second);
        m_tabs.AddPage("Third", &m_third);
    }
    // Sends a press and release to the bar itself, so a refusal is tested on the user's path as
    // well as through SelectPage.
    void ClickTab(int index) {
        QTabBar* bar = m_tabs.GetTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Declared before the pages so that it is destroyed after them. The pages are its child
    // widgets as well as members here; were the control destroyed first, Qt would delete them as
    // its children.
    CMyTabCtrl m_tabs;
    CheckedPage m_first;
    Page m_second;
    Page m_third;
};

TEST_F(MyTabCtrlTest, TheFirstPageShowsBelowTheFirstTab) {
    m_tabs.AddPage("First", &m_first);
    EXPECT_TRUE(m_first.isVisible());
    m_tabs.AddPage("Second", &m_second);
    EXPECT_TRUE(m_first.isVisible());
    EXPECT_FALSE(m_second.isVisible());
    EXPECT_EQ(m_tabs.GetCurrentPage(), &m_first);
    EXPECT_EQ(m_tabs.GetCurrentPageTitle(), "First");
    EXPECT_EQ(m_first.parentWidget(), &m_tabs);
    EXPECT_EQ(m_first.inits, 1) << "adding runs no initialisation";

    // tabRect answers in the bar's coordinates, while a page's geometry counts from the control,
    // hence the shift by the bar's position.
    const QRect tab = m_tabs.GetTabBar()->tabRect(0).translated(m_tabs.GetTabBar()->pos());
    const int tabBottom = tab.top() + tab.height();
    // The tab's left cancels out of the right edge: left - 1 + 400 - left - 2 = 397, which leaves
    // three columns free. Downwards, tabBottom + 1 + 260 - tabBottom - 3 = 258 leaves two rows.
    EXPECT_EQ(m_first.geometry(), QRect(tab.left() - 1, tabBottom + 1, m_tabs.width() - tab.left() - 2,
                                        m_tabs.height() - tabBottom - 3));
    controlstest::SaveArtefact(&m_tabs, "tab_control_page");
}

// Tabs wider than the control scroll; a page chosen with the first tab scrolled off still
// takes the place below the bar's left end, not one far left of the control with the first
// tab. Probed: the page's label is drawn where the unscrolled page shows its label.
TEST_F(MyTabCtrlTest, APageKeepsItsPlaceWhenTheTabsAreScrolled) {
    m_tabs.resize(220, 200);
    m_tabs.AddPage("The first page of settings", &m_first);
    m_tabs.AddPage("The second page of settings", &m_second);
    m_tabs.AddPage("The third page of settings", &m_third);
    QApplication::processEvents();
    QTabBar* bar = m_tabs.GetTabBar();
    const QRect unscrolled = m_first.geometry();
    QWidget* firstLabel = m_first.findChild<QWidget*>("1500");
    ASSERT_NE(firstLabel, nullptr);
    const QRect labelArea(firstLabel->mapTo(&m_tabs, QPoint(0, 0)), firstLabel->size());

    m_tabs.SelectPage(2);
    QApplication::processEvents();
    // A precondition: with the first tab still in place, the geometry check below would pass
    // without testing anything about scrolling.
    ASSERT_LT(bar->tabRect(0).left(), 0) << "the bar scrolled its first tab off";
    EXPECT_TRUE(m_third.isVisible());
    EXPECT_EQ(m_third.geometry(), unscrolled);
    const QImage picture = controlstest::SaveArtefact(&m_tabs, "tab_control_scrolled_page");
    int inked = 0;
    // Both ends are inclusive, as QRect's bottom and right are, and the columns are held inside
    // the picture. A pixel darker than grey 100 counts as ink.
    for (int y = labelArea.top(); y <= labelArea.bottom(); ++y)
        for (int x = std::max(0, labelArea.left()); x <= std::min(picture.width() - 1, labelArea.right());
             ++x)
            inked += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(inked, 20) << "the third page's label where the first page has its own";
}

TEST_F(MyTabCtrlTest, APageThatRefusesKeepsItsTabAndItsPlace) {
    AddAll();
    m_first.allowLeave = false;
    ClickTab(1);
    EXPECT_EQ(m_tabs.GetTabBar()->currentIndex(), 0);
    EXPECT_TRUE(m_first.isVisible());
    EXPECT_FALSE(m_second.isVisible());
    m_tabs.SelectPage(2);
    EXPECT_EQ(m_tabs.GetTabBar()->currentIndex(), 0);
    EXPECT_FALSE(m_tabs.CanLeaveCurrentPage());

    m_first.allowLeave = true;
    ClickTab(1);
    EXPECT_EQ(m_tabs.GetTabBar()->currentIndex(), 1);
    EXPECT_FALSE(m_first.isVisible());
    EXPECT_FALSE(m_first.isEnabled());
    EXPECT_TRUE(m_second.isVisible());
    EXPECT_EQ(m_second.inits, 2) << "initialised again on becoming current";
    EXPECT_TRUE(m_tabs.CanLeaveCurrentPage()) << "no IInfoTab";
    EXPECT_EQ(m_second.geometry(), m_first.geometry());
}

TEST_F(MyTabCtrlTest, SelectingByIndexTitleAndWindow) {
    AddAll();
    m_tabs.SelectPageByTitle("third");
    EXPECT_EQ(m_tabs.GetCurrentPage(), &m_first) << "titles are case-sensitive";
    m_tabs.SelectPageByTitle("Third");
    EXPECT_EQ(m_tabs.GetCurrentPage(), &m_third);
    m_tabs.SelectPageByWindow(&m_second);
    EXPECT_EQ(m_tabs.GetCurrentPage(), &m_second);
    EXPECT_EQ(m_tabs.GetTabBar()->currentIndex(), 1);

    // Relative, because selecting the page has already run its initialisation again.
    const int before = m_second.inits;
    m_tabs.RefreshCurrentPage();
    EXPECT_EQ(m_second.inits, before + 1);

    // With a page record gone and its tab kept, that tab is one past the pages.
    m_tabs.RemovePage(&m_third);
    EXPECT_FALSE(m_tabs.HasPage(&m_third));
    EXPECT_EQ(m_tabs.GetTabBar()->count(), 3);
    // Index 2 is valid for the bar's three tabs but not for the two pages left, so the bar moves
    // and the current page stays.
    m_tabs.SelectPage(2);
    EXPECT_EQ(m_tabs.GetTabBar()->currentIndex(), 2);
    EXPECT_EQ(m_tabs.GetCurrentPage(), &m_second);
    EXPECT_TRUE(m_second.isVisible());
}

TEST_F(MyTabCtrlTest, RemovingTheCurrentPageMakesTheFirstCurrentWithoutShowingIt) {
    AddAll();
    m_tabs.SelectPage(1);
    const int firstInits = m_first.inits;
    // The first page takes over as current and is initialised, yet no page is visible afterwards.
    m_tabs.RemovePage(&m_second);
    EXPECT_EQ(m_tabs.GetTabBar()->count(), 3) << "the tabs are the owner's to rebuild";
    EXPECT_EQ(m_tabs.GetPageCount(), 2);
    EXPECT_EQ(m_tabs.GetCurrentPage(), &m_first);
    EXPECT_FALSE(m_first.isVisible());
    EXPECT_FALSE(m_second.isVisible());
    EXPECT_EQ(m_first.inits, firstInits + 1);
    m_tabs.RemovePage(nullptr);
    EXPECT_EQ(m_tabs.GetPageCount(), 2);

    // Unlike RemovePage this clears the tabs too, and the next page added is shown at once, like
    // the first one of a new control.
    m_tabs.RemoveAllPages();
    EXPECT_EQ(m_tabs.GetTabBar()->count(), 0);
    EXPECT_EQ(m_tabs.GetCurrentPage(), nullptr);
    EXPECT_EQ(m_tabs.GetCurrentPageTitle(), "");
    EXPECT_TRUE(m_tabs.CanLeaveCurrentPage());
    m_tabs.AddPage("Again", &m_third);
    EXPECT_TRUE(m_third.isVisible());
}

// The tabbed dialogs hold the control as a placeholder of their template.
TEST(MyTabCtrlInDialogTest, ATemplatePlaceholderBecomesTheTabControlWithItsPages) {
    static constexpr DialogItem kItems[] = {
        {1700, ControlKind::Custom, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 7, 200, 120, ""},
    };
    static constexpr DialogTemplate kHost{"Properties", 0, 214, 134, "MS Shell Dlg", 8, kItems};
    Dialog host(&kHost);
    host.Create();
    // Read before the replacement, since the new control must take over exactly this rectangle.
    const QRect place = host.GetDlgItem(1700)->geometry();
    auto* tabs = ReplaceDialogControl(host.GetDlgItem(1700), new CMyTabCtrl);
    EXPECT_EQ(tabs->geometry(), place);
    Page page;
    page.Create(tabs);
    tabs->AddPage("General", &page);
    host.show();
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(tabs->rect().contains(page.geometry()));
    controlstest::SaveArtefact(&host, "tab_control_in_dialog");
    host.DestroyWindow();
}

} // namespace
