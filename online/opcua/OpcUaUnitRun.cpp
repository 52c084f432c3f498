// The OPC UA unit's collection: Connect, the collect cycles, the current-values loop and the
// listing of server variables.
#include "online/opcua/OpcUaUnit.h"

#include "core/ParallelFor.h"
#include "core/ProgramTime.h"
#include "core/TickSource.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "online/opcua/OpcUaReaders.h"
#include "online/opcua/OpcUaWaveReaders.h"
#include "online/units/OdqCell.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <regex>
#include <set>
#include <string>
#include <thread>

namespace {

// The read errors that mean the batch was too large for the server.
bool IsBatchSizeError(ua::StatusCode status) {
    // Both callers answer these two codes by halving MaxBatchSize; other errors leave the size
    // alone.
    return status == 0x80800000u /* BadTcpMessageTooLarge */ ||
           status == 0x80100000u /* BadTooManyOperations */;
}

// A key that tells node ids apart, for the set of walked folders.
QByteArray NodeIdKey(const ua::NodeId& id) {
    // Built field by field, since the raw bytes of the struct could include padding that differs
    // between equal ids. The text, the one part of variable length, comes last, so it cannot shift
    // the fixed fields.
    QByteArray key;
    key.append(reinterpret_cast<const char*>(&id.ns), sizeof id.ns);
    key.append(char(id.kind));
    key.append(reinterpret_cast<const char*>(&id.numeric), sizeof id.numeric);
    key.append(reinterpret_cast<const char*>(&id.guid.data1), sizeof id.guid.data1);
    key.append(reinterpret_cast<const char*>(&id.guid.data2), sizeof id.guid.data2);
    key.append(reinterpret_cast<const char*>(&id.guid.data3), sizeof id.guid.data3);
    key.append(reinterpret_cast<const char*>(id.guid.data4.data()), qsizetype(id.guid.data4.size()));
    key.append(id.text);
    return key;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// --- The reader table ---

ODQ_Cell* COPCUA_Unit::MakeCellReader(CDataCell* cell) {
    if (!cell)
        return nullptr;
    switch (cell->GetDataType()) {
    case 9:
    case 12:
    case 13:
    case 27: {
        // The wave reader is made as a record reader; the unit's list needs its queue cell side,
        // from which later code casts back to the reader.
        COPCUA_DC_Record* reader = MakeWaveOpcUaReader(this, cell);
        return reader ? reader->QueueCell() : nullptr;
    }
    default:
        // The static readers: 1 to 6, 14, 17 and 46.
        return MakeStaticOpcUaReader(this, cell);
    }
}

// --- Connect ---

bool COPCUA_Unit::Connect() {
    // Held from the first step: a reconnect of the other thread waits until this one is done.
    std::lock_guard unitLock(UnitLock);
    LogUnitMessage(this, QStringLiteral("Preparing data collection.."));
    if (!m_ConfigLoaded.load())
        LoadUnitConfig();
    // While this is set IsConnected is false, so ReadAll refuses to work on half-built cells. It
    // is cleared only at the very end, so an early return leaves the unit counted as not
    // connected.
    m_Preparing.store(1);
    // Comes before DeleteCells, so a failed session leaves the present queue cells as they are.
    if (!OpenSession())
        return false;

    LogUnitMessage(this, QStringLiteral("Preparing new nodes..."));
    std::lock_guard listLock(CellListLock);
    LogUnitMessage(this, QStringLiteral("Releasing old ones..."));
    // The readers point into the tree: they go before it.
    DeleteCells();
    std::vector<CDataCell*> assigned;
    std::vector<CDataCell*> live;
    {
        // A tree walk of another thread holds this lock: the root is not replaced under it.
        std::lock_guard tree(TreeLock);
        // Has to follow OpenSession and DeleteCells: the new tree is browsed through the new
        // client, and no reader may still point into the old one.
        ResetRootFolder();
        if (!GetAssignedCells(assigned))
            return false;
        LogUnitMessage(this, QStringLiteral("Meas count : %d"), int32_t(assigned.size()));
        for (CDataCell* cell : assigned) {
            // A cell disabled for online work gets no reader, and its shown status is not reset
            // either.
            if (!cell->GetEnableInOnline())
                continue;
            if (ODQ_Cell* queueCell = MakeCellReader(cell)) {
                QString error;
                // A failed Bind is only logged. The cell still joins the list and counts as one of
                // the unit's cells in every collect cycle.
                if (auto* reader = dynamic_cast<COPCUA_DC*>(queueCell); !reader || !reader->Bind(error))
                    LogUnitMessage(this, QStringLiteral("%s is not available - %s"),
                                   GetTreeItemPath(cell, true), error);
                queueCell->LoadSavingConditions();
                Cells.push_back(queueCell);
                live.push_back(cell);
            } else {
                LogUnitMessage(this, QStringLiteral("%s - DT %d not implemented"),
                               GetTreeItemPath(cell, true), cell->GetDataType());
            }
            cell->SetCurrentStatus(0, QString(), kUndefinedUnit);
        }
    }
    RestoreQueuedValues();
    // A loop of its own, because it runs only once Cells is complete.
    for (ODQ_Cell* queueCell : Cells)
        queueCell->BindControlCell();
    // Replaced only on success. After a failed Connect the cells of the last good one are still
    // known and can be marked as not connected.
    m_LiveCells = std::move(live);
    LogUnitMessage(this, QStringLiteral("Nodes prepared..."));
    m_Preparing.store(0);
    return true;
}

// --- The collection thread ---

void COPCUA_Unit::RunCollection() {
    LogUnitMessage(this, QStringLiteral("DC - running"));
    SetPrepared();
    // With 0 the first cycle does not wait, as the clock is normally far beyond one interval.
    double lastCycle = 0;
    uint32_t failedReads = 0;
    bool noValueTimerRunning = false;
    uint64_t noValueSince = 0;
    while (m_StopFlag.load() == 0) {
        Sleep(100);
        // The absolute difference covers a clock that is set back. With an interval of 1000, a
        // last cycle at 50000 and the clock now at 20000, the difference is 30000 and the cycle
        // starts at once; a signed one would wait 31 seconds.
        while (std::fabs(GetLocalTimeMs() - lastCycle) < double(Settings.PoolingIntervalmSec))
            Sleep(1);
        lastCycle = GetLocalTimeMs();
        // Every value of the cycle gets this time, however long the read takes.
        const uint64_t cycleTime = uint64_t(ua::DateTimeNow());

        if (!CheckSession()) {
            // A stop ends the run here: a reconnect would delete the queue cells with every
            // value not saved yet, which the save after the stop is to store.
            if (m_StopFlag.load() != 0)
                break;
            LogUnitMessage(this, QStringLiteral("? DC - aborted"));
            // A failed attempt goes back to the loop head, which tests the stop flag and waits out
            // the interval before the next try.
            if (!Connect())
                continue;
        }

        // Atomic because the parallel tasks below count into them at the same time.
        std::atomic<int32_t> withAll{0}, notDecoded{0}, withoutValues{0};
        int32_t cellCount = 0;
        ua::StatusCode status;
        {
            // No other thread rebuilds the cells between the read and the end of the decoding.
            std::lock_guard unitLock(UnitLock);
            // Takes UnitLock a second time on this thread, so that lock has to stay recursive.
            status = ReadAll();
            if (status == ua::status::Good) {
                failedReads = 0;
                const std::vector<ODQ_Cell*>& cells = Cells;
                cellCount = int32_t(cells.size());
                // Each task touches only its own reader and queue cell.
                ParallelFor(qsizetype(cells.size()), [&](qsizetype i) {
                    // Cells skipped here are missing from the counts; the stop test after the read
                    // leaves the loop before the counts are judged.
                    if (m_StopFlag.load() != 0)
                        return;
                    ODQ_Cell* queueCell = cells[size_t(i)];
                    auto* reader = dynamic_cast<COPCUA_DC*>(queueCell);
                    if (!reader) {
                        withoutValues.fetch_add(1);
                        return;
                    }
                    // Drops the ready state of the previous cycle, so that only this read decides
                    // whether the cell is decoded.
                    reader->ClearValuesReady();
                    if (reader->HasAllValues())
                        withAll.fetch_add(1);
                    if (!reader->ValuesReady()) {
                        withoutValues.fetch_add(1);
                        return;
                    }
                    if (reader->DecodeLatest()) {
                        // The time has to be set before ProcessLatest, which works on the value
                        // just decoded.
                        queueCell->SetReadingTime(cycleTime);
                        reader->SetLastCollectOk(true);
                        queueCell->ProcessLatest();
                    } else {
                        notDecoded.fetch_add(1);
                        reader->SetLastCollectOk(false);
                    }
                });
            }
        }

        if (status != ua::status::Good) {
            ++failedReads;
            // From 100 the size goes to 50, 25 and 12 and then stays, since 12 is not above 20.
            // ReadAll looks the size up for every batch, so the next read already uses the new
            // one, on the current-values thread too.
            if (IsBatchSizeError(status) && Settings.MaxBatchSize > 20) {
                Settings.MaxBatchSize /= 2;
                LogUnitMessage(this, QStringLiteral("Sync read - decreasing MaxBatchSize - %d"),
                               int32_t(Settings.MaxBatchSize));
            }
            // With BadReadsSkip at 3, three failures in a row are passed over and the fourth
            // disconnects. A good read starts the count again.
            if (failedReads <= Settings.BadReadsSkip)
                continue;
            LogUnitMessage(this, QStringLiteral("Sync read error %d times in a row disconnecting"),
                           int32_t(Settings.BadReadsSkip));
            // Without a client the next CheckSession fails at once and leads to Connect.
            // CheckSession does not count that case, so the error is added here, which also
            // switches to the other endpoint if a backup is set.
            Disconnect();
            AddConnectionError();
            failedReads = 0;
            continue;
        }

        if (m_StopFlag.load() != 0)
            break;

        const int32_t a = withAll.load(), d = notDecoded.load(), e = withoutValues.load();
        // One cell with all its values is enough, unless every cell went without values or every
        // cell failed to decode. With 10 cells, 4 complete and 6 without values pass; 10 complete
        // but undecoded do not. A unit without cells never passes.
        if (a > 0 && e != cellCount && d != cellCount) {
            noValueTimerRunning = false;
            if (IsQueueLimitReached()) {
                LogUnitMessage(this, QStringLiteral("Reached mem limit(%d)(%d) reducing queue sizes"),
                               Settings.QueueLimitMB, GetQueuedBytes());
                // The lock was released after the decoding, so the list may have been rebuilt
                // since; it is walked as it is now.
                std::lock_guard unitLock(UnitLock);
                for (ODQ_Cell* queueCell : Cells)
                    queueCell->ReduceQueue();
                LogUnitMessage(this, QStringLiteral("Reduced to(%d)"), GetQueuedBytes());
            }
            continue;
        }
        // With 30 the first cycle without values starts the timer, and a restart follows once
        // 30000 ms have gone by. With 0 there is no timer and such a cycle restarts at once.
        const int32_t timeoutSec = Settings.RecvDataToutSec;
        if (!noValueTimerRunning && timeoutSec != 0) {
            noValueTimerRunning = true;
            noValueSince = GetTickCountMs();
            LogUnitMessage(
                this, QStringLiteral("DC - unable to read single value waiting %d more seconds(%d,%d,%d)"),
                timeoutSec, a, e, d);
        }
        // The timer goes on: every further cycle without values disconnects again.
        if ((noValueTimerRunning || timeoutSec == 0) &&
            (timeoutSec == 0 ||
             GetTickCountMs() - noValueSince >= uint64_t(std::max(0, timeoutSec)) * 1000)) {
            LogUnitMessage(this, QStringLiteral("DC - unable to read single value restart(%d,%d,%d)"), a, e,
                           d);
            Disconnect();
            AddConnectionError();
        }
    }
    LogUnitMessage(this, QStringLiteral("DC - stopped"));
}

void COPCUA_Unit::StopRunningCollection() {
    if (!IsCollectionThreadRunning())
        return;
    // Joins the collection thread, which takes UnitLock in its cycles. A caller holding UnitLock
    // would wait for ever.
    StopCollectionThread();
    // A later test collection must run.
    m_StopFlag.store(0);
}

// --- The current-values loop ---

void COPCUA_Unit::SetLiveStateAll(int32_t state) {
    I_Db* db = GetDatabase();
    if (!db)
        return;
    // Goes through the data cells, not the queue cells, which a Disconnect may have deleted. The
    // caller holds UnitLock, which guards this list.
    for (CDataCell* cell : m_LiveCells)
        db->SetCellMeasureNowState(cell, state, QString(), kUndefinedUnit);
}

int COPCUA_Unit::RunCurrentValues() {
    if (!IsEnabled() || !GetCurrentValuesAvailable())
        return 0;
    LogRead(QStringLiteral("OPC CURRENT DATA LOOP START"));
    uint32_t failedReads = 0;
    for (;;) {
        // Fetched on every pass, so a changed refresh setting works from the next wait on; at
        // least 1 ms.
        const uint32_t refreshMs = uint32_t(std::max(1, g_UserGlobalSettings.GetOnlineRefreshMsec()));
        // This wait is the loop's only pause. Every continue below comes back to it, so repeated
        // failures are spaced by the refresh time and a stop is noticed between them.
        if (WaitForCurrentValuesStop(refreshMs)) {
            LogRead(QStringLiteral("OPC UA ENDING..."));
            return Disconnect() ? 1 : 0;
        }
        if (!CheckSession()) {
            LogRead(QStringLiteral("OPC UA Connecting"));
            if (!Connect()) {
                LogRead(QStringLiteral("OPC UA Connecting ERROR"));
                // The queue cells may be gone already (the session check disconnected): the
                // data cells of the last connect are marked.
                std::lock_guard unitLock(UnitLock);
                SetLiveStateAll(1);
                continue;
            }
            LogRead(QStringLiteral("OPC UA INIT"));
            std::lock_guard unitLock(UnitLock);
            SetLiveStateAll(0);
        }
        const ua::StatusCode status = ReadAll();
        if (status != ua::status::Good) {
            ++failedReads;
            LogUnitMessage(this, QStringLiteral("OPC UA ERR READ SYNC :%x, errno %d"), status,
                           int32_t(failedReads));
            // The setting is shared with the collection thread, so a size that one loop lowers
            // holds for both.
            if (IsBatchSizeError(status) && Settings.MaxBatchSize > 20) {
                LogUnitMessage(this, QStringLiteral("OPC UA Descreasing max batch  size"));
                Settings.MaxBatchSize /= 2;
            }
            if (failedReads <= Settings.BadReadsSkip)
                continue;
            LogUnitMessage(this, QStringLiteral("OPC UA TOO MUCH ERRORS restarting"));
            {
                // Held only for the marking; Disconnect takes the lock again by itself.
                std::lock_guard unitLock(UnitLock);
                SetLiveStateAll(1);
            }
            Disconnect();
            AddConnectionError();
            failedReads = 0;
            continue;
        }
        LogRead(QStringLiteral("OPC UA SYNC  READ OK"));
        failedReads = 0;
        PublishCurrentValues();
    }
}

void COPCUA_Unit::PublishCurrentValues() {
    I_Db* db = GetDatabase();
    if (!db)
        return;
    // Taken anew after ReadAll, so the other thread may have reconnected in between; hence the
    // connection test for each cell below.
    std::lock_guard unitLock(UnitLock);
    for (ODQ_Cell* queueCell : Cells) {
        CDataCell* cell = queueCell->GetDataCell();
        auto* reader = dynamic_cast<COPCUA_DC*>(queueCell);
        if (!cell || !reader)
            continue;
        if (!IsConnected()) {
            db->SetCellMeasureNowState(cell, 1, QString(), kUndefinedUnit);
            continue;
        }
        // Stays -1 for a reader that is neither static nor a record reader, and no branch below
        // then reports anything.
        int result = -1;
        QString message;
        if (reader->IsStatic()) {
            // The static cast relies on IsStatic being true for COPCUA_DC_Static readers alone.
            auto* staticReader = static_cast<COPCUA_DC_Static*>(reader);
            MeasValue value;
            InitMeasValue(value);
            result = staticReader->GetCurrentValue(value, &message);
            if (result == 0)
                db->SetCellMeasureNowValue(cell, 5, value, cell->GetUnit());
        } else if (auto* recordReader = dynamic_cast<COPCUA_DC_Record*>(reader)) {
            DynRecordHeader header{};
            std::vector<uint8_t> items;
            SYSTEMTIME localTime{};
            result = recordReader->GetCurrentRecord(header, items, localTime);
            FILETIME time{};
            // A record whose local time cannot be converted is not passed on.
            if (result == 0 && platform::SystemTimeToFileTime(localTime, time)) {
                header.Time = platform::FileTimeToTicks(time);
                // Never passes on more bytes than were read: 1024 items of 4 bytes make 4096, but
                // with 4000 bytes in the buffer the size is 4000. A negative item count gives 0.
                const size_t size = std::min(items.size(), size_t(std::max(0, header.ItemCount)) *
                                                               recordReader->RecordItemSize());
                db->SetCellMeasureNowRecord(cell, 5, header, cell->GetUnit(), items.data(), int32_t(size));
            }
        }
        // Results 1 and 2 depend on the connection, giving state 2 with one and 1 without; result
        // 3 always gives 2. Result 0 needs no state, as its value was handled above.
        if (result == 1 || result == 2)
            db->SetCellMeasureNowState(cell, IsConnected() ? 2 : 1, message, kUndefinedUnit);
        else if (result == 3)
            db->SetCellMeasureNowState(cell, 2, message, kUndefinedUnit);
    }
}

// --- Listing server variables ---

bool COPCUA_Unit::FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) {
    items.clear();
    error.clear();
    std::regex expression;
    // Checked before anything is stopped, so a wrong pattern does not disturb a running
    // collection.
    if (!CompileItemPattern(pattern, expression, error))
        return false;

    // A test collection ends only on the stop flag: waiting for it alone would never end.
    StopRunningCollection();
    {
        // Held over both calls, so no Connect of another thread can build cells on the tree that
        // is about to be replaced. It is taken only after the collection thread has been joined.
        std::lock_guard unitLock(UnitLock);
        Disconnect();
        ResetRootFolder();
    }
    // After the Disconnect the check normally fails at once and Connect does the work; if the
    // current-values thread has reconnected meanwhile, its session is used.
    if (!CheckSession() && !Connect()) {
        error = Anonymous == 0 && IsPasswordOfAnotherKey()
                    ? RefuseLoginOfOtherKey()
                    : QString::asprintf("Can't connect - 0x%08X", unsigned(GetConnectStatus()));
        return false;
    }

    {
        // A reconnect of the current-values thread waits until the walk is done.
        std::lock_guard tree(TreeLock);
        COPCUA_Node_Folder* root = GetRootFolder();
        // Taking from the front and adding at the back gives the breadth-first order of the
        // result.
        std::deque<COPCUA_Node_Folder*> queue;
        std::set<QByteArray> walked; // hierarchical references may loop back
        if (root)
            queue.push_back(root);
        std::vector<COPCUA_Node*> children;
        while (!queue.empty()) {
            COPCUA_Node_Folder* folder = queue.front();
            queue.pop_front();
            // Tested when a folder is taken out, not when it is put in: one reached from two
            // parents is queued twice, and the second time it is dropped here. Variables are not
            // tested for repeats.
            if (!walked.insert(NodeIdKey(folder->NodeId)).second)
                continue;
            folder->LoadChildren(children);
            for (COPCUA_Node* child : children) {
                if (!child->IsVariable()) {
                    // The cast holds because BrowseChildren makes only folders and variables.
                    queue.push_back(static_cast<COPCUA_Node_Folder*>(child));
                    continue;
                }
                const QString path = child->GetPath();
                bool matches = false;
                try {
                    // The whole path has to match: a pattern that fits just its last part finds
                    // nothing.
                    matches = std::regex_match(path.toStdString(), expression);
                } catch (const std::regex_error&) {
                    // A pattern too complex for this path matches nothing.
                }
                if (matches)
                    items.push_back(path);
            }
        }
    }
    // Comes after TreeLock is released, since Disconnect takes UnitLock. The stopped collection is
    // not started again here, while a current-values loop reconnects on its next pass.
    Disconnect();
    return true;
}
