// Empty bodies of the units dialog's edit dialog, transfers and commands, until they are built.
#include "online/gui/OnlineInstrumentsDlg.h"

QString GetCellConfigFileName(I_Db* db) {
    (void)db;
    return {};
}

bool COnlineInstrumentsDlg::RunEditDialog(bool addMode, const QString& caption,
                                          OnlineInstrEditValues& values) {
    (void)addMode;
    (void)caption;
    (void)values;
    return false;
}

QString COnlineInstrumentsDlg::GetOnlineConfigUnitPath() const {
    return {};
}
QString COnlineInstrumentsDlg::GetCellConfigUnitPath() const {
    return {};
}
void COnlineInstrumentsDlg::DownloadConfigFile(const QString& unitPath) {
    (void)unitPath;
}
void COnlineInstrumentsDlg::UploadConfigFile(const QString& unitPath) {
    (void)unitPath;
}
void COnlineInstrumentsDlg::ExportUnitScript() {}
void COnlineInstrumentsDlg::CheckScriptFile() {}
void COnlineInstrumentsDlg::RestartUnits() {}
void COnlineInstrumentsDlg::ShutdownUnits() {}
void COnlineInstrumentsDlg::StartMeasEngine() {}
void COnlineInstrumentsDlg::StopMeasEngine() {}
void COnlineInstrumentsDlg::LockUnit() {}
void COnlineInstrumentsDlg::UnlockUnit() {}
void COnlineInstrumentsDlg::LockByComputer() {}
void COnlineInstrumentsDlg::LockByDatabase() {}
void COnlineInstrumentsDlg::UnlockByComputer() {}
void COnlineInstrumentsDlg::UnlockByDatabase() {}
void COnlineInstrumentsDlg::ShowVersionInfo() {}
void COnlineInstrumentsDlg::OpenRemoteDesktop() {}
void COnlineInstrumentsDlg::DebugSelection() {}
void COnlineInstrumentsDlg::UpdateFirmware() {}
