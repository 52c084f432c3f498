// The frame's own commands: the looks with their profile value and palette, tiling,
// cascading and the window list through the router and the ribbon, the filter drop-down, the
// route-name button and the playback speed, the favourite commands, About from the
// application's table, and clicks and tooltips on the ribbon the frame builds.
#include "ModalDriver.h"
#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "controls/ChildFrame.h"
#include "core/texts/StrMenu.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/WindowListDlg.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <csignal>

using namespace platform::ui;

namespace {

// Runs the main frame's commands through the router, the ribbon's buttons and posted messages, and
// reads the outcome from ribbon elements, child windows, the profile and painted pixels. Small
// helpers build a frame, add child windows, wait for delayed effects and press buttons whose menus
// run a loop of their own. Whatever has to happen inside a menu or dialog must therefore be set up
// before the press or dispatch that opens it. Tests that depend on a global setting or a stored
// look write their own starting value first.
class InProcessApp : public App {};

// Loads a frame for one test. With show false it stays hidden, which is enough for tests that read
// ribbon elements and not pixels, window sizes or clicks.
struct Frame {
    CMainFrame frame;
    explicit Frame(bool show = true) {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1000, 800);
        if (show) {
            frame.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        }
    }
    // The rectangle is set last, after show(), so that the placing of a new child cannot replace
    // it; the tests compare it exactly. The frame gets the child as a plain pointer and the tests
    // do not delete it.
    CMyChildFrame* Add(const QRect& rect) {
        auto* child = new CMyChildFrame;
        frame.AddChild(child);
        child->setWidget(new QWidget);
        child->show();
        child->setGeometry(rect);
        return child;
    }
};

// Turns the event loop until the condition holds, at most two seconds.
void FrameCommandsWaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 2000)
        QTest::qWait(10);
}

// Goes by the caption on the button and gives null if no button carries it, which the callers
// assert before using the result.
QToolButton* StyleButton(CMainFrame& frame) {
    for (QToolButton* button : frame.GetRibbonBar()->findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("Style"))
            return button;
    return nullptr;
}

// The tab row's own background just right of its last tab, in the frame's grabbed window.
QColor TabRowColour(CMainFrame& frame) {
    // grab() renders the widget itself, so other windows lying over the frame on the screen do not
    // get into the picture.
    const QImage grab = frame.grab().toImage();
    QTabBar* tabBar = frame.GetRibbonBar()->GetTabBar();
    const QRect last = tabBar->tabRect(tabBar->count() - 1);
    // right() is the last pixel inside the tab, so three more lands beyond it in the bare row. The
    // point is mapped to the frame because the picture is of the whole frame.
    const QPoint probe = tabBar->mapTo(&frame, QPoint(last.right() + 3, last.center().y()));
    // The probe is in logical units, the picture in device pixels: at a ratio of 2 the point (300,
    // 10) is read at (600, 20).
    return grab.pixelColor(probe * grab.devicePixelRatio());
}

// Runs `choose` on the drop-down menu that the press opens, while the press waits in the
// menu's loop; the menu is closed afterwards if `choose` left it open.
void PressWithMenu(QWidget* widget, QPoint at, const std::function<void(QMenu*)>& choose) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the choice is made, since a choice that turns the event loop could let
        // the timer come in a second time for the same menu.
        poll.stop();
        ran = true;
        choose(menu);
        // A menu left open, for example because ClickAction found no action, would keep the press
        // below from returning.
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    poll.stop();
    EXPECT_TRUE(ran) << "no menu opened";
}

// The actions carry their command id in decimal as object name, so id 215 is looked up as "215".
// Submenus are not searched, and the result is null when nothing matches.
QAction* ActionOf(QMenu* menu, uint32_t id) {
    for (QAction* action : menu->actions())
        if (action->objectName() == QString::number(id))
            return action;
    return nullptr;
}

// Clicks at the place of the action, so the menu handles the choice and closes as it would for a
// user. A failed ASSERT leaves only this helper; the caller carries on.
void ClickAction(QMenu* menu, QAction* action) {
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The commands of the live ribbon's split button, taken by the application's table.
class CountingTarget : public CmdTarget {
    DECLARE_CMD_MAP()
public:
    void OnCommand(uint32_t id) { ran.push_back(id); }
    std::vector<uint32_t> ran;
};

// Both ids lead to one handler that is given the id, so `ran` shows which commands came and in
// what order, not just how many.
BEGIN_CMD_MAP(CountingTarget, CmdTarget)
ON_CMD(33879, OnCommand)
ON_CMD(33965, OnCommand)
END_CMD_MAP()

} // namespace

// Follows a change of look all the way: menu action, current look, profile, painted palette and
// radio mark, then from the profile into a second frame.
TEST(FrameCommandsTest, StyleBlueRecolorsTheRibbonAndIsStoredInTheProfile) {
    InProcessApp app;
    // Stored before the frame is made, because that is when the look is read. Starting from 219
    // means that a later 215 comes from the menu and not from an earlier run.
    app.WriteProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 219);
    {
        Frame f;
        f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Tree"), 386, 387);
        f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Graph"), 380, 381);
        QApplication::processEvents();
        QToolButton* style = StyleButton(f.frame);
        ASSERT_NE(style, nullptr);
        QMenu* menu = style->menu();
        ASSERT_NE(menu, nullptr);
        // Prepared before the click, which stays in the menu's loop. With the menu as context the
        // call is dropped if the menu goes first. trigger() does not close a menu, so without
        // close() the click would not return.
        QTimer::singleShot(50, menu, [menu] {
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Blue"))
                    action->trigger();
            menu->close();
        });
        QTest::mouseClick(style, Qt::LeftButton);
        FrameCommandsWaitUntil([&] { return f.frame.GetAppLook().GetLook() == 215; });
        ASSERT_EQ(f.frame.GetAppLook().GetLook(), 215);
        // The fallback of 0 makes a missing entry fail the check.
        EXPECT_EQ(app.GetProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 0), 215);

        // The tab row paints in the blue palette.
        const QColor blue = AppLook::PaletteOf(215).color(RibbonRoles::kTabRow);
        const QImage grab = f.frame.GetRibbonBar()->grab().toImage();
        // Just right of the last tab: the tab row's own background.
        QTabBar* tabBar = f.frame.GetRibbonBar()->GetTabBar();
        const QRect last = tabBar->tabRect(tabBar->count() - 1);
        const QPoint probe =
            tabBar->mapTo(f.frame.GetRibbonBar(), QPoint(last.right() + 3, last.center().y()));
        // rgb() gives an opaque value on both sides, so the comparison is of red, green and blue
        // without alpha.
        EXPECT_EQ(grab.pixelColor(probe * grab.devicePixelRatio()).rgb(), blue.rgb());

        // The radio mark sits on 215.
        RibbonElement* blueItem = f.frame.GetRibbonBar()->FindByID(215);
        ASSERT_NE(blueItem, nullptr);
        // The element is updated before its mark is read, so that the check sees the state for the
        // look now in force.
        f.frame.GetRibbonBar()->UpdateElement(*blueItem);
        EXPECT_TRUE(blueItem->IsChecked());
        EXPECT_TRUE(blueItem->IsRadio());
        RibbonElement* defaultItem = f.frame.GetRibbonBar()->FindByID(219);
        f.frame.GetRibbonBar()->UpdateElement(*defaultItem);
        EXPECT_FALSE(defaultItem->IsChecked());

        // 210 has no palette of its own: the current 2007 one stays.
        EXPECT_TRUE(f.frame.GetRouter().Dispatch(210));
        EXPECT_EQ(f.frame.GetAppLook().GetLook(), 210);
        EXPECT_EQ(f.frame.GetAppLook().GetPaletteLook(), 215);
        EXPECT_EQ(f.frame.GetRibbonBar()->GetLookPalette().color(RibbonRoles::kTabRow).rgb(), blue.rgb());
        // Makes 215 the current look again, since the frame made next is expected to read 215 and
        // not 210.
        EXPECT_TRUE(f.frame.GetRouter().Dispatch(215));
    }
    Frame again(false);
    EXPECT_EQ(again.frame.GetAppLook().GetLook(), 215) << "a frame made again reads the look back";
}

// Tiling gives the active child the first half of the area, while cascading places it last. In an
// area of 981 by 600, vertical tiling makes b 490 wide and starts a at x 490; horizontal tiling
// makes b 300 high and starts a at y 300.
TEST(FrameCommandsTest, TileAndCascadeThroughTheRouterWithMoreThanOneChild) {
    Frame f;
    CmdRouter& router = f.frame.GetRouter();
    CMyChildFrame* a = f.Add(QRect(10, 10, 200, 150));
    EXPECT_FALSE(router.IsCommandEnabled(CMainFrame::ID_WINDOW_TILE_VERT)) << "one child: disabled";
    // Dispatch answers false for a disabled command, and the unchanged rectangle confirms that
    // nothing was moved.
    EXPECT_FALSE(router.Dispatch(CMainFrame::ID_WINDOW_TILE_VERT));
    EXPECT_EQ(a->geometry(), QRect(10, 10, 200, 150));

    CMyChildFrame* b = f.Add(QRect(30, 30, 200, 150));
    // The rectangles expected below depend on b being the active child.
    f.frame.MDIActivate(b);
    const QSize area = f.frame.GetMdiArea()->viewport()->size();
    ASSERT_TRUE(router.IsCommandEnabled(CMainFrame::ID_WINDOW_TILE_VERT));

    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_WINDOW_TILE_VERT));
    EXPECT_EQ(b->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(a->geometry().left(), area.width() / 2);

    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_WINDOW_TILE_HORZ));
    EXPECT_EQ(b->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(a->geometry().top(), area.height() / 2);

    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_WINDOW_CASCADE));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(0, 0));
    EXPECT_GT(b->geometry().top(), 0) << "the top child last, offset by a title bar";
    // The cascade steps by the same distance to the right and down, whatever the height of a title
    // bar is.
    EXPECT_EQ(b->geometry().left(), b->geometry().top());
}

TEST(FrameCommandsTest, WindowListActivatesTheChosenChild) {
    Frame f;
    CMyChildFrame* a = f.Add(QRect(10, 10, 200, 150));
    a->setWindowTitle(QStringLiteral("A"));
    CMyChildFrame* b = f.Add(QRect(30, 30, 200, 150));
    b->setWindowTitle(QStringLiteral("B"));
    f.frame.MDIActivate(b);
    QStringList listed;
    // Registered before the dispatch, which does not return until the dialog is closed. The lambda
    // runs within that call, so `listed` is still alive when it is filled.
    modaltest::WhenModal([&listed](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("list"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // The active B is listed first, so row 1 is A, and activating it is a visible change.
        list->setCurrentRow(1);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("activate")), Qt::LeftButton);
    });
    EXPECT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_WINDOW_MANAGER));
    EXPECT_EQ(listed, QStringList({QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(f.frame.MDIGetActive(), a);
}

// A rebuild replaces the earlier items instead of adding to them: the cases go from two items to
// one and to none, and exact id lists would show a leftover.
TEST(FrameCommandsTest, FilterMenuHoldsWhatIsAsked) {
    Frame f(false);
    RibbonElement* filter = f.frame.GetRibbonPointers().filter;
    ASSERT_NE(filter, nullptr);
    // RebuildFilterMenu finds the button through this pointer. Clearing it stands for a ribbon
    // without the button, and the pointer is put back before the cases run.
    f.frame.GetRibbonPointers().filter = nullptr;
    EXPECT_EQ(f.frame.RebuildFilterMenu(true, true), 0) << "no Filter button";
    f.frame.GetRibbonPointers().filter = filter;
    struct Case {
        bool keep, cancel;
        std::vector<uint32_t> ids;
    };
    for (const Case& c : {Case{true, true, {34130, 34142}}, Case{true, false, {34130}},
                          Case{false, true, {34142}}, Case{false, false, {}}}) {
        // The answer 1 says that the button was there; it is also given when both flags are false
        // and the menu ends up empty.
        EXPECT_EQ(f.frame.RebuildFilterMenu(c.keep, c.cancel), 1);
        std::vector<uint32_t> ids;
        for (int i = 0; i < filter->GetSubItemCount(); ++i)
            ids.push_back(filter->GetSubItem(i)->GetID());
        EXPECT_EQ(ids, c.ids);
    }
    // The last case left the menu empty, so it is filled again before its two items are examined.
    f.frame.RebuildFilterMenu(true, true);
    EXPECT_EQ(filter->GetSubItem(0)->GetKind(), RibbonElementKind::CheckBox);
    EXPECT_EQ(filter->GetSubItem(0)->GetText(), QStringLiteral("Keep Original Selection"));
    EXPECT_EQ(filter->GetSubItem(1)->GetText(), QStringLiteral("Turn Off Filter"));
    EXPECT_EQ(filter->GetSubItem(1)->GetImageIndex(false), 15);
}

// The caption names the view that a click would bring, not the one in use: true gives "Orig. Name"
// with image 12, false gives "Alt. Name" with image 11. Both image indices have to change
// together.
TEST(FrameCommandsTest, AltNameButtonOffersTheOtherView) {
    Frame f(false);
    f.frame.SetAltNameButton(true); // no button yet: nothing
    RibbonCategory* route = f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Route"), 488, 489);
    // The unique_ptr hands the element over to the panel; what comes back is a plain pointer that
    // the test must not delete.
    RibbonElement* button = route->AddPanel(QStringLiteral("Route"))
                                ->Add(std::make_unique<RibbonElement>(RibbonElementKind::Button, 34556,
                                                                      g_strMenu.Route_ShowAltName, 11, 11));
    // Until this is set the frame has no button to change, which is why the first call above has
    // no effect.
    f.frame.GetRibbonPointers().altName = button;
    f.frame.SetAltNameButton(true);
    EXPECT_EQ(button->GetText(), QStringLiteral("Orig. Name"));
    EXPECT_EQ(button->GetImageIndex(false), 12);
    EXPECT_EQ(button->GetImageIndex(true), 12);
    f.frame.SetAltNameButton(false);
    EXPECT_EQ(button->GetText(), QStringLiteral("Alt. Name"));
    EXPECT_EQ(button->GetImageIndex(false), 11);
    EXPECT_EQ(button->GetImageIndex(true), 11);
}

// The factor is 1.0, which leaves the speed unchanged, both without a box and with a box in which
// nothing is selected.
TEST(FrameCommandsTest, PlaybackSpeedFollowsTheSelection) {
    Frame f(false);
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 1.0) << "no box";
    RibbonCategory* graph = f.frame.GetRibbonBar()->AddCategory(QStringLiteral("Graph"), 380, 381);
    RibbonElement* combo = graph->AddPanel(QStringLiteral("Sound"))
                               ->Add(std::make_unique<RibbonElement>(RibbonElementKind::ComboBox, 34150,
                                                                     QStringLiteral("Speed")));
    // Each row holds a text and its factor: row 1 is "0.25X" with 0.25 and row 6 is "10X" with 10.
    // Both numbers are exact in binary, so comparing the doubles with EXPECT_EQ works.
    for (double factor : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0})
        combo->AddItem(QString::number(factor) + QStringLiteral("X"), factor);
    f.frame.GetRibbonPointers().speedCombo = combo;
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 1.0) << "nothing selected";
    combo->SelectItem(1);
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 0.25);
    combo->SelectItem(6);
    EXPECT_EQ(f.frame.GetPlaybackSpeedFactor(), 10.0);
}

TEST(FrameCommandsTest, FavouritesTabSettingsApplyThroughThePostedMessage) {
    Frame f(false);
    // A reference into the global settings, so assigning to `show` changes what the frame reads.
    int32_t& show = g_UserGlobalSettings.ShowFavTab;
    const int32_t saved = show;
    show = 1;
    // Puts the tab in the state opposite to the setting, so that the posted message has something
    // to change when it applies the setting.
    f.frame.GetFavTab().ApplySettings(false, QStringLiteral("- Favorites -"), 1);
    ASSERT_FALSE(f.frame.GetFavTab().IsEnabled());
    f.frame.PostApplyFavouritesTab();
    EXPECT_FALSE(f.frame.GetFavTab().IsEnabled()) << "posted, not run at once";
    // Delivers the posted message; before this the tab has to be unchanged.
    QApplication::processEvents();
    EXPECT_TRUE(f.frame.GetFavTab().IsEnabled());
    show = saved;
}

TEST(FrameCommandsTest, AddingAFavouriteWithTheTabSwitchedOffAddsNothing) {
    int32_t& show = g_UserGlobalSettings.ShowFavTab;
    const int32_t saved = show;
    QDir().mkpath(QFileInfo(GetRibbonFavPath()).path());
    // The folder is created so that the later store can succeed, and an old file is removed so
    // that finding none proves that nothing was written.
    QFile::remove(GetRibbonFavPath());
    // Switched off before the frame is built, so that the frame comes up without a favourites tab.
    show = 0;
    Frame f(false);
    CmdRouter& router = f.frame.GetRouter();
    const uint32_t openDb = f.frame.GetRibbonPointers().openDb->GetID();
    // True means that a handler took the command, not that the button was filed; the checks below
    // settle that.
    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_FAV_ADD, openDb)) << "the frame takes the command";
    EXPECT_FALSE(f.frame.GetFavTab().IsEnabled());
    EXPECT_FALSE(f.frame.GetFavTab().IsFavorite(openDb));
    EXPECT_EQ(f.frame.GetFavTab().FindCategory(), nullptr);
    EXPECT_FALSE(QFile::exists(GetRibbonFavPath())) << "nothing is stored";

    // Switched on, the same command files the button on a new tab.
    show = 1;
    // Nothing applies the changed setting in between: the command itself takes it up, switches the
    // tab on, creates its category and stores the file.
    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_FAV_ADD, openDb));
    EXPECT_TRUE(f.frame.GetFavTab().IsEnabled());
    EXPECT_TRUE(f.frame.GetFavTab().IsFavorite(openDb));
    ASSERT_NE(f.frame.GetFavTab().FindCategory(), nullptr);
    EXPECT_TRUE(QFile::exists(GetRibbonFavPath()));
    EXPECT_TRUE(router.Dispatch(CMainFrame::ID_FAV_REMOVE, openDb));
    EXPECT_FALSE(f.frame.GetFavTab().IsFavorite(openDb));
    show = saved;
}

TEST(FrameCommandsTest, AboutRunsFromTheApplicationsTableThroughTheRouter) {
    // The application object takes SIGTERM and SIGINT for its exit sequence; the test
    // process gets the default handling back afterwards.
    struct DefaultSignals {
        // `restore` is declared before the application and is therefore destroyed after it, so the
        // defaults come back once the application has gone. This also happens when a failed ASSERT
        // leaves the test early.
        ~DefaultSignals() {
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
        }
    } restore;
    CPallixApp app;
    Frame f(false);
    CmdRouter& router = f.frame.GetRouter();
    ASSERT_TRUE(router.IsCommandEnabled(CPallixApp::ID_APP_ABOUT)) << "a handler on the route enables it";
    bool shown = false;
    // The click on OK is what lets the dispatch below return. The type of the dialog is noted in
    // `shown` and checked afterwards, which also catches the case that no dialog opened.
    modaltest::WhenModal([&shown, &f](QWidget* modal) {
        shown = dynamic_cast<CAboutDlg*>(modal) != nullptr;
        EXPECT_EQ(modal->parentWidget(), &f.frame) << "owned by the main window";
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(router.Dispatch(CPallixApp::ID_APP_ABOUT));
    EXPECT_TRUE(shown);
}

// Makes the change of look with mouse clicks on the menu that the ribbon offers, and judges it by
// the pixels of the whole window.
TEST(FrameCommandsTest, StyleThenBlueClickedOnTheBuiltRibbonRecolorsTheGrabbedTabRow) {
    InProcessApp app;
    app.WriteProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 219);
    const QColor blue = AppLook::PaletteOf(215).color(RibbonRoles::kTabRow);
    {
        Frame f;
        // Without this check, the blue found at the end could have been there from the start.
        ASSERT_NE(TabRowColour(f.frame).rgb(), blue.rgb()) << "the default look is not blue";
        QToolButton* style = StyleButton(f.frame);
        ASSERT_NE(style, nullptr);
        QStringList offered;
        PressWithMenu(style, style->rect().center(), [&](QMenu* menu) {
            for (QAction* action : menu->actions())
                offered << action->text();
            EXPECT_TRUE(ActionOf(menu, 219)->isChecked()) << "the radio mark on the current look";
            ClickAction(menu, ActionOf(menu, 215));
        });
        // The exact list fixes the wording and the order of the menu, so a look added to it has to
        // be added here too.
        EXPECT_EQ(offered, QStringList({"Default", "Blue", "Silver"}));
        // The chosen item may run only after the menu has closed, so the new look is waited for.
        FrameCommandsWaitUntil([&] { return f.frame.GetAppLook().GetLook() == 215; });
        ASSERT_EQ(f.frame.GetAppLook().GetLook(), 215);
        EXPECT_EQ(app.GetProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 0), 215);
        EXPECT_EQ(TabRowColour(f.frame).rgb(), blue.rgb());

        // Opened again, the menu's radio mark sits on Blue alone.
        PressWithMenu(style, style->rect().center(), [](QMenu* menu) {
            EXPECT_TRUE(ActionOf(menu, 215)->isChecked());
            EXPECT_FALSE(ActionOf(menu, 219)->isChecked());
            EXPECT_FALSE(ActionOf(menu, 206)->isChecked());
        });
    }
    // Shown, unlike the second frame of the profile test, because its pixels are read as well.
    Frame again;
    EXPECT_EQ(again.frame.GetAppLook().GetLook(), 215);
    EXPECT_EQ(TabRowColour(again.frame).rgb(), blue.rgb()) << "a frame made again paints blue";
    // Puts the starting look back, so that frames made later with this profile do not come up in
    // blue.
    app.WriteProfileInt(CMainFrame::kPlacementSection, CMainFrame::kLookEntry, 219);
}

TEST(FrameCommandsTest, LiveSplitButtonRunsItsCommandAboveAndOpensItsMenuOnTheArrow) {
    Frame f;
    // The wide window and the active tree tab give the button room to be shown; its visibility is
    // asserted before the first click.
    f.frame.resize(2400, 800);
    f.frame.GetRibbonBar()->SetActiveCategory(f.frame.GetRibbonPointers().tree);
    CountingTarget target;
    // With this target on the route the button's command has a handler, and UpdateCmdUI carries
    // that over to the button. A click on a disabled button would run nothing.
    f.frame.GetRouter().SetApplicationTarget(&target);
    f.frame.GetRouter().UpdateCmdUI();
    RibbonElement* nextMachine = f.frame.GetRibbonBar()->FindByID(33879);
    ASSERT_NE(nextMachine, nullptr);
    auto* button = qobject_cast<QToolButton*>(nextMachine->GetWidget());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // In this mode Qt splits the button: the arrow part opens the menu and the rest triggers the
    // command. The two clicks aim 4 pixels inside the left and the right edge to hit one part
    // each.
    ASSERT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    FrameCommandsWaitUntil([&] { return !target.ran.empty(); });
    EXPECT_EQ(target.ran, std::vector<uint32_t>{33879}) << "the upper part runs the command";

    // Emptied so that the checks below see only what the arrow and its menu cause.
    target.ran.clear();
    QStringList offered;
    PressWithMenu(button, QPoint(button->width() - 4, button->height() / 2), [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered << action->objectName();
        EXPECT_TRUE(target.ran.empty()) << "the arrow runs nothing";
        ClickAction(menu, ActionOf(menu, 33965));
    });
    EXPECT_EQ(offered, QStringList{"33965"});
    FrameCommandsWaitUntil([&] { return !target.ran.empty(); });
    EXPECT_EQ(target.ran, std::vector<uint32_t>{33965}) << "the chosen item runs after the menu closed";
}

// With InstantPopup a press opens the menu wherever it lands, so the button runs nothing directly.
// Its own id, 33834, is offered as the first item of the menu instead.
TEST(FrameCommandsTest, LiveCombinedButtonOpensItsMenuAlsoOnItsLeftHalf) {
    Frame f;
    f.frame.resize(2400, 800);
    f.frame.GetRibbonBar()->SetActiveCategory(f.frame.GetRibbonPointers().tree);
    CMyChildFrame* a = f.Add(QRect(10, 10, 200, 150));
    CMyChildFrame* b = f.Add(QRect(30, 30, 200, 150));
    f.frame.MDIActivate(b);
    // Comes after both children were added, since tiling is disabled with a single one and the
    // button has to take over the new state.
    f.frame.GetRouter().UpdateCmdUI();
    const QSize area = f.frame.GetMdiArea()->viewport()->size();
    auto* tile = qobject_cast<QToolButton*>(f.frame.GetRibbonBar()->FindByID(33834)->GetWidget());
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->isVisible());
    EXPECT_EQ(tile->popupMode(), QToolButton::InstantPopup);

    QStringList offered;
    PressWithMenu(tile, QPoint(3, tile->height() / 2), [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered << action->objectName();
        // Looked at while the menu is still open, before the choice of an item can move the
        // windows.
        EXPECT_EQ(b->geometry(), QRect(30, 30, 200, 150)) << "pressing it ran no command";
        ClickAction(menu, ActionOf(menu, CMainFrame::ID_WINDOW_TILE_HORZ));
    });
    EXPECT_EQ(offered, QStringList({"33834", "33833", "33835"}));
    FrameCommandsWaitUntil([&] { return b->geometry() == QRect(0, 0, area.width(), area.height() / 2); });
    EXPECT_EQ(b->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(a->geometry().top(), area.height() / 2);
}

// The tooltip is shared by the whole process, so it is hidden before and after each pass. The pass
// with setting 0 comes first, before this test has shown a tip that could be mistaken for a new
// one.
TEST(FrameCommandsTest, HelpEventShowsTheElementTextOnlyWithMenuToolTip) {
    int32_t& tips = g_UserGlobalSettings.MenuToolTip;
    const int32_t saved = tips;
    for (const int32_t setting : {0, 1}) {
        SCOPED_TRACE(setting);
        tips = setting;
        Frame f;
        f.frame.GetRibbonBar()->SetActiveCategory(f.frame.GetRibbonPointers().tree);
        RibbonElement* open = f.frame.GetRibbonPointers().openDb;
        QWidget* widget = open->GetWidget();
        ASSERT_NE(widget, nullptr);
        QToolTip::hideText();
        // Takes the same point twice, in the widget's own coordinates and in those of the screen.
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        // sendEvent returns after the event has been handled, so the visibility can be read
        // without waiting.
        QApplication::sendEvent(widget, &event);
        EXPECT_EQ(QToolTip::isVisible(), setting == 1);
        if (setting == 1) {
            EXPECT_EQ(QToolTip::text(), open->GetText());
        }
        QToolTip::hideText();
    }
    tips = saved;
}
