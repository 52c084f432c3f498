#pragma once

#include "platform/ui/Wnd.h"

#include <QAbstractTableModel>
#include <QTreeView>

#include <functional>
#include <vector>

// A striped report list over a model of ours that asks only the visible rows for their
// texts, so that tens of thousands of rows open at once. It stripes its rows as the common
// controls' zebra lists do. Ctrl+A selects every row.
class CRecordList : public platform::ui::Wnd<QTreeView> {
public:
    // The texts of a cell (row, column).
    using CellText = std::function<QString(int row, int column)>;

    explicit CRecordList(QWidget* parent = nullptr);

    void SetColumns(const QStringList& headings, const std::vector<int>& widths);
    void SetRowCount(int rows, CellText text);
    int GetRowCount() const;
    void SetGridLines(bool on);

    void SelectAll();
    void DeselectAll();
    // Each becomes selected and the selection mark; the last one is scrolled into view.
    void SelectItems(const std::vector<int>& rows);
    // Ascending.
    std::vector<int> GetSelectedItems() const;
    bool IsRowSelected(int row) const;
    // How many times the model was asked for a text (the rows on screen only).
    int GetTextRequests() const;

protected:
    void PreSubclassWindow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    Model* m_pModel;
};
