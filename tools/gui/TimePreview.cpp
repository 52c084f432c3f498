/*
 * Draws a copied run of samples as one polyline stretched over the widget, with a vertical marker
 * line on top. The setters store values and ask for a repaint, and painting works out the whole
 * picture from them again. An owner that writes the public marker or colours directly has to call
 * update() itself.
 */
#include "tools/gui/TimePreview.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstring>

QColor ColorRefToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

CTimePreview::CTimePreview(QWidget* parent) : Wnd<QWidget>(parent) {
    // Every pixel is painted, so nothing is erased first and nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTimePreview::SetSamples(const double* samples, int count, double spacing) {
    count = std::max(0, count);
    // The buffer does not shrink, so values past m_count may be left over from a longer run.
    if (static_cast<size_t>(count) > m_samples.size())
        m_samples.resize(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(m_samples.data(), samples, sizeof(double) * static_cast<size_t>(count));
    m_count = count;
    m_spacing = spacing;
    update();
}

void CTimePreview::MarkEnd() {
    const int end = width();
    if (marker == end)
        return;
    marker = end;
    update();
}

void CTimePreview::paintEvent(QPaintEvent*) {
    ++m_paintCount;
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), ColorRefToQColor(backgroundColour));
    if (m_count > 0) {
        const auto [lo, hi] = std::minmax_element(m_samples.begin(), m_samples.begin() + m_count);
        const double min = *lo, max = *hi;
        // A constant run has no range to divide by and is drawn flat along the bottom. Otherwise,
        // with h 50 and values from -1 to 1, f is 25 and a 0 lands on y 25.
        const double f = max == min ? 1.0 : h / (max - min);
        QPolygon points(m_count);
        points.setPoint(0, 0, h - static_cast<int>((m_samples[0] - min) * f));
        // The product needs 64 bits: sample 3,000,000 at width 800 gives 2.4 billion.
        for (int i = 1; i < m_count; ++i)
            points.setPoint(i, static_cast<int>(static_cast<int64_t>(i) * w / m_count),
                            h - static_cast<int>((m_samples[size_t(i)] - min) * f));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ColorRefToQColor(lineColour), 1, Qt::SolidLine));
        painter.drawPolyline(points);
    }
    if (marker >= 0) {
        painter.setPen(QPen(ColorRefToQColor(markerColour), 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(marker, 0), QPointF(marker, h));
    }
}
