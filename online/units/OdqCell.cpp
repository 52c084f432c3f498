/*
 * Decides which online readings of a measuring cell are worth keeping, queues them in memory and
 * writes the queue to the database. A setter fills m_Current, EvaluateCurrent tests it against the
 * last queued reading, and StoreWithMark queues it with a one-letter mark for the rule that caught
 * it. Save takes the queue, writes it to the target cell and holds the written values until
 * ConfirmSaved drops them or RestoreUnconfirmed queues them again. m_Lock guards the queue, its
 * byte count and the unconfirmed values. Thresholds and control cell have to be set before the
 * short evaluation path can open.
 */
#include "online/units/OdqCell.h"

#include "core/BlobList.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/TickSource.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/CellEvaluation.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "online/units/OdqDebugger.h"
#include "online/units/OdqUnit.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// GCC joins the loads of the two ends of the reading's point vector into one 16-byte load. The
// unit has just stored the end when it calls EvaluateCurrent, and a load wider than that store
// cannot take its value: it waits for the store to reach the cache, on every reading.
#if defined(__GNUC__) && !defined(__clang__)
#define ODQ_SEPARATE_LOADS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define ODQ_SEPARATE_LOADS
#endif

namespace {

// One tick is 100 ns, the unit of FILETIME, so a second has ten million.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int32_t kDynHeaderSize = int32_t(sizeof(DynRecordHeader));

// The argument is a sum of squares, never below zero, so the result is that of std::sqrt; the
// instruction spares a library call on every reading.
double SquareRoot(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v)));
#else
    return std::sqrt(v);
#endif
}
double Norm(const QueuedPoint& p) {
    return SquareRoot(p.x * p.x + p.y * p.y);
}
double Distance(const QueuedPoint& a, const QueuedPoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return SquareRoot(dx * dx + dy * dy);
}
// sqrt(sumSq) >= limit and sqrt(sumSq) < limit without the root where the squares already
// decide it: outside a narrow band around the limit the rounding of either side cannot change
// the answer; inside it, and for NaN or extreme limits, the root decides as before.
constexpr double kLimitBand = 1e-9;
bool LimitInRange(double limit) {
    // The square of a limit in this range lies between 1e-300 and 1e300, so it neither underflows
    // nor overflows. Zero, negative and NaN limits fail the test as well.
    return limit > 1e-150 && limit < 1e150;
}
// The two tests over a band prepared once: a limit out of range has the whole line as its
// band, so the root decides.
template <typename Limit> bool BandAtLeast(double sumSq, const Limit& l) {
    if (sumSq > l.high)
        return true;
    if (sumSq < l.low)
        return false;
    return SquareRoot(sumSq) >= l.limit;
}
template <typename Limit> bool BandBelow(double sumSq, const Limit& l) {
    if (sumSq < l.low)
        return true;
    if (sumSq > l.high)
        return false;
    return SquareRoot(sumSq) < l.limit;
}
// For a limit of 2 the square is 4 and the band runs from 4 - 4e-9 to 4 + 4e-9. A sum of squares
// of 5 is then decided by one comparison, while exactly 4 still takes the root.
template <typename Limit> void PrepareBand(Limit& l, double limit) {
    l = Limit{};
    l.limit = limit;
    if (LimitInRange(limit)) {
        const double square = limit * limit;
        l.low = square * (1 - kLimitBand);
        l.high = square * (1 + kLimitBand);
    }
}

// d / divisor below the threshold; a zero divisor gives infinity or NaN, never below.
bool RatioBelow(double d, double divisor, double threshold) {
    // With a reference of zero the relative threshold therefore holds nothing back, and the
    // absolute one decides alone.
    const double ratio = d / divisor;
    return ratio < threshold;
}

// The point's change from the reference reaches both thresholds.
bool PointChanged(const QueuedPoint& point, const QueuedPoint& reference, double absThreshold,
                  double relThreshold) {
    const double d = Distance(point, reference);
    // Reference (3, 4) has norm 5. A point at distance 0.5 passes an absolute threshold of 0.4
    // and, with 0.5 / 5 = 0.1, a relative one of 0.05, so it has changed. With both thresholds 0
    // even an identical point counts as changed, since 0 < 0 is false.
    return !(d < absThreshold) && !RatioBelow(d, Norm(reference), relThreshold);
}

// Copies into the buffers the target has: readings of one size follow each other, and a
// plain copy of a few bytes beats the general vector assignment on every reading.
void CopyPoints(std::vector<QueuedPoint>& to, const std::vector<QueuedPoint>& from) {
    if (to.size() != from.size()) {
        to = from;
        return;
    }
    for (size_t i = 0; i < from.size(); ++i)
        to[i] = from[i];
}
void CopyValue(QueuedValue& to, const QueuedValue& from) {
    to.time = from.time;
    CopyPoints(to.points, from.points);
    // A copy of the constant size sizeof(MeasValue) can be expanded in place, which is why the
    // single-value blob has its own branch. Empty blobs skip memcpy, as data() of an empty vector
    // may be null.
    if (to.blob.size() != from.blob.size())
        to.blob = from.blob;
    else if (from.blob.size() == sizeof(MeasValue))
        std::memcpy(to.blob.data(), from.blob.data(), sizeof(MeasValue));
    else if (!from.blob.empty())
        std::memcpy(to.blob.data(), from.blob.data(), from.blob.size());
    // Readings carry no mark until they are queued, so the string assignment is usually skipped.
    if (!(to.mark.isEmpty() && from.mark.isEmpty()))
        to.mark = from.mark;
}

uint64_t UtcToLocalTicks(uint64_t utc) {
    FILETIME local;
    // A time that cannot be converted comes back unchanged, so callers get a usable number instead
    // of an error. LocalToUtcTicks does the same in the other direction.
    if (!platform::FileTimeToLocalFileTime(platform::TicksToFileTime(utc), local))
        return utc;
    return platform::FileTimeToTicks(local);
}
uint64_t LocalToUtcTicks(uint64_t local) {
    FILETIME utc;
    if (!platform::LocalFileTimeToFileTime(platform::TicksToFileTime(local), utc))
        return local;
    return platform::FileTimeToTicks(utc);
}

// "hh:mm:ss.mmm" of the UTC time in local time.
SYSTEMTIME LocalClock(uint64_t utc) {
    SYSTEMTIME st{};
    platform::FileTimeToSystemTime(platform::TicksToFileTime(UtcToLocalTicks(utc)), st);
    return st;
}

bool ReadFirst(const XML_ItemVect<SDS_DOUBLE>& list, double& out) {
    QMutexLocker lock(&list.GetLock());
    // An empty list leaves out untouched, and the caller's earlier value stays in force.
    if (list.GetCount() < 1)
        return false;
    out = list[0]->dVal;
    return true;
}
bool ReadAt(const XML_ItemVect<SDS_DOUBLE>& list, int index, double& out) {
    QMutexLocker lock(&list.GetLock());
    if (index < 0 || index >= list.GetCount())
        return false;
    out = list[index]->dVal;
    return true;
}

// The level of the target when a save begins; id 0, empty name and rank 0 when none is found.
SeverityRec CurrentLevel(CDataCell* target) {
    SeverityRec level;
    I_Db* db = target->GetDb();
    if (!db || !db->FindSeverityLevel(target->GetSeverityId(), level)) {
        // The record is reset because a failed lookup may have left something in it. Rank 0 then
        // lets a level of any higher rank raise the target.
        level = SeverityRec();
        level.Id = 0;
        level.Severity = 0;
    }
    return level;
}

} // namespace

// --- Construction ---

ODQ_Cell::ODQ_Cell(ODQ_Unit* unit, CDataCell* cell)
    : m_pUnit(unit), m_pDataCell(cell), m_pTargetCell(cell),
      m_MaxQueued(size_t(g_UserGlobalSettings.GetOnlineQueueMaxValues())),
      m_MaxQueuedBytes(int64_t(g_UserGlobalSettings.GetOnlineQueueMaxMb()) << 20) {
    if (!cell)
        return;
    I_Db* db = cell->GetDb();
    if (unit && unit->GetLogLevel() > 1) {
        // The database name and cell ID together keep the logs of cells with equal IDs in
        // different databases apart.
        const QString name = MakeSafeFileName(
            FormatString(QStringLiteral("%s-%d"), db ? db->GetDisplayName() : QString(), cell->GetId()));
        m_pDebugLog = std::make_unique<CODQDebugger>(GetTempFolder() + QStringLiteral("/") + name +
                                                     QStringLiteral(".log"));
    }
    int32_t targetId = 0;
    if (db && cell->GetDstCellId(targetId) && targetId > 0) {
        CDataCell* target = db->FindCell(targetId);
        // Values go to the destination cell only when it exists and has the same data type.
        // Otherwise the target stays the measuring cell itself, as the initializer list set it.
        if (target && target->GetDataType() == cell->GetDataType())
            m_pTargetCell = target;
    }
    m_pRegulator.reset(cell->CloneRegulatorParams());
    int32_t delaySec = 0;
    // The machine's delay comes first, and a parent branch is asked only when there is no machine.
    // With neither, the delay is 0 and a rise above the minimum counts at once. A delay of 5 s
    // becomes 50000000 ticks.
    if (CBranch* machine = cell->GetMachine())
        machine->GetDelaySecAfterMin(delaySec);
    else if (auto* parent = dynamic_cast<CBranch*>(cell->GetParentItem()))
        parent->GetDelaySecAfterMin(delaySec);
    m_RunUpDelay = int64_t(delaySec) * kTicksPerSecond;
    // Without a regulator the cell keeps one reading per default save interval.
    if (m_pRegulator) {
        m_AllReadings = m_pRegulator->allReadings != 0;
        m_IntervalOnly = m_pRegulator->intervalOnly != 0;
        m_MinSaveInterval = int64_t(m_pRegulator->saveMinIntervalSec) * kTicksPerSecond;
        m_SaveInterval = int64_t(m_pRegulator->saveIntervalSec) * kTicksPerSecond;
    }
    // Mode 1 is merely the starting value for the call. CheckPeak holds back changes in mode 2 and
    // in no other.
    int32_t filterMode = 1;
    int32_t timeoutSec = 0;
    if (cell->GetOpcDaFilter(filterMode, timeoutSec)) {
        m_PeakFilterMode = filterMode;
        m_PeakTimeoutSec = timeoutSec;
    }
    // A timeout outside 1 to 3600 seconds counts as not set: 0 and 3601 both give way to the
    // global setting.
    if (m_PeakTimeoutSec < 1 || m_PeakTimeoutSec > 3600)
        m_PeakTimeoutSec = g_UserGlobalSettings.GetOpcPeakRemoveTimeoutSec();
    m_Started = 0;
    // Starting as "above" means that a first reading over the minimum is not taken for a rise, so
    // the run-up delay does not hold it back.
    m_AboveMinimum = 1;
}

ODQ_Cell::~ODQ_Cell() {
    // Closing the log first sends ReleaseAll down its short way, without a log line per value.
    // ReleaseAll also takes the remaining bytes off the unit's total, so the unit must still exist
    // here.
    m_pDebugLog.reset();
    m_Current.Clear();
    m_Previous.Clear();
    m_LastEvaluated.Clear();
    ReleaseAll();
}

void ODQ_Cell::LoadFirstThresholds() {
    // Each vector is cut to one element. An element that is already there keeps its value, so 0.0
    // applies just to a vector that was empty.
    m_MinThresholds.resize(1, 0.0);
    m_AbsThresholds.resize(1, 0.0);
    m_RelThresholds.resize(1, 0.0);
    if (!m_pRegulator)
        return;
    double v = 0;
    if (ReadFirst(m_pRegulator->min, v))
        m_MinThresholds[0] = v;
    if (ReadFirst(m_pRegulator->abs, v))
        m_AbsThresholds[0] = v;
    if (ReadFirst(m_pRegulator->rel, v))
        m_RelThresholds[0] = v;
    RefreshFastPath();
}

// The bands are copies of the first minimum and absolute thresholds, and the flag depends on the
// control cell. A change to any of these needs another call, or EvaluateCurrent goes on deciding
// by the old ones.
void ODQ_Cell::RefreshFastPath() {
    m_FastPathOpen = !m_pControlCell && !m_AllReadings && !m_IntervalOnly && !m_MinThresholds.empty() &&
                     !m_AbsThresholds.empty() && !m_RelThresholds.empty();
    if (!m_FastPathOpen)
        return;
    PrepareBand(m_FastMin, m_MinThresholds.front());
    PrepareBand(m_FastAbs, m_AbsThresholds.front());
}

// This reads the regulator's own list, not the vectors the evaluation uses. Without a regulator,
// or with an index outside the list, the result is false and out is unchanged.
bool ODQ_Cell::GetAbsThreshold(int index, double& out) const {
    return m_pRegulator && ReadAt(m_pRegulator->abs, index, out);
}
bool ODQ_Cell::GetRelThreshold(int index, double& out) const {
    return m_pRegulator && ReadAt(m_pRegulator->rel, index, out);
}
bool ODQ_Cell::GetMinThreshold(int index, double& out) const {
    return m_pRegulator && ReadAt(m_pRegulator->min, index, out);
}

void ODQ_Cell::SetCurrentTime(uint64_t utcTicks) {
    m_Current.time = utcTicks;
}

// Makes the last evaluated reading current again, for example to give it a new time and evaluate
// it once more. False means there was no stored blob to restore.
bool ODQ_Cell::RestoreLastEvaluated() {
    m_Current.Clear();
    CopyValue(m_Current, m_LastEvaluated);
    return m_Current.BlobSize() > 0;
}

// --- The regulator ---

bool ODQ_Cell::AnyPointChanged(const std::vector<QueuedPoint>& reference) const {
    const std::vector<QueuedPoint>& points = m_Current.points;
    // Only points that have a reference and both thresholds are compared: with two points and one
    // threshold pair, just the first counts. If any of the four vectors is empty, nothing has
    // changed.
    const size_t n = std::min(std::min(points.size(), reference.size()),
                              std::min(m_AbsThresholds.size(), m_RelThresholds.size()));
    for (size_t i = 0; i < n; ++i) {
        if (PointChanged(points[i], reference[i], m_AbsThresholds[i], m_RelThresholds[i]))
            return true;
    }
    return false;
}

// Runs at most once per reading, as m_LastKept is cleared when an evaluation begins. While
// m_PreviousIsLast is set, the content of m_LastEvaluated is moved to m_Previous before the copy
// overwrites it.
void ODQ_Cell::KeepLastEvaluated() {
    if (m_LastKept)
        return;
    m_LastKept = true;
    if (m_PreviousIsLast) {
        m_Previous.swap(m_LastEvaluated);
        m_PreviousIsLast = false;
    }
    CopyValue(m_LastEvaluated, m_Current);
}

int ODQ_Cell::StoreCurrent(const QString& mark) {
    // This must come first, because StoreWithMark clears m_Current.
    KeepLastEvaluated();
    return StoreWithMark(m_Current, mark);
}

// The short path must give the same outcome as EvaluateReading for the readings it accepts. With a
// minimum of 1, an absolute threshold of 0.5 and a stored value of 10, a reading of 10.2 within
// the save interval ends here, since 0.2 is below 0.5. A change that misses the absolute threshold
// cannot count, so the relative one need not be looked at.
ODQ_SEPARATE_LOADS int ODQ_Cell::EvaluateCurrent() {
    // One point above its minimum, as before, since a reading that is not older than the last
    // kept one: it is queued only for a change or the save interval.
    if (m_FastPathOpen && m_Current.points.size() == 1 && m_AboveMinimum && m_Started &&
        !m_PeakCandidate.HasBlob() && !m_StoredPoints.empty()) {
        const QueuedPoint& point = m_Current.points.front();
        const QueuedPoint& reference = m_StoredPoints.front();
        const double dx = point.x - reference.x;
        const double dy = point.y - reference.y;
        // The unsigned difference is read as signed, so a reading 30 ticks older than the stored
        // one gives -30 and takes the full evaluation.
        const int64_t sinceStored = int64_t(m_Current.time - m_LastStoredTime);
        // A change below the absolute threshold; anything else takes the whole evaluation.
        if (BandAtLeast(point.x * point.x + point.y * point.y, m_FastMin) && sinceStored >= 0 &&
            sinceStored < m_SaveInterval &&
            ((m_MinSaveInterval != 0 && sinceStored < m_MinSaveInterval) ||
             BandBelow(dx * dx + dy * dy, m_FastAbs))) {
            // The full evaluation sets the same two members first. KeepAsPrevious then keeps the
            // reading at hand in case a rise follows.
            m_CurrentTime = m_Current.time;
            m_LastKept = false;
            KeepAsPrevious();
            return 0;
        }
    }
    return EvaluateReading();
}

int ODQ_Cell::EvaluateReading() {
    m_CurrentTime = m_Current.time;
    m_LastKept = false;
    // The reading's points stay in m_Current until it is queued, which ends the evaluation.
    const std::vector<QueuedPoint>& points = m_Current.points;

    if (m_pControlCell) {
        // A cell that controls itself reads the reading being evaluated.
        if (m_pControlCell == this)
            KeepLastEvaluated();
        if (m_pDataCell && !m_pControlCell->IsControlConditionMet(m_pDataCell)) {
            // A reading the control cell turns down is remembered as evaluated but leaves
            // m_Started and m_AboveMinimum alone. The first reading let through can thus still be
            // the starting one.
            KeepLastEvaluated();
            return 0;
        }
    }

    // The old state has to be read before the loop sets the new one, as rise and fall are found by
    // comparing the two.
    const uint8_t wasAbove = m_AboveMinimum;
    if (!AllReadings()) {
        m_AboveMinimum = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            // One point at its minimum is enough, and a point without a threshold of its own
            // counts as above. A reading with no points at all is below.
            if (i >= m_MinThresholds.size() || Norm(points[i]) >= m_MinThresholds[i]) {
                m_AboveMinimum = 1;
                break;
            }
        }
        // The time is taken before the delay is applied, so readings held back by the delay do not
        // move it, and the delay can run out. With a delay of 5 s and the last low reading at 100
        // s, a high one at 103 s is still held as below, while one at 105 s counts.
        if (!m_AboveMinimum)
            m_BelowMinimumTime = m_CurrentTime;
        // The values must stay up for the run-up delay before they count.
        if (!wasAbove && m_AboveMinimum && int64_t(m_CurrentTime - m_BelowMinimumTime) < m_RunUpDelay)
            m_AboveMinimum = 0;
    }

    // The first reading is queued even below the minimum, which gives the later tests a stored
    // time and reference points.
    if (!m_Started) {
        m_Started = 1;
        return StoreCurrent(QStringLiteral("S"));
    }
    if (AllReadings())
        return StoreCurrent(QStringLiteral("A"));

    // A held change is settled before the new reading is judged. Past the timeout it is taken as
    // real and queued, which also makes it the reference for the tests below.
    if (m_PeakCandidate.HasBlob()) {
        // Ticks divided by 10000 are milliseconds, and by 1000 again seconds: 30000000 ticks are 3
        // s.
        const double seconds = double(int64_t(m_CurrentTime - m_PeakCandidate.time)) / 10000.0 / 1000.0;
        if (seconds > double(m_PeakTimeoutSec)) {
            FlushPeakCandidate();
        } else {
            const size_t n = std::min(std::min(points.size(), m_StoredPoints.size()),
                                      std::min(m_AbsThresholds.size(), m_RelThresholds.size()));
            for (size_t i = 0; i < n; ++i) {
                const double d = Distance(points[i], m_StoredPoints[i]);
                // This is the opposite of PointChanged against the stored reading, and one point
                // that has come back is enough. With 10 stored, an absolute threshold of 1 and 50
                // held, a reading of 10.3 is only 0.3 away, so 50 is discarded as a peak.
                if (d < m_AbsThresholds[i] || RatioBelow(d, Norm(m_StoredPoints[i]), m_RelThresholds[i])) {
                    m_PeakCandidate.Clear();
                    ++m_PeaksRemoved;
                    break;
                }
            }
        }
    }

    // Queuing the older reading moves m_LastStoredTime back with it. Without this the spans below
    // would be negative, and the save interval could not expire until time had caught up.
    if (int64_t(m_CurrentTime - m_LastStoredTime) < 0)
        return StoreCurrent(QStringLiteral("T"));

    int stored = 0;
    if (m_AboveMinimum && !wasAbove) {
        // The last reading before the rise; none when the rise follows a kept reading.
        QueuedValue& previous = Previous();
        // Queuing the low reading also makes it the reference for the change test below. With a
        // minimum of 5, a previous value of 1, a new one of 8 and an absolute threshold of 2, the
        // 1 is queued as N and then, the difference being 7, the 8 goes on to CheckPeak unless the
        // minimum save interval holds it back.
        if (previous.time != 0 || previous.HasBlob())
            stored = StoreWithMark(previous, QStringLiteral("N"));
    } else if (!m_AboveMinimum && wasAbove) {
        // The first reading below the minimum is queued, so the saved series shows the fall. Those
        // that follow pass neither the change nor the interval test, as both require
        // m_AboveMinimum.
        return StoreCurrent(QStringLiteral("M"));
    }

    if (!IntervalOnly() && m_AboveMinimum) {
        // A minimum save interval of 0 switches this limit off. With 10 s and a value stored at
        // 100 s, a change at 104 s is not queued.
        const bool tooSoon =
            m_MinSaveInterval != 0 && int64_t(m_CurrentTime - m_LastStoredTime) < m_MinSaveInterval;
        if (!tooSoon && AnyPointChanged(m_StoredPoints))
            return CheckPeak() | stored;
    }

    if (m_AboveMinimum && int64_t(m_CurrentTime - m_LastStoredTime) >= m_SaveInterval)
        return StoreCurrent(QStringLiteral("I"));

    // A reading that no rule wanted is kept, because it becomes the N value if the next one rises
    // above the minimum.
    KeepAsPrevious();
    return stored;
}

// In mode 2 a change is held until a later reading confirms it. With 10 stored and an absolute
// threshold of 1, 50 is held, 50.4 leaves it waiting, and 60 queues the 50 and is held in its
// place. EvaluateReading ends the wait when a reading returns to the stored value or the timeout
// passes.
int ODQ_Cell::CheckPeak() {
    if (m_PeakFilterMode != 2)
        return StoreCurrent(QStringLiteral("C"));
    // Nothing here goes through StoreCurrent, which would otherwise have kept the reading.
    KeepLastEvaluated();
    if (!m_PeakCandidate.HasBlob()) {
        m_PeakCandidate = m_Current;
        return 0;
    }
    if (!AnyPointChanged(m_PeakCandidate.points))
        return 0;
    FlushPeakCandidate();
    m_PeakCandidate = m_Current;
    return 1;
}

void ODQ_Cell::FlushPeakCandidate() {
    // StoreWithMark clears the candidate, so HasBlob is false afterwards and the next change can
    // be held.
    if (m_PeakCandidate.HasBlob())
        StoreWithMark(m_PeakCandidate, QStringLiteral("C"));
}

// --- The queue ---

void ODQ_Cell::AddUnitBytes(int32_t bytes) {
    // The cell's count and the unit's total move by the same signed amount, negative when values
    // leave. Callers hold m_Lock, and each change to the queue needs its matching call, or the two
    // drift from what is really queued.
    m_QueueBytes += bytes;
    if (m_pUnit && bytes != 0)
        m_pUnit->AddQueuedBytes(bytes);
}

// Counts the oldest values that have to go, then erases them in one step. With a bound of 100
// values and 103 queued, three are dropped; more follow while the rest is past the byte bound. The
// caller holds m_Lock.
void ODQ_Cell::TrimToBoundLocked() {
    size_t drop = 0;
    int64_t bytes = m_QueueBytes;
    // The newest value stays even when it alone is past the bytes.
    while (drop + 1 < m_Queue.size() &&
           (m_Queue.size() - drop > m_MaxQueued || bytes > m_MaxQueuedBytes)) {
        bytes -= m_Queue[drop].BlobSize();
        ++drop;
    }
    if (drop == 0)
        return;
    AddUnitBytes(-int32_t(m_QueueBytes - bytes));
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + std::ptrdiff_t(drop));
    // m_Dropped counts towards the next log line and is reset there, while the total runs on.
    m_Dropped += drop;
    m_DroppedTotal += drop;
}

// Takes m_Lock itself, so callers must have released it. The message is written after the lock is
// gone, so logging does not hold up the queue.
void ODQ_Cell::ReportDropped() {
    uint64_t dropped = 0;
    uint64_t total = 0;
    {
        std::lock_guard lock(m_Lock);
        if (m_Dropped == 0)
            return;
        // A full queue drops a value at every new one: one line at most per "LogQueuemSec".
        const uint64_t now = GetTickCountMs();
        // Drops that are not reported stay in m_Dropped. With a setting of 5000, drops at 0, 1000
        // and 6000 ms give lines at 0 and 6000, the second one counting two values.
        if (m_DroppedLogged &&
            now - m_DroppedLogTick < uint64_t(std::max(0, g_UserGlobalSettings.GetLogQueueMsec())))
            return;
        m_DroppedLogged = true;
        m_DroppedLogTick = now;
        dropped = std::exchange(m_Dropped, 0);
        total = m_DroppedTotal;
    }
    if (!m_pUnit)
        return;
    LogUnitMessage(m_pUnit,
                   QStringLiteral("Error: %s - queue full (%d values, %d MB): %d oldest unsaved values dropped, "
                                  "%I64d in all"),
                   m_pDataCell ? GetTreeItemPath(m_pDataCell, true) : QString(), int(m_MaxQueued),
                   int(m_MaxQueuedBytes >> 20), int(dropped), int64_t(total));
}

uint64_t ODQ_Cell::GetDroppedCount() const {
    std::lock_guard lock(m_Lock);
    return m_DroppedTotal;
}

void ODQ_Cell::PushValue(const QueuedValue& value, const QString& mark) {
    QueuedValue copy = value;
    copy.mark = mark;
    int length = 0;
    {
        std::lock_guard lock(m_Lock);
        // The bytes have to be counted before the move empties the blob.
        AddUnitBytes(copy.BlobSize());
        m_Queue.push_back(std::move(copy));
        TrimToBoundLocked();
        length = int(m_Queue.size());
    }
    ReportDropped();
    if (m_pDebugLog) {
        const SYSTEMTIME st = LocalClock(value.time);
        CellDebugLog(this, QStringLiteral("%02d:%02d:%02d.%03d - PushValue - %s - %d"), st.wHour, st.wMinute,
                     st.wSecond, st.wMilliseconds, mark, length);
    }
}

// The queued value becomes the reference that later readings are compared with. Time and points
// are therefore copied before Clear empties the value, which may be m_Current, the previous
// reading or the peak candidate.
int ODQ_Cell::StoreWithMark(QueuedValue& value, const QString& mark) {
    PushValue(value, mark);
    m_LastStoredTime = value.time;
    CopyPoints(m_StoredPoints, value.points);
    value.Clear();
    return 1;
}

void ODQ_Cell::ReleaseFrontLocked() {
    if (m_Queue.empty())
        return;
    // The time is read before the erase, since the log line needs it afterwards.
    const uint64_t time = m_Queue.front().time;
    AddUnitBytes(-m_Queue.front().BlobSize());
    m_Queue.erase(m_Queue.begin());
    if (m_pDebugLog) {
        const SYSTEMTIME st = LocalClock(time);
        CellDebugLog(this, QStringLiteral("%02d:%02d:%02d.%03d - ReleaseValue - %d"), st.wHour, st.wMinute,
                     st.wSecond, st.wMilliseconds, int(m_Queue.size()));
    }
}

void ODQ_Cell::ReleaseFront() {
    std::lock_guard lock(m_Lock);
    ReleaseFrontLocked();
}

void ODQ_Cell::ReleaseAll() {
    std::lock_guard lock(m_Lock);
    if (m_Queue.empty())
        return;
    // Without a log the bytes are summed and handed back in one call. With one, the values leave
    // singly so that each gets its line.
    if (!m_pDebugLog) {
        int64_t bytes = 0;
        for (const QueuedValue& v : m_Queue)
            bytes += v.BlobSize();
        AddUnitBytes(-int32_t(bytes));
        m_Queue.clear();
        return;
    }
    while (!m_Queue.empty())
        ReleaseFrontLocked();
}

void ODQ_Cell::ReduceQueue() {
    std::lock_guard lock(m_Lock);
    CellDebugLog(this, QStringLiteral("Reduce Queue values %d"), int(m_Queue.size()));
    if (m_Queue.size() <= 4)
        return;
    // Erases the even positions from the second last down to 2, so the oldest and the newest value
    // stay. Of eight values, 6, 4 and 2 go and 0, 1, 3, 5 and 7 remain. Going backwards keeps the
    // positions still to be visited valid.
    for (size_t i = m_Queue.size() - 2; i >= 1; --i) {
        if (i % 2 != 0)
            continue;
        AddUnitBytes(-m_Queue[i].BlobSize());
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
    }
}

int ODQ_Cell::GetQueueLength() const {
    std::lock_guard lock(m_Lock);
    return int(m_Queue.size());
}

std::vector<QueuedValue> ODQ_Cell::CopyQueue() const {
    std::lock_guard lock(m_Lock);
    return m_Queue;
}

// Empties the queue in one swap, so new readings can be queued while the caller writes the old
// ones. The bytes leave the counts here; values that could not be written must go back through
// RequeueFront, or they are lost.
std::vector<QueuedValue> ODQ_Cell::TakeQueue() {
    std::lock_guard lock(m_Lock);
    std::vector<QueuedValue> out;
    out.swap(m_Queue);
    int64_t bytes = 0;
    for (const QueuedValue& v : out)
        bytes += v.BlobSize();
    AddUnitBytes(-int32_t(bytes));
    return out;
}

// Puts values[from] and all after it ahead of what was queued meanwhile, which restores the order
// they were taken in. The caller's vector keeps just the first from elements. If the queue is now
// past its bound, the returned values are the first to be dropped, being the oldest.
void ODQ_Cell::RequeueFront(std::vector<QueuedValue>& values, size_t from) {
    if (from >= values.size())
        return;
    {
        std::lock_guard lock(m_Lock);
        // Summed before the move, after which the blobs are empty.
        int64_t bytes = 0;
        for (size_t i = from; i < values.size(); ++i)
            bytes += values[i].BlobSize();
        m_Queue.insert(m_Queue.begin(), std::make_move_iterator(values.begin() + std::ptrdiff_t(from)),
                       std::make_move_iterator(values.end()));
        AddUnitBytes(int32_t(bytes));
        values.resize(from);
        TrimToBoundLocked();
    }
    ReportDropped();
}

void ODQ_Cell::CountSaved() {
    ++m_SavedCount;
    const uint64_t now = GetTickCountMs();
    // The count goes on between lines; only the logging is limited. With 3 values saved and 7 in
    // the queue, the line reads Saved(3/10).
    if (now - m_SavedLogTick < uint64_t(std::max(0, g_UserGlobalSettings.GetLogQueueMsec())))
        return;
    m_SavedLogTick = now;
    const int total = int(m_SavedCount) + GetQueueLength();
    if (m_pDataCell)
        CellUnitLog(this, QStringLiteral("%s - Saved(%d/%d)"), GetTreeItemPath(m_pDataCell, true),
                    int(m_SavedCount), total);
    else
        CellUnitLog(this, QStringLiteral("?? - Saved(%d/%d)"), int(m_SavedCount), total);
}

void ODQ_Cell::BindControlCell() {
    m_pControlCell = FindControlCell();
    // The short path knows nothing of control cells, so it has to close as soon as one is bound.
    RefreshFastPath();
}

ODQ_Cell* ODQ_Cell::FindControlCell() const {
    int32_t controlId = 0;
    double from = 0;
    double to = 0;
    int32_t saveType = 0;
    int32_t alarm = 0;
    if (!m_pUnit || !m_pDataCell || !m_pDataCell->GetSavingControl(controlId, from, to, saveType, alarm) ||
        controlId <= 0)
        return nullptr;
    // The list of cells is searched under the unit's lock. The result is a plain pointer to one of
    // the unit's cells, possibly this one, and gives no ownership.
    std::lock_guard lock(m_pUnit->UnitLock);
    for (ODQ_Cell* cell : m_pUnit->Cells) {
        if (cell && cell->GetDataCell() && cell->GetDataCell()->GetId() == controlId)
            return cell;
    }
    return nullptr;
}

// --- Saving ---

bool ODQ_Cell::Save(const std::atomic<int>* stop) {
    (void)stop;
    // The base cell has nothing it could write, so it just clears the flags of an earlier save.
    m_SaveRefusedByDb = false;
    m_SaveRefusedForSpace = false;
    return false;
}

// Callers return done whenever this is false or done is set. An empty queue thus ends as a
// successful save, and a cell without a data cell as a failed one.
bool ODQ_Cell::SaveStart(bool& done) {
    m_SaveRefusedByDb = false;
    m_SaveRefusedForSpace = false;
    ReportDropped(); // what a full queue dropped since the last line
    done = GetQueueLength() == 0;
    if (done)
        return true;
    return m_pDataCell != nullptr;
}

// True while the values may be tried again. If kSaveAttempts were 3, the first two refusals in a
// row would return true and the third false, with the count starting anew.
bool ODQ_Cell::KeepRefusedValues() {
    if (++m_RefusedSaves < IOnlineUnit::kSaveAttempts)
        return true;
    m_RefusedSaves = 0;
    return false;
}

// True means the values wait without using up an attempt, as with no database, no connection or no
// room. False leaves it to KeepRefusedValues to count the refusal. The refused flag is set either
// way.
bool ODQ_Cell::MustWaitAfterFailure(I_Db* db) {
    m_SaveRefusedByDb = true;
    // A lock another connection held past the wait is no refusal, nor a deadlock whose victim
    // the server rolled back.
    if (db && db->IsConnected() && !db->IsStorageFull() && !db->LockWaitRanOut() &&
        !db->TransactionRolledBackByServer())
        return false;
    m_SaveRefusedForSpace = db && db->IsConnected() && db->IsStorageFull();
    return true;
}

// Written values are kept here until the save is confirmed, outside the queue and its byte count.
// The caller's vector is empty afterwards in both branches.
void ODQ_Cell::HoldUnconfirmed(std::vector<QueuedValue>& values) {
    std::lock_guard lock(m_Lock);
    if (m_Unconfirmed.empty()) {
        m_Unconfirmed.swap(values);
        return;
    }
    m_Unconfirmed.insert(m_Unconfirmed.end(), std::make_move_iterator(values.begin()),
                         std::make_move_iterator(values.end()));
    values.clear();
}

void ODQ_Cell::HoldUnconfirmed(QueuedValue& value) {
    std::lock_guard lock(m_Lock);
    m_Unconfirmed.push_back(std::move(value));
}

void ODQ_Cell::ConfirmSaved() {
    std::lock_guard lock(m_Lock);
    m_Unconfirmed.clear();
    // With the old severity forgotten, the next save notes a fresh one to go back to.
    m_SeverityBeforeSave.reset();
}

bool ODQ_Cell::WriteTargetSeverity(int32_t id) {
    // Read before the write, which replaces it. Only the first old value since the last
    // confirmation is kept: after unconfirmed writes from 2 to 3 and from 3 to 5, a restore goes
    // back to 2.
    const int32_t before = m_pTargetCell->GetSeverityId();
    if (!m_pTargetCell->WriteMaxSeverity(id))
        return false;
    std::lock_guard lock(m_Lock);
    if (!m_SeverityBeforeSave)
        m_SeverityBeforeSave = before;
    return true;
}

void ODQ_Cell::CountUnconfirmedMarks(int& count, std::map<QString, int>& marks) const {
    std::lock_guard lock(m_Lock);
    count = int(m_Unconfirmed.size());
    // The marks are added to what the map already holds, so the counts of several cells can be
    // gathered in one map.
    for (const QueuedValue& v : m_Unconfirmed)
        ++marks[v.mark];
}

void ODQ_Cell::RestoreUnconfirmed() {
    std::vector<QueuedValue> values;
    std::optional<int32_t> severity;
    {
        std::lock_guard lock(m_Lock);
        // Both are taken out under the lock and used after it, since RequeueFront locks m_Lock
        // itself.
        values.swap(m_Unconfirmed);
        severity.swap(m_SeverityBeforeSave);
    }
    // The row went back to what it held: the values' next save raises it again.
    if (severity && m_pTargetCell)
        m_pTargetCell->SetSeverityId(*severity);
    RequeueFront(values, 0);
}

void ODQ_Cell::ReportGivenUp(int count) {
    if (m_pUnit)
        LogUnitMessage(m_pUnit, QStringLiteral("Error: %s - %d values not saved in %d saves are given up"),
                       m_pDataCell ? GetTreeItemPath(m_pDataCell, true) : QString(), count,
                       int(IOnlineUnit::kSaveAttempts));
}

void WriteCellDebugText(const ODQ_Cell* cell, const QString& text) {
    if (cell && cell->GetDebugLog())
        cell->GetDebugLog()->WriteLine(text);
}

void WriteCellUnitText(const ODQ_Cell* cell, const QString& text) {
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    if (cell && cell->GetUnit())
        LogUnitMessage(cell->GetUnit(), QStringLiteral("%s"), text);
}

// --- Single values ---

ODQ_Cell_Static::ODQ_Cell_Static(ODQ_Unit* unit, CDataCell* cell) : ODQ_Cell(unit, cell) {}

ODQ_Cell_Static::~ODQ_Cell_Static() = default;

void ODQ_Cell_Static::SetLimitPacks(std::unique_ptr<LimPackVect> packs) {
    // Save reads the packs under the same lock, so they are not replaced while it looks at them.
    std::lock_guard lock(m_PackLock);
    m_pLimitPacks = std::move(packs);
}

// Builds the complete MeasValue blob that Save later writes. The time inside the blob is local,
// while m_Current.time is UTC, as the evaluation and the queue expect.
void ODQ_Cell_Static::SetCurrentValue(double value, const SYSTEMTIME& localTime) {
    std::lock_guard lock(m_ValueLock);
    MeasValue mv{};
    InitMeasValue(mv);
    SetMeasValueType(mv, 1);
    SetMeasValueMain(mv, value);
    const uint64_t local = SetMeasValueTimeFromSystemTime(mv, localTime);
    mv.instrType = uint8_t(m_pUnit ? m_pUnit->InstrumentCode() : 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&mv);
    m_Current.blob.assign(bytes, bytes + sizeof(MeasValue));
    m_Current.time = LocalToUtcTicks(local);
    // With y at 0 the norm is the absolute value, so -3 is measured against the minimum as 3.
    m_Current.points.assign(1, QueuedPoint{value, 0.0});
}

void ODQ_Cell_Static::SetCurrentTime(uint64_t utcTicks) {
    std::lock_guard lock(m_ValueLock);
    m_Current.time = utcTicks;
    // The blob carries its own local time, which has to follow the new one, or the saved value
    // would keep the old time. It is copied out and back because the byte buffer is not a
    // MeasValue object.
    if (m_Current.BlobSize() == int32_t(sizeof(MeasValue))) {
        MeasValue mv;
        std::memcpy(&mv, m_Current.blob.data(), sizeof(MeasValue));
        mv.time = UtcToLocalTicks(utcTicks);
        std::memcpy(m_Current.blob.data(), &mv, sizeof(MeasValue));
    }
}

// Rates the queued values against the target's limits, raises the target's severity where needed
// and appends all values in one transaction. The queue is not touched until the target has been
// refreshed, so a failure before that leaves it as it is.
bool ODQ_Cell_Static::Save(const std::atomic<int>* stop) {
    (void)stop;
    bool done = false;
    if (!SaveStart(done) || done)
        return done;
    CDataCell* target = m_pTargetCell;
    I_Db* db = target->GetDb();
    int changed = 0;
    if (!db || !target->RefreshIfModifiedInDb(changed, 1)) {
        m_SaveRefusedByDb = true;
        return false;
    }
    // Only the first pack decides how values are rated. Without packs the type stays -1, and the
    // values are saved without a rating.
    int32_t packType = -1;
    {
        std::lock_guard lock(m_PackLock);
        if (m_pLimitPacks) {
            QMutexLocker packs(&m_pLimitPacks->limVect.GetLock());
            if (m_pLimitPacks->limVect.GetCount() > 0)
                packType = m_pLimitPacks->limVect[0]->type;
        }
    }
    const bool evaluate = packType == LIMIT_PACK_MACHINE_GROUP || packType == LIMIT_PACK_THRESHOLD;

    std::vector<QueuedValue> taken = TakeQueue();
    std::vector<MeasValue> values;
    values.reserve(taken.size());
    const SeverityRec current = CurrentLevel(target);
    // stored follows what the target's row holds, highest the worst level seen in this save. The
    // row is written when highest passes stored.
    SeverityRec stored = current;
    SeverityRec highest = current;
    // Ends as the level of the last value that could be rated, or -1 when none could.
    int32_t lastLevelId = -1;
    LimitThresholdSet limits;
    bool haveLimits = false;
    if (evaluate) {
        const bool built = packType == LIMIT_PACK_THRESHOLD ? target->GetOwnThresholds(limits)
                                                            : target->GetMachineGroupLimits(limits);
        haveLimits = built && !(limits.thresholds.empty() && limits.levelIds.empty());
    }
    for (const QueuedValue& q : taken) {
        if (q.BlobSize() != int32_t(sizeof(MeasValue)))
            continue;
        MeasValue mv;
        std::memcpy(&mv, q.blob.data(), sizeof(MeasValue));
        if (haveLimits) {
            SeverityRec level;
            if (target->FindValueSeverity(limits, mv, level)) {
                SetMeasValueSeverity(mv, level.Id);
                lastLevelId = level.Id;
                if (level.Severity > highest.Severity)
                    highest = level;
            }
        }
        values.push_back(mv);
        // A row left as it was is raised by a later value of the same level.
        if (haveLimits && highest.Severity > stored.Severity && WriteTargetSeverity(highest.Id)) {
            if (m_pUnit)
                LogUnitMessage(m_pUnit, QStringLiteral("%s Severity increased - %s(%d) -> %s(%d)"),
                               GetTreeItemPath(target, true), stored.Name, stored.Id, highest.Name,
                               highest.Id);
            // Set only after a successful write. Starting from rank 2, values of ranks 3, 3 and 4
            // cause two writes, as the second 3 is no longer higher.
            stored = highest;
        }
    }
    // The values and their last-value severity go in together, or neither does.
    CDbTransaction scope(db);
    if (!db->AppendStatValues(target, values)) {
        scope.Rollback();
        // Nothing of this save is in the file: the values wait for the next one, however many
        // it takes without room or connection, a few times when the database refuses them.
        if (MustWaitAfterFailure(db) || KeepRefusedValues())
            RequeueFront(taken, 0);
        else
            ReportGivenUp(int(taken.size()));
        return false;
    }
    // A success ends the run of refusals, so only saves refused one after another lead to giving
    // up.
    m_RefusedSaves = 0;
    db->WriteCellLastValueSeverity(target, lastLevelId);
    HoldUnconfirmed(taken);
    return true;
}

// --- Dynamic records ---

bool ODQ_Cell_Dynamic::Save(const std::atomic<int>* stop) {
    // Writes the records one by one and leaves what differs between record types to PrepareTarget,
    // ItemSize, BeforeStore, StoreRecord and AfterLoop. PrepareTarget runs before the queue is
    // taken, so a target that is not ready costs no values.
    bool done = false;
    if (!SaveStart(done) || done)
        return done;
    I_Db* db = m_pTargetCell->GetDb();
    if (!PrepareTarget())
        return false;
    // Starting the tick now keeps the first Saved line back until the log interval has passed.
    m_SavedLogTick = GetTickCountMs();
    m_SavedCount = 0;
    std::vector<QueuedValue> moved = TakeQueue();
    const size_t itemSize = ItemSize();
    int dropped = 0; // refused once too often
    for (size_t i = 0; i < moved.size(); ++i) {
        if (stop && stop->load() != 0) {
            // Not stored yet: they wait at the front of the queue.
            RequeueFront(moved, i);
            break;
        }
        QueuedValue& value = moved[i];
        std::vector<std::span<const uint8_t>> items;
        // A blob holds the header first and the samples second. One that does not fit this form is
        // skipped and does not return to the queue.
        if (!ParseBlobListViews(value.blob.data(), value.blob.size(), items) || items.size() < 2 ||
            items[0].size() < size_t(kDynHeaderSize))
            continue;
        DynRecordHeader header;
        std::memcpy(&header, items[0].data(), sizeof header);
        // This check is what lets StoreRecord read ItemCount samples without looking at the size.
        // For 100 samples of 8 bytes, at least 800 bytes must be there.
        if (header.ItemCount < 0 || items[1].size() < size_t(header.ItemCount) * itemSize)
            continue;
        // The queue keeps UTC, the stored record local time.
        header.Time = UtcToLocalTicks(value.time);
        BeforeStore(header);
        if (StoreRecord(header, items[1].data(), items[1].size())) {
            CountSaved();
            // This moves the blob away, so the views in items must not be used after it. A later
            // RequeueFront starts behind this value and does not pick up the emptied one.
            HoldUnconfirmed(value);
        } else if (MustWaitAfterFailure(db)) {
            // No room or no connection: what was not stored waits for the next save.
            RequeueFront(moved, i);
            break;
        } else if (dropped == 0 && KeepRefusedValues()) {
            // Refused: this value and the rest wait for the next save.
            RequeueFront(moved, i);
            break;
        } else {
            // Once one value has been given up, KeepRefusedValues is not asked again in this save.
            // The remaining values are still tried, and those refused are dropped too.
            m_SaveRefusedByDb = false; // given up, not waiting
            ++dropped;
        }
    }
    if (dropped > 0)
        ReportGivenUp(dropped);
    else if (!m_SaveRefusedByDb)
        m_RefusedSaves = 0;
    // Runs after a stop or a refusal as well, since some records may have been stored by then.
    AfterLoop();
    return !m_SaveRefusedByDb;
}

// The candidate starts equal to the current level, so AfterLoop writes nothing unless a record of
// higher rank came by.
bool ODQ_Cell_SpecType::PrepareTarget() {
    if (!m_pTargetCell->IsSpecType())
        return false;
    const SeverityRec current = CurrentLevel(m_pTargetCell);
    m_CurrentRank = current.Severity;
    m_CandidateId = current.Id;
    m_CandidateRank = current.Severity;
    return true;
}

size_t ODQ_Cell_SpecType::ItemSize() const {
    return sizeof(DynSample);
}

void ODQ_Cell_SpecType::BeforeStore(const DynRecordHeader& header) {
    I_Db* db = m_pTargetCell->GetDb();
    SeverityRec level;
    if (db && db->FindSeverityLevel(header.MaxSeverityId, level) && level.Severity >= m_CurrentRank) {
        m_CandidateId = level.Id;
        m_CandidateRank = level.Severity;
    }
}

void ODQ_Cell_SpecType::AfterLoop() {
    if (m_CandidateRank > m_CurrentRank)
        WriteTargetSeverity(m_CandidateId);
}

// Save has already checked that data holds header.ItemCount samples of ItemSize bytes, so size is
// not needed. A target that is not dynamic counts as a failed write.
bool ODQ_Cell_SpecType::StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) {
    (void)size;
    CDataCellDynamic* target = m_pTargetCell->AsDynamic();
    int32_t id = 0;
    return target && target->StoreDynRecord(id, header, reinterpret_cast<const DynSample*>(data));
}

bool ODQ_Cell_SpecType::SetCurrentSpectrum(const DynRecordHeader& header, const SYSTEMTIME& localTime,
                                           const uint8_t* data, float value) {
    // Missing data is accepted only for a spectrum without samples.
    if (!m_pDataCell || !m_pDataCell->IsSpecType() || header.ItemCount < 0 || (header.ItemCount > 0 && !data))
        return false;
    DynRecordHeader hdr = header;
    // The caller's severity is not taken over. The field stays -1 unless the bands with limits
    // yield a level with an ID above 0.
    hdr.MaxSeverityId = -1;
    std::vector<std::unique_ptr<BandXml>> bands;
    std::vector<std::vector<LimitsPackPtr>> packs;
    CDataCellDynamic* dynamic = m_pDataCell->AsDynamic();
    if (dynamic && m_pDataCell->GetBandsWithLimits(bands, packs) && !bands.empty()) {
        SeverityRec level;
        level.Id = -1;
        EvaluateSpectrumBands(dynamic, bands, 0, hdr, reinterpret_cast<const DynSample*>(data), hdr.ItemCount,
                              level);
        if (level.Id > 0)
            hdr.MaxSeverityId = level.Id;
    }
    FILETIME local;
    // A time that cannot be converted ends the call before m_Current is touched.
    if (!platform::SystemTimeToFileTime(localTime, local))
        return false;
    std::lock_guard lock(m_ValueLock);
    m_Current.time = LocalToUtcTicks(platform::FileTimeToTicks(local));
    // The regulator sees a spectrum as this one number, and changes in the samples alone do not
    // get it queued.
    m_Current.points.assign(1, QueuedPoint{double(value), 0.0});
    // The order, header and then samples, is the one Save expects when it takes the blob apart.
    const std::span<const uint8_t> items[2] = {
        {reinterpret_cast<const uint8_t*>(&hdr), size_t(kDynHeaderSize)},
        {data, size_t(hdr.ItemCount) * sizeof(DynSample)},
    };
    return WriteBlobList(items, m_Current.blob);
}

bool ODQ_Cell_TimeType::PrepareTarget() {
    int changed = 0;
    if (!m_pTargetCell->IsTimeType())
        return false;
    // A failed refresh sets the refused flag, unlike a target of the wrong type, which returns
    // false without it.
    if (!m_pTargetCell->RefreshIfModifiedInDb(changed, 1)) {
        m_SaveRefusedByDb = true;
        return false;
    }
    return true;
}

size_t ODQ_Cell_TimeType::ItemSize() const {
    return sizeof(DynSample);
}

bool ODQ_Cell_TimeType::StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) {
    (void)size;
    auto* target = dynamic_cast<CDataCellTimeType*>(m_pTargetCell);
    int32_t id = 0;
    return target && target->WriteTimeRecord(id, header, reinterpret_cast<const DynSample*>(data));
}

size_t ODQ_Cell_Orbit::ItemSize() const {
    // This must be the size of the type StoreRecord casts to, because Save checks the length of
    // the data with it.
    return sizeof(OrbitSample);
}

bool ODQ_Cell_Orbit::StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) {
    (void)size;
    CDataCellDynamic* target = m_pTargetCell->AsDynamic();
    return target && target->StoreOrbitRecord(0, header, reinterpret_cast<const OrbitSample*>(data));
}

size_t ODQ_Cell_Order::ItemSize() const {
    return sizeof(OrderLineSample);
}

bool ODQ_Cell_Order::StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) {
    (void)size;
    // As with the other record types, a target that is not dynamic gives false, which Save treats
    // as a failed write.
    CDataCellDynamic* target = m_pTargetCell->AsDynamic();
    int32_t id = 0;
    return target && target->StoreOrderRecord(id, header, reinterpret_cast<const OrderLineSample*>(data));
}

bool ODQ_Cell_FO::StoreRecord(DynRecordHeader& header, const uint8_t* data, size_t size) {
    (void)size;
    CDataCellDynamic* target = m_pTargetCell->AsDynamic();
    int32_t id = 0;
    // The samples are handed on as plain bytes, without a cast to a sample type.
    return target && target->StoreFOrbitRecord(id, header, data);
}
