/*
 * Sorts a point's spectrum cells into lists by direction and quantity, and notes what was missing
 * or had to be replaced. ValidatePoint works in passes: ReadEntry picks a last and a previous
 * reading for each cell, the entries are then filed as velocity or acceleration by unit and range,
 * and empty lists are filled from the next best source. The order of the passes matters, as the
 * later ones read what the earlier ones left. The speed tests and the evaluation work on the
 * resulting lists.
 */
#include "advisor/run/AdvisorRun.h"

#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreePaths.h"

#include <cmath>

namespace {

constexpr double kDayMs = 1000.0 * 60 * 60 * 24;

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

QString CellPath(const CDataCell* cell) {
    return GetTreeItemPath(cell, true);
}

// The sensor's direction as the advisor counts it.
int32_t AdvisorDirection(const ChannelSensorRec& sensor) {
    int32_t code = 0;
    if (!GetSensorDirection(sensor.Sensor, code))
        code = ParseSensorDirectionText(sensor.Pos);
    if (code == 3)
        return kAdvisorAxial;
    if (code == 2)
        return kAdvisorRadial;
    return kAdvisorUndefined;
}

// Pass 1 for one cell: the last and the previous reading; false when the cell takes no part.
bool ReadEntry(CDataCellSpec* cell, AdvisorRunContext& ctx, double analysisTime, AdvisorCellEntry& entry) {
    if (!cell->HasData())
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> headers;
    uint64_t count = 0;
    if (!cell->GetRecordIndexByTime(headers, count) || count == 0 || !headers) {
        ctx.PostDebugLine(FormatString(u"Cell : %s cant read data??", CellPath(cell)));
        return false;
    }
    entry.cell = cell;
    const SYSTEMTIME analysisDay = MsToSystemTime(analysisTime);
    const double threshold = analysisTime - double(ctx.settings.prevolderthan) * kDayMs;
    const DynRecordIndexEntry* last = nullptr;
    const DynRecordIndexEntry* previous = nullptr;
    // Both picks rely on the records coming in ascending time. With prevolderthan 30 and records
    // 90, 40, 10 and 0.5 days before the analysis time, previous moves from 90 to 40 and stays
    // there; with just 10 and 0.5 it is the 10, because the first record is taken when none is old
    // enough.
    for (uint64_t i = 0; i < count; ++i) {
        const DynRecordIndexEntry& h = headers[i];
        const double t = FileTimeToMs(h.Header.Time);
        if (SameDay(MsToSystemTime(t), analysisDay) && t < analysisTime) {
            last = &h;
            ctx.analysedCells[cell] = h.Id;
        }
        if (t < threshold || !previous)
            previous = &h;
    }
    if (!last) {
        ctx.PostDebugLine(QStringLiteral("Cell : ") + CellPath(cell) +
                          QStringLiteral(" no valid data were found"));
        return false;
    }
    entry.lastId = last->Id;
    entry.lastSpeed = last->Header.Speed;
    entry.lastOverall = last->Header.RedVal;
    entry.lastTime = MsToSystemTime(FileTimeToMs(last->Header.Time));
    // A single record is picked as both, and then there is no previous reading.
    if (previous && previous != last) {
        entry.previousId = previous->Id;
        entry.previousSpeed = previous->Header.Speed;
        entry.previousOverall = previous->Header.RedVal;
        entry.previousTime = MsToSystemTime(FileTimeToMs(previous->Header.Time));
    }
    std::unique_ptr<RefSpec> reference;
    if (cell->LoadRefSpec(reference) && reference && reference->lines.GetCount() > 0) {
        const double refMs = FileTimeToMs(reference->Time);
        // The reference replaces the stored previous reading if it is more than one second older
        // than the last one.
        if (FileTimeToMs(last->Header.Time) - refMs > 1000.0) {
            // The overall value is rebuilt from the lines as the root of the sum of their squares:
            // lines of 3 and 4 give 5.
            double sum = 0;
            {
                std::lock_guard lock(reference->lines.GetLock());
                for (int i = 0; i < reference->lines.GetCount(); ++i) {
                    const double v = reference->lines[i] ? reference->lines[i]->fVal : 0.0;
                    sum += v * v;
                }
            }
            entry.previousId = -1;
            entry.previousSpeed = reference->SpeedHz;
            entry.previousTime = MsToSystemTime(refMs);
            entry.previousOverall = std::sqrt(sum);
            entry.reference = std::move(reference);
        }
    }
    return true;
}

} // namespace

void ValidatePoint(AdvisorPoint& point, AdvisorRunContext& ctx, AdvisorCheckResult& result,
                   double analysisTime) {
    CBranch* branch = point.point;
    if (!branch)
        return;
    std::vector<CDataCell*> cells;
    branch->CollectCells(cells);
    std::vector<AdvisorCellEntry> kept;
    for (CDataCell* c : cells) {
        auto* cell = dynamic_cast<CDataCellSpec*>(c);
        AdvisorCellEntry entry;
        if (cell && ReadEntry(cell, ctx, analysisTime, entry))
            kept.push_back(std::move(entry));
    }
    // One kept cell without the reference as its previous reading is enough for the remark,
    // whatever its unit or direction.
    for (const AdvisorCellEntry& entry : kept)
        if (entry.previousId != -1) {
            result.referenceMissing.insert(branch);
            break;
        }

    for (AdvisorCellEntry& entry : kept) {
        CDataCellSpec* cell = entry.cell;
        int32_t position = cell->GetSensorPosition(0);
        if (position == 0 && branch->GetType() == BRANCH_POINT_1D)
            position = 1;
        ChannelSensorRec sensor;
        if (!branch->GetChannelSensor(position, sensor)) {
            ctx.PostDebugLine(QStringLiteral("Cell : ") + CellPath(cell) + QStringLiteral(" err get sensor"));
            continue;
        }
        const int32_t direction = AdvisorDirection(sensor);
        if (direction == kAdvisorUndefined)
            result.directionUndefined.insert(branch);
        const k220::PhysicalUnit unit = cell->GetUnit();
        const double range = cell->GetBandRange();
        // The limits are inclusive: an acceleration cell with range 8000 goes to the full list,
        // one with 5000 to the short list, which serves as a fall-back. A cell in another unit is
        // filed nowhere and creates no direction, so each direction added here has at least one
        // entry.
        if (CanConvertUnits(unit, k220::UnitG)) {
            const bool valid = range >= 8000;
            ctx.PostDebugLine(
                FormatString(valid ? u"Cell : %s is valid acc dir:%d" : u"Cell : %s is not valid acc dir:%d",
                             CellPath(cell), direction));
            AdvisorDirectionCells& d = point.directions[direction];
            (valid ? d.acceleration : d.accelerationShort).push_back(entry);
        } else if (CanConvertUnits(unit, k220::UnitMmPerS)) {
            const bool valid = range >= 1000;
            ctx.PostDebugLine(
                FormatString(valid ? u"Cell : %s is valid vel dir:%d" : u"Cell : %s is not valid vel dir:%d",
                             CellPath(cell), direction));
            AdvisorDirectionCells& d = point.directions[direction];
            (valid ? d.velocity : d.velocityShort).push_back(entry);
        }
    }

    for (auto& [code, d] : point.directions) {
        (void)code;
        // Acceleration goes first because velocity may borrow from it. A direction with a single
        // acceleration cell of range 5000 ends with that cell in both lists and with the remarks
        // accSpectrumShort and velFromAcc. The velocity copy is converted to mm/s when it is read.
        // It shares its reference with the original, so a speed set in the reference is seen by
        // both.
        if (d.acceleration.empty()) {
            if (!d.accelerationShort.empty()) {
                result.accSpectrumShort.insert(branch);
                d.acceleration.push_back(d.accelerationShort.front());
            } else {
                result.noAccSpectrum.insert(branch);
            }
        }
        if (d.velocity.empty()) {
            if (!d.velocityShort.empty()) {
                result.velSpectrumShort.insert(branch);
                d.velocity.push_back(d.velocityShort.front());
            } else if (!d.acceleration.empty()) {
                result.velFromAcc.insert(branch);
                d.velocity.push_back(d.acceleration.front());
            }
        }
    }
}
