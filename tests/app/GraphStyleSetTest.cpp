/*
 * Checks how the shared graph style set turns text values in cfg.ini into colours, pens, brushes
 * and fonts, and how it writes them back. Most tests follow one path: put values in the ini file
 * or leave it absent, call Load, then compare the built objects, sometimes after setters or a
 * Save. The set is a global and the ini file lives on disk, so the fixture resets both before each
 * of its tests. The last test needs neither and builds its own fixed set from the application's
 * palette and font.
 */
#include "controls/GraphStyleSet.h"

#include "app/SettingsHooks.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

QString Face(const CFont& font) {
    LOGFONTW lf;
    return font.GetLogFont(lf) ? platform::GetLogFontFaceName(lf) : QStringLiteral("<none>");
}

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; a font
// without a description marks the test as failed, but the test goes on.
LOGFONTW Description(const CFont& font) {
    LOGFONTW lf;
    EXPECT_TRUE(font.GetLogFont(lf));
    return lf;
}

// Reads the file itself, not the set in memory. The default "<missing>" tells a key that was never
// written from one stored with some value.
QString GraphStyleSetValue(const char* section, const char* key) {
    return platform::GetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                             QStringLiteral("<missing>"), GetCfgIniPath());
}

// The assertion leaves only this helper when a write fails: the test is marked as failed, yet its
// remaining lines still run.
void WriteValue(const char* section, const char* key, const QString& value) {
    ASSERT_TRUE(platform::WritePrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                    value, GetCfgIniPath()));
}

// Every test starts from a fresh set and no cfg.ini.
class GraphStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before a test can write cfg.ini into it, and a file left there
        // would override the defaults that the tests expect.
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        // The old objects are released before the assignment replaces the members that hold them.
        g_GraphStyleSet.FreeGdiObjects();
        g_GraphStyleSet = CGraphStyleSet();
    }
    void TearDown() override {
        // Hooks are set outside the fixture and would outlast the test that installed them, so
        // both are emptied here even if a test ended early.
        SetColourFontSaveHook({});
        SetShiftCtrlKeyStateQuery({});
        QFile::remove(GetCfgIniPath());
    }
    // A reference to the global, so "s = CGraphStyleSet()" in a test replaces the contents of the
    // shared set, the same one that the settings save reaches.
    CGraphStyleSet& s = g_GraphStyleSet;
};

TEST_F(GraphStyleTest, AnEmptyIniGivesTheDefaults) {
    s.Load();
    EXPECT_EQ(s.clrBackground, MakeColorRef(255, 255, 255));
    EXPECT_EQ(s.brBackground.Get().color(), QColor(255, 255, 255));
    EXPECT_EQ(s.penGrid.Get().style(), Qt::DotLine);
    EXPECT_EQ(s.penGrid.Get().color(), QColor(220, 220, 220));
    EXPECT_EQ(s.penSignal.Get().color(), QColor(0, 0, 153));
    EXPECT_EQ(s.penSignal.Get().width(), 1);
    EXPECT_EQ(s.selSignalWidth, 2);
    EXPECT_EQ(s.penCursorSecond.Get().style(), Qt::DotLine);
    EXPECT_EQ(s.penCursorSecond.Get().color(), QColor(13, 251, 0));
    EXPECT_EQ(s.penBandWide.Get().width(), 2);
    // Without stored values of their own, these two colours take the grid's.
    EXPECT_EQ(s.clrShadowSignal, s.clrGrid);
    EXPECT_EQ(s.colorScaleExtra, s.clrGrid);
    EXPECT_EQ(s.limitBandAlpha, 255);
    EXPECT_EQ(s.penReference.Get().color(), QColor(255, 0, 0));

    const LOGFONTW axis = Description(s.fntAxis);
    EXPECT_EQ(Face(s.fntAxis), QStringLiteral("Arial"));
    // A negative LOGFONT height is the character height without internal leading, so -12 means 12
    // units, not an error value.
    EXPECT_EQ(axis.lfHeight, -12);
    EXPECT_EQ(axis.lfWeight, 400);
    EXPECT_EQ(Description(s.fntControlsBold).lfWeight, 700);
    EXPECT_EQ(Description(s.fntControlsItalic).lfItalic, 1);
    EXPECT_EQ(Description(s.fntTreeDtCell).lfItalic, 1);
    EXPECT_EQ(Description(s.fntTreeDtCellPlain).lfItalic, 0);
    EXPECT_EQ(Description(s.fntValue).lfHeight, -84);
    EXPECT_EQ(Face(s.fntValue), QStringLiteral("Arial"));
    EXPECT_EQ(Description(s.fntLargeFixed).lfHeight, -35);
    // "Arial" draws as Liberation Sans through fontconfig.
    EXPECT_EQ(QFontInfo(s.fntAxis.GetQFont()).family(), QStringLiteral("Liberation Sans"));

    // The scale runs from green over yellow to red: first red rises while green stays at 255, then
    // green falls while red stays at 255. Entry 2 has red at 64, entry 10 has both at 255, entry
    // 16 has green down at 64, and entry 19 is the last, pure red.
    ASSERT_EQ(s.colorScaleCount, 20);
    ASSERT_EQ(s.colorScale.size(), 20u);
    EXPECT_EQ(s.colorScale[0], MakeColorRef(0, 255, 0));
    EXPECT_EQ(s.colorScale[2], MakeColorRef(64, 255, 0));
    EXPECT_EQ(s.colorScale[10], MakeColorRef(255, 255, 0));
    EXPECT_EQ(s.colorScale[16], MakeColorRef(255, 64, 0));
    EXPECT_EQ(s.colorScale[19], MakeColorRef(255, 0, 0));
}

// PS_INSIDEFRAME has no Qt counterpart and draws solid, as does a name that is not a pen style at
// all.
TEST_F(GraphStyleTest, PenStylesMapToQtAndUnknownNamesDrawSolid) {
    const std::pair<const char*, Qt::PenStyle> cases[] = {
        {"PS_SOLID", Qt::SolidLine},
        {"PS_DASH", Qt::DashLine},
        {"PS_DOT", Qt::DotLine},
        {"PS_DASHDOT", Qt::DashDotLine},
        {"PS_DASHDOTDOT", Qt::DashDotDotLine},
        {"PS_NULL", Qt::NoPen},
        {"PS_INSIDEFRAME", Qt::SolidLine},
        {"PS_WAVY", Qt::SolidLine},
        {"UNDEF", Qt::SolidLine},
    };
    // Each round overwrites the same key and loads again without a reset, so Load must also
    // replace a pen that an earlier round built.
    for (const auto& [name, style] : cases) {
        SCOPED_TRACE(name);
        WriteValue("Pen_v2", "grid", QString::fromLatin1(name));
        s.Load();
        EXPECT_EQ(s.penGrid.Get().style(), style);
    }
}

// The large axis font is one and a half times the axis font, with the fraction dropped: 12 gives
// 18, and 13 gives 19.5, thus 19. The sixth number of a stored font is the italic flag; it is 1
// for both fonts here, but only the axis font keeps it, while the large axis font and the text
// window font come out upright. An opacity of 256 ends as 0, which is what its low eight bits
// hold.
TEST_F(GraphStyleTest, DerivedFontsAndTheOpacity) {
    struct Case {
        const char* axe;
        int largeHeight;
    };
    for (const Case& c : {Case{"-12, 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, 0, 0, Arial", -18},
                          Case{"-13, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, Arial", -19}}) {
        SCOPED_TRACE(c.axe);
        WriteValue("Font_v2", "axe", QString::fromLatin1(c.axe));
        WriteValue("Font_v2", "txtWnd", QStringLiteral("-20, 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, 0, 0, Courier"));
        WriteValue("Color_v2", "alfaLimBnd", QStringLiteral("256"));
        s.Load();
        EXPECT_EQ(Description(s.fntAxis).lfItalic, 1);
        EXPECT_EQ(Description(s.fntAxisLarge).lfHeight, c.largeHeight);
        EXPECT_EQ(Description(s.fntAxisLarge).lfItalic, 0);
        EXPECT_EQ(Description(s.fntTxtWnd).lfItalic, 0);
        EXPECT_EQ(Face(s.fntTxtWnd), QStringLiteral("Courier"));
        EXPECT_EQ(s.limitBandAlpha, 0);
    }
}

// A setter takes over the colour and font it is given, while neighbouring objects built by Load
// keep their state.
TEST_F(GraphStyleTest, SettersRebuildOnlyTheirOwnObjects) {
    WriteValue("Pen_v2", "signal_size", QStringLiteral("3"));
    WriteValue("Pen_v2", "signalSecond", QStringLiteral("PS_DASH"));
    s.Load();
    // The second signal has no width of its own here: at Load it takes the 3 of signal_size, but
    // its setter builds the pen anew with width 1.
    EXPECT_EQ(s.penSignalSecond.Get().width(), 3);
    s.SetSignalSecond(MakeColorRef(1, 2, 3));
    EXPECT_EQ(s.penSignalSecond.Get().width(), 1);
    EXPECT_EQ(s.penSignalSecond.Get().style(), Qt::DashLine); // the stored style stays
    EXPECT_EQ(s.penSignalSecond.Get().color(), QColor(1, 2, 3));

    LOGFONTW big;
    FillDefaultLogFont(big);
    big.lfHeight = -30;
    big.lfWeight = 700;
    s.SetTreeBranch(MakeColorRef(9, 9, 9), big);
    s.SetTreeDtCell(MakeColorRef(9, 9, 9), big);
    s.SetAxis(MakeColorRef(5, 5, 5), big);
    // Only the fonts that were passed in grow to 30. The plain tree fonts stay at 12, and the
    // large axis font stays at the 18 derived at Load; derived again from 30 it would be 45.
    EXPECT_EQ(Description(s.fntTreeBranch).lfHeight, -30);
    EXPECT_EQ(Description(s.fntTreeBranchPlain).lfHeight, -12);
    EXPECT_EQ(Description(s.fntTreeDtCellPlain).lfHeight, -12);
    EXPECT_EQ(Description(s.fntAxis).lfHeight, -30);
    EXPECT_EQ(Description(s.fntAxisLarge).lfHeight, -18);
    EXPECT_EQ(s.penAxis.Get().color(), QColor(5, 5, 5));

    s.SetSignal(4, MakeColorRef(7, 7, 7));
    EXPECT_EQ(s.penSignal.Get().width(), 4);
    // The wide band pen takes the new colour and keeps its width of 2.
    s.SetBand(MakeColorRef(1, 1, 1));
    EXPECT_EQ(s.penBandWide.Get().width(), 2);
    EXPECT_EQ(s.penBandWide.Get().color(), QColor(1, 1, 1));
}

TEST_F(GraphStyleTest, SaveThenLoadGivesBackEverySavedMember) {
    s.Load();
    s.SetBackground(MakeColorRef(1, 2, 3));
    LOGFONTW font;
    FillDefaultLogFont(font);
    font.lfHeight = -15;
    font.lfItalic = 1;
    platform::SetLogFontFaceName(font, QStringLiteral("DejaVu Sans"));
    s.SetAxis(MakeColorRef(4, 5, 6), font);
    s.SetSignal(3, MakeColorRef(7, 8, 9));
    s.SetLabelFont(MakeColorRef(10, 11, 12), font);
    s.SetTreeBranch(MakeColorRef(13, 14, 15), font);
    s.SetReference(MakeColorRef(16, 17, 18));
    // These members are written directly, without a setter, so the cursor pen is not expected to
    // follow until the next Load; there style 3, PS_DASHDOT, must give a dash-dot line.
    s.psCursor = 3;
    s.selSignalWidth = 5;
    s.clrSelFreqFam = MakeColorRef(19, 20, 21);
    s.limitBandAlpha = 77;
    s.Save();

    EXPECT_EQ(GraphStyleSetValue("Color_v2", "signal"), QStringLiteral("RGB(7,8,9)"));
    EXPECT_EQ(GraphStyleSetValue("Pen_v2", "grid"), QStringLiteral("PS_DOT"));
    EXPECT_EQ(GraphStyleSetValue("Font_v2", "controls"),
              QStringLiteral("-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, Arial"));
    // Save leaves these keys out, although Load does read a txtWnd font when the file has one.
    for (const auto& [section, key] : {std::pair{"Font_v2", "txtWnd"}, std::pair{"Font_v2", "graphValue"},
                                       std::pair{"Color_v2", "shadowSignal"}})
        EXPECT_EQ(GraphStyleSetValue(section, key), QStringLiteral("<missing>")) << key;

    // The copy keeps the expected colours. The set is then reset to a fresh one, so a changed
    // value can only come back through the file, not as a leftover in memory.
    CGraphStyleSet saved = s;
    s.FreeGdiObjects();
    s = CGraphStyleSet();
    s.Load();
    EXPECT_EQ(s.clrBackground, saved.clrBackground);
    EXPECT_EQ(s.clrAxis, saved.clrAxis);
    EXPECT_EQ(Face(s.fntAxis), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Description(s.fntAxis).lfHeight, -15);
    EXPECT_EQ(Description(s.fntAxis).lfItalic, 1);
    EXPECT_EQ(s.signalWidth, 3);
    EXPECT_EQ(s.clrSignal, MakeColorRef(7, 8, 9));
    EXPECT_EQ(s.clrLabelFont, MakeColorRef(10, 11, 12));
    EXPECT_EQ(Face(s.fntLabel), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(s.clrTreeBranch, MakeColorRef(13, 14, 15));
    EXPECT_EQ(Description(s.fntTreeBranch).lfHeight, -15);
    EXPECT_EQ(s.clrReference, MakeColorRef(16, 17, 18));
    EXPECT_EQ(s.psCursor, 3);
    EXPECT_EQ(s.penCursor.Get().style(), Qt::DashDotLine);
    EXPECT_EQ(s.selSignalWidth, 5);
    EXPECT_EQ(s.clrSelFreqFam, MakeColorRef(19, 20, 21));
    EXPECT_EQ(s.limitBandAlpha, 77);
    // None of these colours was changed above; the loop checks that the values from the first Load
    // survive being written as text and parsed again.
    for (COLORREF CGraphStyleSet::*member : {&CGraphStyleSet::clrGrid,
                                             &CGraphStyleSet::clrSignalMinMax,
                                             &CGraphStyleSet::clrFillMinMax,
                                             &CGraphStyleSet::clrSignalSecond,
                                             &CGraphStyleSet::clrCursor,
                                             &CGraphStyleSet::clrCursorSecond,
                                             &CGraphStyleSet::clrBand,
                                             &CGraphStyleSet::clrZoomAxe,
                                             &CGraphStyleSet::clrLabel,
                                             &CGraphStyleSet::clrLabelInactive,
                                             &CGraphStyleSet::clrLabelFontInactive,
                                             &CGraphStyleSet::clrCursorBarText,
                                             &CGraphStyleSet::clrCursorBarBg,
                                             &CGraphStyleSet::clrCursorBarBorder,
                                             &CGraphStyleSet::clrGraphHighlight,
                                             &CGraphStyleSet::clrSymbHighlight,
                                             &CGraphStyleSet::clrTreeDtCell,
                                             &CGraphStyleSet::clrSensorX,
                                             &CGraphStyleSet::clrSensorY,
                                             &CGraphStyleSet::clrSensorZ})
        EXPECT_EQ(s.*member, saved.*member);
}

// Nothing here calls the style save directly. The hooks must be installed before the settings are
// saved, since the grid colour can reach the file only through them: SetUp removed cfg.ini.
TEST_F(GraphStyleTest, TheSettingsSaveEndsInTheStyleSave) {
    s.Load();
    s.SetGrid(MakeColorRef(0, 0, 153));
    InstallSettingsHooks();
    g_UserGlobalSettings.Save();
    EXPECT_EQ(GraphStyleSetValue("Color_v2", "grid"), QStringLiteral("RGB(0,0,153)"));
    // The file is read as UTF-16 after its first two bytes, the byte order mark. The temporary
    // byte array lives until the end of the full expression, long enough for fromUtf16 to copy the
    // text.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(testsupport::ReadBytes(GetCfgIniPath()).constData() + 2));
    EXPECT_TRUE(text.contains(QStringLiteral("axe=-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, Arial")));
}

// Expected system colours are taken from the running application's palette, not written as
// numbers, so the test holds under any desktop theme. The grey and the black are fixed and
// compared with literal values.
TEST(FixedGdiSet, SystemColoursComeFromThePalette) {
    CFixedGdiSet set;
    set.Init();
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(set.clrWindowText, palette.color(QPalette::WindowText));
    EXPECT_EQ(set.clrWindow, palette.color(QPalette::Base));
    EXPECT_EQ(set.brHighlight.Get().color(), palette.color(QPalette::Highlight));
    EXPECT_EQ(set.brActiveBorder.Get().color(), palette.color(QPalette::Mid));
    EXPECT_EQ(set.penCyanDash.Get().style(), Qt::DashLine);
    EXPECT_EQ(set.penGrayDot.Get().color(), QColor(128, 128, 128));
    EXPECT_EQ(set.clrBlack2, QColor(0, 0, 0));
    ASSERT_TRUE(set.fntUi.has_value());
    EXPECT_EQ(*set.fntUi, QGuiApplication::font());
    // Freeing must leave the pens null and the optional font empty, not merely unused.
    set.FreeGdiObjects();
    EXPECT_TRUE(set.penBlack.IsNull());
    EXPECT_FALSE(set.fntUi.has_value());
}

} // namespace
