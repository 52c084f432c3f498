#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dialogs/cell/CellEditData.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"

#include <algorithm>
#include <optional>

namespace {

void SortById(std::vector<StoredValueRow>& lines) {
    std::sort(lines.begin(), lines.end(),
              [](const StoredValueRow& a, const StoredValueRow& b) { return a.id < b.id; });
}

// Stored values keep one value a millisecond: the stamp at that resolution finds it.
uint64_t MsKey(uint64_t ticks) {
    return ticks / kFileTimeTicksPerMs;
}

bool SameBlock(const StatBlockHeader& a, const StatBlockHeader& b) {
    return a.Id == b.Id && a.CRC == b.CRC && a.Count == b.Count && a.Size == b.Size && a.Flags == b.Flags &&
           SqlTimestampToMs(a.TimeFrom) == SqlTimestampToMs(b.TimeFrom) &&
           SqlTimestampToMs(a.TimeTo) == SqlTimestampToMs(b.TimeTo);
}

struct LinesInPlace {
    bool inPlace = false;
    bool edited = false;
    bool normalised = true;
};

// The edited lines of the cell written into its values as read, while every line is the value
// it was read from in its place: read backwards, the list holds the lines in the order read, the
// stamps in time order too (as the copying save keeps that order). The same pass tests the times
// the list will hold as the store would (an unedited line's is its stamp as read), so that the
// store need not pass over the values again.
LinesInPlace WriteEditsInto(const std::vector<StoredValueRow>& rows, const CDataCell* cell,
                            std::vector<MeasValue>& values) {
    LinesInPlace out;
    size_t next = 0;
    uint64_t last = 0;
    StatValueOrder order;
    const size_t count = values.size();
    MeasValue* const into = values.data();
    for (const StoredValueRow *line = rows.data() + rows.size(), *first = rows.data(); line != first;) {
        --line;
        if (line->cell != cell)
            continue;
        if (line->id != int32_t(next) || next >= count || line->loadedTime < last)
            return out;
        last = line->loadedTime;
        ++next;
        uint64_t time = line->loadedTime;
        if (line->modified) {
            into[next - 1] = line->value;
            time = line->value.time;
            out.edited = true;
        }
        out.normalised = out.normalised && order.Next(time);
    }
    out.inPlace = next == count;
    return out;
}

} // namespace

bool CellEditData::ReadBlockHeaders(CDataCell* cell, std::vector<StatBlockHeader>& out) {
    out.clear();
    I_Db* db = cell ? cell->GetDb() : nullptr;
    StatBlockHeader* raw = nullptr;
    int n = 0;
    if (!db || !db->HasStatBlockList(cell, raw, n))
        return false;
    const std::unique_ptr<StatBlockHeader[]> headers(raw);
    out.assign(headers.get(), headers.get() + std::max(n, 0));
    return true;
}

bool CellEditData::SameAsLoaded(CDataCell* cell, const StatBlockHeader* headers, int count) const {
    const auto it = loadedBlocks.find(cell);
    return it != loadedBlocks.end() && size_t(std::max(count, 0)) == it->second.size() &&
           std::equal(it->second.begin(), it->second.end(), headers, SameBlock);
}

bool CellEditData::BlocksUnchanged(CDataCell* cell) const {
    std::vector<StatBlockHeader> now;
    return loadedBlocks.count(cell) != 0 && ReadBlockHeaders(cell, now) &&
           SameAsLoaded(cell, now.data(), int(now.size()));
}

CellEditData::SplitRows CellEditData::SplitChangedRows(CDataCell* cell) const {
    SplitRows out;
    for (const StoredValueRow& row : deletedRows)
        if (row.cell == cell && row.id >= 0)
            out.deleted.push_back(row);
    for (const StoredValueRow& row : rows) {
        if (row.cell != cell || !row.modified)
            continue;
        (row.id >= 0 ? out.changed : out.added).push_back(row);
    }
    SortById(out.deleted);
    SortById(out.changed);
    SortById(out.added);
    return out;
}

bool CellEditData::SaveChanges(int& changed, I_InfoWnd* progress, double from, double to) {
    changed = 0;
    if (cells.empty())
        return true;
    const double step = (to - from) / double(cells.size());
    I_Db* db = cells.front() ? cells.front()->GetDb() : nullptr;
    std::optional<CDbTransaction> transaction;
    transaction.emplace(db);
    double position = from;
    const int n = int(cells.size());
    for (int k = 0; k < n; ++k) {
        CDataCell* cell = cells[size_t(k)];
        if (k % 10 == 0 && db && db->IsInTransaction()) {
            // Commit what was written so far and go on in a new one. A commit that did not take
            // was rolled back.
            if (!transaction->Commit())
                return false;
            transaction.emplace(db);
        }
        if (progress) {
            progress->SetInfoText(FormatString(u"%s %s (%d/%d)", g_strCommon.DeleteData,
                                               cell ? cell->GetName() : QString(), k + 1, n));
            progress->SetInfoValue(position);
        }
        bool written = true;
        if (cell) {
            if (cell->IsStatic())
                written = SaveStaticCell(cell, changed);
            else if (cell->IsDynamic())
                written = SaveDynamicCell(cell, changed, progress, position, position + step);
            else if (cell->IsRecord())
                written = SaveRecordCell(cell, changed, progress, position, position + step);
        }
        // The next cells would meet the same lock or the same full disk: the user is told once
        // and the dialog keeps the edits for another try.
        if (!written) {
            transaction->Rollback();
            return false;
        }
        position += step;
    }
    return transaction->Commit();
}

CellEditData::InPlace CellEditData::StoreEditsInPlace(CDataCell* cell, CDataCellStatic* target) {
    const auto kept = loadedValues.find(cell);
    if (kept == loadedValues.end() || kept->second.empty())
        return InPlace::NotInPlace;
    // For this save only: the store reorders the list, and a pass that gives up leaves edits in
    // it. It is emptied, not freed, on the way out: its memory goes with the page.
    std::vector<MeasValue>& values = kept->second;
    struct Emptied {
        std::vector<MeasValue>& values;
        ~Emptied() { values.clear(); }
    } emptied{values};
    if (DeletedStoredLine(cell))
        return InPlace::NotInPlace;
    const LinesInPlace scan = WriteEditsInto(rows, cell, values);
    if (!scan.inPlace)
        return InPlace::NotInPlace;
    if (!scan.edited)
        return InPlace::NothingEdited;
    // The write reads the stored block headers anyway: it also tells whether they are still the
    // ones read with the lines.
    I_Db* db = target->GetDb();
    if (scan.normalised && db) {
        bool accepted = true;
        const bool stored = db->WriteNormalisedStatValues(
            target, values,
            [this, cell](const StatBlockHeader* headers, int n) { return SameAsLoaded(cell, headers, n); },
            accepted);
        if (!accepted)
            return InPlace::BlocksChanged;
        return stored ? InPlace::Stored : InPlace::Failed;
    }
    if (!BlocksUnchanged(cell))
        return InPlace::BlocksChanged;
    return target->StoreStaticValues(values, nullptr, 0, 100) ? InPlace::Stored : InPlace::Failed;
}

bool CellEditData::DeletedStoredLine(const CDataCell* cell) const {
    return std::any_of(deletedRows.begin(), deletedRows.end(),
                       [cell](const StoredValueRow& row) { return row.cell == cell && row.id >= 0; });
}

CellEditData::Kept CellEditData::StoreKeptLines(CDataCell* cell, CDataCellStatic* target) const {
    // Nobody stored into the cell since its lines were read: the kept lines, in the order of
    // the values they were read from, are its list. One pass over the lines builds the list
    // and finds whether anything is to be written.
    bool edited = DeletedStoredLine(cell);
    std::vector<const StoredValueRow*> added;
    std::vector<MeasValue> result;
    result.reserve(rows.size());
    bool ordered = true;
    uint64_t last = 0;
    // The list shows the newest first as a rule: read backwards it is in stored order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->cell != cell)
            continue;
        edited = edited || it->modified;
        if (it->id < 0) {
            if (it->modified)
                added.push_back(&*it);
            continue;
        }
        ordered = ordered && it->loadedTime >= last;
        last = it->loadedTime;
        result.push_back(it->value);
    }
    if (!edited)
        return Kept::NothingEdited;
    if (!ordered) {
        std::vector<const StoredValueRow*> kept;
        for (const StoredValueRow& line : rows)
            if (line.cell == cell && line.id >= 0)
                kept.push_back(&line);
        std::stable_sort(kept.begin(), kept.end(), [](const StoredValueRow* a, const StoredValueRow* b) {
            return a->loadedTime < b->loadedTime;
        });
        result.clear();
        for (const StoredValueRow* line : kept)
            result.push_back(line->value);
    }
    std::sort(added.begin(), added.end(),
              [](const StoredValueRow* a, const StoredValueRow* b) { return a->id < b->id; });
    for (const StoredValueRow* line : added)
        result.push_back(line->value);
    return target->StoreStaticValues(result, nullptr, 0, 100) ? Kept::Stored : Kept::Failed;
}

bool CellEditData::SaveStaticCell(CDataCell* cell, int& changed) {
    auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
    auto* target = dynamic_cast<CDataCellStatic*>(cell);
    if (source && target) {
        switch (StoreEditsInPlace(cell, target)) {
        case InPlace::Stored:
            changed = 1;
            return true;
        case InPlace::Failed:
            changed = 1;
            return false;
        case InPlace::NothingEdited:
            return true;
        case InPlace::NotInPlace:
            if (BlocksUnchanged(cell)) {
                const Kept kept = StoreKeptLines(cell, target);
                if (kept != Kept::NothingEdited)
                    changed = 1;
                return kept != Kept::Failed;
            }
            break;
        case InPlace::BlocksChanged:
            break;
        }
    }
    const SplitRows split = SplitChangedRows(cell);
    if (split.deleted.empty() && split.changed.empty() && split.added.empty())
        return true;
    changed = 1;
    if (!source || !target)
        return true;
    // Values that cannot be read cannot be rewritten: the edits are not stored.
    std::vector<MeasValue> stored;
    if (!source->GetStaticValues(stored, 0))
        return false;

    // The lines find their values by the time stamp they were read with: positions move
    // when values were stored or removed by others since the page loaded. Stored lists are
    // in time order; a list that is not is searched through an index in that order.
    std::vector<uint32_t> order;
    const bool sorted =
        std::is_sorted(stored.begin(), stored.end(),
                       [](const MeasValue& a, const MeasValue& b) { return MsKey(a.time) < MsKey(b.time); });
    if (!sorted) {
        order.resize(stored.size());
        for (size_t p = 0; p < stored.size(); ++p)
            order[p] = uint32_t(p);
        std::stable_sort(order.begin(), order.end(), [&stored](uint32_t a, uint32_t b) {
            return MsKey(stored[a].time) < MsKey(stored[b].time);
        });
    }
    auto keyAt = [&](size_t i) { return MsKey(stored[sorted ? i : order[i]].time); };
    auto find = [&](uint64_t ticks) -> ptrdiff_t {
        const uint64_t key = MsKey(ticks);
        size_t lo = 0;
        size_t hi = stored.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (keyAt(mid) < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == stored.size() || keyAt(lo) != key)
            return -1;
        return ptrdiff_t(sorted ? lo : order[lo]);
    };
    std::vector<char> drop(stored.size(), 0);
    bool anyDropped = false;
    for (const StoredValueRow& line : split.deleted) {
        const ptrdiff_t at = find(line.loadedTime);
        if (at >= 0) // a value already gone is deleted already
            drop[size_t(at)] = anyDropped = true;
    }
    std::vector<MeasValue> appended;
    for (const StoredValueRow& line : split.changed) {
        const ptrdiff_t at = find(line.loadedTime);
        if (at < 0 || drop[size_t(at)]) {
            // The value is gone: the confirmed edit is kept as a new value.
            appended.push_back(line.value);
            continue;
        }
        stored[size_t(at)] = line.value;
    }
    if (anyDropped) {
        size_t out = 0;
        for (size_t p = 0; p < stored.size(); ++p)
            if (!drop[p])
                stored[out++] = stored[p];
        stored.resize(out);
    }
    std::vector<MeasValue>& result = stored;
    result.insert(result.end(), appended.begin(), appended.end());
    for (const StoredValueRow& line : split.added)
        result.push_back(line.value);
    return target->StoreStaticValues(result, nullptr, 0, 100);
}

bool CellEditData::SaveDynamicCell(CDataCell* cell, int& changed, I_InfoWnd* progress, double from,
                                   double to) {
    const SplitRows split = SplitChangedRows(cell);
    if (split.deleted.empty() && split.changed.empty() && split.added.empty())
        return true;
    changed = 1;
    CDataCellDynamic* dyn = cell->AsDynamic();
    I_Db* db = cell->GetDb();
    if (!dyn || !db)
        return true;
    if (!split.deleted.empty()) {
        std::vector<int> ids;
        ids.reserve(split.deleted.size());
        for (const StoredValueRow& line : split.deleted)
            ids.push_back(line.id);
        if (!db->DeleteCellDynRecords(cell, ids.data(), int(ids.size()), progress, from, to))
            return false;
    }
    const bool dcValues = cell->IsTimeType() || cell->IsOrbit();
    for (const StoredValueRow& line : split.changed) {
        // A record that is gone (deleted elsewhere since the page loaded) is left alone.
        DynRecordHeader hdr{};
        if (!dyn->ReadDynRecordHeader(line.id, hdr))
            continue;
        if (!dyn->SetDynRecordTime(line.id, line.value.time))
            return false;
        float dcA = hdr.DC_A;
        float dcB = hdr.DC_B;
        if (dcValues) {
            dcA = DoubleToFloatSafe(line.value.value1);
            dcB = DoubleToFloatSafe(line.value.value2);
        }
        if (!dyn->UpdateDynRecordInfo(line.id, line.value.speed, dcA, dcB, hdr.Instrument, hdr.Flags))
            return false;
    }
    return true;
}

bool CellEditData::SaveRecordCell(CDataCell* cell, int& changed, I_InfoWnd* progress, double from,
                                  double to) {
    const SplitRows split = SplitChangedRows(cell);
    if (split.deleted.empty())
        return true;
    changed = 1;
    I_Db* db = cell->GetDb();
    if (!db)
        return true;
    std::vector<RecordingRec> records;
    records.reserve(split.deleted.size());
    for (const StoredValueRow& line : split.deleted) {
        RecordingRec rec;
        rec.Id = line.id;
        records.push_back(rec);
    }
    return db->DeleteCellRecords(cell, records, progress, from, to);
}
