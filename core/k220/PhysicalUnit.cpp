/*
 * Compares, converts, names and stores physical units. A unit is an index into UnitTable plus an
 * SI prefix index; unit 0 is undefined and unit 1 is free text, matched by its characters.
 * Conversions combine the factors, offsets and prefixes of two rows. Where the quantities differ,
 * the links between rows yield an integration order, which ConvertAmplitudePhase hands to
 * IntegrateAmplitudePhase and the single-value conversions refuse. The block functions use fixed
 * sizes, with a UnitValue block enclosing a PhysicalUnit block.
 */
#include "core/k220/PhysicalUnit.h"

#include "core/k220/BlockFrame.h"
#include "core/k220/NoValue.h"
#include "core/k220/TextHelpers.h"

#include <json/value.h>

#include <cmath>
#include <cstring>
#include <string_view>

namespace k220 {

namespace {

// Length, unit, prefix and code page at 4 bytes each, plus 20 bytes of text.
constexpr uint32_t PhysicalUnitBlockSize = 36;
// The length (4), a double (8) and the nested unit block (36).
constexpr uint32_t UnitValueBlockSize = 48;
constexpr double TwoPi = 6.283185307179586;

// Indices are taken as unsigned, so that negative ones fall outside the tables too.
const UnitTableRow& Row(int32_t unit) {
    const uint32_t index = static_cast<uint32_t>(unit);
    // An index outside the table gets row 0, that of the undefined unit, so callers need no range
    // check.
    return UnitTable[index < static_cast<uint32_t>(UnitTableSize) ? index : 0];
}

const SiPrefixRow* Prefix(int32_t prefix) {
    const uint32_t index = static_cast<uint32_t>(prefix);
    return index < static_cast<uint32_t>(SiPrefixTableSize) ? &SiPrefixTable[index] : nullptr;
}

// An unknown prefix scales by 1, although the display texts show it as a question mark.
double PrefixFactor(int32_t prefix) {
    const SiPrefixRow* row = Prefix(prefix);
    return row ? row->factor : 1.0;
}

// The free text up to its NUL, never beyond the 20 bytes.
std::string_view FreeText(const PhysicalUnit& u) {
    // The text may fill all 20 bytes without a NUL, so the length has to be bounded.
    return std::string_view(u.text, strnlen(u.text, sizeof u.text));
}

bool FreeTextsEqual(const PhysicalUnit& a, const PhysicalUnit& b) {
    return FreeText(a) == FreeText(b);
}

int32_t LinkQuantity(int32_t row) {
    return Row(row).quantity;
}

// factor and offset between two table units of one quantity (or linked quantities).
void TableConversion(const PhysicalUnit& from, const PhysicalUnit& to, double& factor, double& offset) {
    const UnitTableRow& rf = Row(from.unit);
    const UnitTableRow& rt = Row(to.unit);
    const double pf = PrefixFactor(from.prefix);
    const double pt = PrefixFactor(to.prefix);
    // A row stands for value = base x factor + offset, without prefix. The source row is solved
    // for the base and put into the target row. Rows with factor 1, offset -273.15 and factor 1.8,
    // offset -459.67 would, without prefixes, give a factor of 1.8 and an offset of -459.67 + 1.8
    // x 273.15 = 32.
    factor = (pf / pt) * (rt.factor / rf.factor);
    offset = rt.offset / pt - factor * rf.offset / pf;
}

} // namespace

// ---- predicates and table access ----

bool UnitsEqual(const PhysicalUnit& a, const PhysicalUnit& b) {
    // Two free texts ignore the prefix but must share the code page. FreeTextsEqual alone, as the
    // conversions use it, does not look at the code page.
    if (a.unit == 1 && b.unit == 1)
        return FreeTextsEqual(a, b) && a.codePage == b.codePage;
    return a.unit == b.unit && a.prefix == b.prefix;
}

bool UnitsDiffer(const PhysicalUnit& a, const PhysicalUnit& b) {
    return !UnitsEqual(a, b);
}

bool IsUnitUndefined(const PhysicalUnit& u) {
    return u.unit == 0;
}

bool IsFreeTextUnit(const PhysicalUnit& u) {
    return u.unit == 1;
}

int32_t GetUnitQuantity(const PhysicalUnit& u) {
    return Row(u.unit).quantity;
}

const UnitTableRow& GetUnitTableRow(const PhysicalUnit& u) {
    return Row(u.unit);
}

// Category 2 matches everything, whether it is asked for or is the unit's own.
bool UnitMatchesCategory(const PhysicalUnit& u, int32_t category) {
    if (category == 2)
        return true;
    const int32_t own = Row(u.unit).category;
    return own == 2 || own == category;
}

bool AreUnitsCompatible(const PhysicalUnit* a, const PhysicalUnit* b, bool allowIntegration,
                        bool allowDerivation) {
    if (!a || !b)
        return false;
    const int32_t qa = GetUnitQuantity(*a);
    const int32_t qb = GetUnitQuantity(*b);
    // A quantity of 0 is compatible with nothing, not even with itself.
    if (qa == 0 || qb == 0)
        return false;
    if (qa == 1 && qb == 1)
        return FreeTextsEqual(*a, *b);
    if (qa != 1 && qa == qb)
        return true;
    const UnitTableRow& row = Row(a->unit);
    // Links are followed one or two steps in the allowed direction, the same reach as orders 1 and
    // 2 in GetUnitConversionWithIntegration.
    if (allowIntegration) {
        const int32_t r1 = row.integralLink;
        if (qb == LinkQuantity(r1) || qb == LinkQuantity(Row(r1).integralLink))
            return true;
    }
    if (allowDerivation) {
        const int32_t r1 = row.derivativeLink;
        if (qb == LinkQuantity(r1) || qb == LinkQuantity(Row(r1).derivativeLink))
            return true;
    }
    return false;
}

// ---- conversion ----

bool GetUnitConversion(const PhysicalUnit& from, const PhysicalUnit& to, double& factor, double& offset) {
    // Set first, so that a refused conversion, or one between equal free texts, leaves the
    // identity.
    factor = 1.0;
    offset = 0.0;
    const int32_t qa = GetUnitQuantity(from);
    const int32_t qb = GetUnitQuantity(to);
    if (qa == 0 || qb == 0)
        return false;
    if (qa == 1)
        return qb == 1 && FreeTextsEqual(from, to);
    if (qa != qb)
        return false;
    TableConversion(from, to, factor, offset);
    return true;
}

bool GetUnitConversionWithIntegration(const PhysicalUnit& from, const PhysicalUnit& to, double& factor,
                                      double& offset, int32_t& order) {
    factor = 1.0;
    offset = 0.0;
    order = 0;
    const int32_t qa = GetUnitQuantity(from);
    const int32_t qb = GetUnitQuantity(to);
    if (qa == 0 || qb == 0)
        return false;
    if (qa == 1 || qa != qb) {
        // Inside this branch equal quantities can only mean two free texts, which convert by
        // identity when they match.
        if (qa == qb)
            return FreeTextsEqual(from, to);
        const UnitTableRow& row = Row(from.unit);
        // Single steps are tried before double ones, so a quantity reachable both ways gets the
        // lower order. An acceleration linked to velocity, and that to displacement, would give 1
        // and 2.
        if (qb == LinkQuantity(row.integralLink))
            order = 1;
        else if (qb == LinkQuantity(row.derivativeLink))
            order = -1;
        else if (qb == LinkQuantity(Row(row.integralLink).integralLink))
            order = 2;
        else if (qb == LinkQuantity(Row(row.derivativeLink).derivativeLink))
            order = -2;
        else
            return false;
    }
    // For linked quantities this gives only the scale between the units; dividing or multiplying
    // by the angular frequency is left to the caller, who must look at order.
    TableConversion(from, to, factor, offset);
    return true;
}

bool GetUnitConversionFactor2(const PhysicalUnit& from, const PhysicalUnit& to, double& factor) {
    double offset = 0.0;
    return GetUnitConversion(from, to, factor, offset);
}

// The offset and the order are dropped, and a failed conversion also returns 1, so the caller
// cannot tell it from equal scales.
double GetUnitScaleFactor(const PhysicalUnit& from, const PhysicalUnit& to) {
    double factor = 1.0;
    double offset = 0.0;
    int32_t order = 0;
    return GetUnitConversionWithIntegration(from, to, factor, offset, order) ? factor : 1.0;
}

double GetUnitReferenceValue(const PhysicalUnit& u) {
    // Expresses the row's reference in the prefixed unit: a reference of 1e-6 under a prefix
    // factor of 1e-3 becomes 1e-3.
    return Row(u.unit).dbReference / PrefixFactor(u.prefix);
}

// ---- converting measured values ----

double GetCharacteristicFactor(int32_t from, int32_t to) {
    // Stored codes come from files: anything outside 1..3 is unknown (and must not overflow).
    if (from < 1 || from > 3 || to < 1 || to > 3)
        return 1.0;
    // The two codes form one decimal number, so 1 to 3 is case 13. The factors must stay
    // consistent: 1 to 2 to 3 gives 2 x 0.35355 = 0.70711, the direct factor. Equal codes end in
    // the default.
    switch (from * 10 + to) {
    case 12:
        return 2.0;
    case 13:
        return 0.7071067811865475;
    case 21:
        return 0.5;
    case 23:
        return 0.35355339059327373;
    case 31:
        return 1.4142135623730951;
    case 32:
        return 2.8284271247461903;
    default:
        return 1.0;
    }
}

namespace {

// The characteristic factor when both characteristics are given, else 1.
double OptionalCharacteristicFactor(const int32_t* from, const int32_t* to) {
    return from && to ? GetCharacteristicFactor(*from, *to) : 1.0;
}

// A plain unit conversion within one quantity.
bool ConvertWithoutIntegration(const PhysicalUnit& from, const PhysicalUnit& to, double& factor,
                               double& offset) {
    int32_t order = 0;
    // A linked quantity is refused here, because a single value carries no frequency to integrate
    // with. The outputs may already have changed when this returns false.
    return GetUnitConversionWithIntegration(from, to, factor, offset, order) && order == 0;
}

} // namespace

// Missing units copy x unchanged and return false, while units that do not convert give no value
// and false. An input without a value is a success that stays without one.
bool ConvertValue(double x, double& result, const PhysicalUnit* from, const PhysicalUnit* to,
                  const int32_t* fromCharacteristic, const int32_t* toCharacteristic) {
    if (!from || !to) {
        result = x;
        return false;
    }
    if (IsNoValue(x)) {
        SetNoValue(&result);
        return true;
    }
    // Equal units bypass the table, so a unit whose quantity is 0 still passes when both sides are
    // the same.
    if (!UnitsEqual(*from, *to)) {
        double factor = 1.0;
        double offset = 0.0;
        if (!ConvertWithoutIntegration(*from, *to, factor, offset)) {
            SetNoValue(&result);
            return false;
        }
        x = x * factor + offset;
    }
    result = x;
    // Tested before the characteristic factor: half of the marker would look like a real number.
    if (IsNoValue(result)) {
        SetNoValue(&result);
        return true;
    }
    result *= OptionalCharacteristicFactor(fromCharacteristic, toCharacteristic);
    return true;
}

// Differs from ConvertValue on failure: x is not replaced by the marker, and when the units do not
// convert it still takes the characteristic factor.
bool ConvertValueInPlace(double& x, const PhysicalUnit* from, const PhysicalUnit* to,
                         const int32_t* fromCharacteristic, const int32_t* toCharacteristic) {
    if (!from || !to)
        return false;
    if (IsNoValue(x))
        return true;
    if (!UnitsEqual(*from, *to)) {
        double factor = 1.0;
        double offset = 0.0;
        if (!ConvertWithoutIntegration(*from, *to, factor, offset)) {
            x *= OptionalCharacteristicFactor(fromCharacteristic, toCharacteristic);
            return false;
        }
        x = x * factor + offset;
    }
    if (IsNoValue(x))
        SetNoValue(&x);
    else
        x *= OptionalCharacteristicFactor(fromCharacteristic, toCharacteristic);
    return true;
}

bool ConvertAmplitudePhase(double amplitude, double phase, double frequency, double& outAmplitude,
                           double& outPhase, double& outFrequency, const PhysicalUnit* amplitudeFrom,
                           const PhysicalUnit* amplitudeTo, const PhysicalUnit* frequencyFrom,
                           const PhysicalUnit* frequencyTo, const int32_t* fromCharacteristic,
                           const int32_t* toCharacteristic, bool phaseLags) {
    // The outputs start as copies, so a missing pointer returns false with the input values in
    // place.
    outAmplitude = amplitude;
    outPhase = phase;
    outFrequency = frequency;
    if (!amplitudeFrom || !amplitudeTo || !frequencyFrom || !frequencyTo || !fromCharacteristic ||
        !toCharacteristic)
        return false;
    const bool sameAmplitudeUnit = UnitsEqual(*amplitudeFrom, *amplitudeTo);
    const bool sameFrequencyUnit = UnitsEqual(*frequencyFrom, *frequencyTo);
    if (sameAmplitudeUnit && sameFrequencyUnit && *fromCharacteristic == *toCharacteristic)
        return true;

    // Marks all three outputs, so that a late failure does not leave a converted frequency beside
    // an unconverted amplitude.
    auto fail = [&] {
        SetNoValue(&outAmplitude);
        SetNoValue(&outPhase);
        SetNoValue(&outFrequency);
        return false;
    };

    double factor = 1.0;
    double offset = 0.0;
    if (IsNoValue(frequency)) {
        SetNoValue(&outFrequency);
    } else if (!sameFrequencyUnit) {
        if (!ConvertWithoutIntegration(*frequencyFrom, *frequencyTo, factor, offset))
            return fail();
        outFrequency = frequency * factor + offset;
        if (IsNoValue(outFrequency))
            SetNoValue(&outFrequency);
    }

    const double characteristicFactor = GetCharacteristicFactor(*fromCharacteristic, *toCharacteristic);
    if (sameAmplitudeUnit) {
        outAmplitude = amplitude;
        outPhase = phase;
        if (!IsNoValue(outAmplitude))
            outAmplitude *= characteristicFactor;
        return true;
    }

    int32_t order = 0;
    if (!GetUnitConversionWithIntegration(*amplitudeFrom, *amplitudeTo, factor, offset, order))
        return fail();
    // Only the factor applies. An offset shifts the zero point and does not change the size of an
    // oscillation.
    outAmplitude = IsNoValue(amplitude) ? amplitude : amplitude * factor;
    outPhase = phase;
    if (!IsNoValue(outAmplitude))
        outAmplitude *= characteristicFactor;
    if (order == 0)
        return true;

    // Integration needs the line's frequency in Hz.
    if (IsNoValue(frequency) || !(frequency > 0.0))
        return fail();
    // Starts from the input frequency, since outFrequency is already in the target unit. A line at
    // 3000 per minute gives 50 Hz and an angular frequency of about 314.16.
    double hz = frequency;
    if (!UnitsEqual(*frequencyFrom, UnitHz)) {
        if (!ConvertWithoutIntegration(*frequencyFrom, UnitHz, factor, offset))
            return fail();
        hz = frequency * factor + offset;
    }
    // The amplitude already has its unit and characteristic factors here; integration only adds
    // the power of omega and the phase shift.
    if (!IntegrateAmplitudePhase(outAmplitude, outPhase, TwoPi * hz, order, phaseLags))
        return fail();
    return true;
}

// ---- texts and construction ----

QString GetPrefixText(int32_t prefixIndex) {
    const SiPrefixRow* row = Prefix(prefixIndex);
    return row ? QString::fromUtf16(row->text) : QStringLiteral("?");
}

// A free text that its code page cannot decode gives an empty string, while GetUnitDisplayTextA
// returns the stored bytes as they are. Prefix index 4 adds no prefix text.
QString GetUnitDisplayText(const PhysicalUnit& u) {
    if (u.unit == 1) {
        const std::string text(FreeText(u));
        QString wide;
        if (!MultiByteToWideText(text.c_str(), static_cast<uint32_t>(u.codePage), wide))
            return QString();
        return wide;
    }
    const QString symbol = QString::fromUtf16(Row(u.unit).displaySymbol);
    if (u.prefix == 4)
        return symbol;
    return GetPrefixText(u.prefix) + symbol;
}

std::string GetUnitDisplayTextA(const PhysicalUnit& u) {
    if (u.unit == 1)
        return std::string(FreeText(u));
    const char* symbol = Row(u.unit).symbol;
    if (u.prefix == 4)
        return symbol;
    const SiPrefixRow* prefix = Prefix(u.prefix);
    return (prefix ? prefix->character : '?') + std::string(symbol);
}

void SetFreeTextUnit(PhysicalUnit& u, const QString& wideText) {
    // Clears all 20 bytes, so the text is terminated after the copy below and stays empty if a
    // conversion fails.
    std::memset(u.text, 0, sizeof u.text);
    u.codePage = 0;
    u.unit = 1;
    u.prefix = 4;
    constexpr size_t room = sizeof u.text - 1;
    std::string ansi;
    if (!WideToMultiByteText(wideText, CodePageAnsi, ansi))
        return;
    // Whole characters are cut off, so that a multi-byte ANSI code page never keeps half of
    // one. Every character takes at least one byte, so no more than 2 x room code units fit.
    qsizetype units = std::min<qsizetype>(wideText.size(), 2 * room);
    // Shortens by one code unit and converts again until the bytes fit in 19. Twelve characters of
    // two bytes each take 24 bytes and are cut to nine, which take 18.
    while (ansi.size() > room && units > 0) {
        if (units < wideText.size() && wideText.at(units).isLowSurrogate() &&
            wideText.at(units - 1).isHighSurrogate())
            --units; // never split a surrogate pair
        if (!WideToMultiByteText(wideText.left(units), CodePageAnsi, ansi))
            return;
        if (ansi.size() > room)
            --units;
    }
    if (ansi.size() <= room)
        std::memcpy(u.text, ansi.data(), ansi.size());
}

PhysicalUnit UnitFromExternalCode(int32_t code, int32_t prefix) {
    // The first row with the code wins; an unknown code gives the default unit and drops the
    // prefix.
    for (int32_t i = 0; i < UnitTableSize; ++i) {
        if (UnitTable[i].externalCode == code)
            return PhysicalUnit{36, i, prefix, {}, 0};
    }
    return PhysicalUnit{};
}

// ---- blocks and JSON ----

bool ReadPhysicalUnit(PhysicalUnit& u, Stream& stream) {
    // Defaults go in first because a shorter block leaves its missing fields untouched.
    u = PhysicalUnit{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(u.unit) && reader.ReadField(u.prefix) &&
           reader.ReadBytes(u.text, sizeof u.text) && reader.ReadField(u.codePage) && reader.End();
}

bool WritePhysicalUnit(const PhysicalUnit& u, Stream& stream) {
    BlockWriter writer;
    if (!writer.Begin(stream, PhysicalUnitBlockSize) || !writer.WriteField(u.unit) ||
        !writer.WriteField(u.prefix))
        return false;
    // All 20 bytes are written, including those after the NUL, to fill the declared 36.
    for (const char c : u.text) {
        if (!writer.WriteField(c))
            return false;
    }
    return writer.WriteField(u.codePage) && writer.End();
}

uint32_t GetPhysicalUnitBlockSize() {
    return PhysicalUnitBlockSize;
}

void WritePhysicalUnitJson(const PhysicalUnit& u, Json::Value& object) {
    // A negative index is written as its unsigned pattern: -1 becomes 4294967295.
    object["id"] = Json::UInt(static_cast<uint32_t>(u.unit));
    object["prefix"] = Json::UInt(static_cast<uint32_t>(u.prefix));
    const std::string text(FreeText(u));
    std::string utf8; // a UTF-8 text is copied as it is
    if (!ConvertCodePage(text.c_str(), static_cast<uint32_t>(u.codePage), utf8, CodePageUtf8))
        utf8.clear();
    object["user"] = utf8;
}

void InitUnitValue(UnitValue& v) {
    v = UnitValue{};
}

void SetUnitValue(UnitValue& v, double value, const PhysicalUnit& unit) {
    v.value = value;
    v.unit = unit;
}

bool UnitValuesEqual(const UnitValue& a, const UnitValue& b) {
    // Two NaN values count as equal here, unlike with a plain comparison.
    const bool valuesEqual = (std::isnan(a.value) && std::isnan(b.value)) || a.value == b.value;
    return valuesEqual && UnitsEqual(a.unit, b.unit);
}

bool ReadUnitValue(UnitValue& v, Stream& stream) {
    InitUnitValue(v);
    BlockReader reader;
    // The nested reader ends at its own block's end before the outer End runs. If the outer block
    // stops after the value, the unit keeps its default.
    return reader.Begin(stream) && reader.ReadField(v.value) &&
           reader.ReadNestedRecord([&](Stream& s) { return ReadPhysicalUnit(v.unit, s); }) && reader.End();
}

bool WriteUnitValue(const UnitValue& v, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, UnitValueBlockSize) && writer.WriteField(v.value) &&
           WritePhysicalUnit(v.unit, stream) && writer.End();
}

uint32_t GetUnitValueBlockSize() {
    return UnitValueBlockSize;
}

} // namespace k220
