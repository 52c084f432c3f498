// The database window's control of online collection: the start, continue and stop of the
// collector of its database through the service, the checks before a start, the online lock,
// the online state cache the online commands are enabled from, and the restart after a change
// of units.
#include "app/dbwindow/DbOnlineControl.h"

#include "app/DbChild.h"
#include "app/PallixApp.h"
#include "app/TerminationKeeps.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/KxLogDlg.h"
#include "app/tree/DBTree.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrOrvexMdCom.h"
#include "database/DbList.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "online/servicelink/ServiceLink.h"
#include "online/servicelink/ServiceProtocol.h"
#include "online/servicestop/OnlineStopUnits.h"
#include "platform/ProcessEnd.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramPath.h"
#include "platform/ServiceManager.h"
#include "platform/ui/BlockedCloses.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace platform::ui;

namespace {

OnlineComputerNameFn g_ComputerNameSource = nullptr;

// A user service needs no administrator: every user may install the stand-in of the service.
constexpr bool kUserMayInstallService = true;

constexpr double kOnlineStateMaxAgeMs = 3000.0;
// A local listener answers at once; a remote host is not waited for longer.
constexpr int kPortProbeWaitMs = 500;

// The service's port when something answers on it although the service does not run: the
// service could not listen there, and the user must hear which port to free. 0 otherwise.
int ServicePortHeldElsewhere() {
    QString host;
    int port = 0;
    ReadServiceAddress(host, port);
    platform::SocketHandle socket = platform::kInvalidSocket;
    if (!ConnectServiceSocket(host, port, socket, kPortProbeWaitMs))
        return 0;
    platform::CloseSocket(socket);
    return port;
}

bool IsT516Family(const IOnlineUnit* unit) {
    const int type = unit ? unit->GetUnitType() : 0;
    return type == OnlineUnitType::T516 || type == OnlineUnitType::T600;
}

// The text of a validation code as the start sequence shows it: codes 2 to 6 only.
QString ValidationText(int code) {
    switch (code) {
    case 2:
        return g_strOnline.MsgErrNoOUDef;
    case 3:
        return g_strOnline.MsgErrNoMp;
    case 4:
        return g_strOnline.MsgErrNoAsgnOUMp;
    case 5:
        return g_strOnline.MsgErrNoMpSens;
    case 6:
        return g_strOnline.MsgErrNoCells;
    default:
        return QString();
    }
}

uint64_t SteadyMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// A wait of the start sequence on the GUI thread: the window repaints meanwhile, and the input
// blocker the caller holds keeps the user's input from it.
void SleepPainting(QWidget* window, int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    PaintPump::RunInWait(window);
}

// What came of a start attempt, after its "ONLINE RQ Mode" line.
void LogStartOutcome(const QString& mode, I_Db* db, const QString& what) {
    WriteLog(QStringLiteral("ONLINE RQ %s '%s' : %s"), mode, db ? db->GetTitle() : QString(), what);
}

// A failed write of the online lock, told unless it failed with a lost connection whose loss
// the user was told of: that text says it all, and the window goes with the connection.
void TellLockWriteFailed(QWidget* window, I_Db* db, const QString& text, const QString& title,
                         uint32_t flags) {
    if (db && db->ConnectionWasLost() && !db->ClaimLostNotice())
        return;
    ShowMessageBox(window, text, title, flags);
}

// The stop sequence's view of the window when no dialog shows its lines: a failed release
// is all that counts.
class SilentStopHost final : public IOnlineStopHost {
public:
    explicit SilentStopHost(I_Db* db) : m_db(db) {}
    bool HasDatabase() const override { return m_db != nullptr; }
    QString DatabaseName() const override { return m_db->GetName(); }
    QString DatabaseDisplayName() const override { return m_db->GetDisplayName(); }
    bool CanControlOnline() const override { return true; }
    void SetStopping() override {}
    bool ClearOnlineLock() override { return false; }
    bool GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& units) override {
        return GetOnlineStopUnits(m_db, units);
    }
    void AppendLine(const QString& line) override {
        if (line.startsWith(QLatin1String("Unlock unit ")) && line.endsWith(QLatin1String(" failed")))
            m_failed = true;
    }
    void EnableClose() override {}
    void NotifyDone() override {}
    bool Failed() const { return m_failed; }

private:
    I_Db* m_db;
    std::atomic<bool> m_failed{false};
};

} // namespace

QString GetOnlineComputerName() {
    return g_ComputerNameSource ? g_ComputerNameSource() : GetCachedComputerName();
}

void SetOnlineComputerNameSource(OnlineComputerNameFn source) {
    g_ComputerNameSource = source;
}

void CDBChild::OnOnlineStart() {
    StartOnline(0);
}

void CDBChild::OnOnlineContinue() {
    StartOnline(1);
}

void CDBChild::StartOnline(int mode) {
    const QString modeLiteral = mode == 1 ? QStringLiteral("Continue") : QStringLiteral("Start");
    const QString modeText = mode == 1 ? g_strCommon.Continue : g_strCommon.Start;
    WriteLog(QStringLiteral("ONLINE RQ Mode : %s '%s'"), modeLiteral, m_pDb ? m_pDb->GetTitle() : QString());
    // The log tells what came of the attempt as well as that it was made.
    const auto outcome = [&](const QString& what) { LogStartOutcome(modeLiteral, m_pDb, what); };
    // A question a termination cancelled was answered by nobody.
    const auto declined = [&](const QString& what) {
        outcome(platform::ProcessEndAsked() ? QStringLiteral("not started (the program ends)") : what);
    };
    // The program's end, or the user's close of a window while the start waits: the wait ends,
    // and the close is carried out after it.
    const auto waitCut = [] { return QLatin1String(platform::WaitsCutReason()); };
    if (!g_UserAccounts.CanControlOnline()) {
        outcome(QStringLiteral("no right to control online collection"));
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_pDb)
        return;
    if (m_pDb->IsTrustedConnection() &&
        ShowMessageBox(this, g_strCommon.msgRunningDCWithTrustedConnectionWillFail, g_strCommon.Warning,
                       MB_YESNO | MB_ICONWARNING) != IDYES) {
        declined(QStringLiteral("not started (the trusted connection's question answered No)"));
        return;
    }

    std::optional<WaitCursor> validating(std::in_place);
    int code = 0;
    QString detail;
    if (!ValidateOnlineTree(code, detail)) {
        const QString text = ValidationText(code) + QStringLiteral("\n\n ") + g_strOnline.MsgWantContinue;
        validating.reset();
        if (ShowMessageBox(this, text, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) != IDYES) {
            declined(QStringLiteral("not started (the tree's question answered No: code %1)").arg(code));
            return;
        }
    }

    if (m_pDb->IsPartitioned()) {
        std::vector<PartitionEntry> partitions;
        int openCode = 0;
        if (m_pDb->OpenWithPartitions(&openCode, nullptr, nullptr, partitions) && !partitions.empty()) {
            size_t last = 0;
            for (size_t i = 1; i < partitions.size(); ++i)
                if (partitions[i].time > partitions[last].time)
                    last = i;
            if (partitions[last].name != m_pDb->GetName())
                ShowMessageBox(this,
                               g_strCommon.DBPartOnlineWillOpenLastDb + QStringLiteral("\n") +
                                   partitions[last].name,
                               g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        }
    }

    if (!IsServiceInstalled(kOnlineServiceName)) {
        if (!kUserMayInstallService) {
            outcome(QStringLiteral("not started (the service is not installed)"));
            if (ShowMessageBox(this, g_strCommon.msgChnageOnlnAsAdmin, g_strCommon.Question,
                               MB_YESNO | MB_ICONQUESTION) == IDYES) {
                CPallixApp* app = GetPallixApp();
                if (app && app->GetDbList())
                    app->GetDbList()->StoreDefault(m_pDb);
                if (app)
                    app->RestartElevated();
            }
            return;
        }
        uint32_t error = 0;
        const QString program =
            GetProgramFolder() + QStringLiteral("Stornet_Service") + platform::GetExecutableSuffix();
        if (!InstallAndStartService(kOnlineServiceName, program, error)) {
            const QString text = error == platform::ERROR_ACCESS_DENIED
                                     ? QString(g_strOrvexMdCom.ErrSrvcAccesDnd)
                                     : FormatString(g_strOrvexMdCom.ErrSrvcRight, error);
            outcome(FormatString(QStringLiteral("the service could not be installed: error 0x%x"), error));
            ShowMessageBox(this, text, g_strCommon.Error, MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    if (!IsServiceRunning(kOnlineServiceName)) {
        const int held = ServicePortHeldElsewhere();
        const QString text = held ? FormatString(g_strOrvexMdCom.ErrQuelmKxServicePortHeld, held)
                                  : QString(g_strOrvexMdCom.ErrQuelmKxServceNotRunning);
        outcome(text);
        ShowMessageBox(this, text, g_strCommon.Error, MB_OK | MB_ICONINFORMATION);
        return;
    }

    std::optional<InputBlocker> blocker(std::in_place, nullptr);
    const uint64_t linkWait = SteadyMs();
    while (!IsServiceLinkConnected()) {
        if (platform::WaitsCutAsked()) {
            outcome(QStringLiteral("not started (%1)").arg(waitCut()));
            return;
        }
        if (SteadyMs() - linkWait > 1999) {
            blocker.reset();
            outcome(g_strOrvexMdCom.ErrQuelmKxServceCantConnect);
            ShowMessageBox(this, g_strOrvexMdCom.ErrQuelmKxServceCantConnect, g_strCommon.Error,
                           MB_OK | MB_ICONERROR);
            return;
        }
        SleepPainting(this, 100);
    }
    blocker.reset();

    // The mark set here is released here, or left to the collector that runs: an end after a
    // termination signal waits for that, whatever the start waits on meanwhile, from the write of
    // the mark on.
    std::optional<termination::KeepSection> markHeld;
    if (!CheckBeforeOnlineStart(modeText, &markHeld))
        return;
    const bool liveView = g_UserGlobalSettings.ViewActual != 0;
    // The collector takes the units over from the live views.
    if (liveView)
        m_pDb->StopLiveUnitThreads();

    WaitCursor starting;
    const QString name = m_pDb->GetName();
    m_bOnlineStartPending = 1;
    // Nothing collects: the window must not wait for a collector, and no other computer may find
    // the database locked by this one. A collector that still comes is read as running.
    const auto releaseMark = [this, &markHeld] {
        m_bOnlineStartPending = 0;
        const bool released = m_pDb->WriteOnlineLock(QString());
        markHeld.reset();
        if (!released)
            TellLockWriteFailed(this, m_pDb, g_strOrvexMdCom.ErrUnlockDB, g_strCommon.Error, MB_OK);
        m_dOnlineStateTime = -1.0;
    };
    const auto refused = [&](const QString& why) {
        const QString text = FormatString(QStringLiteral("Cant %s online because : %s"), modeLiteral, why);
        outcome(text);
        ShowMessageBox(this, text, g_strCommon.Error, MB_OK);
        releaseMark();
    };
    QString error;
    bool requested = false;
    ServiceCommandEnd requestEnd = ServiceCommandEnd::NotSent;
    // The request waits for the service within its bound, the window answering meanwhile.
    RunAwayFromGui([&] { requested = RequestCollectorStart(name, mode, error, &requestEnd); });
    // A request that went out may still start the collector when the service answers again: the
    // mark stays for the stop that ends it.
    if (!requested && requestEnd == ServiceCommandEnd::Unanswered) {
        const bool cut = platform::WaitsCutAsked();
        const QString why = cut ? QString(waitCut()) : error;
        outcome(QStringLiteral("the start was asked for and not answered (%1): the service may still start "
                               "the collector, the online mark is kept")
                    .arg(why));
        m_bOnlineStartPending = 0;
        m_dOnlineStateTime = -1.0;
        // Nothing more is written: the end need not wait for the box.
        markHeld.reset();
        if (!cut)
            ShowMessageBox(this,
                           QStringLiteral("The start was asked for and not answered (%1): the service may "
                                          "still start the collector. The online mark is kept: a later Stop "
                                          "ends the collector and clears the mark.")
                               .arg(why),
                           g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!requested && platform::WaitsCutAsked()) {
        outcome(QStringLiteral("not started (%1)").arg(waitCut()));
        releaseMark();
        return;
    }
    if (!requested) {
        refused(error);
        return;
    }

    blocker.emplace(nullptr);
    const double startTime = GetLocalTimeMs();
    for (;;) {
        if (IsCollectorRunning(name)) {
            SleepPainting(this, 100);
            const bool running = IsCollectorRunning(name);
            blocker.reset();
            markHeld.reset();
            if (running) {
                outcome(g_strOrvexMdCom.OnlineStartDone);
                ShowMessageBox(this, g_strOrvexMdCom.OnlineStartDone, g_strCommon.Info, MB_OK);
            } else {
                outcome(g_strOrvexMdCom.OnlineStartError);
                ShowMessageBox(this, g_strOrvexMdCom.OnlineStartError, g_strCommon.Error, MB_OK);
            }
            EnsureVigiloStarted();
            if (liveView)
                m_pDb->ResetLiveBuffersOnce();
            break;
        }
        // The service tells a start that failed at once: nothing will come to wait for.
        if (QString why; GetCollectorStartFailure(name, why)) {
            blocker.reset();
            refused(QStringLiteral("the collector could not be started: ") + why);
            break;
        }
        // A termination signal or the user's close: the end keeps its bound, the close is not
        // held up, and the online mark is released.
        if (platform::WaitsCutAsked()) {
            blocker.reset();
            outcome(QStringLiteral("the wait for the collector ended: %1").arg(waitCut()));
            releaseMark();
            break;
        }
        if (GetLocalTimeMs() - startTime > double(g_UserGlobalSettings.KxStartTimeoutSec) * 1000.0) {
            blocker.reset();
            outcome(g_strOrvexMdCom.ErrStartSrvcTimeout);
            ShowMessageBox(this, g_strOrvexMdCom.ErrStartSrvcTimeout, g_strCommon.Error, MB_OK);
            // The window shows the state read anew and offers Start again.
            releaseMark();
            break;
        }
        SleepPainting(this, 10);
    }
}

bool CDBChild::CheckBeforeOnlineStart(const QString& modeText,
                                      std::optional<termination::KeepSection>* markHeld) {
    const auto outcome = [&](const QString& what) { LogStartOutcome(modeText, m_pDb, what); };
    if (!g_UserAccounts.CanControlOnline()) {
        outcome(QStringLiteral("no right to control online collection"));
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString collector = GetStornetExePath();
    if (!FileExists(collector)) {
        const QString text = FormatString(g_strCommon.msgFileNotFound, collector);
        outcome(text);
        ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!CheckUnitsReadyToCollect(modeText)) {
        outcome(platform::ProcessEndAsked()
                    ? QStringLiteral("not started (the program ends)")
                    : QStringLiteral(
                          "not started (the question on the units that cannot collect now answered No)"));
        return false;
    }
    // The write may wait on the database's lock: an end asked meanwhile waits for it, and the
    // mark written is then released by the start's handling of the end.
    std::optional<termination::KeepSection> ownSection;
    std::optional<termination::KeepSection>& section = markHeld ? *markHeld : ownSection;
    section.emplace();
    if (!m_pDb || !m_pDb->WriteOnlineLock(GetOnlineComputerName())) {
        section.reset();
        outcome(g_strOrvexMdCom.ErrLockDb);
        TellLockWriteFailed(this, m_pDb, g_strOrvexMdCom.ErrLockDb, g_strCommon.Warning,
                            MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool CDBChild::ValidateOnlineTree(int& code, QString& detail) {
    code = 0;
    detail.clear();
    COnlineUnitList* list = m_pDb ? m_pDb->GetOnlineUnitManager() : nullptr;
    if (!GetTree() || !list)
        return false;
    std::vector<IOnlineUnit*> enabled;
    for (IOnlineUnit* unit : list->GetAllUnits())
        if (unit->IsEnabled())
            enabled.push_back(unit);
    if (enabled.empty()) {
        code = 2;
        return false;
    }
    auto* root = dynamic_cast<CBranch*>(GetTree()->GetRootItem());
    if (!root)
        return false;
    std::vector<I_DB_TreeItem*> found;
    root->CollectMeasuringPoints(found);
    std::vector<CBranch*> points;
    for (I_DB_TreeItem* item : found)
        if (auto* point = dynamic_cast<CBranch*>(item); point && point->IsEnabledInOnline())
            points.push_back(point);
    if (points.empty()) {
        code = 3;
        return false;
    }
    std::erase_if(points, [&](CBranch* point) {
        return IsT516Family(list->FindUnit(point->GetOnlineInstrumentGuid())) && !point->HasSensorAssigned();
    });
    if (points.empty()) {
        code = 5;
        return false;
    }
    std::erase_if(points, [&](CBranch* point) {
        const QString guid = point->GetOnlineInstrumentGuid();
        return std::none_of(enabled.begin(), enabled.end(),
                            [&](const IOnlineUnit* unit) { return unit->GetGuid() == guid; });
    });
    if (points.empty()) {
        code = 4;
        return false;
    }
    for (CBranch* point : points) {
        std::vector<CDataCell*> cells;
        CollectTreeCells(point, &cells);
        for (CDataCell* cell : cells)
            if (cell->GetEnableInOnline()) {
                code = 1;
                return true;
            }
    }
    code = 6;
    return false;
}

bool CDBChild::GetOnlineTreeProblemText(QString& text) {
    int code = 0;
    QString detail;
    const bool valid = ValidateOnlineTree(code, detail);
    text = code == 1                ? QString(g_strCommon.OK)
           : code >= 2 && code <= 6 ? ValidationText(code)
                                    : g_strCommon.UndefErr;
    return valid;
}

bool CDBChild::CheckUnitsReadyToCollect(const QString& title) {
    if (!m_pDb)
        return true;
    std::vector<IOnlineUnit*> units;
    m_pDb->GetOnlineUnits(units);
    std::erase_if(units, [](const IOnlineUnit* unit) { return !unit->IsEnabled(); });
    qsizetype longest = 0;
    for (const IOnlineUnit* unit : units)
        longest = std::max(longest, unit->GetName().size());
    std::mutex lock;
    QString refusals;
    std::vector<std::future<void>> tasks;
    for (IOnlineUnit* unit : units)
        tasks.push_back(std::async(std::launch::async, [unit, longest, &lock, &refusals] {
            QString reason;
            if (unit->CanCollectNow(reason))
                return;
            std::lock_guard<std::mutex> held(lock);
            if (!refusals.isEmpty())
                refusals += QStringLiteral("\r\n");
            refusals += unit->GetName().leftJustified(longest + 1, u' ') + QStringLiteral(": ") + reason;
        }));
    if (!tasks.empty()) {
        Run(&CDBChild::WaitForTasksWorker, this, title, &tasks, false);
        for (std::future<void>& task : tasks)
            task.wait();
    }
    if (refusals.isEmpty())
        return true;
    return ShowMessageBox(this,
                          g_strCommon.msgCantStartDataCollectionOnFollowingUnits + QStringLiteral("\r\n") +
                              refusals,
                          g_strCommon.Warning, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CDBChild::RefreshOnlineState() {
    if (!m_pDb)
        return false;
    // The stop worker uses the database meanwhile; the cache waits for the dialog's end.
    if (m_bStopDialogOpen)
        return true;
    const double now = double(GetTickCountMs());
    const double age = now - m_dOnlineStateTime;
    if (m_dOnlineStateTime >= 0 && age >= 0 && age < kOnlineStateMaxAgeMs)
        return true;
    QString lock;
    if (!m_pDb->ReadOnlineLock(lock))
        return false;
    const QString computer = GetOnlineComputerName();
    if (computer.isEmpty())
        return false;
    const QString name = m_pDb->GetName();
    m_bOnlineRunning = IsCollectorRunning(name) ? 1 : 0;
    m_bOnlineStopping = IsCollectorStopping(name) ? 1 : 0;
    m_bOnlineLocked = lock.isEmpty() ? 0 : 1;
    m_bOnlineLockedHere = lock == computer ? 1 : 0;
    if (m_bOnlineStartPending && m_bOnlineRunning)
        m_bOnlineStartPending = 0;
    m_dOnlineStateTime = now;
    return true;
}

bool CDBChild::IsOnlineIdle() {
    RefreshOnlineState();
    return !(m_bOnlineRunning || m_bOnlineLocked || m_bOnlineLockedHere || m_bOnlineStartPending ||
             m_bOnlineStopping);
}

bool CDBChild::IsOnlineRunningHere() {
    RefreshOnlineState();
    return m_bOnlineRunning && m_bOnlineLocked && m_bOnlineLockedHere && !m_bOnlineStartPending &&
           !m_bOnlineStopping;
}

void CDBChild::OnOnlineStop() {
    if (!g_UserAccounts.CanControlOnline()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    WriteLog(QStringLiteral("Stop ONLINE RQ %s"), m_pDb ? m_pDb->GetTitle() : QString());
    RunOnlineStopDialog(false);
    RefreshOnlineState();
    CloseVigiloIfCollectorStopped();
}

void CDBChild::RunOnlineStopDialog(bool autoClose) {
    {
        m_bStopDialogOpen = 1;
        // The user's close of the frame while the stop runs is carried out after the dialog.
        CatchBlockedCloses();
        CloseHold hold;
        KxLogDlg dlg(this, g_strCommon.StopDatColl, KxLogDlg::kModeStop, autoClose);
        dlg.DoModal();
    }
    m_bStopDialogOpen = 0;
    // The stop changed the lock: the next refresh reads it.
    m_dOnlineStateTime = -1.0;
}

bool CDBChild::RestartOnlineAfterUnitChange() {
    if (ShowMessageBox(this, g_strCommon.msgWanrestartOnline, g_strCommon.Question,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    RunOnlineStopDialog(true);
    RefreshOnlineState();
    if (m_bOnlineRunning || m_bOnlineLocked || m_bOnlineLockedHere || m_bOnlineStartPending ||
        m_bOnlineStopping) {
        ShowMessageBox(this, g_strOnline.MsgOnlStopFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return false;
    }
    QString problem;
    if (GetOnlineTreeProblemText(problem)) {
        StartOnline(0);
        return !IsOnlineIdle();
    }
    {
        WaitCursor wait;
        CloseVigiloIfCollectorStopped();
    }
    ShowMessageBox(this, g_strOnline.MsgOnlCantStartBcs + QStringLiteral(":\n\n") + problem,
                   g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return false;
}

bool CDBChild::EnsureVigiloStarted() {
    const bool ok = HasVigiloShortcut() || EnsureVigiloShortcut(this);
    if (IsVigiloRunning())
        return ok;
    const bool started = StartVigilo(this);
    return ok && started;
}

int CDBChild::CloseVigiloIfCollectorStopped() {
    if (GetStornetExeName().isEmpty())
        return 0;
    std::vector<platform::ProcessEntry> collectors;
    if (platform::FindProcessesOfProgram(GetStornetExePath(), collectors) && !collectors.empty())
        return 1;
    if (GetVigiloExeName().isEmpty())
        return 0;
    // The tray program is asked to close as a user would (SIGTERM); another user's is left.
    std::vector<platform::ProcessEntry> trays;
    bool closed = platform::FindProcessesOfProgram(GetVigiloExePath(), trays);
    for (const platform::ProcessEntry& tray : trays) {
        if (tray.uid != static_cast<uint32_t>(::getuid()))
            closed = false;
        else
            ::kill(static_cast<pid_t>(tray.pid), SIGTERM);
    }
    RemoveVigiloShortcuts(this);
    return closed ? 1 : 0;
}

int CDBChild::ClearOnlineLock() {
    return m_pDb ? m_pDb->WriteOnlineLock(QString()) : 0;
}

int CDBChild::ReleaseUnitLocks() {
    if (!m_pDb || !m_pDb->GetOnlineUnitManager())
        return 0;
    SilentStopHost host(m_pDb);
    if (!UnlockOnlineUnits(host))
        return 0;
    return host.Failed() ? 0 : 1;
}
