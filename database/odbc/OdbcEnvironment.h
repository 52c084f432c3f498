#pragma once

#include <QString>
#include <QStringView>

#include <mutex>
#include <vector>

#include <sql.h>
#include <sqlext.h>

// The one ODBC environment of the process, shared by every connection. Made on first use and
// freed at exit; the driver list is read again on each refresh.
class OdbcEnvironment {
public:
    static OdbcEnvironment& Instance();

    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;

    // Null when the allocation failed.
    SQLHENV Handle() const { return m_hEnv; }
    // Reads the installed drivers' descriptions anew, one refresh at a time, and gives a copy.
    std::vector<QString> RefreshDrivers();

private:
    OdbcEnvironment();
    ~OdbcEnvironment();

    SQLHENV m_hEnv = SQL_NULL_HENV;
    std::vector<QString> m_Drivers;
    std::mutex m_RefreshLock;
};

// Whether a driver of that description is installed, ignoring case; the list is read on every
// call, so a driver installed while the program runs is found.
bool IsOdbcDriverInstalled(const QString& driverName);
// Appends the servers the driver sees on the network (nothing is cleared); always 1.
int BrowseOdbcServers(std::vector<QString>& servers, const QString& driverName);
// The server list of the import dialogs: the browse above.
inline int ListOdbcServers(std::vector<QString>& servers, const QString& driverName) {
    return BrowseOdbcServers(servers, driverName);
}
// The walk through a browse answer: the items between the first "{" and the next "}",
// separated by ",", empty items dropped; an answer that ends before "}" loses its last item.
void AppendBrowsedServers(QStringView answer, std::vector<QString>& servers);

// The driver manager's wide texts are 16-bit: a QString is handed over as it is.
inline SQLWCHAR* OdbcText(const QString& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(text.utf16()));
}
inline bool OdbcSucceeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
