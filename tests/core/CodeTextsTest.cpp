/*
 * Checks the functions that turn stored codes into display texts and texts back into codes. Tables
 * list each code with its text and the code the text parses to, then texts that no list contains,
 * and the last test repeats a selection with a language file loaded. The functions read the global
 * text sections when they are called, so the first three tests need the default texts in place,
 * and the last one guards the sections it loads.
 */
#include "core/CodeTexts.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrTreeSensorsDlg.h"

#include "support/TestSupport.h"
#include "tests/core/TextSectionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A code, its display text, and the code that text parses back to.
struct CodeCase {
    int32_t code;
    QString text;
    // Differs from code where the text does not lead back: plain detection shows 8 as "Scaled
    // 0-P", but parses that text to 0. In a family without a parse function it is 0 and unused.
    int32_t parsed;
};

// The functions are held as std::function so that a lambda can fix the second argument of those
// that take two, as in GetChannelText(code, 1).
struct CodeFamily {
    const char* name;
    std::function<QString(int32_t)> get;
    std::function<int32_t(QString)> parse; // empty where the family has no parse function
    std::vector<CodeCase> cases;
};

// Texts that no display function gives, and the code each parse function makes of them.
struct ParseCase {
    // Used only in the trace of a failed check.
    const char* name;
    std::function<int32_t(QString)> parse;
    QString text;
    int32_t expected;
};

} // namespace

// Besides the known codes, the families hold codes outside their range, which fix each fallback.
// Averaging 0 and 7 both show "Linear" and so come back as 1; component 3 shows "AC+DC" and comes
// back as 0; an unlisted instrument keeps its number in the text, as in "Other(25)", but parses to
// 0.
TEST(CodeTexts, EachCodeGivesItsTextAndTheTextItsCode) {
    // The two detection pairs are not interchangeable: code 7 is "Max" in the plain one and "<
    // None >" in that of the settings, while 8 and 9 parse back only in the latter. With 5 as the
    // second argument, codes 2 and 3 read "True 0-P" and "True P-P", and ParseDetectionTextEx
    // accepts both wordings. For channels, the second argument decides whether an unknown code
    // gives "ch:7" or an empty text.
    const std::vector<CodeFamily> families = {
        {"detection",
         GetDetectionText,
         ParseDetectionText,
         {{0, "Undefined", 0},
          {1, "RMS", 1},
          {2, "0-P", 2},
          {3, "P-P", 3},
          {4, "Crest", 4},
          {5, "Kurtosis", 5},
          {6, "Avg", 6},
          {7, "Max", 7},
          {8, "Scaled 0-P", 0},
          {9, "Scaled P-P", 0},
          {10, "-", 0},
          {-1, "-", 0}}},
        {"detection of settings",
         [](int32_t code) { return GetDetectionTextEx(code, 0); },
         ParseDetectionTextEx,
         {{0, "< None >", 0},
          {1, "RMS", 1},
          {2, "0-P", 2},
          {3, "P-P", 3},
          {4, "Crest", 4},
          {5, "Kurtosis", 5},
          {6, "Avg", 6},
          {7, "< None >", 0},
          {8, "Scaled 0-P", 8},
          {9, "Scaled P-P", 9},
          {10, "< None >", 0},
          {-1, "< None >", 0}}},
        {"detection of settings, true peak",
         [](int32_t code) { return GetDetectionTextEx(code, 5); },
         ParseDetectionTextEx,
         {{0, "< None >", 0},
          {1, "RMS", 1},
          {2, "True 0-P", 2},
          {3, "True P-P", 3},
          {6, "Avg", 6},
          {7, "< None >", 0},
          {8, "Scaled 0-P", 8}}},
        {"averaging",
         GetAveragingText,
         ParseAveragingText,
         {{1, "Linear", 1},
          {2, "Peak hold", 2},
          {3, "Min", 3},
          {4, "Max", 4},
          {5, "Median", 5},
          {6, "Time Synchro", 6},
          {0, "Linear", 1},
          {7, "Linear", 1}}},
        {"channel with number",
         [](int32_t code) { return GetChannelText(code, 1); },
         ParseChannelText,
         {{1, "1D", 1},
          {2, "A", 2},
          {3, "B", 3},
          {4, "X", 4},
          {5, "Y", 5},
          {6, "Z", 6},
          {0, "ch:0", 0},
          {7, "ch:7", 0},
          {-2, "ch:-2", 0}}},
        {"channel without number",
         [](int32_t code) { return GetChannelText(code, 0); },
         ParseChannelText,
         {{1, "1D", 1}, {6, "Z", 6}, {0, "", 0}, {7, "", 0}}},
        {"component",
         GetComponentText,
         ParseComponentText,
         {{0, "AC+DC", 0}, {1, "AC", 1}, {2, "DC", 2}, {3, "AC+DC", 0}, {-1, "AC+DC", 0}}},
        {"failure type",
         GetFailureTypeText,
         {},
         {{1, "None", 0},
          {3, "Unbalance", 0},
          {4, "Looseness", 0},
          {5, "Misalignment", 0},
          {6, "Reading error", 0},
          {0, "", 0},
          {2, "", 0},
          {7, "", 0}}},
        {"frequency response result",
         GetFRespResultText,
         ParseFRespResultText,
         {{1, "H1", 1}, {2, "H2", 2}, {3, "H3", 3}, {4, "PAS", 4}, {0, "", 0}, {5, "", 0}}},
        {"instrument type",
         GetInstrumentTypeText,
         ParseInstrumentTypeText,
         {{0, "Undefined", 0},
          {1, "K350 M", 1},
          {2, "K220 Zemo4 Pro", 2},
          {3, "K210_OLD", 3},
          {4, "K120", 4},
          {5, "T400", 5},
          {6, "K210 Zemo3 Pro", 6},
          {7, "T516", 7},
          {8, "K360", 8},
          {9, "OPCUA_Ostrel", 9},
          {10, "T600", 0},
          {11, "OPCDA_DAZ6000", 11},
          {12, "DIF", 12},
          {13, "OPCDA_GENERIC", 13},
          {14, "OPCUA_GENERIC", 14},
          {15, "Zemo5", 15},
          {16, "Virtual Unit", 16},
          {17, "CTC", 17},
          {18, "Nimbet", 18},
          {19, "Other(19)", 0},
          {25, "Other(25)", 0},
          {-1, "Other(-1)", 0}}},
        {"order range",
         GetOrderRangeText,
         ParseOrderRangeText,
         {{1, "1/2, 1-5", 1}, {2, "1-5", 2}, {3, "1/2, 1-10", 3}, {4, "1-10", 4}, {0, "", 0}, {5, "", 0}}},
        {"quantifier", GetQuantifierTypeText, {}, {{1, "TOT", 0}, {2, "Max", 0}, {0, "", 0}, {3, "", 0}}},
        {"FFT window",
         GetFftWindowText,
         ParseFftWindowText,
         {{1, "Rectangular", 1},
          {2, "Hanning", 2},
          {3, "Transient", 3},
          {4, "Exponential", 4},
          {5, "Flat Top", 5},
          {0, "Rectangular", 1},
          {6, "Rectangular", 1}}},
    };
    for (const CodeFamily& f : families) {
        for (const CodeCase& c : f.cases) {
            // All families share the two checks below, so the trace is what names the failing
            // family and code.
            SCOPED_TRACE(testing::Message() << f.name << " " << c.code);
            EXPECT_EQ(f.get(c.code), c.text);
            // Failure type and quantifier have no parse function, and calling an empty
            // std::function throws.
            if (f.parse) {
                // The table's text is parsed, not the result of get, so the two directions are
                // checked independently.
                EXPECT_EQ(f.parse(c.text), c.parsed);
            }
        }
    }
}

// The codes run from -2 to 51, one step past the special -1 on one side and past the last type,
// 50, on the other; both ends give "<Unknown>" in the long and the short form. Code -1 has a text
// of its own, "---". Code 25 has a single text for both forms.
TEST(CodeTexts, DataTypesGiveTheirLongAndShortNames) {
    struct Case {
        int32_t code;
        QString name;
        QString shortName;
    };
    const std::vector<Case> cases = {
        {-1, "---", "---"},
        {0, "<Undefined>", "<Undef>"},
        {1, "Overall", "Ovr"},
        {2, "Demod-Overall", "Dmd-Ovr"},
        {3, "Manual", "Man"},
        {4, "DC", "DC"},
        {5, "Smax", "Smax"},
        {6, "Speed", "Speed"},
        {7, "Spectrum", "Spec"},
        {8, "Demod-Spectrum", "Dmd-Spec"},
        {9, "Time", "Time"},
        {10, "Demod-Time", "Dmd-Time"},
        {11, "Speed Proc", "Speed Proc"},
        {12, "Orbit", "Orbit"},
        {13, "Orders", "Ord"},
        {14, "Amplitude+Phase", "A+P"},
        {15, "Vornic", "Vornic"},
        {16, "Record", "Rec"},
        {17, "Center Line", "CL"},
        {18, "Phase Shift", "PShift"},
        {19, "Image", "Img"},
        {20, "Binary Input", "BInput"},
        {21, "Balancing", "Bal"},
        {22, "FRF", "FRF"},
        {23, "Delvan", "Delvan"},
        {24, "IRTemperature", "IRTemp"},
        {25, "Txt", "Txt"},
        {26, "Ultrasound", "US"},
        {27, "Filtered Orbit", "FO"},
        {28, "Eccentricity", "Ecc"},
        {29, "Order Spectrum", "OrdSpec"},
        {30, "Octave Spectrum", "OctSpec"},
        {31, "IRImage", "IRImg"},
        {32, "File", "File"},
        {33, "Sound Level", "SndLvl"},
        {34, "Complex Smax", "Cplx Smax"},
        {35, "Density Overall", "Dens Ovr"},
        {36, "MinMax Spectrum", "MMSpec"},
        {37, "MinMax Demod Spectrum", "MMDSpec"},
        {38, "MinMax Order Spectrum", "MMOSpec"},
        {39, "MinMax Orders", "MMOrd"},
        {40, "Density Demod-Overall", "Dens DmdOvr"},
        {41, "Density Speed", "Dens Spd"},
        {42, "Density Smax", "Dens Smax"},
        {43, "Density DC", "Dens DC"},
        {44, "Vornic Demod Time", "VornicDTime"},
        {45, "Vornic Demod Spectrum", "VornicDSpec"},
        {46, "Eccentricity_Ostrel", "Ecc_Ostrel"},
        {47, "Cepstrum", "Ceps"},
        {48, "VFD Bearing", "VFDB"},
        {49, "VFDBearing_Spec", "VFDBS"},
        {50, "Full Spectrum", "Full Spec"},
        {51, "<Unknown>", "<Unknown>"},
        {-2, "<Unknown>", "<Unknown>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetDataTypeText(c.code), c.name);
        EXPECT_EQ(GetDataTypeShortText(c.code), c.shortName);
    }
}

// The fallback differs by function, so a caller cannot take 0 for "not recognised" everywhere:
// averaging and FFT window give 1, order range gives 4, component gives -1, the others here 0.
TEST(CodeTexts, TextsOutsideTheListsGiveTheFallbackCodes) {
    // Most comparisons are exact, so "rms" and "RMS " both miss. Sensor direction is the
    // exception: it ignores case, though a blank at the end still makes "Radial " miss. An unknown
    // component text gives -1, although an unknown component code is shown as "AC+DC", which
    // parses to 0.
    const std::vector<ParseCase> cases = {
        {"detection", ParseDetectionText, "rms", 0},  // case counts
        {"detection", ParseDetectionText, "RMS ", 0}, // no trimming
        {"detection", ParseDetectionText, "True 0-P", 0},
        {"detection of settings", ParseDetectionTextEx, "Max", 0},
        {"detection of settings", ParseDetectionTextEx, "Undefined", 0},
        {"averaging", ParseAveragingText, "linear", 1},
        {"averaging", ParseAveragingText, "", 1},
        {"channel", ParseChannelText, "x", 0},
        {"component", ParseComponentText, "ac", -1},
        {"component", ParseComponentText, "", -1},
        {"frequency response result", ParseFRespResultText, "h1", 0},
        {"instrument type", ParseInstrumentTypeText, "dif", 0},
        {"order range", ParseOrderRangeText, "2-20", 4},
        {"FFT window", ParseFftWindowText, "Hann", 1},
        {"sensor direction", ParseSensorDirectionText, "", 0},
        {"sensor direction", ParseSensorDirectionText, "Radial", 2},
        {"sensor direction", ParseSensorDirectionText, "RADIAL", 2},
        {"sensor direction", ParseSensorDirectionText, "Axial", 3},
        {"sensor direction", ParseSensorDirectionText, "AXIAL", 3},
        {"sensor direction", ParseSensorDirectionText, "axial", 3},
        {"sensor direction", ParseSensorDirectionText, "Horizontal", 0},
        {"sensor direction", ParseSensorDirectionText, "Radial ", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " \"" << c.text.toStdString() << "\"");
        EXPECT_EQ(c.parse(c.text), c.expected);
    }
}

// Both directions use the texts in force at the time of the call. A text stored under one language
// may therefore not parse under another, whereas the code stays valid.
TEST(CodeTexts, TextsFollowTheLoadedLanguage) {
    // Names the same five sections as the loop that loads them; a section loaded but not guarded
    // would carry the German texts into later tests.
    SectionTextsGuard guard{&g_strCommon, &g_strChannelSensors, &g_strDataType, &g_strInstrType,
                            &g_strTreeSensorsDlg};
    testsupport::TempFolder dir;
    const QString path = dir.file("lang.lng");
    // Every line goes into the one file before the first load, and each section then takes the
    // lines under its own name.
    WriteLanguageText(path, "ChannelSensors", "Channel_3D_X", "Quer");
    WriteLanguageText(path, "TreeSensorsDlg", "Axial", "Achsial");
    // Contains the English word but is not equal to it, so the checks below can tell a match of
    // the whole text from one of its beginning.
    WriteLanguageText(path, "TreeSensorsDlg", "Radial", "Radial-de");
    WriteLanguageText(path, "DataType", "Unknown", "<Unbekannt>");
    WriteLanguageText(path, "InstrumentType", "K360", "K360 de");
    WriteLanguageText(path, "Common", "Other", "Andere");
    WriteLanguageText(path, "Common", "AverMin", "Mm"); // two equal texts: the earlier code wins
    WriteLanguageText(path, "Common", "AverMax", "Mm");
    // Empty by default. Functions that give an empty text for an unknown code take it from this
    // entry, as the checks of channel 9 and order range 0 show.
    WriteLanguageText(path, "Common", "PrevValues", "<prev>");
    WriteLanguageText(path, "Common", "AVG", "Mittel");
    WriteLanguageText(path, "DataType", "Txt", "Text");
    for (CStrSection* s : std::initializer_list<CStrSection*>{
             &g_strCommon, &g_strChannelSensors, &g_strDataType, &g_strInstrType, &g_strTreeSensorsDlg})
        s->LoadFromFile(path);

    EXPECT_EQ(GetChannelText(4, 0), QStringLiteral("Quer"));
    EXPECT_EQ(ParseChannelText(QStringLiteral("Quer")), 4);
    // The default text of code 4 is no longer in force, so it is now an unknown text.
    EXPECT_EQ(ParseChannelText(QStringLiteral("X")), 0);
    EXPECT_EQ(GetChannelText(9, 0), QStringLiteral("<prev>"));

    // Case is ignored for loaded texts too.
    EXPECT_EQ(ParseSensorDirectionText(QStringLiteral("ACHSIAL")), 3);
    EXPECT_EQ(ParseSensorDirectionText(QStringLiteral("axial")), 3); // the English word still counts
    // Only the axial direction keeps its English word beside the loaded one. "radial" matches
    // neither "Radial-de" nor a fixed word and gives 0.
    EXPECT_EQ(ParseSensorDirectionText(QStringLiteral("radial")), 0);
    EXPECT_EQ(ParseSensorDirectionText(QStringLiteral("radial-DE")), 2);

    EXPECT_EQ(GetDataTypeText(51), QStringLiteral("<Unbekannt>"));
    // The long and the short form share the one entry "Unknown", so a single line in the file
    // changes both.
    EXPECT_EQ(GetDataTypeShortText(-7), QStringLiteral("<Unbekannt>"));
    // The two texts of code 49 are fixed names and not entries of the section.
    EXPECT_EQ(GetDataTypeText(49), QStringLiteral("VFDBearing_Spec"));
    EXPECT_EQ(GetDataTypeShortText(49), QStringLiteral("VFDBS"));
    EXPECT_EQ(GetDataTypeText(-1), QStringLiteral("---"));
    EXPECT_EQ(GetDataTypeText(25), QStringLiteral("Text"));
    // Code 25 has no short entry; its short form is the long text, and so follows the file as
    // well.
    EXPECT_EQ(GetDataTypeShortText(25), QStringLiteral("Text"));

    EXPECT_EQ(GetInstrumentTypeText(8), QStringLiteral("K360 de"));
    EXPECT_EQ(ParseInstrumentTypeText(QStringLiteral("K360 de")), 8);
    // As with the channel, the text of the former language gives the fallback.
    EXPECT_EQ(ParseInstrumentTypeText(QStringLiteral("K360")), 0);
    // The entry supplies only the word; the code in parentheses is added to it.
    EXPECT_EQ(GetInstrumentTypeText(30), QStringLiteral("Andere(30)"));
    EXPECT_EQ(GetInstrumentTypeText(12), QStringLiteral("DIF"));

    // Both 3 and 4 now read "Mm" and the parser returns the first match, so code 4 does not
    // survive the way to text and back in this language.
    EXPECT_EQ(ParseAveragingText(QStringLiteral("Mm")), 3);

    // The plain detection pair reads Averages, the settings pair AVG.
    EXPECT_EQ(GetDetectionText(6), QStringLiteral("Avg"));
    EXPECT_EQ(GetDetectionTextEx(6, 0), QStringLiteral("Mittel"));
    // Each parser knows only the word of its own pair: "Mittel" is unknown to the plain one, and
    // "Avg" to that of the settings.
    EXPECT_EQ(ParseDetectionText(QStringLiteral("Mittel")), 0);
    EXPECT_EQ(ParseDetectionTextEx(QStringLiteral("Mittel")), 6);
    EXPECT_EQ(ParseDetectionTextEx(QStringLiteral("Avg")), 0);
    EXPECT_EQ(GetOrderRangeText(0), QStringLiteral("<prev>"));
    // The parser compares with the current text of PrevValues and gives 0 for it. While that text
    // was empty, an empty string gave 0, as the table above has it; now that it is "<prev>", an
    // empty string is in no list and gives the fallback 4, just as "2-20" does.
    EXPECT_EQ(ParseOrderRangeText(QStringLiteral("<prev>")), 0);
    EXPECT_EQ(ParseOrderRangeText(QString()), 4);
}
