#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;

// The parameters of the record list's quantisation test: the converter's sensitivity, input
// range and bits. Built with Qt layouts; the controls carry their ids as object names.
class CTESTTWFDlgDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17131;
    static constexpr int IDC_SENSITIVITY = 2143;
    static constexpr int IDC_RANGE = 2144;
    static constexpr int IDC_BITS = 1394;

    explicit CTESTTWFDlgDlg(QWidget* parent = nullptr);

    double sensitivity = 100.0; // mV per unit
    double range = 24.0;        // V
    int32_t bits = 16;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

    // The box's text as a number; false, with out 0, after the invalid-value message.
    bool ParseEditDouble(QLineEdit* edit, double& out);

private:
    // The invalid-value message for the box's text; the box gets the focus with its text
    // selected.
    void RefuseEdit(QLineEdit* edit);

    QLineEdit* m_pSensitivity = nullptr;
    QLineEdit* m_pRange = nullptr;
    QLineEdit* m_pBits = nullptr;
};
