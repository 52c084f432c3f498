// The configuration file transfers between this computer and the T516 units, and the script
// export and check, of the units dialog.
#include "online/gui/OnlineInstrumentsDlg.h"

#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "online/t516/T516Script.h"
#include "online/t516/T516Unit.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QFileInfo>

#include <algorithm>

using namespace platform::ui;

namespace {

const QString kConfigFilter = QStringLiteral("Config (*.cfg)|*.cfg||");

// The file name part of a path on the unit, which separates with "\".
QString UnitFileName(const QString& unitPath) {
    const qsizetype cut =
        std::max(unitPath.lastIndexOf(QLatin1Char('\\')), unitPath.lastIndexOf(QLatin1Char('/')));
    return unitPath.mid(cut + 1);
}

// The local file a download proposes: the program's data folder and the unit file's name.
QString ProposedLocalPath(const QString& unitPath) {
    QString folder = GetProgramDataSubfolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + UnitFileName(unitPath);
}

} // namespace

QString GetCellConfigFileName(I_Db* db) {
    if (!db)
        return {};
    QString name = g_UserGlobalSettings.QTXCellCfg;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    name.insert(dot, db->GetTitle());
    return name;
}

QString COnlineInstrumentsDlg::GetOnlineConfigUnitPath() const {
    return g_UserGlobalSettings.QTXDataDir + g_UserGlobalSettings.QTXGlobCfg;
}

QString COnlineInstrumentsDlg::GetCellConfigUnitPath() const {
    const QString name = GetCellConfigFileName(m_pDb);
    if (name.isEmpty())
        return {};
    return g_UserGlobalSettings.QTXDataDir + name;
}

void COnlineInstrumentsDlg::DownloadConfigFile(const QString& unitPath) {
    if (!m_pUnitList)
        return;
    const strT516InstrDlg& t = g_strT516InstrDlg;
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        ShowMessageBox(this, t.Msg_NoSelOnlnInstr, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    if (rows.size() != 1) {
        ShowMessageBox(this, t.Msg_SelOnlyOneInstr, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    auto* unit = dynamic_cast<CT516_Unit*>(GetRowUnit(rows.front()));
    if (!unit)
        return;
    if (!unit->IsConnected()) {
        ShowMessageBox(this, FormatString(t.Msg_NoPingInstr, unit->GetName()), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    QString localPath;
    if (!ShowSaveFileDialogForType(this, ProposedLocalPath(unitPath), QStringLiteral("cfg"), kConfigFilter,
                                   localPath))
        return;
    bool downloaded = false;
    {
        WaitCursor wait;
        downloaded = unit->DownloadUnitFile(unitPath, localPath);
    }
    if (!downloaded) {
        ShowMessageBox(this, FormatString(t.Msg_ErrDwnldFile, unitPath, unit->GetName()), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    if (QFileInfo::exists(localPath))
        platform::ShellOpen(localPath);
}

void COnlineInstrumentsDlg::UploadConfigFile(const QString& unitPath) {
    if (!m_pUnitList)
        return;
    const strT516InstrDlg& t = g_strT516InstrDlg;
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) {
        ShowMessageBox(this, t.Msg_NoSelOnlnInstr, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::vector<IOnlineUnit*> units;
    if (!m_pUnitList->GetUnits(&units, m_nUnitType))
        return;
    // The file must exist: an open dialog, which does not ask to replace the file it only reads.
    QString localPath;
    if (!ShowOpenFileDialog(this, QString(), kConfigFilter, QStringLiteral("cfg"), localPath,
                            GetProgramDataSubfolder()) ||
        !QFileInfo(localPath).isFile())
        return;
    QString errors;
    {
        WaitCursor wait;
        for (int row : rows) {
            auto* unit = dynamic_cast<CT516_Unit*>(GetRowUnit(row));
            if (!unit)
                continue;
            const QString name = unit->GetName();
            if (!unit->IsConnected()) {
                errors += name + QStringLiteral(": Connection failed\n");
                continue;
            }
            if (!unit->StopMeasEngine()) {
                errors += name + QStringLiteral(": Can't stop Meas Engine\n");
                continue;
            }
            if (!unit->UploadUnitFile(localPath, unitPath))
                errors += name + QStringLiteral(": File upload failed\n");
            // The engine was stopped for the transfer: it runs again whatever the transfer gave.
            if (!unit->StartMeasEngine())
                errors += name + QStringLiteral(": Can't start Meas Engine\n");
        }
    }
    while (errors.endsWith(QLatin1Char('\n')) || errors.endsWith(QLatin1Char('\r')))
        errors.chop(1);
    if (errors.isEmpty())
        ShowMessageBox(this, t.Msg_UploadOk, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(this, errors, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

void COnlineInstrumentsDlg::ExportUnitScript() {
    const std::vector<CT516_Unit*> units = GetSelectedT516Units();
    if (units.size() != 1)
        return;
    QString path;
    if (!ShowSaveFileDialogForType(nullptr, QString(), QStringLiteral("t500"),
                                   QStringLiteral("Script Export (*.t500)|*.t500||"), path))
        return;
    units.front()->ExportScript(path);
}

void COnlineInstrumentsDlg::CheckScriptFile() {
    QStringList paths;
    if (!ShowOpenFilesDialog({QStringLiteral("t500"), QStringLiteral("tmp"), QStringLiteral("*")}, paths,
                             this) ||
        paths.isEmpty())
        return;
    // Only the reader's run on the file is wanted; what it read is dropped.
    MeasurementScript script;
    script.ReadFile(paths.first());
}
