// The template's picture with its point markers and labels, and dragging the points.
#include "dialogs/tree/MachTemplateDlg.h"

#include <QMouseEvent>
#include <QPainter>

QImage CaptureDcRegion(const QImage& dc, const QRect& rect) {
    return dc.copy(rect.intersected(dc.rect()));
}

CMachTemplatePicture::CMachTemplatePicture(CMachTemplateDlg* dialog, QWidget* parent)
    : QWidget(parent), m_pDialog(dialog) {}

void CMachTemplatePicture::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.drawImage(0, 0, m_pDialog->GetAreaImage());
}

void CMachTemplatePicture::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
}

void CMachTemplatePicture::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}

void CMachTemplatePicture::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
}

QPoint CMachTemplateDlg::PointPixel(const MachineReport::Item& point) const {
    return {m_ImageRect.left() + int((m_ImageRect.width()) * point.m_X),
            m_ImageRect.top() + int((m_ImageRect.height()) * point.m_Y)};
}

void CMachTemplateDlg::DrawPicture() {
    m_AreaImage.fill(Qt::white);
    if (m_pPicture)
        m_pPicture->update();
}

void CMachTemplateDlg::DrawPointMarker(const MachineReport::Item& point, QColor colour,
                                       std::vector<LabelCandidate>& placed) {
    (void)point, (void)colour, (void)placed;
}

CMachTemplateDlg::LabelCandidate
CMachTemplateDlg::ChooseLabelPlace(const QString& name, const std::vector<LabelCandidate>& candidates,
                                   const std::vector<LabelCandidate>& placed) const {
    (void)name, (void)placed;
    return candidates.empty() ? LabelCandidate{} : candidates.front();
}

MachineReport::Item* CMachTemplateDlg::HitTestPoint(QPoint pointer) const {
    (void)pointer;
    return nullptr;
}

void CMachTemplateDlg::OnLButtonDown(QPoint point) {
    (void)point;
}

void CMachTemplateDlg::OnMouseMove(QPoint point) {
    (void)point;
}

void CMachTemplateDlg::OnLButtonUp(QPoint point) {
    (void)point;
}
