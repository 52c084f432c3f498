/*
 * Reads a cell's sensor position from its parameter block and uses its place in the tree to find
 * speeds and orbit angles. Tree lookups start at the cell's parent and go up to a measuring point
 * or the machine. The speed factors along those paths form a ratio that turns a machine speed into
 * the cell's own; it falls back to 1 when a path is missing.
 */
#include "model/cells/CellPosition.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Starts at the parent, so an item that is itself a point is not its own answer.
CBranch* FindAncestorPoint(const I_TreeItem* item) {
    for (I_TreeItem* p = item ? item->GetParent() : nullptr; p; p = p->GetParent())
        if (auto* branch = dynamic_cast<CBranch*>(p); branch && branch->IsMeasPoint())
            return branch;
    return nullptr;
}

int32_t TachoHereOf(const CBranch* branch) {
    return branch->GetParams() ? branch->GetParams()->TachoHere : 0;
}

// The offset counts bytes, and copying avoids a misaligned read. The block must reach four bytes
// past it: 44 bytes for the largest offset used here, 40.
int32_t BlockInt(const MeasParamBlock& block, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

bool IsTypeIn(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type)
            return true;
    return false;
}

} // namespace

int32_t GetCellSensorPosition(const MeasParamBlock& block, int32_t index) {
    const int32_t type = BlockInt(block, 0);
    // These types hold two inputs, at bytes 4 and 8: type 5 with index 1 reads byte 8, and index 2
    // gives 0.
    if (IsTypeIn(type, {5, 12, 17, 18, 22, 27, 34, 42, 50}))
        return index == 0 ? BlockInt(block, 4) : index == 1 ? BlockInt(block, 8) : 0;
    if (index != 0)
        return 0;
    if (IsTypeIn(type, {1, 2, 35, 40}))
        return BlockInt(block, 8);
    // The sound level keeps its input after its unit.
    if (type == 33)
        return BlockInt(block, 40);
    if (IsTypeIn(type, {4, 7, 8, 9, 10, 13, 14, 15, 23, 29, 36, 37, 38, 39, 43, 44, 45, 47, 48, 49}))
        return BlockInt(block, 4);
    return 0;
}

double GetItemSpeedHz(I_TreeItem* item) {
    QString source;
    return GetTreeItemSpeedHz(item, source);
}

bool CollectDelvanCells(I_DB_TreeItem* item, std::vector<CDataCell*>* list) {
    if (!item || !list)
        return false;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    for (CDataCell* cell : cells)
        if (dynamic_cast<CDataCellDelvan*>(cell))
            list->push_back(cell);
    return true;
}

CBranch* CDataCell::GetMachine() const {
    return GetParent() ? FindMachineBranch(GetParent()) : nullptr;
}

CBranch* CDataCell::GetMeasPoint() const {
    return FindAncestorPoint(this);
}

I_DB_TreeItem* CDataCell::GetDbRootItem() const {
    return m_pDb ? m_pDb->GetTreeRoot() : nullptr;
}

IOnlineUnit* CDataCell::GetPointSensor() const {
    // Only the nearest point counts, even when a higher one names a unit.
    const CBranch* point = GetMeasPoint();
    if (!point || !m_pDb)
        return nullptr;
    const QString guid = point->GetOnlineInstrumentGuid();
    return guid.isEmpty() ? nullptr : m_pDb->FindOnlineUnit(guid);
}

double CDataCell::GetSpeedFactorToMachine() const {
    CBranch* machine = GetMachine();
    double factor = 1.0;
    if (!machine || !GetSpeedFactorToAncestor(GetParent(), machine, factor))
        return 1.0;
    return factor;
}

double CDataCell::GetSpeedRatioToMachine() const {
    CBranch* machine = GetMachine();
    return machine ? GetSpeedRatioToMachine(machine, machine->GetTachoBranchOfMachine()) : 1.0;
}

// Divides the cell's factor to the machine by the tacho's: with 3 and 1.5 the ratio is 2, so a
// machine speed of 25 Hz becomes 50 Hz at the cell.
double CDataCell::GetSpeedRatioToMachine(CBranch* machine, CBranch* tacho) const {
    if (!machine || !tacho)
        return 1.0;
    if (TachoHereOf(tacho) == 2) {
        // The tacho measures the branch's input, the speed of its parent.
        CBranch* input = tacho->GetParentBranch();
        if (!input)
            return 1.0;
        // Both factors must be taken to the same branch. When the tacho sits on the machine
        // itself, its input lies above it, so the reference moves up too.
        if (tacho == machine)
            machine = input;
        tacho = input;
    }
    double fc = 1.0;
    double ft = 1.0;
    if (!GetSpeedFactorToAncestor(GetParent(), machine, fc) || !GetSpeedFactorToAncestor(tacho, machine, ft))
        return 1.0;
    // A speed factor of 0 on the tacho's path gives no usable ratio.
    const double ratio = fc / ft;
    return std::isfinite(ratio) ? ratio : 1.0;
}

double CDataCell::MachineSpeedToCellSpeed(double machineHz) const {
    if (machineHz <= 0)
        return 0;
    // The largest double stands for an unknown speed and must be caught before the multiplication;
    // the parent's tree speed is used instead.
    if (machineHz == DBL_MAX)
        return GetItemSpeedHz(GetParent());
    return machineHz * GetSpeedRatioToMachine();
}

CDataCell* CDataCell::FindMachineRunCell() const {
    CBranch* machine = GetMachine();
    if (!machine)
        return nullptr;
    std::vector<CDataCell*> cells;
    machine->CollectCells(cells);
    // If several cells have a threshold, the first in collection order wins.
    for (CDataCell* cell : cells) {
        double threshold = 0;
        if (cell->GetParams() && cell->GetParams()->GetMachineRunThreshold(threshold))
            return cell;
    }
    return nullptr;
}

bool CDataCell::SetMachineRunThreshold(bool enabled, double value) {
    if (!m_pParams)
        return false;
    m_pParams->MachRunThld = 0;
    // Switching off stores minus infinity here, and the given value is dropped.
    m_pParams->ValMachRunThld = enabled ? value : -HUGE_VAL;
    return true;
}

bool CDataCellOrbit::GetSensorAngles(float& angle1, float& angle2) const {
    // Set first, so that the caller has a perpendicular pair even when false is returned.
    angle1 = 0;
    angle2 = 90;
    CBranch* point = GetMeasPoint();
    if (!point)
        return false;
    ChannelSensorRec first;
    ChannelSensorRec second;
    if (!FindInheritedChannelSensor(point, uint32_t(GetInput(0)), first) ||
        !FindInheritedChannelSensor(point, uint32_t(GetInput(1)), second))
        return false;
    // Equal angles fail just as missing ones do: 45 and 45 leave 0 and 90 in place.
    if (first.Angle == DBL_MAX || second.Angle == DBL_MAX || first.Angle == second.Angle)
        return false;
    angle1 = DoubleToFloatSafe(first.Angle);
    angle2 = DoubleToFloatSafe(second.Angle);
    return true;
}
