#include "online/servicelink/ServiceLink.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "online/servicelink/ServiceProtocol.h"
#include "platform/ProcessEnd.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <atomic>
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

// Two locks. io is held across every open of the socket and every exchange on it (the link
// thread's pass, a command call); state only for a moment and never across a wait, so that a
// query of the window never waits for the service. The socket number is written holding both,
// read under either: a stop shuts an exchange under way down through it, and a closed socket
// number is reused at once by the next open of the program, so it leaves the link before it
// is closed.
struct Link {
    std::timed_mutex io;
    std::mutex state;
    platform::SocketHandle socket = platform::kInvalidSocket;
    // The service took this console; the cache counts only then. Under state.
    bool registered = false;
    std::map<QString, CollectorEntry> cache;

    // Guards the stop flag and the thread object.
    std::mutex stopLock;
    std::condition_variable stopChanged;
    bool stopSignalled = false;
    std::thread thread;
    std::atomic<bool> started{false};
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

bool StopAsked(Link& link) {
    std::lock_guard<std::mutex> held(link.stopLock);
    return link.stopSignalled;
}

// Under io.
void DropSocket(Link& link) {
    platform::SocketHandle socket = platform::kInvalidSocket;
    {
        std::lock_guard<std::mutex> held(link.state);
        std::swap(socket, link.socket);
        link.registered = false;
    }
    platform::CloseSocket(socket);
}

// A service that has closed its end is not waited for: the link connects anew by itself, and a
// stop that shuts the socket down ends the exchange at once.
bool Exchange(platform::SocketHandle socket, ServiceMessage& message, int replyWaitMs = kConsoleReplyWaitMs) {
    return ExchangeServiceMessage(socket, message, replyWaitMs, 0);
}

// One pass: connect and register when needed, then poll the list. Runs under io.
void Pass(Link& link) {
    if (link.socket == platform::kInvalidSocket) {
        QString host;
        int port = 0;
        ReadServiceAddress(host, port);
        platform::SocketHandle socket = platform::kInvalidSocket;
        if (!ConnectServiceSocket(host, port, socket, kServiceLinkConnectWaitMs))
            return;
        {
            // Known to the link before the first exchange, so that a stop can cut it short.
            std::lock_guard<std::mutex> held(link.state);
            if (StopAsked(link)) {
                platform::CloseSocket(socket);
                return;
            }
            link.socket = socket;
        }
        ServiceMessage init(QStringLiteral("console"));
        if (!Exchange(link.socket, init)) {
            DropSocket(link);
            return;
        }
        std::lock_guard<std::mutex> held(link.state);
        link.registered = true;
    }
    ServiceMessage poll(QStringLiteral("dblist"));
    if (!Exchange(link.socket, poll)) {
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
    std::lock_guard<std::mutex> held(link.state);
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
        std::lock_guard<std::timed_mutex> held(link.io);
        Pass(link);
    }
    std::lock_guard<std::timed_mutex> held(link.io);
    DropSocket(link);
}

bool HasState(const QString& db, const char* state) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.state);
    if (!link.registered)
        return false;
    const auto it = link.cache.find(db);
    return it != link.cache.end() && it->second.state == QLatin1String(state);
}

// While a command's exchange is under way, the program's end or the user's close of a window asked
// since it began cuts it short as the link's stop does: the socket is shut down, and the answer is
// waited for no more. One asked before is the caller's to know of. The socket stays the link's
// (io is held) until the watch has ended.
class CutWatch {
public:
    explicit CutWatch(platform::SocketHandle socket)
        : m_endBefore(platform::ProcessEndAsked()), m_cutBefore(platform::WaitsCutAsked()) {
        try {
            m_thread = std::thread([this, socket] { Watch(socket); });
        } catch (const std::system_error&) {
            // Without a watch the exchange still ends at its bound.
        }
    }
    ~CutWatch() { End(); }
    CutWatch(const CutWatch&) = delete;
    CutWatch& operator=(const CutWatch&) = delete;
    // Ends the watch; true when it cut the exchange.
    bool End() {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_cut;
    }

private:
    bool Asked() const {
        return (platform::ProcessEndAsked() && !m_endBefore) || (platform::WaitsCutAsked() && !m_cutBefore);
    }
    void Watch(platform::SocketHandle socket) {
        std::unique_lock<std::mutex> held(m_lock);
        while (!m_done) {
            if (Asked()) {
                m_cut = true;
                platform::ShutdownSocket(socket);
                return;
            }
            m_changed.wait_for(held, std::chrono::milliseconds(20));
        }
    }

    const bool m_endBefore;
    const bool m_cutBefore;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    // Written by the watch's thread, read after it was joined.
    bool m_cut = false;
    std::thread m_thread;
};

// The shared steps of the command calls. A poll of the link may be waiting for a service that
// does not answer: the call waits for the connection no longer than its own bound, and the
// exchange gets what is left of it. A time-out is told in words, never as the cleared message.
bool Command(ServiceMessage& message, QString& error, int boundMs = kServiceCommandWaitMs,
             ServiceCommandEnd* end = nullptr) {
    using Clock = std::chrono::steady_clock;
    Link& link = TheLink();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    const auto ended = [&](ServiceCommandEnd how) {
        if (end)
            *end = how;
        return how == ServiceCommandEnd::Answered && message.IsResultOk();
    };
    const auto noAnswer = [&](ServiceCommandEnd how) {
        error = QStringLiteral("the service did not answer within %1 s").arg(boundMs / 1000);
        return ended(how);
    };
    std::unique_lock<std::timed_mutex> io(link.io, std::defer_lock);
    // In slices: neither the program's end nor the user's close of a window waits for the bound.
    while (!io.try_lock_until(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)))) {
        if (platform::WaitsCutAsked()) {
            error = QString::fromLatin1(platform::WaitsCutReason());
            return ended(ServiceCommandEnd::NotSent);
        }
        if (Clock::now() >= deadline)
            return noAnswer(ServiceCommandEnd::NotSent);
    }
    {
        std::lock_guard<std::mutex> held(link.state);
        if (!link.registered) {
            error = QStringLiteral("service is not connected");
            return ended(ServiceCommandEnd::NotSent);
        }
    }
    // Rounded up: an exchange that runs out ends at or after the deadline, so it reads as no answer.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return noAnswer(ServiceCommandEnd::NotSent);
    CutWatch watch(link.socket);
    const bool exchanged = Exchange(link.socket, message, int(left));
    const int code = errno;
    const bool cut = watch.End();
    // Cut just after the answer came: the answer counts, the shut connection does not.
    if (cut && exchanged)
        DropSocket(link);
    if (!exchanged) {
        // A late answer would be read as the next one's: the connection ends here.
        DropSocket(link);
        if (cut) {
            error = QString::fromLatin1(platform::WaitsCutReason());
            return ended(ServiceCommandEnd::Unanswered);
        }
        if (Clock::now() >= deadline)
            return noAnswer(ServiceCommandEnd::Unanswered);
        error = QStringLiteral("err sending command '") + message.ToText() + QStringLiteral("' wsaErr:") +
                QString::number(code);
        return ended(ServiceCommandEnd::Unanswered);
    }
    if (!message.IsResultOk())
        error = message.ToText();
    return ended(ServiceCommandEnd::Answered);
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
    {
        // An exchange under way with a service that does not answer ends now, not at its bound.
        std::lock_guard<std::mutex> held(link.state);
        if (link.socket != platform::kInvalidSocket)
            platform::ShutdownSocket(link.socket);
    }
    if (thread.joinable())
        thread.join();
}

void ReadServiceAddress(QString& host, int& port) {
    const QString ini = ServiceIni();
    port = GetIniInt(ini, QStringLiteral("Setup"), QStringLiteral("ServiceSocket"), 39997);
    host = GetIniString(ini, QStringLiteral("Setup"), QStringLiteral("ServiceComputerIP"),
                        QStringLiteral("localhost"));
}

bool IsServiceOnThisMachine() {
    QString host;
    int port = 0;
    ReadServiceAddress(host, port);
    return platform::IsHostThisMachine(host);
}

bool IsServiceLinkConnected() {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.state);
    return link.started && link.registered;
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
    std::lock_guard<std::mutex> held(link.state);
    if (!link.registered)
        return false;
    for (const auto& [name, entry] : link.cache)
        if (entry.state == QLatin1String("running"))
            dbs.append(name);
    return true;
}

bool SendStartDb(const QString& db, int mode, QString& error, ServiceCommandEnd* end) {
    if (end)
        *end = ServiceCommandEnd::NotSent;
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
    if (!Command(message, error, kServiceCommandWaitMs, end)) {
        // The service tried and could not run the collector: told as a failed start, with its reason.
        if (message.Has("error") && !message.Get("error").isEmpty()) {
            std::lock_guard<std::mutex> held(link.state);
            link.cache[db] = {QStringLiteral("starting"), message.Get("error")};
            return true;
        }
        return false;
    }
    // The service has taken the request: the list read before it tells nothing of this start.
    std::lock_guard<std::mutex> held(link.state);
    link.cache[db] = {QStringLiteral("rqstart"), QString()};
    return true;
}

bool GetStartFailure(const QString& db, QString& reason) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> held(link.state);
    if (!link.registered)
        return false;
    const auto it = link.cache.find(db);
    if (it == link.cache.end() || it->second.startError.isEmpty())
        return false;
    reason = it->second.startError;
    return true;
}

bool SendStopDb(const QString& db, QString& error, ServiceCommandEnd* end) {
    ServiceMessage message = DbCommand("stop", db);
    return Command(message, error, kServiceCommandWaitMs, end);
}

bool SendDownloadDataNow(const QString& db, QString& error) {
    ServiceMessage message = DbCommand("downloaddatanow", db);
    return Command(message, error, kForwardedCommandWaitMs);
}

bool GetDbInfo(const QString& db, DbInfo& info, QString& error) {
    ServiceMessage message = DbCommand("dbinfo", db);
    if (!Command(message, error, kForwardedCommandWaitMs))
        return false;
    const DbInfoDocument document = ParseDbInfoDocument(message.GetResultInfoUtf8());
    info.state = document.state;
    info.lastDownload = document.lastDownload;
    return true;
}
