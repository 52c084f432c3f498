#include "online/gui/TrayAutostart.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "platform/DesktopEntry.h"
#include "platform/ProcessTable.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>

#include <vector>

using namespace platform::ui;

namespace {

QString g_TrayProgramOverride;

QString TrayProgramPath() {
    return g_TrayProgramOverride.isEmpty() ? GetVigiloExePath() : g_TrayProgramOverride;
}

// The folder's path when it can be named and exists.
bool ExistingFolder(bool common, QString& folder) {
    const bool named = common ? GetCommonStartupFolder(folder) : GetStartupFolder(folder);
    return named && !folder.isEmpty() && QDir(folder).exists();
}

void WarnProgramMissing(QWidget* window, const QString& program) {
    ShowMessageBox(window, FormatString(g_strCommon.msgFileNotFound, program), g_strCommon.Warning,
                   MB_OK | MB_ICONWARNING);
}

// How many processes run this installation's tray program, by the rule the close at the stop
// uses; -1 when the processes can't be listed.
int CountTrayProcesses() {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::FindProcessesOfProgram(TrayProgramPath(), processes))
        return -1;
    return int(processes.size());
}

} // namespace

QString GetTrayShortcutPath(bool common) {
    QString folder;
    const bool named = common ? GetCommonStartupFolder(folder) : GetStartupFolder(folder);
    if (!named || folder.isEmpty())
        return {};
    return folder + QStringLiteral("/") + g_strCommon.Vigilo + platform::GetShortcutSuffix();
}

bool HasTrayShortcut() {
    QString user, common;
    if (!ExistingFolder(false, user) || !ExistingFolder(true, common))
        return false;
    return FileExists(GetTrayShortcutPath(false)) || FileExists(GetTrayShortcutPath(true));
}

bool StartTrayShortcut(QWidget* window) {
    if (!window)
        return false;
    if (HasTrayShortcut())
        return true;
    QString folder;
    if (!GetStartupFolder(folder) || folder.isEmpty())
        return false;
    const QString program = TrayProgramPath();
    if (!FileExists(program)) {
        WarnProgramMissing(window, program);
        return false;
    }
    const QString shortcut = GetTrayShortcutPath(false);
    if (FileExists(shortcut))
        return true;
    // A session's own autostart folder is often not made yet; the desktop reads it once it is.
    return CreateFolderPath(folder) && CreateShortcut(program, shortcut, QString());
}

bool RemoveTrayShortcuts(QWidget* window) {
    if (!window)
        return false;
    bool ok = true;
    for (bool common : {false, true}) {
        const QString shortcut = GetTrayShortcutPath(common);
        if (!shortcut.isEmpty() && FileExists(shortcut) && !QFile::remove(shortcut))
            ok = false;
    }
    return ok;
}

bool StartTrayProgram(QWidget* window) {
    if (!window)
        return false;
    const QString program = TrayProgramPath();
    if (!FileExists(program)) {
        WarnProgramMissing(window, program);
        return false;
    }
    const int running = CountTrayProcesses();
    if (running < 0)
        return false;
    // Started directly, never through a shell. A start that fails is no success.
    if (running == 0)
        return platform::GetShellLauncher().StartDetached(program, {});
    return true;
}

bool IsTrayProgramRunning() {
    return CountTrayProcesses() > 0;
}

ScopedTrayProgramPath::ScopedTrayProgramPath(const QString& path) : m_previous(g_TrayProgramOverride) {
    g_TrayProgramOverride = path;
}

ScopedTrayProgramPath::~ScopedTrayProgramPath() {
    g_TrayProgramOverride = m_previous;
}
