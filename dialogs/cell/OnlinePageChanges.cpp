// How the online page answers the edits of its rows.
#include "dialogs/cell/OnlinePage.h"

void CellOnline2::OnPropertyChanged(IPropertyItem* item) {
    (void)item;
}

void CellOnline2::ApplyLoopEnabling() {}

void CellOnline2::ApplyRelayEnabling() {}

void CellOnline2::CheckControlCell() {}

void CellOnline2::CheckDestinationCell() {}

void CellOnline2::RefreshAlarmOptions() {}

void CellOnline2::ValidateMaxInterval() {}

void CellOnline2::ValidateMinInterval() {}

void CellOnline2::UpdateMaxIntervalName() {}

intptr_t CellOnline2::OnIntervalOrderError(uintptr_t wParam, intptr_t lParam) {
    (void)wParam, (void)lParam;
    return 0;
}

uint64_t& CellOnline2::LastIntervalOrderTick() {
    static uint64_t tick = 0;
    return tick;
}

CDataCell* CellOnline2::GetSingleOutputCell() const {
    return nullptr;
}

IOnlineUnit* GetCommonPointSensor(const std::vector<CDataCell*>& cells) {
    (void)cells;
    return nullptr;
}
