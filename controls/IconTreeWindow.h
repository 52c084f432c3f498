#pragma once

class CMyTree;

// The database tree window as the icon and picture dialogs see it: they clear deleted icons
// from its rows and have it redraw them.
class IIconTreeWindow {
public:
    virtual ~IIconTreeWindow() = default;

    virtual CMyTree* GetTreeControl() = 0;
    virtual void DropIconCache() = 0;
    virtual void UpdateAllRowHeights() = 0;
};
