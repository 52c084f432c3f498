// Limits a cell takes from its machine's ISO group and foundation, the default alarm states
// offered for new limits and the pack that marks a cell as using the machine-group limits.
#include "model/cells/CellIsoLimits.h"

#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/IsoZoneLimits.h"
#include "model/cells/ValueArrayConversion.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

#include <cmath>

// Boundaries split the value range, so there must be one more alarm id than levels: levels 2 and 5
// need three ids, and an empty level list needs one. The result goes only into an empty pointer;
// on 0 it is left as it was.
int BuildLimitsPack(std::unique_ptr<LimitsPack>& out, QString name, QString bandGuid, QString stateGuid,
                    const k220::PhysicalUnit& unit, int32_t detectTp, std::vector<double> levels,
                    std::vector<int32_t> alarmIds, int32_t ignore) {
    if (out || alarmIds.size() != levels.size() + 1)
        return 0;
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = CreateGuidString();
    pack->name = std::move(name);
    pack->bandGuid = std::move(bandGuid);
    pack->stateGuid = std::move(stateGuid);
    pack->unit = unit;
    pack->detectTp = detectTp;
    for (double level : levels) {
        QMutexLocker lock(&pack->limits.GetLock());
        pack->limits.Add(new SDS_DOUBLE(level));
    }
    for (int32_t id : alarmIds) {
        QMutexLocker lock(&pack->alarmId.GetLock());
        pack->alarmId.Add(new SDS_INT(id));
    }
    pack->ignore = ignore;
    out = std::move(pack);
    return 1;
}

// Changes the unit first and the detection type second. The value is modified in place, so after a
// false return it may already be in the new unit.
bool ConvertValueUnitAndDetection(double& value, const k220::PhysicalUnit& fromUnit,
                                  const k220::PhysicalUnit& toUnit, int32_t fromDetection,
                                  int32_t toDetection) {
    if (k220::UnitsDiffer(fromUnit, toUnit)) {
        double factor = 1.0;
        double offset = 0.0;
        // Where no conversion exists the number is kept as it is, and this alone does not make the
        // call fail.
        if (!k220::GetUnitConversion(fromUnit, toUnit, factor, offset)) {
            factor = 1.0;
            offset = 0.0;
        }
        value = value * factor + offset;
    }
    // Equal types return before the range check, so a pair of zeros, meaning no detection change,
    // succeeds although 0 is outside 1 to 3.
    if (fromDetection == toDetection)
        return true;
    if (fromDetection < 1 || fromDetection > 3 || toDetection < 1 || toDetection > 3)
        return false;
    value *= GetDetectConversionFactor(fromDetection, toDetection);
    return true;
}

namespace {

constexpr int32_t kQuantityDisplacement = 2;
constexpr int32_t kQuantityVelocity = 3;

// The boundaries of the cell's machine in the target unit and detection type (0: none asked).
bool FillMachineGroupLimits(const CDataCell& cell, LimitThresholdSet& out, const k220::PhysicalUnit& target,
                            int32_t detection) {
    I_Db* db = cell.GetDb();
    if (!db)
        return false;
    // The machine is a branch of the machine type; the first tree item kind upward that is
    // "2" would be a data cell and never a machine.
    const CBranch* machine = cell.GetMachine();
    // Group and foundation are read from the machine's parameters, so a cell without a machine, or
    // a machine without parameters, gets no limits.
    if (!machine || !machine->GetParams())
        return false;
    const int32_t group = machine->GetParams()->IsoGroup;
    const int32_t foundation = machine->GetParams()->IsoFoundation;

    const k220::PhysicalUnit unit = cell.GetUnit();
    IsoZoneColumn column;
    k220::PhysicalUnit tableUnit;
    switch (k220::GetUnitQuantity(unit)) {
    case kQuantityDisplacement:
        if (!k220::UnitMatchesCategory(unit, 0))
            return false;
        // Column and table unit must stay a matching pair, because the conversion below takes the
        // boundaries to be in tableUnit.
        column = ISO_ZONE_DISPLACEMENT_UM;
        tableUnit = k220::UnitMicrometre;
        break;
    case kQuantityVelocity:
        // Velocity has two table columns. The unit's category picks the inch or the metric one, so
        // that the boundaries start from figures of the cell's own system.
        if (k220::UnitMatchesCategory(unit, 1)) {
            column = ISO_ZONE_VELOCITY_IN_S;
            tableUnit = k220::UnitIps;
        } else {
            column = ISO_ZONE_VELOCITY_MM_S;
            tableUnit = k220::UnitMmPerS;
        }
        break;
    default:
        return false;
    }
    std::vector<double> boundaries;
    if (!GetIsoZoneLimits(group, foundation, column, boundaries))
        return false;
    // The table holds r.m.s. values; the plain variant asks for no detection change.
    const int32_t fromDetection = detection == 0 ? 0 : 1;
    for (double boundary : boundaries) {
        double value = boundary;
        // The failed call may have changed value, so the table's own number is put back. Both
        // lists of out are appended to, so it should arrive empty.
        if (!ConvertValueWithDetection(value, tableUnit, target, fromDetection, detection))
            value = boundary;
        out.thresholds.push_back(value);
    }

    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    // Ranges outnumber boundaries by one: three boundaries need at least four severity levels, and
    // the first four ids of the list are then used in list order.
    if (levels.size() <= boundaries.size())
        return false;
    for (size_t i = 0; i <= boundaries.size(); ++i)
        out.levelIds.push_back(levels[i].Id);
    return true;
}

} // namespace

bool CDataCell::GetMachineGroupLimits(LimitThresholdSet& out) const {
    return FillMachineGroupLimits(*this, out, GetUnit(), 0);
}

bool CDataCell::GetMachineGroupLimitsForView(LimitThresholdSet& out) const {
    // An unset display detection is shown as r.m.s.
    return FillMachineGroupLimits(*this, out, GetViewUnit(true), GetViewType(true));
}

bool CDataCell::GetDefaultAlarmStates(std::vector<SeverityRec>& out) const {
    return GetDefaultAlarmStatesOfDb(GetDb(), out);
}

bool CDataCell::GetDefaultAlarmStatesOfDb(I_Db* db, std::vector<SeverityRec>& out) {
    if (!db)
        return false;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    // Three levels are the least that give three different states; with two, the middle index (2 -
    // 1) / 2 = 0 would repeat the first.
    if (levels.size() <= 2)
        return false;
    out.push_back(levels.front());
    // The middle is rounded down: four levels give index 1, five give index 2.
    out.push_back(levels[(levels.size() - 1) / 2]);
    out.push_back(levels.back());
    return true;
}

bool CDataCell::CreateIsoLimitPack() {
    if (!dynamic_cast<const CDataCellWideband*>(this))
        return false;
    const k220::PhysicalUnit unit = GetUnit();
    if (k220::IsUnitUndefined(unit) || k220::GetUnitQuantity(unit) != kQuantityVelocity)
        return false;
    // The band must be 10 to 1000 with detection type 1, the r.m.s. type of the table values. The
    // frequencies are compared with a small tolerance, so 10.00005 passes and 10.001 does not.
    if (std::fabs(double(GetFreqMin()) - 10.0) > 0.0001 ||
        std::fabs(double(GetFreqMax()) - 1000.0) > 0.0001 || GetDetectType() != 1)
        return false;
    I_Db* db = GetDb();
    if (!db)
        return false;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    if (levels.empty())
        return false;
    std::unique_ptr<LimitsPack> pack;
    // No levels and a single id satisfy the size rule of BuildLimitsPack. The pack holds no
    // boundaries of its own; its type, set below, is what marks the cell.
    if (!BuildLimitsPack(pack, g_strCommon.Default, QString(), QString(), unit, 1, {}, {levels.front().Id},
                         0))
        return false;
    pack->type = LIMIT_PACK_MACHINE_GROUP;
    pack->ignore = 0;
    LimPackVect packs;
    // The cell is given a list with just this pack, whose ownership leaves the unique_ptr here.
    packs.limVect.Add(pack.release());
    SetLimitPacks(packs);
    return true;
}
