/*
 * Checks the exact text of a written desktop entry, and that a path which cannot be written gives
 * false.
 */
#include "platform/DesktopEntry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, WritesAnEntryThatStartsTheTarget) {
    testsupport::TempFolder tmp;
    // The autostart folder often does not exist yet.
    const QString entry = tmp.file("autostart/Vigilo") + platform::GetShortcutSuffix();
    // The path is escaped twice: quoting puts a backslash before quote, dollar and backslash, then
    // every backslash is doubled. One backslash thus ends as four, and a percent sign as two.
    ASSERT_TRUE(platform::WriteDesktopEntry("/opt/orvex/my \"tray\" $1 100%\\x", entry, "Status\nline"));
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadBytes(entry)),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Vigilo\n"
              "Comment=Status\\nline\n"
              "Exec=\"/opt/orvex/my \\\\\"tray\\\\\" \\\\$1 100%%\\\\\\\\x\"\n"
              "Terminal=false\n");
}

TEST(DesktopEntry, FailsWhenTheFileCannotBeWritten) {
    testsupport::TempFolder tmp;
    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("file"), "x"));
    // The parent is a regular file, so no entry can be created below it.
    EXPECT_FALSE(platform::WriteDesktopEntry("/bin/true", tmp.file("file/x.desktop"), {}));
    EXPECT_FALSE(platform::WriteDesktopEntry("/bin/true", {}, {}));
}
