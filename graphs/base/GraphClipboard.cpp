/*
 * Renders widgets into images, sets a title band above graph pictures and puts the results on the
 * clipboard. The band height steers the rest: GraphPictureTitleBand measures it,
 * AddGraphPictureTitle makes the picture that much taller and DrawGraphPictureTitle paints into
 * the gap, so a height of 0 leaves the client picture as it was. CopyGraphWithLegendToClipboard
 * runs this chain and crops the result to the parent. Both copy functions end in PutImage, whose
 * answer they pass on.
 */
#include "graphs/base/GraphClipboard.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesText.h"
#include "core/gui/FontUtils.h"
#include "graphs/base/GraphWnd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

bool PutImage(const QImage& image) {
    if (image.isNull())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setImage(image);
    return true;
}

} // namespace

QString GraphPictureTitle(IGraphWnd& window) {
    QString title, subtitle;
    window.GetTitleTexts(&title, &subtitle);
    return subtitle.isEmpty() ? title : title + QLatin1Char(' ') + subtitle;
}

int GraphPictureTitleBand(const QString& title, const CFont* font) {
    if (title.isEmpty() || !font || font->IsNull())
        return 0;
    RECT measured{0, 0, 0, 0};
    if (!MeasureTextRect(nullptr, font, title, &measured))
        return 0;
    // The fraction is cut off: a measured height of 15 gives 22.5 and so a band of 22.
    return int(1.5 * (measured.bottom - measured.top));
}

void DrawGraphPictureTitle(Dc* dc, const QString& title, int width, int band, const CFont* font,
                           COLORREF textColor, COLORREF backgroundColor) {
    if (!dc || band <= 0)
        return;
    FillRectWithColor(dc, RECT{0, 0, width - 1, band - 1}, backgroundColor);
    // A title wider than the picture keeps its end (the cell and the time), not a middle cut
    // at both edges.
    QString shown = title;
    ShortenTextFromFront(shown, nullptr, font, width, 0, 1);
    DrawTextCenteredInRect(dc, shown, RECT{0, 0, width, band}, font, textColor);
}

QImage AddGraphPictureTitle(const QImage& client, const QString& title, const CFont* font, COLORREF textColor,
                            COLORREF backgroundColor) {
    const int band = GraphPictureTitleBand(title, font);
    if (band <= 0 || client.isNull())
        return client;
    QImage picture = MakeOffscreenImage(client.width(), client.height() + band);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, band, client);
    Dc dc(painter);
    DrawGraphPictureTitle(&dc, title, client.width(), band, font, textColor, backgroundColor);
    return picture;
}

bool CopyWindowPictureToClipboard(QWidget* window, bool whole, const QRect& clientRect) {
    if (!window)
        return false;
    const QRect area = whole || clientRect.isEmpty() ? window->rect() : clientRect;
    return PutImage(window->grab(area).toImage());
}

bool CopyGraphWithLegendToClipboard(IGraphWnd* window, const CFont* font, COLORREF textColor,
                                    COLORREF backgroundColor) {
    if (!window || !font || font->IsNull())
        return false;
    QWidget* parent = window->parentWidget();
    if (!parent)
        return false;
    const QString title = GraphPictureTitle(*window);
    const int band = GraphPictureTitleBand(title, font);

    // The client rectangle with the band above it, in the parent's coordinates.
    const QRect client = window->ClientToWidget(window->GetClientRect().ToQRect());
    QRect placed(window->mapToParent(client.topLeft()), client.size());
    // setTop moves only the top edge and keeps the bottom, so the rectangle grows by the band. A
    // client at top 30 with height 100 and a band of 24 becomes top 6 with height 124.
    placed.setTop(placed.top() - band);
    const QRect visible = placed & parent->rect();
    if (visible.isEmpty())
        return false;

    const QImage picture =
        AddGraphPictureTitle(window->grab(client).toImage(), title, font, textColor, backgroundColor);
    // Turns the visible part from parent coordinates into picture coordinates, whose origin is the
    // corner of the band. With placed at (-10, 6) the visible part starts at (0, 6), and the copy
    // starts at (10, 0) of the picture.
    return PutImage(picture.copy(visible.translated(-placed.topLeft())));
}
