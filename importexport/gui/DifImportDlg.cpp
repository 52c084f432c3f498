/*
 * Lets the user choose the configuration file and the CSV folder and remembers both in the user
 * settings. Opening the dialog fills the fields from the settings, the two pickers change only the
 * fields, and OK copies the fields to the members that the caller reads and writes them back.
 * Cancel leaves the settings as they were.
 */
#include "importexport/gui/DifImportDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "settings/UserGlobalSettings.h"

#include <QLineEdit>

using namespace platform::ui;

namespace {

// Reading and writing share these names; changing one loses the path that users have stored under
// it.
const QString kSection = QStringLiteral("Other_v2");
const QString kConfigKey = QStringLiteral("DIFCFG");
const QString kFolderKey = QStringLiteral("DIFCSVFOLDER");

constexpr int IDC_CONFIG_LABEL = 1000;
constexpr int IDC_FOLDER_LABEL = 1001;
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
// The horizontal scrolling lets a path be longer than the visible field.
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// Each edit with its label above and its picker at its right; OK and Cancel at the bottom right.
// The labels and Cancel take their texts from the catalogue when the dialog opens.
constexpr DialogItem kItems727[] = {
    {IDC_CONFIG_LABEL, ControlKind::Static, kShown, 7, 7, 240, 8, ""},
    {CDIFImportDlg::IDC_CONFIG, ControlKind::Edit, kEdit, 7, 17, 240, 14, ""},
    {CDIFImportDlg::IDC_BROWSE_CONFIG, ControlKind::PushButton, kTab, 252, 17, 22, 14, "..."},
    {IDC_FOLDER_LABEL, ControlKind::Static, kShown, 7, 36, 240, 8, ""},
    {CDIFImportDlg::IDC_CSV_FOLDER, ControlKind::Edit, kEdit, 7, 46, 240, 14, ""},
    {CDIFImportDlg::IDC_BROWSE_FOLDER, ControlKind::PushButton, kTab, 252, 46, 22, 14, "..."},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 170, 66, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 224, 66, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate727{"DIF Import", 0, 281, 86, "MS Shell Dlg", 8, kItems727};

} // namespace

BEGIN_MESSAGE_MAP(CDIFImportDlg, Dialog)
ON_BN_CLICKED(CDIFImportDlg::IDC_BROWSE_CONFIG, OnBrowseConfig)
ON_BN_CLICKED(CDIFImportDlg::IDC_BROWSE_FOLDER, OnBrowseCsvFolder)
END_MESSAGE_MAP()

CDIFImportDlg::CDIFImportDlg(QWidget* parent) : Dialog(&kTemplate727, parent) {}

bool CDIFImportDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The pickers and OnOK use these two pointers without a test, so both controls must exist in
    // the template as edits.
    m_ConfigEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_CONFIG));
    m_FolderEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_CSV_FOLDER));
    SetDialogItemText(this, IDC_CONFIG_LABEL, g_strExpImp.DifConfiguration);
    SetDialogItemText(this, IDC_FOLDER_LABEL, g_strExpImp.DifCsvFolder);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    QString text;
    // The default is empty, so a user without stored paths starts with empty fields.
    g_UserGlobalSettings.ReadString(kSection, kConfigKey, text, QString());
    m_ConfigEdit->setText(text);
    g_UserGlobalSettings.ReadString(kSection, kFolderKey, text, QString());
    m_FolderEdit->setText(text);
    return true;
}

void CDIFImportDlg::OnBrowseConfig() {
    QStringList paths;
    // The picker can return several files, but the field holds one path. Any other count leaves
    // the text as it is, just like a cancelled picker.
    if (ShowOpenFilesDialog(QStringList{QStringLiteral("cfg")}, paths, this) && paths.size() == 1)
        m_ConfigEdit->setText(paths.front());
}

void CDIFImportDlg::OnBrowseCsvFolder() {
    QString folder;
    // The picker is handed the current text, and the field changes only when a folder was chosen.
    if (BrowseForFolder(this, folder, m_FolderEdit->text()))
        m_FolderEdit->setText(folder);
}

void CDIFImportDlg::OnOK() {
    // The texts are taken as typed, without a look at the disk. The members are set before
    // EndDialog because the caller reads them once DoModal has returned.
    m_ConfigPath = m_ConfigEdit->text();
    m_CsvFolder = m_FolderEdit->text();
    g_UserGlobalSettings.WriteString(kSection, kConfigKey, m_ConfigPath);
    g_UserGlobalSettings.WriteString(kSection, kFolderKey, m_CsvFolder);
    EndDialog(IDOK);
}
