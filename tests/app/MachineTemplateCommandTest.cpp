// The database window's machine template command, and its tree as the dialogs' tree host.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "core/ProgramFolders.h"
#include "dialogs/tree/MachTemplateDlg.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/TreeTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace {

// Runs a command on a database window and uses that window's tree through the ITreeHost interface.
// The fixture base supplies the frame, child, tree and plant that both tests share.
class MachineTemplateCommandTest : public treetest::TreeWindowTest<CDBChild> {};

TEST_F(MachineTemplateCommandTest, TheCommandOpensTheTemplatesOfTheWindowsTree) {
    QDir().mkpath(GetDataFolder());
    // With the folder gone beforehand, the isDir check inside the dialog passes only if running
    // the command creates it.
    QDir(GetMachineReportsFolder()).removeRecursively();
    EXPECT_TRUE(frame.GetRouter().IsCommandEnabled(34479));
    bool shown = false;
    // Registered before RunCmdHandler, since the checks have to run while the dialog is open;
    // reject() then closes it.
    modaltest::WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CMachTemplateDlg*>(modal);
        // A failed ASSERT returns from the lambda only, before shown is set.
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_TRUE(QFileInfo(GetMachineReportsFolder()).isDir()) << "the folder is made first";
        EXPECT_EQ(dialog->GetTemplateList()->count(), 0);
        dialog->reject();
    });
    EXPECT_TRUE(child->RunCmdHandler(34479, 0));
    EXPECT_TRUE(shown);
}

TEST_F(MachineTemplateCommandTest, TheTreeAsHostGivesItsControlAndSelectsItems) {
    ITreeHost* host = tree;
    ASSERT_EQ(host->GetTreeControl(), static_cast<CMyTree*>(tree));
    EXPECT_EQ(host->GetTreeControl()->GetRootItem(), plant.root);
    // A deep item of a collapsed tree is revealed and becomes the only selection.
    I_DB_TreeItem* deep = plant.pP1;
    ASSERT_NE(deep, nullptr);
    // A negative row means the item is not displayed yet, so the later row check proves that
    // SelectItems revealed it.
    ASSERT_LT(tree->RowOfItem(deep), 0);
    host->SelectItems({deep});
    EXPECT_GE(tree->RowOfItem(deep), 0);
    // Comparing the whole vector also fails on a leftover or duplicate selection.
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{deep});
}

} // namespace
