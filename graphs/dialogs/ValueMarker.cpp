/*
 * Provides the two child widgets of a limit editor: a marker showing one limit value above a
 * triangle, and a drop-down box that picks a state by colour. The marker relies on its ILimTool
 * owner for measuring text, for the check that a new value fits and for its own removal. Both
 * widgets report a user's change by sending WM_LIMTOOL_CHANGED to the parent window. The box keeps
 * its entries in m_Entries beside Qt's item list, and painting and id lookups rely on equal
 * indexes in the two.
 */
#include "graphs/dialogs/ValueMarker.h"

#include "controls/DrawPrimitivesMarkers.h"
#include "controls/GuiDrawSet.h"
#include "controls/OneParamDlg.h"
#include "controls/SimpleMenu.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimitsPack.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr int kCmdEdit = 1;
constexpr int kCmdDelete = 2;

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// The list's entries in their states' colours, as tall as the closed box less 6 pixels.
class StateItemDelegate : public QStyledItemDelegate {
public:
    explicit StateItemDelegate(CColorCombo_v2* box) : QStyledItemDelegate(box), m_pBox(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto& entries = m_pBox->Entries();
        if (index.row() < 0 || size_t(index.row()) >= entries.size())
            return;
        const CColorCombo_v2::Entry& entry = entries[size_t(index.row())];
        const GuiDrawSet& set = GetGuiDrawSet();
        const bool enabled = m_pBox->isEnabled();
        painter->save();
        Dc dc(*painter);
        RECT rect = RECT::FromQRect(option.rect);
        if (enabled)
            dc.FillSolidRect(rect, ColorFromRef(entry.colour));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(enabled ? set.clrText : set.clrTextDisabled);
        dc.SelectFont(set.fntGui);
        RECT text = rect;
        dc.DrawText(entry.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (option.state & QStyle::State_Selected) {
            QPen focus(set.clrText);
            focus.setStyle(Qt::DotLine);
            painter->setPen(focus);
            painter->setBrush(Qt::NoBrush);
            // drawRect puts the right and bottom lines one pixel past the rectangle, so -3 matches
            // the 2 on the other sides: on an item 100 pixels wide the frame runs from column 2 to
            // 97.
            painter->drawRect(option.rect.adjusted(2, 2, -3, -3));
        }
        painter->restore();
    }
    // A box 24 pixels high gives rows of 18, and the bound of 1 keeps the height positive for a
    // box of 6 pixels or less. Since the result depends on the box, resizeEvent has to lay the
    // list out anew.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(1, m_pBox->height() - 6)};
    }

private:
    CColorCombo_v2* m_pBox;
};

} // namespace

// ---- value marker ----

CPositionEdit::CPositionEdit(ILimTool* owner, POINT anchor, double value, QColor background)
    : m_pOwner(owner), m_Text(ValueText(value)), m_Anchor(anchor), m_Background(background) {
    if (!m_pOwner)
        return;
    const QSize text = MeasureText(m_Text);
    const int w = text.width();
    // Three text heights, but no taller than the room above the anchor: a marker reaching
    // above the editor would have its text cut off.
    int h = 3 * text.height();
    // With text 15 pixels high h starts at 45; an anchor at y 30 cuts it to 30, one at y 10 leaves
    // 15 for the text. An anchor at y 0 or less keeps 45.
    if (anchor.y > 0 && h > anchor.y)
        h = std::max(anchor.y, text.height());
    RECT rect{anchor.x - w / 2, anchor.y - h, anchor.x - w / 2 + w, anchor.y};
    // The margins make the window 4 pixels wider than its text, the same 4 that EditValue adds
    // when it resizes.
    rect.left -= 2;
    rect.right += 2;
    setMouseTracking(true);
    Create(m_pOwner->GetWnd(), rect, WS_CHILD | WS_VISIBLE, 0);
}

QSize CPositionEdit::MeasureText(const QString& text) const {
    Dc* dc = m_pOwner ? m_pOwner->GetDC() : nullptr;
    if (!dc)
        return {};
    const QFont old = dc->SelectFont(GetGuiDrawSet().fntGui);
    RECT rect;
    dc->DrawText(text, rect, DT_CALCRECT | DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    dc->SelectFont(old);
    m_pOwner->ReleaseDC(dc);
    return {rect.Width(), rect.Height()};
}

void CPositionEdit::MoveToAnchor(POINT anchor) {
    if (!m_pOwner)
        return;
    // paintEvent derives the triangle's tip from m_Anchor and the window's position, so both
    // change together. A marker 35 wide and 45 high with its anchor at (100, 60) lands at (83,
    // 15).
    m_Anchor = anchor;
    move(anchor.x - width() / 2, anchor.y - height());
}

double CPositionEdit::GetValue() const {
    return TextToDouble(m_Text);
}

void CPositionEdit::EditValue() {
    OneParamDlg dlg(g_strLimitsPack.EditLimVal, g_strCommon.Value, m_Text, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Input that GetDouble rejects counts as 0 and must still pass the owner's check below.
    double value = 0;
    if (!dlg.GetDouble(value))
        value = 0;
    if (m_pOwner && !m_pOwner->CanPlaceValue(this, value)) {
        ShowMessageBox(this, g_strLimitsPack.Msg_NotSOrtLimits, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    m_Text = ValueText(value);
    // The first press of a double click has already toggled the selection; an accepted edit leaves
    // the marker unselected either way.
    m_bSelected = false;
    if (m_pOwner) {
        const int oldWidth = width();
        const int newWidth = MeasureText(m_Text).width() + 4;
        // The left edge moves by half the change to keep the marker centred on its anchor. lround
        // takes halves away from zero: 5 pixels wider shifts by 3, 5 narrower by -3.
        const int shift = int(std::lround((newWidth - oldWidth) / 2.0));
        setGeometry(x() - shift, y(), newWidth, height());
        m_pOwner->GetWnd()->update();
        // Sent only now, when GetValue already returns the new number and the window has its new
        // size.
        SendMsg(HandleOf(m_pOwner->GetWnd()), WM_LIMTOOL_CHANGED, 0, 0);
    }
    update();
}

void CPositionEdit::paintEvent(QPaintEvent*) {
    const GuiDrawSet& set = GetGuiDrawSet();
    QPainter painter(this);
    Dc dc(painter);
    const RECT client{0, 0, width(), height()};
    dc.FillSolidRect(client, m_Background);
    const QColor text = isEnabled() ? set.clrText : set.clrTextDisabled;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    dc.SelectFont(set.fntGui);
    RECT line = client;
    // Without DT_VCENTER the line sits at the top and leaves the space below to the triangle; the
    // returned height also bounds the hover and selection frame.
    const int textHeight = dc.DrawText(m_Text, line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The anchor is in the owner's coordinates and is made local here. With the window at y 15, 45
    // high, and the anchor at y 60, the tip falls on 44, the window's last row.
    const POINT tip{m_Anchor.x - x(), m_Anchor.y - y() - 1};
    DrawMarkerShape(&dc, 5, tip, 5, RefFromColor(text), RefFromColor(text), 1.f);
    if (m_bHovered || m_bSelected) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(m_bSelected ? set.penAccent : set.penHover);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRect(0, 0, width() - 1, textHeight - 1), 2, 2);
    }
}

void CPositionEdit::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton) {
        m_bSelected = !m_bSelected;
        update();
        if (m_pOwner)
            m_pOwner->GetWnd()->setFocus();
    } else if (event->button() == Qt::RightButton) {
        CSubMenu menu(this);
        menu.AppendItem(g_strCommon.Edit, kCmdEdit);
        menu.AppendItem(g_strCommon.Delete, kCmdDelete);
        menu.TrackAtCursor();
    }
}

void CPositionEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton)
        EditValue();
}

bool CPositionEdit::OnCommand(int id, int code) {
    (void)code;
    if (!isEnabled())
        return false;
    if (id == kCmdEdit) {
        EditValue();
        return true;
    }
    if (id == kCmdDelete) {
        // The owner destroys this marker; nothing of it is touched afterwards.
        if (m_pOwner)
            m_pOwner->RemoveValue(this);
        return true;
    }
    return false;
}

void CPositionEdit::SetHovered(bool hovered) {
    // Mouse moves arrive in quick succession, so a repaint is requested only when the state turns.
    if (hovered == m_bHovered)
        return;
    m_bHovered = hovered;
    update();
}

void CPositionEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    m_bTracking = true;
    // While a button is held Qt keeps sending moves to the widget even from outside it, so the
    // position has to be tested.
    SetHovered(rect().contains(event->position().toPoint()));
}

void CPositionEdit::enterEvent(QEnterEvent* event) {
    if (!isEnabled())
        return;
    m_bTracking = true;
    SetHovered(rect().contains(event->position().toPoint()));
}

void CPositionEdit::leaveEvent(QEvent*) {
    if (!isEnabled())
        return;
    m_bTracking = false;
    m_bHovered = false;
    update();
}

void CPositionEdit::changeEvent(QEvent* event) {
    Wnd<QWidget>::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

// ---- state box ----

CColorCombo_v2::CColorCombo_v2(QColor background) : m_Background(background) {
    setEditable(false);
    setItemDelegate(new StateItemDelegate(this));
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(GetGuiDrawSet().fntGui);
    // Qt emits activated for a user's pick but not for setCurrentIndex, so SelectId sends no
    // notice. The parent is looked up at the time of the pick, because CreateBox sets it after
    // this constructor has run.
    connect(this, &QComboBox::activated, this,
            [this](int) { SendMsg(HandleOf(parentWidget()), WM_LIMTOOL_CHANGED, 0, 0); });
}

bool CColorCombo_v2::CreateBox(QWidget* parent, const RECT& rect, int id) {
    return Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, id);
}

void CColorCombo_v2::AddEntry(const QString& text, COLORREF colour, int id) {
    // Stored first, because Qt makes the first item of an empty box current and painting then
    // looks up m_Entries at that index. Adding items by another way would put the two lists out of
    // step.
    m_Entries.push_back({text, colour, id});
    addItem(text, id);
}

bool CColorCombo_v2::SelectId(int id) {
    if (m_Entries.empty())
        return false;
    // An unknown id falls back to index 0, and of equal ids the first wins: with ids 3, 7 and 9,
    // asking for 7 selects index 1 and asking for 5 selects index 0, both returning true.
    int index = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].id == id) {
            index = int(i);
            break;
        }
    setCurrentIndex(index);
    return true;
}

bool CColorCombo_v2::GetSelectedId(int& id) const {
    const int index = currentIndex();
    // Qt reports -1 without a selection; id is then left unchanged.
    if (index < 0 || size_t(index) >= m_Entries.size())
        return false;
    id = m_Entries[size_t(index)].id;
    return true;
}

void CColorCombo_v2::hidePopup() {
    Wnd<QComboBox>::hidePopup();
    update();
}

void CColorCombo_v2::paintEvent(QPaintEvent*) {
    const GuiDrawSet& set = GetGuiDrawSet();
    QPainter painter(this);
    Dc dc(painter);
    const RECT client{0, 0, width(), height()};
    // This fill stays visible outside the rounded corners and is all that a box without a
    // selection draws.
    dc.FillSolidRect(client, m_Background);
    const int index = currentIndex();
    if (index < 0 || size_t(index) >= m_Entries.size())
        return;
    const Entry& entry = m_Entries[size_t(index)];
    const bool enabled = isEnabled();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect button =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);

    painter.setPen(enabled ? set.penAccent : set.penDisabledFrame);
    painter.setBrush(enabled ? ColorFromRef(entry.colour) : m_Background);
    painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 2.5, 2.5);
    painter.setPen(set.penInnerFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(1, 1, width() - 3, height() - 3), 2.5, 2.5);

    const QColor text = enabled ? set.clrText : set.clrTextDisabled;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    dc.SelectFont(set.fntGui);
    RECT item = RECT::FromQRect(field);
    dc.DrawText(entry.text, item, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectPen(QPen(text));
    dc.MoveTo(button.left(), button.top() + 3);
    dc.LineTo(button.left(), button.bottom() + 1 - 2);
    const POINT centre{button.left() + button.width() / 2, button.top() + button.height() / 2 + 2};
    DrawMarkerShape(&dc, 5, centre, 3, RefFromColor(text), RefFromColor(text), 1.f);
}

void CColorCombo_v2::focusInEvent(QFocusEvent* event) {
    // The base handler can request repaints of its own; with updates off these are dropped, and
    // the box is repainted once afterwards.
    setUpdatesEnabled(false);
    Wnd<QComboBox>::focusInEvent(event);
    setUpdatesEnabled(true);
    update();
}

void CColorCombo_v2::focusOutEvent(QFocusEvent* event) {
    setUpdatesEnabled(false);
    Wnd<QComboBox>::focusOutEvent(event);
    setUpdatesEnabled(true);
    update();
}

void CColorCombo_v2::resizeEvent(QResizeEvent* event) {
    Wnd<QComboBox>::resizeEvent(event);
    // The list's item height follows the box's.
    view()->doItemsLayout();
}
