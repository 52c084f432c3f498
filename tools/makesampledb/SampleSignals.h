#pragma once

// The synthetic signals of the sample plant: sums of sinusoids with seeded noise, and the
// spectra the program's own FFT path makes of them.
#include <cstdint>
#include <vector>

namespace sampleplant {

// One sinusoid: frequency in Hz, peak amplitude, phase in degrees.
struct Tone {
    double hz = 0;
    double amplitude = 0;
    double phaseDeg = 0;
};

// Standard gravity, for acceleration in g against velocity in mm/s.
inline constexpr double kMmPerS2PerG = 9806.65;

// count samples at the rate of the tones plus normally distributed noise of the r.m.s. given,
// drawn from a generator seeded with seed.
std::vector<float> SynthesiseSignal(const std::vector<Tone>& tones, double sampleRate, int count,
                                    double noiseRms, uint32_t seed);

// The first `lines` lines of the amplitude spectrum of the samples: Hanning window, complex
// FFT scaled by 1/N, with integrate divided by j2πf line by line, single-sided (peak
// amplitudes), then times the factor (acceleration in g to velocity in mm/s: kMmPerS2PerG; a
// peak to r.m.s. factor). A line below the low-frequency cut-off is 0, as an analyser leaves
// what its high-pass removed.
std::vector<float> AmplitudeSpectrum(const std::vector<float>& samples, double sampleRate, int lines,
                                     bool integrate, double factor, double cutOffHz = 0);

} // namespace sampleplant
