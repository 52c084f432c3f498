#pragma once

#include "controls/PropertyItem.h"
#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBranch;
class CPropertyGridCtrl;
class CTreeDlg;

// The 2D Settings tab: the bearing clearance box of the orbit graphs and the direction of
// rotation.
class Tree2dDisplaySettings : public platform::ui::Dialog, public ICallBack {
public:
    static constexpr int IDD = 17080;
    static constexpr int IDC_GRID_FRAME = 1037;
    // Grid item ids.
    static constexpr int ID_CENTER_X = 0;
    static constexpr int ID_CENTER_Y = 1;
    static constexpr int ID_WIDTH = 2;
    static constexpr int ID_HEIGHT = 3;
    static constexpr int ID_DISPLAY = 4;
    static constexpr int ID_DIRECTION = 5;

    Tree2dDisplaySettings(const std::vector<CBranch*>& items, CTreeDlg* parent);
    ~Tree2dDisplaySettings() override;

    void SaveToItems();
    void UpdateClearanceEnabling();
    void OnCallback(void* sender, int32_t code) override;

    CPropertyGridCtrl* GetGrid() const { return m_pGrid; }
    const k220::PhysicalUnit& GetDisplayUnit() const { return m_DisplayUnit; }
    // A box row's text: DBL_MAX not set, -DBL_MAX various (also for a text that is no number).
    double ParseClearanceValue(int id) const;
    static QString ClearanceText(double value);

protected:
    bool OnInitDialog() override;

private:
    static const platform::ui::DialogTemplate* Template();
    void BuildGrid();

    const std::vector<CBranch*>* m_pItems; // the dialog's; may be null
    CTreeDlg* m_pParent;
    CPropertyGridCtrl* m_pGrid = nullptr; // owned
    bool m_bInitialised = false;
    k220::PhysicalUnit m_DisplayUnit;
};
