#pragma once

#include "graphs/data/DataSelectDlg.h"
#include "graphs/data/DynRec.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/RecordIndexSort.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// The records of one shown cell of a graph window: one entry per stored record inside the
// display window, each record object made on first demand. Rec is the record class (derived
// from CDynRec, then IReleaseObj, made from the entry, the cell, the buffer, the vector and
// the entry's position), Buffer the owning buffer class, Vector the class derived from this.
//
// Every operation takes the vector lock (re-entrant); the buffer lock goes before it. A read
// of a vector that is not loaded loads it first. Records leave only through the delayed
// release queue.
template <class Rec, class Buffer, class Vector> class CSparseRecVector : public IReleaseObj {
public:
    CSparseRecVector(Buffer* buffer, CDataCellDynamic* cell, int cellPosition)
        : m_pBuffer(buffer), m_pCell(cell), m_CellPosition(cellPosition) {
        if (cell)
            m_CellModified = cell->GetModified();
    }
    ~CSparseRecVector() override { Clear(); }
    CSparseRecVector(const CSparseRecVector&) = delete;
    CSparseRecVector& operator=(const CSparseRecVector&) = delete;

    // Entries from the index inside the display window. A failed or empty index leaves the
    // vector not loaded, so that the next access asks again.
    virtual void Load() {
        std::vector<RecordIndexEntry> old;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            old = TakeEntries();
            std::unique_ptr<DynRecordIndexEntry[]> index;
            uint64_t count = 0;
            if (ReadRecordIndex(index, count) && count != 0) {
                KeepDisplayWindow(index.get(), count, this, m_Entries);
                m_Current = 0;
                m_bLoaded = true;
                Sort();
            }
        }
        QueueRecords(old);
    }
    // The records the user ticks in the record selection dialog; false when cancelled.
    virtual bool SelectWithDialog() {
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!ReadSortedIndex(index, count))
            return false;
        if (count == 0)
            return true;
        std::vector<RecordIndexEntry> current;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            current = m_Entries;
        }
        // No parent: the dialog centres on the active window.
        CDataSelectDlg dialog(nullptr, m_pCell, index.get(), count, current.data(), current.size(), 1);
        if (dialog.DoModal() != 1)
            return false;
        std::vector<RecordIndexEntry> old;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            old = TakeEntries();
            for (uint64_t i = 0; i < count; ++i) {
                if (dialog.IsSelected(i))
                    m_Entries.push_back(RecordIndexEntry{index[i], nullptr, this, int64_t(m_Entries.size())});
            }
            m_Current = m_Entries.empty() ? 0 : int64_t(m_Entries.size()) - 1;
            m_bLoaded = true;
            Sort();
        }
        QueueRecords(old);
        return true;
    }
    // The records whose measurement time (program time) is in the ascending list, exactly.
    virtual bool KeepTimes(const std::vector<double>& times) {
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!ReadSortedIndex(index, count))
            return false;
        if (count == 0)
            return true;
        std::vector<RecordIndexEntry> old;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            old = TakeEntries();
            for (uint64_t i = 0; i < count; ++i) {
                const double t = GetRecordTimeMs(index[i].Header);
                auto it = std::lower_bound(times.begin(), times.end(), t);
                if (it != times.end() && *it == t)
                    m_Entries.push_back(RecordIndexEntry{index[i], nullptr, this, int64_t(m_Entries.size())});
            }
            m_Current = 0;
            m_bLoaded = true;
            Sort();
        }
        QueueRecords(old);
        return true;
    }
    // Every record of the index; the current position is the earliest record.
    virtual bool LoadAll() {
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!ReadSortedIndex(index, count))
            return false;
        if (count == 0)
            return true;
        std::vector<RecordIndexEntry> old;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            old = TakeEntries();
            m_Entries.reserve(count);
            for (uint64_t i = 0; i < count; ++i)
                m_Entries.push_back(RecordIndexEntry{index[i], nullptr, this, int64_t(i)});
            m_Current = int64_t(count) - 1;
            m_bLoaded = true;
            Sort();
        }
        QueueRecords(old);
        return true;
    }
    // shown: the entries; total: the cell's stored record count when it reports one.
    virtual bool GetCounts(int64_t& shown, uint64_t& total) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        shown = int64_t(m_Entries.size());
        uint64_t stored = 0;
        if (m_pCell && m_pCell->GetDataCount(stored))
            total = stored;
        return true;
    }
    virtual int GetCellPosition() { return m_CellPosition; }
    // Orders the loaded entries; the template puts the latest record first.
    virtual void Sort() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_bLoaded)
            SortEntriesLatestFirst(m_Entries);
    }
    // The record of an entry; a record class with other construction arguments replaces it.
    virtual Rec* NewRecord(const RecordIndexEntry& entry) {
        return new Rec(entry.Header, m_pCell, m_pBuffer, static_cast<Vector*>(this), entry.Position);
    }
    // The cell's index in id order; a vector may read it otherwise.
    virtual bool ReadRecordIndex(std::unique_ptr<DynRecordIndexEntry[]>& index, uint64_t& count) {
        count = 0;
        return m_pCell && m_pCell->GetRecordIndex(index, count, nullptr, 0, 0);
    }

    // Queues every created record, with the limiter paused; the vector is then not loaded.
    void Clear() {
        std::vector<RecordIndexEntry> old = TakeEntries();
        QueueRecords(old);
    }
    bool GetCount(int64_t& count) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        EnsureLoaded();
        count = int64_t(m_Entries.size());
        return m_bLoaded;
    }
    // An index at or past the end (a negative one too) gives the last entry.
    bool GetRecord(int64_t index, Rec*& record) {
        record = nullptr;
        const auto bufferLock = LockBuffer();
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        EnsureLoaded();
        if (m_Entries.empty())
            return false;
        if (uint64_t(index) >= m_Entries.size())
            index = int64_t(m_Entries.size()) - 1;
        if (!m_Entries[size_t(index)].Record)
            CreateRecord(index);
        record = static_cast<Rec*>(m_Entries[size_t(index)].Record);
        return record != nullptr;
    }
    bool CreateRecord(int64_t index) {
        const auto bufferLock = LockBuffer();
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        EnsureLoaded();
        if (uint64_t(index) >= m_Entries.size())
            return false;
        RecordIndexEntry& e = m_Entries[size_t(index)];
        if (!e.Record)
            e.Record = NewRecord(e);
        return e.Record != nullptr;
    }
    // The index is picked under the vector lock alone; GetRecord takes both locks in order.
    Rec* GetCurrentRecord() {
        int64_t current = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            EnsureLoaded();
            if (uint64_t(m_Current) >= m_Entries.size())
                return nullptr;
            current = m_Current;
        }
        Rec* record = nullptr;
        GetRecord(current, record);
        return record;
    }
    // Past the end gives the last entry, so an empty vector gets -1.
    bool SetCurrentIndex(int64_t index) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        EnsureLoaded();
        if (!m_bLoaded)
            return false;
        m_Current = uint64_t(index) >= m_Entries.size() ? int64_t(m_Entries.size()) - 1 : index;
        return true;
    }
    bool SetCurrentRecord(Rec* record) {
        // The buffer's first shown position is written below under the buffer's lock, which
        // goes before the vector's.
        std::unique_lock<std::recursive_mutex> bufferLock;
        if (m_pBuffer)
            bufferLock = std::unique_lock<std::recursive_mutex>(m_pBuffer->GetLock());
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_bLoaded || m_Entries.empty() || !record)
            return false;
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [record](const RecordIndexEntry& e) {
            return e.Record == static_cast<CDynRec*>(record);
        });
        if (it == m_Entries.end())
            return false;
        SetCurrentIndex(int64_t(it - m_Entries.begin()));
        if (m_pBuffer && !m_pBuffer->IsAllRecordsView()) {
            if (m_pBuffer->GetVectorCount() <= 1)
                m_pBuffer->SetFirstShownPosition(int(m_Current));
            else if (Vector* active = m_pBuffer->GetActiveVector())
                m_pBuffer->SetFirstShownPosition(active->GetCellPosition());
        }
        return true;
    }

    // Names the record families use.
    void ClearEntries() { Clear(); }
    void LoadIndex() { Load(); }
    void LoadSpecRecordIndex() { Load(); }
    void LoadOrbitRecordIndex() { Load(); }
    void LoadOrdARecordIndex() { Load(); }
    bool SelectRecordsByDialog() { return SelectWithDialog(); }
    bool FilterRecordsByTimes(const std::vector<double>& times) { return KeepTimes(times); }
    bool LoadAllRecords() { return LoadAll(); }
    bool GetEntryCount(int64_t& count) { return GetCount(count); }
    bool GetRecordCount(int64_t& count) { return GetCount(count); }
    Rec* GetActiveRecord() { return GetCurrentRecord(); }
    bool SetCurrentByRecord(Rec* record) { return SetCurrentRecord(record); }
    bool SetActiveRecord(Rec* record) { return SetCurrentRecord(record); }
    bool SetActiveIndex(int64_t index) { return SetCurrentIndex(index); }

    CDataCellDynamic* GetCell() const { return m_pCell; }
    Buffer* GetBuffer() const { return m_pBuffer; }
    const SYSTEMTIME& GetCellModified() const { return m_CellModified; }
    void SetCellModified(const SYSTEMTIME& modified) { m_CellModified = modified; }
    bool IsLoaded() const { return m_bLoaded; }
    int64_t GetCurrentIndex() const { return m_Current; }
    std::recursive_mutex& GetLock() { return m_Lock; }
    // A copy of the entries as they stand, without loading.
    std::vector<RecordIndexEntry> CopyEntries() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        return m_Entries;
    }

protected:
    // The entries leave the vector, which is then not loaded; the caller queues their records
    // once it has let the vector lock go. Without the release thread they are deleted at
    // once, and their lines take locks of their own.
    std::vector<RecordIndexEntry> TakeEntries() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        std::vector<RecordIndexEntry> taken;
        taken.swap(m_Entries);
        m_bLoaded = false;
        return taken;
    }
    static void QueueRecords(std::vector<RecordIndexEntry>& entries) {
        if (entries.empty())
            return;
        SuspendMemoryLimiter();
        for (RecordIndexEntry& e : entries) {
            if (e.Record)
                QueueDelayedRelease(static_cast<IReleaseObj*>(static_cast<Rec*>(e.Record)));
            e.Record = nullptr;
        }
        ResumeMemoryLimiter();
        std::vector<RecordIndexEntry>().swap(entries);
    }
    // A new record reads the buffer's settings under the buffer lock, which goes before the
    // vector lock; a thread that holds it already takes it again.
    std::unique_lock<std::recursive_mutex> LockBuffer() {
        if (!m_pBuffer)
            return std::unique_lock<std::recursive_mutex>();
        return std::unique_lock<std::recursive_mutex>(m_pBuffer->GetLock());
    }
    void EnsureLoaded() {
        if (!m_bLoaded)
            Load();
    }
    // The loaded entries in the record order of the buffer's view.
    void SortByRecordOrder(bool settingFallback = true) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_bLoaded)
            SortEntriesByRecordOrder(m_Entries, m_pBuffer ? m_pBuffer->GetGraphView() : nullptr,
                                     settingFallback);
    }
    // The entry at the index (past the end, or negative, the last) handed to the reader under
    // the vector lock; false while the vector is empty.
    template <class Reader> bool ReadEntryAt(int64_t index, Reader&& read) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        EnsureLoaded();
        if (m_Entries.empty())
            return false;
        if (uint64_t(index) >= m_Entries.size())
            index = int64_t(m_Entries.size()) - 1;
        read(m_Entries[size_t(index)]);
        return true;
    }
    // The index by time; on an empty one the vector is cleared.
    bool ReadSortedIndex(std::unique_ptr<DynRecordIndexEntry[]>& index, uint64_t& count) {
        if (!ReadRecordIndex(index, count))
            return false;
        if (count == 0) {
            Clear();
            return true;
        }
        SortRecordIndexHeaders(index.get(), count);
        return true;
    }

    std::recursive_mutex m_Lock;
    Buffer* m_pBuffer;
    IReleaseObj* m_pOwner = this;
    CDataCellDynamic* m_pCell; // not owned
    SYSTEMTIME m_CellModified{};
    int64_t m_Current = 0;
    std::vector<RecordIndexEntry> m_Entries;
    bool m_bLoaded = false;
    int m_CellPosition;
};
