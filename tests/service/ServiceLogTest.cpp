// The service log's writer in this process, on a file that finds no room: a line is written
// whole or not at all.
#include "service/ServiceLog.h"

#include "support/LogLineWithoutRoom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
