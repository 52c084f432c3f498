/*
 * Draws a push button as a pipette beside a box in the held colour, and replaces that colour with
 * the one the user picks. A left release inside the pressed button opens the chooser, stores a
 * valid answer, repaints and only then emits clicked, so a slot on that signal already reads the
 * new colour. The chooser is a single static object shared by all these buttons.
 */
#include "graphs/data/ColorButtonPicker.h"

#include "controls/GraphStyleSet.h"
#include "core/gui/ImageUtils.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

CColorButtonPicker::ColorChooser& Chooser() {
    static CColorButtonPicker::ColorChooser chooser;
    return chooser;
}

QColor RunColorDialog(const QColor& initial, QWidget* parent) {
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled dialog still holds what the user pointed at last; the colour stays.
    return dialog.exec() == QDialog::Accepted ? dialog.currentColor() : initial;
}

// COLORREF keeps red in the lowest byte: 0x204080 gives red 0x80, green 0x40 and blue 0x20.
// ToColorRef packs the bytes in the same order.
QColor ToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF ToColorRef(const QColor& c) {
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

} // namespace

CColorButtonPicker::CColorButtonPicker(QWidget* parent) : QPushButton(parent), m_Color(ToColorRef(Qt::red)) {}

void CColorButtonPicker::SetColorChooser(ColorChooser chooser) {
    Chooser() = std::move(chooser);
}

void CColorButtonPicker::SetColor(COLORREF color) {
    m_Color = color;
    repaint();
}

void CColorButtonPicker::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    DrawItem(painter, rect(), hasFocus());
}

void CColorButtonPicker::DrawItem(QPainter& painter, const QRect& item, bool focus) {
    const int w = item.width();
    const int h = item.height();
    const QPen& frame = g_FixedGdiSet.penFrame.IsNull() ? QPen(Qt::gray) : g_FixedGdiSet.penFrame.Get();
    const QBrush& background =
        g_FixedGdiSet.brControlBg.IsNull() ? palette().button() : g_FixedGdiSet.brControlBg.Get();
    // Each step sets its own pen and brush and gives the previous ones back.
    painter.save();
    painter.fillRect(item, background);
    painter.setPen(frame);
    painter.setBrush(Qt::white);
    // A one-pixel pen draws one pixel beyond the given size, so the size is reduced by one to keep
    // the frame inside the item.
    painter.drawRect(QRect(item.topLeft(), QSize(w - 1, h - 1)));
    painter.restore();

    static std::unique_ptr<QImage> pipette;
    static bool tried = false;
    // The load is tried once for all buttons. After a failure the button is painted without the
    // pipette instead of reading the resource again at each paint.
    if (!tried) {
        tried = true;
        LoadBitmapFromResource(507, QStringLiteral("PNG"), pipette);
    }
    if (pipette && h > 4)
        painter.drawImage(QRect(item.left() + 2, item.top() + 2, h - 4, h - 4), *pipette);

    painter.save();
    painter.setPen(frame);
    painter.setBrush(ToQColor(m_Color));
    // The box from (H - 1, 2) up to, not including, (W - 2, H - 2).
    painter.drawRect(
        QRect(QPoint(item.left() + h - 1, item.top() + 2), QPoint(item.left() + w - 3, item.top() + h - 3)));
    painter.restore();

    // The dotted focus mark lies two pixels inside the colour box on every side.
    if (focus) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(item.left() + h + 1, item.top() + 4),
                               QPoint(item.left() + w - 5, item.top() + h - 5)));
        painter.restore();
    }
}

void CColorButtonPicker::mouseReleaseEvent(QMouseEvent* event) {
    // The base class gets every other release. An accepted click must bypass it, because it would
    // emit clicked before the colour was chosen.
    if (event->button() != Qt::LeftButton || !isDown() || !rect().contains(event->position().toPoint())) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    setDown(false);
    event->accept();
    OnLButtonUp();
}

void CColorButtonPicker::OnLButtonUp() {
    const QColor chosen =
        Chooser() ? Chooser()(ToQColor(m_Color), this) : RunColorDialog(ToQColor(m_Color), this);
    // An invalid colour from the chooser keeps the old one; clicked follows either way.
    if (chosen.isValid())
        SetColor(ToColorRef(chosen));
    // The default handling: the click reaches the parent.
    emit clicked(false);
}
