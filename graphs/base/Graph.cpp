/*
 * Implements the shared part of a graph painter: image handling, hand-over of requests to the GUI
 * thread, and translation of Qt input events into message-style handlers. DrawContent, normally on
 * the owner's worker, fills the display image, and OnPaint copies that image to the screen. m_Lock
 * guards the layout and the copying into the display image, while m_ImagesLock guards just the
 * pointer to the current image set. Requests that touch the widget go through RunOnGuiThread and
 * come back through the message map. Qt's mouse events first record position and buttons, then
 * call the virtual On... handlers, which mostly notify the owner.
 */
#include "graphs/base/Graph.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/Movable.h"
#include "platform/ui/VirtualKeys.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QWheelEvent>

#include <thread>

using platform::ui::TA_BOTTOM;
using platform::ui::TA_CENTER;

namespace {

// The painter's own requests from other threads, brought to the GUI thread.
constexpr uint32_t kMsgInvalidate = platform::ui::WM_APP + 0x0102;
// A non-zero wParam starts the timer and 0 stops it, so one message serves both requests.
constexpr uint32_t kMsgDrawTimer = platform::ui::WM_APP + 0x0103;
constexpr uint32_t kMsgApplyCursor = platform::ui::WM_APP + 0x0104;

// A release at most this long after the press is a click.
constexpr double kShortClickMs = 100;

// Without an application object the answer is false, so requests are then posted instead of run at
// once.
bool IsGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The key state is shared with drag and drop, which also reports Alt. Mouse messages carry no Alt
// flag, so it is masked out.
uint32_t MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    return MyOleDropTarget::KeyState(buttons, modifiers) & ~MK_ALT;
}

// toPoint rounds to the nearest pixel: a position of (10.6, 4.2) becomes (11, 4).
platform::ui::POINT ClientPoint(const QPointF& point) {
    const QPoint p = point.toPoint();
    return {p.x(), p.y()};
}

// The images are made compatible with a context; any context stands for that here.
struct CompatibleDc {
    // The order of the three members matters: each is built on the one before it, and destruction
    // in reverse order ends the painter before its image goes.
    QImage image{1, 1, kOffscreenImageFormat};
    QPainter painter{&image};
    platform::ui::Dc dc{painter};
};

// Fills the rectangle with the graph background and writes the text in its middle.
void DrawTextOnBackground(platform::ui::Dc* dc, const platform::ui::RECT* rect, const QString& text) {
    if (!dc || !rect)
        return;
    DrawTextInFilledRect(dc, text, *rect, TA_BOTTOM | TA_CENTER, &g_GraphStyleSet.fntAxis,
                         g_GraphStyleSet.clrAxis, g_GraphStyleSet.clrBackground);
}

} // namespace

// A new request for the GUI thread needs three things: a message constant, an entry here and a
// handler. RunOnGuiThread reaches the handler through this map both when it dispatches and when it
// posts.
BEGIN_MESSAGE_MAP(IGraph, platform::ui::Wnd<QWidget>)
ON_MESSAGE(IGraph::kMsgShowDrawingText, OnShowDrawingTextMsg)
ON_MESSAGE(kMsgInvalidate, OnInvalidateMsg)
ON_MESSAGE(kMsgDrawTimer, OnDrawTimerMsg)
ON_MESSAGE(kMsgApplyCursor, OnApplyCursorMsg)
END_MESSAGE_MAP()

IGraph::IGraph(IGraphWnd* owner, int painterCode)
    : m_pOwner(owner), m_PainterCode(painterCode), m_pImages(std::make_shared<ImageSet>()) {
    ClearDragRectangle(&m_DragRect);
    m_PanState = PanDragState{};
    // Without tracking, Qt sends move events just while a button is held, and hovering over
    // movables would go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The display image covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

IGraph::~IGraph() = default;

bool IGraph::IsOwnerWorker() const {
    return m_pOwner && std::this_thread::get_id() == m_pOwner->workerThreadId;
}

// The worker takes the current set when it has none or when the owner's run counter has moved on.
// If a resize replaces the set during run 7, the worker keeps drawing into the old one; at its
// first call in run 8 the counters differ and it picks up the new set. The shared pointer keeps
// the old set alive until then.
IGraph::ImageSet& IGraph::Images() {
    if (IsOwnerWorker()) {
        const uint64_t run = m_pOwner->updateRun.load();
        if (!m_pWorkerImages || m_WorkerRun != run) {
            std::lock_guard<std::mutex> guard(m_ImagesLock);
            m_pWorkerImages = m_pImages;
            m_WorkerRun = run;
        }
        return *m_pWorkerImages;
    }
    // The lock covers the reading of the pointer, not the use of the result. A caller must not
    // keep the reference across a replacement of the set.
    std::lock_guard<std::mutex> guard(m_ImagesLock);
    return *m_pImages;
}

// ---- The base bodies of the painters' operations ----

int IGraph::Draw(Dc*, const RECT*) {
    // 0 counts as a failure, so a painter that does not override Draw shows the error text in
    // DrawContent.
    return 0;
}

int IGraph::DrawOverlays(Dc*) {
    return 0;
}

int IGraph::DrawFinalPass(Dc*) {
    return 1;
}

int IGraph::GetTransforms(const ITransform**, const ITransform**) {
    return 0;
}

int IGraph::RedrawOverlays() {
    return 0;
}

void IGraph::ShowContextMenu(uint32_t flags, POINT point) {
    if (!m_pOwner)
        return;
    setFocus();
    m_pOwner->OnPainterContextMenu(flags, point, this, nullptr);
}

int IGraph::ZoomByWheel(uint32_t, int, POINT) {
    return 0;
}

int IGraph::ShowDrawingText() {
    if (!IsOwnerBusy())
        return 0;
    DrawDrawingNotice();
    InvalidateLocked();
    return 0;
}

void IGraph::GetXScale(CScale*) {}

void IGraph::GetYScale(CScale*) {}

int IGraph::PixelToValue(const POINT*, double*, double*) {
    return 0;
}

ICCursor* IGraph::GetCursor() {
    return nullptr;
}

int IGraph::GetMovables(std::vector<IMovable*>&) {
    return 0;
}

void IGraph::SetPainterScales(CScale*, CScale*) {}

// ---- Drawing and painting ----

int IGraph::DrawContent() {
    // Draw is called without m_Lock. OnPaint needs the same lock, so holding it here would block
    // repaints for as long as the drawing takes; just the short text outputs take it.
    RECT r;
    GetPlotClientRect(&r);
    Dc* dc = GetDisplayImage().GetDC();
    if (m_NoData) {
        QMutexLocker guard(&m_Lock);
        DrawNoDataText(dc, &r);
        return 1;
    }
    const int result = Draw(dc, &r);
    if (result)
        return result;
    QMutexLocker guard(&m_Lock);
    DrawErrorText(dc, &r);
    return 1;
}

int IGraph::RenderToDC(Dc* target, const RECT* rect) {
    if (!target || !rect || rect->Width() < 1 || rect->Height() < 1)
        return 0;
    const int width = rect->Width();
    const int height = rect->Height();
    // The images are swapped below: no update of the owner may be drawing into them. The
    // image outputs finish it before they start; this covers every other caller.
    if (m_pOwner && std::this_thread::get_id() != m_pOwner->workerThreadId)
        m_pOwner->FinishPendingUpdate();
    // Taken after the wait above, because the worker needs this lock to finish its update. The
    // worker itself skips that wait, since it would be waiting for its own run. From here the lock
    // is held to the end, so OnPaint cannot show the temporary images.
    QMutexLocker guard(&m_Lock);
    COffscreenBitmap temporary;
    // A failure here returns before anything was swapped, so there is nothing to put back.
    if (!temporary.Create(target, width, height))
        return 0;
    // The drawing goes into images of the rectangle's size; the painter's own images and
    // layout are set aside and come back, so the screen keeps its graph.
    auto images = std::make_shared<ImageSet>();
    images->base.Create(temporary.GetDC(), width, height);
    images->display.Create(temporary.GetDC(), width, height);
    images->extra.Create(temporary.GetDC(), width, height);
    const bool onWorker = IsOwnerWorker();
    std::shared_ptr<ImageSet> saved;
    std::shared_ptr<ImageSet> savedOfWorker;
    {
        std::lock_guard<std::mutex> swap(m_ImagesLock);
        saved = std::exchange(m_pImages, images);
    }
    // On the worker, Images() goes by m_pWorkerImages, so replacing the shown set alone would not
    // redirect its drawing.
    if (onWorker)
        savedOfWorker = std::exchange(m_pWorkerImages, images);
    // From the swap to the restoring below there must be no early return: the painter would be
    // left with images and a layout of the target's size.
    const CAreaGraph savedArea = m_Area;

    // The drawing starts at 0, 0 and the target's offset comes in with the final BitBlt. A
    // rectangle at 100, 50 is drawn at the origin and lands at 100, 50.
    const RECT local{0, 0, width, height};
    Dc* dc = temporary.GetDC();
    if (m_NoData) {
        DrawNoDataText(dc, &local);
    } else {
        Draw(dc, &local);
        DrawOverlays(dc);
        DrawFinalPass(dc);
    }
    target->BitBlt(rect->left, rect->top, width, height, temporary.GetBitmap(), 0, 0);

    {
        std::lock_guard<std::mutex> swap(m_ImagesLock);
        m_pImages = std::move(saved);
    }
    if (onWorker)
        m_pWorkerImages = std::move(savedOfWorker);
    m_Area = savedArea;
    return 1;
}

void IGraph::InvalidateLocked() {
    // The lock is recursive, so callers that already hold it, such as ShowDrawingTextEx and
    // OnTimer, can come through here.
    QMutexLocker guard(&m_Lock);
    RunOnGuiThread(kMsgInvalidate, 0);
}

void IGraph::RestoreBaseImage() {
    QMutexLocker guard(&m_Lock);
    const QRect area = m_Area.GetRect();
    ImageSet& images = Images();
    Dc* dc = images.display.GetDC();
    // The area is empty before the first layout, and there is then nothing to restore. Source and
    // target positions are the same, so pixels outside the area stay as they are.
    if (area.isEmpty() || !dc || images.base.GetBitmap().isNull())
        return;
    dc->BitBlt(area.x(), area.y(), area.width(), area.height(), images.base.GetBitmap(), area.x(),
               area.y());
}

void IGraph::DrawNoDataText(Dc* dc, const RECT* rect) {
    DrawTextOnBackground(dc, rect, g_strCommon.NoData);
}

void IGraph::DrawErrorText(Dc* dc, const RECT* rect) {
    DrawTextOnBackground(dc, rect, QStringLiteral("Error: ") + GetErrorText(m_ErrorKind));
}

void IGraph::ShowDrawingTextEx(int invalidate) {
    QMutexLocker guard(&m_Lock);
    if (!IsOwnerBusy())
        return;
    DrawDrawingNotice();
    if (invalidate)
        InvalidateLocked();
}

bool IGraph::CreateImages(int width, int height, bool showLoading) {
    QMutexLocker guard(&m_Lock);
    // The images are the client size; the worker reads it from here.
    m_ClientWidth = width;
    m_ClientHeight = height;
    // A new set: the worker may still draw through the contexts of the old one.
    auto images = std::make_shared<ImageSet>();
    CompatibleDc compatible;
    // The display image is not attempted when the base image fails.
    const bool made = images->base.Create(&compatible.dc, width, height) &&
                      images->display.Create(&compatible.dc, width, height);
    if (made) {
        const QColor background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground);
        images->base.GetBitmap().fill(background);
        images->display.GetBitmap().fill(background);
        if (showLoading) {
            const RECT r{0, 0, width - 1, height - 1};
            DrawTextOnBackground(images->display.GetDC(), &r, g_strCommon.Loading);
        }
    }
    std::shared_ptr<ImageSet> old;
    {
        std::lock_guard<std::mutex> swap(m_ImagesLock);
        // The copied pointer keeps the old set alive while the size of its extra image is read
        // without the lock. It also outlives the swap below, so the old images are not destroyed
        // under m_ImagesLock.
        old = m_pImages;
    }
    // The extra image is the painter's to size; it keeps one of its last size until then.
    if (old && old->extra.GetDC() &&
        images->extra.Create(&compatible.dc, old->extra.GetWidth(), old->extra.GetHeight()))
        images->extra.GetBitmap().fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        // The set is published after it has been created and filled, so other threads do not pick
        // up a half-built one. This happens even when creation failed; OnPaint and
        // RestoreBaseImage check for a null image.
        std::lock_guard<std::mutex> swap(m_ImagesLock);
        m_pImages = images;
    }
    // The worker adopts the new set at once and needs no message. From any other thread the owner
    // is told, with the flag set before the post so that it is in place when the message is
    // handled.
    if (IsOwnerWorker()) {
        m_pWorkerImages = images;
    } else if (m_pOwner) {
        m_pOwner->imagesReplaced = true;
        m_pOwner->PostMessage(IGraphWnd::WM_IMAGES_REPLACED);
    }
    return made;
}

void IGraph::GetPlotClientRect(RECT* out) const {
    if (!out)
        return;
    // Widget geometry may be read on the GUI thread alone; other threads use the recorded size. A
    // client of 800 by 600 gives a right edge of 799 and a bottom edge of 599.
    int width = m_ClientWidth;
    int height = m_ClientHeight;
    if (IsGuiThread()) {
        width = this->width();
        height = this->height();
    }
    *out = RECT{0, 0, width - 1, height - 1};
}

void IGraph::OnPaint() {
    QMutexLocker guard(&m_Lock);
    QPainter painter(this);
    const QImage& image = GetDisplayImage().GetBitmap();
    if (image.isNull()) {
        painter.fillRect(rect(), platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
        return;
    }
    // Source mode copies the pixels as they are instead of blending them with what is already
    // there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), image);
}

void IGraph::DrawDrawingNotice() {
    QMutexLocker guard(&m_Lock);
    // Restoring first removes the overlays and any earlier notice, so repeated timer ticks do not
    // draw text over text.
    RestoreBaseImage();
    const QRect area = m_Area.GetRect();
    if (area.isEmpty())
        return;
    // The middle is the mean of the left and right edges, in whole pixels: x 10 and width 101 give
    // (10 + 10 + 101) / 2 = 60.
    const POINT middle{(area.x() + area.x() + area.width()) / 2, (area.y() + area.y() + area.height()) / 2};
    DrawTextOpaque(GetDisplayImage().GetDC(), g_strCommon.Drawing, middle, TA_BOTTOM | TA_CENTER,
                   &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis, g_GraphStyleSet.clrBackground);
}

bool IGraph::IsOwnerBusy() const {
    // Levels 0 and 1 count as idle; the notice appears from level 2 up.
    return !m_pOwner || m_pOwner->pendingLevel.load() > 1;
}

// ---- The drawing timer ----

void IGraph::StartDrawTimer() {
    // The id is recorded at once on the calling thread, while the timer itself may start later,
    // when the GUI thread handles the message.
    m_TimerId = kDrawTimerId;
    RunOnGuiThread(kMsgDrawTimer, 1);
}

void IGraph::KillDrawTimer() {
    m_TimerId = 0;
    RunOnGuiThread(kMsgDrawTimer, 0);
}

void IGraph::OnTimer(uintptr_t id) {
    platform::ui::Wnd<QWidget>::OnTimer(id);
    QMutexLocker guard(&m_Lock);
    // A tick that finds the owner idle draws nothing. It does not stop the timer either; that is
    // left to KillDrawTimer.
    if (m_pOwner && m_pOwner->pendingLevel.load() <= 1)
        return;
    DrawDrawingNotice();
    InvalidateLocked();
}

void IGraph::RunOnGuiThread(uint32_t message, uintptr_t wParam) {
    // On the GUI thread the handler has finished when this returns. From other threads it runs
    // later, so the caller cannot count on its effect yet.
    if (IsGuiThread())
        Dispatch(message, wParam, 0);
    else
        PostMessage(message, wParam, 0);
}

intptr_t IGraph::OnShowDrawingTextMsg(uintptr_t, intptr_t) {
    ShowDrawingText();
    return 0;
}

intptr_t IGraph::OnInvalidateMsg(uintptr_t, intptr_t) {
    // Qt merges several pending updates into one paint event, so frequent requests are cheap.
    update();
    return 0;
}

intptr_t IGraph::OnDrawTimerMsg(uintptr_t start, intptr_t) {
    if (start)
        SetTimer(kDrawTimerId, kDrawTimerMs);
    else
        KillTimer(kDrawTimerId);
    return 0;
}

intptr_t IGraph::OnApplyCursorMsg(uintptr_t, intptr_t) {
    ApplyCursorShape();
    return 0;
}

// ---- State ----

QString IGraph::GetErrorText(int kind) {
    switch (kind) {
    case kErrorCantCreateTransform:
        return QStringLiteral("Cant create transform");
    case kErrorNullTransform:
        return QStringLiteral("Null transform pointer");
    case kErrorNullScale:
        return QStringLiteral("Null scale pointer");
    case kErrorNullPointer:
        return QStringLiteral("Null pointer");
    case kErrorNullViewParam:
        return QStringLiteral("Null view param pointer");
    case kErrorNullProvider:
        return QStringLiteral("Null provider pointer");
    default:
        return QStringLiteral("Unknown");
    }
}

void IGraph::SetMouseCursor(int kind) {
    // The kind is stored on the calling thread, but the shape is read from it when the GUI thread
    // handles the message. After two quick calls from the worker, the later kind wins.
    if (kind != 0)
        m_CursorKind = kind;
    RunOnGuiThread(kMsgApplyCursor, 0);
}

void IGraph::ApplyCursorShape() {
    setCursor(CursorShapeOfKind(m_CursorKind));
}

// ---- Movables ----

IMovable* IGraph::FindHitMovable(const std::vector<IMovable*>& movables) {
    // With hit states 0, 1 and 2 in list order, the second movable is returned and the third is
    // cleared. Earlier entries in the list therefore take precedence.
    IMovable* hit = nullptr;
    for (IMovable* movable : movables) {
        if (!movable || !movable->GetHitState())
            continue;
        if (hit)
            movable->SetHitState(0);
        else
            hit = movable;
    }
    return hit;
}

void IGraph::UpdateMovablesHover(const std::vector<IMovable*>& movables, POINT point, int* anyHit,
                                 int* anyChanged, const ITransform* x, const ITransform* y) {
    // Without both transforms the outputs and the cursor stay untouched.
    if (!x || !y)
        return;
    int hit = 0;
    int changed = 0;
    const RECT plot = RECT::FromQRect(m_Area.GetGraphRect());
    // The loop goes on after a hit, because later movables must still update themselves, report
    // changes and lose an old hover.
    for (IMovable* movable : movables) {
        if (!movable)
            continue;
        int newHit = 0;
        if (movable->UpdateHit(x, y, &plot, point, &newHit))
            changed = 1;
        if (hit || newHit == 0) {
            movable->SetHitState(0);
        } else {
            movable->SetHitState(newHit);
            hit = 1;
            // A movable that answers kind 0 leaves the stored cursor in place, as SetMouseCursor
            // then just re-applies it.
            SetMouseCursor(movable->GetMouseCursorKind(x, y, &plot, point));
        }
    }
    if (!hit)
        SetMouseCursor(kCursorArrow);
    if (anyHit)
        *anyHit = hit;
    if (anyChanged)
        *anyChanged = changed;
}

// ---- Mouse and keys ----

int IGraph::WasShortClick() {
    // Pressed at 5000 and asked at 5080, the result is 1; exactly 100 ms still counts. The time is
    // reset to -1, so a second call for the same press gives 0.
    if (m_ButtonDownTime < 0)
        return 0;
    const double held = double(GetTickCountMs()) - m_ButtonDownTime;
    m_ButtonDownTime = -1;
    return held <= kShortClickMs ? 1 : 0;
}

int IGraph::NotifyCursorReleased() {
    if (!m_pOwner)
        return 0;
    m_pOwner->OnPainterCursorReleased(GetCursor());
    return 1;
}

bool IGraph::IsLeftButtonUp() const {
    return (m_MouseButtons.load() & MK_LBUTTON) == 0;
}

void IGraph::OnLButtonDown(uint32_t flags, POINT point) {
    m_ButtonDownTime = double(GetTickCountMs());
    if (m_pOwner)
        m_pOwner->OnPainterButtonDown(flags, point);
    // Just the open hand closes on a press; other cursors stay. OnLButtonUp reverses exactly this
    // change.
    if (m_CursorKind == kCursorOpenHand)
        SetMouseCursor(kCursorClosedHand);
    setFocus();
}

void IGraph::OnLButtonUp(uint32_t flags, POINT point) {
    if (m_CursorKind == kCursorClosedHand)
        SetMouseCursor(kCursorOpenHand);
    if (m_pOwner)
        m_pOwner->OnPainterButtonUp(flags, point, this);
}

void IGraph::OnLButtonDblClk(uint32_t flags, POINT point) {
    if (!m_pOwner) {
        setFocus();
        return;
    }
    // A double click outside the graph rectangle is dropped, and the focus is not moved either.
    if (!m_Area.GetGraphRect().contains(point.x, point.y))
        return;
    std::vector<IMovable*> movables;
    GetMovables(movables);
    // No hit test is made at the point: the result rests on the hit states already set on the
    // movables. It may be null, and the owner is still notified.
    IMovable* hit = FindHitMovable(movables);
    m_pOwner->OnPainterDblClk(flags, point, this, hit);
    setFocus();
}

void IGraph::OnMButtonDown(uint32_t flags, POINT point) {
    if (m_pOwner)
        m_pOwner->OnPainterButtonDown(flags, point);
    setFocus();
}

void IGraph::OnMButtonUp(uint32_t, POINT) {}

void IGraph::OnRButtonDown(uint32_t, POINT) {}

// The context menu opens on the release; the press does nothing in the base class.
void IGraph::OnRButtonUp(uint32_t flags, POINT point) {
    ShowContextMenu(flags, point);
}

void IGraph::OnMouseMove(uint32_t, POINT) {}

void IGraph::OnKeyDown(uint32_t key, uint32_t repeatCount, uint32_t flags) {
    if (!m_pOwner)
        return;
    // Escape first cancels a drag rectangle. A further Escape, with no rectangle left, goes on to
    // the movables or to the owner.
    if (key == platform::ui::VK_ESCAPE && IsDragRectangleSet(&m_DragRect)) {
        ClearDragRectangle(&m_DragRect);
        m_pOwner->TryRequestUpdate(5);
        return;
    }
    if (key == platform::ui::VK_ESCAPE || key == platform::ui::VK_HOME) {
        std::vector<IMovable*> movables;
        // A non-zero result uses up the key even when no movable has the type looked for, so the
        // owner then does not see it.
        if (GetMovables(movables)) {
            for (IMovable* movable : movables)
                if (movable && movable->GetType() == kMovableWfAngleOverlap)
                    movable->SetHitState(1);
            m_pOwner->TryRequestUpdate(5);
            return;
        }
    }
    m_pOwner->OnPainterKeyDown(key, repeatCount, flags, this);
}

void IGraph::OnSetFocus() {
    if (m_pOwner)
        m_pOwner->OnChildFocus();
}

void IGraph::OnKillFocus() {
    if (m_pOwner)
        m_pOwner->DrawFrame();
}

bool IGraph::OnSetCursor() {
    // Either test is enough: the widget counts as under the mouse, or the pointer position lies
    // inside its rectangle.
    if (!underMouse() && !rect().contains(mapFromGlobal(QCursor::pos())))
        return false;
    SetMouseCursor(0);
    return true;
}

void IGraph::OnSize(uint32_t, int, int) {}

// ---- The Qt events under their message names ----

uint32_t IGraph::RecordMouse(const QMouseEvent* event) {
    // Qt reports the buttons as they are after the event: a press includes its own button, a
    // release no longer does. Since recording comes before the handler, IsLeftButtonUp is already
    // true inside OnLButtonUp when the left button was released.
    const uint32_t flags = MouseFlags(event->buttons(), event->modifiers());
    const POINT point = ClientPoint(event->position());
    m_MouseX = point.x;
    m_MouseY = point.y;
    m_MouseButtons = flags;
    return flags;
}

void IGraph::paintEvent(QPaintEvent*) {
    OnPaint();
}

void IGraph::mousePressEvent(QMouseEvent* event) {
    const uint32_t flags = RecordMouse(event);
    const POINT point = ClientPoint(event->position());
    switch (event->button()) {
    case Qt::LeftButton:
        OnLButtonDown(flags, point);
        break;
    case Qt::MiddleButton:
        OnMButtonDown(flags, point);
        break;
    case Qt::RightButton:
        OnRButtonDown(flags, point);
        break;
    default:
        break;
    }
    // Accepted for every button, also those without a handler, so that the event does not travel
    // on to the parent widget.
    event->accept();
}

void IGraph::mouseReleaseEvent(QMouseEvent* event) {
    const uint32_t flags = RecordMouse(event);
    const POINT point = ClientPoint(event->position());
    switch (event->button()) {
    case Qt::LeftButton:
        OnLButtonUp(flags, point);
        break;
    case Qt::MiddleButton:
        OnMButtonUp(flags, point);
        break;
    case Qt::RightButton:
        OnRButtonUp(flags, point);
        break;
    default:
        break;
    }
    event->accept();
}

void IGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Only the left button knows double clicks; the others press again.
        mousePressEvent(event);
        return;
    }
    const uint32_t flags = RecordMouse(event);
    // The second press of a double click comes here and not to OnLButtonDown, so it sets no press
    // time. Its release still arrives at OnLButtonUp.
    OnLButtonDblClk(flags, ClientPoint(event->position()));
    event->accept();
}

void IGraph::mouseMoveEvent(QMouseEvent* event) {
    const uint32_t flags = RecordMouse(event);
    OnMouseMove(flags, ClientPoint(event->position()));
    event->accept();
}

void IGraph::wheelEvent(QWheelEvent* event) {
    // The wheel does not go through RecordMouse, so the last recorded position and buttons stay as
    // they were.
    const uint32_t flags = MouseFlags(event->buttons(), event->modifiers());
    ZoomByWheel(flags, event->angleDelta().y(), ClientPoint(event->globalPosition()));
    event->accept();
}

void IGraph::keyPressEvent(QKeyEvent* event) {
    const uint32_t key = platform::ui::VirtualKeyFromEvent(*event);
    // A key without a virtual key code is left to the base class, which lets it travel on to the
    // parent.
    if (key == 0) {
        platform::ui::Wnd<QWidget>::keyPressEvent(event);
        return;
    }
    event->accept();
    // The flags of WM_KEYDOWN: the scan code and, for a repeat, the key's previous state.
    const uint32_t flags = (event->nativeScanCode() & 0xFF) | (event->isAutoRepeat() ? 0x4000u : 0u);
    // The flags are the upper 16 bits of the message's lParam: bits 0 to 7 the scan code, bit 14
    // the previous state. A held key with scan code 0x1E gives 0x401E. The repeat count is at
    // least 1.
    OnKeyDown(key, uint32_t(std::max(1, event->count())), flags);
}

bool IGraph::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event uses these two keys for focus changes before keyPressEvent could see
        // them, so they are taken out here.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return platform::ui::Wnd<QWidget>::event(event);
}

void IGraph::focusInEvent(QFocusEvent* event) {
    platform::ui::Wnd<QWidget>::focusInEvent(event);
    OnSetFocus();
}

void IGraph::focusOutEvent(QFocusEvent* event) {
    platform::ui::Wnd<QWidget>::focusOutEvent(event);
    OnKillFocus();
}

void IGraph::enterEvent(QEnterEvent* event) {
    platform::ui::Wnd<QWidget>::enterEvent(event);
    // The stored cursor shape is applied again each time the mouse enters the widget.
    OnSetCursor();
}

void IGraph::resizeEvent(QResizeEvent* event) {
    platform::ui::Wnd<QWidget>::resizeEvent(event);
    // The size is stored before OnSize runs, so a handler that starts a drawing on the worker
    // finds the new size in GetPlotClientRect.
    m_ClientWidth = event->size().width();
    m_ClientHeight = event->size().height();
    OnSize(0, event->size().width(), event->size().height());
}
