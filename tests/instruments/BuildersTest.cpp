// The builders' edge cases, each a row: cell, instrument, the fields checked and the messages.
#include "core/CodeTexts.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "tests/instruments/MappingPlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mappingtest;

namespace {

// A field of the definition: b byte, i int, f float, d double; 's' the settings' amplitude
// detection (offset unused).
struct Field {
    char kind;
    uint32_t offset;
    // Compared exactly, since a double holds every int32 and every float without loss. A float
    // field therefore needs an expected number that float can represent: 1024 or -20 work, while
    // 0.1 read back from a float would not equal the double 0.1.
    double value;
};

// One call of BuildMeasDefinition and what it must leave behind. An empty field list checks
// nothing in the definition, whereas an empty line list is itself an expectation: the builder must
// stay silent.
struct BuilderCase {
    const char* cell;
    int32_t instrument;
    bool ok;
    // Checked after a refusal as well: the Env-12000 row expects 12800 and 10000 in the definition
    // although the build returns false.
    std::vector<Field> fields;
    // In the rows below level 1 comes with an accepted build whose value was adapted, level 2 with
    // a refused one.
    std::vector<std::string> lines; // "level|text" (the cell is the row's)
};

// Widens each field to double so that one comparison serves all kinds. Any letter other than b, i,
// f and d falls through to the amplitude detection, so a new kind needs its own case here.
double Read(const k220::MeasSetupSection2& s, const Field& f) {
    const k220::MeasDefinition& d = s.params;
    switch (f.kind) {
    case 'b':
        return d.Get<uint8_t>(f.offset);
    case 'i':
        return d.Get<int32_t>(f.offset);
    case 'f':
        return d.Get<float>(f.offset);
    case 'd':
        return d.Get<double>(f.offset);
    default:
        return s.settings.s12;
    }
}

// Each row starts from fresh settings and an empty message list, so rows do not depend on their
// order. A cell name the plant does not know ends the whole table at the ASSERT, and the rows
// after it are not run.
void RunCases(const std::vector<BuilderCase>& cases) {
    Plant& plant = Plant::Get();
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cell << " on " << c.instrument);
        CDataCell* cell = plant.Cell(QString::fromLatin1(c.cell));
        ASSERT_NE(cell, nullptr);
        k220::MeasSetupSection2 settings = Plant::FreshSettings();
        TransferMessageList messages;
        // EXPECT rather than ASSERT lets the fields and messages be checked even when the result
        // is wrong.
        EXPECT_EQ(BuildMeasDefinition(cell, settings, c.instrument, messages), c.ok);
        for (const Field& f : c.fields)
            EXPECT_EQ(Read(settings, f), f.value) << f.kind << f.offset;
        // The lines must match in number and order. The cell name is added here: "2|Unknown Octave
        // Analysis - range 10" becomes "2|Unknown Octave Analysis - range 10|Octave-R10", the form
        // that Lines gives.
        std::vector<std::string> expected;
        for (const std::string& line : c.lines)
            expected.push_back(line + "|" + c.cell);
        EXPECT_EQ(Lines(messages), expected);
    }
}

// Asks the program for the name of instrument 6, so the expected refusal follows the text table
// instead of repeating it.
std::string Zemo3Text() {
    return GetInstrumentTypeText(6).toStdString();
}

} // namespace

// The same cell on several instruments shows where a limit belongs: Spec-30000 is cut to 25600
// with a message on 6 but gets 51200 silently on 2, while Ordspec-40000 is cut to 25600 on 2, 7
// and 16 alike.
TEST(Builders, SpectraAndOrderSpectra) {
    RunCases({
        {"Spec-30000", 6, true, {{'i', 32, 25600}}, {"1|Zemo3Pro lines changed to 25600"}},
        {"Spec-30000", 2, true, {{'i', 32, 51200}}, {}},
        // The bump-test window, whatever the cell's window type (flat top here).
        {"Bump-Spec",
         2,
         true,
         {{'i', 40, 20}, {'i', 44, 3}, {'f', 48, 0}, {'f', 52, -20}, {'f', 56, 1000}},
         {}},
        {"T7", 2, true, {{'i', 44, 0}, {'f', 56, 100}}, {}},
        {"Env-12000",
         2,
         false,
         {{'f', 32, 12800}, {'f', 24, 10000}},
         {"2|DmdSpec fmax must be higher or equal to range"}},
        {"Ordspec-40000", 2, true, {{'i', 64, 25600}, {'f', 68, 25}}, {"1|Lines changed to 25600"}},
        {"Ordspec-40000", 7, true, {{'i', 64, 25600}}, {"1|Lines changed to 25600"}},
        {"Ordspec-40000", 16, true, {{'i', 64, 25600}}, {"1|Lines changed to 25600"}},
        {"MinMax-Ord", 2, true, {{'i', 4, 35}, {'i', 384, 29}, {'i', 392, 600}}, {}},
        {"Octave-R2", 2, true, {{'i', 28, 0}}, {}},
        {"Octave-R10", 2, false, {{'i', 28, 1}}, {"2|Unknown Octave Analysis - range 10"}},
    });
}

// Vornic-100 and Vornic-64 bracket the sample limit of instrument 6: the first drops from 131072
// to 65536 with a message, the second reaches 65536 without one, so the limit itself is still
// allowed.
TEST(Builders, WaveformsOrbitsAndOrders) {
    RunCases({
        {"Time-2s", 2, true, {{'i', 32, 8192}, {'b', 76, 0}, {'f', 88, 1000}}, {}},
        {"Time-Trig0", 2, true, {{'i', 32, 1}, {'i', 80, 1}, {'b', 76, 1}}, {}},
        {"Time-Trig0", 6, false, {}, {"2|Trig. control measurements are not supprted in " + Zemo3Text()}},
        {"Orbit-Trig0", 2, true, {{'i', 28, 0}, {'b', 72, 1}, {'i', 80, 1}}, {}},
        {"Vornic-10", 2, true, {{'i', 32, 16384}, {'f', 24, 1024}}, {}},
        {"Vornic-100", 2, true, {{'i', 32, 131072}}, {}},
        {"Vornic-100", 6, true, {{'i', 32, 65536}}, {"1|Zemo3Pro samples changed to 65536"}},
        {"Vornic-64", 6, true, {{'i', 32, 65536}}, {}},
        {"Order-Set3", 2, true, {{'b', 32, 1}, {'b', 33, 10}}, {}},
        {"Order-Set5", 2, false, {}, {"2|Order - orders 5 ?"}},
    });
}

// The enable bytes form two runs of four, 44 to 47 and 48 to 51, indexed by channel. Channel -1
// would land on 44 - 1 = 43, the last byte of the int at 40. On a little-endian machine a 1 there
// would turn the expected 1 into 16777217, so the Rec-Neg row checks both.
TEST(Builders, Recordings) {
    RunCases({
        // Channel 4 of the Zemo3 Pro stays off whatever the cell enables.
        {"Rec-All",
         6,
         true,
         {{'b', 44, 1},
          {'b', 45, 1},
          {'b', 46, 1},
          {'b', 47, 0},
          {'b', 48, 1},
          {'b', 49, 1},
          {'b', 50, 1},
          {'b', 51, 0},
          {'i', 20, 40},
          {'i', 24, 65536},
          {'f', 72, 1}},
         {}},
        {"Rec-All", 2, true, {{'b', 47, 1}, {'b', 51, 1}}, {}},
        {"Rec-Ac",
         2,
         true,
         {{'b', 44, 1}, {'b', 45, 1}, {'b', 48, 0}, {'b', 49, 0}},
         {"1|point has different channels - enabled ac 2"}},
        // A sensor on channel -1 has no enable byte.
        {"Rec-Neg", 2, true, {{'b', 43, 0}, {'b', 44, 1}, {'b', 47, 0}, {'i', 40, 1}}, {}},
    });
}

// Speed channels count from 0 in the definition and from 1 in the messages: Speed-3 on instrument
// 10 stores 3, and Speed-4 is refused as channel 5. Instrument 16 takes one more, so 4 passes and
// 5 is refused as 6. Instrument 2 stores 0 even for Speed-3.
TEST(Builders, ValuesAndSpecialKinds) {
    RunCases({
        {"Speed-4", 10, false, {}, {"2|speed: invalid speed channel <1 or >4 (5)"}},
        {"Speed-3", 10, true, {{'b', 20, 3}}, {}},
        {"Speed-0", 16, true, {{'b', 20, 0}}, {}},
        {"Speed-4", 16, true, {{'b', 20, 4}}, {}},
        {"Speed-5", 16, false, {}, {"2|speed: invalid speed channel <1 or >5 (6)"}},
        {"Speed-3", 2, true, {{'b', 20, 0}}, {}},
        {"Aps-50",
         2,
         true,
         {{'f', 76, 1}, {'d', 88, 50}, {'f', 104, 6400}},
         {"1|Zemo3Pro does not support 10000 Hz FMax(changed to 6400 Hz)"}},
        {"Aps-50", 6, false, {}, {"2|ap: freq meas not supported in Zemo3 only xspeed"}},
        {"T14", 2, true, {{'f', 76, 1}, {'d', 88, 0}}, {}},
        {"Pshift-5000",
         6,
         true,
         {{'f', 48, 3200}},
         {"1|Zemo3Pro does not support 5000 Hz FMax(changed to 3200 Hz)"}},
        {"Pshift-5000", 2, true, {{'f', 48, 5000}}, {}},
        // Stored as 12800, counted from 20000 Hz (65536 samples, not 32768).
        {"Smax-20000", 2, true, {{'f', 96, 12800}, {'i', 28, 65536}}, {}},
        {"Sound-mPa", 2, false, {}, {"2|Unknown Sound Level - supports only Pascal unit"}},
        {"Bin-8", 10, false, {}, {"2|Bin input 8 err channel (0 - 8)"}},
        {"Bin-8", 2, false, {}, {"2|Bin input only for T500/T600"}},
        {"Dens-5", 2, false, {}, {"2|wb: unknown denisty interval 5"}},
        {"Dens-10",
         2,
         true,
         {{'i', 4, 34}, {'i', 384, 1}, {'i', 396, 10}, {'i', 400, 20}, {'i', 392, 3600}},
         {}},
        {"Delvan-Clamp", 2, true, {{'f', 28, 10}, {'f', 36, 10}}, {}},
    });
}

// Spec-Acc appears on instruments 2 and 7 with just the first unit number differing, 8 against 7,
// which ties the choice of unit to the instrument and not to the cell.
TEST(Builders, UnitsAndAmplitudeDetection) {
    RunCases({
        // Measured in m/s², shown in mm/s: the view unit's quantity differs, so the display
        // unit of the measured one (g by the settings).
        {"Spec-Acc", 2, true, {{'i', 64, 8}, {'i', 68, 4}}, {}},
        // The same quantity: the view unit stays.
        {"Spec-GView", 2, true, {{'i', 64, 7}, {'i', 68, 4}}, {}},
        // Online: the measured unit.
        {"Spec-Acc", 7, true, {{'i', 64, 7}, {'i', 68, 4}}, {}},
        // ViewDetectTp 3 (peak-to-peak) gives 2; without it the velocity setting 2 gives 1.
        {"Spec-View3", 2, true, {{'s', 0, 2}}, {}},
        {"T7", 2, true, {{'s', 0, 1}}, {}},
    });
}

// A locale with a decimal comma changes how the C library formats and parses numbers. The message
// must not change with it.
TEST(Builders, TrackingWarningUnderACommaLocale) {
    testsupport::ScopedLocale locale("de_DE.UTF-8");
    // A machine without this locale skips the test instead of failing it.
    if (!locale.ok())
        GTEST_SKIP() << "no de_DE locale";
    // The text equals the one ValuesAndSpecialKinds expects for Aps-50 on instrument 2, where no
    // locale is set.
    RunCases({{"Aps-50", 7, true, {}, {"1|Zemo3Pro does not support 10000 Hz FMax(changed to 6400 Hz)"}}});
}

// The int at offset 4 is the data type. Instrument 7 refuses ManualCell but accepts
// ManualCell-RE2, and Spec-RE3 keeps type 4 with 0 at offset 8, where the other accepted rows have
// 1000.
TEST(Builders, ManualEntry) {
    RunCases({
        {"ManualWB",
         2,
         true,
         {{'i', 4, 1},
          {'i', 8, 1000},
          {'i', 16, 88},
          {'f', 24, 10},
          {'i', 36, 4096},
          {'b', 40, 1},
          {'i', 48, 7},
          {'i', 52, 4},
          {'i', 92, 1},
          {'f', 100, 1000}},
         {}},
        // No input is resolved for an entered value, so input 4 of the Zemo3 Pro does not matter.
        {"C3-ManualWB", 6, true, {{'i', 8, 1000}}, {}},
        {"C3-ManualDC", 6, false, {}, {"2|Channel 4?"}},
        {"ManualCell", 7, false, {}, {"2|Manual entry measurements are not supported in online"}},
        {"ManualCell-RE2", 7, true, {{'i', 4, 1}, {'i', 8, 1000}}, {}},
        {"Spec-RE3", 2, true, {{'i', 4, 4}, {'i', 8, 0}}, {}},
    });
}

TEST(Builders, FrequencyResponseKeepsTheCallersBytes) {
    Plant& plant = Plant::Get();
    CDataCell* cell = plant.Cell(QStringLiteral("2D-T22"));
    ASSERT_NE(cell, nullptr);
    // Every byte gets a known pattern, i * 7 + 3 modulo 256, in which neighbours differ. With
    // zeroed settings a builder that clears bytes it does not own would go unnoticed.
    k220::MeasSetupSection2 settings = Plant::FreshSettings();
    for (uint32_t i = 0; i < k220::MeasDefinitionSize; ++i)
        settings.params.bytes[i] = uint8_t(i * 7 + 3);
    const k220::MeasDefinition before = settings.params;
    TransferMessageList messages;
    ASSERT_TRUE(BuildMeasDefinition(cell, settings, 2, messages));
    EXPECT_TRUE(messages.empty());
    // The fields the builder names: type, inputs, range, lines, averages, overlap, result
    // type, both windows and the averages count.
    const std::pair<uint32_t, uint32_t> written[] = {{4, 4},  {20, 2},  {24, 4},  {28, 4}, {32, 2},
                                                     {36, 4}, {40, 20}, {60, 20}, {80, 4}};
    // The ranges are half open: {20, 2} covers bytes 20 and 21, not 22. Adding a field to the
    // builder means adding its range above, or its bytes are reported here.
    for (uint32_t i = 0; i < k220::MeasDefinitionSize; ++i) {
        bool named = false;
        for (const auto& [at, n] : written)
            named = named || (i >= at && i < at + n);
        if (!named) {
            EXPECT_EQ(settings.params.bytes[i], before.bytes[i]) << i;
        }
    }
    // The pattern had left 143 and 150 in bytes 20 and 21, so the 0 and 1 expected below can come
    // only from the builder.
    EXPECT_EQ(settings.params.DataType(), 11);
    EXPECT_EQ(settings.params.Get<uint8_t>(20), 0);
    EXPECT_EQ(settings.params.Get<uint8_t>(21), 1);
}
