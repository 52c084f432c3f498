#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class I_TreeItem;

// Texts and numbers of an item's place in a tree, through the item interface alone. The
// separator is "\": these paths are texts of the system (messages, logs, exports, route
// files), never file paths. The display mode is handed to GetDisplayText unchanged.

// Appends the item and its ancestors, root first and the item last; nothing for null.
void CollectTreeAncestors(const I_TreeItem* item, std::vector<const I_TreeItem*>& out);
// Names from the root down to the item; the root's own name only with withRoot.
QString GetTreeItemPath(const I_TreeItem* item, bool withRoot);
inline bool GetTreeItemPath(const I_TreeItem* item, QString& out, bool withRoot) {
    out = GetTreeItemPath(item, withRoot);
    return true;
}
// The paths of the cells a text names, each on a line of its own after it; the first ten stand
// for a long list.
QString CellPathLines(const std::vector<QString>& paths);
// As GetTreeItemPath with the display texts.
QString GetTreeItemDisplayPath(const I_TreeItem* item, bool withRoot, bool displayMode);
// Display texts from the top item down to the item, top first; when the top item is not
// the item or one of its ancestors, from the root's child down.
void CollectDisplayTexts(const I_TreeItem* item, const I_TreeItem* top, bool displayMode, QStringList& out);
// Those texts joined, without the first unless withTop, without the item's unless withItem.
QString GetDisplayPathBetween(const I_TreeItem* item, const I_TreeItem* top, bool displayMode, bool withTop,
                              bool withItem);
// The route path: every included level followed by "\"; from the root (its text included)
// with fromRoot, else from below the stop item. Items excluded from route paths add
// nothing unless withExcluded.
QString GetRoutePath(const I_TreeItem* item, const I_TreeItem* stop, bool displayMode, bool fromRoot,
                     bool withExcluded);
// Orders two route entries by the tree positions of their linked items: false when the
// first's route flag is 0 or either has no linked item; else out is 1, 0 or -1.
bool CompareTreePositions(const I_TreeItem* first, const I_TreeItem* second, int& out);

// --- Paths between an item and an ancestor, and placement rules (TreePathsOps.cpp) ---
// The "\" path from the ancestor down to the item ("Point\Cell", with the ancestor
// "\Machine\Point\Cell"; a branch's ends with "\"). False with an empty path when the
// ancestor is not above the item.
bool BuildItemPathText(const I_TreeItem* item, const I_TreeItem* ancestor, QString& path,
                       bool includeAncestor);
// Appends one folder a level, from the ancestor's level down to the item's parent, to the
// file-system path base: "name [id]" when the program's id-bracket setting is on, else
// "name (id)". False with base unchanged when the ancestor is not above the item.
bool MakeItemFolderPath(const I_TreeItem* item, const I_TreeItem* ancestor, QString& base);
// The item may be placed below the target.
bool CheckPlacement(const I_TreeItem* target, const I_TreeItem* item);
