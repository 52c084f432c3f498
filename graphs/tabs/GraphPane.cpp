#include "graphs/tabs/GraphPane.h"

#include "app/controls/GraphHost.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

#include <QPaintEvent>
#include <QPainter>

CGraphPane::CGraphPane(QWidget* parent, I_Db* db, IGraphHost* host) : database(db), host(host) {
    QRect area = parent ? parent->rect() : QRect();
    Create(parent, platform::ui::RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
           platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0);
}

CGraphPane::~CGraphPane() {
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
    // Only seen where no page covers the area.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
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
    auto* window = dynamic_cast<QWidget*>(host);
    if (!window)
        return nullptr;
    return window->findChild<CGraphPane*>();
}
