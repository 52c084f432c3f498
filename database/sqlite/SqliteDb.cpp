#include "database/sqlite/SqliteDb.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/JsonUtils.h"
#include "core/NumericUtils.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/XmlNode.h"
#include "database/IDbError.h"
#include "database/schema/ColumnTypeNames.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <thread>

namespace {

// Bindings may point into packed records, so plain values are copied byte-wise.
template <typename T> T LoadValue(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

template <typename T> void StoreValue(void* address, const T& value) {
    std::memcpy(address, &value, sizeof value);
}

using Guard = std::lock_guard<ReportingMutex>;

std::atomic<int> g_BusyWaitMs{30000};
std::atomic<const std::atomic<int>*> g_BusyWaitCancel{nullptr};

bool BusyWaitCancelled() {
    const std::atomic<int>* flag = g_BusyWaitCancel.load();
    return flag && flag->load() != 0;
}
// The chunk in which blobs move between the database and files.
constexpr int kBlobChunk = 1048576;

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const void* Utf16(const QString& s) {
    return s.utf16();
}

QString ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
    if (!text)
        return QString();
    return QString::fromUtf16(text, sqlite3_column_bytes16(stmt, column) / 2);
}

// The whole text, its byte length taken in 64 bits: a length cut to 32 bits would bind a
// shorter text and still succeed.
int BindText(sqlite3_stmt* stmt, int index, const QString& text) {
    return sqlite3_bind_text64(stmt, index, reinterpret_cast<const char*>(text.utf16()),
                               sqlite3_uint64(text.size()) * 2, SQLITE_TRANSIENT, SQLITE_UTF16);
}

// A float travels in a REAL whose 64-bit pattern holds the float's 32 bits in its low half.
double PackFloat(uint32_t floatBits) {
    return std::bit_cast<double>(uint64_t(floatBits));
}

uint32_t UnpackFloat(double packed) {
    return uint32_t(std::bit_cast<uint64_t>(packed) & 0xFFFFFFFFu);
}

// Only an INSERT (or REPLACE) leaves the id of its row on the connection.
bool IsInsertStatement(sqlite3_stmt* stmt) {
    const QString sql = QString::fromUtf8(sqlite3_sql(stmt)).trimmed();
    return sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ||
           sql.startsWith(QLatin1String("REPLACE"), Qt::CaseInsensitive);
}

// Equal texts, compared as plain memory: this runs once for every statement.
bool SameText(const QString& a, const QString& b) {
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

int VacuumProgressHandler(void* pDb) {
    static_cast<CSqliteDb*>(pDb)->OnVacuumProgress();
    return 0;
}

} // namespace

// The kept statements of one connection, most recently used first. A statement in use is
// neither handed out again nor dropped, so a nested run of the same text (from a progress
// window or a row callback) prepares its own.
class CSqliteDb::StatementCache {
public:
    struct Entry {
        QString sql;
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
        int8_t isInsert = -1; // not yet known
    };
    using Iterator = std::list<Entry>::iterator;

    Iterator None() { return m_Entries.end(); }
    uint64_t Generation() const { return m_Generation; }

    // The kept statement of the text, now in use; None() when there is none or it is in use.
    Iterator Take(const QString& sql) {
        // A run of one statement, as a loop of inserts is, needs no look-up.
        Iterator it = m_Entries.begin();
        if (it == m_Entries.end() || !SameText(it->sql, sql)) {
            const auto found = m_Index.constFind(sql);
            if (found == m_Index.cend())
                return None();
            it = found.value();
            m_Entries.splice(m_Entries.begin(), m_Entries, it);
        }
        if (it->inUse)
            return None();
        it->inUse = true;
        return it;
    }

    // Keeps a statement just prepared, in use; None() when it cannot be kept (its text is kept
    // already, or every entry is in use).
    Iterator Add(const QString& sql, sqlite3_stmt* stmt) {
        if (!stmt || m_Index.contains(sql))
            return None();
        if (m_Entries.size() >= size_t(kStatementCacheSize)) {
            auto idle = m_Entries.rbegin();
            while (idle != m_Entries.rend() && idle->inUse)
                ++idle;
            if (idle == m_Entries.rend())
                return None();
            Drop(std::next(idle).base());
        }
        m_Entries.push_front(Entry{sql, stmt, true});
        m_Index.insert(sql, m_Entries.begin());
        return m_Entries.begin();
    }

    void Return(Iterator it) { it->inUse = false; }

    void Drop(Iterator it) {
        sqlite3_finalize(it->stmt);
        m_Index.remove(it->sql);
        m_Entries.erase(it);
    }

    // Statements prepared for one use and not yet finalized.
    void CountOneOff(int delta) { m_OneOffs += delta; }

    // Finalizes every idle statement and forgets them all; a statement still in use is left to
    // its user to finalize. Gives the number of those, one-off statements included.
    int Clear() {
        int inUse = m_OneOffs;
        for (Entry& e : m_Entries) {
            if (e.inUse)
                ++inUse;
            else
                sqlite3_finalize(e.stmt);
        }
        m_Entries.clear();
        m_Index.clear();
        ++m_Generation;
        return inUse;
    }

private:
    std::list<Entry> m_Entries;
    QHash<QString, Iterator> m_Index;
    uint64_t m_Generation = 0;
    int m_OneOffs = 0;
};

// One use of a statement: on leaving, a kept one is reset, loses its bindings and goes back to
// the cache; a failed one is dropped from it, and one that is not kept is finalized. Declared
// after the lock guard, so it is released while the lock is still held.
class CSqliteDb::Statement {
public:
    explicit Statement(StatementCache& cache)
        : m_Cache(cache), m_Entry(cache.None()), m_Generation(cache.Generation()) {}
    ~Statement() {
        if (!m_pStmt)
            return;
        if (!Kept()) {
            // One-off, or the cache forgot it when the connection closed during its use.
            sqlite3_finalize(m_pStmt);
            if (!m_bKept)
                m_Cache.CountOneOff(-1);
        } else if (m_bFailed) {
            m_Cache.Drop(m_Entry);
        } else {
            sqlite3_reset(m_pStmt);
            sqlite3_clear_bindings(m_pStmt);
            m_Cache.Return(m_Entry);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_pStmt; }

    bool TakeKept(const QString& sql) {
        m_Entry = m_Cache.Take(sql);
        m_bKept = m_Entry != m_Cache.None();
        if (m_bKept)
            m_pStmt = m_Entry->stmt;
        return m_bKept;
    }

    void Adopt(sqlite3_stmt* stmt, const QString* keepAs) {
        m_pStmt = stmt;
        if (keepAs)
            m_Entry = m_Cache.Add(*keepAs, stmt);
        m_bKept = m_Entry != m_Cache.None();
        if (m_pStmt && !m_bKept)
            m_Cache.CountOneOff(1);
    }

    // The connection was closed while this statement was in use.
    bool ConnectionClosed() const { return m_Generation != m_Cache.Generation(); }

    // Never kept after a failure.
    void SetFailed() { m_bFailed = true; }

    // Only an INSERT (or REPLACE) leaves the id of its row on the connection.
    bool IsInsert() {
        if (!Kept())
            return IsInsertStatement(m_pStmt);
        if (m_Entry->isInsert < 0)
            m_Entry->isInsert = IsInsertStatement(m_pStmt) ? 1 : 0;
        return m_Entry->isInsert == 1;
    }

private:
    bool Kept() const { return m_bKept && !ConnectionClosed(); }

    StatementCache& m_Cache;
    StatementCache::Iterator m_Entry;
    uint64_t m_Generation = 0;
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bKept = false;
    bool m_bFailed = false;
};

SqlBindingList::SqlBindingList(std::initializer_list<SqlBinding> bindings) {
    Q_ASSERT(bindings.size() <= m_Items.size());
    size_t i = 0;
    for (const SqlBinding& b : bindings) {
        if (i == m_Items.size())
            break;
        m_Items[i++] = b;
    }
}

CSqliteDb::CSqliteDb(IDbError* pErr) : m_pErr(pErr), m_pStatements(std::make_unique<StatementCache>()) {
    m_TickSource = [] { return uint32_t(SteadyMs()); };
}

CSqliteDb::~CSqliteDb() {
    Close();
}

bool CSqliteDb::Open(const QString& path, int busyTimeoutMs, int firstReadMs) {
    Guard lock(m_Lock);
    if (!FileExists(path)) {
        ReportError(QStringLiteral("File does not exist"), -1);
        return false;
    }
    // A second Open must not leak the connection (and the file lock) it replaces.
    Close();
    sqlite3* db = nullptr;
    if (sqlite3_open16(Utf16(path), &db) != SQLITE_OK) {
        sqlite3_close(db);
        m_pDb = nullptr;
        return false;
    }
    m_pDb = db;
    m_bBusyRanOut = false;
    // The caller's time-out stands over the pragma text's (10 s).
    m_OpenBusyMs = busyTimeoutMs != -1 ? busyTimeoutMs : 10000;
    m_BoundBusyMs = 0;
    m_bBusyWaitOnce = false;
    // The first read waits for another connection's write as every later statement does.
    SetBusyLimit(firstReadMs >= 0 ? firstReadMs : m_OpenBusyMs);
    // SQLite opens any file; one that is not a database fails here, before the pragmas and
    // the reads would report each failure and take it for a database of an older version.
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_BUSY) {
            m_bBusyRanOut = true;
            LogNote(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
        }
        sqlite3_close(db);
        m_pDb = nullptr;
        return false;
    }
    ++m_nConnections;
    m_FilePath = path;
    ApplyPragmas();
    SetBusyLimit(m_OpenBusyMs);
    return true;
}

void CSqliteDb::SetBusyLimit(int ms) {
    // Where busy waits can be cancelled, the handler is ours, as SQLite's own does not look at
    // the flag.
    if (g_BusyWaitCancel.load())
        InstallBusyHandler(ms);
    else
        sqlite3_busy_timeout(m_pDb, ms);
}

void CSqliteDb::BoundBusyWait(int ms) {
    Guard lock(m_Lock);
    m_BoundBusyMs = std::max(0, ms);
    m_bBusyRanOut = false;
    m_bBusyWaitOnce = false;
    if (!m_pDb)
        return;
    SetBusyLimit(m_BoundBusyMs > 0 ? m_BoundBusyMs : m_OpenBusyMs);
}

void CSqliteDb::WaitBusyOnce() {
    Guard lock(m_Lock);
    m_bBusyWaitOnce = m_BoundBusyMs > 0;
    if (m_bBusyWaitOnce && m_bBusyRanOut.load() && m_pDb)
        SetBusyLimit(0);
}

bool CSqliteDb::Create(const QString& path) {
    Guard lock(m_Lock);
    if (FileExists(path)) {
        ReportError(QStringLiteral("File exists already"), -1);
        return false;
    }
    // The file functions take "*" and "?" as a pattern: a match of another name is no new file.
    if (!EnsureFileExists(path) || !FileExists(path)) {
        ReportError(QStringLiteral("Can't create file"), -1);
        return false;
    }
    m_FilePath = path;
    return Open(path, -1);
}

bool CSqliteDb::Close() {
    Guard lock(m_Lock);
    m_bReadScope = false;
    if (m_pDb) {
        // The kept statements go first, or the close would fail busy. One still stepping (the
        // database closed from a progress window during a query) is finalized by its user when
        // it returns, and the connection goes with it.
        if (m_pStatements->Clear() == 0)
            sqlite3_close(m_pDb);
        else
            sqlite3_close_v2(m_pDb);
    }
    m_pDb = nullptr;
    return true;
}

bool CSqliteDb::DeleteDatabaseFile(const QString& path) {
    Guard lock(m_Lock);
    const QString file = m_pDb ? m_FilePath : path;
    Close();
    if (!QFile::remove(file))
        return false;
    RemoveJournalFiles(file);
    return true;
}

void CSqliteDb::RemoveJournalFiles(const QString& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

int CSqliteDb::ApplyPragmas() {
    // NORMAL is durable only with the write-ahead log; with a rollback journal a power failure
    // can corrupt the file.
    return ApplyPragmaText(QStringLiteral("PRAGMA synchronous=NORMAL;PRAGMA busy_timeout=10000;PRAGMA "
                                          "journal_mode=WAL;PRAGMA temp_store=MEMORY;PRAGMA cache_size = "
                                          "10000;PRAGMA page_size=4096;"),
                           QStringLiteral("wal"));
}

int CSqliteDb::ApplyPragmaText(const QString& text, const QString& wantedJournalMode) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return 0;
    int ok = 1;
    const auto* at = reinterpret_cast<const char16_t*>(text.utf16());
    const auto* end = at + text.size();
    while (at < end) {
        sqlite3_stmt* stmt = nullptr;
        const void* tail = nullptr;
        int rc = sqlite3_prepare16_v2(m_pDb, at, int((end - at) * sizeof(char16_t)), &stmt, &tail);
        const auto* next = rc == SQLITE_OK && tail ? static_cast<const char16_t*>(tail) : end;
        const QString statement = QString::fromUtf16(at, next - at).trimmed();
        at = next;
        if (rc == SQLITE_OK && !stmt)
            continue; // nothing but spaces
        // No retry here: SQLite's busy handler waits where waiting helps, and a journal mode
        // that other connections keep cannot be changed by waiting.
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            ok = 0;
            LogNote(QStringLiteral("%1: %2 failed: %3")
                        .arg(m_FilePath, statement, QString::fromUtf8(sqlite3_errmsg(m_pDb))));
        }
        sqlite3_finalize(stmt);
    }
    const QString mode = GetJournalMode();
    if (mode != wantedJournalMode)
        LogNote(QStringLiteral("%1: journal mode %2, not %3").arg(m_FilePath, mode, wantedJournalMode));
    return ok;
}

QString CSqliteDb::GetJournalMode() {
    Guard lock(m_Lock);
    if (!m_pDb)
        return QString();
    sqlite3_stmt* stmt = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(m_pDb, "PRAGMA main.journal_mode;", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        mode = ColumnText(stmt, 0).toLower();
    sqlite3_finalize(stmt);
    return mode;
}

bool CSqliteDb::Checkpoint() {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    int logFrames = -1;
    int copiedFrames = -1;
    const int rc =
        sqlite3_wal_checkpoint_v2(m_pDb, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
    return rc == SQLITE_OK && logFrames == copiedFrames;
}

void CSqliteDb::LogNote(const QString& text) {
    if (m_pErr)
        m_pErr->LogText(text);
    else
        WriteLogText(text);
}

bool CSqliteDb::FileExists(const QString& path) {
    // Exactly the path SQLite will open: "*" and "?" are plain characters of a name here, not a
    // pattern another file could match, or opening would create the named file empty.
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool CSqliteDb::IsConnected() const {
    Guard lock(m_Lock);
    return m_pDb != nullptr;
}

QString CSqliteDb::GetFilePath() const {
    Guard lock(m_Lock);
    return m_FilePath;
}

void CSqliteDb::SetFilePath(const QString& path) {
    Guard lock(m_Lock);
    m_FilePath = path;
}

bool CSqliteDb::Prepare(const QString& sql, Statement& stmt, bool cached) {
    if (!(cached && stmt.TakeKept(sql))) {
        // Compiles only the first statement of the text; the rest is discarded. A kept statement
        // is prepared again by SQLite itself when the schema changes.
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare16_v3(m_pDb, Utf16(sql), -1, cached ? SQLITE_PREPARE_PERSISTENT : 0,
                                            &prepared, nullptr);
        if (rc != SQLITE_OK) {
            ReportError(sql, rc);
            return false;
        }
        stmt.Adopt(prepared, cached ? &sql : nullptr);
    }
    // A query that writes runs outside a read scope, as every write does.
    if (m_bReadScope && !sqlite3_stmt_readonly(stmt.get()))
        EndReadScope();
    return true;
}

void CSqliteDb::SetBusyWaitMs(int ms) {
    g_BusyWaitMs = std::max(0, ms);
}

int CSqliteDb::GetBusyWaitMs() {
    return g_BusyWaitMs;
}

void CSqliteDb::SetBusyWaitCancel(const std::atomic<int>* flag) {
    g_BusyWaitCancel = flag;
}

int CSqliteDb::OnBusy(void* self, int count) {
    auto* db = static_cast<CSqliteDb*>(self);
    const int64_t now = SteadyMs();
    if (count == 0)
        db->m_BusySinceMs = now;
    const int64_t left = db->m_BusySinceMs + db->m_BusyLimitMs - now;
    if (left <= 0 || BusyWaitCancelled())
        return 0;
    // Short steps, so that a cancel ends the wait within a few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, count < 10 ? 2 : 10)));
    return BusyWaitCancelled() ? 0 : 1;
}

void CSqliteDb::InstallBusyHandler(int limitMs) {
    m_BusyLimitMs = std::max(0, limitMs);
    sqlite3_busy_handler(m_pDb, &CSqliteDb::OnBusy, this);
}

int CSqliteDb::StepWithBusyRetry(sqlite3_stmt* stmt) {
    const int64_t stepMs = SteadyMs();
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_BUSY)
        return rc;
    int64_t startMs = SteadyMs();
    // A bounded wait is the busy handler's alone. One waited once is the first busy answer's, with
    // the handler's time: a write inside a read transaction gets its busy answer without it.
    int64_t retryMs = m_BoundBusyMs > 0 ? 0 : GetBusyWaitMs();
    if (m_bBusyWaitOnce && !m_bBusyRanOut.load()) {
        startMs = stepMs;
        retryMs = m_BoundBusyMs;
    }
    while (rc == SQLITE_BUSY && SteadyMs() - startMs < retryMs && !BusyWaitCancelled()) {
        sqlite3_reset(stmt);
        const int r = int(QRandomGenerator::global()->bounded(32768));
        std::this_thread::sleep_for(std::chrono::milliseconds(r * 500 / 32767));
        rc = sqlite3_step(stmt);
    }
    return rc;
}

int CSqliteDb::Execute(const QString& sql) {
    // Schema changes, transactions and pragmas: texts run once, not worth keeping.
    return RunStatement(sql, SqlBindingList(), sql, nullptr, false);
}

int CSqliteDb::ExecuteKept(const QString& sql) {
    return RunStatement(sql, SqlBindingList(), sql, nullptr, true);
}

int CSqliteDb::BindParameters(sqlite3_stmt* stmt, const SqlBindingList& bindings) {
    for (int k = 1; k <= SqlBindingList::Count(); ++k) {
        const SqlBinding& b = bindings[k - 1];
        if (b.type == COLTYPE_NONE)
            break;
        if (b.type < COLTYPE_IDENTITY || b.type > COLTYPE_JSON)
            continue; // uses up its parameter number
        if (!b.address) {
            sqlite3_bind_null(stmt, k);
            continue;
        }
        int rc = SQLITE_OK;
        switch (b.type) {
        case COLTYPE_IDENTITY:
        case COLTYPE_INT:
            // 32 bits whatever size the caller gives
            rc = sqlite3_bind_int(stmt, k, LoadValue<int32_t>(b.address));
            break;
        case COLTYPE_TEXT:
            rc = BindText(stmt, k, *static_cast<const QString*>(b.address));
            break;
        case COLTYPE_DOUBLE:
            rc = sqlite3_bind_double(stmt, k, LoadValue<double>(b.address));
            break;
        case COLTYPE_FLOAT:
            rc = sqlite3_bind_double(stmt, k, PackFloat(LoadValue<uint32_t>(b.address)));
            break;
        case COLTYPE_DATETIME:
            rc = sqlite3_bind_double(stmt, k, SqlTimestampToMs(LoadValue<SQL_TIMESTAMP_STRUCT>(b.address)));
            break;
        case COLTYPE_BLOB:
            // The whole size: SQLite refuses what it cannot hold instead of storing a cut blob.
            rc = sqlite3_bind_blob64(stmt, k, b.address, b.size, SQLITE_STATIC);
            break;
        case COLTYPE_XML:
            rc = BindText(stmt, k, static_cast<const XML_Node*>(b.address)->ToText());
            break;
        case COLTYPE_JSON: {
            QString text;
            JsonValueToText(*static_cast<const Json::Value*>(b.address), text, false);
            rc = BindText(stmt, k, text);
            break;
        }
        }
        // Other bind results are ignored (a parameter number beyond the statement's), but a
        // value too big to bind would leave NULL in its place and the write would look done.
        if (rc == SQLITE_TOOBIG || rc == SQLITE_NOMEM)
            return rc;
    }
    return SQLITE_OK;
}

int CSqliteDb::BindInts(sqlite3_stmt* stmt, const std::vector<int32_t>& params) {
    for (size_t k = 0; k < params.size(); ++k) {
        const int rc = sqlite3_bind_int(stmt, int(k + 1), params[k]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int CSqliteDb::RunStatement(const QString& sql, const SqlBindingList& bindings,
                            const QString& stepFailureText, int32_t* pNewId, bool cached, int64_t* pChanged,
                            const std::vector<int32_t>* pInts) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return 0;
    // Writes, pragmas and transaction statements run outside a read scope.
    EndReadScope();
    Statement stmt(*m_pStatements);
    if (!Prepare(sql, stmt, cached))
        return 0;
    int rc = pInts ? BindInts(stmt.get(), *pInts) : BindParameters(stmt.get(), bindings);
    if (rc == SQLITE_OK)
        rc = StepWithBusyRetry(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        ReportError(stepFailureText, rc);
        stmt.SetFailed();
        return 0;
    }
    if (pChanged)
        *pChanged = int64_t(sqlite3_changes64(m_pDb));
    if (!pNewId)
        return 1;
    // Read while the lock is held: no other statement of this connection runs in between.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(m_pDb);
    if (!stmt.IsInsert() || sqlite3_changes(m_pDb) < 1 || id < 1 || id > INT32_MAX)
        return 0;
    *pNewId = int32_t(id);
    return 1;
}

int CSqliteDb::ExecuteBound(const QString& sql, const SqlBindingList& bindings) {
    return RunStatement(sql, bindings, QStringLiteral("Err put data"), nullptr, true);
}

int CSqliteDb::ExecuteInsert(const QString& sql, const SqlBindingList& bindings, int32_t& newId) {
    return RunStatement(sql, bindings, QStringLiteral("Err put data"), &newId, true);
}

int CSqliteDb::ExecuteUpdate(const QString& sql, const SqlBindingList& bindings, int64_t& changedRows) {
    changedRows = 0;
    return RunStatement(sql, bindings, QStringLiteral("Err put data"), nullptr, true, &changedRows);
}

int CSqliteDb::ExecuteWithInts(const QString& sql, const std::vector<int32_t>& params) {
    return RunStatement(sql, SqlBindingList(), QStringLiteral("Err put data"), nullptr, true, nullptr,
                        &params);
}

void CSqliteDb::ReadColumn(sqlite3_stmt* stmt, int column, const SqlBinding& b) {
    if (b.type == COLTYPE_XML) {
        // A damaged item stops the parse; the statement must still be finalized.
        try {
            static_cast<XML_Node*>(b.address)->FromText(ColumnText(stmt, column));
        } catch (const XmlException& e) {
            ReportError(QString::fromUtf8(e.what()), -1);
        }
        return;
    }
    switch (b.type) {
    case COLTYPE_IDENTITY:
    case COLTYPE_INT:
        StoreValue<int32_t>(b.address, sqlite3_column_int(stmt, column));
        break;
    case COLTYPE_TEXT:
        *static_cast<QString*>(b.address) = ColumnText(stmt, column);
        break;
    case COLTYPE_DOUBLE: {
        const double d = sqlite3_column_double(stmt, column);
        if (b.size == 4)
            StoreValue<float>(b.address, DoubleToFloatSafe(d));
        else
            StoreValue<double>(b.address, d);
        break;
    }
    case COLTYPE_FLOAT:
        StoreValue<uint32_t>(b.address, UnpackFloat(sqlite3_column_double(stmt, column)));
        break;
    case COLTYPE_DATETIME:
        StoreValue<SQL_TIMESTAMP_STRUCT>(b.address,
                                         MsToSqlTimestamp(std::trunc(sqlite3_column_double(stmt, column))));
        break;
    case COLTYPE_JSON:
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
            *static_cast<Json::Value*>(b.address) = Json::Value();
        else
            JsonParseText(ColumnText(stmt, column), static_cast<Json::Value*>(b.address));
        break;
    case COLTYPE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, column);
        const uint64_t n = uint64_t(sqlite3_column_bytes(stmt, column));
        const uint64_t copy = n < b.size ? n : b.size;
        if (data && copy > 0)
            memcpy(b.address, data, size_t(copy));
        break;
    }
    default:
        break;
    }
}

bool CSqliteDb::QueryFirstRow(const QString& sql, const std::function<void(sqlite3_stmt*)>& readRow,
                              const SqlBindingList* pParams) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    Statement stmt(*m_pStatements);
    if (!Prepare(sql, stmt, true))
        return false;
    int rc = pParams ? BindParameters(stmt.get(), *pParams) : SQLITE_OK;
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        readRow(stmt.get());
        return true;
    }
    if (rc != SQLITE_DONE) {
        ReportError(sql, rc);
        stmt.SetFailed();
    }
    return false;
}

void CSqliteDb::ReadRowColumns(sqlite3_stmt* stmt, const SqlBindingList& bindings) {
    const int columns = sqlite3_column_count(stmt);
    for (int k = 0; k < SqlBindingList::Count() && k < columns; ++k) {
        const SqlBinding& b = bindings[k];
        if (b.address && b.type >= COLTYPE_IDENTITY && b.type <= COLTYPE_JSON)
            ReadColumn(stmt, k, b);
    }
}

bool CSqliteDb::QueryRow(const QString& sql, const SqlBindingList& bindings) {
    return QueryFirstRow(sql, [&](sqlite3_stmt* stmt) { ReadRowColumns(stmt, bindings); });
}

bool CSqliteDb::QueryRowWithParams(const QString& sql, const SqlBindingList& params,
                                   const SqlBindingList& bindings) {
    return QueryFirstRow(
        sql, [&](sqlite3_stmt* stmt) { ReadRowColumns(stmt, bindings); }, &params);
}

bool CSqliteDb::QueryRows(const QString& sql, uint64_t* rowCount, int rowStride, I_InfoWnd* pProgress,
                          const QString& progressText, double progressFrom, double progressTo,
                          const SqlBindingList& bindings) {
    return RunQueryRows(sql, nullptr, rowCount, rowStride, pProgress, progressText, progressFrom, progressTo,
                        bindings);
}

bool CSqliteDb::QueryRowsWithParams(const QString& sql, const SqlBindingList& params, uint64_t* rowCount,
                                    int rowStride, const SqlBindingList& bindings, I_InfoWnd* pProgress,
                                    const QString& progressText, double progressFrom, double progressTo) {
    return RunQueryRows(sql, &params, rowCount, rowStride, pProgress, progressText, progressFrom, progressTo,
                        bindings);
}

bool CSqliteDb::RunQueryRows(const QString& sql, const SqlBindingList* pParams, uint64_t* rowCount,
                             int rowStride, I_InfoWnd* pProgress, const QString& progressText,
                             double progressFrom, double progressTo, const SqlBindingList& bindings) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    if (pProgress)
        pProgress->SetInfoText(progressText);
    Statement stmt(*m_pStatements);
    if (!Prepare(sql, stmt, true))
        return false;
    if (*rowCount == 0)
        return true;
    SqlBindingList row = bindings;
    uint64_t read = 0;
    int rc = pParams ? BindParameters(stmt.get(), *pParams) : SQLITE_OK;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW)
            break;
        if (pProgress && read % 20 == 0) {
            pProgress->SetInfoValue(progressFrom +
                                    (double(read) / double(*rowCount)) * (progressTo - progressFrom));
            // The window may have closed the connection: nothing more can be read.
            if (stmt.ConnectionClosed())
                return false;
        }
        for (int j = 0; j < SqlBindingList::Count(); ++j) {
            const SqlBinding& b = row[j];
            if (b.type == COLTYPE_NONE)
                break;
            if (b.address && b.type >= COLTYPE_IDENTITY && b.type <= COLTYPE_JSON)
                ReadColumn(stmt.get(), j, b);
        }
        for (int j = 0; j < SqlBindingList::Count(); ++j) {
            if (row[j].address && row[j].type != COLTYPE_NONE)
                row[j].address = static_cast<char*>(row[j].address) + int64_t(rowStride);
        }
        if (++read == *rowCount)
            break;
    }
    if (rc == 0 || rc == SQLITE_ROW || rc == SQLITE_DONE) {
        *rowCount = read;
        return true;
    }
    ReportError(sql, rc);
    stmt.SetFailed();
    return false;
}

bool CSqliteDb::BeginTransaction() {
    Guard lock(m_Lock);
    EndReadScope();
    if (!m_pDb || sqlite3_get_autocommit(m_pDb) == 0)
        return false;
    return ExecuteKept(QStringLiteral("BEGIN TRANSACTION;")) == 1;
}

bool CSqliteDb::Commit() {
    Guard lock(m_Lock);
    if (!IsInTransaction())
        return false;
    return ExecuteKept(QStringLiteral("COMMIT;")) == 1;
}

bool CSqliteDb::IsInTransaction() {
    Guard lock(m_Lock);
    return m_pDb && sqlite3_get_autocommit(m_pDb) == 0 && !m_bReadScope;
}

bool CSqliteDb::BeginReadScope() {
    Guard lock(m_Lock);
    // Asked each time: a journal mode changed after the opening pragmas counts.
    if (!m_pDb || m_bReadScope || sqlite3_get_autocommit(m_pDb) == 0 ||
        GetJournalMode() != QLatin1String("wal"))
        return false;
    // Deferred: the snapshot is taken by the scope's first read.
    if (ExecuteKept(QStringLiteral("BEGIN DEFERRED TRANSACTION;")) != 1)
        return false;
    m_bReadScope = true;
    ++m_ReadScopeSerial;
    return true;
}

void CSqliteDb::EndReadScope() {
    Guard lock(m_Lock);
    if (!m_bReadScope)
        return;
    m_bReadScope = false;
    // Nothing was written in it: the commit only lets the snapshot go, and the rollback that
    // would follow a failed one does the same.
    if (m_pDb && sqlite3_get_autocommit(m_pDb) == 0 && ExecuteKept(QStringLiteral("COMMIT;")) != 1 &&
        sqlite3_get_autocommit(m_pDb) == 0)
        Execute(QStringLiteral("ROLLBACK;"));
}

bool CSqliteDb::IsInReadScope() const {
    Guard lock(m_Lock);
    return m_bReadScope;
}

uint64_t CSqliteDb::GetReadScopeSerial() const {
    Guard lock(m_Lock);
    return m_ReadScopeSerial;
}

bool CSqliteDb::ReadDataVersion(uint64_t& version) {
    Guard lock(m_Lock);
    int32_t value = 0;
    if (!m_pDb || !QueryRow(QStringLiteral("PRAGMA data_version;"), {{&value, 4, COLTYPE_INT}}))
        return false;
    version = (uint64_t(m_nConnections) << 32) | uint32_t(value);
    return true;
}

bool CSqliteDb::TableExists(const QString& table) {
    bool exists = false;
    return ReadTableExists(table, exists) && exists;
}

bool CSqliteDb::ReadTableExists(const QString& table, bool& exists) {
    Guard lock(m_Lock);
    exists = false;
    if (!m_pDb)
        return false;
    int32_t count = 0;
    QString name = table;
    // The name bound: one prepared text serves every table.
    if (!QueryRowWithParams(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"),
            {{&name, 0, COLTYPE_TEXT}}, {{&count, 0, COLTYPE_INT}}))
        return false;
    exists = count != 0;
    return true;
}

bool CSqliteDb::ReadColumnNames(const QString& table, std::vector<QString>& names) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    const QString sql = FormatString("PRAGMA table_info(%s);", table);
    Statement stmt(*m_pStatements);
    if (!Prepare(sql, stmt, true))
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        names.push_back(ColumnText(stmt.get(), 1));
    if (rc == 0 || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    ReportError(sql, rc);
    stmt.SetFailed();
    return false;
}

QString CSqliteDb::GetColumnSqlType(int32_t colType) {
    static constexpr ColumnTypeNames kNames{
        u"INTEGER PRIMARY KEY ASC", u"TEXT", u"INTEGER", u"REAL", u"DATETIME", u"BLOB"};
    const QString name = kNames.Of(colType);
    if (name.isEmpty() && colType != COLTYPE_NONE)
        ReportError(FormatString("Error -> %s - unknown ColType : %d", "sqlite", colType), -1);
    return name;
}

void CSqliteDb::ReportError(const QString& text, int code) {
    Guard lock(m_Lock);
    if (code != -1)
        m_bStorageFull = (code & 0xff) == SQLITE_FULL;
    QString message = text;
    if (code != -1) {
        const auto* sqliteMessage = static_cast<const char16_t*>(sqlite3_errmsg16(m_pDb));
        message = FormatString("ErrCode : %d\n\n%s\n\n%s", code, text, QString::fromUtf16(sqliteMessage));
    }
    if (code != -1 && (code & 0xff) == SQLITE_BUSY) {
        m_bBusyRanOut = true;
        // The lock was waited for once: what follows does not wait for it again.
        if (m_bBusyWaitOnce && m_pDb)
            SetBusyLimit(0);
        if (m_BoundBusyMs > 0) {
            if (m_pErr)
                m_pErr->LogText(message);
            return;
        }
    }
    if (code == SQLITE_READONLY && message.contains(QLatin1String("readonly"))) {
        if (m_bReadOnlyReported)
            return;
        m_bReadOnlyReported = true;
        message += QStringLiteral("\r\n\r\n") + m_FilePath +
                   QStringLiteral("\r\n\r\n!! File is readonly or user does not have write permission !!");
    }
    if (m_FailuresToLog.load() > 0) {
        if (m_pErr)
            m_pErr->LogText(message);
        return;
    }
    ReportToSink(message);
}

void CSqliteDb::ReportToSink(const QString& message) {
    // Literal text: a "%" in SQL or in SQLite's message must not be read as a directive.
    if (m_pErr)
        m_Lock.Report([sink = m_pErr, message] { sink->ReportFormat(QStringLiteral("%s"), message); });
}

void CSqliteDb::SetTickSource(std::function<uint32_t()> tickSource) {
    Guard lock(m_Lock);
    m_TickSource = std::move(tickSource);
}

sqlite3_blob* CSqliteDb::OpenBlob(const QString& table, const QString& column, int64_t rowId, bool write) {
    if (write)
        EndReadScope();
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(m_pDb, "main", table.toUtf8().constData(), column.toUtf8().constData(), rowId,
                          write ? 1 : 0, &blob) == SQLITE_OK)
        return blob;
    // Reported with code 1 and no statement, SQLite's message telling the cause.
    ReportError(QString(), 1);
    sqlite3_blob_close(blob);
    return nullptr;
}

bool CSqliteDb::ReadBlobToFile(const QString& table, const QString& column, const QString& where,
                               const QString& path) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    // The row id is read in 64 bits: cut to 32 it could name another row's blob.
    int64_t rowId = 0;
    int64_t length = 0;
    if (!QueryFirstRow(FormatString("SELECT rowid, length(%s) FROM %s WHERE %s;", column, table, where),
                       [&](sqlite3_stmt* stmt) {
                           rowId = sqlite3_column_int64(stmt, 0);
                           length = sqlite3_column_int64(stmt, 1);
                       }))
        return false;
    QFile file(path);
    if (length == 0) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.close();
        return true;
    }
    sqlite3_blob* blob = OpenBlob(table, column, rowId, false);
    if (!blob)
        return false;
    const int size = sqlite3_blob_bytes(blob);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        sqlite3_blob_close(blob);
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlobChunk]);
    bool ok = buffer != nullptr;
    for (int offset = 0; ok && offset < size;) {
        const int n = std::min(size - offset, kBlobChunk);
        ok =
            sqlite3_blob_read(blob, buffer.get(), n, offset) == SQLITE_OK && file.write(buffer.get(), n) == n;
        offset += n;
    }
    sqlite3_blob_close(blob);
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

bool CSqliteDb::WriteBlobFromFile(const QString& table, const QString& column, const QString& where,
                                  const QString& path, I_InfoWnd* pProgress, double progressFrom,
                                  double progressTo) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    int64_t rowId = 0;
    if (!QueryFirstRow(FormatString("SELECT rowid FROM %s WHERE %s;", table, where),
                       [&](sqlite3_stmt* stmt) { rowId = sqlite3_column_int64(stmt, 0); }))
        return false;
    uint64_t fileSize = 0;
    if (!GetFileSize64(path, fileSize) || fileSize > uint64_t(INT32_MAX))
        return false;
    const int size = int(fileSize);
    if (Execute(FormatString("UPDATE %s SET %s = zeroblob(%d) WHERE %s;", table, column, size, where)) != 1)
        return false;
    sqlite3_blob* blob = OpenBlob(table, column, rowId, true);
    if (!blob)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sqlite3_blob_close(blob);
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlobChunk]);
    bool ok = buffer != nullptr;
    for (int offset = 0; ok && offset < size;) {
        if (pProgress) {
            const double value = progressFrom + (double(offset) / double(size)) * (progressTo - progressFrom);
            pProgress->SetInfoTextAndValue(FormatString("%2.1f", value), value);
        }
        const int n = std::min(size - offset, kBlobChunk);
        ok =
            file.read(buffer.get(), n) == n && sqlite3_blob_write(blob, buffer.get(), n, offset) == SQLITE_OK;
        offset += n;
    }
    sqlite3_blob_close(blob);
    file.close();
    return ok;
}

bool CSqliteDb::Vacuum(I_InfoWnd* pProgress) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    if (pProgress) {
        sqlite3_progress_handler(m_pDb, 1, VacuumProgressHandler, this);
        m_LastVacuumTick = m_TickSource();
        m_VacuumDots = 0;
        m_pVacuumWnd = pProgress;
    }
    const int result = Execute(QStringLiteral("VACUUM;"));
    if (pProgress) {
        sqlite3_progress_handler(m_pDb, 0, nullptr, nullptr);
        m_pVacuumWnd = nullptr;
    }
    // The smaller file is what a vacuum is for: its pages go from the log into the file now.
    if (result == 1)
        Checkpoint();
    return result == 1;
}

void CSqliteDb::OnVacuumProgress() {
    const uint32_t now = m_TickSource();
    if (now - m_LastVacuumTick < 500)
        return;
    m_LastVacuumTick = now;
    m_VacuumDots = m_VacuumDots % 3 + 1;
    if (m_pVacuumWnd)
        m_pVacuumWnd->SetInfoText(QString(m_VacuumDots, QLatin1Char('.')));
}

// --- Row-by-row reads ---

int32_t SqlRow::Int(int column) const {
    return sqlite3_column_int(m_pStmt, column);
}

double SqlRow::Double(int column) const {
    return sqlite3_column_double(m_pStmt, column);
}

bool SqlRow::IsNull(int column) const {
    return sqlite3_column_type(m_pStmt, column) == SQLITE_NULL;
}

QString SqlRow::Text(int column) const {
    const void* data = sqlite3_column_text16(m_pStmt, column);
    return data ? QString::fromUtf16(static_cast<const char16_t*>(data),
                                     qsizetype(sqlite3_column_bytes16(m_pStmt, column)) / 2)
                : QString();
}

const uint8_t* SqlRow::Blob(int column, uint64_t& size) const {
    const void* data = sqlite3_column_blob(m_pStmt, column);
    size = data ? uint64_t(sqlite3_column_bytes(m_pStmt, column)) : 0;
    return static_cast<const uint8_t*>(data);
}

void SqlRow::ReadColumns(const SqlBindingList& bindings) const {
    m_pOwner->ReadRowColumns(m_pStmt, bindings);
}

bool CSqliteDb::QueryEachRow(const QString& sql, const std::function<bool(const SqlRow&)>& onRow) {
    return QueryEachRowWithParams(sql, SqlBindingList(), onRow);
}

bool CSqliteDb::QueryEachRowWithParams(const QString& sql, const SqlBindingList& params,
                                       const std::function<bool(const SqlRow&)>& onRow) {
    return RunEachRow(
        sql, [&](sqlite3_stmt* stmt) { return BindParameters(stmt, params); }, onRow);
}

bool CSqliteDb::QueryEachRowWithInts(const QString& sql, const std::vector<int32_t>& params,
                                     const std::function<bool(const SqlRow&)>& onRow) {
    return RunEachRow(
        sql, [&](sqlite3_stmt* stmt) { return BindInts(stmt, params); }, onRow);
}

bool CSqliteDb::RunEachRow(const QString& sql, const std::function<int(sqlite3_stmt*)>& bind,
                           const std::function<bool(const SqlRow&)>& onRow) {
    Guard lock(m_Lock);
    if (!m_pDb)
        return false;
    Statement stmt(*m_pStatements);
    if (!Prepare(sql, stmt, true))
        return false;
    const SqlRow row(this, stmt.get());
    int rc = bind(stmt.get());
    if (rc != SQLITE_OK) {
        ReportError(sql, rc);
        stmt.SetFailed();
        return false;
    }
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (!onRow(row))
            return true;
    }
    if (rc == SQLITE_DONE)
        return true;
    ReportError(sql, rc);
    stmt.SetFailed();
    return false;
}
