/*
 * Shows the progress of an online stop while RunOnlineStopSequence works on a second thread.
 * OnInitDialog builds the controls, writes the opening lines and then starts the worker, which
 * gets the dialog as its host. The worker's calls for a new line and for enabling the button are
 * queued to the GUI thread, so the widgets are touched there alone. The end of the run arrives as
 * WM_STOP_DONE, and the destructor waits for the worker.
 */
#include "app/dbwindow/KxLogDlg.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOrvexMdCom.h"
#include "database/I_Db.h"
#include "online/servicestop/OnlineStopUnits.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;

constexpr DialogItem kItems[] = {
    {KxLogDlg::IDC_LOG, ControlKind::Edit, kShown | WS_BORDER | ES_MULTILINE | ES_READONLY, 7, 7, 297, 123,
     ""},
    {KxLogDlg::IDC_CLOSE, ControlKind::PushButton, kShown | WS_TABSTOP, 254, 137, 50, 14, "Close"},
};
constexpr DialogTemplate kTemplate{"", 0, 311, 158, "MS Shell Dlg", 8, kItems};

} // namespace

BEGIN_MESSAGE_MAP(KxLogDlg, Dialog)
ON_MESSAGE(KxLogDlg::WM_STOP_DONE, OnStopDone)
ON_BN_CLICKED(KxLogDlg::IDC_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

KxLogDlg::KxLogDlg(CDBChild* owner, const QString& title, int mode, bool autoClose)
    : Dialog(&kTemplate, owner), m_pOwner(owner), m_strTitle(title), m_nMode(mode), m_bAutoClose(autoClose) {}

KxLogDlg::~KxLogDlg() {
    // In modes that start no worker the thread is not joinable and join would throw. A running one
    // must be joined here: destroying a joinable std::thread terminates the program, and the
    // worker still uses this object's members.
    if (m_worker.joinable())
        m_worker.join();
}

bool KxLogDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowTitle(m_strTitle);
    // The log holds plain text that the program writes; the user only reads it.
    m_pLog = ReplaceDialogControl(GetDlgItem(IDC_LOG), new QTextEdit);
    m_pLog->setReadOnly(true);
    m_pLog->setAcceptRichText(false);
    m_pClose = qobject_cast<QPushButton*>(GetDlgItem(IDC_CLOSE));
    if (m_pClose)
        m_pClose->setText(g_strCommon.Close);
    // Other modes end here, with the close button left enabled and no worker.
    if (m_nMode != kModeStop)
        return true;
    if (m_pClose)
        m_pClose->setEnabled(false);
    m_pLog->setFocus();
    AppendLine(g_strOrvexMdCom.StopOnline);
    AppendLine(QString(49, u'-'));
    AppendLine(g_strOrvexMdCom.PleaseWait + QStringLiteral(" .."));
    // Started last, when the controls exist and the opening lines are already queued, so whatever
    // the worker writes comes after them.
    m_worker = std::thread([this] { RunOnlineStopSequence(*this); });
    // False by the MFC convention: the focus has been set here and the framework must not move it.
    return false;
}

void KxLogDlg::AppendLine(const QString& line) {
    std::lock_guard<std::mutex> held(m_lock);
    // Queued under the lock: the GUI thread appends in the order the calls took the lock.
    QMetaObject::invokeMethod(
        this,
        [this, text = line + QStringLiteral("\r\n")] {
            if (!m_pLog)
                return;
            QTextCursor cursor = m_pLog->textCursor();
            // Moving the copied cursor to the end drops any selection the user made, which
            // insertText would otherwise replace.
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text);
            m_pLog->setTextCursor(cursor);
            m_pLog->verticalScrollBar()->setValue(m_pLog->verticalScrollBar()->maximum());
        },
        Qt::QueuedConnection);
}

// Queued in the same way as the lines, so the button becomes enabled after the lines appended
// before this call are in the log.
void KxLogDlg::EnableClose() {
    std::lock_guard<std::mutex> held(m_lock);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pClose)
                m_pClose->setEnabled(true);
        },
        Qt::QueuedConnection);
}

void KxLogDlg::NotifyDone() {
    std::lock_guard<std::mutex> held(m_lock);
    PostMessage(WM_STOP_DONE);
}

void KxLogDlg::OnOK() {
    // Enter does not pass through the button, so its state has to be checked here; a missing
    // button also keeps the dialog open.
    if (m_pClose && m_pClose->isEnabled())
        EndDialog(IDOK);
}

void KxLogDlg::OnCloseButton() {
    EndDialog(IDOK);
}

intptr_t KxLogDlg::OnStopDone(uintptr_t, intptr_t) {
    // Set before the dialog ends, so that IsDone already answers true to whoever reads it
    // afterwards. Without auto-close the dialog stays open for reading the log.
    m_bDone = true;
    if (m_bAutoClose)
        EndDialog(IDOK);
    return 0;
}

bool KxLogDlg::HasDatabase() const {
    return m_pOwner && m_pOwner->GetDb();
}

QString KxLogDlg::DatabaseName() const {
    return HasDatabase() ? m_pOwner->GetDb()->GetName() : QString();
}

QString KxLogDlg::DatabaseDisplayName() const {
    return HasDatabase() ? m_pOwner->GetDb()->GetDisplayName() : QString();
}

bool KxLogDlg::CanControlOnline() const {
    return g_UserAccounts.CanControlOnline();
}

void KxLogDlg::SetStopping() {
    if (m_pOwner)
        m_pOwner->m_bOnlineStopping = 1;
}

bool KxLogDlg::ClearOnlineLock() {
    return m_pOwner && m_pOwner->ClearOnlineLock() != 0;
}

bool KxLogDlg::GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& units) {
    // Without an owner or a database the request still goes out, with a null database.
    return GetOnlineStopUnits(HasDatabase() ? m_pOwner->GetDb() : nullptr, units);
}
