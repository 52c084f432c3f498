#include "app/PallixApp.h"

#include "app/AboutDlg.h"
#include "app/AiSettingsStore.h"
#include "app/CrashHandler.h"
#include "app/DbChild.h"
#include "app/FirstRunDlg.h"
#include "app/InfoDlg.h"
#include "app/MainFrame.h"
#include "app/SettingsHooks.h"
#include "app/ShellVerbs.h"
#include "app/TerminationKeeps.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/AppDbDialogs.h"
#include "app/dbtools/ProgressDlg.h"
#include "controls/DragFormats.h"
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/MessageBoxCheck.h"
#include "core/CurlLibrary.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/InternetUtils.h"
#include "core/ParallelFor.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramVersion.h"
#include "core/ShellUtils.h"
#include "core/StrSection.h"
#include "core/WindowsVersion.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/gui/PictureCodecQt.h"
#include "database/sqlite/SqliteDb.h"
#include "dialogs/cell/CellEditData.h"
#include "graphs/families/FamilySetup.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/PrivateProfile.h"
#include "platform/ProcessEnd.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"
#include "settings/VirtualUnitLauncher.h"
#include "tools/RecordAnalysis.h"
#include "tools/ToolMessages.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

using namespace platform::ui;

namespace {

// The self-pipe of SIGTERM and SIGINT: the handler only writes a byte, the GUI thread reads.
int g_signalPipe[2] = {-1, -1};
// The handler also wakes the watch of the end's bound, which runs whatever the GUI thread waits
// on, and counts the signals for it.
sem_t g_signalPosted;
bool g_signalPostedMade = false;
std::atomic<int> g_signalsCaught{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");

void OnSignal(int) {
    const int saved = errno;
    // A wait under way that can end early sees this at once, whether or not it runs the loop.
    platform::AskProcessEnd();
    g_signalsCaught.fetch_add(1, std::memory_order_relaxed);
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
    if (g_signalPostedMade)
        ::sem_post(&g_signalPosted);
    errno = saved;
}

void InstallSignalPipe() {
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_signalPostedMade = ::sem_init(&g_signalPosted, 0, 0) == 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// How many signals came since the last call.
int TakeSignals() {
    if (g_signalPipe[0] < 0)
        return 0;
    int count = 0;
    char buffer[64];
    for (ssize_t n; (n = ::read(g_signalPipe[0], buffer, sizeof(buffer))) > 0;)
        count += int(n);
    return count;
}

// A dialog ends as cancelled; a question box without a Cancel button ignores a close.
void CancelModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

ProcessExitFunction& ExitFunction() {
    static ProcessExitFunction function;
    return function;
}

// The settings' language file in the language folder; empty when it is not there.
QString SelectedLanguageFile(const QString& fileName) {
    const QString selected = GetLanguageFolder() + QLatin1Char('/') + fileName;
    return !fileName.isEmpty() && FileExists(selected) ? selected : QString();
}

void EnsureFolder(const QString& folder, const QString& logFormat = {}) {
    if (PathExists(folder))
        return;
    if (!logFormat.isEmpty())
        WriteLog(logFormat, folder);
    CreateFolderPath(folder);
}

} // namespace

CPallixApp::CPallixApp() {
    // Hardware threads less one, at least one: the calling thread of a parallel loop works too.
    const int limit = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    QThreadPool::globalInstance()->setMaxThreadCount(limit);
    ParallelDefaultPool()->setMaxThreadCount(limit);
    InstallSignalPipe();
    StartTerminationBound();
    InitSockets();
}

CPallixApp::~CPallixApp() {
    EndTerminationBound();
    JoinLanguageReader();
    JoinFontReader();
}

void CPallixApp::StartFontReader() {
    // The first text the frame measures reads the system's font configuration, which takes
    // about as long as the steps up to the frame; Qt's font database serialises its users.
    if (!m_fontReader.joinable())
        m_fontReader = std::thread([] { (void)QFontDatabase::families(); });
}

void CPallixApp::JoinFontReader() {
    if (m_fontReader.joinable())
        m_fontReader.join();
}

void CPallixApp::StartLanguageReader() {
    // Parsing the language file takes milliseconds, and Qt's start mostly waits for its
    // libraries and the display. The load itself still reads the settings as they are then.
    TextPair language;
    g_UserGlobalSettings.ReadTextPair(QStringLiteral("Param"), QStringLiteral("Language"), language, {});
    QString file = SelectedLanguageFile(language.second);
    if (file.isEmpty())
        file = GetLanguageFolder() + QStringLiteral("/eng.lng");
    if (!m_languageReader.joinable())
        m_languageReader = std::thread(
            [file] { platform::ReadPrivateProfile(file, [](const platform::PrivateProfileReader&) {}); });
}

void CPallixApp::JoinLanguageReader() {
    if (m_languageReader.joinable())
        m_languageReader.join();
}

CPallixApp* GetPallixApp() {
    return dynamic_cast<CPallixApp*>(App::Instance());
}

BEGIN_CMD_MAP(CPallixApp, platform::ui::CmdTarget)
ON_CMD(ID_APP_ABOUT, OnAppAbout)
ON_CMD_RANGE(CMainFrame::ID_OPEN_LISTED_FIRST, CMainFrame::ID_OPEN_LISTED_LAST, OnOpenListedDatabase)
END_CMD_MAP()

CMainFrame* CPallixApp::GetMainFrame() const {
    if (m_mainFrame)
        return m_mainFrame.data();
    // A frame made outside the start-up makes itself the main window when it is created.
    return dynamic_cast<CMainFrame*>(GetMainWnd());
}

bool CPallixApp::StopRequested() {
    if (const int taken = TakeSignals()) {
        if (m_stopRequested || taken > 1)
            EndAtOnce();
        m_stopRequested = true;
    }
    return m_stopRequested;
}

void CPallixApp::WatchTerminationSignals() {
    if (g_signalPipe[0] < 0)
        return;
    m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated, m_signalNotifier.get(),
                     [this] { OnTerminationSignal(); });
}

void CPallixApp::EndFrameOnTermination(CMainFrame* frame) {
    m_mainFrame = frame;
    termination::WatchPagesOf(frame);
    m_startupDone = true;
    if (!m_signalNotifier)
        WatchTerminationSignals();
}

void CPallixApp::OnTerminationSignal() {
    const int taken = TakeSignals();
    if (taken == 0)
        return;
    // A second signal: whoever sent it does not wait for the orderly end.
    if (m_terminating || m_stopRequested || taken > 1) {
        EndAtOnce();
        return;
    }
    // While the start-up still opens its first database the frame stays: the start-up closes
    // it once its steps are done.
    if (m_startupDone && m_mainFrame && m_mainFrame->GetSafeHwnd()) {
        BeginTermination();
        return;
    }
    // Still starting: the start-up ends at its next step; a dialog it shows is cancelled.
    m_stopRequested = true;
    if (QWidget* modal = QApplication::activeModalWidget())
        CancelModal(modal);
}

void CPallixApp::BeginTermination() {
    if (!m_mainFrame || !m_mainFrame->GetSafeHwnd())
        return;
    // A logout or a service manager waits a few seconds only: the program ends without a
    // question, and what a question would have saved is kept for the next start. The bound runs
    // from the signal, whatever wait is under way.
    m_terminating = true;
    platform::AskProcessEnd();
    WriteLog(QStringLiteral("Termination signal: ending without questions"));
    KeepPagesOnce();
    KeepSettings();
    EndOnTermination();
}

void CPallixApp::KeepPagesOnce() {
    if (!m_mainFrame)
        return;
    // The end's bound keeps the pages itself should this keep not come in time, and waits for it
    // once it has begun.
    const termination::PagesKeepClaim claim;
    if (!claim)
        return;
    for (CDBChild* db : m_mainFrame->GetDbChildren())
        db->KeepPagesForNextStart();
}

void CPallixApp::KeepSettings() {
    // What stands in for the frame's end: without a frame the start-up may not have read the
    // settings yet, and a save would write its defaults over them.
    if (!m_mainFrame)
        return;
    // Saved again at the frame's end, should the end come to it; the bound, which would end the
    // process in the middle, waits for this save, whose wait for the file's lock has its own bound.
    const termination::KeepSection section;
    m_mainFrame->KeepViewModesForNextStart();
    g_UserGlobalSettings.Save();
}

void CPallixApp::EndAtOnce() {
    KeepPagesOnce();
    KeepSettings();
    WriteLog(QStringLiteral("Second termination signal: Orvex ends now"));
    CloseLog();
    ::_exit(1);
}

void CPallixApp::EndOnTermination() {
    // A dialog open now, or one that the closing raises, is cancelled; the frame is closed once
    // no dialog runs a loop of its own, and again should a cancelled question have kept it. A
    // wait that runs events (the start of a collector) is on the stack: the end cut it short,
    // and what follows it (the release of the online lock) still runs before the close.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        CancelModal(modal);
    } else if (CloseHold::Active()) {
        // The wait's own end comes first; the bound holds meanwhile.
    } else if (m_mainFrame && m_mainFrame->GetSafeHwnd() && m_mainFrame->isVisible() &&
               !m_closePosted.isValid()) {
        m_closePosted.start();
        PostMsg(m_mainFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    } else if (m_closePosted.isValid() && m_closePosted.elapsed() > kClosePostAgainMs) {
        m_closePosted.invalidate();
    }
    QTimer::singleShot(kTerminationPollMs, m_signalNotifier.get(), [this] { EndOnTermination(); });
}

void CPallixApp::StartTerminationBound() {
    if (m_terminationBound.joinable() || !g_signalPostedMade)
        return;
    m_terminationBound = std::thread([this] { WatchTerminationBound(); });
}

void CPallixApp::WatchTerminationBound() {
    using Clock = std::chrono::steady_clock;
    int handled = 0;
    std::optional<Clock::time_point> end;
    for (;;) {
        int rc = 0;
        if (end) {
            const auto since = end->time_since_epoch();
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
            const timespec at{
                time_t(seconds.count()),
                long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
            // The steady clock is the monotonic one.
            rc = ::sem_clockwait(&g_signalPosted, CLOCK_MONOTONIC, &at);
        } else {
            rc = ::sem_wait(&g_signalPosted);
        }
        const int error = rc == 0 ? 0 : errno;
        if (error == EINTR)
            continue;
        {
            std::lock_guard lock(m_terminationMutex);
            if (m_exitReached)
                return;
        }
        if (rc == 0) {
            const int caught = g_signalsCaught.load(std::memory_order_relaxed);
            if (caught == handled)
                continue;
            handled = caught;
            // A second signal leaves the GUI thread a moment to keep the pages, no more.
            const Clock::time_point bound =
                Clock::now() +
                std::chrono::milliseconds(caught > 1 ? kSecondSignalBoundMs : kTerminationBoundMs);
            end = end ? std::min(*end, bound) : bound;
            continue;
        }
        // Something still waits (a worker, a peer, the GUI thread itself): the process ends here,
        // once what the end must keep is kept. Work that must finish (the release of the online
        // mark) is waited for within its own bound after a first signal; a second does not wait,
        // and as the GUI thread may be the one that waits, the bound itself watches for it.
        const int bound = handled > 1 ? kSecondSignalBoundMs : kTerminationBoundMs;
        const auto secondSignal = [first = handled] {
            return first == 1 && g_signalsCaught.load(std::memory_order_relaxed) > 1;
        };
        if (handled == 1 && !termination::WaitForSections(0)) {
            WriteLog(QStringLiteral("Orvex did not end within %d ms of the termination signal; it ends once "
                                    "what it must keep is kept"),
                     bound);
            const bool kept = termination::WaitForSections(kKeepBoundMs, secondSignal, kTerminationPollMs);
            if (!kept && secondSignal())
                WriteLog(
                    QStringLiteral("A second termination signal ended the wait for what Orvex must keep"));
            else if (!kept)
                WriteLog(QStringLiteral("What Orvex must keep was not kept within %d ms more"), kKeepBoundMs);
            std::lock_guard lock(m_terminationMutex);
            if (m_exitReached)
                return;
        }
        // Pages the GUI thread keeps at this moment are waited for: within the keep's bound after a
        // first signal, within the second's after a second.
        bool pagesKept = false;
        if (handled == 1 && !secondSignal())
            pagesKept = termination::KeepPagesFromCopies(kKeepBoundMs, secondSignal, kTerminationPollMs);
        if (!pagesKept && (handled > 1 || secondSignal()))
            pagesKept = termination::KeepPagesFromCopies(kSecondSignalBoundMs);
        if (!pagesKept)
            WriteLog(QStringLiteral("The unsaved pages of Orvex were still being kept when it ended"));
        WriteLog(QStringLiteral("Orvex did not end within %d ms of the termination signal; it ends now"),
                 bound);
        CloseLog();
        ::_exit(1);
    }
}

void CPallixApp::EndTerminationBound() {
    {
        std::lock_guard lock(m_terminationMutex);
        m_exitReached = true;
    }
    if (g_signalPostedMade)
        ::sem_post(&g_signalPosted);
    if (m_terminationBound.joinable())
        m_terminationBound.join();
}

bool CPallixApp::InitInstance() {
    return RunStartup();
}

bool CPallixApp::RunStartup() {
    cUserGlobalSettings& settings = g_UserGlobalSettings;

    // 1. The log.
    InitLog();
    // Everything the crash handler writes is prepared now; it reads its two settings at the crash.
    InstallCrashHandler();
    WriteLog(QStringLiteral("---------"));
    WriteLog(QStringLiteral("Orvex Start (version: %s; user: %s)"), GetProgramVersionText(),
             GetWindowsUserName());

    // 2. The elevated instance that stores the AI values ends here.
    if (HandleAiOption(GetArguments().join(QLatin1Char(' '))))
        return false;

    // 4. The scaling policy, which Qt takes only before its application exists.
    if (const auto policy = DpiRoundingPolicy(settings.ReadDpiAwarenessSetting()))
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(*policy);

    if (!CheckGraphicalDisplay()) {
        CloseLog();
        ExitProgramProcess(kNoDisplayExitCode);
        return false;
    }
    if (StopRequested())
        return false;

    // 3. The application, with the C numeric rules back after Qt has set the locale. The
    // font reader starts as soon as Qt's platform exists, while the application's own
    // set-up goes on.
    StartLanguageReader();
    qAddPreRoutine([] {
        if (CPallixApp* app = GetPallixApp())
            app->StartFontReader();
    });
    CreateGuiApplication();
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setDesktopFileName(kAppUserModelId);
    WatchTerminationSignals();

    // 5. Drawing styles. libcurl is opened and started at its first use (core/CurlLibrary).
    g_FixedGdiSet.Init();
    g_GraphStyleSet.Load();

    // 6. Settings.
    InstallSettingsHooks();
    // The graph windows ask the logged-in user's rights through their floor.
    graph_rights::SetQueries([] { return g_UserAccounts.CanEditData(); },
                             [] { return g_UserAccounts.CanEditDatabase(); });
    // The cells' picture items are decoded and encoded through Qt.
    RegisterQtPictureCodec();
    SetStrMessageSink([](const QString& caption, const QString& text) {
        ShowMessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
    });
    // The window-free tools show their boxes without an owner.
    SetToolMessageHook([](const QString& text, const QString& caption, uint32_t type) {
        return ShowMessageBox(nullptr, text, caption, type);
    });
    // The cell dialog's Analyze button opens the record in the virtual unit.
    SetRecordAnalysisHandler(
        [](CDataCell* cell, int32_t recordId) { AnalyseRecordInVirtualUnit(cell, recordId); });
    settings.UpgradeSettingsFormat();
    if (settings.EnsureSettingsFile()) {
        WriteLog(QStringLiteral("Initialize Settings"));
        settings.Load();
        {
            FSet::InitSettingsDlg firstRun(nullptr);
            firstRun.DoModal();
        }
        settings.Load();
        g_strManager.RegisterAllSections();
        FindVirtualUnitInstallation();
    } else {
        settings.Load();
        g_strManager.RegisterAllSections();
        CheckVirtualUnitSettings();
    }
    // A crash since the last start left its marker; the settings record it now.
    TakeCrashMarker();
    if (StopRequested())
        return false;

    // 7. The process's standard error is its console.
    if (settings.DebugConsole && !::isatty(STDERR_FILENO))
        ShowMessageBox(nullptr, QStringLiteral("Failed to create the console!"), QString(),
                       MB_OK | MB_ICONWARNING);

    // 8. and 9. Folders and the sample database.
    EnsureFolder(GetDataFolder(), QStringLiteral("Creating DataDirectory :%s"));
    EnsureFolder(GetDatabaseFolder(), QStringLiteral("Creating DbDirectory :%s"));
    PrepareSampleDatabase();
    // The family search reads its constants once the program folder is known.
    InitFamilySetup();

    // 10. and 11.
    LoadLanguage();
    m_fileArgument = FileArgumentFromArguments(GetArguments());
    if (StopRequested())
        return false;

    // 12. One program at a time; a second one hands its argument over and ends.
    if (settings.OneInstance) {
        TakeInstanceOrHandOver();
        if (m_otherInstanceRuns)
            return false;
    }

    // 13. and 14. The service link starts with its own part; the database list.
    WriteLog(QStringLiteral("Starting online...."));
    // --- service link: start ---
    StartServiceLink();
    // --- service link: end ---
    // The data layer's new and add database dialogs are the program's windows.
    static CAppDbDialogs dbDialogs([] { return GetPallixApp() ? GetPallixApp()->GetDbList() : nullptr; });
    SetDbDialogs(&dbDialogs);
    const int dbListResult = LoadDatabaseList();

    // 15. The program does not run without the English texts.
    const QString englishFile = GetLanguageFolder() + QStringLiteral("/eng.lng");
    if (!FileExists(englishFile)) {
        ShowMessageBox(nullptr, FormatString(u"Language file '%s' for found!", englishFile),
                       QStringLiteral("Error"), MB_OK);
        JoinFontReader();
        ExitProgramProcess(0);
        return false;
    }

    // 16. The drag formats; long jobs run under the progress dialog.
    RegisterDragFormats();
    RegisterProgressDialogRunner();
    if (StopRequested())
        return false;

    // 19.
    if (settings.InfoDlgOnStartup)
        ShowInfoWindow(4000);
    if (StopRequested())
        return false;

    // 20.
    g_UserAccounts.Load(GetDataFolder());

    // 21. The main frame; the lock holder listens for hand-overs from its first paint on.
    auto* frame = new CMainFrame(m_fileArgument);
    if (!frame->LoadFrame(WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return false;
    }
    m_mainFrame = frame;
    termination::WatchPagesOf(frame);
    SetMainWnd(frame);
    frame->show();
    frame->update();
    // The frame paints now rather than in the open's progress loop: the open first writes
    // and syncs db.ini, and the window need not wait for the disk. User input waits for
    // that loop, as before. The start-up goes on with the frame: a close waits for its end.
    {
        CloseHold hold;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A hand-over is read by the loops that follow, so the listening socket need not delay the paint.
    if (HoldsInstanceLock())
        StartHandOverServer(CMainFrame::kWindowClassName);

    // 22.
    if (dbListResult == 2)
        ShowMessageBox(frame, g_strCommon.msgNewrDbIniVer, g_strCommon.Warning, MB_OK | MB_ICONWARNING);

    // 23.
    OpenStartupDatabase();

    // 24.
    if (!IsWindows7OrLater() && settings.DisplayWinXPWar) {
        MessageWithCheck box(nullptr, g_strCommon.Warning,
                             FormatString(g_strCommon.msgOldWinVersion, g_strCommon.Title),
                             g_strCommon.NotShowAgain, false);
        const bool checked = box.DoModal() == IDOK && box.m_bChecked;
        settings.DisplayWinXPWar = checked ? 0 : 1;
    }

    // 25.
    ReportCrashAtStartup();

    // 26.
    if (settings.CheckUpdate != 2)
        frame->StartUpdateCheck(0, 0, 0);

    // A signal during the steps above closes the frame as soon as the loop runs.
    m_startupDone = true;
    if (StopRequested())
        PostMsg(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    return true;
}

int CPallixApp::LoadDatabaseList() {
    m_dbList = std::make_unique<CDbList>(&m_dbErrorSink);
    m_dbList->BuildPrototypeList(g_UserGlobalSettings.DispAllDbDrivers != 0);
    int result = 0;
    m_dbList->Load(result);
    SetProgramDbList(m_dbList.get());
    return result;
}

void CPallixApp::LoadLanguage() {
    JoinLanguageReader();
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    if (const QString selected = SelectedLanguageFile(settings.Language.second); !selected.isEmpty()) {
        g_strManager.LoadLanguageFile(selected);
        return;
    }
    const QString english = GetLanguageFolder() + QStringLiteral("/eng.lng");
    if (FileExists(english)) {
        g_strManager.LoadLanguageFile(english);
        settings.SetLanguage({QStringLiteral("English"), QStringLiteral("eng.lng")});
    } else {
        settings.SetLanguage({QStringLiteral("---"), QString()});
        ShowMessageBox(nullptr, FormatString(u"Language file '%s' not found! Using english.", english),
                       QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    }
    settings.Save();
}

void CPallixApp::TakeInstanceOrHandOver() {
    if (TryTakeInstanceLock(kInstanceLockName))
        return;
    m_otherInstanceRuns = true;
    WriteLog(QStringLiteral("Orvex is already running"));
    if (!m_fileArgument.isEmpty()) {
        const QByteArray bytes(reinterpret_cast<const char*>(m_fileArgument.utf16()),
                               m_fileArgument.size() * 2);
        SendCopyDataToRunningInstance(CMainFrame::kWindowClassName, kCopyDataFileArgument, bytes);
    } else {
        BringRunningInstanceToFront(CMainFrame::kWindowClassName);
    }
}

int CPallixApp::ExitInstance() {
    JoinLanguageReader();
    JoinFontReader();
    WriteLog(QStringLiteral("Orvex Stop..."));
    WriteLog(QStringLiteral("Online stop"));
    // --- service link: stop ---
    StopServiceLink();
    // --- service link: end ---

    CurlCleanup();

    // The frame and the databases go while the application still exists.
    if (m_mainFrame) {
        m_mainFrame->DestroyWindow();
        delete m_mainFrame.data();
    }
    SetDbDialogs(nullptr);
    SetProgramDbList(nullptr);
    m_dbList.reset();
    m_signalNotifier.reset();

    StopHandOverServer();
    ReleaseInstanceLock();

    // The lock is free before the new program looks for it.
    QString whyNot;
    if (m_restartRequested && !RunProgram(GetModuleFilePath(), QString(), m_restartElevated, whyNot)) {
        WriteLog(whyNot);
        ShowMessageBox(nullptr, whyNot, g_strCommon.Error, MB_OK | MB_ICONERROR);
    }

    CleanupSockets();
    EndTerminationBound();
    CloseLog();
    return App::ExitInstance();
}

void CPallixApp::RequestRestart(bool elevated) {
    // Told while the program still runs: once it has ended, nothing would bring it back.
    QString whyNot;
    if (!CanRunProgram(GetModuleFilePath(), elevated, whyNot)) {
        QWidget* modal = QApplication::activeModalWidget();
        ShowMessageBox(modal ? modal : GetMainWnd(), whyNot, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    if (QWidget* main = GetMainWnd()) {
        main->hide();
        main->repaint();
    }
    m_restartRequested = true;
    m_restartElevated = elevated;
    CloseMainWindow();
}

void CPallixApp::CloseMainWindow() {
    if (const HWnd main = HandleOf(GetMainWnd()))
        PostMsg(main, WM_CLOSE, 0, 0);
}

void CPallixApp::OnAppAbout() {
    CAboutDlg dialog(GetMainWnd());
    dialog.DoModal();
}

bool CheckGraphicalDisplay() {
    const auto isSet = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    std::fprintf(stderr, "%s\n", kNoDisplayMessage.toLocal8Bit().constData());
    std::fflush(stderr);
    WriteLogText(kNoDisplayMessage);
    return false;
}

std::optional<Qt::HighDpiScaleFactorRoundingPolicy> DpiRoundingPolicy(int dpiAwareness) {
    switch (dpiAwareness) {
    case 1:
    case 5:
        return Qt::HighDpiScaleFactorRoundingPolicy::Round;
    case 2:
        return Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor;
    case 3:
    case 4:
        return Qt::HighDpiScaleFactorRoundingPolicy::PassThrough;
    default:
        return std::nullopt;
    }
}

QString FileArgumentFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-')))
            continue;
        QString file = arguments[i];
        file.remove(QLatin1Char('"'));
        file.remove(QLatin1Char('\''));
        return file;
    }
    return {};
}

bool HandleAiOption(const QString& commandLine) {
    const qsizetype at = commandLine.indexOf(QLatin1String("-ai("));
    if (at < 0)
        return false;
    int enabled = 0, userChange = 0, level = 0;
    // The blank of the pattern matches any white space, also none, as the Windows scanner does.
    const int read = std::sscanf(commandLine.mid(at).toUtf8().constData(), "-ai(%d, %d,%d)", &enabled,
                                 &userChange, &level);
    if (read < 3) {
        WriteLog(QStringLiteral("AICFG Parsed :%d ?"), std::max(read, 0));
        CloseLog();
        ExitProgramProcess(1);
        return true;
    }
    WriteLog(QStringLiteral("AICFG (%d,%d,%d)"), enabled, userChange, level);
    if (!IsAiStoreElevated()) {
        WriteLog(QStringLiteral("User is not an admin!"));
        ExitProgramProcess(1);
        return true;
    }
    StoreAiConfig(g_UserGlobalSettings, enabled != 0 ? 1 : 0, userChange != 0 ? 1 : 0, level);
    SetPellanContext(g_UserGlobalSettings, level);
    CloseLog();
    ExitProgramProcess(0);
    return true;
}

void SetProcessExitFunction(ProcessExitFunction exitFunction) {
    ExitFunction() = std::move(exitFunction);
}

void ExitProgramProcess(int code) {
    if (ExitFunction())
        ExitFunction()(code);
    else
        std::exit(code);
}

bool PrepareSampleDatabase() {
    const QString dbFolder = GetDatabaseFolder();
    if (FileExists(dbFolder + QStringLiteral("/Orvex.vxb")) ||
        FileExists(dbFolder + QStringLiteral("/Orvex_2014.vxb")))
        return RestoreDbIni();
    const QString backup = GetProgramDataSubfolder() + QStringLiteral("/demoDbBckp.dat");
    if (!FileExists(backup))
        return false;
    EnsureFolder(GetDataFolder());
    EnsureFolder(dbFolder);
    const QString target = dbFolder + QStringLiteral("/Orvex.vxb");
    // The journal of an earlier file of that name would be applied to the sample.
    CSqliteDb::RemoveJournalFiles(target);
    if (!CopyFileComplete(backup, target))
        return false;
    RestoreDbIni();
    return true;
}

bool RestoreDbIni() {
    EnsureFolder(GetDataFolder());
    const QString dbIni = GetDbIniPath();
    if (FileExists(dbIni))
        return true;
    const QString backup = GetProgramDataSubfolder() + QStringLiteral("/dbIniBckp.ini");
    return FileExists(backup) && CopyFileComplete(backup, dbIni);
}

void ShowTodoMessage(const QString& text) {
    ShowMessageBox(nullptr, text, QStringLiteral("TODO:"), MB_OK | MB_TASKMODAL);
}
