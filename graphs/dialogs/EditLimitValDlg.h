#pragma once

#include "platform/ui/Dialog.h"

#include <QPointer>

class CColorCombo_v2;
class I_Db;

// One limit value with the alarm state below it and the one above it. Touches no cell: the
// caller reads the result and builds or changes its limits itself.
class CEditLimitValDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // The states are ids of the database's severity levels; the label names the value's unit.
    CEditLimitValDlg(I_Db* db, double value, int stateBelow, int stateAbove, QString label, QString caption,
                     QWidget* parent = nullptr);

    // After IDOK.
    void GetResult(double& value, int& stateBelow, int& stateAbove) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void CreateStateBoxes();
    void OnOkButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }

    I_Db* m_pDb;
    double m_Value;
    int m_StateBelow;
    int m_StateAbove;
    QString m_Label;
    QString m_Caption;
    QPointer<CColorCombo_v2> m_pBelow;
    QPointer<CColorCombo_v2> m_pAbove;
};
