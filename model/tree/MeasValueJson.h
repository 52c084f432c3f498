#pragma once

#include <json/value.h>

struct MeasValue;

// One stored value as a reading of the cloud workspace: "createdAtUtc", "quality",
// "qualityReason" and "data".

// "data" holds {"value": main value}; 0.0 for a value without one.
void MakeValueReadingJson(Json::Value& out, const MeasValue& value);
// "data" holds {"amplitude": main value, "phase": second value}; each 0.0 when missing.
void MakeAmplitudePhaseReadingJson(Json::Value& out, const MeasValue& value);
// The stored UTC time, else the local time converted with the zone rules in force at that
// time (the local time itself when it does not convert), as "2024-01-15T09:00:00.250Z".
void WriteReadingTimeJson(const MeasValue& value, Json::Value& object);
// "bad"/"phaseerror" for an invalid pair value, else "bad"/"icperror" with the sensor error
// flag, else "ok"/"none".
void WriteReadingQualityJson(const MeasValue& value, Json::Value& object);

// The name the static value functions know the single-value reading by.
inline void GetMeasValueCloudJson(Json::Value& out, const MeasValue& value) {
    MakeValueReadingJson(out, value);
}
