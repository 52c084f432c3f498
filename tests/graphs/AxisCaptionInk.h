#pragma once

// Where a painter's axis caption is in its picture, and a text's width in the axis font.
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace painter_test {

inline int AxisTextWidth(const QString& text) {
    platform::ui::RECT r;
    CalcTextRect(&g_GraphStyleSet.fntAxis, text, &r);
    return r.Width();
}

// The y caption starts 4 right of the plot's left edge and 8 above its top: the part of it
// above the plot's edge, where nothing of the plot is drawn.
inline QRect YCaptionInk(const QImage& image, const QRect& plot) {
    return InkBox(image, QRect(plot.left() + 2, plot.top() - 10, plot.width() / 2, 9));
}

} // namespace painter_test
