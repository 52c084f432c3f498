/*
 * Implements a tree branch: its data from a database row or a new-item default, its bands and
 * groups, and the parameters kept as XML. Bands, groups and parameters are held as parsed objects;
 * the setters change only these, and InsertIntoDb stores the branch. Groups live on the machine
 * branch and are edited on a copy that SetGroups puts back, while a point finds its machine by
 * walking up the parents. Tacho search goes the other way, from the machine down through the
 * children. Speed factors and inherited limits are again resolved upwards. Without parameters,
 * most accessors answer false or a neutral value.
 */
#include "model/tree/Branch.h"

#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/IsoZoneLimits.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

#include <cfloat>

namespace {

// The lock covers the lookup alone, so the pointer is good only as long as the element stays in
// the list. An index past the end gives null, which is what ends the open-ended loops below.
template <class T> T* LockedAt(const XML_ItemVect<T>& list, int index) {
    QMutexLocker lock(&list.GetLock());
    return index >= 0 && index < list.GetCount() ? list.GetAt(index) : nullptr;
}

template <class T> std::unique_ptr<T> CopyOf(const T& node) {
    auto copy = std::make_unique<T>();
    node.CopyTo(copy.get());
    return copy;
}

// Compares ids one by one and stops at the first match; an empty group answers false.
bool GroupHoldsPoint(const GroupXml& group, int32_t id) {
    for (int k = 0;; ++k) {
        const SDS_INT* p = LockedAt(group.MPoints, k);
        if (!p)
            return false;
        if (p->iVal == id)
            return true;
    }
}

} // namespace

// --- Construction ---

void CBranch::InitCommon() {
    // DBL_MAX remains the speed of a new branch until something sets it; a branch built from a row
    // gets the row's value right after.
    m_Speed = DBL_MAX;
    ResetChannelSensors6(m_Sensors.data());
}

CBranch::CBranch(I_Db* db, const TreeItemRec& row) : I_DB_TreeItem(db) {
    InitCommon();
    SetFromTreeRow(row);
}

// Builds a branch that has no row yet, hence the id -1. Only the parent pointer is set in this
// body; the parent's list of children is not touched.
CBranch::CBranch(I_Db* db, I_TreeItem* parent, int32_t type) : I_DB_TreeItem(db) {
    InitCommon();
    m_Id = -1;
    m_pParent = parent;
    m_Type = type;
    // Replaces the reset done by InitCommon with the defaults for a new branch, and the flag below
    // marks them as loaded because there is no row to read them from.
    InitNewBranchChannelSensors(m_Sensors.data());
    m_bSensorsLoaded = 1;
    m_bBearingsLoaded = 0;
    m_Modified = GetLocalSqlTimestamp();
    m_pBands = std::make_unique<BandsXml>();
    m_pGroups = std::make_unique<GroupsXml>();
    m_pParams = std::make_unique<XmlTreeParams>();
    // Wraps rather than overflows for a sibling near the top of the range.
    m_SortId = parent ? int32_t(uint32_t(parent->GetMaxChildSortId()) + 1000u) : 0;
}

CBranch::~CBranch() = default;

// The result is never null. Text that cannot be parsed gives default parameters, and the object is
// made anew so that no key read before the error survives.
std::unique_ptr<XmlTreeParams> CBranch::ParamsFromText(const QString& text) {
    auto params = std::make_unique<XmlTreeParams>();
    try {
        params->FromText(text);
    } catch (const XmlException&) {
        params = std::make_unique<XmlTreeParams>();
    }
    return params;
}

// Overwrites the branch with the row but leaves parent and children alone. The three XML columns
// are parsed independently, so unreadable bands do not cost the branch its groups or parameters.
void CBranch::SetFromTreeRow(const TreeItemRec& row) {
    m_Id = row.ID;
    m_Name = row.Name;
    m_SortId = row.SortId;
    m_Type = row.Type;
    m_Speed = row.Speed_Hz;
    m_SpeedFactor = row.Speed_Factor;
    m_TachoFactor = row.Tacho_Factor;
    m_Running = row.Stopped == 0 ? 1 : 0;
    m_IconId = row.IcoId;
    m_Modified = row.Modified;
    // The row brings neither sensors nor bearings, so whatever was loaded before no longer counts
    // as loaded.
    m_bSensorsLoaded = 0;
    m_bBearingsLoaded = 0;
    // Parsed into a local object first, so the branch keeps its old bands until the new ones are
    // complete.
    auto bands = std::make_unique<BandsXml>();
    try {
        bands->FromText(row.Bands);
    } catch (const XmlException&) {
        bands = std::make_unique<BandsXml>();
    }
    m_pBands = std::move(bands);
    m_IgnoredInhBands = row.IgnrInhBands;
    GroupsXml groups;
    try {
        groups.FromText(row.Groups);
    } catch (const XmlException&) {
        // Drops groups that were read before the error; the branch then has an empty list rather
        // than part of one.
        groups.GroupVect.RemoveAll();
    }
    // Goes through SetGroups for its lock, so that a GetGroupsCopy on another thread gets either
    // the old list or the new one.
    SetGroups(groups);
    m_pParams = ParamsFromText(row.XmlParams);
}

// --- Tree item ---

QString CBranch::GetDisplayText(bool preferShortName) const {
    // An empty short name falls through to the full name, so a caller asking for the short form
    // still gets a text.
    if (preferShortName) {
        QString shortName;
        if (GetShortName(shortName) && !shortName.isEmpty())
            return shortName;
    }
    return m_Name;
}

// Only a stored 0 excludes the branch; one without parameters stays in the path.
bool CBranch::IsExcludedFromRoutePath() const {
    return m_pParams && m_pParams->UseInRoutePath == 0;
}

bool CBranch::GetShortName(QString& out) const {
    if (!m_pParams)
        return false;
    const QString& text = m_pParams->ShortName;
    // A leading "@" stands for the full name: with the name "Pump" and the text "@DE" the result
    // is "Pump DE". Because it is resolved on each read, renaming the branch changes the short
    // name too.
    if (!text.isEmpty() && text.at(0) == QLatin1Char('@'))
        out = m_Name + QLatin1Char(' ') + text.mid(1);
    else
        out = text;
    return true;
}

// A branch adds no flag of its own here: it answers true as soon as one item below it does.
// Children that are null or no database items are skipped by the cast.
bool CBranch::TestFlagRecursive() {
    for (I_TreeItem* child : m_Children)
        if (auto* item = dynamic_cast<I_DB_TreeItem*>(child); item && item->TestFlagRecursive())
            return true;
    return false;
}

// Also used to store changes to a branch that is already in the database, as after an edit of a
// machine's groups.
bool CBranch::InsertIntoDb() {
    return m_pDb && m_pDb->StoreBranch(this);
}

// Removes the branch, then its marks and image, then its entry in the machine's groups. The
// progress runs from one given value to the other, and ends at the second even if the removal
// fails; without a database it stays at the first. The answer tells about the removal of the
// branch alone.
bool CBranch::DeleteFromDb(I_InfoWnd* progress, double from, double to) {
    if (progress)
        progress->SetInfoValue(from);
    I_Db* db = m_pDb;
    if (!db)
        return false;
    // The object is gone after the delete: what the marks, the image and the groups need is
    // taken first. They go only with the branch: a branch that stays keeps them.
    std::vector<TreeMarkRec> marks;
    db->ReadTreeMarks(this, marks);
    const int32_t imageId = m_pParams ? m_pParams->MachTypeImageId : 0;
    const int32_t id = m_Id;
    // Found before the removal because the walk needs this object's parent pointer. Only points
    // are listed in groups, so other branches skip that part.
    CBranch* machine = IsMeasPoint() ? FindMachineBranch(this) : nullptr;
    // From here on only locals may be used, no member and no method of this object.
    const bool deleted = db->RemoveBranch(this, progress, from, to);
    if (deleted) {
        for (const TreeMarkRec& mark : marks)
            db->DeleteTreeMarkById(mark.Id);
        if (imageId > 0)
            db->DeleteImage(imageId);
    }
    if (deleted && machine) {
        // Only once the rows are gone, and stored, so that no later branch with this id
        // finds itself in a group after reopening.
        std::unique_ptr<GroupsXml> groups = machine->GetGroupsCopy();
        // Set once the id has been found; the search then stops, so one entry is taken out in
        // total.
        bool removed = false;
        for (int g = 0; g < groups->GroupVect.GetCount();) {
            GroupXml* group = LockedAt(groups->GroupVect, g);
            if (!removed) {
                for (int k = 0; k < group->MPoints.GetCount(); ++k)
                    if (LockedAt(group->MPoints, k)->iVal == id) {
                        group->MPoints.RemoveAt(k);
                        removed = true;
                        break;
                    }
            }
            // From the group that held the point onwards, groups without points are dropped; empty
            // ones before it stay.
            if (removed && group->MPoints.GetCount() == 0) {
                // The next group moves into this index, so the index is not advanced.
                groups->GroupVect.RemoveAt(g);
                continue;
            }
            ++g;
        }
        if (removed) {
            // The copy must be put back before the store, since StoreBranch is given the branch
            // and not the edited list.
            machine->SetGroups(*groups);
            machine->InsertIntoDb();
        }
    }
    if (progress)
        progress->SetInfoValue(to);
    return deleted;
}

// --- Bands ---

void CBranch::GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const {
    CopyBandsOut(m_pBands.get(), m_Id, out, withIgnored);
}

// The caller owns the returned object and must delete it. It is never null: a branch without bands
// gives an empty list.
BandsXml* CBranch::GetBandsCopy() const {
    auto* copy = new BandsXml;
    if (m_pBands)
        m_pBands->CopyTo(copy);
    return copy;
}

void CBranch::SetBands(const std::vector<std::unique_ptr<BandXml>>& bands) {
    if (!m_pBands)
        m_pBands = std::make_unique<BandsXml>();
    CopyBandsIn(*m_pBands, m_Id, bands);
}

// Swaps in a new object, so pointers to bands of the previous list are invalid afterwards.
void CBranch::SetBandsXml(const BandsXml& bands) {
    m_pBands = CopyOf(bands);
}

// Gives the first band with this guid, or null. The caller gets its own copy, stamped with the id
// of this branch, and changes to it reach the branch only through ReplaceBandByGuid.
std::unique_ptr<BandXml> CBranch::GetBandCopyByGuid(const QString& guid) const {
    if (!m_pBands)
        return nullptr;
    for (int i = 0;; ++i) {
        const BandXml* band = LockedAt(m_pBands->BandVect, i);
        if (!band)
            return nullptr;
        if (band->guid == guid) {
            auto copy = CopyOf(*band);
            copy->branchId = m_Id;
            return copy;
        }
    }
}

void CBranch::ReplaceBandByGuid(const BandXml& band) {
    if (!m_pBands)
        return;
    for (int i = 0;; ++i) {
        BandXml* own = LockedAt(m_pBands->BandVect, i);
        if (!own)
            return;
        if (own->guid == band.guid) {
            // Copied into the existing element, so the band keeps its place in the list. A guid
            // that is not found changes nothing; no band is added.
            band.CopyTo(own);
            return;
        }
    }
}

// Removes each band with the guid. True means that the request was valid, not that something was
// removed. An empty guid is refused, as it would match the bands that have none.
bool CBranch::RemoveBandsByGuid(const QString& guid) {
    if (!m_pBands || guid.isEmpty())
        return false;
    // The index stands still after a removal because the rest moves up: for A, B, B, C and the
    // guid of B, index 1 is tested three times, leaving A and C.
    for (int i = 0; i < m_pBands->BandVect.GetCount();) {
        if (LockedAt(m_pBands->BandVect, i)->guid == guid)
            m_pBands->BandVect.RemoveAt(i);
        else
            ++i;
    }
    return true;
}

// --- Groups ---

std::unique_ptr<GroupsXml> CBranch::GetGroupsCopy() const {
    // Held only while copying. The caller edits its copy without the lock, and the branch sees the
    // result when SetGroups is called.
    std::lock_guard<std::recursive_mutex> lock(m_GroupsLock);
    auto copy = std::make_unique<GroupsXml>();
    if (m_pGroups)
        m_pGroups->CopyTo(copy.get());
    return copy;
}

// Replaces the contents in memory only; InsertIntoDb must follow for the change to be stored.
void CBranch::SetGroups(const GroupsXml& groups) {
    std::lock_guard<std::recursive_mutex> lock(m_GroupsLock);
    if (!m_pGroups)
        m_pGroups = std::make_unique<GroupsXml>();
    groups.CopyTo(m_pGroups.get());
}

// Gives the index of the first group with exactly this name, case included, or -1. Groups belong
// to machines, so other branches answer -1 at once. The index fits the list as it was during the
// call.
int32_t CBranch::FindGroupIndex(const QString& name) const {
    if (!IsMachine())
        return -1;
    std::lock_guard<std::recursive_mutex> lock(m_GroupsLock);
    if (!m_pGroups)
        return -1;
    for (int i = 0;; ++i) {
        const GroupXml* group = LockedAt(m_pGroups->GroupVect, i);
        if (!group)
            return -1;
        if (group->GroupName == name)
            return i;
    }
}

std::unique_ptr<GroupXml> FindGroupOfPoint(const CBranch* machine, const CBranch* point) {
    if (!machine || !point || !point->IsMeasPoint())
        return nullptr;
    std::unique_ptr<GroupsXml> groups = machine->GetGroupsCopy();
    for (int i = 0;; ++i) {
        const GroupXml* group = LockedAt(groups->GroupVect, i);
        if (!group)
            return nullptr;
        // The list searched is a local copy that ends with this function, so the group is copied
        // once more for the caller.
        if (GroupHoldsPoint(*group, point->GetId()))
            return CopyOf(*group);
    }
}

// Puts a new point into the group its source belongs to. True also covers the cases with nothing
// to do: no source, a source outside any group, or a machine without a group of that name. False
// means no new point or a failed store.
bool AddPointToSameGroup(const CBranch* source, CBranch* newPoint) {
    if (!newPoint)
        return false;
    if (!source || !source->IsMeasPoint())
        return true;
    std::unique_ptr<GroupXml> group = FindGroupOfPoint(FindMachineBranch(source), source);
    CBranch* machine = FindMachineBranch(newPoint);
    if (!group || !machine)
        return true;
    std::unique_ptr<GroupsXml> groups = machine->GetGroupsCopy();
    for (int i = 0;; ++i) {
        GroupXml* target = LockedAt(groups->GroupVect, i);
        if (!target)
            return true;
        // Matched by name because the group found is only a copy and the new point may stand under
        // another machine, whose list has its own indexes.
        if (target->GroupName == group->GroupName) {
            // The id is copied now, so the new point must already have its final one; a point
            // still at -1 would be entered as -1.
            target->MPoints.Add(new SDS_INT(newPoint->GetId()));
            machine->SetGroups(*groups);
            return machine->InsertIntoDb();
        }
    }
}

// --- Walks and tacho ---

CBranch* CBranch::GetParentBranch() const {
    // Null at the root and also under a parent that is not a branch.
    return dynamic_cast<CBranch*>(m_pParent);
}

// Starts at the item itself, so a machine finds itself; otherwise the nearest machine above is
// taken. A null item gives null. The cast drops the const that the walk needs, and the caller may
// change the result.
CBranch* FindMachineBranch(const I_TreeItem* item) {
    for (const I_TreeItem* p = item; p; p = p->GetParent())
        if (auto* branch = dynamic_cast<const CBranch*>(p); branch && branch->IsMachine())
            return const_cast<CBranch*>(branch);
    return nullptr;
}

// The same walk for points: a point finds itself, an item below it finds the nearest one above.
CBranch* FindMeasPointBranch(const I_TreeItem* item) {
    for (const I_TreeItem* p = item; p; p = p->GetParent())
        if (auto* branch = dynamic_cast<const CBranch*>(p); branch && branch->IsMeasPoint())
            return const_cast<CBranch*>(branch);
    return nullptr;
}

bool CBranch::IsInsideMachine() const {
    return FindMachineBranch(this) != nullptr;
}

// Searches depth first, this branch before its children, and returns the first one marked 1 or 2.
// If several are marked, the order of the children therefore decides.
CBranch* CBranch::FindTachoBranch() {
    if (m_pParams && (m_pParams->TachoHere == 1 || m_pParams->TachoHere == 2))
        return this;
    for (I_TreeItem* child : m_Children) {
        if (!child)
            break;
        // Asked once a stored record: the item kind tells a branch without the cost of a cast.
        const I_DB_TreeItem* item = child->AsDbItem();
        if (!item || item->GetItemKind() != TREE_ITEM_BRANCH)
            continue;
        // The item kind checked above is what makes this static cast valid; without that check it
        // must be a dynamic one.
        if (CBranch* found = static_cast<CBranch*>(child)->FindTachoBranch())
            return found;
    }
    return nullptr;
}

// Answers null for a branch that is no machine, even if a tacho is marked below it.
CBranch* CBranch::GetTachoBranchOfMachine() {
    return IsMachine() ? FindTachoBranch() : nullptr;
}

I_TreeItem* I_TreeItem::FindTachoItem() const {
    // The const is cast away only because FindTachoBranch is not const; the search changes
    // nothing.
    auto* branch = dynamic_cast<CBranch*>(const_cast<I_TreeItem*>(this));
    return branch ? branch->GetTachoBranchOfMachine() : nullptr;
}

bool I_TreeItem::ReadImage(int32_t id, tImage* image) const {
    auto* branch = dynamic_cast<const CBranch*>(this);
    return branch && branch->ReadImage(id, image);
}

// Keeps a machine to one tacho: true if none is marked yet or if the item is the marked one. An
// item outside a machine, or null, answers false.
bool CanHoldTacho(I_TreeItem* item) {
    auto* branch = dynamic_cast<CBranch*>(item);
    CBranch* machine = nullptr;
    if (branch && branch->IsMachine())
        machine = branch;
    else if (item && item->GetParent())
        machine = FindMachineBranch(item->GetParent());
    if (!machine)
        return false;
    CBranch* tacho = machine->FindTachoBranch();
    return !tacho || tacho == item;
}

// Gives the product of the speed factors from the tacho up to the machine, the machine's own left
// out. A machine that is missing or has no tacho gives 1.0.
double GetTachoSpeedRatio(I_TreeItem* item) {
    CBranch* machine = FindMachineBranch(item);
    if (!machine)
        return 1.0;
    CBranch* tacho = machine->FindTachoBranch();
    if (!tacho)
        return 1.0;
    // With mark 2 the tacho's own factor is left out by starting at its parent. For a tacho with
    // factor 2 under a branch with factor 3, mark 1 gives 6 and mark 2 gives 3.
    if (tacho->GetParams() && tacho->GetParams()->TachoHere == 2) {
        tacho = tacho->GetParentBranch();
        if (!tacho)
            return 1.0;
    }
    double factor = 1.0;
    // If the machine itself has mark 2, the walk starts above it and never meets it. The product
    // gathered on the way is then discarded for 1.0.
    return GetSpeedFactorToAncestor(tacho, machine, factor) ? factor : 1.0;
}

// Multiplies from the item, included, to the ancestor, excluded; for the same item twice the
// factor is 1.0. Items that are no branches count as 1. When the answer is false the factor holds
// the product up to the root and must not be used.
bool GetSpeedFactorToAncestor(const I_TreeItem* item, const I_TreeItem* ancestor, double& factor) {
    factor = 1.0;
    for (const I_TreeItem* p = item; p; p = p->GetParent()) {
        if (p == ancestor)
            return true;
        if (auto* branch = dynamic_cast<const CBranch*>(p))
            factor *= branch->GetPointSpeedFactor();
    }
    return false;
}

// --- Parameters ---

int32_t CBranch::IsEnabledInOnline() const {
    return m_pParams ? m_pParams->EnableInOnline : 0;
}

bool CBranch::SetEnabledInOnline(int32_t enable) {
    if (!m_pParams)
        return false;
    m_pParams->EnableInOnline = enable;
    return true;
}

QString CBranch::GetOnlineInstrumentGuid() const {
    return m_pParams && IsMeasPoint() ? m_pParams->OnlineInstrument_GUID : QString();
}

// On a branch that is no point the call is ignored without notice, to match the getter, which
// gives an empty text there.
void CBranch::SetOnlineInstrumentGuid(const QString& guid) {
    if (m_pParams && IsMeasPoint())
        m_pParams->OnlineInstrument_GUID = guid;
}

// Getter and setter bodies of one parameter key: without parameters the getter does what
// the last argument says (if anything) and answers false, the setter answers false.
#define ORVEX_BRANCH_PARAM(Get, Set, Type, key, ...)                                                         \
    bool CBranch::Get(Type& out) const {                                                                     \
        if (!m_pParams) {                                                                                    \
            __VA_ARGS__;                                                                                     \
            return false;                                                                                    \
        }                                                                                                    \
        out = m_pParams->key;                                                                                \
        return true;                                                                                         \
    }                                                                                                        \
    bool CBranch::Set(Type value) {                                                                          \
        if (!m_pParams)                                                                                      \
            return false;                                                                                    \
        m_pParams->key = value;                                                                              \
        return true;                                                                                         \
    }

// Without parameters the getters with a last argument still set their output: 2 for the two ISO
// keys, 0 for the image. The others leave the caller's variable as it was, so it needs a value
// beforehand or a check of the answer.
ORVEX_BRANCH_PARAM(GetIsoGroup, SetIsoGroup, int32_t, IsoGroup, out = 2)
ORVEX_BRANCH_PARAM(GetIsoFoundation, SetIsoFoundation, int32_t, IsoFoundation, out = 2)
ORVEX_BRANCH_PARAM(GetUseInRoutePath, SetUseInRoutePath, int32_t, UseInRoutePath)
ORVEX_BRANCH_PARAM(GetDirRot, SetDirRot, int32_t, DirRot)
ORVEX_BRANCH_PARAM(GetRollerDiameter, SetRollerDiameter, double, RollerDiam_mm)
ORVEX_BRANCH_PARAM(GetContinualSaving, SetContinualSaving, int32_t, ContinualSaving)
ORVEX_BRANCH_PARAM(GetMachTypeImageId, SetMachTypeImageId, int32_t, MachTypeImageId, out = 0)
#undef ORVEX_BRANCH_PARAM

bool CBranch::SetShortName(const QString& text) {
    if (!m_pParams)
        return false;
    // Stored as typed, with a leading "@" unresolved. Writing back what GetShortName returned
    // would freeze the full name into the text.
    m_pParams->ShortName = text;
    return true;
}

bool CBranch::GetUserId(QString& id) const {
    if (!m_pParams)
        return false;
    id = m_pParams->UserId;
    return true;
}

bool CBranch::SetUserId(const QString& id) {
    if (!m_pParams)
        return false;
    m_pParams->UserId = id;
    return true;
}

// DBL_MAX means here that there are no parameters to take a speed from.
double CBranch::GetMinSpeedHz() const {
    return m_pParams ? m_pParams->MinSpeedHz : DBL_MAX;
}

bool CBranch::SetMinSpeedHz(double hz) {
    if (!m_pParams)
        return false;
    m_pParams->MinSpeedHz = hz;
    return true;
}

bool CBranch::GetMeasSpeedRange(double& minHz, double& maxHz) const {
    if (!m_pParams)
        return false;
    minHz = m_pParams->minSpdForMeasHz;
    maxHz = m_pParams->maxSpdForMeasHz;
    return true;
}

bool CBranch::SetMinSpdForMeas(double hz) {
    if (!m_pParams)
        return false;
    m_pParams->minSpdForMeasHz = hz;
    return true;
}

bool CBranch::SetMaxSpdForMeas(double hz) {
    if (!m_pParams)
        return false;
    m_pParams->maxSpdForMeasHz = hz;
    return true;
}

// Gives the rectangle in the unit asked for. If there are no parameters or the units cannot be
// converted, the answer is false and no output is touched.
bool CBranch::GetBrgRect(const k220::PhysicalUnit& unit, int32_t& enable, double& x, double& y, double& width,
                         double& height) const {
    double factor = 1.0;
    double offset = 0.0;
    if (!m_pParams)
        return false;
    if (!k220::UnitsEqual(m_pParams->BrgUnit, unit) &&
        !k220::GetUnitConversion(m_pParams->BrgUnit, unit, factor, offset))
        return false;
    // DBL_MAX marks a value without a number and is passed on as it is, since scaling would
    // destroy the mark. With equal units the factor stays 1 and the offset 0; with factor 1000,
    // 0.05 becomes 50.
    const auto convert = [&](double v) { return v == DBL_MAX ? v : v * factor + offset; };
    enable = m_pParams->BrgEnable;
    x = convert(m_pParams->BrgX);
    y = convert(m_pParams->BrgY);
    width = convert(m_pParams->BrgWid);
    height = convert(m_pParams->BrgHei);
    return true;
}

bool CBranch::SetBrgRect(int32_t enable, const k220::PhysicalUnit& unit, double x, double y, double width,
                         double height) {
    if (!m_pParams)
        return false;
    XmlTreeParams& p = *m_pParams;
    p.BrgEnable = enable;
    // With the unit unchanged, -DBL_MAX means "leave this value": x = 5 with y = -DBL_MAX changes
    // x alone. The sign matters, since plain DBL_MAX is stored like a number.
    if (k220::UnitsEqual(unit, p.BrgUnit)) {
        const auto keep = [](double& stored, double v) {
            if (v != -DBL_MAX)
                stored = v;
        };
        keep(p.BrgX, x);
        keep(p.BrgY, y);
        keep(p.BrgWid, width);
        keep(p.BrgHei, height);
    } else {
        // The old numbers are in the old unit, so all four are replaced together with it.
        p.BrgUnit = unit;
        p.BrgX = x;
        p.BrgY = y;
        p.BrgWid = width;
        p.BrgHei = height;
    }
    return true;
}

bool CBranch::GetDelaySecAfterMin(int32_t& seconds) const {
    if (!m_pParams)
        return false;
    seconds = m_pParams->DelaySecAfterMin_Online;
    return true;
}

// A negative delay is refused and the stored one kept; 0 is accepted.
bool CBranch::SetDelaySecAfterMin(int32_t seconds) {
    if (!m_pParams || seconds < 0)
        return false;
    m_pParams->DelaySecAfterMin_Online = seconds;
    return true;
}

// False, with the list untouched, means there is no planetary gearbox. One without stages answers
// true with an empty list.
bool CBranch::GetPlanetGearboxStages(std::vector<PlanetStageRec>& stages) const {
    if (!m_pParams || !m_pParams->PlanetGearbox)
        return false;
    stages.clear();
    for (int i = 0;; ++i) {
        const XmlPlanetGearboxStage* s = LockedAt(m_pParams->PlanetGearbox->StagesPlanet, i);
        if (!s)
            return true;
        // Filled by position, so this order must follow the fields of PlanetStageRec.
        stages.push_back({s->n_Planets, s->T_Ring, s->T_Sun, s->T_Planet, s->In, s->Out});
    }
}

// Replaces the whole list with the given stages in their order; an empty vector clears it. A
// missing gearbox is not created, the answer is then false.
bool CBranch::SetPlanetGearboxStages(const std::vector<PlanetStageRec>& stages) {
    if (!m_pParams || !m_pParams->PlanetGearbox)
        return false;
    auto& list = m_pParams->PlanetGearbox->StagesPlanet;
    list.RemoveAll();
    for (const PlanetStageRec& r : stages) {
        auto* s = new XmlPlanetGearboxStage;
        s->n_Planets = r.n_Planets;
        s->T_Ring = r.T_Ring;
        s->T_Sun = r.T_Sun;
        s->T_Planet = r.T_Planet;
        s->In = r.In;
        s->Out = r.Out;
        list.Add(s);
    }
    return true;
}

// Clears the output when there are no parameters, so that no earlier text remains in it.
bool CBranch::GetMachineReportJson(QString& json) const {
    if (!m_pParams) {
        json.clear();
        return false;
    }
    json = m_pParams->MachineReportJson;
    return true;
}

bool CBranch::SetMachineReportJson(const QString& json) {
    if (!m_pParams)
        return false;
    m_pParams->MachineReportJson = json;
    return true;
}

bool CBranch::HasMachineReportJson() const {
    return m_pParams && !m_pParams->MachineReportJson.isEmpty();
}

int32_t CBranch::GetElMPoles() const {
    return m_pParams ? m_pParams->ElMPoles : 0;
}

bool CBranch::SetElMPoles(int32_t poles) {
    if (!m_pParams)
        return false;
    m_pParams->ElMPoles = poles;
    return true;
}

double CBranch::GetElMFlHz() const {
    return m_pParams ? m_pParams->ElMFlHz : 0.0;
}

bool CBranch::SetElMFlHz(double hz) {
    if (!m_pParams)
        return false;
    m_pParams->ElMFlHz = hz;
    return true;
}

// Not a plain getter: a missing or unsuitable location is corrected in the parameters as well, so
// a later store of the branch saves the corrected value.
int32_t CBranch::GetLocation() {
    if (!m_pParams)
        return 0;
    XmlTreeParams& p = *m_pParams;
    // 0 means not chosen yet. A point that turns at the machine's speed, with a factor of exactly
    // 1.0, starts with 1, all else with 3.
    if (p.Location == 0)
        p.Location = IsMeasPoint() && GetPointSpeedFactor() == 1.0 ? 1 : 3;
    CBranch* parent = GetParentBranch();
    if (IsMeasPoint() && parent) {
        const XmlTreeParams* pp = parent->GetParams();
        const int stages = pp && pp->Gearbox ? pp->Gearbox->Stages.GetCount() : 0;
        // Under a gearbox with stages 3, 4 and 5 are allowed, otherwise 1, 2 and 3; anything else
        // becomes 3. The 1 just chosen as a default is thus turned into 3 below a gearbox.
        if (stages > 0) {
            if (p.Location != 3 && p.Location != 4 && p.Location != 5)
                p.Location = 3;
            // Stages count from 0: with two stages, location 4 at stage 1 stays, at stage 2 it
            // becomes 3. The stage number itself is not changed.
            if (p.Location_Stage >= stages)
                p.Location = 3;
        } else if (p.Location != 1 && p.Location != 2 && p.Location != 3) {
            p.Location = 3;
        }
    }
    return p.Location;
}

// Stores both values unchecked; whether they suit the parent is settled by the next GetLocation.
bool CBranch::SetLocation(int32_t location, int32_t stage) {
    if (!m_pParams)
        return false;
    m_pParams->Location = location;
    m_pParams->Location_Stage = stage;
    return true;
}

int32_t CBranch::GetLocationStage() const {
    return m_pParams ? m_pParams->Location_Stage : 0;
}

// Mode 0 means no limits and answers false, mode 3 inherits, and other modes use the stored pair.
// Inheritance asks the parent, which may ask its own; a parent with mode 0 ends the chain even if
// limits exist further up.
bool CBranch::GetAdvVelLimits(int32_t& mode, double& warning, double& danger) {
    if (!m_pParams)
        return false;
    XmlTreeParams& p = *m_pParams;
    mode = p.AdvVelLims;
    if (mode == 0)
        return false;
    if (mode != 3) {
        warning = p.AdvVel_W;
        danger = p.AdvVel_D;
        return true;
    }
    double isoWarning = 0, isoDanger = 0;
    const bool iso =
        IsMachine() && GetIsoAdvisorVelLimits(p.IsoGroup, p.IsoFoundation, isoWarning, isoDanger);
    // Only the pair is written to the parameters, not the mode. The machine stays on 3, so the
    // next call works the limits out again from the current ISO group and foundation.
    if (iso) {
        mode = 2;
        p.AdvVel_W = isoWarning;
        p.AdvVel_D = isoDanger;
    }
    CBranch* parent = GetParentBranch();
    int32_t parentMode = 0;
    double parentWarning = 0;
    double parentDanger = 0;
    // Limits from above win over the machine's own ISO limits, and the mode goes back to 3 to show
    // that they are inherited. If ISO gives 4.5 and 7.1 and nothing above answers, the machine
    // reports mode 2 with that pair, and a point inheriting from it reports mode 3 with the same
    // pair.
    if (parent && parent->GetAdvVelLimits(parentMode, parentWarning, parentDanger)) {
        mode = 3;
        warning = parentWarning;
        danger = parentDanger;
        return true;
    }
    // Nothing above the machine: its own ISO zone limits, which its points inherit.
    if (iso) {
        warning = p.AdvVel_W;
        danger = p.AdvVel_D;
        return true;
    }
    return false;
}

bool CBranch::GetAdvAccLimits(int32_t& mode, double& warning, double& danger) {
    if (!m_pParams)
        return false;
    mode = m_pParams->AdvAccLims;
    // Here 2 is the inheriting mode, not 3 as for velocity. The caller sees 2 whatever mode the
    // parent reports, and mode 0 is not turned away, so the mode has to be looked at along with
    // the answer.
    if (mode == 2) {
        CBranch* parent = GetParentBranch();
        int32_t parentMode = 0;
        if (!parent || !parent->GetAdvAccLimits(parentMode, warning, danger))
            return false;
        return true;
    }
    warning = m_pParams->AdvAcc_W;
    danger = m_pParams->AdvAcc_D;
    return true;
}

// The pair is kept whatever the mode. On a machine with mode 3, though, GetAdvVelLimits overwrites
// it as soon as ISO limits are found.
bool CBranch::SetAdvVelLimits(int32_t mode, double warning, double danger) {
    if (!m_pParams)
        return false;
    m_pParams->AdvVelLims = mode;
    m_pParams->AdvVel_W = warning;
    m_pParams->AdvVel_D = danger;
    return true;
}

bool CBranch::SetAdvAccLimits(int32_t mode, double warning, double danger) {
    if (!m_pParams)
        return false;
    m_pParams->AdvAccLims = mode;
    m_pParams->AdvAcc_W = warning;
    m_pParams->AdvAcc_D = danger;
    return true;
}

// One-key setters: false without parameters.
#define ORVEX_BRANCH_SETTER(Set, Type, key)                                                                  \
    bool CBranch::Set(Type value) {                                                                          \
        if (!m_pParams)                                                                                      \
            return false;                                                                                    \
        m_pParams->key = value;                                                                              \
        return true;                                                                                         \
    }
// These change one key and leave its companions, so a switch of the mode does not lose the stored
// limits.
ORVEX_BRANCH_SETTER(SetAdvVelLimsMode, int32_t, AdvVelLims)
ORVEX_BRANCH_SETTER(SetAdvVel_W, double, AdvVel_W)
ORVEX_BRANCH_SETTER(SetAdvVel_D, double, AdvVel_D)
ORVEX_BRANCH_SETTER(SetAdvAccLimsMode, int32_t, AdvAccLims)
ORVEX_BRANCH_SETTER(SetAdvAcc_W, double, AdvAcc_W)
ORVEX_BRANCH_SETTER(SetAdvAcc_D, double, AdvAcc_D)
#undef ORVEX_BRANCH_SETTER

bool CBranch::GetBumpTest(int32_t& hits, bool& averaged) const {
    if (!m_pParams || !IsMeasPoint() || m_pParams->BTPoint == 0)
        return false;
    hits = m_pParams->BTHits;
    averaged = m_pParams->BTNAvg != 0;
    return true;
}

// Writes on any kind of branch, but both readers answer for points only, so elsewhere the values
// have no effect through them.
bool CBranch::SetBumpTest(int32_t point, int32_t hits, bool averaged) {
    if (!m_pParams)
        return false;
    m_pParams->BTPoint = point;
    m_pParams->BTHits = hits;
    m_pParams->BTNAvg = averaged ? 1 : 0;
    return true;
}

// Returns the stored number rather than a plain yes or no; test it against 0.
int32_t CBranch::IsBumpTestPoint() const {
    return m_pParams && IsMeasPoint() ? m_pParams->BTPoint : 0;
}

bool CBranch::ReadImage(int32_t id, tImage* image) const {
    return m_pDb && m_pDb->ReadImage(id, image);
}
