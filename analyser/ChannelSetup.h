#pragma once

#include "core/k220/PhysicalUnit.h"
#include "core/k220/Stream.h"

#include <cfloat>
#include <cstdint>

// The channel setup records of the measuring point section and the recorder's header: a dynamic
// (vibration) input, a DC (process) input, and the processing options beside them.
namespace k220 {

inline constexpr uint32_t ChannelNameCapacity = 128;

struct ChannelSetup {
    uint32_t size = 212;
    uint32_t channelId = 0;
    uint8_t active = 1;
    float sensitivity = 100.0f; // signal per unit
    float range = FLT_MAX;      // none
    PhysicalUnit unit = UnitG;
    uint8_t selector = 255;
    char name[ChannelNameCapacity + 1] = {}; // ANSI text
    uint32_t optionA = 0;
    uint32_t builtInSensor = 0; // 1: the channel uses a built-in sensor
    uint32_t optionB = 0;
    uint32_t sensorType = 0;   // built-in sensor type 0 to 5
    float calibration = 1.0f;  // factor on a built-in sensor's sensitivity
    uint8_t sensorApplied = 0; // memory only
};

struct DcChannelSetup {
    uint32_t size = 184;
    float gain = 1.0f;
    float offset = 0.0f;
    float range = FLT_MAX;
    PhysicalUnit unit = UnitMillivolt;
    char name[ChannelNameCapacity + 1] = {};
    uint32_t option = 0;
};

struct ProcessingOptions {
    uint32_t size = 48;
    float scale = 1.0f;
    int32_t legacyCount = 1; // always stored as 1; older files kept the count here
    double count = 1.0;
    double fraction = 0.5;
    uint32_t kind = 0;
    double factor = 1.0;
};

void InitChannelSetup(ChannelSetup& setup);
void InitDcChannelSetup(DcChannelSetup& setup);
void InitProcessingOptions(ProcessingOptions& options);

bool ReadChannelSetup(ChannelSetup& setup, Stream& stream);
bool WriteChannelSetup(const ChannelSetup& setup, Stream& stream);
uint32_t ChannelSetupBlockLength(const ChannelSetup& setup);

bool ReadDcChannelSetup(DcChannelSetup& setup, Stream& stream);
bool WriteDcChannelSetup(const DcChannelSetup& setup, Stream& stream);
uint32_t DcChannelSetupBlockLength(const DcChannelSetup& setup);

bool ReadProcessingOptions(ProcessingOptions& options, Stream& stream);
// Stores legacyCount as 1 whatever the record holds.
bool WriteProcessingOptions(const ProcessingOptions& options, Stream& stream);
uint32_t ProcessingOptionsBlockLength();

// channelId and sensorApplied take no part; floats compare as floats.
bool ChannelSetupEquals(const ChannelSetup& a, const ChannelSetup& b);
bool DcChannelSetupEquals(const DcChannelSetup& a, const DcChannelSetup& b);
// legacyCount takes no part; doubles NaN equal to NaN.
bool ProcessingOptionsEquals(const ProcessingOptions& a, const ProcessingOptions& b);

// The unit of a built-in sensor type: 0 to 2 g, 3 Pa, 4 T, 5 Hz, else none.
PhysicalUnit BuiltInSensorUnit(uint32_t sensorType);
// No range for a built-in sensor.
float GetChannelRange(const ChannelSetup& setup);
PhysicalUnit GetChannelUnit(const ChannelSetup& setup);
// Turns a built-in sensor channel into the values the recorder header stores.
void ApplyBuiltInSensor(ChannelSetup& setup);

} // namespace k220
