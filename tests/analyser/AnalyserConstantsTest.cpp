/*
 * Pins the analyser's fixed data to literal values: names and file patterns, the capability record
 * with its value lists, and the advisor texts with their notes. The expected values are written
 * out again here, so a change to a constant has to be made in both places. Small helpers turn
 * UTF-16 text into QString and number arrays into vectors of double, which lets whole arrays be
 * compared at once. The tests only read and share no state, so their order does not matter. Tables
 * drive the loops, and the streamed index, value or key shows which row failed.
 */
#include "analyser/AnalyserConstants.h"
#include "core/k220/PhysicalUnit.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using namespace k220;

namespace {

// Without a length, fromUtf16() reads up to the terminating zero, so the constants passed in must
// be zero-terminated.
QString Q(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Widens the entries to double so that float, integer and word arrays can share one kind of
// expected list. The widening is exact for the types used here, so == on the vectors is a strict
// comparison. The array must hold at least length entries.
template <typename T> std::vector<double> Values(const T* values, uint32_t length) {
    return std::vector<double>(values, values + length);
}

// Lists first, 2*first, 4*first and so on, with last included when it is hit exactly. Doubling is
// exact in binary floating point, so 6.25 reaches 6400 after ten steps without drift and gives 11
// entries. first must be above 0, since doubling 0 would never pass last.
std::vector<double> Doubling(double first, double last) {
    std::vector<double> values;
    for (double v = first; v <= last; v *= 2)
        values.push_back(v);
    return values;
}

} // namespace

TEST(AnalyserConstants, NamesAndPatterns) {
    // The patterns are compared as text and not formatted here. Their %05d pads a number with
    // zeros to five digits, so 7 would give Data_00007.bin.
    const std::pair<const char16_t*, const char*> names[] = {
        {DataFolderName, "data"},
        {ImagesFolderName, "images"},
        {RecordsFolderName, "records"},
        {DataFilePattern, "Data_%05d.bin"},
        {ImageFolderPattern, "Images_%05d"},
        {RecordFolderPattern, "Records_%05d"},
        {ReferenceFilePattern, "Ref_%05d.bin"},
        {LockFileName, "lock"},
        {ReferencesFileName, "references"},
        {ScriptFileName, "script"},
        {ExtendedScriptFileName, "scriptex"},
        {RecorderDataFileName, "data"},
        {RecorderHeaderFileName, "header"},
        {RecorderTailFileName, "tail"},
        {TextImportFolderName, "data"},
        {PathSeparator, "/"},
        {SignalNameReal, "Re"},
        {SignalNameImaginary, "Im"},
        {SignalNameCoherence, "Coh"},
        {SignalNameTin, "Tin"},
        {SignalNameTout, "Tout"},
        {SignalNameAin, "Ain"},
        {SignalNameAout, "Aout"},
        {AxisNameFrequency, "f"},
        {AxisNameTime, "t"},
        {SignalNameAmplitude, "A"},
        {SignalNamePhase, "P"},
        {PeakTextGap, "   "},
    };
    for (const auto& [constant, value] : names)
        EXPECT_EQ(Q(constant), QString(value)) << value;

    // The position is the marker kind, and kind 0 has an empty name. The loop runs to
    // MotorMarkerKindCount, so a new kind needs an entry here too, or markers[i] would read past
    // the nine given.
    const char* markers[] = {"",         "fL",    "fL-fPP",   "fL+fPP",    "fRBPF-3*fL",
                             "fRBPF-fL", "fRBPF", "fRBPF+fL", "fRBPF+3*fL"};
    for (int i = 0; i < MotorMarkerKindCount; ++i)
        EXPECT_EQ(Q(MotorMarkerKindNames[i]), QString(markers[i])) << i;

    // The index is the prefix number, and the order is not purely by size: after T down to p come
    // d, c, da and h. Index 4 is the empty prefix. Index 6 is the micro sign U+00B5, which looks
    // like the Greek letter mu but is a different character and would not compare equal to it.
    const QString prefixes[] = {"T", "G", "M", "k", "",   "m", QString(QChar(0xB5)),
                                "n", "p", "d", "c", "da", "h"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(GetPrefixText(i), prefixes[i]) << i;
    // 13 is the first index past the table; it must give a visible "?" and not read beyond the
    // end.
    EXPECT_EQ(GetPrefixText(13), "?");

    // Comparing whole maps makes a missing, extra or renumbered kind fail as well as a changed
    // name.
    const std::map<int32_t, std::string> kinds = {{0, "common"},
                                                  {1, "no speed"},
                                                  {2, "dc"},
                                                  {3, "value"},
                                                  {4, "ac signal"},
                                                  {5, "spectrum"},
                                                  {6, "spectrum with line freq"},
                                                  {7, "tacho"},
                                                  {8, "server"}};
    EXPECT_EQ(SpeedSourceKindNames(), kinds);
}

TEST(AnalyserConstants, CapabilityRecord) {
    const AnalyserCapabilities& c = GetAnalyserCapabilities();
    // Comparing addresses shows that both functions hand out one and the same record, so the
    // checks on c below hold for the limits too.
    EXPECT_EQ(&GetAnalyserLimits(), &c);
    EXPECT_EQ(Values(c.bytes, 4), (std::vector<double>{4, 4, 1, 8}));
    EXPECT_EQ(c.word1, 2660);
    EXPECT_EQ(c.word2, 0);
    // The three separate members are gathered into one vector so that a failure prints them side
    // by side.
    EXPECT_EQ((std::vector<double>{double(c.int1), double(c.int2), double(c.int3)}),
              (std::vector<double>{1, 16, 4}));
    EXPECT_EQ(Values(c.floats1, 9), (std::vector<double>{1.0, 12800, 1.0, 10, 500, 25600, 25, 90000, 0}));
    EXPECT_EQ(Values(c.floats2, 4), (std::vector<double>{5, 12800, 25, 90000}));
    EXPECT_EQ(Values(c.ints1, 2), (std::vector<double>{0, 0}));
    // These members are doubles, so 0.1 is written without a suffix, unlike the float arrays.
    EXPECT_EQ(Values(c.doubles1, 2), (std::vector<double>{0.1, 2000}));
    EXPECT_EQ(Values(c.floats3, 6), (std::vector<double>{1.0, 1.0, 12800, 0, 90000, 10}));
    EXPECT_EQ(Values(c.ints2, 2), (std::vector<double>{-100, 100}));
    // The expected values need the f suffix: 0.01f widened to double is not the same number as
    // 0.01, and the exact comparison would fail.
    EXPECT_EQ(Values(c.floats4, 2), (std::vector<double>{0.01f, 0.1f}));
    EXPECT_EQ(c.double1, 0.5);
    EXPECT_EQ(c.int4, 0);
    EXPECT_EQ(Values(c.words, 4), (std::vector<double>{1, 100, 0, 500}));
    EXPECT_EQ(c.maxLineFrequency, 1000.0f);
    EXPECT_EQ(Values(c.floats5, 3), (std::vector<double>{1000, 0, 6400}));
    EXPECT_EQ(c.lowestMultiplier, 4);
    EXPECT_EQ(c.highestMultiplier, 100000);
    EXPECT_EQ(Values(c.ints3, 4), (std::vector<double>{1, 10000, 1, 3600000}));

    // Only the first step is not a halving: 196608 is three times 65536. From there the values
    // halve down to 64.
    const std::vector<double> list1 = {196608, 65536, 32768, 16384, 8192, 4096,
                                       2048,   1024,  512,   256,   128,  64};
    // The second list is the first with a 0 at its end, which makes 13 entries instead of 12.
    std::vector<double> list2 = list1;
    list2.push_back(0);
    const std::vector<double> list3 = {25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
    // 90000 goes in front of the third list's 11 values, so the order stays descending and the
    // length becomes 12.
    std::vector<double> list4 = {90000};
    list4.insert(list4.end(), list3.begin(), list3.end());
    // floats tells which of the two pointers of a CapabilityList must be set. The values are held
    // as double in both cases.
    struct ListCase {
        bool floats;
        std::vector<double> values;
    };
    // The rows stand in the order of c.lists, while the failure messages count from 1. The fixed
    // array size stops extra rows from compiling, but a row left out would become an empty integer
    // list and fail the checks below.
    const ListCase lists[CapabilityListCount] = {
        {true, list1},
        {true, list2},
        {true, list3},
        {true, list4},
        {true, list4},
        {true, {12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25}},
        {false, Doubling(64, 8388608)},
        {false, Doubling(25, 3276800)},
        {false, Doubling(25, 25600)},
        {true, Doubling(6.25, 6400)},
        {true, {8192, 4096, 2048, 1024, 512, 256, 128, 64}},
        {true, {6400, 3200, 1600, 800, 400, 200, 100, 50, 25}},
        {true, {10, 1, 0}},
        {false, {4, 6}},
        {false, {10}},
    };
    // Checked on its own, so a wrong length shows up directly and not just as differing contents.
    // For example, list 7 runs from 64 to 8388608, which is 17 doublings and so 18 entries.
    const uint32_t lengths[CapabilityListCount] = {12, 13, 11, 12, 12, 10, 18, 18, 11, 11, 8, 9, 3, 2, 1};
    for (int i = 0; i < CapabilityListCount; ++i) {
        const CapabilityList& list = c.lists[i];
        EXPECT_EQ(list.length, lengths[i]) << "list " << i + 1;
        // Together with the next check this demands exactly one pointer: a float list has floats
        // set and ints null, an integer list the reverse.
        EXPECT_EQ(list.floats != nullptr, lists[i].floats) << "list " << i + 1;
        EXPECT_EQ(list.ints == nullptr, lists[i].floats) << "list " << i + 1;
        // Reads through whichever pointer is set, with the list's own length, since the
        // expectations above do not stop the test when they fail.
        const std::vector<double> got =
            list.floats ? Values(list.floats, list.length) : Values(list.ints, list.length);
        EXPECT_EQ(got, lists[i].values) << "list " << i + 1;
    }
}

TEST(AnalyserConstants, AdvisorTextsWithTheirNotes) {
    // The notes tell a translator what the placeholders stand for. They are shared between rows,
    // because texts with the same placeholders and the same meaning of {name} carry the same note;
    // the point and fault versions differ only in that meaning.
    const char* pointDays =
        "{name} will be replaced by point name, {days} will be replaced by number of days";
    const char* pointPercentDays =
        "{name} will be replaced by point name, {percent} will be replaced by percent value, "
        "{days} will be replaced by number of days";
    const char* faultDays =
        "{name} will be replaced by fault name, {days} will be replaced by number of days";
    const char* faultPercentDays =
        "{name} will be replaced by fault name, {percent} will be replaced by percent value, "
        "{days} will be replaced by number of days";
    const char* days = "{days} will be replaced by number of days";
    const char* percentDays =
        "{percent} will be replaced by percent value, {days} will be replaced by number of days";
    // A row refers to the shared text and does not copy it. The key is only printed when a check
    // fails and is not compared with anything, so it has to be kept equal to the identifier by
    // hand.
    struct Case {
        const SharedText& text;
        const char* key;
        const char* value;
        const char* note;
    };
    using namespace k220::shared;
    // Texts with placeholders have a note that explains each of them, and the others have an empty
    // note. Long texts are split into adjacent literals that the compiler joins without adding
    // anything, so the space at a split must stand inside one of the pieces: "{days} " and "days
    // ago." give "{days} days ago.".
    const Case cases[] = {
        {BearingConditionExtremeChangeLast, "BearingConditionExtremeChangeLast",
         "The bearing's condition at point {name} has extremely changed compared to the measurement {days} "
         "days ago.",
         pointDays},
        {BearingConditionExtremeChangeRef, "BearingConditionExtremeChangeRef",
         "The bearing's condition at point {name} has extremely changed compared to the reference "
         "measurement {days} "
         "days ago.",
         pointDays},
        {BearingConditionPercentChangeLast, "BearingConditionPercentChangeLast",
         "The bearing's condition at point {name} has changed by {percent}% compared to the measurement "
         "{days} days "
         "ago.",
         pointPercentDays},
        {BearingConditionPercentChangeRef, "BearingConditionPercentChangeRef",
         "The bearing's condition at point {name} has changed by {percent}% compared to the reference "
         "measurement "
         "{days} days ago.",
         pointPercentDays},
        {FaultSeverityExtremeChangeLast, "FaultSeverityExtremeChangeLast",
         "The fault severity {name} has extremely changed compared to the measurement {days} days ago.",
         faultDays},
        {FaultSeverityExtremeChangeRef, "FaultSeverityExtremeChangeRef",
         "The fault severity {name} has extremely changed compared to the reference measurement {days} days "
         "ago.",
         faultDays},
        {FaultSeverityPercentChangeLast, "FaultSeverityPercentChangeLast",
         "The fault severity {name} has changed by {percent}% compared to the measurement {days} days ago.",
         faultPercentDays},
        {FaultSeverityPercentChangeRef, "FaultSeverityPercentChangeRef",
         "The fault severity {name} has changed by {percent}% compared to the reference measurement {days} "
         "days ago.",
         faultPercentDays},
        {MachineConditionExtremeChangeLast, "MachineConditionExtremeChangeLast",
         "The machine's condition has extremely changed compared to the measurement {days} days ago.", days},
        {MachineConditionExtremeChangeRef, "MachineConditionExtremeChangeRef",
         "The machine's condition has extremely changed compared to the reference measurement {days} days "
         "ago.",
         days},
        {MachineConditionPercentChangeLast, "MachineConditionPercentChangeLast",
         "The machine's condition has changed by {percent}% compared to the measurement {days} days ago.",
         percentDays},
        {MachineConditionPercentChangeRef, "MachineConditionPercentChangeRef",
         "The machine's condition has changed by {percent}% compared to the reference measurement {days} "
         "days ago.",
         percentDays},
        {DirectionNotDefined, "DirectionNotDefined", "measurement direction not defined", ""},
        {DirectionNotDefinedAdvice, "DirectionNotDefinedAdvice",
         "Missing direction definition(radial, axial) at measurement points. We advise defining it.", ""},
        {Unbalance, "Unbalance", "Unbalance", ""},
        {Looseness, "Looseness", "Looseness", ""},
        {Misalignment, "Misalignment", "Misalignment", ""},
        {MisalignmentOrLooseness, "MisalignmentOrLooseness", "Misalignment or looseness", ""},
        {MisalignmentAndLooseness, "MisalignmentAndLooseness", "Misalignment and looseness", ""},
        {MisalignmentAndLoosenessAdvice, "MisalignmentAndLoosenessAdvice",
         "First, measure the vibrations at velocity on the mounting bolts. If any value is significantly "
         "higher, the "
         "bolt is loose - tighten it. If all values are similar, We recommend trying to align the machine "
         "axis at "
         "point {name} and then performing a new measurement.",
         "{name} will be replaced by point name"},
        {bearingInGoodCondition, "bearingInGoodCondition", "The bearing is in good condition.", ""},
        {bearingAproachingWarning, "bearingAproachingWarning",
         "The bearing's condition is approaching the warning limit.", ""},
        {bearingSlightlyAboveWarning, "bearingSlightlyAboveWarning",
         "The bearing's condition has slightly exceeded the warning limit.", ""},
        {bearingAboveWarning, "bearingAboveWarning", "The bearing's condition is above the warning limit.",
         ""},
        {bearingAproachingDanger, "bearingAproachingDanger",
         "The bearing's condition is approaching the danger limit.", ""},
        {bearingSlightlyAboveDanger, "bearingSlightlyAboveDanger",
         "The bearing's condition has slightly exceeded the danger limit.", ""},
        {bearingAboveDanger, "bearingAboveDanger", "The bearing's condition is above the danger limit.", ""},
        {bearingExtremeDanger, "bearingExtremeDanger",
         "The bearing's condition has exceeded the danger limit more than twice. Extremely dangerous state!",
         ""},
        {severityAproachingWarning, "severityAproachingWarning",
         "The severity is approaching the warning limit.", ""},
        {severitySlightlyAboveWarning, "severitySlightlyAboveWarning",
         "The severity has slightly exceeded the warning limit.", ""},
        {severityAboveWarning, "severityAboveWarning", "The severity is above the warning limit.", ""},
        {severityAproachingDanger, "severityAproachingDanger",
         "The severity is approaching the danger limit.", ""},
        {severitySlightlyAboveDanger, "severitySlightlyAboveDanger",
         "The severity has slightly exceeded the danger limit.", ""},
        {severityAboveDanger, "severityAboveDanger", "The severity is above the danger limit.", ""},
        {severityExtremeDanger, "severityExtremeDanger",
         "The severity has exceeded the danger limit more than twice. Extremely dangerous state!", ""},
        {warningAdvice, "warningAdvice",
         "The machine should be operated only for a limited time. Vibration measurements should be carried "
         "out more "
         "frequently. We recommend to schedule a repair for the next shutdown.",
         ""},
        {dangerAdvice, "dangerAdvice", "The machine should not be operated any further.", ""},
    };
    // This counts the rows of the table above and not the shared texts themselves. A new text
    // therefore needs both a row and a higher number here.
    EXPECT_EQ(std::size(cases), 37u);
    for (const Case& c : cases) {
        // Both the text and its note are compared character by character, so even a changed full
        // stop or space fails.
        EXPECT_EQ(Q(c.text.DefaultText()), QString(c.value)) << c.key;
        EXPECT_EQ(Q(c.text.Note()), QString(c.note)) << c.key;
    }
}
