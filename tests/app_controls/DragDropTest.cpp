// The drop-target mix-in's registration and formats, and the drag-source flag, on a tree
// control that carries both.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DragMixInsTest, RegistrationFormatsAndTheDragFlag) {
    treetest::RecordingTree tree;
    EXPECT_EQ(tree.RegisterDropTarget(&tree), 1);
    EXPECT_TRUE(tree.acceptDrops());
    EXPECT_EQ(tree.RegisterDropTarget(&tree), 0) << "already registered";
    EXPECT_EQ(tree.AddDropFormat("TreeLB"), 1);
    EXPECT_EQ(tree.AddDropFormat("Route"), 1);
    // A format already in the list answers 0 and is not added again; the list keeps the order of
    // adding.
    EXPECT_EQ(tree.AddDropFormat("TreeLB"), 0);
    EXPECT_EQ(tree.GetDropFormats(), QStringList({"TreeLB", "Route"}));
    // Registering a format does not by itself make it droppable: this tree still answers no effect
    // and refuses the drop.
    EXPECT_EQ(tree.CanDrop("TreeLB", QByteArray(8, '\0'), 0, {5, 5}), DROPEFFECT_NONE);
    EXPECT_FALSE(tree.Drop("TreeLB", QByteArray(8, '\0'), DROPEFFECT_COPY, {5, 5}));
    // Revoking undoes both the widget's acceptance of drops and the list of formats, and a second
    // call answers 0.
    EXPECT_EQ(tree.RevokeDropTarget(), 1);
    EXPECT_FALSE(tree.acceptDrops());
    EXPECT_TRUE(tree.GetDropFormats().isEmpty());
    EXPECT_EQ(tree.RevokeDropTarget(), 0);

    EXPECT_FALSE(tree.IsDragRunning());
    tree.SetDragRunning();
    EXPECT_TRUE(tree.IsDragRunning());
    ResetDragState(tree);
    EXPECT_FALSE(tree.IsDragRunning());
}

} // namespace
