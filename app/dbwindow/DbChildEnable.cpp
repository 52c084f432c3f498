// The enablement rules of the database window's commands, by family: each says from the
// database, the tree's selection, the online state, the active graph window and the program's
// flags whether a command is enabled or checked. They run at every update of the ribbon, so
// they only read.
#include "app/DbChild.h"

#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/ribbon/MyRibbonBar.h"
#include "controls/DbGraphWnd.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/RibbonElement.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"

#include <vector>

using platform::ui::CmdUI;

namespace {

// Cell kinds that may be made below a branch of any type.
bool IsAnyBranchKind(uint32_t id) {
    switch (id) {
    case 32894: // DC
    case 32895: // Speed
    case 33918: // Image
    case 34149: // Txt
    case 34264: // FILE
        return true;
    default:
        return false;
    }
}

// Cell kinds that a one-axis point cannot hold.
bool IsTwoChannelKind(uint32_t id) {
    switch (id) {
    case 32892: // Orbit
    case 32899: // Fresp
    case 32900: // Centerline
    case 33843: // Phase Shift
    case 32905: // Smax
    case 34613: // FullSpec
    case 34168: // FO
    case 34425: // Complex SMAX
        return true;
    default:
        return false;
    }
}

// A graph type acts only through the window's hook, so it is enabled only where the window
// lists it: the ribbon's list is the window's, and no other window would take the id.
bool OffersGraphType(IDbGraphWnd& graph, uint32_t id) {
    std::vector<GraphMenuEntry> entries;
    graph.GetDynamicMenuEntries(entries);
    for (const GraphMenuEntry& entry : entries)
        if (entry.id == id)
            return true;
    return false;
}

bool IsPointType(int32_t type) {
    return type >= BRANCH_POINT_1D && type <= BRANCH_POINT_3D;
}

// The cell kind whose rule a command uses: gallery ids borrow the rule of a kind; 0 for the
// predefined cells that are never offered.
uint32_t CreateRuleIdOf(uint32_t id) {
    switch (id) {
    case 34485:
    case 34486:
        return 32896;
    case 34613:
        return 32892;
    case 34429:
    case 34433:
    case 34435:
    case 34437:
    case 34438:
    case 34439:
    case 34440:
    case 34441:
        return 32886;
    case 34086:
    case 34089:
        return 33918;
    default:
        break;
    }
    if (id >= 34090 && id <= 34095)
        return 0;
    if (id >= 34071 && id <= 34089)
        return 32886;
    return id;
}

CBranch* AsBranch(I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_BRANCH ? dynamic_cast<CBranch*>(db) : nullptr;
}

CDataCell* AsCell(I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_DATA_CELL ? dynamic_cast<CDataCell*>(db) : nullptr;
}

// The item itself, or one above it, is a machine.
bool IsAtOrBelowMachine(I_TreeItem* item) {
    for (I_TreeItem* p = item; p; p = p->GetParent()) {
        if (CBranch* b = AsBranch(p); b && b->IsMachine())
            return true;
    }
    return false;
}

// A cell whose records can be played: sound, records and time waveforms.
bool HasSoundData(const CDataCell* cell) {
    return cell && (cell->IsUltrasound() || cell->IsRecord() || cell->IsTimeType());
}

void SetFlagCheck(CmdUI& ui, int32_t flag) {
    ui.Enable(true);
    ui.SetCheck(flag != 0 ? 1 : 0);
}

} // namespace

// --- Families 1 and 2: fixed answers ---

void CDBChild::OnUpdateAlways(CmdUI& ui) {
    ui.Enable(true);
}

void CDBChild::OnUpdateNothing(CmdUI& ui) {
    (void)ui;
}

void CDBChild::OnUpdateNever(CmdUI& ui) {
    ui.Enable(false);
}

// --- Family 3: creating a data cell of a kind ---

bool CDBChild::CanCreateCellOfType(uint32_t id) {
    if (!m_pDb || m_pDb->IsViewOnly() || !GetTree())
        return false;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    if (items.empty())
        return false;
    constexpr int32_t kUnset = -1;
    int32_t kind = kUnset;
    int32_t branchType = kUnset;
    for (I_DB_TreeItem* dbItem : items) {
        if (!dbItem)
            break;
        const int32_t itemKind = dbItem->GetItemKind();
        kind = kind == kUnset ? itemKind : (kind == itemKind ? kind : 0);
        if (itemKind == TREE_ITEM_BRANCH) {
            const auto* branch = dynamic_cast<const CBranch*>(dbItem);
            const int32_t type = branch ? branch->GetType() : 0;
            branchType = branchType == kUnset ? type : (branchType == type ? branchType : 0);
        }
    }
    if (kind != TREE_ITEM_BRANCH)
        return false;
    if (IsAnyBranchKind(id))
        return true;
    if (!IsPointType(branchType))
        return false;
    return branchType != BRANCH_POINT_1D || !IsTwoChannelKind(id);
}

void CDBChild::OnUpdateCreateCell(CmdUI& ui) {
    const uint32_t id = CreateRuleIdOf(ui.GetID());
    ui.Enable(id != 0 && CanCreateCellOfType(id));
}

// --- Families 4 and 5: the current branch ---

bool CDBChild::CanAddToBranch() {
    return m_pDb && !m_pDb->IsViewOnly() && AsBranch(GetCurrentTreeItem()) != nullptr;
}

void CDBChild::OnUpdateAddToBranch(CmdUI& ui) {
    bool on = CanAddToBranch();
    if (on && ui.GetID() == 34608) {
        CBranch* branch = AsBranch(GetCurrentTreeItem());
        on = !IsPointType(branch->GetType()) && !branch->IsBumpTestPoint();
    }
    ui.Enable(on);
}

bool CDBChild::CanApplyTemplate() {
    if (!m_pDb || m_pDb->IsViewOnly())
        return false;
    CBranch* branch = AsBranch(GetCurrentTreeItem());
    return branch && IsPointType(branch->GetType());
}

void CDBChild::OnUpdateTemplates(CmdUI& ui) {
    ui.Enable(CanApplyTemplate() && (ui.GetID() != 34490 || IsActualPageOpen()));
}

// --- Family 6: editing the tree ---

void CDBChild::OnUpdateTreeEdit(CmdUI& ui) {
    const bool editable = m_pDb && !m_pDb->IsViewOnly();
    switch (ui.GetID()) {
    case 32810: { // Delete: the root cannot go
        std::vector<I_DB_TreeItem*> items;
        GetSelectedTreeItems(items);
        bool on = editable && !items.empty();
        for (I_TreeItem* item : items)
            on = on && item && item->GetParent();
        ui.Enable(on);
        break;
    }
    case 32812: { // Properties: items of one kind
        std::vector<I_DB_TreeItem*> items;
        GetSelectedTreeItems(items);
        bool on = editable && !items.empty();
        int32_t kind = -1;
        for (I_TreeItem* item : items) {
            I_DB_TreeItem* dbItem = item ? item->AsDbItem() : nullptr;
            const int32_t k = dbItem ? dbItem->GetItemKind() : TREE_ITEM_NONE;
            on = on && (kind == -1 || kind == k);
            kind = k;
        }
        ui.Enable(on);
        break;
    }
    case 32821: // Edit data
        ui.Enable(AsCell(GetCurrentTreeItem()) != nullptr);
        break;
    case 57634: // Copy
    case 57635: // Cut
        ui.Enable(editable && CanTreeCopy());
        break;
    case 57637: // Paste
        ui.Enable(editable && CanTreePaste());
        break;
    default:
        break;
    }
}

// --- Families 7 and 8: the selection and the current item ---

void CDBChild::OnUpdateSelection(CmdUI& ui) {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    switch (ui.GetID()) {
    case 33897:
    case 33899:
    case 33901:
        ui.Enable(items.size() == 1);
        break;
    case 33387:
    case 34161:
    case 34196:
        ui.Enable(!items.empty());
        break;
    case 34273:
        ui.Enable(items.size() == 1 && AsBranch(items.front()) != nullptr);
        break;
    case 33777:
        ui.Enable(CanTreeMultigraph());
        break;
    case 34232:
        ui.Enable(g_UserAccounts.CanEditData() && CanTreeCopyProperties());
        break;
    case 34222: { // Set Speed
        bool on = g_UserAccounts.CanEditData() && !items.empty();
        if (on && items.size() == 1) {
            CDataCell* cell = AsCell(items.front());
            on = !(cell && cell->IsDelvan());
        }
        if (on) {
            I_TreeItem* first = items.front();
            if (AsCell(first))
                on = true;
            else if (AsBranch(first))
                on = IsAtOrBelowMachine(first);
            else
                on = false;
        }
        ui.Enable(on);
        break;
    }
    default:
        break;
    }
}

void CDBChild::OnUpdateCurrentItem(CmdUI& ui) {
    I_TreeItem* current = GetCurrentTreeItem();
    switch (ui.GetID()) {
    case 34266: {
        CBranch* branch = AsBranch(current);
        const bool cellBelowMachine = AsCell(current) && IsAtOrBelowMachine(current->GetParent());
        ui.Enable(cellBelowMachine || (branch && branch->IsMachine()));
        break;
    }
    case 34482: {
        CBranch* branch = AsBranch(current);
        ui.Enable(branch && branch->IsMachine() && branch->HasMachineReportJson());
        break;
    }
    case 34479:
        ui.Enable(GetTree());
        break;
    default:
        break;
    }
}

// --- Family 9: what the database can do ---

void CDBChild::OnUpdateDbCapability(CmdUI& ui) {
    switch (ui.GetID()) {
    case 34389:
        ui.Enable(m_pDb && m_pDb->SupportsDatabaseList());
        break;
    case 33895:
        ui.Enable(m_pDb && m_pDb->GetTypeId() == DB_SQLite::kTypeId);
        break;
    case 33380:
        ui.Enable(m_pDb && !m_pDb->GetTabTemplates().empty());
        break;
    case 34601:
        ui.Enable(g_UserAccounts.CanEditDatabase());
        break;
    default:
        break;
    }
}

// --- Family 10: the online state, the cache refreshed first ---

bool CDBChild::CanStartOnline() const {
    const bool lockedElsewhere = m_bOnlineLocked && !m_bOnlineLockedHere;
    return !(m_bOnlineStartPending || m_bOnlineRunning || m_bOnlineStopping || lockedElsewhere);
}

void CDBChild::OnUpdateOnline(CmdUI& ui) {
    RefreshOnlineState();
    const bool pending = m_bOnlineStartPending != 0;
    const bool running = m_bOnlineRunning != 0;
    const bool stopping = m_bOnlineStopping != 0;
    const bool locked = m_bOnlineLocked != 0;
    const bool here = m_bOnlineLockedHere != 0;
    const bool lockedElsewhere = locked && !here;
    switch (ui.GetID()) {
    case 33837:
    case 34458:
    case 34530:
    case 34606:
        ui.Enable(CanStartOnline());
        break;
    case 33838:
    case 34301:
    case 34504:
    case 34505:
    case 34506:
    case 34507:
    case 34508:
        ui.Enable(!(stopping || (!running && !locked) || lockedElsewhere));
        break;
    case 33867:
    case 34243:
    case 34166:
    case 34278:
    case 34330:
    case 34338:
    case 34533:
    case 34598:
        ui.Enable(!(pending || (running && !here) || lockedElsewhere));
        break;
    case 34387:
    case 34473:
        ui.Enable(CanStartOnline() && m_pDb && m_pDb->SupportsDatabaseList());
        break;
    default:
        break;
    }
}

// --- Family 11: the active graph window ---

void CDBChild::OnUpdateGraph(CmdUI& ui) {
    const uint32_t id = ui.GetID();
    IDbGraphWnd* g = GetActiveGraphWindow();
    // The page conditions ask the page, not the window: a new report page and a Data Viewer
    // page hold no graph window.
    switch (id) {
    case 33383:
    case 33384:
    case 33385:
    case 33392:
    case 33397:
    case 33525:
    case 34148:
        ui.Enable(!IsActivePageAutoCreated() && IsActivePageUserPage());
        return;
    case 33212:
    case 33213:
    case 33350:
    case 33864:
        ui.Enable(IsActivePageUserPage() && !IsActivePageStacked());
        return;
    case 33323:
        ui.Enable(g && IsActivePageUserPage() && !IsActivePageStacked());
        return;
    case 33382:
        // A page of boxes or a report prints without any graph window on it.
        ui.Enable(CanActivePagePrint() || IsActivePageUserPage());
        return;
    case 34297:
    case 34351:
        // A Data Viewer page holds no graph window.
        ui.Enable(IsActivePageDataViewer());
        return;
    default:
        break;
    }
    // The spectrum tools test the window's class themselves.
    if (UpdateSpectrumToolRule(ui))
        return;
    if (!g) {
        ui.Enable(false);
        return;
    }
    const bool time = g->IsTimeWindow();
    const bool data = g->HasData();
    switch (id) {
    case 33555:
    case 33556:
    case 33572:
    case 33574:
    case 33576:
    case 33578:
    case 33579:
    case 33697:
    case 33700:
    case 33701:
        ui.Enable(data);
        break;
    case 33229:
        ui.Enable(data && g->CanChangeCursor());
        break;
    case 33544:
    case 33549:
    case 33550:
    case 33551:
        ui.Enable(data && g->CanSetGridLines());
        break;
    case 33621:
        ui.Enable(data && g->CanAutoScale());
        break;
    case 33188:
    case 33591:
    case 33592:
    case 33593:
    case 33594:
    case 33595:
    case 34046:
    case 34469:
        ui.Enable(data && g->CanChangeXUnit());
        break;
    case 33691:
        ui.Enable(g->CanZoom());
        break;
    case 34424:
        ui.Enable(g->CanSetRows());
        break;
    case 33242:
        ui.Enable(data && g->CanUseRecordCommands() && g->HasCursor());
        break;
    case 33143:
        ui.Enable(data && g->HasDeletableMarks());
        break;
    case 33680:
        ui.Enable(data && g->CanSelectData());
        break;
    case 34228:
        ui.Enable(g->CanSetAsReference());
        break;
    case 32939:
        ui.Enable(g->CanChangeUnit());
        break;
    case 33180:
        ui.Enable(data && g->CanUseRecordCommands());
        ui.SetCheck(g->GetShowMarks() ? 1 : 0);
        break;
    case 32928:
    case 32930:
    case 32932:
    case 33043:
    case 33044:
        ui.Enable(IsTreeGraphTypeSwitchOn() && data && OffersGraphType(*g, id));
        break;
    case 33334:
        ui.Enable(IsTreeGraphTypeSwitchOn() && data);
        break;
    case 34029:
    case 34030:
    case 34031:
        // Every trend that draws limits takes them.
        ui.Enable(g->IsStaticWindow() && g->CanShowLimitDisplay());
        break;
    case 33352: {
        const bool isStatic = g->IsStaticWindow();
        ui.Enable(isStatic && data);
        if (isStatic)
            ui.SetCheck(g->GetLimitLevelView() == 2 ? 1 : 0);
        break;
    }
    case 34611:
        // Only checked: the window's own command decides what it does elsewhere.
        if (time)
            ui.SetCheck(g->GetAutocorrelation() ? 1 : 0);
        else
            ui.Enable(false);
        break;
    case 34588:
        ui.Enable(time || g->IsRecordWindow());
        break;
    case 34011:
        ui.Enable(data && HasSoundData(g->GetActiveDataCell()));
        break;
    case 34012:
        ui.Enable(g->IsSoundPlaying());
        break;
    case 33876:
        ui.Enable(true);
        break;
    default:
        // The graph types: the window lists them.
        ui.Enable(OffersGraphType(*g, id));
        break;
    }
}

// --- Family 12: check marks from flags ---

void CDBChild::OnUpdateFlag(CmdUI& ui) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    switch (ui.GetID()) {
    case 33014:
        SetFlagCheck(ui, s.LockCursor);
        break;
    case 33016:
        SetFlagCheck(ui, s.AlignTime);
        break;
    case 33159:
        SetFlagCheck(ui, IsFastviewOn());
        break;
    case 33325:
        SetFlagCheck(ui, s.DisplayTreeIcons);
        break;
    case 33399:
        SetFlagCheck(ui, s.DisplayTreeExtInfo == 1);
        break;
    case 33882:
        SetFlagCheck(ui, IsSummaryOn());
        break;
    case 33963:
        SetFlagCheck(ui, s.EnableNextMachDateInt);
        break;
    case 34013:
        SetFlagCheck(ui, s.SoundLoop);
        break;
    case 34130:
        SetFlagCheck(ui, s.FiltrKeepItem);
        break;
    case 34306:
        SetFlagCheck(ui, s.ViewReference);
        break;
    case 34201:
        ui.Enable(HasNamedSelections());
        break;
    default:
        break;
    }
}

// --- Families 13 and 14: the filter button and the assistant ---

void CDBChild::OnUpdateFilter(CmdUI& ui) {
    ui.Enable(!IsTreeFilterWindowOpen());
    const int image = IsTreeFilterOn() ? 14 : 15;
    if (image == m_nFilterImage)
        return;
    CMainFrame* frame = GetMainFrame();
    CMyMFCRibbonBar* bar = frame ? frame->GetRibbonBar() : nullptr;
    platform::ui::RibbonElement* button = bar ? bar->FindByID(ui.GetID()) : nullptr;
    if (!button)
        return;
    m_nFilterImage = image;
    button->SetImageIndex(image, false);
    button->SetImageIndex(image, true);
}

void CDBChild::OnUpdateAdvisor(CmdUI& ui) {
    ui.Enable(ui.GetID() == 34594 || IsAiEnabled());
}
