/*
 * Carries out an OPC DA session as single commands: connect and browse, add items, read,
 * disconnect. A public call puts its arguments in members, RunDACommand posts the command number
 * and sleeps, and WorkerMain wakes, runs the step and hands back result and message. Connecting
 * fills the set of known item IDs, adding turns some of them into DALeaf records, and reading
 * updates those records in place for the value functions at the end. IDs can thus be added only
 * after a connect. The leaf maps and ID sets have no lock of their own, so callers must not use
 * them while another thread's command is running.
 */
#include "online/opcda/DaComm.h"

#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "platform/ProcessEnd.h"

#include <cfloat>
#include <chrono>
#include <new>

namespace {

void SleepMs(int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Clearing the pointer makes a second call do nothing, which lets the clean-up code run over a
// partly built set of interfaces.
template <class T> void ReleaseAndClear(T*& itf) {
    if (itf) {
        itf->Release();
        itf = nullptr;
    }
}

// Array types carry an extra flag in vt and so fall to the default; GetLeafArray asks with the
// element type instead.
bool IsNumericType(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
    case VT_BOOL:
    case VT_I4:
    case VT_INT:
    case VT_R4:
    case VT_R8:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

double NumericValue(const OpcVariant& v) {
    switch (v.vt) {
    case VT_R4:
    case VT_R8:
        return v.realVal;
    case VT_BOOL:
        // An OLE true is 16 bits, all set. The cast reads 65535 as -1, so true gives -1.0 whether
        // or not the upper bits were filled.
        return double(int16_t(v.intVal));
    default:
        return double(v.intVal);
    }
}

uint64_t Ticks(const FILETIME& ft) {
    return platform::FileTimeToTicks(ft);
}

} // namespace

DACOMM::DACOMM() {
    // Started in the body rather than in the initialiser list, so that the members the worker uses
    // are constructed by then, including those declared after m_Worker.
    m_Worker = std::thread(&DACOMM::WorkerMain, this);
    // The worker clears both event flags as it starts. A command posted before that would be wiped
    // out and its caller would wait for ever, so construction lasts until m_EventsCreated is set.
    for (;;) {
        {
            std::lock_guard lock(m_EventLock);
            if (m_EventsCreated)
                break;
        }
        SleepMs(1);
    }
}

DACOMM::~DACOMM() {
    QString ignored;
    // Quit only ends the loop; it releases no interfaces, which is the job of the Disconnect
    // command.
    RunDACommand(DaCommand::Quit, ignored);
    if (m_Worker.joinable())
        m_Worker.join();
    ClearLeafs();
}

// --- The worker ---

void DACOMM::WorkerMain() {
    {
        std::lock_guard lock(m_EventLock);
        m_DoneEvent = false;
        m_CommandEvent = false;
        m_EventsCreated = true;
    }
    for (;;) {
        int command = 0;
        {
            std::unique_lock lock(m_EventLock);
            // The predicate covers a command posted before the wait began as well as spurious
            // wake-ups.
            m_EventChanged.wait(lock, [this] { return m_CommandEvent; });
            // Cleared under the same lock that saw it set, so one post runs one command.
            m_CommandEvent = false;
            command = m_Command;
        }
        if (command == DaCommand::Quit) {
            std::lock_guard lock(m_EventLock);
            // Even Quit has to report done, or the destructor would stay in RunDACommand and never
            // reach the join.
            m_DoneEvent = true;
            m_EventChanged.notify_all();
            return;
        }
        m_Message.clear();
        // Runs without m_EventLock, so a slow server does not keep the lock. The caller does not
        // read m_Message until m_DoneEvent is set.
        const bool result = RunCommand(command);
        // Published before the done signal, so a caller returning from Connect or Disconnect
        // already sees the new state.
        m_Connected.store(m_pServer != nullptr);
        std::lock_guard lock(m_EventLock);
        m_Result = result;
        m_DoneEvent = true;
        m_EventChanged.notify_all();
    }
}

// There is one slot for command, result and message, so m_CommandLock is held until the answer has
// been copied out. Never call this from the worker thread, for example from a log hook: it would
// wait for itself.
bool DACOMM::RunDACommand(int command, QString& text) {
    std::lock_guard commandLock(m_CommandLock);
    std::unique_lock lock(m_EventLock);
    m_Command = command;
    m_DoneEvent = false;
    m_CommandEvent = true;
    m_EventChanged.notify_all();
    m_EventChanged.wait(lock, [this] { return m_DoneEvent; });
    m_DoneEvent = false;
    text = m_Message;
    return m_Result;
}

bool DACOMM::RunCommand(int command) {
    switch (command) {
    case DaCommand::Connect:
        return ConnectServer();
    case DaCommand::Disconnect:
        return DisconnectServer();
    case DaCommand::AddPending:
        return AddPendingLeafs();
    case DaCommand::Read:
        return ReadGroup();
    default:
        m_Message = FormatString(QStringLiteral("Unknown command %d"), command);
        return false;
    }
}

QString UnreachableOpcDaServerText(const QString& progId) {
    const QString reached = OpcDaServerRegistry::Instance().ProgIds().join(QStringLiteral(", "));
    if (progId.isEmpty())
        return FormatString(
            QStringLiteral("No OPC DA server is named. This system reaches only the servers built "
                           "into this program: %s."),
            reached);
    return FormatString(
        QStringLiteral("The OPC DA server '%s' cannot be reached: servers of other programs are "
                       "reached through COM/DCOM, which this system does not have. This system "
                       "reaches only the servers built into this program: %s."),
        progId, reached);
}

// Each step needs the one before it, and a failure releases in reverse order what was obtained so
// far. Call it with no server held, since the interface pointers are overwritten.
bool DACOMM::ConnectServer() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE means that COM was already initialised on this thread, which is fine here.
    if (hr != S_OK && hr != S_FALSE) {
        m_Message = FormatString(QStringLiteral("Err CoInitializeEx %8X"), hr);
        return false;
    }
    CLSID clsid;
    hr = CLSIDFromProgID(m_ProgId, clsid);
    if (hr == CO_E_CLASSSTRING) {
        m_Message = UnreachableOpcDaServerText(m_ProgId);
        return false;
    }
    if (Failed(hr)) {
        m_Message = FormatString(QStringLiteral("Err CLSIDFromProgID %8X"), hr);
        return false;
    }
    COSERVERINFO serverInfo;
    serverInfo.pwszName = m_Computer;
    MULTI_QI qi[2];
    qi[0].iid = OpcIid::OPCServer;
    qi[1].iid = OpcIid::BrowseServerAddressSpace;
    hr = CoCreateInstanceEx(clsid, nullptr, CLSCTX_SERVER, &serverInfo, 2, qi);
    // CO_S_NOTALLINTERFACES is a success code, so Failed alone would let a server without browsing
    // through. The interface that did arrive must still be released.
    if (Failed(hr) || hr == CO_S_NOTALLINTERFACES) {
        for (MULTI_QI& entry : qi)
            ReleaseAndClear(entry.pItf);
        m_Message = FormatString(QStringLiteral("Err CoCreateInstanceEx %8X\r\n"), hr);
        return false;
    }
    m_pServer = static_cast<IOPCServer*>(qi[0].pItf);
    m_pBrowser = static_cast<IOPCBrowseServerAddressSpace*>(qi[1].pItf);

    uint32_t revisedRate = 0;
    IOpcUnknown* group = nullptr;
    // The group asks for an update rate of 1000 ms. The revised rate is not used further:
    // ReadGroup reads from the device, not from the group's cache.
    hr = m_pServer->AddGroup(m_GroupName, true, 1000, 0, 0, 0.0f, 1033, m_ServerGroupHandle, revisedRate,
                             OpcIid::GroupStateMgt, group);
    if (Failed(hr) || !group) {
        ReleaseAndClear(group);
        // Zero means "no group" to ReleaseInterfaces, which would otherwise try to remove one.
        m_ServerGroupHandle = 0;
        ReleaseAndClear(m_pBrowser);
        ReleaseAndClear(m_pServer);
        m_Message = FormatString(QStringLiteral("Err  m_pServer->AddGroup - %8X "), hr);
        if (hr == E_ACCESSDENIED)
            m_Message += QStringLiteral(" E_ACCESSDENIED");
        return false;
    }
    m_pgroupDCOMHandle = static_cast<IOPCGroupStateMgt*>(group);

    void* itf = nullptr;
    hr = m_pgroupDCOMHandle->QueryInterface(OpcIid::ItemMgt, &itf);
    if (Failed(hr) || !itf) {
        ReleaseAndClear(m_pgroupDCOMHandle);
        ReleaseAndClear(m_pBrowser);
        ReleaseAndClear(m_pServer);
        m_Message = FormatString(
            QStringLiteral("Err m_pgroupDCOMHandle->QueryInterface IID_IOPCItemMgt %8X\r\n"), hr);
        return false;
    }
    m_pgroupItemMgt = static_cast<IOPCItemMgt*>(itf);
    itf = nullptr;
    hr = m_pgroupDCOMHandle->QueryInterface(OpcIid::SyncIO, &itf);
    if (Failed(hr) || !itf) {
        ReleaseAndClear(m_pgroupItemMgt);
        ReleaseAndClear(m_pgroupDCOMHandle);
        ReleaseAndClear(m_pBrowser);
        ReleaseAndClear(m_pServer);
        m_Message =
            FormatString(QStringLiteral("Err m_pgroupDCOMHandle->QueryInterface IID_IOPCSyncIO %8X\r\n"), hr);
        return false;
    }
    m_pgroupOPCSyncIO = static_cast<IOPCSyncIO*>(itf);

    // The delay is a user setting with no upper limit: neither the program's end nor the user's
    // close of the window that waits for it waits for it.
    if (!platform::SleepUnlessEndAsked(int64_t(GetConnectDelaySec()) * 1000)) {
        // From here on the full set of interfaces exists, so the common release is used, which
        // also removes the group from the server.
        ReleaseInterfaces();
        m_Message =
            QStringLiteral("Connection delay cut short: ") + QLatin1String(platform::WaitsCutReason());
        return false;
    }

    // The hierarchical browse connects even when it finds nothing, while a failing flat browse
    // below fails the whole connect.
    if (GetBrowseMode() == 1) {
        BrowseBranch();
        return true;
    }
    IEnumString* names = nullptr;
    hr = m_pBrowser->BrowseOPCItemIDs(OPC_FLAT, QStringLiteral("*"), VT_EMPTY, 0, names);
    if (Failed(hr) || !names) {
        ReleaseAndClear(names);
        ReleaseInterfaces();
        m_Message = FormatString(QStringLiteral("Err m_pBrowser->BrowseOPCItemIDs %8X\r\n"), hr);
        return false;
    }
    std::vector<QString> one;
    uint32_t fetched = 0;
    // Next returns S_OK only when it delivered the one name asked for; S_FALSE marks the end.
    while (names->Next(1, one, &fetched) == S_OK) {
        for (const QString& id : one)
            m_AvailableLeafs.insert(id);
        one.clear();
    }
    names->Release();
    return true;
}

// Collects the leafs at the server's current browse position, then visits each branch below it.
// The position is state kept by the server, so each call must leave it where it found it.
void DACOMM::BrowseBranch() {
    IEnumString* names = nullptr;
    HRESULT hr = m_pBrowser->BrowseOPCItemIDs(OPC_LEAF, QStringLiteral("*"), VT_EMPTY, 0, names);
    std::vector<QString> one;
    uint32_t fetched = 0;
    if (!Failed(hr) && names) {
        while (names->Next(1, one, &fetched) == S_OK) {
            for (const QString& name : one) {
                QString itemId;
                // Browsing gives names relative to the position; the full item ID is what AddItems
                // needs later.
                if (!Failed(m_pBrowser->GetItemID(name, itemId)) && !itemId.isEmpty())
                    m_AvailableLeafs.insert(itemId);
            }
            one.clear();
        }
    }
    ReleaseAndClear(names);

    hr = m_pBrowser->BrowseOPCItemIDs(OPC_BRANCH, QStringLiteral("*"), VT_EMPTY, 0, names);
    if (Failed(hr) || !names) {
        ReleaseAndClear(names);
        return;
    }
    while (names->Next(1, one, &fetched) == S_OK) {
        for (const QString& name : one) {
            // Some branches can be entered only by their full ID. If that fails too, the position
            // has not moved, so the branch is skipped without a step up.
            if (Failed(m_pBrowser->ChangeBrowsePosition(OPC_BROWSE_DOWN, name))) {
                QString branchId;
                if (Failed(m_pBrowser->GetItemID(name, branchId)))
                    continue;
                if (Failed(m_pBrowser->ChangeBrowsePosition(OPC_BROWSE_TO, branchId)))
                    continue;
            }
            BrowseBranch();
            // Undoes the one successful move, so the next sibling name is looked up from the right
            // parent.
            m_pBrowser->ChangeBrowsePosition(OPC_BROWSE_UP, QString());
        }
        one.clear();
    }
    names->Release();
}

// Copes with any subset of the interfaces. The group is removed while the server is still held,
// and the server goes last.
void DACOMM::ReleaseInterfaces() {
    ReleaseAndClear(m_pgroupOPCSyncIO);
    ReleaseAndClear(m_pgroupItemMgt);
    ReleaseAndClear(m_pgroupDCOMHandle);
    ReleaseAndClear(m_pBrowser);
    if (m_pServer) {
        if (m_ServerGroupHandle != 0) {
            m_pServer->RemoveGroup(m_ServerGroupHandle, true);
            m_ServerGroupHandle = 0;
        }
        ReleaseAndClear(m_pServer);
    }
}

// Deletes the leaf records, so pointers obtained from GetLeaf or AddLeafForName must not be used
// afterwards.
bool DACOMM::DisconnectServer() {
    ClearLeafs();
    try {
        ReleaseInterfaces();
    } catch (...) {
        // A server that throws keeps what it had; the pointers left are not touched again.
    }
    m_AvailableLeafs.clear();
    // Comes after the interfaces are released, and on the same thread that called CoInitializeEx.
    CoUninitialize();
    // The worker itself sleeps, so the caller of Disconnect waits through the pause as well.
    SleepMs(m_DisconnectPauseMs);
    return true;
}

// The three maps share the records, so deletion goes through one map only. The server's handles
// could repeat and hide a record; the client handles cannot.
void DACOMM::ClearLeafs() {
    // Every record is in the map by client handle (its handles are never reused).
    for (auto& [handle, leaf] : m_LeafsByClient)
        delete leaf;
    m_LeafsByClient.clear();
    m_LeafsByServer.clear();
    m_LeafsByName.clear();
}

// Adds the items one by one, so a refused one does not hold up the rest. The result is true even
// then; whether an ID got in shows in IsLeafInGroup.
bool DACOMM::AddPendingLeafs() {
    for (const QString& itemId : m_PendingLeafs) {
        auto leaf = std::make_unique<DALeaf>();
        leaf->name = itemId;
        // A refused item uses up its number too: with the second of three refused, the others get
        // 1 and 3.
        leaf->clientHandle = m_NextClientHandle++;
        OPCITEMDEF def;
        def.szAccessPath = QString();
        def.szItemID = itemId;
        def.bActive = true;
        def.hClient = uint32_t(leaf->clientHandle);
        // VT_EMPTY asks for the item's own data type, without conversion by the server.
        def.vtRequestedDataType = VT_EMPTY;
        std::vector<OPCITEMRESULT> results;
        std::vector<HRESULT> errors;
        const HRESULT hr = m_pgroupItemMgt ? m_pgroupItemMgt->AddItems(1, &def, results, errors) : E_FAIL;
        // S_FALSE says that an item was refused, so only S_OK counts.
        if (hr != S_OK || results.empty()) {
            if (IsLogEnabled())
                LogFormatted(QStringLiteral("Add group: %s - err HR: %x"), itemId, hr);
            continue;
        }
        leaf->serverHandle = results[0].hServer;
        // Ownership passes from the unique_ptr to the maps here; on the refused path above the
        // record frees itself.
        DALeaf* record = leaf.release();
        m_LeafsByServer[record->serverHandle] = record;
        m_LeafsByClient[record->clientHandle] = record;
        m_LeafsByName[record->name] = record;
        if (IsLogEnabled())
            LogFormatted(QStringLiteral("Add group: %s - srvr: %x, client:%x"), itemId, record->serverHandle,
                         record->clientHandle);
    }
    // Refused IDs are dropped as well and are not tried again with the next command.
    m_PendingLeafs.clear();
    return true;
}

// True means that the server answered. Single items may still have failed, and these are named in
// the message.
bool DACOMM::ReadGroup() {
    if (!m_pgroupOPCSyncIO) {
        m_Message = QStringLiteral("m_pgroupOPCSyncIO err?");
        return false;
    }
    const size_t count = m_LeafsByServer.size();
    std::vector<uint32_t> handles;
    try {
        handles.assign(count, 0);
    } catch (const std::bad_alloc&) {
        m_Message = FormatString(QStringLiteral("Err allocating requested leafs %d"), count);
        return false;
    }
    const bool logging = IsLogEnabled();
    QString line;
    size_t n = 0;
    if (logging)
        line = QStringLiteral("RQ;");
    for (const auto& [handle, leaf] : m_LeafsByServer) {
        handles[n++] = handle;
        if (logging)
            line += FormatString(QStringLiteral("%x;"), handle);
    }
    if (logging) {
        LogLine(line);
        line = QStringLiteral("RE;");
    }

    std::vector<OPCITEMSTATE> states;
    std::vector<HRESULT> errors;
    const HRESULT hr =
        m_pgroupOPCSyncIO->Read(OPC_DS_DEVICE, uint32_t(count), handles.data(), states, errors);
    // S_FALSE is a partial success: the good items are still taken below.
    if ((hr != S_OK && hr != S_FALSE) || states.empty()) {
        m_Message = FormatString(QStringLiteral("Err reading leafs ? %08X | %d"), hr, states.empty() ? 0 : 1);
        return false;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        OPCITEMSTATE& state = states[i];
        // The client handle is what the server is to give back; the server's own handle is
        // only tried for a server that answers with that instead. Trying it first would give a
        // leaf another leaf's value wherever the two numberings overlap.
        DALeaf* leaf = nullptr;
        if (const auto c = m_LeafsByClient.find(int(state.hClient)); c != m_LeafsByClient.end()) {
            // The log line is built before the new value is stored, so it shows the value of the
            // previous read.
            leaf = c->second;
            if (logging)
                line += FormatString(QStringLiteral("c %x %s;"), state.hClient, FormatLeafValue(leaf));
        } else if (const auto s = m_LeafsByServer.find(state.hClient); s != m_LeafsByServer.end()) {
            leaf = s->second;
            if (logging)
                line += FormatString(QStringLiteral("s %x %s;"), state.hClient, FormatLeafValue(leaf));
        } else if (logging) {
            line += FormatString(QStringLiteral("n %x;"), state.hClient);
        }
        if (!leaf) {
            m_Message += FormatString(QStringLiteral("Leaf %d not found\r\n"), state.hClient);
        } else if (hr == S_FALSE && i < errors.size() && errors[i] != 0) {
            // The record keeps its earlier value, timestamp and quality.
            m_Message += FormatString(QStringLiteral("Leaf %s NOT OK\r\n"), leaf->name);
        } else if (CompareFileTimes(Ticks(state.ftTimeStamp), Ticks(leaf->timestamp)) != 0) {
            // Only a changed timestamp counts as news; with the same one, even a different value
            // or quality is not taken. The flag then stays 1 until ResetNewFlags.
            leaf->value = std::move(state.vDataValue);
            leaf->timestamp = state.ftTimeStamp;
            leaf->quality = state.wQuality;
            leaf->newValue = 1;
        }
        state.vDataValue.Clear();
    }
    if (logging)
        LogLine(line);
    return true;
}

// --- The callers' side ---

bool DACOMM::Connect(const QString& groupName, const QString& computer, const QString& progId,
                     QString& text) {
    // Set before the command is posted; the lock taken in RunDACommand makes them visible to the
    // worker.
    m_GroupName = groupName;
    m_Computer = computer;
    m_ProgId = progId;
    return RunDACommand(DaCommand::Connect, text);
}

bool DACOMM::Disconnect(int pauseMs) {
    m_DisconnectPauseMs = pauseMs;
    QString ignored;
    return RunDACommand(DaCommand::Disconnect, ignored);
}

bool DACOMM::IsConnected() const {
    return m_Connected.load();
}

bool DACOMM::GetAvailableLeafs(std::set<QString>& leafs) {
    if (!IsConnected())
        return false;
    if (&leafs != &m_AvailableLeafs)
        leafs = m_AvailableLeafs;
    return true;
}

bool DACOMM::IsLeafAvailable(const QString& itemId) {
    return m_AvailableLeafs.count(itemId) != 0;
}

bool DACOMM::IsLeafInGroup(const QString& itemId) {
    return m_LeafsByName.count(itemId) != 0;
}

// Unknown IDs and those already in the group only add a line to text; the others still go in. The
// result is that of the command alone.
bool DACOMM::AddLeafs(const std::set<QString>& itemIds, QString& text) {
    for (const QString& id : itemIds) {
        if (!IsLeafAvailable(id))
            text += FormatString(QStringLiteral("Leaf : %s was not found\r\n"), id);
        else if (IsLeafInGroup(id))
            text += FormatString(QStringLiteral("Leaf : %s is already in group\r\n"), id);
        else
            m_PendingLeafs.insert(id);
    }
    QString message;
    const bool result = RunDACommand(DaCommand::AddPending, message);
    text += message;
    return result;
}

bool DACOMM::ReadLeafs(QString& text) {
    // Here the message is appended, whereas the Read command replaces the whole text.
    if (m_LeafsByServer.empty()) {
        text += QStringLiteral("group is empty !!!!");
        return false;
    }
    return RunDACommand(DaCommand::Read, text);
}

void DACOMM::ResetNewFlags() {
    for (auto& [handle, leaf] : m_LeafsByClient)
        leaf->newValue = 0;
}

// The record stays owned by this object and lives until the next disconnect.
bool DACOMM::GetLeaf(const QString& itemId, DALeaf*& leaf) {
    const auto it = m_LeafsByName.find(itemId);
    leaf = it == m_LeafsByName.end() ? nullptr : it->second;
    return leaf != nullptr;
}

DALeaf* DACOMM::AddLeafForName(const QString& itemId) {
    if (!IsLeafAvailable(itemId))
        return nullptr;
    if (!IsLeafInGroup(itemId)) {
        QString text;
        // True does not prove that the server took the item, so the look-up below decides and
        // gives null if it was refused.
        if (!AddLeafs({itemId}, text))
            return nullptr;
    }
    DALeaf* leaf = nullptr;
    GetLeaf(itemId, leaf);
    return leaf;
}

// --- Leaf values ---

bool GetLeafDouble(const DALeaf* leaf, double& value, QString& text) {
    if (!leaf) {
        text = QStringLiteral("Leaf = NULL?");
        return false;
    }
    // An exact comparison: good quality with a sub-status is refused too, and so is a leaf never
    // read, whose quality is 0.
    if (leaf->quality != OPC_QUALITY_GOOD) {
        text = FormatString(QStringLiteral("Leaf %s - has bad quality - %d"), leaf->name, leaf->quality);
        return false;
    }
    // A null or bad-quality leaf leaves the caller's value alone, while an unsupported type sets
    // it to 0.
    value = 0;
    if (!IsNumericType(leaf->value.vt)) {
        text = FormatString(QStringLiteral("Leaf %s - unknown value type ?  %d"), leaf->name, leaf->value.vt);
        return false;
    }
    value = NumericValue(leaf->value);
    return true;
}

bool GetLeafFloat(const DALeaf* leaf, float& value, QString& text) {
    // Starts from the caller's value because GetLeafDouble may return without writing to d.
    double d = value;
    const bool ok = GetLeafDouble(leaf, d, text);
    value = DoubleToFloatSafe(d);
    return ok;
}

// The presence of the Hz leaf decides, not its quality: a bad one fails without trying the rpm
// leaf. 1500 rpm gives 25 Hz. Use hz only when the result is true.
bool GetLeafSpeedHz(const DALeaf* hzLeaf, const DALeaf* rpmLeaf, double& hz) {
    QString ignored;
    if (hzLeaf)
        return GetLeafDouble(hzLeaf, hz, ignored);
    if (rpmLeaf) {
        const bool ok = GetLeafDouble(rpmLeaf, hz, ignored);
        hz /= 60;
        return ok;
    }
    hz = DBL_MAX;
    return false;
}

// The caller's vector is replaced only on success.
bool GetLeafArray(const DALeaf* leaf, std::vector<double>& values) {
    if (!leaf || leaf->quality != OPC_QUALITY_GOOD)
        return false;
    const OpcVariant& v = leaf->value;
    if (!v.IsArray() || v.nullArray)
        return false;
    const VARTYPE element = v.ElementType();
    if (!IsNumericType(element))
        return false;
    values.assign(v.array.begin(), v.array.end());
    return true;
}

bool GetLeafSampleStep(const DALeaf* leaf, double& step) {
    if (!leaf)
        return false;
    const OpcVariant& v = leaf->value;
    if (!v.IsArray() || v.nullArray || (v.ElementType() != VT_R4 && v.ElementType() != VT_R8))
        return false;
    // The step comes from the element at index 6, so at least seven are needed.
    if (v.array.size() < 7)
        return false;
    // An element of 50 gives 1000 / 50 = 20; zero or a negative one gives 0.001 and avoids the
    // division.
    step = v.array[6] > 0 ? 1000.0 / v.array[6] : 0.001;
    return true;
}

// The type is tested before the quality, the reverse of GetLeafDouble, so an array shows its type
// number even when its quality is bad.
QString FormatLeafValue(const DALeaf* leaf) {
    if (!leaf)
        return QStringLiteral("null");
    if (!IsNumericType(leaf->value.vt))
        return FormatString(QStringLiteral("type:%d"), leaf->value.vt);
    if (leaf->quality != OPC_QUALITY_GOOD)
        return QStringLiteral("bad quality");
    return FormatString(QStringLiteral("%g"), NumericValue(leaf->value));
}
