#pragma once

#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The measurement definition: the 408-byte little-endian image that the analyser keeps with each
// measurement and that route files carry unchanged, so its fields are addressed by offset.
// Common fields: size stamp 408 at 0, data type at 4, entry mode at 8 (1000: entered by hand),
// the type's parameter block from 16 (its first int the block's size), the inner type of the
// density (34) and min/max (35) types at 384, accumulation duration 392, density interval 396,
// density bands per interval 400. The per-type fields are listed in GetMeasDefinitionLayout.
namespace k220 {

inline constexpr uint32_t MeasDefinitionSize = 408;
inline constexpr int32_t EntryModeManual = 1000;
inline constexpr int32_t DataTypeDensity = 34;
inline constexpr int32_t DataTypeMinMax = 35;

struct alignas(8) MeasDefinition {
    uint8_t bytes[MeasDefinitionSize] = {};

    // Typed access by offset, copied with memcpy; a field that does not fit the image reads as
    // zero and is not written.
    template <typename T> T Get(uint32_t offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (offset <= MeasDefinitionSize && sizeof(T) <= MeasDefinitionSize - offset)
            std::memcpy(&value, bytes + offset, sizeof(T));
        return value;
    }
    template <typename T> void Set(uint32_t offset, const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (offset <= MeasDefinitionSize && sizeof(T) <= MeasDefinitionSize - offset)
            std::memcpy(bytes + offset, &value, sizeof(T));
    }

    uint32_t SizeStamp() const { return Get<uint32_t>(0); }
    void SetSizeStamp(uint32_t v) { Set(0, v); }
    int32_t DataType() const { return Get<int32_t>(4); }
    void SetDataType(int32_t v) { Set(4, v); }
    int32_t EntryMode() const { return Get<int32_t>(8); }
    void SetEntryMode(int32_t v) { Set(8, v); }
    uint32_t ParameterBlockSize() const { return Get<uint32_t>(16); }
    void SetParameterBlockSize(uint32_t v) { Set(16, v); }
    int32_t InnerType() const { return Get<int32_t>(384); }
    void SetInnerType(int32_t v) { Set(384, v); }
    uint32_t AccumulationDuration() const { return Get<uint32_t>(392); }
    void SetAccumulationDuration(uint32_t v) { Set(392, v); }
    uint32_t DensityInterval() const { return Get<uint32_t>(396); }
    void SetDensityInterval(uint32_t v) { Set(396, v); }
    uint32_t DensityBands() const { return Get<uint32_t>(400); }
    void SetDensityBands(uint32_t v) { Set(400, v); }
};
static_assert(sizeof(MeasDefinition) == MeasDefinitionSize && alignof(MeasDefinition) == 8);

// The parameter block of the measurement section is the definition.
using MeasParams = MeasDefinition;

// The 20-byte window definition of the spectral types: size 20, the analyser's window code,
// three floats.
struct WindowDefinition {
    int32_t size = 20;
    int32_t code = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 100.0f;
};
static_assert(sizeof(WindowDefinition) == 20);

// ---- defaults ----
// Data type 1 with the overall-value block (size 88).
const MeasDefinition& DefaultMeasDefinition();
// Data type 4 with the spectrum block (size 124).
const MeasDefinition& DefaultSpectrumDefinition();
// Data type 24 with the phase-shift block (size 40).
const MeasDefinition& DefaultPhaseShiftDefinition();
void InitMeasDefinition(MeasDefinition& definition);

// ---- stored form: one block whose length is the size stamp 408, then bytes 4 to 407 ----
// Starts from the default definition; a shorter block fills the start, a longer one is skipped.
bool ReadMeasParams(MeasParams& params, Stream& stream);
bool WriteMeasParams(const MeasParams& params, Stream& stream);
uint32_t MeasParamsBlockSize();

// All 408 bytes.
bool MeasParamsEqual(const MeasParams& a, const MeasParams& b);
// Equal, or the same type (and inner type for 34 and 35) with the same value count, channel
// count and unit of the stored values.
bool MeasParamsCompatible(const MeasParams& stored, const MeasParams& candidate);

// ---- the per-type field table ----
enum class DefFieldKind : uint8_t { None, Byte, Int, Float, Double, Unit, Window, Word };
struct DefField {
    uint16_t offset = 0;
    DefFieldKind kind = DefFieldKind::None;
    bool present() const { return kind != DefFieldKind::None; }
};
// Where the fields of one data type lie. Absent fields have kind None.
struct MeasDefinitionLayout {
    DefField channel, channel2, channel3;
    DefField secondChannelFlag; // the second channel counts only when this byte is set
    DefField count, lines;
    // fixedFrequency is the `frequency` of the measurement names.
    DefField bandLow, bandHigh, band, givenRate, samplingRate, minFrequency, tracking, order, fixedFrequency,
        range, maxOrder;
    DefField unit, averages, detect, byRevolutions, window, window2, overlap, averaging, responseKind,
        halfOrders, highestOrder, resolution, octaveCode, octaveRange, weighting, acEnables, dcEnables,
        lengthMinutes, polePairs, rotorBars;
};
// A numeric field's value by its kind (byte, word, int, float or double); 0 for an absent field
// and for a unit or window.
double GetDefFieldValue(const MeasDefinition& definition, const DefField& field);
// The layout of a data type (not of 34 and 35, which take their inner type's); null for a type
// the analyser does not know.
const MeasDefinitionLayout* GetMeasDefinitionLayout(int32_t dataType);
// The data type whose fields the definition holds: the inner type for 34 and 35 (one level).
int32_t GetEffectiveDataType(const MeasDefinition& definition);
// The layout of the effective type, or null.
const MeasDefinitionLayout* GetEffectiveLayout(const MeasDefinition& definition);

// ---- predicates and counts on the effective type ----
bool UsesStandardUnitItems(const MeasDefinition& definition);
bool IsBinaryInputType(const MeasDefinition& definition);
bool UsesShortUnitItems(const MeasDefinition& definition);
bool IsDataType26(const MeasDefinition& definition);
bool IsDataType6(const MeasDefinition& definition);
// The channel setup of the measurement is a DcChannelSetup (types 15, 16).
bool ReadsDcChannel(const MeasParams& params);
// The channel setup is a ChannelSetup (every type but 6, 15, 16, 18, 26).
bool ReadsDynamicChannel(const MeasParams& params);
// The values a record of a value-list type stores (1, 2 or 3); 0 for the other types.
uint32_t MeasParamsValueCount(const MeasParams& params);

// ---- accessors: false (or nothing) for a type without the field ----
bool GetSetupUnit(const MeasDefinition& definition, PhysicalUnit& unit);
bool GetSetupAverages(const MeasDefinition& definition, int32_t& averages);
// 0 to 3 channel bytes.
int32_t GetSetupChannelCount(const MeasDefinition& definition);
bool GetSetupDetectCode(const MeasDefinition& definition, int32_t& code);
bool GetSetupInputChannel(const MeasDefinition& definition, uint8_t& channel);
bool GetSetupSecondInputChannel(const MeasDefinition& definition, uint8_t& channel);
bool SetSetupInputChannel(MeasDefinition& definition, uint8_t channel);
bool GetSetupWindow(const MeasDefinition& definition, WindowDefinition& window);
bool GetSetupFreqLow(const MeasDefinition& definition, float& frequency);
// The upper band limit, or the single band limit of the types that have only one.
bool GetSetupFreqHigh(const MeasDefinition& definition, float& frequency);
// Spectral lines.
bool GetSetupLines(const MeasDefinition& definition, int32_t& lines);
// Samples, or revolutions when the by-revolutions flag is set.
bool GetSetupSampleCount(const MeasDefinition& definition, int32_t& samples);
// Resolution code 1 gives 3, 2 gives 12, 3 gives 24, any other 1.
int32_t GetOctaveBandsPerOctave(const MeasDefinition& definition);
// Range code 0 to 7 gives 65536, 4096, 8192, 16384, 32768, 2048, 1024, 512; any other 65536.
int32_t GetOctaveRangeFrequency(const MeasDefinition& definition);

} // namespace k220
