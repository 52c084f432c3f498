#pragma once

#include "platform/ui/WinTypes.h"

class QWidget;

namespace platform::ui {
class Dc;
}

// The cursor bar of a graph window (the values at the cursor) as the window base uses it.
// A derived window makes the bar in CreatePainters; the base reaches it only through this.
class ICursorBar {
public:
    virtual ~ICursorBar() = default;

    // The bar as a child of the window's client area, in the window's client coordinates.
    virtual bool Create(QWidget* parent, const platform::ui::RECT& rect) = 0;
    // Answers whether a window was destroyed.
    virtual int Destroy() = 0;
    // The bar's window exists.
    virtual bool Exists() const = 0;
    virtual bool HasItems() const = 0;
    virtual void RemoveAllItems() = 0;
    // Reads the values at the cursor again; answers whether anything changed.
    virtual int UpdateItems() = 0;
    // Takes the width of the parent's client area; the items that do not fit beside each other
    // go on further rows, and the height follows the rows.
    virtual void FitToParentWidth() = 0;
    virtual int GetHeight() const = 0;
    // forExport: the owner draws its whole view into another context (an image, a printout).
    virtual int PaintBackground(platform::ui::Dc* dc, const platform::ui::RECT& rect, int forExport) = 0;
};
