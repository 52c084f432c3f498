#pragma once

namespace platform {

// A descriptor of the one TCP socket of this process that runs from localPort to a peer's
// peerPort, duplicated for the caller (close-on-exec; closed with CloseSocket of TcpSocket.h), or
// -1 when there is none or more than one. The duplicate keeps the socket itself: a descriptor the
// socket's owner closes meanwhile, and a number given again, never lead to another socket.
int DuplicateTcpSocket(int localPort, int peerPort);
// Ends the socket's receiving side: a read blocked on it, in any thread, returns as at the
// peer's end, and the owner's later writes raise no signal.
void ShutSocketReads(int fd);

} // namespace platform
