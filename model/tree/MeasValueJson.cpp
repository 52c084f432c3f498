/*
 * Turns one measured value into a JSON reading. Both reading makers first reset the output and
 * write time and quality into it, then attach a data object with one or two components. The time
 * and quality writers only set their own members, so they can also add to an object that already
 * holds others.
 */
#include "model/tree/MeasValueJson.h"

#include "core/FormatString.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"

namespace {

double ComponentOrZero(const MeasValue& value, int code) {
    double v = 0.0;
    // The result of the call decides, so whatever a failed lookup leaves in v is not used.
    return GetMeasValueComponent(value, code, v) ? v : 0.0;
}

void StartReading(Json::Value& out, const MeasValue& value) {
    // Drops members left from an earlier use of out; the writers then turn the null value into an
    // object.
    out = Json::Value();
    WriteReadingTimeJson(value, out);
    WriteReadingQualityJson(value, out);
}

} // namespace

void MakeValueReadingJson(Json::Value& out, const MeasValue& value) {
    StartReading(out, value);
    Json::Value data(Json::objectValue);
    data["value"] = ComponentOrZero(value, 0);
    out["data"] = data;
}

void MakeAmplitudePhaseReadingJson(Json::Value& out, const MeasValue& value) {
    StartReading(out, value);
    Json::Value data(Json::objectValue);
    data["amplitude"] = ComponentOrZero(value, 0);
    data["phase"] = ComponentOrZero(value, 1);
    out["data"] = data;
}

void WriteReadingTimeJson(const MeasValue& value, Json::Value& object) {
    // The zone rules of the value's own date, not today's offset: a winter value sent in
    // summer must not come out an hour off.
    const uint64_t utc = ComputeMeasValueUtc(value);
    SYSTEMTIME st{};
    platform::FileTimeToSystemTime(platform::TicksToFileTime(utc), st);
    // Fields are padded with zeros to a fixed width, so 7 milliseconds end as ".007Z".
    object["createdAtUtc"] = FormatStdString("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", st.wYear, st.wMonth,
                                             st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

void WriteReadingQualityJson(const MeasValue& value, Json::Value& object) {
    if (IsMeasValuePairType(value) && !IsMeasValueValid(value)) {
        object["quality"] = "bad";
        object["qualityReason"] = "phaseerror";
    } else if (HasMeasValueIcpError(value)) {
        object["quality"] = "bad";
        object["qualityReason"] = "icperror";
    } else {
        object["quality"] = "ok";
        object["qualityReason"] = "none";
    }
}
