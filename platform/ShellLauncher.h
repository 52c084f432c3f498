#pragma once

#include <QString>
#include <QStringList>

// Opening files and folders in the desktop: every program is started with an argument
// vector, never through a shell, and through one launcher object that tests replace.
namespace platform {

// Why a program could not be started.
struct StartFailure {
    // No such program on the PATH (or no executable file at the path given).
    bool notFound = false;
    // The system's reason otherwise.
    QString errorText;
};

class IShellLauncher {
public:
    virtual ~IShellLauncher() = default;
    // Starts the program and does not wait for it; false when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
    // Starts the program as StartDetached does and says why when it could not; a launcher
    // that can't tell gives a reason of its own.
    virtual bool StartDetachedOrSayWhy(const QString& program, const QStringList& arguments,
                                       StartFailure& failure) {
        failure = {};
        if (StartDetached(program, arguments))
            return true;
        failure.errorText = QStringLiteral("the start failed");
        return false;
    }
    // Whether the program could be started now, without starting it: false with the failure a
    // start would meet (no such program, or a file the system will not run). A launcher that
    // can't tell says yes.
    virtual bool CanStart(const QString& /*program*/, StartFailure& failure) {
        failure = {};
        return true;
    }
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
