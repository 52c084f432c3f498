#pragma once

#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

class QDateEdit;
class QTimeEdit;

// "Set Time": a date and a time picker over one SYSTEMTIME.
class TimeEditDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 497;
    static constexpr int IDC_DATE = 1385;
    static constexpr int IDC_TIME = 1047;

    explicit TimeEditDlg(QWidget* parent = nullptr);

    SYSTEMTIME time{};

    QDateEdit* DatePicker() const;
    QTimeEdit* TimePicker() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
