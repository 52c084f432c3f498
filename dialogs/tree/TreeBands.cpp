// The Bands tab of the tree-item dialog.
#include "dialogs/tree/TreeBands.h"

#include "controls/ComboPropertyItems.h"
#include "controls/ListSelection.h"
#include "controls/OneParamDlg.h"
#include "controls/PropertyItems.h"
#include "core/NumericUtils.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "dialogs/cell/CellBands.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/cells/BandQueries.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/CellQueries.h"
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

// The columns, left to right.
enum Column { ColUse, ColName, ColMin, ColMax, ColDetect, ColUnit, ColInherited, ColumnCount };

// The titles are also lookup keys. AddBandRow gives each item its column's title as name and Cell
// finds it again by the same text, so two columns with an equal title would make the lookup return
// the left one for both.
QString ColumnTitle(int column) {
    switch (column) {
    case ColUse:
        return g_strCommon.Use;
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

// Null comes back when the row is null, when no item has the title and when the item is of another
// type than T, so callers test the result before they use it.
template <class T> T* Cell(const PropertyGridRow* row, int column) {
    return dynamic_cast<T*>(TreeBands::FindRowItemByName(row, ColumnTitle(column)));
}

// Only line feeds at the very end go; "a\nb\n\n" becomes "a\nb". The message boxes would otherwise
// end in blank lines, because the usage texts are built line by line.
QString WithoutTrailingLineFeeds(QString text) {
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(TreeBands, Dialog)
ON_BN_CLICKED(TreeBands::IDC_ADD, OnAdd)
ON_BN_CLICKED(TreeBands::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

const DialogTemplate* TreeBands::Template() {
    static constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The grid placeholder is the one item without WS_VISIBLE: it is never seen and only lends its
    // rectangle to the grid that OnInitDialog creates.
    static constexpr DialogItem kItems[] = {
        {IDC_ADD, ControlKind::PushButton, kTab, 344, 174, 50, 14, "Add"},
        {IDC_DELETE, ControlKind::PushButton, kTab, 398, 174, 50, 14, "Delete"},
        {IDC_GRID_PLACEHOLDER, ControlKind::Static, WS_CHILD, 7, 7, 441, 160, ""},
    };
    // It has to be static, since the function returns its address and the base class receives it
    // in the constructor.
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

TreeBands::TreeBands(CBranch* branch, CTreeDlg* host)
    : Dialog(Template(), nullptr), m_pBranch(branch), m_pHost(host) {}

// If the dialog was never initialised the grid is still null, and deleting null does nothing.
TreeBands::~TreeBands() {
    delete m_pGrid;
}

// The leading :: selects the free function. Without it the name would resolve to this member,
// which would call itself without end.
bool TreeBands::CompareBandNames(const BandXml* a, const BandXml* b) {
    return ::CompareBandNames(a, b);
}

IPropertyItem* TreeBands::FindRowItemByName(const PropertyGridRow* row, const QString& name) {
    if (!row)
        return nullptr;
    // Null cells are skipped, and the leftmost match wins.
    for (IPropertyItem* item : row->m_cells)
        if (item && item->GetName() == name)
            return item;
    return nullptr;
}

// The page has no cancel of its own: it rejects the whole host dialog, and without a host nothing
// happens.
void TreeBands::OnCancel() {
    if (m_pHost)
        m_pHost->reject();
}

bool TreeBands::OnInitDialog() {
    Dialog::OnInitDialog();
    // A repeated initialisation stops here, so the grid is not filled again from the branch and
    // edits not yet applied survive.
    if (m_bInitialised)
        return true;
    m_pAdd = qobject_cast<QPushButton*>(GetDlgItem(IDC_ADD));
    m_pDelete = qobject_cast<QPushButton*>(GetDlgItem(IDC_DELETE));
    m_pAdd->setText(g_strCommon.Add);
    m_pDelete->setText(g_strCommon.Delete);
    QWidget* placeholder = GetDlgItem(IDC_GRID_PLACEHOLDER);
    if (!m_pGrid && placeholder) {
        std::vector<PropertyGridColumn> columns;
        // One share per column in the order of the Column enum. They add up to 1, so widening one
        // column means narrowing another.
        static constexpr double kShares[ColumnCount] = {0.09, 0.26, 0.1, 0.1, 0.172, 0.1, 0.178};
        for (int c = 0; c < ColumnCount; ++c)
            columns.push_back({kShares[c], ColumnTitle(c)});
        m_pGrid = new CPropertyGridMultiColCtrl(RECT::FromQRect(placeholder->geometry()), this, columns, 0);
        FillGrid();
        m_pGrid->viewport()->update();
        // The page registers itself only after FillGrid, so the grid does not know it as call-back
        // while the first rows go in.
        m_pGrid->SetCallBack(this);
    }
    OnSelectionChanged();
    m_bInitialised = true;
    return false;
}

// Rebuilds the rows from the branch, so whatever was changed in the grid but not applied is lost.
void TreeBands::FillGrid() {
    if (!m_pGrid || !m_pBranch)
        return;
    m_pGrid->RemoveAll();
    std::vector<std::unique_ptr<BandXml>> bands;
    CollectInheritedBands(m_pBranch, bands, 1, 0);
    // Being stable, the sort keeps bands of equal name in the order in which they were collected.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const auto& a, const auto& b) { return CompareBandNames(a.get(), b.get()); });
    const QString ignored = m_pBranch->GetIgnoredInheritedBands();
    int index = 0;
    for (const auto& band : bands) {
        if (!band)
            continue;
        // Apply writes the list as one string of guids, each followed by a semicolon, so a
        // substring search finds a band. The empty guid is ruled out first because every string
        // contains the empty one.
        const bool listed = !band->guid.isEmpty() && ignored.contains(band->guid);
        // Either source switches a band off: with ignore 0 but its guid in the list, the box
        // starts unchecked.
        const bool used = band->ignore == 0 && !listed;
        AddBandRow(index++, band->guid, used, band->name, band->min, band->max, band->detectTp, band->unit,
                   band->branchId);
    }
}

// Builds one row with its items in column order. The guid becomes the row's key, by which Apply
// later matches the band with its stored version.
void TreeBands::AddBandRow(int index, const QString& guid, bool used, const QString& name, double min,
                           double max, int32_t detectTp, int32_t unit, int32_t ownerId) {
    I_Db* db = m_pBranch->GetDb();
    CBranch* owner = db ? db->FindTreeItem(ownerId) : nullptr;
    const bool own = !owner || owner->GetId() == m_pBranch->GetId();
    // The last argument is 1 for the branch's own bands and 0 for inherited ones; OnDelete relies
    // on this state to leave inherited rows alone.
    auto* row = new PropertyGridRow(index, guid, 0, own ? 1 : 0);
    row->AddCell(new CCheckBoxProperty(m_pGrid, ColumnTitle(ColUse), used ? 1 : 0));
    row->AddCell(new CEditTextProperty(m_pGrid, ColumnTitle(ColName), name, 1, nullptr));
    row->AddCell(new CEditDblProperty(m_pGrid, ColumnTitle(ColMin), min, 0.0, kMaxLimit, nullptr));
    row->AddCell(new CEditDblProperty(m_pGrid, ColumnTitle(ColMax), max, 0.0, kMaxLimit, nullptr));
    // Each option pairs a text with the code that is stored. SelectValue picks by code and
    // OwnBandsOfGrid reads the code back, so translated texts never reach the band.
    auto* detect = new CComboTextDataProperty(m_pGrid, ColumnTitle(ColDetect),
                                              {{g_strCommon.RMS, 1}, {g_strCommon.MAX_LINE, 7}}, 0, nullptr);
    detect->SelectValue(detectTp);
    row->AddCell(detect);
    std::vector<TextDataOption> unitOptions;
    for (int32_t code = 1; code <= 5; ++code)
        unitOptions.push_back({GetBandUnitText(code), code});
    auto* units =
        new CComboTextDataProperty(m_pGrid, ColumnTitle(ColUnit), std::move(unitOptions), 0, nullptr);
    units->SelectValue(unit);
    row->AddCell(units);
    const QString path = owner && !own ? GetTreeItemPath(owner, true) : QString();
    // The owner's id travels in the item's tag, where IsOwnRow finds it. The path is only for
    // reading and stays empty for own bands.
    row->AddCell(new CStaticProperty(m_pGrid, ColumnTitle(ColInherited), path, ownerId, 1));
    m_pGrid->InsertItem(row, index);
}

bool TreeBands::IsOwnRow(const PropertyGridRow* row) const {
    auto* from = Cell<CStaticProperty>(row, ColInherited);
    return from && from->m_tag == m_pBranch->GetId();
}

// Turns the grid's present content back into bands. CanLeave and Apply both use it, so the ranges
// that are checked are the ones that would be stored.
std::vector<std::unique_ptr<BandXml>> TreeBands::OwnBandsOfGrid() const {
    std::vector<std::unique_ptr<BandXml>> bands;
    if (!m_pGrid || !m_pBranch)
        return bands;
    for (const PropertyGridRow* row : m_pGrid->Rows()) {
        if (!IsOwnRow(row))
            continue;
        auto band = std::make_unique<BandXml>();
        band->guid = row->m_key;
        if (auto* name = Cell<CEditTextProperty>(row, ColName))
            band->name = name->GetText();
        if (auto* min = Cell<CEditDblProperty>(row, ColMin))
            band->min = min->GetValue();
        if (auto* max = Cell<CEditDblProperty>(row, ColMax))
            band->max = max->GetValue();
        if (auto* detect = Cell<CComboTextDataProperty>(row, ColDetect))
            band->detectTp = detect->GetValue();
        if (auto* unit = Cell<CComboTextDataProperty>(row, ColUnit))
            band->unit = unit->GetValue();
        auto* use = Cell<CCheckBoxProperty>(row, ColUse);
        // A row without a check box counts as switched off: ignore is 0 only if the box exists and
        // is checked.
        band->ignore = use && use->m_checked ? 0 : 1;
        band->branchId = m_pBranch->GetId();
        bands.push_back(std::move(band));
    }
    return bands;
}

// --- Leaving the page ---

bool TreeBands::CanLeave() {
    return ConfirmBandRanges(this, OwnBandsOfGrid());
}

// --- The grid's call-backs ---

void TreeBands::OnSelectionChanged() {
    // The grid is tested too, because OnInitDialog calls this even when no placeholder was found
    // and no grid was made.
    if (m_pDelete)
        m_pDelete->setEnabled(m_pGrid && m_pGrid->AnySelectedRowEnabled());
}

void TreeBands::OnDoubleClickRow(int row) {
    (void)row;
    RenameFirstSelected();
}

void TreeBands::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    (void)repeat, (void)flags;
    if (key == VK_DELETE || key == VK_INSERT)
        OnDelete();
}

// Returns 1 to allow the change and 0 to refuse it. The one refusal is unchecking a Use box whose
// band a limit pack uses; checking a box and changing other columns pass without a search.
int32_t TreeBands::CanChangeCell(int row, int column) {
    const PropertyGridRow* record = m_pGrid ? m_pGrid->GetRowItem(row) : nullptr;
    auto* use = record && column >= 0 && column < int(record->m_cells.size())
                    ? dynamic_cast<CCheckBoxProperty*>(record->m_cells[size_t(column)])
                    : nullptr;
    if (!use || use->GetName() != ColumnTitle(ColUse) || !use->m_checked)
        return 1;
    QString cells;
    if (!FindBandUsageInLimitPacks(record->m_key, m_pBranch, &cells))
        return 1;
    ShowMessageBox(
        this, g_strBands.Msg_InfoBndUsedInLimPck + QStringLiteral(":\n") + WithoutTrailingLineFeeds(cells),
        g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return 0;
}

// --- Commands ---

void TreeBands::RenameFirstSelected() {
    if (!m_pGrid)
        return;
    // With several rows selected only the first is renamed. The new name lives in the grid until
    // Apply, and the row keeps its place even if the name now sorts elsewhere.
    const std::vector<int> selected = m_pGrid->GetSelectedRowsInView();
    if (selected.empty())
        return;
    auto* name = Cell<CEditTextProperty>(m_pGrid->GetRowItem(selected.front()), ColName);
    if (!name)
        return;
    OneParamDlg dlg(g_strCommon.ChangeName, g_strCommon.NewName, name->GetText(), this);
    if (dlg.DoModal() == IDOK) {
        name->SetText(dlg.m_Text);
        m_pGrid->viewport()->update();
    }
}

void TreeBands::OnAdd() {
    if (!m_pGrid || !m_pBranch)
        return;
    QStringList names;
    // Inherited names are gathered as well, so the proposed name is worked out from every band the
    // grid shows.
    for (const PropertyGridRow* row : m_pGrid->Rows())
        if (auto* name = Cell<CEditTextProperty>(row, ColName))
            names << name->GetText();
    OneParamDlg dlg(g_strBands.AddBand, g_strCommon.Name, NextDefaultBandName(names), this);
    if (dlg.DoModal() != IDOK)
        return;
    const QString name = dlg.m_Text;
    const QString lower = name.toLower();
    // Finds the first row whose lower-case name is not less than the new one. With "Alpha" and
    // "Gamma" present, "beta" passes "alpha", stops at "gamma" and gets index 1. An equal name
    // ends the search too, so the new row goes above it; if no row stops it, the row is appended.
    int index = 0;
    const auto& rows = m_pGrid->Rows();
    for (; index < int(rows.size()); ++index) {
        auto* other = Cell<CEditTextProperty>(rows[size_t(index)], ColName);
        if (!(other && other->GetText().toLower() < lower))
            break;
    }
    // The fresh guid matches no stored band, so Apply sees a difference. The row starts in use,
    // from 100 to 200, with detect code 1 (RMS), and belongs to this branch.
    AddBandRow(index, CreateGuidString(), true, name, 100.0, 200.0, 1, ClassifyGlobalUnitQuantity(),
               m_pBranch->GetId());
    SelectListRow(m_pGrid, index);
    OnSelectionChanged();
}

// Works by narrowing the selection: inherited rows are unselected first, then bands in use, and
// what is still selected is deleted. Only the grid changes; the branch follows in Apply.
void TreeBands::OnDelete() {
    if (!m_pGrid || !m_pBranch)
        return;
    // 1, 2. Inherited rows are never deleted here.
    for (int index : m_pGrid->GetSelectedRowsInView())
        if (const PropertyGridRow* row = m_pGrid->GetRowItem(index); !row || !row->m_enabled)
            m_pGrid->SetRowSelected(index, false);
    // Read again because the loop above may have unselected rows. This copy stays fixed while the
    // next loop unselects more.
    const std::vector<int> selected = m_pGrid->GetSelectedRowsInView();
    if (selected.empty()) {
        OnSelectionChanged();
        return;
    }
    // 3 to 5. Bands that a pack below uses stay, listed with the cells that use them.
    QString text = g_strBands.Msg_CantDelBndIsUsed;
    bool kept = false;
    for (int index : selected) {
        // Needs no null test, as indexes without a row were unselected above.
        const PropertyGridRow* row = m_pGrid->GetRowItem(index);
        QString cells;
        if (!FindBandUsageInLimitPacks(row->m_key, m_pBranch, &cells))
            continue;
        auto* name = Cell<CEditTextProperty>(row, ColName);
        // Adds one entry per kept band, its name, an arrow and the cells, so a single message
        // covers all of them.
        text += (name ? name->GetText() : QString()) + QStringLiteral(" -> ") + cells + QLatin1Char('\n');
        m_pGrid->SetRowSelected(index, false);
        kept = true;
    }
    if (kept)
        ShowMessageBox(this, WithoutTrailingLineFeeds(text), g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    // 6.
    if (!m_pGrid->GetSelectedRowsInView().empty())
        m_pGrid->DeleteSelectedRows();
    m_pGrid->ClearSelection();
    OnSelectionChanged();
}

// --- Apply ---

bool TreeBands::Apply(bool& changed) {
    changed = false;
    if (!m_pGrid || !m_pBranch)
        return false;
    std::vector<std::unique_ptr<BandXml>> own = OwnBandsOfGrid();
    std::vector<std::unique_ptr<BandXml>> stored;
    m_pBranch->GetBands(stored, true);

    QString ignored;
    // Collects the guids of unchecked inherited rows: g1 and g2 switched off give "g1;g2;". Own
    // bands are left out because their state is kept in their ignore field.
    for (const PropertyGridRow* row : m_pGrid->Rows()) {
        if (IsOwnRow(row))
            continue;
        auto* use = Cell<CCheckBoxProperty>(row, ColUse);
        if (use && !use->m_checked)
            ignored += row->m_key + QLatin1Char(';');
    }
    m_pBranch->SetIgnoredInheritedBands(ignored);

    // Equal counts plus an equal partner for each stored band mean nothing changed; row order does
    // not matter. Stored A and B against A and C in the grid have the same count, but B finds no
    // partner, so they differ.
    bool differs = own.size() != stored.size();
    for (size_t i = 0; !differs && i < stored.size(); ++i) {
        const auto same =
            std::find_if(own.begin(), own.end(), [&](const auto& b) { return b->guid == stored[i]->guid; });
        differs = same == own.end() || !BandsEqual(same->get(), stored[i].get());
    }
    if (!differs)
        return false;
    // Hands over the complete own list, not just the changed bands, so a band deleted in the grid
    // is simply absent from it.
    m_pBranch->SetBands(own);
    changed = true;
    return true;
}
