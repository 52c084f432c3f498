#include "app/dbtools/ProgressDlg.h"

#include "app/MainFrame.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/App.h"
#include "platform/ui/BlockedCloses.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <condition_variable>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;

constexpr DialogItem kItems[] = {
    {CProgressDlg::IDC_PROGRESS, ControlKind::Progress, kShown | WS_BORDER, 7, 7, 375, 14, ""},
    {CProgressDlg::IDC_INFO, ControlKind::Static, kShown | SS_LEFT, 7, 25, 323, 11, ""},
    {CProgressDlg::IDC_CANCEL, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 332, 22, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Dialog", 0, 389, 46, "MS Shell Dlg", 8, kItems};

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// The worker's box request: lives on the worker's stack until the GUI thread has answered.
struct CProgressDlg::BoxRequest {
    QString text;
    QString caption;
    uint32_t style = 0;
    int result = 0;
    bool done = false;
    std::mutex lock;
    std::condition_variable answered;
};

BEGIN_MESSAGE_MAP(CProgressDlg, Dialog)
ON_MESSAGE(WM_PROGRESS_VALUE, OnValueMsg)
ON_MESSAGE(WM_PROGRESS_TEXT, OnTextMsg)
ON_MESSAGE(WM_PROGRESS_TITLE, OnTitleMsg)
ON_MESSAGE(WM_PROGRESS_MSGBOX, OnMessageBoxMsg)
ON_BN_CLICKED(IDC_CANCEL, OnCancelClicked)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(const ProgressJob& job, QWidget* parent) : Dialog(&kTemplate, parent), m_job(job) {
    // A caption without system menu or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

CProgressDlg::~CProgressDlg() {
    // The dialog never ends before its worker; a thread still here is joined, not abandoned.
    if (m_thread && m_thread->joinable())
        m_thread->join();
}

bool CProgressDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_bar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS));
    m_info = qobject_cast<QLabel*>(GetDlgItem(IDC_INFO));
    m_cancel = qobject_cast<QPushButton*>(GetDlgItem(IDC_CANCEL));
    if (m_bar) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(0);
        m_bar->setTextVisible(false);
    }
    if (m_cancel && m_job.cancelFlag) {
        m_cancel->setText(g_strCommon.Cancel);
        m_cancel->show();
    }
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    SetWindowText(m_job.title);
    repaint();
    SetTimer(kStartTimer, kStartMs);
    return true;
}

void CProgressDlg::OnTimer(uintptr_t id) {
    if (id == kStartTimer) {
        KillTimer(kStartTimer);
        StartWorker();
        SetTimer(kPollTimer, kPollMs);
        return;
    }
    if (id == kPollTimer && m_workerDone.load()) {
        KillTimer(kPollTimer);
        if (m_thread) {
            m_thread->join();
            m_thread.reset();
        }
        EndDialog(0);
    }
}

void CProgressDlg::StartWorker() {
    if (m_thread)
        return;
    m_workerDone.store(false);
    m_thread = std::make_unique<std::thread>([this] {
        if (m_job.worker)
            m_job.worker(&m_job);
        m_workerDone.store(true);
    });
}

int CProgressDlg::SetInfoText(const QString& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (text == m_infoText)
        return 0;
    m_infoText = text;
    PostMessage(WM_PROGRESS_TEXT);
    return 1;
}

int CProgressDlg::SetInfoValue(double percent) {
    PostMessage(WM_PROGRESS_VALUE, uintptr_t(intptr_t(percent * 10)));
    return 1;
}

int CProgressDlg::SetInfoTextAndValue(const QString& text, double percent) {
    SetInfoText(text);
    return SetInfoValue(percent);
}

int CProgressDlg::SetTitle(const QString& title) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_titleText = title;
    PostMessage(WM_PROGRESS_TITLE);
    return 1;
}

int CProgressDlg::ShowMessageBox(const QString& text, const QString& caption, uint32_t style) {
    // Waiting here on the GUI thread would wait for this very thread.
    if (OnGuiThread())
        return platform::ui::ShowMessageBox(this, text, caption, style);
    BoxRequest request;
    request.text = text;
    request.caption = caption;
    request.style = style;
    if (!PostMessage(WM_PROGRESS_MSGBOX, 0, reinterpret_cast<intptr_t>(&request)))
        return 0;
    std::unique_lock<std::mutex> guard(request.lock);
    request.answered.wait(guard, [&request] { return request.done; });
    return request.result;
}

intptr_t CProgressDlg::OnValueMsg(uintptr_t wParam, intptr_t) {
    if (m_bar)
        m_bar->setValue(int(intptr_t(wParam)));
    return 0;
}

intptr_t CProgressDlg::OnTextMsg(uintptr_t, intptr_t) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_info)
        m_info->setText(m_infoText);
    return 0;
}

intptr_t CProgressDlg::OnTitleMsg(uintptr_t, intptr_t) {
    std::lock_guard<std::mutex> guard(m_lock);
    SetWindowText(m_titleText);
    return 0;
}

intptr_t CProgressDlg::OnMessageBoxMsg(uintptr_t, intptr_t lParam) {
    auto* request = reinterpret_cast<BoxRequest*>(lParam);
    if (!request)
        return 0;
    const int result = platform::ui::ShowMessageBox(this, request->text, request->caption, request->style);
    {
        std::lock_guard<std::mutex> guard(request->lock);
        request->result = result;
        request->done = true;
    }
    request->answered.notify_one();
    return 0;
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    // Only the worker's end ends the dialog: the window system's close (Alt+F4 on the dialog) is
    // meant for the window it covers, which closes once the job has ended.
    if (!event->spontaneous()) {
        Dialog::closeEvent(event);
        return;
    }
    event->ignore();
    if (QWidget* owner = parentWidget())
        QCoreApplication::postEvent(owner->window(), new QCloseEvent);
}

void CProgressDlg::OnCancelClicked() {
    if (m_job.cancelFlag)
        m_job.cancelFlag->store(1);
}

// --- the runner ---

void RunUnderProgressDialog(CProgress& owner, ProgressJob& job) {
    // A paused refresh would still run after its pause and reload the views while the
    // worker writes the database, so the refresh is suspended for the whole run.
    const bool suspended = SuspendAutoRefresh();
    {
        // The user's close of a window meanwhile (the frame's close box, Alt+F4) is kept and
        // carried out once the job has ended, as after every wait of the GUI thread.
        CatchBlockedCloses();
        CloseHold hold;
        App* app = App::Instance();
        CProgressDlg dialog(job, app ? app->GetMainWnd() : nullptr);
        owner.SetProgressWindow(&dialog);
        dialog.DoModal();
        owner.SetProgressWindow(nullptr);
    }
    ResumeAutoRefresh(suspended);
}

void RegisterProgressDialogRunner() {
    SetProgressRunner(RunUnderProgressDialog);
}
