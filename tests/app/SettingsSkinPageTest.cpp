/*
 * Checks that the skin page shows the colours, pens and fonts of g_GraphStyleSet and that applying
 * it changes only what was edited. The style set is shared by the page and the tests, and Open
 * reloads only the user settings, so a test prepares styles in the set itself before opening the
 * page. Apply then carries the rows into the shared objects and on to cfg.ini, where the results
 * are read back.
 */
#include "ModalDriver.h"
#include "SettingsPageTestSupport.h"
#include "controls/ColorListDlg.h"

#include <QPushButton>

using namespace settingspagetest;

namespace {

// The skin page over a style set read from the test's cfg.ini.
class SkinPageTest : public SettingsPageTest {
protected:
    // The base goes first because it removes cfg.ini, so Load starts without values from an
    // earlier test. The drawing objects are freed while the set that holds them is still in place.
    void SetUp() override {
        SettingsPageTest::SetUp();
        g_GraphStyleSet.FreeGdiObjects();
        g_GraphStyleSet = CGraphStyleSet();
        g_GraphStyleSet.Load();
    }
    // The base destroys the page first, before the style set it works on is freed.
    void TearDown() override {
        SettingsPageTest::TearDown();
        g_GraphStyleSet.FreeGdiObjects();
        g_GraphStyleSet = CGraphStyleSet();
    }
    static QStringList Section(const char* name) {
        return platform::GetPrivateProfileSection(QString::fromLatin1(name), GetCfgIniPath());
    }
};

TEST_F(SkinPageTest, AnUntouchedPageRewritesTheSameValues) {
    // Writes the sections out, so there is something to compare with after Apply.
    g_GraphStyleSet.Save();
    Store("Cursor_v2", "DrawMod", "5");
    const QStringList colours = Section("Color_v2"), pens = Section("Pen_v2"), fonts = Section("Font_v2");
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(colours.isEmpty());
    ASSERT_FALSE(fonts.isEmpty());
    ISettingsDlg& p = Open(NewSettingsSkinPage());
    EXPECT_EQ(p.m_pGrid->Items().size(), 24u);
    EXPECT_EQ(Shown(p, "Cursor Drawing Mod"), "");
    EXPECT_EQ(Shown(p, "Signal Width"), "1");
    EXPECT_EQ(Shown(p, "Selected Signal Width"), "2");
    EXPECT_EQ(Shown(p, "Limit Bars Alpha"), "255");
    // The signal's swatch in its value cell shows the set's colour.
    const QImage picture = Grab("skin");
    auto* grid = static_cast<CPropertyGridCtrl*>(p.m_pGrid);
    const QRect cell =
        grid->visualRect(grid->model()->index(grid->IndexOfItem(p.FindRow<CColorProperty>("Signal")), 1));
    // The point 20 pixels into the cell lies on the swatch. It is mapped to the host because the
    // picture was taken of the whole host window.
    const QPoint swatch = grid->viewport()->mapTo(&host, QPoint(cell.left() + 20, cell.center().y()));
    EXPECT_EQ(picture.pixelColor(swatch), QColorFromColorRef(g_GraphStyleSet.clrSignal));
    Apply();
    EXPECT_EQ(Section("Color_v2"), colours);
    EXPECT_EQ(Section("Pen_v2"), pens);
    EXPECT_EQ(Section("Font_v2"), fonts);
    EXPECT_EQ(Value("Cursor_v2", "DrawMod"), "0");
}

TEST_F(SkinPageTest, TheSignalWidthRebuildsItsPenAlone) {
    CGraphStyleSet& g = g_GraphStyleSet;
    // Style 2 and the colour 10, 20, 30 must survive when the width goes from 1 to 3 and the pen
    // is rebuilt.
    g.psSignal = 2;
    g.SetSignal(1, MakeColorRef(10, 20, 30));
    ISettingsDlg& p = Open(NewSettingsSkinPage());
    Edit<CComboIntTextProperty>(p, "Signal Width", "3");
    Edit<CComboIntTextProperty>(p, "Selected Signal Width", "5");
    Edit<CEditIntProperty>(p, "Limit Bars Alpha", "100");
    Apply();
    const QPen& pen = g.penSignal.Get();
    EXPECT_EQ(pen.width(), 3);
    EXPECT_EQ(pen.color(), QColor(10, 20, 30));
    EXPECT_EQ(pen.style(), QtPenStyle(2));
    EXPECT_EQ(g.selSignalWidth, 5);
    EXPECT_EQ(g.limitBandAlpha, 100);
    EXPECT_EQ(Value("Pen_v2", "signal_size"), "3");
    EXPECT_EQ(Value("Pen_v2", "selSignal_size"), "5");
}

TEST_F(SkinPageTest, MultigraphColoursAreTheRowsListAfterEditing) {
    ISettingsDlg& p = Open(NewSettingsSkinPage());
    auto* row = p.FindRow<CColorArrayProp>("Multigraphs");
    ASSERT_NE(row, nullptr);
    const std::vector<COLORREF> before = row->GetColours();
    ASSERT_GE(before.size(), 3u);

    // Static, so that the lambda can use it without a capture. Add receives 1, 2, 3 and the step
    // of 0x010101 then gives Edit 2, 3, 4, which is the first colour expected below.
    static COLORREF next = MakeColorRef(1, 2, 3);
    const auto saved = CColorListDlg::s_chooseColour;
    CColorListDlg::s_chooseColour = [](COLORREF& colour, QWidget*) {
        colour = next;
        next += 0x010101;
        return true;
    };
    modaltest::WhenModal([](QWidget* modal) {
        const auto click = [modal](int id) { modaltest::Item<QPushButton>(modal, id)->click(); };
        auto* dialog = static_cast<CColorListDlg*>(modal);
        click(CColorListDlg::IDC_ADD); // after the selected one
        dialog->Strip()->SelectColor(0);
        click(CColorListDlg::IDC_EDIT); // the first one changed
        dialog->Strip()->SelectColor(1);
        click(CColorListDlg::IDC_DELETE); // the second one gone
        click(CColorListDlg::IDC_OK);
    });
    EXPECT_EQ(row->BeginEdit({0, 0, 100, 20}), 1);
    // Put back before the next ASSERT, which could leave the test early.
    CColorListDlg::s_chooseColour = saved;
    const std::vector<COLORREF> edited = row->GetColours();
    ASSERT_EQ(edited.size(), before.size());
    EXPECT_EQ(edited[0], MakeColorRef(2, 3, 4));
    EXPECT_NE(edited, before);

    Apply();
    EXPECT_EQ(g_UserGlobalSettings.BaseColors, edited);
    // Emptied so that the colours compared next can only come from the file.
    g_UserGlobalSettings.BaseColors.clear();
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    EXPECT_EQ(g_UserGlobalSettings.BaseColors, edited) << "read back from cfg.ini";
}

} // namespace
