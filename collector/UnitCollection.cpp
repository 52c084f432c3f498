#include "collector/UnitCollection.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "collector/Worker.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/IDbError.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "settings/UserGlobalSettings.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <future>
#include <map>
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

// How long the tasks of one step may run before they are given up: as long as the service waits
// for a whole stop of the collector ("StopToutSec" and 4 s). A unit step that takes longer is
// stuck, and during a stop the forced stop at "StopToutSec" comes first.
std::chrono::seconds UnitTaskWait() {
    constexpr int kMarginSec = 4;
    return std::chrono::seconds(std::max(0, g_UserGlobalSettings.GetKxStopToutSec()) + kMarginSec);
}

// How long a transfer waits for the units' preparations: one transfer interval at most, so that
// a slow unit holds the others' saves back by no more.
std::chrono::seconds TransferWait() {
    const auto interval = std::chrono::seconds(std::max<uint32_t>(1, g_Worker.TransferIntervalSec));
    return std::min(interval, UnitTaskWait());
}

// How long a save waits for an exchange with its unit before it leaves it to run: as long as a
// preparation is waited for, so that a silent unit holds the others' commits back by no more.
int SaveExchangeWaitMs() {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(TransferWait()).count());
}

// How long the stop waits for the ends of the units' collection before the units that have
// ended are saved; the others are saved in the later rounds of the stop as they end.
constexpr auto kCollectionEndWait = std::chrono::seconds(1);

// Units with a task the worker no longer waits for: none is given another task, nor saved, nor
// started, until that task has ended. The entry keeps the unit alive, so no other unit takes
// the address meanwhile. A task past UnitTaskWait is given up: its unit's collection is told to
// end, so that it queues nothing while it cannot be saved.
struct LeftTask {
    std::shared_ptr<IOnlineUnit> owner; // null for a unit that no list holds
    QString name;
    const char* what = "";
    std::chrono::steady_clock::time_point since;
    bool givenUp = false;
    bool preparationOnly = false; // every task left on the unit is its preparation
    bool collectedToStop = false; // saved while busy: a stop ended the collection it ran
    int tasks = 0;                // the stop's two ends of the collection may both be left on one unit
};
std::mutex g_busyUnitsLock;
std::condition_variable g_busyUnitsEnded;
std::map<const IOnlineUnit*, LeftTask> g_busyUnits;
// The threads of tasks left to run that have not yet returned, counted until the last thing
// they touch (their unit, freed on them) is gone: the orderly end frees nothing while any runs.
int g_leftTaskThreads = 0;

constexpr const char* kPreparationTask = "its preparation";

bool IsUnitBusy(const IOnlineUnit* unit) {
    std::lock_guard held(g_busyUnitsLock);
    return g_busyUnits.count(unit) != 0;
}

// A collecting unit left to its preparation is saved all the same: that task only reads the
// unit (it connects only a unit that does not collect), so what the unit queues meanwhile is
// stored as any other's. Not once given up: the task may then go on to join and connect it.
bool IsSavedWhileBusy(IOnlineUnit* unit) {
    {
        std::lock_guard held(g_busyUnitsLock);
        const auto it = g_busyUnits.find(unit);
        if (it == g_busyUnits.end() || !it->second.preparationOnly || it->second.givenUp)
            return false;
        // Any other flag than the stop's sends the task on to the join.
        if (unit->StopFlag().load() != 0 && !it->second.collectedToStop)
            return false;
    }
    return unit->IsCollectionThreadRunning();
}

// Tells the tasks left past UnitTaskWait as given up, and ends their units' collection (without
// waiting: the flag is all the collection thread needs; a connect that watches it ends too).
void GiveUpOverdueTasks(IDbError* log) {
    const auto now = std::chrono::steady_clock::now();
    const auto bound = UnitTaskWait();
    std::vector<std::pair<QString, const char*>> told;
    {
        std::lock_guard held(g_busyUnitsLock);
        for (auto& [unit, task] : g_busyUnits) {
            if (task.givenUp || now - task.since < bound)
                continue;
            task.givenUp = true;
            if (task.owner)
                task.owner->StopFlag().store(1);
            told.emplace_back(task.name, task.what);
        }
    }
    for (const auto& [name, what] : told)
        Log(log, QStringLiteral("DbThread : Unit '%s' - %hs did not end within %d s - given up"), name, what,
            int(bound.count()));
}

// At a stop: the units of tasks left running are told to end whatever their task waits on. Gives
// the units saved while busy (IsSavedWhileBusy), whose collection the flag ends.
std::vector<std::shared_ptr<IOnlineUnit>> EndBusyUnits() {
    std::vector<std::shared_ptr<IOnlineUnit>> saved;
    std::lock_guard held(g_busyUnitsLock);
    for (auto& [unit, task] : g_busyUnits) {
        if (!task.owner)
            continue;
        if (task.preparationOnly && !task.givenUp && task.owner->StopFlag().exchange(1) == 0) {
            task.collectedToStop = true;
            saved.push_back(task.owner);
        }
        task.owner->StopFlag().store(1);
    }
    return saved;
}

// One task per unit (owners: the units kept alive for their tasks, in the same order), waited
// for at most waitFor, and no longer once a stop is requested when cutByStop; the first
// exception of a task in list order comes out here, once every task has ended or been left.
// A task left running makes its unit busy until it ends; a unit busy from before gets no task.
template <class Body>
void RunForEachUnit(const std::vector<IOnlineUnit*>& units, const SharedUnits& owners, const char* what,
                    IDbError* log, std::chrono::milliseconds waitFor, bool cutByStop, Body body) {
    struct Task {
        bool done = false;
        bool left = false;
        std::exception_ptr error;
    };
    struct Run {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<Task> tasks;
    };
    auto run = std::make_shared<Run>();
    run->tasks.resize(units.size());
    // Taken before the tasks run: a unit's task may hold what its name is read under.
    std::vector<QString> names;
    for (IOnlineUnit* unit : units)
        names.push_back(unit ? unit->GetName() : QString());
    const auto start = std::chrono::steady_clock::now();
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
                bool left = false;
                {
                    std::lock_guard held(run->lock);
                    run->tasks[i].done = true;
                    run->tasks[i].error = error;
                    left = run->tasks[i].left;
                }
                run->changed.notify_all();
                if (left) {
                    std::shared_ptr<IOnlineUnit> kept;
                    {
                        std::lock_guard held(g_busyUnitsLock);
                        const auto it = g_busyUnits.find(unit);
                        if (it != g_busyUnits.end() && --it->second.tasks == 0) {
                            kept = std::move(it->second.owner);
                            g_busyUnits.erase(it);
                        }
                    }
                    g_busyUnitsEnded.notify_all();
                    // The unit, and the tree of a closed database it keeps, may go here.
                    kept.reset();
                    // Nobody waits for this count: the orderly end only reads it.
                    std::lock_guard held(g_busyUnitsLock);
                    --g_leftTaskThreads;
                }
            }).detach();
        } catch (...) {
            std::lock_guard held(run->lock);
            run->tasks[i].done = true;
            run->tasks[i].error = std::current_exception();
        }
    }
    std::unique_lock held(run->lock);
    const auto allDone = [&] {
        return std::all_of(run->tasks.begin(), run->tasks.end(), [](const Task& t) { return t.done; });
    };
    auto deadline = start + waitFor;
    bool cut = false;
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
        // A stop leaves the tasks a moment more: the stop's saves come before a hung unit.
        if (cutByStop && !cut && IsStopRequested()) {
            cut = true;
            deadline = std::min(deadline, std::chrono::steady_clock::now() + kCollectionEndWait);
        }
        run->changed.wait_for(held, std::chrono::milliseconds(100));
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::vector<QString> leftNames;
    for (size_t i = 0; i < units.size(); ++i) {
        Task& task = run->tasks[i];
        if (task.done || !units[i])
            continue;
        task.left = true;
        leftNames.push_back(names[i]);
        std::lock_guard busy(g_busyUnitsLock);
        ++g_leftTaskThreads;
        LeftTask& entry = g_busyUnits[units[i]];
        if (entry.tasks++ == 0) {
            entry.owner = i < owners.size() ? owners[i] : nullptr;
            entry.name = names[i];
            entry.what = what;
            entry.since = start;
            entry.preparationOnly = what == kPreparationTask;
        } else if (what != kPreparationTask) {
            entry.preparationOnly = false;
        }
    }
    std::vector<std::exception_ptr> errors;
    for (const Task& task : run->tasks)
        if (task.done && task.error)
            errors.push_back(task.error);
    held.unlock();
    for (const QString& name : leftNames)
        Log(log, QStringLiteral("DbThread : Unit '%s' - %hs has not ended within %d ms - left to run"), name,
            what, int(waited.count()));
    GiveUpOverdueTasks(log);
    if (!errors.empty())
        std::rethrow_exception(errors.front());
}

template <class Body>
void RunForEachUnit(const std::vector<IOnlineUnit*>& units, const char* what, IDbError* log,
                    std::chrono::milliseconds waitFor, Body body) {
    RunForEachUnit(units, ShareUnits(units), what, log, waitFor, false, body);
}

QString FormatUnitTime(const SYSTEMTIME& st) {
    return FormatString(QStringLiteral("%04d/%02d/%02d %02d:%02d:%02d"), st.wYear, st.wMonth, st.wDay,
                        st.wHour, st.wMinute, st.wSecond);
}

} // namespace

bool EndUnitsTransaction(I_Db* db, const std::vector<IOnlineUnit*>& units,
                         const std::vector<IOnlineUnit*>& saved, IDbError* log) {
    // Read before the commit, which ends what tells it.
    const bool rolledBack = db->TransactionRolledBackByServer();
    const bool committed = db->CommitTransaction();
    const bool noRoom = !committed && db->IsStorageFull();
    // A deadlock's victim waits for the other workstation as a lock wait that ran out does.
    const bool locked = !committed && !noRoom && (db->LockWaitRanOut() || rolledBack);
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
            ReportSaveError(unit, noRoom   ? IOnlineUnit::DiskFullSaveError()
                                  : locked ? IOnlineUnit::BusySaveError()
                                           : QString());
        }
    }
    return committed;
}

namespace {

// The transaction of a round of saves, and what holds the rest of the round out: a lock held
// elsewhere waited for once (the units after it keep their values for the next round), the
// server's rollback, or the transaction gone without a commit that took. SQLite ends it itself
// after some errors (a full disk, an I/O error, a trigger's rollback), and a unit's commit inside
// the round may not begin the next: the units after would write outside any transaction, each
// statement kept at once, and then be told by the round's end that nothing was kept.
class RoundTransaction {
public:
    explicit RoundTransaction(I_Db* db) : m_db(db), m_lockWait(db) {
        m_db->BeginTransaction();
        m_began = m_db->IsInTransaction();
    }
    RoundTransaction(const RoundTransaction&) = delete;
    RoundTransaction& operator=(const RoundTransaction&) = delete;

    bool HeldOut() const { return m_lockWait.HeldOut() || Ended(); }
    // A lock wait ran out or the server rolled back: the units wait for another workstation.
    bool Locked() const { return m_lockWait.HeldOut(); }
    bool Ended() const { return m_began && !m_db->IsInTransaction(); }

private:
    I_Db* m_db;
    const SaveWaitBound m_lockWait;
    bool m_began = false;
};

// A unit not asked to save once the round was held out: what it holds waits.
void LogLockedOut(IOnlineUnit* unit, I_Db* db, const RoundTransaction& round, IDbError* log) {
    if (!unit)
        return;
    if (db->TransactionRolledBackByServer())
        Log(log,
            QStringLiteral(
                "DbThread : Unit '%s' - the server rolled the transaction back - saved at its next turn"),
            unit->GetName());
    else if (round.Ended())
        Log(log,
            QStringLiteral(
                "DbThread : Unit '%s' - the transaction of the saves has ended - saved at its next turn"),
            unit->GetName());
    else
        Log(log,
            QStringLiteral(
                "DbThread : Unit '%s' - another workstation is using the data - saved at its next turn"),
            unit->GetName());
}

// A unit's save may commit the transaction it is called in (a T516 unit's, before the unit drops
// what it handed over): that commit stored what the units told before it saved. They are told so
// at once and leave the lists, so that a later failure of the transaction puts back only what was
// saved after that commit. The unit whose save committed stays to be told the end, for what it
// wrote after its last commit; what it wrote before, its own code reckons stored.
class CommitInSave {
public:
    explicit CommitInSave(I_Db* db) : m_db(db) {}
    // Read before each save: a commit counts only where the transaction was open at its start.
    void Before(IOnlineUnit* unit) {
        m_unit = unit;
        m_open = m_db->IsInTransaction();
        m_commits = m_db->GetCommitCount();
    }
    // After the save, or its exception; a second call does nothing.
    void After(std::vector<IOnlineUnit*>& told, std::vector<IOnlineUnit*>& saved) {
        const bool took = m_open && m_db->GetCommitCount() != m_commits;
        m_open = false;
        if (!took)
            return;
        const auto at = std::find(told.begin(), told.end(), m_unit);
        for (auto it = told.begin(); it != at; ++it)
            if (*it)
                (*it)->EndSaveTransaction(true);
        told.erase(told.begin(), at);
        saved.clear();
    }

private:
    I_Db* m_db;
    IOnlineUnit* m_unit = nullptr;
    bool m_open = false;
    uint64_t m_commits = 0;
};

// One round of saves inside one transaction; true when a unit's save or the commit failed.
// exchangeLeft: a unit's save left an exchange with the unit to run, whose values no count shows.
bool SaveRound(I_Db* db, const std::vector<IOnlineUnit*>& units, const std::vector<char>& collected,
               IDbError* log, bool& exchangeLeft) {
    exchangeLeft = false;
    const RoundTransaction round(db);
    std::vector<IOnlineUnit*> saved;
    // The units asked to save: those told the transaction's end. A unit left to a task is not
    // asked, nor told, but for one left to its preparation while it collects: its locks may be
    // the task's.
    std::vector<IOnlineUnit*> asked;
    CommitInSave inSave(db);
    bool failed = false;
    try {
        for (size_t i = 0; i < units.size() && SaveCutOff.load() == 0; ++i) {
            if (IsUnitBusy(units[i]) && !IsSavedWhileBusy(units[i]))
                continue;
            if (round.HeldOut()) {
                LogLockedOut(units[i], db, round, log);
                failed = true;
                continue;
            }
            asked.push_back(units[i]);
            inSave.Before(units[i]);
            const SaveResult result = SaveUnit(units[i], log, !collected.empty() && collected[i] != 0);
            // Its values wait for the lock to go, whether or not the unit tells why it failed.
            if (result == SaveResult::Failed && round.Locked() && units[i]->GetSaveError().isEmpty())
                ReportSaveError(units[i], IOnlineUnit::BusySaveError());
            if (result == SaveResult::Saved || result == SaveResult::LeftRunning)
                saved.push_back(units[i]);
            exchangeLeft = exchangeLeft || result == SaveResult::LeftRunning;
            // Not asked after all; a stop tries it again, as a save that failed.
            if (result == SaveResult::Busy)
                asked.pop_back();
            failed = failed || result == SaveResult::Failed || result == SaveResult::Busy ||
                     result == SaveResult::LeftRunning;
            inSave.After(asked, saved);
        }
    } catch (...) {
        // What the units before saved has left their queues: it is kept, not rolled back
        // by the closing that follows the exception.
        inSave.After(asked, saved);
        EndUnitsTransaction(db, asked, saved, log);
        throw;
    }
    return !EndUnitsTransaction(db, asked, saved, log) || failed;
}

// The units of the latest transfer, for the stop's end of their collection and a forced stop's
// count, which read them on threads of their own. Such a thread holds a copy of the list and
// counts itself in g_transferUnitsReaders; ForgetTransferUnits, which comes before the database
// frees its units, waits until none does. The lock is never held while a unit is asked anything.
std::mutex g_transferUnitsLock;
std::condition_variable g_transferUnitsUnread;
std::vector<IOnlineUnit*> g_transferUnits;
int g_transferUnitsReaders = 0;
// The units of a database closed to be opened again, their collection ended, kept alive with the
// values they hold until the units that the reopened database makes of them take these. Under
// g_transferUnitsLock. g_carriedValues is what they held, counted until the next transfer's units
// (which then hold it) are entered: a forced stop meanwhile finds it in no unit of a transfer.
I_Db* g_carriedFrom = nullptr;
SharedUnits g_carriedUnits;
int g_carriedValues = 0;

// The latest transfer's units, kept from being freed while the object lives.
class HeldTransferUnits {
public:
    HeldTransferUnits() {
        std::lock_guard held(g_transferUnitsLock);
        m_units = g_transferUnits;
        m_carried = g_carriedValues;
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
    // Values kept over a reopen for units not yet in a transfer.
    int carried() const { return m_carried; }

private:
    std::vector<IOnlineUnit*> m_units;
    SharedUnits m_owners;
    int m_carried = 0;
};

// What the latest transfer's units that counted() takes still hold, counted on a thread of its
// own: a unit's lock held by a stuck task or unit thread must not hold the caller up. -1 when
// the count has not ended within wait. ownedOnly: only units that a list keeps alive.
// withCarried: with the values kept over a reopen for units not in a transfer yet.
template <class Counted>
int CountHeldUnits(Counted counted, bool ownedOnly, std::chrono::milliseconds wait,
                   bool withCarried = false) {
    auto held = std::make_shared<HeldTransferUnits>();
    auto count = std::make_shared<std::promise<int>>();
    std::future<int> result = count->get_future();
    std::thread([count, held, counted, ownedOnly, withCarried] {
        held->Share();
        int n = withCarried ? held->carried() : 0;
        for (size_t i = 0; i < held->units().size(); ++i)
            if (IOnlineUnit* unit = held->units()[i];
                unit && (!ownedOnly || held->owners()[i]) && counted(unit))
                n += unit->GetQueuedValueCount();
        count->set_value(n);
    }).detach();
    if (result.wait_for(wait) != std::future_status::ready)
        return -1;
    return result.get();
}

// What the units still hold; -1 when it could not be read. A unit left to a task is asked on a
// thread of its own, for at most a second: its task may hold what the count takes.
int QueuedValues(const std::vector<IOnlineUnit*>& units) {
    int left = 0;
    auto busy = std::make_shared<std::vector<IOnlineUnit*>>();
    for (IOnlineUnit* unit : units) {
        if (unit && IsUnitBusy(unit))
            busy->push_back(unit);
        else if (unit)
            left += unit->GetQueuedValueCount();
    }
    if (busy->empty())
        return left;
    const int held = CountHeldUnits(
        [busy](IOnlineUnit* unit) { return std::count(busy->begin(), busy->end(), unit) != 0; }, true,
        std::chrono::seconds(1));
    return held < 0 ? -1 : left + held;
}

// The units whose collection a stop ended while they were collecting: they save what they read
// until then, and are not started again. Under g_endedLock, as every start of a collection, so
// that none starts after the stop has looked at it.
std::timed_mutex g_endedLock;
std::set<IOnlineUnit*> g_collectionEnded;

// The units whose preparation has connected them: the worker stores what they hold and starts
// their collection, so that only the worker writes through the database's connection.
std::mutex g_connectedLock;
std::set<IOnlineUnit*> g_connectedUnits;
// Counts the forgettings of the units: a preparation that ends after its units were forgotten
// enters nothing, as a unit made later at the same address would be started unconnected.
uint64_t g_connectedGeneration = 0;

uint64_t ConnectedGeneration() {
    std::lock_guard held(g_connectedLock);
    return g_connectedGeneration;
}

void PrepareUnitOf(IDbError* log, IOnlineUnit* unit, uint64_t generation);

// Ends the collection of every unit; those that were collecting are entered in g_collectionEnded.
void EndCollection(const std::vector<IOnlineUnit*>& units, const SharedUnits& owners, IDbError* log) {
    Log(log, QStringLiteral("DbThread : Exiting..."));
    // A unit left to its preparation gets no task here: it is saved as one whose collection the
    // stop ended, connected or not.
    for (const std::shared_ptr<IOnlineUnit>& unit : EndBusyUnits()) {
        std::lock_guard held(g_endedLock);
        if (unit->IsCollectionThreadRunning())
            g_collectionEnded.insert(unit.get());
    }
    RunForEachUnit(units, owners, "the end of its collection", log, kCollectionEndWait, false,
                   [](IOnlineUnit* unit) {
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
    // Standard error is the journal under a service unit, or the terminal of a start by hand,
    // which may take nothing: a forced stop must still reach its end.
    const QString told = QStringLiteral("Stornet: DB '%1': %2").arg(g_CollectorDbName, lost);
    WriteStandardError(told.toStdString() + '\n');
    std::lock_guard held(g_toldLock);
    g_told = told;
}

// Told before it is marked: a forced stop meanwhile tells it twice rather than not at all.
void ReportStopValuesUncounted(IDbError* log) {
    TellStopLoss(
        QStringLiteral("Stop - the queued values could not be saved (their count could not be read)"), log);
    StopValuesUncounted.store(true);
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
    // The worker's own loss is told already.
    if (StopValuesLost.load() > 0 || StopValuesUncounted.load())
        return kExitValuesLost;
    int left = StopValuesQueued.load();
    if (left < 0) {
        // The stop's last transfer has not begun: the units are asked, but a unit's lock held by
        // the stuck worker or a unit's thread must not hold the end up. What a reopen of the
        // database keeps for its units is counted too: it is in no transfer's units yet.
        left =
            CountHeldUnits([](IOnlineUnit*) { return true; }, false, std::chrono::milliseconds(waitMs), true);
    }
    if (left == 0)
        return StopExitCode();
    if (left > 0) {
        StopValuesLost.store(left);
        ReportStopValuesLost(left, &CollectorDbLog());
    } else {
        ReportStopValuesUncounted(&CollectorDbLog());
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

namespace {

// Never freed: units whose collection thread is stuck for good, which still runs on them.
std::mutex g_keptUnitsLock;
std::vector<std::shared_ptr<IOnlineUnit>>* g_keptUnits = new std::vector<std::shared_ptr<IOnlineUnit>>;

// Waits, in steps, until the collection of each unit has ended or until has come.
void WaitForCollectionEnds(const SharedUnits& units, std::chrono::steady_clock::time_point until) {
    const auto ended = [](const std::shared_ptr<IOnlineUnit>& unit) { return unit->HasCollectionRunEnded(); };
    while (!std::all_of(units.begin(), units.end(), ended) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A unit whose collection has not ended is left to it, kept to the program's end; false when it
// has ended after all.
bool KeepToTheEnd(const std::shared_ptr<IOnlineUnit>& unit) {
    if (!unit->LeaveCollectionToExit())
        return false;
    std::lock_guard kept(g_keptUnitsLock);
    g_keptUnits->push_back(unit);
    return true;
}

// At a stop, the units of given-up tasks (their collection told to end at the give-up) and of
// preparations that the stop's saves took their unit from (told to end by the stop) whose
// collection has still not ended a second after the close began are neither joined by the close
// nor freed: kept to the program's end, so that the close does not wait for them for good. The
// tree stays with them (each unit the close leaves alive holds it), and the database with the
// process (IsWorkLeftRunning). Outside a stop the program goes on and would free what they use:
// the close waits.
void KeepStuckUnits(std::chrono::steady_clock::time_point start) {
    if (!IsStopRequested())
        return;
    std::vector<std::shared_ptr<IOnlineUnit>> stuck;
    {
        std::lock_guard busy(g_busyUnitsLock);
        for (const auto& [unit, task] : g_busyUnits)
            if ((task.givenUp || task.collectedToStop) && task.owner && !task.owner->HasCollectionRunEnded())
                stuck.push_back(task.owner);
    }
    WaitForCollectionEnds(stuck, start + kCollectionEndWait);
    for (const std::shared_ptr<IOnlineUnit>& unit : stuck) {
        if (!KeepToTheEnd(unit))
            continue;
        Log(&CollectorDbLog(),
            QStringLiteral("DbThread : Unit '%s' - its collection does not end - kept to the program's end"),
            unit->GetName());
    }
}

bool IsKeptToTheEnd(const std::shared_ptr<IOnlineUnit>& unit) {
    std::lock_guard kept(g_keptUnitsLock);
    return std::find(g_keptUnits->begin(), g_keptUnits->end(), unit) != g_keptUnits->end();
}

// The close frees the units next, and each unit's collection thread is joined as it goes: each is
// told to end here and waited for within a bound (a transfer's wait for the preparations, a
// moment at a stop). One that has not ended by then is left to run to its own end, kept with the
// tree it holds to the program's end, so that the close never waits on a unit that stays silent.
void EndCollectionBeforeClose(const SharedUnits& units, bool stopping) {
    SharedUnits running;
    for (const std::shared_ptr<IOnlineUnit>& unit : units)
        if (unit && unit->IsCollectionThreadRunning() && !IsKeptToTheEnd(unit))
            running.push_back(unit);
    if (running.empty())
        return;
    for (const std::shared_ptr<IOnlineUnit>& unit : running)
        unit->StopFlag().store(1);
    const std::chrono::seconds bound =
        stopping ? std::min<std::chrono::seconds>(kCollectionEndWait, TransferWait()) : TransferWait();
    WaitForCollectionEnds(running, std::chrono::steady_clock::now() + bound);
    for (const std::shared_ptr<IOnlineUnit>& unit : running) {
        // Ended, the join is short.
        if (!KeepToTheEnd(unit)) {
            unit->StopCollectionThread();
            continue;
        }
        Log(&CollectorDbLog(),
            QStringLiteral(
                "DbThread : Unit '%s' - its collection does not end within %d s - left to it, kept to "
                "the program's end"),
            unit->GetName(), int(bound.count()));
    }
}

// Before a close outside a stop: the units of the latest transfer that collect, and those of
// tasks left running, are told to end, so that what their tasks wait on ends with them.
void AskUnitsToEndBeforeClose() {
    {
        std::lock_guard held(g_busyUnitsLock);
        for (auto& [unit, task] : g_busyUnits)
            if (task.owner)
                task.owner->StopFlag().store(1);
    }
    std::vector<IOnlineUnit*> latest;
    {
        std::lock_guard held(g_transferUnitsLock);
        latest = g_transferUnits;
    }
    // Only the units the database's list still holds: the others may be gone.
    for (const std::shared_ptr<IOnlineUnit>& unit : ShareUnits(latest))
        if (unit && unit->IsCollectionThreadRunning())
            unit->StopFlag().store(1);
}

// The tasks a close outside a stop told to end and that are still running, left to run as given up.
void GiveUpTasksLeftByClose() {
    std::lock_guard held(g_busyUnitsLock);
    for (auto& [unit, task] : g_busyUnits)
        if (task.owner)
            task.givenUp = true;
}

// What the units hold, counted on a thread of its own: a unit left to a task or to its own thread
// may hold what the count takes. -1 when the count has not ended within wait.
int CountUnitsOnThread(SharedUnits units, std::chrono::milliseconds wait) {
    auto count = std::make_shared<std::promise<int>>();
    std::future<int> result = count->get_future();
    {
        // The last share of a unit may go on it: the orderly end frees no database meanwhile.
        std::lock_guard busy(g_busyUnitsLock);
        ++g_leftTaskThreads;
    }
    std::thread([count, units = std::move(units)]() mutable {
        int n = 0;
        for (const std::shared_ptr<IOnlineUnit>& unit : units)
            n += unit->GetQueuedValueCount();
        count->set_value(n);
        units.clear();
        std::lock_guard busy(g_busyUnitsLock);
        --g_leftTaskThreads;
    }).detach();
    if (result.wait_for(wait) != std::future_status::ready)
        return -1;
    return result.get();
}

// Values read that a reopen of the database could not keep: told as a stop's loss is, and counted
// in the end's loss and exit code.
// switchedTo: the partition the collection moved to; empty when the database is opened again.
void TellValuesGivenUp(int values, const QString& switchedTo) {
    if (values == 0)
        return;
    const QString what = switchedTo.isEmpty()
                             ? QStringLiteral("Database opened again")
                             : FormatString(QStringLiteral("Switched to the partition '%s'"), switchedTo);
    if (values < 0) {
        TellStopLoss(what +
                         QStringLiteral(" - the queued values of units still busy could not be kept (their "
                                        "count could not be read)"),
                     &CollectorDbLog());
        StopValuesUncounted.store(true);
        return;
    }
    TellStopLoss(what + FormatString(QStringLiteral(" - %d queued values could not be kept"), values),
                 &CollectorDbLog());
    ValuesGivenUp.fetch_add(values);
}

// Before a close after which the database is opened again: the units whose collection has ended
// are kept, with the values they hold, for the units the reopened database makes of them. A unit
// still left to a task or to its own thread cannot be taken from it: what it holds is given up.
void CarryQueuedValues(const SharedUnits& units, const QString& switchedTo) {
    SharedUnits carried, held;
    int values = 0;
    for (const std::shared_ptr<IOnlineUnit>& unit : units) {
        if (!unit)
            continue;
        if (IsUnitBusy(unit.get()) || unit->IsCollectionThreadRunning()) {
            held.push_back(unit);
            continue;
        }
        const int n = unit->GetQueuedValueCount();
        if (n <= 0)
            continue;
        values += n;
        carried.push_back(unit);
        Log(&CollectorDbLog(),
            QStringLiteral("DbThread : Unit '%s' - %d queued values kept for the database opened again"),
            unit->GetName(), n);
    }
    if (!held.empty())
        TellValuesGivenUp(CountUnitsOnThread(std::move(held), std::chrono::seconds(1)), switchedTo);
    if (carried.empty())
        return;
    std::lock_guard lock(g_transferUnitsLock);
    g_carriedFrom = CollectorDb.load();
    g_carriedUnits.insert(g_carriedUnits.end(), carried.begin(), carried.end());
    g_carriedValues += values;
}

} // namespace

void HandOverCarriedValues(I_Db* db, const std::vector<IOnlineUnit*>& units) {
    SharedUnits carried;
    I_Db* from = nullptr;
    {
        std::lock_guard lock(g_transferUnitsLock);
        carried.swap(g_carriedUnits);
        from = g_carriedFrom;
        g_carriedFrom = nullptr;
    }
    if (carried.empty())
        return;
    int handed = 0, givenUp = 0;
    // Another database (the next partition) may hold the same units and cells: each unit hands it
    // what it has the cells for.
    const bool sameDatabase = from == db;
    for (const std::shared_ptr<IOnlineUnit>& old : carried) {
        IOnlineUnit* next = nullptr;
        for (IOnlineUnit* unit : units)
            if (unit && unit->IsEnabled() && unit->GetGuid() == old->GetGuid())
                next = unit;
        const int held = old->GetQueuedValueCount();
        const int given = next ? old->HandQueuedValuesTo(next, sameDatabase) : 0;
        if (given > 0)
            Log(&CollectorDbLog(),
                QStringLiteral("DbThread : Unit '%s' - %d queued values kept over the reopen"),
                next->GetName(), given);
        handed += given;
        givenUp += std::max(0, held - given);
    }
    {
        std::lock_guard lock(g_transferUnitsLock);
        g_carriedValues = handed;
    }
    TellValuesGivenUp(givenUp, sameDatabase ? QString() : db->GetName());
    // The units of the closed database go here, and the tree they kept with the last of them.
    carried.clear();
}

void GiveUpCarriedValues(IDbError* log) {
    SharedUnits carried;
    {
        std::lock_guard lock(g_transferUnitsLock);
        carried.swap(g_carriedUnits);
        g_carriedFrom = nullptr;
    }
    int left = 0;
    for (const std::shared_ptr<IOnlineUnit>& unit : carried)
        left += unit->GetQueuedValueCount();
    if (left > 0) {
        ReportStopValuesLost(left, log);
        StopValuesLost.fetch_add(left);
    }
    {
        std::lock_guard lock(g_transferUnitsLock);
        g_carriedValues = 0;
    }
    carried.clear();
}

bool IsWorkLeftRunning() {
    {
        std::lock_guard kept(g_keptUnitsLock);
        if (!g_keptUnits->empty())
            return true;
    }
    {
        std::lock_guard busy(g_busyUnitsLock);
        if (g_leftTaskThreads > 0)
            return true;
    }
    std::lock_guard held(g_transferUnitsLock);
    return g_transferUnitsReaders > 0;
}

void ForgetTransferUnits(bool reopening, const QString& switchedTo) {
    const auto waitFor = UnitTaskWait();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + waitFor;
    // A task left running may still use the database through its unit: the database waits for it
    // within a bound, then its unit is left to it (kept alive by its entry, its collection told
    // to end; the close leaves it the tree its cells point into). A task given up is not waited
    // for again, but for one whose unit no list keeps alive. A stop has told the tasks to end
    // already: it waits no longer than its cut-off of the saves (a second at least), as the
    // forced stop would otherwise come first. Any other close tells them here, and the units'
    // collection with them, and waits one transfer's wait for them: a task held by its unit's
    // exchange, which the flag ends, holds the other units' commits no longer than that.
    {
        const bool stopping = IsStopRequested();
        const auto closeBound = start + TransferWait();
        if (!stopping)
            AskUnitsToEndBeforeClose();
        // At a stop a preparation whose unit the stop's saves took while it ran has nothing left
        // to save: it gets the moment the ends of the collection get, not the saves' cut-off.
        const auto moment = start + kCollectionEndWait;
        const auto saved = [stopping](const LeftTask& task) { return stopping && task.collectedToStop; };
        const auto waited = [&](const LeftTask& task, std::chrono::steady_clock::time_point now) {
            return !task.owner || (!task.givenUp && !(saved(task) && now >= moment));
        };
        std::unique_lock busy(g_busyUnitsLock);
        auto until = start;
        for (const auto& [unit, task] : g_busyUnits) {
            if (!waited(task, start))
                continue;
            auto bound = saved(task)    ? std::min(deadline, moment)
                         : task.givenUp ? deadline
                                        : std::min(deadline, task.since + waitFor);
            // No entry keeps a unit alive that no list holds: its task is waited for as before.
            if (!stopping && task.owner)
                bound = std::min(bound, closeBound);
            until = std::max(until, bound);
        }
        bool ended = false;
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            ended = std::none_of(g_busyUnits.begin(), g_busyUnits.end(),
                                 [&](const auto& entry) { return waited(entry.second, now); });
            if (ended || now >= until ||
                (stopping && SaveCutOff.load() != 0 && now >= start + kCollectionEndWait))
                break;
            // In steps: the cut-off is no event.
            g_busyUnitsEnded.wait_until(busy, std::min(until, now + std::chrono::milliseconds(100)));
        }
        busy.unlock();
        // Told without the lock: an ending task takes it to leave the table.
        if (!ended) {
            GiveUpOverdueTasks(&CollectorDbLog());
            // Told to end and waited for once: no later close waits for them again.
            if (!stopping)
                GiveUpTasksLeftByClose();
            Log(&CollectorDbLog(),
                QStringLiteral(
                    "DbThread : the units' tasks still run after %d s - the units are left to them"),
                int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
                        .count()));
        }
    }
    KeepStuckUnits(start);
    {
        std::vector<IOnlineUnit*> latest;
        {
            std::lock_guard held(g_transferUnitsLock);
            latest = g_transferUnits;
        }
        const SharedUnits units = ShareUnits(latest);
        EndCollectionBeforeClose(units, IsStopRequested());
        // At a stop what the units hold is the stop's loss, counted already.
        if (reopening && !IsStopRequested())
            CarryQueuedValues(units, switchedTo);
    }
    std::unique_lock held(g_transferUnitsLock);
    g_transferUnits.clear();
    // Readers are there only after a stop request, and a stop that outlasts "StopToutSec" ends
    // the process first. Should they still read after as long, they keep the units alive.
    if (!g_transferUnitsUnread.wait_until(held, deadline, [] { return g_transferUnitsReaders == 0; }))
        Log(&CollectorDbLog(),
            QStringLiteral("DbThread : the stop's threads still read the units after %d s - the units are "
                           "left to them"),
            int(waitFor.count()));
    held.unlock();
    {
        std::lock_guard connected(g_connectedLock);
        g_connectedUnits.clear();
        ++g_connectedGeneration;
    }
    // The database frees the units next: a unit made after them at the same address must not
    // be taken for one whose collection a stop ended. The lock is held only by the worker and
    // for a moment by the end of a collection.
    std::unique_lock ended(g_endedLock, std::defer_lock);
    if (ended.try_lock_until(std::max(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1))))
        g_collectionEnded.clear();
    else
        Log(&CollectorDbLog(), QStringLiteral("DbThread : the units' collection ends are still told"));
}

namespace {

// The start of the collection of a unit that its preparation connected.
void StartUnitCollection(IDbError* log, IOnlineUnit* unit) {
    const QString name = unit->GetName();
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

// The units that their preparation connected, on the worker: what they hold from before is stored
// in one transaction ("continue"), then their collection starts.
void StartConnectedUnits(I_Db* db, const std::vector<IOnlineUnit*>& units, IDbError* log) {
    std::vector<IOnlineUnit*> ready;
    {
        std::lock_guard held(g_connectedLock);
        for (IOnlineUnit* unit : units)
            if (unit && !IsUnitBusy(unit) && g_connectedUnits.erase(unit) != 0)
                ready.push_back(unit);
    }
    if (ready.empty())
        return;
    if (g_CollectorMode != QLatin1String("start")) {
        const RoundTransaction round(db);
        std::vector<IOnlineUnit*> told = ready;
        std::vector<IOnlineUnit*> saved;
        CommitInSave inSave(db);
        try {
            for (IOnlineUnit* unit : ready) {
                if (round.HeldOut()) {
                    LogLockedOut(unit, db, round, log);
                    continue;
                }
                Log(log, QStringLiteral("Unit '%s' - downloading remaining data"), unit->GetName());
                unit->SetSaveExchangeWait(SaveExchangeWaitMs());
                inSave.Before(unit);
                if (unit->SaveData(&StopRequest, CollectorAlarmMailer))
                    saved.push_back(unit);
                inSave.After(told, saved);
            }
        } catch (...) {
            inSave.After(told, saved);
            EndUnitsTransaction(db, told, saved, log);
            throw;
        }
        EndUnitsTransaction(db, told, saved, log);
    }
    for (IOnlineUnit* unit : ready)
        StartUnitCollection(log, unit);
}

// Whether a unit's task still runs and has not been given up: the stop saves it once it ends.
bool AnyStillEnding(const std::vector<IOnlineUnit*>& units) {
    std::lock_guard held(g_busyUnitsLock);
    return std::any_of(units.begin(), units.end(), [](const IOnlineUnit* u) {
        const auto it = g_busyUnits.find(u);
        return it != g_busyUnits.end() && !it->second.givenUp;
    });
}

} // namespace

bool SaveUnitsData(const std::vector<IOnlineUnit*>& units, IDbError* log) {
    {
        std::lock_guard held(g_transferUnitsLock);
        g_transferUnits = units;
        // What a reopen kept is in these units now, or was given up.
        if (g_carriedUnits.empty())
            g_carriedValues = 0;
    }
    GiveUpOverdueTasks(log);
    const uint64_t generation = ConnectedGeneration();
    RunForEachUnit(units, ShareUnits(units), kPreparationTask, log, TransferWait(), true,
                   [log, generation](IOnlineUnit* unit) { PrepareUnitOf(log, unit, generation); });
    I_Db* db = CollectorDb.load();
    StartConnectedUnits(db, units, log);
    // A stop does not cut the saves short: after it this is the last transfer, and what it
    // leaves queued is lost. Only a stop that has waited too long for them does.
    // Which units collected until the stop ended their collection; empty while collecting.
    std::vector<char> collected;
    bool ended = false;
    // What the units still hold, counted after each save once their collection has ended.
    int left = 0;
    for (;;) {
        const bool stopping = IsStopRequested();
        if (stopping && !ended) {
            // Collection ends before the last save, so that it takes all that was read. A unit
            // whose end takes longer is saved in a later round, once it has ended.
            EndCollection(units, ShareUnits(units), log);
            ended = true;
            StopValuesQueued.store(QueuedValues(units));
        }
        if (ended) {
            collected.clear();
            for (IOnlineUnit* unit : units)
                collected.push_back(CollectionEndedByStop(unit) ? 1 : 0);
        }
        // A unit still ending is left out of this round, even when its end comes during it.
        const bool leftOut = ended && AnyStillEnding(units);
        bool exchangeLeft = false;
        const bool failed = SaveRound(db, units, collected, log, exchangeLeft);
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
        // A save that failed (a full disk), a unit still ending, or an exchange left to run,
        // which holds what the unit has not counted, is tried again until the stop's cut-off.
        GiveUpOverdueTasks(log);
        if (!(failed || leftOut || AnyStillEnding(units)) || SaveCutOff.load() != 0 ||
            (left == 0 && !exchangeLeft))
            break;
        for (int i = 0; i < kStopSaveRetryMs / 100 && SaveCutOff.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ended && left > 0) {
        // Told before it is counted: a forced stop that comes meanwhile tells it once more
        // rather than not at all.
        ReportStopValuesLost(left, log);
        StopValuesLost.fetch_add(left);
    } else if (ended && left < 0) {
        ReportStopValuesUncounted(log);
    }
    Log(log, QStringLiteral("DbThread : Save loop end"));
    const SYSTEMTIME st = MsToSystemTime(CollectorProgramTime());
    SetStatus("last_download", FormatString(QStringLiteral("%04d%02d%02d_%02d%02d%02d"), st.wYear, st.wMonth,
                                            st.wDay, st.wHour, st.wMinute, st.wSecond));
    return ended;
}

void PrepareUnit(IDbError* log, IOnlineUnit* unit) {
    PrepareUnitOf(log, unit, ConnectedGeneration());
}

namespace {

void PrepareUnitOf(IDbError* log, IOnlineUnit* unit, uint64_t generation) {
    if (!unit)
        return;
    const QString name = unit->GetName();
    SetUnitMember(name, "net_id", unit->GetNetIdText());
    // A collection that a given-up task ended is joined, and the unit is started anew.
    if (StopRequest.load() == 0 && unit->StopFlag().load() != 0 && unit->IsCollectionThreadRunning() &&
        !CollectionEndedByStop(unit))
        unit->StopCollectionThread();
    // Its collection was ended by the stop: what it holds is saved as it is.
    if (!unit->IsCollectionThreadRunning() && !CollectionEndedByStop(unit)) {
        {
            // Connected by a task that ended after its transfer: the worker starts it.
            std::lock_guard connected(g_connectedLock);
            if (g_connectedUnits.count(unit) != 0)
                return;
        }
        Log(log, QStringLiteral("DbThread : Unit '%s'- Starting data collection..."), name);
        double start = 0;
        {
            std::lock_guard lock(DisconnectTimesLock);
            DisconnectTime& times = DisconnectTimes[name];
            const double now = CollectorProgramTime();
            start = times.since != DBL_MAX ? times.since : now;
            times.since = now;
        }
        // No collection runs: a flag left by a given-up task would end the connect at once.
        if (StopRequest.load() == 0)
            unit->StopFlag().store(0);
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
        }
        std::lock_guard connected(g_connectedLock);
        if (generation == g_connectedGeneration)
            g_connectedUnits.insert(unit);
        return;
    }
    if (StopRequest.load() != 0) {
        Log(log, QStringLiteral("DbThread : Unit '%s' - Preparing - End RQ Catched..."), name);
        return;
    }
    if (!unit->IsConnected())
        Log(log, QStringLiteral("DbThread : Unit '%s' is not connected (%s)"), name, unit->GetNetIdText());
}

} // namespace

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
    // A unit's own thread may hold it for an exchange as long as the unit takes to answer: the
    // worker does not wait for it, and the others' saves are committed meanwhile.
    if (!unit->TryHoldForSave()) {
        Log(log,
            QStringLiteral(
                "DbThread : Unit '%s' - an exchange with the unit is under way - saved at its next turn"),
            name);
        return SaveResult::Busy;
    }
    const auto release = qScopeGuard([unit] { unit->ReleaseAfterSave(); });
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
        unit->SetSaveExchangeWait(SaveExchangeWaitMs());
        const bool saved = unit->SaveData(&SaveCutOff, mailer);
        result = saved ? SaveResult::Saved : SaveResult::Failed;
        if (saved && unit->IsSaveExchangeUnderWay()) {
            // What it stored until then waits for the commit as any save's.
            Log(log,
                QStringLiteral(
                    "DbThread : Unit '%s' - an exchange with the unit is under way - saved at its next turn"),
                name);
            SetUnitState(name, QStringLiteral("running"));
            result = SaveResult::LeftRunning;
        } else if (saved) {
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
    RunForEachUnit(units, "the setting of its time", log, TransferWait(),
                   [log](IOnlineUnit* unit) { SetUnitTimeTask(log, unit); });
}

void StopUnitCollectThread(IOnlineUnit* unit) {
    if (unit)
        unit->StopCollectionThread();
}

void DisconnectUnits(const std::vector<IOnlineUnit*>& units, IDbError* log) {
    Log(log, QStringLiteral("DbThread : disconnecting units..."));
    RunForEachUnit(units, "its disconnection", log, UnitTaskWait(), [](IOnlineUnit* unit) {
        StopUnitCollectThread(unit);
        if (unit)
            unit->Disconnect();
    });
    Log(log, QStringLiteral("DbThread : units were disconnected..."));
}
