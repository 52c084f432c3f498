#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <vector>

class CDataCell;
class QComboBox;

// The choice of the unit a graph's Y axis shows: the units the data unit converts into, after
// a first entry that follows the program-wide unit setting. Parentless and application-modal,
// as the graph windows open it from their context menus.
class CChangeUnitDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // speedRequest non-zero, without a cell and for a frequency data unit, makes the global
    // entry name the speed unit setting.
    CChangeUnitDlg(const k220::PhysicalUnit& dataUnit, const k220::PhysicalUnit& currentUnit,
                   bool firstOption, bool secondOption, CDataCell* cell, int32_t speedRequest);

    // The chosen unit, valid after OK; the undefined unit means the program-wide one.
    void GetUnit(k220::PhysicalUnit& unit) const { unit = m_ChosenUnit; }
    const std::vector<k220::PhysicalUnit>& GetCandidates() const { return m_Candidates; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnOKButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }

    QComboBox* m_pUnitList = nullptr;
    k220::PhysicalUnit m_DataUnit;
    k220::PhysicalUnit m_CurrentUnit;
    std::vector<k220::PhysicalUnit> m_Candidates;
    k220::PhysicalUnit m_ChosenUnit;
    bool m_bFirstOption = false;
    bool m_bSecondOption = false;
    CDataCell* m_pCell = nullptr;
    int32_t m_nSpeed = 0;
};
