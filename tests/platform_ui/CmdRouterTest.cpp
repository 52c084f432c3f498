// The command router: tables with ranges and repeated ids, the dispatch route through the
// frame's hook, the active child and the application, the disabled test, the enablement
// rules of an update, when updates run, and widgets that take their check only from a rule.
#include "platform/ui/CmdRouter.h"
#include "platform/ui/Mdi.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>

using namespace platform::ui;

namespace {

// Checks how a command id finds its handler, when a command is refused and when the user interface
// is brought up to date. Targets with deliberately overlapping tables write a word to the shared
// g_log when they run, so a test reads off who won and that nobody else ran. Rules read globals
// such as g_flag, which lets a test change the answer without telling the router. The fixture
// clears the log and the flag state before each test, while the check box globals are reset by the
// tests that use them.
std::vector<std::string> g_log;

class BaseTarget : public CmdTarget {
    DECLARE_CMD_MAP()
public:
    void OnBase() { g_log.push_back("base"); }
    void OnBaseRange(uint32_t id) { g_log.push_back("baseRange " + std::to_string(id)); }
};

BEGIN_CMD_MAP(BaseTarget, CmdTarget)
ON_CMD(10, OnBase)
ON_CMD(11, OnBase)
ON_CMD_RANGE(100, 199, OnBaseRange)
END_CMD_MAP()

class DerivedTarget : public BaseTarget {
    DECLARE_CMD_MAP()
public:
    void OnFirst(uint32_t id, intptr_t lParam) {
        g_log.push_back("first " + std::to_string(id) + " " + std::to_string(lParam));
    }
    void OnSecond() { g_log.push_back("second"); }
    void OnRange(uint32_t id) { g_log.push_back("range " + std::to_string(id)); }
};

// The order of the entries is part of the test: 20 appears twice, and 155 lies inside the range
// before its own single entry. In both cases the earlier entry has to win.
BEGIN_CMD_MAP(DerivedTarget, BaseTarget)
ON_CMD(20, OnFirst)
ON_CMD(20, OnSecond)
ON_CMD_RANGE(150, 160, OnRange)
ON_CMD(155, OnSecond)
ON_CMD(11, OnSecond)
END_CMD_MAP()

// Targets whose tables overlap on purpose: every one handles 1 to 6 where it may, and logs
// who ran.
enum : uint32_t {
    // The name of an id tells who should get it while a child is active. The frame's table covers
    // 1 to 5, the child's 1 to 3 and 8, the application's 1 to 4 and 6, so for an id such as 3
    // only the order of the route decides.
    kFrameHookId = 1,
    kChildHookId = 2,
    kChildId = 3,
    kAppOrFrameId = 4,
    kFrameId = 5,
    kAppId = 6,
    kRuleOnlyId = 7,
    kChildOnlyId = 8,
    kFlagId = 9,
    kHookOnlyId = 11,
    kHelpId = ID_HELP_COMMAND,
    kRadioFirst = 206,
};

// Read by the rule for kFlagId each time it runs; changing it does not by itself trigger an
// update.
bool g_flag = false;
int g_flagRuns = 0;

class TestApp : public CmdTarget {
    DECLARE_CMD_MAP()
public:
    void On(uint32_t) { g_log.push_back("app"); }
};

BEGIN_CMD_MAP(TestApp, CmdTarget)
ON_CMD_RANGE(1, 4, On)
ON_CMD(kAppId, On)
END_CMD_MAP()

class TestChild : public MdiChild, public CmdTarget {
    DECLARE_CMD_MAP()
public:
    // Claims 2, which the tables also handle, to show that the hook comes before them, and 11,
    // which no table has, to show that a hook can be the only taker.
    bool OnCommandHook(uint32_t id, intptr_t) override {
        if (id != kChildHookId && id != kHookOnlyId)
            return false;
        g_log.push_back("childHook");
        return true;
    }
    void On(uint32_t) { g_log.push_back("child"); }
};

BEGIN_CMD_MAP(TestChild, CmdTarget)
ON_CMD_RANGE(1, 3, On)
ON_CMD(kChildOnlyId, On)
END_CMD_MAP()

class TestFrame : public MdiFrame, public CmdTarget {
    DECLARE_CMD_MAP()
public:
    TestFrame() : router(new CmdRouter(*this)) {
        router->SetApplicationTarget(&app);
        resize(640, 480);
    }

    bool OnCommandHook(uint32_t id, intptr_t lParam) override {
        // Recorded before the id is looked at, so the parameter is seen also for commands the hook
        // declines.
        hookParams.push_back(lParam);
        if (id != kFrameHookId)
            return false;
        g_log.push_back("frameHook");
        return true;
    }
    void On(uint32_t) { g_log.push_back("frame"); }
    void OnFlag() { ++g_flagRuns; }
    void OnHelp() { g_log.push_back("help"); }
    void OnUpdateFlag(CmdUI& ui) { ui.Enable(g_flag); }
    // Sets a check and deliberately leaves Enable alone, which is the case the enablement test
    // needs.
    void OnUpdateRuleOnly(CmdUI& ui) { ui.SetCheck(1); }
    // Runs once for each id of the range. With radioOn at 0 no id matches and no item is marked.
    void OnUpdateRadio(CmdUI& ui) { ui.SetRadio(ui.GetID() == radioOn); }
    // Does nothing, but gives the radio ids a handler.
    void OnRadio() {}

    // Builds a child with an empty widget, adds it to the frame and shows it. The caller activates
    // it with MDIActivate where the test depends on which child is active.
    TestChild* AddTestChild(const QString& title) {
        auto* child = new TestChild;
        child->setWidget(new QWidget);
        child->setWindowTitle(title);
        AddChild(child);
        child->show();
        return child;
    }

    TestApp app;
    CmdRouter* router;
    std::vector<intptr_t> hookParams;
    uint32_t radioOn = 0;
};

BEGIN_CMD_MAP(TestFrame, CmdTarget)
ON_CMD_RANGE(1, 5, On)
ON_CMD(kFlagId, OnFlag)
ON_CMD(kHelpId, OnHelp)
ON_UPDATE_CMD_UI(kFlagId, OnUpdateFlag)
ON_UPDATE_CMD_UI(kRuleOnlyId, OnUpdateRuleOnly)
ON_CMD_RANGE(kRadioFirst, kRadioFirst + 2, OnRadio)
ON_UPDATE_CMD_UI_RANGE(kRadioFirst, kRadioFirst + 2, OnUpdateRadio)
END_CMD_MAP()

struct CmdRouterTest : ::testing::Test {
    // The log and flags are globals and would otherwise carry over from one test to the next.
    void SetUp() override {
        g_log.clear();
        g_flag = false;
        g_flagRuns = 0;
    }
};

} // namespace

TEST_F(CmdRouterTest, TableEntriesMatchIdsAndRangesFirstEntryAndDerivedFirst) {
    DerivedTarget target;
    const struct {
        uint32_t id;
        const char* ran;
    } cases[] = {
        {20, "first 20 7"},                             // the first of two entries of one id
        {150, "range 150"},                             // the range before the single id after it
        {155, "range 155"},     {161, "baseRange 161"}, // outside the derived range: the base's
        {11, "second"},                                 // the derived entry hides the base's
        {10, "base"},           {100, "baseRange 100"}, // range ends are inside
        {199, "baseRange 199"},
    };
    // The size check catches a second handler running after the right one. For 155 the derived
    // range runs, although a single entry for 155 and the base's range 100 to 199 match as well.
    for (const auto& c : cases) {
        g_log.clear();
        EXPECT_TRUE(target.RunCmdHandler(c.id, 7)) << c.id;
        ASSERT_EQ(g_log.size(), 1u) << c.id;
        EXPECT_EQ(g_log[0], c.ran) << c.id;
    }
    g_log.clear();
    // 99 and 200 lie one step outside the base's range, so neither end may be off by one.
    EXPECT_FALSE(target.RunCmdHandler(200, 0));
    EXPECT_FALSE(target.RunCmdHandler(99, 0));
    EXPECT_FALSE(target.HasCmdHandler(12));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CmdRouterTest, DispatchFollowsFrameHookChildHookChildApplicationFrameApplication) {
    TestFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TestChild* child = frame.AddTestChild("A");
    frame.MDIActivate(child);
    // The withChild column holds only while the child is the current subwindow, so the test stops
    // here if activation failed.
    ASSERT_EQ(frame.GetMdiArea()->currentSubWindow(), child);

    // Id 4 shows the difference best: with a child active the application's table is asked before
    // the frame's and logs "app", without one the frame's comes first and logs "frame".
    const struct {
        uint32_t id;
        const char* withChild;
        const char* withoutChild;
    } cases[] = {
        {kFrameHookId, "frameHook", "frameHook"},
        {kChildHookId, "childHook", "frame"},
        {kChildId, "child", "frame"},
        {kAppOrFrameId, "app", "frame"},
        {kFrameId, "frame", "frame"},
        {kAppId, "app", "app"},
    };
    for (const auto& c : cases) {
        g_log.clear();
        EXPECT_TRUE(frame.router->Dispatch(c.id, 42)) << c.id;
        EXPECT_EQ(g_log, std::vector<std::string>{c.withChild}) << c.id;
    }
    EXPECT_EQ(frame.hookParams.front(), 42) << "the hook gets the second parameter";
    // No rule and no handler anywhere refuses nothing: the child's hook still gets it.
    g_log.clear();
    EXPECT_TRUE(frame.router->Dispatch(kHookOnlyId));
    EXPECT_EQ(g_log, std::vector<std::string>{"childHook"});

    // Without a child, the application's table comes after the frame's.
    child->close();
    // Deleted at once and not left to close(), so that the area has no current subwindow when the
    // second round starts.
    delete child;
    ASSERT_EQ(frame.GetMdiArea()->currentSubWindow(), nullptr);
    for (const auto& c : cases) {
        g_log.clear();
        frame.router->Dispatch(c.id);
        EXPECT_EQ(g_log, std::vector<std::string>{c.withoutChild}) << c.id;
    }
    g_log.clear();
    EXPECT_FALSE(frame.router->Dispatch(kChildOnlyId)) << "no one handles it";
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CmdRouterTest, ACommandDisabledSinceTheLastUpdateIsNotRun) {
    TestFrame frame;
    g_flag = true;
    frame.router->UpdateCmdUI();
    EXPECT_TRUE(frame.router->IsCommandEnabled(kFlagId));
    EXPECT_TRUE(frame.router->Dispatch(kFlagId));
    EXPECT_EQ(g_flagRuns, 1);

    g_flag = false; // no update in between
    // The event loop does not run between the change and this call, so no timer tick can have
    // refreshed the state. Dispatch has to ask the rule again itself.
    EXPECT_FALSE(frame.router->Dispatch(kFlagId));
    EXPECT_EQ(g_flagRuns, 1);
    EXPECT_FALSE(frame.router->IsCommandEnabled(kFlagId));
}

TEST_F(CmdRouterTest, EnablementWithoutEnableCallAndWithoutRule) {
    TestFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    // The returned CmdUI holds what the rule set, so a missing Enable call can be told apart from
    // Enable(true).
    const CmdUI ruleOnly = frame.router->QueryState(kRuleOnlyId);
    EXPECT_FALSE(ruleOnly.WasEnableCalled());
    EXPECT_TRUE(ruleOnly.IsEnabled()) << "a rule that did not call Enable leaves it enabled";
    EXPECT_EQ(ruleOnly.GetCheck(), 1);

    EXPECT_TRUE(frame.router->IsCommandEnabled(kFrameId)) << "a handler and no rule";
    EXPECT_TRUE(frame.router->IsCommandEnabled(kAppId)) << "the application's handler counts";
    // The same id becomes enabled further down once a child is active: without a rule, enablement
    // depends on which targets are on the route at that moment.
    EXPECT_FALSE(frame.router->IsCommandEnabled(kChildOnlyId)) << "no child active";
    EXPECT_FALSE(frame.router->IsCommandEnabled(999)) << "no rule and no handler";

    TestChild* child = frame.AddTestChild("A");
    frame.MDIActivate(child);
    EXPECT_TRUE(frame.router->IsCommandEnabled(kChildOnlyId)) << "the active child's handler";
    EXPECT_TRUE(frame.router->Dispatch(kChildOnlyId));
    EXPECT_EQ(g_log, std::vector<std::string>{"child"});
}

TEST_F(CmdRouterTest, UpdatesRunOnTimerBeforeMenusAfterCommandsAndOnChildChange) {
    TestFrame frame;
    std::map<CmdUpdateReason, int> counts;
    frame.router->SetUpdateHook([&](CmdUpdateReason reason) { ++counts[reason]; });
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.router->GetUpdateTimer()->interval(), 250);
    EXPECT_TRUE(frame.router->GetUpdateTimer()->isActive());

    counts.clear();
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(600);
    EXPECT_GE(counts[CmdUpdateReason::Timer], 1);
    // The limit uses the time measured, because the wait may run longer than asked. At 600 ms it
    // is 600 / 250 + 1 = 3 ticks.
    EXPECT_LE(counts[CmdUpdateReason::Timer], waited.elapsed() / 250 + 1) << "one update a tick";

    // Stopped so that no tick can refresh the menus below; their states must come from the update
    // made before they show.
    frame.router->GetUpdateTimer()->stop();
    counts.clear();
    frame.router->Dispatch(kFrameId);
    frame.router->Dispatch(kFrameId);
    EXPECT_EQ(counts[CmdUpdateReason::AfterCommand], 2);
    g_flag = false;
    frame.router->Dispatch(kFlagId);
    EXPECT_EQ(counts[CmdUpdateReason::AfterCommand], 2) << "a refused command runs no update";

    counts.clear();
    TestChild* a = frame.AddTestChild("A");
    TestChild* b = frame.AddTestChild("B");
    frame.MDIActivate(a);
    // Only a lower limit is checked here, since adding and showing the children may already change
    // the active one. The switch from A to B then has to add exactly one.
    const int afterA = counts[CmdUpdateReason::ActiveChildChanged];
    EXPECT_GE(afterA, 1);
    frame.MDIActivate(b);
    EXPECT_EQ(counts[CmdUpdateReason::ActiveChildChanged], afterA + 1);

    // The menu's items take their states before it shows.
    QMenu menu(&frame);
    QAction* flagAction = menu.addAction("Flag");
    CmdRouter::SetActionCommand(flagAction, kFlagId);
    QAction* checkAction = menu.addAction("Rule only");
    CmdRouter::SetActionCommand(checkAction, kRuleOnlyId);
    frame.router->AttachMenu(&menu);
    counts.clear();
    g_flag = true;
    // popup() returns without waiting for the menu to close, unlike exec(), so the states can be
    // read right after it.
    menu.popup(frame.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(counts[CmdUpdateReason::MenuAboutToShow], 1);
    EXPECT_TRUE(flagAction->isEnabled());
    EXPECT_TRUE(checkAction->isChecked());
    menu.close();
    g_flag = false;
    // The rule's answer changed while the menu was closed, and showing it again must pick that up.
    menu.popup(frame.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(counts[CmdUpdateReason::MenuAboutToShow], 2);
    EXPECT_FALSE(flagAction->isEnabled());
    menu.close();

    // Radio rules: the mark of an exclusive group, on the one the rule names.
    QMenu looks(&frame);
    QList<QAction*> radios;
    // Runs over the three ids 206 to 208, the same ones the inclusive range in the frame's table
    // covers.
    for (uint32_t id = kRadioFirst; id < kRadioFirst + 3; ++id) {
        radios.append(looks.addAction(QString::number(id)));
        CmdRouter::SetActionCommand(radios.back(), id);
    }
    frame.router->AttachMenu(&looks);
    frame.radioOn = kRadioFirst + 1;
    looks.popup(frame.mapToGlobal(QPoint(10, 10)));
    for (int i = 0; i < 3; ++i) {
        // The test never makes a group; attaching and showing the menu has to put the three
        // actions into one exclusive group.
        ASSERT_NE(radios[i]->actionGroup(), nullptr);
        EXPECT_TRUE(radios[i]->actionGroup()->isExclusive());
        EXPECT_EQ(radios[i]->isChecked(), i == 1) << i;
    }
    EXPECT_EQ(radios[0]->actionGroup(), radios[2]->actionGroup());
    looks.close();
    // Moving the mark from the second item to the third must also clear the second.
    frame.radioOn = kRadioFirst + 2;
    looks.popup(frame.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(radios[1]->isChecked());
    EXPECT_TRUE(radios[2]->isChecked());
    looks.close();
}

namespace {

// A check box whose command flips nothing unless told to: its check must follow the rule.
bool g_boxChecked = false;
// While false, the command runs but the rule's answer stays the same, so a widget that toggled
// itself would show a wrong check.
bool g_boxFlips = false;
int g_boxRuns = 0;
QWidget* g_popupAtDispatch = nullptr;

class BoxFrame : public TestFrame {
    DECLARE_CMD_MAP()
public:
    void OnBox() {
        ++g_boxRuns;
        // Notes the pop-up open at the moment the command runs, which cannot be found out
        // afterwards.
        g_popupAtDispatch = QApplication::activePopupWidget();
        if (g_boxFlips)
            g_boxChecked = !g_boxChecked;
    }
    void OnUpdateBox(CmdUI& ui) { ui.SetCheck(g_boxChecked ? 1 : 0); }
};

constexpr uint32_t kBoxId = 40;

// Names TestFrame as its base, so ids missing here go on to that table.
BEGIN_CMD_MAP(BoxFrame, TestFrame)
ON_CMD(kBoxId, OnBox)
ON_UPDATE_CMD_UI(kBoxId, OnUpdateBox)
END_CMD_MAP()

} // namespace

TEST_F(CmdRouterTest, ACheckBoxClickDispatchesOnceAndTakesItsCheckFromTheRule) {
    g_boxChecked = false;
    g_boxFlips = false;
    g_boxRuns = 0;
    BoxFrame frame;
    frame.show();
    auto* box = new QCheckBox("Box");
    box->setTristate(false);
    MdiChild* holder = frame.AddTestChild("Holder");
    // Puts the box in place of the empty widget that AddTestChild gave the holder.
    holder->setWidget(box);
    frame.router->BindButton(box, kBoxId);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(box->isEnabled());

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_FALSE(box->isChecked()) << "the box does not toggle itself";
    EXPECT_EQ(g_boxRuns, 0) << "the click is posted";
    EXPECT_TRUE(QTest::qWaitFor([] { return g_boxRuns == 1; }, 2000));
    // Leaves time for a second posted dispatch to arrive; without this wait a double run would go
    // unnoticed.
    QTest::qWait(50);
    EXPECT_EQ(g_boxRuns, 1);
    EXPECT_FALSE(box->isChecked()) << "the rule still says unchecked";

    g_boxFlips = true;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([] { return g_boxRuns == 2; }, 2000));
    EXPECT_TRUE(box->isChecked()) << "the update after the command checks it";
}

TEST_F(CmdRouterTest, MenuActionsDispatchAfterThePopupClosedAndKeepTheRulesCheck) {
    g_boxChecked = false;
    g_boxFlips = false;
    g_boxRuns = 0;
    g_popupAtDispatch = nullptr;
    BoxFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QMenu menu(&frame);
    QMenu* sub = menu.addMenu("More");
    QAction* action = sub->addAction("Box");
    // A checkable action flips its own check when triggered, so the expectation after trigger()
    // shows that the router undoes or prevents this.
    action->setCheckable(true);
    CmdRouter::SetActionCommand(action, kBoxId);
    // Only the top menu is attached; the action sits in the sub-menu and must be reached through
    // it.
    frame.router->AttachMenu(&menu);

    menu.popup(frame.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    sub->popup(menu.mapToGlobal(QPoint(menu.width(), 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    ASSERT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_FALSE(action->isChecked()) << "the action does not toggle itself";
    EXPECT_TRUE(QTest::qWaitFor([] { return g_boxRuns == 1; }, 2000));
    // The variable also starts out null, so this means something only because the wait above has
    // seen the command run.
    EXPECT_EQ(g_popupAtDispatch, nullptr) << "the pop-ups closed before the command ran";
    QTest::qWait(50);
    EXPECT_EQ(g_boxRuns, 1) << "dispatched once, also through the sub-menu";
}

TEST_F(CmdRouterTest, F1DispatchesHelp) {
    TestFrame frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_F1);
    // Read straight after the key press, without the wait that the posted check box clicks need.
    // The single entry also shows that help ran only once.
    EXPECT_EQ(g_log, std::vector<std::string>{"help"});
}
