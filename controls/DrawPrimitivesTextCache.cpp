#include "controls/DrawPrimitivesTextCache.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSize>

#include <cstring>

using platform::ui::Dc;
using platform::ui::RECT;
using platform::ui::TEXTMETRICW;
namespace ui = platform::ui;

namespace {

// Enough for every text of a busy page; past it the cache starts again rather than grow
// with texts that change on every refresh.
constexpr qsizetype kMaxEntries = 4096;

int DeviceDpi(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? device->logicalDpiY() : 0;
}

struct FontKey {
    QFont font;
    int dpi = 0;
    bool operator==(const FontKey& other) const { return dpi == other.dpi && font == other.font; }
};

size_t qHash(const FontKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.font, key.dpi);
}

struct TextKey {
    FontKey font;
    QString text;
    uint32_t format = 0;
    int width = 0;
    bool operator==(const TextKey& other) const {
        return format == other.format && width == other.width && text == other.text && font == other.font;
    }
};

size_t qHash(const TextKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.font, key.text, key.format, key.width);
}

template <typename Key, typename Value>
void Remember(QHash<Key, Value>& cache, const Key& key, const Value& value) {
    if (cache.size() >= kMaxEntries)
        cache.clear();
    cache.insert(key, value);
}

// The Qt flags dc.DrawText gives the formats of the short way.
bool ShortWayFlags(uint32_t format, int& flags) {
    constexpr uint32_t kShortWay = ui::DT_CENTER | ui::DT_RIGHT | ui::DT_SINGLELINE | ui::DT_WORDBREAK;
    if (format & ~kShortWay)
        return false;
    flags = (format & ui::DT_CENTER) ? Qt::AlignHCenter : (format & ui::DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= Qt::AlignTop | Qt::TextShowMnemonic;
    if (format & ui::DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & ui::DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return true;
}

struct LogFontKey {
    LOGFONTW logFont;
    QFont application;
    bool operator==(const LogFontKey& other) const {
        return std::memcmp(&logFont, &other.logFont, sizeof logFont) == 0 && application == other.application;
    }
};

size_t qHash(const LogFontKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, qHashBits(&key.logFont, sizeof key.logFont), key.application);
}

} // namespace

QFont CachedQFont(const CFont& font) {
    LOGFONTW logFont;
    if (!font.GetLogFont(logFont))
        return font.GetQFont();
    thread_local QHash<LogFontKey, QFont> cache;
    const LogFontKey key{logFont, QGuiApplication::font()};
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QFont made = font.GetQFont();
    Remember(cache, key, made);
    return made;
}

void CachedTextMetrics(Dc& dc, TEXTMETRICW& metrics) {
    thread_local QHash<FontKey, TEXTMETRICW> cache;
    const FontKey key{dc.Painter().font(), DeviceDpi(dc.Painter())};
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        metrics = *found;
        return;
    }
    dc.GetTextMetrics(metrics);
    Remember(cache, key, metrics);
}

int CachedCalcRect(Dc& dc, const QString& text, RECT& rect, uint32_t format) {
    thread_local QHash<TextKey, QSize> cache;
    format |= ui::DT_CALCRECT;
    // The measure depends on the width only where lines are broken.
    const int width = (format & ui::DT_SINGLELINE) ? 0 : rect.right - rect.left;
    const TextKey key{{dc.Painter().font(), DeviceDpi(dc.Painter())}, text, format, width};
    QSize size;
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        size = *found;
    } else {
        RECT measured{0, 0, rect.right - rect.left, rect.bottom - rect.top};
        dc.DrawText(text, measured, format);
        size = QSize(measured.right, measured.bottom);
        Remember(cache, key, size);
    }
    rect.right = rect.left + size.width();
    rect.bottom = rect.top + size.height();
    return size.height();
}

void DrawMeasuredText(Dc& dc, const QString& text, const RECT& rect, uint32_t format) {
    int flags = 0;
    if (dc.GetBkMode() != ui::TRANSPARENT || !ShortWayFlags(format, flags)) {
        RECT box = rect;
        dc.DrawText(text, box, format);
        return;
    }
    QPainter& painter = dc.Painter();
    const QRect box = rect.ToQRect();
    painter.save();
    painter.setClipRect(box, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setPen(dc.GetTextColor());
    painter.drawText(box, flags, text);
    painter.restore();
}
