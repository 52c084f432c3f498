#pragma once

#include <QString>

namespace platform {
struct StartFailure;
}

// Opening files and folders in the desktop, shortcuts, and facts about the computer and
// the user. The shell functions are called from the user-interface thread; the programs
// they start are launched through platform/ShellLauncher.h.

// Opens an existing file with its preferred program; nothing for anything else. False when
// the file is missing or no opener could be started.
bool ShellOpenFile(const QString& path);
// Opens an existing file or folder; nothing for a missing path.
void ShellOpenPath(const QString& path);
// Shows an existing item selected in its folder (or at least opens the folder).
void OpenFolderAndSelectItem(const QString& path);
// Writes a shortcut (a desktop entry) to target into linkFile; its name is the link
// file's base name and its comment the description. Link files end with the suffix of
// platform::GetShortcutSuffix() for the desktop to take them.
bool CreateShortcut(const QString& target, const QString& linkFile, const QString& description);

// What the user is told of a program that could not be started: its name and why (not
// installed, or the system's reason).
QString ProgramNotStartedText(const QString& program, const platform::StartFailure& failure);

// The remote desktop port of a unit that names none, unless a setting gives another.
constexpr int kDefaultRdpPort = 3389;
// Starts the remote desktop client on address:port (port 0 or less: kDefaultRdpPort), the
// target one argument with no shell between. False with what the user is told when it could
// not start.
bool StartRemoteDesktop(const QString& netId, int port, QString& whyNot);

// The computer's host name.
QString GetComputerNameText();
// The host name read once, at the first call, and kept for the process.
QString GetCachedComputerName();
// The name of the user the process runs as.
QString GetWindowsUserName();
// True when the process runs with administrator rights (as root).
bool IsProcessElevated();
