#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

TEST(ProgramPath, MatchesTheRunningExecutable) {
    const QString path = platform::GetProgramPath();
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(platform::GetProgramFolder(), QFileInfo(path).path());
    EXPECT_EQ(platform::GetProgramFileTitle(), QStringLiteral("test_platform"));
    EXPECT_TRUE(platform::GetExecutableSuffix().isEmpty());
}

// A test's own program folder: the folder answers it (trailing separators dropped), the
// program file stays the real one, and an empty text brings the real folder back.
TEST(ProgramPath, TheTestFolderStandsForTheProgramFolderUntilCleared) {
    const QString real = platform::GetProgramFolder();
    platform::SetProgramFolderForTesting(QStringLiteral("/tmp/orvex-test-root//"));
    EXPECT_EQ(platform::GetProgramFolder(), QStringLiteral("/tmp/orvex-test-root"));
    EXPECT_EQ(QFileInfo(platform::GetProgramPath()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(platform::GetProgramFileTitle(), QStringLiteral("test_platform"));
    platform::SetProgramFolderForTesting(QString());
    EXPECT_EQ(platform::GetProgramFolder(), real);
}
