/*
 * Keeps one socket to the local service, turns its JSON answers into records, and condenses their
 * states into severities and an export document. RefreshProcessList asks "dblist" and fills the
 * list with records of undefined state; RefreshAllRecords then asks "dbinfo" for each one, and the
 * getters read what these two left. The socket is shared by the whole process and guarded by the
 * model lock, which every exchange holds from connecting to the answer. A failed exchange drops
 * the link, and the next one connects again.
 */
#include "tray/KxProcessList.h"

#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/IniFile.h"
#include "core/NumberText.h"
#include "core/gui/PostedMessage.h"
#include "online/servicelink/ServiceProtocol.h"
#include "tray/TrayUtils.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <mutex>
#include <sstream>

namespace {

constexpr int kDefaultServicePort = 39997;

// Built on first use, so it does not depend on the order of static initialisation. std::mutex is
// not recursive: code that holds it must call the Locked helpers, since calling
// EnsureServiceConnection or RefreshRecord there would lock it twice.
std::mutex& ModelLock() {
    static std::mutex lock;
    return lock;
}

// Under the model lock.
platform::SocketHandle g_socket = platform::kInvalidSocket;

// Scalars become text, so 5 gives "5" and true gives "true"; a missing key, null, array or object
// gives an empty text. The type checks come first because JsonCpp throws when isMember is asked of
// a string or asString of an array.
QString MemberText(const Json::Value& object, const char* key) {
    if (!object.isObject() || !object.isMember(key))
        return {};
    const Json::Value& value = object[key];
    if (value.isString() || value.isNumeric() || value.isBool())
        return QString::fromStdString(value.asString());
    return {};
}

// "/" doubled, as the lists show the texts.
QString ShownText(const Json::Value& object, const char* key) {
    return MemberText(object, key).replace(u'/', QStringLiteral("//"));
}

// The position plus one is the KxState value: "waiting" stands at index 5 and gives 6, kKxWaiting.
// The names must therefore keep the order of the enum, and the loop bound must follow their
// number. The match is exact; an empty or unlisted text gives 0.
int StateCode(const QString& text) {
    static const char16_t* const kNames[] = {u"init",         u"db_opening", u"db_error",    u"db_connected",
                                             u"storing_data", u"waiting",    u"reducing_db", u"exporting"};
    for (int i = 0; i < 8; ++i)
        if (text == QString::fromUtf16(kNames[i]))
            return i + 1;
    return kKxUndefined;
}

// Works as StateCode does: "no_response" at index 4 gives 5, kDevNoResponse. The listed word
// "unknown" gives 1, which is not the 0 of a text that is not listed.
int DeviceStateCode(const QString& text) {
    static const char16_t* const kNames[] = {u"unknown",     u"init",         u"disabled",      u"running",
                                             u"no_response", u"storing_data", u"storing_failed"};
    for (int i = 0; i < 7; ++i)
        if (text == QString::fromUtf16(kNames[i]))
            return i + 1;
    return kDevUndefined;
}

// The collector writes a device's time as "2026/12/27 10:10:10"; the reader of the core wants
// "-" between the date's fields, so both forms are taken.
SYSTEMTIME ParseLastDownload(const QString& text) {
    SYSTEMTIME time;
    if (!ParseDateTimeText(text, time)) {
        QString dashed = text;
        dashed.replace(u'/', u'-');
        if (!ParseDateTimeText(dashed, time))
            time = SYSTEMTIME();
    }
    return time;
}

// Under the model lock.
void CloseLocked() {
    if (g_socket != platform::kInvalidSocket)
        platform::CloseSocket(g_socket);
    // With the handle reset, a second close does nothing and EnsureConnectionLocked knows that it
    // must connect.
    g_socket = platform::kInvalidSocket;
}

// Under the model lock.
bool EnsureConnectionLocked() {
    if (g_socket != platform::kInvalidSocket)
        return true;
    int port = kDefaultServicePort;
    IniFile(GetModuleDirectory() + QStringLiteral("service.ini"))
        .ReadInt(QStringLiteral("Setup"), QStringLiteral("ServiceSocket"), port);
    platform::SocketHandle socket = platform::kInvalidSocket;
    if (!ConnectServiceSocket(QStringLiteral("localhost"), port, socket))
        return false;
    // The first message on a new socket names this side as the console. g_socket is set only after
    // that exchange succeeds, so a valid handle there means a link ready for requests; until then
    // the socket is local and has to be closed here on failure.
    ServiceMessage init(QStringLiteral("console"));
    if (!ExchangeServiceMessage(socket, init)) {
        platform::CloseSocket(socket);
        return false;
    }
    g_socket = socket;
    return true;
}

// Under the model lock.
bool ExchangeLocked(ServiceMessage& message) {
    if (!EnsureConnectionLocked())
        return false;
    if (ExchangeServiceMessage(g_socket, message))
        return true;
    // Kept, a link broken by a restart of the service would leave the lists empty for good.
    CloseLocked();
    // The failed request is not sent again; its caller gets false, and the next request opens a
    // new link.
    return false;
}

QString LocalTimeText() {
    SYSTEMTIME now;
    platform::GetLocalTime(now);
    return FormatString(u"%04d/%02d/%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                        now.wMinute, now.wSecond);
}

} // namespace

// Parses into a local root, so a bad document returns before any member changes. The deadline is
// read only in the waiting state and the progress only in the exporting state, so look at m_state
// before using either.
bool CKxData::FromJson(const QString& text) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    const std::string utf8 = text.toStdString();
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The reader throws on a document nested deeper than its limit: one the service passes on
    // from whatever answered its request must not end the program.
    try {
        if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors) || !root.isObject())
            return false;
    } catch (const Json::Exception&) {
        return false;
    }
    // Copied before root["devices"] is read: the non-const operator[] adds a null member when the
    // key is missing, and a later copy would carry it into the export.
    m_document = root;
    m_dbName = ShownText(root, "db_name");
    m_state = StateCode(ShownText(root, "state"));
    if (m_state == kKxWaiting)
        m_deadlineSec = TextToInt(MemberText(root, "deadline_sec"));
    if (m_state == kKxExporting)
        m_exportProgress = ShownText(root, "export_progress");
    m_devices.clear();
    const Json::Value& devices = root["devices"];
    if (devices.isArray())
        for (const Json::Value& element : devices) {
            // Elements that are not objects are skipped, so an index in m_devices can differ from
            // the index in the JSON array.
            if (!element.isObject())
                continue;
            KxDevice device;
            device.netId = MemberText(element, "net_id");
            device.name = ShownText(element, "name");
            device.state = DeviceStateCode(ShownText(element, "state"));
            device.savingProgress = ShownText(element, "saving_progress");
            device.saveError = ShownText(element, "save_error");
            device.rdpPort = TextToInt(MemberText(element, "rdp_port"));
            // Takes the plain text: ShownText would turn "2026/12/27" into "2026//12//27", and
            // replacing the slashes would then give doubled dashes.
            device.lastDownload = ParseLastDownload(MemberText(element, "last_download"));
            m_devices.push_back(device);
        }
    return true;
}

QString StateText(int state) {
    switch (state) {
    case kKxInit:
        return QStringLiteral("Initialize");
    case kKxDbOpening:
        return QStringLiteral("Opening Database");
    case kKxDbError:
        return QStringLiteral("Database Error");
    case kKxDbConnected:
        return QStringLiteral("Connected");
    case kKxStoringData:
        return QStringLiteral("Storing Data");
    case kKxWaiting:
        return QStringLiteral("Waiting for the next data transfer");
    case kKxReducingDb:
        return QStringLiteral("Reducing Data");
    case kKxExporting:
        return QStringLiteral("Exporting Data");
    default:
        return QStringLiteral("Undefined");
    }
}

QString DeviceStateText(int state) {
    switch (state) {
    case kDevUnknown:
        return QStringLiteral("Unknown");
    case kDevInit:
        return QStringLiteral("Initialize");
    case kDevDisabled:
        return QStringLiteral("Disabled");
    case kDevRunning:
        return QStringLiteral("Running");
    case kDevNoResponse:
        return QStringLiteral("No Response");
    case kDevStoringData:
        return QStringLiteral("Storing Data");
    case kDevStoringFailed:
        return QStringLiteral("Storing Failed");
    default:
        return QStringLiteral("Undefined");
    }
}

// The range test relies on the enum's order: 4 to 8 are the working states, while the database
// error (3) and undefined (0) fall through to fault. A state added after kKxExporting counts as a
// fault until the range is widened.
int StateSeverity(int state) {
    if (state == kKxInit || state == kKxDbOpening)
        return kSeverityStarting;
    if (state >= kKxDbConnected && state <= kKxExporting)
        return kSeverityOk;
    return kSeverityFault;
}

// A disabled device counts as well, so switching one off raises no alarm. Unknown, no response,
// storing failed and undefined are all faults.
int DeviceStateSeverity(int state) {
    if (state == kDevInit)
        return kSeverityStarting;
    if (state == kDevDisabled || state == kDevRunning || state == kDevStoringData)
        return kSeverityOk;
    return kSeverityFault;
}

// The worst value wins, which works because the severities grow with their seriousness: a
// collector at 1 with devices at 2 and 4 gives 4.
int RecordSeverity(const KxRecord& record) {
    int severity = StateSeverity(record.status.m_state);
    for (const KxDevice& device : record.status.m_devices)
        severity = std::max(severity, DeviceStateSeverity(device.state));
    return severity;
}

bool EnsureServiceConnection() {
    std::lock_guard<std::mutex> guard(ModelLock());
    return EnsureConnectionLocked();
}

// Waits for an exchange in progress, since that holds the same lock, so the socket is not closed
// under it.
void CloseServiceConnection() {
    std::lock_guard<std::mutex> guard(ModelLock());
    CloseLocked();
}

// The list is cleared first, so a failed exchange leaves it empty instead of showing old
// collectors. New records have an undefined state and rate as faults until RefreshRecord fills
// them. Pointers from GetRecord do not survive this call.
void CKxProcessList::RefreshProcessList() {
    m_records.clear();
    std::lock_guard<std::mutex> guard(ModelLock());
    ServiceMessage message(QStringLiteral("dblist"));
    if (!ExchangeLocked(message))
        return;
    for (const DbListEntry& entry : ParseDbListDocument(message.GetResultInfoUtf8()))
        if (entry.pid > 0)
            m_records.push_back({QString::fromStdString(entry.name), entry.pid, CKxData()});
}

// Appends the outcome to text and does not clear it. When the answer cannot be parsed, the record
// keeps its former status. The lock is taken for each record, so other requests can run between
// two of them.
bool CKxProcessList::RefreshRecord(KxRecord& record, QString& text) {
    std::lock_guard<std::mutex> guard(ModelLock());
    ServiceMessage message(QStringLiteral("dbinfo"));
    message["db"] = record.name;
    if (!ExchangeLocked(message)) {
        text += QStringLiteral("-ERR. cmd ") + message.ToText();
        return false;
    }
    if (record.status.FromJson(message.Get("result_info"))) {
        text += QStringLiteral("-OK");
        return true;
    }
    text += QStringLiteral("-ERR. Deserialize");
    return false;
}

bool CKxProcessList::RefreshAllRecords(bool notify) {
    // Backwards, because erasing shifts only the entries behind i, which are already done. If
    // record 1 of 0 to 2 fails, the old record 2 moves to 1 and the loop goes on with 0; a forward
    // loop would skip the moved one.
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        QString text;
        if (!RefreshRecord(m_records[size_t(i)], text))
            m_records.erase(m_records.begin() + i);
    }
    // m_owner is a QPointer and turns null when the owner is destroyed, so nothing is posted to a
    // deleted object.
    if (m_owner && notify)
        PostMessageTo(m_owner, kRefreshDoneMessage, 1, 0);
    return true;
}

QString CKxProcessList::GetDbInfoText(const KxRecord& record) {
    std::lock_guard<std::mutex> guard(ModelLock());
    ServiceMessage message(QStringLiteral("dbinfo"));
    message["db"] = record.name;
    if (!ExchangeLocked(message))
        return {};
    return message.Get("result_info");
}

// The text is fetched first, so no folder is created when the service gives none. path is set
// before the write and so names the target even when the write fails. The name depends on the pid
// alone: pid 4711 gives QuelmKx_4711.txt each time.
bool CKxProcessList::WriteRecordInfoFile(const KxRecord& record, const QString& folder, QString& path) {
    const QString text = GetDbInfoText(record);
    if (text.isEmpty())
        return false;
    if (!PathExistsAttr(folder) && !CreateFolderTree(folder))
        return false;
    path = CombinePath(folder,
                       QStringLiteral("QuelmKx_") + QString::number(record.pid) + QStringLiteral(".txt"));
    return WriteUtf8File(text, path);
}

// Null outside 0 to Count() - 1. The pointer goes into the vector, so use it before the list is
// refreshed again.
const KxRecord* CKxProcessList::GetRecord(int index) const {
    return index >= 0 && index < Count() ? &m_records[size_t(index)] : nullptr;
}

bool CKxProcessList::GetRecordName(int index, QString& out) const {
    const KxRecord* record = GetRecord(index);
    if (!record)
        return false;
    out = record->name;
    return true;
}

// Hands out a copy, which stays valid when the list is refreshed; out is untouched when the index
// is out of range.
bool CKxProcessList::GetRecordData(int index, CKxData& out) const {
    const KxRecord* record = GetRecord(index);
    if (!record)
        return false;
    out = record->status;
    return true;
}

bool CKxProcessList::FindRecordData(const QString& name, CKxData& out) const {
    for (const KxRecord& record : m_records)
        if (record.name == name) {
            out = record.status;
            return true;
        }
    return false;
}

// An empty list counts as starting, neither well nor faulty, which is what shows before the first
// list arrives or after the link fails.
int CKxProcessList::OverallSeverity() const {
    if (m_records.empty())
        return kSeverityStarting;
    int severity = kSeverityOk;
    for (const KxRecord& record : m_records)
        severity = std::max(severity, RecordSeverity(record));
    return severity;
}

QString CKxProcessList::BuildExportDocument() const {
    return BuildExportText(m_records);
}

QString BuildExportText(const std::vector<KxRecord>& records) {
    Json::Value root(Json::objectValue);
    root["created"] = LocalTimeText().toStdString();
    // The explicit array type makes an empty list come out as [] and not as null. A record that
    // was never refreshed still holds a null document and appears as null.
    Json::Value list(Json::arrayValue);
    for (const KxRecord& record : records)
        list.append(record.status.m_document);
    root["db_list"] = list;
    std::ostringstream out;
    Json::StyledStreamWriter writer;
    writer.write(out, root);
    return QString::fromStdString(out.str());
}
