// The common frame of the boxes on a graph page: the drawn sizing border and focus frame,
// dragging within the page, the hand cursor, the keys and the context menu with its commands.
#include "graphs/tabs/TabFrameWnd.h"

#include "controls/SimpleMenu.h"
#include "core/TickSource.h"
#include "core/texts/StrPageItems.h"
#include "database/DbXmlBlobs.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/Dc.h"
#include "platform/ui/HitTestCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int kFocusFrameWidth = 3;

// The answer -1 makes ShowContextMenu post no command of its own.
int RunMenuAtCursor(CSubMenu& menu, const QPoint&) {
    menu.TrackAtCursor();
    return -1;
}

CTabFrameWnd::MenuRunner g_menuRunner = &RunMenuAtCursor;

// Cut to 32 bits, the count wraps after about 49.7 days. Unsigned subtraction of two such values
// still gives the right span: 5 - 0xFFFFFFFB is 10.
uint32_t NowTick() {
    return uint32_t(GetTickCountMs());
}

// Expects a border code: whatever matches none of the tests, HTCLIENT included, gets the cursor of
// the other diagonal.
Qt::CursorShape EdgeCursor(int hit) {
    if (hit == HTLEFT || hit == HTRIGHT)
        return Qt::SizeHorCursor;
    if (hit == HTTOP || hit == HTBOTTOM)
        return Qt::SizeVerCursor;
    if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT)
        return Qt::SizeFDiagCursor;
    return Qt::SizeBDiagCursor;
}

} // namespace

// The runner is shared by all boxes of the process; null brings the default back.
void CTabFrameWnd::SetMenuRunner(MenuRunner runner) {
    g_menuRunner = runner ? runner : &RunMenuAtCursor;
}

CTabFrameWnd::CTabFrameWnd(const RECT& rect, CTab* owner) : page(owner) {
    // Siblings and children clip each other here without asking.
    Create(owner, rect, WS_CHILD | WS_VISIBLE | WS_THICKFRAME | WS_TABSTOP, 0);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is down, and the sizing and hand
    // cursors would not follow a free pointer.
    setMouseTracking(true);
    // Qt no longer clears the background. paintEvent fills only the border, so the client area is
    // left to the kind's Draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    show();
    dragging = 0;
    SaveRelativeRect();
    raise();
    // Counts as a right click just made, so a new box shows the arrow for its first 100 ms.
    lastRightClickTick = NowTick();
}

CTabFrameWnd::~CTabFrameWnd() = default;

// --- The kinds' operations, neutral here ---------------------------------------------------

bool CTabFrameWnd::HasFocus() {
    return hasFocus();
}
int CTabFrameWnd::OnFirstPaint() {
    return 0;
}
void CTabFrameWnd::Draw(Dc*, const RECT&) {}
int CTabFrameWnd::Edit() {
    return 0;
}
void CTabFrameWnd::BuildContextMenu(CSubMenu&) {}
int CTabFrameWnd::OnBoxCommand(int) {
    return 0;
}

// --- ITabWnd --------------------------------------------------------------------------------

std::unique_ptr<ProtocolItem> CTabFrameWnd::CreateProtocolItem() {
    auto item = NewProtocolItemWithRect(GetProtocolType());
    item->text = GetProtocolText();
    item->Flags = GetProtocolFlags();
    return item;
}

// Uses the same Draw as the screen, in the rectangle of the caller. Nonzero flags also schedule a
// repaint of the box itself.
bool CTabFrameWnd::PaintTo(Dc* dc, const RECT& target, const RECT&, QString&, int flags) {
    RECT copy = target;
    Draw(dc, copy);
    if (flags)
        update();
    return true;
}

bool CTabFrameWnd::IsPrinting(Dc* dc) {
    const QPaintDevice* device = dc ? dc->Painter().device() : nullptr;
    return device && device->devType() == QInternal::Printer;
}

// --- Geometry ---------------------------------------------------------------------------------

int CTabFrameWnd::GetBorderWidth() const {
    // At least one pixel, so that there is an edge to draw and to grab even where the system
    // metric is 0.
    return std::max(1, GetSystemMetrics(SM_CXFRAME));
}

QRect CTabFrameWnd::GetClientArea() const {
    const int b = GetBorderWidth();
    return rect().adjusted(b, b, -b, -b);
}

// Points outside the box answer HTCLIENT too, so a caller that needs the true client area must ask
// GetClientArea as well. Corners go before plain edges. With a width of 100 and a border of 4, x
// from 0 to 3 is left and from 96 to 99 is right; what is neither top nor bottom must be one of
// these.
int CTabFrameWnd::HitTest(const QPoint& point) const {
    if (GetClientArea().contains(point) || !rect().contains(point))
        return HTCLIENT;
    const int b = GetBorderWidth();
    const bool left = point.x() < b;
    const bool right = point.x() >= width() - b;
    const bool top = point.y() < b;
    const bool bottom = point.y() >= height() - b;
    if (top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
}

// The order matters: a running resize keeps its cursor wherever the pointer goes, then the border
// decides, and only then the hand, which a drag shows at once and a resting pointer only after the
// delay.
Qt::CursorShape CTabFrameWnd::CursorAt(const QPoint& point) const {
    if (m_sizingEdge)
        return EdgeCursor(m_sizingEdge);
    const bool inClient = GetClientArea().contains(point);
    if (!inClient && rect().contains(point))
        return EdgeCursor(HitTest(point));
    // The tick count wraps like the 32-bit one it keeps.
    const uint32_t since = NowTick() - lastRightClickTick;
    if (dragging || (inClient && since > kHandCursorDelayMs))
        return Qt::OpenHandCursor;
    return Qt::ArrowCursor;
}

// --- Painting ---------------------------------------------------------------------------------

void CTabFrameWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int b = GetBorderWidth();
    const QRegion border = QRegion(rect()) - QRegion(GetClientArea());
    painter.save();
    painter.setClipRegion(border);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    // A one pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1 at
    // the right and bottom.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        painter.setPen(QColor(0, 0, 255));
        // Nested one pixel frames, never more than the border is wide, so the focus frame stays
        // off the content.
        for (int i = 0; i < std::min(kFocusFrameWidth, b); ++i)
            painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
    }
    painter.restore();

    if (!firstPaintDone) {
        OnFirstPaint();
        firstPaintDone = 1;
    }
    const QRect client = GetClientArea();
    // Draw gets an origin of 0, 0 at the corner of the client area, and the clip keeps it from
    // painting over the border.
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    Dc dc(painter);
    dc.SelectPen(QPen(Qt::black));
    Draw(&dc, RECT{0, 0, client.width(), client.height()});
}

// --- Mouse ------------------------------------------------------------------------------------

void CTabFrameWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        // Gives up a grab that a left press may still hold, so that the menu can get the mouse.
        releaseMouse();
        lastRightClickTick = NowTick();
        ShowContextMenu(global);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int hit = HitTest(pos);
    if (hit != HTCLIENT) {
        // A press on the border starts a resize by that edge.
        setFocus(Qt::MouseFocusReason);
        // A nonzero edge is the state of a resize: until the left button is released, moves go to
        // ResizeTo instead of DragTo.
        m_sizingEdge = hit;
        m_sizingStart = global;
        m_sizingStartGeometry = geometry();
        grabMouse(EdgeCursor(hit));
        return;
    }
    repaint();
    setFocus(Qt::MouseFocusReason);
    // HTCLIENT alone does not prove that the point lies inside, so the area is asked again before
    // a drag starts.
    if (GetClientArea().contains(pos)) {
        grabMouse();
        dragging = 1;
    }
    // Kept in global coordinates, because the box moves under the pointer and its own coordinates
    // would shift with it.
    lastCursorPos = POINT{global.x(), global.y()};
}

void CTabFrameWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (m_sizingEdge)
        ResizeTo(global);
    else
        DragTo(global);
    // Mapped anew from the global point: the box may just have moved, and the position in the
    // event belongs to its former place.
    setCursor(CursorAt(mapFromGlobal(global)));
}

// Moves by the step since the last event, not since the press. A box at x = 5 dragged 20 to the
// left stops at 0, and 20 back to the right puts it at 20, not at 5.
void CTabFrameWnd::DragTo(const QPoint& global) {
    if (global.x() == lastCursorPos.x && global.y() == lastCursorPos.y)
        return;
    QWidget* parent = parentWidget();
    const QPoint delta(global.x() - lastCursorPos.x, global.y() - lastCursorPos.y);
    lastCursorPos = POINT{global.x(), global.y()};
    if (!dragging || !parent)
        return;
    QRect r = geometry().translated(delta);
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    // x() + width() is the edge just past the box; QRect::right() would be one less.
    if (r.x() + r.width() > parent->width())
        r.moveLeft(parent->width() - r.width());
    if (r.y() + r.height() > parent->height())
        r.moveTop(parent->height() - r.height());
    move(r.topLeft());
    repaint();
}

// Works from the geometry at the press, unlike DragTo, so a pointer that went past a limit and
// comes back finds the same size again.
void CTabFrameWnd::ResizeTo(const QPoint& global) {
    const QPoint d = global - m_sizingStart;
    const QRect s = m_sizingStartGeometry;
    int left = s.left();
    int top = s.top();
    int right = s.x() + s.width();
    int bottom = s.y() + s.height();
    // Leaves at least one pixel of client area: 9 with a border of 4.
    const int least = 2 * GetBorderWidth() + 1;
    if (TouchesLeft(m_sizingEdge))
        left = std::min(left + d.x(), right - least);
    if (TouchesRight(m_sizingEdge))
        right = std::max(right + d.x(), left + least);
    // The opposite edge stands still and gives both limits. With the bottom at 600 and a least
    // height of 9, the top stays between -4400 and 591.
    if (TouchesTop(m_sizingEdge))
        top = std::max(std::min(top + d.y(), bottom - least), bottom - kMaxHeight);
    if (TouchesBottom(m_sizingEdge))
        bottom = std::min(std::max(bottom + d.y(), top + least), top + kMaxHeight);
    setGeometry(left, top, right - left, bottom - top);
}

void CTabFrameWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The end of a move or of a resize by the border.
    m_sizingEdge = 0;
    // DragTo and ResizeTo do not store the place; the fractions of the page are taken once, from
    // the final geometry.
    SaveRelativeRect();
    releaseMouse();
    dragging = 0;
}

// Qt sends this in place of the second press, so the second click starts no drag.
void CTabFrameWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && Edit())
        update();
}

// --- Keys and focus ---------------------------------------------------------------------------

bool CTabFrameWnd::focusNextPrevChild(bool) {
    // The box takes Tab itself; the page decides who comes next.
    return false;
}

void CTabFrameWnd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Tab arrives here as a key only because focusNextPrevChild answers false.
    case Qt::Key_Tab:
        if (page)
            page->FocusNextFromFocused();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Edit())
            update();
        setFocus(Qt::OtherFocusReason);
        break;
    // The event stays accepted, so Qt does not pass an unused key on to the parent widget.
    default:
        break;
    }
}

// The blue frame depends on the focus, so gaining or losing it has to repaint the box.
void CTabFrameWnd::focusInEvent(QFocusEvent*) {
    update();
}

void CTabFrameWnd::focusOutEvent(QFocusEvent*) {
    update();
}

void CTabFrameWnd::resizeEvent(QResizeEvent*) {
    if (contentControl) {
        // Held inside the border, which would otherwise be covered and could not be grabbed for
        // sizing.
        contentControl->setGeometry(GetClientArea());
        contentControl->update();
    }
}

void CTabFrameWnd::moveEvent(QMoveEvent*) {
    if (contentControl)
        contentControl->update();
}

// --- Menu and commands ------------------------------------------------------------------------

void CTabFrameWnd::FillContextMenu(CSubMenu& menu) {
    BuildContextMenu(menu);
    // The sub-menu lives as long as the menu that shows it.
    auto* position = new CSubMenu(this);
    position->AppendItem(g_strPageItems.MoveToBack, kCmdMoveToBack);
    position->AppendItem(g_strPageItems.MoveToFront, kCmdMoveToFront);
    position->AppendItem(g_strPageItems.MoveBackward, kCmdMoveBackward);
    position->AppendItem(g_strPageItems.MoveForward, kCmdMoveForward);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, position);
    // The box owns the sub-menu until the next filling, which frees it; do not go on using a menu
    // filled earlier.
    m_positionMenu.reset(position);
}

void CTabFrameWnd::ShowContextMenu(const QPoint& globalPos) {
    CSubMenu menu(this);
    FillContextMenu(menu);
    const int chosen = g_menuRunner(menu, globalPos);
    // Edit has the id 0, so only negative answers mean no choice. The command is posted, not sent,
    // and runs after this function and its local menu are gone, which matters for a command that
    // closes the box.
    if (chosen >= 0)
        PostMessage(WM_COMMAND, uintptr_t(chosen), 0);
}

// Sent, not posted: the command has been carried out when this returns.
void CTabFrameWnd::RunCommand(int id) {
    SendMessage(WM_COMMAND, uintptr_t(id), 0);
}

bool CTabFrameWnd::OnCommand(int id, int code) {
    (void)code;
    switch (id) {
    case kCmdEdit:
        Edit();
        return true;
    case kCmdClose:
        if (page)
            page->RemoveWindow(this);
        // Posted, so that the box is not torn down while its own handler still runs.
        PostMessage(WM_CLOSE);
        return true;
    case kCmdMoveToBack:
        MoveInZOrder(1);
        return false;
    case kCmdMoveToFront:
        MoveInZOrder(0);
        return false;
    case kCmdMoveBackward:
        MoveInZOrder(2);
        return false;
    case kCmdMoveForward:
        MoveInZOrder(3);
        return false;
    default:
        // Only the ids reserved for the kinds reach OnBoxCommand; any other unknown id is reported
        // as not handled.
        if (id >= 2 && id <= 10)
            return OnBoxCommand(id) != 0;
        return false;
    }
}

void CTabFrameWnd::OnDestroy() {
    if (page)
        page->OnWindowDestroyed(this);
}

// deleteLater waits for the event loop, so calls still running on the box can finish first.
void CTabFrameWnd::PostNcDestroy() {
    // A closed box owns itself.
    deleteLater();
}
