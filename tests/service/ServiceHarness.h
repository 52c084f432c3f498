#pragma once

// The service program run from a temporary installation root of its own, with the test
// collector as its "Stornet", and helpers to talk to it.
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "online/servicelink/ServiceProtocol.h"
#include "platform/Utf16Le.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace servicetest {

inline int FreePort() {
    return testsupport::ReserveLoopbackPort();
}

// Keeps the port from other processes while no service of the test listens on it (before
// the start, between a stop and the next start): a socket bound to it without listening. The
// system hands a bound port to no other bind to port 0 nor to a connection's own end, and the
// service, which binds with SO_REUSEADDR, still can.
class PortHold {
public:
    explicit PortHold(int port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int one = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_TRUE(m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            << "port " << port << ": " << errno;
    }
    ~PortHold() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

private:
    int m_fd;
};

// JSON arrays and objects nested depth deep, each level one or the other as random draws.
inline std::string NestedJson(int depth, std::mt19937& random) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        const bool array = random() % 2;
        open += array ? "[" : "{\"k\":";
        close.insert(close.begin(), array ? ']' : '}');
    }
    return open + "1" + close;
}

inline bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The lines of text that contain the key texts, in the order given: true when each comes
// after the one before.
inline bool InOrder(const QString& text, const QStringList& keys) {
    qsizetype at = 0;
    for (const QString& key : keys) {
        at = text.indexOf(key, at);
        if (at < 0)
            return false;
        at += key.size();
    }
    return true;
}

inline bool CopyExecutable(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The files of the test collector for one database.
inline QString CollectorBase(const QString& db) {
    return GetDataFolder() + QStringLiteral("/kx_") + QString::fromLatin1(db.toUtf8().toHex());
}
inline void SetBehaviour(const QString& db, const QByteArray& text) {
    QDir().mkpath(GetDataFolder());
    ASSERT_TRUE(testsupport::WriteBytes(CollectorBase(db) + QStringLiteral(".cfg"), text));
}
inline void SetStatus(const QString& db, const QByteArray& json) {
    QDir().mkpath(GetDataFolder());
    ASSERT_TRUE(testsupport::WriteBytes(CollectorBase(db) + QStringLiteral(".json"), json));
}
inline QList<QByteArray> CollectorRecords(const QString& db) {
    QList<QByteArray> lines = testsupport::ReadBytes(CollectorBase(db) + QStringLiteral(".log")).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}
inline int CountRecords(const QString& db, const QByteArray& prefix) {
    int n = 0;
    for (const QByteArray& line : CollectorRecords(db))
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}
// The count once it reaches n or the time is up: a collector writes its record of a request
// on its own time.
inline int CountRecordsWithin(const QString& db, const QByteArray& prefix, int n, int ms) {
    QElapsedTimer timer;
    timer.start();
    int count = CountRecords(db, prefix);
    while (count < n && timer.elapsed() < ms) {
        QThread::msleep(20);
        count = CountRecords(db, prefix);
    }
    return count;
}
inline void WriteDbIni(const QByteArray& text) {
    QDir().mkpath(QFileInfo(GetDbIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetDbIniPath(), text));
}

// A console connection to the hub.
class Console {
public:
    explicit Console(int port) {
        if (ConnectServiceSocket(QStringLiteral("127.0.0.1"), port, m_socket)) {
            ServiceMessage init(QStringLiteral("console"));
            m_ok = ExchangeServiceMessage(m_socket, init) && init.IsResultOk();
        }
    }
    ~Console() { platform::CloseSocket(m_socket); }
    bool ok() const { return m_ok; }
    platform::SocketHandle socket() const { return m_socket; }
    ServiceMessage Send(const QString& command, const QString& db = QString(), bool withDb = false) {
        ServiceMessage message(command);
        if (withDb || !db.isEmpty())
            message["db"] = db;
        m_lastOk = ExchangeServiceMessage(m_socket, message);
        return message;
    }
    bool lastOk() const { return m_lastOk; }

private:
    platform::SocketHandle m_socket = platform::kInvalidSocket;
    bool m_ok = false;
    bool m_lastOk = false;
};

// The database's entry in the service's list; empty when it has none.
inline DbListEntry Listed(int port, const std::string& db) {
    Console console(port);
    for (DbListEntry& entry : ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8()))
        if (entry.name == db)
            return entry;
    return {};
}

// The database's entry once the service lists it in the state; the last one read when the time is
// up.
inline DbListEntry ListedWhen(int port, const std::string& db, const std::string& state, int ms) {
    DbListEntry entry;
    WaitUntil(
        [&] {
            entry = Listed(port, db);
            return entry.state == state;
        },
        ms);
    return entry;
}

class ServiceRoot {
public:
    ServiceRoot() : m_port(FreePort()) {
        EXPECT_TRUE(CopyExecutable(QStringLiteral(ORVEX_SERVICE_PROGRAM), program()));
        EXPECT_TRUE(CopyExecutable(QStringLiteral(ORVEX_TEST_COLLECTOR), collector()));
        // The log lies in the data folder, which the roots of one test process share: each
        // root begins with none.
        QFile::remove(log());
    }
    ~ServiceRoot() {
        Stop();
        if (m_wroteCfg)
            QFile::remove(GetCfgIniPath());
        // Collectors of the test: none may outlive it.
        for (pid_t pid : CollectorPids())
            ::kill(pid, SIGKILL);
    }
    QString path() const { return m_root.path(); }
    QString program() const { return m_root.file(QStringLiteral("Stornet_Service")); }
    QString collector() const { return m_root.file(QStringLiteral("Stornet")); }
    QString log() const { return GetLogFolder() + QStringLiteral("/Kx_Service.log"); }
    int port() const { return m_port; }

    // service.ini with the port and the given lines of "Setup".
    void WriteIni(const QByteArray& lines = "WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\n") {
        ASSERT_TRUE(
            testsupport::WriteBytes(m_root.file(QStringLiteral("service.ini")),
                                    "[Setup]\nServiceSocket=" + QByteArray::number(m_port) + "\n" + lines));
    }
    // The collectors' stop time-out ("StopToutSec" of cfg.ini), which the service's stop waits
    // for; cfg.ini goes with the root.
    void WriteCollectorStopTout(int seconds) {
        QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
        ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(),
                                            "[KX]\nStopToutSec=" + QByteArray::number(seconds) + "\n"));
        m_wroteCfg = true;
    }
    // The service's standard error is kept for ErrorText from the next start on.
    void KeepErrors() { m_keepErrors = true; }
    // The service's standard error goes to the file at path (a pipe, say) from the next start on.
    void SendErrorsTo(const QString& path) { m_errorFile = path; }
    // An environment variable of the service from the next start on.
    void SetEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    QString ErrorText() {
        if (m_process && m_keepErrors)
            m_errors += QString::fromUtf8(m_process->readAllStandardError());
        return m_errors;
    }
    bool Start(const QStringList& arguments = {QStringLiteral("--service")}) {
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(program());
        m_process->setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(m_environment);
        m_process->setProcessEnvironment(environment);
        m_process->setProcessChannelMode(m_keepErrors || !m_errorFile.isEmpty()
                                             ? QProcess::ForwardedOutputChannel
                                             : QProcess::ForwardedChannels);
        if (!m_errorFile.isEmpty())
            m_process->setStandardErrorFile(m_errorFile, QIODevice::Append);
        m_process->start();
        return m_process->waitForStarted(5000);
    }
    // Started and listening: a new "STARTED" line, when the log holds earlier runs.
    bool StartAndListen() {
        const int before = CountLog(QStringLiteral("STARTED"));
        return Start() && WaitUntil([&] { return CountLog(QStringLiteral("STARTED")) > before; }, 5000);
    }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    // SIGTERM; the exit code, or -1 when it did not end within the time.
    int Stop(int waitMs = 15000) {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return m_process ? m_process->exitCode() : -1;
        ::kill(static_cast<pid_t>(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(waitMs))
            return -1;
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }
    void Kill() {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process->processId()), SIGKILL);
            m_process->waitForFinished(5000);
        }
    }
    QProcess& process() { return *m_process; }
    QString LogText() const { return testsupport::ReadUtf16LeText(log()); }
    bool WaitForLog(const QString& text, int ms) const {
        return WaitUntil([&] { return LogText().contains(text); }, ms);
    }
    int CountLog(const QString& text) const { return LogText().count(text); }
    // The test collectors that run from this root.
    std::vector<pid_t> CollectorPids() const {
        std::vector<pid_t> pids;
        const QString target = QFileInfo(collector()).canonicalFilePath();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const int pid = entry.toInt(&number);
            if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == target &&
                !target.isEmpty()) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "))
                    pids.push_back(pid);
            }
        }
        return pids;
    }

private:
    testsupport::TempFolder m_root;
    int m_port;
    PortHold m_portHold{m_port};
    std::unique_ptr<QProcess> m_process;
    bool m_wroteCfg = false;
    bool m_keepErrors = false;
    QString m_errors;
    QString m_errorFile;
    QProcessEnvironment m_environment;
};

} // namespace servicetest
