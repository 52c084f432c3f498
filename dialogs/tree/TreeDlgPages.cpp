// The tree-item dialog's pages: which are made, in what tab order they show, how they save
// on OK and what they are told of kind changes.
#include "dialogs/tree/TreeDlg.h"

#include "controls/ImagePreview.h"
#include "controls/MyTabCtrl.h"
#include "controls/TreeHost.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/tree/Tree2dDisplaySettings.h"
#include "dialogs/tree/TreeAdvisor.h"
#include "dialogs/tree/TreeBands.h"
#include "dialogs/tree/TreeBearings.h"
#include "dialogs/tree/TreeGears.h"
#include "dialogs/tree/TreeGenMarksDlg.h"
#include "dialogs/tree/TreeGroupsDlg.h"
#include "dialogs/tree/TreeISOSettingsDlg.h"
#include "dialogs/tree/TreeImage.h"
#include "dialogs/tree/TreeMachine.h"
#include "dialogs/tree/TreeOther.h"
#include "dialogs/tree/TreeSensorsG3Dlg.h"
#include "dialogs/tree/TreeSpeedDlg.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

using namespace platform::ui;

// Here, where the pages' classes are complete.
CTreeDlg::CTreeDlg(ITreeHost* host, std::vector<CBranch*>& items, int32_t startSelector)
    : Dialog(Template(), host ? host->GetHostWidget() : nullptr), m_pHost(host), m_Items(std::move(items)),
      m_StartSelector(startSelector) {
    // Only the pointers move: the branches stay owned elsewhere, and m_Items must hold valid ones
    // for as long as the dialog and its pages live.
    items.clear();
    ResetChannelSensors6(m_Sensors.data());
    if (!m_Items.empty()) {
        // The dialog shows an image only if all items share it. Icons 12, 12, 12 give 12; icons
        // 12, 12, 7 give -1, which is also what an empty list keeps from the member's initial
        // value.
        m_ImageId = m_Items.front()->GetIconId();
        for (const CBranch* item : m_Items)
            if (item->GetIconId() != m_ImageId) {
                m_ImageId = -1;
                break;
            }
    }
}

// Defined here because destroying the unique_ptr members needs the complete page types. The pages
// are declared after m_Items, so they are destroyed before the list.
CTreeDlg::~CTreeDlg() = default;

// Dimensions 1 to 3 map to slots 0 to 2. The result is null for any other value and also for a
// slot that CreateSensorPage left empty, so callers have to check it.
TreeSensorsG3Dlg* CTreeDlg::GetSensorPage(int dimension) const {
    return dimension >= 1 && dimension <= 3 ? m_pSensors[dimension - 1].get() : nullptr;
}

// Makes the pages as children of m_pTab, which must exist by now. Being created does not mean
// being shown: CollectPages picks the tabs later. Without a common database the sensor slots stay
// empty, while the other pages are still made and those that take a database get null.
void CTreeDlg::CreatePages() {
    if (I_Db* db = GetCommonDb())
        for (int dimension = 1; dimension <= 3; ++dimension)
            CreateSensorPage(dimension, db);
    m_pSpeed = std::make_unique<CTreeSpeedDlg>(GetCommonDb(), this);
    m_pSpeed->Create(m_pTab);
    m_pOther = std::make_unique<CTreeOther>(this, m_Items);
    m_pOther->Create(m_pTab);
    m_pBearings = std::make_unique<CTreeBearings>(GetCommonDb(), this);
    m_pBearings->Create(m_pTab);
    // The page receives a copy, so whatever it does to the vector leaves m_Items as it is.
    std::vector<CBranch*> marksItems = m_Items;
    m_pMarks = std::make_unique<TreeGenMarksDlg>(marksItems, this);
    m_pMarks->Create(m_pTab);
    // These pages edit exactly one branch. With several items their pointers stay null, which is
    // why later uses test them first.
    if (m_Items.size() == 1) {
        m_pGroups = std::make_unique<CTreeGroupsDlg>(GetCommonDb(), this);
        m_pGroups->Create(m_pTab);
        m_pImage = std::make_unique<CTreeImage>(this, m_Items.front());
        m_pImage->Create(m_pTab);
        m_pGears = std::make_unique<CTreeGears>(this, m_Items.front());
        m_pGears->Create(m_pTab);
    }
    m_p2dSettings = std::make_unique<Tree2dDisplaySettings>(m_Items, this);
    m_p2dSettings->Create(m_pTab);
    // Bands, ISO settings, machine data and advisor follow in this order.
    if (m_Items.size() == 1) {
        m_pBands = std::make_unique<TreeBands>(m_Items.front(), this);
        m_pBands->Create(m_pTab);
    }
    m_pIsoSettings = std::make_unique<CTreeISOSettingsDlg>(this);
    m_pIsoSettings->Create(m_pTab);
    m_pMachineData = std::make_unique<CTreeMachine>(this, m_Items);
    m_pMachineData->Create(m_pTab);
    m_pAdvisor = std::make_unique<CTreeAdvisor>(this, m_Items);
    m_pAdvisor->Create(m_pTab);
}

void CTreeDlg::CreateSensorPage(int dimension, I_Db* db) {
    std::unique_ptr<TreeSensorsG3Dlg>& slot = m_pSensors[dimension - 1];
    // The order matters: the tab control lets go of the page while it still exists, then the
    // window is destroyed, then the object. Deleting first would leave the tab control with a
    // dangling pointer.
    if (slot) {
        if (m_pTab)
            m_pTab->RemovePage(slot.get());
        slot->DestroyWindow();
        slot.reset();
    }
    // Relies on the three point kinds being consecutive: dimension 2 gives BRANCH_POINT_1D + 1,
    // the two-axis kind.
    const int32_t ownKind = BRANCH_POINT_1D + dimension - 1;
    // A kind the controls name (after a change) takes all items; otherwise those that suit.
    const int32_t named = m_bInitialised ? GetKindFromChecks() : BRANCH_KIND_NONE;
    std::vector<CBranch*> items;
    // Once the controls name a two-axis point, only dimension 2 gets the items, and the slots of 1
    // and 3 stay empty. If they name a general branch or a machine, all three pages are made.
    // While the dialog is still initialising, each item is judged by its own type instead.
    if (named != BRANCH_KIND_NONE) {
        if (named == BRANCH_GENERAL || named == BRANCH_MACHINE || named == ownKind)
            items = m_Items;
    } else {
        for (CBranch* item : m_Items) {
            const int32_t type = item->GetType();
            if (type == BRANCH_GENERAL || type == BRANCH_MACHINE || type == ownKind)
                items.push_back(item);
        }
    }
    if (items.empty())
        return;
    slot = std::make_unique<TreeSensorsG3Dlg>(db, this, items, dimension);
    slot->Create(m_pTab);
}

void CTreeDlg::CollectPages(std::vector<std::pair<QString, Dialog*>>& pages) const {
    const QString dimensionTitles[] = {g_strChannelSensors.Point_1D, g_strChannelSensors.Point_2D,
                                       g_strChannelSensors.Point_3D};
    // A point kind lists just its own sensor page, even if other slots are filled; every other
    // kind, including KIND_VARIOUS, lists all three. Slots without a page go in as null entries,
    // so the reader of the list has to skip them.
    if (m_Kind >= BRANCH_POINT_1D && m_Kind <= BRANCH_POINT_3D) {
        const int index = m_Kind - BRANCH_POINT_1D;
        pages.emplace_back(dimensionTitles[index], m_pSensors[index].get());
    } else {
        for (int index = 0; index < 3; ++index)
            pages.emplace_back(dimensionTitles[index], m_pSensors[index].get());
    }
    pages.emplace_back(g_strTreeDlg.Speed, m_pSpeed.get());
    pages.emplace_back(g_strTreeDlg.Bearings, m_pBearings.get());
    pages.emplace_back(g_strTreeDlg.Marks, m_pMarks.get());
    // With a single item bands, then point groups for a machine.
    if (m_Items.size() == 1) {
        pages.emplace_back(g_strTreeDlg.Bands, m_pBands.get());
        if (IsMachineChecked())
            pages.emplace_back(g_strTreeDlg.PointGroups, m_pGroups.get());
    }
    if (m_Kind == BRANCH_POINT_2D)
        pages.emplace_back(g_strTreeDlg.DisplaySettings2D, m_p2dSettings.get());
    // ISO 20816 and machine data for a machine.
    if (IsMachineChecked()) {
        pages.emplace_back(g_strCommon.ISO10816, m_pIsoSettings.get());
        pages.emplace_back(g_strCommon.Properties, m_pMachineData.get());
    }
    pages.emplace_back(g_strTreeDlg.Other, m_pOther.get());
    // Advisor; with a single item the item image and the gears.
    if (IsMachineChecked() || AllInsideMachine())
        pages.emplace_back(g_strTreeDlg.Advisor, m_pAdvisor.get());
    // For a single item, a machine gets the image but no gears, a measuring point gets both, and
    // an item with neither box checked gets the gears alone.
    if (m_Items.size() == 1 && (IsMachineChecked() || IsMeasPointChecked()))
        pages.emplace_back(g_strTreeDlg.ItemImage, m_pImage.get());
    if (m_Items.size() == 1 && !IsMachineChecked())
        pages.emplace_back(g_strTreeDlg.Gears, m_pGears.get());
}

// Returns false for a page that exists but is not among the tabs, as well as for one never
// created, and leaves the current tab alone.
bool CTreeDlg::SelectSensorPage(int dimension) {
    TreeSensorsG3Dlg* page = GetSensorPage(dimension);
    if (!m_pTab || !page || !m_pTab->HasPage(page))
        return false;
    m_pTab->SelectPageByWindow(page);
    return true;
}

bool CTreeDlg::SelectAdvisorPage() {
    if (!m_pTab || !m_pAdvisor || !m_pTab->HasPage(m_pAdvisor.get()))
        return false;
    m_pTab->SelectPageByWindow(m_pAdvisor.get());
    return true;
}

bool CTreeDlg::AllInsideMachine() const {
    for (const CBranch* item : m_Items)
        if (!item || !item->IsInsideMachine())
            return false;
    // An empty list would pass the loop unchallenged, so it is turned down here.
    return !m_Items.empty();
}

bool CTreeDlg::ValidateAdvisorPage() {
    if (!m_pAdvisor || m_pAdvisor->ValidatePairs())
        return true;
    SelectAdvisorPage();
    return false;
}

// Each dimension has its own records in the working set, one per axis: record 0 for one axis, 1
// and 2 for two, 3 to 5 for three. Saving one page therefore never overwrites another's records.
// The default case can only be dimension 3, because GetSensorPage has already returned null for
// anything else.
bool CTreeDlg::SaveSensorPage(int dimension) {
    TreeSensorsG3Dlg* page = GetSensorPage(dimension);
    if (!page)
        return true;
    ChannelSensorRec* r = m_Sensors.data();
    switch (dimension) {
    case 1:
        return page->SaveSensors(m_Items, &r[0], nullptr, nullptr);
    case 2:
        return page->SaveSensors(m_Items, &r[1], &r[2], nullptr);
    default:
        return page->SaveSensors(m_Items, &r[3], &r[4], &r[5]);
    }
}

// The speed and other pages save before the advisor can still refuse, so ValidateAdvisorPage has
// to pass before this is called.
bool CTreeDlg::SavePages(bool& reevaluate) {
    reevaluate = false;
    // 7.
    if (m_pSpeed)
        m_pSpeed->OnDialogOk(reevaluate);
    if (m_pOther)
        m_pOther->SaveToItems();
    // 8. Its checks passed before anything was applied.
    if (m_pAdvisor && !m_pAdvisor->Apply()) {
        SelectAdvisorPage();
        return false;
    }
    // 9: the bearings page saves first.
    if (m_pBearings)
        m_pBearings->SaveBearings();
    // This page exists for every selection but is a tab only for machines. The HasPage test keeps
    // values the user could not see from being written to the items; the machine data page below
    // is treated the same way.
    if (m_pIsoSettings && m_pTab && m_pTab->HasPage(m_pIsoSettings.get())) {
        bool changed = false;
        m_pIsoSettings->Apply(changed);
        // Combined through a local flag so that an unchanged ISO page cannot cancel a request the
        // speed page has already made.
        reevaluate = reevaluate || changed;
    }
    if (m_pMachineData && m_pTab && m_pTab->HasPage(m_pMachineData.get()))
        m_pMachineData->SaveToItems();
    // 10.
    if (m_Items.size() == 1)
        SaveSingleItemPages();
    // 11.
    if (m_p2dSettings)
        m_p2dSettings->SaveToItems();
    return true;
}

// The new state is read from the check box, so the box must be set before this is called.
void CTreeDlg::NotifyMachineChanged() {
    const bool machine = IsMachineChecked();
    if (m_pSpeed)
        m_pSpeed->OnMachineTypeChanged(machine);
    if (m_pOther)
        m_pOther->OnMachineChanged();
    if (m_pAdvisor)
        m_pAdvisor->OnMachineFlagChanged();
}

void CTreeDlg::NotifyMeasPointChanged() {
    if (m_pSpeed)
        m_pSpeed->OnMeasPointTypeChanged(IsMeasPointChecked());
    if (m_pBearings)
        m_pBearings->OnKindChanged(IsMeasPointChecked());
}

void CTreeDlg::NotifyOtherOfMeasPoint() {
    if (m_pOther)
        m_pOther->OnMeasPointChanged();
}

int32_t CTreeDlg::GetSpeedPageState() const {
    return m_pSpeed ? m_pSpeed->GetLocationCode() : 0;
}

// The gears page answers when it exists, which means a single item; with several items the marks
// page does. That second path leaves stageCount untouched, so the caller should initialise it.
bool CTreeDlg::GetSpeedRatio(double& value, int32_t& stageCount) const {
    if (m_pGears)
        return m_pGears->GetSpeedRatio(value, stageCount);
    if (m_pMarks)
        return m_pMarks->GetGearSpeedRatio(value);
    return false;
}

void CTreeDlg::SetSpeedPageRatio(double value) {
    if (m_pSpeed)
        m_pSpeed->SetGearRatio(value);
}

void CTreeDlg::RefreshSpeedPage() {
    if (m_pSpeed)
        m_pSpeed->UpdateGearRatioRow();
}

int32_t CTreeDlg::GetIsoPageFoundation() const {
    return m_pIsoSettings ? m_pIsoSettings->GetSelectedFoundation() : 5;
}

// Without an ISO page nothing happens at all, and the advisor is not refreshed either.
void CTreeDlg::SelectIsoPageFoundation(int32_t code) {
    if (!m_pIsoSettings)
        return;
    m_pIsoSettings->SelectFoundation(code);
    // The advisor's ISO pair follows the foundation, whichever page chose it.
    if (m_pAdvisor)
        m_pAdvisor->Refresh();
}

// The opposite direction to SelectIsoPageFoundation: the choice was made on the ISO page itself,
// so the machine data page has to follow as well as the advisor.
void CTreeDlg::OnIsoPageChanged() {
    if (m_pAdvisor)
        m_pAdvisor->Refresh();
    if (m_pMachineData)
        m_pMachineData->SyncFoundationFromIsoPage();
}

// Uses what is selected on the page at this moment, saved or not. Without the page both limits
// keep the caller's values.
bool CTreeDlg::GetIsoZoneLimits(double& warning, double& alarm) const {
    if (!m_pIsoSettings)
        return false;
    return IsoZoneLimits(m_pIsoSettings->GetSelectedGroup(), m_pIsoSettings->GetSelectedFoundation(), warning,
                         alarm);
}

void CTreeDlg::SaveSingleItemPages() {
    // 10. Changed bands have every spectrum cell below the item evaluated again.
    bool bandsChanged = false;
    // A change counts only if Apply also succeeded. The run starts right here and does not go
    // through the reevaluate flag of SavePages.
    if (m_pBands && m_pBands->Apply(bandsChanged) && bandsChanged) {
        std::vector<CDataCell*> cells;
        CollectTreeCells(m_Items.front(), &cells);
        // The worker receives the address of this local list, so the run has to be over before the
        // block ends. The host's icons are updated afterwards so that they reflect the new
        // results.
        RunReevaluation(&CTreeDlg::ReevaluateSpectrumCells, &cells);
        if (m_pHost)
            m_pHost->UpdateTabSeverityIcons();
    }
    if (m_pGroups)
        m_pGroups->SaveToItem();
    if (m_pImage)
        m_pImage->SaveToItem();
    if (m_pGears)
        m_pGears->SaveGearbox();
}
