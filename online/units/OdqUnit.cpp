#include "online/units/OdqUnit.h"

#include "core/FormatString.h"
#include "core/TickSource.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "online/units/OdqCell.h"
#include "online/units/SaveProgress.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <typeinfo>

ODQ_Unit::ODQ_Unit(QString definitionXml, I_Db* db, int instrumentCode)
    : IOnlineUnit(std::move(definitionXml), db, instrumentCode) {}

ODQ_Unit::~ODQ_Unit() {
    // Nothing may run on the cells any more when they go.
    StopThreads();
    std::lock_guard unitLock(UnitLock);
    std::lock_guard listLock(CellListLock);
    DeleteCellsLocked();
    DropWaitingValues();
}

QString ODQ_Unit::GetNetIdText() const {
    return GetNetId();
}

void ODQ_Unit::DeleteCellsLocked() {
    for (ODQ_Cell* cell : Cells) {
        CDataCell* dataCell = cell->GetDataCell();
        if (dataCell && cell->GetQueueLength() > 0) {
            // The data cell may be gone by the rebuild: its id and path are kept, not the cell.
            WaitingQueue& waiting = m_Waiting[dataCell->GetId()];
            if (waiting.values.empty()) {
                waiting.path = GetTreeItemPath(dataCell, true);
                waiting.kind = typeid(*cell);
            }
            std::vector<QueuedValue> values = cell->TakeQueue();
            waiting.values.insert(waiting.values.end(), std::make_move_iterator(values.begin()),
                                  std::make_move_iterator(values.end()));
        }
        delete cell;
    }
    Cells.clear();
}

void ODQ_Unit::RestoreQueuedValues() {
    std::lock_guard unitLock(UnitLock);
    std::lock_guard listLock(CellListLock);
    if (m_Waiting.empty())
        return;
    for (ODQ_Cell* cell : Cells) {
        CDataCell* dataCell = cell ? cell->GetDataCell() : nullptr;
        if (!dataCell)
            continue;
        const auto it = m_Waiting.find(dataCell->GetId());
        if (it == m_Waiting.end() || it->second.kind != std::type_index(typeid(*cell)))
            continue;
        // Older than anything the new cell queued: they go in front.
        cell->RequeueFront(it->second.values, 0);
        m_Waiting.erase(it);
    }
    DropWaitingValues();
}

void ODQ_Unit::DropWaitingValues() {
    for (const auto& [id, waiting] : m_Waiting)
        LogUnitMessage(this,
                       QStringLiteral("Error: %s (%d) is no longer collected: %d queued values dropped"),
                       waiting.path, id, int(waiting.values.size()));
    m_Waiting.clear();
}

int ODQ_Unit::GetWaitingValueCount() {
    std::lock_guard listLock(CellListLock);
    size_t count = 0;
    for (const auto& entry : m_Waiting)
        count += entry.second.values.size();
    return int(count);
}

int ODQ_Unit::GetQueuedValueCount() {
    std::lock_guard listLock(CellListLock);
    int count = GetWaitingValueCount();
    for (ODQ_Cell* cell : Cells)
        count += cell ? cell->GetQueueLength() : 0;
    return count;
}

int ODQ_Unit::HandQueuedValuesTo(IOnlineUnit* successor, bool sameDatabase) {
    auto* next = dynamic_cast<ODQ_Unit*>(successor);
    if (!next || next == this || typeid(*next) != typeid(*this))
        return 0;
    // Another database may give an id to another cell: the path tells whether it is the same one.
    std::map<int32_t, QString> accepted;
    if (!sameDatabase) {
        std::vector<CDataCell*> cells;
        if (next->GetAssignedCells(cells))
            for (CDataCell* cell : cells)
                if (cell)
                    accepted.emplace(cell->GetId(), GetTreeItemPath(cell, true));
    }
    std::map<int32_t, WaitingQueue> taken;
    {
        std::lock_guard unitLock(UnitLock);
        std::lock_guard listLock(CellListLock);
        DeleteCellsLocked();
        taken.swap(m_Waiting);
        if (!sameDatabase) {
            for (auto it = taken.begin(); it != taken.end();) {
                const auto cell = accepted.find(it->first);
                if (cell != accepted.end() && cell->second == it->second.path) {
                    ++it;
                    continue;
                }
                // Not the successor's: it stays here, given up with this unit.
                m_Waiting.insert(taken.extract(it++));
            }
        }
    }
    size_t handed = 0;
    std::lock_guard unitLock(next->UnitLock);
    std::lock_guard listLock(next->CellListLock);
    for (auto& [id, waiting] : taken) {
        handed += waiting.values.size();
        WaitingQueue& into = next->m_Waiting[id];
        if (into.values.empty()) {
            into.path = waiting.path;
            into.kind = waiting.kind;
        }
        into.values.insert(into.values.begin(), std::make_move_iterator(waiting.values.begin()),
                           std::make_move_iterator(waiting.values.end()));
    }
    // Cells built already take them now; else the successor's first binding of its cells does.
    if (!next->Cells.empty())
        next->RestoreQueuedValues();
    return int(handed);
}

void ODQ_Unit::DeleteCells() {
    LogUnitMessage(this, QStringLiteral("Delete cells RQ"));
    // Both locks for the whole change: a running save ends first, and no save starts on a
    // list that is being emptied.
    std::lock_guard unitLock(UnitLock);
    std::lock_guard listLock(CellListLock);
    LogUnitMessage(this, QStringLiteral("Deleting cells"));
    DeleteCellsLocked();
}

void ODQ_Unit::ReplaceCells(std::vector<ODQ_Cell*> cells) {
    std::lock_guard unitLock(UnitLock);
    std::lock_guard listLock(CellListLock);
    DeleteCellsLocked();
    for (ODQ_Cell* cell : cells) {
        if (!cell)
            continue;
        cell->LoadThresholds();
        Cells.push_back(cell);
    }
    RestoreQueuedValues();
}

void ODQ_Unit::AppendCell(ODQ_Cell* cell) {
    if (!cell)
        return;
    std::lock_guard unitLock(UnitLock);
    std::lock_guard listLock(CellListLock);
    Cells.push_back(cell);
}

int ODQ_Unit::GetCellCount() {
    std::lock_guard unitLock(UnitLock);
    return int(Cells.size());
}

bool ODQ_Unit::SaveData(const std::atomic<int>* stop, AlarmNotifier* notices) {
    (void)notices;
    LogUnitMessage(this, QStringLiteral("QueueSize :%d b"), GetQueuedBytes());
    SetSaveProgressText(this, QString());
    const uint64_t start = GetTickCountMs();
    const uint64_t every = uint64_t(std::max(0, g_UserGlobalSettings.GetLogQueueMsec()));
    uint64_t nextMessage = start + every;

    std::lock_guard saving(CellListLock);
    // What an earlier save left unconfirmed was in a transaction no one told the end of.
    for (ODQ_Cell* cell : Cells)
        cell->ConfirmSaved();
    // Inside the caller's transaction the caller tells its end (EndSaveTransaction); otherwise
    // the save is one transaction of its own.
    const bool callerTransaction = m_pDb && m_pDb->IsInTransaction();
    // A lock held elsewhere is waited for by one cell, not by each (the caller's round may hold
    // the bound already).
    const SaveWaitBound lockWait(m_pDb);
    CDbTransaction own(callerTransaction ? nullptr : m_pDb, CDbTransaction::Nested::Join);
    const bool inTransaction = m_pDb && m_pDb->IsInTransaction();
    bool failed = false;
    bool noRoom = false;
    bool locked = false;
    bool interrupted = false;
    std::map<QString, int> markTotals;
    int valueTotal = 0;
    QString peaks;
    const int cellCount = int(Cells.size());
    for (int n = 1; n <= cellCount; ++n) {
        ODQ_Cell* cell = Cells[size_t(n - 1)];
        const uint64_t now = GetTickCountMs();
        if (now > nextMessage) {
            nextMessage = now + every;
            LogUnitMessage(this, QStringLiteral("Saving cell %d/%d - Queuesize %d"), n, cellCount,
                           GetQueuedBytes());
        }
        SetSaveProgressText(this, FormatString(QStringLiteral("%2.2f%%"), 100.0 * n / cellCount));
        if (stop && stop->load() != 0) {
            LogUnitMessage(this, QStringLiteral("Saving interrupted.."));
            interrupted = true;
            break;
        }
        // A save takes the values it stores out of the queue first, so what the collection
        // thread queued meanwhile stays for the next save. What it took and stored is counted
        // after it, from what it holds until the transaction ends: a value queued before it took
        // the queue is stored and counted, one queued after it is neither, a stop inside it
        // counts only what it stored.
        if (!cell->Save(stop)) {
            LogUnitMessage(this, QStringLiteral("%s - err saving"),
                           cell->GetDataCell() ? GetTreeItemPath(cell->GetDataCell(), false) : QString());
            // Values the database refused or lost stay queued; a cell that can never save
            // them drops them.
            if (!cell->WasSaveRefusedByDb())
                cell->ReleaseAll();
            else
                failed = true;
            noRoom = noRoom || cell->WasSaveRefusedForSpace();
            locked = cell->WasSaveRefusedByDb() && lockWait.HeldOut();
        }
        int stored = 0;
        std::map<QString, int> storedMarks;
        cell->CountUnconfirmedMarks(stored, storedMarks);
        valueTotal += stored;
        for (const auto& [mark, total] : storedMarks)
            markTotals[mark] += total;
        if (cell->GetPeaksRemoved() > 0) {
            if (cell->GetDataCell())
                peaks += FormatString(QStringLiteral("%d:%d, "), cell->GetDataCell()->GetId(),
                                      cell->GetPeaksRemoved());
            cell->ResetPeaksRemoved();
        }
        // SQLite ended the transaction itself (a full disk): nothing of it is in the file.
        if (inTransaction && !m_pDb->IsInTransaction()) {
            LogUnitMessage(this, QStringLiteral("Error: the transaction of the save was rolled back"));
            failed = true;
            break;
        }
        // The cells after it would meet the same lock: they keep their values for the next save.
        if (locked) {
            LogUnitMessage(this, QStringLiteral("Saving stopped: another workstation is using the data - "
                                                "the values wait for the next save"));
            break;
        }
    }
    if (!callerTransaction) {
        const bool committed = own.Commit();
        noRoom = noRoom || (!committed && m_pDb && m_pDb->IsStorageFull());
        failed = failed || !committed;
        EndSaveTransaction(committed);
    } else if (!m_pDb->IsInTransaction()) {
        EndSaveTransaction(false);
    }
    {
        std::lock_guard errorLock(m_SaveErrorLock);
        m_SaveError = !failed  ? QString()
                      : noRoom ? DiskFullSaveError()
                      : locked ? BusySaveError()
                               : QString();
    }
    QString reasons;
    for (const auto& [mark, total] : markTotals)
        reasons += FormatString(QStringLiteral("%s:%d,"), mark, total);
    // A save cut off has stored the cells before the cut all the same: their count is told.
    if (!markTotals.empty())
        LogUnitMessage(this, QStringLiteral("Stats :  t:%d, cnt:%d, rsn:%s"), int(GetTickCountMs() - start),
                       valueTotal, reasons);
    if (interrupted)
        return true;
    if (markTotals.empty())
        LogUnitMessage(this, QStringLiteral("Stats :  no data were saved"));
    if (!peaks.isEmpty())
        LogUnitMessage(this, QStringLiteral("Filtered cells: %s"), peaks);
    const QString summary = GetSaveSummary();
    if (!summary.isEmpty())
        LogUnitMessage(this, QStringLiteral("%s"), summary);
    SetSaveProgressText(this, QString());
    return !failed;
}

void ODQ_Unit::EndSaveTransaction(bool committed) {
    std::lock_guard saving(CellListLock);
    if (committed) {
        for (ODQ_Cell* cell : Cells)
            cell->ConfirmSaved();
        return;
    }
    // Backwards: of cells that raised one target, the first one's level before the save is left.
    for (auto it = Cells.rbegin(); it != Cells.rend(); ++it)
        (*it)->RestoreUnconfirmed();
}

QString ODQ_Unit::GetSaveError() const {
    std::lock_guard errorLock(m_SaveErrorLock);
    return m_SaveError;
}
