// The ribbon's widgets on a real frame, offscreen, driven with QTest: clicks, drop-downs,
// right-clicks, key tips, tooltips, the look's palette and the collapsing layout.
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ImageStrips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <functional>

using namespace platform::ui;

namespace {

// A large index of -1 gives a small button with its image beside the text: "Play" is made with
// (42, -1) and comes out with a 16 px icon, while "Expand All" with (10, 10) gets the 32 px one.
std::unique_ptr<RibbonElement> Make(RibbonElementKind kind, uint32_t id, const QString& text, int small = -1,
                                    int large = -1) {
    return std::make_unique<RibbonElement>(kind, id, text, small, large);
}

// Runs `open` (which opens a pop-up and may block in it) and calls `inPopup` with the pop-up
// once it shows; the pop-up is closed afterwards unless `inPopup` did.
bool WithPopup(const std::function<void()>& open, const std::function<void(QWidget*)>& inPopup) {
    // The timer's handler holds references to `seen` and `inPopup`, so it must not outlive this
    // call; that is why the timer is deleted before the return.
    bool seen = false;
    // A timer is used because a menu may run its own event loop inside `open`. Code after `open()`
    // would not run until the menu closed, but a timer still ticks in that nested loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&seen, &inPopup, poll] {
        QWidget* popup = QApplication::activePopupWidget();
        // Without a visible pop-up this tick does nothing and the next one, 5 ms later, looks
        // again.
        if (!popup || !popup->isVisible())
            return;
        // Stopped before `inPopup` is called, since the callback may itself process events and a
        // further tick would then enter it a second time.
        poll->stop();
        seen = true;
        inPopup(popup);
        // The active pop-up is asked for again because `inPopup` may have closed the first one.
        // Closing what is left also lets an `open` that blocks in the menu return.
        if (QWidget* still = QApplication::activePopupWidget())
            still->close();
    });
    poll->start();
    // If `open` blocks, the handler has run by the time it returns and the wait below ends at
    // once. If it returns early, the wait gives the timer up to 2 seconds to find the pop-up; with
    // none found the result is false.
    open();
    (void)QTest::qWaitFor([&] { return seen; }, 2000);
    delete poll;
    return seen;
}

// Builds a ribbon of ten categories in a shown main window and steers it through plain containers.
// A test writes `checks` and `disabled`, which the update handler turns into element states, and
// reads `dispatched` and `updates`, which the two handlers fill. A state written there reaches a
// widget only at the next update, such as UpdateVisibleElements or the opening of a drop-down.
class RibbonBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame takes ownership through setMenuWidget, so the bar is never deleted here.
        bar = new RibbonBar;
        frame.setMenuWidget(bar);
        frame.setCentralWidget(new QWidget);
        frame.resize(1400, 400);
        bar->SetDispatchHandler([this](uint32_t id) { dispatched.push_back(id); });
        // An element is given a check state only if its id is in `checks`; others keep what they
        // had. The enabled state is set on each call, so taking an id out of `disabled` enables it
        // again at the next update.
        bar->SetUpdateHandler([this](RibbonElement& e) {
            ++updates[e.GetID()];
            if (auto it = checks.find(e.GetID()); it != checks.end())
                e.SetCheck(it->second);
            e.SetEnabled(!disabled.count(e.GetID()));
        });

        // The last number is the strip of the 32 px images: the favourites check further down
        // compares the icon of 33339 with image 10 of strip 386.
        tree = bar->AddCategory("Tree", 387, 386);
        tree->SetKeys("1");
        RibbonPanel* panel = tree->AddPanel("Tree");
        RibbonElement* newButton = panel->Add(Make(RibbonElementKind::CombinedButton, 32824, "New", 0, 0));
        newButton->AddSubItem(Make(RibbonElementKind::Button, 40001, "SQLite"));
        newButton->AddSubItem(Make(RibbonElementKind::Button, 40002, "Other"));
        // A plain button with a sub-item becomes a split button, with its command on the face and
        // its menu on the arrow; the combined buttons open their menu wherever they are pressed.
        open = panel->Add(Make(RibbonElementKind::Button, 33747, "Open", 1, 1));
        open->AddSubItem(Make(RibbonElementKind::Button, 57616, "First database"));
        panel->Add(Make(RibbonElementKind::Button, 33339, "Expand All", 10, 10));
        // Two levels of sub-items: "Deeper" sits under "More", which therefore has to appear as a
        // sub-menu of the filter's drop-down.
        RibbonElement* filter = panel->Add(Make(RibbonElementKind::Button, 33320, "Filter", 15, 15));
        filter->AddSubItem(Make(RibbonElementKind::CheckBox, 34130, "Keep Original Selection"));
        RibbonElement* more = filter->AddSubItem(Make(RibbonElementKind::Button, 34200, "More"));
        more->AddSubItem(Make(RibbonElementKind::Button, 34201, "Deeper", 26, -1));
        // Four check boxes, one more than a column holds: the first three share a column and "Data
        // List" starts the next.
        panel->Add(Make(RibbonElementKind::CheckBox, 33159, "Preview"));
        panel->Add(Make(RibbonElementKind::CheckBox, 33882, "Summary"));
        panel->Add(Make(RibbonElementKind::CheckBox, 33163, "Notes"));
        panel->Add(Make(RibbonElementKind::CheckBox, 33191, "Data List"));
        RibbonPanel* window = tree->AddPanel("Tree Window");
        // The button and its first sub-item share the id 33834. Widget(33834) still finds the
        // button, because the sub-item is a QAction in the menu and not a widget.
        tile = window->Add(Make(RibbonElementKind::CombinedButton, 33834, "Tile", 19, 19));
        tile->AddSubItem(Make(RibbonElementKind::Button, 33834, "Tile Vertical", 19, -1));
        tile->AddSubItem(Make(RibbonElementKind::Button, 33833, "Tile Horizontal", 18, -1));
        tile->AddSubItem(Make(RibbonElementKind::Button, 33835, "Cascade", 17, -1));

        graph = bar->AddCategory("Graph", 381, 380);
        graph->SetKeys("2");
        RibbonPanel* sound = graph->AddPanel("Sound");
        sound->Add(Make(RibbonElementKind::Button, 34011, "Play", 42, -1));
        RibbonElement* combo = sound->Add(Make(RibbonElementKind::ComboBox, 34150, ""));
        for (const char* text : {"0.5X", "1X", "2X"})
            combo->AddItem(text);
        // Selected before the Graph page has any widgets; the combo box built later has to start
        // at index 1, "1X".
        combo->SelectItem(1);

        // Eight more categories bring the count to ten, so there is a key "10" that begins like
        // the key "1". Their help buttons get the ids 33303 to 33310.
        for (int i = 3; i <= 10; ++i) {
            RibbonCategory* extra = bar->AddCategory(QStringLiteral("Tab %1").arg(i), 473, 472);
            extra->SetKeys(QString::number(i));
            extra->AddPanel("Help")->Add(Make(RibbonElementKind::Button, 33300 + i, "Help", 1, 1));
        }
        // Belongs to the tab row and to no category. The id uint32_t(-1) is 4294967295, and that
        // number is also the object name under which the tests find its widget.
        style = bar->AddToTabs(Make(RibbonElementKind::MenuButton, uint32_t(-1), "Style"));
        style->AddSubItem(Make(RibbonElementKind::Button, 219, "Default"));
        style->AddSubItem(Make(RibbonElementKind::Button, 215, "Blue"));
        style->AddSubItem(Make(RibbonElementKind::Button, 206, "Silver"));
        bar->RecalcLayout();
        frame.show();
        // Pop-ups, clicks and grabbed pixels need a window that is really on screen. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    // Finds the widget by its object name, the command id in decimal. The result is null while the
    // element's page is not built, and also when the widget is not a T.
    template <class T = QWidget> T* Widget(uint32_t id) { return bar->findChild<T*>(QString::number(id)); }
    // Commands are posted, so the event loop has to run before they show up in `dispatched`. More
    // than `count` commands also end the wait; tests that care about an extra one compare the size
    // or the whole list afterwards.
    bool WaitDispatched(size_t count) {
        return QTest::qWaitFor([&] { return dispatched.size() >= count; }, 2000);
    }

    QMainWindow frame;
    RibbonBar* bar = nullptr;
    RibbonCategory* tree = nullptr;
    RibbonCategory* graph = nullptr;
    RibbonElement* open = nullptr;
    RibbonElement* tile = nullptr;
    RibbonElement* style = nullptr;
    // Command ids in the order in which they ran, repeats included.
    std::vector<uint32_t> dispatched;
    // How often the update handler was called for each id.
    std::map<uint32_t, int> updates;
    // Check state by id; an id that is missing here is left alone by the update handler.
    std::map<uint32_t, int> checks;
    std::set<uint32_t> disabled;
};

} // namespace

TEST_F(RibbonBarTest, PagesAreBuiltWhenFirstShownWithTheCommandIdAsObjectName) {
    EXPECT_EQ(bar->GetActiveCategory(), tree);
    EXPECT_EQ(bar->GetTabBar()->count(), 10);
    EXPECT_EQ(bar->GetTabBar()->tabText(1), "Graph");
    ASSERT_NE(Widget<QToolButton>(33339), nullptr);
    EXPECT_EQ(open->GetWidget(), Widget(33747));
    // The Graph page, and with it its images, waits for its tab.
    EXPECT_EQ(bar->GetPageWidget(graph), nullptr);
    // A null result is the proof that the page was not built: its elements exist already, but they
    // have no widgets yet.
    EXPECT_EQ(Widget(34011), nullptr);
    // Changing the tab bar's index is enough to make the bar switch its category and build the
    // page.
    bar->GetTabBar()->setCurrentIndex(1);
    EXPECT_EQ(bar->GetActiveCategory(), graph);
    ASSERT_NE(Widget<QToolButton>(34011), nullptr);

    // Large buttons are 32 px images above their text, as high as the panel; small rows are
    // 16 px images beside it, three to a column.
    auto* expand = bar->findChild<QToolButton*>("33339");
    EXPECT_EQ(expand->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(expand->iconSize(), QSize(32, 32));
    // One large button is as high as the three small rows that would stand in its place.
    EXPECT_EQ(expand->height(), RibbonBar::kSmallRowHeight * 3);
    auto* play = Widget<QToolButton>(34011);
    EXPECT_EQ(play->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(play->iconSize(), QSize(16, 16));
    bar->GetTabBar()->setCurrentIndex(0);
    QWidget* preview = Widget(33159);
    QWidget* summary = Widget(33882);
    QWidget* notes = Widget(33163);
    QWidget* dataList = Widget(33191);
    // Boxes of one column share a parent widget, so their y() values can be compared directly. The
    // fourth box has another parent, which is why the columns themselves are compared by x().
    EXPECT_EQ(preview->parentWidget(), notes->parentWidget());
    EXPECT_LT(preview->y(), summary->y());
    EXPECT_LT(summary->y(), notes->y());
    EXPECT_NE(dataList->parentWidget(), notes->parentWidget());
    EXPECT_GT(dataList->parentWidget()->x(), notes->parentWidget()->x());
    // The caption sits centred below the panel's elements.
    auto* caption = bar->GetPageWidget(tree)->findChildren<QLabel*>("panelCaption").value(0);
    // value(0) gives null for an empty list, so a missing caption fails here and is not read.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Tree");
    EXPECT_TRUE(caption->alignment() & Qt::AlignHCenter);
    // The caption and the button have different parents, so both points are first mapped to the
    // bar's coordinates.
    EXPECT_GE(caption->mapTo(bar, QPoint(0, 0)).y(), expand->mapTo(bar, QPoint(0, expand->height())).y());
}

TEST_F(RibbonBarTest, LargeButtonAndCheckBoxDispatchOnceAndShowOnlyWhatUpdatesSet) {
    QTest::mouseClick(Widget(33339), Qt::LeftButton);
    EXPECT_TRUE(dispatched.empty()); // posted, not run inside the click
    ASSERT_TRUE(WaitDispatched(1));
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{33339}));

    auto* preview = Widget<QCheckBox>(33159);
    QTest::mouseClick(preview, Qt::LeftButton);
    ASSERT_TRUE(WaitDispatched(2));
    // The wait above ends with the second command; these 20 ms give a doubled one time to arrive
    // before the size is compared.
    QTest::qWait(20);
    EXPECT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(dispatched.back(), 33159u);
    EXPECT_FALSE(preview->isChecked()); // the click does not check it
    // The check state flows one way: the click only sends the command, and the box shows a check
    // after the update handler has set it on the element.
    checks[33159] = 1;
    bar->UpdateVisibleElements();
    EXPECT_TRUE(preview->isChecked());
    EXPECT_TRUE(bar->FindByID(33159)->IsChecked());

    // A disabled element takes no click.
    disabled.insert(33339);
    bar->UpdateVisibleElements();
    QTest::mouseClick(Widget(33339), Qt::LeftButton);
    // Nothing can signal that a command was not sent, so the loop runs for a moment and the count
    // must still be 2.
    QTest::qWait(30);
    EXPECT_EQ(dispatched.size(), 2u);

    // The combo box: a choice selects the item and dispatches its command.
    bar->GetTabBar()->setCurrentIndex(1);
    auto* combo = Widget<QComboBox>(34150);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->count(), 3);
    // setCurrentIndex does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is raised by hand. Index 2 is "2X".
    combo->activated(2);
    ASSERT_TRUE(WaitDispatched(3));
    EXPECT_EQ(dispatched.back(), 34150u);
    EXPECT_EQ(bar->FindByID(34150)->GetCurSel(), 2);
}

TEST_F(RibbonBarTest, SplitButtonRunsItsCommandAboveAndOpensItsMenuOnTheArrow) {
    auto* button = Widget<QToolButton>(33747);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    // The middle of the button, 10 px from its top, lies on the face and runs the command; the
    // point 3 px from the right edge used below lies on the arrow.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, 10));
    ASSERT_TRUE(WaitDispatched(1));
    EXPECT_EQ(dispatched.back(), 33747u);

    QStringList items;
    const QPoint arrow(button->width() - 3, button->height() / 2);
    // The menu opens on the press and may block inside it, so the press is sent alone and the
    // release follows once the menu has closed.
    ASSERT_TRUE(WithPopup([&] { QTest::mousePress(button, Qt::LeftButton, {}, arrow); },
                          [&](QWidget* popup) {
                              for (QAction* a : static_cast<QMenu*>(popup)->actions())
                                  items << a->objectName() + "=" + a->text();
                          }));
    QTest::mouseRelease(button, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(items, QStringList{"57616=First database"});
    // The count stays at the one command of the first click: opening and closing the menu must
    // send none.
    QTest::qWait(20);
    EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(RibbonBarTest, CombinedButtonOpensItsMenuWhereverPressedAndItemsDispatchAfterItCloses) {
    auto* button = Widget<QToolButton>(33834);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    const int updatesBefore = updates[33835];
    // One spot near the top left corner and one near the bottom right, to show that no part of the
    // button runs the command directly. The two openings account for the two further updates
    // expected below.
    for (QPoint at : {QPoint(4, 8), QPoint(button->width() - 4, button->height() - 4)}) {
        bool open = false;
        ASSERT_TRUE(WithPopup([&] { QTest::mouseClick(button, Qt::LeftButton, {}, at); },
                              [&](QWidget* popup) { open = qobject_cast<QMenu*>(popup) != nullptr; }));
        EXPECT_TRUE(open);
    }
    EXPECT_TRUE(dispatched.empty());
    // The menu asks for its items' states before it shows.
    EXPECT_GE(updates[33835], updatesBefore + 2);

    // A chosen item runs once the menu has closed.
    bool closedWhenRun = false;
    // Takes the place of the fixture's handler, so it has to record the id itself or
    // WaitDispatched would time out. An active pop-up at this moment would mean that the command
    // ran while the menu was still open.
    bar->SetDispatchHandler([&](uint32_t id) {
        dispatched.push_back(id);
        closedWhenRun = QApplication::activePopupWidget() == nullptr;
    });
    ASSERT_TRUE(WithPopup([&] { QTest::mouseClick(button, Qt::LeftButton); },
                          [&](QWidget* popup) {
                              auto* menu = static_cast<QMenu*>(popup);
                              QAction* cascade = menu->findChild<QAction*>("33835");
                              // A failed ASSERT leaves only this lambda. WithPopup then closes the
                              // menu, and the test stops at the wait for the command.
                              ASSERT_NE(cascade, nullptr);
                              QTest::mouseClick(menu, Qt::LeftButton, {},
                                                menu->actionGeometry(cascade).center());
                          }));
    ASSERT_TRUE(WaitDispatched(1));
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{33835}));
    EXPECT_TRUE(closedWhenRun);
}

TEST_F(RibbonBarTest, SubItemsAreCheckableActionsAndSubMenus) {
    auto* filter = Widget<QToolButton>(33320);
    // Set before the menu opens, because the items' states are asked for at that moment.
    checks[34130] = 1;
    QStringList seen;
    const QPoint arrow(filter->width() - 3, filter->height() / 2);
    ASSERT_TRUE(WithPopup([&] { QTest::mousePress(filter, Qt::LeftButton, {}, arrow); },
                          [&](QWidget* popup) {
                              auto* menu = static_cast<QMenu*>(popup);
                              const QList<QAction*> actions = menu->actions();
                              // If this fails, the lambda ends with `seen` still empty, and the
                              // comparison after the pop-up fails as well.
                              ASSERT_EQ(actions.size(), 2);
                              EXPECT_TRUE(actions[0]->isCheckable());
                              EXPECT_TRUE(actions[0]->isChecked());
                              ASSERT_NE(actions[1]->menu(), nullptr);
                              EXPECT_EQ(actions[1]->objectName(), "34200");
                              // The sub-menu fills when it opens, with its small image.
                              emit actions[1]->menu()->aboutToShow();
                              // The signal sent above fills the sub-menu without hovering over its
                              // entry. An unfilled one gives null here.
                              QAction* deeper = actions[1]->menu()->actions().value(0);
                              ASSERT_NE(deeper, nullptr);
                              EXPECT_EQ(deeper->objectName(), "34201");
                              EXPECT_FALSE(deeper->icon().isNull());
                              seen << deeper->text();
                          }));
    QTest::mouseRelease(filter, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(seen, QStringList{"Deeper"});

    // Radio marks from the update: the style menu shows one on 215.
    bar->SetUpdateHandler([](RibbonElement& e) {
        // The range takes in the three style ids 206, 215 and 219, so exactly "Blue" gets the
        // mark. This handler replaces the fixture's, and `checks` and `disabled` have no effect
        // from here on.
        if (e.GetID() >= 206 && e.GetID() <= 219)
            e.SetRadio(e.GetID() == 215);
    });
    auto* styleButton = Widget<QToolButton>(uint32_t(-1));
    ASSERT_NE(styleButton, nullptr);
    EXPECT_EQ(styleButton->popupMode(), QToolButton::InstantPopup);
    QStringList marked;
    ASSERT_TRUE(WithPopup([&] { QTest::mouseClick(styleButton, Qt::LeftButton); },
                          [&](QWidget* popup) {
                              for (QAction* a : static_cast<QMenu*>(popup)->actions())
                                  if (a->isChecked())
                                      marked << a->text();
                              // Entry 1 is "Blue". Its action group is what sets a radio mark
                              // apart from a plain check mark.
                              EXPECT_NE(static_cast<QMenu*>(popup)->actions()[1]->actionGroup(), nullptr);
                          }));
    EXPECT_EQ(marked, QStringList{"Blue"});
}

TEST_F(RibbonBarTest, RightClickCallsTheHookOnTheElementAndOnDropDownItems) {
    struct Call {
        QWidget* window;
        RibbonElement* hit;
    };
    std::vector<Call> calls;
    bool dropDownOpenDuringHook = false;
    bar->SetContextMenuHook([&](QWidget* window, QPoint, RibbonElement* hit) {
        calls.push_back({window, hit});
        // Overwritten by each call: false for the button, since that is no QMenu, then true for
        // the drop-down. The value tested at the end is that of the last call.
        dropDownOpenDuringHook = qobject_cast<QMenu*>(window) && window->isVisible();
        return true;
    });
    QWidget* expand = Widget(33339);
    // The event is made by hand with matching local and global positions. sendEvent delivers it
    // before returning, so `calls` can be read right after it.
    QContextMenuEvent onButton(QContextMenuEvent::Mouse, QPoint(5, 5), expand->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(expand, &onButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, expand);
    EXPECT_EQ(calls[0].hit, bar->FindByID(33339));
    EXPECT_TRUE(onButton.isAccepted());

    // In the drop-down of 33834, on the action under the mouse; the drop-down stays open
    // while the hook runs, nothing is dispatched, and it closes when the hook asks.
    auto* tileButton = Widget<QToolButton>(33834);
    bool closed = false;
    ASSERT_TRUE(WithPopup([&] { QTest::mouseClick(tileButton, Qt::LeftButton); },
                          [&](QWidget* popup) {
                              auto* menu = static_cast<QMenu*>(popup);
                              QAction* horizontal = menu->findChild<QAction*>("33833");
                              const QPoint at = menu->actionGeometry(horizontal).center();
                              // QTest sends only the mouse events of a right click, so the context
                              // menu event is added after them. The right click itself must
                              // neither choose the item nor close the menu.
                              QTest::mouseClick(menu, Qt::RightButton, {}, at);
                              QContextMenuEvent onItem(QContextMenuEvent::Mouse, at, menu->mapToGlobal(at));
                              QApplication::sendEvent(menu, &onItem);
                              EXPECT_TRUE(menu->isVisible());
                              RibbonBar::CloseDropDown(menu);
                              closed = !menu->isVisible();
                          }));
    // Only the last call is examined, so a hook call made for the right click itself would do no
    // harm.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_TRUE(qobject_cast<QMenu*>(calls.back().window));
    EXPECT_EQ(calls.back().hit->GetID(), 33833u);
    EXPECT_EQ(calls.back().hit->GetParentElement(), tile);
    EXPECT_TRUE(dropDownOpenDuringHook);
    EXPECT_TRUE(closed);
    QTest::qWait(30);
    EXPECT_TRUE(dispatched.empty());

    // The tab row has no stock menu.
    const size_t before = calls.size();
    QContextMenuEvent onTabs(QContextMenuEvent::Mouse, QPoint(5, 5),
                             bar->GetTabBar()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar->GetTabBar(), &onTabs);
    EXPECT_EQ(calls.size(), before);
}

TEST_F(RibbonBarTest, KeyTipsShowOnAltAndTheTypedNumberActivatesItsTab) {
    QTest::keyClick(&frame, Qt::Key_Alt);
    ASSERT_TRUE(bar->IsKeyTipMode());
    QStringList tips;
    // Only visible labels count: one for each of the ten tabs.
    for (QLabel* label : bar->findChildren<QLabel*>("keyTip"))
        if (label->isVisible())
            tips << label->text();
    EXPECT_EQ(tips.size(), 10);
    EXPECT_TRUE(tips.contains("2") && tips.contains("10"));
    // No other key begins with "2", so the switch happens at once and ends the mode, which also
    // removes the labels.
    QTest::keyClick(&frame, Qt::Key_2);
    EXPECT_EQ(bar->GetActiveCategory(), graph);
    EXPECT_FALSE(bar->IsKeyTipMode());
    EXPECT_TRUE(bar->findChildren<QLabel*>("keyTip").isEmpty());

    // "1" waits for "10"; then "0" picks tab 10 at once.
    QTest::keyClick(&frame, Qt::Key_Alt);
    QTest::keyClick(&frame, Qt::Key_1);
    // Still the tab chosen before: "1" alone is ambiguous while "10" exists.
    EXPECT_EQ(bar->GetActiveCategory(), graph);
    QTest::keyClick(&frame, Qt::Key_0);
    // Category indexes start at 0, so index 9 is "Tab 10" with the key "10".
    EXPECT_EQ(bar->GetActiveCategory(), bar->GetCategory(9));
    // "1" alone activates tab 1 once the wait is over.
    QTest::keyClick(&frame, Qt::Key_Alt);
    QTest::keyClick(&frame, Qt::Key_1);
    // The 3 seconds are an upper limit and must stay longer than the time the bar waits for a
    // second digit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->GetActiveCategory() == tree; }, 3000));

    // Esc and a click end the mode without switching.
    QTest::keyClick(&frame, Qt::Key_Alt);
    ASSERT_TRUE(bar->IsKeyTipMode());
    QTest::keyClick(&frame, Qt::Key_Escape);
    EXPECT_FALSE(bar->IsKeyTipMode());
    QTest::keyClick(&frame, Qt::Key_Alt);
    ASSERT_TRUE(bar->IsKeyTipMode());
    QTest::mouseClick(frame.centralWidget(), Qt::LeftButton);
    EXPECT_FALSE(bar->IsKeyTipMode());
    // With the mode over, a digit is an ordinary key, and the tab reached by the "1" above stays
    // active.
    QTest::keyClick(&frame, Qt::Key_3);
    EXPECT_EQ(bar->GetActiveCategory(), tree);
    // Alt with another key is a shortcut, not key tips.
    QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(bar->IsKeyTipMode());
}

TEST_F(RibbonBarTest, TooltipsShowTheElementTextOnlyWhileEnabled) {
    QWidget* expand = Widget(33339);
    bar->FindByID(33339)->SetToolTip("Expand All");
    // Clears the previous tip and then sends the help event directly, which spares the hover
    // delay. It is used once with tooltips off and once with them on.
    auto help = [&] {
        QToolTip::hideText();
        QTest::qWait(10);
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), expand->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(expand, &event);
    };
    bar->EnableToolTips(false);
    help();
    EXPECT_FALSE(QToolTip::isVisible());
    bar->EnableToolTips(true);
    help();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Expand All");
    QToolTip::hideText();
}

TEST_F(RibbonBarTest, TheLookPaletteColoursTabRowPageAndCaptions) {
    QPalette blue;
    blue.setColor(QPalette::Window, QColor(0xbf, 0xdb, 0xff));
    blue.setColor(QPalette::Button, QColor(0xdb, 0xe8, 0xf8));
    blue.setColor(QPalette::Mid, QColor(0xc2, 0xd8, 0xf1));
    bar->SetLookPalette(blue);
    QTest::qWait(10);
    const QImage image = bar->grab().toImage();
    QWidget* row = bar->findChild<QWidget*>("ribbonTabRow");
    // The sample points have to hit bare background. The row is read 200 px before its right end,
    // the page 10 px before its right edge, and the caption 1 px from its left edge, clear of the
    // centred text.
    const QPoint rowPoint = row->mapTo(bar, QPoint(row->width() - 200, row->height() / 2));
    EXPECT_EQ(QColor(image.pixel(rowPoint)), blue.color(QPalette::Window));
    QWidget* page = bar->findChild<QWidget*>("ribbonPage");
    const QPoint pagePoint = page->mapTo(bar, QPoint(page->width() - 10, page->height() / 2));
    EXPECT_EQ(QColor(image.pixel(pagePoint)), blue.color(QPalette::Button));
    auto* caption = bar->GetPageWidget(tree)->findChildren<QLabel*>("panelCaption").value(0);
    const QPoint captionPoint = caption->mapTo(bar, QPoint(1, caption->height() / 2));
    EXPECT_EQ(QColor(image.pixel(captionPoint)), blue.color(QPalette::Mid));

    // A highlighted element (its context menu open) shows the hover colour, a checked one the
    // pressed colour; both come from the palette.
    blue.setColor(QPalette::Highlight, QColor(0xff, 0xe0, 0x8f));
    blue.setColor(QPalette::Dark, QColor(0xf0, 0xa0, 0x40));
    bar->SetLookPalette(blue);
    bar->FindByID(33339)->SetHighlighted(true);
    QWidget* expand = Widget(33339);
    // One pixel inside the corner, where neither the icon nor the text covers the button's own
    // colour.
    const QPoint corner = expand->mapTo(bar, QPoint(1, 1));
    EXPECT_EQ(QColor(bar->grab().toImage().pixel(corner)), blue.color(QPalette::Highlight));
    // The highlight is taken off before the check is set, so each grab shows the colour of one
    // state. With both off, the button has the colour of the page again.
    bar->FindByID(33339)->SetHighlighted(false);
    bar->FindByID(33339)->SetCheck(1);
    EXPECT_EQ(QColor(bar->grab().toImage().pixel(corner)), blue.color(QPalette::Dark));
    bar->FindByID(33339)->SetCheck(0);
    EXPECT_EQ(QColor(bar->grab().toImage().pixel(corner)), blue.color(QPalette::Button));
}

TEST_F(RibbonBarTest, HiddenCategoriesLeaveTheTabRowAndARefusedSwitchKeepsTheTab) {
    // ShowCategory counts all categories, the tab bar only the shown ones. With category 1
    // ("Graph") hidden, tab 1 is category 2, "Tab 3".
    ASSERT_TRUE(bar->ShowCategory(1, false));
    EXPECT_EQ(bar->GetTabBar()->count(), 9);
    EXPECT_EQ(bar->GetTabBar()->tabText(1), "Tab 3");
    EXPECT_FALSE(bar->SetActiveCategory(graph));
    // Hiding removes only the tab; the category's elements can still be found by id.
    EXPECT_NE(bar->FindByID(34011), nullptr);
    // Tab 1 is now category 2, which makes it the active category that the next call hides.
    bar->GetTabBar()->setCurrentIndex(1);
    ASSERT_TRUE(bar->ShowCategory(2, false)); // the active one: the first shown tab follows
    EXPECT_EQ(bar->GetActiveCategory(), tree);
    ASSERT_TRUE(bar->ShowCategory(1, true));
    EXPECT_EQ(bar->GetTabBar()->tabText(1), "Graph");
    // A new name reaches the tab without a call to RecalcLayout.
    bar->GetCategory(0)->SetName("Baum");
    EXPECT_EQ(bar->GetTabBar()->tabText(0), "Baum");
    ASSERT_TRUE(bar->MoveCategory(0, bar->GetCategoryCount() - 1));
    EXPECT_EQ(bar->GetTabBar()->tabText(bar->GetTabBar()->count() - 1), "Baum");
    // The active category is kept by identity and not by position: "Baum" is still `tree`, now at
    // the end.
    EXPECT_EQ(bar->GetActiveCategory(), tree);
}

namespace {

// A bar whose frame refuses switching to one category, as a frame's category hook may.
class RefusingBar : public RibbonBar {
public:
    // While this is null, no real category is refused. The test sets it only after "Two" has been
    // added.
    RibbonCategory* refused = nullptr;
    // The refusal comes before the base class is reached, so nothing has changed when false is
    // returned, and `force` does not get round it.
    bool SetActiveCategory(RibbonCategory* category, bool force = false) override {
        if (category == refused)
            return false;
        return RibbonBar::SetActiveCategory(category, force);
    }
};

} // namespace

TEST(RibbonBarOverrideTest, TabClickGoesThroughSetActiveCategory) {
    RefusingBar bar;
    RibbonCategory* first = bar.AddCategory("One", -1, -1);
    bar.refused = bar.AddCategory("Two", -1, -1);
    bar.AddCategory("Three", -1, -1);
    bar.resize(600, 120);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.GetTabBar(), Qt::LeftButton, {}, bar.GetTabBar()->tabRect(1).center());
    EXPECT_EQ(bar.GetActiveCategory(), first);
    // QTabBar moves its own index on a click, so after a refusal the bar has to set it back to the
    // tab of the category that is still active.
    EXPECT_EQ(bar.GetTabBar()->currentIndex(), 0);
    // The third tab is not refused; this shows that the first click failed because of the override
    // and not because clicks go nowhere.
    QTest::mouseClick(bar.GetTabBar(), Qt::LeftButton, {}, bar.GetTabBar()->tabRect(2).center());
    EXPECT_EQ(bar.GetActiveCategory(), bar.GetCategory(2));
}

TEST_F(RibbonBarTest, PanelsCollapseFromTheRightIntoButtonsThatOpenThePanel) {
    // A right panel wider than its collapsed button.
    RibbonPanel* window = tree->GetPanel(1);
    for (uint32_t id : {33391u, 34461u, 34524u})
        window->Add(Make(RibbonElementKind::Button, id, "Debug", 6, 6));
    bar->RecalcLayout();
    // Two levels up from the button: its parent is the column and the parent of that is the panel,
    // whose width sets the frame size below.
    QWidget* treePanel = Widget(33339)->parentWidget()->parentWidget();
    // Collapsed buttons that exist but are hidden are left out, so the count equals the number of
    // panels collapsed at the moment.
    auto collapsedButtons = [&] {
        QList<QToolButton*> shown;
        for (QToolButton* b : bar->findChildren<QToolButton*>("collapsedPanel"))
            if (b->isVisible())
                shown << b;
        return shown;
    };
    EXPECT_TRUE(collapsedButtons().isEmpty());
    // Narrower than both panels but wider than the first: the right one collapses.
    frame.resize(treePanel->width() + 120, 400);
    (void)QTest::qWaitFor([&] { return collapsedButtons().size() == 1; }, 2000);
    ASSERT_EQ(collapsedButtons().size(), 1);
    QToolButton* collapsed = collapsedButtons()[0];
    EXPECT_EQ(collapsed->text(), "Tree Window");
    // A collapsed panel hides its elements' widgets in the page, while the panel to its left stays
    // as it was.
    EXPECT_FALSE(Widget(33834)->isVisible());
    EXPECT_TRUE(Widget(33339)->isVisible());

    // Its button opens the panel as a pop-up with the elements' widgets.
    QWidget* popup = nullptr;
    ASSERT_TRUE(WithPopup([&] { QTest::mouseClick(collapsed, Qt::LeftButton); },
                          [&](QWidget* p) {
                              popup = p;
                              EXPECT_NE(p->findChild<QToolButton*>("33834"), nullptr);
                          }));
    // By now the pop-up has been closed, so the pointer is only compared with null and not
    // followed.
    EXPECT_NE(popup, nullptr);

    // Too narrow for either panel, so both collapse; the wide frame below brings both back.
    frame.resize(200, 400);
    (void)QTest::qWaitFor([&] { return collapsedButtons().size() == 2; }, 2000);
    EXPECT_EQ(collapsedButtons().size(), 2);
    frame.resize(1400, 400);
    (void)QTest::qWaitFor([&] { return collapsedButtons().isEmpty(); }, 2000);
    EXPECT_TRUE(collapsedButtons().isEmpty());
}

TEST_F(RibbonBarTest, ChangesAfterTheBuildReachTheWidgets) {
    // Without a change the layout keeps the page's widgets (and any open drop-down).
    QWidget* before = Widget(33339);
    bar->RecalcLayout();
    // The same pointer shows that the widget was kept and not rebuilt with equal contents.
    EXPECT_EQ(Widget(33339), before);
    // New sub-items make a plain button a split button; removing them makes it plain again.
    RibbonElement* expandAll = bar->FindByID(33339);
    expandAll->AddSubItem(Make(RibbonElementKind::Button, 50000, "One"));
    // Changes to sub-items and text reach an existing widget at once; only a new panel needs
    // RecalcLayout.
    EXPECT_EQ(Widget<QToolButton>(33339)->popupMode(), QToolButton::MenuButtonPopup);
    expandAll->RemoveAllSubItems();
    EXPECT_EQ(Widget<QToolButton>(33339)->menu(), nullptr);
    expandAll->SetText("Open Everything");
    EXPECT_EQ(Widget<QToolButton>(33339)->text(), "Open Everything");

    // A panel added later shows after the layout is recalculated; its widgets are new.
    tree->AddPanel("Edit")->Add(Make(RibbonElementKind::Button, 57634, "Copy", 7, 7));
    bar->RecalcLayout();
    ASSERT_NE(Widget(57634), nullptr);
    EXPECT_EQ(bar->FindByID(57634)->GetWidget(), Widget(57634));
    // Removing a panel while one of its widgets is in an event is safe (deleted later).
    bar->SetContextMenuHook([&](QWidget*, QPoint, RibbonElement*) {
        tree->RemovePanel(tree->GetPanelCount() - 1);
        bar->RecalcLayout();
        return true;
    });
    // This pointer may be used up to the sendEvent below and no further, since the hook removes
    // the panel that the widget belongs to.
    QWidget* copy = Widget(57634);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), copy->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(copy, &event);
    // Lets the event loop carry out the postponed deletion, after which neither the widget nor the
    // element may be found.
    QTest::qWait(20);
    EXPECT_EQ(Widget(57634), nullptr);
    EXPECT_EQ(bar->FindByID(57634), nullptr);

    // A copy in a tab without strips (the favourites) draws its source's image.
    RibbonCategory* fav = bar->AddCategory("Favourites", -1, -1, 0);
    RibbonElement* source = bar->FindByID(33339);
    // The clone keeps the id 33339, so two buttons can bear that object name. The search below is
    // therefore limited to the favourites page and does not use Widget().
    RibbonElement* favCopy = fav->AddPanel("Edit")->Add(source->Clone());
    favCopy->SetOriginal(source);
    ASSERT_TRUE(bar->SetActiveCategory(fav));
    auto* favButton = bar->GetPageWidget(fav)->findChild<QToolButton*>("33339");
    ASSERT_NE(favButton, nullptr);
    // Strip 386 and index 10 are those of the source in the Tree category, and the text is the one
    // given to it earlier in this test.
    EXPECT_EQ(favButton->icon().pixmap(32).toImage(), StripPixmap(386, 10, 32, "Open Everything").toImage());
    ASSERT_TRUE(bar->SetActiveCategory(tree));
}

// A button whose drop-down items were all removed looks as its twin that never had any: no
// arrow left beside it, no room kept for one (the tree filter's button after the filter is off).
TEST_F(RibbonBarTest, AButtonThatLostItsItemsDrawsNoArrow) {
    // Both buttons have the same text and image, so a difference in width or pixels can come only
    // from the drop-down items.
    RibbonPanel* twins = tree->AddPanel("Twins");
    twins->Add(Make(RibbonElementKind::Button, 35001, "Filter", 15, 15));
    RibbonElement* emptied = twins->Add(Make(RibbonElementKind::Button, 35002, "Filter", 15, 15));
    bar->RecalcLayout();
    auto* plain = Widget<QToolButton>(35001);
    auto* button = Widget<QToolButton>(35002);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(button, nullptr);
    // Waits until the two widths differ if an arrow is expected, or are equal if not. With a twin
    // of 40 px, a button of 52 px meets settled(true) and one of 40 px meets settled(false).
    const auto settled = [&](bool arrow) {
        bar->RecalcLayout();
        return QTest::qWaitFor([&] { return (button->width() != plain->width()) == arrow; }, 5000);
    };
    emptied->AddSubItem(Make(RibbonElementKind::Button, 35003, "Turn Off Filter"));
    ASSERT_TRUE(settled(true)) << "the arrow takes no room";
    const QImage withItems = button->grab().toImage();
    emptied->RemoveAllSubItems();
    EXPECT_TRUE(settled(false)) << button->width() << " px beside " << plain->width() << " px";
    const QImage twin = plain->grab().toImage();
    const QImage picture = button->grab().toImage();
    // The pictures are written before they are compared, so they are there to look at when a
    // comparison fails.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    withItems.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/ribbon_button_with_items.png"));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/ribbon_button_items_removed.png"));
    twin.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/ribbon_button_never_had_items.png"));
    // Guards the next check: if the arrow did not show in the picture at all, equal images would
    // prove nothing about its removal.
    EXPECT_FALSE(withItems == twin);
    EXPECT_TRUE(picture == twin) << "the emptied button is drawn otherwise than its twin";
    EXPECT_NE(button->popupMode(), QToolButton::MenuButtonPopup);
}

// A panel's name is shown as it is spelt: the "&" of "Measure&Save" on its collapsed button is
// drawn, not taken as a mnemonic's mark.
TEST(RibbonBarCollapsedTest, TheCollapsedPanelShowsTheAmpersandOfItsName) {
    QMainWindow frame;
    auto* bar = new RibbonBar;
    frame.setMenuWidget(bar);
    frame.setCentralWidget(new QWidget);
    RibbonCategory* online = bar->AddCategory("Online", -1, -1);
    RibbonPanel* manual = online->AddPanel("Manual Cell");
    for (uint32_t id : {34508u, 34505u, 34506u})
        manual->Add(Make(RibbonElementKind::Button, id, "One Reading", 8, 8));
    RibbonPanel* save = online->AddPanel("Measure&Save");
    // Five buttons make this panel far wider than its collapsed button, so it has to collapse in
    // the 200 px frame.
    for (uint32_t id : {34504u, 34507u, 34301u, 34302u, 34303u})
        save->Add(Make(RibbonElementKind::Button, id, "Interval", 14, 14));
    bar->RecalcLayout();
    frame.resize(1400, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QToolButton* collapsed = nullptr;
    const auto shown = [&] {
        // Reset on each call, so that a button found earlier is not kept after it has been hidden
        // or replaced. Searching for "Save" matches however the "&" is written in the button's
        // text.
        collapsed = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>("collapsedPanel"))
            if (b->isVisible() && b->text().contains(QStringLiteral("Save")))
                collapsed = b;
        return collapsed != nullptr;
    };
    const QWidget* first = bar->findChild<QToolButton*>("34508");
    ASSERT_NE(first, nullptr);
    frame.resize(200, 400);
    (void)QTest::qWaitFor(shown, 2000);
    // Called once more after the wait, which both checks the result and leaves `collapsed`
    // pointing to the button visible now.
    ASSERT_TRUE(shown());
    const QImage picture = collapsed->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/ribbon_collapsed_measure_save.png"));
    // The text's ink from its first column to its last: as wide as the name with its "&".
    const QColor text = collapsed->palette().color(QPalette::ButtonText);
    const QColor background = picture.pixelColor(1, picture.height() / 2);
    // Start values for an empty span: if no pixel counts as ink, `right` stays below `left` and
    // the ASSERT_GT below fails.
    int left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A pixel is ink if its lightness is more than 60 from the background's and less than
            // 60 from the text's. With text at 0 on a background of 240, a pixel of 50 counts,
            // while 100 and 200, the blurred edges, do not.
            if (std::abs(c.lightness() - background.lightness()) > 60 &&
                std::abs(c.lightness() - text.lightness()) < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    const QFontMetrics metrics(collapsed->font());
    const int withAmpersand = metrics.horizontalAdvance(QStringLiteral("Measure&Save"));
    const int without = metrics.horizontalAdvance(QStringLiteral("MeasureSave"));
    ASSERT_GT(right, left);
    // The limit lies halfway between the two widths, which leaves room for side bearings and
    // smoothed edges. If the name takes 90 px with the "&" and 80 px without, the limit is 85: ink
    // of 88 px passes and ink of 79 px fails.
    EXPECT_GT(right - left + 1, (withAmpersand + without) / 2)
        << "the ink spans " << right - left + 1 << " px, the name " << withAmpersand << " px";
}
