#pragma once

// The "Other" page of the data cell dialog for centre-line cells: the gaps of channels A and
// B at the reference position, for every selected cell at once, typed or taken from a
// reading marked on the Data page. The save thread applies it before the other pages.
#include "core/k220/PhysicalUnit.h"
#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <array>
#include <cfloat>
#include <memory>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CPropertyGridCtrl;

// The creator of CellPageKind::CenterLine.
std::unique_ptr<ICellDlgPage> CreateCenterLinePage(CDataCellDlg& dialog, CellPageKind kind);

class CenterLineParam : public platform::ui::Dialog, public ICellDlgPage {
public:
    CenterLineParam(std::vector<CDataCell*>* cells, CDataCellDlg* dialog);
    ~CenterLineParam() override;

    platform::ui::Dialog* GetPageWindow() override { return this; }
    void PrepareSave() override;
    void ApplyToCells() override { Apply(); }
    bool SetGapReference(double first, double second, const k220::PhysicalUnit& unit, double time) override {
        return SetGaps(first, second, unit, time);
    }

    // On the save thread: the changed gaps into every cell, in each cell's unit.
    void Apply();
    bool SetGaps(double a, double b, const k220::PhysicalUnit& unit, double time);
    void UpdateRowNames();

    CPropertyGridCtrl* GetGrid() const { return m_grid; }
    // The texts of rows A and B as shown now.
    QString RowText(int row) const;
    void SetRowText(int row, const QString& text);

    static constexpr int IDD = 140;
    static constexpr int IDC_FRAME = 1026;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void AddRows(double a, double b);
    void UpdateRows(double a, double b);
    k220::PhysicalUnit ParamsUnit() const;

    std::vector<CDataCell*>* m_cells;
    CDataCellDlg* m_dialog;
    CPropertyGridCtrl* m_grid = nullptr;
    std::array<QString, 2> m_shown;
    double m_gapTime = -DBL_MAX;
    bool m_initialised = false;
    // What Apply reads, copied on the GUI thread.
    struct Prepared {
        bool ready = false;
        std::array<QString, 2> texts;
        k220::PhysicalUnit unit;
        double gapTime = -DBL_MAX;
    } m_save;
};
