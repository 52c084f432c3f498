#pragma once

#include "database/DbRecords.h"

#include <QString>

// The one-line description of a sensor: sensitivity, units and offset, axes and ICP of a
// wired sensor ("100 mV/g + 12 mV ICP"), identifier and comment of a wireless one.
QString GetSensorDescriptionText(const SensorRec& sensor);
