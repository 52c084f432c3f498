/*
 * Resets sensor records, reads and writes the optional settings in their JSON parameters, and
 * fills the six channel records of a branch. Readers go through Member and fall back to a default
 * when a member is missing or of the wrong type; writers go through Object, which first makes sure
 * that there is an object to write to. Slots are found by index alone, position 1 at index 0, so
 * the order of the block must not change.
 */
#include "model/tree/SensorSettings.h"

#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cstring>

namespace {

// Null for parameters that are no object as well as for a missing key, so callers need one test.
// The pointer refers into s.JParams and must not be kept across a change to it.
const Json::Value* Member(const SensorRec& s, const char* key) {
    if (!s.JParams.isObject())
        return nullptr;
    return s.JParams.find(key, key + std::strlen(key));
}

Json::Value& Object(SensorRec& s) {
    // Any content that is not an object is replaced, since a keyed write to an array or a text
    // would fail.
    if (!s.JParams.isObject())
        s.JParams = Json::Value(Json::objectValue);
    return s.JParams;
}

const char* AxisKey(int32_t channel) {
    switch (channel) {
    case 1:
        return "wlax2";
    case 2:
        return "wlax3";
    default:
        return "wlaxis";
    }
}

constexpr int32_t kChannelOfPosition[kChannelSensorCount] = {0, 0, 1, 0, 1, 2};

} // namespace

void ResetSensorSettings(SensorRec& s) {
    s.Id = 0;
    s.Name.clear();
    s.Type = 0;
    s.Dimension = 0;
    s.Input = 0;
    s.K = s.K2 = s.K3 = 100.0;
    // DBL_MAX stands for "no offset given"; the sensor description leaves such an offset out.
    s.Q = s.Q2 = s.Q3 = DBL_MAX;
    s.Powering = 1;
    s.Unit = k220::UnitG;
    s.Settling = 0;
    // Other members, such as a comment, survive the reset if the parameters are already an object.
    Object(s)["direction"] = "undef";
}

int32_t GetSensorDimension(const SensorRec& s) {
    return s.Type == 1 ? 2 : s.Dimension;
}

bool GetSensorDirection(const SensorRec& s, int32_t& code) {
    const Json::Value* v = Member(s, "direction");
    if (!v || !v->isString())
        return false;
    const std::string text = v->asString();
    code = text == "radial" ? 2 : text == "axial" ? 3 : 0;
    return true;
}

void SetSensorDirection(SensorRec& s, int32_t code) {
    Object(s)["direction"] = code == 2 ? "radial" : code == 3 ? "axial" : "undef";
}

QString GetSensorComment(const SensorRec& s) {
    const Json::Value* v = Member(s, "comment");
    return v && v->isString() ? QString::fromStdString(v->asString()) : QString();
}

void SetSensorComment(SensorRec& s, const QString& text) {
    Object(s)["comment"] = text.toStdString();
}

uint32_t GetSensorWirelessId(const SensorRec& s) {
    const Json::Value* v = Member(s, "wlid");
    return v && v->isUInt() ? v->asUInt() : 0;
}

void SetSensorWirelessId(SensorRec& s, uint32_t id) {
    Object(s)["wlid"] = id;
}

uint32_t GetSensorWirelessAxis(const SensorRec& s, int32_t channel) {
    const char* key = AxisKey(channel);
    const Json::Value* v = Member(s, key);
    if (v && v->isUInt())
        return v->asUInt() < 3 ? v->asUInt() : 2;
    // Too large for 32 bits, so isUInt refused it, but still an unsigned number: it is limited to
    // 2 like a stored 7.
    if (v && v->isUInt64())
        return 2;
    return channel == 1 ? 1 : channel == 2 ? 2 : 0;
}

void SetSensorWirelessAxis(SensorRec& s, int32_t channel, uint32_t axis) {
    Object(s)[AxisKey(channel)] = axis;
}

bool GetSensorSsFlag(const SensorRec& s) {
    const Json::Value* v = Member(s, "ss");
    if (!v)
        return false;
    if (v->isBool())
        return v->asBool();
    // A number counts as a flag too: 1 is set, 0 is not. A text is not a set flag.
    return v->isNumeric() && v->asDouble() != 0;
}

void SetSensorSsFlag(SensorRec& s) {
    Object(s)["ss"] = true;
}

double GetAxisSensitivity(const SensorRec& s, int32_t axis) {
    if (s.Type == 1 && !GetSensorSsFlag(s))
        return 1.0;
    const int32_t dimension = GetSensorDimension(s);
    // The dimension is one less than the number of axes. With dimension 1, axis 1 gives K2, but
    // axis 2 falls through to K.
    if (axis == 1 && (dimension == 1 || dimension == 2))
        return s.K2;
    if (axis == 2 && dimension == 2)
        return s.K3;
    return s.K;
}

void ResetChannelSensors6(ChannelSensorRec* block) {
    for (int i = 0; i < kChannelSensorCount; ++i) {
        ChannelSensorRec& r = block[i];
        r.ID = 0;
        r.TreePos = i + 1;
        r.Channel = kChannelOfPosition[i];
        r.SensorId = 0;
        ResetSensorSettings(r.Sensor);
        r.Angle = DBL_MAX;
        r.Pos.clear();
    }
}

void InitChannelSensor(ChannelSensorRec& record) {
    record = ChannelSensorRec();
    ResetSensorSettings(record.Sensor);
    // Must follow the reset, which has just put "direction" into the parameters.
    record.Sensor.JParams = Json::Value();
}

void InitChannelSensorArray6(ChannelSensorRec* block) {
    // Fresh records first, because the reset alone would keep old JSON members.
    for (int i = 0; i < kChannelSensorCount; ++i)
        block[i] = ChannelSensorRec();
    ResetChannelSensors6(block);
}

void InitNewBranchChannelSensors(ChannelSensorRec* block) {
    ResetChannelSensors6(block);
    ChannelSensorRec& first = block[0];
    first.Sensor.Type = 0;
    first.Sensor.K = g_UserGlobalSettings.SensorSensitivity;
    first.Sensor.Q = g_UserGlobalSettings.SensorOffset;
    first.Sensor.Powering = g_UserGlobalSettings.SensorPowering;
    first.Sensor.Unit = g_UserGlobalSettings.SensorUnit;
    first.Sensor.Input = 1;
    SetSensorWirelessAxis(first.Sensor, 0, 2);
    first.Angle = DBL_MAX;
    first.Channel = 0;
    struct Place {
        int32_t channel;
        int32_t input;
        int32_t axis;
        bool micrometre;
    };
    // Entry i - 1 belongs to block[i]. Position 5 is block[4] and takes {1, 1, 1, false}: channel
    // 1, input 1, axis 1 and the unit from the user settings.
    static constexpr Place kPlaces[kChannelSensorCount - 1] = {
        {0, 0, 0, true}, {1, 0, 1, true}, {0, 1, 0, false}, {1, 1, 1, false}, {2, 1, 2, false}};
    for (int i = 1; i < kChannelSensorCount; ++i) {
        const Place& p = kPlaces[i - 1];
        ChannelSensorRec& r = block[i];
        r = first; // id and tree position too: the back-ends place a record by its index
        r.Channel = p.channel;
        r.Sensor.Input = p.input;
        // The key depends on the channel: position 3 gets "wlax2" = 1, while the "wlaxis" = 2
        // copied from the first record stays beside it.
        SetSensorWirelessAxis(r.Sensor, p.channel, uint32_t(p.axis));
        if (p.micrometre)
            r.Sensor.Unit = k220::UnitMicrometre;
    }
}

ChannelSensorRec* GetChannelSensorSlot(ChannelSensorRec* block, uint32_t position) {
    if (!block || position < 1 || position > uint32_t(kChannelSensorCount))
        return nullptr;
    return &block[position - 1];
}

const ChannelSensorRec* GetChannelSensorSlot(const ChannelSensorRec* block, uint32_t position) {
    // Without const on the argument this picks the other overload instead of calling itself.
    return GetChannelSensorSlot(const_cast<ChannelSensorRec*>(block), position);
}

int32_t FirstSensorPosition(int32_t branchType) {
    switch (branchType) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 4;
    default:
        // 0 is no valid position, so GetChannelSensorSlot answers it with null.
        return 0;
    }
}
