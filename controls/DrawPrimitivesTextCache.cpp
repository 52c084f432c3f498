#include "controls/DrawPrimitivesTextCache.h"

#include "platform/ui/DcGuards.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QSize>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QWidget>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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

// From the font's size, weight and style: qHash(QFont) goes through its family names on every
// look-up, and equality tells apart the fonts that share a hash.
size_t qHash(const FontKey& key, size_t seed = 0) noexcept {
    const QFont& font = key.font;
    return qHashMulti(seed, font.pixelSize(), qRound(font.pointSizeF() * 64), int(font.weight()),
                      int(font.style()), font.stretch(), key.dpi);
}

// A text's measure in a font, the font told by its description (FontKey) or by a number.
template <typename Font> struct TextKeyOf {
    Font font;
    QString text;
    uint32_t format = 0;
    int width = 0;
    bool operator==(const TextKeyOf& other) const {
        return format == other.format && width == other.width && text == other.text && font == other.font;
    }
};

template <typename Font> size_t qHash(const TextKeyOf<Font>& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.font, key.text, key.format, key.width);
}

using TextKey = TextKeyOf<FontKey>;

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

// The description alone: the application's font changes seldom, and equality tells it apart.
size_t qHash(const LogFontKey& key, size_t seed = 0) noexcept {
    return qHashBits(&key.logFont, sizeof key.logFont, seed);
}

// The lines of a text laid out as QPainter::drawText(rect, flags, text) lays them out, kept so
// that a text drawn again is neither shaped nor broken into lines anew.
struct LaidText {
    QTextLayout layout;
    qreal width = 0;  // of the widest line
    qreal height = 0; // of the lines, with the leading between them
    // Where the glyphs' pixels may fall, from the box's top left, once asked for.
    std::optional<QRectF> ink;
    // The pixels grey glyphs cover, from the box's top left, once asked for; none where the lines
    // start left of or above the box.
    std::optional<std::optional<QRect>> greyPixels;
    // Its glyphs drawn on a widget come out grey, once asked for.
    std::optional<bool> greyOnWidgets;
    // The glyphs' boxes tell where their pixels fall: an upright face, smoothed (a slanted face
    // may be an upright one sheared after it is measured, a font without smoothing is fitted
    // otherwise).
    bool inkMeasurable = false;
    // Each line's advance and glyphs, taken from the layout when it is laid out and kept beside
    // the rest: a drawing reads neither the layout nor its lines, which lie elsewhere in memory.
    struct Line {
        qreal advance = 0;
        QList<QGlyphRun> runs;
    };
    QVarLengthArray<Line, 2> lines;
};

// A text laid out in a font and a box, the font told as in TextKeyOf.
template <typename Font> struct LaidKeyOf {
    Font font;
    QString text;
    int flags = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qreal width = 0;
    qreal height = 0;
    bool operator==(const LaidKeyOf& other) const {
        return flags == other.flags && direction == other.direction && width == other.width &&
               height == other.height && text == other.text && font == other.font;
    }
};

template <typename Font> size_t qHash(const LaidKeyOf<Font>& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.font, key.text, key.flags, int(key.direction), key.width, key.height);
}

using LaidKey = LaidKeyOf<FontKey>;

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

std::shared_ptr<LaidText> LayOut(const QFont& font, QString text, int flags, Qt::LayoutDirection direction,
                                 const QRectF& box) {
    const bool singleLine = flags & Qt::TextSingleLine;
    const bool wordWrap = (flags & Qt::TextWordWrap) && !singleLine;
    text.replace(u'\n', singleLine ? QChar(u' ') : QChar(QChar::LineSeparator));
    // Made with its count of owners, which each drawing of it reads.
    auto laid = std::make_shared<LaidText>();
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
    laid->lines.reserve(laid->layout.lineCount());
    for (int i = 0; i < laid->layout.lineCount(); ++i) {
        const QTextLine line = laid->layout.lineAt(i);
        laid->lines.push_back(LaidText::Line{line.horizontalAdvance(), line.glyphRuns()});
    }
    laid->width = width;
    laid->height = height;
    laid->inkMeasurable = font.style() == QFont::StyleNormal && !(font.styleStrategy() & QFont::NoAntialias);
    return laid;
}

// The lines kept under the key, laid out in the font where there are none.
template <typename Key>
std::shared_ptr<LaidText> KeptOrLaidOut(QHash<Key, std::shared_ptr<LaidText>>& cache, const Key& key,
                                        const QFont& font, const QRectF& box) {
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    std::shared_ptr<LaidText> laid = LayOut(font, key.text, key.flags, key.direction, box);
    if (cache.size() >= kMaxLaidTexts)
        cache.clear();
    cache.insert(key, laid);
    return laid;
}

// The lines kept of the last drawing of the same text in the same font and box; null for texts
// that do not lay out plainly.
std::shared_ptr<LaidText> FindLaidText(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    const QFont font = painter.font();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!LaysOutPlainly(direction, font, text))
        return nullptr;
    thread_local QHash<LaidKey, std::shared_ptr<LaidText>> cache;
    return KeptOrLaidOut(
        cache, LaidKey{{font, DeviceDpi(painter)}, text, flags, direction, box.width(), box.height()}, font,
        box);
}

qreal LinesTop(const LaidText& laid, const QSizeF& box, int flags) {
    if (flags & Qt::AlignBottom)
        return box.height() - laid.height;
    if (flags & Qt::AlignVCenter)
        return (box.height() - laid.height) / 2;
    return 0;
}

qreal LineLeft(qreal advance, const QSizeF& box, int flags) {
    if (flags & Qt::AlignRight)
        return box.width() - advance;
    if (flags & Qt::AlignHCenter)
        return (box.width() - advance) / 2;
    return 0;
}

// A position as a text item's drawing takes it, to 1/64 pixel towards zero.
qreal OnFixedGrid(qreal v) {
    return int(v * 64) / 64.;
}

// True when the painter maps whole pixels to whole device pixels, where the margin of InkOfLines
// holds and rectangles clip alike however they are intersected.
bool OnWholePixels(const QPainter& painter) {
    const QTransform& transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

// Each line drawn as QTextLine::draw draws it. By the raster engine on whole device pixels from
// the glyphs kept: the line's origin put on the glyph positions' grid as a text item's is, so that
// every glyph falls where the item would put it.
void DrawLines(QPainter& painter, const LaidText& laid, const QRectF& box, int flags) {
    const qreal yoff = LinesTop(laid, box.size(), flags);
    // Other engines (a printer's, a picture's, a vector file's) take the text of a line as well.
    const QPaintEngine* engine = painter.paintEngine();
    const bool fromRuns = engine && engine->type() == QPaintEngine::Raster && OnWholePixels(painter);
    for (qsizetype i = 0; i < laid.lines.size(); ++i) {
        const LaidText::Line& line = laid.lines[i];
        const QPointF at(box.x() + LineLeft(line.advance, box.size(), flags), box.y() + yoff);
        if (!fromRuns) {
            laid.layout.lineAt(int(i)).draw(&painter, at);
            continue;
        }
        const QPointF origin(OnFixedGrid(at.x()), OnFixedGrid(at.y()));
        for (const QGlyphRun& run : line.runs)
            painter.drawGlyphRun(origin, run);
    }
}

// Calls the function with the box and the position of each glyph of the line that has a box.
template <typename Fn> void ForEachGlyphBox(const LaidText& laid, qsizetype line, const Fn& fn) {
    for (const QGlyphRun& run : laid.lines[line].runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
            const QRectF glyph = font.boundingRect(glyphs[g]);
            if (!glyph.isEmpty())
                fn(glyph, positions[g]);
        }
    }
}

// The glyphs' boxes as the font engine gives them, drawn where DrawLines draws them, with the
// pixels a glyph's may reach past its box: across, the whole pixel its position is cut down to
// and the filter of subpixel rendering; up and down, the half pixel its line is rounded by and
// that filter again; and the glyph positions' 1/64 pixels either way.
QRectF InkOfLines(const LaidText& laid, const QSizeF& box, int flags) {
    const qreal yoff = LinesTop(laid, box, flags);
    QRectF ink;
    for (qsizetype i = 0; i < laid.lines.size(); ++i) {
        const QPointF at(LineLeft(laid.lines[i].advance, box, flags), yoff);
        ForEachGlyphBox(
            laid, i, [&](const QRectF& glyph, QPointF position) { ink |= glyph.translated(position + at); });
    }
    constexpr qreal kAcross = 1 + 1. / 32;
    constexpr qreal kUpDown = 0.5 + 1. / 32;
    return ink.isNull() ? ink : ink.adjusted(-kAcross, -kUpDown, kAcross, kUpDown);
}

// The pixels the glyphs cover where each is drawn in grey levels (the way of the raster engine for
// images and of the font engines that do not colour the glyphs' edges): from the glyph position
// as the raster engine takes it (across cut down to its pixel, down rounded to the nearest), the
// glyph's box in whole pixels and, for a position between two pixels, one pixel more on the right.
// Lines starting left of or above the box are not told: positions are cut towards zero, and the
// box's own place would change what is cut.
std::optional<QRect> GreyPixelsOfLines(const LaidText& laid, const QSizeF& box, int flags) {
    const qreal yoff = LinesTop(laid, box, flags);
    if (yoff < 0)
        return std::nullopt;
    QRect pixels;
    for (qsizetype i = 0; i < laid.lines.size(); ++i) {
        const qreal left = LineLeft(laid.lines[i].advance, box, flags);
        if (left < 0)
            return std::nullopt;
        const QPointF at(OnFixedGrid(left), OnFixedGrid(yoff));
        ForEachGlyphBox(laid, i, [&](const QRectF& glyph, QPointF position) {
            const QPointF p = position + at;
            const int x = int(std::floor(p.x()));
            const int y = int(std::floor(p.y() + 0.5));
            const int between = p.x() != std::floor(p.x()) ? 1 : 0;
            pixels |= QRect(QPoint(x + int(std::floor(glyph.left())), y + int(std::floor(glyph.top()))),
                            QPoint(x + int(std::ceil(glyph.right())) + between - 1,
                                   y + int(std::ceil(glyph.bottom())) - 1));
        });
    }
    return pixels;
}

// Draws a sample of a font's glyphs: on a widget, as the font engine draws glyphs on widgets.
class GlyphSample : public QWidget {
public:
    static constexpr QSize kSize{96, 48};

    explicit GlyphSample(const QRawFont& font) {
        const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("Wjg0@e"));
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        QPointF at(0, font.ascent());
        for (const QPointF& advance : advances) {
            positions.push_back(at);
            at += advance;
        }
        m_run.setRawFont(font);
        m_run.setGlyphIndexes(glyphs);
        m_run.setPositions(positions);
        resize(kSize);
    }

    void Draw(QPainter& painter) const {
        painter.fillRect(QRect(QPoint(0, 0), kSize), Qt::white);
        painter.setPen(Qt::black);
        // On a whole pixel and between two.
        painter.drawGlyphRun(QPointF(2, 2), m_run);
        painter.drawGlyphRun(QPointF(3.375, 22), m_run);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Draw(painter);
    }

private:
    QGlyphRun m_run;
};

// True when the font's glyphs come out on a widget as on an image, in grey levels; not where the
// font engine colours their edges on widgets (subpixel smoothing, whose filter spreads them) or
// draws them unsmoothed. Drawn once per font.
bool GreyOnWidgets(const QRawFont& font) {
    thread_local QHash<QRawFont, bool> known;
    if (const auto found = known.constFind(font); found != known.cend())
        return *found;
    const GlyphSample sample(font);
    QImage onImage(GlyphSample::kSize, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&onImage);
        sample.Draw(painter);
    }
    QImage onWidget(GlyphSample::kSize, QImage::Format_ARGB32_Premultiplied);
    onWidget.fill(Qt::transparent);
    const_cast<GlyphSample&>(sample).render(&onWidget);
    const bool grey = onWidget == onImage;
    // A few fonts are drawn in at a time; the fonts kept here are kept loaded.
    if (known.size() >= 64)
        known.clear();
    known.insert(font, grey);
    return grey;
}

// True when the painter draws the laid text's glyphs in grey levels, where GreyPixelsOfLines
// tells their pixels: the raster engine, positions rounded across and down as without vertical
// subpixel positions, and a device of more than one bit whose glyphs are grey.
bool DrawsGreyGlyphs(const QPainter& painter, LaidText& laid) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device ||
        (painter.renderHints() & QPainter::VerticalSubpixelPositioning))
        return false;
    switch (device->devType()) {
    case QInternal::Image: {
        const QImage::Format format = static_cast<const QImage*>(device)->format();
        return format != QImage::Format_Mono && format != QImage::Format_MonoLSB;
    }
    case QInternal::Pixmap:
        return static_cast<const QPixmap*>(device)->depth() != 1;
    case QInternal::Widget:
        if (!laid.greyOnWidgets) {
            bool grey = true;
            for (const LaidText::Line& line : laid.lines)
                for (const QGlyphRun& run : line.runs)
                    grey = grey && GreyOnWidgets(run.rawFont());
            laid.greyOnWidgets = grey;
        }
        return *laid.greyOnWidgets;
    default:
        return false;
    }
}

// True when no pixel of the laid text drawn in the box can fall outside the bound (the box or a
// part of it): drawn without the clip to the bound, it has the same pixels, without the clip's
// cost. Only on whole device pixels and for the glyphs the boxes are measured from: by the pixels
// of grey glyphs where the painter draws them so, else by the boxes with the margin of InkOfLines.
bool InkInside(const QPainter& painter, LaidText& laid, const QRect& box, int flags, const QRect& bound) {
    if (!OnWholePixels(painter) || !laid.inkMeasurable)
        return false;
    if (box.x() >= 0 && box.y() >= 0 && DrawsGreyGlyphs(painter, laid)) {
        if (!laid.greyPixels)
            laid.greyPixels = GreyPixelsOfLines(laid, QSizeF(box.size()), flags);
        if (*laid.greyPixels)
            return bound.translated(-box.topLeft()).contains(**laid.greyPixels);
    }
    if (!laid.ink)
        laid.ink = InkOfLines(laid, QSizeF(box.size()), flags);
    return QRectF(bound.translated(-box.topLeft())).contains(*laid.ink);
}

// painter.drawText(box, flags, text) from the lines kept: clipped to the box where they do not
// fit in it, as drawText clips them.
void DrawLaidText(QPainter& painter, const LaidText& laid, const QRectF& box, int flags) {
    const qreal yoff = LinesTop(laid, box.size(), flags);
    const qreal xoff = LineLeft(laid.width, box.size(), flags);
    const bool clip = !box.contains(QRectF(box.x() + xoff, box.y() + yoff, laid.width, laid.height));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    DrawLines(painter, laid, box, flags);
    if (clip)
        painter.restore();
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

namespace {

// What a font selected into a painter resolves to: its description (with the application's
// font, what CachedQFont makes of it), the font the painter resolves it against and the
// device's resolution.
struct SelectedFontKey {
    LOGFONTW logFont;
    QFont application;
    QFont base;
    int dpi = 0;
    bool operator==(const SelectedFontKey& other) const {
        return dpi == other.dpi && std::memcmp(&logFont, &other.logFont, sizeof logFont) == 0 &&
               application == other.application && base == other.base;
    }
};

size_t qHash(const SelectedFontKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, qHashBits(&key.logFont, sizeof key.logFont), key.dpi);
}

// The font QPainter::setFont resolves a font against: the one the painter began with, which is
// the widget's own for a painter on a widget and the application's for any other device.
QFont PainterBaseFont(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (device && device->devType() == QInternal::Widget)
        return static_cast<const QWidget*>(device)->font();
    return QFont();
}

} // namespace

struct SelectedFont {
    QFont selected; // what is selected into the painter: CachedQFont of the description
    QFont font;     // the painter's font with it selected
    TEXTMETRICW metrics;
    // Tells its measures and laid-out texts apart from those of every other, gone ones included.
    uint64_t serial = 0;
};

namespace {

// The font selected into the context while it lives, the one before put back at its end.
class FontSelection {
public:
    FontSelection(Dc& dc, const SelectedFont& font) : m_dc(dc), m_before(dc.SelectFont(font.selected)) {}
    ~FontSelection() { m_dc.Painter().setFont(m_before); }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    Dc& m_dc;
    QFont m_before;
};

using SelectedTextKey = TextKeyOf<uint64_t>;
using SelectedLaidKey = LaidKeyOf<uint64_t>;

// FindLaidText for the painter with the font selected.
std::shared_ptr<LaidText> FindSelectedLaidText(const SelectedFont& font, const QPainter& painter,
                                               const QRectF& box, int flags, const QString& text) {
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!LaysOutPlainly(direction, font.font, text))
        return nullptr;
    thread_local QHash<SelectedLaidKey, std::shared_ptr<LaidText>> cache;
    return KeptOrLaidOut(cache,
                         SelectedLaidKey{font.serial, text, flags, direction, box.width(), box.height()},
                         font.font, box);
}

// dc.DrawText(text, rect, format | DT_CALCRECT) kept under the font's key: the rectangle keeps
// its left and top; gives the height.
template <typename Font, typename Select, typename PutBack>
int KeptCalcRect(Dc& dc, QHash<TextKeyOf<Font>, QSize>& cache, const Font& font, const QString& text,
                 RECT& rect, uint32_t format, const Select& select, const PutBack& putBack) {
    format |= ui::DT_CALCRECT;
    // The measure depends on the width only where lines are broken.
    const int width = (format & ui::DT_SINGLELINE) ? 0 : rect.right - rect.left;
    const TextKeyOf<Font> key{font, text, format, width};
    QSize size;
    if (const auto found = cache.constFind(key); found != cache.cend()) {
        size = *found;
    } else {
        select();
        RECT measured{0, 0, rect.right - rect.left, rect.bottom - rect.top};
        dc.DrawText(text, measured, format);
        putBack();
        size = QSize(measured.right, measured.bottom);
        Remember(cache, key, size);
    }
    rect.right = rect.left + size.width();
    rect.bottom = rect.top + size.height();
    return size.height();
}

} // namespace

namespace {

// The fonts found last, looked at before the cache: a page draws in a few fonts, and this look-up
// neither copies the painter's base font nor hashes the description.
struct RecentFont {
    LOGFONTW logFont;
    QFont application;
    QFont base;
    int dpi = 0;
    std::shared_ptr<const SelectedFont> found;
};

constexpr size_t kRecentFonts = 4;

thread_local SelectedFontsOfPaint* innermostPaint = nullptr;

// FindSelectedFont without a paint's fonts.
std::shared_ptr<const SelectedFont> FindSelectedFontAnew(Dc& dc, const CFont& font, const LOGFONTW& logFont) {
    QPainter& painter = dc.Painter();
    const QFont application = QGuiApplication::font();
    const QPaintDevice* device = painter.device();
    const QWidget* widget =
        device && device->devType() == QInternal::Widget ? static_cast<const QWidget*>(device) : nullptr;
    const int dpi = DeviceDpi(painter);
    thread_local std::array<RecentFont, kRecentFonts> recent;
    thread_local size_t nextRecent = 0;
    for (const RecentFont& r : recent)
        if (r.found && r.dpi == dpi && std::memcmp(&r.logFont, &logFont, sizeof logFont) == 0 &&
            r.application == application && r.base == (widget ? widget->font() : application))
            return r.found;
    SelectedFontKey key{logFont, application, PainterBaseFont(painter), dpi};
    thread_local QHash<SelectedFontKey, std::shared_ptr<const SelectedFont>> cache;
    thread_local uint64_t serials = 0;
    std::shared_ptr<const SelectedFont> found;
    if (const auto hit = cache.constFind(key); hit != cache.cend()) {
        found = *hit;
    } else {
        auto made = std::make_shared<SelectedFont>();
        made->selected = CachedQFont(font);
        made->serial = ++serials;
        {
            const FontSelection selection(dc, *made);
            made->font = painter.font();
            CachedTextMetrics(dc, made->metrics);
        }
        found = made;
        Remember(cache, key, found);
    }
    recent[nextRecent] = RecentFont{logFont, application, key.base, dpi, found};
    nextRecent = (nextRecent + 1) % kRecentFonts;
    return found;
}

} // namespace

SelectedFontsOfPaint::SelectedFontsOfPaint(Dc& dc) : m_painter(&dc.Painter()), m_outer(innermostPaint) {
    innermostPaint = this;
}

SelectedFontsOfPaint::~SelectedFontsOfPaint() {
    innermostPaint = m_outer;
}

SelectedFontsOfPaint* SelectedFontsOfPaint::On(const QPainter& painter) {
    for (SelectedFontsOfPaint* paint = innermostPaint; paint; paint = paint->m_outer)
        if (paint->m_painter == &painter)
            return paint;
    return nullptr;
}

std::shared_ptr<const SelectedFont> SelectedFontsOfPaint::Find(const LOGFONTW& logFont) const {
    for (const Kept& kept : m_kept)
        if (kept.found && std::memcmp(&kept.logFont, &logFont, sizeof logFont) == 0)
            return kept.found;
    return nullptr;
}

void SelectedFontsOfPaint::Keep(const LOGFONTW& logFont, const std::shared_ptr<const SelectedFont>& found) {
    m_kept[m_next] = Kept{logFont, found};
    m_next = (m_next + 1) % kKept;
}

std::shared_ptr<const SelectedFont> FindSelectedFont(Dc& dc, const CFont& font) {
    LOGFONTW logFont;
    if (!font.GetLogFont(logFont))
        return nullptr;
    SelectedFontsOfPaint* paint = SelectedFontsOfPaint::On(dc.Painter());
    if (paint)
        if (std::shared_ptr<const SelectedFont> kept = paint->Find(logFont))
            return kept;
    std::shared_ptr<const SelectedFont> found = FindSelectedFontAnew(dc, font, logFont);
    if (paint && found)
        paint->Keep(logFont, found);
    return found;
}

const TEXTMETRICW& SelectedFontMetrics(const SelectedFont& font) {
    return font.metrics;
}

bool CachedSelectedTextMetrics(Dc& dc, const CFont& font, TEXTMETRICW& metrics) {
    const std::shared_ptr<const SelectedFont> selected = FindSelectedFont(dc, font);
    if (!selected)
        return false;
    metrics = selected->metrics;
    return true;
}

int SelectedFontCalcRect(Dc& dc, const SelectedFont& font, const QString& text, RECT& rect, uint32_t format) {
    thread_local QHash<SelectedTextKey, QSize> cache;
    std::optional<FontSelection> selection;
    return KeptCalcRect(
        dc, cache, font.serial, text, rect, format, [&] { selection.emplace(dc, font); },
        [&] { selection.reset(); });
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
    return KeptCalcRect(
        dc, cache, FontKey{dc.Painter().font(), DeviceDpi(dc.Painter())}, text, rect, format, [] {}, [] {});
}

namespace {

thread_local bool alwaysClipped = false;

// The short way's flags of the format; false where dc.DrawText draws the text.
bool ShortWay(const Dc& dc, uint32_t format, int& flags) {
    return dc.GetBkMode() == ui::TRANSPARENT && ShortWayFlags(format, flags);
}

// The pen painter.setPen(color) makes, kept for the last few colours: made once for the texts
// drawn in it rather than for every one of them, though a widget's title and content, or
// widgets side by side, take turns in two or three colours.
const QPen& TextPen(const QColor& color) {
    struct Kept {
        QColor color;
        QPen pen;
    };
    constexpr size_t kKept = 4;
    thread_local std::array<Kept, kKept> kept;
    thread_local size_t next = 0;
    const QColor wanted = color.isValid() ? color : QColor(Qt::black);
    for (const Kept& k : kept)
        if (k.color.isValid() && k.color == wanted)
            return k.pen;
    Kept& made = kept[next];
    next = (next + 1) % kKept;
    made = Kept{wanted, QPen(wanted)};
    return made.pen;
}

// The text drawn in the box, clipped to the bound: the box, or the part of it inside the area of
// a MeasuredTextClip still to be set.
void DrawClipped(Dc& dc, const QString& text, const QRect& box, const QRect& bound, int flags,
                 const LaidText* laid) {
    QPainter& painter = dc.Painter();
    painter.save();
    painter.setClipRect(bound, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setPen(TextPen(dc.GetTextColor()));
    if (laid)
        DrawLaidText(painter, *laid, QRectF(box), flags);
    else
        painter.drawText(box, flags, text);
    painter.restore();
}

thread_local MeasuredTextClip* innermostClip = nullptr;

// With a selected font the painter's font is left alone where the lines kept are drawn, and the
// font is selected for the drawings that take it from the painter.
void DrawMeasured(Dc& dc, const QString& text, const RECT& rect, uint32_t format, bool clipAlways,
                  const SelectedFont* selected) {
    const QRect box = rect.ToQRect();
    int flags = 0;
    const bool shortWay = ShortWay(dc, format, flags);
    // Where the glyphs may fall: the box, inside the area of a clip still to be set.
    QRect bound = box;
    if (MeasuredTextClip* area = MeasuredTextClip::PendingOn(dc)) {
        bound = box.intersected(area->Rect());
        if (!shortWay || bound.isEmpty()) {
            // Drawn as though the area's clip had been set first: set it.
            area->Apply();
            bound = box;
        }
    }
    std::optional<FontSelection> selection;
    if (!shortWay) {
        if (selected)
            selection.emplace(dc, *selected);
        RECT drawn = rect;
        dc.DrawText(text, drawn, format);
        return;
    }
    QPainter& painter = dc.Painter();
    const std::shared_ptr<LaidText> laid =
        selected ? FindSelectedLaidText(*selected, painter, QRectF(box), flags, text)
                 : FindLaidText(painter, QRectF(box), flags, text);
    if (laid && !clipAlways && InkInside(painter, *laid, box, flags, bound)) {
        // The clip would cut nothing: the pen is all the drawing changes.
        const QPen pen = painter.pen();
        painter.setPen(TextPen(dc.GetTextColor()));
        DrawLines(painter, *laid, QRectF(box), flags);
        painter.setPen(pen);
        return;
    }
    if (!laid && selected)
        selection.emplace(dc, *selected);
    DrawClipped(dc, text, box, bound, flags, laid.get());
}

} // namespace

void SetMeasuredTextAlwaysClipped(bool on) {
    alwaysClipped = on;
}

MeasuredTextClip::MeasuredTextClip(Dc& dc, const QRect& rect)
    : m_dc(dc), m_rect(rect), m_members(dc), m_outer(innermostClip) {
    innermostClip = this;
    // At once where waiting could change the pixels: a clip set already, which the rectangle
    // replaces, and a painter off whole pixels, where rectangles intersected before and after
    // they are mapped may differ.
    if (alwaysClipped || dc.Painter().hasClipping() || !OnWholePixels(dc.Painter()))
        Apply();
}

MeasuredTextClip::~MeasuredTextClip() {
    if (m_applied)
        m_dc.Painter().restore();
    m_members.PutBack(m_dc);
    innermostClip = m_outer;
}

void MeasuredTextClip::Apply() {
    if (m_applied)
        return;
    m_applied = true;
    m_dc.Painter().save();
    m_dc.Painter().setClipRect(m_rect);
}

MeasuredTextClip* MeasuredTextClip::PendingOn(Dc& dc) {
    for (MeasuredTextClip* clip = innermostClip; clip; clip = clip->m_outer)
        if (&clip->m_dc.Painter() == &dc.Painter())
            return clip->m_applied ? nullptr : clip;
    return nullptr;
}

void DrawMeasuredText(Dc& dc, const QString& text, const RECT& rect, uint32_t format) {
    DrawMeasured(dc, text, rect, format, alwaysClipped, nullptr);
}

void DrawMeasuredTextClipped(Dc& dc, const QString& text, const RECT& rect, uint32_t format) {
    DrawMeasured(dc, text, rect, format, true, nullptr);
}

void DrawSelectedFontText(Dc& dc, const SelectedFont& font, const QString& text, const RECT& rect,
                          uint32_t format) {
    DrawMeasured(dc, text, rect, format, alwaysClipped, &font);
}
