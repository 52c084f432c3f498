#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The mounted volumes that stand in for drives: block devices and network shares that
// are mounted on a folder, read from the kernel's mount table.
namespace platform {

struct MountedVolume {
    QString mountPoint; // "/", "/media/user/STICK"
    QString device;     // "/dev/sdb1", "server:/export"
    QString fileSystem; // "ext4", "vfat", "nfs4"
    QString label;      // the file system's label, empty when it has none
    bool removable = false;
};

// The volumes of a mount table text (the /proc/self/mounts format) in its order, one per
// mount point (a later mount on the same folder hides the earlier one); pseudo file
// systems are left out. Only the table is used: label and removable stay unset.
std::vector<MountedVolume> ParseMountTable(const QByteArray& table);

// The mount source (the device, "/dev/sdb1") of the folder in a mount information text
// (the /proc/self/mountinfo format); the last mount on the folder wins. Empty when the
// folder is no mount point of the text. A trailing "/" of the folder is ignored.
QString FindMountSource(const QByteArray& mountInfo, const QString& mountPoint);

// The volumes mounted now whose folder can be read, with label and removable flag.
std::vector<MountedVolume> ListMountedVolumes();
// The mount information text of this process (/proc/self/mountinfo); empty when unreadable.
QByteArray ReadMountInfo();

// Stands in for the system's volumes while it is set: ListMountedVolumes answers the list as
// given (no folder is checked, no root added) and ReadMountInfo the text. Tests hand in their
// own folders as volumes this way.
struct MountedVolumesSource {
    std::vector<MountedVolume> volumes;
    QByteArray mountInfo;
};
// Null goes back to the system's volumes.
void SetMountedVolumesSourceForTesting(const MountedVolumesSource* source);

} // namespace platform
