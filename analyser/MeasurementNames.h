#pragma once

#include "analyser/MeasDefinition.h"

#include <cstdint>

// The short 8-bit name of a measurement setup node: its kind and number, and for a measurement
// its type and the parameters that decide what its data are
// ("012_stat_ch:1_B:10-1000_NS:4096_mm/s"). Two measurements with equal names measure the same.
namespace k220 {

struct MeasSetup;

// Node kinds as the setup records keep them: 0 root, 1 machine, 2 measuring point,
// 3 measurement; a higher kind has no name.
//
// Writes into the caller's buffer of `capacity` bytes; a piece that does not fit leaves an empty
// text at its place. `definition` is read only for a measurement, through its type's field
// layout. `withNumber` puts the node number in front of a measurement's name and takes the
// definition's data type; without it the inner type of a density or min/max measurement is
// named.
void MakeMeasurementName(uint32_t kind, uint32_t number, const MeasDefinition& definition, char* buffer,
                         uint32_t capacity, bool withNumber);
// The node's kind and number and, for a measurement, its definition.
void MakeMeasurementName(const MeasSetup& setup, char* buffer, uint32_t capacity, bool withNumber);

// 1, 3, 12 or 24 bands per octave for octave codes 0 to 3; 1 for any other code.
int32_t OctaveFraction(int32_t octaveCode);

} // namespace k220
