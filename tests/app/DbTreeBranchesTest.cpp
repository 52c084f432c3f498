// A new branch from the tree: the properties dialog on it, OK storing it and showing its row,
// Cancel leaving nothing, and a branch the database refuses left out of the tree.
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "app/tree/DBTree.h"
#include "dialogs/tree/TreeDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

class BranchChild : public CDBChild {
public:
    using CDBChild::CDBChild;
};

bool DbTreeBranchesRunSql(const QString& file, const QString& sql) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
}

class DbTreeBranchesTest : public treetest::TreeWindowTest<BranchChild> {
protected:
    // The branch the command makes under the current row, the dialog answered with the button;
    // message boxes of the database layer are answered on the way.
    CBranch* AddWith(int button, bool* dialogSeen = nullptr) {
        modaltest::WhenModal([button, dialogSeen](QWidget* shown) {
            auto* dialog = dynamic_cast<CTreeDlg*>(shown);
            if (dialogSeen)
                *dialogSeen = dialog != nullptr;
            if (!dialog)
                return;
            modaltest::Item<QLineEdit>(dialog, 1013)->setText(QStringLiteral("Hall"));
            QTest::mouseClick(modaltest::Item<QPushButton>(dialog, button), Qt::LeftButton);
        });
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->buttons().front()->click();
        });
        boxes.start(20);
        return tree->AddBranch(BRANCH_GENERAL);
    }
};

TEST_F(DbTreeBranchesTest, OkStoresTheBranchAndShowsItsRow) {
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.south));
    const int stored = treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree"));
    const uint64_t children = plant.south->GetChildCount();
    bool seen = false;
    CBranch* branch = AddWith(platform::ui::IDOK, &seen);
    EXPECT_TRUE(seen);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->GetParent(), plant.south);
    EXPECT_EQ(plant.south->GetChildCount(), children + 1);
    EXPECT_GT(branch->GetId(), 0);
    EXPECT_EQ(branch->GetName(), "Hall");
    EXPECT_GE(tree->RowOfItem(branch), 0);
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree")), stored + 1);
}

TEST_F(DbTreeBranchesTest, CancelAndARefusedInsertLeaveNoBranch) {
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.south));
    const int stored = treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree"));
    const uint64_t children = plant.south->GetChildCount();
    EXPECT_EQ(AddWith(platform::ui::IDCANCEL), nullptr);
    EXPECT_EQ(plant.south->GetChildCount(), children);

    ASSERT_TRUE(
        DbTreeBranchesRunSql(plant.path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree WHEN NEW.Parent "
                                          "= %1 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                               .arg(plant.south->GetId())));
    const int rows = tree->GetRowCount();
    EXPECT_EQ(AddWith(platform::ui::IDOK), nullptr);
    EXPECT_EQ(plant.south->GetChildCount(), children);
    EXPECT_EQ(tree->GetRowCount(), rows);
    EXPECT_EQ(treetest::CountRows(plant.path, QStringLiteral("Tbl_Tree")), stored);

    // A data cell row is no parent: nothing opens.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    EXPECT_EQ(tree->AddBranch(BRANCH_GENERAL), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
