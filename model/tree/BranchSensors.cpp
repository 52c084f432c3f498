// Channel sensors, bearings and speeds of branches.
#include "model/tree/Branch.h"

#include "database/I_Db.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>

namespace {

using SensorLock = std::lock_guard<std::recursive_mutex>;

constexpr int32_t kBearingScalesWithPoint = 2; // Ver bit: turns at the point's own speed

// Anything that is not a branch counts as 1.0, so a data cell runs at exactly the speed of the
// point that holds it.
double PointFactorOf(const I_TreeItem* item) {
    auto* branch = dynamic_cast<const CBranch*>(item);
    return branch ? branch->GetPointSpeedFactor() : 1.0;
}

} // namespace

// --- Channel sensors ---

bool CBranch::EnsureChannelSensorsLoaded() {
    // The mutex is recursive because GetChannelSensor, SetSensorTypeOfAll and others call this
    // while already holding it.
    SensorLock lock(m_SensorLock);
    if (!m_bSensorsLoaded && m_pDb && m_pDb->ReadTreeSensors(this, m_Sensors.data()))
        m_bSensorsLoaded = 1;
    return m_bSensorsLoaded != 0;
}

// Copies the whole block to out, reading the database on first use or when reload is set. On
// failure out is left untouched and the next call tries again.
bool CBranch::GetChannelSensors(ChannelSensorRec* out, bool reload) {
    SensorLock lock(m_SensorLock);
    if (!m_bSensorsLoaded || reload) {
        if (!m_pDb || !m_pDb->ReadTreeSensors(this, m_Sensors.data())) {
            // The back-end reset the records: they stand for nothing until a read succeeds.
            m_bSensorsLoaded = 0;
            return false;
        }
        m_bSensorsLoaded = 1;
        ResetChannelSensors6(out);
    }
    std::copy(m_Sensors.begin(), m_Sensors.end(), out);
    return true;
}

// Positions count from 1, as GetSensorPositionsText shows with its index of pos - 1. The record is
// copied out while the lock is held, so the caller keeps no pointer into m_Sensors.
bool CBranch::GetChannelSensor(int32_t position, ChannelSensorRec& out) {
    SensorLock lock(m_SensorLock);
    if (!EnsureChannelSensorsLoaded())
        return false;
    const ChannelSensorRec* slot = GetChannelSensorSlot(m_Sensors.data(), uint32_t(position));
    if (!slot)
        return false;
    out = *slot;
    return true;
}

bool CBranch::SetChannelSensors(ChannelSensorRec* block, bool noWrite) {
    SensorLock lock(m_SensorLock);
    // The save comes before the cache changes, so a failed write leaves the old records in place.
    // A branch without a positive id, or a call with noWrite, changes memory only.
    if (m_Id > 0 && !noWrite && (!m_pDb || !m_pDb->SaveTreeSensor(this, block)))
        return false;
    std::copy(block, block + kChannelSensorCount, m_Sensors.begin());
    m_bSensorsLoaded = 1;
    return true;
}

bool CBranch::SaveChannelSensors() {
    SensorLock lock(m_SensorLock);
    // A copy: the back-end may hand the block back through SetChannelSensors.
    std::array<ChannelSensorRec, kChannelSensorCount> block = m_Sensors;
    return m_pDb && m_pDb->SaveTreeSensor(this, block.data());
}

// Sets -1 rather than 0: FindInheritedChannelSensor passes over 0 and goes on to the parent, while
// -1 ends the search here. Only the cache changes; SaveChannelSensors writes it.
void CBranch::DetachChannelSensors() {
    SensorLock lock(m_SensorLock);
    if (!EnsureChannelSensorsLoaded())
        return;
    for (ChannelSensorRec& r : m_Sensors)
        r.SensorId = -1;
}

// Changes the cached records without loading them first. While m_bSensorsLoaded is unset, the next
// successful read fills the block anew.
void CBranch::SetSensorIdOfAll(int32_t sensorId) {
    SensorLock lock(m_SensorLock);
    for (ChannelSensorRec& r : m_Sensors)
        r.SensorId = sensorId;
}

void CBranch::SetWirelessIdOfAll(uint32_t wirelessId) {
    SensorLock lock(m_SensorLock);
    for (ChannelSensorRec& r : m_Sensors)
        SetSensorWirelessId(r.Sensor, wirelessId);
}

void CBranch::SetSensorTypeOfAll(int32_t type) {
    SensorLock lock(m_SensorLock);
    // Loads first because only the type is replaced; the other fields must be those of the stored
    // records.
    if (!EnsureChannelSensorsLoaded())
        return;
    for (ChannelSensorRec& r : m_Sensors)
        r.Sensor.Type = type;
}

void CBranch::SetFirstChannelIndex(int32_t channel) {
    SensorLock lock(m_SensorLock);
    m_Sensors[0].Channel = channel;
}

uint32_t CBranch::GetFirstSensorWirelessId() {
    SensorLock lock(m_SensorLock);
    return EnsureChannelSensorsLoaded() ? GetSensorWirelessId(m_Sensors[0].Sensor) : 0;
}

// Gives -1 both for a branch that is no measuring point and for one without a sensor found here or
// above, so -1 cannot tell the two apart.
int32_t CBranch::GetPointSettling() {
    if (!IsMeasPoint())
        return -1;
    ChannelSensorRec found;
    if (!FindInheritedChannelSensor(this, uint32_t(FirstSensorPosition(m_Type)), found))
        return -1;
    return found.Sensor.Settling;
}

bool CBranch::HasSensorAssigned() {
    ChannelSensorRec found;
    return IsMeasPoint() && FindInheritedChannelSensor(this, uint32_t(FirstSensorPosition(m_Type)), found);
}

// Appends to out, which the caller should pass in empty. The records are read afresh on each call;
// after a failed read the text comes from reset records and the result is still true.
bool CBranch::GetSensorPositionsText(QString& out) {
    if (!IsMeasPoint())
        return false;
    SensorLock lock(m_SensorLock);
    if (m_pDb && m_pDb->ReadTreeSensors(this, m_Sensors.data())) {
        m_bSensorsLoaded = 1;
    } else {
        ResetChannelSensors6(m_Sensors.data());
        m_bSensorsLoaded = 0;
    }
    const int32_t first = FirstSensorPosition(m_Type);
    // The point types are consecutive values: BRANCH_POINT_1D gives 1 position, the next value 2,
    // and so on.
    const int32_t count = m_Type - BRANCH_POINT_1D + 1;
    for (int32_t pos = first; pos < first + count; ++pos)
        out += m_Sensors[size_t(pos - 1)].Pos + QStringLiteral(", ");
    // Cuts the separator behind the last position, so "H, V, " becomes "H, V". Positions with an
    // empty text at the end leave several separators, hence the loop.
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1) == QLatin1Char(',') || out.at(end - 1) == QLatin1Char(' ')))
        --end;
    out.truncate(end);
    return true;
}

// Walks from the item to the root and takes the first branch whose record at this position has a
// sensor id other than 0. Items that are no branches are stepped over. Each block is copied under
// its own branch's lock, so no two branch locks are held together here.
bool FindInheritedChannelSensor(I_TreeItem* item, uint32_t position, I_TreeItem*& found,
                                ChannelSensorRec& out) {
    for (I_TreeItem* p = item; p;) {
        auto* branch = dynamic_cast<CBranch*>(p);
        if (branch) {
            std::array<ChannelSensorRec, kChannelSensorCount> block;
            // Without its records it is unknown whether this level overrides its ancestors, so the
            // search stops instead of returning a sensor from further up.
            if (!branch->GetChannelSensors(block.data(), false))
                return false;
            const ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), position);
            // The position is the same at each level, so one without a slot here would have none
            // higher up either.
            if (!slot)
                break;
            if (slot->SensorId != 0) {
                found = branch;
                out = *slot;
                return true;
            }
        }
        p = p->GetParent();
    }
    found = nullptr;
    return false;
}

int32_t GetChannelIndexOfPosition(CBranch* branch, int32_t position) {
    ChannelSensorRec r;
    if (!branch || !branch->GetChannelSensor(position, r))
        return -1;
    return r.Channel;
}

// --- Bearings ---

bool CBranch::GetBearings(std::vector<BearingRec>& out) {
    // The flag tells a branch known to have no bearings from one not read yet; without it an empty
    // list would be read again on each call. Reading into a local keeps m_Bearings unchanged on
    // failure.
    if (m_Bearings.empty() && !m_bBearingsLoaded) {
        std::vector<BearingRec> read;
        if (!m_pDb || !m_pDb->ReadTreeBearings(this, read))
            return false;
        m_Bearings = std::move(read);
        m_bBearingsLoaded = 1;
    }
    out = m_Bearings;
    return true;
}

// Like the sensors, the list is saved first and kept only on success; an item without a positive
// id is held in memory alone. The list kept is the very copy that was passed to the save.
bool CBranch::SetBearings(const std::vector<BearingRec>& list) {
    std::vector<BearingRec> copy = list;
    if (m_Id > 0 && (!m_pDb || !m_pDb->SaveTreeBearing(this, copy)))
        return false;
    m_Bearings = std::move(copy);
    m_bBearingsLoaded = 1;
    return true;
}

bool CBranch::RemoveBearingById(int32_t id) {
    // The row goes first: a failed delete keeps the list, so nothing comes back on reopening.
    if (!m_Bearings.empty() && (!m_pDb || !m_pDb->DeleteTreeBearing(this, &id)))
        return false;
    std::erase_if(m_Bearings, [id](const BearingRec& b) { return b.Id == id; });
    return true;
}

// speedHz is the speed at this branch. Dividing by the factor gives the speed one level up: at 50
// Hz with factor 2 the parent collects at 25 Hz. The parent is called before the own bearings are
// added, so out runs from the topmost ancestor down.
void CBranch::CollectBearings(double speedHz, std::vector<CollectedBearing>& out) {
    std::vector<BearingRec> own;
    // An unreadable list adds nothing here but does not stop the ancestors from being collected.
    if (!GetBearings(own))
        own.clear();
    const double factor = GetPointSpeedFactor();
    if (CBranch* parent = GetParentBranch())
        parent->CollectBearings(speedHz / factor, out);
    const int32_t location = GetLocation();
    const bool onParentShaft = location == 1 || location == 2 || location == 4 || location == 5;
    for (const BearingRec& b : own) {
        const bool scaled = onParentShaft || (b.Ver & kBearingScalesWithPoint);
        out.push_back({m_Name, b, scaled ? speedHz / factor : speedHz});
    }
}

int32_t CBranch::CountCollectedBearings() {
    std::vector<CollectedBearing> list;
    // The speed only sets the values in the entries, not their number, so 1.0 serves as well as
    // another.
    CollectBearings(1.0, list);
    return int32_t(list.size());
}

void BearingToJson(Json::Value& object, const BearingRec& bearing) {
    object["name"] = bearing.Name.toStdString();
    object["ftf"] = bearing.FTF;
    object["bsf"] = bearing.BSF;
    object["bpfo"] = bearing.BPFO;
    object["bpfi"] = bearing.BPFI;
}

// --- Speeds ---

bool CBranch::GetGearboxRatio(int32_t stage, double& ratio) const {
    if (!m_pParams || !m_pParams->Gearbox)
        return false;
    ratio = 1.0;
    const auto& stages = m_pParams->Gearbox->Stages;
    QMutexLocker lock(&stages.GetLock());
    if (stages.GetCount() == 0)
        return false;
    for (int i = 0; i <= stage && i < stages.GetCount(); ++i) {
        const XmlGearboxStage* s = stages.GetAt(i);
        if (s->UserRatio > 0) {
            ratio *= s->UserRatio;
        } else if (s->T_Out != 0) {
            ratio *= double(s->T_In) / double(s->T_Out);
        } else {
            // No ratio can be formed; 0/0 would reach the speeds as NaN.
            ratio = 1.0;
            return false;
        }
    }
    return true;
}

// The factor between the speed of the parent and that of this branch: point speed = parent speed *
// factor. For a measuring point with parameters it depends on the location, otherwise the stored
// factor holds.
double CBranch::GetPointSpeedFactor() const {
    if (!IsMeasPoint() || !m_pParams)
        return m_SpeedFactor;
    const CBranch* parent = GetParentBranch();
    switch (m_pParams->Location) {
    case 1:
        return 1.0;
    case 2: {
        // Undoes the factor of the parent: a parent at 4 gives 0.25, so the point turns at the
        // speed that enters the parent.
        const double f = parent ? parent->GetPointSpeedFactor() : 0.0;
        return f > 0 ? 1.0 / f : 1.0;
    }
    case 4:
    case 5: {
        double ratio = 1.0;
        // Location 4 takes the shaft before the stage, location 5 the one after it. At stage 0,
        // location 4 asks for -1 and gets ratio 1.0, while location 5 gets the ratio of the first
        // stage.
        const int32_t stage = m_pParams->Location_Stage - (m_pParams->Location == 4 ? 1 : 0);
        if (!parent || !parent->GetGearboxRatio(stage, ratio))
            return 1.0;
        // The ratio counts from the input of the gearbox, but the parent's speed already contains
        // its factor, so that is divided out. Ratio 0.5 below a parent at 2 gives 0.25.
        return ratio / parent->GetPointSpeedFactor();
    }
    default:
        return m_SpeedFactor;
    }
}

double CBranch::GetInheritedOutputSpeed(QString& path) {
    path.clear();
    return GetParentShaftSpeedHz(this, path);
}

// DBL_MAX and negative values mean that no speed is set; 0 is a speed of its own, that of a
// machine at rest.
bool CBranch::HasOwnSpeed() const {
    return m_Speed != DBL_MAX && !(m_Speed < 0);
}

// Derives the speed of the shaft above the branch from speeds set on it or below it. True with
// DBL_MAX means that none was found, false that two disagree, so callers must check both. An own
// speed ends the descent: deeper ones are not compared with it.
bool SpeedFromBelow(CBranch* branch, double& speedHz, QString& source) {
    const double factor = branch->GetPointSpeedFactor();
    if (branch->HasOwnSpeed()) {
        source = GetTreeItemPath(branch, false);
        speedHz = branch->GetSpeedHz() / factor;
        return true;
    }
    speedHz = DBL_MAX;
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        I_TreeItem* item = branch->GetChild(i);
        // A point's many cells are never branches; the cast is costly, so they are passed first.
        const I_DB_TreeItem* dbItem = item ? item->AsDbItem() : nullptr;
        if (dbItem && dbItem->GetItemKind() == TREE_ITEM_DATA_CELL)
            continue;
        auto* child = dynamic_cast<CBranch*>(item);
        if (!child)
            continue;
        double below = DBL_MAX;
        QString belowSource;
        if (!SpeedFromBelow(child, below, belowSource))
            return false;
        if (below == DBL_MAX)
            continue;
        // The child's result is the speed at this branch; one more division brings it to the shaft
        // above. A child at 100 Hz with factor 4 returns 25, and a factor of 2 here makes it 12.5.
        below /= factor;
        if (speedHz == DBL_MAX) {
            speedHz = below;
            source = belowSource;
        } else if (below != speedHz) {
            return false; // conflicting speeds below one machine
        }
    }
    return true;
}

// An own speed is returned as it is; otherwise the speed of the parent is multiplied by the item's
// factor. DBL_MAX means unknown, and source then names nothing to rely on.
double GetTreeItemSpeedHz(I_TreeItem* item, QString& source) {
    if (!item)
        return DBL_MAX;
    auto* branch = dynamic_cast<CBranch*>(item);
    if (branch && branch->HasOwnSpeed()) {
        source = GetTreeItemPath(item, false);
        return branch->GetSpeedHz();
    }
    I_TreeItem* parent = item->GetParent();
    if (!parent)
        return DBL_MAX;
    // The recursion goes to the top before anything is searched downward, so wider subtrees are
    // asked before narrower ones.
    double s = GetTreeItemSpeedHz(parent, source);
    if (s == DBL_MAX) {
        CBranch* asked = nullptr;
        if (branch && branch->IsMachine())
            asked = branch;
        else if (FindMachineBranch(parent))
            asked = dynamic_cast<CBranch*>(parent);
        if (!asked || !SpeedFromBelow(asked, s, source) || s == DBL_MAX)
            return DBL_MAX;
    }
    return s * PointFactorOf(item);
}

double GetParentShaftSpeedHz(I_TreeItem* item, QString& source) {
    const double s = GetTreeItemSpeedHz(item, source);
    // DBL_MAX is tested before the division, since a divided DBL_MAX would pass for a real speed.
    return s == DBL_MAX ? DBL_MAX : s / PointFactorOf(item);
}

double GetParentShaftSpeedHzStrict(I_TreeItem* item, QString& source) {
    source.clear();
    const double s = GetParentShaftSpeedHz(item, source);
    return s < 0 || s == DBL_MAX ? DBL_MAX : s;
}

// Data cells are passed over, but the first other item that is no branch ends the walk, so factors
// beyond it do not count.
bool HasSpeedFactorOnPath(I_TreeItem* item) {
    for (I_TreeItem* p = item; p; p = p->GetParent()) {
        auto* db = dynamic_cast<I_DB_TreeItem*>(p);
        if (db && db->GetItemKind() == TREE_ITEM_DATA_CELL)
            continue;
        auto* branch = dynamic_cast<CBranch*>(p);
        if (!branch)
            return false;
        if (branch->GetPointSpeedFactor() != 1.0)
            return true;
    }
    return false;
}

bool IsBumpTestPoint(const I_TreeItem* item) {
    const auto* branch = dynamic_cast<const CBranch*>(item);
    return branch && branch->IsBumpTestPoint() != 0;
}

int32_t GetSensorSettling(const I_TreeItem* item) {
    // The settling is read under the branch's sensor lock; nothing of the branch changes.
    auto* branch = dynamic_cast<CBranch*>(const_cast<I_TreeItem*>(item));
    return branch ? branch->GetPointSettling() : -1;
}
