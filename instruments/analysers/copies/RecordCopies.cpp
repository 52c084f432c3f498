/*
 * Copies the entries of an analyser buffer into the records of a data cell, with one function per
 * kind of measurement. Each function first checks its setup, cell, buffer type and record index,
 * and a failed check returns 0 before an entry is stored. It then gives RunRecordCopy a lambda
 * that turns one entry into one record. The entry brings its header and parameters, while the
 * values are read from the buffer object itself, so the buffer must hold that entry's data when
 * the lambda runs. A failed store only adds a message.
 */
#include "instruments/analysers/copies/RecordCopies.h"

#include "analyser/DefinitionValues.h"
#include "analyser/MeasSetup.h"
#include "analyser/ValueFunctions.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferDelvan.h"
#include "analyser/buffers/DataBufferDensity.h"
#include "analyser/buffers/DataBufferFresp.h"
#include "analyser/buffers/DataBufferWave.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/k220/NoValue.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/ModelUtils.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Turns a line's frequency in Hz into the angular frequency that the integration in ConvertLine
// works with.
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
// The cell type of order spectra, whose abscissa is in orders of the measured speed.
constexpr int32_t kOrderSpectrumCell = 29;

// The checks every record copy makes after its cell and kind: unit, conversion, record index.
struct RecordCopyChecks {
    // The defaults describe an identity conversion: a cell whose unit equals the measured one
    // keeps factor 1, offset 0 and order 0.
    double factor = 1.0;
    // Added to waveform samples by CopyVornic. ConvertLine works with factor and order alone.
    double offset = 0.0;
    // How many integration steps lie between the measured unit and the cell's. At 0 a line is only
    // scaled; otherwise its result also depends on its frequency.
    int32_t order = 0;
    bool unitless = false; // the cell has no unit: values go in as measured
    // Owned here. The copies pass its raw pointer to RunRecordCopy and OlderDataWarning reads it
    // through a reference, so the checks object has to live until the run is over.
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
};

// Fills the index and its count in `checks`. False when the cell has no dynamic part or the index
// can't be read. The caller's from/to limits are not applied here; they go to RunRecordCopy.
bool LoadRecordIndex(CDataCell* cell, RecordCopyChecks& checks) {
    CDataCellDynamic* dynamic = cell->AsDynamic();
    return dynamic && dynamic->GetRecordIndex(checks.index, checks.indexCount, nullptr, 0, DBL_MAX);
}

// Limits an entry's line count to what the buffer holds: 3200 lines with a capacity of 1600 give
// 1600. A negative capacity is raised to 0 before the cast, as it would otherwise become a huge
// unsigned number and lift the limit.
uint32_t HeldCount(uint32_t count, int32_t capacity) {
    return std::min(count, uint32_t(std::max(capacity, 0)));
}

// One line in the cell's unit; false when it cannot be converted (a line at 0 Hz across an
// integration).
bool ConvertLine(const RecordCopyChecks& checks, double frequency, bool phaseLags, double& amplitude,
                 double& phase) {
    // Amplitude and phase stay exactly as they are here, so a line at 0 Hz passes too. `unitless`
    // is tested first because factor and order mean nothing after a failed unit conversion.
    if (checks.unitless || (checks.order == 0 && checks.factor == 1.0))
        return true;
    // A "no value" marker must not be scaled, or it would turn into a number that later code takes
    // for a measurement.
    if (!k220::IsNoValue(amplitude))
        amplitude *= checks.factor;
    // The phase goes in by reference and may be shifted, in a direction that depends on
    // `phaseLags`. A line at 50 Hz is integrated with 2π · 50, about 314.16 rad/s.
    return k220::IntegrateAmplitudePhase(amplitude, phase, kTwoPi * frequency, checks.order, phaseLags);
}

} // namespace

namespace {

// The checks of the spectral copies after the cell test: kind, unit, conversion across
// integrations and the record index. A cell without a unit holds whatever it is given: its
// values go in unconverted, never as zeros that would pass for a measured signal.
bool CheckSpectral(const QString& prefix, const k220::MeasDefinition& definition, CDataCell* cell,
                   TransferMessageList& messages, RecordCopyChecks& checks) {
    // Both conditions are needed: the callers use AsDynamic() without a further null test once
    // this function has returned true.
    if (!cell->IsSpecType() || !cell->AsDynamic()) {
        AppendCopyFailure(messages,
             prefix + QStringLiteral(" : data type mismatch (%1 - %2)").arg(definition.DataType()).arg(cell->GetDataType()),
             cell);
        return false;
    }
    // The measured unit comes from the setup, not from the single entries, so one conversion
    // serves the whole run.
    k220::PhysicalUnit measuredUnit;
    if (!k220::GetSetupUnit(definition, measuredUnit)) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : failed to read unit"), cell);
        return false;
    }
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    // A failed conversion has two outcomes. If the cell has a unit, the units really differ and
    // the copy is refused; if its unit is undefined, the copy goes on with `unitless` set.
    if (!k220::GetUnitConversionWithIntegration(measuredUnit, cellUnit, checks.factor, checks.offset, checks.order)) {
        if (!k220::IsUnitUndefined(cellUnit)) {
            AppendCopyFailure(messages,
                 prefix + QStringLiteral(" : unit mismatch '%1' - '%2'").arg(UnitToText(measuredUnit), UnitToText(cellUnit)),
                 cell);
            return false;
        }
        checks.unitless = true;
    }
    // Loaded last, so a cell refused for its kind or unit costs no index read.
    if (!LoadRecordIndex(cell, checks)) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : failed to load dynamic list"), cell);
        return false;
    }
    return true;
}

// What a spectral record takes from its entry besides its values.
struct SpectralHeader {
    uint64_t time = 0;
    // `scale` multiplies x0 and dx when the record is stored and differs from 1 only for order
    // spectra. DBL_MAX in `speed` means that no speed is known.
    double x0 = 0, dx = 0, scale = 1.0, speed = DBL_MAX;
    int32_t averages = 1;
    bool phaseLags = false;
    uint8_t icp = 0;
};

// The first entry older than every record of the cell before the copy warns, once a call.
class OlderDataWarning {
public:
    // Keeps a reference to `checks` and a copy of the prefix. One object is made per copy call and
    // shared by all its entries, which is what limits the warning to one.
    OlderDataWarning(const QString& prefix, const RecordCopyChecks& checks, CDataCell* cell)
        : m_prefix(prefix), m_checks(checks), m_cell(cell) {}
    void Check(uint64_t time, TransferMessageList& messages) {
        int32_t place = 1;
        // `place` comes back as -1 when the time lies before the whole index. It starts at 1, so
        // it warns only if the function sets it to -1.
        PlaceTimeAmongRecords(m_checks.index.get(), m_checks.indexCount, time, place);
        if (place != -1 || m_warned)
            return;
        // Set with the first hit: a run with 40 older entries gives one message, and all 40 are
        // still stored, since Check stops nothing.
        m_warned = true;
        messages.push_back(
            TransferMessage{1, m_prefix + QStringLiteral(" : intrument data are older than data in tree"), m_cell});
    }

private:
    QString m_prefix;
    // A reference, so the checks object must outlive the warning. In the copies both are locals,
    // with the checks declared first.
    const RecordCopyChecks& m_checks;
    CDataCell* m_cell;
    bool m_warned = false;
};

// `convertedSpeed`: a conversion to the cell's shaft that gives 0 or no speed stores no speed.
SpectralHeader SpectralHeaderOf(const k220::RecordEntry& entry, CDataCell* cell,
                                CellSpeedOfMachine& cellSpeed, bool noSpeedForZero) {
    SpectralHeader h;
    h.time = EntryTicks(entry.header.recordTime);
    // The axis and the averages come from the entry's own parameters, as they may differ from
    // those in the setup.
    const k220::MeasDefinition& own = entry.parameters.get();
    h.x0 = k220::GetAbscissaStartOf(own);
    h.dx = k220::GetAbscissaStepOf(own).first;
    h.phaseLags = k220::GetPhaseSignFlag(entry.header);
    h.icp = IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0;
    // Sets 1 again after a failed read, whatever the call has left in the variable.
    if (!k220::GetSetupAverages(own, h.averages))
        h.averages = 1;
    const double speed = entry.header.speed;
    // An order spectrum keeps the measured speed unconverted and uses it as the axis scale: with a
    // step of 0.1 orders and a speed of 25 the stored step is 2.5. Converting the speed to the
    // cell's shaft here would detach it from the scale.
    if (cell->GetDataType() == kOrderSpectrumCell) {
        h.speed = speed;
        h.scale = speed;
    } else {
        // A speed of 0 stands for "not measured" and is replaced before the conversion, so that no
        // shaft ratio is applied to it.
        h.speed = cellSpeed(speed == 0.0 ? DBL_MAX : speed);
        // The conversion itself can also give 0. CopySpec asks for that to be stored as no speed,
        // while CopyCepstrum keeps the 0.
        if (noSpeedForZero && h.speed == 0.0)
            h.speed = DBL_MAX;
    }
    return h;
}

} // namespace

// Stores spectra either as amplitude and phase per line or, when the buffer has two more columns,
// as three amplitudes and one phase. Without a setup it returns 0 silently; a missing cell or a
// failed check also leaves a message.
int CopySpec(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
             TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    const QString prefix = QStringLiteral("Copy Spec");
    if (!cell) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    RecordCopyChecks checks;
    // The result is tested only after CheckSpectral, so a cell of the wrong kind or unit is
    // reported even when the buffer type is wrong as well.
    auto* spectrum = dynamic_cast<k220::DataBufferSpec*>(buffer);
    if (!CheckSpectral(prefix, definition, cell, messages, checks))
        return 0;
    // Covers a null buffer too, because a dynamic_cast of null gives null. The `*buffer` further
    // down relies on this return.
    if (!spectrum)
        return 0;
    CDataCellDynamic* dynamic = cell->AsDynamic();
    const int32_t window = MapWindowCode(definition);
    OlderDataWarning older(prefix, checks, cell);
    // Made once and used for all entries of the run, to turn the measured speed into that of the
    // cell's shaft.
    CellSpeedOfMachine cellSpeed(*cell);
    // The lambda captures the locals by reference and reads its values through `spectrum`, which
    // is the same object as `*buffer`.
    return RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy SPEC"), checks.index.get(), checks.indexCount, progress, from,
        to, messages, [&](uint32_t i, const k220::RecordEntry& entry) {
            const SpectralHeader h = SpectralHeaderOf(entry, cell, cellSpeed, true);
            older.Check(h.time, messages);
            // `n` bounds every loop and allocation below, so a line count above the buffer's
            // capacity can't lead to reads past its arrays.
            const uint32_t n = HeldCount(spectrum->GetLineCount(), spectrum->capacity);
            // Phases are there only if the entry has 16 bytes per line, a double for the amplitude
            // and one for the phase. With 1600 lines that takes 25600 bytes; an entry of 12800
            // bytes holds amplitudes alone.
            const bool phases = entry.header.dataLength >= uint64_t(16) * n;
            const bool phaseLags = h.phaseLags;
            // Both extra columns must have exactly `n` values, since the loop indexes them up to n
            // - 1. Without the test for n > 0, two empty columns would make an empty entry count
            // as a triple record.
            const bool threeValues =
                n > 0 && spectrum->thirdColumn.size() == n && spectrum->fourthColumn.size() == n;
            const auto lineFrequency = [&](uint32_t line) { return h.x0 + double(line) * h.dx; };
            const uint64_t time = h.time;
            const double speed = h.speed, scale = h.scale, dx = h.dx;
            const int32_t averages = h.averages;
            // Scaled like the step passed to the store, so that the start and the step stay on the
            // same axis.
            const float start = DoubleToFloatSafe(h.x0 * h.scale);
            const uint8_t icp = h.icp;
            // Without a conversion every line goes in as measured: the loops skip the per-line test.
            const bool asMeasured = checks.unitless || (checks.order == 0 && checks.factor == 1.0);
            const double* amplitudes = spectrum->amplitudes.get();
            // Stays null when the entry has no phases. The loops then take 0 for the phase instead
            // of reading a column that was not filled for this entry.
            const double* phaseColumn = phases ? spectrum->phases.get() : nullptr;
            int32_t id = -1;
            bool stored = false;
            if (threeValues) {
                // Every line is written below, so the buffer starts unset.
                const auto items = std::make_unique_for_overwrite<SpecTripleSample[]>(n);
                const double* third = spectrum->thirdColumn.data();
                const double* fourth = spectrum->fourthColumn.data();
                for (uint32_t l = 0; l < n; ++l) {
                    SpecTripleSample& item = items[l];
                    const double phase = phaseColumn ? phaseColumn[l] : 0.0;
                    // This branch has to write all five fields before it continues, because the
                    // array was allocated without being initialised.
                    if (asMeasured) {
                        item.amplitude = ClampToFloat(fourth[l]);
                        item.amplitude2 = ClampToFloat(third[l]);
                        item.amplitude3 = ClampToFloat(amplitudes[l]);
                        item.phase = ClampToFloat(NormalizeAngle360(phase));
                        item.flag = 0;
                        continue;
                    }
                    // The order is the same as in the unconverted branch: the fourth column goes
                    // to `amplitude`, the third to `amplitude2` and the plain amplitudes to
                    // `amplitude3`. Both places must change together.
                    double values[3] = {fourth[l], third[l], amplitudes[l]};
                    double firstPhase = 0;
                    bool ok = true;
                    for (int v = 0; v < 3 && ok; ++v) {
                        // Each value starts from the measured phase again. ConvertLine may shift
                        // the phase, and with one shared variable a shift of 90 degrees would add
                        // up to 270 over the three values. Only the phase of the first value is
                        // kept.
                        double p = phase;
                        ok = ConvertLine(checks, lineFrequency(l), phaseLags, values[v], p);
                        if (v == 0)
                            firstPhase = p;
                    }
                    // A line that cannot be converted stays zero.
                    item = SpecTripleSample{};
                    // After a failure `values` can be partly converted, so either all three
                    // amplitudes and the phase are written or none of them.
                    if (ok) {
                        item.amplitude = ClampToFloat(values[0]);
                        item.amplitude2 = ClampToFloat(values[1]);
                        item.amplitude3 = ClampToFloat(values[2]);
                        item.phase = ClampToFloat(NormalizeAngle360(firstPhase));
                    }
                }
                stored = dynamic->StoreSpecTripleRecordValues(id, time, int32_t(n), dx * scale, speed, window,
                                                              averages, items.get(), start, instrumentType,
                                                              phaseLags ? 1 : 0, icp);
            } else {
                // Allocated without initialisation, so both branches below have to fill all `n`
                // items.
                const auto items = std::make_unique_for_overwrite<PhaseSample[]>(n);
                if (asMeasured) {
                    PhaseSamplesAsMeasured(items.get(), amplitudes, phaseColumn, n);
                } else {
                    for (uint32_t l = 0; l < n; ++l) {
                        double a = amplitudes[l];
                        double p = phaseColumn ? phaseColumn[l] : 0.0;
                        // Zeroed before the attempt, as the item still holds arbitrary bytes and
                        // is left as it is when ConvertLine returns false.
                        items[l] = PhaseSample{};
                        if (ConvertLine(checks, lineFrequency(l), phaseLags, a, p))
                            items[l] = PhaseSample{ClampToFloat(a), ClampToFloat(NormalizeAngle360(p)), 0};
                    }
                }
                // An empty entry hands the store no array.
                stored = dynamic->StoreSpecPhaseRecordValues(id, time, int32_t(n), dx * scale, speed, window,
                                                             averages, n > 0 ? items.get() : nullptr, start,
                                                             instrumentType,
                                                             phaseLags ? 1 : 0, icp);
            }
            // The lambda returns nothing, so it can't tell RunRecordCopy about the failure. The
            // message names the record form, the entry number and the id as the store left it.
            if (!stored)
                messages.push_back(TransferMessage{
                    1,
                    QStringLiteral("Copy Spec : failed update(store) %1 val(%2/%3)")
                        .arg(threeValues ? QStringLiteral("spec2") : QStringLiteral("spec"))
                        .arg(i)
                        .arg(id),
                    cell});
        });
}

// Uses the same checks, header and age warning as CopySpec, but stores one value per sample,
// without a phase, and keeps a converted speed of 0.
int CopyCepstrum(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                 TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    const QString prefix = QStringLiteral("Copy Ceps");
    if (!cell) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    RecordCopyChecks checks;
    auto* cepstrum = dynamic_cast<k220::DataBufferCeps*>(buffer);
    // Must come before the test of `cepstrum`, so that a mismatch of cell or unit is reported. A
    // buffer of another type, or a null one, ends the copy without a message.
    if (!CheckSpectral(prefix, definition, cell, messages, checks))
        return 0;
    if (!cepstrum)
        return 0;
    CDataCellDynamic* dynamic = cell->AsDynamic();
    const int32_t window = MapWindowCode(definition);
    OlderDataWarning older(prefix, checks, cell);
    CellSpeedOfMachine cellSpeed(*cell);
    return RunRecordCopy(*buffer, *cell, QStringLiteral("Copy CEPS"), checks.index.get(), checks.indexCount,
                         progress, from, to, messages, [&](uint32_t i, const k220::RecordEntry& entry) {
                             const SpectralHeader h = SpectralHeaderOf(entry, cell, cellSpeed, false);
                             older.Check(h.time, messages);
                             // The unit check only guards compatibility: samples go in as measured.
                             const uint32_t n = HeldCount(cepstrum->GetLineCount(), cepstrum->capacity);
                             // An empty entry gives an empty vector, and the store is called with
                             // a count of 0.
                             std::vector<DynSample> items(n);
                             for (uint32_t s = 0; s < n; ++s)
                                 items[s] = DynSample{ClampToFloat(cepstrum->samples[s]), 0};
                             int32_t id = -1;
                             // Here too `h.scale` applies to the step and the start alike, which
                             // matters for a cell of the order spectrum type.
                             if (!dynamic->StoreDynRecordValues(id, h.time, int32_t(n), h.dx * h.scale, h.speed, window,
                                                                h.averages, items.data(),
                                                                DoubleToFloatSafe(h.x0 * h.scale), instrumentType,
                                                                h.phaseLags ? 1 : 0))
                                 messages.push_back(TransferMessage{
                                     1, QStringLiteral("Copy Ceps : failed update(store) spec val(%1/%2)").arg(i).arg(id),
                                     cell});
                         });
}

// Stores waveforms in a cell for which IsVornic() holds. The time step is worked out once from the
// setup's sampling rate, while CopyTime reads an interval from each entry.
int CopyVornic(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    // Casting a null buffer is harmless here and gives null. The buffer itself is tested on the
    // next lines, the type of the buffer only after the cell has been checked.
    auto* wave = dynamic_cast<k220::DataBufferTime*>(buffer);
    if (!setup || !buffer)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy VORNIC : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    // The cell must say that it is of this kind and also be a time cell in fact, since
    // WriteTimeRecord is called through this pointer.
    auto* timeCell = cell->IsVornic() ? dynamic_cast<CDataCellTimeType*>(cell) : nullptr;
    if (!timeCell) {
        AppendCopyFailure(messages,
             QStringLiteral("Copy VORNIC : data type mismatch (%1 - %2)").arg(definition.DataType()).arg(cell->GetDataType()),
             cell);
        return 0;
    }
    if (!wave)
        return 0;
    RecordCopyChecks checks;
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, false, QStringLiteral("Copy VORNIC : failed to read unit"),
                             QStringLiteral("Copy VORNIC"), messages, units))
        return 0;
    // The lambda reads the conversion from `checks`, so it has to be copied over before the run
    // starts. `order` stays 0, as samples are only scaled and shifted.
    checks.factor = units.factor;
    checks.offset = units.offset;
    if (!LoadRecordIndex(cell, checks)) {
        AppendCopyFailure(messages, QStringLiteral("Copy VORNIC : failed to load dynamic list"), cell);
        return 0;
    }
    // A rate of 0 (or a damaged one) would give every record an infinite step, which breaks
    // every later division by it.
    const k220::MeasDefinitionLayout* layout = k220::GetEffectiveLayout(definition);
    // Without a layout the rate is 0, which the next test turns into a reported failure.
    const float rate = layout ? float(k220::GetDefFieldValue(definition, layout->samplingRate)) : 0.0f;
    // The negated comparison also catches NaN, for which `rate <= 0` would be false. An infinite
    // rate passes that part and is caught by isfinite; it would give a step of 0.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        AppendCopyFailure(messages, QStringLiteral("Copy VORNIC : bad sampling rate"), cell);
        return 0;
    }
    // The step in milliseconds: a rate of 2000 Hz gives 0.5. It holds for all entries of the run.
    const float step = 1000.0f / rate;
    CellSpeedOfMachine cellSpeed(*cell);
    return RunRecordCopy(*buffer, *cell, QStringLiteral("Copy VORNIC"), checks.index.get(), checks.indexCount,
                         progress, from, to, messages, [&](uint32_t i, const k220::RecordEntry& entry) {
                             const uint32_t n = HeldCount(wave->GetLineCount(), wave->capacity);
                             std::vector<DynSample> items(n);
                             // Computed in double and narrowed to float last. A factor of 1000
                             // with offset 0 turns 0.002 into 2.
                             for (uint32_t s = 0; s < n; ++s)
                                 items[s] = DynSample{ClampToFloat(checks.factor * wave->samples[s] + checks.offset), 0};
                             const double speed = entry.header.speed;
                             DynRecordHeader header;
                             header.Time = EntryTicks(entry.header.recordTime);
                             header.ItemCount = int32_t(n);
                             header.DataStep = double(step);
                             header.Speed = cellSpeed(speed == 0.0 ? DBL_MAX : speed);
                             header.Instrument = instrumentType;
                             // Slot 5 holds the sign convention of the phase and slot 0 the ICP
                             // state. The other copies that fill a DynRecordHeader use the same
                             // two slots.
                             header.Flags[5] = k220::GetPhaseSignFlag(entry.header) ? 1 : 0;
                             header.Flags[0] = IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0;
                             int32_t id = -1;
                             if (!timeCell->WriteTimeRecord(id, header, items.data()))
                                 messages.push_back(TransferMessage{
                                     1, QStringLiteral("Copy VORNIC : failed update(store) time val(%1/%2)").arg(i).arg(id),
                                     cell});
                         });
}

namespace {

// The cell's speed for an entry's: 0 and no speed both pass as no speed.
double CellSpeedOf(CellSpeedOfMachine& cellSpeed, double speed) {
    return cellSpeed(speed == 0.0 || speed == DBL_MAX ? DBL_MAX : speed);
}

// Gives 1 when the setup has no readable average count, whatever a failed read has left in the
// variable.
int32_t SetupAveragesOr1(const k220::MeasDefinition& definition) {
    int32_t averages = 1;
    if (!k220::GetSetupAverages(definition, averages))
        averages = 1;
    return averages;
}

} // namespace

// Stores waveforms with trigger marks, DC level and pre-trigger time. Unlike the spectral copies
// it reports a buffer of the wrong type, and it does so before it looks at the kind of cell.
int CopyTime(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
             TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy Time : pcell = NULL"), nullptr);
        return 0;
    }
    auto* wave = dynamic_cast<k220::DataBufferTime*>(buffer);
    // Also true for a null buffer, so `*buffer` may be used from here on.
    if (!wave) {
        AppendCopyFailure(messages, QStringLiteral("Copy Time : cannot create buffer"), cell);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    auto* timeCell = cell->IsTimeType() ? dynamic_cast<CDataCellTimeType*>(cell) : nullptr;
    if (!timeCell) {
        AppendTypeMismatch(messages, QStringLiteral("Copy Time"), definition.DataType(), cell);
        return 0;
    }
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, false, QStringLiteral("Copy Time : failed to read unit"),
                             QStringLiteral("Copy Time"), messages, units))
        return 0;
    RecordCopyChecks checks;
    if (!LoadRecordIndex(cell, checks)) {
        AppendCopyFailure(messages, QStringLiteral("Copy Time : failed to load dynamic list"), cell);
        return 0;
    }
    // Read from the setup once, so all records of the run get the same count.
    const int32_t averages = SetupAveragesOr1(definition);
    CellSpeedOfMachine cellSpeed(*cell);
    return RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy TIME"), checks.index.get(), checks.indexCount, progress, from, to,
        messages, [&](uint32_t i, const k220::RecordEntry& entry) {
            const uint32_t n = HeldCount(wave->GetLineCount(), wave->capacity);
            // The marks are kept only if this speed equals the entry's exactly. If 25 stays 25,
            // they go in; if the conversion turns 25 into 100, the cell belongs to another shaft
            // and they are dropped.
            const double speed = CellSpeedOf(cellSpeed, entry.header.speed);
            // Marks of the shaft that was measured mean nothing behind a gearbox.
            const bool marks = wave->flags && speed == entry.header.speed;
            std::vector<DynSample> items(n);
            // Only a flag of exactly 1 becomes a mark; other flag values are stored as 0.
            for (uint32_t s = 0; s < n; ++s)
                items[s] = DynSample{ClampToFloat(units.factor * wave->samples[s] + units.offset),
                                     uint8_t(marks && wave->flags[s] == 1 ? 1 : 0)};
            // In seconds. Both the step and the start below are derived from it and multiplied by
            // 1000 to give milliseconds.
            const double step = k220::GetSampleIntervalOf(entry.parameters.get());
            DynRecordHeader header;
            header.Time = EntryTicks(entry.header.recordTime);
            header.ItemCount = int32_t(n);
            header.DataStep = step * 1000.0;
            header.Speed = speed;
            header.Avg = averages;
            // The DC level is in the measured unit like the samples, so it takes the same factor
            // and offset.
            header.DC_A = DoubleToFloatSafe(units.factor * double(entry.header.dcLevels[0]) + units.offset);
            header.Instrument = instrumentType;
            // The Zoom field carries the start time in milliseconds, negative for samples taken
            // before the trigger: an interval of 0.0005 s and 200 pre-trigger samples give -100.
            header.Zoom = DoubleToFloatSafe(step * -1000.0 * double(entry.header.preTriggerCount));
            header.Flags[5] = k220::GetPhaseSignFlag(entry.header) ? 1 : 0;
            header.Flags[0] = IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0;
            int32_t id = -1;
            if (!timeCell->WriteTimeRecord(id, header, items.data()))
                messages.push_back(TransferMessage{
                    2, QStringLiteral("Copy Time : failed update(store) time val(%1/%2)").arg(i).arg(id), cell});
        });
}

// Stores one histogram per entry. The unit is checked for compatibility only, and neither a speed
// nor an average count goes into the record.
int CopyDensity(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy Density : pcell = NULL"), nullptr);
        return 0;
    }
    auto* density = dynamic_cast<k220::DataBufferDensity*>(buffer);
    if (!density) {
        AppendCopyFailure(messages, QStringLiteral("Copy Density : cannot create buffer"), cell);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    // WriteDensityRecord belongs to CDataCellDensity, so a cell of this branch must also pass the
    // cast.
    auto* densityCell = cell->IsDensityBranch() ? dynamic_cast<CDataCellDensity*>(cell) : nullptr;
    if (!densityCell) {
        AppendTypeMismatch(messages, QStringLiteral("Copy Density"), definition.InnerType(), cell);
        return 0;
    }
    // The unit only has to fit: the histogram goes in as measured.
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, false, QStringLiteral("Copy Time : failed to read unit"),
                             QStringLiteral("Copy Time"), messages, units))
        return 0;
    RecordCopyChecks checks;
    if (!LoadRecordIndex(cell, checks)) {
        AppendCopyFailure(messages, QStringLiteral("Copy Time : failed to load dynamic list"), cell);
        return 0;
    }
    return RunRecordCopy(*buffer, *cell, QStringLiteral("Copy Density WB"), checks.index.get(), checks.indexCount,
                         progress, from, to, messages, [&](uint32_t i, const k220::RecordEntry& entry) {
                             int32_t id = -1;
                             // The histogram is passed straight from the buffer without a copy, so
                             // it must still be that of the current entry at this call.
                             if (!densityCell->WriteDensityRecord(id, EntryTicks(entry.header.recordTime),
                                                                  instrumentType, density->histogram,
                                                                  IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0))
                                 messages.push_back(TransferMessage{
                                     2, QStringLiteral("Copy Time : failed update(store) time val(%1/%2)").arg(i).arg(id),
                                     cell});
                         });
}

namespace {

// The nine result values of a fault-source block, in block order.
constexpr size_t kDelvanValueOffsets[9] = {0, 8, 22, 30, 38, 46, 54, 62, 70};
// A 32-bit count sits between the second and third value, which is why the offsets above do not
// run on in steps of 8.
constexpr size_t kDelvanCountOffset = 16;
constexpr size_t kDelvanClassOffset = 78;

// Copies the bytes instead of casting the pointer: offsets such as 22 are not multiples of 8, and
// reading a double there directly would be a misaligned access. T must be trivially copyable, and
// the block must reach offset + sizeof(T).
template <class T> T BlockValue(const uint8_t* block, size_t offset) {
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

} // namespace

// Stores one fixed block of results per entry. There is no unit check, so the values go in as they
// stand in the block.
int CopyDelvan(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy DELVAN : pcell = NULL"), nullptr);
        return 0;
    }
    // A cell of another kind and one without a dynamic part both end as null and get the same
    // mismatch message.
    CDataCellDynamic* dynamic = cell->IsDelvan() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendTypeMismatch(messages, QStringLiteral("Copy DELVAN"), setup->body.measurement.params.DataType(), cell);
        return 0;
    }
    auto* delvan = dynamic_cast<k220::DataBufferDelvanVal*>(buffer);
    if (!delvan)
        return 0;
    RecordCopyChecks checks;
    if (!LoadRecordIndex(cell, checks)) {
        AppendCopyFailure(messages, QStringLiteral("Copy DELVAN : failed to load dynamic list"), cell);
        return 0;
    }
    return RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy DELVAN"), checks.index.get(), checks.indexCount, progress, from, to,
        messages, [&](uint32_t i, const k220::RecordEntry& entry) {
            const uint8_t* block = delvan->valueBlock;
            double v[9];
            for (size_t k = 0; k < 9; ++k)
                v[k] = BlockValue<double>(block, kDelvanValueOffsets[k]);
            // One byte holds two things: the class in its low three bits and, in bit 0x40, which
            // kind of class it is.
            const uint8_t classByte = block[kDelvanClassOffset];
            DelvanResults results;
            // Has to come before the writes below, which set only some of the fields; after them
            // it would wipe their values.
            ResetDelvanValues(results);
            // Written by byte offset, here and in the memcpy calls below, so these numbers are
            // tied to the layout of DelvanResults. Moving or resizing a member there compiles
            // without complaint but puts the values in the wrong place.
            std::memcpy(reinterpret_cast<uint8_t*>(&results) + 32, &v[8], sizeof(double));
            const int32_t faultClass = classByte & 7;
            // Class 0 has kind 0 whatever the bit says. 0x43 gives class 3 and kind 2, 0x03 gives
            // class 3 and kind 1, and 0x40 gives 0 for both.
            const int32_t classKind = faultClass == 0 ? 0 : ((classByte & 0x40) ? 2 : 1);
            const int32_t count = BlockValue<int32_t>(block, kDelvanCountOffset);
            const int32_t zero = 0;
            std::memcpy(reinterpret_cast<uint8_t*>(&results) + 40, &faultClass, sizeof faultClass);
            std::memcpy(reinterpret_cast<uint8_t*>(&results) + 44, &classKind, sizeof classKind);
            std::memcpy(reinterpret_cast<uint8_t*>(&results) + 48, &count, sizeof count);
            std::memcpy(reinterpret_cast<uint8_t*>(&results) + 96, &zero, sizeof zero);
            // The second value of the block is passed before the first, then the rest in block
            // order. The ninth is not among the arguments, as it was written directly above.
            SetDelvanValues(results, v[1], v[0], v[2], v[3], v[4], v[5], v[6], v[7]);
            const double speed = entry.header.speed;
            DynRecordHeader header;
            header.Time = EntryTicks(entry.header.recordTime);
            // The speed is stored as measured, without conversion to the cell's shaft; 0 becomes
            // "no speed".
            header.Speed = speed == 0.0 ? DBL_MAX : speed;
            header.RedVal = -1;
            header.Instrument = instrumentType;
            header.Flags[5] = k220::GetPhaseSignFlag(entry.header) ? 1 : 0;
            header.Flags[0] = IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0;
            int32_t id = -1;
            if (!dynamic->StoreDelvanRecord(id, header, results))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy DELVAN : failed update(store) DELVAN val(%1/%2)").arg(i).arg(id), cell});
        });
}

// Stores magnitude, phase and coherence per line, together with the units of both channels. The
// record goes through the database interface instead of the cell, so a cell without a database
// ends the copy.
int CopyFreqResponse(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                     TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    auto* response = dynamic_cast<k220::DataBufferFresp*>(buffer);
    if (!setup || !buffer)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy FResp : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    CDataCellDynamic* dynamic = cell->GetDataType() == 22 ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendTypeMismatch(messages, QStringLiteral("Copy FResp"), definition.DataType(), cell);
        return 0;
    }
    I_Db* db = cell->GetDb();
    // Both cases return 0 without a message; only a missing cell, a wrong type and a failed index
    // load are reported.
    if (!response || !db)
        return 0;
    RecordCopyChecks checks;
    if (!LoadRecordIndex(cell, checks)) {
        AppendCopyFailure(messages, QStringLiteral("Copy FResp : failed to load dynamic list"), cell);
        return 0;
    }
    // May be null. The test below then takes the first channel to have its normal unit.
    const k220::MeasDefinitionLayout* layout = k220::GetEffectiveLayout(definition);
    // The result kind whose first channel has no unit.
    const bool firstWithoutUnit =
        layout && layout->responseKind.present() && k220::GetDefFieldValue(definition, layout->responseKind) == 3.0;
    CellSpeedOfMachine cellSpeed(*cell);
    return RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy FResp"), checks.index.get(), checks.indexCount, progress, from, to,
        messages, [&](uint32_t i, const k220::RecordEntry& entry) {
            const uint32_t n = response->GetSampleCount();
            const double* re = response->GetReData();
            const double* im = response->GetImData();
            const double* coh = response->GetCohData();
            std::vector<FRespSample> items(n);
            for (uint32_t l = 0; l < n; ++l) {
                // Both stay at DBL_MAX unless the real and the imaginary column are present. With
                // real part 3 and imaginary part 4 the magnitude is 5. A missing coherence column
                // is stored as 0 instead.
                double magnitude = DBL_MAX, phase = DBL_MAX;
                if (re && im)
                    CartesianToPolar(re[l], im[l], magnitude, phase);
                items[l] = FRespSample{ClampToFloat(magnitude), ClampToFloat(NormalizeAngle360(phase)),
                                       coh ? ClampToFloat(coh[l]) : 0.0f, 0};
            }
            // An entry may list fewer than two channels. The missing one gets a default unit, so
            // the vector is not read past its end.
            const auto channelUnit = [&](size_t c) {
                return c < entry.channelSetups.size() ? entry.channelSetups[c].unit : k220::PhysicalUnit{};
            };
            // Zeroed first, because only its beginning is filled: the first channel's unit at byte
            // 0 and the second right behind it. Both units together must fit in these 328 bytes,
            // and PhysicalUnit must stay trivially copyable for the memcpy.
            uint8_t params[328] = {};
            const k220::PhysicalUnit first = firstWithoutUnit ? k220::PhysicalUnit{} : channelUnit(0);
            const k220::PhysicalUnit second = channelUnit(1);
            std::memcpy(params, &first, sizeof first);
            std::memcpy(params + sizeof first, &second, sizeof second);
            int32_t averages = 1;
            // A count below 1 is treated like a failed read. The count comes from the entry, so it
            // may change from record to record.
            if (!k220::GetSetupAverages(entry.parameters.get(), averages) || averages < 1)
                averages = 1;
            DynRecordHeader header;
            header.Time = EntryTicks(entry.header.recordTime);
            header.ItemCount = int32_t(n);
            // The step of the frequency axis, stored without scaling, unlike in the spectral
            // copies.
            header.DataStep = k220::GetAbscissaStepOf(entry.parameters.get()).first;
            header.Avg = averages;
            header.Speed = CellSpeedOf(cellSpeed, entry.header.speed);
            header.RedVal = -1;
            header.Instrument = instrumentType;
            header.Flags[5] = k220::GetPhaseSignFlag(entry.header) ? 1 : 0;
            header.Flags[0] = IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0;
            int32_t id = -1;
            // The units travel in `params` next to the header, and `items` must hold the `n`
            // samples announced in ItemCount.
            if (!db->StoreFreqResponseRecord(cell, id, header, params, items.data()))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy FResp : failed update(store) fresp val(%1/%2)").arg(i).arg(id), cell});
        });
}
