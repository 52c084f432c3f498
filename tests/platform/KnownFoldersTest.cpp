#include "platform/KnownFolders.h"
#include "platform/SystemInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <unistd.h>

TEST(KnownFolders, FollowTheXdgFolders) {
    const QString home = testsupport::ProcessTempRoot() + "/home";
    EXPECT_EQ(platform::GetCommonAppDataLocation(), home + "/.local/share");
    EXPECT_EQ(platform::GetDocumentsLocation(), home + "/Documents");
    EXPECT_EQ(platform::GetUserAppDataLocation(), home + "/.config");
    EXPECT_EQ(platform::GetAutostartLocation(), home + "/.config/autostart");
    EXPECT_EQ(platform::GetProgramFilesLocation(), "/opt");
    EXPECT_EQ(platform::GetTempLocation(), QDir::cleanPath(QDir::tempPath()));
}

TEST(KnownFolders, CommonAutostartIsTheFirstAbsoluteConfigFolder) {
    {
        testsupport::ScopedEnv dirs("XDG_CONFIG_DIRS", "relative:/etc/site/:/etc/xdg");
        EXPECT_EQ(platform::GetCommonAutostartLocation(), "/etc/site/autostart");
    }
    testsupport::ScopedEnv none("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(platform::GetCommonAutostartLocation(), "/etc/xdg/autostart");
}

TEST(SystemInfo, NamesHostAndUser) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(platform::GetHostName(), QString::fromLocal8Bit(host));
    EXPECT_FALSE(platform::GetProcessUserName().isEmpty());
    EXPECT_EQ(platform::IsProcessAdministrator(), ::geteuid() == 0);
    EXPECT_EQ(platform::IsUserAdministrator(), ::geteuid() == 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(platform::GetProcessUserName(), "root");
    }
}
