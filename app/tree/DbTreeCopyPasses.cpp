/*
 * Gives copies into another database three entry points, for the items, their images and their
 * links, each forwarding to the shared copy routines.
 */
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"

// The copied item comes back through the reference, and copyMap carries the pairs on to the later
// passes.
bool CDBTree::CopyItemToDatabase(I_DB_TreeItem* targetParent, I_DB_TreeItem* source, I_DB_TreeItem*& copy,
                                 CopyPairs& copyMap, TreeCopyJob& job) {
    return CopyTreeItem(targetParent, source, copy, copyMap, job, nullptr, 0, 1, job.copyData, job.name);
}

bool CDBTree::CopyImagesToDatabase(const CopyPairs& copyMap, I_Db* sourceDb, I_Db* targetDb) {
    return CopyItemImages(copyMap, sourceDb, targetDb);
}

// The count of incomplete packs is dropped here; callers get only the result.
bool CDBTree::RelinkCopiedItems(const CopyPairs& copyMap, I_DB_TreeItem* targetParent) {
    int notAllPacksCopied = 0;
    return FinishCopiedItems(copyMap, targetParent, notAllPacksCopied);
}
