// The static and dynamic graph pages.
#include "ModalDriver.h"
#include "SettingsPageTestSupport.h"
#include "core/LocaleTestSupport.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"

#include <QCoreApplication>
#include <QKeyEvent>

using namespace settingspagetest;

namespace {

using StaticGraphsPageTest = SettingsPageTest;
using DynamicGraphsPageTest = SettingsPageTest;

const QString kScale = QStringLiteral("Default Time Scale");
const QString kShapeCL = QStringLiteral("Display Centerline Bearing Shape");

TEST_F(StaticGraphsPageTest, StoredTimeScales) {
    // Fixes the digit grouping, on which texts such as "3,600h" depend.
    ScopedRegionalSettings english(EnglishSettings());
    // A pair with a named choice shows that name, as 1 and 2 give "2 days"; other valid pairs show
    // the number with its unit, as 1 and 10 give "10d". The pairs 2, 3 and 6, 0 are not valid, so
    // they show "All" and the file then holds 0 and -1.
    ExpectStoredWindows(NewSettingsStaticGraphsPage, kScale, "Trend_Graph_v2", "DefScaleTyp", "DefScaleSize",
                        {{"1", "10", "10d", "1", "10"},
                         {"6", "3600", "3,600h", "6", "3600"},
                         {"5", "250", "250", "5", "250"},
                         {"2", "3", "All", "0", "-1"},
                         {"1", "2", "2 days", "1", "2"},
                         {"6", "0", "All", "0", "-1"}});
}

TEST_F(StaticGraphsPageTest, TypedTimeScalesNormaliseAndApply) {
    ScopedRegionalSettings english(EnglishSettings());
    ISettingsDlg& p = Open(NewSettingsStaticGraphsPage());
    // The two settings are passed by reference and so are read afresh after each ApplySettings.
    // Too large a number is cut to the limit of its unit: 5000h to 3600, 9000d to 4000 and a plain
    // 150000 to 100000. A plain 0 means "All" while "0h" stays as typed, and "month" ends up the
    // same as "0h".
    ExpectTypedWindows(p, kScale, g_UserGlobalSettings.DefScaleTyp, g_UserGlobalSettings.DefScaleSize,
                       {{"12h", "12h", 6, 12},
                        {"5000h", "3,600h", 6, 3600},
                        {"9000d", "4,000d", 1, 4000},
                        {"2d", "2d", 1, 2},
                        {"0h", "0h", 6, 0},
                        {"0", "All", 0, -1},
                        {"", "All", 0, -1},
                        {"150000", "100,000", 5, 100000},
                        {"month", "0h", 6, 0},
                        {"Year", "Year", 4, 1},
                        {"-3h", "All", 0, -1}});
    // "2d" applied shows the choice for two days on the next opening.
    Edit<CComboTextProperty>(p, kScale, "2d");
    Apply();
    // Open destroys the former page, so p must not be used from here on.
    EXPECT_EQ(Shown(Open(NewSettingsStaticGraphsPage()), kScale), "2 days");
}

TEST_F(StaticGraphsPageTest, TranslatedChoicesAreTheOnlyOnesThatMatch) {
    const QString week = g_strCommon.Week;
    // Changed before Open, so that the page is built with the translated word. The fixture does
    // not restore g_strCommon, hence the old text is put back at the end.
    g_strCommon.Week = QStringLiteral("Týden");
    Store("Trend_Graph_v2", "DefScaleTyp", "2");
    Store("Trend_Graph_v2", "DefScaleSize", "1");
    ISettingsDlg& p = Open(NewSettingsStaticGraphsPage());
    EXPECT_EQ(Shown(p, kScale), "Týden");
    Edit<CComboTextProperty>(p, kScale, "Week");
    EXPECT_EQ(Shown(p, kScale), "All");
    Edit<CComboTextProperty>(p, kScale, "Týden");
    EXPECT_EQ(Shown(p, kScale), "Týden");
    g_strCommon.Week = week;
}

TEST_F(StaticGraphsPageTest, BearingShapeAndViewTypes) {
    // No view type of the centre line graph matches 3, so its row shows blank until "A B" is
    // chosen, which is stored as 2.
    Store("Centln_Graph_v2", "ViewType", "3");
    {
        // Built and never applied (Cancel): the file stays without the key.
        ISettingsDlg& p = Open(NewSettingsStaticGraphsPage());
        EXPECT_EQ(Shown(p, kShapeCL), "Yes");
        EXPECT_EQ(Shown(p, "Center Line"), "");
        EXPECT_EQ(Shown(p, "Amplitude+Phase"), "Amplitude Phase Speed / Time");
        EXPECT_EQ(Shown(p, "Smax"), "Amplitude");
        EXPECT_EQ(Shown(p, "Display Limits"), "Lines");
        EXPECT_EQ(Shown(p, "X Range"), "Short");
        EXPECT_EQ(p.m_pGrid->Items().size(), 13u);
        Grab("static-graphs");
        EXPECT_EQ(Value("Trend_Graph_v2", "BearingShape_CL"), "<missing>");
    }
    ISettingsDlg& p = Open(NewSettingsStaticGraphsPage());
    // ApplySettings alone, without the Save that Apply adds, so the check below sees what applying
    // writes by itself.
    ASSERT_TRUE(p.ApplySettings());
    EXPECT_EQ(Value("Trend_Graph_v2", "BearingShape_CL"), "1") << "written while applied, before the save";
    Edit<CComboTextDataProperty>(p, kShapeCL, "No");
    Edit<CComboTextDataProperty>(p, "Center Line", "A B");
    Edit<CComboTextDataProperty>(p, "Display Limits", "Bars");
    Apply();
    EXPECT_EQ(Value("Trend_Graph_v2", "BearingShape_CL"), "0");
    EXPECT_EQ(Value("Centln_Graph_v2", "ViewType"), "2");
    EXPECT_EQ(Value("Trend_Graph_v2", "LimitView"), "1");
}

// Holds the key left of 1 for the scope, as the keyboard reports it.
class HeldOem3Key {
public:
    HeldOem3Key() { Send(QEvent::KeyPress); }
    // Releasing in the destructor lets the key go even when a failed ASSERT leaves the scope
    // early.
    ~HeldOem3Key() { Send(QEvent::KeyRelease); }

private:
    void Send(QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_QuoteLeft, Qt::NoModifier, QStringLiteral("`"));
        QCoreApplication::sendEvent(&m_target, &event);
    }
    QWidget m_target;
};

// The row is added or left out when the page is built, so the key has to be down before Open. It
// makes the difference between 25 and 24 items.
TEST_F(DynamicGraphsPageTest, TheDensityRowOnlyWhileItsKeyIsHeld) {
    Store("All_Graph_v2", "DensityAxeTypeY", "1");
    {
        HeldOem3Key held;
        ASSERT_TRUE(IsOem3KeyDown());
        ISettingsDlg& p = Open(NewSettingsDynamicGraphsPage());
        EXPECT_EQ(p.m_pGrid->Items().size(), 25u);
        EXPECT_EQ(Shown(p, "Density Y-axis Type"), "Linear");
        Edit<CComboTextDataProperty>(p, "Density Y-axis Type", "Logarithmic");
        Apply();
        EXPECT_EQ(Value("All_Graph_v2", "DensityAxeTypeY"), "2");
    }
    ASSERT_FALSE(IsOem3KeyDown());
    // The first half left 2 in the file. Back at 1, the value shows that a page without the row
    // keeps the setting when applied.
    Store("All_Graph_v2", "DensityAxeTypeY", "1");
    ISettingsDlg& p = Open(NewSettingsDynamicGraphsPage());
    EXPECT_EQ(p.m_pGrid->Items().size(), 24u);
    EXPECT_EQ(Shown(p, "Density Y-axis Type"), "<missing>");
    Grab("dynamic-graphs");
    Apply();
    EXPECT_EQ(Value("All_Graph_v2", "DensityAxeTypeY"), "1");
}

TEST_F(DynamicGraphsPageTest, RangesClampsAndImmediateWrites) {
    // Above the limit for this setting: the page shows 32, and 32 is what Save writes.
    Store("Spec_Graph_v2", "TopPeakCnt", "50");
    Store("Spec_Graph_v2", "DispGenLabelTp", "1");
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    // The value outlasts the second Load inside Open, as the row still shows Yes.
    g_UserGlobalSettings.SetBearingExtInfoShown(1);
    ISettingsDlg& p = Open(NewSettingsDynamicGraphsPage());
    EXPECT_EQ(Shown(p, "Top Peaks Count"), "32");
    EXPECT_EQ(Shown(p, "Range [dB]"), "100");
    EXPECT_EQ(Shown(p, "Display Orbit Bearing Shape"), "Yes");
    EXPECT_EQ(Shown(p, "Show Extended Info in Bearing Labels"), "Yes");
    EXPECT_EQ(Shown(p, "Density X-axis Type"), "Logarithmic");

    Edit<CComboIntTextProperty>(p, "Range [dB]", "250");
    // One value on each side of the range 1 to 10000. Each is refused with a box and the row
    // returns to 250, the last accepted number.
    for (const char* refused : {"0", "20000"}) {
        modaltest::BoxSeen warning;
        // No dialog is open around the page here, so there is no modal widget to pass. The answer
        // is set up before Edit, which brings up the box.
        modaltest::AnswerNextBox(warning, nullptr);
        Edit<CComboIntTextProperty>(p, "Range [dB]", refused);
        EXPECT_EQ(warning.text, "Value must be between <1, 10000>") << refused;
        EXPECT_EQ(Shown(p, "Range [dB]"), "250") << refused;
    }
    Edit<CComboTextDataProperty>(p, "Show Extended Info in Bearing Labels", "No");
    Edit<CComboTextDataProperty>(p, "Spectrum", "Spectrograph");
    // The three checks that follow run before Save, because these two bearing settings reach the
    // file without it; the others are read only after Save.
    ASSERT_TRUE(p.ApplySettings());
    EXPECT_FALSE(g_UserGlobalSettings.GetBearingExtInfoShown()) << "off at once";
    EXPECT_EQ(Value("Dyn_Graph_v2", "DispBear_ExtInfo"), "0");
    EXPECT_EQ(Value("Dyn_Graph_v2", "BearingShape_Orbit"), "1");
    ASSERT_TRUE(g_UserGlobalSettings.Save());
    EXPECT_EQ(Value("All_Graph_v2", "DecibelRange"), "250");
    EXPECT_EQ(Value("Spec_Graph_v2", "TopPeakCnt"), "32");
    // Stored as 1 at the start and not edited by this test, yet saved as 0.
    EXPECT_EQ(Value("Spec_Graph_v2", "DispGenLabelTp"), "0");
    EXPECT_EQ(Value("Spec_Graph_v2", "ViewType"), "7");
    g_UserGlobalSettings.SetBearingExtInfoShown(1);
}

} // namespace
