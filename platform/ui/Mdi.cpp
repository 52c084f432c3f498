#include "platform/ui/Mdi.h"

#include "platform/ui/MdiArrange.h"

#include <QMdiArea>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace platform::ui {

MdiChild::MdiChild(QWidget* parent, Qt::WindowFlags flags) : Wnd<QMdiSubWindow>(parent, flags) {}

void MdiChild::KeepNormalRect() {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        m_normalRect = geometry();
}

void MdiChild::moveEvent(QMoveEvent* event) {
    Wnd<QMdiSubWindow>::moveEvent(event);
    KeepNormalRect();
}

void MdiChild::resizeEvent(QResizeEvent* event) {
    Wnd<QMdiSubWindow>::resizeEvent(event);
    KeepNormalRect();
}

bool MdiChild::GetWindowPlacement(WINDOWPLACEMENT& placement) const {
    placement = WINDOWPLACEMENT();
    placement.showCmd = isMinimized() ? SW_SHOWMINIMIZED : isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT::FromQRect(m_normalRect.isValid() ? m_normalRect : geometry());
    return true;
}

bool MdiChild::SetWindowPlacement(const WINDOWPLACEMENT& placement) {
    const QRect normal = placement.rcNormalPosition.ToQRect();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        showNormal();
    if (normal.isValid())
        setGeometry(normal);
    m_normalRect = normal.isValid() ? normal : geometry();
    switch (placement.showCmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_HIDE:
        hide();
        break;
    default:
        show();
        break;
    }
    m_normalRect = normal.isValid() ? normal : m_normalRect;
    return true;
}

MdiFrame::MdiFrame(QWidget* parent) : Wnd<QMainWindow>(parent), m_area(new QMdiArea(this)) {
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // As in the system's MDI: while the children are maximised, the one activated (after a
        // close, a click or a focus change) is shown maximised too.
        if (window && window != m_lastActive && m_lastActiveMaximized &&
            !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            window->showMaximized();
        m_lastActive = window;
        m_lastActiveMaximized = window && window->isMaximized();
        emit activeChildChanged(dynamic_cast<MdiChild*>(window));
    });
}

// The area still reports activations while the children go with the frame's widgets; by
// then the frame is no longer one.
MdiFrame::~MdiFrame() {
    m_area->disconnect(this);
}

void MdiFrame::AddChild(MdiChild* child) {
    // The area sizes a child given no size by its size hint, a sliver for a window made
    // maximised, which is what restoring it would show: it takes a new child's default
    // rectangle instead.
    const bool sized = child->testAttribute(Qt::WA_Resized);
    m_area->addSubWindow(child);
    connect(child, &QMdiSubWindow::windowStateChanged, this,
            [this, child](Qt::WindowStates, Qt::WindowStates now) {
                if (child == m_lastActive)
                    m_lastActiveMaximized = (now & Qt::WindowMaximized) != 0;
            });
    if (sized || !m_area->isVisible())
        return;
    const int step = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
    const int before = int(m_area->subWindowList().size()) - 1;
    child->setGeometry(MdiDefaultChildRect(m_area->viewport()->size(), before, step));
}

QList<MdiChild*> MdiFrame::GetChildrenInZOrder() const {
    QList<MdiChild*> children;
    const QList<QMdiSubWindow*> stacking = m_area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        if (auto* child = dynamic_cast<MdiChild*>(*it))
            children.append(child);
    return children;
}

MdiChild* MdiFrame::MDIGetActive() const {
    return dynamic_cast<MdiChild*>(m_area->activeSubWindow());
}

void MdiFrame::MDIActivate(MdiChild* child) {
    m_area->setActiveSubWindow(child);
}

} // namespace platform::ui
