#pragma once

#include <vector>

class CMyTree;
class I_DB_TreeItem;
class CBranch;
class IIconTreeWindow;
class QWidget;

// What the tree-item dialog asks of the window that opened it (the database tree): the
// dialogs sit below the shell and reach it only through this.
class ITreeHost {
public:
    virtual ~ITreeHost() = default;

    // Redraws the severity marks on the tabs after stored alarm states were re-evaluated.
    virtual void UpdateTabSeverityIcons() = 0;
    // The database window repaints its panes; nothing when the tree has no such window.
    virtual void RepaintPanes() = 0;
    // The tree as the picture dialog sees it.
    virtual IIconTreeWindow* GetIconTreeWindow() = 0;
    // The parent of the dialog.
    virtual QWidget* GetHostWidget() = 0;
    // The tree itself: its root item, and the rows of items added to it.
    virtual CMyTree* GetTreeControl() = 0;
    // Exactly the items selected, each revealed, and the tree repainted.
    virtual void SelectItems(const std::vector<I_DB_TreeItem*>& items) = 0;
    // The selected rows that are branches, in row order; none by default.
    virtual std::vector<CBranch*> GetSelectedBranches() { return {}; }
    // The user may change the tree; not by default.
    virtual bool CanEditTree() { return false; }
    // The item revealed and made the only selected row; false when it has no row.
    virtual bool SelectItem(I_DB_TreeItem* item) {
        (void)item;
        return false;
    }
    // The preview tab selected, then exactly the items; nothing by default.
    virtual void ShowItemsInPreview(const std::vector<I_DB_TreeItem*>& items) { (void)items; }
};
