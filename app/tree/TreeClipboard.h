#pragma once

#include <QPointer>

#include <set>
#include <vector>

class CDBTree;
class I_DB_TreeItem;

// The tree items marked for copying or moving, shared by every tree window of the program.
// The owner is guarded, so that a destroyed window is never repainted.
class TreeClipboard {
public:
    enum Mode : int { kNone = 0, kCopy = 1, kCut = 2 };

    // Forgets owner, mode and items (nothing is repainted).
    void Clear();
    // Clears, repaints the previous owner, then keeps the new marks.
    void Mark(int mode, CDBTree* owner, const std::vector<I_DB_TreeItem*>& items);
    bool IsMarked(const I_DB_TreeItem* item) const { return m_set.count(item) != 0; }

    std::vector<I_DB_TreeItem*> items;
    std::set<const I_DB_TreeItem*> m_set;
    QPointer<CDBTree> owner;
    int mode = kNone;
};

extern TreeClipboard g_TreeClipboard;
