// Merging the stored data and notes of one cell into another of the same type, possibly in
// another database: whatever the target lacks is copied, nothing it has is touched.
#include "core/PrivateTempDir.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The tolerances by which an item counts as present in the target.
constexpr uint64_t kRecordToleranceTicks = 50 * kFileTimeTicksPerMs;
constexpr double kRecordingToleranceMs = 2;
constexpr uint64_t kNoteToleranceTicks = kFileTimeTicksPerMs / 100; // 0.01 ms

uint64_t TickDistance(uint64_t a, uint64_t b) {
    return a > b ? a - b : b - a;
}

// A time lies within the tolerance of one of the sorted times.
bool HasTimeNear(const std::vector<uint64_t>& sorted, uint64_t t, uint64_t tolerance) {
    const auto later = std::lower_bound(sorted.begin(), sorted.end(), t);
    if (later != sorted.end() && TickDistance(*later, t) <= tolerance)
        return true;
    return later != sorted.begin() && TickDistance(*(later - 1), t) <= tolerance;
}

} // namespace

bool CDataCell::MergeDataFrom(CDataCell* target, bool countOnly, int& count) {
    (void)target;
    (void)countOnly;
    count = 0;
    return false;
}

bool CDataCell::MergeNotesFrom(CDataCell* target) {
    I_Db* source = GetDb();
    I_Db* dest = target ? target->GetDb() : nullptr;
    if (!source || !dest)
        return false;
    std::vector<TreeNoteRec> own;
    std::vector<TreeNoteRec> present;
    if (!source->ReadCellNotes(this, own) || !dest->ReadCellNotes(target, present))
        return false;
    std::vector<uint64_t> times;
    times.reserve(present.size());
    for (const TreeNoteRec& note : present)
        times.push_back(note.time);
    std::sort(times.begin(), times.end());
    for (const TreeNoteRec& note : own) {
        if (HasTimeNear(times, note.time, kNoteToleranceTicks))
            continue;
        // Only the time and the text are carried; a failed save leaves that note out.
        dest->SaveCellNote(target, 0, FileTimeToSqlTimestamp(note.time), note.text);
    }
    return true;
}

bool CDataCellDynamic::MergeDataFrom(CDataCell* target, bool countOnly, int& count) {
    count = 0;
    if (!target || !IsDataCompatible(target))
        return false;
    CDataCellDynamic* dest = target->AsDynamic();
    I_Db* sourceDb = GetDb();
    I_Db* destDb = target->GetDb();
    if (!dest || !sourceDb || !destDb)
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> own;
    std::unique_ptr<DynRecordIndexEntry[]> present;
    uint64_t ownCount = 0;
    uint64_t presentCount = 0;
    if (!GetRecordIndexByTime(own, ownCount) || !dest->GetRecordIndexByTime(present, presentCount))
        return false;
    std::vector<uint64_t> times;
    times.reserve(size_t(presentCount));
    for (uint64_t i = 0; i < presentCount; ++i)
        times.push_back(uint64_t(present[i].Header.Time)); // a copy: the header is packed
    std::sort(times.begin(), times.end());

    std::vector<int32_t> missing;
    for (uint64_t i = 0; i < ownCount; ++i) {
        if (!HasTimeNear(times, own[i].Header.Time, kRecordToleranceTicks))
            missing.push_back(own[i].Id);
    }
    count = int(missing.size());
    if (countOnly)
        return true;

    // The count tells the records copied. The first that does not go over ends the merge as not
    // whole: a target that refused one (no room, a lock held elsewhere) would refuse the rest too.
    count = 0;
    for (int32_t id : missing) {
        DynRecordHeader hdr;
        std::vector<uint8_t> data;
        int packFlags = 0;
        if (!sourceDb->ReadDynRecordData(this, id, hdr, data, packFlags))
            return false;
        // A copy left without its labels would count as present to every later merge: the
        // record and its labels go over together or not at all.
        CDbTransaction tx(destDb);
        int newId = 0;
        if (!destDb->StoreDynRecordData(target, newId, hdr, data.data(), data.size(), packFlags))
            return false;
        Labels labels;
        if (newId > 0 && sourceDb->ReadLabels(this, id, &labels) && labels.vLabels.GetCount() > 0 &&
            !destDb->WriteLabels(target, newId, &labels)) {
            tx.Rollback();
            return false;
        }
        if (!tx.Commit())
            return false;
        ++count;
    }
    return true;
}

bool CDataCellStatic::MergeDataFrom(CDataCell* target, bool countOnly, int& count) {
    count = 0;
    if (!target || !IsDataCompatible(target))
        return false;
    auto* dest = dynamic_cast<CDataCellStatic*>(target);
    I_Db* destDb = target->GetDb();
    if (!dest || !destDb)
        return false;
    std::vector<MeasValue> own;
    std::vector<MeasValue> present;
    if (!GetReportValues(own) || !dest->GetReportValues(present))
        return false;
    // The target's values come first: of two in one millisecond the storage rule keeps the
    // first, so a value the target has is never replaced.
    std::vector<MeasValue> merged = present;
    merged.insert(merged.end(), own.begin(), own.end());
    NormalizeValueList(merged);
    count = int(merged.size()) - int(present.size());
    if (countOnly)
        return true;
    return destDb->StoreStaticValues(target, merged);
}

bool CDataCellRecord::MergeDataFrom(CDataCell* target, bool countOnly, int& count) {
    count = 0;
    I_Db* sourceDb = GetDb();
    if (!target || target->GetDataType() != GetDataType() || !sourceDb)
        return false;
    I_Db* destDb = target->GetDb();
    std::vector<RecordingRec> own;
    std::vector<RecordingRec> present;
    if (!sourceDb->GetRecordList(this, own) || !destDb || !destDb->GetRecordList(target, present))
        return false;
    std::vector<RecordingRec> missing;
    for (const RecordingRec& rec : own) {
        const double t = SqlTimestampToMs(rec.Time);
        const bool found = std::any_of(present.begin(), present.end(), [t](const RecordingRec& other) {
            return std::abs(SqlTimestampToMs(other.Time) - t) <= kRecordingToleranceMs;
        });
        if (!found)
            missing.push_back(rec);
    }
    count = int(missing.size());
    if (countOnly)
        return true;

    // A folder of this merge alone, removed when it ends, also on failure.
    PrivateTempDir folder(QStringLiteral("orvex_temp_rec"));
    if (!folder.IsValid())
        return false;
    for (RecordingRec rec : missing) {
        // Emptied for each recording, so that none takes a file left by the one before.
        if (!folder.Clear() || !sourceDb->ExportRecordFiles(this, rec, folder.Path()))
            return false;
        rec.Id = 0;
        if (!destDb->SaveRecordFromFolder(target, rec, folder.Path(), nullptr, 0, 100))
            return false;
    }
    return true;
}
