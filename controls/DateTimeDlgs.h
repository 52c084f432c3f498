#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

// One moment (program time) under the caller's caption.
class OneParamDateTime : public platform::ui::Dialog {
public:
    OneParamDateTime(double time, const QString& caption, QWidget* parent = nullptr);
    ~OneParamDateTime() override;

    double m_Time;
    QString m_Caption;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// A moment with a tolerance, a count of seconds, minutes, hours or days. OK refuses an
// empty or negative tolerance.
class DateTimeTolerDlg : public platform::ui::Dialog {
public:
    DateTimeTolerDlg(double time, double tolerance, int32_t unit, QWidget* parent = nullptr);
    ~DateTimeTolerDlg() override;

    // The tolerance in milliseconds; DBL_MAX (no limit) for 0 or a unit of none.
    double GetToleranceMs() const;

    double m_InitTime;
    double m_InitTolerance;
    int32_t m_InitUnit;
    double m_Time = 0;
    double m_Tolerance = 0;
    int32_t m_Unit = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QDateEdit* m_Date = nullptr;
    QTimeEdit* m_TimeOfDay = nullptr;
    QLineEdit* m_ToleranceEdit = nullptr;
    QComboBox* m_UnitList = nullptr;
};
