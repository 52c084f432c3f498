#pragma once

#include "controls/MyTabCtrl.h"
#include "controls/PropertyGridCtrl.h"
#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

class CBranch;
class CTreeDlg;

// The Labels tab of the tree-item dialog: the machine labels (named characteristic
// frequencies) of the edited items, one label group at a time. A label that several items
// carry alike is one entry for all of them. Edits stay in memory until SaveMarks.
class TreeGenMarksDlg : public platform::ui::Dialog, public CListCtrlCallBack, public IInfoTab {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17097;
    static constexpr int IDC_GROUP = 1013;
    static constexpr int IDC_GRID_FRAME = 1037;
    static constexpr int IDC_NEW = 1044;
    static constexpr int IDC_DELETE = 1012;
    static constexpr int IDC_PLANETARY = 2230;
    static constexpr int IDC_CALCULATOR = 2022;
    static constexpr int IDC_HINT = 2021;

    // Label groups.
    static constexpr int32_t GROUP_GENERAL = 0;
    static constexpr int32_t GROUP_GEAR = 1;
    static constexpr int32_t GROUP_VANES = 2;
    // The unit code of labels in orders of the item's speed.
    static constexpr int32_t UNIT_ORDERS = 5;
    // The calculator's kind of the shaft speed after a stage.
    static constexpr int32_t KIND_SPEED = 10;

    // One label as the page holds it; the targets are the items that carry it with the id of
    // each one's stored row (not above 0 for a row still to be inserted).
    struct GenMark {
        QString guid;
        std::vector<std::pair<int32_t, CBranch*>> targets;
        QString name;
        double value = 0;
        int32_t unitCode = UNIT_ORDERS;
        int32_t group = GROUP_GENERAL;
        int32_t source = 0;
        int32_t sourceInfo = 0;
    };

    // The items are taken over (the caller's list is left empty).
    TreeGenMarksDlg(std::vector<CBranch*>& items, CTreeDlg* parent);
    ~TreeGenMarksDlg() override;

    // Writes the labels; true when every label was written.
    bool SaveMarks();
    // The value of the Gear speed label of the highest stage; false with DBL_MAX without one.
    bool GetGearSpeedRatio(double& ratio);

    // IInfoTab: the page may always be left.
    bool CanLeave() override { return true; }

    // CListCtrlCallBack.
    void OnSelectionChanged() override { UpdateButtons(); }
    void OnDoubleClickRow(int row) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t CanChangeCell(int, int) override { return 1; }

    // Handlers, public for the tests' sake as the controls' clicks reach them.
    void OnNew();
    void OnDelete();
    void OnPlanetary();
    void OnGroupChanged();

    const std::vector<GenMark>& GetMarks() const { return m_Marks; }
    const std::vector<GenMark>& GetRemoved() const { return m_Removed; }
    double GetGearRatio() const { return m_GearRatio; }
    int32_t GetSelectedGroup() const;
    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    static const platform::ui::DialogTemplate* Template();
    void LoadMarks();
    // Appends the record's targets to the entry of the same group, name, unit and value, or
    // a new entry.
    void MergeMark(const TreeMarkRec& mark, const std::vector<std::pair<int32_t, CBranch*>>& targets);
    void FillGrid(int32_t group);
    PropertyGridRow* MakeRow(const GenMark& mark, int index);
    void StoreGridEdits();
    void UpdateButtons();
    void SelectFirstRow();
    std::vector<std::pair<int32_t, CBranch*>> AllTargets(int32_t id) const;

    std::vector<CBranch*> m_Items; // not owned
    CTreeDlg* m_pParent;           // not owned
    std::vector<GenMark> m_Marks;
    std::vector<GenMark> m_Removed;
    double m_GearRatio = DBL_MAX;
    CPropertyGridMultiColCtrl* m_pGrid = nullptr; // owned
    bool m_bInitialised = false;
};
