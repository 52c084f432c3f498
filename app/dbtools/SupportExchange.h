#pragma once

#include "core/FtpClient.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WinTypes.h"

#include <QString>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

class CDBTree;
class I_DB_TreeItem;
class QListWidget;
class QProgressBar;
class QTextEdit;
class QWidget;

// The exchange of parcels with the support's FTP server: one machine of a database, a comment
// and the program settings, archived as "export.az" in a folder named after the sending time.

// The server settings: section "Support" of cfg.ini, keys "FtpHost" ("host" or "host:port"),
// "FtpUser" and "FtpPassword" (the secret store's protected form, or an older clear text).
FtpSettings ReadSupportFtpSettings();

// The entry name of one MLSD line when its facts hold "type=dir" (name and value exactly);
// the name is the last ";" part with its leading blanks removed.
std::optional<QString> ParseMlsdDirectoryLine(const QString& line);
// A name from the server that may become one local folder: not empty, not "." or "..", and
// without "/", "\" or NUL.
bool IsPlainFolderName(const QString& name);
// The folder names of a whole MLSD reply (UTF-8, lines at CR and LF), plain names only.
std::vector<QString> ParseMlsdFolders(const QByteArray& reply);

// The parcel folder name of a local time: "YYYYMMDD-hhmmss".
QString SupportFolderName(const QDateTime& localTime);

// The whole send on the calling thread: the database copy of the machine (of every cell only
// the record or value nearest the reference time), the comment as "db.rtf", cfg.ini when it
// exists, the archive, and the upload into a new folder. Progress goes to the callback (20, 60,
// 80). False with the reason of the step that failed.
bool SendSupportParcel(I_DB_TreeItem* machine, double referenceTime, const QString& rtf,
                       const FtpSettings& settings, const std::function<void(int)>& progress,
                       QString& failure);

class CSendToQuelmDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 716;
    static constexpr int IDC_MACHINE = 1005;
    static constexpr int IDC_DATE = 1385;
    static constexpr int IDC_TIME = 1047;
    static constexpr int IDC_COMMENT = 2004;
    static constexpr int IDC_PROGRESS = 1401;
    static constexpr uint32_t WM_SEND_PROGRESS = platform::ui::WM_USER + 100;
    // How long the controls stay disabled after the send has ended.
    static constexpr int kEndPauseMs = 1000;

    CSendToQuelmDlg(CDBTree* tree, I_DB_TreeItem* machine, double referenceTime, QWidget* parent = nullptr);
    ~CSendToQuelmDlg() override;

    I_DB_TreeItem* GetMachine() const { return m_pMachine; }
    QTextEdit* GetCommentEdit() const { return m_comment; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    // True while a send runs.
    bool IsSending() const;

protected:
    bool OnInitDialog() override;
    // Starts a send and leaves the dialog open.
    void OnOK() override;

private:
    intptr_t OnProgressMsg(uintptr_t wParam, intptr_t);
    void SetControlsEnabled(bool enable);
    void RunSend(QString rtf, double referenceTime);

    CDBTree* m_pTree = nullptr;
    I_DB_TreeItem* m_pMachine = nullptr;
    double m_referenceTime = 0;
    QTextEdit* m_comment = nullptr;
    QProgressBar* m_progress = nullptr;
    std::vector<QWidget*> m_disabledBySend;
    std::thread m_worker;
    std::atomic<bool> m_sending{false};
};

class CReceiveFromQuelmDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17121;
    static constexpr int IDC_LIST = 2018;
    static constexpr int IDC_DELETE = 3;

    explicit CReceiveFromQuelmDlg(QWidget* parent = nullptr);

    QListWidget* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    // Fetches, unpacks and opens the chosen parcel.
    void OnOK() override;

private:
    void OnDelete();
    void ListFolders();
    // The selected folder, or empty after the message.
    QString SelectedFolder();
    void ShowError(const QString& text);

    QListWidget* m_list = nullptr;
};

void RunSendToQuelmDlg(CDBTree* tree, I_DB_TreeItem* machine, double referenceTime);
void RunReceiveFromQuelmDlg();
