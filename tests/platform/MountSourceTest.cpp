/*
 * Checks which device FindMountSource names for a folder, using mount table text written in the
 * test, and what RunForErrorText returns from a real shell command.
 */
#include "platform/MountedVolumes.h"
#include "platform/ShellLauncher.h"

#include <gtest/gtest.h>

namespace {

TEST(MountSourceTest, FindsTheLastMountOfTheFolder) {
    // The source is the second field after the lone hyphen. The optional fields before it number
    // none, one or two here, so it cannot be found by counting from the start; the last line has
    // no hyphen and gives no source.
    const QByteArray info = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                            "60 22 8:17 / /media/u/STICK rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw\n"
                            "61 22 8:33 / /media/u/STICK rw - vfat /dev/sdc1 rw\n"
                            "62 22 0:50 / /media/u/A\\040B\\134C rw - exfat /dev/sdd1 rw\n"
                            "63 22 0:51 / /broken rw ext4 /dev/sde1\n";
    struct Case {
        const char* mountPoint;
        const char* source;
    };
    const Case cases[] = {
        {"/", "/dev/sda1"},
        {"/media/u/STICK", "/dev/sdc1"},
        {"/media/u/STICK//", "/dev/sdc1"},
        {"/media/u/A B\\C", "/dev/sdd1"},
        {"/media/u", ""},
        {"/broken", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FindMountSource(info, QString::fromUtf8(c.mountPoint)),
                  QString::fromUtf8(c.source))
            << c.mountPoint;
}

TEST(ShellLauncherErrorTextTest, ProcessLauncherGivesTheToolsErrorOutput) {
    QString error;
    const int exitCode = platform::GetShellLauncher().RunForErrorText(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("echo out; echo 'Error: busy' >&2; exit 3")}, 10000, error);
    EXPECT_EQ(exitCode, 3);
    // Standard output is left out, and so is the line end that echo adds.
    EXPECT_EQ(error, QStringLiteral("Error: busy"));
}

} // namespace
