// The database tree's context menu: which entries a selection gets, in which order, with
// which command ids and enabled flags, and the "Add Data Cell" sub-menu.
#include "app/tree/DbTreeMenu.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeSelectionList.h"
#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "core/texts/StrTreePopup.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <initializer_list>

using namespace platform::ui;

namespace {

// The menu shows at most this many templates, from command 33452 on.
constexpr int kMaxMenuTemplates = 50;
// Template i gets the command 33452 + i, so the 50 possible entries take 33452 to 33501 and other
// commands have to keep out of that range.
constexpr uint32_t kFirstTemplateId = 33452;

bool IsPointType(int type) {
    return type == BRANCH_POINT_1D || type == BRANCH_POINT_2D || type == BRANCH_POINT_3D;
}

bool TypeIn(int32_t type, std::initializer_list<int32_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The fixed texts of the service entries, each with its command.
struct FixedEntry {
    // Points at a string literal, which lives as long as the program, so the entry owns nothing.
    const char16_t* text;
    uint32_t id;
};

void AppendFixed(CSimpleMenu& menu, std::initializer_list<FixedEntry> entries) {
    for (const FixedEntry& e : entries)
        menu.AppendItem(QString::fromUtf16(e.text), e.id);
}

// Every selected item is a measuring point with a machine above it that is not yet in a
// group of that machine; more than one item.
bool CanGroupPoints(const std::vector<I_DB_TreeItem*>& items) {
    // Used to grey out the group entry, so the checks stop at the first item that does not fit.
    if (items.size() < 2)
        return false;
    for (I_DB_TreeItem* item : items) {
        // The cast also turns a null item into a refusal.
        auto* point = dynamic_cast<CBranch*>(item);
        if (!point || !IsPointType(point->GetType()))
            return false;
        CBranch* machine = FindMachineBranch(point);
        if (!machine || FindGroupOfPoint(machine, point))
            return false;
    }
    return true;
}

// Appends the kinds of one list, enabled by the window's rule for the selection.
void AppendCellKinds(CSimpleMenu& menu, std::vector<AddCellEntry>& list, CDBChild* window,
                     const std::vector<I_DB_TreeItem*>& items) {
    // With no window or no selected items this call changes nothing, and the entries keep the
    // flags their fill function gave them.
    SetAddCellEntriesEnabled(window, &list, &items);
    for (const AddCellEntry& entry : list)
        menu.AppendItem(entry.text, entry.id, entry.enabled, 1);
}

// Every cell of the type, and the defined units among them alike to the first defined one.
template <class Alike>
bool OfOneTypeAndUnit(const std::vector<CDataCell*>& cells, int32_t type, Alike alike) {
    // Cells without a unit, and undefined units met before the first defined one, are passed over.
    // With undefined, A, B the second cell sets the reference and alike then compares A with B.
    // Once the reference stands, a later undefined unit is put to alike as well.
    bool haveUnit = false;
    k220::PhysicalUnit unit;
    for (const CDataCell* cell : cells) {
        // The type is tested before the unit, so a cell of another type fails even if it has no
        // unit.
        if (cell->GetDataType() != type)
            return false;
        if (!cell->HasUnit())
            continue;
        const k220::PhysicalUnit own = cell->GetUnit();
        if (!haveUnit) {
            if (!k220::IsUnitUndefined(own)) {
                unit = own;
                haveUnit = true;
            }
        } else if (!alike(unit, own)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Sets the flags in place and returns true, or returns false with the list untouched. The items
// are tested only for being there; the answer per entry comes from the window, which is asked by
// the entry's id.
bool SetAddCellEntriesEnabled(CDBChild* window, std::vector<AddCellEntry>* list,
                              const std::vector<I_DB_TreeItem*>* items) {
    if (!window || !list || !items || items->empty())
        return false;
    for (AddCellEntry& entry : *list)
        entry.enabled = window->CanCreateCellOfType(entry.id) ? 1 : 0;
    return true;
}

// Items that are not data cells are ignored, so a branch selected along with two cells does not
// get in the way.
bool CanCreateMultigraph(const std::vector<I_DB_TreeItem*>& items) {
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items) {
        if (auto* cell = dynamic_cast<CDataCell*>(item))
            cells.push_back(cell);
    }
    if (cells.size() < 2)
        return false;
    // The first cell alone picks the rule that the whole selection has to meet.
    const CDataCell* first = cells.front();
    const int32_t type = first->GetDataType();
    if (first->IsDynamic()) {
        // These dynamic types are refused outright; the others need cells of one type with
        // compatible units.
        if (TypeIn(type, {12, 23, 30}))
            return false;
        return OfOneTypeAndUnit(cells, type, [](const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
            return k220::AreUnitsCompatible(&a, &b, false, false);
        });
    }
    if (!first->IsStatic())
        return false;
    // A first cell of one of these types accepts other static cells whatever their type or unit.
    // Types 1 and 14 therefore pass when 1 comes first, but with 14 first the rule below applies
    // and the type 1 cell fails it.
    if (TypeIn(type, {1, 2, 3, 4, 5, 6, 20, 24, 33, 34, 46, 48}))
        return std::all_of(cells.begin(), cells.end(), [](const CDataCell* c) { return c->IsStatic(); });
    // This second group of static types needs one common type and equal units, tested with
    // UnitsEqual where dynamic cells use AreUnitsCompatible.
    if (!TypeIn(type, {14, 17, 18, 28}))
        return false;
    return OfOneTypeAndUnit(cells, type, [](const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
        return k220::UnitsEqual(a, b);
    });
}

void CDBTree::ShowContextMenu(uint32_t flags, POINT point) {
    (void)flags;
    // The point arrives in viewport coordinates, while m_ptLastClick is kept in global ones.
    const QPoint global = viewport()->mapToGlobal(QPoint(point.x, point.y));
    m_ptLastClick = {global.x(), global.y()};
    // Has to be set before BuildContextMenu, which reads it to decide on the service entries.
    // Holding the key or switching on the setting is enough.
    m_bServiceMode = IsOem3KeyDown() || g_UserGlobalSettings.DispHidnFnc != 0;
    if (g_UserGlobalSettings.TreeRbtnPrev)
        OnSelectionChanged();
    else
        DropPreviewOfOtherSelection();
    // An empty result means the selection gets no menu, and nothing is shown.
    ContextMenu menu = BuildContextMenu();
    if (!menu.menu)
        return;
    // The chosen command comes back as a window message.
    AttachHandle();
    // The local variable owns the popup and its sub-menus, so it has to stay in scope while the
    // menu is tracked.
    menu.menu->TrackAtCursor();
}

bool CDBTree::BuildAddCellMenu(CSubMenu* addCellMenu, std::vector<std::unique_ptr<CSubMenu>>* subMenus,
                               I_Db* db, int allBranches, int allPoints,
                               const std::vector<I_DB_TreeItem*>& items) {
    (void)allBranches;
    // On a missing argument the sub-menu stays as it was; BuildContextMenu does not look at the
    // result and still adds it.
    if (!addCellMenu || !subMenus || !db)
        return false;
    const std::vector<SubTypeRec> templates = db->GetSubTypesCopy();
    if (!templates.empty()) {
        auto templateMenu = std::make_unique<CSubMenu>(this);
        // Templates beyond the limit are left out, which keeps the command ids within their range.
        const int count = std::min<int>(int(templates.size()), kMaxMenuTemplates);
        for (int i = 0; i < count; ++i)
            templateMenu->AppendItem(templates[size_t(i)].Name, kFirstTemplateId + uint32_t(i), allPoints, 1);
        // The parent entry takes a plain pointer and subMenus takes the ownership. The pointer
        // must be read before the move, which empties templateMenu but leaves the menu object at
        // its address.
        addCellMenu->AppendItem(g_strCommon.Templates, 0, allPoints, 1, 0, templateMenu.get());
        subMenus->push_back(std::move(templateMenu));
    }
    const bool online = db->IsOnlineDatabase() != 0;
    std::vector<AddCellEntry> list;
    FillAddCellTypeList(list, online);
    // This list goes straight into the sub-menu for both kinds of database; the density and
    // min/max groups are added for online ones.
    AppendCellKinds(*addCellMenu, list, m_pOwner, items);
    if (online) {
        auto density = std::make_unique<CSubMenu>(this);
        // The same list variable serves all three groups, so its entries must be appended before
        // the next fill.
        FillDensityCellTypeList(list, online);
        AppendCellKinds(*density, list, m_pOwner, items);
        addCellMenu->AppendItem(g_strCommon.Density, 0, allPoints, 1, 0, density.get());
        subMenus->push_back(std::move(density));
        auto minMax = std::make_unique<CSubMenu>(this);
        FillMinMaxCellTypeList(list, online);
        AppendCellKinds(*minMax, list, m_pOwner, items);
        addCellMenu->AppendItem(g_strCommon.MinMax, 0, allPoints, 1, 0, minMax.get());
        subMenus->push_back(std::move(minMax));
    }
    return true;
}

// Builds the whole menu from the selection and the service mode without showing it. Depending on
// the entry, an unsuitable selection either leaves it out or shows it disabled. The result holds
// the popup and its sub-menus together, because the popup refers to them by plain pointer.
CDBTree::ContextMenu CDBTree::BuildContextMenu() {
    ContextMenu out;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    // Returning here leaves out.menu null, which ShowContextMenu takes as no menu.
    if (selected.empty() || !selected.front()->AsDbItem())
        return out;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    int kind = 0, branchType = 0;
    // Kind and branch type describe the selection as a whole; when they cannot be given there is
    // no menu.
    if (!GetSelectionKinds(items, kind, branchType))
        return out;
    I_Db* db = GetDb();
    // Several entries below are decided by this first item alone, even when more are selected.
    I_DB_TreeItem* first = items.front();
    auto* firstCell = dynamic_cast<CDataCell*>(first);
    const bool oneItem = items.size() == 1;
    std::vector<int> rows;
    GetSelectedRows(rows);
    // Counted separately from oneItem: this one counts selected rows, that one database items.
    const bool oneRow = rows.size() == 1;
    const bool branches = kind == TREE_ITEM_BRANCH;
    const bool points = IsPointType(branchType);
    const bool service = m_bServiceMode;
    const bool online = db && db->IsOnlineDatabase() != 0;
    const int on = 1, withState = 1;

    out.menu = std::make_unique<CPopupMenu>(this);
    CPopupMenu& menu = *out.menu;
    if (g_UserGlobalSettings.TxtCell) {
        menu.AppendItem(g_strTreePopup.AddTxtCell, 34149, branches, withState);
        menu.AppendSeparator();
    }
    menu.AppendItem(g_strTreePopup.AddTreeItem, 32808, branches, withState);
    // Needs exactly one branch that is not itself a measuring point.
    menu.AppendItem(g_strTreePopup.AddTreeItemBumpTest, 34608, oneItem && branches && !points, withState);
    auto addCell = std::make_unique<CSubMenu>(this);
    // The points flag enables the template, density and min/max groups; the single cell kinds are
    // enabled by the window instead.
    BuildAddCellMenu(addCell.get(), &out.subMenus, db, branches, points, items);
    menu.AppendItem(g_strTreePopup.AddDataCell, 0, branches, withState, 0, addCell.get());
    // Comes after the entry has taken the pointer; out.subMenus then keeps the sub-menu alive
    // until the menu is closed.
    out.subMenus.push_back(std::move(addCell));
    menu.AppendItem(g_strTreePopup.DeleteDataByTime, 34326);
    // An item without a parent cannot be deleted from here; the first item stands for the
    // selection.
    menu.AppendItem(g_strTreePopup.Delete, 32776, first->GetParent() != nullptr, withState);
    if (service) {
        menu.AppendSeparator();
        AppendFixed(menu, {{u"Copy IDs to Clipboard", 34456}, {u"Advance Value Delete", 34454}});
    }
    menu.AppendSeparator();
    if (oneItem && branches) {
        menu.AppendItem(g_strMenu.Tree_OpenThisItem + QStringLiteral("\t+"), 34211);
        menu.AppendItem(g_strMenu.Tree_CloseThisItem + QStringLiteral("\t-"), 34210);
        menu.AppendSeparator();
    }
    menu.AppendItem(g_strMenu.Edit_Copy, 57634);
    menu.AppendItem(g_strMenu.Edit_Cut, 57635);
    menu.AppendItem(g_strMenu.Edit_Paste, 57637, m_pOwner && m_pOwner->CanTreePaste(), withState);
    menu.AppendSeparator();
    // Left out when it does not apply, while the group entry below stays visible but disabled.
    if (CanCreateMultigraph(items))
        menu.AppendItem(g_strTreePopup.MultiGraph, 33635);
    menu.AppendItem(g_strTreePopup.CreatePointGroup, 33750, CanGroupPoints(items), withState);
    menu.AppendItem(g_strTreePopup.SetMeasInterval, 34354);
    std::vector<CDataCell*> cells;
    CollectAllSelectedCells(cells);
    // Counts the collected cells, not the selected rows.
    if (cells.size() > 1)
        menu.AppendItem(g_strTreePopup.GenerateTabs, 33183);

    // Decides between two exports: one static cell in service mode gets command 33794, and the CSV
    // export 34161 further down is then left out. In other cases the CSV export shows.
    const bool staticExport = oneRow && firstCell && firstCell->IsStatic() && service;
    if (staticExport) {
        menu.AppendSeparator();
        menu.AppendItem(g_strCommon.Export, 33794);
    }
    if (oneRow && firstCell && firstCell->IsFreqResponse()) {
        menu.AppendSeparator();
        menu.AppendItem(g_strTreePopup.ExportFrespToSpectrum, 34384);
    }
    if (oneRow && firstCell && firstCell->IsTimeType()) {
        menu.AppendSeparator();
        menu.AppendItem(QStringLiteral("CSV ") + g_strCommon.Import, 34128);
        menu.AppendItem(QStringLiteral("TXT ") + g_strCommon.Import, 34247);
        menu.AppendSeparator();
    }
    auto* firstBranch = dynamic_cast<CBranch*>(first);
    // Offers the same text import command, 34247, as a single time cell does, so its handler has
    // to look at the selected item to know which case it has.
    if (oneRow && firstBranch && firstBranch->GetType() == BRANCH_POINT_3D) {
        menu.AppendSeparator();
        menu.AppendItem(QStringLiteral("TXT ") + g_strCommon.Import, 34247);
        menu.AppendSeparator();
    }
    if (!staticExport)
        menu.AppendItem(g_strExpImp.ExportToCsv, 34161);
    // Tests the first item alone, so this entry also shows when several rows are selected.
    if (firstCell && firstCell->IsStatic())
        menu.AppendItem(g_strExpImp.ImportFromCsv, 33920);
    // The text is the same as for static cells, but time cells use a command of their own, 34519.
    if (dynamic_cast<CDataCellTime*>(first)) {
        menu.AppendItem(g_strExpImp.ImportFromCsv, 34519);
        menu.AppendItem(g_strExpImp.TimeToSpec, 34523);
        menu.AppendSeparator();
    }
    menu.AppendItem(g_strMenu.ResetViewParam, 33387);
    menu.AppendItem(g_strTreePopup.SetSpeedAccordingToATree, 34500);
    menu.AppendItem(g_strTreePopup.Multiply_Speeds, 34582);
    if (online)
        menu.AppendItem(g_strTreePopup.FindDatacellId, 34525);
    if (service && online) {
        // One branch among the items is enough here, unlike the branches flag, which rests on the
        // kind of the whole selection.
        const bool anyBranch = std::any_of(items.begin(), items.end(), [](const I_DB_TreeItem* item) {
            return item->GetItemKind() == TREE_ITEM_BRANCH;
        });
        menu.AppendSeparator();
        menu.AppendItem(g_strCommon.AssgnOnlUnit, 33869, anyBranch, withState);
        menu.AppendItem(g_strTreePopup.SetChnlFrom, 33959, anyBranch, withState);
    }
    if (service) {
        menu.AppendItem(g_strTreeFilterDlg.FindItemById, 34237);
        menu.AppendItem(g_strTreeFilterDlg.FindItemByOnlInstr, 34238);

        auto advanced = std::make_unique<CSubMenu>(this);
        // The reference stays valid after the move into out.subMenus, since the menu object itself
        // does not move.
        CSubMenu& a = *advanced;
        AppendFixed(a, {{u"Database Info", 34240},
                        {u"Data Saving Protocol", 34466},
                        {u"Tree structure and OPC names", 34427},
                        {u"Set Custom OPC Tags by Path", 34513},
                        {u"Tree to Json", 34590}});
        a.AppendSeparator();
        // Shows the one command that changes the present state. Without a database the test fails
        // and the enabling entry is shown.
        if (db && db->CanConvertDatabase())
            a.AppendItem(g_strCommonDb.DisableDbConvert, 34494);
        else
            a.AppendItem(g_strCommonDb.EnableDbConvert, 34493);
        a.AppendSeparator();
        AppendFixed(
            a,
            {{u"Find Cell by Read. Cnt.", 34371}, {u"Select Meas. Points", 34452}, {u"Group Rename", 34023}});
        a.AppendSeparator();
        a.AppendItem(g_strTreePopup.ForceEval, 33262);
        a.AppendSeparator();
        AppendFixed(a, {{u"Import Very Long Time", 34604},
                        {u"Shift date", 34471},
                        {u"Convert txt direction to enum", 34597}});
        // Each cell found overwrites the one before, so the last selected cell, not the first,
        // decides on the spectrum entries.
        CDataCell* lastCell = nullptr;
        for (I_DB_TreeItem* item : items) {
            if (auto* cell = dynamic_cast<CDataCell*>(item))
                lastCell = cell;
        }
        if (lastCell && lastCell->IsSpecType()) {
            AppendFixed(a, {{u"VFD Bearing", 34558},
                            {u"Median spec", 34478},
                            {u"Sum spec", 34592},
                            {u"Reduce Spec (new alg.)", 34532},
                            {u"Mark Spec Same Time by Instr", 34536},
                            {u"Test Lines", 34539},
                            {u"Test Lines - Steps", 34547}});
        }
        AppendFixed(a, {{u"Check DB Tables", 34540}});
        menu.AppendSeparator();
        // Added after the sub-menu is filled, and before the move below empties the pointer.
        menu.AppendItem(g_strTreePopup.AdvancedFeatures, 0, on, 0, 0, advanced.get());
        out.subMenus.push_back(std::move(advanced));
    }
    if (online) {
        menu.AppendSeparator();
        menu.AppendItem(g_strCommon.SetGapRef, 34369);
        // No null test is needed, because online is true only with a database.
        // OnSetNewDataSavingSystem switches this setting off, so the entry is gone from the next
        // menu once that has been saved.
        if (db->UsesT516Config() && g_UserAccounts.CanEditDatabase())
            menu.AppendItem(g_strTreePopup.SetNewDatSavSys, 34447);
    }
    if (service) {
        menu.AppendSeparator();
        AppendFixed(menu, {{u"Unlock Online DB", 33933},
                           {u"Set as Online DB", 33936},
                           {u"Set as Normal DB", 33937},
                           {u"Enable/Disable Regulator Settings", 34443}});
    }
    // No back-end here keeps its timestamps at another precision or has recovery tools, so
    // the entries of those two commands never show.
    if (m_pTreeSelections) {
        menu.AppendSeparator();
        menu.AppendItem(g_strTreeFilterDlg.SaveSel, 34196);
        // Using a saved selection is offered once at least one exists.
        if (m_pTreeSelections->GetSelectionCount() > 0)
            menu.AppendItem(g_strTreeFilterDlg.UseSel, 34201);
    }
    // Uses the same command id as the CSV import of static cells, so the id alone does not tell
    // the handler which kind of cell it is for.
    if (service && oneRow && firstCell && firstCell->IsDynamic())
        menu.AppendItem(QStringLiteral("Import from file"), 33920);
    // Several items get the properties entry only if GetSelectionKinds gave them a kind other than
    // 0.
    if (oneItem || kind != 0) {
        menu.AppendSeparator();
        menu.AppendItem(g_strTreePopup.Properties, 32779);
    }
    return out;
}
