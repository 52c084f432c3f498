/*
 * Turns a failed write's errno into one sentence naming the file; only EWOULDBLOCK gets the lock
 * wording.
 */
#include "settings/SettingsSaveText.h"

#include <cerrno>

QString SettingsNotSavedText(const QString& path, int error) {
    return error == EWOULDBLOCK
               ? QStringLiteral("Settings not saved: %1 is locked by another process").arg(path)
               : QStringLiteral("Settings not saved: %1 can't be written").arg(path);
}
