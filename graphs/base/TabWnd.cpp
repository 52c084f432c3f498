/*
 * Keeps a window's place as four fractions of the page's content area, so that it can be placed
 * again when that area changes size. SaveRelativeRect fills the fractions, RestoreRelativeRect
 * turns them back into pixels, and NewProtocolItemWithRect copies them into a stored item as
 * percentages. Saving and restoring find the page through the window's parent widget and leave
 * everything as it was when there is none.
 */
#include "graphs/base/TabWnd.h"

#include "database/DbXmlBlobs.h"

#include <QWidget>

using platform::ui::RECT;

namespace {

double Fraction(double value, double divisor) {
    // An empty content area gives 0, as a division would yield an infinity or NaN that PixelOf
    // can't cast to int.
    return divisor == 0 ? 0.0 : value / divisor;
}

// int(f x size) as the page lays its windows out, but a product that misses a whole pixel by
// the rounding of the saved fraction (29 / 700 x 700 is 28.999...) counts as that pixel, or
// every save and restore would move a window by one pixel.
int PixelOf(double fraction, double size) {
    const double v = fraction * size;
    return int(v + (v >= 0 ? 1e-7 : -1e-7));
}

} // namespace

ITabPageGeometry* ITabWnd::GetTabPage() {
    QWidget* window = GetTabWidget();
    // The cast goes sideways from QWidget to the page interface, so a parent that is no page gives
    // null.
    return window ? dynamic_cast<ITabPageGeometry*>(window->parentWidget()) : nullptr;
}

void ITabWnd::MoveInZOrder(int mode) {
    if (ITabPageGeometry* page = GetTabPage())
        page->MoveWindowInZOrder(GetTabWidget(), mode);
}

void ITabWnd::SaveRelativeRect() {
    ITabPageGeometry* page = GetTabPage();
    if (!page)
        return;
    QWidget* window = GetTabWidget();
    RECT content;
    page->GetScrolledClientRect(content);
    const double w = content.Width();
    const double h = content.Height();
    const QRect frame = window->frameGeometry();
    // A child's frame is in its parent's coordinates, while the content area is in screen ones.
    const QPoint topLeft = window->parentWidget()->mapToGlobal(frame.topLeft());
    relLeft = Fraction(topLeft.x() - content.left, w);
    relTop = Fraction(topLeft.y() - content.top, h);
    relWidth = Fraction(frame.width(), w);
    relHeight = Fraction(frame.height(), h);
}

void ITabWnd::RestoreRelativeRect() {
    ITabPageGeometry* page = GetTabPage();
    if (!page)
        return;
    RECT content;
    page->GetScrolledClientRect(content);
    RestoreRelativeRect(content, page->GetHorzScrollPos(), page->GetVertScrollPos());
}

void ITabWnd::RestoreRelativeRect(const platform::ui::RECT& content, int horzScroll, int vertScroll) {
    const double w = content.Width();
    const double h = content.Height();
    const int left = PixelOf(relLeft, w);
    const int top = PixelOf(relTop, h);
    // Sizes come from the rounded edges, so neighbours meet exactly: thirds of 100 pixels start at
    // 0, 33 and 66, and the last is 34 wide.
    const int width = PixelOf(relLeft + relWidth, w) - left;
    const int height = PixelOf(relTop + relHeight, h) - top;
    QWidget* window = GetTabWidget();
    window->setGeometry(left - horzScroll, top - vertScroll, width, height);
    window->update();
}

std::unique_ptr<ProtocolItem> ITabWnd::NewProtocolItemWithRect(int32_t type) const {
    auto item = std::make_unique<ProtocolItem>();
    item->x = relLeft * 100;
    item->y = relTop * 100;
    item->w = relWidth * 100;
    item->h = relHeight * 100;
    item->Type = type;
    item->Flags = 0;
    return item;
}
