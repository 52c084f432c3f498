#pragma once

#include "database/IDbError.h"
#include "database/ReportingMutex.h"
#include "database/schema/TblDef.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

class I_InfoWnd;
struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

// One value passed to or read from a statement: the caller's variable, its byte size and its
// ColType code. The size is consulted only for blobs and for reading a double into a float.
struct SqlBinding {
    void* address = nullptr;
    uint64_t size = 0;
    int32_t type = COLTYPE_NONE;
};

// The 23 bindings every statement operation takes; the ones not given are (null, 0, 0), and a
// list ends at the first binding of type 0.
class SqlBindingList {
public:
    SqlBindingList() = default;
    SqlBindingList(std::initializer_list<SqlBinding> bindings);

    SqlBinding& operator[](int i) { return m_Items[size_t(i)]; }
    const SqlBinding& operator[](int i) const { return m_Items[size_t(i)]; }
    static constexpr int Count() { return MAX_TABLE_COLUMNS; }

private:
    std::array<SqlBinding, MAX_TABLE_COLUMNS> m_Items{};
};

// The current row of CSqliteDb::QueryEachRow.
class CSqliteDb;
class SqlRow {
public:
    SqlRow(CSqliteDb* owner, sqlite3_stmt* stmt) : m_pOwner(owner), m_pStmt(stmt) {}
    int32_t Int(int column) const;
    double Double(int column) const;
    bool IsNull(int column) const;
    // The column as text; empty for NULL.
    QString Text(int column) const;
    // The column's bytes (null for NULL or empty) and their count.
    const uint8_t* Blob(int column, uint64_t& size) const;
    // The columns into the bindings of the same index, as QueryRow reads them.
    void ReadColumns(const SqlBindingList& bindings) const;

private:
    CSqliteDb* m_pOwner;
    sqlite3_stmt* m_pStmt;
};

// The program's thin wrapper around one SQLite connection, through SQLite's UTF-16
// interface. Every operation that touches the connection holds the object's recursive lock
// for its whole run, so threads of one process may share the object; other processes on the
// same file are met through SQLite's file locks. Failures go to the error sink as one text.
// Statements of ExecuteBound, ExecuteInsert and the row queries are kept prepared per SQL
// text, up to kStatementCacheSize of them, and finalized when the connection closes.
class CSqliteDb {
public:
    // Prepared statements kept per connection; the least recently used goes first.
    static constexpr int kStatementCacheSize = 64;

    explicit CSqliteDb(IDbError* pErr);
    virtual ~CSqliteDb();

    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;

    // Opens an existing file; busyTimeoutMs -1 leaves the pragma text's busy time-out (10 s).
    // The first read waits firstReadMs (-1: as long as the others) for another connection's
    // write; one that runs out is logged and told by BusyWaitRanOut.
    bool Open(const QString& path, int busyTimeoutMs, int firstReadMs = -1);
    // How long a database that another connection holds is waited for, by SQLite's busy
    // handler of the program's connections and by the retries of Execute: 30 s. Process-wide;
    // tests that only need the refusal set it short.
    static void SetBusyWaitMs(int ms);
    static int GetBusyWaitMs();
    // While the flag is not 0 no busy wait goes on: a process whose stop has a deadline (the
    // collector's save cut-off) sets it then. Process-wide, for the connections opened after the
    // call; null for none.
    static void SetBusyWaitCancel(const std::atomic<int>* flag);
    // Bounds this connection's busy waits to ms (0 ends the bound: the time-out it was opened
    // with again, and Execute's retries), for one write that must not wait long; while bounded, a
    // busy answer goes to the log only, told by BusyWaitRanOut.
    void BoundBusyWait(int ms);
    bool BusyWaitRanOut() const { return m_bBusyRanOut.load(); }
    // Within the bound set last, the first busy wait that runs out is the last: the statements
    // after it wait for no lock until the bound ends.
    void WaitBusyOnce();
    // Creates a new empty file and opens it.
    bool Create(const QString& path);
    // Always true.
    bool Close();
    // With an open connection closes it and deletes this object's own file (path unused);
    // otherwise deletes path. Its journal files go with it.
    bool DeleteDatabaseFile(const QString& path);
    // Called by Open: every statement of the local file's pragma text (a write-ahead log with
    // synchronous NORMAL), then the journal mode the file took is checked; a file that refuses
    // the log is logged with the mode it got. 1 when every statement ran.
    virtual int ApplyPragmas();
    // The journal mode of the main database ("wal", "delete", ...); empty when not open.
    QString GetJournalMode();
    // Writes every committed page of the write-ahead log into the file and empties the log, so
    // that the file alone is whole, as a copy of it must be. True also for a file without a
    // log; false when a reader or a writer of another connection keeps pages in it.
    bool Checkpoint();

    static bool FileExists(const QString& path);
    // Removes the journal files beside a database file ("-wal", "-shm", "-journal"): SQLite
    // applies what they hold to whatever file has the name next, so they go with a deleted
    // file and before a copy takes its place.
    static void RemoveJournalFiles(const QString& path);

    bool IsConnected() const;
    QString GetFilePath() const;
    void SetFilePath(const QString& path);

    // The first statement of the text, without parameters; SQLITE_BUSY is retried with
    // random pauses for up to GetBusyWaitMs(). 1 on success, 0 on failure.
    int Execute(const QString& sql);
    // One statement with bound parameters, busy retry as Execute. 1 on success, 0 on failure.
    int ExecuteBound(const QString& sql, const SqlBindingList& bindings);
    // Execute of a text run again and again, such as a transaction's or a savepoint's: its
    // statement is kept prepared. 1 on success, 0 on failure.
    int ExecuteKept(const QString& sql);
    // ExecuteBound of an INSERT that also gives the id of the row it inserted, read from the
    // connection before the lock is released, so another writer's row is never taken for it.
    // 0 when the statement fails, is no INSERT, inserts nothing or the id does not fit 32 bits.
    int ExecuteInsert(const QString& sql, const SqlBindingList& bindings, int32_t& newId);
    // ExecuteBound that also gives the number of rows the statement changed, read before the
    // lock is released. 1 on success, 0 on failure.
    int ExecuteUpdate(const QString& sql, const SqlBindingList& bindings, int64_t& changedRows);
    // ExecuteBound of a statement whose "?" parameters take the integers in order: for more
    // parameters than a binding list holds. Kept prepared. 1 on success, 0 on failure.
    int ExecuteWithInts(const QString& sql, const std::vector<int32_t>& params);
    // Reads the first row of a query into the bindings; false when there is no row.
    bool QueryRow(const QString& sql, const SqlBindingList& bindings);
    // Reads up to *rowCount rows into caller-sized arrays: each binding addresses the field of
    // the first record and moves on by rowStride bytes a row. *rowCount becomes the rows read.
    bool QueryRows(const QString& sql, uint64_t* rowCount, int rowStride, I_InfoWnd* pProgress,
                   const QString& progressText, double progressFrom, double progressTo,
                   const SqlBindingList& bindings);
    // QueryRow and QueryRows of a statement whose "?" parameters are bound from params first,
    // as ExecuteBound binds them: texts from outside never become part of the SQL text.
    bool QueryRowWithParams(const QString& sql, const SqlBindingList& params, const SqlBindingList& bindings);
    bool QueryRowsWithParams(const QString& sql, const SqlBindingList& params, uint64_t* rowCount,
                             int rowStride, const SqlBindingList& bindings, I_InfoWnd* pProgress = nullptr,
                             const QString& progressText = QString(), double progressFrom = 0,
                             double progressTo = 0);

    // --- Row-by-row reads ---
    // Runs a query and hands each row to onRow, all under the lock; onRow answers false to
    // stop. False when the statement fails.
    bool QueryEachRow(const QString& sql, const std::function<bool(const SqlRow&)>& onRow);
    // QueryEachRow of a statement whose "?" parameters are bound from params first.
    bool QueryEachRowWithParams(const QString& sql, const SqlBindingList& params,
                                const std::function<bool(const SqlRow&)>& onRow);
    // QueryEachRow of a statement whose "?" parameters take the integers in order: for more
    // parameters than a binding list holds, such as a kept statement over a list of ids.
    bool QueryEachRowWithInts(const QString& sql, const std::vector<int32_t>& params,
                              const std::function<bool(const SqlRow&)>& onRow);

    // Neither nests nor commits nothing: false when a transaction is open / none is open. A read
    // scope is no transaction here: Begin ends it first.
    bool BeginTransaction();
    bool Commit();
    bool IsInTransaction();
    // A read transaction over several reads, so that they take and drop the file's locks once
    // instead of once a statement: only on a write-ahead log, where a reader never blocks a
    // writer, and only when no transaction is open. Any write, transaction or savepoint on the
    // connection ends it first, so what is written is never held back or refused for a reader's
    // old snapshot. True when it began; EndReadScope ends it (nothing when it ended already).
    bool BeginReadScope();
    void EndReadScope();
    bool IsInReadScope() const;
    // Moves on with each read scope begun: what was read in one scope holds for that scope.
    uint64_t GetReadScopeSerial() const;
    // A count that moves on with each commit another connection makes to the file, and with
    // each new connection of this object; false when none is open or the read failed.
    bool ReadDataVersion(uint64_t& version);
    // The last reported failure was SQLITE_FULL.
    bool IsStorageFull() const { return m_bStorageFull.load(); }
    // Between the calls (they nest) the work tells its own failure in plain words (a backup, a
    // restore): SQLite's records of failed statements go to the log, not to the sink.
    void BeginFailuresToLog() { ++m_FailuresToLog; }
    void EndFailuresToLog() { --m_FailuresToLog; }

    bool TableExists(const QString& table);
    // As TableExists; false where the read failed.
    bool ReadTableExists(const QString& table, bool& exists);
    // Appends the stored column names of the table in order.
    bool ReadColumnNames(const QString& table, std::vector<QString>& names);
    // The SQL type a column of that ColType is declared with; empty (and reported) for an
    // unknown code.
    QString GetColumnSqlType(int32_t colType);

    // Streams one blob cell into a file, 1 MiB at a time; the row is chosen by a WHERE
    // condition the program forms. A NULL or empty blob gives an empty file.
    bool ReadBlobToFile(const QString& table, const QString& column, const QString& where,
                        const QString& path);
    // Fills one blob cell from a file, 1 MiB at a time, reporting "%2.1f" progress before each
    // chunk.
    bool WriteBlobFromFile(const QString& table, const QString& column, const QString& where,
                           const QString& path, I_InfoWnd* pProgress, double progressFrom, double progressTo);
    // "VACUUM;", showing ".", "..", "..." at most every 500 ms while it runs; then the
    // checkpoint that makes the file itself smaller.
    bool Vacuum(I_InfoWnd* pProgress);
    void OnVacuumProgress();

    // code -1: the text is the whole message; otherwise "ErrCode : %d\n\n%s\n\n%s" with
    // SQLite's message. A read-only failure is reported once per object.
    void ReportError(const QString& text, int code);
    // Hands a printf-style format and its arguments to the error sink.
    template <typename... Args> void ReportMessage(const QString& format, const Args&... args);

    // The millisecond tick count the vacuum progress is paced by (a steady clock by default).
    void SetTickSource(std::function<uint32_t()> tickSource);

protected:
    // Every statement of the pragma text in order, then the check of the journal mode. A
    // statement that fails is logged, not reported: the file stays usable with SQLite's own
    // setting. 1 when every statement ran.
    int ApplyPragmaText(const QString& text, const QString& wantedJournalMode);
    // A line for the log of the error sink (the program log without a sink).
    void LogNote(const QString& text);

    sqlite3* m_pDb = nullptr;
    mutable ReportingMutex m_Lock;
    IDbError* m_pErr = nullptr;
    QString m_FilePath;

private:
    friend class SqlRow;
    class StatementCache;
    class Statement;

    // Prepares the first statement of the text, or takes it from the cache when cached is true
    // and it is not in use; a failure is reported with the text.
    bool Prepare(const QString& sql, Statement& stmt, bool cached);
    // Steps once and hands a row to readRow; false when there is none, reported when the
    // statement fails. Reset or finalized on every path.
    bool QueryFirstRow(const QString& sql, const std::function<void(sqlite3_stmt*)>& readRow,
                       const SqlBindingList* pParams = nullptr);
    bool RunQueryRows(const QString& sql, const SqlBindingList* pParams, uint64_t* rowCount, int rowStride,
                      I_InfoWnd* pProgress, const QString& progressText, double progressFrom,
                      double progressTo, const SqlBindingList& bindings);
    // The row loop of the QueryEachRow forms; bind binds the parameters and gives an SQLite code.
    bool RunEachRow(const QString& sql, const std::function<int(sqlite3_stmt*)>& bind,
                    const std::function<bool(const SqlRow&)>& onRow);
    // The columns of the current row into bindings of the same index.
    void ReadRowColumns(sqlite3_stmt* stmt, const SqlBindingList& bindings);
    // Steps with the busy retry of Execute, timed from the first busy answer.
    int StepWithBusyRetry(sqlite3_stmt* stmt);
    // SQLite's busy handler of the connection: waits up to m_BusyLimitMs from the first busy
    // answer, and not at all once the busy wait is cancelled.
    static int OnBusy(void* self, int count);
    void InstallBusyHandler(int limitMs);
    // SQLite's busy time-out, or the handler of ours where waits can be cancelled.
    void SetBusyLimit(int ms);
    int m_BusyLimitMs = 0;
    int64_t m_BusySinceMs = 0;
    // The busy time-out Open set; the bound of BoundBusyWait, 0 for none.
    int m_OpenBusyMs = 10000;
    int m_BoundBusyMs = 0;
    std::atomic<bool> m_bBusyRanOut{false};
    // Set by WaitBusyOnce: a busy answer under the bound ends the busy waits.
    bool m_bBusyWaitOnce = false;
    // Binds the parameters in order; SQLITE_TOOBIG or SQLITE_NOMEM when a value cannot be bound.
    int BindParameters(sqlite3_stmt* stmt, const SqlBindingList& bindings);
    // Binds the integers to the parameters in order; the first failing SQLite code, if any.
    static int BindInts(sqlite3_stmt* stmt, const std::vector<int32_t>& params);
    // Prepare (from the cache when cached is true), bind, step with the busy retry, release; a
    // failed step is reported with stepFailureText. With pNewId, also takes the id of the row
    // an INSERT made; with pChanged, the number of rows the statement changed; with pInts,
    // binds those integers instead of the bindings.
    int RunStatement(const QString& sql, const SqlBindingList& bindings, const QString& stepFailureText,
                     int32_t* pNewId, bool cached, int64_t* pChanged = nullptr,
                     const std::vector<int32_t>* pInts = nullptr);
    // The blob of one cell in the "main" schema; null (and reported) when it cannot be opened.
    sqlite3_blob* OpenBlob(const QString& table, const QString& column, int64_t rowId, bool write);
    void ReadColumn(sqlite3_stmt* stmt, int column, const SqlBinding& binding);
    void ReportToSink(const QString& message);

    bool m_bReadOnlyReported = false;
    bool m_bReadScope = false;
    uint64_t m_ReadScopeSerial = 0;
    // Counts the connections opened, so that a new one's data version is never taken for the
    // old one's.
    uint32_t m_nConnections = 0;
    std::atomic<bool> m_bStorageFull{false};
    std::atomic<int> m_FailuresToLog{0};
    uint32_t m_LastVacuumTick = 0;
    int32_t m_VacuumDots = 0;
    I_InfoWnd* m_pVacuumWnd = nullptr;
    std::function<uint32_t()> m_TickSource;
    std::unique_ptr<StatementCache> m_pStatements;
};

// BeginFailuresToLog for the lifetime of a scope; nothing without a database.
class SqliteFailuresToLog {
public:
    explicit SqliteFailuresToLog(CSqliteDb* db) : m_pDb(db) {
        if (m_pDb)
            m_pDb->BeginFailuresToLog();
    }
    ~SqliteFailuresToLog() {
        if (m_pDb)
            m_pDb->EndFailuresToLog();
    }
    SqliteFailuresToLog(const SqliteFailuresToLog&) = delete;
    SqliteFailuresToLog& operator=(const SqliteFailuresToLog&) = delete;

private:
    CSqliteDb* m_pDb;
};

template <typename... Args> void CSqliteDb::ReportMessage(const QString& format, const Args&... args) {
    if (m_pErr)
        m_Lock.Report([sink = m_pErr, text = FormatString(format, args...)] {
            sink->ReportFormat(QStringLiteral("%s"), text);
        });
}
