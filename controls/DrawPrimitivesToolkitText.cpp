#include "controls/DrawPrimitivesToolkitText.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

bool HasFont(const CFont* font) {
    return font && !font->IsNull();
}

void SelectText(Dc& dc, const CFont& font, COLORREF color) {
    dc.SelectFont(CachedQFont(font));
    dc.SetTextColor(ColorFromRef(color));
    dc.SetBkMode(ui::TRANSPARENT);
}

// The rectangle of the text's measure: its top centred on the rectangle's middle, full width.
RECT CentredRows(const RECT& rect, int height) {
    const int top = (rect.top + rect.bottom) / 2 - height / 2;
    return {rect.left, top, rect.right, top + height};
}

// A run of plain text and the marked character that ends it (kind 1 raised, 2 lowered).
struct MarkupRun {
    QString text;
    QChar marked;
    int kind = 0;
};

std::vector<MarkupRun> SplitMarkup(const QString& text) {
    std::vector<MarkupRun> runs(1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'^' && c != u'_') {
            runs.back().text += c;
            continue;
        }
        if (i + 1 >= n)
            break; // a final marker is dropped
        if (text[i + 1] == c) {
            runs.back().text += c;
            ++i;
            continue;
        }
        runs.back().marked = text[i + 1];
        runs.back().kind = c == u'^' ? 1 : 2;
        runs.emplace_back();
        ++i;
    }
    return runs;
}

} // namespace

bool DrawTextCentredWrapped(Dc* dc, const QString& text, const RECT& rect, COLORREF color, const CFont* font,
                            int margin) {
    return DrawTextInRect(dc, text, rect, color, font, margin, 2, 2, true, nullptr);
}

bool DrawTextFitted(Dc* dc, const QString& text, const RECT& rect, COLORREF color, const CFont* font) {
    if (!dc || !HasFont(font))
        return false;
    bool severalLines = rect.Height() > 2 * FontLineHeight(dc, font);
    DcStateGuard guard(*dc);
    SelectText(*dc, *font, color);
    QString shown = text;
    while (!shown.isEmpty()) {
        if (severalLines) {
            RECT box = rect;
            dc->DrawText(shown, box, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_CENTER);
            if (box.Height() <= rect.Height() && box.Width() <= rect.Width()) {
                RECT at = CentredRows(rect, box.Height());
                dc->DrawText(shown, at, ui::DT_WORDBREAK | ui::DT_CENTER);
                return true;
            }
        } else {
            RECT line = rect;
            dc->DrawText(shown, line, ui::DT_CALCRECT | ui::DT_SINGLELINE);
            if (line.Width() < rect.Width()) {
                RECT box = rect;
                dc->DrawText(shown, box, ui::DT_CALCRECT | ui::DT_CENTER);
                RECT at = CentredRows(rect, box.Height());
                dc->DrawText(shown, at, ui::DT_CENTER);
                return true;
            }
        }
        severalLines = false;
        qsizetype end = shown.size();
        while (end > 0 && shown[end - 1] == u'.')
            --end;
        if (end == 0)
            break;
        shown = shown.left(qsizetype(0.8 * double(end))) + QStringLiteral("...");
    }
    return false;
}

void DrawTextBox(Dc* dc, const QString& text, POINT centre, COLORREF color, COLORREF fill,
                 const CFont* font) {
    if (!dc || !HasFont(font))
        return;
    const int grow = HalfLineHeight(dc, font);
    {
        DcStateGuard guard(*dc);
        dc->SelectFont(CachedQFont(*font));
        RECT measured{0, 0, 0, 0};
        dc->DrawText(text, measured, ui::DT_CALCRECT);
        const int w = measured.Width();
        const int h = measured.Height();
        RECT box;
        box.left = int(RoundHalfAway(centre.x - 0.5 * w));
        box.top = int(RoundHalfAway(centre.y - 0.5 * h));
        box.right = box.left + w + grow;
        box.bottom = box.top + h + grow;
        box.left -= grow;
        box.top -= grow;
        dc->FillRect(box, QBrush(ColorFromRef(fill)));
        dc->SelectPen(MakeGdiPen(PS_SOLID, 1, color));
        dc->SelectBrush(Qt::NoBrush);
        dc->Rectangle(box);
    }
    DrawTextAligned(dc, text, centre, color, font, 2, 2, false, nullptr);
}

void DrawMarkupText(Dc* dc, const CFont* font, const QString& text, const RECT& rect, int placement) {
    if (!dc || !HasFont(font))
        return;
    LOGFONTW logFont;
    font->GetLogFont(logFont);
    const int w2 = logFont.lfWidth / 2;
    const int h3 = logFont.lfHeight / 3;
    const int h6 = logFont.lfHeight / 6;
    LOGFONTW smallLog = logFont;
    smallLog.lfWidth = w2;
    smallLog.lfHeight = h3 * 2;
    const QFont mainFont = CachedQFont(*font);
    const QFont smallFont = QFontFromLogFont(smallLog);

    DcStateGuard guard(*dc);
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SelectFont(mainFont);
    dc->SetTextAlign(ui::TA_BOTTOM);
    const std::vector<MarkupRun> runs = SplitMarkup(text);
    std::vector<int> runWidths;
    std::vector<int> markWidths;
    int total = 0;
    int tallest = 0;
    for (const MarkupRun& run : runs) {
        const QSize extent = dc->GetTextExtent(run.text);
        runWidths.push_back(extent.width());
        total += extent.width();
        tallest = std::max(tallest, extent.height());
    }
    dc->SelectFont(smallFont);
    for (const MarkupRun& run : runs) {
        markWidths.push_back(run.kind ? dc->GetTextExtent(QString(run.marked)).width() : 0);
        if (run.kind)
            total += w2 + markWidths.back();
    }
    int x = placement == 0   ? rect.left
            : placement == 1 ? rect.left + (rect.right - rect.left) / 2 - total / 2
            : placement == 2 ? rect.right - total
                             : 0;
    const int y = rect.top + (2 * (w2 + h6) + tallest) / 2 + (rect.bottom - rect.top) / 2;
    QPainter& painter = dc->Painter();
    for (size_t i = 0; i < runs.size(); ++i) {
        const MarkupRun& run = runs[i];
        dc->SelectFont(mainFont);
        {
            // Clipped to the rectangle itself, within the clip in force.
            painter.save();
            painter.setClipRect(rect.ToQRect(), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            dc->TextOut(x, y, run.text);
            painter.restore();
        }
        x += runWidths[i];
        if (!run.kind)
            continue;
        dc->SelectFont(smallFont);
        dc->TextOut(x + w2, run.kind == 1 ? y - std::abs(h3) : y + h6, QString(run.marked));
        x += w2 + markWidths[i];
    }
}

void DrawSourceMark(Dc* dc, const CFont* font, double sizeFactor, POINT anchor, COLORREF color, int kind,
                    int horizontal, int vertical) {
    if (!dc || !HasFont(font))
        return;
    const QString text = kind == 1   ? QStringLiteral("DB")
                         : kind == 2 ? QStringLiteral("RT")
                                     : QStringLiteral("?");
    LOGFONTW logFont;
    font->GetLogFont(logFont);
    logFont.lfHeight = int(logFont.lfHeight * sizeFactor);
    CFont scaled;
    scaled.CreateFontIndirect(logFont);
    DrawTextAligned(dc, text, anchor, color, &scaled, horizontal, vertical, true, nullptr);
}

void DrawAngleLabel(Dc* dc, const CFont* font, COLORREF color, const QString& text, POINT point,
                    double angleDegrees, bool side) {
    if (!dc || !HasFont(font) || !(angleDegrees < DBL_MAX))
        return;
    double a = std::fmod(angleDegrees, 360.0);
    if (a < 0)
        a += 360.0;
    const auto near = [a](double centre) { return std::fabs(a - centre) <= 1.0; };
    // The two alignment codes of the table, each flipped by the side flag.
    const int a3 = side ? 3 : 1;
    const int a1 = side ? 1 : 3;
    int horizontal = 0;
    int vertical = 0;
    if (near(0)) {
        horizontal = a3, vertical = 2;
    } else if (a < 89) {
        horizontal = a3, vertical = a1;
    } else if (near(90)) {
        horizontal = 2, vertical = a3;
    } else if (a < 179) {
        horizontal = a1, vertical = a3;
    } else if (near(180)) {
        horizontal = a1, vertical = 2;
    } else if (a < 269) {
        horizontal = a1, vertical = a1;
    } else if (near(270)) {
        // The top of the circle: as at its bottom (90), mirrored.
        horizontal = 2, vertical = a1;
    } else if (a < 359) {
        // The upper right quarter, as the lower right one.
        horizontal = a3, vertical = a1;
    } else if (near(360)) {
        horizontal = 2, vertical = a1;
    } else {
        return;
    }
    DrawTextAligned(dc, text, point, color, font, horizontal, vertical, true, nullptr);
}

bool CalcTextRect(Dc* dc, const CFont* font, const QString& text, RECT& rect, bool wordWrap) {
    if (!dc || !HasFont(font))
        return false;
    DcStateGuard guard(*dc);
    dc->SelectFont(CachedQFont(*font));
    dc->DrawText(text, rect, ui::DT_CALCRECT | (wordWrap ? ui::DT_WORDBREAK : 0));
    return true;
}

int MaxTextWidth(Dc* dc, const CFont* font, const QStringList& texts) {
    if (!dc || !HasFont(font))
        return 0;
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, MeasureTextWidth(dc, font, text, 0));
    return widest;
}
