#pragma once

#include <QString>

class HostWindow;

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
};

// Not owned; null unregisters.
void SetDbDialogs(IDbDialogs* dialogs);
IDbDialogs* GetDbDialogs();
