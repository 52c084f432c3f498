/*
 * Fills the ribbon bar with the program's tabs, panels and buttons. BuildRibbonTabs runs one
 * function per tab in display order, and all of them add through one TabBuilder, which remembers
 * the current tab and panel, so the order of calls is the order on screen. Elements that other
 * code needs later are handed out through the RibbonBuildContext as plain pointers, while the
 * elements themselves are moved into the ribbon. Global settings are read during the build and
 * decide which optional buttons exist.
 */
#include "app/ribbon/RibbonTabs.h"

#include "app/ribbon/AddCellEntries.h"
#include "app/tree/DbTreeGraphMenus.h"
#include "core/NumberText.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrDataViewer.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrGridType.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrLimits.h"
#include "core/texts/StrMenu.h"
#include "core/texts/StrOnline.h"
#include "core/texts/StrProperties.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "instruments/k350/K350Instrument.h"
#include "settings/UserGlobalSettings.h"

#include <QWidget>

using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;
using platform::ui::RibbonPanel;

namespace {

// Appends elements to the current panel; every element's tooltip is its own text.
class TabBuilder {
public:
    TabBuilder(CMyMFCRibbonBar& bar) : m_bar(bar) {}

    // Starts a new tab and numbers its key tip from 1, so the tenth tab gets "10". The current
    // panel isn't reset: until Panel is called, elements would still go to the last panel of the
    // tab before. Every tab function therefore calls Panel right after Category.
    RibbonCategory* Category(const QString& caption, int smallStrip, int largeStrip) {
        m_category = m_bar.AddCategory(caption, smallStrip, largeStrip);
        m_category->SetKeys(QString::number(++m_tabCount));
        return m_category;
    }
    // Makes the new panel the current one, which receives all elements added until the next call.
    // Needs a current tab.
    RibbonPanel* Panel(const QString& caption) { return m_panel = m_category->AddPanel(caption); }

    // All top-level elements pass through here, which is what gives them their tooltip. The panel
    // takes ownership and element is empty after the move, so only the returned pointer may be
    // used.
    RibbonElement* Add(std::unique_ptr<RibbonElement> element) {
        RibbonElement* added = m_panel->Add(std::move(element));
        added->SetToolTip(added->GetText());
        return added;
    }
    RibbonElement* Button(uint32_t id, const QString& text, int small, int large) {
        return Add(std::make_unique<CMyMFCRibbonButton>(id, text, small, large));
    }
    RibbonElement* Comb(uint32_t id, const QString& text, int small, int large) {
        return Add(std::make_unique<CRibbonButtonComb>(id, text, small, large));
    }
    RibbonElement* Check(uint32_t id, const QString& text) {
        return Add(std::make_unique<CMyMFCRibbonCheckBox>(id, text));
    }

private:
    CMyMFCRibbonBar& m_bar;
    RibbonCategory* m_category = nullptr;
    RibbonPanel* m_panel = nullptr;
    int m_tabCount = 0;
};

// Appends an item to an element's drop-down. It goes past TabBuilder::Add, so no tooltip is set
// here. The returned item can be a parent in turn, which is how nested lists are made.
RibbonElement* SubButton(RibbonElement* parent, uint32_t id, const QString& text, int small, int large = -1) {
    return parent->AddSubItem(std::make_unique<CMyMFCRibbonButton>(id, text, small, large));
}

// Appends the entries in list order behind the items the parent already has.
void AddEntries(RibbonElement* parent, const std::vector<AddCellEntry>& entries) {
    for (const AddCellEntry& entry : entries)
        SubButton(parent, entry.id, entry.text, -1);
}

// Reads a number from the "Other_v2" group as a yes/no flag: 0 is false, any other value is true.
// The default is both the starting value and the fallback passed to the read, so a missing key
// yields it.
bool OtherFlag(const char* key, int32_t def) {
    int32_t value = def;
    g_UserGlobalSettings.ReadInt(QStringLiteral("Other_v2"), QString::fromLatin1(key), value, def);
    return value != 0;
}

void BuildTreeTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.tree = b.Category(g_strMenu.Tree, 387, 386);
    ctx.treePanel = b.Panel(g_strMenu.Tree);
    ctx.newDb = b.Comb(32824, g_strMenu.Tree_New, 0, 0);
    ctx.openDb = b.Button(33747, g_strMenu.Tree_Open, 1, 1);
    b.Button(33322, g_strMenu.Tree_Close, 16, 16);
    // The same command is offered on the Online tab under the same condition.
    if (g_UserGlobalSettings.IsPartitioningEnabled())
        b.Button(34389, g_strCommon.DBPartOpen, 1, 1);
    // The callback is optional and runs in the middle of the build. At this point the context
    // holds only the tree pointers set above, so the callback can't count on later ones such as
    // ctx.autoRefresh, which this build sets on the Online tab.
    if (g_UserGlobalSettings.AutoResfresh != 0 && ctx.startAutoRefresh)
        ctx.startAutoRefresh();
    b.Button(33339, g_strMenu.Tree_OpenAll, 10, 10);
    b.Button(33340, g_strMenu.Tree_CloseAll, 11, 11);
    ctx.filter = b.Button(33320, g_strMenu.Items_Filtration, 15, 15);
    // The filter button gets its drop-down, a single check box, only with this setting; otherwise
    // it has none from here.
    if (g_UserGlobalSettings.FiltrKeepItem != 0)
        ctx.filter->AddSubItem(
            std::make_unique<CMyMFCRibbonCheckBox>(34130, g_strTreeFilterDlg.KeepFiltrItem));
    if (g_UserGlobalSettings.Kovra != 0)
        b.Button(34009, QStringLiteral("Kovra Import"), 6, 6);
    b.Check(33159, g_strMenu.Fastview);
    b.Check(33882, g_strMenu.AutoGenItmSum);
    b.Check(33163, g_strMenu.Notes);
    b.Check(33191, g_strMenu.History);
    b.Check(33325, g_strMenu.DisplayIcons);
    b.Check(33399, g_strMenu.AdditInfo);

    b.Panel(g_strMenu.Selection);
    b.Button(34196, g_strCommon.Save, 26, 26);
    b.Button(34201, g_strCommon.Use, 28, 28);
    b.Button(34204, g_strCommon.Manage, 27, 27);

    b.Panel(g_strMenu.Items);
    b.Button(32808, g_strMenu.Items_TreeItem, 2, 2);
    ctx.addDataCell = b.Comb(32809, g_strMenu.Items_DataCell, 3, 3);
    // The order of calls is the order in the drop-down: Templates first, then the cell types, then
    // the Density and MinMax items with lists of their own.
    ctx.templates = SubButton(ctx.addDataCell, 33504, g_strCommon.Templates, -1);
    std::vector<AddCellEntry> entries;
    FillAddCellTypeList(entries, ctx.activeDatabaseOnline);
    AddEntries(ctx.addDataCell, entries);
    // An item that is itself a parent: its entries hang below it and not directly below the data
    // cell button, giving a second level.
    ctx.density = SubButton(ctx.addDataCell, 34490, g_strCommon.Density, -1);
    FillDensityCellTypeList(entries, ctx.activeDatabaseOnline);
    AddEntries(ctx.density, entries);
    ctx.minMax = SubButton(ctx.addDataCell, 34490, g_strCommon.MinMax, -1);
    FillMinMaxCellTypeList(entries, ctx.activeDatabaseOnline);
    AddEntries(ctx.minMax, entries);
    b.Button(32810, g_strMenu.Items_Delete, 4, 4);
    b.Button(32812, g_strMenu.Items_Properties, 5, 5);
    b.Button(33387, g_strMenu.ResetViewParam, 24, 24);
    b.Button(34161, g_strExpImp.ExportToCsv, 25, 25);
    b.Button(34222, g_strMenu.Items_SetSpeed, 29, 29);
    b.Button(34232, g_strProperties.CopyCellProp, 30, 30);
    RibbonElement* limits = b.Comb(34259, g_strCommon.SetLimByStats, 31, 31);
    SubButton(limits, 34260, g_strLimits.AllCllsTogthr, 31);
    SubButton(limits, 34261, g_strLimits.CellsIndiv, 31);
    RibbonElement* confirm = b.Comb(33897, g_strCommon.Confirm, 22, 22);
    // The first item repeats the button's own id and text, so the default action is also listed
    // beside its two alternatives.
    SubButton(confirm, 33897, g_strCommon.Confirm, 22);
    SubButton(confirm, 33899, g_strCommon.ConfirmCancel, 22);
    SubButton(confirm, 33901, g_strCommon.ConfirmUndo, 22);
    b.Check(34600, g_strCommon.DispConfirm);
    // The button carries one item of its own, with the caption of the check box 33963 further down
    // but under a different id, 33965.
    RibbonElement* nextMachine = b.Button(33879, g_strMenu.NextMachine, 20, -1);
    SubButton(nextMachine, 33965, g_strCommon.DateInt, 23);
    b.Button(33880, g_strMenu.NextMeasPoint, 21, -1);
    b.Check(33963, g_strCommon.DateInt);

    b.Panel(g_strMenu.Edit);
    b.Button(57634, g_strMenu.Edit_Copy, 7, 7);
    b.Button(57635, g_strMenu.Edit_Cut, 8, 8);
    b.Button(57637, g_strMenu.Edit_Paste, 9, 9);

    b.Panel(g_strMenu.TreeWindow);
    RibbonElement* tile = b.Comb(33834, g_strMenu.Graphs_Deploy, 19, 19);
    // The button shows a general caption but has the id of its first item, the vertical layout,
    // and that item's image 19.
    SubButton(tile, 33834, g_strMenu.Graphs_Vertical, 19);
    SubButton(tile, 33833, g_strMenu.Graphs_Horizontal, 18);
    SubButton(tile, 33835, g_strMenu.Graphs_Cascade, 17);

    // The keys are asked about once, during the build. The three extra panels exist only if the
    // answer is yes at that moment; pressing the keys later adds nothing.
    if (IsShiftCtrlKeyDown()) {
        b.Panel(QStringLiteral("Debug"));
        b.Button(33391, QStringLiteral("Debug"), 6, 6);
        b.Panel(QStringLiteral("Reporter"));
        b.Button(34461, QStringLiteral("Reporter"), 6, 6);
        b.Panel(QStringLiteral("Download"));
        b.Button(34524, QStringLiteral("Download Test"), 6, 6);
    }
}

// Builds the graph tab: cursors, graph setup, window layout, marks, sound and tab switching.
// Several buttons are kept in the context because their drop-downs or states belong to the graph
// shown.
void BuildGraphTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.graph = b.Category(g_strMenu.Graph, 381, 380);
    b.Panel(g_strCursors.Cursor);
    ctx.cursorType = b.Comb(33229, g_strMenu.Graph_CursorType, 2, 2);
    // The button must already exist, since the function fills its drop-down. The graph type and X
    // unit buttons below follow the same pattern.
    FillCursorTypeButton(ctx.cursorType);
    b.Button(33236, g_strMenu.LocatePeak, 25, 25);
    b.Button(34317, g_strMenu.FindHarm, 51, 51);
    b.Button(34407, g_strMenu.FindSidebands, 53, 53);
    b.Check(33014, g_strMenu.CursorAlign);
    b.Check(33016, g_strMenu.TimeAlign);
    // Here the button has an id of its own, 34546, that none of its three items repeats, unlike
    // the layout and grid buttons.
    RibbonElement* specCursors = b.Comb(34546, g_strMenu.AddSpecCursor, -1, -1);
    SubButton(specCursors, 34512, g_strMenu.AddSpecCursor_Add, -1);
    SubButton(specCursors, 34520, g_strMenu.AddSpecCursor_Switch, -1);
    SubButton(specCursors, 34522, g_strMenu.AddSpecCursor_Remove, -1);

    b.Panel(g_strMenu.Setup);
    ctx.graphType = b.Comb(33334, g_strMenu.Graph_GraphType, 29, 29);
    FillGraphTypeButton(ctx.graphType);
    b.Button(32939, g_strMenu.ViewUnit, 11, 11);
    ctx.xUnit = b.Button(33188, g_strMenu.Setup_XUnit, 10, 10);
    FillUnitXButton(ctx.xUnit);
    RibbonElement* quantity = b.Button(33222, g_strMenu.Quantity, 23, 23);
    SubButton(quantity, 33223, g_strMenu.Acc, 23);
    SubButton(quantity, 33225, g_strMenu.Vel, 23);
    SubButton(quantity, 33224, g_strMenu.Disp, 23);
    // Image numbers count within the strips of the tab. The same command 34222 therefore uses
    // image 29 on the tree tab and 24 here, and a button moved to another tab needs new numbers.
    b.Button(34222, g_strMenu.Items_SetSpeed, 24, 24);
    RibbonElement* grid = b.Comb(33551, g_strCommon.Grid, 31, 31);
    SubButton(grid, 33551, g_strGridType.Comlete, 31);
    SubButton(grid, 33549, g_strGridType.Horizontal, 36);
    SubButton(grid, 33550, g_strGridType.Vertical, 35);
    SubButton(grid, 33544, g_strGridType.None, 34);
    // The button has the id and image of its second item, the basic view, and not of the first
    // one, which turns the bands off. The trend limits button below is set up the same way, with
    // 34030 and image 46.
    RibbonElement* bandView = b.Comb(33627, g_strMenu.BandView, 28, 28);
    SubButton(bandView, 33626, g_strCommon.Off, 37);
    SubButton(bandView, 33627, g_strBands.ViewType_Basic, 28);
    SubButton(bandView, 33628, g_strBands.ViewType_WithLimits, 38);
    RibbonElement* trendLimits = b.Comb(34030, g_strMenu.Graphs_TrendLimits, 46, 46);
    SubButton(trendLimits, 34029, g_strCommon.Off, 45);
    SubButton(trendLimits, 34030, g_strCommon.LimTpLines, 46);
    SubButton(trendLimits, 34031, g_strCommon.LimTpBars, 47);
    b.Button(33691, g_strMenu.ZoomDialog, 12, 12);
    b.Button(33621, g_strMenu.Graph_AutoScale, 27, 27);
    b.Button(33680, g_strMenu.DataSelection, 32, 32);
    b.Button(34036, g_strCommon.HarmFamily, 48, 48);
    b.Button(33777, g_strMenu.MultiGraph, 52, 52);
    b.Button(33876, g_strMenu.MinMaxGraph, 39, -1);
    b.Button(34228, g_strMenu.SetAsReference, 50, -1);
    b.Check(34306, g_strMenu.ViewReference);
    b.Check(34611, g_strCommon.Display_Autocorrelation);

    b.Panel(g_strMenu.Graphs);
    // The button stands for the tiled layout, its first item. The last item, 34424, comes without
    // an image of its own.
    RibbonElement* graphs = b.Comb(32944, g_strMenu.Graphs_Deploy, 14, 14);
    SubButton(graphs, 32944, g_strMenu.Graphs_Tile, 14);
    SubButton(graphs, 32945, g_strMenu.Graphs_Horizontal, 15);
    SubButton(graphs, 32946, g_strMenu.Graphs_Vertical, 16);
    SubButton(graphs, 32943, g_strMenu.Graphs_Cascade, 13);
    SubButton(graphs, 34424, g_strGlobalSettings.StackedMaxGrphCnt, -1);

    b.Panel(g_strMenu.Graph_Marks);
    b.Button(33242, g_strMenu.Graph_AddCursorMarks, 26, 26);
    ctx.changeGroup = b.Button(33179, g_strMenu.Graph_ChangeLayer, 18, 18);
    b.Button(33181, g_strMenu.Graph_ScrollLine, 17, 17);
    b.Check(33180, g_strMenu.Graph_ShowMarks);
    b.Button(33143, g_strLabel.DeleteAllLbl, 54, -1);
    // The items are added after further buttons have joined the panel. This relies on the pointer
    // to an element staying valid while its panel grows. All items share image 18 with their
    // parent.
    SubButton(ctx.changeGroup, 33652, g_strLabel.DisplayBearing, 18);
    SubButton(ctx.changeGroup, 33643, g_strLabel.DisplayGeneral, 18);
    SubButton(ctx.changeGroup, 33645, g_strLabel.DisplayGear, 18);
    SubButton(ctx.changeGroup, 33653, g_strLabel.DisplayBlade, 18);
    SubButton(ctx.changeGroup, 33779, g_strLabel.DisplaySpeed, 18);
    SubButton(ctx.changeGroup, 33978, g_strLabel.DisplayTopPeak, 18);
    SubButton(ctx.changeGroup, 34551, g_strLabel.DisplayMachine, 18);
    b.Button(34022, g_strLabel.DisplayElm, 44, -1);

    b.Panel(g_strMenu.Sound);
    b.Button(34011, g_strMenu.Sound_Play, 42, -1);
    b.Button(34012, g_strMenu.Sound_Stop, 43, -1);
    ctx.loop = b.Check(34013, g_strMenu.Sound_Loop);
    // TabBuilder has no helper for combo boxes, so the element is made here and passed to Add,
    // which also sets its tooltip.
    ctx.speedCombo = b.Add(std::make_unique<CMFCRibbonComboBox>(34150, 35));
    // Each item gets the factor itself along with its text, so the speed needn't be read back from
    // a string formatted for the locale.
    for (double factor : kPlaybackSpeedFactors)
        ctx.speedCombo->AddItem(PlaybackSpeedText(factor), factor);
    // Has to follow the loop, because an item must have been added before it can be selected.
    ctx.speedCombo->SelectItem(3);
    b.Button(34588, g_strMenu.SoundPlayer, 55, 55);

    b.Panel(g_strCommon.Tab);
    b.Button(33886, g_strCommon.Previous, 40, -1);
    b.Button(33887, g_strCommon.Next, 41, -1);
}

// Builds the report tab: page commands, boxes to add to a page, machine reports and generated
// reports. The report kinds share image 11 and differ only in id and text.
void BuildReportTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.report = b.Category(g_strMenu.Toolbar_Page, 489, 488);
    b.Panel(g_strMenu.Toolbar_Page);
    b.Button(33381, g_strMenu.Page_New, 0, 0);
    b.Button(33379, g_strMenu.Page_Open, 1, 1);
    b.Button(33383, g_strMenu.Page_Expand, 6, 6);
    b.Button(33392, g_strMenu.Page_Save, 3, 3);
    b.Button(33384, g_strMenu.Page_SaveAs, 3, 3);
    b.Button(33525, g_strMenu.Page_SaveAsTemplate, 12, 12);
    b.Button(34148, g_strMenu.Page_SaveAll, 3, 3);
    b.Button(33382, g_strMenu.Page_Print, 5, 5);
    b.Button(33397, g_strMenu.Page_Rename, 7, 7);
    b.Button(33385, g_strMenu.Page_Close, 2, 2);
    b.Button(33380, g_strMenu.Page_Delete, 4, 4);

    b.Panel(g_strMenu.Page_Add);
    // One button with one caption but two possible commands. Without a stored "RepTxtNew" the
    // default 1 selects 33864; a stored 0 selects 33212. The choice is made during the build, so a
    // change shows only after the tabs are built again.
    b.Button(OtherFlag("RepTxtNew", 1) ? 33864 : 33212, g_strMenu.Page_EditBox, 8, 8);
    b.Button(33213, g_strMenu.Page_TimeBox, 9, 9);
    b.Button(33350, g_strMenu.Page_Image, 10, 10);

    b.Panel(g_strMenu.Items_MachineReport);
    b.Button(34479, g_strMenu.Page_Rep_MachRepOpen, 13, 13);
    b.Button(34482, g_strMenu.Page_Rep_MachRepView, 14, 14);

    b.Panel(g_strMenu.Page_Rep_GenRep);
    b.Button(33374, g_strMenu.Page_Rep_Basic, 11, 11);
    // Each optional report depends on its own setting, and when one is left out the following
    // buttons simply move up.
    if (g_UserGlobalSettings.RepDispTxtExp != 0)
        b.Button(34152, g_strMenu.Page_Rep_Basic_CSV, 11, 11);
    b.Button(33360, g_strMenu.Page_Rep_Alarm, 11, 11);
    b.Button(33359, g_strMenu.Page_Rep_Structure, 11, 11);
    b.Button(33373, g_strMenu.Page_Rep_Statistics, 11, 11);
    b.Button(34143, g_strMenu.Page_Rep_Delvan, 11, 11);
    b.Button(34397, g_strMenu.Page_Rep_Pure_Delvan, 11, 11);
    b.Button(34147, g_strMenu.Page_Rep_LastMeasMach, 11, 11);
    b.Button(34580, g_strMenu.Page_Rep_Bands, 11, 11);
    if (g_UserGlobalSettings.DispSpecPeakRep != 0)
        b.Button(34366, g_strMenu.Page_Rep_SpecPeak, 11, 11);
    if (g_UserGlobalSettings.DispChnMachRep != 0)
        b.Button(34477, g_strMenu.Page_Rep_ChnMachine, 11, 11);
}

// Builds the route tab: the route commands and one button for each instrument kind.
void BuildRouteTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.route = b.Category(g_strMenu.Route, 383, 382);
    b.Panel(g_strMenu.Route);
    b.Button(32851, g_strMenu.Route_New, 0, 0);
    b.Button(32852, g_strMenu.Route_Delete, 1, 1);
    b.Button(32856, g_strMenu.Route_Rename, 2, 2);
    b.Button(32855, g_strMenu.Route_DeleteItems, 3, 3);
    b.Button(34481, g_strMenu.Route_GenQrCode, 10, 10);
    ctx.altName = b.Button(34556, g_strMenu.Route_ShowAltName, 11, 11);
    // Hands the button to its user as soon as it exists. The callback is optional; the pointer
    // stays in the context either way.
    if (ctx.setAltNameButton)
        ctx.setAltNameButton(ctx.altName);

    b.Panel(g_strMenu.Instrument);
    // The caption is asked from the instrument code during the build, while the other instruments
    // have fixed names that aren't translated.
    b.Button(32867, GetK350ModelName(), 5, 5);
    b.Button(32868, QStringLiteral("K360 Sloam"), 7, 7);
    b.Button(32866, QStringLiteral("K210 Zemo3 Pro"), 6, 6);
    b.Button(32865, QStringLiteral("K220 Zemo4 Pro"), 4, 4);
    b.Button(32869, QStringLiteral("Zemo5 Pro"), 9, 9);
    b.Button(32884, QStringLiteral("Virtual Unit"), 8, 8);
    b.Button(34320, QStringLiteral("DIF"), 0, 0);
}

// Builds the tab for online measurement. It is built in full even though BuildRibbonTabs hides it
// afterwards, so its context pointers are set and its buttons exist while it can't be seen.
void BuildOnlineTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.online = b.Category(g_strMenu.Online, 567, 564);
    b.Panel(g_strMenu.DataCollect);
    b.Button(33837, g_strCommon.Start, 0, 0);
    b.Button(34458, g_strCommon.Continue, 13, 13);
    b.Button(33838, g_strCommon.Stop, 1, 1);

    b.Panel(g_strMenu.Setup);
    // Only the partitioning buttons depend on the setting; the two that follow are added in either
    // case, so the panel is never empty.
    if (g_UserGlobalSettings.IsPartitioningEnabled()) {
        b.Button(34387, g_strCommon.DBPartitioning, 10, 10);
        b.Button(34389, g_strCommon.DBPartOpen, 11, 11);
        b.Button(34473, g_strCommon.DBPartCreateFollowing, 11, 11);
    }
    b.Button(34450, g_strMenu.Tree_Kx_ReduceData, 12, 12);
    b.Button(34606, g_strMenu.QuelmCloud, 24, 24);

    b.Panel(g_strCommon.InstrUnits);
    b.Button(33867, g_strCommon.T516, 2, 2);
    b.Button(34243, g_strCommon.T600, 6, 6);
    // Each group of instrument units has its own switch. The two generic OPC buttons stay outside
    // them.
    if (g_UserGlobalSettings.IsOstrelEnabled()) {
        b.Button(34166, g_strCommon.OPCUA_Ostrel, 5, 5);
        b.Button(34278, g_strCommon.OPCDA_DAZ, 5, 5);
    }
    b.Button(34338, g_strCommon.OPCUA_GENERIC, 5, 5);
    b.Button(34330, g_strCommon.OPCDA_GENERIC, 5, 5);
    if (g_UserGlobalSettings.IsCtcEnabled())
        b.Button(34533, g_strInstrType.CTC, 23, 23);
    if (g_UserGlobalSettings.IsNimbetEnabled())
        b.Button(34598, g_strInstrType.Nimbet, 22, 22);

    b.Panel(g_strCommon.Refresh);
    b.Button(33923, g_strMenu.Manual, 3, 3);
    // The check boxes for automatic refresh and for the current data are kept in the context so
    // that their state can be followed from outside.
    ctx.autoRefresh = b.Check(33922, g_strMenu.Auto);

    b.Panel(g_strCommon.Data);
    ctx.current = b.Check(34134, g_strMenu.ViewActual);

    // The panel is created inside the condition, because its only button depends on the same
    // setting; otherwise an empty panel would remain.
    if (g_UserGlobalSettings.AdvDatProc != 0) {
        b.Panel(g_strMenu.Tools);
        b.Button(34273, g_strOnline.NextOnlineMP, 16, 16);
    }

    b.Panel(g_strCellDlg.Online_Manual);
    b.Button(34508, g_strCommon.Manual_OneValue, 8, 8);
    b.Button(34505, g_strCommon.Manual_Interval, 19, 19);
    b.Button(34506, g_strCommon.Manual_Stop, 9, 9);

    b.Panel(g_strCommon.MeasureAndSave);
    b.Button(34504, g_strCommon.MeasureAndSave_OneValue, 14, 14);
    b.Button(34507, g_strCommon.MeasureAndSave_Interval, 15, 15);
    b.Button(34301, g_strCommon.MeasureAndSave_Stop, 18, 18);
}

// Builds the advisor tab, a single panel. The tab, the panel and the first button share one
// caption.
void BuildAdvisorTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.advisor = b.Category(g_strMenu.Pellan_Advisor, 826, 825);
    b.Panel(g_strMenu.Pellan_Advisor);
    b.Button(34594, g_strMenu.Pellan_Advisor, 0, 0);
    b.Button(34595, g_strMenu.Pellan_Chat, 1, 1);
    b.Button(34601, g_strMenu.Pellan_CreateMachines, 2, 2);
}

// Builds the tools tab: setup dialogs, database maintenance and user accounts.
void BuildToolsTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.tools = b.Category(g_strMenu.Tools, 385, 384);
    b.Panel(g_strMenu.Setup);
    b.Button(32858, g_strMenu.Sensors, 9, 9);
    b.Button(32907, g_strMenu.Bearings, 10, 10);
    b.Button(33161, g_strMenu.Alerts, 12, 12);
    b.Button(34342, g_strMenu.Failures, 25, 25);
    b.Button(33326, g_strMenu.SettingIcons, 11, 11);
    b.Button(32863, g_strMenu.Settings, 2, 2);
    b.Button(33316, g_strMenu.Shortcut, 3, 3);

    b.Panel(g_strMenu.Tools);
    b.Button(33506, g_strCommon.Compress, 14, 14);
    b.Button(32804, g_strMenu.Tree_Synchronize, 8, 8);
    b.Button(32798, g_strMenu.Backup_Backup, 19, 19);
    b.Button(32800, g_strMenu.Backup_Restore, 20, 20);
    b.Button(34190, g_strMenu.Tree_TimeIntervalExport, 21, 21);
    b.Button(34213, g_strMenu.Tree_ReduceData, 22, 22);
    b.Button(34199, g_strMenu.Tree_BitCompress, 23, 23);
    b.Button(34337, g_strMenu.Tree_StaticDBExport, 26, 26);
    // Service commands with fixed English captions. They stand between the other tools, and 34277
    // follows them whether they are shown or not.
    if (g_UserGlobalSettings.SpecialFnAllowed != 0) {
        b.Button(34192, QStringLiteral("Set DB Route Format"), 0, 0);
        b.Button(33972, QStringLiteral("Display cfg.ini"), 13, 13);
        b.Button(34340, QStringLiteral("Reload cfg.ini"), 13, 13);
        b.Button(33895, QStringLiteral("Vacuum mode"), 15, 15);
    }
    b.Button(34277, g_strExpImp.MoveData, 24, 24);

    b.Panel(g_strCommon.UserAccnts);
    b.Button(33928, g_strCommon.Manage, 16, 16);
    b.Button(33931, g_strCommon.LogIn, 17, 17);
    b.Button(33932, g_strCommon.LogOut, 18, 18);
}

// Builds the data viewer tab. Previous and Next reuse the ids 33886 and 33887 of the graph tab, so
// whoever handles them gets the same command from both places.
void BuildDataViewerTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.dataViewer = b.Category(g_strDataViewer.DataViewer, 723, 722);
    b.Panel(g_strDataViewer.Tab);
    b.Button(34291, g_strDataViewer.Open, 9, 9);
    b.Button(34324, g_strDataViewer.OpenAll, 10, 10);
    b.Button(33886, g_strCommon.Previous, 11, 11);
    b.Button(33887, g_strCommon.Next, 12, 12);
    b.Button(34351, g_strCommon.Screenshot, 13, 13);
}

void BuildVideoTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.video = b.Category(g_strMenu.Tremory, 769, 768);
    b.Panel(g_strMenu.Tremory);
    b.Button(34484, g_strMenu.Tremory, 0, 0);
}

// Builds the last tab. The chat button has its own id, 34602, although its caption is the same as
// that of 34595 on the advisor tab.
void BuildHelpTab(TabBuilder& b, RibbonBuildContext& ctx) {
    ctx.help = b.Category(g_strMenu.TabCptHelp, 473, 472);
    b.Panel(g_strMenu.SecCptHelp);
    b.Button(33314, g_strMenu.BtnCptHelp, 1, 1);
    b.Button(33315, g_strMenu.BtnCptAbout, 0, 0);
    b.Button(33671, g_strMenu.BtnCptUpdate, 3, 3);
    b.Button(34602, g_strMenu.Pellan_Chat, 4, 4);
}

} // namespace

// Makes the display text for a speed factor, the formatted number followed by "X". The number's
// form depends on the locale and on the SmallValues setting, so the text is meant for showing and
// not for comparing.
QString PlaybackSpeedText(double factor) {
    return FormatNumberLocale(factor, 10, true, g_UserGlobalSettings.SmallValues != 0) + QLatin1Char('X');
}

// Adds all tabs to the bar and fills the context. Nothing is cleared first, so a caller that
// builds again has to empty the bar beforehand; pointers from the earlier build then no longer
// count.
void BuildRibbonTabs(CMyMFCRibbonBar& ribbon, RibbonBuildContext& ctx) {
    if (ctx.frameWindow)
        ctx.frameWindow->setWindowTitle(g_strCommon.Title);
    ribbon.EnableToolTips(g_UserGlobalSettings.MenuToolTip != 0);
    ribbon.EnableKeyTips(true);

    // One builder serves all tabs, since it holds the running number for the key tips. The calls
    // below fix the order: Tree gets 1, Online 5 and Help 10.
    TabBuilder builder(ribbon);
    BuildTreeTab(builder, ctx);
    BuildGraphTab(builder, ctx);
    BuildReportTab(builder, ctx);
    BuildRouteTab(builder, ctx);
    BuildOnlineTab(builder, ctx);
    BuildAdvisorTab(builder, ctx);
    BuildToolsTab(builder, ctx);
    BuildDataViewerTab(builder, ctx);
    BuildVideoTab(builder, ctx);
    BuildHelpTab(builder, ctx);

    // Asked before the tab is hidden, because hiding may change which tab is active.
    const bool onlineWasActive = ribbon.GetActiveCategory() == ctx.online;
    // The index is looked up and not written as a number, so it stays right when tabs are added or
    // reordered.
    ribbon.ShowCategory(ribbon.GetCategoryIndex(ctx.online), false);
    if (onlineWasActive)
        ribbon.SetActiveCategory(ctx.tree);
    // Comes last, so that one layout pass covers all tabs, the hidden one and the final active
    // tab.
    ribbon.RecalcLayout();
}
