/*
 * Keeps a row of child-window items and paints them in two ways: on screen each item draws itself
 * in its own window, while an export draws them one after another into the caller's context. The
 * bar has to be created before items are added, because their height comes from it. An item gets
 * its width once, at setup, and the bar afterwards only moves it into rows. Clicks go to the
 * items, which open an editor or flip a flag; a refresh goes from the bar to every item.
 */
#include "graphs/cursorbar/Cursorbar.h"

#include "controls/DrawPrimitivesText.h"
#include "controls/FloatingEditors.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/Cursor.h"
#include "settings/UserGlobalSettings.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr uint32_t kItemStyle = platform::ui::WS_CHILD | platform::ui::WS_VISIBLE;

const CFont* BarFont() {
    return &g_GraphStyleSet.fntControls;
}

// The text's size in the bar font: in the context when given, else in the shared one. An
// empty text measures 0 x 0.
QSize TextSize(Dc* dc, const QString& text, const CFont* font = BarFont()) {
    RECT r{};
    if (text.isEmpty())
        return QSize(0, 0);
    const int ok = dc ? MeasureTextRect(dc, font, text, &r) : CalcTextRect(font, text, &r);
    return ok ? QSize(r.Width(), r.Height()) : QSize(0, 0);
}

// Half the width of an H is the unit of the gaps inside items, so spacing grows with the font.
int HalfH(Dc* dc) {
    return TextSize(dc, QStringLiteral("H")).width() / 2;
}

// A rectangle of the width and height starting at x, centred on the middle.
RECT Centred(int x, int width, int height, int middle) {
    // Halves are cut to whole pixels: a height of 15 around 20 runs from 13 to 28.
    const int top = middle - height / 2;
    return {x, top, x + width, top + height};
}

// The right and bottom edges are outside, so an empty rectangle is never hit.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The painting of an item: the cell's rectangle in client coordinates.
void PaintItem(ICurbarItem* item) {
    QPainter painter(item);
    Dc dc(painter);
    RECT cell{0, 0, item->width(), item->height()};
    // Paint changes the cell's right edge, which matters only to an export; here the local copy is
    // dropped.
    item->Paint(&dc, &cell, 0);
}

} // namespace

// ======== ICurbarItem ========

void ICurbarItem::OnLButtonDown(uint32_t, POINT) {}

void ICurbarItem::paintEvent(QPaintEvent*) {
    PaintItem(this);
}

void ICurbarItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    OnLButtonDown(0, POINT{p.x(), p.y()});
}

// ======== CCurbarEditItemOD ========

CCurbarEditItemOD::CCurbarEditItemOD()
    : markColour(g_GraphStyleSet.clrCursorBarText), m_link(std::make_unique<EditLink>(this)) {}

CCurbarEditItemOD::~CCurbarEditItemOD() = default;

int CCurbarEditItemOD::Setup(CCursorbar* owningBar, int digits, int x, const QString* value,
                             const QString* text, const QString* unit, int isReadOnly, const COLORREF* mark,
                             int highlight) {
    // An item is set up once. The value text is required even if empty, while the other texts fall
    // back to empty strings.
    if (!owningBar || !value || created)
        return 0;
    bar = owningBar;
    label = text ? *text : QString();
    unitText = unit ? *unit : QString();
    // A negative digit count gives an empty template, which leaves only the padding as the box
    // width.
    digitsTemplate = QString(std::max(digits, 0), QLatin1Char('0'));
    valueText = *value;
    const int halfH = HalfH(nullptr);
    // The same sum as in LayOut, and the two have to change together or the unit is cut off. With
    // label 30, digits 24, unit 12 and half an H of 4 it is 34 + 36 + 16 = 86.
    const int width = TextSize(nullptr, label).width() + halfH + TextSize(nullptr, digitsTemplate).width() +
                      3 * halfH + TextSize(nullptr, unitText).width() + halfH;
    const RECT rect{x, 2, x + width, bar->GetClientHeight() - 2};
    if (!Create(bar, rect, kItemStyle, 0))
        return 0;
    // Set only once the window exists; until then Paint and clicks do nothing.
    created = 1;
    readOnly = isReadOnly;
    highlightEnabled = highlight;
    if (mark) {
        markColour = *mark;
        hasMark = 1;
    }
    return 1;
}

// Places the three parts side by side, each starting at the right edge of the one before. The box
// width comes from the digit template and not from the current value, so nothing shifts as values
// change.
CCurbarEditItemOD::Layout CCurbarEditItemOD::LayOut(Dc* dc, const RECT& cell) const {
    Layout out;
    out.halfH = HalfH(dc);
    const int middle = cell.top + (cell.bottom - cell.top) / 2;
    const QSize labelSize = TextSize(dc, label);
    out.label = Centred(cell.left, labelSize.width() + out.halfH, labelSize.height(), middle);
    const QSize digitsSize = TextSize(dc, digitsTemplate);
    out.value =
        Centred(out.label.right, digitsSize.width() + 3 * out.halfH, digitsSize.height() + out.halfH, middle);
    const QSize unitSize = TextSize(dc, unitText);
    out.unit = Centred(out.value.right, unitSize.width() + out.halfH, unitSize.height(), middle);
    return out;
}

int CCurbarEditItemOD::Paint(Dc* dc, RECT* cell, int forExport) {
    if (!dc || !cell || !created)
        return 0;
    const Layout layout = LayOut(dc, *cell);
    // Tells an exporting caller where this item ends, so the next one can be placed.
    cell->right = layout.unit.right;
    // An export uses the coordinates of another context, so its rectangles must not replace those
    // used for clicks. Its background has already been filled by PaintBackground.
    if (!forExport) {
        // The editor's hit test works on the item's own layout.
        labelRect = layout.label;
        valueRect = layout.value;
        unitRect = layout.unit;
        dc->FillRect(*cell, g_GraphStyleSet.brCursorBarBg);
    }
    // Everything selected from here on is put back at the end, because an export passes the same
    // context on to the next item.
    const QFont oldFont = dc->SelectFont(BarFont()->GetQFont());
    const QPen oldPen = dc->SelectPen(g_FixedGdiSet.penBlack.Get());
    const int oldMode = dc->SetBkMode(platform::ui::TRANSPARENT);
    const QColor oldColour = dc->SetTextColor(platform::ui::ColorFromRef(g_GraphStyleSet.clrCursorBarText));
    if (layout.label.Width() > 0 && !label.isEmpty()) {
        RECT r = layout.label;
        dc->DrawText(label, r,
                     platform::ui::DT_LEFT | platform::ui::DT_SINGLELINE | platform::ui::DT_NOPREFIX);
    }
    // Only the value can turn bold; the box keeps the width measured in the regular font.
    dc->SelectFont((IsValueHighlighted() ? g_GraphStyleSet.fntControlsBold : *BarFont()).GetQFont());
    // On screen a read-only box takes the bar's background and a white one can be edited. In an
    // export every box is white.
    const QBrush oldBrush = dc->SelectBrush(readOnly && !forExport ? g_GraphStyleSet.brCursorBarBg.Get()
                                                                   : g_FixedGdiSet.brWhite.Get());
    dc->Rectangle(layout.value);
    RECT text = layout.value;
    text.left += layout.halfH;
    dc->DrawText(valueText, text,
                 platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                     platform::ui::DT_NOPREFIX);
    // The mark is a stripe two pixels thick along the top of the box. Its flat cap keeps it from
    // running past the ends.
    if (hasMark) {
        dc->SelectPen(QPen(platform::ui::ColorFromRef(markColour), 2, Qt::SolidLine, Qt::FlatCap));
        dc->MoveTo(layout.value.left, layout.value.top + 1);
        dc->LineTo(layout.value.right - 1, layout.value.top + 1);
    }
    dc->SelectFont(BarFont()->GetQFont());
    if (layout.unit.Width() > 0 && !unitText.isEmpty()) {
        RECT r = layout.unit;
        dc->DrawText(unitText, r,
                     platform::ui::DT_RIGHT | platform::ui::DT_SINGLELINE | platform::ui::DT_NOPREFIX);
    }
    dc->SelectBrush(oldBrush);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectPen(oldPen);
    dc->SelectFont(oldFont);
    return 1;
}

void CCurbarEditItemOD::OnLButtonDown(uint32_t, POINT point) {
    if (!created)
        return;
    // Before the first paint no layout is stored, so it is worked out here with the shared
    // measuring context.
    if (valueRect.Width() <= 0)
        valueRect = LayOut(nullptr, RECT{0, 0, width(), height()}).value;
    if (!Contains(valueRect, point))
        return;
    // Updates stay off until the editor has its font, text and selection, so it does not appear
    // half prepared.
    setUpdatesEnabled(false);
    // The editor is given the link instead of the item; the link passes the text to SetValueText,
    // which calls OnTextEdited.
    auto* editor = new CFloatingEditBox(this, kItemStyle | platform::ui::WS_BORDER, valueRect, m_link.get());
    editor->setFont(BarFont()->GetQFont());
    editor->setText(valueText);
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    // A read-only value opens an editor as well, so its text can be selected and copied but not
    // changed.
    editor->setReadOnly(readOnly != 0);
    setUpdatesEnabled(true);
}

void CCurbarEditItemOD::OnTextEdited(const QString& text) {
    // The typed text shows until the next refresh reads the source again.
    SetValueAndRedraw(text);
    FocusOwner();
}

void CCurbarEditItemOD::SetValueAndRedraw(const QString& text) {
    valueText = text;
    update();
}

void CCurbarEditItemOD::FocusOwner() {
    if (bar && bar->owner)
        bar->owner->setFocus(Qt::OtherFocusReason);
}

// Needs an item that has been set up, since bar is null before that. The items read their sources
// first, so the owner is told when the bar already holds the new values.
void CCurbarEditItemOD::AfterCursorEdit(ICCursor* cursor) {
    bar->UpdateItems();
    if (IGraphWnd* owner = bar->owner) {
        owner->OnCursorChanged(cursor);
        owner->TryRequestUpdate(5);
    }
}

// ======== Check boxes ========

int CCurbarCheckBox::Setup(CCursorbar* owningBar, int x, const QString* text, int32_t* boundFlag) {
    // Only the pointer to the flag is kept, so the flag has to outlive the item.
    if (!owningBar || !boundFlag || created)
        return 0;
    bar = owningBar;
    flag = boundFlag;
    label = text ? *text : QString();
    const int halfH = HalfH(nullptr);
    const RECT rect{x, 2, x + TextSize(nullptr, label).width() + 4 * halfH + 5, bar->GetClientHeight() - 2};
    if (!Create(bar, rect, kItemStyle, 0))
        return 0;
    created = 1;
    return 1;
}

// The label part ends half an H after its text and the square starts right there. Both results are
// also needed by Paint, which is why they go out through the pointers.
RECT CCurbarCheckBox::LayOut(Dc* dc, const RECT& cell, RECT* labelOut, int* halfH) const {
    *halfH = HalfH(dc);
    const int middle = cell.top + (cell.bottom - cell.top) / 2;
    // The square is as high as a text line even without a label.
    const QSize labelSize = TextSize(dc, label);
    const int side = TextSize(dc, QStringLiteral("H")).height();
    *labelOut = Centred(cell.left, labelSize.width() + *halfH, side, middle);
    return RECT{labelOut->right, labelOut->top, labelOut->right + side, labelOut->top + side};
}

int CCurbarCheckBox::Paint(Dc* dc, RECT* cell, int forExport) {
    if (!dc || !cell || !created)
        return 0;
    RECT labelR;
    int halfH = 0;
    const RECT box = LayOut(dc, *cell, &labelR, &halfH);
    cell->right = box.right + halfH + 10;
    if (!forExport) {
        // Kept only for the screen, where clicks are tested against them.
        labelRect = labelR;
        boxRect = box;
        dc->FillRect(*cell, g_GraphStyleSet.brCursorBarBg);
    }
    const QFont oldFont = dc->SelectFont(BarFont()->GetQFont());
    const QPen oldPen = dc->SelectPen(g_FixedGdiSet.penBlack.Get());
    // With no brush the square is only outlined and the background shows through.
    const QBrush oldBrush = dc->SelectBrush(Qt::NoBrush);
    const int oldMode = dc->SetBkMode(platform::ui::TRANSPARENT);
    const QColor oldColour = dc->SetTextColor(platform::ui::ColorFromRef(g_GraphStyleSet.clrCursorBarText));
    if (!label.isEmpty())
        dc->DrawText(label, labelR,
                     platform::ui::DT_LEFT | platform::ui::DT_SINGLELINE | platform::ui::DT_NOPREFIX);
    dc->Rectangle(box);
    // The flag is read at each paint, so a change made elsewhere shows after the next repaint of
    // the item.
    if (flag && *flag) {
        dc->MoveTo(box.left, box.top);
        dc->LineTo(box.right, box.bottom);
        dc->MoveTo(box.left, box.bottom - 1);
        dc->LineTo(box.right, box.top - 1);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    dc->SelectFont(oldFont);
    return 1;
}

void CCurbarCheckBox::OnLButtonDown(uint32_t, POINT point) {
    if (!created || !flag)
        return;
    // A click before the first paint finds no stored square, so the layout is computed for it.
    if (boxRect.Width() <= 0) {
        RECT labelR;
        int halfH = 0;
        boxRect = LayOut(nullptr, RECT{0, 0, width(), height()}, &labelR, &halfH);
    }
    if (!Contains(boxRect, point))
        return;
    *flag = *flag == 0 ? 1 : 0;
    update();
    // Called after the flag has changed, so whoever is told reads the new state.
    OnToggled();
}

void CCurbarCheckBox::OnToggled() {
    if (bar && bar->owner) {
        bar->owner->OnCursorChanged(nullptr);
        bar->owner->TryRequestUpdate(2);
    }
}

void CCurbarCheckBox2::OnToggled() {
    // Without a callback a toggle changes just the flag and the picture of the box.
    if (onToggle)
        onToggle(this);
}

// ======== CCursorbar ========

CCursorbar::~CCursorbar() {
    // The items are Qt children of the bar as well as entries of the list. Deleting them here
    // takes them off the child list, so the QWidget destructor does not delete them a second time.
    RemoveAllItems();
}

int CCursorbar::Create(IGraphWnd* graph, Dc* dc) {
    if (created || !graph)
        return 0;
    const QSize zero = TextSize(dc, QStringLiteral("0"));
    charWidth = zero.width();
    const RECT client = graph->GetClientRect();
    // The bar starts as one row, twice as high as a digit, in coordinates converted from the
    // graph's client area to its widget.
    const QRect rect =
        graph->ClientToWidget(QRect(client.left, client.top, client.Width(), 2 * zero.height()));
    owner = graph;
    rowHeight = rect.height();
    created = WndBase::Create(graph, RECT::FromQRect(rect), kItemStyle, 0) ? 1 : 0;
    return created;
}

bool CCursorbar::Create(QWidget* parent, const RECT&) {
    // The rectangle is ignored. A parent that is not a graph window becomes null in the cast and
    // is refused by the other Create.
    return Create(dynamic_cast<IGraphWnd*>(parent), nullptr) != 0;
}

int CCursorbar::Destroy() {
    RemoveAllItems();
    if (!created)
        return 0;
    const int result = DestroyWindow() ? 1 : 0;
    // If the window could not be destroyed, the bar still counts as created and Destroy can be
    // called again.
    created = !result;
    return result;
}

// Pointers taken from GetItems are invalid after this. The bar's own window and height stay as
// they are.
void CCursorbar::RemoveAllItems() {
    for (ICurbarItem*& item : items) {
        item->DestroyWindow();
        delete item;
        item = nullptr;
    }
    items.clear();
}

int CCursorbar::UpdateItems() {
    for (ICurbarItem* item : items)
        if (!item->UpdateValue() && owner)
            owner->MarkDirtyAndCompose();
    if (g_UserGlobalSettings.KeepCursor && owner)
        platform::ui::PostMsg(owner->GetSafeHwnd(), WM_KEEP_SPEC_CURSOR, 0, 0);
    return 1;
}

void CCursorbar::FitToParentWidth() {
    if (!created || !owner)
        return;
    const RECT client = owner->GetClientRect();
    // The width has to be set first because the flow wraps at it; the height is only carried over
    // here and corrected by the flow.
    setGeometry(owner->ClientToWidget(QRect(0, 0, client.Width(), height())));
    FlowItemsIntoRows();
    update();
}

void CCursorbar::FlowItemsIntoRows() {
    const int row = rowHeight > 0 ? rowHeight : height();
    int x = charWidth;
    int line = 0;
    for (ICurbarItem* item : items) {
        const int w = item->width();
        // The first test keeps an item wider than the bar in the row it starts, instead of leaving
        // an empty row above it. With a digit width of 8 and a bar of 200, three items of 90 start
        // at 8, 106 and, as 204 + 90 does not fit, at 8 in the second row.
        if (x > charWidth && x + w > width()) {
            ++line;
            x = charWidth;
        }
        // Two pixels stay free above and below each item, which leaves the bar's frame visible.
        item->setGeometry(x, line * row + 2, w, row - 4);
        x += w + charWidth;
    }
    // Without items line is still 0, so an empty bar keeps the height of one row.
    if (height() != (line + 1) * row)
        resize(width(), (line + 1) * row);
}

int CCursorbar::GetHeight() const {
    return created ? height() : 0;
}

int CCursorbar::GetClientHeight() const {
    return created ? height() : 0;
}

int CCursorbar::PaintBackground(Dc* dc, const RECT& rect, int forExport) {
    if (!dc || rect.Width() <= 0 || rect.Height() <= 0 || !created)
        return 0;
    // On screen the background and frame are enough, since the items are windows that paint
    // themselves.
    if (!forExport) {
        dc->FillRect(rect, g_GraphStyleSet.brCursorBarBg);
        const QColor white = g_FixedGdiSet.clrWhite;
        const QColor grey = g_FixedGdiSet.clrGray160;
        // A raised frame: light on the top and left, grey on the bottom and right.
        dc->FillSolidRect(RECT{rect.left, rect.top, rect.right - 1, rect.top + 1}, white);
        dc->FillSolidRect(RECT{rect.left, rect.top, rect.left + 1, rect.bottom - 1}, white);
        dc->FillSolidRect(RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, grey);
        dc->FillSolidRect(RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, grey);
        return 1;
    }
    dc->FillRect(rect, g_GraphStyleSet.brBackground);
    const int w0 = TextSize(dc, QStringLiteral("0")).width();
    // The cell starts without width and each item sets its right edge. An export therefore puts
    // all items in a single line, whatever rows the screen shows. An item that does not draw takes
    // up only the gap of one digit.
    RECT cell{rect.left + w0, rect.top, rect.left + w0, rect.bottom};
    for (ICurbarItem* item : items) {
        item->Paint(dc, &cell, forExport);
        cell.left = cell.right + w0;
        cell.right = cell.left;
    }
    return 1;
}

void CCursorbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Dc dc(painter);
    PaintBackground(&dc, RECT{0, 0, width(), height()}, 0);
}

void CCursorbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && owner)
        owner->setFocus(Qt::MouseFocusReason);
}

// New items are lined up to the right of the last one; FitToParentWidth then arranges them in
// rows.
int CCursorbar::NextItemX() const {
    if (items.empty())
        return charWidth;
    const QRect last = items.back()->geometry();
    return last.left() + last.width() + charWidth;
}

int CCursorbar::AddValueItem(std::unique_ptr<CCurbarEditItemOD> item, int digits, const QString* value,
                             const QString* label, const QString* unit, int readOnly, const COLORREF* mark,
                             int highlight) {
    if (!item->Setup(this, digits, NextItemX(), value, label, unit, readOnly, mark, highlight))
        return 0;
    // From here the list owns the item and RemoveAllItems deletes it. After a failed setup the
    // unique_ptr has deleted it instead.
    items.push_back(item.release());
    return 1;
}

int CCursorbar::AddCheckBoxItem(int32_t* flag, const QString* label) {
    auto box = std::make_unique<CCurbarCheckBox>();
    if (!box->Setup(this, NextItemX(), label, flag))
        return 0;
    items.push_back(box.release());
    return 1;
}

int CCursorbar::AddCheckBox2Item(int32_t* flag, const QString* label,
                                 std::function<void(ICurbarItem*)> onToggle) {
    auto box = std::make_unique<CCurbarCheckBox2>();
    if (!box->Setup(this, NextItemX(), label, flag))
        return 0;
    box->onToggle = std::move(onToggle);
    items.push_back(box.release());
    return 1;
}

bool PrepareCursorBarForMode(QWidget* owner, std::unique_ptr<ICursorBar>& bar, int mode) {
    if (mode != 0) {
        if (bar && bar->Exists()) {
            // The window is reused and only its contents go, so the caller has to add items for
            // the new mode.
            bar->RemoveAllItems();
            return true;
        }
        auto made = std::make_unique<CCursorbar>();
        if (!made->Create(owner, platform::ui::RECT{}))
            return false;
        made->FitToParentWidth();
        // The caller's pointer is replaced only after creation succeeded; on failure it is left as
        // it was.
        bar = std::move(made);
        return true;
    }
    if (bar) {
        // When destroying fails the pointer is kept, so the bar is not lost and the call can be
        // repeated.
        if (!bar->Destroy())
            return false;
        bar.reset();
    }
    return true;
}
