/*
 * Fills a database window's client area with one tab control and forwards page requests to it. The
 * control exists only after OnCreate has run, so the resize handler and the forwarding methods
 * check for it and give null or do nothing without it.
 */
#include "graphs/tabs/GraphPane.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

#include <QPaintEvent>
#include <QPainter>

CGraphPane::CGraphPane(QWidget* parent, I_Db* db, IGraphHost* host) : database(db), host(host) {
    QRect area = parent ? parent->rect() : QRect();
    // QRect's right and bottom are the last pixels inside, RECT's lie one past them: a width of
    // 800 from 0 gives 799, hence 800. Without a parent the empty QRect ends at -1, which makes a
    // RECT of zeros.
    Create(parent, platform::ui::RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
           platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0);
}

CGraphPane::~CGraphPane() {
    // The control goes while the pane is still whole; deleting it also takes it off the pane's
    // child list, so QWidget's destructor does not delete it again.
    delete tabCtrl;
    tabCtrl = nullptr;
}

int CGraphPane::OnCreate() {
    tabCtrl = new CGraphTabCtrl(this);
    const QRect area = rect();
    if (!tabCtrl->Create(this, platform::ui::RECT{0, 0, area.width(), area.height()},
                         platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0))
        return -1;
    tabCtrl->update();
    return 0;
}

void CGraphPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (tabCtrl)
        tabCtrl->setGeometry(rect());
}

void CGraphPane::paintEvent(QPaintEvent*) {
    // Only seen where no page covers the area: the application's background.
    QPainter painter(this);
    const CBrush& background = g_GraphStyleSet.brBackground;
    painter.fillRect(rect(), background.IsNull() ? palette().window() : background.Get());
}

CTab* CGraphPane::GetActiveTab() const {
    return tabCtrl ? tabCtrl->GetActiveTab() : nullptr;
}

void CGraphPane::OpenStoredPages(Protocol* protocol) {
    if (tabCtrl)
        tabCtrl->OpenStoredPages(protocol);
}

CTab* CGraphPane::GetNotesPage() const {
    return tabCtrl ? tabCtrl->GetNotesTab() : nullptr;
}

CTab* CGraphPane::GetCurrentPage() const {
    return tabCtrl ? tabCtrl->GetCurrentTab() : nullptr;
}

CGraphPane* FindGraphPane(IGraphHost* host) {
    // The host interface is cast across to the widget that implements it; a null host or one that
    // is no widget gives null.
    auto* window = dynamic_cast<QWidget*>(host);
    if (!window)
        return nullptr;
    // The pane class has no meta-object of its own, so the children are tested by type.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* pane = dynamic_cast<CGraphPane*>(child))
            return pane;
    return nullptr;
}
