// Small shared operations over the table operations, for callers outside the database layer.
#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <algorithm>

// --- Images ---

bool I_Db::RemoveImage(int32_t id) {
    return DeleteImage(id);
}

bool I_Db::ListImages(std::vector<tImage*>* images) {
    return ReadAllImages(images);
}

bool I_Db::ListImagesOfType(std::vector<tImage*>* images, int32_t type) {
    return ReadImagesOfType(images, type);
}

bool I_Db::FindImageOfSubType(int32_t type, int32_t subType, int32_t& id) {
    return FindFirstImageOfSubType(type, subType, id);
}

bool I_Db::FindSameImage(const tImage* image, int32_t& id) {
    return FindImage(image, id);
}

bool I_Db::LoadImageBitmap(int32_t id, QByteArray& bitmap) {
    return ReadImageData(id, bitmap);
}

bool I_Db::LoadImage(int32_t id, tImage* image) {
    return ReadImage(id, image);
}

bool I_Db::StoreImage(tImage* image) {
    return SaveImage(image);
}

bool I_Db::FindImageIdByName(const QString& name, int32_t& id) {
    // An empty name is refused before the database is asked, and id keeps the caller's value.
    if (name.isEmpty())
        return false;
    return FindFirstImageByName(name, id);
}

bool I_Db::LoadImageBitmapByName(const QString& name, QByteArray& bitmap) {
    // The id serves only to carry the result from the name search to the data read; when the
    // search fails, bitmap is not touched.
    int32_t id = -1;
    if (!FindFirstImageByName(name, id))
        return false;
    return ReadImageData(id, bitmap);
}

// --- Limit groups ---

bool I_Db::ReadLimitGroups(int32_t cellId, int32_t groupType, std::vector<LimitGroupRec>& groups) {
    // A cellId of 0 or below selects the groups of all cells, and groupType is then ignored: (0,
    // 4) reads every group, (12, 4) asks for type 4 of cell 12.
    const bool ok = cellId <= 0 ? ReadAllLimitGroups(groups) : ReadCellLimitGroups(cellId, groupType, groups);
    if (!ok) {
        // A read that failed part way may have added groups already; clearing them keeps a caller
        // from working on an incomplete list.
        groups.clear();
        return false;
    }
    return true;
}

bool I_Db::DeleteCellLimitGroups(CDataCell* cell) {
    // A cell never stored owns no groups; reading by its id would reach every cell's.
    if (!cell || cell->GetId() <= 0)
        return true;
    std::vector<LimitGroupRec> groups;
    if (!ReadCellLimitGroups(cell->GetId(), 4, groups))
        return false;
    for (const LimitGroupRec& group : groups) {
        std::vector<LimitLevelRec> levels;
        // The levels are looked up through the id of their group, so they go before the group
        // itself.
        if (ReadLimitLevels(group.Id, levels))
            for (const LimitLevelRec& level : levels)
                DeleteLimitLevel(level.Id);
        DeleteLimitGroup(group.Id);
    }
    return true;
}

// --- Online lock ---

bool I_Db::GetOnlineLockText(QString& text) {
    return ReadOnlineLock(text);
}

int I_Db::SetOnlineLockText(const QString& text) {
    return WriteOnlineLock(text);
}

// --- Tree selections ---

bool I_Db::ReadTreeSelectionsSorted(std::vector<TreeSelection*>* list) {
    // The null test comes first, so the read is never given a null list.
    if (!list || !ReadTreeSelections(list))
        return false;
    // Ascending by Order. The sort is not stable, so selections with equal Order may come out in
    // any sequence, and every pointer in the list must be non-null.
    std::sort(list->begin(), list->end(),
              [](const TreeSelection* a, const TreeSelection* b) { return a->Order < b->Order; });
    return true;
}

bool I_Db::SaveTreeSelections(std::vector<TreeSelection*>* list) {
    if (!list)
        return false;
    // One failed selection does not stop the others from being saved; it only turns the result to
    // false. An empty list gives true.
    bool allSaved = true;
    for (TreeSelection* sel : *list)
        if (!SaveTreeSelection(sel))
            allSaved = false;
    return allSaved;
}
