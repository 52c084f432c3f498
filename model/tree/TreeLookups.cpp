// Look-ups by id and by online unit over a loaded tree, the first cell id, the default
// branch icons and the conversion of sensor direction texts.
#include "model/tree/TreeLookups.h"
#include "core/I_InfoWnd.h"
#include "database/I_Db.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreeSearch.h"

#include <array>

I_DB_TreeItem* I_DB_TreeItem::FindById(int32_t id, int32_t kind) {
    if (kind != TREE_ITEM_BRANCH && kind != TREE_ITEM_DATA_CELL)
        return nullptr;
    // Kind and id are compared together, because a branch and a cell may carry the same number.
    if (GetItemKind() == kind && GetId() == id)
        return this;
    for (uint64_t i = 0; i < GetChildCount(); ++i) {
        I_TreeItem* child = GetChild(i);
        // A child that is no database item ends the search on its side; nothing below it is looked
        // at.
        I_DB_TreeItem* db = child ? child->AsDbItem() : nullptr;
        if (I_DB_TreeItem* found = db ? db->FindById(id, kind) : nullptr)
            return found;
    }
    return nullptr;
}

void FindPointsByOnlineUnitId(I_TreeItem* item, const QString& unitId, std::vector<CBranch*>& out) {
    auto* branch = dynamic_cast<CBranch*>(item);
    if (!branch)
        return;
    if (branch->IsMeasPoint()) {
        // Points are added to what the list already holds, so a caller can gather several subtrees
        // in one list.
        if (branch->GetOnlineInstrumentGuid() == unitId)
            out.push_back(branch);
        return;
    }
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
        FindPointsByOnlineUnitId(branch->GetChild(i), unitId, out);
}

// The item itself is not tested, so passing the point found last continues the search behind it.
CBranch* FindNextPointOfUnit(I_TreeItem* item, const QString& unitId) {
    if (unitId.isEmpty())
        return nullptr;
    I_TreeItem* current = item;
    while (I_DB_TreeItem* next = NextMeasuringPoint(current, false)) {
        auto* point = dynamic_cast<CBranch*>(next);
        if (point && point->GetAuxIntC() != 0 && point->GetOnlineInstrumentGuid() == unitId)
            return point;
        // Moves on from a point that did not match as well; otherwise the same point would come
        // back without end.
        current = next;
    }
    return nullptr;
}

int32_t FindFirstCellId(I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    if (!db)
        return -1;
    if (db->GetItemKind() == TREE_ITEM_DATA_CELL)
        return db->GetId();
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        const int32_t id = FindFirstCellId(item->GetChild(i));
        // -1 stands for "none", so a cell below that still has the initial id -1 is passed over
        // and the search goes on with the next child.
        if (id != -1)
            return id;
    }
    return -1;
}

// Works from the top down: a branch whose block cannot be read or stored ends the conversion for
// its whole subtree. The result speaks for this branch alone, as the children's results are not
// looked at.
bool ConvertChannelDirectionsToCodes(I_Db* db, CBranch* branch, I_InfoWnd* progress) {
    if (!db || !branch)
        return false;
    std::array<ChannelSensorRec, kChannelSensorCount> block;
    if (!db->ReadTreeSensors(branch, block.data()))
        return false;
    for (ChannelSensorRec& channel : block) {
        int32_t code = 0;
        // A channel that yields no code stays as it was read, yet it is stored again with the rest
        // of the block.
        if (GetSensorDirection(channel.Sensor, code))
            SetSensorDirection(channel.Sensor, code);
    }
    // The branch keeps its loaded block in step with the stored one.
    if (!branch->SetChannelSensors(block.data(), false))
        return false;
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        if (auto* child = dynamic_cast<CBranch*>(branch->GetChild(i)))
            ConvertChannelDirectionsToCodes(db, child, progress);
    }
    return true;
}

int32_t GetDefaultBranchIcon(I_Db* db, int32_t branchType) {
    if (!db)
        return -1;
    if (branchType < BRANCH_MACHINE || branchType > BRANCH_POINT_3D)
        return 0;
    int id = -1;
    // Icons are image type 1; their subtype numbers the kinds from the machine (1) on.
    if (!db->ListImageIdsOfSubType(1, branchType - 1, id) || id < 1)
        return -1;
    return id;
}
