// The database window's data editing commands and Move Data on the plant: the stored values
// read back from a second opening of the file.
#include "DbCommandTestSupport.h"

#include "app/tree/TreeCopyEngine.h"
#include "controls/MoveDataDlg.h"
#include "core/PhysicalUnitUtils.h"
#include "core/k220/DensityHistogram.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "model/tree/TreePaths.h"
#include "support/FileLockHolder.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

class DbDataEditTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        // A second static cell below the pump, on another point.
        overall2 = plant.AddCell(plant.p2V, 1, QStringLiteral("Overall2"));
        plant.StoreValues(overall2, 2);
        tree->ReloadRows();
        ExpandAll();
    }
    void Run(uint32_t id, Steps steps, bool leaveBoxes = false) {
        ModalSteps driver(std::move(steps), nullptr, leaveBoxes);
        tree->OnCommand(int(id), 0);
        shownDialogs = driver.done;
    }
    // The unit index of the combo box other than the one chosen now.
    static std::function<void(QWidget*)> ChooseOtherUnitAndOk(QString& chosenText) {
        return [&chosenText](QWidget* modal) {
            auto* combo = modal->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            ASSERT_GT(combo->count(), 2);
            combo->setCurrentIndex(combo->currentIndex() == 1 ? 2 : 1);
            chosenText = combo->currentText();
            PressOk(modal);
        };
    }
    CDataCell* overall2 = nullptr;
    size_t shownDialogs = 0;
};

TEST_F(DbDataEditTest, ChangeStaticValuesOnAMachineMultipliesEveryStaticCellBelowIt) {
    const QString unitBefore = UnitToText(plant.overall->GetUnit());
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    Run(34185, {TypeAndOk(QStringLiteral("2.5")), Cancel});
    EXPECT_EQ(shownDialogs, 2u);
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(plant.overall), (std::vector<double>{2.5, 5.0, 7.5}));
    EXPECT_EQ(again.MainValues(overall2), (std::vector<double>{2.5, 5.0}));
    // The fan's static cell is not below the pump.
    EXPECT_EQ(again.MainValues(plant.env), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(UnitToText(again.Item(plant.overall)->GetUnit()), unitBefore);
    EXPECT_NE(std::find(child->reloadedCells.begin(), child->reloadedCells.end(), overall2),
              child->reloadedCells.end());
}

TEST_F(DbDataEditTest, CancelledCoefficientRelabelsOnlyAndANonNumberChangesNothing) {
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    QString chosen;
    Run(34185, {Cancel, ChooseOtherUnitAndOk(chosen)});
    {
        Reopened again(plant.path);
        EXPECT_EQ(again.MainValues(plant.overall), (std::vector<double>{1.0, 2.0, 3.0}));
        EXPECT_EQ(UnitToText(again.Item(plant.overall)->GetUnit()), chosen);
        EXPECT_EQ(UnitToText(again.Item(overall2)->GetUnit()), chosen);
    }

    const QString unitNow = UnitToText(plant.overall->GetUnit());
    Run(34185, {TypeAndOk(QStringLiteral("abc")), ChooseOtherUnitAndOk(chosen)});
    EXPECT_EQ(shownDialogs, 1u) << "the unit step was skipped";
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(plant.overall), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(UnitToText(again.Item(plant.overall)->GetUnit()), unitNow);
}

// A cell whose multiplied values the file refuses, and one whose values cannot be read, keep them
// as they were and are named in the warning after the step; the other cell below the machine is
// multiplied.
TEST_F(DbDataEditTest, CellsWhoseValuesAreNotMultipliedAreToldAndKeepThem) {
    CDataCell* unreadable = plant.AddCell(plant.p2V, 1, QStringLiteral("Overall3"));
    plant.StoreValues(unreadable, 2);
    tree->ReloadRows();
    ExpandAll();
    // The blocks are written over in place or added; the third cell's block is no block.
    ASSERT_TRUE(
        RunOnFile(plant.path,
                  QStringLiteral(
                      "CREATE TRIGGER refuse_new BEFORE INSERT ON Tbl_Cell_Stats WHEN NEW.CellId = %1 BEGIN "
                      "SELECT RAISE(ABORT, 'refused'); END; CREATE TRIGGER refuse_over BEFORE UPDATE ON "
                      "Tbl_Cell_Stats WHEN NEW.CellId = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END; UPDATE "
                      "Tbl_Cell_Stats SET Data = X'0102030405060708' WHERE CellId = %2;")
                      .arg(overall2->GetId())
                      .arg(unreadable->GetId())));
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    // Every box is answered, whatever the database shows of the failure as well.
    std::vector<BoxSeen> boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            box->buttons().front()->click();
        }
    });
    answer.start(10);
    Run(34185, {TypeAndOk(QStringLiteral("2")), Cancel}, true);
    answer.stop();
    const auto told = std::find_if(boxes.begin(), boxes.end(), [](const BoxSeen& box) {
        return box.text.startsWith(g_strTreeAction.CellsNotChanged);
    });
    ASSERT_NE(told, boxes.end()) << boxes.size() << " boxes, " << shownDialogs << " dialogs";
    EXPECT_EQ(told->icon, QMessageBox::Warning);
    // The values that did not store, and apart those that could not be read.
    EXPECT_EQ(told->text.toStdString(),
              (g_strTreeAction.CellsNotChanged + QLatin1Char('\n') + GetTreeItemPath(overall2, true) +
               QStringLiteral("\n\n") + g_strTreeAction.CellsValuesNotRead + QLatin1Char('\n') +
               GetTreeItemPath(unreadable, true))
                  .toStdString());
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(plant.overall), (std::vector<double>{2.0, 4.0, 6.0}));
    EXPECT_EQ(again.MainValues(overall2), (std::vector<double>{1.0, 2.0}));
    // Still no block to read.
    EXPECT_EQ(again.MainValues(unreadable), std::vector<double>{});
}

// An orbit whose scaled records or row the file refuses is named in the warning and keeps every
// record as it was; once the file takes them, the records are scaled and the cell's graphs reloaded.
TEST_F(DbDataEditTest, AnOrbitTheFileRefusesToScaleIsToldAndKeepsItsRecords) {
    auto* orbit = dynamic_cast<CDataCellOrbit*>(plant.orbit);
    ASSERT_NE(orbit, nullptr);
    const OrbitSample points[] = {{1.f, -2.f, 3}, {0.5f, 4.f, 0}};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(orbit->StoreOrbitRecordValues(0, MsToFileTime(At(i)), 2, 1.0, 25.0, 1, points, 0, 90, 0,
                                                  0, 0, 0, 0));
    // The first x of each record, as a second opening of the file reads them.
    const auto firstX = [this] {
        Reopened again(plant.path);
        auto* cell = again.Item<CDataCellOrbit>(plant.orbit);
        QStringList out;
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!cell || !cell->GetRecordIndexByTime(entries, count))
            return QStringLiteral("unread");
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordHeader hdr;
            std::vector<OrbitSample> read;
            if (again.db->ReadOrbitRecord(cell, entries[i].Id, hdr, read) && !read.empty())
                out << QString::number(read[0].x);
        }
        return out.join(u',');
    };
    struct Case {
        const char* name;
        const char* refusal; // %1: the orbit cell
    };
    const Case cases[] = {
        {"records", "CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Cell_Dyns WHEN old.CellId = %1 BEGIN "
                    "SELECT RAISE(ABORT, 'refused'); END;"},
        {"row", "CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Cell WHEN old.ID = %1 BEGIN "
                "SELECT RAISE(ABORT, 'refused'); END;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunOnFile(plant.path, QString::fromLatin1(c.refusal).arg(orbit->GetId())));
        tree->SelectItems({plant.orbit});
        std::vector<BoxSeen> boxes;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
                box->buttons().front()->click();
            }
        });
        answer.start(10);
        Run(34249, {TypeAndOk(QStringLiteral("2"))}, true);
        answer.stop();
        const auto told = std::find_if(boxes.begin(), boxes.end(), [](const BoxSeen& box) {
            return box.text.startsWith(g_strTreeAction.CellsNotChanged);
        });
        ASSERT_NE(told, boxes.end()) << boxes.size() << " boxes";
        EXPECT_EQ(told->text.toStdString(),
                  (g_strTreeAction.CellsNotChanged + QLatin1Char('\n') + GetTreeItemPath(plant.orbit, true))
                      .toStdString());
        EXPECT_EQ(firstX(), QStringLiteral("1,1"));
        ASSERT_TRUE(RunOnFile(plant.path, QStringLiteral("DROP TRIGGER refuse;")));
    }
    child->reloadedCells.clear();
    Run(34249, {TypeAndOk(QStringLiteral("2"))});
    EXPECT_EQ(firstX(), QStringLiteral("2,2"));
    EXPECT_NE(std::find(child->reloadedCells.begin(), child->reloadedCells.end(), plant.orbit),
              child->reloadedCells.end());
}

TEST_F(DbDataEditTest, MultiplyAndJoinIgnoreWhatTheyDoNotApplyTo) {
    // A spectrum, or two cells with an orbit among them: no dialog at all.
    for (std::vector<I_DB_TreeItem*> selection : {std::vector<I_DB_TreeItem*>{plant.spec1H},
                                                  std::vector<I_DB_TreeItem*>{plant.orbit, plant.spec2V}}) {
        tree->SelectItems(selection);
        Run(34249, {TypeAndOk(QStringLiteral("2"))});
        EXPECT_EQ(shownDialogs, 0u);
    }
    // Join on a density cell with one record leaves it as it was.
    CDataCell* density = plant.AddCell(plant.p1H, 35, QStringLiteral("Density"));
    ASSERT_NE(dynamic_cast<CDataCellDensity_WB*>(density), nullptr);
    k220::DensityHistogram histogram;
    histogram.positiveBands[0] = 3;
    int32_t recordId = 0;
    ASSERT_TRUE(dynamic_cast<CDataCellDensity*>(density)->WriteDensityRecord(recordId, MsToFileTime(At(0)), 0,
                                                                             histogram, 0));
    uint64_t before = 0;
    ASSERT_TRUE(density->GetDataCount(before));
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({density});
    const int updatesBefore = child->allGraphUpdates;
    Run(34464, {PressOk});
    EXPECT_EQ(shownDialogs, 1u);
    uint64_t after = 0;
    ASSERT_TRUE(Reopened(plant.path).Item(density)->GetDataCount(after));
    EXPECT_EQ(after, before);
    EXPECT_GT(child->allGraphUpdates, updatesBefore);
}

// --- Move Data ---

class DbMoveDataTest : public DbDataEditTest {
protected:
    // Two machines below the south site with points of other names but the same cells.
    void BuildTwins() {
        for (CBranch** machine : {&left, &right}) {
            *machine = plant.AddBranch(plant.south, BRANCH_MACHINE,
                                       machine == &left ? QStringLiteral("Left") : QStringLiteral("Right"));
            CBranch* point = plant.AddBranch(*machine, BRANCH_POINT_1D,
                                             machine == &left ? QStringLiteral("A") : QStringLiteral("B"));
            CDataCell* cell = plant.AddCell(point, 1, QStringLiteral("Overall"));
            (machine == &left ? leftCell : rightCell) = cell;
        }
        plant.StoreValues(leftCell, 3);
        tree->ReloadRows();
        ExpandAll();
    }
    // Accepts the dialog with all readings of a date interval, the copy box as given, and
    // the destination as the dialog proposes it unless `sameItem`.
    std::function<void(QWidget*)> AcceptMove(bool makeCopy, bool sameItem = false) {
        return [makeCopy, sameItem](QWidget* modal) {
            auto* dlg = dynamic_cast<MoveDataDlg*>(modal);
            ASSERT_NE(dlg, nullptr);
            Item<QRadioButton>(modal, 1795)->setChecked(true);
            Item<QCheckBox>(modal, 2025)->setChecked(makeCopy);
            // Both bounds open: every reading.
            Item<QCheckBox>(modal, 1601)->setChecked(false);
            Item<QCheckBox>(modal, 1271)->setChecked(false);
            if (sameItem) {
                auto* source = Item<QComboBox>(modal, 2022);
                auto* destination = Item<QComboBox>(modal, 2023);
                ASSERT_TRUE(source && destination);
                destination->setCurrentIndex(destination->findData(source->currentData()));
            }
            PressOk(modal);
        };
    }
    CBranch* left = nullptr;
    CBranch* right = nullptr;
    CDataCell* leftCell = nullptr;
    CDataCell* rightCell = nullptr;
};

TEST_F(DbMoveDataTest, PointsWithTheSameCellsInAnotherOrderDoNotMatch) {
    CBranch* a = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("A"));
    CBranch* b = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("B"));
    plant.AddCell(a, 1, QStringLiteral("One"));
    plant.AddCell(a, 7, QStringLiteral("Two"));
    plant.AddCell(b, 7, QStringLiteral("Two"));
    plant.AddCell(b, 1, QStringLiteral("One"));
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({a, b});
    BoxSeen box;
    AnswerNextBox(box, nullptr);
    child->RunCmdHandler(34277, 0);
    EXPECT_EQ(box.text, QStringLiteral("Structure of selected items is not the same."));
    EXPECT_EQ(box.icon, QMessageBox::Warning);

    tree->SelectItems({a});
    BoxSeen one;
    AnswerNextBox(one, nullptr);
    child->RunCmdHandler(34277, 0);
    EXPECT_TRUE(one.text.startsWith(QStringLiteral("Select two tree items with the same structure.")));
    EXPECT_EQ(one.icon, QMessageBox::Information);
}

TEST_F(DbMoveDataTest, MachinesWithDifferentlyNamedPointsMatchAndTheDataMoves) {
    BuildTwins();
    tree->SelectItems({left, right});
    ModalSteps driver({AcceptMove(false)}, nullptr);
    child->RunCmdHandler(34277, 0);
    ASSERT_EQ(driver.done, 1u);
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(rightCell), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(again.MainValues(leftCell).empty());
    EXPECT_TRUE(CDBChild::LastMoveDataChoices().mode == 2);
}

TEST_F(DbMoveDataTest, MakeCopyKeepsTheSourceAndTheSameItemMovesNothing) {
    BuildTwins();
    tree->SelectItems({left, right});
    ModalSteps copy({AcceptMove(true)}, nullptr);
    child->RunCmdHandler(34277, 0);
    ASSERT_EQ(copy.done, 1u);
    {
        Reopened again(plant.path);
        EXPECT_EQ(again.MainValues(rightCell), (std::vector<double>{1.0, 2.0, 3.0}));
        EXPECT_EQ(again.MainValues(leftCell), (std::vector<double>{1.0, 2.0, 3.0}));
    }
    ASSERT_TRUE(leftCell->DeleteAllData());
    plant.StoreValues(leftCell, 2);
    ModalSteps same({AcceptMove(false, true)}, nullptr);
    child->RunCmdHandler(34277, 0);
    ASSERT_EQ(same.done, 1u);
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(leftCell), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(again.MainValues(rightCell), (std::vector<double>{1.0, 2.0, 3.0}));
}

// The file keeps the moved values in their source cell: the command tells that cell, and not
// the recording cell that had nothing to move.
TEST_F(DbMoveDataTest, AMoveThatLeavesDataInItsSourceTellsTheCell) {
    BuildTwins();
    CDataCell* recordings[2] = {};
    for (int k = 0; k < 2; ++k)
        recordings[k] = plant.AddCell(dynamic_cast<CBranch*>((k == 0 ? leftCell : rightCell)->GetParent()),
                                      16, QStringLiteral("Recording"));
    tree->ReloadRows();
    ExpandAll();
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {plant.path, QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Tbl_Cell_Stats WHEN OLD.CellId = "
                                    "%1 BEGIN SELECT RAISE(ABORT, 'kept'); END;")
                         .arg(leftCell->GetId())});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    ASSERT_EQ(sqlite.exitCode(), 0);
    tree->SelectItems({left, right});
    // Every box is answered, whatever the database shows of the failure as well.
    std::vector<BoxSeen> boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            if (box->text().startsWith(g_strDb.MoveDataNotWhole))
                SaveArtefact(box, QStringLiteral("move-data-not-whole"));
            box->buttons().front()->click();
        }
    });
    answer.start(10);
    ModalSteps driver({AcceptMove(false)}, nullptr);
    child->RunCmdHandler(34277, 0);
    answer.stop();
    ASSERT_EQ(driver.done, 1u);
    const auto told = std::find_if(boxes.begin(), boxes.end(), [](const BoxSeen& box) {
        return box.text.startsWith(g_strDb.MoveDataNotWhole);
    });
    ASSERT_NE(told, boxes.end());
    EXPECT_EQ(told->icon, QMessageBox::Warning);
    EXPECT_TRUE(told->text.contains(GetTreeItemPath(leftCell, true)));
    EXPECT_FALSE(told->text.contains(GetTreeItemPath(recordings[0], true)));
    Reopened again(plant.path);
    EXPECT_EQ(again.MainValues(rightCell), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(again.MainValues(leftCell), (std::vector<double>{1.0, 2.0, 3.0}));
}

class DbMoveDataLockTest : private ShortLockWait, public DbMoveDataTest {};

// Another program holds the file's write lock through the whole move of several cells: the
// command waits for it once, not once a cell, every source keeps its values and no destination
// took any, and one box lists the sources and says why.
TEST_F(DbMoveDataLockTest, AMoveBehindALockHeldElsewhereWaitsOnceAndListsEverySource) {
    BuildTwins();
    std::vector<CDataCell*> sources{leftCell};
    std::vector<CDataCell*> destinations{rightCell};
    for (int k = 1; k <= 5; ++k) {
        const QString name = QStringLiteral("Overall %1").arg(k);
        sources.push_back(plant.AddCell(dynamic_cast<CBranch*>(leftCell->GetParent()), 1, name));
        destinations.push_back(plant.AddCell(dynamic_cast<CBranch*>(rightCell->GetParent()), 1, name));
        plant.StoreValues(sources.back(), 3);
    }
    tree->ReloadRows();
    ExpandAll();
    tree->SelectItems({left, right});
    std::vector<QString> paths;
    for (CDataCell* cell : sources)
        paths.push_back(GetTreeItemPath(cell, true));
    const int bound = plant.db->SaveLockWaitS();
    ASSERT_GT(bound, 0);
    QStringList boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("seen").toBool())
            return;
        box->setProperty("seen", true);
        boxes << box->text();
        SaveArtefact(box, QStringLiteral("move-data-behind-a-lock"));
        box->buttons().front()->click();
    });
    answer.start(5);
    QElapsedTimer elapsed;
    {
        testsupport::SqliteWriteHolder lock(plant.path);
        ASSERT_TRUE(lock.held());
        ModalSteps driver({AcceptMove(false)}, nullptr);
        elapsed.start();
        child->RunCmdHandler(34277, 0);
        ASSERT_EQ(driver.done, 1u);
    }
    answer.stop();
    // Every cell waiting in turn would take a bound or more each.
    EXPECT_LT(elapsed.elapsed(), 3 * 1000 * bound);
    EXPECT_EQ(boxes.join(u'\n').toStdString(),
              (g_strDb.MoveDataNotWhole + CellPathLines(paths) + QStringLiteral("\n\n") + g_strDb.DataBusy)
                  .toStdString());
    Reopened again(plant.path);
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i]->GetName().toStdString());
        EXPECT_EQ(again.MainValues(sources[i]), (std::vector<double>{1.0, 2.0, 3.0}));
        EXPECT_TRUE(again.MainValues(destinations[i]).empty());
    }
}

} // namespace
