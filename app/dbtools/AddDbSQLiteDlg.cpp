#include "app/dbtools/AddDbSQLiteDlg.h"

#include "controls/ConfirmLocation.h"
#include "controls/DlgItemUtils.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrAttacheDbSQLiteDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrOrvexDb.h"
#include "database/DbList.h"
#include "database/sqlite/DB_SQLite.h"

#include <QLineEdit>

using namespace platform::ui;

namespace {

constexpr int IDC_NAME_LABEL = 1342;
constexpr int IDC_NAME = 1343;
constexpr int IDC_FILE_LABEL = 1344;
constexpr int IDC_FILE = 1345;
constexpr int IDC_BROWSE = 1346;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems476[] = {
    {IDC_NAME_LABEL, ControlKind::Static, kShown, 7, 7, 242, 8, "NameStat"},
    {IDC_NAME, ControlKind::Edit, kEdit, 7, 18, 242, 14, ""},
    {IDC_FILE_LABEL, ControlKind::Static, kShown, 7, 40, 242, 8, "LocationStat"},
    {IDC_FILE, ControlKind::Edit, kEdit | WS_DISABLED, 7, 51, 242, 14, ""},
    {IDC_BROWSE, ControlKind::PushButton, kTab, 260, 51, 20, 14, "..."},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 175, 80, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 230, 80, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate476{"Add SQLite DB", 0, 287, 101, "MS Shell Dlg", 8, kItems476};

} // namespace

BEGIN_MESSAGE_MAP(AddDbSQLiteDlg, Dialog)
ON_BN_CLICKED(IDC_BROWSE, OnChooseFile)
ON_EN_CHANGE(IDC_NAME, OnNameChanged)
END_MESSAGE_MAP()

AddDbSQLiteDlg::AddDbSQLiteDlg(QWidget* parent, CDbList* dbList)
    : Dialog(&kTemplate476, parent), m_pDbList(dbList) {}

AddDbSQLiteDlg::~AddDbSQLiteDlg() = default;

bool AddDbSQLiteDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_NameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    SetWindowText(g_strAttacheDbSQLiteDlg.WndCpt);
    SetDialogItemText(this, IDC_NAME_LABEL, g_strAttacheDbSQLiteDlg.NameStat);
    SetDialogItemText(this, IDC_FILE_LABEL, g_strAttacheDbSQLiteDlg.LocationStat);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    EnableDialogItem(this, IDOK, !m_NameEdit->text().isEmpty());
    EnableDialogItem(this, IDC_FILE, false);

    OnChooseFile();
    if (m_File.isEmpty()) {
        EndDialog(0);
        return false;
    }
    m_NameEdit->setFocus(Qt::OtherFocusReason);
    m_NameEdit->selectAll();
    return false;
}

void AddDbSQLiteDlg::OnChooseFile() {
    QString start;
    if (m_pDbList) {
        if (auto* sqlite = dynamic_cast<DB_SQLite*>(m_pDbList->GetDefault())) {
            QString drive, folder, title, extension;
            if (SplitPath(sqlite->GetLocationText(), drive, folder, title, extension))
                start = drive + folder;
        }
    }
    QString chosen;
    if (!ShowOpenFileDialog(this, QString(), QStringLiteral("SQLite Database (*.vxb)|*.vxb||"),
                            QStringLiteral("*.vxb"), chosen, start) ||
        !ConfirmLocationOutsideProgramFiles(chosen, this))
        return;
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    m_File = chosen;
    if (m_Name.isEmpty()) {
        GetPathFileTitle(m_File, m_Name);
        m_NameEdit->setText(m_Name);
    }
    SetDialogItemText(this, IDC_FILE, m_File);
    EnableDialogItem(this, IDOK, !m_Name.isEmpty());
}

void AddDbSQLiteDlg::OnNameChanged() {
    m_Name = m_NameEdit->text();
    EnableDialogItem(this, IDOK, !m_Name.isEmpty() && !m_File.isEmpty());
}

void AddDbSQLiteDlg::Refuse(const QString& text) {
    ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    m_NameEdit->setFocus(Qt::OtherFocusReason);
    m_NameEdit->selectAll();
}

void AddDbSQLiteDlg::OnOK() {
    m_Name = m_NameEdit->text();
    if (!HasNoUnsafeChars(m_Name))
        return Refuse(FormatString(g_strCommon.msgRemUnsfChar, GetUnsafeCharsText()));
    if (!m_pDbList) {
        EndDialog(IDOK);
        return;
    }
    if (m_pDbList->FindByName(m_Name))
        return Refuse(g_strDb.AlreadyExists);
    if (m_pDbList->IsNameUnused(m_Name)) {
        EndDialog(IDOK);
        return;
    }
    const QString withBlank = m_Name + QLatin1Char(' ');
    if (!m_pDbList->IsNameUnused(withBlank))
        return Refuse(g_strOrvexDb.Msg_HashNameAlrdExist);
    m_Name = withBlank;
    EndDialog(IDOK);
}
