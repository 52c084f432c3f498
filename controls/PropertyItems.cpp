/*
 * Paints property items into grid cells and lets the user change them. DrawValue shows the current
 * value, while BeginEdit acts at once, runs a modal dialog or, for text and numbers, puts a
 * floating edit box over the cell. Typed text comes in through SetValueText, where the number
 * items check it against their limits and warn without changing the value if it fails. Items that
 * have a callback run it after the new value is stored, because the callback may delete the item.
 */
#include "controls/PropertyItems.h"

#include "controls/ColorListDlg.h"
#include "controls/DrawPrimitives.h"
#include "controls/FloatingEditors.h"
#include "controls/GraphStyleSet.h"
#include "controls/NewPasswdDlg.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/SelectFolderDlg.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/ChooseFontDialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QColorDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cfloat>

using namespace platform::ui;

namespace {

QPen BlackPen() {
    return QPen(Qt::black, 1);
}

// Text drawn in the value colour into the given text rectangle.
int32_t DrawTextIn(const IPropertyItem& item, Dc* dc, const RECT& rect, const QString& text, RECT textRect) {
    // The result 0 means that nothing could be drawn, for lack of a dc, a grid or a cell with an
    // area. A hidden item returns 1 instead: its cell counts as drawn and stays blank.
    if (!dc || !item.GetGrid() || rect.Width() <= 0 || rect.Height() <= 0)
        return 0;
    if (!item.IsShown())
        return 1;
    const QColor previous = dc->SetTextColor(ColorFromRef(item.GetValueTextColour()));
    dc->DrawText(text, textRect, PropertyCellTextFlags());
    dc->SetTextColor(previous);
    return 1;
}

// The four amounts are inward margins. A cell from 0 to 100 with left 4 and right 4 becomes 4 to
// 96.
RECT Shrunk(const RECT& r, int left, int top, int right, int bottom) {
    return {r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

// The editor of the number items: over the cell 1 pixel down, 1 narrower on the right unless
// told otherwise, with the grid's font and the value text all selected.
int32_t OpenEditBox(IPropertyItem& item, const RECT& cell, const QString& text, bool narrow,
                    uint32_t extraStyle) {
    IPropertyGridCtrl* grid = item.GetGrid();
    // CanEdit is asked here, so a disabled or hidden item, or one its grid refuses, gets no editor
    // whichever item kind made the call.
    if (!grid || cell.Width() <= 0 || cell.Height() <= 0 || !item.CanEdit())
        return 0;
    // Top and bottom both move by 1, so the height is kept: a cell from 20 to 40 gives an editor
    // from 21 to 41.
    const RECT rect{cell.left, cell.top + 1, cell.right - (narrow ? 1 : 0), cell.bottom + 1};
    auto* editor =
        new CFloatingEditBox(grid->viewport(), WS_CHILD | WS_VISIBLE | WS_BORDER | extraStyle, rect, &item);
    editor->setFont(grid->font());
    // The text has to be set before selectAll, which selects only what is already there. Typing
    // then replaces the whole value.
    editor->setText(text);
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    return 1;
}

// Falls back to 96 when there is no primary screen, so the divisions by this value in the font
// item still work.
int ScreenDpiY() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

// A null callback is allowed and means that nobody is told. The code passed is 0, so the receiver
// learns which item changed and reads the new value from it.
void Notify(ICallBack* callback, IPropertyItem* item) {
    // Called last: the owner may delete the item from its callback.
    if (callback)
        callback->OnCallback(item, 0);
}

} // namespace

// DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand in a
// value as a plain character, and DT_END_ELLIPSIS marks a value too long for its cell.
uint32_t PropertyCellTextFlags() {
    return DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
}

// The text starts 4 pixels in from the left and may run to the cell's right edge.
int32_t DrawItemTextCell(const IPropertyItem& item, Dc* dc, const RECT& rect, const QString& text) {
    return DrawTextIn(item, dc, rect, text, Shrunk(rect, 4, 0, 0, 0));
}

// Null for an item without a grid, in which case the warning box is given no owner window.
QWidget* ItemGridWindow(const IPropertyItem& item) {
    return item.GetGrid();
}

void ShowItemWarning(const IPropertyItem& item, const QString& text) {
    ShowMessageBox(ItemGridWindow(item), text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

// The flag selects which extreme is tested. An unlimited end is shown by its symbolic name, since
// the number itself would run to 309 digits before the decimal point.
QString FormatRealBound(double value, bool lower) {
    if (lower && value <= -DBL_MAX)
        return QStringLiteral("-DBL_MAX");
    if (!lower && value >= DBL_MAX)
        return QStringLiteral("DBL_MAX");
    return FormatNumberLocaleOpt(value, 3, true, false, true, false);
}

// --- check box, action ---

int32_t CCheckBoxProperty::DrawValue(Dc* dc, const RECT& rect) {
    if (!dc)
        return 0;
    if (!IsShown())
        return 1;
    // Keeps the box and the tick inside the cell, even when the cell is narrower than the box.
    ClipRegionGuard clip(*dc, rect);
    RECT box{rect.left, rect.top + 2, rect.right, rect.bottom - 4};
    // The box is a square centred in the cell, and an odd height puts the spare pixel on the left.
    // For a cell 0 to 100 wide and 0 to 21 high, the box runs from 2 to 17, so h is 15, centre is
    // 50, left is 50 - 7 - 1 = 42 and right is 57.
    const int h = box.Height();
    const int centre = (rect.left + rect.right) / 2;
    box.left = centre - h / 2 - h % 2;
    box.right = centre + h / 2;
    const QPen outerPen(QColor(142, 143, 143), 1);
    const QBrush outerBrush(QColor(244, 244, 244));
    DrawRectWithPenBrush(dc, box, &outerPen, &outerBrush);
    const QPen innerPen(QColor(174, 179, 185), 1);
    const QBrush innerBrush(QColor(233, 233, 233));
    DrawRectWithPenBrush(dc, Shrunk(box, 2, 2, 2, 2), &innerPen, &innerBrush);
    if (m_checked) {
        const COLORREF tick = MakeColorRef(72, 94, 150);
        // The tick is a short stroke down from a to b and a long one up to c. In a box from 42 to
        // 57 across and 2 to 17 down, the points are (45, 9), (48, 14) and (54, 5).
        const POINT a{box.left + 3, (box.top + box.bottom) / 2};
        const POINT b{box.left + int(0.4 * box.Width()), box.bottom - 3};
        const POINT c{box.right - 3, box.top + 3};
        DrawSmoothLine(dc, a, b, tick, 2.0f);
        DrawSmoothLine(dc, b, c, tick, 2.0f);
    }
    return 1;
}

int32_t CCheckBoxProperty::BeginEdit(const RECT&) {
    // A refusal by the grid still returns 1: the click is taken, and the check mark stays as it
    // was.
    if (m_pGrid && !m_pGrid->CanChangeItem(this))
        return 1;
    // There is no editor to commit, so the click itself makes the change and the grid hears of it
    // through UpdateInGrid.
    m_checked = m_checked ? 0 : 1;
    UpdateInGrid();
    return 1;
}

int32_t CClickFncProperty::BeginEdit(const RECT&) {
    if (!m_action)
        return 0;
    // No member is touched after the action returns.
    m_action();
    return 1;
}

// --- text ---

void CEditTextProperty::SetValueText(const QString& text) {
    // Any text is accepted, the empty one included. This path tells the callback but does not ask
    // for a repaint; SetText does the reverse, which suits a caller that sets the value itself.
    m_text = text;
    Notify(m_pCallback, this);
}

int32_t CEditTextProperty::BeginEdit(const RECT& rect) {
    if (!m_editable)
        return 0;
    return OpenEditBox(*this, rect, m_text, false, ES_AUTOHSCROLL);
}

void CEditTextProperty::SetText(const QString& text) {
    m_text = text;
    UpdateInGrid();
}

// --- integer ---

CEditIntProperty::CEditIntProperty(IPropertyGridCtrl* grid, const QString& name, int32_t value,
                                   int32_t minimum, int32_t maximum, ICallBack* callback)
    : IPropertyItem(grid, name), m_value(value), m_min(minimum), m_max(maximum), m_pCallback(callback) {
    if (maximum < minimum) {
        m_min = INT32_MIN;
        m_max = INT32_MAX;
    }
    if (m_value <= minimum)
        m_value = minimum;
    else if (m_value >= maximum)
        m_value = maximum;
}

void CEditIntProperty::SetValueText(const QString& text) {
    int32_t number = 0;
    // A number that does not parse and one outside the limits end in the same warning, and m_value
    // keeps its old value. With limits 1 and 10, "12" parses but fails the upper test, and the
    // message names 1 and 10.
    if (ParseIntText(text, number) && number >= m_min && number <= m_max) {
        m_value = number;
        Notify(m_pCallback, this);
        return;
    }
    ShowItemWarning(*this, FormatString(g_strCommon.msgValMustBeBetweanInt, m_min, m_max));
}

int32_t CEditIntProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, FormatIntGrouped(m_value));
}

int32_t CEditIntProperty::BeginEdit(const RECT& rect) {
    // The editor starts from the same grouped text the cell shows, so ParseIntText must accept
    // that format for an unchanged entry to pass.
    return OpenEditBox(*this, rect, FormatIntGrouped(m_value), true, 0);
}

CEditUIntProperty::CEditUIntProperty(IPropertyGridCtrl* grid, const QString& name, uint32_t value,
                                     uint32_t minimum, uint32_t maximum, ICallBack* callback)
    : IPropertyItem(grid, name), m_value(value), m_min(minimum), m_max(maximum), m_pCallback(callback) {
    if (maximum < minimum) {
        m_min = 0;
        m_max = UINT32_MAX;
    }
    if (m_value <= minimum)
        m_value = minimum;
    else if (m_value >= maximum)
        m_value = maximum;
}

void CEditUIntProperty::SetValueText(const QString& text) {
    uint32_t number = 0;
    if (ParseUIntText(text, number) && number >= m_min && number <= m_max) {
        m_value = number;
        Notify(m_pCallback, this);
        return;
    }
    // The limits are turned into text as unsigned numbers first, so a limit such as 4294967295 is
    // shown as itself and not as -1.
    ShowItemWarning(*this, FormatString(g_strCommon.msgValMustBeBetweanDbl, FormatString(u"%u", m_min),
                                        FormatString(u"%u", m_max)));
}

int32_t CEditUIntProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, FormatUIntGrouped(m_value));
}

int32_t CEditUIntProperty::BeginEdit(const RECT& rect) {
    return OpenEditBox(*this, rect, FormatUIntGrouped(m_value), true, 0);
}

// --- real ---

CEditDblProperty::CEditDblProperty(IPropertyGridCtrl* grid, const QString& name, double value, double minimum,
                                   double maximum, ICallBack* callback)
    : IPropertyItem(grid, name), m_value(value), m_min(minimum), m_max(maximum), m_pCallback(callback) {
    if (minimum > maximum || minimum < -DBL_MAX || maximum > DBL_MAX) {
        m_min = -2147483648.0;
        m_max = 2147483647.0;
    }
    if (m_value <= minimum)
        m_value = minimum;
    else if (m_value >= maximum)
        m_value = maximum;
}

void CEditDblProperty::SetValueText(const QString& text) {
    double number = 0;
    // Text that is no number is quoted back to the user, while a number outside the limits gets
    // the message that names them. A NaN would fail both comparisons and so count as outside.
    if (!ParseDoubleText(text, number)) {
        ShowItemWarning(*this, FormatString(g_strCommon.InvalidValue_Fmt, text));
        return;
    }
    if (number >= m_min && number <= m_max) {
        m_value = number;
        Notify(m_pCallback, this);
        return;
    }
    ShowItemWarning(*this, FormatString(g_strCommon.msgValMustBeBetweanStr, FormatRealBound(m_min, true),
                                        FormatRealBound(m_max, false)));
}

// Reports the value as it stands, without parsing or checking anything.
void CEditDblProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

int32_t CEditDblProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, FormatValueText(m_value, g_UserGlobalSettings.ValPrec));
}

int32_t CEditDblProperty::BeginEdit(const RECT& rect) {
    // The cell and the editor use the same precision setting, so editing starts from the digits
    // the user saw. A commit parses that text and not the stored m_value.
    return OpenEditBox(*this, rect, FormatValueText(m_value, g_UserGlobalSettings.ValPrec), true, 0);
}

// --- password ---

int32_t CPasswordProperty::DrawValue(Dc* dc, const RECT& rect) {
    // Until a change is made, m_noPassword tells whether a password exists. After one, only the
    // new text counts, so entering an empty password shows the "no password" text.
    const bool empty = (!m_changed && m_noPassword) || (m_changed && m_newPassword.isEmpty());
    if (empty)
        return DrawItemTextCell(*this, dc, rect,
                                QStringLiteral("- ") + g_strCommon.NoPassword + QStringLiteral(" -"));
    if (!dc || !m_pGrid || rect.Width() <= 0 || rect.Height() <= 0)
        return 0;
    if (!IsShown())
        return 1;
    // Dot size and spacing follow the row height. A height of 21 gives b = 6, so the centres lie
    // 9, 19, 29 and so on up to 59 pixels from the left. The number of dots is fixed and does not
    // reveal the password's length.
    const int b = int(rect.Height() / 3.5);
    const COLORREF colour = GetValueTextColour();
    const int y = (rect.top + rect.bottom) / 2;
    for (int i = 0; i < 6; ++i)
        DrawFilledCircle(dc, colour, colour, POINT{rect.left + b + 3 + i * int(1.7 * b), y}, b / 2, 1);
    return 1;
}

int32_t CPasswordProperty::BeginEdit(const RECT&) {
    NewPasswdDlg dialog(true, int32_t(m_maxLength));
    if (dialog.DoModal() != IDOK)
        return 0;
    // Set even when the new password is empty, since DrawValue needs it to tell a removed password
    // from an untouched one.
    m_changed = 1;
    m_newPassword = dialog.GetPassword();
    UpdateInGrid();
    // The message is posted, so it is handled after this method has returned. It carries only
    // zeros, and the receiver has to get the password from the item.
    if (m_pNotifyWnd)
        PostMsg(HandleOf(m_pNotifyWnd), WM_PASSWORD_CHANGED, 0, 0);
    return 1;
}

// --- folder ---

void CDirectoryProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

int32_t CDirectoryProperty::DrawValue(Dc* dc, const RECT& rect) {
    // The right margin of 4 makes a long path end in an ellipsis before the cell's edge.
    return DrawTextIn(*this, dc, rect, m_path, Shrunk(rect, 4, 3, 4, 5));
}

int32_t CDirectoryProperty::BeginEdit(const RECT&) {
    SelectFolderDlg dialog(m_name, m_path, 1);
    if (dialog.DoModal() != IDOK)
        return 0;
    // The path is stored and the repaint requested before the callback runs, as the item may be
    // gone once NotifyValueChanged returns.
    m_path = dialog.m_FolderPath;
    UpdateInGrid();
    NotifyValueChanged();
    return 1;
}

// --- colours ---

int32_t CColorProperty::DrawValue(Dc* dc, const RECT& rect) {
    if (!dc || !m_pGrid || rect.Width() <= 0 || rect.Height() <= 0)
        return 0;
    if (!IsShown())
        return 1;
    // The swatch is 40 pixels wide whatever the column's width; only its height follows the row.
    const RECT swatch{rect.left + 4, rect.top + 3, rect.left + 44, rect.bottom - 5};
    FillRectWithColor(dc, swatch, m_colour);
    const QPen black = BlackPen();
    DrawRectOutline(dc, swatch, &black);
    // Red is in the lowest byte of the colour, so 0xFF8000 reads as [0, 128, 255].
    const QString text = FormatString(u"[%d, %d, %d]", int(m_colour & 0xFF), int((m_colour >> 8) & 0xFF),
                                      int((m_colour >> 16) & 0xFF));
    // The text begins 8 pixels after the swatch, 52 from the cell's left edge. The full cell
    // rectangle is still passed along for the size test in DrawTextIn.
    RECT textRect = rect;
    textRect.left = swatch.right + 8;
    return DrawTextIn(*this, dc, rect, text, textRect);
}

int32_t CColorProperty::BeginEdit(const RECT&) {
    QColorDialog dialog(ColorFromRef(m_colour));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // selectedColor holds a colour only once the dialog has been accepted, so it is read after the
    // test above. No callback is run here; the grid alone is told.
    m_colour = RefFromColor(dialog.selectedColor());
    UpdateInGrid();
    return 1;
}

int32_t CColorArrayProp::DrawValue(Dc* dc, const RECT& rect) {
    if (!dc || !m_pGrid || rect.Width() <= 0 || rect.Height() <= 0)
        return 0;
    if (!IsShown())
        return 1;
    const RECT strip = Shrunk(rect, 4, 3, 4, 5);
    const QPen black = BlackPen();
    const int n = int(m_colours.size());
    // An empty list gets a white strip with a line across the middle. Returning here also keeps n
    // = 0 out of the divisions below.
    if (n == 0) {
        FillRectWithColor(dc, strip, MakeColorRef(255, 255, 255));
        DrawRectOutline(dc, strip, &black);
        const int y = (strip.top + strip.bottom) / 2 + 1;
        QPainter& painter = dc->Painter();
        // The pen is set on the dc's own painter, so its state is saved and put back for whatever
        // is drawn next.
        painter.save();
        painter.setPen(black);
        painter.drawLine(strip.left + 4, y, strip.right - 4 - 1, y);
        painter.restore();
        return 1;
    }
    const double w = strip.Width();
    for (int j = 0; j < n; ++j) {
        RECT part = strip;
        // Each edge is worked out from the strip's left and not from the previous width, so
        // rounding errors do not add up and neighbours share an edge. Three colours on a strip
        // from 0 to 100 give edges at 0, 33, 67 and 100. The last part takes strip.right directly.
        part.left = RoundToInt(strip.left + j * w / n);
        part.right = (j == n - 1) ? strip.right : RoundToInt(strip.left + (j + 1) * w / n);
        FillRectWithColor(dc, part, m_colours[j]);
        DrawRectOutline(dc, part, &black);
    }
    return 1;
}

int32_t CColorArrayProp::BeginEdit(const RECT&) {
    CColorListDlg dialog(g_strCommon.ColorList, 3, 16, nullptr);
    dialog.SetColors(m_colours);
    if (dialog.DoModal() != IDOK)
        return 0;
    // The list is refilled only after OK, so cancelling leaves the old colours.
    dialog.GetColors(m_colours);
    UpdateInGrid();
    return 1;
}

// --- font ---

int32_t CFontProperty::DrawValue(Dc* dc, const RECT& rect) {
    if (!dc || !m_pGrid || rect.Width() <= 0 || rect.Height() <= 0)
        return 0;
    if (!IsShown())
        return 1;
    const int dpi = ScreenDpiY();
    QFont sample = QFontFromLogFont(m_font);
    const QFont current = dc->Painter().font();
    // The sample takes the size of the font already in the dc, so a large font still fits the row;
    // the real size appears only as a number. QFont reports -1 for the unit its size was not set
    // in, hence the two branches.
    if (current.pixelSize() > 0)
        sample.setPixelSize(current.pixelSize());
    else
        sample.setPointSizeF(current.pointSizeF());
    int points = 0;
    // A negative lfHeight is the character height without internal leading: -16 at 96 dpi gives 12
    // points. A positive one is the cell height, so the leading comes off first: 20 with a leading
    // of 4 also gives 12.
    if (m_font.lfHeight < 0) {
        points = -MulDiv(m_font.lfHeight, 72, dpi);
    } else {
        const QFont own = QFontFromLogFont(m_font);
        const QFontMetrics metrics(own);
        const int internalLeading =
            std::max(0, metrics.ascent() + metrics.descent() - QFontInfo(own).pixelSize());
        points = MulDiv(m_font.lfHeight - internalLeading, 72, dpi);
    }
    const QString text = FormatString(u"%s, %d", platform::GetLogFontFaceName(m_font), points);
    const QFont previousFont = dc->SelectFont(sample);
    // The text uses the colour chosen with the font and not the item's value colour, so selection
    // and the enabled state do not change it.
    const QColor previous = dc->SetTextColor(ColorFromRef(m_colour));
    RECT textRect = Shrunk(rect, 4, 3, 0, 5);
    dc->DrawText(text, textRect, PropertyCellTextFlags());
    dc->SetTextColor(previous);
    dc->SelectFont(previousFont);
    return 0;
}

int32_t CFontProperty::BeginEdit(const RECT&) {
    ChooseFontDialog dialog(m_font, m_colour, nullptr);
    if (dialog.DoModal() != IDOK)
        return 0;
    // One dialog supplies both the font and its colour, and cancelling leaves both as they were.
    m_font = dialog.GetLogFont();
    m_colour = dialog.GetColour();
    UpdateInGrid();
    return 1;
}
