// The acquisition parameters of the cells: each accessor finds its field in the record of the
// cell's type (the stored layouts of MeasParamRecords.h) and reads or writes it in the block.
#include "core/NumericUtils.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/MeasParamFields.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

using k220::PhysicalUnit;

namespace {

using measparam::Field;
using measparam::FieldOf;
using measparam::Find;
using measparam::Read;
using measparam::Write;

// The value type is named apart from the member, so an entry has to state the type the record
// really holds: int32_t and float have the short forms below, while pulsesPerRev needs double and
// tachoTrigLevelSet needs uint8_t.
#define AT(T, Rec, field) MEAS_PARAM_FIELD(T, Rec, field)
#define I32(Rec, field) AT(int32_t, Rec, field)
#define F32(Rec, field) AT(float, Rec, field)

// Serves the groups of types that are not tied to one field, such as the two-input or the density
// types. An empty list gives false.
bool IsOneOf(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type)
            return true;
    return false;
}

// --- Where each parameter lives, by type ---

Field<PhysicalUnit> UnitAt(int32_t t) {
    // Types listed in one row share a record layout, so a new type joins a row only if its record
    // is that same struct. Types 24, 28, 44 and 46 are left out because FixedUnit answers for
    // them. A type in neither place, such as 16 or 22, has no unit at all.
    return Find<PhysicalUnit>(t, {{{1, 35}, AT(PhysicalUnit, WidebandParams, unit)},
                                  {{2, 40}, AT(PhysicalUnit, EnvWidebandParams, unit)},
                                  {{3}, AT(PhysicalUnit, ManualParams, unit)},
                                  {{4, 11, 43}, AT(PhysicalUnit, DcParams, unit)},
                                  {{5, 34, 42}, AT(PhysicalUnit, SmaxParams, unit)},
                                  {{6, 41}, AT(PhysicalUnit, SpeedParams, unit)},
                                  {{7, 47, 49}, AT(PhysicalUnit, SpecParams, unit)},
                                  {{8}, AT(PhysicalUnit, EnvSpecParams, unit)},
                                  {{9}, AT(PhysicalUnit, TimeParams, unit)},
                                  {{10}, AT(PhysicalUnit, EnvTimeParams, unit)},
                                  {{12}, AT(PhysicalUnit, OrbitParams, unit)},
                                  {{13}, AT(PhysicalUnit, OrderParams, unit)},
                                  {{14}, AT(PhysicalUnit, ApsParams, unit)},
                                  {{15}, AT(PhysicalUnit, VornicParams, unit)},
                                  {{17}, AT(PhysicalUnit, CenterLineParams, unit)},
                                  {{27}, AT(PhysicalUnit, FilteredOrbitParams, unit)},
                                  {{29}, AT(PhysicalUnit, OrderSpecParams, unit)},
                                  {{30}, AT(PhysicalUnit, OctaveSpecParams, unit)},
                                  {{33}, AT(PhysicalUnit, SoundLevelParams, unit)},
                                  {{36}, AT(PhysicalUnit, MinMaxSpecParams, unit)},
                                  {{37}, AT(PhysicalUnit, MinMaxEnvSpecParams, unit)},
                                  {{38}, AT(PhysicalUnit, MinMaxOrderSpecParams, unit)},
                                  {{39}, AT(PhysicalUnit, MinMaxOrderParams, unit)},
                                  {{45}, AT(PhysicalUnit, EnvVornicSpecParams, unit)},
                                  {{48}, AT(PhysicalUnit, VfdBearingParams, unit)},
                                  {{50}, AT(PhysicalUnit, FullSpecParams, unit)}});
}

// The unit of the types whose unit cannot change; false for the others.
bool FixedUnit(int32_t t, PhysicalUnit& unit) {
    // The out parameter is set only on the paths that return true. On false it keeps whatever the
    // caller had in it, so the result has to be tested before the unit is used.
    switch (t) {
    case 24:
        unit = k220::UnitCelsius;
        return true;
    case 28:
    case 46:
        unit = k220::UnitMicrometre;
        return true;
    case 44:
        unit = k220::UnitG;
        return true;
    default:
        return false;
    }
}

// Lists the same types as TrigCountAt, which is why HasTrigger and HasTrigCount agree. The tables
// are separate, so a type with both settings has to be entered in each.
Field<int32_t> TrigControlAt(int32_t t) {
    return Find<int32_t>(t, {{{1, 35}, I32(WidebandParams, trigControl)},
                             {{5, 34, 42}, I32(SmaxParams, trigControl)},
                             {{9}, I32(TimeParams, trigControl)},
                             {{12}, I32(OrbitParams, trigControl)}});
}

Field<int32_t> TrigCountAt(int32_t t) {
    return Find<int32_t>(t, {{{1, 35}, I32(WidebandParams, trigCount)},
                             {{5, 34, 42}, I32(SmaxParams, trigCount)},
                             {{9}, I32(TimeParams, trigCount)},
                             {{12}, I32(OrbitParams, trigCount)}});
}

// The spectra 7 and 8 have no row here; their measurement is described by the number of lines and
// the band range instead.
Field<float> DurationAt(int32_t t) {
    return Find<float>(t, {{{1, 35}, F32(WidebandParams, duration)},
                           {{2, 40}, F32(EnvWidebandParams, duration)},
                           {{5, 34, 42}, F32(SmaxParams, duration)},
                           {{9}, F32(TimeParams, duration)},
                           {{10}, F32(EnvTimeParams, duration)},
                           {{12}, F32(OrbitParams, duration)},
                           {{15}, F32(VornicParams, duration)},
                           {{16}, F32(RecordParams, duration)},
                           {{44}, F32(EnvVornicTimeParams, duration)}});
}

// These two order spectra also appear in LinesAt and FreqMaxAt, but not in BandRangeAt: their
// upper limit is a frequency of its own.
Field<int32_t> OrdersAt(int32_t t) {
    return Find<int32_t>(t,
                         {{{29}, I32(OrderSpecParams, orders)}, {{38}, I32(MinMaxOrderSpecParams, orders)}});
}

// A lower limit does not imply an upper one in FreqMaxAt. Types 1, 9 and 35 have both; 7, 15, 36,
// 47, 49 and 50 appear only here, and 5, 12, 29, 34, 38 and 42 only there. Callers therefore have
// to ask HasFreqMin and HasFreqMax separately.
Field<float> FreqMinAt(int32_t t) {
    return Find<float>(t, {{{1, 35}, F32(WidebandParams, freqMin)},
                           {{7, 47, 49}, F32(SpecParams, freqMin)},
                           {{9}, F32(TimeParams, freqMin)},
                           {{15}, F32(VornicParams, freqMin)},
                           {{36}, F32(MinMaxSpecParams, freqMin)},
                           {{50}, F32(FullSpecParams, freqMin)}});
}

Field<float> FreqMaxAt(int32_t t) {
    return Find<float>(t, {{{1, 35}, F32(WidebandParams, freqMax)},
                           {{5, 34, 42}, F32(SmaxParams, freqMax)},
                           {{9}, F32(TimeParams, freqMax)},
                           {{12}, F32(OrbitParams, freqMax)},
                           {{29}, F32(OrderSpecParams, freqMax)},
                           {{38}, F32(MinMaxOrderSpecParams, freqMax)}});
}

// No type listed here is also in FreqMaxAt, so a cell answers to at most one of the two upper
// limits.
Field<float> TrackFreqMaxAt(int32_t t) {
    return Find<float>(t, {{{13}, F32(OrderParams, trackFreqMax)},
                           {{14}, F32(ApsParams, trackFreqMax)},
                           {{18}, F32(PhaseShiftParams, trackFreqMax)},
                           {{27}, F32(FilteredOrbitParams, trackFreqMax)},
                           {{39}, F32(MinMaxOrderParams, trackFreqMax)}});
}

// Type 42 keeps the field but offers no operations for it.
Field<float> SamplingFreqAt(int32_t t) {
    return Find<float>(t, {{{5, 34}, F32(SmaxParams, samplingFreq)},
                           {{9}, F32(TimeParams, samplingFreq)},
                           {{12}, F32(OrbitParams, samplingFreq)}});
}

Field<int32_t> LinesAt(int32_t t) {
    return Find<int32_t>(t, {{{7, 47, 49}, I32(SpecParams, lines)},
                             {{8}, I32(EnvSpecParams, lines)},
                             {{22}, I32(FRespParams, lines)},
                             {{29}, I32(OrderSpecParams, lines)},
                             {{36}, I32(MinMaxSpecParams, lines)},
                             {{37}, I32(MinMaxEnvSpecParams, lines)},
                             {{38}, I32(MinMaxOrderSpecParams, lines)},
                             {{45}, I32(EnvVornicSpecParams, lines)},
                             {{50}, I32(FullSpecParams, lines)}});
}

// The types here are those of LinesAt without 29, 38 and 45, so a cell can have lines but no band
// range.
Field<float> BandRangeAt(int32_t t) {
    return Find<float>(t, {{{7, 47, 49}, F32(SpecParams, bandRange)},
                           {{8}, F32(EnvSpecParams, bandRange)},
                           {{22}, F32(FRespParams, bandRange)},
                           {{36}, F32(MinMaxSpecParams, bandRange)},
                           {{37}, F32(MinMaxEnvSpecParams, bandRange)},
                           {{50}, F32(FullSpecParams, bandRange)}});
}

// The gate for every SpeedParams accessor. Both types use the same record, so the settings behind
// it need no table.
bool IsSpeedType(int32_t t) {
    return t == 6 || t == 41;
}

// For other types the result is an empty field, so the getter gets its fallback instead of taking
// bytes of a different record for a speed setting.
template <class T> Field<T> SpeedAt(int32_t t, Field<T> field) {
    return IsSpeedType(t) ? field : Field<T>{};
}

Field<int32_t> DetectTypeAt(int32_t t) {
    return Find<int32_t>(t,
                         {{{1, 35}, I32(WidebandParams, detectType)}, {{3}, I32(ManualParams, detectType)}});
}

// The envelope detector and the signal component below belong to the same two types, 2 and 40.
// These types are not in DetectTypeAt, so the plain and the envelope detector never apply to one
// cell together.
Field<int32_t> EnvDetectTypeAt(int32_t t) {
    return Find<int32_t>(t, {{{2, 40}, I32(EnvWidebandParams, envDetectType)}});
}

Field<int32_t> SignalComponentAt(int32_t t) {
    return Find<int32_t>(t, {{{2, 40}, I32(EnvWidebandParams, signalComponent)}});
}

// The one window of the single-window types.
Field<int32_t> WindowAt(int32_t t) {
    // Types 22 and 50 hold two windows each and are missing here on purpose: HasWindowType,
    // GetWindowType and SetWindowType handle them before they turn to this table.
    return Find<int32_t>(t, {{{7, 47, 49}, I32(SpecParams, windowType)},
                             {{8}, I32(EnvSpecParams, windowType)},
                             {{36}, I32(MinMaxSpecParams, windowType)},
                             {{37}, I32(MinMaxEnvSpecParams, windowType)},
                             {{45}, I32(EnvVornicSpecParams, windowType)}});
}

// The min/max types 36 to 39 have no averages count. HasAccumDuration gives them an accumulation
// time instead, kept in the XML parameters.
Field<int32_t> AveragesAt(int32_t t) {
    return Find<int32_t>(
        t, {{{1, 35}, I32(WidebandParams, averages)},   {{2, 40}, I32(EnvWidebandParams, averages)},
            {{4, 11, 43}, I32(DcParams, averages)},     {{5, 34, 42}, I32(SmaxParams, averages)},
            {{6, 41}, I32(SpeedParams, averages)},      {{7, 47, 49}, I32(SpecParams, averages)},
            {{8}, I32(EnvSpecParams, averages)},        {{9}, I32(TimeParams, averages)},
            {{12}, I32(OrbitParams, averages)},         {{13}, I32(OrderParams, averages)},
            {{14}, I32(ApsParams, averages)},           {{17}, I32(CenterLineParams, averages)},
            {{18}, I32(PhaseShiftParams, averages)},    {{22}, I32(FRespParams, averages)},
            {{27}, I32(FilteredOrbitParams, averages)}, {{29}, I32(OrderSpecParams, averages)},
            {{30}, I32(OctaveSpecParams, averages)},    {{33}, I32(SoundLevelParams, averages)},
            {{45}, I32(EnvVornicSpecParams, averages)}, {{48}, I32(VfdBearingParams, averages)},
            {{50}, I32(FullSpecParams, averages)}});
}

// Type 11 keeps a field of this layout but offers no operations for it.
Field<int32_t> ValueAverageTypeAt(int32_t t) {
    // The averageType member of SmaxParams is read here for types 5 and 42, but in
    // SpecAverageTypeAt for type 34. No type is in both tables, so one stored number is never
    // offered under two meanings. Keep them disjoint when adding a type.
    return Find<int32_t>(t, {{{1, 35}, I32(WidebandParams, valueAverageType)},
                             {{2, 40}, I32(EnvWidebandParams, valueAverageType)},
                             {{4, 43}, I32(DcParams, valueAverageType)},
                             {{5, 42}, I32(SmaxParams, averageType)},
                             {{6, 41}, I32(SpeedParams, valueAverageType)},
                             {{48}, I32(VfdBearingParams, valueAverageType)}});
}

// The cepstrum (47) keeps a field of this layout but offers no operations for it.
Field<int32_t> SpecAverageTypeAt(int32_t t) {
    return Find<int32_t>(t, {{{7, 49}, I32(SpecParams, specAverageType)},
                             {{8}, I32(EnvSpecParams, specAverageType)},
                             {{13}, I32(OrderParams, specAverageType)},
                             {{14}, I32(ApsParams, specAverageType)},
                             {{27}, I32(FilteredOrbitParams, specAverageType)},
                             {{29}, I32(OrderSpecParams, specAverageType)},
                             {{34}, I32(SmaxParams, averageType)},
                             {{45}, I32(EnvVornicSpecParams, specAverageType)},
                             {{50}, I32(FullSpecParams, specAverageType)}});
}

// The min/max spectra 36 and 37 have lines and a band range but no overlap, so HasLines does not
// stand in for HasOverlap.
Field<float> OverlapAt(int32_t t) {
    return Find<float>(t, {{{7, 47, 49}, F32(SpecParams, overlap)},
                           {{8}, F32(EnvSpecParams, overlap)},
                           {{22}, F32(FRespParams, overlap)},
                           {{45}, F32(EnvVornicSpecParams, overlap)},
                           {{50}, F32(FullSpecParams, overlap)}});
}

Field<float> EnvFreqMaxAt(int32_t t) {
    return Find<float>(t, {{{2, 40}, F32(EnvWidebandParams, envFreqMax)},
                           {{8}, F32(EnvSpecParams, envFreqMax)},
                           {{10}, F32(EnvTimeParams, envFreqMax)},
                           {{37}, F32(MinMaxEnvSpecParams, envFreqMax)}});
}

// Types 44 and 45 have a lower demodulation limit without an upper one, so HasEnvFreqMin can be
// true while HasEnvFreqMax is false.
Field<float> EnvFreqMinAt(int32_t t) {
    return Find<float>(t, {{{2, 40}, F32(EnvWidebandParams, envFreqMin)},
                           {{8}, F32(EnvSpecParams, envFreqMin)},
                           {{10}, F32(EnvTimeParams, envFreqMin)},
                           {{37}, F32(MinMaxEnvSpecParams, envFreqMin)},
                           {{44}, F32(EnvVornicTimeParams, envFreqMin)},
                           {{45}, F32(EnvVornicSpecParams, envFreqMin)}});
}

// The input of the one-input types (type 4's layout is shared by 11, which has no input).
Field<int32_t> InputAt(int32_t t) {
    // None of the types in HasTwoInputs is listed here. GetInput and SetInput test for a pair
    // first and use this table for the rest.
    return Find<int32_t>(t,
                         {{{1, 35}, I32(WidebandParams, input)},   {{2, 40}, I32(EnvWidebandParams, input)},
                          {{4, 43}, I32(DcParams, input)},         {{7, 47, 49}, I32(SpecParams, input)},
                          {{8}, I32(EnvSpecParams, input)},        {{9}, I32(TimeParams, input)},
                          {{10}, I32(EnvTimeParams, input)},       {{13}, I32(OrderParams, input)},
                          {{14}, I32(ApsParams, input)},           {{15}, I32(VornicParams, input)},
                          {{23}, I32(DelvanParams, input)},        {{29}, I32(OrderSpecParams, input)},
                          {{33}, I32(SoundLevelParams, input)},    {{36}, I32(MinMaxSpecParams, input)},
                          {{37}, I32(MinMaxEnvSpecParams, input)}, {{38}, I32(MinMaxOrderSpecParams, input)},
                          {{39}, I32(MinMaxOrderParams, input)},   {{44}, I32(EnvVornicTimeParams, input)},
                          {{45}, I32(EnvVornicSpecParams, input)}, {{48}, I32(VfdBearingParams, input)}});
}

// Inputs A and B of the two-input types sit at the start of every such record.
bool HasTwoInputs(int32_t t) {
    // A type added here is read through kInputA and kInputB, so its record has to place the pair
    // exactly as SmaxParams does and should join the static_assert below.
    return IsOneOf(t, {5, 12, 17, 18, 22, 27, 28, 34, 42, 50});
}
// One pair of fields, taken from SmaxParams, serves all two-input types, which spares them a table
// like the ones above.
constexpr Field<int32_t> kInputA = I32(SmaxParams, inputA);
constexpr Field<int32_t> kInputB = I32(SmaxParams, inputB);
// Compares the position of B in the other two-input records with its position in SmaxParams. If a
// layout change moves B in one of them, the build stops, instead of GetInput returning some other
// member of that record.
static_assert(kInputB.at == I32(OrbitParams, inputB).at && kInputB.at == I32(CenterLineParams, inputB).at &&
              kInputB.at == I32(PhaseShiftParams, inputB).at && kInputB.at == I32(FRespParams, inputB).at &&
              kInputB.at == I32(FilteredOrbitParams, inputB).at &&
              kInputB.at == I32(EccentricityParams, inputB).at &&
              kInputB.at == I32(FullSpecParams, inputB).at);

// Each type here also has a case in GetResolutionCode, from which GetResolutionFactor works out a
// value when no factor is stored. A new type needs both entries.
Field<int32_t> ResolutionFactorAt(int32_t t) {
    return Find<int32_t>(t, {{{13}, I32(OrderParams, resolutionFactor)},
                             {{14}, I32(ApsParams, resolutionFactor)},
                             {{18}, I32(PhaseShiftParams, resolutionFactor)},
                             {{39}, I32(MinMaxOrderParams, resolutionFactor)}});
}

// Type 27 has an order set but no resolution. For 13 and 39 the order set also decides the
// resolution code.
Field<int32_t> OrderSetAt(int32_t t) {
    return Find<int32_t>(t, {{{13}, I32(OrderParams, orderSet)},
                             {{27}, I32(FilteredOrbitParams, orderSet)},
                             {{39}, I32(MinMaxOrderParams, orderSet)}});
}

Field<float> VornicFsAt(int32_t t) {
    return Find<float>(t, {{{15}, F32(VornicParams, vornicFs)},
                           {{44}, F32(EnvVornicTimeParams, vornicFs)},
                           {{45}, F32(EnvVornicSpecParams, vornicFs)}});
}

Field<int32_t> FreqWeightingAt(int32_t t) {
    return Find<int32_t>(
        t, {{{30}, I32(OctaveSpecParams, freqWeighting)}, {{33}, I32(SoundLevelParams, freqWeighting)}});
}

Field<int32_t> OctaveAverageTypeAt(int32_t t) {
    return Find<int32_t>(t, {{{30}, I32(OctaveSpecParams, octaveAverageType)},
                             {{33}, I32(SoundLevelParams, octaveAverageType)}});
}

// The field when the cell is of the one type that has it.
template <class T> Field<T> Only(int32_t t, int32_t type, Field<T> field) {
    // Stands in for a table of one row. For example, Only(16, 20, field) is an empty field and
    // Only(20, 20, field) is the field itself.
    return t == type ? field : Field<T>{};
}

// The signed frequency selector of types 14 (kept negated as a float) and 18; 0 unset.
double StoredSelector(const MeasParamBlock& block, int32_t t) {
    // The sign is turned back here, so callers see one convention for both types: a stored 2.0f
    // reads as -2.0. A stored 0.0f becomes -0.0, which still compares equal to 0.0, so the tests
    // for an unset selector hold. Types other than 14 and 18 give 0.0.
    if (t == 14)
        return -double(Read(block, F32(ApsParams, negFrequencySelector), 0.0f));
    return Read(block, Only(t, 18, AT(double, PhaseShiftParams, frequencySelector)), 0.0);
}

} // namespace

// --- The block ---

bool CDataCell::GetMeasParamBlock(MeasParamBlock& block) const {
    // A record size of 0 marks a type without acquisition parameters. In that case the caller's
    // block is left as it was.
    const int32_t type = GetDataType();
    if (GetMeasParamRecordSize(type) == 0)
        return false;
    CopyMeasParamRecord(block, m_MeasParams, type);
    return true;
}

// The block brings no type with it: its bytes are taken as a record of this cell's own type, so
// the caller has to pair them correctly. Values are copied as they are, without the range checks
// and replacements that some of the setters apply.
bool CDataCell::SetMeasParamBlock(const MeasParamBlock& block) {
    const int32_t type = GetDataType();
    if (GetMeasParamRecordSize(type) == 0)
        return false;
    CopyMeasParamRecord(m_MeasParams, block, type);
    return true;
}

// --- Unit ---

bool CDataCell::HasUnit() const {
    // The variable only satisfies the out parameter of FixedUnit; its value is not used.
    PhysicalUnit fixed;
    return UnitAt(GetDataType()).Exists() || FixedUnit(GetDataType(), fixed);
}

PhysicalUnit CDataCell::GetUnit() const {
    PhysicalUnit unit;
    // The fixed unit comes first because those types have no row in UnitAt; without this step they
    // would read as UnitNone.
    if (FixedUnit(GetDataType(), unit))
        return unit;
    return Read(m_MeasParams, UnitAt(GetDataType()), k220::UnitNone);
}

void CDataCell::SetUnit(const PhysicalUnit& unit) {
    PhysicalUnit fixed;
    // For a type with a fixed unit the call has no effect, and GetUnit goes on returning the fixed
    // one.
    if (!FixedUnit(GetDataType(), fixed))
        Write(m_MeasParams, UnitAt(GetDataType()), unit);
}

bool CDataCell::IsUnitEditable() const {
    return GetDataType() != 24 && HasUnit();
}

// --- Trigger, duration, frequencies ---

bool CDataCell::HasTrigger() const {
    return TrigControlAt(GetDataType()).Exists();
}

int32_t CDataCell::GetTrigControl() const {
    const Field<int32_t> field = TrigControlAt(GetDataType());
    // The early return keeps two cases apart: 0 means that the type has no trigger setting, while
    // a stored 0 is an unset control and reads as 1. GetAveragesCount relies on this value when it
    // looks for control 2.
    if (!field.Exists())
        return 0;
    const int32_t control = Read(m_MeasParams, field, 0);
    return control == 0 ? 1 : control;
}

void CDataCell::SetTrigControl(int32_t control) {
    // Writing 0 puts the control back to unset, so it reads as 1 afterwards.
    Write(m_MeasParams, TrigControlAt(GetDataType()), control);
}

bool CDataCell::HasTrigCount() const {
    return TrigCountAt(GetDataType()).Exists();
}

int32_t CDataCell::GetTrigCount() const {
    // The 1 is the fallback for types without the field, unlike the 0 that most of the integer
    // getters here use.
    return Read(m_MeasParams, TrigCountAt(GetDataType()), 1);
}

void CDataCell::SetTrigCount(int32_t count) {
    Write(m_MeasParams, TrigCountAt(GetDataType()), count);
}

// The three duration methods go through one table, as in most groups below, so they cannot
// disagree on which types have the setting. The setter tests no type itself and counts on Write to
// leave an empty field alone.
bool CDataCell::HasDuration() const {
    return DurationAt(GetDataType()).Exists();
}

float CDataCell::GetDuration() const {
    return Read(m_MeasParams, DurationAt(GetDataType()), 0.0f);
}

void CDataCell::SetDuration(float seconds) {
    Write(m_MeasParams, DurationAt(GetDataType()), seconds);
}

bool CDataCell::HasOrders() const {
    return OrdersAt(GetDataType()).Exists();
}

int32_t CDataCell::GetOrders() const {
    return Read(m_MeasParams, OrdersAt(GetDataType()), 0);
}

void CDataCell::SetOrders(int32_t orders) {
    Write(m_MeasParams, OrdersAt(GetDataType()), orders);
}

bool CDataCell::HasFreqMin() const {
    return FreqMinAt(GetDataType()).Exists();
}

float CDataCell::GetFreqMin() const {
    return Read(m_MeasParams, FreqMinAt(GetDataType()), 0.0f);
}

// The value is stored without a check against the upper limit, which may belong to a different
// table or not exist for the type.
void CDataCell::SetFreqMin(float hz) {
    Write(m_MeasParams, FreqMinAt(GetDataType()), hz);
}

bool CDataCell::HasFreqMax() const {
    return FreqMaxAt(GetDataType()).Exists();
}

float CDataCell::GetFreqMax() const {
    return Read(m_MeasParams, FreqMaxAt(GetDataType()), 0.0f);
}

void CDataCell::SetFreqMax(float hz) {
    Write(m_MeasParams, FreqMaxAt(GetDataType()), hz);
}

bool CDataCell::HasTrackFreqMax() const {
    return TrackFreqMaxAt(GetDataType()).Exists();
}

float CDataCell::GetTrackFreqMax() const {
    return Read(m_MeasParams, TrackFreqMaxAt(GetDataType()), 0.0f);
}

void CDataCell::SetTrackFreqMax(float hz) {
    Write(m_MeasParams, TrackFreqMaxAt(GetDataType()), hz);
}

bool CDataCell::HasSamplingFreq() const {
    return SamplingFreqAt(GetDataType()).Exists();
}

float CDataCell::GetSamplingFreq() const {
    return Read(m_MeasParams, SamplingFreqAt(GetDataType()), 0.0f);
}

void CDataCell::SetSamplingFreq(float hz) {
    Write(m_MeasParams, SamplingFreqAt(GetDataType()), hz);
}

// --- Fault-source analysis bands ---

bool CDataCell::HasDelvanVelFmin() const {
    return GetDataType() == 23;
}

float CDataCell::GetDelvanVelFmin() const {
    if (!HasDelvanVelFmin())
        return 0.0f;
    // A zero or negative stored value counts as unset and reads as 10 Hz, the top of the range the
    // setter accepts. The 0 returned above therefore means only that the cell is of another type.
    const float hz = Read(m_MeasParams, F32(DelvanParams, velFmin), 0.0f);
    return hz <= 0.0f ? 10.0f : hz;
}

void CDataCell::SetDelvanVelFmin(float hz) {
    // A value outside 1 to 10 Hz is dropped and the earlier one stays: after 5, a call with 12
    // still leaves 5. The acceleration limit below is handled differently and replaces such
    // values.
    if (HasDelvanVelFmin() && hz >= 1.0f && hz <= 10.0f)
        Write(m_MeasParams, F32(DelvanParams, velFmin), hz);
}

bool CDataCell::HasDelvanAccFmin() const {
    return GetDataType() == 23;
}

float CDataCell::GetDelvanAccFmin() const {
    if (!HasDelvanAccFmin())
        return 0.0f;
    const float hz = Read(m_MeasParams, F32(DelvanParams, accFmin), 0.0f);
    // Zero is a valid result here, not an unset mark as for the velocity limit; only negative
    // stored values are raised to it.
    return hz <= 0.0f ? 0.0f : hz;
}

void CDataCell::SetDelvanAccFmin(float hz) {
    // A value outside 0 to 12800 Hz is stored as 500 rather than ignored. For example, 20000 and
    // -1 both become 500, while 0 and 12800 are kept.
    if (HasDelvanAccFmin())
        Write(m_MeasParams, F32(DelvanParams, accFmin), hz < 0.0f || hz > 12800.0f ? 500.0f : hz);
}

// --- Spectrum lines and range ---

bool CDataCell::HasLines() const {
    return LinesAt(GetDataType()).Exists();
}

int32_t CDataCell::GetLines() const {
    return Read(m_MeasParams, LinesAt(GetDataType()), 0);
}

void CDataCell::SetLines(int32_t lines) {
    Write(m_MeasParams, LinesAt(GetDataType()), lines);
}

bool CDataCell::HasBandRange() const {
    return BandRangeAt(GetDataType()).Exists();
}

float CDataCell::GetBandRange() const {
    return Read(m_MeasParams, BandRangeAt(GetDataType()), 0.0f);
}

void CDataCell::SetBandRange(float hz) {
    Write(m_MeasParams, BandRangeAt(GetDataType()), hz);
}

// --- Speed pick-up ---

bool CDataCell::HasSpeedChannel() const {
    return IsSpeedType(GetDataType());
}

int32_t CDataCell::GetSpeedChannel() const {
    // The -1 for other types keeps them apart from a speed cell whose stored channel is 0.
    return Read(m_MeasParams, SpeedAt(GetDataType(), I32(SpeedParams, speedChannel)), -1);
}

void CDataCell::SetSpeedChannel(int32_t channel) {
    Write(m_MeasParams, SpeedAt(GetDataType(), I32(SpeedParams, speedChannel)), channel);
}

bool CDataCell::HasPulsesPerRev() const {
    return IsSpeedType(GetDataType());
}

double CDataCell::GetPulsesPerRev() const {
    if (!HasPulsesPerRev())
        return -1.0;
    // For a speed cell a zero or negative stored count reads as one pulse per revolution, so -1 is
    // returned only when the type has no such setting.
    const double pulses = Read(m_MeasParams, AT(double, SpeedParams, pulsesPerRev), 0.0);
    return pulses <= 0.0 ? 1.0 : pulses;
}

void CDataCell::SetPulsesPerRev(double pulses) {
    // Negative counts are stored as 0, which the getter turns into 1: setting -3 stores 0 and
    // reads back as 1.
    if (HasPulsesPerRev())
        Write(m_MeasParams, AT(double, SpeedParams, pulsesPerRev), pulses < 0.0 ? 0.0 : pulses);
}

bool CDataCell::HasTachoTrigLevel() const {
    return IsSpeedType(GetDataType());
}

float CDataCell::GetTachoTrigLevel() const {
    if (!HasTachoTrigLevel())
        return -1.0f;
    // The level has a flag byte of its own that says whether it was set. While the flag is 0 the
    // stored volts are ignored and the level reads as 1 V; the same happens if the stored level is
    // negative.
    const uint8_t set = Read(m_MeasParams, AT(uint8_t, SpeedParams, tachoTrigLevelSet), uint8_t(0));
    const float volts = Read(m_MeasParams, F32(SpeedParams, tachoTrigLevel), 0.0f);
    return set != 0 && volts >= 0.0f ? volts : 1.0f;
}

void CDataCell::SetTachoTrigLevel(float volts) {
    if (!HasTachoTrigLevel())
        return;
    // Zero or a negative level means a return to the default. Clearing the flag is enough: the old
    // volts stay in the record, but the getter no longer looks at them.
    if (volts <= 0.0f) {
        Write(m_MeasParams, AT(uint8_t, SpeedParams, tachoTrigLevelSet), uint8_t(0));
        return;
    }
    // Both writes are needed. Setting 2.5 V without the flag would still read back as 1 V.
    Write(m_MeasParams, F32(SpeedParams, tachoTrigLevel), volts);
    Write(m_MeasParams, AT(uint8_t, SpeedParams, tachoTrigLevelSet), uint8_t(1));
}

bool CDataCell::HasBinaryInput() const {
    return GetDataType() == 20;
}

int32_t CDataCell::GetBinaryInput() const {
    // The fallback is -1, so a cell of another type is not mistaken for one using input 0.
    return Read(m_MeasParams, Only(GetDataType(), 20, I32(BinInputParams, binaryInput)), -1);
}

void CDataCell::SetBinaryInput(int32_t input) {
    Write(m_MeasParams, Only(GetDataType(), 20, I32(BinInputParams, binaryInput)), input);
}

// No cell type offers this setting: the answer is the same for all of them, the getter gives 0 and
// the setter discards its argument.
bool CDataCell::HasAuxDetectType() const {
    return false;
}

int32_t CDataCell::GetAuxDetectType() const {
    return 0;
}

void CDataCell::SetAuxDetectType(int32_t type) {
    (void)type;
}

// --- Detection ---

bool CDataCell::HasDetectType() const {
    return DetectTypeAt(GetDataType()).Exists();
}

int32_t CDataCell::GetDetectType() const {
    return Read(m_MeasParams, DetectTypeAt(GetDataType()), 0);
}

void CDataCell::SetDetectType(int32_t type) {
    Write(m_MeasParams, DetectTypeAt(GetDataType()), type);
}

bool CDataCell::HasEnvDetectType() const {
    return EnvDetectTypeAt(GetDataType()).Exists();
}

int32_t CDataCell::GetEnvDetectType() const {
    return Read(m_MeasParams, EnvDetectTypeAt(GetDataType()), 0);
}

void CDataCell::SetEnvDetectType(int32_t type) {
    Write(m_MeasParams, EnvDetectTypeAt(GetDataType()), type);
}

bool CDataCell::HasSignalComponent() const {
    return SignalComponentAt(GetDataType()).Exists();
}

int32_t CDataCell::GetSignalComponent() const {
    return Read(m_MeasParams, SignalComponentAt(GetDataType()), 0);
}

void CDataCell::SetSignalComponent(int32_t component) {
    Write(m_MeasParams, SignalComponentAt(GetDataType()), component);
}

// --- FFT windows ---

bool CDataCell::HasWindowType(int32_t index) const {
    const int32_t type = GetDataType();
    // The frequency response and the full spectrum have a window for each of their two inputs; the
    // other types with a window accept index 0 alone.
    if (type == 22 || type == 50)
        return index == 0 || index == 1;
    return index == 0 && WindowAt(type).Exists();
}

int32_t CDataCell::GetWindowType(int32_t index) const {
    const int32_t type = GetDataType();
    // For this type an index other than 0 and 1 gives 0, without a read.
    if (type == 22) {
        if (index == 0)
            return Read(m_MeasParams, I32(FRespParams, windowTypeA), 0);
        return index == 1 ? Read(m_MeasParams, I32(FRespParams, windowTypeB), 0) : 0;
    }
    // Here every index other than 0 selects window B, so index 2 returns the same as index 1.
    // SetWindowType maps the index in the same way for this type.
    if (type == 50)
        return Read(m_MeasParams,
                    index == 0 ? I32(FullSpecParams, windowTypeA) : I32(FullSpecParams, windowTypeB), 0);
    // From here on the index is not looked at: a single-window type returns its window for any
    // index. Types 8 and 45 are in WindowAt but not in the list below, so a stored 0 stays 0 for
    // them, while type 7 reports 2.
    const int32_t window = Read(m_MeasParams, WindowAt(type), 0);
    // The spectra without demodulation read an unset window as Hanning.
    if (window == 0 && IsOneOf(type, {7, 36, 37, 47, 49}))
        return 2;
    return window;
}

void CDataCell::SetWindowType(int32_t windowType, int32_t index) {
    const int32_t type = GetDataType();
    if (type == 22) {
        // For the frequency response an index other than 0 and 1 writes nothing, so a wrong index
        // cannot overwrite window B.
        if (index == 0 || index == 1)
            Write(m_MeasParams, index == 0 ? I32(FRespParams, windowTypeA) : I32(FRespParams, windowTypeB),
                  windowType);
        return;
    }
    if (type == 50) {
        Write(m_MeasParams, index == 0 ? I32(FullSpecParams, windowTypeA) : I32(FullSpecParams, windowTypeB),
              windowType);
        return;
    }
    // The min/max demodulated spectrum keeps its stored window.
    if (type != 37)
        Write(m_MeasParams, WindowAt(type), windowType);
}

// --- Averaging ---

bool CDataCell::HasAveraging() const {
    return AveragesAt(GetDataType()).Exists();
}

int32_t CDataCell::GetAveragesCount() const {
    const int32_t type = GetDataType();
    // A triggered time waveform measures one block.
    if (type == 9 && GetTrigControl() == 2)
        return 1;
    return Read(m_MeasParams, AveragesAt(type), 0);
}

void CDataCell::SetAveragesCount(int32_t count) {
    // For a triggered time waveform the count is stored too, although GetAveragesCount goes on
    // reporting 1 until the trigger control changes.
    Write(m_MeasParams, AveragesAt(GetDataType()), count);
}

// At most one of this and HasSpecAverageType is true for a cell, since no type is in both tables.
bool CDataCell::HasValueAverageType() const {
    return ValueAverageTypeAt(GetDataType()).Exists();
}

int32_t CDataCell::GetValueAverageType() const {
    return Read(m_MeasParams, ValueAverageTypeAt(GetDataType()), 0);
}

void CDataCell::SetValueAverageType(int32_t type) {
    Write(m_MeasParams, ValueAverageTypeAt(GetDataType()), type);
}

bool CDataCell::HasSpecAverageType() const {
    return SpecAverageTypeAt(GetDataType()).Exists();
}

int32_t CDataCell::GetSpecAverageType() const {
    return Read(m_MeasParams, SpecAverageTypeAt(GetDataType()), 0);
}

void CDataCell::SetSpecAverageType(int32_t type) {
    Write(m_MeasParams, SpecAverageTypeAt(GetDataType()), type);
}

bool CDataCell::HasOverlap() const {
    return OverlapAt(GetDataType()).Exists();
}

float CDataCell::GetOverlap() const {
    return Read(m_MeasParams, OverlapAt(GetDataType()), 0.0f);
}

// The overlap is a percentage, so a half overlap is 50 and not 0.5; it is stored as given.
void CDataCell::SetOverlap(float percent) {
    Write(m_MeasParams, OverlapAt(GetDataType()), percent);
}

// --- Demodulation and VFD bands ---

bool CDataCell::HasEnvFreqMax() const {
    return EnvFreqMaxAt(GetDataType()).Exists();
}

float CDataCell::GetEnvFreqMax() const {
    return Read(m_MeasParams, EnvFreqMaxAt(GetDataType()), 0.0f);
}

void CDataCell::SetEnvFreqMax(float hz) {
    Write(m_MeasParams, EnvFreqMaxAt(GetDataType()), hz);
}

bool CDataCell::HasEnvFreqMin() const {
    return EnvFreqMinAt(GetDataType()).Exists();
}

float CDataCell::GetEnvFreqMin() const {
    return Read(m_MeasParams, EnvFreqMinAt(GetDataType()), 0.0f);
}

void CDataCell::SetEnvFreqMin(float hz) {
    Write(m_MeasParams, EnvFreqMinAt(GetDataType()), hz);
}

bool CDataCell::HasVfdFreqMin() const {
    return GetDataType() == 48;
}

float CDataCell::GetVfdFreqMin() const {
    // Both VFD limits belong to the bearing type 48 alone. The type is checked in each access
    // because the block holds a different record for every other type.
    return Read(m_MeasParams, Only(GetDataType(), 48, F32(VfdBearingParams, vfdFreqMin)), 0.0f);
}

void CDataCell::SetVfdFreqMin(float hz) {
    Write(m_MeasParams, Only(GetDataType(), 48, F32(VfdBearingParams, vfdFreqMin)), hz);
}

bool CDataCell::HasVfdFreqMax() const {
    return GetDataType() == 48;
}

float CDataCell::GetVfdFreqMax() const {
    return Read(m_MeasParams, Only(GetDataType(), 48, F32(VfdBearingParams, vfdFreqMax)), 0.0f);
}

void CDataCell::SetVfdFreqMax(float hz) {
    Write(m_MeasParams, Only(GetDataType(), 48, F32(VfdBearingParams, vfdFreqMax)), hz);
}

// --- Sensor inputs ---

bool CDataCell::HasInput() const {
    // False for the two-input types as well. To learn whether a cell has any input, HasInputPair
    // has to be asked too.
    return InputAt(GetDataType()).Exists();
}

bool CDataCell::HasInputPair() const {
    return HasTwoInputs(GetDataType());
}

int32_t CDataCell::GetInput(int32_t channel) const {
    const int32_t type = GetDataType();
    // The pair is tested first because these types have no row in InputAt. With channel 2, type 50
    // returns input B, while type 12 returns 0.
    if (HasTwoInputs(type)) {
        if (channel == 0)
            return Read(m_MeasParams, kInputA, 0);
        // The full spectrum reads B for every other channel.
        return channel == 1 || type == 50 ? Read(m_MeasParams, kInputB, 0) : 0;
    }
    return channel == 0 ? Read(m_MeasParams, InputAt(type), 0) : 0;
}

void CDataCell::SetInput(int32_t input, int32_t channel) {
    const int32_t type = GetDataType();
    if (HasTwoInputs(type)) {
        // The filtered orbit ignores channels other than 0 and 1; the others write B for them.
        if (type == 27 && channel != 0 && channel != 1)
            return;
        // Channel 0 writes A and the remaining channels write B, so for type 12 a call with
        // channel 3 changes the same input as channel 1.
        Write(m_MeasParams, channel == 0 ? kInputA : kInputB, input);
        return;
    }
    // A one-input type takes the value whatever the channel is, whereas GetInput returns it for
    // channel 0 only.
    Write(m_MeasParams, InputAt(type), input);
}

// --- Frequency selector of the amplitude-phase and phase-shift readings ---

bool CDataCell::HasFrequencyType() const {
    const int32_t type = GetDataType();
    return type == 14 || type == 18;
}

// Not const, because asking for the kind can write to the cell. The sign of the selector carries
// the answer: positive gives 1, negative, meaning an order, gives 2, and 0 is left for types
// without a selector.
int32_t CDataCell::GetFrequencyType() {
    if (!HasFrequencyType())
        return 0;
    // An unset selector is stored as order 1 here, on purpose.
    if (StoredSelector(m_MeasParams, GetDataType()) == 0.0)
        SetFrequencyValue(-1.0);
    return GetFrequencyValue() > 0.0 ? 1 : 2;
}

bool CDataCell::HasFrequencyValue() const {
    return HasFrequencyType();
}

double CDataCell::GetFrequencyValue() const {
    if (!HasFrequencyValue())
        return 0.0;
    const double selector = StoredSelector(m_MeasParams, GetDataType());
    // An unset selector is reported as order 1 without being stored, which keeps this getter const
    // and in agreement with GetFrequencyType.
    return selector == 0.0 ? -1.0 : selector;
}

void CDataCell::SetFrequencyValue(double selector) {
    switch (GetDataType()) {
    case 14:
        // The mirror of StoredSelector: selector -2.0 is stored as 2.0f and 50.0 as -50.0f. The
        // two have to change together, or orders and frequencies would swap on reading. The value
        // is narrowed to float here, while type 18 keeps the full double.
        Write(m_MeasParams, F32(ApsParams, negFrequencySelector), DoubleToFloatSafe(-selector));
        break;
    case 18:
        Write(m_MeasParams, AT(double, PhaseShiftParams, frequencySelector), selector);
        break;
    default:
        break;
    }
}

// --- Order analysis ---

bool CDataCell::HasResolution() const {
    return ResolutionFactorAt(GetDataType()).Exists();
}

int32_t CDataCell::GetResolutionCode() const {
    // Types 14 and 18 store a code of their own. Types 13 and 39 have none that is read here;
    // theirs follows from the order set.
    switch (GetDataType()) {
    case 14:
        return Read(m_MeasParams, I32(ApsParams, resolutionCode), 0);
    case 18:
        return Read(m_MeasParams, I32(PhaseShiftParams, resolutionCode), 0);
    case 13:
    // An order set of 2 or 4 gives code 1, which GetResolutionFactor turns into 4 lines per order.
    // Any other set, including an unset 0, gives code 2 and so 8 lines.
    case 39: {
        // Whole orders only (sets 2 and 4) resolve by 4 lines per order.
        const int32_t orderSet = GetOrderSet();
        return orderSet == 2 || orderSet == 4 ? 1 : 2;
    }
    default:
        return 0;
    }
}

int32_t CDataCell::GetResolutionFactor() const {
    const Field<int32_t> field = ResolutionFactorAt(GetDataType());
    // A type without the field gets 4 here, not the 0 that marks an unknown code further down.
    if (!field.Exists())
        return 4;
    const int32_t factor = Read(m_MeasParams, field, 0);
    // A positive stored factor wins over the code; zero or less counts as unset.
    if (factor > 0)
        return factor;
    const int32_t code = GetResolutionCode();
    // Each code doubles the one before: 1 gives 4, 2 gives 8, 3 gives 16, 4 gives 32 and 5 gives
    // 64. The range check also keeps the shift count between 0 and 4, since a code of 0 would mean
    // a shift by -1.
    return code >= 1 && code <= 5 ? 4 << (code - 1) : 0;
}

void CDataCell::SetResolutionFactor(int32_t factor) {
    // Storing 0 or less hands the choice back to the resolution code. The code itself is not
    // touched by this call.
    Write(m_MeasParams, ResolutionFactorAt(GetDataType()), factor);
}

bool CDataCell::HasOrderSet() const {
    return OrderSetAt(GetDataType()).Exists();
}

int32_t CDataCell::GetOrderSet() const {
    return Read(m_MeasParams, OrderSetAt(GetDataType()), 0);
}

void CDataCell::SetOrderSet(int32_t orderSet) {
    // For types 13 and 39 this also changes the resolution code, and with it the factor as long as
    // no positive factor is stored. Changing set 2 to 1, for example, moves the factor from 4 to
    // 8.
    Write(m_MeasParams, OrderSetAt(GetDataType()), orderSet);
}

// --- Sampling of the low-speed bearing method and of recordings ---

bool CDataCell::HasVornicFs() const {
    return VornicFsAt(GetDataType()).Exists();
}

float CDataCell::GetVornicFs() const {
    return Read(m_MeasParams, VornicFsAt(GetDataType()), 0.0f);
}

void CDataCell::SetVornicFs(float hz) {
    Write(m_MeasParams, VornicFsAt(GetDataType()), hz);
}

bool CDataCell::HasRecordFs() const {
    return GetDataType() == 16;
}

int32_t CDataCell::GetRecordFs() const {
    // The recording rate is a whole number of hertz, unlike the other sampling rates in this
    // class, which are floats.
    return Read(m_MeasParams, Only(GetDataType(), 16, I32(RecordParams, recordFs)), 0);
}

void CDataCell::SetRecordFs(int32_t hz) {
    Write(m_MeasParams, Only(GetDataType(), 16, I32(RecordParams, recordFs)), hz);
}

bool CDataCell::SetChannelFlag(CDataCell* cell, int32_t channel, int32_t which, bool on) {
    // Everything after this line works on the cell passed in, not on the object's own block. The
    // limit on the channel matters because the position below is computed by hand: it keeps the
    // write within four pairs of switches.
    if (!cell || cell->GetDataType() != 16 || channel < 0 || channel > 3)
        return false;
    // Each channel has two neighbouring bytes, the first for which equal to 1 and the second for
    // any other value. Channel 2 with which 1 lands on byte 4 of the switches, and channel 3 with
    // which 2 on byte 7.
    const Field<uint8_t> flag{MEAS_PARAM_AT(RecordParams, channelSwitches) + 2 * channel +
                              (which == 1 ? 0 : 1)};
    Write(cell->m_MeasParams, flag, on ? 1 : 0);
    return true;
}

bool CDataCell::HasSpectrumOptions() const {
    // Type 47 shares its record with 7 and 49 but is left out, so the list cannot be derived from
    // the SpecParams rows above.
    return IsOneOf(GetDataType(), {7, 8, 29, 36, 37, 38, 49, 50});
}

// --- Frequency response and sound levels ---

bool CDataCell::HasFrfResultType() const {
    return GetDataType() == 22;
}

int32_t CDataCell::GetFrfResultType() const {
    return Read(m_MeasParams, Only(GetDataType(), 22, I32(FRespParams, frfResultType)), 0);
}

void CDataCell::SetFrfResultType(int32_t type) {
    Write(m_MeasParams, Only(GetDataType(), 22, I32(FRespParams, frfResultType)), type);
}

bool CDataCell::HasFreqWeighting() const {
    return FreqWeightingAt(GetDataType()).Exists();
}

int32_t CDataCell::GetFreqWeighting() const {
    // The fallback of -1 separates a cell without weighting from one whose stored weighting is 0.
    return Read(m_MeasParams, FreqWeightingAt(GetDataType()), -1);
}

void CDataCell::SetFreqWeighting(int32_t weighting) {
    Write(m_MeasParams, FreqWeightingAt(GetDataType()), weighting);
}

// The octave range and resolution belong to type 30 alone, while weighting and averaging are
// shared with the sound level type 33. HasFreqWeighting therefore does not imply an octave range.
bool CDataCell::HasOctaveRange() const {
    return GetDataType() == 30;
}

int32_t CDataCell::GetOctaveRange() const {
    return Read(m_MeasParams, Only(GetDataType(), 30, I32(OctaveSpecParams, octaveRange)), 0);
}

void CDataCell::SetOctaveRange(int32_t range) {
    Write(m_MeasParams, Only(GetDataType(), 30, I32(OctaveSpecParams, octaveRange)), range);
}

bool CDataCell::HasOctaveResolution() const {
    return GetDataType() == 30;
}

int32_t CDataCell::GetOctaveResolution() const {
    return Read(m_MeasParams, Only(GetDataType(), 30, I32(OctaveSpecParams, octaveResolution)), 0);
}

void CDataCell::SetOctaveResolution(int32_t resolution) {
    Write(m_MeasParams, Only(GetDataType(), 30, I32(OctaveSpecParams, octaveResolution)), resolution);
}

bool CDataCell::HasOctaveAverageType() const {
    return OctaveAverageTypeAt(GetDataType()).Exists();
}

int32_t CDataCell::GetOctaveAverageType() const {
    return Read(m_MeasParams, OctaveAverageTypeAt(GetDataType()), 0);
}

void CDataCell::SetOctaveAverageType(int32_t type) {
    // Values other than 1 and 2 are ignored and the stored one stays. The getter can still return
    // 0, which is not a value that can be set here.
    if (type == 1 || type == 2)
        Write(m_MeasParams, OctaveAverageTypeAt(GetDataType()), type);
}

// --- Kinds of cells the parameter pages ask about ---

bool CDataCell::IsDensityCell() const {
    // These types share their record layouts with 1, 2, 6, 5 and 4 in that order, so the block
    // looks the same for both. What sets them apart is the accumulation time and the density
    // settings in the XML parameters.
    return IsOneOf(GetDataType(), {35, 40, 41, 42, 43});
}

bool CDataCell::HasMeasurementOptions() const {
    const int32_t type = GetDataType();
    // Both ranges include their ends, so 8 and 45 count while 9 and 44 do not. The density types
    // 35 and 40 to 43 are not covered either, although the types whose records they share are.
    return (type >= 1 && type <= 8) || (type >= 45 && type <= 50) ||
           IsOneOf(type, {11, 24, 26, 28, 29, 33, 34, 36, 37, 38});
}

// --- Settings kept in the parameter XML ---

bool CDataCell::HasAccumDuration() const {
    // From here on the settings live in the XML parameters and not in the acquisition block, so
    // GetMeasParamBlock and SetMeasParamBlock do not carry them. This one applies to the density
    // types and to the min/max types 36 to 39.
    return IsDensityCell() || IsOneOf(GetDataType(), {36, 37, 38, 39});
}

int32_t CDataCell::GetAccumDuration() const {
    const XmlCellParams* params = GetParams();
    // The -1 covers two cases, a type without the setting and a cell without parameters;
    // HasAccumDuration tells them apart.
    return HasAccumDuration() && params ? params->DurationSec : -1;
}

void CDataCell::SetAccumDuration(int32_t seconds) {
    // Without parameters the value is dropped silently: none are created here and the caller is
    // not told.
    if (XmlCellParams* params = GetParams(); params && HasAccumDuration())
        params->DurationSec = seconds;
}

bool CDataCell::HasDensBands() const {
    return IsDensityCell();
}

int32_t CDataCell::GetDensBandsPerInterval() const {
    const XmlCellParams* params = GetParams();
    // Other types and cells without parameters report 5 bands, so a usable number comes back even
    // where HasDensBands is false.
    return HasDensBands() && params ? params->Dens_BandsPerInt : 5;
}

void CDataCell::SetDensBandsPerInterval(int32_t bands) {
    if (XmlCellParams* params = GetParams(); params && HasDensBands())
        params->Dens_BandsPerInt = bands;
}

bool CDataCell::HasDensInterval() const {
    return IsDensityCell();
}

int32_t CDataCell::GetDensInterval() const {
    const XmlCellParams* params = GetParams();
    // The fallback is a ratio of 2, returned under the same conditions as the 5 bands above.
    return HasDensInterval() && params ? params->Dens_Int : 2;
}

void CDataCell::SetDensInterval(int32_t ratio) {
    if (XmlCellParams* params = GetParams(); params && HasDensInterval())
        params->Dens_Int = ratio;
}

int32_t CDataCell::GetStatExport() const {
    const XmlCellParams* params = GetParams();
    // The export settings are not tied to a cell type: parameters are the sole condition, and 0 is
    // returned without them.
    return params ? params->StatExport : 0;
}

void CDataCell::SetStatExport(int32_t value) {
    if (XmlCellParams* params = GetParams())
        params->StatExport = value;
}

int32_t CDataCell::GetCsvExport() const {
    const XmlCellParams* params = GetParams();
    return params ? params->CSVExport : 0;
}

void CDataCell::SetCsvExport(int32_t value) {
    if (XmlCellParams* params = GetParams())
        params->CSVExport = value;
}

int32_t CDataCell::GetCloudExport() const {
    const XmlCellParams* params = GetParams();
    return params ? params->Cloud : 0;
}

void CDataCell::SetCloudExport(int32_t value) {
    if (XmlCellParams* params = GetParams())
        params->Cloud = value;
}

// True says that parameters exist and the id was copied from them, not that the id names an
// existing cell. On false the caller's variable is unchanged.
bool CDataCell::GetDstCellId(int32_t& id) const {
    const XmlCellParams* params = GetParams();
    if (!params)
        return false;
    id = params->DstCellId;
    return true;
}

void CDataCell::SetViewUnit(const PhysicalUnit& unit) {
    // Changes the unit of the graph view and leaves the unit in the acquisition record alone, so
    // GetUnit is not affected. Unlike SetUnit it does not look at the cell type; without a graph
    // view the call does nothing.
    if (GraphView* view = GetGraphView())
        view->ViewUnit = unit;
}
