#pragma once

#include <atomic>
#include <vector>

class I_Db;
class IOnlineUnit;

// The units of the database that can collect, opening and locking it first when it is not
// ready; false when it could not be opened and locked. The units stay the database's.
bool ReadCollectableUnits(std::atomic<I_Db*>& db, std::vector<IOnlineUnit*>& units);
// Opens the database (the newest partition), takes its online lock and reads its units and
// reduction settings; on a failure after connecting the database is closed again.
bool OpenAndLockDatabase(std::atomic<I_Db*>& db, std::vector<IOnlineUnit*>& units);
