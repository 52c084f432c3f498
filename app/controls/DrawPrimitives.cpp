#include "app/controls/DrawPrimitives.h"

#include <QFontMetrics>
#include <QPainter>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Saves the painter's state for the call and puts it back.
class PainterState {
public:
    explicit PainterState(Dc& dc) : m_painter(dc.Painter()) { m_painter.save(); }
    ~PainterState() { m_painter.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& m_painter;
};

// A rectangle whose right and bottom pixels are part of it.
QRect Inclusive(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
}

// The outline through the pixels left..right and top..bottom.
void StrokeInclusive(QPainter& painter, int left, int top, int right, int bottom) {
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, right - left, bottom - top));
}

} // namespace

void DrawRectOutline(Dc* dc, const RECT& rect, const QPen* pen) {
    if (!dc || !pen)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(*pen);
    StrokeInclusive(painter, rect.left, rect.top, rect.right, rect.bottom);
}

void FillRectWithColor(Dc* dc, const RECT& rect, COLORREF color) {
    if (!dc)
        return;
    PainterState state(*dc);
    dc->Painter().fillRect(Inclusive(rect), ColorFromRef(color));
}

void DrawRectWithPenAndBrush(Dc* dc, const RECT& rect, const QPen* pen, const QBrush* brush) {
    if (!dc || !pen || !brush)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(Inclusive(rect), *brush);
    painter.setPen(*pen);
    StrokeInclusive(painter, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawSmoothLine(Dc* dc, POINT from, POINT to, COLORREF color, float width) {
    if (!dc)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ColorFromRef(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void DrawFilledCircle(Dc* dc, COLORREF outline, COLORREF fill, POINT centre, int radius, int penWidth) {
    if (!dc)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(centre.x - radius, centre.y - radius, 2.0 * radius, 2.0 * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorFromRef(fill));
    painter.drawEllipse(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ColorFromRef(outline), penWidth));
    painter.drawEllipse(box);
}

int MeasureTextExtent(Dc* dc, const QFont* font, const QString& text, QSize& size) {
    size = QSize();
    if (!dc || !font || text.isEmpty())
        return 0;
    const QFontMetrics metrics(*font, dc->Painter().device());
    size = QSize(metrics.horizontalAdvance(text), metrics.height());
    return 1;
}

bool FillRectColor(Dc* dc, const RECT& rect, COLORREF color, bool extend) {
    if (!dc)
        return false;
    RECT r = rect;
    if (extend) {
        ++r.right;
        ++r.bottom;
    }
    PainterState state(*dc);
    dc->Painter().fillRect(r.ToQRect(), ColorFromRef(color));
    return true;
}

bool DrawRectFrame(Dc* dc, const RECT& rect, COLORREF color, bool extend, int penWidth) {
    if (!dc)
        return false;
    RECT r = rect;
    if (extend) {
        ++r.right;
        ++r.bottom;
    }
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The stroke lies inside the rectangle, as a frame drawn with an inside pen does.
    const int w = std::max(1, penWidth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorFromRef(color));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return true;
    const QRegion outer(r.left, r.top, width, height);
    const QRegion inner(r.left + w, r.top + w, std::max(0, width - 2 * w), std::max(0, height - 2 * w));
    for (const QRect& band : outer.subtracted(inner))
        painter.drawRect(band);
    return true;
}
