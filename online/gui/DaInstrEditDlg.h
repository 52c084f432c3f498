#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class COPCDAInstrumentsDlg;

// The small dialog in which one OPC DA unit is entered or changed: name, the computer of its
// OPC server, the server's ProgID, a comment and two flags. The units dialog applies what was
// entered; in add mode this dialog checks the entries against the units dialog's list.
class DAInstrEditDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17123;
    static constexpr int IDC_NETID_LABEL = 1555;
    static constexpr int IDC_NETID = 1557;
    static constexpr int IDC_INSTANCE_LABEL = 1560;
    static constexpr int IDC_INSTANCE = 1559;
    static constexpr int IDC_NAME_LABEL = 1554;
    static constexpr int IDC_NAME = 1343;
    static constexpr int IDC_COMMENT_LABEL = 1556;
    static constexpr int IDC_COMMENT = 1558;
    static constexpr int IDC_USE = 1270;
    static constexpr int IDC_MPX = 1271;
    static constexpr int IDC_CURRENT_DATA = 1482;

    // Add mode: empty texts, used and with current values.
    DAInstrEditDlg(COPCDAInstrumentsDlg* parent, QString caption, int unitType);
    // Edit mode.
    DAInstrEditDlg(int unitType, QString name, QString netId, QString instance, QString comment, int enabled,
                   int currentValues, COPCDAInstrumentsDlg* parent, QString caption);

    QString m_Caption;
    COPCDAInstrumentsDlg* m_pParent = nullptr;
    bool m_bAddMode = false;
    int m_UnitType = 0;
    QString m_Name;
    QString m_NetId;
    QString m_Instance;
    QString m_Comment;
    int m_Enabled = 1;
    int m_CurrentValues = 1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the message of a refused entry and puts the focus on the field, all selected.
    void RefuseField(const QString& message, int fieldId);
    bool IsAnyKeyFieldEmpty() const;
};
