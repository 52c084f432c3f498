#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class COPCUAInstrumentsDlg;

// The small dialog in which one OPC UA unit is entered or changed: its endpoint and a backup
// endpoint, name, comment, use flag and login. The units dialog applies what was entered; in
// add mode this dialog checks the entries against the units dialog's list.
class UAInstrEditDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int IDD = 17134;
    static constexpr int IDC_NETID_LABEL = 1555;
    static constexpr int IDC_NETID = 1557;
    static constexpr int IDC_NAME_LABEL = 1554;
    static constexpr int IDC_NAME = 1343;
    static constexpr int IDC_SECONDARY = 2316;
    static constexpr int IDC_SECONDARY_NETID = 1561;
    static constexpr int IDC_COMMENT_LABEL = 1556;
    static constexpr int IDC_COMMENT = 1558;
    static constexpr int IDC_ANONYMOUS = 2169;
    static constexpr int IDC_USE = 2167;
    static constexpr int IDC_USER_LABEL = 1021;
    static constexpr int IDC_USER = 1621;
    static constexpr int IDC_PASSWORD_LABEL = 1022;
    static constexpr int IDC_PASSWORD = 2170;

    // A new unit: empty texts, used, anonymous, no backup.
    UAInstrEditDlg(COPCUAInstrumentsDlg* parent, QString title, int unitType);
    // An existing unit.
    UAInstrEditDlg(int unitType, QString name, QString netId, int backup, QString backupNetId,
                   QString comment, int use, COPCUAInstrumentsDlg* parent, QString title, int anonymous,
                   QString user, QString password);

    void OnAnonymousClicked();
    void OnSecondaryClicked();

    QString m_Title;
    int m_UnitType = 0;
    bool m_bNewUnit = false;
    COPCUAInstrumentsDlg* m_pParent = nullptr;
    QString m_Name;
    QString m_NetId;
    QString m_Comment;
    int m_Use = 1;
    int m_Anonymous = 1;
    QString m_User;
    QString m_Password;
    // The stored password's key is not held here: the empty field says so.
    bool m_bPasswordOfAnotherKey = false;
    int m_Backup = 0;
    QString m_BackupNetId;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in the network id edit: six digits become the unit's Net ID and name.
    void OnEnterInNetId();
    // Shows the message of a refused entry and puts the focus on the field, all selected.
    void RefuseField(const QString& message, int fieldId);
    bool IsChecked(int id) const;
};
