#include "platform/ProcessSockets.h"

#include <QDir>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The port of an IPv4 or IPv6 address, -1 for any other.
int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

bool RunsBetween(int fd, int localPort, int peerPort) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localLength = sizeof(local);
    socklen_t peerLength = sizeof(peer);
    return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
           PortOf(local) == localPort && PortOf(peer) == peerPort;
}

} // namespace

int DuplicateTcpSocket(int localPort, int peerPort) {
    if (localPort <= 0 || peerPort <= 0)
        return -1;
    int found = -1;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok || !RunsBetween(fd, localPort, peerPort))
            continue;
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        // The number may have gone to another descriptor meanwhile: the copy is checked itself.
        if (copy < 0)
            continue;
        if (!RunsBetween(copy, localPort, peerPort)) {
            close(copy);
            continue;
        }
        if (found >= 0) {
            close(copy);
            close(found);
            return -1;
        }
        found = copy;
    }
    return found;
}

void ShutSocketReads(int fd) {
    if (fd >= 0)
        shutdown(fd, SHUT_RD);
}

} // namespace platform
