#pragma once

#include "online/opcua/OpcUaConfig.h"
#include "online/opcua/OpcUaNodeTree.h"
#include "online/opcua/ua/UaClient.h"
#include "online/units/IReadableOPCUnit.h"
#include "online/units/OdqUnit.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What the unit asks of each of its queue cells (the cell readers implement it beside their
// queue cell): the server variables that make up the cell's value, appended in the reader's
// fixed order (null entries allowed), and the cell's line of the unit's report.
class CDataCell;
// --- Ostrel tree ---
class CBranch;
class I_InfoWnd;
class I_TreeItem;
class ITreeWindowSink;
// --- end Ostrel tree ---

class IOpcUaCellReader {
public:
    virtual ~IOpcUaCellReader() = default;
    virtual void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) = 0;
    virtual QString GetReportLine() = 0;
};

// The online unit that reads measured values from one OPC UA server through our own client.
// Lock order: UnitLock, CellListLock, TreeLock, ClientLock.
class COPCUA_Unit : public IReadableOPCUnit, public ODQ_Unit {
public:
    // unitType 2 or 7; the definition's type is set to it when it differs.
    COPCUA_Unit(QString definitionXml, I_Db* db, int unitType, int instrumentCode);
    ~COPCUA_Unit() override;

    // --- IReadableOPCUnit ---
    // The paths of the server variables that the whole pattern matches, in breadth-first
    // order; a running collection is stopped first and the session is closed afterwards.
    // False with "Can't connect - 0x%08X" or "Invalid pattern".
    bool FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) override;
    QString GetSourceText() override { return GetNetId(); }
    // Makes the client, connects it and creates the subscription.
    bool OpenSession() override;
    // Deletes the subscription and the client; always true.
    bool CloseSession() override;

    // --- IOnlineUnit ---
    // Per-unit settings once, session, a new node tree and a queue cell (reader) for every
    // assigned cell enabled online. Holds UnitLock from its first step, so reconnects of the
    // collection and the current-values threads run one after the other.
    bool Connect() override;
    // The collection thread's body: collect cycles until the stop flag is set.
    void RunCollection() override;
    void CurrentValuesLoop() override { RunCurrentValues(); }
    // The current-values loop: 0 at once for a disabled unit or one without current values,
    // else the result of Disconnect once the stop event is signalled.
    int RunCurrentValues();
    // The endpoint to connect to: SecondaryNetId while a backup is set and the error count
    // is odd, else the definition's network id.
    QString GetNetIdText() const override;
    QString BuildTypeParams() const override;
    // --- type parameters of an existing unit ---
    // The text replaces the login and the backup endpoint that the next session and the next
    // save use.
    void SetTypeParams(QString typeParams) override;
    // --- end type parameters of an existing unit ---
    // Closes the session and deletes the queue cells; always true.
    bool Disconnect() override;
    bool CheckUnitLock(QString& message) override {
        (void)message;
        return true;
    }
    // A client exists and Connect is not building the cells.
    bool IsConnected() const override;
    QString GetReportText() override;
    int GetLogLevel() override { return Settings.LogLevel; }

    // A running collection thread (a test collection ends only on the stop flag): the stop
    // flag is set, the thread joined and forgotten, and the flag cleared again. Nothing
    // without one.
    void StopRunningCollection();

    // The queue cell and reader of the data cell by its data-cell type; null for a type
    // without a reader here.
    ODQ_Cell* MakeCellReader(CDataCell* cell);

    // --- Ostrel tree ---
    // Connects afresh and builds one machine branch per rack of an Ostrel server under the
    // parent, a branch per card and the points and cells of its card readers, each cell bound
    // to its server variables. Progress texts and pauses only with a progress window; a null
    // window shows nothing. 1 when the walk ran, 0 without a connection.
    int CreateOstrelTree(I_TreeItem* parent, I_InfoWnd* progress, ITreeWindowSink* treeWindow);
    // The card readers: the slot folder of the card and the card branch; true when the reader
    // got through. They run inside CreateOstrelTree, under its locks.
    bool ReadOstrelCenterline(COPCUA_Node_Folder* slot, CBranch* card);
    bool ReadOstrelXyCard(COPCUA_Node_Folder* slot, CBranch* card);
    bool ReadOstrelSpeedCard(COPCUA_Node_Folder* slot, CBranch* card);
    bool ReadOstrelDcCard(COPCUA_Node_Folder* slot, CBranch* card);
    bool ReadOstrelVoltageDcChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel);
    bool ReadOstrelOrderAnalysis(COPCUA_Node_Folder* slot, CBranch* card);
    bool ReadOstrelOrbit(COPCUA_Node_Folder* slot, CBranch* card);
    bool ReadOstrelTpChannel(COPCUA_Node_Folder* slot, CBranch* card, const QString& channelName);
    bool ReadOstrelVibrationChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel);
    bool ReadOstrelDistanceChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel);
    bool ReadOstrelEccentricityChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel);
    // The tree window of the last build (null: none); the readers show their branches in it.
    ITreeWindowSink* GetTreeWindow() const { return m_pTreeWindow; }
    // --- end Ostrel tree ---

    // --- Settings ---
    // The unit's own settings file, once per unit object, and the dump.
    void LoadUnitConfig();
    bool IsConfigLoaded() const { return m_ConfigLoaded != 0; }

    // --- Session ---
    // True once the channel is open and the session activated; on failure (but for a stop)
    // the unit is disconnected.
    bool CheckSession();
    // Reads every variable of the queue cells in batches of MaxBatchSize; 0 when it went
    // through.
    ua::StatusCode ReadAll();
    // The stop flags that end CheckSession's wait.
    std::atomic<uint32_t>& CurrentValuesEndRequest() { return m_CurrentValuesStopFlag; }

    // --- Node tree ---
    // The root folder ("root", ns=0;i=85), made on first need.
    COPCUA_Node_Folder* GetRootFolder();
    // Deletes the tree and makes a new root folder.
    COPCUA_Node_Folder* ResetRootFolder();
    void DeleteRootFolder();
    // A detached variable of the node-id text; the caller owns it. Always true.
    bool CreateVariableNode(const QString& nodeIdText, COPCUA_Node_Variable*& variable);
    // Browses one folder, following every continuation point; false without a session or
    // when the server refused any part of it.
    bool BrowseChildren(COPCUA_Node_Folder* folder, std::vector<COPCUA_Node*>& nodes);
    // Finds a variable of the tree by its path (the readers' lookup).
    bool FindVariableByPath(const QString& path, COPCUA_Node_Variable*& variable);

    // The client of the session, null without one; use it under ClientLock only.
    ua::UaClient* GetClient() const { return m_pClient.get(); }
    ua::StatusCode GetConnectStatus() const { return m_ConnectStatus.load(); }
    int32_t GetConnectionErrorCount() const { return m_ConnectionErrorCount.load(); }
    void AddConnectionError() { m_ConnectionErrorCount.fetch_add(1); }
    uint32_t GetSubscriptionId() const { return m_SubscriptionId; }
    void SetPreparing(bool preparing) { m_Preparing.store(preparing ? 1 : 0); }

    OPCUASettings Settings;
    // From the definition's OPCUATypeParams.
    int32_t Anonymous = 1;
    QString User;
    QString Password;
    int32_t Secondary = 0;
    QString SecondaryNetId;
    // The key the password was read from, and a stored password this program cannot turn back
    // (kept as it was stored until a new one is set).
    QString PasswordKeyId;
    QString PasswordUnread;
    // The stored password is protected under a key this program does not hold.
    bool IsPasswordOfAnotherKey() const { return Password.isEmpty() && !PasswordUnread.isEmpty(); }

    mutable std::recursive_mutex ClientLock;
    // Guards the node tree: taken by Connect around the replacement of the root and the binds,
    // by the decoders' own binds and by the tree walks from the end of their connect to their
    // end. Never take UnitLock while holding it.
    mutable std::recursive_mutex TreeLock;

protected:
    // The log lines that only LogUARead above 0 lets through.
    template <typename... Args> void LogRead(const QString& format, const Args&... args) const {
        if (Settings.LogUARead > 0)
            LogUnitMessage(this, format, args...);
    }

    uint32_t m_SubscriptionId = 0;
    std::atomic<uint8_t> m_ConfigLoaded{0};
    std::atomic<ua::StatusCode> m_ConnectStatus{0};
    std::atomic<int32_t> m_ConnectionErrorCount{0};
    std::atomic<int32_t> m_Preparing{0};
    std::atomic<bool> m_HaveClient{false}; // m_pClient is set; read without the client lock
    std::unique_ptr<ua::UaClient> m_pClient;
    std::unique_ptr<COPCUA_Node_Folder> m_pRoot;
    // --- Ostrel tree ---
    ITreeWindowSink* m_pTreeWindow = nullptr; // not owned
    // --- end Ostrel tree ---

private:
    // The login and backup endpoint of a type-parameter text, the defaults where it is silent.
    void ReadTypeParams(const QString& text);
    void SetLiveStateAll(int32_t state);
    void PublishCurrentValues();

    // The data cells of the last successful Connect: they belong to the database tree and
    // outlive the queue cells that a Disconnect deletes. Guarded by UnitLock.
    std::vector<CDataCell*> m_LiveCells;
};

// An OPC UA unit of an Ostrel rack system.
class COPCUA_Unit_Ostrel : public COPCUA_Unit {
public:
    static constexpr int kInstrumentCode = 9;
    COPCUA_Unit_Ostrel(QString definitionXml, I_Db* db);
    ~COPCUA_Unit_Ostrel() override;
    int GetUnitType() const override { return 2; }
    QString GetTypeTag() const override { return QStringLiteral("##OPCUA_OSTREL"); }
};

// An OPC UA unit of any server; its cells are bound to variables the user chose.
class COPCUA_Unit_GENERIC : public COPCUA_Unit {
public:
    static constexpr int kInstrumentCode = 14;
    COPCUA_Unit_GENERIC(QString definitionXml, I_Db* db);
    ~COPCUA_Unit_GENERIC() override;
    int GetUnitType() const override { return 7; }
    QString GetTypeTag() const override { return QStringLiteral("##OPCUA_GENERIC"); }
};
