/*
 * Runs an analysis on its own thread behind a modal dialog, while the widgets stay with the GUI
 * thread. The worker calls the context methods, which become window messages to m_hWorkerTarget,
 * and the message map hands them to handlers that change the controls. In the other direction a
 * button press passes through Decide and wakes the worker in WaitForDecision, with m_DecisionLock
 * guarding the answer. Closing sets m_bClosing, which ends a wait and drops later requests;
 * StopWorker must then finish before the dialog's members go.
 */
#include "advisor/AdvisorDlg.h"

#include "advisor/run/AdvisorRun.h"
#include "advisor/web/AssistantWindow.h"
#include "controls/PellanSpeedDlg.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/gui/ClipboardUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPellan.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/AiSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include <system_error>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr DialogItem kItems828[] = {
    {kAdvisorContinue, ControlKind::PushButton, kShown | BS_DEFPUSHBUTTON, 435, 318, 50, 14, "Continue"},
    {kAdvisorClose, ControlKind::PushButton, kShown, 491, 318, 50, 14, "Close"},
    {CAdvisorDlg::IDC_REPORT, ControlKind::Edit, kShown | ES_MULTILINE | WS_VSCROLL | WS_BORDER, 7, 7, 534,
     284, ""},
    {CAdvisorDlg::IDC_CHAT, ControlKind::PushButton, kShown, 7, 318, 50, 14, "AI Chat"},
    {CAdvisorDlg::IDC_COPY, ControlKind::PushButton, kShown, 63, 318, 95, 14, "Copy to clipboard"},
    {kAdvisorEdit, ControlKind::PushButton, kShown, 379, 318, 50, 14, "Edit"},
};
constexpr DialogTemplate kTemplate828{"Advisor", WS_THICKFRAME, 548, 339, "MS Shell Dlg", 8, kItems828};

} // namespace

BEGIN_MESSAGE_MAP(CAdvisorDlg, Dialog)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_OUTPUT, OnOutput)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_SHOWCTRL, OnShowCtrl)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_SPEEDDLG, OnSpeedDlg)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_CLEAROUTPUT, OnClearOutput)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_SETTEXT, OnSetText)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_ENABLECTRL, OnEnableCtrl)
ON_MESSAGE(CAdvisorDlg::WM_ADVISOR_BUSY, OnBusy)
ON_BN_CLICKED(kAdvisorEdit, OnEdit)
ON_BN_CLICKED(CAdvisorDlg::IDC_COPY, OnCopy)
ON_BN_CLICKED(CAdvisorDlg::IDC_CHAT, OnChat)
END_MESSAGE_MAP()

bool& CAdvisorDlg::FailWorkerStartForTest() {
    static bool fail = false;
    return fail;
}

CAdvisorDlg::CAdvisorDlg(I_Db* database, const std::vector<I_DB_TreeItem*>& list,
                         const AdvisorDateChoice& date, QWidget* parent)
    : Dialog(&kTemplate828, parent) {
    db = database;
    machines = list;
    dateChoice = date;
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowSystemMenuHint, false);
}

// The worker uses this object, so it has to be joined before any member goes. After Run the thread
// is already joined and there is nothing left to wait for.
CAdvisorDlg::~CAdvisorDlg() {
    StopWorker();
    delete m_pSpeedDlg;
}

// Joining here as well lets the caller read what the run left in the context, as StartAdvisor does
// with missingLimits, without a thread still writing to it.
int CAdvisorDlg::Run() {
    const int code = DoModal();
    StopWorker();
    return code;
}

bool CAdvisorDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_hWorkerTarget = GetSafeHwnd();
    setWindowTitle(g_strPellan.Advisor);
    m_pReport = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_REPORT));
    if (QWidget* chat = GetDlgItem(IDC_CHAT))
        chat->setEnabled(IsAiEnabled());

    const int w = width();
    const int h = height();
    const std::pair<int, const QString*> captions[] = {{kAdvisorContinue, &g_strPellan.Continue},
                                                       {kAdvisorClose, &g_strPellan.Close},
                                                       {kAdvisorEdit, &g_strPellan.Edit},
                                                       {IDC_CHAT, &g_strPellan.Chat},
                                                       {IDC_COPY, &g_strPellan.CopyToClipboard}};
    for (const auto& [id, text] : captions) {
        QWidget* button = GetDlgItem(id);
        if (!button)
            continue;
        SetWindowTextOf(button, *text);
        // Chat and Copy keep their distance to the left edge, the others to the right, and all of
        // them to the bottom. In template numbers, Continue at 435, 318 in a 548 by 339 dialog
        // stores (113, 21); widened by 100, resizeEvent moves it to 648 - 113 = 535.
        const bool right = id != IDC_CHAT && id != IDC_COPY;
        const QRect r = button->geometry();
        m_Anchors.push_back({id, right, QPoint(right ? w - r.x() : r.x(), h - r.y())});
        // An auto-default button becomes the Enter key's target when it gets the focus; with that
        // switched off, Enter stays with Continue, made default below.
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    }
    if (auto* cont = qobject_cast<QPushButton*>(GetDlgItem(kAdvisorContinue)))
        cont->setDefault(true);
    if (m_pReport) {
        const QRect r = m_pReport->geometry();
        m_ReportMargins = QMargins(r.x(), r.y(), w - (r.x() + r.width()), h - (r.y() + r.height()));
    }

    settings = ReadAdvisorSettings(QDir(GetDataFolder()).filePath(QStringLiteral("pellan.ini")));
    PostDebugLine(
        FormatString(u"LogLevel:%d, PrevOlderThanDays:%d, SpeedTolerHz:%g, Harmonics:%d, TrendReport:%d",
                     settings.loglevel, settings.prevolderthan, settings.speedtolerhz, settings.harmonics,
                     settings.trendreport));
    try {
        if (FailWorkerStartForTest())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        m_Worker = std::thread([this] {
            RunAdvisor(*this);
            m_bWorkerDone = true;
        });
    } catch (const std::system_error& e) {
        // No thread came into being, so m_Worker stays unjoinable and StopWorker returns without
        // waiting for a flag that nobody will set.
        ShowMessageBox(this, QString::fromLocal8Bit(e.what()), g_strCommon.Title, MB_OK | MB_ICONERROR);
        Dialog::EndDialog(IDCANCEL);
    }
    return true;
}

// Continue: the dialog stays open.
void CAdvisorDlg::OnOK() {
    Decide(kDecisionContinue);
}

void CAdvisorDlg::OnCancel() {
    Decide(kDecisionClose);
    Dialog::OnCancel();
}

void CAdvisorDlg::OnEdit() {
    Decide(kDecisionEdit);
}

void CAdvisorDlg::done(int result) {
    {
        // Setting the flag under the lock keeps the wake-up from falling between the worker's
        // check of its condition and its sleep, where it would be lost.
        std::lock_guard lock(m_DecisionLock);
        m_bClosing = true;
    }
    m_DecisionWake.notify_all();
    // A speed dialog still open runs a nested modal loop inside OnSpeedDlg; rejecting it lets that
    // handler return and answer the worker.
    if (m_pSpeedDlg)
        m_pSpeedDlg->reject();
    Dialog::done(result);
}

void CAdvisorDlg::keyPressEvent(QKeyEvent* event) {
    // Esc acts as Close only while Close can be pressed.
    if (event->key() == Qt::Key_Escape) {
        QWidget* close = GetDlgItem(kAdvisorClose);
        if (!close || !close->isEnabled() || !close->isVisible()) {
            // Accepting the event here keeps it from QDialog, where Esc would reject the dialog.
            event->accept();
            return;
        }
    }
    Dialog::keyPressEvent(event);
}

void CAdvisorDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (isMinimized() || !m_pReport)
        return;
    const int w = width();
    const int h = height();
    m_pReport->setGeometry(m_ReportMargins.left(), m_ReportMargins.top(),
                           w - m_ReportMargins.right() - m_ReportMargins.left(),
                           h - m_ReportMargins.bottom() - m_ReportMargins.top());
    for (const Anchor& a : m_Anchors)
        if (QWidget* button = GetDlgItem(a.id))
            button->move(a.right ? w - a.fromEdge.x() : a.fromEdge.x(), h - a.fromEdge.y());
}

void CAdvisorDlg::OnTextQueued() {
    PostMsg(m_hWorkerTarget, WM_ADVISOR_OUTPUT, 0, 0);
}

QString CAdvisorDlg::GetReportText() const {
    return m_pReport ? m_pReport->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))
                     : QString();
}

// --- The worker's side ---

void CAdvisorDlg::Request(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Once the dialog closes, a request is dropped without notice to the caller, so one that
    // expects an answer needs a preset value, as in RequestSpeed.
    if (!IsClosing())
        SendMsg(m_hWorkerTarget, message, wParam, lParam);
}

void CAdvisorDlg::ShowControl(int id, bool show) {
    Request(WM_ADVISOR_SHOWCTRL, uintptr_t(id), show ? 1 : 0);
}
void CAdvisorDlg::ClearReport() {
    Request(WM_ADVISOR_CLEAROUTPUT, 0, 0);
}
// Passes the address of the caller's string, which works only because the request is sent: the
// caller stays blocked until OnSetText has read it. A posted message could outlive the string.
void CAdvisorDlg::SetControlText(int id, const QString& text) {
    Request(WM_ADVISOR_SETTEXT, uintptr_t(id), reinterpret_cast<intptr_t>(&text));
}
void CAdvisorDlg::EnableControl(int id, bool enable) {
    Request(WM_ADVISOR_ENABLECTRL, uintptr_t(id), enable ? 1 : 0);
}
void CAdvisorDlg::SetBusy(bool busy) {
    Request(WM_ADVISOR_BUSY, busy ? 1 : 0, 0);
}
// The preset -1 equals the value OnSpeedDlg gives for a cancelled dialog, so a request dropped
// during closing reads as a cancel.
void CAdvisorDlg::RequestSpeed(PellanSpeedRequest& request) {
    request.result = -1;
    Request(WM_ADVISOR_SPEEDDLG, 0, reinterpret_cast<intptr_t>(&request));
}
void CAdvisorDlg::RequestClose() {
    if (!IsClosing())
        PostMsg(m_hWorkerTarget, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Blocks the worker until Decide records an answer or the dialog closes. Clearing m_bDecided under
// the lock keeps an answer to an earlier question from counting for this one.
int CAdvisorDlg::WaitForDecision() {
    std::unique_lock lock(m_DecisionLock);
    m_bWaiting = true;
    m_bDecided = false;
    m_DecisionWake.wait(lock, [this] { return m_bDecided || IsClosing(); });
    m_bWaiting = false;
    // Closing outranks an answer: if Continue was pressed and the dialog closed before the worker
    // woke, the run still gets kDecisionClose.
    return m_bDecided && !IsClosing() ? m_nDecision : kDecisionClose;
}

bool CAdvisorDlg::IsWaitingForDecision() {
    std::lock_guard lock(m_DecisionLock);
    return m_bWaiting && !m_bDecided;
}

// The first press wins: with Continue recorded and the worker not yet awake, a press of Edit is
// ignored.
void CAdvisorDlg::Decide(int decision) {
    {
        std::lock_guard lock(m_DecisionLock);
        // A press counts only while the run waits for one.
        if (!m_bWaiting || m_bDecided)
            return;
        m_nDecision = decision;
        m_bDecided = true;
    }
    m_DecisionWake.notify_all();
}

void CAdvisorDlg::StopWorker() {
    {
        std::lock_guard lock(m_DecisionLock);
        m_bClosing = true;
    }
    m_DecisionWake.notify_all();
    if (!m_Worker.joinable())
        return;
    // A request under way is served by this loop; the join never waits for it. The dialog and
    // its owner stay meanwhile.
    CloseHold hold;
    // The worker may be blocked in a sent request that this thread has to handle, so a bare join
    // would leave each waiting for the other.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (m_bWorkerDone)
            loop.quit();
    });
    poll.start(5);
    // A worker that finishes between this test and exec is noticed at the next timer tick.
    if (!m_bWorkerDone)
        loop.exec();
    m_Worker.join();
}

// --- The dialog's side ---

intptr_t CAdvisorDlg::OnOutput(uintptr_t, intptr_t) {
    QString text;
    if (!m_pReport || !TakeAdvisorText(text))
        return 0;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor cursor = m_pReport->textCursor();
    // insertPlainText writes at the cursor and replaces a selection, so the cursor goes to the end
    // first; otherwise a click of the user in the report would misplace the next output.
    cursor.movePosition(QTextCursor::End);
    m_pReport->setTextCursor(cursor);
    m_pReport->ensureCursorVisible();
    m_pReport->insertPlainText(text);
    return 0;
}

intptr_t CAdvisorDlg::OnShowCtrl(uintptr_t id, intptr_t show) {
    if (QWidget* control = GetDlgItem(int(id)))
        control->setVisible(show != 0);
    return 1;
}

// Runs while the worker is blocked in RequestSpeed, which keeps the request alive; the answer is
// written straight into it.
intptr_t CAdvisorDlg::OnSpeedDlg(uintptr_t, intptr_t lParam) {
    auto* request = reinterpret_cast<PellanSpeedRequest*>(lParam);
    OnBusy(0, 0);
    delete m_pSpeedDlg;
    m_pSpeedDlg = new CPellan_Speed(request, this);
    m_nSpeedDlgResult = m_pSpeedDlg->DoModal();
    request->result = m_nSpeedDlgResult == IDOK ? m_pSpeedDlg->m_dResult : -1;
    delete m_pSpeedDlg;
    m_pSpeedDlg = nullptr;
    OnBusy(1, 0);
    return 1;
}

intptr_t CAdvisorDlg::OnClearOutput(uintptr_t, intptr_t) {
    if (m_pReport)
        m_pReport->clear();
    return 1;
}

intptr_t CAdvisorDlg::OnSetText(uintptr_t id, intptr_t text) {
    if (QWidget* control = GetDlgItem(int(id)))
        SetWindowTextOf(control, *reinterpret_cast<const QString*>(text));
    return 1;
}

intptr_t CAdvisorDlg::OnEnableCtrl(uintptr_t id, intptr_t enable) {
    if (QWidget* control = GetDlgItem(int(id)))
        control->setEnabled(enable != 0);
    return 1;
}

intptr_t CAdvisorDlg::OnBusy(uintptr_t busy, intptr_t) {
    const QCursor cursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    setCursor(cursor);
    // A child with a cursor of its own, as a text box has, does not take over the dialog's, so
    // each one is set.
    for (QWidget* child : findChildren<QWidget*>())
        child->setCursor(cursor);
    m_nBusy = busy ? 1 : 0;
    return 1;
}

void CAdvisorDlg::OnCopy() {
    CopyTextToClipboard(GetReportText(), true);
}

void CAdvisorDlg::OnChat() {
    OpenAdvisorChat(*this);
}
