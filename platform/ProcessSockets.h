#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A descriptor of the one TCP socket of this process that runs from localPort to a peer's
// peerPort, duplicated for the caller (close-on-exec; closed with CloseSocket of TcpSocket.h), or
// -1 when there is none or more than one. The duplicate keeps the socket itself: a descriptor the
// socket's owner closes meanwhile, and a number given again, never lead to another socket.
int DuplicateTcpSocket(int localPort, int peerPort);
// The identities of this process's sockets now, sorted.
std::vector<uint64_t> ProcessSocketIds();
// As DuplicateTcpSocket, for the one stream socket of this process not among before that runs to
// a peer's peerPort over TCP, or to a local (Unix) socket: the connection a library made meanwhile,
// whatever the port the peer sees. -1 when there is none or more than one.
int DuplicateNewStreamSocket(const std::vector<uint64_t>& before, int peerPort);
// Ends the socket's receiving side: a read blocked on it, in any thread, returns as at the
// peer's end, and the owner's later writes raise no signal.
void ShutSocketReads(int fd);

} // namespace platform
