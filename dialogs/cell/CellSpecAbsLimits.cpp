/*
 * Runs a dialog page that edits the limit packs of a single cell, where a new pack is made for a
 * band that has none yet. The page works on its own copies in m_packs, and a list row stands for
 * the pack at the same index, so adding or deleting a pack refills the list. UpdateControls
 * rebuilds the boxes and the limit editor for the selected row. The boxes and check marks change
 * the pack at once, but the editor's values reach it only through CommitEditor, which must
 * therefore run before the editor is replaced or a save begins. SaveStep then compares the copies
 * with the cell's packs and replaces them if they differ.
 */
#include "dialogs/cell/CellSpecAbsLimits.h"

#include "controls/ComboboxDtUnit.h"
#include "controls/OneParamComboDlg.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimitsPack.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "graphs/dialogs/LimitTools.h"
#include "graphs/dialogs/ValueMarker.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/CellQueries.h"
#include "model/cells/CellSubType.h"
#include "model/cells/DataCell.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kList = kTab | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr int kCheckColumnWidth = 30;

// The editor frame has no WS_VISIBLE: it just marks the rectangle in which UpdateControls creates
// the limit editor.
constexpr DialogItem kItems536[] = {
    {CellSpecAbsLimits::IDC_BANDS_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 109, 8, "Bands"},
    {CellSpecAbsLimits::IDC_LIST, ControlKind::ListView,
     kTab | WS_BORDER | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 7, 17, 110, 107, ""},
    {CellSpecAbsLimits::IDC_ADD, ControlKind::PushButton, kTab, 7, 130, 53, 14, "Add"},
    {CellSpecAbsLimits::IDC_DELETE, ControlKind::PushButton, kTab, 64, 130, 53, 14, "Delete"},
    {CellSpecAbsLimits::IDC_QUANTITY_LABEL, ControlKind::Static, kShown | SS_LEFT, 125, 18, 63, 8,
     "Quantity"},
    {CellSpecAbsLimits::IDC_QUANTITY, ControlKind::ComboBox, kList, 125, 28, 62, 30, ""},
    {CellSpecAbsLimits::IDC_UNIT_LABEL, ControlKind::Static, kShown | SS_LEFT, 194, 18, 46, 8, "Unit"},
    {CellSpecAbsLimits::IDC_UNIT, ControlKind::ComboBox, kList, 194, 28, 48, 30, ""},
    {CellSpecAbsLimits::IDC_DETECT_LABEL, ControlKind::Static, kShown | SS_LEFT, 248, 18, 66, 8,
     "Detect Type"},
    {CellSpecAbsLimits::IDC_DETECT, ControlKind::ComboBox, kList, 248, 28, 48, 30, ""},
    {CellSpecAbsLimits::IDC_EDITOR_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 128, 49, 255, 30,
     ""},
};
constexpr DialogTemplate kTemplate536{"", WS_CHILD, 404, 151, "MS Shell Dlg", 8, kItems536};

// The flag is inverted: ignore 0 means the pack is in use and its row is checked.
bool PackUsed(const LimitsPack& pack) {
    return pack.ignore == 0;
}

// The packs by name, UTF-16 code units, case-sensitive; equal names keep their order.
void SortByName(std::vector<LimitsPack*>& packs) {
    // By code units "Band 10" comes before "Band 2", and "Z" before "a".
    std::stable_sort(packs.begin(), packs.end(),
                     [](const LimitsPack* a, const LimitsPack* b) { return a->name < b->name; });
}

// Takes every pack out of the list, which no longer owns them.
std::vector<LimitsPack*> TakeAll(LimPackVect& list) {
    std::vector<LimitsPack*> packs;
    QMutexLocker lock(&list.limVect.GetLock());
    // Each pass takes out the first entry until none is left; null entries are dropped. The caller
    // then holds the only pointers to the packs and must put them back or delete them.
    while (list.limVect.GetCount() > 0) {
        LimitsPack* pack = list.limVect.GetAt(0);
        list.limVect.Remove(pack);
        if (pack)
            packs.push_back(pack);
    }
    return packs;
}

// Appends in the given order and hands the packs to the list. It does not clear anything, so the
// callers empty the list first.
void PutAll(LimPackVect& list, const std::vector<LimitsPack*>& packs) {
    QMutexLocker lock(&list.limVect.GetLock());
    for (LimitsPack* pack : packs)
        list.limVect.Add(pack);
}

} // namespace

BEGIN_MESSAGE_MAP(CellSpecAbsLimits, Dialog)
ON_BN_CLICKED(CellSpecAbsLimits::IDC_ADD, OnAdd)
ON_BN_CLICKED(CellSpecAbsLimits::IDC_DELETE, OnDelete)
ON_CBN_SELCHANGE(CellSpecAbsLimits::IDC_QUANTITY, OnQuantityBox)
ON_CBN_SELCHANGE(CellSpecAbsLimits::IDC_UNIT, OnUnitBox)
ON_CBN_SELCHANGE(CellSpecAbsLimits::IDC_DETECT, OnDetectBox)
ON_MESSAGE(WM_LIMTOOL_CHANGED, OnLimitToolChanged)
END_MESSAGE_MAP()

CellSpecAbsLimits::CellSpecAbsLimits(CDataCellDlg* dialog, std::vector<CDataCell*>* cells)
    : Dialog(&kTemplate536, nullptr), m_dialog(dialog), m_cells(cells) {}

CellSpecAbsLimits::~CellSpecAbsLimits() {
    // The editor works on a pack inside m_packs, so it must be gone before that member deletes the
    // packs.
    DestroyEditor();
    // m_packs deletes the packs the page still owns.
}

void CellSpecAbsLimits::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

// Null when several cells are chosen. LoadPacks then loads nothing and UpdateControls hides the
// boxes, so packs can be edited for a single cell only.
CDataCell* CellSpecAbsLimits::OnlyCell() const {
    return m_cells && m_cells->size() == 1 ? m_cells->front() : nullptr;
}

// Null without a host dialog, or when the page it returns is missing or of another class. The
// callers must cope with that.
CellBands* CellSpecAbsLimits::BandsPage() const {
    return m_dialog ? dynamic_cast<CellBands*>(m_dialog->GetPage(CellPageKind::Bands)) : nullptr;
}

// --- Initialisation ---

bool CellSpecAbsLimits::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!m_cells || m_cells->empty())
        return true;
    // Runs on both paths below, and before UpdateControls, which needs the current bands to decide
    // whether Add is enabled.
    RefillBandList();
    if (m_initialised) {
        // Shown again: the packs keep the user's edits; only the bands may have changed.
        UpdateControls();
        return true;
    }
    GetDlgItem(IDC_BANDS_LABEL)->setProperty("text", QString(g_strBands.Bands));
    GetDlgItem(IDC_QUANTITY_LABEL)->setProperty("text", QString(g_strCommon.Quantity));
    GetDlgItem(IDC_UNIT_LABEL)->setProperty("text", QString(g_strCommon.Unit));
    GetDlgItem(IDC_DETECT_LABEL)->setProperty("text", QString(g_strCommon.DetectType));
    m_add = qobject_cast<QPushButton*>(GetDlgItem(IDC_ADD));
    m_delete = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
    m_add->setText(g_strCommon.Add);
    m_delete->setText(g_strCommon.Delete);
    m_quantity = qobject_cast<QComboBox*>(GetDlgItem(IDC_QUANTITY));
    m_detect = qobject_cast<QComboBox*>(GetDlgItem(IDC_DETECT));
    // The template's plain combo box gives way to one that holds units, since FillUnitBox and
    // OnUnitBox need AddUnit and GetSelectedUnit.
    m_unit = ReplaceDialogControl(GetDlgItem(IDC_UNIT), new CComboboxDtUnit);

    m_list = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_LIST));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Use"), QStringLiteral("Name of Limits Pack")});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, kCheckColumnWidth);
    // The client area by the template's rectangle: the viewport is laid out only once shown.
    m_list->setColumnWidth(1, std::max(0, m_list->contentsRect().width() - kCheckColumnWidth));
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnListItemChanged(item, column); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& now, const QItemSelection& before) {
                OnListSelectionChanged(now, before);
            });

    LoadPacks();
    FillList();
    // Must be set before the first row is selected: the list handlers return early while it is
    // false, and the controls of that row would not be filled. An empty list raises no selection
    // change, hence the direct call.
    m_initialised = true;
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    else
        UpdateControls();
    return true;
}

// Without a bands page m_bands keeps what it had.
void CellSpecAbsLimits::RefillBandList() {
    if (CellBands* bands = BandsPage())
        bands->GetBandNames(m_bands, false);
}

void CellSpecAbsLimits::SortPacks() {
    std::vector<LimitsPack*> packs = TakeAll(m_packs);
    SortByName(packs);
    PutAll(m_packs, packs);
}

void CellSpecAbsLimits::LoadPacks() {
    // Drops the page's copies together with any edits in them, which is why OnInitDialog calls
    // this on the first showing only.
    m_packs.limVect.RemoveAll();
    if (CDataCell* cell = OnlyCell()) {
        std::vector<LimitsPackPtr> stored;
        cell->GetLimitPacks(stored, true);
        std::vector<LimitsPack*> copies;
        for (const LimitsPackPtr& pack : stored) {
            if (!pack)
                continue;
            copies.push_back(CopyLimitsPack(*pack).release());
        }
        // Sorting happens on loading. Later OnAdd puts a new pack next to the selected one, so the
        // list need not stay in name order.
        SortByName(copies);
        PutAll(m_packs, copies);
    }
    ConvertPackUnits();
}

void CellSpecAbsLimits::ConvertPackUnits() {
    k220::PhysicalUnit display;
    if (!m_dialog || !m_dialog->GetCellsDisplayUnit(display) || k220::IsUnitUndefined(display))
        return;
    QMutexLocker lock(&m_packs.limVect.GetLock());
    for (int i = 0; i < m_packs.limVect.GetCount(); ++i) {
        LimitsPack* pack = m_packs.limVect.GetAt(i);
        double factor = 1.0;
        double offset = 0.0;
        // A pack without a unit, or whose unit can't be converted to the display unit, keeps both
        // its unit and its values.
        if (!pack || k220::IsUnitUndefined(pack->unit) ||
            !k220::GetUnitConversion(pack->unit, display, factor, offset))
            continue;
        QMutexLocker values(&pack->limits.GetLock());
        // The conversion is linear with an offset. From °C to °F, with factor 1.8 and offset 32, a
        // limit of 100 becomes 212.
        for (int v = 0; v < pack->limits.GetCount(); ++v)
            if (SDS_DOUBLE* value = pack->limits.GetAt(v))
                value->dVal = factor * value->dVal + offset;
        // Unit and values must change together; otherwise a later call would convert the same
        // values a second time.
        pack->unit = display;
    }
}

void CellSpecAbsLimits::FillList() {
    // Setting a check state raises itemChanged, and the flag makes OnListItemChanged ignore it
    // while rows are built. No row is selected afterwards, so the callers select one or refresh
    // the controls themselves.
    m_filling = true;
    m_list->clear();
    for (int i = 0; i < m_packs.limVect.GetCount(); ++i) {
        const LimitsPack* pack = m_packs.limVect.GetAt(i);
        auto* item = new QTreeWidgetItem(m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, PackUsed(*pack) ? Qt::Checked : Qt::Unchecked);
        item->setText(1, pack->name);
        item->setData(0, Qt::UserRole, i);
    }
    m_filling = false;
}

// --- The controls of the selected pack ---

LimitsPack* CellSpecAbsLimits::SelectedPack() const {
    if (!m_list)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Anything but exactly one selected row gives no pack. The index test below covers a list and
    // m_packs of different lengths. The pack returned still belongs to m_packs.
    if (selected.size() != 1)
        return nullptr;
    const int index = m_list->indexOfTopLevelItem(selected.front());
    return index >= 0 && index < m_packs.limVect.GetCount() ? m_packs.limVect.GetAt(index) : nullptr;
}

// The label is looked up by its id, the box is passed in by the caller. A missing one is skipped
// and the other still updated.
void CellSpecAbsLimits::ShowPair(int labelId, QWidget* box, bool show, bool enable) {
    for (QWidget* w : {GetDlgItem(labelId), box}) {
        if (!w)
            continue;
        w->setVisible(show);
        w->setEnabled(enable);
    }
}

void CellSpecAbsLimits::FillUnitBox(LimitsPack& pack) {
    m_unit->ClearUnits();
    // The units depend on the chosen quantity, so without one there is nothing to offer and the
    // unit box is hidden.
    const bool selected = m_quantity->currentIndex() >= 0;
    if (!OnlyCell() || !selected) {
        ShowPair(IDC_UNIT_LABEL, m_unit, false, false);
        return;
    }
    std::vector<k220::PhysicalUnit> units;
    ListUnitsOfQuantity(m_quantity->currentData().toInt(), units);
    int index = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        m_unit->AddUnit(units[i]);
        if (index < 0 && k220::UnitsEqual(units[i], pack.unit))
            index = int(i);
    }
    // The pack's unit does not belong to the chosen quantity, as happens after the user picks
    // another quantity. The pack then takes the first unit listed, and its limit values stay as
    // they are.
    if (index < 0 && !units.empty()) {
        pack.unit = units.front();
        index = 0;
    }
    m_unit->setCurrentIndex(index);
    ShowPair(IDC_UNIT_LABEL, m_unit, true, PackUsed(pack));
}

void CellSpecAbsLimits::UpdateControls() {
    if (!m_list)
        return;
    CDataCell* cell = OnlyCell();
    LimitsPack* pack = cell ? SelectedPack() : nullptr;

    m_quantity->clear();
    if (pack) {
        std::vector<NamedCode> quantities;
        ListCellQuantities(cell, quantities);
        const int32_t wanted = k220::GetUnitQuantity(pack->unit);
        int index = -1;
        // A quantity that the cell does not offer leaves the index at -1, so nothing is selected
        // and FillUnitBox hides the unit box.
        for (const NamedCode& q : quantities) {
            if (index < 0 && q.code == wanted)
                index = m_quantity->count();
            m_quantity->addItem(q.text, q.code);
        }
        m_quantity->setCurrentIndex(index);
        ShowPair(IDC_QUANTITY_LABEL, m_quantity, true, PackUsed(*pack));
        // Must follow the selection in the quantity box, because FillUnitBox reads the quantity
        // from there.
        FillUnitBox(*pack);

        const CellBands* bands = BandsPage();
        // For a band of detection type 7 the entries carry the "max" names, but the codes 1 to 3
        // behind them are the same. Without a bands page the type counts as 0 and the plain names
        // are used.
        const bool maxLine = (bands ? bands->GetBandDetectType(pack->bandGuid) : 0) == 7;
        m_detect->clear();
        m_detect->addItem(maxLine ? g_strCommon.MaxRms : g_strCommon.RMS, 1);
        m_detect->addItem(maxLine ? g_strCommon.MaxZeroPeak : g_strCommon.ZeroPeak, 2);
        m_detect->addItem(maxLine ? g_strCommon.MaxPeakPeak : g_strCommon.PeakPeak, 3);
        // Type 3 selects index 2 and type 2 index 1; any other value is shown as the first entry,
        // without changing the pack.
        m_detect->setCurrentIndex(pack->detectTp == 3 ? 2 : pack->detectTp == 2 ? 1 : 0);
        ShowPair(IDC_DETECT_LABEL, m_detect, true, PackUsed(*pack));
    } else {
        ShowPair(IDC_QUANTITY_LABEL, m_quantity, false, false);
        m_unit->ClearUnits();
        ShowPair(IDC_UNIT_LABEL, m_unit, false, false);
        ShowPair(IDC_DETECT_LABEL, m_detect, false, false);
    }

    // The old editor goes without being saved. A caller that wants to keep its values must call
    // CommitEditor first.
    DestroyEditor();
    if (QWidget* frame = GetDlgItem(IDC_EDITOR_FRAME); pack && frame) {
        // The editor gets the pack itself, not a copy, so the pack must not be deleted while this
        // editor exists.
        m_editor =
            std::make_unique<CLimitsTool2>(RECT::FromQRect(frame->geometry()), pack, cell->GetDb(), this);
        m_editor->setEnabled(PackUsed(*pack));
        m_editor->show();
    }

    m_delete->setEnabled(!m_list->selectedItems().isEmpty());
    // Add is available while at least one band has no pack. With three bands and packs for two of
    // them it is enabled; with no bands at all it is disabled.
    const bool free = std::any_of(m_bands.begin(), m_bands.end(), [this](const BandNameGuid& band) {
        for (int i = 0; i < m_packs.limVect.GetCount(); ++i)
            if (m_packs.limVect.GetAt(i)->bandGuid == band.second)
                return false;
        return true;
    });
    m_add->setEnabled(free);
}

// Switches the existing controls without rebuilding them, so values typed into the editor but not
// yet committed survive a click on the check box.
void CellSpecAbsLimits::EnablePackControls(bool enable) {
    for (int id : {IDC_QUANTITY_LABEL, IDC_QUANTITY, IDC_UNIT_LABEL, IDC_UNIT, IDC_DETECT_LABEL, IDC_DETECT})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enable);
    if (m_editor)
        m_editor->setEnabled(enable);
}

void CellSpecAbsLimits::CommitEditor() {
    if (m_editor)
        m_editor->SaveToPack();
}

void CellSpecAbsLimits::DestroyEditor() {
    if (m_editor) {
        m_editor->DestroyWindow();
        m_editor.reset();
    }
}

// --- The list ---

void CellSpecAbsLimits::OnListItemChanged(QTreeWidgetItem* item, int column) {
    // The list also reports changes that the page makes itself while filling, and changes of the
    // name column; neither is a click on a check box.
    if (!m_initialised || m_filling || column != 0 || !item)
        return;
    const int index = m_list->indexOfTopLevelItem(item);
    LimitsPack* pack =
        index >= 0 && index < m_packs.limVect.GetCount() ? m_packs.limVect.GetAt(index) : nullptr;
    if (!pack)
        return;
    const int32_t ignore = item->checkState(0) == Qt::Checked ? 0 : 1;
    if (ignore == pack->ignore)
        return;
    pack->ignore = ignore;
    // A row's box can be clicked without the row being the selected one. The controls belong to
    // the selected pack and must not react to another.
    if (pack == SelectedPack())
        EnablePackControls(ignore == 0);
}

void CellSpecAbsLimits::OnListSelectionChanged(const QItemSelection& selected,
                                               const QItemSelection& deselected) {
    if (!m_initialised || m_filling)
        return;
    // The editor still holds the pack of the row just left, so its values are saved before
    // UpdateControls replaces it. With nothing deselected there is no row being left.
    if (!deselected.isEmpty())
        CommitEditor();
    (void)selected;
    UpdateControls();
}

bool CellSpecAbsLimits::eventFilter(QObject* watched, QEvent* event) {
    // The Delete key in the list acts like the Delete button. Returning true stops the list from
    // handling the key as well.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

// --- Commands ---

bool CellSpecAbsLimits::ChooseFreeBand(BandNameGuid& band) {
    // Each option carries the band's index in m_bands, not its place in the shown list. If the
    // second of three bands has a pack, the options carry 0 and 2.
    std::vector<StrIntPair> options;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        bool packed = false;
        for (int p = 0; p < m_packs.limVect.GetCount(); ++p)
            packed = packed || m_packs.limVect.GetAt(p)->bandGuid == m_bands[i].second;
        if (!packed)
            options.push_back({m_bands[i].first, int32_t(i)});
    }
    if (options.empty())
        return false;
    OneParamComboStrIntDlg dlg(g_strLimitsPack.SelectBand, g_strBands.Band, &options, options.front().value,
                               this);
    // The index is checked against m_bands before it is used. On every false return the caller's
    // band is left untouched.
    if (dlg.DoModal() != IDOK || dlg.m_Chosen < 0 || size_t(dlg.m_Chosen) >= m_bands.size())
        return false;
    band = m_bands[size_t(dlg.m_Chosen)];
    return true;
}

void CellSpecAbsLimits::OnAdd() {
    CDataCell* cell = OnlyCell();
    if (!cell || !cell->IsSpecType() || !m_list)
        return;
    if (m_bands.empty()) {
        ShowMessageBox(this, g_strLimitsPack.Msg_NotFoundBands, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    const k220::PhysicalUnit unit = cell->GetUnit();
    BandNameGuid band;
    if (!ChooseFreeBand(band))
        return;
    int place = 0;
    // The new pack goes right below the selected row: with row 2 selected it is placed at 3, which
    // may also be the end. Without a selection it goes to the top.
    if (QTreeWidgetItem* first = m_list->selectedItems().value(0)) {
        place = m_list->indexOfTopLevelItem(first) + 1;
        if (place > m_packs.limVect.GetCount())
            place = 0;
    }
    I_Db* db = cell->GetDb();
    const std::vector<SeverityRec> levels = db ? db->GetSeverityLevels() : std::vector<SeverityRec>{};
    // A new pack is built with the Id of the first severity level, so without a database or levels
    // nothing is added.
    if (levels.empty())
        return;
    std::unique_ptr<LimitsPack> pack;
    if (BuildLimitsPack(pack, band.first, band.second, QString(), unit, 1, {}, {levels.front().Id}, 0)) {
        pack->type = 0;
        // The editor is about to be replaced, and its values would be lost. The pointer it holds
        // stays valid, since the packs below are only taken out and put back.
        CommitEditor();
        // PutAll can only append, so inserting in the middle means taking the packs out and adding
        // them all again.
        std::vector<LimitsPack*> packs = TakeAll(m_packs);
        packs.insert(packs.begin() + place, pack.release());
        PutAll(m_packs, packs);
        FillList();
        m_list->setCurrentItem(m_list->topLevelItem(place));
        m_list->setFocus();
        UpdateControls();
    }
    NotifyChanged();
}

void CellSpecAbsLimits::OnDelete() {
    if (!m_list)
        return;
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return;
    if (ShowMessageBox(this, g_strLimitsPack.Msg_DeleteLimPck, g_strCommon.Warning,
                       MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // Saves the shown values and then removes the editor, which must not outlive the pack it
    // points to.
    CommitEditor();
    DestroyEditor();
    {
        QMutexLocker lock(&m_packs.limVect.GetLock());
        // Goes from the highest row down, so that the remaining indexes stay valid. Deleting row 1
        // before row 3 would move the latter to index 2.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            m_packs.limVect.RemoveAt(*it);
    }
    FillList();
    if (m_packs.limVect.GetCount() == 0) {
        UpdateControls();
    } else {
        // Selects the row that moved into the gap, or the last one. With four packs, deleting row
        // 1 selects row 1 again, and deleting row 3 selects row 2.
        const int row = std::min(rows.front(), m_list->topLevelItemCount() - 1);
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_list->setFocus();
        UpdateControls();
    }
    NotifyChanged();
}

void CellSpecAbsLimits::OnQuantityBox() {
    NotifyChanged();
    // Refilling the unit box may also change the pack's unit, when the old one does not belong to
    // the new quantity.
    if (LimitsPack* pack = OnlyCell() ? SelectedPack() : nullptr)
        FillUnitBox(*pack);
}

void CellSpecAbsLimits::OnUnitBox() {
    NotifyChanged();
    LimitsPack* pack = SelectedPack();
    // Unlike ConvertPackUnits, this handler leaves the limit values alone: a stored 10 stays 10
    // and is read in the new unit.
    const k220::PhysicalUnit unit = m_unit->GetSelectedUnit();
    if (pack && !k220::IsUnitUndefined(unit))
        pack->unit = unit;
}

void CellSpecAbsLimits::OnDetectBox() {
    NotifyChanged();
    LimitsPack* pack = SelectedPack();
    if (pack && m_detect->currentIndex() >= 0)
        pack->detectTp = m_detect->currentData().toInt();
}

// Tells the dialog that something changed, nothing more: the new values stay in the editor until
// CommitEditor runs.
intptr_t CellSpecAbsLimits::OnLimitToolChanged(uintptr_t, intptr_t) {
    NotifyChanged();
    return 0;
}

void CellSpecAbsLimits::NotifyChanged() {
    if (m_dialog)
        m_dialog->OnPageChanged();
}

// --- Leaving, saving and templates ---

bool CellSpecAbsLimits::CanLeave() {
    // Showing the page again rebuilds the editor from the pack, so values not saved here would
    // disappear. Leaving is never refused.
    CommitEditor();
    return true;
}

void CellSpecAbsLimits::PrepareSave() {
    CommitEditor();
}

bool CellSpecAbsLimits::SaveStep(int& changed, I_InfoWnd* progress, double from, double to) {
    (void)progress, (void)from, (void)to;
    Apply(changed);
    // Only the cells in memory change: their rows are written by the dialog.
    return true;
}

void CellSpecAbsLimits::Apply(int& changed) {
    changed = 0;
    if (!m_cells || m_cells->empty() || !m_cells->front())
        return;
    // The editor was committed on the GUI thread (PrepareSave): the worker reads no control.
    CDataCell* cell = m_cells->front();
    std::vector<LimitsPackPtr> stored;
    cell->GetLimitPacks(stored, true);
    bool same = false;
    {
        // The lock covers the whole comparison and ends with this block, before the same list is
        // passed to ReplaceLimitPacks.
        QMutexLocker lock(&m_packs.limVect.GetLock());
        if (int(stored.size()) == m_packs.limVect.GetCount()) {
            same = true;
            // With equal counts, each stored pack needs a partner with the same guid and equal
            // content. Position is not compared, so the sorting by name in LoadPacks does not
            // count as a change.
            for (const LimitsPackPtr& pack : stored) {
                const LimitsPack* mine = nullptr;
                for (int i = 0; i < m_packs.limVect.GetCount() && !mine; ++i)
                    if (m_packs.limVect.GetAt(i)->guid == pack->guid)
                        mine = m_packs.limVect.GetAt(i);
                if (!mine || !LimitsPackEquals(pack.get(), mine)) {
                    same = false;
                    break;
                }
            }
        }
    }
    if (same)
        return;
    cell->ReplaceLimitPacks(m_packs);
    changed = 1;
}

int CellSpecAbsLimits::SaveAsTemplate(LimPackVect* packs) {
    if (!packs)
        return 0;
    packs->limVect.RemoveAll();
    // Brings the values still in the editor into the packs, so that the template gets what the
    // user sees.
    CommitEditor();
    QMutexLocker lock(&m_packs.limVect.GetLock());
    for (int i = 0; i < m_packs.limVect.GetCount(); ++i)
        packs->limVect.Add(CopyLimitsPack(*m_packs.limVect.GetAt(i)).release());
    return 1;
}

int CellSpecAbsLimits::ApplyTemplate(LimPackVect* packs) {
    if (!packs)
        return 0;
    // The editor points into the packs that the next line removes, so it goes first. Its values
    // are dropped, because the template replaces all packs.
    DestroyEditor();
    m_packs.limVect.RemoveAll();
    std::vector<LimitsPack*> copies;
    {
        // The template's packs are copied, so it stays complete and later edits on the page do not
        // reach it.
        QMutexLocker lock(&packs->limVect.GetLock());
        for (int i = 0; i < packs->limVect.GetCount(); ++i)
            if (const LimitsPack* pack = packs->limVect.GetAt(i))
                copies.push_back(CopyLimitsPack(*pack).release());
    }
    SortByName(copies);
    PutAll(m_packs, copies);
    RefillBandList();
    if (m_list) {
        FillList();
        // The rows show only names and check marks, so converting after FillList is fine. It must
        // come before a row is selected, because that creates the editor with the pack's values.
        ConvertPackUnits();
        if (m_list->topLevelItemCount() > 0)
            m_list->setCurrentItem(m_list->topLevelItem(0));
        // A template without packs causes no selection change, so this call is what hides the
        // boxes then.
        UpdateControls();
    } else {
        ConvertPackUnits();
    }
    return 1;
}

// Without a pack list in the set, ApplyTemplate returns early and the page keeps its packs.
void CellSpecAbsLimits::ReadTemplate(XmlSubtypePar& set) {
    ApplyTemplate(set.LimitPacks);
}

void CellSpecAbsLimits::WriteTemplate(XmlSubtypePar& set) {
    SaveAsTemplate(set.LimitPacks);
}

std::unique_ptr<ICellDlgPage> CreateCellSpecAbsLimitsPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    return std::make_unique<CellSpecAbsLimits>(&dialog, dialog.GetCellsPtr());
}
