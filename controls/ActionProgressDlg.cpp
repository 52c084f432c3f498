/*
 * Runs an action on a worker thread while a modal dialog shows how far it has come. OnInitDialog
 * starts the worker; the action reports through SetPosition, which sends the percentage to the
 * dialog's thread, where OnShowPosition updates the label and the bar. Cancelling only sets
 * m_Cancel for the action to read; the dialog ends when the worker has set m_ActionDone and posted
 * IDOK. DoModal joins the worker before it returns, so the caller can then read the action's
 * messages without a lock.
 */
#include "controls/ActionProgressDlg.h"

#include "core/FormatString.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "platform/CloseHold.h"
#include "platform/ui/BlockedCloses.h"

#include <QLabel>
#include <QProgressBar>

#include <cassert>
#include <system_error>
#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_CANCEL_ACTION = 1460;
constexpr int IDC_PROGRESS = 1401;
constexpr int IDC_TEXT = 1785;

// The worker's new position for the label and the bar (wParam: the whole percent).
constexpr uint32_t WM_SHOW_POSITION = WM_USER + 101;
constexpr double kRefreshMs = 500.0;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;

// The title and the texts "Static" and "Cancel" are placeholders that OnInitDialog overwrites.
constexpr DialogItem kItems653[] = {
    {IDC_CANCEL_ACTION, ControlKind::PushButton, kShown | WS_TABSTOP, 153, 40, 50, 14, "Cancel"},
    {IDC_PROGRESS, ControlKind::Progress, kShown | WS_BORDER, 7, 18, 195, 14, ""},
    {IDC_TEXT, ControlKind::Static, kShown | SS_LEFT, 7, 7, 195, 8, "Static"},
};
constexpr DialogTemplate kTemplate653{"Action progress", 0, 209, 60, "MS Shell Dlg", 8, kItems653};

} // namespace

ActionProgressDlgBase::ActionProgressDlgBase(QString title, QString text, float total, QWidget* parent)
    : Dialog(&kTemplate653, parent), m_Title(std::move(title)), m_Text(std::move(text)),
      m_Total(total > 0.0f ? total : 100.0f), m_Clock(GetLocalTimeMs) {}

ActionProgressDlgBase::~ActionProgressDlgBase() {
    JoinWorker();
}

void ActionProgressDlgBase::JoinWorker() {
    // Not joinable when no thread was started or it has been joined already, so DoModal and both
    // destructors can each call this.
    if (!m_Worker.joinable())
        return;
    // Waiting for the worker on the worker itself would never end.
    assert(m_Worker.get_id() != std::this_thread::get_id());
    m_Worker.join();
}

BEGIN_MESSAGE_MAP(ActionProgressDlgBase, Dialog)
ON_BN_CLICKED(IDC_CANCEL_ACTION, OnCancelButton)
ON_MESSAGE(WM_SHOW_POSITION, OnShowPosition)
END_MESSAGE_MAP()

int ActionProgressDlgBase::DoModal() {
    int result = 0;
    {
        // The user's close of the window under the dialog is kept and carried out once the action
        // has returned; the dialog's own close asks the action to stop.
        platform::ui::CatchBlockedCloses();
        platform::CloseHold hold;
        result = Dialog::DoModal();
    }
    // The worker posts IDOK as its last step and may still be returning when the dialog has
    // closed.
    JoinWorker();
    return result;
}

// With the text "Copy" and 42 this gives "Copy.. 42%". m_Text stays outside the format string, so
// a percent sign in it is not read as a placeholder.
QString ActionProgressDlgBase::LabelText(int percent) const {
    return m_Text + FormatString(QStringLiteral(".. %d%%"), percent);
}

bool ActionProgressDlgBase::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Title);
    if (QWidget* label = GetDlgItem(IDC_TEXT))
        SetWindowTextOf(label, LabelText(int(m_Percentage.load())));
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS)))
        bar->setRange(0, int(m_Total));
    if (QWidget* cancel = GetDlgItem(IDC_CANCEL_ACTION))
        SetWindowTextOf(cancel, g_strCommon.Cancel);

    // Must be set before the thread starts: the worker reads it without a lock for SendMsg and
    // PostMsg.
    m_Hwnd = GetSafeHwnd();
    try {
        m_Worker = std::thread([this] {
            RunAction();
            // Set before the post: OnOK drops an IDOK that finds the flag false, and the worker
            // posts only one, so the other order could leave the dialog open.
            m_ActionDone.store(true);
            PostMsg(m_Hwnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        });
    } catch (const std::system_error& error) {
        WriteLog(QStringLiteral("The worker of \"%s\" could not be started: %hs"), m_Title, error.what());
        EndDialog(-1);
    }
    return false;
}

void ActionProgressDlgBase::OnOK() {
    if (m_ActionDone.load())
        Dialog::OnOK();
}

// Does not call the base class: ending the dialog here would bring DoModal to its join while the
// action still runs, and a SendMsg from the action could then wait for a thread that is itself
// waiting.
void ActionProgressDlgBase::OnCancel() {
    m_Cancel.store(true);
}

void ActionProgressDlgBase::OnCancelButton() {
    m_Cancel.store(true);
}

intptr_t ActionProgressDlgBase::OnShowPosition(uintptr_t percent, intptr_t) {
    if (QWidget* label = GetDlgItem(IDC_TEXT))
        SetWindowTextOf(label, LabelText(int(percent)));
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS)))
        bar->setValue(int(percent));
    return 0;
}

void ActionProgressDlgBase::SetPosition(float position) {
    const float percentage = m_Total > 0.0f ? position * 100.0f / m_Total : 0.0f;
    m_Percentage.store(percentage);
    const double now = m_Clock();
    // m_LastDisplayMs starts at -1, so the first call is shown at once. A call inside the interval
    // has stored its percentage but leaves the display as it was.
    if (m_LastDisplayMs > 0.0 && now - m_LastDisplayMs < kRefreshMs)
        return;
    // Waits until the dialog has shown it.
    SendMsg(m_Hwnd, WM_SHOW_POSITION, uintptr_t(int(percentage)), 0);
    // The time was read before SendMsg, so the wait for the dialog counts towards the 500 ms.
    m_LastDisplayMs = now;
}

void ActionProgressDlgBase::StepPosition(float step) {
    SetPosition(m_Percentage.load() + step);
}

// Progress only -------------------------------------------------------------------------------

ActionProgressDlg::ActionProgressDlg(QString title, QString text, float total, Action action, QWidget* parent)
    : ActionProgressDlgBase(std::move(title), std::move(text), total, parent), m_Action(std::move(action)) {}

ActionProgressDlg::~ActionProgressDlg() {
    // The join in the base destructor would come too late: by then m_Action is destroyed and
    // RunAction is pure virtual again.
    JoinWorker();
}

void ActionProgressDlg::RunAction() {
    // Calling an empty std::function would throw on the worker thread and end the program; without
    // an action the run simply completes.
    if (m_Action)
        m_Action(this);
}

// Progress, data and messages -----------------------------------------------------------------

ActionDataProgressDlg::ActionDataProgressDlg(QString title, QString text, float total, Action action,
                                             void* data, QWidget* parent)
    : ActionProgressDlgBase(std::move(title), std::move(text), total, parent), m_Action(std::move(action)),
      m_pData(data) {}

ActionDataProgressDlg::~ActionDataProgressDlg() {
    JoinWorker();
}

void ActionDataProgressDlg::RunAction() {
    if (m_Action)
        m_Action(this, m_pData);
}

void ActionDataProgressDlg::AddMessage(const QString& text) {
    m_HasMessages = true;
    m_Messages.append(text);
}

// Appends to the caller's list and keeps its own, so a second call adds the same messages again.
void ActionDataProgressDlg::GetMessages(QStringList& messages) {
    messages.append(m_Messages);
}
