/*
 * Starts the tray program, runs its window modally inside InitInstance and, if asked, starts the
 * program anew at the end. InitInstance returns false on every path, as by then the window's run
 * is over or never began. SIGTERM travels through a non-blocking pipe that the Qt event loop
 * watches. ExitInstance drops the watcher first and then releases the lock.
 */
#include "tray/VigiloApp.h"

#include "platform/ShellLauncher.h"
#include "tray/TrayUtils.h"
#include "tray/VigiloDlg.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGTERM asks the program to close its window: the handler writes a byte, the GUI thread
// reads it and ends the dialog.
int g_signalPipe[2] = {-1, -1};

// Calls write alone, which a signal handler may do, and puts errno back for the code it
// interrupted. On a full pipe the write fails at once, and the bytes already waiting wake the
// reader anyway.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CVigiloApp::CVigiloApp() = default;

CVigiloApp::~CVigiloApp() = default;

CVigiloApp* CVigiloApp::Instance() {
    return dynamic_cast<CVigiloApp*>(App::Instance());
}

void CVigiloApp::RequestRestart() {
    // Set before the window ends, because ReleaseAndRestart looks at it after the modal run.
    m_restart = true;
    if (m_dialog)
        m_dialog->ConfirmExit(true);
}

void CVigiloApp::WatchTerminationSignals() {
    // A pipe made by an earlier call is used again.
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_signalNotifier.get(), &QSocketNotifier::activated, m_signalNotifier.get(), [this] {
        char bytes[16];
        // Emptied completely, so several signals in a row lead to one EndRun.
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_dialog)
            m_dialog->EndRun(platform::ui::IDOK);
    });
}

bool CVigiloApp::InitInstance() {
    QApplication* application = CreateGuiApplication();
    if (!application)
        return false;
    // Comes after the application object, whose creation takes the locale from the environment; a
    // decimal comma would change how C functions read and write numbers.
    std::setlocale(LC_NUMERIC, "C");
    // The window hides behind its icon: that must not end the program.
    application->setQuitOnLastWindowClosed(false);
    const bool multiInstance = GetArguments().mid(1).contains(QStringLiteral("-mi"));
    if (!multiInstance && !TryTakeInstanceLock(kInstanceLockName))
        return false;
    WatchTerminationSignals();
    CVigiloDlg dialog;
    m_dialog = &dialog;
    dialog.DoModal();
    m_dialog = nullptr;
    return false;
}

int CVigiloApp::ExitInstance() {
    m_signalNotifier.reset();
    ReleaseAndRestart();
    return 0;
}

void CVigiloApp::ReleaseAndRestart() {
    // The lock goes first: the new process would otherwise find it taken and end in InitInstance.
    ReleaseInstanceLock();
    if (!m_restart)
        return;
    // Cleared so that a second call does not start another process.
    m_restart = false;
    const QString program = GetModulePath();
    if (!program.isEmpty() && PathExistsAttr(program))
        platform::GetShellLauncher().StartDetached(program, {});
}
