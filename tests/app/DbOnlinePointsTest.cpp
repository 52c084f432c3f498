// Stepping through the measuring points of one online unit and assigning a unit to the
// selected points, on a real database whose assignments are read back from the file.
#include "OnlineCommandsTestSupport.h"

#include "controls/OneParamComboDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"

#include <QComboBox>

using namespace onlinecmdtest;
using namespace treetest;

namespace {

class DbOnlinePointsTest : public OnlineWindowTest {
protected:
    // Runs the command with the chosen option (Cancel for an empty text) and the answer to the
    // end-of-tree question; the texts offered are recorded.
    void Run(uint32_t id, const QString& choice, QMessageBox::StandardButton answer = QMessageBox::No,
             const std::function<void()>& whileOpen = {}) {
        answerer = std::make_unique<Answerer>(answer);
        answerer->onOther = [this, choice, whileOpen](QWidget* modal) {
            auto* combo = modal->findChild<QComboBox*>();
            if (!combo)
                return;
            offered.clear();
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            ++choices;
            if (choice.isEmpty()) {
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            combo->setCurrentIndex(combo->findText(choice));
            if (whileOpen)
                whileOpen();
            modaltest::PressOk(modal);
        };
        child->RunCmdHandler(id, 0);
    }
    CDBTree* Tree() { return tree; }
    std::unique_ptr<Answerer> answerer;
    QStringList offered;
    int choices = 0;
};

TEST_F(DbOnlinePointsTest, WithoutUnitsTheSearchDoesNothing) {
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.root));
    Run(34273, QStringLiteral("A"));
    EXPECT_EQ(choices, 0);
    EXPECT_TRUE(answerer->boxes.empty());
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.root});
}

TEST_F(DbOnlinePointsTest, TheSearchVisitsTheUnitsShownPointsInTreeOrder) {
    AddRecordingUnit(plant.db.get(), QStringLiteral("u-a"), QStringLiteral("A"));
    AddRecordingUnit(plant.db.get(), QStringLiteral("u-b"), QStringLiteral("B"));
    for (CBranch* point : {plant.p1H, plant.hit, plant.w3, plant.pP1})
        point->SetOnlineInstrumentGuid(QStringLiteral("u-a"));
    plant.p2V->SetOnlineInstrumentGuid(QStringLiteral("u-b"));
    // The filter hides Hit.
    plant.hit->SetAuxIntC(0);
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.root));
    Run(34273, QStringLiteral("A"));
    EXPECT_EQ(offered, (QStringList{"A", "B"}));
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.p1H});
    // The unit is kept: no more questions on the way.
    for (CBranch* next : {plant.w3, plant.pP1}) {
        Run(34273, QStringLiteral("A"));
        EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{next});
    }
    EXPECT_EQ(choices, 1);
    // At the end, Yes goes back to the root and the posted message searches again from there.
    Run(34273, QStringLiteral("A"), QMessageBox::Yes);
    EXPECT_EQ(answerer->Texts(), QStringList{QString(g_strOnline.SrchTreeEnd)});
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.root});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Selected() == std::vector<I_DB_TreeItem*>{plant.p1H}; }, 3000));
    EXPECT_EQ(choices, 1);
    // No clears the unit: the next use asks again.
    ASSERT_TRUE(tree->SelectItem(plant.pP1));
    Run(34273, QStringLiteral("A"), QMessageBox::No);
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.pP1});
    ASSERT_TRUE(tree->SelectItem(plant.root));
    Run(34273, QStringLiteral("B"));
    EXPECT_EQ(choices, 2);
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.p2V});
}

TEST_F(DbOnlinePointsTest, AssigningWritesTheUnitToTheSelectedPoints) {
    AddRecordingUnit(plant.db.get(), QStringLiteral("u-a"), QStringLiteral("A"));
    IOnlineUnit* b = AddRecordingUnit(plant.db.get(), QStringLiteral("u-b"), QStringLiteral("B"));
    ExpandAll();
    auto stored = [this](CBranch* point) {
        std::unique_ptr<DB_SQLite> again = TreePlant::Open(plant.path);
        auto* branch =
            again ? dynamic_cast<CBranch*>(again->GetTreeRoot()->FindById(point->GetId(), TREE_ITEM_BRANCH))
                  : nullptr;
        return branch ? branch->GetOnlineInstrumentGuid() : QStringLiteral("<none>");
    };
    // The pump machine and the fan's W1 point: every point below the machine, and W1.
    tree->SelectItemList({plant.pump, plant.w1}, true);
    Run(33869, QStringLiteral("B"));
    EXPECT_EQ(offered, (QStringList{QString(g_strCommon.None), "A", "B"}));
    for (CBranch* point : {plant.p1H, plant.p2V, plant.hit, plant.w1})
        EXPECT_EQ(stored(point), QStringLiteral("u-b"));
    EXPECT_EQ(stored(plant.w3), QString());
    // "< None >" clears them.
    Run(33869, QString(g_strCommon.None));
    for (CBranch* point : {plant.p1H, plant.p2V, plant.hit, plant.w1})
        EXPECT_EQ(stored(point), QString());
    // Cells alone assign nothing.
    tree->SelectItemList({plant.overall, plant.env}, true);
    Run(33869, QStringLiteral("A"));
    EXPECT_EQ(stored(plant.p1H), QString());
    EXPECT_EQ(stored(plant.w1), QString());
    // A unit renamed while the dialog was open writes nothing.
    tree->SelectItemList({plant.p1H}, true);
    Run(33869, QStringLiteral("B"), QMessageBox::No, [b] { b->SetName(QStringLiteral("B2")); });
    EXPECT_EQ(stored(plant.p1H), QString());
    // Cancel writes nothing either.
    Run(33869, QString());
    EXPECT_EQ(stored(plant.p1H), QString());
}

} // namespace
