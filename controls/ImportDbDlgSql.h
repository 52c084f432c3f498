#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class CDbList;
class DropDownComboBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

// What is needed to reach a database of the program's earlier generation on SQL Server: the
// ODBC driver, the server, the sign-in, the database and the Access service file. The lists
// of servers and databases are filled when they are first opened; the one connection of
// its own lists the databases and is closed at once. Nothing is required: the importer
// reports what it cannot reach.
class ImportDbDlg_SQL : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // The database list gives the back-end prototypes of the drivers and the error sink of
    // the connection.
    explicit ImportDbDlg_SQL(CDbList* dbList, QWidget* parent = nullptr);
    ~ImportDbDlg_SQL() override;

    // The result, filled from the controls at OK (and when a list is filled).
    QString m_Driver;
    QString m_Server;
    QString m_Database;
    QString m_User;
    QString m_Password;
    int32_t m_Trusted = 0;
    QString m_ServiceFile;

    // The connection text of the current result fields.
    QString GetConnectionString() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnTrustedConnection();
    void OnBrowseService();
    void OnServerDropDown();
    void OnDatabaseDropDown();
    void TakeControlTexts();

    CDbList* m_pDbList;
    QComboBox* m_DriverList = nullptr;
    DropDownComboBox* m_ServerList = nullptr;
    DropDownComboBox* m_DatabaseList = nullptr;
    QCheckBox* m_TrustedBox = nullptr;
    QLineEdit* m_UserEdit = nullptr;
    QLineEdit* m_PasswordEdit = nullptr;
    QLineEdit* m_ServiceEdit = nullptr;
};
