#include "core/gui/FontUtils.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

bool CFont::CreateFontIndirect(const LOGFONTW& logFont) {
    if (m_logFont)
        return false;
    m_logFont = logFont;
    return true;
}

bool CFont::GetLogFont(LOGFONTW& logFont) const {
    if (!m_logFont)
        return false;
    logFont = *m_logFont;
    return true;
}

QFont CFont::GetQFont() const {
    return m_logFont ? QFontFromLogFont(*m_logFont) : QGuiApplication::font();
}

QFont QFontFromLogFont(const LOGFONTW& logFont) {
    QFont font = QGuiApplication::font();
    const QString face = platform::GetLogFontFaceName(logFont);
    if (!face.isEmpty())
        font.setFamilies({face});
    if (logFont.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(logFont.lfWeight), 1, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    if (logFont.lfHeight < 0) {
        font.setPixelSize(std::max(1, -int(std::max(logFont.lfHeight, -100000))));
    } else if (logFont.lfHeight > 0) {
        // A cell height: choose the character size whose ascent + descent comes nearest.
        const int cell = std::min(int(logFont.lfHeight), 100000);
        font.setPixelSize(cell);
        const qreal measured = QFontMetricsF(font).height();
        if (measured > 0)
            font.setPixelSize(std::max(1, int(std::lround(cell * cell / measured))));
    }
    return font;
}

LOGFONTW LogFontFromQFont(const QFont& font) {
    LOGFONTW logFont{};
    platform::SetLogFontFaceName(logFont, font.family());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    logFont.lfHeight = -pixels;
    logFont.lfWeight = font.bold() ? 700 : 400;
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return logFont;
}

void CopyFont(CFont& target, const CFont& source) {
    LOGFONTW logFont;
    if (!source.GetLogFont(logFont))
        return;
    target.DeleteObject();
    target.CreateFontIndirect(logFont);
}

int GetFontHeight(const CFont& font) {
    LOGFONTW logFont;
    return font.GetLogFont(logFont) ? logFont.lfHeight : 0;
}

void SetFontHeight(CFont& font, int height) {
    LOGFONTW logFont;
    font.GetLogFont(logFont);
    font.DeleteObject();
    logFont.lfHeight = height;
    font.CreateFontIndirect(logFont);
}

int GetFontTextHeight(QPainter& dc, const CFont& font) {
    const QFont previous = dc.font();
    dc.setFont(font.GetQFont());
    // The extent of the text: the line height of the font, as the text is laid out.
    const int height = dc.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("X")).height();
    dc.setFont(previous);
    return height;
}
