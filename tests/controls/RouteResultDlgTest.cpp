// The route result dialog: the texts of each row made from its line, the row colours read
// from the model and from the picture, and the "show again" box of each mode.
#include "controls/RouteResultDlg.h"

#include "DialogDriving.h"
#include "TreeTestSupport.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int IDC_SHOW_AGAIN = 1671;

class RouteResultDlgTest : public ::testing::Test {
protected:
    // Builds the tree Plant > Pump > P1 and four lines that point into it. The lines hold raw
    // pointers to items made by m_Forest, so the forest has to live as long as a dialog shows
    // them.
    void SetUp() override {
        auto* root = m_Forest.Root("Plant", 0);
        auto* machine = m_Forest.Child(root, "Pump", 0);
        m_Point = m_Forest.Child(machine, "P1", 0);
        // The first value picks the row's status text and colour: 0, 1 and 2 give OK, Warning and
        // Error, while 3 has no text and stays white. The null item checks that a line without a
        // tree item shows an empty path.
        m_Lines = {
            {0, "Sent", m_Point}, {1, "No reading", nullptr}, {2, "Refused", machine}, {3, "Odd", m_Point}};
        StoreShowRouteReport(1);
    }
    // Sets the value in memory and writes it to the settings file, which is ensured first. The
    // ASSERT leaves just this helper: a failed save marks the test as failed, but the caller goes
    // on running.
    static void StoreShowRouteReport(int value) {
        g_UserGlobalSettings.EnsureSettingsFile();
        g_UserGlobalSettings.ShowRouteReport = value;
        ASSERT_TRUE(g_UserGlobalSettings.Save());
    }
    // Reads the ini file itself rather than the global object, so a value changed in memory but
    // not saved is noticed. The fallback "none" keeps a missing key apart from a stored "0" or
    // "1".
    static QString StoredShowRouteReport() {
        return platform::GetPrivateProfileString("Other_v2", "ShowRouteReport", "none", GetCfgIniPath());
    }

    treetest::Forest m_Forest;
    treetest::TestItem* m_Point = nullptr;
    std::vector<RouteResultItem> m_Lines;
};

TEST_F(RouteResultDlgTest, RowsTextsAndColours) {
    CRouteResultDlg dialog(nullptr, m_Lines, 0);
    RunDriven(dialog, [&](QWidget* modal) {
        QTableView* list = dialog.GetList();
        ASSERT_NE(list, nullptr);
        const RouteResultModel& model = *dialog.GetModel();
        EXPECT_EQ(modal->windowTitle(), "Result");
        EXPECT_EQ(model.rowCount(), 4);
        EXPECT_TRUE(list->showGrid());
        EXPECT_EQ(list->columnWidth(0), 100);
        EXPECT_EQ(list->columnWidth(1), 350);
        EXPECT_EQ(list->columnWidth(2), 480);
        EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Description");

        // The path leaves out the root: P1 below Pump below Plant reads "Pump\P1", and the machine
        // alone reads "Pump".
        const char* const expected[4][3] = {
            {"OK", "Pump\\P1", "Sent"},
            {"Warning", "", "No reading"},
            {"Error", "Pump", "Refused"},
            {"", "Pump\\P1", "Odd"},
        };
        // Indexed by row, which here equals the status of the line. The same colours are expected
        // from the model and, further down, from the drawn picture.
        const QColor colours[4] = {Qt::white, QColor(255, 255, 0), QColor(255, 140, 0), Qt::white};
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(model.data(model.index(row, column), Qt::DisplayRole).toString(),
                          QString::fromUtf8(expected[row][column]))
                    << row << "," << column;
            EXPECT_EQ(model.data(model.index(row, 1), Qt::BackgroundRole).value<QColor>(), colours[row]);
        }
        // Row 4 is one past the last row, 3; the model must answer an empty text for it.
        EXPECT_EQ(model.CellText(4, 2), "") << "beyond the end";

        // Without a selection and a current cell no highlight is painted over the row colours that
        // are probed in the picture.
        list->clearSelection();
        list->setCurrentIndex({});
        const QImage picture = SaveArtefact(modal, "route-result");
        for (int row = 0; row < 4; ++row) {
            const QRect cell = list->visualRect(model.index(row, 2));
            // visualRect answers in viewport coordinates while the picture shows the whole dialog,
            // hence the mapping. The probe lies 6 pixels inside the right edge of the 480 pixel
            // wide column, clear of the short texts.
            const QPoint probe = list->viewport()->mapTo(modal, QPoint(cell.right() - 6, cell.center().y()));
            EXPECT_EQ(picture.pixelColor(probe), colours[row]) << "row " << row;
        }
    });
}

// In mode 0 the box is visible, mirrors the setting, and a click followed by OK stores the
// opposite: 1 becomes "0" and 0 becomes "1". In modes 1 and 2 it is hidden and the setting must
// survive OK unchanged.
TEST_F(RouteResultDlgTest, TheShowAgainBoxOfEachMode) {
    // before: the setting when the dialog opens (a refused store shows it while off).
    struct Case {
        int mode;
        int before;
        bool click;
        const char* stored;
    } const cases[] = {{0, 1, true, "0"},  {0, 1, false, "1"}, {0, 0, true, "1"},
                       {0, 0, false, "0"}, {1, 1, true, "1"},  {2, 1, true, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " setting " << c.before << (c.click ? " clicked" : ""));
        // The setting has to be stored before the dialog is built, as the box is expected to open
        // with this value.
        StoreShowRouteReport(c.before);
        CRouteResultDlg dialog(nullptr, m_Lines, c.mode);
        bool visible = false;
        QString text;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            auto* box = Item<QCheckBox>(modal, IDC_SHOW_AGAIN);
            visible = box->isVisible();
            text = box->text();
            if (c.mode == 0) {
                EXPECT_EQ(box->isChecked(), c.before != 0);
                const QImage picture =
                    SaveArtefact(modal, c.before ? "route-result-report-on" : "route-result-report-off");
                // The tick is judged by the darkest pixel found for the box: below 100 when
                // ticked, above 180 when not. The gap between the two limits leaves room for
                // differences in drawing.
                const int mark = Darkest(picture, modal, box);
                if (c.before)
                    EXPECT_LT(mark, 100) << "the tick is drawn";
                else
                    EXPECT_GT(mark, 180) << "no tick is drawn";
            }
            // The cases of modes 1 and 2 ask for a click too, but the hidden box gets none. The
            // click lands 6 pixels from the left edge, at the tick mark rather than in the middle
            // of the widget.
            if (c.click && visible)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ClickButton(modal, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(visible, c.mode == 0);
        if (c.mode == 0) {
            EXPECT_EQ(text, "Show result dialog");
        }
        // The file and the object in memory must agree after OK, so both are compared with the
        // same expected value.
        EXPECT_EQ(StoredShowRouteReport(), c.stored);
        EXPECT_EQ(g_UserGlobalSettings.ShowRouteReport, QString(c.stored).toInt());
    }
}

} // namespace
