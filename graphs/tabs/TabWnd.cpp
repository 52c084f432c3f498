/*
 * Keeps a window's place as fractions of its page's content area, so that it can be laid out again
 * at another page size or stored as percentages. SaveRelativeRect takes the fractions from the
 * current frame; RestoreRelativeRect and NewProtocolItemWithRect use the last ones set, not the
 * frame itself.
 */
#include "graphs/tabs/TabWnd.h"

#include "database/DbXmlBlobs.h"

#include <QWidget>

using platform::ui::RECT;

namespace {

double Fraction(double value, double divisor) {
    return divisor == 0 ? 0.0 : value / divisor;
}

} // namespace

// Null when there is no widget or its parent is not a page; the methods below then do nothing.
ITabPageGeometry* ITabWnd::GetTabPage() {
    QWidget* window = GetTabWidget();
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
    // Mapped to screen coordinates, the system the content rectangle must also be in for the
    // subtraction.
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
    const double w = content.Width();
    const double h = content.Height();
    const int left = int(relLeft * w);
    const int top = int(relTop * h);
    // The right edge is truncated first and left subtracted after, so windows sharing an edge meet
    // without a gap: at w = 101, halves get widths 50 and 51.
    const int width = int((relLeft + relWidth) * w) - left;
    const int height = int((relTop + relHeight) * h) - top;
    QWidget* window = GetTabWidget();
    window->setGeometry(left - page->GetHorzScrollPos(), top - page->GetVertScrollPos(), width, height);
    window->update();
}

std::unique_ptr<ProtocolItem> ITabWnd::NewProtocolItemWithRect(int32_t type) const {
    auto item = std::make_unique<ProtocolItem>();
    // Fractions become the percentages BuildFromTemplate divides by 100: 0.25 is stored as 25.
    item->x = relLeft * 100;
    item->y = relTop * 100;
    item->w = relWidth * 100;
    item->h = relHeight * 100;
    item->Type = type;
    item->Flags = 0;
    return item;
}
