#pragma once

// The nominal centre frequencies of the bands of an octave measurement, as the stored octave
// records carry them.
#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetup.h"

#include <cstdint>
#include <vector>

// x (> 0) rounded to the preferred-number series of b bands per octave: every (24 / b)-th value
// of the R80 series for b > 2, the R10 series otherwise.
double SnapToPreferredNumber(double x, int32_t bandsPerOctave);

// n centre frequencies in Hz, lowest band first: the top octave of the definition's resolution,
// moved down by its range code, repeated an octave lower until the lowest band is written.
void NominalOctaveCentres(const k220::MeasDefinition& definition, int32_t n, std::vector<double>& out);

// The band list of a measurement setup's octave analysis.
inline void GetOctaveBandList(const k220::MeasSetup& setup, int32_t n, std::vector<double>& out) {
    NominalOctaveCentres(setup.body.measurement.params, n, out);
}
