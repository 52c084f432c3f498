#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;

// One frequency band typed or changed: its name, lower and upper limit, the unit of the limits
// (a band unit code, 1 to 5 offered) and the detection (1 RMS, 7 MAX Line). The dialog only
// collects the values; storing the band is the caller's.
class CBandAddEdit : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // -DBL_MAX as the lower and DBL_MAX as the upper limit mean not given; edit 0 adds a band.
    CBandAddEdit(const QString& name, double lower, double upper, int32_t unitCode, int32_t detectCode,
                 QWidget* parent, int edit);

    // Valid after OK; unchanged after Cancel.
    const QString& GetName() const { return m_strName; }
    double GetLower() const { return m_dLower; }
    double GetUpper() const { return m_dUpper; }
    int32_t GetUnitCode() const { return m_nUnitCode; }
    int32_t GetDetectCode() const { return m_nDetectCode; }
    const QString& GetTitle() const { return m_strTitle; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnOKButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }
    // The first empty box or missing selection, in the order of the checks; false when one is.
    bool CheckFilled();

    QString m_strTitle;
    QString m_strName;
    double m_dLower;
    double m_dUpper;
    int32_t m_nUnitCode;
    int32_t m_nDetectCode;
    QLineEdit* m_pNameEdit = nullptr;
    QLineEdit* m_pLowerEdit = nullptr;
    QLineEdit* m_pUpperEdit = nullptr;
    QComboBox* m_pUnitCombo = nullptr;
    QComboBox* m_pDetectCombo = nullptr;
};
