/*
 * Shows a single resource picture as a button. Loading keeps a second copy with the magenta keyed
 * out, and painting scales only that copy, so the keying is done once per load and not on each
 * repaint. Until a load succeeds, painting draws nothing.
 */
#include "controls/ImageButton.h"

#include "core/ImageGeometry.h"
#include "core/gui/ImageUtils.h"
#include "platform/ui/Wnd.h"

#include <QImage>
#include <QPainter>

QImage KeyOutMagenta(const QImage& picture) {
    // The 32-bit format lets each scan line be read as QRgb values. Only an exact match is cleared
    // below, so a near-magenta pixel such as (254, 0, 255) stays visible.
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if (line[x] == qRgba(255, 0, 255, 255))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    // A picture is never the button that Enter presses.
    setAutoDefault(false);
}

// Defined here because the header only forward-declares QImage, and unique_ptr needs the complete
// type to delete it.
CImageButton::~CImageButton() = default;

bool CImageButton::LoadImage(int resourceId, const QString& resourceType) {
    if (m_pPicture || !LoadBitmapFromResource(resourceId, resourceType, m_pPicture))
        return false;
    m_pKeyed = std::make_unique<QImage>(KeyOutMagenta(*m_pPicture));
    update();
    return true;
}

CImageButton* CImageButton::ReplaceControl(QWidget* placeholder) {
    if (!placeholder)
        return nullptr;
    return platform::ui::ReplaceDialogControl(placeholder, new CImageButton(placeholder->parentWidget()));
}

void CImageButton::paintEvent(QPaintEvent*) {
    if (!m_pKeyed || m_pKeyed->isNull())
        return;
    const QRect client = rect();
    int width = 0, height = 0;
    if (!FitSizeKeepAspect(client.width(), client.height(), m_pKeyed->width(), m_pKeyed->height(), width,
                           height))
        return;
    // The rectangle's right and bottom are one past its last pixel, as the windows count.
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    // With a client 100 wide starting at 0 and a fitted width of 51, left is 50 - 25 = 25.
    const int left = (client.left() + right) / 2 - width / 2;
    const int top = (client.top() + bottom) / 2 - height / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(left, top, width, height), *m_pKeyed);
}
