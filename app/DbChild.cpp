#include "app/DbChild.h"

#include "app/MainFrame.h"
#include "database/I_Db.h"
#include "platform/ui/App.h"
#include "settings/UserGlobalSettings.h"

CDBChild::CDBChild(I_Db* db) : m_pDb(db) {}

CDBChild::~CDBChild() {
    if (m_pDb)
        m_pDb->CloseDatabase();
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

// Without the content windows there is nothing for these to act on yet.
void CDBChild::UpdateAllGraphs(int reload, int keepCursor) {
    (void)reload;
    (void)keepCursor;
}
void CDBChild::InvalidateTree(bool force) {
    (void)force;
}
void CDBChild::RefreshDataList() {}
bool CDBChild::ReloadChangedGraphs() {
    return false;
}
void CDBChild::RecomputeTreeSeverity() {}
void CDBChild::ReloadNotesTab() {}
void CDBChild::ApplyNotesTabSetting() {}
void CDBChild::ApplyDataListSetting() {}
void CDBChild::ShowActualTab() {}
void CDBChild::CloseActualTab() {}
void CDBChild::SetRouteShowAltName(bool show) {
    (void)show;
}
void CDBChild::ShowGraphPane() {}
void CDBChild::ShowRouteWnd() {}
void CDBChild::OnAppLookChanged() {}

bool CDBChild::SetPaneText(const QString& key, const QString& text) {
    (void)key;
    (void)text;
    return false;
}
