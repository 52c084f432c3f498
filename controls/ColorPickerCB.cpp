/*
 * Builds a combo box whose entries carry a colour and draws each one as a swatch beside its name.
 * The drop-down list paints through the item delegate and the closed field through paintEvent, and
 * both end in DrawEntry, so the two look alike. The colour travels as an unsigned number in the
 * entry's Qt::UserRole data, while m_filled decides whether the standard table is still to be
 * added.
 */
#include "controls/ColorPickerCB.h"

#include "platform/ui/Dc.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

using namespace platform::ui;

namespace {
// Red sits in the low byte: RGB(255, 165, 0) gives 0x00A5FF. The parts are not masked, so each
// must lie in 0 to 255.
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
} // namespace

// The order here is the order of the list, so Black is the entry selected at first. The count is
// part of the type, here and in the header's declaration: one entry too many does not compile, one
// too few leaves a zeroed entry with a null name.
const std::array<StandardColour, 26> StandardColourTable = {{
    {RGB(0, 0, 0), u"Black"},        {RGB(15, 27, 75), u"Dark Blue"},   {RGB(128, 128, 128), u"Grey"},
    {RGB(192, 192, 192), u"Silver"}, {RGB(255, 255, 255), u"White"},    {RGB(184, 202, 216), u"Light Blue"},
    {RGB(0, 255, 255), u"Aqua"},     {RGB(81, 80, 210), u"Faint Blue"}, {RGB(0, 0, 255), u"Blue"},
    {RGB(0, 0, 128), u"Navy"},       {RGB(128, 0, 128), u"Purple"},     {RGB(205, 16, 112), u"Deep Pink"},
    {RGB(255, 0, 255), u"Fushcia"},  {RGB(255, 192, 203), u"Pink"},     {RGB(255, 64, 64), u"Coral"},
    {RGB(255, 0, 0), u"Red"},        {RGB(210, 0, 0), u"Dark Red"},     {RGB(128, 0, 0), u"Maroon"},
    {RGB(71, 36, 66), u"Mahagon"},   {RGB(0, 128, 128), u"Teal"},       {RGB(0, 128, 0), u"Green"},
    {RGB(128, 128, 0), u"Olive"},    {RGB(160, 82, 45), u"Sienna"},     {RGB(255, 165, 0), u"Orange"},
    {RGB(255, 255, 0), u"Yellow"},   {RGB(0, 255, 0), u"Lime"},
}};

namespace {

// The list's entries drawn as the closed field draws them.
class ColourEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        Dc dc(*painter);
        const QRect r = option.rect;
        // QRect::right() and bottom() name the last pixel inside, RECT the first one outside: a
        // row 100 wide at 0 has right() 99 and is passed on as 100.
        CColorPickerCB::DrawEntry(dc, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                                  index.data(Qt::DisplayRole).toString(), index.data(Qt::UserRole).toUInt(),
                                  option.state & QStyle::State_Selected,
                                  option.state & QStyle::State_HasFocus,
                                  !(index.flags() & Qt::ItemIsEnabled));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The 4 extra pixels match the 2 pixel inset that DrawEntry keeps at top and bottom.
        return {QStyledItemDelegate::sizeHint(option, index).width(), option.fontMetrics.height() + 4};
    }
};

} // namespace

CColorPickerCB::CColorPickerCB(uint8_t filled, QWidget* parent) : Wnd<QComboBox>(parent), m_filled(filled) {
    setEditable(false);
    // setItemDelegate takes no ownership; the delegate is deleted as a child of the combo.
    setItemDelegate(new ColourEntryDelegate(this));
    FillAndSelectFirst();
}

void CColorPickerCB::FillAndSelectFirst() {
    FillStandardColours();
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void CColorPickerCB::PreSubclassWindow() {
    // By now m_filled is nonzero, so no entry is added twice; what this does is put the selection
    // back on the first entry, or on none in an empty list.
    FillAndSelectFirst();
}

void CColorPickerCB::FillStandardColours() {
    // The constructor either gets a nonzero flag or sets it by filling, so later calls add
    // nothing, even after the list was cleared.
    if (m_filled)
        return;
    for (const StandardColour& entry : StandardColourTable)
        addItem(QString::fromUtf16(entry.name), QVariant::fromValue<uint>(entry.colour));
    m_filled = 1;
}

int CColorPickerCB::AddColour(const QString& name, COLORREF colour) {
    addItem(name, QVariant::fromValue<uint>(colour));
    return count() - 1;
}

COLORREF CColorPickerCB::GetItemColour(int index) const {
    // A missing entry yields an invalid QVariant, which converts to 0, the same number as black.
    return itemData(index).toUInt();
}

void CColorPickerCB::DrawEntry(Dc& dc, const RECT& rect, const QString& text, COLORREF colour, bool selected,
                               bool focused, bool disabled) {
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF fore = GetSysColor(COLOR_WINDOWTEXT);
    // Inverts the three channels, so black text turns white; the mask keeps the top byte clear.
    if (selected)
        fore = ~fore & 0xFFFFFF;
    dc.FillSolidRect(rect, ColorFromRef(back));
    if (focused) {
        QPainter& p = dc.Painter();
        p.save();
        p.setPen(QPen(ColorFromRef(fore), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A 1 pixel pen draws one pixel beyond the given width and height, hence the -1.
        p.drawRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
        p.restore();
    }
    const int width = rect.right - rect.left;
    const RECT swatch{rect.left + 2, rect.top + 2, width / 4, rect.bottom - 2};
    COLORREF swatchColour = colour;
    if (disabled) {
        // A disabled entry hides its own colour: text and swatch both take the grey of inactive
        // captions, whether selected or not.
        fore = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        swatchColour = fore;
    }
    dc.SetTextColor(ColorFromRef(fore));
    dc.SetBkMode(TRANSPARENT);
    RECT textRect{rect.left + width / 4 + 2, rect.top + 2, rect.right, rect.bottom};
    dc.DrawText(text, textRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    dc.FillSolidRect(swatch, ColorFromRef(swatchColour));
    dc.FrameRect(swatch, QBrush(Qt::black));
}

void CColorPickerCB::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws only the frame and the arrow; the entry itself comes from DrawEntry below,
    // and with no current entry the field stays blank.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const int index = currentIndex();
    if (index < 0)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    Dc dc(painter);
    // While the list is open the highlight belongs to its rows, so the field is drawn plain.
    const bool focused = hasFocus() && !view()->isVisible();
    CColorPickerCB::DrawEntry(dc, RECT{field.left(), field.top(), field.right() + 1, field.bottom() + 1},
                              itemText(index), GetItemColour(index), focused, focused,
                              !(model()->flags(model()->index(index, 0)) & Qt::ItemIsEnabled));
}
