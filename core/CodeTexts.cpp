/*
 * Turns small integer codes into display texts and texts back into codes by walking constant
 * tables of code and text pairs. A display function looks its code up with Find, often by way of
 * TextOf, and has a fallback text of its own; the table-based parse functions go through CodeOf,
 * where the first row with an equal text wins. The rows hold addresses of catalogue strings, not
 * copies, so a text shown earlier may no longer parse once the catalogue has changed. Where
 * showing and parsing need different rows or another order, a kind has two tables, and a new code
 * has to be considered for both.
 */
#include "core/CodeTexts.h"

#include "core/FormatString.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrInstrType.h"
#include "core/texts/StrTreeSensorsDlg.h"

#include <span>

namespace {

// One code and its text: a catalogue member, read when it is used, or a fixed text.
struct CodeText {
    int32_t code;
    // Not owned. Null makes the row use the fixed text, so a row must set one of the two.
    const QString* member = nullptr;
    const char16_t* fixed = nullptr;

    // The whole text must match, with no trimming or case folding. The view measures the fixed
    // text up to its terminating zero, so fixed must not be null when member is.
    bool Equals(const QString& text) const { return member ? text == *member : text == QStringView(fixed); }
    // Returns a string of its own, so a later change of the catalogue leaves texts already handed
    // out as they were.
    QString Text() const { return member ? *member : QString::fromUtf16(fixed); }
};

using CodeList = std::span<const CodeText>;

// The first row of a table with that code, or null.
template <class Row> const Row* Find(int32_t code, std::span<const Row> list) {
    // A plain scan by the code field: rows need not be sorted or free of gaps, and of two rows
    // with one code the first is used.
    for (const Row& row : list) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

QString TextOf(int32_t code, CodeList list, const QString& fallback) {
    // The row type is deduced here because list is already a span; callers that pass a bare array
    // have to name it, as in Find<CodeText>.
    const CodeText* c = Find(code, list);
    return c ? c->Text() : fallback;
}

// The code of the first text of the list equal to text, in list order.
int32_t CodeOf(const QString& text, CodeList list, int32_t fallback) {
    // Row order matters when the catalogue gives two members the same text: the earlier row then
    // decides the code.
    for (const CodeText& c : list) {
        if (c.Equals(text))
            return c.code;
    }
    return fallback;
}

// The tables below take member addresses through these references at compile time. No string is
// read then, so the tables do not depend on when the catalogues are constructed or filled.
constexpr const strCommon& common = g_strCommon;
constexpr const strInstrType& instr = g_strInstrType;
constexpr const strChannelSensors& sensors = g_strChannelSensors;

// Code 6 shows Averages here but AVG in the Ex table, and the two parse tables differ in the same
// way, so a text should be parsed by the function that matches the one that produced it.
constexpr CodeText kDetections[] = {
    {0, &common.Undefined},      {1, &common.RMS},   {2, &common.ZeroPeak},
    {3, &common.PeakPeak},       {4, &common.Crest}, {5, &common.Kurtosis},
    {6, &common.Averages},       {7, &common.MAX},   {8, &common.ScaledZeroPeak},
    {9, &common.ScaledPeakPeak},
};
// Measurement settings know no "max" detection (7).
constexpr CodeText kDetectionsEx[] = {
    {1, &common.RMS},      {2, &common.ZeroPeak}, {3, &common.PeakPeak},       {4, &common.Crest},
    {5, &common.Kurtosis}, {6, &common.AVG},      {8, &common.ScaledZeroPeak}, {9, &common.ScaledPeakPeak},
};
constexpr CodeText kDetectionParse[] = {
    {1, &common.RMS},      {2, &common.ZeroPeak}, {3, &common.PeakPeak}, {4, &common.Crest},
    {5, &common.Kurtosis}, {6, &common.Averages}, {7, &common.MAX},
};
// Codes 2 and 3 each have two rows, plain and true peak, so either wording leads back to the same
// code.
constexpr CodeText kDetectionParseEx[] = {
    {1, &common.RMS},
    {2, &common.ZeroPeak},
    {3, &common.PeakPeak},
    {2, &common.TrueZeroPeak},
    {3, &common.TruePeakPeak},
    {8, &common.ScaledZeroPeak},
    {9, &common.ScaledPeakPeak},
    {4, &common.Crest},
    {5, &common.Kurtosis},
    {6, &common.AVG},
};

constexpr CodeText kAveragings[] = {
    {1, &common.AverLin}, {2, &common.AverPH},     {3, &common.AverMin},
    {4, &common.AverMax}, {5, &common.AverMedian}, {6, &common.AverTimeSynchro},
};

constexpr CodeText kChannels[] = {
    {1, &sensors.Channel_1D},   {2, &sensors.Channel_2D_A}, {3, &sensors.Channel_2D_B},
    {4, &sensors.Channel_3D_X}, {5, &sensors.Channel_3D_Y}, {6, &sensors.Channel_3D_Z},
};

constexpr CodeText kComponents[] = {
    {0, &common.Component_ACDC},
    {1, &common.Component_AC},
    {2, &common.Component_DC},
};

// There is no row for 2, so that code takes the caller's fallback.
constexpr CodeText kFailureTypes[] = {
    {1, &common.None2},        {3, &common.Unbalance},    {4, &common.Looseness},
    {5, &common.Misalignment}, {6, &common.ReadingError},
};

constexpr CodeText kFRespResults[] = {
    {1, &common.FRespResult_H1},
    {2, &common.FRespResult_H2},
    {3, &common.FRespResult_H3},
    {4, &common.FRespResult_PAS},
};

constexpr CodeText kInstrumentTypes[] = {
    {0, &common.Undefined},   {1, &instr.K350_M},         {2, &instr.K220},
    {3, &instr.K210_OLD},     {4, &instr.K120},           {5, &instr.T400},
    {6, &instr.K210_NEW},     {7, &instr.T500},           {8, &instr.K360},
    {9, &instr.OPCUA_Ostrel}, {10, &instr.T600},          {11, &instr.OPCDA_DAZ6000},
    {12, &instr.DIF},         {13, &instr.OPCDA_GENERIC}, {14, &instr.OPCUA_GENERIC},
    {15, &instr.Zemo5},       {16, &instr.VirtualUnit},   {17, &instr.CTC},
    {18, &instr.Nimbet},
};
// T600 (10) is not in the list: its name gives 0.
constexpr CodeText kInstrumentTypeParse[] = {
    {1, &instr.K350_M},         {8, &instr.K360},     {2, &instr.K220},
    {6, &instr.K210_NEW},       {3, &instr.K210_OLD}, {4, &instr.K120},
    {5, &instr.T400},           {7, &instr.T500},     {9, &instr.OPCUA_Ostrel},
    {11, &instr.OPCDA_DAZ6000}, {12, &instr.DIF},     {13, &instr.OPCDA_GENERIC},
    {14, &instr.OPCUA_GENERIC}, {15, &instr.Zemo5},   {16, &instr.VirtualUnit},
    {17, &instr.CTC},           {18, &instr.Nimbet},
};

// These texts are literals, so they stay the same in every language.
constexpr CodeText kOrderRanges[] = {
    {1, nullptr, u"1/2, 1-5"},
    {2, nullptr, u"1-5"},
    {3, nullptr, u"1/2, 1-10"},
    {4, nullptr, u"1-10"},
};
// The same pairs as above in reverse. Since whole texts are compared, "1-10" cannot match the row
// "1/2, 1-10".
constexpr CodeText kOrderRangeParse[] = {
    {4, nullptr, u"1-10"},
    {3, nullptr, u"1/2, 1-10"},
    {2, nullptr, u"1-5"},
    {1, nullptr, u"1/2, 1-5"},
};

constexpr CodeText kQuantifiers[] = {
    {1, &common.TOT},
    {2, &common.MAX},
};

constexpr CodeText kFftWindows[] = {
    {1, &common.WT_Rect},        {2, &common.WT_Hanning}, {3, &common.WT_Transient},
    {4, &common.WT_Exponential}, {5, &common.WT_FlatTop},
};
// Hanning comes before the rectangular window, so it wins should both have the same text in the
// catalogue.
constexpr CodeText kFftWindowParse[] = {
    {2, &common.WT_Hanning},     {1, &common.WT_Rect},    {3, &common.WT_Transient},
    {4, &common.WT_Exponential}, {5, &common.WT_FlatTop},
};

// The long and the short name of each data-cell type code.
struct DataTypeNames {
    int32_t code;
    const QString* name;
    const QString* shortName;
};

constexpr const strDataType& types = g_strDataType;

// Rows are found by their code, not by their position. Type 25 names one member twice because it
// has no separate short text.
constexpr DataTypeNames kDataTypes[] = {
    {0, &types.Undef, &types.ShortUndef},
    {1, &types.Wideband, &types.ShortWideband},
    {2, &types.Env_Wideband, &types.ShortEnv_Wideband},
    {3, &types.Manual, &types.ShortManual},
    {4, &types.DC, &types.ShortDC},
    {5, &types.SMAX, &types.ShortSMAX},
    {6, &types.Speed, &types.ShortSpeed},
    {7, &types.Spec, &types.ShortSpec},
    {8, &types.Env_Spec, &types.ShortEnv_Spec},
    {9, &types.Time, &types.ShortTime},
    {10, &types.Env_Time, &types.ShortEnv_Time},
    {11, &types.SpeedProc, &types.ShortSpeedProc},
    {12, &types.Orbit, &types.ShortOrbit},
    {13, &types.Order, &types.ShortOrder},
    {14, &types.APS, &types.ShortAPS},
    {15, &types.Vornic, &types.ShortVornic},
    {16, &types.Record, &types.ShortRecord},
    {17, &types.Centerline, &types.ShortCenterline},
    {18, &types.PhaseShift, &types.ShortPhaseShift},
    {19, &types.Image, &types.ShortImage},
    {20, &types.BinaryInput, &types.ShortBinaryInput},
    {21, &types.Balancing, &types.ShortBalancing},
    {22, &types.FResp, &types.ShortFResp},
    {23, &types.Delvan, &types.ShortDelvan},
    {24, &types.IRTemp, &types.ShortIRTemp},
    {25, &types.Txt, &types.Txt},
    {26, &types.Ultrasound, &types.ShortUltrasound},
    {27, &types.FO, &types.ShortFO},
    {28, &types.Eccentricity, &types.ShortEccentricity},
    {29, &types.OrderSpec, &types.ShortOrderSpec},
    {30, &types.OctaveSpec, &types.ShortOctaveSpec},
    {31, &types.IRImage, &types.ShortIRImage},
    {32, &types.File, &types.ShortFile},
    {33, &types.SoundLevel, &types.ShortSoundLevel},
    {34, &types.SMAXComplex, &types.ShortSMAXComplex},
    {35, &types.Density_Wideband, &types.ShortDensity_Wideband},
    {36, &types.MinMax_Spec, &types.ShortMinMax_Spec},
    {37, &types.MinMax_DemodSpec, &types.ShortMinMax_DemodSpec},
    {38, &types.MinMax_OrderSpec, &types.ShortMinMax_OrderSpec},
    {39, &types.MinMax_Orders, &types.ShortMinMax_Orders},
    {40, &types.Density_EnvWideband, &types.ShortDensity_EnvWideband},
    {41, &types.Density_Speed, &types.ShortDensity_Speed},
    {42, &types.Density_SMAX, &types.ShortDensity_SMAX},
    {43, &types.Density_DC, &types.ShortDensity_DC},
    {44, &types.VornicETime, &types.ShortVornicETime},
    {45, &types.VornicESpec, &types.ShortVornicESpec},
    {46, &types.Eccentricity_Ostrel, &types.ShortEccentricity_Ostrel},
    {47, &types.Cepstrum, &types.ShortCepstrum},
    {48, &types.VFDBearing, &types.ShortVFDBearing},
    {49, &types.VFDBearing_Spec, &types.ShortVFDBearing_Spec},
    {50, &types.Full_Spec, &types.ShortFull_Spec},
};

// The name of the type the member selects: "---" for -1, the "unknown" name for a code outside the table.
QString DataTypeName(int32_t dataType, const QString* DataTypeNames::*name) {
    // Handled before the lookup because the table has no row for -1, which would otherwise come
    // out as the unknown name.
    if (dataType == -1)
        return QStringLiteral("---");
    const DataTypeNames* n = Find<DataTypeNames>(dataType, kDataTypes);
    // The member pointer picks the column and the second dereference reads the string: code 7 with
    // shortName gives the current ShortSpec text.
    return n ? *(n->*name) : types.Unknown;
}

} // namespace

QString GetDetectionText(int32_t detection) {
    return TextOf(detection, kDetections, QStringLiteral("-"));
}

QString GetDetectionTextEx(int32_t detection, int32_t truePeak) {
    // The flag must be tested before the table, whose rows for 2 and 3 hold the plain peak texts.
    // It has no effect on other codes, the scaled 8 and 9 included.
    if (truePeak != 0 && detection == 2)
        return common.TrueZeroPeak;
    if (truePeak != 0 && detection == 3)
        return common.TruePeakPeak;
    return TextOf(detection, kDetectionsEx, common.DetectUndef);
}

int32_t ParseDetectionText(QString text) {
    return CodeOf(text, kDetectionParse, 0);
}

// The true-peak flag is not reported: the TrueZeroPeak text gives 2 just as the ZeroPeak text
// does, so a caller that needs the flag must get it elsewhere.
int32_t ParseDetectionTextEx(QString text) {
    return CodeOf(text, kDetectionParseEx, 0);
}

QString GetAveragingText(int32_t averaging) {
    return TextOf(averaging, kAveragings, common.AverLin);
}

// The fallback matches that of GetAveragingText, so an unknown code such as 0 is shown as linear
// and parses back as 1, not 0.
int32_t ParseAveragingText(QString text) {
    return CodeOf(text, kAveragings, 1);
}

QString GetChannelText(int32_t channel, int32_t withNumber) {
    // Uses Find directly, since the fallback depends on withNumber and is formatted only when no
    // row fits: channel 7 gives "ch:7" with the flag set.
    if (const CodeText* c = Find<CodeText>(channel, kChannels))
        return c->Text();
    return withNumber != 0 ? FormatString(u"ch:%d", channel) : common.PrevValues;
}

// No number is read out of the text, so "ch:7" does not lead back to 7 but falls through to 0.
int32_t ParseChannelText(QString text) {
    return CodeOf(text, kChannels, 0);
}

QString GetComponentText(int32_t component) {
    return TextOf(component, kComponents, common.Component_ACDC);
}

// Failure is -1 because 0 is a real code here, AC+DC.
int32_t ParseComponentText(QString text) {
    return CodeOf(text, kComponents, -1);
}

QString GetDataTypeText(int32_t dataType) {
    return DataTypeName(dataType, &DataTypeNames::name);
}

QString GetDataTypeShortText(int32_t dataType) {
    return DataTypeName(dataType, &DataTypeNames::shortName);
}

QString GetFailureTypeText(int32_t failureType) {
    return TextOf(failureType, kFailureTypes, QString());
}

QString GetFRespResultText(int32_t result) {
    return TextOf(result, kFRespResults, common.PrevValues);
}

// 0 is not a code of the table, so it can stand for no result, which is also what the "previous
// values" text gives.
int32_t ParseFRespResultText(QString text) {
    return CodeOf(text, kFRespResults, 0);
}

QString GetInstrumentTypeText(int32_t instrumentType) {
    if (const CodeText* c = Find<CodeText>(instrumentType, kInstrumentTypes))
        return c->Text();
    // The code is kept in the text, so an unknown type 25 shows as the Other text followed by
    // "(25)". ParseInstrumentTypeText does not read that number back.
    return FormatString(u"%s(%d)", common.Other, instrumentType);
}

// The text for undefined has no row of its own and reaches its code 0 through the fallback.
int32_t ParseInstrumentTypeText(QString text) {
    return CodeOf(text, kInstrumentTypeParse, 0);
}

QString GetOrderRangeText(int32_t orderRange) {
    return TextOf(orderRange, kOrderRanges, common.PrevValues);
}

int32_t ParseOrderRangeText(QString text) {
    // Must come before the table lookup, whose fallback is 4: without it, the text shown for an
    // unset range would come back as "1-10".
    if (text == common.PrevValues)
        return 0;
    return CodeOf(text, kOrderRangeParse, 4);
}

QString GetQuantifierTypeText(int32_t quantifier) {
    return TextOf(quantifier, kQuantifiers, common.PrevValues);
}

QString GetFftWindowText(int32_t window) {
    return TextOf(window, kFftWindows, common.WT_Rect);
}

int32_t ParseFftWindowText(QString text) {
    return CodeOf(text, kFftWindowParse, 1);
}

int32_t ParseSensorDirectionText(QString text) {
    // Without this exit an empty input would equal a catalogue text that is itself empty and be
    // taken for a direction.
    if (text.isEmpty())
        return 0;
    const QString lower = text.toLower();
    // Both sides are lowered, so the case used in the catalogue does not matter either. Radial is
    // tested first and wins if both directions have the same text.
    if (lower == g_strTreeSensorsDlg.Radial.toLower())
        return 2;
    if (lower == g_strTreeSensorsDlg.Axial.toLower())
        return 3;
    // Stored directions may still hold the English word under a translation.
    if (lower == QLatin1String("axial"))
        return 3;
    return 0;
}
