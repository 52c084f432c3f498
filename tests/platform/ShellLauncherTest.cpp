#include "platform/ShellLauncher.h"

#include "support/RecordingShellLauncher.h"

#include <gtest/gtest.h>

#include <QDir>

using testsupport::RecordingShellLauncher;

TEST(ShellLauncher, OpenGivesXdgOpenTheAbsolutePath) {
    RecordingShellLauncher launcher;
    // A relative name that looks like an option reaches xdg-open as an absolute path.
    EXPECT_TRUE(platform::ShellOpen("-x; rm -rf ~.txt"));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, "xdg-open");
    EXPECT_EQ(launcher.calls[0].arguments, QStringList({QDir::currentPath() + "/-x; rm -rf ~.txt"}));
    EXPECT_TRUE(launcher.calls[0].detached);
    EXPECT_FALSE(platform::ShellOpen({}));
    EXPECT_EQ(launcher.calls.size(), 1u);
}

TEST(ShellLauncher, ShowItemAsksTheFileManagerThenOpensTheFolder) {
    RecordingShellLauncher launcher;
    launcher.runExitCode = 1; // no file manager on the bus
    EXPECT_TRUE(platform::ShowItemInFolder("/data/a b,c%.txt"));
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].program, "dbus-send");
    EXPECT_FALSE(launcher.calls[0].detached);
    EXPECT_EQ(launcher.calls[0].arguments,
              QStringList({"--session", "--print-reply", "--reply-timeout=3000",
                           "--dest=org.freedesktop.FileManager1", "--type=method_call",
                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                           "array:string:file:///data/a%20b%2Cc%25.txt", "string:"}));
    EXPECT_EQ(launcher.calls[1].program, "xdg-open");
    EXPECT_EQ(launcher.calls[1].arguments, QStringList({"/data"}));

    launcher.calls.clear();
    launcher.runExitCode = 0;
    EXPECT_TRUE(platform::ShowItemInFolder("/data/x"));
    EXPECT_EQ(launcher.calls.size(), 1u);
}

TEST(ShellLauncher, RestoresTheLauncherItReplaced) {
    platform::IShellLauncher* before = &platform::GetShellLauncher();
    {
        RecordingShellLauncher outer;
        {
            RecordingShellLauncher inner;
            EXPECT_EQ(&platform::GetShellLauncher(), &inner);
        }
        EXPECT_EQ(&platform::GetShellLauncher(), &outer);
    }
    EXPECT_EQ(&platform::GetShellLauncher(), before);
}

TEST(ShellLauncher, TheProcessLauncherRunsProgramsWithoutAShell) {
    platform::IShellLauncher& launcher = platform::GetShellLauncher();
    EXPECT_EQ(launcher.Run("sh", {"-c", "exit 3"}, 5000), 3);
    // A shell string given as one argument stays one argument.
    EXPECT_EQ(launcher.Run("test", {"a b", "=", "a b"}, 5000), 0);
    EXPECT_EQ(launcher.Run("/nonexistent/program", {}, 5000), -1);
}
