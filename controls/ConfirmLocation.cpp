/*
 * Tests whether a path lies under one of the two Program Files folders and, if it does, lets the
 * user decide.
 */
#include "controls/ConfirmLocation.h"

#include "core/FileUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "platform/PathSeparators.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

namespace {

bool IsUnderFolder(const QString& path, QString folder) {
    if (folder.isEmpty())
        return false;
    folder = platform::NormalizeSeparators(folder);
    // The closing slash restricts the match to whole folder names: "/opt" becomes "/opt/", which
    // is no prefix of "/opt-data/a".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return platform::NormalizeSeparators(path).startsWith(folder);
}

} // namespace

bool IsInsideProgramFiles(const QString& path) {
    QString folder;
    if (GetProgramFilesFolder(folder) && IsUnderFolder(path, folder))
        return true;
    QString folderX86;
    // If both look-ups give the same folder, the second test is skipped, as it would only fail
    // again.
    return GetProgramFilesX86Folder(folderX86) && folderX86 != folder && IsUnderFolder(path, folderX86);
}

bool ConfirmPathOutsideProgramFiles(const QString& path, QWidget* owner) {
    if (!IsInsideProgramFiles(path))
        return true;
    return ShowMessageBox(owner, g_strDb.ProgramFilesWarning, g_strCommon.Warning,
                          MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES;
}
