/*
 * Draws on a QPainter with the pixel rules and state of a GDI device context. Font, pen and brush
 * live in the painter itself; the position, text colours, background mode, text alignment and
 * polygon fill mode live in Dc. LineTo, PolylineTo and AngleArc start at the position and leave it
 * at their end. The Set and Select methods return the previous value, which the caller passes back
 * to undo the change. ClipRegionGuard narrows the clip until it is released, and two free
 * functions answer GDI's colour and metric queries from Qt.
 */
#include "platform/ui/Dc.h"

#include "core/gui/FontUtils.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace platform::ui {
namespace {

// DT_LEFT and DT_TOP are zero, so they are what is left when no other bit is set. Vertical
// alignment counts only with DT_SINGLELINE and wrapping only without it: DT_CENTER with DT_VCENTER
// alone gives text centred across but at the top. Unless DT_NOPREFIX is set, an ampersand
// underlines the next character instead of being drawn.
int QtTextFlags(uint32_t format) {
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

// GDI draws without smoothing: the hint is off while it lives.
class Aliased {
public:
    explicit Aliased(QPainter& painter)
        : m_painter(painter), m_antialiased(painter.testRenderHint(QPainter::Antialiasing)) {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    ~Aliased() { m_painter.setRenderHint(QPainter::Antialiasing, m_antialiased); }
    Aliased(const Aliased&) = delete;
    Aliased& operator=(const Aliased&) = delete;

private:
    QPainter& m_painter;
    bool m_antialiased;
};

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// The pixels a line from the one point to the other colours, its end point left out: the
// last step along the longer axis is dropped. False for a line of no length.
bool SegmentWithoutEnd(POINT from, POINT to, QLine& segment) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx == 0 && dy == 0)
        return false;
    int endX = to.x;
    int endY = to.y;
    // Stepping along the longer axis keeps the divisor from being zero, as the two differences are
    // not both zero here. From (0,0) to (4,2), endX is 3 and endY is 2 times 3 / 4 = 1.5 rounded
    // to 2, so the segment ends at (3,2). From (0,0) to (1,0) it is the one point (0,0).
    if (std::abs(dx) >= std::abs(dy)) {
        endX -= Sign(dx);
        endY = from.y + int(std::lround(double(dy) * (endX - from.x) / dx));
    } else {
        endY -= Sign(dy);
        endX = from.x + int(std::lround(double(dx) * (endY - from.y) / dy));
    }
    segment = QLine(from.x, from.y, endX, endY);
    return true;
}

} // namespace

QPolygon ToQPolygon(const POINT* points, int count) {
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    return polygon;
}

Dc::Dc(QPainter& painter) : m_painter(painter) {}

void Dc::FillRect(const RECT& rect, const QBrush& brush) {
    if (rect.Width() > 0 && rect.Height() > 0)
        m_painter.fillRect(rect.ToQRect(), brush);
}

void Dc::FrameRect(const RECT& rect, const QBrush& brush) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // Right and bottom lie outside the rectangle: {0, 0, 10, 5} gets its lower strip at row 4 and
    // its right strip at column 9.
    FillRect({rect.left, rect.top, rect.right, rect.top + 1}, brush);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, brush);
    FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, brush);
}

void Dc::Rectangle(const RECT& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const QPen pen = m_painter.pen();
    // A width of 0 is Qt's one-pixel cosmetic pen, so it counts as 1. The edge grows inwards: {0,
    // 0, 10, 10} with a pen of 2 gets a 6 by 6 inside from (2,2) and two nested frames around it.
    // Only the pen's colour and width are used, so a dashed pen gives a solid edge.
    const int penWidth = pen.style() == Qt::NoPen ? 0 : std::max(1, pen.width());
    if (m_painter.brush().style() != Qt::NoBrush)
        m_painter.fillRect(QRect(rect.left + penWidth, rect.top + penWidth, rect.Width() - 2 * penWidth,
                                 rect.Height() - 2 * penWidth),
                           m_painter.brush());
    if (penWidth > 0) {
        const QBrush edge(pen.color());
        for (int i = 0; i < penWidth; ++i)
            FrameRect({rect.left + i, rect.top + i, rect.right - i, rect.bottom - i}, edge);
    }
}

void Dc::LineTo(int x, int y) {
    QLine segment;
    if (SegmentWithoutEnd(m_position, {x, y}, segment)) {
        const Aliased aliased(m_painter);
        m_painter.drawLine(segment);
    }
    // The end pixel was left out, so the next line from here colours it and the join is not drawn
    // twice.
    m_position = {x, y};
}

void Dc::Polyline(const POINT* points, int count) {
    if (!points || count < 2)
        return;
    // One call for the whole chain, each segment cut as LineTo cuts it: a single polyline
    // of Qt's would set other pixels at the joins than the chain does.
    std::vector<QLine> segments;
    segments.reserve(size_t(count - 1));
    QLine segment;
    for (int i = 1; i < count; ++i)
        if (SegmentWithoutEnd(points[i - 1], points[i], segment))
            segments.push_back(segment);
    if (segments.empty())
        return;
    const Aliased aliased(m_painter);
    m_painter.drawLines(segments.data(), int(segments.size()));
}

void Dc::PolylineTo(const POINT* points, int count) {
    if (!points || count < 1)
        return;
    std::vector<POINT> chain;
    chain.reserve(size_t(count) + 1);
    // The position becomes the chain's first point, so a single given point already makes a line.
    chain.push_back(m_position);
    chain.insert(chain.end(), points, points + count);
    Polyline(chain.data(), int(chain.size()));
    m_position = points[count - 1];
}

void Dc::Polygon(const POINT* points, int count) {
    if (!points || count < 2)
        return;
    const Aliased aliased(m_painter);
    m_painter.drawPolygon(ToQPolygon(points, count),
                          m_polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

int Dc::SetPolyFillMode(int mode) {
    // A value other than WINDING is stored as ALTERNATE, so Polygon meets just these two.
    return std::exchange(m_polyFillMode, mode == WINDING ? WINDING : ALTERNATE);
}

void Dc::Ellipse(const RECT& rect) {
    const int left = std::min(rect.left, rect.right);
    const int right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom);
    const int bottom = std::max(rect.top, rect.bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    // Qt's outline covers one pixel more than the box it is given.
    const Aliased aliased(m_painter);
    m_painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Dc::AngleArc(int x, int y, int radius, double startDegrees, double sweepDegrees) {
    if (radius < 0)
        return;
    constexpr double kRadPerDegree = 3.14159265358979323846 / 180.0;
    // The sine is subtracted because angles run anticlockwise while y grows downwards: with centre
    // (100,100) and radius 50, 90 degrees lies at (100,50).
    const auto onArc = [&](double degrees) {
        return QPointF(x + radius * std::cos(degrees * kRadPerDegree),
                       y - radius * std::sin(degrees * kRadPerDegree));
    };
    QPainterPath path(QPointF(m_position.x, m_position.y));
    path.lineTo(onArc(startDegrees));
    path.arcTo(QRectF(x - radius, y - radius, 2.0 * radius, 2.0 * radius), startDegrees, sweepDegrees);
    const Aliased aliased(m_painter);
    m_painter.strokePath(path, m_painter.pen());
    const QPointF end = onArc(startDegrees + sweepDegrees);
    m_position = {int(std::lround(end.x())), int(std::lround(end.y()))};
}

void Dc::BitBlt(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY) {
    StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height);
}

void Dc::StretchBlt(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || source.isNull())
        return;
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    const bool smooth = m_painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode replaces the target pixels, alpha included, instead of blending over them. With
    // smoothing off, a stretch repeats or drops whole pixels, so no mixed colours appear. Both
    // settings are put back below, since the painter is shared with the caller.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.drawImage(QRect(x, y, width, height), source,
                        QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    m_painter.setCompositionMode(mode);
}

void Dc::SetPixel(int x, int y, const QColor& color) {
    const QTransform transform = m_painter.worldTransform();
    if (transform.isIdentity()) {
        // A point clamped to the end of the int range lies on no device, and its one-pixel
        // rectangle would end past that range.
        if (x == std::numeric_limits<int>::max() || y == std::numeric_limits<int>::max())
            return;
        m_painter.fillRect(QRect(x, y, 1, 1), color);
        return;
    }
    // One device pixel where the point lands, as a cosmetic line ends there.
    const QPoint device = transform.map(QPoint(x, y));
    // With the transform lifted the rectangle stays one pixel: at a scale of 3, the point (2,2)
    // lands on (6,6) and would otherwise cover 3 by 3 pixels.
    m_painter.setWorldTransform(QTransform());
    m_painter.fillRect(QRect(device, QSize(1, 1)), color);
    m_painter.setWorldTransform(transform);
}

namespace {

// Lines end at CR LF, at a lone CR and at a lone LF, as the system's text drawing has them (a
// stored text keeps only the CR of its CR LF); Qt breaks at LF alone.
QString LinesOf(const QString& text, uint32_t format) {
    if ((format & DT_SINGLELINE) || !text.contains(u'\r'))
        return text;
    QString lines = text;
    // The pair goes first; the other way round its CR would become a second LF, and each CR LF
    // would gain an empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

} // namespace

int Dc::DrawText(const QString& original, RECT& rect, uint32_t format) {
    const QString text = LinesOf(original, format);
    const int flags = QtTextFlags(format);
    const QRect box = rect.ToQRect();
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    // Measured from the top; a single line is never wrapped.
    const int measureWidth = (format & DT_SINGLELINE) ? 0x7fffff : std::max(1, box.width());
    const int measureFlags = (flags & ~(Qt::AlignVCenter | Qt::AlignBottom)) | Qt::AlignTop;
    const QRect needed =
        metrics.boundingRect(QRect(box.left(), box.top(), measureWidth, 0x7fffff), measureFlags, text);
    if (format & DT_CALCRECT) {
        rect.right = rect.left + needed.width();
        rect.bottom = rect.top + needed.height();
        return needed.height();
    }
    DrawTextUnmeasured(text, rect, format);
    // The height is that of the whole text, also when the clip or the ellipsis hid part of it.
    return needed.height();
}

void Dc::DrawTextUnmeasured(const QString& original, const RECT& rect, uint32_t format) {
    if (format & DT_CALCRECT)
        return;
    const QString text = LinesOf(original, format);
    const int flags = QtTextFlags(format);
    const QRect box = rect.ToQRect();
    const bool clip = !(format & DT_NOCLIP);
    // The flags are passed so that a mnemonic ampersand, which is not drawn, takes no width when
    // the text is cut.
    const QString shown = (format & DT_END_ELLIPSIS)
                              ? QFontMetrics(m_painter.font(), m_painter.device())
                                    .elidedText(text, Qt::ElideRight, std::max(0, box.width()), flags)
                              : text;
    // The restore below undoes the clip and the pen, so neither the text colour nor the box's clip
    // reaches later drawing.
    m_painter.save();
    if (clip)
        m_painter.setClipRect(box, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QRect drawn;
    if (m_bkMode == OPAQUE) {
        // The background covers the text's own bounds and not the whole box, and it must be filled
        // before the text is drawn over it.
        drawn = m_painter.boundingRect(box, flags, shown);
        m_painter.fillRect(drawn, m_bkColor);
    }
    m_painter.setPen(m_textColor);
    m_painter.drawText(box, flags, shown, &drawn);
    m_painter.restore();
}

QSize Dc::GetTextExtent(const QString& text) const {
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void Dc::GetTextMetrics(TEXTMETRICW& tm) const {
    const QFont& font = m_painter.font();
    const QFontMetrics metrics(font, m_painter.device());
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // A font sized in points reports -1 here, so QFontInfo gives the pixels it resolves to. What
    // the height has beyond that is internal leading: ascent 12, descent 4 and pixel size 13 give
    // 16 - 13 = 3.
    const int pixelSize = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    tm.tmInternalLeading = tm.tmHeight - pixelSize;
    tm.tmExternalLeading = metrics.leading();
    tm.tmAveCharWidth = metrics.averageCharWidth();
    tm.tmMaxCharWidth = metrics.maxWidth();
}

// The alignment says which point of the text (x, y) is. No rectangle clips the text, and the
// position is neither used nor moved.
void Dc::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.ascent() + metrics.descent();
    // TA_CENTER holds the bit of TA_RIGHT, TA_BASELINE that of TA_BOTTOM.
    const int left = (m_textAlign & TA_CENTER) == TA_CENTER ? x - width / 2
                     : (m_textAlign & TA_RIGHT)             ? x - width
                                                            : x;
    // At y 50 with ascent 12 and descent 4, the top is 38 for TA_BASELINE, 34 for TA_BOTTOM and 50
    // otherwise. The whole mask is compared first, or baseline text would be taken for bottom
    // text.
    const int top = (m_textAlign & TA_BASELINE) == TA_BASELINE ? y - metrics.ascent()
                    : (m_textAlign & TA_BOTTOM)                ? y - height
                                                               : y;
    if (m_bkMode == OPAQUE)
        m_painter.fillRect(QRect(left, top, width, height), m_bkColor);
    // Text is drawn with the pen, so the caller's pen is kept and put back after it.
    const QPen pen = m_painter.pen();
    m_painter.setPen(m_textColor);
    m_painter.drawText(QPoint(left, top + metrics.ascent()), text);
    m_painter.setPen(pen);
}

uint32_t Dc::SetTextAlign(uint32_t align) {
    return std::exchange(m_textAlign, align);
}

int Dc::SetBkMode(int mode) {
    return std::exchange(m_bkMode, mode);
}
QColor Dc::SetBkColor(const QColor& color) {
    return std::exchange(m_bkColor, color);
}
QColor Dc::SetTextColor(const QColor& color) {
    return std::exchange(m_textColor, color);
}

QFont Dc::SelectFont(const QFont& font) {
    QFont previous = m_painter.font();
    m_painter.setFont(font);
    return previous;
}

QFont Dc::SelectFont(const LOGFONTW& logFont) {
    return SelectFont(QFontFromLogFont(logFont));
}

QPen Dc::SelectPen(const QPen& pen) {
    QPen previous = m_painter.pen();
    m_painter.setPen(pen);
    return previous;
}

QBrush Dc::SelectBrush(const QBrush& brush) {
    QBrush previous = m_painter.brush();
    m_painter.setBrush(brush);
    return previous;
}

// A null dc or an empty rectangle leaves the guard idle: later drawing is then not clipped by it
// at all, rather than clipped to nothing.
ClipRegionGuard::ClipRegionGuard(Dc* dc, const RECT& rect, bool elliptic) {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Out by one pixel on the right and bottom, so the rectangle's last column and row are in.
    const QRect area(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    Select(dc, QRegion(area, elliptic ? QRegion::Ellipse : QRegion::Rectangle));
}

ClipRegionGuard::ClipRegionGuard(Dc* dc, const std::vector<POINT>& points) {
    if (!dc || points.size() < 3)
        return;
    // The odd-even rule holds here whatever fill mode the Dc has, so a part the outline winds
    // round twice lies outside.
    Select(dc, QRegion(ToQPolygon(points.data(), int(points.size())), Qt::OddEvenFill));
}

void ClipRegionGuard::Select(Dc* dc, const QRegion& region) {
    m_pPainter = &dc->Painter();
    // The old clip is read before the new one is set. It is in logical coordinates, so it comes
    // back as the same area only if the world transform is then the same as now. Nested guards
    // must be released innermost first, or the inner one would put the outer clip back.
    m_hadClip = m_pPainter->hasClipping();
    m_previous = m_pPainter->clipRegion();
    m_pPainter->setClipRegion(region, m_hadClip ? Qt::IntersectClip : Qt::ReplaceClip);
    m_bClipping = true;
}

ClipRegionGuard::~ClipRegionGuard() {
    Release();
}

// May run early; the flag then makes the destructor's call do nothing. Otherwise the painter must
// outlive the guard, which still reaches it through the pointer.
bool ClipRegionGuard::Release() {
    if (!m_bClipping)
        return true;
    m_bClipping = false;
    // Without an earlier clip, clipping is turned off; setting the saved empty region would hide
    // later drawing.
    if (m_hadClip)
        m_pPainter->setClipRegion(m_previous);
    else
        m_pPainter->setClipping(false);
    return true;
}

COLORREF GetSysColor(int index) {
    // The palette is read at each call, so a change of theme shows at the next one. Several
    // indices share a palette role, such as COLOR_MENU and COLOR_SCROLLBAR with the button's.
    const QPalette palette = QGuiApplication::palette();
    QColor color;
    switch (index) {
    case COLOR_WINDOW:
        color = palette.color(QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
        color = palette.color(QPalette::WindowText);
        break;
    case COLOR_HIGHLIGHT:
    case COLOR_ACTIVECAPTION:
    case COLOR_GRADIENTACTIVECAPTION:
    case COLOR_MENUHILIGHT:
        color = palette.color(QPalette::Highlight);
        break;
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_CAPTIONTEXT:
        color = palette.color(QPalette::HighlightedText);
        break;
    case COLOR_GRAYTEXT:
    case COLOR_INACTIVECAPTIONTEXT:
        color = palette.color(QPalette::Disabled, QPalette::Text);
        break;
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_SCROLLBAR:
        color = palette.color(QPalette::Button);
        break;
    case COLOR_BTNTEXT:
        color = palette.color(QPalette::ButtonText);
        break;
    case COLOR_BTNSHADOW:
    case COLOR_APPWORKSPACE:
        color = palette.color(QPalette::Dark);
        break;
    case COLOR_BTNHIGHLIGHT:
        color = palette.color(QPalette::Light);
        break;
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWFRAME:
        color = palette.color(QPalette::Shadow);
        break;
    case COLOR_3DLIGHT:
        color = palette.color(QPalette::Midlight);
        break;
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
    case COLOR_INACTIVECAPTION:
    case COLOR_GRADIENTINACTIVECAPTION:
        color = palette.color(QPalette::Mid);
        break;
    case COLOR_INFOTEXT:
        color = palette.color(QPalette::ToolTipText);
        break;
    case COLOR_INFOBK:
        color = palette.color(QPalette::ToolTipBase);
        break;
    case COLOR_HOTLIGHT:
        color = palette.color(QPalette::Link);
        break;
    case COLOR_BACKGROUND:
        color = palette.color(QPalette::Window);
        break;
    default:
        // An index not listed gives 0, which is also black, so the caller cannot tell the two
        // apart.
        return 0;
    }
    return RefFromColor(color);
}

int GetSystemMetrics(int index) {
    QStyle* style = QApplication::style();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The style is asked without a widget or option, so it gives its general value; without a
    // style the answer is 0.
    const auto metric = [style](QStyle::PixelMetric m) { return style ? style->pixelMetric(m) : 0; };
    switch (index) {
    case SM_CXSCREEN:
        return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
        return screen ? screen->geometry().height() : 0;
    case SM_CXFULLSCREEN:
        return screen ? screen->availableGeometry().width() : 0;
    case SM_CYFULLSCREEN:
        return screen ? screen->availableGeometry().height() : 0;
    case SM_CXVIRTUALSCREEN:
        return screen ? screen->virtualGeometry().width() : 0;
    case SM_CYVIRTUALSCREEN:
        return screen ? screen->virtualGeometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return metric(QStyle::PM_ScrollBarExtent);
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return metric(QStyle::PM_ScrollBarSliderMin);
    case SM_CYCAPTION:
        return metric(QStyle::PM_TitleBarHeight);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return metric(QStyle::PM_DefaultFrameWidth);
    case SM_CXFRAME:
    case SM_CYFRAME:
        return metric(QStyle::PM_MdiSubWindowFrameWidth);
    case SM_CXICON:
    case SM_CYICON:
        return metric(QStyle::PM_LargeIconSize);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return metric(QStyle::PM_SmallIconSize);
    case SM_CYMENU:
        // One line of the application's font with a margin and a panel edge above and below: font
        // height 16, margin 2 and edge 1 give 16 + 4 + 2 = 22.
        return QFontMetrics(QApplication::font()).height() + 2 * metric(QStyle::PM_MenuBarVMargin) +
               2 * metric(QStyle::PM_MenuBarPanelWidth);
    case SM_CXMENUCHECK:
        return metric(QStyle::PM_IndicatorWidth);
    case SM_CYMENUCHECK:
        return metric(QStyle::PM_IndicatorHeight);
    case SM_CXDRAG:
    case SM_CYDRAG:
        return QApplication::startDragDistance();
    default:
        return 0;
    }
}

} // namespace platform::ui
