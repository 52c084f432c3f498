#include "controls/DrawPrimitivesMarks.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "core/DateTimeText.h"
#include "core/ValueText.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>
#include <cmath>

using drawprimitives::ClampPaint;
using drawprimitives::MapPixel;
using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::GdiPlusScope;
using platform::ui::MakeArgb;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

bool Usable(const CFont* font) {
    return font && !font->IsNull();
}

QSize Measure(Dc& dc, const CFont& font, const QString& text) {
    const QFont before = dc.SelectFont(font.GetQFont());
    const QSize size = dc.GetTextExtent(text);
    dc.SelectFont(before);
    return size;
}

void Segment(Dc& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(ClampPaint(x1), ClampPaint(y1));
    dc.LineTo(ClampPaint(x2), ClampPaint(y2));
}

void LimitLines(Dc* dc, const ITransform* ty, const RECT* plot, const ILevelList* levels,
                const void* reference) {
    if (!dc || !ty || !plot || !levels || !reference)
        return;
    for (int i = 0; i < levels->GetCount(); ++i) {
        double value = 0;
        COLORREF colour = 0;
        if (!levels->GetLimit(i, value, colour))
            continue;
        const int y = MapPixel(*ty, value);
        DrawLineWithColor(dc, {plot->left, ClampPaint(y)}, {plot->right, ClampPaint(y)}, colour);
    }
}

bool SameCount(const std::vector<int32_t>& xs, const std::vector<QString>& texts,
               const std::vector<bool>& flags) {
    return !xs.empty() && xs.size() == texts.size() && xs.size() == flags.size();
}

// The time marks in either form; labelled(i) tells which marks get their text in the
// labelled form, labelledForm whether that form is taken.
template <class LabelledForm, class Labelled>
void TimeMarks(Dc* dc, const RECT& rect, const std::vector<int32_t>& xs, int labelLimit,
               const std::vector<QString>& texts, const std::vector<bool>& flags, const CFont* font,
               const QPen* firstPen, const QPen* secondPen, COLORREF firstColour, COLORREF secondColour,
               LabelledForm labelledForm, Labelled labelled) {
    if (!dc || !Usable(font) || !firstPen || !secondPen || rect.Width() <= 0 || rect.Height() <= 0 ||
        !SameCount(xs, texts, flags))
        return;
    DcStateGuard guard(*dc);
    const QSize size = Measure(*dc, *font, texts.back());
    const int w = size.width();
    const int h = size.height();
    const int y = rect.top + 2 * h;
    const bool withLabels = rect.Height() >= 4 * h && y < labelLimit && labelledForm(w);
    for (size_t i = 0; i < xs.size(); ++i) {
        dc->SelectPen(flags[i] ? *secondPen : *firstPen);
        Segment(*dc, xs[i], withLabels ? y : rect.top, xs[i], rect.bottom);
    }
    if (!withLabels)
        return;
    for (size_t i = 0; i < xs.size(); ++i)
        if (labelled(i, w))
            DrawTextTransparent(dc, texts[i], {xs[i], y - h / 2}, ui::TA_BOTTOM | ui::TA_CENTER, font,
                                flags[i] ? secondColour : firstColour);
}

// Entries stacked from y down at x, then the title below them; m is the marker size.
void LegendRows(Dc* dc, int x, int y, int h, int m, const QString& title, const CFont* font,
                COLORREF textColour, COLORREF background, const std::vector<LegendEntry>& entries,
                bool shortTexts) {
    for (const LegendEntry& entry : entries) {
        DrawMarkerShape(dc, 13, {x + int(0.5 * m), y + int(0.5 * m) + 2}, m, textColour, entry.colour, 1.0f);
        const QString text = shortTexts ? LegendEntryPrefix() + QLatin1Char(' ') + entry.text.left(3)
                                        : LegendEntryPrefix() + entry.text;
        DrawTextOpaque(dc, text, {int(1.5 * m + x), y}, ui::TA_LEFT | ui::TA_TOP, font, textColour,
                       background);
        y += h;
    }
    DrawTextOpaque(dc, title, {x, y}, ui::TA_LEFT | ui::TA_TOP, font, textColour, background);
}

} // namespace

void DrawLimitLines(Dc* dc, const ITransform* ty, const RECT* plot, const ILevelList* levels,
                    const void* reference) {
    LimitLines(dc, ty, plot, levels, reference);
}

void DrawLimitLines2(Dc* dc, const ITransform* ty, const RECT* plot, const ILevelList* levels,
                     const void* reference) {
    LimitLines(dc, ty, plot, levels, reference);
}

void DrawLimitBands(Dc* dc, const ITransform* tx, const ITransform* ty, const RECT* plot,
                    const ILevelList* zones, const CScale* yScale) {
    if (!dc || !tx || !ty || !plot || !zones || !yScale)
        return;
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    for (int i = 0; i < zones->GetZoneCount(); ++i) {
        SeverityZone zone;
        if (!zones->GetSeverityZone(i, zone))
            continue;
        double low = zone.low;
        double high = zone.high;
        if ((low < yScale->from && high < yScale->from) || (low > yScale->to && high > yScale->to))
            continue;
        low = std::max(low, yScale->from);
        high = std::min(high, yScale->to);
        const int y1 = ClampPaint(MapPixel(*ty, low));
        const int y2 = ClampPaint(MapPixel(*ty, high));
        gdiPlus.FillRectangle(MakeArgb(g_GraphStyleSet.limitBandAlpha, COLORREF(zone.colour)), plot->left, y2,
                              plot->right - plot->left, y1 - y2);
    }
}

void DrawEventMarks(Dc* dc, const RECT& rect, const std::vector<int32_t>& xs, const std::vector<int32_t>& ys,
                    const std::vector<QString>& texts, const std::vector<bool>& flags, const CFont* font,
                    const QPen* linePen, const void* reference, COLORREF outline, COLORREF fill) {
    if (!dc || !Usable(font) || !linePen || !reference || rect.Width() <= 0 || rect.Height() <= 0 ||
        !SameCount(xs, texts, flags) || ys.size() < xs.size())
        return;
    DcStateGuard guard(*dc);
    RECT measured{0, 0, 0, 0};
    MeasureTextRect(dc, font, texts.back(), &measured);
    const int h = measured.bottom - measured.top;
    const int half = h / 2;
    const QPen outlinePen = MakeGdiPen(PS_SOLID, 1, outline);
    for (size_t i = 0; i < xs.size(); ++i) {
        const int x = xs[i];
        const int y = ys[i];
        if (flags[i]) {
            const POINT triangle[] = {{x - half / 2, y - h}, {x + half / 2, y - h}, {x, y + half - h}};
            dc->SelectPen(outlinePen);
            dc->SelectBrush(QBrush(ColorFromRef(fill)));
            dc->Polygon(triangle, 3);
            DrawRotatedText(dc, texts[i],
                            {x + int(std::lround(0.35 * h)), y - (h + int(std::lround(0.8 * half)))}, font,
                            fill, 90.0);
        } else {
            dc->SelectPen(*linePen);
            Segment(*dc, x, rect.top + 2 * h, x, rect.bottom);
        }
    }
}

void DrawTimeMarks(Dc* dc, const RECT& rect, const std::vector<int32_t>& xs, int labelLimit,
                   const std::vector<QString>& texts, const std::vector<bool>& flags, const CFont* font,
                   const QPen* firstPen, const QPen* secondPen, COLORREF firstColour, COLORREF secondColour) {
    TimeMarks(
        dc, rect, xs, labelLimit, texts, flags, font, firstPen, secondPen, firstColour, secondColour,
        [&](int w) {
            const size_t n = xs.size();
            const int spacing = n >= 2 ? std::abs(xs[n - 1] - xs[n - 2]) : int(1.1 * w) + 1;
            return spacing > int(1.1 * w);
        },
        [](size_t, int) { return true; });
}

void DrawTimeMarksSparse(Dc* dc, const RECT& rect, const std::vector<int32_t>& xs, int labelLimit,
                         const std::vector<QString>& texts, const std::vector<bool>& flags, const CFont* font,
                         const QPen* firstPen, const QPen* secondPen, COLORREF firstColour,
                         COLORREF secondColour) {
    int lastLabelled = 0;
    TimeMarks(
        dc, rect, xs, labelLimit, texts, flags, font, firstPen, secondPen, firstColour, secondColour,
        [&](int w) { return w + xs.front() < xs.back(); },
        [&](size_t i, int w) {
            const bool label =
                i == 0 || i + 1 == xs.size() || (xs[i] > lastLabelled + w && xs[i] < xs.back() - w);
            if (label)
                lastLabelled = xs[i];
            return label;
        });
}

void DrawValueMarker(Dc* dc, const RECT* plot, const ITransform* tx, double value, COLORREF colour,
                     COLORREF background, const QString& text, const CFont* font, const CScale* xScale) {
    if (!dc || !plot || !tx || !Usable(font))
        return;
    DcStateGuard guard(*dc);
    int x = MapPixel(*tx, value);
    if (xScale && xScale->GetSpan() == 0 && value != xScale->from) {
        if (value < xScale->from)
            x = plot->left - 1;
        else if (value > xScale->to)
            x = plot->right + 1;
    }
    const QSize size = Measure(*dc, *font, text);
    const int w = size.width();
    const int h = size.height();
    const int height = plot->bottom - plot->top;
    const int width = plot->right - plot->left;
    if (x >= plot->left && x <= plot->right) {
        const int d = height < 5 * h || int(0.98 * width) < w ? 0 : int(2.5 * h);
        const QPen pen = MakeGdiPen(PS_SOLID, 1, colour);
        dc->SelectPen(pen);
        Segment(*dc, x, plot->top + d, x, plot->bottom);
        if (d > 0) {
            DrawMarkerShape(dc, 5, {x, plot->top + d}, 5, colour, background, 1.0f);
            POINT at{x, plot->top + d - 10};
            uint32_t align = ui::TA_BASELINE | ui::TA_CENTER;
            if (x - w / 2 < plot->left) {
                at.x = plot->left + 2;
                align = ui::TA_BASELINE | ui::TA_LEFT;
            } else if (x + w / 2 > plot->right) {
                at.x = plot->right - 2;
                align = ui::TA_BASELINE | ui::TA_RIGHT;
            }
            DrawTextOpaque(dc, text, at, align, font, colour, background);
        }
        return;
    }
    if (height < 5 * h)
        return;
    const int d = int(2.5 * h);
    const bool left = x < plot->left;
    const POINT at{left ? plot->left + 2 : plot->right - 2, plot->top + d - 10};
    const uint32_t align = ui::TA_BASELINE | (left ? ui::TA_LEFT : ui::TA_RIGHT);
    DrawTextOpaque(dc, text, at, align, font, colour, background);
    const int dateY = at.y + int(1.1 * h);
    DrawTextOpaque(dc, FormatMsDate(value), {at.x, dateY}, align, font, colour, background);
    DrawMarkerShape(dc, left ? 11 : 12, {left ? at.x + 5 : at.x - 5, dateY + 10}, 5, colour, background,
                    1.0f);
}

void DrawRangeAnnotation(Dc* dc, const ITransform* tx, const ITransform* ty, const RECT& rect, double from,
                         double to, double level, const QString& text, const CFont* font, const QPen* pen,
                         COLORREF textColour, COLORREF background, int kind, int fillMode) {
    (void)text;
    if (!dc || !tx || !ty || !Usable(font) || !pen || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (kind < 1 || kind > 4)
        return;
    DcStateGuard guard(*dc);
    const int xa = MapPixel(*tx, from);
    const int xb = MapPixel(*tx, to);
    const int yv = MapPixel(*ty, level);
    const int y0 = MapPixel(*ty, 0.0);
    const COLORREF fillColour = g_GraphStyleSet.clrRangeFill;
    const auto fill = [&](int left, int top, int right, int bottom) {
        FillRectAlpha(
            dc, {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)},
            fillColour, 30);
    };
    dc->SelectPen(*pen);
    if (kind <= 3) {
        const int sideTop = fillMode == 3 && rect.top < y0 ? rect.top : yv;
        if (kind == 1 && g_GraphStyleSet.rangeFillFirstKind && xa + 10 < xb - 10)
            fill(xa + 10, fillMode == 3 && yv < y0 ? rect.top : yv, xb - 10, y0);
        else if (kind == 2)
            fill(xa - 10, sideTop, xa, y0);
        else if (kind == 3)
            fill(xb, sideTop, xb + 10, y0);
        const int t = Measure(*dc, *font, QStringLiteral("0")).height();
        Segment(*dc, xa, y0, xa, yv);
        Segment(*dc, xb, y0, xb, yv);
        Segment(*dc, xa - t, yv, xb + t, yv);
        for (const int dy : {-5, 5}) {
            Segment(*dc, xa - 5, yv + dy, xa, yv);
            Segment(*dc, xb + 5, yv + dy, xb, yv);
        }
        DrawTextOpaque(dc, FormatValueText(from, 4), {xa - 10, yv}, ui::TA_BOTTOM | ui::TA_RIGHT, font,
                       textColour, background);
        DrawTextOpaque(dc, FormatValueText(to, 4), {xb + 10, yv}, ui::TA_BOTTOM | ui::TA_LEFT, font,
                       textColour, background);
        return;
    }
    if (level < 0)
        return;
    Segment(*dc, xa, yv, xb, yv);
    fill(xa + 12, yv - 10, xb - 12, yv + 10);
    const CFont& graphFont = g_GraphStyleSet.fntAxis;
    const QString levelText = FormatValueText(level, g_GraphStyleSet.levelTextDigits);
    const QSize size = Measure(*dc, graphFont, levelText);
    const int dWidth = size.width() > 0 ? size.width() + 10 : 20;
    const COLORREF graphText = g_GraphStyleSet.clrAxis;
    const COLORREF graphBack = g_GraphStyleSet.clrBackground;
    if (xb + dWidth < rect.right) {
        DrawMarkerShape(dc, 7, {xb, yv}, 5, graphText, graphText, 1.0f);
        DrawTextBesidePointOnBrush(dc, levelText, {xb + 10, yv}, false, &graphFont, graphText, graphBack);
    } else if (xa - dWidth > rect.left) {
        DrawMarkerShape(dc, 8, {xa, yv}, 5, graphText, graphText, 1.0f);
        DrawTextBesidePointOnBrush(dc, levelText, {xa - 10, yv}, true, &graphFont, graphText, graphBack);
    } else {
        const int c = (rect.left + rect.right) / 2;
        const int h = size.height();
        DrawMarkerShape(dc, 6, {c, yv - h - 5}, 5, graphText, graphText, 1.0f);
        DrawMarkerShape(dc, 5, {c, yv + h + 5}, 5, graphText, graphText, 1.0f);
        DrawTextCenteredOnPointOpaque(dc, levelText, {c, yv}, &graphFont, graphText, graphBack);
    }
}

void DrawBandLabel(Dc* dc, const RECT& band, const QString& title, const CFont* font, COLORREF textColour,
                   const QPen* outline, COLORREF fill, COLORREF background, bool showTitle,
                   const std::vector<LegendEntry>* entries) {
    if (!dc || !Usable(font) || !outline || band.Width() <= 0 || band.Height() <= 0)
        return;
    DcStateGuard guard(*dc);
    FillRectWithColor(dc, band, fill);
    DrawRectOutline(dc, band, outline);
    if (!showTitle)
        return;
    if (entries && !entries->empty()) {
        const int h = Measure(*dc, *font, title).height();
        const int n = int(entries->size());
        const int y = band.top - (n + 1) * h - 4;
        LegendRows(dc, band.left + 4, y, h, int(0.7 * h), title, font, textColour, background, *entries,
                   false);
    } else {
        DrawTextOpaque(dc, title, {band.left + 4, band.top - 4}, ui::TA_BOTTOM | ui::TA_LEFT, font,
                       textColour, background);
    }
}

bool LegendLabelBox(Dc* dc, POINT anchor, const QString& title, const CFont* font,
                    const std::vector<LegendEntry>* entries, const RECT* within, RECT& box) {
    if (!dc || !Usable(font) || !entries)
        return false;
    const QSize titleSize = Measure(*dc, *font, title);
    const int h = titleSize.height();
    const int m = int(0.7 * h);
    const int n = int(entries->size());
    // The entries' rows above the title, which ends m above the point.
    int right = anchor.x + titleSize.width();
    for (const LegendEntry& entry : *entries)
        right = std::max(
            right,
            int(1.5 * m + anchor.x) +
                Measure(*dc, *font, LegendEntryPrefix() + QLatin1Char(' ') + entry.text.left(3)).width());
    box = RECT{anchor.x, anchor.y - m - (n + 1) * h, right, anchor.y - m};
    // A label that the area would cut is left out whole.
    return !within || (box.left >= within->left && box.top >= within->top && box.right <= within->right &&
                       box.bottom <= within->bottom);
}

void DrawLegendLabel(Dc* dc, POINT anchor, const QString& title, const CFont* font, COLORREF textColour,
                     COLORREF background, const std::vector<LegendEntry>* entries, const RECT* within) {
    RECT box;
    if (!LegendLabelBox(dc, anchor, title, font, entries, within, box))
        return;
    DcStateGuard guard(*dc);
    const int h = Measure(*dc, *font, title).height();
    const int m = int(0.7 * h);
    const int n = int(entries->size());
    if (entries->empty()) {
        DrawTextOpaque(dc, title, {anchor.x, anchor.y - m}, ui::TA_BOTTOM | ui::TA_LEFT, font, textColour,
                       background);
        return;
    }
    LegendRows(dc, anchor.x, anchor.y - (n + 1) * h - m, h, m, title, font, textColour, background, *entries,
               true);
}

void DrawHatchedBand(Dc* dc, const std::vector<BandFill>* fills, const RECT* band, const CFont* font,
                     COLORREF textColour, const QPen* linePen, bool showTitle, int hatchStyle,
                     uint32_t hatchArgb, const RECT* reference, const QString& title, COLORREF background) {
    if (!dc || !fills || !band || !Usable(font) || !linePen || !reference)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*linePen);
    for (const BandFill& fill : *fills)
        FillRectWithColor(dc, fill.rect, fill.colour);
    {
        GdiPlusScope gdiPlus(*dc);
        dc->Painter().fillRect(QRect(band->left, band->top, band->Width(), band->Height()),
                               MakeHatchBrush(hatchStyle, hatchArgb));
    }
    Segment(*dc, band->left, band->bottom, band->left, reference->top);
    Segment(*dc, band->right, band->bottom, band->right, reference->top);
    Segment(*dc, band->left, band->top, band->right, band->top);
    if (showTitle)
        DrawTextOpaque(dc, title, {band->left + 4, band->top - 4}, ui::TA_BOTTOM | ui::TA_LEFT, font,
                       textColour, background);
}
