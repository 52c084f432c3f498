// Windows of the toolkit: creation and destruction, the handle table, posted and sent
// messages through the message maps, and timers by id.
#include "platform/ui/Wnd.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace platform::ui;

namespace {

// Message numbers from WM_USER upwards are free for a program's own use. WM_UNHANDLED has no entry
// in either message map, so it must reach DefWindowProc.
constexpr uint32_t WM_PING = WM_USER + 1;
constexpr uint32_t WM_OVERRIDDEN = WM_USER + 2;
constexpr uint32_t WM_UNHANDLED = WM_USER + 3;

// Records what reaches it: pings with their parameters and thread in received, and life-cycle and
// handler calls by name in steps, in the order they ran. The tests compare steps whole, so a new
// entry here changes their expected lists.
class BaseWnd : public Wnd<QWidget> {
    DECLARE_MESSAGE_MAP()
public:
    struct Received {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool onGuiThread;
    };
    std::vector<Received> received;
    std::vector<QString> steps;
    bool allowClose = true;
    // Returned from OnCreate; -1 makes Create fail.
    int createResult = 0;

    intptr_t OnPing(uintptr_t wp, intptr_t lp) {
        received.push_back({WM_PING, wp, lp, QThread::currentThread() == qApp->thread()});
        // Mixes both parameters into the result, so 7 and 42 give 7042 and a lost or swapped one
        // shows.
        return intptr_t(wp * 1000 + lp);
    }
    intptr_t OnOverriddenInBase(uintptr_t, intptr_t) {
        steps.push_back(QStringLiteral("base"));
        return 1;
    }
    // Records just the one message under test, as others may come this way too, and passes each on
    // to the base handler.
    intptr_t DefWindowProc(uint32_t message, uintptr_t wp, intptr_t lp) override {
        if (message == WM_UNHANDLED)
            steps.push_back(QStringLiteral("default"));
        return Wnd<QWidget>::DefWindowProc(message, wp, lp);
    }

protected:
    int OnCreate() override {
        steps.push_back(QStringLiteral("create"));
        return createResult;
    }
    void OnDestroy() override { steps.push_back(QStringLiteral("destroy")); }
    // The last step of destruction. It only records and does not delete the object, because the
    // tests keep these windows on the stack or in a unique_ptr.
    void PostNcDestroy() override { steps.push_back(QStringLiteral("ncdestroy")); }
    bool CanClose() override { return allowClose; }
};

BEGIN_MESSAGE_MAP(BaseWnd, Wnd<QWidget>)
ON_MESSAGE(WM_PING, OnPing)
ON_MESSAGE(WM_OVERRIDDEN, OnOverriddenInBase)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
    DECLARE_MESSAGE_MAP()
public:
    intptr_t OnOverriddenInDerived(uintptr_t, intptr_t) {
        steps.push_back(QStringLiteral("derived"));
        return 2;
    }
};

// Naming BaseWnd as the base chains the maps. WM_OVERRIDDEN is found here first, while WM_PING has
// no entry here and goes on to the base's map.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_MESSAGE(WM_OVERRIDDEN, OnOverriddenInDerived)
END_MESSAGE_MAP()

class TimerWnd : public Wnd<QWidget> {
public:
    // Timer id and milliseconds since clock was started. A test must start the clock before the
    // first tick, or the times mean nothing.
    std::vector<std::pair<uintptr_t, qint64>> ticks;
    QElapsedTimer clock;

protected:
    void OnTimer(uintptr_t id) override { ticks.emplace_back(id, clock.elapsed()); }
};

// Makes a parentless window of 100 by 50. Style 0 lacks WS_VISIBLE, so it stays hidden.
bool Create(WndBase& wnd, int id = 0) {
    return wnd.Create(nullptr, {0, 0, 100, 50}, 0, id);
}

} // namespace

TEST(WndTest, CreationNamesTheControlByIdAndFindsChildren) {
    BaseWnd parent;
    ASSERT_TRUE(Create(parent, 100));
    EXPECT_EQ(parent.steps, std::vector<QString>{QStringLiteral("create")});
    EXPECT_EQ(parent.objectName(), QStringLiteral("100"));
    EXPECT_EQ(parent.GetDlgCtrlID(), 100);
    EXPECT_TRUE(IsWindow(parent.GetSafeHwnd()));
    EXPECT_FALSE(parent.isVisible()) << "without WS_VISIBLE";

    // Declared after its parent so that it is destroyed first. A Qt parent deletes the children it
    // still has, which must not happen to an object on the stack.
    BaseWnd child;
    // The rectangle holds edges, not a size: 25 - 5 gives the width 20 and 16 - 6 the height 10.
    ASSERT_TRUE(child.Create(&parent, {5, 6, 25, 16}, WS_VISIBLE | WS_DISABLED, 1001));
    EXPECT_EQ(child.parentWidget(), &parent);
    EXPECT_EQ(child.geometry(), QRect(5, 6, 20, 10));
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_EQ(parent.GetDlgItem(1001), &child);
    EXPECT_EQ(parent.GetDlgItem(1002), nullptr);

    child.SetWindowText(QStringLiteral("caption"));
    EXPECT_EQ(child.GetWindowText(), QStringLiteral("caption"));
    QLabel label(&parent);
    SetWindowTextOf(&label, QStringLiteral("label text"));
    EXPECT_EQ(label.text(), QStringLiteral("label text"));

    BaseWnd failing;
    failing.createResult = -1;
    EXPECT_FALSE(Create(failing));
    EXPECT_FALSE(failing.GetSafeHwnd());
}

TEST(WndTest, HostWindowIsTheHandleBothWays) {
    BaseWnd wnd;
    ASSERT_TRUE(Create(wnd));
    HostWindow* host = ToHostWindow(wnd.GetSafeHwnd());
    EXPECT_NE(host, nullptr);
    EXPECT_EQ(FromHostWindow(host), wnd.GetSafeHwnd());
    EXPECT_EQ(FromHandle(FromHostWindow(host)), &wnd);
    EXPECT_EQ(HandleOf(&wnd), wnd.GetSafeHwnd());
}

TEST(WndTest, DestroyRunsItsStepsAndCloseCanBeVetoed) {
    BaseWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, {0, 0, 100, 50}, WS_VISIBLE, 0));
    // The veto must hold on both ways in, Qt's close() and a sent WM_CLOSE.
    wnd.allowClose = false;
    EXPECT_FALSE(wnd.close());
    EXPECT_TRUE(wnd.isVisible());
    SendMsg(wnd.GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(wnd.GetSafeHwnd()));

    wnd.allowClose = true;
    // The handle is kept aside so that it can still be tested once the window has given it up.
    const HWnd handle = wnd.GetSafeHwnd();
    SendMsg(handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(wnd.isVisible());
    // The two vetoed attempts left no trace, and destroy comes before ncdestroy, once each.
    EXPECT_EQ(wnd.steps, (std::vector<QString>{QStringLiteral("create"), QStringLiteral("destroy"),
                                               QStringLiteral("ncdestroy")}));
    EXPECT_FALSE(wnd.DestroyWindow()) << "already destroyed";
}

TEST(WndTest, PostedMessagesFromFourWorkersArriveInEachSendersOrder) {
    BaseWnd wnd;
    ASSERT_TRUE(Create(wnd));
    // The workers get the handle by value and never touch the window object itself.
    const HWnd handle = wnd.GetSafeHwnd();
    constexpr int kWorkers = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([handle, w] {
            for (int i = 0; i < kEach; ++i)
                PostMsg(handle, WM_PING, uintptr_t(w), i);
        });
    // Posting must not wait for the GUI thread, which is blocked in these joins. The 2000 messages
    // are delivered during the wait that follows.
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ_WITHIN_MS(10000, wnd.received.size(), size_t(kWorkers * kEach));
    // Holds the next number expected from each sender. Messages of different workers may mix
    // freely, so senders 0, 2, 0 with numbers 0, 0, 1 pass, but a gap or swap within one sender
    // fails.
    std::vector<intptr_t> next(kWorkers, 0);
    for (const auto& message : wnd.received) {
        EXPECT_TRUE(message.onGuiThread);
        // Has to stop the test on failure, because wParam is used as an index on the next line.
        ASSERT_LT(message.wParam, uintptr_t(kWorkers));
        EXPECT_EQ(message.lParam, next[message.wParam]++) << "sender " << message.wParam;
    }
}

TEST(WndTest, SendFromAWorkerWaitsForTheHandlersResult) {
    BaseWnd wnd;
    ASSERT_TRUE(Create(wnd));
    const HWnd handle = wnd.GetSafeHwnd();
    // Starts at a value the handler does not give for this message, so an unset result cannot pass
    // for 7042.
    std::atomic<intptr_t> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendMsg(handle, WM_PING, 7, 42);
        // The handler has run by the time the call returns.
        done = true;
    });
    // The wait comes before the join because the worker's call needs this thread to run the
    // handler. Joining first would leave each thread waiting for the other.
    EXPECT_WITHIN_MS(5000, done.load());
    worker.join();
    EXPECT_EQ(result.load(), 7042);
    ASSERT_EQ(wnd.received.size(), 1u);
    EXPECT_TRUE(wnd.received[0].onGuiThread);

    // On the GUI thread the handler runs at once.
    EXPECT_EQ(SendMsg(handle, WM_PING, 1, 2), 1002);
    EXPECT_EQ(wnd.received.size(), 2u);
}

TEST(WndTest, MessagePostedToADestroyedWindowIsDropped) {
    // Held by pointer so that the window can be freed while a message to it is still queued.
    auto wnd = std::make_unique<BaseWnd>();
    ASSERT_TRUE(Create(*wnd));
    const HWnd handle = wnd->GetSafeHwnd();
    EXPECT_TRUE(PostMsg(handle, WM_PING, 1, 1));
    wnd.reset();
    // Delivering the queued message must not touch the freed window.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(IsWindow(handle));
    // A stale handle is refused, not followed: posting gives false, sending gives 0 and the
    // look-up gives null.
    EXPECT_FALSE(PostMsg(handle, WM_PING, 1, 1));
    EXPECT_EQ(SendMsg(handle, WM_PING, 1, 1), 0);
    EXPECT_EQ(FromHandle(handle), nullptr);

    // Here the window is destroyed but the object lives on, so its received list can show that the
    // queued message was dropped.
    BaseWnd destroyed;
    ASSERT_TRUE(Create(destroyed));
    const HWnd second = destroyed.GetSafeHwnd();
    PostMsg(second, WM_PING, 1, 1);
    destroyed.DestroyWindow();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(destroyed.received.empty());
}

TEST(WndTest, DerivedEntryWinsAndUnhandledGoesToTheDefaultHandler) {
    DerivedWnd derived;
    ASSERT_TRUE(Create(derived));
    EXPECT_EQ(derived.SendMessage(WM_OVERRIDDEN), 2);
    EXPECT_EQ(derived.SendMessage(WM_PING, 3, 4), 3004) << "the base's entries still apply";
    EXPECT_EQ(derived.SendMessage(WM_UNHANDLED), 0);
    // The steps hold no "base" entry: the derived handler replaces the base's and does not run in
    // addition to it.
    EXPECT_EQ(derived.steps, (std::vector<QString>{QStringLiteral("create"), QStringLiteral("derived"),
                                                   QStringLiteral("default")}));

    BaseWnd base;
    ASSERT_TRUE(Create(base));
    EXPECT_EQ(base.SendMessage(WM_OVERRIDDEN), 1);
}

TEST(WndTest, SettingATimerAgainRestartsIt) {
    TimerWnd wnd;
    ASSERT_TRUE(Create(wnd));
    wnd.clock.start();
    // Periods long against a loaded machine's scheduling delays, so the first start cannot tick
    // before it is set again.
    ASSERT_TRUE(wnd.SetTimer(5, 400));
    QTest::qWait(30);
    // About 30 ms, the moment of the second start.
    const qint64 second = wnd.clock.elapsed();
    ASSERT_TRUE(wnd.SetTimer(5, 400));
    EXPECT_WITHIN_MS(3000, !wnd.ticks.empty());
    EXPECT_EQ(wnd.ticks.size(), 1u);
    EXPECT_EQ(wnd.ticks[0].first, 5u);
    // With second at 30 the tick is due near 430 and must not come before 420, while the first
    // start's would come at 400. The 10 ms below the period allow for timer inaccuracy.
    EXPECT_GE(wnd.ticks[0].second, second + 390) << "the first start's tick would have come at 400 ms";

    EXPECT_TRUE(wnd.KillTimer(5));
    const size_t count = wnd.ticks.size();
    QTest::qWait(150);
    EXPECT_EQ(wnd.ticks.size(), count);
    // The timer is already gone, so killing it again reports false.
    EXPECT_FALSE(wnd.KillTimer(5));
}

TEST(WndTest, TwoTimerIdsInterleave) {
    TimerWnd wnd;
    ASSERT_TRUE(Create(wnd));
    wnd.clock.start();
    wnd.SetTimer(1, 20);
    wnd.SetTimer(2, 50);
    // In 260 ms there is room for about thirteen ticks of id 1 and five of id 2. The checks ask
    // for far less, so a slow machine can still pass.
    QTest::qWait(260);
    wnd.KillTimer(1);
    wnd.KillTimer(2);
    int ones = 0;
    int twos = 0;
    // The size stands for "no tick of id 2 seen", since no index reaches it. The ASSERT_LT below
    // rejects that case before the position is judged.
    size_t firstTwo = wnd.ticks.size();
    for (size_t i = 0; i < wnd.ticks.size(); ++i) {
        if (wnd.ticks[i].first == 1)
            ++ones;
        else if (wnd.ticks[i].first == 2) {
            ++twos;
            // Keeps the smallest index, which is the first tick of id 2.
            firstTwo = std::min(firstTwo, i);
        }
    }
    EXPECT_GE(twos, 2);
    EXPECT_GT(ones, twos);
    ASSERT_LT(firstTwo, wnd.ticks.size());
    EXPECT_GT(firstTwo, 0u) << "id 1 ticks before id 2's first tick";
}

TEST(WndTest, TimersStopWithTheWindow) {
    TimerWnd wnd;
    EXPECT_FALSE(wnd.SetTimer(1, 10)) << "no window yet";
    ASSERT_TRUE(Create(wnd));
    wnd.SetTimer(1, 10);
    // Destroyed before the event loop runs again, so the timer has had no chance to tick. The 60
    // ms wait spans six of its periods and must stay silent.
    wnd.DestroyWindow();
    QTest::qWait(60);
    EXPECT_TRUE(wnd.ticks.empty());
}
