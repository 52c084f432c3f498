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
#include <atomic>
#include <cerrno>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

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

// The peer's own end as /proc/net/tcp lists it; false for a peer that is not on loopback.
struct Peer {
    bool loopback = false;
    bool listed = false;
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
        ServiceLog("Socket %d - cant identify pid '%s'", socket, qUtf8Printable(message.ToText()));
        platform::CloseSocket(socket);
        return;
    }
    const QString db = message.Get("db");
    const int pid = message.Get("pid").toInt();
    const QString mode = message.Get("mode");
    if (!IsValidDatabaseName(db)) {
        ServiceLog("Socket %d - kx:%s -- invalid db name", socket, qUtf8Printable(db));
        platform::CloseSocket(socket);
        return;
    }
    if (!IsVerifiedCollector(peer, pid)) {
        ServiceLog("Socket %d - kx:%s, pid:%d -- not a collector !!", socket, qUtf8Printable(db), pid);
        platform::CloseSocket(socket);
        return;
    }
    std::lock_guard<std::mutex> held(TableLock());
    KxTable& table = TheKxTable();
    const auto known = table.find(db);
    if (known != table.end()) {
        ServiceLog("Socket %d - kx:%s", socket, qUtf8Printable(db));
        Kx* kx = known->second;
        const int handle = kx->processId == pid && kx->IsAlive() ? kx->processHandle.load()
                                                                 : platform::OpenProcessHandle(pid);
        kx->AttachProcess(socket, pid, handle);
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
        SaveDatabaseMode(oldName, QStringLiteral("stopped"));
        moved->name = db;
        moved->AttachProcess(socket, pid, moved->processHandle.load());
        SaveDatabaseMode(db, QStringLiteral("continue"));
        table[db] = moved;
        table[oldName] = new Kx(oldName, QStringLiteral("stopped"));
        return;
    }
    if (!mode.isEmpty()) {
        SaveDatabaseMode(db, mode);
        Kx* kx = new Kx(db, mode);
        kx->AttachProcess(socket, pid, platform::OpenProcessHandle(pid));
        table[db] = kx;
        ServiceLog("Socket %d - kx:%s, pid:%d, mode:%s -- DB added", socket, qUtf8Printable(db), pid,
                   qUtf8Printable(mode));
        return;
    }
    ServiceLog("Socket %d - kx:%s, pid:%d -- DB not found !!", socket, qUtf8Printable(db), pid);
    platform::CloseSocket(socket);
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
        if (!ExchangeWithCollector(kx, request)) {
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

// Connections served at once. A registered collector's connection is not one of them, nor is
// the new connection of a record's process that registers again.
constexpr int kMaxSessions = 64;
std::atomic<int> g_sessions{0};

bool IsFromACollectorOfTheTable(platform::SocketHandle socket) {
    const Peer peer = DescribePeer(socket);
    if (!peer.loopback || !peer.listed)
        return false;
    std::lock_guard<std::mutex> held(TableLock());
    for (const auto& [name, kx] : TheKxTable())
        if (kx->processId > 0 && kx->IsAlive() && platform::ProcessHoldsSocket(kx->processId, peer.inode))
            return true;
    return false;
}

int ConnectionTimeoutMs() {
    return GetConnectionTimeoutSec() * 1000;
}

} // namespace

void ServerThread() {
    ServiceLog("Communication running...");
    for (;;) {
        const int listening = g_listeningSocket;
        if (listening == platform::kInvalidSocket)
            break;
        // A closed socket wakes no accept: look at the value between short waits.
        platform::SocketHandle socket = platform::AcceptTcpSocket(listening, 100);
        if (socket == platform::kInvalidSocket)
            continue;
        // Only a full hub looks for the peer among the collectors' processes.
        const bool counted = g_sessions.load() < kMaxSessions || !IsFromACollectorOfTheTable(socket);
        if (counted && g_sessions.load() >= kMaxSessions) {
            ServiceLog("Socket %d - too many connections (%d), closed", socket, kMaxSessions);
            platform::CloseSocket(socket);
            continue;
        }
        ServiceLog("Socket %d accepted ...", socket);
        if (counted)
            ++g_sessions;
        std::thread([socket, counted] {
            SocketSession(socket);
            if (counted)
                --g_sessions;
        }).detach();
    }
    ServiceLog("Communication closed...");
}

void SocketSession(platform::SocketHandle socket) {
    const Peer peer = DescribePeer(socket);
    if (peer.loopback && !SameUserOrRoot(peer)) {
        ServiceLog("Socket %d - peer of another user refused", socket);
        platform::CloseSocket(socket);
        return;
    }
    ServiceLog("Socket %d - waiting for init message", socket);
    ServiceMessage message;
    if (!ReceiveServiceMessage(socket, message, ConnectionTimeoutMs(), ConnectionTimeoutMs(), 0)) {
        ServiceLog("Socket %d - msg err(%d)", socket, errno);
        platform::CloseSocket(socket);
        return;
    }
    const QString command = message.Get("command");
    if (command == QLatin1String("console")) {
        ServiceLog("Socket %d - console", socket);
        message.SetOk(QStringLiteral("Switching to console mode"));
        if (SendServiceMessage(socket, message)) {
            ConsoleCommandLoop(socket);
        } else {
            ServiceLog("Err sending response %s", qUtf8Printable(message.ToText()));
            platform::CloseSocket(socket);
        }
    } else if (command == QLatin1String("kx")) {
        Register(socket, message, peer);
    } else {
        ServiceLog("Socket %d - unknown init msg - '%s'", socket, qUtf8Printable(command));
        platform::CloseSocket(socket);
    }
}

void ConsoleCommandLoop(platform::SocketHandle socket) {
    for (;;) {
        ServiceMessage message;
        // A peer that has closed gives its place up at once.
        if (!ReceiveServiceMessage(socket, message, kWaitWithoutLimit, ConnectionTimeoutMs(), 0)) {
            ServiceLog("Socket %d - msg err(%d)", socket, errno);
            platform::CloseSocket(socket);
            return;
        }
        const QString command = message.Get("command");
        if (command == QLatin1String("exit") || command == QLatin1String("exit;")) {
            platform::CloseSocket(socket);
            return;
        }
        // Not a way for any peer to end the service: a fatal signal shows the crash report.
        if (command == QLatin1String("crash") || command == QLatin1String("crash;")) {
            ServiceLog("Socket %d - crash refused", socket);
            platform::CloseSocket(socket);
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
            root[Utf8(name)] = entry;
        }
    }
    std::ostringstream out;
    Json::StyledStreamWriter writer("\t");
    writer.write(out, root);
    message.SetOk(QString::fromStdString(out.str()));
    return true;
}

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
    std::lock_guard<std::mutex> held(TableLock());
    KxTable& table = TheKxTable();
    Kx*& kx = table[db];
    if (!kx)
        kx = new Kx(db, message.Get("mode"));
    if (kx->IsAlive()) {
        message.SetError(QStringLiteral("start db:'") + db + QStringLiteral("' is running already"));
        return false;
    }
    kx->RequestStart(message.Has("mode") ? message.Get("mode") : QStringLiteral("continue"));
    message.SetOk(QStringLiteral("start db:'") + kx->name + QStringLiteral("' started"));
    return true;
}

bool CmdStop(ServiceMessage& message) {
    if (!message.Has("db")) {
        message.SetError(QStringLiteral("stop - db name is required"));
        return false;
    }
    const QString db = message.Get("db");
    std::lock_guard<std::mutex> held(TableLock());
    const auto it = TheKxTable().find(db);
    if (it == TheKxTable().end()) {
        message.SetError(QStringLiteral("stop db:'") + db + QStringLiteral("' does not exist"));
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
