#include "controls/DrawPrimitivesTextCache.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSize>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <memory>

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
    flags = (format & ui::DT_CENTER)  ? Qt::AlignHCenter
            : (format & ui::DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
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

// The lines of a text laid out as QPainter::drawText(rect, flags, text) lays them out, kept so
// that a text drawn again is neither shaped nor broken into lines anew.
struct LaidText {
    QTextLayout layout;
    qreal width = 0;  // of the widest line
    qreal height = 0; // of the lines, with the leading between them
};

struct LaidKey {
    FontKey font;
    QString text;
    int flags = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qreal width = 0;
    qreal height = 0;
    bool operator==(const LaidKey& other) const {
        return flags == other.flags && direction == other.direction && width == other.width &&
               height == other.height && text == other.text && font == other.font;
    }
};

size_t qHash(const LaidKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.font, key.text, key.flags, int(key.direction), key.width, key.height);
}

// Fewer than the measures: a laid-out text holds its glyphs.
constexpr qsizetype kMaxLaidTexts = 1024;

// Plain text the cached lines serve as drawText would: left to right, without mnemonic, tab,
// carriage return or length variant, in a font without lines through or under it.
bool LaysOutPlainly(Qt::LayoutDirection direction, const QFont& font, const QString& text) {
    if (direction == Qt::RightToLeft || font.underline() || font.strikeOut() || font.overline())
        return false;
    for (const QChar c : text)
        if (c == u'&' || c == u'\t' || c == u'\r' || c == QChar(0x9c) || c.unicode() >= 0x0590)
            return false;
    return !text.isEmpty();
}

std::unique_ptr<LaidText> LayOut(const QFont& font, QString text, int flags, Qt::LayoutDirection direction,
                                 const QRectF& box) {
    const bool singleLine = flags & Qt::TextSingleLine;
    const bool wordWrap = (flags & Qt::TextWordWrap) && !singleLine;
    text.replace(u'\n', singleLine ? QChar(u' ') : QChar(QChar::LineSeparator));
    auto laid = std::make_unique<LaidText>();
    laid->layout.setText(text);
    laid->layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    laid->layout.setTextOption(option);
    laid->layout.setCacheEnabled(true);
    const qreal lineWidth = wordWrap ? qMax<qreal>(0, box.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    laid->layout.beginLayout();
    for (;;) {
        QTextLine line = laid->layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        // On whole pixels, line after line.
        height = std::ceil(height);
        line.setPosition(QPointF(0., height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (height >= box.height())
            break;
    }
    laid->layout.endLayout();
    laid->width = width;
    laid->height = height;
    return laid;
}

// painter.drawText(box, flags, text) for texts that lay out plainly (false for others), from
// the lines kept of the last drawing of the same text in the same font and box.
bool DrawLaidText(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    const QFont font = painter.font();
    if (!LaysOutPlainly(painter.layoutDirection(), font, text))
        return false;
    thread_local QHash<LaidKey, std::shared_ptr<LaidText>> cache;
    LaidKey key{{font, DeviceDpi(painter)}, text, flags};
    key.direction = painter.layoutDirection();
    key.width = box.width();
    key.height = box.height();
    std::shared_ptr<LaidText> laid;
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        laid = *found;
    } else {
        laid = LayOut(font, text, flags, painter.layoutDirection(), box);
        if (cache.size() >= kMaxLaidTexts)
            cache.clear();
        cache.insert(key, laid);
    }
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = box.height() - laid->height;
    else if (flags & Qt::AlignVCenter)
        yoff = (box.height() - laid->height) / 2;
    qreal xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = box.width() - laid->width;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - laid->width) / 2;
    const bool clip = !box.contains(QRectF(box.x() + xoff, box.y() + yoff, laid->width, laid->height));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (int i = 0; i < laid->layout.lineCount(); ++i) {
        const QTextLine line = laid->layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = box.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (box.width() - advance) / 2;
        line.draw(&painter, QPointF(box.x() + xoff, box.y() + yoff));
    }
    if (clip)
        painter.restore();
    return true;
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

QFontMetrics CachedFontMetrics(const QFont& font, const QPaintDevice* device) {
    thread_local QHash<FontKey, QFontMetrics> cache;
    const FontKey key{font, device ? device->logicalDpiY() : 0};
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    // A painter gives a font it is set to the device's resolution; the metrics take the same.
    const QFontMetrics made = device ? QFontMetrics(font, device) : QFontMetrics(font);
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
    if (!DrawLaidText(painter, QRectF(box), flags, text))
        painter.drawText(box, flags, text);
    painter.restore();
}
