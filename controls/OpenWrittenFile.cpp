/*
 * Tries to open a file through the shell and explains a failure in a message box; the two
 * functions differ in what they tell the user.
 */
#include "controls/OpenWrittenFile.h"

#include "core/FormatString.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataViewer.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>

bool OpenWrittenFile(QWidget* owner, const QString& path) {
    if (ShellOpenFile(path))
        return true;
    // Made absolute, so that the message names the full location even when the caller passed a
    // relative path.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Looked at after opening has failed, to choose between the two messages; a folder at that
    // path counts as not written too.
    if (!QFileInfo(path).isFile()) {
        platform::ui::ShowMessageBox(owner,
                                     FormatString(QStringLiteral("The file %s could not be written."), where),
                                     g_strCommon.Error, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
        return false;
    }
    platform::ui::ShowMessageBox(
        owner,
        FormatString(
            QStringLiteral("The file %s was written, but no program could open it. Open it from its folder."),
            where),
        g_strCommon.Info, platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
    return false;
}

bool OpenExistingFile(QWidget* owner, const QString& path) {
    if (ShellOpenFile(path))
        return true;
    platform::ui::ShowMessageBox(
        owner, FormatString(g_strDataViewer.NoOpenerFmt, QDir::toNativeSeparators(QDir::cleanPath(path))),
        g_strCommon.Warning, platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
    return false;
}
