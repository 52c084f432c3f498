#include "service/Watchdog.h"

#include "core/FileUtils.h"
#include "core/LogFileThread.h"
#include "online/servicelink/ServiceProtocol.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessTable.h"
#include "platform/ServiceManager.h"
#include "service/CommandHub.h"
#include "service/ServiceLog.h"
#include "service/ServiceSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::atomic<int> g_listeningSocket{platform::kInvalidSocket};

namespace {

// The collector's exit code after a stop that gave queued values up.
constexpr int kCollectorExitValuesLost = 3;

std::mutex g_endLock;
std::condition_variable g_endChanged;
bool g_endSignalled = false;

// Waits up to seconds on the end event; true when it was signalled.
bool WaitForEnd(int seconds) {
    std::unique_lock<std::mutex> held(g_endLock);
    return g_endChanged.wait_for(held, std::chrono::seconds(seconds < 0 ? 0 : seconds),
                                 [] { return g_endSignalled; });
}

bool EndSignalled() {
    std::lock_guard<std::mutex> held(g_endLock);
    return g_endSignalled;
}

void FollowStopToItsEnd(Kx* kx, std::chrono::steady_clock::time_point since, int stoppedPid);

// A collector that stops by itself (a signal) is followed to its end as one the service stopped.
void FollowSelfStop(Kx* kx) {
    if (kx->state != kProcessRunning || kx->stopFollowed || !kx->IsAlive())
        return;
    const std::shared_ptr<CollectorLink> link = kx->Link();
    const auto since = link ? link->PeerStoppingSince() : std::nullopt;
    if (since && !kx->stopFollowed.exchange(true))
        std::thread(FollowStopToItsEnd, kx, *since, kx->processId.load()).detach();
}

// Records are never freed: the pass goes over them outside the table lock, which each check
// takes only to decide and to publish.
void CheckPass() {
    std::vector<Kx*> records;
    {
        std::lock_guard<std::mutex> held(TableLock());
        for (auto& [name, kx] : TheKxTable()) {
            FollowSelfStop(kx);
            records.push_back(kx);
        }
    }
    for (Kx* kx : records)
        kx->CheckAndRestart();
}

QString ProgramIdentity(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// A collector of this database that already runs for this user: the collector program
// whose last "-DB:" argument is the name. 0 when there is none.
int FindRunningCollector(const QString& name) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::ListProcesses(processes))
        return 0;
    const QString program = ProgramIdentity(GetCollectorExePath());
    const uint32_t self = ::geteuid();
    for (const platform::ProcessEntry& process : processes) {
        if (process.uid != self || static_cast<pid_t>(process.pid) == ::getpid())
            continue;
        if (platform::GetProcessExePath(process.pid) != program)
            continue;
        QString db;
        bool found = false;
        for (const QString& argument : platform::GetProcessArguments(static_cast<pid_t>(process.pid)))
            if (argument.startsWith(QLatin1String("-DB:"))) {
                db = argument.mid(4);
                found = true;
            }
        if (found && db == name)
            return static_cast<int>(process.pid);
    }
    return 0;
}

void StartDetached(void (*body)(Kx*), Kx* kx) {
    std::thread(body, kx).detach();
}

// The threads that wait for a started collector's end and relay its standard error: the stop
// of the service waits for them, so that a collector's last lines and its exit are told.
std::mutex g_followersLock;
std::condition_variable g_followersChanged;
int g_followers = 0;

void FollowerStarted() {
    std::lock_guard<std::mutex> held(g_followersLock);
    ++g_followers;
}

void FollowerEnded() {
    {
        std::lock_guard<std::mutex> held(g_followersLock);
        --g_followers;
    }
    g_followersChanged.notify_all();
}

bool WaitForFollowers(int ms) {
    std::unique_lock<std::mutex> held(g_followersLock);
    return g_followersChanged.wait_for(held, std::chrono::milliseconds(ms), [] { return g_followers == 0; });
}

// A line for the service's log and its standard error (the journal under systemd), which may
// take nothing: the line waits for it a bounded time, as for the log.
void TellLine(const QString& text) {
    ServiceLog("%s", qUtf8Printable(text));
    WriteStandardError("Stornet_Service: " + text.toStdString() + '\n');
}

// "... ended with exit code N", on standard error as well unless it is 0: the log may lie on the
// disk that is full.
void TellExitCode(const QString& process, int code) {
    if (code == 0) {
        ServiceLog("%sended with exit code 0", qUtf8Printable(process));
        return;
    }
    TellLine(process + QStringLiteral("ended with exit code %1").arg(code) +
             (code == kCollectorExitValuesLost ? QStringLiteral(" - values were given up") : QString()));
}

// The collectors this service started, which it reaps, and those it took over from an earlier
// service, whose ends it learns through a pidfd, by process id.
struct Adopted {
    QString name;
    std::shared_ptr<CollectorLink> link;
};
std::mutex g_followLock;
std::set<pid_t> g_children;
std::map<pid_t, Adopted> g_adopted;

// A collector ended that nobody stopped (a signal, or it ended by itself): a record that held it
// as running lets it go at once and is to be started again, as the watchdog's next check does
// within its limits. One whose stop is followed is left to that stop.
void ReleaseEndedCollector(pid_t pid) {
    std::lock_guard<std::mutex> held(TableLock());
    for (auto& [name, kx] : TheKxTable())
        if (kx->processId == pid && kx->state == kProcessRunning && !kx->stopFollowed && !kx->IsAlive()) {
            kx->state = kProcessRqStart;
            kx->DropProcess();
            kx->DropLink();
        }
}

// Reaps a collector this service started when it ends, so that no zombie stays, and logs how
// it ended. The handle is the thread's own copy.
void AwaitCollectorEnd(const QString& name, pid_t pid, int handle) {
    siginfo_t info{};
    int rc;
    do {
        rc = ::waitid(P_PIDFD, static_cast<id_t>(handle), &info, WEXITED);
    } while (rc != 0 && errno == EINTR);
    ::close(handle);
    ReleaseEndedCollector(pid);
    const QString process = QStringLiteral("DB %1 process %2 ").arg(name).arg(pid);
    if (rc != 0)
        ServiceLog("%sended - no exit code (%d)", qUtf8Printable(process), errno);
    else if (info.si_code == CLD_EXITED)
        TellExitCode(process, info.si_status);
    else
        TellLine(process + QStringLiteral("ended by signal %1").arg(info.si_status));
    {
        std::lock_guard<std::mutex> held(g_followLock);
        g_children.erase(pid);
    }
    FollowerEnded();
}

} // namespace

int CollectorStopWaitSec(int wdStopSec, int collectorStopToutSec) {
    const int own = std::max(CollectorStopTimeoutSec(collectorStopToutSec, true), 0) + kCollectorForcedEndSec;
    // A longer "WDStopSec" would let systemd end the service first, and with it the wait for the
    // collectors, which then run on unreaped.
    return std::min(std::max(wdStopSec, own), kServiceLongestStopWaitSec);
}

namespace {

// A collector's line as the log has it, "DB <db> - <line>", on standard error as well: the lines
// of collectors that write at once are told apart by their database. Standard error takes one
// whole line after the other, and each waits for it a bounded time only.
void RelayErrorLine(const QString& name, std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.empty())
        return;
    ServiceLog("DB %s - %s", qUtf8Printable(name), line.c_str());
    WriteStandardError("DB " + name.toStdString() + " - " + line + '\n');
}

// A collector's standard error, line by line, into the service's log and onto the service's own
// standard error (the system journal under systemd): it tells there what a stop could not save.
// Ends when every copy of the pipe's other end is closed.
void RelayCollectorErrors(const QString& name, int fd) {
    constexpr size_t kLongestLine = 65536;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            RelayErrorLine(name, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        if (pending.size() > kLongestLine) {
            RelayErrorLine(name, pending);
            pending.clear();
        }
    }
    RelayErrorLine(name, pending);
    ::close(fd);
    FollowerEnded();
}

// A collector that this service did not start: its exit code cannot be read and its standard
// error leads elsewhere, so what it tells on its link as it exits stands for both.
void AwaitAdoptedCollectorEnd(pid_t pid, int handle) {
    platform::WaitProcessHandle(handle, -1);
    platform::CloseProcessHandle(handle);
    ReleaseEndedCollector(pid);
    Adopted adopted;
    {
        std::lock_guard<std::mutex> held(g_followLock);
        const auto it = g_adopted.find(pid);
        if (it != g_adopted.end()) {
            adopted = it->second;
            g_adopted.erase(it);
        }
    }
    ServiceMessage end;
    bool told = false;
    // Its last message lies in the connection's buffer by now, and the link's reader takes it
    // before it sees the connection closed.
    if (adopted.link) {
        adopted.link->WaitForEnd(2000, end, told);
        adopted.link->Shut();
    }
    const QString process = QStringLiteral("DB %1 process %2 ").arg(adopted.name).arg(pid);
    bool number = false;
    const int code = end.Get("code").toInt(&number);
    if (told && number) {
        const QString loss = end.Get("told");
        if (!loss.isEmpty())
            RelayErrorLine(adopted.name, loss.toStdString());
        TellExitCode(process, code);
    } else {
        ServiceLog("%sended - it told no exit code", qUtf8Printable(process));
    }
    FollowerEnded();
}

} // namespace

void FollowCollector(const QString& name, int pid, const std::shared_ptr<CollectorLink>& link) {
    std::lock_guard<std::mutex> held(g_followLock);
    if (g_children.count(pid) != 0)
        return;
    if (const auto it = g_adopted.find(pid); it != g_adopted.end()) {
        // Registered anew (after a lost connection, or under a new partition's name).
        it->second = {name, link};
        return;
    }
    const int handle = platform::OpenProcessHandle(pid);
    if (handle < 0)
        return;
    g_adopted[pid] = {name, link};
    FollowerStarted();
    std::thread(AwaitAdoptedCollectorEnd, static_cast<pid_t>(pid), handle).detach();
}

uint64_t SteadyMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Never destroyed, as the records: detached threads may use them while the process ends.
KxTable& TheKxTable() {
    static auto* table = new KxTable;
    return *table;
}

std::mutex& TableLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

void SignalEndEvent() {
    {
        std::lock_guard<std::mutex> held(g_endLock);
        g_endSignalled = true;
    }
    g_endChanged.notify_all();
}

Kx::Kx(const QString& name_, const QString& mode_) : name(name_), mode(mode_) {
    state = ModeRunsCollector(mode) ? kProcessRunning : kProcessStopped;
}

bool Kx::IsAlive() const {
    return platform::IsProcessHandleAlive(processHandle.load());
}

void Kx::DropProcess() {
    // Own children are reaped by the thread that waits for their end.
    platform::CloseProcessHandle(processHandle.exchange(-1));
    processId = 0;
}

// Called by the watchdog alone, without the table lock: service.ini and /proc are read outside
// it, and what they decide is published under it only while the record is still as it was read
// (a console's start or stop, or a registration, may have changed it meanwhile).
void Kx::CheckAndRestart() {
    // Besides the ones to run: one whose collector ended unasked, and one whose last start failed,
    // which are started again within the limits.
    const auto due = [this] {
        return state == kProcessRunning || (state == kProcessRqStart && !startUnderWay) ||
               (state == kProcessStarting && !startUnderWay && !startError.isEmpty());
    };
    if (state != kProcessRunning) {
        std::lock_guard<std::mutex> held(TableLock());
        if (!due())
            return;
    }
    const uint64_t now = SteadyMs();
    if (IsAlive()) {
        if (now - lastStart > static_cast<uint64_t>(GetWDStartRunningOKSec()) * 1000 && startCount > 1) {
            startCount = 0;
            lastStart = 0;
        }
        return;
    }
    if (lastStart != 0 && startCount > static_cast<uint32_t>(GetWDMaxStarts())) {
        // Given up: it is not started again by the watchdog.
        std::lock_guard<std::mutex> held(TableLock());
        if (!IsAlive() && (state == kProcessRunning || (state == kProcessRqStart && !startUnderWay))) {
            state = kProcessStopped;
            DropProcess();
        }
        return;
    }
    if (lastStart != 0 && now - lastStart <= static_cast<uint64_t>(GetWDMaxStartTimeOutSec()) * 1000)
        return;
    QString db;
    {
        std::lock_guard<std::mutex> held(TableLock());
        db = name;
    }
    // One that still runs (from before a restart of the service, or slow to stop) is not
    // started twice: it registers by itself.
    const int running = FindRunningCollector(db);
    const int found = running ? platform::OpenProcessHandle(running) : -1;
    bool starting = false;
    {
        std::lock_guard<std::mutex> held(TableLock());
        if (!due() || IsAlive() || name != db) {
            platform::CloseProcessHandle(found);
            return;
        }
        if (found >= 0) {
            DropProcess();
            processHandle = found;
            processId = running;
            state = kProcessRunning;
        } else {
            ++startCount;
            lastStart = now;
            state = kProcessRqStart;
            DropProcess();
            startUnderWay = true;
            stopDuringStart = false;
            starting = true;
        }
    }
    if (!starting)
        return;
    ServiceLog("DB %s should be runnig - Starting it (%u)", qUtf8Printable(db), startCount.load());
    ServiceLog("DB %s start rq", qUtf8Printable(db));
    StartDetached(StartCollectorProcess, this);
}

void Kx::RequestStart(const QString& newMode) {
    ServiceLog("DB %s start rq - mode:%s", qUtf8Printable(name), qUtf8Printable(newMode));
    mode = newMode;
    startError.clear();
    state = kProcessRqStart;
    // The start under way (not yet holding its process, or it would be alive) carries on
    // instead of a stop it met: a second one would start a second collector.
    if (startUnderWay) {
        stopDuringStart = false;
        return;
    }
    DropProcess();
    startUnderWay = true;
    stopDuringStart = false;
    StartDetached(StartCollectorProcess, this);
}

void Kx::RequestStop(bool keep) {
    state = kProcessRqStop;
    // A stopped database has no failed start to tell.
    startError.clear();
    ServiceLog("DB %s stop rq - %d", qUtf8Printable(name), keep ? 1 : 0);
    if (!keep)
        mode = QStringLiteral("stopped");
    if (startUnderWay)
        stopDuringStart = true;
    if (processHandle >= 0)
        StartDetached(StopCollectorProcess, this);
    else if (!startUnderWay)
        state = kProcessStopped;
}

std::shared_ptr<CollectorLink> Kx::Link() {
    std::shared_ptr<CollectorLink> link;
    {
        std::lock_guard<std::mutex> held(m_linkLock);
        link = m_link;
    }
    // A collector that closed its link (registering again, or ended) is reached by its next one.
    return link && !link->Ended() ? link : nullptr;
}

void Kx::DropLink() {
    std::shared_ptr<CollectorLink> link;
    {
        std::lock_guard<std::mutex> held(m_linkLock);
        link.swap(m_link);
    }
    if (link)
        link->Leave();
}

void Kx::AttachProcess(const std::shared_ptr<CollectorLink>& newLink, int pid, int handle) {
    std::shared_ptr<CollectorLink> previous = newLink;
    {
        std::lock_guard<std::mutex> held(m_linkLock);
        m_link.swap(previous);
    }
    if (previous && previous != newLink)
        previous->Leave();
    const int oldHandle = processHandle.exchange(handle);
    if (oldHandle >= 0 && oldHandle != handle)
        platform::CloseProcessHandle(oldHandle);
    processId = pid;
    startError.clear();
    state = kProcessRunning;
}

CollectorLink::Outcome ExchangeWithCollector(Kx* kx, ServiceMessage& message) {
    if (kx->state == kProcessRqStop || kx->state == kProcessStopping)
        return CollectorLink::Outcome::Stopping;
    const std::shared_ptr<CollectorLink> link = kx->Link();
    if (!link) {
        message.SetError(QStringLiteral("not connected"));
        return CollectorLink::Outcome::Failed;
    }
    return link->Exchange(message, kCollectorReplyWaitMs);
}

namespace {

// Under the table lock: ends a start that a stop met before it had its process.
bool EndStartIfStopped(Kx* kx) {
    if (!kx->stopDuringStart)
        return false;
    kx->startUnderWay = false;
    kx->stopDuringStart = false;
    kx->state = kProcessStopped;
    return true;
}

// Lets a test hold a start between its answer and its process: while the file that
// ORVEX_SERVICE_START_GATE names exists, and 10 s at most.
void PassStartGate() {
    static const QString gate = qEnvironmentVariable("ORVEX_SERVICE_START_GATE");
    for (int i = 0; !gate.isEmpty() && i < 1000 && QFileInfo::exists(gate); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

void StartCollectorProcess(Kx* kx) {
    QString name, mode;
    bool stopped = false;
    {
        std::lock_guard<std::mutex> held(TableLock());
        stopped = EndStartIfStopped(kx);
        if (!stopped)
            kx->state = kProcessStarting;
        name = kx->name;
        mode = kx->mode;
    }
    const auto tellStopped = [&] { ServiceLog("DB %s stopped before its start", qUtf8Printable(name)); };
    if (stopped) {
        tellStopped();
        return;
    }
    const QString program = GetCollectorExePath();
    const QString parameters = QStringLiteral("-DB:\"%1\" -MODE:\"%2\"").arg(name, mode);
    // A start that failed says why until a start succeeds; the watchdog tries again at its next
    // check within its limits (the program may be back by then). One that a stop met stays stopped.
    const auto failed = [kx](const QString& why) {
        std::lock_guard<std::mutex> held(TableLock());
        const bool stop = kx->stopDuringStart;
        kx->startUnderWay = false;
        kx->stopDuringStart = false;
        kx->startError = stop ? QString() : why;
        kx->state = stop ? kProcessStopped : kProcessStarting;
    };
    if (!FileExists(program)) {
        ServiceLog("File %s was not found !!!", qUtf8Printable(program));
        failed(QStringLiteral("file %1 not found").arg(program));
        return;
    }
    PassStartGate();
    ServiceLog("Starting - '%s' '%s'", qUtf8Printable(program), qUtf8Printable(parameters));
    pid_t pid = -1;
    int handle = -1;
    int error = 0;
    int errors[2] = {-1, -1};
    if (::pipe2(errors, O_CLOEXEC) != 0)
        errors[0] = errors[1] = -1;
    {
        // The collector may register before this thread runs again, and the hub looks its
        // process up under the table lock: the record holds it by then. Else one that registers
        // under another name gets a record of its own, and this one lists it as running too.
        // A stop from here on finds the process and stops it on a thread of its own.
        std::lock_guard<std::mutex> held(TableLock());
        stopped = EndStartIfStopped(kx);
        if (!stopped) {
            pid = platform::SpawnDetachedProcess(
                program, {QStringLiteral("-DB:") + name, QStringLiteral("-MODE:") + mode}, errors[1]);
            handle = pid > 0 ? platform::OpenProcessHandle(pid) : -1;
            error = errno;
        }
        if (pid > 0) {
            std::lock_guard<std::mutex> following(g_followLock);
            g_children.insert(pid);
        }
        if (pid > 0 && handle >= 0) {
            const int previous = kx->processHandle.exchange(handle);
            if (previous >= 0)
                platform::CloseProcessHandle(previous);
            kx->processId = pid;
        }
    }
    if (errors[1] >= 0)
        ::close(errors[1]);
    if (pid > 0 && errors[0] >= 0) {
        FollowerStarted();
        std::thread(RelayCollectorErrors, name, errors[0]).detach();
    } else if (errors[0] >= 0) {
        ::close(errors[0]);
    }
    if (stopped) {
        tellStopped();
        return;
    }
    if (pid > 0) {
        // Its own handle: the record's is closed when the record drops the process.
        const int own = handle >= 0 ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0) : platform::OpenProcessHandle(pid);
        if (own >= 0) {
            FollowerStarted();
            std::thread(AwaitCollectorEnd, name, pid, own).detach();
        }
    }
    const bool started = pid > 0 && handle >= 0;
    if (started) {
        ServiceLog("Started Handle:%d", handle);
        ServiceLog("Started PID:%d - '%s'", static_cast<int>(pid), qUtf8Printable(parameters));
    } else {
        ServiceLog("Err - Starting - %d '%s'", error, qUtf8Printable(parameters));
        if (pid <= 0) {
            failed(
                QStringLiteral("%1 (error %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error));
            return;
        }
    }
    std::lock_guard<std::mutex> held(TableLock());
    // A stop met during the start has its process by now, or ended the start: no run is published.
    const bool stop = kx->stopDuringStart;
    kx->startUnderWay = false;
    kx->stopDuringStart = false;
    if (started)
        kx->startError.clear();
    if (started && !stop) {
        kx->mode = QStringLiteral("continue");
        // One that has ended already, before its reaper could find it running, is let go as the
        // reaper would.
        if (kx->IsAlive()) {
            kx->state = kProcessRunning;
        } else {
            kx->state = kProcessRqStart;
            kx->DropProcess();
        }
    } else if (!started && stop) {
        kx->state = kProcessStopped;
    }
}

namespace {

// The record's link; for a process that has none yet (just started, or registering again after a
// lost connection) it is awaited until the deadline, so that the process is stopped the orderly
// way rather than killed with what it holds. Its registration marks the record running: the stop
// marks it stopping again.
std::shared_ptr<CollectorLink> AwaitLink(Kx* kx, std::chrono::steady_clock::time_point until) {
    std::shared_ptr<CollectorLink> link = kx->Link();
    while (!link && kx->IsAlive() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        link = kx->Link();
    }
    if (link)
        kx->state = kProcessStopping;
    return link;
}

} // namespace

void StopCollectorProcess(Kx* kx) {
    kx->state = kProcessStopping;
    QString name;
    int pid = 0;
    {
        std::lock_guard<std::mutex> held(TableLock());
        name = kx->name;
        pid = kx->processId;
    }
    if (kx->stopFollowed.exchange(true)) {
        ServiceLog("DB %s is stopping already", qUtf8Printable(name));
        return;
    }
    ServiceLog("DB %s Sending stop signal", qUtf8Printable(name));
    auto since = std::chrono::steady_clock::now();
    const int waitSec = CollectorStopWaitSec(GetWDStopSec(), GetCollectorStopToutSec());
    const auto until = since + std::min(std::chrono::milliseconds(kCollectorReplyWaitMs),
                                        std::chrono::milliseconds(waitSec * 1000) / 2);
    ServiceMessage message(QStringLiteral("STOP"));
    std::shared_ptr<CollectorLink> link = AwaitLink(kx, until);
    // A link that ends under the stop (the collector registering again) leaves the stop to its
    // next one, within the same deadline.
    CollectorLink::Outcome outcome = CollectorLink::Outcome::Failed;
    while (link) {
        message = ServiceMessage(QStringLiteral("STOP"));
        outcome = link->Exchange(message, kCollectorReplyWaitMs, true);
        if (outcome != CollectorLink::Outcome::Failed || !link->Ended() ||
            std::chrono::steady_clock::now() >= until)
            break;
        if (const std::shared_ptr<CollectorLink> next = AwaitLink(kx, until))
            link = next;
        else
            break;
    }
    if (link) {
        switch (outcome) {
        case CollectorLink::Outcome::Replied:
            ServiceLog("DB %s successfully stopped", qUtf8Printable(name));
            break;
        case CollectorLink::Outcome::Stopping:
            ServiceLog("DB %s is stopping already", qUtf8Printable(name));
            break;
        case CollectorLink::Outcome::Failed:
            ServiceLog("DB %s Cant send command - %d", qUtf8Printable(name), errno);
            TerminateCollectorProcess(kx);
            break;
        }
        since = link->StoppingSince().value_or(since);
    } else {
        ServiceLog("DB %s process is not connected terminating", qUtf8Printable(name));
        TerminateCollectorProcess(kx);
    }
    // Its end message is still read, for a collector that this service did not start.
    kx->DropLink();
    FollowStopToItsEnd(kx, since, pid);
}

namespace {

// With kx->stopFollowed taken, which it gives back: waits for the record's process to end until
// CollectorStopWaitSec after since, then ends it by force (its reaper or its link logs the end);
// during the service's own stop that stop's wait ends it. The record lets the process go only
// once it has ended, and is stopped then unless it was only the collector's own stop. One that
// registered again meanwhile and does not stop is left running. Only the process that was
// stopped (stoppedPid) is followed: one started after its end is not.
void FollowStopToItsEnd(Kx* kx, std::chrono::steady_clock::time_point since, int stoppedPid) {
    QString name;
    const int pid = stoppedPid;
    int handle = -1;
    std::shared_ptr<CollectorLink> followed;
    {
        std::lock_guard<std::mutex> held(TableLock());
        name = kx->name;
        followed = kx->Link();
        const bool same = kx->processId == pid;
        if (same && kx->processHandle >= 0)
            handle = ::fcntl(kx->processHandle, F_DUPFD_CLOEXEC, 0);
        if (same && handle < 0 && (kx->state == kProcessRqStop || kx->state == kProcessStopping))
            kx->state = kProcessStopped;
        // Given back under the table lock, so that a stop after a start that follows finds it free.
        if (handle < 0)
            kx->stopFollowed = false;
    }
    if (handle < 0)
        return;
    const int waitSec = CollectorStopWaitSec(GetWDStopSec(), GetCollectorStopToutSec());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        since + std::chrono::seconds(waitSec) - std::chrono::steady_clock::now());
    bool ended = platform::WaitProcessHandle(handle, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    const std::shared_ptr<CollectorLink> current = kx->Link();
    const bool runsAgain = current && current != followed && !current->StoppingSince();
    if (!ended && !runsAgain && !EndSignalled()) {
        // The end first: telling it may take its time.
        const bool killed = platform::SignalProcessHandle(handle, SIGKILL) || errno == ESRCH;
        TellLine(QStringLiteral("DB %1 process %2 did not end within %3 sec of its stop - ended by force")
                     .arg(name)
                     .arg(pid)
                     .arg(waitSec));
        if (killed)
            ended = platform::WaitProcessHandle(handle, 1000);
    }
    platform::CloseProcessHandle(handle);
    std::lock_guard<std::mutex> held(TableLock());
    if (ended && kx->processId == pid) {
        if (kx->state == kProcessRqStop || kx->state == kProcessStopping)
            kx->state = kProcessStopped;
        else if (kx->state == kProcessRunning)
            kx->state = kProcessRqStart; // its own stop: the watchdog starts it again
        kx->DropProcess();
        kx->DropLink();
    }
    kx->stopFollowed = false;
}

} // namespace

void TerminateCollectorProcess(Kx* kx) {
    QString name;
    {
        std::lock_guard<std::mutex> held(TableLock());
        name = kx->name;
    }
    const int handle = kx->processHandle;
    // Only processes that the service started or verified as its collectors are held. The end
    // first, its line after: telling it may take its time.
    const bool killed = handle >= 0 && (platform::SignalProcessHandle(handle, SIGKILL) || errno == ESRCH);
    const int error = errno;
    TellLine(QStringLiteral("DB %1 Terminating process").arg(name));
    if (handle < 0)
        return;
    if (!killed) {
        ServiceLog("DB %s Err Terminating(%d)", qUtf8Printable(name), error);
        return;
    }
    if (platform::WaitProcessHandle(handle, 1000))
        ServiceLog("DB %s Process successfully terminated", qUtf8Printable(name));
    else
        ServiceLog("DB %s Err Terminating(%d)", qUtf8Printable(name), ETIMEDOUT);
}

bool PrepareWatchdog(int& port, int& error) {
    ServiceLog("Watchdog running...");
    std::vector<DatabaseEntry> entries;
    QString iniError;
    ReadDatabaseList(entries, iniError);
    if (!iniError.isEmpty())
        ServiceLog("Ini err: %s", qUtf8Printable(iniError));
    {
        std::lock_guard<std::mutex> held(TableLock());
        for (const DatabaseEntry& entry : entries)
            TheKxTable()[entry.name] = new Kx(entry.name, entry.mode);
        ServiceLog("%d DB's prepared for running", static_cast<int>(TheKxTable().size()));
    }
    port = GetServiceSocket();
    platform::ListenStage stage;
    const platform::SocketHandle listening =
        platform::ListenTcpSocket(GetServiceBindIP().toUtf8(), static_cast<uint32_t>(port), stage);
    if (listening == platform::kInvalidSocket) {
        error = errno;
        const char* format = stage == platform::ListenStage::Create ? "Creating socket on port %d ERROR : %d"
                             : stage == platform::ListenStage::Bind
                                 ? "Binding socket on port %d ERROR : %d"
                                 : "Listening socket on port %d ERROR : %d";
        ServiceLog(format, port, error);
        return false;
    }
    g_listeningSocket = listening;
    ServiceLog("Listening socket on port %d STARTED", port);
    return true;
}

void WatchdogThread() {
    // Nobody could reach a service without its port: it does not run without one.
    std::thread server;
    if (g_listeningSocket != platform::kInvalidSocket)
        server = std::thread(ServerThread);

    const int firstWait = GetWDWaitForRunningKxSec();
    ServiceLog("Waiting %d sec for running Kx to obtain info...", firstWait);
    if (!WaitForEnd(firstWait)) {
        CheckPass();
        ServiceLog("Starting wd loop (%d sec)...", GetWDLoopTimeoutSec());
        while (!WaitForEnd(GetWDLoopTimeoutSec()))
            CheckPass();
    }

    ServiceLog("End RQ Catched");
    ServiceLog("Stopping incoming communication");
    int socket = g_listeningSocket.exchange(platform::kInvalidSocket);
    platform::CloseSocket(socket);
    if (server.joinable())
        server.join();
    ServiceLog("Stopping db process");
    // The ends are awaited on handles of their own: a stop thread drops the record's one.
    std::vector<std::pair<QString, int>> handles;
    std::vector<QString> kept;
    {
        std::lock_guard<std::mutex> held(TableLock());
        for (auto& [name, kx] : TheKxTable())
            if (kx->IsAlive()) {
                const int copy = ::fcntl(kx->processHandle, F_DUPFD_CLOEXEC, 0);
                if (copy >= 0)
                    handles.emplace_back(name, copy);
                // One that a console stopped keeps the mode it was given.
                if (kx->state != kProcessRqStop && kx->state != kProcessStopping) {
                    kx->RequestStop(true);
                    kept.push_back(name);
                }
            }
    }
    // Started again with the next service; written while they stop, outside the table lock, and
    // never waited for past the profile's wait.
    {
        const std::unique_lock<std::timed_mutex> writing = TakeModeWriteLock();
        // After a failure the others would wait in vain as well: they are told the same.
        QString error = writing ? QString() : ModeWriteBusyText();
        for (const QString& name : kept)
            if (!error.isEmpty() || !SaveDatabaseMode(name, QStringLiteral("continue"), &error))
                ServiceLog("DB %s mode not saved - %s", qUtf8Printable(name), qUtf8Printable(error));
    }
    // A collector left behind would hold its database and its lock, and tell what its stop
    // could not save to nobody: the service ends only after its collectors.
    const int waitSec = CollectorStopWaitSec(GetWDStopSec(), GetCollectorStopToutSec());
    const uint64_t begin = SteadyMs();
    const uint64_t limit = static_cast<uint64_t>(waitSec) * 1000;
    for (;;) {
        bool anyAlive = false;
        for (const auto& [name, handle] : handles)
            anyAlive = anyAlive || platform::IsProcessHandleAlive(handle);
        if (!anyAlive) {
            ServiceLog("DB process were stopped");
            break;
        }
        if (SteadyMs() - begin >= limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // All ended first, then told and awaited: the forced end takes a second, however many are
    // left, and telling it may take its time.
    std::vector<int> killed;
    std::vector<QString> forced;
    for (const auto& [name, handle] : handles) {
        if (!platform::IsProcessHandleAlive(handle))
            continue;
        forced.push_back(name);
        if (platform::SignalProcessHandle(handle, SIGKILL) || errno == ESRCH)
            killed.push_back(handle);
    }
    for (const QString& name : forced)
        TellLine(QStringLiteral("DB %1 did not end within %2 sec of the stop - ended by force")
                     .arg(name)
                     .arg(waitSec));
    const uint64_t killedAt = SteadyMs();
    for (int handle : killed) {
        const uint64_t spent = SteadyMs() - killedAt;
        platform::WaitProcessHandle(handle, spent >= 1000 ? 0 : static_cast<int>(1000 - spent));
    }
    for (const auto& [name, handle] : handles)
        platform::CloseProcessHandle(handle);
    // Their last lines relayed and their ends logged; a pipe that a child of a collector still
    // holds open does not keep the service.
    if (!WaitForFollowers(2000))
        ServiceLog("Collector output still open at the end");
    if (const int64_t lost = StandardErrorLinesLeftOut(); lost > 0)
        ServiceLog("%lld lines could not be written to standard error", static_cast<long long>(lost));
}
