/*
 * Asks for a whole number from 1 to a given maximum. OnInitDialog replaces the template's texts
 * with the constructor's and shows m_Value; OnOK parses the box and writes m_Value only for a
 * number in range. A refused entry therefore leaves the old value, and the caller reads the new
 * one after IDOK.
 */
#include "controls/TimeIntLenDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"

#include <QLineEdit>

#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_PROMPT = 1408;
constexpr int IDC_VALUE = 1409;
constexpr int IDC_UNIT = 2203;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems772[] = {
    {IDC_PROMPT, ControlKind::Static, kShown, 7, 7, 150, 8, "Set required interval:"},
    {IDC_VALUE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 19, 90, 14, ""},
    {IDC_UNIT, ControlKind::Static, kShown, 101, 22, 56, 8, "minutes"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 53, 42, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 107, 42, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate772{"Interval", 0, 164, 63, "MS Shell Dlg", 8, kItems772};

} // namespace

TimeIntLenDlg::TimeIntLenDlg(QString caption, QString prompt, int32_t value, int32_t maximum, QString unit,
                             QWidget* parent)
    : Dialog(&kTemplate772, parent), m_Caption(std::move(caption)), m_Prompt(std::move(prompt)),
      m_Value(value), m_Max(maximum), m_Unit(std::move(unit)) {}

bool TimeIntLenDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetWindowTextOf(GetDlgItem(IDC_PROMPT), m_Prompt);
    // The start value is shown as given; the range is checked only in OnOK.
    SetWindowTextOf(GetDlgItem(IDC_VALUE), FormatIntGrouped(m_Value));
    SetWindowTextOf(GetDlgItem(IDC_UNIT), m_Unit);
    SetOkCancelTexts(*this);
    return true;
}

void TimeIntLenDlg::OnOK() {
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_VALUE));
    if (!edit)
        return;
    const int32_t number = TextToInt(edit->text());
    // With a maximum of 60, 1 and 60 pass while 0 and 61 are refused. A maximum below 1 refuses
    // every entry.
    if (number < 1 || number > m_Max) {
        ShowMessageBox(
            this, FormatString(g_strCommon.ValidValueRange_Fmt, QStringLiteral("1"), FormatIntGrouped(m_Max)),
            g_strCommon.Title, MB_OK);
        // The lowest valid value replaces the refused entry and is selected, so typing overwrites
        // it at once.
        edit->setText(QStringLiteral("1"));
        SelectAllAndFocus(edit);
        return;
    }
    m_Value = number;
    EndDialog(IDOK);
}
