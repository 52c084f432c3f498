// The alarm evaluation of the records of octave, order and ultrasound cells.
#include "model/cells/CellEvaluation.h"

#include "core/I_InfoWnd.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/ModelUtils.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

void ReportProgress(I_InfoWnd* progress, double position) {
    if (progress)
        progress->SetInfoValue(position);
}

constexpr size_t kOctaveBandBytes = 17;
// Pending order records are loaded in groups of this size, so 120 of them are read as 50, 50 and
// 20.
constexpr size_t kOrderBatch = 50;
// The number of waiting severity changes that triggers a write. It is checked after a whole batch,
// so one write can carry up to 999 + 50 = 1049 pairs.
constexpr size_t kSeverityWriteGroup = 1000;

// The rank of a level id in the database's list; -1 for an id it does not hold.
int32_t RankOf(I_Db* db, int32_t id) {
    SeverityRec level;
    return db && db->FindSeverityLevel(id, level) ? level.Severity : -1;
}

} // namespace

int EvaluateOctaveRecord(const std::vector<LimitZone>& limits, const DynRecordHeader& header,
                         const std::vector<uint8_t>& bands, LimitZone& result, int32_t& loudest) {
    result = LimitZone{};
    loudest = -1;
    // Division drops an incomplete band at the end, and the smaller of the two counts wins: 40
    // bytes with an item count of 5 give 2 bands, so the loop never reads past the block.
    const size_t stored = bands.size() / kOctaveBandBytes;
    const size_t count = header.ItemCount > 0 ? std::min(size_t(header.ItemCount), stored) : 0;
    double largest = 0;
    for (size_t b = 0; b < count; ++b) {
        double v = 0;
        // Bands start at multiples of 17 bytes, where a double is generally not aligned, so the
        // value is copied out instead of being read through a cast pointer.
        std::memcpy(&v, bands.data() + b * kOctaveBandBytes, sizeof v);
        // The test on loudest accepts the first band whatever its value, even one of 0 or below.
        // Equal values keep the lower band index.
        if (loudest < 0 || v > largest) {
            largest = v;
            loudest = int32_t(b);
        }
        // One result is carried across all bands. A value on a shared edge matches both
        // neighbours: with zones 0 to 5 (severity 1) and 5 to 10 (severity 2), a value of 5 ends
        // in the second.
        for (const LimitZone& zone : limits)
            if (zone.low <= v && v <= zone.high && zone.level.Severity >= result.level.Severity)
                result = zone;
    }
    return 1;
}

int EvaluateOrderRecord(CDataCell* cell, std::vector<PackEvaluator>& limits, int32_t count,
                        const OrderLineSample* entries, int32_t& severityId) {
    (void)cell;
    severityId = -1;
    // Starting at 0 with a strict comparison below means that a range of severity 0 never sets an
    // id, so such a record stays at -1.
    int32_t best = 0;
    for (int32_t i = 0; entries && i < count; ++i) {
        const OrderLineSample& e = entries[i];
        if (e.flag & 1)
            continue;
        // The order is stored as a float: the limit's order is compared at that precision.
        PackEvaluator* limit = nullptr;
        for (PackEvaluator& l : limits)
            if (float(l.ord_o) == e.order) {
                limit = &l;
                break;
            }
        // The first pack with the entry's order decides. If that pack has no evaluator the entry
        // is passed over, even when a later pack has the same order.
        if (!limit || !limit->evaluator)
            continue;
        double x = 0;
        double y = 0;
        double rx = 0;
        double ry = 0;
        // Both points go to Cartesian form so that a phase shift counts as well as an amplitude
        // change: 3 at 0 degrees against a reference of 4 at 90 degrees is a distance of 5, and
        // that is what the ranges are searched for.
        PolarToCartesian(e.amplitude, e.phase, x, y);
        PolarToCartesian(limit->ord_a, limit->ord_p, rx, ry);
        const SeverityBand* band = limit->evaluator->FindBand(std::hypot(x - rx, y - ry));
        if (band && band->severity > best) {
            best = band->severity;
            severityId = band->levelId;
        }
    }
    return 1;
}

// --- Octave spectra ---

bool CDataCellOctaveSpec::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    SetSeverityId(-1);
    std::vector<LimitZone> zones;
    if (!GetLimitZones(zones))
        return true;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0)) {
        ReportProgress(progress, to);
        return false;
    }
    LimitZone kept;
    for (uint64_t i = 0; i < count; ++i) {
        // Maps the record index onto the caller's span: four records over 0 to 100 report 0, 25,
        // 50 and 75, and the call after the loop reports the end.
        ReportProgress(progress, from + double(i) * (to - from) / double(count));
        const int32_t id = entries[i].Id;
        DynRecordHeader hdr{};
        double a = 0;
        double b = 0;
        int32_t c = 0;
        std::vector<uint8_t> bands;
        if (!LoadOctaveRecord(id, hdr, a, b, c, bands))
            return false;
        LimitZone result;
        int32_t loudest = -1;
        EvaluateOctaveRecord(zones, hdr, bands, result, loudest);
        // The index entry still holds the stored id, so a record is written only when its result
        // differs from it.
        if (result.level.Id != entries[i].Header.MaxSeverityId &&
            !SetDynRecordMaxSeverity(id, result.level.Id))
            return false;
        // The cell takes the most severe zone over all its records, the earliest one among equals.
        // Neither the confirmation time nor the "AlarmEvalType" setting enters here.
        if (result.level.Severity > kept.level.Severity)
            kept = result;
    }
    // The severity must be final before the parent is refreshed and the cell is written.
    SetSeverityId(kept.level.Id);
    RefreshParentSeverity();
    ReportProgress(progress, to);
    InsertIntoDb();
    return true;
}

// --- Order analyses ---

bool CDataCellOrderType::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    SetSeverityId(-1);
    std::vector<PackEvaluator> limits;
    BuildPackEvaluators(limits);
    ReportProgress(progress, from);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0)) {
        ReportProgress(progress, to);
        return false;
    }
    if (count == 0) {
        ReportProgress(progress, to);
        return true;
    }
    I_Db* db = GetDb();
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastReport{};
    std::map<int, DynRecordInfo> batch;
    std::vector<DynSeverityPair> pairs;
    for (uint64_t i = 0; i < count; ++i) {
        const Clock::time_point now = Clock::now();
        // Reports on the first record and then at most once a second, as the loop mostly just
        // collects ids and would otherwise report far more often than needed.
        if (i == 0 || now - lastReport > std::chrono::milliseconds(1000)) {
            ReportProgress(progress, from + double(i) * std::abs(to - from) / double(count));
            lastReport = now;
        }
        // Records evaluated before keep their severity until they are cleared.
        if (entries[i].Header.MaxSeverityId == 0)
            batch[entries[i].Id].Header = entries[i].Header;
        // Goes on collecting until the batch is full or the index ends. The test on the last index
        // flushes a partly filled batch, and an empty batch is never read.
        if (batch.empty() || (batch.size() < kOrderBatch && i + 1 < count))
            continue;
        if (!ReadDynDataBatch(batch))
            return false;
        for (auto& [id, info] : batch) {
            // A malformed record and the rest of its batch stay pending for a later run.
            std::unique_ptr<uint8_t[]> copy;
            if (!CopyRecordBlock21(info.Data.get(), info.DataLength, copy))
                break;
            int32_t alarmId = -1;
            // The number of entries follows from the length of the loaded data, not from the
            // header's item count.
            EvaluateOrderRecord(this, limits, int32_t(info.DataLength / sizeof(OrderLineSample)),
                                reinterpret_cast<const OrderLineSample*>(copy.get()), alarmId);
            // A record that matches no range yields -1, which differs from the pending mark 0. It
            // is therefore queued too, and later runs no longer pick it up.
            if (alarmId != info.Header.MaxSeverityId)
                pairs.push_back({id, alarmId});
            // Ids are compared through their ranks, and an unknown id or -1 ranks as -1, so it
            // cannot replace a level already found.
            if (RankOf(db, alarmId) > RankOf(db, GetSeverityId()))
                SetSeverityId(alarmId);
        }
        batch.clear();
        if (pairs.size() >= kSeverityWriteGroup) {
            if (!SetDynRecordSeverities(pairs))
                return false;
            pairs.clear();
        }
    }
    // Writes the remaining pairs, fewer than a full group, before EvaluateStoredData runs, so that
    // the stored record severities are up to date by then.
    if (!SetDynRecordSeverities(pairs))
        return false;
    ReportProgress(progress, to);
    EvaluateStoredData(nullptr, 0, 100);
    RefreshParentSeverity();
    ReportProgress(progress, to);
    InsertIntoDb();
    return true;
}

// --- Ultrasound ---

bool CDataCellUltrasound::EvaluateRecord(int32_t recordId, SeverityRec& level) {
    LimitThresholdSet set;
    // Without thresholds of its own the cell cannot rate a record: the call fails and leaves level
    // as the caller passed it.
    if (!GetOwnThresholds(set))
        return false;
    return FindRecordValueSeverity(set, recordId, level) != 0;
}

bool CDataCellUltrasound::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    SetSeverityId(-1);
    I_Db* db = GetDb();
    LimitThresholdSet set;
    // Unlike in EvaluateRecord, missing thresholds do not end the run: whatever the failed call
    // left in the set is dropped and the evaluation continues with an empty one.
    if (!GetOwnThresholds(set))
        set = LimitThresholdSet{};
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!db || !GetRecordIndex(entries, count, nullptr, 0, 0)) {
        ReportProgress(progress, to);
        return false;
    }
    SeverityRec best;
    int32_t lastFound = -1;
    if (count > 0) {
        const double confirm = GetEvaluationConfirmTime(this);
        for (uint64_t i = 0; i < count; ++i) {
            ReportProgress(progress, from + double(i) * (to - from) / double(count));
            const DynRecordIndexEntry& e = entries[i];
            DynRecordHeader hdr{};
            double block[2] = {};
            if (!db->LoadUltrasoundRecord(this, e.Id, hdr, block))
                return false;
            SeverityRec level;
            int32_t alarmId = -1;
            // A record counts as rated only if its first value gives an alarm id and the database
            // knows that id.
            const bool found =
                FindThresholdAlarmId(&set, block[0], alarmId) && db->FindSeverityLevel(alarmId, level);
            // Taken from the last index entry alone, before unrated records are skipped: if that
            // entry has no level this stays -1, whatever earlier records had.
            if (i + 1 == count)
                lastFound = found ? level.Id : -1;
            if (!found)
                continue;
            if (level.Id != e.Header.MaxSeverityId && !SetDynRecordMaxSeverity(e.Id, level.Id))
                return false;
            // The confirmation time limits only the cell's severity; older records still get their
            // own id written above. With severities 3, 1, 2 and a confirmation after the first,
            // best ends at 2.
            if (FileTimeToMs(e.Header.Time) >= confirm && level.Severity > best.Severity)
                best = level;
        }
    }
    // Setting 1 takes the most severe level since the confirmation and 2 that of the last record;
    // any other value leaves the -1 set at the start.
    const int32_t evalType = GetAlarmEvalType();
    if (evalType == 1)
        SetSeverityId(best.Id);
    else if (evalType == 2)
        SetSeverityId(lastFound);
    RefreshParentSeverity();
    ReportProgress(progress, to);
    InsertIntoDb();
    return true;
}
