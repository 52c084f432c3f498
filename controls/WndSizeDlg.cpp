/*
 * Asks for a window width and height and whether to ask again. The numbers go out as grouped text
 * through FormatIntGrouped and come back through TextToInt, and only OnOK changes the members
 * after construction.
 */
#include "controls/WndSizeDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"

#include <QCheckBox>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_SIZE_WIDTH_LABEL = 2205;
constexpr int IDC_SIZE_WIDTH = 2208;
constexpr int IDC_SIZE_HEIGHT_LABEL = 2207;
constexpr int IDC_SIZE_HEIGHT = 2209;
constexpr int IDC_SIZE_DONT_ASK = 2210;
// Applied to each proposed side separately: 100 by 400 is offered as 150 by 400.
constexpr int kMinimumSize = 150;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems774[] = {
    {IDC_SIZE_WIDTH_LABEL, ControlKind::Static, kShown, 7, 7, 45, 8, "Width"},
    {IDC_SIZE_WIDTH, ControlKind::Edit, kEdit, 7, 17, 45, 14, ""},
    {-1, ControlKind::Static, kShown | SS_CENTER, 53, 20, 12, 8, "x"},
    {IDC_SIZE_HEIGHT_LABEL, ControlKind::Static, kShown, 66, 7, 45, 8, "Height"},
    {IDC_SIZE_HEIGHT, ControlKind::Edit, kEdit, 66, 17, 45, 14, ""},
    {IDC_SIZE_DONT_ASK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 40, 104, 10, "Dont ask again"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 64, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 61, 64, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate774{"Size dialog", 0, 118, 85, "MS Shell Dlg", 8, kItems774};

} // namespace

// The limit is applied here, before anything is shown, so the getters can return a raised size
// even when the user never presses OK.
WndSizeDlg::WndSizeDlg(int32_t width, int32_t height, uint8_t askAgain, QWidget* parent)
    : Dialog(&kTemplate774, parent), m_Width(std::max(width, kMinimumSize)),
      m_Height(std::max(height, kMinimumSize)), m_AskAgain(askAgain) {}

WndSizeDlg::~WndSizeDlg() = default;

bool WndSizeDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.WindowSize);
    SetDialogItemText(this, IDC_SIZE_WIDTH_LABEL, g_strCommon.Width);
    SetDialogItemText(this, IDC_SIZE_HEIGHT_LABEL, g_strCommon.Height);
    SetDialogItemText(this, IDC_SIZE_DONT_ASK, g_strCommon.DontShowAgain);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    SetDialogItemText(this, IDC_SIZE_WIDTH, FormatIntGrouped(m_Width));
    SetDialogItemText(this, IDC_SIZE_HEIGHT, FormatIntGrouped(m_Height));
    // The box asks the opposite of what the member stores: m_AskAgain 0 shows it ticked, any other
    // value clear. OnOK turns it round again, so a ticked box gives 0.
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_SIZE_DONT_ASK)), m_AskAgain == 0);
    return true;
}

// Each value is taken straight from its control and nothing is refused, so the dialog closes on
// the first OK.
void WndSizeDlg::OnOK() {
    QString text;
    GetDialogItemText(this, IDC_SIZE_WIDTH, text);
    m_Width = TextToInt(text);
    GetDialogItemText(this, IDC_SIZE_HEIGHT, text);
    m_Height = TextToInt(text);
    m_AskAgain = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_SIZE_DONT_ASK))) ? 0 : 1;
    EndDialog(IDOK);
}
