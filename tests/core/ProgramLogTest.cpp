#include "core/ProgramLog.h"

#include "core/LogFileThread.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "platform/FileLock.h"
#include "platform/LocalFile.h"
#include "platform/NamedLock.h"
#include "support/FileLockHolder.h"
#include "support/FullPipe.h"
#include "support/LogLineWithoutRoom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::ReadBytes;

const QByteArray kBom("\xff\xfe", 2);
// A prefix of one line, its fields captured.
const QRegularExpression kPrefix(R"(^(\d{4})/(\d{2})/(\d{2})-(\d{2}):(\d{2}):(\d{2})\((\d{3})\) - )");

QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The lines of UTF-16LE text, each without its CR LF; fails on a broken line end.
QStringList LogLines(QByteArrayView bytes) {
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_TRUE(text.isEmpty() || text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    return lines;
}

// The lines of a log file after its mark; fails on a file without the mark or with a broken
// line end.
QStringList ReadLogLines(const QString& path) {
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith(kBom)) << "no byte-order mark";
    return LogLines(QByteArrayView(bytes).sliced(std::min<qsizetype>(2, bytes.size())));
}

// The message of a line, after checking its prefix.
QString Message(const QString& line) {
    const QRegularExpressionMatch m = kPrefix.match(line);
    EXPECT_TRUE(m.hasMatch()) << line.toStdString();
    return line.mid(m.capturedLength());
}

// Every test starts from a missing log file, the log on.
class ProgramLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The file stays open between lines: a test's new file is opened at its first line.
        CloseLog();
        InitLog();
        path = GetLogFilePath();
        QFile::remove(path);
    }

    // Makes the log file bytes long (sparse) after a mark.
    void MakeLogOfSize(qint64 bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(kBom), 2);
        ASSERT_TRUE(file.resize(bytes));
    }

    QString path;
};

TEST_F(ProgramLog, LinesBeforeInitLogAndAfterCloseLogAreDropped) {
    CloseLog();
    WriteLogText("dropped");
    WriteLog("dropped %d", 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    InitLog();
    InitLog(); // a second call changes nothing
    WriteLogText("kept");
    EXPECT_EQ(ReadLogLines(path).size(), 1);
    CloseLog();
    WriteLogText("dropped again");
    InitLog();
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Message(lines[0]), "kept");
}

TEST_F(ProgramLog, InitLogMakesTheLogFolder) {
    EXPECT_EQ(path, GetLogFolder() + "/Orvex.log");
    EXPECT_TRUE(QFileInfo(GetLogFolder()).isDir());
}

TEST_F(ProgramLog, FirstLineFollowsTheMarkEachLineHasItsPrefixAndCrLf) {
    SYSTEMTIME before;
    GetLocalSystemTime(before);
    WriteLogText("first");
    WriteLog("%d%% of %s", 50, QString("disk"));
    WriteLogText("100% as it stands %d");
    SYSTEMTIME after;
    GetLocalSystemTime(after);

    const QByteArray bytes = ReadBytes(path);
    ASSERT_TRUE(bytes.startsWith(kBom));
    EXPECT_EQ(bytes.count(kBom), 1);
    EXPECT_TRUE(bytes.endsWith(Utf16Le("as it stands %d\r\n")));

    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Message(lines[0]), "first");
    EXPECT_EQ(Message(lines[1]), "50% of disk");
    EXPECT_EQ(Message(lines[2]), "100% as it stands %d");
    // The prefix is the local time of the write, to the millisecond.
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = kPrefix.match(line);
        ASSERT_TRUE(m.hasMatch());
        SYSTEMTIME st;
        st.wYear = m.captured(1).toUShort();
        st.wMonth = m.captured(2).toUShort();
        st.wDay = m.captured(3).toUShort();
        st.wHour = m.captured(4).toUShort();
        st.wMinute = m.captured(5).toUShort();
        st.wSecond = m.captured(6).toUShort();
        st.wMilliseconds = m.captured(7).toUShort();
        EXPECT_GE(SystemTimeToMs(st), SystemTimeToMs(before));
        EXPECT_LE(SystemTimeToMs(st), SystemTimeToMs(after));
    }
}

TEST_F(ProgramLog, PrefixFieldsAreZeroPadded) {
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 4;
    st.wMinute = 7;
    st.wSecond = 9;
    st.wMilliseconds = 7;
    EXPECT_EQ(FormatLogTimePrefix(st), "2024/03/05-04:07:09(007) - ");
    st.wMilliseconds = 999;
    st.wHour = 23;
    EXPECT_EQ(FormatLogTimePrefix(st), "2024/03/05-23:07:09(999) - ");
}

TEST_F(ProgramLog, AFileOverTheLimitIsKeptBesideAndANewOneStartsWithTheMark) {
    const QString kept = KeptLogPath(path);
    QFile::remove(kept);
    const QString line = CurrentLogTimePrefix() + "x\r\n";
    const qint64 lineBytes = line.size() * 2;

    // Real lines up to one line below the limit: two short ones, then one long filler line.
    WriteLogText("first kept");
    WriteLogText("second kept");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        const qint64 fillerChars = (kLogSizeLimit - lineBytes - file.size()) / 2 - 2;
        ASSERT_TRUE(file.write(Utf16Le(QString(fillerChars, u'f') + "\r\n")) > 0);
        ASSERT_EQ(file.size(), kLogSizeLimit - lineBytes);
    }
    // Exactly at the limit after the write: kept.
    AppendToLogFile(line);
    EXPECT_EQ(QFileInfo(path).size(), kLogSizeLimit);
    EXPECT_FALSE(QFileInfo::exists(kept));
    // One byte over: the file is kept beside with every line whole, the crossing one last, and
    // a new one holds the mark alone, which the next line follows.
    AppendToLogFile(CurrentLogTimePrefix() + "crossing\r\n");
    EXPECT_EQ(ReadBytes(path), kBom);
    QStringList lines = ReadLogLines(kept);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(Message(lines[0]), "first kept");
    EXPECT_EQ(Message(lines[1]), "second kept");
    EXPECT_EQ(lines[2], QString(lines[2].size(), u'f'));
    EXPECT_EQ(Message(lines[3]), "x");
    EXPECT_EQ(Message(lines[4]), "crossing");
    WriteLogText("after the restart");
    lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Message(lines[0]), "after the restart");

    // Far over it before the write: that file replaces the older kept one.
    MakeLogOfSize(2 * kLogSizeLimit);
    WriteLogText("goes with the kept file");
    EXPECT_EQ(ReadBytes(path), kBom);
    EXPECT_EQ(QFileInfo(kept).size(), 2 * kLogSizeLimit + (CurrentLogTimePrefix().size() + 25) * 2);
    EXPECT_TRUE(ReadBytes(kept).endsWith(Utf16Le(" - goes with the kept file\r\n")));
    QFile::remove(kept);
}

// Another process holds the file's lock (a reader, a stuck writer): a line waits a short time
// only and is left out whole; the next line written once the lock is free says how many were.
TEST_F(ProgramLog, WhileAnotherProcessHoldsTheFileLinesAreLeftOutWholeAndCounted) {
    WriteLogText("before");
    testsupport::FileLockHolder holder(path);
    ASSERT_TRUE(holder.held());
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        WriteLogText("left out");
        EXPECT_LT(timer.elapsed(), 500);
    }
    holder.release();
    WriteLogText("after");
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Message(lines[0]), "before");
    EXPECT_EQ(Message(lines[1]), "2 log lines left out");
    EXPECT_EQ(Message(lines[2]), "after");
    // Said once.
    WriteLogText("later");
    EXPECT_EQ(ReadLogLines(path).size(), 4);
}

// The writers of the collector and of the service append under a mutex of their own: while
// another process holds the file, the threads' lines in turn must not each wait for it, or a save
// or a console waits for the sum. One line waits; the others of the hold are counted at once.
TEST(LogAppend, LinesOfManyThreadsDuringAHoldDoNotAddTheirWaitsUp) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    const int fd = OpenLogForAppend(path);
    ASSERT_GE(fd, 0);
    LogLinesLeftOut leftOut;
    std::mutex writer;
    const auto write = [&](const QString& text) {
        std::lock_guard held(writer);
        return AppendLogLine({fd, path, 0, &leftOut}, CurrentLogTimePrefix() + text + "\r\n");
    };
    ASSERT_TRUE(write("before"));
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 5;
    {
        testsupport::FileLockHolder holder(path);
        ASSERT_TRUE(holder.held());
        // Each waiting its short time in turn would take two seconds.
        EXPECT_LT(testsupport::WriteFromThreadsMs(kThreads, kLinesEach, [&] { write("left out"); }), 1000);
    }
    // Once the lock is free the next line is written, with the count.
    ASSERT_TRUE(write("after"));
    ::close(fd);
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Message(lines[0]), "before");
    EXPECT_EQ(Message(lines[1]), QString::number(kThreads * kLinesEach) + " log lines left out");
    EXPECT_EQ(Message(lines[2]), "after");
}

// A line that finds no room (a full disk; here a file size limit) leaves nothing of itself, so
// that no cut line runs into the next one; the next line that fits is whole.
TEST_F(ProgramLog, ALineWithoutRoomLeavesNoPartOfItself) {
    const QString lost = "cannot save: disk full, and this line is longer than the room left";
    // A new file whose mark and line do not fit stays empty; the next line brings the mark.
    {
        testsupport::ScopedFileSizeLimit limit(1);
        WriteLogText(lost);
    }
    EXPECT_EQ(QFileInfo(path).size(), 0);
    WriteLogText("before");
    testsupport::ExpectNoPartOfALineWithoutRoom(path, [&] { WriteLogText(lost); });
    WriteLogText("after");
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Message(lines[0]), "before");
    EXPECT_EQ(Message(lines[1]), "after");
}

namespace {

// What the handler of the file size signal needs: the other writer, our descriptor of the
// file and the size at which our part of the line ended.
struct ShortWriteRace {
    pid_t other = 0;
    int fd = -1;
    off_t partEnd = 0;
    volatile sig_atomic_t fired = 0;
};
ShortWriteRace g_race;

// Whether /proc/locks lists the process as waiting for a lock (a line "N: -> FLOCK ... PID ...").
// Only calls that a signal handler may make.
bool WaitsForALock(pid_t pid) {
    static char text[1 << 16];
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t size = 0;
    for (ssize_t n;
         size < ssize_t(sizeof text) - 1 && (n = ::read(fd, text + size, sizeof text - 1 - size)) > 0;)
        size += n;
    ::close(fd);
    text[size] = 0;
    char number[24];
    int digits = 0;
    char reversed[24];
    for (long v = pid; v > 0 && digits < 20; v /= 10)
        reversed[digits++] = char('0' + v % 10);
    number[0] = ' ';
    for (int i = 0; i < digits; ++i)
        number[1 + i] = reversed[digits - 1 - i];
    number[1 + digits] = ' ';
    number[2 + digits] = 0;
    for (char* line = text; *line;) {
        char* end = std::strchr(line, '\n');
        if (end)
            *end = 0;
        const bool waits = std::strstr(line, "-> ") != nullptr && std::strstr(line, number) != nullptr;
        if (end)
            *end = '\n';
        if (waits)
            return true;
        if (!end)
            break;
        line = end + 1;
    }
    return false;
}

// Whether the process has ended (a zombie not yet reaped, or gone). Only calls that a signal
// handler may make.
bool HasEnded(pid_t pid) {
    char path[40] = "/proc/";
    char reversed[24];
    int digits = 0;
    for (long v = pid; v > 0 && digits < 20; v /= 10)
        reversed[digits++] = char('0' + v % 10);
    int at = 6;
    for (int i = digits - 1; i >= 0; --i)
        path[at++] = reversed[i];
    std::memcpy(path + at, "/stat", 6);
    static char text[1024];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return true;
    text[n] = 0;
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

// Runs inside the write that finds no more room for our line, between its short write and the
// cut: lets the other writer try to append, and returns once its line is in the file, it waits
// for the lock our line holds, or it has given its line up.
void LetTheOtherWriterIn(int) {
    if (g_race.fired)
        return;
    g_race.fired = 1;
    ::kill(g_race.other, SIGUSR1);
    for (int i = 0; i < 20000; ++i) {
        struct stat st {};
        if ((::fstat(g_race.fd, &st) == 0 && st.st_size > g_race.partEnd) || WaitsForALock(g_race.other) ||
            HasEnded(g_race.other))
            return;
        const timespec step{0, 1000000};
        ::nanosleep(&step, nullptr);
    }
}

} // namespace

// Kx.log has a writer per collector of the data folder. When our line finds room for a part
// only, another process that appends meanwhile finds the lock held until ours is cut back: it
// waits a short time only and leaves its line out whole, and the cut takes nothing else. Once
// the lock is free its next line is written whole.
TEST(LogAppend, ACutBackLineTakesNothingOfAnotherProcesssLine) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray before = kBom + Utf16Le("before\r\n");
    ASSERT_TRUE(AppendLogBytes(fd, before));

    QProcess other;
    other.start(ORVEX_LOG_PROBE, {"append", path, "the other collector's line"});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readAllStandardOutput(), "ready\n");

    constexpr off_t kRoom = 7;
    g_race = ShortWriteRace{};
    g_race.other = pid_t(other.processId());
    g_race.fd = fd;
    g_race.partEnd = off_t(before.size()) + kRoom;
    struct sigaction handler {};
    handler.sa_handler = LetTheOtherWriterIn;
    sigemptyset(&handler.sa_mask);
    struct sigaction old {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &handler, &old), 0);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    limit.rlim_cur = rlim_t(g_race.partEnd);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = AppendLogBytes(fd, Utf16Le("DbThread : Unit 'CTC Plant' - cannot save\r\n"));
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::sigaction(SIGXFSZ, &old, nullptr);
    ::close(fd);

    EXPECT_FALSE(written);
    EXPECT_EQ(g_race.fired, 1);
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 3); // its line left out
    EXPECT_EQ(ReadBytes(path), before);

    QProcess again;
    again.start(ORVEX_LOG_PROBE, {"append", path, "the other collector's line"});
    ASSERT_TRUE(again.waitForReadyRead(10000));
    ::kill(pid_t(again.processId()), SIGUSR1);
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(ReadBytes(path), before + Utf16Le("the other collector's line\r\n"));
}

TEST_F(ProgramLog, LinesOfManyThreadsStayWhole) {
    constexpr int kThreads = 6;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog("thread %d line %d", t, i);
        });
    for (std::thread& t : threads)
        t.join();
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    std::set<QString> messages;
    for (const QString& line : lines)
        messages.insert(Message(line));
    EXPECT_EQ(messages.size(), size_t(kThreads * kLines));
    EXPECT_EQ(messages.count("thread 5 line 149"), 1u);
}

// Two probe processes write lines lines each; this one writes at least as many, and goes on
// until both have finished, so that the writers overlap. Every line of this one is preceded
// by a call of between(i). The count of this one's lines.
template <typename Between> int WriteFromThreeProcesses(int lines, Between between) {
    QProcess writers[2];
    for (int p = 0; p < 2; ++p) {
        writers[p].start(ORVEX_LOG_PROBE, {"write", QString::number(lines), QString("probe%1").arg(p)});
        EXPECT_TRUE(writers[p].waitForStarted(5000));
    }
    int written = 0;
    const auto running = [&writers] {
        return writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning;
    };
    while (written < lines || running()) {
        between(written);
        WriteLog("test line %d", written++);
        for (QProcess& writer : writers)
            writer.waitForFinished(0); // notices a finish
    }
    for (QProcess& writer : writers) {
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }
    return written;
}

int WriteFromThreeProcesses(int lines) {
    return WriteFromThreeProcesses(lines, [](int) {});
}

TEST_F(ProgramLog, ProcessesShareTheFileAndTheLock) {
    constexpr int kLines = 200;
    const int total = 2 * kLines + WriteFromThreeProcesses(kLines);

    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), total);
    std::set<QString> messages;
    for (const QString& line : lines) {
        const QString message = Message(line);
        // A probe's line written before its InitLog went nowhere.
        EXPECT_FALSE(message.startsWith("before InitLog"));
        messages.insert(message);
    }
    EXPECT_EQ(messages.size(), size_t(total));
    EXPECT_EQ(messages.count("probe1 line 199"), 1u);
}

// A file made full by the test, under the file's own lock as a writer would: open until its lines
// are read, the end of those it held then and its size when it was found kept aside.
struct FullLogFile {
    int fd = -1;
    qint64 linesEnd = 0;
    qint64 keptSize = -1;
};

// Whether the file is the one kept aside now: no longer at the path, at the kept file's.
bool IsKeptAside(const FullLogFile& full, const QString& path) {
    struct stat open {};
    struct stat named {};
    struct stat kept {};
    return ::fstat(full.fd, &open) == 0 &&
           (::stat(QFile::encodeName(path).constData(), &named) != 0 || named.st_ino != open.st_ino) &&
           ::stat(QFile::encodeName(KeptLogPath(path)).constData(), &kept) == 0 && kept.st_ino == open.st_ino;
}

QByteArray ReadAt(int fd, qint64 from, qint64 to) {
    QByteArray bytes(std::max<qint64>(0, to - from), '\0');
    EXPECT_EQ(::pread(fd, bytes.data(), size_t(bytes.size()), from), bytes.size());
    return bytes;
}

qint64 SizeOf(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return st.st_size;
}

// The lines of a kept file: those it held when it was made full, behind the mark, and those that
// took it over, from one byte below the limit; nothing was written into it once it was kept.
// Closes it.
QStringList KeptLines(FullLogFile& full) {
    struct stat st {};
    EXPECT_EQ(::fstat(full.fd, &st), 0);
    EXPECT_EQ(st.st_size, full.keptSize) << "written after it was kept aside";
    const QByteArray head = ReadAt(full.fd, 0, full.linesEnd);
    EXPECT_TRUE(head.startsWith(kBom));
    QStringList lines = LogLines(QByteArrayView(head).sliced(2));
    // At least the line that took it over.
    EXPECT_GT(st.st_size, kLogSizeLimit);
    lines += LogLines(ReadAt(full.fd, kLogSizeLimit - 1, st.st_size));
    ::close(full.fd);
    return lines;
}

// Makes the file at the path full, one byte below the limit (sparse), under its own lock.
FullLogFile MakeLogFull(const QString& path) {
    for (int tries = 0; tries < 100; ++tries) {
        FullLogFile full{::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)};
        EXPECT_GE(full.fd, 0);
        EXPECT_EQ(platform::LockWholeFile(full.fd, platform::FileLockKind::Exclusive, 5000),
                  platform::FileLockResult::Locked);
        struct stat named {};
        struct stat open {};
        // A writer may have kept it aside between the open and the lock.
        if (::stat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(full.fd, &open) == 0 &&
            named.st_ino == open.st_ino) {
            full.linesEnd = open.st_size;
            EXPECT_LT(full.linesEnd, kLogSizeLimit - 1);
            EXPECT_EQ(::ftruncate(full.fd, kLogSizeLimit - 1), 0);
            platform::UnlockWholeFile(full.fd);
            return full;
        }
        ::close(full.fd);
    }
    ADD_FAILURE() << "the log file kept changing";
    return {};
}

TEST_F(ProgramLog, RestartsWhileOtherProcessesWriteKeepTheOldFileBeside) {
    // Now and then the file is made sparse up to one byte below the limit, under its own lock, as a
    // writer's line would: the lines after it, whoever writes them, take it over and go with the
    // kept file until one writer keeps it aside; everything else lands in the new file behind a
    // single mark. No line is lost, cut or written twice, and none goes into a kept file: once the
    // file is at the kept file's path, what it holds is read, and every line is found once.
    QFile::remove(KeptLogPath(path));
    constexpr int kLines = 300;
    std::vector<FullLogFile> full;
    int extra = 0;
    // The file made full last kept aside, its size then noted; a line of this process keeps it
    // when no other writer has yet.
    const auto awaitKept = [&] {
        if (full.empty())
            return;
        for (int i = 0; !IsKeptAside(full.back(), path); ++i) {
            ASSERT_LT(i, 100) << "never kept aside";
            WriteLog("keeps it %d", extra++);
        }
        full.back().keptSize = SizeOf(full.back().fd);
    };
    const int written = WriteFromThreeProcesses(kLines, [&](int i) {
        if (i % 25 != 24)
            return;
        awaitKept();
        full.push_back(MakeLogFull(path));
    });
    awaitKept();
    const int total = 2 * kLines + written + extra;

    EXPECT_GE(full.size(), size_t(kLines / 25));
    QFile::remove(KeptLogPath(path));
    EXPECT_EQ(ReadBytes(path).count(kBom), 1);
    QStringList lines = ReadLogLines(path);
    for (FullLogFile& file : full)
        lines += KeptLines(file);
    std::set<QString> messages;
    int64_t leftOut = 0;
    const QRegularExpression told(R"(^(\d+) log lines left out$)");
    for (const QString& line : lines) {
        const QString message = Message(line);
        // A line that found the file's lock held past its wait (a writer held up while it held it).
        if (const QRegularExpressionMatch m = told.match(message); m.hasMatch())
            leftOut += m.captured(1).toLongLong();
        else
            EXPECT_TRUE(messages.insert(message).second) << "twice: " << message.toStdString();
    }
    EXPECT_EQ(int64_t(messages.size()) + leftOut, total);
}

TEST_F(ProgramLog, AWriterWaitsAboutOneSecondForAHeldLockAndThenWritesAnyway) {
    QProcess holder;
    holder.start(ORVEX_LOG_PROBE, {"hold", "Global\\OrvexLogMutex", "2500"});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    QElapsedTimer timer;
    timer.start();
    WriteLogText("written after the wait");
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, kLogLockWaitMs - 50);
    EXPECT_LT(waited, 1500);
    // Written while the other process still held the lock (QProcess::state() would not
    // tell: it changes only when the finish is noticed).
    EXPECT_FALSE(platform::NamedLock::Create("Global\\OrvexLogMutex")->tryLock(0));
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Message(lines[0]), "written after the wait");

    // Into the file the log's thread opened and checked, a line goes without the named lock: the
    // file's own lock keeps it whole, and a file kept aside meanwhile sends it to the thread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool prompt = platform::IsPromptLocalFile(fd);
    ::close(fd);
    if (prompt) {
        timer.restart();
        WriteLogText("written at once into the open file");
        EXPECT_LT(timer.elapsed(), 500);
        EXPECT_EQ(Message(ReadLogLines(path).value(1)), "written at once into the open file");
    }

    ASSERT_TRUE(holder.waitForFinished(5000));
    timer.restart();
    WriteLogText("no wait once it is free");
    EXPECT_LT(timer.elapsed(), 500);
}

} // namespace

namespace {

// "held" or "freed": whether the log stays held through the program's end, for the child.
constexpr const char* kLogEndCase = "ORVEX_LOG_END_CASE";

} // namespace

// At the program's end (CloseLog) the lines another process kept out of the log are written
// after all once the lock comes within the end's bound, else told on standard error with their
// count; the end waits that bound at most.
TEST(ProgramLogEnd, LinesLeftOutAreWrittenAtTheEndOrToldOnStandardError) {
    if (qEnvironmentVariableIsSet(kLogEndCase))
        GTEST_SKIP() << "runs the child's case";
    for (const bool heldToTheEnd : {true, false}) {
        SCOPED_TRACE(heldToTheEnd ? "held to the end" : "freed before the end");
        const testsupport::ChildRun child =
            testsupport::RunTestProgram(QStringLiteral("ProgramLogEndChild.*"),
                                        {{QString::fromLatin1(kLogEndCase),
                                          heldToTheEnd ? QStringLiteral("held") : QStringLiteral("freed")}},
                                        30000);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
        const QString output = QString::fromUtf8(child.output);
        static const QRegularExpression told(QStringLiteral(
            R"(Orvex\.log: 2 log lines could not be written:\n[^\n]+ - left out 1\n[^\n]+ - left out 2\n)"));
        EXPECT_EQ(told.match(output).hasMatch(), heldToTheEnd) << output.toStdString();
    }
}

TEST(ProgramLogEndChild, WritesWhileHeldAndEnds) {
    if (!qEnvironmentVariableIsSet(kLogEndCase))
        GTEST_SKIP() << "runs in a child process";
    InitLog();
    const QString path = GetLogFilePath();
    WriteLogText("before");
    testsupport::FileLockHolder holder(path);
    ASSERT_TRUE(holder.held());
    WriteLogText("left out 1");
    WriteLogText("left out 2");
    if (qgetenv(kLogEndCase) == "freed")
        holder.release();
    QElapsedTimer timer;
    timer.start();
    CloseLog();
    EXPECT_LT(timer.elapsed(), kLogEndWaitMs + 500);
    QStringList messages;
    for (const QString& line : ReadLogLines(path))
        messages << Message(line);
    if (qgetenv(kLogEndCase) == "held")
        EXPECT_EQ(messages, QStringList{"before"});
    else
        EXPECT_EQ(messages, (QStringList{"before", "left out 1", "left out 2"}));
}

namespace {

// Set for the child that writes into a log that takes no line.
constexpr const char* kHeldLogCase = "ORVEX_HELD_LOG_CASE";
constexpr int kHeldLines = 5;

} // namespace

// The log a pipe that takes no line (as a mount that stops answering): its first line holds the
// writer a line's wait only, the next ones not at all, and the end tells the lines left out on
// standard error within its bound.
TEST(ProgramLogHeld, ALogThatTakesNoLineHoldsNoWriter) {
    if (qEnvironmentVariableIsSet(kHeldLogCase))
        GTEST_SKIP() << "runs the child's case";
    const testsupport::ChildRun child =
        testsupport::RunTestProgram(QStringLiteral("ProgramLogHeldChild.*"),
                                    {{QString::fromLatin1(kHeldLogCase), QStringLiteral("1")}}, 15000);
    ASSERT_TRUE(child.finished) << "a line or the end held the writer";
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
    // The first line is held inside the file, the others are left out: all are told.
    QString told = QStringLiteral(R"(Orvex\.log: %1 log lines could not be written:\n)").arg(kHeldLines);
    for (int i = 1; i <= kHeldLines; ++i)
        told += QStringLiteral(R"([^\n]+ - line %1\n)").arg(i);
    EXPECT_TRUE(QRegularExpression(told).match(QString::fromUtf8(child.output)).hasMatch())
        << child.output.toStdString();
}

TEST(ProgramLogHeldChild, WritesIntoALogThatTakesNoLineAndEnds) {
    if (!qEnvironmentVariableIsSet(kHeldLogCase))
        GTEST_SKIP() << "runs in a child process";
    // The held write fails once the pipe goes with the case, rather than ending the child.
    std::signal(SIGPIPE, SIG_IGN);
    InitLog();
    testsupport::FullPipe pipe(GetLogFilePath());
    ASSERT_TRUE(pipe.full());
    QElapsedTimer all;
    all.start();
    for (int i = 1; i <= kHeldLines; ++i) {
        QElapsedTimer timer;
        timer.start();
        WriteLogText(QStringLiteral("line %1").arg(i));
        EXPECT_LT(timer.elapsed(), kLogLineWaitMs + 250) << i;
    }
    EXPECT_LT(all.elapsed(), 2 * kLogLineWaitMs + 250);
    QElapsedTimer end;
    end.start();
    CloseLog();
    EXPECT_LT(end.elapsed(), kLogEndWaitMs + 500);
}
