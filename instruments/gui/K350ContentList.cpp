#include "instruments/gui/K350ContentList.h"

#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrCommon.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "instruments/framework/InstrumentProject.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/gui/ProjectList.h"
#include "instruments/k350/K350MeasTypes.h"
#include "instruments/k350/K350Tree.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int kCellSortStep = 1000;
constexpr int kRouteEntryMeasured = 2;

QWidget* WidgetOfHandle(uint64_t handle) {
    WndBase* window = FromHandle(HWnd(uintptr_t(handle)));
    return window ? window->GetWidget() : nullptr;
}

bool IsPointBranch(const I_DB_TreeItem* item) {
    const auto* branch = dynamic_cast<const CBranch*>(item);
    return branch && branch->IsMeasPoint();
}

// What one store into the tree met: refused is set at the first write the database refused,
// after which nothing more is written (the writes after it would meet the same lock or the same
// full disk); linked holds the branches and cells it linked into the tree, in that order.
struct StoreOutcome {
    bool refused = false;
    std::vector<I_DB_TreeItem*> linked;
    // Cells that were in the tree before and got values, with their severities before.
    std::vector<std::pair<CDataCell*, int32_t>> filled;
};

// A new branch of the type under the parent, written and linked in, its row shown; null, and
// nothing linked, when the database refused its row.
CBranch* NewBranch(I_DB_TreeItem* parent, int32_t type, const QString& name, ITreeWindowSink* tree,
                   StoreOutcome& outcome) {
    I_Db* db = parent->GetDb();
    auto* branch = new CBranch(db, parent, type);
    branch->SetName(name);
    if (!branch->InsertIntoDb()) {
        delete branch;
        outcome.refused = true;
        return nullptr;
    }
    {
        auto lock = db->LockTree();
        branch->SetParent(parent);
        parent->InsertChildSorted(branch);
    }
    outcome.linked.push_back(branch);
    if (tree)
        tree->AddItemAndRedraw(branch);
    return branch;
}

// A new cell of the measurement under the parent, 1000 above its siblings, with the values.
// A cell whose row the database refused is not linked; one that has its row is linked even
// when its values could not all be stored, since the file holds it.
CDataCell* NewCell(const CK350Meas& meas, I_DB_TreeItem* parent, ITreeWindowSink* tree,
                   StoreOutcome& outcome) {
    I_Db* db = parent->GetDb();
    CDataCell* cell = meas.CreateCell(db, parent);
    if (!cell) {
        // A measurement kind without a cell class makes none and asks nothing of the database.
        outcome.refused = outcome.refused || meas.Type().cellType != 0;
        return nullptr;
    }
    cell->SetRouteEntry(kRouteEntryMeasured);
    cell->SetSortId(parent->GetMaxChildSortId() + kCellSortStep);
    if (!cell->InsertIntoDb() || !meas.StoreToCell(db, cell, false))
        outcome.refused = true;
    {
        auto lock = db->LockTree();
        cell->SetParent(parent);
        parent->InsertChildSorted(cell);
    }
    outcome.linked.push_back(cell);
    if (tree)
        tree->AddItemAndRedraw(cell);
    return cell;
}

// The values written with the database's duplicate check on, so that a record already stored
// is not stored twice.
void StoreSkippingDuplicates(const CK350Meas& meas, CDataCell* cell, StoreOutcome& outcome) {
    I_Db* db = cell->GetDb();
    const bool skipping = db->GetSkipExistingRecords();
    db->SetSkipExistingRecords(true);
    if (!meas.StoreToCell(db, cell, false))
        outcome.refused = true;
    db->SetSkipExistingRecords(skipping);
}

// Takes what a store linked out of the tree window and the tree again when the file did not keep
// it, the last linked first, so that cells and points go before their branch. Nothing is
// written: their rows went with the transaction.
void UnlinkNotKept(const std::vector<I_DB_TreeItem*>& linked, ITreeWindowSink* tree) {
    for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
        I_DB_TreeItem* item = *it;
        I_Db* db = item->GetDb();
        if (tree)
            tree->RemoveItemRows(item);
        auto* cell = dynamic_cast<CDataCell*>(item);
        {
            auto lock = db->LockTree();
            if (I_TreeItem* parent = item->GetParent())
                parent->RemoveChild(item);
            if (cell)
                db->ForgetCell(cell);
            else if (auto* branch = dynamic_cast<CBranch*>(item))
                db->ForgetBranch(branch);
        }
        // The failed commit dropped the database's record cache, these cells' records with it.
        delete item;
    }
}

// Tells that the database did not keep what was dropped, as a route store does.
void TellStoreRefused(I_Db* db) {
    InstrumentMessageBox(FormatString(QStringLiteral("%s - '%s'"), CommitFailureText(db), db->GetName()),
                         g_strCommon.Error, instrui::kOk | instrui::kIconError);
}

std::vector<CK350Meas*> ActiveMeasWithValues(const CK350MeasPoint& point) {
    std::vector<CK350Meas*> list;
    for (const auto& meas : point.active)
        if (meas->HasValues())
            list.push_back(meas.get());
    return list;
}

void StoreMachine(CK350Machine& machine, I_DB_TreeItem* target, ITreeWindowSink* tree,
                  StoreOutcome& outcome) {
    CBranch* machineBranch = NewBranch(target, BRANCH_MACHINE, machine.GetName(), tree, outcome);
    if (!machineBranch)
        return;
    for (const auto& point : machine.points) {
        CBranch* pointBranch = NewBranch(machineBranch, BRANCH_POINT_1D, point->GetName(), tree, outcome);
        if (!pointBranch)
            return;
        for (CK350Meas* meas : ActiveMeasWithValues(*point)) {
            if (CDataCell* cell = NewCell(*meas, pointBranch, nullptr, outcome)) {
                if (tree)
                    tree->AddItemAndRedraw(cell);
                cell->EvaluateAlarms(nullptr, 0, 100);
            }
            if (outcome.refused)
                return;
        }
    }
}

void StorePoint(CK350MeasPoint& point, I_DB_TreeItem* target, ITreeWindowSink* tree, StoreOutcome& outcome) {
    I_DB_TreeItem* pointBranch =
        IsPointBranch(target) ? target : NewBranch(target, BRANCH_POINT_1D, point.GetName(), tree, outcome);
    if (!pointBranch)
        return;
    std::vector<CDataCell*> cells;
    pointBranch->CollectCells(cells);
    for (CK350Meas* meas : ActiveMeasWithValues(point)) {
        CDataCell* destination = nullptr;
        for (CDataCell* cell : cells)
            if (CK350Meas* match = point.MatchCell(cell, false, nullptr);
                match && match->GetTypeIndex() == meas->GetTypeIndex()) {
                destination = cell;
                break;
            }
        if (!destination) {
            destination = NewCell(*meas, pointBranch, tree, outcome);
            if (outcome.refused)
                return;
            if (!destination)
                continue;
        } else if (std::find(outcome.linked.begin(), outcome.linked.end(), destination) == outcome.linked.end() &&
                   std::none_of(outcome.filled.begin(), outcome.filled.end(),
                                [destination](const auto& f) { return f.first == destination; })) {
            // A cell this store made goes with its unlink; a cell filled twice keeps its first state.
            outcome.filled.emplace_back(destination, destination->GetSeverityId());
        }
        StoreSkippingDuplicates(*meas, destination, outcome);
        // A refused store is not evaluated: its row write would wait for the same lock again.
        if (outcome.refused)
            return;
        destination->EvaluateAlarms(nullptr, 0, 100);
    }
}

} // namespace

CK350ContentList::CK350ContentList(CInstrumentProject* project, QWidget* parent)
    : CProjectContentWnd(project, parent) {}

I_TreeItem* CK350ContentList::GetRowParent(const I_TreeItem* item) const {
    I_TreeItem* parent = item ? item->GetParent() : nullptr;
    return parent && parent->GetAuxIntC() != 0 ? parent : nullptr;
}

int CK350ContentList::OnTreeCreated() {
    if (!IsDropTargetRegistered()) {
        RegisterDropTarget(viewport());
        AddDropFormat(QStringLiteral("TreeLB"));
    }
    return 0;
}

void CK350ContentList::DrawRowContent(Dc& dc, const RECT& rect, I_TreeItem* item) {
    if (!item)
        return;
    const int kind = GetNodeKind(item);
    const QFont old = dc.Painter().font();
    dc.SelectFont(kind == K350_NODE_MEAS ? g_GraphStyleSet.fntTreeDtCell.GetQFont()
                                         : g_GraphStyleSet.fntTreeBranch.GetQFont());
    const QColor oldColour = dc.SetTextColor(
        IsItemSelected(item) ? g_FixedGdiSet.clrWhite
                             : ColorFromRef(kind == K350_NODE_MEAS ? g_GraphStyleSet.clrTreeDtCell
                                                                   : g_GraphStyleSet.clrTreeBranch));
    if (kind == K350_NODE_MACHINE || kind == K350_NODE_POINT) {
        dc.TextOut(rect.left, rect.top, item->GetName());
    } else if (kind == K350_NODE_MEAS) {
        if (!IsItemSelected(item)) {
            const auto* meas = dynamic_cast<const CK350Meas*>(item);
            dc.SetTextColor(meas && meas->HasValues() ? ColorFromRef(g_GraphStyleSet.clrTreeDtCell)
                                                      : g_FixedGdiSet.clrGray128);
        }
        dc.TextOut(rect.left, rect.top, item->GetName());
    }
    dc.SetTextColor(oldColour);
    dc.SelectFont(old);
}

int CK350ContentList::GetRowHeight(I_TreeItem* item) {
    // The window's own device cannot be painted on outside its paint.
    QImage device(1, 1, QImage::Format_ARGB32);
    QPainter painter(&device);
    return GetFontTextHeight(painter, GetNodeKind(item) == K350_NODE_MEAS && item
                                          ? g_GraphStyleSet.fntTreeDtCell
                                          : g_GraphStyleSet.fntTreeBranch);
}

void CK350ContentList::BeginDrag() {
    BeginOleDrag(*this, QStringLiteral("K350Tree"), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                 EncodeWindowPayload(HandleOf(this).value()));
}

bool CK350ContentList::IsRouteList() const {
    return m_project && m_project->GetProjectType() == PROJECT_ROUTE;
}

std::vector<CDataCell*> CK350ContentList::DraggedCells(const QByteArray& data) const {
    std::vector<CDataCell*> cells;
    TreeLBPayload payload;
    if (!DecodeTreeLB(data, payload))
        return cells;
    I_Db* db = FindDragSourceDb(WidgetOfHandle(payload.sourceTree));
    if (!db)
        return cells;
    for (const TreeDragItem& dragged : payload.items) {
        I_DB_TreeItem* item = dragged.kind == 1
                                  ? static_cast<I_DB_TreeItem*>(db->FindCell(dragged.treeId))
                                  : static_cast<I_DB_TreeItem*>(db->FindTreeItem(dragged.treeId));
        if (item)
            item->CollectCells(cells);
    }
    return cells;
}

uint32_t CK350ContentList::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                                   POINT point) {
    (void)keyState, (void)point;
    if (!IsRouteList() || format != QLatin1String("TreeLB"))
        return DROPEFFECT_NONE;
    if (QWidget* frame = window()) {
        frame->raise();
        frame->activateWindow();
    }
    return DraggedCells(data).empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

bool CK350ContentList::Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) {
    (void)effect, (void)point;
    if (!IsRouteList() || format != QLatin1String("TreeLB"))
        return false;
    const std::vector<CDataCell*> cells = DraggedCells(data);
    if (cells.empty())
        return false;
    auto* route = dynamic_cast<CInstrumentRoute*>(m_project);
    if (!route)
        return false;
    for (CDataCell* cell : cells) {
        I_TreeItem* added = nullptr;
        route->CheckAndAddCell(cell, added, nullptr);
        auto* meas = dynamic_cast<CK350Meas*>(added);
        if (!meas || !meas->GetPoint() || !meas->GetPoint()->GetMachine())
            continue;
        AddItem(meas->GetPoint()->GetMachine(), true);
        AddItem(meas->GetPoint(), true);
        AddItem(meas, true);
    }
    viewport()->repaint();
    return true;
}

bool CK350ContentList::StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) {
    if (!target || !target->GetDb())
        return false;
    std::vector<I_TreeItem*> items;
    if (flags)
        GetSelectedItems(items);
    else
        for (int row = 0; row < GetRowCount(); ++row)
            // The list's own top rows: an analyser's points have the analyser as parent.
            if (I_TreeItem* item = GetRowItem(row); item && !GetRowParent(item))
                items.push_back(item);
    if (items.empty())
        return false;
    I_Db* db = target->GetDb();
    // A lock held elsewhere is waited for once by the whole store, not once a statement.
    const SaveWaitBound lockWait(db);
    CDbTransaction transaction(db);
    const double step = 100.0 / double(items.size());
    double percent = 0;
    StoreOutcome outcome;
    std::unique_ptr<I_InfoWnd> progress = InstrumentNewInfoWindow(QString(), QString());
    for (I_TreeItem* item : items) {
        switch (GetNodeKind(item)) {
        case K350_NODE_MACHINE:
            if (auto* machine = dynamic_cast<CK350Machine*>(item))
                StoreMachine(*machine, target, tree, outcome);
            break;
        case K350_NODE_POINT:
            if (auto* point = dynamic_cast<CK350MeasPoint*>(item))
                StorePoint(*point, target, tree, outcome);
            break;
        case K350_NODE_MEAS:
            if (auto* meas = dynamic_cast<CK350Meas*>(item))
                NewCell(*meas, target, tree, outcome);
            break;
        default:
            break;
        }
        if (progress)
            progress->SetInfoText(FormatString(QStringLiteral("%2.1f%%"), percent));
        percent += step;
        if (outcome.refused)
            break;
    }
    progress.reset();
    // What was written before a refusal stays linked once the commit took: the file keeps it.
    const bool committed = transaction.Commit();
    if (!committed) {
        UnlinkNotKept(outcome.linked, tree);
        // The cells that were there before show what their rows hold; the target's branches
        // roll up again without what was taken out.
        PutBackSeverities(outcome.filled);
        if (auto* branch = dynamic_cast<CBranch*>(target))
            branch->RefreshSeverityUpward();
    }
    if (tree) {
        tree->ExpandItem(target);
        tree->Repaint();
    }
    if (!committed || outcome.refused)
        TellStoreRefused(db);
    return false;
}

bool CK350ContentList::CanStoreToCell(ITreeWindowSink* tree, CDataCell* cell) {
    (void)tree;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    if (selected.size() != 1 || GetNodeKind(selected.front()) != K350_NODE_MEAS || !cell)
        return false;
    auto* meas = dynamic_cast<CK350Meas*>(selected.front());
    if (!meas || !meas->GetPoint())
        return false;
    CK350Meas* match = meas->GetPoint()->MatchCell(cell, false, nullptr);
    return match && match->GetTypeIndex() == meas->GetTypeIndex();
}

int CK350ContentList::StoreSelectedToCell(ITreeWindowSink* tree, CDataCell* cell) {
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    if (selected.size() != 1 || GetNodeKind(selected.front()) != K350_NODE_MEAS || !cell || !cell->GetDb())
        return 0;
    if (auto* meas = dynamic_cast<CK350Meas*>(selected.front())) {
        const SaveWaitBound lockWait(cell->GetDb());
        StoreOutcome outcome;
        StoreSkippingDuplicates(*meas, cell, outcome);
        if (outcome.refused)
            TellStoreRefused(cell->GetDb());
        else
            cell->EvaluateAlarms(nullptr, 0, 100);
    }
    if (tree)
        tree->Repaint();
    return 0;
}
