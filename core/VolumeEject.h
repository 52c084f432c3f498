#pragma once

#include <QByteArray>
#include <QString>

// Prepares the USB drive behind a mounted volume for safe removal, as the desktop's
// "safely remove" does: the volume is unmounted and its drive powered off (udisksctl).

// True when the eject was accepted; otherwise false with the error text set (the tool's
// own message where it gave one).
bool EjectVolume(const QString& mountPoint, QString& error);
// The same with the mount information text given (the /proc/self/mountinfo format).
bool EjectVolumeOfMountInfo(const QString& mountPoint, const QByteArray& mountInfo, QString& error);
