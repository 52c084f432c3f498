#pragma once

#include "controls/MyTabCtrl.h"
#include "controls/PropertyGridCtrl.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class BandXml;
class CBranch;
class CTreeDlg;
class IPropertyItem;
class QPushButton;

// The "Bands" tab of the tree-item dialog for a single branch: its own bands and those it
// inherits in one multi-column grid. Own bands are added, renamed, edited, switched off and
// deleted; inherited ones only switched off or on for the branch and what lies below it.
// The branch changes only in Apply.
class TreeBands : public platform::ui::Dialog, public CListCtrlCallBack, public IInfoTab {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 538;
    static constexpr int IDC_ADD = 1391;
    static constexpr int IDC_DELETE = 1261;
    static constexpr int IDC_GRID_PLACEHOLDER = 1512;
    static constexpr double kMaxLimit = 9000000.0;

    TreeBands(CBranch* branch, CTreeDlg* host);
    ~TreeBands() override;

    // Writes the own bands when they differ from the stored ones (then changed is set and
    // true returned) and the ignored-inherited list every time.
    bool Apply(bool& changed);
    bool SaveBands(bool& changed) { return Apply(changed); }
    // The own bands' ranges are sound; else false after one warning naming each fault.
    bool CanLeave() override;

    // --- The grid's call-backs ---
    void OnSelectionChanged() override;
    void OnDoubleClickRow(int row) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t CanChangeCell(int row, int column) override;

    void OnAdd();
    void OnDelete();

    // The sort of bands by name: UTF-16 code units, case-sensitive.
    static bool CompareBandNames(const BandXml* a, const BandXml* b);
    // The row's item whose name equals the text exactly, or null.
    static IPropertyItem* FindRowItemByName(const PropertyGridRow* row, const QString& name);

    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }
    CBranch* GetBranch() const { return m_pBranch; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    static const platform::ui::DialogTemplate* Template();
    void FillGrid();
    void AddBandRow(int index, const QString& guid, bool used, const QString& name, double min, double max,
                    int32_t detectTp, int32_t unit, int32_t ownerId);
    // The bands of the rows that belong to the branch, in row order.
    std::vector<std::unique_ptr<BandXml>> OwnBandsOfGrid() const;
    bool IsOwnRow(const PropertyGridRow* row) const;
    void RenameFirstSelected();

    CPropertyGridMultiColCtrl* m_pGrid = nullptr; // owned
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pAdd = nullptr;
    CBranch* m_pBranch; // not owned
    CTreeDlg* m_pHost;  // not owned
    bool m_bInitialised = false;
};
