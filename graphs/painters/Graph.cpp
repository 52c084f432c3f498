/*
 * Gives the painter base its message map, its constructor and neutral bodies: drawing and input
 * calls here do nothing, and queries answer with fixed values. The constructor keeps the owner and
 * the painter code and creates three separate off-screen bitmaps. Two methods do more:
 * GetPlotClientRect computes a rectangle from the widget's size, and event() forwards to the
 * window base.
 */
#include "graphs/painters/Graph.h"

#include "graphs/overlays/Movable.h"

// First bodies: the declarations compile and link; the behaviour follows.

BEGIN_MESSAGE_MAP(IGraph, platform::ui::Wnd<QWidget>)
ON_MESSAGE(IGraph::kMsgShowDrawingText, OnShowDrawingTextMsg)
END_MESSAGE_MAP()

IGraph::IGraph(IGraphWnd* owner, int painterCode)
    : m_pOwner(owner), m_pBaseImage(std::make_unique<COffscreenBitmap>()),
      m_pDisplayImage(std::make_unique<COffscreenBitmap>()),
      m_pExtraImage(std::make_unique<COffscreenBitmap>()), m_PainterCode(painterCode) {}

IGraph::~IGraph() = default;

int IGraph::Draw(Dc*, const RECT*) {
    return 0;
}
int IGraph::DrawOverlays(Dc*) {
    return 0;
}
// Returns 1 where Draw and DrawOverlays return 0: a caller that tests the result takes this pass
// as done although nothing is drawn.
int IGraph::DrawFinalPass(Dc*) {
    return 1;
}
int IGraph::DrawTrendAxisTexts(Dc*, const CAreaGraph*, const QString&, const std::vector<QString>&,
                               const QString&, const QString&, const QString&) {
    return 0;
}
int IGraph::DrawAxisTexts(Dc*, const CAreaGraph*, const QString&, const QString&, const QString&,
                          const QString&, const QString&, int) {
    return 0;
}
int IGraph::DrawAxisTextsInBox(Dc*, const CAreaGraph*, const RECT*, const QString&, const QString&,
                               const QString&, const QString&, const QString&, const QString&) {
    return 0;
}
// Returns 0 and writes neither pointer, so a caller must test the result before it uses them.
int IGraph::GetTransforms(const ITransform**, const ITransform**) {
    return 0;
}
int IGraph::RedrawOverlays() {
    return 0;
}
void IGraph::ShowContextMenu(uint32_t, POINT) {}
int IGraph::ZoomByWheel(uint32_t, int, POINT) {
    return 0;
}
int IGraph::ShowDrawingText() {
    return 0;
}
// Leaves the caller's scale untouched, so it must hold a usable range before the call.
void IGraph::GetXScale(CScale*) {}
void IGraph::GetYScale(CScale*) {}
// With the result 0 neither value is written.
int IGraph::PixelToValue(const POINT*, double*, double*) {
    return 0;
}
ICCursor* IGraph::GetCursor() {
    return nullptr;
}
// The vector is neither filled nor cleared; entries it already holds stay in it.
int IGraph::GetMovables(std::vector<IMovable*>&) {
    return 0;
}
void IGraph::SetScales(CScale*, CScale*) {}
int IGraph::DrawContent() {
    return 1;
}
int IGraph::RenderToDC(Dc*, const RECT*) {
    return 0;
}
void IGraph::InvalidateLocked() {}
void IGraph::RestoreBaseImage() {}
void IGraph::DrawNoDataText(Dc*, const RECT*) {}
void IGraph::DrawErrorText(Dc*, const RECT*) {}
void IGraph::ShowDrawingTextEx(int) {}
// False tells the caller that no image was sized; the bitmaps made by the constructor stay as they
// are.
bool IGraph::CreateImages(int, int, bool) {
    return false;
}
// Right and bottom name the last pixel, not the one after it: a widget of 800 x 600 gives {0, 0,
// 799, 599}, and one of size 0 gives -1 for both.
void IGraph::GetPlotClientRect(RECT* out) const {
    *out = RECT{0, 0, width() - 1, height() - 1};
}
void IGraph::StartDrawTimer() {}
void IGraph::KillDrawTimer() {}
QString IGraph::GetErrorText(int) {
    return QStringLiteral("Unknown");
}
void IGraph::SetMouseCursor(int) {}
IMovable* IGraph::FindHitMovable(const std::vector<IMovable*>&) {
    return nullptr;
}
void IGraph::UpdateMovablesHover(const std::vector<IMovable*>&, POINT, int*, int*, const ITransform*,
                                 const ITransform*) {}
int IGraph::WasShortClick() {
    return 0;
}
int IGraph::NotifyCursorReleased() {
    return 0;
}
bool IGraph::IsLeftButtonUp() const {
    return true;
}
void IGraph::OnPaint() {}
void IGraph::OnLButtonDown(uint32_t, POINT) {}
void IGraph::OnLButtonUp(uint32_t, POINT) {}
void IGraph::OnLButtonDblClk(uint32_t, POINT) {}
void IGraph::OnMButtonDown(uint32_t, POINT) {}
void IGraph::OnMButtonUp(uint32_t, POINT) {}
void IGraph::OnRButtonDown(uint32_t, POINT) {}
void IGraph::OnRButtonUp(uint32_t, POINT) {}
void IGraph::OnMouseMove(uint32_t, POINT) {}
void IGraph::OnKeyDown(uint32_t, uint32_t, uint32_t) {}
void IGraph::OnSetFocus() {}
void IGraph::OnKillFocus() {}
bool IGraph::OnSetCursor() {
    return false;
}
void IGraph::OnSize(uint32_t, int, int) {}
void IGraph::OnTimer(uintptr_t) {}
void IGraph::paintEvent(QPaintEvent*) {}
// Qt delivers mouse events already accepted and QWidget's own handler ignores them to pass them
// up; with an empty override the press stays here and does not reach the parent widget.
void IGraph::mousePressEvent(QMouseEvent*) {}
void IGraph::mouseReleaseEvent(QMouseEvent*) {}
void IGraph::mouseDoubleClickEvent(QMouseEvent*) {}
void IGraph::mouseMoveEvent(QMouseEvent*) {}
void IGraph::wheelEvent(QWheelEvent*) {}
void IGraph::keyPressEvent(QKeyEvent*) {}
void IGraph::focusInEvent(QFocusEvent*) {}
void IGraph::focusOutEvent(QFocusEvent*) {}
void IGraph::enterEvent(QEnterEvent*) {}
void IGraph::resizeEvent(QResizeEvent*) {}
// QWidget's event() is what hands paint, mouse and key events to their handlers, so each event has
// to go on to the base.
bool IGraph::event(QEvent* e) {
    return platform::ui::Wnd<QWidget>::event(e);
}
intptr_t IGraph::OnShowDrawingTextMsg(uintptr_t, intptr_t) {
    return 0;
}
intptr_t IGraph::OnInvalidateMsg(uintptr_t, intptr_t) {
    return 0;
}
intptr_t IGraph::OnDrawTimerMsg(uintptr_t, intptr_t) {
    return 0;
}
intptr_t IGraph::OnApplyCursorMsg(uintptr_t, intptr_t) {
    return 0;
}
void IGraph::DrawDrawingNotice() {}
// A constant: callers that ask take their busy branch.
bool IGraph::IsOwnerBusy() const {
    return true;
}
void IGraph::ApplyCursorShape() {}
void IGraph::RecordMouse(uint32_t, POINT) {}
