// Finding cells by reading count in a tree window over a real database file: each match
// selected in the tree in turn, the end and beginning rules, the count over the database, and
// the search kept by the tree window between two openings.
#include "app/tree/FindCellByReadCntDlg.h"
#include "BoxAnswerer.h"
#include "TreeTestSupport.h"
#include "app/tree/DBTree.h"
#include "controls/DialogDriving.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace platform::ui;
using namespace controlstest;
using Dlg = FindCellByReadCntDlg;

namespace {

// root - Pump - P1 with the cells "S3" (spectrum, 3 records), "T1" (time, 1 record), "S1"
// (spectrum, 1 record) and "S5" (spectrum, 5 records), in that order.
class FindCellByReadCntDlgTest : public ::testing::Test {
protected:
    // Builds the same plant in the database and in memory. The tree window comes last, so its rows
    // are loaded from a finished tree. A failed ASSERT leaves here early, and gtest then does not
    // run the test body.
    void SetUp() override {
        m_Db = treetest::TreePlant::Open(m_Folder.file("find.vxb"));
        ASSERT_TRUE(m_Db && m_Db->GetTreeRoot());
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        CBranch* pump = Branch(root, BRANCH_MACHINE, "Pump");
        CBranch* point = Branch(pump, BRANCH_POINT_1D, "P1");
        for (const auto& [type, name, count] :
             {std::tuple{7, "S3", 3}, {9, "T1", 1}, {7, "S1", 1}, {7, "S5", 5}}) {
            CDataCell* cell = CreateNewDataCell(type, m_Db.get(), point);
            cell->SetName(name);
            // The sort id comes from the number of cells already kept, so the four cells get 1000,
            // 2000, 3000 and 4000, and the sorted insert keeps the order of the table above. The
            // cell must therefore be added to m_Cells after this line, at the end of the round.
            cell->SetSortId(int32_t(m_Cells.size() + 1) * 1000);
            point->InsertChildSorted(cell);
            ASSERT_TRUE(m_Db->AddCell(cell));
            auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
            ASSERT_NE(dynamic, nullptr);
            for (int i = 0; i < count; ++i) {
                // The id starts at 0 for each record, and each record has its own time: a count of
                // 3 calls At with 0, 60 and 120.
                int32_t id = 0;
                DynSample s[2] = {{1.f, 0}, {2.f, 1}};
                ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(treetest::At(i * 60.0)), 2, 1.0,
                                                          DBL_MAX, 0, 0, s, 1.f, 0, 0));
            }
            m_Cells.push_back(cell);
        }
        // The tests reason with positions in this list: S3 is 0, T1 is 1, S1 is 2 and S5 is 3.
        // Another order would make their expected results meaningless, so it is checked before a
        // window is made.
        std::vector<CDataCell*> order;
        root->CollectCells(order);
        ASSERT_EQ(order, m_Cells);
        m_Tree = std::make_unique<CDBTree>(root, nullptr);
        m_Tree->resize(300, 400);
        m_Tree->show();
        m_Tree->ReloadRows();
    }
    // The name is set before the branch is stored, so that the stored branch has it. EXPECT is
    // used because an ASSERT cannot stand in a function that returns a value.
    CBranch* Branch(CBranch* parent, int32_t type, const char* name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    // The name of the one selected item, "-" for none.
    QString Selected() const {
        std::vector<I_TreeItem*> items;
        m_Tree->GetSelectedItems(items);
        // Several selected items also give "-", so a search that adds to the selection instead of
        // replacing it is noticed.
        return items.size() == 1 ? items.front()->GetName() : QStringLiteral("-");
    }
    // The type is looked up by the code kept with the entry, not by its text; -1 is the code of
    // "all". A code without an entry would make findData give -1 and leave the box with no current
    // entry.
    static void SetCriteria(QWidget* modal, int32_t type, const QString& minCount) {
        auto* combo = modaltest::Item<QComboBox>(modal, Dlg::IDC_TYPE);
        combo->setCurrentIndex(combo->findData(type));
        modaltest::Item<QLineEdit>(modal, Dlg::IDC_MIN_COUNT)->setText(minCount);
    }
    // Clicks the button and gives the selected cell or the message it showed.
    QString Press(modaltest::BoxAnswerer& boxes, QWidget* modal, int id) {
        // A message is recognised by the list of answered boxes having grown. It takes precedence
        // over the selection, so a result such as kEnd says nothing about which cell is selected
        // at that moment.
        const size_t before = boxes.boxes.size();
        ClickButton(modal, id);
        QTest::qWait(20);
        if (boxes.boxes.size() > before)
            return boxes.boxes.back().text;
        return Selected();
    }

    // Members are destroyed in reverse order: first the tree window, then the database, then the
    // folder with the database file. Moving the folder below the database would remove the file
    // while it is still open.
    testsupport::TempFolder m_Folder;
    std::unique_ptr<DB_SQLite> m_Db;
    std::vector<CDataCell*> m_Cells;
    std::unique_ptr<CDBTree> m_Tree;
};

const QString kEnd = "You are at the end of the tree, starting again from the beginning";
const QString kStart = "You are at the beginning of the tree, starting again from the end";

TEST_F(FindCellByReadCntDlgTest, FirstOpeningShowsAllAndTheGroupedDefaultCount) {
    QString type, count, caption;
    int types = 0;
    // The values are copied out while the dialog is open and compared after it has ended.
    Dlg dialog(m_Tree.get());
    RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "find-cell-by-read-count");
        auto* combo = modaltest::Item<QComboBox>(modal, Dlg::IDC_TYPE);
        type = combo->currentText();
        types = combo->count();
        count = modaltest::Item<QLineEdit>(modal, Dlg::IDC_MIN_COUNT)->text();
        caption = modal->windowTitle();
    });
    EXPECT_EQ(type, "all");
    EXPECT_EQ(types, 27);
    EXPECT_EQ(count, "1,000");
    EXPECT_EQ(caption, "Find Cell by Meas. Count");
    const std::vector<CellTypeChoice> choices = BuildCellTypeList();
    EXPECT_EQ(choices[1].text, "Overall (oa)");
    EXPECT_EQ(choices[2].text, "Demod-Overall (dmd_oa)");
    EXPECT_EQ(choices.back().type, 33);
}

TEST_F(FindCellByReadCntDlgTest, FindNextAndPrevWalkTheMatchesWithTheirEndRules) {
    modaltest::BoxAnswerer boxes;
    QStringList next, prev, spectrum, other;
    Dlg dialog(m_Tree.get());
    RunDriven(dialog, [&](QWidget* modal) {
        // With a minimum of 2, S3 at 0 and S5 at 3 match, while T1 and S1 with one record each are
        // passed over. The third press runs off the end and shows the message, and the fourth
        // starts again at S3.
        SetCriteria(modal, -1, "2");
        for (int i = 0; i < 4; ++i)
            next << Press(boxes, modal, Dlg::IDC_FIND_NEXT);
        // From -1: the beginning, then from the last cell down.
        for (int i = 0; i < 4; ++i)
            prev << Press(boxes, modal, Dlg::IDC_FIND_PREV);
        // Another type never matches unless all types are asked.
        SetCriteria(modal, 9, "1");
        // The search before ended with the beginning message, which puts the position behind the
        // last cell. New criteria do not reset it, so the first press meets the end and the second
        // one finds T1.
        spectrum << Press(boxes, modal, Dlg::IDC_FIND_NEXT) << Press(boxes, modal, Dlg::IDC_FIND_NEXT);
        // A minimum of 0 lets each cell through by its count, so the type alone is what keeps them
        // from matching.
        SetCriteria(modal, 1, "0");
        other << Press(boxes, modal, Dlg::IDC_FIND_NEXT);
    });
    EXPECT_EQ(next, (QStringList{"S3", "S5", kEnd, "S3"}));
    EXPECT_EQ(prev, (QStringList{kStart, "S5", "S3", kStart}));
    EXPECT_EQ(spectrum, (QStringList{kEnd, "T1"}));
    EXPECT_EQ(other, QStringList{kEnd});
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].caption, "Info");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
}

// Three cells have type 7, with 3, 1 and 5 records. A minimum of 0 counts all three, 3 counts S3
// and S5 because the limit itself is included, and 6 counts none, which has a text of its own. T1
// has another type and is not counted.
TEST_F(FindCellByReadCntDlgTest, CountInDbCountsTheCellsOfTheTypeAndKeepsThePosition) {
    modaltest::BoxAnswerer boxes;
    QStringList texts;
    Dlg dialog(m_Tree.get());
    RunDriven(dialog, [&](QWidget* modal) {
        SetCriteria(modal, 7, "0");
        texts << Press(boxes, modal, Dlg::IDC_COUNT_IN_DB);
        SetCriteria(modal, 7, "3");
        texts << Press(boxes, modal, Dlg::IDC_COUNT_IN_DB);
        SetCriteria(modal, 7, "6");
        texts << Press(boxes, modal, Dlg::IDC_COUNT_IN_DB);
    });
    EXPECT_EQ(
        texts,
        (QStringList{"3 data cells of the given type with the min. reading count were found in the database.",
                     "2 data cells of the given type with the min. reading count were found in the database.",
                     "Not found"}));
    // -1 is the position before the first cell, so counting has not moved the search.
    EXPECT_EQ(dialog.GetPosition(), -1);
}

TEST_F(FindCellByReadCntDlgTest, EscapeKeepsTheSearchAndTheCloseBoxDoesNot) {
    modaltest::BoxAnswerer boxes;
    {
        Dlg dialog(m_Tree.get());
        RunDriven(dialog, [&](QWidget* modal) {
            // These values differ from those a first opening shows, so finding them in the tree
            // window proves that Escape stored them. The find moves the position to S3, which is
            // 0.
            SetCriteria(modal, 7, "2");
            Press(boxes, modal, Dlg::IDC_FIND_NEXT);
            QTest::keyClick(modaltest::Item<QLineEdit>(modal, Dlg::IDC_MIN_COUNT), Qt::Key_Escape);
        });
    }
    EXPECT_EQ(m_Tree->m_FindCellByReadCnt.typeCode, 7);
    EXPECT_EQ(m_Tree->m_FindCellByReadCnt.minCount, 2);
    EXPECT_EQ(m_Tree->m_FindCellByReadCnt.position, 0);

    QString type, count, next;
    {
        // A second dialog object starts from what the tree window holds, as the first one is gone
        // by the end of its block.
        Dlg dialog(m_Tree.get());
        RunDriven(dialog, [&](QWidget* modal) {
            type = modaltest::Item<QComboBox>(modal, Dlg::IDC_TYPE)->currentText();
            count = modaltest::Item<QLineEdit>(modal, Dlg::IDC_MIN_COUNT)->text();
            // The stored position goes on from the first match.
            next = Press(boxes, modal, Dlg::IDC_FIND_NEXT);
            // The search has moved on to S5 at 3, and the criteria now differ from the stored ones
            // as well. If the close box stored anything, type 7, count 2 or position 0 would
            // change below.
            SetCriteria(modal, 9, "9");
            modal->close();
        });
    }
    EXPECT_EQ(type, "Spectrum (spec)");
    EXPECT_EQ(count, "2");
    EXPECT_EQ(next, "S5");
    EXPECT_EQ(m_Tree->m_FindCellByReadCnt.typeCode, 7);
    EXPECT_EQ(m_Tree->m_FindCellByReadCnt.minCount, 2);
    EXPECT_EQ(m_Tree->m_FindCellByReadCnt.position, 0);
}

TEST_F(FindCellByReadCntDlgTest, EnterInTheCountEditMovesOnAndOnFindNextFinds) {
    modaltest::BoxAnswerer boxes;
    QString afterEnter;
    bool stillOpen = false;
    Dlg dialog(m_Tree.get());
    RunDriven(dialog, [&](QWidget* modal) {
        // A minimum of 4 leaves S5 with its 5 records as the one match.
        SetCriteria(modal, -1, "4");
        auto* edit = modaltest::Item<QLineEdit>(modal, Dlg::IDC_MIN_COUNT);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        // This is read before the focus is set on the button, as that would take it from the edit
        // in any case.
        stillOpen = modal->isVisible() && !edit->hasFocus();
        auto* next = modaltest::Item<QPushButton>(modal, Dlg::IDC_FIND_NEXT);
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Return);
        afterEnter = Selected();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterEnter, "S5");
}

TEST_F(FindCellByReadCntDlgTest, APositionBeyondARebuiltListUsesTheEndRules) {
    modaltest::BoxAnswerer boxes;
    QStringList texts;
    for (int button : {Dlg::IDC_FIND_NEXT, Dlg::IDC_FIND_PREV}) {
        // The list has four cells, so position 10 lies beyond it. Find Next treats this as the end
        // and shows the message, while Find Prev goes straight to the last cell without one. The
        // search is set again for each button, so that the second does not start from what the
        // first left.
        m_Tree->m_FindCellByReadCnt = {-1, 0, 10};
        Dlg dialog(m_Tree.get());
        RunDriven(dialog, [&](QWidget* modal) { texts << Press(boxes, modal, button); });
    }
    EXPECT_EQ(texts, (QStringList{kEnd, "S5"}));
}

TEST_F(FindCellByReadCntDlgTest, WithoutATreeWindowNothingIsFilledOrFound) {
    modaltest::BoxAnswerer boxes;
    // Starts at -1 so that the expected 0 can only come from the callback having looked at the
    // box.
    int types = -1;
    Dlg dialog(nullptr);
    RunDriven(dialog, [&](QWidget* modal) {
        types = modaltest::Item<QComboBox>(modal, Dlg::IDC_TYPE)->count();
        ClickButton(modal, Dlg::IDC_FIND_NEXT);
        ClickButton(modal, Dlg::IDC_COUNT_IN_DB);
        ClickButton(modal, Dlg::IDC_CLOSE);
    });
    EXPECT_EQ(types, 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
