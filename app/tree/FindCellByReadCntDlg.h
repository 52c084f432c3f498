#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class CDBTree;
class QComboBox;

// One entry of the cell-type list: the short code, the text shown and the data-cell type code
// (-1 for all types).
struct CellTypeChoice {
    QString code;
    QString text;
    int32_t type = -1;
};

// The type choices in list order, "all" first.
std::vector<CellTypeChoice> BuildCellTypeList();

// Finds, one at a time, the data cells of the tree window's database of a chosen type holding
// at least a given number of readings, and selects each in the tree; or counts them. The tree
// window keeps the search between openings.
class FindCellByReadCntDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 747;
    static constexpr int IDC_TYPE = 2133;
    static constexpr int IDC_MIN_COUNT = 2134;
    static constexpr int IDC_FIND_PREV = 2135;
    static constexpr int IDC_FIND_NEXT = 2136;
    static constexpr int IDC_COUNT_IN_DB = 1057;
    static constexpr int IDC_CLOSE = 1529;

    FindCellByReadCntDlg(CDBTree* tree, QWidget* parent = nullptr);

    // The selected type's code and the minimum count; false (both untouched) without a type.
    bool ReadSearchCriteria(int32_t& type, int32_t& minCount) const;
    int32_t GetPosition() const { return m_Position; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnFindNext();
    void OnFindPrev();
    void OnCountInDb();
    void OnClose();
    // Enter and Escape, before the controls and the dialog see them; true when taken.
    bool PreTranslateKey(QKeyEvent* event);
    static bool Matches(CDataCell* cell, int32_t type, int32_t minCount);

    CDBTree* m_pTree;
    std::vector<CDataCell*> m_Cells;
    int32_t m_Position = -1;
    std::vector<CellTypeChoice> m_Types;
    QComboBox* m_pType = nullptr;
};
