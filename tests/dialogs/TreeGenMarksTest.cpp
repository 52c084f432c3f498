// The Labels tab of the tree-item dialog on a real plant file: labels shared by several items
// shown once, the start group, new, rename and delete, the planetary calculator's gear labels
// and what OK writes, read back after reopening.
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "controls/ComboPropertyItems.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropertyItems.h"
#include "core/texts/StrCommon.h"
#include "dialogs/GearDefPlanetDlg.h"
#include "dialogs/tree/TreeGenMarksDlg.h"
#include "dialogs/tree/TreeSpeedDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <cfloat>

using namespace treetest;
using modaltest::BoxSeen;
using platform::ui::IDOK;

namespace {

// An aggregate, so a label is written in place as {name, value, group}; source falls back to 0
// when it is left out, as in the calls below.
struct MarkDef {
    const char* name;
    double value;
    int32_t group;
    int32_t source = 0;
};

class TreeGenMarksTest : public TreeDlgFixture {
protected:
    // Every call passes Id -1 and gets a row of its own, so two 2X labels can stand side by side
    // on one item. The assertion ends only this helper when it fails; the calling test goes on.
    void StoreMark(const char* item, const MarkDef& def) {
        TreeMarkRec rec;
        rec.Id = -1;
        rec.Name = QString::fromUtf8(def.name);
        rec.Value = def.value;
        rec.Unit = k220::UnitNone;
        rec.IdGroup = def.group;
        rec.Source = def.source;
        ASSERT_TRUE(m_Db->SaveTreeMark(B(item), rec));
    }
    // The item's stored labels as "name value group", read after reopening.
    QStringList StoredMarks(const char* item) {
        // Reopening comes first, and the item is looked up only after it, so the labels come from
        // the file and not from what the dialog left in memory.
        Reopen();
        std::vector<TreeMarkRec> marks;
        EXPECT_TRUE(m_Db->ReadTreeMarks(B(item), marks));
        QStringList out;
        // Ten significant digits keep 1.0000001 apart from 1; the default of six would print both
        // as 1.
        for (const TreeMarkRec& m : marks)
            out << QStringLiteral("%1 %2 %3").arg(m.Name).arg(m.Value, 0, 'g', 10).arg(m.IdGroup);
        // Sorting makes the result independent of the order in which rows are read. "2X 1 1" comes
        // before "2X 1.0000001 1" because a space sorts before a dot.
        out.sort();
        return out;
    }
};

// The tab is chosen by its visible title, as a user would do it, and the check confirms that this
// title leads to the marks page.
TreeGenMarksDlg* MarksPage(CTreeDlg& dlg) {
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("Labels"));
    EXPECT_EQ(dlg.GetTabCtrl()->GetCurrentPage(), dlg.GetMarksPage());
    return dlg.GetMarksPage();
}

// The grid's rows as "name value unit".
QStringList GridRows(TreeGenMarksDlg* page) {
    QStringList rows;
    // The cells have a fixed order and type: text for the name, a number for the value, a combo
    // for the unit. The casts rely on it, so a new or moved column must be followed here.
    for (const PropertyGridRow* row : page->GetGrid()->Rows()) {
        auto* name = dynamic_cast<CEditTextProperty*>(row->m_cells[0]);
        auto* value = dynamic_cast<CEditDblProperty*>(row->m_cells[1]);
        auto* unit = dynamic_cast<CComboTextDataProperty*>(row->m_cells[2]);
        rows << QStringLiteral("%1 %2 %3")
                    .arg(name->GetText())
                    .arg(value->GetValue(), 0, 'g', 10)
                    .arg(unit->GetValueText());
    }
    return rows;
}

// Gives the first row with the name, or -1 if there is none. Names need not be unique: of two 2X
// rows the upper one is found.
int TreeGenMarksRowOf(TreeGenMarksDlg* page, const QString& name) {
    const auto& rows = page->GetGrid()->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (dynamic_cast<CEditTextProperty*>(rows[i]->m_cells[0])->GetText() == name)
            return int(i);
    return -1;
}

// Deleting works on the selection, so whatever the page had selected is cleared before the one row
// is set.
void SelectOnly(TreeGenMarksDlg* page, int row) {
    page->GetGrid()->ClearSelection();
    page->GetGrid()->SetRowSelected(row, true);
}

// Answers the next text prompt over the dialog with the text.
void AnswerPrompt(QWidget* after, const QString& text) {
    // Must be called before the action that opens the prompt, because that action does not return
    // until the prompt is closed. The text is captured by value since the handler runs after this
    // function has returned.
    modaltest::WhenModal(
        [text](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(text);
            modaltest::PressOk(modal);
        },
        after);
}

// Runs the calculator from the page: the action gets it once it is up; with ok its OK is
// pressed and its ratio question answered Yes, and `previous` then answers the question about
// the earlier gear labels.
void RunCalculator(CTreeDlg& dlg, TreeGenMarksDlg* page, bool ok,
                   const std::function<void(CGearDefPlanetDlg*)>& action,
                   QMessageBox::StandardButton previous, BoxSeen* previousSeen) {
    // Captured by reference in the handler below; it stays alive because OnPlanetary returns only
    // after the calculator has closed.
    BoxSeen ratioSeen;
    modaltest::WhenModal(
        [&](QWidget* modal) {
            auto* calculator = dynamic_cast<CGearDefPlanetDlg*>(modal);
            ASSERT_NE(calculator, nullptr);
            if (action)
                action(calculator);
            if (!ok) {
                calculator->reject();
                return;
            }
            // The answer has to be waiting before OK is pressed, as the ratio question comes up
            // while the calculator handles its OK.
            modaltest::AnswerNextBox(ratioSeen, calculator, QMessageBox::Yes);
            modaltest::PressOk(calculator);
            // The question about earlier labels is awaited over the tree dialog and not over the
            // calculator, so it is set up only after the calculator's OK has been handled.
            if (previousSeen)
                modaltest::AnswerNextBox(*previousSeen, &dlg, previous);
        },
        &dlg);
    page->OnPlanetary();
    // Nothing waits for the ratio question on a cancel, so the flag stays false there; with ok it
    // proves that the question really came up.
    EXPECT_EQ(ratioSeen.shown, ok);
}

} // namespace

TEST_F(TreeGenMarksTest, ALabelOfTwoItemsIsOneRowRenamedAndDeletedOnBoth) {
    StoreMark("P1", {"1X", 1.0, 1});
    StoreMark("P2", {"1X", 1.0, 1});
    StoreMark("P1", {"2X", 1.0, 1});
    // Differs from the label before it only in the seventh decimal, to show that rows are merged
    // on equal name and equal value, not on the name alone.
    StoreMark("P1", {"2X", 1.0000001, 1});
    // Only Gear labels: the page opens on Gear, one row for the shared 1X, two for the values.
    Run({B("P1"), B("P2")}, 0, [&](CTreeDlg& dlg) {
        TreeGenMarksDlg* page = MarksPage(dlg);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetSelectedGroup(), TreeGenMarksDlg::GROUP_GEAR);
        EXPECT_EQ(GridRows(page), QStringList({"1X 1 x Speed", "2X 1 x Speed", "2X 1.0000001 x Speed"}));
        SelectOnly(page, TreeGenMarksRowOf(page, "1X"));
        // The prompt's answer is set up first; the double click on row 0, where 1X stands, then
        // opens the prompt.
        AnswerPrompt(&dlg, QStringLiteral("Shaft"));
        page->OnDoubleClickRow(0);
        // The renamed label stays in the first row although Shaft would sort after 2X: a rename
        // does not reorder the grid.
        EXPECT_EQ(GridRows(page).front(), "Shaft 1 x Speed");
        SavePicture(&dlg, QStringLiteral("tree-labels"), true);
        modaltest::PressOk(&dlg);
    });
    // P2 never had a 2X label, so the renamed one is all it holds, while P1 also keeps its two 2X
    // values.
    EXPECT_EQ(StoredMarks("P2"), QStringList({"Shaft 1 1"}));
    EXPECT_EQ(StoredMarks("P1"), QStringList({"2X 1 1", "2X 1.0000001 1", "Shaft 1 1"}));

    Run({B("P1"), B("P2")}, 0, [&](CTreeDlg& dlg) {
        TreeGenMarksDlg* page = MarksPage(dlg);
        SelectOnly(page, TreeGenMarksRowOf(page, "Shaft"));
        EXPECT_TRUE(modaltest::Item<QWidget>(page, TreeGenMarksDlg::IDC_DELETE)->isEnabled());
        QTest::mouseClick(modaltest::Item<QPushButton>(page, TreeGenMarksDlg::IDC_DELETE), Qt::LeftButton);
        EXPECT_EQ(page->GetGrid()->Rows().size(), 2u);
        // One entry stands for the label of both items, just as one row did; OK then deletes it on
        // each of them.
        EXPECT_EQ(page->GetRemoved().size(), 1u);
        modaltest::PressOk(&dlg);
    });
    EXPECT_TRUE(StoredMarks("P2").isEmpty());
    EXPECT_EQ(SqliteTool(m_Path, "SELECT COUNT(*) FROM Tbl_TreeMarks WHERE Name = 'Shaft';"), "0");
    // Four rows were stored at the start; the two called Shaft are gone and the two 2X rows of P1
    // remain.
    EXPECT_EQ(SqliteTool(m_Path, "SELECT COUNT(*) FROM Tbl_TreeMarks;"), "2");
}

TEST_F(TreeGenMarksTest, TheStartGroupIsTheFirstThatHoldsALabel) {
    StoreMark("P1", {"V1", 5.0, 2});
    StoreMark("P1", {"V2", 7.0, 2});
    const struct {
        const char* item;
        int32_t group;
        int rows;
    } cases[] = {{"P1", TreeGenMarksDlg::GROUP_VANES, 2}, {"P2", TreeGenMarksDlg::GROUP_GENERAL, 0}};
    for (const auto& c : cases) {
        Run({B(c.item)}, 0, [&](CTreeDlg& dlg) {
            TreeGenMarksDlg* page = MarksPage(dlg);
            EXPECT_EQ(page->GetSelectedGroup(), c.group) << c.item;
            EXPECT_EQ(int(page->GetGrid()->Rows().size()), c.rows) << c.item;
            // The calculator only in the Gear group.
            EXPECT_FALSE(modaltest::Item<QWidget>(page, TreeGenMarksDlg::IDC_PLANETARY)->isEnabled());
            // Rejecting keeps the file as it was for the next case.
            dlg.reject();
        });
    }
}

TEST_F(TreeGenMarksTest, NewGoesToTheTopAndALabelDeletedBeforeOkWritesNothing) {
    StoreMark("P1", {"G", 3.0, 0});
    Run({B("P1")}, 0, [&](CTreeDlg& dlg) {
        TreeGenMarksDlg* page = MarksPage(dlg);
        AnswerPrompt(&dlg, QStringLiteral("Fresh"));
        QTest::mouseClick(modaltest::Item<QPushButton>(page, TreeGenMarksDlg::IDC_NEW), Qt::LeftButton);
        // A new label starts with value 1 and takes the group being shown: G lies in group 0, so
        // Fresh is later read back with group 0.
        EXPECT_EQ(GridRows(page), QStringList({"Fresh 1 x Speed", "G 3 x Speed"}));
        EXPECT_TRUE(page->GetGrid()->IsRowSelected(0));
        // Insert and Delete in the grid do the same.
        AnswerPrompt(&dlg, QStringLiteral("Temp"));
        QTest::keyClick(page->GetGrid(), Qt::Key_Insert);
        EXPECT_EQ(GridRows(page).front(), "Temp 1 x Speed");
        SelectOnly(page, 0);
        QTest::keyClick(page->GetGrid(), Qt::Key_Delete);
        // Temp was never written, so deleting it only takes the row away again, and OK must store
        // no trace of it.
        EXPECT_EQ(GridRows(page), QStringList({"Fresh 1 x Speed", "G 3 x Speed"}));
        modaltest::PressOk(&dlg);
    });
    EXPECT_EQ(StoredMarks("P1"), QStringList({"Fresh 1 0", "G 3 0"}));
    // A label typed in by hand has 0 in both source columns, unlike those the calculator makes,
    // which carry Source 10.
    EXPECT_EQ(SqliteTool(m_Path, "SELECT Source, SourceInfo FROM Tbl_TreeMarks WHERE Name = 'Fresh';"),
              "0|0");
}

TEST_F(TreeGenMarksTest, CalculatorAddsGearLabelsOnceAndSetsTheSpeedFactor) {
    StoreMark("Side", {"Old", 2.0, 1});
    // These two are filled inside the dialog run and compared with the file after it, so they live
    // outside the lambda.
    double total = 0;
    size_t afterFirst = 0;
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        TreeGenMarksDlg* page = MarksPage(dlg);
        ASSERT_EQ(page->GetSelectedGroup(), TreeGenMarksDlg::GROUP_GEAR);
        double ratio = 0;
        // DBL_MAX stands for a ratio that is not set. The variable starts at 0, so the next check
        // shows that the call writes this mark even when it returns false.
        EXPECT_FALSE(page->GetGearSpeedRatio(ratio));
        EXPECT_EQ(ratio, DBL_MAX);
        // Cancel: nothing added, the ratio still unset.
        RunCalculator(dlg, page, false, {}, QMessageBox::NoButton, nullptr);
        EXPECT_EQ(page->GetMarks().size(), 1u);
        EXPECT_EQ(page->GetGearRatio(), DBL_MAX);
        // OK, keeping the old label: eight labels of the default stage join it.
        BoxSeen previous;
        RunCalculator(dlg, page, true, {}, QMessageBox::No, &previous);
        EXPECT_TRUE(previous.shown);
        EXPECT_EQ(previous.text, "Delete previous gear labels?");
        EXPECT_EQ(previous.caption, g_strCommon.Title);
        // One old label and eight new ones make nine; the count is kept for the second run and for
        // the file check.
        afterFirst = page->GetMarks().size();
        EXPECT_EQ(afterFirst, 9u);
        total = page->GetGearRatio();
        EXPECT_NE(total, DBL_MAX);
        // A total of 1.0 is ruled out so that the speed factor compared after reopening cannot
        // match merely by being 1.
        EXPECT_NE(total, 1.0);
        // The calculator is started from the labels page, but its total must reach the speed page
        // of the same dialog as well.
        EXPECT_EQ(dlg.GetSpeedPage()->GetGearRatio().ratio, total);
        EXPECT_TRUE(page->GetGearSpeedRatio(ratio));
        // This is not the total: GetGearRatio gives the factor of the whole gearbox, while the
        // ratio read here is 1.0 after the same run.
        EXPECT_DOUBLE_EQ(ratio, 1.0);
        // The same stages again, No: equal labels are not added twice.
        BoxSeen again;
        RunCalculator(dlg, page, true, {}, QMessageBox::No, &again);
        EXPECT_TRUE(again.shown);
        // The second run yields the same eight labels with the same values, so the count stays at
        // nine, both in the page's list and in the grid.
        EXPECT_EQ(page->GetMarks().size(), afterFirst);
        EXPECT_EQ(int(page->GetGrid()->Rows().size()), int(afterFirst));
        modaltest::PressOk(&dlg);
    });
    // A plain branch keeps its own factor (a point's follows its location).
    Reopen();
    EXPECT_DOUBLE_EQ(B("Side")->GetPointSpeedFactor(), total);
    std::vector<PlanetStageRec> stages;
    // With a single item the calculator's stages are stored on it: one stage, the default that was
    // accepted unchanged.
    EXPECT_TRUE(B("Side")->GetPlanetGearboxStages(stages));
    EXPECT_EQ(stages.size(), 1u);
    // Old was also stored in group 1, so the file must hold all nine: the kept label and the eight
    // calculated ones.
    EXPECT_EQ(SqliteTool(m_Path, "SELECT COUNT(*) FROM Tbl_TreeMarks WHERE IdGroup = 1;"),
              QString::number(afterFirst));
    EXPECT_EQ(SqliteTool(m_Path, "SELECT COUNT(*) FROM Tbl_TreeMarks WHERE Source = 10 AND SourceInfo = 1;"),
              "1");
}

TEST_F(TreeGenMarksTest, YesReplacesTheGearLabelsAndSeveralItemsKeepTheirStages) {
    StoreMark("P1", {"Old", 2.0, 1});
    StoreMark("P2", {"Old", 2.0, 1});
    std::vector<PlanetStageRec> own(1);
    // Three planets, where the calculator's default stage has four, so the two can be told apart
    // both in the calculator and after saving.
    own[0] = {3, 90, 30, 30, QStringLiteral("Sun"), QStringLiteral("Carrier")};
    ASSERT_TRUE(B("P1")->SetPlanetGearboxStages(own));
    // Setting the stages changes only the branch in memory; storing it puts them into the file,
    // which is read again at the end.
    ASSERT_TRUE(m_Db->StoreBranch(B("P1")));
    Run({B("P1"), B("P2")}, 0, [&](CTreeDlg& dlg) {
        TreeGenMarksDlg* page = MarksPage(dlg);
        BoxSeen previous;
        RunCalculator(
            dlg, page, true,
            [](CGearDefPlanetDlg* calculator) {
                // Its own default stage, not the first item's.
                ASSERT_EQ(calculator->m_Stages.size(), 1u);
                EXPECT_EQ(calculator->m_Stages[0].n_Planets, 4);
            },
            QMessageBox::Yes, &previous);
        EXPECT_TRUE(previous.shown);
        // Old was one row shared by P1 and P2, so answering Yes records one removal.
        EXPECT_EQ(page->GetRemoved().size(), 1u);
        EXPECT_EQ(page->GetMarks().size(), 8u);
        // A calculated label belongs to every selected item, here two, so eight entries in the
        // page become eight stored labels on each item.
        EXPECT_EQ(page->GetMarks().front().targets.size(), 2u);
        modaltest::PressOk(&dlg);
    });
    for (const char* item : {"P1", "P2"}) {
        const QStringList marks = StoredMarks(item);
        EXPECT_EQ(marks.size(), 8) << item;
        EXPECT_FALSE(marks.contains("Old 2 1")) << item;
    }
    std::vector<PlanetStageRec> stages;
    B("P1")->GetPlanetGearboxStages(stages);
    ASSERT_EQ(stages.size(), 1u);
    // With several items selected OK leaves their stages alone: P1 keeps its own three planets and
    // P2, which had none, gets none.
    EXPECT_EQ(stages[0].n_Planets, 3);
    // The vector is reused, so P1's stage must not linger in it when P2 is expected to be empty.
    stages.clear();
    B("P2")->GetPlanetGearboxStages(stages);
    EXPECT_TRUE(stages.empty());
}

TEST_F(TreeGenMarksTest, AFailedWriteIsReportedAndTheOtherLabelsAreStillWritten) {
    // The file refuses one label's row; the label after it is still written.
    SqliteTool(m_Path, "CREATE TRIGGER refuse BEFORE INSERT ON Tbl_TreeMarks WHEN NEW.Name = 'Bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Makes sure the trigger is in the file; without it nothing would be refused and the rest
    // would test something else.
    ASSERT_EQ(SqliteTool(m_Path, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'refuse';"), "1");
    Run({B("Side")}, 0, [&](CTreeDlg& dlg) {
        TreeGenMarksDlg* page = MarksPage(dlg);
        for (const char* name : {"Bad", "Good"}) {
            AnswerPrompt(&dlg, QString::fromLatin1(name));
            page->OnNew();
        }
        // Saving is called directly to see its result: one refused label makes it false, even
        // though Good gets written. The dialog is then rejected, so its OK plays no part in the
        // stored result.
        EXPECT_FALSE(page->SaveMarks());
        dlg.reject();
    });
    EXPECT_EQ(StoredMarks("Side"), QStringList({"Good 1 0"}));
}
