#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QString>

#include <memory>

class CFont;

// The viewer toolkit's fonts, font measures and colour mixing. A font made here belongs to the
// holder, which frees it with DeleteGdiObjectPtr or by making the next one. The measures are
// read with the font selected on the context for the moment; a null context or a missing font
// (null or empty) gives 0 or false and leaves the context alone.

// A font as the style settings describe it: an empty face keeps the application font's, a
// negative size asks for no font, the weight by its name.
struct FontSpec {
    QString face;
    int size = 0; // pixels
    QString weight;
};

// "light" 300, "normal" and "regular" 400, "medium" 500, "semibold" 600, "bold" 700, "heavy"
// 900, compared exactly; any other name 400.
int FontWeightFromName(const QString& name);

// Frees the held font, then makes the described one from the application font's description;
// false (the holder empty) for a negative size.
bool CreateFontFromSpec(CFont*& held, const FontSpec& spec);
bool CreateFontFromSpec(std::unique_ptr<CFont>& held, const FontSpec& spec);
// Frees the held font, then makes a copy of the base with the asked attributes switched on;
// true and the holder empty for a null base.
bool DeriveFont(const CFont* base, CFont*& held, bool bold, bool italic, bool underline, bool strikeOut);
bool DeriveFont(const CFont* base, std::unique_ptr<CFont>& held, bool bold, bool italic, bool underline,
                bool strikeOut);
template <class T> void DeleteGdiObjectPtr(std::unique_ptr<T>& object) {
    object.reset();
}

bool GetFontMetrics(platform::ui::Dc* dc, const CFont* font, platform::ui::TEXTMETRICW& metrics);
// tmHeight.
int FontLineHeight(platform::ui::Dc* dc, const CFont* font);
// tmAscent - tmDescent.
int FontVisualHeight(platform::ui::Dc* dc, const CFont* font);
// Two thirds of the visual height, truncated.
int FontTwoThirdsHeight(platform::ui::Dc* dc, const CFont* font);
// tmHeight x 0.5, truncated.
int HalfLineHeight(platform::ui::Dc* dc, const CFont* font);
// tmHeight x 1.2, truncated: the least gap between axis labels.
int LabelSpacing(platform::ui::Dc* dc, const CFont* font);
// HalfLineHeight x 0.8, truncated.
int TickLength(platform::ui::Dc* dc, const CFont* font);
// TickLength x 0.8, truncated.
int TickLabelGap(platform::ui::Dc* dc, const CFont* font);
// tmHeight into the out value; false and the value untouched without context or font.
bool QueryFontLineHeight(platform::ui::Dc* dc, const CFont* font, int& height);

// b x t + a x (1 - t) per channel, t clamped into 0..1, truncated.
COLORREF BlendColor(COLORREF a, COLORREF b, double t);
// The ARGB form of a colour, opaque unless an alpha is given.
constexpr uint32_t ColorToArgb(COLORREF color, uint8_t alpha = 255) {
    return platform::ui::MakeArgb(alpha, color);
}
// The width of a vertical scroll bar plus one.
int VerticalScrollBarWidth();

// Names other parts of the program use.
inline int GetFontBodyHeight(platform::ui::Dc* dc, const CFont* font) {
    return FontVisualHeight(dc, font);
}
inline int GetFontHeight(platform::ui::Dc* dc, const CFont* font) {
    return FontLineHeight(dc, font);
}
inline bool QueryFontHeight(platform::ui::Dc* dc, const CFont* font, int& height) {
    return QueryFontLineHeight(dc, font, height);
}
inline bool GetFontTextMetrics(platform::ui::Dc* dc, const CFont* font, platform::ui::TEXTMETRICW& metrics) {
    return GetFontMetrics(dc, font, metrics);
}
inline int GetTextOffset(platform::ui::Dc* dc, const CFont* font) {
    return FontTwoThirdsHeight(dc, font);
}
inline bool CreateDerivedFont(const CFont* base, CFont*& held, bool bold, bool italic, bool underline,
                              bool strikeOut) {
    return DeriveFont(base, held, bold, italic, underline, strikeOut);
}
template <class T> void DeleteGdiObject(T*& object) {
    DeleteGdiObjectPtr(object);
}
inline COLORREF BlendColors(COLORREF a, COLORREF b, double t) {
    return BlendColor(a, b, t);
}
