#pragma once

#include "platform/MountedVolumes.h"

#include <QDir>

namespace testsupport {

// Hands folders of a test to the volume list as mounted volumes while it lives, each on a
// device of its own ("/dev/sdz1", "/dev/sdz2", ...), with the mount information to match,
// so that the drive search and the eject see them and nothing of the real system.
class ScopedMountedVolumes {
public:
    ScopedMountedVolumes() { Publish(); }
    ~ScopedMountedVolumes() { platform::SetMountedVolumesSourceForTesting(nullptr); }
    ScopedMountedVolumes(const ScopedMountedVolumes&) = delete;
    ScopedMountedVolumes& operator=(const ScopedMountedVolumes&) = delete;

    // Adds a volume; answers the device it was given.
    QString Add(const QString& folder, const QString& label, bool removable) {
        platform::MountedVolume volume;
        volume.mountPoint = QDir::cleanPath(folder);
        volume.device = QStringLiteral("/dev/sdz%1").arg(m_Source.volumes.size() + 1);
        volume.fileSystem = QStringLiteral("vfat");
        volume.label = label;
        volume.removable = removable;
        m_Source.volumes.push_back(volume);
        // Mount point fields escape blanks as the kernel does.
        QString escaped = volume.mountPoint;
        escaped.replace(u' ', QStringLiteral("\\040"));
        m_Source.mountInfo += QStringLiteral("%1 1 8:%1 / %2 rw - vfat %3 rw\n")
                                  .arg(m_Source.volumes.size() + 100)
                                  .arg(escaped, volume.device)
                                  .toUtf8();
        Publish();
        return volume.device;
    }
    void Clear() {
        m_Source = {};
        Publish();
    }

private:
    void Publish() { platform::SetMountedVolumesSourceForTesting(&m_Source); }

    platform::MountedVolumesSource m_Source;
};

} // namespace testsupport
