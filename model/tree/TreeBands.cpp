/*
 * Copies bands between the XML records of tree items and lists that the caller owns, and works out
 * which bands apply to an item. CollectInheritedBands climbs the parent chain and merges what it
 * finds, while TakeBandByGuid climbs it only to the nearest match. The branch id stamped on each
 * copy is what later tells an item's own bands from inherited ones. ConvertCellBands stands apart:
 * it moves old database rows into the XML record.
 */
#include "model/tree/TreeBands.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

namespace {

// Destroys every band of the list that the text switches off.
template <typename Pred>
void DropListed(std::vector<std::unique_ptr<BandXml>>& list, const QString& ignoredText, Pred applies) {
    // Runs backwards, so that erasing an entry does not shift those still to be visited.
    for (size_t i = list.size(); i-- > 0;) {
        const BandXml& band = *list[i];
        // A plain substring search, so the text may separate its guids in any way.
        if (applies(band) && ignoredText.contains(band.guid))
            list.erase(list.begin() + ptrdiff_t(i));
    }
}

// The numbers do not keep their order: 2 becomes 4, 3 stays 3 and 4 becomes 5. Any unlisted value,
// 0 included, becomes 2.
int32_t UnitFromOldType(int32_t unitType) {
    switch (unitType) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 5;
    default:
        return 2;
    }
}

int32_t DetectionFromOldEval(int32_t evalType) {
    return evalType >= 3 && evalType <= 5 ? 7 : 1;
}

} // namespace

void CopyBandsOut(const BandsXml* bands, int32_t branchId, std::vector<std::unique_ptr<BandXml>>& out,
                  bool withIgnored) {
    if (!bands)
        return;
    for (int i = 0;; ++i) {
        std::unique_ptr<BandXml> copy;
        {
            // Taken anew for each band, with the count checked under it, so the loop ends properly
            // even if the list shrinks between two rounds.
            QMutexLocker lock(&bands->BandVect.GetLock());
            if (i >= bands->BandVect.GetCount())
                break;
            const BandXml* band = bands->BandVect.GetAt(i);
            if (band->ignore != 0 && !withIgnored)
                continue;
            copy = std::make_unique<BandXml>();
            band->CopyTo(copy.get());
        }
        copy->branchId = branchId;
        out.push_back(std::move(copy));
    }
}

void CopyBandsIn(BandsXml& bands, int32_t branchId, const std::vector<std::unique_ptr<BandXml>>& list) {
    bands.BandVect.RemoveAll();
    for (const auto& band : list) {
        if (!band)
            continue;
        auto copy = std::make_unique<BandXml>();
        band->CopyTo(copy.get());
        copy->branchId = branchId;
        bands.BandVect.Add(copy.release());
    }
}

int CollectInheritedBands(I_DB_TreeItem* item, std::vector<std::unique_ptr<BandXml>>& list,
                          int includeIgnored, int forAncestor) {
    if (!item)
        return 0;
    const int32_t kind = item->GetItemKind();
    // A cell hands out its ignored bands only when it is asked as an ancestor; a branch needs
    // includeIgnored alone.
    bool withIgnored;
    if (kind == TREE_ITEM_BRANCH)
        withIgnored = includeIgnored != 0;
    else if (kind == TREE_ITEM_DATA_CELL)
        withIgnored = includeIgnored != 0 && forAncestor != 0;
    else
        return 0;
    std::vector<std::unique_ptr<BandXml>> own;
    item->GetBands(own, withIgnored);
    // Each level inserts at the front and the parent is visited afterwards, which gives the order
    // from the root down: for a point P under a machine M, first P, then M before P.
    list.insert(list.begin(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));

    // A 0 from further up is passed on, but the bands gathered so far stay in the list and the
    // ignored text below is still applied. Ancestors are asked without their ignored bands,
    // whatever the caller wants for the item itself.
    int result = 1;
    if (auto* parent = dynamic_cast<I_DB_TreeItem*>(item->GetParent()))
        result = CollectInheritedBands(parent, list, 0, 1);
    else if (item->GetParent())
        result = 0;

    const QString ignored = item->GetIgnoredInheritedBands();
    if (kind == TREE_ITEM_BRANCH) {
        if (includeIgnored == 0 && !ignored.isEmpty()) {
            const int32_t ownId = item->GetId();
            // When this branch is visited as an ancestor, the list already holds the bands of the
            // items below it. They are filtered as well; only the branch's own bands are exempt.
            DropListed(list, ignored, [ownId](const BandXml& b) { return b.branchId != ownId; });
        }
    } else if (forAncestor == 0 && !ignored.isEmpty()) {
        // A cell's own bands carry -1, so a positive id marks a band inherited from a branch.
        DropListed(list, ignored, [](const BandXml& b) { return b.branchId > 0; });
    }
    return result;
}

int TakeBandByGuid(I_DB_TreeItem* item, const QString& guid, std::unique_ptr<BandXml>& band,
                   I_DB_TreeItem*& owner) {
    if (band || owner)
        return 0;
    for (I_DB_TreeItem* current = item; current;
         current = dynamic_cast<I_DB_TreeItem*>(current->GetParent())) {
        std::unique_ptr<BandsXml> copy(current->GetBandsCopy());
        if (!copy)
            return 0;
        // Declared after copy, so the lock is released before the list that owns the mutex is
        // destroyed.
        QMutexLocker lock(&copy->BandVect.GetLock());
        for (int i = 0; i < copy->BandVect.GetCount(); ++i) {
            const BandXml* candidate = copy->BandVect.GetAt(i);
            if (candidate && candidate->guid == guid) {
                // The copy list is destroyed below, so the caller gets a band of its own.
                auto taken = std::make_unique<BandXml>();
                candidate->CopyTo(taken.get());
                band = std::move(taken);
                owner = current;
                return 1;
            }
        }
    }
    return 0;
}

int FindCellBand(CDataCell* cell, const QString& guid, std::unique_ptr<BandXml>& band, int& inherited) {
    if (!cell || band)
        return 0;
    I_DB_TreeItem* owner = nullptr;
    if (!TakeBandByGuid(cell, guid, band, owner))
        return 0;
    inherited = owner != cell ? 1 : 0;
    return 1;
}

int ConvertCellBands(I_DB_TreeItem* item, std::map<int32_t, QString>* guidMap) {
    if (!guidMap || !item || !item->GetDb())
        return 0;
    I_Db* db = item->GetDb();
    std::vector<CellBandRec> rows;
    if (!db->ReadCellBands(item->GetId(), item->GetItemKind() == TREE_ITEM_BRANCH ? 1 : 0, &rows))
        return 0; // unread old rows are not taken for converted
    if (rows.empty())
        return 1;
    // Starts from the bands the item already has, so the converted ones are added to them.
    std::unique_ptr<BandsXml> bands(item->GetBandsCopy());
    if (!bands)
        bands = std::make_unique<BandsXml>();
    {
        QMutexLocker lock(&bands->BandVect.GetLock());
        for (const CellBandRec& row : rows) {
            auto band = std::make_unique<BandXml>();
            band->guid = CreateGuidString();
            band->name = row.Name;
            band->min = row.FMin;
            band->max = row.FMax;
            band->unit = UnitFromOldType(row.UnitType);
            band->detectTp = DetectionFromOldEval(row.EvalType);
            band->ignore = 0;
            // An id that is already in the map keeps its earlier guid.
            guidMap->try_emplace(row.Id, band->guid);
            bands->BandVect.Add(band.release());
        }
    }
    item->SetBandsXml(*bands);
    // The old rows may go only once the new bands are stored; after a failed store they are still
    // there for another attempt.
    if (!item->InsertIntoDb())
        return 0;
    db->DeleteCellBands(item);
    return 1;
}
