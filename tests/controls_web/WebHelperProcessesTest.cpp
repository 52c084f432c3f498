// The web engine's helper processes end with the program: a program that shows a page in a
// window of its own and starts another program (as the programs start a browser or the tray
// program), run in a process group of its own, ends normally or on SIGTERM, and no process of
// its group is left, while the program it started runs on; its page goes before the engine's
// profile.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <set>
#include <signal.h>
#include <unistd.h>

namespace {

struct ProcessEntry {
    pid_t pid = 0, parent = 0, group = 0;
    char state = '?';
};

std::vector<ProcessEntry> Processes() {
    std::vector<ProcessEntry> all;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // After the command's closing parenthesis: state, parent, group.
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 3)
            continue;
        const char state = fields[0].isEmpty() ? '?' : fields[0].at(0);
        all.push_back({pid, pid_t(fields[1].toInt()), pid_t(fields[2].toInt()), state});
    }
    return all;
}

// The living processes of pid's group but pid (a zombie is an ended one). The program it
// starts has a session of its own.
std::set<pid_t> GroupOf(pid_t pid) {
    std::set<pid_t> group;
    for (const ProcessEntry& entry : Processes())
        if (entry.group == pid && entry.pid != pid && entry.state != 'Z')
            group.insert(entry.pid);
    return group;
}

std::set<pid_t> StillAlive(const std::set<pid_t>& pids) {
    std::set<pid_t> alive;
    for (const ProcessEntry& entry : Processes())
        if (pids.count(entry.pid) && entry.state != 'Z')
            alive.insert(entry.pid);
    return alive;
}

class WebHelperProcesses : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(WebHelperProcesses, NoneOutlivesTheProgram) {
    const bool terminate = GetParam();
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    // A group of its own, whose id is the probe's.
    probe.setChildProcessModifier([] { ::setpgid(0, 0); });
    QTemporaryDir folder;
    const QString childFile = folder.filePath(QStringLiteral("child.pid"));
    probe.start(QStringLiteral(ORVEX_WEB_PAGE_PROBE),
                {terminate ? QStringLiteral("wait") : QStringLiteral("exit"), childFile});
    ASSERT_TRUE(probe.waitForStarted(5000));
    const pid_t pid = pid_t(probe.processId());
    // The helpers, gathered while the page loads.
    std::set<pid_t> helpers;
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains("loaded") && probe.state() == QProcess::Running && timer.elapsed() < 60000) {
        for (pid_t helper : GroupOf(pid))
            helpers.insert(helper);
        probe.waitForReadyRead(50);
        output += probe.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("loaded")) << output.constData();
    for (pid_t helper : GroupOf(pid))
        helpers.insert(helper);
    EXPECT_FALSE(helpers.empty());
    if (terminate) {
        // Once the page's script is busy, as the probe's own end waits for it.
        QThread::msleep(500);
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
    }
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    // The page in its own window went before the engine's profile.
    const QByteArray errors = probe.readAllStandardError();
    EXPECT_FALSE(errors.contains("WebEnginePage still not deleted")) << errors.constData();
    // Helpers that end with the program end within moments of it.
    QElapsedTimer wait;
    wait.start();
    std::set<pid_t> left = StillAlive(helpers);
    while (!left.empty() && wait.elapsed() < 3000) {
        QThread::msleep(50);
        left = StillAlive(helpers);
    }
    for (pid_t helper : GroupOf(pid))
        left.insert(helper);
    std::string names;
    for (pid_t helper : left) {
        names += std::to_string(helper) + " ";
        ::kill(helper, SIGKILL);
    }
    EXPECT_TRUE(left.empty()) << "left: " << names;
    // The started program: there, and ended here.
    pid_t child = 0;
    QElapsedTimer waited;
    waited.start();
    while (child <= 0 && waited.elapsed() < 5000) {
        child = pid_t(testsupport::ReadBytes(childFile).trimmed().toInt());
        QThread::msleep(20);
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(::kill(child, SIGKILL), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, WebHelperProcesses, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OnSigterm" : "Normally");
                         });
