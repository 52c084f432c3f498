#include "core/ShellUtils.h"

#include "platform/DesktopEntry.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <unistd.h>

using testsupport::RecordingShellLauncher;

class ShellUtilsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::WriteBytes(tmp.file("report 1.html"), "<html/>"));
        ASSERT_TRUE(QDir(tmp.path()).mkdir("sub"));
    }

    testsupport::TempFolder tmp;
    RecordingShellLauncher launcher;
};

TEST_F(ShellUtilsFolder, OpenFileStartsXdgOpenWithThePathAsOneArgument) {
    ShellOpenFile(tmp.path() + "\\report 1.html");
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, "xdg-open");
    EXPECT_EQ(launcher.calls[0].arguments, QStringList({tmp.file("report 1.html")}));

    // A folder or a missing file is not opened as a file.
    ShellOpenFile(tmp.file("sub"));
    ShellOpenFile(tmp.file("missing.html"));
    EXPECT_EQ(launcher.calls.size(), 1u);
}

TEST_F(ShellUtilsFolder, OpenPathOpensFilesAndFolders) {
    ShellOpenPath(tmp.file("sub"));
    ShellOpenPath(tmp.file("report 1.html"));
    ShellOpenPath(tmp.file("missing"));
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].arguments, QStringList({tmp.file("sub")}));
    EXPECT_EQ(launcher.calls[1].arguments, QStringList({tmp.file("report 1.html")}));
}

TEST_F(ShellUtilsFolder, SelectItemAsksTheFileManagerForExistingItemsOnly) {
    OpenFolderAndSelectItem(tmp.file("missing"));
    EXPECT_TRUE(launcher.calls.empty());

    launcher.runExitCode = 1;
    OpenFolderAndSelectItem(tmp.file("report 1.html"));
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].program, "dbus-send");
    EXPECT_TRUE(
        launcher.calls[0].arguments.contains("array:string:file://" + tmp.path() + "/report%201.html"));
    EXPECT_EQ(launcher.calls[1].program, "xdg-open");
    EXPECT_EQ(launcher.calls[1].arguments, QStringList({tmp.path()}));
}

TEST_F(ShellUtilsFolder, ShortcutIsADesktopEntry) {
    const QString link = tmp.file("Vigilo") + platform::GetShortcutSuffix();
    EXPECT_TRUE(CreateShortcut("/opt/orvex/Vigilo", link, "Tray status"));
    const QString text = QString::fromUtf8(testsupport::ReadBytes(link));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nName=Vigilo\n"));
    EXPECT_TRUE(text.contains("\nComment=Tray status\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/orvex/Vigilo\"\n"));
    EXPECT_FALSE(CreateShortcut("/opt/orvex/Vigilo", tmp.file("report 1.html/x.desktop"), {}));
}

TEST(ShellUtils, ComputerAndUser) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(GetComputerNameText(), QString::fromLocal8Bit(host));
    EXPECT_EQ(GetCachedComputerName(), GetComputerNameText());
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    EXPECT_EQ(IsProcessElevated(), ::geteuid() == 0);
}
