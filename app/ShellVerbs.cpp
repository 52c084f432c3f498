#include "app/ShellVerbs.h"

#include "platform/ShellLauncher.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const QString kPkexec = QStringLiteral("pkexec");
// pkexec's own exit codes: consent declined, and no authorisation obtained.
constexpr int kPkexecDeclined = 126;
constexpr int kPkexecFailed = 127;

} // namespace

QStringList ElevatedCommandArguments(const QString& program, const QStringList& arguments, bool withDisplay) {
    QStringList command;
    if (withDisplay) {
        command << QStringLiteral("env");
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
            command << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    }
    command << QFileInfo(program).absoluteFilePath() << arguments;
    return command;
}

void RunProgram(const QString& program, const QString& parameters, bool elevated) {
    const QStringList arguments = QProcess::splitCommand(parameters);
    if (elevated)
        platform::GetShellLauncher().StartDetached(kPkexec,
                                                   ElevatedCommandArguments(program, arguments, true));
    else
        platform::GetShellLauncher().StartDetached(program, arguments);
}

bool RunElevatedAndWait(const QString& program, const QStringList& arguments, int& exitCode, int& error) {
    const int code =
        platform::GetShellLauncher().Run(kPkexec, ElevatedCommandArguments(program, arguments, false), -1);
    if (code == -1) {
        error = kErrorFileNotFound;
        return false;
    }
    if (code == kPkexecDeclined) {
        error = kErrorCancelled;
        return false;
    }
    if (code == kPkexecFailed) {
        error = kPkexecFailed;
        return false;
    }
    exitCode = code;
    return true;
}
