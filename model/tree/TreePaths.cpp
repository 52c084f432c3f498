/*
 * Builds texts and orderings from an item's place in the tree, using nothing but the parent links,
 * sort ids and names. The path functions climb to the root, or to a given upper item, and put the
 * parts together from the top down. Position keys and comparisons rest on sort ids instead, so
 * they change when siblings are renumbered. Nothing here alters the tree.
 */
#include "model/tree/TreePaths.h"

#include "model/tree/TreeItem.h"

#include <algorithm>

namespace {

const QChar kSeparator = QLatin1Char('\\');

// Recurses to the root first and appends on the way back. For P below M below the root R it gives
// "R\M\P", or "M\P" without the root.
QString PathOf(const I_TreeItem* item, bool withRoot, bool display, bool displayMode) {
    if (!item)
        return {};
    const QString own = display ? item->GetDisplayText(displayMode) : item->GetName();
    const I_TreeItem* parent = item->GetParent();
    if (!parent)
        return withRoot ? own : QString();
    const QString above = PathOf(parent, withRoot, display, displayMode);
    // An empty upper part adds no separator, which keeps a path without the root from starting
    // with one.
    return above.isEmpty() ? own : above + kSeparator + own;
}

} // namespace

void CollectTreeAncestors(const I_TreeItem* item, std::vector<const I_TreeItem*>& out) {
    const size_t start = out.size();
    for (const I_TreeItem* p = item; p; p = p->GetParent())
        out.push_back(p);
    // Turns round just the part added here, so entries already in the list keep their place.
    std::reverse(out.begin() + std::ptrdiff_t(start), out.end());
}

QString GetTreeItemPath(const I_TreeItem* item, bool withRoot) {
    return PathOf(item, withRoot, false, false);
}

// Each path is preceded by a line break, so the result can follow a message text directly. Ten
// paths are shown in full; eleven give ten and a line of dots.
QString CellPathLines(const std::vector<QString>& paths) {
    // A long list would not fit the box: its first cells stand for it.
    constexpr size_t kShownPaths = 10;
    QString lines;
    for (size_t i = 0; i < paths.size() && i < kShownPaths; ++i)
        lines += QLatin1Char('\n') + paths[i];
    if (paths.size() > kShownPaths)
        lines += QStringLiteral("\n...");
    return lines;
}

QString GetTreeItemDisplayPath(const I_TreeItem* item, bool withRoot, bool displayMode) {
    return PathOf(item, withRoot, true, displayMode);
}

void CollectDisplayTexts(const I_TreeItem* item, const I_TreeItem* top, bool displayMode, QStringList& out) {
    // Decided before collecting, because the end of the climb depends on it. With R, M, P from the
    // root down, top M gives M and P; a top that is not above P also gives M and P, since the root
    // is left out.
    bool topIsAbove = false;
    for (const I_TreeItem* p = item; p; p = p->GetParent())
        if (p == top) {
            topIsAbove = true;
            break;
        }
    QStringList texts;
    for (const I_TreeItem* p = item; p; p = p->GetParent()) {
        if (!topIsAbove && !p->GetParent())
            break; // the root itself is never added
        texts.prepend(p->GetDisplayText(displayMode));
        if (p == top)
            break;
    }
    out += texts;
}

QString GetDisplayPathBetween(const I_TreeItem* item, const I_TreeItem* top, bool displayMode, bool withTop,
                              bool withItem) {
    if (!item || (!item->GetParent() && item != top))
        return {};
    QStringList texts;
    CollectDisplayTexts(item, top, displayMode, texts);
    if (!withTop && !texts.isEmpty())
        texts.removeFirst();
    // The second check for an empty list matters when item and top are the same: the single text
    // may already have been removed.
    if (!withItem && !texts.isEmpty())
        texts.removeLast();
    return texts.join(kSeparator);
}

// Every part ends with a separator, the last one too. The stop item and what lies above it are
// left out, but fromRoot makes the walk ignore the stop. An excluded item loses its own part while
// its ancestors keep theirs.
QString GetRoutePath(const I_TreeItem* item, const I_TreeItem* stop, bool displayMode, bool fromRoot,
                     bool withExcluded) {
    if (!item)
        return {};
    const I_TreeItem* parent = item->GetParent();
    if (!parent)
        return fromRoot ? item->GetDisplayText(displayMode) + kSeparator : QString();
    if (!fromRoot && item == stop)
        return {};
    QString path = GetRoutePath(parent, stop, displayMode, fromRoot, withExcluded);
    if (withExcluded || !item->IsExcludedFromRoutePath())
        path += item->GetDisplayText(displayMode) + kSeparator;
    return path;
}

// Sort ids 2, 3 and 4 from below the ancestor downward give 2, 23 and 234. An id above 9 carries
// into the parent's digits: 12 below 23 gives 242.
int32_t I_TreeItem::GetPositionKey(const I_TreeItem* ancestor) const {
    const I_TreeItem* parent = GetParent();
    if (!parent || parent == ancestor)
        return GetSortId();
    // Two's complement arithmetic: deep keys wrap as the instruments' stored keys do.
    const uint32_t key = uint32_t(parent->GetPositionKey(ancestor)) * 10u + uint32_t(GetSortId());
    return int32_t(key);
}

bool I_TreeItem::IsDescendantOf(const I_TreeItem* other) const {
    if (!other)
        return false;
    for (const I_TreeItem* p = GetParent(); p; p = p->GetParent())
        if (p == other)
            return true;
    return false;
}

bool CompareTreePositions(const I_TreeItem* first, const I_TreeItem* second, int& out) {
    // On false, out keeps its former value, so it must not be read then.
    if (!first || !second || first->GetTreeFlag() == 0 || !first->GetLink() || !second->GetLink())
        return false;
    std::vector<const I_TreeItem*> a;
    std::vector<const I_TreeItem*> b;
    CollectTreeAncestors(first->GetLink(), a);
    CollectTreeAncestors(second->GetLink(), b);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // The first differing ancestors are siblings when both items share a root, and their sort ids
    // decide. If one chain ends first, that item is an ancestor of the other and comes before it,
    // giving -1 when it is the first argument.
    if (i < a.size() && i < b.size()) {
        const int32_t sa = a[i]->GetSortId();
        const int32_t sb = b[i]->GetSortId();
        out = sb < sa ? 1 : sa < sb ? -1 : 0;
    } else {
        out = a.size() == b.size() ? 0 : a.size() > b.size() ? 1 : -1;
    }
    return true;
}
