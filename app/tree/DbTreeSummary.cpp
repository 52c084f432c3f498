// The item summary and the multigraph: tabs of graphs of the selected cells.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "controls/MessageBoxCheck.h"
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreePopup.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <algorithm>
#include <initializer_list>
#include <map>

namespace {

// The quantity of the cell's display unit; 0 for any but displacement, velocity and
// acceleration.
int CellQuantity(const CDataCell* cell) {
    // A quantity outside 2 to 4 becomes 0, so cells with such units share one group instead of
    // getting a tab per unit.
    const int q = k220::GetUnitQuantity(GetCellDisplayUnit(cell));
    return q >= 2 && q <= 4 ? q : 0;
}

// For quantity 0 the suffix is empty, so the tab's title is the bare type text.
QString QuantitySuffix(int quantity) {
    switch (quantity) {
    case 2:
        return g_strTreePopup.TabDisp;
    case 3:
        return g_strTreePopup.TabVel;
    case 4:
        return g_strTreePopup.TabAcc;
    default:
        return {};
    }
}

bool IsAnyOf(int32_t type, std::initializer_list<int32_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// A page of graph windows: not a paper report, an HTML report or a page of another subsystem.
bool IsGraphPage(CTab* page) {
    return !page->IsReportPage() && !page->IsHtmlPage() && !page->IsSpecialPage();
}

} // namespace

// Makes the summary that OnItemSummary put off while the graph pane was hidden. The request is
// dropped either way, so it is also forgotten when the summary mode was switched off meanwhile.
void CDBTree::MakePendingSummary() {
    if (m_SummaryPending && m_pOwner && m_pOwner->IsItemSummaryModeOn())
        OnItemSummary();
    m_SummaryPending = false;
}

// Sorts the cells into the groups that become tabs. The maps order the groups by type number and
// then by name or quantity, whatever the order of selection, while cells inside a group keep their
// order. With a summaryType other than 2, cells of types 7, 1 and 7 with quantities 3, 3 and 4
// give three groups: type 1 velocity, type 7 velocity, type 7 acceleration.
std::vector<CDBTree::SummaryGroup> CDBTree::GroupSummaryCells(const std::vector<CDataCell*>& cells,
                                                              int summaryType) {
    std::map<int32_t, std::vector<CDataCell*>> byType;
    for (CDataCell* cell : cells)
        if (cell && cell->TestFlagRecursive())
            byType[cell->GetDataType()].push_back(cell);
    std::vector<SummaryGroup> groups;
    for (const auto& [type, list] : byType) {
        const QString shortText = GetDataTypeShortText(type);
        // In this mode each name within a type gets its own group, and the type rules further
        // down, including the types left out, do not apply.
        if (summaryType == 2) {
            // Names in the order of their 16-bit character codes, as QString compares them.
            std::map<QString, std::vector<CDataCell*>> byName;
            for (CDataCell* cell : list)
                byName[cell->GetName()].push_back(cell);
            for (const auto& [name, named] : byName)
                groups.push_back({QStringLiteral("%1-%2").arg(shortText, name), named, true});
            continue;
        }
        // These types get no group at all, so they neither make a tab nor keep the notice in
        // OnItemSummary from appearing.
        if (IsAnyOf(type, {16, 21, 25, 32}))
            continue;
        // These types stay together in one group per type, without a split by quantity.
        if (IsAnyOf(type, {19, 23, 26, 27, 31})) {
            groups.push_back({shortText, list, true});
            continue;
        }
        // A group with the last field false does not by itself count as something shown:
        // OnItemSummary counts it only if a graph was made from it. Type 40 ends here, while 34
        // and 46 go on to the split by quantity.
        if (type < 1 || type > 50 || IsAnyOf(type, {3, 20, 30, 33}) || (type >= 35 && type <= 45)) {
            groups.push_back({shortText, list, false});
            continue;
        }
        // Cells of one type are split so that a tab does not mix displacement, velocity and
        // acceleration. Key 0 sorts first, so the group without a suffix leads.
        std::map<int, std::vector<CDataCell*>> byQuantity;
        for (CDataCell* cell : list)
            byQuantity[CellQuantity(cell)].push_back(cell);
        for (const auto& [quantity, same] : byQuantity)
            groups.push_back({shortText + QuantitySuffix(quantity), same, true});
    }
    return groups;
}

void CDBTree::OnItemSummary() {
    // A selection made on the Route tab is summarised when the pane comes back.
    if (IsGraphPaneHidden()) {
        m_SummaryPending = true;
        return;
    }
    m_SummaryPending = false;
    CMainFrame* frame = m_pOwner ? m_pOwner->GetMainFrame() : nullptr;
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<CDataCell*> cells;
    CollectAllSelectedCells(cells);
    // A selection of exactly the limit is still drawn. On this path the tabs are left as they
    // were, and the wait cursor is taken back before the box opens, as the override would
    // otherwise cover it too.
    if (int64_t(cells.size()) > g_UserGlobalSettings.SummaryLimit) {
        QApplication::restoreOverrideCursor();
        platform::ui::ShowMessageBox(this, g_strCommon.msgSummaryLimitExc, g_strCommon.Info,
                                     platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
        return;
    }
    const std::vector<SummaryGroup> groups = GroupSummaryCells(cells, g_UserGlobalSettings.SummaryType);

    tabs->setUpdatesEnabled(false);
    tabs->ClearSummaryTabs();
    if (CTab* preview = tabs->GetPreviewTab())
        preview->RemoveAllWindowsInTransaction();
    // The new tabs go in from the index of the add tab, or from 0 if there is none.
    // BuildGraphTabForCells raises position by one for each tab it creates, so with the add tab at
    // 3 three new tabs take 3, 4 and 5 in the order of the groups.
    const int plus = tabs->GetAddTabIndex();
    int position = plus >= 0 ? plus : 0;
    bool anyShown = false;
    std::vector<CTab*> newTabs;
    std::vector<IGraphWnd*> allCreated;
    // The window of each cell drawn.
    std::vector<IGraphWnd*> drawn;
    for (const SummaryGroup& group : groups) {
        std::vector<IGraphWnd*> created;
        // The last argument holds back the start of the windows: they are collected from all
        // groups and started together once every tab is built.
        BuildGraphTabForCells(group.title, position, group.cells, newTabs, created, true);
        allCreated.insert(allCreated.end(), created.begin(), created.end());
        // A tab with a graph in it shows its cells, whatever their type.
        anyShown = anyShown || group.counted || !created.empty();
        // Adds one entry per drawn cell, so a window shared by three cells of the group appears
        // three times; a cell without a window adds nothing.
        for (CDataCell* cell : group.cells) {
            const auto window = std::find_if(created.begin(), created.end(),
                                             [cell](IGraphWnd* graph) { return graph->UsesDataCell(cell); });
            if (window != created.end())
                drawn.push_back(*window);
        }
    }
    for (CTab* page : newTabs)
        page->SetScratchPage(true);
    if (!allCreated.empty())
        StartGraphWindows(allCreated);

    // The empty tabs go first, since the check of the active tab below must see the tabs that
    // remain.
    tabs->RemoveEmptySummaryTabs();
    CTab* active = tabs->GetActiveTab();
    if (!active || !active->IsSummaryTab())
        tabs->SelectFirstSummaryTab();
    tabs->UpdateAllTabPages();
    if (tabs->GetTabCount() == 0)
        tabs->SelectTab(0);
    tabs->setUpdatesEnabled(true);
    tabs->update();
    if (CTab* page = tabs->GetActiveTab()) {
        page->update();
        page->RebuildGraphs(1, 0);
    }
    UpdateDataListForSummary(drawn);
    QApplication::restoreOverrideCursor();

    // The notice is for a summary that showed nothing, and it is held back while the Route
    // category is active or once the user has muted it.
    if (!(frame && frame->IsRouteCategoryActive()) && !anyShown &&
        g_UserGlobalSettings.ShowMsgBoxAutoGItSumm) {
        MessageWithCheck notice(this, g_strCommon.Info, g_strCommon.msgNFoundDCellWithData,
                                g_strCommon.NotShowAgain, false);
        notice.DoModal();
        // A ticked box stores 0, which mutes the notice for later summaries.
        g_UserGlobalSettings.ShowMsgBoxAutoGItSumm = notice.m_bChecked ? 0 : 1;
    }
    setFocus(Qt::OtherFocusReason);
}

// Picks the cells that may share one multigraph. Static cells are all kept, while the first
// dynamic cell that passes the filter fixes the type for the other dynamic ones. For dynamic 7,
// static, dynamic 9, dynamic 7 the result is all but the 9, so the order of selection decides
// which type wins.
std::vector<CDataCell*> CDBTree::FilterMultigraphCells(const std::vector<CDataCell*>& cells,
                                                       bool filterActive) {
    std::vector<CDataCell*> kept;
    int32_t dynamicType = 0;
    for (CDataCell* cell : cells) {
        if (!cell || (filterActive && cell->GetAuxIntC() == 0))
            continue;
        if (cell->IsStatic()) {
            kept.push_back(cell);
            continue;
        }
        // 0 means that no dynamic cell has been met yet.
        if (dynamicType == 0)
            dynamicType = cell->GetDataType();
        if (cell->GetDataType() == dynamicType)
            kept.push_back(cell);
    }
    return kept;
}

void CDBTree::OnCreateMultigraph() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    CTab* page = tabs->GetActiveTab() ? tabs->GetActiveTab() : tabs->GetPreviewTab();
    if (!page)
        return;
    // A report page, a report view or a special page has a layout of its own that a graph
    // must not join: the multigraph gets a plot page of its own, as from the "+" tab.
    if (page->IsPlusTab() || !IsGraphPage(page)) {
        page = tabs->AddNumberedTab(false, 1);
        if (!page)
            return;
        tabs->SelectTab(page);
    }
    std::vector<CDataCell*> all;
    CollectAllSelectedCells(all);
    const std::vector<CDataCell*> cells = FilterMultigraphCells(all, IsFilterActive());
    // On the preview the multigraph replaces what was there; on another page it joins the graphs
    // present.
    const bool isPreview = page == tabs->GetPreviewTab();
    if (isPreview)
        page->RemoveAllWindowsInTransaction();
    // Read after the preview is emptied and before the new window is made, so it tells only of
    // graphs that the new one has to share the page with.
    const bool hadWindows = !page->GetWindows().empty();
    platform::ui::RECT rect{};
    page->GetScrolledContentRect(rect);
    IGraphWnd* window = nullptr;
    if (!page->CreateMultiCellGraph(rect, cells, window))
        window = nullptr;
    if (hadWindows && !isPreview)
        page->ArrangeTile();
    // When no graph was made, the ribbon menus and the record list keep what they showed.
    if (window) {
        window->StartDisplay();
        UpdateGraphRibbonMenus();
        UpdateDataList();
    }
}
