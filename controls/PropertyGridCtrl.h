#pragma once

#include "controls/PropertyItem.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <vector>

class QDialog;

// What a list view of ours hands its row painter in place of the toolkit's draw record.
struct PropDrawItem {
    platform::ui::Dc* dc = nullptr;
    int row = -1;
    platform::ui::RECT rect; // the row, in viewport coordinates
    bool selected = false;
};

// The rows of an owner-drawn list view: a count and header texts, no cell texts.
class PropertyRowModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void InsertRowAt(int index);
    void RemoveRowAt(int index);
    void RemoveAllRows();
    void InsertColumn(int index, const QString& text);
    void RemoveAllColumns();
    bool SetColumnText(int index, const QString& text);

private:
    int m_rows = 0;
    QStringList m_headers;
};

// A report list view of ours over a row model: owner-drawn rows of one fixed height (the
// font's height + 4), optional grid lines, no root decoration, no sorting.
class OwnerDrawListView : public platform::ui::Wnd<QTreeView> {
public:
    explicit OwnerDrawListView(QWidget* parent = nullptr);

    PropertyRowModel* RowModel() const { return m_model; }
    int GetItemCount() const { return m_model->rowCount(); }
    int GetHeaderItemCount() const { return m_model->columnCount(); }
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The row under the viewport point, -1 for none; the column by the header at its x.
    int HitTestRow(const QPoint& viewportPoint) const;
    int HitTestColumn(const QPoint& viewportPoint) const;
    // The row's full rectangle in viewport coordinates.
    bool GetRowRect(int row, platform::ui::RECT& rect) const;
    bool IsRowSelectedInView(int row) const;
    std::vector<int> GetSelectedRowsInView() const;
    void SetRedraw(bool redraw);
    void RedrawRow(int row);

protected:
    virtual void DrawItem(const PropDrawItem& item) { (void)item; }
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

    bool m_gridLines = true;

private:
    PropertyRowModel* m_model;
};

// The cell rectangle of the row and header column, in viewport coordinates: the row's top and
// bottom, the header section's left and right less the horizontal scroll.
bool GetSubItemRectFromHeader(const QTreeView* view, int row, int column, platform::ui::RECT& rect);

// The row record of the multi-column grid: one item per column, owned.
class PropertyGridRow {
public:
    PropertyGridRow(int32_t index, const QString& key, int32_t separator, int32_t enabled)
        : m_index(index), m_key(key), m_separator(separator), m_enabled(enabled) {}
    ~PropertyGridRow();
    PropertyGridRow(const PropertyGridRow&) = delete;
    PropertyGridRow& operator=(const PropertyGridRow&) = delete;

    // A null item is not appended.
    void AddCell(IPropertyItem* item) {
        if (item)
            m_cells.push_back(item);
    }
    // As AddCell: 1 when appended, 0 for a null item.
    int32_t AddItem(IPropertyItem* item) {
        AddCell(item);
        return item ? 1 : 0;
    }

    int32_t m_index;
    QString m_key;
    int32_t m_separator;
    std::vector<IPropertyItem*> m_cells;
    int32_t m_enabled;
};

// The listener of the multi-column grid.
class CListCtrlCallBack {
public:
    virtual ~CListCtrlCallBack() = default;
    virtual void OnSelectionChanged() {}
    virtual void OnDoubleClickRow(int row) { (void)row; }
    virtual void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
        (void)key;
        (void)repeat;
        (void)flags;
    }
    virtual int32_t CanChangeCell(int row, int column) {
        (void)row;
        (void)column;
        return 1;
    }
};

// The base of both property grids: the row vector and what items ask of their grid. The base
// owns nothing.
class IPropertyGridCtrl : public OwnerDrawListView {
public:
    explicit IPropertyGridCtrl(QWidget* parent = nullptr) : OwnerDrawListView(parent) {}

    virtual void OnItemChanged(IPropertyItem* item) { (void)item; }
    virtual int32_t CanEditItem(const IPropertyItem* item) const {
        (void)item;
        return 0;
    }
    virtual int32_t IsItemSelected(const IPropertyItem* item) const {
        (void)item;
        return 0;
    }
    virtual int32_t CanChangeItem(const IPropertyItem* item) const {
        (void)item;
        return 1;
    }

    // Rows that are items (the two-column grid).
    bool AddItem(IPropertyItem* item);
    bool AddItemWithId(IPropertyItem* item, int id, int enabled, const QString& description);
    IPropertyItem* FindItemById(int id) const;
    IPropertyItem* FindItemByName(const QString& name) const;
    int IndexOfItem(const IPropertyItem* item) const;
    bool SetItemEnabledById(int id, int enabled);
    bool SetItemNameById(int id, const QString& name);
    // Rows that are records (the multi-column grid).
    bool InsertItem(PropertyGridRow* row, int index);
    bool SetColumnText(int column, const QString& text);

    const std::vector<IPropertyItem*>& Items() const { return m_items; }
    const std::vector<PropertyGridRow*>& Rows() const { return m_gridRows; }

protected:
    // The grid's font and colours for a row painter.
    void FillRow(platform::ui::Dc& dc, const platform::ui::RECT& rect, const QColor& color) const;
    void DrawSeparatorRow(platform::ui::Dc& dc, const platform::ui::RECT& rect, const QString& text) const;

    std::vector<IPropertyItem*> m_items;
    std::vector<PropertyGridRow*> m_gridRows;
};

// The two-column grid: one item a row, its name and then its value.
class CPropertyGridCtrl : public IPropertyGridCtrl {
    DECLARE_MESSAGE_MAP()
public:
    CPropertyGridCtrl(const platform::ui::RECT& rect, QWidget* parent, int withHeader, double fraction0,
                      double fraction1);
    ~CPropertyGridCtrl() override;

    void RemoveAll();

    void OnItemChanged(IPropertyItem* item) override;
    int32_t CanEditItem(const IPropertyItem* item) const override { return item ? 1 : 0; }
    int32_t IsItemSelected(const IPropertyItem* item) const override;
    virtual void OnEditorCommit(IPropertyItem* item, QWidget* editor);
    virtual void OnEditorClose(IPropertyItem* item, QWidget* editor);

protected:
    void DrawItem(const PropDrawItem& item) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    intptr_t OnCommitMessage(uintptr_t wParam, intptr_t lParam);
    intptr_t OnCloseMessage(uintptr_t wParam, intptr_t lParam);
    bool HoldsItem(const IPropertyItem* item) const;

    QString m_toolTipText;
};

// Column record of the multi-column grid.
struct PropertyGridColumn {
    double widthFraction = 0;
    QString header;
};

// The multi-column grid: one row record a row, one item a cell.
class CPropertyGridMultiColCtrl : public IPropertyGridCtrl {
public:
    // With fewer than two columns no window is made (GetSafeHwnd stays null).
    CPropertyGridMultiColCtrl(const platform::ui::RECT& rect, QWidget* parent,
                              std::vector<PropertyGridColumn> columns, int singleSelection);
    ~CPropertyGridMultiColCtrl() override;

    void AddRow(const QString& key, IPropertyItem* item);
    PropertyGridRow* GetRowItem(int index) const;
    PropertyGridRow* FindRow(int index) const;
    IPropertyItem* FindItemByName(const QString& name) const;
    int GetColumnCount() const;
    bool IsRowSelected(int index) const;
    bool AnySelectedRowEnabled() const;
    void SetRowSelected(int index, bool select);
    void SetRowsSelectedByKey(const QString& key, bool select);
    void ClearSelection();
    // The selected rows that may be deleted (enabled), from the last to the first.
    void DeleteSelectedRows();
    void DeleteSelectedEditableRows() { DeleteSelectedRows(); }
    void UpdateRowsEnabled();
    void RemoveAll();
    void SetCallBack(CListCtrlCallBack* listener) {
        if (listener)
            m_pListener = listener;
    }

    void OnItemChanged(IPropertyItem* item) override;
    int32_t CanEditItem(const IPropertyItem* item) const override;
    int32_t IsItemSelected(const IPropertyItem* item) const override;
    int32_t CanChangeItem(const IPropertyItem* item) const override;

protected:
    void DrawItem(const PropDrawItem& item) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Row and column of the item, false when no row holds it.
    bool Locate(const IPropertyItem* item, int& row, int& column) const;
    bool GetCellRect(int row, int column, platform::ui::RECT& rect) const;
    void NotifySelection();

    CListCtrlCallBack* m_pListener = nullptr;
};
