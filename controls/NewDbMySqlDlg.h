#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class CDbList;
class QLineEdit;

// What the program needs to keep a database on a server reached through ODBC: its name in
// the program's list of databases, its name on the server, the server, the user and the
// password, and in creation mode the kind (route or online) or in attach mode, while
// database partitioning is on, "Open Last". It only collects and checks the values; OK keeps
// the dialog open at the first value that fails a check.
class CNewDbMySqlDlg : public platform::ui::Dialog {
public:
    // The database list is the one the names are checked against; it may be null.
    CNewDbMySqlDlg(bool creationMode, const QString& caption, const QString& listName,
                   const QString& serverDbName, const QString& server, const QString& user,
                   const QString& password, bool online, CDbList* dbList, QWidget* parent = nullptr);
    ~CNewDbMySqlDlg() override;

    QString m_Caption;
    QString m_ListName;
    QString m_ServerDbName;
    QString m_Server;
    QString m_User;
    QString m_Password;
    // The server type name the database-name label gives; none keeps the label as it is.
    QString m_ServerKind;
    bool m_CreationMode;
    bool m_OpenLast = false;
    bool m_Online;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool OffersOpenLast() const;
    // The warning of the text, then the focus on the box with its text selected.
    void Refuse(const QString& text, QLineEdit* focus, const QString& caption, uint32_t icon);

    CDbList* m_pDbList;
    QLineEdit* m_ListNameEdit = nullptr;
    QLineEdit* m_ServerDbNameEdit = nullptr;
};
