#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

// Asks for a whole number of time units from 1 to the maximum; a number outside is refused
// with the range message and the box starts again at 1.
class TimeIntLenDlg : public platform::ui::Dialog {
public:
    TimeIntLenDlg(QString caption, QString prompt, int32_t value, int32_t maximum, QString unit,
                  QWidget* parent = nullptr);

    // The accepted value; the initial one after Cancel.
    int32_t GetValue() const { return m_Value; }

    QString m_Caption;
    QString m_Prompt;
    int32_t m_Value = 0;
    int32_t m_Max = 0;
    QString m_Unit;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
