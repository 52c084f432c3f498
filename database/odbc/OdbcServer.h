#pragma once

#include "database/IDbError.h"
#include "database/odbc/OdbcEnvironment.h"
#include "database/sqlite/SqliteDb.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class HostWindow;
class I_InfoWnd;

// One column of a statement run for many rows at once: the column's values side by side,
// width bytes each (4 for an INT, 8 for a DOUBLE, a SQL_TIMESTAMP_STRUCT, or a text of
// UTF-16 characters padded to width bytes with its byte count in lengths). lengths, where
// given, holds each row's byte count or SQL_NULL_DATA.
struct OdbcColumnArray {
    int32_t type = COLTYPE_NONE;
    const void* data = nullptr;
    int32_t width = 0;
    const SQLLEN* lengths = nullptr;
};

// The short text of a handle's first diagnostic record: "ODBC chyba: <message> (SQLSTATE:
// <state>)\n"; empty when that record cannot be read whole.
QString GetOdbcErrorText(SQLHANDLE handle, SQLSMALLINT handleType);
QString GetStatementErrorText(SQLHSTMT statement);

// One ODBC connection: the base of the server back-ends and of the import connections.
// Statements run one at a time under the object's recursive lock; every failure goes to the
// error sink. A connection found lost is dropped at once and OnConnectionLost runs.
class ODBC_Server {
public:
    explicit ODBC_Server(IDbError* pErr);
    virtual ~ODBC_Server();

    ODBC_Server(const ODBC_Server&) = delete;
    ODBC_Server& operator=(const ODBC_Server&) = delete;

    // After a lost connection has been dropped.
    virtual void OnConnectionLost() {}
    // What the work under way when the connection was lost had done, told with the loss.
    virtual QString LostWorkText() { return QString(); }
    // What tells the user, once, that a statement's wait for another connection's lock ran out,
    // when the work under way tells it itself; empty where the records are reported as they are.
    // After it was told, what fails adds nothing to it.
    virtual QString LockWaitText() { return QString(); }
    // After the server took a commit, before the connection is set back to autocommit.
    virtual void OnCommitted() {}
    // Before the next statement once a bounded wait that waits once ran out: the session waits
    // for no lock until the bound ends.
    virtual void StopLockWaits() {}
    // Reads the current database's table names into the table list; 1, or 0 when the
    // catalogue cannot be asked or its list was not read whole.
    virtual int SqlGetTables();
    // A statement without parameters whose result is not read; 1 or 0.
    virtual int SqlExecute(const QString& sql);
    // A statement with "?" markers, the values given by the bindings; 1 or 0.
    virtual int SqlPutData(const QString& sql, const SqlBindingList& bindings);
    // SqlPutData of the 2008 form on a statement kept prepared while the same text follows: a
    // statement run many times in a row (one row a call) is prepared once. Any other text, a
    // failure or the end of the connection frees it.
    int SqlPutDataKept(const QString& sql, const SqlBindingList& bindings);
    // SqlPutData that also gives the number of rows the statement changed (matched rows where
    // the driver counts found rows), read on the same statement. 1 or 0.
    int SqlPutDataCounted(const QString& sql, const SqlBindingList& bindings, int64_t& changedRows);
    // SqlPutData of a statement that gives a result (an INSERT with OUTPUT): the integer of its
    // first row's first column. 1, or 0 when it fails or gives no row.
    int SqlPutDataReadInt(const QString& sql, const SqlBindingList& bindings, int32_t& value);
    // One statement run for rows rows in one call (array binding); the columns fill the
    // markers in order. Doubles are kept storable as SqlPutData keeps them. 1 when every row
    // was written, else 0.
    int SqlPutRows(const QString& sql, const std::vector<OdbcColumnArray>& columns, size_t rows);
    // Autocommit off until the transaction ends: false when one is open already, or when
    // none is open / the end failed. A transaction the server rolled back as a whole (a
    // deadlock's victim) stays open until its owner ends it (its commit false, its rollback
    // true); until then the connection writes nothing.
    bool BeginOdbcTransaction();
    bool EndOdbcTransaction(bool commit);
    bool IsInOdbcTransaction() const { return m_bInTransaction; }
    // The open transaction was rolled back by the server: nothing of it is stored.
    bool IsRolledBackByServer() const { return m_bTransactionEndedByServer; }
    // The binary value of one column of one row into a file, and back.
    virtual bool GetBlob(const QString& table, const QString& column, const QString& where,
                         const QString& filePath);
    virtual bool SetBlob(const QString& table, const QString& column, const QString& where,
                         const QString& filePath);
    // There is no driver dialog: the driver never asks for missing values, whatever the
    // window. isolation is an ODBC transaction isolation value. 1 when connected, else 0.
    virtual int Connect(const QString& connectionString, HostWindow* window, int isolation);

    // Whether the last Connect failed at the driver: its one plain report (the server and the
    // driver's reason) is made, the diagnostic records went to the log.
    bool ConnectFailureReported() const { return m_bConnectFailureReported; }
    // The native code of the last failed connect's first record; 0 when none was read.
    int32_t ConnectFailureNative() const { return m_ConnectFailureNative; }
    // Connects again (connect: true when connected) right after this object closed its connection.
    // A server at its limit of connections frees the closed one's place a moment later and refuses
    // the new one meanwhile: such a refusal goes to the log and is tried again within the connect
    // wait; the last one is reported as any failed connect.
    bool ConnectAgain(const std::function<bool()>& connect);

    // Marks a driver call that waits for the server's answer while it lives.
    class ServerExchange {
    public:
        explicit ServerExchange(ODBC_Server& server);
        ~ServerExchange();
        ServerExchange(const ServerExchange&) = delete;
        ServerExchange& operator=(const ServerExchange&) = delete;

    private:
        ODBC_Server& m_Server;
    };
    // Runs a driver call that waits for the server's answer as one exchange.
    template <class Call> auto InExchange(Call&& call) {
        const ServerExchange exchange(*this);
        return call();
    }
    // How long the call under way has waited for the server, in ms; 0 when none waits. Asked
    // from any thread.
    int64_t ExchangeWaitedMs() const;

    // The connector's own bounds, in seconds, on a connect with its login and on one wait of
    // the connection for the server: for an answer (a statement's first row or its end, the next
    // part of a result) and for the server to take what is sent. A server that stops answering
    // ends the statement there, as a lost connection, and every later statement of the action
    // fails at once: an action a user waits for ends within what a user waits. The driver has no
    // other bound of its own (it answers a statement time-out with "no time-out"), so long
    // maintenance (LongWorkBound) runs on a connection made again: its statements wait for their
    // answer as long as the server works on them (up to kServerLongStatementWaitS), while a second
    // connection asks the server every few seconds about the first one's session, itself waiting
    // kServerLongWorkWaitS for the answer; a server that leaves it unanswered that long is told
    // as lost (what a user waits on a stopped server). Where no such watch can be had, every wait
    // of the long work is kServerLongWorkWaitS.
    static constexpr int kServerConnectWaitS = 10;
    static constexpr int kServerReadWaitS = 25;
    static constexpr int kServerWriteWaitS = 25;
    static constexpr int kServerLongWorkWaitS = 30;
    static constexpr int kServerLongStatementWaitS = 24 * 3600;
    static int ServerConnectWaitS();
    static int ServerReadWaitS();
    static int ServerWriteWaitS();
    static int ServerLongWorkWaitS();
    // Connections made after the call get these bounds; the tests shorten them.
    static void SetServerWaitsS(int connectS, int readS, int writeS);
    static void SetServerLongWorkWaitS(int seconds);

    // Whether the connection was lost and not made again, and, once, whether its loss is still to
    // be told: true for the first caller after a loss that went to the log only (a bounded
    // action's), which then tells it in its own words.
    bool IsConnectionLost() const { return m_bConnectionLost; }
    bool ClaimLostConnectionNotice();

    // Always 1.
    int Disconnect();
    int IsConnected() const { return m_hDbc != SQL_NULL_HDBC ? 1 : 0; }
    // The text as it is: a "%" in it is no directive. While the waits are bounded it goes to the
    // log only: the bounded caller tells the user once, in plain words.
    void ReportError(const QString& text);

    // Runs a query and reads up to *rowCount rows into the bindings; with rowStride 0 every
    // binding fills an array of its own, otherwise all move on by the stride a row.
    // *rowCount becomes the rows read. 1 or 0.
    int SqlGetData(const QString& sql, uint32_t* rowCount, int rowStride, I_InfoWnd* progress,
                   const QString& progressText, double progressFrom, double progressTo,
                   const SqlBindingList& bindings);
    // Runs a query and calls onRow for each row, the bindings filled (they do not move on) and
    // the binary column that follows them whole in blob (no bytes for NULL); onRow false stops
    // the reading. 1 or 0.
    int QueryEachRowWithBlob(const QString& sql, const SqlBindingList& bindings,
                             const std::function<bool(std::vector<uint8_t>& blob)>& onRow);
    // 1 when the first row was read, 0 without a row or on failure.
    int QueryRow(const QString& sql, const SqlBindingList& bindings);
    // The rows read into the column arrays, or 0 on failure.
    int QueryArrays(const QString& sql, int maxRows, I_InfoWnd* progress, const QString& progressText,
                    double progressFrom, double progressTo, const SqlBindingList& bindings);
    // Up to *rowCount rows (its low 32 bits) into an array of records of rowStride bytes.
    int QueryRecords(const QString& sql, uint64_t* rowCount, int rowStride, I_InfoWnd* progress,
                     const QString& progressText, double progressFrom, double progressTo,
                     const SqlBindingList& bindings);

    // Whether the table list holds the name (a "[dbo]." prefix is dropped), ignoring case;
    // the list is read first when reread is set or it was never read.
    bool TableExists(const QString& table, bool reread);
    // The table's column names in table order; 1 also for a missing table (no names).
    int ReadColumnNames(const QString& table, std::vector<QString>& names);

    const std::vector<QString>& GetTableList() const { return m_Tables; }
    // A back-end sets it back to 0 after it has created or altered tables.
    int32_t m_TablesRead = 0;

    // The diagnostic records of a statement, tagged with the failing site, as one report; a
    // lost connection frees the statement (the variable becomes null) and is dropped.
    void ReportStatementDiagnostics(SQLHSTMT& statement, int site, const QString& callerText);
    // The records of the connection handle, also one not yet connected.
    void ReportConnectionDiagnostics();
    // A failed connect: the records and the connection string's server go into one plain
    // report (no time, no record number, no driver tag); the records as they are to the log.
    void ReportConnectFailure(const QString& connectionString);

protected:
    // Formats a printf-style message for the error sink; to the log only while the waits are
    // bounded, as ReportError, and once the user was told that the connection was lost: what
    // fails on it afterwards adds nothing to that one text.
    template <typename... Args> void ReportMessage(const QString& format, const Args&... args) {
        if (!m_pErr)
            return;
        if (m_bLockWaitBounded || m_bLockWaitTold || (m_bConnectionLost && m_bLostTold))
            m_pErr->LogText(FormatString(format, args...));
        else
            m_Lock.Report([sink = m_pErr, text = FormatString(format, args...)] {
                sink->ReportFormat(QStringLiteral("%s"), text);
            });
    }
    // A plain text for the user, handed on once the connection's lock is let go.
    void TellUser(const QString& text) {
        if (m_pErr)
            m_Lock.Report([sink = m_pErr, text] { sink->ReportText(text); });
    }
    // A statement handle under the connection; null (and the connection's records reported)
    // when it cannot be had. The caller holds m_Lock from here until the statement is freed:
    // the driver's connection is not to be used by two threads at once.
    SQLHSTMT AllocStatement();
    // AllocStatement on a connected connection; null, reported under the caller's name, when
    // the connection is not there.
    SQLHSTMT AllocConnectedStatement(const char* caller);
    // Runs a query on the statement; false, reported and the statement freed, on a failure.
    bool ExecuteQuery(SQLHSTMT& statement, const QString& sql);
    // Frees the statement of a query read to its end; 0, the failure reported, when the
    // fetching failed, else 1.
    int FinishQuery(SQLHSTMT& statement, bool fetchFailed, const QString& sql);
    // True, to the log, for a statement that would store data after the server rolled back the
    // transaction, until the owner ends it.
    bool RefusesWriteAfterServerRollback(const QString& sql);
    // Frees the statement unless the lost-connection handling already did.
    static void FreeStatement(SQLHSTMT& statement);
    // Before a connection is closed, by its owner or by the lost-connection handling.
    virtual void OnDisconnecting() {}
    // The lost-connection handling: disconnect, the hook, then the report: the records to the
    // log, the server and the driver's plain reason to the user.
    void DropLostConnection(const QString& gathered, const QString& reason);
    // Both versions of SqlPutData: the 2008 one ends the list at the first code 0, keeps
    // non-finite values out and sends timestamps with milliseconds.
    int RunSqlPutData(const QString& sql, const SqlBindingList& bindings, bool is2008,
                      int64_t* pChangedRows = nullptr, int32_t* pResultInt = nullptr);
    void FreeKeptStatement();
    // One bound column of the fetched row into address (NULL as zero bytes, texts as empty);
    // false, the statement reported and freed, on a failure.
    bool ReadBoundColumn(SQLHSTMT& statement, SQLUSMALLINT column, const SqlBinding& b, uint8_t* address,
                         QString& text, const QString& sql);
    // The server's function that gives a binary value's byte count.
    virtual QString BlobLengthFunction() const { return QStringLiteral("DATALENGTH"); }

    SQLHDBC m_hDbc = SQL_NULL_HDBC;
    // The statement of SqlPutDataKept and its text.
    SQLHSTMT m_hKept = SQL_NULL_HSTMT;
    QString m_KeptSql;
    bool m_bInTransaction = false;
    bool m_bTransactionEndedByServer = false;
    bool m_bConnectFailureReported = false;
    int32_t m_ConnectFailureNative = 0;
    // While set a connect that the server refuses for its limit of connections goes to the log only.
    bool m_bLimitRefusalToLog = false;
    // When the call that waits for the server began (steady clock, ms); 0 while none waits.
    std::atomic<int64_t> m_ExchangeSinceMs{0};
    // The server the last connection string named, as the user gave it, and whether its driver
    // is MariaDB's or MySQL's.
    QString m_ServerText;
    bool m_bMySqlDriver = false;
    // A statement that fails as its lock wait ran out sets m_bLockWaitRanOut. While the waits
    // are bounded (a save that tells its own failure) every report goes to the log only.
    bool m_bLockWaitBounded = false;
    bool m_bLockWaitRanOut = false;
    int m_LockWaitBoundS = 0;
    // The bound is waited once (a copy's reads): after its first run-out StopLockWaits runs
    // before the next statement.
    bool m_bLockWaitOnce = false;
    bool m_bLockWaitsToStop = false;
    // Set once LockWaitText was told; its owner clears it when new work begins, or the next
    // statement does when m_bLockWaitToldForStatement is set.
    bool m_bLockWaitTold = false;
    bool m_bLockWaitToldForStatement = false;
    // While DropLostConnection closes the connection: OnDisconnecting then gives up a session.
    bool m_bDroppingLost = false;
    // Set by DropLostConnection, cleared by a connect; m_bLostTold once the user read of it.
    bool m_bConnectionLost = false;
    bool m_bLostTold = false;
    // Set by OnConnectionLost where the database goes with its connection (its window closes).
    bool m_bLostClosesDatabase = false;
    std::vector<QString> m_Tables;
    ReportingMutex m_Lock;
    IDbError* m_pErr = nullptr;
};

// The base of the SQL Server, MySQL and DM8 back-ends: its SqlPutData ends the parameters at
// the first empty binding, keeps non-finite values out of the database and sends timestamps
// with milliseconds.
class ODBC_Server_2008 : public ODBC_Server {
public:
    using ODBC_Server::ODBC_Server;

    int SqlPutData(const QString& sql, const SqlBindingList& bindings) override;
    int Connect(const QString& connectionString, HostWindow* window, int isolation) override;
    // The back-end's own connection text, built from its settings.
    virtual QString GetConnectionString(HostWindow* parent) = 0;

    // Connects with the back-end's own connection string.
    bool ConnectDefault(HostWindow* parent);
};
