#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class QLineEdit;

// Asks the sampling frequency of the TXT import, remembered in the settings.
class CImportTXTTwfDlgDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 689;
    static constexpr int IDC_LABEL = 1909;
    static constexpr int IDC_FREQUENCY = 1808;
    static constexpr int IDC_UNIT = 1913;

    explicit CImportTXTTwfDlgDlg(QWidget* parent = nullptr);

    // The edit's value within the bounds (0 refused when noZero); a message, the edit's text
    // selected, and false otherwise.
    bool ReadDoubleField(QLineEdit* edit, double lower, double upper, bool noZero, double& out,
                         const QString& label);

    double m_dSamplingHz = 1000.0;
    QString m_strLabel = QStringLiteral("Sampling Frequency");
    QString m_strUnit = QStringLiteral("[Hz]");

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
