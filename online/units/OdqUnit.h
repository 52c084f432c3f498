#pragma once

#include "database/IOnlineUnit.h"
#include "online/units/OdqCell.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <typeindex>
#include <vector>

// The queue accounting of a queue-based unit, reached by its cells through the unit.
class UODQ {
public:
    static constexpr int32_t kDefaultQueueLimit = 52428800; // 50 MiB

    std::atomic<int32_t> QueueLimit{kDefaultQueueLimit};
    std::atomic<int32_t> QueuedBytes{0};

    void SetQueueLimitMiB(int32_t mib) { QueueLimit.store(mib * 1048576); }
    int32_t GetQueuedBytes() const { return QueuedBytes.load(); }
    bool IsQueueOverLimit() const { return QueueLimit.load() < QueuedBytes.load(); }
    void AddQueuedBytes(int32_t bytes) { QueuedBytes.fetch_add(bytes); }
    void SubtractQueuedBytes(int32_t bytes) { QueuedBytes.fetch_sub(bytes); }
};

// The base of the units whose readings wait in per-cell queues until SaveData stores them.
// Lock order: UnitLock, then CellListLock, then a cell's own lock. Every change of Cells holds
// both unit locks; SaveData holds CellListLock for its whole run.
class ODQ_Unit : public IOnlineUnit, public UODQ {
public:
    ODQ_Unit(QString definitionXml, I_Db* db, int instrumentCode);
    ~ODQ_Unit() override;

    QString GetNetIdText() const override;
    // False when a cell's values could not be stored: they stay queued for the next save.
    bool SaveData(const std::atomic<int>* stop, AlarmNotifier* notices) override;
    void EndSaveTransaction(bool committed) override;
    QString GetSaveError() const override;
    QString GetReportText() override { return QString(); }
    // Sent after the statistics of every save when not empty.
    virtual QString GetSaveSummary() { return QString(); }
    QString GetReportTextEx() { return GetSaveSummary(); }
    // Above 1 every queue cell of the unit keeps a debug log file.
    virtual int GetLogLevel() { return 0; }

    // Deletes every queue cell, after a running save has ended. The values still queued wait
    // in the unit for the cells of the next rebuild (RestoreQueuedValues).
    void DeleteCells();
    // The end of a rebuild of the cells, under both locks: the values that deleted cells held go
    // to the front of the new cells of the same data cells; those of a data cell that has no
    // cell of the same kind any more are dropped with one error line each.
    void RestoreQueuedValues();
    // Values kept from deleted cells, not yet back in a cell.
    int GetWaitingValueCount();
    int GetQueuedValueCount() override;
    // Every value of the cells and those kept from deleted cells wait in the successor (a unit of
    // the same class) for its cells of the same data cells, older than anything it queued; from
    // another database only those of the data cells it has under the same id and path.
    int HandQueuedValuesTo(IOnlineUnit* successor, bool sameDatabase = true) override;
    // The rebuild of the bindings: the cells are replaced under both locks, each new one
    // with its saving conditions loaded; the unit owns the new cells.
    void ReplaceCells(std::vector<ODQ_Cell*> cells);
    // Appends one cell under both locks.
    void AppendCell(ODQ_Cell* cell);
    int GetCellCount();

    void SetQueueLimitMB(int32_t mib) { SetQueueLimitMiB(mib); }
    bool IsQueueLimitReached() const { return IsQueueOverLimit(); }

    std::recursive_mutex UnitLock;
    std::recursive_mutex CellListLock;
    std::vector<ODQ_Cell*> Cells; // owned

private:
    // The queue of a deleted cell: the data cell's path for the messages, and the cell's class,
    // which fixes what the blobs hold.
    struct WaitingQueue {
        QString path;
        std::type_index kind = typeid(void);
        std::vector<QueuedValue> values;
    };

    void DeleteCellsLocked();
    void DropWaitingValues();

    std::map<int32_t, WaitingQueue> m_Waiting; // by data cell id; under CellListLock
    mutable std::mutex m_SaveErrorLock;
    QString m_SaveError; // of the last SaveData
};
