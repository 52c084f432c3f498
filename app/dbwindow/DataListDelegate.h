#pragma once

#include <QStyledItemDelegate>

class CDataListModel;
class QAbstractItemView;

// The record list's cells: striped rows, its own selection colours, grey text for rows the
// graph does not show, and the alarm circle (crossed for those rows) in the Alarm column.
class CDataListDelegate : public QStyledItemDelegate {
public:
    CDataListDelegate(QAbstractItemView* view, const CDataListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The circle's square in the cell (Windows rectangle arithmetic: right and bottom
    // exclusive); empty when the circle does not fit.
    static QRect AlarmSquare(const QRect& cell, int columnWidth);

private:
    QAbstractItemView* m_pView;
    const CDataListModel* m_pModel;
};
