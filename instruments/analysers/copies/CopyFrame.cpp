/*
 * Carries measured analyser entries into data cells by steps their copies share. RunRecordCopy
 * drives the path: it selects a record, judges its status word, applies the copy's filter, looks
 * for a stored record near its time, then calls the store function and counts the attempt in a
 * CDbCommiter. A failed commit ends the loop and reaches both the messages and the thread's
 * CCommitWatch. Two thread-local pointers link nested scopes, so a scope must end on the thread
 * that began it and before those opened earlier. The remaining functions convert units, speeds,
 * codes and spectrum lines for the cell.
 */
#include "instruments/analysers/copies/CopyFrame.h"

#include "instruments/analysers/cellparams/CellParamBuilders.h"

#include "analyser/StatusWord.h"
#include "analyser/buffers/DataBuffer.h"
#include "core/DateTimeText.h"
#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/VectorState.h"
#include "core/k220/PhysicalUnit.h"
#include "database/I_Db.h"
#include "instruments/framework/InstrumentProject.h"
#include "model/cells/DataCell.h"
#include "model/cells/ModelUtils.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Store attempts between two commits of a record copy.
constexpr int kCommitEvery = 100;
// Entries this close to a stored record are taken for it.
constexpr uint32_t kDuplicateMs = 50;

thread_local CSpeedRatioScope* t_speedRatios = nullptr;
thread_local CCommitWatch* t_commitWatch = nullptr;

} // namespace

void AppendTypeMismatch(TransferMessageList& messages, const QString& prefix, int32_t setupType, CDataCell* cell) {
    AppendCopyFailure(messages,
                      prefix + QStringLiteral(" : data type mismatch (%1 - %2)").arg(setupType).arg(cell->GetDataType()),
                      cell);
}

bool ConvertMeasuredUnit(const k220::MeasDefinition& definition, CDataCell* cell, bool integrate,
                         const QString& noUnitText, const QString& prefix, TransferMessageList& messages,
                         UnitConversion& conversion) {
    k220::PhysicalUnit measured;
    if (!k220::GetSetupUnit(definition, measured)) {
        AppendCopyFailure(messages, noUnitText, cell);
        return false;
    }
    const k220::PhysicalUnit target = cell->GetUnit();
    // Reset first, because the conversion without integration does not write the order, and
    // callers rely on finding 0 there.
    conversion = UnitConversion{};
    const bool ok = integrate ? k220::GetUnitConversionWithIntegration(measured, target, conversion.factor,
                                                                       conversion.offset, conversion.order)
                              : k220::GetUnitConversion(measured, target, conversion.factor, conversion.offset);
    if (!ok)
        AppendCopyFailure(
            messages, prefix + QStringLiteral(" : unit mismatch '%1' - '%2'").arg(UnitToText(measured), UnitToText(target)),
            cell);
    return ok;
}

EntryStatusGroup GetEntryStatusGroup(uint32_t status) {
    if (status == 0)
        return EntryStatusGroup::None;
    if (k220::IsIcpFault(status))
        return EntryStatusGroup::Icp;
    if (k220::IsOverload(status))
        return EntryStatusGroup::Overload;
    if (k220::IsHighSpeed(status))
        return EntryStatusGroup::HighSpeed;
    if (k220::IsLowSpeed(status))
        return EntryStatusGroup::LowSpeed;
    return EntryStatusGroup::Other;
}

bool RouteSavesIcp() {
    return g_UserGlobalSettings.RouteSaveICP == 1;
}

// Only reports; whether the entry is stored is decided by EntryStatusKeeps. Both ask
// RouteSavesIcp, so the SAVED text at level 0 goes with an entry that is kept, and a level 1 text
// with one that is dropped.
void CheckEntryStatus(k220::RecordEntry entry, QString name, TransferMessageList& messages, CDataCell* cell) {
    const uint32_t status = uint32_t(entry.header.status);
    const EntryStatusGroup group = GetEntryStatusGroup(status);
    if (group == EntryStatusGroup::None)
        return;
    const QString time = FormatFileTimeMs(EntryTicks(entry.header.recordTime));
    TransferMessage message;
    message.level = 1;
    message.cell = cell;
    switch (group) {
    case EntryStatusGroup::Icp:
        if (RouteSavesIcp()) {
            message.level = 0;
            message.text = QStringLiteral("%1 : ICP - value %2 - SAVED").arg(name, time);
        } else {
            message.text = QStringLiteral("%1 : Err ICP - value %2").arg(name, time);
        }
        break;
    case EntryStatusGroup::Overload:
        message.text = QStringLiteral("%1 : Err Overload - value %2").arg(name, time);
        break;
    case EntryStatusGroup::HighSpeed:
        message.text = QStringLiteral("%1 : Err HiSpeed - value %2").arg(name, time);
        break;
    case EntryStatusGroup::LowSpeed:
        message.text = QStringLiteral("%1 : Err LoSpeed - value %2").arg(name, time);
        break;
    default:
        message.text = QStringLiteral("%1 : Err BadVal(%2) - value %3 - ").arg(name).arg(int32_t(status)).arg(time);
        break;
    }
    messages.push_back(message);
}

bool EntryStatusKeeps(uint32_t status) {
    return status == 0 || (IsIcpStatus(status) && RouteSavesIcp());
}

CDbCommiter::CDbCommiter(I_Db* db) : m_db(db) {
    if (!m_db)
        return;
    // With a transaction already open, Finish leaves the last commit to whoever opened it. The
    // commits in Stored still happen, and they take the caller's earlier work with them.
    m_beganOutside = m_db->IsInTransaction();
    if (!m_beganOutside)
        m_db->BeginTransaction();
}

CDbCommiter::~CDbCommiter() {
    Finish();
}

void CDbCommiter::Commit() {
    QString failure;
    if (CommitStoredWork(m_db, failure))
        return;
    if (m_failure.isEmpty())
        m_failure = failure;
    CCommitWatch::NoteFailure(failure);
}

// The flag makes a second call do nothing: the destructor calls this again after an explicit
// Finish and commits no more. A copy that must report the failure of the last commit has to call
// it itself, as a destructor returns nothing.
bool CDbCommiter::Finish() {
    if (m_db && !m_beganOutside && !m_finished && m_db->IsInTransaction())
        Commit();
    m_finished = true;
    return m_failure.isEmpty();
}

// Counts attempts, not successes. With a transaction the guard began, 250 attempts commit after
// 100 and 200, and Finish commits the last 50.
void CDbCommiter::Stored() {
    ++m_count;
    if (m_db && !m_finished && m_count % kCommitEvery == 0 && m_db->IsInTransaction()) {
        Commit();
        // Reopened even after a failed commit, so a caller who came with an open transaction still
        // has one afterwards.
        m_db->BeginTransaction();
    }
}

CCommitWatch::CCommitWatch() : m_previous(t_commitWatch) {
    t_commitWatch = this;
}

CCommitWatch::~CCommitWatch() {
    t_commitWatch = m_previous;
}

// Only the innermost watch hears of a failure, and an outer one is not told when the inner ends.
// Later failures leave the first text in place.
void CCommitWatch::NoteFailure(const QString& failure) {
    if (t_commitWatch && t_commitWatch->m_failure.isEmpty())
        t_commitWatch->m_failure = failure;
}

void AppendCommitFailure(TransferMessageList& messages, const QString& prefix, const CDbCommiter& guard,
                         CDataCell* cell) {
    AppendCopyFailure(messages, prefix + QStringLiteral(" : ") + guard.Failure(), cell);
}

// The share moves by (end - start) / count: from 20 to 60 over 8 entries that is 5 a step. A count
// of 0 gives a step of 0 instead of a division by zero.
CopyProgress::CopyProgress(I_InfoWnd* sink, CDataCell& cell, double start, double end, uint32_t count)
    : m_sink(sink), m_cell(cell), m_current(start), m_step(count > 0 ? (end - start) / double(count) : 0.0) {}

void CopyProgress::Step() {
    if (!m_sink)
        return;
    if (m_path.isEmpty())
        m_path = GetTreeItemPath(&m_cell, true);
    m_sink->SetInfoText(QString::asprintf("%2.1f%% - ", m_current) + m_path);
    m_sink->SetInfoValue(m_current);
    m_current += m_step;
}

// Returns 1 even when entries were passed over or single stores failed; only a failed commit gives
// 0.
int RunRecordCopy(k220::DataBuffer& buffer, CDataCell& cell, const QString& statusName,
                  const DynRecordIndexEntry* index, uint64_t indexCount, I_InfoWnd* progress, double start,
                  double end, TransferMessageList& messages, const StoreEntryFn& store,
                  const EntryFilterFn& filter) {
    CDbCommiter guard(cell.GetDb());
    const uint32_t count = buffer.RecordCount();
    if (count == 0)
        return 1;
    CopyProgress shown(progress, cell, start, end, count);
    for (uint32_t i = 0; i < count; ++i) {
        shown.Step();
        // Selecting a record loads its values into the buffer, where the store function reads
        // them, so it has to come before the store call.
        if (!buffer.SelectRecord(i))
            continue;
        const k220::RecordEntry& entry = buffer.records.entries[i];
        const uint32_t status = uint32_t(entry.header.status);
        if (status != 0) {
            CheckEntryStatus(entry, statusName, messages, &cell);
            if (!EntryStatusKeeps(status))
                continue;
        }
        if (filter && !filter(entry))
            continue;
        int32_t id = 0;
        // The index is not extended by the loop: two new entries 20 ms apart are both stored
        // unless a record from before the copy lies near them.
        if (FindRecordNearTime(index, indexCount, EntryTicks(entry.header.recordTime), id, kDuplicateMs))
            continue;
        store(i, entry);
        guard.Stored();
        if (!guard.Failure().isEmpty())
            break;
    }
    // Called here rather than left to the destructor, because the last commit can fail too and its
    // result decides the return value.
    if (!guard.Finish()) {
        // Its cached index holds what was rolled back.
        cell.ResetDataCache(-1);
        AppendCommitFailure(messages, statusName, guard, &cell);
        return 0;
    }
    return 1;
}

CSpeedRatioScope::CSpeedRatioScope() : m_previous(t_speedRatios) {
    t_speedRatios = this;
}

CSpeedRatioScope::~CSpeedRatioScope() {
    t_speedRatios = m_previous;
}

double CSpeedRatioScope::RatioOf(const CDataCell& cell) {
    CSpeedRatioScope* scope = t_speedRatios;
    if (!scope)
        return cell.GetSpeedRatioToMachine();
    // The 1.0 goes in before the look-up and stays as the kept answer when the cell has no
    // machine.
    const auto [it, added] = scope->m_ratios.try_emplace(cell.GetParent(), 1.0);
    if (!added)
        return it->second;
    CBranch* machine = cell.GetMachine();
    if (!machine)
        return it->second;
    // A null tacho is an answer too: the insertion flag, not the pointer, tells whether the
    // machine was searched, so one without a tacho is searched once. Filling this map leaves the
    // iterator into the ratios valid.
    const auto [tacho, newMachine] = scope->m_tachos.try_emplace(machine, nullptr);
    if (newMachine)
        tacho->second = machine->GetTachoBranchOfMachine();
    it->second = cell.GetSpeedRatioToMachine(machine, tacho->second);
    return it->second;
}

double CellSpeedOfMachine::operator()(double machineHz) {
    // No speed and none measured take the tree's speed, without the ratio.
    if (machineHz <= 0 || machineHz == DBL_MAX)
        return m_cell.MachineSpeedToCellSpeed(machineHz);
    if (!m_ratioKnown) {
        m_ratio = CSpeedRatioScope::RatioOf(m_cell);
        m_ratioKnown = true;
    }
    return machineHz * m_ratio;
}

int MapWindowCode(const k220::MeasDefinition& definition) {
    k220::WindowDefinition window;
    if (!k220::GetSetupWindow(definition, window))
        return 1;
    return WindowCodeToCellWindow(window.code);
}

// Codes start at 1, so code 3 reads element 2 and gives index 4. The first five are reordered,
// while 6 to 9 give the code less one.
bool MapOctaveRangeCode(int32_t code, int32_t& index) {
    static constexpr int32_t kIndex[] = {1, 0, 4, 3, 2, 5, 6, 7, 8};
    if (code < 1 || code > 9) {
        index = 1;
        return false;
    }
    index = kIndex[code - 1];
    return true;
}

bool NameListContains(QString text, const QStringList& list) {
    for (const QString& item : list)
        if (item == text)
            return true;
    return false;
}

namespace {

bool InTurn(double p) {
    return p >= 0.0 && p < 360.0;
}

// One line as ClampToFloat gives it; a phase outside [0, 360) is left 0 for the fold.
PhaseSample LineAsMeasured(double amplitude, double phase, bool& outside) {
    const bool inside = InTurn(phase);
    outside |= !inside;
    return PhaseSample{ClampToFloat(amplitude), inside ? ClampToFloat(phase) : 0.0f, 0};
}

} // namespace

// Phases outside [0, 360) are rare and folded in a second pass. Two lines at a time go through
// the same comparisons, clamps and conversions as ClampToFloat, without a branch a line.
void PhaseSamplesAsMeasured(PhaseSample* out, const double* amplitudes, const double* phases, uint32_t n) {
    ClearUpperVectorHalves();
    if (!phases) {
        for (uint32_t l = 0; l < n; ++l)
            out[l] = PhaseSample{ClampToFloat(amplitudes[l]), 0.0f, 0};
        return;
    }
    bool outside = false;
    uint32_t l = 0;
#if defined(__SSE2__)
    // The loop writes two lines as 18 raw bytes, two floats and one byte each, so any padding or
    // new member would break the offsets below.
    static_assert(sizeof(PhaseSample) == 9, "packed lines");
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m128d smallest = _mm_set1_pd(double(FLT_MIN));
    const __m128d largest = _mm_set1_pd(double(FLT_MAX));
    const __m128d lowest = _mm_set1_pd(-double(FLT_MAX));
    const __m128d zero = _mm_setzero_pd();
    const __m128d turn = _mm_set1_pd(360.0);
    int outsideLanes = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    for (; l + 2 <= n; l += 2) {
        // NaN fails every comparison: its mask clears it to +0, as the test of the magnitude does.
        const __m128d a = _mm_loadu_pd(amplitudes + l);
        const __m128d kept = _mm_and_pd(_mm_cmpge_pd(_mm_and_pd(a, magnitude), smallest), a);
        // max and min take the bound over a value beyond it, as std::max and std::min do.
        const __m128 amplitude = _mm_cvtpd_ps(_mm_min_pd(_mm_max_pd(kept, lowest), largest));
        const __m128d p = _mm_loadu_pd(phases + l);
        const __m128d inside = _mm_and_pd(_mm_cmpge_pd(p, zero), _mm_cmplt_pd(p, turn));
        // The mask has one bit a lane. For phases 10 and 400 it is 1, and 3 ^ 1 = 2 marks the
        // upper lane as outside.
        outsideLanes |= 3 ^ _mm_movemask_pd(inside);
        // Inside the turn a phase needs no clamp to the float range, only the test of its size.
        const __m128 phase = _mm_cvtpd_ps(_mm_and_pd(_mm_and_pd(inside, _mm_cmpge_pd(p, smallest)), p));
        // Interleaved as amplitude, phase, amplitude, phase, so each half is the first 8 bytes of
        // a line. The bytes are copied with memcpy because the second line starts at byte 9, which
        // is not aligned for a float.
        float pairs[4];
        _mm_storeu_ps(pairs, _mm_unpacklo_ps(amplitude, phase));
        unsigned char* line = bytes + size_t(l) * sizeof(PhaseSample);
        std::memcpy(line, pairs, 8);
        line[8] = 0;
        std::memcpy(line + 9, pairs + 2, 8);
        line[17] = 0;
    }
    outside = outsideLanes != 0;
#endif
    for (; l < n; ++l)
        out[l] = LineAsMeasured(amplitudes[l], phases[l], outside);
    if (!outside)
        return;
    // Reads the measured phases again, because the output holds 0 for those outside. A phase of
    // 370 is stored as 10. The output must therefore not overlap the input.
    for (uint32_t k = 0; k < n; ++k)
        if (!InTurn(phases[k]))
            out[k].phase = ClampToFloat(NormalizeAngle360(phases[k]));
}
