// A stand-in collector for the service tests. It takes "-DB:" and "-MODE:" as the collector
// does, registers with the service on the port of the service.ini beside it and answers the
// service's requests. What it does comes from "<data folder>/kx_<hex of db>.cfg", read anew
// at every registration and request, one key=value a line:
//     exit=1          end at once after recording the arguments
//     run=N           end N seconds after the start
//     ignorestop=1    answer "STOP" but go on running
//     stopdelay=N     after "STOP", end only N seconds later
//     stoperr=TEXT    after "STOP", write the line to standard error before the end
//     stoperrlines=N  write it N times, each a line of its own with its number
//     stopexit=N      after "STOP", end with exit code N
//     silent=1        read requests and never answer
//     name=OTHER      register under another database name
//     registerdelayms=N  register only N ms after the start
//     registergate=PATH  register only once no file is at PATH (30 s at most)
//     crashdelayms=N  after "CRASH", register again only N ms later
//     selfstopms=N    on SIGTERM, tell the service that it stops and end N ms later
// "<data folder>/kx_<hex>.json" is its status document. It appends to "kx_<hex>.log" the line
// "args" followed by its arguments (separated by "|") and "req <command>" per request.
#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "online/servicelink/ServiceProtocol.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

QString g_base;

std::map<QString, QString> Behaviour() {
    std::map<QString, QString> values;
    QFile file(g_base + QStringLiteral(".cfg"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype at = line.indexOf('=');
            if (at > 0)
                values[QString::fromUtf8(line.left(at)).trimmed()] =
                    QString::fromUtf8(line.mid(at + 1)).trimmed();
        }
    return values;
}

void Record(const QString& line) {
    QFile file(g_base + QStringLiteral(".log"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// The registered connection, and the lock that keeps the main loop's replies and a word told
// from another thread apart.
std::atomic<platform::SocketHandle> g_socket{platform::kInvalidSocket};
std::mutex g_sending;

bool Send(platform::SocketHandle socket, ServiceMessage& message) {
    std::lock_guard<std::mutex> held(g_sending);
    return SendServiceMessage(socket, message);
}

// SIGTERM, blocked in every thread, is taken by a thread of its own that tells the service the
// collector stops, as the collector does, and ends the process ms later.
void StopBySignal(int ms) {
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
    std::thread([terminate, ms] {
        int taken = 0;
        sigwait(&terminate, &taken);
        ServiceMessage stopping(QString::fromLatin1(kCollectorStoppingCommand));
        Send(g_socket, stopping);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::_Exit(0);
    }).detach();
}

QString Status() {
    QFile file(g_base + QStringLiteral(".json"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("{}");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString db, mode;
    QStringList recorded;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromUtf8(argv[i]);
        recorded.append(argument);
        if (argument.startsWith(QLatin1String("-DB:")))
            db = argument.mid(4);
        else if (argument.startsWith(QLatin1String("-MODE:")))
            mode = argument.mid(6);
    }
    g_base = GetDataFolder() + QStringLiteral("/kx_") + QString::fromLatin1(db.toUtf8().toHex());
    Record(QStringLiteral("args|") + recorded.join(u'|'));
    std::map<QString, QString> behaviour = Behaviour();
    if (behaviour[QStringLiteral("exit")] == QLatin1String("1"))
        return 0;
    if (const int ms = behaviour[QStringLiteral("selfstopms")].toInt(); ms > 0)
        StopBySignal(ms);
    if (const int seconds = behaviour[QStringLiteral("run")].toInt(); seconds > 0)
        std::thread([seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::_Exit(0);
        }).detach();

    if (const int ms = behaviour[QStringLiteral("registerdelayms")].toInt(); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const QString gate = behaviour[QStringLiteral("registergate")];
    for (int i = 0; !gate.isEmpty() && i < 3000 && QFile::exists(gate); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int port = GetIniInt(GetModuleFolder() + QStringLiteral("service.ini"), QStringLiteral("Setup"),
                               QStringLiteral("ServiceSocket"), 39997);
    for (;;) {
        platform::SocketHandle socket = platform::kInvalidSocket;
        if (!ConnectServiceSocket(QStringLiteral("localhost"), port, socket)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        behaviour = Behaviour();
        ServiceMessage init(QStringLiteral("kx"));
        const QString name = behaviour[QStringLiteral("name")];
        init["db"] = name.isEmpty() ? db : name;
        init["pid"] = QString::number(::getpid());
        init["mode"] = mode.isEmpty() ? QStringLiteral("continue") : mode;
        if (!Send(socket, init)) {
            platform::CloseSocket(socket);
            continue;
        }
        g_socket = socket;
        for (;;) {
            ServiceMessage request;
            if (!ReceiveServiceMessage(socket, request))
                break;
            const QString command = request.Get("command");
            Record(QStringLiteral("req ") + command);
            behaviour = Behaviour();
            if (behaviour[QStringLiteral("silent")] == QLatin1String("1"))
                continue;
            if (command == QLatin1String("PING") || command == QLatin1String("DOWNLOADDATANOW")) {
                request.SetOk(QString());
            } else if (command == QLatin1String("INFO")) {
                request.SetOk(Status());
            } else if (command == QLatin1String("STOP")) {
                request.SetOk(QString());
                Send(socket, request);
                if (behaviour[QStringLiteral("ignorestop")] == QLatin1String("1"))
                    continue;
                platform::CloseSocket(socket);
                std::this_thread::sleep_for(
                    std::chrono::seconds(behaviour[QStringLiteral("stopdelay")].toInt()));
                if (const QString text = behaviour[QStringLiteral("stoperr")]; !text.isEmpty()) {
                    const int lines = behaviour[QStringLiteral("stoperrlines")].toInt();
                    if (lines <= 0)
                        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
                    for (int i = 1; i <= lines; ++i) {
                        std::fprintf(stderr, "%s %d\n", qUtf8Printable(text), i);
                        std::fflush(stderr);
                    }
                }
                return behaviour[QStringLiteral("stopexit")].toInt();
            } else if (command == QLatin1String("CRASH")) {
                request.SetOk(QString());
                Send(socket, request);
                platform::CloseSocket(socket);
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(behaviour[QStringLiteral("crashdelayms")].toInt()));
                break;
            } else {
                request.SetError(QStringLiteral("Kx: Unknown command ") + command);
            }
            Send(socket, request);
        }
        g_socket = platform::kInvalidSocket;
        platform::CloseSocket(socket);
    }
}
