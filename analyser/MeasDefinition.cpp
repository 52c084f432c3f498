/*
 * Locates the fields of a measurement definition, a flat byte image whose meaning depends on its
 * data type, and reads, writes and compares such images. One table, built on first use, gives each
 * type a row of field offsets. The GetSetup functions resolve the wrapper types 34 and 35 to their
 * inner type, fetch the row and read the field if the row has it; those that return bool give
 * false and leave the output alone if not. ReadMeasParams starts from a shared default so that
 * short blocks come out complete.
 */
#include "analyser/MeasDefinition.h"

#include "analyser/MeasurementNames.h"
#include "analyser/ValueFunctions.h"
#include "core/k220/BlockFrame.h"

#include <algorithm>
#include <array>

namespace k220 {

namespace {

// These one-letter builders pair an offset with the kind that decides how the bytes there are
// read; B(32) is the single byte at offset 32. A wrong kind would mean the wrong width or number
// format.
constexpr DefField B(uint16_t o) {
    return {o, DefFieldKind::Byte};
}
constexpr DefField I(uint16_t o) {
    return {o, DefFieldKind::Int};
}
constexpr DefField F(uint16_t o) {
    return {o, DefFieldKind::Float};
}
constexpr DefField D(uint16_t o) {
    return {o, DefFieldKind::Double};
}
constexpr DefField U(uint16_t o) {
    return {o, DefFieldKind::Unit};
}
constexpr DefField W(uint16_t o) {
    return {o, DefFieldKind::Window};
}
constexpr DefField H(uint16_t o) {
    return {o, DefFieldKind::Word};
}

constexpr int32_t HighestDataType = 55;

// The one table of the per-type fields, by offset from the definition's start; the setup
// accessors and the measurement names read it. Types whose fields nothing places take the
// layout of their nearest kind: 5 as 4 with the second channel always at 109, 8 as 7 with a
// second channel at 29, 21 as 20, 48 as 49, 50 and 51 as 47, 52 as 23, 55 as 2. The types 26,
// 27, 30 and 31 have no fields read here. Rows name only the fields a type has; the others stay
// absent.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::array<MeasDefinitionLayout, HighestDataType + 1> BuildLayouts() {
    // The empty braces leave every field absent until a row names it. Copied rows must follow the
    // row they copy, as a copy made earlier would take over empty fields.
    std::array<MeasDefinitionLayout, HighestDataType + 1> t{};
    t[1] = {.channel = B(32),
            .count = I(36),
            .bandLow = F(24),
            .bandHigh = F(100),
            .unit = U(44),
            .averages = I(92),
            .detect = I(20),
            .byRevolutions = B(80),
            .averaging = I(88)};
    t[2] = {.channel = B(28),
            .count = I(32),
            .bandLow = F(20),
            .bandHigh = F(88),
            .givenRate = F(84),
            .unit = U(40),
            .averages = I(80),
            .byRevolutions = B(76)};
    t[3] = {.channel = B(24),
            .channel2 = B(25),
            .count = I(28),
            .band = F(88),
            .givenRate = F(84),
            .unit = U(36),
            .averages = I(80),
            .byRevolutions = B(72)};
    t[4] = {.channel = B(28),
            .channel2 = B(109),
            .secondChannelFlag = B(108),
            .lines = I(32),
            .bandLow = F(20),
            .bandHigh = F(24),
            .unit = U(60),
            .averages = I(132),
            .window = W(40),
            .window2 = W(112),
            .overlap = B(37),
            .averaging = I(96)};
    t[54] = t[4];
    t[5] = t[4];
    t[5].secondChannelFlag = {};
    t[6] = {.channel = B(20), .unit = U(24), .averages = I(68), .averaging = I(64)};
    t[7] = {.channel = B(28), .count = I(32), .samplingRate = F(24), .minFrequency = F(20), .unit = U(36)};
    t[47] = t[7];
    t[50] = t[7];
    t[51] = t[7];
    t[8] = t[7];
    t[8].channel2 = B(29);
    t[9] = {.channel = B(24),
            .tracking = F(84),
            .unit = U(36),
            .averages = I(76),
            .averaging = I(72),
            .halfOrders = B(32),
            .highestOrder = B(33)};
    t[10] = {.channel = B(24),
             .tracking = F(104),
             .order = F(76),
             .fixedFrequency = D(88),
             .unit = U(28),
             .averages = I(72),
             .averaging = I(68)};
    // The band and the span share the float at 24. The row has no unit, so GetSetupUnit returns
    // false for this type.
    t[11] = {.channel = B(20),
             .channel2 = B(21),
             .lines = I(28),
             .band = F(24),
             .range = F(24),
             .averages = I(80),
             .window = W(40),
             .window2 = W(60),
             .overlap = B(33),
             .responseKind = I(36)};
    t[12] = {.channel = B(32),
             .count = I(36),
             .bandLow = F(24),
             .bandHigh = F(28),
             .unit = U(40),
             .averages = I(88),
             .detect = I(20),
             .averaging = I(84)};
    // The band edges at 20 and 24 stand apart from the span at 32, and it is the span that gives
    // the line spacing and the sample interval.
    t[13] = {.channel = B(36),
             .lines = I(40),
             .bandLow = F(20),
             .bandHigh = F(24),
             .range = F(32),
             .unit = U(64),
             .averages = I(108),
             .window = W(44),
             .overlap = B(101),
             .averaging = I(104)};
    t[14] = {.channel = B(28), .count = I(32), .bandLow = F(20), .bandHigh = F(24), .unit = U(36)};
    t[15] = {.channel = B(20), .unit = U(24), .averages = I(68), .averaging = I(64)};
    t[16] = {.channel = B(20), .channel2 = B(21), .unit = U(24), .averages = I(60)};
    t[17] = {.channel = B(24),
             .channel2 = B(25),
             .count = I(28),
             .band = F(96),
             .givenRate = F(92),
             .unit = U(36),
             .averages = I(88),
             .byRevolutions = B(72),
             .averaging = I(80)};
    t[33] = t[17];
    t[18] = {.channel = B(20)};
    t[19] = {.channel = B(20),
             .unit = U(44),
             .averages = I(80),
             .resolution = I(24),
             .octaveCode = I(24),
             .octaveRange = I(28),
             .weighting = I(32)};
    t[20] = {.channel = B(20), .unit = U(44), .averages = I(80), .octaveCode = I(24), .weighting = I(32)};
    t[21] = t[20];
    t[22] = {.channel = B(28),
             .lines = I(32),
             .bandLow = F(20),
             .bandHigh = F(24),
             .range = F(24),
             .unit = U(60),
             .averages = I(96),
             .window = W(40)};
    t[23] = {.channel = B(20)};
    t[52] = t[23];
    t[24] = {.channel = B(20),
             .channel2 = B(21),
             .tracking = F(48),
             .order = D(24),
             .fixedFrequency = F(36),
             .averages = I(32),
             .resolution = B(23)};
    // No channel field here, so GetSetupChannelCount gives 0 and GetSetupInputChannel fails. The
    // sampling rate is an int, unlike the float of types 7 and 49.
    t[25] = {.samplingRate = I(24), .acEnables = B(44), .dcEnables = B(48), .lengthMinutes = F(64)};
    t[28] = {.channel = B(20),
             .channel2 = B(21),
             .tracking = F(80),
             .unit = U(32),
             .averages = I(72),
             .averaging = I(68)};
    t[29] = {.channel = B(20),
             .lines = I(64),
             .bandHigh = F(72),
             .maxOrder = F(68),
             .unit = U(24),
             .averages = I(80),
             .window = W(84),
             .averaging = I(60)};
    // Three consecutive bytes name the channels, which makes this the one row where
    // GetSetupChannelCount gives 3.
    t[32] = {.channel = B(21), .channel2 = B(22), .channel3 = B(23), .polePairs = H(24), .rotorBars = H(26)};
    t[49] = {.channel = B(28),
             .lines = I(68),
             .samplingRate = F(24),
             .minFrequency = F(20),
             .unit = U(32),
             .averages = I(100),
             .window = W(76),
             .overlap = B(72),
             .averaging = I(96)};
    t[48] = t[49];
    t[53] = {.channel = B(28),
             .bandLow = F(20),
             .bandHigh = F(24),
             .unit = U(32),
             .averages = I(72),
             .averaging = I(68)};
    t[55] = t[2];
    return t;
}
#pragma GCC diagnostic pop

const std::array<MeasDefinitionLayout, HighestDataType + 1>& Layouts() {
    // A function-local static is built by the first caller and, as the language guarantees, only
    // once even with several threads.
    static const auto layouts = BuildLayouts();
    return layouts;
}

// The types the analyser knows, including those without fields of their own here.
bool IsKnownDataType(int32_t type) {
    // This range check keeps the table index valid. Types 26, 27, 30 and 31 pass and get a row
    // with no fields, while 34 to 46 get no row.
    return type >= 1 && type <= HighestDataType && type != DataTypeDensity && type != DataTypeMinMax &&
           !(type >= 36 && type <= 46);
}

void SetWindow(MeasDefinition& d, uint32_t offset) {
    d.Set(offset, WindowDefinition{20, 0, 0.0f, 0.0f, 100.0f}); // Hanning
}

MeasDefinition BuildDefault() {
    MeasDefinition d;
    d.SetSizeStamp(MeasDefinitionSize);
    d.SetDataType(1);
    d.SetParameterBlockSize(88);
    // Where row 1 names a field, the literal must have the type it is read as. Read back, the band
    // is 10 to 1000 with 4096 samples, one average and a unit of mm/s.
    d.Set(24, 10.0f);
    d.Set(36, int32_t{4096});
    d.Set(40, uint8_t{1});
    d.Set(44, UnitMmPerS);
    d.Set(92, int32_t{1});
    d.Set(100, 1000.0f);
    d.SetInnerType(1);
    return d;
}

MeasDefinition BuildSpectrumDefault() {
    MeasDefinition d;
    d.SetSizeStamp(MeasDefinitionSize);
    d.SetDataType(4);
    d.SetParameterBlockSize(124);
    // Read through row 4 this is a band of 10 to 1600 with 1600 lines, so GetAbscissaStepOf yields
    // a step of 1 starting at 10, and the sample interval is 1 / (2.56 x 1600) = 1/4096 s.
    d.Set(20, 10.0f);
    d.Set(24, 1600.0f);
    d.Set(32, int32_t{1600});
    d.Set(36, uint8_t{1});
    SetWindow(d, 40);
    d.Set(60, UnitMmPerS);
    d.Set(104, 6400.0f);
    d.Set(109, uint8_t{1});
    SetWindow(d, 112);
    d.Set(132, int32_t{1});
    return d;
}

MeasDefinition BuildPhaseShiftDefault() {
    MeasDefinition d;
    d.SetSizeStamp(MeasDefinitionSize);
    d.SetDataType(24);
    d.SetParameterBlockSize(40);
    // Byte 21 is the second channel in row 24, which has no flag, so this definition counts two
    // channels.
    d.Set(21, uint8_t{1});
    d.Set(32, int32_t{1});
    d.Set(36, 1.0f);
    d.Set(40, int32_t{4});
    d.Set(48, 3200.0f);
    return d;
}

bool ReadByte(const MeasDefinition& d, const DefField& f, uint8_t& out) {
    if (!f.present())
        return false;
    out = d.Get<uint8_t>(f.offset);
    return true;
}

bool ReadInt(const MeasDefinition& d, const DefField& f, int32_t& out) {
    if (!f.present())
        return false;
    out = d.Get<int32_t>(f.offset);
    return true;
}

bool ReadFloat(const MeasDefinition& d, const DefField& f, float& out) {
    // Tests for the kind, not just for presence: an int or double placed in such a field gives
    // false instead of bits misread as a float.
    if (f.kind != DefFieldKind::Float)
        return false;
    out = d.Get<float>(f.offset);
    return true;
}

// The sample or line count that fixes the shape of the stored data; 0 when the type has none.
int32_t ShapeCount(const MeasDefinition& d, const MeasDefinitionLayout& l) {
    if (l.count.present())
        return d.Get<int32_t>(l.count.offset);
    if (l.lines.present())
        return d.Get<int32_t>(l.lines.offset);
    return 0;
}

} // namespace

const MeasDefinition& DefaultMeasDefinition() {
    static const MeasDefinition d = BuildDefault();
    return d;
}

const MeasDefinition& DefaultSpectrumDefinition() {
    static const MeasDefinition d = BuildSpectrumDefault();
    return d;
}

const MeasDefinition& DefaultPhaseShiftDefinition() {
    static const MeasDefinition d = BuildPhaseShiftDefault();
    return d;
}

void InitMeasDefinition(MeasDefinition& definition) {
    definition = DefaultMeasDefinition();
}

// The one stored form the analyser's definition leaves open: the size stamp as the block length,
// then the image as held.
bool ReadMeasParams(MeasParams& params, Stream& stream) {
    // Starting from the default means a block that ends early keeps default values in its tail. It
    // also supplies the size stamp, which the loop skips. After a failure params holds the
    // default, perhaps partly overwritten, and not its former content.
    params = DefaultMeasDefinition();
    BlockReader reader;
    if (!reader.Begin(stream))
        return false;
    for (uint32_t offset = 4; offset < MeasDefinitionSize; ++offset) {
        const int64_t position = stream.Tell();
        if (position < 0)
            return false;
        const int64_t left = reader.end - position;
        if (left <= 0)
            break;
        // One pass normally takes all that fits. With 56 bytes left at offset 4, n is 56 and bytes
        // 4 to 59 are filled. A longer block is cut at the definition's size, which keeps the read
        // inside the image.
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(left, MeasDefinitionSize - offset));
        if (!reader.ReadField(params.bytes + offset, n))
            return false;
        // The loop's own increment adds the last 1, so the next offset is exactly the old one plus
        // n.
        offset += n - 1;
    }
    return reader.End();
}

bool WriteMeasParams(const MeasParams& params, Stream& stream) {
    BlockWriter writer;
    // The length passed counts its own four bytes, hence the payload of MeasDefinitionSize - 4
    // from byte 4 on. The chain stops at the first step that fails.
    return writer.Begin(stream, MeasDefinitionSize) &&
           writer.WriteField(params.bytes + 4, MeasDefinitionSize - 4) && writer.End();
}

uint32_t MeasParamsBlockSize() {
    return MeasDefinitionSize;
}

bool MeasParamsEqual(const MeasParams& a, const MeasParams& b) {
    // Every byte counts, also those no field covers, and floats compare by bits: 0.0 and -0.0
    // differ, equal NaN patterns match.
    return std::memcmp(a.bytes, b.bytes, MeasDefinitionSize) == 0;
}

// Compatible definitions may differ in band, averages, window or channel number; type, shape,
// channel count and unit must agree. Two type 1 definitions with 4096 samples in mm/s match even
// with bands up to 1000 and 500, but 4096 against 8192 samples does not.
bool MeasParamsCompatible(const MeasParams& stored, const MeasParams& candidate) {
    if (MeasParamsEqual(stored, candidate))
        return true;
    if (stored.DataType() != candidate.DataType())
        return false;
    if ((stored.DataType() == DataTypeDensity || stored.DataType() == DataTypeMinMax) &&
        stored.InnerType() != candidate.InnerType())
        return false;
    // Type and inner type agree by now, so the row of stored serves for candidate as well.
    const MeasDefinitionLayout* layout = GetEffectiveLayout(stored);
    if (layout == nullptr)
        return true; // the same type without fields of its own
    if (ShapeCount(stored, *layout) != ShapeCount(candidate, *layout) ||
        GetSetupChannelCount(stored) != GetSetupChannelCount(candidate))
        return false;
    PhysicalUnit a, b;
    const bool hasA = GetSetupUnit(stored, a);
    const bool hasB = GetSetupUnit(candidate, b);
    return hasA == hasB && (!hasA || UnitsEqual(a, b));
}

double GetDefFieldValue(const MeasDefinition& definition, const DefField& field) {
    switch (field.kind) {
    case DefFieldKind::Byte:
        return definition.Get<uint8_t>(field.offset);
    case DefFieldKind::Word:
        return definition.Get<uint16_t>(field.offset);
    case DefFieldKind::Int:
        return definition.Get<int32_t>(field.offset);
    case DefFieldKind::Float:
        return definition.Get<float>(field.offset);
    case DefFieldKind::Double:
        return definition.Get<double>(field.offset);
    case DefFieldKind::None:
    case DefFieldKind::Unit:
    case DefFieldKind::Window:
        break;
    }
    // Absent fields, units and windows have no single number and give 0, which the derived values
    // rely on when a row has no overlap or lines.
    return 0.0;
}

const MeasDefinitionLayout* GetMeasDefinitionLayout(int32_t dataType) {
    if (!IsKnownDataType(dataType))
        return nullptr;
    // The pointer leads into the static table, so callers must not free it. A non-null result does
    // not promise fields; each one still needs its presence test.
    return &Layouts()[static_cast<size_t>(dataType)];
}

// Unwraps a single level: type 35 around 4 gives 4, but 35 around 35 gives 35, for which
// GetMeasDefinitionLayout returns null.
int32_t GetEffectiveDataType(const MeasDefinition& definition) {
    const int32_t type = definition.DataType();
    return type == DataTypeDensity || type == DataTypeMinMax ? definition.InnerType() : type;
}

const MeasDefinitionLayout* GetEffectiveLayout(const MeasDefinition& definition) {
    return GetMeasDefinitionLayout(GetEffectiveDataType(definition));
}

// This and the overloads that follow unwrap 34 and 35 before asking the version that takes a type
// number, so a wrapped definition answers like its inner type.
bool UsesStandardUnitItems(const MeasDefinition& definition) {
    return UsesStandardUnitItems(GetEffectiveDataType(definition));
}

bool IsBinaryInputType(const MeasDefinition& definition) {
    return IsBinaryInputType(GetEffectiveDataType(definition));
}

bool UsesShortUnitItems(const MeasDefinition& definition) {
    return UsesShortUnitItems(GetEffectiveDataType(definition));
}

bool IsDataType26(const MeasDefinition& definition) {
    return IsDataType26(GetEffectiveDataType(definition));
}

bool IsDataType6(const MeasDefinition& definition) {
    return IsDataType6(GetEffectiveDataType(definition));
}

bool ReadsDcChannel(const MeasParams& params) {
    return UsesShortUnitItems(params);
}

bool ReadsDynamicChannel(const MeasParams& params) {
    return UsesStandardUnitItems(params);
}

// A wrapper counts as its inner type, so 35 around 10 gives 2. Types not listed, such as 2 or 4,
// give 0.
uint32_t MeasParamsValueCount(const MeasParams& params) {
    switch (GetEffectiveDataType(params)) {
    case 1:
    case 6:
    case 12:
    case 15:
    case 17:
    case 20:
    case 21:
    case 26:
    case 50:
    case 51:
    case 53:
        return 1;
    case 10:
    case 16:
    case 27:
    case 33:
        return 2;
    case 24:
        return 3;
    default:
        return 0;
    }
}

bool GetSetupUnit(const MeasDefinition& definition, PhysicalUnit& unit) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    if (l == nullptr || !l->unit.present())
        return false;
    unit = definition.Get<PhysicalUnit>(l->unit.offset);
    return true;
}

bool GetSetupAverages(const MeasDefinition& definition, int32_t& averages) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    return l != nullptr && ReadInt(definition, l->averages, averages);
}

int32_t GetSetupChannelCount(const MeasDefinition& definition) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    if (l == nullptr || !l->channel.present())
        return 0;
    int32_t count = 1;
    // A type without a flag counts its second channel at once, as type 5 does; type 4 gives 1 or 2
    // depending on byte 108.
    if (l->channel2.present() &&
        (!l->secondChannelFlag.present() || definition.Get<uint8_t>(l->secondChannelFlag.offset) != 0))
        ++count;
    if (l->channel3.present())
        ++count;
    return count;
}

bool GetSetupDetectCode(const MeasDefinition& definition, int32_t& code) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    return l != nullptr && ReadInt(definition, l->detect, code);
}

bool GetSetupInputChannel(const MeasDefinition& definition, uint8_t& channel) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    return l != nullptr && ReadByte(definition, l->channel, channel);
}

bool GetSetupSecondInputChannel(const MeasDefinition& definition, uint8_t& channel) {
    // For type 4 with its flag clear this refuses, though byte 109 may hold a number. A count of 2
    // also implies a row, which is why the pointer below is used without a null test.
    if (GetSetupChannelCount(definition) < 2)
        return false;
    return ReadByte(definition, GetEffectiveLayout(definition)->channel2, channel);
}

bool SetSetupInputChannel(MeasDefinition& definition, uint8_t channel) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    if (l == nullptr || !l->channel.present())
        return false;
    definition.Set(l->channel.offset, channel);
    return true;
}

bool GetSetupWindow(const MeasDefinition& definition, WindowDefinition& window) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    if (l == nullptr || !l->window.present())
        return false;
    window = definition.Get<WindowDefinition>(l->window.offset);
    return true;
}

bool GetSetupFreqLow(const MeasDefinition& definition, float& frequency) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    return l != nullptr && ReadFloat(definition, l->bandLow, frequency);
}

bool GetSetupFreqHigh(const MeasDefinition& definition, float& frequency) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    if (l == nullptr)
        return false;
    // Types 3, 11, 17 and 33 have no upper edge but a single band value, which the second read
    // supplies.
    return ReadFloat(definition, l->bandHigh, frequency) || ReadFloat(definition, l->band, frequency);
}

bool GetSetupLines(const MeasDefinition& definition, int32_t& lines) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    return l != nullptr && ReadInt(definition, l->lines, lines);
}

bool GetSetupSampleCount(const MeasDefinition& definition, int32_t& samples) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    return l != nullptr && ReadInt(definition, l->count, samples);
}

int32_t GetOctaveBandsPerOctave(const MeasDefinition& definition) {
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    int32_t code = 0;
    if (l == nullptr || !ReadInt(definition, l->octaveCode, code))
        return 1;
    return OctaveFraction(code);
}

int32_t GetOctaveRangeFrequency(const MeasDefinition& definition) {
    static constexpr int32_t Ranges[] = {65536, 4096, 8192, 16384, 32768, 2048, 1024, 512};
    const MeasDefinitionLayout* l = GetEffectiveLayout(definition);
    int32_t code = -1;
    // The range test must come before the lookup, since the code comes from stored bytes and
    // Ranges has entries for 0 to 7 only. Code 2 gives 8192; types other than 19 have no such
    // field and give 65536.
    if (l == nullptr || !ReadInt(definition, l->octaveRange, code) || code < 0 || code > 7)
        return 65536;
    return Ranges[code];
}

} // namespace k220
