#pragma once

#include "controls/DateBound.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QRadioButton;

// The time interval dialogs. Times are program times; an open start is -DBL_MAX and an open
// end DBL_MAX, in and out.

// An interval of an optional start and an optional end. OK refuses a start that is not
// before the end.
class DateIntervalDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    DateIntervalDlg(double from, double to, const QString& caption, QWidget* parent = nullptr);
    ~DateIntervalDlg() override;

    double GetFrom() const { return m_From; }
    double GetTo() const { return m_To; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnFromCheck();
    void OnToCheck();
    void OnOkButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }

    double m_From;
    double m_To;
    QString m_Caption;
    DateBound m_FromBound;
    DateBound m_ToBound;
};

// The choice of DateInterval2Dlg, to be handed to it again next time.
struct IntervalChoice {
    int32_t mode = 0; // 1 the last N periods, 2 an interval, 0 neither
    int32_t startGiven = 0;
    double startTime = 0;
    int32_t endGiven = 0;
    double endTime = 0;
    int32_t unit = 0; // a PeriodUnit, 0 for none
    int32_t count = 0;
};

// Either the last N days, weeks, months, years or values up to now, or an interval with an
// optional start and end. Nothing is refused: a last-N choice without a count or unit
// leaves the interval open.
class DateInterval2Dlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    DateInterval2Dlg(const QString& caption, int32_t mode, int32_t startGiven, int32_t endGiven,
                     double startTime, double endTime, int32_t unit, int32_t count,
                     QWidget* parent = nullptr);
    ~DateInterval2Dlg() override;

    void GetInterval(double& start, double& end) const;
    void GetSettings(int32_t& mode, int32_t& startGiven, int32_t& endGiven, double& startTime,
                     double& endTime, int32_t& unit, int32_t& count) const;
    void GetSettingsRecord(IntervalChoice& choice) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnLast();
    void OnInterval();
    void OnFromCheck();
    void OnToCheck();
    void UpdateControls(int32_t mode);

    double m_Start;
    double m_End;
    QString m_Caption;
    int32_t m_Mode;
    int32_t m_StartGiven;
    int32_t m_EndGiven;
    double m_StartTime;
    double m_EndTime;
    int32_t m_Unit;
    int32_t m_Count;

    QRadioButton* m_Last = nullptr;
    QRadioButton* m_Interval = nullptr;
    QLineEdit* m_CountEdit = nullptr;
    QComboBox* m_UnitList = nullptr;
    DateBound m_FromBound;
    DateBound m_ToBound;
};

// An optional start and end together with a frequency range in the caller's unit. OK
// refuses an end before the start and a maximum below the minimum; equal ones are taken.
class DateFreqIntDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    DateFreqIntDlg(const QString& caption, double from, double to, double freqMin, double freqMax,
                   const QString& unit, QWidget* parent = nullptr);
    ~DateFreqIntDlg() override;

    void GetRanges(double& from, double& to, double& freqMin, double& freqMax) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnFromCheck();
    void OnToCheck();

    QString m_Caption;
    double m_From;
    double m_To;
    double m_FreqMin;
    double m_FreqMax;
    QString m_Unit;
    DateBound m_FromBound;
    DateBound m_ToBound;
};
