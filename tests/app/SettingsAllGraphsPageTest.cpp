/*
 * Drives the settings page for all graphs through its property rows and checks both what the rows
 * show and what applying them stores. A test puts values into the settings, opens the page, types
 * into rows found by their label, applies, and then reads the stored keys or the global settings
 * object. Values outside a row's range are covered on both ways in: stored ones when the page
 * opens, typed ones when the row takes them. The last test sets a hand-built units page beside it,
 * because the fixed-scale rows take their unit suffix from that page's current choice.
 */
#include "ModalDriver.h"
#include "SettingsPageTestSupport.h"
#include "app/settings/SettingsAllGrphDlg.h"
#include "core/LocaleTestSupport.h"
#include "core/PhysicalUnitUtils.h"

using namespace settingspagetest;

namespace {

using AllGraphsPageTest = SettingsPageTest;

const QString kWindow = QStringLiteral("Load into memory only last");

// Sets only the unit row; the other fields stay as the type's own construction leaves them.
k220::PhysicalUnit Unit(int32_t row) {
    k220::PhysicalUnit unit;
    unit.unit = row;
    return unit;
}

// A units page as the units tab holds it: unit combos, the velocity one under its id.
struct UnitsPage {
    // Without the velocity row the page stands for one that has no unit to offer for that
    // quantity.
    explicit UnitsPage(bool withVelocity) {
        page.m_pGrid = new CPropertyGridCtrl({0, 0, 300, 200}, &page, 0, 0.5, 0.5);
        // The first unit of the list is also the chosen one, so acceleration starts at Unit(8) and
        // displacement at Unit(2), which the suffix test expects as "m".
        const auto add = [&](const QString& name, std::vector<k220::PhysicalUnit> units) {
            return new CComboUnitProperty(page.m_pGrid, name, units, units.front(), 0, nullptr);
        };
        page.m_pGrid->AddItem(add("Acceleration", {Unit(8), Unit(7)}));
        if (withVelocity)
            page.m_pGrid->AddItemWithId(add("Velocity", {Unit(5), Unit(6)}), 81235, 1, {});
        page.m_pGrid->AddItem(add("Displacement", {Unit(2), Unit(4)}));
    }
    ISettingsDlg page;
};

// Dark pixels in the name cell of a row: the suffix adds to them.
int InkOfName(const QImage& picture, CPropertyGridCtrl* grid, IPropertyItem* item, QPoint offset) {
    // The rectangle is in viewport coordinates, so each point is mapped to the grid's window and
    // then shifted by the offset to reach the picture. The row has to be scrolled into view before
    // the picture is taken.
    const QRect row = grid->visualRect(grid->model()->index(grid->IndexOfItem(item), 0));
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ink += qGray(picture.pixel(offset + grid->viewport()->mapTo(grid->window(), QPoint(x, y)))) < 128;
    return ink;
}

// Nothing is edited here: opening and applying alone bring a stored angle of 120 down to 90, and a
// draw type of 1, shown as an empty text, is saved as 0.
TEST_F(AllGraphsPageTest, DefaultsAndStoredValuesOutsideTheRows) {
    Store("All_Graph_v2", "WaterfallDrawType", "1");
    Store("All_Graph_v2", "WaterfallAngle", "120");
    ISettingsDlg& p = Open(NewSettingsAllGraphsPage());
    const std::vector<std::pair<QString, QString>> shown{
        {"Align Time", "No"},
        {"Harmonic Lines", "8"},
        {"Default Spectrum Cursor", "Harmonic"},
        {"Default Time Cursor", "Single"},
        {"Angle [°]", "90"},
        {"Graph Height [%]", "80"},
        {"Maximum Number of Readings", "512"},
        {"Draw Style", ""},
        {"Phase Type", "<0°, 360°>"},
        {kWindow, "All"},
        {"Graph Count in Stacked", "8"},
        {"Number of Columns in Stacked", "1"},
        {"Legend Position", "Right Top"},
        {"Grid", "Horizontal + Vertical"},
        {"Display References", "Yes"},
        {"Acceleration", "3"},
        {"Velocity", "10"},
        {"Displacement", "1000"},
        {"Demod Acceleration", "3"},
        {"Demod Voltage", "300"},
    };
    for (const auto& [label, text] : shown)
        EXPECT_EQ(Shown(p, label), text) << label.toStdString();
    // The table names 20 rows; the total also catches a row added or lost among the others.
    EXPECT_EQ(p.m_pGrid->Items().size(), 39u);
    Apply();
    EXPECT_EQ(Value("All_Graph_v2", "WaterfallDrawType"), "0");
    EXPECT_EQ(Value("All_Graph_v2", "WaterfallAngle"), "90");
    EXPECT_EQ(Value("All_Graph_v2", "FixScaleYDisp"), "1000.0");
    EXPECT_EQ(Value("Trend_Graph_v2", "ShowGrpReszWndDlg"), "1");
}

TEST_F(AllGraphsPageTest, HarmonicLinesTakeOptionsAndNumbersInRange) {
    ISettingsDlg& p = Open(NewSettingsAllGraphsPage());
    Edit<CComboIntTextProperty>(p, "Harmonic Lines", "Auto");
    EXPECT_EQ(Shown(p, "Harmonic Lines"), "Auto");
    modaltest::BoxSeen warning;
    // The answer is set up before the edit, since the warning box is modal and would otherwise
    // hold the test inside it.
    modaltest::AnswerNextBox(warning, nullptr);
    Edit<CComboIntTextProperty>(p, "Sideband Lines", "2000");
    EXPECT_EQ(warning.text, "Value must be between <1, 1000>");
    // The refused 2000 leaves the earlier 8 in place, and that 8 is what gets stored below.
    EXPECT_EQ(Shown(p, "Sideband Lines"), "8");
    Edit<CComboIntTextProperty>(p, "Periodic Lines", "12");
    Edit<CEditDblProperty>(p, "Velocity", "7.5");
    Apply();
    // The option "Auto" is stored as the number -1.
    EXPECT_EQ(Value("Cursor_v2", "HarmonicCount"), "-1");
    EXPECT_EQ(Value("Cursor_v2", "SidebandCount"), "8");
    EXPECT_EQ(Value("Cursor_v2", "PeriodicCount"), "12");
    EXPECT_EQ(g_UserGlobalSettings.FixScaleYVel, 7.5f);
}

TEST_F(AllGraphsPageTest, TypedDisplayWindowsNormaliseAndApply) {
    ScopedRegionalSettings english(EnglishSettings());
    ISettingsDlg& p = Open(NewSettingsAllGraphsPage());
    // Each case holds the typed text, the text then shown, the type and the size. Sizes are capped
    // by type: 5000d becomes 4000 days, 150000 becomes 100000. Option names are case-sensitive:
    // "Month" gives type 3, size 1, while "month" ends up as 0h.
    ExpectTypedWindows(p, kWindow, g_UserGlobalSettings.DispTimeIntType, g_UserGlobalSettings.DispTimeIntSize,
                       {{"36h", "36h", 6, 36},
                        {"5000d", "4,000d", 1, 4000},
                        {"250", "250", 5, 250},
                        {"abc", "All", 0, -1},
                        {"-5", "All", 0, -1},
                        {"Month", "Month", 3, 1},
                        {"week", "All", 0, -1},
                        {"month", "0h", 6, 0},
                        {"0h", "0h", 6, 0},
                        {"0d", "0d", 1, 0},
                        {"2d", "2d", 1, 2},
                        {"150000", "100,000", 5, 100000},
                        {"3 months", "3 months", 3, 3}});
}

TEST_F(AllGraphsPageTest, StoredDisplayWindows) {
    ScopedRegionalSettings english(EnglishSettings());
    // Each case holds the stored type and size, the text shown, then the type and size saved.
    // Three days match a list entry and read "3 days", ten do not and read "10d". A stored 0h
    // falls back to "All", although a typed 0h is kept.
    ExpectStoredWindows(NewSettingsAllGraphsPage, kWindow, "All_Graph_v2", "DispTimeIntType",
                        "DispTimeIntSize",
                        {{"1", "3", "3 days", "1", "3"},
                         {"3", "2", "All", "0", "-1"},
                         {"7", "1", "All", "0", "-1"},
                         {"6", "3600", "3,600h", "6", "3600"},
                         {"1", "10", "10d", "1", "10"},
                         {"6", "0", "All", "0", "-1"},
                         {"5", "250", "250", "5", "250"}});
}

TEST_F(AllGraphsPageTest, FixedScalesShowTheUnitsPageUnits) {
    auto& p = Open<CSettingsAllGrphDlg>(NewSettingsAllGraphsPage());
    auto* grid = static_cast<CPropertyGridCtrl*>(p.m_pGrid);
    auto* velocity = p.FindRow<CEditDblProperty>("Velocity");
    ASSERT_NE(velocity, nullptr);
    // Scrolled before the first picture, so that both pictures show the velocity row in the same
    // place.
    grid->scrollTo(grid->model()->index(grid->IndexOfItem(velocity), 0));
    const QImage before = Grab("all-graphs");

    UnitsPage units(true);
    // Chosen before the labels are passed on, so the suffix must follow the current choice and not
    // the list's first unit.
    units.page.FindRow<CComboUnitProperty>("Velocity")->SetValueText("ips");
    p.ShowUnitLabels(units.page);
    EXPECT_EQ(velocity->GetNameSuffix(), " [ips]");
    EXPECT_EQ(p.FindRow<CEditDblProperty>("Acceleration")->GetNameSuffix(), " [" + UnitToText(Unit(8)) + "]");
    EXPECT_EQ(p.FindRow<CEditDblProperty>("Demod Acceleration")->GetNameSuffix(),
              " [" + UnitToText(Unit(8)) + "]");
    EXPECT_EQ(p.FindRow<CEditDblProperty>("Displacement")->GetNameSuffix(), " [m]");
    EXPECT_EQ(p.FindRow<CEditDblProperty>("Demod Voltage")->GetNameSuffix(), " []") << "no voltage row";
    const QImage after = Grab("all-graphs-units");
    // The margin of 20 pixels makes the test ask for a drawn suffix, not just a stored one.
    EXPECT_GT(InkOfName(after, grid, velocity, {}), InkOfName(before, grid, velocity, {}) + 20);

    UnitsPage noVelocity(false);
    p.ShowUnitLabels(noVelocity.page);
    // A missing row empties the suffix; the earlier "ips" must not linger.
    EXPECT_EQ(velocity->GetNameSuffix(), " []");
    // The suffix is no part of the name: OK still finds the row.
    Edit<CEditDblProperty>(p, "Velocity", "20");
    Apply();
    EXPECT_EQ(Value("All_Graph_v2", "FixScaleYVel"), "20.0");
}

} // namespace
