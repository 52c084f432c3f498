// New data cells by type and the storing step that every way of creating cells ends in.
#include "app/dbwindow/DbNewCells.h"

#include "app/DbChild.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

int32_t CellTypeOfCreateCommand(uint32_t id) {
    (void)id;
    return 0;
}

bool CreateCellsForOtherInputs(CDataCell* cell, CMyTree* tree, std::vector<CDataCell*>& copies) {
    (void)cell;
    (void)tree;
    (void)copies;
    return false;
}

void CDBChild::OnAddCellOfType(int32_t dataType) {
    (void)dataType;
}

void CDBChild::OnAddCellCmd(uint32_t id) {
    if (const int32_t type = CellTypeOfCreateCommand(id))
        OnAddCellOfType(type);
}

void CDBChild::OnAddTextCell() {}

std::vector<CBranch*> CDBChild::GetSelectedBranches() const {
    return {};
}

bool CDBChild::EditAndStoreNewCells(std::vector<std::unique_ptr<CDataCell>> cells) {
    (void)cells;
    return false;
}

bool CDBChild::EditNewCellsInDialog(const std::vector<CDataCell*>& cells, bool& copyToAllInputs) {
    (void)cells;
    copyToAllInputs = false;
    return false;
}
