#pragma once

#include "online/servicelink/ServiceProtocol.h"
#include "platform/ServiceManager.h"
#include "service/CollectorLink.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// One managed collector process per database. Records live until the process ends: one
// taken out of the table is not freed, so a thread that looked it up may still use it.
class Kx {
public:
    Kx(const QString& name, const QString& mode);
    virtual ~Kx() = default;

    // Changed only under the table lock.
    QString name;
    QString mode;
    // Why the last start of the collector failed (its program missing or not runnable); empty
    // once a start or a stop is asked. The console's list tells it.
    QString startError;

    std::atomic<int> processHandle{-1}; // a pidfd
    std::atomic<int> processId{0};
    std::atomic<int> state{kProcessStopped};
    std::atomic<uint32_t> startCount{0};
    std::atomic<uint64_t> lastStart{0};
    // A thread follows the process's stop to its end.
    std::atomic<bool> stopFollowed{false};
    // Under the table lock: a start thread is under way, and a stop came while it was: the
    // start then stops what it starts (or, once a stop thread has the process, leaves it to
    // that) and publishes no run.
    bool startUnderWay = false;
    bool stopDuringStart = false;

    void CheckAndRestart();
    void RequestStart(const QString& newMode);
    void RequestStop(bool keep);
    // Binds a verified collector's link and its process (an open pidfd) to the record.
    void AttachProcess(const std::shared_ptr<CollectorLink>& newLink, int pid, int handle);
    bool IsAlive() const;
    // Drops the process handle (closing it).
    void DropProcess();
    // The collector's link; null while none is attached and once its connection has ended.
    std::shared_ptr<CollectorLink> Link();
    // Takes the link off the record and leaves it.
    void DropLink();

private:
    std::mutex m_linkLock;
    std::shared_ptr<CollectorLink> m_link;
};

// Ordered by name; guarded by TableLock().
using KxTable = std::map<QString, Kx*>;
KxTable& TheKxTable();
std::mutex& TableLock();

void StartCollectorProcess(Kx* kx);
// Asks the collector to stop and follows it to its end: the record holds the process, listed as
// stopping, until it has ended, by itself within CollectorStopWaitSec of the stop's beginning or
// by force then. One that is followed already is left to that.
void StopCollectorProcess(Kx* kx);
void TerminateCollectorProcess(Kx* kx);
// A verified collector has registered with its link (under the table lock): one that this
// service did not start is followed to its end, which is logged with the exit code and the count
// it tells over the link as it exits, as the end of a collector it started.
void FollowCollector(const QString& name, int pid, const std::shared_ptr<CollectorLink>& link);
// Sends one request to the record's collector, waiting at most the collector reply time, and
// only for an exchange with the same collector. Stopping at once while the collector stops, as
// the service asked it to or as it told by itself.
CollectorLink::Outcome ExchangeWithCollector(Kx* kx, ServiceMessage& message);

// The time the service's stop waits for its collectors: as long as their own stop may take (the
// stop time-out they keep under the service, after which a collector ends by itself and tells
// what it gave up, and the forced end's room), at least "WDStopSec", and never past
// kServiceLongestStopWaitSec.
int CollectorStopWaitSec(int wdStopSec, int collectorStopToutSec);

// The watchdog's first steps, before its thread: the table from the database list and the hub's
// listening socket. False, with the port and the system's error code, when the port cannot be
// used: nothing has been started then.
bool PrepareWatchdog(int& port, int& error);
// The watchdog thread's body, after PrepareWatchdog; returns after SignalEndEvent and its stop
// sequence.
void WatchdogThread();
void SignalEndEvent();
// Milliseconds of a steady clock.
uint64_t SteadyMs();
// The listening socket of the hub; kInvalidSocket once closed.
extern std::atomic<int> g_listeningSocket;
