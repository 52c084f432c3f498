#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// A small blocking TCP client socket on POSIX sockets: one connect with an optional bounded
// wait, per-call time-outs as socket options, and sends that never raise SIGPIPE. The online
// unit protocols, the service link and the collector's socket loop share it.
namespace platform {

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// Resolves host (a name or a literal address) with the address family hint of family (4 or 6)
// and connects a stream socket to the first address found. With connectWaitMs >= 0 the connect
// runs non-blocking and is waited for by poll at most that long, the socket then put back into
// blocking mode; with -1 it blocks as long as the system lets it. kInvalidSocket on any failure
// (nothing stays open); errno tells why.
SocketHandle ConnectTcpSocket(const QByteArray& host, uint32_t port, int family, int connectWaitMs);

// Bounds each single blocking receive and send (SO_RCVTIMEO, SO_SNDTIMEO); 0 means no bound.
bool SetSocketTimeouts(SocketHandle socket, uint32_t receiveMs, uint32_t sendMs);

// One send or receive call, going on after interruptions; -1 on failure with errno set (a call
// that ran into its time-out sets EAGAIN or EWOULDBLOCK). A receive of 0 means the peer closed.
ssize_t SocketSend(SocketHandle socket, const void* data, size_t length);
ssize_t SocketReceive(SocketHandle socket, void* buffer, size_t length);

// Whether an errno value of a failed send or receive means that its time-out ran out.
bool IsSocketTimeout(int error);

// The server side: an IPv4 stream socket with SO_REUSEADDR bound to the address (a literal,
// "0.0.0.0" for every address) and port, listening with the largest backlog. On failure
// kInvalidSocket, errno set and stage telling which call failed.
enum class ListenStage { Create, Bind, Listen };
SocketHandle ListenTcpSocket(const QByteArray& address, uint32_t port, ListenStage& stage);
// Waits at most waitMs for a connection; kInvalidSocket on a time-out (errno ETIMEDOUT) or a
// failed accept.
SocketHandle AcceptTcpSocket(SocketHandle listening, int waitMs);
// Ends both directions; a thread that waits in a receive on it wakes up.
void ShutdownSocket(SocketHandle socket);

// Closes the socket when it is valid and marks it invalid.
void CloseSocket(SocketHandle& socket);

} // namespace platform
