// The painter base on the offscreen platform: its images and texts, the worker-side drawing
// with everything widget-side posted, keys and mouse towards its owner, the image output into
// another context, the axis captions and the hover of movables; and the two window helpers.
#include "GraphTestPainter.h"
#include "OverlayTestSupport.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/web/SimpleBrowser.h"
#include "core/TickSource.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/base/Movable.h"
#include "graphs/common/MouseZoom.h"
#include "platform/ui/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <thread>

using graph_test::CGraphTestPainter;
using graph_test::kOverlayGreen;
using graph_test::kPatternBlue;
using overlay_test::SaveArtefact;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Spins the event loop until the condition holds or the time is up (generous: the sanitizer
// builds run many times slower).
bool GraphPainterWaitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets the event loop run for the time.
void RunEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool IsDark(QRgb c) {
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}

// The box of the dark (text) pixels inside the region; empty when there are none.
QRect GraphPainterInkBox(const QImage& image, QRect region = {}) {
    if (region.isNull())
        region = image.rect();
    region &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (IsDark(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QSize TextSize(const QString& text) {
    RECT r;
    CalcTextRect(&g_GraphStyleSet.fntAxis, text, &r);
    return {r.Width(), r.Height()};
}

// Text of the width drawn bottom-centred on the point: its ink spans the width about x and
// ends above y.
void ExpectTextAt(const QImage& image, const QString& text, POINT bottomCentre) {
    SCOPED_TRACE(text.toStdString());
    const QRect ink = GraphPainterInkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    const int width = TextSize(text).width();
    EXPECT_NEAR(ink.width(), width, 4);
    EXPECT_NEAR(ink.center().x(), bottomCentre.x, 3);
    EXPECT_LE(ink.bottom(), bottomCentre.y);
    EXPECT_GE(ink.bottom(), bottomCentre.y - 6);
}

// A graph window with one test painter over its client area, recording what reaches it.
class PainterOwnerWnd : public IGraphWnd {
public:
    PainterOwnerWnd() : IGraphWnd(nullptr, nullptr) {}

    void CreatePainters() override {
        painter = new CGraphTestPainter(this, 7);
        const QRect r = ClientToWidget(GetClientRect().ToQRect());
        painter->Create(this, RECT::FromQRect(r), platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
        painter->SetAbortFlag(&abortRequested);
    }
    int LoadGraphData() override { return 1; }
    int PrepareGraphData() override { return 1; }
    int AssignPainterData() override { return 1; }
    int DrawPainters() override {
        ++level4;
        if (!painter)
            return 0;
        if (timerWhileDrawing)
            painter->StartDrawTimer();
        const int result = painter->DrawContent();
        if (timerWhileDrawing)
            painter->KillDrawTimer();
        return result;
    }
    void DrawPainterOverlays() override {
        ++level5;
        if (painter)
            painter->RedrawOverlays();
    }
    void RefreshPainters(bool) override {
        if (painter)
            painter->InvalidateLocked();
    }
    void DestroyPainters() override {
        if (!painter)
            return;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    }
    void OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph*) override { keys.push_back(key); }
    // Mouse notifications as "kind flags x y movable".
    void OnPainterLButtonDown(uint32_t flags, POINT point) override { Note("down", flags, point, nullptr); }
    void OnPainterLButtonUp(uint32_t flags, POINT point, IGraph*) override {
        Note("up", flags, point, nullptr);
    }
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph*, IMovable* movable) override {
        Note("dblclk", flags, point, movable);
    }
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph*, IMovable* movable) override {
        Note("menu", flags, point, movable);
    }
    void OnChildFocus() override {
        ++childFocus;
        IGraphWnd::OnChildFocus();
    }
    void Note(const char* kind, uint32_t flags, POINT point, IMovable* movable) {
        mouse.push_back(std::string(kind) + " " + std::to_string(flags) + " " + std::to_string(point.x) +
                        " " + std::to_string(point.y) + (movable ? " movable" : ""));
    }
    std::vector<std::string> mouse;
    int childFocus = 0;
    void OnPainterCursorReleased(ICCursor* cursor) override {
        ++cursorReleases;
        releasedCursor = cursor;
    }

    CGraphTestPainter* painter = nullptr;
    std::atomic<int> level4{0};
    std::atomic<int> level5{0};
    std::atomic<bool> timerWhileDrawing{false};
    std::vector<uint32_t> keys;
    int cursorReleases = 0;
    ICCursor* releasedCursor = reinterpret_cast<ICCursor*>(1);
};

// A movable whose hit and cursor kind the test sets.
class FakeMovable : public IMovable {
public:
    FakeMovable(int type, int cursorKind) : m_type(type), m_cursor(cursorKind) {}
    int GetType() const override { return m_type; }
    int HitTest(const ITransform*, const ITransform*, const RECT*, POINT) override { return hit; }
    int GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) override {
        return m_cursor;
    }
    int hit = 0;

private:
    int m_type;
    int m_cursor;
};

class GraphPainterTest : public overlay_test::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        m_Host = std::make_unique<QWidget>();
        m_Host->resize(420, 320);
        m_Host->show();
    }
    void TearDown() override {
        if (m_Window) {
            m_Window->DestroyWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        m_Host.reset();
        SetTickSource(nullptr);
        OverlayFixture::TearDown();
    }

    // A window over the host, started and idle after its first run.
    PainterOwnerWnd* StartWindow() {
        m_Window = new PainterOwnerWnd();
        m_Window->Create(m_Host.get(), {0, 0, 400, 300}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                         1);
        m_Window->StartGraph();
        WaitIdle();
        return m_Window;
    }
    void WaitIdle() {
        ASSERT_TRUE(GraphPainterWaitFor([this] { return m_Window->pendingLevel.load() <= 1; }));
        QCoreApplication::processEvents();
    }
    // A painter of its own, without owner.
    std::unique_ptr<CGraphTestPainter> LonePainter(int width = 300, int height = 200) {
        auto painter = std::make_unique<CGraphTestPainter>();
        painter->Create(m_Host.get(), {10, 10, 10 + width, 10 + height},
                        platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 5);
        return painter;
    }
    static QImage Display(IGraph& painter) {
        QMutexLocker guard(&painter.GetLock());
        return painter.GetDisplayImage().GetBitmap().copy();
    }

    std::unique_ptr<QWidget> m_Host;
    PainterOwnerWnd* m_Window = nullptr;
};

} // namespace

TEST_F(GraphPainterTest, NoDataShowsOnlyTheNoDataTextCentredWithoutDrawing) {
    auto painter = LonePainter();
    painter->SetNoData(true);
    EXPECT_EQ(painter->DrawContent(), 1);
    EXPECT_EQ(painter->drawCalls, 0);
    const QImage image = Display(*painter);
    // Centred on the plot client rectangle (0, 0, 299, 199), bottom-aligned on its middle.
    ExpectTextAt(image, QStringLiteral("No Data"), {299 / 2, 199 / 2});
    // Nothing but the text on the background: no pattern blue anywhere.
    EXPECT_FALSE(overlay_test::AnyOfColor(image, 0, 0, 299, 199, QColor::fromRgb(kPatternBlue), 20));
    SaveArtefact(image, "graphs-painter-nodata.png");
}

TEST_F(GraphPainterTest, ResizeRecreatesTheImagesAtTheClientSizeWithTheLoadingText) {
    auto painter = LonePainter();
    painter->resize(200, 120);
    QCoreApplication::processEvents();
    const QImage display = Display(*painter);
    ASSERT_EQ(display.size(), QSize(200, 120));
    EXPECT_EQ(painter->GetBaseImage().GetBitmap().size(), QSize(200, 120));
    ExpectTextAt(display, QStringLiteral("Loading.."), {199 / 2, 119 / 2});
    EXPECT_TRUE(GraphPainterInkBox(painter->GetBaseImage().GetBitmap()).isEmpty());
    // The worker's client rectangle follows the new size.
    RECT plot;
    std::thread([&] { painter->GetPlotClientRect(&plot); }).join();
    EXPECT_EQ(plot, (RECT{0, 0, 199, 119}));
}

TEST_F(GraphPainterTest, FailedDrawShowsTheErrorKindsTextAndStillAnswersOne) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {3, "Error: Null scale pointer"},
        {9, "Error: Unknown"},
        {1, "Error: Cant create transform"},
    };
    auto painter = LonePainter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        painter->FailWith(c.kind);
        const int drawsBefore = painter->drawCalls;
        EXPECT_EQ(painter->DrawContent(), 1);
        EXPECT_EQ(painter->drawCalls, drawsBefore + 1);
        ExpectTextAt(Display(*painter), QString::fromLatin1(c.text), {299 / 2, 199 / 2});
    }
    // The painter stays usable: the next drawing shows the graph.
    painter->Succeed();
    EXPECT_EQ(painter->DrawContent(), 1);
    const QImage image = Display(*painter);
    EXPECT_EQ(image.pixel(150, 100), kPatternBlue);
    EXPECT_TRUE(GraphPainterInkBox(image).isEmpty());
}

namespace {
uint64_t g_graphPainterNow = 0;
uint64_t TestClock() {
    return g_graphPainterNow;
}
} // namespace

TEST_F(GraphPainterTest, ShortClickIsAtMostAHundredMillisecondsOnTheTickSource) {
    SetTickSource(&TestClock);
    auto painter = LonePainter();
    const struct {
        uint64_t held;
        int expected;
    } cases[] = {{100, 1}, {101, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        g_graphPainterNow = 1000;
        QTest::mousePress(painter.get(), Qt::LeftButton, {}, QPoint(40, 40));
        g_graphPainterNow = 1000 + c.held;
        QTest::mouseRelease(painter.get(), Qt::LeftButton, {}, QPoint(40, 40));
        EXPECT_EQ(painter->WasShortClick(), c.expected);
        // The press is used up.
        EXPECT_EQ(painter->WasShortClick(), 0);
    }
    EXPECT_EQ(painter->WasShortClick(), 0);
}

TEST_F(GraphPainterTest, EscClearsADragRectangleOnlyElseReachesTheOwnerUnlessMovablesTakeIt) {
    PainterOwnerWnd* window = StartWindow();
    CGraphTestPainter* painter = window->painter;
    ASSERT_NE(painter, nullptr);
    const int draws = window->level4;
    const int overlays = window->level5;

    painter->GetDragRect().start = {10, 10};
    painter->GetDragRect().end = {80, 60};
    QTest::keyClick(painter, Qt::Key_Escape);
    WaitIdle();
    EXPECT_FALSE(IsDragRectangleSet(&painter->GetDragRect()));
    EXPECT_TRUE(window->keys.empty());
    EXPECT_EQ(window->level5, overlays + 1);
    EXPECT_EQ(window->level4, draws);

    QTest::keyClick(painter, Qt::Key_Escape);
    QTest::keyClick(painter, Qt::Key_A);
    QTest::keyClick(painter, Qt::Key_Tab);
    EXPECT_EQ(window->keys, (std::vector<uint32_t>{platform::ui::VK_ESCAPE, 'A', platform::ui::VK_TAB}));

    // With movables, Esc and Home set the waterfall overlay's hit state and redraw the overlays.
    FakeMovable angle(kMovableWfAngleOverlap, 1);
    FakeMovable label(kMovableLabel, 1);
    painter->movables = {&label, &angle};
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Home}) {
        SCOPED_TRACE(key);
        angle.SetHitState(0);
        window->keys.clear();
        const int before = window->level5;
        QTest::keyClick(painter, key);
        WaitIdle();
        EXPECT_EQ(angle.GetHitState(), 1);
        EXPECT_EQ(label.GetHitState(), 0);
        EXPECT_TRUE(window->keys.empty());
        EXPECT_EQ(window->level5, before + 1);
    }
    // Other keys still reach the owner.
    QTest::keyClick(painter, Qt::Key_End);
    EXPECT_EQ(window->keys, (std::vector<uint32_t>{platform::ui::VK_END}));
    painter->movables.clear();
}

TEST_F(GraphPainterTest, DrawingNoticeOnlyWhileTheOwnerUpdatesAtTheAreasMiddle) {
    PainterOwnerWnd* window = StartWindow();
    CGraphTestPainter* painter = window->painter;
    const QImage idle = Display(*painter);
    EXPECT_EQ(painter->ShowDrawingText(), 0);
    EXPECT_EQ(Display(*painter), idle);

    painter->HoldDraw();
    ASSERT_EQ(window->TryRequestUpdate(4), 1);
    ASSERT_TRUE(painter->WaitUntilHeld());
    EXPECT_EQ(painter->ShowDrawingText(), 0);
    const QImage busy = Display(*painter);
    // The area is the whole plot client rectangle of the last drawing.
    const QRect area = painter->GetArea().GetRect();
    const POINT middle{(area.x() + area.x() + area.width()) / 2, (area.y() + area.y() + area.height()) / 2};
    ExpectTextAt(busy, QStringLiteral("Drawing.."), middle);
    // Drawn over the base image: the pattern is still there around the text.
    const QRect block = CGraphTestPainter::PatternRect(RECT::FromQRect(area));
    EXPECT_EQ(busy.pixel(block.left() + 2, block.top() + 2), kPatternBlue);
    SaveArtefact(busy, "graphs-painter-drawing.png");
    painter->ReleaseDraw();
    WaitIdle();
}

TEST_F(GraphPainterTest, DrawingTimerStartedOnTheWorkerTicksOnTheGuiThreadTwiceASecond) {
    PainterOwnerWnd* window = StartWindow();
    CGraphTestPainter* painter = window->painter;
    window->timerWhileDrawing = true;
    painter->HoldDraw();
    const qint64 requested = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(window->TryRequestUpdate(4), 1);
    ASSERT_TRUE(painter->WaitUntilHeld());
    ASSERT_TRUE(GraphPainterWaitFor([&] { return painter->tickTimes.size() >= 2; }));
    // Half a second after the start, then half a second apart (a little slack for the clock).
    EXPECT_GE(painter->tickTimes[0] - requested, IGraph::kDrawTimerMs - 20);
    EXPECT_GE(painter->tickTimes[1] - painter->tickTimes[0], IGraph::kDrawTimerMs - 20);
#ifndef __SANITIZE_THREAD__
    // Under the thread checker a tick's drawing alone takes seconds.
    EXPECT_LE(painter->tickTimes[1] - painter->tickTimes[0], IGraph::kDrawTimerMs + 250);
#endif
    EXPECT_EQ(painter->timerTicksOffGui, 0);
    // Each tick writes the notice over the base image and repaints.
    EXPECT_FALSE(GraphPainterInkBox(Display(*painter)).isEmpty());
    EXPECT_GT(painter->paints, 0);
    painter->ReleaseDraw();
    WaitIdle();
    // Stopped at the end of the drawing, from the worker as well.
    const size_t ticks = painter->tickTimes.size();
    RunEventsFor(IGraph::kDrawTimerMs + 100);
    EXPECT_EQ(painter->tickTimes.size(), ticks);
    // The overlays drawn again stay without the notice.
    window->TryRequestUpdate(5);
    WaitIdle();
    RunEventsFor(IGraph::kDrawTimerMs + 100);
    EXPECT_TRUE(GraphPainterInkBox(Display(*painter)).isEmpty());
}

TEST_F(GraphPainterTest, RenderToDcDrawsIntoTheTargetAndLeavesThePaintersImages) {
    PainterOwnerWnd* window = StartWindow();
    CGraphTestPainter* painter = window->painter;
    painter->cursorX = 30;
    window->TryRequestUpdate(5);
    WaitIdle();
    const QImage display = Display(*painter);
    const QImage base = painter->GetBaseImage().GetBitmap().copy();
    const QRect area = painter->GetArea().GetRect();
    ASSERT_EQ(display.pixel(30, 5), kOverlayGreen);

    overlay_test::Canvas canvas(260, 160);
    canvas.image.fill(Qt::gray);
    EXPECT_EQ(painter->RenderToDC(canvas.dc.get(), nullptr), 0);
    EXPECT_EQ(painter->RenderToDC(nullptr, nullptr), 0);
    const RECT target{20, 30, 220, 130};
    const int finals = painter->finalCalls;
    EXPECT_EQ(painter->RenderToDC(canvas.dc.get(), &target), 1);
    EXPECT_EQ(painter->finalCalls, finals + 1);
    const QImage out = canvas.Done();
    SaveArtefact(out, "graphs-painter-render.png");

    // The pattern at the rectangle's size, placed at its corner; the overlay line with it.
    const QRect block = CGraphTestPainter::PatternRect({0, 0, 200, 100}).translated(20, 30);
    EXPECT_EQ(out.pixel(block.center()), kPatternBlue);
    EXPECT_EQ(out.pixel(block.left() - 2, block.center().y()), 0xFFFFFFFFu);
    EXPECT_EQ(out.pixel(20 + 30, 30 + 3), kOverlayGreen);
    // Nothing outside the rectangle.
    EXPECT_EQ(out.pixel(19, 80), QColor(Qt::gray).rgb());
    EXPECT_EQ(out.pixel(220, 80), QColor(Qt::gray).rgb());
    EXPECT_EQ(out.pixel(100, 130), QColor(Qt::gray).rgb());

    // The screen keeps its graph: images and layout as before.
    EXPECT_EQ(Display(*painter), display);
    EXPECT_EQ(painter->GetBaseImage().GetBitmap(), base);
    EXPECT_EQ(painter->GetArea().GetRect(), area);
    painter->update();
    QCoreApplication::processEvents();
    const QImage grab = painter->grab().toImage();
    SaveArtefact(grab, "graphs-painter-screen.png");
    EXPECT_EQ(grab.pixel(30, 5), kOverlayGreen);
    EXPECT_EQ(grab.pixel(painter->width() / 2, painter->height() / 2), kPatternBlue);

    // Called while the owner's worker is drawing, it first has that update finished.
    painter->HoldDraw();
    ASSERT_EQ(window->TryRequestUpdate(4), 1);
    ASSERT_TRUE(painter->WaitUntilHeld());
    overlay_test::Canvas again(200, 100);
    const RECT whole{0, 0, 200, 100};
    EXPECT_EQ(painter->RenderToDC(again.dc.get(), &whole), 1);
    EXPECT_LE(window->pendingLevel.load(), 1);
    EXPECT_EQ(again.Done().pixel(100, 50), kPatternBlue);
    painter->ReleaseDraw();
}

TEST_F(GraphPainterTest, RenderToDcShowsTheNoDataTextWithoutDrawing) {
    auto painter = LonePainter();
    painter->SetNoData(true);
    overlay_test::Canvas canvas(200, 100);
    const RECT target{0, 0, 200, 100};
    EXPECT_EQ(painter->RenderToDC(canvas.dc.get(), &target), 1);
    EXPECT_EQ(painter->drawCalls, 0);
    ExpectTextAt(canvas.Done(), QStringLiteral("No Data"), {100, 50});
}

TEST_F(GraphPainterTest, HoverGoesToTheFirstHitMovableWithItsCursorAndClearsTheRest) {
    auto painter = LonePainter();
    painter->GetArea().LayoutPlain(QRect(0, 0, 300, 200), false);
    const CLinearTransform x(0, 10, 0, 300);
    const CLinearTransform y(0, 10, 200, 0);
    FakeMovable first(kMovableLabel, kCursorMoveVertical);
    FakeMovable second(kMovableBand, kCursorMoveHorizontal);
    const std::vector<IMovable*> both{&first, &second};

    first.hit = second.hit = 1;
    int anyHit = 0, anyChanged = 0;
    painter->UpdateMovablesHover(both, {20, 20}, &anyHit, &anyChanged, &x, &y);
    EXPECT_EQ(first.GetHitState(), 1);
    EXPECT_EQ(second.GetHitState(), 0);
    EXPECT_EQ(anyHit, 1);
    EXPECT_EQ(anyChanged, 1);
    EXPECT_EQ(painter->GetMouseCursor(), kCursorMoveVertical);
    EXPECT_EQ(painter->cursor().shape(), Qt::SizeVerCursor);

    // Only the second one hit now.
    first.hit = 0;
    painter->UpdateMovablesHover(both, {20, 20}, &anyHit, &anyChanged, &x, &y);
    EXPECT_EQ(first.GetHitState(), 0);
    EXPECT_EQ(second.GetHitState(), 1);
    EXPECT_EQ(painter->GetMouseCursor(), kCursorMoveHorizontal);

    // None hit: the arrow.
    second.hit = 0;
    painter->UpdateMovablesHover(both, {20, 20}, &anyHit, &anyChanged, &x, &y);
    EXPECT_EQ(anyHit, 0);
    EXPECT_EQ(anyChanged, 1);
    EXPECT_EQ(painter->GetMouseCursor(), kCursorArrow);
    EXPECT_EQ(painter->cursor().shape(), Qt::ArrowCursor);

    // Without a transform nothing happens.
    first.hit = 1;
    anyHit = anyChanged = 7;
    painter->UpdateMovablesHover(both, {20, 20}, &anyHit, &anyChanged, nullptr, &y);
    EXPECT_EQ(first.GetHitState(), 0);
    EXPECT_EQ(anyHit, 7);

    // FindHitMovable keeps the first hit one and clears later ones.
    first.SetHitState(2);
    second.SetHitState(1);
    EXPECT_EQ(painter->FindHitMovable(both), &first);
    EXPECT_EQ(first.GetHitState(), 2);
    EXPECT_EQ(second.GetHitState(), 0);
}

TEST_F(GraphPainterTest, MouseReachesTheOwnerWithClientPointsAndButtonFlags) {
    PainterOwnerWnd* window = StartWindow();
    CGraphTestPainter* painter = window->painter;
    painter->SetMouseCursor(kCursorOpenHand);
    const uint32_t left = 0x01, shift = 0x04, middle = 0x10;

    QTest::mousePress(painter, Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 50));
    EXPECT_EQ(painter->GetMouseCursor(), kCursorClosedHand);
    EXPECT_EQ(painter->GetLastMousePoint(), (POINT{40, 50}));
    EXPECT_FALSE(painter->IsLeftButtonUp());
    EXPECT_EQ(m_Host->focusWidget(), painter);
    EXPECT_GE(window->childFocus, 1);
    QTest::mouseRelease(painter, Qt::LeftButton, Qt::ShiftModifier, QPoint(42, 51));
    EXPECT_EQ(painter->GetMouseCursor(), kCursorOpenHand);
    EXPECT_TRUE(painter->IsLeftButtonUp());
    QTest::mousePress(painter, Qt::MiddleButton, {}, QPoint(7, 8));
    QTest::mouseRelease(painter, Qt::MiddleButton, {}, QPoint(7, 8));
    QTest::mousePress(painter, Qt::RightButton, {}, QPoint(9, 10));
    QTest::mouseRelease(painter, Qt::RightButton, {}, QPoint(9, 10));
    // A double click inside the plot hands over the hit movable (the offscreen double click
    // comes without its presses).
    FakeMovable hit(kMovableLabel, 1);
    hit.SetHitState(1);
    painter->movables = {&hit};
    QTest::mouseDClick(painter, Qt::LeftButton, {}, QPoint(60, 70));
    // Outside the plot nothing reaches the owner.
    painter->GetArea().LayoutPlain(QRect(100, 100, 50, 50), false);
    QTest::mouseDClick(painter, Qt::LeftButton, {}, QPoint(20, 20));
    painter->movables.clear();

    const std::vector<std::string> expected{
        "down " + std::to_string(left | shift) + " 40 50",   "up " + std::to_string(shift) + " 42 51",
        "down " + std::to_string(middle) + " 7 8",           "menu 0 9 10",
        "dblclk " + std::to_string(left) + " 60 70 movable",
    };
    EXPECT_EQ(window->mouse, expected);

    // The wheel: delta 120 a notch and the point on the screen.
    QWheelEvent wheel(QPointF(30, 40), painter->mapToGlobal(QPointF(30, 40)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(painter, &wheel);
    EXPECT_EQ(painter->lastWheelDelta, -120);
    const QPoint global = painter->mapToGlobal(QPoint(30, 40));
    EXPECT_EQ(painter->lastWheelPoint, (POINT{global.x(), global.y()}));
    EXPECT_EQ(painter->lastWheelKeys, 0x08u);
}

TEST_F(GraphPainterTest, CursorReleaseHandsTheOwnerThePaintersCursor) {
    PainterOwnerWnd* window = StartWindow();
    EXPECT_EQ(window->painter->NotifyCursorReleased(), 1);
    EXPECT_EQ(window->cursorReleases, 1);
    EXPECT_EQ(window->releasedCursor, nullptr); // the base painter has no cursor
    EXPECT_EQ(LonePainter()->NotifyCursorReleased(), 0);
}

TEST_F(GraphPainterTest, PostedRequestsArriveOnTheGuiThreadAndAreDroppedOnceThePainterIsGone) {
    auto painter = LonePainter();
    QCoreApplication::processEvents();
    const int paints = painter->paints;
    std::thread([&] {
        painter->InvalidateLocked();
        painter->SetMouseCursor(kCursorCross);
    }).join();
    ASSERT_TRUE(GraphPainterWaitFor([&] { return painter->paints > paints; }));
    EXPECT_EQ(painter->cursor().shape(), Qt::CrossCursor);

    // Posted from the worker, then the painter goes before the queue runs.
    const platform::ui::HWnd handle = painter->GetSafeHwnd();
    std::thread([&] {
        painter->InvalidateLocked();
        painter->StartDrawTimer();
        painter->SetMouseCursor(kCursorOpenHand);
        platform::ui::PostMsg(handle, IGraph::kMsgShowDrawingText, 0, 0);
    }).join();
    painter->DestroyWindow();
    painter.reset();
    EXPECT_FALSE(platform::ui::IsWindow(handle));
    QCoreApplication::processEvents();
    RunEventsFor(20);
}

// ---- Axis captions ----

namespace {

// A graph area laid out with the graph font on a canvas, both axis bands present.
struct CaptionCanvas {
    CaptionCanvas(int width, int height, int axisCount = 1) : canvas(width + 40, height + 40) {
        canvas.image.fill(Qt::white);
        canvas.painter->setFont(g_GraphStyleSet.fntAxis.GetQFont());
        area.Layout(QRect(20, 30, width, height), *canvas.painter, QStringLiteral("-0.000"), false, axisCount,
                    QString());
        plot = RECT::FromQRect(area.GetGraphRect());
    }
    overlay_test::Canvas canvas;
    CAreaGraph area;
    RECT plot;
};

} // namespace

TEST_F(GraphPainterTest, AxisCaptionsAreDrawnOrLeftOutByTheSizeTestAndRaiseLiftsTheYCaption) {
    auto painter = LonePainter();
    const QString xCaption = QStringLiteral("Frequency [Hz]");
    const QString yCaption = QStringLiteral("Amplitude [mm/s]");
    const QSize xs = TextSize(xCaption);
    const QSize ys = TextSize(yCaption);

    int yTop[2] = {0, 0};
    for (int raise : {0, 1}) {
        CaptionCanvas c(400, 260);
        ASSERT_GT(c.area.GetAxisXRect().height(), 3);
        ASSERT_GT(c.area.GetAxisYRect().width(), 4);
        const RECT& p = c.plot;
        EXPECT_EQ(painter->DrawAxisTexts(c.canvas.dc.get(), &c.area, xCaption, yCaption, {}, {}, {}, raise),
                  1);
        const QImage image = c.canvas.Done();
        if (raise)
            SaveArtefact(image, "graphs-painter-captions.png");
        // The x caption ends at the plot's right edge, above its bottom less 4.
        const QRect xInk = GraphPainterInkBox(
            image, QRect(p.left, p.bottom - 4 - xs.height() - 2, p.Width(), xs.height() + 2));
        EXPECT_NEAR(xInk.right(), p.right - 1, 2);
        EXPECT_NEAR(xInk.width(), xs.width(), 4);
        EXPECT_LE(xInk.bottom(), p.bottom - 5);
        // The y caption starts 4 right of the plot's left edge.
        const QRect yInk = GraphPainterInkBox(
            image, QRect(p.left, p.top - ys.height() - 4, p.Width() / 2, 2 * ys.height() + 4));
        EXPECT_NEAR(yInk.left(), p.left + 4, 2);
        EXPECT_NEAR(yInk.width(), ys.width(), 4);
        yTop[raise] = yInk.top();
        // Raised, it stands wholly above the plot, clear of what the plot draws at its top.
        if (raise) {
            EXPECT_LT(yInk.bottom(), p.top);
        }
        // Nothing else in the plot.
        EXPECT_TRUE(GraphPainterInkBox(image, QRect(p.left, p.top + ys.height() + 2, p.Width(),
                                                    p.Height() - ys.height() - xs.height() - 12))
                        .isEmpty());
    }
    EXPECT_GT(yTop[0] - yTop[1], ys.height() / 2);

    // Too narrow for the captions (0.6 of the width is not more than the y caption): neither.
    {
        CaptionCanvas c(ys.width() + 60, 260);
        ASSERT_LE(0.6 * c.plot.Width(), ys.width());
        painter->DrawAxisTexts(c.canvas.dc.get(), &c.area, xCaption, yCaption, {}, {}, {}, 0);
        EXPECT_TRUE(GraphPainterInkBox(c.canvas.Done(), c.area.GetGraphRect()).isEmpty());
    }
    // Twice the x caption's height reaches the plot height: nothing at all, info texts neither.
    {
        int height = 2 * xs.height() + 40;
        while (height > 0 && CaptionCanvas(400, height).plot.Height() > 2 * xs.height())
            --height;
        CaptionCanvas c(400, height);
        ASSERT_GE(2 * xs.height(), c.plot.Height());
        ASSERT_GT(c.plot.Height(), 0);
        EXPECT_EQ(painter->DrawAxisTexts(c.canvas.dc.get(), &c.area, xCaption, yCaption,
                                         QStringLiteral("one"), QStringLiteral("two"), {}, 0),
                  1);
        EXPECT_TRUE(GraphPainterInkBox(c.canvas.Done()).isEmpty());
    }
    EXPECT_EQ(painter->DrawAxisTexts(nullptr, nullptr, xCaption, yCaption, {}, {}, {}, 0), 0);
}

// The info texts go second, first, third: right-aligned on the plot's right edge on the row
// above the plot, side by side 12 apart while they fit there; one that does not goes onto the
// lines inside the plot.
TEST_F(GraphPainterTest, InfoTextsShareTheRowAboveThePlotWhileTheyFitThenStackBelow) {
    auto painter = LonePainter();
    CaptionCanvas c(400, 260);
    const RECT& p = c.plot;
    const QString first = QStringLiteral("MMMMMMMM");
    const QString second = QStringLiteral("M");
    const QString third = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMM");
    ASSERT_GT(TextSize(first).width() + TextSize(second).width() + TextSize(third).width() + 24,
              p.right - (p.left + 4 + TextSize(QStringLiteral("y")).width() + 12));
    painter->DrawAxisTexts(c.canvas.dc.get(), &c.area, QStringLiteral("x"), QStringLiteral("y"), first,
                           second, third, 0);
    const QImage image = c.canvas.Done();
    SaveArtefact(image, "graphs-painter-info-row.png");
    const int h = TextSize(second).height();
    const int row = p.top - h - 1;
    // On the row: the second at the right, the first 12 left of it.
    const QRect onRow = GraphPainterInkBox(image, QRect(p.left + 30, row, p.Width() - 30, h));
    ASSERT_FALSE(onRow.isEmpty());
    EXPECT_LT(onRow.bottom(), p.top);
    EXPECT_NEAR(onRow.right(), p.right - 1, 2);
    EXPECT_NEAR(onRow.width(), TextSize(second).width() + 12 + TextSize(first).width(), 5);
    // The third on the line below it, inside the plot, right-aligned.
    const QRect below = GraphPainterInkBox(image, QRect(p.left + 30, row + h + 4, p.Width() - 30, h));
    ASSERT_FALSE(below.isEmpty());
    EXPECT_NEAR(below.right(), p.right - 1, 2);
    EXPECT_NEAR(below.width(), TextSize(third).width(), 4);

    // An info text wider than the box is shortened from its front to the box's width.
    CaptionCanvas narrow(220, 200);
    const QString longText = QStringLiteral("Route 12 / Machine A / Motor drive end horizontal");
    painter->DrawAxisTexts(narrow.canvas.dc.get(), &narrow.area, QString(), QString(), QString(), longText,
                           QString(), 0);
    const QImage shortened = narrow.canvas.Done();
    SaveArtefact(shortened, "graphs-painter-info-shortened.png");
    const QRect ink = GraphPainterInkBox(
        shortened, QRect(narrow.plot.left, narrow.plot.top - h - 1, narrow.plot.Width(), h + 2));
    ASSERT_FALSE(ink.isEmpty());
    const int boxWidth = narrow.plot.right - (narrow.plot.left + 12);
    EXPECT_LT(TextSize(longText).width(), 10000);
    EXPECT_GT(TextSize(longText).width(), boxWidth);
    EXPECT_LE(ink.width(), boxWidth);
    EXPECT_GT(ink.width(), boxWidth / 2);
    EXPECT_NEAR(ink.right(), narrow.plot.right - 1, 2);
}

TEST_F(GraphPainterTest, TrendCaptionsGoOverTheirAxesWhenThereIsOnePerAxis) {
    auto painter = LonePainter();
    const std::vector<QString> captions{QStringLiteral("mm/s"), QStringLiteral("gE")};
    {
        CaptionCanvas c(400, 260, 2);
        ASSERT_EQ(c.area.GetAxisColumns().size(), 2u);
        painter->DrawTrendAxisTexts(c.canvas.dc.get(), &c.area, QStringLiteral("Time"), captions, {}, {}, {});
        const QImage image = c.canvas.Done();
        SaveArtefact(image, "graphs-painter-trend-captions.png");
        // Caption 0 starts at the right edge of axis 0 on the baseline 10 above its top;
        // caption 1 is centred on the right edge of axis 1.
        const QRect axis0 = c.area.GetAxisRect(0, false);
        const QRect axis1 = c.area.GetAxisRect(1, false);
        const int baseline = axis0.top() - 10;
        const QRect ink0 =
            GraphPainterInkBox(image, QRect(axis0.x() + axis0.width() - 1, baseline - 14, 60, 15));
        EXPECT_NEAR(ink0.left(), axis0.x() + axis0.width(), 2);
        EXPECT_NEAR(ink0.bottom(), baseline - 1, 2);
        const int right1 = axis1.x() + axis1.width();
        const QRect ink1 = GraphPainterInkBox(image, QRect(right1 - 30, baseline - 14, 60, 15) &
                                                         QRect(0, 0, right1 + 8, 1000));
        EXPECT_NEAR(ink1.center().x(), right1, 2);
    }
    {
        // One caption for two axes: 4 right of the plot's left edge, on the row above the plot.
        CaptionCanvas c(400, 260, 2);
        painter->DrawTrendAxisTexts(c.canvas.dc.get(), &c.area, QStringLiteral("Time"), {captions[0]}, {}, {},
                                    {});
        const QImage image = c.canvas.Done();
        const int h = TextSize(captions[0]).height();
        const QRect ink = GraphPainterInkBox(image, QRect(c.plot.left, c.plot.top - h - 4, 100, h + 8));
        EXPECT_NEAR(ink.left(), c.plot.left + 4, 2);
        EXPECT_LT(ink.bottom(), c.plot.top);
    }
}

TEST_F(GraphPainterTest, CaptionsInABoxAndTheFourthInfoTextCentredOnThePlot) {
    auto painter = LonePainter();
    CaptionCanvas c(400, 260);
    const RECT box{c.plot.left + 40, c.plot.top + 40, c.plot.right - 20, c.plot.bottom - 10};
    const QString yCaption = QStringLiteral("Amplitude");
    const QString fourth = QStringLiteral("Centred");
    painter->DrawAxisTextsInBox(c.canvas.dc.get(), &c.area, &box, QStringLiteral("Hz"), yCaption, {}, {}, {},
                                fourth);
    const QImage image = c.canvas.Done();
    SaveArtefact(image, "graphs-painter-box-captions.png");
    // The y caption centred on the box's left edge with its baseline 16 above the box.
    const QRect yInk = GraphPainterInkBox(image, QRect(box.left - 60, box.top - 30, 120, 15));
    EXPECT_NEAR(yInk.center().x(), box.left, 2);
    EXPECT_NEAR(yInk.bottom(), box.top - 17, 2);
    // The x caption under the box's lower right corner, on the row of the x axis' labels; none of
    // it inside the box.
    const QRect xInk = GraphPainterInkBox(image, QRect(box.right - 60, box.bottom - 25, 60, 50));
    EXPECT_NEAR(xInk.right(), box.right - 1, 2);
    EXPECT_GE(xInk.top(), box.bottom + int(0.75 * TextSize(QStringLiteral("Hz")).height()));
    EXPECT_LT(xInk.bottom(), box.bottom + 2 * TextSize(QStringLiteral("Hz")).height());
    // The fourth info text centred on the plot, on the row above it.
    const int h = TextSize(fourth).height();
    const QRect fourthInk =
        GraphPainterInkBox(image, QRect(c.plot.left, c.plot.top - h - 1, c.plot.Width(), h));
    EXPECT_NEAR(fourthInk.center().x(), (c.plot.left + c.plot.right) / 2, 2);
    EXPECT_NEAR(fourthInk.width(), TextSize(fourth).width(), 4);
}

// ---- The window helpers ----

namespace {

// A window that only notes when it is asked to rebuild its painters.
class RebuildRecorder : public IGraphWnd {
public:
    RebuildRecorder(std::vector<QString>* log, QString name)
        : IGraphWnd(nullptr, nullptr), m_log(log), m_name(std::move(name)) {}
    void RebuildPainters() override { m_log->push_back(m_name); }

private:
    std::vector<QString>* m_log;
    QString m_name;
};

std::vector<QString>* g_sleepLog = nullptr;
void RecordSleep(int ms) {
    g_sleepLog->push_back(QStringLiteral("sleep %1").arg(ms));
}

} // namespace

TEST(GraphWndHelpersTest, RefreshGraphWindowsPausesOnceAfterTheFirstOfSeveral) {
    std::vector<QString> log;
    g_sleepLog = &log;
    SetGraphRefreshSleep(&RecordSleep);
    RebuildRecorder a(&log, "a"), b(&log, "b"), c(&log, "c");
    RefreshGraphWindows({&a});
    EXPECT_EQ(log, (std::vector<QString>{"a"}));
    log.clear();
    RefreshGraphWindows({&a, &b, &c});
    EXPECT_EQ(log, (std::vector<QString>{"a", "sleep 100", "b", "c"}));
    log.clear();
    RefreshGraphWindows({});
    RefreshGraphWindows({nullptr, &b});
    EXPECT_EQ(log, (std::vector<QString>{"sleep 100", "b"}));
    SetGraphRefreshSleep(nullptr);
    // The real pause.
    QElapsedTimer timer;
    timer.start();
    RefreshGraphWindows({&a, &b});
    EXPECT_GE(timer.elapsed(), 100);
}

TEST(GraphWndHelpersTest, HtmlIsLoadedIntoTheBrowsersPageAndWithoutOneNothingIs) {
    EXPECT_EQ(LoadHtmlIntoDocument(nullptr, QStringLiteral("<p>x</p>")), htmldoc::E_NOINTERFACE);
    EXPECT_EQ(htmldoc::E_NOINTERFACE, int32_t(0x80004002u));
    // Before Create the control has no page.
    SimpleBrowser uncreated;
    EXPECT_EQ(LoadHtmlIntoDocument(&uncreated, QStringLiteral("<p>x</p>")), htmldoc::E_NOINTERFACE);

    QWidget host;
    host.resize(300, 200);
    SimpleBrowser browser;
    ASSERT_TRUE(
        browser.Create(platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, {0, 0, 300, 200}, &host, 7));
    host.show();
    // Through the view's meta-object: this program links no web engine.
    QWidget* view = browser.GetViewWidget();
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(loaded.wait(15000) || loaded.count() > 0); // the blank page
    loaded.clear();
    const QString html = QStringLiteral("<html><head><title>Route report \u00e9</title></head>"
                                        "<body><p>Vibration</p></body></html>");
    EXPECT_EQ(LoadHtmlIntoDocument(&browser, html), htmldoc::S_OK);
    ASSERT_TRUE(loaded.wait(15000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("Route report \u00e9"));

    // Near the engine's limit: plain letters up to about 2 MB load, while letters that
    // percent-encode to six characters are refused at a third of that, leaving the page.
    auto page_of = [](const QString& title, int count, QChar fill) {
        return QStringLiteral("<html><head><title>%1</title></head><body>").arg(title) +
               QString(count, fill) + QStringLiteral("</body></html>");
    };
    loaded.clear();
    EXPECT_EQ(LoadHtmlIntoDocument(&browser, page_of(QStringLiteral("Big"), 2040 * 1024, QLatin1Char('x'))),
              htmldoc::S_OK);
    ASSERT_TRUE(loaded.wait(15000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("Big"));
    loaded.clear();
    EXPECT_EQ(LoadHtmlIntoDocument(&browser, page_of(QStringLiteral("Accents"), 700 * 1024, QChar(0xe9))),
              htmldoc::E_NOINTERFACE);
    EXPECT_FALSE(loaded.wait(300));
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("Big"));
    browser.DestroyWindow();
}
