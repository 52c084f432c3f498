#include "service/CommandHub.h"

#include "core/FileUtils.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessTable.h"
#include "service/ServiceLog.h"
#include "service/ServiceMain.h"
#include "service/ServiceSettings.h"
#include "service/Watchdog.h"

#include <json/json.h>

#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a console's start waits for the start to have its process or its failure.
constexpr int kStartAnswerWaitMs = 2000;

struct CommandEntry {
    bool (*handler)(ServiceMessage&);
    bool listed;
};

// Never destroyed: detached connection threads may still look commands up while the process
// ends.
const std::map<QString, CommandEntry>& CommandTable() {
    static const auto* table = new std::map<QString, CommandEntry>{
        {QStringLiteral("dbcrash"), {CmdDbCrash, false}},
        {QStringLiteral("dbinfo"), {CmdDbInfo, true}},
        {QStringLiteral("dblist"), {CmdDbList, true}},
        {QStringLiteral("downloaddatanow"), {CmdDownloadDataNow, true}},
        {QStringLiteral("help"), {CmdHelp, true}},
        {QStringLiteral("start"), {CmdStart, true}},
        {QStringLiteral("stop"), {CmdStop, true}},
        {QStringLiteral("ver"), {CmdVer, true}},
    };
    return *table;
}

// The peer's own end as the kernel lists it; false for a peer that is not on loopback.
struct Peer {
    bool loopback = false;
    bool listed = false;
    // The IPv4 address in network order.
    uint32_t address = 0;
    uint32_t uid = 0;
    uint64_t inode = 0;
};

Peer DescribePeer(platform::SocketHandle socket) {
    Peer peer;
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return peer;
    peer.address = address.sin_addr.s_addr;
    peer.loopback = (ntohl(address.sin_addr.s_addr) >> 24) == 127;
    sockaddr_in own{};
    size = sizeof own;
    if (peer.loopback && ::getsockname(socket, reinterpret_cast<sockaddr*>(&own), &size) == 0 &&
        own.sin_family == AF_INET)
        peer.listed =
            platform::FindTcpSocketOwner(address.sin_addr.s_addr, ntohs(address.sin_port),
                                         own.sin_addr.s_addr, ntohs(own.sin_port), peer.uid, peer.inode);
    return peer;
}

bool SameUserOrRoot(const Peer& peer) {
    return peer.listed && (peer.uid == ::geteuid() || peer.uid == 0);
}

// A registration counts only from the collector program that owns the connecting socket.
bool IsVerifiedCollector(const Peer& peer, int pid) {
    if (!peer.loopback || !peer.listed || pid <= 0 || pid == ::getpid())
        return false;
    if (!platform::ProcessHoldsSocket(pid, peer.inode))
        return false;
    const QString program = QFileInfo(GetCollectorExePath()).canonicalFilePath();
    return !program.isEmpty() && platform::GetProcessExePath(static_cast<uint32_t>(pid)) == program;
}

// A peer's text as the log shows it: the first few hundred bytes, so that no frame fills the
// log.
QByteArray Excerpt(const QString& text) {
    constexpr qsizetype kShown = 256;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= kShown)
        return bytes;
    const qsizetype size = bytes.size();
    bytes.truncate(kShown);
    return bytes + "... (" + QByteArray::number(size) + " bytes)";
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

void Register(platform::SocketHandle socket, ServiceMessage& message, const Peer& peer) {
    ServiceLog("Socket %d - kx", socket);
    if (!message.Has("db")) {
        ServiceLog("Socket %d - cant db name not found", socket);
        platform::CloseSocket(socket);
        return;
    }
    if (!message.Has("pid")) {
        ServiceLog("Socket %d - cant identify pid '%s'", socket, Excerpt(message.ToText()).constData());
        platform::CloseSocket(socket);
        return;
    }
    const QString db = message.Get("db");
    const int pid = message.Get("pid").toInt();
    const QString mode = message.Get("mode");
    if (!IsValidDatabaseName(db)) {
        ServiceLog("Socket %d - kx:%s -- invalid db name", socket, Excerpt(db).constData());
        platform::CloseSocket(socket);
        return;
    }
    if (!IsVerifiedCollector(peer, pid)) {
        ServiceLog("Socket %d - kx:%s, pid:%d -- not a collector !!", socket, Excerpt(db).constData(), pid);
        platform::CloseSocket(socket);
        return;
    }
    const auto attach = [&](Kx* kx, int handle) {
        const std::shared_ptr<CollectorLink> link = CollectorLink::Open(socket);
        kx->AttachProcess(link, pid, handle);
        FollowCollector(db, pid, link);
    };
    // The modes the registration gives, written after the table has it (a running collector is
    // followed whatever db.ini says) and in turn with the consoles' writes.
    const std::unique_lock<std::timed_mutex> writing = TakeModeWriteLock();
    std::vector<std::pair<QString, QString>> modes;
    {
        std::lock_guard<std::mutex> held(TableLock());
        KxTable& table = TheKxTable();
        const auto known = table.find(db);
        if (known != table.end()) {
            ServiceLog("Socket %d - kx:%s", socket, qUtf8Printable(db));
            Kx* kx = known->second;
            const int handle = kx->processId == pid && kx->IsAlive() ? kx->processHandle.load()
                                                                     : platform::OpenProcessHandle(pid);
            attach(kx, handle);
            return;
        }
        Kx* moved = nullptr;
        for (auto& [name, kx] : table)
            if (kx->processId == pid && kx->IsAlive()) {
                moved = kx;
                break;
            }
        if (moved) {
            ServiceLog("DB %s part found", qUtf8Printable(db));
            const QString oldName = moved->name;
            table.erase(oldName);
            moved->name = db;
            attach(moved, moved->processHandle.load());
            table[db] = moved;
            table[oldName] = new Kx(oldName, QStringLiteral("stopped"));
            modes = {{oldName, QStringLiteral("stopped")}, {db, QStringLiteral("continue")}};
        } else if (!mode.isEmpty()) {
            Kx* kx = new Kx(db, mode);
            attach(kx, platform::OpenProcessHandle(pid));
            table[db] = kx;
            ServiceLog("Socket %d - kx:%s, pid:%d, mode:%s -- DB added", socket, qUtf8Printable(db), pid,
                       qUtf8Printable(mode));
            modes = {{db, mode}};
        } else {
            ServiceLog("Socket %d - kx:%s, pid:%d -- DB not found !!", socket, qUtf8Printable(db), pid);
            platform::CloseSocket(socket);
            return;
        }
    }
    QString error = writing ? QString() : ModeWriteBusyText();
    for (const auto& [name, value] : modes)
        if (!error.isEmpty() || !SaveDatabaseMode(name, value, &error))
            ServiceLog("DB %s mode %s not saved - %s", qUtf8Printable(name), qUtf8Printable(value),
                       qUtf8Printable(error));
}

Kx* FindKx(const QString& db) {
    std::lock_guard<std::mutex> held(TableLock());
    const auto it = TheKxTable().find(db);
    return it == TheKxTable().end() ? nullptr : it->second;
}

struct Forward {
    const char* prefix;
    const char* missingName;
    const char* command;
};

bool ForwardToCollector(ServiceMessage& message, const Forward& family, bool downloadNow) {
    if (!message.Has("db")) {
        message.SetError(QString::fromLatin1(family.missingName));
        return false;
    }
    const QString db = message.Get("db");
    Kx* kx = FindKx(db);
    if (!kx) {
        message.SetError(QString::fromLatin1(family.prefix) + db + QStringLiteral("' does not exist"));
        return false;
    }
    if (downloadNow)
        message.SetOk(QStringLiteral("db:'") + db + QStringLiteral("' downloaddatanow"));
    QString text;
    if (kx->IsAlive()) {
        ServiceMessage request{QString::fromLatin1(family.command)};
        switch (ExchangeWithCollector(kx, request)) {
        case CollectorLink::Outcome::Replied:
            break;
        case CollectorLink::Outcome::Stopping:
            message.SetError(QString::fromLatin1(family.prefix) + db +
                             QStringLiteral("' collector is stopping"));
            return false;
        case CollectorLink::Outcome::Failed:
            message.SetError(QString::fromLatin1(family.prefix) + db + QStringLiteral("' err ") +
                             QStringLiteral("err ?? ") + request.Get("result_info"));
            return false;
        }
        text = request.Get("result_info");
    } else {
        text = QStringLiteral("not running");
    }
    message.SetOk(downloadNow ? QString() : text);
    return true;
}

// Connections served at once. The cap is each client's (its process, or its address where the
// process is not known), so that no load of other processes' connections keeps a console out;
// the ceiling over all of them only bounds the threads, and its last few places are kept for
// collectors. A registered collector's connection is none of them, nor is the new connection
// of a record's process that registers again while the hub is full.
constexpr int kMaxSessions = 1024;
constexpr int kCollectorPlaces = 8;
constexpr int kMaxSessionsPerProcess = 16;

// The payload bytes read at once over all connections: a burst of large frames waits for room
// instead of being held all together.
constexpr size_t kFrameBytesInFlight = 2 * 1024 * 1024;

FrameBudget& FramesInFlight() {
    static auto* budget = new FrameBudget(kFrameBytesInFlight); // used by detached threads
    return *budget;
}

using Clock = std::chrono::steady_clock;

struct Session {
    platform::SocketHandle socket = platform::kInvalidSocket;
    uint64_t inode = 0;
    // The peer's IPv4 address.
    uint32_t address = 0;
    // The client process; 0 while it has not been looked up.
    pid_t owner = 0;
    // A console waiting for its next command: the one kind of session that may be closed to
    // make room, only by a shutdown under the table's lock (it closes its socket only after it
    // has left the table).
    bool idleConsole = false;
    Clock::time_point since;
};

// Session threads are detached and may still run while the program ends: the table and its
// lock are never destroyed, so that no exit handler frees them under a session.
std::mutex& g_sessionLock = *new std::mutex;
std::map<uint64_t, Session>& g_sessionTable = *new std::map<uint64_t, Session>;
uint64_t g_lastSessionId = 0;

bool IsFromACollectorOfTheTable(const Peer& peer) {
    if (!peer.loopback || !peer.listed)
        return false;
    std::lock_guard<std::mutex> held(TableLock());
    for (const auto& [name, kx] : TheKxTable())
        if (kx->processId > 0 && kx->IsAlive() && platform::ProcessHoldsSocket(kx->processId, peer.inode))
            return true;
    return false;
}

bool IsCollectorProgram(pid_t pid) {
    if (pid <= 0)
        return false;
    const QString program = QFileInfo(GetCollectorExePath()).canonicalFilePath();
    return !program.isEmpty() && platform::GetProcessExePath(static_cast<uint32_t>(pid)) == program;
}

// The sessions of one client: its process, or its address where the process is not known.
bool SameClient(const Session& a, const Session& b) {
    return a.owner != 0 ? a.owner == b.owner : b.owner == 0 && a.address == b.address;
}

// The console that has waited longest for its next command, of one client or of any (none);
// end() when every session is busy.
std::map<uint64_t, Session>::iterator LongestIdleConsole(const Session* client) {
    auto oldest = g_sessionTable.end();
    for (auto it = g_sessionTable.begin(); it != g_sessionTable.end(); ++it)
        if (it->second.idleConsole && (!client || SameClient(*client, it->second)) &&
            (oldest == g_sessionTable.end() || it->second.since < oldest->second.since))
            oldest = it;
    return oldest;
}

// Looks up the client processes of the new connections and of the sessions whose process is
// not known yet, in one walk over the processes.
void FindOwners(std::vector<Session>& arrivals) {
    std::set<uint64_t> unknown;
    for (const auto& [id, other] : g_sessionTable)
        if (other.owner == 0 && other.inode != 0)
            unknown.insert(other.inode);
    for (const Session& session : arrivals)
        if (session.inode != 0)
            unknown.insert(session.inode);
    const std::map<uint64_t, pid_t> holders = platform::FindSocketHolders(unknown);
    auto owner = [&](Session& session) {
        const auto it = holders.find(session.inode);
        if (session.owner == 0 && it != holders.end())
            session.owner = it->second;
    };
    for (auto& [id, other] : g_sessionTable)
        owner(other);
    for (Session& session : arrivals)
        owner(session);
}

// The session id of each new connection (0: served but not counted), or -1 where it is refused.
// The peers are described once, here, for the sessions too.
std::vector<int64_t> Admit(const std::vector<platform::SocketHandle>& sockets, std::vector<Peer>& peers) {
    std::lock_guard<std::mutex> held(g_sessionLock);
    std::vector<Session> arrivals(sockets.size());
    peers.assign(sockets.size(), Peer{});
    for (size_t i = 0; i < sockets.size(); ++i) {
        arrivals[i].socket = sockets[i];
        arrivals[i].since = Clock::now();
        peers[i] = DescribePeer(sockets[i]);
        arrivals[i].inode = peers[i].listed ? peers[i].inode : 0;
        arrivals[i].address = peers[i].address;
    }
    // Below a process's share nobody is over a limit: no need to know who is connecting.
    const bool limited = g_sessionTable.size() + sockets.size() > kMaxSessionsPerProcess;
    if (limited)
        FindOwners(arrivals);
    std::vector<int64_t> ids;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        Session& session = arrivals[i];
        if (limited) {
            const bool collector = IsCollectorProgram(session.owner);
            int own = 0;
            for (const auto& [id, other] : g_sessionTable)
                own += SameClient(session, other) ? 1 : 0;
            const int places = collector ? kMaxSessions : kMaxSessions - kCollectorPlaces;
            auto victim = g_sessionTable.end();
            bool full = false;
            if (!collector && own >= kMaxSessionsPerProcess) {
                victim = LongestIdleConsole(&session);
                full = true;
            } else if (static_cast<int>(g_sessionTable.size()) >= places) {
                victim = LongestIdleConsole(nullptr);
                full = true;
            }
            if (full && victim == g_sessionTable.end()) {
                if (IsFromACollectorOfTheTable(peers[i])) {
                    ids.push_back(0);
                    continue;
                }
                ServiceLog("Socket %d - too many connections (%d), closed", session.socket,
                           own >= kMaxSessionsPerProcess ? kMaxSessionsPerProcess : places);
                ids.push_back(-1);
                continue;
            }
            if (full) {
                ServiceLog("Socket %d - longest idle console closed for a new connection",
                           victim->second.socket);
                platform::ShutdownSocket(victim->second.socket);
                g_sessionTable.erase(victim);
            }
        }
        const uint64_t id = ++g_lastSessionId;
        g_sessionTable.emplace(id, session);
        ids.push_back(static_cast<int64_t>(id));
    }
    return ids;
}

void LeaveSessionTable(uint64_t id) {
    std::lock_guard<std::mutex> held(g_sessionLock);
    g_sessionTable.erase(id);
}

// Marks the console as waiting (idle) or serving; false when it was closed to make room.
bool MarkConsole(uint64_t id, bool idle) {
    if (id == 0)
        return true;
    std::lock_guard<std::mutex> held(g_sessionLock);
    const auto it = g_sessionTable.find(id);
    if (it == g_sessionTable.end())
        return false;
    it->second.idleConsole = idle;
    if (idle)
        it->second.since = Clock::now();
    return true;
}

enum class NextCommand { Ready, Closed, Idle };

// Waits for the first byte of the console's next command without taking it.
NextCommand WaitForCommand(platform::SocketHandle socket, int idleMs) {
    pollfd pfd{socket, POLLIN, 0};
    int n;
    do {
        n = ::poll(&pfd, 1, idleMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return NextCommand::Idle;
    if (n < 0)
        return NextCommand::Closed;
    char byte = 0;
    ssize_t got;
    do {
        got = ::recv(socket, &byte, 1, MSG_PEEK);
    } while (got < 0 && errno == EINTR);
    return got > 0 ? NextCommand::Ready : NextCommand::Closed;
}

int ConnectionTimeoutMs() {
    return GetConnectionTimeoutSec() * 1000;
}

// A frame's bytes must all come within this time of its first one, however the peer spreads
// them; a first message within it of the connection.
int FrameTimeoutMs() {
    return GetFrameTimeoutSec() * 1000;
}

// A connection's session with its peer as its admission found it.
void ServeSession(platform::SocketHandle socket, uint64_t session, const Peer& peer);

} // namespace

void ServerThread() {
    ServiceLog("Communication running...");
    for (;;) {
        const int listening = g_listeningSocket;
        if (listening == platform::kInvalidSocket)
            break;
        // A closed socket wakes no accept: look at the value between short waits.
        platform::SocketHandle first = platform::AcceptTcpSocket(listening, 100);
        if (first == platform::kInvalidSocket)
            continue;
        // The connections that wait as well are looked at together: under a flood one look
        // over the processes serves them all.
        std::vector<platform::SocketHandle> sockets{first};
        while (sockets.size() < static_cast<size_t>(kMaxSessions)) {
            const platform::SocketHandle next = platform::AcceptTcpSocket(listening, 0);
            if (next == platform::kInvalidSocket)
                break;
            sockets.push_back(next);
        }
        std::vector<Peer> peers;
        const std::vector<int64_t> ids = Admit(sockets, peers);
        for (size_t i = 0; i < sockets.size(); ++i) {
            platform::SocketHandle socket = sockets[i];
            const int64_t id = ids[i];
            if (id < 0) {
                platform::CloseSocket(socket);
                continue;
            }
            ServiceLog("Socket %d accepted ...", socket);
            std::thread([socket, id, peer = peers[i]] {
                ServeSession(socket, static_cast<uint64_t>(id), peer);
                if (id > 0)
                    LeaveSessionTable(static_cast<uint64_t>(id));
            }).detach();
        }
    }
    ServiceLog("Communication closed...");
}

void SocketSession(platform::SocketHandle socket, uint64_t session) {
    ServeSession(socket, session, DescribePeer(socket));
}

namespace {

void ServeSession(platform::SocketHandle socket, uint64_t session, const Peer& peer) {
    if (peer.loopback && !SameUserOrRoot(peer)) {
        ServiceLog("Socket %d - peer of another user refused", socket);
        platform::CloseSocket(socket);
        return;
    }
    ServiceLog("Socket %d - waiting for init message", socket);
    ServiceMessage message;
    FrameBudget::Room room(FramesInFlight());
    if (!ReceiveServiceMessage(socket, message, std::min(FrameTimeoutMs(), ConnectionTimeoutMs()),
                               ConnectionTimeoutMs(), 0, GetMaxFrameBytes(), &room)) {
        const int error = errno;
        ServiceLog("Socket %d - msg err(%d) %s", socket, error,
                   Excerpt(message.Get("result_info")).constData());
        platform::CloseSocket(socket);
        return;
    }
    const QString command = message.Get("command");
    if (command == QLatin1String("console")) {
        ServiceLog("Socket %d - console", socket);
        message.SetOk(QStringLiteral("Switching to console mode"));
        // A console that does not take its replies lets its frame's room go within the time of a
        // frame.
        platform::SetSocketTimeouts(socket, 0, static_cast<uint32_t>(FrameTimeoutMs()));
        if (SendServiceMessage(socket, message)) {
            message.Clear();
            room.Release();
            ConsoleCommandLoop(socket, session);
        } else {
            ServiceLog("Err sending response %s", Excerpt(message.ToText()).constData());
            platform::CloseSocket(socket);
        }
    } else if (command == QLatin1String("kx")) {
        Register(socket, message, peer);
    } else {
        ServiceLog("Socket %d - unknown init msg - '%s'", socket, Excerpt(command).constData());
        platform::CloseSocket(socket);
    }
}

} // namespace

void ConsoleCommandLoop(platform::SocketHandle socket, uint64_t session) {
    auto end = [&] {
        LeaveSessionTable(session);
        platform::CloseSocket(socket);
    };
    for (;;) {
        if (!MarkConsole(session, true)) {
            platform::CloseSocket(socket);
            return;
        }
        // A peer that has closed gives its place up at once; a silent one after the idle time.
        const NextCommand next = WaitForCommand(socket, ConnectionTimeoutMs());
        if (!MarkConsole(session, false)) {
            platform::CloseSocket(socket);
            return;
        }
        if (next == NextCommand::Idle) {
            ServiceLog("Socket %d - console silent for %d s, closed", socket, GetConnectionTimeoutSec());
            end();
            return;
        }
        ServiceMessage message;
        FrameBudget::Room room(FramesInFlight());
        if (next == NextCommand::Closed ||
            !ReceiveServiceMessage(socket, message, FrameTimeoutMs(), ConnectionTimeoutMs(), 0,
                                   GetMaxFrameBytes(), &room)) {
            const int error = errno;
            ServiceLog("Socket %d - msg err(%d) %s", socket, error,
                       Excerpt(message.Get("result_info")).constData());
            end();
            return;
        }
        const QString command = message.Get("command");
        if (command == QLatin1String("exit") || command == QLatin1String("exit;")) {
            end();
            return;
        }
        // Not a way for any peer to end the service: a fatal signal shows the crash report.
        if (command == QLatin1String("crash") || command == QLatin1String("crash;")) {
            ServiceLog("Socket %d - crash refused", socket);
            end();
            return;
        }
        const auto entry = CommandTable().find(command);
        if (entry == CommandTable().end())
            message.SetError(QStringLiteral("Service: Unknown command '") + command +
                             QStringLiteral("' use 'help' to get command list"));
        else
            entry->second.handler(message);
        SendServiceMessage(socket, message);
    }
}

bool CmdVer(ServiceMessage& message) {
    message.SetOk(VersionText(GetModuleFilePath()) + QStringLiteral("\r\n") +
                  VersionText(GetCollectorExePath()));
    return true;
}

bool CmdHelp(ServiceMessage& message) {
    QString text = QStringLiteral("CommandList:\r\n");
    for (const auto& [name, entry] : CommandTable())
        if (entry.listed)
            text += name + QStringLiteral("\r\n");
    message.SetOk(text);
    return true;
}

bool CmdDbList(ServiceMessage& message) {
    Json::Value root(Json::objectValue);
    {
        std::lock_guard<std::mutex> held(TableLock());
        for (const auto& [name, kx] : TheKxTable()) {
            Json::Value entry(Json::objectValue);
            entry["state"] = Utf8(ProcessStateName(kx->state));
            entry["mode"] = Utf8(kx->mode);
            entry["pid"] = kx->processHandle >= 0 ? kx->processId.load() : 0;
            if (!kx->startError.isEmpty())
                entry["error"] = Utf8(kx->startError);
            root[Utf8(name)] = entry;
        }
    }
    std::ostringstream out;
    Json::StyledStreamWriter writer("\t");
    writer.write(out, root);
    message.SetOk(QString::fromStdString(out.str()));
    return true;
}

namespace {

// Why a start is refused while the record's collector runs; under the table lock.
QString AliveText(const Kx& kx) {
    const bool stopping = kx.state == kProcessRqStop || kx.state == kProcessStopping;
    return stopping ? QStringLiteral(" is stopping - its collector still runs")
                    : QStringLiteral(" is running already");
}

} // namespace

bool CmdStart(ServiceMessage& message) {
    if (!message.Has("db")) {
        message.SetError(QStringLiteral("start db name is required"));
        return false;
    }
    const QString db = message.Get("db");
    if (!IsValidDatabaseName(db)) {
        message.SetError(QStringLiteral("start db:'") + db + QStringLiteral("' invalid db name"));
        return false;
    }
    const QString prefix = QStringLiteral("start db:'") + db + u'\'';
    // Only a database of the list (db.ini, which may have gained it since the service started):
    // a name of none would be written into db.ini and its collector started again and again.
    // Read before the table lock, which no file's reading or writing holds up.
    const bool listed = IsListedDatabase(db);
    std::unique_lock<std::timed_mutex> writing = TakeModeWriteLock();
    if (!writing) {
        message.SetError(prefix + QStringLiteral(" not started - ") + ModeWriteBusyText());
        return false;
    }
    const auto refused = [&] {
        std::lock_guard<std::mutex> held(TableLock());
        const auto it = TheKxTable().find(db);
        if (it == TheKxTable().end() && !listed)
            return prefix + QStringLiteral(" does not exist");
        if (it != TheKxTable().end() && it->second && it->second->IsAlive())
            return prefix + AliveText(*it->second);
        return QString();
    };
    if (const QString error = refused(); !error.isEmpty()) {
        message.SetError(error);
        return false;
    }
    // Nothing changes unless db.ini takes the mode.
    if (QString error; !SaveDatabaseMode(db, QStringLiteral("continue"), &error)) {
        message.SetError(prefix + QStringLiteral(" not started - ") + error);
        return false;
    }
    Kx* started = nullptr;
    {
        std::lock_guard<std::mutex> held(TableLock());
        Kx*& kx = TheKxTable()[db];
        if (!kx)
            kx = new Kx(db, message.Get("mode"));
        // Started meanwhile by the watchdog, whose mode is the one just written.
        if (kx->IsAlive()) {
            message.SetError(prefix + AliveText(*kx));
            return false;
        }
        kx->RequestStart(message.Has("mode") ? message.Get("mode") : QStringLiteral("continue"));
        started = kx;
    }
    writing.unlock();
    // A program that is missing or cannot run fails its start within milliseconds: the answer
    // says so. One still under way after the wait is answered as started.
    QString why;
    const uint64_t until = SteadyMs() + kStartAnswerWaitMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> held(TableLock());
            if (!started->startUnderWay) {
                why = started->startError;
                break;
            }
        }
        if (SteadyMs() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!why.isEmpty()) {
        message.SetError(prefix + QStringLiteral(" not started - ") + why);
        message["error"] = why;
        return false;
    }
    message.SetOk(prefix + QStringLiteral(" started"));
    return true;
}

bool CmdStop(ServiceMessage& message) {
    if (!message.Has("db")) {
        message.SetError(QStringLiteral("stop - db name is required"));
        return false;
    }
    const QString db = message.Get("db");
    const QString prefix = QStringLiteral("stop db:'") + db + u'\'';
    const auto known = [&] {
        std::lock_guard<std::mutex> held(TableLock());
        return TheKxTable().count(db) != 0;
    };
    const std::unique_lock<std::timed_mutex> writing = TakeModeWriteLock();
    if (!known()) {
        message.SetError(prefix + QStringLiteral(" does not exist"));
        return false;
    }
    if (!writing) {
        message.SetError(prefix + QStringLiteral(" not stopped - ") + ModeWriteBusyText());
        return false;
    }
    // Nothing changes unless db.ini takes the mode: a stop it did not keep would be undone by
    // the next start of the service.
    if (QString error; !SaveDatabaseMode(db, QStringLiteral("stopped"), &error)) {
        message.SetError(prefix + QStringLiteral(" not stopped - ") + error);
        return false;
    }
    std::lock_guard<std::mutex> held(TableLock());
    const auto it = TheKxTable().find(db);
    if (it == TheKxTable().end()) {
        message.SetError(prefix + QStringLiteral(" does not exist"));
        return false;
    }
    message.SetOk(QStringLiteral("db:'") + db + QStringLiteral("' stopping"));
    it->second->RequestStop(false);
    return true;
}

bool CmdDbInfo(ServiceMessage& message) {
    return ForwardToCollector(message, {"info db:'", "info db name is required", "INFO"}, false);
}

bool CmdDbCrash(ServiceMessage& message) {
    return ForwardToCollector(message, {"crash db:'", "crash db name is required", "CRASH"}, false);
}

bool CmdDownloadDataNow(ServiceMessage& message) {
    return ForwardToCollector(
        message, {"downloaddatanow db:'", "downloaddatanow - db name is required", "DOWNLOADDATANOW"}, true);
}
