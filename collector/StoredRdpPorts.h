#pragma once

#include <vector>

class I_Db;
class IOnlineUnit;

// The units dialog may change a unit's remote desktop port during collection: the status the tray
// reads is given the port stored now. The units keep their definitions as read at the start.
void ShowStoredRdpPorts(I_Db* db, const std::vector<IOnlineUnit*>& units);

// Called at each of the worker's wake-ups between transfers: at most every kRdpPortsCheckMs it
// gives the status the ports stored now, where the database's cheap change count (an SQLite
// file's data version) says that another program has written since; a back-end without one is
// read each time (one small table).
void FollowStoredRdpPorts(I_Db* db);
inline constexpr int kRdpPortsCheckMs = 2000;
