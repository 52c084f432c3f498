#pragma once

#include "platform/ui/WinTypes.h"

#include <QString>

#include <memory>

class ProtocolItem;
class QWidget;

namespace platform::ui {
class Dc;
}

// What a window of a graph page needs of the page that holds it: the page's content area and
// scroll position, and its z-order list. The graph tab page implements it; a window finds it by
// its parent widget.
class ITabPageGeometry {
public:
    virtual ~ITabPageGeometry() = default;
    // The content area in screen (global) coordinates, moved by the scroll position.
    virtual void GetScrolledClientRect(platform::ui::RECT& rect) const = 0;
    virtual int GetHorzScrollPos() const = 0;
    virtual int GetVertScrollPos() const = 0;
    // 0 to the front, 1 to the back, 2 one place backward, 3 one place forward.
    virtual void MoveWindowInZOrder(QWidget* window, int mode) = 0;
};

// The interface every window of a graph page carries beside its widget base: the page keeps
// the window's place as fractions of its content area, tells graph windows from boxes, asks
// for the stored description and has the window draw itself into a context.
class ITabWnd {
public:
    virtual bool IsGraphWindow() = 0;
    // Kinds no window of the program is.
    virtual bool IsTabKind2() { return false; }
    virtual bool IsTabKind3() { return false; }
    virtual bool IsTabKind4() { return false; }
    virtual bool IsFrameWindow() = 0;
    // A new stored item describing the window; the caller owns it.
    virtual std::unique_ptr<ProtocolItem> CreateProtocolItem() = 0;
    // The window draws itself into the target rectangle of the context; caption gets its title.
    virtual bool PaintTo(platform::ui::Dc* dc, const platform::ui::RECT& target,
                         const platform::ui::RECT& clip, QString& caption, int flags) = 0;
    virtual ~ITabWnd() = default;

    // Other names of the drawing slot and the frame test; never override these.
    bool Print(platform::ui::Dc* dc, const platform::ui::RECT& target, const platform::ui::RECT& clip,
               QString& caption, int flags) {
        return PaintTo(dc, target, clip, caption, flags);
    }
    bool PrintToDC(platform::ui::Dc* dc, const platform::ui::RECT& target, const platform::ui::RECT& clip,
                   QString& caption, int flags) {
        return PaintTo(dc, target, clip, caption, flags);
    }
    bool DrawIntoDC(platform::ui::Dc* dc, const platform::ui::RECT& target, const platform::ui::RECT& clip,
                    QString& caption, int flags) {
        return PaintTo(dc, target, clip, caption, flags);
    }
    bool IsTabFrame() { return IsFrameWindow(); }

    // The window's own widget.
    virtual QWidget* GetTabWidget() = 0;
    // Asks the page to move the window in its z-order (modes of MoveWindowInZOrder); nothing
    // without a page.
    void MoveInZOrder(int mode);

    // The window's rectangle as fractions of the page's content area; nothing without a page.
    void SaveRelativeRect();
    // Places the window at its fractions of the page's current content area, in the page's
    // scrolled client coordinates; nothing without a page.
    void RestoreRelativeRect();
    // The same over a page's scrolled content area and scroll positions known to the caller.
    void RestoreRelativeRect(const platform::ui::RECT& content, int horzScroll, int vertScroll);

    // The page holding the window, or null.
    ITabPageGeometry* GetTabPage();

    double relLeft = 0;
    double relTop = 0;
    double relWidth = 0;
    double relHeight = 0;

protected:
    // A stored item with the fractions times 100, the type and no flags.
    std::unique_ptr<ProtocolItem> NewProtocolItemWithRect(int32_t type) const;
};
