#include "graphs/tabs/TabFrameWnd.h"

#include "app/controls/SimpleMenu.h"
#include "database/DbXmlBlobs.h"

using namespace platform::ui;

namespace {
CTabFrameWnd::MenuRunner g_menuRunner = nullptr;
}

void CTabFrameWnd::SetMenuRunner(MenuRunner runner) {
    g_menuRunner = runner;
}

CTabFrameWnd::CTabFrameWnd(const RECT& rect, CTab* owner) : page(owner) {
    (void)rect;
}
CTabFrameWnd::~CTabFrameWnd() = default;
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
std::unique_ptr<ProtocolItem> CTabFrameWnd::CreateProtocolItem() {
    auto item = NewProtocolItemWithRect(GetProtocolType());
    item->text = GetProtocolText();
    item->Flags = GetProtocolFlags();
    return item;
}
bool CTabFrameWnd::PaintTo(Dc* dc, const RECT& target, const RECT&, QString&, int flags) {
    Draw(dc, target);
    if (flags)
        update();
    return true;
}
void CTabFrameWnd::RunCommand(int id) {
    OnCommand(id, 0);
}
void CTabFrameWnd::FillContextMenu(CSubMenu&) {}
int CTabFrameWnd::GetBorderWidth() const {
    return 4;
}
QRect CTabFrameWnd::GetClientArea() const {
    return rect();
}
Qt::CursorShape CTabFrameWnd::CursorAt(const QPoint&) const {
    return Qt::ArrowCursor;
}
bool CTabFrameWnd::IsPrinting(Dc*) {
    return false;
}
bool CTabFrameWnd::OnCommand(int, int) {
    return false;
}
intptr_t CTabFrameWnd::DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Wnd<QWidget>::DefWindowProc(message, wParam, lParam);
}
void CTabFrameWnd::PostNcDestroy() {}
void CTabFrameWnd::paintEvent(QPaintEvent*) {}
void CTabFrameWnd::mousePressEvent(QMouseEvent*) {}
void CTabFrameWnd::mouseMoveEvent(QMouseEvent*) {}
void CTabFrameWnd::mouseReleaseEvent(QMouseEvent*) {}
void CTabFrameWnd::mouseDoubleClickEvent(QMouseEvent*) {}
void CTabFrameWnd::keyPressEvent(QKeyEvent*) {}
bool CTabFrameWnd::focusNextPrevChild(bool) {
    return false;
}
void CTabFrameWnd::focusInEvent(QFocusEvent*) {}
void CTabFrameWnd::focusOutEvent(QFocusEvent*) {}
void CTabFrameWnd::resizeEvent(QResizeEvent*) {}
void CTabFrameWnd::moveEvent(QMoveEvent*) {}
void CTabFrameWnd::DragTo(const QPoint&) {}
void CTabFrameWnd::ResizeTo(const QPoint&) {}
void CTabFrameWnd::ShowContextMenu(const QPoint&) {}
int CTabFrameWnd::HitTest(const QPoint&) const {
    return 0;
}
