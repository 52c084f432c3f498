#pragma once

#include <QString>

#include <mutex>
#include <vector>

// service.ini beside the service program, and the part of db.ini the service reads and writes.

QString ServiceIniPath();
QString GetCollectorExePath();
QString GetServiceComputerIP();
// The address the hub listens on: 127.0.0.1 unless "ServiceBindIP" names another.
QString GetServiceBindIP();
int GetServiceSocket();
int GetWDLoopTimeoutSec();
int GetWDMaxStartTimeOutSec();
int GetWDMaxStarts();
int GetWDStartRunningOKSec();
int GetWDStopSec();
// The collectors' own stop time-out: "StopToutSec" of section "KX" in cfg.ini, 60 by default.
int GetCollectorStopToutSec();
int GetWDWaitForRunningKxSec();
// How long a connection may take for its first message, pause inside any message, or a console
// wait for its next command.
int GetConnectionTimeoutSec();
// How long one frame may take from its first byte to its last (a first message from the
// connection on), however its bytes are spread.
int GetFrameTimeoutSec();
// The largest frame a console or a registering collector may send, in bytes.
long GetMaxFrameBytes();

struct DatabaseEntry {
    QString name;
    QString mode;
    QString type, user, password, server, sqlDbName, dbFile;
    bool trusted = false, encrypt = false, trustCert = false;
};

bool ReadDatabaseList(std::vector<DatabaseEntry>& list, QString& error);
// Whether the database list names the database.
bool IsListedDatabase(const QString& name);
// Only for a name IsValidDatabaseName accepts. False, with db.ini unchanged and the reason
// (naming the file) in error, when it could not be written, as when another process keeps
// its lock past the profile's wait. Never called under the table lock.
bool SaveDatabaseMode(const QString& name, const QString& mode, QString* error = nullptr);
// Held from a decision on a database's mode through its db.ini write to its publication in the
// table, so that db.ini's modes are written in the order the table takes them. Waited for at most
// the profile's wait: not owned when another write kept it past that.
std::unique_lock<std::timed_mutex> TakeModeWriteLock();
// Why a mode was not written while TakeModeWriteLock did not get the lock (names db.ini).
QString ModeWriteBusyText();
// A name that can be a section of db.ini without touching others: no "[", "]", line break or
// NUL, no blanks at either end, not empty.
bool IsValidDatabaseName(const QString& name);
