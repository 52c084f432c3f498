#pragma once

#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cfloat>
#include <cstdint>

class CMyTree;
class I_Db;
class QComboBox;
class QDateEdit;

// What the failures report is to list; the report applies it.
struct FailureFilterRecord {
    QString failureText;
    // 1 none, 2 a user failure (named by failureText), 3 unbalance, 4 looseness,
    // 5 misalignment; -1 for a typed text that is no entry of the list.
    int32_t failureCode = 0;
    int32_t failureOn = 0;
    int32_t severity = 0; // percent
    int32_t severityOn = 0;
    double from = -DBL_MAX; // program time
    double to = DBL_MAX;
    QString noteText;
    int32_t noteOn = 0;
    int32_t confirmationOn = 0;
    int32_t confirmed = 0;
    // 2 fault-source cells, 3 notes, 4 both.
    int32_t sources = 0;
};

// The dialog's settings of the last OK, kept for the rest of the program run.
struct FailureFilterState {
    int32_t failureOn = 0;
    int32_t failureCode = 0;
    QString failureText; // only for code 2
    int32_t severityOn = 0;
    int32_t severityPercent = 0;
    int32_t fromOn = 0;
    double from = 0;
    int32_t toOn = 0;
    double to = 0;
    int32_t noteOn = 0;
    QString noteText;
    int32_t confirmationOn = 0;
    int32_t confirmed = 0;
    // Both sources at first: a first OK gives a report of every entry rather than a refusal.
    int32_t delvanSource = 1;
    int32_t noteSource = 1;
};

const FailureFilterState& GetFailureFilterState();
// Back to the start state of a program run: every filter off, both sources ticked.
void ResetFailureFilterState();

// The built-in failure kinds 1 and 3 to 6 by their catalogue texts; empty for other codes.
QString GetFailureKindText(int32_t kind);

// Chooses the failure entries of the failures report. The tree window is not owned; its
// root item gives the database whose user failures are offered.
class FailureFilter2Dlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 740;
    explicit FailureFilter2Dlg(CMyTree* tree, QWidget* parent = nullptr);
    ~FailureFilter2Dlg() override;

    const FailureFilterRecord& GetFilter() const { return m_Filter; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    I_Db* TreeDatabase() const;
    void FillFailureList(QComboBox* combo);
    void LoadFilterState();
    void SaveFilterState();
    void UpdateFilterControls();

    CMyTree* m_pTree;
    FailureFilterRecord m_Filter;
    // A date picker shows the day only; the time of day it was given stays with it.
    SYSTEMTIME m_FromHeld;
    SYSTEMTIME m_ToHeld;
};
