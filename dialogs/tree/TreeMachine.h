#pragma once

#include "controls/PropertyItem.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBranch;
class CPropertyGridMultiColCtrl;
class CTreeDlg;

// The Properties tab of machines: nameplate texts, foundation, rated power and speed,
// supply frequency and whether a variable-frequency drive powers the machine.
class CTreeMachine : public platform::ui::Dialog, public ICallBack {
public:
    static constexpr int IDD = 641;
    static constexpr int IDC_GRID_FRAME = 1756;
    // The numbers' markers: not set, and the items differ.
    static constexpr double NOT_SET = -1;
    static constexpr double VARIOUS = -2;

    CTreeMachine(CTreeDlg* parent, const std::vector<CBranch*>& items);
    ~CTreeMachine() override;

    void OnCallback(void* sender, int32_t code) override;
    // Takes the foundation selected on the ISO settings page.
    void SyncFoundationFromIsoPage();
    // Writes the grid's values into the items; 0.
    int SaveToItems();

    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    static const platform::ui::DialogTemplate* Template();
    void BuildGrid();

    CTreeDlg* m_pParent;                          // not owned
    std::vector<CBranch*> m_Items;                // not owned; null entries are skipped
    CPropertyGridMultiColCtrl* m_pGrid = nullptr; // owned
    bool m_bBuilt = false;
};
