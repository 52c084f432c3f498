#include "app/dbtools/NewDbSQLiteDlg.h"

#include "controls/ConfirmLocation.h"
#include "controls/DlgItemUtils.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/StringUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrNewDbSQLiteDlg.h"
#include "core/texts/StrOrvexDb.h"
#include "database/DbList.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;

namespace {

constexpr int IDC_NAME_LABEL = 1019;
constexpr int IDC_NAME = 1043;
constexpr int IDC_FILE_LABEL = 1020;
constexpr int IDC_FILE_DEFAULT = 1023;
constexpr int IDC_FILE_OTHER = 1024;
constexpr int IDC_FILE = 1042;
constexpr int IDC_BROWSE = 1031;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems146[] = {
    {IDC_NAME_LABEL, ControlKind::Static, kShown, 7, 7, 191, 8, "DatabaseName"},
    {IDC_NAME, ControlKind::Edit, kEdit, 7, 17, 227, 14, ""},
    {IDC_FILE_LABEL, ControlKind::Static, kShown, 7, 39, 192, 8, "DatabaseFile"},
    {IDC_FILE_DEFAULT, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 51, 104, 10,
     "FileDefault"},
    {IDC_FILE_OTHER, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 65, 42, 10, "FileOther"},
    {IDC_FILE, ControlKind::Edit, kEdit, 51, 64, 151, 14, ""},
    {IDC_BROWSE, ControlKind::PushButton, kTab, 205, 64, 29, 14, "..."},
    {IDOK, ControlKind::PushButton, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 128, 92, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 184, 92, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate146{"New SqLite Database", 0, 241, 113, "MS Shell Dlg", 8, kItems146};

QString WithoutTrailingSeparators(QString folder) {
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    return folder;
}

} // namespace

BEGIN_MESSAGE_MAP(CNewDbSQLiteDlg, Dialog)
ON_EN_CHANGE(IDC_NAME, OnNameChanged)
ON_EN_CHANGE(IDC_FILE, OnFileChanged)
ON_BN_CLICKED(IDC_FILE_DEFAULT, OnLocationKind)
ON_BN_CLICKED(IDC_FILE_OTHER, OnLocationKind)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CNewDbSQLiteDlg::CNewDbSQLiteDlg(int defaultLocationAllowed, CDbList* dbList, const QString& name,
                                 const QString& file, QWidget* parent)
    : Dialog(&kTemplate146, parent), m_DefaultAllowed(defaultLocationAllowed), m_pDbList(dbList),
      m_Name(name), m_File(file) {}

CNewDbSQLiteDlg::~CNewDbSQLiteDlg() = default;

QString& CNewDbSQLiteDlg::RememberedOtherFolder() {
    static QString folder;
    return folder;
}

QString CNewDbSQLiteDlg::GetOtherFolder() {
    QString& remembered = RememberedOtherFolder();
    const QString folder = WithoutTrailingSeparators(remembered);
    if (!folder.isEmpty() && PathExists(folder))
        return folder;
    remembered = GetDatabaseFolder();
    return remembered;
}

QString CNewDbSQLiteDlg::DefaultFileFor(const QString& name) {
    return GetDatabaseFolder() + QLatin1Char('/') + name + QStringLiteral(".vxb");
}

bool CNewDbSQLiteDlg::IsOtherChecked() const {
    return IsButtonChecked(
        qobject_cast<QRadioButton*>(const_cast<CNewDbSQLiteDlg*>(this)->GetDlgItem(IDC_FILE_OTHER)));
}

void CNewDbSQLiteDlg::EnableFileChoice(bool other) {
    EnableDialogItem(this, IDC_FILE, other);
    EnableDialogItem(this, IDC_BROWSE, other);
}

void CNewDbSQLiteDlg::ShowFile() {
    // The edit's own change notice takes the file over again, unchanged.
    m_FileEdit->setText(m_File);
}

bool CNewDbSQLiteDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_NameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    m_FileEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FILE));
    const bool shownAgain = !m_File.isEmpty();
    SetWindowText(shownAgain ? g_strNewDbSQLiteDlg.Title_Backup : g_strNewDbSQLiteDlg.Title);
    SetDialogItemText(this, IDC_NAME_LABEL, g_strNewDbSQLiteDlg.DatabaseName);
    SetDialogItemText(this, IDC_FILE_LABEL, g_strNewDbSQLiteDlg.DatabaseFile);
    SetDialogItemText(this, IDC_FILE_DEFAULT, g_strNewDbSQLiteDlg.FileDefault);
    SetDialogItemText(this, IDC_FILE_OTHER, g_strNewDbSQLiteDlg.FileOther);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);

    // The edits are filled here as a whole; their change notices must not rebuild the file.
    m_Initialising = true;
    if (!shownAgain)
        m_Name = g_strNewDbSQLiteDlg.DefDbName;
    m_NameEdit->setText(m_Name);
    const bool other = !m_DefaultAllowed || shownAgain;
    SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_FILE_OTHER)), other);
    SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_FILE_DEFAULT)), !other);
    EnableFileChoice(other);
    if (m_File.isEmpty())
        m_File = DefaultFileFor(m_Name);
    m_FileEdit->setText(m_File);
    m_Initialising = false;

    m_NameEdit->setFocus(Qt::OtherFocusReason);
    if (!m_DefaultAllowed)
        OnBrowse();
    return false;
}

void CNewDbSQLiteDlg::OnNameChanged() {
    if (m_Initialising)
        return;
    m_Name = m_NameEdit->text();
    QString drive, folder, title, extension;
    if (!SplitPath(m_File, drive, folder, title, extension))
        return;
    m_File = drive + folder + m_Name + extension;
    ShowFile();
}

void CNewDbSQLiteDlg::OnFileChanged() {
    if (!m_Initialising && m_FileEdit)
        m_File = m_FileEdit->text();
}

void CNewDbSQLiteDlg::OnLocationKind() {
    const bool other = IsOtherChecked();
    EnableFileChoice(other);
    m_Name = m_NameEdit->text();
    m_File = other ? GetOtherFolder() + QLatin1Char('/') + m_Name + QStringLiteral(".vxb")
                   : DefaultFileFor(m_Name);
    ShowFile();
}

void CNewDbSQLiteDlg::OnBrowse() {
    QString start;
    if (!GetPathFolder(m_File, start) || start.isEmpty() || !PathExists(start))
        start = GetOtherFolder();
    start = WithoutTrailingSeparators(start);
    QString chosen;
    if (!BrowseForFolder(this, chosen, start) || chosen.isEmpty())
        chosen = start;
    QString fileName;
    GetPathFileName(m_File, fileName);
    m_File = WithoutTrailingSeparators(chosen) + QLatin1Char('/') + fileName;
    ShowFile();
    m_NameEdit->setText(m_Name);
}

void CNewDbSQLiteDlg::Refuse(const QString& text, const QString& caption, uint32_t type) {
    ShowMessageBox(this, text, caption, type);
    m_NameEdit->setFocus(Qt::OtherFocusReason);
}

void CNewDbSQLiteDlg::OnOK() {
    m_Name = m_NameEdit->text();
    if (m_Name.isEmpty())
        return Refuse(g_strDb.EnterDatabaseName, g_strCommon.Error, MB_OK);
    if (!HasNoUnsafeChars(m_Name))
        return Refuse(FormatString(g_strCommon.msgRemUnsfChar, GetUnsafeCharsText()), g_strCommon.Warning,
                      MB_OK | MB_ICONWARNING);
    if (m_pDbList && m_pDbList->FindByName(m_Name))
        return Refuse(g_strDb.AlreadyExists, g_strCommon.Error, MB_OK | MB_ICONINFORMATION);
    if (m_pDbList && !m_pDbList->IsNameUnused(m_Name)) {
        const QString withBlank = m_Name + QLatin1Char(' ');
        if (!m_pDbList->IsNameUnused(withBlank))
            return Refuse(g_strOrvexDb.Msg_HashNameAlrdExist, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        // The file keeps its name: the blank only changes the name's key.
        m_Initialising = true;
        m_Name = withBlank;
        m_NameEdit->setText(m_Name);
        m_Initialising = false;
    }
    if (!ConfirmLocationOutsideProgramFiles(m_File, this))
        return;
    if (IsOtherChecked()) {
        QString folder;
        RememberedOtherFolder() = GetPathFolder(m_File, folder) && PathExists(folder)
                                      ? WithoutTrailingSeparators(folder)
                                      : QString();
    }
    EndDialog(IDOK);
}
