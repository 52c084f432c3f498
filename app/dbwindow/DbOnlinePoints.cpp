// Stepping through the measuring points of one online unit, and assigning a unit to the
// measuring points of the selection (the identifier the start checks and the manual commands
// read).
#include "app/dbwindow/DbOnlinePoints.h"

#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "controls/OneParamComboDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeLookups.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

// Both commands start from the tree selection and end at measuring-point branches. Stepping keeps
// the chosen unit's GUID in m_strOnlineUnitId between calls, so the unit is asked for once and
// each later step searches on from the branch selected then. Assigning collects the points before
// its dialog opens, then writes one GUID, or an empty one, to each of them and stores it.
std::vector<CBranch*> KeepMeasuringPoints(const std::vector<I_DB_TreeItem*>& items) {
    std::vector<CBranch*> points;
    for (I_DB_TreeItem* item : items) {
        // The kind is checked before the cast, since static_cast itself would accept an item of
        // another kind.
        auto* branch =
            item && item->GetItemKind() == TREE_ITEM_BRANCH ? static_cast<CBranch*>(item) : nullptr;
        if (branch && branch->IsMeasPoint())
            points.push_back(branch);
    }
    return points;
}

void CDBChild::OnNextOnlinePoint() {
    FindNextOnlinePoint();
}

bool CDBChild::FindNextOnlinePoint() {
    I_DB_TreeItem* current = m_pTree ? GetCurrentTreeItem() : nullptr;
    if (!current || current->GetItemKind() != TREE_ITEM_BRANCH)
        return false;
    COnlineUnitList* units = m_pDb ? m_pDb->GetOnlineUnitManager() : nullptr;
    if (!units)
        return false;
    // An empty GUID means that no search is under way, so the unit has to be chosen first.
    if (m_strOnlineUnitId.isEmpty()) {
        std::vector<QString> names;
        for (IOnlineUnit* unit : units->ListUnits())
            names.push_back(unit->GetName());
        if (names.empty())
            return false;
        OneParamComboDlg2 dialog(g_strOnline.NextMPOfOnUni, &names, this, names.front());
        if (dialog.DoModal() != IDOK)
            return false;
        IOnlineUnit* unit = units->FindUnitByName(dialog.m_Selected);
        // A unit without a GUID is refused here, as storing its empty one would read as no unit
        // chosen.
        if (!unit || unit->GetGuid().isEmpty())
            return false;
        m_strOnlineUnitId = unit->GetGuid();
    }
    if (CBranch* point = FindNextPointOfUnit(current, m_strOnlineUnitId)) {
        m_pTree->SelectItem(point);
        return true;
    }
    if (ShowMessageBox(this, g_strOnline.SrchTreeEnd, g_strCommon.Info, MB_YESNO | MB_ICONINFORMATION) ==
        IDYES) {
        // The search starts again from the root once the selection has moved there.
        m_pTree->SelectItem(m_pTree->GetRootItem());
        // The GUID stays set, so the repeated search does not ask for the unit again; answering No
        // clears it.
        PostMessage(WM_NEXT_ONLINE_POINT);
    } else {
        m_strOnlineUnitId.clear();
    }
    return false;
}

void CDBChild::OnAssignOnlineUnit() {
    if (!m_pDb || !m_pTree)
        return;
    std::vector<I_DB_TreeItem*> items;
    m_pTree->CollectSelectedItemsDeep(items);
    const std::vector<CBranch*> points = KeepMeasuringPoints(items);
    std::vector<IOnlineUnit*> units;
    m_pDb->GetOnlineUnits(units);
    // Each row carries its position in units, and None carries -1: two units give the values -1, 0
    // and 1.
    std::vector<StrIntPair> options{{g_strCommon.None, -1}};
    for (size_t i = 0; i < units.size(); ++i)
        options.push_back({units[i]->GetName(), int32_t(i)});
    OneParamComboStrIntDlg dialog(g_strCommon.AssgnOnlUnit, g_strCommon.Name + QLatin1Char(':'), &options, -1,
                                  this);
    if (dialog.DoModal() != IDOK)
        return;
    WaitCursor wait;
    QString unitId;
    // For None unitId stays empty, and the loop below then clears the assignment of the points.
    if (dialog.m_Chosen != -1) {
        // The list is read again: a unit renamed or removed meanwhile writes nothing.
        units.clear();
        m_pDb->GetOnlineUnits(units);
        const int32_t position = dialog.m_Chosen;
        // If the unit at 1 of three was removed, position 1 now holds another name and nothing is
        // written.
        if (position < 0 || size_t(position) >= units.size() ||
            units[size_t(position)]->GetName() != dialog.m_ChosenText)
            return;
        unitId = units[size_t(position)]->GetGuid();
    }
    for (CBranch* point : points) {
        point->SetOnlineInstrumentGuid(unitId);
        point->InsertIntoDb();
    }
    m_pTree->viewport()->update();
}
