// The common base of the online units: definition accessors, the two worker threads, the
// point-state notes and the unit messages.
#include "database/IOnlineUnit.h"

#include "core/DbSecrets.h"
#include "core/ProgramKind.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <chrono>
#include <system_error>
#include <unordered_set>

IOnlineUnit::IOnlineUnit(const QString& definitionXml, I_Db* db, int instrumentCode)
    : m_pDb(db), m_pDefinition(std::make_unique<OnlineStruct>()), m_InstrumentCode(instrumentCode) {
    // The initializer list has already made the record, so a unit built with the default empty
    // text still has one for the accessors below to work on.
    m_pDefinition->FromText(definitionXml);
}

IOnlineUnit::~IOnlineUnit() {
    // Derived units stop their threads first; this only finds them still running when a unit
    // class forgot to, and joining beats terminating the process.
    StopThreads();
}

// --- Definition ---

QString IOnlineUnit::GetDefinitionXml() {
    if (!m_pDefinition)
        return QString();
    // The record's own copy of the type parameters is replaced on every call, so a text put in by
    // SetTypeParams lasts only until the definition is next written out.
    m_pDefinition->TypeParams = BuildTypeParams();
    return m_pDefinition->ToText();
}

QString IOnlineUnit::SecretKeyToWrite(const QString& clear, const QString& keyId,
                                      const QString& unread) const {
    // Asked through the virtual getter, so a unit that overrides GetDatabase has its own answer
    // used here. Only without a database does the program's own key set decide, with no
    // database-specific values to pass.
    if (I_Db* db = GetDatabase())
        return db->SecretKeyToWrite(clear, keyId, unread);
    return ProgramDbSecretKeys().KeyToWrite(clear, keyId, unread, QString(), {}, QString());
}

QString IOnlineUnit::RefuseLoginOfOtherKey() {
    // The exchange hands back the old flag, so even if two threads are refused together only one
    // of them logs. Nothing resets the flag, which limits the line to one per unit object; the
    // text itself is returned on every call.
    const QString text = g_strOnline.Unit_PasswordOfOtherKey;
    // A collection retries its connect every second: one line tells it.
    if (!m_OtherKeyLogged.exchange(true))
        LogUnitMessage(this, QStringLiteral("%s"), text);
    return text;
}

// Without a definition record the getters from here on answer an empty text or 0, and the setters
// drop the value silently.
QString IOnlineUnit::GetGuid() const {
    return m_pDefinition ? m_pDefinition->GUID : QString();
}

void IOnlineUnit::SetGuid(QString guid) {
    if (m_pDefinition)
        m_pDefinition->GUID = std::move(guid);
}

QString IOnlineUnit::GetName() const {
    return m_pDefinition ? m_pDefinition->Name : QString();
}

void IOnlineUnit::SetName(QString name) {
    if (m_pDefinition)
        m_pDefinition->Name = std::move(name);
}

int IOnlineUnit::IsEnabled() const {
    return m_pDefinition ? m_pDefinition->Enable : 0;
}

void IOnlineUnit::SetEnabled(int enabled) {
    if (m_pDefinition)
        m_pDefinition->Enable = enabled;
}

int IOnlineUnit::GetRdpPort() const {
    return m_pDefinition ? m_pDefinition->RdpPort : 0;
}

void IOnlineUnit::SetRdpPort(int port) {
    if (m_pDefinition)
        m_pDefinition->RdpPort = port;
}

int IOnlineUnit::GetCurrentValuesAvailable() const {
    return m_pDefinition ? m_pDefinition->CurrentValuesAvailable : 0;
}

void IOnlineUnit::SetCurrentValuesAvailable(int available) {
    if (m_pDefinition)
        m_pDefinition->CurrentValuesAvailable = available;
}

QString IOnlineUnit::GetNetId() const {
    if (!m_pDefinition)
        return QString();
    // The fallback is worked out on each read and not stored: with an empty NetId and the name
    // "Pump" this gives "Pump", and after a rename it gives the new name.
    return m_pDefinition->NetId.isEmpty() ? m_pDefinition->Name : m_pDefinition->NetId;
}

void IOnlineUnit::SetNetId(QString netId) {
    if (m_pDefinition)
        m_pDefinition->NetId = std::move(netId);
}

QString IOnlineUnit::GetComment() const {
    return m_pDefinition ? m_pDefinition->Comment : QString();
}

void IOnlineUnit::SetComment(QString comment) {
    if (m_pDefinition)
        m_pDefinition->Comment = std::move(comment);
}

void IOnlineUnit::SetTypeParams(QString typeParams) {
    if (m_pDefinition)
        m_pDefinition->TypeParams = std::move(typeParams);
}

// --- Cells ---

namespace {

// Branches naming the unit, a matching branch's own child branches included.
void CollectUnitPoints(I_TreeItem* item, const QString& guid, std::vector<I_DB_TreeItem*>& points) {
    const uint64_t count = item->GetChildCount();
    for (uint64_t i = 0; i < count; ++i) {
        // A child that is no CBranch is skipped together with everything below it. The item passed
        // in is not tested itself, only its children.
        auto* branch = dynamic_cast<CBranch*>(item->GetChild(i));
        if (!branch)
            continue;
        if (branch->GetOnlineInstrumentGuid() == guid)
            points.push_back(branch);
        // A match does not end the descent, so a parent and its child can both be listed, the
        // parent first.
        CollectUnitPoints(branch, guid, points);
    }
}

} // namespace

// True means that the tree could be searched, not that something was found: a unit no branch names
// gives true with an empty list.
bool IOnlineUnit::GetAssignedCells(std::vector<CDataCell*>& cells) {
    cells.clear();
    if (!m_pDb)
        return false;
    // Held to the end of the function, because the second pass uses the branch pointers the first
    // one gathered.
    auto treeLock = m_pDb->LockTree();
    I_DB_TreeItem* root = m_pDb->GetTreeRoot();
    if (!root)
        return false;
    std::vector<I_DB_TreeItem*> points;
    CollectUnitPoints(root, GetGuid(), points);
    // A point below another point of the unit would list its cells twice.
    std::unordered_set<CDataCell*> listed;
    // If point A yields c1 and c2 and its child point B yields c2 again, the second insert of c2
    // fails and the result is c1, c2. Cells keep the order in which they were first met.
    for (I_DB_TreeItem* point : points) {
        std::vector<CDataCell*> below;
        point->CollectCells(below);
        for (CDataCell* cell : below)
            if (listed.insert(cell).second)
                cells.push_back(cell);
    }
    return true;
}

// --- Commands a unit does not implement ---

bool IOnlineUnit::UnsupportedCommand(QString& message) const {
    // Fills the message and returns false in one step, so that the command defaults below can
    // return this call directly.
    message = g_strOnline.Unit_UnsupportedFunction;
    return false;
}

bool IOnlineUnit::StartManualCollection(int intervalSec, QString& message,
                                        const std::vector<int32_t>& measIds) {
    (void)intervalSec;
    (void)measIds;
    return UnsupportedCommand(message);
}

bool IOnlineUnit::ManualOneValue(QString& message, const std::vector<int32_t>& measIds) {
    (void)measIds;
    return UnsupportedCommand(message);
}

bool IOnlineUnit::StopManualCollection(QString& message, const std::vector<int32_t>& measIds) {
    (void)measIds;
    return UnsupportedCommand(message);
}

bool IOnlineUnit::SetAllDataInterval(int intervalSec, QString& message, const std::vector<int32_t>& measIds) {
    (void)intervalSec;
    (void)measIds;
    return UnsupportedCommand(message);
}

bool IOnlineUnit::StopAllData(QString& message, const std::vector<int32_t>& measIds) {
    (void)measIds;
    return UnsupportedCommand(message);
}

// MeasureNow and MeasureAndSaveOneReading forward to this command, so one override serves all
// three names.
bool IOnlineUnit::AllDataOneValue(QString& message, const std::vector<int32_t>& measIds) {
    (void)measIds;
    return UnsupportedCommand(message);
}

// --- Threads ---

void IOnlineUnit::SetPrepared() {
    LogUnitMessage(this, QStringLiteral("Unit is prepared"));
    m_Prepared.store(1);
}

void IOnlineUnit::WaitForStop(uint32_t milliseconds) {
    // The 32-bit difference, as the tick count wraps.
    const uint32_t start = uint32_t(GetTickCountMs());
    // The flag is looked at before the time, so a stop already requested returns at once, and a
    // wait of 0 returns without sleeping. A start at 0xFFFFFFF0 and a present count of 0x00000010
    // give a difference of 0x20, that is 32 ms, in spite of the wrap.
    while (m_StopFlag.load() == 0) {
        if (uint32_t(uint32_t(GetTickCountMs()) - start) >= milliseconds)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// Joins a thread unless it is the calling one, which cannot wait for itself.
void JoinThread(std::thread& thread) {
    // A thread object that was never started, was moved from or is already joined is not joinable,
    // and join would throw on it.
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

} // namespace

bool IOnlineUnit::RestartCurrentValuesThread() {
    std::lock_guard lock(m_CurrentValuesLock);
    // The Locked variant is needed because the mutex is already held here and is not recursive.
    StopCurrentValuesThreadLocked();
    // The event has to exist before the thread does: WaitForCurrentValuesStop takes a missing
    // event as a stop request, so the new loop would end at its first wait.
    m_pCurrentValuesStopEvent = std::make_unique<ManualResetEvent>();
    try {
        m_CurrentValuesThread = std::thread([this] { CurrentValuesLoop(); });
    } catch (const std::system_error& e) {
        LogUnitMessage(this, QStringLiteral("Current values thread could not be started: %hs"), e.what());
        m_pCurrentValuesStopEvent.reset();
        return false;
    }
    return true;
}

void IOnlineUnit::StopCurrentValuesThread() {
    std::lock_guard lock(m_CurrentValuesLock);
    StopCurrentValuesThreadLocked();
}

void IOnlineUnit::StopCurrentValuesThreadLocked() {
    // The event doubles as the mark that a thread was started; without it there is nothing to
    // signal or join.
    if (m_pCurrentValuesStopEvent) {
        // Both signals go out before the join, for a loop may be waiting on the event or polling
        // the flag. The event is released only after JoinThread, as the loop waits on it through a
        // plain pointer.
        m_pCurrentValuesStopEvent->Set();
        m_CurrentValuesStopFlag.store(1);
        JoinThread(m_CurrentValuesThread);
        m_pCurrentValuesStopEvent.reset();
    }
    // Cleared for the next thread, which would otherwise start with a stop already requested.
    m_CurrentValuesStopFlag.store(0);
}

bool IOnlineUnit::WaitForCurrentValuesStop(uint32_t milliseconds) {
    ManualResetEvent* event = m_pCurrentValuesStopEvent.get();
    if (!event)
        return true;
    return event->Wait(milliseconds);
}

bool IOnlineUnit::StartCollectionThread(AlarmNotifier* notices) {
    std::lock_guard lock(m_CollectionThreadLock);
    // A run that has returned still leaves a joinable thread object, so StopCollectionThread must
    // be called before a new start can succeed.
    if (m_CollectionThread.joinable() || m_CollectionThreadJoining || m_CollectionLeftToExit)
        return false;
    // Reset before the thread is created, so that the new run cannot see the stop request of the
    // previous one.
    m_StopFlag.store(0);
    m_CollectionRunEnded = false;
    try {
        m_CollectionThread = std::thread([this, notices] {
            CollectLoop(notices);
            {
                // The end of the run is recorded under the same lock that LeaveCollectionToExit
                // takes, so that call sees the run either as going on or as ended.
                std::lock_guard ended(m_CollectionThreadLock);
                m_CollectionRunEnded = true;
            }
            m_CollectionThreadJoined.notify_all();
        });
    } catch (const std::system_error& e) {
        // Put back to true because no run exists; otherwise HasCollectionRunEnded would report one
        // still going on.
        m_CollectionRunEnded = true;
        LogUnitMessage(this, QStringLiteral("Collection thread could not be started: %hs"), e.what());
        return false;
    }
    return true;
}

bool IOnlineUnit::IsCollectionThreadRunning() const {
    std::lock_guard lock(m_CollectionThreadLock);
    // A thread left to exit counts as running only until its run returns, since no join will ever
    // follow.
    return m_CollectionThread.joinable() || m_CollectionThreadJoining ||
           (m_CollectionLeftToExit && !m_CollectionRunEnded);
}

void IOnlineUnit::KeepWhileAlive(std::shared_ptr<const void> held) {
    std::lock_guard lock(m_KeptLock);
    // Entries are only added, so whatever is handed in stays referenced until the unit is
    // destroyed.
    m_Kept.push_back(std::move(held));
}

bool IOnlineUnit::HasCollectionRunEnded() const {
    std::lock_guard lock(m_CollectionThreadLock);
    return m_CollectionRunEnded;
}

bool IOnlineUnit::LeaveCollectionToExit() {
    {
        std::lock_guard lock(m_CollectionThreadLock);
        if (m_CollectionRunEnded)
            return false;
        m_CollectionLeftToExit = true;
        // Detached, so that no destructor of the thread object ends the process; one being joined
        // by another thread stays with that thread.
        if (m_CollectionThread.joinable())
            m_CollectionThread.detach();
    }
    // Wakes a stop that waits for another thread's join; its wait condition also accepts the
    // left-to-exit flag. The thread inside the join itself is not released by this.
    m_CollectionThreadJoined.notify_all();
    return true;
}

void IOnlineUnit::StopCollectionThread() {
    std::thread thread;
    {
        std::unique_lock lock(m_CollectionThreadLock);
        if (m_CollectionLeftToExit)
            return;
        // Only one caller can join a thread, so a second stop waits for the first to finish. The
        // collection thread must not wait here, since the first stop is waiting for it to end.
        if (m_CollectionThreadJoining) {
            // Another stop joins it: wait for that, unless this is the thread being joined.
            if (m_CollectionThreadId != std::this_thread::get_id())
                m_CollectionThreadJoined.wait(
                    lock, [this] { return !m_CollectionThreadJoining || m_CollectionLeftToExit; });
            return;
        }
        if (!m_CollectionThread.joinable())
            return;
        // Read before the move, as a moved-from thread object no longer has the id.
        m_CollectionThreadId = m_CollectionThread.get_id();
        thread = std::move(m_CollectionThread);
        // With the member emptied by the move, this flag alone keeps IsCollectionThreadRunning
        // true and StartCollectionThread refusing until the join is over.
        m_CollectionThreadJoining = true;
    }
    m_StopFlag.store(1);
    LogUnitMessage(this, QStringLiteral("DC Stopping.."));
    // Joined with the lock released: the thread takes the same lock at the end of its run, so a
    // join under it would never return.
    JoinThread(thread);
    {
        std::lock_guard lock(m_CollectionThreadLock);
        m_CollectionThreadJoining = false;
    }
    m_CollectionThreadJoined.notify_all();
}

void IOnlineUnit::StopThreads() {
    // The threads this base started; an override of the stop has no thread of ours to end.
    IOnlineUnit::StopCurrentValuesThread();
    // Both stops do nothing when there is no thread, so the owner, a derived destructor and the
    // base destructor may each call this in turn.
    StopCollectionThread();
}

// --- Point-state notes ---

void IOnlineUnit::AddPointState(CDataCell* cell, uint64_t time, const QString& text) {
    if (!cell)
        return;
    CBranch* point = cell->GetMeasPoint();
    if (!point)
        return;
    // The lookup inserts an empty entry for a new point, and the reference lets the note be
    // created in place. Cells of the same measuring point share one note.
    std::unique_ptr<PointStateNote>& note = m_PointStates[point];
    if (!note)
        note = std::make_unique<PointStateNote>(point);
    note->Add(text, time);
}

void IOnlineUnit::SavePointStateNotes() {
    // Saved notes stay in the map, so later occurrences are added to the same object.
    for (auto& [point, note] : m_PointStates)
        if (note->Changed)
            note->Save();
}

// --- Texts and messages ---

QString GetConnectionStateText(int state) {
    switch (state) {
    case OnlineConnectionState::Undefined:
        return g_strCommon.Undefined;
    case OnlineConnectionState::Connected:
        return g_strCommon.Connected;
    case OnlineConnectionState::Disconnected:
        return g_strCommon.Disconnected;
    default:
        return QString();
    }
}

bool UnitMessagesEnabled(const IOnlineUnit* unit) {
    // Tested before the database is touched, so outside the collector the answer is false without
    // asking the unit anything.
    if (!unit || !IsRunningInCollector())
        return false;
    const I_Db* db = unit->GetDatabase();
    return db && db->GetErrorSink();
}

void WriteUnitMessage(const IOnlineUnit* unit, const QString& line) {
    if (!UnitMessagesEnabled(unit))
        return;
    QString escaped = line;
    // The line is finished text but passes through one more formatting in ReportFormat. "50% full"
    // becomes "50%% full" here and comes out as "50% full" again.
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The check at the top has already found the unit, its database and the sink to be non-null.
    unit->GetDatabase()->GetErrorSink()->ReportFormat(escaped);
}
