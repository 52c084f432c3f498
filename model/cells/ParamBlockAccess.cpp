// The block accessors of the stored set-ups: a table of type codes and offsets per parameter,
// each offset taken from the stored record layout of MeasParamRecords.h.
#include "model/cells/ParamBlockAccess.h"

#include "model/cells/MeasParamFields.h"

#include <initializer_list>

using k220::PhysicalUnit;

namespace {

using measparam::Field;
using measparam::FieldOf;
using measparam::Read;
using measparam::Write;

// Shorthand for the tables below, undefined again after the last one. The first argument must
// match the T of the surrounding Find, and the record must be the one stored for the type codes
// beside it, since that layout supplies the offset.
#define FIELD(T, Rec, field) MEAS_PARAM_FIELD(T, Rec, field)

// The field of the block's type in the table; none when that type lacks the parameter.
template <class T> Field<T> Find(const MeasParamBlock& block, std::initializer_list<FieldOf<T>> fields) {
    // The type code is read from the block on each lookup, so nothing is remembered between calls.
    // Callers name T explicitly because the nested braces of a table give the compiler nothing to
    // deduce it from.
    return measparam::Find<T>(measparam::BlockType(block), fields);
}

// The setting sits under three member names: valueAverageType, averageType and specAverageType,
// and type 17 keeps it in the member called reserved, so that member is in use. Type 11 shares
// DcParams with 4 and 43 but is left out here, so it reads as the default.
Field<int32_t> AverageTypeAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{1, 35}, FIELD(int32_t, WidebandParams, valueAverageType)},
                             {{2, 40}, FIELD(int32_t, EnvWidebandParams, valueAverageType)},
                             {{5, 34, 42}, FIELD(int32_t, SmaxParams, averageType)},
                             {{17}, FIELD(int32_t, CenterLineParams, reserved)},
                             {{27}, FIELD(int32_t, FilteredOrbitParams, specAverageType)},
                             {{4, 43}, FIELD(int32_t, DcParams, valueAverageType)},
                             {{7, 47}, FIELD(int32_t, SpecParams, specAverageType)},
                             {{8}, FIELD(int32_t, EnvSpecParams, specAverageType)},
                             {{13}, FIELD(int32_t, OrderParams, specAverageType)},
                             {{6, 41}, FIELD(int32_t, SpeedParams, valueAverageType)},
                             {{14}, FIELD(int32_t, ApsParams, specAverageType)},
                             {{45}, FIELD(int32_t, EnvVornicSpecParams, specAverageType)}});
}

// Covers a different set of types from AverageTypeAt: 9, 11, 12, 18 and 22 have a count but no
// averaging type, while 14 has an averaging type but no count. An editor can therefore not infer
// one parameter from the other.
Field<int32_t> AveragesCountAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{1, 35}, FIELD(int32_t, WidebandParams, averages)},
                             {{2, 40}, FIELD(int32_t, EnvWidebandParams, averages)},
                             {{5, 34, 42}, FIELD(int32_t, SmaxParams, averages)},
                             {{12}, FIELD(int32_t, OrbitParams, averages)},
                             {{17}, FIELD(int32_t, CenterLineParams, averages)},
                             {{18}, FIELD(int32_t, PhaseShiftParams, averages)},
                             {{27}, FIELD(int32_t, FilteredOrbitParams, averages)},
                             {{4, 11, 43}, FIELD(int32_t, DcParams, averages)},
                             {{7, 47}, FIELD(int32_t, SpecParams, averages)},
                             {{8}, FIELD(int32_t, EnvSpecParams, averages)},
                             {{9}, FIELD(int32_t, TimeParams, averages)},
                             {{13}, FIELD(int32_t, OrderParams, averages)},
                             {{6, 41}, FIELD(int32_t, SpeedParams, averages)},
                             {{22}, FIELD(int32_t, FRespParams, averages)},
                             {{45}, FIELD(int32_t, EnvVornicSpecParams, averages)}});
}

// The first channel of every type with a sensor position.
Field<int32_t> FirstSensorAt(const MeasParamBlock& b) {
    // Two-channel records supply inputA and the others input. Type 49 uses the SpecParams layout
    // for its channel only; no other table here lists it. Types 3, 6, 11, 33 and 41 are absent and
    // so have no sensor position.
    return Find<int32_t>(b, {{{1, 35}, FIELD(int32_t, WidebandParams, input)},
                             {{2, 40}, FIELD(int32_t, EnvWidebandParams, input)},
                             {{5, 34, 42}, FIELD(int32_t, SmaxParams, inputA)},
                             {{12}, FIELD(int32_t, OrbitParams, inputA)},
                             {{17}, FIELD(int32_t, CenterLineParams, inputA)},
                             {{18}, FIELD(int32_t, PhaseShiftParams, inputA)},
                             {{22}, FIELD(int32_t, FRespParams, inputA)},
                             {{27}, FIELD(int32_t, FilteredOrbitParams, inputA)},
                             {{50}, FIELD(int32_t, FullSpecParams, inputA)},
                             {{4, 43}, FIELD(int32_t, DcParams, input)},
                             {{7, 47, 49}, FIELD(int32_t, SpecParams, input)},
                             {{8}, FIELD(int32_t, EnvSpecParams, input)},
                             {{9}, FIELD(int32_t, TimeParams, input)},
                             {{10}, FIELD(int32_t, EnvTimeParams, input)},
                             {{13}, FIELD(int32_t, OrderParams, input)},
                             {{14}, FIELD(int32_t, ApsParams, input)},
                             {{15}, FIELD(int32_t, VornicParams, input)},
                             {{23}, FIELD(int32_t, DelvanParams, input)},
                             {{29}, FIELD(int32_t, OrderSpecParams, input)},
                             {{36}, FIELD(int32_t, MinMaxSpecParams, input)},
                             {{37}, FIELD(int32_t, MinMaxEnvSpecParams, input)},
                             {{38}, FIELD(int32_t, MinMaxOrderSpecParams, input)},
                             {{39}, FIELD(int32_t, MinMaxOrderParams, input)},
                             {{44}, FIELD(int32_t, EnvVornicTimeParams, input)},
                             {{45}, FIELD(int32_t, EnvVornicSpecParams, input)},
                             {{48}, FIELD(int32_t, VfdBearingParams, input)}});
}

// The second channel of the two-channel types.
Field<int32_t> SecondSensorAt(const MeasParamBlock& b) {
    // Being listed here is what makes a type two-channel for SensorPositionAt. Each of these types
    // also stands in FirstSensorAt with inputA; a new two-channel type needs an entry in both
    // tables, or one of its selectors finds nothing.
    return Find<int32_t>(b, {{{5, 34, 42}, FIELD(int32_t, SmaxParams, inputB)},
                             {{12}, FIELD(int32_t, OrbitParams, inputB)},
                             {{17}, FIELD(int32_t, CenterLineParams, inputB)},
                             {{18}, FIELD(int32_t, PhaseShiftParams, inputB)},
                             {{22}, FIELD(int32_t, FRespParams, inputB)},
                             {{27}, FIELD(int32_t, FilteredOrbitParams, inputB)},
                             {{50}, FIELD(int32_t, FullSpecParams, inputB)}});
}

// The one-channel types ignore the selector.
Field<int32_t> SensorPositionAt(const MeasParamBlock& b, int32_t selector) {
    // The test for a second channel comes first, so a one-channel type gets its single input
    // whatever the selector is. Type 7 with selector 5 still resolves to input of SpecParams, and
    // a type in neither table gets the empty field from FirstSensorAt.
    if (!SecondSensorAt(b).Exists() || selector == 0)
        return FirstSensorAt(b);
    // Only two-channel types with a nonzero selector get here. For type 12, selector 1 gives
    // inputB, while 2 or -1 gives an empty field, so the getter answers 0 and the setter leaves
    // the block alone instead of touching a wrong channel.
    return selector == 1 ? SecondSensorAt(b) : Field<int32_t>{};
}

// The enveloped types 2 and 40 keep the setting under envDetectType, in a record of their own, so
// the two rows cannot be merged.
Field<int32_t> DetectTypeAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{1, 35}, FIELD(int32_t, WidebandParams, detectType)},
                             {{2, 40}, FIELD(int32_t, EnvWidebandParams, envDetectType)}});
}

// Types 44 and 45 have a lower envelope limit but no row in EnvFreqMaxAt, so for them only this
// end of the band can be read or set.
Field<float> EnvFreqMinAt(const MeasParamBlock& b) {
    return Find<float>(b, {{{2, 40}, FIELD(float, EnvWidebandParams, envFreqMin)},
                           {{8}, FIELD(float, EnvSpecParams, envFreqMin)},
                           {{10}, FIELD(float, EnvTimeParams, envFreqMin)},
                           {{37}, FIELD(float, MinMaxEnvSpecParams, envFreqMin)},
                           {{44}, FIELD(float, EnvVornicTimeParams, envFreqMin)},
                           {{45}, FIELD(float, EnvVornicSpecParams, envFreqMin)}});
}

// Lists the types of EnvFreqMinAt without 44 and 45; for those two the upper limit reads as 0 even
// when a lower one is stored.
Field<float> EnvFreqMaxAt(const MeasParamBlock& b) {
    return Find<float>(b, {{{2, 40}, FIELD(float, EnvWidebandParams, envFreqMax)},
                           {{8}, FIELD(float, EnvSpecParams, envFreqMax)},
                           {{10}, FIELD(float, EnvTimeParams, envFreqMax)},
                           {{37}, FIELD(float, MinMaxEnvSpecParams, envFreqMax)}});
}

// Types 12, 29 and 38 appear in FreqMaxAt but not here: they have an upper frequency only, and
// their lower one reads as 0.
Field<float> FreqMinAt(const MeasParamBlock& b) {
    return Find<float>(b, {{{1, 35}, FIELD(float, WidebandParams, freqMin)},
                           {{7}, FIELD(float, SpecParams, freqMin)},
                           {{9}, FIELD(float, TimeParams, freqMin)},
                           {{36}, FIELD(float, MinMaxSpecParams, freqMin)}});
}

// The spectra keep their upper frequency as the band range.
Field<float> FreqMaxAt(const MeasParamBlock& b) {
    // For types 7 and 36 this is the very field BandRangeAt returns, so the two parameters are one
    // stored value. Setting an upper frequency of 1000 on a type 7 block makes its band range 1000
    // too, and whichever setter runs last wins.
    return Find<float>(b, {{{1, 35}, FIELD(float, WidebandParams, freqMax)},
                           {{7}, FIELD(float, SpecParams, bandRange)},
                           {{9}, FIELD(float, TimeParams, freqMax)},
                           {{12}, FIELD(float, OrbitParams, freqMax)},
                           {{29}, FIELD(float, OrderSpecParams, freqMax)},
                           {{36}, FIELD(float, MinMaxSpecParams, bandRange)},
                           {{38}, FIELD(float, MinMaxOrderSpecParams, freqMax)}});
}

// Types 8, 22 and 37 have a band range but no row in FreqMaxAt, so for them the range is reachable
// only through this parameter. For 7 and 36 it is shared with the upper frequency.
Field<float> BandRangeAt(const MeasParamBlock& b) {
    return Find<float>(b, {{{7}, FIELD(float, SpecParams, bandRange)},
                           {{8}, FIELD(float, EnvSpecParams, bandRange)},
                           {{22}, FIELD(float, FRespParams, bandRange)},
                           {{36}, FIELD(float, MinMaxSpecParams, bandRange)},
                           {{37}, FIELD(float, MinMaxEnvSpecParams, bandRange)}});
}

// The same types as BandRangeAt plus 45, which has a line count but no band range.
Field<int32_t> LinesAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{7}, FIELD(int32_t, SpecParams, lines)},
                             {{8}, FIELD(int32_t, EnvSpecParams, lines)},
                             {{22}, FIELD(int32_t, FRespParams, lines)},
                             {{36}, FIELD(int32_t, MinMaxSpecParams, lines)},
                             {{37}, FIELD(int32_t, MinMaxEnvSpecParams, lines)},
                             {{45}, FIELD(int32_t, EnvVornicSpecParams, lines)}});
}

// The min/max types 36 and 37 have lines and a window but no overlap, so they read 0 percent.
Field<float> OverlapAt(const MeasParamBlock& b) {
    return Find<float>(b, {{{7}, FIELD(float, SpecParams, overlap)},
                           {{8}, FIELD(float, EnvSpecParams, overlap)},
                           {{22}, FIELD(float, FRespParams, overlap)},
                           {{45}, FIELD(float, EnvVornicSpecParams, overlap)}});
}

Field<int32_t> WindowTypeAt(const MeasParamBlock& b, int32_t selector) {
    // Type 22 stores one window per channel and is settled before the table, which has room for
    // one field per type. Any selector other than 0 means the second window, so 2 gives
    // windowTypeB here, whereas SensorPositionAt finds nothing for 2.
    if (measparam::BlockType(b) == 22)
        return selector == 0 ? FIELD(int32_t, FRespParams, windowTypeA)
                             : FIELD(int32_t, FRespParams, windowTypeB);
    // The remaining types have a single window, so the selector plays no part from here on.
    return Find<int32_t>(b, {{{7}, FIELD(int32_t, SpecParams, windowType)},
                             {{8}, FIELD(int32_t, EnvSpecParams, windowType)},
                             {{36}, FIELD(int32_t, MinMaxSpecParams, windowType)},
                             {{37}, FIELD(int32_t, MinMaxEnvSpecParams, windowType)},
                             {{45}, FIELD(int32_t, EnvVornicSpecParams, windowType)}});
}

// Type 29 and its min/max form 38 are not listed, although they have order spectrum records; they
// read as the default.
Field<int32_t> OrderSettingAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{13}, FIELD(int32_t, OrderParams, orderSet)},
                             {{27}, FIELD(int32_t, FilteredOrbitParams, orderSet)},
                             {{39}, FIELD(int32_t, MinMaxOrderParams, orderSet)}});
}

// One type has this setting, yet it still goes through the table so that a block of another type
// yields no field instead of an offset into a foreign record.
Field<int32_t> FRespResultTypeAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{22}, FIELD(int32_t, FRespParams, frfResultType)}});
}

// The one table that lists types 3 and 33. Type 41 is missing although the averaging tables pair
// it with 6, and types such as 18, 22 and 36 to 39 have no unit either, so their getter gives the
// undefined unit.
Field<PhysicalUnit> UnitAt(const MeasParamBlock& b) {
    return Find<PhysicalUnit>(b, {{{1, 35}, FIELD(PhysicalUnit, WidebandParams, unit)},
                                  {{2, 40}, FIELD(PhysicalUnit, EnvWidebandParams, unit)},
                                  {{7, 47}, FIELD(PhysicalUnit, SpecParams, unit)},
                                  {{3}, FIELD(PhysicalUnit, ManualParams, unit)},
                                  {{33}, FIELD(PhysicalUnit, SoundLevelParams, unit)},
                                  {{4, 11, 43}, FIELD(PhysicalUnit, DcParams, unit)},
                                  {{5, 34, 42}, FIELD(PhysicalUnit, SmaxParams, unit)},
                                  {{6}, FIELD(PhysicalUnit, SpeedParams, unit)},
                                  {{8}, FIELD(PhysicalUnit, EnvSpecParams, unit)},
                                  {{50}, FIELD(PhysicalUnit, FullSpecParams, unit)},
                                  {{9}, FIELD(PhysicalUnit, TimeParams, unit)},
                                  {{12}, FIELD(PhysicalUnit, OrbitParams, unit)},
                                  {{27}, FIELD(PhysicalUnit, FilteredOrbitParams, unit)},
                                  {{10}, FIELD(PhysicalUnit, EnvTimeParams, unit)},
                                  {{13}, FIELD(PhysicalUnit, OrderParams, unit)},
                                  {{17}, FIELD(PhysicalUnit, CenterLineParams, unit)},
                                  {{14}, FIELD(PhysicalUnit, ApsParams, unit)},
                                  {{15}, FIELD(PhysicalUnit, VornicParams, unit)}});
}

// Used by a setter only, as are the two trigger tables below.
Field<float> DurationAt(const MeasParamBlock& b) {
    return Find<float>(b, {{{1, 35}, FIELD(float, WidebandParams, duration)},
                           {{2, 40}, FIELD(float, EnvWidebandParams, duration)},
                           {{5, 34, 42}, FIELD(float, SmaxParams, duration)},
                           {{9}, FIELD(float, TimeParams, duration)},
                           {{12}, FIELD(float, OrbitParams, duration)},
                           {{10}, FIELD(float, EnvTimeParams, duration)},
                           {{15}, FIELD(float, VornicParams, duration)},
                           {{44}, FIELD(float, EnvVornicTimeParams, duration)}});
}

// Lists exactly the types of TrigCountAt. Keep the two in step, or a type could take a trigger
// mode without its count.
Field<int32_t> TrigControlAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{1, 35}, FIELD(int32_t, WidebandParams, trigControl)},
                             {{5, 34, 42}, FIELD(int32_t, SmaxParams, trigControl)},
                             {{9}, FIELD(int32_t, TimeParams, trigControl)},
                             {{12}, FIELD(int32_t, OrbitParams, trigControl)}});
}

// Types 2 and 40 have a duration but no trigger fields, so a trigger count set on them is dropped.
Field<int32_t> TrigCountAt(const MeasParamBlock& b) {
    return Find<int32_t>(b, {{{1, 35}, FIELD(int32_t, WidebandParams, trigCount)},
                             {{5, 34, 42}, FIELD(int32_t, SmaxParams, trigCount)},
                             {{9}, FIELD(int32_t, TimeParams, trigCount)},
                             {{12}, FIELD(int32_t, OrbitParams, trigCount)}});
}

#undef FIELD

} // namespace

// The fallback 1 is also a value a block may store, so the result alone does not tell whether the
// type has the parameter.
int32_t GetParamAverageType(const MeasParamBlock& block) {
    return Read<int32_t>(block, AverageTypeAt(block), 1);
}

// On a type 17 block this writes the member named reserved.
void SetParamAverageType(MeasParamBlock& block, int32_t type) {
    Write<int32_t>(block, AverageTypeAt(block), type);
}

int32_t GetParamAveragesCount(const MeasParamBlock& block) {
    return Read<int32_t>(block, AveragesCountAt(block), 0);
}

void SetParamAveragesCount(MeasParamBlock& block, int32_t count) {
    Write<int32_t>(block, AveragesCountAt(block), count);
}

int32_t GetParamSensorPosition(const MeasParamBlock& block, int32_t selector) {
    return Read<int32_t>(block, SensorPositionAt(block, selector), 0);
}

// Uses the same lookup as the getter, so a position written with a selector is read back with that
// same selector.
void SetParamSensorPosition(MeasParamBlock& block, int32_t position, int32_t selector) {
    Write<int32_t>(block, SensorPositionAt(block, selector), position);
}

int32_t GetParamDetectType(const MeasParamBlock& block) {
    return Read<int32_t>(block, DetectTypeAt(block), 0);
}

void SetParamDetectType(MeasParamBlock& block, int32_t type) {
    Write<int32_t>(block, DetectTypeAt(block), type);
}

float GetParamEnvFreqMin(const MeasParamBlock& block) {
    return Read<float>(block, EnvFreqMinAt(block), 0.0f);
}

void SetParamEnvFreqMin(MeasParamBlock& block, float hz) {
    Write<float>(block, EnvFreqMinAt(block), hz);
}

float GetParamEnvFreqMax(const MeasParamBlock& block) {
    return Read<float>(block, EnvFreqMaxAt(block), 0.0f);
}

void SetParamEnvFreqMax(MeasParamBlock& block, float hz) {
    Write<float>(block, EnvFreqMaxAt(block), hz);
}

float GetParamFreqMin(const MeasParamBlock& block) {
    return Read<float>(block, FreqMinAt(block), 0.0f);
}

void SetParamFreqMin(MeasParamBlock& block, float hz) {
    Write<float>(block, FreqMinAt(block), hz);
}

float GetParamFreqMax(const MeasParamBlock& block) {
    return Read<float>(block, FreqMaxAt(block), 0.0f);
}

// On types 7 and 36 this also changes what GetParamBandRange returns.
void SetParamFreqMax(MeasParamBlock& block, float hz) {
    Write<float>(block, FreqMaxAt(block), hz);
}

float GetParamBandRange(const MeasParamBlock& block) {
    return Read<float>(block, BandRangeAt(block), 0.0f);
}

// On types 7 and 36 this replaces the upper frequency as well; on 8, 22 and 37 it changes the band
// range alone.
void SetParamBandRange(MeasParamBlock& block, float hz) {
    Write<float>(block, BandRangeAt(block), hz);
}

int32_t GetParamLines(const MeasParamBlock& block) {
    return Read<int32_t>(block, LinesAt(block), 0);
}

void SetParamLines(MeasParamBlock& block, int32_t lines) {
    Write<int32_t>(block, LinesAt(block), lines);
}

float GetParamOverlap(const MeasParamBlock& block) {
    return Read<float>(block, OverlapAt(block), 0.0f);
}

void SetParamOverlap(MeasParamBlock& block, float percent) {
    Write<float>(block, OverlapAt(block), percent);
}

// Types without a window answer 1, not 0, so a result of 0 can come only from a stored value.
int32_t GetParamWindowType(const MeasParamBlock& block, int32_t selector) {
    return Read<int32_t>(block, WindowTypeAt(block, selector), 1);
}

void SetParamWindowType(MeasParamBlock& block, int32_t type, int32_t selector) {
    Write<int32_t>(block, WindowTypeAt(block, selector), type);
}

// The fallback is 4, unlike the 0 or 1 of the other integer getters.
int32_t GetParamOrderSetting(const MeasParamBlock& block) {
    return Read<int32_t>(block, OrderSettingAt(block), 4);
}

void SetParamOrderSetting(MeasParamBlock& block, int32_t orderSet) {
    Write<int32_t>(block, OrderSettingAt(block), orderSet);
}

int32_t GetParamFRespResultType(const MeasParamBlock& block) {
    return Read<int32_t>(block, FRespResultTypeAt(block), 0);
}

void SetParamFRespResultType(MeasParamBlock& block, int32_t type) {
    Write<int32_t>(block, FRespResultTypeAt(block), type);
}

PhysicalUnit GetParamUnit(const MeasParamBlock& block) {
    return Read<PhysicalUnit>(block, UnitAt(block), PhysicalUnit{});
}

// The unit is written as one value, so its parts cannot be set separately through this interface.
void SetParamUnit(MeasParamBlock& block, const PhysicalUnit& unit) {
    Write<PhysicalUnit>(block, UnitAt(block), unit);
}

// With no matching getter here, a caller cannot read back whether the block's type took the value.
void SetParamDuration(MeasParamBlock& block, float seconds) {
    Write<float>(block, DurationAt(block), seconds);
}

void SetParamTrigControl(MeasParamBlock& block, int32_t control) {
    Write<int32_t>(block, TrigControlAt(block), control);
}

void SetParamTrigCount(MeasParamBlock& block, int32_t count) {
    Write<int32_t>(block, TrigCountAt(block), count);
}
