#include "app/dbtools/SupportExchange.h"

#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramSecrets.h"
#include "core/TextFiles.h"
#include "core/ZlibArchive.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/RichEditDlg.h"
#include "model/tree/TreeItem.h"
#include "platform/CodePage.h"
#include "platform/SecretStore.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimeEdit>

#include <chrono>
#include <memory>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr int kLabel2009 = 2009, kLabel2010 = 2010, kLabel2011 = 2011;

constexpr DialogItem kSendItems[] = {
    {kLabel2009, ControlKind::Static, kShown | SS_LEFT, 7, 8, 60, 8, "Machine"},
    {CSendToQuelmDlg::IDC_MACHINE, ControlKind::Edit, kShown | WS_BORDER | WS_DISABLED, 70, 6, 232, 12, ""},
    {kLabel2010, ControlKind::Static, kShown | SS_LEFT, 7, 25, 60, 8, "DateTime"},
    {CSendToQuelmDlg::IDC_DATE, ControlKind::DateTime, kShown | WS_TABSTOP, 70, 23, 80, 12, ""},
    {CSendToQuelmDlg::IDC_TIME, ControlKind::DateTime, kShown | WS_TABSTOP | DTS_TIMEFORMAT, 155, 23, 60, 12,
     ""},
    {kLabel2011, ControlKind::Static, kShown | SS_LEFT, 7, 42, 60, 8, "Comment"},
    {CSendToQuelmDlg::IDC_COMMENT, ControlKind::Custom, kShown | WS_TABSTOP, 7, 52, 295, 100, ""},
    {CSendToQuelmDlg::IDC_PROGRESS, ControlKind::Progress, kShown | WS_BORDER, 7, 156, 295, 9, ""},
    {IDOK, ControlKind::PushButton, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 198, 169, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kShown | WS_TABSTOP, 252, 169, 50, 14, "Cancel"},
};
constexpr DialogTemplate kSendTemplate{"Dialog", 0, 309, 188, "MS Shell Dlg", 8, kSendItems};

constexpr DialogItem kReceiveItems[] = {
    {CReceiveFromQuelmDlg::IDC_LIST, ControlKind::ListBox, kShown | WS_BORDER | WS_TABSTOP, 7, 7, 295, 155,
     ""},
    {IDOK, ControlKind::PushButton, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 144, 169, 50, 14, "OK"},
    {CReceiveFromQuelmDlg::IDC_DELETE, ControlKind::PushButton, kShown | WS_TABSTOP, 198, 169, 50, 14,
     "DELETE"},
    {IDCANCEL, ControlKind::PushButton, kShown | WS_TABSTOP, 252, 169, 50, 14, "Cancel"},
};
constexpr DialogTemplate kReceiveTemplate{"Dialog", 0, 309, 188, "MS Shell Dlg", 8, kReceiveItems};

const QString kSection = QStringLiteral("Support");
const QString kArchiveName = QStringLiteral("export.az");

QString TempPath(const QString& name) {
    return GetTempFolder() + u'/' + name;
}

} // namespace

FtpSettings ReadSupportFtpSettings() {
    FtpSettings settings;
    cUserGlobalSettings& ini = g_UserGlobalSettings;
    ini.ReadString(kSection, QStringLiteral("FtpHost"), settings.host, QString());
    ini.ReadString(kSection, QStringLiteral("FtpUser"), settings.user, QString());
    QString stored;
    ini.ReadString(kSection, QStringLiteral("FtpPassword"), stored, QString());
    // An unmarked value is the older clear form and stands as it is.
    if (!ProgramSecretStore().Unprotect(stored, settings.password))
        settings.password.clear();
    return settings;
}

bool IsPlainFolderName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

std::optional<QString> ParseMlsdDirectoryLine(const QString& line) {
    const QStringList parts = line.split(u';');
    bool directory = false;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(u'=');
        if (equals >= 0 && parts[i].left(equals) == QLatin1String("type") &&
            parts[i].mid(equals + 1) == QLatin1String("dir"))
            directory = true;
    }
    if (!directory)
        return std::nullopt;
    QString name = parts.back();
    qsizetype blanks = 0;
    while (blanks < name.size() && name[blanks] == u' ')
        ++blanks;
    name = name.mid(blanks);
    // The name becomes a local folder: one plain component only.
    if (!IsPlainFolderName(name))
        return std::nullopt;
    return name;
}

std::vector<QString> ParseMlsdFolders(const QByteArray& reply) {
    std::vector<QString> folders;
    static const QRegularExpression kLineEnds(QStringLiteral("[\r\n]"));
    for (const QString& line : QString::fromUtf8(reply).split(kLineEnds, Qt::SkipEmptyParts)) {
        if (std::optional<QString> name = ParseMlsdDirectoryLine(line))
            folders.push_back(*name);
    }
    return folders;
}

QString SupportFolderName(const QDateTime& localTime) {
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return FormatString(QStringLiteral("%04d%02d%02d-%02d%02d%02d"), d.year(), d.month(), d.day(), t.hour(),
                        t.minute(), t.second());
}

namespace {

// The machine with its subtree into the new database, of each cell the record or value
// nearest the reference time; the database is closed after.
bool CopyMachineInto(I_DB_TreeItem* machine, double referenceTime, DB_SQLite& copy) {
    bool copied = false;
    {
        CDbTransaction transaction(&copy);
        TreeCopyJob job;
        job.copyData = true;
        job.selectionMode = 1;
        job.time = referenceTime;
        TreeCopyMap map;
        I_DB_TreeItem* made = nullptr;
        I_DB_TreeItem* root = copy.GetTreeRoot();
        copied = CDBTree::CopyItemToDatabase(root, machine, made, map, job) && made;
        if (copied) {
            CDBTree::CopyImagesToDatabase(map, machine->GetDb(), &copy);
            CDBTree::RelinkCopiedItems(map, root);
        } else {
            transaction.Rollback();
        }
    }
    copy.CloseDatabase();
    return copied;
}

} // namespace

bool SendSupportParcel(I_DB_TreeItem* machine, double referenceTime, const QString& rtf,
                       const FtpSettings& settings, const std::function<void(int)>& progress,
                       QString& failure) {
    QDir().mkpath(GetTempFolder());
    const QString dbPath = TempPath(QStringLiteral("db_forquelm.vxb"));
    const QString rtfPath = TempPath(QStringLiteral("db_forquelm.rtf"));
    if (!machine) {
        failure = QStringLiteral("Cant copy item");
        return false;
    }
    QFile::remove(dbPath);
    DB_SQLite prototype(QString(), nullptr);
    std::unique_ptr<DB_SQLite> copy(prototype.CreateAndOpenDatabase(dbPath, QStringLiteral("Export")));
    if (!copy || !copy->GetTreeRoot()) {
        failure = QStringLiteral("No DB");
        return false;
    }
    QByteArray rtfBytes;
    if (!platform::EncodeCodePage(CP_ACP, rtf, rtfBytes) || !WriteNarrowTextFile(rtfPath, rtfBytes)) {
        failure = QStringLiteral("Cant write rtf string");
        return false;
    }
    progress(20);
    const bool copied = CopyMachineInto(machine, referenceTime, *copy);
    copy.reset();
    if (!copied) {
        failure = QStringLiteral("Cant copy item");
        return false;
    }
    progress(60);

    const QString folder = SupportFolderName(QDateTime::currentDateTime());
    const QString archivePath = TempPath(kArchiveName);
    CZlibArchive archive;
    bool archived = archive.AddFile(dbPath, folder + QStringLiteral(".vxb")) &&
                    archive.AddFile(rtfPath, QStringLiteral("db.rtf"));
    if (archived && QFile::exists(GetCfgIniPath()))
        archived = archive.AddFile(GetCfgIniPath(), QStringLiteral("cfg.ini"));
    if (!archived || !archive.Save(archivePath)) {
        failure = QStringLiteral("Can't create archive");
        return false;
    }
    progress(80);

    FtpClient ftp(settings);
    if (!ftp.Connect()) {
        failure = QStringLiteral("Can't estabilish ftp connection");
        return false;
    }
    // A failed upload is a failed send too: it reaches the log like the other steps.
    if (!ftp.CreateFolder(folder) || !ftp.SetCurrentFolder(folder) ||
        !ftp.PutFile(archivePath, kArchiveName)) {
        failure = QStringLiteral("Can't send file to ftp server");
        return false;
    }
    return true;
}

// --- sending ---

BEGIN_MESSAGE_MAP(CSendToQuelmDlg, Dialog)
ON_MESSAGE(WM_SEND_PROGRESS, OnProgressMsg)
END_MESSAGE_MAP()

CSendToQuelmDlg::CSendToQuelmDlg(CDBTree* tree, I_DB_TreeItem* machine, double referenceTime, QWidget* parent)
    : Dialog(&kSendTemplate, parent), m_pTree(tree), m_pMachine(machine), m_referenceTime(referenceTime) {}

CSendToQuelmDlg::~CSendToQuelmDlg() {
    if (m_worker.joinable())
        m_worker.join();
}

bool CSendToQuelmDlg::IsSending() const {
    return m_sending.load();
}

bool CSendToQuelmDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!m_comment) {
        m_comment = ReplaceDialogControl(GetDlgItem(IDC_COMMENT), new QTextEdit);
        if (m_comment)
            m_comment->setAcceptRichText(true);
    }
    m_progress = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS));
    if (m_progress) {
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (auto* date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE)))
        date->setDate(now.date());
    if (auto* time = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME)))
        time->setTime(now.time());
    return true;
}

void CSendToQuelmDlg::OnOK() {
    if (m_sending.load())
        return;
    QString rtf;
    if (m_comment)
        StreamRtfOut(m_comment, rtf);
    if (m_disabledBySend.empty()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int id = child->objectName().toInt();
            if (id != IDC_MACHINE && id != IDC_PROGRESS)
                m_disabledBySend.push_back(child);
        }
    }
    if (m_worker.joinable())
        m_worker.join();
    m_sending = true;
    m_worker = std::thread(&CSendToQuelmDlg::RunSend, this, rtf, m_referenceTime);
}

void CSendToQuelmDlg::SetControlsEnabled(bool enable) {
    for (QWidget* control : m_disabledBySend)
        control->setEnabled(enable);
}

void CSendToQuelmDlg::RunSend(QString rtf, double referenceTime) {
    const HWnd handle = GetSafeHwnd();
    const QPointer<CSendToQuelmDlg> self(this);
    const auto post = [handle](int percent) { PostMsg(handle, WM_SEND_PROGRESS, uintptr_t(percent), 0); };
    RunOnGui(
        [self] {
            if (self)
                self->SetControlsEnabled(false);
        },
        false);
    post(10);
    QString failure;
    if (!SendSupportParcel(m_pMachine, referenceTime, rtf, ReadSupportFtpSettings(), post, failure))
        WriteLog(QStringLiteral("error: the support parcel was not sent: %s"), failure);
    post(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndPauseMs));
    RunOnGui(
        [self] {
            if (self)
                self->SetControlsEnabled(true);
        },
        false);
    m_sending = false;
}

intptr_t CSendToQuelmDlg::OnProgressMsg(uintptr_t wParam, intptr_t) {
    if (m_progress)
        m_progress->setValue(int(wParam));
    return 0;
}

// --- receiving ---

BEGIN_MESSAGE_MAP(CReceiveFromQuelmDlg, Dialog)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

CReceiveFromQuelmDlg::CReceiveFromQuelmDlg(QWidget* parent) : Dialog(&kReceiveTemplate, parent) {}

bool CReceiveFromQuelmDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
    if (m_list)
        m_list->setSortingEnabled(true);
    ListFolders();
    return true;
}

void CReceiveFromQuelmDlg::ShowError(const QString& text) {
    ShowMessageBox(this, text, g_strDb.Support_ErrorCaption, MB_OK);
}

void CReceiveFromQuelmDlg::ListFolders() {
    if (!m_list)
        return;
    m_list->clear();
    FtpClient ftp(ReadSupportFtpSettings());
    if (!ftp.Connect()) {
        ShowError(g_strDb.Support_ConnectFailed);
        return;
    }
    QByteArray reply;
    if (!ftp.ListFolder(reply)) {
        ShowError(g_strDb.Support_ListFailed);
        return;
    }
    for (const QString& folder : ParseMlsdFolders(reply))
        m_list->addItem(folder);
}

QString CReceiveFromQuelmDlg::SelectedFolder() {
    QListWidgetItem* item = m_list ? m_list->currentItem() : nullptr;
    if (!item || !item->isSelected()) {
        ShowMessageBox(this, g_strDb.Support_SelectDatabase, g_strDb.Support_ErrorCaption, MB_OK);
        return {};
    }
    return item->text();
}

void CReceiveFromQuelmDlg::OnOK() {
    const QString folder = SelectedFolder();
    if (folder.isEmpty())
        return;
    FtpClient ftp(ReadSupportFtpSettings());
    if (!ftp.Connect()) {
        ShowError(g_strDb.Support_ConnectFailed);
        return;
    }
    if (!ftp.SetCurrentFolder(u'/' + folder)) {
        ShowError(g_strDb.Support_CannotChangeFolder);
        return;
    }
    QDir().mkpath(GetTempFolder());
    const QString archivePath = TempPath(kArchiveName);
    QFile::remove(archivePath);
    if (!ftp.GetFile(kArchiveName, archivePath)) {
        ShowError(g_strDb.Support_CannotReadFile);
        return;
    }
    const QString target = TempPath(folder);
    CZlibArchive archive;
    if (!archive.ExtractTo(archivePath, target + u'/')) {
        QFile::remove(archivePath);
        QDir(target).removeRecursively();
    }
    platform::ShellOpen(target + u'/' + folder + QStringLiteral(".vxb"));
    EndDialog(IDOK);
}

void CReceiveFromQuelmDlg::OnDelete() {
    const QString folder = SelectedFolder();
    if (folder.isEmpty())
        return;
    FtpClient ftp(ReadSupportFtpSettings());
    if (!ftp.Connect()) {
        ShowError(g_strDb.Support_ConnectFailed);
        return;
    }
    if (!ftp.DeleteFile(folder + u'/' + kArchiveName))
        ShowError(g_strDb.Support_CannotDeleteContent);
    if (!ftp.RemoveFolder(folder)) {
        ShowError(g_strDb.Support_CannotDeleteFolder);
        return;
    }
    ShowError(g_strDb.Support_FolderDeleted);
    ListFolders();
}

void RunSendToQuelmDlg(CDBTree* tree, I_DB_TreeItem* machine, double referenceTime) {
    CSendToQuelmDlg dialog(tree, machine, referenceTime, tree);
    dialog.DoModal();
}

void RunReceiveFromQuelmDlg() {
    CReceiveFromQuelmDlg dialog;
    dialog.DoModal();
}
