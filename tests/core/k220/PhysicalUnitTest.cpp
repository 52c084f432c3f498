/*
 * Tests the physical unit record, its conversion table, and the storage, text and value functions
 * built on both. Small helpers build records from a table index and a prefix index, or from a free
 * text, and compare them byte for byte; most tests then run a table of cases through several
 * related functions, so that these must agree. Output variables often start with wrong values, so
 * a call that leaves them untouched is noticed. Refused factor lookups give the neutral factor 1
 * and offset 0, while value conversions mark a failed result with the no-value number or pass the
 * input through, depending on the cause. One test switches the ANSI code page, which the free
 * texts depend on, and restores it when it ends.
 */
#include "core/k220/PhysicalUnit.h"

#include "core/k220/BlockFrame.h"
#include "core/k220/NoValue.h"
#include "platform/CodePage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace k220;

namespace {

// The second argument is an index into the prefix table, not a power of ten: 4 means no prefix, 5
// milli, 3 kilo. Unit(5, 5) is therefore the same unit as UnitMmPerS.
PhysicalUnit Unit(int32_t unit, int32_t prefix = 4) {
    return PhysicalUnit{36, unit, prefix, {}, 0};
}

// Table index 1 marks a unit whose name is its own text. strncpy fills the rest of the field with
// zeros, which the byte comparison in SameRecord relies on; a text of 20 bytes or more would be
// stored without a NUL.
PhysicalUnit FreeText(const char* text, int32_t codePage = 0) {
    PhysicalUnit u = Unit(1);
    std::strncpy(u.text, text, sizeof u.text);
    u.codePage = codePage;
    return u;
}

// Copies the bytes as they lie in memory, so the result is little-endian on a little-endian host.
// A signed -1 arrives here as 0xFFFFFFFF.
QByteArray Le32(uint32_t v) {
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// The 36-byte image of a unit, as a writer of the files produces it.
QByteArray Image(const PhysicalUnit& u) {
    // The fields add up to 4 + 4 + 4 + 20 + 4 = 36 bytes. The explicit length 20 keeps the zeros
    // after the text, which a plain C string conversion would drop.
    return Le32(36) + Le32(u.unit) + Le32(u.prefix) + QByteArray(u.text, 20) + Le32(u.codePage);
}

// Stricter than UnitsEqual: the record size, the prefix of a free text and the bytes behind the
// text's NUL count too. This works because the five fields fill the 36 bytes without padding.
bool SameRecord(const PhysicalUnit& a, const PhysicalUnit& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(PhysicalUnit, EveryInitialiserGivesTheStoredRecord) {
    const PhysicalUnit blank;
    EXPECT_TRUE(SameRecord(blank, UnitNone));
    EXPECT_EQ(blank.recordSize, 36);
    EXPECT_EQ(blank.prefix, 4);
    EXPECT_EQ(UnitInvalid.unit, -1);
    // The same bits read as unsigned are what the JSON form shows for the invalid unit.
    EXPECT_EQ(static_cast<uint32_t>(UnitInvalid.unit), 0xFFFFFFFFu);
    for (const PhysicalUnit& u :
         {UnitHz, UnitMillisecond, UnitKilogram, UnitMicrometre, UnitTesla, UnitUser}) {
        EXPECT_EQ(u.recordSize, 36);
        EXPECT_EQ(u.text[0], 0);
        EXPECT_EQ(u.codePage, 0);
    }
    UnitValue v;
    // A value other than 0 beforehand proves that InitUnitValue clears the number as well as the
    // unit.
    v.value = 3.0;
    InitUnitValue(v);
    EXPECT_EQ(v.value, 0.0);
    EXPECT_TRUE(SameRecord(v.unit, UnitNone));
    EXPECT_EQ(GetPhysicalUnitBlockSize(), 36u);
    // The block holds a 4-byte length, an 8-byte number and the complete 36-byte unit block with
    // its own length: 4 + 8 + 36 = 48.
    EXPECT_EQ(GetUnitValueBlockSize(), 48u);
}

// Guards the hand-kept relations between table columns: the two spellings of a symbol must match,
// and the links must lead to neighbouring quantities. A row added or moved without adapting the
// link indices is likely to fail here.
TEST(PhysicalUnit, TableSymbolsAndLinksAgree) {
    for (int32_t i = 0; i < UnitTableSize; ++i) {
        const UnitTableRow& row = UnitTable[i];
        // The shown symbol is the 8-bit one with superscripts and the dot operator.
        QString expected = QString::fromLatin1(row.symbol);
        expected.replace(QStringLiteral("^2"), QStringLiteral("\u00B2"))
            .replace(QStringLiteral("^3"), QStringLiteral("\u00B3"));
        QString shown = QString::fromUtf16(row.displaySymbol);
        shown.remove(QChar(0x22C5));
        EXPECT_EQ(shown, expected) << i;
        // Derivation leads length -> velocity -> acceleration, integration back.
        if (row.derivativeLink != 0) {
            // Link 0 means that there is no link. Otherwise one step changes the quantity number
            // by exactly one, so a new quantity in this chain must keep the numbers consecutive.
            EXPECT_EQ(UnitTable[row.derivativeLink].quantity, row.quantity + 1) << i;
        }
        if (row.integralLink != 0) {
            EXPECT_EQ(UnitTable[row.integralLink].quantity, row.quantity - 1) << i;
        }
    }
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape
    // would swallow it and no longer be the single byte 0xB0.
    EXPECT_STREQ(UnitTable[10].symbol, "\xB0"
                                       "C");
    EXPECT_STREQ(UnitTable[31].symbol, "\xB0");
    EXPECT_EQ(UnitTable[117].externalCode, 1);
}

// Each pair goes through four functions that must give the same factor, so a change to one of them
// cannot drift away from the others unnoticed.
TEST(PhysicalUnit, ConversionsFollowTheTableAndExactPhysics) {
    struct Case {
        const char* what;
        PhysicalUnit from, to;
        double factor, offset;
    };
    // The offset is expressed in the target unit and added after scaling. For mK to degC, 300000 *
    // 0.001 - 273.15 = 26.85. Prefixes enter as a ratio: da to h is 10 / 100 = 0.1. Prefix index
    // 13 lies past the prefix table and counts as 1, so that unit behaves like a plain metre and
    // gives 1000 to mm.
    const Case cases[] = {
        // Exact physics, where the table is exact.
        {"mm/s to in/s", UnitMmPerS, UnitIps, 1.0 / 25.4, 0},
        {"in/s to mm/s", UnitIps, UnitMmPerS, 25.4, 0},
        {"m/s2 to mm/s2", UnitMPerS2, Unit(7, 5), 1000, 0},
        {"in to mm", UnitInch, UnitMillimetre, 25.4, 0},
        {"mil to um", UnitMil, UnitMicrometre, 25.4, 0},
        {"g to m/s2", UnitG, UnitMPerS2, 9.80665, 0},
        {"lb to kg", UnitPound, UnitKilogram, 0.45359237, 0},
        {"h to s", UnitHour, UnitSecond, 3600, 0},
        {"RPM to Hz", UnitRpm, UnitHz, 1.0 / 60, 0},
        {"mm/s to m/s", UnitMmPerS, UnitMPerS, 0.001, 0},
        {"kPa to MPa", UnitKilopascal, UnitMegapascal, 0.001, 0},
        {"degC to K", UnitCelsius, UnitKelvin, 1, 273.15},
        {"degC to degF", UnitCelsius, UnitFahrenheit, 1.8, 32},
        {"degF to degC", UnitFahrenheit, UnitCelsius, 1 / 1.8, -32 / 1.8},
        {"mK to degC", Unit(11, 5), UnitCelsius, 0.001, -273.15},
        // 1 mi = 1609.344 m exactly.
        {"m/s to mph", UnitMPerS, Unit(44), 3600 / 1609.344, 0},
        {"mph to m/s", Unit(44), UnitMPerS, 0.44704, 0},
        {"m/s to mi/min", UnitMPerS, Unit(116), 60 / 1609.344, 0},
        {"mi/min to m/s", Unit(116), UnitMPerS, 1609.344 / 60, 0},
        {"mph to mi/min", Unit(44), Unit(116), 1.0 / 60, 0},
        {"mph to km/h", Unit(44), Unit(43, 3), 1.609344, 0},
        // The table's own (rounded) values.
        {"m to ft", UnitMetre, Unit(36), 3.28084, 0},
        {"bar to psi", UnitBar, UnitPsi, 0.00014503774389728312 / 1e-05, 0},
        {"m/s to fpm", UnitMPerS, UnitFeetPerMinute, 196.8504, 0},
        {"gm to ozm", UnitGramMetre, UnitOunceMetre, 0.035273961949580414, 0},
        {"da prefix, h prefix", Unit(20, 11), Unit(20, 12), 0.1, 0},
        {"prefix beyond the table counts 1", Unit(2, 13), UnitMillimetre, 1000, 0},
    };
    for (const Case& c : cases) {
        // The start values differ from the expected results, so both outputs must really be
        // written.
        double factor = 0, offset = 99;
        EXPECT_TRUE(GetUnitConversion(c.from, c.to, factor, offset)) << c.what;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.what;
        // An absolute tolerance is used because an offset may be the small difference of large
        // terms, where a comparison in units of the last place would be too strict.
        EXPECT_NEAR(offset, c.offset, 1e-12) << c.what;
        // A direct conversion must win over a path through integration, so the order has to be
        // overwritten with 0.
        int32_t order = 9;
        EXPECT_TRUE(GetUnitConversionWithIntegration(c.from, c.to, factor, offset, order)) << c.what;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.what;
        EXPECT_EQ(order, 0) << c.what;
        EXPECT_TRUE(GetUnitConversionFactor2(c.from, c.to, factor)) << c.what;
        EXPECT_DOUBLE_EQ(GetUnitScaleFactor(c.from, c.to), c.factor) << c.what;
    }
    // A value in `from` is x * factor + offset in `to`.
    double result = 0;
    // 100 * 1.8 + 32 = 212, which shows that ConvertValue applies the offset too and not only the
    // factor.
    EXPECT_TRUE(ConvertValue(100.0, result, &UnitCelsius, &UnitFahrenheit));
    EXPECT_DOUBLE_EQ(result, 212.0);
}

// A refusal still has to write the neutral factor 1 and offset 0, so the outputs hold defined
// numbers even when a caller ignores the return value.
TEST(PhysicalUnit, IncompatiblePairsAreRefused) {
    struct Case {
        const char* what;
        PhysicalUnit from, to;
    };
    // Compatibility depends on the quantity and not on the symbol: gram and the acceleration g are
    // both written "g" but have the quantities 8 and 4. Likewise a free text "m" is not taken for
    // the metre. The undefined unit does not convert even to itself, although UnitsEqual accepts
    // that pair.
    const Case cases[] = {
        {"length to frequency", UnitMetre, UnitHz},
        {"temperature to length", UnitCelsius, UnitMetre},
        {"velocity to length", UnitMPerS, UnitMetre},
        {"undefined to undefined", UnitNone, UnitNone},
        {"undefined to a unit", UnitNone, UnitMetre},
        {"invalid to a unit", UnitInvalid, UnitMetre},
        {"index beyond the table", Unit(118), UnitMetre},
        {"free text to table unit", FreeText("m"), UnitMetre},
        {"table unit to free text", UnitMetre, FreeText("m")},
        {"free texts that differ", FreeText("abc"), FreeText("abC")},
        {"mass g to acceleration g", UnitGram, UnitG},
    };
    for (const Case& c : cases) {
        double factor = 5, offset = 5;
        EXPECT_FALSE(GetUnitConversion(c.from, c.to, factor, offset)) << c.what;
        EXPECT_EQ(factor, 1.0) << c.what;
        EXPECT_EQ(offset, 0.0) << c.what;
        EXPECT_FALSE(AreUnitsCompatible(&c.from, &c.to, false, false)) << c.what;
        EXPECT_EQ(GetUnitScaleFactor(c.from, c.to), 1.0) << c.what;
    }
    // A null unit is refused on either side, even with both integration and derivation allowed.
    EXPECT_FALSE(AreUnitsCompatible(nullptr, &UnitMetre, true, true));
    EXPECT_FALSE(AreUnitsCompatible(&UnitMetre, nullptr, true, true));
}

// The order counts the integrations needed from source to target: positive for integrating,
// negative for differentiating, 0 for a direct conversion or a refusal. The factor covers the
// units only; the division by the angular frequency is left to IntegrateAmplitudePhase.
TEST(PhysicalUnit, ConversionAcrossIntegration) {
    struct Case {
        const char* what;
        PhysicalUnit from, to;
        bool ok;
        int32_t order;
        double factor;
    };
    // For ips to mil, in/s integrates to inches and one inch is 1000 mil. For g to mm/s, 1 g is
    // 9.80665 m/s2, which integrates to m/s and gives 9806.65 in mm/s. From m to g there are two
    // derivations and the factor is 1 / 9.80665. Free texts match here by their text alone,
    // whatever their code pages.
    const Case cases[] = {
        {"ips to mil", UnitIps, UnitMil, true, 1, 1000},
        {"mm/s to um", UnitMmPerS, UnitMicrometre, true, 1, 1000},
        {"g to mm/s", UnitG, UnitMmPerS, true, 1, 9806.65},
        {"m/s2 to m", UnitMPerS2, UnitMetre, true, 2, 1},
        {"mil to ips", UnitMil, UnitIps, true, -1, 0.001},
        {"m/s to m/s2", UnitMPerS, UnitMPerS2, true, -1, 1},
        {"m to g", UnitMetre, UnitG, true, -2, 0.10197162129779283},
        {"Hz to m", UnitHz, UnitMetre, false, 0, 1},
        {"ft/hr to m", Unit(115), UnitMetre, false, 0, 1},
        {"equal free texts", FreeText("rpm"), FreeText("rpm", 1250), true, 0, 1},
        {"free text to length", FreeText("m"), UnitMetre, false, 0, 1},
    };
    for (const Case& c : cases) {
        // The 7s must be replaced on refusal as well, by factor 1, offset 0 and order 0.
        double factor = 7, offset = 7;
        int32_t order = 7;
        EXPECT_EQ(GetUnitConversionWithIntegration(c.from, c.to, factor, offset, order), c.ok) << c.what;
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.what;
        EXPECT_EQ(offset, 0.0) << c.what;
    }
}

// The two flags are directional, seen from the first unit to the second: acceleration reaches
// length only with integration allowed, and length reaches acceleration only with derivation
// allowed. One flag covers both one and two steps.
TEST(PhysicalUnit, CompatibilityOverIntegrationAndDerivation) {
    struct Case {
        PhysicalUnit a, b;
        bool integration, derivation, expected;
    };
    const Case cases[] = {
        {UnitMPerS2, UnitMetre, true, false, true},
        {UnitMPerS2, UnitMetre, false, true, false},
        {UnitMil, UnitIps, false, true, true},
        {UnitMil, UnitG, false, true, true},
        {UnitMil, UnitG, true, false, false},
        {UnitG, UnitMmPerS, true, false, true},
        {UnitMetre, UnitInch, false, false, true},
        {UnitMetre, UnitHz, true, true, false},
        {FreeText("x"), FreeText("x", 1250), false, false, true},
        {FreeText("x"), FreeText("y"), true, true, false},
        {FreeText("m"), UnitMetre, true, true, false},
        {UnitNone, UnitNone, true, true, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // These cases carry no label, so the index identifies the failing one.
        EXPECT_EQ(AreUnitsCompatible(&c.a, &c.b, c.integration, c.derivation), c.expected) << i;
    }
}

TEST(PhysicalUnit, EqualityAndCategories) {
    EXPECT_TRUE(UnitsEqual(UnitMmPerS, Unit(5, 5)));
    EXPECT_FALSE(UnitsEqual(UnitMmPerS, UnitMPerS));
    EXPECT_TRUE(UnitsDiffer(UnitMmPerS, UnitMPerS));
    EXPECT_TRUE(UnitsEqual(UnitNone, UnitNone));
    EXPECT_FALSE(UnitsEqual(UnitInvalid, UnitNone));
    // Free texts: text and code page count, the prefix does not.
    EXPECT_FALSE(UnitsEqual(FreeText("abc"), FreeText("abc", 1250)));
    PhysicalUnit prefixed = FreeText("abc");
    prefixed.prefix = 7;
    // Equality holds only in the logical sense: the two records differ in their prefix bytes, so
    // SameRecord would reject them.
    EXPECT_TRUE(UnitsEqual(prefixed, FreeText("abc")));
    EXPECT_FALSE(UnitsEqual(FreeText("abc"), FreeText("ABC")));
    double factor = 0, offset = 1;
    // Conversion is more lenient than equality: the same bytes under different code pages are
    // unequal units, yet they convert with factor 1.
    EXPECT_TRUE(GetUnitConversion(FreeText("abc"), FreeText("abc", 1250), factor, offset));
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(offset, 0.0);

    EXPECT_TRUE(IsUnitUndefined(UnitNone));
    EXPECT_FALSE(IsUnitUndefined(UnitHz));
    EXPECT_TRUE(IsFreeTextUnit(FreeText("a")));
    EXPECT_EQ(GetUnitQuantity(UnitG), 4);
    EXPECT_EQ(GetUnitQuantity(UnitGram), 8);
    EXPECT_EQ(GetUnitQuantity(UnitInvalid), 0);
    // The addresses are compared to show that an index outside the table yields the row of the
    // undefined unit instead of reading past the end.
    EXPECT_EQ(&GetUnitTableRow(Unit(500)), &UnitTable[0]);
    EXPECT_EQ(&GetUnitTableRow(UnitTesla), &UnitTable[117]);

    // Categories overlap and are not a partition: in/s belongs to 1 and 2 but not to 0, and the
    // invalid unit is accepted by category 1.
    EXPECT_FALSE(UnitMatchesCategory(UnitIps, 0));
    EXPECT_TRUE(UnitMatchesCategory(UnitIps, 1));
    EXPECT_TRUE(UnitMatchesCategory(UnitIps, 2));
    EXPECT_FALSE(UnitMatchesCategory(UnitMetre, 1));
    EXPECT_TRUE(UnitMatchesCategory(UnitG, 0));
    EXPECT_TRUE(UnitMatchesCategory(UnitInvalid, 1));
}

// The wide and the 8-bit text are built from separate spellings. They differ in superscripts
// (m/s^2), in the dot operator (kNm) and in the deca prefix, which is "da" in the wide form and
// "D" in the narrow one.
TEST(PhysicalUnit, DisplayTextsWithPrefixes) {
    struct Case {
        PhysicalUnit u;
        QString wide;
        std::string narrow;
    };
    // Prefix and symbol are looked up independently. A prefix index outside the table, 13 or -1,
    // shows as "?" before a valid symbol, while a unit index outside the table, 300, leaves only
    // the prefix "k". The undefined unit with prefix 5 likewise shows a lone "m", which here means
    // milli and not metre.
    const Case cases[] = {
        {UnitMicrometre, QStringLiteral("\u00B5m"), "\xB5m"},
        {UnitMPerS2, QStringLiteral("m/s\u00B2"), "m/s^2"},
        {Unit(99, 3), QStringLiteral("kJ"), "kJ"},
        {UnitKilopascal, QStringLiteral("kPa"), "kPa"},
        {UnitMegawatt, QStringLiteral("MW"), "MW"},
        {Unit(88, 3), QStringLiteral("kN\u22C5m"), "kNm"},
        {Unit(53, 4), QStringLiteral("cm\u00B3"), "cm^3"},
        {Unit(13, 11), QStringLiteral("daHz"), "DHz"},
        {Unit(22, 12), QStringLiteral("hW"), "hW"},
        {Unit(2, 0), QStringLiteral("Tm"), "Tm"},
        {Unit(12, 8), QStringLiteral("pV"), "pV"},
        {Unit(2, 9), QStringLiteral("dm"), "dm"},
        {UnitCelsius, QStringLiteral("\u00B0C"),
         "\xB0"
         "C"},
        {UnitDegree, QStringLiteral("\u00B0"), "\xB0"},
        {Unit(11, 13), QStringLiteral("?K"), "?K"},
        {Unit(11, -1), QStringLiteral("?K"), "?K"},
        {Unit(0, 5), QStringLiteral("m"), "m"},
        {UnitNone, QString(), ""},
        {UnitInvalid, QString(), ""},
        {Unit(300, 3), QStringLiteral("k"), "k"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetUnitDisplayText(c.u), c.wide) << c.u.unit << "/" << c.u.prefix;
        EXPECT_EQ(GetUnitDisplayTextA(c.u), c.narrow) << c.u.unit << "/" << c.u.prefix;
    }
    EXPECT_EQ(GetPrefixText(4), QString());
    EXPECT_EQ(GetPrefixText(6), QStringLiteral("\u00B5"));
    EXPECT_EQ(GetPrefixText(13), QStringLiteral("?"));
}

TEST(PhysicalUnit, FreeTextUnits) {
    // Through the unit's code page; code page 0 is the ANSI one.
    EXPECT_EQ(GetUnitDisplayText(FreeText("\xE8", 1250)), QStringLiteral("\u010D"));
    // This expectation needs an ANSI code page that maps 0xE8 to U+00E8, as windows-1252 does.
    EXPECT_EQ(GetUnitDisplayText(FreeText("\xE8")), QStringLiteral("\u00E8"));
    // The 8-bit text is handed out as stored, with no conversion between code pages.
    EXPECT_EQ(GetUnitDisplayTextA(FreeText("\xE8", 1250)), "\xE8");

    // Starting from a table unit with a foreign prefix and code page shows that SetFreeTextUnit
    // replaces the whole state and not just the text.
    PhysicalUnit u = UnitMicrometre;
    u.codePage = 1250;
    SetFreeTextUnit(u, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(u.unit, 1);
    EXPECT_EQ(u.prefix, 4);
    EXPECT_EQ(u.codePage, 0);
    // The field takes at most 19 bytes and a closing NUL, so the 30 characters are cut after "s",
    // the 19th letter.
    EXPECT_EQ(u.text[19], 0);
    EXPECT_EQ(GetUnitDisplayText(u), QStringLiteral("abcdefghijklmnopqrs"));
    PhysicalUnit same;
    SetFreeTextUnit(same, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    // Both texts were cut at the same place and the bytes behind them agree, so the former
    // contents of u leave no trace in the comparison.
    EXPECT_TRUE(UnitsEqual(u, same));

    SetFreeTextUnit(u, QStringLiteral("\u00B0Bx"));
    EXPECT_STREQ(u.text, "\xB0"
                         "Bx");
    EXPECT_EQ(GetUnitDisplayText(u), QStringLiteral("\u00B0Bx"));

    // A stored text of 20 bytes with no NUL ends after the 20 bytes.
    PhysicalUnit full = Unit(1);
    // Filling all 20 bytes removes the terminator. A reader that searches for the NUL without a
    // limit would run on into the code page field.
    std::memset(full.text, 'x', 20);
    EXPECT_EQ(GetUnitDisplayTextA(full), std::string(20, 'x'));
    EXPECT_EQ(GetUnitDisplayText(full), QString(20, QLatin1Char('x')));
    PhysicalUnit longer = full;
    longer.codePage = 0;
    EXPECT_TRUE(UnitsEqual(full, longer));
}

TEST(PhysicalUnit, FreeTextsAreCutAtWholeCharacters) {
    // Under a multi-byte ANSI code page the 19 bytes never end in half a character.
    struct ScopedAnsi {
        // The member initialiser saves the current page when the guard is built, so the guard must
        // stand before the first SetAnsiCodePage. Its destructor also runs when an ASSERT leaves
        // the test early, which keeps the page from leaking into other tests.
        uint32_t old = platform::GetAnsiCodePage();
        ~ScopedAnsi() { platform::SetAnsiCodePage(old); }
    } restore;
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    struct Case {
        QString text, kept;
    };
    // Ten characters of two bytes each in code page 932, 20 bytes in all, which is one more than
    // fits.
    const QString kana = QStringLiteral("\u30A2\u30A4\u30A6\u30A8\u30AA\u30AB\u30AD\u30AF\u30B1\u30B3");
    // In the third case, 2 + 8 * 2 = 18 bytes are used. The ninth kana would need bytes 19 and 20,
    // so it is dropped whole and byte 19 stays empty.
    const Case cases[] = {
        {kana, kana.left(9)},                                             // 2 bytes each: 9 fit
        {QStringLiteral("a") + kana, QStringLiteral("a") + kana.left(9)}, // 1 + 18 bytes
        {QStringLiteral("ab") + kana, QStringLiteral("ab") + kana.left(8)},
        {QStringLiteral("abcdefghijklmnopqrstu"), QStringLiteral("abcdefghijklmnopqrs")},
    };
    for (const Case& c : cases) {
        PhysicalUnit u;
        SetFreeTextUnit(u, c.text);
        EXPECT_EQ(GetUnitDisplayText(u), c.kept) << c.text.toStdString();
        EXPECT_EQ(u.text[19], 0);
    }
    platform::SetAnsiCodePage(1252);
    // Characters beyond the BMP are single "?" bytes in windows-1252; a pair is never split.
    PhysicalUnit u;
    // 25 characters are 50 UTF-16 units. Each pair has to become one "?", and 19 of these fit;
    // converting each half on its own would produce a different count per character.
    SetFreeTextUnit(u, QString::fromUcs4(U"\U0001F600").repeated(25));
    EXPECT_EQ(GetUnitDisplayTextA(u), std::string(19, '?'));
}

TEST(PhysicalUnit, ReferenceValuesAndExternalCodes) {
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(UnitMmPerS), 1e-6);
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(UnitMicrometre), 1e-6);
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(UnitPascal), 2e-5);
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(UnitBar), 2);
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(UnitG), 1e-7);
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(UnitNone), 1);
    // The prefix divides the reference: mm/s has 1e-9 / 0.001 = 1e-6, while the unknown prefix 13
    // counts as 1 and leaves the 1e-9 of m/s.
    EXPECT_DOUBLE_EQ(GetUnitReferenceValue(Unit(5, 13)), 1e-9);

    struct Case {
        int32_t code, prefix, unit, expectedPrefix;
    };
    // External codes are not table indices: 14 leads to row 13 and 85 to row 31. Unknown codes
    // such as 99 and -1 give the undefined unit and drop the prefix passed in, whereas code 0 is a
    // known code and keeps its prefix 7.
    const Case cases[] = {{14, 5, 13, 5}, {15, 4, 14, 4}, {1, 3, 2, 3}, {28, 4, 4, 4},
                          {85, 4, 31, 4}, {99, 5, 0, 4},  {0, 7, 0, 7}, {-1, 5, 0, 4}};
    for (const Case& c : cases) {
        const PhysicalUnit u = UnitFromExternalCode(c.code, c.prefix);
        EXPECT_TRUE(SameRecord(u, Unit(c.unit, c.expectedPrefix))) << c.code;
    }
}

TEST(PhysicalUnit, BlockRoundTripThroughMemoryAndFile) {
    // Text, code page and prefix all differ from their defaults here, so a field lost on the way
    // through the stream shows up.
    PhysicalUnit free = FreeText("Umdr\xB0", 1250);
    free.prefix = 6;
    for (const PhysicalUnit& u : {UnitMicrometre, free, UnitInvalid}) {
        // The buffer is sized beforehand because the memory stream writes into the attached block;
        // a block that is too small makes the write fail.
        QByteArray block(36, '\0');
        StreamMem out;
        out.Attach(block.data(), block.size());
        ASSERT_TRUE(WritePhysicalUnit(u, out));
        EXPECT_EQ(block, Image(u));

        StreamMem in;
        in.Attach(block.data(), block.size());
        // The target starts as another unit, so fields left over from it would break the
        // comparison.
        PhysicalUnit read = UnitHz;
        ASSERT_TRUE(ReadPhysicalUnit(read, in));
        EXPECT_TRUE(SameRecord(read, u));
    }

    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("units.bin"));
    {
        // The inner scope destroys the writing stream before the file is measured and opened
        // again.
        StreamFile f;
        ASSERT_TRUE(f.Create(path));
        ASSERT_TRUE(WritePhysicalUnit(free, f));
        UnitValue v;
        SetUnitValue(v, -12.5, UnitMmPerS);
        ASSERT_TRUE(WriteUnitValue(v, f));
    }
    EXPECT_EQ(testsupport::ReadBytes(path).size(), 36 + 48);
    StreamFile f;
    ASSERT_TRUE(f.OpenRead(path));
    PhysicalUnit read;
    ASSERT_TRUE(ReadPhysicalUnit(read, f));
    EXPECT_TRUE(SameRecord(read, free));
    UnitValue v;
    ASSERT_TRUE(ReadUnitValue(v, f));
    EXPECT_EQ(v.value, -12.5);
    EXPECT_TRUE(SameRecord(v.unit, UnitMmPerS));
    // 36 + 48 = 84: both reads consumed their blocks completely, with nothing left over or
    // skipped.
    EXPECT_EQ(f.Tell(), 84);
}

// The length at the start of a block includes itself and decides where the next record begins,
// whatever number of fields the reader knows. This lets blocks of different lengths be read by the
// same code.
TEST(PhysicalUnit, ShorterAndLongerBlocks) {
    // An older 12-byte block: unit and prefix only, then the next record.
    {
        QByteArray image = Le32(12) + Le32(13) + Le32(5) + Le32(0xAABBCCDD);
        StreamMem in;
        in.Attach(image.data(), image.size());
        // The old text and code page must disappear: fields absent from the block take their
        // defaults and do not keep what the target held before.
        PhysicalUnit u = FreeText("old", 1250);
        ASSERT_TRUE(ReadPhysicalUnit(u, in));
        EXPECT_TRUE(SameRecord(u, Unit(13, 5)));
        // The four bytes after the block are still unread, so the reader did not take them for the
        // start of the text.
        EXPECT_EQ(in.Tell(), 12);
    }
    // A newer 40-byte block: the five fields, 4 unknown bytes skipped.
    {
        const PhysicalUnit stored = FreeText("rpm", 1252);
        QByteArray image = Image(stored) + Le32(0x11111111) + Image(UnitHz);
        // Only the length is patched, from 36 to 40, so that the extra four bytes belong to the
        // first block.
        image.replace(0, 4, Le32(40));
        StreamMem in;
        in.Attach(image.data(), image.size());
        PhysicalUnit u;
        ASSERT_TRUE(ReadPhysicalUnit(u, in));
        EXPECT_TRUE(SameRecord(u, stored));
        EXPECT_EQ(in.Tell(), 40);
        // Reading the second record proves that the skip ended exactly at byte 40. The same target
        // is reused, so "rpm" has to be cleared as well.
        ASSERT_TRUE(ReadPhysicalUnit(u, in));
        EXPECT_TRUE(SameRecord(u, UnitHz));
    }
    // A value block holding only its number keeps the undefined unit.
    {
        const double value = 4.5;
        // 4 bytes of length and 8 of number make 12, so the block ends before the nested unit.
        QByteArray image = Le32(12) + QByteArray(reinterpret_cast<const char*>(&value), 8);
        StreamMem in;
        in.Attach(image.data(), image.size());
        UnitValue v;
        SetUnitValue(v, 1, UnitHz);
        ASSERT_TRUE(ReadUnitValue(v, in));
        EXPECT_EQ(v.value, 4.5);
        EXPECT_TRUE(SameRecord(v.unit, UnitNone));
    }
}

TEST(PhysicalUnit, TruncatedBlocksAreRefused) {
    const QByteArray whole = Image(UnitMmPerS);
    // Cut inside the text: the fields read so far stay, the rest keeps the defaults.
    QByteArray cut = whole.left(20);
    StreamMem in;
    in.Attach(cut.data(), cut.size());
    PhysicalUnit u = UnitHz;
    EXPECT_FALSE(ReadPhysicalUnit(u, in));
    EXPECT_EQ(in.error, StreamErrorBlockBroken);
    EXPECT_EQ(u.unit, 5);
    EXPECT_EQ(u.prefix, 5);
    EXPECT_EQ(u.codePage, 0);

    // Three bytes cannot even hold the length field, so no block is opened and the error is the
    // plain end of data instead of a broken block.
    QByteArray lengthOnly = whole.left(3);
    StreamMem tiny;
    tiny.Attach(lengthOnly.data(), lengthOnly.size());
    EXPECT_FALSE(ReadPhysicalUnit(u, tiny));
    EXPECT_EQ(tiny.error, StreamErrorEndOfData);

    // A unit block inside a value block that claims fewer bytes than the unit needs.
    const double value = 1.0;
    // The outer length 20 leaves 20 - 4 - 8 = 8 bytes for a unit block of 36. The bytes do exist
    // in the stream, so the refusal must come from the limit of the enclosing block.
    QByteArray broken = Le32(20) + QByteArray(reinterpret_cast<const char*>(&value), 8) + whole;
    StreamMem nested;
    nested.Attach(broken.data(), broken.size());
    UnitValue v;
    EXPECT_FALSE(ReadUnitValue(v, nested));
    EXPECT_EQ(nested.error, StreamErrorBlockBroken);

    // Writing into a block too small for the record.
    QByteArray small(30, '\0');
    StreamMem out;
    out.Attach(small.data(), small.size());
    EXPECT_FALSE(WritePhysicalUnit(UnitHz, out));
    EXPECT_EQ(out.error, StreamErrorEndOfData);
}

// Two NaN numbers count as equal, unlike with the == operator. Units are compared and not
// converted, so 1 RPM and 1 Hz differ.
TEST(PhysicalUnit, UnitValueEquality) {
    UnitValue a, b;
    SetUnitValue(a, std::nan(""), UnitHz);
    SetUnitValue(b, std::nan(""), UnitHz);
    EXPECT_TRUE(UnitValuesEqual(a, b));
    b.value = 1.0;
    EXPECT_FALSE(UnitValuesEqual(a, b));
    SetUnitValue(a, 1.0, UnitRpm);
    EXPECT_FALSE(UnitValuesEqual(a, b));
    a.unit = UnitHz;
    EXPECT_TRUE(UnitValuesEqual(a, b));
}

TEST(PhysicalUnit, JsonForm) {
    struct Case {
        PhysicalUnit u;
        Json::UInt id, prefix;
        std::string user;
    };
    // The text is converted to UTF-8 through the unit's own code page: byte 0xE8 in 1250 is
    // U+010D, stored as C4 8D. The code page itself is not written, so a reader of the JSON sees
    // UTF-8 only.
    const Case cases[] = {
        {UnitMicrometre, 2, 6, ""},
        {UnitInvalid, 0xFFFFFFFFu, 4, ""},
        {FreeText("\xB0"
                  "Bx"),
         1, 4,
         "\xC2\xB0"
         "Bx"},
        {FreeText("\xE8", 1250), 1, 4, "\xC4\x8D"},
        // UTF-8 passes unchanged, even when it is not valid UTF-8.
        {FreeText("\xFFq", 65001), 1, 4, "\xFFq"},
    };
    for (const Case& c : cases) {
        Json::Value object(Json::objectValue);
        object["other"] = 1;
        WritePhysicalUnitJson(c.u, object);
        // The existing member survives and three are added. The count is checked before the
        // lookups because operator[] on a non-const value would create a missing member.
        EXPECT_EQ(object.size(), 4u);
        ASSERT_TRUE(object["id"].isUInt());
        EXPECT_EQ(object["id"].asUInt(), c.id);
        EXPECT_EQ(object["prefix"].asUInt(), c.prefix);
        ASSERT_TRUE(object["user"].isString());
        EXPECT_EQ(object["user"].asString(), c.user);
    }
}

TEST(PhysicalUnit, ConvertingValues) {
    // Named locals are needed because the conversions take the characteristics by pointer.
    const int32_t rms = CharacteristicRms, peak = CharacteristicPeak, peakToPeak = CharacteristicPeakToPeak;
    // The codes here are 1 for peak, 2 for peak-to-peak and 3 for RMS. Equal codes or an unknown
    // code on either side give the neutral factor 1, even at the limits of the integer range.
    EXPECT_EQ(GetCharacteristicFactor(3, 3), 1.0);
    EXPECT_EQ(GetCharacteristicFactor(0, 2), 1.0);
    EXPECT_EQ(GetCharacteristicFactor(0, 12), 1.0); // not read as the pair 1, 2
    EXPECT_EQ(GetCharacteristicFactor(1208156160, 3), 1.0);
    EXPECT_EQ(GetCharacteristicFactor(INT32_MIN, INT32_MIN), 1.0);
    EXPECT_EQ(GetCharacteristicFactor(1, 2), 2.0);
    // For a sine, the peak is sqrt(2) times the RMS value and peak-to-peak is twice the peak.
    EXPECT_DOUBLE_EQ(GetCharacteristicFactor(3, 2), 2 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(GetCharacteristicFactor(2, 3), 1 / (2 * std::sqrt(2.0)));

    double r = 0;
    EXPECT_TRUE(ConvertValue(10, r, &UnitMmPerS, &UnitMPerS));
    EXPECT_DOUBLE_EQ(r, 0.01);
    EXPECT_TRUE(ConvertValue(1, r, &UnitMPerS, &UnitMmPerS, &rms, &peak));
    EXPECT_DOUBLE_EQ(r, 1000 * std::sqrt(2.0));
    // A missing value is passed on as a success before the units are judged; the same pair of
    // units is refused below for a real number.
    EXPECT_TRUE(ConvertValue(NoValue(), r, &UnitMmPerS, &UnitMPerS2));
    EXPECT_TRUE(IsNoValue(r));
    r = 0;
    EXPECT_FALSE(ConvertValue(5, r, &UnitMmPerS, &UnitMPerS2));
    EXPECT_TRUE(IsNoValue(r));
    // A null unit also returns false, but the input is passed through unchanged, while
    // incompatible units produce the marker.
    EXPECT_FALSE(ConvertValue(5, r, nullptr, &UnitMPerS2));
    EXPECT_EQ(r, 5);
    // Equal units pass even where no conversion exists.
    EXPECT_TRUE(ConvertValue(5, r, &UnitNone, &UnitNone));
    EXPECT_EQ(r, 5);
    // An overflow becomes the marker.
    EXPECT_TRUE(ConvertValue(1.5e308, r, &UnitMetre, &UnitMillimetre));
    // 1.5e308 * 1000 exceeds the range of a double. The result must be exactly the marker and not
    // infinity.
    EXPECT_EQ(r, DBL_MAX);

    double x = 10;
    // 10 peak becomes 20 peak-to-peak, and 20 mm/s are 0.02 m/s.
    EXPECT_TRUE(ConvertValueInPlace(x, &UnitMmPerS, &UnitMPerS, &peak, &peakToPeak));
    EXPECT_DOUBLE_EQ(x, 0.02);
    x = 10;
    EXPECT_FALSE(ConvertValueInPlace(x, &UnitMmPerS, &UnitMPerS2, &peak, &peakToPeak));
    // The characteristic factor 2 stays applied although the unit conversion is refused, so after
    // a false return the variable need not hold its old number.
    EXPECT_EQ(x, 20);
    // The largest float, widened to double, also counts as a missing value and is not scaled.
    x = static_cast<double>(FLT_MAX);
    EXPECT_TRUE(ConvertValueInPlace(x, &UnitMmPerS, &UnitMPerS));
    EXPECT_TRUE(IsNoValue(x));
    x = 3;
    EXPECT_FALSE(ConvertValueInPlace(x, &UnitMmPerS, nullptr));
    EXPECT_EQ(x, 3);
}

TEST(PhysicalUnit, ConvertingAmplitudeAndPhase) {
    const int32_t rms = CharacteristicRms, peakToPeak = CharacteristicPeakToPeak;
    // 10 mm/s are 10000 um/s RMS, times 2 * sqrt(2) for peak-to-peak, divided by the angular
    // frequency 2 * pi * 100: about 45 um.
    const double expected = 10 * 1000 * 2 * std::sqrt(2.0) / (2 * M_PI * 100);
    double a = 0, p = 0, f = 0;
    // 10 mm/s RMS at 100 Hz to um peak-to-peak: integrated once.
    EXPECT_TRUE(ConvertAmplitudePhase(10, 30, 100, a, p, f, &UnitMmPerS, &UnitMicrometre, &UnitHz, &UnitHz,
                                      &rms, &peakToPeak, true));
    EXPECT_DOUBLE_EQ(a, expected);
    // The last argument sets the sign of the phase shift: one integration turns 30 into 30 + 90 =
    // 120 with true, and into 30 - 90 = -60 with false.
    EXPECT_DOUBLE_EQ(p, 120);
    EXPECT_EQ(f, 100);
    EXPECT_TRUE(ConvertAmplitudePhase(10, 30, 100, a, p, f, &UnitMmPerS, &UnitMicrometre, &UnitHz, &UnitHz,
                                      &rms, &peakToPeak, false));
    EXPECT_DOUBLE_EQ(p, -60);
    // The line's frequency given in RPM: converted for the output, and to Hz for the integration.
    EXPECT_TRUE(ConvertAmplitudePhase(10, 30, 6000, a, p, f, &UnitMmPerS, &UnitMicrometre, &UnitRpm, &UnitHz,
                                      &rms, &peakToPeak, true));
    EXPECT_DOUBLE_EQ(a, expected);
    EXPECT_DOUBLE_EQ(f, 100);
    // Same units and characteristics: passed through.
    EXPECT_TRUE(ConvertAmplitudePhase(1, 2, 3, a, p, f, &UnitMmPerS, &UnitMmPerS, &UnitHz, &UnitHz, &rms,
                                      &rms, true));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(f, 3);
    // Same amplitude unit: only the characteristic changes.
    EXPECT_TRUE(ConvertAmplitudePhase(1, 2, 1, a, p, f, &UnitMmPerS, &UnitMmPerS, &UnitHz, &UnitRpm, &rms,
                                      &peakToPeak, true));
    // No integration is involved, so the phase stays as it is, while the frequency is still
    // converted from 1 Hz to 60 RPM.
    EXPECT_DOUBLE_EQ(a, 2 * std::sqrt(2.0));
    EXPECT_EQ(p, 2);
    EXPECT_EQ(f, 60);

    struct Failure {
        const char* what;
        PhysicalUnit af, at, ff, ft;
        double frequency;
    };
    // Integration divides by the angular frequency, so it needs a usable frequency that converts
    // to Hz. Seconds to seconds is a valid output conversion by itself, but gives no Hz and fails
    // the whole call.
    const Failure failures[] = {
        {"integration at 0 Hz", UnitMmPerS, UnitMicrometre, UnitHz, UnitHz, 0},
        {"integration without a frequency", UnitMmPerS, UnitMicrometre, UnitHz, UnitHz, NoValue()},
        {"incompatible amplitude", UnitHz, UnitMetre, UnitHz, UnitHz, 10},
        {"incompatible frequency", UnitMmPerS, UnitMPerS, UnitHz, UnitMetre, 10},
        {"frequency that is no Hz", UnitMmPerS, UnitMicrometre, UnitSecond, UnitSecond, 10},
    };
    for (const Failure& c : failures) {
        EXPECT_FALSE(
            ConvertAmplitudePhase(10, 30, c.frequency, a, p, f, &c.af, &c.at, &c.ff, &c.ft, &rms, &rms, true))
            << c.what;
        // A failure marks all three outputs, including those that could have been converted, so no
        // half-converted line results.
        EXPECT_TRUE(IsNoValue(a) && IsNoValue(p) && IsNoValue(f)) << c.what;
    }
    // A null argument is treated differently from a failed conversion: the three inputs come back
    // unchanged beside the false result.
    EXPECT_FALSE(ConvertAmplitudePhase(1, 2, 3, a, p, f, &UnitMmPerS, &UnitMPerS, &UnitHz, &UnitHz, nullptr,
                                       &rms, true));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(f, 3);
}

// The marker test accepts the largest double, the widened largest float and positive infinity. NaN
// and the most negative double are ordinary values to it.
TEST(NoValue, MarkerAndIntegration) {
    EXPECT_TRUE(IsNoValue(DBL_MAX));
    EXPECT_TRUE(IsNoValue(static_cast<double>(FLT_MAX)));
    EXPECT_TRUE(IsNoValue(INFINITY));
    EXPECT_FALSE(IsNoValue(std::nan("")));
    EXPECT_FALSE(IsNoValue(-DBL_MAX));
    double v = 0;
    SetNoValue(&v);
    EXPECT_EQ(v, 1.7976931348623157e308);
    EXPECT_EQ(NoValue(), v);

    struct Case {
        int32_t order;
        bool lags;
        double phase, expectedPhase, amplitudeFactor;
        bool ok;
    };
    const double w = 10;
    // Each order shifts the phase by 90 degrees and scales the amplitude by w once, and the phase
    // is wrapped into the range above -180 up to and including 180: 170 + 180 = 350 becomes -10,
    // and -90 - 90 = -180 becomes 180. Order 0 returns 500 unwrapped. Orders beyond two are
    // refused with the amplitude kept, yet the phase is still wrapped, 370 to 10.
    const Case cases[] = {
        {0, true, 500, 500, 1, true},      {1, true, 90, 180, 1 / w, true},
        {-1, true, -90, 180, w, true},     {2, true, 170, -10, 1 / (w * w), true},
        {-2, true, -170, 10, w * w, true}, {1, false, 30, -60, 1 / w, true},
        {-1, false, 100, -170, w, true},   {1, true, 3600 + 10, 100, 1 / w, true},
        {3, true, 10, 10, 1, false},       {-3, true, 370, 10, 1, false},
    };
    for (const Case& c : cases) {
        double a = 2, p = c.phase;
        EXPECT_EQ(IntegrateAmplitudePhase(a, p, w, c.order, c.lags), c.ok) << c.order;
        EXPECT_DOUBLE_EQ(p, c.expectedPhase) << c.order << " " << c.phase;
        EXPECT_DOUBLE_EQ(a, 2 * c.amplitudeFactor) << c.order;
    }
    // An angular frequency that is zero, negative, vanishingly small or the marker cannot be used
    // as a divisor. Unlike an unsupported order, this marks both outputs.
    for (const double omega : {0.0, DBL_MIN, -1.0, DBL_MAX}) {
        double a = 2, p = 10;
        EXPECT_FALSE(IntegrateAmplitudePhase(a, p, omega, 1, true)) << omega;
        EXPECT_TRUE(IsNoValue(a) && IsNoValue(p)) << omega;
    }
    double a = NoValue(), p = NoValue();
    // Missing inputs stay missing and count as a success, in line with ConvertValue.
    EXPECT_TRUE(IntegrateAmplitudePhase(a, p, w, 1, true));
    EXPECT_TRUE(IsNoValue(a) && IsNoValue(p));
}
