// Data reduction: old static values thinned out to one per interval unless they move
// markedly, of dynamic records close together only the one with the largest reduction value.
#include "core/DurationText.h"
#include "core/I_InfoWnd.h"
#include "database/CellRewriteScope.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/sqlite/SqliteDb.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/WindowBandwidth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The cut-offs and rules of the two age classes of one cell kind.
struct AgeClasses {
    // Both pointers are set once CheckRules answers Apply; with a single rule on, both point to
    // it. They refer to the caller's rules, which must outlive this object.
    const ReductionRule* ruleA = nullptr;
    const ReductionRule* ruleB = nullptr;
    double cutA = 0;
    double cutB = 0;

    // 0 recent, 1 class A, 2 class B.
    int ClassOf(double t) const {
        // The older cut-off goes first, because a time before cutB is before cutA as well. With
        // cutA 900 and cutB 500, 500 is class 2, 700 is class 1 and 901 is recent. When one rule
        // fills both cut-offs, class 1 does not occur.
        if (t <= cutB)
            return 2;
        if (t <= cutA)
            return 1;
        return 0;
    }
    // Class 0 has no rule and would get rule A here, so callers rule it out first.
    const ReductionRule& RuleOf(int cls) const { return cls == 2 ? *ruleB : *ruleA; }
};

enum class RuleCheck { Apply, NothingToDo, Invalid };

RuleCheck CheckRules(const ReductionRule& a, const ReductionRule& b, double referenceMs, AgeClasses& out) {
    if (!a.enabled && !b.enabled)
        return RuleCheck::NothingToDo;
    // Tested for both rules, so a negative age in a rule that is switched off also rejects the
    // pair, as long as the other one is on.
    if (a.olderThan < 0 || b.olderThan < 0)
        return RuleCheck::Invalid;
    const double cutA = referenceMs - a.olderThan;
    const double cutB = referenceMs - b.olderThan;
    if (a.enabled && b.enabled) {
        // Class B has to be the older one. At reference 1000, ages of 100 for A and 500 for B give
        // cut-offs 900 and 500; swapped, cutB would be 900 over a cutA of 500 and the rules are
        // refused. Equal cut-offs pass, and then everything old falls to B.
        if (cutB > cutA)
            return RuleCheck::Invalid;
        out = {&a, &b, cutA, cutB};
    } else if (a.enabled) {
        out = {&a, &a, cutA, cutA};
    } else {
        out = {&b, &b, cutB, cutB};
    }
    return RuleCheck::Apply;
}

void ShowProgress(I_InfoWnd* progress, double value) {
    if (progress)
        progress->SetInfoValue(value);
}

// The rule checks every cell reduction applies first; false ends the reduction with `result`.
bool PrepareRules(const ReductionRule& a, const ReductionRule& b, double referenceMs, I_InfoWnd* progress,
                  double to, AgeClasses& classes, bool& result) {
    // With no rule on, the reduction ends as a success that removed nothing, with bad rules as a
    // failure. In both cases `classes` stays unfilled and the progress jumps to the end of the
    // cell's span.
    switch (CheckRules(a, b, referenceMs, classes)) {
    case RuleCheck::Apply:
        return true;
    case RuleCheck::NothingToDo:
        result = true;
        break;
    case RuleCheck::Invalid:
        result = false;
        break;
    }
    ShowProgress(progress, to);
    return false;
}

// The start of both static reductions: the rule checks, then the read inside the rewrite
// scope; false ends the reduction with `result` (bad rules, no rule on, nothing stored or
// nothing older than the reference).
bool StartStaticReduction(CellRewriteScope& scope, CDataCell* cell, const ReductionRule& a,
                          const ReductionRule& b, double referenceMs, bool expandRanges, I_InfoWnd* progress,
                          double to, AgeClasses& classes, std::vector<MeasValue>& values, bool& result) {
    // Rules come before the read, so a cell with nothing to do is not loaded.
    if (!PrepareRules(a, b, referenceMs, progress, to, classes, result))
        return false;
    auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
    // Stays false for a scope that is not ready, a cell without report values or a failed read;
    // only values that were read turn it to true.
    result = false;
    if (scope.IsReady() && source && source->GetReportValues(values)) {
        if (expandRanges)
            I_Db::ExpandRangeValues(values);
        // The front value counts as the oldest. Ages are not negative, so no cut-off lies after
        // the reference, and when even the oldest value is newer, none can fall into an age class.
        if (!values.empty() && GetRecordTimeMs(values.front()) <= referenceMs)
            return true;
        result = true;
    }
    ShowProgress(progress, to);
    return false;
}

double MainValue(const MeasValue& v) {
    double main = 0;
    GetMeasValueComponent(v, 0, main);
    return main;
}

// The cell kinds whose records have a reduction value.
bool HasReductionValue(const CDataCell* cell) {
    return cell->IsSpecType() || cell->IsTimeType() || cell->IsOrderType() || cell->IsVornic() ||
           cell->IsDelvan() || cell->IsOrbit() || cell->IsFilteredOrbit() || cell->IsFreqResponse() ||
           cell->IsOctaveSpec();
}

} // namespace

bool I_Db::BeginWriteTransaction() {
    // An open transaction is refused rather than joined, so a true answer means that this call
    // began it.
    if (IsInTransaction())
        return false;
    // SQLite's plain BEGIN takes the write lock only at the first write. IMMEDIATE takes it at
    // once, so what is read inside the transaction cannot be changed by another writer before it
    // is rewritten.
    if (auto* file = dynamic_cast<CSqliteDb*>(this))
        return file->Execute(QStringLiteral("BEGIN IMMEDIATE;")) == 1;
    return BeginTransaction();
}

// The largest of six shares stands for the record, so one marked finding is enough to let it win
// its group in ReduceDynamicCell. The bearing share is measured against the acceleration level,
// the other five against the general level and the speed.
double I_Db::DelvanReductionValue(CDataCell* cell, const DelvanResults& res, double speedHz) {
    const double level = cell->GetLimitLevel();
    const double shares[6] = {GetDelvanBearingPercent(res, cell->GetLimitLevelAcc()),
                              GetDelvanMachinePercent(res, level, speedHz),
                              GetDelvanLoosenessPercent(res, level, speedHz),
                              GetDelvanMisalignmentPercent(res, level, speedHz),
                              GetDelvanOtherPercent(res, level, speedHz),
                              GetDelvanUnbalancePercent(res, level, speedHz)};
    return *std::max_element(std::begin(shares), std::end(shares));
}

bool I_Db::ExpandRangeValues(std::vector<MeasValue>& values) {
    // A list with a single value is returned as it is, even when that value is a range.
    if (values.size() < 2)
        return true;
    std::vector<MeasValue> points;
    // The predicate also collects the end points; remove_if calls it once per value, so each range
    // yields exactly two points. They go into a separate vector, because growing `values` during
    // the pass would invalidate its iterators.
    auto range = std::remove_if(values.begin(), values.end(), [&points](const MeasValue& v) {
        if (!HasMeasValueRange(v))
            return false;
        MeasValue start{};
        MeasValue end{};
        MeasValueRangeStartPoint(v, start);
        MeasValueRangeEndPoint(v, end);
        points.push_back(start);
        points.push_back(end);
        return true;
    });
    values.erase(range, values.end());
    values.insert(values.end(), points.begin(), points.end());
    // The points were appended at the end, so the order has to be restored: 5, a range 10..20 and
    // 15 become 5, 15, 10, 20 and then 5, 10, 15, 20. Being stable, the sort leaves a plain value
    // ahead of a range point of the same time.
    std::stable_sort(values.begin(), values.end(),
                     [](const MeasValue& x, const MeasValue& y) { return x.time < y.time; });
    return true;
}

// Answers true however the single cells went; a failed cell shows only in that it adds nothing to
// `removed`.
bool I_Db::ReduceCellData(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress,
                          const ReductionRuleSet& rules, double referenceMs, int* removed) {
    int total = 0;
    // Each item gets an equal share of the 100 percent, 25 for four items; an empty list must not
    // reach the division.
    const double d = items.empty() ? 0 : 100.0 / double(items.size());
    double position = 0;
    int begun = 0;
    // A lost connection, or a lock held by another workstation, ends the work at the cell it
    // stopped: the cells after it are not done.
    const bool ranOutBefore = LockWaitRanOut();
    for (I_DB_TreeItem* item : items) {
        // Only a lock wait that runs out during this call stops the loop; one that had run out
        // before it does not count.
        if (ConnectionWasLost() || (!ranOutBefore && LockWaitRanOut()))
            break;
        // Counted before the skips below, so null items and images are counted as done too.
        LongWorkBound::NoteItemsDone(this, begun++);
        ShowProgress(progress, position);
        const double from = position;
        const double to = position + d;
        // Moved on before any skip, so that a skipped item still uses up its share of the bar.
        position += d;
        auto* cell = dynamic_cast<CDataCell*>(item);
        if (!item)
            continue;
        if (progress)
            progress->SetInfoText(GetTreeItemPath(item, true));
        if (!cell || cell->IsImage() || cell->IsRecord())
            continue;
        int count = 0;
        bool ok = false;
        // Asked before IsStatic, because a single-value cell is a static cell class as well and
        // would otherwise be thinned by distance alone. Rules 0 and 1 serve the static kinds, 2
        // and 3 the dynamic ones; a cell of no such kind leaves `ok` false.
        if (cell->IsSingleValue())
            ok = ReduceSingleValueCell(cell, referenceMs, rules.rules[0], rules.rules[1], progress, from, to,
                                       count);
        else if (cell->IsStatic())
            ok = ReduceStaticCell(cell, referenceMs, rules.rules[0], rules.rules[1], progress, from, to,
                                  count);
        else if (cell->IsDynamic())
            ok = ReduceDynamicCell(cell, referenceMs, rules.rules[2], rules.rules[3], progress, from, to,
                                   count);
        // The single-value and static reductions set their count before they store, so the count
        // of a failed cell must not be added.
        if (ok)
            total += count;
    }
    if (removed)
        *removed = total;
    return true;
}

// Reads all values, thins them in memory and stores the whole list again. The count is added to
// `removed`, so the caller has to start it at a known value.
bool I_Db::ReduceSingleValueCell(CDataCell* cell, double referenceMs, const ReductionRule& ruleA,
                                 const ReductionRule& ruleB, I_InfoWnd* progress, double from, double to,
                                 int& removed) {
    auto* statCell = dynamic_cast<CDataCellStatic*>(cell);
    if (!statCell || !cell->IsSingleValue())
        return false;
    AgeClasses classes;
    bool result = false;
    // Taken before the read: an append of the collector waits instead of being overwritten.
    CellRewriteScope scope(this);
    std::vector<MeasValue> values;
    if (!StartStaticReduction(scope, cell, ruleA, ruleB, referenceMs, true, progress, to, classes, values,
                              result))
        return result;

    ShowProgress(progress, from);
    std::vector<MeasValue> kept;
    kept.reserve(values.size());
    // The first value stays whatever its age: it is the first one to compare with, and it keeps
    // the stored list from being empty.
    kept.push_back(values.front());
    int dropped = 0;
    const double keepSpan = (to - from) * 0.125;
    for (size_t i = 1; i < values.size(); ++i) {
        const MeasValue& v = values[i];
        // Compared with the last value kept, not with the one just before. With minDistance 60 and
        // a steady value at 0, 40 and 80, the one at 40 goes and the one at 80 stays, although it
        // is only 40 after its predecessor.
        const MeasValue& last = kept.back();
        const double t = GetRecordTimeMs(v);
        const int cls = classes.ClassOf(t);
        bool keep = cls == 0;
        if (!keep) {
            const ReductionRule& rule = classes.RuleOf(cls);
            keep = t - GetRecordTimeMs(last) >= rule.minDistance;
            if (!keep) {
                const double lastMain = MainValue(last);
                const double main = MainValue(v);
                // A relative change from zero cannot be formed, so any value other than zero
                // counts as a marked change.
                if (lastMain == 0)
                    keep = main != 0;
                else
                    keep = std::fabs(lastMain - main) / lastMain >= rule.change;
            }
        }
        if (keep)
            kept.push_back(v);
        else
            ++dropped;
        if (i % 100 == 0)
            ShowProgress(progress, from + keepSpan * double(i) / double(values.size()));
    }
    if (dropped > 0)
        removed += dropped;

    ShowProgress(progress, from + keepSpan);
    // The list is stored even when nothing was dropped, since expanding the ranges may have
    // changed it. The commit is reached only after a store that succeeded.
    const bool ok = statCell->StoreStaticValues(kept, progress, to, to) && scope.Commit();
    ShowProgress(progress, to);
    return ok;
}

// Unlike the single-value reduction, this one goes by distance alone: the rule's `change` is not
// consulted, and ranges stay whole.
bool I_Db::ReduceStaticCell(CDataCell* cell, double referenceMs, const ReductionRule& ruleA,
                            const ReductionRule& ruleB, I_InfoWnd* progress, double from, double to,
                            int& removed) {
    removed = 0;
    auto* statCell = dynamic_cast<CDataCellStatic*>(cell);
    if (!statCell)
        return false;
    AgeClasses classes;
    bool result = false;
    // Taken before the read: an append of the collector waits instead of being overwritten.
    CellRewriteScope scope(this);
    std::vector<MeasValue> values;
    if (!StartStaticReduction(scope, cell, ruleA, ruleB, referenceMs, false, progress, to, classes, values,
                              result))
        return result;

    const double m = (to - from) / 3;
    ShowProgress(progress, from + m);
    const bool centreLine = cell->IsCenterLine();
    std::vector<MeasValue> kept;
    kept.reserve(values.size());
    kept.push_back(values.front());
    int dropped = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const MeasValue& v = values[i];
        const double t = GetRecordTimeMs(v);
        const int cls = classes.ClassOf(t);
        // A value exactly minDistance after the last kept one stays: with 60, a value 59 later is
        // dropped and one 60 later is kept.
        bool candidate =
            cls != 0 && classes.RuleOf(cls).minDistance > std::fabs(t - GetRecordTimeMs(kept.back()));
        // A gap reference of a centre line is never dropped. Once kept, it is also the value that
        // the following distances are measured from.
        if (candidate && centreLine && (v.flags & MEAS_FLAG_GAP_REFERENCE))
            candidate = false;
        if (candidate)
            ++dropped;
        else
            kept.push_back(v);
    }
    // Set before the store, so the count holds only when the method returns true.
    removed = dropped;

    ShowProgress(progress, from + 2 * m);
    return statCell->StoreStaticValues(kept, progress, from + 2 * m, to) && scope.Commit();
}

namespace {

// The reduction value of one record from its data; false when it cannot be read or the cell
// kind has none.
bool ComputeReductionValue(I_Db& db, CDataCell* cell, int32_t id, double& w) {
    // The first matching kind decides. The filtered orbit is asked before the orbit, so that a
    // cell answering to both has its data read in the filtered layout.
    DynRecordHeader hdr{};
    if (cell->IsSpecType()) {
        std::vector<DynSample> items;
        if (!db.LoadSpecRecord(cell, id, hdr, items))
            return false;
        double sum = 0;
        for (const DynSample& s : items)
            sum += double(s.value) * s.value;
        // The energy of the spectrum without a root: lines of 3 and 4 with a window factor of 2
        // give 25 / 2 = 12.5.
        w = sum / GetWindowEnergyFactor(hdr.FFTWindow);
        return true;
    }
    if (cell->IsOctaveSpec()) {
        OctaveSummary summary;
        std::vector<uint8_t> bands;
        if (!db.ReadOctaveRecord(cell, id, hdr, summary, bands))
            return false;
        w = summary.A;
        return true;
    }
    if (cell->IsTimeType()) {
        std::vector<DynSample> samples;
        if (!db.ReadTimeRecord(cell, id, hdr, samples))
            return false;
        double sum = 0;
        for (const DynSample& s : samples)
            sum += double(s.value) * s.value;
        // The root mean square: samples 3 and 4 give the root of 12.5, about 3.54. A record
        // without samples gets 0 instead of a division by zero.
        w = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
        return true;
    }
    if (cell->IsOrderType()) {
        std::vector<uint8_t> data;
        int packFlags = 0;
        if (!db.ReadDynRecordData(cell, id, hdr, data, packFlags))
            return false;
        w = 0;
        // The whole division leaves out an incomplete line at the end.
        const size_t n = data.size() / sizeof(OrderLineSample);
        for (size_t i = 0; i < n; ++i) {
            OrderLineSample line;
            std::memcpy(&line, data.data() + i * sizeof line, sizeof line);
            // The amplitude of the first line of exactly order 1 is the value; without such a line
            // it stays 0.
            if (line.order == 1.0f) {
                w = line.amplitude;
                break;
            }
        }
        return true;
    }
    if (cell->IsFilteredOrbit()) {
        constexpr size_t kItem = 37;
        std::vector<uint8_t> data;
        int packFlags = 0;
        if (!db.ReadDynRecordData(cell, id, hdr, data, packFlags))
            return false;
        double sum = 0;
        // Only the two floats at the start of each item count, and a cut-off item at the end is
        // left out: 80 bytes hold items at 0 and 37. Items at this spacing are not aligned for
        // floats, hence the memcpy.
        for (size_t off = 0; off + kItem <= data.size(); off += kItem) {
            float xy[2];
            std::memcpy(xy, data.data() + off, sizeof xy);
            sum += double(xy[0]) * xy[0] + double(xy[1]) * xy[1];
        }
        w = sum;
        return true;
    }
    if (cell->IsOrbit()) {
        std::vector<OrbitSample> points;
        if (!db.ReadOrbitRecord(cell, id, hdr, points))
            return false;
        // A sum over the points, not a mean, so a record with more points weighs more.
        double sum = 0;
        for (const OrbitSample& p : points)
            sum += double(p.x) * p.x + double(p.y) * p.y;
        w = sum;
        return true;
    }
    if (cell->IsDelvan()) {
        DelvanResults res{};
        bool hasData = false;
        // A record without results counts as unreadable, which ends the reduction of its cell.
        if (!db.ReadDelvanRecordData(cell, id, hdr, res, hasData) || !hasData)
            return false;
        w = I_Db::DelvanReductionValue(cell, res, hdr.Speed);
        return true;
    }
    if (cell->IsFreqResponse()) {
        // The same value for every record: among records valued here none beats another, and the
        // earliest of a group stays.
        w = 1.0;
        return true;
    }
    return false;
}

} // namespace

// Walks the records in time order, splits them into short groups and marks all but the best of
// each group. Nothing is deleted until the walk is over, so an error during it leaves all records
// in place.
bool I_Db::ReduceDynamicCell(CDataCell* cell, double referenceMs, const ReductionRule& ruleA,
                             const ReductionRule& ruleB, I_InfoWnd* progress, double from, double to,
                             int& removed) {
    CDataCellDynamic* dyn = cell ? cell->AsDynamic() : nullptr;
    if (!dyn || !cell->IsDynamic())
        return false;
    AgeClasses classes;
    bool result = false;
    if (!PrepareRules(ruleA, ruleB, referenceMs, progress, to, classes, result))
        return result;
    if (!HasReductionValue(cell)) {
        ShowProgress(progress, to);
        return false;
    }

    ShowProgress(progress, from);
    // The cell's span is split: a quarter for the index, a quarter for the walk and the remaining
    // half for the deletion.
    const double q = (to - from) * 0.25;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!dyn->GetRecordIndex(entries, count, progress, from, from + q)) {
        ShowProgress(progress, to);
        return false;
    }
    if (count == 0 || !entries) {
        ShowProgress(progress, to);
        return true;
    }
    DynRecordIndexEntry* begin = entries.get();
    DynRecordIndexEntry* end = begin + count;
    // The walk needs rising times, both for measuring the groups and for stopping at the first
    // recent record.
    if (count > 1)
        std::stable_sort(begin, end, [](const DynRecordIndexEntry& x, const DynRecordIndexEntry& y) {
            return x.Header.Time < y.Header.Time;
        });

    const double step = q / double(count);
    std::vector<int> marked;
    double groupStart = 0;
    double bestValue = 0;
    int32_t bestId = 0;
    for (uint64_t n = 0; n < count; ++n) {
        ShowProgress(progress, from + q + step * double(n));
        const DynRecordIndexEntry& e = entries[n];
        const double t = FileTimeToMs(e.Header.Time);
        const int cls = classes.ClassOf(t);
        // In time order every later record is recent as well, so the walk can stop. What was
        // marked up to here is still deleted.
        if (cls == 0) {
            ShowProgress(progress, to);
            break;
        }
        const double h = classes.RuleOf(cls).minDistance * 0.5;
        double w = e.Header.RedVal;
        // A stored value of 0 or less is taken as not yet computed.
        if (w <= 0) {
            // Computed once and kept, so that a later run judges by the index alone.
            if (!ComputeReductionValue(*this, cell, e.Id, w)) {
                ShowProgress(progress, to);
                return false;
            }
            // A lock held elsewhere, or the loss, ends the cell here rather than at each record.
            if (!dyn->SetDynRecordRedval(e.Id, w) && (LongWorkBound::BusyTold(this) || ConnectionWasLost())) {
                ShowProgress(progress, to);
                return false;
            }
        }
        // A gap of more than half the half interval since the previous record ends a group.
        const bool newGroup = n == 0 || n == count - 1 || t - groupStart > h ||
                              t - FileTimeToMs(entries[n - 1].Header.Time) > h * 0.5;
        // With minDistance 60 a group spans at most 30 and breaks at a gap over 15. Records at 0,
        // 10, 20 and 40 with values 5, 7, 6 and 3 form one group of three, of which the one at 10
        // stays, and a new group at 40. The last record of the index always starts its own group
        // and so is never deleted.
        if (newGroup) {
            groupStart = t;
            bestValue = w;
            bestId = e.Id;
        } else if (w > bestValue) {
            // The former best gives way to the stronger record. The group's start does not move
            // with it, so the group cannot grow past its limit. Of equal values the earlier record
            // stays.
            marked.push_back(bestId);
            bestValue = w;
            bestId = e.Id;
        } else {
            marked.push_back(e.Id);
        }
    }
    if (marked.empty()) {
        ShowProgress(progress, to);
        return true;
    }
    // The records and the cell's row go together: a stop part way leaves the cell as it was.
    CDbTransaction scope(this);
    if (!DeleteDynRecordsAndRefresh(cell, marked.data(), int(marked.size()), progress, from + 2 * q, to) ||
        !scope.Commit()) {
        scope.Rollback();
        // The refresh may already have changed the cell in memory. The index held records, so the
        // flag goes back to true, and the cache is dropped so that it does not show the undone
        // state.
        cell->SetHasData(true);
        cell->ResetDataCache(-1);
        return false;
    }
    // Set only after the commit; on every other way out the caller's value is left alone.
    removed = int(marked.size());
    return true;
}
