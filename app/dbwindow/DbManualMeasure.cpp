// While collection runs under this computer's lock, the online units measure on demand: one
// reading, readings at an interval, for display only or also saved, and the stop of such a
// run. One task a unit; the window waits under its progress dialog and lists the answers.
#include "app/dbwindow/DbManualMeasure.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "controls/TimeIntLenDlg.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <mutex>

using namespace platform::ui;

QString UnitAcceptedLine(const QString& name, const QString& message, bool withMessage) {
    if (withMessage && !message.isEmpty())
        return name + QStringLiteral(": (") + message + QLatin1Char(')');
    return name;
}

QString UnitRefusedLine(const QString& name, const QString& reason) {
    return reason.isEmpty() ? name : name + QStringLiteral(": ") + reason;
}

int32_t& CDBChild::ManualCommandsToAllUnits() {
    static int32_t value = [] {
        int32_t v = 0;
        g_UserGlobalSettings.ReadInt(QStringLiteral("Other_v2"), QStringLiteral("TxxxManualMaSCompat"), v, 0);
        return v;
    }();
    return value;
}

void CDBChild::BuildUnitCellMap(UnitCellMap& map) {
    map.clear();
    if (!m_pDb)
        return;
    std::vector<IOnlineUnit*> units;
    m_pDb->GetOnlineUnits(units);
    if (ManualCommandsToAllUnits()) {
        for (IOnlineUnit* unit : units)
            map.emplace_back(unit, std::vector<int32_t>{});
        return;
    }
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    UnitCellMap found;
    for (CDataCell* cell : cells) {
        IOnlineUnit* unit = cell ? cell->GetPointSensor() : nullptr;
        if (!unit)
            continue;
        auto it = std::find_if(found.begin(), found.end(), [unit](const auto& e) { return e.first == unit; });
        if (it == found.end())
            it = found.insert(found.end(), {unit, {}});
        it->second.push_back(cell->GetId());
    }
    // The order of the unit list, so that the result lines repeat; a unit the list no longer
    // shows keeps its place behind them.
    for (IOnlineUnit* unit : units) {
        auto it = std::find_if(found.begin(), found.end(), [unit](const auto& e) { return e.first == unit; });
        if (it != found.end()) {
            map.push_back(std::move(*it));
            found.erase(it);
        }
    }
    for (auto& rest : found)
        map.push_back(std::move(rest));
    // All cells of a unit selected: the command goes to the whole unit.
    for (auto& [unit, ids] : map) {
        std::vector<CDataCell*> assigned;
        if (unit->GetAssignedCells(assigned) && assigned.size() == ids.size())
            ids.clear();
    }
}

void CDBChild::ShowUnitCommandResult(const QString& title, const QString& accepted, const QString& refused) {
    if (!accepted.isEmpty())
        ShowMessageBox(this, FormatString(g_strCommon.msgCommandSentToFmt, title, accepted),
                       g_strCommon.Title, MB_ICONINFORMATION);
    if (!refused.isEmpty())
        ShowMessageBox(this, FormatString(g_strCommon.msgErrSendinCommandToFmt, title, refused),
                       g_strCommon.Title, MB_ICONWARNING);
}

bool CDBChild::SendUnitCommand(
    const QString& title, bool joinWithComma, bool withMessage,
    const std::function<bool(IOnlineUnit*, QString&, const std::vector<int32_t>&)>& op,
    const std::function<void()>& onMapBuilt, const std::function<void()>& onAnswered) {
    UnitCellMap map;
    BuildUnitCellMap(map);
    if (map.empty()) {
        ShowMessageBox(this, g_strCommon.NoDataCellsWereFoundInSelection, g_strCommon.Warning,
                       MB_ICONINFORMATION);
        return false;
    }
    if (onMapBuilt)
        onMapBuilt();
    QString accepted, refused;
    const QString separator = joinWithComma ? QStringLiteral(", ") : QStringLiteral("\r\n");
    std::mutex lock;
    std::vector<std::future<void>> tasks;
    for (const auto& [unit, ids] : map) {
        if (!unit->IsEnabled())
            continue;
        IOnlineUnit* u = unit;
        const std::vector<int32_t>* cellIds = &ids;
        tasks.push_back(std::async(std::launch::async, [&, u, cellIds] {
            QString message;
            const bool ok = op(u, message, *cellIds);
            const QString name = u->GetName();
            std::lock_guard guard(lock);
            QString& list = ok ? accepted : refused;
            if (!list.isEmpty())
                list += separator;
            list += ok ? UnitAcceptedLine(name, message, withMessage) : UnitRefusedLine(name, message);
        }));
    }
    WaitForTasks(tasks, title);
    if (onAnswered)
        onAnswered();
    ShowUnitCommandResult(title, accepted, refused);
    return true;
}

void CDBChild::KillRefreshTimer() {
    if (!m_nRefreshTimer)
        return;
    KillTimer(kRefreshTimerId);
    m_nRefreshTimer = 0;
}

void CDBChild::OnManualOneReading() {
    KillRefreshTimer();
    SendUnitCommand(g_strCommon.MeasureAndSave_OneValue, false, false,
                    [](IOnlineUnit* u, QString& m, const std::vector<int32_t>& ids) {
                        return u->ManualOneReading(m, ids);
                    });
}

void CDBChild::OnManualInterval() {
    TimeIntLenDlg dialog(g_strCommon.StartManColl, g_strCommon.SetManCollTimeInt,
                         g_UserGlobalSettings.ManCollTimeInt, g_UserGlobalSettings.ManTimeInt_MaxMin,
                         g_strCommon.ManCollUnit_minutes, this);
    if (dialog.DoModal() != IDOK)
        return;
    g_UserGlobalSettings.ManCollTimeInt = dialog.GetValue();
    const int seconds = dialog.GetValue() * 60;
    if (seconds <= 0)
        return;
    SendUnitCommand(g_strCommon.Start, false, false,
                    [seconds](IOnlineUnit* u, QString& m, const std::vector<int32_t>& ids) {
                        return u->StartManualInterval(seconds, m, ids);
                    });
}

void CDBChild::OnManualStop() {
    SendUnitCommand(
        g_strCommon.Stop, true, false,
        [](IOnlineUnit* u, QString& m, const std::vector<int32_t>& ids) { return u->StopManual(m, ids); });
}

void CDBChild::OnMeasureAndSaveOneReading() {
    const bool sent = SendUnitCommand(g_strCommon.MeasureAndSave_OneValue, false, true,
                                      [](IOnlineUnit* u, QString& m, const std::vector<int32_t>& ids) {
                                          return u->MeasureAndSaveOneReading(m, ids);
                                      });
    if (CMainFrame* frame = sent ? GetMainFrame() : nullptr)
        frame->OnManualRefresh();
}

void CDBChild::OnMeasureAndSaveInterval() {
    KillRefreshTimer();
    TimeIntLenDlg dialog(g_strCommon.StartAllDataColl, g_strCommon.SetManCollTimeInt, 10,
                         g_UserGlobalSettings.MaSTimeInt_MaxSec, g_strCommon.ManCollUnit_seconds, this);
    if (dialog.DoModal() != IDOK || dialog.GetValue() <= 0)
        return;
    const int seconds = dialog.GetValue();
    SendUnitCommand(
        g_strCommon.MeasureAndSave_Interval, false, false,
        [seconds](IOnlineUnit* u, QString& m, const std::vector<int32_t>& ids) {
            return u->StartMeasureAndSaveInterval(seconds, m, ids);
        },
        {}, [this, seconds] { StartRefreshTimer(seconds * 1000); });
}

void CDBChild::OnMeasureAndSaveStop() {
    SendUnitCommand(
        g_strCommon.MeasureAndSave_Stop, false, false,
        [](IOnlineUnit* u, QString& m, const std::vector<int32_t>& ids) {
            return u->StopMeasureAndSave(m, ids);
        },
        [this] { KillRefreshTimer(); });
}
