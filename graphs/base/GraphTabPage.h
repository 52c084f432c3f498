#pragma once

#include <vector>

class ICCursor;
class IGraphHost;
class IGraphWnd;
class ITabWnd;

// The graph tab page as its graph windows see it: the database window that owns it, its list
// of windows, focus and z-order walks, and the cursor hand-over between its windows. The
// graph tab page implements it; a window finds it by its parent widget.
class IGraphTabPage {
public:
    virtual ~IGraphTabPage() = default;

    // The database window that owns the page, or null.
    virtual IGraphHost* GetOwnerWindow() = 0;
    // The page's graph windows in the order of its list.
    virtual void GetGraphWindows(std::vector<IGraphWnd*>& windows) = 0;
    // The window leaves the page's list (the tree first drops its shown cell when the page is
    // the active one).
    virtual void RemoveWindow(ITabWnd* window) = 0;

    // The next window of the list after the given one (the first after the last, or when it
    // is not in the list) gets the focus; the previous one likewise (the last one).
    virtual void FocusNextWindow(IGraphWnd* from) = 0;
    virtual void FocusPreviousWindow(IGraphWnd* from) = 0;
    // Raises each window in the order of the list.
    virtual void BringAllWindowsToTop() = 0;

    // Every other graph window moves its cursor to the value; answers whether any took it.
    virtual int SetCursorValueInOthers(IGraphWnd* source, double value) = 0;
    // Every other graph window adopts the cursor.
    virtual void SyncCursorToOthers(IGraphWnd* source, ICCursor* cursor) = 0;

    // The page's colour from the highest severity of its windows.
    virtual void UpdateTabColor() = 0;
    // 0 to the front, 1 to the back, 2 one place backward, 3 one place forward.
    virtual void MoveInZOrder(IGraphWnd* window, int mode) = 0;
};
