// The template's picture with its point markers and labels, and dragging the points.
#include "dialogs/tree/MachTemplateDlg.h"

#include "controls/GraphStyleSet.h"
#include "platform/ui/Dc.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A reader takes X or Y of -1 or less for a group: a drop never gives such a value.
constexpr double kLowestDrop = -0.99;
// How far (horizontal plus vertical pixels) a press may lie from a point to take it.
constexpr int kHitDistance = 50;
constexpr int kCrossHalf = 5;
constexpr int kDragMargin = 5;
constexpr int kDragCircleRadius = 5;

QFont LabelFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool Intersects(const CMachTemplateDlg::LabelCandidate& a, const CMachTemplateDlg::LabelCandidate& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t OverlapArea(const CMachTemplateDlg::LabelCandidate& a, const CMachTemplateDlg::LabelCandidate& b) {
    return (std::min(a.right, b.right) - std::max(a.left, b.left)) *
           (std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

// The sum of the blue, green and red bytes of the captured pixels inside the rectangle.
int32_t Brightness(const QImage& capture, const CMachTemplateDlg::LabelCandidate& c) {
    const int left = std::max(c.left, 0), right = std::min(c.right, capture.width());
    const int top = std::max(c.top, 0), bottom = std::min(c.bottom, capture.height());
    int32_t score = 0;
    for (int y = top; y < bottom; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(capture.constScanLine(y));
        for (int x = left; x < right; ++x)
            score += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]);
    }
    return score;
}

double RelativeDrop(int drop, int from, int length) {
    const double value = double(drop - from) / double(length);
    return value <= -1.0 ? kLowestDrop : value;
}

} // namespace

QImage CaptureDcRegion(const QImage& dc, const QRect& rect) {
    const QRect clipped = rect.intersected(dc.rect());
    // copy() of an empty rectangle would give the whole image.
    if (clipped.isEmpty())
        return QImage();
    return dc.copy(clipped).convertToFormat(QImage::Format_RGB32);
}

CMachTemplatePicture::CMachTemplatePicture(CMachTemplateDlg* dialog, QWidget* parent)
    : QWidget(parent), m_pDialog(dialog) {}

void CMachTemplatePicture::paintEvent(QPaintEvent* event) {
    (void)event;
    // The last drawing, also after the area was covered.
    QPainter painter(this);
    painter.drawImage(0, 0, m_pDialog->GetAreaImage());
}

void CMachTemplatePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pDialog->OnLButtonDown(mapTo(m_pDialog, event->position().toPoint()));
    QWidget::mousePressEvent(event);
}

void CMachTemplatePicture::mouseMoveEvent(QMouseEvent* event) {
    m_pDialog->OnMouseMove(mapTo(m_pDialog, event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CMachTemplatePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pDialog->OnLButtonUp(mapTo(m_pDialog, event->position().toPoint()));
    QWidget::mouseReleaseEvent(event);
}

QPoint CMachTemplateDlg::PointPixel(const MachineReport::Item& point) const {
    return {m_ImageRect.left() + int((m_ImageRect.width()) * point.m_X),
            m_ImageRect.top() + int((m_ImageRect.height()) * point.m_Y)};
}

void CMachTemplateDlg::DrawPicture() {
    // The area follows the frame, so that a drawing always covers it.
    if (m_pPicture)
        m_AreaRect = QRect(QPoint(0, 0), m_pPicture->size());
    const int width = m_AreaRect.width(), height = m_AreaRect.height();
    if (m_AreaImage.size() != m_AreaRect.size() ||
        m_AreaImage.format() != QImage::Format_ARGB32_Premultiplied) {
        m_AreaImage = QImage(m_AreaRect.size(), QImage::Format_ARGB32_Premultiplied);
        m_AreaImage.setDevicePixelRatio(1.0);
    }
    m_AreaImage.fill(Qt::white);
    // Nothing to hit or drag until an image is drawn.
    m_ImageRect = QRect();
    QImage image;
    if (m_pCurrent && width > 0 && height > 0) {
        QImageReader reader(m_pCurrent->GetImagePath());
        image = reader.read();
    }
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        // Half transparent over the white area.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = (line[x] & 0x00FFFFFFu) | (128u << 24);
        }
        const double aspect = double(image.width()) / double(image.height());
        const double areaAspect = double(width) / double(height);
        int drawnWidth = width, drawnHeight = height;
        if (areaAspect > aspect)
            drawnWidth = int(height * aspect);
        else if (areaAspect < aspect)
            drawnHeight = int(width / aspect);
        m_ImageRect = QRect((width - drawnWidth) / 2, (height - drawnHeight) / 2, drawnWidth, drawnHeight);
        {
            QPainter painter(&m_AreaImage);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(m_ImageRect, image);
        }
        std::vector<LabelCandidate> placed;
        for (MachineReport::Item* point : m_pCurrent->m_Root.CollectPoints()) {
            if (point->m_bEnabled == 1)
                DrawPointMarker(*point, QColor(0, 0, 0, 255), placed);
        }
    }
    if (width > 0 && height > 0) {
        QPainter target(&m_AreaImage);
        platform::ui::Dc targetDc(target);
        if (m_Offscreen.Create(&targetDc, width, height)) {
            target.end();
            m_Offscreen.GetDC()->Painter().drawImage(0, 0, m_AreaImage);
        }
    }
    if (m_pPicture)
        m_pPicture->update();
}

void CMachTemplateDlg::DrawPointMarker(const MachineReport::Item& point, QColor colour,
                                       std::vector<LabelCandidate>& placed) {
    const QPoint at = PointPixel(point);
    const int x = at.x(), y = at.y();
    const QFont font = LabelFont();
    {
        QPainter painter(&m_AreaImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x - kCrossHalf, y), QPointF(x + kCrossHalf, y));
        painter.drawLine(QPointF(x, y + kCrossHalf), QPointF(x, y - kCrossHalf));
    }
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, point.m_Name);
    const double w = size.width(), h = size.height();
    LabelCandidate base;
    base.left = int(x - w * 0.5);
    base.top = int(y - h * 0.5);
    base.right = int(x + w * 0.5);
    base.bottom = int(y + h * 0.5);

    // The crosses and labels drawn so far count in the scores.
    const QImage capture = CaptureDcRegion(m_AreaImage, QRect(0, 0, m_AreaRect.width(), m_AreaRect.height()));
    struct Shift {
        char letter;
        double dx, dy;
    };
    const Shift shifts[] = {
        {'T', 2, -h * 0.5 - 2}, {'B', 0, h * 0.5 + 5}, {'L', -w * 0.5 - 2, 2}, {'R', w * 0.5 + 6, 2}};
    std::vector<LabelCandidate> candidates;
    for (const Shift& shift : shifts) {
        LabelCandidate c = base;
        const int dx = int(shift.dx), dy = int(shift.dy);
        c.left += dx;
        c.right += dx;
        c.top += dy;
        c.bottom += dy;
        c.tag = QStringLiteral("%1 %2").arg(QString(QLatin1Char(shift.letter)), point.m_Name);
        c.score = capture.isNull() ? 0 : Brightness(capture, c);
        candidates.push_back(c);
    }
    const LabelCandidate chosen = ChooseLabelPlace(point.m_Name, candidates, placed);
    placed.push_back(chosen);

    QPainter painter(&m_AreaImage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(chosen.left, chosen.top, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     point.m_Name);
}

CMachTemplateDlg::LabelCandidate
CMachTemplateDlg::ChooseLabelPlace(const QString& name, const std::vector<LabelCandidate>& candidates,
                                   const std::vector<LabelCandidate>& placed) const {
    (void)name;
    if (candidates.empty())
        return {};
    const int areaLeft = m_AreaRect.left(), areaTop = m_AreaRect.top();
    const int areaRight = areaLeft + m_AreaRect.width(), areaBottom = areaTop + m_AreaRect.height();
    std::vector<LabelCandidate> inside;
    for (const LabelCandidate& c : candidates) {
        if (c.left >= areaLeft && c.top >= areaTop && c.right <= areaRight && c.bottom <= areaBottom)
            inside.push_back(c);
    }
    if (inside.empty())
        return candidates.front();
    std::stable_sort(inside.begin(), inside.end(),
                     [](const LabelCandidate& a, const LabelCandidate& b) { return a.score > b.score; });
    if (placed.empty())
        return inside.front();

    std::vector<LabelCandidate> free, covering;
    for (const LabelCandidate& c : inside) {
        const auto hit = std::find_if(placed.begin(), placed.end(),
                                      [&c](const LabelCandidate& p) { return Intersects(c, p); });
        if (hit == placed.end()) {
            free.push_back(c);
        } else {
            LabelCandidate cover = c;
            cover.score = OverlapArea(c, *hit);
            covering.push_back(cover);
        }
    }
    if (free.empty()) {
        std::stable_sort(covering.begin(), covering.end(),
                         [](const LabelCandidate& a, const LabelCandidate& b) { return a.score < b.score; });
        return covering.front();
    }
    for (const LabelCandidate& c : free) {
        for (const LabelCandidate& p : placed) {
            const int dx = (c.left + c.right) / 2 - (p.left + p.right) / 2;
            const int dy = (c.top + c.bottom) / 2 - (p.top + p.bottom) / 2;
            const int distance = int(std::sqrt(double(dx) * dx + double(dy) * dy));
            const int threshold = ((c.Width() + p.Width()) * 3) / 2;
            if (distance > threshold)
                return c;
        }
    }
    return free.front();
}

MachineReport::Item* CMachTemplateDlg::HitTestPoint(QPoint pointer) const {
    if (!m_pCurrent || !m_pPicture || m_ImageRect.isEmpty())
        return nullptr;
    const QPoint local = m_pPicture->mapFromGlobal(mapToGlobal(pointer));
    MachineReport::Item* nearest = nullptr;
    int nearestDistance = 0;
    for (MachineReport::Item* point : m_pCurrent->m_Root.CollectPoints()) {
        const QPoint at = PointPixel(*point);
        const int distance = std::abs(at.x() - local.x()) + std::abs(at.y() - local.y());
        if (!nearest || distance < nearestDistance) {
            nearest = point;
            nearestDistance = distance;
        }
    }
    return nearest && nearestDistance <= kHitDistance ? nearest : nullptr;
}

// Qt grabs the mouse for the picture area while the button is held.
void CMachTemplateDlg::OnLButtonDown(QPoint point) {
    m_pDragged = HitTestPoint(point);
    m_DragPos.reset();
}

void CMachTemplateDlg::OnMouseMove(QPoint point) {
    if (!m_pDragged || !m_pPicture)
        return;
    const QPoint screen = mapToGlobal(point);
    const QPoint areaOrigin = m_pPicture->mapToGlobal(QPoint(0, 0));
    const QRect inner =
        QRect(areaOrigin, m_AreaRect.size()).adjusted(kDragMargin, kDragMargin, -kDragMargin, -kDragMargin);
    if (!inner.contains(screen))
        return;
    const QPoint at = screen - areaOrigin;
    {
        QPainter painter(&m_AreaImage);
        if (!m_Offscreen.GetBitmap().isNull())
            painter.drawImage(0, 0, m_Offscreen.GetBitmap());
        painter.setPen(QPen(QColorFromColorRef(g_GraphStyleSet.clrCursor), 1, Qt::SolidLine));
        painter.setBrush(QColorFromColorRef(g_GraphStyleSet.clrBand));
        painter.drawEllipse(QRect(at.x() - kDragCircleRadius, at.y() - kDragCircleRadius,
                                  2 * kDragCircleRadius, 2 * kDragCircleRadius));
    }
    m_DragPos = screen;
    m_pPicture->update();
}

void CMachTemplateDlg::OnLButtonUp(QPoint point) {
    (void)point;
    MachineReport::Item* dragged = m_pDragged;
    const std::optional<QPoint> drop = m_DragPos;
    m_pDragged = nullptr;
    m_DragPos.reset();
    if (!dragged || !drop || !m_pPicture || m_ImageRect.isEmpty())
        return;
    const QRect image = m_ImageRect.translated(m_pPicture->mapToGlobal(QPoint(0, 0)));
    dragged->m_X = RelativeDrop(drop->x(), image.left(), image.width());
    dragged->m_Y = RelativeDrop(drop->y(), image.top(), image.height());
    DrawPicture();
}
