#pragma once

#include "analyser/MeasSetup.h"
#include "core/XmlNode.h"
#include "database/IOnlineUnit.h"
#include "instruments/analysers/TransferMessage.h"
#include "online/t516/T500Client.h"

#include <QFile>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

struct MeasValue;
struct T516QueueExchange;
namespace k220 {
struct PhysicalUnit;
}

// The type parameters of a T516 unit, stored as the definition's "TypeParams" text.
class T516TypeParam : public XML_Node {
public:
    T516TypeParam();
    void DeclareItems() override;

    int32_t MPXEnabled = 0;
    int32_t LoopNo = 16;
    int32_t RelayNo = 16;
    int32_t DataLoggerMode = 0;
    int32_t MPXTime = 0;
    int32_t MPXTrigTout = 10;
    int32_t ExtLog = 0;
};

// One measurement of the unit and the data cells it serves.
struct T516Assignment {
    k220::MeasSetup setup;
    std::unique_ptr<CT500ClientMeas> meas; // owned
    CDataCell* valueCell = nullptr;        // receives the values; not owned
    CDataCell* sourceCell = nullptr;       // the cell the measurement was made from; not owned
};

// One item of the unit's item table.
inline constexpr size_t kT516ItemSize = 33;
using T516Item = std::array<uint8_t, kT516ItemSize>;

// --- measurement script ---
// A line of the unit's last measurement script build: the mapping's report line.
using UnitReportMessage = TransferMessage;
struct T516LimitRecord;
struct T516OpcNameRecord;
// --- end of measurement script ---

// The online unit of one T516 monitoring unit. Every operation that talks to the unit holds
// the unit lock for its whole exchange; the client's own lock nests inside it.
class CT516_Unit : public IOnlineUnit {
public:
    CT516_Unit(const QString& definitionXml, I_Db* db, int instrumentCode = 7);
    ~CT516_Unit() override;

    int GetUnitType() const override { return OnlineUnitType::T516; }
    QString GetTypeTag() const override;
    QString BuildTypeParams() const override;
    // --- type parameters of an existing unit ---
    // The text replaces the parameters that the script build, the getters and the next save use.
    void SetTypeParams(QString typeParams) override;
    // --- end type parameters of an existing unit ---
    bool IsSameUnit(const IOnlineUnit* other, bool compareGuid) const override;
    bool Connect() override;
    bool Disconnect() override;
    bool CheckUnitLock(QString& message) override;
    bool IsConnected() const override;
    // The unit lock, taken only when free: the unit's own threads hold it across their exchanges.
    bool TryHoldForSave() override { return m_UnitLock.try_lock(); }
    void ReleaseAfterSave() override { m_UnitLock.unlock(); }
    bool SupportsUnitCommands() const override { return true; }
    bool SetUnitTime(const SYSTEMTIME& localTime) override;
    bool StartManualCollection(int intervalSec, QString& message,
                               const std::vector<int32_t>& measIds) override;
    bool ManualOneValue(QString& message, const std::vector<int32_t>& measIds) override;
    bool StopManualCollection(QString& message, const std::vector<int32_t>& measIds) override;
    bool SetAllDataInterval(int intervalSec, QString& message, const std::vector<int32_t>& measIds) override;
    bool StopAllData(QString& message, const std::vector<int32_t>& measIds) override;
    bool AllDataOneValue(QString& message, const std::vector<int32_t>& measIds) override;
    void UpdateConnectionState() override;

    // --- The unit's own operations ---
    virtual bool ReadMeasList();
    // False (the flag left) until the names were read.
    virtual bool HasMeasurement(const QString& name, bool& found) const;
    virtual bool EnsureClient();
    virtual bool GetQueueSize(uint64_t& size);
    // Throttled by the status refresh time; whether the last read completed.
    virtual bool ReadItemTable();
    virtual bool DownloadUnitFile(const QString& unitPath, const QString& localPath);
    virtual bool UploadUnitFile(const QString& localPath, const QString& unitPath);
    // True only for a non-empty file.
    virtual bool ReadUnitFile(const QString& unitPath, QByteArray& data);
    virtual bool WriteUnitFile(const QString& unitPath, QByteArrayView data);
    virtual bool UnitFileExists(const QString& unitPath);
    virtual bool RunProgram(const QString& unitPath, const QString& argument);
    // major, minor, build, revision; left as they are unless the reply is exactly 8 bytes.
    virtual bool GetUnitFileVersion(const QString& unitPath, std::array<int16_t, 4>& version);
    virtual bool HasOptionalMpx() const { return true; }
    virtual bool IsMpxEnabled() const;
    // verdict: -1 the unit is too old, 1 compatible, 0 the unit is newer; 2 when unanswered.
    virtual bool CheckConfigVersion(int& verdict);
    virtual bool RestartUnit();
    virtual bool ShutdownUnit();
    virtual bool ResetRegulators();
    virtual void RefreshMeasEngineState();
    int GetMeasEngineStateField() const { return m_MeasEngineState.load(); }
    virtual int QueryMeasEngineState();
    virtual bool GetMeasEngineVersion(std::array<int16_t, 4>& version);
    virtual QString GetMeasEngineVersionText();
    virtual bool GetServerVersion(std::array<int16_t, 4>& version);
    virtual bool StartMeasEngine();
    virtual bool StopMeasEngine();
    virtual bool LockByComputer(const QString& text);
    virtual bool UnlockComputer();
    virtual bool LockByDatabase(const QString& text);
    virtual bool UnlockDatabase();
    virtual bool ReadLocks();
    QString GetComputerLock() const;
    QString GetDatabaseLock() const;

    // The newest results of the entries' measurements; clientResult is the client's socket
    // state after the request.
    bool RefreshMeasurementResults(const std::vector<T516Assignment*>& entries, int& clientResult);

    // --- Type parameters ---
    int32_t GetLoopCount() const;
    int32_t GetRelayCount() const;
    int32_t GetDataLoggerMode() const;
    int32_t GetMpxTime() const;
    int32_t GetMpxTrigTimeout() const;
    int32_t GetExtLog() const;
    void SetDataLoggerMode(int32_t value);
    void SetMpxTime(int32_t value);
    void SetMpxTrigTimeout(int32_t value);
    void SetExtLog(int32_t value);
    void SetMpxEnabled(int32_t value);
    T516TypeParam* GetTypeParams() const { return m_pTypeParams.get(); }

    // One line of the program log, only with "Trexo_ShowExtLog" and the unit's ExtLog on.
    void WriteExtLog(const QString& text) const;

    // The item table as last read.
    uint32_t GetItemSizeField() const { return m_ItemSize; }
    uint32_t GetItemCount() const { return m_ItemCount; }
    std::vector<T516Item> GetItems() const;

    // Filled by the measurement script build; owned.
    std::vector<std::unique_ptr<T516Assignment>>& Assignments() { return m_Assignments; }
    std::vector<UnitReportMessage>& ReportList() { return m_ReportList; }
    bool AreNamesRead() const { return m_NamesRead.load() != 0; }
    std::set<QString> GetMeasurementNames() const;

    // --- data collection ---
    // Empties the unit's queue into the data cells; holds the unit lock for the whole call. Every
    // wait for the unit in it ends too once the stop flag is set. With a save exchange wait the
    // exchanges run on a thread of their own, waited for so long: one that outlasts it is left to
    // run, and what it reads is stored by a later call (acknowledged only once stored).
    bool SaveData(const std::atomic<int>* stopFlag, AlarmNotifier* notices) override;
    bool IsSaveExchangeUnderWay() const override { return m_SaveExchangeLeft.load(); }
    // The assignments by measurement name (a later entry of the same name wins); false when
    // no assignments could be had.
    virtual bool BuildMeasurementIndex(std::map<QString, T516Assignment*>& index);
    // --- end of data collection ---

    // --- measurement script ---
    // Rebuilds the measurement list from the assigned cells and serializes the script; the
    // report list is emptied first, the limits and OPC-name lists only grow. Takes the unit lock.
    // A disabled unit gives true and an empty script.
    virtual bool BuildMeasurementScript(QByteArray& script, std::vector<UnitReportMessage>& report,
                                        std::vector<T516LimitRecord>& limits,
                                        std::vector<T516OpcNameRecord>& opcNames);
    // The script at path, the limits and OPC-name documents beside it.
    virtual bool ExportScript(const QString& path);
    // The two documents and the script to the unit, then its measuring engine started.
    virtual bool SendConfiguration();
    // Cell id -> "<measurement>-value" and cell id -> OPC name; the first entry per cell wins.
    void CollectOpcTagNames(std::map<int32_t, QString>& defaultNames, std::map<int32_t, QString>& newNames);
    void CollectUnitOpcNames(std::map<int32_t, QString>& defaultNames, std::map<int32_t, QString>& newNames) {
        CollectOpcTagNames(defaultNames, newNames);
    }
    // Appends the unit's log lines (8-bit, each with its LF) to the unit log file.
    void WriteUnitLog(const QByteArray& lines);
    QString GetUnitLogPath() const;
    QString GetReportText() override;
    // --- end of measurement script ---

    // --- collection run and current values ---
    // Locks the unit for this computer and database, sets its clock, clears or keeps its queue
    // and sends the configuration; then keeps the connection until the stop flag.
    void RunCollection() override;
    // The report lines of a script build; nothing is sent.
    virtual void CheckConfiguration(std::vector<UnitReportMessage>& report);
    // Publishes the newest results of the viewed measurements until the stop event is set.
    void CurrentValuesLoop() override;
    // --- end of collection run and current values ---

    // --- Other names of the same operations ---
    bool ReadLockOwner() { return ReadLocks(); }
    bool ReadLockInfo() { return ReadLocks(); }
    QString GetLockComputer() const { return GetComputerLock(); }
    QString GetLockDatabase() const { return GetDatabaseLock(); }
    bool RemoveDatabaseLock() { return UnlockDatabase(); }
    bool Has64Channels() const { return HasOptionalMpx() && IsMpxEnabled(); }

protected:
    // Under the unit lock: a client for the unit's network identifier when there is none.
    void CreateClient();
    // Runs a collection command with the messages of the six collection slots.
    bool CollectionCommand(QString& message, bool connectAlways, bool onlyConnectMessage,
                           const std::function<int(CT500_Client&)>& command);

    mutable std::recursive_mutex m_UnitLock;
    mutable std::recursive_mutex m_DataLock; // not taken by the unit's own operations
    std::atomic<uint8_t> m_NamesRead{0};
    // HasMeasurement reads the names without the unit lock, so they have a small lock of their own.
    mutable std::mutex m_NamesLock;
    std::set<QString> m_MeasNames;
    // Checked before the unit lock is taken.
    std::atomic<uint64_t> m_ItemReadTick{0};
    std::atomic<uint64_t> m_ItemRequestTick{0};
    // Transfers in a row whose pass the database refused; under the unit lock.
    int m_FailedTransfers = 0;
    uint32_t m_ItemSize = 8;
    uint32_t m_ItemCount = 0;
    std::vector<T516Item> m_Items;
    std::vector<std::unique_ptr<T516Assignment>> m_Assignments;
    QString m_ComputerLock;
    QString m_DatabaseLock;
    std::unique_ptr<T516TypeParam> m_pTypeParams;
    std::vector<UnitReportMessage> m_ReportList;
    std::atomic<int32_t> m_MeasEngineState{0};
    // Shared with a save's exchange left to run, which may outlast a disconnection.
    std::shared_ptr<CT500_Client> m_pClient;
    // A save's exchange that the last save left to run, or whose result it has not taken yet;
    // under the unit lock.
    std::shared_ptr<T516QueueExchange> m_pQueueExchange;
    std::atomic<bool> m_SaveExchangeLeft{false};
    std::unique_ptr<QFile> m_pLogFile;
    std::atomic<uint8_t> m_Connecting{0};
};

// The unit of one T600 system: a T516 unit with four modules and its multiplexer always on.
class CT600_Unit : public CT516_Unit {
public:
    CT600_Unit(const QString& definitionXml, I_Db* db, int instrumentCode = 10)
        : CT516_Unit(definitionXml, db, instrumentCode) {}
    int GetUnitType() const override { return OnlineUnitType::T600; }
    QString GetTypeTag() const override;
    bool HasOptionalMpx() const override { return false; }
    bool IsMpxEnabled() const override { return true; }
};

// The current value of a static cell from its measurement: true with the value record and the
// setup's physical unit when the measurement holds a scalar; otherwise the cell's state 2.
// Cells of other types are left alone (false).
bool MakeStaticCurrentValue(const T516Assignment& entry, CT500ClientMeas& meas, const IOnlineUnit& unit,
                            MeasValue& value, k220::PhysicalUnit& physicalUnit);
// Commits an open transaction of the database and begins a new one; false when the commit
// failed (nothing is durable then). Outside a transaction: true, nothing done.
bool CommitAndRestartTransaction(I_Db* db);
// The 8-byte value of each item, copied under the array's lock.
void CopyLockedValues(std::vector<double>& values, const std::vector<std::array<uint8_t, 8>>& items,
                      std::mutex& lock);
// The setup's 8-bit name widened.
QString GetMeasSetupNameW(const k220::MeasSetup& setup);
