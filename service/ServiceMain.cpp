/*
 * Runs the program as the service or as a command-line client, depending on its arguments. The
 * service face blocks its control signals, takes the single-instance lock, writes the pid file and
 * calls ServiceStart, which opens the log, records the settings and starts the watchdog thread.
 * The main thread then waits in sigwait until SIGTERM or SIGINT leads to ServiceStop, which ends
 * that thread and closes the log.
 */
#include "service/ServiceMain.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "platform/CrashReport.h"
#include "platform/FileVersionStamp.h"
#include "platform/NamedLock.h"
#include "platform/ServiceManager.h"
#include "service/ServiceLog.h"
#include "service/ServiceSettings.h"
#include "service/Watchdog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kServiceName = QStringLiteral("Quelm_Kx");
// Started at the end of a successful ServiceStart and joined in ServiceStop. It must not be
// joinable when the process's globals are destroyed: std::thread would call std::terminate.
std::thread g_watchdog;

} // namespace

QString VersionText(const QString& path) {
    uint16_t numbers[4] = {};
    if (platform::ReadFileVersionStamp(path, numbers))
        return QString::asprintf("%s|%d.%d.%d.%d", qUtf8Printable(path), numbers[0], numbers[1], numbers[2],
                                 numbers[3]);
    struct stat info {};
    // The number tells two cases apart: ENOENT when stat fails for whatever reason, ENODATA when
    // the file is there but gave no version stamp.
    const int error = ::stat(QFile::encodeName(path).constData(), &info) != 0 ? ENOENT : ENODATA;
    return QString::asprintf("%s|can't get ver(%d)", qUtf8Printable(path), error);
}

bool ServiceStart() {
    // The result is not checked: with the log closed ServiceLog does nothing, and the start goes
    // on without it.
    OpenServiceLog();
    ServiceLog("===============");
    uint16_t v[4] = {};
    if (platform::ReadFileVersionStamp(GetModuleFilePath(), v))
        ServiceLog("Kx Service ver %d.%d.%d.%d running..", v[0], v[1], v[2], v[3]);
    else
        ServiceLog("Kx Service running..");
    ServiceLog("Starting WD");
    ServiceLog("Cfg KxExe: %s", qUtf8Printable(GetCollectorExePath()));
    ServiceLog("Cfg IP:'%s' PORT:%d", qUtf8Printable(GetServiceComputerIP()), GetServiceSocket());
    ServiceLog("Cfg BindIP:'%s'", qUtf8Printable(GetServiceBindIP()));
    ServiceLog("Cfg WDLoopTimeoutSec:%d", GetWDLoopTimeoutSec());
    ServiceLog("Cfg WDMaxStarts:%d", GetWDMaxStarts());
    ServiceLog("Cfg WDMaxStartTimeOutSec:%d", GetWDMaxStartTimeOutSec());
    ServiceLog("Cfg WDStartRunningOKSec:%d", GetWDStartRunningOKSec());
    // Beside the log: the current folder of a service that systemd starts is not the program's.
    const QString dump = GetLogFolder() + u'/' + GetModuleFileTitle() + QStringLiteral(".dmp");
    ServiceLog("Dump:%s", qUtf8Printable(dump));
    // Needs the log opened above, since before that the descriptor is still -1.
    platform::InstallFatalSignalReport(ServiceLogDescriptor(), dump);
    int port = 0;
    int error = 0;
    // Done before the thread exists, so a port that cannot be used ends the start with nothing to
    // join.
    if (!PrepareWatchdog(port, error)) {
        // Told where its starter sees it too: standard error, besides the log.
        const QByteArray why = QString::fromLocal8Bit(std::strerror(error)).toUtf8();
        std::fprintf(stderr, "Stornet_Service: port %d cannot be used (%s, error %d): the service ends\n",
                     port, why.constData(), error);
        std::fflush(stderr);
        ServiceLog("Kx Service cannot listen on port %d (%s) - ending", port, why.constData());
        CloseServiceLog();
        return false;
    }
    g_watchdog = std::thread(WatchdogThread);
    return true;
}

void ServiceStop() {
    ServiceLog("Kx Service Stop RQ");
    // The signal must come before the join, which waits for WatchdogThread to return. The log
    // stays open until after it, so that lines written while the watchdog ends are kept.
    SignalEndEvent();
    if (g_watchdog.joinable())
        g_watchdog.join();
    ServiceLog("Kx Service Stopped");
    CloseServiceLog();
}

int RunServiceFace(int argc, char** argv) {
    // The controls come to sigwait on this thread; every thread started later inherits the mask.
    sigset_t controls;
    sigemptyset(&controls);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&controls, signal);
    // sigwait needs these signals blocked; left unblocked, SIGTERM would end the process by its
    // default action, without ServiceStop.
    pthread_sigmask(SIG_BLOCK, &controls, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    // After QCoreApplication, whose constructor sets the locale from the environment on Unix; the
    // decimal point stays a dot.
    std::setlocale(LC_NUMERIC, "C");

    // Two services would each start a collector for every database.
    const std::shared_ptr<platform::NamedLock> lock =
        platform::NamedLock::Create(platform::ServiceInstanceLockName(kServiceName));
    platform::NamedLockGuard instance = lock ? lock->tryLock(1000) : platform::NamedLockGuard();
    // A lock that could not be created ends here like one held elsewhere, before the log or pid
    // file is touched. The guard lives until this function returns, so the lock covers the stop
    // too.
    if (!instance)
        return 0;
    const QString folder = platform::ServicePidFileFolder();
    const QString pidPath = folder.isEmpty() ? QString() : platform::ServicePidFilePath(folder, kServiceName);
    if (!folder.isEmpty()) {
        // QSaveFile replaces the file only at commit, so a reader never meets half of it. A
        // failure here does not keep the service from starting.
        QSaveFile pidFile(pidPath);
        const QByteArray text = QByteArray::number(static_cast<int>(::getpid())) + '\n' +
                                QFile::encodeName(GetModuleFilePath()) + '\n';
        if (pidFile.open(QIODevice::WriteOnly) && pidFile.write(text) == text.size())
            pidFile.commit();
    }

    if (!ServiceStart()) {
        if (!pidPath.isEmpty())
            QFile::remove(pidPath);
        return 1;
    }
    for (;;) {
        int signal = 0;
        // sigwait returns its error number instead of setting errno; a failed wait is simply
        // repeated.
        if (sigwait(&controls, &signal) != 0)
            continue;
        if (signal == SIGTERM || signal == SIGINT)
            break;
        // Every other control is ignored.
    }
    ServiceStop();
    return 0;
}

int ServiceEntry(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], platform::kServiceArgument) == 0)
            return RunServiceFace(argc, argv);
    return ServiceCommandClient(argc, argv);
}
