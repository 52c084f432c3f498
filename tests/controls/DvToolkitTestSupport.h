#pragma once

// Shared by the viewer toolkit's tests: one drawing on a fresh white canvas, and the probes
// that read it back.
#include "DrawPrimitivesTestSupport.h"

#include <functional>

namespace dvtoolkittest {

using platform::ui::Dc;
using primitivetest::Canvas;

inline QImage DrawnImage(const std::function<void(Dc&)>& draw, int width, int height) {
    Canvas canvas(width, height);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    draw(dc);
    painter.end();
    return canvas.image;
}

inline Canvas AsCanvas(const QImage& image) {
    Canvas c(image.width(), image.height());
    c.image = image;
    return c;
}

// Ink within a pixel of the point.
inline bool InkNear(const Canvas& c, int x, int y) {
    return !c.InkBoxIn(QRect(x - 1, y - 1, 3, 3)).isEmpty();
}

} // namespace dvtoolkittest
