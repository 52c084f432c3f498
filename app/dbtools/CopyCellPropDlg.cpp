/*
 * Lets the user choose what to copy from one cell, then checks the tree selection and notifies the
 * database window. Create builds, shows and places the dialog, and OnInitDialog ticks the boxes
 * from the choices passed in. Because the dialog is modeless, the selection and the active window
 * can change while it is open, so CheckSelection looks at them only when OK is pressed. OnOK then
 * stores the ticks, which the receiver reads through GetChoices, and posts the message.
 */
#include "app/dbtools/CopyCellPropDlg.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrProperties.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"

#include <QAbstractButton>

#include <vector>

using namespace platform::ui;

namespace {

constexpr int IDC_COPY_INFO = 1876;
constexpr int IDC_COPY_REFERENCE = 1873;
constexpr int IDC_COPY_LIMITS = 1482;

// Left edge of the dialog, right of the tree.
constexpr int kGapRightOfRect = 21;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The captions are replaced in OnInitDialog. The second box gets its text there according to the
// kind of source cell.
constexpr DialogItem kItems680[] = {
    {IDC_COPY_INFO, ControlKind::Static, kShown, 7, 7, 156, 66, "Info"},
    {IDC_COPY_REFERENCE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 78, 156, 10, "Reference"},
    {IDC_COPY_LIMITS, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 92, 156, 10, "Limits"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 59, 112, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 113, 112, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate680{"Copy", 0, 170, 133, "MS Shell Dlg", 8, kItems680};

} // namespace

BEGIN_MESSAGE_MAP(CopyCellPropDlg, Dialog)
ON_BN_CLICKED(IDC_COPY_REFERENCE, UpdateOkButton)
ON_BN_CLICKED(IDC_COPY_LIMITS, UpdateOkButton)
END_MESSAGE_MAP()

CopyCellPropDlg::CopyCellPropDlg(CDBChild* dbWindow, CDataCell* sourceCell, int copyReference, int copyLimits)
    : Dialog(&kTemplate680, dbWindow), m_dbWindow(dbWindow), m_sourceCell(sourceCell),
      m_copyLimits(copyLimits), m_copyReference(copyReference) {}

CopyCellPropDlg* CopyCellPropDlg::Create(CDBChild* dbWindow, CDataCell* sourceCell, int copyReference,
                                         int copyLimits, const RECT& rect) {
    if (!dbWindow)
        return nullptr;
    auto* dialog = new CopyCellPropDlg(dbWindow, sourceCell, copyReference, copyLimits);
    // The static Create hides the base class function of the same name, so the call has to be
    // qualified. If it fails, the object is deleted here and the caller gets null.
    if (!dialog->Dialog::Create(dbWindow)) {
        delete dialog;
        return nullptr;
    }
    // Placed once shown, when the frame's height is known.
    dialog->show();
    // For a rectangle with top 100, height 200 and right edge 300, a dialog 150 high goes to x =
    // 321 and y = 100 + 100 - 75 = 125.
    const int height = dialog->frameGeometry().height();
    dialog->move(rect.right + kGapRightOfRect, rect.top + rect.Height() / 2 - height / 2);
    return dialog;
}

bool CopyCellPropDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QWidget* info = GetDlgItem(IDC_COPY_INFO)) {
        // The bold font is derived from the label's own font, so family and size stay the same. It
        // is made once and kept in the member.
        if (!m_boldFontMade) {
            m_boldFont = info->font();
            m_boldFont.setWeight(QFont::Bold);
            m_boldFontMade = true;
        }
        info->setFont(m_boldFont);
        SetWindowTextOf(info, g_strProperties.InfoSelAndOk);
    }
    SetWindowText(g_strProperties.CopyCellProp);
    SetWindowTextOf(GetDlgItem(IDC_COPY_REFERENCE), g_strCommon.ReferenceValue);
    // Without a source cell the box gets the plain limits text.
    const bool spectrum = m_sourceCell && m_sourceCell->IsSpecType();
    SetWindowTextOf(GetDlgItem(IDC_COPY_LIMITS), spectrum ? g_strProperties.BandLim : g_strCommon.Limits);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    SetButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_COPY_REFERENCE)), m_copyReference != 0);
    SetButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_COPY_LIMITS)), m_copyLimits != 0);
    // Must follow the two ticks above, since it reads the boxes. With both choices 0 the dialog
    // opens with OK disabled.
    UpdateOkButton();
    return true;
}

// Reads the boxes themselves, because the members keep the earlier choices until OnOK.
void CopyCellPropDlg::UpdateOkButton() {
    const bool any = IsButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_COPY_REFERENCE))) ||
                     IsButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_COPY_LIMITS)));
    EnableDialogItem(this, IDOK, any);
}

void CopyCellPropDlg::ShowInfo(const QString& text) {
    ShowMessageBox(this, text, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

// Returns true only when at least one selected cell can take the values and the user has agreed to
// any mismatch. A missing frame, active window or source cell fails without a message.
bool CopyCellPropDlg::CheckSelection() {
    CMainFrame* frame = m_dbWindow ? m_dbWindow->GetMainFrame() : nullptr;
    CDBChild* active = frame ? frame->GetActiveDbWindow() : nullptr;
    if (!active)
        return false;
    if (active != m_dbWindow) {
        ShowInfo(g_strProperties.Msg_CpAvldOnlSameDb);
        return false;
    }
    if (!m_sourceCell)
        return false;
    // A target fits when both its display unit and its data type equal those of the source.
    const k220::PhysicalUnit unit = GetCellDisplayUnit(m_sourceCell);
    const int32_t type = m_sourceCell->GetDataType();

    std::vector<CDataCell*> targets;
    m_dbWindow->CollectSelectedCells(targets);
    int selected = 0;
    int compatible = 0;
    bool sourceMet = false;
    // Null entries are not counted. The source counts as selected but never as compatible, since
    // it cannot be its own target.
    for (CDataCell* cell : targets) {
        if (!cell)
            continue;
        ++selected;
        if (cell == m_sourceCell) {
            sourceMet = true;
            continue;
        }
        if (k220::UnitsEqual(GetCellDisplayUnit(cell), unit) && cell->GetDataType() == type)
            ++compatible;
    }
    if (sourceMet && selected == 1) {
        ShowInfo(g_strProperties.Msg_SrcSameDst);
        return false;
    }
    // An empty selection ends here too, because compatible is still 0.
    if (compatible == 0) {
        ShowInfo(g_strProperties.Msg_SelComplCell);
        return false;
    }
    // The source is taken out so that it does not count as a mismatch. With six cells selected,
    // the source among them and three that fit, 6 - 1 - 3 = 2 do not fit, and the user is asked.
    const int incompatible = selected - (sourceMet ? 1 : 0) - compatible;
    if (incompatible <= 0)
        return true;
    // Any answer but Yes keeps the dialog open, so the selection can be changed and OK pressed
    // again.
    return ShowMessageBox(this, FormatString(g_strProperties.Msg_CpInfo, compatible, incompatible),
                          g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CopyCellPropDlg::OnOK() {
    if (!CheckSelection())
        return;
    // Both members are set before the message is posted, so that GetChoices gives the receiver the
    // new ticks.
    m_copyLimits = IsButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_COPY_LIMITS))) ? 1 : 0;
    m_copyReference = IsButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_COPY_REFERENCE))) ? 1 : 0;
    // m_dbWindow cannot be null here: CheckSelection succeeds only when it equals the active
    // window, which was tested for null.
    PostMsg(m_dbWindow->GetSafeHwnd(), CDBChild::WM_COPY_CELL_PROPS, 0, 0);
    EndDialog(IDOK);
}
