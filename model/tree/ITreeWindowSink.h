#pragma once

class I_DB_TreeItem;

// The tree window as the window-free tree builds reach it; the windows implement it and hand
// each call to the GUI thread. A null sink means no window.
class ITreeWindowSink {
public:
    virtual ~ITreeWindowSink() = default;
    // Shows a new item under its parent and repaints.
    virtual void AddItemAndRedraw(I_DB_TreeItem* item) = 0;
    virtual void ExpandItem(I_DB_TreeItem* item) = 0;
    // Takes the rows of an item about to be destroyed, and those of its descendants, out of the
    // window; a series of them ends with Repaint.
    virtual void RemoveItemRows(I_DB_TreeItem* item) { (void)item; }
    // --- Ostrel tree ---
    // Shows a new item under its parent; a series of them ends with Repaint.
    virtual void AddItemTree(I_DB_TreeItem* item) { AddItemAndRedraw(item); }
    virtual void Repaint() {}
    // --- end Ostrel tree ---
};
