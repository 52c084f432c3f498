/*
 * Paints the bar either live, through QScrollBar, or from a kept image that is redrawn when the
 * Shown values differ from the last ones.
 */
#include "dataviewer/layout/DvKeptScrollBar.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

void DvKeptScrollBar::paintEvent(QPaintEvent* event) {
    if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton) {
        // Dropping the picture makes the first paint after the mouse has gone draw a fresh one.
        m_Picture = QImage();
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    QPainter painter(this);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Shown shown{size(),           ratio,      int(option.state), minimum(),           maximum(),
                      sliderPosition(), pageStep(), style(),           palette().cacheKey()};
    if (m_Picture.isNull() || !(shown == m_Shown)) {
        // Sized in device pixels to stay sharp on scaled screens: a 20 x 200 bar at ratio 1.5 gets
        // a 30 x 300 image.
        m_Picture = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_Picture.setDevicePixelRatio(ratio);
        m_Picture.fill(Qt::transparent);
        QPainter into(&m_Picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &into, this);
        m_Shown = shown;
    }
    painter.drawImage(QPoint(0, 0), m_Picture);
}
