/*
 * Shows one instrument in a child frame with a toolbar, its projects and a status line.
 * CreateFrame gets the instrument from the subclass, builds the parts and starts a timer that
 * refreshes button states and status text. Toolbar clicks and OnCommand both end in RunCommand,
 * which asks the command's update rule before it runs the handler; the handlers then drive the
 * instrument or the project list. Content windows belong to the projects, so the shown one is
 * taken out before the projects are read anew, imported or destroyed.
 */
#include "instruments/gui/InstrumentWnd.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrInstr.h"
#include "database/Progress.h"
#include "instruments/framework/Instrument.h"
#include "instruments/framework/RecordsSuppressed.h"
#include "instruments/gui/ProjectList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "platform/ui/ImageStrips.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace platform::ui;

namespace {

constexpr int kButtonSize = 38;
constexpr char kStripProperty[] = "imageStrip";
constexpr char kImageProperty[] = "imageIndex";
constexpr int kRecordsEnabledImage = 9;
constexpr int kRecordsSuppressedImage = 10;

// The client of the frame: the toolbar along the top, the projects window one pixel below it.
class InstrumentClient : public QWidget {
public:
    explicit InstrumentClient(QWidget* parent) : QWidget(parent) {}
    void SetParts(QToolBar* toolBar, QWidget* projects, QLabel* status) {
        m_toolBar = toolBar;
        m_projects = projects;
        m_status = status;
        Layout();
    }
    // The toolbar at the top, the status line (when it says something) at the bottom, the
    // projects between them.
    void Layout() {
        // A resize can come before SetParts has handed over the parts.
        if (!m_toolBar)
            return;
        const int barHeight = m_toolBar->sizeHint().height();
        m_toolBar->setGeometry(0, 0, width(), barHeight);
        int statusHeight = 0;
        if (m_status && !m_status->isHidden()) {
            statusHeight = m_status->sizeHint().height();
            m_status->setGeometry(0, height() - statusHeight, width(), statusHeight);
        }
        // The extra pixel is the gap under the toolbar. In a client 400 high with a bar of 60 and
        // a status line of 20, the projects start at 61 and are 319 high. The max keeps a very low
        // frame from giving a negative height.
        if (m_projects)
            m_projects->setGeometry(0, barHeight + 1, width(),
                                    std::max(0, height() - barHeight - 1 - statusHeight));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Layout();
    }

private:
    // These become null by themselves when the frame's destructor deletes the toolbar and the
    // projects window, so a later Layout does not touch dead widgets.
    QPointer<QToolBar> m_toolBar;
    QPointer<QWidget> m_projects;
    QPointer<QLabel> m_status;
};

} // namespace

// Commands listed without an update rule (connect, find, diagnose, the record switch and import)
// are enabled by UpdateToolbar as long as they have a handler, also while a job runs.
BEGIN_CMD_MAP(CInstrumentWnd, platform::ui::CmdTarget)
ON_CMD(ID_INSTR_CONNECT, OnConnect)
ON_CMD(ID_INSTR_RECEIVE, OnReceive)
ON_CMD(ID_INSTR_FIND, OnFind)
ON_CMD(ID_INSTR_SEND, OnSend)
ON_CMD(ID_INSTR_STORE, OnStore)
ON_CMD(ID_INSTR_DELETE, OnDelete)
ON_CMD(ID_INSTR_DIAGNOSE, OnDiagnose)
ON_CMD(ID_INSTR_RUN, OnRun)
ON_CMD(ID_INSTR_SAFE_REMOVE, OnSafeRemove)
ON_CMD(ID_INSTR_DISABLE_RECORDS, OnDisableRecords)
ON_CMD(ID_INSTR_BDL_IMPORT, OnBdlImport)
ON_CMD(ID_INSTR_BDL_EXPORT, OnBdlExport)
ON_UPDATE_CMD_UI(ID_INSTR_RECEIVE, OnUpdateReceive)
ON_UPDATE_CMD_UI(ID_INSTR_SEND, OnUpdateSend)
ON_UPDATE_CMD_UI(ID_INSTR_STORE, OnUpdateStore)
ON_UPDATE_CMD_UI(ID_INSTR_DELETE, OnUpdateDelete)
ON_UPDATE_CMD_UI(ID_INSTR_RUN, OnUpdateRun)
ON_UPDATE_CMD_UI(ID_INSTR_SAFE_REMOVE, OnUpdateSafeRemove)
ON_UPDATE_CMD_UI(ID_INSTR_BDL_EXPORT, OnUpdateBdlExport)
END_CMD_MAP()

CInstrumentWnd::CInstrumentWnd(QWidget* parent) : CMyChildFrame(parent) {
    if (!GetSafeHwnd())
        AttachHandle();
    setAttribute(Qt::WA_DeleteOnClose);
    SetRecordsSuppressed(false);
}

// The order is spelled out instead of being left to member destruction and Qt's deletion of
// children: the shown content window is detached while its project still exists, then the
// instrument goes, then the widgets.
CInstrumentWnd::~CInstrumentWnd() {
    // The content windows belong to the projects, which go with the instrument.
    if (m_projects)
        m_projects->ShowContentWindow(nullptr);
    m_instrument.reset();
    delete m_toolBar;
    m_toolBar = nullptr;
    delete m_projects;
    m_projects = nullptr;
}

// Separate from the constructor because CreateInstrument, BuildToolbar and OnCreated are virtual
// and would not reach the subclass from there. Gives false on a second call or when no instrument
// is made.
bool CInstrumentWnd::CreateFrame() {
    if (m_instrument)
        return false;
    setWindowIcon(QApplication::windowIcon());
    m_instrument.reset(CreateInstrument());
    if (!m_instrument)
        return false;

    auto* client = new InstrumentClient(this);
    m_toolBar = new QToolBar(client);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(kLargeImageSize, kLargeImageSize));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    // Needs m_toolBar in place, since AddToolbarButton uses it unchecked.
    BuildToolbar();

    m_projects = new CProjectsWnd(m_instrument.get(), client);
    m_projects->show();
    m_status = new QLabel(client);
    m_status->setObjectName(QStringLiteral("instrumentStatus"));
    m_status->setContentsMargins(4, 2, 4, 2);
    m_status->hide();
    client->SetParts(m_toolBar, m_projects, m_status);
    setWidget(client);
    SetWindowText(m_instrument->GetModelName());
    UpdateToolbar();
    UpdateStatusLine();
    // The buttons follow the selection and the instrument as the frame's ribbon does: nothing
    // else tells the toolbar that a click in the list or a drop changed what it may do.
    auto* updates = new QTimer(this);
    connect(updates, &QTimer::timeout, this, [this] {
        // A hidden window skips the refresh and catches up at the first tick after it is shown.
        if (isVisible()) {
            UpdateToolbar();
            UpdateStatusLine();
        }
    });
    updates->start(platform::ui::CmdRouter::kUpdateIntervalMs);
    // Comes last because a subclass may attach the instrument and ask for a read here, which needs
    // the projects window and its list.
    OnCreated();
    return true;
}

CProjectList* CInstrumentWnd::GetProjectList() const {
    return m_projects ? m_projects->GetProjectList() : nullptr;
}

// A window without a list counts as empty.
bool CInstrumentWnd::IsProjectListEmpty() const {
    const CProjectList* list = GetProjectList();
    return !list || list->GetModel()->rowCount() == 0;
}

QAction* CInstrumentWnd::FindToolbarAction(uint32_t id) const {
    if (!m_toolBar)
        return nullptr;
    for (QAction* action : m_toolBar->actions())
        if (CmdRouter::GetActionCommand(action) == id)
            return action;
    return nullptr;
}

// The command id stored on the action is what FindToolbarAction and UpdateToolbar later recognise
// it by. A negative strip or image leaves the button with its text only.
QAction* CInstrumentWnd::AddToolbarButton(uint32_t id, int strip, int image, const QString& text) {
    QAction* action = m_toolBar->addAction(text);
    CmdRouter::SetActionCommand(action, id);
    action->setProperty(kStripProperty, strip);
    action->setProperty(kImageProperty, image);
    if (strip >= 0 && image >= 0)
        action->setIcon(QIcon(StripPixmap(strip, image, kLargeImageSize, text)));
    // The toolbar makes the button widget itself, so the minimum size has to be set on what it
    // made for this action.
    if (QWidget* button = m_toolBar->widgetForAction(action))
        button->setMinimumSize(kButtonSize, kButtonSize);
    connect(action, &QAction::triggered, this, [this, id] {
        // Posted, as a click is: the command may close this window.
        QMetaObject::invokeMethod(
            this, [this, id] { RunCommand(id); }, Qt::QueuedConnection);
    });
    return action;
}

void CInstrumentWnd::AddToolbarSeparator() {
    m_toolBar->addSeparator();
}

void CInstrumentWnd::AddRecordsToggle(int strip) {
    m_recordsStrip = strip;
    // Image 0 and the enabled text last only until ApplyRecordsLook, two lines on, sets those that
    // match the switch.
    m_recordsAction = AddToolbarButton(ID_INSTR_DISABLE_RECORDS, strip, 0, g_strInstr.RecordEnabled);
    m_recordsAction->setCheckable(true);
    ApplyRecordsLook();
}

void CInstrumentWnd::ApplyRecordsLook() {
    if (!m_recordsAction)
        return;
    const bool suppressed = RecordsSuppressed();
    const int image = suppressed ? kRecordsSuppressedImage : kRecordsEnabledImage;
    const QString text = suppressed ? g_strInstr.RecordSuppressed : g_strInstr.RecordEnabled;
    m_recordsAction->setText(text);
    m_recordsAction->setProperty(kImageProperty, image);
    m_recordsAction->setIcon(QIcon(StripPixmap(m_recordsStrip, image, kLargeImageSize, text)));
    // A click on a checkable action has already flipped its mark. The mark is set from the switch
    // all the same, so that the switch decides, and without sending signals.
    const QSignalBlocker blocker(m_recordsAction);
    m_recordsAction->setChecked(suppressed);
}

void CInstrumentWnd::UpdateStatusLine() {
    if (!m_status)
        return;
    const QString text = GetStatusText();
    // The timer calls this at every tick, so it stops here when neither the text nor the
    // visibility would change, which spares a new layout each time.
    if (text == m_status->text() && m_status->isHidden() == text.isEmpty())
        return;
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    // CreateFrame made the label as a child of the client, which is what allows the static cast.
    // Showing or hiding the line changes the height left for the projects, hence the layout.
    if (auto* client = static_cast<InstrumentClient*>(m_status->parentWidget()))
        client->Layout();
}

void CInstrumentWnd::UpdateToolbar() {
    if (!m_toolBar)
        return;
    for (QAction* action : m_toolBar->actions()) {
        const uint32_t id = CmdRouter::GetActionCommand(action);
        // Separators were never given a command and are passed over.
        if (!id)
            continue;
        CmdUI ui(id);
        // Without an update rule, having a handler decides.
        if (!RunCmdUpdate(ui))
            ui.Enable(HasCmdHandler(id));
        action->setEnabled(ui.IsEnabled());
        if (id == ID_INSTR_RECEIVE)
            action->setToolTip(ui.IsEnabled() ? QString() : ReceiveGreyReason());
    }
}

// Explains a grey Receive button: nothing attached, or else the instrument's own text. It stays
// empty during a job, because Decide then holds the button at its last state and neither reason
// need apply.
QString CInstrumentWnd::ReceiveGreyReason() const {
    if (!m_instrument || JobRunning())
        return {};
    if (!m_instrument->IsAvailable())
        return g_strInstr.NothingAttached;
    return m_instrument->NothingToReceiveText();
}

bool CInstrumentWnd::RunCommand(uint32_t id) {
    // Asked again at the moment of running: the button's state can be one timer interval old, and
    // the click was queued. A command without a rule passes.
    CmdUI ui(id);
    if (RunCmdUpdate(ui) && !ui.IsEnabled())
        return false;
    // The handler may lead to this window's deletion. After it returns, members may be touched
    // only if this pointer is still set; the result is a local for the same reason.
    QPointer<CInstrumentWnd> self(this);
    const bool ran = RunCmdHandler(id, 0);
    if (self)
        UpdateToolbar();
    return ran;
}

bool CInstrumentWnd::OnCommand(int id, int code) {
    (void)code;
    return RunCommand(uint32_t(id));
}

void CInstrumentWnd::closeEvent(QCloseEvent* event) {
    // Told before the base class handles the event, while the window and its instrument still
    // exist.
    if (m_closeNotification)
        m_closeNotification(this);
    CMyChildFrame::closeEvent(event);
}

// --- update rules ---

bool CInstrumentWnd::JobRunning() const {
    // A running job is recognised by its progress window, which either the project list or the
    // instrument itself can hold.
    if (const CProjectList* list = GetProjectList(); list && list->GetProgressWindow())
        return true;
    // Only some instruments need be a CProgress as well; for the others the cast gives null and
    // the list alone decides.
    const auto* job = dynamic_cast<const CProgress*>(m_instrument.get());
    return job && job->GetProgressWindow();
}

// Freezes a command's state during a job: the rule is not run, so the instrument is not questioned
// while it is busy, and the last answer is repeated. If Send was last allowed it stays allowed; a
// command never decided before is disabled.
void CInstrumentWnd::Decide(CmdUI& ui, const std::function<bool()>& enabled) {
    if (JobRunning()) {
        auto last = m_lastStates.find(ui.GetID());
        ui.Enable(last != m_lastStates.end() && last->second);
        return;
    }
    const bool on = enabled();
    m_lastStates[ui.GetID()] = on;
    ui.Enable(on);
}

bool CInstrumentWnd::SelectionIsRoutes() const {
    const CProjectList* list = GetProjectList();
    if (!list)
        return false;
    const std::vector<CInstrumentProject*> selected = list->GetSelectedProjects();
    // The test for empty is needed because all_of is true for an empty range, which would enable
    // Send with nothing selected.
    return !selected.empty() &&
           std::all_of(selected.begin(), selected.end(),
                       [](const CInstrumentProject* p) { return p->GetProjectType() == PROJECT_ROUTE; });
}

void CInstrumentWnd::OnUpdateReceive(CmdUI& ui) {
    Decide(ui, [this] {
        return m_instrument && m_instrument->IsAvailable() && m_instrument->HasDataToReceive();
    });
}

void CInstrumentWnd::OnUpdateSend(CmdUI& ui) {
    // The selection is tested first: it can only be routes when there is a projects window, which
    // CreateFrame makes after the instrument.
    Decide(ui, [this] { return SelectionIsRoutes() && m_instrument->IsAvailable(); });
}

void CInstrumentWnd::OnUpdateStore(CmdUI& ui) {
    Decide(ui, [this] {
        if (!SelectionIsRoutes())
            return false;
        const std::vector<CInstrumentProject*> selected = GetProjectList()->GetSelectedProjects();
        // One measured route in the selection is enough; the others may be without data.
        if (std::none_of(selected.begin(), selected.end(),
                         [](const CInstrumentProject* p) { return p->HasMeasuredData(); }))
            return false;
        // Where StoreNeedsInstrument says no, storing stays possible with the instrument detached.
        return !StoreNeedsInstrument() || m_instrument->IsAvailable();
    });
}

void CInstrumentWnd::OnUpdateDelete(CmdUI& ui) {
    Decide(ui, [this] { return GetProjectList() && !GetProjectList()->GetSelectedProjects().empty(); });
}

void CInstrumentWnd::OnUpdateRun(CmdUI& ui) {
    Decide(ui, [this] { return m_instrument && m_instrument->CanOpenExternal(); });
}

void CInstrumentWnd::OnUpdateSafeRemove(CmdUI& ui) {
    Decide(ui, [this] { return m_instrument && m_instrument->IsConnected(); });
}

void CInstrumentWnd::OnUpdateBdlExport(CmdUI& ui) {
    // Unlike Send, this does not ask whether the instrument is available.
    Decide(ui, [this] { return SelectionIsRoutes(); });
}

// --- commands ---

void CInstrumentWnd::OnConnect() {
    if (m_instrument->Connect()) {
        if (m_instrument->ReadsProjectsOnConnect())
            OnReceive();
        return;
    }
    QString text = FormatString(g_strInstr.FailedToConnectFmt, m_instrument->GetModelName());
    // The instrument's own reason, if it gives one, follows the general message after a blank
    // line.
    if (const QString why = m_instrument->ConnectFailureText(); !why.isEmpty())
        text += QStringLiteral("\r\n\r\n") + why;
    ShowMessageBox(this, text, g_strCommon.Error, MB_ICONERROR);
}

void CInstrumentWnd::OnReceive() {
    CProjectList* list = GetProjectList();
    // The content window and the rows go before the read, so that nothing on screen still refers
    // to a project that the read replaces.
    m_projects->ShowContentWindow(nullptr);
    list->GetModel()->Clear();
    if (!m_instrument->ReadProjects()) {
        ShowMessageBox(nullptr, FormatString(g_strInstr.FailedToConnectFmt, m_instrument->GetModelName()),
                       g_strCommon.Error, MB_ICONERROR | MB_TASKMODAL);
        m_instrument->Disconnect();
    }
    // Runs after a failed read too, so that the list again matches the projects the instrument
    // holds.
    list->Refill();
}

void CInstrumentWnd::OnFind() {
    if (m_instrument->Find())
        OnReceive();
}

void CInstrumentWnd::OnSend() {
    GetProjectList()->SendSelectedRoutes();
}

void CInstrumentWnd::OnStore() {
    StoreSelectedRoutes();
}

void CInstrumentWnd::StoreSelectedRoutes() {
    // The content window on show is handed along to the list, which has no access to it through
    // this frame's members.
    GetProjectList()->StoreSelectedRoutes(m_projects->GetShownContentWindow());
}

void CInstrumentWnd::OnDelete() {
    GetProjectList()->DeleteSelectedProjects();
}

void CInstrumentWnd::OnDiagnose() {
    m_instrument->SaveDiagnostics();
}

void CInstrumentWnd::OnRun() {
    m_instrument->OpenExternal();
}

void CInstrumentWnd::OnSafeRemove() {
    // The close is posted so that this handler and RunCommand finish first. A failed disconnect
    // leaves the window open.
    if (m_instrument->Disconnect())
        PostMessage(WM_CLOSE);
}

void CInstrumentWnd::OnDisableRecords() {
    if (!m_recordsAction)
        return;
    // The switch changes first because ApplyRecordsLook takes text, image and mark from it.
    SetRecordsSuppressed(!RecordsSuppressed());
    ApplyRecordsLook();
}

// A failed exchange shows the reasons it left; instruments that show their own have emptied the
// list by then.
void CInstrumentWnd::OnBdlImport() {
    // Taken out before the import, which may change the projects the shown window belongs to.
    m_projects->ShowContentWindow(nullptr);
    m_instrument->ClearMessages();
    if (m_instrument->ImportRouteExchange())
        GetProjectList()->Refill();
    else
        m_instrument->ShowMessages();
}

void CInstrumentWnd::OnBdlExport() {
    // Cleared first, so that a failure shows only the messages of this export.
    m_instrument->ClearMessages();
    if (!m_instrument->ExportRouteExchange(GetProjectList()->GetSelectedProjects()))
        m_instrument->ShowMessages();
}
