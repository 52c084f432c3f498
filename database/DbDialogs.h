#pragma once

#include <QString>

class HostWindow;

// What a server database dialog collects.
struct ServerDbDialogValues {
    QString listName;
    QString serverDbName;
    QString server;
    QString user;
    QString password;
    bool trusted = false;
    bool encrypt = false;
    bool trustCert = false;
    bool online = true;
    bool openLast = false;
    QString serverKind; // the back-end's server type name, which the dialog's labels name
};

// A label of the server dialogs with the server kind chosen in place of "SQL Server" in its
// parentheses ("Database Name (MySQL Server)"); a label without them, or no kind, as it is.
QString LabelForServerKind(const QString& label, const QString& kind);

// The dialogs that name a new or an existing database file. The main program registers its
// windows; tests register scripted answers. Without one registered, the flows that need a
// dialog give nothing.
class IDbDialogs {
public:
    virtual ~IDbDialogs() = default;
    // The new-database dialog: true on OK, with the database name and the file path.
    virtual bool ShowNewSqliteDialog(HostWindow* parent, QString& name, QString& path) = 0;
    // The add-database dialog: true on OK, with the database name and the file path.
    virtual bool ShowAddSqliteDialog(HostWindow* parent, QString& name, QString& path) = 0;
    // The MySQL server database dialog, creating or attaching: true on OK, with the values.
    virtual bool ShowMySqlDbDialog(HostWindow* parent, bool creation, const QString& caption,
                                   ServerDbDialogValues& values) {
        (void)parent, (void)creation, (void)caption, (void)values;
        return false;
    }
    // The SQL Server database dialog for the driver, creating or attaching.
    virtual bool ShowMsSqlDbDialog(HostWindow* parent, bool creation, const QString& driver,
                                   const QString& caption, ServerDbDialogValues& values) {
        (void)parent, (void)creation, (void)driver, (void)caption, (void)values;
        return false;
    }
};

// Not owned; null unregisters.
void SetDbDialogs(IDbDialogs* dialogs);
IDbDialogs* GetDbDialogs();
