#include "core/ProgramLog.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <set>
#include <thread>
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

// The lines of a log file after its mark, each without its CR LF; fails on a file
// without the mark or with a broken line end.
QStringList ReadLogLines(const QString& path) {
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith(kBom)) << "no byte-order mark";
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.isEmpty() || text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    return lines;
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

TEST_F(ProgramLog, AFileOverTheLimitStartsAnewWithTheMark) {
    const QString line = CurrentLogTimePrefix() + "x\r\n";
    const qint64 lineBytes = line.size() * 2;

    // Exactly at the limit after the write: kept.
    MakeLogOfSize(kLogSizeLimit - lineBytes);
    AppendToLogFile(line);
    EXPECT_EQ(QFileInfo(path).size(), kLogSizeLimit);
    // One byte over: the file holds the mark alone, and the next line follows it.
    AppendToLogFile(line);
    EXPECT_EQ(ReadBytes(path), kBom);
    WriteLogText("after the restart");
    QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Message(lines[0]), "after the restart");

    // Far over it before the write.
    MakeLogOfSize(2 * kLogSizeLimit);
    WriteLogText("lost with the old file");
    EXPECT_EQ(ReadBytes(path), kBom);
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

TEST_F(ProgramLog, ProcessesShareTheFileAndTheLock) {
    constexpr int kLines = 200;
    QProcess writers[2];
    for (int p = 0; p < 2; ++p) {
        writers[p].start(ORVEX_LOG_PROBE, {"write", QString::number(kLines), QString("probe%1").arg(p)});
        ASSERT_TRUE(writers[p].waitForStarted(5000));
    }
    for (int i = 0; i < kLines; ++i)
        WriteLog("test line %d", i);
    for (QProcess& writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitCode(), 0);
    }

    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 3 * kLines);
    std::set<QString> messages;
    for (const QString& line : lines) {
        const QString message = Message(line);
        // A probe's line written before its InitLog went nowhere.
        EXPECT_FALSE(message.startsWith("before InitLog"));
        messages.insert(message);
    }
    EXPECT_EQ(messages.size(), size_t(3 * kLines));
    EXPECT_EQ(messages.count("probe1 line 199"), 1u);
}

TEST_F(ProgramLog, AWriterWaitsAboutOneSecondForAHeldLockAndThenWritesAnyway) {
    QProcess holder;
    holder.start(ORVEX_LOG_PROBE, {"hold", "Global\\OrvexLogMutex", "1500"});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    QElapsedTimer timer;
    timer.start();
    WriteLogText("written after the wait");
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, kLogLockWaitMs - 50);
    EXPECT_LT(waited, kLogLockWaitMs + 400);
    // Written while the other process still held the lock.
    EXPECT_EQ(holder.state(), QProcess::Running);
    const QStringList lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Message(lines[0]), "written after the wait");

    ASSERT_TRUE(holder.waitForFinished(5000));
    timer.restart();
    WriteLogText("no wait once it is free");
    EXPECT_LT(timer.elapsed(), 200);
}

} // namespace
