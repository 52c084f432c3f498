#include "controls/MeasIntervalDlg.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;

namespace {

constexpr int IDC_NEVER = 2019;
constexpr int IDC_EVERYTIME = 2017;
constexpr int IDC_INTERVAL = 1802;
constexpr int IDC_COUNT = 2078;
constexpr int IDC_UNIT = 2077;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems[] = {
    {IDC_NEVER, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 111, 10, "Never"},
    {IDC_EVERYTIME, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 21, 111, 10, "Everytime"},
    {IDC_INTERVAL, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 35, 111, 10, "Interval"},
    {IDC_COUNT, ControlKind::Edit, kTab | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 19, 49, 42, 14, ""},
    {IDC_UNIT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 65, 49, 53, 60, ""},
    {IDOK, ControlKind::PushButton, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 7, 73, 53, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 65, 73, 53, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Meas Interval", 0, 125, 94, "MS Shell Dlg", 8, kItems};

} // namespace

CIntervalDlg::CIntervalDlg(const MeasureInterval& interval, QWidget* parent)
    : Dialog(&kTemplate, parent), m_MeasInterval(interval) {}

CIntervalDlg::~CIntervalDlg() = default;

BEGIN_MESSAGE_MAP(CIntervalDlg, Dialog)
ON_BN_CLICKED(IDC_NEVER, OnOptionNever)
ON_BN_CLICKED(IDC_EVERYTIME, OnOptionEverytime)
ON_BN_CLICKED(IDC_INTERVAL, OnOptionInterval)
END_MESSAGE_MAP()

void CIntervalDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NEVER, m_Never);
    DDX_Control(dx, IDC_EVERYTIME, m_Everytime);
    DDX_Control(dx, IDC_INTERVAL, m_Interval);
    DDX_Control(dx, IDC_COUNT, m_Count);
    DDX_Control(dx, IDC_UNIT, m_Unit);
}

bool CIntervalDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCellDlg.Interval);
    m_Never->setText(g_strCellDlg.Interval_Never);
    m_Everytime->setText(g_strCellDlg.Interval_Everytime);
    m_Interval->setText(g_strCellDlg.Interval);
    if (QWidget* ok = GetDlgItem(IDOK))
        SetWindowTextOf(ok, g_strCommon.OK);
    if (QWidget* cancel = GetDlgItem(IDCANCEL))
        SetWindowTextOf(cancel, g_strCommon.Cancel);

    m_Unit->clear();
    m_Unit->insertItem(0, g_strCommon.Day, 0);
    m_Unit->insertItem(1, g_strCommon.Week, 1);
    m_Unit->insertItem(2, g_strCommon.Month, 2);
    // A list filled by code has no selection until one is made.
    m_Unit->setCurrentIndex(-1);

    switch (m_MeasInterval.mode) {
    case 0:
        m_Never->setChecked(true);
        EnableIntervalControls(false);
        break;
    case 1:
        m_Everytime->setChecked(true);
        EnableIntervalControls(false);
        break;
    case 2: {
        m_Interval->setChecked(true);
        EnableIntervalControls(true);
        m_Count->setText(FormatIntGrouped(m_MeasInterval.count));
        const int unit = m_MeasInterval.unit;
        const QString unitText = unit == 0   ? g_strCommon.Day
                                 : unit == 1 ? g_strCommon.Week
                                 : unit == 2 ? g_strCommon.Month
                                             : QString();
        m_Unit->setCurrentIndex(unitText.isNull() ? -1 : m_Unit->findText(unitText, Qt::MatchExactly));
        break;
    }
    default:
        // No option is checked; OK then refuses.
        break;
    }
    return true;
}

void CIntervalDlg::EnableIntervalControls(bool enable) {
    m_Count->setEnabled(enable);
    m_Unit->setEnabled(enable);
}

void CIntervalDlg::OnOptionNever() {
    EnableIntervalControls(false);
}

void CIntervalDlg::OnOptionEverytime() {
    EnableIntervalControls(false);
}

void CIntervalDlg::OnOptionInterval() {
    EnableIntervalControls(true);
}

void CIntervalDlg::OnOK() {
    if (m_Never->isChecked()) {
        m_MeasInterval.mode = 0;
    } else if (m_Everytime->isChecked()) {
        m_MeasInterval.mode = 1;
    } else if (m_Interval->isChecked()) {
        const QString text = m_Count->text();
        int32_t count = 0;
        if (!ParseIntText(text, count) || count < 0) {
            ShowMessageBox(this, FormatString(g_strCommon.InvalidValue_Fmt, text), g_strCommon.Error,
                           MB_OK | MB_ICONERROR);
            m_Count->setFocus(Qt::OtherFocusReason);
            m_Count->selectAll();
            return;
        }
        if (m_Unit->currentIndex() < 0) {
            ShowMessageBox(this, QStringLiteral("Err combo"), g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
        m_MeasInterval.mode = 2;
        m_MeasInterval.count = count;
        m_MeasInterval.unit = m_Unit->currentData().toInt();
    } else {
        ShowMessageBox(this, QStringLiteral("? btn"), QStringLiteral("Error"), MB_OK);
        EndDialog(IDCANCEL);
        return;
    }
    EndDialog(IDOK);
}

bool EditMeasureInterval(MeasureInterval& interval) {
    CIntervalDlg dialog(interval);
    if (dialog.DoModal() != IDOK)
        return false;
    interval.mode = dialog.m_MeasInterval.mode;
    interval.count = dialog.m_MeasInterval.count;
    interval.unit = dialog.m_MeasInterval.unit;
    return true;
}
