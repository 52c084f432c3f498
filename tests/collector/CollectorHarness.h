#pragma once

// The real service and the real collector run from a temporary installation root (copies of
// Stornet_Service and Stornet), with databases made in the test's data folder, and helpers to
// read what they wrote.
#include "core/ProgramFolders.h"
#include "database/sqlite/DB_SQLite.h"
#include "service/ServiceHarness.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace collectortest {

using servicetest::WaitUntil;

// The bytes of an ini text as the programs write it: BOM, UTF-16LE, CR LF.
inline QByteArray Utf16Ini(const QStringList& lines) {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

struct DbEntry {
    QString name;
    QString file;                             // the .vxb
    QString mode = QStringLiteral("stopped"); // the service's mode of it
};

// db.ini with the SQLite databases and the service's modes.
inline void WriteDbIni(const std::vector<DbEntry>& entries, int version = 2) {
    QStringList lines{QStringLiteral("[General]"), QStringLiteral("Version=%1").arg(version)};
    for (const DbEntry& entry : entries)
        lines << QStringLiteral("[%1]").arg(entry.name) << QStringLiteral("Type=SQLite")
              << QStringLiteral("Dbase=%1").arg(entry.name) << QStringLiteral("DbFile=%1").arg(entry.file)
              << QStringLiteral("Mode=%1").arg(entry.mode);
    QDir().mkpath(QFileInfo(GetDbIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetDbIniPath(), Utf16Ini(lines)));
}

// cfg.ini with the given lines (sections included); "Transfer" is the data transfer interval.
inline void WriteCfgIni(const QStringList& lines) {
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), Utf16Ini(lines)));
}

// A new database with the default content at path.
inline bool MakeDatabase(const QString& name, const QString& path) {
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, path));
    return made != nullptr;
}

// The installation root: the service with the real collector beside it.
class CollectorRoot : public servicetest::ServiceRoot {
public:
    // The log lies in the data folder, which the roots of one test process share: each root
    // begins with none.
    CollectorRoot() {
        QFile::remove(mainLog());
        QFile::remove(mainLog() + QStringLiteral(".bkp"));
    }
    // The data folder's db.ini and cfg.ini are the test process's too: the in-process runs
    // after this one must not find them.
    ~CollectorRoot() {
        Stop();
        QFile::remove(GetDbIniPath());
        QFile::remove(GetCfgIniPath());
    }
    // service.ini with short watchdog times.
    void WriteServiceIni(const QByteArray& extra = QByteArray()) {
        WriteIni("WDWaitForRunningKxSec=2\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\n" + extra);
    }
    // paths.ini naming a data folder of the installation's own; without it the installation
    // shares the test's.
    void UseDataFolder(const QString& folder) {
        ASSERT_TRUE(testsupport::WriteBytes(QDir(path()).filePath(QStringLiteral("paths.ini")),
                                            "[Paths]\r\nData=" + folder.toUtf8() + "\r\n"));
        m_dataFolder = folder;
        QFile::remove(mainLog());
    }
    QString dataFolder() const { return m_dataFolder.isEmpty() ? GetDataFolder() : m_dataFolder; }
    QString mainLog() const { return QDir(dataFolder()).filePath(QStringLiteral("Log/Kx.log")); }
    // Where a fatal signal's report goes.
    QString crashDump() const { return QDir(dataFolder()).filePath(QStringLiteral("Log/Stornet.dmp")); }
    QString MainLogText() const { return testsupport::ReadUtf16LeText(mainLog()); }
    bool WaitForMainLog(const QString& text, int ms) const {
        return WaitUntil([&] { return MainLogText().contains(text); }, ms);
    }
    // The collector run by hand from the root, without the service.
    std::unique_ptr<QProcess>
    RunCollector(const QStringList& arguments,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProgram(collector());
        process->setArguments(arguments);
        process->setProcessChannelMode(channels);
        process->start();
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

private:
    QString m_dataFolder;
};

// The text of a UTF-16LE log; empty when missing.
inline QString LogText(const QString& path) {
    return testsupport::ReadUtf16LeText(path);
}

// One line of a program's or a database's log with the local time of its prefix.
struct LogLine {
    QDateTime time;
    QString text;
};

inline std::vector<LogLine> ParseLog(const QString& log) {
    static const QRegularExpression line(
        QStringLiteral(R"(^(\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d)\((\d{3})\) - (.*)$)"));
    std::vector<LogLine> out;
    for (const QString& raw : log.split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch m = line.match(raw);
        if (!m.hasMatch())
            continue;
        QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy/MM/dd-HH:mm:ss"));
        out.push_back({at.addMSecs(m.captured(2).toInt()), m.captured(3)});
    }
    return out;
}

// The first line from index from on that equals text.
inline std::optional<size_t> FindLogLine(const std::vector<LogLine>& lines, const QString& text,
                                         size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].text == text)
            return i;
    return std::nullopt;
}

using servicetest::InOrder;

// The main log's line of a collector that found its database collected by another.
inline const QString kRefusedLine = QStringLiteral("is collected by another Stornet already - exiting");

// A collector of db started by hand from the root ends at once with an error code and the
// refusal in the main log.
inline void ExpectRefused(const CollectorRoot& root, const QString& db,
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    const int refusals = root.MainLogText().count(kRefusedLine);
    auto process = root.RunCollector({QStringLiteral("-DB:") + db}, environment);
    ASSERT_TRUE(process->waitForFinished(5000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process->exitCode(), 0);
    EXPECT_EQ(root.MainLogText().count(kRefusedLine), refusals + 1);
    EXPECT_TRUE(root.MainLogText().contains(QStringLiteral("ERROR !!! DB '") + db + QLatin1Char('\'')));
}

inline Json::Value ParseJson(const std::string& text);

// A console's "dbinfo" of a database, parsed; a null value when it fails or does not parse.
inline Json::Value ServiceDbInfo(servicetest::Console& console, const QString& db) {
    ServiceMessage reply = console.Send(QStringLiteral("dbinfo"), db);
    if (!console.lastOk() || !reply.IsResultOk())
        return Json::Value();
    Json::Value root = ParseJson(reply.GetResultInfoUtf8());
    return root.isObject() ? root : Json::Value();
}

// The service's side of the collector link, played by the test: listens on loopback, takes the
// collector's registration and sends it requests.
class FakeService {
public:
    explicit FakeService(int port) : m_port(port) {}
    ~FakeService() {
        platform::CloseSocket(m_peer);
        platform::CloseSocket(m_listen);
    }
    bool Listen() {
        platform::ListenStage stage{};
        m_listen = platform::ListenTcpSocket("127.0.0.1", static_cast<uint32_t>(m_port), stage);
        return m_listen != platform::kInvalidSocket;
    }
    // The next registration, within ms; the earlier connection is closed.
    bool Accept(ServiceMessage& init, int ms = 5000) {
        platform::CloseSocket(m_peer);
        m_peer = platform::AcceptTcpSocket(m_listen, ms);
        return m_peer != platform::kInvalidSocket && ReceiveServiceMessage(m_peer, init, ms);
    }
    // False when the request could not be sent or no reply came.
    bool Ask(ServiceMessage& message) {
        return ExchangeServiceMessage(m_peer, message, kCollectorReplyWaitMs);
    }
    ServiceMessage Ask(const QString& command) {
        ServiceMessage message(command);
        m_lastOk = Ask(message);
        return message;
    }
    bool lastOk() const { return m_lastOk; }
    // The collector's next message, unasked, within ms.
    bool Receive(ServiceMessage& message, int ms) {
        return ReceiveServiceMessage(m_peer, message, ms, kServiceStallMs, 0);
    }
    // Bytes as they are, framed or not.
    bool SendRaw(const std::string& bytes) {
        return ::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The connection is the caller's from now on (to close): the next Accept leaves it open.
    platform::SocketHandle TakePeer() { return std::exchange(m_peer, platform::kInvalidSocket); }
    // As much of the bytes as goes without waiting; -1 when nothing went.
    ssize_t SendRawNoWait(const std::string& bytes) {
        return ::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // True when the collector closed the connection within ms.
    bool PeerClosed(int ms) {
        ServiceMessage message;
        return !ReceiveServiceMessage(m_peer, message, ms) &&
               message.Get("result_info") != QLatin1String("tout");
    }
    void Drop() { platform::CloseSocket(m_peer); }
    // Done with the connection: the collector sees it closed, and what it still sends is read.
    void Leave() { ::shutdown(m_peer, SHUT_WR); }

private:
    int m_port;
    platform::SocketHandle m_listen = platform::kInvalidSocket;
    platform::SocketHandle m_peer = platform::kInvalidSocket;
    bool m_lastOk = false;
};

// The service running the collector of one database "Plant" with the cfg.ini lines given.
class ServiceWithCollector {
public:
    bool Start(const QStringList& cfg) {
        root.WriteServiceIni();
        vxb = data.file(QStringLiteral("Plant.vxb"));
        if (!MakeDatabase(QStringLiteral("Plant"), vxb))
            return false;
        WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
        WriteCfgIni(cfg);
        if (!root.StartAndListen())
            return false;
        console = std::make_unique<servicetest::Console>(root.port());
        return console->ok() &&
               WaitUntil([&] { return ServiceDbInfo(*console, QStringLiteral("Plant")).isObject(); }, 15000);
    }
    Json::Value Info() { return ServiceDbInfo(*console, QStringLiteral("Plant")); }
    QString DbLogText() const { return LogText(data.file(QStringLiteral("Plant.log"))); }

    CollectorRoot root;
    testsupport::TempFolder data;
    QString vxb;
    std::unique_ptr<servicetest::Console> console;
};

inline Json::Value ParseJson(const std::string& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        return Json::Value();
    return root;
}

} // namespace collectortest
