/*
 * Lets the user type or browse for a folder path and hands it back in m_FolderPath. The
 * constructor stores the start path there, OnInitDialog copies it to the edit box, and OnBrowse
 * and OnOK read the box back. Because both write the member before the dialog is accepted, it is a
 * confirmed result only after IDOK.
 */
#include "controls/SelectFolderDlg.h"

#include "core/FileUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"

#include <QLineEdit>

using namespace platform::ui;

namespace {

constexpr int IDC_FOLDER_PATH = 1703;
constexpr int IDC_FOLDER_BROWSE = 1704;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems[] = {
    {IDC_FOLDER_PATH, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 7, 207, 14, ""},
    {IDC_FOLDER_BROWSE, ControlKind::PushButton, kTab, 218, 7, 22, 14, "..."},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 136, 27, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 190, 27, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate633{"Dialog", 0, 247, 47, "MS Shell Dlg", 8, kItems};

} // namespace

SelectFolderDlg::SelectFolderDlg(const QString& caption, const QString& folderPath, int32_t acceptMissing,
                                 QWidget* parent)
    : Dialog(&kTemplate633, parent), m_Caption(caption), m_FolderPath(folderPath),
      m_AcceptMissing(acceptMissing) {}

SelectFolderDlg::~SelectFolderDlg() = default;

BEGIN_MESSAGE_MAP(SelectFolderDlg, Dialog)
ON_BN_CLICKED(IDC_FOLDER_BROWSE, OnBrowse)
END_MESSAGE_MAP()

QLineEdit* SelectFolderDlg::PathEdit() const {
    return qobject_cast<QLineEdit*>(GetDlgItem(IDC_FOLDER_PATH));
}

bool SelectFolderDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    QLineEdit* edit = PathEdit();
    edit->setText(m_FolderPath);
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
    // False tells the dialog that the focus has been set here, so it stays on the path box.
    return false;
}

void SelectFolderDlg::OnBrowse() {
    QLineEdit* edit = PathEdit();
    // The typed text goes to the browser and is put back in the box when no folder is chosen.
    m_FolderPath = edit->text();
    QString chosen;
    if (BrowseForFolder(this, chosen, m_FolderPath))
        m_FolderPath = chosen;
    edit->setText(m_FolderPath);
    edit->setFocus(Qt::OtherFocusReason);
}

void SelectFolderDlg::OnOK() {
    // A path refused below stays in the member while the dialog remains open.
    m_FolderPath = PathEdit()->text();
    if (!PathExists(m_FolderPath)) {
        ShowMessageBox(this, g_strCommon.msgPathNoExist, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        if (m_AcceptMissing == 0)
            return;
    }
    EndDialog(IDOK);
}
