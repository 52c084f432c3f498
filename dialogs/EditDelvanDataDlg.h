#pragma once

#include "model/tree/MeasValue.h"
#include "platform/ui/Dialog.h"

class CDataCell;

// The time and the machine speed of a fault-source record added by hand. The caller proposes
// them with a result block, runs the dialog and after IDOK stores what GetEditedRecord gives;
// the result block passes through unchanged.
class EditDelvanData_Dlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // existing is 0 for a new record: then all three boxes start checked.
    EditDelvanData_Dlg(double timeMs, double speedHz, const DelvanResults& result, int existing,
                       QWidget* parent = nullptr);
    // The record list's order; the cell is not used.
    EditDelvanData_Dlg(CDataCell* cell, double timeMs, double speedHz, const DelvanResults& result,
                       int existing, QWidget* parent = nullptr);

    void GetEditedRecord(double& timeMs, double& speedHz, DelvanResults& result) const;

    double m_dTime = 0;  // program time
    double m_dSpeed = 0; // Hz
    DelvanResults m_Result{};
    int m_nExisting = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControlStates();
};
