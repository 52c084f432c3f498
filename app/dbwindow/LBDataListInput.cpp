// The record list's mouse, keys, context menu and drag.
#include "app/dbwindow/LBDataList.h"
#include "controls/DbGraphWnd.h"
#include "controls/DragFormats.h"
#include "controls/ListSelection.h"
#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "model/cells/DataCellTypes.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Left and Right move the selection as Up and Down do.
int MappedKey(int key) {
    if (key == Qt::Key_Left)
        return Qt::Key_Up;
    if (key == Qt::Key_Right)
        return Qt::Key_Down;
    return key;
}

// Tested on the key after MappedKey, so Left and Right reach it as Up and Down and need no cases
// of their own.
bool MovesCursor(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

// Ctrl+A and Ctrl+C are finished here and never reach the table. Other keys go to the table first,
// so by the time the switch runs the selection has already moved and the commands and the graph
// cursor act on the new row.
void CLBDataList::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_A) {
        SelectListRow(this, -1);
        event->accept();
        return;
    }
    if (ctrl && event->key() == Qt::Key_C) {
        CopySelectedTime();
        event->accept();
        return;
    }
    const int key = MappedKey(event->key());
    if (key != event->key()) {
        // The table must see the mapped key, so it gets a second event that differs only in the
        // key: Shift+Left arrives as Shift+Up.
        QKeyEvent mapped(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat());
        Wnd<QTableView>::keyPressEvent(&mapped);
        // Qt looks at the original event to decide whether the parent is offered the key, so the
        // table's answer is copied back to it.
        event->setAccepted(mapped.isAccepted());
    } else {
        Wnd<QTableView>::keyPressEvent(event);
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnCommand(ID_DATALIST_EDIT);
        break;
    case Qt::Key_Insert:
        OnCommand(ID_DATALIST_ADD);
        break;
    case Qt::Key_Delete:
        OnCommand(ID_DATALIST_DELETE);
        break;
    default:
        // Reads the selection the table has just left. Without a graph window, or when no time is
        // found, the cursor stays where it is.
        if (MovesCursor(key) && GetGraphWindow()) {
            double t = 0;
            if (GetFirstSelectedTime(t))
                MoveGraphCursor(t);
        }
        break;
    }
}

// Maps the key as keyPressEvent does, so that the table sees the press and the release of the same
// key.
void CLBDataList::keyReleaseEvent(QKeyEvent* event) {
    const int key = MappedKey(event->key());
    if (key == event->key()) {
        Wnd<QTableView>::keyReleaseEvent(event);
        return;
    }
    QKeyEvent mapped(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat());
    Wnd<QTableView>::keyReleaseEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

// The table's own Home and End run along the current row; here they jump to the first or last row
// and keep the column. With 120 rows End goes to row 119. When there is no current cell its column
// is -1, which the maximum turns into 0. An empty list is left to the base class.
QModelIndex CLBDataList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model()->rowCount();
    if ((action == MoveHome || action == MoveEnd) && rows > 0)
        return model()->index(action == MoveHome ? 0 : rows - 1, std::max(0, currentIndex().column()));
    return Wnd<QTableView>::moveCursor(action, modifiers);
}

void CLBDataList::mousePressEvent(QMouseEvent* event) {
    // The table handles the press first, so the menu is built from the selection as this press
    // leaves it.
    if (event->button() == Qt::RightButton) {
        Wnd<QTableView>::mousePressEvent(event);
        ShowContextMenu();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        Wnd<QTableView>::mousePressEvent(event);
        return;
    }
    // A window that shows several selected records takes no more than its maximum.
    IDbGraphWnd* wnd = GetGraphWindow();
    // With a maximum of 4 and 4 records selected, the next Ctrl press ends here and the selection
    // stays as it was.
    if ((event->modifiers() & Qt::ControlModifier) && wnd && wnd->IsMultiRecordSelection() &&
        SelectedCount() >= wnd->GetMaxSelectedRecords()) {
        event->accept();
        return;
    }
    Wnd<QTableView>::mousePressEvent(event);
    // A drag still marked as running would keep mouseMoveEvent from ever starting another.
    if (IsDragRunning())
        ResetDragState(*this);
    // The origin that mouseMoveEvent measures from. The graph is synchronised last because it
    // needs the selection the table has just made.
    m_PressPoint = {event->position().toPoint().x(), event->position().toPoint().y()};
    SyncGraphToSelection();
}

void CLBDataList::mouseDoubleClickEvent(QMouseEvent* event) {
    Wnd<QTableView>::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && SelectedCount() == 1)
        OnCommand(ID_DATALIST_EDIT);
}

void CLBDataList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // One pixel is enough: a press at (40,12) and a move to (41,12) starts the drag. The running
    // test keeps later moves of the same drag from starting a second one.
    if (!IsDragRunning() && (event->buttons() & Qt::LeftButton) && SelectedCount() == 1 &&
        (at.x() != m_PressPoint.x || at.y() != m_PressPoint.y)) {
        double t = 0;
        if (GetCell() && GetFirstSelectedTime(t)) {
            // Window handle, cell id and record time together name the dragged record. Only the
            // link effect is offered.
            const DataListPayload payload{uint64_t(GetSafeHwnd().value()), GetCell()->GetId(), t};
            BeginOleDrag(*this, QStringLiteral("DATALIST"), DROPEFFECT_LINK, EncodeDataList(payload));
        }
    }
    Wnd<QTableView>::mouseMoveEvent(event);
}

void CLBDataList::ShowContextMenu() {
    CDataCell* cell = GetCell();
    if (!cell)
        return;
    const bool selected = SelectedCount() > 0;
    const bool thermal = cell->GetDataType() == CDataCellIRImg::kDataType;
    const bool file = cell->GetDataType() == CDataCellFile::kDataType;
    // Edit has a narrower test than Delete below: a selected static centre-line cell offers
    // Delete, but neither Add nor Edit.
    const bool editable = (cell->IsImage() || cell->IsDynamic() || cell->IsStatic()) &&
                          !cell->IsCenterLine() && !cell->IsEccentricity() && !cell->IsDelvan() &&
                          !cell->IsPhaseShift() && !dynamic_cast<CDataCellFResp*>(cell);
    // Held in a member, so the menu outlives this call; the next right click replaces it.
    m_pMenu = std::make_unique<CSubMenu>(this);
    if (cell->IsStatic() && !cell->IsCenterLine() && !cell->IsPhaseShift())
        m_pMenu->AppendItem(g_strCommon.Add, ID_DATALIST_ADD);
    if (selected && editable)
        m_pMenu->AppendItem(g_strCommon.Edit, ID_DATALIST_EDIT);
    if (selected &&
        (cell->IsStatic() || cell->IsDynamic() || cell->IsImage() || cell->IsRecord() || thermal || file))
        m_pMenu->AppendItem(g_strCommon.Delete, ID_DATALIST_DELETE);
    // Reached, for instance, with a dynamic cell and no selected record, where none of the three
    // items applies.
    if (m_pMenu->GetItemCount() == 0)
        return;
    m_pMenu->TrackAtCursor();
}
