// The ribbon's tabs as the settings shape them, the speed and "Add Data Cell" lists, the
// language texts, the strip images, and the bar's right-click menu and tab hook.
#include "app/ribbon/RibbonTabs.h"
#include "app/SettingsHooks.h"
#include "app/ribbon/AddCellEntries.h"
#include "core/ProgramFolders.h"
#include "core/RegionalSettings.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/ImageStrips.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;
using platform::ui::RibbonElementKind;
using platform::ui::RibbonPanel;

namespace {

// Writes one key of the settings file. The ASSERT leaves only this helper: after a failed write
// the failure is recorded and the calling test goes on. The settings are not loaded again
// afterwards, so the tests use it for keys that take effect from the file itself, and set the
// fields of g_UserGlobalSettings directly for the others.
void WriteCfg(const char* section, const char* key, const char* value) {
    g_UserGlobalSettings.EnsureSettingsFile(); // false when it is there already
    ASSERT_TRUE(platform::WritePrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                    QString::fromLatin1(value), GetCfgIniPath()));
}

// The panel's direct elements in their order, without their sub-items. A comparison with a whole
// list therefore catches a missing, an added and a moved element alike.
std::vector<uint32_t> Ids(const RibbonPanel& panel) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < panel.GetCount(); ++i)
        ids.push_back(panel.GetElement(i)->GetID());
    return ids;
}

// One level down only: a sub-item that is itself a group counts as one ID, and its own entries are
// left out.
std::vector<uint32_t> SubIds(const RibbonElement& element) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < element.GetSubItemCount(); ++i)
        ids.push_back(element.GetSubItem(i)->GetID());
    return ids;
}

// The first panel of that name, or null. A null category also yields null, because the loop
// condition tests it before the count is read.
const RibbonPanel* PanelNamed(const RibbonCategory* category, const QString& name) {
    for (int i = 0; category && i < category->GetPanelCount(); ++i)
        if (category->GetPanel(i)->GetName() == name)
            return category->GetPanel(i);
    return nullptr;
}

// The settings, the key-state query and the regional provider are global to the process. They are
// put back before and after each test, so no test depends on which one ran before it.
class RibbonTabsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    // An empty function takes back the query or provider a test has installed, so none of its
    // captures is called once the test is over.
    void TearDown() override {
        ResetSettings();
        SetShiftCtrlKeyStateQuery({});
        SetRegionalSettingsProvider({});
    }
    static void ResetSettings() {
        // The file goes first, since Load() would otherwise read the keys that an earlier case
        // wrote.
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
        SetShiftCtrlKeyStateQuery({});
    }
    // Settings, key state and language texts must be in place before this call, as the tabs take
    // them up while they are built. Pointers fetched from an earlier m_ribbon or m_ctx are not to
    // be used afterwards, so the tests fetch theirs again after each build.
    void Build() {
        m_ribbon = std::make_unique<CMyMFCRibbonBar>();
        m_ctx = RibbonBuildContext{};
        BuildRibbonTabs(*m_ribbon, m_ctx);
    }

    std::unique_ptr<CMyMFCRibbonBar> m_ribbon;
    RibbonBuildContext m_ctx;
};

TEST_F(RibbonTabsTest, TabsComeInOrderWithKeyTipsAndOnlineHidden) {
    // Declared ahead of the second bar and its context, so the window that ctx.frameWindow points
    // to outlives both.
    QWidget frame;
    Build();
    const char* names[] = {"Tree",    "Graph", "Report",      "Route",   "Online",
                           "Advisor", "Tools", "Data Viewer", "Tremory", "Help"};
    ASSERT_EQ(m_ribbon->GetCategoryCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_ribbon->GetCategory(i)->GetName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(m_ribbon->GetCategory(i)->GetKeys(), QString::number(i + 1));
        // Index 4 is "Online": hidden, yet it keeps its place and its key tip. So "Advisor" at
        // index 5 has the key "6", and 10 categories leave 9 visible ones.
        EXPECT_EQ(m_ribbon->GetCategory(i)->IsVisible(), i != 4) << names[i];
    }
    EXPECT_EQ(m_ribbon->GetVisibleCategoryCount(), 9);
    EXPECT_EQ(m_ribbon->GetActiveCategory(), m_ctx.tree);
    EXPECT_FALSE(m_ribbon->AreToolTipsEnabled());

    // The title, and the tooltips with "MenuToolTip".
    g_UserGlobalSettings.MenuToolTip = 1;
    // The first bar was built before MenuToolTip changed and without a frame window, so the
    // setting and the title are checked on a new one.
    CMyMFCRibbonBar second;
    RibbonBuildContext ctx;
    ctx.frameWindow = &frame;
    BuildRibbonTabs(second, ctx);
    EXPECT_TRUE(second.AreToolTipsEnabled());
    EXPECT_EQ(frame.windowTitle(), g_strCommon.Title);
    // The comparison above would also hold if both texts were empty.
    EXPECT_FALSE(frame.windowTitle().isEmpty());
}

TEST_F(RibbonTabsTest, ConditionalElementsFollowTheirSettings) {
    // One row per setting: set runs on fresh settings before the build, check looks at the result.
    // Each row names only what its setting changes against the defaults.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void(const RibbonBuildContext&, const CMyMFCRibbonBar&)> check;
    };
    // The Tree panel with no option on. The rows that add a button to it insert their ID into a
    // copy of this list, so a change of the default panel is made here, and the insert positions
    // below then need a look.
    const std::vector<uint32_t> defaultTreePanel = {32824, 33747, 33322, 33339, 33340, 33320,
                                                    33159, 33882, 33163, 33191, 33325, 33399};
    const Case cases[] = {
        {"defaults", [] {},
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar& r) {
             // The defaults row also proves the absences: each ID that a later row expects to
             // appear through its setting would be no evidence if it were there anyway.
             EXPECT_EQ(Ids(*c.treePanel), defaultTreePanel);
             EXPECT_EQ(c.filter->GetSubItemCount(), 0);
             EXPECT_EQ(r.FindByID(33212), nullptr);
             EXPECT_NE(r.FindByID(33864), nullptr);
             EXPECT_NE(r.FindByID(34152), nullptr);
             for (uint32_t id :
                  {34389u, 34387u, 34473u, 34009u, 34130u, 34366u, 34477u, 34166u, 34278u, 34533u, 34598u,
                   34273u, 34192u, 33972u, 34340u, 33895u, 33391u, 34461u, 34524u})
                 EXPECT_EQ(r.FindByID(id), nullptr) << id;
             EXPECT_EQ(PanelNamed(c.online, "Tools"), nullptr);
         }},
        {"Part", [] { WriteCfg("Online", "Part", "1"); },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             std::vector<uint32_t> tree = defaultTreePanel;
             // Position 3 lies between 33322 and 33339.
             tree.insert(tree.begin() + 3, 34389);
             EXPECT_EQ(Ids(*c.treePanel), tree);
             EXPECT_EQ(Ids(*c.online->GetPanel(1)),
                       (std::vector<uint32_t>{34387, 34389, 34473, 34450, 34606}));
         }},
        {"Kovra", [] { g_UserGlobalSettings.Kovra = 1; },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar& r) {
             std::vector<uint32_t> tree = defaultTreePanel;
             // Position 6 lies between 33320 and 33159.
             tree.insert(tree.begin() + 6, 34009);
             EXPECT_EQ(Ids(*c.treePanel), tree);
             EXPECT_EQ(r.FindByID(34009)->GetText(), "Kovra Import");
         }},
        {"FiltrKeepItem", [] { g_UserGlobalSettings.FiltrKeepItem = 1; },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             // Stops the row when the list differs, so that GetSubItem(0) below is asked only when
             // there is one.
             ASSERT_EQ(SubIds(*c.filter), (std::vector<uint32_t>{34130}));
             EXPECT_EQ(c.filter->GetSubItem(0)->GetKind(), RibbonElementKind::CheckBox);
             EXPECT_EQ(c.filter->GetSubItem(0)->GetText(), "Keep Original Selection");
         }},
        {"RepTxtNew 0", [] { WriteCfg("Other_v2", "RepTxtNew", "0"); },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar& r) {
             EXPECT_EQ(r.FindByID(33864), nullptr);
             EXPECT_EQ(Ids(*c.report->GetPanel(1)), (std::vector<uint32_t>{33212, 33213, 33350}));
         }},
        {"RepDispTxtExp 0", [] { g_UserGlobalSettings.RepDispTxtExp = 0; },
         [&](const RibbonBuildContext&, const CMyMFCRibbonBar& r) { EXPECT_EQ(r.FindByID(34152), nullptr); }},
        {"DispSpecPeakRep and DispChnMachRep",
         [] {
             g_UserGlobalSettings.DispSpecPeakRep = 1;
             g_UserGlobalSettings.DispChnMachRep = 1;
         },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             const std::vector<uint32_t> ids = Ids(*c.report->GetPanel(3));
             // size() is unsigned: with fewer than two elements, size() - 2 would wrap round to a
             // huge index.
             ASSERT_GE(ids.size(), 2u);
             // Only the two last places are pinned here, in this order; what stands before them in
             // the panel is left open.
             EXPECT_EQ(ids[ids.size() - 2], 34366u);
             EXPECT_EQ(ids.back(), 34477u);
         }},
        {"Ostrel and CTC",
         [] {
             WriteCfg("Online", "Ostrel", "1");
             WriteCfg("Online", "CTC", "1");
         },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             EXPECT_EQ(Ids(*PanelNamed(c.online, "Units")),
                       (std::vector<uint32_t>{33867, 34243, 34166, 34278, 34338, 34330, 34533}));
         }},
        {"Nimbet without CTC",
         [] {
             WriteCfg("Online", "Nimbet", "1");
             // CTC is written as 0 and not left out, so the row does not depend on its default.
             // Against the row above, 34166 and 34278 are gone, and 34598 is the last element
             // instead of 34533.
             WriteCfg("Online", "CTC", "0");
         },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             const RibbonPanel* units = PanelNamed(c.online, "Units");
             EXPECT_EQ(Ids(*units), (std::vector<uint32_t>{33867, 34243, 34338, 34330, 34598}));
             EXPECT_EQ(units->GetElement(units->GetCount() - 1)->GetText(), "Nimbet");
         }},
        {"AdvDatProc", [] { g_UserGlobalSettings.AdvDatProc = 1; },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             // Asserted first because the lines below index panels 5 and 6. The new "Tools" panel
             // goes in ahead of "Manual Cell" and not at the end.
             ASSERT_EQ(c.online->GetPanelCount(), 8);
             EXPECT_EQ(c.online->GetPanel(5)->GetName(), "Tools");
             EXPECT_EQ(Ids(*c.online->GetPanel(5)), (std::vector<uint32_t>{34273}));
             EXPECT_EQ(c.online->GetPanel(6)->GetName(), "Manual Cell");
         }},
        {"SpecialFnAllowed", [] { g_UserGlobalSettings.SpecialFnAllowed = 1; },
         [&](const RibbonBuildContext& c, const CMyMFCRibbonBar&) {
             EXPECT_EQ(Ids(*c.tools->GetPanel(1)),
                       (std::vector<uint32_t>{33506, 32804, 32798, 32800, 34190, 34213, 34199, 34337, 34192,
                                              33972, 34340, 33895, 34277}));
             // The "Add Data Cell" main list ends with "Txt".
             const int count = c.addDataCell->GetSubItemCount();
             // The last two sub-items are the Density and MinMax groups, at count - 1 and count -
             // 2. The main list therefore ends at count - 3, and the entry before its last is at
             // count - 4.
             EXPECT_EQ(c.addDataCell->GetSubItem(count - 3)->GetID(), 34149u);
             EXPECT_EQ(c.addDataCell->GetSubItem(count - 4)->GetID(), 34264u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the reset drops the previous row's settings, set() applies this
        // row's, and only then are the tabs built from them.
        ResetSettings();
        c.set();
        Build();
        c.check(m_ctx, *m_ribbon);
    }
}

// Shift and Ctrl are asked through the key-state query the program installs, which follows
// the key events.
TEST_F(RibbonTabsTest, DebugPanelsOnlyWithShiftAndCtrlBothDown) {
    // SetUp has cleared the key-state query. The program's own one is installed here, so that the
    // test covers the way from a key event to the panels and not a stubbed answer.
    InstallSettingsHooks();
    QWidget target;
    target.show();
    const std::vector<QString> debugPanels = {"Debug", "Reporter", "Download"};
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        bool panels;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"Shift", {Qt::Key_Shift}, false},
        {"Ctrl", {Qt::Key_Control}, false},
        {"both", {Qt::Key_Shift, Qt::Key_Control}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qt::KeyboardModifiers held;
        for (Qt::Key key : c.keys) {
            // Each press carries the modifiers already down before it: Shift comes with none, and
            // Ctrl after it comes with Shift held.
            QTest::keyPress(&target, key, held);
            held |= key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
        }
        // Built while the keys are still down, since the state at build time decides on the
        // panels. The releases follow at once, so the next row starts with no key held.
        Build();
        for (Qt::Key key : c.keys)
            QTest::keyRelease(&target, key, held);
        const int panels = m_ctx.tree->GetPanelCount();
        if (!c.panels) {
            EXPECT_EQ(panels, 5);
            continue;
        }
        // The five usual panels plus three. The debug panels are appended, so they are found at 5,
        // 6 and 7.
        ASSERT_EQ(panels, 8);
        const uint32_t ids[] = {33391, 34461, 34524};
        const char* texts[] = {"Debug", "Reporter", "Download Test"};
        for (int i = 0; i < 3; ++i) {
            const RibbonPanel* panel = m_ctx.tree->GetPanel(5 + i);
            EXPECT_EQ(panel->GetName(), debugPanels[i]);
            ASSERT_EQ(panel->GetCount(), 1);
            EXPECT_EQ(panel->GetElement(0)->GetID(), ids[i]);
            EXPECT_EQ(panel->GetElement(0)->GetText(), texts[i]);
            // The small and the large image share index 6 on all three buttons.
            EXPECT_EQ(panel->GetElement(0)->GetImageIndex(false), 6);
            EXPECT_EQ(panel->GetElement(0)->GetImageIndex(true), 6);
        }
    }
    SetShiftCtrlKeyStateQuery({});
}

TEST_F(RibbonTabsTest, SpeedComboTextsFollowTheDecimalSeparator) {
    struct Case {
        const char* locale;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {"en_US", {"0.1X", "0.25X", "0.5X", "1X", "2X", "5X", "10X"}},
        {"de_DE", {"0,1X", "0,25X", "0,5X", "1X", "2X", "5X", "10X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const RegionalSettings settings = LocaleRegionalSettings(QLocale(QString::fromLatin1(c.locale)));
        // The provider holds its own copy of the settings: the local one ends with this pass of
        // the loop, while the provider stays installed until the next pass or TearDown replaces
        // it.
        SetRegionalSettingsProvider([settings] { return settings; });
        Build();
        RibbonElement* combo = m_ctx.speedCombo;
        ASSERT_EQ(combo->GetCount(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(combo->GetItem(i), c.texts[i]);
            // Only the text follows the locale. The number behind an item is the same in both
            // rows, so "0.25X" and "0,25X" carry the same factor, and no code has to parse the
            // text back.
            EXPECT_DOUBLE_EQ(combo->GetItemData(i).toDouble(), kPlaybackSpeedFactors[i]);
        }
        // Item 3 is "1X", the normal speed.
        EXPECT_EQ(combo->GetCurSel(), 3);
        EXPECT_EQ(combo->GetWidth(), 35);
        EXPECT_TRUE(combo->GetText().isEmpty());
    }
}

TEST_F(RibbonTabsTest, AddDataCellListsFollowTheOnlineFlagAndSpecialFunctions) {
    std::vector<AddCellEntry> list;
    FillAddCellTypeList(list, false);
    // The base list: no online database and no special functions. The counts further down all
    // build on these 34.
    ASSERT_EQ(list.size(), 34u);
    EXPECT_EQ(list.front().id, 34053u);
    EXPECT_EQ(list.back().id, 34264u);
    EXPECT_EQ(list.back().text, "File");
    for (const AddCellEntry& entry : list) {
        EXPECT_EQ(entry.enabled, 1);
        EXPECT_NE(entry.id, 33966u);
    }

    // Online: "Binary Input" between "IRImage" and "Image"; "Txt" last with special functions.
    g_UserGlobalSettings.SpecialFnAllowed = 1;
    FillAddCellTypeList(list, true);
    // 34 entries, plus "Binary Input" at 32 and "Txt" at 35. The insertion moves "Image" to 33,
    // and "Txt" takes the last place from "File".
    ASSERT_EQ(list.size(), 36u);
    EXPECT_EQ(list[31].text, "IRImage");
    EXPECT_EQ(list[32].id, 33966u);
    EXPECT_EQ(list[32].text, "Binary Input");
    EXPECT_EQ(list[33].text, "Image");
    EXPECT_EQ(list[35].id, 34149u);

    // The groups ignore the flag; a filler empties the list first.
    for (bool online : {false, true}) {
        FillDensityCellTypeList(list, online);
        // On the first pass the list still holds the 36 entries from above, so a size of 4 shows
        // that they were dropped and not added to.
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0].id, 34429u);
        EXPECT_EQ(list[3].text, "Density Smax");
        FillMinMaxCellTypeList(list, online);
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0].id, 34433u);
        EXPECT_EQ(list[3].text, "MinMax Orders");
    }

    // The drop-down with an online database: Templates, the main list, Density, MinMax.
    g_UserGlobalSettings.SpecialFnAllowed = 0;
    // Build() is not used here: it starts with a fresh context and would lose
    // activeDatabaseOnline, which must be set before the tabs are built.
    m_ribbon = std::make_unique<CMyMFCRibbonBar>();
    m_ctx = RibbonBuildContext{};
    m_ctx.activeDatabaseOnline = true;
    BuildRibbonTabs(*m_ribbon, m_ctx);
    const std::vector<uint32_t> sub = SubIds(*m_ctx.addDataCell);
    // "Templates", then 35 entries (the base 34 and "Binary Input", without "Txt"), then the two
    // groups. That makes 38, with the groups at 36 and 37.
    ASSERT_EQ(sub.size(), 1u + 35u + 2u);
    EXPECT_EQ(sub.front(), 33504u);
    EXPECT_EQ(std::count(sub.begin(), sub.end(), 33966u), 1);
    EXPECT_EQ(m_ctx.addDataCell->GetSubItem(36), m_ctx.density);
    EXPECT_EQ(m_ctx.addDataCell->GetSubItem(37), m_ctx.minMax);
}

TEST_F(RibbonTabsTest, LanguageFileReplacesMenuLabels) {
    testsupport::TempFolder folder;
    const QString path = folder.path() + "/test.lng";
    ASSERT_TRUE(platform::WritePrivateProfileString("Menu", "Tree_New", "Neu", path));
    ASSERT_TRUE(platform::WritePrivateProfileString("Menu", "Graph", "Grafik", path));
    // Must come before Build(): the elements take their labels from g_strMenu when they are made.
    g_strMenu.LoadFromFile(path);
    Build();
    // Loading a file that does not exist brings the built-in texts back, as the last check shows,
    // so later tests do not see "Neu". The ribbon already built keeps the loaded labels.
    g_strMenu.LoadFromFile(folder.path() + "/missing.lng");
    EXPECT_EQ(m_ctx.newDb->GetText(), "Neu");
    EXPECT_EQ(m_ctx.newDb->GetToolTip(), "Neu");
    EXPECT_EQ(m_ctx.graph->GetName(), "Grafik");
    EXPECT_EQ(g_strMenu.Tree_New, "New");
}

TEST_F(RibbonTabsTest, EnglishLanguageFileLeavesNoKeyAsLabel) {
    // The installation's English file, as the program reads it at start-up.
    const QString english = QStringLiteral(ORVEX_INSTALL_ROOT "/lng/eng.lng");
    ASSERT_TRUE(QFile::exists(english));
    g_strMenu.LoadFromFile(english);
    Build();
    // A copy, taken before the next load replaces the text.
    const QString manageTree = g_strMenu.Manage_Tree; // a caption outside the ribbon
    g_strMenu.LoadFromFile(QStringLiteral(ORVEX_INSTALL_ROOT "/lng/missing.lng"));
    EXPECT_EQ(manageTree, "Tree");

    std::vector<QString> labels;
    // A std::function, because the lambda has to call itself by name. It adds an element's own
    // text and then goes down through its sub-items to any depth.
    std::function<void(const RibbonElement&)> collect = [&](const RibbonElement& element) {
        labels.push_back(element.GetText());
        for (int i = 0; i < element.GetSubItemCount(); ++i)
            collect(*element.GetSubItem(i));
    };
    for (int c = 0; c < m_ribbon->GetCategoryCount(); ++c) {
        const RibbonCategory& category = *m_ribbon->GetCategory(c);
        labels.push_back(category.GetName());
        for (int p = 0; p < category.GetPanelCount(); ++p) {
            labels.push_back(category.GetPanel(p)->GetName());
            for (int e = 0; e < category.GetPanel(p)->GetCount(); ++e)
                collect(*category.GetPanel(p)->GetElement(e));
        }
    }
    // The elements beside the tabs belong to no category, so the walk above does not reach them.
    for (int i = 0; i < m_ribbon->GetTabElementCount(); ++i)
        collect(*m_ribbon->GetTabElement(i));
    // Shows that the walk did find the labels: over an empty list the check below would pass
    // without testing anything.
    EXPECT_GT(labels.size(), 200u);
    // The online units' names carry an underscore by right.
    const std::set<QString> named = {"OPC_UA GENERIC", "OPC_DA GENERIC", "OPC_UA Ostrel", "OPC_DA DAZ"};
    // Keys are spelt like Tree_New, so an underscore in a label points to a key shown in place of
    // its text. The four names above are the exceptions.
    for (const QString& label : labels)
        EXPECT_TRUE(!label.contains(u'_') || named.count(label)) << label.toStdString();
    // An underscore is not the only sign of a wrong label, so a few elements are compared with
    // their full text as well.
    EXPECT_EQ(m_ribbon->FindByID(33379)->GetText(), "Open");
    EXPECT_EQ(m_ribbon->FindByID(33385)->GetText(), "Close");
    EXPECT_EQ(m_ribbon->FindByID(34479)->GetText(), "Open");
    EXPECT_EQ(m_ribbon->FindByID(34512)->GetText(), "Add");
}

TEST_F(RibbonTabsTest, EveryStripImageResolvesInBreeze) {
    // Every setting on, so that every conditional element is there.
    WriteCfg("Online", "Part", "1");
    WriteCfg("Online", "Ostrel", "1");
    WriteCfg("Online", "CTC", "1");
    WriteCfg("Online", "Nimbet", "1");
    g_UserGlobalSettings.Kovra = 1;
    g_UserGlobalSettings.AdvDatProc = 1;
    g_UserGlobalSettings.SpecialFnAllowed = 1;
    // Stands in for Shift and Ctrl held down, which brings in the three debug panels.
    SetShiftCtrlKeyStateQuery([] { return true; });
    Build();
    platform::ui::EnsureIconTheme();

    // Strip and index together name an image: the same index in another category's strip is
    // another entry. The set keeps each pair once, however many buttons share it.
    std::set<std::pair<int, int>> used;
    std::function<void(const RibbonCategory&, const RibbonElement&)> collect =
        [&](const RibbonCategory& category, const RibbonElement& element) {
            // A negative index means that the element has no image of that size, so there is
            // nothing to look up.
            if (element.GetImageIndex(false) >= 0)
                used.insert({category.GetSmallStrip(), element.GetImageIndex(false)});
            if (element.GetImageIndex(true) >= 0)
                used.insert({category.GetLargeStrip(), element.GetImageIndex(true)});
            // Sub-items have no category of their own here; their indices count in the strips of
            // the category they hang under.
            for (int i = 0; i < element.GetSubItemCount(); ++i)
                collect(category, *element.GetSubItem(i));
        };
    for (int c = 0; c < m_ribbon->GetCategoryCount(); ++c) {
        const RibbonCategory& category = *m_ribbon->GetCategory(c);
        for (int p = 0; p < category.GetPanelCount(); ++p)
            for (int e = 0; e < category.GetPanel(p)->GetCount(); ++e)
                collect(category, *category.GetPanel(p)->GetElement(e));
    }
    // Guards the loop below against passing on an empty or nearly empty set.
    EXPECT_GT(used.size(), 150u);
    for (const auto& [strip, index] : used) {
        // Two separate conditions: the strip position has an icon name, and that name leads to an
        // image.
        EXPECT_FALSE(platform::ui::StripIconName(strip, index).isEmpty()) << strip << "/" << index;
        EXPECT_TRUE(platform::ui::StripImageResolves(strip, index)) << strip << "/" << index;
    }
}

// The right-click menu: the fake store answers the queries; the menu's answer is chosen.
class RibbonContextMenuTest : public RibbonTabsTest {
protected:
    void SetUp() override {
        RibbonTabsTest::SetUp();
        Build();
        // Sized and shown so that the elements have widgets on the page, which RightClick() needs
        // to send its event to.
        m_ribbon->resize(1400, 130);
        m_ribbon->show();
        // The bar never looks into the store itself.
        m_ribbon->SetFavTab(reinterpret_cast<CRibbonFavTab*>(&m_storeToken),
                            {[this] { return m_enabled; },
                             [this](uint32_t id) { return m_favourites.count(id) != 0; },
                             [this] { return m_tabExists; }});
        m_ribbon->SetCommandSink([this](uint32_t id, intptr_t lParam) { m_sent.push_back({id, lParam}); });
        // Takes the place of the real menu, which would wait for a user. It notes the offered
        // texts, runs the test's step while the menu counts as open, and returns m_answer as the
        // choice.
        m_ribbon->SetMenuRunnerForTest([this](QMenu& menu, QPoint) -> uint32_t {
            m_offered.clear();
            for (QAction* action : menu.actions())
                m_offered.push_back(action->text());
            // Has to be read in here: the highlight is taken off again once the menu is closed.
            m_highlightedDuringMenu = m_hit && m_hit->IsHighlighted();
            if (m_duringMenu)
                m_duringMenu();
            return m_answer;
        });
    }

    // A right-click on the element's widget on its page.
    void RightClick(RibbonElement* element) {
        m_hit = element;
        // Emptied before each click, so an empty list afterwards means that no menu was run.
        m_offered.clear();
        QWidget* widget = element->GetWidget();
        ASSERT_NE(widget, nullptr);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        // sendEvent returns only after the event is handled, menu runner included, so a test can
        // check the results directly after the click.
        QApplication::sendEvent(widget, &event);
    }

    int m_storeToken = 0;
    bool m_enabled = true;
    bool m_tabExists = false;
    std::set<uint32_t> m_favourites;
    // The command the menu returns; 0 stands for a menu closed without a choice.
    uint32_t m_answer = 0;
    RibbonElement* m_hit = nullptr;
    bool m_highlightedDuringMenu = false;
    std::function<void()> m_duringMenu;
    std::vector<QString> m_offered;
    std::vector<std::pair<uint32_t, intptr_t>> m_sent;
};

TEST_F(RibbonContextMenuTest, ProgramButtonOffersAddAndSendsTheChoice) {
    RibbonElement* open = m_ctx.openDb;
    m_answer = CMyMFCRibbonBar::kCmdFavAdd;
    RightClick(open);
    EXPECT_EQ(m_offered, (std::vector<QString>{"Add to Fav Tab"}));
    EXPECT_TRUE(m_highlightedDuringMenu);
    EXPECT_FALSE(open->IsHighlighted());
    ASSERT_EQ(m_sent.size(), 1u);
    // The sink gets the menu's command with the ID of the clicked element as lParam: 34584 for
    // adding, 33747 for the button.
    EXPECT_EQ(m_sent[0], (std::pair<uint32_t, intptr_t>{34584, 33747}));

    // A favourite with its tab shown offers removing; cancelled, nothing is sent.
    m_favourites.insert(33747);
    // Both are needed for "Remove from Fav Tab": a favourite whose tab does not exist gets no menu
    // at all, which the next test checks.
    m_tabExists = true;
    m_answer = 0;
    m_sent.clear();
    RightClick(open);
    EXPECT_EQ(m_offered, (std::vector<QString>{"Remove from Fav Tab"}));
    EXPECT_TRUE(m_sent.empty());
    m_answer = CMyMFCRibbonBar::kCmdFavRemove;
    RightClick(open);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], (std::pair<uint32_t, intptr_t>{34586, 33747}));
}

TEST_F(RibbonContextMenuTest, NoMenuWhereNoneIsDue) {
    // With this answer ready, a menu that did come up would also send a command, so the empty
    // m_sent at the end is a second proof.
    m_answer = CMyMFCRibbonBar::kCmdFavAdd;
    // The combo box, a favourite while its tab is hidden, a switched-off store.
    m_ribbon->SetActiveCategory(m_ctx.graph);
    RightClick(m_ctx.speedCombo);
    EXPECT_TRUE(m_offered.empty());
    m_ribbon->SetActiveCategory(m_ctx.tree);
    m_favourites.insert(33747);
    RightClick(m_ctx.openDb);
    EXPECT_TRUE(m_offered.empty());
    EXPECT_FALSE(m_ctx.openDb->IsHighlighted());
    // Cleared before the store is switched off: otherwise the favourite on a hidden tab would
    // still be the reason for the missing menu.
    m_favourites.clear();
    m_enabled = false;
    RightClick(m_ctx.openDb);
    EXPECT_TRUE(m_offered.empty());
    EXPECT_TRUE(m_sent.empty());

    // A plain toolkit element (the frame's "Style" menu button is one).
    m_enabled = true;
    platform::ui::RibbonElement style(RibbonElementKind::MenuButton, uint32_t(-1), "Style");
    // True although no menu came up: the result does not tell whether one was offered. It is false
    // when the clicked window is gone afterwards, as a test below shows.
    EXPECT_TRUE(m_ribbon->OnShowRibbonContextMenu(m_ribbon.get(), QPoint(), &style));
    EXPECT_TRUE(m_offered.empty());
}

TEST_F(RibbonContextMenuTest, DropDownItemClosesItsMenuAfterTheChoice) {
    RibbonElement* tileHorizontal = m_ctx.tree->FindByID(33833);
    ASSERT_NE(tileHorizontal, nullptr);
    QMenu dropDown;
    dropDown.addAction("Tile Horizontal");
    // Stands for the drop-down in which the user right-clicks an item. It has to stay open under
    // the context menu and close only after the choice.
    dropDown.popup(QPoint(10, 10));
    ASSERT_TRUE(dropDown.isVisible());
    m_hit = tileHorizontal;
    m_answer = CMyMFCRibbonBar::kCmdFavAdd;
    m_duringMenu = [&] { EXPECT_TRUE(dropDown.isVisible()); };
    // Called directly with the drop-down as the clicked window, since the item is clicked there
    // and not on a page.
    EXPECT_TRUE(m_ribbon->OnShowRibbonContextMenu(&dropDown, QPoint(12, 12), tileHorizontal));
    EXPECT_FALSE(dropDown.isVisible());
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], (std::pair<uint32_t, intptr_t>{34584, 33833}));
}

TEST_F(RibbonContextMenuTest, WindowGoneDuringTheMenuSendsNothing) {
    // On the heap, because the step during the menu deletes it; a local object would be destroyed
    // a second time at the end of the test.
    auto* dropDown = new QMenu;
    dropDown->popup(QPoint(10, 10));
    RibbonElement* cascade = m_ctx.tree->FindByID(33835);
    m_hit = cascade;
    m_answer = CMyMFCRibbonBar::kCmdFavAdd;
    m_duringMenu = [&] { delete dropDown; };
    // The pointer passed in is dead by the time the menu returns, so the bar has to notice that
    // without touching it. The choice to add is dropped, and false tells the caller that its
    // window no longer exists.
    EXPECT_FALSE(m_ribbon->OnShowRibbonContextMenu(dropDown, QPoint(12, 12), cascade));
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(RibbonContextMenuTest, TabHookCanRefuseTheSwitch) {
    std::vector<RibbonCategory*> asked;
    int answer = 0;
    // The hook gets the category about to become active; 0 refuses the switch and 1 lets it
    // through. The variable answer is captured by reference, so the test can change it between the
    // calls.
    m_ribbon->SetCategoryChangingHook([&](RibbonCategory* category) {
        asked.push_back(category);
        return answer;
    });
    EXPECT_FALSE(m_ribbon->SetActiveCategory(m_ctx.route));
    EXPECT_EQ(m_ribbon->GetActiveCategory(), m_ctx.tree);
    answer = 1;
    EXPECT_TRUE(m_ribbon->SetActiveCategory(m_ctx.route));
    EXPECT_EQ(m_ribbon->GetActiveCategory(), m_ctx.route);
    // A click on a tab goes through the hook too.
    const int graphTab = 1;
    // The hook still answers 1 here, so the click switches the tab.
    QTest::mouseClick(m_ribbon->GetTabBar(), Qt::LeftButton, {},
                      m_ribbon->GetTabBar()->tabRect(graphTab).center());
    EXPECT_EQ(m_ribbon->GetActiveCategory(), m_ctx.graph);
    // The refused switch counts too: route is asked for twice, once with each answer, and graph
    // once through the click.
    EXPECT_EQ(asked, (std::vector<RibbonCategory*>{m_ctx.route, m_ctx.route, m_ctx.graph}));
}

// Copies keep the program's classes, so a copy on the favourites tab has the menu too.
TEST(RibbonElementClassesTest, ClonesKeepTheirClassAndHighlightIsThrough) {
    CRibbonButtonComb comb(33834, "Tile", 19, 19);
    // The comb takes over the sub-items, so they are cloned and destroyed with it.
    comb.AddSubItem(std::make_unique<CMyMFCRibbonButton>(33833, "Tile Horizontal", 18, -1));
    comb.AddSubItem(std::make_unique<CMyMFCRibbonCheckBox>(34130, "Keep"));
    const std::unique_ptr<RibbonElement> copy = comb.Clone();
    // Clone() returns the base type, so only a cast shows the real class. A copy made as a plain
    // RibbonElement would have the same texts but lose what the program's classes add.
    EXPECT_NE(dynamic_cast<CRibbonButtonComb*>(copy.get()), nullptr);
    ASSERT_EQ(copy->GetSubItemCount(), 2);
    EXPECT_NE(dynamic_cast<CMyMFCRibbonButton*>(copy->GetSubItem(0)), nullptr);
    EXPECT_NE(dynamic_cast<CMyMFCRibbonCheckBox*>(copy->GetSubItem(1)), nullptr);
    EXPECT_EQ(copy->GetSubItem(0)->GetText(), "Tile Horizontal");
    EXPECT_EQ(copy->GetImageIndex(true), 19);

    // The interface and the element must share one state: what is set through the reference is
    // read back through the comb itself.
    ICMyMFCRibbonButton& button = comb;
    button.SetHighlighted(1);
    EXPECT_TRUE(comb.IsHighlighted());
    button.SetHighlighted(0);
    EXPECT_FALSE(comb.IsHighlighted());
}

} // namespace
