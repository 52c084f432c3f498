/*
 * Starts, watches, signals and reaps processes, mostly through pidfds, which keep naming the same
 * process even when its pid is used again. It also leads from a TCP connection to the process
 * behind it: the socket's uid and inode come from netlink or, failing that, from /proc/net/tcp,
 * and the inode is then looked for among the descriptor links under /proc. No state is kept
 * between calls; a handle belongs to the caller until it is closed.
 */
#include "platform/ProcessHandle.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

int OpenProcessHandle(pid_t pid) {
    // Refused here so that errno reads the same as for a process that does not exist.
    if (pid <= 0) {
        errno = ESRCH;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool IsProcessHandleAlive(int handle) {
    if (handle < 0)
        return false;
    // A pidfd turns readable when its process ends, so a poll that times out at once means it
    // still runs. An ended child that nobody has reaped yet already counts as not alive.
    pollfd pfd{handle, POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 0;
}

bool WaitProcessHandle(int handle, int waitMs) {
    // No handle counts as a process already ended, so a caller does not wait for it.
    if (handle < 0)
        return true;
    pollfd pfd{handle, POLLIN, 0};
    int n;
    do {
        n = ::poll(&pfd, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

void ReapProcessHandle(int handle) {
    if (handle < 0)
        return;
    // Collects the exit status so that an ended child does not stay a zombie. WNOHANG returns at
    // once for a child still running, and for a process that is not a child the call fails without
    // effect.
    siginfo_t info{};
    ::waitid(P_PIDFD, static_cast<id_t>(handle), &info, WEXITED | WNOHANG);
}

bool SignalProcessHandle(int handle, int signal) {
    return handle >= 0 && ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
}

void CloseProcessHandle(int handle) {
    if (handle >= 0)
        ::close(handle);
}

// The new process has its own session but stays a child of this one, so its end still has to be
// reaped.
pid_t SpawnDetachedProcess(const QString& program, const QStringList& arguments, int errorFd) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage;
    storage.push_back(path);
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    // These pointers lead into the buffers of storage, which must stay unchanged until the spawn
    // has returned. The first argument is the program's own path, and the list ends with a null
    // pointer.
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child carries out these actions in the order they are added: errorFd, when given, is
    // copied to descriptor 2 before everything from 3 up is closed.
    for (int fd = 0; fd < 3; ++fd) {
        if (fd == 2 && errorFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, errorFd, fd);
        else
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Nothing else of this process: a descriptor that a library left inheritable would keep
    // its other end open for as long as the started program runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A blocked signal stays blocked across exec, so without an empty mask the program could
    // inherit a blocked SIGTERM and not react to it.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Exec resets handlers by itself but keeps ignored signals ignored; these four are set back to
    // their default action.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the defaults set above take effect only with their flags given here. The new
    // session also cuts the program off from this process's controlling terminal.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number instead of setting errno; it is stored after the
    // clean-up calls so that they cannot overwrite it.
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

QStringList GetProcessArguments(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    // Each argument ends with a NUL, so "a", "b" arrive as a, NUL, b, NUL, and splitting that as
    // it stands would add an empty third argument. Only one NUL goes, which keeps a last argument
    // that is really empty.
    if (data.endsWith('\0'))
        data.chop(1);
    QStringList arguments;
    // Kernel threads and zombies have an empty command line; splitting it would give one empty
    // argument instead of none.
    if (data.isEmpty())
        return arguments;
    for (const QByteArray& part : data.split('\0'))
        arguments.append(QString::fromUtf8(part));
    return arguments;
}

namespace {

// NotListed is an answer and ends the search, while Unavailable means that the question was not
// settled and sends the caller to the table.
enum class DiagAnswer { Found, NotListed, Unavailable };

// The kernel's socket diagnostics asked for that one socket: a cost that does not grow with the
// machine's socket table, as a read of /proc/net/tcp does.
DiagAnswer AskSocketDiag(uint32_t address, uint16_t port, uint32_t remoteAddress, uint16_t remotePort,
                         uint32_t& uid, uint64_t& inode) {
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return DiagAnswer::Unavailable;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    // Ports are turned into network byte order here, but the addresses go in as they are, so
    // callers pass ports in host order and addresses in network order.
    message.request.id.idiag_sport = htons(port);
    message.request.id.idiag_dport = htons(remotePort);
    message.request.id.idiag_src[0] = address;
    message.request.id.idiag_dst[0] = remoteAddress;
    // No cookie is known in advance; this value lets the kernel match by addresses and ports
    // alone.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    DiagAnswer answer = DiagAnswer::Unavailable;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
        ssize_t(sizeof message)) {
        // Bounds the wait for the kernel to one second. On a timeout n stays -1, the loop below is
        // skipped and the answer remains Unavailable.
        pollfd pfd{fd, POLLIN, 0};
        alignas(nlmsghdr) char reply[8192];
        ssize_t n = -1;
        if (::poll(&pfd, 1, 1000) > 0)
            n = ::recv(fd, reply, sizeof reply, 0);
        for (auto* h = reinterpret_cast<nlmsghdr*>(reply); n > 0 && NLMSG_OK(h, size_t(n));
             h = NLMSG_NEXT(h, n)) {
            if (h->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                // No such socket; anything else (no diagnostics for TCP here) is asked elsewhere.
                if (h->nlmsg_len >= NLMSG_LENGTH(sizeof *error) && error->error == -ENOENT)
                    answer = DiagAnswer::NotListed;
                break;
            }
            // The length is checked before the payload is read as a socket record; uid and inode
            // are written only when an owner is found.
            if (h->nlmsg_type == SOCK_DIAG_BY_FAMILY && h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
                // A closed connection waiting out its time names no owner.
                if (found->idiag_inode == 0) {
                    answer = DiagAnswer::NotListed;
                } else {
                    uid = found->idiag_uid;
                    inode = found->idiag_inode;
                    answer = DiagAnswer::Found;
                }
                break;
            }
        }
    }
    ::close(fd);
    return answer;
}

bool ReadTcpTable(uint32_t address, uint16_t port, uint32_t remoteAddress, uint16_t remotePort, uint32_t& uid,
                  uint64_t& inode) {
    FILE* file = std::fopen("/proc/net/tcp", "re");
    if (!file)
        return false;
    char line[512];
    bool found = false;
    std::fgets(line, sizeof line, file); // the heading
    while (!found && std::fgets(line, sizeof line, file)) {
        // The conversions with a star are not counted, so a complete line gives exactly 6 stored
        // values and anything else is passed over.
        unsigned localAddress = 0, localPort = 0, otherAddress = 0, otherPort = 0, lineUid = 0;
        unsigned long long lineInode = 0;
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (std::sscanf(line, " %*d: %8X:%4X %8X:%4X %*2X %*8X:%*8X %*2X:%*8X %*8X %u %*d %llu",
                        &localAddress, &localPort, &otherAddress, &otherPort, &lineUid, &lineInode) != 6)
            continue;
        if (localAddress == address && localPort == port && otherAddress == remoteAddress &&
            otherPort == remotePort && lineInode != 0) {
            uid = lineUid;
            inode = lineInode;
            found = true;
        }
    }
    std::fclose(file);
    return found;
}

} // namespace

bool FindTcpSocketOwner(uint32_t address, uint16_t port, uint32_t remoteAddress, uint16_t remotePort,
                        uint32_t& uid, uint64_t& inode) {
    // Only an unsettled answer pays for reading the whole table. When the result is false, uid and
    // inode keep the caller's values.
    switch (AskSocketDiag(address, port, remoteAddress, remotePort, uid, inode)) {
    case DiagAnswer::Found:
        return true;
    case DiagAnswer::NotListed:
        return false;
    case DiagAnswer::Unavailable:
        break;
    }
    return ReadTcpTable(address, port, remoteAddress, remotePort, uid, inode);
}

bool ProcessHoldsSocket(pid_t pid, uint64_t inode) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%d/fd", static_cast<int>(pid));
    // This fails for a process that has gone or whose descriptors may not be read, so false does
    // not prove that the socket is held elsewhere.
    DIR* dir = ::opendir(folder);
    if (!dir)
        return false;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "socket:[%llu]", static_cast<unsigned long long>(inode));
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        char link[384], target[128];
        std::snprintf(link, sizeof link, "%s/%s", folder, entry->d_name);
        // readlink adds no terminator, hence the byte kept free. The whole text is then compared,
        // so inode 12 does not match "socket:[123]".
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            if (std::strcmp(target, wanted) == 0) {
                found = true;
                break;
            }
        }
    }
    ::closedir(dir);
    return found;
}

// Walks /proc once for the whole set instead of once per inode. Inodes without a readable holder
// are missing from the result.
std::map<uint64_t, pid_t> FindSocketHolders(const std::set<uint64_t>& inodes) {
    std::map<uint64_t, pid_t> holders;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return holders;
    while (dirent* process = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        // Keeps only names that are numbers throughout: "self" converts to 0 and is skipped.
        if (pid <= 0 || *end != '\0')
            continue;
        char folder[64];
        std::snprintf(folder, sizeof folder, "/proc/%ld/fd", pid);
        DIR* dir = ::opendir(folder);
        if (!dir)
            continue;
        while (dirent* entry = ::readdir(dir)) {
            char link[384], target[128];
            std::snprintf(link, sizeof link, "%s/%s", folder, entry->d_name);
            const ssize_t n = ::readlink(link, target, sizeof target - 1);
            // The shortest valid target, "socket:[1]", has 10 characters. Entries that are no
            // links, such as "." and "..", give -1 and drop out here too.
            if (n <= 9 || std::strncmp(target, "socket:[", 8) != 0)
                continue;
            target[n] = '\0';
            // Parsing starts after the 8 characters of "socket:[" and stops at the bracket, so
            // "socket:[4711]" gives 4711. For a socket shared by several processes, emplace keeps
            // the first one met.
            const uint64_t inode = std::strtoull(target + 8, nullptr, 10);
            if (inodes.count(inode))
                holders.emplace(inode, static_cast<pid_t>(pid));
        }
        ::closedir(dir);
        // Only wanted inodes enter the map, so equal sizes mean that all are found and the
        // remaining processes need no look.
        if (holders.size() == inodes.size())
            break;
    }
    ::closedir(proc);
    return holders;
}

} // namespace platform
