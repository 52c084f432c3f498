/*
 * Edits the pack of limits of one band of a cell and writes it to the database with the cell. The
 * constructor copies the band's stored pack or starts a new one, OnInitDialog fills its gaps and
 * shows it, and OnOK gathers the controls into the copy and publishes it with the cell's other
 * packs. Until OK the user's edits touch only m_pPack, so Cancel has nothing to undo.
 * m_pStoredPack remembers which pack of the cell the copy replaces; null means the copy is
 * appended.
 */
#include "graphs/dialogs/DynAbsLimitPack.h"

#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "database/cloud/CloudUpload.h"
#include "graphs/dialogs/LimitTools.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellQueries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/TreeXml.h"

#include <QComboBox>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_BAND_LABEL = 1475;
constexpr int IDC_BAND = 1478;
constexpr int IDC_STATE_LABEL = 1476;
constexpr int IDC_STATE = 1428;
constexpr int IDC_QUANTITY_LABEL = 1477;
constexpr int IDC_QUANTITY = 1479;
constexpr int IDC_UNIT_LABEL = 1472;
constexpr int IDC_UNIT = 1463;
constexpr int IDC_DETECT_LABEL = 1470;
constexpr int IDC_DETECT = 1471;
constexpr int IDC_EDITOR_FRAME = 1480;
constexpr int IDC_OK = 1459;
constexpr int IDC_CANCEL = 1460;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kList = kTab | WS_VSCROLL | CBS_DROPDOWNLIST;

// The dialog keeps these texts as they stand, "#" included.
constexpr DialogItem kItems522[] = {
    {IDC_BAND_LABEL, ControlKind::Static, kShown, 7, 7, 25, 8, "Band:"},
    {IDC_BAND, ControlKind::ComboBox, kList | WS_DISABLED, 7, 17, 113, 30, ""},
    {IDC_STATE_LABEL, ControlKind::Static, kShown | WS_DISABLED, 126, 7, 26, 8, "State:"},
    {IDC_STATE, ControlKind::ComboBox, kList | WS_DISABLED, 126, 17, 184, 30, ""},
    {IDC_QUANTITY_LABEL, ControlKind::Static, kShown, 7, 38, 37, 8, "Quantity:"},
    {IDC_QUANTITY, ControlKind::ComboBox, kList, 7, 49, 78, 30, ""},
    {IDC_UNIT_LABEL, ControlKind::Static, kShown, 91, 38, 22, 8, "Unit:"},
    {IDC_UNIT, ControlKind::ComboBox, kList, 91, 49, 55, 30, ""},
    {IDC_DETECT_LABEL, ControlKind::Static, kShown, 152, 38, 48, 8, "Detect Type:"},
    {IDC_DETECT, ControlKind::ComboBox, kList, 152, 49, 55, 30, ""},
    {IDC_EDITOR_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 68, 303, 34, ""},
    {IDC_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 203, 113, 50, 14, "OK"},
    {IDC_CANCEL, ControlKind::PushButton, kTab, 260, 113, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate522{"Pack of Limits", 0, 317, 134, "MS Shell Dlg", 8, kItems522};

bool IsDetectType(int32_t type) {
    return type >= 1 && type <= 9;
}

} // namespace

BEGIN_MESSAGE_MAP(CDynAbsLimitPack, platform::ui::Dialog)
ON_CBN_SELCHANGE(IDC_QUANTITY, OnQuantityChange)
ON_BN_CLICKED(IDC_OK, OnOkButton)
ON_BN_CLICKED(IDC_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CDynAbsLimitPack::CDynAbsLimitPack(const QString& bandGuid, CDataCell* cell, QWidget* parent)
    : Dialog(&kTemplate522, parent), m_pDb(cell ? cell->GetDb() : nullptr), m_pCell(cell) {
    // Without a cell m_pPack stays null, and both OnInitDialog and OnOK return early on that.
    if (!m_pCell)
        return;
    std::vector<LimitsPackPtr> packs;
    m_pCell->GetLimitPacksForBand(bandGuid, packs, false);
    if (packs.empty()) {
        m_pPack = std::make_unique<LimitsPack>();
        m_pPack->bandGuid = bandGuid;
    } else {
        // Only the first pack found for the band is edited. The stored pointer is kept beside the
        // copy because OnOK finds the pack to replace by its address.
        m_pStoredPack = packs.front();
        m_pPack = CopyLimitsPack(*m_pStoredPack);
    }
}

CDynAbsLimitPack::~CDynAbsLimitPack() = default;

QComboBox* CDynAbsLimitPack::Combo(int id) const {
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

// Fills only what the pack lacks, so a complete stored pack passes through unchanged. It needs
// both m_pPack and m_pCell, which OnInitDialog checks first.
void CDynAbsLimitPack::FillDefaults() {
    LimitsPack& pack = *m_pPack;
    // The name is made together with the guid, so a pack that already has a guid keeps its name,
    // even an empty one.
    if (pack.guid.isEmpty()) {
        pack.guid = CreateGuidString();
        pack.name = QStringLiteral("Default ") + FormatFileTimeMs(GetUtcFileTimeNow());
    }
    if (pack.bandGuid.isEmpty()) {
        std::unique_ptr<BandsXml> bands(m_pCell->GetBandsCopy());
        if (bands && bands->BandVect.GetCount() > 0)
            pack.bandGuid = bands->BandVect.GetAt(0)->guid;
    }
    const GraphView* view = m_pCell->GetGraphView();
    // The pack's own unit comes first, then the unit of the graph view, then the display unit
    // resolved from the cell's unit. Without a view an undefined unit stays undefined.
    if (k220::IsUnitUndefined(pack.unit) && view) {
        if (!k220::IsUnitUndefined(view->ViewUnit))
            pack.unit = view->ViewUnit;
        else {
            const k220::PhysicalUnit own = m_pCell->GetUnit();
            pack.unit = ResolveDisplayUnit(&own, m_pCell);
        }
    }
    // A pack type of 0 with a view type of 2 becomes 2; if the view's type is outside 1 to 9 as
    // well, it becomes 1.
    if (!IsDetectType(pack.detectTp) && view)
        pack.detectTp = IsDetectType(view->ViewDetectTp) ? view->ViewDetectTp : 1;
    // Both lists must be empty: a pack with limits but no alarm ids is left alone. The first
    // severity level of the database supplies the single id.
    if (pack.limits.GetCount() == 0 && pack.alarmId.GetCount() == 0 && m_pDb) {
        const std::vector<SeverityRec> levels = m_pDb->GetSeverityLevels();
        if (!levels.empty())
            pack.alarmId.Add(new SDS_INT(levels.front().Id));
    }
}

// Refills the unit list for a quantity. The first unit equal to the selected one is preselected; a
// null selection or no match gives row 0, and an empty list gives -1.
void CDynAbsLimitPack::FillUnits(int32_t quantity, const k220::PhysicalUnit* selected) {
    QComboBox* box = Combo(IDC_UNIT);
    if (!box)
        return;
    box->clear();
    std::vector<k220::PhysicalUnit> units;
    ListUnitsOfQuantity(quantity, units);
    int index = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        if (index < 0 && selected && k220::UnitsEqual(units[i], *selected))
            index = int(i);
        box->addItem(UnitToText(units[i]));
    }
    box->setCurrentIndex(box->count() > 0 ? std::max(index, 0) : -1);
}

bool CDynAbsLimitPack::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!m_pCell || !m_pPack)
        return true;
    // The defaults come first because the lists below take their selection from the pack's band,
    // unit and detection.
    FillDefaults();
    LimitsPack& pack = *m_pPack;

    if (QComboBox* box = Combo(IDC_BAND)) {
        std::unique_ptr<BandsXml> bands(m_pCell->GetBandsCopy());
        int selected = 0;
        for (int i = 0; bands && i < bands->BandVect.GetCount(); ++i) {
            const BandXml* band = bands->BandVect.GetAt(i);
            // The count before the insertion is the row the band is about to get: with two bands
            // already in the box, a match here is row 2.
            if (band->guid == pack.bandGuid)
                selected = box->count();
            box->addItem(band->name);
            // This list runs parallel to the rows of the box, so OnOK can turn the selected row
            // back into a guid.
            m_BandGuids.push_back(band->guid);
        }
        box->setCurrentIndex(box->count() > 0 ? selected : -1);
        // The band is shown but cannot be changed by the user; OnOK still reads the selected row.
        box->setEnabled(false);
    }

    const int32_t quantity = k220::GetUnitQuantity(pack.unit);
    FillUnits(quantity, &pack.unit);

    if (QComboBox* box = Combo(IDC_QUANTITY)) {
        std::vector<NamedCode> quantities;
        ListAllQuantities(quantities);
        int selected = 0;
        for (const NamedCode& q : quantities) {
            if (q.code == quantity)
                selected = box->count();
            box->addItem(q.text, q.code);
        }
        box->setCurrentIndex(box->count() > 0 ? selected : -1);
    }

    if (QComboBox* box = Combo(IDC_DETECT)) {
        box->addItem(g_strCommon.RMS, 1);
        box->addItem(g_strCommon.ZeroPeak, 2);
        box->addItem(g_strCommon.PeakPeak, 3);
        box->setCurrentIndex(pack.detectTp == 3 ? 2 : pack.detectTp == 2 ? 1 : 0);
    }

    // The frame lacks WS_VISIBLE and only reserves the place: the limit editor is created with its
    // geometry.
    if (QWidget* frame = GetDlgItem(IDC_EDITOR_FRAME)) {
        m_pLimitEditor =
            std::make_unique<CLimitsTool2>(RECT::FromQRect(frame->geometry()), m_pPack.get(), m_pDb, this);
        m_pLimitEditor->show();
    }
    return true;
}

void CDynAbsLimitPack::OnQuantityChange() {
    QComboBox* quantity = Combo(IDC_QUANTITY);
    if (!quantity || quantity->currentIndex() < 0)
        return;
    // The old unit belongs to another quantity, so nothing is preselected and the first unit of
    // the new quantity shows.
    FillUnits(quantity->currentData().toInt(), nullptr);
}

void CDynAbsLimitPack::OnOK() {
    if (!m_pPack || !m_pCell)
        return;
    LimitsPack& pack = *m_pPack;
    if (QComboBox* box = Combo(IDC_BAND);
        box && box->currentIndex() >= 0 && size_t(box->currentIndex()) < m_BandGuids.size())
        pack.bandGuid = m_BandGuids[size_t(box->currentIndex())];
    if (QComboBox* box = Combo(IDC_UNIT)) {
        k220::PhysicalUnit unit;
        // The unit is recovered from its displayed text, and a text that names no standard unit
        // leaves the pack's unit unchanged.
        if (FindStandardUnitByText(box->currentText(), &unit))
            pack.unit = unit;
    }
    if (QComboBox* box = Combo(IDC_DETECT); box && box->currentIndex() >= 0)
        pack.detectTp = box->currentData().toInt();
    // The limit editor's values must reach the pack before the lists below are published.
    if (m_pLimitEditor)
        m_pLimitEditor->SaveToPack();

    // The cell's packs are published as a whole: the edited pack takes the stored pack's place
    // in a new list, a new one is appended to it.
    std::vector<LimitsPackPtr> current;
    m_pCell->GetLimitPacks(current, true);
    // Both lists hold plain pointers: "current" holds the stored packs for them, and m_pPack the
    // edited one. "previous" is the list as it was, for the way back after a failure.
    std::vector<const LimitsPack*> list;
    std::vector<const LimitsPack*> previous;
    // The size stands for "not found", as no position can equal it. With packs A, B, C and B
    // edited, the list becomes A, copy, C and the index 1; for a new pack the index stays 3 and
    // the copy is appended as the fourth.
    size_t storedIndex = current.size();
    for (const LimitsPackPtr& stored : current) {
        previous.push_back(stored.get());
        if (m_pStoredPack && stored.get() == m_pStoredPack.get()) {
            storedIndex = list.size();
            list.push_back(m_pPack.get());
        } else {
            list.push_back(stored.get());
        }
    }
    if (storedIndex == current.size())
        list.push_back(m_pPack.get());
    m_pCell->SetLimitPacksFromList(list);
    // The new list must already be in the cell at this point, since the cell is what gets written.
    if (!m_pCell->InsertIntoDb()) {
        // The database has said why. The cell goes back to what its file holds and the dialog
        // stays open with the user's edits, so that OK can be tried again.
        m_pCell->SetLimitPacksFromList(previous);
        // The next OK again compares addresses, so the pointer is fetched anew from the restored
        // list. The position still fits because "previous" has the same order as "current".
        if (m_pStoredPack) {
            std::vector<LimitsPackPtr> restored;
            m_pCell->GetLimitPacks(restored, true);
            m_pStoredPack = storedIndex < restored.size() ? restored[storedIndex] : nullptr;
        }
        return;
    }
    if (!m_pStoredPack)
        m_pPack.reset();
    // Reached only once the database has accepted the cell, so IDOK tells the caller that the
    // limits are stored.
    EndDialog(IDOK);
}
