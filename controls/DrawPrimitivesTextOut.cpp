/*
 * Draws and measures text on a device context, in two ways. The functions built on DcStateGuard
 * select the font into the context and then use TextOut or DrawText, mostly through
 * SelectTextStyle. DrawTextAligned, DrawTextInRect and the two MeasureDrawText functions instead
 * look up a SelectedFont, leave the context's font alone, and pass that object to the measuring
 * and drawing calls. In both ways the size is measured first where the box depends on it, then the
 * box is placed, then the text is drawn with flags that suit the measure. Functions that take a
 * context and a font return before changing anything when either is missing.
 */
#include "controls/DrawPrimitivesTextOut.h"

#include "controls/AxisLabelFormat.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "core/NiceNumbers.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>

#include <cmath>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

bool HasFont(const CFont* font) {
    // The null test comes first, so IsNull is not called through a null pointer.
    return font && !font->IsNull();
}

// The font and the text colour selected, and the background mode unless it is 0.
void SelectTextStyle(Dc& dc, const CFont& font, COLORREF color, int bkMode) {
    // Nothing here puts the old values back: the caller must already hold a DcStateGuard.
    dc.SelectFont(CachedQFont(font));
    dc.SetTextColor(ColorFromRef(color));
    // DrawTextInRectWithFlags and DrawTextBesidePointOnBrush pass 0 to draw in the mode the
    // context already has.
    if (bkMode)
        dc.SetBkMode(bkMode);
}

// The context's own members kept while it lives and put back at its end.
class MembersKept {
public:
    // The members are taken at construction, so the object has to be made before the first change
    // to colour or mode, as DrawTextAligned and DrawTextInRect do.
    explicit MembersKept(Dc& dc) : m_dc(dc), m_members(dc) {}
    ~MembersKept() { m_members.PutBack(m_dc); }
    MembersKept(const MembersKept&) = delete;
    MembersKept& operator=(const MembersKept&) = delete;

private:
    Dc& m_dc;
    ui::DcMembers m_members;
};

// The text colour and the transparent background: what SelectTextStyle sets but the font.
void SetTransparentText(Dc& dc, COLORREF color) {
    dc.SetTextColor(ColorFromRef(color));
    dc.SetBkMode(ui::TRANSPARENT);
}

// The text's size by DrawText measuring from the empty rectangle, several lines as a block.
QSize MeasureBlock(Dc& dc, const QString& text) {
    // The measure is in the context's font, so the font must be selected before this is called.
    // Without DT_SINGLELINE, line breaks in the text add to the height.
    RECT box{0, 0, 0, 0};
    CachedCalcRect(dc, text, box, ui::DT_CALCRECT);
    return QSize(box.right - box.left, box.bottom - box.top);
}

// The box of a text beside the point, as DrawTextBesidePoint places it.
void DrawBesidePoint(Dc& dc, const QString& text, POINT point, bool rightAnchored) {
    const QSize size = MeasureBlock(dc, text);
    RECT box;
    // For the point (100, 50) and a text of 40 x 15 the box runs from x 100 to 140, or from 60 to
    // 100 when right-anchored, and from y 43 to 58, as 15 / 2 truncates to 7.
    box.left = rightAnchored ? point.x - size.width() : point.x;
    box.right = box.left + size.width();
    box.top = point.y - size.height() / 2;
    box.bottom = box.top + size.height();
    // The box is just as wide as the widest line, so the right alignment shows only on the shorter
    // lines of a block.
    dc.DrawText(text, box, ui::DT_RIGHT);
}

// Shared by the transparent and the opaque variant; a null background chooses the transparent one.
// It needs no guard of its own, since the measure does not take the context and both drawing
// functions set up theirs.
void DrawCenteredOnPoint(Dc* dc, const QString& text, POINT point, const CFont* font, COLORREF color,
                         const COLORREF* background) {
    if (!dc || !HasFont(font))
        return;
    RECT measured{0, 0, 0, 0};
    if (!MeasureTextRect(font, text, &measured))
        return;
    // The text hangs above its anchor by TA_BOTTOM, so the anchor goes half a height below the
    // point: with y 50 and height 15 it is 57, and the text covers about 42 to 57.
    const POINT at{point.x, point.y + (measured.bottom - measured.top) / 2};
    if (background)
        DrawTextOpaque(dc, text, at, ui::TA_BOTTOM | ui::TA_CENTER, font, color, *background);
    else
        DrawTextTransparent(dc, text, at, ui::TA_BOTTOM | ui::TA_CENTER, font, color);
}

} // namespace

void DrawTextTransparent(Dc* dc, const QString& text, POINT point, uint32_t align, const CFont* font,
                         COLORREF color) {
    if (!dc || !HasFont(font))
        return;
    // The guard has to come before the first change, so that font, colour, mode and alignment are
    // all covered by it.
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, ui::TRANSPARENT);
    // The alignment must be set before TextOut, because it decides which part of the text the
    // point stands for.
    dc->SetTextAlign(align);
    dc->TextOut(point.x, point.y, text);
}

void DrawTextOpaque(Dc* dc, const QString& text, POINT point, uint32_t align, const CFont* font,
                    COLORREF color, COLORREF background) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, ui::OPAQUE);
    dc->SetTextAlign(align);
    // The colour is painted behind the text because SelectTextStyle has set the OPAQUE mode.
    dc->SetBkColor(ColorFromRef(background));
    dc->TextOut(point.x, point.y, text);
}

void DrawTextInFilledRect(Dc* dc, const QString& text, const RECT& rect, uint32_t align, const CFont* font,
                          COLORREF color, COLORREF fill) {
    if (!dc || !HasFont(font))
        return;
    // The fill comes after the font test, so without a font the rectangle stays unfilled too. It
    // comes before the text, which it would otherwise cover.
    FillRectWithColor(dc, rect, fill);
    DrawTextTransparent(dc, text, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, align, font,
                        color);
}

void DrawTextCenteredInRect(Dc* dc, const QString& text, const RECT& rect, const CFont* font,
                            COLORREF color) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, ui::TRANSPARENT);
    RECT box = rect;
    dc->DrawText(text, box, kDrawTextCentered);
}

void DrawTextInRectWithFlags(Dc* dc, const QString& text, const RECT& rect, const CFont* font, COLORREF color,
                             COLORREF background, uint32_t flags) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, 0);
    dc->SetBkColor(ColorFromRef(background));
    // Should the flags contain DT_CALCRECT, the size is written into this copy and the caller's
    // rectangle stays as it was.
    RECT box = rect;
    dc->DrawText(text, box, flags);
}

void DrawTextBesidePoint(Dc* dc, const QString& text, POINT point, bool rightAnchored, const CFont* font,
                         COLORREF color) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, ui::TRANSPARENT);
    DrawBesidePoint(*dc, text, point, rightAnchored);
}

void DrawTextBesidePointOnBrush(Dc* dc, const QString& text, POINT point, bool rightAnchored,
                                const CFont* font, COLORREF color, COLORREF) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    // The 0 keeps the context's background mode, the one difference from DrawTextBesidePoint.
    SelectTextStyle(*dc, *font, color, 0);
    DrawBesidePoint(*dc, text, point, rightAnchored);
}

void DrawTextHCenteredInRect(Dc* dc, const QString& text, const RECT& rect, const CFont* font, COLORREF color,
                             COLORREF background) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, ui::TRANSPARENT);
    dc->SetBkColor(ColorFromRef(background));
    RECT box = rect;
    // Without DT_VCENTER and DT_SINGLELINE the text starts at the top of the rectangle and keeps
    // its line breaks, with its lines centred one by one.
    dc->DrawText(text, box, ui::DT_CENTER);
}

void DrawTextCenteredAtPoint(Dc* dc, POINT point, const CFont* font, COLORREF color, const QString& text) {
    if (!dc || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    SelectTextStyle(*dc, *font, color, ui::TRANSPARENT);
    // This has to follow SelectTextStyle, or the size would be that of the font selected before.
    const QSize size = MeasureBlock(*dc, text);
    RECT box;
    // With x 100 and a width of 40 the box runs from 81 to 121, where the exact half would give 80
    // to 120.
    box.left = point.x - size.width() / 2 + 1;
    box.right = box.left + size.width();
    box.top = point.y - size.height() / 2;
    box.bottom = box.top + size.height();
    dc->DrawText(text, box, kDrawTextCentered);
}

void DrawTextCenteredOnPoint(Dc* dc, const QString& text, POINT point, const CFont* font, COLORREF color) {
    DrawCenteredOnPoint(dc, text, point, font, color, nullptr);
}

void DrawTextCenteredOnPointOpaque(Dc* dc, const QString& text, POINT point, const CFont* font,
                                   COLORREF color, COLORREF background) {
    DrawCenteredOnPoint(dc, text, point, font, color, &background);
}

void DrawRotatedText(Dc* dc, const QString& text, POINT point, const CFont* font, COLORREF color,
                     double angleDegrees) {
    if (!dc || text.isEmpty() || !HasFont(font))
        return;
    LOGFONTW logFont{};
    // The rotation needs the font's description to work on, so a font that cannot give one draws
    // nothing.
    if (!font->GetLogFont(logFont))
        return;
    // The description holds angles in tenths of a degree, rounded to the nearest: 12.34 degrees
    // become 123.
    logFont.lfEscapement = int32_t(std::lround(angleDegrees * 10));
    logFont.lfOrientation = logFont.lfEscapement;
    DcStateGuard guard(*dc);
    dc->SelectFont(logFont);
    dc->SetTextColor(ColorFromRef(color));
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SetTextAlign(ui::TA_BASELINE);
    // GDI turns counter-clockwise on a screen whose y grows downward, Qt clockwise.
    QPainter& painter = dc->Painter();
    // The move must come before the turn: the origin then lies on the point and the text turns
    // about it. In the other order the offset itself would be turned and the text would land
    // elsewhere. TextOut therefore draws at (0, 0), and an angle of 90 makes the text run upward.
    painter.translate(point.x, point.y);
    painter.rotate(-angleDegrees);
    dc->TextOut(0, 0, text);
}

void MeasureTextRectAt(Dc* dc, const QString& text, POINT point, const CFont* font, RECT* rect) {
    if (!dc || !rect || !HasFont(font))
        return;
    DcStateGuard guard(*dc);
    dc->SelectFont(CachedQFont(*font));
    // The rectangle is input as well as output, so the caller must have filled it in.
    dc->DrawText(text, *rect, ui::DT_CALCRECT | ui::DT_CENTER);
    // The right side needs the old left and the top needs the old bottom, so each is computed
    // before the other is overwritten. A measured (5, 8, 45, 20) with the point (100, 60) becomes
    // (100, 48, 140, 60).
    rect->right += point.x - rect->left;
    rect->left = point.x;
    rect->top = point.y - (rect->bottom - rect->top);
    rect->bottom = point.y;
}

QString FormatScaleNumber(double value, int decimals) {
    NumberAxisLabelFormat format;
    // The function takes a pair of values; a single number is passed as both.
    const int exponent = EngineeringExponentForPair(value, value);
    format.Setup(decimals, exponent, ThousandsGroupingFlag);
    QString text;
    // The value is scaled down by the same exponent that Setup was given: were it 9, then 2.5e9
    // would go in as 2.5. An exponent of 0 passes the value unchanged.
    format.Format(exponent != 0 ? value / std::pow(10.0, exponent) : value, &text);
    return text;
}

const QString& LegendEntryPrefix() {
    // Static, so that the returned reference stays valid after the call.
    static const QString prefix;
    return prefix;
}

int DrawTextAligned(Dc* dc, const QString& text, POINT point, COLORREF color, const CFont* font,
                    int horizontal, int vertical, bool descentCorrection, RECT* out) {
    if (!dc || !HasFont(font))
        return 0;
    const std::shared_ptr<const SelectedFont> selected = FindSelectedFont(*dc, *font);
    if (!selected)
        return 0;
    // Made before SetTransparentText so that colour and mode go back on both later returns, with
    // and without an out rectangle.
    const MembersKept kept(*dc);
    SetTransparentText(*dc, color);
    RECT box{0, 0, 0, 0};
    SelectedFontCalcRect(*dc, *selected, text, box, ui::DT_CALCRECT | ui::DT_SINGLELINE);
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    // The box starts out left- and top-aligned; the steps below move it only for the values 2 and
    // 3, so other values keep this placing.
    box = {point.x, point.y, point.x + w, point.y + h};
    if (descentCorrection) {
        const int descent = SelectedFontMetrics(*selected).tmDescent;
        // The shift goes in before the vertical alignment, which works from the shifted top. With
        // y 50, height 15, descent 3 and vertical 3 the top first becomes 53, then the box runs
        // from 38 to 53. A middle-aligned text is not shifted.
        const int shift = vertical == 1 ? -descent : vertical == 3 ? descent : 0;
        box.top += shift;
        box.bottom += shift;
    }
    if (horizontal == 2) {
        box.left = point.x - w / 2;
        box.right = box.left + w;
    } else if (horizontal == 3) {
        box.left = point.x - w;
        box.right = point.x;
    }
    if (vertical == 2) {
        box.top -= h / 2;
        box.bottom = box.top + h;
    } else if (vertical == 3) {
        box.bottom = box.top;
        box.top = box.bottom - h;
    }
    if (out) {
        *out = box;
        SelectedFontCalcRect(*dc, *selected, text, *out, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        return 1;
    }
    DrawSelectedFontText(*dc, *selected, text, box, ui::DT_SINGLELINE);
    return 1;
}

namespace {

RECT MeasureInBox(Dc& dc, const CFont& font, const QString& text, RECT box, int width) {
    // A width of 0 measures without word breaking; from 1 on the text is broken at words.
    if (const std::shared_ptr<const SelectedFont> selected = FindSelectedFont(dc, font))
        SelectedFontCalcRect(dc, *selected, text, box, ui::DT_CALCRECT | (width >= 1 ? ui::DT_WORDBREAK : 0));
    return box;
}

} // namespace

int MeasureDrawTextWidth(Dc* dc, const CFont* font, const QString& text, int width) {
    if (!dc || !HasFont(font) || width < 0)
        return -1;
    // The box is zero wide whatever the width is: the argument only switches word breaking on and
    // does not set the limit for it.
    const RECT box = MeasureInBox(*dc, *font, text, {0, 0, 0, 0}, width);
    return box.right - box.left;
}

int MeasureDrawTextHeight(Dc* dc, const CFont* font, const QString& text, int width) {
    if (!dc || !HasFont(font) || width < 0)
        return -1;
    // Here the width does limit the lines. The same number as the bottom is only a starting value,
    // which the measure replaces with the text's height.
    const RECT box = MeasureInBox(*dc, *font, text, {0, 0, width, width}, width);
    return box.bottom - box.top;
}

bool DrawTextInRect(Dc* dc, const QString& text, const RECT& rect, COLORREF color, const CFont* font,
                    int margin, int horizontal, int vertical, bool wordWrap, RECT* out) {
    if (!dc || !HasFont(font))
        return false;
    const std::shared_ptr<const SelectedFont> selected = FindSelectedFont(*dc, *font);
    if (!selected)
        return false;
    const MembersKept kept(*dc);
    SetTransparentText(*dc, color);
    const RECT inner{rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
    uint32_t flags = wordWrap ? ui::DT_WORDBREAK : 0;
    if (horizontal == 2)
        flags |= ui::DT_CENTER;
    else if (horizontal == 3)
        flags |= ui::DT_RIGHT;
    RECT box = inner;
    // Measured with the flags it is drawn with, so that the lines break at the same words both
    // times.
    SelectedFontCalcRect(*dc, *selected, text, box, flags | ui::DT_CALCRECT);
    const int th = box.bottom - box.top;
    // The measure has narrowed the box to the text. The full inner width is needed again, or
    // centring and right alignment would act within the text's own width.
    box.left = inner.left;
    box.right = inner.right;
    // With an inner rectangle from y 10 to 90 and a text 20 high, the box runs from 10 to 30, 40
    // to 60 or 70 to 90. A text higher than the inner rectangle gets a box that reaches beyond it.
    // Other values keep the inner top and the measured height.
    if (vertical >= 1 && vertical <= 3) {
        box.top = vertical == 1   ? inner.top
                  : vertical == 2 ? (inner.top + inner.bottom) / 2 - th / 2
                                  : inner.bottom - th;
        box.bottom = box.top + th;
    }
    if (out) {
        *out = box;
        return true;
    }
    DrawSelectedFontText(*dc, *selected, text, box, flags);
    return true;
}

QSize GetTextSize(Dc* dc, const CFont* font, const QString& text) {
    if (!dc || !HasFont(font))
        return QSize(0, 0);
    DcStateGuard guard(*dc);
    dc->SelectFont(CachedQFont(*font));
    return dc->GetTextExtent(text);
}
