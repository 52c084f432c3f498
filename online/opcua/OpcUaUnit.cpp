/*
 * Sets up and takes down the unit, holds its settings and login, and owns the node tree the cell
 * readers are bound to. The constructor takes login and backup endpoint from the definition and
 * loads the general settings; LoadUnitConfig later loads the unit's own file. Disconnect closes
 * the session and deletes the queue cells but leaves the tree, which ResetRootFolder replaces.
 * Tree access goes through TreeLock, browsing through ClientLock.
 */
#include "online/opcua/OpcUaUnit.h"

#include "core/DbSecrets.h"
#include "core/FileUtils.h"
#include "database/I_Db.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/units/OdqCell.h"

COPCUA_Unit::COPCUA_Unit(QString definitionXml, I_Db* db, int unitType, int instrumentCode)
    : ODQ_Unit(std::move(definitionXml), db, instrumentCode) {
    if (OnlineStruct* definition = GetDefinition()) {
        if (definition->Type != unitType)
            definition->Type = unitType;
        // Without a definition the members keep their defaults: anonymous login and no backup
        // endpoint.
        ReadTypeParams(definition->TypeParams);
    }
    Settings.Load(GetOstrelConfigPath());
    SetQueueLimitMB(Settings.QueueLimitMB);
}

COPCUA_Unit::~COPCUA_Unit() {
    // The threads use the cells, the tree and the client, so they must have ended before any of
    // these is deleted.
    StopThreads();
    // The readers point into the tree: they go first.
    DeleteCells();
    DeleteRootFolder();
    CloseSession();
}

// The parity of the error count makes the attempts alternate: with a backup set, count 0 gives the
// main endpoint, 1 the backup, 2 the main one again. Each counted failure thus switches the
// address.
QString COPCUA_Unit::GetNetIdText() const {
    if (Secondary != 0 && (m_ConnectionErrorCount.load() & 1) != 0)
        return SecondaryNetId;
    return GetNetId();
}

// --- type parameters of an existing unit ---
void COPCUA_Unit::SetTypeParams(QString typeParams) {
    {
        // OpenSession reads the login and the endpoint under this lock.
        std::lock_guard client(ClientLock);
        ReadTypeParams(typeParams);
    }
    ODQ_Unit::SetTypeParams(std::move(typeParams));
}

void COPCUA_Unit::ReadTypeParams(const QString& text) {
    // The defaults, then what the text gives.
    OPCUATypeParams params;
    params.FromText(text);
    Anonymous = params.Anonymous;
    User = params.User;
    Password = params.Password;
    PasswordKeyId = params.PasswordKeyId;
    PasswordUnread = params.PasswordUnread;
    Secondary = params.Secondary;
    SecondaryNetId = params.SecondaryNetId;
}
// --- end type parameters of an existing unit ---

QString COPCUA_Unit::BuildTypeParams() const {
    OPCUATypeParams params;
    params.Anonymous = Anonymous;
    params.User = User;
    params.Password = Password;
    params.PasswordUnread = PasswordUnread;
    // Stored in the database: under the database's key, which every workstation of it can hold.
    params.PasswordKeyId = SecretKeyToWrite(Password, PasswordKeyId, PasswordUnread);
    params.Secondary = Secondary;
    params.SecondaryNetId = SecondaryNetId;
    return params.ToText();
}

// Takes its locks in the unit's order, with ClientLock last inside CloseSession, so a caller may
// hold UnitLock but not ClientLock alone.
bool COPCUA_Unit::Disconnect() {
    std::lock_guard unitLock(UnitLock);
    std::lock_guard listLock(CellListLock);
    LogUnitMessage(this, QStringLiteral("disconnecting..."));
    CloseSession();
    DeleteCells();
    LogUnitMessage(this, QStringLiteral("disconnected..."));
    return true;
}

bool COPCUA_Unit::IsConnected() const {
    return m_HaveClient.load() && m_Preparing.load() == 0;
}

QString COPCUA_Unit::GetReportText() {
    std::lock_guard unitLock(UnitLock);
    QString text;
    for (ODQ_Cell* cell : Cells) {
        if (auto* reader = dynamic_cast<IOpcUaCellReader*>(cell))
            text += reader->GetReportLine();
        // Added for a cell without a reader too, so the report keeps one line end per queue cell.
        text += QStringLiteral("\r\n");
    }
    return text;
}

void COPCUA_Unit::LoadUnitConfig() {
    if (m_ConfigLoaded.load())
        return;
    const QString path = GetUnitConfigPath(GetName());
    if (!path.isEmpty() && FileExists(path)) {
        LogUnitMessage(this, QStringLiteral("Loading config from %s"), path);
        Settings.Load(path);
    } else {
        LogUnitMessage(this, QStringLiteral("Using default cfg file"));
    }
    // Set even when no file was found. Connect therefore loads once only, and a MaxBatchSize
    // halved during the run is not overwritten by a reconnect.
    m_ConfigLoaded.store(1);
    Settings.Dump(this);
}

// --- Node tree ---

COPCUA_Node_Folder* COPCUA_Unit::GetRootFolder() {
    std::lock_guard tree(TreeLock);
    return m_pRoot.get();
}

COPCUA_Node_Folder* COPCUA_Unit::ResetRootFolder() {
    std::lock_guard tree(TreeLock);
    // Readers bound to the old tree hold pointers into it, so the queue cells must be deleted
    // before this call.
    m_pRoot.reset();
    m_pRoot = std::make_unique<COPCUA_Node_Folder>(this, nullptr, nullptr);
    m_pRoot->Name = QStringLiteral("root");
    m_pRoot->NodeId = ua::NodeId::Numeric(0, 85); // Objects
    return m_pRoot.get();
}

void COPCUA_Unit::DeleteRootFolder() {
    std::lock_guard tree(TreeLock);
    m_pRoot.reset();
}

bool COPCUA_Unit::CreateVariableNode(const QString& nodeIdText, COPCUA_Node_Variable*& variable) {
    variable = new COPCUA_Node_Variable(this, nodeIdText, GetRootFolder());
    return true;
}

// Appends to nodes, and leaves the list untouched on failure. References that are neither objects
// nor variables, such as methods, are passed over.
bool COPCUA_Unit::BrowseChildren(COPCUA_Node_Folder* folder, std::vector<COPCUA_Node*>& nodes) {
    std::lock_guard client(ClientLock);
    if (!m_pClient)
        return false;
    ua::BrowseDescription description;
    description.nodeId = folder->NodeId;
    std::vector<ua::ReferenceDescription> references;
    // Every continuation point followed; a bad result anywhere fails the whole browse.
    if (ua::IsBad(m_pClient->BrowseAll(description, 0, references)))
        return false;
    for (const ua::ReferenceDescription& reference : references) {
        if (reference.nodeClass == ua::nodeclass::Object)
            nodes.push_back(new COPCUA_Node_Folder(this, &reference, folder));
        else if (reference.nodeClass == ua::nodeclass::Variable)
            nodes.push_back(new COPCUA_Node_Variable(this, &reference, folder));
    }
    return true;
}

// --- The variants ---

COPCUA_Unit_Ostrel::COPCUA_Unit_Ostrel(QString definitionXml, I_Db* db)
    : COPCUA_Unit(std::move(definitionXml), db, 2, kInstrumentCode) {}

// Threads must end here, not just in the base destructor: by then the overrides of this class,
// such as GetUnitType, no longer answer virtual calls.
COPCUA_Unit_Ostrel::~COPCUA_Unit_Ostrel() {
    StopThreads();
    Disconnect();
}

COPCUA_Unit_GENERIC::COPCUA_Unit_GENERIC(QString definitionXml, I_Db* db)
    : COPCUA_Unit(std::move(definitionXml), db, 7, kInstrumentCode) {}

// Stops the threads while this class's overrides still exist, as the Ostrel variant does.
COPCUA_Unit_GENERIC::~COPCUA_Unit_GENERIC() {
    StopThreads();
    Disconnect();
}
