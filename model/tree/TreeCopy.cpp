/*
 * Copies a single branch, without its children, to a new parent that may belong to another
 * database. CopyBranchInto sets the plain properties and leaves sensors, bearings, group names,
 * parameters and machine image to one helper each. Groups list their points by id, so the branch
 * copy takes over only the group names; CopyPointGroupMembership must run later, when the copied
 * point has its id and the copied machine has its groups. Sensors and images are stored in the
 * target database on the way, the branch itself is not.
 */
#include "model/tree/TreeCopy.h"

#include "core/XmlItemVect.h"
#include "database/I_Db.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

#include <memory>

namespace {

// Name and JSON parameters are not compared: the caller has already matched the name, and sensors
// that differ only in, say, their comment count as the same.
bool SameSensor(const SensorRec& a, const SensorRec& b) {
    return a.Type == b.Type && a.Dimension == b.Dimension && a.Input == b.Input && a.K == b.K &&
           a.K2 == b.K2 && a.K3 == b.K3 && a.Q == b.Q && a.Q2 == b.Q2 && a.Q3 == b.Q3 &&
           a.Powering == b.Powering && k220::UnitsEqual(a.Unit, b.Unit) && a.Settling == b.Settling;
}

void CopySensors(CBranch* source, CBranch* copy) {
    std::array<ChannelSensorRec, kChannelSensorCount> block{};
    // Without a block from the source the copy gets six reset records, whose sensor id 0 means
    // inherited.
    if (!source->GetChannelSensors(block.data(), false))
        ResetChannelSensors6(block.data());
    for (ChannelSensorRec& rec : block) {
        rec.ID = -1;
        // An inherited channel (sensor id 0) stays inherited in the copy.
        if (rec.SensorId > 0)
            rec.SensorId = MapSensorToDb(source->GetDb(), copy->GetDb(), rec.SensorId);
    }
    copy->SetChannelSensors(block.data(), false);
}

void CopyBearings(CBranch* source, CBranch* copy) {
    std::vector<BearingRec> bearings;
    if (!source->GetBearings(bearings))
        return;
    int32_t id = 0;
    for (BearingRec& bearing : bearings) {
        // Gives distinct ids that are never positive, so none can be taken for the source's stored
        // bearing: three bearings get 0, -1 and -2.
        bearing.Id = id--;
        bearing.TreeId = copy->GetId();
    }
    copy->SetBearings(bearings);
}

void CopyGroupNames(CBranch* source, CBranch* copy) {
    std::unique_ptr<GroupsXml> groups = source->GetGroupsCopy();
    if (!groups)
        return;
    GroupsXml names;
    {
        QMutexLocker guard(&groups->GroupVect.GetLock());
        for (int i = 0; i < groups->GroupVect.GetCount(); ++i) {
            auto group = std::make_unique<GroupXml>();
            group->GroupName = groups->GroupVect.GetAt(i)->GroupName;
            names.GroupVect.Add(group.release());
        }
    }
    copy->SetGroups(names);
}

void CopyParams(CBranch* source, CBranch* copy, I_DB_TreeItem* newParent) {
    XmlTreeParams* from = source->GetParams();
    XmlTreeParams* to = copy->GetParams();
    // Passing the parameters through text leaves the copy with nodes of its own, sharing none with
    // the source.
    if (from && to)
        to->FromText(from->ToText());
    if (!copy->IsMeasPoint()) {
        copy->SetLocation(3, 0);
        return;
    }
    const int32_t location = source->GetLocation();
    if (location >= 1 && location <= 3) {
        copy->SetLocation(location, 0);
        return;
    }
    // A location outside 1 to 5 matches neither test and leaves the copy's location as it is.
    if (location == 4 || location == 5) {
        const int32_t stage = source->GetLocationStage();
        CBranch* parent = newParent && newParent->GetItemKind() == TREE_ITEM_BRANCH
                              ? static_cast<CBranch*>(newParent)
                              : nullptr;
        const XmlTreeParams* pp = parent ? parent->GetParams() : nullptr;
        // Stages count from 0 and must exist in the new parent's gearbox. With two stages there,
        // stages 0 and 1 are kept, while stage 2 falls back to location 3. No parent branch or no
        // gearbox means no stages, hence also location 3.
        const int stages = pp && pp->Gearbox ? pp->Gearbox->Stages.GetCount() : 0;
        if (source->GetParentBranch() && stage < stages)
            copy->SetLocation(location, stage);
        else
            copy->SetLocation(3, 0);
    }
}

void CopyMachineImage(CBranch* source, CBranch* copy) {
    int32_t imageId = 0;
    I_Db* from = source->GetDb();
    I_Db* to = copy->GetDb();
    if (!from || !to || !source->GetMachTypeImageId(imageId) || imageId <= 0)
        return;
    tImage image;
    if (!from->ReadImage(imageId, &image))
        return;
    // Clears the source's id, so that the positive id required after the save can only come from
    // SaveImage.
    image.Id = 0;
    image.Name += QLatin1Char('_');
    if (to->SaveImage(&image) && image.Id > 0)
        copy->SetMachTypeImageId(image.Id);
}

} // namespace

int32_t MapSensorToDb(I_Db* sourceDb, I_Db* targetDb, int32_t sensorId) {
    // Failures give -1 and not 0, because 0 marks an inherited channel in the sensor block.
    if (sensorId <= 0 || !sourceDb || !targetDb)
        return -1;
    SensorRec sensor;
    if (!sourceDb->FindSensorCopy(sensorId, sensor))
        return -1;
    // Only the first sensor of that name is compared. If its settings differ, the search ends and
    // the source's sensor is stored as a further one under the same name.
    for (const SensorRec& existing : targetDb->GetSensorsCopy())
        if (existing.Name == sensor.Name) {
            if (SameSensor(existing, sensor))
                return existing.Id;
            break;
        }
    sensor.Id = -1;
    if (!targetDb->StoreSensor(sensor) || sensor.Id <= 0)
        return -1;
    return sensor.Id;
}

CBranch* CopyBranchInto(CBranch* source, I_DB_TreeItem* newParent) {
    if (!source || !newParent)
        return nullptr;
    auto copy = std::make_unique<CBranch>(newParent->GetDb(), newParent, BRANCH_GENERAL);
    copy->SetName(source->GetName());
    // Puts the copy behind the present children: a highest sort id of 3000 gives 4000.
    copy->SetSortId(newParent->GetMaxChildSortId() + 1000);
    copy->SetType(source->GetType());
    copy->SetSpeedHz(source->GetSpeedHz());
    copy->SetSpeedFactor(source->GetPointSpeedFactor());
    copy->SetTachoFactor(1.0);
    copy->SetIconId(source->GetIconId());
    CopySensors(source, copy.get());
    CopyBearings(source, copy.get());
    CopyGroupNames(source, copy.get());
    CopyParams(source, copy.get(), newParent);
    CopyMachineImage(source, copy.get());
    // The caller owns the branch from here on and has to see to storing it.
    return copy.release();
}

// False only for a null copy or when the changed machine cannot be stored. A point that is in no
// group, has no machine or finds no group of that name counts as done. The copy's id is written
// into the group, so it must be final before the call.
bool CopyPointGroupMembership(CBranch* source, CBranch* copy) {
    if (!copy)
        return false;
    if (!source || !source->IsMeasPoint())
        return true;
    CBranch* sourceMachine = FindMachineBranch(source->GetParent());
    CBranch* copyMachine = FindMachineBranch(copy->GetParent());
    if (!sourceMachine || !copyMachine)
        return true;
    // The name of the first group of the source's machine that lists the source point.
    QString groupName;
    bool found = false;
    if (std::unique_ptr<GroupsXml> groups = sourceMachine->GetGroupsCopy()) {
        QMutexLocker guard(&groups->GroupVect.GetLock());
        for (int i = 0; i < groups->GroupVect.GetCount() && !found; ++i) {
            GroupXml* group = groups->GroupVect.GetAt(i);
            QMutexLocker points(&group->MPoints.GetLock());
            for (int k = 0; k < group->MPoints.GetCount(); ++k) {
                if (group->MPoints.GetAt(k)->iVal == source->GetId()) {
                    groupName = group->GroupName;
                    // The break leaves only the inner loop; this flag also ends the outer one.
                    found = true;
                    break;
                }
            }
        }
    }
    if (!found)
        return true;
    std::unique_ptr<GroupsXml> target = copyMachine->GetGroupsCopy();
    if (!target)
        return true;
    bool added = false;
    {
        QMutexLocker guard(&target->GroupVect.GetLock());
        for (int i = 0; i < target->GroupVect.GetCount(); ++i) {
            GroupXml* group = target->GroupVect.GetAt(i);
            // Matched by name, the one thing a copied group shares with its source.
            if (group->GroupName == groupName) {
                group->MPoints.Add(new SDS_INT(copy->GetId()));
                added = true;
                break;
            }
        }
    }
    if (!added)
        return true;
    // The point was added to a copy of the groups, so the machine learns of it only through this
    // call, which must come before the store.
    copyMachine->SetGroups(*target);
    I_Db* db = copyMachine->GetDb();
    return db && db->StoreBranch(copyMachine);
}

std::unique_ptr<BandXml> FindBandInAncestors(I_DB_TreeItem* item, const QString& bandId) {
    std::unique_ptr<BandXml> band;
    I_DB_TreeItem* owner = nullptr;
    // The search starts at the item itself, so its own band wins over an ancestor's. The result is
    // a separate copy; changing it does not change the tree.
    if (!item || !TakeBandByGuid(item, bandId, band, owner))
        return nullptr;
    return band;
}
