#include "model/cells/CellFactory.h"

#include "model/cells/DataCell.h"

CDataCell* CreateCellOfType(int32_t dataType, I_Db* db, I_TreeItem* parent) {
    (void)dataType;
    (void)db;
    (void)parent;
    return nullptr;
}

void CDataCell::SetDefaultName() {}

int32_t CDataCell::GetChannelPosition(int32_t index) const {
    return GetInput(index);
}

void CDataCell::SetChannelPosition(int32_t position, int32_t index) {
    SetInput(position, index);
}

bool CDataCell::ApplySubtypeParams(int32_t templateId) {
    return ApplySubtype(templateId);
}
