// The graph window's update worker on a window whose levels record what they run, can fail,
// block until released or sleep: which levels run in which order after which requests, the
// aborts, the first-run notice, the messages to the GUI thread and the shutdown.
#include "graphs/base/GraphWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <array>
#include <ctime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Level 2 has two steps: its load (2) and its preparation (kPrepare).
constexpr int kPrepare = 20;

// One event of a run as the window sees it: a level step entered or finished, or a request.
struct Event {
    enum Kind { Enter, Done, Request } kind;
    int level;
};

// A gate a level step can be held at until the test opens it.
class Gate {
public:
    void Close() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_open = false;
        m_reached = false;
    }
    void Open() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    void Pass() {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_reached = true;
        m_cv.notify_all();
        m_cv.wait(guard, [this] { return m_open; });
    }
    // Waits (up to 5 s) until a step stands at the gate.
    bool WaitReached() {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_cv.wait_for(guard, 5s, [this] { return m_reached; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = true;
    bool m_reached = false;
};

class LevelWindow : public IGraphWnd {
public:
    LevelWindow() : IGraphWnd(nullptr, nullptr) {}

    // --- What the test sets ---
    // Per step (2 to 6, kPrepare): the answer, and whether it waits at the gate.
    std::array<std::atomic<int>, 21> result{};
    std::array<std::atomic<bool>, 21> held{};
    Gate gate;
    // Each step sleeps a random time up to this many microseconds.
    std::atomic<int> maxSleepUs{0};
    // Steps that can fail (2, kPrepare, 3, 4) fail this often, in percent.
    std::atomic<int> failPercent{0};

    // --- What the test reads ---
    std::vector<Event> Events() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    void ClearEvents() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.clear();
    }
    void Request(int level) {
        Log(Event::Request, level);
        RequestUpdate(level);
    }
    std::atomic<int> firstUpdates{0};
    // The messages in arrival order (1224, 1226), whether on the GUI thread, and how many
    // events the log held when each came.
    struct Message {
        uint32_t id;
        bool onGuiThread;
        size_t eventsBefore;
    };
    std::vector<Message> messages;

protected:
    int LoadGraphData() override { return Step(2); }
    int PrepareGraphData() override { return Step(kPrepare); }
    int AssignPainterData() override { return Step(3); }
    int DrawPainters() override { return Step(4); }
    void DrawPainterOverlays() override { Step(5); }
    void DrawExtras() override { Step(6); }
    void OnFirstUpdateDone() override { ++firstUpdates; }
    int FillCursorBar() override {
        Record(WM_FILL_CURSOR_BAR);
        return 0;
    }
    intptr_t OnRefreshCaptionMsg(uintptr_t, intptr_t) override {
        Record(WM_REFRESH_CAPTION);
        return 0;
    }

private:
    int Step(int step) {
        const int level = step == kPrepare ? 2 : step;
        if (step != kPrepare)
            Log(Event::Enter, level);
        if (held[step])
            gate.Pass();
        thread_local std::mt19937 random(std::hash<std::thread::id>()(std::this_thread::get_id()));
        if (const int most = maxSleepUs.load())
            std::this_thread::sleep_for(std::chrono::microseconds(random() % most));
        int answer = result[step];
        if (step <= 4 || step == kPrepare)
            if (int(random() % 100) < failPercent)
                answer = 0;
        if (answer && step != 2)
            Log(Event::Done, level);
        return answer;
    }
    void Log(Event::Kind kind, int level) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back({kind, level});
    }
    void Record(uint32_t id) {
        messages.push_back(
            {id, QThread::currentThread() == QCoreApplication::instance()->thread(), Events().size()});
    }

    std::mutex m_mutex;
    std::vector<Event> m_events;
};

// The levels a log entered, in order (requests left out).
std::vector<int> Entered(const std::vector<Event>& events) {
    std::vector<int> levels;
    for (const Event& e : events)
        if (e.kind == Event::Enter)
            levels.push_back(e.level);
    return levels;
}

// Opens the gate once the GUI thread asks the worker to abort (or after 5 s, so a fault
// fails the test instead of hanging it).
class ReleaseOnAbort {
public:
    explicit ReleaseOnAbort(LevelWindow& window)
        : m_thread([&window, this] {
              const auto until = std::chrono::steady_clock::now() + 5s;
              while (!window.abortRequested && std::chrono::steady_clock::now() < until && !m_stop)
                  std::this_thread::sleep_for(100us);
              sawAbort = window.abortRequested != 0;
              window.gate.Open();
          }) {}
    ~ReleaseOnAbort() {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<bool> sawAbort{false};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class GraphWndWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(400, 300);
        window = new LevelWindow;
        for (auto& r : window->result)
            r = 1;
        window->Create(&parent, platform::ui::RECT{0, 0, 300, 200},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
        guard = window;
    }
    void TearDown() override {
        window->gate.Open();
        if (guard)
            window->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
    // Starts the graph and lets its first run end.
    void StartAndSettle() {
        window->StartGraph();
        window->WaitUntilIdle();
        window->ClearEvents();
    }
    void HoldAt(int step) {
        window->gate.Close();
        window->held[step] = true;
    }
    void ProcessEventsFor(std::chrono::milliseconds time) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < time.count())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QWidget parent;
    LevelWindow* window = nullptr;
    QPointer<QWidget> guard;
};

using Levels = std::vector<int>;

TEST_F(GraphWndWorkerTest, StartRunsEveryLevelOnceAndAskingBeforeStartDoesNothing) {
    EXPECT_EQ(window->TryRequestUpdate(2), 0);
    window->RequestUpdate(3);
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(window->Events().empty());
    EXPECT_EQ(window->pendingLevel, 1);
    EXPECT_EQ(window->lastStartedLevel, 2);

    window->StartGraph();
    window->WaitUntilIdle();
    EXPECT_EQ(Entered(window->Events()), (Levels{2, 3, 4, 5, 6}));
    EXPECT_EQ(window->pendingLevel, 1);
    EXPECT_EQ(window->lastStartedLevel, 6);
    EXPECT_EQ(window->TryRequestUpdate(5), 1);
    window->WaitUntilIdle();
    EXPECT_EQ(Entered(window->Events()), (Levels{2, 3, 4, 5, 6, 5, 6}));
}

TEST_F(GraphWndWorkerTest, ALaterLevelAskedDuringAnEarlierRunIsCoveredByIt) {
    StartAndSettle();
    HoldAt(2);
    window->Request(2);
    ASSERT_TRUE(window->gate.WaitReached());
    // Returns at once: the running level 2 redoes level 4 anyway.
    window->Request(4);
    EXPECT_EQ(window->pendingLevel, 2);
    EXPECT_EQ(window->abortRequested, 0);
    window->gate.Open();
    window->WaitUntilIdle();
    EXPECT_EQ(Entered(window->Events()), (Levels{2, 3, 4, 5, 6}));
}

TEST_F(GraphWndWorkerTest, AnEarlierLevelAbortsTheRunningOneAndStartsOver) {
    StartAndSettle();
    HoldAt(4);
    window->Request(4);
    ASSERT_TRUE(window->gate.WaitReached());
    {
        ReleaseOnAbort release(*window);
        window->Request(2);
        EXPECT_TRUE(release.sawAbort);
    }
    window->WaitUntilIdle();
    // The held step runs to its end; the abort stops the run before level 5.
    EXPECT_EQ(Entered(window->Events()), (Levels{4, 2, 3, 4, 5, 6}));
    EXPECT_EQ(window->abortRequested, 0);
}

TEST_F(GraphWndWorkerTest, ARunAbortedInLevelThreeIsRedoneFromThree) {
    StartAndSettle();
    HoldAt(3);
    window->Request(3);
    ASSERT_TRUE(window->gate.WaitReached());
    {
        ReleaseOnAbort release(*window);
        window->WaitForPendingUpdate();
    }
    EXPECT_EQ(window->lastStartedLevel, 3);
    EXPECT_EQ(window->pendingLevel, 1);
    window->held[3] = false;
    window->Request(5);
    window->WaitUntilIdle();
    EXPECT_EQ(Entered(window->Events()), (Levels{3, 3, 4, 5, 6}));
}

TEST_F(GraphWndWorkerTest, AFailingLevelEndsTheRunQuietlyAndTheNextRequestRedoesIt) {
    StartAndSettle();
    ProcessEventsFor(30ms);
    window->messages.clear();
    window->result[4] = 0;
    window->Request(3);
    window->WaitUntilIdle();
    EXPECT_EQ(window->pendingLevel, 1);
    EXPECT_EQ(window->lastStartedLevel, 4);
    ProcessEventsFor(50ms);
    // The caption refresh of level 3 came; the cursor bar of level 5 did not.
    ASSERT_EQ(window->messages.size(), 1u);
    EXPECT_EQ(window->messages[0].id, IGraphWnd::WM_REFRESH_CAPTION);

    window->result[4] = 1;
    window->ClearEvents();
    window->Request(6);
    window->WaitUntilIdle();
    EXPECT_EQ(Entered(window->Events()), (Levels{4, 5, 6}));
}

TEST_F(GraphWndWorkerTest, TheFirstRunIsAnnouncedOnceEvenWhenItStopsEarly) {
    window->result[2] = 0;
    window->StartGraph();
    window->WaitUntilIdle();
    EXPECT_EQ(Entered(window->Events()), (Levels{2}));
    EXPECT_EQ(window->firstUpdates, 1);
    window->result[2] = 1;
    window->Request(2);
    window->WaitUntilIdle();
    window->Request(4);
    window->WaitUntilIdle();
    EXPECT_EQ(window->firstUpdates, 1);
}

// The waits sleep until the worker is idle: a waiting thread that spun would take the CPU
// from the run it waits for.
TEST_F(GraphWndWorkerTest, WaitingForTheWorkerTakesNoTimeOfTheProcessor) {
    StartAndSettle();
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    for (const bool aborting : {false, true}) {
        SCOPED_TRACE(aborting);
        HoldAt(3);
        window->Request(3);
        ASSERT_TRUE(window->gate.WaitReached());
        std::thread opener([this] {
            std::this_thread::sleep_for(150ms);
            window->gate.Open();
        });
        const auto start = std::chrono::steady_clock::now();
        const double before = cpuSeconds();
        if (aborting)
            window->WaitForPendingUpdate();
        else
            window->WaitUntilIdle();
        const double used = cpuSeconds() - before;
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        opener.join();
        EXPECT_EQ(window->pendingLevel, 1);
        EXPECT_GE(waited, 0.1);
        EXPECT_LT(used, 0.03) << "of " << waited << " s waited";
        window->held[3] = false;
    }
}

TEST_F(GraphWndWorkerTest, CaptionAndCursorBarMessagesArriveOnTheGuiThreadAfterTheirLevels) {
    const auto arrived = [this](uint32_t id) {
        for (const auto& m : window->messages)
            if (m.id == id)
                return true;
        return false;
    };
    HoldAt(4);
    window->StartGraph();
    ASSERT_TRUE(window->gate.WaitReached());
    // Level 3 is done and level 4 held: the caption refresh comes, the cursor bar does not.
    QElapsedTimer timer;
    timer.start();
    while (!arrived(IGraphWnd::WM_REFRESH_CAPTION) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ProcessEventsFor(20ms);
    ASSERT_EQ(window->messages.size(), 1u);
    EXPECT_EQ(window->messages[0].id, IGraphWnd::WM_REFRESH_CAPTION);
    EXPECT_TRUE(window->messages[0].onGuiThread);

    window->gate.Open();
    window->WaitUntilIdle();
    ProcessEventsFor(30ms);
    ASSERT_EQ(window->messages.size(), 2u);
    EXPECT_EQ(window->messages[1].id, IGraphWnd::WM_FILL_CURSOR_BAR);
    EXPECT_TRUE(window->messages[1].onGuiThread);
    // Posted after level 5 was drawn.
    const std::vector<Event> events = window->Events();
    size_t level5Done = events.size();
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == Event::Done && events[i].level == 5)
            level5Done = i;
    EXPECT_LT(level5Done, window->messages[1].eventsBefore);
}

TEST_F(GraphWndWorkerTest, ClosingDuringLevelFourWaitsForTheStepThenEndsTheWorker) {
    StartAndSettle();
    HoldAt(4);
    window->Request(4);
    ASSERT_TRUE(window->gate.WaitReached());
    {
        ReleaseOnAbort release(*window);
        window->close();
        EXPECT_TRUE(release.sawAbort);
    }
    const std::vector<Event> events = window->Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Event::Done);
    EXPECT_EQ(events.back().level, 4);
    EXPECT_FALSE(window->workerThread.joinable());
    EXPECT_FALSE(window->GetSafeHwnd());
    // Requests after the end are ignored.
    EXPECT_EQ(window->TryRequestUpdate(2), 0);
}

// Replays a log: every run starts where nothing below it is stale (a request logged after
// the worker's previous step may come after the run's start and abort it), and after the last
// run every request has reached every level it touched.
void CheckNoRequestLost(const std::vector<Event>& events) {
    std::array<int, 7> requested{};    // per level: requests that touched it
    std::array<int, 7> fresh{};        // per level: requests its last finished step included
    std::array<int, 7> snapshot{};     // per level: requests when its running step began
    std::array<int, 7> beforeWorker{}; // requested[] at the worker's previous step
    int previous = -1;
    int runs = 0;
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::Request:
            for (int k = e.level; k <= 6; ++k)
                ++requested[k];
            break;
        case Event::Enter:
            if (e.level != previous + 1) {
                ++runs;
                for (int k = 2; k < e.level; ++k)
                    ASSERT_GE(fresh[k], beforeWorker[k])
                        << "run " << runs << " started at " << e.level << " over a stale level " << k;
            }
            previous = e.level;
            snapshot[e.level] = requested[e.level];
            beforeWorker = requested;
            break;
        case Event::Done:
            fresh[e.level] = snapshot[e.level];
            beforeWorker = requested;
            break;
        }
    }
    EXPECT_GT(runs, 50);
    for (int k = 2; k <= 6; ++k)
        EXPECT_EQ(fresh[k], requested[k]) << "a request did not reach level " << k;
}

TEST_F(GraphWndWorkerTest, ManyRandomRequestsRunInOrderFromTheRightLevelAndNoneIsLost) {
    window->maxSleepUs = 300;
    window->failPercent = 3;
    window->StartGraph();
    std::mt19937 random(71);
    for (int i = 0; i < 1000; ++i) {
        window->Request(2 + int(random() % 5));
        // Bursts and pauses about as long as a run, so runs are cut at every level and
        // some end.
        if (random() % 2 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    window->WaitUntilIdle();
    // A last run redoes whatever the last failure left undone.
    window->failPercent = 0;
    window->Request(6);
    window->WaitUntilIdle();
    std::vector<Event> events = window->Events();
    // The start's own request comes first.
    events.insert(events.begin(), Event{Event::Request, 2});
    CheckNoRequestLost(events);
    EXPECT_EQ(window->pendingLevel, 1);
    EXPECT_EQ(window->abortRequested, 0);
}

} // namespace
