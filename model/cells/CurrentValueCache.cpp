/*
 * Holds the newest delivery for one cell and the callbacks waiting for the next. SetRecord packs
 * header and samples into one blob, while SetStatus stores a text and a time stamp. Both replace
 * the value under the value lock, take the waiter list in one swap and call it once that lock is
 * released. Readers receive copies, so a later delivery never changes what they hold.
 */
#include "model/cells/CurrentValueCache.h"

#include "core/BlobList.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"

#include <array>
#include <atomic>
#include <new>
#include <span>

namespace {

// Shared by every cell, so that an id names one waiter in the whole process.
std::atomic<uint64_t> g_NextWaiterId{0};

// The value as it is with nothing delivered.
void ResetValue(CellCurrentValue& value) {
    // Get and GetTime treat -1 as no value. Swapping with an empty vector gives the memory back,
    // which clear() need not do. Time, Unit and Text stay as they were.
    value.Status = -1;
    std::vector<uint8_t>().swap(value.Data);
}

} // namespace

std::map<uint64_t, MeasureNowCallback> CCurrentValueCache::TakeWaiters() {
    std::lock_guard waiterLock(m_WaiterLock);
    std::map<uint64_t, MeasureNowCallback> taken;
    // The swap empties the member, so two deliveries at the same moment cannot both call one
    // waiter.
    taken.swap(m_Waiters);
    return taken;
}

void CCurrentValueCache::CallWaiters(std::map<uint64_t, MeasureNowCallback>& waiters) {
    // The map belongs to the caller, so a callback that adds or removes waiters does not disturb
    // this loop. Calling an empty std::function would throw.
    for (auto& [id, callback] : waiters)
        if (callback)
            callback(id);
}

bool CCurrentValueCache::SetRecord(int32_t status, const DynRecordHeader& hdr, const k220::PhysicalUnit& unit,
                                   const uint8_t* samples, int64_t length) {
    std::map<uint64_t, MeasureNowCallback> woken;
    {
        std::lock_guard valueLock(m_ValueLock);
        ResetValue(m_Value);
        m_Value.Unit = unit;
        m_Value.Status = status;
        // Null samples are accepted only with length 0, which stores the header alone; length -1
        // ends in status 11.
        const bool usable = length >= 0 && (samples || length == 0);
        const std::array<std::span<const uint8_t>, 2> pieces{
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&hdr), sizeof hdr),
            std::span<const uint8_t>(samples, usable ? size_t(length) : 0)};
        if (!usable || !WriteBlobList(pieces, m_Value.Data)) {
            ResetValue(m_Value);
            m_Value.Status = 11;
            return false;
        }
        // Taken while the value lock is still held, so no other delivery can replace the value
        // between storing it and claiming its waiters.
        woken = TakeWaiters();
    }
    CallWaiters(woken);
    return true;
}

void CCurrentValueCache::SetStatus(int32_t status, const QString& text, const k220::PhysicalUnit& unit) {
    std::map<uint64_t, MeasureNowCallback> woken;
    {
        std::lock_guard valueLock(m_ValueLock);
        ResetValue(m_Value);
        m_Value.Status = status;
        m_Value.Time = GetLocalFileTime();
        m_Value.Unit = unit;
        m_Value.Text = text;
        if (status != 0)
            woken = TakeWaiters();
    }
    CallWaiters(woken);
}

// Waiters stay registered and are served by a later delivery.
void CCurrentValueCache::Clear() {
    std::lock_guard valueLock(m_ValueLock);
    ResetValue(m_Value);
}

bool CCurrentValueCache::Get(CellCurrentValue& copy) const {
    std::lock_guard valueLock(m_ValueLock);
    if (m_Value.Status == -1)
        return false;
    try {
        copy = m_Value;
    } catch (const std::bad_alloc&) {
        // A copy that ran out of memory may be half filled; it is emptied so that the caller sees
        // the same as with no value.
        ReleaseCurrentValueCopy(copy);
        return false;
    }
    return true;
}

bool CCurrentValueCache::GetTime(double& ms) const {
    std::lock_guard valueLock(m_ValueLock);
    if (m_Value.Status == -1)
        return false;
    ms = FileTimeToMs(m_Value.Time);
    return true;
}

uint64_t CCurrentValueCache::AddWaiter(MeasureNowCallback callback) {
    std::lock_guard waiterLock(m_WaiterLock);
    // Taken under the lock, so that the ids of one cell enter its list in ascending order.
    const uint64_t id = g_NextWaiterId.fetch_add(1);
    m_Waiters[id] = std::move(callback);
    return id;
}

void CCurrentValueCache::RemoveWaiter(uint64_t waiterId) {
    MeasureNowCallback dropped;
    {
        std::lock_guard waiterLock(m_WaiterLock);
        const auto it = m_Waiters.find(waiterId);
        if (it == m_Waiters.end())
            return;
        dropped = std::move(it->second);
        m_Waiters.erase(it);
    }
    // The callback's captures are destroyed here, outside the lock.
}

bool CCurrentValueCache::HasWaiters() const {
    std::lock_guard waiterLock(m_WaiterLock);
    return !m_Waiters.empty();
}

void ReleaseCurrentValueCopy(CellCurrentValue& copy) {
    ResetValue(copy);
}
