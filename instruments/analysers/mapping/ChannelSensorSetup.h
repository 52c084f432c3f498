#pragma once

// The channel table of the point settings from the sensors of a measuring point.
#include "analyser/MeasSetupSection1.h"
#include "database/DbRecords.h"

#include <QString>

#include <cstdint>

class I_TreeItem;

// Writes one channel sensor at the position key into the module record of its input (the chain
// of the point settings grows to that module, at most moduleCount records). The message tells
// what did not fit the instrument or the point; true when it stays empty.
bool ApplyChannelSensor(const ChannelSensorRec& sensor, int32_t positionKey, const I_TreeItem* point,
                        k220::MeasSetupSection1& pointSettings, int32_t moduleCount, int32_t instrumentType,
                        QString& message);

// The sensitivity and the offset of the sensor's axis 0 to 2.
double GetSensorSensitivity(const SensorRec& sensor, int32_t axis);
double GetSensorOffset(const SensorRec& sensor, int32_t axis);

// The name the online units know it by.
inline bool MapSensorToChannel(const ChannelSensorRec& sensor, int32_t positionKey, const I_TreeItem* point,
                               k220::MeasSetupSection1& pointSettings, int32_t moduleCount,
                               int32_t instrumentType, QString& message) {
    return ApplyChannelSensor(sensor, positionKey, point, pointSettings, moduleCount, instrumentType,
                              message);
}
