#include "core/VolumeEject.h"

#include "platform/MountedVolumes.h"
#include "platform/ShellLauncher.h"

#include <QStringList>

namespace {

constexpr int kUdisksTimeoutMs = 30000;

// One udisksctl step on the device; false with the tool's message (or its exit code).
bool RunUdisks(const QString& verb, const QString& device, QString& error) {
    QString errorText;
    const QStringList arguments = {verb, QStringLiteral("-b"), device};
    const int exitCode = platform::GetShellLauncher().RunForErrorText(QStringLiteral("udisksctl"), arguments,
                                                                      kUdisksTimeoutMs, errorText);
    if (exitCode == 0)
        return true;
    error = !errorText.isEmpty()
                ? errorText
                : QStringLiteral("udisksctl %1 -b %2 failed (exit code %3)").arg(verb, device).arg(exitCode);
    return false;
}

} // namespace

bool EjectVolumeOfMountInfo(const QString& mountPoint, const QByteArray& mountInfo, QString& error) {
    if (mountPoint.isEmpty()) {
        error = QStringLiteral("Error while opening volume");
        return false;
    }
    const QString device = platform::FindMountSource(mountInfo, mountPoint);
    if (device.isEmpty()) {
        error = QStringLiteral("Error while opening volume");
        return false;
    }
    // Only a block device has a drive to power off; a share or a pseudo file system has none.
    if (!device.startsWith(QStringLiteral("/dev/"))) {
        error = QStringLiteral("Error while getting device number");
        return false;
    }
    return RunUdisks(QStringLiteral("unmount"), device, error) &&
           RunUdisks(QStringLiteral("power-off"), device, error);
}

bool EjectVolume(const QString& mountPoint, QString& error) {
    const QByteArray mountInfo = platform::ReadMountInfo();
    if (mountInfo.isEmpty()) {
        error = QStringLiteral("Error while opening volume");
        return false;
    }
    return EjectVolumeOfMountInfo(mountPoint, mountInfo, error);
}
