/*
 * Follows the route settings page from cfg.ini to its rows and back. Open loads the file into
 * g_UserGlobalSettings and builds the rows from it, so stored values have to be in place before
 * that call. Edits stay in the rows until Apply moves them into the settings object and saves the
 * file. The last test does without Open and asks a page that has no grid.
 */
#include "SettingsPageTestSupport.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrRouteParamsDlg.h"

using namespace settingspagetest;

namespace {

using RoutePageTest = SettingsPageTest;

TEST_F(RoutePageTest, DefaultsShowAndEditsAreWrittenBack) {
    ISettingsDlg& p = Open(NewSettingsRoutePage());
    const std::vector<std::pair<QString, QString>> shown{
        {"Transfer to Route", "Yes"},
        {"Interval Type", "Day"},
        {"Interval", "< None >"},
        {"Show Parameters Dialog", "Yes"},
        {"Send Data Cells", "All"},
        {"Add All Alarmed", "No"},
        {"Send as Reference", "Last Reading"},
        {"Reference Version", "Fast (requires new Zirer FW versions)"},
        {"Display Route Report", "Yes"},
        {"Send Limits to Route", "Yes"},
        {"Send Last Values to Zirer", "Yes"},
        {"Store Just Selected Items", "No"},
        {"Ignore channel for point/point copy", "No"},
        {"Show the save record toggle", "No"},
    };
    for (const auto& [label, text] : shown)
        EXPECT_EQ(Shown(p, label), text) << label.toStdString();
    // The 14 labelled rows and two separators make 16 items.
    EXPECT_EQ(p.m_pGrid->Items().size(), shown.size() + 2) << "two separators";
    Grab("route");

    Edit<CComboTextDataProperty>(p, "Transfer to Route", "No");
    Edit<CComboTextDataProperty>(p, "Reference Version", "Slow (compatible)");
    Edit<CComboIntTextProperty>(p, "Interval", "14");
    Edit<CComboTextDataProperty>(p, "Ignore channel for point/point copy", "Yes");
    Edit<CComboTextDataProperty>(p, "Send as Reference", "Reference Value");
    Apply();
    EXPECT_EQ(Value("Other_v2", "ToRoute"), "2") << "no is 2, not 0";
    EXPECT_EQ(Value("Other_v2", "RouteRefVer"), "0");
    EXPECT_EQ(Value("Other_v2", "RouteIntSize"), "14");
    EXPECT_EQ(Value("Route", "IgnrChnlPt2Pt"), "1");
    EXPECT_EQ(Value("Other_v2", "SendRef"), "3");
    // This row was not edited; its default Yes is written along with the changed ones.
    EXPECT_EQ(Value("Other_v2", "ShowRouteReport"), "1");
}

TEST_F(RoutePageTest, StoredValuesWithoutAnOption) {
    // No option stands for 3, so the row shows blank and Apply stores 0 in its place. The interval
    // of 5 is a plain number and comes through unchanged.
    Store("Other_v2", "ToRoute", "3");
    Store("Other_v2", "RouteIntSize", "5");
    Store("Other_v2", "RouteIntType", "2");
    ISettingsDlg& p = Open(NewSettingsRoutePage());
    EXPECT_EQ(Shown(p, "Transfer to Route"), "");
    EXPECT_EQ(Shown(p, "Interval"), "5");
    EXPECT_EQ(Shown(p, "Interval Type"), "Week");
    Apply();
    EXPECT_EQ(Value("Other_v2", "ToRoute"), "0");
    EXPECT_EQ(Value("Other_v2", "RouteIntSize"), "5");
    EXPECT_EQ(Value("Other_v2", "RouteIntType"), "2");
}

TEST_F(RoutePageTest, WithoutAGridNothingIsBuiltOrApplied) {
    // A known value that the refused ApplySettings must leave as it is.
    g_UserGlobalSettings.ToRoute = 1;
    // Create is not called here, so the page has no grid to put rows in.
    std::unique_ptr<ISettingsDlg> bare(NewSettingsRoutePage());
    EXPECT_FALSE(bare->BuildProperties());
    EXPECT_FALSE(bare->ApplySettings());
    EXPECT_EQ(g_UserGlobalSettings.ToRoute, 1);
}

} // namespace
