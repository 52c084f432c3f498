// The tree-item dialog's pages: which are made, in what tab order they show, how they save
// on OK and what they are told of kind changes.
#include "dialogs/tree/TreeDlg.h"

#include "app/controls/ImagePreview.h"
#include "app/controls/MyTabCtrl.h"
#include "app/controls/TreeHost.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrTreeDlg.h"
#include "dialogs/tree/Tree2dDisplaySettings.h"
#include "dialogs/tree/TreeBands.h"
#include "dialogs/tree/TreeGroupsDlg.h"
#include "dialogs/tree/TreeImage.h"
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
    items.clear();
    ResetChannelSensors6(m_Sensors.data());
    if (!m_Items.empty()) {
        m_ImageId = m_Items.front()->GetIconId();
        for (const CBranch* item : m_Items)
            if (item->GetIconId() != m_ImageId) {
                m_ImageId = -1;
                break;
            }
    }
}

CTreeDlg::~CTreeDlg() = default;

TreeSensorsG3Dlg* CTreeDlg::GetSensorPage(int dimension) const {
    return dimension >= 1 && dimension <= 3 ? m_pSensors[dimension - 1].get() : nullptr;
}

void CTreeDlg::CreatePages() {
    if (I_Db* db = GetCommonDb())
        for (int dimension = 1; dimension <= 3; ++dimension)
            CreateSensorPage(dimension, db);
    m_pSpeed = std::make_unique<CTreeSpeedDlg>(GetCommonDb(), this);
    m_pSpeed->Create(m_pTab);
    m_pOther = std::make_unique<CTreeOther>(this, m_Items);
    m_pOther->Create(m_pTab);
    // Bearings, labels, point groups, item image and gears take their places here.
    if (m_Items.size() == 1) {
        m_pGroups = std::make_unique<CTreeGroupsDlg>(GetCommonDb(), this);
        m_pGroups->Create(m_pTab);
        m_pImage = std::make_unique<CTreeImage>(this, m_Items.front());
        m_pImage->Create(m_pTab);
    }
    m_p2dSettings = std::make_unique<Tree2dDisplaySettings>(m_Items, this);
    m_p2dSettings->Create(m_pTab);
    // Bands, ISO settings, machine data and advisor follow in this order.
    if (m_Items.size() == 1) {
        m_pBands = std::make_unique<TreeBands>(m_Items.front(), this);
        m_pBands->Create(m_pTab);
    }
}

void CTreeDlg::CreateSensorPage(int dimension, I_Db* db) {
    std::unique_ptr<TreeSensorsG3Dlg>& slot = m_pSensors[dimension - 1];
    if (slot) {
        if (m_pTab)
            m_pTab->RemovePage(slot.get());
        slot->DestroyWindow();
        slot.reset();
    }
    const int32_t ownKind = BRANCH_POINT_1D + dimension - 1;
    // A kind the controls name (after a change) takes all items; otherwise those that suit.
    const int32_t named = m_bInitialised ? GetKindFromChecks() : BRANCH_KIND_NONE;
    std::vector<CBranch*> items;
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
    if (m_Kind >= BRANCH_POINT_1D && m_Kind <= BRANCH_POINT_3D) {
        const int index = m_Kind - BRANCH_POINT_1D;
        pages.emplace_back(dimensionTitles[index], m_pSensors[index].get());
    } else {
        for (int index = 0; index < 3; ++index)
            pages.emplace_back(dimensionTitles[index], m_pSensors[index].get());
    }
    pages.emplace_back(g_strTreeDlg.Speed, m_pSpeed.get());
    // Bearings and labels; with a single item bands, then point groups for a machine.
    if (m_Items.size() == 1) {
        pages.emplace_back(g_strTreeDlg.Bands, m_pBands.get());
        if (IsMachineChecked())
            pages.emplace_back(g_strTreeDlg.PointGroups, m_pGroups.get());
    }
    if (m_Kind == BRANCH_POINT_2D)
        pages.emplace_back(g_strTreeDlg.DisplaySettings2D, m_p2dSettings.get());
    // ISO 20816 and machine data for a machine.
    pages.emplace_back(g_strTreeDlg.Other, m_pOther.get());
    // Advisor; with a single item the item image and the gears.
    if (m_Items.size() == 1 && (IsMachineChecked() || IsMeasPointChecked()))
        pages.emplace_back(g_strTreeDlg.ItemImage, m_pImage.get());
}

bool CTreeDlg::SelectSensorPage(int dimension) {
    TreeSensorsG3Dlg* page = GetSensorPage(dimension);
    if (!m_pTab || !page || !m_pTab->HasPage(page))
        return false;
    m_pTab->SelectPageByWindow(page);
    return true;
}

bool CTreeDlg::SelectAdvisorPage() {
    return false; // no advisor page in this edition
}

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

bool CTreeDlg::SavePages(bool& reevaluate) {
    reevaluate = false;
    // 7.
    if (m_pSpeed)
        m_pSpeed->OnDialogOk(reevaluate);
    if (m_pOther)
        m_pOther->SaveToItems();
    // 8 to 10: the advisor, bearings, ISO settings, machine, bands, groups, image and gears
    // pages save here once they are made.
    if (m_Items.size() == 1)
        SaveSingleItemPages();
    // 11.
    if (m_p2dSettings)
        m_p2dSettings->SaveToItems();
    return true;
}

void CTreeDlg::NotifyMachineChanged() {
    const bool machine = IsMachineChecked();
    if (m_pSpeed)
        m_pSpeed->OnMachineTypeChanged(machine);
    if (m_pOther)
        m_pOther->OnMachineChanged();
}

void CTreeDlg::NotifyMeasPointChanged() {
    if (m_pSpeed)
        m_pSpeed->OnMeasPointTypeChanged(IsMeasPointChecked());
}

void CTreeDlg::NotifyOtherOfMeasPoint() {
    if (m_pOther)
        m_pOther->OnMeasPointChanged();
}

int32_t CTreeDlg::GetSpeedPageState() const {
    return m_pSpeed ? m_pSpeed->GetLocationCode() : 0;
}

bool CTreeDlg::GetSpeedRatio(double& value, int32_t& stageCount) const {
    (void)value;
    (void)stageCount;
    return false; // answered by the gears or labels page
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
    return 5; // no ISO settings page
}

void CTreeDlg::SelectIsoPageFoundation(int32_t code) {
    (void)code;
}

void CTreeDlg::OnIsoPageChanged() {}

bool CTreeDlg::GetIsoZoneLimits(double& warning, double& alarm) const {
    (void)warning;
    (void)alarm;
    return false; // the codes come from the ISO settings page
}

void CTreeDlg::SaveSingleItemPages() {
    // 10. Changed bands have every spectrum cell below the item evaluated again.
    bool bandsChanged = false;
    if (m_pBands && m_pBands->Apply(bandsChanged) && bandsChanged) {
        std::vector<CDataCell*> cells;
        CollectTreeCells(m_Items.front(), &cells);
        RunReevaluation(&CTreeDlg::ReevaluateSpectrumCells, &cells);
        if (m_pHost)
            m_pHost->UpdateTabSeverityIcons();
    }
    if (m_pGroups)
        m_pGroups->SaveToItem();
    if (m_pImage)
        m_pImage->SaveToItem();
}
