#pragma once

#include <QString>

// Facts about the machine and the user that the programs show and record.
namespace platform {

// The machine's host name.
QString GetHostName();
// True when the host names this machine without a name lookup: "localhost", the machine's host
// name (either without case), a loopback address, or an address of one of its interfaces.
bool IsHostThisMachine(const QString& host);
// The login name of the user the process runs as (its effective user).
QString GetProcessUserName();
// True when the process runs with administrator rights (effective user 0).
bool IsProcessAdministrator();
inline bool IsUserAdministrator() {
    return IsProcessAdministrator();
}

} // namespace platform
