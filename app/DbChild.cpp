#include "app/DbChild.h"

#include "app/MainFrame.h"
#include "app/dbwindow/DbLayout.h"
#include "app/dbwindow/LBDataList.h"
#include "app/dbwindow/OnlineWnd.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "controls/DbGraphWnd.h"
#include "controls/SplitWnd.h"
#include "controls/StatusBarEx.h"
#include "database/DbHelpers.h"
#include "database/I_Db.h"
#include "graphs/tabs/GraphPane.h"
#include "platform/ui/App.h"
#include "platform/ui/GuiThread.h"
#include "settings/PaneShares.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

using platform::ui::RECT;
using platform::ui::WS_CHILD;
using platform::ui::WS_VISIBLE;

BEGIN_MESSAGE_MAP(CDBChild, CMyChildFrame)
ON_MESSAGE(WM_COPY_CELL_PROPS, OnCopyCellPropsMsg)
ON_MESSAGE(WM_NEXT_ONLINE_POINT, OnNextOnlinePointMsg)
ON_MESSAGE(WM_DATA_CHANGED, OnDataChangedMsg)
ON_MESSAGE(WM_MSG_4B6, OnMsg4B6)
END_MESSAGE_MAP()

CDBChild::CDBChild(I_Db* db) : m_pDb(db) {
    if (!m_pDb)
        return;
    // The order of the content's construction; none of them is a window yet.
    m_pGraphPane = new CEmptyPlace(kGraphPaneId);
    m_pRouteWnd = new CRouteWnd(m_pDb);
    m_pOnlineWnd = new COnlineWnd(m_pDb);
    // --- The tree window in the tree place ---
    m_pTree = new CDBTree(m_pDb->GetTreeRoot(), this);
    m_pTreePlace = m_pTree;
    // --- End of the tree window ---
    m_pDataList = new CLBDataList(this);
    m_pTreeSplit = new CTreeSplit(m_pTreePlace, m_pDataList);
    m_pStatBarContnr = new CStatBarContnr();
    const double share = ClampRelSize(g_UserGlobalSettings.TreeWndRelSize);
    m_pMainSplit = new CBtnVSplitWnd(m_pStatBarContnr, m_pGraphPane, share);
    // The built-in share, stored with every other setting at the first start, is no width the
    // user chose: the pane then opens fitted to the record list.
    if (g_UserGlobalSettings.TreeWndRelSize == kTreeWndRelSizeDefault && g_UserGlobalSettings.DisplayDataList)
        m_dFittedShare = share;
}

CDBChild::~CDBChild() {
    m_bPagesDescribable = false;
    termination::ForgetPagesOf(this);
    if (m_nRefreshTimer) {
        KillTimer(kRefreshTimerId);
        m_nRefreshTimer = 0;
    }
    CloseCopyCellPropDlg();
    if (m_pMainSplit) {
        // A share fitted to the record list is no width of the user's: the next window fits again.
        const float share =
            IsShareFitted() ? kTreeWndRelSizeDefault : float(ClampRelSize(m_pMainSplit->GetRatio()));
        g_UserGlobalSettings.TreeWndRelSize = share;
        g_UserGlobalSettings.WriteFloat(QStringLiteral("Other_v2"), QStringLiteral("TreeWndRelSize"), share);
    }
    DeleteContent();
    if (m_pDb)
        m_pDb->CloseDatabase();
}

// Qt would delete the children only after this destructor's body, when the database is
// closed and the items they point at are gone; so they go here, first.
void CDBChild::DeleteContent() {
    // The graph pages' windows store their views and texts as they are destroyed, which a
    // delete skips: the pane is destroyed first, while the tree and the file are still there.
    if (m_pPane)
        m_pPane->DestroyWindow();
    delete m_pDataList;
    m_pDataList = nullptr;
    delete m_pTreePlace;
    m_pTreePlace = nullptr;
    m_pTree = nullptr;
    delete m_pMainSplit;
    m_pMainSplit = nullptr;
    delete m_pRouteWnd;
    m_pRouteWnd = nullptr;
    // The graph pane is the graph place's child once the window is created.
    m_pPane = nullptr;
    delete m_pGraphPane;
    m_pGraphPane = nullptr;
    delete m_pTreeSplit;
    m_pTreeSplit = nullptr;
    delete m_pOnlineWnd;
    m_pOnlineWnd = nullptr;
    delete m_pStatBarContnr;
    m_pStatBarContnr = nullptr;
    delete m_pClient;
    m_pClient = nullptr;
}

int CDBChild::IsOnlineDb() const {
    return m_pDb ? m_pDb->IsOnlineDatabase() : 0;
}

CMainFrame* CDBChild::GetMainFrame() const {
    if (auto* frame = dynamic_cast<CMainFrame*>(window()))
        return frame;
    if (platform::ui::App* app = platform::ui::App::Instance())
        return dynamic_cast<CMainFrame*>(app->GetMainWnd());
    return nullptr;
}

int CDBChild::OnCreate() {
    m_pClient = new CDbClient(*this);
    setWidget(m_pClient);
    // Ctrl+1 to Ctrl+9 act wherever the focus is inside the window.
    for (int digit = 1; digit <= 9; ++digit) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit)), m_pClient);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, m_pClient, [this, digit] { OnCtrlDigit(digit); });
    }
    if (!m_pDb)
        return 0;

    // 1 to 4: the children over the client rectangle.
    const RECT client{0, 0, m_pClient->width(), m_pClient->height()};
    const bool withStatusBar = IsOnlineDb() && g_UserGlobalSettings.DisplayStatusBar != 0;
    if (!m_pStatBarContnr->Create(m_pTreeSplit, withStatusBar, m_pClient))
        return -1;
    if (!m_pTreeSplit->Create(m_pStatBarContnr, RECT{}, WS_CHILD | WS_VISIBLE, 1))
        return -1;
    if (!m_pMainSplit->Create(m_pClient, client, WS_CHILD | WS_VISIBLE, kMainSplitId))
        return -1;
    // The graph pane takes the graph place's child; the host of its pages is this window.
    m_pPane = new CGraphPane(m_pClient, m_pDb, this);
    m_pPane->setObjectName(QString::number(kGraphPaneId));
    m_pPane->SetTreeHost(m_pTree);
    m_pMainSplit->SetSecondPane(m_pPane);
    delete m_pGraphPane;
    m_pGraphPane = m_pPane;
    WatchOpenedPages();
    if (!m_pRouteWnd->Create(m_pClient, client, WS_CHILD, kRouteWndId))
        return -1;
    m_pRouteWnd->hide();
    if (!m_pOnlineWnd->Create(m_pClient, client, WS_CHILD, kOnlineWndId))
        return -1;
    m_pOnlineWnd->hide();
    // A window opened during a countdown shows it at once.
    if (CMainFrame* frame = GetMainFrame()) {
        const QString countdown = frame->GetDbWindowsPaneText(CMainFrame::kAutoRefreshPane);
        if (!countdown.isEmpty())
            SetPaneText(CMainFrame::kAutoRefreshPane, countdown);
    }

    // 5 to 9.
    FillTreeFromRoot();
    OpenStartupPageSets();
    OfferKeptPages();
    RestoreTreeViewState();
    // Live values are asked for only where a page shows them.
    if (g_UserGlobalSettings.ViewActual && IsOnlineDb() && OpenActualPage()) {
        UpdateTreeGraphsForSelection(false);
        m_pDb->ResetLiveBuffersOnce();
    }
    StartPartitionWatch();
    SetRouteShowAltName(g_UserGlobalSettings.RouteShowAltName != 0);
    OpenDataViewerList(false);
    return 0;
}

bool CDBChild::IsShareFitted() const {
    return m_dFittedShare >= 0 && m_pMainSplit && m_pMainSplit->GetRatio() == m_dFittedShare;
}

void CDBChild::OnSize(int width, int height) {
    if (!m_pMainSplit)
        return;
    if (!IsShareFitted()) {
        m_dFittedShare = -1;
    } else if (width > 0 && m_pDataList) {
        // The record list's columns whole, the tree pane at most half the window (a 12-hour
        // date with its AM/PM and a value title with its detection need that at 1024 px) and
        // never narrower than the built-in share.
        const int pane = std::min(m_pDataList->NeededWidth(), width / 2);
        m_dFittedShare =
            std::max(double(kTreeWndRelSizeDefault), CBtnVSplitWnd::RatioOfFirstPane(pane, width));
        m_pMainSplit->SetRatio(m_dFittedShare);
    }
    m_pMainSplit->LayoutPanes(width, height);
}

void CDBChild::OnCtrlDigit(int digit) {
    if (digit < 1 || digit > 9)
        return;
    ActivatePage(digit - 1);
    if (m_pClient)
        m_pClient->setFocus(Qt::ShortcutFocusReason);
}

bool CDBChild::OnCommandHook(uint32_t id, intptr_t lParam) {
    (void)lParam;
    IDbGraphWnd* graph = GetActiveGraphWindow();
    if (!graph)
        return false;
    std::vector<GraphMenuEntry> entries;
    graph->GetDynamicMenuEntries(entries);
    for (const GraphMenuEntry& entry : entries) {
        if (entry.id == id) {
            // Taken here, so that no table runs the same choice a second time.
            graph->SelectDynamicMenuEntry(entry);
            return true;
        }
    }
    return false;
}

void CDBChild::OnTimer(uintptr_t id) {
    if (id == kPartitionTimerId) {
        OnPartitionTimer();
        return;
    }
    if (id == kRefreshTimerId) {
        KillTimer(kRefreshTimerId);
        m_nRefreshTimer = 0;
        if (CMainFrame* frame = GetMainFrame())
            frame->OnManualRefresh();
        return;
    }
    CMyChildFrame::OnTimer(id);
}

void CDBChild::StartRefreshTimer(int elapseMs) {
    if (SetTimer(kRefreshTimerId, elapseMs))
        m_nRefreshTimer = kRefreshTimerId;
}

void CDBChild::OnSetFocus() {
    if (m_bClosing || !m_pDb)
        return;
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->RebuildTemplatesMenu(m_pDb);
    frame->ShowOnlineCategory(g_UserGlobalSettings.DisplayOnlineTab != 0 && IsOnlineDb() != 0);
}

bool CDBChild::CanClose() {
    // Ending on a signal nobody answers a question: the unsaved pages are in their recovery
    // file already, and the file's shrinking waits for a close by the user.
    if (!m_bClosing && !m_bEndingWithoutQuestions && !KeepOrDropUserPages())
        return false;
    StoreTreeViewState();
    if (!m_bEndingWithoutQuestions)
        VacuumOnClose();
    m_bClosing = 1;
    if (CMainFrame* frame = GetMainFrame())
        frame->HideOnlineCategoryIfIdle(this);
    return true;
}

void CDBChild::PostNcDestroy() {
    deleteLater();
}

void CDBChild::OnClose() {
    close();
}

bool CDBChild::event(QEvent* event) {
    if (event->type() == DbWindowMessageEvent::EventType()) {
        if (static_cast<DbWindowMessageEvent*>(event)->message == DbWindowMessageEvent::kClose)
            CloseAfterLostConnection();
        return true;
    }
    return CMyChildFrame::event(event);
}

void CDBChild::CloseAfterLostConnection() {
    if (m_bClosingAfterLoss)
        return;
    // A dialog on the database (or the progress window of its work) ends first, and so does a
    // wait that runs events (a print, a script of a report) with this window's objects on its stack.
    if (QApplication::activeModalWidget() || platform::ui::CloseHold::Active()) {
        QTimer::singleShot(200, this, [this] { CloseAfterLostConnection(); });
        return;
    }
    m_bClosingAfterLoss = true;
    KeepPagesForNextStart();
    close();
}

// --- Private messages ---

intptr_t CDBChild::OnNextOnlinePointMsg(uintptr_t, intptr_t) {
    FindNextOnlinePoint();
    return 0;
}

intptr_t CDBChild::OnDataChangedMsg(uintptr_t, intptr_t) {
    UpdateAllGraphs(1, 1);
    RefreshDataList();
    RepaintTree();
    ReloadNotesTab();
    if (m_pClient)
        m_pClient->update();
    return 0;
}

// The copy's completion (0x432) is in app/dbwindow/DbCopyCellProps.cpp.

intptr_t CDBChild::CloseCopyCellPropDlg() {
    if (QDialog* dialog = m_pCopyPropDlg.data()) {
        m_pCopyPropDlg = nullptr;
        dialog->close();
        delete dialog;
    }
    return 0;
}

intptr_t CDBChild::OnMsg4B6(uintptr_t, intptr_t) {
    return 0;
}
