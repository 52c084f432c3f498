/*
 * Reads the spectra picked by the machine check, converts them to mm/s or g, feeds them to the
 * machine's analyzer and turns its results into the report. AnalyseMachineData drives this: speeds
 * are tested first, then AddEntries goes through the direction lists, and ReadCellSpectrum fetches
 * and converts one reading at a time. The speed used in the evaluation comes from the stored
 * record or the reference, not from the entry, so missing speeds must be written there before the
 * spectra are read. The tree lock is taken after the speed tests and held until the report is
 * posted.
 */
#include "advisor/run/AdvisorRun.h"

#include "analyser/analysis/RyvelAnalyzerInterpreter.h"
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrPellan.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// What a reading brings before its conversion.
struct RawSpectrum {
    uint64_t time = 0;
    double step = 0;
    double firstLine = 0;
    int32_t window = 0;
    double speed = DBL_MAX;
    std::vector<float> lines;
};

// False for ids of 0 and below, so the markers for "none" and "reference" are not looked up as
// records.
bool ReadStoredRecord(CDataCellSpec* cell, int32_t id, RawSpectrum& raw) {
    DynRecordHeader hdr;
    std::vector<DynSample> samples;
    if (id <= 0 || !cell->LoadDynRecord(id, hdr, samples))
        return false;
    raw.time = hdr.Time;
    raw.step = hdr.DataStep;
    raw.firstLine = hdr.Zoom;
    raw.window = hdr.FFTWindow;
    raw.speed = hdr.Speed;
    // A negative ItemCount counts as 0, and a count above the samples delivered is cut to them:
    // ItemCount 800 with 500 samples gives 500 lines.
    const size_t n = std::min(samples.size(), size_t(std::max(hdr.ItemCount, 0)));
    raw.lines.resize(n);
    for (size_t i = 0; i < n; ++i)
        raw.lines[i] = samples[i].value;
    return true;
}

// Needs entry.reference to be set; ReadCellSpectrum checks that before the call. The lock covers
// the whole copy, so the count and the lines belong together. A null line is read as 0, which
// keeps the later lines at their index and so at their frequency.
void ReadReference(const AdvisorCellEntry& entry, RawSpectrum& raw) {
    const RefSpec& ref = *entry.reference;
    std::lock_guard lock(ref.lines.GetLock());
    raw.time = ref.Time;
    raw.step = ref.StepHz;
    raw.firstLine = ref.FirstLineHz;
    raw.speed = ref.SpeedHz;
    raw.window = entry.cell->GetWindowType(0);
    raw.lines.resize(size_t(ref.lines.GetCount()));
    for (int i = 0; i < ref.lines.GetCount(); ++i)
        raw.lines[size_t(i)] = ref.lines[i] ? ref.lines[i]->fVal : 0.f;
}

// Scales, integrates or derives the lines into the target unit.
bool Convert(const RawSpectrum& raw, const k220::PhysicalUnit& cellUnit, const k220::PhysicalUnit& target,
             SignalAnalysis::MeasurementInput& input, std::vector<double>& buffer) {
    double factor = 1, offset = 0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(cellUnit, target, factor, offset, order))
        return false;
    const bool velocity = k220::UnitsEqual(target, k220::UnitMmPerS);
    buffer.reserve(raw.lines.size());
    // With a step of 0.5 the velocity line at index 3200 (1600.0) is kept and index 3201 ends the
    // loop, so at most 3201 lines remain. Acceleration is not cut.
    for (size_t j = 0; j < raw.lines.size(); ++j) {
        const double f = double(j) * raw.step;
        if (velocity && f > 1600.0)
            break;
        double v = double(raw.lines[j]) * factor;
        // Positive orders divide by the angular frequency (acceleration to velocity is order 1),
        // negative ones multiply. At 50 Hz w is about 314.16, so a scaled line of 314.16 becomes 1
        // with order 1 and about 98696 with order -1. At zero frequency the division has no finite
        // result, so the line is set to 0.
        const double w = 2.0 * std::numbers::pi * (f + raw.firstLine);
        if (order != 0 && !(w > 0))
            v = 0;
        else if (order == 1)
            v /= w;
        else if (order == 2)
            v /= w * w;
        else if (order == -1)
            v *= w;
        else if (order == -2)
            v *= w * w;
        buffer.push_back(v);
    }
    // The input points into the buffer and owns nothing: the buffer must outlive its use and must
    // not be refilled or resized before the evaluation is done.
    input.samples = buffer.data();
    input.range.SetAxis(int32_t(buffer.size()), raw.step, 0);
    input.time = platform::TicksToFileTime(raw.time);
    input.speed = raw.speed == DBL_MAX ? 0.0 : raw.speed;
    input.window = raw.window == 2 ? 0 : 1;
    return true;
}

QString MachinePath(const AdvisorMachine& machine) {
    return GetTreeItemPath(machine.machine, false);
}

void MachineLine(AdvisorRunContext& ctx, const AdvisorMachine& machine, const QString& text) {
    ctx.AppendLine(FormatString(u"\r\n%s: %s", g_strPellan.MachineName, MachinePath(machine)));
    ctx.AppendLine(text);
}

CBranch* ExistingPoint(I_Db* db, uint32_t id) {
    return db && id != 0 ? db->FindTreeItem(int32_t(id)) : nullptr;
}

} // namespace

// Fills what does not depend on the reading; ReadCellSpectrum adds samples, axis, time, speed and
// window. Both e.cell and point.point are dereferenced and must be set. ValidatePoint adds no
// directions to a point without a branch, so such a point brings no entries here.
SignalAnalysis::MeasurementInput MakeSpectrumInput(const AdvisorCellEntry& e, const AdvisorPoint& point,
                                                   int32_t direction, bool velocity,
                                                   const AdvisorSettings& s) {
    const double warning = velocity ? point.velWarning : point.accWarning;
    const double danger = velocity ? point.velDanger : point.accDanger;
    SignalAnalysis::MeasurementInput input;
    input.cellId = e.cell->GetId();
    input.pointId = point.point->GetId();
    input.pointName = point.point->GetName();
    input.direction = direction;
    input.limits = SignalAnalysis::DefaultIndicatorLimits();
    input.limits.warning = warning;
    input.limits.danger = danger;
    input.limits.reference = danger;
    input.limits.spare = 1.0;
    input.speedRatio = 1.0;
    input.harmonicCount = s.harmonics;
    input.carpetHalfWidth = 500.0;
    input.peakWidth = 3;
    input.speedTolerance = s.speedtolerhz;
    input.speedSearchLimit = s.speedSearchLimit;
    return input;
}

// Expects bare \n line ends. One trailing line end is dropped first, so "a\nb\n" becomes "a\r\nb".
QString AdvisorReportText(QString report) {
    if (report.endsWith(QLatin1Char('\n')))
        report.chop(1);
    report.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return report;
}

namespace {

// Adds the last and the previous reading of every entry of the list; true when any was read.
bool AddEntries(AdvisorMachine& machine, AdvisorRunContext& ctx, const AdvisorPoint& point, int32_t direction,
                const std::vector<AdvisorCellEntry>& list, bool velocity) {
    bool found = false;
    const k220::PhysicalUnit& unit = velocity ? k220::UnitMmPerS : k220::UnitG;
    for (const AdvisorCellEntry& e : list) {
        if (ctx.IsClosing() || !e.cell)
            return found;
        // One input and one buffer serve both readings. The second read overwrites speed, time and
        // samples, so the last reading has to be evaluated before it.
        SignalAnalysis::MeasurementInput input =
            MakeSpectrumInput(e, point, direction, velocity, ctx.settings);
        ctx.AppendTrendLine(FormatString(velocity ? u"%s VEL" : u"%s ACC", point.point->GetName()));
        std::vector<double> buffer;
        if (e.lastId != 0 && ReadCellSpectrum(e, input, buffer, unit, 0)) {
            if (velocity)
                machine.evaluation.EvaluateVelocity(input, true);
            else
                machine.evaluation.EvaluateAcceleration(input, true);
            ctx.AppendTrendLine(FormatString(
                u"   Last: %s", FormatMsTime(FileTimeToMs(platform::FileTimeToTicks(input.time)), false)));
            found = true;
        }
        if (ReadCellSpectrum(e, input, buffer, unit, 1)) {
            if (velocity)
                machine.evaluation.EvaluateVelocity(input, false);
            else
                machine.evaluation.EvaluateAcceleration(input, false);
            ctx.AppendTrendLine(FormatString(
                u"   Ref: %s", FormatMsTime(FileTimeToMs(platform::FileTimeToTicks(input.time)), false)));
            found = true;
        }
    }
    return found;
}

// The report must not clear the machine past what the spectra could show: points with spectra
// but no acceleration reading for their bearing, and points in alarm.
void NoteWhatWasNotAssessed(const AdvisorMachine& machine, I_Db* db,
                            SignalAnalysis::AnalyzerResults& results) {
    for (const AdvisorPoint& point : machine.points) {
        if (!point.point)
            continue;
        if (!point.directions.empty() && !results.bearings.count(point.point->GetId()))
            results.unassessedBearings.push_back(point.point->GetName());
        // A cell of the point above the "ok" level (rank 1) puts the point in alarm.
        std::vector<CDataCell*> cells;
        point.point->CollectCells(cells);
        // A severity id that cannot be found does not count as an alarm, and without a database no
        // point is listed as alarmed. A point can land in both lists.
        const bool alarm = db && std::any_of(cells.begin(), cells.end(), [db](CDataCell* cell) {
                               SeverityRec level;
                               return db->FindSeverityLevel(cell->GetSeverityId(), level) && level.Severity > 1;
                           });
        if (alarm)
            results.alarmPoints.push_back(point.point->GetName());
    }
}

} // namespace

// A which of 0 takes the last reading, other values the previous one, where previousId decides: 0
// nothing, -1 the reference, above 0 a stored record. The buffer is cleared first, so after a
// false the samples set by an earlier call must not be used.
bool ReadCellSpectrum(const AdvisorCellEntry& entry, SignalAnalysis::MeasurementInput& input,
                      std::vector<double>& buffer, const k220::PhysicalUnit& target, int which,
                      double* firstLineHz) {
    buffer.clear();
    if (!entry.cell)
        return false;
    RawSpectrum raw;
    input.isReference = 0;
    if (which == 0) {
        if (!ReadStoredRecord(entry.cell, entry.lastId, raw))
            return false;
    } else if (entry.previousId == 0) {
        return false;
    } else if (entry.previousId == -1) {
        if (!entry.reference)
            return false;
        ReadReference(entry, raw);
        input.isReference = 1;
    } else if (!ReadStoredRecord(entry.cell, entry.previousId, raw)) {
        return false;
    }
    // Convert does not put the frequency of the first line into the input, so callers that need it
    // get it here. It is written even if the conversion then fails.
    if (firstLineHz)
        *firstLineHz = raw.firstLine;
    return Convert(raw, entry.cell->GetUnit(), target, input, buffer);
}

// An invalid value prints as "---", and a value of 40 at a known point as "Unbal : 40% (path)". If
// the point cannot be found, its id is printed in place of the value.
QString FormatFaultValueLine(const QString& label, const SignalAnalysis::IndicatorRecord& value, I_Db* db) {
    if (!value.current.valid)
        return FormatString(u"%s : ---\r\n", label);
    if (CBranch* point = ExistingPoint(db, value.pointId))
        return FormatString(u"%s : %g%% (%s)\r\n", label, value.current.value, GetTreeItemPath(point, false));
    return FormatString(u"%s : %d point not found\r\n", label, int32_t(value.pointId));
}

QString FormatConditionBlock(const QString& title, const SignalAnalysis::ConditionRecord& record, I_Db* db) {
    using namespace SignalAnalysis;
    QString text = title + QStringLiteral("\r\n");
    text += FormatFaultValueLine(QStringLiteral("Machine"), record.indicators[IndicatorMachine], db);
    text += FormatFaultValueLine(QStringLiteral("Unbal"), record.indicators[IndicatorUnbalance], db);
    text += FormatFaultValueLine(QStringLiteral("Loos"), record.indicators[IndicatorLooseness], db);
    text += FormatFaultValueLine(QStringLiteral("Misal"), record.indicators[IndicatorMisalignment], db);
    text += FormatFaultValueLine(QStringLiteral("Other"), record.indicators[IndicatorOtherFault], db);
    return text;
}

QString FormatBearingValueLine(const QString& label, const SignalAnalysis::ConditionValue& value, I_Db* db) {
    QString suffix;
    if (CBranch* point = ExistingPoint(db, value.pointId))
        suffix = QStringLiteral(" Pt:") + GetTreeItemPath(point, false);
    if (value.value == DBL_MAX)
        return FormatString(u"%s : --", label) + suffix;
    return FormatString(u"%s : %g", label, value.value) + suffix;
}

void AnalyseMachineData(AdvisorMachine& machine, AdvisorRunContext& ctx, bool& askHint) {
    using namespace SignalAnalysis;
    askHint = false;
    ctx.AppendLine(QString());
    // A result of 0 (spectrum could not be read) skips the test of the previous readings, a 1 (no
    // speed given) does not. The analysis goes on in both cases.
    int speeds = TestSpeeds(machine, ctx, 0);
    if (speeds != 0 && !ctx.IsClosing())
        speeds = TestSpeeds(machine, ctx, 1);
    if (ctx.IsClosing())
        return;
    // Locked only now: TestSpeeds may wait for the user's answer, and the tree must not stay
    // locked meanwhile. SetAllSpeeds takes the lock for itself.
    std::unique_lock lock = ctx.db->LockTree();
    if (speeds == 0)
        MachineLine(ctx, machine, g_strPellan.SpeedWasNotDefined);
    ctx.AppendTrendLine(FormatString(u"Actual date : %s", FormatMsTime(machine.analysisTime, false)));

    bool found = false;
    for (const AdvisorPoint& point : machine.points)
        for (const auto& [code, d] : point.directions) {
            if (ctx.IsClosing())
                return;
            // The call stands left of the "or", so it runs even when something was already found;
            // swapped, the first hit would keep all further lists from being evaluated.
            found = AddEntries(machine, ctx, point, code, d.velocity, true) || found;
            found = AddEntries(machine, ctx, point, code, d.acceleration, false) || found;
        }
    if (!found) {
        MachineLine(ctx, machine, g_strPellan.NoDataWereFoundMachineWontBeAnalysed);
        return;
    }

    AnalyzerResults results = machine.evaluation.TakeResults();
    results.machineName = MachinePath(machine);
    ctx.PostDebugLine(FormatConditionBlock(QStringLiteral("VEL - PREV"), results.previous, ctx.db));
    ctx.PostDebugLine(FormatConditionBlock(QStringLiteral("VEL - CURRENT"), results.current, ctx.db));
    ctx.PostDebugLine(FormatString(u"Bearing :%d values", int32_t(results.bearings.size())));
    for (const auto& [id, pair] : results.bearings) {
        if (!ExistingPoint(ctx.db, uint32_t(id))) {
            ctx.PostDebugLine(FormatString(u"Bearing : %d point not found", id));
            continue;
        }
        ctx.PostDebugLine(FormatBearingValueLine(QStringLiteral("PREV Acc g"),
                                                 pair.first.values[ValueOverallAcceleration], ctx.db));
        ctx.PostDebugLine(FormatBearingValueLine(QStringLiteral("CUR Acc g"),
                                                 pair.second.values[ValueOverallAcceleration], ctx.db));
        ctx.PostDebugLine(
            FormatBearingValueLine(QStringLiteral("PREV AccMed g"), pair.first.values[ValueCarpet], ctx.db));
        ctx.PostDebugLine(
            FormatBearingValueLine(QStringLiteral("CUR AccMed g"), pair.second.values[ValueCarpet], ctx.db));
    }

    // Must run before the interpreter reads the results, since it adds the unassessed bearings and
    // the points in alarm to them.
    NoteWhatWasNotAssessed(machine, ctx.db, results);
    const int32_t minChange = 50;
    RyvelAnalyzerInterpreter interpreter(results, &minChange);
    bool hint = false;
    ctx.PostAdvisorText(AdvisorReportText(interpreter.Interpret(&hint)));
    askHint = hint;
}
