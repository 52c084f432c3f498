#pragma once

#include "controls/ZebraList.h"

#include <QColor>

#include <QStringList>

#include <functional>
#include <vector>

// The colours of the owner-drawn report lists: text of the two kinds of row (the first kind is
// the normal one), each selected and not, the selection background with and without the focus,
// and the two stripes of unselected rows (odd rows the window colour, even rows the stripe).
struct ListColourSet {
    QColor clrText;
    QColor clrTextSel;
    QColor clrTextOther;
    QColor clrTextOtherSel;
    QColor clrSelBk;
    QColor clrSelBkNoFocus;
    QColor clrRowOdd;
    QColor clrRowEven;
    // Cells of values derived from others, and cells that do not apply to their row.
    QColor clrTextDerived;
    QColor clrCellNotApplying;
};

// The program's set, taken from the fixed colours (the stripes of the striped lists).
const ListColourSet& GetListColourSet();

// One cell of a list row in the set's colours: its stripe, and the text and selection colours
// of the row's kind.
void ApplyListColours(QStyleOptionViewItem& option, int row, bool otherKind);

// A striped report list whose cells take their colours from the set through the owner's
// function (row, column, option); without one every row is of the first kind.
class CListColourSetCtrl : public MFCListCtrlZebra {
public:
    using CellColours = std::function<void(int row, int column, QStyleOptionViewItem& option)>;
    using MFCListCtrlZebra::MFCListCtrlZebra;

    void SetCellColours(CellColours colours) { m_Colours = std::move(colours); }
    // Several rows selectable, grid lines, the columns with their captions and widths (pixels).
    void SetUpColumns(const QStringList& titles, const std::vector<int>& widths);
    void OnCustomDraw(int row, int column, QStyleOptionViewItem& option) override;

private:
    CellColours m_Colours;
};
