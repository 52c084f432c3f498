#pragma once

// The online unit that reads an OPC DA server through its COM worker, and its two variants:
// a DAZ 6000 protection system read through its own server, and any OPC DA server.

#include "online/opcda/DaComm.h"
#include "online/opcda/OpcDaSettings.h"
#include "online/units/IReadableOPCUnit.h"
#include "online/units/OdqUnit.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CDataCell;
class COpcDaCell;
class ODQ_Cell;
struct MeasValue;

// The type tag of both variants.
inline const QString kOpcDaTypeTag = QStringLiteral("##OPC_DA");

class COpcDA_Unit : public DACOMM, public IReadableOPCUnit, public ODQ_Unit {
public:
    // Reads the type parameters from the definition and the settings from da.cfg and reports
    // them; in the collector it opens the diagnostic log.
    COpcDA_Unit(const QString& definitionXml, I_Db* db, int unitType, int instrumentCode);

    // --- The worker's hooks ---
    // (Declared first: the class's table of virtual functions goes with its definition.)
    bool IsLogEnabled() override;
    ~COpcDA_Unit() override;
    void LogLine(const QString& line) override;
    int GetConnectDelaySec() override;
    int GetBrowseMode() override;
    virtual int GetWatchdogTimeout();
    // A disconnection after a failed read: the pause is "ErrDisconnectToutSec" ms.
    virtual bool ErrorDisconnect();

    // --- IReadableOPCUnit ---
    bool FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) override;
    // The network id, " - ", the ProgID.
    QString GetSourceText() override;
    bool OpenSession() override { return true; }
    bool CloseSession() override { return true; }

    // --- IOnlineUnit ---
    QString GetTypeTag() const override { return kOpcDaTypeTag; }
    QString BuildTypeParams() const override;
    // --- type parameters of an existing unit ---
    // The text replaces the parameters (instance and type) that Connect and the next save use.
    void SetTypeParams(QString typeParams) override;
    // The server's ProgID of the type parameters, as the units dialog enters it.
    void SetInstance(const QString& instance);
    // --- end type parameters of an existing unit ---
    void RunCollection() override;
    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() const override { return DACOMM::IsConnected(); }
    bool CheckUnitLock(QString& message) override {
        (void)message;
        return true;
    }
    void UpdateConnectionState() override {}
    void CurrentValuesLoop() override;
    int GetLogLevel() override { return m_Settings.LogLevel; }

    // One read of every leaf; the new-data flag of every cell with a new value is set.
    bool ReadAllLeafs(QString& text);
    // One cell's step of a poll (one task each); pollTime in UTC ticks.
    void CollectCellValue(ODQ_Cell* cell, uint64_t pollTime, std::atomic<uint32_t>& lastTypecastReport);

    // --- The diagnostic log ---
    QString GetDiagLogPath() const;
    void OpenDiagLog();
    void CloseDiagLog();

    const OpcDaSettings& GetSettings() const { return m_Settings; }
    OPCDATypeParams* GetTypeParams() const { return m_pTypeParams.get(); }
    QString GetLastErrorText() const { return m_LastError; }

    // --- The cells and the current values ---
    // The cells' common base, as the unit's own name for it.
    using COpcDaCell = ::COpcDaCell;

protected:
    // Ends the collection and the worker threads. Each variant's destructor calls it first, while
    // the threads still find the variant's own functions behind the unit.
    void StopBeforeDestruction();
    // Every listed data cell gets the current state with the text.
    void MarkCells(const std::vector<CDataCell*>& cells, int32_t state, const QString& text);
    // True when the cell's stored current value is older than the value, or there is none.
    bool IsStoredValueOlder(CDataCell* cell, const MeasValue& value);
    // The log under m_DiagLock: opened when enabled, one line written with its rollover.
    void OpenDiagLogLocked();
    void WriteDiagLine(const QString& line);
    // --- end of the cells and the current values ---

    std::unique_ptr<OPCDATypeParams> m_pTypeParams;
    OpcDaSettings m_Settings;
    std::atomic<uint64_t> m_ConnectTick{0}; // GetTickCountMs at the end of the last Connect
    QString m_LastError;                    // the message of the last connect command
    int m_DiagLog = -1;                     // file descriptor, -1 without a log
    std::mutex m_DiagLock;
    bool m_Stopped = false; // set by StopBeforeDestruction, on the destroying thread only
};

class COpcDA_DAZ_Unit : public COpcDA_Unit {
public:
    COpcDA_DAZ_Unit(const QString& definitionXml, I_Db* db);
    ~COpcDA_DAZ_Unit() override;
    int GetUnitType() const override;
};

class COpcDA_GENERIC_Unit : public COpcDA_Unit {
public:
    COpcDA_GENERIC_Unit(const QString& definitionXml, I_Db* db);
    ~COpcDA_GENERIC_Unit() override;
    int GetUnitType() const override;
};

// The instrument codes of the variants' values.
inline constexpr int kOpcDaDazInstrumentCode = 11;
inline constexpr int kOpcDaGenericInstrumentCode = 13;
