/*
 * Builds the ODBC connection strings for older databases kept in Access files or on SQL Server.
 * The connection classes hold the file names or sign-in values, and their GetConnectionString puts
 * these together on request, quoting them through OdbcAttributeValue and OdbcDriverValue. For
 * Access files the text depends on which driver is installed at that moment.
 */
#include "database/odbc/LegacyConnectors.h"

#include "core/FormatString.h"
#include "database/odbc/OdbcEnvironment.h"

namespace {

// Compared with the whole installed description, ignoring case, so the spacing and the pattern
// list in the brackets must match exactly.
const QString kOlderAccessDriver = QStringLiteral("Microsoft Access Driver (*.mdb)");
const QString kNewerAccessDriver = QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)");

bool NeedsBraces(const QString& value) {
    // Returns early because front() and back() must not be called on an empty string.
    if (value.isEmpty())
        return false;
    return value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.front().isSpace() ||
           value.back().isSpace();
}

QString DoubledClosingBraces(QString text) {
    text.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return text;
}

} // namespace

QString OdbcDriverValue(const QString& driver) {
    // The caller's format string supplies the outer braces, so a name such as "A}B" comes back as
    // "A}}B" without any of its own.
    return DoubledClosingBraces(driver);
}

QString OdbcAttributeValue(const QString& value) {
    if (!NeedsBraces(value))
        return value;
    // "a;b" becomes "{a;b}" and "p}w" becomes "{p}}w}"; a plain "abc" has already returned
    // unchanged.
    return QLatin1Char('{') + DoubledClosingBraces(value) + QLatin1Char('}');
}

QString GetAccessConnectionString(const QString& file) {
    const QString value = OdbcAttributeValue(file);
    // The older driver is asked for first and wins when both are installed.
    if (IsOdbcDriverInstalled(kOlderAccessDriver))
        return FormatString(u"Driver={%s};Dbq=%s;", kOlderAccessDriver, value);
    if (IsOdbcDriverInstalled(kNewerAccessDriver))
        return FormatString(u"Driver={%s};Dbq=%s;Uid=Admin;Pwd=;", kNewerAccessDriver, value);
    return QString();
}

CODBCOld::~CODBCOld() = default;

COrvex_DB::COrvex_DB(const QString& serviceFile, IDbError* pErr)
    : CODBCOld(pErr), m_ServiceFile(serviceFile) {}

COrvex_DB::~COrvex_DB() = default;

QString COrvex_DB::GetConnectionString() {
    return QString();
}

COrvex_MDB_DB::COrvex_MDB_DB(const QString& serviceFile, const QString& databaseFile, IDbError* pErr)
    : COrvex_DB(serviceFile, pErr), m_DatabaseFile(databaseFile) {}

COrvex_MDB_DB::~COrvex_MDB_DB() = default;

QString COrvex_MDB_DB::GetConnectionString() {
    return GetAccessConnectionString(m_DatabaseFile);
}

COrvex_SQL_DB::COrvex_SQL_DB(const QString& driver, const QString& server, const QString& database,
                             const QString& user, const QString& password, int32_t trusted,
                             const QString& serviceFile, IDbError* pErr)
    : COrvex_DB(serviceFile, pErr), m_Driver(driver), m_Server(server), m_Database(database), m_User(user),
      m_Password(password), m_Trusted(trusted) {}

COrvex_SQL_DB::~COrvex_SQL_DB() = default;

QString COrvex_SQL_DB::GetConnectionString() {
    // Any nonzero value counts as trusted. The text is built from the fields at the time of the
    // call, so a field changed after construction takes effect in the next text.
    if (m_Trusted)
        return FormatString(u"Driver={%s};Server=%s;Database=%s;Trusted_Connection=Yes;MARS_Connection=Yes;",
                            OdbcDriverValue(m_Driver), OdbcAttributeValue(m_Server),
                            OdbcAttributeValue(m_Database));
    return FormatString(u"Driver={%s};Server=%s;Database=%s;Uid=%s;Pwd=%s;", OdbcDriverValue(m_Driver),
                        OdbcAttributeValue(m_Server), OdbcAttributeValue(m_Database),
                        OdbcAttributeValue(m_User), OdbcAttributeValue(m_Password));
}

CPARVO_MDB_DB::CPARVO_MDB_DB(const QString& file, IDbError* pErr) : CODBCOld(pErr), m_File(file) {}

CPARVO_MDB_DB::~CPARVO_MDB_DB() = default;
