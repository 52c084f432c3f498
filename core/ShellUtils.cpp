#include "core/ShellUtils.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/texts/StrT516InstrDlg.h"
#include "platform/DesktopEntry.h"
#include "platform/PathSeparators.h"
#include "platform/ShellLauncher.h"
#include "platform/SystemInfo.h"

bool ShellOpenFile(const QString& path) {
    return FileExists(path) && platform::ShellOpen(platform::NormalizeSeparators(path));
}

void ShellOpenPath(const QString& path) {
    if (PathExists(path))
        platform::ShellOpen(platform::NormalizeSeparators(path));
}

void OpenFolderAndSelectItem(const QString& path) {
    if (PathExists(path))
        platform::ShowItemInFolder(platform::NormalizeSeparators(path));
}

bool CreateShortcut(const QString& target, const QString& linkFile, const QString& description) {
    return platform::WriteDesktopEntry(platform::NormalizeSeparators(target),
                                       platform::NormalizeSeparators(linkFile), description);
}

QString ProgramNotStartedText(const QString& program, const platform::StartFailure& failure) {
    return FormatString(g_strT516InstrDlg.Msg_ProgramNotStartedFmt, program,
                        failure.notFound ? QString(g_strT516InstrDlg.Msg_ProgramNotInstalled)
                                         : failure.errorText);
}

bool StartRemoteDesktop(const QString& netId, int port, QString& whyNot) {
    const QString program = QStringLiteral("xfreerdp");
    const QString target = netId + QLatin1Char(':') + QString::number(port > 0 ? port : kDefaultRdpPort);
    platform::StartFailure failure;
    if (platform::GetShellLauncher().StartDetachedOrSayWhy(program, {QStringLiteral("/v:") + target},
                                                           failure))
        return true;
    whyNot = ProgramNotStartedText(program, failure);
    return false;
}

QString GetComputerNameText() {
    return platform::GetHostName();
}

QString GetCachedComputerName() {
    static const QString name = GetComputerNameText();
    return name;
}

QString GetWindowsUserName() {
    return platform::GetProcessUserName();
}

bool IsProcessElevated() {
    return platform::IsProcessAdministrator();
}
