#pragma once

#include <QString>

// The standard folders that the programs take their data, documents and start-up
// entries from. Each text has no trailing separator and is empty when the folder
// can't be named; none of them is created here. The running program's folder is in
// ProgramPath.h.
namespace platform {

// Application data shared by the users' programs ($XDG_DATA_HOME, ~/.local/share).
QString GetCommonAppDataLocation();
// The user's documents (~/Documents).
QString GetDocumentsLocation();
// The user's own application data ($XDG_CONFIG_HOME, ~/.config).
QString GetUserAppDataLocation();
// Where the user's session looks for programs to start at log-in ($XDG_CONFIG_HOME/autostart).
QString GetAutostartLocation();
// The same for every user: the first of $XDG_CONFIG_DIRS (/etc/xdg) + "/autostart".
QString GetCommonAutostartLocation();
// Where add-on programs are installed ("/opt"); there is no separate 32-bit folder.
QString GetProgramFilesLocation();
// The temporary folder ($TMPDIR, else /tmp).
QString GetTempLocation();

} // namespace platform
