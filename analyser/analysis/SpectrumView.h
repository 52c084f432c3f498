#pragma once

#include "analyser/signals/SampleWindow.h"

#include <cstdint>

// Band levels of a spectrum: root-mean-square values from the sums of squared line magnitudes,
// corrected by the noise bandwidth of the spectrum's window.
namespace SignalAnalysis {

// The seven levels of HarmonicLevels, in order.
enum HarmonicLevel : int {
    LevelOverall = 0,
    LevelOrder1 = 1,
    LevelOrder2 = 2,
    LevelOrder3 = 3,
    LevelHarmonics = 4,
    LevelUpperHarmonics = 5,
    LevelResidual = 6,
    HarmonicLevelCount = 7,
};

// The same seven levels by name.
struct HarmonicLevelSet {
    double overall = 0.0;
    double order1 = 0.0;
    double order2 = 0.0;
    double order3 = 0.0;
    double harmonics = 0.0;      // orders 1..N
    double upperHarmonics = 0.0; // orders 2..N
    double residual = 0.0;
};

class SpectrumView {
public:
    SpectrumView(const double* data, const k220::SignalRange& range, double noiseBandwidth)
        : data(data), range(&range), noiseBandwidth(noiseBandwidth) {}

    // Throws std::out_of_range for an empty spectrum or an index outside the usable range.
    void CheckIndex(int index) const;
    // The power of lines [low, high] limited to the usable range; throws std::out_of_range.
    double BandPower(int low, int high) const;
    // The power of the 2 halfWidth + 1 lines around the line nearest x; 0 on any failure.
    double PowerAround(double x, int halfWidth) const;
    // The power between two abscissas, limited to the usable range; 0 on any failure.
    double BandPowerBetween(double xLow, double xHigh) const;
    // The power of the usable range; 0 on any failure.
    double TotalPower() const;
    // √TotalPower, also into *out.
    double TotalRms(double* out) const;
    // Fills the seven levels at the first order `speed` (1 for a spectrum over orders) and
    // harmonic orders up to harmonicCount; returns the residual.
    double HarmonicLevels(double speed, double* levels, int harmonicCount) const;
    double HarmonicLevels(double speed, HarmonicLevelSet& levels, int harmonicCount) const;

    const double* data;
    const k220::SignalRange* range;
    double noiseBandwidth;

private:
    int NearestIndex(double x) const;
};

} // namespace SignalAnalysis
