/*
 * Wraps POSIX stream sockets so that callers get a descriptor or kInvalidSocket and read the
 * reason from errno. Connecting and listening build a descriptor step by step; a failed step
 * closes it and leaves errno telling of that step. Connected sockets are handed out in blocking
 * mode, which the send and receive calls and their time-outs count on. Descriptors are created
 * close-on-exec, so started programs don't inherit them.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

// Changes just the one flag: the others are read first and written back.
bool SetBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

// Finishes a non-blocking connect: the socket must turn writable within waitMs without a
// pending error.
bool WaitConnected(int fd, int waitMs) {
    pollfd pfd{fd, POLLOUT, 0};
    int n;
    do {
        n = ::poll(&pfd, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    // poll reports a time-out as 0 and sets no errno, so the caller's reason is set here.
    if (n == 0)
        errno = ETIMEDOUT;
    if (n <= 0)
        return false;
    // A refused connect makes the socket writable too. SO_ERROR holds the real outcome, which is
    // moved into errno.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return false;
    if (error != 0) {
        errno = error;
        return false;
    }
    return true;
}

// Splits the time because tv_usec must stay below one million: 2500 ms gives 2 s and 500000 µs.
timeval ToTimeval(uint32_t ms) {
    timeval tv{};
    tv.tv_sec = time_t(ms / 1000);
    tv.tv_usec = suseconds_t((ms % 1000) * 1000);
    return tv;
}

} // namespace

SocketHandle ConnectTcpSocket(const QByteArray& host, uint32_t port, int family, int connectWaitMs) {
    addrinfo hints{};
    hints.ai_family = family == 6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(int(port));
    // getaddrinfo returns codes of its own instead of errno values, so each failed lookup is
    // reported as EHOSTUNREACH.
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0 || found == nullptr) {
        errno = EHOSTUNREACH;
        return kInvalidSocket;
    }
    const addrinfo& first = *found;
    int fd = ::socket(first.ai_family, first.ai_socktype | SOCK_CLOEXEC, first.ai_protocol);
    bool ok = fd >= 0;
    if (ok && connectWaitMs >= 0) {
        ok = SetBlocking(fd, false);
        // A connect may succeed at once, which skips the wait; EINPROGRESS is the normal answer of
        // one still under way.
        if (ok && ::connect(fd, first.ai_addr, first.ai_addrlen) != 0)
            ok = errno == EINPROGRESS && WaitConnected(fd, connectWaitMs);
        // Left non-blocking, a receive with no data would fail with EAGAIN at once, and
        // IsSocketTimeout would take that for a time-out.
        ok = ok && SetBlocking(fd, true);
    } else if (ok) {
        int rc;
        do {
            rc = ::connect(fd, first.ai_addr, first.ai_addrlen);
        } while (rc != 0 && errno == EINTR);
        ok = rc == 0;
    }
    // Kept before the clean-up, since freeaddrinfo and close may change errno.
    const int error = errno;
    ::freeaddrinfo(found);
    if (!ok) {
        // The descriptor is still -1 when socket() itself failed; CloseSocket passes over that.
        CloseSocket(fd);
        errno = error;
        return kInvalidSocket;
    }
    // Requests go out as a header and a payload: never hold one back for the peer's ack.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SetSocketTimeouts(SocketHandle socket, uint32_t receiveMs, uint32_t sendMs) {
    const timeval receive = ToTimeval(receiveMs);
    const timeval send = ToTimeval(sendMs);
    // Both options are tried even when the first fails, hence two variables instead of one &&
    // chain.
    const bool a = ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive) == 0;
    const bool b = ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send) == 0;
    return a && b;
}

// The count sent can be smaller than length, and the caller must send the rest. A closed peer
// gives EPIPE instead of a signal.
ssize_t SocketSend(SocketHandle socket, const void* data, size_t length) {
    ssize_t n;
    do {
        n = ::send(socket, data, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t SocketReceive(SocketHandle socket, void* buffer, size_t length) {
    ssize_t n;
    do {
        n = ::recv(socket, buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool IsSocketTimeout(int error) {
    // A connection that the system gave up on (ETIMEDOUT) is broken, not slow.
    return error == EAGAIN || error == EWOULDBLOCK;
}

SocketHandle ListenTcpSocket(const QByteArray& address, uint32_t port, ListenStage& stage) {
    // Set before each step, so an early return leaves the stage that failed.
    stage = ListenStage::Create;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kInvalidSocket;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    stage = ListenStage::Bind;
    // The address must be an IPv4 literal. A malformed one returns 0 without setting errno, so one
    // is chosen here, and it counts as a Bind failure.
    if (::inet_pton(AF_INET, address.constData(), &local.sin_addr) != 1) {
        CloseSocket(fd);
        errno = EADDRNOTAVAIL;
        return kInvalidSocket;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        CloseSocket(fd);
        errno = error;
        return kInvalidSocket;
    }
    stage = ListenStage::Listen;
    if (::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        CloseSocket(fd);
        errno = error;
        return kInvalidSocket;
    }
    return fd;
}

SocketHandle AcceptTcpSocket(SocketHandle listening, int waitMs) {
    pollfd pfd{listening, POLLIN, 0};
    // A negative waitMs waits without limit and 0 just looks. An interrupted wait isn't resumed:
    // it returns with errno EINTR.
    const int n = ::poll(&pfd, 1, waitMs);
    if (n <= 0) {
        if (n == 0)
            errno = ETIMEDOUT;
        return kInvalidSocket;
    }
    // Close-on-exec isn't inherited from the listening socket, so it is asked for again.
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return kInvalidSocket;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The descriptor stays open and still needs CloseSocket. Closing after the waiting thread has left
// keeps its number from being reused under that thread.
void ShutdownSocket(SocketHandle socket) {
    if (socket != kInvalidSocket)
        ::shutdown(socket, SHUT_RDWR);
}

// Takes the handle by reference and resets it, so a second call on the same variable does nothing.
void CloseSocket(SocketHandle& socket) {
    if (socket != kInvalidSocket) {
        ::close(socket);
        socket = kInvalidSocket;
    }
}

} // namespace platform
