#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class DropDownComboBox;
class QLineEdit;

// What a database on SQL Server needs before its back-end creates it or lists an existing one:
// the name in the program's list, the name on the server, the server and the sign-in, and for a
// new database its kind. It only collects and checks the values; OK stays open at the first
// value that fails a check. The names are checked against the program's database list.
class CNewDbMsSqlDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 131;

    CNewDbMsSqlDlg(const QString& driver, const QString& caption, int32_t createMode, int32_t onlineWanted,
                   int32_t connectionOptions, QWidget* parent = nullptr);
    ~CNewDbMsSqlDlg() override;

    QString m_Name;
    QString m_DbName;
    QString m_Server;
    QString m_User;
    // The server type name the database-name label gives; none keeps the label as it is.
    QString m_ServerKind;
    QString m_Password;
    uint8_t m_TrustedConnection = 0;
    uint8_t m_EncryptConnection = 0;
    uint8_t m_TrustServerCert = 0;
    int32_t m_OnlineWanted;
    int32_t m_OpenLast = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // The servers ODBC browsing reports for the driver, in its order.
    virtual void ListServers(std::vector<QString>& servers);

private:
    void OnTrustedConnection();
    void OnServerDropDown();
    // The warning, then the name box focused with its text selected where asked.
    void Refuse(const QString& text, bool focusName);

    QString m_Driver;
    QString m_Caption;
    int32_t m_CreateMode;
    int32_t m_ConnectionOptions;
    bool m_ServersFetched = false;
    DropDownComboBox* m_ServerList = nullptr;
    QLineEdit* m_NameEdit = nullptr;
};
