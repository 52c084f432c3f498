/*
 * Checks the folder locations against the XDG layout, and the host, user and administrator answers
 * against what the system calls report. The expected folders lie under the home folder in the test
 * process's temporary root, so the results depend on that environment.
 */
#include "platform/KnownFolders.h"
#include "platform/SystemInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <vector>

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
        // The relative entry is skipped and the trailing slash dropped, so "/etc/site/" gives
        // "/etc/site/autostart". The block ends this override before the next one begins.
        testsupport::ScopedEnv dirs("XDG_CONFIG_DIRS", "relative:/etc/site/:/etc/xdg");
        EXPECT_EQ(platform::GetCommonAutostartLocation(), "/etc/site/autostart");
    }
    // An empty variable counts as unset and falls back to /etc/xdg.
    testsupport::ScopedEnv none("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(platform::GetCommonAutostartLocation(), "/etc/xdg/autostart");
}

TEST(SystemInfo, NamesHostAndUser) {
    char host[256] = {};
    // One byte less than the zeroed buffer, so the name stays terminated even when it fills the
    // rest.
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(platform::GetHostName(), QString::fromLocal8Bit(host));
    EXPECT_FALSE(platform::GetProcessUserName().isEmpty());
    EXPECT_EQ(platform::IsProcessAdministrator(), ::geteuid() == 0);
    EXPECT_EQ(platform::IsUserAdministrator(), ::geteuid() == 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(platform::GetProcessUserName(), "root");
    }
}

// This machine by its names and addresses, without a name lookup; any other host is not.
TEST(SystemInfo, TellsTheHostsOfThisMachine) {
    const QString me = platform::GetHostName();
    struct Case {
        QString host;
        bool mine;
    };
    std::vector<Case> cases = {
        {"localhost", true},
        {" LocalHost ", true},
        {me, true},
        {me.toUpper(), true},
        {"127.0.0.1", true},
        {"127.3.4.5", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"192.0.2.7", false},
        {"::ffff:192.0.2.7", false},
        {"2001:db8::1", false},
        {"collector-host.invalid", false},
        {"", false},
    };
    // An address of one of its interfaces, where it has one beside the loopback.
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    // An interface may have no address, so the pointer is tested before its family is read.
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                        sizeof text);
            // Copied into a QString, since the buffer lasts for one pass only and the list is
            // freed before the cases run.
            cases.push_back({QString::fromLatin1(text), true});
        }
    ::freeifaddrs(list);
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsHostThisMachine(c.host), c.mine) << c.host.toStdString();
}
