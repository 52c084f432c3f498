/*
 * Transfers one sensor of a measuring point into the channel tables of the point settings. The
 * channel number selects a module record in the chain and one of its four slots; the sensor's
 * input then decides whether the AC record, the DC record or both are filled. Type 0 sensors take
 * their factors from the axis that belongs to the position key, type 1 sensors fill the AC record
 * with wireless data, and other types add no sensor data. The name is looked up in the database
 * last, for the records still marked for writing.
 */
#include "instruments/analysers/mapping/ChannelSensorSetup.h"

#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "instruments/analysers/mapping/MappingRules.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeItem.h"

#include <QByteArray>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

namespace {

// The limit counts UTF-8 bytes and not characters, so a name with umlauts holds fewer than 127
// letters.
constexpr int kNameBytes = 127;

// Picks K, K2 or K3 (or Q, Q2, Q3) by the axes code and the axis.
double ByAxis(int32_t axesCode, int32_t axis, double first, double second, double third) {
    // An axis that the code doesn't cover falls back to the first value: code 1 with axis 2 gives
    // the first, and any code other than 1 or 2 ignores the axis.
    if (axesCode == 1)
        return axis == 1 ? second : first;
    if (axesCode == 2)
        return axis == 1 ? second : axis == 2 ? third : first;
    return first;
}

// The UTF-8 name cut at the last whole character within the byte limit.
QByteArray CutUtf8(const QString& name) {
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kNameBytes)
        return bytes;
    // This index is the first byte to be dropped. If a two-byte character occupies bytes 126 and
    // 127, byte 127 is a continuation byte, so the end moves to 126 and the whole character goes.
    int end = kNameBytes;
    // Step back over continuation bytes to the lead byte of the character that does not fit.
    while (end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// Clearing the whole field first removes the rest of a longer old name and provides the
// terminating zero. This relies on ChannelNameCapacity being at least kNameBytes.
void CopyName(char* target, const QByteArray& name) {
    std::memset(target, 0, k220::ChannelNameCapacity + 1);
    std::memcpy(target, name.constData(), size_t(std::min<qsizetype>(name.size(), kNameBytes)));
}

} // namespace

// A wireless sensor without its own factor counts as 1.0; with one, it is treated as having three
// axes whatever its dimension says.
double GetSensorSensitivity(const SensorRec& sensor, int32_t axis) {
    const bool wireless = sensor.Type == 1;
    if (wireless && !GetSensorSsFlag(sensor))
        return 1.0;
    return ByAxis(wireless ? 2 : sensor.Dimension, axis, sensor.K, sensor.K2, sensor.K3);
}

// May return DBL_MAX for a sensor without an offset, so callers have to test for it before using
// the value.
double GetSensorOffset(const SensorRec& sensor, int32_t axis) {
    return ByAxis(sensor.Type == 1 ? 2 : sensor.Dimension, axis, sensor.Q, sensor.Q2, sensor.Q3);
}

bool ApplyChannelSensor(const ChannelSensorRec& sensor, int32_t positionKey, const I_TreeItem* point,
                        k220::MeasSetupSection1& pointSettings, int32_t moduleCount, int32_t instrumentType,
                        QString& message) {
    message.clear();
    const SensorRec& s = sensor.Sensor;
    bool writeAc = s.Input == 0 || s.Input == 1;
    bool writeDc = s.Input == 0 || s.Input == 2;

    // Four channels make a module: channel 6 gives slot 2 of module 1. A module number beyond the
    // last one is held at the last, and the slot stays the same.
    const uint32_t e = uint32_t(sensor.Channel) & 3u;
    const uint32_t lastModule = moduleCount > 1 ? uint32_t(moduleCount - 1) : 0u;
    const uint32_t m = std::min(uint32_t(sensor.Channel) / 4u, lastModule);
    k220::MeasSetupSection1* module = &pointSettings;
    if (m >= 1) {
        // The chain is lengthened to the module, never shortened.
        if (k220::CollectSection1Chain(&pointSettings).size() < m + 1)
            k220::SetSection1ChainLength(pointSettings, m + 1);
        module = k220::GetChainedSection1(&pointSettings, m);
        if (!module)
            return false;
    }
    // The references are taken only after the chain has been lengthened, so they refer to the
    // module that was finally chosen.
    k220::ChannelSetup& ac = module->channelSetups[e];
    k220::DcChannelSetup& dc = module->dcChannelSetups[e];

    int32_t settling = point ? GetSensorSettling(point) : 0;
    settling = std::clamp(settling, 0, 1000);
    // The module keeps the longest settling of its sensors: 200 and 500 leave 500 in either order.
    // The clamp above also keeps a negative value from becoming a huge unsigned one.
    if (uint32_t(settling) > module->setting2)
        module->setting2 = uint32_t(settling);

    const uint32_t positionCode = positionKey >= 2 && positionKey <= 6 ? uint32_t(positionKey - 1) : 0u;
    if (writeAc)
        ac.optionA = positionCode;
    if (writeDc)
        dc.option = positionCode;

    const float angle = DoubleToFloatSafe(sensor.Angle);
    if (s.Type == 0) {
        // Positions 3 and 5 use the second axis, 6 the third and all others the first. A
        // three-axis sensor at position 5 therefore takes K2 and Q2.
        const int32_t axis = positionKey == 3 || positionKey == 5 ? 1 : positionKey == 6 ? 2 : 0;
        const float sensitivity = DoubleToFloatSafe(GetSensorSensitivity(s, axis));
        if (writeAc) {
            ac.range = angle;
            ac.active = s.Powering == 1 ? 1 : 0;
            ac.sensitivity = sensitivity;
            ac.unit = s.Unit;
        }
        if (writeDc) {
            dc.range = angle;
            dc.gain = sensitivity;
            dc.unit = s.Unit;
            const double offset = GetSensorOffset(s, axis);
            // DBL_MAX means that the sensor has no offset, and 0 is stored instead. A real offset
            // also sets the AC selector to this slot, provided the AC record is written too.
            if (offset != DBL_MAX) {
                dc.offset = DoubleToFloatSafe(offset);
                if (writeAc)
                    ac.selector = uint8_t(e);
            } else {
                dc.offset = 0.0f;
            }
        }
    } else if (s.Type == 1) {
        if (instrumentType != kInstrZemo5 && instrumentType != kInstrVirtualUnit) {
            message = QStringLiteral("Wireless supported only on Zemo5");
            return false;
        }
        // From here on the sensor's input no longer counts: the name step below must go to the AC
        // record alone.
        writeAc = true;
        writeDc = false;
        ac.builtInSensor = 1;
        ac.optionB = GetSensorWirelessId(s);
        ac.calibration = 1.0f;
        const bool ownFactor = GetSensorSsFlag(s);
        if (positionKey == 2 || positionKey == 3) {
            // The message makes the function return false at the end, but the record is still
            // filled completely.
            message = QStringLiteral("Wireless - 2D point not supported");
            ac.sensorType = positionKey == 2 ? 2 : 1;
            if (ownFactor)
                ac.calibration = DoubleToFloatSafe(s.K);
        } else if (positionKey == 1 || (positionKey >= 4 && positionKey <= 6)) {
            const uint32_t a = GetSensorWirelessAxis(s, 0);
            ac.sensorType = a == 0 ? 2 : a == 1 ? 1 : 0;
            if (ownFactor)
                ac.calibration = DoubleToFloatSafe(s.K);
        } else {
            message = FormatString("Wireless - %d ?  point type", positionKey);
        }
        ac.range = angle;
        ac.unit = mapping::kUnitG;
    } else {
        writeAc = false;
        writeDc = false;
    }

    // The name needs a usable sensor number, a point with a database and a record that is still
    // marked. If the lookup fails, the old name stays and the result is not affected.
    if (sensor.SensorId >= 1 && sensor.SensorId <= INT_MAX - 1 && point && (writeAc || writeDc)) {
        const I_DB_TreeItem* item = point->AsDbItem();
        I_Db* db = item ? item->GetDb() : nullptr;
        SensorRec entry;
        if (db && db->FindSensorCopy(sensor.SensorId, entry)) {
            const QByteArray name = CutUtf8(entry.Name);
            if (writeAc)
                CopyName(ac.name, name);
            if (writeDc)
                CopyName(dc.name, name);
        }
    }
    return message.isEmpty();
}
