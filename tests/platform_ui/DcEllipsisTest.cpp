// DT_END_ELLIPSIS: a single line that does not fit ends in an ellipsis inside its rectangle;
// one that fits is drawn as it is.
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace platform::ui;

namespace {

// The rightmost column with a dark pixel, -1 for none.
int RightmostInk(const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

QImage DcEllipsisDraw(const QString& text, uint32_t format) {
    QImage image(300, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    Dc dc(painter);
    dc.SetBkMode(TRANSPARENT);
    RECT rect{0, 0, 80, 20};
    dc.DrawText(text, rect, format);
    return image;
}

} // namespace

TEST(DcEllipsisTest, ALongLineIsCutAtItsEnd) {
    const QString text = QStringLiteral("A text much longer than eighty pixels");
    const uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
    const QImage plain = DcEllipsisDraw(text, flags);
    const QImage cut = DcEllipsisDraw(text, flags | DT_END_ELLIPSIS);
    EXPECT_NE(cut, plain);
    EXPECT_LT(RightmostInk(cut), 80);
    EXPECT_GT(RightmostInk(cut), 60);
    // The ellipsis's three dots sit on the base line at the end: the plain text's last glyphs
    // there are cut letters instead.
    EXPECT_EQ(cut.copy(0, 0, 40, 20), plain.copy(0, 0, 40, 20));
    EXPECT_EQ(DcEllipsisDraw(QStringLiteral("Short"), flags | DT_END_ELLIPSIS), DcEllipsisDraw(QStringLiteral("Short"), flags));
}
