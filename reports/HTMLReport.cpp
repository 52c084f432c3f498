/*
 * Turns selected tree items into the lists of items, machines, points and cells that the reports
 * work on, and supplies their names and tab titles. A selection enters through SetItems, which
 * fills the report's member lists, so it has to run before the text is written from them. AsCell
 * and AsBranch sort the items by kind and give null for anything else, which lets unfit items drop
 * out silently. Several reports also ask for a mark, a non-zero GetAuxIntC. The lists hold plain
 * pointers into the tree, so the tree items must outlive their use by the report.
 */
#include "reports/HTMLReport.h"

#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrMenu.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeItem.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Null counts as unmarked, so callers may pass the result of a lookup untested.
bool IsMarked(const I_TreeItem* item) {
    return item && item->GetAuxIntC() != 0;
}

I_DB_TreeItem* DbItem(I_TreeItem* item) {
    return item ? item->AsDbItem() : nullptr;
}

// The kind is compared before the cast; null comes back for a null item, an item without a
// database side or another kind.
CDataCell* AsCell(I_TreeItem* item) {
    I_DB_TreeItem* db = DbItem(item);
    return db && db->GetItemKind() == TREE_ITEM_DATA_CELL ? dynamic_cast<CDataCell*>(db) : nullptr;
}

CBranch* AsBranch(I_TreeItem* item) {
    I_DB_TreeItem* db = DbItem(item);
    return db && db->GetItemKind() == TREE_ITEM_BRANCH ? dynamic_cast<CBranch*>(db) : nullptr;
}

// Compares addresses, not contents, in a linear search.
template <typename T> bool Contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Finds the group whose member equals the key, or appends one, so groups stay in the order first
// met. Null is a key like any other: cells without a machine share one group. The reference points
// into the vector and is good only until that vector grows again.
template <typename Group, typename Key>
Group& FindOrAppend(std::vector<Group>& groups, Key key, Key Group::*member) {
    for (Group& group : groups)
        if (group.*member == key)
            return group;
    groups.push_back(Group{});
    groups.back().*member = key;
    return groups.back();
}

} // namespace

// The count n is of pages that already have the name: 0 gives "name", 1 gives "name (2)", 2 gives
// "name (3)".
QString FormatNumberedTitle(const QString& name, int n) {
    if (n <= 0)
        return name;
    return name + QStringLiteral(" (") + FormatIntGrouped(n + 1) + QLatin1Char(')');
}

// The default for reports written through methods with their own parameters, such as the alarm
// table; html stays untouched.
bool HTMLReport::Generate(QString& html) {
    (void)html;
    return false;
}

void HTMLReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    (void)selection;
}

// Pages are counted by the same text that GetName returns, so the numbering runs separately for
// each report name.
QString HTMLReport::GetTabTitle(const CGraphTabCtrl* tabs) const {
    if (!tabs)
        return g_strCommon.None;
    const QString name = GetName();
    return FormatNumberedTitle(name, tabs->CountPagesTitled(name));
}

// Items without a database side are skipped; the first one that has it decides the result.
I_Db* GetFirstItemDatabase(const std::vector<I_TreeItem*>& items) {
    for (I_TreeItem* item : items)
        if (I_DB_TreeItem* db = DbItem(item))
            return db->GetDb();
    return nullptr;
}

// --- Names ---

QString CStructureReport::GetName() const {
    return g_strHTML_Protocol.Report_Structure;
}
QString CAlarmReport::GetName() const {
    return g_strHTML_Protocol.Report_Alarm;
}
QString CBasicReport::GetName() const {
    return g_strHTML_Protocol.Report_Basic;
}
QString CBalancingReport::GetName() const {
    return g_strHTML_Protocol.Report_Balancing;
}
QString CDelvanReport::GetName() const {
    return g_strHTML_Protocol.FailureReport;
}
// The report's tab is named as the command that opens it.
QString CLastMeasMachReport::GetName() const {
    return g_strMenu.Page_Rep_LastMeasMach;
}
QString CMachTemplateReport::GetName() const {
    return g_strHTML_Protocol.MachTemplateReport;
}
QString COnlineConfigReport::GetName() const {
    return g_strHTML_Protocol.Report_OnlineConf;
}
QString CPureDelvanReport::GetName() const {
    return g_strHTML_Protocol.Report_PureDelvan;
}
QString CSpecPeakReport::GetName() const {
    return g_strHTML_Protocol.Report_SpecPeak;
}
QString CStatisticReport::GetName() const {
    return g_strHTML_Protocol.Stat_Statistics;
}
QString ChnMachineReport::GetName() const {
    return g_strHTML_Protocol.Report_Machine;
}
QString CSpecAnalysisReport::GetName() const {
    return g_strMenu.Page_Rep_Bands;
}

// --- Structure ---

void CStructureReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    m_Items = selection;
    ExpandItems();
}

// Uses m_Items as input and output. Example: under an unmarked root R lies marked A, with B below
// it and marked C below B; selecting B lists B, C and A, and the walk from R yields A, B, C. A
// second call would treat A as selected too and bring in its other marked children.
void CStructureReport::ExpandItems() {
    // The listed items: each selected item with its marked subtree, and its ancestors up to
    // the first unmarked one.
    std::set<const I_TreeItem*> listed;
    std::vector<I_TreeItem*> roots;
    // A selected item is listed even when unmarked, but the descent stops at an unmarked child, so
    // marked items below that child stay out.
    std::function<void(I_TreeItem*)> addSubtree = [&](I_TreeItem* item) {
        listed.insert(item);
        for (uint64_t j = 0; j < item->GetChildCount(); ++j)
            if (I_TreeItem* child = item->GetChild(j); child && IsMarked(child))
                addSubtree(child);
    };
    for (I_TreeItem* item : m_Items) {
        if (!item)
            continue;
        addSubtree(item);
        I_TreeItem* top = item;
        for (I_TreeItem* parent = item->GetParent(); parent && IsMarked(parent);
             parent = parent->GetParent()) {
            listed.insert(parent);
            top = parent;
        }
        // The climb goes on past unmarked ancestors, now without listing them, because the walk
        // below has to start at the real root.
        while (top->GetParent())
            top = top->GetParent();
        if (!Contains(roots, top))
            roots.push_back(top);
    }
    // In tree order, so that every item follows its parent and its earlier siblings, once.
    m_Items.clear();
    // Visits unlisted items as well, since a listed one may lie beneath them.
    std::function<void(I_TreeItem*)> walk = [&](I_TreeItem* item) {
        if (listed.count(item))
            m_Items.push_back(item);
        for (uint64_t j = 0; j < item->GetChildCount(); ++j)
            if (I_TreeItem* child = item->GetChild(j))
                walk(child);
    };
    for (I_TreeItem* root : roots)
        walk(root);
}

// --- Alarm ---

void CAlarmReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    // The machines are cleared first, so a new selection replaces the old one.
    m_Selection = selection;
    m_Machines.clear();
    for (I_TreeItem* item : selection)
        AddMachinesOf(item);
}

void CAlarmReport::AddMachine(CBranch* machine) {
    if (machine && !Contains(m_Machines, machine))
        m_Machines.push_back(machine);
}

// Which mark counts depends on the item: a cell needs its own, while a machine, or a branch inside
// one, needs the machine's. A branch above the machines is searched child by child, and its own
// mark is not asked for.
void CAlarmReport::AddMachinesOf(I_TreeItem* item) {
    if (CDataCell* cell = AsCell(item)) {
        if (IsMarked(cell))
            AddMachine(cell->GetMachine());
        return;
    }
    CBranch* branch = AsBranch(item);
    if (!branch)
        return;
    if (branch->IsMachine()) {
        if (IsMarked(branch))
            AddMachine(branch);
        return;
    }
    if (branch->IsInsideMachine()) {
        CBranch* machine = FindMachineBranch(branch);
        if (IsMarked(machine))
            AddMachine(machine);
        return;
    }
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
        AddMachinesOf(branch->GetChild(i));
}

// --- Basic ---

void CBasicReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    m_Selection = selection;
    for (I_TreeItem* item : selection)
        AddItem(item);
}

// An unmarked branch is dropped with all its cells. The cells of a marked branch come back through
// this method, so each needs its own mark too.
void CBasicReport::AddItem(I_TreeItem* item) {
    if (!IsMarked(item))
        return;
    if (CDataCell* cell = AsCell(item)) {
        AddCell(cell);
        return;
    }
    if (CBranch* branch = AsBranch(item)) {
        std::vector<CDataCell*> cells;
        branch->CollectCells(cells);
        for (CDataCell* cell : cells)
            AddItem(cell);
    }
}

void CBasicReport::AddCell(CDataCell* cell) {
    if (!cell || !cell->TestFlagRecursive() || !dynamic_cast<IReportStaticDataIf*>(cell))
        return;
    // The machine reference stays valid through the next call, which can grow only machine.points
    // and not m_Groups.
    MachineGroup& machine = FindOrAppend(m_Groups, cell->GetMachine(), &MachineGroup::machine);
    PointGroup& point = FindOrAppend(machine.points, cell->GetMeasPoint(), &PointGroup::point);
    // A cell can arrive twice, on its own and through a selected branch above it.
    if (!Contains(point.cells, cell))
        point.cells.push_back(cell);
}

// --- Last measurements ---

void CLastMeasMachReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    // Only the machine's mark is tested, not that of the selected item; a null machine fails the
    // same test.
    auto add = [this](CBranch* machine) {
        if (IsMarked(machine) && !Contains(m_Machines, machine))
            m_Machines.push_back(machine);
    };
    for (I_TreeItem* item : selection) {
        if (CDataCell* cell = AsCell(item)) {
            add(cell->GetMachine());
        } else if (CBranch* branch = AsBranch(item)) {
            if (CBranch* machine = FindMachineBranch(branch)) {
                add(machine);
            } else {
                // No machine was found for this branch, so the machines are gathered from below
                // it.
                std::vector<CBranch*> machines;
                branch->CollectMachines(machines);
                for (CBranch* m : machines)
                    add(m);
            }
        }
    }
}

// --- Machine template ---

void CMachTemplateReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    // Selected cells are ignored; a branch stands for its machine, whose mark is not tested.
    for (I_TreeItem* item : selection) {
        if (!AsBranch(item))
            continue;
        CBranch* machine = FindMachineBranch(item);
        if (!machine || Contains(m_Machines, machine))
            continue;
        // The text is read just to learn whether the machine has a template, and is then
        // discarded.
        QString json;
        if (machine->GetMachineReportJson(json) && !json.isEmpty())
            m_Machines.push_back(machine);
    }
}

QString CMachTemplateReport::GetMachineNames() const {
    QStringList names;
    for (const CBranch* machine : m_Machines)
        names << machine->GetName();
    return names.join(QLatin1Char(' '));
}

// --- Delvan readings ---

void CPureDelvanReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    // The first item alone decides the database: when it is null or has no database side, m_pDb is
    // null even if later items have one.
    m_pDb = selection.empty() ? nullptr
                              : (DbItem(selection.front()) ? DbItem(selection.front())->GetDb() : nullptr);
    m_Cells.m_pDb = m_pDb;
    CollectCells(selection);
}

void CPureDelvanReport::CollectCells(const std::vector<I_TreeItem*>& items) {
    for (I_TreeItem* item : items) {
        I_DB_TreeItem* db = DbItem(item);
        if (!db)
            continue;
        std::vector<CDataCell*> cells;
        if (CDataCell* cell = AsCell(db))
            cells.push_back(cell);
        else
            db->CollectCells(cells);
        for (CDataCell* cell : cells) {
            if (!dynamic_cast<CDataCellDelvan*>(cell))
                continue;
            // The states come from the first Delvan cell that supplies some; later cells are asked
            // only while the list is still empty.
            if (m_DefaultAlarmStates.empty())
                cell->GetDefaultAlarmStates(m_DefaultAlarmStates);
            m_Cells.AddCell(cell);
        }
    }
}

// Works on the cells gathered so far, so SetItems or CollectCells comes first.
void CPureDelvanReport::ApplyFilter() {
    m_Cells.LoadReadings(m_Filter);
}

// --- Frequency bands ---

void CSpecAnalysisReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    for (I_TreeItem* item : selection) {
        std::vector<CDataCell*> cells;
        if (CDataCell* cell = AsCell(item))
            cells.push_back(cell);
        else if (CBranch* branch = AsBranch(item))
            CollectTreeCells(branch, &cells);
        for (CDataCell* cell : cells)
            if (IsBandCell(cell))
                AddCell(cell);
    }
}

bool CSpecAnalysisReport::IsBandCell(CDataCell* cell) {
    if (!dynamic_cast<CDataCellSpec*>(cell) || !cell->TestFlagRecursive())
        return false;
    // Millimetres per second: m/s with the milli prefix.
    const k220::PhysicalUnit mmPerS{36, 5, 5, {}, 0};
    // Convertibility is tested rather than equality, so a velocity spectrum stored with another
    // prefix is accepted as well.
    return CanConvertUnits(cell->GetUnit(), mmPerS);
}

// The point is checked before any group is made, so a dropped cell leaves no empty machine group
// behind. A null machine is allowed and forms a group of its own.
void CSpecAnalysisReport::AddCell(CDataCell* cell) {
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return;
    MachinePoints& machine = FindOrAppend(m_Machines, cell->GetMachine(), &MachinePoints::machine);
    FindOrAppend(machine.points, point, &PointCells::point).cells.push_back(cell);
}
