// The spectrum window's context menu over real spectrum files: the menu a right click tracks is
// read item by item (text, command, greyed, checked) for the window's states, and a chosen item
// is seen to reach the window's command handler.
#include "controls/ControlsTestSupport.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrPageItems.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphSpec.h"
#include "tests/graphs/GraphWndOrdATestSupport.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace specwnd_test;
using ordawnd_test::Find;
using ordawnd_test::MenuEntry;
using ordawnd_test::ReadMenu;
using ordawnd_test::Texts;

namespace {

// The ids of a (sub)menu's items that pass the test, separators left out.
std::vector<uint32_t> IdsWhere(const std::vector<MenuEntry>& items, bool (*test)(const MenuEntry&)) {
    // Separators are recognised by their text "-". Items that open a submenu stay in with whatever
    // id they carry, and the menu's order is kept, so an expected list has to be written in menu
    // order too.
    std::vector<uint32_t> out;
    for (const MenuEntry& e : items)
        if (e.text != QStringLiteral("-") && test(e))
            out.push_back(e.id);
    return out;
}
std::vector<uint32_t> ItemIds(const std::vector<MenuEntry>& items) {
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // IdsWhere takes. A capturing lambda would not compile here.
    return IdsWhere(items, [](const MenuEntry&) { return true; });
}
std::vector<uint32_t> CheckedIds(const std::vector<MenuEntry>& items) {
    return IdsWhere(items, [](const MenuEntry& e) { return e.checked; });
}
std::vector<uint32_t> GreyedIds(const std::vector<MenuEntry>& items) {
    return IdsWhere(items, [](const MenuEntry& e) { return !e.enabled; });
}

// Starts every test from the same global switches, since the menu's items depend on them. A test
// may change a switch freely: the next one gets these values again from SetUp. Menu() and
// SetCursorMode() work on the current window, so MakeWindow has to come first.
class GraphWndSpecMenuTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        g_UserGlobalSettings.DispHidnFnc = 0;
        g_UserGlobalSettings.DispExpTrnd = 0;
        g_UserGlobalSettings.EditLimByMouse = 1;
        g_UserGlobalSettings.OnlyActBearingLbl = 0;
        g_UserGlobalSettings.KeepCursor = 0;
    }

    // The menu a right click on the amplitude painter tracks over the overlay (null: the plot);
    // the popup, as shown, is grabbed into the picture when one is asked for.
    std::vector<MenuEntry> Menu(IMovable* overlay = nullptr, QImage* picture = nullptr) {
        // Filled by the callback below, which holds these locals by reference while the menu is
        // open.
        std::vector<MenuEntry> entries;
        bool seen = false;
        // The callback has to be armed before OnContextMenu, because that call is expected to have
        // shown and finished the menu by the time it returns; nothing after it could still read
        // the popup.
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
            seen = true;
            entries = ReadMenu(menu);
            if (picture)
                *picture = menu->grab().toImage();
            // Closing without choosing an item ends the tracking, so no command is sent. The
            // entries and the picture have to be taken before this.
            menu->close();
        });
        m_Window->OnContextMenu(0, {120, 80}, m_Window->ampPainter, overlay);
        // The callback refers to locals of this function, so the timer must not outlive the call.
        // If it has already deleted itself, the QPointer is null and the delete does nothing.
        delete poll.data();
        EXPECT_TRUE(seen) << "no menu was tracked";
        return entries;
    }
    void SetCursorMode(int mode) {
        m_Window->cursor.SetMode(mode);
        m_Window->cursor.SetPosition(12.5, false);
    }
};

// The full menu: one row per item in its order, with its state in a spectrum (Amplitude +
// Phase, cursor Single), a cepstrum (the same) and the spectrograph (cursor off). Per case:
// ' ' absent, 'e' enabled, 'g' greyed, 'c' checked.
struct FullRow {
    QString text;
    // Zero for separators and for items that open a submenu; only items that are commands
    // themselves have an id to compare.
    uint32_t id;
    // Character k belongs to cases[k]. "e g", for example, means enabled in the spectrum, absent
    // in the cepstrum and greyed in the spectrograph.
    const char* states;
};

// Builds one window per case, keeps the rows whose state character for that case is not blank, and
// compares them with the tracked menu position by position. The submenus are then compared by id,
// check mark and greying.
TEST_F(GraphWndSpecMenuTest, TheFullMenuFollowsTheCellKindAndTheGraphType) {
    const auto& c = g_strCommon;
    const QString sep = QStringLiteral("-");
    // The order of the rows is the expected order in the menu, separators included, so a new menu
    // item needs its row at the matching place.
    const std::vector<FullRow> rows = {
        {c.GraphType, 0, "eee"},
        {c.Cursor, 0, "eeg"},
        {c.LocatePeak, 33604, "eeg"},
        {c.EnterSpeed, 33606, "eeg"},
        {c.HarmFamily, 34034, "e e"},
        {g_strGlobalSettings.StackedMaxGrphCnt, 34391, "eee"},
        {sep, 0, "eee"},
        {c.YAxisUnit, 33583, "e g"},
        {c.dBRange, 34042, "  e"},
        {c.PhaseType, 0, "e  "},
        {c.AxisYType, 0, "e g"},
        {c.YAxisDetect, 0, "e g"},
        {c.XAxisUnit, 0, "e e"},
        {c.AxisXType, 0, "e e"},
        {c.OrderType, 0, "eee"},
        {c.SortBy, 0, "eee"},
        {sep, 0, "eee"},
        {c.AutoScale, 33621, "eee"},
        {c.ScaleY, 0, "eee"},
        {c.Zoom, 33691, "eee"},
        {sep, 0, "eee"},
        {c.Labels, 0, "ee "},
        {g_strBands.Bands, 0, "ee "},
        {c.Grid, 0, "eeg"},
        {sep, 0, "eee"},
        {c.ExportPrint, 0, "eee"},
        {c.DataSelect, 33680, "eee"},
        {c.HideLines, 34025, "ee "},
        {c.DispAllLines, 34026, "ee "},
        {g_strExpImp.DatPostProc, 34263, "ee "},
        {sep, 0, "eee"},
        {g_strPageItems.Position, 0, "eee"},
        {c.Close, 33581, "eee"},
    };
    struct Case {
        const char* name;
        // A function rather than an id, so that the cell is created only when its case runs.
        std::function<int32_t()> cell;
        int view;
        int cursorMode;
    };
    const std::vector<Case> cases = {
        {"spectrum", [&] { return AddSpecCell("A", 1, 3); }, GraphWnd_Spec::kViewAmplitudePhase,
         kCursorSingle},
        {"cepstrum", [&] { return AddSpecCell<CDataCellCepstrum>("C", 1, 3); }, GraphWnd_Spec::kViewAmplitude,
         kCursorSingle},
        {"spectrograph", [&] { return AddSpecCell("S", 0, 3); }, GraphWnd_Spec::kViewSpectrograph,
         kCursorNone},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const int view = cases[k].view;
        // These settings decide which submenu items are expected to be checked further down.
        // BandViewType 2, for instance, gives 33627 under Bands, OrderType 2 gives 33611, Grid 4
        // gives 33551, and the two label settings give 33641 and 33643. Changing a value here
        // means changing the checked list of its row in subs.
        MakeWindow({cases[k].cell()}, [view](GraphView* v) {
            v->ViewType = view;
            v->BandViewType = 2;
            v->DisplayLabel = 3;
            v->DisplayUserLabel = 1;
            v->PhaseType = 2;
            v->OrderType = 2;
            v->WaterfallAxeZ = 3;
            v->Grid = 4;
        });
        // The columns of the table are tied to the view, so a window that came up in another one
        // would be compared with the wrong expectations; the test stops here instead.
        ASSERT_EQ(m_Window->GetViewMode(), view);
        // Comes after MakeWindow, as the mode is set on the window that the case has just made.
        SetCursorMode(cases[k].cursorMode);
        QImage picture;
        const std::vector<MenuEntry> menu = Menu(nullptr, k == 0 ? &picture : nullptr);
        std::vector<const FullRow*> expected;
        for (const FullRow& row : rows)
            if (row.states[k] != ' ')
                expected.push_back(&row);
        // The loop below indexes expected with the menu's positions, so differing sizes must end
        // the test here. The message lists the texts found, which shows the extra or lost item.
        ASSERT_EQ(Texts(menu).size(), qsizetype(expected.size()))
            << Texts(menu).join(QStringLiteral("|")).toStdString();
        for (size_t i = 0; i < menu.size(); ++i) {
            const FullRow& row = *expected[i];
            SCOPED_TRACE(row.text.toStdString());
            EXPECT_EQ(menu[i].text, row.text);
            EXPECT_EQ(menu[i].id, row.id);
            // Only text and id are compared for a separator; its enabled and checked flags carry
            // no meaning here.
            if (row.text != sep) {
                EXPECT_EQ(menu[i].enabled, row.states[k] != 'g');
                // No row uses 'c' at present, so this also demands that every item of the top
                // level is unchecked.
                EXPECT_EQ(menu[i].checked, row.states[k] == 'c');
            }
        }
        if (k == 0) {
            Save(picture, QStringLiteral("graphs-spectrum-menu.png"));
            EXPECT_GT(picture.width(), 50);
        }

        // The submenus of the window's state.
        const auto sub = [&](const QString& text) {
            // A missing item yields an empty list, so the comparison that follows fails with a
            // readable difference instead of following a null pointer.
            const MenuEntry* e = Find(menu, text);
            return e ? e->sub : std::vector<MenuEntry>{};
        };
        const std::vector<MenuEntry> cursors = sub(c.Cursor);
        // The cepstrum offers just two cursors and ends its case here. From this point on, k is 0
        // for the spectrum or 2 for the spectrograph, which is why the expectations below choose
        // between two values only.
        if (k == 1) {
            EXPECT_EQ(Texts(cursors), (QStringList{g_strCursors.None, g_strCursors.Simple}));
            EXPECT_EQ(ItemIds(cursors), (std::vector<uint32_t>{33555, 33556}));
            continue;
        }
        EXPECT_EQ(Texts(cursors), (QStringList{g_strCursors.None, g_strCursors.Simple, g_strCursors.DeltaRMS,
                                               g_strCursors.DeltaMax, g_strCursors.Harmonic,
                                               g_strCursors.SideBand, g_strCursors.Band}));
        EXPECT_EQ(ItemIds(cursors), (std::vector<uint32_t>{33555, 33556, 33574, 33576, 33579, 33572, 33578}));
        // In the spectrograph the Cursor item itself is greyed, yet its submenu can still be read
        // and shows None as checked.
        EXPECT_EQ(CheckedIds(cursors), (std::vector<uint32_t>{k == 0 ? 33556u : 33555u}));
        EXPECT_EQ(GreyedIds(cursors), (std::vector<uint32_t>{33578})) << "the cell has no bands";

        const std::vector<MenuEntry> types = sub(c.GraphType);
        EXPECT_EQ(CheckedIds(types), (std::vector<uint32_t>{k == 0 ? GraphWnd_Spec::ID_VIEW_AMPLITUDE_PHASE
                                                                   : GraphWnd_Spec::ID_VIEW_SPECTROGRAPH}));
        EXPECT_TRUE(GreyedIds(types).empty());
        // ItemIds leaves separators out, so these are counts of real view entries: eight for the
        // spectrum and one fewer for the spectrograph's cell.
        EXPECT_EQ(ItemIds(types).size(), k == 0 ? 8u : 7u) << "without phase no Amplitude + Phase";

        struct SubRow {
            QString menu;
            // All three lists are in menu order, and checked and greyed are subsets of ids. An
            // empty list demands that no item is in that state.
            std::vector<uint32_t> ids, checked, greyed;
        };
        const std::vector<SubRow> subs = {
            {c.XAxisUnit, {33591, 33592, 33593, 33594, 33595}, {33592}, {}},
            {c.YAxisDetect, {33600, 33601, 33602}, {33600}, {}},
            {c.AxisYType, {33854, 33857, 33855}, {33854}, {}},
            {c.AxisXType, {33849, 33850}, {33849}, {}},
            {c.OrderType, {33610, 33611}, {33611}, {}},
            {c.SortBy, {33617, 33618, 33619}, {33618}, {}},
            {c.ScaleY, {33707, 33708}, {33707}, {}},
            {c.Grid, {33551, 33549, 33550, 33544}, {33551}, {}},
            {c.ExportPrint, {33569, 33630, 33632}, {}, {}},
            {g_strPageItems.Position, {33396, 33761, 33763, 33764}, {}, {}},
            {g_strBands.Bands, {33626, 33627, 33628, 34225, 33660, 33663}, {33627, 34225}, {}},
            {c.Labels,
             {33639, 33657, 33641, 33652, 33643, 33645, 33653, 33779, 33978, 34551, 34022},
             {33641, 33643},
             {34022}},
            {c.PhaseType, {33744, 33745}, {33744}, {}},
        };
        for (const SubRow& s : subs) {
            // The spectrograph has no Labels, Bands or Phase Type item. Skipping them hides
            // nothing, because the comparison with the rows has already settled which items must
            // be there.
            if (!Find(menu, s.menu))
                continue;
            SCOPED_TRACE(s.menu.toStdString());
            const std::vector<MenuEntry> items = sub(s.menu);
            EXPECT_EQ(ItemIds(items), s.ids);
            EXPECT_EQ(CheckedIds(items), s.checked);
            EXPECT_EQ(GreyedIds(items), s.greyed);
        }
        if (k == 0) {
            // The id lists above leave separators out, so this text comparison is what fixes where
            // the first two separators of the Labels submenu stand.
            EXPECT_EQ(Texts(sub(c.Labels)).mid(0, 5),
                      (QStringList{g_strLabel.AddLabel, g_strLabel.DeleteAllLbl, sep, g_strLabel.DisplayUser,
                                   sep}));
        }
    }
}

TEST_F(GraphWndSpecMenuTest, WithoutRecordsOnlyCloseAndPositionAndTheHiddenSwitchAddsCreateSpectrum) {
    // The last argument is 0 here and above 0 for the cells that have data; the assertion on
    // HasData confirms that the window really is in the empty state.
    const int32_t empty = AddSpecCell("Empty", 0, 0);
    MakeWindow({empty});
    ASSERT_FALSE(m_Window->HasData());
    const QStringList plain{g_strCommon.Close, g_strPageItems.Position};
    const QStringList withSwitch{QStringLiteral("Create Spectrum"), QStringLiteral("-"), g_strCommon.Close,
                                 g_strPageItems.Position};

    std::vector<MenuEntry> menu = Menu();
    EXPECT_EQ(Texts(menu), plain);
    // The lines below index the first two entries, so a shorter menu has to stop the test.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].id, 33581u);
    EXPECT_EQ(ItemIds(menu[1].sub), (std::vector<uint32_t>{33396, 33761, 33763, 33764}));

    g_UserGlobalSettings.DispHidnFnc = 1;
    // The window is the same as before: the switch is expected to take effect at the next right
    // click, without the window being made again.
    menu = Menu();
    EXPECT_EQ(Texts(menu), withSwitch);
    EXPECT_EQ(menu[0].id, 34577u);

    // The switch goes off again so that the held key alone must account for the extra items.
    g_UserGlobalSettings.DispHidnFnc = 0;
    (void)IsOem3KeyDown(); // the key tracker follows from now on
    // The key stays down while the menu is tracked and is released only after that, since the menu
    // is expected to depend on the key's state at the time of the click.
    QTest::keyPress(m_Window, Qt::Key_QuoteLeft);
    ASSERT_TRUE(IsOem3KeyDown());
    menu = Menu();
    QTest::keyRelease(m_Window, Qt::Key_QuoteLeft);
    EXPECT_EQ(Texts(menu), withSwitch);
    EXPECT_EQ(Texts(Menu()), plain) << "the key let go";
}

// Right clicks one overlay after another and compares the short menus, then takes the editing
// right away and expects the full menu in their place.
TEST_F(GraphWndSpecMenuTest, AnEditableOverlayGetsItsOwnMenuAndWithoutTheRightTheFullOneWithoutLabels) {
    MakeWindow({AddSpecCell("A", 0, 2)});
    ASSERT_TRUE(m_Window->HasData());
    CMovableLabel generated;
    generated.Setup(QStringLiteral("6205"), QStringLiteral("BPFO"), 0, 0, 90.0, 1.0, CMovableLabel::kShowAll,
                    CMovableLabel::kPlacedLabel, 0);
    CMovableLabel user;
    user.Setup(QString(), QStringLiteral("mine"), 0, 0, 90.0, 1.0, CMovableLabel::kShowAll,
               CMovableLabel::kUserLabel, 0);
    CMovableLegend legend(View());
    CMovableBand band(nullptr, View());
    struct Case {
        const char* name;
        IMovable* overlay;
        // Copied into the band before each click. It matters to the band rows only; the label and
        // legend rows pass 0.
        int bandPart;
        std::vector<std::pair<QString, uint32_t>> items;
    };
    const auto& s = g_strLimitsPack;
    // Body and edge expect the same five entries, a hit on a limit value expects only the two that
    // concern the value, and a band with no part hit expects none.
    const std::vector<Case> cases = {
        {"generated label", &generated, 0, {{g_strLabel.SaveAsUser, 33655}}},
        {"user label", &user, 0, {{g_strCommon.Edit, 33566}, {g_strCommon.Delete, 33564}}},
        {"band body",
         &band,
         CMovableBand::kPartBody,
         {{g_strBands.EditBand, 33663},
          {g_strBands.DeleteBand, 33664},
          {QStringLiteral("-"), 0},
          {s.AddLimitVal, 33998},
          {s.EditLimVal, 34000}}},
        {"band edge",
         &band,
         CMovableBand::kPartHighEdge,
         {{g_strBands.EditBand, 33663},
          {g_strBands.DeleteBand, 33664},
          {QStringLiteral("-"), 0},
          {s.AddLimitVal, 33998},
          {s.EditLimVal, 34000}}},
        {"limit value", &band, CMovableBand::kPartLevel, {{s.EditLimVal, 34000}, {s.DeleteLimVal, 34002}}},
        {"band without a part", &band, CMovableBand::kPartNone, {}},
        {"legend",
         &legend,
         0,
         {{g_strCommon.RightTop, 33790},
          {g_strCommon.RightMiddle, 33791},
          {g_strCommon.CenterTop, 33789},
          {g_strCommon.LeftTop, 33809},
          {g_strCommon.Off, 33792}}},
    };
    View()->LegendPos = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set by hand because no mouse hit test runs here: Menu() passes the overlay straight to
        // OnContextMenu.
        band.m_HitPart = c.bandPart;
        const std::vector<MenuEntry> menu = Menu(c.overlay);
        std::vector<std::pair<QString, uint32_t>> seen;
        for (const MenuEntry& e : menu)
            seen.push_back({e.text, e.id});
        // Comparing pairs checks text, id, order and number of entries at once, separators
        // included. Greyed and checked states are not part of it.
        EXPECT_EQ(seen, c.items);
        // Read after the menu has closed: the overlay, the painter and the point must outlive the
        // tracking, because a chosen command would need them to know what was clicked.
        EXPECT_EQ(m_Window->clickedOverlay.Get(), c.overlay) << "the click context stays for the command";
        EXPECT_EQ(m_Window->activePainter, static_cast<IGraph*>(m_Window->ampPainter));
        EXPECT_EQ(m_Window->clickPoint.x, 120);
        EXPECT_EQ(m_Window->clickPoint.y, 80);
    }

    // Without the right to edit data: the full menu, and no labels since an overlay was hit.
    graph_rights::SetQueries([] { return false; }, nullptr);
    // The user label was hit, yet its own Edit entry must not appear. Graph Type serves as the
    // sign that the full menu came up instead.
    const QStringList withLabel = Texts(Menu(&user));
    EXPECT_TRUE(withLabel.contains(g_strCommon.GraphType));
    EXPECT_FALSE(withLabel.contains(g_strCommon.Labels));
    EXPECT_FALSE(withLabel.contains(g_strCommon.Edit));
    // The counter-check: with the right still missing but no overlay under the click, Labels is
    // back. So it is the hit that removes Labels, not the missing right.
    EXPECT_TRUE(Texts(Menu()).contains(g_strCommon.Labels)) << "no overlay hit";
}

// The rules that hang on one piece of state each: the case sets it up and checks its item.
TEST_F(GraphWndSpecMenuTest, SingleRulesOfTheFullMenu) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        // Gets the entries that Menu() read after setup has run. An ASSERT inside a lambda leaves
        // only that lambda, so the loop goes on with the next case.
        std::function<void(const std::vector<MenuEntry>&)> check;
    };
    const auto labels = [](const std::vector<MenuEntry>& menu) {
        const MenuEntry* e = Find(menu, g_strCommon.Labels);
        return e ? e->sub : std::vector<MenuEntry>{};
    };
    const std::vector<Case> cases = {
        {"Add Label without the cursor",
         [&] {
             MakeWindow({AddSpecCell("A", 0, 2)});
             SetCursorMode(kCursorNone);
         },
         [&](const std::vector<MenuEntry>& m) {
             ASSERT_FALSE(labels(m).empty());
             // With the cursor off, the first label entry carries 33560; with the Single cursor of
             // the full menu test it is 33639.
             EXPECT_EQ(labels(m)[0].id, 33560u);
             EXPECT_FALSE(Find(m, g_strCommon.LocatePeak)->enabled);
             EXPECT_FALSE(Find(m, g_strCommon.HideLines)->enabled);
             EXPECT_EQ(Find(m, g_strExpImp.DatPostProc), nullptr);
         }},
        {"Band cursor with bands",
         [&] {
             // The cell needs a band of its own: without one the Band cursor is greyed, as the
             // full menu test shows with 33578.
             std::vector<std::unique_ptr<BandXml>> bands;
             bands.push_back(Band(QStringLiteral("g1"), QStringLiteral("B1"), 10, 20));
             CDataCellSpec* cell = AddSpec(QStringLiteral("Banded"), k220::UnitMmPerS, std::move(bands));
             // The records are stored before the window is made, so that it opens on a cell that
             // has data.
             StoreSeries(cell, 0, 2, 64);
             MakeWindow({cell->GetId()});
             SetCursorMode(kCursorBand);
         },
         [&](const std::vector<MenuEntry>& m) {
             const std::vector<MenuEntry>& cursors = Find(m, g_strCommon.Cursor)->sub;
             EXPECT_TRUE(GreyedIds(cursors).empty());
             EXPECT_EQ(CheckedIds(cursors), (std::vector<uint32_t>{33578}));
             EXPECT_FALSE(Find(m, g_strCommon.LocatePeak)->enabled) << "not in Band mode";
             EXPECT_FALSE(Find(m, g_strCommon.HideLines)->enabled);
             EXPECT_EQ(Find(m, g_strExpImp.DatPostProc), nullptr);
         }},
        {"bearings with the selected-bearing switch",
         [&] {
             // Nothing in this test turns the switch off again, so the cases below run with it
             // too; SetUp clears it for the next test.
             g_UserGlobalSettings.OnlyActBearingLbl = 1;
             MakeWindow({AddSpecCell("A", 0, 2)}, [](GraphView* v) { v->DisplayLabel = 2; });
         },
         [&](const std::vector<MenuEntry>& m) {
             const std::vector<MenuEntry> sub = labels(m);
             // Guards the index size() - 2, which is unsigned and would wrap round to a huge
             // number for a shorter list.
             ASSERT_GE(sub.size(), 2u);
             EXPECT_EQ(sub[sub.size() - 2].text, QStringLiteral("-"));
             EXPECT_EQ(sub.back().id, 34140u);
             EXPECT_TRUE(sub.back().checked);
             // 33652 comes from DisplayLabel 2, and 34140 is the entry that the switch adds at the
             // end behind a separator.
             EXPECT_EQ(CheckedIds(sub), (std::vector<uint32_t>{33652, 34140}));
         }},
        {"top peaks give the legend position",
         [&] { MakeWindow({AddSpecCell("A", 0, 2)}, [](GraphView* v) { v->DisplayLabel = 7; }); },
         [&](const std::vector<MenuEntry>& m) {
             const QStringList t = Texts(m);
             ASSERT_TRUE(t.contains(g_strCommon.LegendPos));
             EXPECT_EQ(t.indexOf(g_strCommon.LegendPos), t.indexOf(g_strCommon.Grid) + 1);
             EXPECT_FALSE(Find(m, g_strCommon.LegendPos)->sub.empty());
         }},
        {"the trend view exports",
         [&] { MakeWindow({AddSpecCell("A", 0, 3)}, [](GraphView* v) { v->ViewType = 3; }); },
         [&](const std::vector<MenuEntry>& m) {
             // ViewType 3 adds 33794 behind the three export entries that the spectrum and
             // spectrograph views have.
             EXPECT_EQ(ItemIds(Find(m, g_strCommon.ExportPrint)->sub),
                       (std::vector<uint32_t>{33569, 33630, 33632, 33794}));
             EXPECT_EQ(Find(m, g_strCommon.LegendPos), nullptr) << "no band cursor";
         }},
        {"decibel axis gives the range",
         [&] { MakeWindow({AddSpecCell("A", 0, 2)}, [](GraphView* v) { v->SpecAxeTypeY = 3; }); },
         [&](const std::vector<MenuEntry>& m) {
             const QStringList t = Texts(m);
             // indexOf gives -1 for a missing text, so the check also fails when both items are
             // missing: -1 is not equal to -1 + 1.
             EXPECT_EQ(t.indexOf(g_strCommon.dBRange), t.indexOf(g_strCommon.YAxisUnit) + 1);
             EXPECT_EQ(CheckedIds(Find(m, g_strCommon.AxisYType)->sub), (std::vector<uint32_t>{33855}));
         }},
        {"bands off: no Add",
         [&] { MakeWindow({AddSpecCell("A", 0, 2)}, [](GraphView* v) { v->BandViewType = 1; }); },
         [&](const std::vector<MenuEntry>& m) {
             // BandViewType 1 moves the check mark from 33627 to 33626 and greys 33660, while
             // 34225 keeps its own mark.
             EXPECT_EQ(GreyedIds(Find(m, g_strBands.Bands)->sub), (std::vector<uint32_t>{33660}));
             EXPECT_EQ(CheckedIds(Find(m, g_strBands.Bands)->sub), (std::vector<uint32_t>{33626, 34225}));
         }},
        {"the family list open",
         [&] {
             MakeWindow({AddSpecCell("A", 0, 2)});
             ASSERT_TRUE(m_Window->CreateFamilyList());
             // The cursor is on, so the greyed line items below must come from the open list and
             // not from a missing cursor. Locate Peak staying enabled confirms it.
             SetCursorMode(kCursorSingle);
         },
         [&](const std::vector<MenuEntry>& m) {
             EXPECT_TRUE(Find(m, g_strCommon.HarmFamily)->checked);
             EXPECT_TRUE(Find(m, g_strCommon.HarmFamily)->enabled);
             EXPECT_FALSE(Find(m, g_strCommon.HideLines)->enabled);
             EXPECT_FALSE(Find(m, g_strCommon.DispAllLines)->enabled);
             EXPECT_TRUE(Find(m, g_strCommon.LocatePeak)->enabled);
         }},
        {"no speed: x Speed greyed",
         [&] {
             spectest::SpecShape shape;
             // A negative value stands for a cell without speed. It greys 33595, the last of the x
             // units, and the machine labels.
             shape.speedHz = -1;
             MakeWindow({AddSpecCell("A", 0, 2, 64, shape)});
         },
         [&](const std::vector<MenuEntry>& m) {
             EXPECT_EQ(GreyedIds(Find(m, g_strCommon.XAxisUnit)->sub), (std::vector<uint32_t>{33595}));
             const std::vector<MenuEntry> sub = labels(m);
             const MenuEntry* machine = Find(sub, g_strLabel.DisplayMachine);
             ASSERT_NE(machine, nullptr);
             EXPECT_FALSE(machine->enabled) << "machine labels need the speed";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        // The window made by setup is still the current one here, so the menu is read from exactly
        // the state that the case prepared.
        c.check(Menu());
    }
}

TEST_F(GraphWndSpecMenuTest, NextAndPreviousDataCellFollowTheActiveCell) {
    const int32_t a = AddSpecCell("A", 0, 2);
    const int32_t b = AddSpecCell("B", 0, 2);
    const int32_t c = AddSpecCell("C", 0, 2);
    struct Case {
        const char* name;
        int32_t active;
        // Lines to move on from the first one: 0 stays on A, 1 reaches B and 2 reaches C.
        int step;
        int view;
        // shown tells whether the pair of items exists at all; next and previous tell whether each
        // is enabled and count only when shown is true.
        bool shown, next, previous;
    };
    const std::vector<Case> cases = {
        {"first", a, 0, 1, true, true, false},
        {"middle", b, 1, 1, true, true, true},
        {"last", c, 2, 9, true, false, true},
        {"stacked has none", a, 0, 6, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int32_t active = k.active;
        const int view = k.view;
        MakeWindow({a, b, c}, [&](GraphView* v) { v->ViewType = view; });
        ASSERT_EQ(m_Window->GetViewMode(), view);
        m_Window->dataBuffer->StepActiveLine(k.step);
        // Confirms that the step landed on the intended cell, because the expected greying depends
        // on its place among the three.
        ASSERT_EQ(m_Window->GetActiveDataCell()->GetId(), active);
        const std::vector<MenuEntry> menu = Menu();
        const MenuEntry* next = Find(menu, g_strCommon.NextDC);
        const MenuEntry* previous = Find(menu, g_strCommon.PrevDC);
        // Both pointers are compared with shown before use. In the stacked case they must be null,
        // and the loop moves on before they are followed.
        ASSERT_EQ(next != nullptr, k.shown);
        ASSERT_EQ(previous != nullptr, k.shown);
        EXPECT_FALSE(Find(menu, g_strCommon.HarmFamily)->enabled) << "three cells shown";
        if (!k.shown)
            continue;
        // The pair stands at the very top of the menu with a separator behind it.
        EXPECT_EQ(menu[0].id, 34007u);
        EXPECT_EQ(menu[1].id, 34008u);
        EXPECT_EQ(menu[2].text, QStringLiteral("-"));
        EXPECT_EQ(next->enabled, k.next);
        EXPECT_EQ(previous->enabled, k.previous);
    }
}

TEST_F(GraphWndSpecMenuTest, HiddenFunctionsOpenTheMenuWithTheSwitch) {
    const int32_t cell = AddSpecCell("A", 1, 3);
    const QStringList hidden{QStringLiteral("Create Spectrum"),
                             QStringLiteral("Multiply Spectrum"),
                             QStringLiteral("-"),
                             QStringLiteral("Peak Statistics"),
                             QStringLiteral("Zero Peaks"),
                             QStringLiteral("Calc. Spec. Lines"),
                             QStringLiteral("Edit Peak(s)"),
                             QStringLiteral("Median Spec")};
    // Seven ids for the eight texts above, in the same order, as the separator has no id to
    // compare.
    const std::vector<uint32_t> ids{34577, 34579, 34570, 34571, 34537, 34154, 34474};
    struct Case {
        const char* name;
        int view, cursorMode, switchOn, exportTrend;
        // Ends with Graph Type in every row, so its size less one is the number of items expected
        // in front of the regular menu.
        QStringList head;
        std::vector<uint32_t> greyed;
    };
    const QString harm = QStringLiteral("Harm. Coef.");
    const QString phase = QStringLiteral("Export Phase Trend");
    // Harm. Coef. needs both the switch and the harmonic cursor: the first row has the cursor
    // without the switch and expects nothing extra. The spectrograph row shows the same items as
    // the one before it, but with four of them greyed.
    const std::vector<Case> cases = {
        {"off", 1, kCursorHarmonic, 0, 0, {g_strCommon.GraphType}, {}},
        {"single cursor", 1, kCursorSingle, 1, 0, hidden + QStringList{g_strCommon.GraphType}, {}},
        {"harmonic cursor", 1, kCursorHarmonic, 1, 0, hidden + QStringList{harm, g_strCommon.GraphType}, {}},
        {"spectrograph",
         7,
         kCursorHarmonic,
         1,
         0,
         hidden + QStringList{harm, g_strCommon.GraphType},
         {34537, 34154, 34474, 34475}},
        {"phase trend export", 2, kCursorSingle, 0, 1, {phase, g_strCommon.GraphType}, {}},
        {"phase trend export needs the cursor", 2, kCursorNone, 0, 1, {g_strCommon.GraphType}, {}},
        {"phase trend export needs the phase view", 1, kCursorSingle, 0, 1, {g_strCommon.GraphType}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_UserGlobalSettings.DispHidnFnc = k.switchOn;
        g_UserGlobalSettings.DispExpTrnd = k.exportTrend;
        const int view = k.view;
        MakeWindow({cell}, [view](GraphView* v) { v->ViewType = view; });
        SetCursorMode(k.cursorMode);
        const std::vector<MenuEntry> menu = Menu();
        // Only the start of the menu is compared; the regular items behind Graph Type belong to
        // the full menu test.
        EXPECT_EQ(Texts(menu).mid(0, k.head.size()), k.head);
        // The items before "Graph Type".
        const size_t before = std::min(menu.size(), size_t(k.head.size() - 1));
        // For the single cursor row k.head has 9 texts, so the first 8 entries are taken: 7 items
        // and a separator. The minimum above keeps the range inside a menu that came out shorter.
        const std::vector<MenuEntry> head(menu.begin(), menu.begin() + std::ptrdiff_t(before));
        if (k.switchOn) {
            std::vector<uint32_t> expected = ids;
            if (k.cursorMode == kCursorHarmonic)
                expected.push_back(34475);
            EXPECT_EQ(ItemIds(head), expected);
        }
        // Two texts mean that the export item is expected before Graph Type. The other export rows
        // expect Graph Type alone and have no id to check.
        if (k.exportTrend && k.head.size() == 2) {
            EXPECT_EQ(menu[0].id, 34159u);
        }
        EXPECT_EQ(GreyedIds(head), k.greyed);
    }
}

TEST_F(GraphWndSpecMenuTest, AChosenItemReachesTheCommandHandler) {
    MakeWindow({AddSpecCell("A", 0, 2)});
    // Starting with the cursor off makes the final check meaningful: Harmonic can then only come
    // from the chosen item.
    SetCursorMode(kCursorNone);
    // Cursor > Harmonic: the cursor submenu is opened from the popup, then its item chosen.
    QPointer<QMenu> top;
    // The first of two steps: this callback opens the submenu and leaves the popup open, and the
    // timer below makes the choice in the submenu. Both have to be set up before OnContextMenu,
    // which returns only when the menu is done.
    QPointer<QTimer> poll = controlstest::WhenPopupMenu([&](QMenu* menu) {
        top = menu;
        for (QAction* a : menu->actions())
            if (a->text() == g_strCommon.Cursor)
                menu->setActiveAction(a);
        // With Cursor as the active item, the Right key opens its submenu.
        QTest::keyClick(menu, Qt::Key_Right);
    });
    auto* subPoll = new QTimer;
    QObject::connect(subPoll, &QTimer::timeout, subPoll, [&, subPoll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The top menu is itself the active popup until the submenu opens, so the timer keeps
        // waiting while it sees no popup, a hidden one or the top menu. It also waits until the
        // first callback has set top.
        if (!menu || !menu->isVisible() || !top || menu == top.data())
            return;
        // Stopped before the key is sent, so that a further tick cannot choose a second time.
        subPoll->stop();
        for (QAction* a : menu->actions())
            if (a->text() == g_strCursors.Harmonic)
                menu->setActiveAction(a);
        // Return triggers the active item and closes the menus, which lets OnContextMenu come
        // back.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    subPoll->start(5);
    m_Window->OnContextMenu(0, {120, 80}, m_Window->ampPainter, nullptr);
    delete poll.data();
    // The timer's lambda refers to top, a local of this test, so the timer must be gone before the
    // test ends, even if it never found the submenu.
    delete subPoll;
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorHarmonic);
}

} // namespace
