#include "platform/SystemInfo.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace platform {

QString GetHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString GetProcessUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QFile::decodeName(found->pw_name);
    // A user without a passwd entry (some containers) still has a name in the environment.
    return qEnvironmentVariable("USER");
}

bool IsProcessAdministrator() {
    return ::geteuid() == 0;
}

} // namespace platform
