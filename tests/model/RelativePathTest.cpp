// The "\" path of a tree item below one of its ancestors.
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The items are built without a database, since the path needs only names and parent links.
TEST(RelativePath, NamesBelowTheAncestorOrFromTheRoot) {
    auto root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    root->SetName(QStringLiteral("Plant"));
    // Names the item before the sorted insertion and returns it, so it can serve as the parent of
    // the next one.
    auto add = [](I_DB_TreeItem* parent, I_DB_TreeItem* item, const char* name) {
        item->SetName(QString::fromUtf8(name));
        parent->InsertChildSorted(item);
        return item;
    };
    I_DB_TreeItem* machine = add(root.get(), new CBranch(nullptr, root.get(), BRANCH_MACHINE), "Pump");
    I_DB_TreeItem* point = add(machine, new CBranch(nullptr, machine, BRANCH_POINT_2D), "P1");
    I_DB_TreeItem* cell = add(point, new CDataCellWideband(nullptr, point), "Velocity");
    I_DB_TreeItem* other = add(root.get(), new CBranch(nullptr, root.get(), BRANCH_MACHINE), "Fan");

    struct Case {
        I_DB_TreeItem* item;
        const I_TreeItem* ancestor;
        const char* path;
    };
    // The ancestor's own name is left out of the path. Where the given item is not above the
    // starting item, is null or is the starting item itself, the path begins with the root's name
    // instead, as in the "Plant" rows.
    const Case cases[] = {
        {point, machine, "P1"},
        {cell, machine, "P1\\Velocity"},
        {cell, point, "Velocity"},
        {cell, root.get(), "Pump\\P1\\Velocity"},
        {cell, other, "Plant\\Pump\\P1\\Velocity"}, // not above the cell
        {cell, nullptr, "Plant\\Pump\\P1\\Velocity"},
        {cell, cell, "Plant\\Pump\\P1\\Velocity"},
        {root.get(), machine, "Plant"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.item->GetRelativePath(c.ancestor).toStdString(), c.path);
}

} // namespace
