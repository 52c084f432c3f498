#pragma once

#include "platform/LogFont.h"

#include <QFont>

#include <optional>

class QPainter;

// A font object as the windows hold one: empty, or a font made from its description.
class CFont {
public:
    // False when the object holds a font already.
    bool CreateFontIndirect(const LOGFONTW& logFont);
    // False when the object holds no font.
    bool GetLogFont(LOGFONTW& logFont) const;
    void DeleteObject() { m_logFont.reset(); }
    bool IsNull() const { return !m_logFont; }
    // The font to draw with; the application's font when the object holds none.
    QFont GetQFont() const;

private:
    std::optional<LOGFONTW> m_logFont;
};

// The drawing font of a description: the face name, a negative lfHeight as the character
// height in pixels, a positive one as the cell height (ascent + descent), the weight (0 as
// normal), italic, underline and strike-out.
QFont QFontFromLogFont(const LOGFONTW& logFont);
// Its inverse for the fields a font shows: the face, minus the pixel size as lfHeight,
// weight 400 or 700, italic, underline and strike-out; the rest stays 0.
LOGFONTW LogFontFromQFont(const QFont& font);

// The target (which holds no font yet) gets a new font of the source's description.
void CopyFont(CFont& target, const CFont& source);
// The lfHeight of the font; 0 when it holds none.
int GetFontHeight(const CFont& font);
// Makes the font anew with the given lfHeight.
void SetFontHeight(CFont& font, int height);
// The height in pixels of the text "X" in the font on the painter's device; the painter's
// font is restored.
int GetFontTextHeight(QPainter& dc, const CFont& font);
