#pragma once

#include "core/DateTimeText.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "database/I_Db.h"
#include "graphs/data/DynRec.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

class QWidget;

// The record buffer of a graph window: one record vector per shown cell of the buffer's cell
// class, the active one, and the list of records the window draws. Rec, Vector and Cell are
// the record, vector and cell classes, Buffer the class derived from this. The buffer owns
// its vectors and hands them to the delayed release queue; lock order: buffer lock, then
// vector lock.
template <class Rec, class Vector, class Cell, class Buffer> class CBuffer_Dyn {
public:
    using RecordType = Rec;
    using VectorType = Vector;
    using CellType = Cell;

    // stop: the window's flag (may be null); long record loops end when it is not zero. The
    // derived constructor builds the vectors (BuildRecordVectors): each vector keeps a pointer
    // to the derived buffer, which does not exist yet while this constructor runs.
    CBuffer_Dyn(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner)
        : m_pParams(params), m_pDb(db), m_pOwner(owner), m_pStop(stop) {}
    virtual ~CBuffer_Dyn() { QueueVectors(); }
    CBuffer_Dyn(const CBuffer_Dyn&) = delete;
    CBuffer_Dyn& operator=(const CBuffer_Dyn&) = delete;

    virtual void ReleaseRecords() { QueueVectors(); }
    // Fills the displayed-record list; each buffer class has its own.
    virtual bool BuildDisplayList() { return false; }
    // The window steps through the displayed-record list instead of the active vector.
    virtual bool IsMultiRecordDisplay() { return false; }
    // The view shows a series of records at once; selecting one leaves the page alone.
    virtual bool IsAllRecordsView() { return false; }
    // The cell's tree path and the active record's time, apart; the time empty without an
    // active record.
    virtual void GetTitleTexts(QString& path, QString& time) {
        path.clear();
        time.clear();
        Rec* record = GetActiveRecord();
        CDataCell* cell = record ? record->GetDataCell() : (m_pActive ? m_pActive->GetCell() : nullptr);
        if (cell)
            path = GetTreeItemPath(cell, true);
        if (record)
            time = FormatFileTimeMs(record->GetHeader().Header.Time);
    }
    // The path, five blanks and the time; the active vector's cell path alone without an
    // active record.
    virtual QString GetWindowCaption() {
        if (Rec* record = GetActiveRecord()) {
            CDataCell* cell = record->GetDataCell();
            if (!cell)
                return QString();
            return GetTreeItemPath(cell, true) + QStringLiteral("     ") +
                   FormatFileTimeMs(record->GetHeader().Header.Time);
        }
        if (m_pActive && m_pActive->GetCell())
            return GetTreeItemPath(m_pActive->GetCell(), true);
        return QString();
    }

    // One vector per listed cell that is loaded and of the cell class; the active one is the
    // cell of ActiveCell, else the first (whose id then goes into ActiveCell).
    void BuildRecordVectors() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_pActive = nullptr;
        if (!m_pParams || !m_pDb)
            return;
        {
            std::lock_guard<QRecursiveMutex> cellsLock(m_pParams->Cells.GetLock());
            for (int i = 0; i < m_pParams->Cells.GetCount(); ++i) {
                SDSDCRec* rec = m_pParams->Cells[i];
                if (!rec)
                    continue;
                Cell* cell = dynamic_cast<Cell*>(m_pDb->FindCell(rec->DataCellId));
                if (!cell)
                    continue;
                auto* vector = new Vector(static_cast<Buffer*>(this), cell, i);
                if (m_pParams->ActiveCell == rec->DataCellId && !m_pActive) {
                    m_pActive = vector;
                    m_pParams->ActiveCell = cell->GetId();
                }
                m_Vectors.push_back(vector);
            }
        }
        if (!m_pActive && !m_Vectors.empty()) {
            m_pActive = m_Vectors.front();
            m_pParams->ActiveCell = m_pActive->GetCell()->GetId();
        }
    }
    // The vectors built anew (a second build without a release would keep the old ones
    // twice); the old ones are queued after the buffer lock is let go.
    void RebuildRecordVectors() {
        std::vector<Vector*> old;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            old = TakeVectors();
            BuildRecordVectors();
        }
        QueueTakenVectors(old);
    }
    Rec* GetActiveRecord() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        return m_pActive ? m_pActive->GetCurrentRecord() : nullptr;
    }
    // The measured unit of the active cell; undefined without parameters or active vector.
    k220::PhysicalUnit GetActiveCellUnit() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_pParams || !m_pActive || !m_pActive->GetCell())
            return k220::PhysicalUnit{};
        return m_pActive->GetCell()->GetUnit();
    }
    // The view's unit when defined, else the display unit of the active cell's unit.
    k220::PhysicalUnit GetRecordValueUnit() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_pParams && m_pParams->ViewParams && !k220::IsUnitUndefined(m_pParams->ViewParams->ViewUnit))
            return m_pParams->ViewParams->ViewUnit;
        if (!m_pActive || !m_pActive->GetCell())
            return k220::PhysicalUnit{};
        const k220::PhysicalUnit unit = m_pActive->GetCell()->GetUnit();
        return ResolveDisplayUnit(&unit, m_pActive->GetCell());
    }

    // Names the record families use.
    void ReleaseRecordVectors() { ReleaseRecords(); }
    bool CollectShownRecords() { return BuildDisplayList(); }
    bool IsShownListDecimated() { return IsMultiRecordDisplay(); }
    bool IsStackedView() { return IsAllRecordsView(); }
    void GetCaptionTexts(QString& path, QString& time) { GetTitleTexts(path, time); }
    QString GetTitleText() { return GetWindowCaption(); }
    bool HasRecordList() { return IsMultiRecordDisplay(); }
    bool RebuildRecordList() { return BuildDisplayList(); }
    void ReloadRecords() { RebuildRecordVectors(); }

    // Moves the active line by step among the vectors (the record-window start follows); the
    // new active vector's cell becomes the active cell. False only without vectors.
    bool StepActiveLine(int step) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_Vectors.empty())
            return false;
        auto it = std::find(m_Vectors.begin(), m_Vectors.end(), m_pActive);
        int position = it == m_Vectors.end() ? -1 : int(it - m_Vectors.begin());
        const int count = int(std::min<size_t>(m_Vectors.size(), INT32_MAX));
        int last = 0;
        MoveCursorInRecordWindow(position, step, count, m_FirstShown, last);
        // One vector leaves an unfound position where it was.
        m_pActive = m_Vectors[size_t(std::clamp(position, 0, count - 1))];
        if (m_pParams && m_pActive->GetCell())
            m_pParams->ActiveCell = m_pActive->GetCell()->GetId();
        return true;
    }
    bool StepActiveVector(int step) { return StepActiveLine(step); }

    // "OrderType" (1 ascending, 2 descending) and "WaterfallAxeZ" (1 time, 2 number, 3
    // speed) stored, then the vectors sorted again; each keeps its active record.
    void SetOrderType(int type) {
        if (GraphView* view = GetGraphView())
            view->OrderType = type;
        ResortVectors();
    }
    void SetSortKey(int key) {
        if (GraphView* view = GetGraphView())
            view->WaterfallAxeZ = key;
        ResortVectors();
    }
    void ResortVectors() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        for (Vector* vector : m_Vectors) {
            std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
            if (!vector->IsLoaded())
                continue;
            Rec* active = vector->GetCurrentRecord();
            vector->Sort();
            if (active)
                vector->SetCurrentRecord(active);
        }
        BuildDisplayList();
    }
    Vector* GetActiveVector() const { return m_pActive; }
    void SetActiveVector(Vector* vector) { m_pActive = vector; }
    size_t GetVectorCount() const { return m_Vectors.size(); }
    const std::vector<Vector*>& GetVectors() const { return m_Vectors; }
    std::vector<Rec*>& GetDisplayList() { return m_Shown; }
    int GetFirstShownPosition() const { return m_FirstShown; }
    void SetFirstShownPosition(int position) { m_FirstShown = position; }
    GraphParams* GetParams() const { return m_pParams; }
    GraphView* GetGraphView() const { return m_pParams ? m_pParams->ViewParams : nullptr; }
    // The stored user labels are shown: the view's value when not negative, else the program's
    // setting. The time and orbit windows switch it through their buffer.
    int GetDisplayUserLabel() const {
        const GraphView* view = GetGraphView();
        return view && view->DisplayUserLabel >= 0 ? view->DisplayUserLabel
                                                   : g_UserGlobalSettings.DisplayUserLabel;
    }
    void SetDisplayUserLabel(int value) {
        if (GraphView* view = GetGraphView())
            view->DisplayUserLabel = value;
    }
    I_Db* GetDb() const { return m_pDb; }
    QWidget* GetOwner() const { return m_pOwner; }
    std::recursive_mutex& GetLock() { return m_Lock; }
    // The window asks the record loops to stop.
    bool IsStopRequested() const { return m_pStop && m_pStop->load() != 0; }
    // Some vector holds records (the windows' HasData).
    bool HasAnyRecords() { return AnyVectorHasRecords(); }

protected:
    // --- Record stepping shared by the buffers that line their vectors up by a record key.
    // Buffer supplies AlignOtherLines; key (header, sequence number) gives a record's
    // alignment key. All run under the buffer lock, then a vector's lock.

    // A loaded vector counts by its entries, one not loaded by its cell's data flag.
    bool AnyVectorHasRecords() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        for (Vector* vector : m_Vectors) {
            std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
            if (vector->IsLoaded()) {
                int64_t count = 0;
                if (vector->GetCount(count) && count > 0)
                    return true;
            } else if (vector->GetCell() && vector->GetCell()->TestFlagRecursive()) {
                return true;
            }
        }
        return false;
    }
    // The record nearest in time becomes active (the first of equals): among the displayed
    // records in loaded-list mode (its line then the active one), else over the active
    // vector's index.
    bool SelectNearestTime(double time) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (IsMultiRecordDisplay()) {
            Rec* best = nullptr;
            double nearest = std::numeric_limits<double>::infinity();
            for (Rec* record : m_Shown) {
                const double distance = record ? std::fabs(time - record->GetTime()) : nearest;
                if (distance < nearest) {
                    nearest = distance;
                    best = record;
                }
            }
            Vector* vector = best ? best->GetVector() : nullptr;
            if (!vector || std::find(m_Vectors.begin(), m_Vectors.end(), vector) == m_Vectors.end())
                return false;
            // Its line becomes the active one, so that the other lines follow it.
            if (vector != m_pActive) {
                m_pActive = vector;
                if (m_pParams && vector->GetCell())
                    m_pParams->ActiveCell = vector->GetCell()->GetId();
            }
            if (!vector->SetActiveRecord(best))
                return false;
        } else {
            if (!m_pActive)
                return false;
            std::lock_guard<std::recursive_mutex> vectorLock(m_pActive->GetLock());
            int64_t count = 0;
            if (!m_pActive->GetCount(count) || count == 0)
                return false;
            const std::vector<RecordIndexEntry> entries = m_pActive->CopyEntries();
            const int64_t best = NearestEntry(entries, time, [](const RecordIndexEntry& e) {
                return GetRecordTimeMs(EntryHeader(e).Header);
            });
            m_pActive->SetActiveIndex(best);
        }
        static_cast<Buffer*>(this)->AlignOtherLines();
        BuildDisplayList();
        return true;
    }
    // Every other vector's record nearest to the active record's key becomes its active one
    // (index 0 when none is nearer than DBL_MAX); vectors that cannot load are skipped.
    template <class Key> bool AlignLinesByKey(Key&& key) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_Vectors.size() < 2 || !m_pActive)
            return false;
        Rec* active = m_pActive->GetCurrentRecord();
        if (!active)
            return false;
        const double target = key(active->GetHeader(), active->GetSequence());
        for (Vector* vector : m_Vectors) {
            if (vector == m_pActive)
                continue;
            std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
            int64_t count = 0;
            if (!vector->GetCount(count))
                continue;
            const std::vector<RecordIndexEntry> entries = vector->CopyEntries();
            vector->SetActiveIndex(NearestEntry(entries, target, [&key](const RecordIndexEntry& e) {
                return key(EntryHeader(e), e.Position);
            }));
        }
        return true;
    }
    // Moves the active vector's index by step within its records; the record-window start
    // moves along unless the view keeps none.
    bool StepRecord(int step) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_pActive)
            return false;
        int cursor = 0;
        int count = 0;
        {
            std::lock_guard<std::recursive_mutex> vectorLock(m_pActive->GetLock());
            int64_t entries = 0;
            if (!m_pActive->GetCount(entries))
                return false;
            cursor = int(std::clamp<int64_t>(m_pActive->GetCurrentIndex(), -1, INT32_MAX));
            count = int(std::min<int64_t>(entries, INT32_MAX));
        }
        int localFirst = m_FirstShown;
        int last = 0;
        MoveCursorInRecordWindow(cursor, step, count, IsAllRecordsView() ? localFirst : m_FirstShown, last);
        m_pActive->SetActiveIndex(cursor);
        static_cast<Buffer*>(this)->AlignOtherLines();
        BuildDisplayList();
        return true;
    }

    // The alignment key by record order kind: 2 the record's place, 3 its speed, else its time.
    static double RecordOrderKey(int kind, const DynRecordIndexEntry& header, int64_t sequence) {
        switch (kind) {
        case 2:
            return double(sequence);
        case 3:
            return header.Header.Speed;
        default:
            return GetRecordTimeMs(header.Header);
        }
    }
    // The header of an entry: its record's copy once the record exists.
    static const DynRecordIndexEntry& EntryHeader(const RecordIndexEntry& e) {
        return e.Record ? e.Record->GetHeader() : e.Header;
    }
    // The first entry whose value is strictly nearest to target; 0 when none is nearer
    // than DBL_MAX.
    template <class Value>
    static int64_t NearestEntry(const std::vector<RecordIndexEntry>& entries, double target, Value&& value) {
        int64_t best = 0;
        double nearest = DBL_MAX;
        for (size_t i = 0; i < entries.size(); ++i) {
            const double distance = std::fabs(value(entries[i]) - target);
            if (distance < nearest) {
                nearest = distance;
                best = int64_t(i);
            }
        }
        return best;
    }

    // Every vector to the release queue, the limiter paused meanwhile; the lists emptied.
    void QueueVectors() {
        std::vector<Vector*> vectors = TakeVectors();
        QueueTakenVectors(vectors);
    }
    // The vectors leave the buffer, the lists emptied; the caller queues them once it has let
    // the buffer lock go. Without the release thread they are deleted at once, and their
    // records' lines take locks of their own.
    std::vector<Vector*> TakeVectors() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        std::vector<Vector*> vectors;
        vectors.swap(m_Vectors);
        m_Shown.clear();
        m_pActive = nullptr;
        return vectors;
    }
    static void QueueTakenVectors(std::vector<Vector*>& vectors) {
        SuspendMemoryLimiter();
        for (Vector* vector : vectors)
            QueueDelayedRelease(static_cast<IReleaseObj*>(vector));
        ResumeMemoryLimiter();
        vectors.clear();
    }

    GraphParams* m_pParams; // not owned
    I_Db* m_pDb;
    std::vector<Rec*> m_Shown;      // not owned
    std::vector<Vector*> m_Vectors; // owned, released through the queue
    QWidget* m_pOwner;
    Vector* m_pActive = nullptr;
    int m_FirstShown = -1;
    std::recursive_mutex m_Lock;
    std::atomic<int>* m_pStop;
};
