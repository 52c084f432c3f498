// The program Vigilo in processes of its own, offscreen, beside the real service and two test
// collectors: the export file, one instance a user, and the end by SIGTERM.
#include "TrayTestSupport.h"

#include <json/reader.h>

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <set>
#include <sstream>

using namespace traytest;

namespace {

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
    std::unique_ptr<QProcess> Start(const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program());
        process->setArguments(arguments);
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start();
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

private:
    testsupport::TempFolder m_root;
    QProcessEnvironment m_environment;
};

bool Parse(const QByteArray& bytes, Json::Value& root) {
    std::istringstream in(bytes.toStdString());
    return Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr) && root["db_list"].isArray();
}

} // namespace

TEST(VigiloProgramTest, ExportsAndRunsOncePerUser) {
    RunningService service("[Alpha]\nMode=continue\n[Beta]\nMode=continue\n",
                           {{QStringLiteral("Alpha"), Status("Alpha", "waiting", "\"deadline_sec\": \"30\"",
                                                             Device("Pump", "10.0.0.7", "running"))},
                            {QStringLiteral("Beta"), Status("Beta", "waiting", "\"deadline_sec\": \"9\"",
                                                            Device("Fan", "10.0.0.8", "running"))}});
    ASSERT_TRUE(service.WaitForCollectors({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    VigiloRoot root(service.port());
    std::unique_ptr<QProcess> first = root.Start();

    // Both documents in the export file, with their devices.
    Json::Value document;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Parse(testsupport::ReadBytes(root.exportFile()), document) &&
                   document["db_list"].size() == 2;
        },
        15000));
    std::set<std::string> names;
    for (const Json::Value& db : document["db_list"]) {
        names.insert(db["db_name"].asString());
        EXPECT_EQ(db["state"].asString(), "waiting");
        EXPECT_EQ(db["devices"].size(), 1u);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta"}));
    // Rewritten at the interval.
    const QByteArray created = QByteArray::fromStdString(document["created"].asString());
    EXPECT_TRUE(WaitUntil(
        [&] {
            Json::Value later;
            return Parse(testsupport::ReadBytes(root.exportFile()), later) &&
                   QByteArray::fromStdString(later["created"].asString()) != created;
        },
        10000));

    // A second start without "-mi" ends at once; with it, it runs beside the first.
    std::unique_ptr<QProcess> second = root.Start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    std::unique_ptr<QProcess> beside = root.Start({QStringLiteral("-mi")});
    EXPECT_FALSE(beside->waitForFinished(2500));
    for (QProcess* process : {beside.get(), first.get()}) {
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        ASSERT_TRUE(process->waitForFinished(10000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    const QString log = QString::fromLatin1(testsupport::ReadBytes(root.log()));
    EXPECT_GE(log.count(QStringLiteral("Running Vigilo\r\n")), 2);
    EXPECT_GE(log.count(QStringLiteral(" - Export Data to File - START\r\n")), 2);
    EXPECT_GE(log.count(QStringLiteral(" - Export Data to File - DONE\r\n")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral(" - Adding the Icon into Tray Area\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" - Unable to Set Tary Icon (last error 0)\r\n")))
        << "offscreen has no tray";
}
