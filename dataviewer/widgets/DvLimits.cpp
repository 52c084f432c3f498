/*
 * Loads a cell's limits and the alarm zones between them, converts the limits to another unit, and
 * tells which zone a value lies in. Loading has to come first, because it fills the limits, zones,
 * unit and database that the other methods read. Evaluating a value and building lines both fail
 * unless there is exactly one zone more than limits. Conversion changes the limits in place, so
 * values evaluated afterwards have to be in the new unit.
 */
#include "dataviewer/widgets/DvLimits.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "database/I_Db.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

} // namespace

DVLimits::DVLimits() = default;

DVLimits::~DVLimits() = default;

void DVLimits::Reset() {
    limits.clear();
    unit = k220::PhysicalUnit{};
    zones.clear();
    database = nullptr;
}

SeverityRec DVLimits::FindZone(int32_t severityId) const {
    SeverityRec level;
    if (database && database->FindSeverityLevel(severityId, level))
        return level;
    // An id that is not found still yields a zone, so the zone count and its alignment with the
    // limits are kept.
    SeverityRec none;
    none.Id = -1;
    none.Color = -1;
    none.Severity = -1;
    return none;
}

bool DVLimits::LoadFromCell(CDataCell* cell) {
    // Clearing first means a failed load leaves no limits or zones of an earlier cell.
    Reset();
    if (!cell)
        return false;
    unit = cell->GetUnit();
    database = cell->GetDb();
    if (!database)
        return false;
    // The cell's packs as shared, unchanging snapshots: a dashboard reads them for every value
    // of every refresh, and a deep copy of each was a good part of the refresh.
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    // True here does not mean there are limits: with no zones loaded, EvaluateValue and the line
    // builders still return false.
    if (packs.empty())
        return true;
    if (packs.size() > 1)
        return false;
    const LimitsPack* pack = packs.front().get();
    if (!pack)
        return false;
    if (pack->type == LIMIT_PACK_THRESHOLD) {
        limits = GetPackLimits(*pack);
        if (!k220::UnitsEqual(pack->unit, unit))
            for (double& value : limits)
                ConvertUnitValue(value, pack->unit, unit);
        // One zone per id in the pack's order, which has to run from the lowest zone up, since
        // zone i is taken to lie between limits i-1 and i.
        for (int32_t id : GetPackAlarmIds(*pack))
            zones.push_back(FindZone(id));
        return IsValid();
    }
    if (pack->type == LIMIT_PACK_MACHINE_GROUP) {
        LimitThresholdSet group;
        if (!cell->GetMachineGroupLimits(group))
            return false;
        limits = group.thresholds;
        for (int32_t id : group.levelIds)
            zones.push_back(FindZone(id));
        return IsValid();
    }
    return false;
}

bool DVLimits::LoadForUnit(CDataCell* cell, const k220::PhysicalUnit& target) {
    // Compatibility is tested before loading, so an incompatible target leaves the present
    // contents untouched.
    if (!cell || !UnitsCompatible(cell->GetUnit(), target, false) || !LoadFromCell(cell))
        return false;
    return ConvertToUnit(target);
}

bool DVLimits::ConvertToUnit(const k220::PhysicalUnit& target) {
    if (k220::UnitsEqual(unit, target))
        return true;
    if (!UnitsCompatible(unit, target, false))
        return false;
    for (double& value : limits)
        if (!ConvertUnitValue(value, unit, target))
            return false;
    unit = target;
    return true;
}

bool DVLimits::GetZoneLimitIndex(size_t i, size_t& index) const {
    if (zones.size() <= 1 || i >= zones.size() || zones[i].Id == 1)
        return false;
    // An outer zone touches just one limit. An inner zone is entered from its less severe
    // neighbour: with limits 10, 20, 30, 40 and severities 3, 2, 1, 2, 3, zone 1 is entered at 20
    // (index 1) by falling values, and zone 3 at 30 (index 2) by rising ones.
    if (i == 0)
        index = 0;
    else if (i + 1 == zones.size())
        index = limits.size() - 1;
    else
        index = zones[i + 1].Severity >= zones[i - 1].Severity ? i - 1 : i;
    return true;
}

bool DVLimits::EvaluateValue(double x, double& limit, COLORREF& color, int& severity) const {
    limit = DBL_MAX;
    color = kNoColor;
    severity = 0;
    // A value that is not finite lies in no zone (a NaN would pass every bound test).
    if (zones.empty() || !IsValid() || !std::isfinite(x))
        return false;
    // A single zone has no limits and covers every finite value, so limit stays DBL_MAX.
    if (zones.size() == 1) {
        color = static_cast<COLORREF>(zones[0].Color);
        severity = zones[0].Severity;
        return true;
    }
    for (size_t i = 0; i < zones.size(); ++i) {
        const double lower = i == 0 ? -DBL_MAX : limits[i - 1];
        const double upper = i + 1 == zones.size() ? DBL_MAX : limits[i];
        // Both bounds belong to the zone, so a value exactly on a limit fits two zones and the
        // loop stops at the first. With limits 10 and 20 and severities 1, 2, 3, the value 20
        // stops at zone 1 and is then moved up to zone 2, giving severity 3 and limit 20.
        if (x < lower || x > upper)
            continue;
        // On a limit the more severe zone wins.
        size_t zone = i;
        double enteredAt = DBL_MAX;
        if (x == lower && i > 0 && zones[i - 1].Severity > zones[i].Severity) {
            zone = i - 1;
            enteredAt = lower;
        } else if (x == upper && i + 1 < zones.size() && zones[i + 1].Severity > zones[i].Severity) {
            zone = i + 1;
            enteredAt = upper;
        } else {
            // Here the value keeps its own zone. If that zone has no entry limit, DBL_MAX is
            // reported.
            size_t index = 0;
            if (GetZoneLimitIndex(i, index) && index < limits.size())
                enteredAt = limits[index];
        }
        limit = enteredAt;
        color = static_cast<COLORREF>(zones[zone].Color);
        severity = zones[zone].Severity;
        return true;
    }
    return false;
}

bool DVLimits::AppendLines(std::vector<DVLimitLine>& lines, bool withText, int digits, bool withUnit) const {
    // The count check also guarantees that zones[i + 1] exists for each limit below.
    if (!IsValid())
        return false;
    for (size_t i = 0; i < limits.size(); ++i) {
        const SeverityRec& below = zones[i];
        const SeverityRec& above = zones[i + 1];
        // With equal severities the zone above gives the colour.
        const SeverityRec& worse = below.Severity > above.Severity ? below : above;
        DVLimitLine line;
        line.value = limits[i];
        line.color = static_cast<COLORREF>(worse.Color);
        line.severity = worse.Severity;
        if (withText) {
            line.text = FormatValueText(limits[i], digits);
            if (withUnit)
                line.text += QLatin1Char(' ') + UnitToText(unit);
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool DVLimits::BuildLimitLines(std::vector<DVLimitLine>& lines) const {
    return AppendLines(lines, false, 0, false);
}

bool DVLimits::BuildLimitLinesWithText(std::vector<DVLimitLine>& lines, int digits, bool withUnit) const {
    return AppendLines(lines, true, digits, withUnit);
}
