/*
 * Guards painting, measuring and updating of a live polar widget with one data lock, and picks the
 * source of each update. UpdateData either has the derived class reload stored values or requests
 * a live record, whose outcome goes into the shared state.
 */
#include "dataviewer/polar/DvPolarLive.h"

#include "dataviewer/records/DvRecordRequest.h"

#include <cfloat>

DVGraphPolarLive::~DVGraphPolarLive() {
    CancelRequest();
}

int DVGraphPolarLive::DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) {
    std::lock_guard lock(m_DataLock);
    return DVGraphPolar::DrawContent(dc, area);
}

int DVGraphPolarLive::GetMinimumWidth() {
    std::lock_guard lock(m_DataLock);
    return DVGraphPolar::GetMinimumWidth();
}

double DVGraphPolarLive::GetDataTime() {
    if (!m_pCell)
        return -DBL_MAX;
    if (GetStyleDataSource() == 2)
        return GetThrottledTime(GetStyleRtRldIntDynSec());
    return GetCellModifiedTime();
}

int DVGraphPolarLive::UpdateData(bool force) {
    // Tested before the lock is taken, so a poll without news does not wait for a paint in
    // progress.
    if (!HasNewData(force)) {
        SetReadState(kReady);
        return 1;
    }
    SetReadState(kReading);
    std::lock_guard lock(m_DataLock);
    if (CanRead()) {
        if (GetStyleDataSource() != 2)
            ReloadFromDatabase();
        else
            RequestLiveRecord();
    }
    SetReadState(kReady);
    return 1;
}

void DVGraphPolarLive::RequestLiveRecord() {
    if (IsPending())
        return;
    const DVDataState s = DvRequestLiveRecord(*this, m_pCell);
    if (s != DV_STATE_WAITING_REAL_TIME || m_State == DV_STATE_UNDEFINED)
        m_State = s;
}
