#include "app/TerminationKeeps.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "platform/ui/GuiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace termination {
namespace {

std::mutex g_lock;
std::condition_variable g_sectionsEnded;
int g_sections = 0;
bool g_pagesClaimed = false;
// The claim's keep runs.
bool g_claimOpen = false;
std::vector<std::pair<const void*, KeptPagesCopy>> g_copies;

void OpenSection() {
    std::lock_guard lock(g_lock);
    ++g_sections;
}

void CloseSection(bool claim = false) {
    {
        std::lock_guard lock(g_lock);
        --g_sections;
        if (claim)
            g_claimOpen = false;
    }
    g_sectionsEnded.notify_all();
}

// Waits under the lock until done answers true, at most maxWaitMs, or until stop answers true.
template <typename Done>
bool WaitUntil(std::unique_lock<std::mutex>& lock, int maxWaitMs, const std::function<bool()>& stop,
               int pollMs, Done done) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(maxWaitMs);
    const auto slice = std::chrono::milliseconds(std::max(pollMs, 1));
    for (;;) {
        if (g_sectionsEnded.wait_until(lock, stop ? std::min(end, Clock::now() + slice) : end, done))
            return true;
        if (Clock::now() >= end)
            return false;
        lock.unlock();
        const bool stopped = stop();
        lock.lock();
        if (stopped)
            return done();
    }
}

bool IsPress(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

// A pointer moved with no button held changes nothing a page keeps: it is not described again
// for it, as the pointer moves many times a second.
bool IsHover(const QEvent* event) {
    const auto* mouse = event->type() == QEvent::MouseMove ? static_cast<const QMouseEvent*>(event) : nullptr;
    return mouse && mouse->buttons() == Qt::NoButton;
}

// The copies are described anew before a press reaches its window (whose handler may wait on a
// server or a lock at once), and when the loop goes idle after the user's input.
class PagesWatch final : public QObject {
public:
    explicit PagesWatch(CMainFrame* frame) : m_frame(frame) {
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_changed)
                    Describe();
            });
    }
    void Follow(CMainFrame* frame) {
        m_frame = frame;
        m_changed = true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if ((platform::ui::InputBlocker::IsUserInput(event) && !IsHover(event)) ||
            event->type() == QEvent::Drop) {
            // What came of earlier work (a command, a page opened by code) is taken as well.
            if (IsPress(event) && !SameAsLast(event))
                Describe();
            m_changed = true;
        }
        return false;
    }

private:
    // An event handed on to the parents of its receiver is seen once for each.
    bool SameAsLast(const QEvent* event) {
        const auto* input = dynamic_cast<const QInputEvent*>(event);
        const quint64 stamp = input ? input->timestamp() : 0;
        const bool same = event == m_lastPress && event->type() == m_lastType && stamp == m_lastStamp;
        m_lastPress = event;
        m_lastType = event->type();
        m_lastStamp = stamp;
        return same;
    }
    void Describe() {
        m_changed = false;
        std::vector<std::pair<const void*, KeptPagesCopy>> copies;
        if (m_frame)
            for (CDBChild* window : m_frame->GetDbChildren())
                if (KeptPagesCopy copy = window->DescribeKeptPages(); !copy.text.isEmpty())
                    copies.emplace_back(window, std::move(copy));
        std::lock_guard lock(g_lock);
        g_copies = std::move(copies);
    }

    QPointer<CMainFrame> m_frame;
    bool m_changed = true;
    const QEvent* m_lastPress = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastStamp = 0;
};

} // namespace

KeepSection::KeepSection() {
    OpenSection();
}

KeepSection::~KeepSection() {
    CloseSection();
}

void WatchPagesOf(CMainFrame* frame) {
    static QPointer<PagesWatch> watch;
    if (!QCoreApplication::instance())
        return;
    if (watch)
        watch->Follow(frame);
    else
        watch = new PagesWatch(frame);
}

void ForgetPagesOf(const void* window) {
    std::lock_guard lock(g_lock);
    std::erase_if(g_copies, [window](const auto& copy) { return copy.first == window; });
}

PagesKeepClaim::PagesKeepClaim() {
    std::lock_guard lock(g_lock);
    if (g_pagesClaimed)
        return;
    g_pagesClaimed = m_claimed = g_claimOpen = true;
    ++g_sections;
}

PagesKeepClaim::~PagesKeepClaim() {
    if (m_claimed)
        CloseSection(true);
}

bool WaitForSections(int maxWaitMs, const std::function<bool()>& stop, int pollMs) {
    std::unique_lock lock(g_lock);
    return WaitUntil(lock, maxWaitMs, stop, pollMs, [] { return g_sections == 0; });
}

bool KeepPagesFromCopies(int maxWaitMs, const std::function<bool()>& stop, int pollMs) {
    std::vector<std::pair<const void*, KeptPagesCopy>> copies;
    {
        std::unique_lock lock(g_lock);
        // The GUI thread's own keep may have begun just after the wait for the sections ended: the
        // process does not end while it writes.
        if (g_pagesClaimed)
            return WaitUntil(lock, maxWaitMs, stop, pollMs, [] { return !g_claimOpen; });
        g_pagesClaimed = true;
        copies = g_copies;
    }
    for (const auto& copy : copies)
        CDBChild::StoreKeptPages(copy.second);
    return true;
}

} // namespace termination
