/*
 * Edits a copy of one sensor through a name field and a property grid. OnInitDialog picks the
 * grid's columns and rows by sensor type: one value column per axis for a wired sensor, a single
 * one for a wireless sensor, and no rows for other types. Each grid editor is given the dialog to
 * report to; OnCallback passes the item to OnItemChanged, which finds the field by the item's
 * name, writes it into m_Sensor and refreshes the texts that depend on it. The name is read only
 * in OnOK, so the item names used for building and for dispatching must stay identical.
 */
#include "dialogs/SensorsDlgG2.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrSensorDlg.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/SensorText.h"
#include "platform/ui/MessageBox.h"

#include <QLineEdit>

#include <cfloat>
#include <vector>

using namespace platform::ui;

namespace {

constexpr int IDC_NAME_LABEL = 1762;
constexpr int IDC_NAME = 1013;
constexpr int IDC_GRID_FRAME = 1026;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The grid frame has no WS_VISIBLE: it is never drawn by the template and only marks the rectangle
// that the property grid takes over in OnInitDialog.
constexpr DialogItem kItems[] = {
    {IDC_NAME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 265, 8, "Static"},
    {IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 16, 265, 14, ""},
    {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 33, 265, 106, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 84, 148, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 142, 148, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Sensors", 0, 279, 170, "MS Shell Dlg", 8, kItems};

// The columns of a wired sensor by its dimension, and of a wireless one.
std::vector<PropertyGridColumn> WiredColumns(int32_t dimension) {
    const QString property = g_strCommon.Property;
    // The dimension counts from 0: 0 is one axis, 1 is two and 2 is three. The value columns must
    // match the number of axes OnInitDialog hands to AddWiredRows, since every axis adds one cell
    // to each row.
    switch (dimension) {
    case 0:
        return {{0.4, property}, {0.2, g_strChannelSensors.Channel_1D}, {0.3, QStringLiteral(" ")}};
    case 1:
        return {{0.4, property},
                {0.2, g_strChannelSensors.Channel_2D_A},
                {0.2, g_strChannelSensors.Channel_2D_B},
                {0.1, QStringLiteral(" ")}};
    default:
        return {{0.4, property},
                {0.15, g_strChannelSensors.Channel_3D_X},
                {0.15, g_strChannelSensors.Channel_3D_Y},
                {0.15, g_strChannelSensors.Channel_3D_Z},
                {0.05, QStringLiteral(" ")}};
    }
}

// Builds the names that OnItemChanged and SetMirrorTexts look for: "COL_SENS" and 2 give
// "COL_SENS_2". The axis number starts at 1.
QString AxisName(const char* stem, int axis) {
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(axis);
}

// Used both when the rows are built and when they are refreshed, so the copies under the further
// axes keep one format.
QString SettlingText(int32_t seconds) {
    return FormatIntGrouped(seconds);
}

} // namespace

// The caller's sensor is taken by const reference and copied; edits go to m_Sensor alone.
CSensorsDlgG2::CSensorsDlgG2(const SensorSettings& sensor, QWidget* parent)
    : Dialog(&kTemplate, parent), m_Sensor(sensor) {}

// The grid goes while the dialog's own members still exist, ahead of the base class destructor.
// Deleting a Qt child also takes it off its parent's list, so it is not deleted twice.
CSensorsDlgG2::~CSensorsDlgG2() {
    delete m_pGrid;
}

// Built from the current m_Sensor.Unit, so the title has to be set again after each change of
// unit.
QString CSensorsDlgG2::GetSensitivityTitle() const {
    return FormatString(u"%s [%s/%s]", g_strSensorDlg.Sensitivity,
                        m_Sensor.Type == 0 ? UnitToText(k220::UnitMillivolt) : QString(),
                        UnitToText(m_Sensor.Unit));
}

// Only the voltage unit goes in, so this text does not vary with m_Sensor.Unit.
QString CSensorsDlgG2::GetOffsetTitle() const {
    return FormatString(u"%s [%s]", g_strSensorDlg.Offset,
                        m_Sensor.Type == 0 ? UnitToText(k220::UnitMillivolt) : QString());
}

bool CSensorsDlgG2::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strSensorDlg.TitleEdit);
    SetDialogItemText(this, IDC_NAME_LABEL, g_strSensorDlg.Name);
    SetDialogItemText(this, IDC_NAME, m_Sensor.Name);

    RECT rect;
    GetDialogItemRect(this, IDC_GRID_FRAME, rect);
    std::vector<PropertyGridColumn> columns;
    if (m_Sensor.Type == 0)
        columns = WiredColumns(GetSensorDimension(m_Sensor));
    else if (m_Sensor.Type == 1)
        columns = {
            {0.4, g_strCommon.Property}, {0.2, g_strSensorDlg.Wireless_ID}, {0.3, QStringLiteral(" ")}};
    else
        // A type of no known kind: the name alone can be edited.
        columns = {{0.4, g_strCommon.Property}};
    // The grid must exist before any row is made: NewRow and both Add functions hand m_pGrid to
    // the items they create.
    m_pGrid = new CPropertyGridMultiColCtrl(rect, this, std::move(columns), 1);
    // Redrawing is off while the rows go in and must be switched on again afterwards; the update
    // that follows then paints the finished grid once.
    m_pGrid->SetRedraw(false);
    if (m_Sensor.Type == 0) {
        const int32_t dimension = GetSensorDimension(m_Sensor);
        // Turns the dimension into a number of axes: 0 gives 1, 1 gives 2, 2 gives 3.
        AddWiredRows(dimension == 1 ? 2 : (dimension == 2 ? 3 : 1));
    } else if (m_Sensor.Type == 1) {
        AddWirelessRows();
    }
    m_pGrid->SetRedraw(true);
    m_pGrid->viewport()->update();

    if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME))) {
        name->setFocus();
        name->selectAll();
    }
    // The focus was set by hand on the name field, and false says so by the usual Windows dialog
    // convention; true would ask for the default focus.
    return false;
}

// Makes a row with its title cell only; the caller adds the value cells and inserts the row. The
// title cell bears the row's key as its name, which is how OnItemChanged can later replace the
// title of "ROW_SENS". The numbers 0 to 5 belong to wired rows and 6 to 10 to wireless ones.
PropertyGridRow* CSensorsDlgG2::NewRow(int32_t number, const QString& key, const QString& title) {
    auto* row = new PropertyGridRow(number, key, 0, 1);
    row->AddItem(new CStaticProperty(m_pGrid, key, title, 0, 1));
    return row;
}

// Takes 1 to 3 axes, the length of the value arrays below. All six rows are created first and then
// filled axis by axis, so the cells are added in column order: title, axis 1, axis 2, axis 3.
void CSensorsDlgG2::AddWiredRows(int axes) {
    IPropertyGridCtrl* grid = m_pGrid;
    const double k[] = {m_Sensor.K, m_Sensor.K2, m_Sensor.K3};
    const double q[] = {m_Sensor.Q, m_Sensor.Q2, m_Sensor.Q3};
    // DBL_MAX is the stored value for "no offset" and is offered as None, which keeps it distinct
    // from a real offset of 0.
    const std::vector<DblOption> offsets{{DBL_MAX, g_strCommon.None}, {0.0, FormatValueText(0.0, 10)}};
    std::vector<k220::PhysicalUnit> units;
    FillSensorUnitChoices(units);
    // The numbers beside the texts are what OnItemChanged stores in Powering and, for the next
    // list, in Input.
    const std::vector<TextDataOption> icp{{g_strTreeSensorsDlg.ICPOff, 0}, {g_strTreeSensorsDlg.ICPOn, 1}};
    const std::vector<TextDataOption> inputs{
        {g_strSensorDlg.Input_ACDC, 0}, {g_strSensorDlg.Input_AC, 1}, {g_strSensorDlg.Input_DC, 2}};
    const QString settlingTitle = g_strTreeSensorsDlg.SettlingProlong + QStringLiteral(" [") +
                                  UnitToText(k220::UnitSecond) + QLatin1Char(']');

    PropertyGridRow* rows[] = {
        NewRow(0, QStringLiteral("ROW_SENS"), GetSensitivityTitle()),
        NewRow(1, QStringLiteral("ROW_OFFS"), GetOffsetTitle()),
        NewRow(2, QStringLiteral("ROW_UNIT"), g_strSensorDlg.Unit),
        NewRow(3, QStringLiteral("ROW_ICP"), g_strSensorDlg.ICP),
        NewRow(4, QStringLiteral("ROW_INPUT"), g_strSensorDlg.Input),
        NewRow(5, QStringLiteral("ROW_SETTL"), settlingTitle),
    };
    for (int axis = 1; axis <= axes; ++axis) {
        rows[0]->AddItem(
            new CEditDblProperty(grid, AxisName("COL_SENS", axis), k[axis - 1], -DBL_MAX, DBL_MAX, this));
        rows[1]->AddItem(new CComboDblTextProperty(grid, AxisName("COL_OFFS", axis), offsets, q[axis - 1], 1,
                                                   -DBL_MAX, DBL_MAX, this, 0));
        // Sensitivity and offset have an editor under every axis, but the other four settings
        // exist once per sensor and are editable under the first axis only.
        if (axis == 1) {
            rows[2]->AddItem(
                new CComboUnitProperty(grid, AxisName("COL_UNIT", 1), units, m_Sensor.Unit, 0, this));
            rows[3]->AddItem(
                new CComboTextDataProperty(grid, AxisName("COL_ICP", 1), icp, m_Sensor.Powering, this));
            rows[4]->AddItem(
                new CComboTextDataProperty(grid, AxisName("COL_INPUT", 1), inputs, m_Sensor.Input, this));
            rows[5]->AddItem(
                new CEditIntProperty(grid, AxisName("COL_SETTL", 1), m_Sensor.Settling, 0, 60, this));
            continue;
        }
        // One setting of the whole sensor, shown again under every further axis.
        rows[2]->AddItem(
            new CStaticProperty(grid, AxisName("COL_UNIT", axis), UnitToText(m_Sensor.Unit), 0, 0));
        rows[3]->AddItem(
            new CStaticProperty(grid, AxisName("COL_ICP", axis), GetIcpText(m_Sensor.Powering), 0, 0));
        rows[4]->AddItem(
            new CStaticProperty(grid, AxisName("COL_INPUT", axis), GetSensorInputText(m_Sensor.Input), 0, 0));
        rows[5]->AddItem(
            new CStaticProperty(grid, AxisName("COL_SETTL", axis), SettlingText(m_Sensor.Settling), 0, 0));
    }
    // Inserting at the current row count appends, so the grid keeps the order of the array.
    for (PropertyGridRow* row : rows)
        m_pGrid->InsertItem(row, int(m_pGrid->Rows().size()));
}

// Shows the ID, the comment and three sensitivities, then changes m_Sensor itself. The copy can
// therefore differ from the sensor passed in before the user has edited anything.
void CSensorsDlgG2::AddWirelessRows() {
    IPropertyGridCtrl* grid = m_pGrid;
    const QString g = UnitToText(k220::UnitG);
    const QString suffix = FormatString(u" [%s/%s]", g, g);
    PropertyGridRow* id = NewRow(6, QStringLiteral("ROW_WLID"), g_strSensorDlg.Wireless_ID);
    // This cell's name starts with ROW, unlike the other value cells; OnItemChanged compares with
    // exactly this spelling.
    id->AddItem(new CEditUIntProperty(grid, QStringLiteral("ROW_WLID_1"), GetSensorWirelessId(m_Sensor), 0,
                                      UINT32_MAX, this));
    PropertyGridRow* comment = NewRow(7, QStringLiteral("ROW_COMMENT"), g_strSensorDlg.Comment);
    comment->AddItem(
        new CEditTextProperty(grid, QStringLiteral("COL_COMMENT_1"), GetSensorComment(m_Sensor), 1, this));
    // The title refers to the global text instead of copying it, which works because that text
    // outlives this local table.
    struct Axis {
        const char* row;
        const char* item;
        const QString& title;
    };
    const Axis axes[] = {{"ROW_WLSENSX", "COL_WLSENSX", g_strSensorDlg.WL_Sens_X},
                         {"ROW_WLSENSY", "COL_WLSENSY", g_strSensorDlg.WL_Sens_Y},
                         {"ROW_WLSENSZ", "COL_WLSENSZ", g_strSensorDlg.WL_Sens_Z}};
    // Holds the sensitivities as read before the flag and the fields are changed below, so that
    // the rows and the copy end up with the same three numbers.
    double shown[3];
    std::vector<PropertyGridRow*> rows{id, comment};
    for (int i = 0; i < 3; ++i) {
        shown[i] = GetAxisSensitivity(m_Sensor, i);
        PropertyGridRow* row = NewRow(8 + i, QLatin1String(axes[i].row), axes[i].title + suffix);
        row->AddItem(
            new CEditDblProperty(grid, QLatin1String(axes[i].item), shown[i], -DBL_MAX, DBL_MAX, this));
        rows.push_back(row);
    }
    for (PropertyGridRow* row : rows)
        m_pGrid->InsertItem(row, int(m_pGrid->Rows().size()));
    // From now on the three sensitivities are given per axis: the copy holds what the rows show.
    SetSensorSsFlag(m_Sensor);
    m_Sensor.K = shown[0];
    m_Sensor.K2 = shown[1];
    m_Sensor.K3 = shown[2];
}

// The sender must have been passed as an IPropertyItem pointer, because a cast from void* cannot
// adjust the address of another base class. The whole grid is repainted since one change may alter
// other cells, such as a title or the copies under further axes.
void CSensorsDlgG2::OnCallback(void* sender, int32_t code) {
    (void)code;
    OnItemChanged(static_cast<IPropertyItem*>(sender));
    if (m_pGrid)
        m_pGrid->viewport()->update();
}

// Does nothing when the grid has no static cell of that name. This lets callers address axes 2 and
// 3 without asking how many the sensor has: with one axis, "COL_UNIT_2" is simply not found.
void CSensorsDlgG2::SetItemText(const QString& name, const QString& text) {
    if (auto* item = dynamic_cast<CStaticProperty*>(m_pGrid->FindItemByName(name)))
        item->SetText(text);
}

void CSensorsDlgG2::SetMirrorTexts(const char* name2, const char* name3, const QString& text) {
    SetItemText(QLatin1String(name2), text);
    SetItemText(QLatin1String(name3), text);
}

// Handles one changed item; a notification that arrives before m_pGrid is set is ignored. The
// names are compared group by group, and an unknown name changes nothing.
void CSensorsDlgG2::OnItemChanged(IPropertyItem* item) {
    if (!item || !m_pGrid)
        return;
    const QString name = item->GetName();
    struct Sensitivity {
        const char* wired;
        const char* wireless;
        double SensorRec::*k;
    };
    // Wired and wireless cells share the fields: K serves axis 1 or X, K2 axis 2 or Y, K3 axis 3
    // or Z. A sensor shows only one of the two sets, so one table covers both.
    const Sensitivity sensitivities[] = {{"COL_SENS_1", "COL_WLSENSX", &SensorRec::K},
                                         {"COL_SENS_2", "COL_WLSENSY", &SensorRec::K2},
                                         {"COL_SENS_3", "COL_WLSENSZ", &SensorRec::K3}};
    for (const Sensitivity& s : sensitivities) {
        if (name != QLatin1String(s.wired) && name != QLatin1String(s.wireless))
            continue;
        auto* edit = dynamic_cast<CEditDblProperty*>(item);
        if (!edit)
            return;
        // A sensitivity of 0 would divide every reading by zero: the old value comes back.
        if (edit->GetValue() != 0)
            m_Sensor.*s.k = edit->GetValue();
        else
            edit->SetValue(m_Sensor.*s.k);
        return;
    }
    // The value is stored as the combo holds it, including DBL_MAX for None.
    const std::pair<const char*, double SensorRec::*> offsets[] = {
        {"COL_OFFS_1", &SensorRec::Q}, {"COL_OFFS_2", &SensorRec::Q2}, {"COL_OFFS_3", &SensorRec::Q3}};
    for (const auto& [offsetName, q] : offsets) {
        if (name == QLatin1String(offsetName)) {
            if (auto* combo = dynamic_cast<CComboDblTextProperty*>(item))
                m_Sensor.*q = combo->m_value;
            return;
        }
    }
    if (name == QLatin1String("COL_UNIT_1")) {
        // UnitNone remains when the combo yields no unit; the titles and copies are refreshed only
        // after a successful selection.
        m_Sensor.Unit = k220::UnitNone;
        k220::PhysicalUnit unit;
        auto* combo = dynamic_cast<CComboUnitProperty*>(item);
        if (!combo || !combo->GetSelectedUnit(unit))
            return;
        // Must come before the titles are rebuilt, because GetSensitivityTitle reads the unit from
        // m_Sensor.
        m_Sensor.Unit = unit;
        SetItemText(QStringLiteral("ROW_SENS"), GetSensitivityTitle());
        SetItemText(QStringLiteral("ROW_OFFS"), GetOffsetTitle());
        SetMirrorTexts("COL_UNIT_2", "COL_UNIT_3", UnitToText(unit));
    } else if (name == QLatin1String("COL_ICP_1")) {
        auto* combo = dynamic_cast<CComboTextDataProperty*>(item);
        TextDataOption option;
        // The condition covers the whole "&&", so option is read only after GetSelectedOption
        // succeeded. Without a selection the value becomes 0, the ICP-off entry; Input below falls
        // back to its own entry 0 in the same way.
        m_Sensor.Powering = combo && combo->GetSelectedOption(option) ? option.data : 0;
        SetMirrorTexts("COL_ICP_2", "COL_ICP_3", GetIcpText(m_Sensor.Powering));
    } else if (name == QLatin1String("COL_INPUT_1")) {
        auto* combo = dynamic_cast<CComboTextDataProperty*>(item);
        TextDataOption option;
        m_Sensor.Input = combo && combo->GetSelectedOption(option) ? option.data : 0;
        SetMirrorTexts("COL_INPUT_2", "COL_INPUT_3", GetSensorInputText(m_Sensor.Input));
    } else if (name == QLatin1String("COL_SETTL_1")) {
        if (auto* edit = dynamic_cast<CEditIntProperty*>(item))
            m_Sensor.Settling = edit->m_value;
        // The text comes from the stored field rather than from the editor, so the copies show
        // what m_Sensor holds.
        SetMirrorTexts("COL_SETTL_2", "COL_SETTL_3", SettlingText(m_Sensor.Settling));
    } else if (name == QLatin1String("ROW_WLID_1")) {
        if (auto* edit = dynamic_cast<CEditUIntProperty*>(item))
            SetSensorWirelessId(m_Sensor, edit->m_value);
    } else if (name == QLatin1String("COL_COMMENT_1")) {
        if (auto* edit = dynamic_cast<CEditTextProperty*>(item))
            SetSensorComment(m_Sensor, edit->GetText());
    }
}

// Only the name has to be fetched here, as every grid edit has already been written to m_Sensor
// when it was reported.
void CSensorsDlgG2::OnOK() {
    QString name;
    GetDialogItemText(this, IDC_NAME, name);
    m_Sensor.Name = name;
    // A blank name is refused: after the message the name field is focused with its text selected,
    // and returning without EndDialog keeps the dialog open. The next OK reads the name afresh.
    if (IsBlankText(name)) {
        ShowMessageBox(this, g_strSensorDlg.EmptySensorName, g_strCommon.Error, MB_OK | MB_TASKMODAL);
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME))) {
            edit->setFocus();
            edit->selectAll();
        }
        return;
    }
    EndDialog(IDOK);
}
