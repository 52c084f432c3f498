#pragma once

#include "advisor/run/AdvisorRunContext.h"
#include "platform/ui/Dialog.h"

class QDateEdit;
class QRadioButton;

// Which readings the advisor evaluates: the last, the last before a date, or those of an
// exact date.
class DateEditDlg : public platform::ui::Dialog {
    Q_OBJECT

public:
    static constexpr int IDC_LAST = 2017;
    static constexpr int IDC_BEFORE = 2018;
    static constexpr int IDC_EXACT = 2019;
    static constexpr int IDC_BEFORE_DATE = 2303;
    static constexpr int IDC_EXACT_DATE = 1386;

    explicit DateEditDlg(QWidget* parent = nullptr);

    AdvisorDateChoice GetChoice() const { return {m_nMode, m_Date}; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    DECLARE_MESSAGE_MAP()
    void UpdatePickers();
    void FitPickersToDates();
    SYSTEMTIME PickedDate(QDateEdit* picker) const;

    QRadioButton* m_pLast = nullptr;
    QRadioButton* m_pBefore = nullptr;
    QRadioButton* m_pExact = nullptr;
    int32_t m_nMode = 0;
    SYSTEMTIME m_Date{};
    QDateEdit* m_pBeforeDate = nullptr;
    QDateEdit* m_pExactDate = nullptr;
    // A short-date picker keeps the time it was opened with.
    SYSTEMTIME m_Opened{};
};
