// The database tree as drag source and drop target: its items travel as "TreeLB" (the window's
// handle and the items' ids), and a drop copies, moves or reorders them among siblings.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "controls/DragFormats.h"
#include "controls/InfoWindow.h"
#include "instruments/framework/Instrument.h"
#include "instruments/gui/K350ContentList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "instruments/gui/Zemo4ProRouteTreeWnd.h"
#include "core/TickSource.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSearch.h"
#include "model/tree/TreeSeverity.h"

#include <algorithm>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Bits 8 and 16, the two place effects below, are included in 31. They extend the usual copy, move
// and link, and the drag source has to admit them for the target to answer with them.
constexpr uint32_t kTreeDragEffects = 31;
constexpr uint32_t kPlaceBefore = 8;
constexpr uint32_t kPlaceAfter = 16;
// The resting times of the drag-over: one scroll step, and the opening of a collapsed row.
constexpr uint64_t kScrollStepMs = 60;
constexpr uint64_t kHoverExpandMs = 1100;

// A null item or one that is no branch gives false, since the cast then yields null.
bool IsMachine(const I_DB_TreeItem* item) {
    const auto* branch = dynamic_cast<const CBranch*>(item);
    return branch && branch->GetType() == BRANCH_MACHINE;
}

bool IsBranchOrCell(const I_DB_TreeItem* item) {
    return item->GetItemKind() == TREE_ITEM_BRANCH || item->GetItemKind() == TREE_ITEM_DATA_CELL;
}

// A vector of derived pointers does not convert to one of base pointers, so the list is built anew
// for the calls that take plain tree items.
std::vector<I_TreeItem*> AsTreeItems(const std::vector<I_DB_TreeItem*>& items) {
    return {items.begin(), items.end()};
}

} // namespace

// Despite its name it carries out no drop: it registers the view as a target and names the four
// formats it takes. A repeated call changes nothing, and the result is 0 either way.
int CDBTree::OnDrop() {
    if (IsDropTargetRegistered())
        return 0;
    RegisterDropTarget(viewport());
    for (const char* format : {"TreeLB", "Zemo4Tree", "K350Tree", "InstrProj"})
        AddDropFormat(QString::fromLatin1(format));
    return 0;
}

// Packs the selection as the window handle plus kind and id of each item, which ResolveDragPayload
// turns back into items. No pointers travel, so an item deleted meanwhile is simply not found at
// the drop.
void CDBTree::BeginDrag() {
    // Forgets the row opened by resting in an earlier drag, so that it can open again in this one.
    m_pHoverExpanded = nullptr;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (items.empty() || !GetSafeHwnd())
        return;
    TreeLBPayload payload;
    payload.sourceTree = GetSafeHwnd().value();
    // The flag is set only if every item is a machine; a single other item leaves it out.
    if (std::all_of(items.begin(), items.end(), IsMachine))
        payload.flags = TreeLBPayload::kAllMachines;
    for (I_DB_TreeItem* item : items)
        payload.items.push_back({uint8_t(item->GetItemKind() == TREE_ITEM_DATA_CELL ? 1 : 0), item->GetId()});
    BeginOleDrag(*this, QStringLiteral("TreeLB"), kTreeDragEffects, EncodeTreeLB(payload));
}

// Looks the ids up in the database of the tree the drag came from, not of this one. Returns null
// if the bytes do not decode, the handle is no tree or the tree has no database. Ids no longer
// found are left out, so a valid tree can come back with an empty list and callers test both.
CDBTree* CDBTree::ResolveDragPayload(const QByteArray& bytes, std::vector<I_DB_TreeItem*>& items) {
    items.clear();
    TreeLBPayload payload;
    if (!DecodeTreeLB(bytes, payload))
        return nullptr;
    auto* tree = dynamic_cast<CDBTree*>(platform::ui::FromHandle(platform::ui::HWnd(payload.sourceTree)));
    I_Db* db = tree ? tree->GetDb() : nullptr;
    if (!db)
        return nullptr;
    for (const TreeDragItem& item : payload.items) {
        // Cells and branches are looked up separately, so the kind written by BeginDrag decides
        // which search is right for the id.
        I_DB_TreeItem* found = item.kind == 1 ? static_cast<I_DB_TreeItem*>(db->FindCell(item.treeId))
                                              : static_cast<I_DB_TreeItem*>(db->FindTreeItem(item.treeId));
        if (found)
            items.push_back(found);
    }
    return tree;
}

// Called on each drag-over, so the window under the pointer comes to the front and the user sees
// where the drop would go.
void CDBTree::ActivateFrame() {
    if (!m_pOwner)
        return;
    if (CMainFrame* frame = m_pOwner->GetMainFrame()) {
        frame->MDIActivate(m_pOwner);
        frame->raise();
        frame->activateWindow();
    }
}

namespace {

// Null if the handle belongs to no window now or to one of another class, so a source window
// closed during the drag ends in a refused drop.
template <class T> T* InstrumentWindowOf(uint64_t handle) {
    platform::ui::WndBase* window = platform::ui::FromHandle(platform::ui::HWnd(uintptr_t(handle)));
    return window ? dynamic_cast<T*>(window->GetWidget()) : nullptr;
}

} // namespace

// The answer for data dragged from an instrument window: copy or nothing, never a move. A branch
// takes it if the source window still exists; a cell does so only if that window agrees, and
// project lists do not go onto cells at all. DropInstrumentData handles the same formats, so a
// change in one belongs in the other.
uint32_t CDBTree::InstrumentDropEffect(const QString& format, const QByteArray& payload, I_DB_TreeItem* t) {
    const bool branch = t->GetItemKind() == TREE_ITEM_BRANCH;
    if (format == QLatin1String("K350Tree")) {
        uint64_t handle = 0;
        auto* list = DecodeWindowPayload(payload, handle) ? InstrumentWindowOf<CK350ContentList>(handle) : nullptr;
        if (!list)
            return DROPEFFECT_NONE;
        if (branch)
            return DROPEFFECT_COPY;
        auto* cell = dynamic_cast<CDataCell*>(t);
        return cell && list->CanStoreToCell(m_pOwner ? m_pOwner->GetTreeSink() : nullptr, cell) ? DROPEFFECT_COPY
                                                                                                : DROPEFFECT_NONE;
    }
    if (format == QLatin1String("InstrProj")) {
        IdListPayload projects;
        const bool known =
            DecodeInstrProj(payload, projects) && InstrumentWindowOf<CProjectsWnd>(projects.window) != nullptr;
        return known && branch ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    if (format == QLatin1String("Zemo4Tree")) {
        uint64_t handle = 0;
        auto* source =
            DecodeWindowPayload(payload, handle) ? InstrumentWindowOf<CZemo4ProRouteTreeWnd>(handle) : nullptr;
        if (!source)
            return DROPEFFECT_NONE;
        if (branch)
            return DROPEFFECT_COPY;
        auto* cell = dynamic_cast<CDataCell*>(t);
        return cell && source->CanDropOnCell(cell) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    return DROPEFFECT_NONE;
}

// Stores dragged instrument data at t. The source window is found again from the payload, as
// nothing is kept from the drag-over. Projects give 0 in any case, so that result does not tell
// whether they were stored.
int CDBTree::DropInstrumentData(const QString& format, const QByteArray& payload, I_DB_TreeItem* t) {
    ITreeWindowSink* sink = m_pOwner ? m_pOwner->GetTreeSink() : nullptr;
    const bool branch = t->GetItemKind() == TREE_ITEM_BRANCH;
    if (format == QLatin1String("K350Tree")) {
        uint64_t handle = 0;
        auto* list = DecodeWindowPayload(payload, handle) ? InstrumentWindowOf<CK350ContentList>(handle) : nullptr;
        if (!list)
            return 0;
        if (branch)
            return list->StoreItemsToTree(sink, t, 1) ? 1 : 0;
        if (auto* cell = dynamic_cast<CDataCell*>(t))
            return list->StoreSelectedToCell(sink, cell);
        return 0;
    }
    if (format == QLatin1String("Zemo4Tree")) {
        uint64_t handle = 0;
        auto* source =
            DecodeWindowPayload(payload, handle) ? InstrumentWindowOf<CZemo4ProRouteTreeWnd>(handle) : nullptr;
        if (!source)
            return 0;
        if (auto* cell = dynamic_cast<CDataCell*>(t)) {
            CInfoWindow progress{QString(), QString()};
            return source->CopyRouteItemIntoCell(sink, cell, &progress, 0, 100.0, nullptr);
        }
        if (!branch)
            return 0;
        // The rows come one by one from the store's worker; the tree is drawn once at the end.
        setUpdatesEnabled(false);
        const bool stored = source->StoreContent(sink, t, true);
        setUpdatesEnabled(true);
        viewport()->update();
        return stored ? 1 : 0;
    }
    if (format == QLatin1String("InstrProj")) {
        IdListPayload projects;
        CProjectsWnd* window = DecodeInstrProj(payload, projects) ? InstrumentWindowOf<CProjectsWnd>(projects.window)
                                                                  : nullptr;
        // Each link in the chain can be missing: the window, its instrument, the project list.
        InstrumentProjectList* list =
            window && window->GetInstrument() ? window->GetInstrument()->GetProjects() : nullptr;
        if (!list || !branch)
            return 0;
        // The rows resolve through the window's list now; rows that are gone are left out.
        std::vector<CInstrumentProject*> dragged;
        for (int32_t row : projects.ids)
            if (row >= 0 && size_t(row) < list->size())
                dragged.push_back((*list)[size_t(row)].get());
        // Works on the pointers gathered above and not on row numbers, so the loop does not depend
        // on the list keeping its order while content is stored.
        for (CInstrumentProject* project : dragged)
            project->StoreContentToTree(sink, t, window);
        return 0;
    }
    return 0;
}

// Decides what a drop at this point would do, and is asked again as the pointer moves. The rights,
// the row under the pointer and the kind of data are settled first, then the modifier keys, then
// the position within the row. Besides copy and move it can answer with the place effects, which
// DropData passes on to PlaceAmongSiblings.
uint32_t CDBTree::GetDropEffect(const QString& format, const QByteArray& payload, uint32_t keyState,
                                POINT point) {
    ActivateFrame();
    if (!g_UserAccounts.CanEditTree())
        return DROPEFFECT_NONE;
    I_TreeItem* under = ItemFromPoint(point);
    I_DB_TreeItem* t = under ? under->AsDbItem() : nullptr;
    if (!t)
        return DROPEFFECT_NONE;
    if (format != QLatin1String("TreeLB"))
        return InstrumentDropEffect(format, payload, t);

    std::vector<I_DB_TreeItem*> items;
    if (!ResolveDragPayload(payload, items) || items.empty())
        return DROPEFFECT_NONE;
    // A single item cannot be dropped on itself, and the root, having no parent, cannot be
    // dragged. The test covers single drags only.
    if (items.size() == 1 && (items.front() == t || !items.front()->GetParent()))
        return DROPEFFECT_NONE;
    I_TreeItem* parent = t->GetParent();
    // Reordering makes sense only when each dragged item is a sibling of t. If t is the root there
    // is no parent, and the answer is false.
    const bool sameParent = parent && std::all_of(items.begin(), items.end(), [parent](I_DB_TreeItem* i) {
                                return i->GetParent() == parent;
                            });
    const bool sameDb =
        std::all_of(items.begin(), items.end(), [t](I_DB_TreeItem* i) { return i->GetDb() == t->GetDb(); });
    const bool allCells = std::all_of(
        items.begin(), items.end(), [](I_DB_TreeItem* i) { return i->GetItemKind() == TREE_ITEM_DATA_CELL; });

    AutoScrollAndExpand(point, items, t);

    // 1 is the upper half of the row, -1 the lower, 0 a row that was not found. For a row from 100
    // to 120 the middle is 110, so y 109 gives 1 and y 110 gives -1.
    int half = 0;
    if (const int row = RowOfItem(t); row >= 0) {
        const RECT rect = GetItemRect(row);
        half = point.y < (rect.top + rect.bottom) / 2 ? 1 : -1;
    }
    const bool canTake = t->CanTakeItems(AsTreeItems(items));
    // The keys override the position: Ctrl asks for a copy, Shift for a move, and Ctrl wins if
    // both are held. With a key held, reordering is not offered.
    if (keyState & MK_CONTROL)
        return canTake ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (keyState & MK_SHIFT)
        return canTake ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    // Items from elsewhere go into t: the upper half copies, the lower half moves.
    if (!sameParent || !sameDb) {
        if (!canTake)
            return DROPEFFECT_NONE;
        return half == 1 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    // Cells over a sibling cell can only be reordered, so the half decides between before and
    // after.
    if (t->GetItemKind() == TREE_ITEM_DATA_CELL && allCells)
        return half == 1 ? kPlaceBefore : kPlaceAfter;
    if (half <= 0)
        return kPlaceAfter;
    // Over a sibling that can hold the items, the upper half means a copy into it. Placing before
    // is left for siblings that cannot.
    return canTake ? DROPEFFECT_COPY : kPlaceBefore;
}

// Acts only while the pointer rests: any movement restarts both clocks. In the bands at the top
// and bottom edge the list scrolls, elsewhere a collapsed row opens after its resting time.
void CDBTree::AutoScrollAndExpand(POINT point, const std::vector<I_DB_TreeItem*>& items, I_DB_TreeItem* t) {
    const uint64_t now = GetTickCountMs();
    if (point != m_ptDragLast) {
        m_nLastScrollTick = now;
        m_nRowReachedTick = now;
    } else {
        const QRect client = viewport()->rect();
        // Each band is 5 percent of the view's height: at 400 pixels z is 20, so the list scrolls
        // up for y up to 20 and down from y 380. QRect's bottom is the last pixel inside, hence
        // the + 1.
        const int z = int(client.height() * 0.05);
        const bool bottomBand = point.y >= client.bottom() + 1 - z;
        const bool topBand = point.y <= client.top() + z;
        if (bottomBand || topBand) {
            // The drag-over can come far more often than one step each 60 ms, so the clock limits
            // the speed, not the number of calls.
            if (now - m_nLastScrollTick > kScrollStepMs) {
                SetTopIndex(GetTopIndex() + (bottomBand ? 1 : -1));
                m_nLastScrollTick = now;
            }
        } else if (t != items.front() && t != m_pHoverExpanded && now - m_nRowReachedTick > kHoverExpandMs) {
            I_TreeItem* again = ItemFromPoint(point);
            if (again && again->GetChildCount() > 0 && again->GetAuxIntB() == 0)
                ExpandItem(again, true, false);
            // Remembered even if the row had nothing to open, so that resting on does not try it
            // again and again. It also keeps a row the user has since collapsed from reopening at
            // once.
            m_pHoverExpanded = again ? again->AsDbItem() : nullptr;
            m_nRowReachedTick = now;
        }
    }
    m_ptDragLast = point;
}

// Carries out the drop. The rights, the row and the items are determined afresh, because the tree
// may have changed since the last drag-over. A copy or move goes through the dialog, which can
// change one into the other; placing among siblings starts without a question.
int CDBTree::DropData(const QString& format, const QByteArray& payload, uint32_t effect, POINT point) {
    if (!g_UserAccounts.CanEditTree())
        return 0;
    I_TreeItem* under = ItemFromPoint(point);
    I_DB_TreeItem* t = under ? under->AsDbItem() : nullptr;
    if (!t)
        return 0;
    if (format != QLatin1String("TreeLB"))
        return DropInstrumentData(format, payload, t);
    std::vector<I_DB_TreeItem*> items;
    CDBTree* source = ResolveDragPayload(payload, items);
    if (!source || items.empty())
        return 0;

    TreeCopyJob job;
    // The job points at the local list and does not own it, so it must not outlive this call.
    job.sources = &items;
    job.target = t;
    job.targetWindow = m_pOwner;
    job.sourceWindow = source->GetOwner();
    const bool fromOtherDb = source->GetDb() != GetDb();
    // Between two databases the dialog comes up whatever the effect was, since reordering is
    // possible only within one. A place effect then starts as a move, because only a copy presets
    // result to 1.
    if (fromOtherDb || effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE) {
        job.result = effect == DROPEFFECT_COPY ? 1 : 0;
        // Data is proposed for copying as soon as one item or something below it has the flag.
        job.copyData = std::any_of(items.begin(), items.end(),
                                   [](I_DB_TreeItem* item) { return item->TestFlagRecursive(); });
        job.openProperties = items.size() == 1;
        if (items.size() == 1)
            job.name = items.front()->GetName();
        job.pasteForm = false;
        if (!RunCopyMoveDialog(job))
            return 0;
        // What the user chose in the dialog replaces the effect of the drag.
        effect = job.result ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    if (effect == DROPEFFECT_COPY)
        return CopyToTarget(job);
    if (effect == DROPEFFECT_MOVE)
        return IsBranchOrCell(t) ? MoveItems(t, items, source) : 0;
    if (effect == kPlaceBefore || effect == kPlaceAfter)
        return PlaceAmongSiblings(t, items, effect);
    return 0;
}

// Moves the items next to t by renumbering sort ids, under t's parent g. Returns 0 whether or not
// anything moved. Nothing is touched if t has no branch above it or an item belongs to another
// database.
int CDBTree::PlaceAmongSiblings(I_DB_TreeItem* t, const std::vector<I_DB_TreeItem*>& items, uint32_t effect) {
    I_TreeItem* parent = t->GetParent();
    I_DB_TreeItem* g = parent ? parent->AsDbItem() : nullptr;
    if (!IsBranchOrCell(t) || !g || g->GetItemKind() != TREE_ITEM_BRANCH)
        return 0;
    if (std::any_of(items.begin(), items.end(), [this](I_DB_TreeItem* m) { return m->GetDb() != GetDb(); }))
        return 0;
    for (I_DB_TreeItem* m : items) {
        I_TreeItem* from = m->GetParent();
        // An item above g cannot go below it.
        if (!from || IsSameOrAncestor(g, m))
            continue;
        // Read before the rows go, because the rows added later start without the open state; it
        // is restored at the end of the round.
        const bool expanded = m->GetAuxIntB() != 0;
        // Read anew for each item, since placing the one before may have raised t's sort id.
        const int32_t s = t->GetSortId();
        RemoveItemRows(m);
        from->RemoveChild(m);
        if (m != t) {
            // t is looked up after the detach: it moved up by one when m stood before it.
            const int64_t index = g->IndexOfChild(t);
            // Makes room from t onwards and stores each sibling it renumbers. With sort ids 1, 2,
            // 3 and t at 2, placing before turns 2 and 3 into 3 and 4 and gives m the 2; placing
            // after turns only 3 into 4 and gives m the 3. A t not found starts the loop at 0.
            for (uint64_t i = uint64_t(std::max<int64_t>(index, 0)); i < g->GetChildCount(); ++i) {
                I_DB_TreeItem* child = g->GetDbChild(i);
                const int32_t sort = child->GetSortId();
                if (effect == kPlaceBefore ? sort >= s : sort > s) {
                    child->SetSortId(sort + 1);
                    child->InsertIntoDb();
                }
            }
            m->SetSortId(effect == kPlaceBefore ? s : s + 1);
        }
        // The sort id has to be final here, as it decides the position among the children. If m is
        // t itself it keeps its id and returns to its place.
        g->InsertChildSorted(m);
        m->InsertIntoDb();
        AddRowsRecursive(m);
        if (expanded)
            ExpandItem(m, true, false);
    }
    // Once after all moves, as items that came from other parents change what both old and new
    // branches contain.
    RecomputeSubtreeSeverity(m_pRoot);
    viewport()->update();
    // The moved items' rows were removed and added again, so the selection is set anew.
    SelectRowsOf(AsTreeItems(items));
    return 0;
}
