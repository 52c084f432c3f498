/*
 * Shows the program's state in the system tray and draws the icons for it, a coloured disc with a
 * white pulse line. CreateTrayIcon gives the factory's object when one is set and a
 * QSystemTrayIcon wrapper otherwise. Add creates the icon, and Modify works only between Add and
 * Remove. For the picture, SeverityImageIndex turns a severity into an index and StatusIcon turns
 * the index into an icon.
 */
#include "tray/TrayIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

class SystemTrayIcon final : public ITrayIcon {
public:
    bool Add(const TrayIconData& data) override {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        m_icon = std::make_unique<QSystemTrayIcon>();
        // The icon is its own context object, so the connection ends with it. onNotify is read at
        // each activation and may be set after Add; reasons other than a double click or the
        // context menu are dropped.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!onNotify)
                                 return;
                             if (reason == QSystemTrayIcon::DoubleClick)
                                 onNotify(kDoubleClick);
                             else if (reason == QSystemTrayIcon::Context)
                                 onNotify(kContextMenu);
                         });
        Apply(data);
        m_icon->show();
        return true;
    }
    bool Modify(const TrayIconData& data) override {
        if (!m_icon)
            return false;
        Apply(data);
        return true;
    }
    void Remove() override { m_icon.reset(); }

private:
    // Applies the whole data each time, so a Modify with balloon still set asks for the message
    // again.
    void Apply(const TrayIconData& data) {
        m_icon->setIcon(data.icon);
        m_icon->setToolTip(data.tip);
        // The program's own icon; the platform decides sound and quiet time.
        if (data.balloon)
            m_icon->showMessage(data.balloonTitle, data.balloonText, data.icon, data.balloonTimeoutMs);
    }

    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// One factory shared by the setter and CreateTrayIcon, built on first use. Setting an empty one
// brings back the system tray icon.
TrayIconFactory& Factory() {
    static TrayIconFactory factory;
    return factory;
}

QPixmap DrawStatusPixmap(const QColor& disc, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    // The half-pixel inset keeps the smoothed edge inside the pixmap: at size 16 the disc runs
    // from 0.5 to 15.5.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    // The pulse: flat, a sharp peak up and down, flat again.
    const double s = size;
    QPainterPath pulse;
    // The points are fractions of the size, and y grows downwards: 0.22 is the peak and 0.80 the
    // dip below the 0.55 base line.
    pulse.moveTo(0.12 * s, 0.55 * s);
    pulse.lineTo(0.36 * s, 0.55 * s);
    pulse.lineTo(0.46 * s, 0.22 * s);
    pulse.lineTo(0.56 * s, 0.80 * s);
    pulse.lineTo(0.64 * s, 0.55 * s);
    pulse.lineTo(0.88 * s, 0.55 * s);
    // The minimum keeps the line visible when small: 16 / 12 is about 1.33 and becomes 1.5, while
    // 48 gives 4.
    QPen pen(Qt::white, std::max(1.5, s / 12.0));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pulse);
    return pixmap;
}

} // namespace

void SetTrayIconFactory(TrayIconFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<ITrayIcon> CreateTrayIcon() {
    if (Factory())
        return Factory()();
    return std::make_unique<SystemTrayIcon>();
}

QIcon DrawStatusIcon(const QColor& disc) {
    QIcon icon;
    // Each size is drawn afresh, so the line gets its own width instead of being scaled from
    // another size.
    for (int size : {16, 20, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(DrawStatusPixmap(disc, size));
    return icon;
}

QIcon StatusIcon(int index) {
    // Picked by position, 0 blue to 3 red, so the kIcon constants must match this order; an index
    // outside 0 to 3 gives red.
    static const QColor kColours[] = {QColor(0, 90, 200), QColor(20, 160, 60), QColor(240, 140, 0),
                                      QColor(210, 30, 30)};
    return DrawStatusIcon(kColours[index >= 0 && index < 4 ? index : kIconRed]);
}

// 1 to 3 are the well, starting and warning classes of KxSeverity. Fault and any other value give
// red, so a new class looks like a fault until it has a case here.
int SeverityImageIndex(int severity) {
    switch (severity) {
    case 1:
        return kIconGreen;
    case 2:
        return kIconBlue;
    case 3:
        return kIconOrange;
    default:
        return kIconRed;
    }
}
