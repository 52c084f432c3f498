#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

namespace platform::ui {
class Dc;
}

// A part of a widget that every repaint draws the same: drawn once into a picture at the
// target's resolution and copied from it until what it shows changes.
class DvKeptPicture {
public:
    // Copies the picture of box (its own coordinates) to the target with its origin at origin;
    // draw makes it anew first when renew is set or none is kept yet.
    void Draw(platform::ui::Dc* target, const QPoint& origin, const QRect& box, bool renew,
              const std::function<void(platform::ui::Dc& picture)>& draw);
    // The device pixel ratio the target draws at, which a picture is made at.
    static qreal TargetRatio(platform::ui::Dc* target);

private:
    QImage m_Image;
};
