#pragma once

// What the painter tests share: a graph window that owns the painter under test and records
// what the painter asks of it (requested levels, pending-update waits, mouse, key and cursor
// notifications, legend posts), with a kind code the test sets; a fixture that pins the style
// and makes the window with its painter of 800 x 500; pixel probes at values put through the
// painter's transforms; a clock for short and long clicks; and the picture save.
#include "OverlayTestSupport.h"

#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "core/TickSource.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphWnd.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMutexLocker>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace painter_test {

// The pinned colours (COLORREF and as QColor).
constexpr COLORREF kBackground = overlay_test::kWhite;
constexpr COLORREF kAxis = overlay_test::kBlack;
constexpr COLORREF kGrid = 0xBEBEBE;         // (190, 190, 190)
constexpr COLORREF kSignal = 0xC80000;       // (0, 0, 200)
constexpr COLORREF kSignalSecond = 0x00A0FF; // (255, 160, 0)
constexpr COLORREF kCursor = 0x00C800;       // (0, 200, 0)
inline QColor ToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The size every painter is tested at unless a test says otherwise.
constexpr int kPainterWidth = 800;
constexpr int kPainterHeight = 500;

// The tick clock the painters' short-click test reads; Advance moves it.
inline std::atomic<uint64_t>& TestTicks() {
    static std::atomic<uint64_t> ticks{1000000};
    return ticks;
}
inline uint64_t TestTickSource() {
    return TestTicks().load();
}
inline void AdvanceTicks(uint64_t ms) {
    TestTicks() += ms;
}

// The owner of the painter under test. Nothing is started: requests are recorded, not run.
class PainterTestOwner : public IGraphWnd {
public:
    PainterTestOwner() : IGraphWnd(nullptr, nullptr) {}

    int GetGraphWndKind() const override { return kind; }
    int TryRequestUpdate(int level) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_levels.push_back(level);
        return 1;
    }
    int FinishPendingUpdate() override {
        ++finishCalls;
        return 1;
    }
    void OnPainterLButtonDown(uint32_t flags, POINT point) override { Note("down", flags, point); }
    void OnPainterLButtonUp(uint32_t flags, POINT point, IGraph*) override { Note("up", flags, point); }
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph*, IMovable*) override {
        Note("dblclk", flags, point);
    }
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph*, IMovable*) override {
        Note("menu", flags, point);
    }
    void OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph*) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_keys.push_back(key);
    }
    void OnPainterCursorReleased(ICCursor* cursor) override {
        ++cursorReleases;
        releasedCursor = cursor;
    }
    intptr_t OnLegendItemClicked(uintptr_t index, intptr_t) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_legendPosts.push_back(int(index));
        return 1;
    }
    void DestroyPainters() override {
        for (IGraph* painter : painters) {
            painter->DestroyWindow();
            delete painter;
        }
        painters.clear();
    }

    // --- What was recorded ---
    std::vector<int> Levels() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_levels;
    }
    // The last requested level; 0 when none.
    int LastLevel() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_levels.empty() ? 0 : m_levels.back();
    }
    std::vector<std::string> Notes() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_notes;
    }
    std::vector<uint32_t> Keys() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_keys;
    }
    std::vector<int> LegendPosts() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_legendPosts;
    }
    void ClearRecords() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_levels.clear();
        m_notes.clear();
        m_keys.clear();
        m_legendPosts.clear();
        finishCalls = 0;
        cursorReleases = 0;
    }

    int kind = kGraphWndOther;
    std::vector<IGraph*> painters;
    std::atomic<int> finishCalls{0};
    std::atomic<int> cursorReleases{0};
    ICCursor* releasedCursor = nullptr;

protected:
    // "kind flags x y"
    void Note(const char* what, uint32_t flags, POINT point) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_notes.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(point.x) +
                          " " + std::to_string(point.y));
    }
    mutable std::mutex m_mutex;

private:
    std::vector<int> m_levels;
    std::vector<std::string> m_notes;
    std::vector<uint32_t> m_keys;
    std::vector<int> m_legendPosts;
};

// Runs the GUI thread's events until the condition holds or the time is up (generous for the
// sanitizer builds).
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// --- Images and probes ---
inline QImage DisplayImage(IGraph& painter) {
    QMutexLocker guard(&painter.GetLock());
    return painter.GetDisplayImage().GetBitmap().copy();
}
inline QImage BaseImage(IGraph& painter) {
    QMutexLocker guard(&painter.GetLock());
    return painter.GetBaseImage().GetBitmap().copy();
}
inline QImage ExtraImage(IGraph& painter) {
    QMutexLocker guard(&painter.GetLock());
    return painter.GetExtraImage().GetBitmap().copy();
}

inline QColor ColorAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}
inline bool IsColor(QColor c, QColor expected, int tol = 40) {
    return std::abs(c.red() - expected.red()) <= tol && std::abs(c.green() - expected.green()) <= tol &&
           std::abs(c.blue() - expected.blue()) <= tol;
}
inline bool IsColorAt(const QImage& image, int x, int y, QColor expected, int tol = 40) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           IsColor(image.pixelColor(x, y), expected, tol);
}
// A pixel of the colour in the rectangle (right and bottom included).
inline bool AnyColorIn(const QImage& image, QRect r, QColor color, int tol = 40) {
    return overlay_test::AnyOfColor(image, r.left(), r.top(), r.right(), r.bottom(), color, tol);
}
// The pixels of the colour in the column between y0 and y1 (both included).
inline int CountInColumn(const QImage& image, int x, int y0, int y1, QColor color, int tol = 40) {
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(y1, image.height() - 1); ++y)
        n += IsColorAt(image, x, y, color, tol) ? 1 : 0;
    return n;
}
inline int CountInRow(const QImage& image, int y, int x0, int x1, QColor color, int tol = 40) {
    int n = 0;
    for (int x = std::max(0, x0); x <= std::min(x1, image.width() - 1); ++x)
        n += IsColorAt(image, x, y, color, tol) ? 1 : 0;
    return n;
}
// The box of the pixels of the colour inside the region; empty when there are none.
inline QRect ColorBox(const QImage& image, QRect region, QColor color, int tol = 40) {
    region &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (IsColor(image.pixelColor(x, y), color, tol)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
// The box of the dark (text) pixels inside the region.
inline QRect InkBox(const QImage& image, QRect region) {
    region &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 110 && c.green() < 110 && c.blue() < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The pixel of a value through a transform (nearest whole pixel).
inline int PixelOf(const ITransform* transform, double value) {
    return int(std::lround(transform->Transform(value)));
}
// The pixel of (x, y) through the painter's current transforms; (-1, -1) without them.
inline QPoint PixelOf(IGraph& painter, double x, double y) {
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    painter.GetTransforms(&tx, &ty);
    if (!tx || !ty)
        return {-1, -1};
    return {PixelOf(tx, x), PixelOf(ty, y)};
}

// Draw into the display image over the client rectangle less its last row and column, then the
// overlays whatever Draw answered; Draw's answer.
inline int DrawWithOverlays(IGraph& painter) {
    platform::ui::RECT r;
    painter.GetPlotClientRect(&r);
    const int result = painter.Draw(painter.GetDisplayImage().GetDC(), &r);
    painter.RedrawOverlays();
    return result;
}

// Saves the picture as "graphs-<name>.png" in the artefact folder.
inline void SavePicture(const QImage& image, const std::string& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-") + QString::fromStdString(name) +
               QStringLiteral(".png"));
}

// The style and the settings pinned (and put back afterwards), the test clock in place and an owner of client size 800 x 500
// (or the size given) shown in a host widget. Painters are made with MakePainter and belong to the owner; the
// owner is destroyed at the end.
template <class Owner = PainterTestOwner> class PainterFixtureT : public overlay_test::OverlayFixture {
protected:
    void SetUp() override {
        m_SavedStyle = g_GraphStyleSet;
        m_SavedSettings = g_UserGlobalSettings;
        OverlayFixture::SetUp();
        g_GraphStyleSet.SetGrid(kGrid);
        g_GraphStyleSet.SetSignal(1, kSignal);
        g_GraphStyleSet.SetSignalSecond(kSignalSecond);
        g_GraphStyleSet.SetCursor(kCursor);
        // The settings' defaults as a settings file without these keys gives them.
        g_UserGlobalSettings.Grid = 4;
        g_UserGlobalSettings.DrawMod = 11;
        g_UserGlobalSettings.SpecTpAxeTypeX = 1;
        g_UserGlobalSettings.SpecTpAxeTypeY = 1;
        SetTickSource(&TestTickSource);
        m_Host = std::make_unique<QWidget>();
        m_Host->resize(kPainterWidth + 100, kPainterHeight + 100);
        m_Host->show();
    }
    void TearDown() override {
        if (m_Owner) {
            m_Owner->DestroyWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_Owner = nullptr;
        }
        m_Host.reset();
        SetTickSource(nullptr);
        OverlayFixture::TearDown();
        g_GraphStyleSet = m_SavedStyle;
        g_UserGlobalSettings = m_SavedSettings;
    }

    // The owner, made on first use, its client area of the size.
    Owner* GetOwner(int width = kPainterWidth, int height = kPainterHeight) {
        if (m_Owner)
            return m_Owner;
        m_Owner = new Owner();
        m_Owner->Create(m_Host.get(), {0, 0, width + 40, height + 60},
                        platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1);
        const platform::ui::RECT client = m_Owner->GetClientRect();
        m_Owner->resize(m_Owner->width() + width - client.Width(),
                        m_Owner->height() + height - client.Height());
        m_Host->resize(std::max(m_Host->width(), m_Owner->width()),
                       std::max(m_Host->height(), m_Owner->height()));
        QCoreApplication::processEvents();
        return m_Owner;
    }

    // A painter made by the factory as a child over the owner's whole client area, with the
    // owner's abort flag; the painter's images are of the client size.
    template <class Painter>
    Painter* MakePainter(const std::function<Painter*(Owner*)>& make, int width = kPainterWidth,
                         int height = kPainterHeight) {
        Owner* owner = GetOwner(width, height);
        Painter* painter = make(owner);
        const QRect r = owner->ClientToWidget(QRect(0, 0, width, height));
        painter->Create(owner, platform::ui::RECT::FromQRect(r),
                        platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100 + int(owner->painters.size()));
        painter->SetAbortFlag(&owner->abortRequested);
        owner->painters.push_back(painter);
        QCoreApplication::processEvents();
        return painter;
    }
    template <class Painter> Painter* MakePainter(int width = kPainterWidth, int height = kPainterHeight) {
        return MakePainter<Painter>([](Owner* owner) { return new Painter(owner, 0); }, width, height);
    }

    // --- Mouse on the painter widget, the test clock moved between press and release ---
    static void Press(QWidget* w, QPoint p, Qt::KeyboardModifiers keys = {},
                      Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(w, b, keys, p);
    }
    static void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton,
                     Qt::KeyboardModifiers keys = {}) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, held,
                          keys);
        QCoreApplication::sendEvent(w, &event);
    }
    static void Release(QWidget* w, QPoint p, uint64_t heldMs = 500, Qt::KeyboardModifiers keys = {},
                        Qt::MouseButton b = Qt::LeftButton) {
        AdvanceTicks(heldMs);
        QTest::mouseRelease(w, b, keys, p);
    }
    // Press, moves in steps to the end, release after the time.
    static void Drag(QWidget* w, QPoint from, QPoint to, uint64_t heldMs = 500,
                     Qt::KeyboardModifiers keys = {}) {
        Press(w, from, keys);
        for (int i = 1; i <= 4; ++i)
            Move(w, from + (to - from) * i / 4, Qt::LeftButton, keys);
        Release(w, to, heldMs, keys);
    }
    static void Wheel(QWidget* w, QPoint p, int delta, Qt::KeyboardModifiers keys = {}) {
        QWheelEvent event(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          keys, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &event);
    }

    std::unique_ptr<QWidget> m_Host;
    Owner* m_Owner = nullptr;
    CGraphStyleSet m_SavedStyle;
    cUserGlobalSettings m_SavedSettings;
};

using PainterFixture = PainterFixtureT<PainterTestOwner>;

} // namespace painter_test
