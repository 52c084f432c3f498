// Copying and moving stored data from one cell into another, possibly in another database.
#include "model/cells/CellCopyMove.h"

#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/PrivateTempDir.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/StatBlockCopy.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The progress sink of one operation; a null sink shows nothing.
struct Progress {
    // May be null when the caller shows no progress. Each method tests for that itself, so the
    // copy and move code can report steps without asking first.
    I_InfoWnd* wnd;
    void Text(const QString& text) const {
        if (wnd)
            wnd->SetInfoText(text);
    }
    void Value(double percent) const {
        if (wnd)
            wnd->SetInfoValue(percent);
    }
    void Both(const QString& text, double percent) const {
        if (wnd)
            wnd->SetInfoTextAndValue(text, percent);
    }
    // "%2.1f%% - %s" and the percentage.
    void Percent(const QString& path, double percent) const {
        // Leaves before the text is formatted, so an operation without a sink doesn't pay for the
        // string.
        if (!wnd)
            return;
        Text(FormatString("%2.1f%% - %s", percent, path));
        Value(percent);
    }
};

QString PathOf(const CDataCell* cell) {
    return GetTreeItemPath(cell, true);
}

// The index range [first, last] of the entries from `from` to `to` in ascending times; false
// when none lies in it.
bool FindTimeRange(const std::vector<double>& times, double from, double to, int64_t& first, int64_t& last) {
    // Both searches are binary and need ascending times. Times 10, 20, 30 with 15 to 30 give first
    // 1 and last 2. With 21 to 29 both searches stop at position 2, so first is 2 and last is 1,
    // which is how an empty range shows.
    first = std::lower_bound(times.begin(), times.end(), from) - times.begin();
    last = (std::upper_bound(times.begin(), times.end(), to) - times.begin()) - 1;
    return first <= last;
}

// The range a move takes from n entries in time order; false for a mode or range that fails.
bool ChooseMoveRange(const MoveDataSelection& sel, const std::vector<double>& times, int64_t& g, int64_t& h) {
    // The range is one of positions, not of times, so the caller must index its entries in the
    // same order as `times`.
    const int64_t n = int64_t(times.size());
    if (sel.Mode == 1) {
        if (sel.LastCount < 1)
            return false;
        // Ten entries and a LastCount of 3 give 7 to 9. A LastCount of 50 is clamped to start at 0
        // and takes all ten.
        g = std::max<int64_t>(0, n - sel.LastCount);
        h = n - 1;
    } else if (sel.Mode == 2) {
        if (sel.From > sel.To)
            return false;
        // The result isn't tested here because an empty range comes back with h below g, which the
        // last check turns into false.
        FindTimeRange(times, sel.From, sel.To, g, h);
    } else {
        return false;
    }
    // Also fails for an empty list in either mode: n is 0, so h is -1 and lies below g.
    return g >= 0 && h < n && h >= g;
}

// Compares the time alone. Used with stable_sort, it leaves values of equal time in the order they
// already had.
bool ValueTimeEarlier(const MeasValue& a, const MeasValue& b) {
    return a.time < b.time;
}

bool RecordingEarlier(const RecordingRec& a, const RecordingRec& b) {
    return CompareSqlTimestamps(a.Time, b.Time) < 0;
}

// The entry nearest to t; on equal distance the earlier one, or the later one with laterWins.
template <class Times> int64_t Nearest(const Times& times, double t, bool laterWins) {
    // Stays -1 only for an empty list. The callers cast the result to size_t and index with it, so
    // they must rule out an empty list first.
    int64_t best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        const double d = std::fabs(times[i] - t);
        // For times 10 and 20 and t = 15 both distances are 5: index 0 is kept normally, index 1
        // replaces it with laterWins. "Earlier" and "later" mean the position in the list, so they
        // match the time only in a list ordered by time.
        if (best < 0 || d < bestDistance || (laterWins && d == bestDistance)) {
            best = int64_t(i);
            bestDistance = d;
        }
    }
    return best;
}

// The factor and offset from one unit to another; equal units convert as they are.
bool LinearConversion(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to, double& factor,
                      double& offset) {
    factor = 1;
    offset = 0;
    // Equal units return at once with factor 1 and offset 0. False means that there is no
    // conversion, and factor and offset must not be used then.
    return k220::UnitsEqual(from, to) || k220::GetUnitConversion(from, to, factor, offset);
}

float Scaled(float v, double factor) {
    // Multiplies in double and narrows once at the end, so the factor isn't rounded to float
    // beforehand.
    return DoubleToFloatSafe(double(v) * factor);
}

template <class T> bool FromBytes(const std::vector<uint8_t>& bytes, std::vector<T>& out) {
    // A size that isn't a whole number of items means the bytes aren't an array of T. With items
    // of 8 bytes, 24 bytes give 3 items and 20 bytes are refused.
    if (bytes.size() % sizeof(T) != 0)
        return false;
    out.resize(bytes.size() / sizeof(T));
    if (!bytes.empty())
        std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

// The item list of a database (new[]).
struct BinaryItems {
    // Filled by ReadCellBinaryItems and freed by the destructor, so the many early returns of the
    // copy need no cleanup of their own.
    CellBinaryRec* items = nullptr;
    int count = 0;
    ~BinaryItems() { delete[] items; }
};

// Copies one binary item into the destination as a new item.
bool CopyBinaryItem(I_Db* sourceDb, I_Db* targetDb, const CellBinaryRec& item, int32_t targetId) {
    uint8_t* data = nullptr;
    int size = 0;
    if (!sourceDb->ReadCellBinaryItemData(item.Id, data, size)) {
        // The buffer still belongs to this function here, and a failed read may have allocated it
        // already.
        delete[] data;
        return false;
    }
    CellBinaryRec copy;
    // Marks the item as not stored yet, so the save doesn't address the source's id.
    copy.Id = -1;
    copy.DateTime = item.DateTime;
    copy.XmlInfo = item.XmlInfo;
    // From here the record owns the buffer and frees it whether or not the save succeeds.
    copy.Data.reset(data);
    copy.Size = size;
    return targetDb->SaveCellBinaryItem(targetId, copy);
}

} // namespace

// --- Dynamic records ---

int CDataCellDynamic::CopyDataTo(CDataCell* target, const CopyDataSelection* sel, I_InfoWnd* progress,
                                 double from, double to) {
    // Copies the one record nearest to a time (mode 1) or all records of a time range (mode 0).
    // The result is 1 only if everything chosen could be read, stored and, where asked, deleted
    // from the source. A partial copy returns 0 although the records that did go over stay in the
    // target.
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!target || !sel || !db || !targetDb || target->GetDataType() != GetDataType())
        return 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!GetRecordIndex(index, count, nullptr, 0, 0))
        return 0;
    // A source without records is a finished copy, not a failure.
    if (count == 0)
        return 1;

    // True only if this call opened the transaction. The final commit depends on it, and without
    // it a transaction opened by the caller would be closed there.
    const bool began = !targetDb->IsInTransaction() && targetDb->BeginTransaction();
    bool committed = true;
    bool readAll = true;
    // A record that was to go over and was not stored leaves the copy short as a read would.
    bool storedAll = true;
    // Behind a lock held elsewhere, or over a lost connection, every further store would fail
    // as well, each after its own wait.
    const bool targetRanOutBefore = targetDb->LockWaitRanOut();
    // A lock wait that had already run out before this copy says nothing about its own stores. If
    // it counted, the first failed insert for any reason would end the whole copy.
    auto targetStopped = [&] {
        return targetDb->ConnectionWasLost() || (!targetRanOutBefore && targetDb->LockWaitRanOut());
    };
    // Ids of source records whose copy was stored, gathered only when the source is to lose them.
    // The deletion at the end uses this list alone, so a record that was skipped or failed stays
    // in the source.
    std::vector<int32_t> copied;
    // The labels follow the record they belong to; a record known to have none is not read.
    auto copyLabels = [&](int32_t sourceId, int32_t newId, bool mayHaveLabels) {
        Labels labels;
        if (mayHaveLabels && db->ReadLabels(this, sourceId, &labels) && labels.vLabels.GetCount() > 0)
            targetDb->WriteLabels(target, newId, &labels);
        if (sel->DeleteFromSource)
            copied.push_back(sourceId);
    };

    const Progress show{progress};
    const QString path = progress ? PathOf(target) : QString();
    if (sel->Mode == 1) {
        std::vector<double> times(count);
        for (uint64_t i = 0; i < count; ++i)
            times[i] = FileTimeToMs(index[i].Header.Time);
        // There is at least one record here, so Nearest can't return -1.
        const DynRecordIndexEntry& entry = index[size_t(Nearest(times, sel->NearTime, false))];
        DynRecordHeader hdr;
        std::vector<uint8_t> data;
        int flags = 0;
        int newId = 0;
        if (!db->ReadDynRecordData(this, entry.Id, hdr, data, flags))
            readAll = false;
        else if (!targetDb->SaveDynRecord(target, newId, hdr, data.data(), data.size(), flags))
            storedAll = false;
        else if (newId > 0) // not one the target held at that time already: that one stays
            copyLabels(entry.Id, newId, true);
    } else if (sel->Mode == 0) {
        // The stored blobs go over as they are, read in batches; the destination's times and
        // flag are brought up to date once at the end, as each save would have left them.
        std::vector<uint64_t> picks;
        for (uint64_t i = 0; i < count; ++i) {
            // Both ends belong to the range: a record exactly at From or at To is copied.
            const double t = FileTimeToMs(index[i].Header.Time);
            if (t >= sel->From && t <= sel->To)
                picks.push_back(i);
        }
        // At least 1, since a step of 0 would keep the batch loop at the same start for ever.
        const size_t limit = size_t(std::max(1, I_Db::GetDynBatchLimit()));
        uint64_t latest = 0;
        bool stored = false;
        CDataCellDynamic* dynamicTarget = target->AsDynamic();
        bool stopped = false;
        for (size_t start = 0; start < picks.size() && committed && readAll && !stopped; start += limit) {
            const size_t end = std::min(picks.size(), start + limit);
            std::map<int, DynRecordInfo> batch;
            std::vector<int> labelled;
            for (size_t k = start; k < end; ++k) {
                // Creates an empty entry for the id, which tells ReadDynDataByIds what to fetch.
                // An entry that still has no Data afterwards was not delivered and is passed over
                // below.
                batch[index[picks[k]].Id];
                labelled.push_back(index[picks[k]].Id);
            }
            // A batch not read whole leaves records out: the copy is not whole. Behind a lock held
            // elsewhere, or a lost connection, every further read of the cell would fail as well.
            if (!db->ReadDynDataByIds(this, batch)) {
                // With any other read error the loop goes on below and copies what this batch did
                // deliver. The outer loop then ends because readAll is false, and the result is 0.
                readAll = false;
                if (db->LockWaitRanOut() || db->ConnectionWasLost())
                    break;
            }
            // Left whole when the database cannot tell: each record is then read.
            db->KeepLabelledRecords(this, labelled);
            // The binary_search below needs the ids in ascending order, while they were gathered
            // in the order of the picks.
            std::sort(labelled.begin(), labelled.end());
            for (size_t k = start; k < end && committed && !stopped; ++k) {
                const uint64_t i = picks[k];
                const DynRecordInfo& info = batch[index[i].Id];
                int newId = 0;
                // A record that the target already has at that time is neither stored again nor
                // counted as a failure. It also never reaches `copied`, so the source keeps it
                // even when the copied records are deleted.
                const bool skip = !info.Data || (targetDb->GetSkipExistingRecords() &&
                                                 targetDb->HasDynRecordAtTime(target, info.Header));
                const bool inserted =
                    !skip && targetDb->InsertDynRecord(target, newId, info.Header, info.Data.get(),
                                                       info.DataLength, info.PackFlags);
                if (inserted) {
                    stored = true;
                    latest = std::max(latest, info.Header.Time);
                    // Keeps the target's index in memory in step with the inserted rows, because
                    // InsertDynRecord is given no time or flag work to do here. ResetDataCache
                    // drops these entries again if the commit fails.
                    if (dynamicTarget)
                        dynamicTarget->AddIndexEntry(newId, info.Header);
                    copyLabels(index[i].Id, newId,
                               std::binary_search(labelled.begin(), labelled.end(), index[i].Id));
                } else if (!skip) {
                    storedAll = false;
                    // A single refused record doesn't end the copy; the next one is still tried.
                    // Only a lost connection or a lock wait that ran out during this copy does.
                    stopped = targetStopped();
                }
                if (!sel->KeepTargetSeverity)
                    target->SetSeverityId(GetSeverityId());
                // Counts positions in the source's index, not records copied. Picks from 600 to
                // 1600 therefore commit at 999 and 1499, and the rest is left to the final commit.
                // A commit that fails ends both loops.
                if (i % 500 == 499 && targetDb->IsInTransaction()) {
                    committed = CommitOrRollBack(targetDb);
                    if (committed || !began)
                        targetDb->BeginTransaction();
                }
                if (progress) {
                    // Relative to the whole index, not to the picks: with 0 to 100 and 200
                    // records, position 50 shows 25%. A range that ends early in the index stops
                    // below `to`.
                    const double p = from + (to - from) * double(i) / double(count);
                    show.Text(FormatString("%2.1f%% - %s (%d/%d)", p, path, int(i), int(count)));
                    show.Value(p);
                }
            }
        }
        // Without a stored record the target's time and flag stay as they were, and after a failed
        // commit they would describe records that are not there.
        if (stored && committed) {
            SYSTEMTIME last{};
            FileTimeToSystemTimeValue(latest, last);
            // A negative result means that the target took over the new time. Copying older
            // records into a cell with newer data must not set its last measurement back.
            const bool newer = target->SetLastMeasuredIfNewer(last) < 0;
            if (!target->HasData()) {
                // One row write takes the flag, the time and the modification together.
                target->SetDbFlags(target->GetDbFlags() | 1);
                target->InsertIntoDb();
            } else {
                if (newer)
                    targetDb->WriteCellLastMeasured(target, last);
                SYSTEMTIME now{};
                GetLocalSystemTime(now);
                targetDb->WriteCellModified(target, now);
                target->SetModified(now);
            }
        }
    }

    // The source's records go only once the target's file holds their copies (a transaction of
    // the caller is not ours to commit).
    if (began && committed)
        committed = CommitOrRollBack(targetDb);
    // Returning here comes before the deletion, so the source keeps its records when the copies
    // could not be committed.
    if (!committed) {
        // The index entries of the copies that were rolled back would show records not stored.
        target->ResetDataCache(0);
        return 0;
    }
    // The records copied leave the source even where others could not be read.
    const bool deleted = copied.empty() || DeleteRecordsById(copied);
    return deleted && readAll && storedAll ? 1 : 0;
}

// Unlike the plain copy of a stored blob, this decodes a record into samples, multiplies them by
// the unit factor and saves it anew. It handles spectrum and time cells only. MoveDataTo calls it
// when the units of the two cells differ by a factor other than 1.
int CDataCellDynamic::CopyRecordConverted(CDataCell* target, int32_t recordId, bool clearSeverity) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!db || !targetDb || !target->IsDynamic() || target->GetDataType() != GetDataType())
        return 0;
    if (!IsSpecType() && !IsTimeType())
        return 0;
    // Only a factor is applied to these samples, no offset. Units without a conversion end the
    // call before anything is read or written.
    double f = 1;
    if (!GetUnitConversionFactor(GetUnit(), target->GetUnit(), f))
        return 0;
    DynRecordHeader hdr;
    int newId = 0;
    if (IsTimeType()) {
        std::vector<DynSample> samples;
        if (!db->ReadTimeRecord(this, recordId, hdr, samples))
            return 0;
        for (DynSample& s : samples)
            s.value = Scaled(s.value, f);
        // The stored severity was judged by the source's limits. The caller clears it when it is
        // going to evaluate the alarms again.
        if (clearSeverity)
            hdr.MaxSeverityId = 0;
        hdr.ItemCount = int32_t(samples.size());
        return targetDb->SaveTimeRecord(target, newId, hdr, samples.data()) ? 1 : 0;
    }
    std::vector<uint8_t> bytes;
    if (!db->ReadSpectrumRecord(this, recordId, hdr, bytes))
        return 0;
    if (clearSeverity)
        hdr.MaxSeverityId = 0;
    // DataKind decides the layout of the bytes, so each kind needs its own sample type and its own
    // save. An unknown kind is refused, since its values would otherwise arrive unscaled under the
    // new unit.
    switch (hdr.DataKind) {
    case 0: {
        std::vector<DynSample> items;
        if (!FromBytes(bytes, items))
            return 0;
        for (DynSample& s : items)
            s.value = Scaled(s.value, f);
        hdr.ItemCount = int32_t(items.size());
        return targetDb->SaveSpectrumRecordKind0(target, newId, hdr, items.data()) ? 1 : 0;
    }
    case 1: {
        // The amplitude is scaled; phase and flag stay.
        std::vector<PhaseSample> items;
        if (!FromBytes(bytes, items))
            return 0;
        for (PhaseSample& s : items)
            s.amplitude = Scaled(s.amplitude, f);
        hdr.ItemCount = int32_t(items.size());
        return targetDb->SaveSpectrumRecordKind1(target, newId, hdr, items.data()) ? 1 : 0;
    }
    case 2: {
        std::vector<SpecTripleSample> items;
        if (!FromBytes(bytes, items))
            return 0;
        // All three amplitudes carry the cell's unit, so scaling only the first would make the
        // record inconsistent.
        for (SpecTripleSample& s : items) {
            s.amplitude = Scaled(s.amplitude, f);
            s.amplitude2 = Scaled(s.amplitude2, f);
            s.amplitude3 = Scaled(s.amplitude3, f);
        }
        hdr.ItemCount = int32_t(items.size());
        return targetDb->SaveSpectrumRecordKind2(target, newId, hdr, items.data()) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// Copies the chosen records one by one, then evaluates the target and only at the end deletes from
// the source. Any read or save that fails returns 0 before the deletion, so the source has lost
// nothing by then.
int CDataCellDynamic::MoveDataTo(CDataCell* target, const MoveDataSelection* sel, I_InfoWnd* progress,
                                 double from, double to) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!target || !sel || !db || !targetDb || !target->IsDynamic() || target->GetDataType() != GetDataType())
        return 0;
    double f = 1;
    if (!GetUnitConversionFactor(GetUnit(), target->GetUnit(), f))
        return 0;
    const Progress show{progress};
    const QString path = PathOf(this);
    show.Both(path, from);
    // Limits on either side are enough: the target must be judged by its own, and the source has
    // to be judged again once records have left it.
    const bool evaluate = HasActiveLimits() || target->HasActiveLimits();

    show.Text(path + QStringLiteral(" [GetDynItemDescr]"));
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    // ChooseMoveRange works on positions and searches by bisection, so the index has to come in
    // time order.
    if (!GetRecordIndexByTime(index, count))
        return 0;
    // An empty source counts as done, while a source with records of which none is chosen returns
    // 0 further down.
    if (count == 0) {
        show.Both(path + QStringLiteral(" [Copy]"), to);
        return 1;
    }
    std::vector<double> times(count);
    for (uint64_t i = 0; i < count; ++i)
        times[i] = FileTimeToMs(index[i].Header.Time);
    int64_t g = 0;
    int64_t h = -1;
    if (!ChooseMoveRange(*sel, times, g, h))
        return 0;

    // Moving one record divides by 1, never by 0.
    const int64_t span = std::max<int64_t>(1, h - g);
    // Limits the progress to about a hundred updates: for h - g = 1000 every tenth record reports,
    // and below 200 each one does.
    const int64_t every = std::max<int64_t>(1, (h - g) / 100);
    std::vector<int32_t> moved;
    for (int64_t i = g; i <= h; ++i) {
        const int64_t done = i - g;
        if (done % every == 0)
            show.Both(path + QStringLiteral(" [Copy]"), from + (to - from) * double(done) / double(span));
        const int32_t id = index[size_t(i)].Id;
        // Exact comparison is enough, since the test only picks the path: with factor 1 the stored
        // bytes go over unchanged, without being decoded.
        if (f != 1) {
            if (!CopyRecordConverted(target, id, evaluate))
                return 0;
        } else {
            DynRecordHeader hdr;
            std::vector<uint8_t> data;
            int flags = 0;
            if (!db->ReadDynRecordData(this, id, hdr, data, flags))
                return 0;
            if (evaluate)
                hdr.MaxSeverityId = 0;
            int newId = 0;
            if (!targetDb->SaveDynRecord(target, newId, hdr, data.data(), data.size(), flags))
                return 0;
        }
        // Reached only after the record was saved, so the later deletion names no record without a
        // copy.
        moved.push_back(id);
    }
    show.Both(path + QStringLiteral(" [Copy]"), to);
    target->InsertIntoDb();
    if (evaluate) {
        show.Text(path + QStringLiteral(" [Eval]"));
        // Runs after the last record is in, as the severities were set to 0 on the way.
        target->EvaluateAlarms(nullptr, 0, 100);
    }
    // Records the source keeps are in both cells now: the move is not whole.
    bool deleted = true;
    if (sel->DeleteFromSource) {
        show.Text(path + QStringLiteral(" [DeleteDynData]"));
        // The source is evaluated again afterwards, because its alarm state may rest on records
        // that have just left.
        deleted = DeleteRecordsById(moved);
        if (evaluate)
            EvaluateStoredData(nullptr, 0, 100);
        InsertIntoDb();
    }
    return deleted ? 1 : 0;
}

// Deletes in the database first and then in the index held in memory. If the database refuses, the
// index stays untouched and still matches what is stored.
bool CDataCellDynamic::DeleteRecordsById(const std::vector<int32_t>& ids) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    if (ids.empty())
        return true;
    if (!db->DeleteCellDynRecords(this, ids.data(), int(ids.size()), nullptr, 0, 0))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    // An index not loaded yet needs no change; it will be read without the deleted records.
    if (m_bIndexLoaded)
        for (int32_t id : ids)
            m_RecordIndex.erase(id);
    return true;
}

// --- Static values ---

bool CDataCellStatic::HasValueAlarms() const {
    // MoveDataTo asks this of both cells. If either says true, the moved values lose their
    // severity and the alarms are evaluated again; otherwise the values keep the severity they
    // came with.
    switch (GetDataType()) {
    case 1:  // overall value
    case 2:  // envelope overall
    case 3:  // manual
    case 4:  // DC
    case 5:  // Smax
    case 6:  // speed
    case 11: // processed speed
    case 24: // infrared temperature
    case 33: // sound level
    case 34: // complex Smax
    case 48: // VFD bearing
        return true;
    default:
        return false;
    }
}

int CDataCellStatic::CopyDataTo(CDataCell* target, const CopyDataSelection* sel, I_InfoWnd* progress,
                                double from, double to) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!target || !sel || !db || !targetDb || target->GetDataType() != GetDataType())
        return 0;
    // The progress has three equal parts: read, write to the target, rewrite the source. From 0 to
    // 90 these are 0 to 30, 30 to 60 and 60 to 90.
    const double t = (to - from) / 3;
    const Progress show{progress};
    const QString path = progress ? PathOf(target) : QString();
    show.Percent(path, from);

    std::vector<MeasValue> values;
    std::vector<StoredStatBlock> blocks;
    // Reads the values together with their stored blocks, so that a copy of everything can pass
    // the blocks on without packing the values again.
    if (!ReadStatValuesWithBlocks(*db, this, values, blocks, progress, from, from + t)) {
        show.Percent(path, to);
        return 0;
    }
    if (!sel->KeepTargetSeverity)
        target->SetSeverityId(GetSeverityId());
    if (values.empty()) {
        show.Text(FormatString("%2.1f%% - %s", to, path));
        return 1;
    }

    // Every value lands in exactly one of the two lists. `kept` is later written back as the
    // source's whole content, so a value missing from both would be lost.
    std::vector<MeasValue> selected;
    std::vector<MeasValue> kept;
    if (sel->Mode == 1) {
        std::vector<double> times(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            times[i] = GetRecordTimeMs(values[i]);
        // On equal distance the later entry wins here, unlike for records, recordings and binary
        // items.
        const int64_t nearest = Nearest(times, sel->NearTime, true);
        for (size_t i = 0; i < values.size(); ++i)
            (int64_t(i) == nearest ? selected : kept).push_back(values[i]);
    } else if (sel->Mode == 0) {
        for (const MeasValue& v : values) {
            // Open at From and closed at To: a range from 100 to 200 takes a value at 200 but
            // leaves one at 100.
            const double time = GetRecordTimeMs(v);
            (time > sel->From && time <= sel->To ? selected : kept).push_back(v);
        }
    } else {
        show.Percent(path, to);
        return 1;
    }

    // Without a selection the source would be rewritten with what it already holds, so that step
    // is left out.
    const bool hadSelection = !selected.empty();
    // All of it: the stored blocks go over as they are wherever the rewrite would pack them
    // again value for value.
    const bool ok =
        kept.empty()
            ? WriteStatValuesFromBlocks(*targetDb, target, selected, blocks, progress, from + t, from + 2 * t)
            : targetDb->WriteAllStatValues(target, selected, progress, from + t, from + 2 * t);
    // Static values are not deleted singly: the source is rewritten with the values that stay.
    // This must wait for the target's write to succeed, or the selected values would be in neither
    // cell.
    if (ok && sel->DeleteFromSource && hadSelection)
        return db->WriteAllStatValues(this, kept, progress, from + 2 * t, to) ? 1 : 0;
    show.Percent(path, to);
    return ok ? 1 : 0;
}

// Merges the chosen values into those the target already holds and writes the full list back.
// Source and target are both read before the first write.
int CDataCellStatic::MoveDataTo(CDataCell* target, const MoveDataSelection* sel, I_InfoWnd* progress,
                                double from, double to) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    auto* dst = dynamic_cast<CDataCellStatic*>(target);
    if (!dst || !sel || !db || !targetDb || target->GetDataType() != GetDataType())
        return 0;
    double factor = 1;
    double offset = 0;
    // Single values need the offset as well as the factor, as between temperature scales.
    if (!LinearConversion(GetUnit(), target->GetUnit(), factor, offset))
        return 0;
    const double t = (to - from) / 3;
    const Progress show{progress};
    const QString path = PathOf(this);
    show.Both(path + QStringLiteral(" [GetStaticData]"), from);
    const bool evaluate = HasValueAlarms() || dst->HasValueAlarms();

    // A source that cannot be read is a failure, not an empty move; a destination that cannot be
    // read must not be replaced by the moved values alone.
    std::vector<MeasValue> values;
    if (!db->ReadAllStatValues(this, values))
        return 0;
    if (values.empty())
        return 1;
    // The range is found by position in time order, and the same positions are used later to erase
    // the moved values. `values` must not be reordered in between.
    std::stable_sort(values.begin(), values.end(), ValueTimeEarlier);
    std::vector<MeasValue> merged;
    if (!targetDb->ReadAllStatValues(target, merged))
        return 0;

    show.Both(path + QStringLiteral(" [InsertToDst]"), from + t);
    std::vector<double> times(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        times[i] = GetRecordTimeMs(values[i]);
    int64_t g = 0;
    int64_t h = -1;
    if (!ChooseMoveRange(*sel, times, g, h))
        return 0;
    for (int64_t i = g; i <= h; ++i) {
        MeasValue v = values[size_t(i)];
        if (evaluate)
            SetMeasValueSeverity(v, 0);
        // With factor 1.8 and offset 32 a value of 100 becomes 212. With equal units the value
        // stays as it is.
        v.value1 = v.value1 * factor + offset;
        merged.push_back(v);
    }
    // The target's own values were read in first, so at equal times they stay ahead of the moved
    // ones.
    std::stable_sort(merged.begin(), merged.end(), ValueTimeEarlier);

    show.Both(path + QStringLiteral(" [PutStaticData]"), from + 2 * t);
    const bool written = targetDb->WriteAllStatValues(target, merged);
    target->InsertIntoDb();
    // Nothing leaves the source unless the destination holds it.
    if (!written)
        return 0;
    if (evaluate) {
        show.Both(path + QStringLiteral(" [Eval]"), to);
        target->EvaluateAlarms(nullptr, 0, 100);
    }
    // A source not rewritten keeps the moved values as well: the move is not whole.
    bool rewritten = true;
    if (sel->DeleteFromSource) {
        show.Both(path + QStringLiteral(" [PutStaticData]"), to);
        // h is the last moved position and erase excludes its end, hence the + 1: with g = 7 and h
        // = 9 three values go.
        values.erase(values.begin() + g, values.begin() + h + 1);
        rewritten = db->WriteAllStatValues(this, values);
        InsertIntoDb();
        if (evaluate) {
            show.Both(path + QStringLiteral(" [UpdateAlarm]"), to);
            EvaluateStoredData(nullptr, 0, 100);
        }
    }
    return rewritten ? 1 : 0;
}

// --- Recordings ---

int CDataCellRecord::CopyDataTo(CDataCell* target, const CopyDataSelection* sel, I_InfoWnd* progress,
                                double from, double to) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!target || !sel || !db || !targetDb || target->GetDataType() != GetDataType())
        return 0;
    std::vector<RecordingRec> list;
    if (!db->GetRecordList(this, list))
        return 0;
    if (list.empty())
        return 1;
    // The files of a recording pass through this folder: exported from the source, saved into the
    // target, then cleared.
    PrivateTempDir folder(QStringLiteral("rectemp"));
    if (!folder.IsValid())
        return 0;

    std::vector<size_t> chosen;
    std::vector<double> times(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        times[i] = SqlTimestampToMs(list[i].Time);
    if (sel->Mode == 1) {
        // Safe to index with because an empty list has already returned above.
        chosen.push_back(size_t(Nearest(times, sel->NearTime, false)));
    } else if (sel->Mode == 0) {
        for (size_t i = 0; i < list.size(); ++i)
            if (times[i] >= sel->From && times[i] <= sel->To)
                chosen.push_back(i);
    }
    const Progress show{progress};
    double p = from;
    for (size_t i : chosen) {
        if (!db->ExportRecordFiles(this, list[i], folder.Path()))
            return 0;
        RecordingRec copy = list[i];
        // An id of 0 makes the target store a recording of its own instead of addressing the
        // source's id.
        copy.Id = 0;
        if (!targetDb->SaveRecordAndMark(target, copy, folder.Path(), nullptr, 0, 0))
            return 0;
        // Must come before the next export, or files of this recording would be saved along with
        // the next one.
        folder.Clear();
        // Each recording leaves the source right after its copy was saved. If a later one fails,
        // the earlier ones have already changed cells, whereas MoveDataTo deletes all of them
        // together at the end.
        if (sel->DeleteFromSource && !db->DeleteRecordAndRefresh(this, {list[i]}, nullptr, 0, 0))
            return 0;
        if (sel->Mode == 0) {
            // Steps by the length of the full list, so the bar stays below `to` when only some
            // recordings are chosen.
            p += (to - from) / double(list.size());
            show.Value(p);
        }
    }
    return 1;
}

// Saves all chosen recordings into the target first and deletes them from the source in one call
// afterwards. A failed export or save therefore returns with the source still complete.
int CDataCellRecord::MoveDataTo(CDataCell* target, const MoveDataSelection* sel, I_InfoWnd* progress,
                                double from, double to) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!target || !sel || !target->IsRecord() || target->GetDataType() != GetDataType())
        return 0;
    const Progress show{progress};
    const QString path = PathOf(this);
    show.Both(path, from);
    PrivateTempDir folder(QStringLiteral("orvex_temp_rec"));
    if (!folder.IsValid() || !db || !targetDb)
        return 0;
    std::vector<RecordingRec> list;
    if (!db->GetRecordList(this, list))
        return 0;
    std::stable_sort(list.begin(), list.end(), RecordingEarlier);
    std::vector<double> times(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        times[i] = SqlTimestampToMs(list[i].Time);
    int64_t g = 0;
    int64_t h = -1;
    // An empty list fails here and returns 0, while the moves of dynamic records and static values
    // report an empty source as done.
    if (!ChooseMoveRange(*sel, times, g, h))
        return 0;

    show.Both(path + QStringLiteral(" [CopyRecord]"), from);
    // One recording divides by 1, never by 0; the percentage never runs past the end.
    const double step = (to - from) / double(std::max<int64_t>(1, h - g));
    double p = from;
    std::vector<RecordingRec> moved;
    for (int64_t i = g; i <= h; ++i) {
        const RecordingRec& rec = list[size_t(i)];
        if (!db->ExportRecordFiles(this, rec, folder.Path()))
            return 0;
        RecordingRec copy = rec;
        copy.Id = 0;
        if (!targetDb->SaveRecordAndMark(target, copy, folder.Path(), nullptr, 0, 0))
            return 0;
        folder.Clear();
        if (sel->DeleteFromSource)
            moved.push_back(rec);
        // Five recordings from 0 to 100 give h - g = 4 and a step of 25, so the fourth already
        // reaches 100 and the fifth is held there.
        p = std::min(to, p + step);
        show.Both(path + QStringLiteral(" [CopyRecord]"), p);
    }
    show.Text(path + QStringLiteral(" [DeleteFromSrc]"));
    // Recordings the source keeps are in both cells now.
    if (!moved.empty() && !db->DeleteRecordAndRefresh(this, moved, nullptr, 0, 0))
        return 0;
    return 1;
}

// --- Binary items ---

int CDataCellBinType::CopyDataTo(CDataCell* target, const CopyDataSelection* sel, I_InfoWnd* progress,
                                 double from, double to) {
    I_Db* db = GetDb();
    I_Db* targetDb = target ? target->GetDb() : nullptr;
    if (!target || !sel || !db || !targetDb || !target->IsBinType() || target->GetDataType() != GetDataType())
        return 0;
    const Progress show{progress};
    const QString path = progress ? PathOf(target) : QString();
    show.Percent(path, from);
    BinaryItems list;
    // No items at all counts as a failure here, whereas the other copies return 1 for an empty
    // source.
    if (!db->ReadCellBinaryItems(GetId(), list.items, list.count) || list.count <= 0 || !list.items) {
        show.Percent(path, to);
        return 0;
    }
    const size_t count = size_t(list.count);
    if (sel->Mode == 1) {
        std::vector<double> times(count);
        for (size_t i = 0; i < count; ++i)
            times[i] = SqlTimestampToMs(list.items[i].DateTime);
        const CellBinaryRec& item = list.items[size_t(Nearest(times, sel->NearTime, false))];
        if (!CopyBinaryItem(db, targetDb, item, target->GetId()))
            return 0;
        // Comes after the copy was stored, so a failure in between leaves the item in both cells
        // rather than in neither.
        if (sel->DeleteFromSource && !db->DeleteCellBinaryItem(item.Id))
            return 0;
    } else if (sel->Mode == 0) {
        double p = from;
        for (size_t i = 0; i < count; ++i) {
            const CellBinaryRec& item = list.items[i];
            const double t = SqlTimestampToMs(item.DateTime);
            // Both ends belong to the range, as for dynamic records and recordings.
            if (t < sel->From || t > sel->To)
                continue;
            if (!CopyBinaryItem(db, targetDb, item, target->GetId()))
                return 0;
            if (sel->DeleteFromSource && !db->DeleteCellBinaryItem(item.Id))
                return 0;
            p += (to - from) / double(count);
            show.Percent(path, p);
        }
        show.Percent(path, to);
    }
    // The flag is taken from a fresh count of the target's items, so it's also right when the
    // range held nothing and no item was copied.
    uint64_t n = 0;
    if (!targetDb->CountCellBinaries(target->GetId(), n))
        return 0;
    return target->SetHasData(n != 0) ? 1 : 0;
}

int CDataCellBinType::MoveDataTo(CDataCell* target, const MoveDataSelection* sel, I_InfoWnd* progress,
                                 double from, double to) {
    (void)target;
    (void)sel;
    (void)progress;
    (void)from;
    (void)to;
    return IsBalancing() || IsText() || GetDataType() == CDataCellFile::kDataType ? 1 : 0;
}

// Tells whether a move with this selection would find entries, without moving any. It builds the
// same times in the same order as the MoveDataTo methods and asks the same ChooseMoveRange, so a
// change to the order or range rule there has to be made here too.
bool HoldsEntriesToMove(CDataCell* source, const MoveDataSelection& sel) {
    I_Db* db = source ? source->GetDb() : nullptr;
    if (!db)
        return false;
    std::vector<double> times;
    if (CDataCellDynamic* dynamic = source->AsDynamic()) {
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // An index that can't be read answers true, as do the two reads below: the entries are
        // unknown, and false would pass the source off as having nothing to move.
        if (!dynamic->GetRecordIndexByTime(index, count))
            return true;
        for (uint64_t i = 0; i < count; ++i)
            times.push_back(FileTimeToMs(index[i].Header.Time));
    } else if (source->IsStatic()) {
        std::vector<MeasValue> values;
        if (!db->ReadAllStatValues(source, values))
            return true;
        std::stable_sort(values.begin(), values.end(), ValueTimeEarlier);
        for (const MeasValue& v : values)
            times.push_back(GetRecordTimeMs(v));
    } else if (source->IsRecord()) {
        std::vector<RecordingRec> list;
        if (!db->GetRecordList(source, list))
            return true;
        std::stable_sort(list.begin(), list.end(), RecordingEarlier);
        for (const RecordingRec& rec : list)
            times.push_back(SqlTimestampToMs(rec.Time));
    } else {
        // Cells of any other kind, binary items among them, always answer false.
        return false;
    }
    int64_t g = 0;
    int64_t h = -1;
    return ChooseMoveRange(sel, times, g, h);
}
