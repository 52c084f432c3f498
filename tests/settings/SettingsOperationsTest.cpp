// The settings object's own operations, and the value texts that follow "SmallValues".
#include "SettingsTestSupport.h"

#include "core/ValueText.h"
#include "core/texts/StrCommon.h"

#include <cfloat>
#include <cmath>

namespace {

TEST_F(CfgIniTest, DpiAwarenessIsReadAtEachCallWithinItsRange) {
    cUserGlobalSettings s;
    EXPECT_EQ(s.GetDpiAwareness(), 0);
    // Values out of range are not moved to the nearest limit: 7 gives 0, not 5. Text that is no
    // number gives 0 as well.
    for (const auto& [stored, expected] : {std::pair{"3", 3}, std::pair{"5", 5}, std::pair{"7", 0},
                                           std::pair{"-1", 0}, std::pair{"0", 0}, std::pair{"x", 0}}) {
        // The same object serves every pass, so a value kept from an earlier pass would show up as
        // a wrong result here.
        WriteCfg(QStringLiteral("[Other_v2]\nDpiAwareness=") + QString::fromLatin1(stored) + u'\n');
        EXPECT_EQ(s.ReadDpiAwarenessSetting(), expected) << stored;
    }
}

TEST(SettingsObject, LanguageNamesAndWebPaths) {
    cUserGlobalSettings s;
    // Sets the language file and returns the web folder derived from it, so each line below checks
    // one file name.
    const auto web = [&](const char* file) {
        s.SetLanguage(TextPair{QStringLiteral("Name"), QString::fromLatin1(file)});
        return s.GetWebLanguagePath();
    };
    EXPECT_EQ(web("esp.lng"), QStringLiteral("es/"));
    // The file name is compared with regard to case, so ESP.lng gets no folder although esp.lng
    // does.
    EXPECT_EQ(web("ESP.lng"), QString());
    EXPECT_EQ(web("cz.lng"), QStringLiteral("cs/"));
    EXPECT_EQ(web("de.lng"), QStringLiteral("de/"));
    EXPECT_EQ(web("eng.lng"), QString());
    // The ending is removed repeatedly, not just once: a.lng.lng becomes a.
    s.SetLanguage(TextPair{QStringLiteral("x"), QStringLiteral("a.lng.lng")});
    EXPECT_EQ(s.GetLanguageBaseName(), QStringLiteral("a"));
    EXPECT_EQ(s.Language.first, QStringLiteral("x"));
}

TEST(SettingsObject, SmallGettersAndSetters) {
    cUserGlobalSettings s;
    // An empty name selects the common text for the tab; a name that is set replaces it.
    s.ShowFavName.clear();
    EXPECT_EQ(s.GetFavTabName(), g_strCommon.FavTab);
    EXPECT_EQ(s.GetFavTabName(), QStringLiteral("- Favorites -"));
    s.ShowFavName = QStringLiteral("Pumps");
    EXPECT_EQ(s.GetFavTabName(), QStringLiteral("Pumps"));

    // Starting from -1 shows that both outputs are written for each type, including 1 and 4, where
    // both become 0.
    int32_t preview = -1, summary = -1;
    for (const auto& [type, p, q] :
         {std::tuple{1, 0, 0}, std::tuple{2, 1, 0}, std::tuple{3, 0, 1}, std::tuple{4, 0, 0}}) {
        s.PevTypeOnStartup = type;
        s.GetStartupPreviewSummary(preview, summary);
        EXPECT_EQ(preview, p) << type;
        EXPECT_EQ(summary, q) << type;
    }

    // The list is filled directly, past the setter, to show that the getter filters too: 16 is
    // dropped and 1 and 3 follow the 9 already in cols.
    s.ReportAlarmCols = {1, 16, 3};
    IntList cols{9};
    s.GetReportAlarmCols(cols);
    EXPECT_EQ(cols, (IntList{9, 1, 3})); // appended
    // The setter keeps the order and drops what is out of range: 15 is the highest column accepted
    // here, while 16 and -1 disappear.
    s.SetReportBasicCols({3, 16, -1, 15});
    EXPECT_EQ(s.ReportBasicCols, (IntList{3, 15}));
    s.SetReportBasicColsOrd({0, 20, 2});
    IntList ord;
    s.GetReportBasicColsOrd(ord);
    EXPECT_EQ(ord, (IntList{0, 2}));
    s.SetReportAlarmCols({-5, 7});
    EXPECT_EQ(s.ReportAlarmCols, IntList{7});

    cUserGlobalSettings::DelvanReportParams params;
    params.IntType = 2;
    params.MaxReadCnt = 5;
    params.LastDaysCnt = 14;
    params.From = 1000;
    params.To = DBL_MAX;
    params.DispColumns = {4, 2};
    // The setter takes over the column list and leaves the caller's list empty, so a caller that
    // still needs the columns must copy them first.
    s.SetDelvanReportParams(params);
    EXPECT_TRUE(params.DispColumns.empty());
    cUserGlobalSettings::DelvanReportParams back;
    s.GetDelvanReportParams(back);
    EXPECT_EQ(back.IntType, 2);
    EXPECT_EQ(back.MaxReadCnt, 5);
    EXPECT_EQ(back.LastDaysCnt, 14);
    EXPECT_EQ(back.From, 1000);
    EXPECT_EQ(back.To, DBL_MAX);
    EXPECT_EQ(back.DispColumns, (IntList{4, 2}));

    // The flag bFrom is 0 while from is 10, and both must come back: a cleared flag does not erase
    // its value.
    s.SetRepLmmlParams(3, 0, 1, 10, 20, 4, 6);
    int32_t type, bFrom, bTo, lstTp, lstVal;
    double from, to;
    s.GetRepLmmlParams(type, bFrom, bTo, from, to, lstTp, lstVal);
    EXPECT_EQ(std::tuple(type, bFrom, bTo, from, to, lstTp, lstVal), std::tuple(3, 0, 1, 10.0, 20.0, 4, 6));

    s.SetImperialVibrationUnits();
    EXPECT_TRUE(k220::UnitsEqual(s.Acceleration, k220::UnitG));
    EXPECT_EQ(s.Velocity.unit, 6);
    EXPECT_EQ(s.Velocity.prefix, 4);
    EXPECT_EQ(s.Displacement.unit, 4);
    EXPECT_EQ(s.Displacement.prefix, 4);
    // Called after the imperial units on the same object, so each unit and prefix checked below
    // must be overwritten, not merely filled in.
    s.SetMetricUnits();
    EXPECT_EQ(s.Velocity.unit, 5);
    EXPECT_EQ(s.Velocity.prefix, 5);
    EXPECT_EQ(s.Displacement.unit, 2);
    EXPECT_EQ(s.Displacement.prefix, 6);
    EXPECT_EQ(s.Displacement.text[0], '\0');

    s.BaseColors = {1, 2};
    ColorList colors;
    s.GetBaseColors(colors);
    EXPECT_EQ(colors, (ColorList{1, 2}));
    s.DisplayTreeExtInfo_Speed = 1;
    EXPECT_EQ(s.GetTreeExtInfoSpeed(), 1);
    EXPECT_EQ(s.GetFilePath(), GetCfgIniPath());
}

// The worked results of the value texts, with "SmallValues" as the loaded file says.
struct ValueCase {
    double value;
    int digits;
    int small; // -1: either
    const char* english;
    const char* german;
};

// The exponent moves in steps of three and is chosen before rounding: 999960000 is 999.96e+06,
// which becomes 1,000e+06 and not 1e+09. Up to 9999999 whole digits are written out even beyond
// the requested precision, as in 5,679. With small values off, -0.0004 becomes 0.0 and loses its
// sign.
const ValueCase kValueCases[] = {
    {5678.91, 3, 0, "5,679", "5.679"},
    {7654321, 3, 0, "7,654,321", "7.654.321"},
    {9999999, 3, 0, "9,999,999", "9.999.999"},
    {10000000, 3, 0, "10e+06", "10e+06"},
    {76543210, 3, 0, "76.5e+06", "76,5e+06"},
    {765432109, 3, 0, "765e+06", "765e+06"},
    {3000000000.0, 3, 0, "3e+09", "3e+09"},
    {12.5, 3, 0, "12.5", "12,5"},
    {2.0, 3, 0, "2", "2"},
    {999.96, 3, 0, "1,000", "1.000"},
    {0.5, 3, 0, "0.5", "0,5"},
    {0.056789, 3, 0, "0.057", "0,057"},
    {0.00025, 3, 0, "0.0", "0,0"},
    {0.00025, 3, 1, "250e-06", "250e-06"},
    {0.0000015, 3, 1, "1.5e-06", "1,5e-06"},
    {-0.0004, 3, 0, "0.0", "0,0"},
    {-0.0004, 3, 1, "-400e-06", "-400e-06"},
    {-7654321.8, 3, 0, "-7,654,322", "-7.654.322"},
    {0, 3, -1, "0.0", "0,0"},
    {-0.0, 3, -1, "0.0", "0,0"},
    {5678.5, 6, 0, "5,678.5", "5.678,5"},
    {99996000, 3, 0, "100e+06", "100e+06"},
    {999960000, 3, 0, "1,000e+06", "1.000e+06"},
    {0.0004, 3, 0, "0.0", "0,0"},
    {0.0004, 3, 1, "400e-06", "400e-06"},
    {0.001, 3, 1, "0.001", "0,001"},
    {5.0, 0, 0, "5", "5"},
    {0.3, 0, 0, "0.0", "0,0"},
    {INFINITY, 3, -1, "inf", "inf"},
    {-INFINITY, 3, -1, "-inf", "-inf"},
};

// The bool parameter chooses the regional settings, true for German; the base class supplies the
// cfg.ini helpers.
class ValueTextTest : public CfgIniTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ValueTextTest, FollowsTheLoadedSmallValuesSetting) {
    const bool german = GetParam();
    ScopedRegional regional(german ? German() : English());
    // SetUp resets only ValPrec on the global object, so this test puts SmallValues back itself at
    // its end.
    const int32_t saved = g_UserGlobalSettings.SmallValues;
    for (int small : {0, 1}) {
        WriteCfg(QStringLiteral("[Other_v2]\nSmallValues=") + QString::number(small) + u'\n');
        // Writing the file alone changes nothing in the global object; Load brings the setting in
        // before the texts are formatted.
        g_UserGlobalSettings.Load();
        ASSERT_EQ(IsSmallValuesFormat(), small == 1);
        for (const ValueCase& c : kValueCases) {
            // Cases marked -1 run in both passes, the others only in the pass whose setting they
            // name.
            if (c.small >= 0 && c.small != small)
                continue;
            EXPECT_EQ(FormatValueText(c.value, c.digits), QString::fromUtf8(german ? c.german : c.english))
                << c.value << " digits " << c.digits << " small " << small;
        }
        // 0.1f is slightly more than 0.1 when widened to double; at three digits this must not
        // show.
        EXPECT_EQ(FormatFloatValueText(0.1f, 3), german ? QStringLiteral("0,1") : QStringLiteral("0.1"));
    }
    g_UserGlobalSettings.SmallValues = saved;
}

INSTANTIATE_TEST_SUITE_P(Regional, ValueTextTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "German" : "English"; });

} // namespace
