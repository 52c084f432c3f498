#include "model/cells/CellDisplay.h"

#include "core/PhysicalUnitUtils.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/DefaultDetectType.h"
#include "settings/UserGlobalSettings.h"

namespace {

// Quantities of the unit table that have a display preference.
enum Quantity : int32_t {
    kFreeText = 1,
    kLength = 2,
    kVelocity = 3,
    kAcceleration = 4,
    kTemperature = 5,
    kVoltage = 6,
    kFrequency = 7,
    kPressure = 10,
    kPower = 12,
    kCurrent = 13,
};

bool IsDisplayDetectType(int32_t type) {
    return type >= 1 && type <= 9;
}

int32_t ViewDetectTpOf(const CDataCell& cell) {
    return cell.GetGraphView() ? cell.GetGraphView()->ViewDetectTp : 0;
}

// The setting of the display unit's quantity when it is a display detection type, else 1.
int32_t QuantityDetectType(const CDataCell& cell) {
    const int32_t type = GetDefaultDetectType(cell.GetViewUnit(true));
    return IsDisplayDetectType(type) ? type : 1;
}

} // namespace

k220::PhysicalUnit ResolveDisplayUnit(const k220::PhysicalUnit* unit, const CDataCell* cell) {
    if (!unit)
        return k220::UnitNone;
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    switch (k220::GetUnitQuantity(*unit)) {
    case kFreeText:
        return *unit;
    case kLength:
        return s.Displacement;
    case kVelocity:
        return s.Velocity;
    case kAcceleration:
        return s.Acceleration;
    case kTemperature:
        return s.Temperature;
    case kVoltage:
        return s.Voltage;
    case kFrequency:
        return cell && cell->IsStatic() ? s.Speed : s.Frequency;
    case kPressure:
        return s.Press;
    case kPower:
        return s.Power;
    case kCurrent:
        return s.Current;
    default:
        return cell ? cell->GetUnit() : k220::UnitNone;
    }
}

k220::PhysicalUnit GetCellDisplayUnit(const CDataCell* cell) {
    if (!cell)
        return k220::UnitNone;
    const k220::PhysicalUnit unit = cell->GetUnit();
    return ResolveDisplayUnit(&unit, cell);
}

k220::PhysicalUnit CDataCell::GetViewUnit(bool derive) const {
    const k220::PhysicalUnit unit = m_pGraphView ? m_pGraphView->ViewUnit : k220::UnitNone;
    if (k220::IsUnitUndefined(unit) && derive) {
        const k220::PhysicalUnit derived = GetCellDisplayUnit(this);
        if (!k220::IsUnitUndefined(derived))
            return derived;
    }
    return unit;
}

k220::PhysicalUnit CDataCell::GetViewSpeedUnit(bool useDefault) const {
    const k220::PhysicalUnit unit = m_pGraphView ? m_pGraphView->ViewSpeedUnit : k220::UnitNone;
    if (k220::IsUnitUndefined(unit) && useDefault && !k220::IsUnitUndefined(g_UserGlobalSettings.Speed))
        return g_UserGlobalSettings.Speed;
    return unit;
}

int32_t CDataCell::GetViewType(bool askDefault) const {
    const int32_t type = ViewDetectTpOf(*this);
    if (type != 0)
        return type;
    return askDefault ? 1 : 0;
}

int32_t CDataCellSpecType::GetDisplayDetectType() const {
    const int32_t type = ViewDetectTpOf(*this);
    return IsDisplayDetectType(type) ? type : QuantityDetectType(*this);
}

int32_t CDataCellOrderType::GetDisplayDetectType() const {
    const int32_t type = ViewDetectTpOf(*this);
    return type != 0 ? type : QuantityDetectType(*this);
}

int32_t CDataCell::GetAmplitudeDetection() const {
    if (const auto* spec = dynamic_cast<const CDataCellSpecType*>(this))
        return spec->GetDisplayDetectType();
    if (const auto* order = dynamic_cast<const CDataCellOrderType*>(this))
        return order->GetDisplayDetectType();
    if (dynamic_cast<const CDataCellFO*>(this)) {
        const int32_t type = ViewDetectTpOf(*this);
        return IsDisplayDetectType(type) ? type : QuantityDetectType(*this);
    }
    return 0;
}

int32_t CDataCell::GetOverallDetectType() const {
    if (dynamic_cast<const CDataCellWideband*>(this) || dynamic_cast<const CDataCellManual*>(this))
        return GetDetectType();
    if (dynamic_cast<const CDataCellEnvWideband*>(this))
        return GetEnvDetectType();
    return 0;
}

bool CDataCell::GetFrequencyRangeIn(float& low, float& high, const k220::PhysicalUnit& unit) const {
    double lowHz = 0;
    double highHz = 0;
    if (dynamic_cast<const CDataCellEnvWideband*>(this)) {
        if (!HasEnvFreqMin() || !HasEnvFreqMax())
            return false;
        lowHz = GetEnvFreqMin();
        highHz = GetEnvFreqMax();
    } else if (dynamic_cast<const CDataCellStatic*>(this)) {
        if (!HasFreqMin() || !HasFreqMax())
            return false;
        lowHz = GetFreqMin();
        highHz = GetFreqMax();
    } else {
        return false;
    }
    // A failed conversion leaves the value in Hz, and the answer stays true.
    ConvertUnitValue(lowHz, k220::UnitHz, unit);
    ConvertUnitValue(highHz, k220::UnitHz, unit);
    low = static_cast<float>(lowHz);
    high = static_cast<float>(highHz);
    return true;
}

namespace {

// The limit owned by the level among ids (one more than limits): the level at position i
// begins at the limit at position i - 1; the level at position 0 is below every limit.
bool LimitOfLevel(const std::vector<int32_t>& ids, const std::vector<double>& limits, int32_t id,
                  const k220::PhysicalUnit& from, const k220::PhysicalUnit& to, double& value) {
    size_t i = 0;
    while (i < ids.size() && ids[i] != id)
        ++i;
    if (i == ids.size() || i == 0 || limits.size() < i)
        return false;
    double limit = limits[i - 1];
    if (!ConvertUnitValue(limit, from, to))
        return false;
    value = limit;
    return true;
}

// The cell's first limit pack, which its limits come from; null when it has none.
LimitsPackPtr FirstLimitPack(const CDataCell& cell) {
    std::vector<LimitsPackPtr> packs;
    cell.GetLimitPacks(packs, true);
    return packs.empty() ? nullptr : packs.front();
}

} // namespace

bool CDataCell::GetAlarmLimitIn(int32_t alarmId, const k220::PhysicalUnit& unit, double& value) const {
    const LimitsPackPtr first = FirstLimitPack(*this);
    if (!first)
        return false;
    const LimitsPack& pack = *first;
    return LimitOfLevel(GetPackAlarmIds(pack), GetPackLimits(pack), alarmId, pack.unit, unit, value);
}

bool CDataCell::GetLimitValue(int32_t severityId, const k220::PhysicalUnit& unit, double& value) const {
    const LimitsPackPtr first = FirstLimitPack(*this);
    if (!first)
        return false;
    const LimitsPack& pack = *first;
    if (pack.type != LIMIT_PACK_MACHINE_GROUP)
        return LimitOfLevel(GetPackAlarmIds(pack), GetPackLimits(pack), severityId, pack.unit, unit, value);
    // The pack holds no limits: the zones come from the machine's group and foundation.
    LimitThresholdSet zones;
    return GetMachineGroupLimits(zones) &&
           LimitOfLevel(zones.levelIds, zones.thresholds, severityId, GetUnit(), unit, value);
}
