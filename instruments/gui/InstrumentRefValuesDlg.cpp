/*
 * Asks which cells a route sends and what goes along as reference, and carries the answer between
 * RouteParams, the controls and the user settings. OnInitDialog turns the record's codes into
 * radio positions, DoDataExchange moves the positions between members and controls, and OnOK turns
 * them back into codes. Positions start at 0 while the codes have their own numbering, so the two
 * conversions must stay exact opposites for the codes the dialog can produce.
 */
#include "instruments/gui/InstrumentRefValuesDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/texts/StrRouteParamsDlg.h"
#include "instruments/framework/InstrumentProject.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

using Dlg = CInstrumentRefValuesDlg;
// The order of the items carries meaning. WS_GROUP starts a radio group, and a button's position
// in it is the value DDX_Radio exchanges: All is 0 and Expired 1; None is 0, Last Reading 1 and
// Reference Value 2. The check boxes after the buttons carry WS_GROUP too, which ends the group
// before them. The texts here are replaced in OnInitDialog.
constexpr DialogItem kItems551[] = {
    {Dlg::IDC_EXPIRE_BOX, ControlKind::GroupBox, kShown, 7, 7, 155, 54, "Send Data Cells"},
    {Dlg::IDC_EXPIRE_ALL, ControlKind::RadioButton, kRadio | WS_GROUP, 15, 19, 139, 10, "All"},
    {Dlg::IDC_EXPIRED_ONLY, ControlKind::RadioButton, kRadio, 15, 31, 139, 10, "Expired"},
    {Dlg::IDC_INCLUDE_ALARMED, ControlKind::CheckBox, kCheck | WS_GROUP, 27, 44, 127, 10, "Add All Alarmed"},
    {Dlg::IDC_REFER_BOX, ControlKind::GroupBox, kShown, 7, 66, 155, 52, "Send as Reference"},
    {Dlg::IDC_REFER_NONE, ControlKind::RadioButton, kRadio | WS_GROUP, 15, 78, 139, 10, "None"},
    {Dlg::IDC_REFER_LAST, ControlKind::RadioButton, kRadio, 15, 90, 139, 10, "Last Reading"},
    {Dlg::IDC_REFER_VAL, ControlKind::RadioButton, kRadio, 15, 102, 139, 10, "Reference Value"},
    {Dlg::IDC_DONT_ASK_AGAIN, ControlKind::CheckBox, kCheck | WS_GROUP, 7, 124, 155, 10,
     "Don't show dialog again"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 31, 143, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 88, 143, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate551{"Route Parameters", 0, 169, 165, "MS Shell Dlg", 8, kItems551};

} // namespace

BEGIN_MESSAGE_MAP(CInstrumentRefValuesDlg, Dialog)
ON_BN_CLICKED(CInstrumentRefValuesDlg::IDC_EXPIRE_ALL, OnSelectionClicked)
ON_BN_CLICKED(CInstrumentRefValuesDlg::IDC_EXPIRED_ONLY, OnSelectionClicked)
END_MESSAGE_MAP()

CInstrumentRefValuesDlg::CInstrumentRefValuesDlg(RouteParams& params, QWidget* parent)
    : Dialog(&kTemplate551, parent), m_params(params) {}

// Each DDX_Radio is given the first button of its group; a button put in front of it would shift
// the stored positions.
void CInstrumentRefValuesDlg::DoDataExchange(DataExchange* dx) {
    DDX_Radio(dx, IDC_EXPIRE_ALL, m_selection);
    DDX_Radio(dx, IDC_REFER_NONE, m_reference);
    DDX_Check(dx, IDC_INCLUDE_ALARMED, m_includeAlarmed);
    DDX_Check(dx, IDC_DONT_ASK_AGAIN, m_dontAskAgain);
}

bool CInstrumentRefValuesDlg::OnInitDialog() {
    const strRouteParamsDlg& t = g_strRouteParamsDlg;
    SetWindowText(t.Title);
    const std::pair<int, const QString&> texts[] = {
        {IDC_EXPIRE_BOX, t.ExpireBox},        {IDC_EXPIRE_ALL, t.ExpireAll},
        {IDC_EXPIRED_ONLY, t.ExpiredOnly},    {IDC_INCLUDE_ALARMED, t.IncludeAlarmed},
        {IDC_REFER_BOX, t.ReferBox},          {IDC_REFER_NONE, t.ReferNone},
        {IDC_REFER_LAST, t.ReferLast},        {IDC_REFER_VAL, t.ReferVal},
        {IDC_DONT_ASK_AGAIN, t.DontAskAgain},
    };
    for (const auto& [id, text] : texts)
        SetWindowTextOf(GetDlgItem(id), text);
    SetOkCancelTexts(*this);

    m_selection = m_params.selection == 2 ? 1 : 0;
    switch (m_params.referenceKind) {
    case 2:
        m_reference = 1;
        break;
    case 3:
        m_reference = 2;
        break;
    // Kinds 0 and 1 both select None; kind 0 also loses the whole group below.
    default:
        m_reference = 0;
        break;
    }
    if (m_params.referenceKind == 0)
        HideReferencePart();
    m_includeAlarmed = m_params.includeAlarmed ? BST_CHECKED : BST_UNCHECKED;
    UpdateData(false);
    UpdateData(true);
    // Alarmed cells are an addition to the expired ones, so the box can be used only with Expired
    // chosen. OnSelectionClicked repeats this rule after each click.
    if (QWidget* alarmed = GetDlgItem(IDC_INCLUDE_ALARMED))
        alarmed->setEnabled(m_selection == 1);
    return true;
}

void CInstrumentRefValuesDlg::HideReferencePart() {
    QWidget* box = GetDlgItem(IDC_REFER_BOX);
    if (!box)
        return;
    // One height serves both the move and the shortening: with a box 80 pixels high, the last
    // check box and the two buttons go up by 80 and the dialog loses 80, so the bottom margin
    // stays the same.
    const int height = box->height();
    for (int id : {IDC_REFER_BOX, IDC_REFER_NONE, IDC_REFER_LAST, IDC_REFER_VAL})
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    for (int id : {int(IDC_DONT_ASK_AGAIN), int(IDOK), int(IDCANCEL)})
        if (QWidget* control = GetDlgItem(id))
            control->move(control->x(), control->y() - height);
    // Shorter by the group's height; it shows centred over its window as the full one does, which
    // a move here, before the dialog has its place, would prevent.
    setFixedSize(width(), this->height() - height);
}

void CInstrumentRefValuesDlg::OnSelectionClicked() {
    UpdateData(true);
    if (QWidget* alarmed = GetDlgItem(IDC_INCLUDE_ALARMED))
        alarmed->setEnabled(m_selection == 1);
}

void CInstrumentRefValuesDlg::OnOK() {
    // When the controls cannot be read the dialog stays open and neither the record nor the
    // settings change.
    if (!UpdateData(true))
        return;
    m_params.selection = m_selection == 1 ? 2 : 1;
    // Positions back to codes: 1 gives kind 2, 2 gives kind 3 and 0 gives kind 1.
    m_params.referenceKind = m_reference == 1 ? 2 : m_reference == 2 ? 3 : 1;
    const QWidget* alarmed = GetDlgItem(IDC_INCLUDE_ALARMED);
    // A greyed box counts as unchecked even if its mark is still there: ticking it under Expired
    // and then choosing All stores 0.
    m_params.includeAlarmed = alarmed && alarmed->isEnabled() && m_includeAlarmed == BST_CHECKED ? 1 : 0;

    g_UserGlobalSettings.SendExp = m_params.selection;
    g_UserGlobalSettings.SendRef = m_params.referenceKind;
    g_UserGlobalSettings.SendAlarmed = m_params.includeAlarmed;
    // Only a tick changes this setting; without one it keeps its value.
    if (m_dontAskAgain == BST_CHECKED)
        g_UserGlobalSettings.DispRouteParDlg = 0;
    g_UserGlobalSettings.Save();
    EndDialog(IDOK);
}
