#pragma once

// A painter for the tests. Draw lays the area out over the whole rectangle and draws a known
// pattern into the base image (the background with a block over the middle half), or fails
// with a set error kind, or holds until released or aborted. The overlay pass copies the base
// image and draws a one-pixel cursor line. Calls are counted; the movables are the test's.
#include "controls/GraphStyleSet.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphWnd.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace graph_test {

constexpr QRgb kPatternBlue = 0xFF2858C8;  // qRgb(40, 88, 200)
constexpr QRgb kOverlayGreen = 0xFF00A000; // qRgb(0, 160, 0)

class CGraphTestPainter : public IGraph {
public:
    explicit CGraphTestPainter(IGraphWnd* owner = nullptr, int painterCode = 0)
        : IGraph(owner, painterCode) {}

    // The block of the pattern inside a drawing rectangle: its middle half.
    static QRect PatternRect(const RECT& r) {
        const int w = r.Width();
        const int h = r.Height();
        return QRect(r.left + w / 4, r.top + h / 4, w / 2, h / 2);
    }

    // Draw fails with the error kind until Succeed.
    void FailWith(int errorKind) {
        m_failKind = errorKind;
        m_fail = true;
    }
    void Succeed() { m_fail = false; }

    // The next Draw holds until ReleaseDraw or the owner's abort flag.
    void HoldDraw() {
        std::lock_guard<std::mutex> guard(m_holdMutex);
        m_hold = true;
    }
    void ReleaseDraw() {
        {
            std::lock_guard<std::mutex> guard(m_holdMutex);
            m_hold = false;
        }
        m_holdCv.notify_all();
    }
    // True once a Draw is holding.
    bool WaitUntilHeld(int timeoutMs = 5000) {
        std::unique_lock<std::mutex> guard(m_holdMutex);
        return m_holdCv.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_holding; });
    }

    int Draw(Dc* target, const RECT* client) override {
        ++drawCalls;
        Hold();
        if (m_fail) {
            SetErrorKind(m_failKind);
            return 0;
        }
        Dc* base = GetBaseImage().GetDC();
        if (!target || !client || !base) {
            SetErrorKind(kErrorNullPointer);
            return 0;
        }
        QMutexLocker guard(&GetLock());
        GetArea().LayoutPlain(client->ToQRect(), false);
        base->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
        base->FillSolidRect(RECT::FromQRect(PatternRect(*client)), QColor::fromRgb(kPatternBlue));
        CopyBase(target);
        return 1;
    }
    int DrawOverlays(Dc* target) override {
        ++overlayCalls;
        if (!target)
            return 0;
        QMutexLocker guard(&GetLock());
        CopyBase(target);
        if (cursorX >= 0) {
            const QRect plot = GetArea().GetGraphRect();
            target->FillSolidRect({cursorX, plot.top(), cursorX + 1, plot.top() + plot.height()},
                                  QColor::fromRgb(kOverlayGreen));
        }
        return 1;
    }
    int RedrawOverlays() override { return DrawOverlays(GetDisplayImage().GetDC()); }
    int DrawFinalPass(Dc* target) override {
        ++finalCalls;
        return IGraph::DrawFinalPass(target);
    }
    int GetMovables(std::vector<IMovable*>& list) override {
        list.insert(list.end(), movables.begin(), movables.end());
        return movables.empty() ? 0 : 1;
    }
    void OnMouseMove(uint32_t flags, POINT point) override {
        if (GetOwner())
            GetOwner()->OnPainterMouseMove(flags, point);
    }
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override {
        lastWheelKeys = keys;
        lastWheelDelta = delta;
        lastWheelPoint = screenPoint;
        return 0;
    }
    void OnSize(uint32_t, int cx, int cy) override { CreateImages(cx, cy, true); }
    void OnPaint() override {
        ++paints;
        IGraph::OnPaint();
    }

    std::atomic<int> paints{0};
    // When the timer ticked (ms of the monotonic clock, GUI thread), and the ticks that came on
    // another thread.
    std::vector<qint64> tickTimes;
    std::atomic<int> timerTicksOffGui{0};

    std::atomic<int> drawCalls{0};
    std::atomic<int> overlayCalls{0};
    std::atomic<int> finalCalls{0};
    // The x of the overlay's cursor line; -1 for none.
    std::atomic<int> cursorX{-1};
    std::vector<IMovable*> movables;
    uint32_t lastWheelKeys = 0;
    int lastWheelDelta = 0;
    POINT lastWheelPoint{-1, -1};

protected:
    void OnTimer(uintptr_t id) override {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++timerTicksOffGui;
        else
            tickTimes.push_back(QDateTime::currentMSecsSinceEpoch());
        IGraph::OnTimer(id);
    }
    int OnCreate() override {
        CreateImages(width(), height(), false);
        return 0;
    }

private:
    void CopyBase(Dc* target) {
        QMutexLocker guard(&GetLock());
        const QImage& image = GetBaseImage().GetBitmap();
        target->BitBlt(0, 0, image.width(), image.height(), image, 0, 0);
    }
    void Hold() {
        std::unique_lock<std::mutex> guard(m_holdMutex);
        if (!m_hold)
            return;
        m_holding = true;
        m_holdCv.notify_all();
        while (m_hold && !IsAborted())
            m_holdCv.wait_for(guard, std::chrono::milliseconds(2));
        // The owner's abort flag lasts only while it waits; a test that polls it can miss it.
        if (m_hold)
            heldUntilAbort = true;
        // One drawing is held; the next ones draw at once.
        m_hold = false;
        m_holding = false;
    }

public:
    // The held drawing ended at the owner's abort, not at ReleaseDraw.
    std::atomic<bool> heldUntilAbort{false};

private:
    std::atomic<bool> m_fail{false};
    std::atomic<int> m_failKind{0};
    std::mutex m_holdMutex;
    std::condition_variable m_holdCv;
    bool m_hold = false;
    bool m_holding = false;
};

} // namespace graph_test
