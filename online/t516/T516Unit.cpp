// The T516 and T600 units: their model, connection, lock files, item table, files and commands.
#include "online/t516/T516Unit.h"

#include "online/t516/T516QueueExchange.h"

#include "core/FormatString.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "platform/CodePage.h"
#include "platform/Utf16Le.h"
#include "settings/UserGlobalSettings.h"

#include <QtEndian>

#include <cstring>

// --- Type parameters ---

T516TypeParam::T516TypeParam() : XML_Node(QStringLiteral("T516TypeParam")) {
    DeclareItems();
}

// Binds each XML name to the address of its member and sets the member to its default. Calling it
// again would therefore reset values already read.
void T516TypeParam::DeclareItems() {
    const auto add = [this](const char* name, int32_t& member, int32_t value) {
        member = value;
        AddItem(QString::fromLatin1(name), &member, 4, XmlIntToText, XmlTextToInt);
    };
    add("MPXEnabled", MPXEnabled, 0);
    add("LoopNo", LoopNo, 16);
    add("RelayNo", RelayNo, 16);
    add("DataLoggerMode", DataLoggerMode, 0);
    add("MPXTime", MPXTime, 0);
    add("MPXTrigTout", MPXTrigTout, 10);
    add("ExtLog", ExtLog, 0);
}

// --- Construction ---

CT516_Unit::CT516_Unit(const QString& definitionXml, I_Db* db, int instrumentCode)
    : IOnlineUnit(definitionXml, db, instrumentCode) {
    // No lock: no other thread sees the unit before it is built, and the unit list builds it
    // under its own lock, which the unit's threads take while they hold the unit's.
    if (m_pDefinition && m_pDefinition->Type != OnlineUnitType::T516 &&
        m_pDefinition->Type != OnlineUnitType::T600)
        m_pDefinition->Type = OnlineUnitType::T516;
    // Created even without a definition, so the getters then answer with the declared defaults.
    m_pTypeParams = std::make_unique<T516TypeParam>();
    if (m_pDefinition)
        m_pTypeParams->FromText(m_pDefinition->TypeParams);
    m_MeasEngineState = 0;
}

CT516_Unit::~CT516_Unit() {
    // The threads have to stop before the lock is taken, because they take the same lock for their
    // exchanges, and before the members they use are released.
    StopThreads();
    std::lock_guard lock(m_UnitLock);
    // A save's exchange left to run ends with the unit; it holds nothing of it but the client.
    if (m_pQueueExchange)
        m_pQueueExchange->abandoned.store(1);
    m_pQueueExchange.reset();
    // Drops just the unit's own reference: an exchange still running keeps the client alive
    // through its shared pointer.
    m_pClient.reset();
    m_Assignments.clear();
    m_pTypeParams.reset();
    if (m_pLogFile)
        m_pLogFile->close();
    m_pLogFile.reset();
}

QString CT516_Unit::GetTypeTag() const {
    return QStringLiteral("T516");
}

QString CT600_Unit::GetTypeTag() const {
    return QStringLiteral("T600");
}

QString CT516_Unit::BuildTypeParams() const {
    return m_pTypeParams ? m_pTypeParams->ToText() : QString();
}

// --- type parameters of an existing unit ---
void CT516_Unit::SetTypeParams(QString typeParams) {
    {
        // The script builds of the unit's exchanges read them under this lock.
        std::lock_guard lock(m_UnitLock);
        if (m_pTypeParams) {
            // As a new unit reads them: the defaults, then what the text gives.
            T516TypeParam read;
            read.FromText(typeParams);
            // Copied into the existing object rather than replacing it, so a pointer handed out by
            // GetTypeParams stays valid.
            read.CopyTo(m_pTypeParams.get());
        }
    }
    IOnlineUnit::SetTypeParams(std::move(typeParams));
}
// --- end type parameters of an existing unit ---

bool CT516_Unit::IsSameUnit(const IOnlineUnit* other, bool compareGuid) const {
    // A null pointer or another kind of unit fails the cast. A CT600_Unit passes it, being derived
    // from this class.
    const auto* unit = dynamic_cast<const CT516_Unit*>(other);
    if (!unit)
        return false;
    if (compareGuid && GetGuid() != unit->GetGuid())
        return false;
    return GetName() == unit->GetName() && GetNetId() == unit->GetNetId() &&
           GetComment() == unit->GetComment() && IsEnabled() == unit->IsEnabled() &&
           IsMpxEnabled() == unit->IsMpxEnabled();
}

// --- Connection ---

void CT516_Unit::CreateClient() {
    // An existing client is kept as it is, with the network identifier it was created with;
    // Disconnect has to drop it before a new one is made.
    if (m_pClient)
        return;
    m_pClient = std::make_shared<CT500_Client>(GetNetId(), kT500FramePort);
}

bool CT516_Unit::Connect() {
    // The flag is taken before the lock, so a second caller gets false at once instead of waiting
    // through the first one's ping.
    if (m_Connecting.exchange(1) != 0)
        return false;
    std::lock_guard lock(m_UnitLock);
    CreateClient();
    LogUnitMessage(this, QStringLiteral("Connecting..."));
    if (m_pClient->Ping()) {
        // Cleared before the list is read, because ReadMeasList asks IsConnected, which answers
        // false while the flag is set.
        m_Connecting = 0;
        LogUnitMessage(this, QStringLiteral("Updating meas list..."));
        if (ReadMeasList())
            LogUnitMessage(this, QStringLiteral("Measurement list read(%d)..."),
                           int(GetMeasurementNames().size()));
        // Success depends on the ping alone; a list that could not be read leaves the names marked
        // as unread.
        return true;
    }
    // Drops the client after a failed ping, which lets EnsureClient take a null client to mean
    // that connecting failed.
    Disconnect();
    m_Connecting = 0;
    return false;
}

bool CT516_Unit::Disconnect() {
    std::lock_guard lock(m_UnitLock);
    {
        // The names lock nests inside the unit lock here and in ReadMeasList; taking them the
        // other way round could deadlock.
        std::lock_guard names(m_NamesLock);
        m_NamesRead = 0;
        m_MeasNames.clear();
    }
    m_pClient.reset();
    return true;
}

bool CT516_Unit::IsConnected() const {
    // Answers without waiting while a connection is being made. Otherwise the call may wait for
    // the unit lock until a running exchange ends.
    if (m_Connecting.load() != 0)
        return false;
    std::lock_guard lock(m_UnitLock);
    return m_pClient && m_pClient->IsConnected();
}

bool CT516_Unit::EnsureClient() {
    std::lock_guard lock(m_UnitLock);
    // Connects only when there is no client. An existing client is enough for true, without a new
    // ping, so a true result does not prove that the unit still answers.
    if (!m_pClient)
        Connect();
    return m_pClient != nullptr;
}

bool CT516_Unit::ReadMeasList() {
    std::lock_guard lock(m_UnitLock);
    {
        // Emptied before the exchange, so a failed read leaves the names unread rather than
        // showing an old list.
        std::lock_guard names(m_NamesLock);
        m_MeasNames.clear();
        m_NamesRead = 0;
    }
    if (!IsConnected())
        return false;
    T500MeasList list;
    if (!m_pClient->GetMeasList(list))
        return false;
    // Taken only after the exchange, so HasMeasurement never waits for the network. The names and
    // their flag change under one hold of the lock.
    std::lock_guard names(m_NamesLock);
    for (const auto& entry : list)
        m_MeasNames.insert(entry.first);
    m_NamesRead = 1;
    return true;
}

bool CT516_Unit::HasMeasurement(const QString& name, bool& found) const {
    std::lock_guard names(m_NamesLock);
    if (m_NamesRead.load() == 0)
        return false;
    // An empty list that was read still gives a true return, with found set to false.
    found = m_MeasNames.count(name) != 0;
    return true;
}

std::set<QString> CT516_Unit::GetMeasurementNames() const {
    std::lock_guard names(m_NamesLock);
    return m_MeasNames;
}

void CT516_Unit::UpdateConnectionState() {
    std::lock_guard lock(m_UnitLock);
    CreateClient();
    // Unlike Connect, a failed ping keeps the client and the measurement names.
    m_ConnectionState =
        m_pClient->Ping() ? OnlineConnectionState::Connected : OnlineConnectionState::Disconnected;
}

bool CT516_Unit::GetQueueSize(uint64_t& size) {
    std::lock_guard lock(m_UnitLock);
    // Connect runs on every call, so each size query first pings the unit and reads its
    // measurement list again.
    return Connect() && m_pClient->GetQueueSize(size);
}

// --- Lock files ---

bool CT516_Unit::ReadLocks() {
    std::lock_guard lock(m_UnitLock);
    if (!EnsureClient())
        return false;
    bool ok = true;
    const auto read = [&](const QString& path, QString& text) {
        // Cleared first, so a missing file reads as an empty text, which means no lock, and does
        // not count as a failure. A file that exists but gives no bytes makes the whole read fail.
        text.clear();
        if (!UnitFileExists(path))
            return;
        QByteArray bytes;
        if (!ReadUnitFile(path, bytes)) {
            ok = false;
            return;
        }
        text = platform::FromUtf16Le(bytes.constData(), bytes.size());
    };
    // Both files are read even if the first fails, so neither text is left over from an earlier
    // read.
    read(g_UserGlobalSettings.QTXCompLockFP, m_ComputerLock);
    read(g_UserGlobalSettings.QTXDBLockFP, m_DatabaseLock);
    return ok;
}

QString CT516_Unit::GetComputerLock() const {
    std::lock_guard lock(m_UnitLock);
    return m_ComputerLock;
}

QString CT516_Unit::GetDatabaseLock() const {
    std::lock_guard lock(m_UnitLock);
    return m_DatabaseLock;
}

bool CT516_Unit::LockByComputer(const QString& text) {
    // Written as UTF-16LE, the encoding ReadLocks decodes. The cached lock text changes only at
    // the next ReadLocks.
    return WriteUnitFile(g_UserGlobalSettings.QTXCompLockFP, platform::ToUtf16Le(text));
}

bool CT516_Unit::LockByDatabase(const QString& text) {
    return WriteUnitFile(g_UserGlobalSettings.QTXDBLockFP, platform::ToUtf16Le(text));
}

bool CT516_Unit::UnlockComputer() {
    std::lock_guard lock(m_UnitLock);
    // Removing the file is what releases the lock, since ReadLocks takes a missing file as an
    // empty text. The cached text stays until then.
    return EnsureClient() && m_pClient->DeleteUnitFile(g_UserGlobalSettings.QTXCompLockFP);
}

bool CT516_Unit::UnlockDatabase() {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->DeleteUnitFile(g_UserGlobalSettings.QTXDBLockFP);
}

bool CT516_Unit::CheckUnitLock(QString& message) {
    std::lock_guard lock(m_UnitLock);
    if (!ReadLocks()) {
        // Lock files that cannot be read do not refuse the unit while it is connected; without a
        // connection the message says so.
        if (IsConnected())
            return true;
        message = g_strOnline.Unit_NotConnected;
        return false;
    }
    // An empty text or this computer's own name passes. A lock holding "PC-A" refuses every other
    // computer and is quoted in the message.
    if (!m_ComputerLock.isEmpty() && m_ComputerLock != GetCachedComputerName()) {
        message = FormatString(QStringLiteral("%s - '%s'"), QString(g_strOnline.Unit_LockedByOtherPC),
                               m_ComputerLock);
        return false;
    }
    // Without a database the name is empty, so any database lock on the unit refuses it.
    const QString dbName = m_pDb ? m_pDb->GetDisplayName() : QString();
    if (!m_DatabaseLock.isEmpty() && m_DatabaseLock != dbName) {
        message = FormatString(QStringLiteral("%s - '%s'"), QString(g_strOnline.Unit_LockedByOtherDB),
                               m_DatabaseLock);
        return false;
    }
    return true;
}

// --- Clock and configuration ---

bool CT516_Unit::SetUnitTime(const SYSTEMTIME& localTime) {
    std::lock_guard lock(m_UnitLock);
    // Connects only when there is no client; a successful Connect leaves one in place, so the call
    // below has a client.
    if (!m_pClient && !Connect())
        return false;
    return m_pClient->SetUnitTime(localTime);
}

bool CT516_Unit::CheckConfigVersion(int& verdict) {
    // Set before the request, so a caller that gets false still finds the value for no answer.
    verdict = 2;
    std::lock_guard lock(m_UnitLock);
    CreateClient();
    int32_t version = -1;
    if (!m_pClient->GetConfigVersion(version))
        return false;
    // Version 1 gives -1, version 2 gives 1 and version 3 gives 0.
    verdict = version < 2 ? -1 : (version == 2 ? 1 : 0);
    return true;
}

// --- Unit commands ---

bool CT516_Unit::RestartUnit() {
    std::lock_guard lock(m_UnitLock);
    // EnsureClient comes first in this and the following commands, because the client pointer may
    // be null when it fails.
    return EnsureClient() && m_pClient->RestartUnit();
}

bool CT516_Unit::ShutdownUnit() {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->ShutdownUnit();
}

bool CT516_Unit::ResetRegulators() {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->ResetRegulators();
}

bool CT516_Unit::StartMeasEngine() {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->StartMeasEngine();
}

bool CT516_Unit::StopMeasEngine() {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->StopMeasEngine();
}

void CT516_Unit::RefreshMeasEngineState() {
    std::lock_guard lock(m_UnitLock);
    CreateClient();
    int32_t state = 0;
    // No answer gives 0, a reply of 0 gives 2 and any other reply gives 1, so an unreachable unit
    // stays distinct from one whose engine reports 0.
    if (!m_pClient->GetMeasEngineState(state))
        m_MeasEngineState = 0;
    else
        m_MeasEngineState = state == 0 ? 2 : 1;
}

int CT516_Unit::QueryMeasEngineState() {
    RefreshMeasEngineState();
    return GetMeasEngineStateField();
}

bool CT516_Unit::GetMeasEngineVersion(std::array<int16_t, 4>& version) {
    return GetUnitFileVersion(g_UserGlobalSettings.QTXMeasEngPath, version);
}

QString CT516_Unit::GetMeasEngineVersionText() {
    std::array<int16_t, 4> v{};
    GetMeasEngineVersion(v);
    return FormatString(QStringLiteral("v%d.%d.%d.%d"), int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

bool CT516_Unit::GetServerVersion(std::array<int16_t, 4>& version) {
    return GetUnitFileVersion(g_UserGlobalSettings.QTXServerPath, version);
}

// --- Files and programs ---

bool CT516_Unit::DownloadUnitFile(const QString& unitPath, const QString& localPath) {
    std::lock_guard lock(m_UnitLock);
    if (!EnsureClient())
        return false;
    QByteArray data;
    if (!m_pClient->ReadUnitFile(unitPath, data))
        return false;
    // An empty unit file counts as success, but no local file is created and an existing one is
    // left untouched.
    if (data.isEmpty())
        return true;
    // Opened only after the whole content has arrived, so a failed transfer does not truncate an
    // existing local file.
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write leaves a damaged copy; say so rather than report it downloaded.
    const bool written = file.write(data) == data.size();
    file.close();
    return written;
}

bool CT516_Unit::UploadUnitFile(const QString& localPath, const QString& unitPath) {
    std::lock_guard lock(m_UnitLock);
    // The client takes the unit path first, the reverse of this method's own order.
    return EnsureClient() && m_pClient->WriteUnitFile(unitPath, localPath);
}

bool CT516_Unit::ReadUnitFile(const QString& unitPath, QByteArray& data) {
    std::lock_guard lock(m_UnitLock);
    if (!EnsureClient())
        return false;
    // Read into a local buffer so that the caller's data stays unchanged on failure.
    QByteArray reply;
    if (!m_pClient->ReadUnitFile(unitPath, reply) || reply.isEmpty())
        return false;
    data = std::move(reply);
    return true;
}

bool CT516_Unit::WriteUnitFile(const QString& unitPath, QByteArrayView data) {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->WriteUnitFileData(unitPath, data);
}

bool CT516_Unit::UnitFileExists(const QString& unitPath) {
    std::lock_guard lock(m_UnitLock);
    // False also when there is no client, so a false answer alone does not prove that the file is
    // missing.
    return EnsureClient() && m_pClient->UnitFileExists(unitPath);
}

bool CT516_Unit::RunProgram(const QString& unitPath, const QString& argument) {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->RunProgram(unitPath, argument);
}

bool CT516_Unit::GetUnitFileVersion(const QString& unitPath, std::array<int16_t, 4>& version) {
    std::lock_guard lock(m_UnitLock);
    return EnsureClient() && m_pClient->GetUnitFileVersion(unitPath, version);
}

// --- Manual and all-data collection ---

namespace {

// Negative ids wrap to large unsigned ones: -1 becomes 4294967295.
std::vector<uint32_t> ToIds(const std::vector<int32_t>& ids) {
    return std::vector<uint32_t>(ids.begin(), ids.end());
}

} // namespace

bool CT516_Unit::CollectionCommand(QString& message, bool connectAlways, bool onlyConnectMessage,
                                   const std::function<int(CT500_Client&)>& command) {
    std::lock_guard lock(m_UnitLock);
    // With connectAlways a fresh ping is made even on a live connection; otherwise Connect runs
    // only when the connection is down.
    const bool reached = connectAlways ? Connect() : (IsConnected() || Connect());
    if (!reached || !m_pClient) {
        message = g_strOnline.Unit_NotConnected;
        return false;
    }
    const int result = command(*m_pClient);
    // Success leaves the message as the caller passed it.
    if (result == T500_COLLECT_OK)
        return true;
    // The caller still gets false, but the message stays unchanged, so only a missing connection
    // is explained.
    if (onlyConnectMessage)
        return false;
    if (result == T500_COLLECT_TOO_OLD)
        message = g_strOnline.Unit_OldVer;
    else if (result == T500_COLLECT_FAILED)
        message = g_strCommon.Error;
    else
        message = FormatString(QStringLiteral("(%d) - "), result) + QString(g_strCommon.Error);
    return false;
}

bool CT516_Unit::StartManualCollection(int intervalSec, QString& message,
                                       const std::vector<int32_t>& measIds) {
    // The lambda may capture by reference, because the command runs before CollectionCommand
    // returns.
    return CollectionCommand(message, false, false, [&](CT500_Client& c) {
        return c.StartManualCollection(intervalSec, ToIds(measIds));
    });
}

bool CT516_Unit::ManualOneValue(QString& message, const std::vector<int32_t>& measIds) {
    return CollectionCommand(message, false, false,
                             [&](CT500_Client& c) { return c.ManualOneValue(ToIds(measIds)); });
}

bool CT516_Unit::StopManualCollection(QString& message, const std::vector<int32_t>& measIds) {
    // The one command that passes true for onlyConnectMessage: a stop the unit refuses returns
    // false without a message.
    return CollectionCommand(message, false, true,
                             [&](CT500_Client& c) { return c.StopManualCollection(ToIds(measIds)); });
}

bool CT516_Unit::SetAllDataInterval(int intervalSec, QString& message, const std::vector<int32_t>& measIds) {
    // The one command that always connects anew before it is sent.
    return CollectionCommand(message, true, false, [&](CT500_Client& c) {
        return c.SetAllDataInterval(intervalSec, ToIds(measIds));
    });
}

bool CT516_Unit::StopAllData(QString& message, const std::vector<int32_t>& measIds) {
    return CollectionCommand(message, false, false,
                             [&](CT500_Client& c) { return c.StopAllData(ToIds(measIds)); });
}

bool CT516_Unit::AllDataOneValue(QString& message, const std::vector<int32_t>& measIds) {
    return CollectionCommand(message, false, false,
                             [&](CT500_Client& c) { return c.AllDataOneValue(ToIds(measIds)); });
}

// --- Item table and results ---

bool CT516_Unit::ReadItemTable() {
    const uint64_t now = GetTickCountMs();
    const uint64_t refresh = uint64_t(uint32_t(g_UserGlobalSettings.GetQTXStatusRefreshMsec()));
    const uint64_t requested = m_ItemRequestTick.load();
    // Answered without the unit lock. With a refresh time of 1000, a read requested at tick 5000
    // and completed answers true at 5400 without traffic, and a call at 6001 reads again. While a
    // read runs or after it failed, the answer is false.
    if (requested != 0 && now - requested <= refresh)
        return m_ItemReadTick.load() == requested;
    // Posted before the lock is taken, so other callers are throttled while this one waits or
    // reads.
    m_ItemRequestTick = now;
    m_ItemReadTick = 0;
    std::lock_guard lock(m_UnitLock);
    if (!IsConnected() && !Connect())
        return false;
    QByteArray reply;
    if (!m_pClient->ReadItemTable(reply))
        return false;
    const auto size = uint64_t(reply.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(reply.constData());
    if (size < 4)
        return false;
    m_ItemSize = 0;
    m_ItemCount = 0;
    if (size < 8)
        return false;
    // The header's size field counts itself and starts at offset 4. With a header size of 8, the
    // item count sits at offset 8 and the first item at 12.
    const uint64_t headerSize = qFromLittleEndian<uint32_t>(bytes + 4);
    if (4 + headerSize > size)
        return false;
    uint8_t header[8] = {};
    // A header shorter than 8 bytes leaves the missing fields zero: a size of 4 gives a count of
    // 0. Bytes beyond the eighth are skipped.
    std::memcpy(header, bytes + 4, size_t(std::min<uint64_t>(headerSize, 8)));
    m_ItemSize = qFromLittleEndian<uint32_t>(header);
    m_ItemCount = qFromLittleEndian<uint32_t>(header + 4);
    const uint64_t count = m_ItemCount;
    // For a 32-byte reply with items from offset 12, the check below allows at most (32 - 12) / 4
    // = 5 items.
    uint64_t pos = 4 + headerSize;
    // Each item takes at least its 4-byte size field: a count the reply cannot hold is refused
    // before the table grows by it.
    if (count > (size - pos) / 4)
        return false;
    T516Item fresh{};
    fresh[0] = uint8_t(kT516ItemSize);
    m_Items.resize(size_t(count), fresh);
    for (uint64_t i = 0; i < count; ++i) {
        T516Item& item = m_Items[size_t(i)];
        // Zeroed first, so an item shorter than the array leaves no bytes of the previous table
        // behind it.
        item.fill(0);
        if (pos + 4 > size)
            return false;
        const uint64_t length = qFromLittleEndian<uint32_t>(bytes + pos);
        // The length includes its own 4-byte field. A smaller one would make the next item overlap
        // this one, and 0 would not advance at all; the second test keeps the copy inside the
        // reply.
        if (length < 4 || length > size - pos)
            return false;
        // A longer item is cut to the array, but the position moves by its full length: an item of
        // 40 bytes copies 33 and advances 40.
        std::memcpy(item.data(), bytes + pos, size_t(std::min<uint64_t>(length, kT516ItemSize)));
        pos += length;
    }
    // Set only once every item was read, so the throttled answer stays false after a partial read.
    // The request tick is loaded again because another call may have posted a later one meanwhile.
    m_ItemReadTick = m_ItemRequestTick.load();
    return true;
}

std::vector<T516Item> CT516_Unit::GetItems() const {
    // The lock covers the copy, since ReadItemTable rewrites the items in place.
    std::lock_guard lock(m_UnitLock);
    return m_Items;
}

bool CT516_Unit::RefreshMeasurementResults(const std::vector<T516Assignment*>& entries, int& clientResult) {
    std::lock_guard lock(m_UnitLock);
    if (!m_pClient && !Connect())
        return false;
    // The list borrows the measurements, so the entries have to outlive the call. Null entries and
    // entries without a measurement are skipped.
    std::vector<IT500Meas*> list;
    list.reserve(entries.size());
    for (T516Assignment* entry : entries)
        if (entry && entry->meas)
            list.push_back(entry->meas.get());
    const bool ok = m_pClient->ReadActualValues(list);
    // Set after a failed read too, which lets the caller tell a lost socket from a request that
    // failed on a live one. It stays unchanged when no connection could be made.
    clientResult = m_pClient->IsConnected() ? T500_CLIENT_OK : T500_CLIENT_SOCKET;
    return ok;
}

// --- Type parameters ---

bool CT516_Unit::IsMpxEnabled() const {
    // Without a parameter object, this and the getters below give the same defaults that
    // DeclareItems sets.
    return m_pTypeParams ? m_pTypeParams->MPXEnabled != 0 : false;
}

int32_t CT516_Unit::GetLoopCount() const {
    return m_pTypeParams ? m_pTypeParams->LoopNo : 16;
}

int32_t CT516_Unit::GetRelayCount() const {
    return m_pTypeParams ? m_pTypeParams->RelayNo : 16;
}

int32_t CT516_Unit::GetDataLoggerMode() const {
    return m_pTypeParams ? m_pTypeParams->DataLoggerMode : 0;
}

int32_t CT516_Unit::GetMpxTime() const {
    return m_pTypeParams ? m_pTypeParams->MPXTime : 0;
}

int32_t CT516_Unit::GetMpxTrigTimeout() const {
    return m_pTypeParams ? m_pTypeParams->MPXTrigTout : 10;
}

int32_t CT516_Unit::GetExtLog() const {
    return m_pTypeParams ? m_pTypeParams->ExtLog : 0;
}

void CT516_Unit::SetDataLoggerMode(int32_t value) {
    // Changes only the parameter object; the new value reaches the stored text when
    // BuildTypeParams serializes it.
    if (m_pTypeParams)
        m_pTypeParams->DataLoggerMode = value;
}

void CT516_Unit::SetMpxTime(int32_t value) {
    if (m_pTypeParams)
        m_pTypeParams->MPXTime = value;
}

void CT516_Unit::SetMpxTrigTimeout(int32_t value) {
    if (m_pTypeParams)
        m_pTypeParams->MPXTrigTout = value;
}

void CT516_Unit::SetExtLog(int32_t value) {
    if (m_pTypeParams)
        m_pTypeParams->ExtLog = value;
}

void CT516_Unit::SetMpxEnabled(int32_t value) {
    // Has no effect on the IsMpxEnabled answer of a CT600_Unit, which is always true.
    if (m_pTypeParams)
        m_pTypeParams->MPXEnabled = value;
}

void CT516_Unit::WriteExtLog(const QString& text) const {
    if (!g_UserGlobalSettings.IsTrexoShowExtLog() || !m_pTypeParams || m_pTypeParams->ExtLog == 0)
        return;
    WriteLogText(text);
}

// --- Helpers of the unit's loops ---

bool MakeStaticCurrentValue(const T516Assignment& entry, CT500ClientMeas& meas, const IOnlineUnit& unit,
                            MeasValue& value, k220::PhysicalUnit& physicalUnit) {
    CDataCell* cell = entry.valueCell;
    if (!cell)
        return false;
    // Checked before the measurement is read, so a cell of another type, such as 7, keeps its
    // current status.
    const int32_t type = cell->GetDataType();
    if (!((type >= 1 && type <= 6) || type == 20 || type == 48))
        return false;
    double scalar = 0;
    if (!meas.GetScalar(scalar)) {
        cell->SetCurrentStatus(2, QString(), kUndefinedUnit);
        return false;
    }
    // Initialized before the setters, which fill in single fields of the record.
    InitMeasValue(value);
    SetMeasValueType(value, 1);
    value.time = platform::FileTimeToTicks(meas.GetMeasTime());
    SetMeasValueUtcTime(value, platform::FileTimeToTicks(meas.GetUtcMeasTime()));
    value.flags |= MEAS_FLAG_UTC;
    SetMeasValueMain(value, scalar);
    // The measurement holds the machine's speed; the cell converts it to its own before it is
    // stored.
    SetMeasValueSpeed(value, cell->MachineSpeedToCellSpeed(meas.GetSpeedHz()));
    SetMeasValueInstrType(value, unit.InstrumentCode());
    // A missing unit does not make the value invalid: the caller gets the undefined unit and still
    // a true result.
    if (!meas.GetSetupUnit(physicalUnit))
        physicalUnit = kUndefinedUnit;
    return true;
}

bool CommitAndRestartTransaction(I_Db* db) {
    if (!db || !db->IsInTransaction())
        return true;
    // On failure no new transaction is begun, and the caller must not treat the rows as stored.
    if (!db->CommitTransaction())
        return false;
    db->BeginTransaction();
    return true;
}

void CopyLockedValues(std::vector<double>& values, const std::vector<std::array<uint8_t, 8>>& items,
                      std::mutex& lock) {
    // Held for the whole copy, so a writer using the same lock cannot change the items halfway
    // through.
    std::lock_guard guard(lock);
    values.clear();
    values.reserve(items.size());
    for (const auto& item : items) {
        double v = 0;
        // Copied bytewise because a byte array need not be aligned for a double, and reading it
        // through a cast pointer would be undefined.
        std::memcpy(&v, item.data(), sizeof v);
        values.push_back(v);
    }
}

QString GetMeasSetupNameW(const k220::MeasSetup& setup) {
    QString name;
    // The length is bounded by the buffer's size and by 255, so a name that fills its buffer
    // without a terminating zero is not read past its end.
    platform::DecodeCodePage(
        CP_ACP,
        QByteArrayView(setup.name, qsizetype(strnlen(setup.name, std::min<size_t>(sizeof setup.name, 255)))),
        name);
    return name;
}
