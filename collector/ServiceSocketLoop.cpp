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
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The loop's socket, published so that another thread can shut it down. Only the loop's
// thread closes it, under the same mutex, so a shutdown never meets a reused number.
std::mutex g_socketMutex;
platform::SocketHandle g_socket = platform::kInvalidSocket;
std::atomic<bool> g_leave{false};
// The connection that the loop left with, for the end's message; under g_socketMutex.
platform::SocketHandle g_endLink = platform::kInvalidSocket;

// Wakes the loop's wait for the next request. A receive on a socket that was shut down would
// first wait for the closed peer's grace time, so the loop waits here instead.
int WakeFd() {
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

// False when the connection is to be dropped; true when a request (or the peer's close) came.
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

// The loop ends but the service is to hear of the collector's end on it.
void KeepForEnd(platform::SocketHandle& socket) {
    std::lock_guard lock(g_socketMutex);
    platform::CloseSocket(g_endLink);
    g_endLink = socket;
    socket = platform::kInvalidSocket;
    g_socket = platform::kInvalidSocket;
}

QString DatabaseName() {
    const I_Db* db = CollectorDb.load();
    return db ? db->GetName() : g_CollectorDbName;
}

// Whether the request names the unasked message among those its service knows.
bool ServiceKnows(const ServiceMessage& request, const char* command) {
    return request.Get(kServiceKnowsField).split(u',').contains(QString::fromLatin1(command));
}

// A stop by signal: a service that knows the word hears at once that requests are read no more,
// and answers its consoles itself instead of waiting for replies that do not come. An older one
// would take it for the reply to its next request. The end's message follows on the same
// connection.
void LeaveForEnd(platform::SocketHandle& socket, bool stoppingKnown) {
    constexpr uint32_t kEndSendMs = 2000;
    platform::SetSocketTimeouts(socket, 0, kEndSendMs);
    if (stoppingKnown) {
        ServiceMessage message(QString::fromLatin1(kCollectorStoppingCommand));
        message["db"] = DatabaseName();
        message["pid"] = QString::number(::getpid());
        if (!SendServiceMessage(socket, message))
            CollectorDbLog().ReportFormat(QStringLiteral("service socket err sending - '%s' - %d"),
                                          message.ToText(), errno);
    }
    KeepForEnd(socket);
}

} // namespace

void DropServiceConnection() {
    std::lock_guard lock(g_socketMutex);
    if (g_socket != platform::kInvalidSocket) {
        // The wake-up first: the loop's wait must find it when the shutdown wakes it.
        if (WakeFd() >= 0)
            ::eventfd_write(WakeFd(), 1);
        platform::ShutdownSocket(g_socket);
    }
}

void LeaveServiceSocketLoop() {
    g_leave.store(true);
    std::lock_guard lock(g_socketMutex);
    if (g_socket != platform::kInvalidSocket) {
        if (WakeFd() >= 0)
            ::eventfd_write(WakeFd(), 1);
        // Only the receiving side: the connection still carries the end's message.
        ::shutdown(g_socket, SHUT_RD);
    }
}

void TellServiceEnd(int exitCode, int valuesLost, const QString& told) {
    platform::SocketHandle socket = platform::kInvalidSocket;
    {
        std::lock_guard lock(g_socketMutex);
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
    if (!SendServiceMessage(socket, message))
        CollectorDbLog().ReportFormat(QStringLiteral("service socket err sending - '%s' - %d"),
                                      message.ToText(), errno);
    platform::CloseSocket(socket);
}

void ServiceSocketThread() {
    const int port = GetIniInt(GetModuleFolder() + QStringLiteral("service.ini"), QStringLiteral("Setup"),
                               QStringLiteral("ServiceSocket"), 39997);
    RunServiceSocketLoop(QStringLiteral("localhost"), port);
}

void RunServiceSocketLoop(const QString& host, int port) {
    IDbError& log = CollectorDbLog();
    log.ReportFormat(QStringLiteral("Testing socket thread"));
    for (;;) {
        platform::SocketHandle socket = platform::kInvalidSocket;
        while (!g_leave.load() && !ConnectServiceSocket(host, port, socket))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Publish(socket))
            return;

        ServiceMessage message(QStringLiteral("kx"));
        message["db"] = DatabaseName();
        message["pid"] = QString::number(::getpid());
        message["mode"] = g_CollectorMode;
        log.ReportFormat(QStringLiteral("service socket sending"));
        if (!SendServiceMessage(socket, message)) {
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
                    return;
                }
                CloseConnection(socket);
                break;
            }
            if (!ReceiveServiceMessage(socket, message)) {
                const int error = errno;
                if (g_leave.load()) {
                    // The receive may have ended on the leave's shutdown of the receiving side.
                    LeaveForEnd(socket, stoppingKnown);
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
                if (!SendServiceMessage(socket, message))
                    log.ReportFormat(QStringLiteral("Err sending re ok - %d"), errno);
                if (stop) {
                    KeepForEnd(socket);
                    log.ReportFormat(QStringLiteral("Exiting socket thread..."));
                    return;
                }
                CloseConnection(socket);
                // A crash test only costs the connection: register again and carry on.
                break;
            } else {
                log.ReportFormat(QStringLiteral("Err unknown cmd %s"), message.ToText());
                message.SetError(QStringLiteral("Kx: Unknown command ") + command);
            }
            if (!SendServiceMessage(socket, message)) {
                log.ReportFormat(QStringLiteral("Err sending cmd - %d"), errno);
                CloseConnection(socket);
                break;
            }
        }
        if (g_leave.load())
            return;
    }
}
