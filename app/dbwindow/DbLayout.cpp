#include "app/dbwindow/DbLayout.h"

#include "app/DbChild.h"
#include "app/dbwindow/LBDataList.h"
#include "controls/SplitWnd.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>

using platform::ui::RECT;

double ClampRelSize(double share) {
    return std::clamp(share, 0.05, 0.95);
}

CDbClient::CDbClient(CDBChild& owner) : m_owner(owner) {
    setAutoFillBackground(false);
}

void CDbClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_owner.OnSize(event->size().width(), event->size().height());
}

void CDbClient::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

CEmptyPlace::CEmptyPlace(int id, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(id));
}

void CEmptyPlace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

CTreeSplit::CTreeSplit(QWidget* tree, CLBDataList* dataList) : m_pTree(tree), m_pDataList(dataList) {}

CTreeSplit::~CTreeSplit() {
    if (m_pSplitter && g_UserGlobalSettings.DisplayDataList) {
        const float share = float(ClampRelSize(m_pSplitter->GetRatio()));
        g_UserGlobalSettings.DataListWndRelSize = share;
        g_UserGlobalSettings.WriteFloat(QStringLiteral("Other_v2"), QStringLiteral("DataListWndRelSize"),
                                        share);
    }
    delete m_pSplitter;
    m_pSplitter = nullptr;
}

double CTreeSplit::GetTreeShare() const {
    return m_pSplitter ? m_pSplitter->GetRatio() : 1.0;
}

void CTreeSplit::SetTreeShare(double share) {
    if (m_pSplitter)
        m_pSplitter->SetRatio(share);
}

int CTreeSplit::OnCreate() {
    // A tree window gets its handle here: drags name their source window by it.
    auto* window = dynamic_cast<platform::ui::WndBase*>(m_pTree);
    if (window && !window->GetSafeHwnd()) {
        if (!window->Create(this, RECT{}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                            CDBChild::kTreeId))
            return -1;
    } else if (m_pTree) {
        m_pTree->setParent(this);
        m_pTree->setObjectName(QString::number(CDBChild::kTreeId));
        m_pTree->show();
    }
    QWidget* lower = CreateDataList();
    const double share =
        g_UserGlobalSettings.DisplayDataList ? ClampRelSize(g_UserGlobalSettings.DataListWndRelSize) : 1.0;
    m_pSplitter = new CHSplitWnd(m_pTree, lower, share);
    if (!m_pSplitter->Create(this, RECT{}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0))
        return -1;
    return 0;
}

QWidget* CTreeSplit::CreateDataList() {
    if (!m_pDataList || !m_pDataList->Create(this))
        return nullptr;
    return m_pDataList;
}

void CTreeSplit::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    if (m_pSplitter)
        m_pSplitter->LayoutPanes(event->size().width(), event->size().height());
}
