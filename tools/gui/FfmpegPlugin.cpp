/*
 * Locates an ffmpeg executable and manages the working copy of the demonstration video. The
 * program is searched for anew on every call, so a changed setting or a new installation counts at
 * once.
 */
#include "tools/gui/FfmpegPlugin.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const char* const kTremoryDemoName = "tm_demo.mp4";

QString GetFfmpegExePath() {
    const QString named = g_UserGlobalSettings.FFmpegPath.trimmed();
    if (!named.isEmpty()) {
        // A configured path that is no executable file is passed over without a message, and the
        // search on PATH decides.
        const QFileInfo info(named);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString GetFfmpegFolder() {
    const QString program = GetFfmpegExePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

bool EnsureFfmpegPlugin(QWidget* owner) {
    if (!GetFfmpegExePath().isEmpty())
        return true;
    platform::ui::ShowMessageBox(
        owner,
        QStringLiteral("FFmpeg not found. Install the system's ffmpeg package, or name the "
                       "program in FFmpegPath of section Other_v2 of cfg.ini."),
        QString(), platform::ui::MB_OK | platform::ui::MB_ICONERROR);
    return false;
}

QString GetShippedDemoPath() {
    QString path;
    JoinPath(GetProgramDataSubfolder(), QString::fromLatin1(kTremoryDemoName), path);
    return path;
}

QString GetDemoPath() {
    QString path;
    JoinPath(GetExportFolder(), QString::fromLatin1(kTremoryDemoName), path);
    return path;
}

bool CopyDemoIfMissing() {
    const QString working = GetDemoPath();
    const QString shipped = GetShippedDemoPath();
    // An existing working copy is never overwritten, and false also covers this case, so it
    // doesn't by itself mean an error.
    if (QFileInfo::exists(working) || !QFileInfo::exists(shipped))
        return false;
    // The export folder may not exist yet, and the copy needs its target folder.
    QDir().mkpath(QFileInfo(working).absolutePath());
    return CopyFileComplete(shipped, working);
}
