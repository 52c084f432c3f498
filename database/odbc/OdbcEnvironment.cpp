/*
 * Owns the process's ODBC environment handle and answers questions that need no open database:
 * which drivers are installed and which servers a driver can see. Both kinds of question go
 * through Instance(), whose first call allocates the handle and reads the driver list. When that
 * allocation fails the handle stays null, and the functions here then report no drivers and no
 * servers.
 */
#include "database/odbc/OdbcEnvironment.h"

#include <array>

OdbcEnvironment& OdbcEnvironment::Instance() {
    // A function-local static: two first uses on two threads still make one environment.
    static OdbcEnvironment env;
    return env;
}

OdbcEnvironment::OdbcEnvironment() {
    if (!OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_hEnv))) {
        m_hEnv = SQL_NULL_HENV;
        return;
    }
    // A driver manager that refuses the version is still used.
    SQLSetEnvAttr(m_hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    RefreshDrivers();
}

OdbcEnvironment::~OdbcEnvironment() {
    if (m_hEnv != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv);
}

std::vector<QString> OdbcEnvironment::RefreshDrivers() {
    // Held until the returned copy has been made, so another thread cannot clear the list while it
    // is being copied.
    std::lock_guard<std::mutex> lock(m_RefreshLock);
    m_Drivers.clear();
    if (m_hEnv == SQL_NULL_HENV)
        return m_Drivers;
    std::array<SQLWCHAR, 128> description{};
    std::array<SQLWCHAR, 2048> attributes{};
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (OdbcSucceeded(SQLDriversW(m_hEnv, direction, description.data(), SQLSMALLINT(description.size()),
                                     &descriptionLength, attributes.data(), SQLSMALLINT(attributes.size()),
                                     &attributesLength))) {
        // Ends the text inside the buffer even if the driver manager filled it completely.
        description.back() = 0;
        m_Drivers.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(description.data())));
        direction = SQL_FETCH_NEXT;
    }
    return m_Drivers;
}

bool IsOdbcDriverInstalled(const QString& driverName) {
    // Compares whole descriptions: a name that is just a part of an installed one does not match.
    for (const QString& description : OdbcEnvironment::Instance().RefreshDrivers()) {
        if (description.compare(driverName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void AppendBrowsedServers(QStringView answer, std::vector<QString>& servers) {
    // For "Server={A,,B};UID" the walk starts after the brace, adds A, skips the empty item, adds
    // B at "}" and ignores the rest.
    const qsizetype open = answer.indexOf(u'{');
    if (open < 0)
        return;
    QString token;
    for (qsizetype i = open + 1; i < answer.size(); ++i) {
        const QChar c = answer[i];
        if (c == u',' || c == u'}') {
            if (!token.isEmpty())
                servers.push_back(token);
            token.clear();
            if (c == u'}')
                return;
        } else {
            token += c;
        }
    }
    // No closing brace: the pending item is dropped.
}

int BrowseOdbcServers(std::vector<QString>& servers, const QString& driverName) {
    OdbcEnvironment& env = OdbcEnvironment::Instance();
    SQLHDBC hDbc = SQL_NULL_HDBC;
    if (env.Handle() == SQL_NULL_HENV || !OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_DBC, env.Handle(), &hDbc)))
        return 1;
    const QString request = QStringLiteral("DRIVER={%1};").arg(driverName);
    // Starts empty: a driver that does not browse leaves nothing to walk.
    std::vector<SQLWCHAR> answer(8196, 0);
    SQLSMALLINT answerLength = 0;
    // The return code is not examined: a browse that still wants attributes answers SQL_NEED_DATA,
    // and its text is what gets walked.
    SQLBrowseConnectW(hDbc, OdbcText(request), SQL_NTS, answer.data(), SQLSMALLINT(answer.size()),
                      &answerLength);
    answer.back() = 0;
    AppendBrowsedServers(QStringView(reinterpret_cast<const char16_t*>(answer.data())), servers);
    // Ends a browse left waiting for more attributes, which must happen before the connection
    // handle can be freed.
    SQLDisconnect(hDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, hDbc);
    return 1;
}
