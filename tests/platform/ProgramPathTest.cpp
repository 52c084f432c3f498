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
