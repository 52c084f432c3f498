#pragma once

#include "core/k220/PhysicalUnit.h"
#include "model/cells/MeasParamBlock.h"

#include <cstdint>

// Typed access to one parameter of a measurement parameter block, for the editors of stored
// set-ups and the conversion of older databases. Each accessor looks at the block's type code
// (offset 0) and reads or writes the word where that type keeps the parameter; for a type
// without it the getter answers a fixed default and the setter changes nothing. The min/max
// types 36, 37 and 39 are addressed at their own records' offsets.

// Averaging type of values or spectra; 1 for the other types.
int32_t GetParamAverageType(const MeasParamBlock& block);
void SetParamAverageType(MeasParamBlock& block, int32_t type);
// 0 for the other types.
int32_t GetParamAveragesCount(const MeasParamBlock& block);
void SetParamAveragesCount(MeasParamBlock& block, int32_t count);
// Selector 0 the first channel, 1 the second of the two-channel types (any other selector: 0
// and nothing written); the one-channel types ignore it. 0 for the other types.
int32_t GetParamSensorPosition(const MeasParamBlock& block, int32_t selector);
void SetParamSensorPosition(MeasParamBlock& block, int32_t position, int32_t selector);
// 0 for the other types.
int32_t GetParamDetectType(const MeasParamBlock& block);
void SetParamDetectType(MeasParamBlock& block, int32_t type);
// Frequencies in Hz; 0 for the other types.
float GetParamEnvFreqMin(const MeasParamBlock& block);
void SetParamEnvFreqMin(MeasParamBlock& block, float hz);
float GetParamEnvFreqMax(const MeasParamBlock& block);
void SetParamEnvFreqMax(MeasParamBlock& block, float hz);
float GetParamFreqMin(const MeasParamBlock& block);
void SetParamFreqMin(MeasParamBlock& block, float hz);
float GetParamFreqMax(const MeasParamBlock& block);
void SetParamFreqMax(MeasParamBlock& block, float hz);
float GetParamBandRange(const MeasParamBlock& block);
void SetParamBandRange(MeasParamBlock& block, float hz);
// 0 for the other types.
int32_t GetParamLines(const MeasParamBlock& block);
void SetParamLines(MeasParamBlock& block, int32_t lines);
// Percent; 0 for the other types.
float GetParamOverlap(const MeasParamBlock& block);
void SetParamOverlap(MeasParamBlock& block, float percent);
// The selector tells the channels of type 22 apart (0 the first, any other the second); 1 for
// the other types.
int32_t GetParamWindowType(const MeasParamBlock& block, int32_t selector);
void SetParamWindowType(MeasParamBlock& block, int32_t type, int32_t selector);
// 4 for the other types.
int32_t GetParamOrderSetting(const MeasParamBlock& block);
void SetParamOrderSetting(MeasParamBlock& block, int32_t orderSet);
// 0 for the other types.
int32_t GetParamFRespResultType(const MeasParamBlock& block);
void SetParamFRespResultType(MeasParamBlock& block, int32_t type);
// The 36 bytes of the unit; the undefined unit for the other types.
k220::PhysicalUnit GetParamUnit(const MeasParamBlock& block);
void SetParamUnit(MeasParamBlock& block, const k220::PhysicalUnit& unit);
// Setters only.
void SetParamDuration(MeasParamBlock& block, float seconds);
void SetParamTrigControl(MeasParamBlock& block, int32_t control);
void SetParamTrigCount(MeasParamBlock& block, int32_t count);
