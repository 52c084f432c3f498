#include "platform/ServiceManager.h"
#include "platform/ProcessTable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

using platform::PidFileServiceManager;
using platform::SystemdUserServiceManager;

QString ProbeCopy(const testsupport::TempFolder& folder, const QString& name) {
    const QString path = folder.file(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(ORVEX_SIGNAL_PROBE), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(PidFileServiceTest, StaleAndForeignPidFilesAreNoService) {
    testsupport::TempFolder folder;
    PidFileServiceManager manager(folder.file(QStringLiteral("run")));
    const QString program = ProbeCopy(folder, QStringLiteral("svcprobe_%1").arg(::getpid()));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("run"))));
    const QString pidFile = folder.file(QStringLiteral("run/Svc.pid"));
    int32_t state = 0;

    // A pid that no process has, then a live process that runs another program.
    ASSERT_TRUE(testsupport::WriteBytes(pidFile, "999999999\n" + QFile::encodeName(program) + "\n"));
    EXPECT_FALSE(manager.QueryState(QStringLiteral("Svc"), state));
    ASSERT_TRUE(testsupport::WriteBytes(pidFile, QByteArray::number(::getpid()) + "\n" +
                                                     QFile::encodeName(program) + "\n"));
    EXPECT_FALSE(manager.QueryState(QStringLiteral("Svc"), state));

    uint32_t error = 99;
    ASSERT_TRUE(manager.InstallAndStart(QStringLiteral("Svc"), program, error));
    EXPECT_EQ(error, 0u);
    ASSERT_TRUE(manager.QueryState(QStringLiteral("Svc"), state));
    EXPECT_EQ(state, platform::SERVICE_RUNNING);
    const QList<QByteArray> lines = testsupport::ReadBytes(pidFile).split('\n');
    const uint32_t pid = lines.value(0).toUInt();
    EXPECT_NE(pid, static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(platform::GetProcessExePath(pid), QFileInfo(program).canonicalFilePath());

    EXPECT_TRUE(manager.Stop(QStringLiteral("Svc"), 10000));
    EXPECT_FALSE(platform::IsProcessAlive(pid));
    EXPECT_FALSE(QFile::exists(pidFile));
    EXPECT_TRUE(manager.Stop(QStringLiteral("Svc"), 10000)); // nothing left to stop
}

TEST(PidFileServiceTest, RefusedInstallations) {
    testsupport::TempFolder folder;
    PidFileServiceManager manager(folder.file(QStringLiteral("run")));
    uint32_t error = 99;
    for (const char* name : {"../escape", "", "-x", "a/b", "with blank"}) {
        EXPECT_FALSE(manager.InstallAndStart(QString::fromUtf8(name), QStringLiteral("/bin/true"), error))
            << name;
        EXPECT_EQ(error, platform::ERROR_INVALID_NAME);
    }
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("escape.pid"))));

    // A program that can't be started: false, no error of its own, nothing left behind.
    EXPECT_FALSE(
        manager.InstallAndStart(QStringLiteral("Gone"), folder.file(QStringLiteral("missing")), error));
    EXPECT_EQ(error, 0u);
    int32_t state = 0;
    EXPECT_FALSE(manager.QueryState(QStringLiteral("Gone"), state));
}

TEST(PidFileServiceTest, FolderThatCantBeWrittenGivesAccessDenied) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "file modes don't bind the administrator";
    testsupport::TempFolder folder;
    uint32_t error = 0;
    const QString locked = folder.file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    PidFileServiceManager denied(locked);
    EXPECT_FALSE(denied.InstallAndStart(QStringLiteral("Svc"), QStringLiteral("/bin/true"), error));
    EXPECT_EQ(error, platform::ERROR_ACCESS_DENIED);
}

// A stand-in for systemctl that records its arguments and shows the state in a file.
class SystemdServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_log = m_folder.file(QStringLiteral("systemctl.log"));
        m_state = m_folder.file(QStringLiteral("state"));
        m_systemctl = m_folder.file(QStringLiteral("systemctl"));
        const QByteArray script = "#!/bin/sh\n"
                                  "echo \"$*\" >> '" +
                                  QFile::encodeName(m_log) +
                                  "'\n"
                                  "if [ \"$2\" = show ]; then\n"
                                  "  if [ -f '" +
                                  QFile::encodeName(m_state) + "' ]; then cat '" +
                                  QFile::encodeName(m_state) +
                                  "'; else printf 'LoadState=not-found\\nActiveState=inactive\\n'; fi\n"
                                  "fi\n"
                                  "exit 0\n";
        ASSERT_TRUE(testsupport::WriteBytes(m_systemctl, script));
        QFile::setPermissions(m_systemctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_units = m_folder.file(QStringLiteral("systemd/user"));
    }

    QStringList Calls() const {
        return QString::fromUtf8(testsupport::ReadBytes(m_log)).split(u'\n', Qt::SkipEmptyParts);
    }

    testsupport::TempFolder m_folder;
    QString m_log, m_state, m_systemctl, m_units;
};

TEST_F(SystemdServiceTest, WritesTheUnitAndStartsIt) {
    SystemdUserServiceManager manager(m_units, m_systemctl);
    uint32_t error = 99;
    ASSERT_TRUE(manager.InstallAndStart(QStringLiteral("Quelm_Kx"),
                                        QStringLiteral("/opt/orvex/Stornet 100%$x\"\\"), error));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(testsupport::ReadBytes(m_units + QStringLiteral("/Quelm_Kx.service")),
              QByteArray("[Unit]\nDescription=Quelm_Kx\n\n[Service]\nType=simple\n"
                         "ExecStart=\"/opt/orvex/Stornet 100%%$$x\\\"\\\\\" --service\n"
                         "KillMode=process\nTimeoutStopSec=120\nRestart=no\n"));
    EXPECT_EQ(Calls(),
              (QStringList{QStringLiteral("--user show --property=LoadState,ActiveState -- Quelm_Kx.service"),
                           QStringLiteral("--user daemon-reload"),
                           QStringLiteral("--user start -- Quelm_Kx.service")}));

    EXPECT_FALSE(manager.InstallAndStart(QStringLiteral("Quelm_Kx"), QStringLiteral("/bin/true"), error));
    EXPECT_EQ(error, platform::ERROR_SERVICE_EXISTS);
}

TEST_F(SystemdServiceTest, StatesMapToServiceNumbers) {
    SystemdUserServiceManager manager(m_units, m_systemctl);
    int32_t state = 0;
    EXPECT_FALSE(manager.QueryState(QStringLiteral("Quelm_Kx"), state));
    struct Case {
        const char* activeState;
        int32_t expected;
    };
    const Case cases[] = {{"active", 4},       {"reloading", 4}, {"activating", 2},
                          {"deactivating", 3}, {"inactive", 1},  {"failed", 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteBytes(m_state, QByteArray("LoadState=loaded\nActiveState=") +
                                                         c.activeState + "\n"));
        ASSERT_TRUE(manager.QueryState(QStringLiteral("Quelm_Kx"), state)) << c.activeState;
        EXPECT_EQ(state, c.expected) << c.activeState;
    }
    // Loaded by systemd from elsewhere: it exists, so it is not installed again.
    uint32_t error = 0;
    EXPECT_FALSE(manager.InstallAndStart(QStringLiteral("Quelm_Kx"), QStringLiteral("/bin/true"), error));
    EXPECT_EQ(error, platform::ERROR_SERVICE_EXISTS);
    EXPECT_FALSE(QFile::exists(m_units + QStringLiteral("/Quelm_Kx.service")));
    EXPECT_FALSE(manager.QueryState(QStringLiteral("bad/name"), state));
}

} // namespace
