/*
 * Tests the comparison of system versions, the texts that describe the system, and the ejecting of
 * volumes. An eject looks up the device of a mount point, then has udisksctl unmount it and, if
 * that succeeds, power it off. RecordingShellLauncher notes these calls and supplies their exit
 * code, so it must exist before the eject starts. ScopedMountedVolumes puts folders in the place
 * of the system's volumes for as long as it lives.
 */
#include "core/WindowsVersion.h"
#include "core/VolumeEject.h"

#include "core/FileUtils.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedMountedVolumes.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QTemporaryDir>

namespace {

TEST(WindowsVersionTest, VersionComparisonByTable) {
    struct Case {
        uint32_t major, minor;
        uint16_t packed;
        bool expected;
    };
    // The packed version has the major number in the high byte and the minor in the low one:
    // 0x0601 is 6.1 and 0x0A01 is 10.1. The major number decides first, so 11.0 passes against
    // 10.1 despite its smaller minor, while 10.0 fails.
    const Case cases[] = {
        {6, 1, 0x0601, true},  {6, 2, 0x0601, true},   {10, 0, 0x0601, true},
        {6, 0, 0x0601, false}, {10, 0, 0x0A01, false}, {10, 0, 0x0A00, true},
        {5, 0, 0x0501, false}, {5, 1, 0x0501, true},   {11, 0, 0x0A01, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionAtLeast(c.major, c.minor, c.packed), c.expected) << c.major << "." << c.minor;
}

TEST(WindowsVersionTest, OldSystemChecksHoldAndTextNamesTheSystem) {
    EXPECT_TRUE(IsWindowsVistaOrLater());
    EXPECT_TRUE(IsWindows7OrLater());
    EXPECT_TRUE(IsWindows8OrLater());
    EXPECT_EQ(GetWindowsBitnessText(), QStringLiteral(" (64-bit)"));
    // The bitness text brings its own leading blank and is appended without a separator.
    const QString text = GetWindowsVersionText();
    EXPECT_EQ(text, QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion() +
                        QStringLiteral(" (64-bit)"));
    EXPECT_TRUE(IsWindowsVersionAtLeast(0x0200)); // any kernel of this decade
}

// The fifth field of an entry is the mount point; the device follows the file system type after
// the single "-". A blank in a path is written as the octal escape \040. The last entry is a
// network share, whose source is no device.
const QByteArray kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "60 22 8:17 / /media/user/STICK rw,nosuid,nodev shared:30 - vfat /dev/sdb1 rw,uid=1000\n"
    "61 22 0:50 / /media/user/My\\040Stick rw - vfat /dev/sdc1 rw\n"
    "62 22 0:51 / /mnt/share rw - nfs4 server:/export rw\n";

TEST(VolumeEjectTest, UnmountsThenPowersOffTheDeviceOfTheMountPoint) {
    testsupport::RecordingShellLauncher launcher;
    QString error;
    // The path has a trailing slash and a real blank, unlike the entry, and must still lead to
    // /dev/sdc1.
    ASSERT_TRUE(EjectVolumeOfMountInfo(QStringLiteral("/media/user/My Stick/"), kMountInfo, error));
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("udisksctl"));
    EXPECT_EQ(launcher.calls[0].arguments,
              (QStringList{QStringLiteral("unmount"), QStringLiteral("-b"), QStringLiteral("/dev/sdc1")}));
    EXPECT_EQ(launcher.calls[1].arguments,
              (QStringList{QStringLiteral("power-off"), QStringLiteral("-b"), QStringLiteral("/dev/sdc1")}));
    EXPECT_FALSE(launcher.calls[0].detached);
}

TEST(VolumeEjectTest, FailuresGiveTheirTexts) {
    testsupport::RecordingShellLauncher launcher;
    QString error;
    EXPECT_FALSE(EjectVolumeOfMountInfo(QStringLiteral("/media/user/NONE"), kMountInfo, error));
    EXPECT_EQ(error, QStringLiteral("Error while opening volume"));
    EXPECT_FALSE(EjectVolumeOfMountInfo(QStringLiteral("/mnt/share"), kMountInfo, error));
    EXPECT_EQ(error, QStringLiteral("Error while getting device number"));
    // Both failures come from the lookup, before a command is run.
    EXPECT_TRUE(launcher.calls.empty());

    // The tool refuses (a file is open on the stick): nothing is powered off.
    launcher.runExitCode = 1;
    EXPECT_FALSE(EjectVolumeOfMountInfo(QStringLiteral("/media/user/STICK"), kMountInfo, error));
    // The failed unmount is the only call.
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(error, QStringLiteral("udisksctl unmount -b /dev/sdb1 failed (exit code 1)"));
}

// Folders of the test stand in for the system's volumes: the drive list and the eject see
// exactly those, and the real list comes back afterwards.
TEST(VolumeEjectTest, FoldersHandedInAsVolumesAreTheDrivesAndTheirDevicesAreEjected) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString fixed = temp.path() + QStringLiteral("/fixed");
    const QString stick = temp.path() + QStringLiteral("/my stick");
    std::vector<DriveInfo> drives;
    {
        // The block ends the folders' role as volumes before the drives are listed again below.
        testsupport::ScopedMountedVolumes volumes;
        // Add returns the device name given to the folder; the eject of the second one must name
        // /dev/sdz2.
        EXPECT_EQ(volumes.Add(fixed, QString(), false), QStringLiteral("/dev/sdz1"));
        EXPECT_EQ(volumes.Add(stick, QStringLiteral("Zemo4_A"), true), QStringLiteral("/dev/sdz2"));
        ASSERT_TRUE(ListDrives(drives));
        ASSERT_EQ(drives.size(), 2u); // folders that do not exist are listed as given, no root added
        EXPECT_EQ(drives[1].root, stick);
        EXPECT_EQ(drives[1].label, QStringLiteral("Zemo4_A"));
        EXPECT_TRUE(drives[1].removable);
        EXPECT_FALSE(drives[0].removable);

        testsupport::RecordingShellLauncher launcher;
        QString error;
        ASSERT_TRUE(EjectVolume(stick, error));
        ASSERT_EQ(launcher.calls.size(), 2u);
        EXPECT_EQ(launcher.calls[0].arguments,
                  (QStringList{QStringLiteral("unmount"), QStringLiteral("-b"), QStringLiteral("/dev/sdz2")}));
        EXPECT_EQ(launcher.calls[1].arguments,
                  (QStringList{QStringLiteral("power-off"), QStringLiteral("-b"), QStringLiteral("/dev/sdz2")}));
        // Emptied so that the last check in this block sees only calls made by the two failing
        // ejects.
        launcher.calls.clear();
        // The parent folder of both volumes must not match either of them.
        EXPECT_FALSE(EjectVolume(temp.path(), error)); // no volume of its own
        EXPECT_EQ(error, QStringLiteral("Error while opening volume"));
        volumes.Clear();
        EXPECT_FALSE(EjectVolume(stick, error));
        EXPECT_TRUE(launcher.calls.empty());
    }
    // Whether ListDrives replaces or appends, no entry of the first list can remain.
    drives.clear();
    ASSERT_TRUE(ListDrives(drives));
    EXPECT_FALSE(drives.empty());
    for (const DriveInfo& drive : drives)
        EXPECT_FALSE(drive.root.startsWith(temp.path()));
}

} // namespace
