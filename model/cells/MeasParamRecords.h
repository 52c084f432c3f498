/*
 * Fixes the stored format of the acquisition parameters as one struct per layout, with member
 * order and types as the format itself. MakeDefaultBlock builds a record for its initial values
 * and copies it behind the type code, and MEAS_PARAM_AT turns a member into the block offset that
 * the typed fields read and write. The assertions at the end compare sizes and chosen offsets with
 * the stored ones, so an edit that moves them stops the build. Types sharing a struct also share
 * its initial values, except for the unit, which is looked up by type.
 */
#pragma once

#include "core/k220/PhysicalUnit.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The parameter records of the cell types, one per stored layout. Each is kept byte for byte
// at offset 4 of the cell's 2052-byte parameter block (column MeasConditions), so the records
// are packed: a double or a float may sit at any offset. The member initialisers are the values
// of a new cell; the unit of a new cell is filled per type (GetDefaultCellUnit). Fields named
// reserved are never read; they travel with the block unchanged.
static_assert(std::endian::native == std::endian::little, "the stored blocks are little-endian");

#pragma pack(push, 1)

// Types 1 (overall value) and 35 (its density).
struct WidebandParams {
    // The detection type comes first and puts input at block offset 8, while many other records
    // have input at 4. A parameter therefore has to be looked up by type and never at one common
    // offset.
    int32_t detectType = 1;
    int32_t input = 0;
    int32_t averages = 1;
    int32_t valueAverageType = 1;
    float freqMin = 10.0f;
    float freqMax = 1000.0f;
    float duration = 1.0f;
    // Keep the name unit in all records: MakeDefaultBlock looks for a member of that name and
    // fills it with the type's default unit. Under another name the build would still pass, and
    // new cells would keep whatever a default-constructed unit holds.
    k220::PhysicalUnit unit;
    int32_t trigControl = 1;
    int32_t trigCount = 4;
    int32_t reserved = 0;
};

// Types 2 (demodulated overall value) and 40 (its density).
struct EnvWidebandParams {
    int32_t envDetectType = 1;
    int32_t input = 0;
    int32_t averages = 1;
    int32_t valueAverageType = 1;
    float envFreqMin = 500.0f;
    float envFreqMax = 25600.0f;
    float duration = 1.0f;
    k220::PhysicalUnit unit;
    // Up to the unit the offsets equal those of WidebandParams, but offset 68 holds the signal
    // component here and trigControl there.
    int32_t signalComponent = 0;
};

// Type 3 (manual value).
struct ManualParams {
    // The unit comes first and takes 36 bytes, so the detection type lies at block offset 4 + 36 =
    // 40.
    k220::PhysicalUnit unit;
    int32_t detectType = 0;
};

// Types 4 (DC value), 11 (processed speed: input and averaging type reserved) and 43.
struct DcParams {
    // The three types share this layout, so a field that one of them does not use still has to
    // keep its place for the others.
    int32_t input = 0;
    int32_t averages = 1;
    int32_t valueAverageType = 1;
    k220::PhysicalUnit unit;
};

// Types 5 (Smax), 34 (complex Smax: spectrum averaging) and 42 (density: no sampling frequency).
struct SmaxParams {
    // Two inputs precede the averages, which puts averages at block offset 12 where DcParams has
    // valueAverageType.
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t averages = 1;
    int32_t averageType = 1;
    float freqMax = 25600.0f;
    float duration = 1.0f;
    k220::PhysicalUnit unit;
    int32_t trigControl = 1;
    int32_t trigCount = 4;
    float samplingFreq = 0.0f;
};

// Types 6 (speed) and 41 (its density).
struct SpeedParams {
    int32_t averages = 1;
    int32_t valueAverageType = 1;
    k220::PhysicalUnit unit;
    int32_t speedChannel = 0;
    double pulsesPerRev = 1.0;
    // A single byte at block offset 60, which leaves the float after it at the odd offset 61.
    // Without packing that float would move to 64 and the record would grow from 61 to 64 bytes.
    uint8_t tachoTrigLevelSet = 1;
    // Not aligned for a float, so go through a bytewise copy as measparam::Read does and take no
    // float pointer or reference to it.
    float tachoTrigLevel = 1.0f;
};

// Types 7 (spectrum), 47 (cepstrum: averaging type reserved) and 49 (VFD spectrum).
struct SpecParams {
    int32_t input = 0;
    int32_t averages = 1;
    int32_t specAverageType = 1;
    float overlap = 0.0f;
    int32_t lines = 1600;
    // Block offset 24 is freqMin here but bandRange in EnvSpecParams. Both are floats, so the type
    // check in MEAS_PARAM_FIELD cannot tell a mix-up of the two records.
    float freqMin = 10.0f;
    float bandRange = 1600.0f;
    k220::PhysicalUnit unit;
    int32_t windowType = 2;
};

// Type 8 (demodulated spectrum).
struct EnvSpecParams {
    int32_t input = 0;
    int32_t averages = 1;
    int32_t specAverageType = 1;
    float overlap = 0.0f;
    int32_t lines = 1600;
    // This record has no freqMin, so the band range moves up to block offset 24, and the two
    // envelope frequencies push the unit to 36.
    float bandRange = 1600.0f;
    float envFreqMin = 500.0f;
    float envFreqMax = 25600.0f;
    k220::PhysicalUnit unit;
    int32_t windowType = 2;
};

// Type 9 (time waveform).
struct TimeParams {
    int32_t input = 0;
    int32_t averages = 1;
    // Block offset 12 is a float here and the integer averages in OrbitParams, although both
    // records agree from duration at 20 to their end.
    float freqMin = 10.0f;
    float freqMax = 1000.0f;
    float duration = 1.0f;
    k220::PhysicalUnit unit;
    int32_t trigControl = 1;
    int32_t trigCount = 4;
    float samplingFreq = 0.0f;
};

// Type 10 (demodulated time waveform).
struct EnvTimeParams {
    int32_t input = 0;
    float envFreqMin = 500.0f;
    float envFreqMax = 25600.0f;
    float duration = 1.0f;
    // The record ends with the unit: 16 bytes of fields and 36 of unit make 52, with no trigger
    // fields or averages.
    k220::PhysicalUnit unit;
};

// Type 12 (orbit).
struct OrbitParams {
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t averages = 1;
    float freqMax = 25600.0f;
    float duration = 1.0f;
    k220::PhysicalUnit unit;
    int32_t trigControl = 1;
    int32_t trigCount = 4;
    float samplingFreq = 0.0f;
};

// Type 13 (orders).
struct OrderParams {
    int32_t input = 0;
    int32_t averages = 1;
    int32_t specAverageType = 1;
    // Starts at 4 for a new cell, while the filtered orbit starts the field of the same name at 1.
    int32_t orderSet = 4;
    k220::PhysicalUnit unit;
    int32_t resolutionFactor = 4;
    float trackFreqMax = 3200.0f;
};

// Type 14 (amplitude and phase): the frequency selector is kept negated.
struct ApsParams {
    int32_t input = 0;
    k220::PhysicalUnit unit;
    int32_t averages = 1;
    int32_t specAverageType = 1;
    int32_t resolutionCode = 1;
    // With the sign reversed, the initial 1.0 stands for a selector of -1. Code that reads or
    // writes the field has to turn the sign, and must not treat it like the double
    // frequencySelector of PhaseShiftParams.
    float negFrequencySelector = 1.0f;
    int32_t resolutionFactor = 4;
    float trackFreqMax = 3200.0f;
};

// Type 15 (low-speed bearing method time record).
struct VornicParams {
    int32_t input = 0;
    k220::PhysicalUnit unit;
    float freqMin = 500.0f;
    float vornicFs = 1024.0f;
    float duration = 4.0f;
    // Starts at 1, not 0, and new blocks are stored with that value. Clearing it would change the
    // bytes of a new cell.
    int32_t reserved = 1;
};

// Type 16 (recording): the AC and DC switch of each of the four channels.
struct RecordParams {
    // Eight separate bytes at block offsets 4 to 11, of which only the first is on for a new cell.
    // The record has no unit, so MakeDefaultBlock leaves it as initialised.
    uint8_t channelSwitches[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    float duration = 20.0f;
    int32_t recordFs = 65536;
};

// Type 17 (shaft centre line).
struct CenterLineParams {
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t averages = 1;
    // Keeps four bytes between averages and the unit; without it the unit would move from block
    // offset 20 to 16.
    int32_t reserved = 1;
    k220::PhysicalUnit unit;
};

// Type 18 (phase shift).
struct PhaseShiftParams {
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t averages = 1;
    // Follows three integers, so it starts at byte 12 of the record and block offset 16. With
    // normal alignment it would be moved to byte 16 of the record, and the fields behind it would
    // shift as well.
    double frequencySelector = 0.0;
    int32_t resolutionCode = 1;
    int32_t resolutionFactor = 4;
    float trackFreqMax = 3200.0f;
};

// Types 19 (image), 24 (infrared temperature), 26 (ultrasound), 31 (thermal image), 32 (file).
struct ByteSettingParams {
    // One byte at block offset 4, so a block of these types is the type code, this byte and zeros.
    uint8_t reserved = 0;
};

// Type 20 (binary input).
struct BinInputParams {
    int32_t binaryInput = 0;
};

// Types 21 (balancing), 25 (text) and 46 (eccentricity of the Ostrel family).
struct ReservedParams {
    // Gives these types a record of four zero bytes, so their size is 4 and not the 0 that stands
    // for an unknown type.
    int32_t reserved = 0;
};

// Type 22 (frequency response).
struct FRespParams {
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t windowTypeA = 2;
    int32_t windowTypeB = 2;
    int32_t frfResultType = 1;
    float bandRange = 800.0f;
    int32_t lines = 1600;
    // The only record here that starts with 2 averages, and averages lies behind lines, unlike in
    // the spectrum records.
    int32_t averages = 2;
    float overlap = 0.0f;
};

// Type 23 (fault-source analysis).
struct DelvanParams {
    int32_t input = 0;
    float velFmin = 10.0f;
    // The two reserved floats each follow a used one and start at 1.0. They hold accFmin at block
    // offset 16 and the record at 20 bytes.
    float reserved1 = 1.0f;
    float accFmin = 500.0f;
    float reserved2 = 1.0f;
};

// Type 27 (filtered orbit).
struct FilteredOrbitParams {
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t averages = 1;
    int32_t specAverageType = 1;
    int32_t orderSet = 1;
    k220::PhysicalUnit unit;
    float trackFreqMax = 3200.0f;
};

// Type 28 (eccentricity).
struct EccentricityParams {
    // Only the two inputs are stored, without unit or averages, although the centre-line type 17
    // keeps both.
    int32_t inputA = 0;
    int32_t inputB = 0;
};

// Type 29 (order spectrum).
struct OrderSpecParams {
    int32_t input = 0;
    // The unit stands directly behind input, so the settings start at block offset 8 + 36 = 44.
    k220::PhysicalUnit unit;
    float freqMax = 3200.0f;
    int32_t lines = 400;
    int32_t orders = 25;
    int32_t averages = 1;
    int32_t specAverageType = 1;
};

// Type 30 (octave spectrum).
struct OctaveSpecParams {
    // Holds the place that input has in most records. Code that looks for the input of an octave
    // spectrum finds no field for it here.
    int32_t reserved = 0;
    k220::PhysicalUnit unit;
    int32_t octaveResolution = 1;
    int32_t octaveRange = 2;
    int32_t freqWeighting = 0;
    int32_t octaveAverageType = 1;
    int32_t averages = 1;
};

// Type 33 (sound level).
struct SoundLevelParams {
    // With the unit first, input lies behind it at block offset 40 and not near the start.
    k220::PhysicalUnit unit;
    int32_t input = 0;
    int32_t freqWeighting = 0;
    int32_t octaveAverageType = 1;
    int32_t averages = 1;
};

// Type 36 (min/max spectrum).
struct MinMaxSpecParams {
    // SpecParams without averages, averaging type and overlap. The three missing fields make it 12
    // bytes shorter, 56 instead of 68, and put lines at block offset 8 instead of 20.
    int32_t input = 0;
    int32_t lines = 1600;
    float freqMin = 10.0f;
    float bandRange = 1600.0f;
    k220::PhysicalUnit unit;
    int32_t windowType = 2;
};

// Type 37 (min/max demodulated spectrum).
struct MinMaxEnvSpecParams {
    // The same cut applied to EnvSpecParams: 72 - 12 = 60 bytes, with the remaining fields in the
    // same order.
    int32_t input = 0;
    int32_t lines = 1600;
    float bandRange = 1600.0f;
    float envFreqMin = 500.0f;
    float envFreqMax = 25600.0f;
    k220::PhysicalUnit unit;
    int32_t windowType = 2;
};

// Type 38 (min/max order spectrum).
struct MinMaxOrderSpecParams {
    // Equal to the first 52 bytes of OrderSpecParams; only the two averaging fields at the end are
    // missing.
    int32_t input = 0;
    k220::PhysicalUnit unit;
    float freqMax = 3200.0f;
    int32_t lines = 400;
    int32_t orders = 25;
};

// Type 39 (min/max orders).
struct MinMaxOrderParams {
    int32_t input = 0;
    // Follows input directly because the averaging fields of OrderParams are missing. It lies at
    // block offset 8 here and at 16 there.
    int32_t orderSet = 4;
    k220::PhysicalUnit unit;
    int32_t resolutionFactor = 4;
    float trackFreqMax = 3200.0f;
};

// Type 44 (demodulated time record of the low-speed bearing method): the unit is fixed, its
// field is kept but not used.
struct EnvVornicTimeParams {
    int32_t input = 0;
    // Its 36 bytes have to stay: without them envFreqMin would move from block offset 44 to 8 and
    // stored blocks would be misread.
    k220::PhysicalUnit unit;
    float envFreqMin = 500.0f;
    float vornicFs = 1024.0f;
    float duration = 4.0f;
};

// Type 45 (demodulated spectrum of the low-speed bearing method).
struct EnvVornicSpecParams {
    int32_t input = 0;
    // Stands before the unit, at block offset 8; the time records of this method keep it behind
    // the unit at 48.
    float vornicFs = 1024.0f;
    k220::PhysicalUnit unit;
    float envFreqMin = 500.0f;
    int32_t lines = 1600;
    float overlap = 0.0f;
    int32_t windowType = 2;
    // The averaging fields close this record, at block offsets 64 and 68, while SpecParams has
    // them near its start.
    int32_t averages = 1;
    int32_t specAverageType = 1;
};

// Type 48 (VFD bearing value).
struct VfdBearingParams {
    int32_t input = 0;
    float vfdFreqMin = 500.0f;
    float vfdFreqMax = 25600.0f;
    k220::PhysicalUnit unit;
    // Both averaging fields lie behind the unit, at block offsets 52 and 56, and not before it as
    // in EnvWidebandParams.
    int32_t averages = 1;
    int32_t valueAverageType = 1;
};

// Type 50 (full spectrum).
struct FullSpecParams {
    // The field order of SpecParams with a second input and a second window. The extra input moves
    // everything from averages on by 4 bytes, for example the unit from block offset 32 to 36.
    int32_t inputA = 0;
    int32_t inputB = 0;
    int32_t averages = 1;
    int32_t specAverageType = 1;
    float overlap = 0.0f;
    int32_t lines = 1600;
    float freqMin = 10.0f;
    float bandRange = 1600.0f;
    k220::PhysicalUnit unit;
    int32_t windowTypeA = 2;
    int32_t windowTypeB = 2;
};

#pragma pack(pop)

// The block offset of a record field (the record starts after the 4-byte type code).
#define MEAS_PARAM_AT(Rec, field) (4 + static_cast<int32_t>(offsetof(Rec, field)))

// Sizes N of the stored records and the block offsets of their fields.
static_assert(sizeof(WidebandParams) == 76);
// The unit at 32 and trigControl at 68 together fix the size of PhysicalUnit at 36 bytes. The last
// field at 76 ends at byte 80, which is the type code's 4 bytes plus the record's 76.
static_assert(MEAS_PARAM_AT(WidebandParams, input) == 8 && MEAS_PARAM_AT(WidebandParams, freqMin) == 20 &&
              MEAS_PARAM_AT(WidebandParams, duration) == 28 && MEAS_PARAM_AT(WidebandParams, unit) == 32 &&
              MEAS_PARAM_AT(WidebandParams, trigControl) == 68 &&
              MEAS_PARAM_AT(WidebandParams, reserved) == 76);
// The size check also covers fields that the offset checks do not name. Two members of equal size
// that change places between checked ones would pass both, so keep the order by hand.
static_assert(sizeof(EnvWidebandParams) == 68);
static_assert(MEAS_PARAM_AT(EnvWidebandParams, envFreqMin) == 20 &&
              MEAS_PARAM_AT(EnvWidebandParams, unit) == 32 &&
              MEAS_PARAM_AT(EnvWidebandParams, signalComponent) == 68);
static_assert(sizeof(ManualParams) == 40);
static_assert(MEAS_PARAM_AT(ManualParams, unit) == 4 && MEAS_PARAM_AT(ManualParams, detectType) == 40);
static_assert(sizeof(DcParams) == 48);
static_assert(MEAS_PARAM_AT(DcParams, valueAverageType) == 12 && MEAS_PARAM_AT(DcParams, unit) == 16);
static_assert(sizeof(SmaxParams) == 72);
static_assert(MEAS_PARAM_AT(SmaxParams, freqMax) == 20 && MEAS_PARAM_AT(SmaxParams, unit) == 28 &&
              MEAS_PARAM_AT(SmaxParams, trigControl) == 64 && MEAS_PARAM_AT(SmaxParams, samplingFreq) == 72);
static_assert(sizeof(SpeedParams) == 61);
static_assert(MEAS_PARAM_AT(SpeedParams, unit) == 12 && MEAS_PARAM_AT(SpeedParams, speedChannel) == 48 &&
              MEAS_PARAM_AT(SpeedParams, pulsesPerRev) == 52 &&
              MEAS_PARAM_AT(SpeedParams, tachoTrigLevelSet) == 60 &&
              MEAS_PARAM_AT(SpeedParams, tachoTrigLevel) == 61);
static_assert(sizeof(SpecParams) == 68);
static_assert(MEAS_PARAM_AT(SpecParams, overlap) == 16 && MEAS_PARAM_AT(SpecParams, lines) == 20 &&
              MEAS_PARAM_AT(SpecParams, bandRange) == 28 && MEAS_PARAM_AT(SpecParams, unit) == 32 &&
              MEAS_PARAM_AT(SpecParams, windowType) == 68);
static_assert(sizeof(EnvSpecParams) == 72);
static_assert(MEAS_PARAM_AT(EnvSpecParams, bandRange) == 24 &&
              MEAS_PARAM_AT(EnvSpecParams, envFreqMax) == 32 && MEAS_PARAM_AT(EnvSpecParams, unit) == 36 &&
              MEAS_PARAM_AT(EnvSpecParams, windowType) == 72);
static_assert(sizeof(TimeParams) == 68);
static_assert(MEAS_PARAM_AT(TimeParams, freqMin) == 12 && MEAS_PARAM_AT(TimeParams, unit) == 24 &&
              MEAS_PARAM_AT(TimeParams, trigControl) == 60 && MEAS_PARAM_AT(TimeParams, samplingFreq) == 68);
static_assert(sizeof(EnvTimeParams) == 52);
static_assert(MEAS_PARAM_AT(EnvTimeParams, duration) == 16 && MEAS_PARAM_AT(EnvTimeParams, unit) == 20);
static_assert(sizeof(OrbitParams) == 68);
static_assert(MEAS_PARAM_AT(OrbitParams, freqMax) == 16 && MEAS_PARAM_AT(OrbitParams, unit) == 24 &&
              MEAS_PARAM_AT(OrbitParams, samplingFreq) == 68);
static_assert(sizeof(OrderParams) == 60);
static_assert(MEAS_PARAM_AT(OrderParams, orderSet) == 16 && MEAS_PARAM_AT(OrderParams, unit) == 20 &&
              MEAS_PARAM_AT(OrderParams, resolutionFactor) == 56 &&
              MEAS_PARAM_AT(OrderParams, trackFreqMax) == 60);
static_assert(sizeof(ApsParams) == 64);
static_assert(MEAS_PARAM_AT(ApsParams, unit) == 8 && MEAS_PARAM_AT(ApsParams, averages) == 44 &&
              MEAS_PARAM_AT(ApsParams, resolutionCode) == 52 &&
              MEAS_PARAM_AT(ApsParams, negFrequencySelector) == 56 &&
              MEAS_PARAM_AT(ApsParams, trackFreqMax) == 64);
static_assert(sizeof(VornicParams) == 56);
static_assert(MEAS_PARAM_AT(VornicParams, freqMin) == 44 && MEAS_PARAM_AT(VornicParams, vornicFs) == 48 &&
              MEAS_PARAM_AT(VornicParams, reserved) == 56);
static_assert(sizeof(RecordParams) == 16);
static_assert(MEAS_PARAM_AT(RecordParams, duration) == 12 && MEAS_PARAM_AT(RecordParams, recordFs) == 16);
static_assert(sizeof(CenterLineParams) == 52);
static_assert(MEAS_PARAM_AT(CenterLineParams, reserved) == 16 && MEAS_PARAM_AT(CenterLineParams, unit) == 20);
static_assert(sizeof(PhaseShiftParams) == 32);
// Offset 16 for the double also depends on the packing; aligned to 8 it would be 20.
static_assert(MEAS_PARAM_AT(PhaseShiftParams, frequencySelector) == 16 &&
              MEAS_PARAM_AT(PhaseShiftParams, resolutionCode) == 24 &&
              MEAS_PARAM_AT(PhaseShiftParams, trackFreqMax) == 32);
// Records made of a single member need only the size check, since the first member of such a
// struct starts at byte 0.
static_assert(sizeof(ByteSettingParams) == 1);
static_assert(sizeof(BinInputParams) == 4);
static_assert(sizeof(ReservedParams) == 4);
static_assert(sizeof(FRespParams) == 36);
static_assert(MEAS_PARAM_AT(FRespParams, windowTypeA) == 12 &&
              MEAS_PARAM_AT(FRespParams, frfResultType) == 20 && MEAS_PARAM_AT(FRespParams, lines) == 28 &&
              MEAS_PARAM_AT(FRespParams, overlap) == 36);
static_assert(sizeof(DelvanParams) == 20);
static_assert(MEAS_PARAM_AT(DelvanParams, velFmin) == 8 && MEAS_PARAM_AT(DelvanParams, accFmin) == 16 &&
              MEAS_PARAM_AT(DelvanParams, reserved2) == 20);
static_assert(sizeof(FilteredOrbitParams) == 60);
static_assert(MEAS_PARAM_AT(FilteredOrbitParams, orderSet) == 20 &&
              MEAS_PARAM_AT(FilteredOrbitParams, unit) == 24 &&
              MEAS_PARAM_AT(FilteredOrbitParams, trackFreqMax) == 60);
static_assert(sizeof(EccentricityParams) == 8);
static_assert(sizeof(OrderSpecParams) == 60);
static_assert(MEAS_PARAM_AT(OrderSpecParams, freqMax) == 44 && MEAS_PARAM_AT(OrderSpecParams, orders) == 52 &&
              MEAS_PARAM_AT(OrderSpecParams, specAverageType) == 60);
static_assert(sizeof(OctaveSpecParams) == 60);
static_assert(MEAS_PARAM_AT(OctaveSpecParams, octaveResolution) == 44 &&
              MEAS_PARAM_AT(OctaveSpecParams, freqWeighting) == 52 &&
              MEAS_PARAM_AT(OctaveSpecParams, averages) == 60);
static_assert(sizeof(SoundLevelParams) == 52);
static_assert(MEAS_PARAM_AT(SoundLevelParams, input) == 40 &&
              MEAS_PARAM_AT(SoundLevelParams, octaveAverageType) == 48 &&
              MEAS_PARAM_AT(SoundLevelParams, averages) == 52);
static_assert(sizeof(MinMaxSpecParams) == 56);
static_assert(MEAS_PARAM_AT(MinMaxSpecParams, bandRange) == 16 &&
              MEAS_PARAM_AT(MinMaxSpecParams, unit) == 20 &&
              MEAS_PARAM_AT(MinMaxSpecParams, windowType) == 56);
static_assert(sizeof(MinMaxEnvSpecParams) == 60);
static_assert(MEAS_PARAM_AT(MinMaxEnvSpecParams, envFreqMax) == 20 &&
              MEAS_PARAM_AT(MinMaxEnvSpecParams, unit) == 24 &&
              MEAS_PARAM_AT(MinMaxEnvSpecParams, windowType) == 60);
static_assert(sizeof(MinMaxOrderSpecParams) == 52);
static_assert(MEAS_PARAM_AT(MinMaxOrderSpecParams, freqMax) == 44 &&
              MEAS_PARAM_AT(MinMaxOrderSpecParams, orders) == 52);
static_assert(sizeof(MinMaxOrderParams) == 52);
static_assert(MEAS_PARAM_AT(MinMaxOrderParams, unit) == 12 &&
              MEAS_PARAM_AT(MinMaxOrderParams, resolutionFactor) == 48 &&
              MEAS_PARAM_AT(MinMaxOrderParams, trackFreqMax) == 52);
// Four bytes less than VornicParams, whose trailing reserved field is missing here; the numeric
// fields in both start at 44.
static_assert(sizeof(EnvVornicTimeParams) == 52);
static_assert(MEAS_PARAM_AT(EnvVornicTimeParams, envFreqMin) == 44 &&
              MEAS_PARAM_AT(EnvVornicTimeParams, duration) == 52);
static_assert(sizeof(EnvVornicSpecParams) == 68);
static_assert(MEAS_PARAM_AT(EnvVornicSpecParams, unit) == 12 &&
              MEAS_PARAM_AT(EnvVornicSpecParams, envFreqMin) == 48 &&
              MEAS_PARAM_AT(EnvVornicSpecParams, windowType) == 60 &&
              MEAS_PARAM_AT(EnvVornicSpecParams, specAverageType) == 68);
static_assert(sizeof(VfdBearingParams) == 56);
static_assert(MEAS_PARAM_AT(VfdBearingParams, unit) == 16 &&
              MEAS_PARAM_AT(VfdBearingParams, averages) == 52 &&
              MEAS_PARAM_AT(VfdBearingParams, valueAverageType) == 56);
static_assert(sizeof(FullSpecParams) == 76);
// The two windows at 72 and 76 confirm that the unit before them fills 36 to 71. With 76 bytes
// this record and WidebandParams are the longest, far below the 2048 bytes a block has behind the
// type code.
static_assert(MEAS_PARAM_AT(FullSpecParams, lines) == 24 && MEAS_PARAM_AT(FullSpecParams, unit) == 36 &&
              MEAS_PARAM_AT(FullSpecParams, windowTypeA) == 72 &&
              MEAS_PARAM_AT(FullSpecParams, windowTypeB) == 76);
