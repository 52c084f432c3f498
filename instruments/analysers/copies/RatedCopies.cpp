/*
 * Copies ultrasound, octave and order records from an analyser buffer into a dynamic cell and
 * rates them against the cell's limits. The three copies take one path: check setup and cell, load
 * the index of stored records, cast the buffer to its own kind, then give RunRecordCopy a lambda
 * that turns the current record into one stored record with a severity. The octave and order
 * copies also keep the worst severity met and afterwards raise the cell's own severity to it,
 * never lowering it. A store that fails adds a message.
 */
#include "instruments/analysers/copies/RatedCopies.h"

#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferOrder.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"
#include "analyser/MeasDefinition.h"
#include "analyser/ValueFunctions.h"
#include "core/NumericUtils.h"
#include "core/k220/NoValue.h"
#include "database/I_Db.h"
#include "instruments/analysers/octave/OctaveCentres.h"
#include "model/cells/CellEvaluation.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/PackedSamples.h"
#include "database/DbRecords.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"

#include <cfloat>
#include <algorithm>
#include <memory>
#include <vector>

int CopyUltrasound(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy US : pcell = NULL"), nullptr);
        return 0;
    }
    // AsDynamic is asked only when the type fits, so a cell of another type and one without a
    // dynamic branch end in the same mismatch message.
    CDataCellDynamic* dynamic = cell->IsUltrasound() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendCopyFailure(messages,
             QStringLiteral("Copy US : data type mismatch (%1 - %2)")
                 .arg(setup->body.measurement.params.DataType())
                 .arg(cell->GetDataType()),
             cell);
        return 0;
    }
    // Owns the index for the whole run; RunRecordCopy gets only a raw pointer to it, so this must
    // outlive that call.
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
    if (!dynamic->GetRecordIndex(index, indexCount, nullptr, 0, DBL_MAX)) {
        AppendCopyFailure(messages, QStringLiteral("Copy US : failed to load dynamic list"), cell);
        return 0;
    }
    // A null buffer fails this cast as well, so the dereference in the call below never meets one.
    auto* levels = dynamic_cast<k220::DataBufferUltrasound*>(buffer);
    if (!levels)
        return 0;
    // Read once before the run, so that all records are rated against the same limits, and not
    // read at all when there is nothing to rate.
    LimitThresholdSet thresholds;
    if (levels->RecordCount() > 0)
        cell->GetLimitThresholds(thresholds);
    return RunRecordCopy(*buffer, *cell, QStringLiteral("Copy Ultrasound"), index.get(), indexCount, progress, from,
                         to, messages, [&](uint32_t i, const k220::RecordEntry& entry) {
                             // -1 when the limits do not fit together.
                             int32_t severity = -1;
                             LookupThresholdLevel(&thresholds, levels->levels[0], severity);
                             // Time and status come from the entry, the two levels from the
                             // buffer's current record. Only the first level is rated; the second
                             // is stored beside it.
                             if (!dynamic->StoreUltrasoundRecordValues(
                                     0, EntryTicks(entry.header.recordTime), severity, levels->levels[0],
                                     levels->levels[1], 0, nullptr, 0.0, instrumentType,
                                     k220::GetPhaseSignFlag(entry.header) ? 1 : 0,
                                     IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0))
                                 messages.push_back(TransferMessage{
                                     1, QStringLiteral("Copy US : failed update(store) ord val(%1/%2)").arg(i).arg(0),
                                     cell});
                         });
}

// Flattens the cell's severity bands into the values the octave copy compares. The order of the
// bands is kept, and there it decides between bands of equal rank. False means that the cell has
// no bands, and the list is then empty.
bool GetLimitLevelList(const CDataCell& cell, std::vector<LimitLevel>& out) {
    out.clear();
    std::vector<LimitSeverityBand> bands;
    cell.GetLimitSeverityBands(bands);
    for (const LimitSeverityBand& band : bands)
        out.push_back(LimitLevel{band.low, band.high, band.level.Id, band.level.Severity});
    return !out.empty();
}

namespace {

// The rank of a severity id; 0 when no level has it.
int32_t SeverityRank(I_Db* db, int32_t id, bool* known = nullptr) {
    SeverityRec level;
    const bool found = db && db->FindSeverityLevel(id, level);
    // Rank 0 can come from a level that has it or from an id without a level; this tells the two
    // apart.
    if (known)
        *known = found;
    return found ? level.Severity : 0;
}

#pragma pack(push, 1)
// Stored as raw bytes, so the layout counts: 8 + 8 + 1 bytes without padding make 17. With usual
// alignment an item would take 24 bytes, and each item after the first would start at another
// offset.
struct OctaveBandItem {
    double level;
    double centre;
    uint8_t flag;
};
#pragma pack(pop)
static_assert(sizeof(OctaveBandItem) == 17);

} // namespace

int CopyOctave(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy Octave : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    CDataCellDynamic* dynamic = cell->IsOctaveSpec() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendTypeMismatch(messages, QStringLiteral("Copy Octave"), definition.DataType(), cell);
        return 0;
    }
    std::vector<LimitLevel> levels;
    // The result can be ignored: an empty list leaves each record at the default level and skips
    // the severity update at the end.
    GetLimitLevelList(*cell, levels);
    LimitLevel highest;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
    if (!dynamic->GetRecordIndex(index, indexCount, nullptr, 0, DBL_MAX)) {
        AppendCopyFailure(messages, QStringLiteral("Copy Octave : failed to load dynamic list"), cell);
        return 0;
    }
    auto* octave = dynamic_cast<k220::DataBufferOctave*>(buffer);
    if (!octave)
        return 0;
    const k220::MeasDefinitionLayout* layout = k220::GetEffectiveLayout(definition);
    const int32_t weighting = layout && layout->weighting.present()
                                  ? int32_t(k220::GetDefFieldValue(definition, layout->weighting))
                                  : 0;
    // Codes 1 to 4 pass unchanged and others become 0, so 5 gives 0, as does a layout without a
    // weighting field.
    const int32_t weightingCode = weighting >= 1 && weighting <= 4 ? weighting : 0;
    CellSpeedOfMachine cellSpeed(*cell);
    const int result = RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy Octave"), index.get(), indexCount, progress, from, to, messages,
        [&](uint32_t i, const k220::RecordEntry& entry) {
            LimitLevel current;
            // The capacity is signed, so a negative one is raised to 0 before the cast, which
            // would otherwise make it a huge count. With 33 lines and a capacity of 30, n is 30;
            // with a capacity of -1 it is 0.
            const uint32_t n = std::min(octave->GetLineCount(), uint32_t(std::max(octave->capacity, 0)));
            std::vector<double> centres;
            NominalOctaveCentres(entry.parameters.get(), int32_t(n), centres);
            std::vector<OctaveBandItem> items(n);
            for (uint32_t b = 0; b < n; ++b) {
                const double level = octave->bands[b];
                // A line beyond the centres found keeps its level and gets 0.0 as its centre.
                items[b] = OctaveBandItem{level, b < centres.size() ? centres[b] : 0.0, 0};
                // Both ends of a band belong to it, so a level of 80 lies in 70 to 80 and in 80 to
                // 90; the higher rank wins, and of equal ranks the earlier band. The choice
                // carries over from line to line and ends as the worst of the record.
                for (const LimitLevel& l : levels)
                    if (l.low <= level && level <= l.high && current.rank < l.rank)
                        current = l;
            }
            if (current.rank > highest.rank)
                highest = current;
            const double speed = entry.header.speed;
            DynRecordHeader header;
            header.Time = EntryTicks(entry.header.recordTime);
            header.ItemCount = int32_t(n);
            // A speed of exactly 0 goes in as DBL_MAX, the value that the order copy below takes
            // as the mark of a missing amplitude or phase.
            header.Speed = cellSpeed(speed == 0.0 ? DBL_MAX : speed);
            header.RedVal = -1;
            header.Instrument = instrumentType;
            header.Flags[5] = k220::GetPhaseSignFlag(entry.header) ? 1 : 0;
            header.Flags[0] = IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0;
            header.MaxSeverityId = current.severityId;
            int32_t id = -1;
            // The items go in as a bare byte pointer without a length, so ItemCount in the header
            // must match the number of items.
            if (!dynamic->StoreOctaveRecord(id, header, reinterpret_cast<const uint8_t*>(items.data()),
                                            *octave->leading[0], *octave->leading[1], weightingCode))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy Octave : failed update(store) oct val(%1/%2)").arg(i).arg(id), cell});
        });
    if (!levels.empty()) {
        // A cell of an id that no level has (and not negative) is left as it is.
        const int32_t own = cell->GetSeverityId();
        bool known = false;
        const int32_t rank = SeverityRank(cell->GetDb(), own, &known);
        // Ranks are compared, not ids: a cell of rank 1 moves up to a highest of rank 3, while a
        // cell of rank 3 stays.
        if ((known || own < 0) && rank < highest.rank) {
            cell->SetSeverityId(highest.severityId);
            cell->InsertIntoDb();
        }
    }
    return result;
}

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// One value of an order in the cell's unit; false when it cannot be converted.
bool ConvertOrderValue(const UnitConversion& units, double frequency, bool phaseLags, double& amplitude,
                       double& phase) {
    // With nothing to convert the integration is skipped, so the values stay exactly as measured
    // and the frequency does not matter.
    if (units.order == 0 && units.factor == 1.0)
        return true;
    // A no-value mark must not be scaled, or it would no longer be recognised as one.
    if (!k220::IsNoValue(amplitude))
        amplitude *= units.factor;
    // Integration follows the scaling and takes the angular frequency: 50 becomes about 314.16. On
    // false the amplitude may already be scaled, so callers pass copies and fall back on their own
    // values.
    return k220::IntegrateAmplitudePhase(amplitude, phase, kTwoPi * frequency, units.order, phaseLags);
}

} // namespace

int CopyOrderAnalysis(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                      TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy OrdA : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    CDataCellDynamic* dynamic = cell->IsOrderType() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendTypeMismatch(messages, QStringLiteral("Copy OrdA"), definition.DataType(), cell);
        return 0;
    }
    // One conversion serves all records, so a unit that cannot be converted ends the copy before
    // anything is stored.
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, true, QStringLiteral("Copy OrdA : failed to read unit"),
                             QStringLiteral("Copy OrdA"), messages, units))
        return 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
    if (!dynamic->GetRecordIndex(index, indexCount, nullptr, 0, DBL_MAX)) {
        AppendCopyFailure(messages, QStringLiteral("Copy OrdA : failed to load dynamic list"), cell);
        return 0;
    }
    auto* orders = dynamic_cast<k220::DataBufferOrda*>(buffer);
    if (!orders)
        return 0;
    I_Db* db = cell->GetDb();
    const bool hasEntries = orders->RecordCount() > 0;
    std::vector<PackEvaluator> limits;
    int32_t bestId = 0, bestRank = 0;
    // The cell's own severity is the starting mark, so only a record of higher rank replaces it.
    // When no level has that id its rank is 0, and a record of rank 1 is enough.
    if (hasEntries) {
        cell->BuildPackEvaluators(limits);
        bestId = cell->GetSeverityId();
        bestRank = SeverityRank(db, bestId);
    }
    int32_t averages = 1;
    // Sets 1 again, so that nothing a failed call may have left in the variable is stored.
    if (!k220::GetSetupAverages(definition, averages))
        averages = 1;
    const int result = RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy OrdA"), index.get(), indexCount, progress, from, to, messages,
        [&](uint32_t i, const k220::RecordEntry& entry) {
            OrderLineSample items[k220::OrderCount] = {};
            const bool phaseLags = k220::GetPhaseSignFlag(entry.header);
            const double speed = entry.header.speed;
            int32_t count = 0;
            for (uint32_t k = 0; k < entry.header.sampleCount && k < k220::OrderCount; ++k) {
                const double a = orders->amplitudes[k];
                // Orders without an amplitude are left out and later ones move up, so the place in
                // items does not tell the order: with values at k = 0 and k = 2 only, items[0] has
                // order 0.5 and items[1] has order 2. The count never exceeds k, which keeps it
                // within the array.
                if (a == DBL_MAX)
                    continue;
                OrderLineSample& item = items[count++];
                // Slot 0 holds the half order; from slot 1 on, slot and order are the same number.
                item.order = DoubleToFloatSafe(k == 0 ? 0.5 : double(k));
                const double measuredPhase = orders->phases[k];
                const bool noPhase = measuredPhase == DBL_MAX;
                const double p = noPhase ? 0.0 : double(ClampToFloat(measuredPhase));
                const double frequency = double(item.order) * speed;
                // Copies, because ConvertOrderValue can change its arguments even when it fails,
                // and the else branch needs the measured values.
                double amplitude = a, phase = p;
                uint8_t flags = 0;
                if (ConvertOrderValue(units, frequency, phaseLags, amplitude, phase)) {
                    item.amplitude = ClampToFloat(amplitude);
                    // Flag 1 marks a phase that was not measured or was lost in the conversion;
                    // the 0 stored with it is a filler, not an angle.
                    if (noPhase || phase == DBL_MAX) {
                        item.phase = 0.0f;
                        flags |= 1;
                    } else {
                        item.phase = ClampToFloat(phase);
                    }
                } else {
                    item.amplitude = ClampToFloat(a);
                    item.phase = float(p);
                    if (noPhase)
                        flags |= 1;
                }
                item.field2 = item.field3 = 0.0f;
                // The two extra values are stored together or not at all: flag 2 is set once both
                // are converted, so zeros without it are no measurement. Each conversion gets its
                // own copy of the phase, since it may shift it, and the shifted phases are not
                // used.
                if (k < orders->firstExtra.size() && k < orders->secondExtra.size()) {
                    double second = orders->firstExtra[k], secondPhase = p;
                    double third = orders->secondExtra[k], thirdPhase = p;
                    if (ConvertOrderValue(units, frequency, phaseLags, second, secondPhase) &&
                        ConvertOrderValue(units, frequency, phaseLags, third, thirdPhase)) {
                        item.field2 = ClampToFloat(second);
                        item.field3 = ClampToFloat(third);
                        flags |= 2;
                    }
                }
                // Adds one turn to a negative phase, so -90 becomes 270. It stands after both
                // branches to treat converted and measured phases alike.
                if (item.phase < 0.0f)
                    item.phase = item.phase + 360.0f;
                item.flag = flags;
            }
            int32_t severity = 0;
            // Rates the items just built, so it must follow the loop and come before the store,
            // which takes the severity.
            EvaluateOrderRecord(cell, limits, count, items, severity);
            const int32_t rank = SeverityRank(db, severity);
            // On equal rank the id found first stays, so the cell's own id holds against a record
            // of the same rank.
            if (rank > bestRank) {
                bestRank = rank;
                bestId = severity;
            }
            int32_t id = -1;
            if (!dynamic->StoreOrderRecordValues(id, EntryTicks(entry.header.recordTime), count, speed, averages,
                                                 items, instrumentType, severity, phaseLags ? 1 : 0,
                                                 IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy OrdA : failed update(store) ord val(%1/%2)").arg(i).arg(id), cell});
        });
    // The cell is written only when its severity changed. Without entries bestId is still 0 and
    // says nothing about the cell, which is why hasEntries is tested first.
    if (hasEntries && cell->GetSeverityId() != bestId) {
        cell->SetSeverityId(bestId);
        cell->InsertIntoDb();
    }
    return result;
}
