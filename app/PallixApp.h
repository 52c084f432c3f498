#pragma once

#include "app/MainFrame.h"
#include "model/gui/DbErrorMB.h"
#include "platform/ui/App.h"
#include "platform/ui/CmdRouter.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <Qt>

class CDbList;
class QSocketNotifier;

// The line and exit code of a start without a graphical display.
inline const QString kNoDisplayMessage =
    QStringLiteral("Orvex needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set). Start it on a "
                   "graphical desktop, or with QT_QPA_PLATFORM=offscreen to run it without windows.");
constexpr int kNoDisplayExitCode = 1;

// The application object of the main program: its whole start-up in InitInstance and its
// shut-down in ExitInstance. main constructs it and runs it.
class CPallixApp : public platform::ui::App, public platform::ui::CmdTarget {
    DECLARE_CMD_MAP()
public:
    static inline const QString kInstanceLockName =
        QStringLiteral("Orvex_2014_749154F3-E30A-46DE-B2A7-544EC88DEFD1");
    static inline const QString kAppUserModelId = QStringLiteral("Quelm.Pallix.NoVersion");
    // dwData of a second instance's file argument.
    static constexpr uint32_t kCopyDataFileArgument = 0x45A88C;
    static constexpr int ID_APP_ABOUT = 57664;

    CPallixApp();
    ~CPallixApp() override;

    // Hides the main window and closes it; ExitInstance then starts the program again,
    // elevated when asked. A program that could not be started is told, and nothing closes.
    void RequestRestart(bool elevated);
    void RestartElevated() { RequestRestart(true); }
    void CloseMainWindow();
    // The About box, modal.
    void OnAppAbout();

    CMainFrame* GetMainFrame() const;
    // A frame made outside the start-up (a test's): termination signals end it as they end
    // the frame of the start-up.
    void EndFrameOnTermination(CMainFrame* frame);
    // --- the frame title (MainFrameAutoRefresh.cpp) ---
    // The main frame rebuilds its title (after a login or logout); nothing without a frame.
    void UpdateMainFrameTitle();
    // The configured databases; null before the start-up reads them.
    CDbList* GetDbList() const { return m_dbList.get(); }
    const QString& GetFileArgument() const { return m_fileArgument; }
    bool IsRestartRequested() const { return m_restartRequested; }

    // --- the start-up database (OpenDb.cpp) ---
    // Command 57616 + i: opens the i-th configured database (with the read right).
    void OnOpenListedDatabase(uint32_t id);
    // With the frame shown: the file argument or, after a login where accounts are on, the
    // default database; else the open-database dialog when "OnStartOpenDlg" is set.
    void OpenStartupDatabase();
    // The back-ends and the databases of db.ini, in a new list; 2 for a db.ini of a newer
    // format (the list then stays empty), else 1.
    int LoadDatabaseList();

protected:
    bool InitInstance() override;
    int ExitInstance() override;

private:
    bool RunStartup();
    void TakeInstanceOrHandOver();
    void LoadLanguage();
    void WatchTerminationSignals();
    void OnTerminationSignal();
    // The orderly end after a signal, its bound armed by the signal itself; a wait that holds closes ends
    // first, cut short where it can be.
    void BeginTermination();
    // The unsaved pages kept for the next start, once in a run.
    void KeepPagesOnce();
    // Before an end that may be forced: the settings that the frame's end saves (the view modes
    // the next start begins in among them). On the GUI thread, which changes them.
    void KeepSettings();
    // At a second signal: what the first keeps is kept, and the process ends now.
    [[noreturn]] void EndAtOnce();
    // Once a termination signal has come: ends every open question, then closes the frame.
    void EndOnTermination();
    // The process ends at the latest kTerminationBoundMs after the first signal, and
    // kSecondSignalBoundMs after a second, counted from the signal itself by a thread the
    // handler wakes, whatever the GUI thread waits on; the exit stops the watch.
    void StartTerminationBound();
    void WatchTerminationBound();
    void EndTerminationBound();
    static constexpr int kTerminationBoundMs = 5000;
    static constexpr int kSecondSignalBoundMs = 1000;
    // The most the bound waits for work that must finish before the process ends.
    static constexpr int kKeepBoundMs = 60000;
    static constexpr int kTerminationPollMs = 20;
    static constexpr int kClosePostAgainMs = 500;
    // A SIGTERM or SIGINT has come before the main window existed.
    bool StopRequested();
    // Reads the font database in a thread while the start-up goes on; Join waits for it.
    void StartFontReader();
    void JoinFontReader();
    // Reads the language file the settings name into the profile cache in a thread while Qt
    // starts; LoadLanguage waits for it and then finds the file read.
    void StartLanguageReader();
    void JoinLanguageReader();

    bool m_restartRequested = false;
    bool m_restartElevated = false;
    bool m_stopRequested = false;
    bool m_otherInstanceRuns = false;
    bool m_startupDone = false;
    bool m_terminating = false;
    QElapsedTimer m_closePosted;
    QString m_fileArgument;
    CDbErrorMB m_dbErrorSink;
    std::unique_ptr<CDbList> m_dbList;
    QPointer<CMainFrame> m_mainFrame;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    std::thread m_fontReader;
    std::thread m_languageReader;
    // Ends the process should the close after a termination signal not end it in time.
    std::thread m_terminationBound;
    std::mutex m_terminationMutex;
    bool m_exitReached = false;
};

CPallixApp* GetPallixApp();

// Writes the no-display line to standard error and the log when neither QT_QPA_PLATFORM
// nor DISPLAY nor WAYLAND_DISPLAY is set; false then.
bool CheckGraphicalDisplay();

// The rounding policy of the "DpiAwareness" setting; none for 0 and anything outside 1 to 5.
std::optional<Qt::HighDpiScaleFactorRoundingPolicy> DpiRoundingPolicy(int dpiAwareness);

// The first argument after the program that does not begin with "-", every double quote
// and apostrophe removed; empty when there is none.
QString FileArgumentFromArguments(const QStringList& arguments);

// The "-ai(" option of the command line (program path and arguments joined by blanks): when
// present, stores the AI assistant values (elevated only) and ends the process; true then,
// for an exit function that a test put in place and that returns.
bool HandleAiOption(const QString& commandLine);

// Ends the process on the paths that end it directly; tests replace it (null restores exit).
using ProcessExitFunction = std::function<void(int code)>;
void SetProcessExitFunction(ProcessExitFunction exitFunction);
void ExitProgramProcess(int code);

// The sample database "Orvex.vxb" and db.ini from the installation's backups when missing.
bool PrepareSampleDatabase();
bool RestoreDbIni();

// A task-modal box with the caption "TODO:", without owner.
void ShowTodoMessage(const QString& text);
