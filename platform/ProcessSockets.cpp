#include "platform/ProcessSockets.h"

#include <QDir>

#include <algorithm>
#include <functional>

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

// The descriptor numbers of this process, as listed now.
std::vector<int> ProcessDescriptors() {
    std::vector<int> fds;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (ok)
            fds.push_back(fd);
    }
    return fds;
}

// The socket's identity, 0 for a descriptor that is no socket.
uint64_t SocketId(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    return uint64_t(st.st_ino);
}

bool IsStreamToPeer(int fd, int peerPort) {
    int type = 0;
    socklen_t typeLength = sizeof(type);
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return false;
    return peer.ss_family == AF_UNIX || PortOf(peer) == peerPort;
}

// A duplicate of the one socket of this process that matches, -1 when there is none or more
// than one. Descriptors of the same socket count once.
int DuplicateOnlyMatch(const std::function<bool(int fd, uint64_t id)>& matches) {
    int found = -1;
    uint64_t foundId = 0;
    for (const int fd : ProcessDescriptors()) {
        const uint64_t id = SocketId(fd);
        if (id == 0 || id == foundId || !matches(fd, id))
            continue;
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        // The number may have gone to another descriptor meanwhile: the copy is checked itself.
        if (copy < 0)
            continue;
        if (SocketId(copy) != id || !matches(copy, id)) {
            close(copy);
            continue;
        }
        if (found >= 0) {
            close(copy);
            close(found);
            return -1;
        }
        found = copy;
        foundId = id;
    }
    return found;
}

} // namespace

std::vector<uint64_t> ProcessSocketIds() {
    std::vector<uint64_t> ids;
    for (const int fd : ProcessDescriptors())
        if (const uint64_t id = SocketId(fd); id != 0)
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

int DuplicateNewStreamSocket(const std::vector<uint64_t>& before, int peerPort) {
    return DuplicateOnlyMatch([&](int fd, uint64_t id) {
        return !std::binary_search(before.begin(), before.end(), id) && IsStreamToPeer(fd, peerPort);
    });
}

int DuplicateTcpSocket(int localPort, int peerPort) {
    if (localPort <= 0 || peerPort <= 0)
        return -1;
    return DuplicateOnlyMatch([&](int fd, uint64_t) { return RunsBetween(fd, localPort, peerPort); });
}

void ShutSocketReads(int fd) {
    if (fd >= 0)
        shutdown(fd, SHUT_RD);
}

} // namespace platform
