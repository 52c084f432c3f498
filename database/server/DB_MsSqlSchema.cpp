// The server back-end's tables: creating and upgrading them, their indexes, the statement
// helpers, and the one-row tables (information and collection state).
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"

#include <algorithm>

bool DB_MsSql_2008::ExecChanging(const QString& sql, const SqlBindingList& bindings) {
    int64_t changed = 0;
    return SqlPutDataCounted(sql, bindings, changed) == 1 && changed > 0;
}

bool DB_MsSql_2008::InsertWithId(const QString& table, const QStringList& columns,
                                 const SqlBindingList& bindings, int32_t& newId) {
    // The id is read on this connection before another statement of ours can run on it.
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    const QString sql = ServerInsertSql(Dialect(), table, columns);
    const QString lastId = ServerLastIdSql(Dialect());
    int32_t id = 0;
    if (lastId.isEmpty()) {
        if (SqlPutDataReadInt(sql, bindings, id) != 1)
            return false;
    } else if (SqlPutData(sql, bindings) != 1 || !Row(lastId, {{&id, 4, COLTYPE_INT}}) || id <= 0) {
        return false;
    }
    newId = id;
    return true;
}

bool DB_MsSql_2008::CountOf(const QString& fromWhere, int32_t& count) {
    count = 0;
    return Row(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere, {{&count, 4, COLTYPE_INT}});
}

bool DB_MsSql_2008::IndexExists(const QString& table, const QString& name) {
    std::vector<QString> names(256);
    const int rows = QueryArrays(ServerIndexListSql(Dialect(), table), int(names.size()), nullptr, QString(),
                                 0, 0, {{names.data(), sizeof(QString), COLTYPE_TEXT}});
    return std::any_of(names.begin(), names.begin() + std::max(rows, 0),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

int DB_MsSql_2008::CreateOrAlterTable(const t_TblDef& table, int upgradeFlag) {
    if (!ODBC_Server::TableExists(table.name, m_TablesRead == 0)) {
        if (!Exec(ServerCreateTableSql(Dialect(), table))) {
            ReportMessage(QStringLiteral("Failed to create table %s"), table.name);
            return 0;
        }
        m_TablesRead = 0;
        return 1;
    }
    std::vector<QString> stored;
    if (ReadColumnNames(table.name, stored) != 1)
        return 0;
    for (const t_ColDef& c : table.cols) {
        const bool present = std::any_of(stored.begin(), stored.end(), [&](const QString& n) {
            return n.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (!present && !Exec(ServerAddColumnSql(Dialect(), table.name, c))) {
            ReportMessage(QStringLiteral("Failed to add column %s to table %s"), c.name, table.name);
            return 0;
        }
    }
    if (upgradeFlag && Dialect() == ServerDialect::MsSql) {
        std::vector<QString> narrow(MAX_TABLE_COLUMNS * 4);
        const int rows = QueryArrays(
            QStringLiteral(
                "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '%1' AND "
                "DATA_TYPE IN ('nvarchar', 'varchar') AND CHARACTER_MAXIMUM_LENGTH BETWEEN 1 AND 2047;")
                .arg(table.name),
            int(narrow.size()), nullptr, QString(), 0, 0, {{narrow.data(), sizeof(QString), COLTYPE_TEXT}});
        for (int i = 0; i < rows; ++i)
            if (!Exec(ServerWidenTextColumnSql(table.name, narrow[size_t(i)])))
                return 0;
    }
    return 1;
}

int DB_MsSql_2008::CreateTableIndexes(const t_TblDef& table) {
    for (const ServerIndex& index : ServerIndexes(Dialect(), table)) {
        if (IndexExists(table.name, index.name))
            continue;
        if (!Exec(index.sql))
            return 0;
    }
    return 1;
}

bool DB_MsSql_2008::LacksCellIdIndexes() {
    for (const ServerIndex& index : ServerCellIdIndexes(Dialect()))
        if (ODBC_Server::TableExists(index.table, m_TablesRead == 0) && !IndexExists(index.table, index.name))
            return true;
    return false;
}

int DB_MsSql_2008::CreateCellIdIndexes() {
    for (const ServerIndex& index : ServerCellIdIndexes(Dialect())) {
        if (!ODBC_Server::TableExists(index.table, m_TablesRead == 0) || IndexExists(index.table, index.name))
            continue;
        if (!Exec(index.sql))
            return 0;
    }
    return 1;
}

bool DB_MsSql_2008::SetIdentityInsert(const t_TblDef& table, bool on) {
    const QString sql = ServerIdentityInsertSql(Dialect(), table.name, on);
    return sql.isEmpty() || Exec(sql);
}

bool DB_MsSql_2008::DropTable(const QString& table) {
    // A list that could not be read tells nothing: the table may be there still.
    bool exists = false;
    if (!ReadTableExists(table, exists))
        return false;
    if (!exists)
        return true;
    const bool ok = Exec(QStringLiteral("DROP TABLE %1;").arg(table));
    m_TablesRead = 0;
    return ok;
}

bool DB_MsSql_2008::TableExists(const QString& table) {
    return ODBC_Server::TableExists(table, true);
}

bool DB_MsSql_2008::ReadTableExists(const QString& table, bool& exists) {
    exists = false;
    if (SqlGetTables() != 1)
        return false;
    exists = ODBC_Server::TableExists(table, false);
    return true;
}

bool DB_MsSql_2008::CountRows(const t_TblDef& table, int& count) {
    int32_t n = 0;
    if (!CountOf(table.name, n))
        return false;
    count = n;
    return true;
}

// --- The information table ---

bool DB_MsSql_2008::ReadLastInfoId(int32_t& id) {
    id = 0;
    return Row(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(Tbl_Info.name), {{&id, 4, COLTYPE_INT}});
}

I_Db::VersionRead DB_MsSql_2008::ReadStoredVersion(int& version, int& programVersion, int& routeFormat) {
    // The table list is read afresh: a list that could not be read is no answer.
    if (SqlGetTables() != 1)
        return VersionRead::Failed;
    if (!ODBC_Server::TableExists(Tbl_Info.name, false))
        return VersionRead::None;
    // An older table gets its missing columns first.
    if (CreateOrAlterTable(Tbl_Info, 0) != 1)
        return VersionRead::Failed;
    int32_t id = 0;
    uint32_t rows = 1;
    if (SqlGetData(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(Tbl_Info.name), &rows, 0, nullptr, QString(),
                   0, 0, {{&id, 4, COLTYPE_INT}}) != 1)
        return VersionRead::Failed;
    if (rows == 0 || id <= 0)
        return VersionRead::None;
    int32_t row[3] = {0, 0, 0};
    rows = 1;
    if (SqlGetData(QStringLiteral("SELECT Version, Orvex_Version, Route_Format FROM %1 WHERE ID = %2;")
                       .arg(Tbl_Info.name)
                       .arg(id),
                   &rows, 0, nullptr, QString(), 0, 0,
                   {{&row[0], 4, COLTYPE_INT}, {&row[1], 4, COLTYPE_INT}, {&row[2], 4, COLTYPE_INT}}) != 1)
        return VersionRead::Failed;
    // The row of the highest ID gone in between: another workstation removed it.
    if (rows == 0)
        return VersionRead::Failed;
    version = row[0];
    programVersion = row[1];
    routeFormat = row[2];
    return VersionRead::Read;
}

int DB_MsSql_2008::WriteVersion(int version, int programVersion) {
    const QString& t = Tbl_Info.name;
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    int32_t count = 0;
    if (!CountOf(t, count)) {
        ReportMessage(QStringLiteral("Failed to read database version"));
        return 0;
    }
    int32_t id = 0;
    if (count > 0 && (!ReadLastInfoId(id) || id <= 0)) {
        ReportMessage(QStringLiteral("Failed to load last id from info table"));
        return 0;
    }
    // The reads take the row with the highest ID: keep it, with its online lock and XML.
    if (count > 1 && !Exec(QStringLiteral("DELETE FROM %1 WHERE ID <> %2;").arg(t).arg(id))) {
        ReportMessage(QStringLiteral("Failed to delete items in info table"));
        return 0;
    }
    int32_t v = version;
    int32_t pv = programVersion;
    int32_t rf = m_RouteFormat;
    if (count == 0) {
        int32_t newId = 0;
        return InsertWithId(t,
                            {QStringLiteral("Version"), QStringLiteral("Orvex_Version"),
                             QStringLiteral("Route_Format")},
                            {{&v, 4, COLTYPE_INT}, {&pv, 4, COLTYPE_INT}, {&rf, 4, COLTYPE_INT}}, newId)
                   ? 1
                   : 0;
    }
    if (!ExecChanging(
            QStringLiteral("UPDATE %1 SET Version=?, Orvex_Version=? WHERE ID = %2;").arg(t).arg(id),
            {{&v, 4, COLTYPE_INT}, {&pv, 4, COLTYPE_INT}})) {
        ReportMessage(QStringLiteral("Failed to update database version"));
        return 0;
    }
    return 1;
}

bool DB_MsSql_2008::ReadOnlineLock(QString& text) {
    int32_t id = 0;
    if (!ReadLastInfoId(id) || id <= 0)
        return false;
    text.clear();
    return Row(QStringLiteral("SELECT OnlineLock FROM %1 WHERE ID = %2;").arg(Tbl_Info.name).arg(id),
               {{&text, 0, COLTYPE_TEXT}});
}

int DB_MsSql_2008::WriteOnlineLock(const QString& text) {
    int32_t id = 0;
    if (!ReadLastInfoId(id))
        return 0;
    if (id <= 0) {
        ReportMessage(QStringLiteral("Row count in TBL_INFO is zero"));
        return 0;
    }
    QString value = text;
    if (text.isEmpty())
        return ExecBound(QStringLiteral("UPDATE %1 SET OnlineLock=? WHERE ID=%2;").arg(Tbl_Info.name).arg(id),
                         {{&value, 0, COLTYPE_TEXT}})
                   ? 1
                   : 0;
    // The changed-row count decides: another machine's lock leaves the row as it is.
    int64_t changed = 0;
    if (SqlPutDataCounted(ServerTakeOnlineLockSql(Dialect(), Tbl_Info.name, id),
                          {{&value, 0, COLTYPE_TEXT}, {&value, 0, COLTYPE_TEXT}}, changed) != 1)
        return 0;
    return changed > 0 ? 1 : 0;
}

bool DB_MsSql_2008::ReadInfoXml(QString& xml) {
    int32_t count = 0;
    if (!CountOf(Tbl_Info.name, count)) {
        // A bounded wait that ran out is its caller's to tell.
        if (!(m_bLockWaitBounded && m_bLockWaitRanOut))
            ReportMessage(QStringLiteral("Failed to read database version"));
        return false;
    }
    if (count < 1)
        return false;
    // Of several rows (two writers that each found the table empty) the reads take the one with
    // the highest ID, as the version and the online lock do.
    xml.clear();
    return Row(QStringLiteral("SELECT XmlInfo FROM %1 ORDER BY ID DESC;").arg(Tbl_Info.name),
               {{&xml, 0, COLTYPE_TEXT}});
}

bool DB_MsSql_2008::ReadInfoXmlForUpdate(QString& xml) {
    // Counted and read as by ReadInfoXml, then read again by a locking read: the row as last
    // committed, kept from other writers until the transaction ends.
    const QString sql =
        Dialect() == ServerDialect::MsSql
            ? QStringLiteral("SELECT XmlInfo FROM %1 WITH (UPDLOCK, HOLDLOCK) ORDER BY ID DESC;")
            : QStringLiteral("SELECT XmlInfo FROM %1 ORDER BY ID DESC FOR UPDATE;");
    if (!ReadInfoXml(xml))
        return false;
    xml.clear();
    return Row(sql.arg(Tbl_Info.name), {{&xml, 0, COLTYPE_TEXT}});
}

int DB_MsSql_2008::ConnectionLockWaitS() const {
    const int answerS = m_bLongWaitsConnected ? ServerLongWorkWaitS() : ServerReadWaitS();
    return std::max(1, answerS * 4 / 5);
}

QString DB_MsSql_2008::SessionLockWaitsText() const {
    return QStringLiteral("SESSION innodb_lock_wait_timeout = %1, lock_wait_timeout = %1")
        .arg(ConnectionLockWaitS());
}

bool DB_MsSql_2008::BoundLockWait(int seconds) {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    m_bLockWaitBounded = seconds > 0;
    m_LockWaitBoundS = seconds;
    m_bLockWaitRanOut = false;
    m_bLockWaitOnce = false;
    m_bLockWaitsToStop = false;
    if (!ODBC_Server::IsConnected())
        return false;
    const QString value = QString::number(seconds);
    switch (Dialect()) {
    case ServerDialect::MsSql:
        // Milliseconds; -1 waits as long as the lock is held.
        return Exec(QStringLiteral("SET LOCK_TIMEOUT %1;").arg(seconds > 0 ? seconds * 1000 : -1));
    case ServerDialect::MySql:
        // Row locks and table locks (LOCK TABLES, schema changes) each have their own wait;
        // DEFAULT gives the session the server's values again.
        return Exec(seconds > 0 ? QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, "
                                                 "lock_wait_timeout = %1;")
                                      .arg(value)
                                : QStringLiteral("SET %1;").arg(SessionLockWaitsText()));
    case ServerDialect::Dm8:
        break;
    }
    return false;
}

void DB_MsSql_2008::StopLockWaits() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    if (!m_bLockWaitBounded || !ODBC_Server::IsConnected())
        return;
    switch (Dialect()) {
    case ServerDialect::MsSql:
        Exec(QStringLiteral("SET LOCK_TIMEOUT 0;"));
        break;
    case ServerDialect::MySql:
        // MySQL takes 1 s as its least.
        Exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 0, lock_wait_timeout = 0;"));
        break;
    case ServerDialect::Dm8:
        break;
    }
}

int DB_MsSql_2008::WriteInfoXml(const QString& xml) {
    const QString& t = Tbl_Info.name;
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    int32_t count = 0;
    if (!CountOf(t, count)) {
        if (!(m_bLockWaitBounded && m_bLockWaitRanOut))
            ReportMessage(QStringLiteral("Failed to read database version"));
        return 0;
    }
    QString value = xml;
    if (count == 0) {
        int32_t newId = 0;
        return InsertWithId(t, {QStringLiteral("XmlInfo")}, {{&value, 0, COLTYPE_TEXT}}, newId) ? 1 : 0;
    }
    int32_t id = 0;
    if (!ReadLastInfoId(id) || id <= 0) {
        ReportMessage(QStringLiteral("Failed to load last id from info table"));
        return 0;
    }
    if (!ExecChanging(QStringLiteral("UPDATE %1 SET XmlInfo=? WHERE ID = %2;").arg(t).arg(id),
                      {{&value, 0, COLTYPE_TEXT}})) {
        ReportMessage(QStringLiteral("Failed to update TBL_INFO xmlInfo"));
        return 0;
    }
    return 1;
}

bool DB_MsSql_2008::ReadCollectionState(int& viewOnly, int& statIntervalS, int& dynIntervalS) {
    int32_t row[3] = {0, 60, 3600};
    int32_t count = 0;
    if (!CountOf(Tbl_Vigilo.name, count))
        return false;
    if (count > 0 &&
        !Row(QStringLiteral("SELECT ViewOnly, StatInterval, DynInterval FROM %1;").arg(Tbl_Vigilo.name),
             {{&row[0], 4, COLTYPE_INT}, {&row[1], 4, COLTYPE_INT}, {&row[2], 4, COLTYPE_INT}}))
        return false;
    if (count == 0)
        row[0] = 0;
    viewOnly = row[0];
    statIntervalS = row[1];
    dynIntervalS = row[2];
    return true;
}

int DB_MsSql_2008::WriteCollectionState(int viewOnly, int statIntervalS, int dynIntervalS) {
    const QString& t = Tbl_Vigilo.name;
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    int32_t count = 0;
    if (!CountOf(t, count))
        return 0;
    SQL_TIMESTAMP_STRUCT now = GetLocalSqlTimestamp();
    int32_t v = viewOnly, s = statIntervalS, d = dynIntervalS;
    const SqlBindingList bindings{{&v, 4, COLTYPE_INT},
                                  {&now, sizeof now, COLTYPE_DATETIME},
                                  {&s, 4, COLTYPE_INT},
                                  {&d, 4, COLTYPE_INT}};
    if (count > 0)
        return ExecBound(QStringLiteral(
                             "UPDATE %1 SET ViewOnly = ?, ChangeTime = ?, StatInterval=?, DynInterval=?;")
                             .arg(t),
                         bindings)
                   ? 1
                   : 0;
    int32_t newId = 0;
    return InsertWithId(t,
                        {QStringLiteral("ViewOnly"), QStringLiteral("ChangeTime"),
                         QStringLiteral("StatInterval"), QStringLiteral("DynInterval")},
                        bindings, newId)
               ? 1
               : 0;
}
