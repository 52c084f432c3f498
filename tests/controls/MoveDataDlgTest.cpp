// The move-data dialog on a small real tree: the labels of its items, the two lists kept
// apart, the two selection modes and the refused count.
#include "controls/MoveDataDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "TimeTestSupport.h"
#include "core/LocaleTestSupport.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <cfloat>
#include <memory>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

constexpr int IDC_SOURCE = 2022;
constexpr int IDC_DESTINATION = 2023;
constexpr int IDC_LAST_N = 1266;
constexpr int MOVE_DATA_DLG_IDC_COUNT = 1723;
constexpr int IDC_DATE_INTERVAL = 1795;
constexpr int IDC_COPY = 2025;

// Machine - Point - Cell and Cell 2, and Lone directly under the machine.
class MoveDataDlgTest : public ::testing::Test {
protected:
    // Builds the tree from the top down, because each item needs its parent both for its
    // construction and for the insertion. Only the root is held by a smart pointer.
    void SetUp() override {
        m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
        m_Root->SetName("Plant");
        m_Machine = AddBranch(m_Root.get(), BRANCH_MACHINE, "Machine", 10);
        m_Point = AddBranch(m_Machine, BRANCH_POINT_1D, "Point", 11);
        m_Cell = AddCell(m_Point, "Cell", 21);
        m_Cell2 = AddCell(m_Point, "Cell 2", 22);
        m_Lone = AddCell(m_Machine, "Lone", 23);
    }
    // Name and id are set before the insertion, so that a sorted insert finds them in place. The
    // constructor is given the parent, but the branch is also inserted into it explicitly.
    static CBranch* AddBranch(CBranch* parent, int32_t type, const char* name, int32_t id) {
        auto* b = new CBranch(nullptr, parent, type);
        b->SetName(name);
        b->SetId(id);
        parent->InsertChildSorted(b);
        return b;
    }
    static CDataCell* AddCell(CBranch* parent, const char* name, int32_t id) {
        CDataCell* cell = CreateNewDataCell(1, nullptr, parent);
        cell->SetName(name);
        cell->SetId(id);
        parent->InsertChildSorted(cell);
        return cell;
    }

    // In force from before SetUp until the fixture is destroyed, so texts and dates do not depend
    // on the settings of the machine that runs the tests.
    ScopedRegionalSettings m_english{EnglishSettings()};
    std::unique_ptr<CBranch> m_Root;
    // Shortcuts into the tree below m_Root, filled by SetUp and not deleted by the fixture.
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    CDataCell* m_Cell = nullptr;
    CDataCell* m_Cell2 = nullptr;
    CDataCell* m_Lone = nullptr;
};

} // namespace

TEST_F(MoveDataDlgTest, LabelsNameTheMachineAndThePointAboveTheItem) {
    EXPECT_EQ(GetMoveItemLabel(m_Cell), "Machine\\Point\\Cell");
    // Lone has no point above it, so that part is left out rather than shown empty. The root's
    // name appears in no label but its own, and a null item gives an empty text.
    EXPECT_EQ(GetMoveItemLabel(m_Lone), "Machine\\Lone");
    EXPECT_EQ(GetMoveItemLabel(m_Point), "Machine\\Point");
    EXPECT_EQ(GetMoveItemLabel(m_Machine), "Machine");
    EXPECT_EQ(GetMoveItemLabel(m_Root.get()), "Plant");
    EXPECT_EQ(GetMoveItemLabel(nullptr), "");
}

// The two lists offer the same pair and must never show the same item. Starting from Cell to Lone,
// choosing Lone as source makes the destination fall back to Cell, and the dialog returns the pair
// the other way round.
TEST_F(MoveDataDlgTest, ChoosingTheDestinationAsSourceSwapsThePair) {
    MoveDataDlg dialog(m_Cell, m_Lone, 1, 5, -DBL_MAX, DBL_MAX, false);
    QStringList labels;
    QString sourceShown, destinationShown;
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "MoveDataDlg");
        auto* source = Item<QComboBox>(modal, IDC_SOURCE);
        for (int i = 0; i < source->count(); ++i)
            labels << source->itemText(i);
        source->setFocus();
        // A key press counts as the user's choice and makes the combo box emit its activated
        // signal, which setCurrentIndex would not do. Down moves from the first entry, the source,
        // to the second, the destination.
        QTest::keyClick(source, Qt::Key_Down);
        sourceShown = source->currentText();
        destinationShown = Item<QComboBox>(modal, IDC_DESTINATION)->currentText();
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(labels, (QStringList{"Machine\\Point\\Cell", "Machine\\Lone"}));
    EXPECT_EQ(sourceShown, "Machine\\Lone");
    EXPECT_EQ(destinationShown, "Machine\\Point\\Cell");
    EXPECT_EQ(dialog.m_pSource, m_Lone);
    EXPECT_EQ(dialog.m_pDestination, m_Cell);
    EXPECT_EQ(dialog.m_Mode, 1);
    EXPECT_EQ(dialog.m_Count, 5);
}

TEST_F(MoveDataDlgTest, ADateIntervalWithoutBoundsGivesTheExtremeDoubles) {
    // The two extreme doubles stand for a missing bound and come back unchanged. The count of zero
    // does no harm in mode 2, while mode 1 refuses it.
    MoveDataDlg dialog(m_Cell, m_Cell2, 2, 0, -DBL_MAX, DBL_MAX, true);
    // Both start with the opposite of the expected value, so steps that did not run would fail the
    // test.
    bool countEnabled = true, boundsEnabled = false;
    WhenModal([&](QWidget* modal) {
        countEnabled = Item<QLineEdit>(modal, MOVE_DATA_DLG_IDC_COUNT)->isEnabled();
        boundsEnabled = Item<QCheckBox>(modal, IDC_FROM_CHECK)->isEnabled();
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(countEnabled);
    EXPECT_TRUE(boundsEnabled);
    EXPECT_EQ(dialog.m_Mode, 2);
    EXPECT_EQ(dialog.m_From, -DBL_MAX);
    EXPECT_EQ(dialog.m_To, DBL_MAX);
    EXPECT_TRUE(dialog.m_MakeCopy);
    EXPECT_EQ(dialog.m_pSource, m_Cell);
    EXPECT_EQ(dialog.m_pDestination, m_Cell2);
}

TEST_F(MoveDataDlgTest, ACountOfZeroIsRefusedAndTheBoundsAreReadAlsoInLastNMode) {
    // Compared exactly at the end, so the bound must survive the way through the date and time
    // pickers without any loss.
    const double from = controlstest::ProgramMs(2024, 5, 6, 7, 8, 9, 0);
    MoveDataDlg dialog(m_Cell, m_Cell2, 1, 0, from, DBL_MAX, false);
    BoxSeen box;
    bool stayed = false, countFocused = false;
    bool fromCheckEnabled = true, fromPickersEnabled = true;
    WhenModal([&](QWidget* modal) {
        fromCheckEnabled = Item<QCheckBox>(modal, IDC_FROM_CHECK)->isEnabled();
        fromPickersEnabled = Item<QDateEdit>(modal, IDC_FROM_DATE)->isEnabled() ||
                             Item<QTimeEdit>(modal, IDC_FROM_TIME)->isEnabled();
        // Needed before the click, because the refusal opens a box that has to be answered before
        // the steps can go on.
        AnswerNextBox(box, modal);
        ClickButton(modal, IDOK);
        stayed = modal->isVisible();
        auto* count = Item<QLineEdit>(modal, MOVE_DATA_DLG_IDC_COUNT);
        // The dialog is asked for its own focus widget, which does not require its window to be
        // the active one on the desktop.
        countFocused = modal->focusWidget() == count;
        // The refused zero is replaced by 3 in the same open dialog, and the second OK then takes
        // it.
        count->clear();
        QTest::keyClicks(count, "3");
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(fromCheckEnabled);
    EXPECT_FALSE(fromPickersEnabled);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(countFocused);
    EXPECT_EQ(box.text, "Invalid value '<=0' in 'Last N readings'.");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(dialog.m_Mode, 1);
    EXPECT_EQ(dialog.m_Count, 3);
    EXPECT_EQ(dialog.m_From, from) << "read from its checked box though disabled";
    EXPECT_EQ(dialog.m_To, DBL_MAX);
}

// One null item is enough to leave both lists empty, even though the source is valid. OK still
// returns IDOK and both pointers are null, so a caller has to check them before use.
TEST_F(MoveDataDlgTest, AMissingItemLeavesBothListsEmpty) {
    MoveDataDlg dialog(m_Cell, nullptr, 1, 2, -DBL_MAX, DBL_MAX, false);
    int sourceCount = -1;
    WhenModal([&](QWidget* modal) {
        // Counts are not negative, so a sum of zero means that both lists are empty.
        sourceCount =
            Item<QComboBox>(modal, IDC_SOURCE)->count() + Item<QComboBox>(modal, IDC_DESTINATION)->count();
        ClickButton(modal, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(sourceCount, 0);
    EXPECT_EQ(dialog.m_pSource, nullptr);
    EXPECT_EQ(dialog.m_pDestination, nullptr);
}
