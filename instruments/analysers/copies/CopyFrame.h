#pragma once

// What every copy of an analyser measurement into a data cell shares: the status check of a
// measured entry, the commit guard and record loop of the copies that store dynamic records,
// and the small mappings of analyser codes.
#include "analyser/MeasDefinition.h"
#include "analyser/project/RecordIndex.h"
#include "core/NumericUtils.h"
#include "instruments/analysers/TransferMessage.h"
#include "platform/WinTime.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

class CBranch;
class CDataCell;
class I_TreeItem;
class I_Db;
class I_InfoWnd;
struct DynRecordIndexEntry;

namespace k220 {
class DataBuffer;
}

// The tick count of an entry's time stamp.
inline uint64_t EntryTicks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A failure of the copy itself (level 2).
inline void AppendCopyFailure(TransferMessageList& messages, const QString& text, CDataCell* cell) {
    messages.push_back(TransferMessage{2, text, cell});
}

// "<prefix> : data type mismatch (<setup's type> - <cell's type>)" (level 2).
void AppendTypeMismatch(TransferMessageList& messages, const QString& prefix, int32_t setupType, CDataCell* cell);

// The conversion of measured values into the cell's unit: cell value = factor x value + offset,
// `order` integration steps apart (negative: derivations).
struct UnitConversion {
    double factor = 1.0;
    double offset = 0.0;
    int32_t order = 0;
};
// The definition's unit into the cell's; false with the copy's level-2 message when the
// definition has none (`noUnitText`) or the units do not convert ("<prefix> : unit mismatch").
// `integrate` also accepts units one or two integration or derivation steps apart.
bool ConvertMeasuredUnit(const k220::MeasDefinition& definition, CDataCell* cell, bool integrate,
                         const QString& noUnitText, const QString& prefix, TransferMessageList& messages,
                         UnitConversion& conversion);

// Status word groups of a measured entry, in the order they are tested.
enum class EntryStatusGroup { None, Icp, Overload, HighSpeed, LowSpeed, Other };
EntryStatusGroup GetEntryStatusGroup(uint32_t status);
inline bool IsIcpStatus(uint32_t status) {
    return GetEntryStatusGroup(status) == EntryStatusGroup::Icp;
}

// The program setting that keeps ICP entries (stored and marked) instead of dropping them.
bool RouteSavesIcp();

// Appends at most one message for the entry's status word; nothing for 0.
void CheckEntryStatus(k220::RecordEntry entry, QString name, TransferMessageList& messages, CDataCell* cell);
// Whether an entry with this status word is stored: 0, or ICP while the setting keeps those.
bool EntryStatusKeeps(uint32_t status);

// Holds a transaction on the database for one record copy: begins one when none is open,
// commits and reopens every 100 store attempts, and at its end commits what it began. A commit
// that fails rolls back what it could not keep; the thread's innermost CCommitWatch hears of it.
class CDbCommiter {
public:
    explicit CDbCommiter(I_Db* db);
    CDbCommiter(const CDbCommiter&) = delete;
    CDbCommiter& operator=(const CDbCommiter&) = delete;
    virtual ~CDbCommiter();

    // One store attempt, successful or not.
    void Stored();
    // Commits now what the guard began; false when this or an earlier commit of it failed.
    bool Finish();
    // Why a commit failed; empty while none did.
    const QString& Failure() const { return m_failure; }

private:
    void Commit();

    bool m_beganOutside = false;
    bool m_finished = false;
    I_Db* m_db = nullptr; // not owned
    int m_count = 0;
    QString m_failure;
};

// For one store of many items on this thread: whether a commit of the copies' guards failed,
// which took with it what the caller's transaction held. Nests.
class CCommitWatch {
public:
    CCommitWatch();
    ~CCommitWatch();
    CCommitWatch(const CCommitWatch&) = delete;
    CCommitWatch& operator=(const CCommitWatch&) = delete;

    bool Failed() const { return !m_failure.isEmpty(); }
    // Why the first failed commit failed.
    const QString& Failure() const { return m_failure; }
    static void NoteFailure(const QString& failure);

private:
    CCommitWatch* m_previous;
    QString m_failure;
};

// "<prefix> : <why the commit failed>" (level 2).
void AppendCommitFailure(TransferMessageList& messages, const QString& prefix, const CDbCommiter& guard,
                         CDataCell* cell);

// The progress of a copy over its entries: each step shows the share reached and the cell's
// path, moving evenly from start to end. Nothing without a sink.
class CopyProgress {
public:
    CopyProgress(I_InfoWnd* sink, CDataCell& cell, double start, double end, uint32_t count);
    void Step();

private:
    I_InfoWnd* m_sink = nullptr; // not owned
    CDataCell& m_cell;
    double m_current = 0;
    double m_step = 0;
    QString m_path;
};

// The entries of a record copy after its checks: progress, status check, the duplicate test
// against the cell's index of before the copy, the store and the commits. The store appends its
// own failure message. 1, or 0 with a message when a commit failed (the copy stops there).
using StoreEntryFn = std::function<void(uint32_t index, const k220::RecordEntry& entry)>;
// A copy's own test before the duplicate test: false passes the entry over.
using EntryFilterFn = std::function<bool(const k220::RecordEntry& entry)>;
int RunRecordCopy(k220::DataBuffer& buffer, CDataCell& cell, const QString& statusName,
                  const DynRecordIndexEntry* index, uint64_t indexCount, I_InfoWnd* progress, double start,
                  double end, TransferMessageList& messages, const StoreEntryFn& store,
                  const EntryFilterFn& filter = {});

// For one read of many measured items on this thread (a walked route read back): the copies of
// the cells below one branch share one look-up of their speed ratio instead of one a copy. The
// ratio comes from the program's own tree, which the read does not change; the next read looks
// again. Nests.
class CSpeedRatioScope {
public:
    CSpeedRatioScope();
    ~CSpeedRatioScope();
    CSpeedRatioScope(const CSpeedRatioScope&) = delete;
    CSpeedRatioScope& operator=(const CSpeedRatioScope&) = delete;

    // The cell's CDataCell::GetSpeedRatioToMachine: kept for its parent by this thread's innermost
    // scope, looked up afresh without one.
    static double RatioOf(const CDataCell& cell);

private:
    CSpeedRatioScope* m_previous;
    // The ratio depends on the cell's parent alone.
    std::unordered_map<const I_TreeItem*, double> m_ratios;
    // Each machine's tacho branch, a search of the machine's whole tree, for all its parents.
    std::unordered_map<CBranch*, CBranch*> m_tachos;
};

// The cell's speed of a measured machine speed, as CDataCell::MachineSpeedToCellSpeed gives it,
// for every entry of one copy: the speed ratio, a search of the machine's tree for its tacho, is
// looked up once, at the first entry that needs it.
class CellSpeedOfMachine {
public:
    explicit CellSpeedOfMachine(const CDataCell& cell) : m_cell(cell) {}
    double operator()(double machineHz);

private:
    const CDataCell& m_cell;
    double m_ratio = 1.0;
    bool m_ratioKnown = false;
};

// The float of a stored sample: NaN and values below the smallest normal float give 0, values
// beyond the largest float give that float with their sign. Inline: it runs once a stored line.
// NaN fails the magnitude test, so the clamp that follows sees no NaN.
inline float ClampToFloat(double x) {
    const double kept = std::fabs(x) >= double(FLT_MIN) ? x : 0.0;
    return static_cast<float>(std::min(std::max(kept, -double(FLT_MAX)), double(FLT_MAX)));
}

struct PhaseSample;

// The lines of a spectrum as measured, each amplitude and phase through ClampToFloat, with their
// phases (folded into [0, 360)) or, without `phases`, with phase 0.
void PhaseSamplesAsMeasured(PhaseSample* out, const double* amplitudes, const double* phases, uint32_t n);

// The record's window code of a spectral definition: 1 without a window.
int MapWindowCode(const k220::MeasDefinition& definition);

// The index of an octave range code in the frequency range list; false for an unknown code
// (the index is then 1).
bool MapOctaveRangeCode(int32_t code, int32_t& index);

// Exact, case-sensitive membership.
bool NameListContains(QString text, const QStringList& list);
