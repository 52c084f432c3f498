/*
 * Stacks a painted header band over the route panel. CRouteWnd makes both children without a
 * parent in its constructor, turns them into child windows in OnCreate, refits them on resize and
 * deletes them itself. Switching alternative names updates the tree's rows and the header's
 * subtitle together.
 */
#include "app/route/RouteWnd.h"

#include "app/route/RouteList.h"
#include "app/route/RouteTree.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrRoute.h"
#include "platform/ui/Dc.h"

#include <QPainter>

using platform::ui::RECT;

// --- Header ---

CRouteInfoWnd::CRouteInfoWnd(QWidget* parent) : platform::ui::Wnd<QWidget>(parent) {
    LoadBitmapFromResource(477, QStringLiteral("PNG"), m_pPicture);
}

CRouteInfoWnd::~CRouteInfoWnd() = default;

void CRouteInfoWnd::SetTitle(const QString& title) {
    m_Title = title;
    update();
}

void CRouteInfoWnd::SetSubtitle(const QString& subtitle) {
    m_Subtitle = subtitle;
    update();
}

void CRouteInfoWnd::paintEvent(QPaintEvent* event) {
    (void)event;
    const CFixedGdiSet& gdi = g_FixedGdiSet;
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    const int w = width();
    const int h = height();
    dc.FillRect(RECT{0, 0, w, h}, gdi.brPanel.Get());
    dc.SetTextColor(gdi.clrHeaderText);
    dc.SetBkColor(gdi.clrHeaderBk);
    dc.SelectPen(gdi.penFrameLine.Get());
    dc.MoveTo(0, h - 1);
    dc.LineTo(w, h - 1);
    int pictureWidth = 0;
    if (m_pPicture && !m_pPicture->isNull()) {
        pictureWidth = m_pPicture->width();
        // Centres the picture vertically: in a band 80 high, a picture of height 48 starts at 40 -
        // 24 = 16.
        painter.drawImage(10, h / 2 - m_pPicture->height() / 2, *m_pPicture);
    }
    dc.SelectFont(RouteTreeFont());
    dc.TextOut(pictureWidth + 30, h / 2 - 5, m_Title + m_Subtitle);
}

// --- Pane ---

CRouteWnd::CRouteWnd(I_Db* db, QWidget* parent)
    : platform::ui::Wnd<QWidget>(parent), m_pDb(db), m_pInfo(new CRouteInfoWnd),
      m_pList(new CNRouteList(db)) {}

CRouteWnd::~CRouteWnd() {
    // Deleting a child widget also detaches it from its Qt parent, so the base destructor doesn't
    // free it again. Children that never got a parent are freed here too.
    delete m_pList;
    m_pList = nullptr;
    delete m_pInfo;
    m_pInfo = nullptr;
}

int CRouteWnd::OnCreate() {
    using namespace platform::ui;
    const int w = width();
    const int h = height();
    if (!m_pInfo->Create(this, RECT{0, 0, w, kHeaderHeight}, WS_CHILD | WS_VISIBLE, kInfoId))
        return -1;
    m_pInfo->SetTitle(g_strRoute.RouteList);
    // The bottom edge is at least 81, so a window shorter than the header still gives the panel a
    // height of 1.
    if (!m_pList->Create(this, RECT{0, kHeaderHeight, w, std::max(kHeaderHeight + 1, h)},
                         WS_CHILD | WS_VISIBLE, kPanelId))
        return -1;
    return 0;
}

void CRouteWnd::resizeEvent(QResizeEvent* event) {
    platform::ui::Wnd<QWidget>::resizeEvent(event);
    m_pInfo->setGeometry(0, 0, width(), kHeaderHeight);
    m_pList->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
}

void CRouteWnd::showEvent(QShowEvent* event) {
    platform::ui::Wnd<QWidget>::showEvent(event);
    CNRList* list = m_pList->GetList();
    // Selects the first row only when nothing is selected, so showing the pane again keeps the
    // current choice.
    if (list && list->GetRowCount() > 0 && list->GetSelCount() == 0)
        list->SelectRow(0);
}

void CRouteWnd::SetShowAltNames(bool show) {
    if (CNRTree* tree = m_pList->GetTree()) {
        tree->SetShowAltNames(show);
        tree->viewport()->update();
    }
    m_pInfo->SetSubtitle(show ? QStringLiteral(" - ") + g_strRoute.RouteAltNameApendix : QString());
}

void CRouteWnd::RedrawRouteViews() {
    if (CNRTree* tree = m_pList->GetTree())
        tree->viewport()->update();
    m_pInfo->update();
}
