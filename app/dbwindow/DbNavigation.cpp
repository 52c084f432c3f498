// The window's commands that move through the tree, switch the view modes, filter and decorate
// the tree, reset the stored graph settings and open the database-wide list dialogs.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/DateGenerator.h"
#include "app/dbwindow/BearingUserDlg.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeFilter.h"
#include "app/tree/TreeSelDlg.h"
#include "app/tree/UserFailureDlg.h"
#include "controls/DateIntervalDlgs.h"
#include "controls/ImagesDlg.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrIconsDld.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dialogs/tree/TreeAlertsDlg.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeSearch.h"
#include "platform/WinTime.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/WinTypes.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <cfloat>
#include <cstdint>
#include <functional>

using namespace platform::ui;

double CDBChild::s_dNextMachFrom = -DBL_MAX;
double CDBChild::s_dNextMachTo = DBL_MAX;

namespace {

// An open end of the interval becomes the first or the last tick.
FILETIME IntervalEnd(double ms) {
    if (ms <= -DBL_MAX)
        return platform::TicksToFileTime(0);
    if (ms >= DBL_MAX)
        return platform::TicksToFileTime(uint64_t(INT64_MAX));
    return platform::TicksToFileTime(MsToFileTime(ms));
}

void ToggleSetting(int32_t& setting) {
    setting = setting ? 0 : 1;
}

} // namespace

// --- Navigation ---

namespace {

// The item the walk finds from the first selected item, selected; nothing when none is found.
void SelectNextFound(CDBTree* tree, const std::function<I_DB_TreeItem*(I_DB_TreeItem*)>& walk) {
    I_DB_TreeItem* item = tree ? tree->GetFirstSelectedDbItem() : nullptr;
    if (!item)
        return;
    I_DB_TreeItem* found = nullptr;
    {
        WaitCursor wait;
        found = walk(item);
    }
    if (found)
        tree->SelectItem(found);
}

} // namespace

void CDBChild::OnNextMachine() {
    SelectNextFound(m_pTree, [](I_DB_TreeItem* item) {
        return g_UserGlobalSettings.EnableNextMachDateInt
                   ? FindNextMachineWithData(item, IntervalEnd(s_dNextMachFrom), IntervalEnd(s_dNextMachTo),
                                             false)
                   : NextMachine(item, false);
    });
}

void CDBChild::OnNextMeasPoint() {
    SelectNextFound(m_pTree, [](I_DB_TreeItem* item) { return NextMeasuringPoint(item, false); });
}

void CDBChild::OnToggleNextMachInterval() {
    ToggleSetting(g_UserGlobalSettings.EnableNextMachDateInt);
}

void CDBChild::OnNextMachInterval() {
    DateIntervalDlg dialog(s_dNextMachFrom, s_dNextMachTo, g_strCommon.DateInt, this);
    if (dialog.DoModal() != IDOK)
        return;
    s_dNextMachFrom = dialog.GetFrom();
    s_dNextMachTo = dialog.GetTo();
}

void CDBChild::OnExpandAll() {
    if (I_DB_TreeItem* root = m_pTree ? m_pTree->GetRootItem() : nullptr)
        m_pTree->ExpandItemFully(root);
}

void CDBChild::OnCollapseAll() {
    I_DB_TreeItem* root = m_pTree ? m_pTree->GetRootItem() : nullptr;
    if (!root)
        return;
    m_pTree->CollapseItemFully(root);
    // The root's children stay in view.
    m_pTree->ExpandItem(root, false, false);
}

namespace {

// The key as the numeric keypad gives it, to the tree.
void SendKeypadKey(QWidget* tree, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier);
    QCoreApplication::sendEvent(tree, &press);
}

} // namespace

void CDBChild::OnExpandItem() {
    if (m_pTree)
        SendKeypadKey(m_pTree, Qt::Key_Plus);
}

void CDBChild::OnCollapseItem() {
    if (m_pTree)
        SendKeypadKey(m_pTree, Qt::Key_Minus);
}

// --- View modes ---

void CDBChild::OnFastview() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    auto [fastview, summary] = frame->GetViewModes();
    const bool on = !fastview;
    if (!fastview && summary) {
        CloseSummaryPages();
        summary = false;
    }
    frame->SetViewModes(on, summary);
    if (on)
        UpdateTreeGraphsForSelection(true);
    else
        CloseFastviewPage();
}

void CDBChild::OnAutoItemSummary() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    auto [fastview, summary] = frame->GetViewModes();
    const bool on = !summary;
    if (!m_pTree)
        return;
    if (summary) {
        CloseSummaryPages();
    } else {
        if (fastview) {
            fastview = false;
            CloseFastviewPage();
        }
        PrepareSummaryTabs();
    }
    frame->SetViewModes(fastview, on);
}

void CDBChild::CloseNonFixedPages() {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->CloseNonFixedPages();
}

void CDBChild::CloseSummaryPages() {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->CloseSummaryTabs();
}

void CDBChild::RereadGraphViews() {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->ResetAllGraphViews();
}

void CDBChild::PrepareSummaryTabs() {
    if (m_pTree)
        m_pTree->OnItemSummary();
}

// --- Filter and icons ---

void CDBChild::OnTreeFilter() {
    if (TreeFilter* filter = m_pTree ? m_pTree->GetTreeFilter() : nullptr)
        filter->ShowFilterDialog(m_pTree);
}

void CDBChild::OnKeepFilterItem() {
    ToggleSetting(g_UserGlobalSettings.FiltrKeepItem);
}

void CDBChild::OnFilterOff() {
    if (m_pTree)
        m_pTree->TurnOffFilter();
}

void CDBChild::OnDisplayIcons() {
    ToggleSetting(g_UserGlobalSettings.DisplayTreeIcons);
    if (!m_pTree)
        return;
    m_pTree->UpdateAllRowHeights();
    RepaintTree();
}

void CDBChild::OnIconSettings() {
    if (!CheckCanEditData(this) || !m_pDb)
        return;
    int32_t iconId = -1;
    ImagesDlg dialog(this, m_pDb, m_pTree, &iconId, true, g_strIconsDld.WndCpt_default, 0);
    dialog.DoModal();
}

// --- Stored graph settings ---

void CDBChild::OnResetViewParams() {
    if (!CheckCanEditData(this) || !m_pTree)
        return;
    {
        WaitCursor wait;
        std::vector<I_DB_TreeItem*> items;
        m_pTree->GetSelectedDbItems(items);
        std::vector<CDataCell*> cells;
        for (I_DB_TreeItem* item : items) {
            if (auto* cell = dynamic_cast<CDataCell*>(item))
                cells.push_back(cell);
            else
                CollectTreeCells(item, &cells);
        }
        if (!cells.empty() && m_pDb) {
            CDbTransaction transaction(m_pDb);
            const GraphView defaults;
            for (CDataCell* cell : cells) {
                defaults.CopyTo(cell->GetGraphView());
                cell->SaveGraphView();
            }
        }
    }
    RereadGraphViews();
}

// --- Dialogs ---

void CDBChild::OnBearings() {
    if (!CheckCanEditData(this))
        return;
    BearingUserDlg_New dialog(m_pDb);
    dialog.exec();
}

bool CDBChild::RunAlertsDialog() {
    if (!m_pDb)
        return false;
    CTreeAlertsDlg dialog(this, m_pDb);
    return dialog.DoModal() == IDOK;
}

void CDBChild::OnAlerts() {
    if (!CheckCanEditData(this) || !RunAlertsDialog())
        return;
    UpdateAllGraphs(1, 1);
    RecomputeTreeSeverity();
    RefreshDataList();
    UpdateTabSeverityIcons();
}

void CDBChild::OnFailures() {
    if (!m_pDb)
        return;
    UserFailureDlg dialog(m_pDb, this);
    dialog.DoModal();
}

void CDBChild::OnManageSelections() {
    if (!CheckCanEditTree(this))
        return;
    TreeSelectionList* list = m_pTree ? m_pTree->GetTreeSelections() : nullptr;
    if (!list)
        return;
    TreeSelDlg dialog(list, this);
    dialog.DoModal();
}

void CDBChild::OnCopyMachineData() {
    if (!m_pTree)
        return;
    std::vector<I_DB_TreeItem*> items;
    m_pTree->GetSelectedDbItems(items);
    CopyMachineData(this, items);
}

void CDBChild::OnGenerateGapData() {
    if (!m_pTree)
        return;
    std::vector<CDataCell*> cells;
    m_pTree->CollectAllSelectedCells(cells);
    GenerateGapData(this, cells);
}
