// The Graph tab's three drop-down lists, and the choice of a selected cell for a graph slot.
#include "app/tree/DbTreeGraphMenus.h"

#include "app/MainFrame.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/ribbon/RibbonFavorites.h"
#include "app/tree/DBTree.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"

#include <algorithm>
#include <vector>

using platform::ui::RibbonElement;

// True when the button's list already holds the entries, in their order.
static bool HoldsEntries(const RibbonElement& button, const std::vector<GraphMenuItem>& entries) {
    // The equal count is checked first, so the loop can use the button's positions as indexes into
    // entries.
    if (button.GetSubItemCount() != int(entries.size()))
        return false;
    for (int i = 0; i < button.GetSubItemCount(); ++i) {
        const RibbonElement* item = button.GetSubItem(i);
        const GraphMenuItem& entry = entries[size_t(i)];
        // Position matters as well as content: two entries that changed places count as a
        // different list. Comparing the texts means that a list is also replaced when just its
        // wording has changed.
        if (!item || item->GetID() != entry.id || item->GetText() != entry.text ||
            item->GetImageIndex(false) != entry.image)
            return false;
    }
    return true;
}

void FillGraphMenuButton(RibbonElement* button, const std::vector<GraphMenuItem>& entries) {
    if (!button)
        return;
    // The same list is kept: its open menu's entries point at these items, and a refill while
    // the menu closes (the graph window taking the focus back) would drop the user's choice.
    if (HoldsEntries(*button, entries))
        return;
    button->RemoveAllSubItems();
    // Each new item is handed over as a unique_ptr, so the button owns it. The order of the
    // entries becomes the order that HoldsEntries compares on the next call.
    for (const GraphMenuItem& entry : entries)
        button->AddSubItem(std::make_unique<CMyMFCRibbonButton>(entry.id, entry.text, entry.image));
    button->Redraw();
    // The frame of the button's ribbon, else the program's main window.
    platform::ui::RibbonBar* bar = button->GetParentRibbonBar();
    // A button outside a ribbon, or a ribbon whose window is not a CMainFrame, leaves the frame
    // null and leads to the fallback below.
    auto* frame = bar ? dynamic_cast<CMainFrame*>(bar->window()) : nullptr;
    platform::ui::App* app = platform::ui::App::Instance();
    if (!frame && app)
        frame = dynamic_cast<CMainFrame*>(app->GetMainWnd());
    // Reached only after a refill, since an unchanged list has already returned. Without a frame
    // or a favourites tab the refill stands and just this step is skipped.
    if (CRibbonFavTab* favourites = frame ? frame->FindFavTab() : nullptr)
        favourites->RefreshButtonCopy(button, true);
}

// The texts are read on each call, so a changed text table reaches the button with the next call.
// Images may repeat, as 9 does for 33572 and 33697; the id tells such entries apart.
void FillCursorTypeButton(RibbonElement* button) {
    const strCursors& t = g_strCursors;
    FillGraphMenuButton(button, {{33555, t.None, 0},
                                 {33556, t.Simple, 1},
                                 {33579, t.Harmonic, 8},
                                 {33572, t.SideBand, 9},
                                 {33574, t.DeltaRMS, 4},
                                 {33576, t.DeltaMax, 5},
                                 {33578, t.Band, 19},
                                 {33697, t.Periodic, 9},
                                 {33700, t.Delta0P, 6},
                                 {33701, t.DeltaPP, 7}});
}

// The ids are not in numeric order: 34064 stands between 33741 and 33742. The order written here
// is the order of the list.
void FillGraphTypeButton(RibbonElement* button) {
    const strGraphViewType& t = g_strGraphViewType;
    FillGraphMenuButton(
        button, {{33734, t.Amplitude, 0},         {33736, t.AmplitudePhase, 1}, {33740, t.AmplitudeTrend, 8},
                 {33741, t.AmplitudeStacked, 9},  {34064, t.Dependency, 0},     {33742, t.Waterfall, 4},
                 {34218, t.Circular, 4},          {34004, t.Spectrograph, 4},   {33796, t.Orbit, 5},
                 {33803, t.SignalA, 19},          {33804, t.SignalB, 9},        {33805, t.SignalAB, 6},
                 {33807, t.OrbitAB, 7},           {33812, t.AmpPhsSpd_Time, 7}, {33816, t.AmpPhs_Time, 7},
                 {33819, t.AmpPhs_Speed, 7},      {33818, t.Amp_Speed, 7},      {33821, t.Polar, 7},
                 {33825, t.AmplitudeSpectrum, 7}, {34055, t.Delvan, 7},         {34057, t.Delvan_Trend, 7}});
}

void FillUnitXButton(RibbonElement* button) {
    FillGraphMenuButton(button, {{33592, UnitToText(k220::UnitHz), -1},
                                 {33594, UnitToText(k220::UnitRpm), -1},
                                 {33591, UnitToText(k220::UnitCps), -1},
                                 {33593, UnitToText(k220::UnitCpm), -1},
                                 {33595, g_strUnits.xOrd, -1},
                                 {34046, g_strCommon.DateTime, -1},
                                 {34469, g_strUnits.Speed, -1}});
}

// Collects candidate cells in selection order, then tests them in two rounds, so an exact match
// beats a merely compatible one. With A compatible and B the same cell, B is chosen even if A was
// selected first.
bool CDBTree::FindCellForGraphSlot(const GraphParams& params, int slot, CDataCell*& out) const {
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    // This exit leaves out as the caller set it, while a search without a match sets it to null.
    // Callers should go by the return value.
    if (selected.empty())
        return false;
    std::vector<CDataCell*> candidates;
    for (I_DB_TreeItem* item : selected) {
        if (auto* cell = dynamic_cast<CDataCell*>(item)) {
            candidates.push_back(cell);
        } else if (auto* branch = dynamic_cast<CBranch*>(item); branch && branch->IsMeasPoint()) {
            // Only a branch that is a measuring point contributes its cells; other branches add
            // nothing. A cell already collected is not added again from below.
            std::vector<CDataCell*> below;
            branch->CollectCells(below);
            for (CDataCell* cell : below) {
                if (std::find(candidates.begin(), candidates.end(), cell) == candidates.end())
                    candidates.push_back(cell);
            }
        }
    }
    // The outer loop runs over the tests and the inner one over the cells. Swapping them would let
    // an early compatible cell win over a later exact one.
    for (auto test : {&GraphParams::IsSameCell, &GraphParams::IsCompatibleCell}) {
        for (CDataCell* cell : candidates) {
            if ((params.*test)(slot, cell)) {
                out = cell;
                return true;
            }
        }
    }
    out = nullptr;
    return false;
}
