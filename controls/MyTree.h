#pragma once

#include "controls/DragDrop.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QListView>

#include <cstdint>
#include <unordered_map>
#include <vector>

class I_DB_TreeItem;
class I_TreeItem;
class QBrush;

namespace mytree {
class RowModel;
class RowDelegate;
class RowPlan;
} // namespace mytree

// The key flags of the mouse handlers are those of DragDrop.h.

// The owner-drawn tree: one row of a list view per shown item of a machine tree, indented
// by its depth, with connector lines and an expand box. Expanding inserts the rows of the
// children below the item, collapsing removes those of its descendants. The row content,
// its height, the clipboard commands, the context menu and the start of a drag are left to
// the derived windows. The items are never owned: whoever deletes one removes its rows
// first (RemoveItemRows).
//
// Per item, the depth is aux A, the expanded flag aux B and the shown flag aux C.
class CMyTree : public platform::ui::Wnd<QListView>, public IDragSource, public IDragTarget {
public:
    explicit CMyTree(QWidget* parent = nullptr);
    ~CMyTree() override;

    // -1 when the item is not to be shown; else 1, with its row when it is a root or its
    // parent is expanded. The expanded flag is cleared unless keepExpanded is set.
    int AddItem(I_TreeItem* item, bool keepExpanded = false);
    // The item collapsed, as AddItem, with every shown descendant marked collapsed.
    bool AddItemTree(I_TreeItem* item);
    // The new row, or -1 (not to be shown, already shown, or a parent without row).
    int InsertItemRow(I_TreeItem* item, bool keepExpanded);
    bool ExpandItem(I_TreeItem* item, bool scrollIntoView, bool redrawOff);
    bool CollapseItem(I_TreeItem* item, bool redrawOff);
    void ExpandItemFully(I_TreeItem* item);
    void CollapseItemFully(I_TreeItem* item);
    void ToggleRow(int row);
    void ToggleItem(I_TreeItem* item);
    void RemoveItemRows(I_TreeItem* item) { RemoveRows(item, false); }
    // The descendants' rows and, unless keepItemRow, the item's own; false without a row.
    bool RemoveRows(I_TreeItem* item, bool keepItemRow);
    // The rows of the item's subtree whose item or an ancestor up to the item is not to be
    // shown, removed with one index rebuild; true when a row went.
    bool RemoveHiddenRows(const I_TreeItem* item);
    // Through the item's subtree, a row for each shown item whose parent is an expanded row
    // (its expanded flag kept) and none for a hidden item, placed as InsertItemRow places
    // them, in one pass; true when a row came or went.
    bool ApplyShownFlags(I_TreeItem* item);
    int RowOfItem(const I_TreeItem* item) const;
    // The parent whose row a new row of the item goes under; null makes it a top row. A tree
    // whose top items have a parent of their own that is no row says so here.
    virtual I_TreeItem* GetRowParent(const I_TreeItem* item) const;
    I_TreeItem* GetCaretItem() const;
    I_TreeItem* HitTestRow(platform::ui::POINT point, int* row = nullptr) const;
    // The next row below with the same parent, past the item's own block; null when
    // another row ends the block first.
    I_TreeItem* NextSiblingRowItem(const I_TreeItem* item) const;
    // The other item is the parent of the item or of one of its ancestors.
    bool IsBelowItem(const I_TreeItem* item, const I_TreeItem* other) const;
    bool GetSelectedRows(std::vector<int>& rows) const;
    bool GetSelectedItems(std::vector<I_TreeItem*>& items) const;
    bool IsItemSelected(const I_TreeItem* item) const;
    bool SelectItemRow(const I_TreeItem* item);
    bool SelectItemRows(const std::vector<I_TreeItem*>& items);
    bool SelectOnlyItem(const I_TreeItem* item);
    bool RevealAndSelectItem(I_TreeItem* item);

    // The item the tree shows from; null for a tree without one.
    virtual I_DB_TreeItem* GetRootItem() const { return nullptr; }
    // A new item linked under its parent by sort order and shown, the parent expanded first
    // when it was collapsed; the tree takes the focus.
    void AttachNewItem(I_DB_TreeItem* item);
    // The item's row shown and the tree repainted at once.
    void AddItemAndRedraw(I_DB_TreeItem* item);
    // Copies of the clipboard's cells into the measuring points of that name; the database
    // trees give it its body.
    virtual void PasteToPoint(const QString& pointName) { (void)pointName; }

    // The key-down handler, with a virtual-key code; owners call it as well.
    void OnKeyDown(uint32_t virtualKey);

    // The rows as the list box holds them.
    int GetRowCount() const { return int(m_Rows.size()); }
    I_TreeItem* GetRowItem(int row) const;
    int GetCaretRow() const { return m_nCaretRow; }
    void SetCaretRow(int row) { m_nCaretRow = row; }
    int GetTopIndex() const;
    void SetTopIndex(int row);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    void ClearSelection();
    // The row's rectangle in the client area, across its width; empty for no row.
    platform::ui::RECT GetItemRect(int row) const;
    platform::ui::RECT GetClientRect() const;
    // The list's own caret, which the tree moves only on collapsing.
    int GetListCaretIndex() const;
    // The row map agrees with the rows and the model (for checks).
    bool RowIndexMatches() const;

    // The owner-draw callbacks.
    virtual void DrawItem(platform::ui::Dc& dc, int row, const platform::ui::RECT& rect);
    virtual int MeasureItem(int row);
    // The row's width from the left edge to the end of its content, measured without drawing.
    int MeasureItemWidth(I_TreeItem* item);
    // The widest row the tree has held since it last had none: its horizontal extent.
    int GetWidestRow() const { return m_nWidestRow; }

protected:
    virtual void DeleteSelection() {}
    virtual void CopySelection() {}
    virtual void CutSelection() {}
    virtual void PasteSelection() {}
    virtual void OnRowMouseDown(uint32_t flags, platform::ui::POINT point) { (void)flags, (void)point; }
    virtual void OnRowMouseUp(uint32_t flags, platform::ui::POINT point) { (void)flags, (void)point; }
    virtual void ShowContextMenu(uint32_t flags, platform::ui::POINT point) { (void)flags, (void)point; }
    virtual void OnRowDoubleClick(uint32_t flags, platform::ui::POINT point) { (void)flags, (void)point; }
    virtual void OnKeyChar(uint32_t virtualKey) { (void)virtualKey; }
    virtual void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) {
        (void)dc, (void)rect, (void)item;
    }
    virtual int GetRowHeight(I_TreeItem* item) {
        (void)item;
        return 0;
    }
    // The width DrawRowContent takes for the item, from its texts and icons without drawing
    // them; 0 leaves the tree without horizontal scroll.
    virtual int GetRowContentWidth(I_TreeItem* item) {
        (void)item;
        return 0;
    }
    // DrawRowContent tells where the drawn content ended (content coordinates): a row that
    // changed since it was measured widens the extent when it is drawn.
    void NoteContentEnd(int x) { NoteRowWidth(x + kContentMargin); }
    // The background of an unselected row; null for the window's.
    virtual const QBrush* GetRowBrush(I_TreeItem* item) {
        (void)item;
        return nullptr;
    }
    virtual void BeginDrag() {}
    // 0 for success, -1 fails the creation.
    virtual int OnTreeCreated() { return 0; }

    int OnCreate() override { return OnTreeCreated(); }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class mytree::RowModel;
    friend class mytree::RowDelegate;
    friend class mytree::RowPlan;

    // Pixels after a row's content that keep its last letter off the edge.
    static constexpr int kContentMargin = 4;

    void RebuildRowIndex(int start);
    // The horizontal extent grows to the width; it never shrinks while rows remain.
    void NoteRowWidth(int width);
    void ExpandSubtree(I_TreeItem* item);
    // The item expanded, or its whole subtree, its rows built in one pass.
    void ExpandInPlan(I_TreeItem* item, bool subtree);
    // The same, a row at a time, for rows that break the invariants.
    void ExpandOneByOne(I_TreeItem* item, bool subtree);
    bool ApplyShownFlagsOneByOne(I_TreeItem* item);
    // The rows [first, last) become the given ones; false when nothing changed.
    bool ReplaceRows(size_t first, size_t last, std::vector<I_TreeItem*> rows);
    // Every row replaced at once; the selected rows and the list's caret stay with their items.
    void ResetRows(std::vector<I_TreeItem*> rows);
    void CollapseSubtree(I_TreeItem* item);
    void SetRedraw(bool on) { setUpdatesEnabled(on); }
    void ScrollChildrenIntoView(I_TreeItem* item);
    // Inserts the items at the row, as one block.
    void InsertRowBlock(int row, const I_TreeItem* const* items, int count);
    void SelectRange(int from, int to);
    void SelectAllRows();
    void OnLeftButtonDown(uint32_t flags, platform::ui::POINT point);
    void OnLeftButtonUp(uint32_t flags, platform::ui::POINT point);
    void OnRightButtonDown(uint32_t flags, platform::ui::POINT point);
    void OnDoubleClick(uint32_t flags, platform::ui::POINT point);
    void ExpandOrCollapseTop();

    std::vector<I_TreeItem*> m_Rows;
    std::unordered_map<const I_TreeItem*, int> m_RowMap;
    int m_nCaretRow = 0;
    int m_nPendingClick = 0; // 2: reduce the selection to the caret row at button-up
    platform::ui::POINT m_ptButtonDown{0, 0};
    mytree::RowModel* m_pModel = nullptr;
    int m_nWidestRow = 0;
    // The next sibling row of items asked for it, until the rows change.
    mutable std::unordered_map<const I_TreeItem*, I_TreeItem*> m_NextSibling;
};
