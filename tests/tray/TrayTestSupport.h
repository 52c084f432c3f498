#pragma once

// The tray window's tests: the real service from a temporary root with the test collector, the
// tray's program folder with the service's port, and a recording notification icon; and the
// program Vigilo run from an installation root of its own.
#include "service/ServiceHarness.h"
#include "tray/KxProcessList.h"
#include "tray/TrayIcon.h"
#include "tray/VigiloDlg.h"

#include "platform/ProgramPath.h"

#include <json/reader.h>

#include <QMenu>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace traytest {

using servicetest::SetStatus;
using servicetest::WaitUntil;

// Processes events while waiting.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

// A status document of the collector's form.
inline QByteArray Status(const char* db, const char* state, const QByteArray& more = QByteArray(),
                         const QByteArray& devices = QByteArray()) {
    QByteArray text = "{\"db_name\": \"" + QByteArray(db) + "\", \"state\": \"" + state + "\"";
    if (!more.isEmpty())
        text += ", " + more;
    if (!devices.isNull())
        text += ", \"devices\": [" + devices + "]";
    return text + "}";
}
inline QByteArray Device(const char* name, const char* netId, const char* state,
                         const QByteArray& more = {}) {
    QByteArray text = "{\"name\": \"" + QByteArray(name) + "\", \"net_id\": \"" + netId +
                      "\", \"state\": \"" + state + "\"";
    if (!more.isEmpty())
        text += ", " + more;
    return text + "}";
}

class RecordingTrayIcon final : public ITrayIcon {
public:
    struct Call {
        const char* what; // "add", "modify", "remove"
        TrayIconData data;
    };
    explicit RecordingTrayIcon(std::vector<Call>& calls, bool addResult)
        : m_calls(calls), m_addResult(addResult) {}
    bool Add(const TrayIconData& data) override {
        m_calls.push_back({"add", data});
        return m_addResult;
    }
    bool Modify(const TrayIconData& data) override {
        m_calls.push_back({"modify", data});
        return true;
    }
    void Remove() override { m_calls.push_back({"remove", {}}); }

private:
    std::vector<Call>& m_calls;
    bool m_addResult;
};

// Puts the recording icon in place for the scope; the last icon made is `icon`.
class ScopedRecordingTrayIcon {
public:
    explicit ScopedRecordingTrayIcon(bool addResult = true) {
        SetTrayIconFactory([this, addResult] {
            auto made = std::make_unique<RecordingTrayIcon>(calls, addResult);
            icon = made.get();
            return made;
        });
    }
    ~ScopedRecordingTrayIcon() { SetTrayIconFactory({}); }
    std::vector<RecordingTrayIcon::Call> calls;
    ITrayIcon* icon = nullptr;
};

// The tray's program folder, with service.ini naming the port and, when given, paths.ini.
class TrayProgramFolder {
public:
    explicit TrayProgramFolder(int port) {
        EXPECT_TRUE(testsupport::WriteBytes(m_folder.file(QStringLiteral("service.ini")),
                                            "[Setup]\nServiceSocket=" + QByteArray::number(port) + "\n"));
        platform::SetProgramFolderForTesting(m_folder.path());
        CloseServiceConnection();
    }
    ~TrayProgramFolder() {
        CloseServiceConnection();
        platform::SetProgramFolderForTesting(QString());
    }
    QString path() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.file(name); }
    // paths.ini with Data = the folder "data" of this folder; gives that folder.
    QString UseDataFolder() {
        const QString data = m_folder.file(QStringLiteral("data"));
        EXPECT_TRUE(testsupport::WriteBytes(m_folder.file(QStringLiteral("paths.ini")),
                                            "[Paths]\nData=" + data.toUtf8() + "\n"));
        return data;
    }
    void WriteCfg(const QByteArray& text) {
        QDir().mkpath(m_folder.file(QStringLiteral("data")));
        EXPECT_TRUE(testsupport::WriteBytes(m_folder.file(QStringLiteral("data/cfg.ini")), text));
    }

private:
    testsupport::TempFolder m_folder;
};

// The running service with the databases of db.ini, each with its status document.
class RunningService {
public:
    RunningService(const QByteArray& dbIni, const std::vector<std::pair<QString, QByteArray>>& statuses,
                   const std::vector<std::pair<QString, QByteArray>>& behaviours = {}) {
        m_root.WriteIni();
        for (const auto& [db, status] : statuses) {
            servicetest::SetBehaviour(db, "");
            SetStatus(db, status);
        }
        for (const auto& [db, behaviour] : behaviours)
            servicetest::SetBehaviour(db, behaviour);
        servicetest::WriteDbIni(dbIni);
        EXPECT_TRUE(m_root.StartAndListen());
    }
    servicetest::ServiceRoot& root() { return m_root; }
    int port() const { return m_root.port(); }
    // Until the service lists every one of the names with a registered collector.
    bool WaitForCollectors(const QStringList& dbs, int ms = 10000) {
        return WaitUntil(
            [&] {
                for (const QString& db : dbs)
                    if (!m_root.LogText().contains(QStringLiteral(" - kx:") + db))
                        return false;
                return true;
            },
            ms);
    }

private:
    servicetest::ServiceRoot m_root;
};

// The dialog with its menus recorded and answered.
class TestDlg : public CVigiloDlg {
public:
    // The chosen command of each menu, in turn; 0 when none is left.
    std::vector<int> answers;
    std::vector<QStringList> menus;

    static QStringList Texts(const QMenu& menu, const QString& prefix = QString()) {
        QStringList texts;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                texts.append(prefix + QStringLiteral("-"));
            else if (action->menu())
                texts += QStringList(prefix + action->text() + QStringLiteral(">")) +
                         Texts(*action->menu(), prefix + QStringLiteral("  "));
            else
                texts.append(prefix + (action->isChecked() ? QStringLiteral("[x] ") : QString()) +
                             action->text() + QStringLiteral(" #") + action->data().toString());
        }
        return texts;
    }

protected:
    int TrackMenu(QMenu& menu, const QPoint&) override {
        menus.push_back(Texts(menu));
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// A copy of Vigilo in a root of its own: service.ini with the service's port, paths.ini with
// the data folder "./data", and cfg.ini exporting at every refresh with the Info lines logged.
class VigiloRoot {
public:
    explicit VigiloRoot(int port) {
        EXPECT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_VIGILO_PROGRAM), program()));
        EXPECT_TRUE(testsupport::WriteBytes(m_root.file(QStringLiteral("service.ini")),
                                            "[Setup]\nServiceSocket=" + QByteArray::number(port) + "\n"));
        EXPECT_TRUE(
            testsupport::WriteBytes(m_root.file(QStringLiteral("paths.ini")), "[Paths]\nData=./data\n"));
        QDir().mkpath(m_root.file(QStringLiteral("data")));
        EXPECT_TRUE(testsupport::WriteBytes(m_root.file(QStringLiteral("data/cfg.ini")),
                                            "[Vigilo]\nExpDmDat=1\nExpIntSec=1\nLogLevel=5\n"));
        m_environment = testsupport::ProgramEnvironment(m_root.file(QStringLiteral("env")));
    }
    QString program() const { return m_root.file(QStringLiteral("Vigilo")); }
    QString exportFile() const { return m_root.file(QStringLiteral("data/Temp/Vigilo.json")); }
    QString log() const { return m_root.file(QStringLiteral("data/Log/Vigilo.log")); }
    std::unique_ptr<QProcess> Start(const QStringList& arguments = {},
                                    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program());
        process->setArguments(arguments);
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(channels);
        process->start();
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

private:
    testsupport::TempFolder m_root;
    QProcessEnvironment m_environment;
};

// An export file's document; false when it does not parse or has no "db_list".
inline bool ParseExport(const QByteArray& bytes, Json::Value& root) {
    std::istringstream in(bytes.toStdString());
    return Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr) && root["db_list"].isArray();
}

// With `first` running: a second start without "-mi" ends at once with exit code 0, and one
// with "-mi" runs beside it; then SIGTERM ends both.
inline void ExpectOneInstancePerUser(VigiloRoot& root, QProcess& first) {
    std::unique_ptr<QProcess> second = root.Start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    std::unique_ptr<QProcess> beside = root.Start({QStringLiteral("-mi")});
    EXPECT_FALSE(beside->waitForFinished(2500));
    EXPECT_EQ(first.state(), QProcess::Running);
    for (QProcess* process : {beside.get(), &first}) {
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        ASSERT_TRUE(process->waitForFinished(10000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
}

// The log after the two runs that lasted: each run's banner and, at level 5, export lines.
inline void ExpectRunLog(const VigiloRoot& root) {
    const QString log = QString::fromLatin1(testsupport::ReadBytes(root.log()));
    EXPECT_GE(log.count(QStringLiteral("Running Vigilo\r\n")), 2);
    EXPECT_GE(log.count(QStringLiteral(" - Export Data to File - START\r\n")), 2);
    EXPECT_GE(log.count(QStringLiteral(" - Export Data to File - DONE\r\n")), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("Export Data to File - ERR")));
    EXPECT_TRUE(log.contains(QStringLiteral(" - Adding the Icon into Tray Area\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" - Unable to Set Tray Icon (last error 0)\r\n")))
        << "offscreen has no tray";
}

} // namespace traytest
