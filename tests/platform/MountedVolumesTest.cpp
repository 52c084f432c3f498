/*
 * Checks which lines of a mount table count as volumes, on text written in the test, and then that
 * the running system's own list holds the root folder.
 */
#include "platform/MountedVolumes.h"

#include <gtest/gtest.h>

using platform::MountedVolume;

TEST(MountedVolumes, ParsesTheMountTable) {
    const QByteArray table = "proc /proc proc rw,relatime 0 0\n"
                             "overlay / overlay rw,relatime 0 0\n"
                             "tmpfs /dev/shm tmpfs rw 0 0\n"
                             "/dev/sda1 /boot ext4 rw 0 0\n"
                             "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                             "/dev/sdb1 /media/user/MY\\040STICK vfat rw 0 0\n"
                             "server:/export /mnt/share nfs4 rw 0 0\n"
                             "/dev/sdc1 /boot ext4 rw 0 0\n"
                             "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n";
    const std::vector<MountedVolume> volumes = platform::ParseMountTable(table);
    // Of nine lines, proc, tmpfs, squashfs and cgroup2 drop out and the two for /boot become one,
    // which leaves four. The overlay on "/" stays.
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[0].mountPoint, "/");
    // Second in the list, although the line that wins for /boot stands after the one for the
    // share.
    EXPECT_EQ(volumes[1].mountPoint, "/boot");
    EXPECT_EQ(volumes[1].device, "/dev/sdc1"); // the later mount hides the earlier one
    EXPECT_EQ(volumes[2].mountPoint, "/media/user/MY STICK");
    EXPECT_EQ(volumes[2].fileSystem, "vfat");
    EXPECT_EQ(volumes[3].mountPoint, "/mnt/share");
}

TEST(MountedVolumes, TheRootFolderIsAlwaysListed) {
    bool root = false;
    for (const MountedVolume& volume : platform::ListMountedVolumes())
        root = root || volume.mountPoint == "/";
    EXPECT_TRUE(root);
}
