/*
 * Implements the buffers whose record is a few numbers or one byte, together with the packing,
 * chunked stream, unit and geometry helpers they build on. ReadRecordData takes its values from
 * the record entries in memory, not from the stream, and puts them into members.
 * FillCharacteristics and GetCurrentStaticValue report those members, whereas
 * FillTrendCharacteristics and GetStaticValueOf go straight to the entries and leave the loaded
 * record alone. In both table paths a point is appended before its rows are set. Rows keep the
 * same meaning in both paths of a class.
 */
#include "analyser/buffers/DataBufferScalar.h"

#include "analyser/DefinitionValues.h"
#include "analyser/MeasSetupSection2.h"
#include "analyser/buffers/DataBufferFactory.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace k220 {

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;

// The i-th stored value of an entry, 0 past its list (the entry itself is left as it is).
double StoredValue(const RecordEntry& entry, size_t i) {
    return i < entry.values.size() ? entry.values[i] : 0.0;
}

// A value from the entry's definition unit to the current one. Entries share their
// definition while it stays the same, so the source unit is looked up once per definition.
class UnitConverter {
public:
    explicit UnitConverter(const MeasDefinition& current) {
        // When the current definition has no unit, targetKnown stays false and Convert leaves each
        // value unchanged.
        targetKnown = GetDefinitionUnit(current, target);
    }
    void Convert(double& x, const MeasDefinition& from) {
        // Definitions are compared by address, not by content: 500 entries sharing one definition
        // cost a single lookup. The negative answer is remembered as well, so an unknown or equal
        // unit is not looked up again. The definitions must stay in place while the converter is
        // in use.
        if (&from != lastSource) {
            lastSource = &from;
            converts = targetKnown && GetDefinitionUnit(from, source) && !UnitsEqual(source, target);
        }
        if (converts)
            ConvertValueInPlace(x, &source, &target);
    }

private:
    PhysicalUnit target;
    PhysicalUnit source;
    bool targetKnown = false;
    bool converts = false;
    const MeasDefinition* lastSource = nullptr;
};

bool WriteDoubles(Stream& out, const double* values, size_t n) {
    return out.Write(values, static_cast<uint32_t>(n * 8));
}

} // namespace

// ---- shared helpers ----

void AmplitudePhaseToCartesian(double amplitude, double phase, double& x, double& y) {
    // One missing part makes the whole pair missing, so no point is plotted from half a reading.
    // Amplitude 2 at 30 degrees gives x = 1.732 and y = 1.
    if (!IsValue(amplitude) || !IsValue(phase)) {
        x = BufferNoValue;
        y = BufferNoValue;
        return;
    }
    const double radians = phase * DegreesToRadians;
    x = amplitude * std::cos(radians);
    y = amplitude * std::sin(radians);
}

void PackDoubles(DataBufferOld& out, uint32_t count, const double* values, size_t n) {
    // `count` is the number of items the receiver sees and may differ from `n`, the number of
    // doubles: the order table passes 11 and 22.
    out.itemCount = count;
    out.payload.resize(n * 8);
    // An empty vector's data pointer may be null, which memcpy must not be given even for a length
    // of 0.
    if (n > 0)
        std::memcpy(out.payload.data(), values, n * 8);
}

void UnpackDoubles(const DataBufferOld& in, double* values, size_t n) {
    // Only whole doubles count. With a payload of 20 bytes and n = 4, two values are copied, the
    // last 4 bytes are ignored and the other two values become 0.
    const size_t have = std::min(n, in.payload.size() / 8);
    if (have > 0)
        std::memcpy(values, in.payload.data(), have * 8);
    std::fill(values + have, values + n, 0.0);
}

bool ReadArray(Stream& stream, void* data, uint64_t bytes) {
    // Stream takes 32-bit lengths, so larger blocks go through in pieces of at most 1 GiB; 2.5 GiB
    // takes three reads. Zero bytes succeed without touching the stream. On failure, the pieces
    // read before it are already in `data`.
    constexpr uint64_t Piece = uint64_t(1) << 30;
    auto* at = static_cast<uint8_t*>(data);
    while (bytes > 0) {
        const uint64_t n = std::min(bytes, Piece);
        if (!stream.Read(at, static_cast<uint32_t>(n)))
            return false;
        at += n;
        bytes -= n;
    }
    return true;
}

bool WriteArray(Stream& stream, const void* data, uint64_t bytes) {
    constexpr uint64_t Piece = uint64_t(1) << 30;
    const auto* at = static_cast<const uint8_t*>(data);
    // Same splitting as in ReadArray. After a false result, earlier pieces may already be in the
    // stream, so the caller has to treat the block as incomplete.
    while (bytes > 0) {
        const uint64_t n = std::min(bytes, Piece);
        if (!stream.Write(at, static_cast<uint32_t>(n)))
            return false;
        at += n;
        bytes -= n;
    }
    return true;
}

const double* StoredValues(RecordEntry& entry, size_t n) {
    // Lengthens the entry's own list with zeros, so the caller may read n values without a check.
    // The pointer holds until that list is resized again. Code with a const entry uses
    // StoredValue, which changes nothing.
    if (entry.values.size() < n)
        entry.values.resize(n, 0.0);
    return entry.values.data();
}

void AppendTrendPoint(TrendTable& table, const DataHeader& header) {
    // Opens the point that the following SetValue calls fill, so it has to come first for each
    // record.
    const FILETIME time = header.recordTime; // packed: by value
    table.AppendPoint(time, header.speed);
}

PhysicalUnit DefinitionUnitOrDefault(const MeasDefinition& definition) {
    PhysicalUnit unit;
    // Resets the unit after a failed lookup, so nothing the lookup may have written reaches the
    // table.
    if (!GetDefinitionUnit(definition, unit))
        unit = PhysicalUnit{};
    return unit;
}

// ---- SensorPairGeometry ----

bool SensorPairGeometry::Valid() const {
    // The solution divides by this sine, so sensors too close to one line would magnify small
    // reading errors. The limit of 0.5 admits angles of roughly 30 to 150 degrees between them: 90
    // degrees gives 1 and passes, 20 degrees gives 0.34 and fails.
    return std::fabs(sinAB) >= 0.5;
}

bool SensorPairGeometry::SetAngles(double a, double b) {
    if (a == angleA && b == angleB)
        return Valid();
    // A sine of 0 fails Valid(), so an unknown angle makes ToCartesian answer without values.
    sinAB = 0.0;
    if (!IsValue(a) || !IsValue(b))
        return false;
    angleA = a;
    angleB = b;
    sinA = std::sin(a * DegreesToRadians);
    sinB = std::sin(b * DegreesToRadians);
    cosA = std::cos(a * DegreesToRadians);
    cosB = std::cos(b * DegreesToRadians);
    // The sine of the difference is the determinant of the two sensor equations; its sign matters,
    // so a and b must not be exchanged here alone.
    sinAB = std::sin((a - b) * DegreesToRadians);
    return Valid();
}

void SensorPairGeometry::ToCartesian(double a, double b, double& x, double& y) const {
    if (IsValue(a) && IsValue(b) && Valid()) {
        // Solves a = -(x sinA + y cosA) and the same equation for b. With angles 0 and 90, sinAB
        // is -1, and readings 2 and 3 give x = -3 and y = -2. A missing reading or an unusable
        // angle pair gives no values for both coordinates.
        x = (b * cosA - a * cosB) / sinAB;
        y = (a * sinB - b * sinA) / sinAB;
        return;
    }
    x = BufferNoValue;
    y = BufferNoValue;
}

// ---- static values ----

DataBufferStatic::DataBufferStatic() {
    dataClass = 0;
    signalKinds.push_back(1);
    primaryArrays.push_back(&value);
}

DataBufferStatic::~DataBufferStatic() {
    Close();
}

uint32_t DataBufferStatic::GetDataSize(uint32_t) {
    return 8;
}
void DataBufferStatic::GetValues(DataBufferOld& out) {
    PackDoubles(out, 1, &value, 1);
}
void DataBufferStatic::SetValues(const DataBufferOld& in) {
    // An empty payload sets the value to 0, not to BufferNoValue.
    UnpackDoubles(in, &value, 1);
}
void DataBufferStatic::ClearValues() {
    value = BufferNoValue;
    spare[0] = spare[1] = BufferNoValue;
}
uint32_t DataBufferStatic::WriteData(Stream& out) {
    return WriteDoubles(out, &value, 1) ? 8 : 0;
}

double DataBufferStatic::ConvertFromDecibel(double x, const DataHeader& header,
                                            const MeasDefinition& definition) {
    const int32_t linear = header.linear; // packed: by value
    const int32_t type = definition.DataType();
    // Only records with `linear` at 0 and data type 20 or 21 hold decibels; the others pass
    // through unchanged.
    if (linear != 0 || (type != 20 && type != 21))
        return x;
    PhysicalUnit unit;
    const double reference = GetDefinitionUnit(definition, unit) ? GetUnitReferenceValue(unit) : 0.0;
    // The factor 20 is the one for amplitudes: 20 dB is ten times the reference, and 120 dB over a
    // reference of 0.000001 gives 1. Without a known unit the reference is 0, and so is the
    // result.
    return reference * std::pow(10.0, x / 20.0);
}

bool DataBufferStatic::ReadRecordData(uint32_t index) {
    RecordEntry& entry = records.entries[index];
    // Decibels are resolved on loading, so tables, limits and static values all see a linear
    // `value`.
    value = ConvertFromDecibel(StoredValues(entry, 1)[0], entry.header, entry.parameters.get());
    spare[0] = spare[1] = BufferNoValue;
    return true;
}

void DataBufferStatic::FillCharacteristics() {
    if (!currentTable)
        return;
    AppendTrendPoint(*currentTable, *currentHeader);
    currentTable->SetValue(0, value);
}

void DataBufferStatic::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    TrendTable& table = *trendTable;
    table.unit = DefinitionUnitOrDefault(*currentDefinition);
    UnitConverter converter(*currentDefinition);
    for (const RecordEntry& entry : records.entries) {
        const MeasDefinition& definition = entry.parameters.get();
        // The decibel step comes first because its reference belongs to the entry's own unit. Only
        // the linear result can then be converted to the unit of the current definition.
        double x = ConvertFromDecibel(StoredValue(entry, 0), entry.header, definition);
        converter.Convert(x, definition);
        AppendTrendPoint(table, entry.header);
        table.SetValue(0, x);
    }
}

bool DataBufferStatic::SetLimits(const LimitCondition* condition) {
    limits = condition;
    return true;
}
bool DataBufferStatic::CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) {
    return CheckValueLimits(ignoreA, ignoreB, flags, value);
}

void DataBufferStatic::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    // Works from the entry alone, so a list of records can be built without loading any of them.
    // DBL_MAX fills the two places a single reading does not use.
    const double x = ConvertFromDecibel(StoredValue(entry, 0), entry.header, entry.parameters.get());
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, x, DBL_MAX, DBL_MAX,
                          static_cast<uint32_t>(entry.header.status));
}
void DataBufferStatic::GetCurrentStaticValue(StaticValueRecord& out) {
    InitStaticValueRecord(out, header.recordTime, header.speed, value, DBL_MAX, DBL_MAX,
                          static_cast<uint32_t>(header.status));
}

// ---- the binary state ----

DataBufferBinary::DataBufferBinary() {
    dataClass = 0;
    // The state is a byte and therefore goes into the flag list, not among the arrays of doubles.
    flagArrays.push_back(&state);
}

DataBufferBinary::~DataBufferBinary() {
    Close();
}

uint32_t DataBufferBinary::GetDataSize(uint32_t) {
    return 1;
}
void DataBufferBinary::GetValues(DataBufferOld& out) {
    out.itemCount = 1;
    out.payload.assign(1, state);
}
void DataBufferBinary::SetValues(const DataBufferOld& in) {
    // Takes the first byte and ignores further ones; an empty payload means 0.
    state = in.payload.empty() ? 0 : in.payload[0];
}
void DataBufferBinary::ClearValues() {
    state = 0;
}
uint32_t DataBufferBinary::WriteData(Stream& out) {
    return out.Write(&state, 1) ? 1 : 0;
}
bool DataBufferBinary::ReadRecordData(uint32_t index) {
    // The state comes from the entry's data byte; the list of doubles plays no part for this
    // buffer.
    state = records.entries[index].dataByte;
    return true;
}
bool DataBufferBinary::SetLimits(const LimitCondition* condition) {
    limits = condition;
    return true;
}
bool DataBufferBinary::CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) {
    return CheckByteLimits(ignoreA, ignoreB, flags, state);
}
void DataBufferBinary::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, entry.dataByte, DBL_MAX, DBL_MAX,
                          static_cast<uint32_t>(entry.header.status));
}
void DataBufferBinary::GetCurrentStaticValue(StaticValueRecord& out) {
    InitStaticValueRecord(out, header.recordTime, header.speed, state, DBL_MAX, DBL_MAX,
                          static_cast<uint32_t>(header.status));
}

// ---- amplitude and phase ----

DataBufferAps::DataBufferAps() {
    dataClass = 0;
    signalKinds.insert(signalKinds.end(), {7, 9, 10, 11, 12});
    // Amplitude first, phase second: the exchange form, the file and the entry's value list all
    // use this order.
    primaryArrays.push_back(&amplitude);
    primaryArrays.push_back(&phase);
}

DataBufferAps::~DataBufferAps() {
    Close();
}

uint32_t DataBufferAps::GetDataSize(uint32_t) {
    return 16;
}
void DataBufferAps::GetValues(DataBufferOld& out) {
    const double v[2] = {amplitude, phase};
    PackDoubles(out, 2, v, 2);
}
void DataBufferAps::SetValues(const DataBufferOld& in) {
    double v[2];
    UnpackDoubles(in, v, 2);
    amplitude = v[0];
    phase = v[1];
}
void DataBufferAps::ClearValues() {
    amplitude = phase = X = Y = BufferNoValue;
}
uint32_t DataBufferAps::WriteData(Stream& out) {
    const double v[2] = {amplitude, phase};
    return WriteDoubles(out, v, 2) ? 16 : 0;
}
bool DataBufferAps::ReadRecordData(uint32_t index) {
    const double* v = StoredValues(records.entries[index], 2);
    amplitude = v[0];
    phase = v[1];
    // Clears the coordinates of the previous record. The table methods work out their own x and y
    // and do not read these members.
    X = Y = BufferNoValue;
    return true;
}

void DataBufferAps::AmplitudePhaseToXY(double amplitudeIn, double phaseIn, double& x, double& y) {
    AmplitudePhaseToCartesian(amplitudeIn, phaseIn, x, y);
}

void DataBufferAps::FillCharacteristics() {
    if (!currentTable)
        return;
    double x, y;
    // Takes the coordinates from the amplitude and phase now loaded, so it also fits values that
    // came in through SetValues.
    AmplitudePhaseToXY(amplitude, phase, x, y);
    AppendTrendPoint(*currentTable, *currentHeader);
    currentTable->SetValue(0, amplitude);
    currentTable->SetValue(1, phase);
    currentTable->SetValue(2, x);
    currentTable->SetValue(3, y);
}

void DataBufferAps::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    TrendTable& table = *trendTable;
    table.unit = DefinitionUnitOrDefault(*currentDefinition);
    UnitConverter converter(*currentDefinition);
    for (const RecordEntry& entry : records.entries) {
        double a = StoredValue(entry, 0);
        const double p = StoredValue(entry, 1);
        // Only the amplitude carries the definition's unit; the phase stays in degrees. Converting
        // before AmplitudePhaseToXY puts x and y into the same unit as the amplitude row.
        converter.Convert(a, entry.parameters.get());
        double x, y;
        AmplitudePhaseToXY(a, p, x, y);
        AppendTrendPoint(table, entry.header);
        table.SetValue(0, a);
        table.SetValue(1, p);
        table.SetValue(2, x);
        table.SetValue(3, y);
    }
}

bool DataBufferAps::SetLimits(const LimitCondition* condition) {
    limits = condition;
    return true;
}
bool DataBufferAps::CheckLimits(bool ignoreA, bool ignoreB, uint32_t& flags) {
    // The limits apply to the amplitude alone; a change of phase never raises a flag here.
    return CheckValueLimits(ignoreA, ignoreB, flags, amplitude);
}
void DataBufferAps::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, StoredValue(entry, 0),
                          StoredValue(entry, 1), DBL_MAX, static_cast<uint32_t>(entry.header.status));
}
void DataBufferAps::GetCurrentStaticValue(StaticValueRecord& out) {
    InitStaticValueRecord(out, header.recordTime, header.speed, amplitude, phase, DBL_MAX,
                          static_cast<uint32_t>(header.status));
}

DataBufferSmax::~DataBufferSmax() {
    Close();
}

// Amplitude 2 at 30 degrees gives x = 1 and y = 1.732 here, the reverse of the plain conversion.
void DataBufferSmax::AmplitudePhaseToXY(double amplitudeIn, double phaseIn, double& x, double& y) {
    // The phase is counted from the Y axis: the pair comes out swapped.
    AmplitudePhaseToCartesian(amplitudeIn, phaseIn, y, x);
}

// ---- two gap readings ----

namespace {

// A template because the current setups and those of an entry are reached differently; any list
// with size() and indexing will do. `missing` lets each caller choose what an absent channel
// means.
template <typename List> double AngleOf(const List& list, size_t i, double missing) {
    return i < list.size() ? static_cast<double>(GetChannelAngle(list[i])) : missing;
}

} // namespace

DataBufferGaps::DataBufferGaps() {
    dataClass = 0;
    signalKinds.insert(signalKinds.end(), {4, 5, 2, 3});
    primaryArrays.push_back(&first);
    primaryArrays.push_back(&second);
}

DataBufferGaps::~DataBufferGaps() {
    Close();
}

uint32_t DataBufferGaps::GetDataSize(uint32_t) {
    return 16;
}
void DataBufferGaps::GetValues(DataBufferOld& out) {
    const double v[2] = {first, second};
    PackDoubles(out, 2, v, 2);
}
void DataBufferGaps::SetValues(const DataBufferOld& in) {
    double v[2];
    UnpackDoubles(in, v, 2);
    first = v[0];
    second = v[1];
}
uint32_t DataBufferGaps::WriteData(Stream& out) {
    const double v[2] = {first, second};
    return WriteDoubles(out, v, 2) ? 16 : 0;
}
bool DataBufferGaps::ReadRecordData(uint32_t index) {
    // Asks for both values at once, since a second call could move the list and leave the first
    // pointer dangling.
    const double* v = StoredValues(records.entries[index], 2);
    first = v[0];
    second = v[1];
    return true;
}

void DataBufferGaps::UpdateDerivedValues() {
    // A missing record counts as the default one, whose angle is invalid.
    const double invalid = static_cast<double>(GetChannelAngle(DcChannelSetup{}));
    // SetAngles' result can be ignored, because ToCartesian checks the geometry itself and then
    // sets X and Y to no value.
    SensorPairGeometry geometry;
    geometry.SetAngles(AngleOf(*currentDcChannelSetups, 0, invalid),
                       AngleOf(*currentDcChannelSetups, 1, invalid));
    geometry.ToCartesian(first, second, X, Y);
}

void DataBufferGaps::FillCharacteristics() {
    if (!currentTable)
        return;
    AppendTrendPoint(*currentTable, *currentHeader);
    currentTable->SetValue(0, first);
    currentTable->SetValue(1, second);
    // X and Y are whatever UpdateDerivedValues last left, so it has to run after loading a record
    // and before this.
    currentTable->SetValue(2, X);
    currentTable->SetValue(3, Y);
}

void DataBufferGaps::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    TrendTable& table = *trendTable;
    table.unit = DefinitionUnitOrDefault(*currentDefinition);
    UnitConverter converter(*currentDefinition);
    // Lives outside the loop, so consecutive entries with the same two valid angles reuse the
    // sines and cosines.
    SensorPairGeometry geometry;
    for (const RecordEntry& entry : records.entries) {
        double a = StoredValue(entry, 0);
        double b = StoredValue(entry, 1);
        // Both readings are brought to the current unit before the geometry is applied, so x and y
        // share the unit of rows 0 and 1.
        converter.Convert(a, entry.parameters.get());
        converter.Convert(b, entry.parameters.get());
        // Missing records count as zeroed ones (angle 0).
        geometry.SetAngles(AngleOf(entry.dcChannelSetups.get(), 0, 0.0),
                           AngleOf(entry.dcChannelSetups.get(), 1, 0.0));
        double x, y;
        geometry.ToCartesian(a, b, x, y);
        AppendTrendPoint(table, entry.header);
        table.SetValue(0, a);
        table.SetValue(1, b);
        table.SetValue(2, x);
        table.SetValue(3, y);
    }
}

void DataBufferGaps::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, StoredValue(entry, 0),
                          StoredValue(entry, 1), DBL_MAX, static_cast<uint32_t>(entry.header.status));
}
void DataBufferGaps::GetCurrentStaticValue(StaticValueRecord& out) {
    InitStaticValueRecord(out, header.recordTime, header.speed, first, second, DBL_MAX,
                          static_cast<uint32_t>(header.status));
}

// ---- the phase-shift triple ----

DataBufferPhaseShift::DataBufferPhaseShift() {
    dataClass = 0;
    signalKinds.insert(signalKinds.end(), {8, 9, 18, 13, 14});
    // Registers three separate one-value columns, not one array of three; the loop needs
    // references so that the members' addresses are stored.
    for (double& v : values)
        primaryArrays.push_back(&v);
}

DataBufferPhaseShift::~DataBufferPhaseShift() {
    Close();
}

uint32_t DataBufferPhaseShift::GetDataSize(uint32_t) {
    return 24;
}
void DataBufferPhaseShift::GetValues(DataBufferOld& out) {
    PackDoubles(out, 3, values, 3);
}
void DataBufferPhaseShift::SetValues(const DataBufferOld& in) {
    UnpackDoubles(in, values, 3);
}
void DataBufferPhaseShift::ClearValues() {
    values[0] = values[1] = values[2] = BufferNoValue;
}
uint32_t DataBufferPhaseShift::WriteData(Stream& out) {
    return WriteDoubles(out, values, 3) ? 24 : 0;
}
bool DataBufferPhaseShift::ReadRecordData(uint32_t index) {
    // The copy takes 24 bytes, so the 3 given to StoredValues must match the array's length; it
    // guarantees that a shorter entry has been lengthened first.
    std::memcpy(values, StoredValues(records.entries[index], 3), sizeof values);
    return true;
}

namespace {

// The array reference makes the compiler insist on exactly three values. Rows 0 to 2 are the
// values as stored; rows 3 and 4 are the coordinates of the first value at the angle of the
// second.
void SetPhaseShiftRows(TrendTable& table, const double (&v)[3]) {
    double x, y;
    AmplitudePhaseToCartesian(v[0], v[1], x, y);
    table.SetValue(0, v[0]);
    table.SetValue(1, v[1]);
    table.SetValue(2, v[2]);
    table.SetValue(3, x);
    table.SetValue(4, y);
}

} // namespace

void DataBufferPhaseShift::FillCharacteristics() {
    if (!currentTable)
        return;
    AppendTrendPoint(*currentTable, *currentHeader);
    SetPhaseShiftRows(*currentTable, values);
}

void DataBufferPhaseShift::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    for (const RecordEntry& entry : records.entries) {
        // The missing tail of a short entry reads as 0, and the entry itself stays unchanged.
        const double v[3] = {StoredValue(entry, 0), StoredValue(entry, 1), StoredValue(entry, 2)};
        AppendTrendPoint(*trendTable, entry.header);
        SetPhaseShiftRows(*trendTable, v);
    }
}

void DataBufferPhaseShift::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, StoredValue(entry, 0),
                          StoredValue(entry, 1), StoredValue(entry, 2),
                          static_cast<uint32_t>(entry.header.status));
}
void DataBufferPhaseShift::GetCurrentStaticValue(StaticValueRecord& out) {
    InitStaticValueRecord(out, header.recordTime, header.speed, values[0], values[1], values[2],
                          static_cast<uint32_t>(header.status));
}

// ---- two ultrasound levels ----

namespace {

// The static definition of one sub-buffer: 30 to 50 kHz, unit row 20 without prefix.
MeasSetupSection2 UltrasoundSection(int32_t detection) {
    MeasSetupSection2 section;
    InitMeasSetupSection2(section);
    section.keepWithoutData = 1;
    // A reference into the section, so the settings below end up in the returned object. The
    // defaults must be assigned first, because they replace the whole definition and would wipe
    // out anything set earlier.
    MeasDefinition& definition = section.params;
    definition = DefaultMeasDefinition();
    definition.SetDataType(1);
    definition.Set(24, 30000.0f);
    definition.Set(100, 50000.0f);
    definition.Set(44, PhysicalUnit{36, 20, 4, {}, 0});
    // The only setting in which the two sub-buffers differ: the constructor passes 1 for the first
    // and 3 for the second.
    definition.Set(20, detection);
    return section;
}

} // namespace

DataBufferUltrasound::DataBufferUltrasound() {
    dataClass = 0;
    signalKinds.insert(signalKinds.end(), {17, 19});
    // Index 0 and index 1 belong together throughout: levels[0] with subBuffers[0], levels[1] with
    // subBuffers[1].
    primaryArrays.push_back(&levels[0]);
    primaryArrays.push_back(&levels[1]);
    CreateSubBufferFromSection(subBuffers[0], UltrasoundSection(1));
    CreateSubBufferFromSection(subBuffers[1], UltrasoundSection(3));
}

DataBufferUltrasound::~DataBufferUltrasound() {
    Close();
}

uint32_t DataBufferUltrasound::GetDataSize(uint32_t) {
    return 16;
}
void DataBufferUltrasound::GetValues(DataBufferOld& out) {
    PackDoubles(out, 2, levels, 2);
}
void DataBufferUltrasound::SetValues(const DataBufferOld& in) {
    UnpackDoubles(in, levels, 2);
}
void DataBufferUltrasound::ClearValues() {
    levels[0] = levels[1] = BufferNoValue;
    // The sub-buffers keep record state of their own, which would otherwise outlive the cleared
    // levels. A pointer may be empty, hence the check.
    for (std::unique_ptr<DataBuffer>& sub : subBuffers)
        if (sub)
            sub->ResetRecordState();
}
uint32_t DataBufferUltrasound::WriteData(Stream& out) {
    // Only the two levels are stored, 16 bytes; the sub-buffers add nothing to the record.
    return WriteDoubles(out, levels, 2) ? 16 : 0;
}
bool DataBufferUltrasound::ReadRecordData(uint32_t index) {
    // Copies 16 bytes from a list that StoredValues has brought to at least two values.
    std::memcpy(levels, StoredValues(records.entries[index], 2), sizeof levels);
    return true;
}
void DataBufferUltrasound::FillCharacteristics() {
    if (!currentTable)
        return;
    AppendTrendPoint(*currentTable, *currentHeader);
    currentTable->SetValue(0, levels[0]);
    currentTable->SetValue(1, levels[1]);
}
void DataBufferUltrasound::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    for (const RecordEntry& entry : records.entries) {
        AppendTrendPoint(*trendTable, entry.header);
        // Reads the entry directly, so `levels` keeps the loaded record while the trend is built.
        trendTable->SetValue(0, StoredValue(entry, 0));
        trendTable->SetValue(1, StoredValue(entry, 1));
    }
}
void DataBufferUltrasound::GetStaticValueOf(StaticValueRecord& out, const RecordEntry& entry) {
    InitStaticValueRecord(out, entry.header.recordTime, entry.header.speed, StoredValue(entry, 0),
                          StoredValue(entry, 1), DBL_MAX, static_cast<uint32_t>(entry.header.status));
}
void DataBufferUltrasound::GetCurrentStaticValue(StaticValueRecord& out) {
    // Pairs the buffer's own header with its levels; both must come from the same record for time
    // and speed to fit the values.
    InitStaticValueRecord(out, header.recordTime, header.speed, levels[0], levels[1], DBL_MAX,
                          static_cast<uint32_t>(header.status));
}

} // namespace k220
