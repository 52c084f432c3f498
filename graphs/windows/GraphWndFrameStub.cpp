// Plain frame and image-output bodies that the window base runs on until the frame's own
// source lands; the whole file goes then.
#include "graphs/windows/GraphWnd.h"

#include <QMouseEvent>
#include <QPainter>

bool IGraphWnd::SaveImageAs() {
    return true;
}

int IGraphWnd::PrintGraph() {
    return 1;
}

void IGraphWnd::OnNcPaint() {
    QPainter painter(this);
    const QPoint origin = GetClientOrigin();
    const RECT client = GetClientRect();
    // The frame is the whole window less the client area; without this clip the fill below would
    // paint over the client.
    QRegion frame(rect());
    frame -= QRegion(QRect(origin, QSize(client.Width(), client.Height())));
    painter.setClipRegion(frame);
    painter.fillRect(rect(), HasFocus() ? QColor(133, 182, 246) : QColor(221, 231, 245));
    painter.fillRect(GetCloseBoxRect(), QColor(199, 81, 81));
    DrawCaptionText(painter);
}

void IGraphWnd::DrawCaptionText(QPainter& painter) {
    painter.setFont(GetCaptionFont());
    painter.drawText(GetCaptionTextRect(), Qt::AlignVCenter, userCaption.isEmpty() ? titleText : userCaption);
}

void IGraphWnd::OnNcLButtonDown(int, POINT) {
    raise();
    setFocus();
}

void IGraphWnd::OnNcRButtonDown(int, POINT) {}

QRect IGraphWnd::GetCaptionBandRect() const {
    // The two corners are inclusive, hence the -1: with a width of 300, a border of 4 and a client
    // origin at y 30 they are (0, 0) and (295, 25), a band 296 wide and 26 high.
    const int b = GetBorderWidth();
    return QRect(QPoint(0, 0), QPoint(width() - b - 1, GetClientOrigin().y() - b - 1));
}

QRect IGraphWnd::GetCloseBoxRect() const {
    QRect band = GetCaptionBandRect();
    // QRect::right() is the last pixel inside, so a box 20 wide in a band ending at 295 starts at
    // 276.
    band.setLeft(band.right() + 1 - kCloseBoxWidth);
    return band;
}

QRect IGraphWnd::GetCaptionTextRect() const {
    const int b = GetBorderWidth();
    // Leaves a gap of one border width between the text and the close box.
    return QRect(QPoint(b, b), QPoint(width() - kCloseBoxWidth - 2 * b - 1, GetClientOrigin().y() - 1));
}

void IGraphWnd::SetPrinterProvider(PrinterProvider) {}

void IGraphWnd::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
}

void IGraphWnd::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}

void IGraphWnd::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
}

void IGraphWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    // Everything above the client origin counts as caption; a left double click there does not
    // reach QWidget.
    if (event->button() == Qt::LeftButton && event->position().y() < GetClientOrigin().y())
        OnNcLButtonDblClk();
    else
        QWidget::mouseDoubleClickEvent(event);
}
