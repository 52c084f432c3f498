/*
 * Puts the project list and one content pane side by side in a splitter. ShowContentWindow swaps
 * the second pane between a project's content window and the empty pane; the splitter's second
 * pane is itself the record of what is shown, so no field repeats it. Content windows are
 * borrowed: they become children of this window to be shown.
 */
#include "instruments/gui/ProjectsWnd.h"

#include "controls/SplitWnd.h"
#include "instruments/framework/ProjectContentWindow.h"
#include "instruments/gui/ProjectList.h"

#include <QPainter>

CEmptyContentWnd::CEmptyContentWnd(QWidget* parent) : Wnd<QWidget>(parent) {}

void CEmptyContentWnd::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

CProjectsWnd::CProjectsWnd(CInstrument* instrument, QWidget* parent)
    : Wnd<QWidget>(parent), m_instrument(instrument), m_list(new CProjectList(this, instrument, this)),
      m_empty(new CEmptyContentWnd(this)), m_split(nullptr) {
    AttachHandle();
    m_split = new CVSplitWnd(m_list, m_empty, 0.4);
    m_split->setParent(this);
    m_list->show();
    m_empty->show();
    m_split->show();
}

CProjectsWnd::~CProjectsWnd() {
    // Content windows belong to their projects: they leave this window before it goes.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<IProjectContentWindow*>(child)) {
            child->hide();
            // A QWidget deletes its children when it is destroyed, so the parent link is cut
            // first.
            child->setParent(nullptr);
        }
}

void CProjectsWnd::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    m_split->LayoutPanes(width(), height());
}

IProjectContentWindow* CProjectsWnd::GetShownContentWindow() const {
    QWidget* shown = m_split->GetSecondPane();
    return shown == m_empty ? nullptr : dynamic_cast<IProjectContentWindow*>(shown);
}

bool CProjectsWnd::IsShowing(const IProjectContentWindow* content) const {
    return content && GetShownContentWindow() == content;
}

void CProjectsWnd::ShowContentWindow(IProjectContentWindow* content) {
    QWidget* pane = content ? dynamic_cast<QWidget*>(content) : nullptr;
    if (!pane)
        pane = m_empty;
    QWidget* old = m_split->GetSecondPane();
    if (old == pane)
        return;
    // The old pane is only hidden here, not destroyed.
    if (old)
        old->hide();
    if (pane->parentWidget() != this)
        pane->setParent(this);
    m_split->SetSecondPane(pane);
    // A swap brings no resize event, so the new pane gets its size here, before it is shown.
    m_split->LayoutPanes(width(), height());
    pane->show();
}
