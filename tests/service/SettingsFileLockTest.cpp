// The real service while another process holds a lock of one of its settings files: consoles are
// answered at once, a mode that db.ini cannot take is refused with the file named and nothing
// changed, and the service's stop ends in its own time.
#include "service/ServiceHarness.h"
#include "support/FileLockHolder.h"

#include "platform/PrivateProfile.h"

#include <QElapsedTimer>

#include <future>

using servicetest::Console;
using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;
using testsupport::PatchByteHolder;

namespace settingslock {

// A console of its own that asks without the process's exchange lock, so that two of them ask
// at once, and never waits for an answer past waitMs.
class RawConsole {
public:
    explicit RawConsole(int port) {
        if (ConnectServiceSocket(QStringLiteral("127.0.0.1"), port, m_socket)) {
            ServiceMessage init(QStringLiteral("console"));
            m_ok = SendServiceMessage(m_socket, init) && ReceiveServiceMessage(m_socket, init, 5000) &&
                   init.IsResultOk();
        }
    }
    ~RawConsole() { platform::CloseSocket(m_socket); }
    bool ok() const { return m_ok; }
    // The answer, or one whose "result_info" says that none came in time; ms the time taken.
    ServiceMessage Ask(const QString& command, const QString& db, int waitMs, qint64& ms) {
        QElapsedTimer timer;
        timer.start();
        ServiceMessage message(command);
        if (!db.isEmpty())
            message["db"] = db;
        if (!SendServiceMessage(m_socket, message) || !ReceiveServiceMessage(m_socket, message, waitMs))
            message.SetError(QStringLiteral("no answer"));
        ms = timer.elapsed();
        return message;
    }

private:
    platform::SocketHandle m_socket = platform::kInvalidSocket;
    bool m_ok = false;
};

// The bytes written over the file where it stands (as long as it or longer): the file changed
// to its watchers, so the next read reads it again.
bool RewriteInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

QString Mode(const char* db) {
    return GetIniString(GetDbIniPath(), QString::fromUtf8(db), QStringLiteral("Mode"), QString());
}

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// Well within the console's own reply wait: what a held lock may cost an answer.
constexpr int kAnswerMs = 2500;
// A console request that takes no settings file's lock.
constexpr int kPromptMs = 500;

enum class Hold { Flock, PatchByte };

struct Case {
    const char* name;
    QString (*file)(const ServiceRoot&);
    Hold hold;
    // db.ini's writes refused, with the file named (else they go through).
    bool writesRefused;
    // What the start of the database that db.ini gained answers when it is refused; null: started.
    const char* startRefusal;
};

// The refusal of a write while another process keeps db.ini's lock.
QString Locked(const char* what) {
    return QStringLiteral("%1 - %2 is locked by another process")
        .arg(QString::fromLatin1(what), GetDbIniPath());
}

QString DbIni(const ServiceRoot&) {
    return GetDbIniPath();
}
QString ServiceIni(const ServiceRoot& root) {
    return root.path() + QStringLiteral("/service.ini");
}
QString CfgIni(const ServiceRoot&) {
    return GetCfgIniPath();
}

class SettingsFileLock : public ::testing::TestWithParam<Case> {};

TEST_P(SettingsFileLock, ConsolesAndTheStopAreAnsweredInTime) {
    const Case& c = GetParam();
    ServiceRoot root;
    root.WriteIni();
    root.WriteCollectorStopTout(1);
    SetBehaviour(QStringLiteral("Line"), "");
    SetBehaviour(QStringLiteral("Late"), "");
    const QByteArray list = "[Line]\nMode=continue\n";
    WriteDbIni(list);
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Line"), 5000));
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);

    const QString file = c.file(root);
    std::unique_ptr<testsupport::FileLockHolder> flockHolder;
    std::unique_ptr<PatchByteHolder> byteHolder;
    if (c.hold == Hold::Flock) {
        flockHolder = std::make_unique<testsupport::FileLockHolder>(file);
        ASSERT_TRUE(flockHolder->held());
    } else {
        byteHolder = std::make_unique<PatchByteHolder>(file);
        ASSERT_TRUE(byteHolder->held());
    }
    // A database that the list gained since the service started: its start reads db.ini.
    ASSERT_TRUE(RewriteInPlace(GetDbIniPath(), list + "[Late]\nMode=stopped\n"));
    if (file != GetDbIniPath()) {
        ASSERT_TRUE(RewriteInPlace(file, testsupport::ReadBytes(file)));
    }

    RawConsole stopping(root.port()), other(root.port());
    ASSERT_TRUE(stopping.ok() && other.ok());
    qint64 startMs = 0;
    const ServiceMessage started = other.Ask(QStringLiteral("start"), QStringLiteral("Late"), 10000, startMs);
    EXPECT_LT(startMs, kAnswerMs);
    // The stop waits for db.ini's lock at most; meanwhile another console's list and info are
    // answered at once.
    qint64 stopMs = 0, listMs = 0, infoMs = 0;
    auto stop = std::async(std::launch::async, [&] {
        return stopping.Ask(QStringLiteral("stop"), QStringLiteral("Line"), 10000, stopMs);
    });
    QThread::msleep(100);
    const ServiceMessage listed = other.Ask(QStringLiteral("dblist"), QString(), 10000, listMs);
    const ServiceMessage info = other.Ask(QStringLiteral("dbinfo"), QStringLiteral("Line"), 10000, infoMs);
    const ServiceMessage stopped = stop.get();
    EXPECT_TRUE(listed.IsResultOk()) << listed.Get("result_info").toStdString();
    EXPECT_LT(listMs, kPromptMs);
    EXPECT_TRUE(info.IsResultOk()) << info.Get("result_info").toStdString();
    EXPECT_LT(infoMs, kPromptMs);
    EXPECT_LT(stopMs, kAnswerMs);
    const QString stopText = stopped.Get("result_info"), startText = started.Get("result_info");
    EXPECT_EQ(stopped.IsResultOk(), !c.writesRefused) << stopText.toStdString();
    if (c.writesRefused) {
        EXPECT_EQ(stopText, QStringLiteral("stop db:'Line' ") + Locked("not stopped"))
            << stopText.toStdString();
        // Nothing changed: the collector runs on.
        EXPECT_TRUE(Alive(pids[0]));
    }
    EXPECT_EQ(started.IsResultOk(), c.startRefusal == nullptr) << startText.toStdString();
    if (c.startRefusal) {
        EXPECT_EQ(startText,
                  QStringLiteral("start db:'Late' ") +
                      QString::fromLatin1(c.startRefusal).replace(QStringLiteral("%DBINI%"), GetDbIniPath()))
            << startText.toStdString();
    } else {
        // Its registration reads service.ini for the collector program.
        EXPECT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Late"), 5000));
    }
    // A stopped collector ends on its own time after the stop's answer.
    const size_t running = (c.writesRefused ? 1u : 0u) + (c.startRefusal ? 0u : 1u);
    EXPECT_TRUE(WaitUntil([&] { return root.CollectorPids().size() == running; }, 15000))
        << root.CollectorPids().size();

    // The stop reads cfg.ini and writes db.ini: neither holds it past the profile's wait.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(root.Stop(10000), 0);
    EXPECT_LT(timer.elapsed(), 6000);
    flockHolder.reset();
    byteHolder.reset();
    EXPECT_EQ(Mode("Line"), c.writesRefused ? QStringLiteral("continue") : QStringLiteral("stopped"));
    EXPECT_EQ(Mode("Late"), c.startRefusal ? QStringLiteral("stopped") : QStringLiteral("continue"));
    if (c.writesRefused) {
        EXPECT_TRUE(root.LogText().contains(QStringLiteral("DB Line ") + Locked("mode not saved")));
    }
    EXPECT_TRUE(WaitUntil([&] { return root.CollectorPids().empty(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(
    Held, SettingsFileLock,
    ::testing::Values(Case{"DbIniFlock", DbIni, Hold::Flock, true,
                           "not started - %DBINI% is locked by another process"},
                      // The list read as last read whole, before it gained the database.
                      Case{"DbIniPatchByte", DbIni, Hold::PatchByte, false, "does not exist"},
                      Case{"ServiceIniPatchByte", ServiceIni, Hold::PatchByte, false, nullptr},
                      Case{"CfgIniPatchByte", CfgIni, Hold::PatchByte, false, nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace settingslock

namespace settingslock {

// The watchdog's pass restarts records whose collector has ended, reading service.ini and /proc
// for each: while another process keeps service.ini's patch byte, a console's list is answered
// at once all the same, as the pass reads them outside the table lock.
TEST(SettingsFileLockPass, AHeldServiceIniDoesNotDelayAConsolesList) {
    ServiceRoot root;
    root.WriteIni(
        "WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=0\nWDMaxStarts=1000000\n");
    constexpr int kRecords = 24;
    QByteArray list;
    for (int i = 0; i < kRecords; ++i) {
        const QString name = QStringLiteral("Quits%1").arg(i);
        // Ends at once: every pass starts it again.
        SetBehaviour(name, "exit=1\n");
        list += "[" + name.toUtf8() + "]\nMode=continue\n";
    }
    WriteDbIni(list);
    ASSERT_TRUE(root.StartAndListen());
    const QString restart = QStringLiteral("should be runnig - Starting it");
    ASSERT_TRUE(WaitUntil([&] { return root.CountLog(restart) >= 2 * kRecords; }, 10000));

    PatchByteHolder holder(ServiceIni(root));
    ASSERT_TRUE(holder.held());
    // Changed to its watchers: the reads that follow read the file, not the copy they had.
    ASSERT_TRUE(RewriteInPlace(ServiceIni(root), testsupport::ReadBytes(ServiceIni(root))));
    RawConsole console(root.port());
    ASSERT_TRUE(console.ok());
    const int restartsBefore = root.CountLog(restart);
    qint64 slowest = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        qint64 ms = 0;
        const ServiceMessage listed = console.Ask(QStringLiteral("dblist"), QString(), 10000, ms);
        EXPECT_TRUE(listed.IsResultOk()) << listed.Get("result_info").toStdString();
        slowest = std::max(slowest, ms);
        QThread::msleep(10);
    }
    // The passes went on meanwhile.
    EXPECT_GE(root.CountLog(restart), restartsBefore + kRecords);
    RecordProperty("slowest_list_ms", int(slowest));
    // What the pass's reads cost under the table lock: the held file's wait and a look through
    // /proc for each record (about 200 ms here); a list alone takes a few.
    EXPECT_LT(slowest, 100);
    EXPECT_EQ(root.Stop(10000), 0);
}

} // namespace settingslock
