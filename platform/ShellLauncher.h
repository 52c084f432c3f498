#pragma once

#include <QString>
#include <QStringList>

// Opening files and folders in the desktop: every program is started with an argument
// vector, never through a shell, and through one launcher object that tests replace.
namespace platform {

class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    // Starts the program and does not wait for it; false when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
    // Runs the program to its end: its exit code, or -1 when it could not be started,
    // crashed or did not finish within the time.
    virtual int Run(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
    // Runs the program as Run does and gives what it wrote to its error output, trimmed, so
    // that a tool's own message can be shown; a launcher that can't capture it gives none.
    virtual int RunForErrorText(const QString& program, const QStringList& arguments, int timeoutMs,
                                QString& errorText) {
        errorText.clear();
        return Run(program, arguments, timeoutMs);
    }
};

// The launcher in use: the process launcher unless a test has set its own.
IShellLauncher& GetShellLauncher();
// Puts a launcher in place (nullptr restores the process launcher); gives the one it replaces,
// or nullptr when that was the process launcher. The caller keeps ownership.
IShellLauncher* SetShellLauncher(IShellLauncher* launcher);

// Opens a file or a folder with the user's preferred program ("xdg-open" with the absolute path).
bool ShellOpen(const QString& path);
// Shows the item selected in its folder: asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) and, when none answers, opens the folder.
bool ShowItemInFolder(const QString& path);

} // namespace platform
