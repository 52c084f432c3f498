#include "online/gui/OnlineInstrumentsDlg.h"

#include "controls/RouteResultDlg.h"
#include "controls/SimpleMenu.h"
#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "database/RouteResultItem.h"
#include "database/SecretKeyTexts.h"
#include "model/cells/DataCell.h"
#include "online/t516/T516Script.h"
#include "online/t516/T516Unit.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QTreeView>

#include <algorithm>

using namespace platform::ui;
using namespace onlinegui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems560[] = {
    {IDC_UNIT_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 603, 162, ""},
    {IDC_ADD, ControlKind::PushButton, kTab, 617, 7, 57, 14, "Add"},
    {IDC_EDIT, ControlKind::PushButton, kTab, 617, 23, 57, 14, "Edit"},
    {IDC_DELETE, ControlKind::PushButton, kTab, 617, 39, 57, 14, "Delete"},
    {IDC_REFRESH, ControlKind::PushButton, kTab, 617, 98, 57, 14, "Refresh"},
    {IDC_ANALYZE, ControlKind::PushButton, kTab, 617, 113, 57, 14, "Analyze"},
    {IDC_OK, ControlKind::PushButton, kTab, 617, 139, 57, 14, "OK"},
    {IDC_CANCEL, ControlKind::PushButton, kTab, 617, 155, 57, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate560{"T516 Units", 0, 681, 176, "MS Shell Dlg", 8, kItems560};

// The menu's commands after which the list is read from the units again.
constexpr uint32_t kRefreshedCommands[] = {
    ID_START_MEAS_ENGINE, ID_STOP_MEAS_ENGINE, ID_PC_LOCK,   ID_UNLOCK,         ID_LOCK_BY_PC,
    ID_LOCK_BY_DB,        ID_UNLOCK_PC,        ID_UNLOCK_DB, ID_UPDATE_FIRMWARE};

// Units of every type that are not marked deleted.
bool AnyUnitMatches(COnlineUnitList* list, const std::function<bool(IOnlineUnit*)>& match) {
    if (!list)
        return false;
    for (const COnlineUnitList::UnitListEntry& entry : list->GetEntries())
        if (!entry.deleted && entry.unit && match(entry.unit.get()))
            return true;
    return false;
}

} // namespace

COnlineInstrumentsDlg::COnlineInstrumentsDlg(I_Db* db, int unitType, QWidget* parent)
    : COnlineUnitListDlgBase(&kTemplate560, db, unitType, parent) {}

COnlineInstrumentsDlg::~COnlineInstrumentsDlg() = default;

bool COnlineInstrumentsDlg::OnInitDialog() {
    COnlineUnitListDlgBase::OnInitDialog();
    SetWindowText(m_nUnitType == OnlineUnitType::T600 ? g_strCommon.T600 : g_strCommon.T516Units);
    SetWindowTextOf(GetDlgItem(IDC_REFRESH), g_strCommon.Refresh);
    SetWindowTextOf(GetDlgItem(IDC_ANALYZE), g_strCommon.Analyze);

    SetUpList({
        {g_strCommon.Connection,
         0.10,
         Qt::AlignLeft,
         {g_strCommon.Undefined, g_strCommon.Connected, g_strCommon.Disconnected}},
        {g_strCommon.UnitEngine,
         0.10,
         Qt::AlignLeft,
         {g_strCommon.Running, g_strCommon.Stopped, g_strCommon.Unknown}},
        {g_strCommon.Name, 0.13, Qt::AlignLeft},
        {g_strCommon.NetworkId, 0.195, Qt::AlignLeft},
        {g_strCommon.Comment, 0.175, Qt::AlignLeft},
        {g_strCommon.LockOnlPC, 0.11, Qt::AlignLeft},
        {g_strCommon.LockOnlDB, 0.11, Qt::AlignLeft},
        {g_strCommon.State, 0.08, Qt::AlignHCenter, {g_strCommon.Used, g_strCommon.NotUsed}},
    });

    if (RefreshUnitList())
        UpdateUnitStates(false);
    ResetRowCount();
    if (GetList())
        GetList()->setFocus();
    SelectRow(0);
    UpdateButtons();
    return false;
}

void COnlineInstrumentsDlg::UpdateUnitStates(bool onlyConnected) {
    std::vector<IOnlineUnit*> units;
    if (!m_pUnitList || !m_pUnitList->GetUnits(&units, m_nUnitType))
        return;
    WaitCursor wait;
    for (IOnlineUnit* unit : units) {
        unit->UpdateConnectionState();
        const int state = unit->GetConnectionState();
        if (onlyConnected ? state != 1 : state == 2)
            continue;
        if (auto* t516 = dynamic_cast<CT516_Unit*>(unit)) {
            t516->ReadLocks();
            t516->RefreshMeasEngineState();
        }
    }
}

QString COnlineInstrumentsDlg::GetCellText(IOnlineUnit* unit, int column) const {
    auto* t516 = dynamic_cast<CT516_Unit*>(unit);
    const bool connected = unit->GetConnectionState() == 1;
    switch (column) {
    case 0:
        switch (unit->GetConnectionState()) {
        case 0:
            return g_strCommon.Undefined;
        case 1:
            return g_strCommon.Connected;
        case 2:
            return g_strCommon.Disconnected;
        default:
            return {};
        }
    case 1:
        if (!t516)
            return QStringLiteral("???");
        switch (t516->GetMeasEngineStateField()) {
        case 1:
            return g_strCommon.Running;
        case 2:
            return g_strCommon.Stopped;
        default:
            return g_strCommon.Unknown;
        }
    case 2:
        return unit->GetName();
    case 3:
        return unit->GetNetId();
    case 4:
        return unit->GetComment();
    case 5:
        return t516 && connected ? t516->GetComputerLock() : QStringLiteral("???");
    case 6:
        return t516 && connected ? t516->GetDatabaseLock() : QStringLiteral("???");
    case 7:
        if (!t516)
            return QStringLiteral("???");
        return unit->IsEnabled() ? g_strCommon.Used : g_strCommon.NotUsed;
    default:
        return {};
    }
}

QIcon COnlineInstrumentsDlg::GetRowIcon(IOnlineUnit* unit) const {
    return unit->GetConnectionState() == 1 ? ConnectedUnitIcon() : OtherUnitIcon();
}

std::vector<CT516_Unit*> COnlineInstrumentsDlg::GetSelectedT516Units() const {
    std::vector<CT516_Unit*> t516Units;
    std::vector<IOnlineUnit*> units;
    if (!GetSelectedUnits(units))
        return t516Units;
    for (IOnlineUnit* unit : units)
        if (auto* t516 = dynamic_cast<CT516_Unit*>(unit))
            t516Units.push_back(t516);
    return t516Units;
}

bool COnlineInstrumentsDlg::UnitNameExists(const QString& name) {
    return AnyUnitMatches(RefreshUnitList(), [&](IOnlineUnit* unit) { return unit->GetName() == name; });
}

bool COnlineInstrumentsDlg::UnitNetIdExists(const QString& netId) {
    return AnyUnitMatches(RefreshUnitList(), [&](IOnlineUnit* unit) { return unit->GetNetId() == netId; });
}

void COnlineInstrumentsDlg::OnAdd() {
    if (!m_pUnitList)
        return;
    OnlineInstrEditValues values;
    values.unitType = m_nUnitType;
    if (!RunEditDialog(true, g_strCommon.Add, values))
        return;
    // The new unit's identifier is made here, so that the unit is found again after the add.
    const QString guid = CreateGuidString();
    if (m_pUnitList->AddOrUpdateUnit(guid, values.name, m_nUnitType, values.netId, values.enabled, 1,
                                     values.comment, values.rdpPort, QString())) {
        IOnlineUnit* unit = m_pUnitList->FindUnit(guid);
        if (auto* t516 = dynamic_cast<CT516_Unit*>(unit)) {
            t516->SetMpxEnabled(values.mpxEnabled);
            t516->SetDataLoggerMode(values.dataLoggerMode);
            t516->SetMpxTime(values.mpxTime);
            t516->SetMpxTrigTimeout(values.mpxTrigTout);
        }
        if (unit) {
            bool connected = false;
            {
                WaitCursor wait;
                connected = unit->UpdateAndGetConnectionState() == 1;
                if (connected) {
                    if (auto* t516 = dynamic_cast<CT516_Unit*>(unit)) {
                        t516->ReadLocks();
                        t516->RefreshMeasEngineState();
                    }
                }
            }
            if (connected)
                CheckUnitVersion(guid);
        }
    }
    ResetRowCount();
}

void COnlineInstrumentsDlg::CheckUnitVersion(const QString& guid) {
    COnlineUnitList* list = RefreshUnitList();
    auto* t516 = list ? dynamic_cast<CT516_Unit*>(list->FindUnit(guid)) : nullptr;
    if (!t516)
        return;
    int verdict = 42;
    bool answered = false;
    {
        WaitCursor wait;
        answered = t516->CheckConfigVersion(verdict);
    }
    if (!answered)
        return;
    QString format;
    if (verdict == -1)
        format = g_strT516InstrDlg.Msg_InstrumentMustBeUpdatedFmt;
    else if (verdict == 0)
        format = g_strT516InstrDlg.Msg_OrvexMustBeUpdatedFmt;
    else
        return;
    ShowMessageBox(this, FormatString(format, t516->GetName()), g_strCommon.Error, MB_OK | MB_ICONERROR);
}

void COnlineInstrumentsDlg::OnEdit() {
    IOnlineUnit* unit = GetSingleSelectedUnit();
    if (!unit)
        return;
    auto* t516 = dynamic_cast<CT516_Unit*>(unit);
    OnlineInstrEditValues values;
    values.unitType = unit->GetUnitType();
    values.name = unit->GetName();
    values.netId = unit->GetNetId();
    values.comment = unit->GetComment();
    values.rdpPort = unit->GetRdpPort();
    values.enabled = unit->IsEnabled();
    if (t516) {
        values.mpxEnabled = t516->GetTypeParams() ? t516->GetTypeParams()->MPXEnabled : 0;
        values.dataLoggerMode = t516->GetDataLoggerMode();
        values.mpxTime = t516->GetMpxTime();
        values.mpxTrigTout = t516->GetMpxTrigTimeout();
        values.extLog = t516->GetExtLog();
    }
    if (!RunEditDialog(false, g_strCommon.Edit, values))
        return;
    if (t516) {
        t516->SetMpxEnabled(values.mpxEnabled);
        t516->SetDataLoggerMode(values.dataLoggerMode);
        t516->SetMpxTime(values.mpxTime);
        t516->SetMpxTrigTimeout(values.mpxTrigTout);
        t516->SetExtLog(values.extLog);
    }
    const QString typeParams = unit->BuildTypeParams();
    m_pUnitList->AddOrUpdateUnit(unit->GetGuid(), values.name, m_nUnitType, values.netId, values.enabled, 1,
                                 values.comment, values.rdpPort, typeParams);
    {
        WaitCursor wait;
        unit->UpdateAndGetConnectionState();
    }
    ResetRowCount();
}

void COnlineInstrumentsDlg::OnRefresh() {
    std::vector<IOnlineUnit*> units;
    if (!RefreshUnitList() || !m_pUnitList->GetUnits(&units, m_nUnitType))
        return;
    UpdateUnitStates(true);
    if (GetList())
        GetList()->setFocus();
    if (GetModel())
        GetModel()->Redraw();
}

void COnlineInstrumentsDlg::OnAnalyze() {
    if (!m_pDb)
        return;
    std::vector<IOnlineUnit*> units;
    if (!GetSelectedUnits(units) || GetSelectedRows().empty()) {
        ShowMessageBox(this, g_strT516InstrDlg.Err_NoUnitsWereDefined, g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<RouteResultItem> lines;
    {
        WaitCursor wait;
        for (IOnlineUnit* unit : units) {
            auto* t516 = dynamic_cast<CT516_Unit*>(unit);
            if (!t516)
                continue;
            // Only the report is wanted; the script and its side lists are dropped.
            QByteArray script;
            std::vector<UnitReportMessage> report;
            std::vector<T516LimitRecord> limits;
            std::vector<T516OpcNameRecord> opcNames;
            t516->BuildMeasurementScript(script, report, limits, opcNames);
            for (const UnitReportMessage& message : report)
                lines.push_back({message.level, message.text, message.cell});
        }
    }
    CRouteResultDlg result(this, std::move(lines), 1);
    result.DoModal();
}

void COnlineInstrumentsDlg::OnOK() {
    if (m_pDb) {
        // A connection lost at this read is told by the save that follows, once: "the units
        // were not saved", not a box of its own.
        const InfoSaveBound told(*m_pDb);
        m_nChanged = HasUnitListChanged();
    }
    COnlineUnitListDlgBase::OnOK();
}

int COnlineInstrumentsDlg::HasUnitListChanged() const {
    if (!m_pDb || !m_pUnitList)
        return 0;
    const std::vector<std::unique_ptr<IOnlineUnit>> stored =
        m_pUnitList->CreateStoredUnitsOfType(m_nUnitType);
    const std::vector<IOnlineUnit*> current = m_pUnitList->GetUnitsOfType(m_nUnitType);
    if (stored.empty() && current.empty())
        return 0;
    if (stored.size() != current.size())
        return 1;
    for (IOnlineUnit* unit : current) {
        const bool found =
            std::any_of(stored.begin(), stored.end(), [unit](const std::unique_ptr<IOnlineUnit>& old) {
                return unit->IsSameUnit(old.get(), true);
            });
        if (!found)
            return 1;
    }
    return 0;
}

bool COnlineInstrumentsDlg::IsHiddenKeyDown() const {
    return m_IsHiddenKeyDown ? m_IsHiddenKeyDown() : COnlineUnitListDlgBase::IsHiddenKeyDown();
}

std::unique_ptr<CPopupMenu> COnlineInstrumentsDlg::BuildContextMenu() {
    const size_t n = GetSelectedRows().size();
    if (n == 0)
        return {};
    const std::vector<CT516_Unit*> units = GetSelectedT516Units();
    if (units.empty())
        return {};
    const bool anyConnected = std::any_of(units.begin(), units.end(),
                                          [](CT516_Unit* unit) { return unit->GetConnectionState() == 1; });
    const bool allConnected = std::all_of(units.begin(), units.end(),
                                          [](CT516_Unit* unit) { return unit->GetConnectionState() == 1; });
    const bool startAllowed = allConnected && std::none_of(units.begin(), units.end(), [](CT516_Unit* unit) {
                                  return unit->GetMeasEngineStateField() == 1;
                              });
    const bool stopAllowed = allConnected && std::none_of(units.begin(), units.end(), [](CT516_Unit* unit) {
                                 return unit->GetMeasEngineStateField() == 2;
                             });
    const bool hidden = g_UserGlobalSettings.DispHidnFnc != 0 || IsHiddenKeyDown();
    const bool one = n == 1;

    auto menu = std::make_unique<CPopupMenu>(this);
    auto item = [&menu](const QString& text, uint32_t id, bool enabled) {
        menu->AppendItem(text, id, enabled ? 1 : 0, 1, 0);
    };
    item(g_strT516InstrDlg.OpenRDP, ID_OPEN_RDP, true);
    menu->AppendSeparator();
    item(g_strT516InstrDlg.StartMeasEngine, ID_START_MEAS_ENGINE, startAllowed);
    item(g_strT516InstrDlg.StopMeasEngine, ID_STOP_MEAS_ENGINE, stopAllowed);
    menu->AppendSeparator();
    item(g_strCommon.Restart, ID_RESTART_UNIT, anyConnected);
    item(g_strCommon.Shutdown, ID_SHUTDOWN_UNIT, anyConnected);
    menu->AppendSeparator();
    if (one)
        item(g_strT516InstrDlg.DwldGlobCfg, ID_DOWNLOAD_GLOB_CFG, anyConnected);
    item(g_strT516InstrDlg.UpldGlobCfg, ID_UPLOAD_GLOB_CFG, anyConnected);
    if (hidden) {
        menu->AppendSeparator();
        if (one)
            item(g_strT516InstrDlg.DwldCellCfg, ID_DOWNLOAD_CELL_CFG, anyConnected);
        item(g_strT516InstrDlg.UpldCellCfg, ID_UPLOAD_CELL_CFG, anyConnected);
    }
    if (one) {
        menu->AppendSeparator();
        item(g_strT516InstrDlg.PCLock, ID_PC_LOCK, anyConnected);
        item(g_strCommon.Unlock, ID_UNLOCK, anyConnected);
        menu->AppendSeparator();
        item(g_strT516InstrDlg.OnlineVerInfo, ID_VERSION_INFO, anyConnected);
    }
    if (hidden) {
        menu->AppendSeparator();
        item(QStringLiteral("Lock by PC"), ID_LOCK_BY_PC, anyConnected);
        item(QStringLiteral("Lock by DB"), ID_LOCK_BY_DB, anyConnected);
        item(QStringLiteral("Unlock PC"), ID_UNLOCK_PC, anyConnected);
        item(QStringLiteral("Unlock DB"), ID_UNLOCK_DB, anyConnected);
        menu->AppendSeparator();
        item(QStringLiteral("Save Local Config"), ID_SAVE_LOCAL_CONFIG, true);
        if (one)
            item(QStringLiteral("Update Firmware"), ID_UPDATE_FIRMWARE, true);
        item(QStringLiteral("Debug script.t500"), ID_DEBUG_SCRIPT, true);
        menu->AppendSeparator();
        item(QStringLiteral("Debug"), ID_DEBUG, true);
    }
    return menu;
}

void COnlineInstrumentsDlg::OnListRightClick(const QPoint& position) {
    (void)position;
    if (std::unique_ptr<CPopupMenu> menu = BuildContextMenu())
        menu->TrackAtCursor();
}

bool COnlineInstrumentsDlg::RunMenuCommand(uint32_t id) {
    switch (id) {
    case ID_OPEN_RDP:
        OpenRemoteDesktop();
        break;
    case ID_START_MEAS_ENGINE:
        StartMeasEngine();
        break;
    case ID_STOP_MEAS_ENGINE:
        StopMeasEngine();
        break;
    case ID_RESTART_UNIT:
        RestartUnits();
        break;
    case ID_SHUTDOWN_UNIT:
        ShutdownUnits();
        break;
    case ID_DOWNLOAD_GLOB_CFG:
        DownloadConfigFile(GetOnlineConfigUnitPath());
        break;
    case ID_UPLOAD_GLOB_CFG:
        UploadConfigFile(GetOnlineConfigUnitPath());
        break;
    case ID_DOWNLOAD_CELL_CFG:
    case ID_UPLOAD_CELL_CFG: {
        // Without a cell configuration file name both commands do nothing.
        const QString path = GetCellConfigUnitPath();
        if (path.isEmpty())
            break;
        if (id == ID_DOWNLOAD_CELL_CFG)
            DownloadConfigFile(path);
        else
            UploadConfigFile(path);
        break;
    }
    case ID_PC_LOCK:
        LockUnit();
        break;
    case ID_UNLOCK:
        UnlockUnit();
        break;
    case ID_VERSION_INFO:
        ShowVersionInfo();
        break;
    case ID_LOCK_BY_PC:
        LockByComputer();
        break;
    case ID_LOCK_BY_DB:
        LockByDatabase();
        break;
    case ID_UNLOCK_PC:
        UnlockByComputer();
        break;
    case ID_UNLOCK_DB:
        UnlockByDatabase();
        break;
    case ID_SAVE_LOCAL_CONFIG:
        ExportUnitScript();
        break;
    case ID_UPDATE_FIRMWARE:
        UpdateFirmware();
        break;
    case ID_DEBUG_SCRIPT:
        CheckScriptFile();
        break;
    case ID_DEBUG:
        DebugSelection();
        break;
    default:
        return false;
    }
    if (std::find(std::begin(kRefreshedCommands), std::end(kRefreshedCommands), id) !=
        std::end(kRefreshedCommands))
        OnRefresh();
    return true;
}

bool COnlineInstrumentsDlg::OnCommand(int id, int code) {
    if (code == BN_CLICKED && id == IDC_REFRESH) {
        OnRefresh();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_ANALYZE) {
        OnAnalyze();
        return true;
    }
    if (id >= 0 && RunMenuCommand(uint32_t(id)))
        return true;
    return COnlineUnitListDlgBase::OnCommand(id, code);
}
