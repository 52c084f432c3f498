#pragma once

// What the database window's online collection control uses beside its own members: the
// service of the collector, the tray status program and the computer name of the online lock.
#include "core/SystemUtils.h"
#include "online/gui/TrayAutostart.h"

#include <QString>

class QWidget;

// The service that runs the collectors, by its name and display name alike.
inline const QString kOnlineServiceName = QStringLiteral("Quelm_Kx");

inline bool IsServiceInstalled(const QString& serviceName) {
    return ServiceExists(serviceName);
}

// The tray status program while online collection runs.
inline bool HasVigiloShortcut() {
    return HasTrayShortcut();
}
inline bool EnsureVigiloShortcut(QWidget* window) {
    return StartTrayShortcut(window);
}
inline bool IsVigiloRunning() {
    return IsTrayProgramRunning();
}
inline bool StartVigilo(QWidget* window) {
    return StartTrayProgram(window);
}
inline bool RemoveVigiloShortcuts(QWidget* window) {
    return RemoveTrayShortcuts(window);
}

// The name written into the online lock: GetCachedComputerName, unless a test put a source in
// place (null restores it).
using OnlineComputerNameFn = QString (*)();
QString GetOnlineComputerName();
void SetOnlineComputerNameSource(OnlineComputerNameFn source);
