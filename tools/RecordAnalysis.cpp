/*
 * Exports one stored recording into a folder of its own and launches the virtual unit program on
 * it. AnalyseRecordInVirtualUnit resolves the install and data folders first, so nothing is
 * written while either is unknown. It then hands over to WriteRecordFolder, which looks the record
 * up by id, names the folder from measuring point, cell and record time, and lets the database
 * fill it. Only the bare folder name comes back, and that name goes to the program as its
 * parameter. Each step leaves a log line, so the last one shows how far a run got.
 */
#include "tools/RecordAnalysis.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ShellLauncher.h"
#include "tools/ToolMessages.h"
#include "settings/VirtualUnitLauncher.h"

#include <vector>

QString RecordFolderName(const QString& pointName, const QString& cellName, const SYSTEMTIME& t) {
    const QString cell = MakeValidFileName(cellName, false, false, false);
    QString name;
    if (pointName.isEmpty())
        name = FormatString(u"%s__%04d_%02d_%02d__%02d_%02d_%02d_%03d", cell, t.wYear, t.wMonth, t.wDay,
                            t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    else
        name = FormatString(u"%s_%s__%04d_%02d_%02d__%02d_%02d_%02d_%03d",
                            MakeValidFileName(pointName, false, false, false), cell, t.wYear, t.wMonth,
                            t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    // Runs last so that spaces from both names are caught. With names that MakeValidFileName
    // leaves alone, point "Pump 1" and cell "Vel" at 2024-03-05 07:08:09.012 give
    // "Pump_1_Vel__2024_03_05__07_08_09_012".
    name.replace(u' ', u'_');
    return name;
}

bool WriteRecordFolder(CDataCell* cell, int32_t recordId, const QString& baseFolder, QString& name) {
    if (cell == nullptr || cell->GetDb() == nullptr)
        return false;
    I_Db* db = cell->GetDb();
    WriteLog(QStringLiteral("Reading rec list"));
    std::vector<RecordingRec> list;
    if (!db->GetRecordList(cell, list)) {
        ShowToolError(QStringLiteral("Err reading record list"));
        return false;
    }
    WriteLog(QStringLiteral("Records : %d"), static_cast<int>(list.size()));
    // Points into list, so list must stay alive and unchanged until the export below has used the
    // entry.
    const RecordingRec* entry = nullptr;
    for (const RecordingRec& rec : list) {
        if (rec.Id == recordId) {
            entry = &rec;
            break;
        }
    }
    if (entry == nullptr) {
        WriteLog(QStringLiteral("Err rec ID ????"));
        ShowToolError(
            FormatString(u"Record Id %d int cell %s not found", recordId, GetTreeItemPath(cell, true)));
        return false;
    }
    WriteLog(QStringLiteral("Time.."));
    const SYSTEMTIME time = SqlTimestampToSystemTime(entry->Time);
    QString pointName;
    if (const CBranch* point = cell->GetMeasPoint()) {
        WriteLog(QStringLiteral("MP.."));
        pointName = point->GetName();
    }
    const QString folderName = RecordFolderName(pointName, cell->GetName(), time);
    WriteLog(QStringLiteral("Rec name %s"), folderName);
    const QString folder = baseFolder + QLatin1Char('/') + folderName;
    WriteLog(QStringLiteral("Rec path %s"), folder);
    // An existing folder has to go completely before the export, or files of an earlier run could
    // remain among the new ones. If it can't be removed, nothing is written.
    if (PathExists(folder) && !DeletePathSilently(folder)) {
        ShowToolError(FormatString(u"Can't delete record folder %s", folder));
        return false;
    }
    if (!CreateFolderForEveryone(folder)) {
        ShowToolError(FormatString(u"Can't create record folder %s", folder));
        return false;
    }
    WriteLog(QStringLiteral("Rec path created"));
    const bool tmp = EnsureFileExists(folder + QStringLiteral("/tmp"));
    WriteLog(QStringLiteral("Rec reading record data"));
    // A missing "tmp" file skips the export and takes the same path as a failed export: the folder
    // is removed and one error is shown.
    if (tmp && db->ExportRecordFiles(cell, *entry, folder)) {
        WriteLog(QStringLiteral("Rec reading record data OK"));
        // Set only on full success; on every failure the caller's string keeps its old value.
        name = folderName;
        return true;
    }
    WriteLog(QStringLiteral("Rec reading record data ERR"));
    // The virtual unit would list a half-written folder as a record.
    DeletePathSilently(folder);
    ShowToolError(FormatString(u"Err reading record data %s - %d", cell->GetName(), recordId));
    return false;
}

bool AnalyseRecordInVirtualUnit(CDataCell* cell, int32_t recordId) {
    WriteLog(QStringLiteral("Analyse record %s - %d"),
             cell != nullptr ? GetTreeItemPath(cell, true) : QStringLiteral("?"), recordId);
    // An empty path is the only thing tested here; whether the program really starts shows at
    // StartDetached.
    const QString install = GetVirtualUnitFolder(true);
    WriteLog(QStringLiteral("VU Path %s"), install);
    if (install.isEmpty()) {
        ShowToolError(g_strCommon.msgVirtualUnitPathNotSet);
        return false;
    }
    const QString data = GetVirtualUnitDataFolder(false);
    WriteLog(QStringLiteral("VU Data Path %s"), data);
    if (data.isEmpty()) {
        ShowToolError(g_strCommon.msgZemo4VirtualUnitDiscNotPresent);
        return false;
    }
    const QString base = data + QStringLiteral("/Zemo4recorder");
    WriteLog(QStringLiteral("Rec Path %s"), base);
    QString name;
    if (!WriteRecordFolder(cell, recordId, base, name))
        return false;
    const QString program = GetVirtualUnitProgram();
    WriteLog(QStringLiteral("Exe Path %s"), program);
    const QString parameter = FormatString(u"-record:%s", name);
    WriteLog(QStringLiteral("Exe Par %s"), parameter);
    // The parameter travels as one list element, not as part of a command line to be split. When
    // the start fails the exported folder stays, and another run for the same record replaces it.
    if (!platform::GetShellLauncher().StartDetached(program, {parameter})) {
        ShowToolError(g_strCommon.msgVirtualUnitPathNotSet);
        return false;
    }
    WriteLog(QStringLiteral("VU Opened"));
    return true;
}
