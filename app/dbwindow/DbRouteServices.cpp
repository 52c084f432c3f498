// The window's route services for cells that come into or leave the tree.
#include "app/DbChild.h"

void CDBChild::AddCellsToMatchingRoutes(const std::vector<CDataCell*>& cells) {
    (void)cells;
}

void CDBChild::RemoveCellsFromRoutes(const std::vector<CDataCell*>& cells) {
    (void)cells;
}
