#pragma once

#include "database/DbRecords.h"

#include <QString>

#include <cstdint>

// The sensor settings of the catalogue and of every channel: their reset state, the
// effective dimension and the members of their JSON parameters ("direction", "comment",
// "wlid", "wlaxis"/"wlax2"/"wlax3", "ss"), and the block of six channel sensors of a branch.

// The name the sensor dialogs give the record.
using SensorSettings = SensorRec;

// Everything to the reset values; of the JSON only "direction" is set ("undef").
void ResetSensorSettings(SensorRec& s);
// 2 for a type-1 sensor, else the stored dimension.
int32_t GetSensorDimension(const SensorRec& s);

// False when "direction" is missing or no text; else 2 radial, 3 axial, 0 anything else.
bool GetSensorDirection(const SensorRec& s, int32_t& code);
void SetSensorDirection(SensorRec& s, int32_t code);
QString GetSensorComment(const SensorRec& s);
void SetSensorComment(SensorRec& s, const QString& text);
// 0 unless the member holds an unsigned 32-bit value.
uint32_t GetSensorWirelessId(const SensorRec& s);
void SetSensorWirelessId(SensorRec& s, uint32_t id);
// The wireless axis of channel 0, 1 or 2 ("wlaxis", "wlax2", "wlax3"; any other channel
// reads "wlaxis"): below 3 as stored, 2 for a larger one, the channel's own default 0, 1
// or 2 when missing or no unsigned integer.
uint32_t GetSensorWirelessAxis(const SensorRec& s, int32_t channel);
void SetSensorWirelessAxis(SensorRec& s, int32_t channel, uint32_t axis);
bool GetSensorSsFlag(const SensorRec& s);
// Sets the flag; it cannot be cleared here.
void SetSensorSsFlag(SensorRec& s);
// The sensitivity of axis 0, 1 or 2: 1.0 for a wireless sensor until "ss" says its three
// sensitivities were given; else K2 and K3 for the second and third axis where the sensor
// has them, K for every other case.
double GetAxisSensitivity(const SensorRec& s, int32_t axis);

// --- The block of six channel sensors: positions 1 (1D), 2-3 (2D), 4-6 (3D) ---

inline constexpr int kChannelSensorCount = 6;

// One record with no position, no sensor, default settings with null JSON parameters and no
// angle.
void InitChannelSensor(ChannelSensorRec& record);
// Id 0, positions 1 to 6 with their channels, no sensor, settings reset, no angle or text.
void ResetChannelSensors6(ChannelSensorRec* block);
// The six records in the reset state with their default positions.
void InitChannelSensorArray6(ChannelSensorRec* block);
// The default block of a new branch: position 1 from the settings' "Sensor_Def" (input 1,
// wireless axis 2), the others copies of it with the channel, input, axis and unit of
// their place.
void InitNewBranchChannelSensors(ChannelSensorRec* block);
// The record of a position 1 to 6, null for any other.
ChannelSensorRec* GetChannelSensorSlot(ChannelSensorRec* block, uint32_t position);
const ChannelSensorRec* GetChannelSensorSlot(const ChannelSensorRec* block, uint32_t position);
// The first position of a measuring point of that branch type (3, 4, 5); 0 for others.
int32_t FirstSensorPosition(int32_t branchType);
