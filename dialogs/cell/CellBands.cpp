/*
 * Shows the bands of one cell in an editable grid and writes the edited rows back to the cell or
 * to a template. A row's branch id, kept as the tag of its last column, separates the cell's own
 * bands (negative) from inherited ones (zero or more), and nearly every step branches on that
 * sign. On saving, PrepareSave must copy the rows before ApplyBands runs, because ApplyToCell
 * works on that copy alone. Own rows then become the cell's bands, while inherited rows only
 * contribute the guids of those switched off. Limit packs refer to bands by guid, so deleting or
 * switching off a band checks the packs first.
 */
#include "dialogs/cell/CellBands.h"

#include "controls/ComboPropertyItems.h"
#include "controls/ListSelection.h"
#include "controls/OneParamDlg.h"
#include "controls/PropertyItems.h"
#include "core/NumericUtils.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/BandQueries.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/CellSubType.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"

#include <QPushButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems537[] = {
    {CellBands::IDC_DELETE, ControlKind::PushButton, kTab | WS_DISABLED, 349, 131, 50, 14, "Delete"},
    {CellBands::IDC_ADD, ControlKind::PushButton, kTab, 295, 131, 50, 14, "Add"},
    {CellBands::IDC_GRID_PLACEHOLDER, ControlKind::Static, WS_CHILD, 7, 7, 392, 119, ""},
};
constexpr DialogTemplate kTemplate537{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems537};

// The columns, left to right.
enum Column { ColUsed, ColName, ColMin, ColMax, ColDetect, ColUnit, ColInherited, ColumnCount };

// The titles head the columns and also name the items in each row. FindRowItem searches by them,
// so two columns with the same title would make it return the left one for both.
QString ColumnTitle(int column) {
    switch (column) {
    case ColUsed:
        return g_strCommon.Used;
    case ColName:
        return g_strCommon.Name;
    case ColMin:
        return g_strCommon.Min;
    case ColMax:
        return g_strCommon.Max;
    case ColDetect:
        return g_strCommon.DetectType;
    case ColUnit:
        return g_strCommon.Unit;
    default:
        return g_strCommon.InheritedFroml;
    }
}

std::vector<PropertyGridColumn> GridColumns() {
    // The widths are fractions of the whole in the order of the Column enum, and they add up to 1.
    // A new column needs its share here and the others reduced to match.
    static constexpr double kShares[ColumnCount] = {0.09, 0.26, 0.1, 0.1, 0.172, 0.1, 0.178};
    std::vector<PropertyGridColumn> columns;
    for (int c = 0; c < ColumnCount; ++c)
        columns.push_back({kShares[c], ColumnTitle(c)});
    return columns;
}

std::vector<TextDataOption> DetectOptions() {
    // The numbers are the values kept in detectTp, not list positions, so the entries may be
    // reordered but not renumbered.
    return {{g_strCommon.RMS, 1}, {g_strCommon.MAX_LINE, 7}};
}

std::vector<TextDataOption> UnitOptions() {
    std::vector<TextDataOption> options;
    for (int32_t code = 1; code <= 5; ++code)
        options.push_back({GetBandUnitText(code), code});
    return options;
}

// The guid occurs in the ignored-inherited text, whatever surrounds it.
bool ListedIn(const QString& ignored, const QString& guid) {
    // Every string contains the empty one, so without the first test a band without a guid would
    // count as ignored.
    return !guid.isEmpty() && ignored.contains(guid);
}

// Gives null for a missing row, a row that is too short and an item of another type alike, so
// callers need a single test.
template <class T> T* ItemAt(const PropertyGridRow* row, int column) {
    return row && column < int(row->m_cells.size()) ? dynamic_cast<T*>(row->m_cells[size_t(column)])
                                                    : nullptr;
}

bool HasPackForBand(LimPackVect* packs, const QString& guid) {
    if (!packs || guid.isEmpty())
        return false;
    // The lock is held for the whole walk because both the count and the pack pointers come from
    // the guarded list.
    QMutexLocker lock(&packs->limVect.GetLock());
    for (int i = 0; i < packs->limVect.GetCount(); ++i)
        if (const LimitsPack* pack = packs->limVect.GetAt(i); pack && pack->bandGuid == guid)
            return true;
    return false;
}

} // namespace

bool CompareBandNames(const BandXml* a, const BandXml* b) {
    // QString orders by UTF-16 code units.
    return a->name < b->name;
}

BEGIN_MESSAGE_MAP(CellBands, Dialog)
ON_BN_CLICKED(CellBands::IDC_ADD, OnAdd)
ON_BN_CLICKED(CellBands::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

CellBands::CellBands(CDataCellDlg* dialog, std::vector<CDataCell*>* cells)
    : Dialog(&kTemplate537, nullptr), m_dialog(dialog),
      m_cell(cells && !cells->empty() ? cells->front() : nullptr) {}

// The grid ends here while the page it calls back is still whole. Qt takes a deleted child off its
// parent's list, so the base destructor does not delete it again.
CellBands::~CellBands() {
    delete m_grid;
}

void CellBands::OnCancel() {
    if (m_dialog)
        m_dialog->EndDialog(IDCANCEL);
}

bool CellBands::OnInitDialog() {
    Dialog::OnInitDialog();
    // A second pass would create another grid, and the edits made in the first would no longer be
    // reachable.
    if (m_initialised)
        return true;
    m_add = qobject_cast<QPushButton*>(GetDlgItem(IDC_ADD));
    m_delete = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
    m_add->setText(g_strCommon.Add);
    m_delete->setText(g_strCommon.Delete);

    // The static control is never shown; it only supplies the rectangle in which the grid is
    // created.
    QWidget* placeholder = GetDlgItem(IDC_GRID_PLACEHOLDER);
    m_grid = new CPropertyGridMultiColCtrl(RECT::FromQRect(placeholder->geometry()), this, GridColumns(), 0);
    if (m_cell) {
        m_grid->RemoveAll();
        // The cell's own bands, the switched-off ones too, and what its branches hand down;
        // the cell's own ignored list only clears the boxes.
        std::vector<std::unique_ptr<BandXml>> bands;
        CollectInheritedBands(m_cell, bands, 1, 1);
        // The stable sort leaves bands of the same name in the order in which they were collected.
        std::stable_sort(bands.begin(), bands.end(),
                         [](const auto& a, const auto& b) { return CompareBandNames(a.get(), b.get()); });
        AddRowsOf(bands);
    }
    m_grid->viewport()->update();
    // The call-back is set after the rows are in place, so filling the grid cannot call into a
    // half-built page. The button state is therefore set by hand on the next line.
    m_grid->SetCallBack(this);
    OnSelectionChanged();
    m_initialised = true;
    return true;
}

// Appends one row per band, keeping the order given. The box is ticked only if the guid is not in
// the cell's ignored list and the band's own ignore flag is 0, so either one is enough to clear
// it.
void CellBands::AddRowsOf(std::vector<std::unique_ptr<BandXml>>& bands) {
    const QString ignored = m_cell->GetIgnoredInheritedBands();
    for (const auto& band : bands)
        if (band)
            AddBandRow(int(m_grid->Rows().size()), band->guid,
                       !ListedIn(ignored, band->guid) && band->ignore == 0, band->name, band->min, band->max,
                       band->detectTp, band->unit, band->branchId);
}

void CellBands::AddBandRow(int position, const QString& guid, bool used, const QString& name, double min,
                           double max, int32_t detectTp, int32_t unit, int32_t branchId) {
    // Gives up without a message when the grid, the cell or its database is missing. OnAdd notices
    // this by comparing the row count.
    if (!m_grid || !m_cell || !m_cell->GetDb())
        return;
    // A band of the cell itself comes with branch id -1 and is expected to find no branch, which
    // gives 1 as the last row argument and an empty path in the last column.
    CBranch* branch = m_cell->GetDb()->FindTreeItem(branchId);
    auto* row = new PropertyGridRow(position, guid, 0, branch ? 0 : 1);
    // The cells must be added in the order of the Column enum, because CopyRows and ItemAt fetch
    // them by position.
    row->AddCell(new CCheckBoxProperty(m_grid, ColumnTitle(ColUsed), used ? 1 : 0));
    row->AddCell(new CEditTextProperty(m_grid, ColumnTitle(ColName), name, 1, nullptr));
    row->AddCell(new CEditDblProperty(m_grid, ColumnTitle(ColMin), min, 0.0, kMaxLimit, nullptr));
    row->AddCell(new CEditDblProperty(m_grid, ColumnTitle(ColMax), max, 0.0, kMaxLimit, nullptr));
    auto* detect = new CComboTextDataProperty(m_grid, ColumnTitle(ColDetect), DetectOptions(), 0, nullptr);
    detect->SelectValue(detectTp);
    row->AddCell(detect);
    auto* units = new CComboTextDataProperty(m_grid, ColumnTitle(ColUnit), UnitOptions(), 0, nullptr);
    units->SelectValue(unit);
    row->AddCell(units);
    // The branch id is stored as this item's tag. CopyRows reads it back from there, and it is all
    // that tells an own row from an inherited one later on.
    row->AddCell(new CStaticProperty(m_grid, ColumnTitle(ColInherited),
                                     branch ? GetTreeItemPath(branch, true) : QString(), branchId, 1));
    m_grid->InsertItem(row, position);
}

// --- Reading the rows back ---

std::vector<CellBands::RowCopy> CellBands::CopyRows() const {
    std::vector<RowCopy> rows;
    if (!m_grid)
        return rows;
    for (const PropertyGridRow* row : m_grid->Rows()) {
        auto* used = ItemAt<CCheckBoxProperty>(row, ColUsed);
        auto* name = ItemAt<CEditTextProperty>(row, ColName);
        auto* min = ItemAt<CEditDblProperty>(row, ColMin);
        auto* max = ItemAt<CEditDblProperty>(row, ColMax);
        auto* detect = ItemAt<CComboTextDataProperty>(row, ColDetect);
        auto* unit = ItemAt<CComboTextDataProperty>(row, ColUnit);
        auto* from = ItemAt<CStaticProperty>(row, ColInherited);
        // A row lacking one of the seven items is left out as a whole, so no band is ever built
        // from default values.
        if (!used || !name || !min || !max || !detect || !unit || !from)
            continue;
        rows.push_back({row->m_key, used->m_checked != 0, name->GetText(), min->GetValue(), max->GetValue(),
                        detect->GetValue(), unit->GetValue(), from->m_tag});
    }
    return rows;
}

std::vector<std::unique_ptr<BandXml>> CellBands::BandsOf(const std::vector<RowCopy>& rows, bool own) {
    std::vector<std::unique_ptr<BandXml>> bands;
    for (const RowCopy& row : rows) {
        // With own true, a row with branch id -1 is kept and one with 12 is skipped; with own
        // false it is the reverse.
        if ((row.branchId < 0) != own)
            continue;
        auto band = std::make_unique<BandXml>();
        band->guid = row.guid;
        band->ignore = row.used ? 0 : 1;
        band->name = row.name;
        band->min = row.min;
        band->max = row.max;
        band->detectTp = row.detectTp;
        band->unit = row.unit;
        // branchId keeps -1: whatever is written back is the cell's own.
        bands.push_back(std::move(band));
    }
    return bands;
}

// --- Services for the dialog and the limits page ---

void CellBands::GetBandNames(std::vector<BandNameGuid>& out, bool all) const {
    // The names come from the live grid, so bands added or renamed but not yet saved are included.
    out.clear();
    if (!m_grid)
        return;
    for (const PropertyGridRow* row : m_grid->Rows()) {
        auto* name = dynamic_cast<CEditTextProperty*>(FindRowItem(row, ColumnTitle(ColName)));
        if (!name)
            continue;
        auto* used = dynamic_cast<CCheckBoxProperty*>(FindRowItem(row, ColumnTitle(ColUsed)));
        if (all || (used && used->m_checked))
            out.emplace_back(name->GetText(), row->m_key);
    }
}

// Reads the live grid as well, so the answer follows the combo box at once, before anything is
// saved.
int32_t CellBands::GetBandDetectType(const QString& guid) const {
    if (!m_grid)
        return 0;
    for (const PropertyGridRow* row : m_grid->Rows())
        if (row && row->m_key == guid)
            if (auto* detect =
                    dynamic_cast<CComboTextDataProperty*>(FindRowItem(row, ColumnTitle(ColDetect))))
                return detect->GetValue();
    return 0;
}

IPropertyItem* CellBands::FindRowItem(const PropertyGridRow* row, const QString& title) {
    if (!row)
        return nullptr;
    for (IPropertyItem* item : row->m_cells)
        if (item && item->GetName() == title)
            return item;
    return nullptr;
}

bool CellBands::PackUsesBand(const QString& guid) const {
    return m_dialog && HasPackForBand(m_dialog->GetSpecAbsLimitsBands(), guid);
}

// --- The page check ---

bool ConfirmBandRanges(QWidget* owner, const std::vector<std::unique_ptr<BandXml>>& bands) {
    // The faults of all bands are gathered first, so the user gets one message instead of one per
    // band.
    QString lines;
    for (const auto& band : bands) {
        const auto line = [&](const QString& message) {
            lines += band->name + QStringLiteral(" - ") + message + QLatin1Char('\n');
        };
        // The tests are independent. A band from -5 to -5 gives two lines, one for the equal
        // limits and one for the negative minimum, while a band from 5 to 3 gives one.
        if (band->min > band->max)
            line(g_strBands.Msg_MinHighMax);
        if (band->min == band->max)
            line(g_strBands.Msg_MinEqlMax);
        if (band->min < 0)
            line(g_strBands.Msg_MinLesZero);
    }
    if (lines.isEmpty())
        return true;
    ShowMessageBox(owner, lines, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return false;
}

bool CellBands::CanLeave() {
    // Only the cell's own bands are checked, the switched-off ones included. The ranges of
    // inherited bands are not written back from this page, so they cannot hold the user here.
    return ConfirmBandRanges(this, BandsOf(CopyRows(), true));
}

// --- Call-backs of the grid ---

void CellBands::OnSelectionChanged() {
    // One enabled row in the selection is enough, even next to inherited ones; OnDelete takes the
    // others out of the selection itself.
    if (m_delete && m_grid)
        m_delete->setEnabled(m_grid->AnySelectedRowEnabled());
}

void CellBands::OnDoubleClickRow(int row) {
    (void)row;
    // The row number passed in is not used: the rename goes to the first selected row.
    RenameSelected();
}

void CellBands::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    (void)repeat, (void)flags;
    if (key == VK_DELETE || key == VK_INSERT)
        OnDelete();
}

int32_t CellBands::CanChangeCell(int row, int column) {
    const PropertyGridRow* record = m_grid ? m_grid->GetRowItem(row) : nullptr;
    auto* used = ItemAt<CCheckBoxProperty>(record, column);
    // Returning 1 allows the change and 0 refuses it. The box still holds its state from before
    // the click, so a ticked box means that the band is about to be switched off, the only case
    // that needs a question.
    if (!used || column != ColUsed || !used->m_checked || !m_cell)
        return 1;
    std::vector<LimitsPackPtr> packs;
    m_cell->GetLimitPacksForBand(record->m_key, packs, true);
    if (packs.empty())
        return 1;
    // Only an explicit yes lets the change through; any other answer leaves the box ticked.
    return ShowMessageBox(this, g_strBands.Msg_BndUsedInLimPck, g_strCommon.Warning,
                          MB_YESNO | MB_ICONWARNING) == IDYES
               ? 1
               : 0;
}

// --- Commands ---

void CellBands::RenameSelected() {
    if (!m_grid)
        return;
    for (int index : m_grid->GetSelectedRowsInView()) {
        auto* name = ItemAt<CEditTextProperty>(m_grid->GetRowItem(index), ColName);
        if (!name)
            continue;
        OneParamDlg dlg(g_strCommon.ChangeName, g_strCommon.NewName, name->GetText(), this);
        // Only the name changes. The guid in the row's key stays, so limit packs that refer to the
        // band still find it.
        if (dlg.DoModal() == IDOK)
            name->SetText(dlg.m_Text);
        // Ends the loop after the first row with a name, also when the dialog was cancelled, so a
        // multiple selection does not open one dialog after another.
        return;
    }
}

void CellBands::OnAdd() {
    if (!m_grid)
        return;
    // The names in use are passed along so that the proposed default can take them into account.
    QStringList names;
    for (const RowCopy& row : CopyRows())
        names << row.name;
    OneParamDlg dlg(g_strBands.AddBand, g_strCommon.Name, NextDefaultBandName(names), this);
    if (dlg.DoModal() != IDOK)
        return;
    const QString name = dlg.m_Text;
    const QString lower = name.toLower();
    // Finds the first row whose name, ignoring case, is not below the new one. With rows alpha,
    // Delta and gamma, the name Echo passes the first two and lands at position 2. An equal name
    // puts the new row before the old one, and a name above all others goes to the end.
    int position = 0;
    const auto& rows = m_grid->Rows();
    while (position < int(rows.size())) {
        auto* other = ItemAt<CEditTextProperty>(rows[size_t(position)], ColName);
        if (other && !(other->GetText().toLower() < lower))
            break;
        ++position;
    }
    // The count is taken as a plain number before the insertion. AddBandRow returns nothing, so a
    // grown list is the only sign that there is a row to select.
    const int before = int(rows.size());
    // The new band gets a fresh guid and starts as used, from 100 to 200. Branch id -1 makes it
    // one of the cell's own, so it is saved and can be deleted.
    AddBandRow(position, CreateGuidString(), true, name, 100.0, 200.0, 1, ClassifyGlobalUnitQuantity(), -1);
    if (int(m_grid->Rows().size()) > before)
        SelectListRow(m_grid, position);
}

void CellBands::OnDelete() {
    if (!m_grid)
        return;
    // Rows that are not enabled leave the selection first, so the steps below deal only with rows
    // that may be deleted.
    for (int index : m_grid->GetSelectedRowsInView())
        if (const PropertyGridRow* row = m_grid->GetRowItem(index); !row || !row->m_enabled)
            m_grid->SetRowSelected(index, false);
    // The selection is copied because the loop below unselects rows while walking over it.
    const std::vector<int> selected = m_grid->GetSelectedRowsInView();
    if (selected.empty())
        return;
    if (LimPackVect* packs = m_dialog ? m_dialog->GetSpecAbsLimitsBands() : nullptr) {
        QString text = g_strBands.Msg_CantDelBndIsUsed;
        bool named = false;
        QMutexLocker lock(&packs->limVect.GetLock());
        for (int index : selected) {
            const PropertyGridRow* row = m_grid->GetRowItem(index);
            auto* name = ItemAt<CEditTextProperty>(row, ColName);
            bool used = false;
            for (int i = 0; i < packs->limVect.GetCount(); ++i) {
                const LimitsPack* pack = packs->limVect.GetAt(i);
                if (!pack || pack->bandGuid != row->m_key)
                    continue;
                text += (name ? name->GetText() : QString()) + QLatin1Char('\n');
                used = true;
            }
            if (used) {
                // A band that a limit pack still refers to is unselected and therefore survives,
                // while the other selected bands are deleted all the same.
                m_grid->SetRowSelected(index, false);
                named = true;
            }
        }
        // The lock is released before the message box opens. Otherwise every other user of the
        // pack list would wait until the user closes the box.
        lock.unlock();
        if (named)
            ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }
    // What is still selected here is neither disabled nor named by a pack on the dialog's limits
    // page.
    if (!m_grid->GetSelectedRowsInView().empty())
        m_grid->DeleteSelectedEditableRows();
    m_grid->ClearSelection();
    OnSelectionChanged();
}

// --- Save and templates ---

void CellBands::PrepareSave() {
    // This must run before ApplyBands. With an empty copy, ApplyToCell would find no own bands,
    // see a different count from the cell's and replace the cell's bands with nothing.
    m_saveRows = CopyRows();
}

void CellBands::ApplyBands(int& changed, int& limitPacksAffected) {
    // Both results are cleared here because ApplyToCell only ever raises them to 1.
    changed = 0;
    limitPacksAffected = 0;
    ApplyToCell(changed, limitPacksAffected);
}

bool CellBands::ApplyToCell(int& changed, int& limitPacksAffected) {
    if (!m_cell)
        return false;
    std::vector<std::unique_ptr<BandXml>> own = BandsOf(m_saveRows, true);
    std::vector<std::unique_ptr<BandXml>> old;
    m_cell->GetBands(old, true);

    // The list is built afresh from the unticked inherited rows, each guid followed by a
    // semicolon, so ticking a box again removes its guid. It is set before the comparison below
    // and thus reaches the cell even when the bands are unchanged and the method returns false.
    QString ignored;
    for (const RowCopy& row : m_saveRows)
        if (row.branchId >= 0 && !row.used)
            ignored += row.guid + QLatin1Char(';');
    m_cell->SetIgnoredInheritedBands(ignored);

    bool differs = false;
    // Each old band is looked up by guid among the new ones; a band that is gone or has changed
    // counts as a difference.
    for (const auto& band : old) {
        const auto same =
            std::find_if(own.begin(), own.end(), [&](const auto& b) { return b->guid == band->guid; });
        if (same != own.end() && BandsEqual(same->get(), band.get()))
            continue;
        differs = true;
        changed = 1;
        if (!band->guid.isEmpty() && PackUsesBand(band->guid)) {
            limitPacksAffected = 1;
            // Both flags are 1 by now, so the remaining bands could add nothing.
            break;
        }
    }
    // The loop walks the old bands only and cannot see an added one. With A and B before and A, B
    // and C now it finds no difference, but 2 against 3 does. One deletion plus one addition keeps
    // the count equal, and there the loop has already found the missing band.
    if (own.size() != old.size()) {
        differs = true;
        changed = 1;
    }
    if (!differs)
        return false;
    m_cell->SetBands(own);
    return true;
}

bool CellBands::LoadFromTemplate(BandsXml* bands) {
    if (!bands || !m_grid || !m_cell)
        return false;
    m_grid->RemoveAll();
    std::vector<std::unique_ptr<BandXml>> copies;
    {
        // The bands are copied under the lock and the rows are built after it is released, so
        // creating grid items does not hold up other users of the list.
        QMutexLocker lock(&bands->BandVect.GetLock());
        for (int i = 0; i < bands->BandVect.GetCount(); ++i) {
            if (const BandXml* band = bands->BandVect.GetAt(i)) {
                auto copy = std::make_unique<BandXml>();
                band->CopyTo(copy.get());
                copies.push_back(std::move(copy));
            }
        }
    }
    AddRowsOf(copies);
    m_grid->viewport()->update();
    OnSelectionChanged();
    return true;
}

bool CellBands::WriteToTemplate(BandsXml* bands) const {
    if (!bands)
        return false;
    bands->BandVect.RemoveAll();
    // Only own bands go into the template. Calling release gives up this method's ownership, so
    // from here on the list is responsible for each band.
    for (auto& band : BandsOf(CopyRows(), true))
        bands->BandVect.Add(band.release());
    return true;
}

void CellBands::ReadTemplate(XmlSubtypePar& set) {
    // Without a band list in the set, the call does nothing and the grid keeps its rows.
    LoadFromTemplate(set.Bands);
}

void CellBands::WriteTemplate(XmlSubtypePar& set) {
    WriteToTemplate(set.Bands);
}

std::unique_ptr<ICellDlgPage> CreateCellBandsPage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page takes the first cell of the vector when it is constructed, so later changes to the
    // dialog's selection do not reach it.
    return std::make_unique<CellBands>(&dialog, dialog.GetCellsPtr());
}
