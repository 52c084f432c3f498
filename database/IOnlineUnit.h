#pragma once

#include "core/FormatString.h"
#include "core/ManualResetEvent.h"
#include "database/OnlineStruct.h"
#include "database/PointStateNote.h"
#include "platform/WinTime.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class I_Db;
class I_TreeItem;
class CDataCell;
class AlarmNotifier;

// Type codes an online unit answers with GetUnitType.
namespace OnlineUnitType {
inline constexpr int T516 = 1;
inline constexpr int OstrelOpcUa = 2; // OPC UA unit of the Ostrel family
inline constexpr int T600 = 4;
inline constexpr int Daz6000OpcDa = 5; // OPC DA unit of a DAZ 6000 system
inline constexpr int GenericOpcDa = 6;
inline constexpr int GenericOpcUa = 7;
inline constexpr int Ctc = 8;
inline constexpr int Nimbet = 9;
} // namespace OnlineUnitType

// Connection states of a unit.
namespace OnlineConnectionState {
inline constexpr int Undefined = 0;
inline constexpr int Connected = 1;
inline constexpr int Disconnected = 2;
} // namespace OnlineConnectionState

// One networked source of measured values that feeds data cells without a user at hand: the
// interface every part of the system uses units through, and the base that holds what all
// units share (definition, database, state, the collection and current-values threads, the
// point-state notes). The unit list of a database owns the units.
//
// A derived unit's destructor must begin with StopThreads(): by the time this destructor
// runs, the derived part that a running thread uses is gone already.
class IOnlineUnit {
public:
    // The definition text is parsed into a fresh definition record; the database is not owned.
    explicit IOnlineUnit(const QString& definitionXml = QString(), I_Db* db = nullptr,
                         int instrumentCode = 0);
    IOnlineUnit(const IOnlineUnit&) = delete;
    IOnlineUnit& operator=(const IOnlineUnit&) = delete;

    // --- The operations of every unit, in the order of the unit contract ---
    virtual ~IOnlineUnit();
    // The definition text with the unit's current type parameters in it.
    virtual QString GetDefinitionXml();
    virtual QString GetGuid() const;
    virtual void SetGuid(QString guid);
    virtual QString GetName() const;
    virtual void SetName(QString name);
    virtual int IsEnabled() const;
    virtual void SetEnabled(int enabled);
    virtual int GetRdpPort() const;
    virtual void SetRdpPort(int port);
    virtual int GetCurrentValuesAvailable() const;
    virtual void SetCurrentValuesAvailable(int available);
    virtual int GetUnitType() const { return 0; } // one of OnlineUnitType
    virtual QString GetTypeTag() const { return QString(); }
    // NetId, or the Name when NetId is empty.
    virtual QString GetNetId() const;
    virtual QString GetNetIdText() const { return GetNetId(); }
    virtual void SetNetId(QString netId);
    virtual QString GetComment() const;
    virtual void SetComment(QString comment);
    // The XML text of the unit's type parameters.
    virtual QString BuildTypeParams() const { return QString(); }
    virtual void SetTypeParams(QString typeParams);
    virtual void SetDatabase(I_Db* db) { m_pDb = db; }
    virtual I_Db* GetDatabase() const { return m_pDb; }
    // The key id a login password of the unit is stored under (I_Db::SecretKeyToWrite); without
    // a database its own key when held here, else none.
    QString SecretKeyToWrite(const QString& clear, const QString& keyId, const QString& unread) const;
    // The data cells below the measuring points that name this unit; false (and empty)
    // without a database or tree.
    virtual bool GetAssignedCells(std::vector<CDataCell*>& cells);
    virtual bool IsSameUnit(const IOnlineUnit* other, bool compareGuid) const {
        (void)other;
        (void)compareGuid;
        return false;
    }
    // The collection thread's body: loops until the stop flag is set.
    virtual void RunCollection() {}
    virtual bool Connect() { return false; }
    virtual bool Disconnect() { return false; }
    // True when no other computer or database holds the unit, else false with a message.
    virtual bool CheckUnitLock(QString& message) {
        (void)message;
        return false;
    }
    virtual bool IsConnected() const { return false; }
    // Stores what the unit collected; stopFlag (may be null) ends it early when non-zero.
    virtual bool SaveData(const std::atomic<int>* stopFlag, AlarmNotifier* notices) {
        (void)stopFlag;
        (void)notices;
        return false;
    }
    // A saver's calls into the unit (one thread's, until ReleaseAfterSave) without waiting on
    // the unit's own threads: false, and nothing held, while one of them holds the unit for an
    // exchange with it, which may last as long as the unit takes to answer; the saver then
    // leaves the unit for its next turn.
    virtual bool TryHoldForSave() { return true; }
    virtual void ReleaseAfterSave() {}
    // How long a save waits for an exchange with the unit (-1, the default: until it ends). A
    // unit whose save talks to the unit leaves an exchange that outlasts it to run and returns;
    // what the exchange reads is stored by a later save. The stop flag handed to SaveData must
    // then outlive the exchange.
    void SetSaveExchangeWait(int milliseconds) { m_SaveExchangeWaitMs.store(milliseconds); }
    int GetSaveExchangeWait() const { return m_SaveExchangeWaitMs.load(); }
    // True when the last SaveData left an exchange with the unit to run.
    virtual bool IsSaveExchangeUnderWay() const { return false; }
    // Values collected and not saved yet (those the unit itself still holds count not).
    virtual int GetQueuedValueCount() { return 0; }
    // Called when the caller's transaction that SaveData wrote in has ended: values written in
    // a transaction that was not committed are queued again.
    virtual void EndSaveTransaction(bool committed) { (void)committed; }
    // The database is opened again and has made this unit anew: what this one holds unsaved
    // (its collection ended) goes to the new unit of the same GUID, to be stored there. Gives the
    // number of values handed; a unit that keeps no values of its own hands none. Not the same
    // database (the next partition): only the values of the data cells the successor has under
    // the same id and tree path are handed; the others stay here.
    virtual int HandQueuedValuesTo(IOnlineUnit* successor, bool sameDatabase = true) {
        (void)successor;
        (void)sameDatabase;
        return 0;
    }
    // Why the last SaveData failed ("cannot save: disk full", or a lock another connection
    // held past the round's wait); empty after a save that worked or failed for another reason.
    virtual QString GetSaveError() const { return QString(); }
    static QString DiskFullSaveError() { return QStringLiteral("cannot save: disk full"); }
    static QString BusySaveError() {
        return QStringLiteral("cannot save: another workstation is using the data");
    }
    virtual bool SupportsUnitCommands() const { return false; }
    virtual bool SetUnitTime(const SYSTEMTIME& localTime) {
        (void)localTime;
        return false;
    }
    virtual QString GetReportText() { return QString(); }
    virtual bool StartManualCollection(int intervalSec, QString& message,
                                       const std::vector<int32_t>& measIds);
    virtual bool ManualOneValue(QString& message, const std::vector<int32_t>& measIds);
    virtual bool StopManualCollection(QString& message, const std::vector<int32_t>& measIds);
    virtual bool SetAllDataInterval(int intervalSec, QString& message, const std::vector<int32_t>& measIds);
    virtual bool StopAllData(QString& message, const std::vector<int32_t>& measIds);
    virtual bool AllDataOneValue(QString& message, const std::vector<int32_t>& measIds);
    virtual void UpdateConnectionState() {}
    virtual int GetConnectionState() const { return m_ConnectionState.load(); }
    virtual int UpdateAndGetConnectionState() {
        UpdateConnectionState();
        return GetConnectionState();
    }
    // The current-values thread's body: waits on the stop event between its passes.
    virtual void CurrentValuesLoop() {}

    // --- Threads ---
    // Called by RunCollection once its preparation is done.
    void SetPrepared();
    bool IsPrepared() const { return m_Prepared.load() != 0; }
    // Returns once the collection stop flag is set or the time has passed, looking every 10 ms.
    void WaitForStop(uint32_t milliseconds);
    // Stops a running current-values thread and starts a new one on CurrentValuesLoop; false
    // (logged, no thread left) when the thread cannot be started.
    virtual bool RestartCurrentValuesThread();
    // Signals the current-values thread to end and waits for it; nothing without one.
    virtual void StopCurrentValuesThread();
    // Starts the collection thread on RunCollection with the stop flag cleared; false when a
    // collection thread is there already or cannot be started. The notifier (may be null) is
    // what the thread files its alarm notices into, kept until the next start.
    bool StartCollectionThread(AlarmNotifier* notices = nullptr);
    // The notifier of the running (or last) collection thread; null without one.
    AlarmNotifier* CollectionNotices() const { return m_CollectionNotices.load(); }
    // Sets the stop flag, logs "DC Stopping.." and joins a running collection thread.
    void StopCollectionThread();
    // True from the start until the thread is joined, also while a stop waits for it.
    bool IsCollectionThreadRunning() const;
    // Whether the collection thread's run has returned (or none was started): a join is short.
    bool HasCollectionRunEnded() const;
    // For a collection thread stuck for good: it is no longer joined (a stop returns at once) and
    // none is started again. The unit must then never be destroyed, as the thread still uses it:
    // the caller keeps it to the process's end. False when the run has ended meanwhile.
    bool LeaveCollectionToExit();
    // Both threads stopped and joined: what the owner and every derived destructor do first.
    void StopThreads();

    // For a CurrentValuesLoop between its passes: true once the thread is asked to stop,
    // false when the time ran out first.
    bool WaitForCurrentValuesStop(uint32_t milliseconds);

    // --- Point-state notes ---
    // Counts one occurrence of the text in the day's note of the cell's measuring point.
    void AddPointState(CDataCell* cell, uint64_t time, const QString& text);
    // Stores every note counted since its last save.
    void SavePointStateNotes();

    // The answer of the manual and all-data commands a unit does not implement.
    bool UnsupportedCommand(QString& message) const;

    // --- Other names of the same operations ---
    bool MeasureNow(QString& message, const std::vector<int32_t>& cellIds) {
        return AllDataOneValue(message, cellIds);
    }
    bool RestartWorker() { return RestartCurrentValuesThread(); }
    void Run() { RunCollection(); }
    void CollectLoop(AlarmNotifier* notices = nullptr) {
        m_CollectionNotices.store(notices);
        RunCollection();
    }
    void TestConnection() { UpdateConnectionState(); }
    int TestAndGetState() { return UpdateAndGetConnectionState(); }
    int ConnectAndGetState() { return UpdateAndGetConnectionState(); }
    int StopAndGetState() { return UpdateAndGetConnectionState(); }
    bool StartCurrentValuesThread() { return RestartCurrentValuesThread(); }
    void WaitOrStop(uint32_t milliseconds) { WaitForStop(milliseconds); }
    void AddPointEvent(CDataCell* cell, uint64_t time, const QString& text) {
        AddPointState(cell, time, text);
    }
    void SavePointEvents() { SavePointStateNotes(); }
    bool CanCollectNow(QString& message) { return CheckUnitLock(message); }
    bool StartManualInterval(int intervalSec, QString& message, const std::vector<int32_t>& ids) {
        return StartManualCollection(intervalSec, message, ids);
    }
    bool ManualOneReading(QString& message, const std::vector<int32_t>& ids) {
        return ManualOneValue(message, ids);
    }
    bool StopManual(QString& message, const std::vector<int32_t>& ids) {
        return StopManualCollection(message, ids);
    }
    bool StartMeasureAndSaveInterval(int intervalSec, QString& message, const std::vector<int32_t>& ids) {
        return SetAllDataInterval(intervalSec, message, ids);
    }
    bool MeasureAndSaveOneReading(QString& message, const std::vector<int32_t>& ids) {
        return AllDataOneValue(message, ids);
    }
    bool StopMeasureAndSave(QString& message, const std::vector<int32_t>& ids) {
        return StopAllData(message, ids);
    }
    int InstrumentCode() const { return m_InstrumentCode; }
    std::atomic<uint32_t>& StopFlag() { return m_StopFlag; }

    // Set by the collector for a unit that is to skip old data; the unit reads and clears it
    // at the start of its collection run.
    std::atomic<int> SkipOldDataFlag{0};

    // Values the database refused stay in the unit for this many transfers in a row; then
    // they are given up. Values it had no room for, could not reach, or could not write for a
    // lock another connection held, stay queued.
    static constexpr int kSaveAttempts = 3;

    // The definition record, null only for a unit made without one.
    OnlineStruct* GetDefinition() const { return m_pDefinition.get(); }

    // Kept for as long as the unit lives, freed after everything else of it: what its cells
    // point into once its database was closed under a thread that still holds the unit.
    void KeepWhileAlive(std::shared_ptr<const void> held);

private:
    // First, so that it goes last: the derived destructors still read the cells.
    std::mutex m_KeptLock;
    std::vector<std::shared_ptr<const void>> m_Kept;

protected:
    // A login whose stored password lies under a key this workstation lacks is not tried: the
    // refusal is logged once for the unit; the text names the cause for the unit's status.
    QString RefuseLoginOfOtherKey();

    I_Db* m_pDb = nullptr; // not owned
    std::unique_ptr<OnlineStruct> m_pDefinition;
    std::atomic<int32_t> m_ConnectionState{0}; // OnlineConnectionState
    int32_t m_InstrumentCode = 0;              // the unit code byte of the unit's values
    std::atomic<uint32_t> m_StopFlag{0};       // 1 makes the collection thread end
    std::atomic<int> m_SaveExchangeWaitMs{-1};
    std::thread m_CollectionThread;
    std::atomic<AlarmNotifier*> m_CollectionNotices{nullptr};
    std::atomic<uint8_t> m_Prepared{0};
    std::atomic<uint32_t> m_CurrentValuesStopFlag{0}; // 1 while the current-values thread is asked to stop
    std::unique_ptr<ManualResetEvent> m_pCurrentValuesStopEvent;
    std::thread m_CurrentValuesThread;
    std::map<I_TreeItem*, std::unique_ptr<PointStateNote>> m_PointStates;

private:
    void StopCurrentValuesThreadLocked();

    std::mutex m_CurrentValuesLock; // one restart or stop at a time
    // Guards m_CollectionThread and the joining flag; never held across the join, so that the
    // collection thread may still ask whether it runs.
    mutable std::mutex m_CollectionThreadLock;
    std::condition_variable m_CollectionThreadJoined;
    bool m_CollectionThreadJoining = false;
    bool m_CollectionRunEnded = true;
    bool m_CollectionLeftToExit = false;
    std::thread::id m_CollectionThreadId; // of the thread being joined
    std::atomic<bool> m_OtherKeyLogged{false};
};

// The catalogue text of a connection state: "Undefined", "Connected", "Disconnected"; empty
// for any other value.
QString GetConnectionStateText(int state);

// Whether unit messages are written at all: only in the collector, to the unit's database's
// message sink.
bool UnitMessagesEnabled(const IOnlineUnit* unit);
// Hands a finished line to the unit's message sink; every "%" of it is taken literally.
void WriteUnitMessage(const IOnlineUnit* unit, const QString& line);

// A unit's debug message: "<name> - <formatted text>" to the collector's log; nothing in the
// main program or without a sink. A "%" of the name or of the arguments stays one "%".
template <typename... Args>
void LogUnitMessage(const IOnlineUnit* unit, const QString& format, const Args&... args) {
    if (!UnitMessagesEnabled(unit))
        return;
    QString name = unit->GetName();
    name.replace(QLatin1Char('%'), QLatin1String("%%"));
    WriteUnitMessage(unit, FormatString(QString(name + QLatin1String(" - ") + format), args...));
}
