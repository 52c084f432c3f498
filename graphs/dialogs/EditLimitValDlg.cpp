/*
 * Runs a small modal dialog that edits a number and the two severity levels on either side of it.
 * The values given to the constructor sit in members, OnInitDialog shows them in the controls, and
 * OnOK copies the controls back before it ends the dialog. GetResult just reads those members, so
 * after a cancel it still returns what the constructor was given.
 */
#include "graphs/dialogs/EditLimitValDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimits.h"
#include "database/I_Db.h"
#include "graphs/dialogs/ValueMarker.h"
#include "settings/UserGlobalSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

namespace {

constexpr int IDC_BELOW_LABEL = 1654;
constexpr int IDC_ABOVE_LABEL = 1655;
constexpr int IDC_BELOW_FRAME = 1656;
constexpr int IDC_ABOVE_FRAME = 1657;
constexpr int IDC_VALUE = 1658;
constexpr int IDC_VALUE_LABEL = 1659;
constexpr int IDC_OK = 1459;
constexpr int IDC_CANCEL = 1460;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The two etched frames are placeholders: CreateStateBoxes puts a colour combo in the place of
// each. "Unit", "OK" and "Cancel" are overwritten in OnInitDialog, while "<" and ">" stay as they
// are here.
constexpr DialogItem kItems602[] = {
    {IDC_BELOW_LABEL, ControlKind::Static, kShown, 7, 7, 36, 8, "<"},
    {IDC_BELOW_FRAME, ControlKind::Static, kShown | SS_ETCHEDFRAME, 7, 18, 72, 14, ""},
    {IDC_VALUE_LABEL, ControlKind::Static, kShown, 85, 7, 40, 8, "Unit"},
    {IDC_VALUE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 85, 18, 40, 14, ""},
    {IDC_ABOVE_LABEL, ControlKind::Static, kShown, 167, 7, 36, 8, ">"},
    {IDC_ABOVE_FRAME, ControlKind::Static, kShown | SS_ETCHEDFRAME, 132, 18, 72, 14, ""},
    {IDC_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 99, 44, 50, 14, "OK"},
    {IDC_CANCEL, ControlKind::PushButton, kTab, 155, 44, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate602{"Limit", 0, 211, 65, "MS Shell Dlg", 8, kItems602};

} // namespace

BEGIN_MESSAGE_MAP(CEditLimitValDlg, platform::ui::Dialog)
ON_BN_CLICKED(IDC_OK, OnOkButton)
ON_BN_CLICKED(IDC_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CEditLimitValDlg::CEditLimitValDlg(I_Db* db, double value, int stateBelow, int stateAbove, QString label,
                                   QString caption, QWidget* parent)
    : Dialog(&kTemplate602, parent), m_pDb(db), m_Value(value), m_StateBelow(stateBelow),
      m_StateAbove(stateAbove), m_Label(std::move(label)), m_Caption(std::move(caption)) {}

void CEditLimitValDlg::GetResult(double& value, int& stateBelow, int& stateAbove) const {
    value = m_Value;
    stateBelow = m_StateBelow;
    stateAbove = m_StateAbove;
}

// Does nothing when a box already exists, so a second call cannot replace controls twice. Without
// a database there are no boxes, and OnOK then leaves both states as they came in.
void CEditLimitValDlg::CreateStateBoxes() {
    if (m_pBelow || m_pAbove || !m_pDb)
        return;
    const QColor background = palette().color(QPalette::Window);
    // Read once and shared by both boxes, so they offer the same levels in the same order.
    const std::vector<SeverityRec> levels = m_pDb->GetSeverityLevels();
    auto make = [&](int frameId, int stateId) -> CColorCombo_v2* {
        QWidget* frame = GetDlgItem(frameId);
        if (!frame)
            return nullptr;
        auto* box = ReplaceDialogControl(frame, new CColorCombo_v2(background));
        for (const SeverityRec& level : levels)
            box->AddEntry(level.Name, COLORREF(level.Color), level.Id);
        // The entries must be in the box before an id can be selected among them.
        box->SelectId(stateId);
        return box;
    };
    m_pBelow = make(IDC_BELOW_FRAME, m_StateBelow);
    m_pAbove = make(IDC_ABOVE_FRAME, m_StateAbove);
}

bool CEditLimitValDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetDialogItemText(this, IDC_VALUE_LABEL, m_Label);
    SetDialogItemText(this, IDC_OK, g_strCommon.OK);
    SetDialogItemText(this, IDC_CANCEL, g_strCommon.Cancel);
    CreateStateBoxes();
    // OnOK takes the number from this text and not from m_Value, so the result is what the field
    // shows.
    SetDialogItemText(this, IDC_VALUE, FormatValueText(m_Value, g_UserGlobalSettings.ValPrec));
    return true;
}

void CEditLimitValDlg::OnOK() {
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_VALUE));
    const double value = TextToDouble(edit ? edit->text() : QString());
    // Zero needs a confirmation. Any answer but Yes returns before a member is written and leaves
    // the dialog open for another input.
    if (value == 0.0 && ShowMessageBox(this, g_strLimits.MsgLimZeroQu, g_strCommon.Question,
                                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    int id = 0;
    // A state changes only when its box exists and reports a selection; otherwise the earlier id
    // stays.
    if (m_pBelow && m_pBelow->GetSelectedId(id))
        m_StateBelow = id;
    if (m_pAbove && m_pAbove->GetSelectedId(id))
        m_StateAbove = id;
    m_Value = value;
    EndDialog(IDOK);
}
