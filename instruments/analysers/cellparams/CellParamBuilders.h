#pragma once

// The parameters of a new data cell from the measurement definition an analyser used: one
// builder per cell class, each filling the cell's parameter block. False when the definition
// does not fit the class or holds a code out of range; the caller then discards the cell.
#include "analyser/MeasDefinition.h"
#include "model/cells/MeasParamBlock.h"

#include <cstdint>

class CDataCell;

// The sensor position of the cell's measuring point that uses the analyser input channel: 1 on a
// one-dimensional point, 2 or 3 on a two-dimensional one, 4 to 6 on a three-dimensional one,
// 0 when no sensor of the point uses the channel or the parent is no measuring point.
int32_t GetSensorPositionForChannel(const CDataCell* cell, int32_t channel);

// Analyser window code to the cell's window type (0 none).
int32_t WindowCodeToCellWindow(int32_t code);
// Analyser averaging code to the cell's value-average type; false (and 1) for an unknown code.
bool MapAverageCode(int32_t code, int32_t& type);
// Analyser detect code to the cell's detect type; false, and `type` untouched, for an unknown
// code. The inverse of MapCellDetectCode.
bool MapDetectCode(int32_t code, int32_t& type);
// The sampling rate of a band: a positive given rate, else 2.56 times the first of 25, 50, 100,
// ... Hz that is not below the maximum, 65536 above 102400 Hz.
double SampleRateForBand(double frequencyMax, double givenRate);

bool BuildWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildVornicParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildEnvVornicTimeParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildTimeParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildOrderParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildApsParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildPhaseShiftParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildRecordParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildOctaveParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildSoundLevelParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildOrderSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildManualParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildOrbitParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildFullSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildSpeedParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildFRespParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildEnvWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildEnvSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildEnvTimeParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildDcParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildCenterLineParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildSmaxParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildSmaxComplexParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildCepstrumParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildDelvanParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildFilteredOrbitParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildEnvVornicSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildVfdBearingParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildSpecVfdParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
// The classes without parameters of their own: they accept their data type.
bool CheckIrTempSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool CheckUltrasoundSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool CheckThermalImageSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool CheckImageSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
// Density cells: the base type's fields, then the density settings; only an interval of 2 or
// 10 is accepted.
bool BuildDensityWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildDensitySpeedParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildDensityEnvWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildDensityDcParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildDensitySmaxParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
// Min/max cells: their fields and the accumulation duration.
bool BuildMinMaxSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildMinMaxOrderParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildMinMaxEnvSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
bool BuildMinMaxOrderSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block);
