#pragma once

#include <QString>

// Shortcuts are desktop entry files (freedesktop.org Desktop Entry format): an entry in
// the autostart folder starts its program at log-in, one on the desktop or in a menu
// folder shows there.
namespace platform {

// The file-name suffix of a shortcut (".desktop").
QString GetShortcutSuffix();

// Writes an application entry that starts target (no arguments) to entryFile, named
// after the entry file's base name and with the description as its comment. A missing
// folder of entryFile is created, since the autostart folder often does not exist yet.
// False when the file could not be written.
bool WriteDesktopEntry(const QString& target, const QString& entryFile, const QString& description);

} // namespace platform
