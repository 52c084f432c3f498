/*
 * Computes where a scaled picture goes and paints it there for two controls. Both keep a copy
 * keyed by KeyOutMagenta, so the caller's QImage need not outlive the call. CMyCanvas renders into
 * m_memory when the picture or its size changes and its paintEvent only copies the result, whereas
 * CMyImageButton runs DrawPreview at each paint.
 */
#include "controls/ImagePreview.h"

#include "controls/ImageButton.h"
#include "core/NumericUtils.h"

#include <QPainter>

// Tries both full-side fits and takes the one that stays inside: 40x20 in 100x80 gives a height of
// 50 at full width and a width of 160 at full height, so the result is (0, 15, 100, 50).
QRect PreviewPlacement(int W, int H, int w, int h) {
    if (w <= 0 || h <= 0)
        return {0, 0, W, H};
    const int heightAtFullWidth = RoundToInt(double(W) * h / w);
    const int widthAtFullHeight = RoundToInt(double(H) * w / h);
    bool fullWidth = false;
    if (widthAtFullHeight > W) {
        if (heightAtFullWidth > H)
            return {0, 0, W, H};
        fullWidth = true;
    } else if (heightAtFullWidth > H) {
        fullWidth = false;
    } else {
        fullWidth = w > h;
    }
    if (fullWidth)
        return {0, RoundToInt((H - heightAtFullWidth) / 2.0), W, heightAtFullWidth};
    return {RoundToInt((W - widthAtFullHeight) / 2.0), 0, widthAtFullHeight, H};
}

void DrawPreview(QPainter& painter, const QRect& rect, const QImage* keyed) {
    painter.fillRect(rect, Qt::white);
    if (keyed && !keyed->isNull()) {
        const QRect place = PreviewPlacement(rect.width(), rect.height(), keyed->width(), keyed->height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place.translated(rect.topLeft()), *keyed);
        painter.restore();
    }
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle, hence the
    // shrink by one.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

CMyCanvas::CMyCanvas(QWidget* parent) : Wnd<QWidget>(parent) {}

void CMyCanvas::ShowImage(const QImage* picture) {
    m_hasPicture = picture && !picture->isNull();
    m_keyed = m_hasPicture ? KeyOutMagenta(*picture) : QImage();
    if (width() > 0 && height() > 0) {
        if (m_memory.size() != size())
            m_memory = QImage(size(), QImage::Format_RGB32);
        QPainter painter(&m_memory);
        DrawPreview(painter, m_memory.rect(), m_hasPicture ? &m_keyed : nullptr);
    }
    update();
}

void CMyCanvas::resizeEvent(QResizeEvent* event) {
    Wnd<QWidget>::resizeEvent(event);
    // The keyed copy stands in for the caller's picture, which may be gone by now; KeyOutMagenta
    // returns before m_keyed is overwritten.
    ShowImage(m_hasPicture ? &m_keyed : nullptr);
}

void CMyCanvas::paintEvent(QPaintEvent*) {
    if (m_memory.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_memory);
}

CMyImageButton::CMyImageButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setAutoDefault(false);
}

void CMyImageButton::SetImage(const QImage* picture) {
    m_keyed = picture && !picture->isNull() ? KeyOutMagenta(*picture) : QImage();
    update();
}

void CMyImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPreview(painter, rect(), HasImage() ? &m_keyed : nullptr);
}
