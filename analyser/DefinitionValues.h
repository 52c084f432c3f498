#pragma once

#include "analyser/MeasDefinition.h"
#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <utility>

// Values that follow from a measurement definition: sample counts, axes, durations. The fields
// they read, by data type (offsets from the definition's start):
// - samples: the layout's count field of the time kinds 2, 3, 7, 8, 14, 47 (55 has none);
//   lines: the layout's lines field of the spectral kinds 4, 5, 11, 13, 22, 29, 48, 49, 54.
// - sample rate: float 24 for 7, 8, 47, 50, 51; for 2, 3, 55 the given rate float 84 when
//   positive, else SampleRateForBand of the maximum float 88; for 14 SampleRateForBand of
//   float 24.
// - span: float 24 for 4, 5, 11, 22, 54; float 32 for 13; float 72 for 29 (the maximum order,
//   float 68, gives its order axis); float 24 is the sampling rate of 48 and 49.
// - zoom start: float 20 for 4, 5 and 54.
// Type 35 reads the fields of its inner type (one level); 34 has no axis.
namespace k220 {

// The sampling rate the analyser picks for a frequency maximum: the given rate when positive,
// else 2.56 x the first of 25, 50, ... 102400 not below the maximum, 65536 above that.
double SampleRateForBand(double frequencyMaximum, double givenRate);

// Samples per record. 1 for 34, the inner type's count for 35.
uint32_t GetDefinitionSampleCount(const MeasDefinition& definition);
// The FFT block of a line count: 64 for up to 25 lines, doubling with the lines up to 2097152
// for 819200 lines, 8388608 beyond.
int32_t GetFftSize(int32_t lines);
// Seconds per time sample; 1 for a type without a time axis.
double GetSampleIntervalOf(const MeasDefinition& definition);
// (step, start) of the sample axis; (1, 0) for a type without one.
std::pair<double, double> GetAbscissaStepOf(const MeasDefinition& definition);
double GetAbscissaStartOf(const MeasDefinition& definition);
// Seconds of one acquisition (first value; the second is 0).
std::pair<double, double> GetMeasurementDurationOf(const MeasDefinition& definition);
// The averages the definition carries; false when it has none.
bool GetDefinitionAverages(const MeasDefinition& definition, int32_t& averages);
// The types with an overlap byte.
bool DefinitionAllowsOverlap(const MeasDefinition& definition);
// Duration x (100 - overlap) / 100, the overlap counting only for averaging modes 0 to 2.
double GetAverageStepOf(const MeasDefinition& definition, int32_t averagingMode);
// The step times (averages - 1) plus one duration.
double GetAcquisitionTimeOf(const MeasDefinition& definition, int32_t averagingMode);
// The unit of the stored values; false for a type without one.
bool GetDefinitionUnit(const MeasDefinition& definition, PhysicalUnit& unit);

} // namespace k220
