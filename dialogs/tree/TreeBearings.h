#pragma once

#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CBranch;
class CTreeDlg;
class I_Db;
class CListColourSetCtrl;
class QPushButton;

// What a list row of the bearings page stands for: the stored (or to-be-stored) bearing rows,
// one per edited item that carries the bearing.
struct BearingRow {
    bool onAllItems = true;
    std::vector<std::pair<int32_t, int32_t>> owners; // (ID, TreeId)
};

// The Bearings tab: the rolling bearings of the edited items, one row for a bearing that
// several items carry alike. Adds, fixed rings and positions are written on OK; a removal is
// written at once.
class CTreeBearings : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17087;
    static constexpr int IDC_LIST = 1037;
    static constexpr int IDC_ADD = 1031;
    static constexpr int IDC_REMOVE = 1012;
    static constexpr int IDC_UNUSED = 1032;
    // Context menu commands.
    static constexpr int ID_INNER_FIXED = 33197;
    static constexpr int ID_OUTER_FIXED = 33198;
    static constexpr int ID_DELETE = 33199;
    static constexpr int ID_POSITION_OUTPUT = 34553;
    static constexpr int ID_POSITION_INPUT = 34554;
    static constexpr int kColumnCount = 11;

    CTreeBearings(I_Db* db, CTreeDlg* parent);
    ~CTreeBearings() override;

    void SaveBearings();
    void OnKindChanged(bool measPoint);

    CListColourSetCtrl* GetList() const { return m_pList; }
    const std::vector<BearingRec>& GetRowBearings() const { return m_Bearings; }
    const std::vector<BearingRow>& GetRows() const { return m_Rows; }
    // The speed page allows a position: a general location with one gear ratio other than 1.
    bool PositionApplies() const;

    // Handlers, public for the tests' sake as the controls reach them.
    void OnAdd();
    void OnRemove();
    void OnListRightClick();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DECLARE_MESSAGE_MAP()

private:
    static const platform::ui::DialogTemplate* Template();
    void FillList();
    // Widens a column whose texts need more than its share of the list.
    void FitColumnsToTexts();
    void LoadAndMerge();
    void WriteRowTexts(int row, bool allColumns);
    void UpdateRows(const std::vector<int>& rows);
    void UpdateButtons();
    void OnListItemChanged();
    void SetFixedRing(bool inner);
    void SetPosition(bool input);
    bool RowHasEditedOwner(int row) const;

    I_Db* m_pDb; // not owned
    CTreeDlg* m_pParent;
    const std::vector<CBranch*>& m_Items; // the dialog's
    std::vector<BearingRec> m_Bearings;
    std::vector<BearingRow> m_Rows;
    int32_t m_NextNewId = 0;
    bool m_bLoaded = false;
    bool m_bInitialised = false;
    // The columns' shares of the list's width, as they were set up.
    std::vector<int> m_BaseWidths;
    CListColourSetCtrl* m_pList = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
};
