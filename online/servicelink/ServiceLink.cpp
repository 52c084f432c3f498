#include "online/servicelink/ServiceLink.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "online/servicelink/ServiceProtocol.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A database's collector as the service's list last told it.
struct CollectorEntry {
    QString state;
    QString startError;
};

// The socket is read, used and closed only under lock, which is taken before the exchange
// lock, and the cache lives under the same lock: a closed socket number is reused at once by
// the next open of the program, so no caller may hold one that another has closed.
struct Link {
    std::mutex lock;
    platform::SocketHandle socket = platform::kInvalidSocket;
    std::map<QString, CollectorEntry> cache;

    // Guards the stop flag and the thread object; started is read under lock as well, so it is
    // written under both.
    std::mutex stopLock;
    std::condition_variable stopChanged;
    bool stopSignalled = false;
    std::thread thread;
    bool started = false;
};

// Never destroyed: a program that ends without stopping the link must not end in the
// destructor of a running thread.
Link& TheLink() {
    static auto* link = new Link;
    return *link;
}

QString ServiceIni() {
    return GetModuleFolder() + QStringLiteral("service.ini");
}

void DropSocket(Link& link) {
    platform::CloseSocket(link.socket);
}

// One pass: connect when needed, then poll the list. Runs under the link's lock.
void Pass(Link& link) {
    if (link.socket == platform::kInvalidSocket) {
        const QString ini = ServiceIni();
        const int port = GetIniInt(ini, QStringLiteral("Setup"), QStringLiteral("ServiceSocket"), 39997);
        const QString host = GetIniString(ini, QStringLiteral("Setup"), QStringLiteral("ServiceComputerIP"),
                                          QStringLiteral("localhost"));
        if (!ConnectServiceSocket(host, port, link.socket))
            return;
        ServiceMessage init(QStringLiteral("console"));
        if (!ExchangeServiceMessage(link.socket, init)) {
            DropSocket(link);
            return;
        }
    }
    ServiceMessage poll(QStringLiteral("dblist"));
    if (!ExchangeServiceMessage(link.socket, poll)) {
        DropSocket(link);
        return;
    }
    if (!poll.IsResultOk())
        return;
    // The list replaces the cache: a database that has left the service's list is gone here too.
    std::map<QString, CollectorEntry> states;
    for (const DbListEntry& entry : ParseDbListDocument(poll.GetResultInfoUtf8()))
        states[QString::fromStdString(entry.name)] = {QString::fromStdString(entry.state),
                                                      QString::fromStdString(entry.error)};
    link.cache.swap(states);
}

void LinkThread(Link& link) {
    for (;;) {
        {
            std::unique_lock<std::mutex> held(link.stopLock);
            if (link.stopChanged.wait_for(held, std::chrono::milliseconds(1000),
                                          [&] { return link.stopSignalled; }))
                break;
        }
        std::lock_guard<std::mutex> held(link.lock);
        Pass(link);
    }
    std::lock_guard<std::mutex> held(link.lock);
    DropSocket(link);
}

bool HasState(const QString& db, const char* state) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.lock);
    if (link.socket == platform::kInvalidSocket)
        return false;
    const auto it = link.cache.find(db);
    return it != link.cache.end() && it->second.state == QLatin1String(state);
}

// The shared steps of the command calls.
bool Command(ServiceMessage& message, QString& error) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.lock);
    if (link.socket == platform::kInvalidSocket) {
        error = QStringLiteral("service is not connected");
        return false;
    }
    if (!ExchangeServiceMessage(link.socket, message)) {
        const int code = errno;
        DropSocket(link);
        error = QStringLiteral("err sending command '") + message.ToText() + QStringLiteral("' wsaErr:") +
                QString::number(code);
        return false;
    }
    if (!message.IsResultOk()) {
        error = message.ToText();
        return false;
    }
    return true;
}

ServiceMessage DbCommand(const char* command, const QString& db) {
    ServiceMessage message{QString::fromLatin1(command)};
    message["db"] = db;
    return message;
}

} // namespace

bool StartServiceLink() {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.stopLock);
    if (link.started)
        return false;
    try {
        link.thread = std::thread(LinkThread, std::ref(link));
    } catch (const std::system_error&) {
        return false;
    }
    std::lock_guard<std::mutex> connection(link.lock);
    link.started = true;
    return true;
}

void StopServiceLink() {
    Link& link = TheLink();
    std::thread thread;
    {
        std::lock_guard<std::mutex> held(link.stopLock);
        link.stopSignalled = true;
        thread = std::move(link.thread);
    }
    link.stopChanged.notify_all();
    if (thread.joinable())
        thread.join();
}

bool IsServiceLinkConnected() {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.lock);
    return link.started && link.socket != platform::kInvalidSocket;
}

bool IsDbRunning(const QString& db) {
    return HasState(db, "running");
}

bool IsDbStopping(const QString& db) {
    return HasState(db, "stopping");
}

bool GetRunningDbs(QStringList& dbs) {
    dbs.clear();
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.lock);
    if (link.socket == platform::kInvalidSocket)
        return false;
    for (const auto& [name, entry] : link.cache)
        if (entry.state == QLatin1String("running"))
            dbs.append(name);
    return true;
}

bool SendStartDb(const QString& db, int mode, QString& error) {
    if (!IsServiceLinkConnected()) {
        error = QStringLiteral("service is not connected");
        return false;
    }
    if (mode != 0 && mode != 1) {
        error = QStringLiteral("unknown start mode");
        return false;
    }
    ServiceMessage message = DbCommand("start", db);
    message["mode"] = mode == 0 ? QStringLiteral("start") : QStringLiteral("continue");
    Link& link = TheLink();
    if (!Command(message, error)) {
        // The service tried and could not run the collector: told as a failed start, with its reason.
        if (message.Has("error") && !message.Get("error").isEmpty()) {
            std::lock_guard<std::mutex> held(link.lock);
            link.cache[db] = {QStringLiteral("starting"), message.Get("error")};
            return true;
        }
        return false;
    }
    // The service has taken the request: the list read before it tells nothing of this start.
    std::lock_guard<std::mutex> held(link.lock);
    link.cache[db] = {QStringLiteral("rqstart"), QString()};
    return true;
}

bool GetStartFailure(const QString& db, QString& reason) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.lock);
    if (link.socket == platform::kInvalidSocket)
        return false;
    const auto it = link.cache.find(db);
    if (it == link.cache.end() || it->second.startError.isEmpty())
        return false;
    reason = it->second.startError;
    return true;
}

bool SendStopDb(const QString& db, QString& error) {
    ServiceMessage message = DbCommand("stop", db);
    return Command(message, error);
}

bool SendDownloadDataNow(const QString& db, QString& error) {
    ServiceMessage message = DbCommand("downloaddatanow", db);
    return Command(message, error);
}

bool GetDbInfo(const QString& db, DbInfo& info, QString& error) {
    ServiceMessage message = DbCommand("dbinfo", db);
    if (!Command(message, error))
        return false;
    const DbInfoDocument document = ParseDbInfoDocument(message.GetResultInfoUtf8());
    info.state = document.state;
    info.lastDownload = document.lastDownload;
    return true;
}
