#pragma once

#include <QString>

// Facts about the machine and the user that the programs show and record.
namespace platform {

// The machine's host name.
QString GetHostName();
// The login name of the user the process runs as (its effective user).
QString GetProcessUserName();
// True when the process runs with administrator rights (effective user 0).
bool IsProcessAdministrator();
inline bool IsUserAdministrator() {
    return IsProcessAdministrator();
}

} // namespace platform
