/*
 * Writes values through ODBC parameters and moves single binary values between a column and a
 * file. The single-statement writes meet in RunPutData, which binds a list of values, executes,
 * and then feeds the driver the long values it asks for. RunSqlPutData gives it a fresh statement,
 * while SqlPutDataKept reuses a prepared one for a repeated text. SqlPutRows takes a path of its
 * own, binding whole columns to send many rows in one execution. These methods hold the
 * connection's lock while they use a statement and give 1 for success, 0 for failure.
 */
#include "database/odbc/OdbcServer.h"

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/NumericUtils.h"
#include "core/XmlNode.h"

#include <QFile>

#include <json/json.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

namespace {

using Guard = std::lock_guard<ReportingMutex>;

// The report sites of the two versions of SqlPutData.
struct PutDataSites {
    int bind;
    int execute;
    int putData;
};
constexpr PutDataSites kBaseSites{1216, 1230, 1256};
constexpr PutDataSites k2008Sites{1548, 1564, 1588};

// What one parameter sends at execution.
struct DeferredData {
    // Points at memory owned elsewhere, either a text in PutDataState or the caller's binary
    // value, which must stay in place until the statement has run.
    const void* data = nullptr;
    SQLLEN bytes = 0;
};

// The working state of one call: the copies the parameters point at, and the data to send
// for each token the driver hands back.
struct PutDataState {
    // Fixed arrays, so the addresses given to the driver do not move while further parameters are
    // bound.
    std::array<QString, MAX_TABLE_COLUMNS> texts;
    std::array<double, MAX_TABLE_COLUMNS> doubles{};
    std::array<SQLINTEGER, MAX_TABLE_COLUMNS> ints{};
    std::array<SQL_TIMESTAMP_STRUCT, MAX_TABLE_COLUMNS> stamps{};
    // The driver reads these through their addresses at execution, not at binding, so they must
    // live as long as the copied values.
    std::array<SQLLEN, MAX_TABLE_COLUMNS> indicators{};
    std::array<DeferredData, MAX_TABLE_COLUMNS> deferred{};
    // Two parameters on one address find the later one: the data is the same.
    std::map<SQLPOINTER, int> tokens;
};

// Non-finite values and denormals never reach a server column.
double MakeStorable(double value) {
    // A denormal such as 1e-310 becomes 0.0, and so does NaN.
    if (std::isnan(value) || std::fpclassify(value) == FP_SUBNORMAL)
        return 0.0;
    // Infinity becomes the largest finite double of the same sign.
    if (std::isinf(value))
        return value > 0 ? DBL_MAX : -DBL_MAX;
    return value;
}

} // namespace

// Integers, floating values and timestamps are bound in place (drivers refuse fixed-size
// values sent at execution); texts, XML, JSON and binary values go at execution, in one
// piece each. Texts are sent without a terminating zero character, which a server would
// store as part of the text.
// A prepared statement (prepared set) is only executed: its text was given to SQLPrepare.
static int RunPutData(ODBC_Server& server, SQLHSTMT& statement, const QString& sql,
                      const SqlBindingList& bindings, bool is2008, bool prepared = false) {
    const PutDataSites& sites = is2008 ? k2008Sites : kBaseSites;
    // Lives for the whole run: the driver reads from it during execution and again while the
    // deferred values are sent. Its addresses are dead once this function returns.
    PutDataState state;
    for (int k = 0; k < SqlBindingList::Count(); ++k) {
        const SqlBinding& b = bindings[k];
        // The 2008 variant takes the first empty binding as the end of the list; the base variant
        // skips it and looks at the rest.
        if (b.type == COLTYPE_NONE) {
            if (is2008)
                break;
            continue;
        }
        // The base variant leaves this marker unbound, whereas the 2008 variant goes on and sends
        // SQL NULL for it.
        if (!b.address && !is2008)
            continue;
        const size_t slot = size_t(k);
        // ODBC numbers markers from 1, and the number follows the position in the list: a skipped
        // binding 1 still leaves binding 2 at marker 3.
        const SQLUSMALLINT marker = SQLUSMALLINT(k + 1);
        SQLLEN& ind = state.indicators[slot];
        SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
        SQLULEN columnSize = 0;
        SQLPOINTER value = nullptr;
        SQLLEN bufferLength = 0;
        // Copies the text into its slot and marks it for sending at execution. "abc" has 3 UTF-16
        // units, so its column size is 6 bytes and it goes out with SQL_NTS; a 3-unit text with a
        // zero character in the middle goes out with the count 6, as SQL_NTS would cut it there.
        auto deferText = [&](const QString& text) {
            state.texts[slot] = text;
            const SQLLEN bytes = SQLLEN(state.texts[slot].size()) * 2;
            cType = SQL_C_WCHAR;
            sqlType = SQL_WLONGVARCHAR;
            columnSize = SQLULEN(bytes);
            // The address of the slot serves as the token that SQLParamData hands back, not as the
            // place of the characters; those are found through the deferred entry.
            value = &state.texts[slot];
            bufferLength = bytes;
            ind = SQL_DATA_AT_EXEC;
            // Sent up to its terminator, which is not sent: a driver given the byte count
            // stores a zero character after texts that hold non-ASCII characters. A text
            // with a zero character of its own goes by its byte count.
            state.deferred[slot] = {state.texts[slot].utf16(),
                                    state.texts[slot].contains(QChar(0)) ? bytes : SQLLEN(SQL_NTS)};
        };
        // Reached in the 2008 variant alone, since the base variant has already skipped null
        // addresses.
        if (!b.address) {
            // Nothing to read a value from: the parameter is SQL NULL.
            cType = SQL_C_CHAR;
            sqlType = SQL_VARCHAR;
            columnSize = 1;
            value = &state.ints[slot];
            ind = SQL_NULL_DATA;
        } else {
            switch (b.type) {
            case COLTYPE_IDENTITY:
            case COLTYPE_INT:
                // Copied byte by byte into an aligned slot, so the caller's address need not be
                // aligned and the value is fixed at this moment.
                std::memcpy(&state.ints[slot], b.address, sizeof(SQLINTEGER));
                cType = SQL_C_LONG;
                sqlType = SQL_INTEGER;
                columnSize = SQLULEN(b.size);
                value = &state.ints[slot];
                bufferLength = sizeof(SQLINTEGER);
                ind = bufferLength;
                break;
            case COLTYPE_TEXT:
                deferText(*static_cast<const QString*>(b.address));
                break;
            case COLTYPE_XML:
                // ToText gives a temporary, which lasts until execution because deferText keeps a
                // copy in the state.
                deferText(static_cast<const XML_Node*>(b.address)->ToText());
                break;
            case COLTYPE_JSON: {
                QString text;
                JsonValueToText(*static_cast<const Json::Value*>(b.address), text, false);
                deferText(text);
                break;
            }
            case COLTYPE_DOUBLE:
            case COLTYPE_FLOAT: {
                double d = 0.0;
                // The size decides how the value is read, not the type: a COLTYPE_FLOAT of 8 bytes
                // is read as a double, and a COLTYPE_DOUBLE of 4 bytes as a float. Any other size
                // ends the call before anything is executed.
                if (b.size == 4) {
                    float f = 0.0f;
                    std::memcpy(&f, b.address, sizeof(f));
                    d = WidenFloatLimits(f);
                } else if (b.size == 8) {
                    std::memcpy(&d, b.address, sizeof(d));
                } else {
                    server.ReportError(QStringLiteral("DBase : Put Data - double/float mismatch"));
                    return 0;
                }
                // The base variant passes the value on as it is, NaN and infinities included.
                state.doubles[slot] = is2008 ? MakeStorable(d) : d;
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                columnSize = 8;
                value = &state.doubles[slot];
                bufferLength = sizeof(double);
                ind = bufferLength;
                break;
            }
            case COLTYPE_DATETIME:
                std::memcpy(&state.stamps[slot], b.address, sizeof(SQL_TIMESTAMP_STRUCT));
                cType = SQL_C_TIMESTAMP;
                sqlType = SQL_TIMESTAMP;
                // 23 is the length of a timestamp text with milliseconds: 19 characters up to the
                // seconds, the point and 3 digits, which agrees with the 3 decimal digits given
                // below.
                columnSize = is2008 ? 23 : SQLULEN(b.size);
                digits = is2008 ? 3 : 0;
                value = &state.stamps[slot];
                bufferLength = is2008 ? 23 : SQLLEN(b.size);
                ind = sizeof(SQL_TIMESTAMP_STRUCT);
                break;
            case COLTYPE_BLOB:
                cType = SQL_C_BINARY;
                sqlType = SQL_LONGVARBINARY;
                value = b.address;
                // An empty binary value is stored as SQL NULL, so a later read cannot tell it from
                // a missing one.
                if (b.size == 0) {
                    columnSize = 4;
                    ind = SQL_NULL_DATA;
                } else {
                    columnSize = SQLULEN(b.size);
                    bufferLength = SQLLEN(b.size);
                    ind = SQL_DATA_AT_EXEC;
                    // The binary data is not copied, unlike the texts: the caller's buffer has to
                    // stay valid and unchanged until the call returns.
                    state.deferred[slot] = {b.address, SQLLEN(b.size)};
                }
                break;
            default:
                server.ReportError(FormatString(
                    QStringLiteral("DBase : Put Data - Unsupported data type SQL_C_... %d"), b.type));
                return 0;
            }
        }
        // Values bound in place need no token, as the driver never asks for them.
        if (ind == SQL_DATA_AT_EXEC)
            state.tokens[value] = k;
        // Binding stores the addresses of the value and of ind without reading the data, which is
        // why ind is a reference into the state and not a local variable.
        if (!OdbcSucceeded(SQLBindParameter(statement, marker, SQL_PARAM_INPUT, cType, sqlType, columnSize,
                                            digits, value, bufferLength, &ind))) {
            server.ReportStatementDiagnostics(
                statement, sites.bind,
                FormatString(QStringLiteral("DBase : Put Data - BindParam Failed : %d - %s"), k, sql));
            return 0;
        }
    }

    SQLRETURN rc = server.InExchange(
        [&] { return prepared ? SQLExecute(statement) : SQLExecDirectW(statement, OdbcText(sql), SQL_NTS); });
    // Without deferred values the statement is complete here; SQL_NEED_DATA means that it has not
    // run yet and waits for them.
    if (OdbcSucceeded(rc))
        return 1;
    if (rc != SQL_NEED_DATA) {
        server.ReportStatementDiagnostics(
            statement, sites.execute,
            FormatString(QStringLiteral("DBase : Put Data failed - SQL '%s'"), sql));
        return 0;
    }
    SQLPOINTER token = nullptr;
    // Each SQLParamData call closes the previous value and names the next one, and the last call
    // runs the statement. With two texts there are three calls: two answer SQL_NEED_DATA and the
    // third gives the result of the execution.
    while ((rc = server.InExchange([&] { return SQLParamData(statement, &token); })) == SQL_NEED_DATA) {
        const auto found = state.tokens.find(token);
        if (found == state.tokens.end()) {
            server.ReportError(QStringLiteral("DBase : Token not found??"));
            return 0;
        }
        // The token leads to the parameter's index, and the index to its data, so the driver may
        // ask for the values in any order.
        const DeferredData& d = state.deferred[size_t(found->second)];
        if (!OdbcSucceeded(SQLPutData(statement, const_cast<void*>(d.data), d.bytes))) {
            server.ReportStatementDiagnostics(statement, sites.putData,
                                              QStringLiteral("DBase : Put Data - PutData Failed"));
            return 0;
        }
    }
    // SQL_NO_DATA is the answer to an update or delete that matched no row, which counts as done.
    if (OdbcSucceeded(rc) || rc == SQL_NO_DATA)
        return 1;
    if (is2008) {
        server.ReportStatementDiagnostics(statement, 1600, QStringLiteral("SQLParamData Crashed - ") + sql);
        server.ReportStatementDiagnostics(statement, 1607, QStringLiteral("SqlPutData Error"));
    }
    return 0;
}

int ODBC_Server::RunSqlPutData(const QString& sql, const SqlBindingList& bindings, bool is2008,
                               int64_t* pChangedRows, int32_t* pResultInt) {
    // Held to the end, so the row count and the result row are read before another thread can use
    // the connection.
    Guard lock(m_Lock);
    if (RefusesWriteAfterServerRollback(sql))
        return 0;
    SQLHSTMT statement = AllocStatement();
    if (statement == SQL_NULL_HSTMT)
        return 0;
    if (!IsConnected()) {
        ReportError(QStringLiteral("DBase : SqlPutData - not connected"));
        FreeStatement(statement);
        return 0;
    }
    int r = RunPutData(*this, statement, sql, bindings, is2008);
    // Must come before the statement is freed, because the count belongs to it. If the count
    // cannot be read the result is 0 although the statement itself has run.
    if (r == 1 && pChangedRows) {
        SQLLEN changed = 0;
        if (statement != SQL_NULL_HSTMT && OdbcSucceeded(SQLRowCount(statement, &changed))) {
            *pChangedRows = int64_t(changed);
        } else {
            ReportStatementDiagnostics(statement, 1610,
                                       QStringLiteral("DBase : SQLRowCount failed - ") + sql);
            r = 0;
        }
    }
    // The statement has to yield a row whose first column is an integer. No row or a NULL gives 0
    // and leaves the caller's variable as it was; a report is made just for SQL_ERROR from the
    // fetch.
    if (r == 1 && pResultInt) {
        SQLLEN indicator = 0;
        SQLINTEGER value = 0;
        const SQLRETURN fetched = statement != SQL_NULL_HSTMT ? SQLFetch(statement) : SQL_ERROR;
        if (OdbcSucceeded(fetched) &&
            OdbcSucceeded(SQLGetData(statement, 1, SQL_C_LONG, &value, sizeof(value), &indicator)) &&
            indicator != SQL_NULL_DATA) {
            *pResultInt = int32_t(value);
        } else {
            if (fetched == SQL_ERROR)
                ReportStatementDiagnostics(statement, 1612, QStringLiteral("DBase : no result row - ") + sql);
            r = 0;
        }
    }
    FreeStatement(statement);
    return r;
}

int ODBC_Server::SqlPutDataKept(const QString& sql, const SqlBindingList& bindings) {
    Guard lock(m_Lock);
    if (RefusesWriteAfterServerRollback(sql))
        return 0;
    if (!IsConnected()) {
        ReportError(QStringLiteral("DBase : SqlPutData - not connected"));
        return 0;
    }
    // Prepares when nothing is kept or the text differs. A thousand inserts with one text are
    // prepared once, while two texts in alternation are prepared anew on each call.
    if (m_hKept == SQL_NULL_HSTMT || m_KeptSql != sql) {
        FreeKeptStatement();
        m_hKept = AllocStatement();
        if (m_hKept == SQL_NULL_HSTMT)
            return 0;
        if (!OdbcSucceeded(SQLPrepareW(m_hKept, OdbcText(sql), SQL_NTS))) {
            ReportStatementDiagnostics(m_hKept, 1570, QStringLiteral("DBase : Prepare failed - ") + sql);
            FreeKeptStatement();
            return 0;
        }
        // Stored after the preparation has succeeded, so the kept text always belongs to a usable
        // statement.
        m_KeptSql = sql;
    }
    // The parameters are bound again on each run, because the addresses from the previous run
    // pointed into a state that is gone. After a success just the cursor is closed, which keeps
    // the prepared text for the next call; the 2008 rules for values apply here.
    const int r = RunPutData(*this, m_hKept, sql, bindings, true, true);
    // A statement that failed is prepared anew the next time.
    if (r != 1)
        FreeKeptStatement();
    else if (m_hKept != SQL_NULL_HSTMT)
        SQLFreeStmt(m_hKept, SQL_CLOSE);
    return r;
}

void ODBC_Server::FreeKeptStatement() {
    FreeStatement(m_hKept);
    // Cleared together with the handle, so the comparison in SqlPutDataKept does not find the text
    // of a freed statement.
    m_KeptSql.clear();
}

int ODBC_Server::SqlPutDataReadInt(const QString& sql, const SqlBindingList& bindings, int32_t& value) {
    // The value is written on success alone, so a caller that ignores the result must set it
    // beforehand.
    return RunSqlPutData(sql, bindings, true, nullptr, &value);
}

int ODBC_Server::SqlPutDataCounted(const QString& sql, const SqlBindingList& bindings, int64_t& changedRows) {
    // Zeroed first, so the refused and failed paths leave 0 and not an old count.
    changedRows = 0;
    return RunSqlPutData(sql, bindings, true, &changedRows);
}

int ODBC_Server::SqlPutRows(const QString& sql, const std::vector<OdbcColumnArray>& columns, size_t rows) {
    // No rows count as a success, without the lock or a connection.
    if (rows == 0)
        return 1;
    Guard lock(m_Lock);
    if (RefusesWriteAfterServerRollback(sql))
        return 0;
    SQLHSTMT statement = AllocStatement();
    if (statement == SQL_NULL_HSTMT)
        return 0;
    if (!IsConnected()) {
        ReportError(QStringLiteral("DBase : SqlPutRows - not connected"));
        FreeStatement(statement);
        return 0;
    }
    // Starts as SQL_PARAM_UNUSED so that a row for which the driver sets no status fails the check
    // at the end.
    std::vector<SQLUSMALLINT> status(rows, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    // Declared outside the column loop because the driver reads the converted doubles and the
    // indicators at execution, after all columns are bound.
    std::vector<std::vector<double>> doubles(columns.size());
    std::vector<std::vector<SQLLEN>> indicators(columns.size());
    bool ok = OdbcSucceeded(SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_BIND_TYPE,
                                            reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0)) &&
              OdbcSucceeded(SQLSetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE,
                                            reinterpret_cast<SQLPOINTER>(SQLULEN(rows)), 0)) &&
              OdbcSucceeded(SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0)) &&
              OdbcSucceeded(SQLSetStmtAttrW(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    if (!ok) {
        ReportStatementDiagnostics(statement, 1620,
                                   QStringLiteral("DBase : SqlPutRows - array size refused"));
        FreeStatement(statement);
        return 0;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        const OdbcColumnArray& c = columns[k];
        SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
        SQLULEN columnSize = 0;
        SQLPOINTER value = const_cast<void*>(c.data);
        // Without separate lengths each row is taken as filling the full width; a text column that
        // passes none therefore sends its whole cell.
        indicators[k].assign(rows, SQLLEN(c.width));
        switch (c.type) {
        case COLTYPE_INT:
            cType = SQL_C_LONG;
            sqlType = SQL_INTEGER;
            columnSize = 4;
            break;
        case COLTYPE_DOUBLE:
        case COLTYPE_FLOAT: {
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            columnSize = 8;
            doubles[k].resize(rows);
            // The source is read as doubles for COLTYPE_FLOAT as well; unlike in RunPutData, the
            // width does not select a 4-byte float. The values go into a copy, so the caller's
            // array stays unchanged.
            const double* from = static_cast<const double*>(c.data);
            for (size_t i = 0; i < rows; ++i)
                doubles[k][i] = MakeStorable(from[i]);
            value = doubles[k].data();
            break;
        }
        case COLTYPE_DATETIME:
            cType = SQL_C_TIMESTAMP;
            sqlType = SQL_TIMESTAMP;
            columnSize = 23;
            digits = 3;
            break;
        case COLTYPE_TEXT:
            cType = SQL_C_WCHAR;
            sqlType = SQL_WVARCHAR;
            // The width is in bytes and the column size in 16-bit characters: a width of 100 gives
            // 50.
            columnSize = SQLULEN(c.width / 2);
            break;
        default:
            ReportError(
                FormatString(QStringLiteral("DBase : SqlPutRows - unsupported data type %d"), c.type));
            FreeStatement(statement);
            return 0;
        }
        // Replaces the default with one ODBC indicator per row, which is how a single row can hold
        // SQL_NULL_DATA; the array must have an entry for each row.
        if (c.lengths)
            indicators[k].assign(c.lengths, c.lengths + rows);
        // For texts the width is also the step from one row to the next: with a width of 100, row
        // 3, counted from 0, starts at byte 300.
        if (!OdbcSucceeded(SQLBindParameter(statement, SQLUSMALLINT(k + 1), SQL_PARAM_INPUT, cType, sqlType,
                                            columnSize, digits, value, SQLLEN(c.width),
                                            indicators[k].data()))) {
            ReportStatementDiagnostics(
                statement, 1630,
                FormatString(QStringLiteral("DBase : SqlPutRows - bind %d - %s"), int(k), sql));
            FreeStatement(statement);
            return 0;
        }
    }
    const SQLRETURN rc = InExchange([&] { return SQLExecDirectW(statement, OdbcText(sql), SQL_NTS); });
    // Success of the call alone is not enough: the driver can answer SQL_SUCCESS_WITH_INFO when
    // some rows failed, so the processed count and each row's status are checked too. A 0 does not
    // tell that no row was stored.
    ok = OdbcSucceeded(rc) && processed == rows;
    for (size_t i = 0; ok && i < rows; ++i)
        ok = status[i] == SQL_PARAM_SUCCESS || status[i] == SQL_PARAM_SUCCESS_WITH_INFO;
    if (!ok)
        ReportStatementDiagnostics(statement, 1640,
                                   FormatString(QStringLiteral("DBase : SqlPutRows failed - SQL '%s'"), sql));
    FreeStatement(statement);
    return ok ? 1 : 0;
}

int ODBC_Server::SqlPutData(const QString& sql, const SqlBindingList& bindings) {
    // Uses the base rules: a null address leaves its marker unbound and doubles are passed on
    // unchanged.
    return RunSqlPutData(sql, bindings, false);
}

int ODBC_Server_2008::SqlPutData(const QString& sql, const SqlBindingList& bindings) {
    // Uses the 2008 rules: a null address is sent as SQL NULL, and NaN, infinities and denormals
    // are replaced first.
    return RunSqlPutData(sql, bindings, true);
}

bool ODBC_Server::GetBlob(const QString& table, const QString& column, const QString& where,
                          const QString& filePath) {
    // Opened first, so a path that cannot be written ends the call before the database is asked.
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ReportMessage(QStringLiteral("DBase : GetBlob - can't create file '%s'"), filePath);
        return false;
    }
    // The length is queried before the value, as the value is read in one block into a buffer that
    // must already have its size.
    int32_t length = 0;
    uint32_t rows = 1;
    const QString sizeSql = FormatString(QStringLiteral("SELECT %s(%s) FROM %s WHERE %s;"),
                                         BlobLengthFunction(), column, table, where);
    if (SqlGetData(sizeSql, &rows, 0, nullptr, QString(), 0.0, 0.0, {{&length, 4, COLTYPE_INT}}) != 1 ||
        rows == 0) {
        ReportMessage(QStringLiteral("DBase : GetBlob - can't get blob size '%s'"), column);
        return false;
    }
    std::vector<uint8_t> buffer;
    try {
        // A negative length counts as 0, since the cast to size_t would turn it into an enormous
        // size.
        buffer.resize(size_t(std::max(length, 0)));
    } catch (const std::bad_alloc&) {
        ReportMessage(QStringLiteral("DBase : GetBlob - allocate memory - size %d"), length);
        return false;
    }
    const QString valueSql =
        FormatString(QStringLiteral("SELECT %s FROM %s WHERE %s;"), column, table, where);
    if (QueryRow(valueSql, {{buffer.data(), uint64_t(buffer.size()), COLTYPE_BLOB}}) == 0) {
        ReportError(QStringLiteral("DBase : GetBlob - cant get data"));
        return false;
    }
    // One block of the value's length: an empty value writes nothing and gives false.
    if (buffer.empty())
        return false;
    // A short write, as on a full drive, gives false.
    return file.write(reinterpret_cast<const char*>(buffer.data()), qint64(buffer.size())) ==
           qint64(buffer.size());
}

bool ODBC_Server::SetBlob(const QString& table, const QString& column, const QString& where,
                          const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportMessage(QStringLiteral("DBase : SetBlob - can't open file '%s'"), filePath);
        return false;
    }
    uint64_t size = 0;
    // The size travels as a 32-bit signed count: 2 GiB itself would turn negative.
    if (!GetFileSize64(filePath, size) || size > uint64_t(INT32_MAX))
        return false;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        ReportMessage(QStringLiteral("DBase : SetBlob - error allocating memory (%d) bytes"), int32_t(size));
        return false;
    }
    // An empty file skips the read, as there is nothing to fetch.
    if (size != 0 && file.read(reinterpret_cast<char*>(buffer.data()), qint64(size)) != qint64(size)) {
        ReportMessage(QStringLiteral("DBase : SetBlob - error reading file '%s'"), filePath);
        return false;
    }
    // The one marker in this text takes the one binding passed below.
    const QString sql = FormatString(QStringLiteral("UPDATE %s SET %s=? WHERE %s;"), table, column, where);
    // The buffer is sent without a copy and so has to outlive this call, which it does as a local
    // of this method.
    return SqlPutData(sql, {{buffer.data(), size, COLTYPE_BLOB}}) == 1;
}
