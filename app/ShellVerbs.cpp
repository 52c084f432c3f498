/*
 * Builds command lines for normal and elevated starts and hands them to the shell launcher.
 * CanRunProgram and RunProgram share ProgramCommand, so the check and the start choose the same
 * executable. RunElevatedAndWait goes through pkexec even when the process is root, and without
 * the display variables.
 */
#include "app/ShellVerbs.h"

#include "core/ShellUtils.h"
#include "platform/ShellLauncher.h"
#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace {

const QString kPkexec = QStringLiteral("pkexec");
// pkexec's own exit codes: consent declined, and no authorisation obtained.
constexpr int kPkexecDeclined = 126;
constexpr int kPkexecFailed = 127;

} // namespace

QStringList ElevatedCommandArguments(const QString& program, const QStringList& arguments, bool withDisplay) {
    QStringList command;
    if (withDisplay) {
        // pkexec gives the program a reduced environment, so env sets these again; a variable
        // unset here arrives empty, as "WAYLAND_DISPLAY=".
        command << QStringLiteral("env");
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
            command << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    }
    // A bare name becomes a path in the current directory; PATH is not searched.
    command << QFileInfo(program).absoluteFilePath() << arguments;
    return command;
}

namespace {

// Empty means that the platform's own check decides.
std::function<bool()> g_runAsRootQuery;

bool RunsAsRoot() {
    return g_runAsRootQuery ? g_runAsRootQuery() : platform::IsProcessAdministrator();
}

// The program and the arguments that RunProgram starts.
QStringList ProgramCommand(const QString& program, const QStringList& arguments, bool elevated) {
    if (elevated && !RunsAsRoot())
        return QStringList{kPkexec} + ElevatedCommandArguments(program, arguments, true);
    return QStringList{program} + arguments;
}

} // namespace

void SetRunAsRootQuery(std::function<bool()> query) {
    g_runAsRootQuery = std::move(query);
}

bool CanRunProgram(const QString& program, bool elevated, QString& whyNot) {
    // For an elevated start without root this is pkexec, so the launcher is asked about pkexec,
    // not the program.
    const QString first = ProgramCommand(program, {}, elevated).first();
    platform::StartFailure failure;
    if (platform::GetShellLauncher().CanStart(first, failure))
        return true;
    whyNot = ProgramNotStartedText(first, failure);
    return false;
}

bool RunProgram(const QString& program, const QString& parameters, bool elevated, QString& whyNot) {
    // Double quotes keep blanks together: -a "b c" gives two arguments, -a and b c.
    QStringList command = ProgramCommand(program, QProcess::splitCommand(parameters), elevated);
    const QString first = command.takeFirst();
    platform::StartFailure failure;
    if (platform::GetShellLauncher().StartDetachedOrSayWhy(first, command, failure))
        return true;
    whyNot = ProgramNotStartedText(first, failure);
    return false;
}

// Sets exitCode only on true and error only on false; the other keeps the caller's value.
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
