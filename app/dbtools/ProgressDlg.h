#pragma once

#include "core/I_InfoWnd.h"
#include "database/Progress.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WinTypes.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QProgressBar;
class QLabel;
class QPushButton;

// The modal dialog that shows one progress job while its worker runs on a thread of its own.
// The worker reports through the I_InfoWnd operations, which post to the dialog; only the end
// of the worker ends the dialog (no close box, Enter and Esc ignored).
class CProgressDlg : public platform::ui::Dialog, public I_InfoWnd {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 504;
    static constexpr int IDC_PROGRESS = 1401;
    static constexpr int IDC_INFO = 1023;
    static constexpr int IDC_CANCEL = 1402;
    static constexpr uint32_t WM_PROGRESS_VALUE = platform::ui::WM_USER + 100;
    static constexpr uint32_t WM_PROGRESS_TEXT = platform::ui::WM_USER + 101;
    static constexpr uint32_t WM_PROGRESS_TITLE = platform::ui::WM_USER + 102;
    static constexpr uint32_t WM_PROGRESS_MSGBOX = platform::ui::WM_USER + 103;
    // Timer 1 starts the worker once the dialog shows; timer 0 watches for its end.
    static constexpr uintptr_t kStartTimer = 1;
    static constexpr uintptr_t kPollTimer = 0;
    static constexpr int kStartMs = 10;
    static constexpr int kPollMs = 100;

    explicit CProgressDlg(const ProgressJob& job, QWidget* parent = nullptr);
    ~CProgressDlg() override;

    int SetInfoText(const QString& text) override;
    int SetInfoValue(double percent) override;
    int SetInfoTextAndValue(const QString& text, double percent) override;
    int SetTitle(const QString& title) override;
    // From the worker: waits until the box, shown on the GUI thread, is answered. On the
    // GUI thread itself the box is shown directly.
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override;

    QProgressBar* GetProgressBar() const { return m_bar; }
    QLabel* GetInfoLine() const { return m_info; }
    QPushButton* GetCancelButton() const { return m_cancel; }

protected:
    bool OnInitDialog() override;
    // The keyboard cannot end the dialog.
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(uintptr_t id) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct BoxRequest;

    intptr_t OnValueMsg(uintptr_t wParam, intptr_t);
    intptr_t OnTextMsg(uintptr_t, intptr_t);
    intptr_t OnTitleMsg(uintptr_t, intptr_t);
    intptr_t OnMessageBoxMsg(uintptr_t, intptr_t lParam);
    void OnCancelClicked();
    void StartWorker();

    ProgressJob m_job;
    std::mutex m_lock; // guards the two texts
    QString m_infoText;
    QString m_titleText;
    std::unique_ptr<std::thread> m_thread;
    std::atomic<bool> m_workerDone{false};
    QProgressBar* m_bar = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The runner that CProgress::Run uses in the main program: the job under a CProgressDlg owned
// by the main window, with the frame's auto-refresh suspended for the run.
void RunUnderProgressDialog(CProgress& owner, ProgressJob& job);
void RegisterProgressDialogRunner();
