/*
 * Asks for a speed, a scope of cells and a choice of values, then has a worker apply the speed to
 * the cells. OnInitDialog converts the speed from Hz to the user's unit for display, and ReadSpeed
 * converts the entry back. On OK, ReadSpeed and ReadMode fill m_Result, CollectTargetCells lists
 * the cells, and Run starts the worker, which gets the assignment through the ISetSpeedSource
 * interface. m_Result must therefore be complete before Run is called. Invalid input leaves the
 * dialog open with nothing applied.
 */
#include "dialogs/SetSpeedDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/GraphHost.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrSetSpeedDlg.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/DateTimePickers.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_SPEED_GROUP = 1859;
constexpr int IDC_SPEED = 1862;
constexpr int IDC_SPEED_UNIT = 1860;
constexpr int IDC_SCOPE_GROUP = 1858;
constexpr int IDC_SELECTED_VALUE = 1266;
constexpr int IDC_DATA_CELL = 1265;
constexpr int IDC_MEAS_POINT = 1015;
constexpr int IDC_MACHINE = 1014;
constexpr int IDC_APPLY_GEAR_RATIO = 2177;
constexpr int IDC_VALUES_GROUP = 1861;
constexpr int IDC_LAST_VALUES = 1803;
constexpr int IDC_ALL_VALUES = 1801;
constexpr int IDC_IN_INTERVAL = 1802;
constexpr int IDC_FROM_LABEL = 1096;
constexpr int IDC_TO_LABEL = 1108;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kRadio = kShown | BS_AUTORADIOBUTTON;

// WS_GROUP splits the radio buttons into two independent sets: the scope set runs from Selected
// Value to Machine and the value set from Last Value(s) to In Interval. The flag on the check box
// and on the From label ends each set, so a new radio button must be placed inside its own run.
constexpr DialogItem kItems[] = {
    {IDC_SPEED_GROUP, ControlKind::GroupBox, kShown, 7, 7, 186, 32, "Speed"},
    {IDC_SPEED, ControlKind::ComboBox, kTab | WS_GROUP | CBS_DROPDOWN | WS_VSCROLL, 15, 19, 100, 80, ""},
    {IDC_SPEED_UNIT, ControlKind::Static, kShown | SS_LEFT, 121, 21, 64, 8, "Unit"},
    {IDC_SCOPE_GROUP, ControlKind::GroupBox, kShown, 7, 44, 186, 54, "Set to"},
    {IDC_SELECTED_VALUE, ControlKind::RadioButton, kRadio | WS_TABSTOP | WS_GROUP, 15, 56, 82, 10,
     "Selected Value"},
    {IDC_DATA_CELL, ControlKind::RadioButton, kRadio, 103, 56, 82, 10, "Data Cell"},
    {IDC_MEAS_POINT, ControlKind::RadioButton, kRadio, 15, 69, 82, 10, "Meas. Point"},
    {IDC_MACHINE, ControlKind::RadioButton, kRadio, 103, 69, 82, 10, "Machine"},
    {IDC_APPLY_GEAR_RATIO, ControlKind::CheckBox, kTab | WS_GROUP | BS_AUTOCHECKBOX, 15, 83, 170, 10,
     "Apply Gear Ratio"},
    {IDC_VALUES_GROUP, ControlKind::GroupBox, kShown, 7, 103, 186, 70, "Set for Values(s)"},
    {IDC_LAST_VALUES, ControlKind::RadioButton, kRadio | WS_TABSTOP | WS_GROUP, 15, 115, 82, 10,
     "Last Value(s)"},
    {IDC_ALL_VALUES, ControlKind::RadioButton, kRadio, 103, 115, 82, 10, "All Values"},
    {IDC_IN_INTERVAL, ControlKind::RadioButton, kRadio, 15, 128, 82, 10, "In Interval"},
    {IDC_FROM_LABEL, ControlKind::Static, kShown | WS_GROUP | SS_LEFT, 15, 143, 26, 8, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 43, 141, 68, 13, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 115, 141, 70, 13, ""},
    {IDC_TO_LABEL, ControlKind::Static, kShown | SS_LEFT, 15, 158, 26, 8, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 43, 156, 68, 13, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 115, 156, 70, 13, ""},
    {IDOK, ControlKind::PushButton, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 89, 180, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 143, 180, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate677{"Set Speed", 0, 200, 201, "MS Shell Dlg", 8, kItems};

struct Factor {
    double factor;
    const char* text;
};
// Multiples offered for the initial speed, in the order in which they appear in the combo box
// after the entry for no speed.
constexpr Factor kFactors[] = {{1, "1"}, {0.5, "1/2"}, {0.25, "1/4"}, {2, "2"}, {4, "4"}};

} // namespace

// Times are in milliseconds. With both interval ends given as 0, the pickers start one second
// apart, from now to now + 1000.
CSetSpeedDlg::CSetSpeedDlg(I_DB_TreeItem* item, double speedHz, int selectedIndex, double intervalStart,
                           double intervalEnd, QWidget* parent)
    : Dialog(&kTemplate677, parent), m_Item(item), m_InitialSpeed(speedHz), m_SelectedIndex(selectedIndex),
      m_IntervalStart(intervalStart == 0 ? GetLocalTimeMs() : intervalStart),
      m_IntervalEnd(intervalEnd == 0 ? GetLocalTimeMs() + 1000 : intervalEnd) {}

CSetSpeedDlg::~CSetSpeedDlg() = default;

BEGIN_MESSAGE_MAP(CSetSpeedDlg, Dialog)
ON_BN_CLICKED(IDC_SELECTED_VALUE, OnScopeOrValuesChanged)
ON_BN_CLICKED(IDC_DATA_CELL, OnScopeOrValuesChanged)
ON_BN_CLICKED(IDC_MEAS_POINT, OnScopeOrValuesChanged)
ON_BN_CLICKED(IDC_MACHINE, OnScopeOrValuesChanged)
ON_BN_CLICKED(IDC_LAST_VALUES, OnScopeOrValuesChanged)
ON_BN_CLICKED(IDC_ALL_VALUES, OnScopeOrValuesChanged)
ON_BN_CLICKED(IDC_IN_INTERVAL, OnScopeOrValuesChanged)
END_MESSAGE_MAP()

void CSetSpeedDlg::DoDataExchange(DataExchange* dx) {
    // The control pointers are null until this exchange has run. OnInitDialog uses m_Speed right
    // after its base call, so the binding has to be complete by then.
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SPEED, m_Speed);
    DDX_Control(dx, IDC_SELECTED_VALUE, m_Selected);
    DDX_Control(dx, IDC_DATA_CELL, m_Cell);
    DDX_Control(dx, IDC_MEAS_POINT, m_MeasPoint);
    DDX_Control(dx, IDC_MACHINE, m_Machine);
    DDX_Control(dx, IDC_APPLY_GEAR_RATIO, m_ApplyGearRatio);
    DDX_Control(dx, IDC_LAST_VALUES, m_Last);
    DDX_Control(dx, IDC_ALL_VALUES, m_All);
    DDX_Control(dx, IDC_IN_INTERVAL, m_Interval);
    DDX_Control(dx, IDC_FROM_DATE, m_FromDate);
    DDX_Control(dx, IDC_FROM_TIME, m_FromTime);
    DDX_Control(dx, IDC_TO_DATE, m_ToDate);
    DDX_Control(dx, IDC_TO_TIME, m_ToTime);
}

bool CSetSpeedDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strSetSpeedDlg.Caption);
    SetDialogItemText(this, IDC_SPEED_GROUP, g_strCommon.Speed);
    SetDialogItemText(this, IDC_SPEED_UNIT, UnitToText(g_UserGlobalSettings.Speed));
    SetDialogItemText(this, IDC_SCOPE_GROUP, g_strSetSpeedDlg.SetSpeedIn);
    SetDialogItemText(this, IDC_SELECTED_VALUE, g_strSetSpeedDlg.ActualValue);
    SetDialogItemText(this, IDC_DATA_CELL, g_strCommon.DataCell);
    SetDialogItemText(this, IDC_MEAS_POINT, g_strTreeDlg.MeasPoint);
    SetDialogItemText(this, IDC_MACHINE, g_strTreeDlg.Machine);
    SetDialogItemText(this, IDC_APPLY_GEAR_RATIO, g_strSetSpeedDlg.ApplyGearRatio);
    SetDialogItemText(this, IDC_VALUES_GROUP, g_strSetSpeedDlg.SetForValue);
    SetDialogItemText(this, IDC_LAST_VALUES, g_strSetSpeedDlg.LastValue);
    SetDialogItemText(this, IDC_ALL_VALUES, g_strSetSpeedDlg.AllValues);
    SetDialogItemText(this, IDC_IN_INTERVAL, g_strSetSpeedDlg.InInterval);
    SetDialogItemText(this, IDC_FROM_LABEL, g_strCommon.From);
    SetDialogItemText(this, IDC_TO_LABEL, g_strCommon.To);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);

    m_Speed->clear();
    // DBL_MAX stands for no speed here and in ReadSpeed. The test below uses 1e300 as its limit,
    // so it needs no exact match with DBL_MAX.
    m_Speed->insertItem(0, g_strCommon.None, DBL_MAX);
    m_Choices.clear();
    if (m_InitialSpeed > 1e300) {
        m_Speed->setEditText(g_strCommon.None);
    } else {
        const int digits = g_UserGlobalSettings.ValPrec;
        double s = m_InitialSpeed;
        // The conversion comes before the factors, so the choices are in the user's unit. With rpm
        // as that unit, 50 Hz becomes 3000 and the choices are 3000, 1500, 750, 6000 and 12000.
        ConvertUnitValue(s, k220::UnitHz, g_UserGlobalSettings.Speed);
        for (const Factor& f : kFactors) {
            const SpeedChoice choice{FormatString(QStringLiteral("%s (x %s)"),
                                                  FormatValueText(s * f.factor, digits),
                                                  QString::fromLatin1(f.text)),
                                     s * f.factor};
            // The text and the unrounded value are kept together, because ReadSpeed finds a picked
            // entry by its text.
            m_Choices.push_back(choice);
            m_Speed->addItem(choice.text, choice.value);
        }
        // Set after the entries are added, since the first item put into an empty combo box
        // becomes current and brings its own text into the edit field.
        m_Speed->setEditText(FormatValueText(s, digits));
    }

    SetDateTimePickerFormats(m_FromDate, m_FromTime);
    SetDateTimePickerFormats(m_ToDate, m_ToTime);
    SetDateTimePickers(m_FromDate, m_FromTime, m_IntervalStart);
    SetDateTimePickers(m_ToDate, m_ToTime, m_IntervalEnd);
    m_ApplyGearRatio->setChecked(g_UserGlobalSettings.GetApplyGearRatioState());

    // The handler called below reads both radio sets, so it runs once after each has its initial
    // choice; otherwise the enabled states would not match the checked buttons.
    EnableScopeRadios();
    m_Interval->setChecked(true);
    OnScopeOrValuesChanged();
    if (QLineEdit* edit = m_Speed->lineEdit())
        edit->selectAll();
    m_Speed->setFocus(Qt::OtherFocusReason);
    // False tells the dialog framework that the focus has already been set, so it does not move it
    // to the first control.
    return false;
}

// Enables the scopes the item can offer and checks the first enabled one, going from the narrowest
// to the widest. A data cell without a selected value starts at Data Cell; a branch that has a
// machine but no measuring point starts at Machine. An item that is neither a data cell nor a
// branch, or is null, leaves all four disabled and unchecked.
void CSetSpeedDlg::EnableScopeRadios() {
    bool selected = false, cell = false, point = false, machine = false;
    if (auto* dataCell = dynamic_cast<CDataCell*>(m_Item)) {
        selected = m_SelectedIndex > 0;
        cell = true;
        point = dataCell->GetMeasPoint() != nullptr;
        machine = dataCell->GetMachine() != nullptr;
    } else if (auto* branch = dynamic_cast<CBranch*>(m_Item)) {
        point = branch->IsMeasPoint() || FindMeasPointBranch(branch) != nullptr;
        machine = branch->IsMachine() || branch->IsInsideMachine();
    }
    const std::pair<QAbstractButton*, bool> radios[] = {
        {m_Selected, selected}, {m_Cell, cell}, {m_MeasPoint, point}, {m_Machine, machine}};
    bool checked = false;
    for (const auto& [radio, enabled] : radios) {
        radio->setEnabled(enabled);
        if (enabled && !checked) {
            radio->setChecked(true);
            checked = true;
        }
    }
}

void CSetSpeedDlg::OnScopeOrValuesChanged() {
    const bool selected = m_Selected->isChecked();
    // Disabling does not uncheck: the value choice survives a detour to Selected Value and is back
    // in force when another scope is chosen.
    for (QAbstractButton* radio : {m_Last, m_All, m_Interval})
        radio->setEnabled(!selected);
    const bool pickers = !selected && m_Interval->isChecked();
    // The list type is spelled out because date and time editors are different pointer types, from
    // which no common element type can be deduced.
    for (QWidget* picker : std::initializer_list<QWidget*>{m_FromDate, m_FromTime, m_ToDate, m_ToTime})
        picker->setEnabled(pickers);
}

bool CSetSpeedDlg::ReadSpeed(double& speedHz) {
    // The edit text decides, not the current index, as the user may have typed over a picked
    // entry.
    const QString text = m_Speed->currentText();
    if (text == g_strCommon.None) {
        speedHz = DBL_MAX;
        return true;
    }
    double value = 0;
    // A picked entry such as "3000 (x 1)" is looked up rather than parsed, which also gives the
    // unrounded value. Other text has to parse as a number of at least 0; zero is accepted. On
    // failure speedHz is left unchanged.
    const auto choice = std::find_if(m_Choices.begin(), m_Choices.end(),
                                     [&](const SpeedChoice& c) { return c.text == text; });
    if (choice != m_Choices.end()) {
        value = choice->value;
    } else if (!ParseDoubleText(text, value) || value < 0) {
        ShowMessageBox(this, FormatString(g_strCommon.InvalidValue_Fmt, text), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return false;
    }
    // Both a picked and a typed value are in the user's unit at this point; with rpm, 3000 becomes
    // 50 Hz. The no-speed case has returned earlier, so DBL_MAX is never converted.
    ConvertUnitValue(value, g_UserGlobalSettings.Speed, k220::UnitHz);
    speedHz = value;
    return true;
}

bool CSetSpeedDlg::ReadMode() {
    // Tested first because one of the value buttons stays checked, though disabled, while Selected
    // Value is chosen. In any other order that button would win.
    if (m_Selected->isChecked()) {
        m_Result.mode = 0;
        m_Result.target = m_SelectedIndex;
    } else if (m_Last->isChecked()) {
        m_Result.mode = 1;
    } else if (m_All->isChecked()) {
        // All values use the same mode as an interval, with a span wide enough to hold every
        // finite time.
        m_Result.mode = 2;
        m_Result.spanStart = -DBL_MAX;
        m_Result.spanEnd = DBL_MAX;
    } else if (m_Interval->isChecked()) {
        double from = DateTimePickersToMs(m_FromDate, m_FromTime);
        double to = DateTimePickersToMs(m_ToDate, m_ToTime);
        // Reversed ends are put in order before the 999 ms are added, so that the later end gets
        // them. From 10:00:05 to 10:00:00 becomes 10:00:00.000 to 10:00:05.999, and two equal ends
        // still cover one full second.
        if (from > to)
            std::swap(from, to);
        m_Result.mode = 2;
        m_Result.spanStart = from;
        // The pickers show whole seconds: the last one counts in full.
        m_Result.spanEnd = to + 999;
    } else {
        ShowMessageBox(this, QStringLiteral("Interval error"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Appends the cells of the checked scope and may append none. A single value and a whole cell both
// yield the one data cell; which of its values are meant is told by m_Result, not by this list.
void CSetSpeedDlg::CollectTargetCells(std::vector<CDataCell*>& cells) const {
    auto* dataCell = dynamic_cast<CDataCell*>(m_Item);
    if (m_Selected->isChecked() || m_Cell->isChecked()) {
        if (dataCell)
            cells.push_back(dataCell);
        return;
    }
    // A data cell supplies its measuring point or machine itself, while for a branch it is looked
    // up from the tree item. With a null item no scope is checked, so neither lookup is reached.
    CBranch* scope = nullptr;
    if (m_MeasPoint->isChecked())
        scope = dataCell ? dataCell->GetMeasPoint() : FindMeasPointBranch(m_Item);
    else if (m_Machine->isChecked())
        scope = dataCell ? dataCell->GetMachine() : FindMachineBranch(m_Item);
    if (scope)
        scope->CollectCells(cells);
}

void CSetSpeedDlg::RefreshDatabaseWindow() {
    // Does nothing when there is no item or no window services are found for its database.
    IGraphHost* host = m_Item ? FindDbWindowServices(m_Item->GetDb()) : nullptr;
    if (!host)
        return;
    host->RefreshDataList();
    host->InvalidateTree(true);
    host->UpdateAllGraphs(1, 0);
}

void CSetSpeedDlg::OnOK() {
    SpeedAssignment result;
    double speed = DBL_MAX;
    if (!ReadSpeed(speed))
        return;
    // Starting from a fresh assignment matters because ReadMode fills just the fields of the
    // chosen mode; a target or span from an earlier attempt would otherwise remain.
    m_Result = result;
    m_Result.speed = speed;
    if (!ReadMode())
        return;
    const bool applyGearRatio = m_ApplyGearRatio->isChecked();
    m_Result.toCellPosition = applyGearRatio ? 1 : 0;
    // Remembered in the user settings, from which OnInitDialog sets the check box the next time.
    g_UserGlobalSettings.SetApplyGearRatioState(applyGearRatio ? 1 : 0);

    // The list is made before the run: the worker only reads it.
    std::vector<CDataCell*> cells;
    CollectTargetCells(cells);
    // A fault-source cell keeps the speeds its own records were taken at.
    std::erase_if(cells, [](CDataCell* c) { return dynamic_cast<CDataCellDelvan*>(c) != nullptr; });
    // An empty list skips the run, yet the dialog still refreshes the window and closes with IDOK.
    // The vector is local to this method, so the worker can use it just while OnOK is running. The
    // cast picks the interface's own base part, whose address may differ from that of the dialog.
    if (!cells.empty())
        Run(SetSpeedWorker, static_cast<ISetSpeedSource*>(this), QString(), &cells, false);

    RefreshDatabaseWindow();
    EndDialog(IDOK);
}
