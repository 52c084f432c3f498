// The Labels tab of the tree-item dialog.
#include "dialogs/tree/TreeGenMarksDlg.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DlgItemUtils.h"
#include "controls/OneParamDlg.h"
#include "controls/PropertyItems.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeMarksDlg.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "dialogs/GearDefPlanetDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

// Edits the labels of one or more tree items together: equal labels of several items are merged
// into one entry that remembers its database id for each item. m_Marks holds the entries of all
// groups, while the grid shows one group, its rows tied to the entries by guid. Edits stay in the
// grid cells until StoreGridEdits copies them back, so it has to run before the grid is refilled
// or the entries are used. Deleted entries wait in m_Removed, and the database is changed in
// SaveMarks, which deletes first and then writes the rest.
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// Orders come first, then the four standard units. The number beside each text is the unit code
// that a GenMark keeps, so the combo's value can be stored directly.
std::vector<TextDataOption> UnitOptions() {
    std::vector<TextDataOption> options{{g_strUnits.xOrd, TreeGenMarksDlg::UNIT_ORDERS}};
    for (const int32_t code : {1, 2, 3, 4})
        options.push_back({UnitToText(MakeStandardUnit(code)), code});
    return options;
}

} // namespace

BEGIN_MESSAGE_MAP(TreeGenMarksDlg, Dialog)
ON_BN_CLICKED(TreeGenMarksDlg::IDC_NEW, OnNew)
ON_BN_CLICKED(TreeGenMarksDlg::IDC_DELETE, OnDelete)
ON_BN_CLICKED(TreeGenMarksDlg::IDC_PLANETARY, OnPlanetary)
ON_CBN_SELCHANGE(TreeGenMarksDlg::IDC_GROUP, OnGroupChanged)
END_MESSAGE_MAP()

const DialogTemplate* TreeGenMarksDlg::Template() {
    static constexpr DialogItem kItems[] = {
        {-1, ControlKind::Static, kShown | SS_LEFT, 7, 9, 60, 8, ""},
        {IDC_GROUP, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 70, 7, 110, 60, ""},
        {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 25, 441, 145, ""},
        {IDC_NEW, ControlKind::PushButton, kTab, 7, 175, 60, 14, ""},
        {IDC_DELETE, ControlKind::PushButton, kTab, 72, 175, 60, 14, ""},
        {IDC_CALCULATOR, ControlKind::Static, kShown | SS_RIGHT, 250, 178, 70, 8, ""},
        {IDC_PLANETARY, ControlKind::PushButton, kTab, 325, 175, 90, 14, ""},
        {IDC_HINT, ControlKind::Static, WS_CHILD | SS_LEFT, 190, 9, 258, 8, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// Takes over the caller's list of items, which is empty afterwards. The pointers are used up to
// SaveMarks, so the items must outlive the page.
TreeGenMarksDlg::TreeGenMarksDlg(std::vector<CBranch*>& items, CTreeDlg* parent)
    : Dialog(Template(), nullptr), m_Items(std::move(items)), m_pParent(parent) {
    items.clear();
}

TreeGenMarksDlg::~TreeGenMarksDlg() {
    // The grid is a child widget of this page. Deleting it here takes it out of the parent's child
    // list before the Qt base destructor deletes the remaining children, and while the members of
    // this class still exist.
    delete m_pGrid;
    m_pGrid = nullptr;
}

void TreeGenMarksDlg::OnCancel() {
    // Escape inside the page cancels the whole dialog.
    if (m_pParent)
        m_pParent->reject();
}

bool TreeGenMarksDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // A later call just returns the focus to the grid; loading again would merge the same labels
    // in a second time. The result false tells the dialog code, as in MFC, that the focus has been
    // set here.
    if (m_bInitialised) {
        if (m_pGrid)
            m_pGrid->setFocus();
        return false;
    }
    m_bInitialised = true;
    // 1.
    LoadMarks();
    // 2.
    const strTreeMarksDlg& s = g_strTreeMarksDlg;
    // The group caption has the id -1 in the template and is found through its object name "-1",
    // among the direct children.
    for (QWidget* child : findChildren<QWidget*>(QStringLiteral("-1"), Qt::FindDirectChildrenOnly))
        SetWindowTextOf(child, s.Group);
    SetWindowTextOf(GetDlgItem(IDC_NEW), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(IDC_DELETE), g_strCommon.Delete);
    SetWindowTextOf(GetDlgItem(IDC_PLANETARY), s.PlanetaryGB);
    SetWindowTextOf(GetDlgItem(IDC_HINT), s.EditByDblClk);
    SetWindowTextOf(GetDlgItem(IDC_CALCULATOR), s.Calculator);
    auto* groups = qobject_cast<QComboBox*>(GetDlgItem(IDC_GROUP));
    if (groups) {
        // Filling the combo changes its current index; with the signals blocked, OnGroupChanged
        // doesn't run on a half-built page.
        const QSignalBlocker quiet(groups);
        groups->clear();
        groups->addItem(s.General, GROUP_GENERAL);
        groups->addItem(s.Gear, GROUP_GEAR);
        groups->addItem(s.Blades, GROUP_VANES);
    }
    // 3.
    RECT rect;
    // The frame control is hidden and serves as a placeholder whose rectangle gives the grid its
    // place.
    if (GetDialogItemRect(this, IDC_GRID_FRAME, rect))
        m_pGrid =
            new CPropertyGridMultiColCtrl(rect, this, {{0.28, s.Name}, {0.15, s.Value}, {0.15, s.Unit}}, 0);
    // 4. The first group in list order that holds a label.
    int index = 0;
    // When the items have gear labels but no general ones, index 1 is chosen and the page opens on
    // the gear group. Without labels it stays at 0.
    if (groups) {
        for (int i = 0; i < groups->count(); ++i) {
            const int32_t code = groups->itemData(i).toInt();
            if (std::any_of(m_Marks.begin(), m_Marks.end(),
                            [code](const GenMark& m) { return m.group == code; })) {
                index = i;
                break;
            }
        }
        const QSignalBlocker quiet(groups);
        groups->setCurrentIndex(index);
    }
    // 5.
    FillGrid(GetSelectedGroup());
    SelectFirstRow();
    if (m_pGrid) {
        m_pGrid->viewport()->update();
        // The callback is set after the first fill and selection, so these don't reach the
        // handlers of this page.
        m_pGrid->SetCallBack(this);
    }
    UpdateButtons();
    if (m_pGrid)
        m_pGrid->setFocus();
    return false;
}

// Without a combo or a selection the general group is the answer, so callers get a usable group in
// each case.
int32_t TreeGenMarksDlg::GetSelectedGroup() const {
    auto* groups = qobject_cast<QComboBox*>(GetDlgItem(IDC_GROUP));
    if (!groups || groups->currentIndex() < 0)
        return GROUP_GENERAL;
    return groups->currentData().toInt();
}

// Reads the labels of each item and merges them, with the pair of row id and item as the target
// that SaveMarks later updates or deletes.
void TreeGenMarksDlg::LoadMarks() {
    for (CBranch* item : m_Items) {
        I_Db* db = item ? item->GetDb() : nullptr;
        if (!db)
            continue;
        std::vector<TreeMarkRec> marks;
        if (!db->ReadTreeMarks(item, marks))
            continue; // a failed read leaves the item without labels
        for (const TreeMarkRec& mark : marks)
            MergeMark(mark, {{mark.Id, item}});
    }
}

// Merges a label into an entry with the same group, name, unit and value, or adds a new one. If
// items A and B both hold "Fan" at 5 orders in one group, as rows 7 and 9, one entry results with
// the targets (7, A) and (9, B). The values are compared exactly, so 5 and 5.001 stay apart.
// Source and SourceInfo aren't compared; the first label's are kept.
void TreeGenMarksDlg::MergeMark(const TreeMarkRec& mark,
                                const std::vector<std::pair<int32_t, CBranch*>>& targets) {
    for (GenMark& entry : m_Marks) {
        if (entry.group == mark.IdGroup && entry.name == mark.Name &&
            k220::UnitsEqual(MakeStandardUnit(entry.unitCode), mark.Unit) && entry.value == mark.Value) {
            entry.targets.insert(entry.targets.end(), targets.begin(), targets.end());
            return;
        }
    }
    GenMark entry;
    // The guid links the entry to its grid row. Neither the name nor the position would do, as
    // both can change while the page is open.
    entry.guid = CreateGuidString();
    entry.targets = targets;
    entry.name = mark.Name;
    entry.value = mark.Value;
    entry.unitCode = GetStandardUnitCode(mark.Unit);
    entry.group = mark.IdGroup;
    entry.source = mark.Source;
    entry.sourceInfo = mark.SourceInfo;
    m_Marks.push_back(std::move(entry));
}

// Pairs each item with the same id for labels that have no database row yet. Callers pass -1 or 0,
// and SaveMarks deletes rows just for ids above 0.
std::vector<std::pair<int32_t, CBranch*>> TreeGenMarksDlg::AllTargets(int32_t id) const {
    std::vector<std::pair<int32_t, CBranch*>> targets;
    for (CBranch* item : m_Items)
        targets.emplace_back(id, item);
    return targets;
}

// The cell order of name, value and unit is a contract with StoreGridEdits, which reads the cells
// by index and checks their types. The guid becomes the row key.
PropertyGridRow* TreeGenMarksDlg::MakeRow(const GenMark& mark, int index) {
    const strTreeMarksDlg& s = g_strTreeMarksDlg;
    auto* row = new PropertyGridRow(index, mark.guid, 0, 1);
    row->AddCell(new CEditTextProperty(m_pGrid, s.Name, mark.name, 1, nullptr));
    row->AddCell(new CEditDblProperty(m_pGrid, s.Value, mark.value, 0, 1000000, nullptr));
    row->AddCell(new CComboTextDataProperty(m_pGrid, s.Unit, UnitOptions(), mark.unitCode, nullptr));
    return row;
}

// Throws away the present rows with whatever was typed in them, so callers that may have edits
// must run StoreGridEdits first.
void TreeGenMarksDlg::FillGrid(int32_t group) {
    if (!m_pGrid)
        return;
    m_pGrid->RemoveAll();
    for (const GenMark& mark : m_Marks)
        if (mark.group == group)
            m_pGrid->InsertItem(MakeRow(mark, int(m_pGrid->Rows().size())), int(m_pGrid->Rows().size()));
}

void TreeGenMarksDlg::StoreGridEdits() {
    if (!m_pGrid)
        return;
    for (const PropertyGridRow* row : m_pGrid->Rows()) {
        if (!row || row->m_cells.size() < 3)
            continue;
        auto* name = dynamic_cast<CEditTextProperty*>(row->m_cells[0]);
        auto* value = dynamic_cast<CEditDblProperty*>(row->m_cells[1]);
        auto* unit = dynamic_cast<CComboTextDataProperty*>(row->m_cells[2]);
        if (!name || !value || !unit)
            continue;
        for (GenMark& mark : m_Marks) {
            // Matching goes by guid because row and entry positions differ: the grid leaves out
            // the other groups, and OnNew puts its row on top but its entry at the end of m_Marks.
            if (mark.guid != row->m_key)
                continue;
            mark.name = name->GetText();
            mark.value = value->GetValue();
            mark.unitCode = unit->m_value;
            break;
        }
    }
}

void TreeGenMarksDlg::SelectFirstRow() {
    if (!m_pGrid)
        return;
    m_pGrid->ClearSelection();
    if (!m_pGrid->Rows().empty())
        m_pGrid->SetRowSelected(0, true);
}

void TreeGenMarksDlg::UpdateButtons() {
    // The calculator produces gear labels, so its button is enabled in the gear group alone.
    if (QWidget* calculator = GetDlgItem(IDC_PLANETARY))
        calculator->setEnabled(GetSelectedGroup() == GROUP_GEAR);
    if (QWidget* remove = GetDlgItem(IDC_DELETE))
        remove->setEnabled(m_pGrid && !m_pGrid->GetSelectedRowsInView().empty());
}

void TreeGenMarksDlg::OnNew() {
    if (!m_pGrid)
        return;
    // 1.
    OneParamDlg ask(g_strCommon.Name, g_strCommon.Name, QString(), this);
    if (ask.DoModal() != IDOK)
        return;
    // 2.
    GenMark mark;
    mark.guid = CreateGuidString();
    mark.name = ask.m_Text;
    mark.value = 1.0;
    mark.unitCode = UNIT_ORDERS;
    mark.group = GetSelectedGroup();
    // The new label belongs to all items of the page, with -1 as the id until SaveMarks has
    // written it.
    mark.targets = AllTargets(-1);
    // 3.
    m_pGrid->InsertItem(MakeRow(mark, 0), 0);
    // The new row went in at the top, so the others have moved down by one and their stored
    // indices must follow: 0 and 1 become 1 and 2.
    for (size_t i = 0; i < m_pGrid->Rows().size(); ++i)
        m_pGrid->Rows()[i]->m_index = int32_t(i);
    // Moving empties the local mark, so this has to come after MakeRow has read its guid and name.
    m_Marks.push_back(std::move(mark));
    m_pGrid->ClearSelection();
    m_pGrid->SetRowSelected(0, true);
    m_pGrid->setFocus();
    m_pGrid->viewport()->update();
    UpdateButtons();
}

void TreeGenMarksDlg::OnDoubleClickRow(int) {
    if (!m_pGrid)
        return;
    // The row number of the call is ignored; the first selected row is the one renamed.
    const std::vector<int> selected = m_pGrid->GetSelectedRowsInView();
    if (selected.empty())
        return;
    PropertyGridRow* row = m_pGrid->GetRowItem(selected.front());
    auto* name = row && !row->m_cells.empty() ? dynamic_cast<CEditTextProperty*>(row->m_cells[0]) : nullptr;
    if (!name)
        return;
    OneParamDlg ask(g_strCommon.ChangeName, g_strCommon.NewName, name->GetText(), this);
    if (ask.DoModal() != IDOK)
        return;
    // Just the cell changes here. The entry in m_Marks takes over the name at the next
    // StoreGridEdits.
    name->SetText(ask.m_Text);
    m_pGrid->viewport()->update();
}

void TreeGenMarksDlg::OnKey(uint32_t key, uint32_t, uint32_t) {
    if (key == VK_INSERT)
        OnNew();
    else if (key == VK_DELETE)
        OnDelete();
}

// Moves the entries of the selected rows to m_Removed, found by their guid. The database isn't
// touched yet, so leaving the dialog without saving keeps the stored labels.
void TreeGenMarksDlg::OnDelete() {
    if (!m_pGrid)
        return;
    const std::vector<int> selected = m_pGrid->GetSelectedRowsInView();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const PropertyGridRow* row = m_pGrid->GetRowItem(*it);
        if (!row)
            continue;
        const auto found = std::find_if(m_Marks.begin(), m_Marks.end(),
                                        [row](const GenMark& m) { return m.guid == row->m_key; });
        if (found == m_Marks.end())
            continue;
        m_Removed.push_back(*found);
        m_Marks.erase(found);
    }
    // The rows go after the loop, which still needs their keys to find the entries.
    m_pGrid->DeleteSelectedRows();
    m_pGrid->viewport()->update();
    UpdateButtons();
}

void TreeGenMarksDlg::OnGroupChanged() {
    // Must run before FillGrid, while the grid still shows the old group; otherwise the edits in
    // it would be lost.
    StoreGridEdits();
    FillGrid(GetSelectedGroup());
    SelectFirstRow();
    if (m_pGrid)
        m_pGrid->viewport()->update();
    UpdateButtons();
}

// Runs the planetary gear calculator and turns its frequencies into gear labels for all items of
// the page. The labels join the list like hand-made ones and are written by SaveMarks.
void TreeGenMarksDlg::OnPlanetary() {
    // 1, 2. Only a single item lends its stages and takes them back, whatever the answer.
    CBranch* single = m_Items.size() == 1 ? m_Items.front() : nullptr;
    CGearDefPlanetDlg calculator(this);
    if (single)
        single->GetPlanetGearboxStages(calculator.m_Stages);
    const int result = calculator.DoModal();
    if (single)
        single->SetPlanetGearboxStages(calculator.m_Stages);
    // 3.
    if (result != IDOK)
        return;
    // Brings the entries up to date before they are compared with the new ones and before FillGrid
    // rebuilds the rows.
    StoreGridEdits();
    // 4.
    const auto isGear = [](const GenMark& m) { return m.group == GROUP_GEAR; };
    if (std::any_of(m_Marks.begin(), m_Marks.end(), isGear)) {
        const int answer = ShowMessageBox(this, g_strTreeMarksDlg.DeletePrevGearLabelPrompt,
                                          g_strCommon.Title, MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
            // erase returns the next valid iterator, so the loop steps forward by itself only when
            // it keeps an entry.
            for (auto it = m_Marks.begin(); it != m_Marks.end();) {
                if (isGear(*it)) {
                    m_Removed.push_back(*it);
                    it = m_Marks.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    // 5, 6.
    std::vector<PlanetaryFrequencyRow> rows;
    double total = 1.0;
    CGearDefPlanetDlg::ComputeFrequencies(calculator.m_Stages, rows, false, true, true, true, true, true,
                                          true, true, true, &total);
    // Besides serving the speed page, this value makes SaveMarks write the speed factor of the
    // items.
    m_GearRatio = total;
    if (m_pParent)
        m_pParent->SetSpeedPageRatio(m_GearRatio);
    // 7.
    const k220::PhysicalUnit orders = MakeStandardUnit(UNIT_ORDERS);
    for (const PlanetaryFrequencyRow& row : rows) {
        TreeMarkRec mark;
        mark.Name = row.label;
        // Dividing by the total ratio refers the frequency to the output of the gearbox, and the
        // sign is dropped. A value of -6 with a ratio of 4 becomes 1.5 orders.
        mark.Value = std::fabs(row.value / m_GearRatio);
        mark.Unit = orders;
        mark.IdGroup = GROUP_GEAR;
        mark.Source = row.kind;
        mark.SourceInfo = row.stage;
        // Looks for an equal gear label that the user chose to keep. Without this test MergeMark
        // would append all items to that entry again with id 0, and SaveMarks would write the
        // label twice.
        const bool known = std::any_of(m_Marks.begin(), m_Marks.end(), [&](const GenMark& m) {
            return m.group == GROUP_GEAR && m.name == mark.Name && m.value == mark.Value &&
                   k220::UnitsEqual(MakeStandardUnit(m.unitCode), orders);
        });
        if (!known)
            MergeMark(mark, AllTargets(0));
    }
    // 8.
    FillGrid(GetSelectedGroup());
    if (m_pGrid)
        m_pGrid->viewport()->update();
    UpdateButtons();
}

// Finds the speed label with the highest sourceInfo and returns its value. With speed labels of 3
// at stage 1 and 12 at stage 2 the result is 12. Without one it returns false and leaves DBL_MAX
// in ratio.
bool TreeGenMarksDlg::GetGearSpeedRatio(double& ratio) {
    // A value just typed in the grid counts too, so the cells are stored before the search.
    StoreGridEdits();
    ratio = DBL_MAX;
    const GenMark* best = nullptr;
    for (const GenMark& mark : m_Marks)
        if (mark.group == GROUP_GEAR && mark.source == KIND_SPEED &&
            (!best || mark.sourceInfo >= best->sourceInfo))
            best = &mark;
    if (!best)
        return false;
    ratio = best->value;
    return true;
}

// Carries out the deletions, then writes each entry once for each of its targets, so one edited
// row changes the label of all items merged into it. The result is false when any write failed,
// but the remaining ones are still tried.
bool TreeGenMarksDlg::SaveMarks() {
    // 1.
    for (const GenMark& mark : m_Removed)
        for (const auto& [id, item] : mark.targets)
            if (id > 0 && item && item->GetDb())
                item->GetDb()->DeleteTreeMarkById(id);
    // 2.
    StoreGridEdits();
    // 3, 4.
    bool ok = true;
    for (GenMark& mark : m_Marks) {
        // The pair is bound by reference so that the id assigned after a successful save stays in
        // the entry.
        for (auto& [id, item] : mark.targets) {
            I_Db* db = item ? item->GetDb() : nullptr;
            if (!db)
                continue;
            // The record combines the target's own id with the shared fields of the entry; an id
            // of 0 or -1 belongs to a label not stored before.
            TreeMarkRec rec;
            rec.Id = id;
            rec.Name = mark.name;
            rec.Value = mark.value;
            rec.Unit = MakeStandardUnit(mark.unitCode);
            rec.IdGroup = mark.group;
            rec.Source = mark.source;
            rec.SourceInfo = mark.sourceInfo;
            if (db->SaveTreeMark(item, rec))
                id = rec.Id; // a second save updates the row instead of adding one
            else
                ok = false;
            // DBL_MAX stands for "no ratio calculated". Otherwise the item is written when its
            // factor differs from the calculated one, which avoids needless writes.
            if (m_GearRatio != DBL_MAX && m_GearRatio != item->GetPointSpeedFactor()) {
                item->SetSpeedFactor(m_GearRatio);
                item->InsertIntoDb();
            }
        }
    }
    return ok;
}
