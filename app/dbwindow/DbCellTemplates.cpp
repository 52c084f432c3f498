// New data cells from the database's templates and from the frame's predefined measurements.
#include "app/DbChild.h"

void CDBChild::OnAddCellFromTemplate(uint32_t id) {
    (void)id;
}

void CDBChild::AddCellsFromTemplate(int32_t templateId) {
    (void)templateId;
}

void CDBChild::OnAddPredefinedCell(uint32_t id) {
    (void)id;
}
