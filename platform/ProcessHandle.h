#pragma once

#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <sys/types.h>

// Processes held by a pidfd (pidfd_open): the handle stays bound to its process, so a
// reused process id never reaches another program.
namespace platform {

// -1 with errno set when the process does not exist.
int OpenProcessHandle(pid_t pid);
// Alive while the pidfd is not readable.
bool IsProcessHandleAlive(int handle);
// Waits at most waitMs for the end of the process; true when it has ended.
bool WaitProcessHandle(int handle, int waitMs);
// Collects the exit of an own child that has ended, so no zombie stays; harmless otherwise.
void ReapProcessHandle(int handle);
bool SignalProcessHandle(int handle, int signal);
void CloseProcessHandle(int handle);

// Starts program with the arguments in a session of its own, standard input, output and error
// on /dev/null, or its standard error on errorFd when that is given; -1 with errno set when it
// could not be started (the program's exec error).
pid_t SpawnDetachedProcess(const QString& program, const QStringList& arguments, int errorFd = -1);

// The command line of a process (/proc/<pid>/cmdline), empty when it can't be read.
QStringList GetProcessArguments(pid_t pid);

// The user and the inode of the TCP socket whose own end is address:port and whose other end is
// remoteAddress:remotePort (the in_addr values as stored, the ports in host order), asked of the
// kernel's socket diagnostics for that one socket (read from /proc/net/tcp where those cannot be
// asked); false when no process holds such a socket. Both ends are compared because an
// own end alone may also be listed for a closed connection waiting out its time, whose line
// names no owner (user 0, inode 0).
bool FindTcpSocketOwner(uint32_t address, uint16_t port, uint32_t remoteAddress, uint16_t remotePort,
                        uint32_t& uid, uint64_t& inode);
// Whether one of the descriptors of the process is that socket.
bool ProcessHoldsSocket(pid_t pid, uint64_t inode);
// The process holding each of the sockets, found in one walk over /proc; a socket no readable
// process holds is left out.
std::map<uint64_t, pid_t> FindSocketHolders(const std::set<uint64_t>& inodes);

} // namespace platform
