/*
 * Shows a small modal form for a name and a moment in time, and hands both back through the
 * members that Name() and Time() read. The constructor stores the starting values, OnInitDialog
 * puts them into the controls, and OnOK moves them back once the name passes its check. Until then
 * the members keep the values the caller passed in, so a cancelled dialog still reports the old
 * ones.
 */
#include "dialogs/cell/EditImgDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/texts/StrBearings.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
// Right-aligned pickers.
constexpr uint32_t kDtsRightAlign = 0x20;

// The control kinds must fit the casts in OnInitDialog, whose results are used without a null
// check. DTS_TIMEFORMAT is what sets the time picker apart from the date picker beside it.
constexpr DialogItem kItems588[] = {
    {EditImgDlg::IDC_NAME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 9, 50, 8, "Name:"},
    {EditImgDlg::IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 60, 7, 140, 14, ""},
    {EditImgDlg::IDC_TIME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 29, 50, 8, "Date/Time:"},
    {EditImgDlg::IDC_DATE, ControlKind::DateTime, kTab | kDtsRightAlign, 60, 27, 68, 14, ""},
    {EditImgDlg::IDC_TIME, ControlKind::DateTime, kTab | kDtsRightAlign | DTS_TIMEFORMAT, 132, 27, 68, 14,
     ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 96, 50, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 150, 50, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate588{"", 0, 207, 71, "MS Shell Dlg", 8, kItems588};

} // namespace

BEGIN_MESSAGE_MAP(EditImgDlg, Dialog)
ON_BN_CLICKED(EditImgDlg::IDC_NOTHING, OnNothing)
END_MESSAGE_MAP()

EditImgDlg::EditImgDlg(const QString& name, double time, const QString& caption, QWidget* parent)
    : Dialog(&kTemplate588, parent), m_caption(caption), m_name(name), m_time(time) {}

bool EditImgDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowTitle(m_caption);
    GetDlgItem(IDC_NAME_LABEL)->setProperty("text", g_strCommon.Name + QStringLiteral(":"));
    GetDlgItem(IDC_TIME_LABEL)->setProperty("text", g_strCommon.DateTime + QStringLiteral(":"));
    m_nameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    m_date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE));
    m_timeEdit = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME));
    m_nameEdit->setText(m_name);
    SetDateTimePickerFormats(m_date, m_timeEdit);
    SetDateTimePickers(m_date, m_timeEdit, m_time);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
    m_nameEdit->selectAll();
    // False tells the dialog code, by the Win32 convention, that the focus is already set; true
    // would let it move the focus off the name.
    return false;
}

void EditImgDlg::OnOK() {
    const QString name = m_nameEdit->text();
    const double time = GetDateTimePickersMs(m_date, m_timeEdit);
    // Only a completely empty name is refused; one made of spaces passes. The return leaves the
    // dialog open and both members untouched.
    if (name.isEmpty()) {
        ShowMessageBox(this, g_strBearings.Msg_NoName, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    m_name = name;
    m_time = time;
    Dialog::OnOK();
}
