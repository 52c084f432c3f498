// Writing the online page into the cells: the rows are copied on the GUI thread and applied
// on the save thread.
#include "dialogs/cell/OnlinePage.h"

void CellOnline2::PrepareSave() {}

void CellOnline2::ApplyToCells() {}

bool CellOnline2::ApplyControlRows() {
    return false;
}

bool CellOnline2::ApplyLoopRows() {
    return false;
}

bool CellOnline2::ApplyRelayRows() {
    return false;
}

bool CellOnline2::ApplySavingRows() {
    return true;
}

void CellOnline2::GetUseValue(int32_t& value) const {
    (void)value;
}

void CellOnline2::SelectUseValue(int32_t value) {
    (void)value;
}

void CellOnline2::ReadTemplate(XmlSubtypePar& set) {
    (void)set;
}

void CellOnline2::WriteTemplate(XmlSubtypePar& set) {
    (void)set;
}
