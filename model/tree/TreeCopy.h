#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class BandXml;
class CBranch;
class I_Db;
class I_DB_TreeItem;

// A new branch (owned by the caller, not yet inserted) under the new parent, with the
// source's row, channel sensors, bearings, group names, parameters and machine image taken
// into the new parent's database. Children are not copied. Null for a null argument.
CBranch* CopyBranchInto(CBranch* source, I_DB_TreeItem* newParent);
// The target database's id of the source database's sensor: an equal sensor of the same name,
// else a new copy; -1 for an id not above 0, one the source does not hold, or a failed insert.
int32_t MapSensorToDb(I_Db* sourceDb, I_Db* targetDb, int32_t sensorId);

// Adds the copied point to the group of its machine that has the name of the source's group
// and stores that machine. True when there is nothing to add; false for a missing copy or a
// failed store.
bool CopyPointGroupMembership(CBranch* source, CBranch* copy);
// A copy of the band of that id, defined by the item or its nearest ancestor; null when none.
std::unique_ptr<BandXml> FindBandInAncestors(I_DB_TreeItem* item, const QString& bandId);
