#pragma once

#include <json/value.h>

#include <cstdint>

struct ChannelSensorRec;
struct TreeNoteRec;

// The advisor's entry of one channel of a measuring point (channel index 0 to 2): an object
// with "channel", "angle", "unit", "sensitivity", "offset" and "direction" for a sensor id of
// -1 or 1 to 2147483646, JSON null for any other id.
Json::Value ChannelSensorToJson(const ChannelSensorRec& record, int32_t channelIndex);
// The advisor's entry of a tree note: time, text and failure data.
Json::Value TreeNoteToJson(const TreeNoteRec& note);
