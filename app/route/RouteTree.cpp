/*
 * Shows one route as rows for machines, measuring points and cells, and writes edits back to that
 * route. Each row points to a database item through its link, and ShowRoute and tree drops both
 * build rows through FillFromCells. Rows have two holders: the tree control displays them, while
 * m_Machines and each row's child list own them. A row therefore has to leave the control and its
 * owner's list before it is deleted. Reordering by drag works on positions kept in the route by
 * machine id, not in the rows.
 */
#include "app/route/RouteTree.h"

#include "app/route/RouteList.h"
#include "app/tree/DBTree.h"
#include "controls/DlgItemUtils.h"
#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrRoute.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

QFont RouteTreeFont() {
    // The style set may have no UI font yet; the application font then stands in, so callers get a
    // usable font either way.
    return g_FixedGdiSet.fntUi ? *g_FixedGdiSet.fntUi : QGuiApplication::font();
}

int RouteRowHeight() {
    return QFontMetrics(RouteTreeFont()).size(Qt::TextSingleLine, QStringLiteral("X")).height();
}

// Turns the window handle in the payload back into a live tree, then looks up each dragged id in
// that tree's database. Ids that are no longer found are skipped, so count can exceed
// items.size(): three ids with one deleted give count 3 and two items. On false, drag is left as
// it was.
bool ResolveTreeDrag(const QByteArray& data, RouteTreeDrag& drag) {
    TreeLBPayload payload;
    if (!DecodeTreeLB(data, payload))
        return false;
    auto* tree = dynamic_cast<CDBTree*>(platform::ui::FromHandle(platform::ui::HWnd(payload.sourceTree)));
    I_DB_TreeItem* root = tree ? tree->GetRootItem() : nullptr;
    if (!root || !root->GetDb())
        return false;
    drag.db = root->GetDb();
    drag.count = int(payload.items.size());
    drag.items.clear();
    for (const TreeDragItem& item : payload.items) {
        // Cells and tree items are looked up by separate calls, so the kind decides which one an
        // id belongs to. The casts give both branches one pointer type.
        I_DB_TreeItem* found = item.kind == 1
                                   ? static_cast<I_DB_TreeItem*>(drag.db->FindCell(item.treeId))
                                   : static_cast<I_DB_TreeItem*>(drag.db->FindTreeItem(item.treeId));
        if (found)
            drag.items.push_back(found);
    }
    return true;
}

QString GetTrimmedPathText(const I_TreeItem* item, const I_TreeItem* ancestor, bool altNames) {
    QString path = GetRoutePath(item, ancestor, altNames, false, !altNames);
    // Strips repeated separators as well; a path made only of them ends up empty.
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// --- Rows ---

CNRouteItem::CNRouteItem(I_DB_TreeItem* linked, CRoute* route, CNRouteItem* parent)
    : m_pRoute(route), m_pParentRow(parent) {
    SetLink(linked);
    // Rows start with flag 1. CNRouteMachineItem::SetSortId and DropMachines set it to 0 once a
    // row is placed by its route position.
    SetTreeFlag(1);
}

// Frees the whole subtree. It doesn't tell the parent row or the tree control, so callers detach
// the row from both first.
CNRouteItem::~CNRouteItem() {
    for (CNRouteItem* child : m_Children)
        delete child;
}

QString CNRouteItem::GetDisplayText(bool altNames) const {
    const I_TreeItem* link = GetLink();
    // A row without a link falls back to GetName, which is empty in this base class.
    return link ? link->GetDisplayText(altNames) : GetName();
}

I_TreeItem* CNRouteItem::GetChild(uint64_t index) const {
    return index < m_Children.size() ? m_Children[size_t(index)] : nullptr;
}

// Only unlinks a direct child; the caller owns the row afterwards and has to delete it.
bool CNRouteItem::RemoveChild(I_TreeItem* item) {
    const auto it = std::find(m_Children.begin(), m_Children.end(), item);
    if (it == m_Children.end())
        return false;
    m_Children.erase(it);
    return true;
}

// Searches depth first, this row before its children. A null item matches nothing, not even a row
// whose own link is null.
CNRouteItem* CNRouteItem::FindRowFor(const I_TreeItem* item) {
    if (item && GetLink() == item)
        return this;
    for (CNRouteItem* child : m_Children)
        if (CNRouteItem* found = child->FindRowFor(item))
            return found;
    return nullptr;
}

// Ownership passes to this row. A row that already has another parent must be removed there first,
// because the old child list isn't touched and both would delete it.
void CNRouteItem::AppendChild(CNRouteItem* row) {
    row->SetParentRow(this);
    m_Children.push_back(row);
}

I_DB_TreeItem* CNRouteItem::GetLinkedItem() const {
    return GetLink() ? GetLink()->AsDbItem() : nullptr;
}

CBranch* CNRouteMachineItem::GetMachine() const {
    return dynamic_cast<CBranch*>(GetLinkedItem());
}

QString CNRouteMachineItem::GetName() const {
    return GetTreeItemPath(GetLink(), false);
}

QString CNRouteMachineItem::GetDisplayText(bool altNames) const {
    return GetTrimmedPathText(GetLink(), nullptr, altNames);
}

// The value isn't held in the row, so a change of the route's sort mode changes the result at
// once. Without a machine it is 0.
int32_t CNRouteMachineItem::GetSortId() const {
    const CBranch* machine = GetMachine();
    if (!machine)
        return 0;
    if (m_pRoute && m_pRoute->GetSortMode() == 1)
        return m_pRoute->LookupIntMapValue(machine->GetId());
    return machine->GetPositionKey(nullptr);
}

// The position goes into the route under the machine's id and is stored on disk or elsewhere only
// by a later Save. In mode 0 it is recorded but GetSortId doesn't read it until the mode becomes
// 1.
void CNRouteMachineItem::SetSortId(int32_t position) {
    if (const CBranch* machine = GetMachine(); machine && m_pRoute)
        m_pRoute->SetSortValue(machine->GetId(), position);
    SetTreeFlag(0);
}

// The machine above a point or cell; null when there is none.
static CBranch* MachineOf(const I_DB_TreeItem* item) {
    // Starts at the parent, so an item that is itself a machine yields the next machine above it,
    // if there is one.
    for (I_TreeItem* p = item ? item->GetParent() : nullptr; p; p = p->GetParent()) {
        auto* branch = dynamic_cast<CBranch*>(p);
        if (branch && branch->IsMachine())
            return branch;
    }
    return nullptr;
}

QString CNRouteMeasPointItem::GetName() const {
    const I_DB_TreeItem* point = GetLinkedItem();
    if (!point)
        return {};
    const CBranch* machine = MachineOf(point);
    // The name is relative to the machine because the machine row above already shows that part;
    // without a machine the full path is used.
    return machine ? point->GetRelativePath(machine) : GetTreeItemPath(point, false);
}

QString CNRouteMeasPointItem::GetDisplayText(bool altNames) const {
    const I_DB_TreeItem* point = GetLinkedItem();
    if (!dynamic_cast<const CBranch*>(point))
        return {};
    return GetTrimmedPathText(point, MachineOf(point), altNames);
}

int32_t CNRouteMeasPointItem::GetSortId() const {
    return GetLink() ? GetLink()->GetSortId() : 0;
}

CDataCell* CNRouteDataCellItem::GetCell() const {
    return dynamic_cast<CDataCell*>(GetLinkedItem());
}

QString CNRouteDataCellItem::GetName() const {
    const CDataCell* cell = GetCell();
    if (!cell)
        return {};
    // The nearest known ancestor is cut from the path: the point first, then the machine. With
    // neither, the full path is returned.
    if (const CBranch* point = cell->GetMeasPoint())
        return cell->GetRelativePath(point);
    if (const CBranch* machine = cell->GetMachine())
        return cell->GetRelativePath(machine);
    return GetTreeItemPath(cell, false);
}

int32_t CNRouteDataCellItem::GetSortId() const {
    return GetLink() ? GetLink()->GetSortId() : 0;
}

// --- The tree ---

CNRTree::CNRTree(I_Db* db, CNRouteList* owner, QWidget* parent)
    : CMyTree(parent), m_pDb(db), m_pOwner(owner) {}

CNRTree::~CNRTree() {
    Clear();
}

int CNRTree::OnTreeCreated() {
    OnDrop();
    return 0;
}

void CNRTree::OnDrop() {
    // Makes repeated calls harmless: the viewport and the formats are registered once.
    if (IsDropTargetRegistered())
        return;
    RegisterDropTarget(viewport());
    AddDropFormat(QStringLiteral("TreeLB"));
    AddDropFormat(QStringLiteral("RouteMachine"));
}

void CNRTree::ShowRoute() {
    Clear();
    if (m_pRoute) {
        // A local copy of the list, because FillFromCells adds cells to the route while it works
        // through them.
        const std::vector<CDataCell*> cells = m_pRoute->GetItems();
        FillFromCells(cells);
    }
}

void CNRTree::Clear() {
    for (CNRouteItem* row : m_Machines) {
        // The control must let go of the rows before they are freed. The route itself keeps its
        // cells and positions.
        RemoveItemRows(row);
        delete row;
    }
    m_Machines.clear();
}

CNRouteItem* CNRTree::FindRowFor(const I_TreeItem* item) const {
    for (CNRouteItem* row : m_Machines)
        if (CNRouteItem* found = row->FindRowFor(item))
            return found;
    return nullptr;
}

CNRouteItem* CNRTree::MachineRowOf(CBranch* machine) const {
    CNRouteItem* row = FindRowFor(machine);
    // The first hit counts only if it is a machine row, so a point row linked to the same branch
    // isn't taken for one.
    return row && row->IsMachineRow() ? row : nullptr;
}

int CNRTree::GetMaxMachinePosition() const {
    // Starting at 0 means that an empty tree, or one with only negative sort ids, gives 0.
    int highest = 0;
    for (const CNRouteItem* row : m_Machines)
        highest = std::max(highest, int(row->GetSortId()));
    return highest;
}

// Works in two passes: first the cells are grouped by machine and point, then missing rows are
// made and existing ones reused. Cells M1/P1/a, M2/P2/b, M1/P1/c give M1 with P1 holding a and c,
// then M2 with P2 holding b.
void CNRTree::FillFromCells(const std::vector<CDataCell*>& cells) {
    if (!m_pRoute)
        return;
    // Machines and points in the order their first cell comes.
    struct PointGroup {
        CBranch* point;
        std::vector<CDataCell*> cells;
    };
    struct MachineGroup {
        CBranch* machine;
        std::vector<PointGroup> points;
    };
    std::vector<MachineGroup> groups;
    for (CDataCell* cell : cells) {
        // Null entries and cells whose GetToRoute is 2 get no row and don't join the route.
        if (!cell || cell->GetToRoute() == 2)
            continue;
        CBranch* machine = cell->GetMachine();
        if (!machine)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [machine](const MachineGroup& g) { return g.machine == machine; });
        // The iterator is taken from insert because growing the vector invalidates the one from
        // find_if.
        if (group == groups.end())
            group = groups.insert(groups.end(), MachineGroup{machine, {}});
        // A null point is a group of its own; its cells later hang directly under the machine row.
        CBranch* point = cell->GetMeasPoint();
        auto points = std::find_if(group->points.begin(), group->points.end(),
                                   [point](const PointGroup& g) { return g.point == point; });
        if (points == group->points.end())
            points = group->points.insert(group->points.end(), PointGroup{point, {}});
        points->cells.push_back(cell);
    }

    for (MachineGroup& group : groups) {
        CNRouteItem* machineRow = MachineRowOf(group.machine);
        if (!machineRow) {
            machineRow = new CNRouteMachineItem(group.machine, m_pRoute);
            if (m_pRoute->GetSortMode() == 1) {
                int position = m_pRoute->LookupIntMapValue(group.machine->GetId());
                // A machine without a position goes after the highest one: with 0, 1 and 4 in use
                // it gets 5, and in an empty tree it gets 1. The new row isn't in m_Machines yet,
                // so its own -1 doesn't count. The position is set before AddItem so that the row
                // has it when the control takes it.
                if (position < 0) {
                    int highest = 0;
                    for (const CNRouteItem* row : m_Machines)
                        highest = std::max(highest, int(row->GetSortId()));
                    position = highest + 1;
                }
                machineRow->SetSortId(position);
            }
            m_Machines.push_back(machineRow);
            AddItem(machineRow);
        }
        for (PointGroup& points : group.points) {
            CNRouteItem* parentRow = machineRow;
            if (points.point) {
                CNRouteItem* pointRow = machineRow->FindRowFor(points.point);
                if (!pointRow) {
                    pointRow = new CNRouteMeasPointItem(points.point, m_pRoute);
                    // The parent link has to be set before AddItem, as GetParent is how the
                    // control can tell where the row belongs.
                    machineRow->AppendChild(pointRow);
                    AddItem(pointRow);
                }
                parentRow = pointRow;
            }
            for (CDataCell* cell : points.cells) {
                // The search covers the whole tree, so a cell already shown is skipped, and so is
                // the second copy of a cell listed twice, which finds the row just made for the
                // first.
                if (cell->GetToRoute() == 2 || FindRowFor(cell))
                    continue;
                auto* cellRow = new CNRouteDataCellItem(cell, m_pRoute);
                parentRow->AppendChild(cellRow);
                AddItem(cellRow);
                m_pRoute->AddItem(cell);
            }
        }
        // Runs once per machine group; a list without usable cells stores nothing.
        m_pRoute->Save();
    }
}

void CNRTree::DeleteRows() {
    if (!m_pRoute)
        return;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    std::vector<CNRouteItem*> rows;
    for (I_TreeItem* item : selected) {
        bool below = false;
        // Looks for a selected ancestor. Such a row is freed along with that ancestor, so keeping
        // it in the list would leave a dangling pointer for the loop below.
        for (I_TreeItem* p = item ? item->GetParent() : nullptr; p && !below; p = p->GetParent())
            below = std::find(selected.begin(), selected.end(), p) != selected.end();
        if (auto* row = dynamic_cast<CNRouteItem*>(item); row && !below)
            rows.push_back(row);
    }
    for (CNRouteItem* row : rows)
        DeleteRow(row);
    m_pRoute->Save();
}

// Takes a row and its subtree out of the route as well as the tree: cells leave the route, and a
// machine loses its recorded position. It doesn't save; DeleteRows does so once after the last
// row.
void CNRTree::DeleteRow(CNRouteItem* row) {
    if (!row)
        return;
    if (row->IsCellRow()) {
        if (auto* cell = static_cast<CNRouteDataCellItem*>(row)->GetCell(); cell && m_pRoute)
            m_pRoute->RemoveItem(cell);
    } else {
        // Counts down because each call removes the child from this row's list: three children go
        // as indexes 2, 1, 0, and no index shifts before it is used.
        for (uint64_t i = row->GetChildCount(); i > 0; --i)
            DeleteRow(static_cast<CNRouteItem*>(row->GetChild(i - 1)));
        if (row->IsMachineRow() && m_pRoute)
            if (const CBranch* machine = static_cast<CNRouteMachineItem*>(row)->GetMachine())
                m_pRoute->EraseSortValue(machine->GetId());
    }
    RemoveItemRows(row);
    if (CNRouteItem* parent = row->GetParentRow())
        parent->RemoveChild(row);
    else
        std::erase(m_Machines, row);
    delete row;
}

// Drops rows only: unlike DeleteRow, it leaves the route's cells and positions alone and doesn't
// save.
void CNRTree::RemoveRowsOfItem(I_DB_TreeItem* item) {
    if (!item)
        return;
    const auto standsFor = [item](const CNRouteItem* row) {
        const I_TreeItem* link = row->GetLink();
        return link && (link == item || link->IsDescendantOf(item));
    };
    // The highest rows only: a row goes with its children.
    std::vector<CNRouteItem*> doomed;
    // The lambda receives itself as an argument because it can't name itself. It stops at a
    // matching row, whose children are freed with it. Rows are collected first, since erasing from
    // m_Machines during the walk would break the loop over it.
    const auto walk = [&](auto& self, CNRouteItem* row) -> void {
        if (standsFor(row)) {
            doomed.push_back(row);
            return;
        }
        for (uint64_t i = 0; i < row->GetChildCount(); ++i)
            self(self, static_cast<CNRouteItem*>(row->GetChild(i)));
    };
    for (CNRouteItem* machine : m_Machines)
        walk(walk, machine);
    for (CNRouteItem* row : doomed) {
        RemoveItemRows(row);
        if (CNRouteItem* parent = row->GetParentRow())
            parent->RemoveChild(row);
        else
            std::erase(m_Machines, row);
        delete row;
    }
}

// --- Painting ---

void CNRTree::DrawRowContent(Dc& dc, const RECT& rect, I_TreeItem* item) {
    if (!item)
        return;
    const QFont font = RouteTreeFont();
    dc.SelectFont(font);
    RECT text = rect;
    // Indents by a share of the font's own width, so the margin scales with it: 20 pixels for "HE"
    // give 6.
    text.left += int(0.3 * QFontMetrics(font).horizontalAdvance(QStringLiteral("HE")));
    dc.DrawText(item->GetDisplayText(m_bAltNames != 0), text,
                platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
}

int CNRTree::GetRowHeight(I_TreeItem* item) {
    (void)item;
    return RouteRowHeight();
}

// --- Menu and keys ---

void CNRTree::ShowContextMenu(uint32_t flags, POINT point) {
    (void)flags, (void)point;
    if (!m_pOwner)
        return;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    // An alternative name can be set for a single selected machine or point row; a cell's item is
    // no branch. Delete is offered in any case.
    const auto* row = selected.size() == 1 ? dynamic_cast<CNRouteItem*>(selected[0]) : nullptr;
    const bool branch = row && dynamic_cast<CBranch*>(row->GetLinkedItem());
    QStringList entries;
    if (branch)
        entries << g_strRoute.SetAltName;
    entries << g_strCommon.Delete;
    const int chosen = ChooseIndexFromPopupMenu(entries, this);
    if (chosen < 0)
        return;
    // The index depends on the entries: with a branch 0 is the name and 1 is Delete, without one 0
    // is Delete.
    if (branch && chosen == 0)
        m_pOwner->SetAltName();
    else
        m_pOwner->DeleteSelectedRows();
}

void CNRTree::OnKeyChar(uint32_t virtualKey) {
    // 46 is the virtual key code of the Delete key.
    if (virtualKey == 46 && m_pOwner)
        m_pOwner->DeleteSelectedRows();
}

// --- Drag and drop ---

QByteArray CNRTree::MachineDragPayload() const {
    IdListPayload payload;
    // The window handle lets CanDrop and DropMachines tell this tree's own rows from those of
    // another route tree.
    payload.window = GetSafeHwnd().value();
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    for (I_TreeItem* item : selected) {
        auto* row = dynamic_cast<CNRouteItem*>(item);
        if (row && row->IsMachineRow())
            if (const CBranch* machine = static_cast<CNRouteMachineItem*>(row)->GetMachine())
                payload.ids.push_back(machine->GetId());
    }
    return payload.ids.empty() ? QByteArray() : EncodeRouteMachine(payload);
}

void CNRTree::BeginDrag() {
    if (!m_pRoute)
        return;
    const QByteArray payload = MachineDragPayload();
    if (payload.isEmpty())
        return;
    DragCursorMap cursors = CDropSource::DefaultCursorMap();
    cursors[DROPEFFECT_MOVE] = 438;
    BeginOleDragWithCursors(*this, QStringLiteral("RouteMachine"), DROPEFFECT_MOVE, payload, cursors);
}

uint32_t CNRTree::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) {
    (void)keyState;
    if (!m_pRoute)
        return DROPEFFECT_NONE;
    if (format == QLatin1String("TreeLB")) {
        RouteTreeDrag drag;
        if (!ResolveTreeDrag(data, drag) || drag.count == 0)
            return DROPEFFECT_NONE;
        // Items from another database are refused, as the route's cells belong to this one.
        return drag.db == m_pDb ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    if (format == QLatin1String("RouteMachine")) {
        IdListPayload payload;
        // Machine rows move only inside the tree they came from.
        if (!DecodeRouteMachine(data, payload) || payload.window != GetSafeHwnd().value())
            return DROPEFFECT_NONE;
        std::vector<int> rows;
        GetSelectedRows(rows);
        // A move is offered only while exactly one row is selected, although DropMachines can
        // handle several ids.
        if (rows.size() != 1)
            return DROPEFFECT_NONE;
        auto* under = dynamic_cast<CNRouteItem*>(HitTestRow(point));
        // Empty space is a valid target and means the end of the list; a point or cell row is not.
        if (!under || under->IsMachineRow())
            return DROPEFFECT_MOVE;
        return DROPEFFECT_NONE;
    }
    return DROPEFFECT_NONE;
}

bool CNRTree::Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) {
    (void)effect;
    using namespace platform::ui;
    // The conditions of CanDrop are tested again because DropData can be called without it.
    if (!m_pRoute) {
        ShowMessageBox(this, g_strRoute.SelectRouteFirst, g_strCommon.Error, MB_ICONWARNING | MB_TASKMODAL);
        return false;
    }
    if (format == QLatin1String("TreeLB")) {
        RouteTreeDrag drag;
        if (!ResolveTreeDrag(data, drag) || drag.count == 0 || drag.db != m_pDb)
            return false;
        std::vector<CDataCell*> cells;
        // A dragged branch is expanded into its cells, so the checks below work on cells alone.
        for (I_DB_TreeItem* item : drag.items)
            item->CollectCells(cells);
        if (cells.empty()) {
            ShowMessageBox(this, g_strRoute.NoDataCells, g_strCommon.Error, MB_ICONWARNING | MB_TASKMODAL);
            return false;
        }
        const bool allIn = std::all_of(cells.begin(), cells.end(), [this](const CDataCell* cell) {
            return m_pRoute->ContainsItem(cell);
        });
        // Only a drop that adds nothing is reported, and it counts as handled. If even one cell is
        // new, FillFromCells skips the known ones.
        if (allIn) {
            ShowMessageBox(this, FormatString(g_strRoute.DataCellsAlreadyInRoute, int(cells.size())),
                           g_strCommon.Info, MB_TASKMODAL);
            return true;
        }
        FillFromCells(cells);
        return true;
    }
    if (format == QLatin1String("RouteMachine"))
        return DropMachines(data, point);
    return false;
}

// Moves the dragged machines to just after the row under the pointer, or to the end. With A, B, C,
// D at 0 to 3 and A dropped on C, c is 2: A gets 3, B and C stay, D becomes 4, giving B, C, A, D.
// Drop has already checked that there is a route.
bool CNRTree::DropMachines(const QByteArray& data, POINT point) {
    IdListPayload payload;
    if (!DecodeRouteMachine(data, payload) || payload.window != GetSafeHwnd().value())
        return false;
    std::vector<CNRouteItem*> dragged;
    for (int32_t id : payload.ids) {
        CBranch* machine = m_pDb ? m_pDb->FindTreeItem(id) : nullptr;
        // Ids that no longer have a machine row are skipped, and a repeated id counts once, so no
        // row is added to the control twice.
        if (CNRouteItem* row = machine ? MachineRowOf(machine) : nullptr;
            row && std::find(dragged.begin(), dragged.end(), row) == dragged.end())
            dragged.push_back(row);
    }
    auto* under = dynamic_cast<CNRouteItem*>(HitTestRow(point));
    if (dragged.empty() || (under && !under->IsMachineRow()))
        return false;

    // The machine rows in their current order, as shown.
    std::vector<CNRouteItem*> ordered;
    // Read from the control because m_Machines keeps the order in which rows were made, not the
    // shown one.
    for (int row = 0; row < GetRowCount(); ++row)
        if (auto* item = dynamic_cast<CNRouteItem*>(GetRowItem(row)); item && item->IsMachineRow())
            ordered.push_back(item);
    // Every row is placed by its position from now on, so that the shown order is the
    // route's own.
    if (m_pRoute->GetSortMode() == 0) {
        // Positions are recorded before the mode changes, so every shown machine has one when
        // GetSortId starts reading them.
        for (size_t i = 0; i < ordered.size(); ++i)
            ordered[i]->SetSortId(int32_t(i));
        m_pRoute->SetSortMode(1);
    } else {
        for (CNRouteItem* row : ordered)
            row->SetTreeFlag(0);
    }

    // Taken before any position changes, since the row under the pointer may itself be among the
    // dragged ones.
    const int c = under ? under->GetSortId() : GetMaxMachinePosition();
    int next = c;
    for (CNRouteItem* row : dragged) {
        // Only the display lets go of the row; m_Machines still owns it. It is added again below,
        // once all positions are final.
        RemoveItemRows(row);
        row->SetSortId(++next);
    }
    // Going through the rows in shown order keeps the later ones in sequence behind the dragged
    // ones. Rows up to c keep their positions.
    for (CNRouteItem* row : ordered) {
        if (std::find(dragged.begin(), dragged.end(), row) != dragged.end())
            continue;
        if (row->GetSortId() > c)
            row->SetSortId(++next);
    }
    for (CNRouteItem* row : dragged)
        AddItem(row);
    m_pRoute->Save();
    return true;
}
