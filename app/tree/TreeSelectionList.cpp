/*
 * Holds a tree's named selections in memory as lists of item ids, and turns them back into
 * selected tree items on request. Create fills the list from the database, the editing methods
 * change just the vector, and SaveAllSelections brings the stored rows in line with it. Items are
 * referred to by id and kind, not by pointer, so a reference may no longer resolve; callers count
 * the resolving ones before applying. Positions in the vector are the indexes used throughout, and
 * they shift when an entry is removed.
 */
#include "app/tree/TreeSelectionList.h"

#include "app/tree/DBTree.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

namespace {

// Deletes the entries and empties the vector, so no dangling pointers stay behind in it.
void FreeAll(std::vector<TreeSelection*>& list) {
    for (TreeSelection* sel : list)
        delete sel;
    list.clear();
}

// A tree without a root item has no database to offer.
I_Db* DbOfTree(const CDBTree* tree) {
    return tree && tree->GetRootItem() ? tree->GetRootItem()->GetDb() : nullptr;
}

} // namespace

// The caller owns the result. Without a database the list is still made, just empty.
TreeSelectionList* TreeSelectionList::Create(CDBTree* tree) {
    if (!tree)
        return nullptr;
    auto* list = new TreeSelectionList(tree);
    if (I_Db* db = DbOfTree(tree))
        db->ReadTreeSelectionsSorted(&list->selections);
    return list;
}

TreeSelectionList::~TreeSelectionList() {
    FreeAll(selections);
}

TreeSelection* TreeSelectionList::GetSelection(int index) const {
    return IsValidIndex(index) ? selections[size_t(index)] : nullptr;
}

QString TreeSelectionList::GetSelectionName(int index) const {
    const TreeSelection* sel = GetSelection(index);
    return sel ? sel->Name : QString();
}

void TreeSelectionList::GetSelectionNames(QStringList& out) const {
    for (const TreeSelection* sel : selections)
        if (sel)
            out.append(sel->Name);
}

int TreeSelectionList::FindSelectionByName(const QString& name) const {
    for (int i = 0; i < GetSelectionCount(); ++i)
        if (selections[size_t(i)] && selections[size_t(i)]->Name == name)
            return i;
    return -1;
}

int32_t TreeSelectionList::GetMaxListOrder() const {
    int32_t highest = 0;
    for (const TreeSelection* sel : selections)
        if (sel && sel->Order > highest)
            highest = sel->Order;
    return highest;
}

int TreeSelectionList::CountExistingItems(int index) const {
    const TreeSelection* sel = GetSelection(index);
    if (!ownerTree || !sel)
        return -1;
    int count = 0;
    for (const TreeItemRef& ref : sel->Items)
        if (ownerTree->FindItemById(ref.Id, ref.IsBranch))
            ++count;
    return count;
}

// References that do not resolve are left out. If none resolves, the tree is still handed an empty
// set, which is why callers check CountExistingItems first.
bool TreeSelectionList::ApplySelection(int index) {
    const TreeSelection* sel = GetSelection(index);
    if (!ownerTree || !sel)
        return false;
    std::vector<I_DB_TreeItem*> items;
    for (const TreeItemRef& ref : sel->Items)
        if (I_DB_TreeItem* item = ownerTree->FindItemById(ref.Id, ref.IsBranch))
            items.push_back(item);
    ownerTree->SelectItemsRevealed(items, true);
    currentIndex = index;
    return true;
}

bool TreeSelectionList::RemoveSelection(int index) {
    if (!IsValidIndex(index))
        return false;
    delete selections[size_t(index)];
    selections.erase(selections.begin() + index);
    return true;
}

bool TreeSelectionList::SwapSelections(int a, int b) {
    if (!IsValidIndex(a) || !IsValidIndex(b))
        return false;
    if (a == b)
        return true;
    TreeSelection* first = selections[size_t(a)];
    TreeSelection* second = selections[size_t(b)];
    // The orders are exchanged along with the places, so each place keeps its order. A with 10
    // before B with 20 becomes B with 10 before A with 20, and a later sorted read gives the same
    // sequence. Beside a null entry just the places change.
    if (first && second)
        std::swap(first->Order, second->Order);
    std::swap(selections[size_t(a)], selections[size_t(b)]);
    return true;
}

bool TreeSelectionList::AddFromTree(const QString& name, int32_t listOrder) {
    if (!ownerTree)
        return false;
    std::vector<I_DB_TreeItem*> items;
    ownerTree->GetSelectedDbItems(items);
    // Tested before the old entries of that name are removed, so an empty tree selection does not
    // cost the user the stored one.
    if (items.empty())
        return false;
    // Searches again after each removal, since the indexes have shifted and the name may occur
    // more than once.
    for (int found = FindSelectionByName(name); found >= 0; found = FindSelectionByName(name))
        if (!RemoveSelection(found))
            break;
    auto* sel = new TreeSelection;
    // Id 0 marks an entry that has no database row yet.
    sel->Id = 0;
    sel->Order = listOrder;
    sel->Name = name;
    for (const I_DB_TreeItem* item : items)
        if (item)
            sel->Items.push_back(TreeItemRef{item->GetId(), item->GetItemKind() == TREE_ITEM_BRANCH});
    if (sel->Items.empty()) {
        delete sel;
        return false;
    }
    selections.push_back(sel);
    return true;
}

bool TreeSelectionList::SaveAllSelections() {
    I_Db* db = DbOfTree(ownerTree);
    if (!db)
        return false;
    std::vector<TreeSelection*> stored;
    // If the read fails, nothing is deleted or saved, because the stored rows cannot be compared
    // with the list.
    if (!db->ReadTreeSelectionsSorted(&stored)) {
        FreeAll(stored);
        return false;
    }
    for (const TreeSelection* old : stored) {
        // Entries are matched by id, so a renamed one is kept. With 1, 2, 3 stored and 1, 3 and a
        // new 0 in memory, row 2 is deleted and the three entries in memory are then saved.
        const bool kept = std::any_of(selections.begin(), selections.end(),
                                      [old](const TreeSelection* sel) { return sel && sel->Id == old->Id; });
        if (!kept)
            db->DeleteTreeSelection(old->Id);
    }
    FreeAll(stored);
    // Null entries are filtered out; the vector holds the list's own pointers, so the saved
    // objects are the live ones and must not be freed here.
    std::vector<TreeSelection*> present;
    for (TreeSelection* sel : selections)
        if (sel)
            present.push_back(sel);
    return db->SaveTreeSelections(&present);
}

bool TreeSelectionList::UseSelection(int index, QWidget* messageOwner) {
    if (!ownerTree || !IsValidIndex(index))
        return false;
    if (CountExistingItems(index) >= 1)
        return ApplySelection(index);
    RemoveSelection(index);
    ShowSelectionGoneMessage(messageOwner);
    return false;
}

void TreeSelectionList::ShowSelectionGoneMessage(QWidget* owner) {
    ShowMessageBox(owner, g_strTreeAction.SelectionItemsGone, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}
