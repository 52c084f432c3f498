/*
 * Runs the worker's CSV export: the old content of the export folder is moved into a backup folder
 * or deleted, the loaded cells marked for export are written one by one, and the worker's next
 * export time is computed. The scheduled time read at the start names the backup folder and ends
 * the data window, so a late run still covers the planned span. Progress goes to the status
 * document, results to the database log.
 */
#include "collector/CsvExport.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "collector/Worker.h"
#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/csv/CsvExportNames.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int32_t ItemIdOf(const I_TreeItem* item) {
    const I_DB_TreeItem* dbItem = item->AsDbItem();
    return dbItem ? dbItem->GetId() : 0;
}

// The moves into the backup folder are only durable once the folder itself is synced.
void SyncFolder(const QString& folder) {
    // A folder that can't be opened is passed over: the moves are done by then and only their
    // durability is at stake.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void BackUpContent(IDbError* log, const QString& exportPath, double scheduled) {
    SetStatus("export_progress", QStringLiteral("Backup"));
    Log(log, QStringLiteral("Export: Backing up direcotry content"));
    // The list is complete before the backup folder is made, so that folder can't be moved into
    // itself.
    std::vector<QString> entries;
    const QDir dir(exportPath);
    for (const QFileInfo& info : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString path = info.filePath();
        // Earlier backups stay where they are and are not content.
        if (path.indexOf(QStringLiteral("CSVBKP_"), 1) > 0)
            continue;
        entries.push_back(path);
    }
    // Without content no folder is made, so such runs leave no empty backups behind.
    if (entries.empty()) {
        Log(log, QStringLiteral("Export: Nothing to backup..."));
        return;
    }
    const QString backup =
        QStringLiteral("%1/%2%3").arg(exportPath, QStringLiteral("CSVBKP_"), FormatMsTimeStamp(scheduled));
    // On a failure the content stays in the export folder, and the export goes on and writes
    // beside it.
    if (::mkdir(QFile::encodeName(backup).constData(), 0755) != 0) {
        Log(log, QStringLiteral("Export: Cant create backup directory?\?(%d)"), errno);
        return;
    }
    for (const QString& source : entries) {
        const QString target = QStringLiteral("%1/%2").arg(backup, QFileInfo(source).fileName());
        // An entry that can't be moved is logged and left where it is; the others still go.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
            Log(log, QStringLiteral("Export: Cant move %s to %s?\?(%d)"), source, target, errno);
    }
    // The backup folder comes first, so the new names are forced to disk before the removal of the
    // old ones is.
    SyncFolder(backup);
    SyncFolder(exportPath);
}

// A negative hour is an interval in minutes: -30 gives now + 1,800,000 ms. Otherwise it is an hour
// of the day: for 2, a run at 01:00 gives 02:00 today and one at exactly 02:00 gives tomorrow, so
// the result lies after now.
double NextExportTime(int32_t hour, double now) {
    if (hour < 0)
        return now + double(-int64_t(hour)) * 60000.0;
    double next = now;
    StartOfDayMs(next);
    next += double(hour) * 3600000.0;
    if (next <= now)
        next += 86400000.0;
    return next;
}

} // namespace

// Walks from the cell's parent up to the root and puts each level in front, so a root "Hall" with
// id 3 and a child "Press" with id 7 give "Hall (3)/Press (7)/". folder is set to base first,
// which is what the caller gets with false.
bool MakeCellExportFolder(const CDataCell* cell, const QString& base, QString& folder) {
    folder = base;
    if (!cell)
        return false;
    const bool brackets = g_UserGlobalSettings.CsvExpIdBrckt != 0;
    QString folders;
    const I_TreeItem* level = cell->GetParent();
    if (!level)
        return false;
    for (; level; level = level->GetParent()) {
        // Tree names are the user's text: "../.." or a "/" must not lead out of the folder.
        const QString name = MakeSafeFileName(MakeValidFileName(level->GetName(), false, false, false));
        folders = FormatString(brackets ? "%s [%d]" : "%s (%d)", name, ItemIdOf(level)) + QLatin1Char('/') +
                  folders;
    }
    const QString root = QDir::cleanPath(QDir(base).absolutePath());
    const QString made = QDir::cleanPath(root + QLatin1Char('/') + folders);
    // The slash is part of the test: with the root /data/csv, a path /data/csv2 would otherwise
    // pass as lying inside.
    if (!made.startsWith(root + QLatin1Char('/')))
        return false;
    folder = made;
    return true;
}

void exportCsv(IDbError* log) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const QString exportPath = s.GetKxExportPath();
    const int32_t hour = s.GetKxExportHour();
    const double scheduled = g_Worker.NextExportTime;
    Log(log, QStringLiteral("-- CSV EXPORT --"));
    SetStatus("state", QStringLiteral("exporting"));

    if (s.IsKxExportBkpDirContent() != 0) {
        BackUpContent(log, exportPath, scheduled);
    } else {
        SetStatus("export_progress", QStringLiteral("Clear folder"));
        Log(log, QStringLiteral("Export : Deleting directory content..."));
        DeleteFolderContents(exportPath);
    }

    std::vector<CDataCell*> all;
    if (I_Db* db = CollectorDb.load()) {
        // The tree is locked only while the cells are collected; the exports below run without
        // this lock.
        auto lock = db->LockTree();
        db->CollectLoadedCells(all);
    }
    std::vector<CDataCell*> selected;
    for (CDataCell* cell : all)
        if (cell->GetCsvExport() == 2)
            selected.push_back(cell);
    Log(log, QStringLiteral("Export %d of %d cells"), int(selected.size()), int(all.size()));

    CsvExportRange range;
    // An hour setting of -30 exports the 30 minutes up to the scheduled time, an hour of the day
    // the 24 hours before it. When everything is exported the range keeps its defaults.
    if (s.IsKxExportAll() == 0) {
        range.kind = 3;
        range.to = scheduled;
        range.from = hour < 0 ? scheduled - double(-int64_t(hour)) * 60000.0 : scheduled - 86400000.0;
    }
    const bool fullPath = s.IsKxExportFullDirPath() != 0;
    QString results = QStringLiteral("DbThread : Export results :");
    for (size_t i = 0; i < selected.size(); ++i) {
        SetStatus("export_progress", QStringLiteral("%1 - %2").arg(i).arg(selected.size()));
        // Checked before each cell; the break still reaches the code below that logs the results
        // and sets the next time.
        if (IsStopRequested()) {
            Log(log, QStringLiteral("Export : Export was interrupted by end RQ"));
            break;
        }
        CDataCell* cell = selected[i];
        // A cell whose tree path can't be used goes straight into the export folder, so the result
        // of MakeCellExportFolder needs no check.
        QString folder = exportPath;
        if (fullPath)
            MakeCellExportFolder(cell, exportPath, folder);
        if (!PathExists(folder) && !CreateFolderPath(folder))
            continue;
        uint32_t code = 0;
        const bool done = cell->ExportCsv(folder, range, &fooObj, 0.f, 100.f, code) != 0;
        // Cell 12 written with code 0 adds " 12:0,", a failed one with code 5 adds "x12:5,". A
        // cell whose folder can't be made leaves no entry.
        results +=
            (done ? QStringLiteral(" %1:%2,") : QStringLiteral("x%1:%2,")).arg(cell->GetId()).arg(code);
    }
    Log(log, results);

    // Counted from the current program time, not from the scheduled one, so runs missed in between
    // are not made up for.
    g_Worker.NextExportTime = NextExportTime(hour, CollectorProgramTime());
    Log(log, QStringLiteral("DbThread : Next CSV Export - Time :  %s"),
        FormatMsTime(g_Worker.NextExportTime, false));
    Log(log, QStringLiteral("-- CSV EXPORT OVER --"));
    SetStatus("export_progress", QString());
}
