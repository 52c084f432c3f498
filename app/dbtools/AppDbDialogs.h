#pragma once

#include "database/DbDialogs.h"

#include <functional>

class CDbList;

// The windows behind the data layer's database dialogs: the new and the add SQLite database
// dialogs and the two server database dialogs, checking names against the list the source
// gives (which may give null).
class CAppDbDialogs : public IDbDialogs {
public:
    explicit CAppDbDialogs(std::function<CDbList*()> listSource);

    // A path passed in is the one of a failed creation: the dialog shows it again.
    bool ShowNewSqliteDialog(HostWindow* parent, QString& name, QString& path) override;
    bool ShowAddSqliteDialog(HostWindow* parent, QString& name, QString& path) override;
    bool ShowMySqlDbDialog(HostWindow* parent, bool creation, const QString& caption,
                           ServerDbDialogValues& values) override;
    bool ShowMsSqlDbDialog(HostWindow* parent, bool creation, const QString& driver, const QString& caption,
                           ServerDbDialogValues& values) override;

private:
    std::function<CDbList*()> m_ListSource;
};
