/*
 * Builds the SQL and ODBC connection texts for three server families from a dialect, the schema's
 * table definitions and a login. The functions only return text: they send nothing and keep no
 * state beyond a constant set of names. Column names pass through ServerIdent and column types
 * through ServerColumnType, so quoting and typing are decided in one place each, while table names
 * go in as given. An empty text means that the dialect has no statement for that step and there is
 * nothing to run.
 */
#include "database/server/ServerSql.h"

#include "database/odbc/LegacyConnectors.h"
#include "database/schema/ColumnTypeNames.h"
#include "database/schema/SchemaTables.h"

#include <QSet>

#include <algorithm>

namespace {

// Column names of the schema that one of the servers reads as a word of its SQL.
const QSet<QString>& ReservedNames() {
    // ServerIdent lowers a name before it looks here, so each entry must be lower case or it is
    // never found.
    static const QSet<QString> names{
        QStringLiteral("interval"), QStringLiteral("groups"), QStringLiteral("input"),
        QStringLiteral("time"),     QStringLiteral("type"),   QStringLiteral("text"),
        QStringLiteral("size"),     QStringLiteral("value"),  QStringLiteral("data"),
        QStringLiteral("count"),    QStringLiteral("source"), QStringLiteral("ref")};
    return names;
}

// The closing semicolon lets the callers append one attribute after another; only the value is
// quoted, so the key must be a plain keyword.
QString Attribute(const QString& key, const QString& value) {
    return key + u'=' + OdbcAttributeValue(value) + u';';
}

} // namespace

// The MySQL key type carries PRIMARY KEY itself, because MySQL accepts an AUTO_INCREMENT column
// only as a key. The DM8 key type has none: ServerIndexes adds it afterwards as a constraint.
QString ServerColumnType(ServerDialect dialect, int colType) {
    static constexpr ColumnTypeNames kMsSql{u"INT IDENTITY(1,1)", u"NVARCHAR(MAX)", u"INT",
                                            u"FLOAT(53)",         u"DATETIME",      u"VARBINARY(MAX)"};
    // A MySQL time is nullable: a time not given stays unknown instead of becoming the insert's.
    static constexpr ColumnTypeNames kMySql{u"INT NOT NULL AUTO_INCREMENT PRIMARY KEY",
                                            u"LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci",
                                            u"INT",
                                            u"DOUBLE",
                                            u"TIMESTAMP(3) NULL DEFAULT CURRENT_TIMESTAMP(3)",
                                            u"LONGBLOB"};
    static constexpr ColumnTypeNames kDm8{
        u"INTEGER NOT NULL IDENTITY(1,1)", u"TEXT", u"INTEGER", u"DOUBLE", u"TIMESTAMP", u"BLOB"};
    switch (dialect) {
    case ServerDialect::MsSql:
        return kMsSql.Of(colType);
    case ServerDialect::MySql:
        return kMySql.Of(colType);
    case ServerDialect::Dm8:
        return kDm8.Of(colType);
    }
    return QString();
}

// The name keeps its case and is quoted only when reserved: "Type" becomes [Type], `Type` or
// "Type", while "CellId" stays bare. Quote characters inside a name are not doubled, which is
// enough because a listed name has none.
QString ServerIdent(ServerDialect dialect, const QString& name) {
    if (!ReservedNames().contains(name.toLower()))
        return name;
    switch (dialect) {
    case ServerDialect::MsSql:
        return u'[' + name + u']';
    case ServerDialect::MySql:
        return u'`' + name + u'`';
    case ServerDialect::Dm8:
        return u'"' + name + u'"';
    }
    return name;
}

bool IsPlainServerName(const QString& name) {
    if (name.isEmpty() || name.size() > 64)
        return false;
    // isLetterOrNumber also accepts letters and digits of other scripts, so the bound of 128 is
    // what keeps the name to ASCII.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return false;
    return true;
}

// The columns keep the order of the definition. Indexes are not part of this text; they come from
// ServerIndexes, on DM8 together with the primary key.
QString ServerCreateTableSql(ServerDialect dialect, const t_TblDef& table) {
    QStringList columns;
    for (const t_ColDef& c : table.cols)
        columns << ServerIdent(dialect, c.name) + u' ' + ServerColumnType(dialect, c.type);
    return QStringLiteral("CREATE TABLE %1 (%2);").arg(table.name, columns.join(QStringLiteral(", ")));
}

QString ServerAddColumnSql(ServerDialect dialect, const QString& table, const t_ColDef& column) {
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3;")
        .arg(table, ServerIdent(dialect, column.name), ServerColumnType(dialect, column.type));
}

// Takes no dialect because the statement is SQL Server's own, so the column is quoted in brackets.
QString ServerWidenTextColumnSql(const QString& table, const QString& column) {
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 NVARCHAR(MAX);")
        .arg(table, ServerIdent(ServerDialect::MsSql, column));
}

// With ID (the identity) and CellId flagged in a table T, DM8 gets two statements, IX_T_ID as
// primary key and IX_T_CellId as an index; the other servers get one index IX_T over (ID, CellId),
// in column order.
std::vector<ServerIndex> ServerIndexes(ServerDialect dialect, const t_TblDef& table) {
    std::vector<ServerIndex> out;
    if (dialect == ServerDialect::Dm8) {
        for (const t_ColDef& c : table.cols) {
            if (!c.indexed)
                continue;
            const QString name = QStringLiteral("IX_%1_%2").arg(table.name, c.name);
            const QString column = ServerIdent(dialect, c.name);
            // The key's constraint takes the same name pattern as an index, so one rule gives the
            // names for all flagged columns.
            if (c.type == COLTYPE_IDENTITY)
                out.push_back({name,
                               QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3);")
                                   .arg(table.name, name, column),
                               table.name});
            else
                out.push_back({name,
                               QStringLiteral("CREATE INDEX %1 ON %2 (%3);").arg(name, table.name, column),
                               table.name});
        }
        return out;
    }
    QStringList columns;
    for (const t_ColDef& c : table.cols)
        if (c.indexed)
            columns << ServerIdent(dialect, c.name);
    // Without a flagged column the statement would have empty parentheses, which no server
    // accepts.
    if (columns.isEmpty())
        return out;
    const QString name = QStringLiteral("IX_") + table.name;
    out.push_back({name,
                   QStringLiteral("CREATE INDEX %1 ON %2 (%3);")
                       .arg(name, table.name, columns.join(QStringLiteral(", "))),
                   table.name});
    return out;
}

// A combined index helps a search only from its leading column on, so a lookup by an owner's id
// needs an index that starts with that id.
std::vector<ServerIndex> ServerCellIdIndexes(ServerDialect dialect) {
    std::vector<ServerIndex> out;
    for (const t_OwnerIndex& index : GetOwnerIndexes()) {
        const t_TblDef& table = *index.table;
        QString name = QStringLiteral("IX_%1_%2").arg(table.name, index.Suffix());
        if (dialect == ServerDialect::Dm8) {
            // DM8 has an index a flagged column already.
            const auto own = std::find_if(table.cols.begin(), table.cols.end(),
                                          [&](const t_ColDef& c) { return c.name == index.columns.front(); });
            if (own != table.cols.end() && own->indexed)
                continue;
            // On DM8 the name is built from the first column alone, as in ServerIndexes. It cannot
            // meet a name made there for this table, since a flagged first column was skipped just
            // above.
            name = QStringLiteral("IX_%1_%2").arg(table.name, index.columns.front());
        } else if (dialect == ServerDialect::MySql && &table == &Tbl_Cell_Dyns) {
            // The table is recognised by its address, so the index list has to refer to the global
            // definition itself and not to a copy.
            name = QStringLiteral("IX_Tbl_Cell_Dyns_CellIndex");
        }
        QStringList columns;
        for (const QString& c : index.columns)
            columns << ServerIdent(dialect, c);
        out.push_back({name,
                       QStringLiteral("CREATE INDEX %1 ON %2 (%3);")
                           .arg(name, table.name, columns.join(QStringLiteral(", "))),
                       table.name});
    }
    return out;
}

// The table name stands inside a quoted SQL literal without escaping, so it must contain no
// apostrophe.
QString ServerIndexListSql(ServerDialect dialect, const QString& table) {
    switch (dialect) {
    // SQL Server lists a table without a clustered index as a row with a null name, which the last
    // condition leaves out.
    case ServerDialect::MsSql:
        return QStringLiteral(
                   "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID('%1') AND name IS NOT NULL;")
            .arg(table);
    // STATISTICS has one row for each column of an index, so without DISTINCT a combined index
    // would be listed several times.
    case ServerDialect::MySql:
        return QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                              "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1';")
            .arg(table);
    case ServerDialect::Dm8:
        return QStringLiteral("SELECT INDEX_NAME FROM USER_INDEXES WHERE UPPER(TABLE_NAME) = UPPER('%1');")
            .arg(table);
    }
    return QString();
}

// SQL Server allows this setting for one table at a time in a session, so ON for one table must be
// followed by OFF before the next table's ON.
QString ServerIdentityInsertSql(ServerDialect dialect, const QString& table, bool on) {
    if (dialect == ServerDialect::MySql)
        return QString();
    return QStringLiteral("SET IDENTITY_INSERT %1 %2;")
        .arg(table, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

QString ServerInsertSql(ServerDialect dialect, const QString& table, const QStringList& columns) {
    QStringList names;
    QStringList marks;
    for (const QString& c : columns) {
        names << ServerIdent(dialect, c);
        marks << QStringLiteral("?");
    }
    const QString joined = names.join(QStringLiteral(", "));
    const QString values = marks.join(QStringLiteral(", "));
    if (dialect == ServerDialect::MsSql) {
        if (columns.isEmpty())
            return QStringLiteral("INSERT INTO %1 OUTPUT INSERTED.ID DEFAULT VALUES;").arg(table);
        return QStringLiteral("INSERT INTO %1 (%2) OUTPUT INSERTED.ID VALUES (%3);")
            .arg(table, joined, values);
    }
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 () VALUES ();").arg(table);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(table, joined, values);
}

// The id belongs to the session, so the query must run on the connection that made the insert and
// before that connection inserts again.
QString ServerLastIdSql(ServerDialect dialect) {
    switch (dialect) {
    case ServerDialect::MsSql:
        return QString();
    case ServerDialect::MySql:
        return QStringLiteral("SELECT LAST_INSERT_ID();");
    case ServerDialect::Dm8:
        return QStringLiteral("SELECT @@IDENTITY;");
    }
    return QString();
}

// Pass select without a closing semicolon and order without the words ORDER BY. The numbers are
// filled in after these texts, so neither text may contain a percent sign followed by a digit,
// which would be taken for a placeholder.
QString ServerPagedSelectSql(ServerDialect dialect, const QString& select, const QString& order,
                             int64_t offset, int64_t count) {
    if (dialect == ServerDialect::MsSql)
        return QStringLiteral("%1 ORDER BY %2 OFFSET %3 ROWS FETCH NEXT %4 ROWS ONLY;")
            .arg(select, order)
            .arg(offset)
            .arg(count);
    // The count comes first here: offset 200 and count 50 give "LIMIT 50 OFFSET 200", where SQL
    // Server gets "OFFSET 200 ROWS FETCH NEXT 50 ROWS ONLY".
    return QStringLiteral("%1 ORDER BY %2 LIMIT %3 OFFSET %4;").arg(select, order).arg(count).arg(offset);
}

// Test and write are one statement, so two stations cannot both find the lock empty and take it.
// The number of rows it reports tells whether the lock was taken.
QString ServerTakeOnlineLockSql(ServerDialect, const QString& table, int id) {
    return QStringLiteral("UPDATE %1 SET OnlineLock=? WHERE ID=%2 AND "
                          "(OnlineLock IS NULL OR OnlineLock='' OR OnlineLock=?);")
        .arg(table)
        .arg(id);
}

// "db1:3307" gives db1 and 3307. Both outputs are set before the first return, so a text without a
// usable port, such as "db1", "db1:0" or "::1", comes back whole (trimmed) with port 0.
void SplitHostPort(const QString& server, QString& host, int& port) {
    host = server.trimmed();
    port = 0;
    const qsizetype colon = host.lastIndexOf(u':');
    // A bare IPv6 address has several colons and no port.
    if (colon <= 0 || host.indexOf(u':') != colon)
        return;
    bool ok = false;
    const int value = host.mid(colon + 1).toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return;
    port = value;
    host = host.left(colon);
}

// The server text goes in unsplit, since SQL Server's "host,port" form is part of the SERVER
// value. A trusted login leaves out user and password even when they are filled in.
QString MsSqlConnectionText(const ServerLogin& login) {
    QString text = QStringLiteral("DRIVER={%1};").arg(OdbcDriverValue(login.driver));
    text += Attribute(QStringLiteral("SERVER"), login.server);
    if (!login.database.isEmpty())
        text += Attribute(QStringLiteral("DATABASE"), login.database);
    if (login.trusted) {
        text += QStringLiteral("Trusted_Connection=yes;");
    } else {
        text += Attribute(QStringLiteral("UID"), login.user);
        text += Attribute(QStringLiteral("PWD"), login.password);
    }
    if (login.encrypt)
        text += QStringLiteral("Encrypt=yes;TrustServerCertificate=%1;")
                    .arg(login.trustCert ? QStringLiteral("yes") : QStringLiteral("no"));
    return text;
}

QString MySqlConnectionText(const ServerLogin& login) {
    QString host;
    int port = 0;
    SplitHostPort(login.server, host, port);
    QString text = QStringLiteral("DRIVER={%1};").arg(OdbcDriverValue(login.driver));
    text += Attribute(QStringLiteral("SERVER"), host);
    // Without a port the attribute is left out, so the driver uses its default.
    if (port > 0)
        text += QStringLiteral("PORT=%1;").arg(port);
    if (!login.database.isEmpty())
        text += Attribute(QStringLiteral("DATABASE"), login.database);
    text += Attribute(QStringLiteral("UID"), login.user);
    text += Attribute(QStringLiteral("PWD"), login.password);
    // Counting matched rows matters for ServerTakeOnlineLockSql: taking a lock again with the same
    // text changes nothing, and a count of changed rows would be 0, just as for a lock held by
    // another.
    text += QStringLiteral("OPTION=2;");
    if (login.encrypt)
        text += login.trustCert ? QStringLiteral("FORCETLS=1;") : QStringLiteral("SSLVERIFY=1;");
    // The driver's name alone decides the spelling of the waits: any name that does not start with
    // MariaDB gets MySQL's keywords.
    const bool mariaDb = login.driver.startsWith(QStringLiteral("MariaDB"), Qt::CaseInsensitive);
    // MySQL's driver names no connect time-out of its own.
    if (login.connectWaitS > 0 && mariaDb)
        text += QStringLiteral("CONN_TIMEOUT=%1;").arg(login.connectWaitS);
    // A bound of 10 s goes to MariaDB as 10 and to MySQL as (10 + 2) / 3 = 4, at most 12 s over
    // three tries. Rounding up also keeps a bound of 1 s from becoming 0, which would mean no
    // bound.
    if (login.readWaitS > 0)
        text += mariaDb ? QStringLiteral("READ_TIMEOUT=%1;").arg(login.readWaitS)
                        : QStringLiteral("READTIMEOUT=%1;").arg((login.readWaitS + 2) / 3);
    // Here 5 s becomes (5 + 1) / 2 = 3 for MySQL, so two tries take at most 6 s.
    if (login.writeWaitS > 0)
        text += mariaDb ? QStringLiteral("WRITE_TIMEOUT=%1;").arg(login.writeWaitS)
                        : QStringLiteral("WRITETIMEOUT=%1;").arg((login.writeWaitS + 1) / 2);
    return text;
}

// All four values are filled in by one arg call, so a password that contains "%2" is not mistaken
// for a placeholder. The database, encryption and wait fields do not enter this text.
QString Dm8ConnectionText(const ServerLogin& login) {
    return QStringLiteral("DRIVER={%1};SERVER=%2;Uid=%3;Pwd=%4;")
        .arg(OdbcDriverValue(login.driver), OdbcAttributeValue(login.server), OdbcAttributeValue(login.user),
             OdbcAttributeValue(login.password));
}

// The depth makes the name unique among nested savepoints, so rolling back orvex_sp_2 leaves the
// work before it, under orvex_sp_1, in place. Take and RollBack must be given the same depth.
QString ServerSavepointSql(ServerDialect dialect, SavepointStep step, int depth) {
    const QString name = QStringLiteral("orvex_sp_%1").arg(depth);
    if (dialect == ServerDialect::MsSql) {
        switch (step) {
        case SavepointStep::Take:
            return QStringLiteral("SAVE TRANSACTION %1;").arg(name);
        // With a savepoint's name this undoes only the work since that savepoint and the
        // transaction stays open; without a name it would end the whole transaction.
        case SavepointStep::RollBack:
            return QStringLiteral("ROLLBACK TRANSACTION %1;").arg(name);
        case SavepointStep::Release:
            return QString();
        }
    }
    switch (step) {
    case SavepointStep::Take:
        return QStringLiteral("SAVEPOINT %1;").arg(name);
    case SavepointStep::RollBack:
        return QStringLiteral("ROLLBACK TO SAVEPOINT %1;").arg(name);
    case SavepointStep::Release:
        // DM8 keeps a savepoint until the transaction ends.
        return dialect == ServerDialect::MySql ? QStringLiteral("RELEASE SAVEPOINT %1;").arg(name)
                                               : QString();
    }
    return QString();
}
