// The tree's edit dialogs on a real database window: the properties of branches, of one cell
// and of pasted items, the access check before them, and the structure export of a branch.
#include "TreeTestSupport.h"

#include "ModalDriver.h"
#include "core/FileUtils.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "platform/ui/MessageBox.h"
#include "support/RecordingShellLauncher.h"

#include <QFile>
#include <QPushButton>
#include <QTabBar>

#include <json/json.h>

using namespace treetest;
using namespace modaltest;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

using Updates = std::vector<std::pair<int, int>>;

// The database window with the refreshes the tree asks of it recorded.
class EditChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void UpdateAllGraphs(int reload, int keepCursor) override {
        updates.emplace_back(reload, keepCursor);
        CDBChild::UpdateAllGraphs(reload, keepCursor);
    }
    void RefreshDataList() override {
        ++listRefreshes;
        CDBChild::RefreshDataList();
    }
    bool BuildTreeStructureJson(CBranch* branch, Json::Value& out) override {
        if (!buildsJson)
            return CDBChild::BuildTreeStructureJson(branch, out);
        out["name"] = branch->GetName().toStdString();
        out["children"] = Json::Value(Json::arrayValue);
        return true;
    }
    std::vector<std::pair<int, int>> updates;
    int listRefreshes = 0;
    bool buildsJson = false;
};

// What the modal window was and how it was answered.
struct ModalSeen {
    bool shown = false;
    bool treeDialog = false;
    bool cellDialog = false;
    QString title;
    // The page shown first.
    QString page;
};

class DbTreeEditTest : public TreeWindowTest<EditChild> {
protected:
    // Answers the next modal window with OK or Cancel, recording its kind.
    void Answer(ModalSeen& seen, bool ok) {
        WhenModal([&seen, ok](QWidget* modal) {
            seen.shown = true;
            seen.treeDialog = dynamic_cast<CTreeDlg*>(modal) != nullptr;
            seen.cellDialog = dynamic_cast<CDataCellDlg*>(modal) != nullptr;
            seen.title = modal->windowTitle();
            if (auto* pages = modal->findChild<QTabBar*>())
                seen.page = pages->tabText(pages->currentIndex());
            SaveArtefact(modal, seen.treeDialog ? QStringLiteral("tree-edit-branch-dialog")
                                                : QStringLiteral("tree-edit-cell-dialog"));
            if (auto* button = Item<QPushButton>(modal, ok ? IDOK : IDCANCEL))
                button->click();
            else
                modal->close();
        });
    }
    void NoDataRight() {
        g_UserAccounts.SetAccountsOn(true);
        g_UserAccounts.SetLoggedUser(g_UserAccounts.FindAccount(QStringLiteral("view")));
        ASSERT_FALSE(g_UserAccounts.CanEditData());
    }
    QString JsonPath() const {
        QString folder;
        EXPECT_TRUE(GetCommonAppDataFolder(folder));
        return folder + QStringLiteral("/tree_struct.json");
    }
};

TEST_F(DbTreeEditTest, WithoutTheDataRightNoDialogOpens) {
    NoDataRight();
    const std::vector<std::function<bool()>> calls{
        [this] { return tree->EditTreeItems({plant.pump}); },
        [this] { return tree->OpenPropertiesOfNewItems({plant.overall}); },
        [this] { return tree->OpenPropertiesOfNewItems({plant.pump}); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        BoxSeen box;
        AnswerNextBox(box, nullptr);
        EXPECT_FALSE(calls[i]());
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, QStringLiteral("Access denied! Insufficient access rights."));
        EXPECT_EQ(box.caption, QStringLiteral("Warning"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(child->updates.empty());
}

TEST_F(DbTreeEditTest, TreeItemsDialogRefreshesTheGraphsOnlyAfterOk) {
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        child->updates.clear();
        ModalSeen seen;
        Answer(seen, ok);
        EXPECT_TRUE(tree->EditTreeItems({plant.p1H, plant.w1}));
        EXPECT_TRUE(seen.treeDialog);
        EXPECT_EQ(seen.page, QStringLiteral("Advisor"));
        EXPECT_EQ(child->updates, (ok ? Updates{{1, 0}} : Updates{}));
    }
}

TEST_F(DbTreeEditTest, CellDialogAfterOkRefreshesGraphsAndSeverities) {
    // No cell: nothing opens.
    tree->EditCell(nullptr, QString());
    EXPECT_TRUE(child->updates.empty());
    ModalSeen cancelled;
    Answer(cancelled, false);
    tree->EditCell(plant.overall, QString());
    EXPECT_TRUE(cancelled.cellDialog);
    EXPECT_TRUE(child->updates.empty());
    // OK: the graphs reload, and the severities of the whole tree are computed again, so a
    // point's level that no one refreshed comes back from its cells.
    plant.p1H->SetSeverityId(-7);
    ModalSeen accepted;
    Answer(accepted, true);
    tree->EditCell(plant.overall, QString());
    EXPECT_TRUE(accepted.cellDialog);
    EXPECT_EQ(child->updates, (Updates{{1, 1}}));
    EXPECT_NE(plant.p1H->GetSeverityId(), -7);
}

TEST_F(DbTreeEditTest, PropertiesOfNewItemsByKind) {
    // A mix of cells and branches opens nothing.
    EXPECT_FALSE(tree->OpenPropertiesOfNewItems({plant.overall, plant.pump}));
    EXPECT_FALSE(tree->OpenPropertiesOfNewItems({}));
    EXPECT_TRUE(child->updates.empty());
    // Cells: the cell dialog; the views follow even after Cancel.
    ModalSeen cells;
    Answer(cells, false);
    EXPECT_TRUE(tree->OpenPropertiesOfNewItems({plant.overall, plant.env}));
    EXPECT_TRUE(cells.cellDialog);
    EXPECT_EQ(child->updates, (Updates{{1, 1}}));
    EXPECT_EQ(child->listRefreshes, 1);
    // Branches: the tree-item dialog; Cancel is false and refreshes nothing, OK refreshes.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        child->updates.clear();
        ModalSeen branches;
        Answer(branches, ok);
        EXPECT_EQ(tree->OpenPropertiesOfNewItems({plant.p1H, plant.w1}), ok);
        EXPECT_TRUE(branches.treeDialog);
        EXPECT_EQ(child->updates, (ok ? Updates{{1, 1}} : Updates{}));
    }
}

TEST_F(DbTreeEditTest, TreeToJsonWritesTheBranchStructureAndShowsTheFile) {
    testsupport::RecordingShellLauncher shell;
    const QString path = JsonPath();
    QFile::remove(path);
    // The window's own structure of the branch.
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    EXPECT_TRUE(tree->OnCommand(34590, 0));
    {
        QFile built(path);
        ASSERT_TRUE(built.open(QIODevice::ReadOnly));
        EXPECT_TRUE(built.readAll().contains("\"tree_item_type\" : \"machine\""));
    }
    QFile::remove(path);
    shell.calls.clear();
    child->buildsJson = true;
    // A cell first in the selection: nothing.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    tree->ExportTreeStructureJson();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(shell.calls.empty());
    // An earlier file is replaced.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    EXPECT_TRUE(tree->OnCommand(34590, 0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\n  \"children\" : [],\n  \"name\" : \"Pump\"\n}"));
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_TRUE(shell.calls.back().arguments.join(' ').contains(QStringLiteral("tree_struct.json")));
}

} // namespace
