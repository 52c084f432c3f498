#pragma once

#include "controls/ZebraList.h"

#include <QString>

#include <vector>

class CFamilyList;

namespace Family {
class CHarmFamilies;
}

// One column of the family list.
struct FamilyColumn {
    QString title;
    int kind = 0;       // 1 number, 2 name, 3 frequency, 4 colour, 5 amplitude, 6 share, 7 source
    double share = 0.0; // part of the list's client width
    int minWidth = 0;   // pixels
    int format = 0;     // 0 left aligned
};

// The report list of the family list window: one row a family with its visibility as the row's
// check box, striped rows, a colour disc in the colour column and the window's keys and mouse
// rules. Every change goes to the owning window.
class CFamilyListCtrl : public ListCtrlZebra {
public:
    enum ColumnKind : int {
        kColumnNumber = 1,
        kColumnName = 2,
        kColumnFrequency = 3,
        kColumnColour = 4,
        kColumnAmplitude = 5,
        kColumnShare = 6,
        kColumnSource = 7,
    };

    explicit CFamilyListCtrl(CFamilyList* owner, QWidget* parent = nullptr);
    ~CFamilyListCtrl() override;

    // The seven columns with their titles, widths and minimum widths in the list's font.
    void BuildColumns();
    // Every column's width from its share of the client width, never narrower than its title
    // (nor, but for the name, its texts); a name column too narrow for its names takes what the
    // other columns can spare, and where nothing is left it is the one shortened.
    void ApplyColumnWidths();
    // The width a column's title needs whole.
    int HeaderWidth(int column) const;
    // Per column, the width the header's title and every row's text of the column need.
    std::vector<int> NeededColumnWidths() const;
    // The column of the kind; -1 when none.
    int ColumnOfKind(int kind) const;
    // The cell's rectangle in the viewport.
    QRect GetListCellRect(int row, int column) const;
    // Whether the point (viewport) lies on the check box of its row.
    bool IsOnCheckBox(const QPoint& point) const;

    CFamilyList* m_pOwner = nullptr;
    std::vector<FamilyColumn> m_Columns;
    Family::CHarmFamilies* m_pShownSet = nullptr; // not owned
    int m_Filling = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The list's cells: the shared colours of selected, striped and plain rows, and the disc in
// the colour column.
class CFamilyListDelegate : public ZebraCellDelegate {
public:
    explicit CFamilyListDelegate(CFamilyListCtrl* list);

protected:
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CFamilyListCtrl* m_pList;
};
