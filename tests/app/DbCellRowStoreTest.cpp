// The tree commands that change the limits or the unit of cells, run from the tree while another
// program holds the write lock of the plant's file: the cells keep in memory what a second
// opening of the file reads, and the user is told which were not changed.
#include "BulkCommandTestSupport.h"

#include "app/dbtools/CopyCellPropDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/Progress.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreePaths.h"
#include "support/BoxRecordingWindow.h"
#include "support/FileLockHolder.h"
#include "support/ScopedFileSizeLimit.h"
#include "tests/model/CellTestSupport.h"

#include <thread>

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

// The heading of a box's list, followed by the cells' paths.
QString Named(const QString& heading, const std::vector<CDataCell*>& cells) {
    QString text = heading;
    for (const CDataCell* cell : cells)
        text += QLatin1Char('\n') + GetTreeItemPath(cell, true);
    return text;
}

// One of the boxes said the text.
testing::AssertionResult Told(const std::vector<QString>& boxes, const QString& text) {
    if (std::find(boxes.begin(), boxes.end(), text) != boxes.end())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << boxes.size()
           << " boxes, the last: " << (boxes.empty() ? std::string() : boxes.back().toStdString());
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
    // The cells' rows stored without limits and with the alarm state.
    static void StoreWithoutLimits(const std::vector<CDataCell*>& cells, int32_t severity) {
        for (CDataCell* cell : cells) {
            cell->SetLimitPacks(LimPackVect{});
            cell->SetSeverityId(severity);
            ASSERT_TRUE(cell->InsertIntoDb());
        }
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

// A command run from the tree, its dialogs answered by the steps.
struct Command {
    const char* name;
    std::function<void(Answerer&)> run;
    std::deque<Answerer::Step> steps;
};

// The commands that give the targets new limits and evaluate them again.
std::vector<Command> LimitCommands(CDBTree* tree, CommandChild* child, CDataCell* source,
                                   const std::vector<CDataCell*>& targets) {
    const auto fromTree = [tree, targets](int id) {
        return [tree, targets, id](Answerer&) {
            tree->SelectItems({targets.begin(), targets.end()});
            tree->OnCommand(id, 0);
        };
    };
    return {
        {"limits by statistics, all cells together", fromTree(34260), {PressOk}},
        // The confirmation is answered Yes.
        {"limits by statistics, cells individually", fromTree(34261), {}},
        {"copy cell properties: the limits",
         [tree, child, source, targets](Answerer&) {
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
    };
}

TEST_F(DbCellRowStoreTest, ACommandWhoseRowsDoNotStoreLeavesTheCellsAsTheFileHoldsThem) {
    const std::vector<CDataCell*> targets{plant.overall, overall2};
    std::vector<Command> cases = LimitCommands(tree, child, source, targets);
    // Last: a unit kept in memory would keep the copy above from applying.
    cases.push_back({"change static values: the unit only",
                     [this, targets](Answerer&) {
                         tree->SelectItems({targets.begin(), targets.end()});
                         tree->OnCommand(34185, 0);
                     },
                     {Cancel, ChooseOtherUnit}});
    const QString told =
        Named(g_strTreeAction.CellsNotChanged, targets) + QStringLiteral("\n\n") + g_strDb.DataBusy;
    for (const Command& c : cases) {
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

// The same commands where the file refuses a new alarm state of a cell (a rule another program
// put into it): the new limits store, their evaluation does not, and the cells keep the state the
// file holds, told in a box.
TEST_F(DbCellRowStoreTest, AnEvaluationThatDoesNotStoreLeavesTheAlarmStateAsTheFileHoldsIt) {
    const std::vector<CDataCell*> targets{plant.overall, overall2};
    constexpr int32_t kMarker = 9999;
    const QString told = Named(g_strTreeAction.CellsKeepAlarmState, targets);
    for (const Command& c : LimitCommands(tree, child, source, targets)) {
        SCOPED_TRACE(c.name);
        // Each command begins from cells without limits.
        ASSERT_NO_FATAL_FAILURE(StoreWithoutLimits(targets, kMarker));
        const std::vector<QString> limitsBefore{RowState(plant.overall), RowState(overall2)};
        ASSERT_TRUE(
            RunOnFile(plant.path, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF MaxSeverityId ON "
                                                 "Tbl_Cell WHEN NEW.MaxSeverityId IS NOT OLD.MaxSeverityId "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
        Answerer answer(c.steps);
        c.run(answer);
        ASSERT_TRUE(RunOnFile(plant.path, QStringLiteral("DROP TRIGGER refuse;")));
        EXPECT_TRUE(Told(answer.boxes, told));
        Reopened again(plant.path);
        for (size_t i = 0; i < targets.size(); ++i) {
            CDataCell* cell = targets[i];
            SCOPED_TRACE(cell->GetName().toStdString());
            CDataCell* stored = again.Item(cell);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->GetSeverityId(), kMarker);
            EXPECT_EQ(cell->GetSeverityId(), stored->GetSeverityId());
            // The new limits did store.
            EXPECT_NE(RowState(stored).toStdString(), limitsBefore[i].toStdString());
            EXPECT_EQ(RowState(cell).toStdString(), RowState(stored).toStdString());
        }
    }
}

// SQLite itself ends the evaluation's transaction while the second cell's alarm state is written
// (as after a full disk or an I/O error): the third is not evaluated outside it, where its state
// would be kept at once though the box names it among the cells that keep theirs. Each cell
// shows the state its row holds.
TEST_F(DbCellRowStoreTest, AnEvaluationWhoseTransactionTheFileEndedLeavesEachCellAsItsRow) {
    CDataCell* overall3 = plant.AddCell(plant.p2V, 1, QStringLiteral("Overall3"));
    plant.StoreValues(overall3, 2);
    tree->ReloadRows();
    ExpandAll();
    const std::vector<CDataCell*> targets{plant.overall, overall2, overall3};
    constexpr int32_t kMarker = 9999;
    for (const Command& c : LimitCommands(tree, child, source, targets)) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StoreWithoutLimits(targets, kMarker));
        ASSERT_TRUE(RunOnFile(
            plant.path, QStringLiteral("CREATE TRIGGER ended BEFORE UPDATE OF MaxSeverityId ON Tbl_Cell "
                                       "WHEN NEW.ID = %1 AND NEW.MaxSeverityId IS NOT OLD.MaxSeverityId "
                                       "BEGIN SELECT RAISE(ROLLBACK, 'x'); END;")
                            .arg(overall2->GetId())));
        Answerer answer(c.steps);
        c.run(answer);
        ASSERT_TRUE(RunOnFile(plant.path, QStringLiteral("DROP TRIGGER ended;")));
        EXPECT_FALSE(plant.db->IsInTransaction());
        EXPECT_TRUE(Told(answer.boxes, Named(g_strTreeAction.CellsKeepAlarmState, targets)));
        Reopened again(plant.path);
        for (CDataCell* cell : targets) {
            SCOPED_TRACE(cell->GetName().toStdString());
            ASSERT_NE(again.Item(cell), nullptr);
            EXPECT_EQ(again.Item(cell)->GetSeverityId(), kMarker);
            EXPECT_EQ(cell->GetSeverityId(), again.Item(cell)->GetSeverityId());
        }
    }
}

// The evaluation jobs shown in a progress window that keeps its boxes. As the first begins,
// another program runs the statements on the file, then the disk fills (until the object goes):
// the evaluation's commit fails.
class EvaluationOnAFullDisk {
public:
    EvaluationOnAFullDisk(const QString& path, const QString& otherProgram) {
        SetProgressRunner([this, path, otherProgram](CProgress& owner, ProgressJob& job) {
            if (job.title == g_strCommon.Evaluation && !begun) {
                begun = RunOnFile(path, otherProgram);
                m_full = std::make_unique<testsupport::ScopedFileSizeLimit>(0);
            }
            owner.SetProgressWindow(&window);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    ~EvaluationOnAFullDisk() {
        SetProgressRunner(nullptr);
        m_full.reset();
    }
    testsupport::BoxRecordingWindow window;
    bool begun = false;

private:
    std::unique_ptr<testsupport::ScopedFileSizeLimit> m_full;
};

// Another workstation gives the cells' rows an alarm state of its own, then the disk fills as
// the evaluation begins: its commit fails. The cells show the state the file holds and are named
// once, in the command's box, not in the progress window's as well.
TEST_F(DbCellRowStoreTest, AnEvaluationTheFileDidNotKeepIsToldOnceForEachCell) {
    const std::vector<CDataCell*> targets{plant.overall, overall2};
    constexpr int32_t kMarker = 9999;
    constexpr int32_t kOthers = 8888;
    const QString told = Named(g_strTreeAction.CellsKeepAlarmState, targets);
    for (const Command& c : LimitCommands(tree, child, source, targets)) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StoreWithoutLimits(targets, kMarker));
        Answerer answer(c.steps);
        {
            EvaluationOnAFullDisk evaluation(plant.path,
                                             QStringLiteral("UPDATE Tbl_Cell SET MaxSeverityId = %1 WHERE ID "
                                                            "IN (%2, %3);")
                                                 .arg(kOthers)
                                                 .arg(targets[0]->GetId())
                                                 .arg(targets[1]->GetId()));
            c.run(answer);
            ASSERT_TRUE(evaluation.begun);
            EXPECT_EQ(evaluation.window.boxes.join(u'|').toStdString(), std::string());
        }
        EXPECT_TRUE(Told(answer.boxes, told));
        Reopened again(plant.path);
        for (CDataCell* cell : targets) {
            SCOPED_TRACE(cell->GetName().toStdString());
            ASSERT_NE(again.Item(cell), nullptr);
            EXPECT_EQ(again.Item(cell)->GetSeverityId(), kOthers);
            EXPECT_EQ(cell->GetSeverityId(), kOthers);
        }
    }
}

// The same, where another workstation deleted one cell meanwhile: its new state was not saved,
// and no stored one could be read.
TEST_F(DbCellRowStoreTest, AnEvaluationTheFileDidNotKeepOfACellDeletedMeanwhileSaysNoStateWasRead) {
    const std::vector<CDataCell*> targets{plant.overall, overall2};
    ASSERT_NO_FATAL_FAILURE(StoreWithoutLimits(targets, 9999));
    const Command command = LimitCommands(tree, child, source, targets).front();
    Answerer answer(command.steps);
    {
        EvaluationOnAFullDisk evaluation(
            plant.path, QStringLiteral("DELETE FROM Tbl_Cell WHERE ID = %1;").arg(overall2->GetId()));
        command.run(answer);
        ASSERT_TRUE(evaluation.begun);
        EXPECT_EQ(evaluation.window.boxes.join(u'|').toStdString(), std::string());
    }
    EXPECT_EQ(answer.boxes.empty() ? std::string() : answer.boxes.back().toStdString(),
              (Named(g_strTreeAction.CellsKeepAlarmState, {plant.overall}) + QStringLiteral("\n\n") +
               Named(g_strTreeAction.CellsAlarmStateNotRead, {overall2}))
                  .toStdString());
    Reopened again(plant.path);
    EXPECT_EQ(again.Item(overall2), nullptr);
    ASSERT_NE(again.Item(plant.overall), nullptr);
    EXPECT_EQ(again.Item(plant.overall)->GetSeverityId(), 9999);
    EXPECT_EQ(plant.overall->GetSeverityId(), 9999);
}

// The file deletes a cell's row once its new alarm state is in it (as another workstation's delete
// of the cell meanwhile would): the evaluation stored, but the command's later write of the row
// and the read of its stored state both fail, and the box says just that of the cell.
TEST_F(DbCellRowStoreTest, ACellWhoseRowCanNeitherBeWrittenNorReadIsNotSaidToKeepItsState) {
    const std::vector<CDataCell*> targets{plant.overall, overall2};
    ASSERT_NO_FATAL_FAILURE(StoreWithoutLimits(targets, 9999));
    ASSERT_TRUE(
        RunOnFile(plant.path, QStringLiteral("CREATE TRIGGER gone AFTER UPDATE OF MaxSeverityId ON Tbl_Cell "
                                             "WHEN NEW.ID = %1 AND NEW.MaxSeverityId IS NOT "
                                             "OLD.MaxSeverityId BEGIN DELETE FROM Tbl_Cell WHERE ID = "
                                             "NEW.ID; END;")
                                  .arg(overall2->GetId())));
    const Command command = LimitCommands(tree, child, source, targets).front();
    Answerer answer(command.steps);
    command.run(answer);
    ASSERT_TRUE(RunOnFile(plant.path, QStringLiteral("DROP TRIGGER gone;")));
    const QString told = Named(g_strTreeAction.CellsAlarmStateUnread, {overall2});
    EXPECT_EQ(answer.boxes.empty() ? std::string() : answer.boxes.back().toStdString(), told.toStdString());
    Reopened again(plant.path);
    EXPECT_EQ(again.Item(overall2), nullptr);
    ASSERT_NE(again.Item(plant.overall), nullptr);
    EXPECT_EQ(plant.overall->GetSeverityId(), again.Item(plant.overall)->GetSeverityId());
}

} // namespace
