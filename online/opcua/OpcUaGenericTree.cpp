#include "online/opcua/OpcUaGenericTree.h"

#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/units/IReadableOPCUnit.h"

#include <memory>

namespace {

// Links the item in below the parent and stores it; an item that cannot be stored is unlinked
// and destroyed, so that the tree never holds an item without a row.
template <typename Item> Item* FileAndStore(std::unique_ptr<Item> item, I_DB_TreeItem* parent) {
    item->SetParent(parent);
    parent->InsertChildSorted(item.get());
    if (!item->InsertIntoDb()) {
        parent->RemoveChild(item.get());
        return nullptr;
    }
    return item.release();
}

CDataCell* MakeItemCell(I_Db* db, CBranch* branch, const OpcGenericLine& item) {
    auto made = std::make_unique<CDataCellManual>(db, branch);
    made->SetName(item.Tag);
    CDataCellManual* cell = FileAndStore(std::move(made), branch);
    if (!cell)
        return nullptr;
    if (XmlCellParams* params = cell->GetParams()) {
        auto* line = new XmlOpcLine;
        line->Type = 1;
        line->Line = item.Tag;
        params->OpcLines.Add(line);
    }
    cell->SetUnit(item.Unit);
    cell->SetDefaultRegulator();
    cell->InsertIntoDb();
    return cell;
}

} // namespace

UaGenericTreeResult CreateUaGenericTree(I_Db* db, const OpcGenericConfig& selection) {
    UaGenericTreeResult result;
    I_DB_TreeItem* root = db ? db->GetTreeRoot() : nullptr;
    if (!root)
        return result;
    for (const OpcGenericEntry& entry : selection) {
        auto* unit = dynamic_cast<IOnlineUnit*>(entry.Unit);
        if (!unit)
            continue;
        auto made = std::make_unique<CBranch>(db, root, 3);
        made->SetName(unit->GetName());
        CBranch* branch = FileAndStore(std::move(made), root);
        if (!branch) {
            ++result.refused;
            continue;
        }
        branch->SetOnlineInstrumentGuid(unit->GetGuid());
        branch->InsertIntoDb();
        result.branches.push_back(branch);
        for (const OpcGenericLine& item : entry.Lines) {
            if (!item.Enabled)
                continue;
            if (CDataCell* cell = MakeItemCell(db, branch, item))
                result.cells.push_back(cell);
            else
                ++result.refused;
        }
    }
    return result;
}
