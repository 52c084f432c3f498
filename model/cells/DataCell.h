#pragma once

#include "model/tree/TreeItem.h"

class XmlRegulator;

// The base of the data cells, the leaves of the machine tree: here only what the database
// object needs of every cell (its id and kind); the cell classes build on it.
class CDataCell : public I_DB_TreeItem {
public:
    explicit CDataCell(I_Db* db) : I_DB_TreeItem(db) {}

    int32_t GetItemKind() const override { return TREE_ITEM_DATA_CELL; }

    // A new copy of the cell's saving regulator, owned by the caller; null when the cell has
    // no parameter set or no regulator.
    virtual XmlRegulator* CloneRegulatorParams() { return nullptr; }
};
