#pragma once

#include "database/DbRecords.h"

#include <QString>

// The one-line description of a sensor: sensitivity, units and offset, axes and ICP of a
// wired sensor ("100 mV/g + 12 mV ICP"), identifier and comment of a wireless one.
QString GetSensorDescriptionText(const SensorRec& sensor);
// The name the sensor list uses.
inline QString FormatSensorSummary(const SensorRec& sensor) {
    return GetSensorDescriptionText(sensor);
}

// "On" for powering 1, "Off" for any other value.
QString GetIcpText(int32_t powering);
// "AC" for 1, "DC" for 2, "AC+DC Gap" for any other input coupling.
QString GetSensorInputText(int32_t input);
