#pragma once

#include "platform/ui/Dialog.h"

// The choice of Insert speed defined in a tree: every stored reading, or only those without a
// speed of their own.
class CSetTreeSpeedDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 776;
    static constexpr int IDC_TEXT = 2211;
    static constexpr int IDC_ALL = 2018;
    static constexpr int IDC_UNSET_ONLY = 2017;

    explicit CSetTreeSpeedDlg(QWidget* parent = nullptr);

    int m_bAllReadings = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
