#include "service/ServiceMain.h"

#include "online/servicelink/ServiceProtocol.h"
#include "service/ServiceSettings.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>

namespace {

void Write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

constexpr qsizetype kLongestWord = 39;

bool OpenConsole(const QString& host, int port, platform::SocketHandle& socket) {
    if (!ConnectServiceSocket(host, port, socket)) {
        Write(QString::asprintf("Err connecting to %s:%d - Err:%d\r\n", qUtf8Printable(host), port, errno));
        return false;
    }
    ServiceMessage init(QStringLiteral("console"));
    if (!ExchangeServiceMessage(socket, init)) {
        Write(QString::asprintf("Err sending command console - %d\r\n", errno));
        return false;
    }
    return true;
}

// The hub ends a console that stays silent past its idle time: whether it has, before the next
// command goes out (nothing is waiting to be read on a console between its commands).
bool ClosedByTheService(platform::SocketHandle socket) {
    pollfd pfd{socket, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0)
        return false;
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

} // namespace

int ServiceCommandClient(int argc, char** argv) {
    Write(QStringLiteral("CMD client"));
    std::map<QString, QString> arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromUtf8(argv[i]);
        const qsizetype colon = argument.indexOf(u':');
        if (colon < 0)
            arguments[argument] = QString();
        else
            arguments[argument.left(colon)] = argument.mid(colon + 1);
    }
    const auto server = arguments.find(QStringLiteral("-server"));
    const QString host = server != arguments.end() ? server->second : QStringLiteral("localhost");
    const auto portArgument = arguments.find(QStringLiteral("-port"));
    const int port = portArgument != arguments.end() ? std::atoi(portArgument->second.toUtf8().constData())
                                                     : GetServiceSocket();

    platform::SocketHandle socket = platform::kInvalidSocket;
    if (!OpenConsole(host, port, socket)) {
        if (socket != platform::kInvalidSocket)
            std::cin.get();
        return 0;
    }
    for (;;) {
        Write(QStringLiteral("\r\nCMD:"));
        std::string word;
        if (!(std::cin >> word))
            return 0;
        const QString typed = QString::fromStdString(word);
        QStringList parts = typed.split(u':');
        if (typed.endsWith(u':'))
            parts.removeLast();
        if (typed.size() > kLongestWord || parts.isEmpty() || parts.size() > 2) {
            Write(QStringLiteral("'command' or 'command:dbname' is required\r\n"));
            continue;
        }
        ServiceMessage message(parts[0]);
        if (parts.size() == 2)
            message["db"] = parts[1];
        if (ClosedByTheService(socket)) {
            platform::CloseSocket(socket);
            if (!OpenConsole(host, port, socket))
                return 0;
        }
        if (!ExchangeServiceMessage(socket, message)) {
            const int error = errno;
            Write(QString::asprintf("Err sending command '%s' - %d - '%s'\r\n", qUtf8Printable(typed), error,
                                    qUtf8Printable(message.ToText())));
            return 0;
        }
        Write(QStringLiteral("RE:\r\n") + message.ToText() + QStringLiteral("\r\n"));
    }
}
