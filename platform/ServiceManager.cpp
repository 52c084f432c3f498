/*
 * Installs, queries and stops per-user services in two ways: through unit files and systemctl, or
 * through detached processes tracked by a pid file and a named lock. DefaultManager picks one of
 * the two at first use, and a manager given to SetServiceManager takes precedence. Both ways check
 * the name before it becomes part of a path or a command line. Neither remembers a service in
 * memory: its state is read anew at each call, from systemctl or from the pid file, the lock and
 * the process.
 */
#include "platform/ServiceManager.h"

#include "platform/ChildDescriptors.h"
#include "platform/NamedLock.h"
#include "platform/ProcessTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSystemctlTimeoutMs = 20000;
constexpr int kPollMs = 20;

// EROFS counts too: a read-only file system refuses the write just as missing rights do.
bool IsAccessError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Why a file could not be made, as an installation error code.
uint32_t WriteErrorCode(const QString& folder) {
    // errno is read only once access() has failed, which the && ensures. A folder that is merely
    // missing gives ENOENT and so the general code.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 && IsAccessError(errno))
        return ERROR_ACCESS_DENIED;
    return ERROR_GEN_FAILURE;
}

// canonicalFilePath() resolves symbolic links but is empty for a path that does not exist, hence
// the fallback. A program registered through a link is thus compared by its target in
// ReadLiveService.
QString CanonicalProgram(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

bool IsValidServiceName(const QString& name) {
    // Only ASCII passes the loop below, so 200 characters are 200 bytes, and with ".service" added
    // the name stays under the usual 255-byte limit for file names.
    if (name.isEmpty() || name.size() > 200 || name.startsWith(u'.') || name.startsWith(u'-'))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Ranges instead of QChar::isLetter(), which would also accept letters outside ASCII. A
        // slash is refused, so the name cannot point into another folder.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '.' || u == ':' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Example: /opt/50% $a becomes "/opt/50%% $$a", and the outer quotes keep a path with spaces one
// word. Line breaks are not handled here; InstallAndStart refuses them beforehand.
QString QuoteUnitProgramPath(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'\\' || c == u'"')
            quoted += u'\\';
        else if (c == u'%' || c == u'$')
            quoted += c; // "%%" and "$$" stand for the character itself
        quoted += c;
    }
    return quoted + u'"';
}

// --- systemd user units ---

SystemdUserServiceManager::SystemdUserServiceManager(const QString& unitFolder, const QString& systemctl)
    : m_unitFolder(unitFolder), m_systemctl(systemctl) {}

namespace {

// Runs "systemctl --user ..."; its exit code (-1 when it could not run) and standard output.
int RunSystemctl(const QString& systemctl, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(systemctl, QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted(kSystemctlTimeoutMs))
        return -1;
    // The limit counts anew from here: a call may take 20 s to start and 20 s more to finish, then
    // up to one second for the killed process to go.
    if (!process.waitForFinished(kSystemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // After a crash the exit code means nothing, so it becomes -1 and fails the callers'
    // comparison with 0.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString UnitName(const QString& name) {
    return name + QStringLiteral(".service");
}

// "LoadState=loaded\nActiveState=active\n" into its two values.
bool ShowUnit(const QString& systemctl, const QString& name, QByteArray& loadState, QByteArray& activeState) {
    QByteArray output;
    // systemctl show also exits with 0 for a unit it does not know, giving LoadState=not-found.
    // True therefore means only that an answer came; callers must still look at loadState. A
    // property absent from the answer leaves the caller's value as it was.
    if (RunSystemctl(systemctl,
                     {QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState"),
                      QStringLiteral("--"), UnitName(name)},
                     &output) != 0)
        return false;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("LoadState="))
            loadState = line.mid(10).trimmed();
        else if (line.startsWith("ActiveState="))
            activeState = line.mid(12).trimmed();
    }
    return true;
}

} // namespace

// False with error 0 means that the unit is registered but did not start; every failure before the
// start sets a code. The unit file stays after a failed start, so the next installation answers
// ERROR_SERVICE_EXISTS.
bool SystemdUserServiceManager::InstallAndStart(const QString& name, const QString& programPath,
                                                uint32_t& error) {
    error = 0;
    if (!IsValidServiceName(name)) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    // A line break would end the ExecStart= line, and the rest of the path would be read as
    // further unit settings.
    if (programPath.contains(u'\n') || programPath.contains(u'\r')) {
        error = ERROR_BAD_PATHNAME;
        return false;
    }
    const QString unitPath = m_unitFolder + u'/' + UnitName(name);
    QByteArray loadState, activeState;
    // Both are asked because a file may lie here that systemd has not read yet, and a unit of this
    // name may be loaded from another folder.
    if (QFileInfo::exists(unitPath) ||
        (ShowUnit(m_systemctl, name, loadState, activeState) && loadState == "loaded")) {
        error = ERROR_SERVICE_EXISTS;
        return false;
    }
    if (!QDir().mkpath(m_unitFolder)) {
        // The folder could not be made, so the rights that matter are those of its parent.
        error = WriteErrorCode(QFileInfo(m_unitFolder).absolutePath());
        return false;
    }
    // Started on demand: the unit is not enabled, as a demand-start service is not.
    const QString unit = QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=simple\nExecStart=%2 %3\n"
                                        // Only the service is signalled: it stops its collectors
                                        // and waits for their ends.
                                        "KillMode=process\nTimeoutStopSec=%4\nRestart=no\n")
                             .arg(name, QuoteUnitProgramPath(programPath), QLatin1String(kServiceArgument))
                             .arg(kServiceStopTimeoutSec);
    // QSaveFile puts the file in place only at commit(), so systemd never reads a half-written
    // unit.
    QSaveFile file(unitPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(unit.toUtf8()) < 0 || !file.commit()) {
        error = WriteErrorCode(m_unitFolder);
        return false;
    }
    if (RunSystemctl(m_systemctl, {QStringLiteral("daemon-reload")}) != 0) {
        // Left behind, the file would make the next attempt fail with ERROR_SERVICE_EXISTS.
        QFile::remove(unitPath);
        error = ERROR_GEN_FAILURE;
        return false;
    }
    return RunSystemctl(m_systemctl, {QStringLiteral("start"), QStringLiteral("--"), UnitName(name)}) == 0;
}

bool SystemdUserServiceManager::QueryState(const QString& name, int32_t& state) {
    if (!IsValidServiceName(name))
        return false;
    QByteArray loadState, activeState;
    // A unit that is not found or is masked does not count as loaded, and so is no service here.
    if (!ShowUnit(m_systemctl, name, loadState, activeState) || loadState != "loaded")
        return false;
    // A reloading unit still runs. "inactive" and "failed" both end up as SERVICE_STOPPED below.
    if (activeState == "active" || activeState == "reloading")
        state = SERVICE_RUNNING;
    else if (activeState == "activating")
        state = SERVICE_START_PENDING;
    else if (activeState == "deactivating")
        state = SERVICE_STOP_PENDING;
    else
        state = SERVICE_STOPPED;
    return true;
}

bool SystemdUserServiceManager::Stop(const QString& name, int timeoutMs) {
    if (!IsValidServiceName(name))
        return false;
    // "stop" waits for the unit's own stop time-out; the caller's time bounds only the check.
    if (RunSystemctl(m_systemctl, {QStringLiteral("stop"), QStringLiteral("--"), UnitName(name)}) != 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    int32_t state = 0;
    // The loop also ends when the unit is no longer loaded, as QueryState then answers false. The
    // unit file is kept, so a stopped service still has a state, unlike one of the pid-file
    // manager.
    while (QueryState(name, state) && state != SERVICE_STOPPED) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

// --- detached programs with pid files ---

PidFileServiceManager::PidFileServiceManager(const QString& folder) : m_folder(folder) {}

namespace {

// The program path is kept beside the pid because pids are reused: ReadLiveService compares it
// with what the process really runs.
struct PidFile {
    uint32_t pid = 0;
    QString program;
    bool stopping = false;
};

// "<pid>\n<program path>\n" and, once a stop was asked for, "stopping\n".
bool ReadPidFile(const QString& path, PidFile& record) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    bool ok = false;
    record.pid = lines.value(0).toUInt(&ok);
    // Pid 0 is refused because kill() with 0 signals the caller's own process group. A file
    // holding just "123" splits into one part and is refused for want of a program path.
    if (!ok || record.pid == 0 || lines.size() < 2)
        return false;
    record.program = QFile::decodeName(lines[1]);
    record.stopping = lines.value(2) == "stopping";
    return true;
}

// The new record replaces the old one as a whole at commit(), so a reader sees either of them
// complete. encodeName() here pairs with decodeName() in ReadPidFile.
bool WritePidFile(const QString& path, const PidFile& record) {
    QByteArray text = QByteArray::number(record.pid) + '\n' + QFile::encodeName(record.program) + '\n';
    if (record.stopping)
        text += "stopping\n";
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

// Whether the service holds its single-instance lock: one try, given back at once.
constexpr int kStartWaitMs = 3000;

bool InstanceLockHeld(const QString& name) {
    const std::shared_ptr<NamedLock> lock = NamedLock::Create(ServiceInstanceLockName(name));
    // A lock that cannot be made counts as not held, so the service is then taken as not running.
    if (!lock)
        return false;
    // An empty guard means that someone else has the lock. A guard that got it gives it back when
    // the function returns.
    NamedLockGuard held = lock->tryLock(0);
    return !held;
}

// The record of a service that runs: it holds its lock, and the pid file's process is alive
// and runs the registered program.
bool ReadLiveService(const QString& path, const QString& name, PidFile& record) {
    if (!ReadPidFile(path, record) || !InstanceLockHeld(name) || !IsProcessAlive(record.pid))
        return false;
    return GetProcessExePath(record.pid) == CanonicalProgram(record.program);
}

} // namespace

bool PidFileServiceManager::InstallAndStart(const QString& name, const QString& programPath,
                                            uint32_t& error) {
    error = 0;
    if (!IsValidServiceName(name)) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    const QString pidPath = ServicePidFilePath(m_folder, name);
    PidFile record;
    // Only a live service stands in the way; a pid file left by a dead one does not.
    if (ReadLiveService(pidPath, name, record)) {
        error = ERROR_SERVICE_EXISTS;
        return false;
    }
    if (!QDir().mkpath(m_folder) || ::access(QFile::encodeName(m_folder).constData(), W_OK) != 0) {
        error = WriteErrorCode(QFileInfo(m_folder).exists() ? m_folder : QFileInfo(m_folder).absolutePath());
        return false;
    }
    QFile::remove(pidPath); // a stale one
    qint64 pid = 0;
    // Must come before the start, since a child takes over open descriptors at the moment it is
    // created.
    KeepDescriptorsFromChildren();
    if (!QProcess::startDetached(programPath, {QLatin1String(kServiceArgument)},
                                 QFileInfo(programPath).absolutePath(), &pid) ||
        pid <= 0)
        return false; // registered but not started: no error of its own
    record.pid = static_cast<uint32_t>(pid);
    record.program = CanonicalProgram(programPath);
    // The record may still hold what ReadLiveService took from a stale file. A leftover true here
    // would make QueryState report SERVICE_STOP_PENDING for the new process.
    record.stopping = false;
    if (!WritePidFile(pidPath, record)) {
        // A service nobody can find must not keep running.
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        error = WriteErrorCode(m_folder);
        return false;
    }
    // Running means holding the lock: give the new process a moment to take it.
    QElapsedTimer started;
    started.start();
    // Ends at the lock, at the death of the process or after 3 s, and the answer is true in each
    // case. Callers learn from QueryState whether the service runs.
    while (!InstanceLockHeld(name) && IsProcessAlive(record.pid) && started.elapsed() < kStartWaitMs)
        QThread::msleep(kPollMs);
    return true;
}

// Gives just two states, running or stop pending; a service that has ended yields false and not
// SERVICE_STOPPED.
bool PidFileServiceManager::QueryState(const QString& name, int32_t& state) {
    if (!IsValidServiceName(name))
        return false;
    PidFile record;
    // The pid may by now belong to another process: the lock tells whether the service runs.
    if (!ReadLiveService(ServicePidFilePath(m_folder, name), name, record))
        return false;
    state = record.stopping ? SERVICE_STOP_PENDING : SERVICE_RUNNING;
    return true;
}

bool PidFileServiceManager::Stop(const QString& name, int timeoutMs) {
    if (!IsValidServiceName(name))
        return false;
    const QString pidPath = ServicePidFilePath(m_folder, name);
    PidFile record;
    // Nothing live to stop counts as success, and a leftover pid file goes with it.
    if (!ReadLiveService(pidPath, name, record)) {
        QFile::remove(pidPath);
        return true;
    }
    // Written before the signal, so that QueryState, in other processes too, reports
    // SERVICE_STOP_PENDING while the service winds down. A failed write changes only that report;
    // the signal is sent anyway.
    record.stopping = true;
    WritePidFile(pidPath, record);
    ::kill(static_cast<pid_t>(record.pid), SIGTERM);
    QElapsedTimer timer;
    timer.start();
    while (IsProcessAlive(record.pid)) {
        // After a time-out the pid file stays with its mark: the service still shows as stop
        // pending, and a later Stop can signal it again.
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
    QFile::remove(pidPath);
    return true;
}

QString ServicePidFilePath(const QString& folder, const QString& name) {
    return folder + u'/' + name + QStringLiteral(".pid");
}

QString ServiceInstanceLockName(const QString& name) {
    return QStringLiteral("service-") + name;
}

QString ServicePidFileFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// --- the manager in use ---

namespace {

// A plain pointer without a lock: SetServiceManager must not run while another thread asks for the
// manager.
IServiceManager* g_manager = nullptr;

IServiceManager& DefaultManager() {
    // Chosen once for the life of the process; a user systemd that comes up later is not noticed.
    static const std::unique_ptr<IServiceManager> manager = []() -> std::unique_ptr<IServiceManager> {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
        // An empty runtime folder must be ruled out first, or the test would look at
        // /systemd/private in the root.
        if (!runtime.isEmpty() && !systemctl.isEmpty() &&
            QFileInfo::exists(runtime + QStringLiteral("/systemd/private"))) {
            // Usually ~/.config/systemd/user, one of the folders where the user's systemd looks
            // for units.
            const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            return std::make_unique<SystemdUserServiceManager>(config + QStringLiteral("/systemd/user"),
                                                               systemctl);
        }
        return std::make_unique<PidFileServiceManager>(ServicePidFileFolder());
    }();
    return *manager;
}

} // namespace

IServiceManager& GetServiceManager() {
    return g_manager ? *g_manager : DefaultManager();
}

IServiceManager* SetServiceManager(IServiceManager* manager) {
    IServiceManager* previous = g_manager;
    g_manager = manager;
    return previous;
}

} // namespace platform
