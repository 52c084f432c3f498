/*
 * Builds fonts from settings or from another font, and turns their text metrics into pixel
 * measures. Both ways of making a font fill a LOGFONTW and end in MakeFont; the raw-pointer and
 * unique_ptr overloads differ only in how the holder is freed and filled. The measures go through
 * GetFontMetrics, so its one check for a null or empty font serves them, and the tick helpers
 * build on each other's truncated results. Colour blending and the scroll bar width stand apart
 * from the fonts.
 */
#include "controls/DrawPrimitivesFonts.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextCache.h"
#include "core/gui/FontUtils.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <utility>

using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::TEXTMETRICW;

namespace {

bool HasFont(const CFont* font) {
    return font && !font->IsNull();
}

// The font of the description, or null.
std::unique_ptr<CFont> MakeFont(const LOGFONTW& logFont) {
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(logFont))
        return nullptr;
    return font;
}

std::unique_ptr<CFont> FontOfSpec(const FontSpec& spec) {
    if (spec.size < 0)
        return nullptr;
    // The stock GUI font is the application's.
    LOGFONTW logFont = LogFontFromQFont(QGuiApplication::font());
    if (!spec.face.isEmpty())
        platform::SetLogFontFaceName(logFont, spec.face);
    // A negative lfHeight asks for the character height, not the cell height with its internal
    // leading: size 12 becomes -12. Height and weight are overwritten here, so the application
    // font's own do not come through.
    logFont.lfHeight = -spec.size;
    logFont.lfWeight = FontWeightFromName(spec.weight);
    return MakeFont(logFont);
}

// The flags only switch attributes on: a bold base with bold false stays bold, and its face and
// height carry over.
std::unique_ptr<CFont> DerivedOf(const CFont& base, bool bold, bool italic, bool underline, bool strikeOut) {
    LOGFONTW logFont;
    if (!base.GetLogFont(logFont))
        return nullptr;
    if (bold)
        logFont.lfWeight = 700;
    if (italic)
        logFont.lfItalic = 1;
    if (underline)
        logFont.lfUnderline = 1;
    if (strikeOut)
        logFont.lfStrikeOut = 1;
    return MakeFont(logFont);
}

// tmHeight, or 0 without context or font.
int LineHeightOrZero(Dc* dc, const CFont* font) {
    TEXTMETRICW tm;
    return GetFontMetrics(dc, font, tm) ? tm.tmHeight : 0;
}

} // namespace

int FontWeightFromName(const QString& name) {
    static constexpr std::array<std::pair<const char16_t*, int>, 7> kWeights{{
        {u"light", 300},
        {u"normal", 400},
        {u"regular", 400},
        {u"medium", 500},
        {u"semibold", 600},
        {u"bold", 700},
        {u"heavy", 900},
    }};
    for (const auto& [text, weight] : kWeights)
        if (name == QStringView(text))
            return weight;
    return 400;
}

bool CreateFontFromSpec(CFont*& held, const FontSpec& spec) {
    DeleteGdiObjectPtr(held);
    // Ownership passes to the raw holder, which becomes null when no font was made.
    held = FontOfSpec(spec).release();
    return held != nullptr;
}

bool CreateFontFromSpec(std::unique_ptr<CFont>& held, const FontSpec& spec) {
    held.reset();
    held = FontOfSpec(spec);
    return held != nullptr;
}

bool DeriveFont(const CFont* base, CFont*& held, bool bold, bool italic, bool underline, bool strikeOut) {
    // The held font is freed before the base is read, so the base must not be the held font
    // itself.
    DeleteGdiObjectPtr(held);
    if (!base)
        return true;
    held = DerivedOf(*base, bold, italic, underline, strikeOut).release();
    return held != nullptr;
}

bool DeriveFont(const CFont* base, std::unique_ptr<CFont>& held, bool bold, bool italic, bool underline,
                bool strikeOut) {
    held.reset();
    if (!base)
        return true;
    held = DerivedOf(*base, bold, italic, underline, strikeOut);
    return held != nullptr;
}

bool GetFontMetrics(Dc* dc, const CFont* font, TEXTMETRICW& metrics) {
    // Tested from left to right, so neither pointer is dereferenced while null.
    return dc && HasFont(font) && CachedSelectedTextMetrics(*dc, *font, metrics);
}

int FontLineHeight(Dc* dc, const CFont* font) {
    return LineHeightOrZero(dc, font);
}

int FontVisualHeight(Dc* dc, const CFont* font) {
    TEXTMETRICW tm;
    return GetFontMetrics(dc, font, tm) ? tm.tmAscent - tm.tmDescent : 0;
}

int FontTwoThirdsHeight(Dc* dc, const CFont* font) {
    return 2 * FontVisualHeight(dc, font) / 3;
}

int HalfLineHeight(Dc* dc, const CFont* font) {
    return int(LineHeightOrZero(dc, font) * 0.5);
}

int LabelSpacing(Dc* dc, const CFont* font) {
    return int(LineHeightOrZero(dc, font) * 1.2);
}

int TickLength(Dc* dc, const CFont* font) {
    // Each step truncates before the next: tmHeight 16 gives a half height of 8, a tick of 6 (from
    // 6.4) and a gap of 4 (from 4.8), where one single product would give 5.
    return int(HalfLineHeight(dc, font) * 0.8);
}

int TickLabelGap(Dc* dc, const CFont* font) {
    return int(TickLength(dc, font) * 0.8);
}

bool QueryFontLineHeight(Dc* dc, const CFont* font, int& height) {
    TEXTMETRICW tm;
    if (!GetFontMetrics(dc, font, tm))
        return false;
    height = tm.tmHeight;
    return true;
}

COLORREF BlendColor(COLORREF a, COLORREF b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    COLORREF result = 0;
    // The shifts 0, 8 and 16 visit the three colour channels, and the top byte of the result stays
    // 0. Channels 100 and 200 at t 0.25 give 50 + 75 = 125.
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        const int c = std::clamp(int(cb * t + ca * (1 - t)), 0, 255);
        result |= COLORREF(c) << shift;
    }
    return result;
}

int VerticalScrollBarWidth() {
    return platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL) + 1;
}
