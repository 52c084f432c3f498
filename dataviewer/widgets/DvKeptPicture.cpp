/*
 * Renders a part of a widget into an off-screen image and copies that image on later calls. A
 * changed box size or pixel ratio is not noticed here, so the caller has to set renew for these as
 * well.
 */
#include "dataviewer/widgets/DvKeptPicture.h"

#include "platform/ui/Dc.h"

#include <QPainter>

void DvKeptPicture::Draw(platform::ui::Dc* target, const QPoint& origin, const QRect& box, bool renew,
                         const std::function<void(platform::ui::Dc& picture)>& draw) {
    QPainter& painter = target->Painter();
    if (m_Image.isNull() || renew) {
        QPaintDevice* device = painter.device();
        const qreal ratio = TargetRatio(target);
        // A box of 100 by 20 at ratio 1.5 gets 150 by 30 pixels and is still drawn as 100 by 20.
        m_Image = QImage((QSizeF(box.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_Image.setDevicePixelRatio(ratio);
        if (device) {
            // Text is measured as on the target: the picture takes its resolution.
            m_Image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
            m_Image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        }
        // A new QImage holds undefined pixels until it is filled.
        m_Image.fill(Qt::transparent);
        QPainter into(&m_Image);
        // Lets draw keep using the box's own coordinates.
        into.translate(-box.topLeft());
        platform::ui::Dc picture(into);
        draw(picture);
    }
    painter.drawImage(origin + box.topLeft(), m_Image);
}

qreal DvKeptPicture::TargetRatio(platform::ui::Dc* target) {
    QPaintDevice* device = target->Painter().device();
    return device ? device->devicePixelRatioF() : 1.0;
}
