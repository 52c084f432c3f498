#pragma once

#include <QString>

// What the log and the user are told when cfg.ini could not take the settings: the file and
// why, from the write's errno (EWOULDBLOCK: another process kept its lock).
QString SettingsNotSavedText(const QString& path, int error);
