#pragma once

// The "Online" page of the data cell dialog: how the selected cells take part in online
// collection (use, cloud export, saving, outputs, controlling cells, OPC items), in one
// property grid. Rows are built in OnlinePage*.cpp; the cells are written on the save thread
// from the plain record PrepareSave fills on the GUI thread.
#include "controls/PropertyItem.h"
#include "core/k220/PhysicalUnit.h"
#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/OnlinePageItems.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CPropertyGridCtrl;
class IOnlineUnit;
class IPropertyItem;
struct OnlineCellRec;
struct SeverityRec;

// The creator of CellPageKind::Online.
std::unique_ptr<ICellDlgPage> CreateCellOnlinePage(CDataCellDlg& dialog, CellPageKind kind);

// Row ids of the page: the contract between building, enabling and applying.
enum OnlineRow : int32_t {
    OnlineRowUse = 0,
    OnlineRowLoop = 10,
    OnlineRow4mA = 11,
    OnlineRow20mA = 12,
    OnlineRowLoopLower = 13,
    OnlineRowLoopHigher = 14,
    OnlineRowLoopOverload = 15,
    OnlineRowLoopIcp = 16,
    OnlineRowRelay = 20,
    OnlineRowRelayValue = 21,
    OnlineRowRelayState = 22,
    OnlineRowRelayActDelay = 23,
    OnlineRowRelayDeactDelay = 24,
    OnlineRowRelayLatch = 25,
    OnlineRowRelayLogic = 26,
    OnlineRowCtrlCell = 30,
    OnlineRowCtrlMin = 31,
    OnlineRowCtrlMax = 32,
    OnlineRowDstCell = 33,
    OnlineRowManual = 34,
    OnlineRowOpcK = 35,
    OnlineRowOpcQ = 36,
    OnlineRowMeasIf = 37,
    OnlineRowAlarm = 38,
    OnlineRowTag = 39,
    OnlineRowCustomTag = 40,
    OnlineRowAllReadings = 41,
    OnlineRowSavingMode = 42,
    OnlineRowMaxInterval = 43,
    OnlineRowAbsChange = 44,
    OnlineRowRelChange = 45,
    OnlineRowInterestThld = 46,
    OnlineRowMinInterval = 48,
    OnlineRowQuantifier = 49,
    OnlineRowOpcFilter = 50,
    OnlineRowFilterTimeout = 51,
    OnlineRowMachThld = 52,
    OnlineRowMachThldHolder = 55,
    OnlineRowSummary = 56,
    OnlineRowSummaryInterval = 57,
    OnlineRowSpecHighPass = 58,
    OnlineRowCloud = 59,
    OnlineRowIdCount = 60
};

// Mixed and undefined markers of the merged values.
constexpr int32_t kOnlineMixedInt = INT32_MIN;
constexpr double kOnlineMixedDbl = DBL_MIN;
constexpr double kOnlineUndefLow = -DBL_MAX;
constexpr double kOnlineUndefHigh = DBL_MAX;
// The page's message for an interval-order warning posted by its rows.
constexpr uint32_t WM_ONLINE_INTERVAL_ORDER = platform::ui::WM_USER + 100;

// What one row holds at the moment of saving, copied on the GUI thread.
struct OnlineRowState {
    bool present = false;
    bool enabled = false;
    int32_t intValue = 0;      // combo data, int value
    double dblValue = 0.0;     // double items
    QString text;              // shown or typed text (interval rows, tag rows, selected option text)
    QStringList optionTexts;   // the texts of the row's options
    UnitValueList values;      // per-unit rows
    k220::PhysicalUnit unit;   // the unit of a row that carries one
    bool hasSelection = false; // alarm row: an option is selected
};

// The page as the save thread reads it.
struct OnlineSaveRecord {
    bool prepared = false;
    std::array<OnlineRowState, OnlineRowIdCount> rows{};
    k220::PhysicalUnit pageUnit;
    k220::PhysicalUnit firstCtrlUnit;
    k220::PhysicalUnit firstCtrlDisplayUnit;
    bool extendedSummary = false; // the setting when the page was built

    const OnlineRowState& Row(int32_t id) const {
        static const OnlineRowState none;
        return id >= 0 && id < OnlineRowIdCount ? rows[size_t(id)] : none;
    }
    bool Has(int32_t id) const { return Row(id).present; }
};

class CellOnline2 : public platform::ui::Dialog, public ICellDlgPage, public ICallBack {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 650;
    static constexpr int IDC_PLACEHOLDER = 1026;

    CellOnline2(std::vector<CDataCell*>* cells, CDataCellDlg* dialog, QWidget* parent = nullptr);
    ~CellOnline2() override;

    platform::ui::Dialog* GetPageWindow() override { return this; }

    // --- ICellDlgPage ---
    void PrepareSave() override;
    void ApplyToCells() override;
    void ReadTemplate(XmlSubtypePar& set) override;
    void WriteTemplate(XmlSubtypePar& set) override;
    void OnUnitChanged(const k220::PhysicalUnit& unit) override;

    // --- ICallBack: the rows that name the page report their changes here ---
    void OnCallback(void* sender, int32_t code) override;

    // --- Frame and rows ---
    virtual bool BuildGrid();
    bool GatherCellSettings();
    bool GetPageUnit(k220::PhysicalUnit& unit) const;
    CDataCell* FindControlCell(int32_t id) const;
    void CollectControlCells(std::vector<CDataCell*>& cells) const;
    static bool CollectCommonAlarmStates(const std::vector<CDataCell*>& controlCells,
                                         std::vector<SeverityRec>& levels);
    static bool CollectCellAlarmStates(CDataCell* cell, std::vector<SeverityRec>& levels);
    void ApplyMeasureIfEnabling();
    void UpdateControlCellRows();
    void ApplySavingModeEnabling();
    // The Alarm row's options for the control cells of row 30.
    std::vector<ColorTextOption> AlarmOptions(bool mixed) const;

    // --- Outputs ---
    void BuildLoopRows(CDataCell* cell);
    void BuildRelayRows(CDataCell* cell);
    bool GatherRelaySettings(int32_t& relayNumber, double& value, int32_t& state, int32_t& actDelay,
                             int32_t& latch, int32_t& deactDelay, int32_t& logic) const;

    // --- Saving rows ---
    void BuildSavingRows(const k220::PhysicalUnit* imposedUnit);
    void AddAllReadingsRow(int32_t value);
    void AddSavingModeRow(int32_t value);
    void AddMaxIntervalRow(int32_t seconds);
    void AddSpecHighPassRow(int32_t value);
    void AddMachineThresholdRow(int32_t state, double threshold, int32_t holderId,
                                const k220::PhysicalUnit& unit);
    void AddMinIntervalRow(int32_t seconds);
    void AddQuantifierTypeRow(int32_t value);
    void AddSummaryRow(int32_t value);
    void AddSummaryIntervalRow(int32_t seconds);
    int32_t GetSummaryLevel() const;

    // --- Change handling ---
    void OnPropertyChanged(IPropertyItem* item);
    void ApplyLoopEnabling();
    void ApplyRelayEnabling();
    void CheckControlCell();
    void CheckDestinationCell();
    void RefreshAlarmOptions();
    void ValidateMaxInterval();
    void ValidateMinInterval();
    void UpdateMaxIntervalName();
    intptr_t OnIntervalOrderError(uintptr_t wParam, intptr_t lParam);
    CDataCell* GetSingleOutputCell() const;
    // When the last interval-order box was shown (program-wide, by the tick source).
    static uint64_t& LastIntervalOrderTick();

    // --- Applying (save thread; reads only the record) ---
    bool ApplyControlRows();
    bool ApplyLoopRows();
    bool ApplyRelayRows();
    bool ApplySavingRows();
    void GetUseValue(int32_t& value) const;
    void SelectUseValue(int32_t value);

    // --- State ---
    CPropertyGridCtrl* Grid() const { return m_grid; }
    const std::vector<CDataCell*>& Cells() const;
    CDataCellDlg* Owner() const { return m_dialog; }
    bool IsBuilt() const { return m_built; }
    const OnlineSaveRecord& SaveRecord() const { return m_save; }
    IPropertyItem* Row(int32_t id) const;

    std::vector<CDataCell*>* m_cells = nullptr; // not owned
    CDataCellDlg* m_dialog = nullptr;           // not owned
    CPropertyGridCtrl* m_grid = nullptr;        // owned
    bool m_built = false;
    k220::PhysicalUnit m_pageUnit{36, 0, 4, {}, 0};
    k220::PhysicalUnit m_firstCtrlUnit{36, 0, 4, {}, 0};
    k220::PhysicalUnit m_firstCtrlDisplayUnit{36, 0, 4, {}, 0};
    // The unit of the Min and Max labels: the first control display unit, undefined when the
    // control cells measure different quantities.
    k220::PhysicalUnit m_ctrlLabelUnit{36, 0, 4, {}, 0};

    // The merged settings of the selected cells (GatherCellSettings).
    struct Merged {
        int32_t enableInOnline = 1;
        int32_t cloud = 0;
        int32_t ctrlCellId = -1;
        double ctrlFrom = kOnlineUndefLow;
        double ctrlTo = kOnlineUndefHigh;
        int32_t ctrlSaveType = 2;
        int32_t ctrlAlarm = -1;
        int32_t dstCellId = -1;
        int32_t buttonTrig = 1;
        double opcK = 1.0;
        double opcQ = 0.0;
        QString opcTag;
        QString customOpcName;
        int32_t opcFilter = 0;
        int32_t opcFilterTimeout = -1;
        bool anyNewCell = false;
    } m_merged;

    OnlineSaveRecord m_save;

protected:
    bool OnInitDialog() override;
    // Enter inside the page closes nothing.
    void OnOK() override {}
    // Escape inside the page ends the whole dialog.
    void OnCancel() override;
};

// --- Free helpers of the page ---
// The output labels: "4 mA [unit]", "20 mA [unit]", "Activation Value [unit]".
QString Format4mALabel(const k220::PhysicalUnit& unit);
QString Format20mALabel(const k220::PhysicalUnit& unit);
QString FormatActivationValueLabel(const k220::PhysicalUnit& unit);
// The cells on the relay of the cell's unit (always the cell itself); false without the cell
// or its measuring point.
bool CollectCellsOnRelay(CDataCell* cell, int32_t relayNumber, std::vector<CDataCell*>& cells);
// The cell of the first assignment of the loop on the unit; null when none.
CDataCell* FindLoopOwner(int32_t loopNumber, const QString& unitGuid, const std::vector<OnlineCellRec>& list);
// The unit of the cells' points when all share one; null otherwise.
IOnlineUnit* GetCommonPointSensor(const std::vector<CDataCell*>& cells);
// "6", "1:30", "0:00:05" style texts of a second count; forceMinutes gives "6:00".
QString FormatIntervalText(int32_t seconds, bool forceMinutes);
// H, H:MM or H:MM:SS; with noneIsZero, "< None >" gives 0. False for any other text.
bool ParseIntervalText(const QString& text, int32_t& seconds, bool noneIsZero);
// Adds one cell's value to a merged per-unit list (converted to the display unit when one is
// given and compatible); a different value of the same unit marks the entry mixed.
void MergeUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value,
                    const k220::PhysicalUnit& displayUnit);
void MergeRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value);
