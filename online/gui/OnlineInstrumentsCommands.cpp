// The unit control commands of the units dialog's context menu: restart and shutdown, the
// measuring engine, the unit's locks, the program versions and the remote desktop.
#include "online/gui/OnlineInstrumentsDlg.h"

#include "core/FormatString.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "online/t516/T516Unit.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <functional>

using namespace platform::ui;

namespace {

// The one selected T516 unit; null, after the message, for any other number of units.
CT516_Unit* TakeSingleUnit(COnlineInstrumentsDlg* dlg) {
    const std::vector<CT516_Unit*> units = dlg->GetSelectedT516Units();
    if (units.size() != 1) {
        ShowMessageBox(dlg, g_strT516InstrDlg.Msg_SelOnlyOneInstr, g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    return units.front();
}

// The connection test of the engine and lock commands; false, after the message, for a
// unit that is not connected.
bool TestConnection(QWidget* dlg, CT516_Unit& unit) {
    bool connected = false;
    {
        WaitCursor wait;
        connected = unit.IsConnected();
    }
    if (!connected)
        ShowMessageBox(dlg, FormatString(g_strT516InstrDlg.Msg_NoPingInstr, unit.GetName()),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    return connected;
}

void ShowUnitFailure(QWidget* dlg, const QString& text, const CT516_Unit& unit) {
    ShowMessageBox(dlg, FormatString(QStringLiteral("%s (%s)"), text, unit.GetName()), g_strCommon.Error,
                   MB_OK | MB_ICONERROR);
}

// A request to the one selected, connected unit under the wait cursor, with its failure
// message and, when given, its success message.
void RunUnitRequest(COnlineInstrumentsDlg* dlg, const std::function<bool(CT516_Unit&)>& request,
                    const QString& failure, const QString& success = QString()) {
    CT516_Unit* unit = TakeSingleUnit(dlg);
    if (!unit || !TestConnection(dlg, *unit))
        return;
    bool done = false;
    {
        WaitCursor wait;
        done = request(*unit);
    }
    if (!done)
        ShowUnitFailure(dlg, failure, *unit);
    else if (!success.isEmpty())
        ShowMessageBox(dlg, success, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

// Restart or shutdown of every selected unit after the question; the names of the units that
// failed, each on its own line under the header.
void RunOnEverySelectedUnit(COnlineInstrumentsDlg* dlg, const QString& question,
                            const std::function<bool(CT516_Unit&)>& request, const QString& failedHeader) {
    if (ShowMessageBox(dlg, question, g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<IOnlineUnit*> units;
    dlg->GetSelectedUnits(units);
    QString failed = failedHeader;
    bool anyFailed = false;
    for (IOnlineUnit* unit : units) {
        auto* t516 = dynamic_cast<CT516_Unit*>(unit);
        if (!t516 || request(*t516))
            continue;
        failed += QLatin1Char('\n') + t516->GetName();
        anyFailed = true;
    }
    if (anyFailed)
        ShowMessageBox(dlg, failed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

QString VersionText(const std::array<int16_t, 4>& version) {
    return FormatString(QStringLiteral("v%d.%d.%d.%d"), int(version[0]), int(version[1]), int(version[2]),
                        int(version[3]));
}

} // namespace

void COnlineInstrumentsDlg::RestartUnits() {
    RunOnEverySelectedUnit(
        this, g_strT516InstrDlg.Msg_RestartQst, [](CT516_Unit& unit) { return unit.RestartUnit(); },
        g_strT516InstrDlg.Msg_RestartFailedOnUnits);
}

void COnlineInstrumentsDlg::ShutdownUnits() {
    RunOnEverySelectedUnit(
        this, g_strT516InstrDlg.Msg_ShutdownQst, [](CT516_Unit& unit) { return unit.ShutdownUnit(); },
        g_strT516InstrDlg.Msg_ShutdownFailedOnUnits);
}

void COnlineInstrumentsDlg::StartMeasEngine() {
    RunUnitRequest(
        this, [](CT516_Unit& unit) { return unit.StartMeasEngine(); },
        g_strT516InstrDlg.Msg_StartMeasEngineFailed, g_strT516InstrDlg.Msg_MeasEngStart);
}

void COnlineInstrumentsDlg::StopMeasEngine() {
    RunUnitRequest(
        this, [](CT516_Unit& unit) { return unit.StopMeasEngine(); },
        g_strT516InstrDlg.Msg_StopMeasEngineFailed, g_strT516InstrDlg.Msg_MeasEngStop);
}

void COnlineInstrumentsDlg::LockUnit() {
    CT516_Unit* unit = TakeSingleUnit(this);
    if (!unit || !TestConnection(this, *unit))
        return;
    const QString computer = GetCachedComputerName();
    const QString owner = unit->GetComputerLock();
    if (!owner.isEmpty() && owner != computer) {
        ShowMessageBox(this, g_strT516InstrDlg.Msg_LockedAlreadyByOtherUser, g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    bool done = false;
    {
        WaitCursor wait;
        // This computer's lock replaces a database's: the collection takes that one again.
        done = unit->LockByComputer(computer) && unit->UnlockDatabase();
    }
    if (!done)
        ShowUnitFailure(this, g_strT516InstrDlg.Msg_LockFailed, *unit);
}

void COnlineInstrumentsDlg::UnlockUnit() {
    CT516_Unit* unit = TakeSingleUnit(this);
    if (!unit || !TestConnection(this, *unit))
        return;
    const QString owner = unit->GetComputerLock();
    if (!owner.isEmpty() && owner != GetCachedComputerName() &&
        ShowMessageBox(this, g_strT516InstrDlg.Msg_ConfirmUnlockOtherUserDB, g_strCommon.Confirm,
                       MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
        return;
    bool done = false;
    {
        WaitCursor wait;
        done = unit->UnlockDatabase() && unit->UnlockComputer();
    }
    if (!done)
        ShowUnitFailure(this, g_strT516InstrDlg.Msg_UnlockFailed, *unit);
}

void COnlineInstrumentsDlg::LockByComputer() {
    const QString computer = GetCachedComputerName();
    RunUnitRequest(
        this, [&computer](CT516_Unit& unit) { return unit.LockByComputer(computer); },
        g_strT516InstrDlg.Msg_LockFailed);
}

void COnlineInstrumentsDlg::LockByDatabase() {
    const QString database = m_pDb ? m_pDb->GetName() : QString();
    RunUnitRequest(
        this, [&database](CT516_Unit& unit) { return unit.LockByDatabase(database); },
        g_strT516InstrDlg.Msg_LockFailed);
}

void COnlineInstrumentsDlg::UnlockByComputer() {
    RunUnitRequest(
        this, [](CT516_Unit& unit) { return unit.UnlockComputer(); }, g_strT516InstrDlg.Msg_UnlockFailed);
}

void COnlineInstrumentsDlg::UnlockByDatabase() {
    RunUnitRequest(
        this, [](CT516_Unit& unit) { return unit.UnlockDatabase(); }, g_strT516InstrDlg.Msg_UnlockFailed);
}

void COnlineInstrumentsDlg::ShowVersionInfo() {
    CT516_Unit* unit = TakeSingleUnit(this);
    if (!unit || !unit->IsConnected())
        return;
    const QString paths[] = {g_UserGlobalSettings.QTXMeasEngPath, g_UserGlobalSettings.QTXServerPath};
    QString versions[2];
    for (int i = 0; i < 2; ++i) {
        std::array<int16_t, 4> version{};
        bool read = false;
        {
            WaitCursor wait;
            read = unit->GetUnitFileVersion(paths[i], version);
        }
        if (!read) {
            ShowMessageBox(this,
                           QStringLiteral("File version (") + paths[i] + QStringLiteral(") reading failed.."),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
        versions[i] = VersionText(version);
    }
    const strT516InstrDlg& t = g_strT516InstrDlg;
    const QString text = g_strCommon.Name + QStringLiteral(": \t\t") + unit->GetName() + QLatin1Char('\n') +
                         t.NetID + QStringLiteral(": \t\t") + unit->GetNetId() + QStringLiteral("\n\n") +
                         t.MeasEngine + QStringLiteral(": \t") + versions[0] + QLatin1Char('\n') +
                         t.UnitServer + QStringLiteral(": \t") + versions[1];
    ShowMessageBox(this, text, g_strCommon.About + QLatin1Char(' ') + unit->GetName(),
                   MB_OK | MB_ICONINFORMATION);
}

void COnlineInstrumentsDlg::OpenRemoteDesktop() {
    CT516_Unit* unit = TakeSingleUnit(this);
    if (!unit)
        return;
    QString text;
    if (StartRemoteDesktop(unit->GetNetId(), g_UserGlobalSettings.GetRdpPortOf(unit->GetRdpPort()), text))
        return;
    WriteLog(QStringLiteral("Remote desktop: %s"), text);
    ShowMessageBox(this, text, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

void COnlineInstrumentsDlg::DebugSelection() {
    TakeSingleUnit(this);
}
