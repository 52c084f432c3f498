/*
 * Turns the marks a branch gathers upward into label rows, using the mark's group as the row type;
 * rows is emptied first, even when the call then returns false.
 */
#include "model/tree/MachineLabelRows.h"

#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"

bool CollectMachineLabelRows(I_TreeItem* item, std::vector<MachineLabelRow>& rows) {
    rows.clear();
    auto* branch = dynamic_cast<CBranch*>(item);
    if (!branch)
        return false;
    std::vector<TreeMarkEntry> marks;
    branch->CollectMarksUpward(marks);
    for (const TreeMarkEntry& entry : marks) {
        if (entry.mark.IdGroup < 0 || entry.mark.IdGroup > 2)
            continue;
        rows.push_back({entry.mark.IdGroup, entry.mark.Value, entry.mark.Unit, entry.mark.Name, entry.item});
    }
    return true;
}
