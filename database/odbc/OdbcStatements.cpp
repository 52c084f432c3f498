#include "database/odbc/OdbcServer.h"

#include "core/I_InfoWnd.h"
#include "core/JsonUtils.h"
#include "core/NumericUtils.h"
#include "core/XmlNode.h"

#include <json/json.h>

#include <array>
#include <cstring>

namespace {

using Guard = std::lock_guard<ReportingMutex>;

// A column's text, read in pieces until the driver has given it all. The piece is offered
// as a whole number of characters: with an odd byte count a driver loses a character at
// every piece boundary.
SQLRETURN ReadTextColumn(SQLHSTMT statement, SQLUSMALLINT column, QString& out, bool& isNull) {
    out.clear();
    isNull = false;
    std::array<SQLWCHAR, 513> piece;
    SQLLEN indicator = 0;
    SQLRETURN rc;
    for (;;) {
        // Only the terminator the driver writes is looked for: no need to clear the whole piece.
        piece[0] = 0;
        rc = SQLGetData(statement, column, SQL_C_WCHAR, piece.data(), 1024, &indicator);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            break;
        }
        piece.back() = 0;
        piece[511] = 0;
        out += QString::fromUtf16(reinterpret_cast<const char16_t*>(piece.data()));
        if (rc == SQL_SUCCESS)
            break;
    }
    return rc;
}

} // namespace

SQLHSTMT ODBC_Server::AllocConnectedStatement(const char* caller) {
    SQLHSTMT statement = AllocStatement();
    if (statement == SQL_NULL_HSTMT)
        return statement;
    if (!IsConnected()) {
        ReportError(QStringLiteral("DBase : %1 - not connected").arg(QLatin1String(caller)));
        FreeStatement(statement);
    }
    return statement;
}

bool ODBC_Server::ExecuteQuery(SQLHSTMT& statement, const QString& sql) {
    const SQLRETURN rc = InExchange([&] { return SQLExecDirectW(statement, OdbcText(sql), SQL_NTS); });
    if (OdbcSucceeded(rc))
        return true;
    ReportStatementDiagnostics(
        statement, 716,
        FormatString(QStringLiteral("DBase : error while executing SQL : '%s'; Error: %s"), sql,
                     GetStatementErrorText(statement)));
    FreeStatement(statement);
    return false;
}

int ODBC_Server::SqlExecute(const QString& sql) {
    Guard lock(m_Lock);
    if (RefusesWriteAfterServerRollback(sql))
        return 0;
    SQLHSTMT statement = AllocConnectedStatement("SqlExecute");
    if (statement == SQL_NULL_HSTMT)
        return 0;
    const SQLRETURN rc = InExchange([&] { return SQLExecDirectW(statement, OdbcText(sql), SQL_NTS); });
    if (OdbcSucceeded(rc) || rc == SQL_NO_DATA) {
        FreeStatement(statement);
        return 1;
    }
    ReportStatementDiagnostics(
        statement, 656,
        FormatString(QStringLiteral("DBase : error while executing SQL '%s'; Error: %s"), sql,
                     GetStatementErrorText(statement)));
    FreeStatement(statement);
    return 0;
}

int ODBC_Server::SqlGetData(const QString& sql, uint32_t* rowCount, int rowStride, I_InfoWnd* progress,
                            const QString& progressText, double progressFrom, double progressTo,
                            const SqlBindingList& bindings) {
    Guard lock(m_Lock);
    SQLHSTMT statement = AllocConnectedStatement("SqlGetData");
    if (statement == SQL_NULL_HSTMT || !ExecuteQuery(statement, sql))
        return 0;

    // The addresses move on row by row; the caller's list stays as it was.
    std::array<uint8_t*, MAX_TABLE_COLUMNS> addresses{};
    for (int j = 0; j < SqlBindingList::Count(); ++j)
        addresses[size_t(j)] = static_cast<uint8_t*>(bindings[j].address);

    SQLRETURN fetch = SQLFetch(statement);
    if (progress)
        progress->SetInfoText(progressText);
    const uint32_t maxRows = *rowCount;
    uint32_t n = 0;
    QString text;
    for (;; ++n, fetch = SQLFetch(statement)) {
        if (fetch == SQL_NO_DATA || fetch == SQL_ERROR || n >= maxRows) {
            if (fetch != SQL_ERROR)
                fetch = SQL_SUCCESS;
            break;
        }
        if (progress && n % 20 == 0)
            progress->SetInfoValue(progressFrom + double(n) / double(maxRows) * (progressTo - progressFrom));
        for (int j = 0; j < SqlBindingList::Count(); ++j) {
            const SqlBinding& b = bindings[j];
            if (b.type == COLTYPE_NONE)
                break;
            uint8_t* address = addresses[size_t(j)];
            if (!address || b.type < COLTYPE_IDENTITY || b.type > COLTYPE_JSON)
                continue;
            if (!ReadBoundColumn(statement, SQLUSMALLINT(j + 1), b, address, text, sql))
                return 0;
            addresses[size_t(j)] = address + (rowStride != 0 ? uint64_t(int64_t(rowStride)) : b.size);
        }
    }
    *rowCount = n;
    return FinishQuery(statement, fetch == SQL_ERROR, sql);
}

int ODBC_Server::FinishQuery(SQLHSTMT& statement, bool fetchFailed, const QString& sql) {
    if (fetchFailed)
        ReportStatementDiagnostics(statement, 914,
                                   FormatString(QStringLiteral("DBase : error getting data : %s"), sql));
    FreeStatement(statement);
    return fetchFailed ? 0 : 1;
}

bool ODBC_Server::ReadBoundColumn(SQLHSTMT& statement, SQLUSMALLINT column, const SqlBinding& b,
                                  uint8_t* address, QString& text, const QString& sql) {
    SQLLEN indicator = 0;
    bool isNull = false;
    SQLRETURN rc = SQL_SUCCESS;
    switch (b.type) {
    case COLTYPE_IDENTITY:
    case COLTYPE_INT:
        rc = SQLGetData(statement, column, SQL_C_LONG, address, SQLLEN(b.size), &indicator);
        break;
    case COLTYPE_DOUBLE:
    case COLTYPE_FLOAT: {
        if (b.size != 4 && b.size != 8) {
            ReportError(QStringLiteral("DBase : float/double mismatch"));
            FreeStatement(statement);
            return false;
        }
        double value = 0.0;
        rc = SQLGetData(statement, column, SQL_C_DOUBLE, &value, sizeof(value), &indicator);
        if (b.size == 4) {
            const float f = DoubleToFloatSafe(value);
            std::memcpy(address, &f, sizeof(f));
        } else {
            std::memcpy(address, &value, sizeof(value));
        }
        break;
    }
    case COLTYPE_DATETIME:
        rc = SQLGetData(statement, column, SQL_C_TIMESTAMP, address, SQLLEN(b.size), &indicator);
        break;
    case COLTYPE_BLOB:
        rc = SQLGetData(statement, column, SQL_C_BINARY, address, SQLLEN(b.size), &indicator);
        break;
    case COLTYPE_TEXT:
        rc = ReadTextColumn(statement, column, *reinterpret_cast<QString*>(address), isNull);
        break;
    case COLTYPE_XML:
        rc = ReadTextColumn(statement, column, text, isNull);
        if (rc == SQL_ERROR)
            break;
        // A damaged item stops the parse; the statement must still be freed.
        try {
            reinterpret_cast<XML_Node*>(address)->FromText(text);
        } catch (const XmlException& e) {
            ReportError(QString::fromUtf8(e.what()));
        }
        break;
    case COLTYPE_JSON: {
        rc = ReadTextColumn(statement, column, text, isNull);
        Json::Value* value = reinterpret_cast<Json::Value*>(address);
        if (text.isEmpty())
            *value = Json::Value();
        else
            JsonParseText(text, value);
        break;
    }
    }
    if (rc == SQL_ERROR) {
        ReportStatementDiagnostics(
            statement, 878, FormatString(QStringLiteral("DBase : error while getting data : '%s'"), sql));
        FreeStatement(statement);
        return false;
    }
    if (indicator == SQL_NULL_DATA && b.type != COLTYPE_TEXT && b.type != COLTYPE_XML &&
        b.type != COLTYPE_JSON)
        std::memset(address, 0, size_t(b.size));
    return true;
}

int ODBC_Server::QueryEachRowWithBlob(const QString& sql, const SqlBindingList& bindings,
                                      const std::function<bool(std::vector<uint8_t>& blob)>& onRow) {
    Guard lock(m_Lock);
    SQLHSTMT statement = AllocConnectedStatement("SqlGetData");
    if (statement == SQL_NULL_HSTMT || !ExecuteQuery(statement, sql))
        return 0;
    int columns = 0;
    while (columns < SqlBindingList::Count() && bindings[columns].type != COLTYPE_NONE)
        ++columns;
    const SQLUSMALLINT blobColumn = SQLUSMALLINT(columns + 1);
    QString text;
    std::vector<uint8_t> blob;
    std::vector<uint8_t> piece(65536);
    SQLRETURN fetch;
    while ((fetch = SQLFetch(statement)) == SQL_SUCCESS || fetch == SQL_SUCCESS_WITH_INFO) {
        for (int j = 0; j < columns; ++j) {
            const SqlBinding& b = bindings[j];
            auto* address = static_cast<uint8_t*>(b.address);
            if (address && b.type >= COLTYPE_IDENTITY && b.type <= COLTYPE_JSON &&
                !ReadBoundColumn(statement, SQLUSMALLINT(j + 1), b, address, text, sql))
                return 0;
        }
        // The binary value in pieces until the driver has given it all; NULL is no bytes.
        blob.clear();
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(statement, blobColumn, SQL_C_BINARY, piece.data(),
                                            SQLLEN(piece.size()), &indicator);
            if (rc == SQL_NO_DATA || (OdbcSucceeded(rc) && indicator == SQL_NULL_DATA))
                break;
            if (!OdbcSucceeded(rc)) {
                ReportStatementDiagnostics(
                    statement, 878,
                    FormatString(QStringLiteral("DBase : error while getting data : '%s'"), sql));
                FreeStatement(statement);
                return 0;
            }
            const size_t got = (indicator == SQL_NO_TOTAL || size_t(indicator) > piece.size())
                                   ? piece.size()
                                   : size_t(indicator);
            blob.insert(blob.end(), piece.begin(), piece.begin() + std::ptrdiff_t(got));
            if (rc == SQL_SUCCESS)
                break;
        }
        if (!onRow(blob)) {
            FreeStatement(statement);
            return 1;
        }
    }
    return FinishQuery(statement, fetch != SQL_NO_DATA, sql);
}

int ODBC_Server::QueryRow(const QString& sql, const SqlBindingList& bindings) {
    uint32_t rows = 1;
    if (SqlGetData(sql, &rows, 0, nullptr, QString(), 0.0, 0.0, bindings) != 1)
        return 0;
    return int(rows);
}

int ODBC_Server::QueryArrays(const QString& sql, int maxRows, I_InfoWnd* progress,
                             const QString& progressText, double progressFrom, double progressTo,
                             const SqlBindingList& bindings) {
    uint32_t rows = uint32_t(maxRows);
    if (SqlGetData(sql, &rows, 0, progress, progressText, progressFrom, progressTo, bindings) != 1)
        return 0;
    return int(rows);
}

int ODBC_Server::QueryRecords(const QString& sql, uint64_t* rowCount, int rowStride, I_InfoWnd* progress,
                              const QString& progressText, double progressFrom, double progressTo,
                              const SqlBindingList& bindings) {
    uint32_t rows = uint32_t(*rowCount);
    const int r =
        SqlGetData(sql, &rows, rowStride, progress, progressText, progressFrom, progressTo, bindings);
    *rowCount = rows;
    return r;
}

int ODBC_Server::SqlGetTables() {
    Guard lock(m_Lock);
    SQLHSTMT statement = AllocStatement();
    if (statement == SQL_NULL_HSTMT)
        return 0;
    // A failed read counts as read too.
    m_TablesRead = 1;
    if (!IsConnected()) {
        ReportError(QStringLiteral("DBase : Cant read tables - not connected"));
        FreeStatement(statement);
        return 0;
    }
    m_Tables.clear();

    // Only the current database: without a catalog a server that holds several databases
    // lists the tables of all of them.
    std::array<SQLWCHAR, 258> catalog{};
    SQLINTEGER catalogBytes = 0;
    const bool haveCatalog =
        OdbcSucceeded(SQLGetConnectAttrW(m_hDbc, SQL_ATTR_CURRENT_CATALOG, catalog.data(),
                                         SQLINTEGER(sizeof(catalog) - sizeof(SQLWCHAR)), &catalogBytes)) &&
        catalog[0] != 0;
    SQLRETURN rc = InExchange([&] {
        return SQLTablesW(statement, haveCatalog ? catalog.data() : nullptr, haveCatalog ? SQL_NTS : 0,
                          nullptr, 0, nullptr, 0, nullptr, 0);
    });
    if (!OdbcSucceeded(rc)) {
        ReportStatementDiagnostics(statement, 513, QStringLiteral("DBase : error while doing SQLTables"));
        FreeStatement(statement);
        return 0;
    }
    std::array<SQLWCHAR, 129> name{};
    std::array<SQLWCHAR, 129> type{};
    SQLLEN nameLength = 0;
    SQLLEN typeLength = 0;
    if (!OdbcSucceeded(SQLBindCol(statement, 3, SQL_C_WCHAR, name.data(), sizeof(name), &nameLength))) {
        ReportStatementDiagnostics(statement, 519, QStringLiteral("DBase : error while binding tablename"));
        FreeStatement(statement);
        return 0;
    }
    if (!OdbcSucceeded(SQLBindCol(statement, 4, SQL_C_WCHAR, type.data(), sizeof(type), &typeLength))) {
        ReportStatementDiagnostics(statement, 525, QStringLiteral("DBase : error while binding tabletype"));
        FreeStatement(statement);
        return 0;
    }
    while (OdbcSucceeded(rc = SQLFetch(statement))) {
        name.back() = 0;
        type.back() = 0;
        const QString typeText = QString::fromUtf16(reinterpret_cast<const char16_t*>(type.data()));
        if (typeText.contains(u"SYSTEM"))
            continue;
        if (typeText.contains(u"TABLE"))
            m_Tables.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(name.data())));
    }
    // A fetch that failed ends a list that is not whole.
    const bool whole = rc == SQL_NO_DATA;
    if (!whole)
        ReportStatementDiagnostics(statement, 540, QStringLiteral("SqlGetTables EndRes?"));
    FreeStatement(statement);
    return whole ? 1 : 0;
}

bool ODBC_Server::TableExists(const QString& table, bool reread) {
    if (reread || m_TablesRead == 0)
        SqlGetTables();
    const QString prefix = QStringLiteral("[dbo].");
    const QString second = table.startsWith(prefix) ? table.mid(prefix.size()) : table;
    for (const QString& name : m_Tables) {
        if (name.compare(table, Qt::CaseInsensitive) == 0 || name.compare(second, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int ODBC_Server::ReadColumnNames(const QString& table, std::vector<QString>& names) {
    names.clear();
    Guard lock(m_Lock);
    SQLHSTMT statement = AllocStatement();
    if (statement == SQL_NULL_HSTMT)
        return 0;
    if (!OdbcSucceeded(
            SQLColumnsW(statement, nullptr, 0, nullptr, 0, OdbcText(table), SQL_NTS, nullptr, 0))) {
        ReportError(QStringLiteral("DBase : Err SqlColumns"));
        FreeStatement(statement);
        return 0;
    }
    SQLSMALLINT columns = 0;
    if (!OdbcSucceeded(SQLNumResultCols(statement, &columns))) {
        ReportError(QStringLiteral("DBase : SQLNumResultCols"));
        FreeStatement(statement);
        return 0;
    }
    SQLUSMALLINT nameColumn = 0;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        std::array<SQLWCHAR, 64> label{};
        SQLSMALLINT labelLength = 0, dataType = 0, digits = 0, nullable = 0;
        SQLULEN columnSize = 0;
        if (!OdbcSucceeded(SQLDescribeColW(statement, SQLUSMALLINT(c), label.data(),
                                           SQLSMALLINT(label.size()), &labelLength, &dataType, &columnSize,
                                           &digits, &nullable)))
            continue;
        label.back() = 0;
        if (QString::fromUtf16(reinterpret_cast<const char16_t*>(label.data()))
                .compare(u"COLUMN_NAME", Qt::CaseInsensitive) == 0) {
            nameColumn = SQLUSMALLINT(c);
            break;
        }
    }
    std::array<SQLWCHAR, 64> name{};
    SQLLEN nameLength = 0;
    if (OdbcSucceeded(SQLBindCol(statement, nameColumn, SQL_C_WCHAR, name.data(), 127, &nameLength))) {
        for (;;) {
            name.fill(0);
            if (!OdbcSucceeded(SQLFetch(statement)))
                break;
            name.back() = 0;
            names.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(name.data())));
        }
    }
    FreeStatement(statement);
    return 1;
}
