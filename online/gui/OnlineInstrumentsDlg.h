#pragma once

#include "online/gui/OnlineUnitListDlgBase.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPopupMenu;
class CT516_Unit;

// The context menu's commands of the T516 and T600 units dialog.
namespace onlinegui {
constexpr int IDC_REFRESH = 1562;
constexpr int IDC_ANALYZE = 1553;

constexpr uint32_t ID_OPEN_RDP = 34395;
constexpr uint32_t ID_START_MEAS_ENGINE = 33957;
constexpr uint32_t ID_STOP_MEAS_ENGINE = 33958;
constexpr uint32_t ID_RESTART_UNIT = 33872;
constexpr uint32_t ID_SHUTDOWN_UNIT = 33874;
constexpr uint32_t ID_DOWNLOAD_GLOB_CFG = 33909;
constexpr uint32_t ID_UPLOAD_GLOB_CFG = 33910;
constexpr uint32_t ID_DOWNLOAD_CELL_CFG = 33913;
constexpr uint32_t ID_UPLOAD_CELL_CFG = 33914;
constexpr uint32_t ID_PC_LOCK = 33950;
constexpr uint32_t ID_UNLOCK = 33951;
constexpr uint32_t ID_VERSION_INFO = 34270;
constexpr uint32_t ID_LOCK_BY_PC = 33940;
constexpr uint32_t ID_LOCK_BY_DB = 33944;
constexpr uint32_t ID_UNLOCK_PC = 33941;
constexpr uint32_t ID_UNLOCK_DB = 33945;
constexpr uint32_t ID_SAVE_LOCAL_CONFIG = 33961;
constexpr uint32_t ID_UPDATE_FIRMWARE = 34172;
constexpr uint32_t ID_DEBUG_SCRIPT = 34460;
constexpr uint32_t ID_DEBUG = 33969;
} // namespace onlinegui

// The values the unit edit dialog shows and gives back after OK.
struct OnlineInstrEditValues {
    int unitType = 1;
    QString name;
    QString netId;
    QString comment;
    int enabled = 1;
    int rdpPort = 0;
    int mpxEnabled = 0;
    int dataLoggerMode = 0;
    int mpxTime = 0;
    int mpxTrigTout = 10;
    int extLog = 0;
};

// The cell configuration file name: "QTXCellCfg" with the database's title inserted before
// its first "."; empty without a database or without a "." in the setting.
QString GetCellConfigFileName(I_Db* db);

// The modal dialog of the T516 (type 1) or T600 (type 4) units of one database: their
// connection, engine and lock states, Add, Edit, Delete, Refresh, Analyze, and a context menu
// of commands that act on the units over the network.
class COnlineInstrumentsDlg : public COnlineUnitListDlgBase {
public:
    COnlineInstrumentsDlg(I_Db* db, int unitType, QWidget* parent = nullptr);
    ~COnlineInstrumentsDlg() override;

    // Set by OK: 1 when the units of the type differ from the stored ones.
    int GetChanged() const { return m_nChanged; }

    void OnAdd() override;
    void OnEdit() override;
    void OnRefresh();
    void OnAnalyze();

    // The selected units that are T516 units (T600 ones included); empty without a list.
    std::vector<CT516_Unit*> GetSelectedT516Units() const;
    // Units of every type are compared: a T516 unit may not take an OPC unit's name.
    bool UnitNameExists(const QString& name) override;
    bool UnitNetIdExists(const QString& netId) override;

    // 1 when the units of the type differ from the stored definitions; 0 without a list.
    int HasUnitListChanged() const;
    // After an add: the unit's answer to the version check, shown when it needs an update.
    void CheckUnitVersion(const QString& guid);

    // The context menu for the selection, or null when none is shown.
    std::unique_ptr<CPopupMenu> BuildContextMenu();
    // The hidden functions' key query; tests replace it.
    std::function<bool()> m_IsHiddenKeyDown;

    // Runs the unit edit dialog (add mode or edit mode) with the caption; the values go in
    // and, after OK, come back. True on OK.
    virtual bool RunEditDialog(bool addMode, const QString& caption, OnlineInstrEditValues& values);

    // The configuration file transfers and the script commands.
    QString GetOnlineConfigUnitPath() const;
    // Empty when there is no cell configuration file name.
    QString GetCellConfigUnitPath() const;
    void DownloadConfigFile(const QString& unitPath);
    void UploadConfigFile(const QString& unitPath);
    void ExportUnitScript();
    void CheckScriptFile();

    // The unit control commands.
    void RestartUnits();
    void ShutdownUnits();
    void StartMeasEngine();
    void StopMeasEngine();
    void LockUnit();
    void UnlockUnit();
    void LockByComputer();
    void LockByDatabase();
    void UnlockByComputer();
    void UnlockByDatabase();
    void ShowVersionInfo();
    void OpenRemoteDesktop();
    // "#Debug": the selection test only.
    void DebugSelection();

    // The firmware update of the one selected unit; the step of its wait and the time after
    // which it asks whether to go on waiting (tests set them shorter).
    void UpdateFirmware();
    int m_nFirmwareStepMs = 2000;
    int m_nFirmwareQuestionMs = 30000;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    bool IsHiddenKeyDown() const override;
    QString GetCellText(IOnlineUnit* unit, int column) const override;
    QIcon GetRowIcon(IOnlineUnit* unit) const override;
    void OnListRightClick(const QPoint& position) override;

private:
    // Connection state of each unit, then (unless disconnected, or only when connected for
    // Refresh) its locks and engine state, under the wait cursor.
    void UpdateUnitStates(bool onlyConnected);
    // The command's handler; false for an id that is not one of the menu's.
    bool RunMenuCommand(uint32_t id);

    int m_nChanged = 0;
};
