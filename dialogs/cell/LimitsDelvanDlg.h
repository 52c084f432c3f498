#pragma once

#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

class CDataCellDlg;
class QComboBox;

// The "Limits" page of fault-source cells: the velocity and acceleration multipliers of the
// built-in limit levels, common to the selected cells or "Various". Changed multipliers are
// written by the save thread.
class LimitsDelvanDlg : public platform::ui::Dialog, public ICellDlgPage {
public:
    explicit LimitsDelvanDlg(CDataCellDlg* dialog);

    platform::ui::Dialog* GetPageWindow() override { return this; }
    // The combos' values into plain members for the save thread.
    void PrepareSave() override;
    bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) override;

    // Writes the prepared multipliers into the cells that differ; always 1.
    int Save(int& changed);
    // Selects the entry whose value equals `value` exactly, else shows the value as text.
    static void SelectLevelValue(QComboBox* combo, double value);

    QComboBox* VelocityCombo() const { return m_velocity; }
    QComboBox* AccelerationCombo() const { return m_acceleration; }
    double CommonVelocity() const { return m_commonVelocity; }
    double CommonAcceleration() const { return m_commonAcceleration; }

    static constexpr int IDD = 17128;
    static constexpr int IDC_VEL_LABEL = 2137;
    static constexpr int IDC_ACC_LABEL = 2138;
    static constexpr int IDC_VEL = 2159;
    static constexpr int IDC_ACC = 2160;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    struct Prepared {
        bool valid = false;
        double value = 0;
    };
    void FillCombo(QComboBox* combo, double common);

    CDataCellDlg* m_dialog;
    QComboBox* m_velocity = nullptr;
    QComboBox* m_acceleration = nullptr;
    double m_commonVelocity = 0;     // -1: the cells differ
    double m_commonAcceleration = 0; // -1: the cells differ
    bool m_initialised = false;
    Prepared m_preparedVelocity;
    Prepared m_preparedAcceleration;
};

// The combo's value: the selected entry's, else the typed text; false (out = default) when the
// text is not a number.
bool GetComboLevelValue(QComboBox* combo, double defaultValue, double& value);

std::unique_ptr<ICellDlgPage> CreateLimitsDelvanPage(CDataCellDlg& dialog, CellPageKind kind);
