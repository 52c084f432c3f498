// The database object itself: construction and teardown, closing, the settings in db.ini,
// names and hashes, the answers to the cloud client, and the shared bodies that are the same
// for every back-end.
#include "database/I_Db.h"

#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "core/StringUtils.h"
#include "database/schema/SchemaTables.h"
#include "model/cells/DataCell.h"
#include "platform/PrivateProfile.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

QString BoolToText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

uint32_t HashText(const QString& text) {
    uint32_t h = 0x518A96B3u;
    for (qsizetype i = 0; i < text.size(); ++i)
        h ^= uint32_t(text.at(i).unicode()) << (3 * (i % 9));
    return h;
}

I_Db::I_Db(const QString& name, IDbError* sink) : m_pErr(sink), m_Name(name) {}

I_Db::~I_Db() {
    StopCloudWorker();
    StopOnlineUnitThreads();
    RunGoneHooks();
}

uint64_t I_Db::AddGoneHook(std::function<void()> hook) {
    std::lock_guard lock(m_GoneHooksLock);
    m_GoneHooks.emplace(++m_LastGoneHook, std::move(hook));
    return m_LastGoneHook;
}

void I_Db::RemoveGoneHook(uint64_t id) {
    std::lock_guard lock(m_GoneHooksLock);
    m_GoneHooks.erase(id);
}

void I_Db::RunGoneHooks() {
    std::map<uint64_t, std::function<void()>> hooks;
    {
        std::lock_guard lock(m_GoneHooksLock);
        hooks.swap(m_GoneHooks);
    }
    for (auto& [id, hook] : hooks)
        if (hook)
            hook();
}

void I_Db::StopCloudWorker() {
    // --- cloud hub link ---
    try {
        StopCloudHub();
    } catch (const std::system_error&) {
        // Destroyed on the link thread, which cannot wait for itself.
    }
    // --- end cloud hub link ---
    if (!IsWorkerRunning())
        return;
    if (m_pErr)
        m_pErr->ReportFormat(QStringLiteral("Cloud : stopping thread"));
    m_pWorkerState->stop.store(1);
    SetAbort();
    { std::lock_guard<std::mutex> guard(m_CloudQueueLock); }
    m_CloudQueueEvent.notify_all();
    try {
        StopWorker();
    } catch (const std::system_error& e) {
        // Destroyed by the worker itself: it cannot wait for itself, and an exception here
        // would end the program. The worker learns that the object is gone and leaves.
        ReleaseWorkerFromItsOwnThread();
        if (m_pErr)
            m_pErr->ReportFormat(QStringLiteral("Cloud : thread not stopped (%s)"),
                                 QString::fromLocal8Bit(e.what()));
    }
}

uint64_t I_Db::CurrentTick() const {
    if (m_TickSource)
        return m_TickSource();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- Shared bodies of the identity slots ---

I_Db* I_Db::CreateFromFile(HostWindow* parent, const QString& name, const QString& path) {
    (void)parent;
    (void)name;
    (void)path;
    return nullptr;
}

QString I_Db::GetTypeKey() {
    return GetDriverName();
}

QString I_Db::GetServerTypeName() {
    return GetDriverName();
}

QString I_Db::GetDisplayName() {
    QString name = MakeValidFileName(m_Name.toLower(), false, false, false);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype pos = name.indexOf(PARTITION_NAME_INFIX);
    if (pos > 0)
        name.truncate(pos);
    return name;
}

QString I_Db::GetTitle() {
    return GetDisplayName();
}

bool I_Db::CloneForDatabase(const QString& dbName, I_Db*& newDb) {
    (void)dbName;
    (void)newDb;
    return false;
}

QString I_Db::GetServerDatabaseName() {
    return GetTitle();
}

bool I_Db::Open(HostWindow* connectArg, I_InfoWnd* progress) {
    int code = 1;
    return OpenAndCheck(&code, connectArg, progress);
}

// --- Cell data table names ---

QString I_Db::GetSharedStatTableName() {
    return Tbl_Cell_Stats.name;
}

QString I_Db::GetSharedDynTableName() {
    return Tbl_Cell_Dyns.name;
}

QString I_Db::GetCellStatTableName(CDataCell* cell) {
    return FormatString(Tbl_Cell_Stat_Template.name, cell->GetId());
}

QString I_Db::GetCellDynTableName(CDataCell* cell) {
    return FormatString(Tbl_Cell_Dyn_Template.name, cell->GetId());
}

QString I_Db::GetStatTableName(CDataCell* cell) {
    QString name;
    if (m_RouteFormat == 1)
        name = GetSharedStatTableName();
    else
        name = GetCellStatTableName(cell);
    return name;
}

QString I_Db::GetDynTableName(CDataCell* cell) {
    QString name;
    if (m_RouteFormat == 1)
        name = GetSharedDynTableName();
    else
        name = GetCellDynTableName(cell);
    return name;
}

// --- Retry timer of the measure-now requests ---

bool I_Db::IsRetryDue() {
    uint64_t end = m_LastMeasureNowEnd.load();
    if (end == 0)
        return false;
    if (CurrentTick() - end < 5000)
        return false;
    // Cleared only by the caller that still finds the same end, so that it is due once.
    return m_LastMeasureNowEnd.compare_exchange_strong(end, 0);
}

// --- Binary items: the item operations lead to the back-end's binary operations ---

bool I_Db::SaveCellBinaryItem(int cellId, CellBinaryRec& item) {
    return SaveCellBinary(cellId, item);
}

bool I_Db::ReadCellBinaryItems(int cellId, CellBinaryRec*& items, int& count) {
    return ReadCellBinaryList(cellId, items, count);
}

bool I_Db::ReadCellBinaryItem(int itemId, CellBinaryRec*& item) {
    return ReadCellBinaryHeader(itemId, item);
}

bool I_Db::UpdateCellBinaryItem(int cellId, const CellBinaryRec& item) {
    return UpdateCellBinaryHeader(cellId, item);
}

bool I_Db::ReadCellBinaryItemData(int itemId, uint8_t*& data, int& size) {
    return ReadCellBinaryData(itemId, data, size);
}

bool I_Db::DeleteCellBinaryItem(int itemId) {
    return DeleteCellBinary(itemId);
}

bool I_Db::DeleteCellBinaryItems(int cellId) {
    return DeleteCellBinaries(cellId);
}

// --- Answers to the cloud client ---

void I_Db::LogMessage(const QString& text) {
    if (m_pErr)
        m_pErr->OutputText(IDbError::LocalTimePrefix() + QStringLiteral("cloud:") + text);
}

std::string I_Db::GetDatabaseName() {
    return m_Name.toStdString();
}

// --- Settings in db.ini ---

void I_Db::ReadIniString(const QString& key, const QString& defaultText, QString& out) {
    out = platform::GetPrivateProfileString(m_Name, key, defaultText, GetDbIniPath(),
                                            platform::kProfileNoLimit);
}

void I_Db::ReadIniInt(const QString& key, int defaultValue, int& out) {
    QString text;
    ReadIniString(key, IntToText(defaultValue), text);
    // As "%d" reads: blanks, a sign, then digits.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    int64_t value = 0;
    bool digits = false;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = std::min<int64_t>(value * 10 + (text.at(i).unicode() - '0'), int64_t(1) << 32);
        digits = true;
        ++i;
    }
    out = digits ? int(uint32_t(negative ? -value : value)) : defaultValue;
}

void I_Db::ReadIniBool(const QString& key, bool defaultFlag, bool& out) {
    QString text;
    ReadIniString(key, BoolToText(defaultFlag), text);
    out = text == QStringLiteral("true");
}

bool I_Db::WriteIniString(const QString& key, const QString& value) {
    return platform::WritePrivateProfileString(m_Name, key, value, GetDbIniPath(),
                                               platform::ProfileEncoding::Utf16LE);
}

bool I_Db::WriteIniBool(const QString& key, bool flag) {
    return WriteIniString(key, BoolToText(flag));
}

// --- Closing ---

// --- collector hooks ---
namespace {
// The collector logs each step of closing, so that a stuck shutdown shows where it stopped;
// the main program's sink is a message box and gets none of them.
void CloseStepLine(IDbError* sink, const char16_t* text) {
    if (sink && IsRunningInCollector())
        sink->ReportFormat(QString::fromUtf16(text));
}
} // namespace

void I_Db::OnConnectionLost() {
    if (!WorkerActive.load())
        return;
    if (m_pErr)
        m_pErr->ReportFormat(QStringLiteral("Throwing exception"));
    throw std::runtime_error("DB Disconnected");
}
// --- end collector hooks ---

bool I_Db::CloseDatabase() {
    CloseStepLine(m_pErr, u"DB Disconnecting");
    StopOnlineUnitThreads();
    if (!Disconnect())
        return false;
    CloseStepLine(m_pErr, u"DB Free memory");
    FreeLoadedData();
    CloseStepLine(m_pErr, u"DB Null Values");
    ResetLoadState();
    CloseStepLine(m_pErr, u"DB Disconnected..");
    return true;
}

void I_Db::ClearTabTemplates() {
    m_TabTemplates.clear();
}

void I_Db::FreeLoadedData() {
    // The cells go: nothing may ask them or their database for what it kept of them.
    RunGoneHooks();
    CloseStepLine(m_pErr, u"Stop Online reading..");
    StopOnlineUnitThreads();
    CloseStepLine(m_pErr, u"Delete units...");
    // A unit that another thread still holds (a task the collector left to run, a measure-now
    // request) outlives its list, and its cells point into the tree: the tree goes with the
    // last of them, here when there is none.
    struct ClosedTree {
        std::unique_ptr<I_DB_TreeItem> root;
    };
    auto tree = std::make_shared<ClosedTree>();
    ReleaseOnlineUnitList(tree);
    CloseStepLine(m_pErr, u"Clear routes");
    m_Routes.clear();
    ClearTabTemplates();
    {
        std::lock_guard infoLock(m_InfoParamsLock); // --- cloud settings guard ---
        m_pInfoParams.reset();
    }
    CloseStepLine(m_pErr, u"Free cache");
    ClearDynRecordCache();
    CloseStepLine(m_pErr, u"Delete tree");
    // Other threads read the tree under its lock; it is not freed beneath them, and the maps
    // never outlive what they point at.
    auto treeLock = LockTree();
    m_TreeItems.clear();
    m_Cells.clear();
    tree->root = std::move(m_pTreeRoot);
    tree.reset();
}

void I_Db::ResetLoadState() {
    auto treeLock = LockTree();
    m_Version = -1;
    m_pTreeRoot.reset();
    m_bBearingsRead = false;
    m_bSkipDuplicates = false;
    m_RouteFormat = 0;
    m_ViewOnly = 0;
    m_LastViewOnlyCheck = 0;
    ReleaseOnlineUnitList();
    {
        std::lock_guard infoLock(m_InfoParamsLock); // --- cloud settings guard ---
        m_pInfoParams.reset();
    }
    m_OnlineDbFlag = 0;
    {
        auto catalogueLock = LockCatalogues();
        m_TreeNotes.clear();
    }
    m_TreeItems.clear();
    m_Cells.clear();
    ClearDynRecordCache();
}

void I_Db::ClearDynRecordCache() {
    std::lock_guard<std::mutex> guard(m_DynCacheLock);
    m_DynCache.clear();
    m_DynCacheBytes = 0;
}
