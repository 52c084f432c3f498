/*
 * Starts programs through QProcess, detached or run to their end under a time limit, and builds
 * two desktop actions on that: opening a path with xdg-open and showing an item in the file
 * manager over D-Bus. Both actions go through GetShellLauncher(), so a launcher set in its place
 * receives their calls.
 */
#include "platform/ShellLauncher.h"

#include "platform/ChildDescriptors.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

#include <unistd.h>

namespace platform {

namespace {

class ProcessLauncher final : public IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        StartFailure failure;
        return StartDetachedOrSayWhy(program, arguments, failure);
    }

    bool StartDetachedOrSayWhy(const QString& program, const QStringList& arguments,
                               StartFailure& failure) override {
        // Cleared first, so a reused object carries nothing over. A failure then sets either
        // notFound or errorText, not both.
        failure = {};
        // A program that is not there is told apart from one the system refused to run.
        if (FindProgram(program).isEmpty()) {
            failure.notFound = true;
            return false;
        }
        KeepDescriptorsFromChildren();
        // An object instead of the static startDetached(), because errorString() can then tell why
        // the start failed.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (process.startDetached())
            return true;
        failure.errorText = process.errorString();
        return false;
    }

    // Answers without starting anything. A bare name can only be found or not found on the PATH,
    // while a path gets the system's own reason.
    bool CanStart(const QString& program, StartFailure& failure) override {
        failure = {};
        if (!program.contains(u'/')) {
            failure.notFound = QStandardPaths::findExecutable(program).isEmpty();
            return !failure.notFound;
        }
        // A path the system will not run says why (missing, no execute right, a folder).
        if (::access(QFile::encodeName(program).constData(), X_OK) != 0) {
            // errno has to be read before another call can change it.
            failure.errorText = qt_error_string(errno);
            return false;
        }
        // On a folder the execute right means that it may be entered, so access() lets it through
        // and it needs its own check.
        if (QFileInfo(program).isDir()) {
            failure.errorText = qt_error_string(EISDIR);
            return false;
        }
        return true;
    }

    int Run(const QString& program, const QStringList& arguments, int timeoutMs) override {
        QProcess process;
        // The program's error output goes on to ours; RunToEnd drops its standard output.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return RunToEnd(process, program, arguments, timeoutMs);
    }

    int RunForErrorText(const QString& program, const QStringList& arguments, int timeoutMs,
                        QString& errorText) override {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        const int exitCode = RunToEnd(process, program, arguments, timeoutMs);
        // Read whatever the outcome, so a program that was killed at the time-out still hands over
        // what it wrote.
        errorText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return exitCode;
    }

private:
    // The executable the name starts: a path as it is, a bare name looked up on the PATH.
    static QString FindProgram(const QString& program) {
        if (program.contains(u'/')) {
            const QFileInfo file(program);
            return file.isFile() && file.isExecutable() ? program : QString();
        }
        return QStandardPaths::findExecutable(program);
    }

    // Gives the exit code, or -1 when the program did not start, ran out of time or crashed. The
    // limit applies to the start and to the run separately: with 4000 ms the two may take 8 s
    // together.
    static int RunToEnd(QProcess& process, const QString& program, const QStringList& arguments,
                        int timeoutMs) {
        process.setStandardOutputFile(QProcess::nullDevice());
        KeepDescriptorsFromChildren();
        process.start(program, arguments);
        if (!process.waitForStarted(timeoutMs))
            return -1;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            // Lets the killed process be collected before the caller's QProcess is destroyed.
            process.waitForFinished(1000);
            return -1;
        }
        if (process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
};

ProcessLauncher g_processLauncher;
IShellLauncher* g_launcher = nullptr;

// An absolute path never begins with "-", so no program takes it for an option.
QString AbsolutePath(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

constexpr int kFileManagerTimeoutMs = 3000;

} // namespace

IShellLauncher& GetShellLauncher() {
    return g_launcher ? *g_launcher : g_processLauncher;
}

IShellLauncher* SetShellLauncher(IShellLauncher* launcher) {
    IShellLauncher* previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

bool ShellOpen(const QString& path) {
    if (path.isEmpty())
        return false;
    // True says that xdg-open was started, not that it managed to open the path.
    return GetShellLauncher().StartDetached(QStringLiteral("xdg-open"), {AbsolutePath(path)});
}

bool ShowItemInFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(AbsolutePath(path));
    // dbus-send splits array elements at commas, so they must not survive in the URI.
    QString uri = QString::fromUtf8(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded());
    uri.replace(u',', QStringLiteral("%2C"));
    // With --print-reply dbus-send waits for the answer, so its exit code tells whether the file
    // manager took the call.
    const QStringList arguments = {
        QStringLiteral("--session"),
        QStringLiteral("--print-reply"),
        QStringLiteral("--reply-timeout=%1").arg(kFileManagerTimeoutMs),
        QStringLiteral("--dest=org.freedesktop.FileManager1"),
        QStringLiteral("--type=method_call"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
        QStringLiteral("array:string:") + uri,
        QStringLiteral("string:"),
    };
    // One second more than the reply time-out, 4000 ms against 3000, so dbus-send can give up by
    // itself before it is killed.
    if (GetShellLauncher().Run(QStringLiteral("dbus-send"), arguments, kFileManagerTimeoutMs + 1000) == 0)
        return true;
    // Without such a file manager the containing folder is opened instead: for /tmp/a.txt that is
    // /tmp, with nothing selected.
    return ShellOpen(info.absolutePath());
}

} // namespace platform
