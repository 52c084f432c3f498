/*
 * Draws a combo whose rows are a colour swatch with a text, and turns it into a short-lived editor
 * floating over a grid cell. The closed field and the list rows both go through DrawItem, the rows
 * by way of a delegate. In the floating form a choice, Enter, focus loss and the closing of the
 * list all lead to EndEdit, which hands the index to the item at most once and posts the close.
 * PostNcDestroy then detaches the editor and notifies the item.
 */
#include "controls/ColorCombo.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DrawPrimitives.h"
#include "controls/FloatingEditors.h"

#include "platform/ui/DialogTemplate.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace platform::ui;

namespace {

// The list entries drawn and measured by the combo itself.
class ColorComboDelegate : public QStyledItemDelegate {
public:
    // The combo is also the Qt parent, so it owns the delegate and the pointer stays valid as long
    // as the delegate is in use.
    explicit ColorComboDelegate(ColorCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_combo->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(m_combo->width(), m_combo->MeasureItem(index.row()));
    }

private:
    ColorCombo* m_combo;
};

int TextHeightOfX(QPainter& painter, const QFont& font) {
    Dc dc(painter);
    QSize size;
    MeasureTextExtent(&dc, &font, QStringLiteral("X"), size);
    return size.height();
}

} // namespace

ColorCombo::ColorCombo(QWidget* parent) : Wnd<QComboBox>(parent) {
    setItemDelegate(new ColorComboDelegate(this));
}

void ColorCombo::AddItem(int value, const QString& text, int colour) {
    // m_entries and the combo's own rows grow in step, because one row number indexes both. Rows
    // added or removed without going through here would shift the swatches against the texts.
    m_entries.push_back({value, text, colour});
    addItem(text);
}

void ColorCombo::DrawItem(QPainter& painter, const QRect& qrect, int index, bool selected) const {
    painter.save();
    const QFont font = parentWidget() ? parentWidget()->font() : this->font();
    painter.setFont(font);
    Dc dc(painter);
    const RECT rect = RECT::FromQRect(qrect);
    const QColor text =
        selected ? ColorFromRef(GetSysColor(COLOR_HIGHLIGHTTEXT)) : palette().color(QPalette::Text);
    const QColor background =
        selected ? ColorFromRef(GetSysColor(COLOR_HIGHLIGHT)) : palette().color(QPalette::Base);
    dc.FillSolidRect(rect, background);
    if (index >= 0 && index < int(m_entries.size())) {
        const Entry& entry = m_entries[index];
        const int h = TextHeightOfX(painter, font);
        // The height left over by the text serves as the margin on every side. In a row 20 high
        // with text 16 high, d is 4: the swatch is 24 wide and 12 high, and the text starts 32
        // from the left edge.
        const int d = rect.Height() - h;
        RECT textRect = rect;
        if (entry.colour == -1) {
            textRect.left = rect.left + d;
        } else {
            RECT swatch{rect.left + d, rect.top + d, rect.left + d + int(1.5 * h), rect.bottom - d};
            FillRectColor(&dc, swatch, COLORREF(entry.colour), false);
            DrawRectFrame(&dc, swatch, RefFromColor(text), false, 1);
            textRect.left = swatch.right + d;
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text);
        dc.DrawText(entry.text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    painter.restore();
}

int ColorCombo::MeasureItem(int) const {
    return fontMetrics().height() + 2;
}

void ColorCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style supplies just the frame and the arrow; the content of the field comes from
    // DrawItem below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // With nothing chosen currentIndex() is -1, which paints the background alone. Focus shows as
    // the selected colours.
    DrawItem(painter, field, currentIndex(), hasFocus());
}

// --- the floating form ---

CFloatingColorComboBox* CreateFloatingColorCombo(QWidget* owner, const RECT& rect, int id,
                                                 CComboClrStrProperty* item) {
    if (!owner)
        return nullptr;
    auto* combo = new CFloatingColorComboBox(owner, item);
    if (!combo->Create(owner, rect, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, id)) {
        // The destructor also detaches the editor from the item, undoing what the constructor did.
        delete combo;
        return nullptr;
    }
    return combo;
}

CFloatingColorComboBox::CFloatingColorComboBox(QWidget* owner, CComboClrStrProperty* item)
    : ColorCombo(owner), m_item(item), m_owner(owner) {
    if (m_item)
        m_item->AttachEditor(this);
    // Esc in the open list merely marks the edit as cancelled. The closing of the list then
    // reaches EndEdit, which skips the callback.
    WatchPopupEscape(this, [this] { m_cancelled = true; });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (IsChoiceOfUser(this))
            EndEdit();
    });
}

CFloatingColorComboBox::~CFloatingColorComboBox() {
    // Does nothing after PostNcDestroy, which has already cleared m_item; it matters when the
    // editor is deleted another way.
    if (m_item)
        m_item->DetachEditor(this);
}

void CFloatingColorComboBox::ItemGone() {
    // Cleared first, so that neither EndEdit nor the later teardown touches the item again.
    m_item = nullptr;
    m_cancelled = true;
    EndEdit();
}

int CFloatingColorComboBox::MeasureItem(int index) const {
    // Negative indexes keep the base height. List rows get 1.2 times the line height of the
    // owner's font, cut to whole pixels: 15 gives 18.
    if (index < 0)
        return ColorCombo::MeasureItem(index);
    QFont font = m_owner ? m_owner->font() : this->font();
    QFontMetrics metrics(font);
    return int(1.2 * metrics.height());
}

void CFloatingColorComboBox::hidePopup() {
    // The call queued below has this editor as its context, so Qt drops it if the editor is
    // destroyed first.
    ColorCombo::hidePopup();
    // The list closed without a choice ends the edit too, once a choice made with it is handled.
    QTimer::singleShot(0, this, [this] { EndEdit(); });
}

void CFloatingColorComboBox::EndEdit() {
    if (m_ended)
        return;
    // Set before the callback: a focus loss or a queued call that arrives during or after it finds
    // the edit ended and returns.
    m_ended = true;
    if (!m_cancelled && m_item)
        m_item->OnCallback(this, currentIndex());
    // Posted rather than sent, so the event handler that led here can finish before the window
    // closes.
    PostMessage(WM_CLOSE);
}

void CFloatingColorComboBox::focusOutEvent(QFocusEvent* event) {
    {
        const FocusOutGuard guard(this);
        ColorCombo::focusOutEvent(event);
    }
    // Focus that moves to the combo's own list is still part of the edit.
    if (!IsOwnPopupFocusLoss(this, event))
        EndEdit();
}

void CFloatingColorComboBox::keyPressEvent(QKeyEvent* event) {
    if (m_ended)
        return;
    // With the list open, Enter falls through to the base class and doesn't end the edit here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(view() && view()->isVisible())) {
        EndEdit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        // Marking the edit as ended here keeps the focus loss that follows from reporting the
        // index.
        m_ended = true;
        PostMessage(WM_CLOSE);
        return;
    }
    ColorCombo::keyPressEvent(event);
}

void CFloatingColorComboBox::PostNcDestroy() {
    // The copy outlives the clearing of m_item, so the item can be told last, when it no longer
    // has this editor attached. deleteLater() keeps the object alive until control is back in the
    // event loop. The notification is also sent after a cancelled edit.
    CComboClrStrProperty* item = m_item;
    if (m_item)
        m_item->DetachEditor(this);
    m_item = nullptr;
    deleteLater();
    if (item)
        item->NotifyValueChanged();
}
