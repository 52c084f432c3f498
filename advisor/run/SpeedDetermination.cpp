/*
 * Looks for missing running speeds before the analysis: a gap is filled from another cell of the
 * machine or by asking the user. TestSpeeds handles one kind of reading per call, 0 for the last
 * and 1 for the previous, and passes a machine speed to SetAllSpeeds, which scales it for each
 * cell and writes it to the entry and to the stored record or reference. Speeds travel between
 * cells through the machine speed, divided by the factor of the source cell and multiplied by that
 * of the target.
 */
#include "advisor/run/AdvisorRun.h"

#include "controls/PellanSpeedDlg.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <cfloat>

namespace {

double SpeedOf(const AdvisorCellEntry& e, int which) {
    return which == 0 ? e.lastSpeed : e.previousSpeed;
}
double OverallOf(const AdvisorCellEntry& e, int which) {
    return which == 0 ? e.lastOverall : e.previousOverall;
}
int32_t IdOf(const AdvisorCellEntry& e, int which) {
    return which == 0 ? e.lastId : e.previousId;
}
// The factor from the machine to the cell; a factor that is not above 0 cannot carry a speed.
double FactorOf(const AdvisorCellEntry& e) {
    return e.cell ? e.cell->GetSpeedFactorToMachine() : 0.0;
}

// The velocity entry of a radial or undefined direction with the highest overall value of the
// kind; on equal values the later one.
const AdvisorCellEntry* HighestOverall(const AdvisorMachine& machine, int which, bool withSpeed) {
    // The pointer leads into the machine's lists and is valid as long as they are not changed. A
    // result has a factor above 0, hence also a cell, so callers may divide by FactorOf without a
    // test.
    const AdvisorCellEntry* best = nullptr;
    for (const AdvisorPoint& point : machine.points)
        for (const auto& [code, d] : point.directions) {
            if (code == kAdvisorAxial)
                continue;
            for (const AdvisorCellEntry& e : d.velocity) {
                if (IdOf(e, which) == 0)
                    continue;
                if (withSpeed && !IsDefinedSpeed(SpeedOf(e, which)))
                    continue;
                if (!(FactorOf(e) > 0))
                    continue;
                if (!best || OverallOf(e, which) >= OverallOf(*best, which))
                    best = &e;
            }
        }
    return best;
}

void SetAllSpeeds(AdvisorMachine& machine, AdvisorRunContext& ctx, int which, double machineSpeed) {
    std::unique_lock lock = ctx.db->LockTree();
    for (AdvisorPoint& point : machine.points)
        SetPointSpeeds(point, ctx, which, machineSpeed);
}

// The request answered with a defined speed; "Unknown" and cancelling give none.
bool AskSpeed(AdvisorRunContext& ctx, PellanSpeedRequest& request, double& speed) {
    if (ctx.IsClosing())
        return false;
    // Closing may begin while the request is open, so it is tested again afterwards. A result left
    // at its initial 0 counts as no answer.
    ctx.RequestSpeed(request);
    if (ctx.IsClosing() || !IsDefinedSpeed(request.result))
        return false;
    speed = request.result;
    return true;
}

} // namespace

// Fills gaps alone: a speed that is already defined is kept. Takes no lock itself; SetAllSpeeds
// holds the tree lock around it. A machine speed of 25 and a factor of 2.5 give the cell 62.5.
void SetPointSpeeds(AdvisorPoint& point, AdvisorRunContext& ctx, int which, double machineSpeed) {
    for (auto& [code, d] : point.directions) {
        (void)code;
        for (AdvisorCellEntry& e : d.velocity) {
            if (IsDefinedSpeed(SpeedOf(e, which)) || !e.cell || IdOf(e, which) == 0)
                continue;
            const double speed = e.cell->GetSpeedFactorToMachine() * machineSpeed;
            // A zero gear ratio or an unknown speed must not reach the records.
            if (!IsDefinedSpeed(speed) || ctx.IsClosing())
                continue;
            (which == 0 ? e.lastSpeed : e.previousSpeed) = speed;
            // Setting the entry alone would not do, because ReadCellSpectrum takes the speed from
            // the stored record or the reference.
            const int32_t id = IdOf(e, which);
            if (id > 0) {
                e.cell->SetDynRecordSpeed(id, speed);
            } else if (id == -1 && e.reference) {
                e.reference->SpeedHz = speed;
                e.cell->SaveRefXml(*e.reference);
                // A stored record within 100 ms of the reference's time gets the same speed, so
                // the two do not differ.
                const double refMs = FileTimeToMs(e.reference->Time);
                int32_t near = 0;
                if (e.cell->FindRecordInTimeRange(refMs - 100.0, refMs + 100.0, near) && near > 0)
                    e.cell->SetDynRecordSpeed(near, speed);
            }
        }
    }
}

// Returns 3 when the speeds are defined or a machine speed was spread, 1 when none was given, and
// 0 when the spectrum for the question could not be read. After a 3, a cell whose factor is not
// above 0 may still have no speed.
int TestSpeeds(AdvisorMachine& machine, AdvisorRunContext& ctx, int which) {
    ctx.PostDebugLine(which == 0 ? QStringLiteral("Testing speeds.. last")
                                 : QStringLiteral("Testing speeds.. ref"));
    bool allDefined = true;
    for (const AdvisorPoint& point : machine.points)
        for (const auto& [code, d] : point.directions) {
            (void)code;
            // A cell without a previous reading has no speed to miss.
            for (const AdvisorCellEntry& e : d.velocity)
                allDefined = allDefined && (IdOf(e, which) == 0 || IsDefinedSpeed(SpeedOf(e, which)));
        }
    if (allDefined) {
        ctx.PostDebugLine(QStringLiteral("All required measurements have defined speed"));
        return 3;
    }
    ctx.PostDebugLine(QStringLiteral("Some of cells measurements does not have defined speed"));

    if (const AdvisorCellEntry* e = HighestOverall(machine, which, true)) {
        ctx.PostDebugLine(FormatString(u"Highest TOT with speed was found in Cell :%s Rec:%d Speed:%g",
                                       GetTreeItemPath(e->cell, true), IdOf(*e, which), SpeedOf(*e, which)));
        // A cell turning at 50 with factor 2 gives a machine speed of 25, and a cell with factor 4
        // then gets 100.
        const double machineSpeed = SpeedOf(*e, which) / FactorOf(*e);
        SetAllSpeeds(machine, ctx, which, machineSpeed);
        return 3;
    }

    PellanSpeedRequest request;
    request.mode = uint32_t(which);
    request.machine = machine.machine;
    request.lineStep = 1.0;
    request.firstLine = 0.0;
    request.topFrequency = 200.0;
    request.result = 0;
    if (const AdvisorCellEntry* found = HighestOverall(machine, which, false)) {
        const AdvisorCellEntry e = *found;
        const QString path = GetTreeItemPath(e.cell, true);
        ctx.PostDebugLine(
            FormatString(u"Highest TOT without speed was found in Cell :%s Rec:%d", path, IdOf(e, which)));
        SignalAnalysis::MeasurementInput input;
        // Fixed limits are enough here, because the speed candidates are all that is taken from
        // the result.
        input.cellId = e.cell->GetId();
        input.pointId = 0;
        input.direction = 0;
        input.limits.warning = 1.0;
        input.limits.danger = 2.0;
        input.limits.reference = 2.0;
        input.limits.spare = 1.0;
        input.harmonicCount = ctx.settings.harmonics;
        input.speedTolerance = ctx.settings.speedtolerhz;
        input.speedSearchLimit = ctx.settings.speedSearchLimit;
        std::vector<double> amplitudes;
        double firstLine = 0;
        bool read = false;
        {
            // The lock ends with this block, so that the tree is free while the user is asked
            // below.
            std::unique_lock lock = ctx.db->LockTree();
            read = ReadCellSpectrum(e, input, amplitudes, k220::UnitMmPerS, which, &firstLine);
            if (read)
                request.candidates = machine.evaluation.CheckInput(input).speedCandidates;
        }
        if (!read) {
            ctx.PostDebugLine(FormatString(u"Cell :%s Rec:%d spectrum cannot be read", path, IdOf(e, which)));
            return 0;
        }
        request.cell = e.cell;
        request.spectrum = amplitudes;
        request.lineStep = input.range.step;
        request.firstLine = firstLine;
        double chosen = 0;
        if (!AskSpeed(ctx, request, chosen)) {
            ctx.PostDebugLine(FormatString(u"Err Get speed Cell :%s Rec:%d", path, IdOf(e, which)));
            return 1;
        }
        ctx.PostDebugLine(FormatString(u"Speed se to %g", chosen));
        // The answer is the speed of the cell in the request, so it is divided by that cell's
        // factor. Further down no cell is involved, and the answer is taken as the machine speed
        // itself.
        SetAllSpeeds(machine, ctx, which, chosen / FactorOf(e));
        return 3;
    }

    ctx.PostDebugLine(QStringLiteral("Highest TOT radial/undef was not found - user input"));
    double chosen = 0;
    if (!AskSpeed(ctx, request, chosen)) {
        ctx.PostDebugLine(QStringLiteral("Err Get speed"));
        return 1;
    }
    SetAllSpeeds(machine, ctx, which, chosen);
    return 3;
}
