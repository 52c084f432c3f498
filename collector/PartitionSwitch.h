#pragma once

#include <vector>

class IDbError;
class IOnlineUnit;

// After each save of a transfer: when the partitioned database has grown beyond its partition
// size, creates the next partition, moves the collection over to it and throws the text
// "New DB" so that the worker restarts on the new database. Failed size reads and a failed
// creation are logged and collection goes on where it is.
void SwitchToNewDatabaseWhenFull(const std::vector<IOnlineUnit*>& units, IDbError* log);
