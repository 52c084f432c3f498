// Paths between an item and an ancestor, route location texts, drop rules, the comparison
// of subtrees and the saving of an item with its surroundings.
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "database/DbTransaction.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSearch.h"
#include "settings/UserGlobalSettings.h"

namespace {

bool IsCellItem(const I_TreeItem* item) {
    const I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_DATA_CELL;
}

bool IsMeasuringPoint(int32_t type) {
    return type >= 3 && type <= 5;
}

int32_t ItemId(const I_TreeItem* item) {
    const I_DB_TreeItem* db = item->AsDbItem();
    return db ? db->GetId() : 0;
}

} // namespace

bool BuildItemPathText(const I_TreeItem* item, const I_TreeItem* ancestor, QString& path,
                       bool includeAncestor) {
    if (!ancestor || !item) {
        path.clear();
        return false;
    }
    const I_TreeItem* current = item;
    while (current != ancestor || includeAncestor) {
        if (path.isEmpty() && IsCellItem(current))
            path = current->GetName();
        else
            path = current->GetName() + QLatin1Char('\\') + path;
        if (current == ancestor) {
            path = QLatin1Char('\\') + path;
            return true;
        }
        current = current->GetParent();
        if (!current) {
            path.clear();
            return false;
        }
    }
    return true;
}

bool MakeItemFolderPath(const I_TreeItem* item, const I_TreeItem* ancestor, QString& base) {
    if (!item || !ancestor)
        return false;
    if (item == ancestor)
        return true;
    const bool brackets = g_UserGlobalSettings.CsvExpIdBrckt != 0;
    QString folders;
    for (const I_TreeItem* level = item->GetParent(); level; level = level->GetParent()) {
        const QString name = MakeValidFileName(level->GetName(), false, false, false);
        folders =
            FormatString(brackets ? "%s [%d]" : "%s (%d)", name, ItemId(level)) + QLatin1Char('/') + folders;
        if (level == ancestor) {
            while (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
                base.chop(1);
            base = base + QLatin1Char('/') + folders;
            return true;
        }
    }
    return false;
}

void I_TreeItem::CollectRoutePathTexts(QStringList& texts, const I_TreeItem* stop, bool force) const {
    if (IsCellItem(this)) {
        texts.append(GetName());
        return;
    }
    const auto* branch = dynamic_cast<const CBranch*>(this);
    if (!branch)
        return;
    int32_t use = 0;
    if (force || (branch->GetUseInRoutePath(use) && use == 1)) {
        QString text;
        if (!branch->GetShortName(text) || text.isEmpty())
            text = GetName();
        if (!text.isEmpty())
            texts.append(text);
    }
    const I_TreeItem* parent = GetParent();
    if (parent && parent != stop)
        parent->CollectRoutePathTexts(texts, stop, false);
}

bool CheckPlacement(const I_TreeItem* target, const I_TreeItem* item) {
    if (!item)
        return true;
    const auto* targetBranch = dynamic_cast<const CBranch*>(target);
    const auto* itemBranch = dynamic_cast<const CBranch*>(item);
    if (targetBranch && itemBranch) {
        const int32_t type = itemBranch->GetType();
        if (targetBranch->GetType() == 2)
            return type != 2;
        if (IsMeasuringPoint(targetBranch->GetType()))
            return type < 2 || type > 5;
        return true;
    }
    if (itemBranch && IsCellItem(target))
        return false;
    if (targetBranch && IsCellItem(item)) {
        const auto* cell = dynamic_cast<const CDataCell*>(item);
        return IsMeasuringPoint(targetBranch->GetType()) ||
               (cell && (cell->IsSpeed() || cell->IsDC() || cell->IsImage()));
    }
    for (uint64_t k = 0; k < item->GetChildCount(); ++k)
        if (!CheckPlacement(target, item->GetChild(k)))
            return false;
    return true;
}

bool I_DB_TreeItem::CanTakeItems(const std::vector<I_TreeItem*>& items) {
    const I_TreeItem* parent = GetParent();
    for (const I_TreeItem* entry : items) {
        if (!entry || entry == this)
            return false;
        if (parent && IsSameOrAncestor(parent, entry))
            return false;
    }
    for (const I_TreeItem* entry : items)
        if (!CheckPlacement(this, entry))
            return false;
    return true;
}

int I_DB_TreeItem::HasSameStructure(const I_DB_TreeItem* other) const {
    if (!other)
        return 0;
    if (GetItemKind() == TREE_ITEM_DATA_CELL && other->GetItemKind() == TREE_ITEM_DATA_CELL) {
        const auto* a = dynamic_cast<const CDataCell*>(this);
        const auto* b = dynamic_cast<const CDataCell*>(other);
        return a && b && a->GetDataType() == b->GetDataType() && a->GetName() == b->GetName() ? 1 : 0;
    }
    if (GetItemKind() == TREE_ITEM_BRANCH && other->GetItemKind() == TREE_ITEM_BRANCH) {
        if (GetChildCount() != other->GetChildCount())
            return 0;
        for (uint64_t k = 0; k < GetChildCount(); ++k) {
            const I_DB_TreeItem* mine = GetDbChild(k);
            if (!mine || mine->HasSameStructure(other->GetDbChild(k)) != 1)
                return 0;
        }
        return 1;
    }
    return 0;
}

void I_DB_TreeItem::SaveSubtree() {
    for (uint64_t k = 0; k < GetChildCount(); ++k) {
        if (I_DB_TreeItem* child = GetDbChild(k)) {
            child->InsertIntoDb();
            child->SaveSubtree();
        }
    }
}

int I_DB_TreeItem::SaveWithAncestorsAndSubtree() {
    if (!m_pDb)
        return 0;
    CDbTransaction transaction(m_pDb);
    for (I_TreeItem* p = GetParent(); p; p = p->GetParent())
        if (I_DB_TreeItem* db = p->AsDbItem())
            db->InsertIntoDb();
    SaveSubtree();
    InsertIntoDb();
    return 1;
}
