/*
 * Joins a QTabBar to a list of page dialogs, of which one is current. A click arrives in
 * OnTabChanged and a call in SelectPage; both first ask the current page whether it may be left
 * and then go through SwitchTo, which hides the old page and shows, initialises and places the new
 * one. Tabs and pages are matched by index, so both must be in the same order. m_nShownTab is the
 * tab to return to when a page refuses.
 */
#include "controls/MyTabCtrl.h"

#include "platform/ui/Dialog.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

using platform::ui::Dialog;
using platform::ui::RECT;

namespace {
constexpr int kTabMargin = 2;
}

CMyTabCtrl::CMyTabCtrl(QWidget* parent) : Wnd<QWidget>(parent), m_pTabBar(new QTabBar(this)) {
    m_pTabBar->setDrawBase(false);
    m_pTabBar->setExpanding(false);
    connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    LayOutTabBar();
}

CMyTabCtrl::~CMyTabCtrl() = default;

int CMyTabCtrl::IndexOfPage(const Dialog* page) const {
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        if (m_Pages[i]->page == page)
            return int(i);
    }
    return -1;
}

Dialog* CMyTabCtrl::GetCurrentPage() const {
    return m_pCurrent ? m_pCurrent->page.data() : nullptr;
}

void CMyTabCtrl::SetTabQuietly(int index) {
    // The signal is held back so that OnTabChanged does not ask the page again. The index is read
    // back because the bar ignores one out of range: 7 with three tabs leaves the old tab.
    const QSignalBlocker quiet(m_pTabBar);
    m_pTabBar->setCurrentIndex(index);
    m_nShownTab = m_pTabBar->currentIndex();
}

void CMyTabCtrl::AddPage(const QString& title, Dialog* page) {
    m_Pages.push_back(std::make_unique<PageRecord>(PageRecord{title, page}));
    {
        // The first tab added becomes current at once, which would otherwise run OnTabChanged.
        const QSignalBlocker quiet(m_pTabBar);
        m_pTabBar->addTab(title);
        m_nShownTab = m_pTabBar->currentIndex();
    }
    LayOutTabBar();
    if (!m_pCurrent) {
        m_pCurrent = m_Pages.back().get();
        if (page) {
            page->show();
            page->setEnabled(true);
        }
    }
    PlaceCurrentPage();
}

void CMyTabCtrl::RemovePage(Dialog* page) {
    if (!page)
        return;
    // Runs backwards because erasing shifts the records behind; a page added twice loses both
    // records.
    for (size_t i = m_Pages.size(); i-- > 0;) {
        if (m_Pages[i]->page != page)
            continue;
        if (m_pCurrent == m_Pages[i].get())
            m_pCurrent = nullptr;
        page->setEnabled(false);
        page->hide();
        m_Pages.erase(m_Pages.begin() + long(i));
    }
    if (m_Pages.empty())
        return;
    if (!m_pCurrent)
        m_pCurrent = m_Pages.front().get();
    RefreshCurrentPage();
}

void CMyTabCtrl::RemoveAllPages() {
    if (Dialog* current = GetCurrentPage()) {
        // The page takes the focus before it is disabled, so a field inside it loses the focus
        // while it still works.
        current->setFocus();
        current->setEnabled(false);
        current->hide();
    }
    m_pCurrent = nullptr;
    {
        const QSignalBlocker quiet(m_pTabBar);
        while (m_pTabBar->count() > 0)
            m_pTabBar->removeTab(m_pTabBar->count() - 1);
        m_nShownTab = -1;
    }
    m_Pages.clear();
}

bool CMyTabCtrl::CurrentPageRefuses() {
    // A page that has been destroyed or is no IInfoTab does not refuse. CanLeave may apply edits,
    // so it is asked once per change.
    auto* info = m_pCurrent ? dynamic_cast<IInfoTab*>(m_pCurrent->page.data()) : nullptr;
    return info && !info->CanLeave();
}

void CMyTabCtrl::SelectPage(int index) {
    if (CurrentPageRefuses())
        return;
    SetTabQuietly(index);
    SwitchTo(index);
}

void CMyTabCtrl::SwitchTo(int index) {
    if (index < 0 || index >= GetPageCount())
        return;
    if (Dialog* current = GetCurrentPage()) {
        current->setFocus();
        current->setEnabled(false);
        current->hide();
    }
    m_pCurrent = m_Pages[size_t(index)].get();
    // Enabled before the focus is set, since a disabled widget takes none. The initialisation runs
    // at each switch, so a page must bear having it repeated.
    if (Dialog* page = GetCurrentPage()) {
        page->show();
        page->setEnabled(true);
        page->setFocus();
        page->RunInitDialog();
    }
    PlaceCurrentPage();
}

void CMyTabCtrl::OnTabChanged(int index) {
    // A tab bar has no veto: a refused change is taken back at once.
    if (CurrentPageRefuses()) {
        // The bar has moved already, but m_nShownTab still holds the old tab: shown 0, click on 2,
        // refused, back to 0.
        SetTabQuietly(m_nShownTab);
        return;
    }
    m_nShownTab = index;
    SwitchTo(index);
}

void CMyTabCtrl::SelectPageByWindow(const Dialog* page) {
    if (const int index = IndexOfPage(page); index >= 0)
        SelectPage(index);
}

void CMyTabCtrl::SelectPageByTitle(const QString& title) {
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        if (m_Pages[i]->title == title) {
            SelectPage(int(i));
            return;
        }
    }
}

bool CMyTabCtrl::CanLeaveCurrentPage() {
    return !CurrentPageRefuses();
}

QString CMyTabCtrl::GetCurrentPageTitle() const {
    return m_pCurrent ? m_pCurrent->title : QString();
}

void CMyTabCtrl::RefreshCurrentPage() {
    Dialog* page = GetCurrentPage();
    if (!page)
        return;
    page->repaint();
    page->update();
    page->RunInitDialog();
}

bool CMyTabCtrl::HasPage(const Dialog* page) const {
    // The null test matters: a destroyed page leaves a null pointer in its record, which
    // IndexOfPage would match.
    return page && IndexOfPage(page) >= 0;
}

void CMyTabCtrl::PlaceCurrentPage() {
    Dialog* page = GetCurrentPage();
    if (!page || m_pTabBar->count() == 0)
        return;
    RECT tab = RECT::FromQRect(m_pTabBar->tabRect(0).translated(m_pTabBar->pos()));
    // With its tabs scrolled the first one lies left of the bar; the page keeps to the bar.
    tab.left = std::max(tab.left, m_pTabBar->x());
    const RECT client = RECT::FromQRect(rect());
    // With tab.left 2, tab.bottom 24, client.right 300 and client.bottom 200, the page gets x 1, y
    // 25, width 296 and height 173.
    page->setGeometry(tab.left - 1, tab.bottom + 1, client.right - tab.left - 2,
                      client.bottom - tab.bottom - 3);
    page->raise();
    page->show();
}

void CMyTabCtrl::LayOutTabBar() {
    // The tabs start 2 pixels in, so that the page's place (one pixel left of the first tab)
    // lies inside the frame.
    m_pTabBar->setGeometry(kTabMargin, kTabMargin, std::max(0, width() - 2 * kTabMargin),
                           m_pTabBar->sizeHint().height());
}

void CMyTabCtrl::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    // The bar goes first, as the page's place is worked out from the first tab's.
    LayOutTabBar();
    PlaceCurrentPage();
}

void CMyTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts this many pixels above the bar's lower edge, so that the tabs and the frame
    // join.
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    frame.rect = rect().adjusted(0, m_pTabBar->geometry().bottom() + 1 - overlap, 0, 0);
    frame.tabBarSize = m_pTabBar->size();
    frame.shape = m_pTabBar->shape();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
