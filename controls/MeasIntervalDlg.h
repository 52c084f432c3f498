#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class QRadioButton;

// How often a measurement is to be taken.
struct MeasureInterval {
    int32_t mode = 0;  // 0 never, 1 every time, 2 at the interval
    int32_t count = 0; // units of the interval, 0 or more (mode 2)
    int32_t unit = 0;  // 0 day, 1 week, 2 month
    friend bool operator==(const MeasureInterval&, const MeasureInterval&) = default;
};

// Chooses a measuring interval. OK keeps the dialog open on a count that is no integer of
// 0 or more and on a missing unit, each with a message.
class CIntervalDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CIntervalDlg(const MeasureInterval& interval, QWidget* parent = nullptr);
    ~CIntervalDlg() override;

    QRadioButton* m_Never = nullptr;
    QRadioButton* m_Everytime = nullptr;
    QRadioButton* m_Interval = nullptr;
    QLineEdit* m_Count = nullptr;
    QComboBox* m_Unit = nullptr;
    MeasureInterval m_MeasInterval;

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnOptionNever();
    void OnOptionEverytime();
    void OnOptionInterval();
    void EnableIntervalControls(bool enable);
};

// Runs the dialog on a copy of the interval; IDOK copies mode, count and unit back and gives
// true, anything else leaves the interval as it was.
bool EditMeasureInterval(MeasureInterval& interval);
