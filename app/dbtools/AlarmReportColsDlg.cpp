#include "app/dbtools/AlarmReportColsDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrNotes.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_COLUMNS_GROUP = 1995;
constexpr int IDC_LASTN_GROUP = 1724;
constexpr int IDC_READINGS = 1723;
constexpr int IDC_FORMAT_GROUP = 1991;
constexpr int IDC_ROWS = 1265;
constexpr int IDC_COLUMNS = 1266;
constexpr int IDC_DONT_ASK = 1488;
constexpr int IDC_OK = 1459;
constexpr int IDC_CANCEL = 1460;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// The column boxes in the order OK appends their codes.
struct ColumnBox {
    int id;
    int32_t code;
};
constexpr ColumnBox kColumnBoxes[] = {{1639, 0}, {1640, 1}, {1482, 2}, {1485, 5},
                                      {1484, 6}, {1486, 7}, {1489, 8}};

constexpr DialogItem kItems[] = {
    {IDC_COLUMNS_GROUP, ControlKind::GroupBox, kShown, 7, 7, 136, 120, "Columns"},
    {1639, ControlKind::CheckBox, kCheck, 13, 19, 124, 10, "Name"},
    {1640, ControlKind::CheckBox, kCheck, 13, 34, 124, 10, "Type"},
    {1482, ControlKind::CheckBox, kCheck, 13, 49, 124, 10, "Date/Time"},
    {1485, ControlKind::CheckBox, kCheck, 13, 65, 127, 10, "% Change last and previous value"},
    {1484, ControlKind::CheckBox, kCheck, 13, 81, 124, 10, "Unit"},
    {1486, ControlKind::CheckBox, kCheck, 13, 95, 124, 10, "Over Alarm"},
    {1489, ControlKind::CheckBox, kCheck, 13, 110, 124, 10, "Note"},
    {IDC_LASTN_GROUP, ControlKind::GroupBox, kShown, 151, 7, 127, 35, "Last N Values"},
    {IDC_READINGS, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 158, 20, 56, 14, ""},
    {IDC_FORMAT_GROUP, ControlKind::GroupBox, kShown, 151, 46, 127, 40, "Format"},
    {IDC_ROWS, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 159, 57, 39, 10, "Rows"},
    {IDC_COLUMNS, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 159, 70, 48, 10, "Columns"},
    {IDC_DONT_ASK, ControlKind::CheckBox, kCheck | WS_GROUP, 152, 93, 127, 10, "Don't ask me again"},
    {IDC_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 172, 113, 50, 14, "OK"},
    {IDC_CANCEL, ControlKind::PushButton, kTab, 228, 113, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Settings of Alarm Report", 0, 285, 134, "MS Shell Dlg", 8, kItems};

QAbstractButton* Button(const Dialog* dialog, int id) {
    return qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
}

bool Contains(const std::vector<int32_t>& codes, int32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

CSelColRepAlarmDlg::CSelColRepAlarmDlg(std::vector<int32_t> columns, std::vector<int32_t> fixedCodes,
                                       int32_t readings, int32_t format, QWidget* parent)
    : Dialog(&kTemplate, parent), m_Columns(std::move(columns)), m_FixedCodes(std::move(fixedCodes)),
      m_Readings(readings), m_Format(format) {}

CSelColRepAlarmDlg::~CSelColRepAlarmDlg() = default;

BEGIN_MESSAGE_MAP(CSelColRepAlarmDlg, Dialog)
ON_BN_CLICKED(IDC_OK, OnOkButton)
ON_BN_CLICKED(IDC_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

bool CSelColRepAlarmDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strHTML_Protocol.AlrmRepSett);
    const std::pair<int, QString> texts[] = {
        {IDC_COLUMNS_GROUP, g_strCommon.Columns},
        {1639, g_strCommon.Name},
        {1640, g_strCommon.Type},
        {1482, g_strCommon.DateTime},
        {1485, g_strHTML_Protocol.Alarm_LastPrevChangeDesc},
        {1484, g_strCommon.Unit},
        {1486, g_strCommon.OverAlarm},
        {1489, g_strNotes.NotesColNote},
        {IDC_LASTN_GROUP, g_strHTML_Protocol.Alarm_LastNVal},
        {IDC_FORMAT_GROUP, g_strCommon.Format},
        {IDC_ROWS, g_strCommon.Rows},
        {IDC_COLUMNS, g_strCommon.Columns},
        {IDC_DONT_ASK, g_strCommon.DontAskMeAgain},
        {IDC_OK, g_strCommon.OK},
        {IDC_CANCEL, g_strCommon.Cancel},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, text);
    for (const ColumnBox& box : kColumnBoxes) {
        SetButtonChecked(Button(this, box.id), Contains(m_Columns, box.code));
        if (Contains(m_FixedCodes, box.code))
            EnableDialogItem(this, box.id, false);
    }
    SetDialogItemText(this, IDC_READINGS, FormatIntGrouped(m_Readings));
    if (m_Format == 1 || m_Format == 2) {
        SetButtonChecked(Button(this, IDC_COLUMNS), m_Format == 1);
        SetButtonChecked(Button(this, IDC_ROWS), m_Format == 2);
    }
    return true;
}

void CSelColRepAlarmDlg::OnOkButton() {
    OnOK();
}

void CSelColRepAlarmDlg::OnCancelButton() {
    OnCancel();
}

void CSelColRepAlarmDlg::OnOK() {
    m_Columns.clear();
    for (const ColumnBox& box : kColumnBoxes)
        if (IsButtonChecked(Button(this, box.id)))
            m_Columns.push_back(box.code);
    QString text;
    GetDialogItemText(this, IDC_READINGS, text);
    m_Readings = TextToInt(text);
    m_Format = IsButtonChecked(Button(this, IDC_ROWS)) ? 2 : 1;
    m_AskAgain = !IsButtonChecked(Button(this, IDC_DONT_ASK));
    if (m_Readings >= 1 && m_Readings <= 1000) {
        EndDialog(IDOK);
        return;
    }
    ShowMessageBox(this,
                   FormatString(g_strCommon.msgParNoInInt, g_strHTML_Protocol.Alarm_LastNVal,
                                FormatIntGrouped(1), FormatIntGrouped(1000)),
                   g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

void CSelColRepAlarmDlg::GetResult(std::vector<int32_t>& columns, int32_t& readings, int32_t& format) const {
    columns = m_Columns;
    readings = m_Readings;
    format = m_Format;
}
