#include "core/SystemUtils.h"

#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace {

const QString kUninstall = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

TEST(UninstallLocationTest, ReadsOnlyTextValues) {
    ASSERT_TRUE(platform::WriteRegistryText(kUninstall + QStringLiteral("{Tool-1}"),
                                            QStringLiteral("InstallLocation"),
                                            QStringLiteral("/opt/tool, one/")));
    {
        auto registry = platform::OpenRegistry();
        registry->setValue(platform::RegistryValueKey(kUninstall + QStringLiteral("Binary"),
                                                      QStringLiteral("InstallLocation")),
                           QByteArray("\x01\x02", 2));
        registry->setValue(platform::RegistryValueKey(kUninstall + QStringLiteral("NoLocation"),
                                                      QStringLiteral("DisplayName")),
                           QStringLiteral("x"));
    }
    QString location = QStringLiteral("unchanged");
    EXPECT_TRUE(GetUninstallInstallLocation(QStringLiteral("{Tool-1}"), location));
    EXPECT_EQ(location, QStringLiteral("/opt/tool, one/"));

    location = QStringLiteral("unchanged");
    EXPECT_FALSE(GetUninstallInstallLocation(QStringLiteral("Binary"), location));
    EXPECT_FALSE(GetUninstallInstallLocation(QStringLiteral("NoLocation"), location));
    EXPECT_FALSE(GetUninstallInstallLocation(QStringLiteral("Missing"), location));
    EXPECT_FALSE(GetUninstallInstallLocation(QString(), location));
    EXPECT_EQ(location, QStringLiteral("unchanged"));
}

TEST(UninstallLocationTest, NumberValueIsNoText) {
    // A number as the store keeps a typed value.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Quelm.conf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\n[Software]\n"
               "Microsoft\\Windows\\CurrentVersion\\Uninstall\\Numbered\\InstallLocation="
               "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)\n");
    file.close();
    ASSERT_EQ(platform::ReadRegistryValue(kUninstall + QStringLiteral("Numbered"),
                                          QStringLiteral("InstallLocation"))
                  .typeId(),
              QMetaType::Int);
    QString location;
    EXPECT_FALSE(GetUninstallInstallLocation(QStringLiteral("Numbered"), location));
}

// A copy of the signal probe under a name no other process has.
QString ProbeCopy(const testsupport::TempFolder& folder) {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("sigprobe_%1_%2").arg(::getpid()).arg(counter++);
    const QString path = folder.file(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(ORVEX_SIGNAL_PROBE), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool WaitForText(const QString& path, const QByteArray& text, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!testsupport::ReadBytes(path).contains(text)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Starts the probe that records the SIGTERMs it gets in the file.
bool StartRecorder(QProcess& process, const QString& program, const QString& record) {
    process.start(program, {QStringLiteral("record"), record});
    return process.waitForStarted(10000) && WaitForText(record, "ready");
}

TEST(ProcessUtilsTest, ChildIsFoundClosedThenTerminated) {
    testsupport::TempFolder folder;
    const QString program = ProbeCopy(folder);
    const QString name = QFileInfo(program).fileName();
    const QString record = folder.file(QStringLiteral("signals.txt"));
    QProcess child;
    ASSERT_TRUE(StartRecorder(child, program, record));

    std::vector<uint32_t> ids = {7};
    ASSERT_TRUE(FindProcessIdsByExeName(name, ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, static_cast<uint32_t>(child.processId())}));
    EXPECT_TRUE(IsProcessRunning(name));
    EXPECT_FALSE(IsProcessRunning(name.toUpper()));
    EXPECT_FALSE(IsProcessRunning(name.left(name.size() - 1)));

    EXPECT_TRUE(PostCloseToProcessWindows(name));
    EXPECT_TRUE(WaitForText(record, "TERM"));
    EXPECT_FALSE(child.waitForFinished(200)); // closing is the program's own choice

    EXPECT_TRUE(TerminateProcessesByName(name));
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(IsProcessRunning(name));
}

TEST(ProcessUtilsTest, CallerIsNeverSignalled) {
    testsupport::TempFolder folder;
    const QString program = ProbeCopy(folder);
    const QString name = QFileInfo(program).fileName();
    const QString record = folder.file(QStringLiteral("signals.txt"));
    QProcess other;
    ASSERT_TRUE(StartRecorder(other, program, record));

    // The same program asks to close and end every process of its own name.
    const QString result = folder.file(QStringLiteral("self.txt"));
    QProcess self;
    self.start(program, {QStringLiteral("self"), name, result});
    ASSERT_TRUE(self.waitForFinished(10000));
    EXPECT_EQ(self.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(self.exitCode(), 0);
    EXPECT_EQ(testsupport::ReadBytes(result), QByteArray("alive close=1 terminate=1\n"));

    EXPECT_TRUE(testsupport::ReadBytes(record).contains("TERM"));
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitStatus(), QProcess::CrashExit);
}

TEST(ProcessUtilsTest, OtherUsersProcessesAreNeverSignalled) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator can start a process as another user";
    // A folder the other user can reach, holding the probe and its record.
    QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/orvex-other-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(shared.path(), open);
    const QString name = QStringLiteral("sigprobe_other_%1").arg(::getpid());
    const QString program = shared.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_SIGNAL_PROBE), program));
    QFile::setPermissions(program, open);
    const QString record = shared.filePath(QStringLiteral("signals.txt"));
    ASSERT_TRUE(testsupport::WriteBytes(record, {}));
    QFile::setPermissions(record, open);

    QProcess other;
    other.setChildProcessModifier([] {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(97);
    });
    ASSERT_TRUE(StartRecorder(other, program, record));

    EXPECT_TRUE(IsProcessRunning(name));
    EXPECT_FALSE(PostCloseToProcessWindows(name));
    EXPECT_FALSE(TerminateProcessesByName(name));
    EXPECT_FALSE(other.waitForFinished(300));
    EXPECT_FALSE(testsupport::ReadBytes(record).contains("TERM"));
    other.kill();
    other.waitForFinished(5000);
}

TEST(ProcessUtilsTest, NoSuchProcess) {
    const QString name = QStringLiteral("no_such_program_%1").arg(::getpid());
    std::vector<uint32_t> ids;
    EXPECT_TRUE(FindProcessIdsByExeName(name, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(IsProcessRunning(name));
    EXPECT_TRUE(PostCloseToProcessWindows(name));
    EXPECT_TRUE(TerminateProcessesByName(name));
}

TEST(ServiceControlTest, InstallsStartsAndReportsRunning) {
    testsupport::TempFolder folder;
    const QString program = ProbeCopy(folder);
    const QString service = QStringLiteral("Quelm_Kx_%1").arg(::getpid());
    const QString pidFile = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' +
                            service + QStringLiteral(".pid");
    int32_t state = 0;
    EXPECT_FALSE(ServiceExists(service));
    EXPECT_FALSE(QueryServiceState(service, state));
    EXPECT_EQ(state, -1);

    uint32_t error = 99;
    ASSERT_TRUE(InstallAndStartService(service, program, error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(QFile::exists(pidFile)); // the tests' runtime folder has no user systemd
    EXPECT_TRUE(ServiceExists(service));
    EXPECT_TRUE(IsServiceRunning(service));
    ASSERT_TRUE(QueryServiceState(service, state));
    EXPECT_EQ(state, platform::SERVICE_RUNNING);
    EXPECT_TRUE(IsProcessRunning(QFileInfo(program).fileName()));

    EXPECT_FALSE(InstallAndStartService(service, program, error));
    EXPECT_EQ(error, platform::ERROR_SERVICE_EXISTS);

    EXPECT_TRUE(platform::GetServiceManager().Stop(service, 10000));
    EXPECT_FALSE(ServiceExists(service));
    EXPECT_FALSE(IsServiceRunning(service));
    EXPECT_FALSE(IsProcessRunning(QFileInfo(program).fileName()));
}

} // namespace
