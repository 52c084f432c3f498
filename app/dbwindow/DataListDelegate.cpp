/*
 * Paints the cells of the record list directly from the model's rows and columns, without the base
 * class painting. Each call picks text and background colours from the selection state, the
 * keyboard focus and whether the row is in the graph, then draws the elided text, and last the
 * alarm circle. The view and the model are plain pointers held for the delegate's whole life, so
 * both must outlive its painting.
 */
#include "app/dbwindow/DataListDelegate.h"

#include "app/dbwindow/DataListModel.h"
#include "controls/GraphStyleSet.h"
#include "platform/ui/Dc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

CDataListDelegate::CDataListDelegate(QAbstractItemView* view, const CDataListModel* model)
    : QStyledItemDelegate(view), m_pView(view), m_pModel(model) {}

// The side comes from the cell height alone, and the square is then centred across the cell. A
// cell at (0, 0) of 60 by 20 gives top 3, bottom 16, side 13 and left (60 - 13) / 2 = 23.
QRect CDataListDelegate::AlarmSquare(const QRect& cell, int columnWidth) {
    const int left = cell.x(), right = cell.x() + cell.width();
    const int top = cell.y() + 3, bottom = cell.y() + cell.height() - 4;
    const int side = bottom - top;
    const int squareLeft = left + ((right - left) - side) / 2;
    if (side >= columnWidth || side <= 0)
        return {};
    return QRect(squareLeft, top, side, side);
}

void CDataListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto& rows = m_pModel->Rows();
    const auto& columns = m_pModel->Columns();
    // Rows and columns are indexed directly below, so an index past the end of either vector must
    // stop here.
    if (index.row() >= int(rows.size()) || index.column() >= int(columns.size()))
        return;
    const DataListRow& row = rows[size_t(index.row())];
    const bool inGraph = row.inGraph != 0;
    const CFixedGdiSet& set = g_FixedGdiSet;

    // The style's own selection is never painted: the list paints its selection colours.
    QColor text, background;
    if (option.state & QStyle::State_Selected) {
        text = inGraph ? set.clrWhite : set.clrGray80;
        background = m_pView->hasFocus() ? set.clrHighlight : set.clrGray160;
    } else {
        text = inGraph ? set.clrBlack : set.clrGray128;
        background = index.row() % 2 ? set.clrWhite : set.clrLightYellow;
    }
    painter->fillRect(option.rect, background);

    // CellText gives an empty text for an alarm cell that has a state, so no text lies under the
    // circle.
    const QString label = m_pModel->CellText(index.row(), index.column());
    if (!label.isEmpty()) {
        const QStyle* style = m_pView->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pView) + 1;
        const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
        const Qt::Alignment align =
            (columns[size_t(index.column())].align == 0 ? Qt::AlignLeft : Qt::AlignHCenter) |
            Qt::AlignVCenter;
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(area, int(align),
                          option.fontMetrics.elidedText(label, Qt::ElideRight, area.width()));
    }

    if (columns[size_t(index.column())].kind != DLC_Alarm || !row.HasAlarmState())
        return;
    const QRect square = AlarmSquare(option.rect, option.rect.width());
    if (square.isEmpty())
        return;
    // Edges are added up from the width because QRect::right() and bottom() return one less than
    // the exclusive edge.
    const int left = square.x(), top = square.y();
    const int right = left + square.width(), bottom = top + square.height();
    const int radius = square.width() / 2;
    // The painter goes on to other cells, so antialiasing, pen and brush are put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(set.clrBlack, 1));
    painter->setBrush(platform::ui::ColorFromRef(row.severityColour));
    painter->drawEllipse(QPoint((left + right) / 2, (top + bottom) / 2), radius, radius);
    // The cross comes after the circle, since the filled brush would otherwise cover it.
    if (!inGraph) {
        painter->setPen(QPen(set.clrGray80, 1));
        painter->drawLine(left, top, right, bottom);
        painter->drawLine(left, bottom, right, top);
    }
    painter->restore();
}
