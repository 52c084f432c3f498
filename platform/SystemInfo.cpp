/*
 * Answers questions about the host and the process's user by asking the system on each call,
 * keeping nothing between calls. The host check runs from cheap to costly: text comparison, then
 * the loopback test on a parsed literal, then a walk over the interface addresses.
 */
#include "platform/SystemInfo.h"

#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

namespace platform {

QString GetHostName() {
    // One zeroed byte more than gethostname may fill, so a name cut to fit still ends in a NUL.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

bool IsHostThisMachine(const QString& host) {
    const QString name = host.trimmed();
    if (name.isEmpty())
        return false;
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        name.compare(GetHostName(), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = name.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    bool isV4 = ::inet_pton(AF_INET, text.constData(), &v4) == 1;
    bool isV6 = !isV4 && ::inet_pton(AF_INET6, text.constData(), &v6) == 1;
    if (!isV4 && !isV6)
        return false;
    // An IPv4 address written as IPv6 reaches the IPv4 one.
    if (isV6 && IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4.s_addr, &v6.s6_addr[12], sizeof v4.s_addr);
        isV4 = true;
        isV6 = false;
    }
    if (isV4 ? (ntohl(v4.s_addr) >> 24) == 127 : IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An interface can be listed without an address.
        if (!entry->ifa_addr)
            continue;
        if (isV4 && entry->ifa_addr->sa_family == AF_INET)
            found = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr == v4.s_addr;
        else if (isV6 && entry->ifa_addr->sa_family == AF_INET6)
            found = std::memcmp(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, &v6,
                                sizeof v6) == 0;
    }
    ::freeifaddrs(list);
    return found;
}

QString GetProcessUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry also returns 0, with found null. The name points into buffer, so it is
    // decoded before that goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QFile::decodeName(found->pw_name);
    // A user without a passwd entry (some containers) still has a name in the environment.
    return qEnvironmentVariable("USER");
}

bool IsProcessAdministrator() {
    return ::geteuid() == 0;
}

} // namespace platform
