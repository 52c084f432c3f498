#pragma once

#include "controls/DateBound.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

// A time interval, each end of which may be left open, and the kinds of measurements it
// concerns: static values, dynamic records or both. Times are program times; an open start
// is -DBL_MAX and an open end DBL_MAX, in and out. The tree's delete-data command opens it.
class TmIntMeasTpDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    TmIntMeasTpDlg(const QString& title, double from, double to, uint8_t staticData, uint8_t dynamicData,
                   QWidget* parent = nullptr);
    ~TmIntMeasTpDlg() override;

    double GetFrom() const { return m_From; }
    double GetTo() const { return m_To; }
    uint8_t GetStatic() const { return m_Static; }
    uint8_t GetDynamic() const { return m_Dynamic; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnFromCheck();
    void OnToCheck();
    void OnOkButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }

    QString m_Title;
    double m_From;
    double m_To;
    uint8_t m_Static;
    uint8_t m_Dynamic;
    DateBound m_FromBound;
    DateBound m_ToBound;
};
