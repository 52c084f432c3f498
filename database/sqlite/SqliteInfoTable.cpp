// The two one-row tables of a SQLite database: the information table and the collection
// state.
#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"

bool DB_SQLite::CountTableRows(const QString& table, int32_t& count) {
    count = 0;
    return QueryRow(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table), {{&count, 4, COLTYPE_INT}});
}

bool DB_SQLite::CountInfoRows(int32_t& count, const QString& failureText) {
    if (CountTableRows(Tbl_Info.name, count))
        return true;
    ReportError(failureText, -1);
    return false;
}

bool DB_SQLite::ReadLastInfoId(int32_t& id) {
    id = 0;
    return QueryRow(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(Tbl_Info.name), {{&id, 4, COLTYPE_INT}});
}

I_Db::VersionRead DB_SQLite::ReadStoredVersion(int& version, int& programVersion, int& routeFormat) {
    const QString& t = Tbl_Info.name;
    // A count gives a row whenever it runs: no row is a failed statement.
    int32_t tables = 0;
    if (!QueryRow(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='%1';").arg(t),
            {{&tables, 4, COLTYPE_INT}}))
        return VersionRead::Failed;
    if (tables == 0)
        return VersionRead::None;
    // An older table gets its missing columns first.
    if (CreateOrAlterTable(Tbl_Info, 0) != 1)
        return VersionRead::Failed;
    int32_t rows = 0;
    if (!CountTableRows(t, rows))
        return VersionRead::Failed;
    if (rows == 0)
        return VersionRead::None;
    int32_t row[3] = {0, 0, 0};
    if (!QueryRow(
            QStringLiteral(
                "SELECT Version, Orvex_Version, Route_Format FROM %1 WHERE ID=(SELECT max(ID) FROM %1);")
                .arg(t),
            {{&row[0], 4, COLTYPE_INT}, {&row[1], 4, COLTYPE_INT}, {&row[2], 4, COLTYPE_INT}}))
        return VersionRead::Failed;
    version = row[0];
    programVersion = row[1];
    routeFormat = row[2];
    return VersionRead::Read;
}

int DB_SQLite::WriteVersion(int version, int programVersion) {
    const QString& t = Tbl_Info.name;
    int32_t count = 0;
    if (!CountInfoRows(count, QStringLiteral("Failed to read database version")))
        return 0;
    if (count > 1) {
        // The reads take the row with the highest ID: keep it, with its online lock and XML.
        if (!Execute(QStringLiteral("DELETE FROM %1 WHERE ID <> (SELECT MAX(ID) FROM %1);").arg(t))) {
            ReportError(QStringLiteral("Failed to delete items in info table"), -1);
            return 0;
        }
        count = 1;
    }
    if (count == 0) {
        int32_t newId = 0;
        return ExecuteInsert(
            QStringLiteral("INSERT INTO %1(Version, Orvex_Version,Route_Format) VALUES(?, ?, ?);").arg(t),
            {{&version, 4, COLTYPE_INT}, {&programVersion, 4, COLTYPE_INT}, {&m_RouteFormat, 4, COLTYPE_INT}},
            newId);
    }
    int32_t id = 0;
    if (!ReadLastInfoId(id)) {
        ReportError(QStringLiteral("Failed to load last id from info table"), -1);
        return 0;
    }
    if (id <= 0)
        return 0;
    if (!ExecuteBound(
            QStringLiteral("UPDATE %1 SET Version=?, Orvex_Version=? WHERE ID = %2;").arg(t).arg(id),
            {{&version, 4, COLTYPE_INT}, {&programVersion, 4, COLTYPE_INT}})) {
        ReportError(QStringLiteral("Failed to update database version"), -1);
        return 0;
    }
    return 1;
}

bool DB_SQLite::ReadOnlineLock(QString& text) {
    return QueryRow(
        QStringLiteral("SELECT OnlineLock FROM %1 WHERE ID=(SELECT max(ID) FROM %1);").arg(Tbl_Info.name),
        {{&text, 8, COLTYPE_TEXT}});
}

int DB_SQLite::WriteOnlineLock(const QString& text) {
    const QString& t = Tbl_Info.name;
    int32_t count = 0;
    if (!CountInfoRows(count, QStringLiteral("Failed to call _SetOnlineLock")))
        return 0;
    // Of several rows the one with the greatest ID is written, as every read takes it.
    if (count > 1)
        LogNote(QStringLiteral("Too much row in TBL_INFO"));
    else if (count == 0) {
        ReportError(QStringLiteral("Row count in TBL_INFO is zero"), -1);
        return 0;
    }
    int32_t id = 0;
    if (!ReadLastInfoId(id) || id <= 0)
        return 0;
    QString value = text;
    return ExecuteBound(QStringLiteral("UPDATE %1 SET OnlineLock=? WHERE ID=%2;").arg(t).arg(id),
                        {{&value, 0, COLTYPE_TEXT}});
}

bool DB_SQLite::BoundLockWait(int seconds) {
    BoundBusyWait(seconds * 1000);
    return CSqliteDb::IsConnected();
}

bool DB_SQLite::ReadInfoXml(QString& xml) {
    const QString& t = Tbl_Info.name;
    int32_t count = 0;
    if (!CountInfoRows(count, QStringLiteral("Failed to read database version")))
        return false;
    // Of several rows the reads take the one with the highest ID.
    if (count < 1)
        return false;
    return QueryRow(QStringLiteral("SELECT XmlInfo FROM %1 WHERE ID = (SELECT max(ID) FROM %1);").arg(t),
                    {{&xml, 0, COLTYPE_TEXT}});
}

int DB_SQLite::WriteInfoXml(const QString& xml) {
    const QString& t = Tbl_Info.name;
    int32_t count = 0;
    if (!CountInfoRows(count, QStringLiteral("Failed to read database version")))
        return 0;
    QString value = xml;
    if (count == 0) {
        int32_t newId = 0;
        return ExecuteInsert(QStringLiteral("INSERT INTO %1(XmlInfo) VALUES(?);").arg(t),
                             {{&value, 0, COLTYPE_TEXT}}, newId);
    }
    int32_t id = 0;
    if (!ReadLastInfoId(id)) {
        ReportError(QStringLiteral("Failed to load last id from info table"), -1);
        return 0;
    }
    // No row of that id: nothing was written.
    if (id <= 0)
        return 0;
    if (!ExecuteBound(QStringLiteral("UPDATE %1 SET XmlInfo=? WHERE ID = %2;").arg(t).arg(id),
                      {{&value, 0, COLTYPE_TEXT}})) {
        ReportError(QStringLiteral("Failed to update TBL_INFO xmlInfo"), -1);
        return 0;
    }
    return 1;
}

bool DB_SQLite::ReadCollectionState(int& viewOnly, int& statIntervalS, int& dynIntervalS) {
    int32_t row[3] = {0, 0, 0};
    uint64_t rows = 1;
    if (!QueryRows(QStringLiteral("SELECT ViewOnly, StatInterval, DynInterval FROM %1;").arg(Tbl_Vigilo.name),
                   &rows, 4, nullptr, QString(), 0, 1,
                   {{&row[0], 4, COLTYPE_INT}, {&row[1], 4, COLTYPE_INT}, {&row[2], 4, COLTYPE_INT}}))
        return false;
    if (rows == 0) {
        viewOnly = 0;
        statIntervalS = 60;
        dynIntervalS = 3600;
        return true;
    }
    viewOnly = row[0];
    statIntervalS = row[1];
    dynIntervalS = row[2];
    return true;
}

int DB_SQLite::WriteCollectionState(int viewOnly, int statIntervalS, int dynIntervalS) {
    const QString& t = Tbl_Vigilo.name;
    int32_t count = 0;
    if (!CountTableRows(t, count))
        return 0;
    SQL_TIMESTAMP_STRUCT now = GetLocalSqlTimestamp();
    const SqlBindingList bindings{{&viewOnly, 4, COLTYPE_INT},
                                  {&now, 16, COLTYPE_DATETIME},
                                  {&statIntervalS, 4, COLTYPE_INT},
                                  {&dynIntervalS, 4, COLTYPE_INT}};
    if (count > 0)
        return ExecuteBound(
            QStringLiteral("UPDATE %1 SET ViewOnly = ?, ChangeTime = ?, StatInterval=?, DynInterval=?;")
                .arg(t),
            bindings);
    int32_t newId = 0;
    return ExecuteInsert(
        QStringLiteral("INSERT INTO %1(ViewOnly, ChangeTime, StatInterval, DynInterval) VALUES (?,?,?,?);")
            .arg(t),
        bindings, newId);
}
