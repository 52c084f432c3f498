// The rows of the online page: merging the cells' settings and building the groups.
#include "dialogs/cell/OnlinePage.h"

#include "database/DbRecords.h"

bool CellOnline2::BuildGrid() {
    return m_grid && m_cells;
}

bool CellOnline2::GatherCellSettings() {
    return false;
}

bool CellOnline2::GetPageUnit(k220::PhysicalUnit& unit) const {
    (void)unit;
    return false;
}

CDataCell* CellOnline2::FindControlCell(int32_t id) const {
    (void)id;
    return nullptr;
}

void CellOnline2::CollectControlCells(std::vector<CDataCell*>& cells) const {
    cells.clear();
}

bool CellOnline2::CollectCommonAlarmStates(const std::vector<CDataCell*>& controlCells,
                                           std::vector<SeverityRec>& levels) {
    (void)controlCells;
    levels.clear();
    return false;
}

bool CellOnline2::CollectCellAlarmStates(CDataCell* cell, std::vector<SeverityRec>& levels) {
    (void)cell;
    levels.clear();
    return false;
}

void CellOnline2::ApplyMeasureIfEnabling() {}

void CellOnline2::UpdateControlCellRows() {}

void CellOnline2::ApplySavingModeEnabling() {}
