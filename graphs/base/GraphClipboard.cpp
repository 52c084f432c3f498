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

QString TitleOf(IGraphWnd& window) {
    QString title, subtitle;
    window.GetTitleTexts(&title, &subtitle);
    return subtitle.isEmpty() ? title : title + QLatin1Char(' ') + subtitle;
}

} // namespace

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
    const QString title = TitleOf(*window);
    int band = 0;
    if (!title.isEmpty()) {
        RECT measured{0, 0, 0, 0};
        if (MeasureTextRect(nullptr, font, title, &measured))
            band = int(1.5 * (measured.bottom - measured.top));
    }

    // The client rectangle with the band above it, in the parent's coordinates.
    const QRect client = window->ClientToWidget(window->GetClientRect().ToQRect());
    QRect placed(window->mapToParent(client.topLeft()), client.size());
    placed.setTop(placed.top() - band);
    const QRect visible = placed & parent->rect();
    if (visible.isEmpty())
        return false;

    QImage picture = MakeOffscreenImage(placed.width(), placed.height());
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(0, band, window->grab(client).toImage());
        if (band > 0) {
            Dc dc(painter);
            const RECT bandRect{0, 0, placed.width() - 1, band - 1};
            FillRectWithColor(&dc, bandRect, backgroundColor);
            DrawTextCenteredInRect(&dc, title, RECT{0, 0, placed.width(), band}, font, textColor);
        }
    }
    return PutImage(picture.copy(visible.translated(-placed.topLeft())));
}
