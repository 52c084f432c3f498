#pragma once

#include "core/k220/Stream.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace k220 {

// The unit that every value of the system carries. Its 36-byte image is stored as it is, so
// every initialiser gives the full record: size 36, unit 0, prefix 4 (none), empty text.
struct PhysicalUnit {
    int32_t recordSize = 36;
    // Row of UnitTable: 0 undefined, 1 free text; outside 0..117 (read as unsigned) acts as row 0.
    int32_t unit = 0;
    // Row of SiPrefixTable, 4 = none; above 12 (read as unsigned) has factor 1 and text "?".
    int32_t prefix = 4;
    // 8-bit text of a free-text unit in `codePage`, read up to the first NUL within 20 bytes.
    char text[20] = {};
    // Windows code page of `text`; 0 = the ANSI code page.
    int32_t codePage = 0;
};
static_assert(sizeof(PhysicalUnit) == 36);
static_assert(offsetof(PhysicalUnit, recordSize) == 0 && offsetof(PhysicalUnit, unit) == 4 &&
              offsetof(PhysicalUnit, prefix) == 8 && offsetof(PhysicalUnit, text) == 12 &&
              offsetof(PhysicalUnit, codePage) == 32);

// A row of the built-in unit table.
struct UnitTableRow {
    const char* symbol;            // 8-bit symbol, Windows-1252 bytes
    const char16_t* displaySymbol; // shown symbol (superscripts, dot operator)
    int32_t quantity;              // units convert directly only within one quantity
    int32_t category;              // 0 metric, 1 imperial or US, 2 both
    double factor;                 // a value v in the quantity's base unit is
    double offset;                 //   v x factor + offset in this unit
    int32_t derivativeLink;        // row reached by deriving once with respect to time, 0 none
    int32_t integralLink;          // row reached by integrating once, 0 none
    double dbReference;            // reference level of dB values, without prefix
    int32_t externalCode;          // unit code of the older database format, 0 none
};

struct SiPrefixRow {
    const char16_t* text; // shown prefix, empty for none
    char character;       // 8-bit prefix (a space for none, never shown)
    double factor;
};

inline constexpr int32_t UnitTableSize = 118;
inline constexpr int32_t SiPrefixTableSize = 13;
extern const UnitTableRow UnitTable[UnitTableSize];
extern const SiPrefixRow SiPrefixTable[SiPrefixTableSize];

// Amplitude characteristics of a sine, for GetCharacteristicFactor.
enum Characteristic : int32_t { CharacteristicPeak = 1, CharacteristicPeakToPeak = 2, CharacteristicRms = 3 };

inline constexpr PhysicalUnit UnitHz{36, 13, 4, {}, 0};
inline constexpr PhysicalUnit UnitRpm{36, 14, 4, {}, 0};
inline constexpr PhysicalUnit UnitCpm{36, 24, 4, {}, 0};
inline constexpr PhysicalUnit UnitCps{36, 25, 4, {}, 0};
inline constexpr PhysicalUnit UnitInvalid{36, -1, 4, {}, 0};
inline constexpr PhysicalUnit UnitNone{36, 0, 4, {}, 0};
inline constexpr PhysicalUnit UnitUser{36, 1, 4, {}, 0};
inline constexpr PhysicalUnit UnitG{36, 8, 4, {}, 0};
inline constexpr PhysicalUnit UnitSecond{36, 19, 4, {}, 0};
inline constexpr PhysicalUnit UnitMillisecond{36, 19, 5, {}, 0};
inline constexpr PhysicalUnit UnitGram{36, 18, 4, {}, 0};
inline constexpr PhysicalUnit UnitKilogram{36, 18, 3, {}, 0};
inline constexpr PhysicalUnit UnitOunce{36, 26, 4, {}, 0};
inline constexpr PhysicalUnit UnitPound{36, 47, 4, {}, 0};
inline constexpr PhysicalUnit UnitMmPerS{36, 5, 5, {}, 0};
inline constexpr PhysicalUnit UnitMPerS{36, 5, 4, {}, 0};
inline constexpr PhysicalUnit UnitIps{36, 6, 4, {}, 0};
inline constexpr PhysicalUnit UnitIps2{36, 9, 4, {}, 0};
inline constexpr PhysicalUnit UnitMicrometre{36, 2, 6, {}, 0};
inline constexpr PhysicalUnit UnitMetre{36, 2, 4, {}, 0};
inline constexpr PhysicalUnit UnitMillimetre{36, 2, 5, {}, 0};
inline constexpr PhysicalUnit UnitInch{36, 3, 4, {}, 0};
inline constexpr PhysicalUnit UnitMPerS2{36, 7, 4, {}, 0};
inline constexpr PhysicalUnit UnitMillivolt{36, 12, 5, {}, 0};
inline constexpr PhysicalUnit UnitVolt{36, 12, 4, {}, 0};
inline constexpr PhysicalUnit UnitMil{36, 4, 4, {}, 0};
inline constexpr PhysicalUnit UnitCelsius{36, 10, 4, {}, 0};
inline constexpr PhysicalUnit UnitFahrenheit{36, 27, 4, {}, 0};
inline constexpr PhysicalUnit UnitKelvin{36, 11, 4, {}, 0};
inline constexpr PhysicalUnit UnitNewton{36, 21, 4, {}, 0};
inline constexpr PhysicalUnit UnitPascal{36, 20, 4, {}, 0};
inline constexpr PhysicalUnit UnitKilopascal{36, 20, 3, {}, 0};
inline constexpr PhysicalUnit UnitMegapascal{36, 20, 2, {}, 0};
inline constexpr PhysicalUnit UnitBar{36, 28, 4, {}, 0};
inline constexpr PhysicalUnit UnitAtm{36, 29, 4, {}, 0};
inline constexpr PhysicalUnit UnitPsi{36, 30, 4, {}, 0};
inline constexpr PhysicalUnit UnitAmpere{36, 23, 4, {}, 0};
inline constexpr PhysicalUnit UnitMilliampere{36, 23, 5, {}, 0};
inline constexpr PhysicalUnit UnitWatt{36, 22, 4, {}, 0};
inline constexpr PhysicalUnit UnitKilowatt{36, 22, 3, {}, 0};
inline constexpr PhysicalUnit UnitMegawatt{36, 22, 2, {}, 0};
inline constexpr PhysicalUnit UnitDegree{36, 31, 4, {}, 0};
inline constexpr PhysicalUnit UnitPercent{36, 32, 4, {}, 0};
inline constexpr PhysicalUnit UnitMinute{36, 33, 4, {}, 0};
inline constexpr PhysicalUnit UnitHour{36, 34, 4, {}, 0};
inline constexpr PhysicalUnit UnitDay{36, 35, 4, {}, 0};
inline constexpr PhysicalUnit UnitGramMetre{36, 110, 4, {}, 0};
inline constexpr PhysicalUnit UnitGramMillimetre{36, 111, 4, {}, 0};
inline constexpr PhysicalUnit UnitOunceMetre{36, 112, 4, {}, 0};
inline constexpr PhysicalUnit UnitMetrePerMinute{36, 113, 4, {}, 0};
inline constexpr PhysicalUnit UnitFeetPerMinute{36, 114, 4, {}, 0};
inline constexpr PhysicalUnit UnitTesla{36, 117, 4, {}, 0};

// A number with its unit.
struct UnitValue {
    double value = 0.0;
    PhysicalUnit unit;
};

// ---- predicates and table access ----

// Free-text units: same text (case-sensitive) and code page, prefixes ignored; otherwise the
// same unit and prefix indices.
bool UnitsEqual(const PhysicalUnit& a, const PhysicalUnit& b);
bool UnitsDiffer(const PhysicalUnit& a, const PhysicalUnit& b);
bool IsUnitUndefined(const PhysicalUnit& u);
bool IsFreeTextUnit(const PhysicalUnit& u);
int32_t GetUnitQuantity(const PhysicalUnit& u);
const UnitTableRow& GetUnitTableRow(const PhysicalUnit& u);
// Category 2 matches every unit; a unit of both systems matches every category.
bool UnitMatchesCategory(const PhysicalUnit& u, int32_t category);
// Same quantity, or reachable by one or two integrations (derivations) when allowed; free-text
// units only with an equal text. A missing unit is never compatible.
bool AreUnitsCompatible(const PhysicalUnit* a, const PhysicalUnit* b, bool allowIntegration,
                        bool allowDerivation);

// ---- conversion: a value x in `from` is x * factor + offset in `to` ----

bool GetUnitConversion(const PhysicalUnit& from, const PhysicalUnit& to, double& factor, double& offset);
// Also across integrations: order +1/+2 means `from` is integrated once/twice to reach `to`,
// -1/-2 derived. The factor only rescales between the units; dividing or multiplying by the
// angular frequency is the caller's.
bool GetUnitConversionWithIntegration(const PhysicalUnit& from, const PhysicalUnit& to, double& factor,
                                      double& offset, int32_t& order);
// GetUnitConversion without the offset.
bool GetUnitConversionFactor2(const PhysicalUnit& from, const PhysicalUnit& to, double& factor);
// The factor of GetUnitConversionWithIntegration, 1 when there is none.
double GetUnitScaleFactor(const PhysicalUnit& from, const PhysicalUnit& to);
// The dB reference level expressed in the prefixed unit.
double GetUnitReferenceValue(const PhysicalUnit& u);

// The factor between amplitude characteristics of a sine (1 peak, 2 peak-to-peak, 3 RMS); 1 for
// equal or unknown codes.
double GetCharacteristicFactor(int32_t from, int32_t to);
// Converts x (no value passes through) between units of one quantity and, when both are given,
// characteristics. A failure stores no value into result.
bool ConvertValue(double x, double& result, const PhysicalUnit* from, const PhysicalUnit* to,
                  const int32_t* fromCharacteristic = nullptr, const int32_t* toCharacteristic = nullptr);
// As ConvertValue; a failed unit conversion leaves x unconverted (but characteristic-scaled).
bool ConvertValueInPlace(double& x, const PhysicalUnit* from, const PhysicalUnit* to,
                         const int32_t* fromCharacteristic = nullptr,
                         const int32_t* toCharacteristic = nullptr);
// Converts a spectral line (amplitude, phase in degrees, frequency) between amplitude units (also
// across integrations, at the line's frequency), frequency units and characteristics.
bool ConvertAmplitudePhase(double amplitude, double phase, double frequency, double& outAmplitude,
                           double& outPhase, double& outFrequency, const PhysicalUnit* amplitudeFrom,
                           const PhysicalUnit* amplitudeTo, const PhysicalUnit* frequencyFrom,
                           const PhysicalUnit* frequencyTo, const int32_t* fromCharacteristic,
                           const int32_t* toCharacteristic, bool phaseLags);

// ---- texts and construction ----

// Shown text: a free text through its code page, else prefix and display symbol.
QString GetUnitDisplayText(const PhysicalUnit& u);
// 8-bit text (Windows-1252 symbols): a free text as stored, else prefix character and symbol.
std::string GetUnitDisplayTextA(const PhysicalUnit& u);
// "?" above 12.
QString GetPrefixText(int32_t prefixIndex);
// Unit 1, prefix 4, the text in the ANSI code page cut to 19 bytes, code page 0.
void SetFreeTextUnit(PhysicalUnit& u, const QString& wideText);
// The first row with that external code, with the prefix; the undefined unit when none.
PhysicalUnit UnitFromExternalCode(int32_t code, int32_t prefix);

// ---- blocks and JSON ----

bool ReadPhysicalUnit(PhysicalUnit& u, Stream& stream);
bool WritePhysicalUnit(const PhysicalUnit& u, Stream& stream);
uint32_t GetPhysicalUnitBlockSize();
// Sets "id", "prefix" (unsigned) and "user" (the free text in UTF-8, empty for table units).
void WritePhysicalUnitJson(const PhysicalUnit& u, Json::Value& object);

void InitUnitValue(UnitValue& v);
void SetUnitValue(UnitValue& v, double value, const PhysicalUnit& unit);
// NaN equals NaN here.
bool UnitValuesEqual(const UnitValue& a, const UnitValue& b);
bool ReadUnitValue(UnitValue& v, Stream& stream);
bool WriteUnitValue(const UnitValue& v, Stream& stream);
uint32_t GetUnitValueBlockSize();

} // namespace k220
