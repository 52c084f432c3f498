#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

// The parameters of a peak search in a spectrum: a value, an optional dispersion, a peak line
// count, optionally keeping the main peak, and an optional coefficient. Nothing is checked.
class PeakeditDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    PeakeditDlg(double value, int32_t dispersionUsed, double dispersion, int32_t peakLineCount,
                int32_t showKeepMainPeak, int32_t keepMainPeak, QWidget* parent = nullptr);
    ~PeakeditDlg() override;

    // The coefficient; true when one was given (0 or more).
    bool GetCoef(double& coef) const;

    double m_Value;
    double m_Dispersion;
    int32_t m_DispersionUsed;
    int32_t m_PeakLineCount;
    int32_t m_KeepMainPeak;
    int32_t m_ShowKeepMainPeak;
    double m_Coef = -1; // not given

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnDispersionCheck();
    void OnCoefCheck();
};
