/*
 * Shows a tree of items in a list view, with rows for the items that are shown and whose parents
 * are open. The flags live in the items: AuxIntA is the row's depth, AuxIntB the expanded flag and
 * AuxIntC the shown flag. m_Rows holds the rows in tree order, m_RowMap leads from an item back to
 * its row, and m_NextSibling keeps answers for painting. Larger changes are worked out in a
 * RowPlan and handed to ReplaceRows, which changes the model; after a model change RebuildRowIndex
 * must run before rows are looked up again.
 */
#include "controls/MyTree.h"

#include "model/tree/TreeItem.h"
#include "model/tree/TreePaths.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace mytree {

// The list box's rows: the tree's rows array, the item pointer as each row's data.
class RowModel : public QAbstractListModel {
public:
    explicit RowModel(CMyTree& tree) : QAbstractListModel(&tree), m_tree(tree) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_tree.m_Rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the item's pointer is offered; the delegate does the drawing, so no other role has
        // data.
        if (role != Qt::UserRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return QVariant::fromValue(quintptr(m_tree.m_Rows[size_t(index.row())]));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Puts items into the row list between Qt's begin and end calls, which the view needs to
    // follow the change. m_RowMap is not updated here: the caller runs RebuildRowIndex from the
    // same row.
    void Insert(int row, I_TreeItem* const* items, int count) {
        if (count <= 0)
            return;
        beginInsertRows({}, row, row + count - 1);
        m_tree.m_NextSibling.clear();
        m_tree.m_Rows.insert(m_tree.m_Rows.begin() + row, items, items + count);
        endInsertRows();
        // A new row is measured once, as it comes; the layouts only read the widest.
        for (int i = 0; i < count; ++i)
            m_tree.NoteRowWidth(m_tree.MeasureItemWidth(items[i]));
    }
    // A model reset makes the view drop its selection and current row; ResetRows saves both
    // beforehand and puts them back.
    void Reset(std::vector<I_TreeItem*> rows) {
        beginResetModel();
        m_tree.m_NextSibling.clear();
        m_tree.m_Rows = std::move(rows);
        endResetModel();
    }
    // The last row is included. For an item at row 4 with no rows below it, RemoveRows asks for 5
    // to 4 when the item's own row stays, which is empty and does nothing.
    void Remove(int first, int last) {
        if (last < first)
            return;
        beginRemoveRows({}, first, last);
        m_tree.m_NextSibling.clear();
        m_tree.m_Rows.erase(m_tree.m_Rows.begin() + first, m_tree.m_Rows.begin() + last + 1);
        endRemoveRows();
        // The widest width is kept when just some rows go, even if the widest was among them.
        if (m_tree.m_Rows.empty())
            m_tree.m_nWidestRow = 0;
    }

private:
    CMyTree& m_tree;
};

// Hands painting and measuring to the tree's owner-draw callbacks.
class RowDelegate : public QAbstractItemDelegate {
public:
    explicit RowDelegate(CMyTree& tree) : QAbstractItemDelegate(&tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        // The row is drawn from the content's left edge, which the horizontal scroll moves.
        const int scroll = m_tree.horizontalScrollBar()->value();
        // After the shift by -scroll this rectangle still reaches the right edge: with scroll 30
        // and a viewport of 200 it runs from 0 to 230, which is -30 to 200 on screen.
        const RECT rect{0, r.top(), scroll + m_tree.viewport()->width(), r.top() + r.height()};
        painter->save();
        painter->translate(-scroll, 0);
        Dc dc(*painter);
        m_tree.DrawItem(dc, index.row(), rect);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // A view cannot hold a row without height. The widest row sets the horizontal range.
        const int width = std::max(m_tree.viewport()->width(), m_tree.m_nWidestRow);
        return QSize(width, std::max(1, m_tree.MeasureItem(index.row())));
    }

private:
    CMyTree& m_tree;
};

namespace {

// Whether the new item goes before the shown sibling: an equal position puts it first,
// an equal sort id after.
bool GoesBefore(const I_TreeItem* sibling, const I_TreeItem* item) {
    // CompareTreePositions has the first word; the sort ids decide only when it gives false. By
    // sort id, a new item with 5 goes behind a sibling with 5 and before one with 6.
    int comparison = 0;
    if (CompareTreePositions(sibling, item, comparison))
        return comparison >= 0;
    return sibling->GetSortId() > item->GetSortId();
}

// True when other is somewhere above item; an item is not above itself.
bool IsStrictAncestor(const I_TreeItem* item, const I_TreeItem* other) {
    if (!item || !other)
        return false;
    for (const I_TreeItem* p = item->GetParent(); p; p = p->GetParent()) {
        if (p == other)
            return true;
    }
    return false;
}

bool LiesBelow(const I_TreeItem* row, const I_TreeItem* item) {
    return row && (row->GetParent() == item || IsStrictAncestor(row->GetParent(), item));
}

// The position of a new child of the parent among the rows after the parent's row.
size_t PlaceChild(const std::vector<I_TreeItem*>& rows, size_t start, const I_TreeItem* item,
                  const I_TreeItem* parent) {
    // Deeper rows are skipped, and the first row outside the parent's subtree ends the search.
    // With rows P, a (10), a1, c (30), Q and a new child of P with sort id 20, start is 1: a stays
    // before it, a1 belongs to a, and c gives position 3.
    for (size_t i = start; i < rows.size(); ++i) {
        const I_TreeItem* row = rows[i];
        if (row->GetParent() == parent) {
            if (GoesBefore(row, item))
                return i;
        } else if (!IsStrictAncestor(row->GetParent(), parent)) {
            return i;
        }
    }
    return rows.size();
}

} // namespace

// Rows as lists of child rows per parent: new rows are placed among their siblings as
// InsertItemRow places them, rows are dropped with their descendants, and the rows are then
// written out in one pass. An expansion or a filter thus costs as much as its rows.
class RowPlan {
public:
    // The rows [first, last) as they stand: an item's block (its row first, parents by
    // GetParent) or, for the whole tree, every row (parents by GetRowParent, roots under null).
    RowPlan(CMyTree& tree, size_t first, size_t last, bool wholeTree) : m_tree(tree), m_whole(wholeTree) {
        for (size_t i = first; i < last; ++i) {
            I_TreeItem* row = tree.m_Rows[i];
            // The block's own item is noted as present but put in no list, as its parent is
            // outside the block; Rows adds it back at the front.
            if (!m_whole && i == first) {
                m_shown.insert(row);
                continue;
            }
            const I_TreeItem* parent = ParentOf(row);
            // A row whose parent has no row before it breaks the invariants: nothing is planned.
            if ((parent && !Has(parent)) || Has(row)) {
                m_valid = false;
                return;
            }
            // Rows are appended in their present order, so an unchanged plan of rows in tree order
            // writes out the same rows again.
            Append(m_children[parent], row);
            m_shown.insert(row);
        }
    }

    bool IsValid() const { return m_valid; }
    bool Has(const I_TreeItem* item) const { return m_shown.count(item) != 0; }

    // ExpandItem's and ExpandSubtree's flags and rows.
    bool Expand(I_TreeItem* item) {
        if (!item->HasChildren() || item->GetAuxIntB())
            return false;
        // Set even when the item has no row: InsertCollapsed then clears the shown children's
        // expanded flags but adds no rows.
        item->SetAuxIntB(1);
        const uint64_t count = item->GetChildCount();
        for (uint64_t i = 0; i < count; ++i) {
            if (I_TreeItem* child = item->GetChild(i))
                InsertCollapsed(child);
        }
        return true;
    }
    void ExpandSubtree(I_TreeItem* item) {
        // Parent before children: InsertCollapsed needs the parent's row and closes the child,
        // which the recursion then opens. An item that was open already is still walked through.
        Expand(item);
        const uint64_t count = item->GetChildCount();
        for (uint64_t i = 0; i < count; ++i) {
            if (I_TreeItem* child = item->GetChild(i))
                ExpandSubtree(child);
        }
    }

    // Through the item's subtree: a row for each shown item without one whose parent is a
    // row and expanded (AddItem with the expanded flag kept), none for a hidden item.
    void ApplyShownFlags(I_TreeItem* item) {
        const bool has = Has(item);
        if (item->GetAuxIntC() != 0 && !has) {
            const I_TreeItem* parent = ParentOf(item);
            // The walk goes from parents to children, so a parent inside it has its row and depth
            // by now. Under a closed parent, or one without a row, nothing is placed.
            if (!parent || (parent->GetAuxIntB() && Has(parent))) {
                item->SetAuxIntA(parent ? parent->GetAuxIntA() + 1 : 0);
                Place(item, parent);
            }
        } else if (item->GetAuxIntC() == 0 && has) {
            // Takes the descendants' rows along; the walk below then adds none of them again, as
            // their parent has no row.
            Drop(item);
        }
        const uint64_t count = item->GetChildCount();
        for (uint64_t i = 0; i < count; ++i) {
            if (I_TreeItem* child = item->GetChild(i))
                ApplyShownFlags(child);
        }
    }

    // The rows in order: the block's item and its descendants, or every row.
    std::vector<I_TreeItem*> Rows(I_TreeItem* top) const {
        std::vector<I_TreeItem*> rows;
        rows.reserve(m_shown.size());
        if (top)
            rows.push_back(top);
        Emit(top, rows);
        return rows;
    }

private:
    struct Siblings {
        std::vector<I_TreeItem*> rows;
        int32_t maxSortId = INT32_MIN; // at least that of every row in the list
    };

    const I_TreeItem* ParentOf(const I_TreeItem* item) const {
        return m_whole ? m_tree.GetRowParent(item) : item->GetParent();
    }
    static void Append(Siblings& siblings, I_TreeItem* item) {
        siblings.rows.push_back(item);
        siblings.maxSortId = std::max(siblings.maxSortId, item->GetSortId());
    }

    // A child, collapsed, as InsertItemRow places it.
    void InsertCollapsed(I_TreeItem* item) {
        if (item->GetAuxIntC() == 0)
            return;
        // Cleared ahead of the row tests, so the child ends up closed even if it gets no new row.
        item->SetAuxIntB(0);
        // The tree is asked too, since an item may have a row outside this block.
        if (Has(item) || m_tree.RowOfItem(item) >= 0)
            return;
        const I_TreeItem* parent = item->GetParent();
        if (!parent || !Has(parent))
            return;
        item->SetAuxIntA(parent->GetAuxIntA() + 1);
        Place(item, parent);
    }

    // Before the first sibling it goes before, else at the end. An item without link is
    // placed by its sort id alone, so one that no sibling's exceeds goes at the end at once.
    void Place(I_TreeItem* item, const I_TreeItem* parent) {
        Siblings& siblings = m_children[parent];
        // With a highest sort id of 30, an item without link and with 30 or more goes straight to
        // the end, and one with 20 is placed by the search. After a Drop the highest may be too
        // high, which costs a search but gives no wrong place.
        auto at = siblings.rows.end();
        if (item->GetLink() || item->GetSortId() < siblings.maxSortId)
            at = std::find_if(siblings.rows.begin(), siblings.rows.end(),
                              [item](const I_TreeItem* sibling) { return GoesBefore(sibling, item); });
        siblings.rows.insert(at, item);
        siblings.maxSortId = std::max(siblings.maxSortId, item->GetSortId());
        m_shown.insert(item);
    }

    // The item's row and its descendants' rows.
    void Drop(const I_TreeItem* item) {
        if (const auto found = m_children.find(ParentOf(item)); found != m_children.end()) {
            auto& rows = found->second.rows;
            rows.erase(std::remove(rows.begin(), rows.end(), item), rows.end());
        }
        DropBelow(item);
    }
    void DropBelow(const I_TreeItem* item) {
        m_shown.erase(item);
        const auto found = m_children.find(item);
        if (found == m_children.end())
            return;
        // Moved out first because erasing the entry destroys the list that the loop walks.
        const std::vector<I_TreeItem*> rows = std::move(found->second.rows);
        m_children.erase(found);
        for (const I_TreeItem* row : rows)
            DropBelow(row);
    }

    void Emit(const I_TreeItem* parent, std::vector<I_TreeItem*>& out) const {
        const auto found = m_children.find(parent);
        if (found == m_children.end())
            return;
        // Depth first: each row is followed by its descendants before its next sibling.
        for (I_TreeItem* row : found->second.rows) {
            out.push_back(row);
            Emit(row, out);
        }
    }

    CMyTree& m_tree;
    bool m_whole;
    // Once false, the plan may hold just part of the rows and must not be written back.
    bool m_valid = true;
    std::unordered_map<const I_TreeItem*, Siblings> m_children;
    std::unordered_set<const I_TreeItem*> m_shown;
};

} // namespace mytree

using mytree::RowPlan;

CMyTree::CMyTree(QWidget* parent) : Wnd<QListView>(parent) {
    m_pModel = new mytree::RowModel(*this);
    setModel(m_pModel);
    setItemDelegate(new mytree::RowDelegate(*this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(false);
    // Scrolling by row makes the scroll bar's value a row number, which GetTopIndex and
    // SetTopIndex rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows are laid out again at a new width, so the range follows the pane.
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setAutoScroll(false);
    setFocusPolicy(Qt::StrongFocus);
}

CMyTree::~CMyTree() {
    // The model reads the rows, which go before the view does.
    setModel(nullptr);
    delete m_pModel;
}

I_TreeItem* CMyTree::GetRowItem(int row) const {
    return row >= 0 && row < GetRowCount() ? m_Rows[size_t(row)] : nullptr;
}

int CMyTree::RowOfItem(const I_TreeItem* item) const {
    const auto found = m_RowMap.find(item);
    return found == m_RowMap.end() ? -1 : found->second;
}

// Renumbers the rows from start on. Only a start of 0 or less clears the map: with a higher one,
// items that have lost their rows must be erased by the caller first, as ReplaceRows does.
void CMyTree::RebuildRowIndex(int start) {
    m_NextSibling.clear();
    if (start <= 0) {
        m_RowMap.clear();
        start = 0;
    }
    for (size_t i = size_t(start); i < m_Rows.size(); ++i)
        m_RowMap[m_Rows[i]] = int(i);
}

// Checks that row list, map and model agree. An item listed at rows 2 and 5 is mapped only once,
// so the sizes already differ.
bool CMyTree::RowIndexMatches() const {
    if (m_RowMap.size() != m_Rows.size() || m_pModel->rowCount() != GetRowCount())
        return false;
    for (int i = 0; i < GetRowCount(); ++i) {
        if (RowOfItem(m_Rows[size_t(i)]) != i ||
            m_pModel->index(i).data(Qt::UserRole).value<quintptr>() != quintptr(m_Rows[size_t(i)]))
            return false;
    }
    return true;
}

I_TreeItem* CMyTree::GetRowParent(const I_TreeItem* item) const {
    return item ? item->GetParent() : nullptr;
}

// Gives 1 for a shown item even if no row was made, for instance under a closed parent; a caller
// that needs to know asks RowOfItem. -1 means null or hidden.
int CMyTree::AddItem(I_TreeItem* item, bool keepExpanded) {
    if (!item || item->GetAuxIntC() == 0)
        return -1;
    if (!keepExpanded)
        item->SetAuxIntB(0);
    I_TreeItem* parent = GetRowParent(item);
    if (!parent || parent->GetAuxIntB())
        InsertItemRow(item, keepExpanded);
    return 1;
}

bool CMyTree::AddItemTree(I_TreeItem* item) {
    if (!item)
        return true;
    AddItem(item, false);
    // Closes the shown descendants without adding rows. The lambda is handed itself as a
    // parameter, since it cannot name itself.
    const auto collapse = [](auto& self, I_TreeItem* parent) -> void {
        const uint64_t count = parent->GetChildCount();
        for (uint64_t i = 0; i < count; ++i) {
            I_TreeItem* child = parent->GetChild(i);
            if (!child)
                continue;
            if (child->GetAuxIntC() != 0)
                child->SetAuxIntB(0);
            self(self, child);
        }
    };
    collapse(collapse, item);
    return true;
}

// Gives the new row's number, or -1 when the item is null, hidden, already has a row or has a
// parent without one.
int CMyTree::InsertItemRow(I_TreeItem* item, bool keepExpanded) {
    if (!item || item->GetAuxIntC() == 0)
        return -1;
    if (!keepExpanded)
        item->SetAuxIntB(0);
    if (RowOfItem(item) >= 0)
        return -1;
    int depth = 0;
    size_t position = m_Rows.size();
    if (const I_TreeItem* parent = GetRowParent(item)) {
        const int parentRow = RowOfItem(parent);
        if (parentRow < 0)
            return -1;
        depth = parent->GetAuxIntA() + 1;
        position = mytree::PlaceChild(m_Rows, size_t(parentRow) + 1, item, parent);
    } else {
        // Roots are compared with rows of depth 0 alone, so a root lands behind the previous
        // root's whole subtree. With root 10 and its two child rows, then root 30, a new root 20
        // gets row 3.
        for (size_t i = 0; i < m_Rows.size(); ++i) {
            if (m_Rows[i]->GetAuxIntA() == 0 && mytree::GoesBefore(m_Rows[i], item)) {
                position = i;
                break;
            }
        }
    }
    item->SetAuxIntA(depth);
    m_pModel->Insert(int(position), &item, 1);
    RebuildRowIndex(int(position));
    return int(position);
}

// A caller that keeps redraw off over several calls must pass false for redrawOff, or this would
// switch it on again too early.
bool CMyTree::ExpandItem(I_TreeItem* item, bool scrollIntoView, bool redrawOff) {
    if (!item || !item->HasChildren() || item->GetAuxIntB())
        return false;
    if (redrawOff)
        SetRedraw(false);
    ExpandInPlan(item, false);
    if (redrawOff)
        SetRedraw(true);
    if (scrollIntoView)
        ScrollChildrenIntoView(item);
    return true;
}

void CMyTree::ScrollChildrenIntoView(I_TreeItem* item) {
    const uint64_t count = item->GetChildCount();
    // Judged by the last child alone: if it is hidden and so has no row, nothing scrolls.
    const I_TreeItem* last = count ? item->GetChild(count - 1) : nullptr;
    const int lastRow = RowOfItem(last);
    const int itemRow = RowOfItem(item);
    if (lastRow < 0 || itemRow < 0)
        return;
    const RECT client = GetClientRect();
    RECT lastRect = GetItemRect(lastRow);
    const RECT itemRect = GetItemRect(itemRow);
    if (lastRect.top >= client.top && lastRect.bottom <= client.bottom)
        return;
    // The item and its children do not fit: with the item's top at 60, the last bottom at 180 and
    // a client height of 100, 120 exceeds 100 and the item goes to the top.
    if (client.Height() < lastRect.bottom - itemRect.top) {
        SetTopIndex(itemRow);
        return;
    }
    while (lastRect.bottom > client.bottom) {
        const int top = GetTopIndex();
        if (top >= lastRow)
            break;
        SetTopIndex(top + 1);
        // The bar is at its end; without this the loop would not stop.
        if (GetTopIndex() == top)
            break;
        lastRect = GetItemRect(lastRow);
    }
}

bool CMyTree::CollapseItem(I_TreeItem* item, bool redrawOff) {
    if (!item || !item->HasChildren() || !item->GetAuxIntB())
        return false;
    if (redrawOff)
        SetRedraw(false);
    item->SetAuxIntB(0);
    // NoUpdate moves the current row only and leaves the selection as it is.
    if (const int top = GetTopIndex(); top >= 0 && top < GetRowCount())
        selectionModel()->setCurrentIndex(m_pModel->index(top), QItemSelectionModel::NoUpdate);
    RemoveRows(item, true);
    if (redrawOff)
        SetRedraw(true);
    return true;
}

void CMyTree::ExpandSubtree(I_TreeItem* item) {
    ExpandInPlan(item, true);
}

// Plans the item's block, which is its row and the rows directly after it that lie below it, then
// swaps the block for the planned rows. The flags change in the plan; the model changes at most
// once, in ReplaceRows.
void CMyTree::ExpandInPlan(I_TreeItem* item, bool subtree) {
    // An item without row has its flags set all the same; its plan is empty.
    const int start = RowOfItem(item);
    size_t first = 0, last = 0;
    if (start >= 0) {
        first = size_t(start);
        last = first + 1;
        while (last < m_Rows.size() && mytree::LiesBelow(m_Rows[last], item))
            ++last;
    }
    RowPlan plan(*this, first, last, false);
    if (!plan.IsValid()) {
        // Building the plan has set no flags, so the slower way starts from the same state.
        ExpandOneByOne(item, subtree);
        return;
    }
    if (subtree)
        plan.ExpandSubtree(item);
    else
        plan.Expand(item);
    if (start >= 0)
        ReplaceRows(first, last, plan.Rows(item));
}

// Sets the same flags as the plan but adds each row through InsertItemRow, with a model change and
// renumbering each time.
void CMyTree::ExpandOneByOne(I_TreeItem* item, bool subtree) {
    const uint64_t count = item->GetChildCount();
    if (item->HasChildren() && !item->GetAuxIntB()) {
        item->SetAuxIntB(1);
        for (uint64_t i = 0; i < count; ++i) {
            if (I_TreeItem* child = item->GetChild(i))
                InsertItemRow(child, false);
        }
    }
    for (uint64_t i = 0; subtree && i < count; ++i) {
        if (I_TreeItem* child = item->GetChild(i))
            ExpandOneByOne(child, true);
    }
}

// Gives true only when rows changed: a plan equal to the present rows makes ReplaceRows return
// false.
bool CMyTree::ApplyShownFlags(I_TreeItem* item) {
    if (!item)
        return false;
    RowPlan plan(*this, 0, m_Rows.size(), true);
    if (plan.IsValid()) {
        plan.ApplyShownFlags(item);
        return ReplaceRows(0, m_Rows.size(), plan.Rows(nullptr));
    }
    return ApplyShownFlagsOneByOne(item);
}

bool CMyTree::ApplyShownFlagsOneByOne(I_TreeItem* item) {
    bool changed = false;
    const bool hasRow = RowOfItem(item) >= 0;
    if (item->GetAuxIntC() != 0 && !hasRow) {
        AddItem(item, true);
        // AddItem's result does not tell whether a row was made, so the map is asked.
        changed = RowOfItem(item) >= 0;
    } else if (item->GetAuxIntC() == 0 && hasRow) {
        RemoveItemRows(item);
        changed = true;
    }
    // The call stands left of the || so that the remaining children are visited even after a
    // change was found.
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        changed = ApplyShownFlagsOneByOne(item->GetChild(i)) || changed;
    return changed;
}

bool CMyTree::ReplaceRows(size_t first, size_t last, std::vector<I_TreeItem*> rows) {
    // Where the old and the new rows differ: one run inserted or removed takes one model
    // notification; anything else resets the model once, the selection kept by item.
    const size_t oldCount = last - first;
    // Old A B C D and new A B X Y C D share a prefix of 2 and a suffix of 2. That covers all old
    // rows, so X and Y go in as one insert at first + 2; the same lists swapped give one removal.
    size_t prefix = 0;
    while (prefix < oldCount && prefix < rows.size() && m_Rows[first + prefix] == rows[prefix])
        ++prefix;
    size_t suffix = 0;
    // The prefix is left out of the count, so a short list cannot have one row counted at both
    // ends.
    while (suffix < oldCount - prefix && suffix < rows.size() - prefix &&
           m_Rows[last - 1 - suffix] == rows[rows.size() - 1 - suffix])
        ++suffix;
    if (prefix + suffix == oldCount && prefix + suffix == rows.size())
        return false;
    const int at = int(first + prefix);
    if (prefix + suffix == oldCount) {
        m_pModel->Insert(at, rows.data() + prefix, int(rows.size() - prefix - suffix));
        RebuildRowIndex(at);
        return true;
    }
    if (prefix + suffix == rows.size()) {
        // Must happen while the rows are still listed, since RebuildRowIndex(at) does not drop old
        // entries unless at is 0.
        for (size_t i = first + prefix; i < last - suffix; ++i)
            m_RowMap.erase(m_Rows[i]);
        m_pModel->Remove(at, int(last - suffix) - 1);
        RebuildRowIndex(at);
        return true;
    }
    std::vector<I_TreeItem*> all;
    all.reserve(first + rows.size() + (m_Rows.size() - last));
    all.insert(all.end(), m_Rows.begin(), m_Rows.begin() + long(first));
    all.insert(all.end(), rows.begin(), rows.end());
    all.insert(all.end(), m_Rows.begin() + long(last), m_Rows.end());
    ResetRows(std::move(all));
    return true;
}

// Replaces the whole list and restores the selection and the current row by item, because row
// numbers may differ afterwards; items that no longer have a row are left out.
void CMyTree::ResetRows(std::vector<I_TreeItem*> rows) {
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    I_TreeItem* current = GetRowItem(GetListCaretIndex());
    // The rows that are new are measured as any new row is.
    for (I_TreeItem* row : rows) {
        // m_RowMap still describes the old rows here, which is how the new ones are told apart.
        if (!m_RowMap.count(row))
            NoteRowWidth(MeasureItemWidth(row));
    }
    m_pModel->Reset(std::move(rows));
    RebuildRowIndex(0);
    if (m_Rows.empty())
        m_nWidestRow = 0;
    if (const int row = RowOfItem(current); row >= 0)
        selectionModel()->setCurrentIndex(m_pModel->index(row), QItemSelectionModel::NoUpdate);
    std::vector<int> kept;
    for (const I_TreeItem* item : selected) {
        if (const int row = RowOfItem(item); row >= 0)
            kept.push_back(row);
    }
    std::sort(kept.begin(), kept.end());
    QItemSelection selection;
    for (size_t i = 0; i < kept.size();) {
        // Neighbouring rows become one range: 2, 3, 4 and 7 give 2 to 4 and 7 alone.
        size_t j = i + 1;
        while (j < kept.size() && kept[j] == kept[j - 1] + 1)
            ++j;
        selection.select(m_pModel->index(kept[i]), m_pModel->index(kept[j - 1]));
        i = j;
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
}

void CMyTree::CollapseSubtree(I_TreeItem* item) {
    // Collapsing an open item takes out the rows of its whole subtree at once; the calls below
    // then just clear expanded flags on items that have no row.
    CollapseItem(item, false);
    const uint64_t count = item->GetChildCount();
    for (uint64_t i = 0; i < count; ++i) {
        if (I_TreeItem* child = item->GetChild(i))
            CollapseSubtree(child);
    }
}

void CMyTree::ExpandItemFully(I_TreeItem* item) {
    if (!item)
        return;
    SetRedraw(false);
    ExpandSubtree(item);
    SetRedraw(true);
}

void CMyTree::CollapseItemFully(I_TreeItem* item) {
    if (!item)
        return;
    SetRedraw(false);
    CollapseSubtree(item);
    SetRedraw(true);
}

void CMyTree::ToggleRow(int row) {
    ToggleItem(GetRowItem(row));
}

void CMyTree::ToggleItem(I_TreeItem* item) {
    if (!item || !item->HasChildren())
        return;
    if (item->GetAuxIntB())
        CollapseItem(item, true);
    else
        ExpandItem(item, true, true);
}

bool CMyTree::RemoveRows(I_TreeItem* item, bool keepItemRow) {
    const int row = RowOfItem(item);
    if (row < 0)
        return false;
    int end = row + 1;
    // A subtree's rows follow its top without a gap, so the first row not below the item ends it.
    while (end < GetRowCount() && mytree::LiesBelow(m_Rows[size_t(end)], item))
        ++end;
    m_pModel->Remove(keepItemRow ? row + 1 : row, end - 1);
    // Starts from 0 so that the removed items leave the map.
    RebuildRowIndex(0);
    return true;
}

bool CMyTree::RemoveHiddenRows(const I_TreeItem* item) {
    if (!item)
        return false;
    // Marked first, then taken out in one pass, so that a filter that hides thousands of rows
    // rebuilds the row index once rather than once a row.
    std::vector<char> drop(m_Rows.size(), 0);
    bool any = false;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        bool hidden = false;
        // Climbs from the row to the item and notes a hidden one on the way, both ends included. A
        // row outside the item's subtree does not meet the item, so its mark stays 0.
        for (const I_TreeItem* p = m_Rows[i]; p; p = p->GetParent()) {
            hidden = hidden || p->GetAuxIntC() == 0;
            if (p == item) {
                drop[i] = hidden;
                any = any || hidden;
                break;
            }
        }
    }
    if (!any)
        return false;
    std::vector<I_TreeItem*> kept;
    kept.reserve(m_Rows.size());
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        if (!drop[i])
            kept.push_back(m_Rows[i]);
    }
    return ReplaceRows(0, m_Rows.size(), std::move(kept));
}

I_TreeItem* CMyTree::GetCaretItem() const {
    // m_nCaretRow is the tree's own row number, separate from the list's current row in
    // GetListCaretIndex.
    return GetRowItem(m_nCaretRow);
}

I_TreeItem* CMyTree::HitTestRow(POINT point, int* row) const {
    if (row)
        *row = -1;
    const RECT client = GetClientRect();
    // Starts at the top row in view and stops after the first one below the client area, so the
    // cost follows what is visible. A row's right and bottom edges do not belong to it.
    for (int i = std::max(0, GetTopIndex()); i < GetRowCount(); ++i) {
        const RECT r = GetItemRect(i);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            if (row)
                *row = i;
            return m_Rows[size_t(i)];
        }
        if (r.top > client.bottom)
            break;
    }
    return nullptr;
}

I_TreeItem* CMyTree::NextSiblingRowItem(const I_TreeItem* item) const {
    const int row = RowOfItem(item);
    if (row < 0)
        return nullptr;
    const I_TreeItem* parent = item->GetParent();
    // Every painted row asks this for each of its ancestors: the answer comes from the
    // siblings (the shown one with the nearest row after this one) rather than from a scan
    // of the rows below, which for a root is the whole tree. The siblings' answers are found
    // together and kept until the rows change, so a parent of many children is not walked
    // again for each row below it.
    if (parent) {
        if (const auto known = m_NextSibling.find(item); known != m_NextSibling.end())
            return known->second;
        std::vector<std::pair<int, I_TreeItem*>> shown;
        for (uint64_t i = 0; i < parent->GetChildCount(); ++i) {
            I_TreeItem* sibling = parent->GetChild(i);
            if (const int siblingRow = sibling ? RowOfItem(sibling) : -1; siblingRow >= 0)
                shown.emplace_back(siblingRow, sibling);
        }
        std::sort(shown.begin(), shown.end());
        // Siblings at rows 9, 4 and 6 are sorted to 4, 6, 9, so 4 leads to 6, 6 to 9 and 9 to
        // null.
        for (size_t i = 0; i < shown.size(); ++i)
            m_NextSibling[shown[i].second] = i + 1 < shown.size() ? shown[i + 1].second : nullptr;
        const auto found = m_NextSibling.find(item);
        return found != m_NextSibling.end() ? found->second : nullptr;
    }
    // A root whose rows reach the end has no root row after it.
    const I_TreeItem* top = m_Rows.back();
    while (top->GetParent())
        top = top->GetParent();
    if (top == item)
        return nullptr;
    for (size_t i = size_t(row) + 1; i < m_Rows.size(); ++i) {
        I_TreeItem* next = m_Rows[i];
        // The parent is null from here on, so this finds the next root.
        if (next->GetParent() == parent)
            return next;
        if (!mytree::LiesBelow(next, item))
            return nullptr;
    }
    return nullptr;
}

bool CMyTree::IsBelowItem(const I_TreeItem* item, const I_TreeItem* other) const {
    return mytree::IsStrictAncestor(item, other);
}

// Adds to rows without clearing it and sorts only the new part, as Qt gives selected indexes in no
// set order. GetSelectedItems starts from an empty list instead.
bool CMyTree::GetSelectedRows(std::vector<int>& rows) const {
    std::vector<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        selected.push_back(index.row());
    std::sort(selected.begin(), selected.end());
    rows.insert(rows.end(), selected.begin(), selected.end());
    return true;
}

bool CMyTree::GetSelectedItems(std::vector<I_TreeItem*>& items) const {
    items.clear();
    std::vector<int> rows;
    GetSelectedRows(rows);
    for (int row : rows)
        items.push_back(GetRowItem(row));
    return true;
}

bool CMyTree::IsItemSelected(const I_TreeItem* item) const {
    const int row = RowOfItem(item);
    return row >= 0 && IsRowSelected(row);
}

bool CMyTree::SelectItemRow(const I_TreeItem* item) {
    const int row = RowOfItem(item);
    if (row < 0)
        return false;
    SetRowSelected(row, true);
    return true;
}

bool CMyTree::SelectItemRows(const std::vector<I_TreeItem*>& items) {
    bool all = true;
    // SelectItemRow is called before all is tested, so that later items are still selected after
    // one fails.
    for (const I_TreeItem* item : items)
        all = SelectItemRow(item) && all;
    return all;
}

bool CMyTree::SelectOnlyItem(const I_TreeItem* item) {
    const int row = RowOfItem(item);
    if (row < 0)
        return false;
    // Set before the selection changes, so a slot on that change already finds this item through
    // GetCaretItem.
    m_nCaretRow = row;
    ClearSelection();
    SetRowSelected(row, true);
    return true;
}

bool CMyTree::RevealAndSelectItem(I_TreeItem* item) {
    if (!item)
        return false;
    if (SelectItemRow(item))
        return true;
    std::vector<I_TreeItem*> chain{item};
    // Collects the parents that have no row, and the nearest one that has a row if it is closed.
    // For an item under B under A under a closed root R the chain is item, B, A, R.
    for (I_TreeItem* a = item->GetParent(); a; a = a->GetParent()) {
        if (RowOfItem(a) >= 0) {
            if (!a->GetAuxIntB())
                chain.push_back(a);
            break;
        }
        chain.push_back(a);
    }
    // Opened from the top down, since a child's row comes only under a parent with a row. Entry 0
    // is the item itself and is not opened.
    for (size_t i = chain.size() - 1; i >= 1; --i) {
        if (chain[i]->HasChildren())
            ExpandItem(chain[i], false, false);
    }
    return SelectItemRow(item);
}

// --- New items ---

void CMyTree::AttachNewItem(I_DB_TreeItem* item) {
    I_TreeItem* parentItem = item ? item->GetParent() : nullptr;
    I_DB_TreeItem* parent = parentItem ? parentItem->AsDbItem() : nullptr;
    if (!parent)
        return;
    // An item already among the parent's children must not be inserted a second time.
    bool linked = false;
    for (uint64_t i = 0; i < parent->GetChildCount() && !linked; ++i)
        linked = parent->GetChild(i) == item;
    if (!linked)
        parent->InsertChildSorted(item);
    // Opening the parent adds the new item's row as well if it is shown; AddItem below then finds
    // it and adds none.
    if (parent->GetAuxIntB() == 0)
        ExpandItem(parent, true, true);
    AddItem(item);
    setFocus();
}

void CMyTree::AddItemAndRedraw(I_DB_TreeItem* item) {
    if (!item)
        return;
    AddItem(item);
    viewport()->repaint();
}

int CMyTree::GetTopIndex() const {
    return verticalScrollBar()->value();
}

void CMyTree::SetTopIndex(int row) {
    // A pending layout is run first, because the bar's range may still be that of the old rows and
    // would cut the value off.
    const_cast<CMyTree*>(this)->executeDelayedItemsLayout();
    verticalScrollBar()->setValue(row);
}

bool CMyTree::IsRowSelected(int row) const {
    return row >= 0 && row < GetRowCount() && selectionModel()->isSelected(m_pModel->index(row));
}

void CMyTree::SetRowSelected(int row, bool selected) {
    if (row < 0 || row >= GetRowCount())
        return;
    selectionModel()->select(m_pModel->index(row),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CMyTree::ClearSelection() {
    selectionModel()->clearSelection();
}

void CMyTree::SelectRange(int from, int to) {
    // With 10 rows, -3 to 20 becomes 0 to 9; in an empty tree the upper end becomes -1 and nothing
    // is selected.
    from = std::max(0, from);
    to = std::min(GetRowCount() - 1, to);
    if (from > to)
        return;
    selectionModel()->select(QItemSelection(m_pModel->index(from), m_pModel->index(to)),
                             QItemSelectionModel::Select);
}

void CMyTree::SelectAllRows() {
    SelectRange(0, GetRowCount() - 1);
}

RECT CMyTree::GetItemRect(int row) const {
    if (row < 0 || row >= GetRowCount())
        return {};
    // Only the height and vertical place come from the view; the rectangle spans the viewport's
    // width whatever the horizontal scroll.
    const QRect r = visualRect(m_pModel->index(row));
    return {0, r.top(), viewport()->width(), r.top() + r.height()};
}

// The width only grows here, and the delayed layout gathers many new rows into one pass.
void CMyTree::NoteRowWidth(int width) {
    if (width <= m_nWidestRow)
        return;
    m_nWidestRow = width;
    // The rows take the new width at the next layout, and the horizontal range with them.
    scheduleDelayedItemsLayout();
}

RECT CMyTree::GetClientRect() const {
    return {0, 0, viewport()->width(), viewport()->height()};
}

int CMyTree::GetListCaretIndex() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}
