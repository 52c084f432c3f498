// The tree statistics: the counts of the plant's items, and the command's text dialog and its
// refusal on the window.
#include "DbCommandTestSupport.h"

#include "BoxAnswerer.h"
#include "app/dbwindow/DbTreeStatistics.h"
#include "controls/TxtLogDlg.h"
#include "core/NumberText.h"

#include <QPlainTextEdit>
#include <QTextEdit>

using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

using DbTreeStatisticsTest = TreeWindowTest<CommandChild>;

TEST_F(DbTreeStatisticsTest, ACellCountsAloneAndAPointAsOneBranch) {
    DbStatistics cell;
    ASSERT_TRUE(CountTreeStatistics(plant.overall, cell));
    EXPECT_EQ(cell.branches, 0);
    EXPECT_EQ(cell.dataCells, 1);
    EXPECT_EQ(cell.staticCells, 1);
    EXPECT_EQ(cell.staticValues, 3);
    // Counts are not negative, so one sum of 0 proves that all three kinds are empty.
    EXPECT_EQ(cell.dynamicCells + cell.binaryCells + cell.otherCells, 0);

    TreeStatistics point;
    ASSERT_TRUE(CountTreeStatistics(plant.p1H, point));
    EXPECT_EQ(point.branches, 1);
    EXPECT_EQ(point.points, 1);
    EXPECT_EQ(point.machines, 0);
    EXPECT_EQ(point.staticCells, 1);
    EXPECT_EQ(point.dynamicCells, 2);
    EXPECT_EQ(point.dynamicRecords, 1);

    TreeStatistics plantWide;
    ASSERT_TRUE(CountTreeStatistics(plant.root, plantWide));
    // Of the 12 branches 3 are machines and 6 are points. The 3 left over are neither, which fits
    // the root and its two sites.
    EXPECT_EQ(plantWide.branches, 12);
    EXPECT_EQ(plantWide.machines, 3);
    EXPECT_EQ(plantWide.points, 6);
    EXPECT_FALSE(CountTreeStatistics(nullptr, plantWide));
}

// The struct is filled by hand, so the layout is tested without a database. Other has no cells and
// gets no line, while Machine is written even with 0. The expected number goes through
// FormatIntGrouped, so the test does not depend on the group separator, and arg fills both %1
// places at once.
TEST_F(DbTreeStatisticsTest, TheTextLeavesOutKindsWithoutCells) {
    TreeStatistics s;
    s.branches = 1;
    s.points = 1;
    s.dataCells = 1234;
    s.staticCells = 1234;
    s.staticValues = 5;
    const QString text = FormatTreeStatistics(s);
    EXPECT_EQ(text, QStringLiteral("Branch: 1\r\n       Machine - 0\r\n       Meas. point - 1\r\n\r\n"
                                   "Data Cell: %1\r\n       Static - %1 (5)\r\n")
                        .arg(FormatIntGrouped(1234)));
    EXPECT_FALSE(text.contains(QStringLiteral("Other")));
}

TEST_F(DbTreeStatisticsTest, TheCommandShowsTheCountsOrRefusesTwoItems) {
    ExpandAll();
    tree->SelectItems({plant.p1H, plant.p2V});
    {
        // The answerer lives in this block alone, so it is gone before the second half, where
        // ModalSteps drives the dialog.
        BoxAnswerer boxes;
        tree->OnCommand(34240, 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Please select only one tree item"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
    }
    ASSERT_TRUE(tree->SelectItem(plant.pump));
    QString title;
    QString shown;
    // The driver has to exist before the command is sent: OnCommand returns only after the modal
    // dialog is closed, and this step closes it with PressOk. The text is read beforehand, from
    // whichever of the two edit classes the dialog holds.
    ModalSteps driver({[&](QWidget* modal) {
                          ASSERT_NE(dynamic_cast<TxtLogDlg*>(modal), nullptr);
                          title = modal->windowTitle();
                          if (auto* edit = modal->findChild<QPlainTextEdit*>())
                              shown = edit->toPlainText();
                          else if (auto* rich = modal->findChild<QTextEdit*>())
                              shown = rich->toPlainText();
                          SaveArtefact(modal, QStringLiteral("tree-statistics-dialog"));
                          PressOk(modal);
                      }},
                      nullptr);
    tree->OnCommand(34240, 0);
    ASSERT_EQ(driver.done, 1u);
    EXPECT_EQ(title, QStringLiteral("Database Info"));
    // Four branches for the selected machine: the machine itself and its three points.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Branch: 4"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Meas. point - 3")));
}

} // namespace
