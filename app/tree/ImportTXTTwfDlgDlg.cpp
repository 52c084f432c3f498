/*
 * Fills and runs a small dialog that asks for one number, the sampling frequency. Opening it puts
 * the value from the user settings into the edit; OK checks the text, and only an accepted value
 * reaches m_dSamplingHz and the settings and closes the dialog. A refused value brings a message
 * and leaves the dialog open for another try.
 */
#include "app/tree/ImportTXTTwfDlgDlg.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QLineEdit>
#include <QPushButton>

#include <cfloat>

using namespace platform::ui;

namespace {

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr DialogItem kItems689[] = {
    {CImportTXTTwfDlgDlg::IDC_LABEL, ControlKind::Static, WS_CHILD | WS_VISIBLE, 11, 11, 85, 8,
     "Sampling Frequency"},
    {CImportTXTTwfDlgDlg::IDC_FREQUENCY, ControlKind::Edit, kTab | WS_BORDER, 11, 23, 56, 14, ""},
    {CImportTXTTwfDlgDlg::IDC_UNIT, ControlKind::Static, WS_CHILD | WS_VISIBLE, 69, 26, 27, 8, "[Hz]"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 104, 10, 50, 13, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 104, 29, 50, 13, "Cancel"},
};
constexpr DialogTemplate kTemplate689{"Import parameters", 0, 161, 57, "MS Shell Dlg", 8, kItems689};

const QString kSection = QStringLiteral("Other_v2");
const QString kKey = QStringLiteral("TXTIMPORT_FS_Hz");

// A bound of DBL_MAX is shown by name, since written out it would be a number of more than 300
// digits.
QString BoundText(double bound) {
    return bound == DBL_MAX ? QStringLiteral("DBL_MAX")
                            : FormatNumberLocaleOpt(bound, 3, true, false, true, true);
}

} // namespace

CImportTXTTwfDlgDlg::CImportTXTTwfDlgDlg(QWidget* parent) : Dialog(&kTemplate689, parent) {}

bool CImportTXTTwfDlgDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    g_UserGlobalSettings.ReadDouble(kSection, kKey, m_dSamplingHz, 1000.0);
    SetWindowText(QStringLiteral("Import parameters"));
    // Label and unit are public members, so a caller can change them before opening; they replace
    // the template's texts here.
    SetWindowTextOf(GetDlgItem(IDC_LABEL), m_strLabel);
    SetWindowTextOf(GetDlgItem(IDC_UNIT), m_strUnit);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FREQUENCY)))
        edit->setText(FormatValueText(m_dSamplingHz, g_UserGlobalSettings.ValPrec));
    return true;
}

void CImportTXTTwfDlgDlg::OnOK() {
    double value = 0;
    // Returning without EndDialog keeps the dialog open. The value goes through a local because
    // ReadDoubleField zeroes its output first, which would wipe m_dSamplingHz on a refusal.
    if (!ReadDoubleField(qobject_cast<QLineEdit*>(GetDlgItem(IDC_FREQUENCY)), 0.00001, 10000000, false, value,
                         m_strLabel))
        return;
    m_dSamplingHz = value;
    g_UserGlobalSettings.WriteDouble(kSection, kKey, value);
    EndDialog(IDOK);
}

bool CImportTXTTwfDlgDlg::ReadDoubleField(QLineEdit* edit, double lower, double upper, bool noZero,
                                          double& out, const QString& label) {
    out = 0;
    if (!edit)
        return false;
    const QString text = edit->text();
    auto refuse = [&](const QString& message, const QString& caption) {
        ShowMessageBox(this, message, caption, MB_OK);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    double value = 0;
    if (!ParseDoubleText(text, value))
        return refuse(FormatString(g_strCommon.InvalidPropertyValue_Fmt, text, label), g_strCommon.Error);
    // Both bounds are allowed values. With a lower bound of 0.00001, as in OnOK, a typed 0 is
    // already refused here, so noZero matters only for ranges that include 0, such as -5 to 5.
    if (value < lower || value > upper)
        return refuse(FormatString(g_strCommon.msgValMustBeBetweanStr, BoundText(lower), BoundText(upper)),
                      label);
    if (noZero && value == 0)
        return refuse(FormatString(g_strCommon.InvalidPropertyValue_Fmt, text, label), label);
    out = value;
    return true;
}
