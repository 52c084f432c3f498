// The 2D Settings tab of the tree-item dialog: the clearance box and the direction of rotation
// of 2-D points on a real plant file, read back after reopening.
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "controls/ComboPropertyItems.h"
#include "controls/MyTabCtrl.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/ValueText.h"
#include "dialogs/tree/Tree2dDisplaySettings.h"
#include "model/tree/TreeXml.h"

#include <QPushButton>

#include <cfloat>

using namespace treetest;
using platform::ui::IDOK;
using T2 = Tree2dDisplaySettings;

namespace {

// These two differ in their third number alone. A length of 0.5 in the second is 500 in the first,
// which the millimetre test relies on.
const k220::PhysicalUnit kMicrometre{36, 2, 6, {}, 0};
const k220::PhysicalUnit kTree2dSettingsMillimetre{36, 2, 5, {}, 0};

// Selects the tab by its title before fetching the page, so the rows are read and changed while
// the page is the one in front.
T2* Page2d(CTreeDlg& dlg) {
    dlg.GetTabCtrl()->SelectPageByTitle(QStringLiteral("2D Settings"));
    return dlg.Get2dPage();
}

// A row holds its text either in an edit or in a combo, hence the two casts. A row that is not
// found, or is of another kind, gives "#missing", which fails the comparison with a readable text
// instead of a crash.
QString Tree2dSettingsText(T2* page, int id) {
    IPropertyItem* item = page->GetGrid()->FindItemById(id);
    if (auto* edit = dynamic_cast<CEditTextProperty*>(item))
        return edit->GetText();
    if (auto* combo = dynamic_cast<CComboTextDataProperty*>(item))
        return combo->GetValueText();
    return QStringLiteral("#missing");
}

// Unlike the text helper this one uses the row without a check, so the id must exist in the grid.
bool Tree2dSettingsEnabled(T2* page, int id) {
    return page->GetGrid()->FindItemById(id)->IsEnabled() != 0;
}

// What the cell's editor hands over when it closes: the text, then the change notice.
void Tree2dSettingsChoose(T2* page, int id, const QString& text) {
    IPropertyItem* item = page->GetGrid()->FindItemById(id);
    item->SetValueText(text);
    item->NotifyValueChanged();
}

void Tree2dSettingsPressOk(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, IDOK), Qt::LeftButton);
}

// The four values stand in the order centre X, centre Y, width, height, so v[1] is the centre Y
// and v[3] the height.
struct Box {
    int32_t enable = 0;
    double v[4] = {};
};

} // namespace

class Tree2dSettingsTest : public TreeDlgFixture {
protected:
    // The base fixture comes first, since the tree must be there before a second 2-D point can be
    // added to it. The displacement unit is global and fixes both the row labels and the unit in
    // which OK stores a box.
    void SetUp() override {
        TreeDlgFixture::SetUp();
        g_UserGlobalSettings.Displacement = kMicrometre;
        m_Second = Add(B("Pump"), BRANCH_POINT_2D, "Q2");
    }
    // Gives the box in the asked unit. It returns a value, so it can use EXPECT only; the ASSERT
    // macros need a void function, as StoreBox is.
    Box Read(const char* name, const k220::PhysicalUnit& unit = kMicrometre) {
        Box b;
        EXPECT_TRUE(B(name)->GetBrgRect(unit, b.enable, b.v[0], b.v[1], b.v[2], b.v[3]));
        return b;
    }
    // Sets the box in memory and then writes the branch to the database; without the second step
    // Reopen would bring back the old box.
    void StoreBox(const char* name, const k220::PhysicalUnit& unit, double x, double y, double w, double h) {
        ASSERT_TRUE(B(name)->SetBrgRect(0, unit, x, y, w, h));
        ASSERT_TRUE(m_Db->StoreBranch(B(name)));
    }
    CBranch* m_Second = nullptr;
};

TEST_F(Tree2dSettingsTest, ADefaultPointShowsItsBoxAndTheDisplaySwitchEnablesTheRows) {
    QStringList shown;
    QStringList names;
    // Filled while the dialog is open and checked after it has closed, so a failed check cannot
    // keep the dialog from being closed.
    bool before[4], afterYes[4], afterNo[4];
    Run({B("P2")}, 0, [&](CTreeDlg& dlg) {
        T2* page = Page2d(dlg);
        for (int id : {T2::ID_DISPLAY, T2::ID_CENTER_X, T2::ID_CENTER_Y, T2::ID_WIDTH, T2::ID_HEIGHT,
                       T2::ID_DIRECTION})
            shown << Tree2dSettingsText(page, id);
        // The ids 0 to 3 are the four box rows, centre X to height, so a plain loop reaches them
        // all.
        for (int id = 0; id < 4; ++id)
            names << page->GetGrid()->FindItemById(id)->GetName();
        for (int id = 0; id < 4; ++id)
            before[id] = Tree2dSettingsEnabled(page, id);
        Tree2dSettingsChoose(page, T2::ID_DISPLAY, QStringLiteral("Yes"));
        for (int id = 0; id < 4; ++id)
            afterYes[id] = Tree2dSettingsEnabled(page, id);
        SavePicture(&dlg, QStringLiteral("tree-2d-settings-page"));
        // Switched back as well: the rows have to follow the switch both ways, not just open once.
        Tree2dSettingsChoose(page, T2::ID_DISPLAY, QStringLiteral("No"));
        for (int id = 0; id < 4; ++id)
            afterNo[id] = Tree2dSettingsEnabled(page, id);
        dlg.reject();
    });
    // Made with the formatter the values go through, since the text of a zero depends on the
    // precision in the settings.
    const QString zero = FormatValueText(0, g_UserGlobalSettings.ValPrec);
    EXPECT_EQ(shown, (QStringList{"No", zero, zero, "200", "100", "< None >"}));
    const QString um = QStringLiteral(" [") + QChar(0xB5) + QStringLiteral("m]");
    EXPECT_EQ(names, (QStringList{"Center X" + um, "Center Y" + um, "Width" + um, "Height" + um}));
    for (int id = 0; id < 4; ++id) {
        EXPECT_FALSE(before[id]);
        EXPECT_TRUE(afterYes[id]);
        EXPECT_FALSE(afterNo[id]);
    }
}

TEST_F(Tree2dSettingsTest, DifferingValuesShowVariousOnlyThereAndOkKeepsEachPointsOwn) {
    // The two boxes differ in the centre Y alone, and the directions set below differ too; the
    // other three rows have a common value to show.
    StoreBox("P2", kMicrometre, 1, 10, 200, 100);
    StoreBox("Q2", kMicrometre, 1, 20, 200, 100);
    ASSERT_TRUE(B("P2")->SetDirRot(2));
    ASSERT_TRUE(m_Db->StoreBranch(B("P2")));
    ASSERT_TRUE(B("Q2")->SetDirRot(3));
    ASSERT_TRUE(m_Db->StoreBranch(B("Q2")));
    QStringList shown;
    Run({B("P2"), B("Q2")}, 0, [&](CTreeDlg& dlg) {
        T2* page = Page2d(dlg);
        for (int id : {T2::ID_CENTER_X, T2::ID_CENTER_Y, T2::ID_WIDTH, T2::ID_HEIGHT, T2::ID_DIRECTION})
            shown << Tree2dSettingsText(page, id);
        // OK with nothing touched: "< Various >" stands for differing values and must not be
        // written into either point.
        Tree2dSettingsPressOk(dlg);
    });
    EXPECT_EQ(shown, (QStringList{"1", "< Various >", "200", "100", "< Various >"}));
    // Read back from the file, so the checks see what was stored and not what is still in memory.
    Reopen();
    EXPECT_EQ(Read("P2").v[1], 10);
    EXPECT_EQ(Read("Q2").v[1], 20);
    EXPECT_EQ(Read("P2").v[0], 1);
    int32_t p = 0, q = 0;
    B("P2")->GetDirRot(p);
    B("Q2")->GetDirRot(q);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(q, 3);
}

TEST_F(Tree2dSettingsTest, ABoxInMillimetresIsShownAndStoredInMicrometres) {
    // The factor is 1000: 0.5 becomes 500 and 0.25 becomes 250. The width and height come out as
    // 200 and 100, the same texts a default point shows, so the centres are the telling rows.
    StoreBox("P2", kTree2dSettingsMillimetre, 0.5, 0.25, 0.2, 0.1);
    QStringList shown;
    Run({B("P2")}, 0, [&](CTreeDlg& dlg) {
        T2* page = Page2d(dlg);
        for (int id = 0; id < 4; ++id)
            shown << Tree2dSettingsText(page, id);
        Tree2dSettingsPressOk(dlg);
    });
    EXPECT_EQ(shown, (QStringList{"500", "250", "200", "100"}));
    Reopen();
    // OK replaces the stored unit together with the numbers; one without the other would make the
    // box a thousand times too large or too small.
    EXPECT_TRUE(k220::UnitsEqual(B("P2")->GetParams()->BrgUnit, kMicrometre));
    const Box b = Read("P2");
    EXPECT_DOUBLE_EQ(b.v[0], 500);
    EXPECT_DOUBLE_EQ(b.v[3], 100);
}

TEST_F(Tree2dSettingsTest, TypedNoneClearsAValueAndTextThatIsNoNumberKeepsEachPointsOwn) {
    StoreBox("P2", kMicrometre, 0, 0, 300, 100);
    StoreBox("Q2", kMicrometre, 0, 0, 400, 100);
    Run({B("P2"), B("Q2")}, 0, [&](CTreeDlg& dlg) {
        T2* page = Page2d(dlg);
        // Three kinds of input at once: a number goes to both points, "abc" leaves the widths at
        // 300 and 400, and "< None >" clears the height in both.
        Tree2dSettingsChoose(page, T2::ID_CENTER_X, QStringLiteral("5"));
        Tree2dSettingsChoose(page, T2::ID_WIDTH, QStringLiteral("abc"));
        Tree2dSettingsChoose(page, T2::ID_HEIGHT, QStringLiteral("< None >"));
        Tree2dSettingsPressOk(dlg);
    });
    Reopen();
    const Box p = Read("P2"), q = Read("Q2");
    EXPECT_EQ(p.v[0], 5);
    EXPECT_EQ(q.v[0], 5);
    EXPECT_EQ(p.v[2], 300);
    EXPECT_EQ(q.v[2], 400);
    // A cleared value is stored as DBL_MAX, so that it stays apart from a real 0.
    EXPECT_EQ(p.v[3], DBL_MAX);
    EXPECT_EQ(q.v[3], DBL_MAX);
}
