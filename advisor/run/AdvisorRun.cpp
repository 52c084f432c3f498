/*
 * Runs the advisor in two passes over the chosen machines, with the user's decision between them.
 * The first pass finds each machine's analysis time, collects its points and limits, has the
 * points validated and sums up the findings in a result code and remarks. Machines with data are
 * kept, and the worst code decides what the user is asked. The second pass clears the report and
 * analyses the kept machines, using the points, limits and times that the first pass stored in
 * them. The closing flag is tested between machines, so a closing dialog ends the run early.
 */
#include "advisor/run/AdvisorRun.h"

#include "advisor/AdvisorPending.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPellan.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <memory>

namespace {

// The points of the set in the machine's order, so that a remark reads the same every time.
QString PointList(const AdvisorMachine& machine, const AdvisorPointSet& set) {
    QStringList names;
    for (const AdvisorPoint& point : machine.points)
        if (set.count(point.point))
            names << point.point->GetName();
    return names.join(QStringLiteral(", "));
}

// Adds one line for a set that is not empty. With points A and B, "Check {pointlist}" becomes
// "Check A, B", while a text without the placeholder, "Check", becomes "Check(A, B)".
void AddPointListRemark(const AdvisorMachine& machine, QString& remarks, int& result, const QString& text,
                        const AdvisorPointSet& set) {
    if (set.empty())
        return;
    // Missing limits outrank remarks, so that code is never lowered here.
    if (result != kCheckLimitsMissing)
        result = kCheckRemarks;
    if (!remarks.isEmpty())
        remarks += QStringLiteral("\r\n");
    const QString list = PointList(machine, set);
    const QString placeholder = QStringLiteral("{pointlist}");
    if (text.contains(placeholder))
        remarks += QString(text).replace(placeholder, list);
    else
        remarks += text + QStringLiteral("(") + list + QStringLiteral(")");
}

void MachineNameLine(AdvisorRunContext& ctx, const CBranch* machine) {
    ctx.AppendLine(FormatString(u"\r\n%s: %s", g_strPellan.MachineName, machine->GetName()));
}

// The analysis time by the date choice; false when the machine has no data for it.
bool FindAnalysisTime(const std::vector<CDataCellSpec*>& cells, const AdvisorDateChoice& choice,
                      double& time) {
    bool found = false;
    time = 0;
    // Mode 1 takes the latest reading up to the end of the chosen day over all the cells. With
    // readings on the 3rd, 10th and 20th and the 12th chosen, the time is that of the 10th.
    if (choice.mode == 1) {
        SYSTEMTIME day = choice.date;
        SetTimeToDayEnd(day);
        const double limit = SystemTimeToMs(day);
        for (CDataCellSpec* cell : cells) {
            std::unique_ptr<DynRecordIndexEntry[]> headers;
            uint64_t count = 0;
            if (!cell->GetRecordIndexByTime(headers, count) || count == 0 || !headers)
                continue;
            // Set before the dates are compared, so a machine whose records are all later than the
            // chosen day still counts as having data and gets the substitute time below.
            found = true;
            for (uint64_t i = 0; i < count; ++i) {
                const double t = FileTimeToMs(headers[i].Header.Time);
                // Ending the loop here relies on the index being in ascending time order.
                if (t > limit)
                    break;
                if (t > time)
                    time = t;
            }
        }
        // No record before the date: a day on which no cell has a reading.
        if (time == 0) {
            SYSTEMTIME start{};
            start.wYear = 2000;
            start.wMonth = 1;
            start.wDay = 1;
            time = SystemTimeToMs(start);
        }
    } else if (choice.mode == 2) {
        // Mode 2 keeps the chosen time itself as the result. The cells only answer whether one of
        // them has data between the start of that day and that time, and the first that does ends
        // the search.
        time = SystemTimeToMs(choice.date);
        double from = time;
        StartOfDayMs(from);
        for (CDataCellSpec* cell : cells)
            if (cell->HasDataInRangeMs(from, time, true)) {
                found = true;
                break;
            }
    } else {
        // The remaining mode takes the newest reading, but only from cells whose unit converts to
        // g or mm/s; a newer reading of another quantity, such as a temperature, does not move the
        // time.
        for (CDataCellSpec* cell : cells) {
            const k220::PhysicalUnit unit = cell->GetUnit();
            if (!CanConvertUnits(unit, k220::UnitG) && !CanConvertUnits(unit, k220::UnitMmPerS))
                continue;
            std::unique_ptr<DynRecordIndexEntry[]> headers;
            uint64_t count = 0;
            if (!cell->GetRecordIndexByTime(headers, count) || count == 0 || !headers)
                continue;
            found = true;
            const double t = FileTimeToMs(headers[count - 1].Header.Time);
            if (t > time)
                time = t;
        }
    }
    return found;
}

// Copies the point's own limits of one kind and updates the machine's limits, which later serve
// points that have none. A point without limits is left as it is.
void CheckLimits(CBranch* branch, AdvisorPoint& point, AdvisorCheckResult& result, bool velocity) {
    int32_t mode = 0;
    double warning = 0, danger = 0;
    const bool exists = velocity ? branch->GetAdvVelLimits(mode, warning, danger)
                                 : branch->GetAdvAccLimits(mode, warning, danger);
    if (!exists)
        return;
    (velocity ? point.velWarning : point.accWarning) = warning;
    (velocity ? point.velDanger : point.accDanger) = danger;
    // With a warning of 1.0, a danger of 5.0 still passes and 5.1 is noted as too wide.
    if (danger > 5 * warning)
        (velocity ? result.velLimitsWide : result.accLimitsWide).insert(branch);
    double& machineWarning = velocity ? result.velWarning : result.accWarning;
    double& machineDanger = velocity ? result.velDanger : result.accDanger;
    // The machine takes warning and danger as a pair from the point with the highest danger:
    // points with 2/4 and 3/3.5 give 2/4, not 3/4. For equal dangers the first point's pair stays.
    if (danger > machineDanger) {
        machineWarning = warning;
        machineDanger = danger;
    }
}

} // namespace

// Expects a fresh machine and result, because points are appended and limits only ever raised.
// Limits are settled before the validation, and the validation fills the sets from which the
// remarks are built.
int CheckMachine(AdvisorMachine& machine, AdvisorRunContext& ctx, AdvisorCheckResult& result) {
    CBranch* branch = machine.machine;
    // Held until the function returns, so the validation of the points also runs under the tree
    // lock.
    std::unique_lock lock = ctx.db->LockTree();
    std::vector<CDataCell*> all;
    branch->CollectCells(all);
    std::vector<CDataCellSpec*> cells;
    for (CDataCell* cell : all)
        if (auto* spec = dynamic_cast<CDataCellSpec*>(cell))
            cells.push_back(spec);

    double time = 0;
    if (!FindAnalysisTime(cells, ctx.dateChoice, time)) {
        MachineNameLine(ctx, branch);
        ctx.AppendLine(g_strPellan.NoDataWereFoundMachineWontBeAnalysed);
        return kCheckNoData;
    }
    // In every date mode the time moves to the end of its day, and the validation receives that
    // value.
    EndOfDayMs(time);
    machine.analysisTime = time;

    std::vector<I_DB_TreeItem*> points;
    branch->CollectMeasuringPointsBelow(points);
    for (I_DB_TreeItem* item : points) {
        auto* pointBranch = dynamic_cast<CBranch*>(item);
        if (!pointBranch)
            continue;
        AdvisorPoint point;
        point.point = pointBranch;
        CheckLimits(pointBranch, point, result, false);
        CheckLimits(pointBranch, point, result, true);
        machine.points.push_back(std::move(point));
    }

    int code = kCheckReady;
    QString remarks;
    // One zero among the four values is enough for the missing-limits code, but the fixed values
    // replace only the kind concerned, and always as a pair: 0/3 for acceleration becomes 1.0/2.0
    // while valid velocity limits stay.
    if (result.accWarning == 0 || result.accDanger == 0 || result.velWarning == 0 || result.velDanger == 0) {
        remarks = g_strPellan.NoLimitsWereDefined2;
        code = kCheckLimitsMissing;
        if (result.accWarning == 0 || result.accDanger == 0) {
            result.accWarning = 1.0;
            result.accDanger = 2.0;
        }
        if (result.velWarning == 0 || result.velDanger == 0) {
            result.velWarning = 2.8;
            result.velDanger = 4.5;
        }
    }
    // Must follow the fixed values above, so that no point enters the validation with a warning of
    // 0. The pair is replaced together: a point with 0/3 on a machine with 2/4 gets 2/4.
    for (AdvisorPoint& point : machine.points) {
        if (point.accWarning == 0) {
            point.accWarning = result.accWarning;
            point.accDanger = result.accDanger;
        }
        if (point.velWarning == 0) {
            point.velWarning = result.velWarning;
            point.velDanger = result.velDanger;
        }
    }
    // This notice goes straight to the report and not into the remarks, so wide limits alone raise
    // the code without printing the machine's name.
    if (!result.accLimitsWide.empty() || !result.velLimitsWide.empty()) {
        ctx.AppendLine(g_strPellan.LimitsWarning);
        if (code != kCheckLimitsMissing)
            code = kCheckRemarks;
    }
    for (AdvisorPoint& point : machine.points) {
        if (ctx.IsClosing())
            break;
        ValidatePoint(point, ctx, result, machine.analysisTime);
    }
    // From here on the sets filled by ValidatePoint become remarks; the order of the calls is the
    // order of the lines.
    AddPointListRemark(machine, remarks, code, g_strPellan.DirectionNotDefinedAdvise2,
                       result.directionUndefined);
    AddPointListRemark(machine, remarks, code, g_strPellan.ReferenceSpectrumWasNotDefinedUsingOldOne2,
                       result.referenceMissing);
    AddPointListRemark(machine, remarks, code, g_strPellan.NoAccSpecFoundBearingAnalysisNotAvailable2,
                       result.noAccSpectrum);
    AddPointListRemark(machine, remarks, code, g_strPellan.AccSpecRequirementsWereNotMet2,
                       result.accSpectrumShort);
    AddPointListRemark(machine, remarks, code, g_strPellan.VelSpecRequirementsWereNotMet2,
                       result.velSpectrumShort);
    AddPointListRemark(machine, remarks, code, g_strPellan.VelSpecCalculatedFromAcc2, result.velFromAcc);
    if (!remarks.isEmpty()) {
        MachineNameLine(ctx, branch);
        ctx.AppendLine(remarks);
    }
    return code;
}

// Without a database every machine is skipped, and the run ends in the branch for nothing
// retained.
void RunAdvisor(AdvisorRunContext& ctx) {
    const QString dbName = ctx.db ? ctx.db->GetName() : QString();
    ctx.AppendLine(g_strPellan.Advisor_CheckingParameters);
    ctx.SetBusy(true);
    ctx.EnableControl(kAdvisorContinue, false);
    ctx.EnableControl(kAdvisorClose, false);
    ctx.ShowControl(kAdvisorEdit, false);
    AdvisorPending::Clear(dbName);

    // Owns the checked machines across the user's decision, so the analysis need not repeat the
    // check.
    std::vector<std::unique_ptr<AdvisorMachine>> retained;
    int overall = kCheckReady;
    for (I_DB_TreeItem* item : ctx.machines) {
        auto* branch = dynamic_cast<CBranch*>(item);
        if (!branch || !ctx.db)
            continue;
        if (ctx.IsClosing())
            return;
        // Noted before the check, so machines without data are included. The notes are cleared
        // again only when the analysis starts; a run that ends earlier leaves them in place.
        AdvisorPending::Append(dbName, branch->GetId());
        auto machine = std::make_unique<AdvisorMachine>();
        machine->machine = branch;
        AdvisorCheckResult result;
        const int r = CheckMachine(*machine, ctx, result);
        if (r == kCheckNoData)
            continue;
        // The overall code is the worst one seen: remarks, missing limits, remarks gives missing
        // limits. Machines without data do not influence it.
        if (r == kCheckRemarks && overall != kCheckLimitsMissing)
            overall = kCheckRemarks;
        if (r == kCheckLimitsMissing) {
            overall = kCheckLimitsMissing;
            ctx.missingLimits.push_back(branch);
        }
        retained.push_back(std::move(machine));
    }
    ctx.SetBusy(false);
    ctx.EnableControl(kAdvisorContinue, true);
    ctx.EnableControl(kAdvisorClose, true);

    if (retained.empty()) {
        ctx.SetControlText(kAdvisorClose, g_strCommon.Cancel);
        ctx.ShowControl(kAdvisorContinue, false);
        ctx.WaitForDecision();
        return;
    }
    // If every retained machine came back ready, neither branch applies and the analysis starts
    // without a question.
    if (overall == kCheckRemarks) {
        ctx.missingLimits.clear();
        ctx.ShowControl(kAdvisorEdit, false);
        ctx.SetControlText(kAdvisorClose, g_strCommon.Cancel);
        ctx.SetControlText(kAdvisorContinue, g_strPellan.Continue);
        if (ctx.WaitForDecision() == kDecisionClose) {
            ctx.RequestClose();
            return;
        }
    } else if (overall == kCheckLimitsMissing) {
        ctx.ShowControl(kAdvisorEdit, true);
        ctx.SetControlText(kAdvisorEdit, g_strPellan.Edit);
        ctx.SetControlText(kAdvisorClose, g_strCommon.Cancel);
        ctx.SetControlText(kAdvisorContinue, g_strPellan.Continue);
        const int decision = ctx.WaitForDecision();
        if (decision == kDecisionClose) {
            ctx.missingLimits.clear();
            return;
        }
        // The list of machines without limits is kept on this path, because what remains in it
        // goes to the limit editing after the dialog has closed.
        if (decision == kDecisionEdit) {
            ctx.RequestClose();
            return;
        }
        // Continue accepts the substituted limits, so nothing may be left for the editing.
        ctx.missingLimits.clear();
    }
    if (ctx.IsClosing())
        return;

    ctx.ShowControl(kAdvisorEdit, false);
    ctx.EnableControl(kAdvisorContinue, false);
    ctx.EnableControl(kAdvisorClose, false);
    AdvisorPending::Clear(dbName);
    // Removes the texts of the check, so the report starts with the analysis.
    ctx.ClearReport();
    ctx.AppendLine(g_strPellan.Advisor_Analysis);
    ctx.SetBusy(true);
    bool anyHint = false;
    for (auto& machine : retained) {
        if (ctx.IsClosing())
            return;
        // A fresh flag per machine, merged below, so one machine's recommendation is not lost when
        // a later one has none. The advice is printed once, after the last machine.
        bool hint = false;
        AnalyseMachineData(*machine, ctx, hint);
        anyHint = anyHint || hint;
        ctx.PostAdvisorText(QStringLiteral("\r\n"));
    }
    if (anyHint)
        ctx.AppendLine(QStringLiteral("\r\n") + g_strPellan.UsePellanAIAdvise);
    ctx.SetBusy(false);
    ctx.ShowControl(kAdvisorContinue, false);
    ctx.EnableControl(kAdvisorClose, true);
    ctx.SetControlText(kAdvisorClose, g_strPellan.Close);
}
