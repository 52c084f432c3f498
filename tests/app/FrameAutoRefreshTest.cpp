// The frame's auto-refresh by its tick (the countdown texts, the refresh of online windows,
// the pause, switching off, suspending around long work), its title, its close request and
// the hand-over of a file from a second instance.
#include "FrameTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "core/FileUtils.h"
#include "core/texts/StrCommon.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/ui/App.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace platform::ui;

namespace {

// Drives a real main frame whose database windows count the calls they receive, and checks what
// the auto-refresh, the title, a close request and a handed-over file do. The fixture fixes the
// settings, builds and shows the frame and registers it as the application's main window. The
// countdown tests then call the tick by hand, so a round of 90 runs without waiting, while one
// test lets the real timer run. Settings and accounts are global state, so the settings are in
// place before a frame is built and the accounts are reset around their test.
class FrameAutoRefreshInProcessApp : public App {};

// A database window that counts the refresh calls and keeps the pane texts it is given.
class RefreshCountingDbChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // The overrides from here to SetPaneText do not call the base class, so a refresh leaves a
    // mark in a counter and does no work on the database. The timed refresh is expected here, the
    // manual one in UpdateAllGraphs.
    bool ReloadChangedGraphs() override {
        ++reloads;
        return true;
    }
    // Keeps the flag of each call instead of a count, so a comparison with {false} proves both
    // that there was one call and what it was given.
    void InvalidateTree(bool force) override { invalidates.push_back(force); }
    void RefreshDataList() override { ++dataLists; }
    void RecomputeTreeSeverity() override { ++severities; }
    void ReloadNotesTab() override { ++notes; }
    void UpdateAllGraphs(int reload, int keepCursor) override { graphs.emplace_back(reload, keepCursor); }
    // The true answer is what lets the frame's SetDbWindowsPaneText answer true; a plain CDBChild
    // alone leaves it false.
    bool SetPaneText(const QString& key, const QString& text) override {
        panes[key] = text;
        return true;
    }
    // A refusal is decided before the base class is asked; with the flag off, CDBChild's own rule
    // applies.
    bool CanClose() override { return refuseClose ? false : CDBChild::CanClose(); }

    int reloads = 0;
    std::vector<bool> invalidates;
    int dataLists = 0;
    int severities = 0;
    int notes = 0;
    std::vector<std::pair<int, int>> graphs;
    // Reading with operator[] makes an empty text for a key never set, so an expected empty pane
    // means something only after a filled one was seen.
    std::map<QString, QString> panes;
    bool refuseClose = false;
};

using frametest::ScopedSetting;

// The order of the members matters. The settings are in force before the frame exists and are put
// back after it has gone, and the databases outlive the frame whose windows were given plain
// pointers to them. Auto-refresh begins at 0 because a frame loaded with it on starts counting by
// itself.
struct FrameAutoRefreshFixture {
    FrameAutoRefreshInProcessApp app;
    testsupport::TempFolder folder;
    ScopedSetting autoOn{g_UserGlobalSettings.AutoResfresh, 0};
    ScopedSetting interval{g_UserGlobalSettings.AutoRefreshInt, 90};
    ScopedSetting pause{g_UserGlobalSettings.PauseRefresh, 1};
    ScopedSetting pauseInterval{g_UserGlobalSettings.PauseRefreshInt, 30};
    std::vector<std::unique_ptr<DB_SQLite>> databases;
    CMainFrame frame;

    // The checks are EXPECTs because a fatal gtest assertion returns from its function and cannot
    // stand in a constructor.
    FrameAutoRefreshFixture() {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1000, 700);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        app.SetMainWnd(&frame);
    }
    // The main window's end would end the test program's event loops.
    ~FrameAutoRefreshFixture() { app.SetMainWnd(nullptr); }
    // The fixture owns the database and hands out a plain pointer, valid until the fixture ends.
    // When the vector grows, the unique_ptrs move but the databases stay where they are.
    DB_SQLite* Database(const QString& name, bool online) {
        databases.push_back(frametest::OpenNewDatabase(folder.path(), name, online));
        return databases.back().get();
    }
    // The pointer must not be used once the window has accepted a close, as the window may be
    // deleted by then; the close test holds such a window in a QPointer.
    RefreshCountingDbChild* AddDb(const QString& name, bool online) {
        auto* child = new RefreshCountingDbChild(Database(name, online));
        EXPECT_TRUE(frame.AddDatabaseWindow(child, false));
        return child;
    }
    // Reads the copy the frame keeps, which is filled even when no window shows the text.
    QString Pane() const { return frame.GetDbWindowsPaneText(CMainFrame::kAutoRefreshPane); }
};

QString AutoText(int n) {
    return g_strCommon.AutoRefresh + QStringLiteral(" (%1)").arg(n);
}

QString PauseText(int n) {
    return g_strCommon.PauseRefresh + QStringLiteral(" (%1)").arg(n);
}

} // namespace

// Tick n of a round shows 91 - n: the first shows 90, the 90th shows 1, and the 91st shows 0 and
// refreshes. The counter behind it runs upwards and is back at 0 after the refresh.
TEST(FrameAutoRefreshTest, CountsDownFromTheIntervalAndRefreshesOnlineWindowsOnZero) {
    FrameAutoRefreshFixture f;
    RefreshCountingDbChild* online = f.AddDb("line", true);
    RefreshCountingDbChild* offline = f.AddDb("plant", false);
    EXPECT_FALSE(f.frame.IsAutoRefreshRunning());

    // The command toggles: this run writes the setting and starts the timer, and the same command
    // further down undoes both.
    ASSERT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_AUTO_REFRESH));
    EXPECT_EQ(g_UserGlobalSettings.AutoResfresh, 1);
    EXPECT_TRUE(f.frame.IsAutoRefreshRunning());
    // 0 means running with no tick counted yet; a stopped countdown reads -1.
    EXPECT_EQ(f.frame.GetRefreshCountdown(), 0);

    f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), AutoText(90));
    EXPECT_EQ(online->panes[CMainFrame::kAutoRefreshPane], AutoText(90));
    EXPECT_EQ(offline->panes[CMainFrame::kAutoRefreshPane], AutoText(90)) << "every window shows the count";
    for (int tick = 2; tick <= 90; ++tick)
        f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), AutoText(1));
    EXPECT_EQ(online->reloads, 0);

    f.frame.OnAutoRefreshTick(); // the 91st: "(0)" and the refresh
    EXPECT_EQ(f.Pane(), AutoText(0));
    EXPECT_EQ(online->reloads, 1);
    EXPECT_EQ(online->invalidates, std::vector<bool>{false});
    EXPECT_EQ(online->dataLists, 1);
    EXPECT_EQ(online->severities, 1);
    EXPECT_EQ(online->notes, 1);
    // The counters only go up, so a sum of zero means that none of the four calls reached the
    // offline window.
    EXPECT_EQ(offline->reloads + offline->dataLists + offline->severities + offline->notes, 0);
    EXPECT_EQ(f.frame.GetRefreshCountdown(), 0);

    f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), AutoText(90)) << "the next round starts again from the interval";

    // Off: the timer stops, both countdowns go, and every pane is emptied.
    ASSERT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_AUTO_REFRESH));
    EXPECT_EQ(g_UserGlobalSettings.AutoResfresh, 0);
    EXPECT_FALSE(f.frame.IsAutoRefreshRunning());
    EXPECT_EQ(f.frame.GetRefreshCountdown(), -1);
    EXPECT_EQ(f.frame.GetPauseCountdown(), -1);
    EXPECT_EQ(f.Pane(), QString());
    EXPECT_EQ(online->panes[CMainFrame::kAutoRefreshPane], QString());
    EXPECT_EQ(offline->panes[CMainFrame::kAutoRefreshPane], QString());
    f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), QString()) << "a tick while off does nothing";
}

// A pause of 30 lasts 31 ticks, with the texts 30 down to 0, and holds the refresh meanwhile. Its
// end does not return to the count that was held: the tick after it shows 0 and refreshes.
TEST(FrameAutoRefreshTest, PauseHoldsTheRefreshAndItsEndRefreshesOnTheNextTick) {
    FrameAutoRefreshFixture f;
    RefreshCountingDbChild* online = f.AddDb("line", true);
    f.frame.GetRouter().Dispatch(CMainFrame::ID_AUTO_REFRESH);
    for (int tick = 0; tick < 10; ++tick)
        f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), AutoText(81));

    // A mouse move in a graph every few seconds: the pane stays between 30 and the twenties.
    for (int move = 0; move < 40; ++move) {
        ASSERT_TRUE(f.frame.PauseAutoRefresh());
        for (int tick = 0; tick < 5; ++tick) {
            f.frame.OnAutoRefreshTick();
            EXPECT_TRUE(f.Pane() == PauseText(30 - tick)) << f.Pane().toStdString();
        }
    }
    EXPECT_EQ(online->reloads, 0);

    // 31 ticks after the last move the pause ends; the next tick refreshes.
    ASSERT_TRUE(f.frame.PauseAutoRefresh());
    for (int tick = 0; tick <= 30; ++tick)
        f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), PauseText(0));
    // The pause counts as over in the very tick that shows its 0, although its text is still in
    // the pane.
    EXPECT_EQ(f.frame.GetPauseCountdown(), -1);
    EXPECT_EQ(online->reloads, 0);
    f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), AutoText(0));
    EXPECT_EQ(online->reloads, 1);
}

// PauseAutoRefresh answers whether a pause began. A refused call leaves the pause countdown at -1,
// and the next tick goes on with the normal round.
TEST(FrameAutoRefreshTest, PauseNeedsPausingOnAndTheRefreshOn) {
    FrameAutoRefreshFixture f;
    EXPECT_FALSE(f.frame.PauseAutoRefresh()) << "auto-refresh off";
    // Written by hand because StartAutoRefresh is called directly here, not through the command
    // that changes the setting as well.
    g_UserGlobalSettings.AutoResfresh = 1;
    f.frame.StartAutoRefresh();
    {
        // Ends with the inner block, which puts PauseRefresh back to the fixture's 1 for the call
        // that must succeed.
        ScopedSetting noPause(g_UserGlobalSettings.PauseRefresh, 0);
        EXPECT_FALSE(f.frame.PauseAutoRefresh());
        EXPECT_EQ(f.frame.GetPauseCountdown(), -1);
        f.frame.OnAutoRefreshTick();
        EXPECT_EQ(f.Pane(), AutoText(90));
    }
    EXPECT_TRUE(f.frame.PauseAutoRefresh());
    EXPECT_EQ(f.frame.GetPauseCountdown(), 0);
    f.frame.StopAutoRefresh();
}

// The answer of SuspendAutoRefresh belongs in ResumeAutoRefresh: true starts a new round, false
// starts nothing, so work done while the refresh is off does not switch it on.
TEST(FrameAutoRefreshTest, SuspendStopsOnlyARunningRefreshAndResumeStartsFromZero) {
    FrameAutoRefreshFixture f;
    f.AddDb("line", true);
    // Off: nothing to suspend, and nothing starts afterwards.
    EXPECT_FALSE(SuspendAutoRefresh());
    ResumeAutoRefresh(false);
    EXPECT_FALSE(f.frame.IsAutoRefreshRunning());

    f.frame.GetRouter().Dispatch(CMainFrame::ID_AUTO_REFRESH);
    for (int tick = 0; tick < 40; ++tick)
        f.frame.OnAutoRefreshTick();
    // After 40 ticks the pane reads 51; the round after the resume must begin at 90 again and not
    // go on from there.
    ASSERT_EQ(f.frame.GetRefreshCountdown(), 40);
    ASSERT_TRUE(SuspendAutoRefresh());
    EXPECT_FALSE(f.frame.IsAutoRefreshRunning());
    EXPECT_EQ(f.frame.GetRefreshCountdown(), -1);
    EXPECT_EQ(f.Pane(), QString());
    EXPECT_EQ(g_UserGlobalSettings.AutoResfresh, 1) << "the setting stays";
    ResumeAutoRefresh(true);
    EXPECT_TRUE(f.frame.IsAutoRefreshRunning());
    EXPECT_EQ(f.frame.GetRefreshCountdown(), 0);
    f.frame.OnAutoRefreshTick();
    EXPECT_EQ(f.Pane(), AutoText(90));
    f.frame.StopAutoRefresh();

    // Without a main frame there is nothing to suspend.
    f.app.SetMainWnd(nullptr);
    EXPECT_FALSE(SuspendAutoRefresh());
}

// No tick is called by hand here. The setting has to be 1 before LoadFrame, because the count
// starts while the frame is being loaded.
TEST(FrameAutoRefreshTest, TimerFiveDrivesTheTickAndTheTreeTabBuildStartsIt) {
    FrameAutoRefreshInProcessApp app;
    ScopedSetting autoOn(g_UserGlobalSettings.AutoResfresh, 1);
    ScopedSetting interval(g_UserGlobalSettings.AutoRefreshInt, 90);
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    EXPECT_TRUE(frame.IsAutoRefreshRunning()) << "started while the ribbon was built";
    EXPECT_EQ(frame.GetRefreshCountdown(), 0);
    // About one count a second; a loaded machine may be late, never early.
    QElapsedTimer clock;
    clock.start();
    // qWait turns the event loop, which the timer needs to be delivered; the limit of 8 seconds
    // ends the wait if it never fires.
    while (frame.GetRefreshCountdown() < 2 && clock.elapsed() < 8000)
        QTest::qWait(50);
    EXPECT_EQ(frame.GetRefreshCountdown(), 2);
    // The clock starts shortly after the timer did, so two counts can measure a little under 2000
    // ms.
    EXPECT_GE(clock.elapsed(), 1900);
    frame.StopAutoRefresh();
}

// Unlike the tick, this command also reaches the offline window, and it works with auto-refresh
// off, as the fixture leaves it.
TEST(FrameAutoRefreshTest, RefreshNowReloadsEveryDatabaseWindow) {
    FrameAutoRefreshFixture f;
    RefreshCountingDbChild* online = f.AddDb("line", true);
    RefreshCountingDbChild* offline = f.AddDb("plant", false);
    ASSERT_TRUE(f.frame.GetRouter().Dispatch(CMainFrame::ID_MANUAL_REFRESH));
    for (RefreshCountingDbChild* db : {online, offline}) {
        EXPECT_EQ(db->graphs, (std::vector<std::pair<int, int>>{{1, 1}}));
        EXPECT_EQ(db->invalidates, std::vector<bool>{false});
        EXPECT_EQ(db->dataLists, 1);
        EXPECT_EQ(db->notes, 1);
    }
}

// The answer tells whether some window took the text: it turns true once a counting window joins,
// though the plain one is still there.
TEST(FrameAutoRefreshTest, PaneTextAnswersFalseWithoutAStatusBar) {
    FrameAutoRefreshFixture f;
    auto* plain = new CDBChild(f.Database("plant", false));
    ASSERT_TRUE(f.frame.AddDatabaseWindow(plain, false));
    EXPECT_FALSE(f.frame.SetDbWindowsPaneText(CMainFrame::kAutoRefreshPane, QStringLiteral("x")));
    EXPECT_EQ(f.Pane(), QStringLiteral("x")) << "the frame keeps the text it handed on";
    f.AddDb("line", true);
    EXPECT_TRUE(f.frame.SetDbWindowsPaneText(CMainFrame::kAutoRefreshPane, QStringLiteral("y")));
}

TEST(FrameAutoRefreshTest, TitleCarriesTheVersionAndTheLoggedInUser) {
    FrameAutoRefreshFixture f;
    testsupport::TempFolder accountsFolder;
    // A fresh object drops what an earlier test left in the global accounts; the same assignment
    // at the end keeps this test's state from later ones.
    g_UserAccounts = CUserAccounts();
    g_UserAccounts.Load(accountsFolder.path());

    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    const bool versioned = GetFileVersionNumbers(GetModuleFilePath(), major, minor, build, revision);
    // With major 1, minor 2, build 3 and revision 4 the title ends in "v1.2.3": the revision is
    // read but not shown. A module without version numbers gives the bare title.
    const QString base =
        versioned ? QStringLiteral("%1 v%2.%3.%4").arg(g_strCommon.Title).arg(major).arg(minor).arg(build)
                  : g_strCommon.Title;
    f.frame.OnUpdateFrameTitle(true);
    EXPECT_EQ(f.frame.windowTitle(), base);

    g_UserAccounts.SetAccountsOn(true);
    ASSERT_TRUE(g_UserAccounts.LogIn(QStringLiteral("view"), QString()));
    f.frame.OnUpdateFrameTitle(true);
    EXPECT_EQ(f.frame.windowTitle(), base + QStringLiteral(" (view)"));

    // The accounts dialog's change of the user reaches the title through the hook.
    g_UserAccounts.LogOut();
    // Unlike after the login above, OnUpdateFrameTitle is not called: the notification alone has
    // to bring the title up to date.
    NotifyLoggedUserChanged();
    EXPECT_EQ(f.frame.windowTitle(), base);
    g_UserAccounts = CUserAccounts();
}

TEST(FrameAutoRefreshTest, CloseKeepsEverythingWhileADatabaseWindowRefuses) {
    FrameAutoRefreshFixture f;
    RefreshCountingDbChild* refusing = f.AddDb("line", true);
    // A QPointer turns null when its window is deleted, so it can still be asked after the close.
    QPointer<RefreshCountingDbChild> other = f.AddDb("plant", false);
    refusing->refuseClose = true;
    EXPECT_FALSE(f.frame.close());
    EXPECT_TRUE(f.frame.isVisible());
    EXPECT_TRUE(f.frame.GetSafeHwnd());
    // Lets a deletion that was put off during close() happen before the windows are looked at.
    QTest::qWait(20);
    EXPECT_TRUE(refusing->GetSafeHwnd());
    // The other window was asked as well and went.
    EXPECT_TRUE(other.isNull() || !other->GetSafeHwnd());
    EXPECT_EQ(f.frame.GetDbChildren().size(), 1);

    refusing->refuseClose = false;
    f.app.SetMainWnd(nullptr);
    EXPECT_TRUE(f.frame.close());
    // The frame object itself lives on as a member of the fixture; only its window has gone.
    EXPECT_FALSE(f.frame.GetSafeHwnd());
}

TEST(FrameAutoRefreshTest, HandOverTakesTheFileArgumentsPathOnly) {
    // size() counts UTF-16 units of two bytes, and no terminating zero is added, so the length
    // alone marks the end. The path below has 24 units, or 48 bytes; with the extra 'x' there are
    // 49, which still hold 24 whole units.
    auto utf16 = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    const QString path = QStringLiteral("/home/u/Ölwerk/plant.vxb");
    struct Case {
        const char* what;
        uintptr_t dwData;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"the file argument", 0x45A88C, utf16(path), path},
        {"an odd last byte is dropped", 0x45A88C, utf16(path) + 'x', path},
        {"no data", 0x45A88C, QByteArray(), QString()},
        {"another identifier", 0x45A88D, utf16(path), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::HandedOverPath(c.dwData, c.bytes), c.expected) << c.what;
}

TEST(FrameAutoRefreshTest, HandOverRestoresAMinimisedFrame) {
    FrameAutoRefreshFixture f;
    f.AddDb("plant", false);
    const QString path = f.folder.file("other.vxb");
    // Has to live until the last send, since the structure carries only a pointer into it.
    const QByteArray bytes(reinterpret_cast<const char*>(path.utf16()), path.size() * 2);
    f.frame.showMinimized();
    QTest::qWait(50);
    // Must hold before anything is sent, or a frame that was never minimised would pass the last
    // check.
    ASSERT_TRUE(f.frame.isMinimized());
    auto send = [&](uintptr_t dwData, uint32_t cbData) {
        const platform::ui::COPYDATASTRUCT data{dwData, cbData, bytes.constData()};
        f.frame.SendMessage(platform::ui::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
    };
    // Another identifier, or no data, changes nothing.
    send(0x45A88D, uint32_t(bytes.size()));
    send(0x45A88C, 0);
    // Gives a restore that was posted rather than run at once the time to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(f.frame.isMinimized());
    send(0x45A88C, uint32_t(bytes.size()));
    QTest::qWait(50);
    EXPECT_FALSE(f.frame.isMinimized());
}
