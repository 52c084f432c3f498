// Tree items: children, sorting, severity ids, links and the values the stored items share.
#include "model/tree/TreeItem.h"

#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeNote.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// A minimal stored item that reports the branch kind without being a CBranch, so the shared base
// behaviour is tested alone.
class Item : public I_DB_TreeItem {
public:
    Item(I_Db* db, int32_t sortId, const char* name = "") : I_DB_TreeItem(db) {
        SetSortId(sortId);
        SetName(QString::fromUtf8(name));
    }
    int32_t GetItemKind() const override { return TREE_ITEM_BRANCH; }
};

class TreeItemCell : public CDataCell {
public:
    // Replaces the confirmation time with a fixed number, so a test can feed boundary values to
    // GetCellPositiveValue.
    explicit TreeItemCell(I_Db* db, double confirm = 0) : CDataCell(db, nullptr), m_confirm(confirm) {}
    double GetConfirmTime() const override { return m_confirm; }
    double m_confirm;
};

// Counts destructions so that ownership shows.
class TreeItemCounted : public Item {
public:
    // The counter is written in the destructor, so it must outlive the item.
    TreeItemCounted(int* count, int32_t sortId) : Item(nullptr, sortId), m_count(count) {}
    ~TreeItemCounted() override { ++*m_count; }
    int* m_count;
};

// A database whose tree notes are given by the test.
class NotesDb : public I_Db {
public:
    NotesDb() : I_Db(QStringLiteral("Notes"), nullptr) {}
    bool ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) override {
        // Looked up by address, not by id: the items in these tests are never stored and would all
        // share the id -1.
        auto it = m_notes.find(item);
        if (it == m_notes.end())
            return false;
        notes = it->second;
        return true;
    }
    std::map<I_DB_TreeItem*, std::vector<TreeNoteRec>> m_notes;
};

// Sets just the two fields that the search for the latest note is tested on, the type and the
// confirmation time.
TreeNoteRec Note(int32_t type, double confirmMs) {
    TreeNoteRec note;
    note.type = type;
    note.confirmTime = MsToFileTime(confirmMs);
    return note;
}

} // namespace

TEST(TreeItem, BaseDefaults) {
    I_TreeItem base;
    EXPECT_TRUE(base.GetName().isEmpty());
    EXPECT_EQ(base.GetAuxIntC(), 1);
    EXPECT_EQ(base.GetChildCount(), 0u);
    EXPECT_EQ(base.GetChild(0), nullptr);
    EXPECT_FALSE(base.RemoveChild(&base));
    EXPECT_EQ(base.GetTreeFlag(), 1);
    Item stored(nullptr, 0);
    // The id -1 means not stored yet; a database insert that tests for ids of 0 or less treats
    // such an item as new.
    EXPECT_EQ(stored.GetId(), -1);
    EXPECT_EQ(stored.GetIconId(), -1);
    EXPECT_EQ(stored.GetSeverityId(), 0);
    EXPECT_EQ(stored.GetAuxIntA(), 0);
    EXPECT_EQ(stored.GetAuxIntB(), 0);
    EXPECT_EQ(stored.GetAuxIntC(), 1);
    EXPECT_EQ(stored.GetParent(), nullptr);
}

TEST(TreeItem, InsertChildSortedKeepsEqualIdsInInsertionOrder) {
    Item root(nullptr, 0);
    root.SetAuxIntA(2);
    auto* a = new Item(nullptr, 1000, "a");
    auto* c = new Item(nullptr, 3000, "c");
    auto* b1 = new Item(nullptr, 2000, "b1");
    auto* b2 = new Item(nullptr, 2000, "b2");
    // The list is out of order on purpose: c goes in before b1 and b2, which must end up ahead of
    // it, and b2 must land behind b1 with the same id.
    for (Item* child : {a, c, b1, b2})
        root.InsertChildSorted(child);
    ASSERT_EQ(root.GetChildCount(), 4u);
    const char* order[] = {"a", "b1", "b2", "c"};
    for (uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ(root.GetChild(i)->GetName(), QString::fromUtf8(order[i]));
    EXPECT_EQ(b2->GetParent(), &root);
    // Insertion gives the child its parent's value plus one, here 2 + 1.
    EXPECT_EQ(b2->GetAuxIntA(), 3);
}

TEST(TreeItem, ChildListEdges) {
    int destroyed = 0;
    {
        // The inner block ends the root's life before the last check, while the counter declared
        // outside is still there.
        Item root(nullptr, 0);
        auto* first = new TreeItemCounted(&destroyed, 1);
        auto* second = new TreeItemCounted(&destroyed, 2);
        root.InsertChildSorted(first);
        root.InsertChildSorted(second);
        EXPECT_EQ(root.GetChild(2), nullptr);
        root.SetChild(2, first); // out of range: nothing
        EXPECT_EQ(root.GetChildCount(), 2u);
        Item stranger(nullptr, 0);
        EXPECT_FALSE(root.RemoveChild(&stranger));
        EXPECT_TRUE(root.RemoveChild(first));
        EXPECT_FALSE(root.RemoveChild(first));
        EXPECT_EQ(root.GetChildCount(), 1u);
        EXPECT_EQ(destroyed, 0); // removing does not destroy
        // After RemoveChild the caller owns the item and has to delete it; the root will not.
        delete first;
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2); // the root destroys the children it still holds
}

// The limit of 10000 is itself allowed. Anything above is turned into -1, which is both stored and
// returned, so the caller sees what was kept.
TEST(TreeItem, SeverityIdAboveLimitIsNeverKept) {
    Item item(nullptr, 0);
    EXPECT_EQ(item.SetSeverityId(10001), -1);
    EXPECT_EQ(item.GetSeverityId(), -1);
    EXPECT_EQ(item.SetSeverityId(10000), 10000);
    EXPECT_EQ(item.GetSeverityId(), 10000);
}

TEST(TreeItem, LinkedItemShowsTheLinkedText) {
    Item target(nullptr, 0, "Pump 3");
    // A plain I_TreeItem, as used for route entries, has no text of its own here and takes that of
    // its link.
    I_TreeItem routeItem;
    routeItem.SetLink(&target);
    EXPECT_EQ(routeItem.GetDisplayText(false), QStringLiteral("Pump 3"));
    Item own(nullptr, 0, "Own");
    own.SetLink(&target); // a stored item shows its own name
    EXPECT_EQ(own.GetDisplayText(true), QStringLiteral("Own"));
}

TEST(TreeItem, CellPositiveValueIsTheConfirmationTime) {
    const struct {
        double confirm;
        bool positive;
    } cases[] = {{0.0, false}, {-5.0, false}, {DBL_MAX, false}, {1234.0, true}};
    for (const auto& c : cases) {
        TreeItemCell cell(nullptr, c.confirm);
        double out = -1;
        EXPECT_EQ(cell.GetCellPositiveValue(out), c.positive) << c.confirm;
        // The time is written out even when the result is false, so callers must go by the return
        // value. Zero, negative times and DBL_MAX all count as not confirmed.
        EXPECT_EQ(out, c.confirm);
    }
    // An item that is no cell returns false and leaves the output alone.
    Item branch(nullptr, 0);
    double out = -1;
    EXPECT_FALSE(branch.GetCellPositiveValue(out));
    EXPECT_EQ(out, -1);
}

TEST(TreeItem, LatestNoteTimeWalksUpFromCellsAndBranches) {
    // Declared before the root so that it outlives the items that point to it.
    NotesDb db;
    Item root(&db, 0);
    auto* machine = new Item(&db, 1);
    auto* cell = new TreeItemCell(&db);
    root.InsertChildSorted(machine);
    machine->InsertChildSorted(cell);
    db.m_notes[&root] = {Note(2, 5000.0), Note(3, 9000.0)};
    db.m_notes[machine] = {Note(2, 3000.0)};
    // The argument is input and output: only a later time replaces it and gives true. From the
    // cell the search meets 3000 at the machine and 5000 at the root. Starting at 6000, neither is
    // later, so the value stays and the result is false.
    double t = 0;
    EXPECT_TRUE(cell->GetLatestNoteTime(t));
    EXPECT_EQ(t, 5000.0); // the type-3 note does not count
    t = 6000;
    EXPECT_FALSE(machine->GetLatestNoteTime(t));
    EXPECT_EQ(t, 6000.0);
    // Without a database there are no notes to read.
    Item loose(nullptr, 0);
    EXPECT_FALSE(loose.GetLatestNoteTime(t));
}
