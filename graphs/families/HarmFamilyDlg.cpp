/*
 * Shows a modal form for one family record and writes the edits back into its own copy. The
 * constructor copies the record and OnInitDialog loads that copy into the name edit and the colour
 * picker. OnOK is the step that moves the controls' values back, so GetFamily returns the original
 * values until then.
 */
#include "graphs/families/HarmFamilyDlg.h"

#include "core/texts/StrCommon.h"
#include "graphs/data/ColorButtonPicker.h"

#include <QLineEdit>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The name on top, the colour below it, OK and Cancel at the bottom right.
constexpr DialogItem kItems607[] = {
    {HarmFamilyDlg::IDC_NAME_LABEL, ControlKind::Static, kShown, 7, 9, 40, 8, ""},
    {HarmFamilyDlg::IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 50, 7, 130, 14, ""},
    {HarmFamilyDlg::IDC_COLOR_LABEL, ControlKind::Static, kShown, 7, 30, 40, 8, ""},
    {HarmFamilyDlg::IDC_COLOR, ControlKind::PushButton, kTab, 50, 27, 60, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 76, 52, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 130, 52, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate607{"Add/Edit Harmonic Family", 0, 187, 73, "MS Shell Dlg", 8, kItems607};

} // namespace

HarmFamilyDlg::HarmFamilyDlg(const QString& caption, const FamilyRecord& family, QWidget* parent)
    : Dialog(&kTemplate607, parent), m_strCaption(caption), m_Family(family) {}

bool HarmFamilyDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetWindowTextOf(GetDlgItem(IDC_NAME_LABEL), g_strCommon.Name + u':');
    SetWindowTextOf(GetDlgItem(IDC_COLOR_LABEL), g_strCommon.Color + u':');
    // The template holds a plain push button here; the picker takes its place. If no picker
    // results, m_pColor stays null and the record keeps its colour through OnOK.
    m_pColor = ReplaceDialogControl(GetDlgItem(IDC_COLOR), new CColorButtonPicker);
    if (m_pColor)
        m_pColor->SetColor(COLORREF(m_Family.colour));
    m_pName = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    if (m_pName) {
        m_pName->setText(m_Family.name);
        m_pName->setFocus();
        // With the whole name selected, the first typed character replaces it.
        m_pName->selectAll();
    }
    // The focus is set here.
    return false;
}

void HarmFamilyDlg::OnOK() {
    if (m_pName)
        m_Family.name = m_pName->text();
    if (m_pColor)
        m_Family.colour = int32_t(m_pColor->GetColor());
    // Ends the dialog only after both values are stored, because the caller reads the record next.
    EndDialog(IDOK);
}
