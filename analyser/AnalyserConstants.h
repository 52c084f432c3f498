#pragma once

#include "core/k220/SharedTexts.h"

#include <cstdint>
#include <map>
#include <string>

// Names, texts and limits that the analyser library defines before the program's main code runs.
namespace k220 {

// ---- Files and folders of an analyser project ----
inline constexpr char16_t DataFolderName[] = u"data";
inline constexpr char16_t ImagesFolderName[] = u"images";
inline constexpr char16_t RecordsFolderName[] = u"records";
inline constexpr char16_t DataFilePattern[] = u"Data_%05d.bin";
inline constexpr char16_t ImageFolderPattern[] = u"Images_%05d";
inline constexpr char16_t RecordFolderPattern[] = u"Records_%05d";
inline constexpr char16_t ReferenceFilePattern[] = u"Ref_%05d.bin";
inline constexpr char16_t ImageFileNamePattern[] = u"%04d_%02d_%02d_%02d_%02d_%02d_%03d";
inline constexpr char16_t LockFileName[] = u"lock";
inline constexpr char16_t ReferencesFileName[] = u"references";
inline constexpr char16_t ScriptFileName[] = u"script";
inline constexpr char16_t ExtendedScriptFileName[] = u"scriptex";
inline constexpr char16_t RecorderDataFileName[] = u"data";
inline constexpr char16_t RecorderHeaderFileName[] = u"header";
inline constexpr char16_t RecorderTailFileName[] = u"tail";
inline constexpr char16_t TextImportFolderName[] = u"data";
// Paths are joined with "/" here; a "\" of a stored path is read as one.
inline constexpr char16_t PathSeparator[] = u"/";

// ---- Signal and axis names ----
inline constexpr char16_t SignalNameReal[] = u"Re";
inline constexpr char16_t SignalNameImaginary[] = u"Im";
inline constexpr char16_t SignalNameCoherence[] = u"Coh";
inline constexpr char16_t SignalNameTin[] = u"Tin";
inline constexpr char16_t SignalNameTout[] = u"Tout";
inline constexpr char16_t SignalNameAin[] = u"Ain";
inline constexpr char16_t SignalNameAout[] = u"Aout";
inline constexpr char16_t AxisNameFrequency[] = u"f";
inline constexpr char16_t AxisNameTime[] = u"t";
inline constexpr char16_t SignalNameAmplitude[] = u"A";
inline constexpr char16_t SignalNamePhase[] = u"P";

// ---- Marker kinds of the motor-current buffer, by kind ----
inline constexpr int32_t MotorMarkerKindCount = 9;
inline constexpr const char16_t* MotorMarkerKindNames[MotorMarkerKindCount] = {
    u"", u"fL", u"fL-fPP", u"fL+fPP", u"fRBPF-3*fL", u"fRBPF-fL", u"fRBPF", u"fRBPF+fL", u"fRBPF+3*fL"};

// The SI prefix symbols are the texts of SiPrefixTable (GetPrefixText: "?" above 12).

// ---- Speed-source kinds: the "type" of a speed source's JSON form ----
const std::map<int32_t, std::string>& SpeedSourceKindNames();

// The gap of the peak analysis texts.
inline constexpr char16_t PeakTextGap[] = u"   ";

// ---- The analyser's capability record ----

// A constant choice list: f32 or i32 values, one pointer set.
struct CapabilityList {
    const float* floats = nullptr;
    const int32_t* ints = nullptr;
    uint32_t length = 0;
};

inline constexpr int32_t CapabilityListCount = 15;

// Field order and defaults as the definition code reads them.
struct AnalyserCapabilities {
    uint8_t bytes[4] = {4, 4, 1, 8};
    uint16_t word1 = 2660;
    uint16_t word2 = 0;
    int32_t int1 = 1;
    int32_t int2 = 16;
    int32_t int3 = 4;
    float floats1[9] = {1.0f, 12800.0f, 1.0f, 10.0f, 500.0f, 25600.0f, 25.0f, 90000.0f, 0.0f};
    float floats2[4] = {5.0f, 12800.0f, 25.0f, 90000.0f};
    int32_t ints1[2] = {0, 0};
    double doubles1[2] = {0.1, 2000.0};
    float floats3[6] = {1.0f, 1.0f, 12800.0f, 0.0f, 90000.0f, 10.0f};
    int32_t ints2[2] = {-100, 100};
    float floats4[2] = {0.01f, 0.1f};
    double double1 = 0.5;
    int32_t int4 = 0;
    uint16_t words[4] = {1, 100, 0, 500};
    // Highest line frequency (Hz) the motor-current analysis accepts.
    float maxLineFrequency = 1000.0f;
    float floats5[3] = {1000.0f, 0.0f, 6400.0f};
    // The search for a multiplier that makes a ratio nearly whole.
    int32_t lowestMultiplier = 4;
    int32_t highestMultiplier = 100000;
    int32_t ints3[4] = {1, 10000, 1, 3600000};
    CapabilityList lists[CapabilityListCount];
};
using AnalyserLimits = AnalyserCapabilities;

// The one instance, filled at start.
const AnalyserCapabilities& GetAnalyserCapabilities();
inline const AnalyserLimits& GetAnalyserLimits() {
    return GetAnalyserCapabilities();
}

} // namespace k220
