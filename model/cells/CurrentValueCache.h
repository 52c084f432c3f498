#pragma once

#include "core/k220/PhysicalUnit.h"
#include "model/cells/CellXml.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

struct DynRecordHeader;

// Called once with its own id when a measure-now result or a non-zero status arrives.
using MeasureNowCallback = std::function<void(uint64_t waiterId)>;

// The newest delivery of an online unit to a cell, or a copy of it.
struct CellCurrentValue {
    int32_t Status = -1; // -1: none; 11: a record that could not be kept
    uint64_t Time = 0;   // local FILETIME ticks of the last status delivery
    k220::PhysicalUnit Unit = kUndefinedUnit;
    // A piece blob: the record header, then its sample items (a MeasValue for static cells);
    // empty after a status delivery.
    std::vector<uint8_t> Data;
    QString Text; // of the last status delivery
};

// The current value of a cell and the requesters waiting for the next one. Deliveries come
// from the online units' threads, everything else from any other thread. Lock order: the
// value lock, then the waiter lock; callbacks run with neither held, so that a callback may
// read the cell, wait for a thread that does, or register again.
class CCurrentValueCache {
public:
    // Replaces the value by a record delivery and wakes the waiters; false (status 11, no
    // data, the waiters kept) when the record cannot be kept, a negative length among them.
    bool SetRecord(int32_t status, const DynRecordHeader& hdr, const k220::PhysicalUnit& unit,
                   const uint8_t* samples, int64_t length);
    // Replaces the value by a status delivery stamped now; a status other than 0 wakes the
    // waiters.
    void SetStatus(int32_t status, const QString& text, const k220::PhysicalUnit& unit);
    // Back to no value, the data freed.
    void Clear();
    // False while there is no value.
    bool Get(CellCurrentValue& copy) const;
    // The time of the value in program time; false while there is none.
    bool GetTime(double& ms) const;

    // Registers the callback under a new id from the process-wide counter.
    uint64_t AddWaiter(MeasureNowCallback callback);
    // Drops the waiter without calling it; nothing when this cache does not hold it.
    void RemoveWaiter(uint64_t waiterId);
    bool HasWaiters() const;

private:
    // The waiters, taken out of the list; under the value lock.
    std::map<uint64_t, MeasureNowCallback> TakeWaiters();
    static void CallWaiters(std::map<uint64_t, MeasureNowCallback>& waiters);

    mutable std::recursive_mutex m_ValueLock;
    mutable std::recursive_mutex m_WaiterLock;
    CellCurrentValue m_Value;
    std::map<uint64_t, MeasureNowCallback> m_Waiters;
};

// Empties a copy made by CDataCell::GetCurrentValue: no value, no data.
void ReleaseCurrentValueCopy(CellCurrentValue& copy);

// Releases a copy on every path out of a scope.
class CurrentValueCopyGuard {
public:
    explicit CurrentValueCopyGuard(CellCurrentValue& copy) : m_Copy(copy) {}
    ~CurrentValueCopyGuard() { ReleaseCurrentValueCopy(m_Copy); }
    CurrentValueCopyGuard(const CurrentValueCopyGuard&) = delete;
    CurrentValueCopyGuard& operator=(const CurrentValueCopyGuard&) = delete;

private:
    CellCurrentValue& m_Copy;
};
