// The tree's Properties command: the cell dialog for a selection of cells, the tree-item
// dialog for one of branches, nothing for a mixed one.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/tree/DBTree.h"
#include "controls/MyTabCtrl.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/tree/TreeDlg.h"

#include <QApplication>
#include <QPushButton>

namespace {

class PropertiesChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void UpdateAllGraphs(int reload, int keepCursor) override {
        updates.push_back({reload, keepCursor});
        CDBChild::UpdateAllGraphs(reload, keepCursor);
    }
    std::vector<std::pair<int, int>> updates;
};

class DbTreePropertiesTest : public treetest::TreeWindowTest<PropertiesChild> {
protected:
    // The kind of dialog the command opened ("cell", "tree" or empty), answered with the button.
    QString Run(int button) {
        QString kind;
        modaltest::WhenModal([&kind, button](QWidget* shown) {
            if (dynamic_cast<CDataCellDlg*>(shown))
                kind = "cell";
            else if (dynamic_cast<CTreeDlg*>(shown))
                kind = "tree";
            if (auto* b = modaltest::Item<QPushButton>(shown, button))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_TRUE(tree->OnCommand(32779, 0));
        return kind;
    }
};

TEST_F(DbTreePropertiesTest, TheSelectionsKindChoosesTheDialog) {
    ExpandAll();
    tree->SelectItems({plant.overall, plant.spec1H});
    EXPECT_EQ(Run(platform::ui::IDOK), "cell");
    ASSERT_EQ(child->updates.size(), 1u);
    EXPECT_EQ(child->updates[0], std::make_pair(1, 1));

    tree->SelectItems({plant.pump, plant.fan});
    EXPECT_EQ(Run(platform::ui::IDCANCEL), "tree");
    EXPECT_EQ(child->updates.size(), 1u);

    // Mixed: nothing opens.
    tree->SelectItems({plant.pump, plant.overall});
    EXPECT_TRUE(tree->OnCommand(32779, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(tree->ShowSelectionProperties());
}

// A graph window's band without an editor of its own opens the cell's dialog at that page.
TEST_F(DbTreePropertiesTest, GraphHostOpensTheCellDialogAtThePage) {
    RegisterCellDlgPages();
    QString page;
    modaltest::WhenModal([&page](QWidget* shown) {
        if (auto* dialog = dynamic_cast<CDataCellDlg*>(shown))
            page = dialog->GetTabs()->GetCurrentPageTitle();
        if (auto* b = modaltest::Item<QPushButton>(shown, platform::ui::IDOK))
            QTest::mouseClick(b, Qt::LeftButton);
    });
    IGraphHost* host = child;
    host->OpenCellPropertiesPage(plant.spec1H, g_strCommon.Limits);
    EXPECT_EQ(page, g_strCommon.Limits);
    ASSERT_EQ(child->updates.size(), 1u);
    EXPECT_EQ(child->updates[0], std::make_pair(1, 1));
}

} // namespace
