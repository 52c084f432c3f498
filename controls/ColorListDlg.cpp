/*
 * Lets the user edit a list of colours shown as a strip of equal cells above a row of buttons. The
 * strip holds the working copy of the colours and the selection, and posts messages to the dialog,
 * which answers them by updating its buttons or opening the colour chooser. The dialog's own
 * m_colors fills the strip in OnInitDialog and is overwritten in OnOk alone, so Cancel leaves it
 * as it was. Posting lets the strip's mouse handlers return before a modal chooser opens.
 */
#include "controls/ColorListDlg.h"

#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

using namespace platform::ui;

namespace {

constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;

// The captions here are replaced by the program's texts in OnInitDialog, and the placeholder just
// marks the rectangle for the strip.
const DialogItem kItems[] = {
    {CColorListDlg::IDC_PLACEHOLDER, ControlKind::Static, 0, 7, 7, 345, 20, ""},
    {CColorListDlg::IDC_ADD, ControlKind::PushButton, kButton, 7, 31, 50, 14, "Add"},
    {CColorListDlg::IDC_EDIT, ControlKind::PushButton, kButton, 62, 31, 50, 14, "Edit"},
    {CColorListDlg::IDC_DELETE, ControlKind::PushButton, kButton, 117, 31, 50, 14, "Delete"},
    {CColorListDlg::IDC_OK, ControlKind::PushButton, kButton | BS_DEFPUSHBUTTON, 247, 31, 50, 14, "OK"},
    {CColorListDlg::IDC_CANCEL, ControlKind::PushButton, kButton, 302, 31, 50, 14, "Cancel"},
};

const DialogTemplate kTemplate{"Color List", 0, 359, 52, "MS Shell Dlg", 8, kItems};

} // namespace

bool ChooseColourDialog(COLORREF& colour, QWidget* parent) {
    QColorDialog dialog(ColorFromRef(colour), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // On cancel the caller's colour stays untouched, and the callers rely on the false to change
    // nothing.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    colour = RefFromColor(dialog.selectedColor());
    return true;
}

// OnAdd and EditColorAt both choose through this pointer, so replacing it swaps the chooser for
// every dialog of this class.
bool (*CColorListDlg::s_chooseColour)(COLORREF&, QWidget*) = &ChooseColourDialog;

// --- the strip ---

CColorArray* CreateColorArray(QWidget* parent, const RECT& rect) {
    auto* strip = new CColorArray(parent);
    if (!strip->Create(parent, rect, WS_CHILD | WS_VISIBLE, 0)) {
        delete strip;
        return nullptr;
    }
    return strip;
}

// Changes a colour in place and posts no message: neither the count nor the selection changes, so
// the buttons stay right.
bool CColorArray::SetColorAt(int index, COLORREF colour) {
    if (index < 0 || index >= int(m_colors.size()))
        return false;
    m_colors[index] = colour;
    update();
    return true;
}

int CColorArray::SelectColor(int index) {
    if (index < 0 || index >= int(m_colors.size()))
        return -1;
    m_selected = index;
    // The parent handles the message later and reads m_selected then, which is why the message
    // carries no index.
    PostToParent(WM_COLOR_SELECTED, 0);
    update();
    return index;
}

bool CColorArray::GetCellRect(int index, RECT& rect) const {
    const int n = int(m_colors.size());
    // Also keeps an empty list away from the division by n.
    if (index < 0 || index >= n)
        return false;
    const RECT client{0, 0, width() - 1, height() - 1};
    // Edges are computed from the index, not by adding up rounded widths, so neighbours agree on
    // their common edge and errors don't build up. A client width of 100 with three colours gives
    // edges at 0, 33, 67 and 100.
    const float w = float(client.right - client.left) / float(n);
    rect.top = client.top;
    rect.bottom = client.bottom;
    rect.left = RoundToInt(double(float(index) * w + float(client.left)));
    rect.right =
        (index == n - 1) ? client.right : RoundToInt(double(float(index + 1) * w + float(client.left)));
    return true;
}

int CColorArray::CellAt(const QPoint& point) const {
    for (int i = 0; i < int(m_colors.size()); ++i) {
        RECT cell;
        // The right edge is excluded, so a point on a common edge belongs to the cell on its right
        // alone.
        if (GetCellRect(i, cell) && point.x() >= cell.left && point.x() < cell.right &&
            point.y() >= cell.top && point.y() < cell.bottom)
            return i;
    }
    return -1;
}

void CColorArray::PostToParent(uint32_t message, uintptr_t wParam) {
    if (QWidget* parent = parentWidget())
        PostMsg(HandleOf(parent), message, wParam, 0);
}

void CColorArray::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Dc dc(painter);
    const QPen frame(Qt::black, 1);
    // One pixel less each way, so that the outline at the right and bottom still falls inside the
    // widget.
    const RECT client{0, 0, width() - 1, height() - 1};
    FillRectWithColor(&dc, client, MakeColorRef(255, 255, 255));
    DrawRectOutline(&dc, client, &frame);
    for (int i = 0; i < int(m_colors.size()); ++i) {
        RECT cell;
        GetCellRect(i, cell);
        FillRectWithColor(&dc, cell, m_colors[i]);
        DrawRectOutline(&dc, cell, &frame);
    }
    RECT cell;
    // GetCellRect also serves as the check for a valid selection. The dotted frame comes after all
    // cells, as the outline of the next cell would otherwise paint over a shared edge.
    if (GetCellRect(m_selected, cell)) {
        const QPen dotted(Qt::white, 1, Qt::DotLine);
        DrawRectOutline(&dc, cell, &dotted);
    }
}

void CColorArray::mousePressEvent(QMouseEvent* event) {
    Wnd<QWidget>::mousePressEvent(event);
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0)
        return;
    m_selected = cell;
    update();
    PostToParent(WM_COLOR_SELECTED, 0);
}

void CColorArray::mouseDoubleClickEvent(QMouseEvent* event) {
    Wnd<QWidget>::mouseDoubleClickEvent(event);
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0)
        return;
    // Here the cell travels in the message, so the edit goes to the cell that was hit even if the
    // selection changes before the message is handled.
    PostToParent(WM_EDIT_COLOR_AT, uintptr_t(cell));
    update();
}

// --- the dialog ---

BEGIN_MESSAGE_MAP(CColorListDlg, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_EDIT, OnEdit)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_OK, OnOk)
ON_BN_CLICKED(IDC_CANCEL, OnCancelButton)
ON_MESSAGE(CColorArray::WM_COLOR_SELECTED, OnSelected)
ON_MESSAGE(CColorArray::WM_EDIT_COLOR_AT, OnEditAt)
END_MESSAGE_MAP()

CColorListDlg::CColorListDlg(const QString& caption, int minCount, int maxCount, QWidget* parent)
    : Dialog(&kTemplate, parent), m_caption(caption), m_minCount(minCount), m_maxCount(maxCount) {}

bool CColorListDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // An existing strip means the dialog is already set up; a second call must not create another
    // one or discard its edits.
    if (m_pArray)
        return true;
    QWidget* placeholder = GetDlgItem(IDC_PLACEHOLDER);
    if (!placeholder)
        return true;
    setWindowTitle(m_caption);
    const std::pair<int, const QString*> texts[] = {{IDC_ADD, &g_strCommon.Add},
                                                    {IDC_EDIT, &g_strCommon.Edit},
                                                    {IDC_DELETE, &g_strCommon.Delete},
                                                    {IDC_OK, &g_strCommon.OK},
                                                    {IDC_CANCEL, &g_strCommon.Cancel}};
    for (const auto& [id, text] : texts)
        if (QWidget* button = GetDlgItem(id))
            SetWindowTextOf(button, *text);
    m_pArray = CreateColorArray(this, RECT::FromQRect(placeholder->geometry()));
    if (!m_pArray)
        return true;
    // The strip gets a copy, and the last colour starts out selected, so that Add appends at the
    // end.
    m_pArray->m_colors = m_colors;
    if (!m_colors.empty())
        m_pArray->m_selected = int(m_colors.size()) - 1;
    UpdateButtons();
    return true;
}

void CColorListDlg::UpdateButtons() {
    if (!m_pArray)
        return;
    const int count = int(m_pArray->m_colors.size());
    // An index left over from a longer list counts as no selection.
    const bool selected = m_pArray->m_selected >= 0 && m_pArray->m_selected < count;
    if (QWidget* add = GetDlgItem(IDC_ADD))
        add->setEnabled(count <= m_maxCount);
    if (QWidget* edit = GetDlgItem(IDC_EDIT))
        edit->setEnabled(selected);
    // With a minimum of 2, Delete is enabled from three colours on and disabled again at two.
    if (QWidget* del = GetDlgItem(IDC_DELETE))
        del->setEnabled(selected && count > m_minCount);
}

void CColorListDlg::EditColorAt(int index) {
    // The index may come from a posted message, and the list can have changed since, so it is
    // checked again here.
    if (!m_pArray || index < 0 || index >= int(m_pArray->m_colors.size()))
        return;
    COLORREF colour = m_pArray->m_colors[index];
    if (s_chooseColour(colour, this))
        m_pArray->SetColorAt(index, colour);
}

void CColorListDlg::OnAdd() {
    if (!m_pArray)
        return;
    const int selected = m_pArray->m_selected;
    const bool any = selected >= 0 && selected < int(m_pArray->m_colors.size());
    // The chooser opens with the selected colour, or with red when nothing is selected.
    COLORREF colour = any ? m_pArray->m_colors[selected] : MakeColorRef(255, 0, 0);
    if (!s_chooseColour(colour, this))
        return;
    if (any) {
        // The new colour goes right after the selected one: with index 1 selected it lands at 2.
        // The insertion must come first, because SelectColor checks the index against the list;
        // its message then updates the buttons.
        m_pArray->m_colors.insert(m_pArray->m_colors.begin() + selected + 1, colour);
        m_pArray->SelectColor(selected + 1);
    } else {
        m_pArray->m_colors.push_back(colour);
    }
    m_pArray->update();
}

void CColorListDlg::OnEdit() {
    if (m_pArray && m_pArray->m_selected >= 0)
        EditColorAt(m_pArray->m_selected);
}

void CColorListDlg::OnDelete() {
    if (!m_pArray)
        return;
    auto& colours = m_pArray->m_colors;
    const int selected = m_pArray->m_selected;
    if (selected < 0 || selected >= int(colours.size()))
        return;
    colours.erase(colours.begin() + selected);
    // The index normally stays, so the next colour moves under the selection. After the last of
    // three is deleted, 2 becomes 1; deleting a sole colour leaves -1, no selection.
    if (m_pArray->m_selected >= int(colours.size()))
        m_pArray->m_selected = int(colours.size()) - 1;
    m_pArray->update();
    // The list was changed directly, without the strip posting anything, so the dialog posts the
    // message to itself to update the buttons.
    PostMsg(GetSafeHwnd(), CColorArray::WM_COLOR_SELECTED, 0, 0);
}

void CColorListDlg::OnOk() {
    // Copied before the dialog ends, so that the result is in m_colors by the time the caller gets
    // IDOK.
    if (m_pArray)
        m_colors = m_pArray->m_colors;
    EndDialog(IDOK);
}

void CColorListDlg::OnCancelButton() {
    EndDialog(IDCANCEL);
}

// Handles the strip's selection messages as well as the one OnDelete posts; the parameters are
// ignored, since UpdateButtons reads the strip's current state.
intptr_t CColorListDlg::OnSelected(uintptr_t, intptr_t) {
    UpdateButtons();
    return 0;
}

intptr_t CColorListDlg::OnEditAt(uintptr_t wParam, intptr_t) {
    EditColorAt(int(wParam));
    return 0;
}
