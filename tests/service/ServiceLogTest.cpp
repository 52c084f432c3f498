// The service log's writer in this process, on a file that finds no room: a line is written
// whole or not at all.
#include "service/ServiceLog.h"

#include "support/FileLockHolder.h"
#include "support/LogLineWithoutRoom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

TEST(ServiceLogWriter, ALineWithoutRoomLeavesNoPartOfItselfAndTheMarkComesWithTheNextThatFits) {
    const QString path = ServiceLogPath();
    QFile::remove(path);
    const char* lost = "DB Plant - Stornet: DB 'Plant': Stop - 22662 queued values could not be saved";
    {
        // Not even the mark fits into the new file.
        testsupport::ScopedFileSizeLimit limit(1);
        ASSERT_TRUE(OpenServiceLog());
        ServiceLog("%s", lost);
    }
    EXPECT_EQ(QFileInfo(path).size(), 0);
    ServiceLog("before");
    testsupport::ExpectNoPartOfALineWithoutRoom(path, [&] { ServiceLog("%s", lost); }, {11, 0});
    ServiceLog("after");
    CloseServiceLog();

    EXPECT_TRUE(testsupport::ReadBytes(path).startsWith("\xFF\xFE\x32\x00")); // the mark, then the year
    const QRegularExpression line(
        QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - (before|after)$)"));
    const QStringList lines = testsupport::ReadUtf16LeText(path).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << testsupport::ReadUtf16LeText(path).toStdString();
    EXPECT_TRUE(line.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(line.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("after")));
    EXPECT_EQ(lines[2], QString());
    QFile::remove(path);
}

// A log pushed past its limit: the lines written before stay whole in the kept file, which
// replaces an older one, and the new file starts with the mark and whole lines.
TEST(ServiceLogWriter, AFilePastTheLimitIsKeptBesideWithItsLinesWhole) {
    const QString path = ServiceLogPath();
    const QString kept = path + QStringLiteral(".1");
    QFile::remove(path);
    // In a process of its own nothing has made the log folder yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).absolutePath()));
    ASSERT_TRUE(testsupport::WriteBytes(kept, "an older kept file"));
    ASSERT_TRUE(OpenServiceLog());
    const int descriptor = ServiceLogDescriptor();
    ServiceLog("first");
    {
        // Real text up to just below 10 MiB.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        const qint64 chars = (10485760 - 100 - file.size()) / 2 - 2;
        const QString filler = QString(chars, u'f') + QStringLiteral("\r\n");
        ASSERT_GT(file.write(reinterpret_cast<const char*>(filler.utf16()), filler.size() * 2), 0);
    }
    ServiceLog("crossing the limit, the last line of the kept file");
    ServiceLog("first of the new file");
    // The crash report's descriptor still writes to the log.
    EXPECT_EQ(ServiceLogDescriptor(), descriptor);
    CloseServiceLog();

    const QRegularExpression prefix(QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"));
    ASSERT_TRUE(testsupport::ReadBytes(kept).startsWith("\xFF\xFE"));
    QStringList lines = testsupport::ReadUtf16LeText(kept).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(prefix.match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - first")));
    EXPECT_EQ(lines[1], QString(lines[1].size(), u'f'));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" - crossing the limit, the last line of the kept file")));
    EXPECT_EQ(lines[3], QString());

    ASSERT_TRUE(testsupport::ReadBytes(path).startsWith("\xFF\xFE"));
    lines = testsupport::ReadUtf16LeText(path).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(prefix.match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - first of the new file")));
    QFile::remove(path);
    QFile::remove(kept);
}

// The consoles' threads log under the service log's one mutex: while another process holds the
// file, their lines must not each wait for it in turn, or every console waits for the sum.
TEST(ServiceLogWriter, LinesOfManyThreadsDuringAHoldAreCountedWithoutWaitingInTurn) {
    const QString path = ServiceLogPath();
    QFile::remove(path);
    // In a process of its own nothing has made the log folder yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(OpenServiceLog());
    ServiceLog("before");
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 5;
    {
        testsupport::FileLockHolder holder(path);
        ASSERT_TRUE(holder.held());
        // Each line waiting its short time in turn would take two seconds.
        EXPECT_LT(testsupport::WriteFromThreadsMs(kThreads, kLinesEach, [] { ServiceLog("console line"); }),
                  1000);
    }
    ServiceLog("after");
    CloseServiceLog();

    const QStringList lines = testsupport::ReadUtf16LeText(path).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << testsupport::ReadUtf16LeText(path).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - before")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - 40 log lines left out")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" - after")));
    QFile::remove(path);
}
