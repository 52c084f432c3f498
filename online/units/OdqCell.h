#pragma once

#include "core/FormatString.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CDataCell;
class CODQDebugger;
class I_Db;
class LimPackVect;
class ODQ_Unit;
class XmlRegulator;
struct DynRecordHeader;
struct SYSTEMTIME;

// One comparison point of a reading.
struct QueuedPoint {
    double x = 0;
    double y = 0;
};

// One reading of a queue cell; it owns its blob, and a copy copies the blob.
struct QueuedValue {
    uint64_t time = 0; // FILETIME ticks, UTC; 0 = empty
    std::vector<QueuedPoint> points;
    std::vector<uint8_t> blob;
    QString mark; // why it was queued; empty for the current value

    int32_t BlobSize() const { return int32_t(blob.size()); }
    bool HasBlob() const { return !blob.empty(); }
    // Time 0, no points, no blob; the buffers are kept for the next reading.
    void Clear() {
        time = 0;
        points.clear();
        blob.clear();
        mark.clear();
    }
    // Exchanges the buffers, so that neither side allocates.
    void swap(QueuedValue& other) noexcept {
        std::swap(time, other.time);
        points.swap(other.points);
        blob.swap(other.blob);
        mark.swap(other.mark);
    }
};
using QueuedReading = QueuedValue;

// The online queue of one data cell of a queue-based unit: the saving regulator decides which
// readings are queued, and Save turns the queue into records of the target cell.
class ODQ_Cell {
public:
    ODQ_Cell(ODQ_Unit* unit, CDataCell* cell);
    virtual ~ODQ_Cell();
    ODQ_Cell(const ODQ_Cell&) = delete;
    ODQ_Cell& operator=(const ODQ_Cell&) = delete;

    // The regulator over the current value: non-zero when something was queued.
    virtual int EvaluateCurrent();
    int ProcessLatest() { return EvaluateCurrent(); }
    // Turns the queue into records of the target; the base cannot.
    virtual bool Save(const std::atomic<int>* stop);
    bool SaveQueue(const std::atomic<int>* stop) { return Save(stop); }
    virtual void LoadThresholds() {}
    void LoadSavingConditions() { LoadThresholds(); }
    virtual void SetCurrentTime(uint64_t utcTicks);
    void SetReadingTime(uint64_t utcTicks) { SetCurrentTime(utcTicks); }
    virtual bool IsOpcCell() const { return false; }
    bool IsStaticOpcCell() const { return IsOpcCell(); }
    // Whether this cell, as the control of the controlled cell, lets it be saved.
    virtual bool IsControlConditionMet(CDataCell* controlled) {
        (void)controlled;
        return false;
    }
    bool IsControlValueInRange(CDataCell* controlled) { return IsControlConditionMet(controlled); }
    // The current value becomes the last evaluated one again; true when it has a blob.
    virtual bool RestoreLastEvaluated();

    // --- The queue; every operation takes the cell's lock ---
    void PushValue(const QueuedValue& value, const QString& mark);
    // Queues the value, makes it the last kept one and empties it.
    int StoreWithMark(QueuedValue& value, const QString& mark);
    void ReleaseFront();
    void ReleaseAll();
    // Thins a queue of more than 4 values to about half, keeping the oldest and the newest.
    void ReduceQueue();
    int GetQueueLength() const;
    // A copy of the queue, oldest first.
    std::vector<QueuedValue> CopyQueue() const;
    int GetQueueCount() const { return GetQueueLength(); }
    // One record stored; the progress message at most once per "LogQueuemSec".
    void CountSaved();
    void NoteItemSaved() { CountSaved(); }
    // The unit's queue cell of the data cell's control cell, or none.
    void BindControlCell();

    bool GetAbsThreshold(int index, double& out) const;
    bool GetRelThreshold(int index, double& out) const;
    bool GetMinThreshold(int index, double& out) const;

    ODQ_Unit* GetUnit() const { return m_pUnit; }
    CDataCell* GetDataCell() const { return m_pDataCell; }
    CDataCell* GetTargetCell() const { return m_pTargetCell; }
    ODQ_Cell* GetControlCell() const { return m_pControlCell; }
    CODQDebugger* GetDebugLog() const { return m_pDebugLog.get(); }
    // The reading the unit decodes into before it calls EvaluateCurrent.
    QueuedValue& GetCurrentValue() { return m_Current; }
    const QueuedValue& GetPeakCandidate() const { return m_PeakCandidate; }
    int32_t GetPeaksRemoved() const { return m_PeaksRemoved.load(); }
    void ResetPeaksRemoved() { m_PeaksRemoved.store(0); }
    int32_t GetPeakFilterMode() const { return m_PeakFilterMode; }
    int32_t GetPeakTimeoutSec() const { return m_PeakTimeoutSec; }
    // After a failed Save: true when the database refused or lost the values, which are back
    // in the queue for the next save; false when the cell can never save them.
    bool WasSaveRefusedByDb() const { return m_SaveRefusedByDb; }
    // After a failed Save: the database had no room for the values (a full disk).
    bool WasSaveRefusedForSpace() const { return m_SaveRefusedForSpace; }
    // Values stored by the saves since the last of these two stay in the cell until the
    // transaction they were written in has ended: committed, they are forgotten; otherwise
    // they go back to the front of the queue, in their order.
    void ConfirmSaved();
    void RestoreUnconfirmed();
    // How many values the saves since the last ConfirmSaved stored, and their marks.
    void CountUnconfirmedMarks(int& count, std::map<QString, int>& marks) const;
    // The oldest unsaved values given up because the queue reached its bound.
    uint64_t GetDroppedCount() const;

protected:
    // The unit moves the queues of the cells it rebuilds.
    friend class ODQ_Unit;

    // Removes and returns the whole queue, its bytes taken off the unit's counter.
    std::vector<QueuedValue> TakeQueue();
    // Puts values that were not stored back in front of the queue, in their order.
    void RequeueFront(std::vector<QueuedValue>& values, size_t from);
    // The queue's bytes, and the unit's with them; under m_Lock.
    void AddUnitBytes(int32_t bytes);
    // Drops the oldest values while the queue is past its bound by count or bytes; under m_Lock.
    // The count is added to the dropped ones, which the next call outside the lock reports.
    void TrimToBoundLocked();
    void ReportDropped();
    // The common start of every Save: true with done set when nothing is to be done.
    bool SaveStart(bool& done);
    // Counts a save the database refused: true while its values are to wait for the next save,
    // false when this was the last try.
    bool KeepRefusedValues();
    // The error line of values given up.
    void ReportGivenUp(int count);
    // A failed store whose values must wait however long it takes: the database had no room
    // for them, is gone, a lock held elsewhere outlasted the wait, or the server rolled the
    // transaction back. Sets the refusal flags.
    bool MustWaitAfterFailure(I_Db* db);
    // Keeps stored values until their transaction has ended.
    void HoldUnconfirmed(std::vector<QueuedValue>& values);
    void HoldUnconfirmed(QueuedValue& value);
    // Writes the target's severity; the cell takes it only once the row holds it, and gives it
    // back with the values when their transaction does not end in a commit. False when the row
    // was not written.
    bool WriteTargetSeverity(int32_t id);
    // Reads the thresholds of the regulator into the three one-element vectors.
    void LoadFirstThresholds();
    // Takes in the thresholds, the control cell and the switches for the single-point path of
    // EvaluateCurrent; called after any of them changes.
    void RefreshFastPath();

    ODQ_Unit* m_pUnit = nullptr;        // not owned
    CDataCell* m_pDataCell = nullptr;   // not owned
    CDataCell* m_pTargetCell = nullptr; // not owned
    std::unique_ptr<XmlRegulator> m_pRegulator;
    int32_t m_PeakFilterMode = 1; // 2: on
    int32_t m_PeakTimeoutSec = 0;
    QueuedValue m_PeakCandidate;
    std::unique_ptr<CODQDebugger> m_pDebugLog;
    uint64_t m_SavedLogTick = 0;
    uint32_t m_SavedCount = 0;
    mutable std::mutex m_Lock; // the queue
    std::vector<QueuedValue> m_Queue;
    std::vector<QueuedValue> m_Unconfirmed;      // stored, not yet committed; under m_Lock
    std::optional<int32_t> m_SeverityBeforeSave; // the target's, while a write is uncommitted; under m_Lock
    int64_t m_QueueBytes = 0;
    // The bound of the queue (settings [Online] QueueMaxValues and QueueMaxMB, read once): a
    // database that refuses or is gone for long must not take all memory.
    size_t m_MaxQueued = 0;
    int64_t m_MaxQueuedBytes = 0;
    uint64_t m_Dropped = 0;        // not yet reported; under m_Lock
    uint64_t m_DroppedTotal = 0;   // since the cell was made; under m_Lock
    uint64_t m_DroppedLogTick = 0; // the last line about them; under m_Lock
    bool m_DroppedLogged = false;
    ODQ_Cell* m_pControlCell = nullptr; // not owned
    QueuedValue m_Current;
    QueuedValue m_Previous; // not up to date while m_PreviousIsLast
    QueuedValue m_LastEvaluated;
    // The previous reading is the last evaluated one: it is kept only in m_LastEvaluated, which
    // saves a copy of every reading that is not queued.
    bool m_PreviousIsLast = false;
    bool m_LastKept = false; // m_LastEvaluated already holds the reading being evaluated
    uint64_t m_LastStoredTime = 0;
    std::vector<QueuedPoint> m_StoredPoints;
    uint64_t m_CurrentTime = 0;
    uint8_t m_Started = 0;
    uint8_t m_AboveMinimum = 1;
    uint64_t m_BelowMinimumTime = 0;
    int64_t m_MinSaveInterval = 0;
    int64_t m_SaveInterval = 21600LL * 10000000;
    int64_t m_RunUpDelay = 0;
    // After a change of these three, RefreshFastPath.
    std::vector<double> m_AbsThresholds;
    std::vector<double> m_RelThresholds;
    std::vector<double> m_MinThresholds;
    std::atomic<int32_t> m_PeaksRemoved{0}; // read and reset by the saving thread
    bool m_SaveRefusedByDb = false;
    bool m_SaveRefusedForSpace = false;
    int m_RefusedSaves = 0; // saves in a row that the database refused
    // The regulator copy never changes: its two switches read once.
    bool m_AllReadings = false;
    bool m_IntervalOnly = false;

private:
    // A single-point limit with the band of squares that decides it without the root.
    struct SquareLimit {
        double limit = 0;
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
    };
    // What the single-point path needs that changes only in RefreshFastPath.
    bool m_FastPathOpen = false;
    SquareLimit m_FastMin;
    SquareLimit m_FastAbs;

    bool AllReadings() const { return m_AllReadings; }
    bool IntervalOnly() const { return m_IntervalOnly; }
    QueuedValue& Previous() { return m_PreviousIsLast ? m_LastEvaluated : m_Previous; }
    // Copies the reading being evaluated into m_LastEvaluated, once per evaluation.
    void KeepLastEvaluated();
    // Queues the reading being evaluated.
    int StoreCurrent(const QString& mark);
    // Everything EvaluateCurrent does; it first takes the common case of a single point that
    // neither changed nor reached the save interval.
    int EvaluateReading();
    // The reading was not queued: it becomes the previous and the last evaluated one.
    void KeepAsPrevious() {
        // Exchanging the buffers keeps their capacity on both sides for the next readings; a
        // single point is copied, which spares exchanging its vector.
        m_LastEvaluated.time = m_Current.time;
        m_Current.time = 0;
        if (m_LastEvaluated.points.size() == 1 && m_Current.points.size() == 1)
            m_LastEvaluated.points.front() = m_Current.points.front();
        else
            m_LastEvaluated.points.swap(m_Current.points);
        m_Current.points.clear();
        m_LastEvaluated.blob.swap(m_Current.blob);
        m_Current.blob.clear();
        if (!(m_LastEvaluated.mark.isEmpty() && m_Current.mark.isEmpty())) {
            m_LastEvaluated.mark.swap(m_Current.mark);
            m_Current.mark.clear();
        }
        m_PreviousIsLast = true;
    }
    int CheckPeak();
    void FlushPeakCandidate();
    // The first point whose change from the reference reaches both thresholds.
    bool AnyPointChanged(const std::vector<QueuedPoint>& reference) const;
    void ReleaseFrontLocked();
    ODQ_Cell* FindControlCell() const;
};

// Single values: the blob is one 64-byte MeasValue.
class ODQ_Cell_Static : public ODQ_Cell {
public:
    ODQ_Cell_Static(ODQ_Unit* unit, CDataCell* cell);
    ~ODQ_Cell_Static() override;
    bool Save(const std::atomic<int>* stop) override;
    void LoadThresholds() override { LoadFirstThresholds(); }
    void SetCurrentTime(uint64_t utcTicks) override;
    // A value of type 1 at the local time, with the unit's instrument code.
    void SetCurrentValue(double value, const SYSTEMTIME& localTime);
    void SetValue(double value, const SYSTEMTIME& localTime) { SetCurrentValue(value, localTime); }
    // The copy of the data cell's packs that Save evaluates with; none until a subclass sets it.
    void SetLimitPacks(std::unique_ptr<LimPackVect> packs);
    const LimPackVect* GetLimitPacks() const { return m_pLimitPacks.get(); }

protected:
    std::unique_ptr<LimPackVect> m_pLimitPacks;
    mutable std::recursive_mutex m_PackLock;
    std::mutex m_ValueLock; // the current value while it is built
};

// The dynamic leaves: the blob is a blob list of the 106-byte record header and the data.
class ODQ_Cell_Dynamic : public ODQ_Cell {
public:
    using ODQ_Cell::ODQ_Cell;
    bool Save(const std::atomic<int>* stop) override;
    void LoadThresholds() override { LoadFirstThresholds(); }

protected:
    // The target may receive this kind of record (and is fresh enough to).
    virtual bool PrepareTarget() = 0;
    // Stores one record; the data holds at least the header's items.
    virtual bool StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) = 0;
    // Called before each record with its header, and once after the loop.
    virtual void BeforeStore(const DynRecordHeader& header) { (void)header; }
    virtual void AfterLoop() {}
    // Bytes of one item of the record data.
    virtual size_t ItemSize() const = 0;

    std::mutex m_ValueLock; // the current value while a subclass builds it
};

class ODQ_Cell_SpecType : public ODQ_Cell_Dynamic {
public:
    using ODQ_Cell_Dynamic::ODQ_Cell_Dynamic;
    // False when the data cell holds no spectra.
    bool SetCurrentSpectrum(const DynRecordHeader& header, const SYSTEMTIME& localTime, const uint8_t* data,
                            float value);
    bool SetSpectrum(const DynRecordHeader& header, const SYSTEMTIME& localTime, const uint8_t* data,
                     float value) {
        return SetCurrentSpectrum(header, localTime, data, value);
    }

protected:
    bool PrepareTarget() override;
    bool StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) override;
    void BeforeStore(const DynRecordHeader& header) override;
    void AfterLoop() override;
    size_t ItemSize() const override;

private:
    int32_t m_CurrentRank = 0;
    int32_t m_CandidateId = 0;
    int32_t m_CandidateRank = 0;
};

class ODQ_Cell_TimeType : public ODQ_Cell_Dynamic {
public:
    using ODQ_Cell_Dynamic::ODQ_Cell_Dynamic;

protected:
    bool PrepareTarget() override;
    bool StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) override;
    size_t ItemSize() const override;
};

class ODQ_Cell_Orbit : public ODQ_Cell_Dynamic {
public:
    using ODQ_Cell_Dynamic::ODQ_Cell_Dynamic;

protected:
    bool PrepareTarget() override { return true; }
    bool StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) override;
    size_t ItemSize() const override;
};

class ODQ_Cell_Order : public ODQ_Cell_Dynamic {
public:
    using ODQ_Cell_Dynamic::ODQ_Cell_Dynamic;

protected:
    bool PrepareTarget() override { return true; }
    bool StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) override;
    size_t ItemSize() const override;
};

class ODQ_Cell_FO : public ODQ_Cell_Dynamic {
public:
    using ODQ_Cell_Dynamic::ODQ_Cell_Dynamic;

protected:
    bool PrepareTarget() override { return true; }
    bool StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) override;
    size_t ItemSize() const override { return 37; }
};

// The text of a debug line of the cell, into its own log when it keeps one.
void WriteCellDebugText(const ODQ_Cell* cell, const QString& text);
// The text of a message of the cell's unit.
void WriteCellUnitText(const ODQ_Cell* cell, const QString& text);

template <typename... Args>
void CellDebugLog(const ODQ_Cell* cell, const QString& format, const Args&... args) {
    if (cell && cell->GetDebugLog())
        WriteCellDebugText(cell, FormatString(format, args...));
}
template <typename... Args>
void CellUnitLog(const ODQ_Cell* cell, const QString& format, const Args&... args) {
    if (cell && cell->GetUnit())
        WriteCellUnitText(cell, FormatString(format, args...));
}
