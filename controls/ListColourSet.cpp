#include "controls/ListColourSet.h"

#include "controls/GraphStyleSet.h"

#include <QHeaderView>
#include <QPalette>
#include <QStyleOptionViewItem>

const ListColourSet& GetListColourSet() {
    static ListColourSet set;
    // The fixed colours follow the application's palette, which is known only once the
    // application object exists.
    const QColor window = g_FixedGdiSet.clrWhite.isValid() ? g_FixedGdiSet.clrWhite : QColor(255, 255, 255);
    set.clrText = g_FixedGdiSet.clrWindowText.isValid() ? g_FixedGdiSet.clrWindowText : QColor(0, 0, 0);
    set.clrTextSel =
        g_FixedGdiSet.clrHighlightText.isValid() ? g_FixedGdiSet.clrHighlightText : QColor(255, 255, 255);
    set.clrTextOther = QColor(176, 0, 0);
    set.clrTextOtherSel = QColor(255, 200, 200);
    set.clrSelBk = g_FixedGdiSet.clrHighlight.isValid() ? g_FixedGdiSet.clrHighlight : QColor(0, 120, 215);
    set.clrSelBkNoFocus = QColor(160, 160, 160);
    set.clrRowOdd = window;
    set.clrRowEven =
        g_FixedGdiSet.clrLightYellow.isValid() ? g_FixedGdiSet.clrLightYellow : QColor(255, 250, 205);
    set.clrTextDerived =
        g_FixedGdiSet.clrListDerived.isValid() ? g_FixedGdiSet.clrListDerived : QColor(0, 0, 160);
    set.clrCellNotApplying = QColor(224, 224, 224);
    return set;
}

void ApplyListColours(QStyleOptionViewItem& option, int row, bool otherKind) {
    const ListColourSet& set = GetListColourSet();
    option.backgroundBrush = QBrush(row % 2 == 0 ? set.clrRowEven : set.clrRowOdd);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option.palette.setColor(group, QPalette::Text, otherKind ? set.clrTextOther : set.clrText);
        option.palette.setColor(group, QPalette::HighlightedText,
                                otherKind ? set.clrTextOtherSel : set.clrTextSel);
    }
    option.palette.setColor(QPalette::Active, QPalette::Highlight, set.clrSelBk);
    option.palette.setColor(QPalette::Inactive, QPalette::Highlight, set.clrSelBkNoFocus);
}

void CListColourSetCtrl::OnCustomDraw(int row, int column, QStyleOptionViewItem& option) {
    if (m_Colours)
        m_Colours(row, column, option);
    else
        ApplyListColours(option, row, false);
}

void CListColourSetCtrl::SetUpColumns(const QStringList& titles, const std::vector<int>& widths) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetGridLines(true);
    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < titles.size(); ++c)
        header->setText(c, titles[c]);
    setHeaderItem(header);
    this->header()->setStretchLastSection(false);
    this->header()->setSectionsMovable(false);
    for (size_t c = 0; c < widths.size(); ++c)
        setColumnWidth(int(c), widths[c]);
}
