/*
 * Derives slip and rotor-bar frequencies from a record's line frequency and rotor speed, then sets
 * up a group of sub-buffers to show them: a main spectrum, three phase spectra and three phase
 * shifts. The constructor creates the sub-buffers from two adapted default definitions. Reading a
 * record fills the fixed-size result block and then runs the analysis, which writes channels,
 * span, line count, markers and view limits into the sub-buffers. The result block is stored and
 * exchanged as raw bytes, and the analysis takes its inputs from the current header and definition
 * instead.
 */
#include "analyser/buffers/DataBufferMca.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/DefinitionValues.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "core/NumericUtils.h"

#include <algorithm>
#include <cstring>

namespace k220 {

namespace {

// Offsets within the definitions this buffer reads and changes.
constexpr uint32_t PhaseChannelOffset = 21; // three bytes, phases 1 to 3
constexpr uint32_t PolePairsOffset = 24;
constexpr uint32_t RotorBarsOffset = 26;
// Offsets repeat between the groups because each group applies to a different kind of definition:
// this buffer's own, a spectrum's or a phase shift's.
constexpr uint32_t SpectrumLowOffset = 20;
constexpr uint32_t SpectrumHighOffset = 24;
constexpr uint32_t SpectrumChannelOffset = 28;
constexpr uint32_t SpectrumLinesOffset = 32;
constexpr uint32_t SpectrumUnitOffset = 60;
constexpr uint32_t ShiftFirstChannelOffset = 20;
constexpr uint32_t ShiftSecondChannelOffset = 21;
constexpr uint32_t ShiftAveragesOffset = 40;

// Must stay in ascending order: the search in Analyse takes the first entry that is high enough.
constexpr float UpperFrequencies[] = {25, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 90000};
constexpr int32_t LineCountCount = 18; // 25 doubling to 3276800

PhysicalUnit Unit(int32_t index, int32_t prefix) {
    PhysicalUnit unit;
    unit.unit = index;
    unit.prefix = prefix;
    return unit;
}

// The common default definition with the parameter block of another default.
MeasDefinition WithBlockOf(const MeasDefinition& blockSource) {
    // The first 16 bytes stay those of the common default. The data type is taken over along with
    // the block so that the two agree, and the size is capped so the copy cannot run past the
    // definition's end.
    MeasDefinition definition = DefaultMeasDefinition();
    definition.SetDataType(blockSource.DataType());
    const uint32_t size = std::min(blockSource.ParameterBlockSize(), MeasDefinitionSize - 16);
    std::memcpy(definition.bytes + 16, blockSource.bytes + 16, size);
    return definition;
}

Marker MarkerAt(double frequency, double width, int32_t kind, uint8_t flag, const QString& label = {}) {
    return MakeMarker(frequency, width, kind, label, flag);
}

} // namespace

// 25600 lines over 0 to 25600 give a spacing of 1. The phase spectra keep this span, while Analyse
// chooses a new upper limit and line count for the main spectrum.
MeasDefinition McaSpectrumDefinition() {
    MeasDefinition definition = WithBlockOf(DefaultSpectrumDefinition());
    definition.Set(SpectrumLowOffset, 0.0f);
    definition.Set(SpectrumHighOffset, 25600.0f);
    definition.Set(SpectrumLinesOffset, int32_t{25600});
    definition.Set(SpectrumUnitOffset, Unit(23, 4));
    return definition;
}

MeasDefinition McaPhaseShiftDefinition() {
    MeasDefinition definition = WithBlockOf(DefaultPhaseShiftDefinition());
    definition.Set(ShiftAveragesOffset, int32_t{16});
    return definition;
}

DataBufferMca::DataBufferMca() {
    const MeasDefinition spectrum = McaSpectrumDefinition();
    const MeasDefinition shift = McaPhaseShiftDefinition();
    CreateSubBufferFromDefinition(mainSpectrum, spectrum);
    for (std::unique_ptr<DataBuffer>& slot : phaseSpectra)
        CreateSubBufferFromDefinition(slot, spectrum);
    for (std::unique_ptr<DataBuffer>& slot : phaseShifts)
        CreateSubBufferFromDefinition(slot, shift);
    blocks.assign(1, resultBlock);
}

DataBufferMca::~DataBufferMca() {
    // Close runs while the sub-buffers still exist; they are then released in the reverse order of
    // their creation, group by group.
    Close();
    for (std::unique_ptr<DataBuffer>& slot : phaseShifts)
        slot.reset();
    for (std::unique_ptr<DataBuffer>& slot : phaseSpectra)
        slot.reset();
    mainSpectrum.reset();
}

// For an index outside 4 to 9 the result is false and the caller's unit is left untouched.
bool DataBufferMca::GetUnits(int32_t index, PhysicalUnit& unit) {
    if (index >= 4 && index <= 6) {
        unit = Unit(23, 4);
        return true;
    }
    if (index >= 7 && index <= 9) {
        unit = Unit(31, 4);
        return true;
    }
    return false;
}

uint32_t DataBufferMca::GetDataSize(uint32_t) {
    return McaResultSize;
}

void DataBufferMca::GetValues(DataBufferOld& out) {
    out.payload.assign(resultBlock, resultBlock + McaResultSize);
}

void DataBufferMca::SetValues(const DataBufferOld& in) {
    // A payload shorter than the block replaces only its beginning, and the remaining bytes keep
    // their values; a longer one is cut off.
    std::memcpy(resultBlock, in.payload.data(), std::min<size_t>(in.payload.size(), McaResultSize));
}

uint32_t DataBufferMca::WriteData(Stream& out) {
    return out.Write(resultBlock, McaResultSize) ? McaResultSize : 0;
}

void DataBufferMca::ClearValues() {
    std::memset(resultBlock, 0, sizeof(resultBlock));
    if (mainSpectrum)
        mainSpectrum->ResetRecordState();
    for (int i = 0; i < 3; ++i) {
        if (phaseSpectra[i])
            phaseSpectra[i]->ResetRecordState();
        if (phaseShifts[i])
            phaseShifts[i]->ResetRecordState();
    }
}

bool DataBufferMca::ReadRecordData(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    if (!stream.Seek(static_cast<int64_t>(entry.dataOffset)))
        return true;
    std::memset(resultBlock, 0, sizeof(resultBlock));
    const uint32_t length = entry.header.dataLength; // packed: by value
    const uint32_t n = std::min(length, McaResultSize);
    // Reading goes through a local array so that a failed read leaves the block all zero instead
    // of partly filled. A record shorter than the block leaves zeros after its data.
    uint8_t read[McaResultSize];
    if (n != 0 && stream.Read(read, n))
        std::memcpy(resultBlock, read, n);
    const float lineFrequency = currentHeader->lineFrequency; // packed: by value
    const double rotorSpeed = currentHeader->speed;
    Analyse(lineFrequency, rotorSpeed);
    return true;
}

// Needs the current definition and header to be set. Example: line frequency 50, 2 pole pairs and
// speed 24.5 give a synchronous speed of 25, a slip of 0.5 and fPP = 2 * 0.5 * 2 = 2, so the
// sidebands lie at 48 and 52.
void DataBufferMca::Analyse(double lineFrequency, double rotorSpeed) {
    const MeasDefinition& definition = *currentDefinition;
    const uint16_t polePairs = definition.Get<uint16_t>(PolePairsOffset);
    const uint16_t rotorBars = definition.Get<uint16_t>(RotorBarsOffset);
    const double p = polePairs;
    const double b = rotorBars;

    // 1, 2. Without pole pairs there is no synchronous speed: the no-slip path, and no NaN.
    fL = lineFrequency;
    speed = rotorSpeed;
    synchronousSpeed = polePairs == 0 ? 0.0 : fL / p;
    // A damaged header's NaN counts as out of range.
    if (!(fL >= 1.0) || fL > GetAnalyserCapabilities().maxLineFrequency) {
        // The other two flags are cleared here, so later steps must test this flag as well before
        // they rely on the speed or the slip.
        lineFrequencyInvalid = 1;
        speedInvalid = 0;
        noSlip = 0;
    } else {
        lineFrequencyInvalid = 0;
        speedInvalid = !(speed > 0.0) ? 1 : 0;
        noSlip = !speedInvalid && speed >= synchronousSpeed ? 1 : 0;
    }

    // 3, 4.
    slipFrequency = synchronousSpeed - speed;
    fPP = 2.0 * slipFrequency * p;
    fLMinusFpp = fL - fPP;
    fLPlusFpp = fL + fPP;
    double resolution = 1.0;
    if (!lineFrequencyInvalid && !speedInvalid && !noSlip) {
        // Asks for sixteen lines within fPP, so 2 gives 0.125. Once fPP falls below 0.125 the
        // spacing would be finer than 1/128, and the motor is treated as running without slip.
        resolution = fPP * 0.0625;
        if (resolution < 0.0078125) {
            noSlip = 1;
            resolution = 1.0;
        }
    }

    // 5.
    if (rotorBars == 0) {
        fRBPF = fRBPFMinusFL = fRBPFMinus3FL = fRBPFPlusFL = fRBPFPlus3FL = 0.0;
    } else {
        fRBPF = b * speed;
        fRBPFMinusFL = fRBPF - fL;
        fRBPFMinus3FL = fRBPF - 3.0 * fL;
        fRBPFPlusFL = fRBPF + fL;
        fRBPFPlus3FL = fRBPF + 3.0 * fL;
    }

    // 6.
    uint8_t channels[3];
    for (uint32_t i = 0; i < 3; ++i)
        channels[i] = definition.Get<uint8_t>(PhaseChannelOffset + i);
    if (mainSpectrum)
        mainSpectrum->OwnDefinition().Set(SpectrumChannelOffset, channels[0]);
    for (int i = 0; i < 3; ++i) {
        if (phaseSpectra[i])
            phaseSpectra[i]->OwnDefinition().Set(SpectrumChannelOffset, channels[i]);
        if (phaseShifts[i]) {
            phaseShifts[i]->OwnDefinition().Set(ShiftFirstChannelOffset, channels[i]);
            // The second channel is the next phase, wrapping round, so the pairs are 1-2, 2-3 and
            // 3-1.
            phaseShifts[i]->OwnDefinition().Set(ShiftSecondChannelOffset, channels[(i + 1) % 3]);
        }
    }

    // 7 to 10: the main spectrum's span and lines.
    double wanted = 100.0;
    if (!lineFrequencyInvalid) {
        // The span must reach the upper sideband plus a tenth of fPP, and at least twice the line
        // frequency. With 50 and 2 that is max(52.2, 100) = 100.
        const double g = speedInvalid || noSlip ? 0.0 : fPP * 0.1 + (fL + fPP);
        wanted = std::max(g, 2.0 * fL);
    }
    double mainUpper = 0.0;
    if (mainSpectrum) {
        MeasDefinition& main = mainSpectrum->OwnDefinition();
        for (float upper : UpperFrequencies) {
            if (upper >= wanted) {
                main.Set(SpectrumHighOffset, upper);
                break;
            }
        }
        // Read back from the definition because the stored limit stays in place when no table
        // entry reaches the wanted frequency.
        mainUpper = main.Get<float>(SpectrumHighOffset);
        int32_t lines = 25;
        for (int32_t i = 0; i < LineCountCount; ++i, lines *= 2) {
            // Takes the smallest line count that is fine enough: for a span of 100 and a
            // resolution of 0.125, 400 lines give 0.25 and 800 give exactly 0.125.
            if (mainUpper / lines <= resolution) {
                main.Set(SpectrumLinesOffset, lines);
                break;
            }
        }
        mainSpectrum->UseOwnRecord();
        mainSpectrum->ResetRecordState();
    }

    // 11.
    const double phaseUpper =
        phaseSpectra[0] ? phaseSpectra[0]->OwnDefinition().Get<float>(SpectrumHighOffset) : 0.0;
    // Full-span defaults; the steps below narrow them only where the frequencies they need are
    // valid.
    viewAMinimum = 0.0;
    viewAMaximum = mainUpper;
    viewBMaximum = phaseUpper;
    viewCMinimum = 0.0;
    viewCMaximum = phaseUpper;

    // 12: rotor-bar and harmonic markers on the phase spectra.
    for (std::unique_ptr<DataBuffer>& spectrum : phaseSpectra) {
        if (!spectrum)
            continue;
        FrequencyMarkerList& rotor = spectrum->frequencyMarkers[1];
        rotor.Clear();
        // Slip is not required here, since the rotor-bar frequencies depend only on bar count,
        // speed and line frequency. With 28 bars at 24.5 and a line frequency of 50 the centre is
        // 686 and view C runs from 486 to 886.
        if (!lineFrequencyInvalid && speed > 0.0 && rotorBars != 0) {
            AddMarker(rotor, MarkerAt(fRBPF, 1.0, 6, 1));
            rotor.AddPair(MarkerAt(fRBPFMinus3FL, 1.0, 4, 1), MarkerAt(fRBPFPlus3FL, 1.0, 8, 1));
            rotor.AddPair(MarkerAt(fRBPFMinusFL, 1.0, 5, 1), MarkerAt(fRBPFPlusFL, 1.0, 7, 1));
            viewCMinimum = fRBPF - 4.0 * fL;
            viewCMaximum = fRBPF + 4.0 * fL;
        }
        FrequencyMarkerList& harmonics = spectrum->frequencyMarkers[2];
        harmonics.Clear();
        if (!lineFrequencyInvalid) {
            // Each harmonic marker is as wide as one step of that spectrum's axis.
            const double width = GetAbscissaStepOf(spectrum->CurrentDefinition()).first;
            for (int n = 1; n <= 15; ++n)
                AddMarker(harmonics,
                          MarkerAt(n * fL, width, 0, 0, QString::number(n) + u'*' + QStringLiteral("fL")));
            viewBMaximum = 15.0 * fL;
        }
    }

    // 13 to 17: level lines and the line-frequency markers of the main spectrum.
    if (!mainSpectrum)
        return;
    mainSpectrum->levelLines.clear();
    mainSpectrum->levelLines[0].lines = {LevelLine{-50.0, 1}, LevelLine{-40.0, 2}};
    FrequencyMarkerList& markers = mainSpectrum->frequencyMarkers[0];
    // Cleared before the early returns so that markers of the previous record do not survive an
    // invalid line frequency.
    markers.Clear();
    if (lineFrequencyInvalid)
        return;
    // Half of fPP keeps the line marker and its sidebands, which are fPP apart, from overlapping.
    const double width = speedInvalid || noSlip ? 1.0 : fPP * 0.5;
    AddMarker(markers, MarkerAt(fL, width, 1, 1));
    if (speedInvalid || noSlip)
        return;
    markers.AddPair(MarkerAt(fLMinusFpp, width, 2, 1), MarkerAt(fLPlusFpp, width, 3, 1));
    viewAMinimum = fL - 5.0 * fPP;
    viewAMaximum = fL + 5.0 * fPP;

    // 18.
    const MeasDefinition& main = mainSpectrum->OwnDefinition();
    const auto [step, start] = GetAbscissaStepOf(main);
    SampleWindow& window = mainSpectrum->sampleWindow;
    // The count is limited before the cast, as a larger unsigned value would not fit the signed
    // type.
    window.SetAxis(static_cast<int32_t>(std::min<uint32_t>(GetDefinitionSampleCount(main), INT32_MAX)), step,
                   start);
    // Turns the view limits into sample indices: with start 0 and step 0.125, 40 to 60 becomes 320
    // to 480. Clamp comes last because five times fPP either side can reach beyond the axis.
    window.firstVisible = RoundToInt((viewAMinimum - start) / step);
    window.lastVisible = RoundToInt((viewAMaximum - start) / step);
    window.Clamp();
}

} // namespace k220
