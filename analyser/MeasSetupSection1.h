#pragma once

#include "analyser/ChannelSetup.h"
#include "analyser/SmallRecords.h"
#include "analyser/SpeedSource.h"
#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

// The measuring point section of a measurement setup: the point's channel setups, parameters,
// channel flags and extras, speed source and settings, with further sections chained behind it
// (each serves four more inputs) and an optional bump test record.
namespace k220 {

struct MeasPointParams {
    uint32_t recordSize = 64; // not stored
    uint32_t param1 = 1;
    uint32_t param2 = 0;
    uint32_t param3 = 0;
    float param4 = 1.0f;
    uint8_t param5 = 0;
    uint32_t param6 = 3;
    float param7 = 1.0f;
    float param8 = 1.0f;
    uint32_t param9 = 0;
    float param10 = 1.0f;
    uint8_t param11 = 0;
    float param12 = 1.0f;
    float param13 = 0.0f;
    float param14 = FLT_MAX;
    uint8_t param15 = 0;
};

struct ChannelPairFlags {
    uint32_t recordSize = 8;
    uint8_t first = 0;
    uint8_t second = 0;
};

inline constexpr uint32_t ChannelLabelCapacity = 63;

struct ChannelExtraText {
    uint32_t recordSize = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    char16_t label[ChannelLabelCapacity + 1] = {};
    double coefficients[8] = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

struct ChannelExtra {
    uint32_t recordSize = 0;
    uint8_t mode = 2;
    uint8_t option = 0;
    ChannelExtraText text;
};

// The section's values; the owned parts are in MeasSetupSection1.
struct MeasSetupSection1Values {
    uint32_t recordSize = 0;
    uint32_t channelSetupCount = 4;
    ChannelSetup channelSetups[4];
    uint32_t dcChannelSetupCount = 4;
    DcChannelSetup dcChannelSetups[4];
    uint32_t processingOptionsCount = 1;
    ProcessingOptions processingOptions;
    MeasPointParams pointParams;
    ChannelPairFlags channelPairFlags[4];
    ChannelExtra channelExtras[4];
    double setting1 = 0.0;
    uint32_t setting2 = 0;
    uint8_t setting3 = 1;
    uint8_t setting4 = 0;
    uint32_t setting5 = 0;
    uint32_t setting6 = 10;
    UnitValue pointValue;
    uint32_t setting7 = 0;
};

struct MeasSetupSection1 : MeasSetupSection1Values {
    MeasSetupSection1() = default;
    // Deep: the speed source cloned, the chain and the bump test copied.
    MeasSetupSection1(const MeasSetupSection1& other);
    MeasSetupSection1& operator=(const MeasSetupSection1& other);
    MeasSetupSection1(MeasSetupSection1&& other) noexcept = default;
    MeasSetupSection1& operator=(MeasSetupSection1&& other) noexcept;
    // Frees the chain one section after the other.
    ~MeasSetupSection1();

    std::unique_ptr<SpeedSourceParam> speedSource;
    std::unique_ptr<MeasSetupSection1> next;
    std::unique_ptr<BumpTestRecord> bumpTest;
};

MeasSetupSection1& InitMeasSetupSection1(MeasSetupSection1& section);
// The default section, its parts released: what assigning a default-constructed section leaves.
void ResetMeasSetupSection1(MeasSetupSection1& section);
// Releases the bump test, the chain and the speed source.
void FreeMeasSetupSection1(MeasSetupSection1& section);
MeasSetupSection1& CopyMeasSetupSection1(MeasSetupSection1& target, const MeasSetupSection1& source);
void SwapMeasSetupSection1(MeasSetupSection1& a, MeasSetupSection1& b);
// The target takes the source's values and parts; the source is freed.
MeasSetupSection1& MoveMeasSetupSection1(MeasSetupSection1& target, MeasSetupSection1& source);
// The counts and the recordSize stamps, param9 and param10 take no part.
bool MeasSetupSection1Equal(const MeasSetupSection1& a, const MeasSetupSection1& b);

// A chain deeper than MaxRecordNesting sections fails with error 20.
bool ReadMeasSetupSection1(MeasSetupSection1& section, Stream& stream);
// Stores the counts 4, 4 and 1 whatever the section holds.
bool WriteMeasSetupSection1(const MeasSetupSection1& section, Stream& stream);
uint32_t MeasSetupSection1Size(const MeasSetupSection1& section);

bool ReadMeasPointParams(MeasPointParams& params, Stream& stream);
bool WriteMeasPointParams(const MeasPointParams& params, Stream& stream);
bool ReadChannelExtra(ChannelExtra& extra, Stream& stream);
bool WriteChannelExtra(const ChannelExtra& extra, Stream& stream);
bool ReadChannelExtraText(ChannelExtraText& text, Stream& stream);
bool WriteChannelExtraText(const ChannelExtraText& text, Stream& stream);
uint32_t ChannelExtraTextSize(const ChannelExtraText& text);

// The section and every chained one, in order; empty for null.
std::vector<MeasSetupSection1*> CollectSection1Chain(MeasSetupSection1* section);
// n steps along the chain (0: the section itself); null when the chain ends first.
MeasSetupSection1* GetChainedSection1(MeasSetupSection1* section, uint32_t n);
// Exactly n sections counting the first (0 and 1 keep only the first).
void SetSection1ChainLength(MeasSetupSection1& section, uint32_t n);

} // namespace k220
