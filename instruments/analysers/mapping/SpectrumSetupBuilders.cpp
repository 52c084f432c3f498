/*
 * Fills the measurement definition for spectra, time signals, order analyses, orbits, octaves,
 * frequency responses and recordings, with one builder for each kind. A builder usually refuses a
 * null cell or an unsuitable instrument, writes a block of defaults, resolves the input channel
 * and then puts the cell's values over the defaults. Defaults have to come first, because starting
 * a block clears it. Fields are addressed by byte offset, and the same offset means different
 * things in different blocks, so an offset cannot be carried from one builder to another. A false
 * return can leave the block half filled, and the caller must then drop it.
 */
#include "instruments/analysers/mapping/SpectrumSetupBuilders.h"

#include "core/NumericUtils.h"
#include "instruments/analysers/mapping/MappingRules.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <set>

using namespace mapping;
using k220::MeasDefinition;

namespace {

// Spectrum-average types 1 linear and 2 peak hold (and 6 time-synchronous where allowed).
bool SpecAverage(CDataCell* cell, MeasDefinition& def, uint32_t offset, bool synchronous, const char* refusal,
                 TransferMessageList& messages) {
    // Types 1, 2 and 6 become the codes 0, 1 and 3. Type 6 passes only if the caller sets
    // synchronous. The refusal text is a format that takes the rejected type as its one argument.
    const int32_t type = cell->GetSpecAverageType();
    if (type == 1 || type == 2 || (synchronous && type == 6)) {
        SetInt(def, offset, type == 1 ? 0 : type == 2 ? 1 : 3);
        return true;
    }
    Report(messages, 2, cell, refusal, type);
    return false;
}

// Writes two neighbouring bytes. The byte at halfOffset is 1 for sets 1 and 3 and 0 for sets 2 and
// 4; the next byte is 5 for sets 1 and 2 and 10 for sets 3 and 4.
bool OrderSet(CDataCell* cell, MeasDefinition& def, uint32_t halfOffset, const char* refusal,
              TransferMessageList& messages) {
    switch (cell->GetOrderSet()) {
    case 1:
        SetByte(def, halfOffset, 1);
        SetByte(def, halfOffset + 1, 5);
        return true;
    case 2:
        SetByte(def, halfOffset, 0);
        SetByte(def, halfOffset + 1, 5);
        return true;
    case 3:
        SetByte(def, halfOffset, 1);
        SetByte(def, halfOffset + 1, 10);
        return true;
    case 4:
        SetByte(def, halfOffset, 0);
        SetByte(def, halfOffset + 1, 10);
        return true;
    default:
        Report(messages, 2, cell, refusal, cell->GetOrderSet());
        return false;
    }
}

// Makes min-max the outer data type and keeps the base type as the inner one. Call it after the
// defaults, which are written with the base type as data type and would otherwise replace the
// outer type.
void BeginMinMax(CDataCell* cell, MeasDefinition& def, int32_t baseType) {
    def.SetDataType(k220::DataTypeMinMax);
    def.SetInnerType(baseType);
    def.SetAccumulationDuration(uint32_t(cell->GetAccumDuration()));
}

// Power of two from 2 to 2^24 not below duration x sampling frequency.
int32_t VornicSampleCount(const CDataCell* cell) {
    // The product is limited before it is cast, since converting a float that is too large for the
    // integer is undefined. The cast drops the fraction, so 1024.5 counts as 1024 and gives 1024,
    // while 2 s at 1000 gives 2048. A product of 0 or less gives 2.
    const float product = cell->GetDuration() * cell->GetVornicFs();
    const double n = double(product) >= 2147483647.0 ? 2147483647.0 : double(int64_t(product));
    int32_t count = 2;
    while (count < n && count < 16777216)
        count *= 2;
    return count;
}

// Reads both values back from the definition, so offsets 24 and 32 must be written before the
// call. The range there is already snapped: a band range of 1000 has become 1600, so an envelope
// maximum of 1200 is refused.
bool EnvelopeRangeFits(CDataCell* cell, const MeasDefinition& def, TransferMessageList& messages) {
    if (def.Get<float>(24) < def.Get<float>(32)) {
        AddMessage(messages, 2, QStringLiteral("DmdSpec fmax must be higher or equal to range"), cell);
        return false;
    }
    return true;
}

} // namespace

// Serves cell types 7 and 49; BuildMeasDefinition changes the data type for the latter afterwards.
ORVEX_MEAS_BUILDER(BuildSpectrumDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteSpectrumDefaults(def, 4);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    if (!SpecAverage(cell, def, 96, true, "Spec - unkown avg type %d ?", messages))
        return false;
    // Must follow the defaults, which would otherwise put the count back. The int at 132 takes the
    // full count, while the byte at 36 holds no more than 255.
    ApplyAverages(cell, def, 132, 36);
    SetFloat(def, 20, cell->GetFreqMin());
    // The cell's line count is raised to the next step of 25 times a power of two: 1000 lines
    // become 1600.
    SetInt(def, 32, LinesWithZemo3Limit(cell, cell->GetLines(), instrumentType, messages));
    SetFloat(def, 24, SnapRange(cell->GetBandRange()));
    SetByte(def, 37, QuantiseOverlap(cell->GetOverlap()));
    SetUnit(def, 60, UnitRuleU2(cell, instrumentType));
    // A bump test point gets window code 3 with its own parameters, whatever window type the cell
    // asks for.
    if (IsBumpTestPoint(cell->GetMeasPoint()))
        SetWindow(def, 40, k220::WindowDefinition{20, 3, 0.0f, -20.0f, 1000.0f});
    else
        SetWindow(def, 40, MakeWindowDefinition(cell->GetWindowType(0)));
    // The detection goes into the settings and not into the definition block, so it has no offset
    // here.
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

// A two-channel variant of the plain spectrum. It uses the same defaults and offsets and adds the
// fields from 108 on.
ORVEX_MEAS_BUILDER(BuildFullSpectrumDefinition) {
    if (!cell)
        return false;
    if (!TakesTriggerControl(instrumentType)) {
        Report(messages, 2, cell, "Unsupported instr type :%s (%d)", InstrumentText(instrumentType),
               instrumentType);
        return false;
    }
    MeasDefinition& def = settings.params;
    WriteSpectrumDefaults(def, 4);
    SetByte(def, 108, 1);
    // The second input goes to byte 109, next to the byte set to 1 above. Passing nullptr means
    // that equal inputs are not refused.
    if (!ResolveBothChannels(cell, def, 28, 109, instrumentType, messages, nullptr))
        return false;
    if (!SpecAverage(cell, def, 96, true, "FullSpec - unkown avg type %d ?", messages))
        return false;
    ApplyAverages(cell, def, 132, 36);
    SetFloat(def, 20, cell->GetFreqMin());
    // SnapLines is enough here, because the Zemo3 Pro with its lower line limit has already been
    // turned away.
    SetInt(def, 32, SnapLines(cell->GetLines()));
    SetFloat(def, 24, SnapRange(cell->GetBandRange()));
    SetByte(def, 37, QuantiseOverlap(cell->GetOverlap()));
    SetUnit(def, 60, UnitRuleU2(cell, instrumentType));
    SetWindow(def, 40, MakeWindowDefinition(cell->GetWindowType(0)));
    // The cell's second window type goes with the fields added for the second channel.
    SetWindow(def, 112, MakeWindowDefinition(cell->GetWindowType(1)));
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

// Uses two frequency ranges: 20 and 24 take the cell's envelope limits, while 28 and 32 take 0 and
// the snapped band range of the resulting spectrum.
ORVEX_MEAS_BUILDER(BuildEnvelopeSpectrumDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteEnvelopeSpectrumDefaults(def, 13);
    ApplyAverages(cell, def, 108, 100);
    // Synchronous averaging is not allowed here, so type 6 is refused although the plain spectrum
    // takes it.
    if (!SpecAverage(cell, def, 104, false, "DmdSpec - unkown avg type %d ?", messages))
        return false;
    if (!ResolveChannel(cell, def, 36, 0, instrumentType, messages))
        return false;
    SetFloat(def, 20, cell->GetEnvFreqMin());
    SetFloat(def, 24, cell->GetEnvFreqMax());
    SetInt(def, 40, LinesWithZemo3Limit(cell, cell->GetLines(), instrumentType, messages));
    SetByte(def, 101, QuantiseOverlap(cell->GetOverlap()));
    SetFloat(def, 28, 0.0f);
    SetFloat(def, 32, DoubleToFloatSafe(SnapToFrequencyGrid(cell->GetBandRange())));
    SetUnit(def, 64, UnitRuleU1(cell, instrumentType));
    // Has to stay behind the writes to 24 and 32, which it compares.
    if (!EnvelopeRangeFits(cell, def, messages))
        return false;
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

ORVEX_MEAS_BUILDER(BuildVornicEnvelopeSpectrumDefinition) {
    if (!cell)
        return false;
    if (!TakesTriggerControl(instrumentType)) {
        AddMessage(messages, 2, QStringLiteral("EVornicSpec - Zemo3 does not support vornic spectrum"), cell);
        return false;
    }
    MeasDefinition& def = settings.params;
    // The block is 88 bytes from offset 16 and so ends at 103, just behind the averages count at
    // 100. A new field beyond that would need a larger size.
    BeginBlock(def, 49, 88);
    SetFloat(def, 20, 500.0f);
    SetFloat(def, 24, 1024.0f);
    SetUnit(def, 32, kUnitG);
    SetInt(def, 68, 1600);
    SetHanning(def, 76);
    SetInt(def, 100, 1);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    // From here the cell's values replace the defaults. Offset 24 takes the sampling frequency of
    // the cell and not an upper frequency limit as in the envelope spectrum.
    SetFloat(def, 20, cell->GetEnvFreqMin());
    SetFloat(def, 24, cell->GetVornicFs());
    SetUnit(def, 32, UnitRuleU3(cell));
    SetInt(def, 68, SnapLines(cell->GetLines()));
    SetByte(def, 72, QuantiseOverlap(cell->GetOverlap()));
    SetWindow(def, 76, MakeWindowDefinition(cell->GetWindowType(0)));
    if (!SpecAverage(cell, def, 96, false, "EVornicSpec - unkown avg type %d ?", messages))
        return false;
    // A count of 0 or less becomes 1. There is no byte copy of the count in this block.
    SetInt(def, 100, AveragesAtLeastOne(cell));
    return true;
}

ORVEX_MEAS_BUILDER(BuildCepstrumDefinition) {
    if (!cell)
        return false;
    if (instrumentType == kInstrZemo3Pro) {
        AddMessage(messages, 2, QStringLiteral("Cepstrum - Zemo3 does not support cepstrum"), cell);
        return false;
    }
    MeasDefinition& def = settings.params;
    // The 84 bytes from offset 16 end at 99, so the averages count at 96 is the last field. The
    // values written up to there stand in until the cell's own replace them.
    BeginBlock(def, 22, 84);
    SetFloat(def, 20, 10.0f);
    SetFloat(def, 24, 1600.0f);
    SetInt(def, 32, 1600);
    SetByte(def, 36, 1);
    SetHanning(def, 40);
    SetUnit(def, 60, kUnitMmPerS);
    SetInt(def, 96, 1);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    // Replaces both default counts of 1, the int at 96 and the byte at 36.
    ApplyAverages(cell, def, 96, 36);
    SetFloat(def, 20, cell->GetFreqMin());
    SetInt(def, 32, SnapLines(cell->GetLines()));
    SetFloat(def, 24, SnapRange(cell->GetBandRange()));
    SetByte(def, 37, QuantiseOverlap(cell->GetOverlap()));
    SetUnit(def, 60, UnitRuleU2(cell, instrumentType));
    SetWindow(def, 40, MakeWindowDefinition(cell->GetWindowType(0)));
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

ORVEX_MEAS_BUILDER(BuildOrderSpectrumDefinition) {
    if (!cell)
        return false;
    if (instrumentType == kInstrZemo3Pro) {
        AddMessage(messages, 2, QStringLiteral("OrdSpec - Zemo3 does not support order spec"), cell);
        return false;
    }
    MeasDefinition& def = settings.params;
    WriteOrderSpectrumDefaults(def, 29);
    ApplyAverages(cell, def, 80, 21);
    if (!SpecAverage(cell, def, 60, false, "OrdSpec - unkown avg type %d ?", messages))
        return false;
    if (!ResolveChannel(cell, def, 20, 0, instrumentType, messages))
        return false;
    SetUnit(def, 24, UnitRuleU1(cell, instrumentType));
    // Lines above 25600 are cut on any instrument here, unlike in the plain spectrum, where 25600
    // is the limit of the Zemo3 Pro alone.
    SetInt(def, 64, OrderSpectrumLines(cell, instrumentType, messages));
    SetFloat(def, 72, cell->GetFreqMax());
    // The number of orders is raised to the next step, so 30 orders become 50.
    SetFloat(def, 68, SnapMaxOrder(cell->GetOrders()));
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

// Follows the plain spectrum but leaves averaging and overlap at their defaults, because the cell
// gives an accumulation duration instead. The inner type stays 4, so the offsets are those of the
// spectrum block.
ORVEX_MEAS_BUILDER(BuildMinMaxSpectrumDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteSpectrumDefaults(def, 4);
    BeginMinMax(cell, def, 4);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    SetFloat(def, 20, cell->GetFreqMin());
    SetInt(def, 32, LinesWithZemo3Limit(cell, cell->GetLines(), instrumentType, messages));
    SetFloat(def, 24, SnapRange(cell->GetBandRange()));
    SetUnit(def, 60, UnitRuleU2(cell, instrumentType));
    SetWindow(def, 40, MakeWindowDefinition(cell->GetWindowType(0)));
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

// Has the envelope spectrum's offsets and range check, with the accumulation duration in place of
// averaging and overlap.
ORVEX_MEAS_BUILDER(BuildMinMaxEnvelopeSpectrumDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteEnvelopeSpectrumDefaults(def, 13);
    BeginMinMax(cell, def, 13);
    if (!ResolveChannel(cell, def, 36, 0, instrumentType, messages))
        return false;
    SetFloat(def, 20, cell->GetEnvFreqMin());
    SetFloat(def, 24, cell->GetEnvFreqMax());
    SetInt(def, 40, LinesWithZemo3Limit(cell, cell->GetLines(), instrumentType, messages));
    SetFloat(def, 28, 0.0f);
    SetFloat(def, 32, DoubleToFloatSafe(SnapToFrequencyGrid(cell->GetBandRange())));
    SetUnit(def, 64, UnitRuleU1(cell, instrumentType));
    if (!EnvelopeRangeFits(cell, def, messages))
        return false;
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

// Takes the order spectrum's block and its refusal of the Zemo3 Pro; the averaging fields keep
// their defaults.
ORVEX_MEAS_BUILDER(BuildMinMaxOrderSpectrumDefinition) {
    if (!cell)
        return false;
    if (instrumentType == kInstrZemo3Pro) {
        AddMessage(messages, 2, QStringLiteral("OrdSpec - Zemo3 does not support order spec"), cell);
        return false;
    }
    MeasDefinition& def = settings.params;
    WriteOrderSpectrumDefaults(def, 29);
    BeginMinMax(cell, def, 29);
    if (!ResolveChannel(cell, def, 20, 0, instrumentType, messages))
        return false;
    SetUnit(def, 24, UnitRuleU1(cell, instrumentType));
    SetInt(def, 64, OrderSpectrumLines(cell, instrumentType, messages));
    SetFloat(def, 72, cell->GetFreqMax());
    SetFloat(def, 68, SnapMaxOrder(cell->GetOrders()));
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    return true;
}

namespace {

// Unit and resolution factor of the order analyses: the online systems keep the factor 4.
void OrderUnitAndFactor(CDataCell* cell, MeasDefinition& def, int32_t instrumentType) {
    // Offset 80 is not written for an online system, so it keeps what WriteOrderDefaults put
    // there. Call this after the defaults.
    if (IsOnline(instrumentType)) {
        SetUnit(def, 36, cell->GetUnit());
    } else {
        SetInt(def, 80, cell->GetResolutionFactor());
        SetUnit(def, 36, cell->GetViewUnit(true));
    }
}

} // namespace

ORVEX_MEAS_BUILDER(BuildMinMaxOrderDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteOrderDefaults(def, 9);
    // The accumulation duration takes the place of the average type and count that
    // BuildOrderDefinition writes at 72 and 76.
    BeginMinMax(cell, def, 9);
    if (!ResolveChannel(cell, def, 24, 0, instrumentType, messages))
        return false;
    if (!OrderSet(cell, def, 32, "Order - orders %d ?", messages))
        return false;
    OrderUnitAndFactor(cell, def, instrumentType);
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    // A tracking maximum above 6400 is lowered to 6400 with a warning and does not refuse the
    // cell.
    WriteTrackingFmax(cell, def, 84, 6400.0f, messages);
    return true;
}

ORVEX_MEAS_BUILDER(BuildOctaveDefinition) {
    if (!cell)
        return false;
    if (!TakesTriggerControl(instrumentType)) {
        Report(messages, 2, cell, "Unsupported instr type :%s (%d)", InstrumentText(instrumentType),
               instrumentType);
        return false;
    }
    MeasDefinition& def = settings.params;
    // The 68 bytes from offset 16 end at 83, which makes the averages count at 80 the last field.
    BeginBlock(def, 19, 68);
    SetInt(def, 40, 1);
    SetUnit(def, 44, kUnitPascal);
    SetInt(def, 80, AveragesAtLeastOne(cell));
    if (!ResolveChannel(cell, def, 20, 0, instrumentType, messages))
        return false;
    const int32_t weighting = cell->GetFreqWeighting();
    // Weightings 0 to 4 go into the definition unchanged, so this check is all that keeps other
    // values out.
    if (weighting < 0 || weighting > 4) {
        Report(messages, 2, cell, "Unknown Octave Analysis - weighting %d", weighting);
        return false;
    }
    SetInt(def, 32, weighting);
    const int32_t average = cell->GetOctaveAverageType();
    if (average != 1 && average != 2) {
        Report(messages, 2, cell, "Unknown Octave Analysis - avg type %d", average);
        return false;
    }
    SetInt(def, 36, average == 1 ? 0 : 1);
    SetUnit(def, 44, UnitRuleU3(cell));
    // Indexed by the cell's range, which starts at 1, so entry 0 is a filler. The order differs
    // from the cell's: range 3 gives code 4. The range check below must come before the lookup to
    // keep the index inside the table.
    static const int32_t kRangeCodes[] = {-1, 1, 0, 4, 3, 2, 5, 6, 7, 8};
    const int32_t range = cell->GetOctaveRange();
    if (range < 1 || range > 9) {
        SetInt(def, 28, 1);
        Report(messages, 2, cell, "Unknown Octave Analysis - range %d", range);
        return false;
    }
    SetInt(def, 28, kRangeCodes[range]);
    const int32_t resolution = cell->GetOctaveResolution();
    if (resolution < 1 || resolution > 4) {
        Report(messages, 2, cell, "Unknown Octave Analysis - resolution %d", resolution);
        return false;
    }
    // The cell counts resolutions from 1 and the definition from 0, so 1 to 4 become 0 to 3.
    SetInt(def, 24, resolution - 1);
    return true;
}

ORVEX_MEAS_BUILDER(BuildFrfDefinition) {
    if (!cell)
        return false;
    if (instrumentType == kInstrZemo3Pro) {
        AddMessage(messages, 2, QStringLiteral("FRF - not supported by Zemo3"), cell);
        return false;
    }
    // No defaults: every field not set here keeps what the caller prepared.
    MeasDefinition& def = settings.params;
    def.SetDataType(11);
    // A frequency response compares two signals, so equal inputs are refused with this text.
    if (!ResolveBothChannels(cell, def, 20, 21, instrumentType, messages, "Fresp err ch1 = ch2 ??"))
        return false;
    ApplyAverages(cell, def, 80, 32);
    SetInt(def, 28, SnapLines(cell->GetLines()));
    SetFloat(def, 24, DoubleToFloatSafe(SnapToFrequencyGrid(cell->GetBandRange())));
    SetByte(def, 33, QuantiseOverlap(cell->GetOverlap()));
    const int32_t result = cell->GetFrfResultType();
    // Result types 2, 3 and 4 become 1, 2 and 3; anything else falls back to 0 without a message.
    SetInt(def, 36, result == 2 ? 1 : result == 3 ? 2 : result == 4 ? 3 : 0);
    SetWindow(def, 40, MakeWindowDefinition(cell->GetWindowType(0)));
    SetWindow(def, 60, MakeWindowDefinition(cell->GetWindowType(1)));
    return true;
}

ORVEX_MEAS_BUILDER(BuildTimeDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    // Clears offsets 16 to 91, so the sampling rate at 84 stays 0 unless it is written further
    // down.
    BeginBlock(def, 2, 76);
    SetFloat(def, 20, 10.0f);
    SetInt(def, 32, 4096);
    SetByte(def, 36, 1);
    SetUnit(def, 40, kUnitMmPerS);
    SetInt(def, 80, 1);
    SetFloat(def, 88, 1000.0f);
    ApplyAverages(cell, def, 80, 36);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    SetFloat(def, 20, cell->GetFreqMin());
    SetFloat(def, 88, cell->GetFreqMax());
    // Trigger control 2 means acquisition counted in triggers. For other values the length comes
    // from the duration, and the byte at 76 tells the two apart.
    if (cell->GetTrigControl() != 2) {
        const float rate = cell->GetSamplingFreq();
        // A rate of 0 is derived from the maximum: 1000 Hz over 2 s needs 8192 samples.
        int32_t count = SamplesForDuration(cell->GetFreqMax(), cell->GetDuration(), rate);
        // The Zemo3 Pro gets its sample limit and no explicit rate. Other instruments get the
        // cell's rate at 84 if it lies between 0 and 100000, both ends excluded.
        if (instrumentType == kInstrZemo3Pro)
            count = LimitZemo3Samples(cell, count, instrumentType, messages);
        else if (rate > 0.0f && rate < 100000.0f)
            SetFloat(def, 84, rate);
        SetByte(def, 76, 0);
        SetInt(def, 32, count);
    } else if (TakesTriggerControl(instrumentType)) {
        // Puts the count at 80 back to 1, over what ApplyAverages wrote above.
        SetInt(def, 80, 1);
        SetByte(def, 76, 1);
        // Offset 32 now holds the number of triggers and not of samples, and at least one is asked
        // for.
        SetInt(def, 32, std::max(cell->GetTrigCount(), 1));
    } else {
        ReportNoTrigger(cell, instrumentType, messages);
        return false;
    }
    SetUnit(def, 40, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildEnvelopeTimeDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 14, 56);
    SetFloat(def, 20, 500.0f);
    SetFloat(def, 24, 25600.0f);
    SetInt(def, 32, 4096);
    SetUnit(def, 36, kUnitG);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    SetFloat(def, 20, cell->GetEnvFreqMin());
    SetFloat(def, 24, cell->GetEnvFreqMax());
    // The rate of 0 makes the count depend on the envelope maximum: 10000 Hz snaps to 12800, which
    // gives a rate of 32768 and as many samples for one second.
    const int32_t count = SamplesForDuration(cell->GetEnvFreqMax(), cell->GetDuration(), 0.0);
    SetInt(def, 32, LimitZemo3Samples(cell, count, instrumentType, messages));
    SetUnit(def, 36, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildVornicTimeDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    // BuildVornicEnvelopeTimeDefinition shares this defaults block under data type 47, so a change
    // to the defaults affects both.
    WriteVornicTimeDefaults(def, 7);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    SetFloat(def, 24, cell->GetVornicFs());
    // The count is a power of two and so is the limit of 65536, so a cut count still is one.
    SetInt(def, 32, LimitZemo3Samples(cell, VornicSampleCount(cell), instrumentType, messages));
    SetFloat(def, 20, cell->GetFreqMin());
    SetUnit(def, 36, UnitRuleU1(cell, instrumentType));
    SetInt(def, 72, 0);
    return true;
}

ORVEX_MEAS_BUILDER(BuildVornicEnvelopeTimeDefinition) {
    if (!cell)
        return false;
    if (!TakesTriggerControl(instrumentType)) {
        Report(messages, 2, cell, "Not supprted in %s", InstrumentText(instrumentType));
        return false;
    }
    MeasDefinition& def = settings.params;
    WriteVornicTimeDefaults(def, 47);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    SetFloat(def, 24, cell->GetVornicFs());
    // Needs no Zemo3 limit, since that instrument was refused above.
    SetInt(def, 32, VornicSampleCount(cell));
    SetFloat(def, 20, cell->GetEnvFreqMin());
    SetUnit(def, 36, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildOrderDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteOrderDefaults(def, 9);
    // Runs between the defaults and the average type, so that the int at 76 and the byte at 25
    // hold the cell's count.
    ApplyAverages(cell, def, 76, 25);
    if (!SpecAverage(cell, def, 72, false, "Order - unkown avg type %d ?", messages))
        return false;
    if (!ResolveChannel(cell, def, 24, 0, instrumentType, messages))
        return false;
    // Fills bytes 32 and 33 and refuses an order set outside 1 to 4.
    if (!OrderSet(cell, def, 32, "Order - orders %d ?", messages))
        return false;
    OrderUnitAndFactor(cell, def, instrumentType);
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    WriteTrackingFmax(cell, def, 84, 6400.0f, messages);
    return true;
}

ORVEX_MEAS_BUILDER(BuildFilteredOrbitDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 28, 68);
    // Byte 20 is 0 after the clearing, so the default pair of inputs is 0 and 1 until
    // ResolveBothChannels replaces it.
    SetByte(def, 21, 1);
    SetByte(def, 22, 1);
    SetInt(def, 24, 8);
    SetByte(def, 29, 10);
    SetUnit(def, 32, kUnitG);
    SetInt(def, 72, 1);
    SetInt(def, 76, 4);
    SetFloat(def, 80, 3200.0f);
    ApplyAverages(cell, def, 72, 22);
    if (!SpecAverage(cell, def, 68, false, "Order - unkown avg type %d ?", messages))
        return false;
    if (!ResolveBothChannels(cell, def, 20, 21, instrumentType, messages, nullptr))
        return false;
    // Writes bytes 28 and 29, over the default of 10 in the second one.
    if (!OrderSet(cell, def, 28, "Forbit - orders %d ?", messages))
        return false;
    SetUnit(def, 32, UnitRuleU1(cell, instrumentType));
    ApplyAmplitudeDetection(settings, cell->GetAmplitudeDetection());
    WriteTrackingFmax(cell, def, 80, 6400.0f, messages);
    return true;
}

ORVEX_MEAS_BUILDER(BuildOrbitDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 3, 76);
    SetByte(def, 25, 1);
    SetInt(def, 28, 4096);
    SetByte(def, 32, 1);
    SetUnit(def, 36, kUnitMicrometre);
    SetInt(def, 80, 1);
    SetFloat(def, 88, 1000.0f);
    ApplyAverages(cell, def, 80, 32);
    // An orbit is drawn from two signals, so both sensors on one input are refused, which the
    // filtered orbit does not do.
    if (!ResolveBothChannels(cell, def, 24, 25, instrumentType, messages, "Orbit err ch1 = ch2 ??"))
        return false;
    const float fmax = cell->GetFreqMax();
    // A maximum above 12800 is cut without a message.
    SetFloat(def, 88, std::min(fmax, 12800.0f));
    if (cell->GetTrigControl() != 2) {
        const float rate = cell->GetSamplingFreq();
        int32_t count = SamplesForDuration(fmax, cell->GetDuration(), rate);
        if (instrumentType == kInstrZemo3Pro)
            count = LimitZemo3Samples(cell, count, instrumentType, messages);
        else if (rate > 0.0f && rate < 100000.0f)
            SetFloat(def, 84, rate);
        // Byte 72 marks how the acquisition ends: 0 by sample count, 1 by triggers. Offset 28
        // holds the matching number.
        SetByte(def, 72, 0);
        SetInt(def, 28, count);
    } else if (TakesTriggerControl(instrumentType)) {
        SetInt(def, 80, 1);
        SetByte(def, 72, 1);
        SetInt(def, 28, cell->GetTrigCount());
    } else {
        ReportNoTrigger(cell, instrumentType, messages);
        return false;
    }
    SetUnit(def, 36, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildRecordDefinition) {
    if (!cell)
        return false;
    // The online systems are turned away here along with unknown instruments.
    if (instrumentType != kInstrZemo4Pro && instrumentType != kInstrZemo3Pro &&
        instrumentType != kInstrZemo5 && instrumentType != kInstrVirtualUnit) {
        AddMessage(messages, 2, QStringLiteral("record is supported only in Zemo3/4/5"), cell);
        return false;
    }
    MeasDefinition& def = settings.params;
    // The recording's block has no size field; it covers offsets 16 to 91.
    BeginBlock(def, 25, 0, 76);
    SetInt(def, 24, 65536);
    SetInt(def, 28, 1);
    SetInt(def, 32, 4);
    SetInt(def, 36, 4);
    SetInt(def, 40, 1);
    SetByte(def, 44, 1);
    SetFloat(def, 72, 1.0f);
    MeasParamBlock block{};
    cell->GetMeasParamBlock(block);
    for (int c = 0; c < 4; ++c) {
        const bool lastOfZemo3 = instrumentType == kInstrZemo3Pro && c == 3;
        // The parameter block holds pairs of bytes from 4 on, AC first and DC second, so channel
        // index 2 uses 8 and 9. The Zemo3 Pro has three inputs, so its fourth pair is set to 0.
        SetByte(def, 44 + c, lastOfZemo3 ? 0 : block[4 + 2 * c]);
        SetByte(def, 48 + c, lastOfZemo3 ? 0 : block[5 + 2 * c]);
    }
    SetInt(def, 20, 40);
    SetInt(def, 32, 4);
    SetInt(def, 36, 4);
    SetInt(def, 24, cell->GetRecordFs());
    // Clears offsets 52 to 91 and with them the 1.0 written at 72 above. That is why 72 is set
    // again and the duration at 64 is written only afterwards.
    std::fill(def.bytes + 52, def.bytes + 92, uint8_t(0));
    SetFloat(def, 72, 1.0f);
    // The cell's duration in seconds is stored in minutes: 90 s becomes 1.5.
    SetFloat(def, 64, DoubleToFloatSafe(double(cell->GetDuration()) / 60.0));

    CBranch* point = cell->GetMeasPoint();
    if (point) {
        // A plain point has position 1 only; 2D and 3D points use the position ranges that
        // GetCellInputChannel checks.
        int32_t first = 1;
        int32_t last = 1;
        if (point->GetType() == BRANCH_POINT_2D) {
            first = 2;
            last = 3;
        } else if (point->GetType() == BRANCH_POINT_3D) {
            first = 4;
            last = 6;
        }
        // Sets, because several positions can share a channel; each channel is then handled once
        // and in ascending order.
        std::set<int32_t> ac;
        std::set<int32_t> dc;
        for (int32_t position = first; position <= last; ++position) {
            ChannelSensorRec sensor;
            if (!point->GetChannelSensor(position, sensor))
                continue;
            // Input 0 needs both AC and DC, 1 needs AC alone and 2 needs DC alone; other values
            // enable nothing.
            const int32_t input = sensor.Sensor.Input;
            if (input == 0 || input == 1)
                ac.insert(sensor.Channel);
            if (input == 0 || input == 2)
                dc.insert(sensor.Channel);
        }
        // Only inputs 0 to 3 have an enable byte; any other channel enables nothing.
        for (int32_t channel : ac) {
            // Only a byte that is still 0 is changed and reported, so channels the cell enabled
            // itself cause no warning. The range check keeps the offset inside bytes 44 to 47.
            if (channel >= 0 && channel <= 3 && def.Get<uint8_t>(44 + channel) == 0) {
                SetByte(def, 44 + channel, 1);
                Report(messages, 1, cell, "point has different channels - enabled ac %d", channel + 1);
            }
        }
        for (int32_t channel : dc) {
            if (channel >= 0 && channel <= 3 && def.Get<uint8_t>(48 + channel) == 0) {
                SetByte(def, 48 + channel, 1);
                Report(messages, 1, cell, "point has different channels - enabled dc %d", channel + 1);
            }
        }
    }
    return true;
}
