#pragma once

#include "core/k220/PhysicalUnit.h"
#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

class CDataCell;
class CDataCellDlg;
class QCheckBox;
class QLineEdit;
struct MeasValue;

// The "Reference" page of a single-value static cell: switches the dialog's reference record
// on or off and edits its value (shown in the cell's display unit) and, for two-value records,
// its phase. The save thread stores the record.
class CellStatRefDlg : public platform::ui::Dialog, public ICellDlgPage {
public:
    CellStatRefDlg(CDataCellDlg* dialog, CDataCell* cell);

    platform::ui::Dialog* GetPageWindow() override { return this; }
    // The controls into the record before the save thread stores it.
    void PrepareSave() override { Apply(); }

    void UpdateControls();
    void OnUseClicked();
    void OnEditKillFocus() { Apply(); }
    // Takes the controls into the record.
    void Apply();

    QCheckBox* UseBox() const { return m_use; }
    QLineEdit* ValueEdit() const { return m_value; }
    QLineEdit* PhaseEdit() const { return m_phase; }

    static constexpr int IDD = 17111;
    static constexpr int IDC_USE = 1665;
    static constexpr int IDC_AMPLITUDE_LABEL = 1661;
    static constexpr int IDC_VALUE = 1237;
    static constexpr int IDC_UNIT_LABEL = 1662;
    static constexpr int IDC_PHASE_LABEL = 1663;
    static constexpr int IDC_PHASE = 1238;
    static constexpr int IDC_DEGREE_LABEL = 1664;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    MeasValue* Record() const;
    // Cell unit into display unit: shown = stored x factor + offset.
    void Conversion(double& factor, double& offset) const;

    CDataCellDlg* m_dialog;
    k220::PhysicalUnit m_cellUnit;
    k220::PhysicalUnit m_displayUnit;
    QCheckBox* m_use = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_phase = nullptr;
    bool m_initialised = false;
};

std::unique_ptr<ICellDlgPage> CreateCellStatRefPage(CDataCellDlg& dialog, CellPageKind kind);
