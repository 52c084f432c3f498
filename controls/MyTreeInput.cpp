// The tree's owner drawing and its keyboard and mouse handling. The view's own handling
// never runs: every key, button and wheel event is taken here.
#include "controls/GraphStyleSet.h"
#include "controls/MyTree.h"
#include "core/gui/KeyState.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int kIndent = 20;

uint32_t KeyFlags(const QMouseEvent* event) {
    uint32_t flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

POINT PointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

void Line(Dc& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

} // namespace

void CMyTree::DrawItem(Dc& dc, int row, const RECT& rect) {
    const CFixedGdiSet& gdi = g_FixedGdiSet;
    I_TreeItem* item = GetRowItem(row);
    const int depth = item ? item->GetAuxIntA() : 0;
    const int x0 = kIndent * depth;
    if (IsRowSelected(row)) {
        dc.SetTextColor(gdi.clrHighlightText);
        dc.FillRect(rect, hasFocus() ? gdi.brHighlight.Get() : gdi.brGray160.Get());
    } else {
        dc.SetTextColor(gdi.clrWindowText);
        const QBrush* brush = GetRowBrush(item);
        dc.FillRect(rect, brush ? *brush : gdi.brWindow.Get());
    }
    if (!item)
        return;

    RECT content = rect;
    content.left += x0 + 2;
    const int middle = (rect.top + rect.bottom) / 2;
    const int column = x0 - 10;
    if (row > 0) {
        dc.SelectPen(gdi.penGray128);
        Line(dc, column, rect.top, column, middle);
        Line(dc, column, middle, x0, middle);
        const I_TreeItem* next = GetRowItem(row + 1);
        if (next && next->GetParent() == item->GetParent())
            Line(dc, column, middle, column, rect.bottom);
        if (NextSiblingRowItem(item))
            Line(dc, column, rect.top, column, rect.bottom);
        int k = 1;
        for (const I_TreeItem* a = item->GetParent(); a && depth - k >= 0; a = a->GetParent(), ++k) {
            if (NextSiblingRowItem(a)) {
                const int x = kIndent * (depth - k) - 10;
                Line(dc, x, rect.top, x, rect.bottom);
            }
        }
    }
    if (item->HasChildren()) {
        const RECT box{x0 - 14, middle - 4, x0 - 5, middle + 5};
        dc.FillRect(box, gdi.brWhite.Get());
        dc.SelectPen(gdi.penBlack);
        dc.SelectBrush(gdi.brWhite.Get());
        dc.Rectangle(box);
        Line(dc, box.left + 2, middle, box.right - 2, middle);
        if (!item->GetAuxIntB())
            Line(dc, column, box.top + 2, column, box.bottom - 2);
        dc.SelectPen(gdi.penGray160);
        dc.MoveTo(box.left + 2, box.bottom);
        dc.LineTo(box.right, box.bottom);
        dc.LineTo(box.right, box.top + 2);
    }
    dc.SetBkMode(TRANSPARENT);
    DrawRowContent(dc, content, item);
}

int CMyTree::MeasureItem(int row) {
    return GetRowHeight(GetRowItem(row));
}

int CMyTree::MeasureItemWidth(I_TreeItem* item) {
    if (!item)
        return 0;
    const int content = GetRowContentWidth(item);
    // The content starts where DrawItem puts it.
    return content > 0 ? kIndent * item->GetAuxIntA() + 2 + content + kContentMargin : 0;
}

void CMyTree::OnKeyDown(uint32_t virtualKey) {
    const bool ctrl = IsCtrlKeyDown();
    const bool shift = IsShiftKeyDown();
    const int caret = m_nCaretRow;
    const auto moveTo = [&](int target) {
        if (!shift)
            ClearSelection();
        SetRowSelected(target, true);
        m_nCaretRow = target;
    };
    switch (virtualKey) {
    case VK_RETURN:
        ToggleRow(caret);
        break;
    case VK_PRIOR: {
        const int target = std::max(0, caret - 10);
        if (shift)
            SelectRange(target, caret);
        else
            ClearSelection();
        SetRowSelected(target, true);
        m_nCaretRow = target;
        break;
    }
    case VK_NEXT: {
        const int target = std::min(caret + 10, GetRowCount() - 1);
        if (shift)
            SelectRange(caret, target);
        else
            ClearSelection();
        SetRowSelected(target, true);
        m_nCaretRow = target;
        break;
    }
    case VK_LEFT:
    case VK_UP: {
        if (virtualKey == VK_LEFT) {
            const I_TreeItem* item = GetCaretItem();
            if (item && item->HasChildren() && item->GetAuxIntB())
                ToggleRow(caret);
        }
        if (caret - 1 < 0)
            return;
        moveTo(caret - 1);
        break;
    }
    case VK_RIGHT:
    case VK_DOWN: {
        if (virtualKey == VK_RIGHT) {
            const I_TreeItem* item = GetCaretItem();
            if (item && item->HasChildren() && !item->GetAuxIntB())
                ToggleRow(caret);
        }
        if (caret + 1 >= GetRowCount())
            return;
        moveTo(caret + 1);
        break;
    }
    case VK_INSERT:
        if (ctrl)
            CopySelection();
        if (shift)
            PasteSelection();
        break;
    case VK_DELETE:
        if (shift)
            CutSelection();
        else
            DeleteSelection();
        break;
    case 'A':
        if (ctrl)
            SelectAllRows();
        break;
    case 'C':
        if (ctrl)
            CopySelection();
        break;
    case 'X':
        if (ctrl)
            CutSelection();
        break;
    case 'V':
        if (ctrl)
            PasteSelection();
        break;
    case VK_MULTIPLY:
        ExpandOrCollapseTop();
        break;
    case VK_ADD:
    case VK_SUBTRACT: {
        std::vector<I_TreeItem*> items;
        GetSelectedItems(items);
        for (I_TreeItem* item : items) {
            if (virtualKey == VK_ADD)
                ExpandItemFully(item);
            else
                CollapseItem(item, true);
        }
        break;
    }
    default:
        break;
    }
    setFocus();
    OnKeyChar(virtualKey);
}

void CMyTree::ExpandOrCollapseTop() {
    I_TreeItem* top = GetRowItem(0);
    if (!top)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool someCollapsed = false;
    const uint64_t count = top->GetChildCount();
    for (uint64_t i = 0; i < count && !someCollapsed; ++i) {
        const I_TreeItem* child = top->GetChild(i);
        someCollapsed = child && child->HasChildren() && !child->GetAuxIntB();
    }
    if (someCollapsed) {
        ExpandItemFully(top);
    } else {
        // Everything collapsed, then the first level shown again.
        SetRedraw(false);
        CollapseSubtree(top);
        SetRedraw(true);
        ExpandItem(top, false, true);
    }
    QApplication::restoreOverrideCursor();
}

void CMyTree::keyPressEvent(QKeyEvent* event) {
    const uint32_t key = VirtualKeyFromEvent(*event);
    if (key == 0 || key == VK_ESCAPE || key == VK_TAB || key == VK_OEM_3) {
        // Esc and the like are the dialog's.
        event->ignore();
        return;
    }
    event->accept();
    OnKeyDown(key);
}

void CMyTree::OnLeftButtonDown(uint32_t flags, POINT point) {
    if (!hasFocus())
        setFocus();
    int row = -1;
    I_TreeItem* item = HitTestRow(point, &row);
    if (IsDragRunning())
        ResetDragState(*this);
    m_nPendingClick = 0;
    if (item) {
        // The box moves with the horizontal scroll; the point is in the viewport.
        const int x0 = kIndent * item->GetAuxIntA() - horizontalScrollBar()->value();
        const RECT r = GetItemRect(row);
        const int middle = (r.top + r.bottom) / 2;
        const bool inBox =
            point.x >= x0 - 14 && point.x <= x0 - 6 && point.y >= middle - 4 && point.y <= middle + 4;
        if (item->HasChildren() && inBox) {
            ToggleItem(item);
            return;
        }
        const int previous = m_nCaretRow;
        const bool shift = flags & MK_SHIFT;
        const bool ctrl = flags & MK_CONTROL;
        if (shift && !ctrl && previous != -1) {
            ClearSelection();
            SelectRange(std::min(previous, row), std::max(previous, row));
            m_nPendingClick = 0;
            viewport()->update();
        } else if (ctrl && !shift) {
            SetRowSelected(row, !IsRowSelected(row));
        } else if (IsRowSelected(row)) {
            m_nPendingClick = 2;
        } else if (!inBox) {
            ClearSelection();
            SetRowSelected(row, true);
        }
        m_nCaretRow = row;
        m_ptButtonDown = point;
    }
    OnRowMouseDown(flags, point);
}

void CMyTree::OnLeftButtonUp(uint32_t flags, POINT point) {
    if (m_nPendingClick == 2) {
        std::vector<int> rows;
        GetSelectedRows(rows);
        if (rows.size() != 1 || rows.front() != m_nCaretRow) {
            ClearSelection();
            SetRowSelected(m_nCaretRow, true);
        }
    }
    m_ptButtonDown = {-1, -1};
    m_nPendingClick = 0;
    if (IsDragRunning())
        ResetDragState(*this);
    OnRowMouseUp(flags, point);
}

void CMyTree::OnRightButtonDown(uint32_t flags, POINT point) {
    setFocus();
    int row = -1;
    if (HitTestRow(point, &row)) {
        m_nCaretRow = row;
        if (flags & MK_CONTROL) {
            SetRowSelected(row, !IsRowSelected(row));
        } else if (!IsRowSelected(row)) {
            // A selected row keeps the whole selection for the menu.
            ClearSelection();
            SetRowSelected(row, true);
        }
    } else {
        ClearSelection();
        m_nCaretRow = -1;
    }
    ShowContextMenu(flags, point);
}

void CMyTree::OnDoubleClick(uint32_t flags, POINT point) {
    I_TreeItem* item = HitTestRow(point);
    if (item && item->HasChildren()) {
        if (item->GetAuxIntB())
            CollapseItem(item, true);
        else
            ExpandItem(item, true, true);
    }
    OnRowDoubleClick(flags, point);
}

void CMyTree::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        OnLeftButtonDown(KeyFlags(event), PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRightButtonDown(KeyFlags(event), PointOf(event));
}

void CMyTree::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        OnLeftButtonUp(KeyFlags(event), PointOf(event));
}

void CMyTree::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const POINT point = PointOf(event);
    // No distance threshold: any move with the button held over a selection drags.
    if (!IsDragRunning() && (event->buttons() & Qt::LeftButton) && selectionModel()->hasSelection() &&
        point != m_ptButtonDown) {
        m_nPendingClick = 0;
        BeginDrag();
    }
}

void CMyTree::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        OnDoubleClick(KeyFlags(event), PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRightButtonDown(KeyFlags(event), PointOf(event));
}

void CMyTree::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int top = GetTopIndex();
    if (event->angleDelta().y() <= 0)
        SetTopIndex(top + 3);
    else
        SetTopIndex(std::max(0, top - 3));
}

void CMyTree::contextMenuEvent(QContextMenuEvent* event) {
    // The menu comes with the right button's press (ShowContextMenu).
    event->accept();
}

void CMyTree::focusInEvent(QFocusEvent* event) {
    Wnd<QListView>::focusInEvent(event);
    // Selected rows change colour with the focus.
    viewport()->update();
}

void CMyTree::focusOutEvent(QFocusEvent* event) {
    Wnd<QListView>::focusOutEvent(event);
    viewport()->update();
}
