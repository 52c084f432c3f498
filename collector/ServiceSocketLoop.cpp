#include "collector/ServiceSocketLoop.h"

#include "collector/Collector.h"
#include "collector/CollectorStatus.h"
#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "online/servicelink/ServiceProtocol.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The connection is served by a thread of its own, which goes on answering while the collector
// stops: a service that hears nothing would end the collector for silence.
std::mutex g_socketMutex;
std::condition_variable g_changed;
// The connection while it registers and answers, published so that another thread can shut it
// down. Only the serving thread closes it, under the mutex, so a shutdown never meets a reused
// number.
platform::SocketHandle g_socket = platform::kInvalidSocket;
std::atomic<bool> g_leave{false};
// Under g_socketMutex: the serving thread runs; it has answered "STOP".
bool g_serving = false;
bool g_stopAnswered = false;
// The connection that the stop goes on answering and the end's message goes to; under
// g_socketMutex.
platform::SocketHandle g_endLink = platform::kInvalidSocket;
// The database's name as the stop began: the stop frees the database while the connection is
// still answered. Under g_socketMutex.
QString g_endName;
// TellServiceEnd has begun: nothing but the end's message is sent from then on.
std::atomic<bool> g_ending{false};
// Held over each send on the connection, so that nothing follows the end's message.
std::timed_mutex g_sendMutex;
// The bound of each send on the connection: the service on this computer reads at once what it
// asked for, and the end waits for a send under way.
constexpr uint32_t kEndSendMs = 2000;

// Wakes the serving thread's wait for the next request. A receive on a socket that was shut down
// would first wait for the closed peer's grace time, so the thread waits here instead.
int WakeFd() {
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

void Wake() {
    if (WakeFd() >= 0)
        ::eventfd_write(WakeFd(), 1);
}

// False when woken instead (the connection to be dropped, the loop to leave, the end); true when
// a request (or the peer's close) came.
bool WaitForRequest(platform::SocketHandle socket) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, WakeFd() >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return true;
        if (fds[1].revents & POLLIN) {
            eventfd_t value = 0;
            ::eventfd_read(WakeFd(), &value);
            return false;
        }
        return true;
    }
}

// False (and the socket closed) when the loop is to leave.
bool Publish(platform::SocketHandle& socket) {
    std::lock_guard lock(g_socketMutex);
    if (g_leave.load()) {
        platform::CloseSocket(socket);
        return false;
    }
    g_socket = socket;
    // A drop asked for the connection before is over with it.
    eventfd_t stale = 0;
    if (WakeFd() >= 0)
        ::eventfd_read(WakeFd(), &stale);
    return true;
}

void CloseConnection(platform::SocketHandle& socket) {
    std::lock_guard lock(g_socketMutex);
    platform::CloseSocket(socket);
    g_socket = platform::kInvalidSocket;
}

QString DatabaseName() {
    const I_Db* db = CollectorDb.load();
    return db ? db->GetName() : g_CollectorDbName;
}

// The loop's caller goes on with the stop; the connection stays the serving thread's until the end.
void KeepForEnd(platform::SocketHandle socket, bool stopAnswered) {
    {
        std::lock_guard lock(g_socketMutex);
        if (g_endName.isNull())
            g_endName = DatabaseName();
        g_endLink = socket;
        g_socket = platform::kInvalidSocket;
        g_stopAnswered = g_stopAnswered || stopAnswered;
    }
    g_changed.notify_all();
}

// Whether the request names the unasked message among those its service knows.
bool ServiceKnows(const ServiceMessage& request, const char* command) {
    return request.Get(kServiceKnowsField).split(u',').contains(QString::fromLatin1(command));
}

ServiceMessage StoppingMessage() {
    ServiceMessage message(QString::fromLatin1(kCollectorStoppingCommand));
    std::lock_guard lock(g_socketMutex);
    message["db"] = g_endName;
    message["pid"] = QString::number(::getpid());
    return message;
}

enum class Sent { Yes, Failed, Ending };

// Every send of the serving thread: nothing once the end has begun.
Sent SendUnlessEnding(platform::SocketHandle socket, ServiceMessage& message) {
    std::lock_guard lock(g_sendMutex);
    if (g_ending.load())
        return Sent::Ending;
    return SendServiceMessage(socket, message) ? Sent::Yes : Sent::Failed;
}

// A send on the kept connection; false once the end has begun, when nothing more may go.
bool SendBeforeEnd(platform::SocketHandle socket, ServiceMessage& message) {
    const Sent sent = SendUnlessEnding(socket, message);
    if (sent == Sent::Failed)
        CollectorDbLog().ReportFormat(QStringLiteral("service socket err sending - '%s' - %d"),
                                      message.ToText(), errno);
    return sent != Sent::Ending;
}

// A stop by signal: a service that knows the word hears at once that the collector stops, and
// answers its consoles itself. An older one would take it for the reply to its next request.
void LeaveForEnd(platform::SocketHandle socket, bool stoppingKnown) {
    if (stoppingKnown) {
        ServiceMessage message = StoppingMessage();
        SendBeforeEnd(socket, message);
    }
    KeepForEnd(socket, false);
}

// Answers on the kept connection while the collector stops, until the end begins or the service
// closes it. Each request gets what its service expects: a "STOP" the word that the collector
// stops where the service knows it, else the reply an older service takes for the stop's
// acknowledgement; nothing is asked of the worker.
void AnswerWhileStopping(platform::SocketHandle socket, bool stoppingKnown) {
    IDbError& log = CollectorDbLog();
    ServiceMessage message;
    while (!g_ending.load()) {
        if (!WaitForRequest(socket))
            continue;
        // The end's shutdown of the receiving side ends a read in progress.
        if (g_ending.load() || !ReceiveServiceMessage(socket, message, kCollectorReplyWaitMs, kEndSendMs, 0))
            return;
        const QString command = message.Get("command");
        if (command != QLatin1String("INFO"))
            log.ReportFormat(QStringLiteral("Received %s"), message.ToText());
        bool tellStopping = false;
        if (command == QLatin1String("PING")) {
            // A service that names the word only now (its first "PING" came after the signal).
            tellStopping = !stoppingKnown && ServiceKnows(message, kCollectorStoppingCommand);
            stoppingKnown = stoppingKnown || tellStopping;
            message.SetOk(QString());
        } else if (command == QLatin1String("INFO")) {
            message.SetOk(QString::fromStdString(StatusDocumentText()));
        } else if (command == QLatin1String("STOP")) {
            if (stoppingKnown)
                message = StoppingMessage();
            else
                message.SetOk(QString());
        } else if (command == QLatin1String("DOWNLOADDATANOW") || command == QLatin1String("CRASH")) {
            // The stop's last pass stores what there is; the connection carries the end.
            message.SetOk(QString());
        } else {
            log.ReportFormat(QStringLiteral("Err unknown cmd %s"), message.ToText());
            message.SetError(QStringLiteral("Kx: Unknown command ") + command);
        }
        if (!SendBeforeEnd(socket, message))
            return;
        if (tellStopping) {
            ServiceMessage stopping = StoppingMessage();
            SendBeforeEnd(socket, stopping);
        }
    }
}

void ServeService(const QString& host, int port) {
    IDbError& log = CollectorDbLog();
    // Whatever way the thread ends, the end's message is free to go.
    struct Served {
        ~Served() {
            {
                std::lock_guard lock(g_socketMutex);
                g_serving = false;
            }
            g_changed.notify_all();
        }
    } served;
    for (;;) {
        platform::SocketHandle socket = platform::kInvalidSocket;
        while (!g_leave.load() && !ConnectServiceSocket(host, port, socket))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Publish(socket))
            return;
        // A service that stops reading costs the connection, never the serving thread.
        platform::SetSocketTimeouts(socket, 0, kEndSendMs);

        ServiceMessage message(QStringLiteral("kx"));
        message["db"] = DatabaseName();
        message["pid"] = QString::number(::getpid());
        message["mode"] = g_CollectorMode;
        log.ReportFormat(QStringLiteral("service socket sending"));
        if (const Sent sent = SendUnlessEnding(socket, message); sent != Sent::Yes) {
            if (sent == Sent::Failed)
                log.ReportFormat(QStringLiteral("service socket err sending - '%s' - %d"), message.ToText(),
                                 errno);
            CloseConnection(socket);
            continue;
        }
        log.ReportFormat(QStringLiteral("service socket is working.."));

        // Learnt anew on every connection: the service may have been replaced meanwhile.
        bool stoppingKnown = false;
        for (;;) {
            if (!WaitForRequest(socket)) {
                if (g_leave.load()) {
                    LeaveForEnd(socket, stoppingKnown);
                    AnswerWhileStopping(socket, stoppingKnown);
                    return;
                }
                CloseConnection(socket);
                break;
            }
            if (!ReceiveServiceMessage(socket, message)) {
                const int error = errno;
                if (g_leave.load()) {
                    // The end's shutdown of the receiving side may have cut the read short.
                    LeaveForEnd(socket, stoppingKnown);
                    AnswerWhileStopping(socket, stoppingKnown);
                    return;
                }
                CloseConnection(socket);
                log.ReportFormat(QStringLiteral("Err receiving cmd - %d"), error);
                break;
            }
            const QString command = message.Get("command");
            if (command != QLatin1String("INFO"))
                log.ReportFormat(QStringLiteral("Received %s"), message.ToText());
            if (command == QLatin1String("PING")) {
                stoppingKnown = stoppingKnown || ServiceKnows(message, kCollectorStoppingCommand);
                message.SetOk(QString());
            } else if (command == QLatin1String("INFO")) {
                message.SetOk(QString::fromStdString(StatusDocumentText()));
            } else if (command == QLatin1String("DOWNLOADDATANOW")) {
                RequestDownloadNow();
                message.SetOk(QString());
            } else if (command == QLatin1String("STOP") || command == QLatin1String("CRASH")) {
                const bool stop = command == QLatin1String("STOP");
                if (stop)
                    log.ReportFormat(QStringLiteral("Stop service RQ"));
                message.SetOk(QString());
                if (SendUnlessEnding(socket, message) == Sent::Failed)
                    log.ReportFormat(QStringLiteral("Err sending re ok - %d"), errno);
                if (stop) {
                    log.ReportFormat(QStringLiteral("Exiting socket thread..."));
                    KeepForEnd(socket, true);
                    AnswerWhileStopping(socket, stoppingKnown);
                    return;
                }
                CloseConnection(socket);
                // A crash test only costs the connection: register again and carry on.
                break;
            } else {
                log.ReportFormat(QStringLiteral("Err unknown cmd %s"), message.ToText());
                message.SetError(QStringLiteral("Kx: Unknown command ") + command);
            }
            if (const Sent sent = SendUnlessEnding(socket, message); sent != Sent::Yes) {
                if (sent == Sent::Failed)
                    log.ReportFormat(QStringLiteral("Err sending cmd - %d"), errno);
                CloseConnection(socket);
                break;
            }
        }
        if (g_leave.load())
            return;
    }
}

} // namespace

void DropServiceConnection() {
    std::lock_guard lock(g_socketMutex);
    if (g_socket != platform::kInvalidSocket) {
        // The wake-up first: the loop's wait must find it when the shutdown wakes it.
        Wake();
        platform::ShutdownSocket(g_socket);
    }
}

void LeaveServiceSocketLoop() {
    {
        std::lock_guard lock(g_socketMutex);
        g_leave.store(true);
        if (g_endName.isNull())
            g_endName = DatabaseName();
        // The serving thread reads on: the service's requests during the stop are answered.
        if (g_socket != platform::kInvalidSocket)
            Wake();
    }
    g_changed.notify_all();
}

bool IsServiceLinked() {
    std::lock_guard lock(g_socketMutex);
    return g_endLink != platform::kInvalidSocket || g_socket != platform::kInvalidSocket;
}

void TellServiceEnd(int exitCode, int valuesLost, const QString& told) {
    platform::SocketHandle socket = platform::kInvalidSocket;
    bool released = false;
    {
        std::unique_lock lock(g_socketMutex);
        g_ending.store(true);
        // No new connection either.
        g_leave.store(true);
        Wake();
        // Only the receiving side: the connection still carries the end's message.
        for (platform::SocketHandle served : {g_socket, g_endLink})
            if (served != platform::kInvalidSocket)
                ::shutdown(served, SHUT_RD);
        // A reply being sent has its send time; then the serving thread lets the connection go.
        released =
            g_changed.wait_for(lock, std::chrono::milliseconds(kEndSendMs + 1000), [] { return !g_serving; });
        std::swap(socket, g_endLink);
    }
    if (socket == platform::kInvalidSocket)
        return;
    ServiceMessage message(QString::fromLatin1(kCollectorEndCommand));
    message["db"] = DatabaseName();
    message["pid"] = QString::number(::getpid());
    message["code"] = QString::number(exitCode);
    message["lost"] = QString::number(valuesLost);
    if (!told.isEmpty())
        message["told"] = told;
    {
        // A reply that a peer reading byte by byte keeps going is not waited for past a send's
        // bound: the end goes without its message then.
        std::unique_lock lock(g_sendMutex, std::chrono::milliseconds(kEndSendMs));
        if (!lock.owns_lock() || !SendServiceMessage(socket, message))
            CollectorDbLog().ReportFormat(QStringLiteral("service socket err sending - '%s' - %d"),
                                          message.ToText(), lock.owns_lock() ? errno : ETIMEDOUT);
    }
    // A serving thread that did not let go may still wait on the number: it is only shut then.
    if (released)
        platform::CloseSocket(socket);
    else
        platform::ShutdownSocket(socket);
}

void ServiceSocketThread() {
    const int port = GetIniInt(GetModuleFolder() + QStringLiteral("service.ini"), QStringLiteral("Setup"),
                               QStringLiteral("ServiceSocket"), 39997);
    RunServiceSocketLoop(QStringLiteral("localhost"), port);
}

void RunServiceSocketLoop(const QString& host, int port) {
    CollectorDbLog().ReportFormat(QStringLiteral("Testing socket thread"));
    std::unique_lock lock(g_socketMutex);
    g_serving = true;
    std::thread(ServeService, host, port).detach();
    // Until the stop begins; the serving thread answers on.
    g_changed.wait(lock, [] { return g_leave.load() || g_stopAnswered || !g_serving; });
}
