#pragma once

// The builders of the kinds that give one value or a small fixed record per measurement, the
// density step after them, and the kinds with hardly any parameters.
#include "instruments/analysers/mapping/SpectrumSetupBuilders.h"

ORVEX_MEAS_BUILDER(BuildWidebandDefinition);
ORVEX_MEAS_BUILDER(BuildEnvelopeWidebandDefinition);
ORVEX_MEAS_BUILDER(BuildDcDefinition);
ORVEX_MEAS_BUILDER(BuildSmaxDefinition);
ORVEX_MEAS_BUILDER(BuildComplexSmaxDefinition);
ORVEX_MEAS_BUILDER(BuildSpeedDefinition);
ORVEX_MEAS_BUILDER(BuildApsDefinition);
ORVEX_MEAS_BUILDER(BuildCentreLineDefinition);
ORVEX_MEAS_BUILDER(BuildPhaseShiftDefinition);
ORVEX_MEAS_BUILDER(BuildSoundLevelDefinition);
ORVEX_MEAS_BUILDER(BuildVfdBearingDefinition);
ORVEX_MEAS_BUILDER(BuildBinaryInputDefinition);
// The manually entered value, the fault-source record, the infrared temperature, the
// ultrasound, the image and the thermal image.
ORVEX_MEAS_BUILDER(BuildManualValueDefinition);
ORVEX_MEAS_BUILDER(BuildDelvanDefinition);
ORVEX_MEAS_BUILDER(BuildIrTemperatureDefinition);
ORVEX_MEAS_BUILDER(BuildUltrasoundDefinition);
ORVEX_MEAS_BUILDER(BuildImageDefinition);
ORVEX_MEAS_BUILDER(BuildThermalImageDefinition);

// Turns the base definition of a density cell into the density definition (data type 34).
bool ApplyDensitySettings(CDataCell* cell, k220::MeasSetupSection2& settings, TransferMessageList& messages);
