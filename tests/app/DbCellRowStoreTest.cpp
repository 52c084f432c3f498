// The tree commands that change the limits or the unit of cells, run from the tree while another
// program holds the write lock of the plant's file: the cells keep in memory what a second
// opening of the file reads, and the user is told which were not changed.
#include "BulkCommandTestSupport.h"

#include "app/dbtools/CopyCellPropDlg.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreePaths.h"
#include "support/FileLockHolder.h"
#include "tests/model/CellTestSupport.h"

using namespace bulktest;
using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

// What the cell's row holds of its unit and limits, as one text.
QString RowState(const CDataCell* cell) {
    QStringList parts{UnitToText(cell->GetUnit())};
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    for (const LimitsPackPtr& pack : packs) {
        QStringList limits;
        for (int i = 0; i < pack->limits.GetCount(); ++i)
            limits << QString::number(pack->limits.GetAt(i)->dVal);
        parts
            << QStringLiteral("%1: %2 %3").arg(pack->type).arg(limits.join(u',')).arg(UnitToText(pack->unit));
    }
    return parts.join(u'|');
}

class DbCellRowStoreTest : private ShortLockWait, public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        overall2 = plant.AddCell(plant.p2V, 1, QStringLiteral("Overall2"));
        plant.StoreValues(overall2, 2);
        // The source of a copy: limits no other cell has.
        source = plant.AddCell(plant.p1H, 1, QStringLiteral("Source"));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1.5, 2.5},
                                                 {plant.Level(0), plant.Level(1), plant.Level(3)},
                                                 source->GetUnit()));
        source->AdoptLimitPacks(packs);
        ASSERT_TRUE(source->InsertIntoDb());
        tree->ReloadRows();
        ExpandAll();
    }
    CDataCell* overall2 = nullptr;
    CDataCell* source = nullptr;
};

// The combo box's other unit, then OK.
void ChooseOtherUnit(QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_GT(combo->count(), 2);
    combo->setCurrentIndex(combo->currentIndex() == 1 ? 2 : 1);
    PressOk(modal);
}

TEST_F(DbCellRowStoreTest, ACommandWhoseRowsDoNotStoreLeavesTheCellsAsTheFileHoldsThem) {
    const std::vector<CDataCell*> targets{plant.overall, overall2};
    struct Case {
        const char* name;
        // Runs the command from the tree, its dialogs answered by the steps.
        std::function<void(Answerer&)> run;
        std::deque<Answerer::Step> steps;
    };
    const auto fromTree = [&](int id) {
        return [this, targets, id](Answerer&) {
            tree->SelectItems({targets.begin(), targets.end()});
            tree->OnCommand(id, 0);
        };
    };
    const Case cases[] = {
        {"limits by statistics, all cells together", fromTree(34260), {PressOk}},
        // The confirmation is answered Yes.
        {"limits by statistics, cells individually", fromTree(34261), {}},
        {"copy cell properties: the limits",
         [&](Answerer&) {
             g_UserGlobalSettings.ClPropCpLim = 1;
             g_UserGlobalSettings.ClPropCpRef = 0;
             tree->SelectItems({source});
             tree->OnCommand(34232, 0);
             auto* dialog = dynamic_cast<CopyCellPropDlg*>(child->m_pCopyPropDlg.data());
             ASSERT_NE(dialog, nullptr);
             tree->SelectItems({targets.begin(), targets.end()});
             const int updates = child->allGraphUpdates;
             QTest::mouseClick(Item<QPushButton>(dialog, platform::ui::IDOK), Qt::LeftButton);
             // The completion comes as a message; its boxes are answered before it returns.
             ASSERT_TRUE(QTest::qWaitFor([&] { return child->allGraphUpdates > updates; }, 60000));
         },
         {}},
        // Last: a unit kept in memory would keep the copy above from applying.
        {"change static values: the unit only", fromTree(34185), {Cancel, ChooseOtherUnit}},
    };
    QString told = g_strTreeAction.CellsNotChanged;
    for (const CDataCell* cell : targets)
        told += QLatin1Char('\n') + GetTreeItemPath(cell, true);
    told += QStringLiteral("\n\n") + g_strDb.DataBusy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answerer answer(c.steps);
        {
            testsupport::SqliteWriteHolder lock(plant.path);
            ASSERT_TRUE(lock.held());
            c.run(answer);
        }
        // The one box after the confirmation names both cells; no detail report is offered.
        EXPECT_EQ(answer.boxes.empty() ? std::string() : answer.boxes.back().toStdString(),
                  told.toStdString());
        Reopened again(plant.path);
        for (const CDataCell* cell : targets) {
            SCOPED_TRACE(cell->GetName().toStdString());
            ASSERT_NE(again.Item(cell), nullptr);
            EXPECT_EQ(RowState(cell).toStdString(), RowState(again.Item(cell)).toStdString());
        }
    }
}

} // namespace
