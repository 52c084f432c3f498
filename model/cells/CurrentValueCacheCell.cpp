// The cell side of measure-now: what the online unit delivers and who waits for it.
#include "database/IOnlineUnit.h"
#include "model/cells/DataCell.h"

// The length widens to 64 bits with its sign, so a negative one still reaches SetRecord as
// negative and is refused there.
bool CDataCell::SetCurrentRecord(int32_t status, const DynRecordHeader& hdr, const k220::PhysicalUnit& unit,
                                 const uint8_t* samples, int32_t length) {
    return m_CurrentValue.SetRecord(status, hdr, unit, samples, length);
}

void CDataCell::SetCurrentStatus(int32_t status, const QString& text, const k220::PhysicalUnit& unit) {
    m_CurrentValue.SetStatus(status, text, unit);
}

void CDataCell::ClearCurrentValue() {
    m_CurrentValue.Clear();
}

bool CDataCell::GetCurrentValue(CellCurrentValue& copy) const {
    return m_CurrentValue.Get(copy);
}

bool CDataCell::GetCurrentValueTime(double& ms) const {
    return m_CurrentValue.GetTime(ms);
}

bool CDataCell::AddMeasureNowWaiter(MeasureNowCallback callback, uint64_t& waiterId) {
    const IOnlineUnit* unit = GetPointSensor();
    // Tested once, before registering: on false waiterId keeps its old content and there is
    // nothing to remove. A waiter already registered is not dropped here when the unit disconnects
    // later; it stays until a delivery wakes it or RemoveMeasureNowWaiter takes it out.
    if (!unit || !unit->IsEnabled() || !unit->IsConnected())
        return false;
    waiterId = m_CurrentValue.AddWaiter(std::move(callback));
    return true;
}

void CDataCell::RemoveMeasureNowWaiter(uint64_t waiterId) {
    m_CurrentValue.RemoveWaiter(waiterId);
}

bool CDataCell::HasMeasureNowWaiters() const {
    return m_CurrentValue.HasWaiters();
}
