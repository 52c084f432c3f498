#include "collector/UnitCollection.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/IDbError.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

std::mutex DisconnectTimesLock;
std::map<QString, DisconnectTime> DisconnectTimes;
std::set<QString> SkippedOldDataUnits;
AlarmNotifier* CollectorAlarmMailer = nullptr;

namespace {

using SharedUnits = std::vector<std::shared_ptr<IOnlineUnit>>;

// The units kept alive for threads that may outlive the database's list of them; null for a
// null unit and for one the list of the collected database does not hold.
SharedUnits ShareUnits(const std::vector<IOnlineUnit*>& units) {
    I_Db* db = CollectorDb.load();
    COnlineUnitList* list = db && !units.empty() ? db->GetOnlineUnitManager() : nullptr;
    SharedUnits shared;
    shared.reserve(units.size());
    for (IOnlineUnit* unit : units)
        shared.push_back(list && unit ? list->ShareUnit(unit) : nullptr);
    return shared;
}

// Units whose task a wait gave up on: none is given another task, nor saved, until that task
// has ended. The task keeps its unit alive, so no other unit takes the address meanwhile.
std::mutex g_busyUnitsLock;
std::set<const IOnlineUnit*> g_busyUnits;

bool IsUnitBusy(const IOnlineUnit* unit) {
    std::lock_guard held(g_busyUnitsLock);
    return g_busyUnits.count(unit) != 0;
}

// How long the tasks of one step wait for the units: as long as the service waits for a whole
// stop of the collector ("StopToutSec" and 4 s). A unit step that takes longer is stuck, and
// during a stop the forced stop at "StopToutSec" comes first.
std::chrono::seconds UnitTaskWait() {
    constexpr int kMarginSec = 4;
    return std::chrono::seconds(std::max(0, g_UserGlobalSettings.GetKxStopToutSec()) + kMarginSec);
}

// One task per unit (owners: the units kept alive for their tasks, in the same order), waited
// for at most UnitTaskWait; the first exception of a task in list order comes out here, once
// every task has ended or been given up. A task given up is told in the log and runs on with
// its unit kept alive and busy; a unit still busy from before gets no task. A unit that the
// database's list does not hold cannot be kept alive: its task is waited for to its end.
template <class Body>
void RunForEachUnit(const std::vector<IOnlineUnit*>& units, const SharedUnits& owners, const char* what,
                    IDbError* log, Body body) {
    struct Task {
        bool done = false;
        bool givenUp = false;
        std::exception_ptr error;
    };
    struct Run {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<Task> tasks;
    };
    auto run = std::make_shared<Run>();
    run->tasks.resize(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        IOnlineUnit* unit = units[i];
        if (unit && IsUnitBusy(unit)) {
            run->tasks[i].done = true;
            continue;
        }
        std::shared_ptr<IOnlineUnit> owner = i < owners.size() ? owners[i] : nullptr;
        try {
            std::thread([run, i, unit, owner, body]() mutable {
                std::exception_ptr error;
                try {
                    body(unit);
                } catch (...) {
                    error = std::current_exception();
                }
                // Let go before the end is told: a unit whose task was waited for is freed by its
                // list, on the thread that closes the database, never later on this one.
                owner.reset();
                bool givenUp = false;
                {
                    std::lock_guard held(run->lock);
                    run->tasks[i].done = true;
                    run->tasks[i].error = error;
                    givenUp = run->tasks[i].givenUp;
                }
                run->changed.notify_all();
                if (givenUp) {
                    std::lock_guard held(g_busyUnitsLock);
                    g_busyUnits.erase(unit);
                }
            }).detach();
        } catch (...) {
            std::lock_guard held(run->lock);
            run->tasks[i].done = true;
            run->tasks[i].error = std::current_exception();
        }
    }
    const auto waitFor = UnitTaskWait();
    std::unique_lock held(run->lock);
    const auto allDone = [&] {
        return std::all_of(run->tasks.begin(), run->tasks.end(), [](const Task& t) { return t.done; });
    };
    if (!run->changed.wait_for(held, waitFor, allDone)) {
        for (size_t i = 0; i < units.size(); ++i) {
            Task& task = run->tasks[i];
            if (task.done || !units[i] || i >= owners.size() || !owners[i])
                continue;
            task.givenUp = true;
            {
                std::lock_guard busy(g_busyUnitsLock);
                g_busyUnits.insert(units[i]);
            }
            Log(log, QStringLiteral("DbThread : Unit '%s' - %hs did not end within %d s - given up"),
                units[i]->GetName(), what, int(waitFor.count()));
        }
        run->changed.wait(held, [&] {
            return std::all_of(run->tasks.begin(), run->tasks.end(),
                               [](const Task& t) { return t.done || t.givenUp; });
        });
    }
    for (const Task& task : run->tasks)
        if (task.done && task.error)
            std::rethrow_exception(task.error);
}

template <class Body>
void RunForEachUnit(const std::vector<IOnlineUnit*>& units, const char* what, IDbError* log, Body body) {
    RunForEachUnit(units, ShareUnits(units), what, log, body);
}

QString FormatUnitTime(const SYSTEMTIME& st) {
    return FormatString(QStringLiteral("%04d/%02d/%02d %02d:%02d:%02d"), st.wYear, st.wMonth, st.wDay,
                        st.wHour, st.wMinute, st.wSecond);
}

} // namespace

bool EndUnitsTransaction(I_Db* db, const std::vector<IOnlineUnit*>& units,
                         const std::vector<IOnlineUnit*>& saved, IDbError* log) {
    const bool committed = db->CommitTransaction();
    const bool noRoom = !committed && db->IsStorageFull();
    // A commit that found no room may leave the transaction open: the next transfer begins anew.
    if (!committed && db->IsInTransaction())
        db->RollbackTransaction();
    for (IOnlineUnit* unit : units)
        if (unit)
            unit->EndSaveTransaction(committed);
    // What the units saved went back to their queues: their state must not say it was stored.
    if (!committed) {
        for (IOnlineUnit* unit : saved) {
            Log(log, QStringLiteral("DbThread : Unit '%s' data !! not saved !!"), unit->GetName());
            SetUnitState(unit->GetName(), QStringLiteral("storing_failed"));
            ReportSaveError(unit, noRoom ? IOnlineUnit::DiskFullSaveError() : QString());
        }
    }
    return committed;
}

namespace {

// One round of saves inside one transaction; true when a unit's save or the commit failed.
bool SaveRound(I_Db* db, const std::vector<IOnlineUnit*>& units, const std::vector<char>& collected,
               IDbError* log) {
    db->BeginTransaction();
    std::vector<IOnlineUnit*> saved;
    bool failed = false;
    try {
        for (size_t i = 0; i < units.size() && SaveCutOff.load() == 0; ++i) {
            // A unit whose task was given up is left to it.
            if (IsUnitBusy(units[i]))
                continue;
            const SaveResult result = SaveUnit(units[i], log, !collected.empty() && collected[i] != 0);
            if (result == SaveResult::Saved)
                saved.push_back(units[i]);
            failed = failed || result == SaveResult::Failed;
        }
    } catch (...) {
        // What the units before saved has left their queues: it is kept, not rolled back
        // by the closing that follows the exception.
        EndUnitsTransaction(db, units, saved, log);
        throw;
    }
    return !EndUnitsTransaction(db, units, saved, log) || failed;
}

int QueuedValues(const std::vector<IOnlineUnit*>& units) {
    int left = 0;
    for (IOnlineUnit* unit : units)
        left += unit ? unit->GetQueuedValueCount() : 0;
    return left;
}

// The units of the latest transfer, for the stop's end of their collection and a forced stop's
// count, which read them on threads of their own. Such a thread holds a copy of the list and
// counts itself in g_transferUnitsReaders; ForgetTransferUnits, which comes before the database
// frees its units, waits until none does. The lock is never held while a unit is asked anything.
std::mutex g_transferUnitsLock;
std::condition_variable g_transferUnitsUnread;
std::vector<IOnlineUnit*> g_transferUnits;
int g_transferUnitsReaders = 0;

// The latest transfer's units, kept from being freed while the object lives.
class HeldTransferUnits {
public:
    HeldTransferUnits() {
        std::lock_guard held(g_transferUnitsLock);
        m_units = g_transferUnits;
        ++g_transferUnitsReaders;
    }
    HeldTransferUnits(const HeldTransferUnits&) = delete;
    HeldTransferUnits& operator=(const HeldTransferUnits&) = delete;
    // Kept alive past ForgetTransferUnits, should its wait for the readers give up: taken on the
    // reader's own thread, as the list's lock may be held by a stuck worker.
    void Share() { m_owners = ShareUnits(m_units); }
    const SharedUnits& owners() const { return m_owners; }
    ~HeldTransferUnits() {
        // Before the count goes down: ForgetTransferUnits may then have the database free them.
        m_owners.clear();
        {
            std::lock_guard held(g_transferUnitsLock);
            --g_transferUnitsReaders;
        }
        g_transferUnitsUnread.notify_all();
    }
    const std::vector<IOnlineUnit*>& units() const { return m_units; }

private:
    std::vector<IOnlineUnit*> m_units;
    SharedUnits m_owners;
};

// The units whose collection a stop ended while they were collecting: they save what they read
// until then, and are not started again. Under g_endedLock, as every start of a collection, so
// that none starts after the stop has looked at it.
std::mutex g_endedLock;
std::set<IOnlineUnit*> g_collectionEnded;

// Ends the collection of every unit; those that were collecting are entered in g_collectionEnded.
void EndCollection(const std::vector<IOnlineUnit*>& units, const SharedUnits& owners, IDbError* log) {
    Log(log, QStringLiteral("DbThread : Exiting..."));
    RunForEachUnit(units, owners, "the end of its collection", log, [](IOnlineUnit* unit) {
        if (!unit)
            return;
        {
            std::lock_guard held(g_endedLock);
            if (unit->IsCollectionThreadRunning())
                g_collectionEnded.insert(unit);
        }
        StopUnitCollectThread(unit);
    });
}

bool CollectionEndedByStop(IOnlineUnit* unit) {
    std::lock_guard held(g_endedLock);
    return g_collectionEnded.count(unit) != 0;
}

std::mutex g_toldLock;
QString g_told;

void TellStopLoss(const QString& lost, IDbError* log) {
    const QString line = QStringLiteral("DbThread : ") + lost;
    Log(log, QStringLiteral("%s"), line);
    // The database's log may be on the disk that is full.
    Log(&CollectorMainLog(), QStringLiteral("%s"), line);
    // Standard error is the journal under a service unit, or the terminal of a start by hand.
    const QString told = QStringLiteral("Stornet: DB '%1': %2").arg(g_CollectorDbName, lost);
    std::fprintf(stderr, "%s\n", qUtf8Printable(told));
    std::fflush(stderr);
    std::lock_guard held(g_toldLock);
    g_told = told;
}

} // namespace

QString StopLossLine() {
    std::lock_guard held(g_toldLock);
    return g_told;
}

void ReportStopValuesLost(int left, IDbError* log) {
    TellStopLoss(FormatString(QStringLiteral("Stop - %d queued values could not be saved"), left), log);
}

int EndForcedStop(int waitMs) {
    // The worker's own count is told already.
    if (StopValuesLost.load() > 0)
        return kExitValuesLost;
    int left = StopValuesQueued.load();
    if (left < 0) {
        // The stop's last transfer has not begun: the units are asked, but a unit's lock held by
        // the stuck worker or a unit's thread must not hold the end up.
        auto units = std::make_shared<HeldTransferUnits>();
        auto count = std::make_shared<std::promise<int>>();
        std::future<int> counted = count->get_future();
        std::thread([count, units] {
            units->Share();
            count->set_value(QueuedValues(units->units()));
        }).detach();
        if (counted.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready)
            left = counted.get();
    }
    if (left == 0)
        return 0;
    if (left > 0) {
        StopValuesLost.store(left);
        ReportStopValuesLost(left, &CollectorDbLog());
    } else {
        TellStopLoss(
            QStringLiteral("Stop - the queued values could not be saved (their count could not be read)"),
            &CollectorDbLog());
    }
    return kExitValuesLost;
}

void EndCollectionAtStop() {
    // Not on the caller's thread: a unit whose collection thread is slow to end, or never does,
    // must not hold up the stop's time-out, nor a forced stop's count.
    auto units = std::make_shared<HeldTransferUnits>();
    std::thread([units] {
        units->Share();
        EndCollection(units->units(), units->owners(), &CollectorDbLog());
    }).detach();
}

void ForgetTransferUnits() {
    std::unique_lock held(g_transferUnitsLock);
    g_transferUnits.clear();
    // Readers are there only after a stop request, and a stop that outlasts "StopToutSec" ends
    // the process first. Should they still read after as long, they keep the units alive.
    const auto waitFor = UnitTaskWait();
    if (!g_transferUnitsUnread.wait_for(held, waitFor, [] { return g_transferUnitsReaders == 0; }))
        Log(&CollectorDbLog(),
            QStringLiteral("DbThread : the stop's threads still read the units after %d s - the units are "
                           "left to them"),
            int(waitFor.count()));
    held.unlock();
    // The database frees the units next: a unit made after them at the same address must not
    // be taken for one whose collection a stop ended.
    std::lock_guard ended(g_endedLock);
    g_collectionEnded.clear();
}

bool SaveUnitsData(const std::vector<IOnlineUnit*>& units, IDbError* log) {
    {
        std::lock_guard held(g_transferUnitsLock);
        g_transferUnits = units;
    }
    RunForEachUnit(units, "its preparation", log, [log](IOnlineUnit* unit) { PrepareUnit(log, unit); });
    // A stop does not cut the saves short: after it this is the last transfer, and what it
    // leaves queued is lost. Only a stop that has waited too long for them does.
    I_Db* db = CollectorDb.load();
    // Which units collected until the stop ended their collection; empty while collecting.
    std::vector<char> collected;
    bool ended = false;
    // What the units still hold, counted after each save once their collection has ended.
    int left = 0;
    for (;;) {
        const bool stopping = IsStopRequested();
        if (stopping && !ended) {
            // Collection ends before the last save, so that it takes all that was read.
            EndCollection(units, ShareUnits(units), log);
            for (IOnlineUnit* unit : units)
                collected.push_back(CollectionEndedByStop(unit) ? 1 : 0);
            ended = true;
            StopValuesQueued.store(QueuedValues(units));
        }
        const bool failed = SaveRound(db, units, collected, log);
        if (ended) {
            left = QueuedValues(units);
            StopValuesQueued.store(left);
        }
        if (!stopping) {
            // A stop that came during the saves: the units go on queueing until they are stopped.
            if (!IsStopRequested())
                break;
            continue;
        }
        // A save that failed (a full disk) is tried again until the stop's cut-off.
        if (!failed || SaveCutOff.load() != 0 || left == 0)
            break;
        for (int i = 0; i < kStopSaveRetryMs / 100 && SaveCutOff.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ended && left > 0) {
        // Told before it is counted: a forced stop that comes meanwhile tells it once more
        // rather than not at all.
        ReportStopValuesLost(left, log);
        StopValuesLost.fetch_add(left);
    }
    Log(log, QStringLiteral("DbThread : Save loop end"));
    const SYSTEMTIME st = MsToSystemTime(CollectorProgramTime());
    SetStatus("last_download", FormatString(QStringLiteral("%04d%02d%02d_%02d%02d%02d"), st.wYear, st.wMonth,
                                            st.wDay, st.wHour, st.wMinute, st.wSecond));
    return ended;
}

void PrepareUnit(IDbError* log, IOnlineUnit* unit) {
    if (!unit)
        return;
    const QString name = unit->GetName();
    SetUnitMember(name, "net_id", unit->GetNetIdText());
    // Its collection was ended by the stop: what it holds is saved as it is.
    if (!unit->IsCollectionThreadRunning() && !CollectionEndedByStop(unit)) {
        Log(log, QStringLiteral("DbThread : Unit '%s'- Starting data collection..."), name);
        double start = 0;
        {
            std::lock_guard lock(DisconnectTimesLock);
            DisconnectTime& times = DisconnectTimes[name];
            const double now = CollectorProgramTime();
            start = times.since != DBL_MAX ? times.since : now;
            times.since = now;
        }
        if (!unit->Connect()) {
            SetUnitState(name, QStringLiteral("no_response"));
            Log(log, QStringLiteral("DbThread : Unit '%s' - Connecting failed"), name);
            std::lock_guard lock(DisconnectTimesLock);
            DisconnectTimes[name].duration += CollectorProgramTime() - start;
            return;
        }
        if (g_CollectorMode == QLatin1String("start")) {
            bool first = false;
            {
                std::lock_guard lock(DisconnectTimesLock);
                first = SkippedOldDataUnits.insert(unit->GetGuid()).second;
            }
            if (first) {
                Log(log, QStringLiteral("DbThread : Unit '%s' - skip old data"), name);
                unit->SkipOldDataFlag.store(1);
            }
        } else {
            Log(log, QStringLiteral("Unit '%s' - downloading remaining data"), name);
            unit->SaveData(&StopRequest, CollectorAlarmMailer);
        }
        if (unit->IsCollectionThreadRunning()) {
            Log(log, QStringLiteral("DbThread : Unit '%s' - failed"), name);
            SetUnitState(name, QStringLiteral("no_response"));
            return;
        }
        {
            std::unique_lock held(g_endedLock);
            if (StopRequest.load() != 0) {
                // The stop has ended the units' collection, or is about to: none starts anew.
                held.unlock();
                Log(log, QStringLiteral("DbThread : Unit '%s' - Preparing - End RQ Catched..."), name);
                return;
            }
            g_collectionEnded.erase(unit);
            if (!unit->StartCollectionThread(CollectorAlarmMailer))
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        Log(log, QStringLiteral("DbThread : Unit '%s' - Connected"), name);
        SetUnitState(name, QStringLiteral("running"));
    }
    if (StopRequest.load() != 0) {
        Log(log, QStringLiteral("DbThread : Unit '%s' - Preparing - End RQ Catched..."), name);
        return;
    }
    if (!unit->IsConnected())
        Log(log, QStringLiteral("DbThread : Unit '%s' is not connected (%s)"), name, unit->GetNetIdText());
}

void ReportSaveError(IOnlineUnit* unit, const QString& error) {
    const QString name = unit->GetName();
    if (error.isEmpty()) {
        RemoveUnitMember(name, "save_error");
        return;
    }
    SetUnitMember(name, "save_error", error);
    // The database's own log may sit on the disk that is full: the program's log beside the
    // program gets the line too.
    Log(&CollectorMainLog(), QStringLiteral("DbThread : Unit '%s' - %s"), name, error);
}

SaveResult SaveUnit(IOnlineUnit* unit, IDbError* log, bool stoppedAfterCollecting) {
    if (!unit)
        return SaveResult::Skipped;
    const QString name = unit->GetName();
    if (!unit->IsEnabled()) {
        SetUnitState(name, QStringLiteral("disabled"));
        Log(log, QStringLiteral("DbThread : Unit '%s' not enabled..."), name);
        return SaveResult::Skipped;
    }
    // After a stop ended its collection a unit that collected until then saves what it read.
    if (!stoppedAfterCollecting && !unit->IsConnected()) {
        SetUnitState(name, QStringLiteral("no_response"));
        Log(log, QStringLiteral("DbThread : Unit '%s' is not connected..."), name);
        return SaveResult::Skipped;
    }
    if (!stoppedAfterCollecting && !unit->IsCollectionThreadRunning()) {
        SetUnitState(name, QStringLiteral("no_response"));
        Log(log, QStringLiteral("DbThread : Unit '%s' is not collecting data??"), name);
        return SaveResult::Skipped;
    }
    SetUnitState(name, QStringLiteral("storing_data"));
    Log(log, QStringLiteral("DbThread : Unit '%s' rq save data"), name);
    SaveResult result = SaveResult::Skipped;
    if (!unit->IsPrepared()) {
        Log(log, QStringLiteral("DbThread : Unit not prepared yet"));
    } else {
        AlarmNotifier* mailer = g_UserGlobalSettings.NtfLimByEmail == 1 ? CollectorAlarmMailer : nullptr;
        const bool saved = unit->SaveData(&SaveCutOff, mailer);
        result = saved ? SaveResult::Saved : SaveResult::Failed;
        if (saved) {
            SetUnitState(name, QStringLiteral("running"));
        } else {
            Log(log, QStringLiteral("DbThread : Unit '%s' data !! not saved !!"), name);
            SetUnitState(name, QStringLiteral("storing_failed"));
        }
        ReportSaveError(unit, saved ? QString() : unit->GetSaveError());
    }
    SetUnitMember(name, "last_download", FormatUnitTime(MsToSystemTime(CollectorProgramTime())));
    return result;
}

void SetUnitTimeTask(IDbError* log, IOnlineUnit* unit) {
    if (!unit || !unit->SupportsUnitCommands() || !unit->IsConnected())
        return;
    const SYSTEMTIME st = MsToSystemTime(CollectorProgramTime());
    if (unit->SetUnitTime(st))
        Log(log, QStringLiteral("DbThread : Unit '%s' - time set to %04d/%02d/%02d - %02d:%02d:%02d"),
            unit->GetName(), st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    else
        Log(log, QStringLiteral("DbThread : Unit '%s' - ERR setting time"), unit->GetName());
}

void SetUnitsTime(const std::vector<IOnlineUnit*>& units, IDbError* log) {
    Log(log, QStringLiteral("DbThread : Setting unit(s) time"));
    RunForEachUnit(units, "the setting of its time", log,
                   [log](IOnlineUnit* unit) { SetUnitTimeTask(log, unit); });
}

void StopUnitCollectThread(IOnlineUnit* unit) {
    if (unit)
        unit->StopCollectionThread();
}

void DisconnectUnits(const std::vector<IOnlineUnit*>& units, IDbError* log) {
    Log(log, QStringLiteral("DbThread : disconnecting units..."));
    RunForEachUnit(units, "its disconnection", log, [](IOnlineUnit* unit) {
        StopUnitCollectThread(unit);
        if (unit)
            unit->Disconnect();
    });
    Log(log, QStringLiteral("DbThread : units were disconnected..."));
}
