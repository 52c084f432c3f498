/*
 * Shows rows of a label plus value cells, and lets the user change each value in place. The list
 * owns the rows and their CProp editors, while edits, combos and check boxes work on values owned
 * by the caller. A click on a value cell goes through mousePressEvent to the editor's BeginEdit,
 * which either flips its state at once or opens a floating control; NotifyChanged then runs the
 * caller's callback. Painting runs from DrawItem to each editor's Draw. Columns are inserted
 * separately, and each cell is added to the row added last, so a row must come before its cells.
 */
#include "controls/PropLB.h"

#include "controls/FloatingEditors.h"
#include "core/gui/KeyState.h"
#include "platform/ui/DialogTemplate.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

using namespace platform::ui;

namespace {

const QColor kStripe(255, 250, 205);

QColor SysColor(int index) {
    return ColorFromRef(GetSysColor(index));
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

// The style's indicator in the 20 x 20 square centred in the cell.
void DrawIndicator(CPropLB* list, Dc& dc, const RECT& rect, QStyle::PrimitiveElement element,
                   QStyle::State state, bool enabled) {
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    QStyleOptionButton option;
    option.initFrom(list);
    option.rect = QRect(cx - 10, cy - 10, 20, 20);
    option.state = state | (enabled ? QStyle::State_Enabled : QStyle::State_None);
    list->style()->drawPrimitive(element, &option, &dc.Painter(), list);
}

} // namespace

// --- the editors ---

CProp::CProp(CPropLB* list, ChangeCallback callback, void* data)
    : m_pList(list), m_pDialog(list ? list->Dialog() : nullptr), m_callback(std::move(callback)),
      m_pData(data) {}

// An empty callback is allowed, as AddEditGetEditor passes one; calling an empty std::function
// would throw.
void CProp::CallBack() {
    if (m_callback)
        m_callback(m_pDialog, m_pData);
}

CPropCheckBox::CPropCheckBox(CPropLB* list, int32_t* value, int flags, ChangeCallback callback, void* data)
    : CProp(list, std::move(callback), data), m_pValue(value) {
    m_flags = flags;
}

// No floating control exists for a check box, so BeginEdit calls this itself with null. The rows
// are redrawn again afterwards because the callback may have changed values shown in other cells.
void CPropCheckBox::NotifyChanged(QWidget*) {
    CallBack();
    m_pList->RedrawAllRows();
}

// The new value is stored before the callback runs, so the callback already reads the result. Any
// non-zero value counts as checked: 5 becomes 0, and the next click makes it 1.
void CPropCheckBox::BeginEdit(const RECT&) {
    if (IsReadOnly() || !m_pValue)
        return;
    *m_pValue = *m_pValue == 0 ? 1 : 0;
    m_pList->RedrawAllRows();
    m_pList->setFocus(Qt::OtherFocusReason);
    NotifyChanged(nullptr);
}

void CPropCheckBox::Draw(Dc& dc, const RECT& rect) {
    const int L = rect.left;
    const int m = (rect.top + rect.bottom) / 2;
    const QPen previousPen = dc.SelectPen(QPen(IsReadOnly() ? QColor(128, 128, 128) : QColor(Qt::black), 1));
    const QBrush previousBrush = dc.SelectBrush(QBrush(Qt::white));
    // The box has a fixed size of 13 x 13, whatever the row height: with L = 100 and m = 50 it
    // spans 104 to 117 across and 44 to 57 down.
    dc.Rectangle({L + 4, m - 6, L + 17, m + 7});
    if (m_pValue && *m_pValue) {
        // Each stroke of the cross is one line going along the diagonal, back, and along again,
        // every pass shifted by a pixel, which thickens it while the pen stays 1 wide.
        const POINT first[] = {
            {L + 13, m + 4}, {L + 14, m + 4}, {L + 6, m - 4}, {L + 7, m - 4}, {L + 15, m + 4}};
        dc.MoveTo(L + 6, m - 3);
        for (const POINT& p : first)
            dc.LineTo(p.x, p.y);
        const POINT second[] = {
            {L + 13, m - 4}, {L + 14, m - 4}, {L + 6, m + 4}, {L + 7, m + 4}, {L + 15, m - 4}};
        dc.MoveTo(L + 6, m + 3);
        for (const POINT& p : second)
            dc.LineTo(p.x, p.y);
    }
    dc.SelectBrush(previousBrush);
    dc.SelectPen(previousPen);
}

namespace {

void DrawValueText(Dc& dc, const RECT& rect, const QString& text, bool readOnly) {
    const QColor previous = dc.SetTextColor(readOnly ? QColor(128, 128, 128) : QColor(Qt::black));
    dc.SetBkMode(TRANSPARENT);
    // The right and bottom edges are pushed far out so that the cell's size doesn't limit the
    // text. DT_NOPREFIX keeps an ampersand in a value as a plain character.
    RECT textRect{rect.left + 3, rect.top + 1, rect.right + 0x7fff, rect.bottom + 0x7fff};
    dc.DrawText(text, textRect, DT_NOPREFIX | DT_NOCLIP);
    dc.SetTextColor(previous);
}

} // namespace

// Only the pointer to the string is kept, and Draw reads through it on every paint. The string
// must therefore live as long as the cell, and a change made from outside shows at the next
// redraw.
CPropEdit::CPropEdit(CPropLB* list, QString* value, int flags, ChangeCallback callback, void* data)
    : CProp(list, std::move(callback), data), m_pValue(value) {
    m_flags = flags;
}

CPropEdit::~CPropEdit() {
    // An edit still open closes without storing or telling.
    if (m_pEditor) {
        m_pEditor->Disown();
        m_pEditor->DestroyWindow();
        m_pEditor->deleteLater();
    }
}

// Reports from any control but the open one are ignored. The cancelled state is read before the
// control is given up, and m_pEditor is cleared before the callback, so the callback may open this
// cell again. deleteLater is used because the control may still be running the code that led here.
void CPropEdit::NotifyChanged(QWidget* editor) {
    if (!m_pEditor || editor != static_cast<QWidget*>(m_pEditor))
        return;
    const bool cancelled = m_pEditor->IsCancelled();
    m_pEditor->deleteLater();
    m_pEditor = nullptr;
    if (!cancelled)
        CallBack();
}

// At most one control is open per cell: a second call while m_pEditor is set does nothing, and
// NotifyChanged makes the cell editable again.
void CPropEdit::BeginEdit(const RECT& rect) {
    if (IsReadOnly() || m_pEditor || !m_pValue)
        return;
    m_pEditor = new CFloatingEdit(m_pList->viewport(), m_flags, rect, this, m_pValue, false);
    if (m_flags & kPropMasked)
        m_pEditor->setEchoMode(QLineEdit::Password);
    m_pEditor->setPlaceholderText(m_Placeholder);
}

// The placeholder is drawn in the read-only grey, which tells it from a real value. A masked value
// shows one mark per character, so "abc" gives three.
void CPropEdit::Draw(Dc& dc, const RECT& rect) {
    if (m_pValue && m_pValue->isEmpty() && !m_Placeholder.isEmpty())
        DrawValueText(dc, rect, m_Placeholder, true);
    else if (m_pValue)
        DrawValueText(dc, rect,
                      (m_flags & kPropMasked) ? QString(m_pValue->size(), QChar(0x25CF)) : *m_pValue,
                      IsReadOnly());
}

// Without a value the result is -1, which can't win the maximum taken in GetColumnFitWidth. The 5
// extra pixels cover the 3 pixel indent of DrawValueText and leave 2 at the right.
int CPropEdit::GetPreferredWidth() {
    return m_pValue ? TextWidth(m_pList->MeasuringFont(), *m_pValue) + 5 : -1;
}

CPropCombo::CPropCombo(CPropLB* list, uint32_t comboStyle, int flags, const QStringList* choices,
                       QString* value, ChangeCallback callback, void* data)
    : CProp(list, std::move(callback), data), m_pValue(value), m_pChoices(choices), m_comboStyle(comboStyle) {
    m_flags = flags;
}

CPropCombo::~CPropCombo() {
    if (m_pEditor) {
        m_pEditor->Disown();
        m_pEditor->DestroyWindow();
        m_pEditor->deleteLater();
    }
}

void CPropCombo::NotifyChanged(QWidget* editor) {
    if (!m_pEditor || editor != static_cast<QWidget*>(m_pEditor))
        return;
    const bool cancelled = m_pEditor->IsCancelled();
    m_pEditor->deleteLater();
    m_pEditor = nullptr;
    if (!cancelled)
        CallBack();
}

// The choices are read through the pointer each time the combo opens, so the caller's list must
// outlive the cell and its later changes appear at the next opening. A null list opens a combo
// without choices.
void CPropCombo::BeginEdit(const RECT& rect) {
    if (IsReadOnly() || m_pEditor || !m_pValue)
        return;
    m_pEditor = new CFloatingCombo(m_pList->viewport(), m_comboStyle, m_flags, rect, this,
                                   m_pChoices ? *m_pChoices : QStringList(), m_pValue);
}

void CPropCombo::Draw(Dc& dc, const RECT& rect) {
    if (m_pValue)
        DrawValueText(dc, rect, *m_pValue, IsReadOnly());
}

int CPropCombo::GetPreferredWidth() {
    return m_pValue ? TextWidth(m_pList->MeasuringFont(), *m_pValue) + 5 : -1;
}

CPropRadioBtn::CPropRadioBtn(CPropLB* list, int state, int options, int flags, ChangeCallback callback,
                             void* data)
    : CProp(list, std::move(callback), data), m_state(state), m_options(options) {
    m_flags = flags;
}

void CPropRadioBtn::NotifyChanged(QWidget*) {
    CallBack();
    m_pList->RedrawAllRows();
}

// All radio buttons of the list form one group, across rows and columns, so checking this one
// unchecks every other. The callback comes last, when the group is consistent again; it also runs
// when the button was already checked.
void CPropRadioBtn::BeginEdit(const RECT&) {
    if (IsReadOnly())
        return;
    m_state = 1;
    for (CPropRadioBtn* other : m_pList->RadioButtons())
        if (other != this)
            other->SetCheck(0);
    m_pList->RedrawAllRows();
    m_pList->setFocus(Qt::OtherFocusReason);
    NotifyChanged(nullptr);
}

void CPropRadioBtn::Draw(Dc& dc, const RECT& rect) {
    DrawIndicator(m_pList, dc, rect, QStyle::PE_IndicatorRadioButton,
                  m_state == 1 ? QStyle::State_On : QStyle::State_Off, !IsReadOnly());
}

CPropTriStateCheckBox::CPropTriStateCheckBox(CPropLB* list, int state, int options, int flags,
                                             ChangeCallback callback, void* data)
    : CProp(list, std::move(callback), data), m_state(state), m_options(options) {
    m_flags = flags;
}

void CPropTriStateCheckBox::NotifyChanged(QWidget*) {
    CallBack();
    m_pList->RedrawAllRows();
}

void CPropTriStateCheckBox::BeginEdit(const RECT&) {
    if (IsReadOnly())
        return;
    // A click never leads to state 2; that state can only be left. With bit 1 or 4 in the options
    // it goes to 1, otherwise to 0. With options 4, clicks starting at 2 give 1, 0, 1; with
    // options 0 they give 0, 1, 0.
    if (m_state == 0)
        m_state = 1;
    else if (m_state == 2)
        m_state = (m_options & (1 | 4)) ? 1 : 0;
    else
        m_state = 0;
    m_pList->RedrawAllRows();
    m_pList->setFocus(Qt::OtherFocusReason);
    NotifyChanged(nullptr);
}

void CPropTriStateCheckBox::Draw(Dc& dc, const RECT& rect) {
    const QStyle::State state =
        m_state == 1 ? QStyle::State_On : (m_state == 2 ? QStyle::State_NoChange : QStyle::State_Off);
    DrawIndicator(m_pList, dc, rect, QStyle::PE_IndicatorCheckBox, state, !IsReadOnly());
}

// --- the list ---

CPropLB::CPropLB(QWidget* dialog, QWidget* placeholder, SelectionCallback selectionChanged,
                 DoubleClickCallback doubleClick, uint32_t extraStyle, bool clientMapping)
    : OwnerDrawListView(dialog), m_pDialog(dialog), m_selectionChanged(std::move(selectionChanged)),
      m_doubleClick(std::move(doubleClick)) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_gridLines = false;
    RECT rect;
    if (placeholder) {
        placeholder->hide();
        rect = RECT::FromQRect(placeholder->geometry());
        if (!clientMapping && dialog) {
            // The window rectangle relative to the dialog's window: the client area's offset
            // inside the frame, then 1 pixel in at the left and the top.
            const QPoint offset = dialog->geometry().topLeft() - dialog->frameGeometry().topLeft();
            // With a frame offset of (8, 31), a placeholder from (10, 20) to (110, 220) gives a
            // list from (19, 52) to (118, 251). The extra pixel moves only the left and top edges,
            // so the list ends up 1 pixel smaller each way.
            rect = {rect.left + offset.x() + 1, rect.top + offset.y() + 1, rect.right + offset.x(),
                    rect.bottom + offset.y()};
        }
    }
    Create(dialog, rect, extraStyle | WS_CHILD | WS_VISIBLE | WS_BORDER, 1);
    // Every change of an item's state: its selection and the current row.
    const auto changed = [this] {
        if (m_selectionChanged)
            m_selectionChanged(m_pDialog);
    };
    // One click can change both the selection and the current row, so the callback may run twice
    // for it and has to tolerate that. The connections belong to this selection model; Qt installs
    // a new one when a view gets another model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
}

CPropLB::~CPropLB() {
    DeleteAllRows();
}

void CPropLB::InsertColumn(int index, const QString& text, int width) {
    RowModel()->InsertColumn(index, text);
    // The clamp keeps the width on an existing column: an index of 9 with three columns sets
    // column 2.
    SetColumnWidth(std::clamp(index, 0, GetHeaderItemCount() - 1), width);
}

bool CPropLB::AddRow(const QString& label, int32_t enabled, int32_t editable) {
    auto row = std::make_unique<Row>();
    row->label = label;
    row->enabled = enabled;
    row->editable = editable;
    m_rows.push_back(std::move(row));
    // The row is stored before the model announces it, since painting or a selection callback may
    // look it up in m_rows at once.
    RowModel()->InsertRowAt(int(m_rows.size()) - 1);
    return true;
}

bool CPropLB::AddRowWithData(const QString& label, void* data) {
    if (!AddRow(label, 1, 1))
        return false;
    m_rows.back()->userData = data;
    return true;
}

// Ownership passes to the list in every case: without a row the editor is deleted, so after false
// the pointer must not be used. A null editor is accepted as an empty cell. A row that is disabled
// at this moment makes the editor read-only.
bool CPropLB::AddCell(CProp* editor) {
    if (m_rows.empty()) {
        delete editor;
        return false;
    }
    if (editor && !m_rows.back()->enabled)
        editor->SetFlags(editor->GetFlags() | kPropReadOnly);
    m_rows.back()->editors.push_back(editor);
    return true;
}

bool CPropLB::AddCheckBox(int32_t* value, int flags, CProp::ChangeCallback callback, void* data) {
    return !m_rows.empty() && AddCell(new CPropCheckBox(this, value, flags, std::move(callback), data));
}

bool CPropLB::AddCombo(uint32_t comboStyle, int flags, const QStringList* choices, QString* value,
                       CProp::ChangeCallback callback, void* data) {
    return !m_rows.empty() &&
           AddCell(new CPropCombo(this, comboStyle, flags, choices, value, std::move(callback), data));
}

bool CPropLB::AddEdit(QString* value, int flags, CProp::ChangeCallback callback, void* data) {
    return !m_rows.empty() && AddCell(new CPropEdit(this, value, flags, std::move(callback), data));
}

// The returned editor still belongs to the list and is valid only until its row is deleted.
bool CPropLB::AddEditGetEditor(QString* value, int flags, CPropEdit*& editor) {
    editor = nullptr;
    if (m_rows.empty())
        return false;
    editor = new CPropEdit(this, value, flags, {}, nullptr);
    return AddCell(editor);
}

bool CPropLB::AddRadioButton(int state, int options, int flags, CProp::ChangeCallback callback, void* data,
                             CPropRadioBtn*& editor) {
    editor = nullptr;
    if (m_rows.empty())
        return false;
    editor = new CPropRadioBtn(this, state, options, flags, std::move(callback), data);
    return AddCell(editor);
}

bool CPropLB::AddTriStateCheckBox(int state, int options, int flags, CProp::ChangeCallback callback,
                                  void* data, CPropTriStateCheckBox*& editor) {
    editor = nullptr;
    if (m_rows.empty())
        return false;
    editor = new CPropTriStateCheckBox(this, state, options, flags, std::move(callback), data);
    return AddCell(editor);
}

// The null entry holds the column's place, so that the cells added after it stay under their own
// headers. The result is true even when there is no row and nothing was added.
bool CPropLB::AddEmptyCell() {
    if (!m_rows.empty())
        m_rows.back()->editors.push_back(nullptr);
    return true;
}

// Tells "no rows" (-1) from a last row that has no cells yet (0).
int CPropLB::GetLastRowCellCount() const {
    return m_rows.empty() ? -1 : int(m_rows.back()->editors.size());
}

// Labels need not be unique; with duplicates the first row wins, and RenameRow and SetRowsEnabled
// reach only that one.
int CPropLB::FindRow(const QString& label) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->label == label)
            return int(i);
    return -1;
}

bool CPropLB::RenameRow(const QString& oldLabel, const QString& newLabel) {
    const int row = FindRow(oldLabel);
    if (row < 0)
        return false;
    m_rows[row]->label = newLabel;
    RedrawRow(row);
    return true;
}

void CPropLB::SetRowEnabled(int row, int32_t enabled) {
    // This check also absorbs the -1 that FindRow gives for an unknown label, so SetRowsEnabled
    // simply passes over such names.
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[row]->enabled = enabled;
    m_rows[row]->editable = enabled;
    for (CProp* editor : m_rows[row]->editors)
        if (editor)
            editor->SetFlags(enabled ? 1 : kPropReadOnly);
    RedrawRow(row);
}

void CPropLB::SetRowsEnabled(const QStringList& labels, int32_t enabled) {
    for (const QString& label : labels)
        SetRowEnabled(FindRow(label), enabled);
    RedrawAllRows();
}

QFont CPropLB::MeasuringFont() const {
    // Qt returns the font registered for message boxes, or the application's default when there is
    // none. Fitted widths suit the drawn text only as far as the list paints with a similar font.
    return QApplication::font("QMessageBox");
}

bool CPropLB::GetColumnFitWidth(int column, int& width) {
    width = -1;
    if (column < 0 || column >= GetHeaderItemCount())
        return false;
    // The header's own hint is the least width. With a hint of 60 and a longest label of 72
    // pixels, column 0 gets 72 + 5 = 77. Other columns ask the editor at column - 1, because the
    // label takes column 0 and isn't an editor.
    width = header()->sectionSizeHint(column);
    const QFont font = MeasuringFont();
    for (const auto& row : m_rows) {
        if (column == 0) {
            width = std::max(width, TextWidth(font, row->label) + 5);
        } else if (column - 1 < int(row->editors.size()) && row->editors[column - 1]) {
            width = std::max(width, row->editors[column - 1]->GetPreferredWidth());
        }
    }
    return width != -1;
}

std::vector<CPropRadioBtn*> CPropLB::RadioButtons() const {
    std::vector<CPropRadioBtn*> radios;
    // Empty cells need no check of their own, as dynamic_cast turns a null pointer into null.
    for (const auto& row : m_rows)
        for (CProp* editor : row->editors)
            if (auto* radio = dynamic_cast<CPropRadioBtn*>(editor))
                radios.push_back(radio);
    return radios;
}

void CPropLB::BeginEditCell(int row, int column) {
    if (row < 0 || row >= int(m_rows.size()) || column < 1)
        return;
    Row& record = *m_rows[row];
    // Editors are counted from 0 but value columns from 1, so column 2 needs at least two editors.
    // A cell that can't be edited gives the keyboard focus back to the list.
    if (int(record.editors.size()) < column || !record.enabled || !record.editable) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    CProp* editor = record.editors[column - 1];
    RECT cell;
    if (editor && GetSubItemRectFromHeader(this, row, column, cell))
        editor->BeginEdit(cell);
}

void CPropLB::DeleteAllRows() {
    // The rows are moved out first, so anything that asks the list while the model is being
    // emptied finds no rows, and DrawItem stops at its range check. The editors are raw pointers
    // and are deleted by hand once the model has let go of the rows.
    std::vector<std::unique_ptr<Row>> rows = std::move(m_rows);
    m_rows.clear();
    RowModel()->RemoveAllRows();
    for (auto& row : rows)
        for (CProp* editor : row->editors)
            delete editor;
}

void CPropLB::RemoveAll() {
    DeleteAllRows();
    RowModel()->RemoveAllColumns();
}

void CPropLB::DrawItem(const PropDrawItem& draw) {
    Dc& dc = *draw.dc;
    // The whole row is filled first, which also covers the space right of the last column. The
    // stripe then goes over rows 0, 2, 4 and so on, but not over a selected row, where it would
    // hide the highlight.
    dc.FillSolidRect(draw.rect, SysColor(draw.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (draw.row < 0 || draw.row >= int(m_rows.size()))
        return;
    const Row& row = *m_rows[draw.row];
    const QColor text = !row.enabled ? SysColor(COLOR_GRAYTEXT)
                                     : SysColor(draw.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    dc.SetBkMode(TRANSPARENT);
    const QColor previous = dc.SetTextColor(text);
    int x = draw.rect.left;
    for (int c = 0; c < GetHeaderItemCount(); ++c) {
        const RECT cell{x, draw.rect.top, x + GetColumnWidth(c), draw.rect.bottom};
        x = cell.right;
        if (draw.row % 2 == 0 && !draw.selected)
            dc.FillSolidRect(cell, kStripe);
        if (c == 0) {
            // The label is drawn without clipping, so in a column of zero width it would spill
            // over the values beside it.
            if (cell.Width() > 0) {
                RECT textRect{cell.left + 2, cell.top + 1, cell.left + 0x7fff, cell.bottom + 0x7fff};
                dc.DrawText(row.label, textRect, DT_NOPREFIX | DT_NOCLIP);
            }
        } else if (c - 1 < int(row.editors.size()) && row.editors[c - 1]) {
            row.editors[c - 1]->Draw(dc, cell);
        }
    }
    dc.SetTextColor(previous);
}

void CPropLB::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int rowIndex = HitTestRow(point);
    const int column = HitTestColumn(point);
    // Only a left click on a value cell is handled here. Clicks on the name, beside the rows or
    // with another button go to the base class; the value cell never does, so clicking it doesn't
    // select its row.
    if (event->button() != Qt::LeftButton || rowIndex < 0 || column <= 0) {
        OwnerDrawListView::mousePressEvent(event);
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // Takes one selected row out of the selection per call, not all of them. Of three selected
    // rows, a plain click on an enabled value leaves two and a Ctrl click leaves one, as it calls
    // this twice. Each removal also triggers the selection callback.
    const auto deselectFirst = [this] {
        const std::vector<int> selected = GetSelectedRowsInView();
        if (!selected.empty())
            selectionModel()->select(RowModel()->index(selected.front(), 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    };
    deselectFirst();
    Row& row = *m_rows[rowIndex];
    if (int(row.editors.size()) < column || !row.enabled) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (IsCtrlKeyDown()) {
        deselectFirst();
        setFocus(Qt::MouseFocusReason);
        return;
    }
    CProp* editor = row.editors[column - 1];
    if (!editor || !row.editable)
        return;
    RECT cell;
    if (GetSubItemRectFromHeader(this, rowIndex, column, cell))
        editor->BeginEdit(cell);
}

void CPropLB::mouseDoubleClickEvent(QMouseEvent* event) {
    OwnerDrawListView::mouseDoubleClickEvent(event);
    // A callback given by the caller replaces the editing below entirely, and gets -1 when no row
    // is selected.
    if (m_doubleClick) {
        const std::vector<int> selected = GetSelectedRowsInView();
        m_doubleClick(m_pDialog, selected.empty() ? -1 : selected.front());
        return;
    }
    // A double-click on a row's name edits its text or choice as a click on the value does; a
    // box is left alone, the press having toggled nothing there.
    const QPoint point = event->position().toPoint();
    const int rowIndex = HitTestRow(point);
    if (event->button() != Qt::LeftButton || rowIndex < 0 || HitTestColumn(point) != 0)
        return;
    const Row& row = *m_rows[rowIndex];
    CProp* editor = row.editors.empty() ? nullptr : row.editors.front();
    // The first editor sits in column 1, hence the fixed column. BeginEditCell checks again that
    // the row is enabled and editable, so a double-click can't get round a disabled row.
    if (dynamic_cast<CPropEdit*>(editor) || dynamic_cast<CPropCombo*>(editor))
        BeginEditCell(rowIndex, 1);
}
